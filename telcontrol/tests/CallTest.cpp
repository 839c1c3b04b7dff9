// Calls on the simulated switch through the control, seen by a test host;
// and the choice of caller id from the board's items.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>

#include <hvtesting/SwitchLayout.h>
#include <hvtesting/TempProgramFolder.h>
#include <voiceboard/Switch.h>

#include "CallerId.h"
#include "Control.h"
#include "ControlLog.h"
#include "RecordingHost.h"

namespace {

using zkteltest::RecordingHost;

// These tests place calls on a simulated analog board and follow them through the control as a
// host program would. Events arise on the switch's threads and are posted; WaitHost runs the
// posted ones on the test's thread and searches the recorded texts for a given start. The position
// in that record only moves forward, so consecutive waits also check the order of events. The last
// test needs no switch and checks the choice of caller id on its own.
class AnalogCall : public ::testing::Test {
protected:
    // The listener and log are set before InitHardware, so that events and lines of the start-up
    // already reach them.
    void SetUp() override {
        voiceboard::sim::Switch::Restart(hvtesting::PacedSwitch({.voiceBoards = 1, .digitalBoards = 0}));
        control = std::make_unique<zktel::Control>();
        control->SetListener(&host);
        control->LogLevels(10, folder.Root() + "/zk", ".log", 0, "");
        ASSERT_EQ(control->InitHardware(0, 0, 0, "", "", ""), "");
    }
    // The control is shut down and destroyed while the switch still runs, because it holds devices
    // of that switch.
    void TearDown() override {
        control->Shutdown();
        control.reset();
        voiceboard::sim::Switch::Shutdown();
    }
    // Runs the host's loop until an event starting with `prefix` arrived (events come from the switch's threads).
    bool WaitHost(const std::string& prefix) {
        // The steady clock is not moved by changes to the system time, so the limit stays ten
        // seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            RecordingHost::RunPosted();
            for (std::size_t i = seen; i < host.events.size(); ++i)
                if (host.events[i].rfind(prefix, 0) == 0) {
                    // Everything up to the match counts as used. After a hit at index 2 the next
                    // search starts at 3, and an event recorded at index 1 can no longer be found.
                    seen = i + 1;
                    return true;
                }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return false;
    }

    hvtesting::TempProgramFolder folder;
    RecordingHost host;
    std::unique_ptr<zktel::Control> control;
    std::size_t seen = 0;
};

TEST_F(AnalogCall, RingsCallerIdAnswerDigitsAndFarEndHangUp) {
    const std::string id = control->LineOpenDialogic("dxxxB1C1", "dxxxB1C1", "", "", 0);
    ASSERT_FALSE(id.empty());
    // A successful open answers with the line's id in digits and a failed one with a message, so
    // this check must precede the conversions to a number.
    ASSERT_TRUE(std::all_of(id.begin(), id.end(), ::isdigit)) << id;
    // The call without device names is the route pass over the lines opened so far; an empty
    // answer means that all of them are open.
    EXPECT_EQ(control->LineOpenDialogic("", "", "", "route", 0), "");
    EXPECT_EQ(control->GetLineCount(), 1);
    EXPECT_EQ(control->GetLineHandle(std::int16_t(std::stoi(id))), std::stoi(id));

    voiceboard::sim::Offer offer;
    offer.ani = "5551234";
    offer.name = "Alice";
    offer.dnis = "100";
    offer.rings = 6;
    ASSERT_EQ(voiceboard::sim::Switch::Instance().OfferCall("dxxxB1C1", offer), "");
    // The blank after the state matters: it keeps "0x2" from matching a longer value. Further down
    // it separates 0x1 from 0x100.
    ASSERT_TRUE(WaitHost("LineEvCallState " + id + " " + id + " 0x2 "));
    ASSERT_TRUE(WaitHost("LevRing " + id + " " + id + " 1"));
    ASSERT_TRUE(WaitHost("LevRing " + id + " " + id + " 2"));
    // Since the search goes forward only, the caller id has to arrive after the second ring.
    ASSERT_TRUE(WaitHost("LevCallerId " + id + " 0 [5551234] [Alice] [100]"));

    EXPECT_EQ(control->LineAnswer(std::stoi(id), 0, ""), "");
    ASSERT_TRUE(WaitHost("DialogicEvent " + id + " 135 TDX_SETHOOK 0 0 0 [DX_OFFHOOK] [CALL_INBOUND]"));
    ASSERT_TRUE(WaitHost("LineEvCallState " + id + " " + id + " 0x100 "));

    ASSERT_EQ(voiceboard::sim::Switch::Instance().SendDigits("dxxxB1C1", "7"), "");
    // The digit is reported by its character code: "7" is 55.
    ASSERT_TRUE(WaitHost("LineEvMonitorDigits " + id + " " + id + " 55 55"));

    ASSERT_EQ(voiceboard::sim::Switch::Instance().HangUp("dxxxB1C1"), "");
    ASSERT_TRUE(WaitHost("DialogicEvent " + id + " 134 TDX_CST 0 0 0 [DE_LCOF]"));
    // The far end's hang-up is reported as a loop current event, and the test drops the line
    // itself before it waits for state 0x1.
    EXPECT_EQ(control->LineDrop(std::stoi(id), 0, 0, "", ""), 0);
    ASSERT_TRUE(WaitHost("LineEvCallState " + id + " " + id + " 0x1 "));
    EXPECT_EQ(control->LineCloseDialogic(std::stoi(id), "", "", "", 0), "");
}

// A caller's name goes into the control's trace with its control characters
// written visibly: a CR LF in it starts no line of the caller's own.
TEST_F(AnalogCall, ACallerNameWithLineBreaksAndControlCharactersWritesNoTraceLineOfItsOwn) {
    const std::string id = control->LineOpenDialogic("dxxxB1C1", "dxxxB1C1", "", "", 0);
    ASSERT_TRUE(std::all_of(id.begin(), id.end(), ::isdigit)) << id;
    voiceboard::sim::Offer offer;
    offer.ani = "5551234";
    // The name imitates the start of a trace line after its CR LF and also holds an escape
    // character and a bare LF.
    offer.name = "Eve\r\n101500.000     forged\x1b[2J\nsecond";
    offer.dnis = "100";
    offer.rings = 3;
    ASSERT_EQ(voiceboard::sim::Switch::Instance().OfferCall("dxxxB1C1", offer), "");
    // The host receives the name unchanged; only the trace writes the control characters as \xHH.
    ASSERT_TRUE(WaitHost("LevCallerId " + id + " 0 [5551234] [" + offer.name + "] [100]"));

    const std::string log = zkteltest::TodaysControlLog(*control);
    EXPECT_NE(log.find("(5551234,Eve\\x0D\\x0A101500.000     forged\\x1B[2J\\x0Asecond,100)"), std::string::npos)
        << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    // Every line of the file is one of the control's, ended by CR LF.
    std::istringstream lines(log);
    // Splitting at LF leaves the CR at the end of each proper line. A raw LF from the name would
    // show up as a line without it, or as one starting with "second".
    for (std::string line; std::getline(lines, line);) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r') << line;
        EXPECT_NE(line.rfind("101500.000", 0), 0u) << line;
        EXPECT_NE(line.rfind("second", 0), 0u) << line;
    }
}

TEST_F(AnalogCall, TheRoutePassSkipsALineThatDidNotOpenAndReportsIt) {
    EXPECT_NE(control->LineOpenDialogic("dxxxB1C1", "dxxxB1C1", "", "", 0).rfind("dlgc", 0), 0u);
    // The switch has a single board, so opening a channel of board 7 fails. The line stays noted
    // as not opened, and the later route pass names it although another line was opened in
    // between.
    EXPECT_EQ(control->LineOpenDialogic("dxxxB7C1", "dxxxB7C1", "", "", 0).rfind("dlgc  dx_open(dxxxB7C1) error", 0),
              0u);
    const std::string third = control->LineOpenDialogic("dxxxB1C2", "dxxxB1C2", "", "", 0);
    ASSERT_NE(third.rfind("dlgc", 0), 0u);
    EXPECT_EQ(control->LineOpenDialogic("", "", "", "route", 0), "ERROR lines not opened: dxxxB7C1");
    EXPECT_NE(control->LineOpenDialogic(std::string(120, 'd'), "dxxx", "", "", 0).find("too long"), std::string::npos)
        << "an over-long device name is refused, not cut";
}

// With type 0x80 the number comes from the "dn" item, then from "cid", and the general text serves
// only when all the others are empty. An empty dialled number falls back to the name, as in the
// fourth row. Type 0x04 doesn't use the general text here, and 0x11 gives no choice even with its
// items filled.
TEST(CallerId, TheFirstItemHoldingANumberDecides) {
    using zktel::CallerIdItems;
    struct Case {
        CallerIdItems items;
        bool found;
        std::string number, name, dialled;
    } cases[] = {
        {{0x80, "gen", "cid", "dn", "ddn", "nm"}, true, "dn", "nm", "ddn"},
        {{0x80, "gen", "cid", "", "ddn", "nm"}, true, "cid", "nm", "ddn"},
        {{0x80, "gen", "", "", "ddn", "nm"}, true, "", "nm", "ddn"},
        {{0x80, "gen", "", "", "", "nm"}, true, "", "nm", "nm"},
        {{0x80, "gen", "", "", "", ""}, true, "gen", "gen", "gen"},
        {{0x80, "", "", "", "", ""}, false, "", "", ""},
        {{0x04, "1215093055512", "5551234", "", "", ""}, true, "5551234", "", ""},
        {{0x40, "", "", "0312", "99", ""}, true, "0312", "", "99"},
        {{0x40, "", "", "", "", ""}, false, "", "", ""},
        {{0x11, "gen", "cid", "dn", "", ""}, false, "", "", ""},
    };
    for (const Case& c : cases) {
        const auto choice = zktel::ChooseCallerId(c.items);
        ASSERT_EQ(choice.has_value(), c.found) << c.items.frameType << " " << c.items.general;
        // Rows that expect no choice end here, since there is nothing to compare.
        if (!choice) continue;
        EXPECT_EQ(choice->number, c.number);
        EXPECT_EQ(choice->name, c.name);
        EXPECT_EQ(choice->dialled, c.dialled);
    }
    // The three codes give a fixed word whatever the text; another code, such as 7, gives back the
    // text passed in.
    EXPECT_EQ(zktel::WithheldNumberWord(0x81, "x"), "PRIVATE");
    EXPECT_EQ(zktel::WithheldNumberWord(0x80, "x"), "NOTAVAILABLE");
    EXPECT_EQ(zktel::WithheldNumberWord(0x84, "x"), "UNKNOWNPLAN");
    EXPECT_EQ(zktel::WithheldNumberWord(7, "board text"), "board text");
}

} // namespace
