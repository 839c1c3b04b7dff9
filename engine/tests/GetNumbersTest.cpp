// The Get Numbers module: length limits, the keys of the entry, replays,
// time-outs, the read-back and the verification script run by the script
// host, whose verdict comes back over the automation link.
#include "EngineOnFake.h"

#include <hvwin/Process.h>

using namespace engine;

namespace {

using enginetest::NumbersFlowTest;

class GetNumbers : public NumbersFlowTest {
protected:
    // The common starting point: a prompt in slot 1 and one path each for success and failure.
    // Tests that need a retry prompt put it in slot 4, and those that need other exits replace the
    // whole PathBlock.
    GetNumbers() {
        Ask().strPlayFile[1] = "prompt.wav";
        Ask().PathBlock = "on {success} goto [Next]\r\non {fail} goto [Failed]";
    }
};

// Each row is one entry from start to end. In "P12#" with a minimum of 3 the prompt ends, 1 and 2
// are collected and # closes the entry; two digits are too few, so the module plays again in state
// 1300 and Ask keeps "12". A limit of "0" means that there is none.
TEST_F(GetNumbers, LengthsAndKeysOfTheEntry) {
    struct Case {
        const char* name;
        const char* min;
        const char* max;
        const char* extraPaths; // added to success and fail
        const char* keys; // P: the prompt ended, T: the entry timer ran out
        const char* module; // where the line is afterwards
        const char* value; // <title>
        const char* pathTaken; // <title>_PathTaken
        std::int16_t state; // the line's state afterwards, 0: not checked
    } cases[] = {
        {"min 3: too short replays", "3", "0", "", "P12#", "Ask", "12", "", 1300},
        {"min 3: three accepted", "3", "0", "", "P123#", "Next", "123", "success", 0},
        {"min 3: seven accepted", "3", "0", "", "P1234567#", "Next", "1234567", "success", 0},
        {"max 4 ends the entry in the prompt", "0", "4", "", "1234", "Next", "1234", "success", 0},
        {"max 4 ends the entry after it", "0", "4", "", "P1234", "Next", "1234", "success", 0},
        {"max 1 ends the entry with the first key", "0", "1", "", "7", "Next", "7", "success", 0},
        {"* without a path is collected", "0", "0", "", "P1*2#", "Next", "1*2", "success", 0},
        {"* with a path in the prompt", "0", "0", "\r\non {*} goto [Starred]", "*", "Starred", "", "*", 0},
        {"* with a path while collecting", "0", "0", "\r\non {*} goto [Starred]", "P12*", "Starred", "12", "*", 0},
        {"a number path before any #", "0", "0", "\r\non {123} goto [Special]", "P123", "Special", "123", "123", 0},
        {"a number path in the prompt", "0", "0", "\r\non {42} goto [Special]", "42", "Special", "42", "42", 0},
        {"a number path is not the entry so far", "0", "0", "\r\non {77} goto [Special]", "P7#", "Next", "7", "success",
         0},
        {"# in the prompt without minimum fails", "0", "0", "", "#", "Failed", "", "", 0},
        {"# in the prompt with a minimum is ignored", "1", "0", "", "#", "Ask", "", "", 1300},
        {"# alone after the prompt fails", "0", "0", "", "P#", "Failed", "", "fail", 0},
        {"the entry timer after 4 5 counts as #", "0", "0", "", "P45T", "Next", "45", "success", 0},
        {"the entry timer with nothing entered fails", "0", "0", "", "PT", "Failed", "", "fail", 0},
        {"letters A to D and lower case are collected", "0", "0", "", "PaB#", "Next", "aB", "success", 0},
        {"limits from result variables", "$RV[MinLen]", "$RV[MaxLen]", "", "P12", "Next", "12", "success", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left in Ask and Ask_PathTaken. MinLen and MaxLen go with
        // it, so they are added again for the row that reads its limits from them.
        LineRV_Clear(Ctx());
        AppendRV(Ctx(), "MinLen", "2");
        AppendRV(Ctx(), "MaxLen", "2");
        Ask().GetNbrLen_Min = c.min;
        Ask().GetNbrLen_Max = c.max;
        // The extra paths begin with a line break because each path stands on a line of its own.
        Ask().PathBlock = std::string("on {success} goto [Next]\r\non {fail} goto [Failed]") + c.extraPaths;
        // The previous row may have left the line on Next, Failed or another module, so it is
        // pointed back at Ask before the start.
        Line().iHvmIdx = ask;
        Start();
        ASSERT_EQ(Line().iState, 1300);
        Keys(c.keys);
        EXPECT_EQ(Current(), c.module);
        // The value is stored even when the entry is refused, as the first row shows; only the
        // path taken tells an accepted entry from a rejected one.
        EXPECT_EQ(Rv("Ask"), c.value);
        EXPECT_EQ(Rv("Ask_PathTaken"), c.pathTaken);
        // Rows that leave Ask give 0, since the state then belongs to the module that follows.
        if (c.state) {
            EXPECT_EQ(Line().iState, c.state);
        }
    }
}

// Two replays are allowed, so there are three tries in all, and the third short entry takes the
// fail path.
TEST_F(GetNumbers, WrongLengthReplaysWithTheRetryPromptThenFails) {
    Ask().GetNbrLen_Min = "3";
    Ask().strPlayFile[4] = "retry.wav";
    Start();
    EXPECT_NE(LastPlayList().find("prompt.wav"), std::string::npos);
    Keys("P1#");
    EXPECT_EQ(Line().iState, 1300);
    EXPECT_EQ(Line().iReplayCount, 1);
    // The entry is emptied before each replay. Otherwise the 1 and the following 12 would add up
    // to three digits and pass the minimum.
    EXPECT_EQ(Line().strEnteredNumber, "");
    EXPECT_NE(LastPlayList().find("retry.wav"), std::string::npos);
    // The count is logged before it goes up: 0 of 2 used at the first short entry.
    EXPECT_TRUE(Logged("len(1)  min=3, max=0, replays=0/2"));
    Keys("P12#");
    EXPECT_EQ(Line().iReplayCount, 2);
    Keys("P9#"); // the last replay is used up
    EXPECT_EQ(Current(), "Failed");
    EXPECT_EQ(Rv("Ask_PathTaken"), ""); // not set on this way out

    // Without a fail path the call is hung up with the module's reason.
    Ask().PathBlock = "on {success} goto [Next]";
    // Without replays the first short entry is already the last one, so the missing fail path
    // shows at once.
    Ask().ReplayCount = 0;
    Line().iHvmIdx = ask;
    Start();
    Keys("P1#");
    EXPECT_TRUE(Logged("HangupCall start (GetNbrs max replays len)")) << AllLines();
}

TEST_F(GetNumbers, PromptKeepsPlayingWithPlayStopFalse) {
    e.ini.strIni_ModuleGetNbrs_OnGetNumbersRxDigit = "PlayStop_False";
    Start();
    // Drops the calls of the start, so that only what the key causes is looked at.
    fake.zkTel.ClearCalls();
    Keys("1");
    EXPECT_TRUE(fake.zkTel.CallTexts("PlayStop").empty());
    EXPECT_TRUE(Logged("not stopping play as OnGetNumbersRxDigit=[PlayStop_False]"));
    // The prompt ends after a key has already come in, so the module goes on waiting for digits
    // and must not replace the timer that the key started.
    Keys("P");
    EXPECT_TRUE(Logged("awaiting further dtmf input"));
    EXPECT_EQ(e.timerLib.LineTimer[kLine].eventCode, 9006); // the key's entry timer stays

    // With the setting cleared, the same key stops the prompt, exactly once.
    e.ini.strIni_ModuleGetNbrs_OnGetNumbersRxDigit = "";
    Line().iHvmIdx = ask;
    Start();
    fake.zkTel.ClearCalls();
    Keys("1");
    EXPECT_EQ(fake.zkTel.CallTexts("PlayStop").size(), 1u);
}

// With Confirm set, an entry of valid length is read back in state 1302 before a path is taken. A
// 1 accepts it; the other digit tried, a 5, throws it away and starts the module afresh.
TEST_F(GetNumbers, ReadBackAcceptsWithOneAndRetriesWithAnyOtherDigit) {
    Ask().Confirm = 1;
    Start();
    Keys("P12#");
    EXPECT_EQ(Line().iState, 1302);
    // The number is stored before the caller has confirmed it, so a value in Ask does not yet mean
    // an accepted one.
    EXPECT_EQ(Rv("Ask"), "12");
    EXPECT_TRUE(Logged("Number Input 12 - confirming..."));
    Keys("5"); // retry: the module starts again, empty, replays reset
    EXPECT_EQ(Current(), "Ask");
    EXPECT_EQ(Line().iState, 1300);
    EXPECT_EQ(Line().strEnteredNumber, "");
    EXPECT_EQ(Line().iReplayCount, 0);
    Keys("P34#");
    ASSERT_EQ(Line().iState, 1302);
    Keys("1");
    EXPECT_EQ(Current(), "Next");
    // The second entry has replaced the 12 that was rejected.
    EXPECT_EQ(Rv("Ask"), "34");

    // Accepted, but neither a number path nor a success path.
    Ask().PathBlock = "on {fail} goto [Failed]";
    Line().iHvmIdx = ask;
    Start();
    // 9 is the entry, # closes it and 1 accepts it. With no path to follow after the read-back the
    // call is hung up, while the same gap without Confirm starts the module again, as the next
    // test shows.
    Keys("P9#1");
    EXPECT_TRUE(Logged("HangupCall start (getnbrsconfirm 510)"));
}

// An accepted number with nowhere to go is kept in Ask, and the module waits for a new entry
// instead of ending the call.
TEST_F(GetNumbers, WithoutNumberOrSuccessPathTheModuleRunsAgain) {
    Ask().PathBlock = "on {fail} goto [Failed]";
    Start();
    Keys("P5#");
    EXPECT_EQ(Current(), "Ask");
    EXPECT_EQ(Line().iState, 1300);
    EXPECT_EQ(Rv("Ask"), "5");
}

TEST_F(GetNumbers, VerificationFailureReplaysThenTakesTheFailPath) {
    // One replay: the first failure uses it up and the second leaves by the fail path.
    Ask().ReplayCount = 1;
    // 1301 is the state while a verification runs. It is set by hand here because the failure
    // event is raised without a script.
    Line().iState = 1301;
    Line().lPlayId = 0;
    Ask().strPlayFile[4] = "retry.wav";
    Event(9220, "EV_MODGETNBRS_VERIFY_FAIL");
    EXPECT_EQ(Line().iState, 1300);
    EXPECT_NE(LastPlayList().find("retry.wav"), std::string::npos);
    // The replay moved the line to 1300, so it is put back to 1301 for the second failure.
    Line().iState = 1301;
    Event(9220, "EV_MODGETNBRS_VERIFY_FAIL"); // after the last replay: no prompt, the fail path
    EXPECT_EQ(Current(), "Failed");
}

// The module's verification script as an author writes it: it reads the
// entered number and gives its verdict through the automation class.
const char* kVerifier = "Set hv = CreateObject(\"Halvern.CommandLink\")\r\n"
                        "If \"$RV_ENTEREDNUMBER\" = \"4711\" Then\r\n"
                        "  hv.Run_ResultReturn $RV_LINEID, \"Verify_Pass\"\r\n"
                        "Else\r\n"
                        "  hv.Run_ResultReturn $RV_LINEID, \"verify_failed\"\r\n"
                        "End If\r\n";

TEST_F(GetNumbers, VerificationScriptThatAcceptsLeavesByTheSuccessPath) {
    // The script's verdict comes back over this link, so it has to be served before the script can
    // run.
    ServeLink();
    // The $RV_ names are replaced by the line's values when the script is written out, so the
    // script host compares the plain text 4711 with 4711.
    Ask().VbScript = kVerifier;
    Start();
    Keys("P4711#");
    ASSERT_EQ(Line().iState, 1301) << AllLines();
    ASSERT_GT(Line().dShellId, 0) << AllLines();
    // The line timer now polls for a script that ends without a verdict.
    EXPECT_EQ(e.timerLib.LineTimer[kLine].eventCode, 9007);
    EXPECT_TRUE(Logged("      verification ran: [" + std::string(HVSCRIPT_PATH) + " \"" + folder.Root() +
                       "\\temp\\vbs_1_1.vbs\" //I //T:60]"));
    // Taken now, because the module clears dShellId when it is done with the script.
    const int pid = static_cast<int>(Line().dShellId);
    // The verdict arrives from another process, so the event loop has to run until the line has
    // left Ask.
    ASSERT_TRUE(RunLoopUntil([&] { return Current() != "Ask"; })) << AllLines();
    EXPECT_EQ(Current(), "Next");
    EXPECT_EQ(Rv("Ask"), "4711");
    EXPECT_EQ(Rv("Ask_PathTaken"), "success");
    EXPECT_TRUE(Logged("GetNbr EV_MODGETNBRS_VERIFY_PASS"));
    // The script gives its verdict before it ends, so the process may still be running here.
    hvwin::WaitForProcess(pid, std::chrono::seconds(10));
}

TEST_F(GetNumbers, VerificationScriptThatRejectsReplaysThePrompt) {
    ServeLink();
    Ask().VbScript = kVerifier;
    Start();
    Keys("P12#");
    ASSERT_GT(Line().dShellId, 0) << AllLines();
    // A rejected number stays in the same module, so the wait looks at the state and not at the
    // module's name. 12 is not 4711, the script reports verify_failed, and the line goes from 1301
    // back to 1300.
    ASSERT_TRUE(RunLoopUntil([&] { return Line().iState == 1300; })) << AllLines();
    EXPECT_EQ(Line().iReplayCount, 1);
    EXPECT_EQ(Line().strEnteredNumber, "");
    hvwin::WaitForProcess(static_cast<int>(Line().dShellId), std::chrono::seconds(10));
}

// The script only writes a line of text and returns no verdict, so no link is served for it.
TEST_F(GetNumbers, VerificationScriptThatNeverAnswersFailsAtThePollAfterItsEnd) {
    Ask().VbScript = "WScript.Echo \"thinking about $RV_ENTEREDNUMBER\"\r\n";
    Start();
    Keys("P99#");
    ASSERT_GT(Line().dShellId, 0) << AllLines();
    const int pid = static_cast<int>(Line().dShellId);
    ASSERT_EQ(hvwin::WaitForProcess(pid, std::chrono::seconds(20)), hvwin::WaitResult::Ended);
    // The end of the process alone moves nothing; the line learns of it only at the next poll.
    EXPECT_EQ(Current(), "Ask");
    Event(9007, "EV_TIMEOUT_CHECKONSTATE"); // the poll the line timer raises
    EXPECT_EQ(Current(), "Failed");
    EXPECT_TRUE(Logged("verify task did not return any data. This is an immediate failure."));
    // The handle and the id are both cleared, so nothing of the finished script stays with the
    // line.
    EXPECT_EQ(Line().lProcessHandle, 0);
    EXPECT_EQ(Line().dShellId, 0);

    // A script host that cannot start takes the fail path at once.
    e.ini.strIni_VBScript_ShellHandler = folder.Root() + "/no-such-host";
    Line().iHvmIdx = ask;
    Start();
    Keys("P99#");
    // No poll is raised this time: the failed start itself leads to the fail path.
    EXPECT_EQ(Current(), "Failed");
    EXPECT_TRUE(Logged("GetNbrs Verify VBScript run failed, dShellId=0"));
}

// The values are placed inside string literals of the script. A quote is doubled, as VBScript
// requires within a string, and line breaks are removed, since one would end the statement: 555"
// becomes 555"" and 12, line break, 34 becomes 1234.
TEST_F(GetNumbers, NetworkValuesEnterTheVerificationScriptEscaped) {
    // Put in unchanged, this name would close the string and add a statement of its own to the
    // script.
    Line().strCallerIdName = "Eve \"x\"\r\nCreateObject(\"WScript.Shell\").Run \"rm\"";
    Line().strCallerIdNbr = "555\"";
    Line().strCallerIdDnis = "12\n34";
    Line().strEnteredNumber = "8";
    const std::string text = GetNbrsVerificationText(
        Ctx(), "n = \"$RV_CIDNAME\"\r\nc = \"$RV_CIDNUMBER\"\r\nd = \"$RV_DNIS\"\r\nk = \"$RV_ENTEREDNUMBER\"");
    EXPECT_EQ(text,
              "n = \"Eve \"\"x\"\"CreateObject(\"\"WScript.Shell\"\").Run \"\"rm\"\"\"\r\n"
              "c = \"555\"\"\"\r\nd = \"1234\"\r\nk = \"8\"");
    // The line keeps the values as they came.
    EXPECT_EQ(Line().strCallerIdNbr, "555\"");
    EXPECT_EQ(Line().strCallerIdDnis, "12\n34");
}

} // namespace
