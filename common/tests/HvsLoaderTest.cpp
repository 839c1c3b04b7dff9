// Loading and freeing whole scripts: results, log texts and the pools.
#include "HvsTestSupport.h"

#include <hvcommon/HvDialogs.h>
#include <hvcommon/modLog.h>

#include <gtest/gtest.h>

namespace {

using hvtesting::LoaderFixture;

const std::string kScript = "Version=5.0\nStartModule=Main\n[Main]\nType=Play\nPlayFile1=hello.wav\n"
                            "on {1} goto [Next]\nPosition=10,10\n[Next]\nType=Hangup\n\nPosition=20,20\n";

TEST(HvsLoader, LoadsAScriptAndSetsWhatTheLoaderOwns) {
    LoaderFixture<> f;
    const std::int16_t idx = f.Load(kScript, "Scripts\\Sales\\Main.hvs");
    ASSERT_EQ(idx, 1);
    const hvcommon::HvsRecord& s = f.store->Hvs(idx);
    EXPECT_EQ(s.sPath, "Scripts\\Sales\\Main.hvs");
    EXPECT_EQ(s.sFolder, "Scripts\\Sales\\");
    EXPECT_EQ(s.iLinesStartingHere, 0);
    EXPECT_FALSE(s.sFileDateTime.empty());
    EXPECT_EQ(s.sFileDateTime, hvcommon::FileDateTimeText("Scripts\\Sales\\Main.hvs"));
    EXPECT_EQ(s.Version, "5.0");
    EXPECT_EQ(s.iHvmCount, 2);
    EXPECT_EQ(f.FirstModule(idx).strPlayFile[1], "hello.wav");
    EXPECT_TRUE(f.HasTrace(2, -1, "load  start [Scripts\\Sales\\Main.hvs]"));
    EXPECT_TRUE(f.HasTrace(2, -1, "load  end"));
    EXPECT_TRUE(f.Errors().empty()) << f.AllText();
}

TEST(HvsLoader, TextAfterABarIsNotPartOfThePath) {
    LoaderFixture<> f;
    f.folder.WriteFile("Scripts\\Main.hvs", kScript);
    const std::int16_t idx = f.store->HvsScriptLoad(nullptr, "Scripts\\Main.hvs|Next", hvcommon::kCallerEngine);
    ASSERT_GE(idx, 1);
    EXPECT_EQ(f.store->Hvs(idx).sPath, "Scripts\\Main.hvs");
}

TEST(HvsLoader, UnusablePathsGiveMinusOne) {
    LoaderFixture<> f;
    f.folder.WriteFile("Scripts\\a.hvs", kScript);
    for (const std::string path : {"", "Scripts\\*.hvs", "Scripts\\", "Scripts/", "Scripts\\missing.hvs", "Scripts"}) {
        f.lines.clear();
        EXPECT_EQ(f.store->HvsScriptLoad(nullptr, path, hvcommon::kCallerEngine), -1) << path;
        EXPECT_TRUE(f.HasTrace(2, 0, "load  cannot load script [" + path + "]")) << path;
    }
    EXPECT_EQ(f.FreeScripts(), hvcommon::ScriptStore::kMaxHvs);
}

TEST(HvsLoader, TextWithoutModuleGivesMinusEight) {
    for (const std::string text : {"", "Version=5.0\nStartModule=Main\n"}) {
        LoaderFixture<> f;
        EXPECT_EQ(f.Load(text), -8) << text;
        EXPECT_TRUE(f.HasTrace(5, 0, "load  no module specifications detected in script. script load failed."));
        EXPECT_EQ(f.FreeScripts(), hvcommon::ScriptStore::kMaxHvs);
    }
}

TEST(HvsLoader, StartModuleIsFoundWithoutRegardToCase) {
    const std::string notFound = "load  start module not found. setting to first module in script.";
    {
        LoaderFixture<> f;
        const std::int16_t idx = f.Load("StartModule=main\n[First]\n[Main]\n");
        ASSERT_GE(idx, 1);
        EXPECT_EQ(f.store->Hvs(idx).StartModule, "main");
        EXPECT_FALSE(f.HasTrace(5, 0, notFound));
    }
    {
        LoaderFixture<> f;
        const std::int16_t idx = f.Load("StartModule=Nowhere\n[First]\n[Main]\n");
        ASSERT_GE(idx, 1);
        EXPECT_EQ(f.store->Hvs(idx).StartModule, "First");
        EXPECT_TRUE(f.HasTrace(5, 0, notFound));
    }
}

TEST(HvsLoader, LastLineWithoutLineEndIsRead) {
    LoaderFixture<> f;
    f.folder.WriteFile("Scripts\\t.hvs", "[Main]\r\nType=Play", hvtesting::LineEnds::AsGiven);
    const std::int16_t idx = f.store->HvsScriptLoad(nullptr, "Scripts\\t.hvs", hvcommon::kCallerEngine);
    ASSERT_GE(idx, 1);
    EXPECT_EQ(f.FirstModule(idx).Type, "Play");
}

TEST(HvsLoader, ALineFeedAloneEndsALineAmongCrLfLines) {
    LoaderFixture<> f;
    f.folder.WriteFile("Scripts\\t.hvs", "[Main]\r\nType=Play\nRecFile=x.wav\r\nRunMode=2\rx\n",
                       hvtesting::LineEnds::AsGiven);
    const std::int16_t idx = f.store->HvsScriptLoad(nullptr, "Scripts\\t.hvs", hvcommon::kCallerEngine);
    ASSERT_GE(idx, 1);
    EXPECT_EQ(f.FirstModule(idx).Type, "Play");
    EXPECT_EQ(f.FirstModule(idx).RecFile, "x.wav");
    EXPECT_EQ(f.FirstModule(idx).RunMode, 2); // a carriage return alone stays in its line
}

TEST(HvsLoader, RunningOutOfModulesFailsAndGivesEverythingBack) {
    LoaderFixture<> f;
    // Leave two module records free.
    for (int i = 0; i < hvcommon::ScriptStore::kMaxHvm - 2; ++i) ASSERT_GE(f.store->MemStructHvm_Get(), 1);
    EXPECT_EQ(f.Load("[A]\n[B]\n[C]\n", "Scripts\\big.hvs"), -10);
    EXPECT_EQ(f.Errors(), (std::vector<std::string>{"HvsScriptLoad [Scripts\\big.hvs], line=0, err="}));
    EXPECT_EQ(f.FreeModules(), 2);
    EXPECT_EQ(f.FreeScripts(), hvcommon::ScriptStore::kMaxHvs);
}

TEST(HvsLoader, FreeGivesModulesBackUnlessLinesUseTheScript) {
    LoaderFixture<> f;
    const std::int16_t idx = f.Load(kScript);
    ASSERT_GE(idx, 1);
    EXPECT_EQ(f.FreeModules(), hvcommon::ScriptStore::kMaxHvm - 2);

    f.store->Hvs(idx).iLinesStartingHere = 2;
    f.store->HvsScriptFree(idx);
    EXPECT_TRUE(f.HasTrace(5, 0, "      HvsScriptFree [" + std::to_string(idx) + "]"));
    EXPECT_EQ(f.store->Hvs(idx).sPath, "Scripts\\t.hvs");
    EXPECT_EQ(f.FreeModules(), hvcommon::ScriptStore::kMaxHvm - 2);

    f.store->Hvs(idx).iLinesStartingHere = 0;
    f.store->HvsScriptFree(idx);
    EXPECT_EQ(f.FreeModules(), hvcommon::ScriptStore::kMaxHvm);
    EXPECT_EQ(f.FreeScripts(), hvcommon::ScriptStore::kMaxHvs);
    EXPECT_EQ(f.store->Hvs(idx).sPath, "");
    EXPECT_EQ(f.store->Hvs(idx).iLinesStartingHere, -1);

    // A second free finds the record free and does nothing.
    f.store->HvsScriptFree(idx);
    EXPECT_EQ(f.FreeScripts(), hvcommon::ScriptStore::kMaxHvs);

    // The freed slots are the next handed out.
    EXPECT_EQ(f.Load(kScript), idx);
}

TEST(HvsLoader, VersionWarningOnlyForNewerScripts) {
    {
        LoaderFixture<> f; // no box expected
        EXPECT_GE(f.Load("Version=5.0\n[M]\n"), 1);
        EXPECT_TRUE(f.dialogs.Asked().empty());
    }
    {
        LoaderFixture<> f;
        f.store->strBrandName = "Brand";
        f.dialogs.Add(hvcommon::DialogAnswer::Button(hvcommon::vbOK));
        EXPECT_GE(f.Load("Version=9.0\n[M]\n"), 1);
        const auto asked = f.dialogs.Asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].kind, hvcommon::DialogKind::MsgBox);
        EXPECT_EQ(asked[0].title, "Brand");
        EXPECT_EQ(asked[0].prompt, "This HVS file was saved using\r\nversion 9.0 of Halvern.");
    }
    // Versions compare as text.
    {
        LoaderFixture<> f;
        EXPECT_GE(f.Load("Version=10.0\n[M]\n"), 1);
        EXPECT_TRUE(f.dialogs.Asked().empty());
    }
}

TEST(HvsLoader, ProgramVersionComesFromTheBuild) {
    hvcommon::ScriptStore* store = new hvcommon::ScriptStore();
    EXPECT_EQ(store->sProgramVersion, "5.0");
    delete store;
}

TEST(HvsLoader, LoadTracingHidesPasswordValues) {
    for (const auto ends : {hvtesting::LineEnds::CrLf, hvtesting::LineEnds::AsGiven}) {
        SCOPED_TRACE(ends == hvtesting::LineEnds::CrLf ? "CR LF" : "LF");
        LoaderFixture<> f;
        const std::string text = "Version=5.0\n[Mail]\nstrEmailSmtpAuthPassword_1=hunter2\nPagerPassword=4711\n"
                                 "DbConnectString=ODBC;DSN=x;UID=u;PWD=s3cret;\nstrEmailSmtpAuthUser_1=joe\n";
        f.folder.WriteFile("Scripts\\TraceMe.hvs", text, ends);
        const std::int16_t idx = f.store->HvsScriptLoad(nullptr, "Scripts\\TraceMe.hvs", hvcommon::kCallerEngine);
        ASSERT_GE(idx, 1);
        EXPECT_EQ(f.FirstModule(idx).strEmailSmtpAuthPassword_1, "hunter2");
        const std::string log = f.AllText();
        EXPECT_NE(log.find("      read in file START"), std::string::npos);
        EXPECT_NE(log.find("      read in file END2"), std::string::npos);
        EXPECT_NE(log.find("load  3 Len(strWholeFile)="), std::string::npos);
        EXPECT_NE(log.find("load  GetNextLineFromString => [strEmailSmtpAuthUser_1=joe]"), std::string::npos);
        EXPECT_NE(log.find("load  ProcessHvsEntry call [PagerPassword=*****]"), std::string::npos);
        EXPECT_NE(log.find("DbConnectString=ODBC;DSN=x;UID=u;PWD=*****;"), std::string::npos);
        for (const char* secret : {"hunter2", "4711", "s3cret"})
            EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_NE(log.find("\nstrEmailSmtpAuthUser_1=joe"), std::string::npos); // the file's text is there, masked
    }
}

// A script edited on Linux ends its lines with a bare LF: it loads exactly
// as the same script with CR LF does (continued values, blocks and all).
TEST(HvsLoader, LinesEndingWithABareLfLoadLikeCrLf) {
    const std::string text = "Version=5.0\nStartModule=Next\n[Main]\nType=Play\nTxt=first line\\\n  second line\n"
                             "PlayFile1=hello.wav\nVbScript=\nx = 1\nIf x Then y = 2\nVbsHoldPlay=hold.wav\n"
                             "strEmailMessageText=Dear/\nreader\non {1} goto [Next]\non {2} goto [Main]\n"
                             "Position=10,10\n[Next]\nType=Hangup\nReplay=3,4\nsDialPhone2=5551234\n"
                             "Position=20,20\n";
    LoaderFixture<> f;
    const std::int16_t a = f.Load(text, "Scripts\\CrLf.hvs");
    f.folder.WriteFile("Scripts\\Lf.hvs", text, hvtesting::LineEnds::AsGiven);
    const std::int16_t b = f.store->HvsScriptLoad(nullptr, "Scripts\\Lf.hvs", hvcommon::kCallerEngine);
    ASSERT_GE(a, 1);
    ASSERT_GE(b, 1);
    EXPECT_TRUE(f.Errors().empty()) << f.AllText();
    const hvcommon::HvsRecord& sa = f.store->Hvs(a);
    const hvcommon::HvsRecord& sb = f.store->Hvs(b);
    ASSERT_EQ(sb.iHvmCount, 2);
    EXPECT_EQ(sb.StartModule, "Next");
    EXPECT_EQ(sb.Version, sa.Version);
    for (std::int16_t ma = sa.iFirstHvm, mb = sb.iFirstHvm; ma > 0 && mb > 0;
         ma = f.store->Hvm(ma).iNextHvm, mb = f.store->Hvm(mb).iNextHvm) {
        auto ra = f.store->Hvm(ma);
        ra.iOwnerHvsIdx = b; // the only difference: the script each belongs to
        ra.iNextHvm = f.store->Hvm(mb).iNextHvm;
        EXPECT_TRUE(ra == f.store->Hvm(mb)) << ra.Title;
    }
    const auto& main = f.FirstModule(b);
    EXPECT_EQ(main.Txt, "first line\r\nsecond line");
    EXPECT_EQ(main.VbScript, "x = 1\r\nIf x Then y = 2\r\n");
    EXPECT_EQ(main.VbsHoldPlay, "hold.wav");
    EXPECT_EQ(main.strEmailMessageText, "Dear\r\nreader");
    EXPECT_EQ(main.PathBlock, "on {1} goto [Next]\r\non {2} goto [Main]");
    EXPECT_EQ(main.lPosX, 10);
    EXPECT_EQ(f.store->Hvm(main.iNextHvm).sDialPhone[2], "5551234");
}

TEST(HvsLoader, NoTracingForOtherScripts) {
    LoaderFixture<> f;
    ASSERT_GE(f.Load(kScript, "Scripts\\Main.hvs"), 1);
    EXPECT_EQ(f.AllText().find("read in file"), std::string::npos);
}

TEST(HvsLoader, LongScriptsAreReadWhole) {
    LoaderFixture<> f;
    std::string text = "Version=5.0\n";
    for (int i = 0; i < 2000; ++i)
        text += "[M" + std::to_string(i) + "]\nType=Play\nTxt=" + std::string(40, 'd') + "\non {1} goto [M" +
            std::to_string(i + 1) + "]\nPosition=1,1\n";
    ASSERT_GT(text.size(), 65000u * 2);
    const std::int16_t idx = f.Load(text);
    ASSERT_GE(idx, 1);
    EXPECT_EQ(f.store->Hvs(idx).iHvmCount, 2000);
    EXPECT_EQ(f.store->Hvm(f.store->Hvs(idx).iLastHvm).Title, "M1999");
}

} // namespace

namespace {

TEST(HvsLoader, WritesToTheProgramsTraceLog) {
    hvtesting::TempProgramFolder folder;
    hvtesting::ScriptedDialogs dialogs;
    hvcommon::modLog log;
    log.iTraceLogLevel = 5;
    log.strLogFolder = "log\\";
    log.strLogFileSuffix = "hvm.txt";
    log.SetErrorLogVersion("5.0.1");
    std::vector<std::string> lines;
    const auto listener = hvcommon::MakeLogListener([&](const std::string& line) { lines.push_back(line); });
    log.AddListener(listener);

    auto store = std::make_unique<hvcommon::ScriptStore>();
    store->log = hvcommon::TraceLogHooksFor(log);
    folder.WriteFile("Scripts\\t.hvs", "[M]\nRunMode=ab\n");
    ASSERT_GE(store->HvsScriptLoad(nullptr, "Scripts\\t.hvs", hvcommon::kCallerEngine), 1);
    const auto has = [&](const std::string& text) {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("load  start [Scripts\\t.hvs]"));
    EXPECT_TRUE(has("ERROR 5.0.1 ProcessHvsEntry [RunMode=ab] line=14, err=13:Type mismatch"));
    EXPECT_FALSE(has("MemStructHvs_ClearHvs")); // level 9, above the log's level
}

} // namespace
