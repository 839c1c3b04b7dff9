// The engine's exit while a line is in a call: once the control has been
// shut down, nothing that the exit's own serving of the event loop brings
// reaches the control on the line: an event the control's threads posted
// before its Shutdown, a tick of the line timer, or the rest of a module
// start whose wait the exit ran in.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "EngineOnFake.h"
#include "dispatch/modTimers.h"
#include "line/LineCodes.h"
#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <hvcommon/HvClock.h>
#include <hvtesting/FakeZkTel.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/TempProgramFolder.h>

using namespace engine;

namespace {

constexpr std::int32_t kCallLine = 1;
constexpr std::int32_t kConnected = 0x100, kIdle = 0x1;

// A started engine on the fake control, its one line ringing with a caller
// whose call it answers at the second ring; the script greets the caller
// and then plays the menu.
class ExitDuringACall : public ::testing::Test {
public:
    ExitDuringACall() : clock(hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0)) {
        folder.WriteFile("HV.INI", "[Log]\nHalvern=20\n");
        folder.WriteFile("Scripts\\Calls.hvs",
                         "Version=5.0\nStartModule=Greet\n"
                         "[Greet]\nType=Play\nPlayFile1=Greet.vox\n"
                         "on {EV_PLAY_FINISHED} goto [Menu]\nPosition=10,10\n"
                         "[Menu]\nType=Play\nPlayFile1=Menu.vox\nPosition=10,100\n");
        folder.WriteBoardConfig("<Config><Channels><Channel><Name>dxxxB1C1</Name><Script>Scripts\\Calls.hvs</Script>"
                                "<RingsBeforeAnswer>2</RingsBeforeAnswer></Channel></Channels></Config>");
        zkTel.AnswerAlways("ApiMode", "DialogicGC");
        zkTel.Answer("LineOpenDialogic", std::to_string(kCallLine));
        engine.commandLine = "-hide";
        engine.endProcess = [this](int code) { ended.push_back(code); };
        engine.sleepMs = [](int) {};
        frm = std::make_unique<frmMainStatus>(engine);
        frm->Form_Load();
        // Only what a test drives happens: the engine timers tick when a test
        // calls their handlers.
        for (FormTimer* t : {&frm->timer200ms, &frm->timerVoicemailForwards, &frm->timerClkBoy,
                             &frm->timerStartDueDials, &frm->timerCheckHvSendEmailQue, &frm->timerCheckCtiMsgQue,
                             &frm->timerADOConnectComplete, &frm->timerADOFetchComplete, &frm->timerCleanup,
                             &frm->timerPing, &frm->timerUnloadMe, &frm->timerAlivePing})
            t->SetEnabled(false);
    }

    LineState& Line() { return engine.lineState[kCallLine]; }
    zktel::DzkTelEvents& Events() { return zkTel.Events(); }

    // Once the guard time after the line's opening has passed on the line
    // timer, the caller rings twice: the engine answers.
    void Ring() {
        while (engine.timerLib.LineTimer[kCallLine].eventCode == ev::TIMEOUT_AFTERIDLE_ALLOWOUT)
            frm->timer200ms_Timer();
        Events().LevRing(kCallLine, kCallLine, 1);
        Events().LevRing(kCallLine, kCallLine, 2);
        ASSERT_EQ(zkTel.CallTexts("LineAnswer").size(), 1u);
    }
    // The answered call is connected: its greeting plays.
    void Connect() {
        Events().LineEvCallState(kCallLine, kCallLine, kConnected, 0, 0);
        ASSERT_EQ(zkTel.CallTexts("PlayStart").size(), 1u);
        ASSERT_NE(Line().lPlayId, 0);
    }

    // Runs `work` at the event loop's next serving (a queued call); a call
    // still queued when the test ends goes with it.
    void Post(std::function<void()> work) { QMetaObject::invokeMethod(&posts, std::move(work), Qt::QueuedConnection); }

    // The control's calls after its Shutdown, and how many Shutdowns there were.
    std::vector<std::string> CallsAfterShutdown(int& shutdowns) const {
        std::vector<std::string> after;
        shutdowns = 0;
        for (const hvtesting::ZkTelCall& call : zkTel.Calls()) {
            if (call.method == "Shutdown")
                ++shutdowns;
            else if (shutdowns > 0)
                after.push_back(call.text);
        }
        return after;
    }

    hvtesting::TempProgramFolder folder;
    hvtesting::ScopedFixedClock clock;
    enginetest::EngineOnFake onFake;
    hvtesting::FakeZkTel& zkTel = onFake.zkTel;
    HvEngine& engine = onFake.engine;
    std::unique_ptr<frmMainStatus> frm;
    std::vector<int> ended;
    QObject posts;
};

struct ExitCase {
    const char* name;
    bool connected; // the greeting plays when the exit begins; else the call is answered only
    // What happens in the call before the exit; nullptr: nothing more.
    std::function<void(ExitDuringACall&)> before;
    // What reaches the engine after the control's Shutdown, from the exit's
    // serving of the event loop; nullptr: the exit itself runs in the wait of
    // the next module's start.
    std::function<void(ExitDuringACall&)> afterShutdown;
};

void PrintTo(const ExitCase& k, std::ostream* os) { *os << k.name; }

class ExitDuringACallCase : public ExitDuringACall, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitDuringACallCase, NothingReachesTheControlAfterItsShutdown) {
    const ExitCase& k = GetParam();
    Ring();
    if (k.connected) Connect();
    if (k.before) k.before(*this);
    bool arrived = false;
    if (k.afterShutdown) {
        // The control's threads posted this before its Shutdown returned.
        zkTel.OnCall("Shutdown", [&] {
            Post([&] {
                arrived = true;
                k.afterShutdown(*this);
            });
        });
        frm->Unload();
    } else {
        // The exit (a signal, the staged exit's timer) is due when the
        // greeting ends, and runs while the menu's start serves the loop.
        Post([&] {
            arrived = true;
            frm->Unload();
        });
        Events().PlayEnd(kCallLine, Line().lPlayId);
    }
    EXPECT_TRUE(arrived);
    EXPECT_EQ(ended, std::vector<int>{0});
    int shutdowns = 0;
    const std::vector<std::string> after = CallsAfterShutdown(shutdowns);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(after, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, ExitDuringACallCase,
    ::testing::Values(
        ExitCase{"TheConnectionOfTheAnsweredCall", false, nullptr,
                 [](ExitDuringACall& t) { t.Events().LineEvCallState(kCallLine, kCallLine, kConnected, 0, 0); }},
        ExitCase{"TheEndOfTheGreeting", true, nullptr,
                 [](ExitDuringACall& t) { t.Events().PlayEnd(kCallLine, t.Line().lPlayId); }},
        ExitCase{"AKey", true, nullptr,
                 [](ExitDuringACall& t) { t.Events().LineEvMonitorDigits(kCallLine, kCallLine, '1', 0); }},
        ExitCase{"TheCallersHangUp", true, nullptr,
                 [](ExitDuringACall& t) { t.Events().LineEvCallState(kCallLine, kCallLine, kIdle, 0, 0); }},
        ExitCase{"ALineTimeOut", true,
                 [](ExitDuringACall& t) { TimerSet(t.engine, kCallLine, 0.1f, ev::TIMEOUT_GOTOMODULE); },
                 [](ExitDuringACall& t) { t.frm->timer200ms_Timer(); }},
        ExitCase{"TheNextModulesStart", true, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<ExitCase>& p) { return std::string(p.param.name); });

} // namespace
