// Protected scripts: the cipher, the protected save and reading them back.
#include "HvsTestSupport.h"

#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvPaths.h>
#include <hvwin/SafeSave.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using hvtesting::LoaderFixture;

std::string ReadBytes(const std::string& fsPath) {
    std::ifstream in(fsPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HvsCipher, RoundTripOfEveryByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    for (const std::string key : {"k", "Key", "a much longer key than usual"}) {
        const std::string enc = hvcommon::EncipherText(all, key);
        EXPECT_NE(enc, all);
        EXPECT_EQ(enc.size(), all.size());
        EXPECT_EQ(hvcommon::DecipherText(enc, key), all) << key;
    }
}

TEST(HvsCipher, KeyRules) {
    // An empty or blank key changes nothing.
    EXPECT_EQ(hvcommon::EncipherText("abc", ""), "abc");
    EXPECT_EQ(hvcommon::DecipherText("abc", "   "), "abc");
    // Two characters: the first text character takes the key's second, then the first, ...
    const std::string two = hvcommon::EncipherText(std::string(3, '\0'), "AB");
    EXPECT_EQ(two, std::string("BAB"));
    // One character shifts every character by its code, with wrap-around.
    EXPECT_EQ(hvcommon::EncipherText(std::string("\x01\xFF", 2), "A"), std::string("\x42\x40", 2));
    // Case and surrounding blanks of the key do not matter.
    EXPECT_EQ(hvcommon::EncipherText("text", "key"), hvcommon::EncipherText("text", " KEY "));
}

struct ProtectFixture : LoaderFixture<hvcommon::StoreVariant::Designer> {
    // A loaded plain script, ready to be saved protected.
    std::int16_t Saveable(const std::string& body) {
        const std::int16_t idx = Load(body, "Scripts\\plain.hvs", hvcommon::kCallerDesigner);
        store->sScriptTextToSave = Crlf(body);
        store->sScriptPathToSave = "Scripts\\p.hvp";
        return idx;
    }
    static std::string Crlf(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    }
    std::string SavedPath() const { return hvcommon::ToFsPath("Scripts\\p.hvp"); }
};

const std::string kBody = "Version=5.0\nStartModule=Main\n[Main]\nType=Play\nPlayFile1=a.wav\n\nPosition=1,1\n";

TEST(HvsProtect, SavedFileReadsBackInEngineAndDesigner) {
    ProtectFixture f;
    std::int16_t idx = f.Saveable(kBody);
    ASSERT_GE(idx, 1);
    ASSERT_TRUE(f.store->SaveProtectedScript(idx, " secret "));
    EXPECT_EQ(f.store->Hvs(idx).Password, "SECRET");

    const std::string bytes = ReadBytes(f.SavedPath());
    EXPECT_EQ(bytes.size(), ProtectFixture::Crlf(kBody).size() + 11 + 6);
    const std::string plain = hvcommon::DecipherText(bytes, hvcommon::kDefaultProtectedScriptKey);
    EXPECT_EQ(plain.substr(0, 31), "Version=5.0\r\nPassword=SECRET\r\nS");

    // The engine: no prompt, the password is still kept.
    {
        hvtesting::StoreWithLog<> engine;
        const std::int16_t e = engine.store->HvsScriptLoad(nullptr, "Scripts\\p.hvp", hvcommon::kCallerEngine);
        ASSERT_GE(e, 1);
        EXPECT_EQ(engine.store->Hvs(e).Password, "SECRET");
        EXPECT_EQ(engine.store->Hvm(engine.store->Hvs(e).iFirstHvm).strPlayFile[1], "a.wav");
        EXPECT_TRUE(f.dialogs.Asked().empty());
    }
    // The designer: asked, and the case of the typed password does not matter.
    f.dialogs.Add(hvcommon::DialogAnswer::Text("secret"));
    const std::int16_t d = f.store->HvsScriptLoad(nullptr, "Scripts\\p.hvp", hvcommon::kCallerDesigner);
    ASSERT_GE(d, 1);
    const auto asked = f.dialogs.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, hvcommon::DialogKind::InputBox);
    EXPECT_EQ(asked[0].title, "Script Password");
    EXPECT_EQ(asked[0].prompt, "Protected Script's Password :");
    EXPECT_TRUE(asked[0].masked);
    EXPECT_EQ(f.FirstModule(d).Type, "Play");
}

TEST(HvsProtect, WrongPasswordGivesMinusFiveAndLeavesThePools) {
    ProtectFixture f;
    std::int16_t idx = f.Saveable(kBody);
    ASSERT_TRUE(f.store->SaveProtectedScript(idx, "right"));
    const int scripts = f.FreeScripts();
    const int modules = f.FreeModules();
    f.dialogs.Add(hvcommon::DialogAnswer::Text("wrong"));
    f.dialogs.Add(hvcommon::DialogAnswer::Button(hvcommon::vbOK));
    EXPECT_EQ(f.store->HvsScriptLoad(nullptr, "Scripts\\p.hvp", hvcommon::kCallerDesigner), -5);
    const auto asked = f.dialogs.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].kind, hvcommon::DialogKind::MsgBox);
    EXPECT_EQ(asked[1].title, "Halvern");
    EXPECT_EQ(f.FreeScripts(), scripts);
    EXPECT_EQ(f.FreeModules(), modules);
}

TEST(HvsProtect, TextThatDoesNotDecipherGivesMinusFour) {
    LoaderFixture<> f;
    f.dialogs.Add(hvcommon::DialogAnswer::Button(hvcommon::vbOK));
    EXPECT_EQ(f.Load("Version=5.0\n[M]\n", "Scripts\\plain.hvp"), -4);
    const auto asked = f.dialogs.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].prompt, "Decrypt Error.");
    EXPECT_EQ(f.FreeScripts(), hvcommon::ScriptStore::kMaxHvs);
}

TEST(HvsProtect, KeyComesFromTheSetting) {
    ProtectFixture f;
    std::int16_t idx = f.Saveable(kBody);
    f.store->sProtectedScriptKey = "Another key";
    ASSERT_TRUE(f.store->SaveProtectedScript(idx, "pw"));
    {
        hvtesting::StoreWithLog<> engine; // the default key
        f.dialogs.Add(hvcommon::DialogAnswer::Button(hvcommon::vbOK));
        EXPECT_EQ(engine.store->HvsScriptLoad(nullptr, "Scripts\\p.hvp", hvcommon::kCallerEngine), -4);
    }
    hvtesting::StoreWithLog<> engine;
    engine.store->sProtectedScriptKey = "another KEY";
    EXPECT_GE(engine.store->HvsScriptLoad(nullptr, "Scripts\\p.hvp", hvcommon::kCallerEngine), 1);
}

TEST(HvsProtect, KeySettingIsReadFromTheSettingsFile) {
    hvtesting::TempProgramFolder folder;
    hvcommon::ScriptStore* store = new hvcommon::ScriptStore();
    const std::string ini = folder.WriteFile("HV.INI", "[Scripts]\nProtectedScriptKey=  Site key \n");
    store->LoadProtectedScriptKey(ini);
    EXPECT_EQ(store->sProtectedScriptKey, "Site key");
    folder.WriteFile("HV.INI", "[Scripts]\nProtectedScriptKey=\n");
    store->LoadProtectedScriptKey(ini);
    EXPECT_EQ(store->sProtectedScriptKey, hvcommon::kDefaultProtectedScriptKey);
    store->LoadProtectedScriptKey(folder.Path("missing.ini"));
    EXPECT_EQ(store->sProtectedScriptKey, hvcommon::kDefaultProtectedScriptKey);
    delete store;
}

TEST(HvsProtect, NoPasswordYetAsksForOne) {
    ProtectFixture f;
    std::int16_t idx = f.Saveable(kBody);
    ASSERT_EQ(f.store->Hvs(idx).Password, "NOTSET");
    // Typing the word again asks again.
    f.dialogs.Add(hvcommon::DialogAnswer::Text("notset"));
    f.dialogs.Add(hvcommon::DialogAnswer::Text(" new "));
    EXPECT_TRUE(f.store->SaveProtectedScript(idx, f.store->Hvs(idx).Password));
    EXPECT_EQ(f.dialogs.Asked().size(), 2u);
    EXPECT_TRUE(f.dialogs.Asked()[1].masked);
    EXPECT_EQ(f.store->Hvs(idx).Password, "NEW");
    EXPECT_EQ(f.store->iPasswordHvsIdx, 0);
    // Once set, a save writes at once.
    EXPECT_TRUE(f.store->SaveProtectedScript(idx, f.store->Hvs(idx).Password));
    EXPECT_EQ(f.dialogs.Asked().size(), 2u);
}

TEST(HvsProtect, CancelledPasswordPromptWritesNothing) {
    ProtectFixture f;
    std::int16_t idx = f.Saveable(kBody);
    f.dialogs.Add(hvcommon::DialogAnswer::Cancel());
    EXPECT_FALSE(f.store->SaveProtectedScript(idx, f.store->Hvs(idx).Password));
    EXPECT_FALSE(std::filesystem::exists(f.SavedPath()));
    EXPECT_EQ(f.store->Hvs(idx).Password, "NOTSET");
    EXPECT_EQ(f.store->iPasswordHvsIdx, idx); // still waiting for its password
}

// A prompter whose input boxes are answered later, by the test.
struct LaterPrompter : hvcommon::Prompter {
    int MsgBox(const std::string&, int, const std::string&) override { return hvcommon::vbOK; }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&,
                                        hvcommon::InputBoxOptions) override {
        ADD_FAILURE() << "a box that blocks was asked";
        return std::nullopt;
    }
    void InputBoxModeless(const std::string&, const std::string& title, const std::string&,
                          hvcommon::InputBoxOptions options,
                          std::function<void(std::optional<std::string>)> answer) override {
        titles.push_back(title);
        masked = options.masked;
        done = std::move(answer);
    }
    std::vector<std::string> titles;
    bool masked = false;
    std::function<void(std::optional<std::string>)> done;
};

// The new-password prompt leaves the designer free: the save returns at once
// with nothing written; a second save while the prompt is open opens no
// second one; the prompt's OK writes the latest text with the typed password,
// after which a save writes at once.
TEST(HvsProtect, TheNewPasswordPromptDoesNotBlockAndItsOkWrites) {
    ProtectFixture f;
    auto later = std::make_shared<LaterPrompter>();
    struct Restore {
        std::shared_ptr<hvcommon::Prompter> before;
        ~Restore() { hvcommon::SetPrompter(before); }
    } restore{hvcommon::SetPrompter(later)};
    std::int16_t idx = f.Saveable(kBody);
    EXPECT_FALSE(f.store->SaveProtectedScript(idx, f.store->Hvs(idx).Password));
    EXPECT_FALSE(std::filesystem::exists(f.SavedPath()));
    ASSERT_EQ(later->titles, std::vector<std::string>{"Script Password"});
    EXPECT_TRUE(later->masked);
    // The designer goes on: the writer clears its text, a second save comes.
    f.store->sScriptTextToSave.clear();
    const std::string second = f.Crlf(kBody + "[More]\nType=Play\nPlayFile1=b.wav\n\nPosition=1,2\n");
    f.store->sScriptTextToSave = second;
    EXPECT_FALSE(f.store->SaveProtectedScript(idx, f.store->Hvs(idx).Password));
    EXPECT_EQ(later->titles.size(), 1u);
    f.store->sScriptTextToSave.clear();
    f.store->sScriptPathToSave.clear();

    later->done(std::string(" typed "));
    const std::string plain = hvcommon::DecipherText(ReadBytes(f.SavedPath()), hvcommon::kDefaultProtectedScriptKey);
    EXPECT_EQ(plain.substr(0, 13) + plain.substr(13 + std::string("Password=TYPED\r\n").size()), second);
    EXPECT_EQ(plain.substr(13, 16), "Password=TYPED\r\n");
    EXPECT_EQ(f.store->Hvs(idx).Password, "TYPED");
    EXPECT_EQ(f.store->iPasswordHvsIdx, 0);
    f.store->sScriptTextToSave = f.Crlf(kBody);
    f.store->sScriptPathToSave = "Scripts\\p.hvp";
    EXPECT_TRUE(f.store->SaveProtectedScript(idx, f.store->Hvs(idx).Password));
    EXPECT_EQ(later->titles.size(), 1u);
}

TEST(HvsProtect, EmptyPasswordIsAccepted) {
    ProtectFixture f;
    std::int16_t idx = f.Saveable(kBody);
    ASSERT_TRUE(f.store->SaveProtectedScript(idx, ""));
    const std::string plain = hvcommon::DecipherText(ReadBytes(f.SavedPath()), hvcommon::kDefaultProtectedScriptKey);
    EXPECT_EQ(plain.substr(0, 24), "Version=5.0\r\nPassword=\r\n");
    f.dialogs.Add(hvcommon::DialogAnswer::Text(""));
    EXPECT_GE(f.store->HvsScriptLoad(nullptr, "Scripts\\p.hvp", hvcommon::kCallerDesigner), 1);
}

// A protected script whose lines end with a bare LF (its text written on
// Linux before it was protected) gives its password and modules as with CR LF.
TEST(HvsProtect, ProtectedTextWithBareLfLineEndsReads) {
    for (const std::string eol : {"\r\n", "\n"}) {
        SCOPED_TRACE(eol.size() == 1 ? "LF" : "CR LF");
        LoaderFixture<hvcommon::StoreVariant::Designer> f;
        const std::string plain =
            "Version=5.0" + eol + "Password=PW" + eol + "[M]" + eol + "Type=Play" + eol + "PlayFile1=a.wav" + eol;
        f.folder.WriteFile("Scripts\\lf.hvp", hvcommon::EncipherText(plain, hvcommon::kDefaultProtectedScriptKey),
                           hvtesting::LineEnds::AsGiven);
        f.dialogs.Add(hvcommon::DialogAnswer::Text("pw"));
        const std::int16_t idx = f.store->HvsScriptLoad(nullptr, "Scripts\\lf.hvp", hvcommon::kCallerDesigner);
        ASSERT_GE(idx, 1);
        EXPECT_EQ(f.store->Hvs(idx).Password, "PW");
        EXPECT_EQ(f.FirstModule(idx).strPlayFile[1], "a.wav");
    }
}

TEST(HvsProtect, SaveReplacesTheOldFileWhole) {
    ProtectFixture f;
    std::int16_t idx = f.Saveable(kBody);
    f.folder.WriteFile("Scripts\\p.hvp", std::string(5000, 'o'));
    ASSERT_TRUE(f.store->SaveProtectedScript(idx, "pw"));
    const std::string bytes = ReadBytes(f.SavedPath());
    EXPECT_EQ(bytes.size(), ProtectFixture::Crlf(kBody).size() + 11 + 2);
    // Nothing but the scripts is left in the folder.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(f.SavedPath()).parent_path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 2);
}

TEST(HvsProtect, SaveKeepsTheOldFilesPermissionsAndGivesANewFileTheMaskedDefault) {
    ProtectFixture f;
    std::int16_t idx = f.Saveable(kBody);
    ASSERT_TRUE(f.store->SaveProtectedScript(idx, "pw"));
    struct stat st {};
    ASSERT_EQ(::stat(f.SavedPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~static_cast<unsigned>(hvwin::CurrentUmask()));
    ASSERT_EQ(::chmod(f.SavedPath().c_str(), 0640), 0);
    ASSERT_TRUE(f.store->SaveProtectedScript(idx, "pw2"));
    ASSERT_EQ(::stat(f.SavedPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(
        hvcommon::DecipherText(ReadBytes(f.SavedPath()), hvcommon::kDefaultProtectedScriptKey).find("Password=PW2\r\n"),
        std::string::npos);
}

TEST(HvsProtect, FailedSaveIsReportedAndLeavesNoTemporaryFile) {
    ProtectFixture f;
    std::int16_t idx = f.Saveable(kBody);
    // The name is taken by a folder: the new file cannot replace it.
    std::filesystem::create_directories(f.SavedPath() + "/inner");
    f.dialogs.Add(hvcommon::DialogAnswer::Button(hvcommon::vbOK));
    EXPECT_FALSE(f.store->SaveProtectedScript(idx, "pw"));
    // A folder that does not exist.
    f.store->sScriptPathToSave = "Nowhere\\p.hvp";
    f.dialogs.Add(hvcommon::DialogAnswer::Button(hvcommon::vbOK));
    EXPECT_FALSE(f.store->SaveProtectedScript(idx, "pw"));
    const auto asked = f.dialogs.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].prompt, "Error deleting old Scripts\\p.hvp\r\nFile not saved.");
    EXPECT_EQ(asked[1].prompt, "Error opening Nowhere\\p.hvp\r\nFile not saved.");
    EXPECT_TRUE(std::filesystem::is_directory(f.SavedPath() + "/inner"));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(f.SavedPath()).parent_path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 2); // plain.hvs and the folder
}

TEST(HvsProtect, LongProtectedScriptsAreReadWhole) {
    ProtectFixture f;
    std::string body = "Version=5.0\n";
    for (int i = 0; i < 1500; ++i)
        body += "[M" + std::to_string(i) + "]\nType=Play\nTxt=" + std::string(60, 'd') + "\nPosition=1,1\n";
    std::int16_t idx = f.Saveable(body);
    ASSERT_GE(idx, 1);
    ASSERT_TRUE(f.store->SaveProtectedScript(idx, "pw"));
    ASSERT_GT(ReadBytes(f.SavedPath()).size(), 65000u);
    hvtesting::StoreWithLog<> engine;
    const std::int16_t e = engine.store->HvsScriptLoad(nullptr, "Scripts\\p.hvp", hvcommon::kCallerEngine);
    ASSERT_GE(e, 1);
    EXPECT_EQ(engine.store->Hvs(e).iHvmCount, 1500);
}

TEST(HvsProtect, LoadTracingOfAProtectedScriptShowsNoSecret) {
    ProtectFixture f;
    std::int16_t idx = f.Saveable(kBody + "[Mail]\nstrEmailSmtpAuthPassword_2=mailpw\n");
    f.store->sScriptPathToSave = "Scripts\\TraceMe.hvs.hvp";
    ASSERT_TRUE(f.store->SaveProtectedScript(idx, "topsecret"));
    hvtesting::StoreWithLog<> engine;
    ASSERT_GE(engine.store->HvsScriptLoad(nullptr, "Scripts\\TraceMe.hvs.hvp", hvcommon::kCallerEngine), 1);
    const std::string log = engine.AllText();
    EXPECT_NE(log.find("load  GetNextLineFromString => [Password=*****]"), std::string::npos) << log;
    EXPECT_EQ(log.find("TOPSECRET"), std::string::npos);
    EXPECT_EQ(log.find("mailpw"), std::string::npos);
    const std::string enciphered = ReadBytes(hvcommon::ToFsPath("Scripts\\TraceMe.hvs.hvp"));
    EXPECT_EQ(log.find(enciphered.substr(13, 20)), std::string::npos);
}

} // namespace
