// The transfer's rules on the recording control, event by event: the path
// words of each call-progress result, the [PBX] code of each transfer type,
// a destination made of dial digits only, a late call-progress report that
// the transfer does not wait for, a refused second call, the announcing
// leg's message and answer, and the bridge taken down once, without touching
// a line that has moved on.
#include "EngineOnFake.h"

#include "dispatch/modHangup.h"
#include "dispatch/modReinit.h"
#include "dispatch/modScriptEventCode.h"
#include "line/LineCodes.h"
#include "line/modBusBridge.h"
#include "line/modResultVars.h"
#include "transfer/XferCommon.h"
#include "transfer/modConference.h"
#include "transfer/modDialAndConference.h"
#include "transfer/modHookFlashTransfer.h"
#include <hvcommon/HvClock.h>

using namespace engine;

namespace {

using enginetest::CallIntakeTest;

class TransferRules : public CallIntakeTest {
protected:
    // Line 1 in a call in a script whose start module is a Transfer Call of
    // the type, with the paths given; line 2 free and ready to dial out.
    void StartInTransfer(int type, const std::string& paths = "", const std::string& dest = "201") {
        caller = &OpenLine(1, 1, "dxxxB1C1", "");
        other = &OpenLine(2, 2, "dxxxB1C2", "");
        const std::int16_t script = LoadScript("Version=5.0\nStartModule=Xfer\n[Xfer]\nType=Transfer Call\n"
                                               "strXferDestExt=" +
                                               dest + "\niXferType=" + std::to_string(type) + "\n" + paths +
                                               "Position=10,10\n[Next]\nType=Hangup the Call\nPosition=10,90\n");
        ASSERT_GT(script, 0);
        module = e.scripts.Hvs(script).iFirstHvm;
        caller->iHvsIdx = script;
        caller->iHvmIdx = module;
        caller->lCallState = 0x100;
        caller->hCall = 1;
        for (LineState* l : {caller, other}) {
            l->iState = st::AWAITING_CALLS;
            l->iDialoutOkOnThisLine = 1;
            l->iDialoutReadyToDialout = 1;
            l->dictRVsNotSaved = std::make_unique<std::map<std::string, std::string>>();
        }
        caller->iDialoutReadyToDialout = 0; // in its call
        e.ini.strIni_Pbx_Transfer_AnnounceAccept = "TA";
        e.ini.strIni_Pbx_Transfer_AnnounceDecline = "TD";
        e.ini.strIni_Pbx_Conference_AnnounceAccept = "CA";
        e.ini.strIni_Pbx_Conference_AnnounceDecline = "CD";
    }
    LineContext Context(std::int32_t id) { return LineContext(e, e.lineState[id], id); }
    std::vector<std::string> DialledDigits() {
        std::vector<std::string> d;
        for (const auto& c : zkTel.Calls())
            if (c.method == "Dial") d.push_back(c.args.at(2));
        return d;
    }

    LineState* caller = nullptr;
    LineState* other = nullptr;
    std::int16_t module = 0;
};

TEST(TransferPathWords, EachCallProgressResultGivesItsWordsAndSuccessFlag) {
    struct Case {
        const char* result;
        const char* connect;
        std::array<std::string, 3> words;
        std::int16_t success;
    };
    const Case cases[] = {
        {"CR_BUSY", "", {"CR_BUSY", "BUSY", ""}, 0},
        {"CR_CEPT", "", {"CR_CEPT", "CEPT", "operator"}, 0},
        {"CR_CNCT", "CON_CAD", {"CON_CAD", "CAD", "cadence"}, -1},
        {"CR_CNCT", "CON_LPC", {"CON_LPC", "LPC", "loopcurrent"}, -1},
        {"CR_CNCT", "CON_PVD", {"CON_PVD", "PVD", "voice"}, -1},
        {"cr_cnct", "con_pamd", {"con_pamd", "PAMD", "am"}, -1},
        {"CR_CNCT", "CON_UNKNOWN", {"CON_UNKNOWN", "connect", ""}, -1},
        {"CR_ERROR", "", {"CR_ERROR", "error", ""}, 0},
        {"CR_FAXTONE", "", {"CR_FAXTONE", "fax", ""}, 0},
        {"CR_NOANS", "", {"CR_NOANS", "noanswer", ""}, 0},
        {"CR_NODIALTONE", "", {"CR_NODIALTONE", "nodialtone", ""}, 0},
        {"CR_NORB", "", {"CR_NORB", "noringback", ""}, 0},
        {"CR_STOPD", "", {"CR_STOPD", "stopped", ""}, 0},
        {"timeout", "", {"timeout", "", ""}, 0},
        {"rejected", "", {"", "", ""}, 0},
    };
    for (const Case& c : cases) {
        const PathWords p = CallProgressPathWords(c.result, c.connect);
        EXPECT_EQ(p.words, c.words) << c.result << " " << c.connect;
        EXPECT_EQ(p.success, c.success) << c.result << " " << c.connect;
    }
}

TEST(TransferDestination, OnlyDialDigitsOfAValueAreKept) {
    struct Case {
        const char* value;
        const char* digits;
        const char* dropped;
    };
    const Case cases[] = {
        {"0123456789*#ABCDabcd", "0123456789*#ABCDabcd", ""},
        {"9,,123", "9123", ",,"},
        {"!&5", "5", "!&"},
        {"L123X", "123", "LX"},
        {"12 34;5", "12345", " ;"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string dropped;
        EXPECT_EQ(DialCharactersOnly(c.value, &dropped), c.digits) << c.value;
        EXPECT_EQ(dropped, c.dropped) << c.value;
    }
}

// The module's own text stays as written; what a value brings in is cut to
// its dial digits.
TEST_F(TransferRules, TheDestinationKeepsTheModulesTextAndOnlyTheDigitsOfItsValues) {
    StartInTransfer(11, "", "9,$RV[Ext]");
    auto c = Context(1);
    AppendRV(Ctx(1), "Ext", "12!34,X");
    Mark();
    EXPECT_EQ(XferDestinationDigits(c, e.scripts.Hvm(module).strPlayFile[1]), "9,1234");
    EXPECT_TRUE(Logged("xfer  characters that are no dial digits dropped from $RV[Ext]: [!,X]"));
}

// The code that completes a transfer and the one that takes the caller back,
// for each PBX type.
TEST_F(TransferRules, EachTypeDialsItsPbxCodes) {
    struct Case {
        int type;
        const char* accept;
        const char* decline;
    };
    for (const Case& c : {Case{11, "CA", "CD"}, Case{12, "TA", "TD"}, Case{13, "TA", "TD"}, Case{21, "CA", "CD"},
                          Case{22, "CA", "CD"}, Case{23, "CA", "CD"}}) {
        StartInTransfer(c.type);
        zkTel.ClearCalls();
        auto ctx = Context(1);
        Xfer_DialCmdCode(ctx);
        Xfer_DialCmdCode_RetreiveOriginalCall(ctx);
        EXPECT_EQ(DialledDigits(), (std::vector<std::string>{c.accept, c.decline})) << c.type;
    }
}

// A call-progress report the transfer does not wait for (a late one of an
// earlier dial or call) changes nothing; the report of its own dial is acted on.
TEST_F(TransferRules, ALateCallProgressReportIsIgnoredAndTheAwaitedOneTakesTheCallerBack) {
    StartInTransfer(12, "on {busy} goto [Next]\n");
    caller->iState = st::XFER_3_AFTER_DIAL_DEST_NBR;
    caller->iXferCallProgressAwaited = 0;
    Mark();
    for (const char* piece : {"BUSY", "CR_BUSY", "TDX_CALLP"})
        ScriptEventCode(e, 1, kCallProgressEventCode, piece, 7, 0, 0, "CR_BUSY");
    EXPECT_EQ(caller->iState, st::XFER_3_AFTER_DIAL_DEST_NBR);
    EXPECT_TRUE(DialledDigits().empty());
    EXPECT_TRUE(Logged("xfer  call-progress report not awaited by this transfer ignored: BUSY"));

    caller->iXferCallProgressAwaited = 1;
    ScriptEventCode(e, 1, kCallProgressEventCode, "BUSY", 7, 0, 0, "CR_BUSY");
    EXPECT_EQ(caller->iState, st::XFER_5B);
    EXPECT_EQ(DialledDigits(), std::vector<std::string>{"TD"});
    EXPECT_EQ(caller->sXferModule_PathsToTake[0], "busy");
    // The rest of that report arrives once the caller is taken back: dropped.
    ScriptEventCode(e, 1, kCallProgressEventCode, "CR_BUSY", 7, 0, 0, "CR_BUSY");
    EXPECT_EQ(caller->iXferCallProgressAwaited, 0);
    EXPECT_EQ(caller->iState, st::XFER_5B);

    // Nor does a transfer that has not dialled yet take one, even with a
    // path for its word.
    StartInTransfer(12, "on {busy} goto [Next]\n");
    caller->iState = st::XFER_1_START;
    zkTel.ClearCalls();
    Mark();
    ScriptEventCode(e, 1, kCallProgressEventCode, "BUSY", 7, 0, 0, "CR_BUSY");
    EXPECT_EQ(caller->iState, st::XFER_1_START);
    EXPECT_FALSE(Logged("RunModule start"));

    // A call's end forgets a report still to come.
    caller->iXferCallProgressAwaited = 1;
    ReinitTelephonyAtIDLE(Ctx(1));
    EXPECT_EQ(caller->iXferCallProgressAwaited, 0);
}

// A key equal to [PBX] TransferDestExtPickupDtmf counts as the destination's
// answer while its call progress is awaited: the transfer is completed.
TEST_F(TransferRules, ThePickupKeyCountsAsTheDestinationsAnswer) {
    StartInTransfer(12);
    e.ini.strIni_Pbx_TransferDestExtPickupDtmf = "5";
    caller->iState = st::XFER_3_AFTER_DIAL_DEST_NBR;
    caller->iXferCallProgressAwaited = 1;
    ScriptEventCode(e, 1, '4', "4");
    EXPECT_EQ(caller->iState, st::XFER_3_AFTER_DIAL_DEST_NBR);
    ScriptEventCode(e, 1, '5', "5");
    EXPECT_EQ(caller->iState, st::XFER_5A);
    EXPECT_EQ(DialledDigits(), std::vector<std::string>{"TA"});
    EXPECT_EQ(caller->iXferCallProgressAwaited, 0) << "the report that may still come is not awaited";
}

// The give-up time of an announced transfer lies on a clock that goes on
// past the 32-bit tick count's wrap.
TEST(TransferClock, TheGiveUpClockGoesOnAcrossTheTickCountsWrap) {
    hvtesting::ScopedFixedClock clock(hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0), 2147483000);
    const std::int64_t before = XferMonotonicMs();
    hvcommon::Clock::Advance(1000);
    ASSERT_LT(hvcommon::Clock::TickCount(), 0) << "the 32-bit count wrapped";
    EXPECT_EQ(XferMonotonicMs() - before, 1000);
}

// The control refuses the second call: the caller's attempt is failed and
// hung up, and the line that was to place it is free again at once.
TEST_F(TransferRules, ARefusedSecondCallGivesItsLineBack) {
    struct Case {
        const char* answer;
        bool refused;
    };
    for (const Case& c : {Case{"ERROR hli not found", true}, Case{"-3", true},
                          Case{"Inbound call arriving on this line. Outgoing call canceled.", true}, Case{"", false},
                          Case{"12", false}}) {
        StartInTransfer(32);
        zkTel.Answer("LineMakeCall", c.answer);
        auto ctx = Context(1);
        XferDialAndConference(ctx, "301", "");
        ASSERT_EQ(zkTel.CallTexts("LineMakeCall").size(), 1u) << c.answer;
        if (c.refused) {
            EXPECT_EQ(other->iDialoutReadyToDialout, 1) << c.answer;
            EXPECT_EQ(other->lCallState, 1) << c.answer;
            EXPECT_EQ(caller->lCallState, 10001) << c.answer;
            EXPECT_EQ(caller->iConferenceOtherLegLid, -1) << c.answer;
        } else {
            EXPECT_EQ(other->iDialoutReadyToDialout, 2) << c.answer;
            EXPECT_EQ(caller->iConferenceOtherLegLid, 2) << c.answer;
            EXPECT_EQ(other->iConferenceOtherLegLid, 1) << c.answer;
            EXPECT_EQ(caller->iState, st::XFER_6_DC_WAIT_OUTCOME_IN_LEG) << c.answer;
            EXPECT_EQ(other->iState, st::XFER_6_DC_WAIT_OUTCOME_OUT_LEG) << c.answer;
        }
        zkTel.ClearCalls();
    }
}

// The announcing leg of a dial-and-conference plays the module's signal
// message with the caller's line's values, not its own, and hands the called
// party's answer to the caller's line; a leg whose caller no longer names it
// takes nothing of that line's and reports to no one.
TEST_F(TransferRules, TheAnnouncingLegUsesTheCallersValuesAndReportsTheAnswerToTheCaller) {
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "linked" : "caller moved on");
        StartInTransfer(XT_DC_ANNOUNCED, "sXferAnnounceMsg=$RV[Ann]\n");
        caller->iConferenceOtherLegLid = linked ? 2 : -1;
        other->iConferenceOtherLegLid = 1;
        caller->iState = st::XFER_6_DC_WAIT_OUTCOME_IN_LEG;
        other->iState = st::XFER_4_PLAY_ANN_DC_OUT_LEG;
        Context(1).StoreResult("Ann", "caller.wav");
        Context(2).StoreResult("Ann", "leg.wav");
        Mark();
        ScriptEventCode(e, 2, ev::TIMEOUT_REPLAYMSG, "EV_TIMEOUT_REPLAYMSG");
        EXPECT_EQ(Logged("  2 state [WAV_SPECIFIED] Playing (caller.wav)"), linked);
        EXPECT_EQ(Logged("caller.wav"), linked);
        EXPECT_FALSE(Logged("leg.wav"));

        // The called party declines and its leg is done.
        ScriptEventCode(e, 2, '2', "2");
        ScriptEventCode(e, 2, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
        EXPECT_EQ(Logged("  1       LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg : [xfer_ann_declined]"), linked);
    }
}

// The called party of a dial-and-conference hangs up: the bridge comes down
// once, no PBX code is dialled into the caller's line, the caller leaves by
// its "remote_hangup" path, and neither line names the other any more.
TEST_F(TransferRules, TheFarEndsHangUpTakesTheBridgeDownOnceAndLeavesByItsPathWithoutAPbxCode) {
    StartInTransfer(31, "on {remote_hangup} goto [Next]\n");
    caller->iConferenceOtherLegLid = 2;
    other->iConferenceOtherLegLid = 1;
    caller->iState = st::XFER_8_WAIT_END_CALL_IN_LEG;
    other->iState = st::XFER_8_WAIT_END_CALL_OUT_LEG;
    TwoCalls_Bridge(e, 1, 2);
    EXPECT_EQ(zkTel.CallTexts("TsRoute"),
              std::vector<std::string>{"TsRoute(\"dxxxB1C1\", \"\", \"dxxxB1C2\", \"\", \"SC_FULLDUP\")"});
    zkTel.ClearCalls();
    Mark();
    ScriptEventCode(e, 2, 134, "DE_LCOF", 0, 0, 0, "DE_LCOF");
    EXPECT_EQ(zkTel.CallTexts("TsReset"),
              std::vector<std::string>{"TsReset(\"dxxxB1C1\", \"SC_LSI\", \"dxxxB1C2\", \"SC_LSI\", \"MATCH_\")"});
    EXPECT_TRUE(DialledDigits().empty());
    EXPECT_TRUE(Logged("RunModule start [Hangup the Call,[Next]"));
    EXPECT_EQ(caller->iConferenceOtherLegLid, -1);
    EXPECT_EQ(other->iConferenceOtherLegLid, -1);
    EXPECT_EQ(caller->iTsRouted, 0);
    EXPECT_EQ(other->iTsRouted, 0);
}

// A three-way conference whose party hangs up, with a path for that: the
// take-back code is dialled once, and the path taken after its dial.
TEST_F(TransferRules, AThreeWayConferenceDialsTheTakeBackCodeOnce) {
    StartInTransfer(21, "on {remote_hangup} goto [Next]\n");
    caller->iState = st::XFER_8_WAIT_END_CALL_IN_LEG;
    auto c = Context(1);
    LsXfer_8_WaitEndCall_InLeg(c, EventFor(1, 0, "remote_hangup"));
    EXPECT_EQ(DialledDigits(), std::vector<std::string>{"CD"});
    Mark();
    ScriptEventCode(e, 1, 132, "TDX_DIAL");
    EXPECT_TRUE(Logged("RunModule start [Hangup the Call,[Next]"));
}

// A line whose partner has moved on to a bridge of its own: ending this
// line's call takes nothing of the partner's bridge down and leaves the
// partner's call alone.
TEST_F(TransferRules, EndingALineLeavesTheBridgeAndCallOfAPartnerThatMovedOn) {
    StartInTransfer(31);
    LineState& third = OpenLine(3, 3, "dxxxB1C3", "");
    third.dictRVsNotSaved = std::make_unique<std::map<std::string, std::string>>();
    for (LineState* l : {other, &third}) l->lCallState = 0x100;
    caller->iConferenceOtherLegLid = 2;
    other->iConferenceOtherLegLid = 1;
    TwoCalls_Bridge(e, 1, 2);
    // Line 2 is bridged with line 3 now: its bridge with line 1 comes down first.
    other->iConferenceOtherLegLid = 3;
    third.iConferenceOtherLegLid = 2;
    TwoCalls_Bridge(e, 3, 2);
    EXPECT_EQ(zkTel.CallTexts("TsReset").size(), 1u);
    EXPECT_EQ(caller->iTsRouted, 0);
    EXPECT_EQ(BridgedWith(e, 2), 3);
    zkTel.ClearCalls();
    HangupCall(e, 1, "caller left");
    ReinitTelephonyAtIDLE(Ctx(1));
    EXPECT_TRUE(zkTel.CallTexts("TsReset").empty());
    EXPECT_EQ(BridgedWith(e, 2), 3);
    EXPECT_EQ(BridgedWith(e, 3), 2);
    EXPECT_EQ(other->lCallState, 0x100) << "the partner's call goes on";
    EXPECT_EQ(other->iConferenceOtherLegLid, 3);
}

} // namespace
