// Incoming calls on an analog line through the control, on the simulated
// switch's time: what a ring reads (the caller-id message, the PBX display
// and caller id) and what the engine hears of it; the answer and the drop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <hvtesting/ToneWav.h>

#include "DiallingFixture.h"

namespace {

using voiceboard::sim::Offer;

class Ringing : public zkteltest::DiallingOnSwitch {
protected:
    // Events of the host from `from` on that start with `prefix`.
    std::vector<std::string> HostEvents(std::size_t from, const std::string& prefix) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < host.events.size(); ++i)
            if (host.events[i].rfind(prefix, 0) == 0) out.push_back(host.events[i]);
        return out;
    }
    std::size_t Rings(const std::string& id) const {
        return HostEvents(0, "DialogicEvent " + id + " 134 TDX_CST 0 0 0 [DE_RINGS]").size();
    }
    // Rings the line with `offer` until the control has taken `rings` rings
    // of this call; the far end then hangs up.
    void RingFor(const std::string& channel, const std::string& id, Offer offer, std::size_t rings) {
        offer.rings = static_cast<int>(rings) + 1;
        const std::size_t before = Rings(id);
        ASSERT_EQ(sw->OfferCall(channel, offer), "");
        ASSERT_TRUE(RunUntil([&] { return Rings(id) == before + rings; }, 6.5 * static_cast<double>(rings)));
        Settle();
        ASSERT_EQ(sw->HangUp(channel), "");
    }
    // A board without PBX integration, its first line open and rung once by
    // a caller who stays on the line.
    void RingOnceWithoutPbx(std::string& id, int& chdev) {
        Start(true, false);
        id = OpenAnalog("dxxxB1C1");
        chdev = Record(id)->chdev.load();
        Offer offer;
        offer.ani = "5551234";
        offer.rings = 4;
        ASSERT_EQ(sw->OfferCall("dxxxB1C1", offer), "");
        ASSERT_TRUE(RunUntilHost("LevRing " + id + " " + id + " 1"));
    }
};

// With PBX integration the first ring already tells the engine the caller's
// number (the PBX's caller id); the display is kept for the line.
TEST_F(Ringing, APbxBoardReportsTheCallerIdAtTheFirstRing) {
    Start(true, true);
    const std::string id = OpenAnalog("dxxxB1C1");
    const int chdev = Record(id)->chdev.load();
    Offer offer;
    offer.ani = "5551234";
    offer.name = "Alice";
    offer.dnis = "100";
    offer.pbxDisplay = "EXT 201 JONES";
    offer.rings = 3;
    ASSERT_EQ(sw->OfferCall("dxxxB1C1", offer), "");
    ASSERT_TRUE(RunUntilHost("LevRing " + id + " " + id + " 1"));
    Settle();
    const std::size_t firstRing = IndexOf("LevRing " + id + " " + id + " 1");
    EXPECT_LT(IndexOf("LevCallerId " + id + " 0 [5551234] [] []"), firstRing) << "before the ring is reported";
    EXPECT_FALSE(HostHas("LevRing " + id + " " + id + " 2"));
    {
        std::lock_guard lock(Record(id)->mutex);
        EXPECT_EQ(Record(id)->strPbxDisplay, "EXT 201 JONES");
    }
    const std::string log = LogText();
    EXPECT_NE(log.find(zktel::Fmt("      pbx display (%i) = [EXT 201 JONES]", chdev)), std::string::npos) << log;
    EXPECT_NE(log.find(zktel::Fmt("      pbx callid (%i) = [5551234]", chdev)), std::string::npos);
    // The second ring brings the caller-id message: number, name and dialled number.
    ASSERT_TRUE(RunUntilHost("LevCallerId " + id + " 0 [5551234] [Alice] [100]"));
}

// A board without PBX integration says so only in the detailed trace, and
// the engine hears of the caller only from the caller-id message.
TEST_F(Ringing, ABoardWithoutPbxReportsTheCallerFromTheMessageAlone) {
    Start(true, false);
    const std::string id = OpenAnalog("dxxxB1C1");
    zktel::LineInfo* record = Record(id);
    // Left over from an earlier call: a new call starts without them.
    record->dwPlayId.store(7);
    record->dwRecId.store(8);
    record->lRecordingOrPausedStatus.store(2);
    Offer offer;
    offer.ani = "5551234";
    offer.name = "Alice";
    offer.dnis = "100";
    offer.rings = 3;
    ASSERT_EQ(sw->OfferCall("dxxxB1C1", offer), "");
    ASSERT_TRUE(RunUntilHost("LevRing " + id + " " + id + " 1"));
    Settle();
    EXPECT_TRUE(HostEvents(0, "LevCallerId").empty());
    EXPECT_EQ(record->dwPlayId.load(), 0);
    EXPECT_EQ(record->dwRecId.load(), 0);
    EXPECT_EQ(record->lRecordingOrPausedStatus.load(), 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("      pbx display not supported on this card"), std::string::npos) << log;
    EXPECT_NE(log.find("      pbx callid not supported on this card"), std::string::npos);
    EXPECT_EQ(log.find("ERROR pbx display"), std::string::npos);
    ASSERT_TRUE(RunUntilHost("LevCallerId " + id + " 0 [5551234] [Alice] [100]"));
    EXPECT_EQ(HostEvents(0, "LevCallerId").size(), 1u);
}

// A ring that comes while the channel still plays leaves the play's
// bookkeeping alone: its end is reported with its id, its transfer entry
// stays with it.
TEST_F(Ringing, ARingWhileAPlayRunsKeepsThePlaysBookkeeping) {
    Start(true, false);
    const std::string id = OpenAnalog("dxxxB1C1");
    zktel::LineInfo* record = Record(id);
    const std::string wav = folder.WriteFile("long.wav", hvtesting::ToneWav(20, 8000), hvtesting::LineEnds::AsGiven);
    ASSERT_EQ(control->PlayStart(std::stoi(id), wav, 31, 0, 0, "", "", 0, "", "", "", "", "", "", "", "", "", ""), "");
    ASSERT_TRUE(RunUntil([&] { return ATDX_STATE(record->chdev.load()) == CS_PLAY; }));
    Offer offer;
    offer.ani = "5551234";
    offer.rings = 3;
    ASSERT_EQ(sw->OfferCall("dxxxB1C1", offer), "");
    ASSERT_TRUE(RunUntilHost("LevRing " + id + " " + id + " 1"));
    EXPECT_EQ(record->dwPlayId.load(), 31);
    {
        std::lock_guard lock(record->mutex);
        EXPECT_NE(record->hPlayRec_IottChainStart, nullptr);
    }
    EXPECT_NE(LogText().find("      media fields kept: channel"), std::string::npos);
    EXPECT_EQ(control->PlayStop(std::stoi(id), 0, 0, 0, "", ""), "");
    ASSERT_TRUE(RunUntilHost("PlayEnd " + id + " 31"));
}

// Each kind of caller-id message: the items read, in the order the board is
// asked for them, the summary and the choice, and what the engine is told.
TEST_F(Ringing, EachCallerIdMessageIsReadTracedAndReported) {
    Start(true, false);
    const std::string id = OpenAnalog("dxxxB1C1");
    const std::string ch = std::to_string(Record(id)->chdev.load());
    const std::string general70(70, 'G');
    struct Case {
        const char* what;
        Offer offer;
        std::vector<std::string> lines; // in this order
        std::string reported; // LevCallerId's number, name and dialled number; "" none
    };
    auto offer = [](const std::string& frame, const std::string& ani, const std::string& name,
                    const std::string& dnis) {
        Offer o;
        o.cidFrame = frame;
        o.ani = ani;
        o.name = name;
        o.dnis = dnis;
        o.cidDateTime = "12150930";
        return o;
    };
    std::vector<Case> cases;
    {
        Offer o = offer("mdm", "5551234", "Alice", "100");
        o.cidGeneral = general70;
        o.cidRedirect = "1";
        o.cidQualifier = "L";
        o.cidCallType = "2";
        o.cidNetMessage = "MSG WAITING";
        cases.push_back(
            {"a multiple data message with every item",
             o,
             {"dlgc  CLIDINFO_CMPLT=>[NMBR=5551234 NAME=Alice DDN=100]", "dlgc  CLIDINFO_GENERAL=[" + general70 + "]",
              "dlgc  CLIDINFO_CALLID=[5551234]", "dlgc  CLIDINFO_FRAMETYPE=[0x80]",
              "dlgc  caller id frame type: CLASSFRAME_MDM or CLIPFRAME_MDM or ACLIPFRAME_MDM",
              "dlgc  MCLASS_DATETIME=[12150930] => 0", "dlgc  MCLASS_DN=[5551234] => 0", "dlgc  MCLASS_DDN=[100] => 0",
              "dlgc  MCLASS_ABSENCE1=[] => -1", "dlgc  MCLASS_REDIRECT=[1] => 0", "dlgc  MCLASS_QUALIFIER=[L] => 0",
              "dlgc  MCLASS_NAME=[Alice] => 0", "dlgc  MCLASS_ABSENCE2=[] => -1", "dlgc  CLIP_CALLTYPE=[2] => 0",
              "dlgc  CLIP_NETMSG=[MSG WAITING] => 0",
              "      in CLASSFRAME_MDM: _CMPLT=[NMBR=5551234 NAME=Alice DDN=100] _GENERAL=[" + std::string(49, 'G') +
                  "] _CALLID=[5551234]   datetime=[12150930] dn=[5551234] ddn=[100] name=[Alice] absence1=[] "
                  "absence2=[] qualifier=[L] redirect=[1] calltype=[2] netmsg=[MSG WAITING]",
              "      strCallerID_DN trigger (CLASSFRAME_MDM)"},
             "[5551234] [Alice] [100]"});
    }
    {
        Offer o = offer("mdm", "", "Bob", "200");
        o.withheldReason = EDX_CLIDPRIVATE;
        cases.push_back({"a number the caller withheld",
                         o,
                         {"      CLIDINFO_GENERAL error [128]:[Caller ID item not available]",
                          "      CLIDINFO_CALLID error [129]:[Caller ID number withheld] assign strCLIDINFO_CALLID:",
                          "      setting strCLIDINFO_CALLID to PRIVATE", "dlgc  MCLASS_DN=[] => -1",
                          "dlgc  MCLASS_ABSENCE1=[P] => 0", "      strCallerID_CALLID trigger (CLASSFRAME_MDM)"},
                         "[PRIVATE] [Bob] [200]"});
    }
    {
        Offer o = offer("mdm", "", "", "300");
        o.withheldReason = EDX_CLIDOUTOFAREA;
        cases.push_back({"a caller out of the area, without a name",
                         o,
                         {"      setting strCLIDINFO_CALLID to OUTOFAREA", "dlgc  MCLASS_ABSENCE1=[O] => 0",
                          "dlgc  MCLASS_NAME=[] => -1", "dlgc  MCLASS_ABSENCE2=[P] => 0",
                          "absence1=[O] absence2=[P] qualifier=[] redirect=[] calltype=[] netmsg=[]"},
                         "[OUTOFAREA] [] [300]"});
    }
    cases.push_back({"a single data message",
                     offer("sdm", "5551234", "", ""),
                     {"dlgc  CLIDINFO_GENERAL=[121509305551234]", "dlgc  CLIDINFO_FRAMETYPE=[0x4]",
                      "dlgc  caller id frame type: CLASSFRAME_SDM or ACLIPFRAME_SDM",
                      "      in CLASSFRAME_SDM: _CMPLT=[NMBR=5551234 NAME= DDN=] _GENERAL=[121509305551234] "
                      "_CALLID=[5551234]",
                      "      strCallerID_DN trigger (atend)"},
                     "[5551234] [] []"});
    cases.push_back(
        {"a Japanese message",
         offer("jclip", "0312345678", "Tanaka", "99"),
         {"dlgc  CLIDINFO_FRAMETYPE=[0x40]", "dlgc  caller id frame type: JCLIPFRAME_MDM",
          "dlgc  dx_gtextcallid(" + ch + ", JCLIP_DN, =>0312345678) in CtEventProcess => 0",
          "dlgc  dx_gtextcallid(" + ch + ", JCLIP_DDN, =>99) in CtEventProcess => 0",
          "dlgc  dx_gtextcallid(" + ch + ", JCLIP_ABSENCE1, =>) in CtEventProcess => -1",
          "dlgc  dx_gtextcallid(" + ch + ", JCLIP_ABSENCE2, =>) in CtEventProcess => -1",
          "      in JCLIPFRAME_MDM: _CMPLT=[NMBR=0312345678 NAME=Tanaka DDN=99] _GENERAL=[] _CALLID=[0312345678]   "
          "datetime=[] dn=[0312345678] ddn=[99] name=[] absence1=[] absence2=[] qualifier=[] redirect=[] calltype=[] "
          "netmsg=[]",
          "      strCallerID_DN trigger (atend)"},
         "[0312345678] [] [99]"});
    cases.push_back({"a message whose frame type the board cannot read",
                     offer("none", "5551234", "Alice", "100"),
                     {"      CLIDINFO_FRAMETYPE error [128]:[Caller ID item not available]",
                      "dlgc  caller id frame type: UNKNOWN [0x00]"},
                     ""});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t logFrom = LogText().size();
        const std::size_t eventsFrom = host.events.size();
        RingFor("dxxxB1C1", id, c.offer, 2);
        const std::string log = LogText().substr(logFrom);
        std::size_t at = 0;
        for (const std::string& line : c.lines) {
            const std::size_t found = log.find(line, at);
            EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
            if (found != std::string::npos) at = found + line.size();
        }
        const std::vector<std::string> reported = HostEvents(eventsFrom, "LevCallerId");
        if (c.reported.empty()) {
            EXPECT_TRUE(reported.empty()) << reported.front();
            EXPECT_EQ(log.find(" trigger ("), std::string::npos);
        } else {
            ASSERT_FALSE(reported.empty());
            for (const std::string& e : reported) EXPECT_EQ(e, "LevCallerId " + id + " 0 " + c.reported);
        }
    }
    // The items of the last message that was read stay with the line.
    std::lock_guard lock(Record(id)->mutex);
    EXPECT_EQ(Record(id)->callerIdItems.frameTypeName, "UNKNOWN");
}

// The single data message keeps the date and time from the general text;
// a 70-character general text is kept as its first 49 characters, and a
// 70-character name is reported cut to its field with the caller's number.
TEST_F(Ringing, TheLineKeepsTheItemsCutToTheirFields) {
    Start(true, false);
    const std::string id = OpenAnalog("dxxxB1C1");
    Offer sdm;
    sdm.cidFrame = "sdm";
    sdm.ani = "5551234";
    sdm.cidDateTime = "12150930";
    RingFor("dxxxB1C1", id, sdm, 2);
    {
        std::lock_guard lock(Record(id)->mutex);
        const zktel::CallerIdFields& f = Record(id)->callerIdItems;
        EXPECT_EQ(f.frameTypeName, "CLASSFRAME_SDM");
        EXPECT_EQ(f.dateTime, "121509305551");
        EXPECT_EQ(f.dn, "5551234");
    }
    Offer mdm;
    mdm.ani = "5551234";
    mdm.cidGeneral = std::string(70, 'x');
    mdm.cidRedirect = "REDIRECTED-LONG";
    mdm.name = std::string(70, 'n');
    mdm.dnis = "100";
    const std::size_t from = host.events.size();
    RingFor("dxxxB1C1", id, mdm, 2);
    const std::vector<std::string> reported = HostEvents(from, "LevCallerId ");
    ASSERT_FALSE(reported.empty());
    for (const std::string& e : reported)
        EXPECT_EQ(e, "LevCallerId " + id + " 0 [5551234] [" + std::string(49, 'n') + "] [100]")
            << "the number and the dialled number come with the cut name";
    std::lock_guard lock(Record(id)->mutex);
    const zktel::CallerIdFields& f = Record(id)->callerIdItems;
    EXPECT_EQ(f.general, std::string(49, 'x'));
    EXPECT_EQ(f.name, std::string(49, 'n'));
    EXPECT_EQ(f.redirect, "REDIRECTE");
    EXPECT_EQ(f.frameTypeName, "CLASSFRAME_MDM");
    EXPECT_EQ(Record(id)->strCallerID, "5551234");
}

// The answer on an analog line: its trace lines in their order, the ring
// timer stopped, the play reset; a line that does not exist is named so.
TEST_F(Ringing, AnswerAndDropTraceWhatTheyDo) {
    Start(true, true);
    const std::string id = OpenAnalog("dxxxB1C1");
    const int line = std::stoi(id);
    const int chdev = Record(id)->chdev.load();
    EXPECT_EQ(control->LineAnswer(4242, 3, "nothing"), "Could not find Line Struct");
    EXPECT_EQ(control->RingsBeforeAnswer(line, 3, 1, "x"), "");
    EXPECT_EQ(Record(id)->lRingsBeforeAnswer.load(), 3);
    EXPECT_EQ(control->InitialiseStructOnly(5), 0);
    Offer offer;
    offer.ani = "5551234";
    offer.pbxDisplay = "EXT 7";
    offer.rings = 4;
    ASSERT_EQ(sw->OfferCall("dxxxB1C1", offer), "");
    ASSERT_TRUE(RunUntilHost("LevRing " + id + " " + id + " 1"));
    EXPECT_GT(Record(id)->lTimer_RingsGoAway.load(), 0);
    Record(id)->dwRecIdForResume.store(9);
    EXPECT_EQ(control->LineAnswer(line, 5, "opt"), "");
    EXPECT_EQ(Record(id)->lTimer_RingsGoAway.load(), 0);
    EXPECT_EQ(Record(id)->dwRecIdForResume.load(), 0);
    ASSERT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x100 0 0"));
    EXPECT_EQ(control->LineDrop(line, 1, 2, "<cause>GC_USER_BUSY", "two"), 0);
    EXPECT_GT(Record(id)->lTimer_RingsIgnore_InGuardTimeAfterHangup.load(), 0);
    ASSERT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x1 0 0"));

    const std::string log = LogText();
    EXPECT_EQ(log.find("dx_stopch"), std::string::npos) << "the on-hook alone ends the call's media";
    const std::vector<std::string> lines = {
        "ocxfn LineAnswer(lLineId=4242, lParam=3, strParam=nothing)",
        zktel::Fmt("ocxfn RingsBeforeAnswer(lLineId=%i, lRings=3, lParam1=1, strParam2=x)", line),
        "ocxfn InitialiseStructOnly(lNbrLines=5)",
        zktel::Fmt("ocxfn LineAnswer(lLineId=%i, lParam=5, strParam=opt)", line),
        zktel::Fmt("      pbx display (%i) = [EXT 7]", chdev),
        zktel::Fmt("      pbx callid (%i) = [5551234]", chdev),
        zktel::Fmt("      dx_sethook(%i, DX_OFFHOOK, EV_ASYNC) ok", chdev),
        zktel::Fmt("ocxfn LineDrop(sLineId=%i, , lParam1=1, lParam2=2, strParam1=<cause>GC_USER_BUSY, strParam2=two)",
                   line),
        zktel::Fmt("      dx_sethook(%i) call", chdev),
        zktel::Fmt("      dx_sethook %i DX_ONHOOK ok", chdev),
    };
    std::size_t at = 0;
    for (const std::string& l : lines) {
        const std::size_t found = log.find(l, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << l << "\n" << log;
        at = found + l.size();
    }
}

// An answer the board refuses (the off-hook) says so in the trace and to the
// host, which asks again at the next ring; the next answer takes the call.
TEST_F(Ringing, AnOffHookTheBoardRefusesIsTracedAndHandedBack) {
    std::string id;
    int chdev = 0;
    ASSERT_NO_FATAL_FAILURE(RingOnceWithoutPbx(id, chdev));
    sw->FailNext("dxxxB1C1", "dx_sethook", EDX_BUSY);
    const std::string refused = control->LineAnswer(std::stoi(id), 0, "");
    const std::string line = zktel::Fmt(
        "      dx_sethook(%i, DX_OFFHOOK, EV_ASYNC) error [%i]:[dx_sethook failed (injected)]", chdev, EDX_BUSY);
    EXPECT_EQ(refused, "ERROR" + line.substr(5));
    EXPECT_NE(LogText().find(zktel::Fmt(" %03d ", std::stoi(id)) + line + "\r\n"), std::string::npos) << LogText();
    EXPECT_EQ(control->LineAnswer(std::stoi(id), 0, ""), "");
    ASSERT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x100 0 0"));
}

// Without PBX integration the answer's two reads fail, and say why in the
// trace; the answer goes on.
TEST_F(Ringing, TheAnswerOnABoardWithoutPbxLogsTheFailedReads) {
    std::string id;
    int chdev = 0;
    ASSERT_NO_FATAL_FAILURE(RingOnceWithoutPbx(id, chdev));
    EXPECT_EQ(control->LineAnswer(std::stoi(id), 0, ""), "");
    ASSERT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x100 0 0"));
    const std::string log = LogText();
    EXPECT_NE(log.find(zktel::Fmt("      pbx display (%i) [%i]:[", chdev, EDX_NOSUPPORT)), std::string::npos) << log;
    EXPECT_NE(log.find(zktel::Fmt("      pbx callid (%i) [%i]:[", chdev, EDX_NOSUPPORT)), std::string::npos);
}

} // namespace
