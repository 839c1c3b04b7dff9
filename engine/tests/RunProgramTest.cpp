// Run Program and Run VB Script on a line: the command line and the script
// get their values as data, the wait polls the task, a key or the time-out
// ends it, and its result file picks the path.
#include "EngineOnFake.h"

#include "dispatch/modTimers.h"
#include "line/LineCodes.h"
#include "modules/modRunProgram.h"

using namespace engine;

namespace {

using enginetest::ModuleWorkTest;

class RunProgram : public ModuleWorkTest {
protected:
    // A Run Program module "Run" with the command line and path lines given.
    void LoadRun(const std::string& command, int runWait, const std::string& paths = "") {
        Load("[Run]\r\nType=Run Program\r\nProgramToRun=" + command + "\r\nRunWait=" + std::to_string(runWait) +
             "\r\non {success} goto [Yes]\r\non {fail} goto [No]\r\n" + paths + "Position=1,1\r\n");
    }
};

TEST_F(RunProgram, TheResultFileChoosesThePathAndIsMovedAside) {
    struct Case {
        const char* lines; // the result file's text; nullptr: none written
        const char* path;
        const char* title; // the module's saved variable afterwards
    };
    const Case cases[] = {
        {"OK\r\n42\r\n", "Yes", "42"},
        {"yes\r\n", "Yes", ""},
        {"No\r\n7\r\n", "No", "7"},
        {"\r\n", "No", ""},
        {"[a]{1}[b]{2}\r\nignored\r\n", "Yes", ""},
        {nullptr, "No", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines ? c.lines : "(no result file)");
        folder.WriteFile("tools\\result.txt", c.lines ? c.lines : "", hvtesting::LineEnds::AsGiven);
        const std::string prog = Program(
            "res.sh", c.lines ? "cp \"$(dirname \"$0\")/result.txt\" \"$(dirname \"$0\")/HVRUNRESULT_1.TXT\"" : "true");
        LoadRun(prog + " x", 1);
        Run("Run");
        ASSERT_EQ(Line().iState, 1501) << AllLines();
        EXPECT_EQ(e.timerLib.LineTimer[kLine].eventCode, ev::TIMEOUT_CHECKONSTATE);
        WaitForTask();
        Poll();
        EXPECT_EQ(Current(), c.path) << AllLines();
        EXPECT_EQ(Rv("Run"), c.title);
        EXPECT_EQ(Line().lProcessHandle, 0);
        EXPECT_EQ(Line().dShellId, 0);
        if (c.lines && c.lines[0] == '[') {
            EXPECT_EQ(Rv("a"), "1");
            EXPECT_EQ(Rv("b"), "2");
            EXPECT_NE(Line().sRvList.find("[a]{1}[b]{2}"), std::string::npos) << "saved";
        }
        if (c.lines) {
            EXPECT_FALSE(Exists("tools\\HVRUNRESULT_1.TXT")) << "a later run must not read it again";
            EXPECT_EQ(ReadFile("tools\\HVRUNRESULT_1.TXT.last"), c.lines);
        }
    }
}

TEST_F(RunProgram, AValueStaysInsideItsArgumentAndCannotNameAnotherProgram) {
    // The program reports how many arguments it got and the first one.
    const std::string prog = Program(
        "args.sh", "printf 'OK\\r\\n%s|%s|%s\\r\\n' \"$#\" \"$1\" \"$2\" > \"$(dirname \"$0\")/HVRUNRESULT_1.TXT\"");
    const std::string name = "Bob \"the\" O'Hara; touch pwned $(id) `id` | x";
    LoadRun(prog + " $RV_CIDNAME \"two words\"", 1);
    Line().strCallerIdName = name;
    Run("Run");
    WaitForTask();
    Poll();
    EXPECT_EQ(Current(), "Yes") << AllLines();
    EXPECT_EQ(Rv("Run"), "2|" + name + "|two words");
    EXPECT_FALSE(Exists("pwned"));
    // The trace shows the split the program got: the quotes inside an
    // argument escaped.
    EXPECT_TRUE(Logged("      run=[" + prog +
                       " \"Bob \\\"the\\\" O'Hara; touch pwned $(id) `id` | x\" \"two words\"], window="))
        << AllLines();

    // A quoted program is split as a command line; a value with a path in it
    // is still one argument.
    LoadRun("\"" + prog + "\" $RV[file] \"\"", 1);
    AppendRV(Ctx(), "file", "/etc/x y");
    Run("Run");
    WaitForTask();
    Poll();
    EXPECT_EQ(Current(), "Yes") << AllLines();
    EXPECT_EQ(Rv("Run"), "2|/etc/x y|");

    // An argument the author began with the program folder names a file
    // under it: the program gets it as this machine opens it; any other
    // argument keeps its backslashes.
    LoadRun(prog + " $RV_HvPath\\data\\VmSave\\m.wav a\\b", 1);
    Run("Run");
    WaitForTask();
    Poll();
    EXPECT_EQ(Rv("Run"), "2|" + folder.Path("data\\VmSave\\m.wav") + "|a\\b");

    // A value that would lead the program's path elsewhere is refused.
    LoadRun("tools\\$RV[prog] x", 1);
    AppendRV(Ctx(), "prog", "..\\..\\bin\\sh");
    Run("Run");
    EXPECT_EQ(Current(), "No");
    EXPECT_TRUE(Logged("Run Program refused: a substituted value holds a path separator")) << AllLines();
    EXPECT_EQ(Line().dShellId, 0);
}

// The trace's command line reads back, by the module's own split, as the
// arguments the program got.
TEST(RunProgramTrace, ArgumentsAreQuotedAsTheCommandLineSplitReadsThem) {
    const struct {
        std::vector<std::string> argv;
        const char* shown;
    } cases[] = {
        {{"/bin/prog", "plain", ""}, "/bin/prog plain \"\""},
        {{"/my dir/prog", "a b"}, "\"/my dir/prog\" \"a b\""},
        {{"p", "say \"hi\""}, "p \"say \\\"hi\\\"\""},
        {{"p", "a\" \"b"}, "p \"a\\\" \\\"b\""},
        {{"p", "C:\\my dir\\"}, "p \"C:\\my dir\\\\\""},
        {{"p", "back\\\"q"}, "p \"back\\\\\\\"q\""},
        {{"p", "no\\space"}, "p no\\space"},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandText(c.argv), c.shown) << c.shown;
}

TEST_F(RunProgram, AProgramBesideTheScriptIsStartedFromTheScriptFolder) {
    folder.WriteFile("Scripts\\beside.sh",
                     "#!/bin/sh\nprintf 'OK\\r\\n%s\\r\\n' \"$1\" > \"$(dirname \"$0\")/HVRUNRESULT_1.TXT\"\n",
                     hvtesting::LineEnds::AsGiven);
    ::chmod(folder.Path("Scripts\\beside.sh").c_str(), 0700);
    LoadRun("beside.sh arg1", 1);
    Run("Run");
    ASSERT_EQ(Line().iState, 1501) << AllLines();
    EXPECT_EQ(Line().strRunWaitResult, e.scripts.Hvs(hvs).sFolder);
    WaitForTask();
    Poll();
    EXPECT_EQ(Current(), "Yes") << AllLines();
    EXPECT_EQ(Rv("Run"), "arg1");
    EXPECT_TRUE(Exists("Scripts\\HVRUNRESULT_1.TXT.last"));

    // A program that does not exist takes the Fail path at once.
    LoadRun("no-such-program-here", 1);
    Run("Run");
    EXPECT_EQ(Current(), "No");
    EXPECT_TRUE(Logged("Run Program Failed, err[53:")) << AllLines();
}

TEST_F(RunProgram, AProgramThatNeverEndsIsEndedAtTheTimeOutOrByAKey) {
    const std::string prog = Program("forever.sh", "exec sleep 600");
    // With a 2-second time-out path and a poll every second: the third poll.
    LoadRun(prog, 1, "on {timeout 2} goto [T]\r\non {5} goto [K]\r\n");
    Run("Run");
    const int pid = Task();
    ASSERT_GT(pid, 0);
    Poll();
    Poll();
    EXPECT_EQ(Line().iState, 1501);
    EXPECT_TRUE(hvwin::IsProcessRunning(pid));
    Event('7'); // no path for this key: nothing happens to the task
    EXPECT_EQ(Line().iState, 1501);
    Poll();
    EXPECT_EQ(Current(), "T") << AllLines();
    EXPECT_FALSE(hvwin::IsProcessRunning(pid));
    EXPECT_TRUE(Logged("      Terminating process (timeout reached)."));

    // A key with a path ends it at once and is kept as the module's value.
    Run("Run");
    const int pid2 = Task();
    Event('5');
    EXPECT_EQ(Current(), "K");
    EXPECT_EQ(Rv("Run"), "5");
    EXPECT_FALSE(hvwin::IsProcessRunning(pid2));
    EXPECT_EQ(Line().lProcessHandle, 0);

    // Without a time-out path the 61st poll ends it; the next finds no result.
    LoadRun(prog, 1);
    Run("Run");
    const int pid3 = Task();
    for (int i = 0; i < 60; ++i) Poll();
    EXPECT_TRUE(hvwin::IsProcessRunning(pid3));
    Poll();
    EXPECT_FALSE(hvwin::IsProcessRunning(pid3));
    EXPECT_EQ(Line().iState, 1501);
    Poll();
    EXPECT_EQ(Current(), "No") << AllLines();
}

TEST_F(RunProgram, WithRunWait2TheResultIsReadWhenTheHoldSoundEnds) {
    const std::string prog = Program("ok.sh", "printf 'OK\\r\\n42\\r\\n' > \"$(dirname \"$0\")/HVRUNRESULT_1.TXT\"");
    LoadRun(prog, 2);
    Run("Run");
    Line().iRunWait_WavPlaying = 1; // the hold sound is playing
    WaitForTask();
    Poll();
    EXPECT_EQ(Line().iState, 1501) << "the sound still plays";
    EXPECT_TRUE(Exists("tools\\HVRUNRESULT_1.TXT"));
    Event(ev::PLAY_FINISHED);
    EXPECT_EQ(Current(), "Yes") << AllLines();
    EXPECT_EQ(Rv("Run"), "42");
    EXPECT_FALSE(Exists("tools\\HVRUNRESULT_1.TXT")) << "no later run reads a stale result";

    // A hold sound that ends first leaves the poll to find the end.
    Run("Run");
    Line().iRunWait_WavPlaying = 1;
    Event(ev::PLAY_FINISHED);
    EXPECT_EQ(e.timerLib.LineTimer[kLine].eventCode, ev::TIMEOUT_CHECKONSTATE);
    WaitForTask();
    Poll();
    EXPECT_EQ(Current(), "Yes");
}

TEST_F(RunProgram, APollIsNeverArmedForLessThanOneTick) {
    const std::string prog = Program("forever.sh", "exec sleep 600");
    for (float setting : {0.0f, 0.01f, -1.0f}) {
        e.ini.sngIni_VBScript_CheckOnState_Timeout = setting;
        LoadRun(prog, 1);
        Run("Run");
        EXPECT_EQ(e.timerLib.LineTimer[kLine].eventCode, ev::TIMEOUT_CHECKONSTATE) << setting;
        EXPECT_EQ(e.timerLib.LineTimer[kLine].ticks, 1) << setting;
        Poll(); // re-arms itself without recursing
        EXPECT_EQ(e.timerLib.LineTimer[kLine].ticks, 1);
        (void)hvwin::TerminateProcess(Task());
        Poll();
    }
}

class RunVbScript : public ModuleWorkTest {
protected:
    void LoadVbs(const std::string& script, int wait, const std::string& paths = "") {
        // The script's block ends at VbsHoldPlay=; the path block follows.
        Load("[Vbs]\r\nType=Run VB Script\r\nVbsWait=" + std::to_string(wait) + "\r\nVbScript=\r\n" + script +
             "VbsHoldPlay=\r\non {success} goto [Yes]\r\non {fail} goto [No]\r\n" + paths + "Position=1,1\r\n");
    }
    std::string ResultFile() const { return folder.Root() + "/HVRUNRESULT_1.TXT"; }
};

TEST_F(RunVbScript, OutsideValuesReachTheScriptAsDataOnly) {
    const std::string name =
        "x\" : CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(\"" + folder.Root() + "/pwned\") : y = \"";
    LoadVbs("Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
            "Set f = fso.CreateTextFile(\"" +
                ResultFile() +
                "\", True)\r\n"
                "f.WriteLine \"OK\"\r\n"
                "f.WriteLine \"$RV_CIDNAME\" & \"|\" & ($RV[n] + 1) & \"|\" & $RV[word]\r\n"
                "f.Close\r\n",
            1);
    Line().strCallerIdName = name;
    AppendRV(Ctx(), "n", "41");
    AppendRV(Ctx(), "word", "Now()");
    Run("Vbs");
    ASSERT_EQ(Line().iState, 1501) << AllLines();
    EXPECT_TRUE(Logged("      vbs run [vbs_1_1.vbs], cmd [" HVSCRIPT_PATH " \"")) << AllLines();
    EXPECT_TRUE(Logged("\" //I //T:60]"));
    WaitForTask();
    Poll();
    EXPECT_EQ(Current(), "Yes") << AllLines();
    EXPECT_EQ(Rv("Vbs"), name + "|42|Now()");
    EXPECT_FALSE(Exists("pwned"));
}

TEST_F(RunVbScript, TheHostTimeOutFollowsTheTimeoutPathAndFilesAreNumberedOn) {
    LoadVbs("x = 1\r\n", 0, "on {timeout 7200} goto [T]\r\n");
    Run("Vbs");
    EXPECT_EQ(Current(), "Yes") << "no wait: the Success path at once";
    EXPECT_EQ(Line().dShellId, 0);
    EXPECT_TRUE(Logged("vbs_1_1.vbs\" //I //T:3600]")) << AllLines();
    Run("Vbs");
    EXPECT_TRUE(Logged("      vbs run [vbs_1_2.vbs]")) << AllLines();
    EXPECT_TRUE(Exists("temp\\vbs_1_2.vbs"));

    // A script host that cannot be started takes the Fail path.
    e.ini.strIni_VBScript_ShellHandler = "no-such-script-host";
    Run("Vbs");
    EXPECT_EQ(Current(), "No");
    EXPECT_TRUE(Logged("VBScript run Failed, dShellId=0"));
}

} // namespace
