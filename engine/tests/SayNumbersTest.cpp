// The Say Numbers module: the script it generates from the library, run by
// the script host, whose Play_Start call over the automation link hands the
// control the play list; and the waiting state 1600.
#include "EngineOnFake.h"
#include "HostileCallerNames.h"

#include "modules/modSayNumbers.h"
#include <hvtesting/LogFiles.h>
#include <hvwin/Process.h>

using namespace engine;

namespace {

using enginetest::NumbersFlowTest;

class SayNumbers : public NumbersFlowTest {
protected:
    std::int16_t say = 0;
    SayNumbers() {
        hvs = e.scripts.HvsScriptLoad(
            nullptr,
            WriteScript("Say.hvs",
                        "Version=5.0\r\nStartModule=Say\r\n[Say]\r\nType=Say Numbers\r\nPosition=1,1\r\n"
                        "[Next]\r\nType=Transfer Call\r\nPosition=1,2\r\n"
                        "[Failed]\r\nType=Transfer Call\r\nPosition=1,3\r\n"),
            hvcommon::kCallerEngine);
        say = Module(hvs, "Say");
        Line().iHvsIdx = hvs;
        Line().iHvmIdx = say;
        M().PathBlock = "on {1} goto [Next]\r\non {fail} goto [Failed]";
    }
    hvcommon::ScriptStore::Module& M() { return e.scripts.Hvm(say); }
    std::string Voice(const std::string& names) {
        std::string out, item;
        auto flush = [&] {
            if (!out.empty()) out += ",";
            out += Line().strDirSysVoice + "num\\" + item + ".wav";
            item.clear();
        };
        for (char c : names) {
            if (c == ' ')
                flush();
            else
                item += c;
        }
        flush();
        return out;
    }
    // The generated scripts of the line, A and B.
    std::vector<std::string> Generated(const char* suffix) {
        std::vector<std::string> out;
        for (const auto& f : std::filesystem::directory_iterator(folder.Path("temp"))) {
            const std::string name = f.path().filename().string();
            if (name.rfind("vbs_1_", 0) == 0 && name.find(suffix) != std::string::npos) out.push_back(f.path());
        }
        return out;
    }
    std::string SayAndWaitForThePlay(const std::string& type, const std::string& value) {
        fake.zkTel.ClearCalls();
        M().SayNbrType = type;
        M().strPlayFile[2] = value;
        Line().iHvmIdx = say;
        RunModule(Ctx(), say, "", "");
        EXPECT_EQ(Line().iState, 1600) << AllLines();
        EXPECT_GT(Line().dShellId, 0) << AllLines();
        const int pid = static_cast<int>(Line().dShellId);
        const bool played = RunLoopUntil([&] { return !Plays().empty(); });
        hvwin::WaitForProcess(pid, std::chrono::seconds(10));
        return played ? LastPlayList() : "(nothing played) " + AllLines();
    }
};

TEST_F(SayNumbers, EachTypeSaysItsValueThroughThePlayStartCallBack) {
    ServeLink();
    folder.WriteFile("Scripts\\thanks.wav", "RIFF");
    M().strPlayFile[1] = "none";
    M().strPlayFile[3] = "thanks.wav";
    const std::string thanks = e.scripts.Hvs(hvs).sFolder + "thanks.wav";
    struct Case {
        const char* type;
        const char* value;
        const char* names;
    } cases[] = {
        {"Digits", "1234", "1 2 3 4"},
        {"Number", "1234", "1 thousand 2 hundred 30 4"},
        {"Amount - Dollars", "1234", "1 thousand 2 hundred 30 4 dollars"},
        {"Amount - Cents", "1234", "12 dollars and 30 4 cents"},
        {"Amount Cents, Decimal Point", "12.34", "12 dollars and 30 4 cents"}, // the older name
        {"Date - MMDD", "1225", "month12 20 ord5"},
        {"Date - DDMM", "1203", "month3 ord12"},
        {"Date & Time - MMDDHHNN", "12251430", "month12 20 ord5 2 30 pm"},
        {"Date & Time - DDMMHHNN", "25120905", "month12 20 ord5 9 oh 5 am"},
        {"Time am/pm - HHNN", "1234", "12 30 4 pm"},
        {"Time 24 hour - HHNN", "1234", "12 30 4"},
        {"Frequency", "\"1234\"", "1 2 3 4"}, // no such type: digits; the quotes are dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(SayAndWaitForThePlay(c.type, c.value), Voice(c.names) + "," + thanks);
        // A script that handed back its list leaves no generated file.
        EXPECT_TRUE(Generated("_SayNumber").empty());
    }
    // The played list's end is the module's end of sound: the replay timer.
    M().ReplayCount = 1;
    Line().lPlayId = 0;
    Event(8001, "EV_PLAY_FINISHED");
    EXPECT_EQ(Line().iState, 1600);
    EXPECT_EQ(e.timerLib.LineTimer[kLine].eventCode, 9005);
}

TEST_F(SayNumbers, TheScriptTheModuleGeneratesAndRuns) {
    e.ini.strIni_VBScript_ShellHandler = folder.Root() + "/no-such-host"; // nothing runs
    folder.WriteFile("Scripts\\a.wav", "RIFF");
    // A library of one block whose text holds a result-variable token.
    folder.WriteFile("system\\vbs\\lib_num2wav.vbs",
                     "'line $RV_LINEID\n'###\n'Type:  Digits\n'\n'Sample x\n'\n"
                     "Function Digits(s)\nDigits = s\nEnd Function\n");
    M().SayNbrType = "Digits";
    // The value: quotes and line breaks go; text that only becomes a token
    // once a quote is gone is not substituted later.
    M().strPlayFile[2] = "$\"RV_LINEID\r\n12'3";
    M().strPlayFile[1] = "a.wav;missing.wav";
    M().strPlayFile[3] = "";
    RunModule(Ctx(), say, "", "");
    ASSERT_EQ(Generated("_SayNumberA.vbs").size(), 1u);
    ASSERT_EQ(Generated("_SayNumberB.vbs").size(), 1u);
    const std::string a = ReadAll(Generated("_SayNumberA.vbs")[0]);
    const std::string b = ReadAll(Generated("_SayNumberB.vbs")[0]);
    const std::string before = e.scripts.Hvs(hvs).sFolder + "a.wav," + Line().strDirSysVoice + "SoundFileNotFound.wav";
    const std::string appended = "\r\n'*********************************************\r\n"
                                 "'Appended by the Say Number module\r\n"
                                 "'*********************************************\r\n"
                                 "Set hv = CreateObject(\"Halvern.CommandLink\")\r\n"
                                 "sWavList=Digits(\"$RV_LINEID123\")\r\n"
                                 "sWavList=\"" +
        before +
        ",\" & sWavList\r\n"
        "hv.Play_Start 1, sWavList\r\n"
        "Set hv = Nothing\r\n"
        "'*********************************************\r\n";
    EXPECT_EQ(a.substr(0, 16), "'line $RV_LINEID");
    EXPECT_EQ(a.substr(a.size() - appended.size()), appended);
    // B: the library substituted, the appended lines as they were.
    EXPECT_EQ(b.substr(0, 9), "'line 1\r\n");
    EXPECT_EQ(b.substr(b.size() - appended.size()), appended);
    EXPECT_EQ(Line().sLastVbsScriptRan.substr(Line().sLastVbsScriptRan.size() - 15), "_SayNumberB.vbs");
    // The host did not start: the fail path.
    EXPECT_TRUE(Logged("ERROR VBScript run Failed, dShellId=0"));
    EXPECT_EQ(Current(), "Failed");
    EXPECT_TRUE(Logged("File not found[" + Line().strDirSysVoice + "missing.wav]"));
}

TEST_F(SayNumbers, AMissingLibraryHangsUp) {
    std::filesystem::remove(folder.Path("system\\vbs\\lib_num2wav.vbs"));
    M().strPlayFile[2] = "1";
    RunModule(Ctx(), say, "", "");
    // The error line and the hang-up's cause name the same source line.
    const int at = hvtesting::NumberAfter(lines, "PlaySoundStartNumbers line=");
    EXPECT_GT(at, 0);
    EXPECT_TRUE(Logged("HangupCall start (PlaySoundStartNumbers Error @ line " + std::to_string(at) + ")"));
}

TEST_F(SayNumbers, TheValueMayComeFromTheFirstLineOfAFile) {
    e.ini.strIni_VBScript_ShellHandler = folder.Root() + "/no-such-host";
    const std::string file = folder.WriteFile("data\\amount.txt", "42\n99\n");
    M().strPlayFile[2] = file;
    RunModule(Ctx(), say, "", "");
    EXPECT_EQ(Line().strSayNbrValue, "42");
    EXPECT_TRUE(Logged("read 1st line from [" + file + "] => [42]"));
}

// The caller's name as the value and as the sound before it: a name that
// picks a folder is refused as a sound (the Fail path) and never read as a
// number file; any other name is said as it stands, its sounds looked up in
// the sound places, nothing of it substituted again.
TEST_F(SayNumbers, HostileCallerNamesAreSaidAsTheyStandAndPickNoFile) {
    e.ini.strIni_VBScript_ShellHandler = folder.Root() + "/no-such-host"; // the script is looked at, not run
    AppendRV(Ctx(), "PathApp", "/opt/app");
    M().SayNbrType = "Digits";
    for (const auto& c : enginetest::HostileCallerNames()) {
        SCOPED_TRACE(c.name);
        lines.clear();
        for (const std::string& f : Generated("_SayNumber")) std::filesystem::remove(f);
        Line().strCallerIdName = c.name;
        Line().iHangupCalledForThisLine = 0;
        M().strPlayFile[1] = "$RV_CIDNAME";
        M().strPlayFile[2] = "$RV_CIDNAME";
        M().strPlayFile[3] = "";
        RunModule(Ctx(), say, "", "");
        EXPECT_EQ(Current(), "Failed"); // refused, or the host that does not start
        if (c.play.empty()) {
            EXPECT_TRUE(Logged("sound name refused")) << AllLines();
            EXPECT_TRUE(Generated("_SayNumber").empty());
            continue;
        }
        EXPECT_EQ(Line().strSayNbrValue, c.name);
        ASSERT_EQ(Generated("_SayNumberB.vbs").size(), 1u);
        const std::string b = ReadAll(Generated("_SayNumberB.vbs")[0]);
        EXPECT_NE(b.find("sWavList=\"" + Line().strDirSysVoice), std::string::npos);
        EXPECT_EQ(b.find("/opt/app"), std::string::npos);
    }
    // A name naming a file that exists: its lines are not said.
    const std::string secret = folder.WriteFile("data\\secret.txt", "4242\n");
    Line().strCallerIdName = secret;
    M().strPlayFile[1] = "";
    lines.clear();
    RunModule(Ctx(), say, "", "");
    EXPECT_EQ(Line().strSayNbrValue, secret);
    EXPECT_TRUE(Logged("value not read as a number file")) << AllLines();
    EXPECT_FALSE(Logged("read 1st line from"));
}

TEST_F(SayNumbers, StateKeysTimeoutAndReplay) {
    e.ini.strIni_VBScript_ShellHandler = folder.Root() + "/no-such-host";
    M().PathBlock = "on {1} goto [Next]\r\non {timeout 5} goto [Failed]";
    Line().iState = 1600;
    Line().strSayNbrValue = "7";
    Event('1', "1");
    EXPECT_EQ(Current(), "Next");
    EXPECT_EQ(Rv("Say"), "1");

    Line().iHvmIdx = say;
    Line().iState = 1600;
    Event(9002, "EV_TIMEOUT_GOTOMODULE");
    EXPECT_EQ(Current(), "Failed");

    // A replay generates and runs the script again.
    Line().iHvmIdx = say;
    Line().iState = 1600;
    Line().iReplayCount = 0;
    M().PathBlock = "on {1} goto [Next]";
    Event(9005, "EV_TIMEOUT_REPLAYMSG");
    EXPECT_EQ(Line().iReplayCount, 1);
    EXPECT_EQ(CountLogged("fn    PlaySoundStartNumbers [],[],[7],"), 1);
}

} // namespace
