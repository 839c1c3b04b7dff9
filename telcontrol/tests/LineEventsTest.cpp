// What the control makes of the line's own signals on the simulated switch's
// time: loop current and its reversal, a ring in the guard time after a
// hang-up and the guard's end, an unanswered call forgotten, a change code
// the control does not know; the seizure of an
// offered digital call without a calling name or without a CRN from
// gc_GetCRN; the hook state a line had before the control opened it, given
// back at its close.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "DiallingFixture.h"

namespace {

using voiceboard::sim::Offer;

class LineEvents : public zkteltest::DiallingOnSwitch {
protected:
    // Host events from `from` on.
    std::vector<std::string> EventsFrom(std::size_t from) const {
        return {host.events.begin() + static_cast<std::ptrdiff_t>(from), host.events.end()};
    }
    // An inbound call on the analog line, answered and connected.
    void Connect(const std::string& channel, const std::string& id) {
        Offer offer;
        offer.ani = "5551234";
        offer.rings = 4;
        const std::size_t from = host.events.size();
        ASSERT_EQ(sw->OfferCall(channel, offer), "");
        ASSERT_TRUE(RunUntilHostFrom(from, "LevRing " + id + " " + id + " 1"));
        ASSERT_EQ(control->LineAnswer(std::stoi(id), 0, ""), "");
        ASSERT_TRUE(RunUntilHostFrom(from, "LineEvCallState " + id + " " + id + " 0x100 0 0"));
        Settle();
    }
    // Moves the switch's time on until the host has had `event` from `from` on.
    bool RunUntilHostFrom(std::size_t from, const std::string& event) {
        return RunUntil([&] {
            return std::find(host.events.begin() + static_cast<std::ptrdiff_t>(from), host.events.end(), event) !=
                host.events.end();
        });
    }
    // The host hangs up the analog line; its guard time against rings then
    // runs down on the control's timer, which the test ticks by hand.
    void HangUpAndRunDownTheGuard(const std::string& id) {
        const std::size_t from = host.events.size();
        EXPECT_EQ(control->LineDrop(std::stoi(id), 0, 0, "", ""), 0);
        ASSERT_TRUE(RunUntilHostFrom(from, "LineEvCallState " + id + " " + id + " 0x1 0 0"));
        for (int tick = 0; tick < 200; ++tick) control->OnTimer();
        ASSERT_EQ(Record(id)->lTimer_RingsIgnore_InGuardTimeAfterHangup.load(), 0);
    }
    // Moves the switch's clock to `t` in one step; the board event thread
    // and the host's loop then take what it brought.
    void AdvanceTo(double t) {
        ASSERT_GE(t, sw->Now());
        ASSERT_EQ(sw->Advance(t - sw->Now()), "");
        ASSERT_TRUE(sw->WaitEventsTaken(std::chrono::seconds(5)));
        Settle();
    }
    std::string Hook(const std::string& channel) const {
        for (const auto& line : sw->Lines())
            if (line.channel == channel) return line.hook;
        return "none";
    }
};

// A loop-current drop ends the call only when the line's rule asks for it; a
// reversal always ends it; a change code of no known kind is only logged.
TEST_F(LineEvents, LoopCurrentAndItsReversalEndTheCallAsTheLineIsConfigured) {
    Start(true, false);
    const std::string id = OpenAnalog("dxxxB1C1");
    control->Timer().Stop(); // the test runs the control's 10 ms timer by hand
    const std::string disconnected = "LineEvCallState " + id + " " + id + " 0x4000 0 0";
    struct Case {
        const char* what;
        int rule; // SendDisconnectOnLoopCurrentDrop
        unsigned short change; // raised on the line; 0: the far end hangs up
        unsigned short datum;
        std::vector<std::string> events; // of the host, in this order, from the change on
        std::string logged;
    } cases[] = {
        {"a drop, rule 0",
         0,
         0,
         0,
         {"DialogicEvent " + id + " 134 TDX_CST 0 0 0 [DE_LCOF] [] []"},
         "ev    DE_LCOF does not cause DISCONNECTED event as Rule: SendDisconnectOnLoopCurrentDrop=0"},
        {"a drop, rule 2",
         2,
         0,
         0,
         {"DialogicEvent " + id + " 134 TDX_CST 0 0 0 [DE_LCOF] [] []", disconnected},
         "ev    DE_LCOF causes DISCONNECTED event as Rule: SendDisconnectOnLoopCurrentDrop=2"},
        {"a reversal, rule 0",
         0,
         DE_LCREV,
         3,
         {disconnected, "DialogicEvent " + id + " 134 TDX_CST 3 0 0 [DE_LCREV] [] []"},
         "ev    TDX_CST DE_LCREV data=3"},
        {"an unknown change code", 0, 10, 7, {}, "ev    TDX_CST event=10 data=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(id, std::string("rules-") + c.what + ".xml",
                  "<?xml version=\"1.0\"?>\n<ConfigLine><rules><rule><key>SendDisconnectOnLoopCurrentDrop</key>"
                  "<value>" +
                      std::to_string(c.rule) + "</value></rule></rules></ConfigLine>");
        Connect("dxxxB1C1", id);
        const std::size_t logFrom = LogText().size();
        const std::size_t from = host.events.size();
        if (c.change == 0) {
            ASSERT_EQ(sw->HangUp("dxxxB1C1"), "");
        } else {
            ASSERT_EQ(sw->RaiseChannelStatus("dxxxB1C1", c.change, c.datum), "");
        }
        ASSERT_TRUE(RunUntil([&] { return LogText().find(c.logged, logFrom) != std::string::npos; }))
            << LogText().substr(logFrom);
        if (!c.events.empty()) {
            ASSERT_TRUE(RunUntilHostFrom(from, c.events.back()));
        }
        RunSwitchFor(0.2, 0.05);
        EXPECT_EQ(EventsFrom(from), c.events);
        // The host hangs up, as the engine does at the end of a call.
        HangUpAndRunDownTheGuard(id);
    }
}

// A ring within the guard time after the host's hang-up is neither counted
// nor reported; once the guard time has run down, the next ring starts the call.
TEST_F(LineEvents, ARingInTheGuardTimeAfterAHangUpIsIgnored) {
    Start(true, false);
    const std::string id = OpenAnalog("dxxxB1C1");
    control->Timer().Stop(); // the test runs the control's 10 ms timer by hand
    Connect("dxxxB1C1", id);
    zktel::LineInfo* record = Record(id);
    const std::size_t dropped = host.events.size();
    EXPECT_EQ(control->LineDrop(std::stoi(id), 0, 0, "", ""), 0);
    ASSERT_TRUE(RunUntilHostFrom(dropped, "LineEvCallState " + id + " " + id + " 0x1 0 0"));
    EXPECT_EQ(record->lRingCount.load(), 0);
    const std::int32_t guard = record->lTimer_RingsIgnore_InGuardTimeAfterHangup.load();
    EXPECT_EQ(guard, 200);
    const std::size_t from = host.events.size();
    const std::size_t logFrom = LogText().size();
    Offer offer;
    offer.ani = "5551234";
    offer.rings = 3;
    ASSERT_EQ(sw->OfferCall("dxxxB1C1", offer), "");
    const std::string ignored =
        zktel::Fmt("ev    TDX_CST DE_RINGS -  ring ignored. lTimer_RingsIgnore_InGuardTimeAfterHangup=%i", guard);
    ASSERT_TRUE(RunUntil([&] { return LogText().find(ignored, logFrom) != std::string::npos; }));
    RunSwitchFor(1, 0.05);
    EXPECT_EQ(EventsFrom(from), std::vector<std::string>{});
    EXPECT_EQ(record->lRingCount.load(), 0);
    for (int tick = 0; tick < guard; ++tick) control->OnTimer();
    EXPECT_EQ(record->lTimer_RingsIgnore_InGuardTimeAfterHangup.load(), 0);
    EXPECT_NE(LogText().find("      lTimer_RingsIgnore_InGuardTimeAfterHangup=0", logFrom), std::string::npos);
    // The second ring of the caller is the first of the call.
    ASSERT_TRUE(RunUntilHostFrom(from, "LevRing " + id + " " + id + " 1"));
    EXPECT_EQ(record->lRingCount.load(), 1);
    const std::vector<std::string> call = EventsFrom(from);
    const auto offering = std::find(call.begin(), call.end(), "LineEvCallState " + id + " " + id + " 0x2 0 0");
    EXPECT_LT(offering - call.begin(),
              std::find(call.begin(), call.end(), "LevRing " + id + " " + id + " 1") - call.begin())
        << "offering before the ring";
}

// The guard time after a hang-up runs on the switch's time, whatever the
// real time: a ring is ignored until two seconds of the switch have passed
// since the hang-up (the counter shows the ticks left of it), and taken
// after. Each case on a line of its own.
TEST_F(LineEvents, TheGuardTimeAfterAHangUpEndsWithTheSwitchsTime) {
    Start(true, false);
    ASSERT_TRUE(control->Timer().OnBoardTime());
    struct Case {
        const char* channel;
        double ringAt; // the switch's seconds from the hang-up to the ring
        bool taken;
        std::int32_t ticksLeft; // of the guard at an ignored ring
    } cases[] = {
        {"dxxxB1C1", 1.0, false, 100},
        {"dxxxB1C2", 1.9, false, 10},
        {"dxxxB1C3", 2.1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        const std::string id = OpenAnalog(c.channel);
        Connect(c.channel, id);
        zktel::LineInfo* record = Record(id);
        const std::size_t dropped = host.events.size();
        const double hungUp = sw->Now();
        EXPECT_EQ(control->LineDrop(std::stoi(id), 0, 0, "", ""), 0);
        ASSERT_TRUE(RunUntilHostFrom(dropped, "LineEvCallState " + id + " " + id + " 0x1 0 0"));
        // The caller's first ring comes a tenth of a second after the offer,
        // between two of the control's ticks (they fall on the switch's
        // hundredths of a second, from its start), so that no tick runs while
        // the control takes the ring.
        const double ring = std::round((hungUp + c.ringAt) * 100) / 100 + 0.005;
        AdvanceTo(ring - 0.1);
        const std::size_t from = host.events.size();
        const std::size_t logFrom = LogText().size();
        const std::size_t rings = Far(c.channel, "ringing").size();
        Offer offer;
        offer.ani = "5551234";
        offer.rings = 1;
        ASSERT_EQ(sw->OfferCall(c.channel, offer), "");
        AdvanceTo(ring);
        ASSERT_EQ(Far(c.channel, "ringing").size(), rings + 1) << "the ring has come";
        const std::string log = LogText().substr(logFrom);
        if (c.taken) {
            ASSERT_TRUE(RunUntilHostFrom(from, "LevRing " + id + " " + id + " 1"));
            EXPECT_EQ(record->lRingCount.load(), 1);
            EXPECT_EQ(log.find("ring ignored"), std::string::npos) << log;
        } else {
            const std::int32_t left = record->lTimer_RingsIgnore_InGuardTimeAfterHangup.load();
            EXPECT_NEAR(left, c.ticksLeft, 1);
            EXPECT_NE(
                log.find(zktel::Fmt(
                    "ev    TDX_CST DE_RINGS -  ring ignored. lTimer_RingsIgnore_InGuardTimeAfterHangup=%i", left)),
                std::string::npos)
                << log;
            EXPECT_EQ(EventsFrom(from), std::vector<std::string>{});
            EXPECT_EQ(record->lRingCount.load(), 0);
        }
    }
}

// An unanswered call is forgotten eight seconds of the switch's time after
// its last ring, and not before, whatever the real time: the host hears the
// line idle once.
TEST_F(LineEvents, AnUnansweredCallIsForgottenAfterTheSwitchsEightSeconds) {
    Start(true, false);
    ASSERT_TRUE(control->Timer().OnBoardTime());
    const std::string id = OpenAnalog("dxxxB1C1");
    zktel::LineInfo* record = Record(id);
    const std::size_t from = host.events.size();
    Offer offer;
    offer.ani = "5551234";
    offer.rings = 1; // the caller gives up at the time of a second ring
    ASSERT_EQ(sw->OfferCall("dxxxB1C1", offer), "");
    ASSERT_TRUE(RunUntilHostFrom(from, "LevRing " + id + " " + id + " 1"));
    const double rang = Far("dxxxB1C1", "ringing").at(0).time;
    const std::string idle = "LineEvCallState " + id + " " + id + " 0x1 0 0";
    const std::string gone =
        zktel::Fmt("      lTimer_RingsGoAway=0 => WM_FIRE_TIMER_RINGGOESAWAY (hli=0x%x)", record->index);
    AdvanceTo(rang + 7.9);
    EXPECT_EQ(std::count(host.events.begin() + static_cast<std::ptrdiff_t>(from), host.events.end(), idle), 0);
    EXPECT_EQ(record->lRingCount.load(), 1);
    EXPECT_GT(record->lTimer_RingsGoAway.load(), 0);
    EXPECT_EQ(LogText().find(gone), std::string::npos);
    AdvanceTo(rang + 8.2);
    EXPECT_EQ(std::count(host.events.begin() + static_cast<std::ptrdiff_t>(from), host.events.end(), idle), 1);
    EXPECT_EQ(record->lRingCount.load(), 0);
    EXPECT_NE(LogText().find(gone), std::string::npos);
}

// The seizure of an offered digital call: a caller without a name is
// reported with the number and the dialled number; when gc_GetCRN gives no
// CRN the event's own is taken, the caller data are read as the calling and
// called party and the call is accepted rather than acknowledged.
TEST_F(LineEvents, AnOfferedDigitalCallIsSeizedWithWhatCanBeRead) {
    Start();
    struct Case {
        const char* what;
        const char* slot;
        const char* voice;
        bool noCrn;
        std::string name;
        std::vector<std::string> lines; // in this order
        const char* notLogged;
        const char* farEvent; // the switch saw the call acknowledged or accepted
    } cases[] = {
        {"no calling name",
         "dtiB1T1",
         "dxxxB2C1",
         false,
         "",
         {"      could not retrieve CALLNAME", "strCallerID=[0301234], strName=[], strDialed=[5000])",
          " GCACK_SRVICE_PROC, EV_ASYNC) call"},
         "gc_AcceptCall(",
         nullptr},
        {"no CRN from gc_GetCRN",
         "dtiB1T2",
         "dxxxB2C2",
         true,
         "Smith",
         {"      gc_GetCRN did not return CRN. Look at pMetaevt direct.", ") ok - called party = 5000",
          ") ok - calling party = 0301234", ", 0, EV_ASYNC) call"},
         "gc_CallAck(",
         "accepted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = OpenDigital(c.slot, c.voice);
        const std::size_t logFrom = LogText().size();
        const std::uint64_t farFrom = sw->LastFarSeq();
        if (c.noCrn) sw->NoCrnNext(c.slot);
        Offer offer;
        offer.ani = "0301234";
        offer.name = c.name;
        offer.dnis = "5000";
        const std::size_t from = host.events.size();
        ASSERT_EQ(sw->OfferCall(c.slot, offer), "");
        ASSERT_TRUE(RunUntilHostFrom(from, "LevCallerId " + id + " 0 [0301234] [] [5000]"));
        EXPECT_EQ(Record(id)->crn_used.load(), 1);
        const std::int32_t crn = Record(id)->crn.load();
        EXPECT_NE(crn, 0);
        const std::string log = LogText().substr(logFrom);
        std::size_t at = 0;
        for (const std::string& line : c.lines) {
            const std::size_t found = log.find(line, at);
            EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
            if (found != std::string::npos) at = found + line.size();
        }
        EXPECT_EQ(log.find(c.notLogged), std::string::npos) << log;
        if (c.noCrn) {
            EXPECT_NE(log.find(zktel::Fmt("      gc_AcceptCall(crn=%i(0x%x), 0, EV_ASYNC) call", crn, crn)),
                      std::string::npos)
                << log;
        }
        if (c.farEvent) {
            ASSERT_TRUE(RunUntil([&] {
                for (const auto& e : sw->FarEvents(farFrom, c.slot))
                    if (e.event == c.farEvent) return true;
                return false;
            }));
        }
        // The call goes on as any other: the host answers it.
        ASSERT_EQ(control->LineAnswer(std::stoi(id), 0, ""), "");
        ASSERT_TRUE(RunUntilHostFrom(from, "LineEvCallState " + id + " " + id + " 0x100 0 0"));
    }
}

// A line found off-hook when the control opened it is put back off-hook
// when the control closes it; a line found on-hook is only closed; a failed
// hook change is logged and the close goes on.
TEST_F(LineEvents, TheCloseGivesTheLineBackTheHookStateItWasFoundIn) {
    Start(true, false);
    struct Case {
        const char* channel;
        bool foundOffHook;
        bool hookFails;
        const char* logged; // "" nothing of the hook
        const char* hookAfter;
        std::string id = "";
        int chdev = 0;
    } cases[] = {
        {"dxxxB1C2", true, false, "dlgc  line was set to offhook (as it was when HV began)", "off"},
        {"dxxxB1C3", false, false, "", "on"},
        {"dxxxB1C4", true, true, "dlgc  dx_sethook(%i) error, dx_fileerrno=", "on"},
    };
    // The lines are open side by side, as the engine has them, and closed
    // one after the other.
    for (Case& c : cases) {
        SCOPED_TRACE(c.channel);
        if (c.foundOffHook) {
            // Another program took the line off-hook and left it so.
            const int other = dx_open(c.channel, 0);
            ASSERT_GT(other, 0);
            ASSERT_EQ(dx_sethook(other, DX_OFFHOOK, EV_ASYNC), 0);
            ASSERT_TRUE(RunUntil([&] { return Hook(c.channel) == "off"; }));
            ASSERT_EQ(dx_close(other), 0);
        }
        const std::size_t logFrom = LogText().size();
        c.id = OpenAnalog(c.channel);
        c.chdev = Record(c.id)->chdev.load();
        EXPECT_EQ(Hook(c.channel), "on") << "the open puts the line on-hook";
        EXPECT_EQ(LogText().find("dlgc  initial lines state is offhook. will return line to offhook on exit.",
                                 logFrom) != std::string::npos,
                  c.foundOffHook);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        const std::size_t logFrom = LogText().size();
        if (c.hookFails) sw->FailNext(c.channel, "dx_sethook", EDX_BADPARM);
        const std::size_t offHooks = Far(c.channel, "offhook").size();
        zktel::LineInfo* record = Record(c.id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(control->LineCloseDialogic(std::stoi(c.id), c.channel, c.channel, "", 0), "");
        EXPECT_EQ(record->chdev.load(), -1);
        RunSwitchFor(0.5, 0.05);
        EXPECT_EQ(Hook(c.channel), c.hookAfter);
        EXPECT_EQ(Far(c.channel, "offhook").size(), offHooks + (std::string(c.hookAfter) == "off" ? 1 : 0));
        const std::string log = LogText().substr(logFrom);
        if (*c.logged) {
            EXPECT_NE(log.find(zktel::Fmt(c.logged, c.chdev)), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("offhook (as it was"), std::string::npos) << log;
            EXPECT_EQ(log.find("dx_sethook(" + std::to_string(c.chdev) + ") error"), std::string::npos) << log;
        }
    }
}

} // namespace
