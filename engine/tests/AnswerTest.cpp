// The answer decision, the answer itself and what the previous call left
// running.
#include "EngineOnFake.h"

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

#include "dispatch/modAnswer.h"
#include "dispatch/modReinit.h"
#include <engine/frmMainStatus.h>
#include <hvwin/Process.h>

using namespace engine;

// POSIX leaves this declaration to the program; it has to stand outside the namespaces to name the
// C library's variable, which posix_spawn takes below.
extern char** environ;

namespace {

using enginetest::CallIntakeTest;

const std::string kScript = "Version=5.0\nStartModule=Main\n[Main]\nType=Play\nPlayFile1=hello.wav\nPosition=10,10\n";

// The script is loaded while the fixture is constructed, so each test has its own index before its
// body starts.
class AnswerDecision : public CallIntakeTest {
protected:
    std::int16_t script = LoadScript(kScript);
};

// Each row sets up one line and checks both the result and the number of LineAnswer calls. The
// result alone would not do: one ring of two gives 0 without answering, and the second ring gives
// 0 with an answer. Rows that have enough rings and are still refused show which rule comes first.
TEST_F(AnswerDecision, RulesInTheirOrder) {
    ASSERT_GT(script, 0);
    struct Row {
        const char* what;
        const char* network;
        std::int16_t ringsCounted, ringsBeforeAnswer, callerId;
        const char* mode;
        // The event code put on the line's timer, 0 in the rows where nothing is pending.
        std::int16_t pending;
        std::int16_t scriptIdx; // -2: the loaded script
        bool startWithoutAnswer;
        std::int16_t inbandPatterns;
        std::int16_t result;
        bool answered;
    } rows[] = {
        {"analog line in its guard time", "dxxxB1C1", 3, 2, 0, "", 9013, -2, false, 0, -20, false},
        {"digital line in the guard time, caller ID known", "dtiB1T1", 0, 2, 1, "", 9013, -2, false, 0, 0, true},
        {"already running before the answer", "dxxxB1C1", 3, 2, 0, "BeforeAnswerRun", 0, -2, false, 0, -4, false},
        {"after-hang-up script running", "dxxxB1C1", 3, 2, 0, "AfterHangupRun", 0, -2, false, 0, -5, false},
        {"re-initialisation pending", "dxxxB1C1", 3, 2, 0, "", 9008, -2, false, 0, -6, false},
        {"line drop pending", "dtiB1T1", 3, 2, 1, "", 9102, -2, false, 0, -6, false},
        {"waiting for idle after the drop", "dxxxB1C1", 3, 2, 0, "", 9101, -2, false, 0, -6, false},
        {"the offer itself counts no ring", "dxxxB1C1", 0, 0, 0, "", 0, -2, false, 0, 0, false},
        {"one ring of two", "dxxxB1C1", 1, 2, 0, "", 0, -2, false, 0, 0, false},
        {"the second ring of two", "dxxxB1C1", 2, 2, 0, "", 0, -2, false, 0, 0, true},
        {"rings before answer 0 answers at the first ring", "dxxxB1C1", 1, 0, 0, "", 0, -2, false, 0, 0, true},
        {"caller ID answers a digital line", "dtiB1T1", 0, 4, 1, "", 0, -2, false, 0, 0, true},
        {"caller ID does not answer an analog line", "dxxxB1C1", 0, 4, 1, "", 0, -2, false, 0, 0, false},
        {"in-band signalling expected", "dxxxB1C1", 0, 4, 0, "", 0, -2, false, 3, 0, true},
        {"no script", "dxxxB1C1", 2, 2, 0, "", 0, 0, false, 0, -10, false},
        {"the script failed to load", "dxxxB1C1", 2, 2, 0, "", 0, -1, false, 0, -10, false},
        // The script runs unanswered; its Play start module asks for the answer.
        {"start without answering", "dxxxB1C1", 2, 2, 0, "", 0, -2, true, 0, 0, true},
    };
    for (const Row& r : rows) {
        // The line and its timer are replaced so that an answered row leaves nothing for the next.
        // The pattern count and StartWithoutAnswer belong to the engine and the shared script, so
        // they too are set anew on each pass.
        e.lineState[14] = LineState{};
        e.timerLib.LineTimer[14] = LineTimerEntry{0, r.pending};
        e.ini.iInbandPatternCount = r.inbandPatterns;
        e.scripts.Hvs(script).StartWithoutAnswer = r.startWithoutAnswer ? 1 : 0;
        LineState& line =
            OpenLine(14, 1, "dxxxB1C1", r.network, r.ringsBeforeAnswer, r.scriptIdx == -2 ? script : r.scriptIdx);
        line.iCallerIdReceived = r.callerId;
        line.strWorkingModeScript = r.mode;
        Device(1).iRingsThisCall = r.ringsCounted;
        // Without this the count below would include the answers of earlier rows.
        zkTel.ClearCalls();
        EXPECT_EQ(AnswerTheCallIfAllowed(Ctx(14)), r.result) << r.what;
        EXPECT_EQ(Calls("LineAnswer").size(), r.answered ? 1u : 0u) << r.what;
        if (r.answered) {
            EXPECT_EQ(line.iState, 6001) << r.what;
            EXPECT_EQ(line.strWorkingModeTAPI, "") << r.what;
            EXPECT_FALSE(line.strAnswerPendingSince.empty()) << r.what;
        }
        if (r.startWithoutAnswer) {
            EXPECT_EQ(line.strWorkingModeScript, "BeforeAnswerRun") << r.what;
        }
    }
}

// The prepared refusal serves the first attempt only; the second one, a ring later, goes through,
// which makes two LineAnswer calls in all.
TEST_F(AnswerDecision, ARefusedAnswerIsLoggedAndTheNextRingTriesAgain) {
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1", 2, script);
    Device(1).iRingsThisCall = 2;
    zkTel.Answer("LineAnswer", "LineAnswer failed: no call offered");
    Mark();
    EXPECT_EQ(AnswerTheCallIfAllowed(Ctx(14)), -2);
    // The stamp must be empty after a refusal. If it stayed, the next ring would be taken for a
    // request already under way, as the test of AnswerCall below shows.
    EXPECT_EQ(line.strAnswerPendingSince, "");
    EXPECT_TRUE(Logged("LineAnswer => [LineAnswer failed: no call offered]"));
    EXPECT_TRUE(Logged("      AnswerTheCall()=>-2"));
    Device(1).iRingsThisCall = 3;
    EXPECT_EQ(AnswerTheCallIfAllowed(Ctx(14)), 0);
    EXPECT_EQ(Calls("LineAnswer").size(), 2u);
}

// Three rings where one is enough would normally be answered, so the refusal can only come from
// the form's caption.
TEST_F(AnswerDecision, NothingIsAnsweredWhileTheEngineStops) {
    frmMainStatus form(e);
    form.Caption = "Exiting...";
    OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1", 1, script);
    Device(1).iRingsThisCall = 3;
    Mark();
    EXPECT_EQ(AnswerTheCallIfAllowed(Ctx(14)), -10);
    EXPECT_TRUE(Logged("      do not answer call - HV is stopping"));
    EXPECT_TRUE(Calls("LineAnswer").empty());
    // A line made ready meanwhile says so.
    ReinitTelephonyAtIDLE(Ctx(14));
    EXPECT_EQ(Device(1).sStateDisplayed, "Exiting...");
}

class Answering : public CallIntakeTest {};

// The first request clears the timer although it holds 9013, the code that makes the decision
// refuse an analog line in the table above. The second finds the stamp of the first and only logs
// that an answer is pending.
TEST_F(Answering, OnceACallAndTheAnswerClearsEvenAGuardedTimer) {
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
    e.timerLib.LineTimer[14] = LineTimerEntry{20, 9013};
    EXPECT_EQ(AnswerCall(Ctx(14)), "");
    EXPECT_EQ(line.strAnswerPendingSince, "093000.00");
    EXPECT_EQ(PendingCode(14), -1);
    // A new code is put in so that the second request would be noticed if it cleared the timer
    // again.
    e.timerLib.LineTimer[14] = LineTimerEntry{20, 9102};
    Mark();
    EXPECT_EQ(AnswerCall(Ctx(14)), "");
    EXPECT_TRUE(Logged("      AnswerTheCall pending (called at 093000.00)"));
    EXPECT_EQ(PendingCode(14), 9102); // the second request touches nothing
    EXPECT_EQ(Calls("LineAnswer"), std::vector<std::string>{"LineAnswer(14, 0, \"\")"});
}

class PreviousCallsProgram : public CallIntakeTest {
protected:
    std::int16_t script = LoadScript(kScript);
    // One ring counted and one required, so the decision reaches the answer and with it the
    // clean-up of the previous call's program.
    LineState& Ringing() {
        LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1", 1, script);
        Device(1).iRingsThisCall = 1;
        return line;
    }
};

// The child sleeps for 30 seconds and the wait lasts at most 10, so an ended process shows that it
// was terminated and did not simply finish.
TEST_F(PreviousCallsProgram, OurOwnChildStillRunningIsEnded) {
    const int pid = hvwin::StartProcess({"/bin/sleep", "30"}, hvwin::kHide).value_or(0);
    ASSERT_GT(pid, 0);
    LineState& line = Ringing();
    line.dShellId = pid;
    Mark();
    EXPECT_EQ(AnswerTheCallIfAllowed(Ctx(14)), 0);
    EXPECT_EQ(line.dShellId, 0);
    EXPECT_TRUE(Logged("      terminating process dShellId=" + std::to_string(pid)));
    EXPECT_EQ(hvwin::WaitForProcess(pid, std::chrono::seconds(10)), hvwin::WaitResult::Ended);
    EXPECT_FALSE(hvwin::IsProcessRunning(pid));
}

TEST_F(PreviousCallsProgram, AProcessTheEngineDidNotStartIsLeftAlone) {
    // Started past the engine's process helpers: to the engine its id is a bare number.
    pid_t other = 0;
    // The argument list takes pointers to non-const characters, so the texts are kept in arrays
    // and not passed as literals.
    char sleepPath[] = "/bin/sleep";
    char seconds[] = "30";
    char* argv[] = {sleepPath, seconds, nullptr};
    ASSERT_EQ(::posix_spawn(&other, sleepPath, nullptr, nullptr, argv, environ), 0);
    LineState& line = Ringing();
    line.dShellId = other;
    line.lProcessHandle = other;
    Mark();
    EXPECT_EQ(AnswerTheCallIfAllowed(Ctx(14)), 0);
    EXPECT_TRUE(Logged("      no old processes from last call (shellId:" + std::to_string(other)));
    // The line forgets the id even though the process was left alone.
    EXPECT_EQ(line.dShellId, 0);
    EXPECT_EQ(line.lProcessHandle, 0);
    int status = 0;
    // With WNOHANG, waitpid answers 0 for a child that has not ended. The test then kills and
    // reaps it itself, so that no process is left behind.
    EXPECT_EQ(::waitpid(other, &status, WNOHANG), 0); // still running
    ::kill(other, SIGKILL);
    ::waitpid(other, &status, 0);
}

} // namespace
