// Digital (Global Call) lines of the simulated switch through the control,
// on the switch's manual time, seen by a test host: an inbound call through
// every Global Call event, drops with a cause tag, a call request that ends
// without a call, fatal errors, line-device events; the cause tags and the
// Global Call trace and error lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include <hvtesting/TempProgramFolder.h>
#include <voiceboard/Switch.h>

#include "AnswerDrop.h"
#include "BoardCall.h"
#include "Control.h"
#include "ControlLog.h"
#include "ControlOnSwitch.h"
#include "RecordingHost.h"

namespace {

using voiceboard::sim::Switch;
using zkteltest::RecordingHost;

class DigitalCall : public zkteltest::ControlOnSwitch {
protected:
    void SetUp() override { StartOnSwitch(1, 10); }

    // Moves the switch's time on in small steps, letting the board event
    // thread and the host's loop take what fell due, until `done` holds (or a
    // bound of simulated time and of real time is reached). The simulated
    // time moves only once the board event thread has taken what the last
    // step brought; what is still on its way when it has run out (a thread a
    // loaded machine has not run yet) is waited for in real time, the
    // switch's time standing.
    bool RunUntil(const std::function<bool()>& done, double simSeconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (double t = 0; std::chrono::steady_clock::now() < deadline;) {
            for (int i = 0; i < 20; ++i) {
                RecordingHost::RunPosted();
                if (done()) return true;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            if (t <= simSeconds) {
                Switch::Instance().WaitEventsTaken(std::chrono::seconds(5));
                Switch::Instance().Advance(0.01);
                t += 0.01;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        RecordingHost::RunPosted();
        return done();
    }
    bool RunUntilHost(const std::string& event, double simSeconds = 10) {
        return RunUntil(
            [&] {
                for (const std::string& e : host.events)
                    if (e == event) return true;
                return false;
            },
            simSeconds);
    }
    // Events go on arriving for a while after the last one a test waits for:
    // this lets the queue drain without moving the switch's time.
    void Settle() {
        for (int i = 0; i < 50; ++i) {
            RecordingHost::RunPosted();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
    }

    // Opens an ISDN time slot with a voice channel of the second board and
    // waits until its wait for a call is armed. The line id as text.
    std::string OpenDigital(const std::string& slot, const std::string& voice) {
        const std::string id = control->LineOpenDialogic(voice, slot, "ISDN", "", 0);
        EXPECT_FALSE(id.empty());
        EXPECT_TRUE(std::all_of(id.begin(), id.end(), ::isdigit)) << id;
        zktel::LineInfo* record = Record(id);
        EXPECT_NE(record, nullptr);
        if (record) {
            EXPECT_TRUE(RunUntil([record] { return record->iWaitCallArmed.load() == 1; }));
        }
        return id;
    }
    zktel::LineInfo* Record(const std::string& id) {
        return control->Chain().FindLineStruct(std::stoi(id), "test", nullptr);
    }
    // Offers a call and waits until the host knows the caller.
    void Offer(const std::string& slot, const std::string& id) {
        voiceboard::sim::Offer offer;
        offer.ani = "0301234";
        offer.name = "Smith";
        offer.dnis = "5000";
        ASSERT_EQ(Switch::Instance().OfferCall(slot, offer), "");
        ASSERT_TRUE(RunUntilHost("LevCallerId " + id + " 0 [0301234] [Smith] [5000]"));
    }
    void AnswerAndConnect(const std::string& id) {
        ASSERT_EQ(control->LineAnswer(std::stoi(id), 0, ""), "");
        ASSERT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x100 0 0"));
    }
    std::string State(const std::string& channel) {
        for (const auto& line : Switch::Instance().Lines())
            if (line.channel == channel) return line.state + (line.open ? "" : " closed");
        return "none";
    }
    std::string LogText() { return zkteltest::TodaysControlLog(*control); }
    // The host's events from the first one that begins with `from`.
    std::vector<std::string> EventsFrom(const std::string& from) {
        auto it = std::find_if(host.events.begin(), host.events.end(),
                               [&](const std::string& e) { return e.rfind(from, 0) == 0; });
        return {it, host.events.end()};
    }
};

TEST_F(DigitalCall, AnInboundCallPassesEveryGlobalCallEventInOrderFromOfferedToRelease) {
    const std::string id = OpenDigital("dtiB1T1", "dxxxB2C1");
    zktel::LineInfo* record = Record(id);
    ASSERT_NE(record, nullptr);
    Offer("dtiB1T1", id);
    EXPECT_EQ(record->crn_used.load(), 1);
    EXPECT_NE(record->crn.load(), 0);
    EXPECT_EQ(record->iCallDirection.load(), zktel::kCallInbound);
    AnswerAndConnect(id);
    EXPECT_EQ(State("dtiB1T1"), "connected");
    EXPECT_EQ(record->gc_call_state.load(), GCST_CONNECTED);
    for (const auto& line : Switch::Instance().Lines())
        if (line.channel == "dtiB1T1") {
            EXPECT_EQ(line.hears, "voice dxxxB2C1") << "an empty routing rule routes on answer";
            EXPECT_EQ(line.voiceHears, "line dtiB1T1");
        }

    ASSERT_EQ(Switch::Instance().HangUp("dtiB1T1"), "");
    ASSERT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x1 0 0"));
    Settle();
    const std::string L = id + " ";
    const std::vector<std::string> expected = {
        "DialogicEvent " + L + "2084 GCEV_OFFERED 2084 0 0 [] [] []",
        "LineEvCallState " + L + L + "0x2 0 0",
        "LevCallerId " + L + "0 [0301234] [Smith] [5000]",
        "DialogicEvent " + L + "2050 GCEV_ANSWERED 2050 0 0 [] [] []",
        "LineEvCallState " + L + L + "0x100 0 0",
        "DialogicEvent " + L + "2086 GCEV_DISCONNECTED 2086 0 0 [GCRV_NORMAL] [normal completion ] [hangup]",
        "DialogicEvent " + L + "2053 GCEV_DROPCALL 2053 0 0 [] [] []",
        "DialogicEvent " + L + "2137 GCEV_RELEASECALL 2137 0 0 [] [] []",
        "LineEvCallState " + L + L + "0x1 0 0",
    };
    EXPECT_EQ(host.events, expected);
    EXPECT_EQ(record->crn_used.load(), 0);
    EXPECT_EQ(record->iCallDirection.load(), zktel::kNoCall);
    EXPECT_EQ(record->gc_call_state.load(), GCST_IDLE);
    EXPECT_EQ(State("dtiB1T1"), "idle") << "the call was dropped and released on the board";
    const std::string log = LogText();
    for (const char* line :
         {"ev    GCEV_OFFERED (zkTelControl v", "gc_CallAck(crn=", "gc_AcceptCall(", "ev    GCEV_ACCEPT",
          "ev    GCEV_ANSWERED", "ev    GCEV_DISCONNECTED", "gc    gc_DropCall (crn=", "ev    GCEV_DROPCALL",
          "gc    gc_ReleaseCallEx ok", "ev    GCEV_RELEASECALL"})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    // The line waits for the next call.
    host.events.clear();
    Offer("dtiB1T1", id);
}

// Each drop ends the call at once with the cause its text names: a tag of
// the table, else normal clearing, whose name says why (a cause tag that
// names nothing of the table, as the engine's number in its tag, no cause
// tag, no text at all). The voice channel is stopped first.
TEST_F(DigitalCall, ADropEndsTheCallWithTheCauseOfItsTagOrWithNormalClearing) {
    const std::string id = OpenDigital("dtiB1T2", "dxxxB2C2");
    zktel::LineInfo* record = Record(id);
    ASSERT_NE(record, nullptr);
    const int chdev = record->chdev.load();
    struct Case {
        const char* text;
        int cause;
        const char* name;
    } cases[] = {
        {"<cause>NO_ROUTE</Cause>x", 2, "NO_ROUTE"}, // row 30 with its '<'
        {"<options><cause>gc_user_busy</cause></options>", 17, "GC_USER_BUSY"},
        {"<cause>16</cause>", 16, "GC_NORMAL_CLEARING (nomatch)"},
        {"<cause>NO_ROUTE", 16, "GC_NORMAL_CLEARING (nomatch)"},
        {"<CAUSE>", 16, "GC_NORMAL_CLEARING (nomatch)"},
        {"GC_USER_BUSY", 16, "GC_NORMAL_CLEARING (nocausetag)"},
        {"", 16, "GC_NORMAL_CLEARING (default)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host.events.clear();
        Offer("dtiB1T2", id);
        AnswerAndConnect(id);
        const std::uint64_t mark = Switch::Instance().LastFarSeq();
        const long crn = record->crn.load();
        EXPECT_EQ(control->LineDrop(std::stoi(id), 0, 0, c.text, ""), 0);
        // The board has the drop before the switch's time moves.
        std::string cause = "none";
        for (const auto& e : Switch::Instance().FarEvents(mark, "dtiB1T2"))
            if (e.event == "disconnected") cause = e.details.at("cause");
        EXPECT_EQ(cause, std::to_string(c.cause));
        ASSERT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x1 0 0"));
        const std::string log = LogText();
        const std::size_t stop = log.rfind(zktel::Fmt("      dx_stopch(%i) call in LineDrop", chdev));
        const std::size_t drop = log.find(
            zktel::Fmt("gc    gc_DropCall (crn=%li, cause=%i:%s) (in LineDrop command)", crn, c.cause, c.name));
        ASSERT_NE(drop, std::string::npos) << log;
        EXPECT_LT(stop, drop);
        EXPECT_NE(log.find("gc    gc_DropCall ok", drop), std::string::npos);
    }
    EXPECT_EQ(control->LineDrop(std::stoi(id), 0, 0, "", ""), 0) << "no call in use: nothing to drop";
    EXPECT_NE(LogText().find("gc    gc_DropCall not called as hli->crn_used = NO"), std::string::npos);
    EXPECT_EQ(control->LineDrop(999, 0, 0, "", ""), -1);
}

// What the libraries answered, in the trace: the interface device's
// information at a digital open, a Global Call handle refused with the
// library's error details (the open goes on), the line search's misses named
// by their callers, and an event's result details with the name and text of
// its Global Call value (the call-control value is the network's cause).
TEST_F(DigitalCall, TheTraceSaysWhatTheLibrariesAnsweredAndWhoseLineSearchMissed) {
    sw->FailNext("dtiB1T3", "gc_GetNetworkH", EGC_DEVICE);
    sw->FailNext("dtiB1T4", "gc_GetVoiceH", EGC_DEVICE);
    const std::string id = OpenDigital("dtiB1T1", "dxxxB2C1");
    const std::string noNetwork = OpenDigital("dtiB1T3", "dxxxB2C3");
    const std::string noVoice = OpenDigital("dtiB1T4", "dxxxB2C4");
    EXPECT_EQ(Record(noNetwork)->dtidev.load(), -1);
    EXPECT_GT(Record(noVoice)->chdev.load(), 0) << "the voice channel opened by its name";
    Offer("dtiB1T1", id);
    AnswerAndConnect(id);
    ASSERT_EQ(sw->HangUp("dtiB1T1"), "");
    ASSERT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x1 0 0"));
    EXPECT_EQ(control->GetLineName(999), "Error getting device name");
    EXPECT_EQ(control->LineClose(999), -1);
    EXPECT_EQ(control->GetLineHandle(999), -1);
    EXPECT_EQ(control->LineCloseDialogic(999, "dxxxB2C1", "dtiB1T1", "", 0), "dlgc  FindLineStruct could not find hli");
    EXPECT_EQ(control->VolOutGet(999), -1);

    const std::string log = LogText();
    const std::regex info(R"(dlgc  dt_getctinfo\(\d+\[dtiB1T1\]\) => dtiB1T1 id=0x5c1, family=5\(CT_DFDM3\) )"
                          R"(devmode=0\(CT_DMNETWORK\), network=1\(CT_NTT1\), bus=6\(CT_BMH100\), )"
                          R"(encode=0\(CT_BEULAW\), rfu=\[1 0 0 0 0 0 0\], prottype=\(CT_ISDN\)\r\n)");
    EXPECT_TRUE(std::regex_search(log, info)) << log;
    const auto lineOf = [this](const std::string& id) { return Record(id)->linedev.load(); };
    const std::string refused = "], ccLibId=0, ccLibName=[GC_SIM_LIB], ccValue=0x4, ccMsg=[";
    struct Case {
        const char* what;
        std::string line;
    } cases[] = {
        {"a refused network handle", zktel::Fmt(" %03d gc    gc_GetNetworkH => -1\r\n", lineOf(noNetwork))},
        {"its error details",
         zktel::Fmt(" %03d       error info gcValue=4(0x4), gcMsg=[gc_GetNetworkH failed", lineOf(noNetwork)) +
             refused + "gc_GetNetworkH failed], additionalInfo=[]\r\n"},
        {"a refused voice handle", zktel::Fmt(" %03d gc    gc_GetVoiceH => -1\r\n", lineOf(noVoice))},
        {"its error details",
         zktel::Fmt(" %03d       error info gcValue=4(0x4), gcMsg=[gc_GetVoiceH failed", lineOf(noVoice)) + refused +
             "gc_GetVoiceH failed], additionalInfo=[]\r\n"},
        {"a handle given",
         zktel::Fmt(" %03d gc    gc_GetVoiceH = %i\r\n", lineOf(id), Record(id)->dev_GetVoiceH.load())},
        {"GetLineName",
         "eng   FindLineStruct: hli not found for id:999 (called from: __FILE__, GetLineName(), __LINE__)"},
        {"LineClose", "eng   FindLineStruct: hli not found for id:999 (called from: __FILE__, LineClose(), __LINE__)"},
        {"GetLineHandle",
         "eng   FindLineStruct: hli not found for id:999 (called from: __FILE__, GetLineHandle(), __LINE__)"},
        {"LineCloseDialogic",
         "eng   FindLineStruct: hli not found for id:999 (called from: __FILE__, LineCloseDialogic(), __LINE__)"},
        {"a volume stub", "eng   FindLineStruct: hli not found for id:999 (called from: )\r\n"},
        {"the far end's hang-up",
         "      ResultInfo gcValue=1280(0x500) gcMsg=[hangup] ccLibId=0 ccLibName=[GC_SIM_LIB] "
         "ccValue=[0x10|GCRV_NORMAL|normal completion ] ccMsg=[hangup] additionalinfo=\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_NE(log.find(c.line), std::string::npos) << c.what << ": " << c.line << "\n" << log;
}

TEST_F(DigitalCall, ACallRequestEndingInCallStatusIsDroppedAndReleasedWithoutNewsToTheHost) {
    const std::string id = OpenDigital("dtiB1T3", "dxxxB2C3");
    zktel::LineInfo* record = Record(id);
    ASSERT_NE(record, nullptr);
    // The call placed as the make-call method does: the board's CRN kept in the record.
    voiceboard::sim::AnswerPlan plan;
    plan.how = voiceboard::sim::Answer::NoAnswer;
    ASSERT_EQ(Switch::Instance().SetNextAnswer("dtiB1T3", plan), "");
    CRN crn = 0;
    ASSERT_EQ(gc_MakeCall(record->linedev.load(), &crn, "5551234", nullptr, 5, EV_ASYNC), 0);
    record->crn.store(static_cast<std::int32_t>(crn));
    record->crn_used.store(1);
    ASSERT_TRUE(RunUntilHost("DialogicEvent " + id + " 2081 GCEV_ALERTING 2081 0 0 [] [] []"));
    ASSERT_TRUE(RunUntil([record] { return record->gc_call_state.load() == GCST_IDLE; }));
    Settle();
    EXPECT_EQ(host.events, std::vector<std::string>{"DialogicEvent " + id + " 2081 GCEV_ALERTING 2081 0 0 [] [] []"})
        << "the drop and release of a failed call request are not reported";
    EXPECT_EQ(record->crn_used.load(), 0);
    EXPECT_EQ(State("dtiB1T3"), "idle");
    const std::string log = LogText();
    EXPECT_NE(log.find("ev    GCEV_CALLSTATUS"), std::string::npos);
    EXPECT_NE(log.find("(on GCEV_CALLSTATUS)"), std::string::npos);
    EXPECT_NE(log.find("GCEV_RELEASECALL not reported"), std::string::npos);

    // The board let go of the call: the line takes the next one, and its release is reported again.
    host.events.clear();
    Offer("dtiB1T3", id);
    AnswerAndConnect(id);
    ASSERT_EQ(Switch::Instance().HangUp("dtiB1T3"), "");
    ASSERT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x1 0 0"));
}

TEST_F(DigitalCall, AFatalErrorThatClosingRecoversLeavesTheLineOutOfServiceAndSaysSo) {
    struct Case {
        const char* slot;
        const char* voice;
        int result;
        bool closed;
        const char* trace;
    } cases[] = {
        {"dtiB1T1", "dxxxB2C1", GCRV_RESETABLE_FATALERROR, false, ""},
        {"dtiB1T2", "dxxxB2C2", GCRV_RECOVERABLE_FATALERROR, true, " Recoverable fatal error occurred"},
        {"dtiB1T3", "dxxxB2C3", GCRV_NONRECOVERABLE_FATALERROR, false, " Non-recoverable fatal error occurred"},
    };
    for (const Case& c : cases) {
        host.events.clear();
        const std::string id = OpenDigital(c.slot, c.voice);
        zktel::LineInfo* record = Record(id);
        ASSERT_NE(record, nullptr);
        const std::size_t from = LogText().size(); // the lines of this case
        ASSERT_EQ(Switch::Instance().RaiseFatalError(c.slot, c.result), "");
        const std::string report =
            "DialogicEvent " + id + " 2136 GCEV_FATALERROR 2136 0 0 [GCRV_RECOVERABLE_FATALERROR] [OUT_OF_SERVICE] []";
        if (c.closed) {
            ASSERT_TRUE(RunUntilHost(report)) << c.slot;
            EXPECT_EQ(host.events, std::vector<std::string>{report});
            EXPECT_EQ(record->iOutOfService.load(), 1);
            EXPECT_EQ(record->iWaitCallArmed.load(), 0);
            EXPECT_EQ(State(c.slot), "idle closed");
        } else {
            // The last line the control writes for the case: its message, or
            // the state line where it writes none.
            const std::string last = *c.trace ? std::string(" [MISC]:\t\t ") + c.trace : std::string("[STATE]:");
            ASSERT_TRUE(RunUntil([&] { return LogText().find(last, from) != std::string::npos; }, 2.0)) << c.slot;
            Settle();
            EXPECT_TRUE(host.events.empty()) << c.slot;
            EXPECT_EQ(record->iOutOfService.load(), 0);
            EXPECT_EQ(State(c.slot), "idle") << "the line device stays open";
        }
        const std::string log = LogText();
        EXPECT_NE(log.find(" [GC_RESULT_INFO]: Reason for fatalerror ", from), std::string::npos) << c.slot;
        if (*c.trace) {
            EXPECT_NE(log.find(std::string(" [MISC]:\t\t ") + c.trace, from), std::string::npos) << c.slot;
        } else {
            EXPECT_EQ(log.find(" [MISC]:", from), std::string::npos) << c.slot;
        }
    }
}

TEST_F(DigitalCall, BlockingAlarmsAndTheDChannelOfTheBoard) {
    const std::string id = OpenDigital("dtiB1T1", "dxxxB2C1");
    ASSERT_EQ(Switch::Instance().SetBlocked("dtiB1T1", true), "");
    ASSERT_TRUE(RunUntilHost("DialogicEvent " + id + " 2098 GCEV_BLOCKED 2098 0 0 [] [] []"));
    ASSERT_EQ(Switch::Instance().SetBlocked("dtiB1T1", false), "");
    ASSERT_TRUE(RunUntilHost("DialogicEvent " + id + " 2099 GCEV_UNBLOCKED 2099 0 0 [] [] []"));
    ASSERT_EQ(Switch::Instance().RaiseAlarm("dtiB1T1", DTT1_RED, "DTT1_RED"), "");
    ASSERT_TRUE(RunUntilHost("DialogicEvent " + id + " 2146 GCEV_ALARM 2146 0 0 [DTT1_RED] [] []"));
    // After the unblock the line waits for calls again (the reset handler re-armed the wait).
    Offer("dtiB1T1", id);

    // The board's D channel is watched by a record of its own, which reports nothing to the host.
    ASSERT_EQ(control->LineOpenDialogic("", "", "ISDN", "signaling", 0), "");
    ASSERT_TRUE(RunUntil([&] { return LogText().find("D     GCEV_OPENEX (no handler)") != std::string::npos; }));
    host.events.clear();
    ASSERT_EQ(Switch::Instance().SetDChannel("dtiB1", false), "");
    ASSERT_TRUE(RunUntil([&] {
        return LogText().find("gc    gc_GetLinedevState(GCGLS_DCHANNEL)=1 (DATA_LINK_DOWN)") != std::string::npos;
    }));
    Settle();
    EXPECT_TRUE(host.events.empty());
    EXPECT_NE(LogText().find("D     event process end"), std::string::npos);
}

TEST_F(DigitalCall, ACallerNumberLongerThanItsFieldIsRefusedNotCut) {
    const std::string id = OpenDigital("dtiB1T1", "dxxxB2C1");
    voiceboard::sim::Offer offer;
    offer.ani = std::string(150, '7');
    offer.name = "Smith";
    offer.dnis = "5000";
    ASSERT_EQ(Switch::Instance().OfferCall("dtiB1T1", offer), "");
    ASSERT_TRUE(RunUntilHost("LevCallerId " + id + " 0 [] [Smith] [5000]"));
    EXPECT_NE(LogText().find("ERROR calling number of 127 characters refused: longer than 99"), std::string::npos);
    EXPECT_EQ(Record(id)->crn_used.load(), 1) << "the call itself is taken";
}

TEST_F(DigitalCall, TheLineConfigurationPutsTheChannelInServiceOnReset) {
    struct Case {
        const char* rule;
        bool inService;
    } cases[] = {{"OnReset", true}, {"on_GCEV_OPENEX", false}, {"", false}};
    const char* timeSlots[] = {"dtiB1T1", "dtiB1T2", "dtiB1T3"};
    const char* voices[] = {"dxxxB2C1", "dxxxB2C2", "dxxxB2C3"};
    for (int i = 0; i < 3; ++i) {
        const std::size_t from = LogText().size();
        // The reset of the opening completes as an event once the switch's time moves.
        const std::string id = control->LineOpenDialogic(voices[i], timeSlots[i], "ISDN", "", 0);
        zktel::LineInfo* record = Record(id);
        ASSERT_NE(record, nullptr);
        {
            std::lock_guard lock(record->mutex);
            record->setstateinservice = cases[i].rule;
        }
        ASSERT_TRUE(RunUntil([record] { return record->iWaitCallArmed.load() == 1; })) << cases[i].rule;
        const std::string log = LogText();
        EXPECT_EQ(log.find("ok (called in GCEV_RESETLINEDEV handler)", from) != std::string::npos &&
                      log.find("gc    gc_setchanstate(" + id + ") ok", from) != std::string::npos,
                  cases[i].inService)
            << cases[i].rule;
        if (!cases[i].inService) {
            EXPECT_NE(log.find(std::string("not setting chan states. configline=[") + cases[i].rule + "]", from),
                      std::string::npos);
        }
    }
}

TEST_F(DigitalCall, AnEventOfADeviceNoLineOwnsIsLoggedAndDropped) {
    // A voice channel opened past the control: its hook completion reaches the event thread.
    const int chdev = dx_open("dxxxB1C3", 0);
    ASSERT_GT(chdev, 0);
    ASSERT_EQ(dx_sethook(chdev, DX_OFFHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(RunUntil([&] {
        return LogText().find("ERROR hli cannot be found for event [TDX_SETHOOK|SetHook Completed|GCEV_Unknown]") !=
            std::string::npos;
    }));
    Settle();
    EXPECT_TRUE(host.events.empty());
    dx_close(chdev);
}

TEST_F(DigitalCall, AnAnswerWithoutAnOfferedCallLogsTheGlobalCallError) {
    const std::string id = OpenDigital("dtiB1T4", "dxxxB2C4");
    EXPECT_EQ(control->LineAnswer(std::stoi(id), 0, ""), "") << "the host learns of it by the missing events";
    EXPECT_NE(LogText().find("err   gc    gc_AcceptCall failed, gc(0x"), std::string::npos);
    RunSwitchFor(0.2, 0.01);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(DigitalCall, TheEventThreadEndsOnRequestWithItsExitCode) {
    EXPECT_EQ(control->EventThreadExitCode(), -1);
    EXPECT_EQ(control->Shutdown(), 0);
    EXPECT_EQ(control->EventThreadExitCode(), 0);
    EXPECT_NE(LogText().find("eng   CtEventPolling thread start"), std::string::npos);
}

// ------------------------------------------------------------ cause tags

TEST(CauseTags, TheFirstTagFoundGivesTheCause) {
    struct Case {
        const char* text;
        std::int32_t value;
        const char* name;
    } cases[] = {
        {"<cause>GC_USER_BUSY</cause>", 17, "GC_USER_BUSY"},
        {"<CAUSE>gc_user_busy</CAUSE>", 17, "GC_USER_BUSY"},
        {"<cause>GC_USER_BUSYX", 17, "GC_USER_BUSY"}, // the first 21 tags need no closing element
        {"<cause>GC_CALL_REJECTED", 21, "GC_CALL_REJECTED"},
        {"<cause>GC_DEST_OUT_OF_ORDER", 25, "GC_DEST_OUT_OF_ORDER"},
        {"<cause>GC_SEND_SIT", 768, "GC_SEND_SIT"},
        {"<cause>INTERWORKING_UNSPEC", 127, "INTERWORKING_UNSPEC"},
        {"<cause>NO_ROUTE</cause>", 2, "NO_ROUTE"},
        {"<cause>INVALID_CALL_REF</cause>", 81, "INVALID_CALL_REF"},
        {"<cause>WRONG_MSG_FOR_STATE</cause>", 101, "WRONG_MSG_FOR_STATE"},
        {"<cause>WRONG_MESSAGE<", 98, "WRONG_MESSAGE"},
        {"x<cause>TIMER_EXPIRY</cause><cause>GC_USER_BUSY</cause>", 17, "GC_USER_BUSY"}, // table order
        {"<cause>NO_ROUTE", 16, "GC_NORMAL_CLEARING (nomatch)"},
        {"<cause>NO_SUCH_THING</cause>", 16, "GC_NORMAL_CLEARING (nomatch)"},
        {"GC_USER_BUSY", 16, "GC_NORMAL_CLEARING (nocausetag)"},
        {"", 16, "GC_NORMAL_CLEARING (nocausetag)"},
    };
    for (const Case& c : cases) {
        const zktel::CauseTag cause = zktel::GcCauseFromTag(c.text);
        EXPECT_EQ(cause.value, c.value) << c.text;
        EXPECT_EQ(cause.name, c.name) << c.text;
    }
    EXPECT_EQ(zktel::CauseTagCount(), 43u);
}

// ------------------------------------------------ Global Call trace lines

class GcTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        voiceboard::sim::Config c;
        c.manualTime = true;
        c.digitalBoards = 1;
        c.socketName = "";
        Switch::Restart(c);
        control = std::make_unique<zktel::Control>();
        control->LogLevels(10, folder.Root() + "/zk", ".log", 0, "");
    }
    void TearDown() override {
        control.reset();
        Switch::Shutdown();
    }
    std::string LogText() { return zkteltest::TodaysControlLog(*control); }
    hvtesting::TempProgramFolder folder;
    std::unique_ptr<zktel::Control> control;
};

TEST_F(GcTraceTest, EachKindHasItsLabel) {
    struct Case {
        int kind;
        const char* line;
    } cases[] = {
        {0, " [NON_GC_APIERR]: t0  \r\n"},
        {1, " [EVENT]:\t\t t1  \r\n"},
        {2, " [GC_APICALL]: t2  \r\n"},
        {4, " [STATE]:\t\t t4  \r\n"},
        {5, " [GC_RESULT_INFO]: t5  \r\n"}, // no event: no result details
        {6, " [MISC]:\t\t t6  \r\n"},
        {7, " [MISC]:\t\t t7  \r\n"},
        {9, " [UNEXPECTED LOG TYPE 9]:\tt9  \r\n"},
    };
    for (const Case& c : cases) zktel::GcTraceLine(control->Log(), c.kind, nullptr, "t" + std::to_string(c.kind));
    const std::string log = LogText();
    for (const Case& c : cases) EXPECT_NE(log.find(c.line), std::string::npos) << c.kind;
    // Kind 3 appends the last Global Call error's texts, each detail a line
    // of its own (a line break inside a trace line would be written escaped).
    EXPECT_NE(gc_DropCall(4242, GC_NORMAL_CLEARING, EV_ASYNC), 0);
    zktel::GcTraceLine(control->Log(), 3, nullptr, "t3");
    const std::string text = LogText();
    const std::size_t at = text.find(" [GC_APIERR]:\t t3 \t\t\t\t\t GC ERROR: Invalid call reference number\r\n");
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t next = text.find("\r\n", at) + 2;
    EXPECT_NE(text.find("     \t\t\t\t\t CC Name: ", next), std::string::npos);
    EXPECT_EQ(text.find("\\x0A"), std::string::npos) << "the control's own lines hold no escaped line break";
}

TEST_F(GcTraceTest, TheErrorLineNamesTheGlobalCallAndLibraryValuesAndIsHandedBack) {
    EXPECT_NE(gc_DropCall(4242, GC_NORMAL_CLEARING, EV_ASYNC), 0);
    std::string out;
    EXPECT_EQ(zktel::LogGcError(control->Log(), 17, "gc    gc_DropCall", &out), EGC_INVCRN);
    EXPECT_EQ(out, "err   gc    gc_DropCall failed, gc(0x42) - result 66, cc(0x42) - result 66\n");
    EXPECT_NE(LogText().find(" 017 " + out.substr(0, out.size() - 1) + "\r\n"), std::string::npos)
        << "the trace line ends where the text does";
    EXPECT_EQ(zktel::LogGcError(control->Log(), -1, "gc    again", nullptr), EGC_INVCRN);
    // At log level 0 nothing is written, but the text and the value still come back.
    control->LogLevels(0, folder.Root() + "/zk", ".log", 0, "");
    out.clear();
    EXPECT_EQ(zktel::LogGcError(control->Log(), -1, "gc    quiet", &out), EGC_INVCRN);
    EXPECT_EQ(out.rfind("err   gc    quiet failed, gc(0x42)", 0), 0u);
    control->LogLevels(10, folder.Root() + "/zk", ".log", 0, "");
    EXPECT_EQ(LogText().find("gc    quiet"), std::string::npos);
    // A long title is cut with the line to 999 characters.
    EXPECT_EQ(gc_DropCall(4242, GC_NORMAL_CLEARING, EV_ASYNC), GC_ERROR);
    zktel::LogGcError(control->Log(), -1, std::string(2000, 't'), &out);
    EXPECT_EQ(out.size(), 999u);
}

// ------------------------------------------------- the board-call helper

TEST_F(GcTraceTest, AChannelStopAndCloseSayWhatTheBoardAnsweredAndHandBackTheFailure) {
    const int chdev = dx_open("dxxxB1C1", 0);
    ASSERT_GT(chdev, 0);
    zktel::TraceLog& log = control->Log();
    EXPECT_EQ(zktel::StopChannel(log, 7, chdev, "      dx_stopch call in Test"), "");
    EXPECT_EQ(zktel::StopChannel(log, 7, chdev, "", 7, "      stopped again"), "");
    EXPECT_EQ(zktel::StopChannel(log, 7, chdev, "", 0), "") << "level 0: no line for a stop that was taken";
    EXPECT_EQ(zktel::CloseChannel(log, chdev), "");
    const std::string stopped = zktel::StopChannel(log, 7, chdev, "");
    EXPECT_EQ(stopped.rfind(zktel::Fmt("      dx_stopch %i error [", chdev), 0), 0u) << stopped;
    EXPECT_EQ(stopped, zktel::Fmt("      dx_stopch %i error ", chdev) + zktel::BoardErrorText(chdev));
    const std::string closed = zktel::CloseChannel(log, chdev);
    EXPECT_EQ(closed.rfind(zktel::Fmt("dlgc  dx_close(%i) error, dx_fileerrno=", chdev), 0), 0u) << closed;

    const std::string text = LogText();
    const auto count = [&text](const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(" 007       dx_stopch call in Test\r\n"), 1u);
    EXPECT_EQ(count(zktel::Fmt(" 007       dx_stopch %i ok\r\n", chdev)), 1u) << text;
    EXPECT_EQ(count(" 007       stopped again\r\n"), 1u);
    EXPECT_EQ(count(" 007 " + stopped + "\r\n"), 1u) << "the failure is logged under the line";
    EXPECT_EQ(count(zktel::Fmt("dlgc  dx_close(%i) ok", chdev)), 1u);
    EXPECT_EQ(count(closed + "\r\n"), 1u);
}

} // namespace
