// The engine timers' tick handlers, called directly at a fixed clock time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "MainWindowFixture.h"
#include "links/modPbxCti.h"
#include <hvcommon/modCommon.h>
#include <hvwin/Process.h>

using namespace engine;

namespace {

using enginetest::StartedWindow;

// frm and engine are references into w, so w has to stay declared first: members are initialised
// in declaration order. GoogleTest builds a new fixture for each test, so no timer setting or file
// carries over from one test to the next.
class EngineTimers : public ::testing::Test {
protected:
    StartedWindow w;
    frmMainStatus& frm = *w.frm;
    HvEngine& engine = w.engine;

    // A file last changed `minutesAgo` before the fixed clock time.
    std::string FileAged(const std::string& designPath, double minutesAgo) {
        const std::string path = w.folder.WriteFile(designPath, "x");
        std::tm t{};
        // tm_year counts from 1900 and tm_mon from 0, so a tm_mon of 2 is March. These fields have
        // to name the same moment as the fixed clock; a difference would shift every file age by
        // that much.
        t.tm_year = 2025 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 14;
        t.tm_hour = 9;
        t.tm_min = 30;
        // -1 leaves it to mktime to work out whether daylight saving applies in the local time
        // zone.
        t.tm_isdst = -1;
        // Ages come in minutes: 25 * 60 = 1500 minutes become 90000 seconds before the clock time.
        // The cast drops fractions of a second.
        const std::time_t then = std::mktime(&t) - static_cast<std::time_t>(minutesAgo * 60);
        // utimensat takes the access time first and the modification time second; both get the
        // same moment.
        const timespec times[2] = {{then, 0}, {then, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    }
};

TEST_F(EngineTimers, TimersAtCreationAndAfterStartUp) {
    struct Expect {
        // A reference, so the loop reads the form's live timer.
        const FormTimer& timer;
        const char* name;
        int interval;
        bool enabled;
    };
    // The timer library gave the call flow's timers their intervals; the
    // clean-up was set to 500 ms by the end of start-up.
    const Expect expected[] = {
        {frm.timer200ms, "timer200ms", 96, true},
        {frm.timerVoicemailForwards, "timerVoicemailForwards", 96, true},
        {frm.timerClkBoy, "timerClkBoy", 1000, true},
        {frm.timerStartDueDials, "timerStartDueDials", 1000, true},
        {frm.timerCheckHvSendEmailQue, "timerCheckHvSendEmailQue", 2000, true},
        {frm.timerCheckCtiMsgQue, "timerCheckCtiMsgQue", 0, false},
        {frm.timerADOConnectComplete, "timerADOConnectComplete", 0, false},
        {frm.timerADOFetchComplete, "timerADOFetchComplete", 0, false},
        {frm.timerCleanup, "timerCleanup", 500, true},
        {frm.timerPing, "timerPing", 0, true},
        {frm.timerUnloadMe, "timerUnloadMe", 4000, false},
        {frm.timerAlivePing, "timerAlivePing", 0, false},
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(e.timer.Interval(), e.interval) << e.name;
        EXPECT_EQ(e.timer.Enabled(), e.enabled) << e.name;
        // An interval of 0 never fires, whatever the enabled flag says.
        EXPECT_EQ(e.timer.Running(), e.enabled && e.interval > 0) << e.name;
    }
}

// At the 500 ms set by start-up, sixty ticks make 30 seconds. The handler is called directly here,
// so the number of calls brings the clean-up on, not the time that passes.
TEST_F(EngineTimers, CleanupRunsOnTheSixtiethTickAndDeletesOnlyFilesPastTheirAge) {
    // The ages lie close on either side of the limits: 25 and 23 hours for the .vbs files, 61 and
    // 59 minutes for the vm_ftp files. A limit moved by more than that fails the test.
    const std::string oldVbs = FileAged("data\\old.vbs", 25 * 60);
    const std::string newVbs = FileAged("data\\new.vbs", 23 * 60);
    // The upper-case extension checks that file names are matched without regard to case.
    const std::string oldTempVbs = FileAged("temp\\gen.VBS", 25 * 60);
    const std::string oldFtp = FileAged("temp\\vm_ftp7.txt", 61);
    const std::string newFtp = FileAged("temp\\vm_ftp8.txt", 59);
    const std::string oldDataFtp = FileAged("data\\vm_ftp1.txt", 61);
    const std::string oldWav = FileAged("data\\VmSave\\ftp_12.wav", 61);
    // Ten hours old, far beyond the 61 minutes at which ftp_12.wav goes: in VmSave the start of
    // the name decides, not age alone.
    const std::string otherWav = FileAged("data\\VmSave\\msg_12.wav", 600);
    // Ten days old and still kept, because neither its name nor its extension is among those
    // cleaned up.
    const std::string otherTxt = FileAged("data\\notes.txt", 60 * 24 * 10);
    // 59 ticks only count; the next call is the one that does the work.
    for (int tick = 1; tick <= 59; ++tick) frm.timerCleanup_Timer();
    EXPECT_FALSE(w.LoggedAnywhere("sys   cleanup Start"));
    EXPECT_TRUE(std::filesystem::exists(oldVbs));
    frm.timerCleanup_Timer();
    EXPECT_TRUE(w.Logged(0, "sys   cleanup Start"));
    EXPECT_TRUE(w.Logged(0, "sys   cleanup End"));
    // The five characters cut off are "temp" and its trailing separator, which leaves the root
    // folder. The logged path keeps the backslashes of the design path.
    EXPECT_TRUE(w.Logged(0,
                         "sys   cleanup deleting " + engine.strTempFolder.substr(0, engine.strTempFolder.size() - 5) +
                             "data\\old.vbs"));
    for (const std::string& gone : {oldVbs, oldTempVbs, oldFtp, oldDataFtp, oldWav})
        EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
    for (const std::string& kept : {newVbs, newFtp, otherWav, otherTxt})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    // The count starts again at 0 and the timer slows from 500 to 30000 ms. It has to stay
    // enabled, or no later clean-up would come.
    EXPECT_EQ(frm.lCleanupCount, 0);
    EXPECT_EQ(frm.timerCleanup.Interval(), 30000);
    EXPECT_TRUE(frm.timerCleanup.Enabled());
}

// The due-dial tick leaves its timer enabled at 1000 ms, while both ADO time-outs switch theirs
// off. Each time-out also clears iAdoSearchInProgress, so the search no longer counts as running.
TEST_F(EngineTimers, DueDialTickReArmsItselfAndTheAdoTimeOutsEndTheSearch) {
    frm.timerStartDueDials_Timer();
    EXPECT_TRUE(w.Logged(-1, "dial  timerStartDueDials_Timer fired"));
    EXPECT_EQ(frm.timerStartDueDials.Interval(), 1000);
    EXPECT_TRUE(frm.timerStartDueDials.Enabled());

    // The fields as a running search leaves them. The time-out logs on the line in
    // lAdoSearchLineId and quotes strAdoLastSql, so both need values for the log check.
    frm.iAdoSearchInProgress = 1;
    frm.lAdoSearchLineId = 3;
    frm.strAdoLastSql = "SELECT * FROM CallQue";
    // Armed by hand, because start-up leaves this timer disabled with interval 0; without this the
    // checks below would pass even if the handler did nothing.
    frm.timerADOConnectComplete.SetInterval(10000);
    frm.timerADOConnectComplete.SetEnabled(true);
    frm.timerADOConnectComplete_Timer();
    EXPECT_EQ(frm.iAdoSearchInProgress, 0);
    EXPECT_FALSE(frm.timerADOConnectComplete.Enabled());
    EXPECT_EQ(frm.timerADOConnectComplete.Interval(), 0);
    EXPECT_TRUE(w.Logged(3,
                         "dial  timerADOConnectComplete fired - cnCallQueADO.Close call "
                         "LastUsedSQL=[SELECT * FROM CallQue]"));

    frm.iAdoSearchInProgress = 1;
    frm.timerADOFetchComplete.SetInterval(10000);
    frm.timerADOFetchComplete.SetEnabled(true);
    frm.timerADOFetchComplete_Timer();
    EXPECT_EQ(frm.iAdoSearchInProgress, 0);
    EXPECT_FALSE(frm.timerADOFetchComplete.Running());
    EXPECT_TRUE(w.Logged(3,
                         "dial  timerADOFetchComplete fired. ADO SQL query timed out. Call rsCallQueADO.Close "
                         "and cnCallQueADO.Close LastUsedSQL=[SELECT * FROM CallQue]"));
}

// iCtiSerialRxFlag is the gate: a tick reads the ring only when the flag is set, and clears it as
// it does so.
TEST_F(EngineTimers, CtiPollWorksOnlyWhenAMessageArrived) {
    // Two whole messages wait in the link's ring.
    ASSERT_TRUE(engine.pbxCti);
    engine::PbxCtiLink& link = *engine.pbxCti;
    // The literals are split after \x02 because a hex escape takes in every hex digit that
    // follows, so \x02801234 would be read as one number. Each message is the byte 2, six digits,
    // CR and LF: 9 bytes, 18 in all.
    const std::string bytes = "\x02"
                              "801234\r\n\x02"
                              "805678\r\n";
    // iRxBuf_LastWriteIndex names the last byte written, so it moves on before each store and ends
    // on the final byte.
    for (char c : bytes) {
        ++link.iRxBuf_LastWriteIndex;
        link.byteRxBuf[static_cast<std::size_t>(link.iRxBuf_LastWriteIndex)] = static_cast<std::uint8_t>(c);
    }
    // Without the flag the tick leaves all 18 bytes unread, even though whole messages are
    // waiting.
    frm.timerCheckCtiMsgQue_Timer();
    EXPECT_EQ(link.Unread(), static_cast<std::int16_t>(bytes.size()));
    frm.iCtiSerialRxFlag = 1;
    frm.timerCheckCtiMsgQue_Timer();
    EXPECT_EQ(frm.iCtiSerialRxFlag, 0);
    // The tick drained every message, not just one.
    EXPECT_EQ(link.Unread(), 0);
    // The key is the last four digits of the message: 801234 is entered as 1234.
    EXPECT_EQ(link.T.count("1234"), 1u);
    EXPECT_EQ(link.T.count("5678"), 1u);
}

// The staged exit, tick by tick.
TEST_F(EngineTimers, ExitWithEveryLineIdleUnloadsOnTheSecondTick) {
    // Devices count from 1 but ivrDevState from 0, hence d - 1; the grid rows further down use d
    // as it is. State 900 is the one a line has while it waits for a call.
    for (int d = 1; d <= 3; ++d) engine.Line(engine.ivrDevState[d - 1].iDevLineId)->iState = 900;
    frm.btnTop_Click(4);
    EXPECT_EQ(frm.Caption, "Exiting...");
    for (const FormTimer* t :
         {&frm.timerCheckHvSendEmailQue, &frm.timerVoicemailForwards, &frm.timerClkBoy, &frm.timerStartDueDials})
        EXPECT_FALSE(t->Enabled());
    // This timer keeps running during the exit, unlike the four above.
    EXPECT_TRUE(frm.timer200ms.Enabled());
    EXPECT_FALSE(w.LoggedAnywhere("calling HangupCall"));
    // The first wait depends on what the exit finds: 100 ms with every line idle, 500 ms after a
    // hang-up, and 3000 ms in the TAPI mode tested below.
    EXPECT_EQ(frm.timerUnloadMe.Interval(), 100);
    EXPECT_TRUE(frm.timerUnloadMe.Enabled());
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(frm.gridMainStatus.TextMatrix(d, 1), "Exiting...");
    // The first tick only sets the timer to 1000 ms; ending the program is left to the second.
    frm.timerUnloadMe_Timer();
    EXPECT_EQ(frm.timerUnloadMe.Interval(), 1000);
    EXPECT_TRUE(w.ended.empty());
    frm.timerUnloadMe_Timer();
    EXPECT_EQ(w.ended, std::vector<int>{0});
    // The whole list is compared, so a second Shutdown call would fail the test as well.
    EXPECT_EQ(w.zkTel.CallTexts("Shutdown"), std::vector<std::string>{"Shutdown()"});
}

TEST_F(EngineTimers, ExitWithALineInACallHangsItUpAndUnloadsOnTheFirstTick) {
    const int busy = engine.ivrDevState[1].iDevLineId;
    // 1100 is not the idle 900, so the exit hangs this line up instead of passing over it.
    engine.Line(busy)->iState = 1100;
    // The menu entry takes the same staged exit as btnTop_Click(4).
    frm.mnuExit->trigger();
    EXPECT_TRUE(w.Logged(busy, "      line state = 1100"));
    EXPECT_TRUE(w.Logged(busy, "      calling HangupCall"));
    EXPECT_TRUE(w.Logged(busy, "      HangupCall start (btnTop 310)"));
    EXPECT_EQ(frm.timerUnloadMe.Interval(), 500);
    // One tick is enough here, where the idle exit above needed two.
    frm.timerUnloadMe_Timer();
    EXPECT_EQ(w.ended, std::vector<int>{0});
}

TEST_F(EngineTimers, ExitOnAnotherApiModeWaitsForTheRowsToShowIdle) {
    engine.strApiMode = "TAPI";
    engine.Line(engine.ivrDevState[0].iDevLineId)->iState = 1100;
    frm.btnTop_Click(4);
    // The steps below build on this first stage: 3000, 2000 and 1000 ms, one per tick, and then
    // the end.
    ASSERT_EQ(frm.timerUnloadMe.Interval(), 3000);
    frm.timerUnloadMe_Timer(); // the rows show "Exiting..."
    EXPECT_EQ(frm.timerUnloadMe.Interval(), 2000);
    frm.timerUnloadMe_Timer();
    EXPECT_EQ(frm.timerUnloadMe.Interval(), 1000);
    frm.timerUnloadMe_Timer();
    EXPECT_EQ(w.ended, std::vector<int>{0});
}

// The supervisor named in the assisting program is ended on exit through its
// pid file; another program behind the pid file is left alone.
TEST_F(EngineTimers, ExitEndsTheSupervisorOfThePidFileOnly) {
    namespace fs = std::filesystem;
    const std::string bin = w.folder.Path("bin");
    fs::create_directories(bin);
    // Copies of sleep under two names give real processes that differ only in the program they
    // run, which is what the check on the pid file looks at.
    fs::copy_file("/bin/sleep", bin + "/ZiDedovar");
    fs::copy_file("/bin/sleep", bin + "/other");
    // A failed start becomes 0, and the assertions below stop the test before a 0 could be written
    // to the pid file.
    const int supervisor = hvwin::StartProcess({bin + "/ZiDedovar", "60"}, hvwin::kHide).value_or(0);
    const int other = hvwin::StartProcess({bin + "/other", "60"}, hvwin::kHide).value_or(0);
    ASSERT_GT(supervisor, 0);
    ASSERT_GT(other, 0);
    // The folder, the lower case, the .exe and the argument all differ from the pid file's name,
    // yet the exit has to arrive at ZiDedovar.
    engine.strAssistingApp = "C:\\Tools\\zidedovar.exe -watch";

    // The id is that of a running process, but one that runs another program, so it must survive
    // the exit.
    w.folder.WriteFile("temp\\ZiDedovar.pid", std::to_string(other) + "\n");
    frm.btnTop_Click(4);
    EXPECT_TRUE(hvwin::IsProcessRunning(other));
    EXPECT_TRUE(w.Logged(
        0, "TerminateProgram ZiDedovar nothing ended: process " + std::to_string(other) + " does not run ZiDedovar"));

    // The second exit finds the right id in the same file, so the refusal above came from the
    // process and not from the file.
    w.folder.WriteFile("temp\\ZiDedovar.pid", std::to_string(supervisor) + "\n");
    frm.btnTop_Click(4);
    EXPECT_EQ(hvwin::WaitForProcess(supervisor, std::chrono::seconds(10)), hvwin::WaitResult::Ended);
    EXPECT_TRUE(w.Logged(0, "TerminateProgram ZiDedovar ended process " + std::to_string(supervisor)));
    (void)hvwin::TerminateProcess(other);
    // It would sleep for 60 seconds, so it is ended here and does not outlive the test.
    hvwin::WaitForProcess(other, std::chrono::seconds(10));
}

TEST_F(EngineTimers, PidFilesThatNameNoSupervisorEndNothing) {
    struct Case {
        const char* content;
        const char* reason;
    };
    // Each content is turned down with its own reason. 1 is refused as an id without being looked
    // up, while 999999999 is read as an id but lies above any that Linux gives out.
    const Case cases[] = {
        {"", "the pid file is not a small file of this user"},
        {"abc\n", "the pid file holds no process id"},
        {"1\n", "the pid file holds no process id"},
        {"999999999\n", "process 999999999 does not run"},
    };
    for (const Case& c : cases) {
        w.folder.WriteFile("temp\\ZiDedovar.pid", c.content);
        hvcommon::TerminateProgram(engine.log, "ZiDedovar");
        EXPECT_TRUE(w.Logged(0, std::string("TerminateProgram ZiDedovar nothing ended: ") + c.reason)) << c.content;
    }
    // The id of the running test itself: without this check the program would end itself. The
    // missing line end does not stop the number from being read.
    w.folder.WriteFile("temp\\ZiDedovar.pid", std::to_string(::getpid()));
    hvcommon::TerminateProgram(engine.log, "ZiDedovar");
    EXPECT_TRUE(w.Logged(0, "TerminateProgram ZiDedovar nothing ended: the pid file names this process"));
    // A link in place of the pid file is not followed.
    std::filesystem::remove(w.folder.Path("temp\\ZiDedovar.pid"));
    std::filesystem::create_symlink(w.folder.Path("temp\\elsewhere.pid"), w.folder.Path("temp\\ZiDedovar.pid"));
    hvcommon::TerminateProgram(engine.log, "ZiDedovar");
    EXPECT_TRUE(w.Logged(0, "TerminateProgram ZiDedovar nothing ended: no pid file"));
    // The name becomes part of the pid file's path, so one that contains a path is refused.
    hvcommon::TerminateProgram(engine.log, "../ZiDedovar");
    EXPECT_TRUE(w.Logged(0, "TerminateProgram ../ZiDedovar nothing ended: not a program name"));
}

} // namespace
