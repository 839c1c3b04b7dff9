// Placing a queued call on a line, and the free-line search other
// subsystems use to place calls of their own.
#include "DialoutFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dialout/DialListDb.h"
#include "dialout/srLibDialout.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include <engine/CommandLink.h>
#include <hvipc/Value.h>

namespace {

using enginetest::DialoutTest;
using namespace engine;
namespace fs = std::filesystem;

class PlaceCall : public DialoutTest {
protected:
    // Stages the row for the line as a search does and places it.
    void Place(std::int32_t lineId, std::int32_t id) {
        hvdb::Recordset rs = Dialout(e).queue.Database().OpenRecordset("SELECT * FROM CallQue WHERE ID = ?",
                                                                       std::vector<hvdb::Value>{static_cast<int>(id)});
        DialListEntry& r = Dialout(e).entries[2];
        r = DialListEntry{};
        r.ID = id;
        r.PhoneNumber = rs.Field("PhoneNumber").toText();
        r.Script = rs.Field("Script").toText();
        r.OnAnswerMachine = rs.Field("OnAnswerMachine").toText();
        r.AnswerTimeout = static_cast<std::int16_t>(rs.Field("AnswerTimeout").toInt64());
        r.CallRetriesLeft = static_cast<std::int16_t>(rs.Field("CallRetriesLeft").toInt64());
        r.DelayBetweenRetries = static_cast<std::int16_t>(rs.Field("DelayBetweenRetries").toInt64());
        r.CallerId = "5551234";
        r.RV = "[Who]{Ann}";
        r.sQueueSource = "MSAccess";
        LineContext c(e, e.lineState[lineId], lineId);
        c.line.iDialoutReadyToDialout = 2;
        EXPECT_EQ(DialOnLine(c, 2), 0);
    }
};

TEST_F(PlaceCall, ReschedulesTheRowThenDialsTheCleanedNumberAndWaits) {
    FreeLine(3, 1);
    e.ini.strIni_HvDialer_AM_DetectionMode = "enabled";
    hvcommon::CallQueRow row = Row("9P1-555 '12\"34\"");
    row.DelayBetweenRetries = 1; // below the two-minute floor
    row.AnswerTimeout = 0;
    const std::int32_t id = AddRow(row);
    Place(3, id);
    // 09:30 plus the two minutes, one retry fewer, before the call is made.
    EXPECT_EQ(Column(id, "ActivateTime"), "2503140932");
    EXPECT_EQ(Column(id, "CallRetriesLeft"), "1");
    ASSERT_EQ(Calls("LineMakeCall").size(), 1u);
    EXPECT_EQ(Calls("LineMakeCall")[0],
              "LineMakeCall(3, 0, \"9,15551234\", \"DX_PAMDOPTEN\", 60, 0, 0, \"5551234\", \"\")");
    const LineState& line = e.lineState[3];
    EXPECT_EQ(line.iState, st::WAIT_AFTER_DIALING_OUT);
    EXPECT_EQ(line.lCallState, 16);
    EXPECT_EQ(line.iDialoutReadyToDialout, 0);
    EXPECT_EQ(line.strDialoutPhoneNumber, "9,1-555 '12\"34\"");
    EXPECT_EQ(line.iDialoutRetriesLeft, 2);
    EXPECT_EQ(line.iDialoutRetryDelay, 2);
    EXPECT_EQ(line.strDialoutRvList,
              "[Who]{Ann}[OutDial_ID]{" + std::to_string(id) +
                  "}[OutDial_OnNotConnected]{}[OutDial_AnswerTimeout]{0}[OutDial_RetriesLeft]{2}"
                  "[OutDial_PauseBetweenRetries]{2}");
    // The answer time-out plus ten seconds, in tenths.
    EXPECT_EQ(e.timerLib.LineTimer[3].eventCode, ev::TIMEOUT_MAKECALL_NORESPONSE);
    EXPECT_EQ(e.timerLib.LineTimer[3].ticks, 700);
    const auto dialled = FileLines("data\\OutDial_Dialed.txt");
    ASSERT_EQ(dialled.size(), 1u);
    EXPECT_NE(dialled[0].find("  9,15551234"), std::string::npos) << dialled[0];
}

TEST_F(PlaceCall, AnswerTimeoutCallerIdAndDetectionRules) {
    struct Case {
        const char* what;
        std::int16_t timeout;
        const char* deviceCallerId;
        const char* onAnswerMachine;
        const char* amMode;
        std::int32_t dialledTimeout;
        const char* sent;
        const char* option;
    } cases[] = {
        {"short time-out raised", 3, "", "hangup", "enabled", 5, "5551234", "DX_PAMDOPTEN"},
        {"long time-out cut", 900, "", "hangup", "enabled", 300, "5551234", "DX_PAMDOPTEN"},
        {"device sends none", 30, "none", "hangup", "enabled", 30, "", "DX_PAMDOPTEN"},
        {"device's digits only", 30, "+1 (800) 55-1", "hangup", "enabled", 30, "1800551", "DX_PAMDOPTEN"},
        {"relay word has no digits", 30, "relay", "hangup", "enabled", 30, "", "DX_PAMDOPTEN"},
        {"row disables detection", 30, "", "DISABLEd please", "enabled", 30, "5551234", "CONNECT_IMMEDIATELY"},
        {"detection off", 30, "", "hangup", "disabled", 30, "5551234", "CONNECT_IMMEDIATELY"},
    };
    for (const Case& c : cases) {
        e.lineState[5] = LineState{};
        FreeLine(5, 2);
        Device(2).strCallerIdToSend = c.deviceCallerId;
        e.ini.strIni_HvDialer_AM_DetectionMode = c.amMode;
        hvcommon::CallQueRow row = Row("123");
        row.AnswerTimeout = c.timeout;
        row.OnAnswerMachine = c.onAnswerMachine;
        zkTel.ClearCalls();
        Place(5, AddRow(row));
        ASSERT_EQ(Calls("LineMakeCall").size(), 1u) << c.what;
        EXPECT_EQ(Calls("LineMakeCall")[0],
                  "LineMakeCall(5, 0, \"123\", \"" + std::string(c.option) + "\", " + std::to_string(c.dialledTimeout) +
                      ", 0, 0, \"" + c.sent + "\", \"\")")
            << c.what;
    }
}

TEST_F(PlaceCall, RefusedCallCountsAsFailedAttemptAndHangsUp) {
    FreeLine(3, 1);
    zkTel.Answer("LineMakeCall", "ERROR no line device");
    Mark();
    const std::int32_t id = AddRow(Row("555"));
    Place(3, id);
    EXPECT_TRUE(Logged("DialoutProcessFailedDial start sCalledFrom=[DialOnLine lineMakeCall=>[ERROR no line device]]"));
    EXPECT_TRUE(Logged("lineMakeCall=>[ERROR no line device]"));
    // Retries are left: the row stays due later, the line is no longer outbound.
    EXPECT_EQ(Column(id, "CallRetriesLeft"), "1");
    EXPECT_EQ(e.lineState[3].strDialoutPhoneNumber, "");
    EXPECT_EQ(e.lineState[3].iHangupCalledForThisLine, 1);
}

TEST_F(PlaceCall, ArrivingCallKeepsTheLine) {
    LineState& line = FreeLine(3, 1);
    zkTel.Answer("LineMakeCall", "Inbound call arriving on this line. Outgoing call canceled.");
    Place(3, AddRow(Row("555")));
    EXPECT_EQ(line.iHangupCalledForThisLine, 0);
    EXPECT_EQ(line.iState, 900);
    EXPECT_EQ(line.lCallState, 1);
    EXPECT_EQ(line.strDialoutPhoneNumber, "");
    EXPECT_TRUE(FileLines("data\\OutDial_Error.txt").empty());
    // A line that took a call between the reservation and the hand-over is
    // not dialled at all and its row is left as it was.
    zkTel.ClearCalls();
    line = LineState{};
    FreeLine(3, 1);
    const std::int32_t id = AddRow(Row("777"));
    line.hCall = 42;
    Place(3, id);
    EXPECT_TRUE(Calls("LineMakeCall").empty());
    EXPECT_EQ(Column(id, "CallRetriesLeft"), "2");
}

TEST(LineSelectionText, TagsFromListsAndElements) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},          {"1, 2 ,3", "<1><2><3>"},
        {"4;5", "<4><5>"}, {"1,2;3", "<1,2><3>"},
        {"7", "<7>"},      {"<LineId>2</LineId><lineid>9</LINEID>", "<2><9>"},
        {"<LineId>2", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(LineIdListToTags(in), out) << in;
    EXPECT_EQ(DigitsOnly("+1 (800) 555-01x2"), "1800555012");
}

class FreeLineSearch : public DialoutTest {};

TEST_F(FreeLineSearch, FindsAndReservesTheLowestAllowedLine) {
    FreeLine(10, 1);
    FreeLine(11, 2);
    FreeLine(12, 3);
    struct Case {
        const char* selection;
        std::int16_t found;
    } cases[] = {
        {"", 10},
        {"3", 12},
        {"<2>", 11},
        {"dxxxB1C3", 12},
        {"x,dtiB1T2,y", 11},
        // A name is a whole word: dtiB1T10 names no line here.
        {"dtiB1T10", -1},
        {"9", -1},
    };
    for (const Case& c : cases) {
        for (std::int16_t id : {10, 11, 12}) e.lineState[id].iDialoutReadyToDialout = 1;
        std::string sel = c.selection;
        EXPECT_EQ(DialoutFindFreeLine(e, sel), c.found) << c.selection;
        EXPECT_EQ(sel, "," + std::string(c.selection) + ",");
        for (std::int16_t id : {10, 11, 12})
            EXPECT_EQ(e.lineState[id].iDialoutReadyToDialout, id == c.found ? 2 : 1) << c.selection << " " << id;
    }
    // Busy, reserved and forbidden lines are passed over.
    e.lineState[10].iDialoutReadyToDialout = 0;
    e.lineState[11].iDialoutReadyToDialout = 2;
    e.lineState[12].iDialoutOkOnThisLine = 0;
    std::string any;
    EXPECT_EQ(DialoutFindFreeLine(e, any), -1);
    DialoutReleaseLine(e.lineState[11]);
    EXPECT_EQ(e.lineState[11].iDialoutReadyToDialout, 1);
}

// A calling line's values are put into the selection before the search;
// without a calling line (the automation class) the selection is taken as
// given.
TEST_F(FreeLineSearch, TheCallingLinesValuesChooseTheLine) {
    FreeLine(10, 1);
    FreeLine(12, 3);
    LineContext caller(e, e.lineState[1], 1);
    caller.StoreResult("Lines", "3");
    std::string sel = "$RV[Lines]";
    EXPECT_EQ(DialoutFindFreeLine(caller, sel), 12);
    EXPECT_EQ(sel, ",3,");
    EXPECT_EQ(e.lineState[12].iDialoutReadyToDialout, 2);
    EXPECT_EQ(e.lineState[10].iDialoutReadyToDialout, 1);

    std::string asGiven = "$RV[Lines]";
    EXPECT_EQ(DialoutFindFreeLine(e, asGiven), -1);
    EXPECT_EQ(asGiven, ",$RV[Lines],");
    EXPECT_EQ(e.lineState[10].iDialoutReadyToDialout, 1);
}

TEST_F(FreeLineSearch, SelectionFilesOnlyFromTheProgramFolder) {
    folder.WriteFile("data\\lines.txt", "1,2\r\n<LineId>5</LineId>\r\n");
    EXPECT_EQ(LineSelectionFromText(e, "data\\lines.txt"), "<1><2><5>");
    const std::string outside = fs::temp_directory_path() / ("dialout-lines-" + std::to_string(::getpid()) + ".txt");
    { std::ofstream(outside) << "7\n"; }
    EXPECT_EQ(LineSelectionFromText(e, outside), "");
    EXPECT_EQ(LineSelectionFromText(e, "data\\..\\..\\x.txt"), "");
    fs::remove(outside);
}

class DialerMembers : public DialoutTest {
protected:
    hvipc::Value Call(const std::string& member, hvipc::Values args) { return link.Invoke(member, args); }
    std::vector<std::string> events;
    CommandLink link{e, [this](std::int32_t id, const std::string& type, std::int32_t, const std::string& data) {
                         events.push_back(std::to_string(id) + " " + type + " " + data);
                     }};
};

TEST_F(DialerMembers, MakeCallPlacesOnAFreeLineOrSaysWhyNot) {
    CreateEventNotifier(e);
    link.Class_Initialize();
    FreeLine(3, 1);
    FreeLine(4, 2);
    Call("Events_ListenStart", {hvipc::Value(-1)});
    EXPECT_EQ(Call("Dialer_MakeCall", {hvipc::Value("555"), hvipc::Value("9"), hvipc::Value(""), hvipc::Value("")})
                  .AsString(),
              "ERROR: no free line. selection=[<9>]");
    EXPECT_EQ(Call("Dialer_MakeCall", {hvipc::Value("555"), hvipc::Value(""), hvipc::Value("x7"), hvipc::Value("")})
                  .AsString(),
              "ERROR: invalid sBridgeAfterDialing=[x7]");
    EXPECT_TRUE(Calls("LineMakeCall").empty());
    EXPECT_EQ(
        Call("Dialer_MakeCall", {hvipc::Value("555"), hvipc::Value(""), hvipc::Value(""), hvipc::Value("")}).AsString(),
        "3");
    EXPECT_EQ(e.lineState[3].iState, st::WAIT_AFTER_DIALING_OUT);
    EXPECT_EQ(e.lineState[3].iConferenceOtherLegLid, -1);
    EXPECT_EQ(e.timerLib.LineTimer[3].eventCode, ev::TIMEOUT_HANGUP);
    EXPECT_EQ(e.timerLib.LineTimer[3].ticks, 36000);
    EXPECT_EQ(Calls("LineMakeCall"),
              (std::vector<std::string>{"LineMakeCall(3, 0, \"555\", \"\", 0, 0, 0, \"\", \"\")"}));
    EXPECT_EQ(events, (std::vector<std::string>{"3 MAKECALL 555"}));
    EXPECT_EQ(Call("Dialer_MakeCall", {hvipc::Value("556"), hvipc::Value("2"), hvipc::Value("7"), hvipc::Value("")})
                  .AsString(),
              "4");
    EXPECT_EQ(e.lineState[4].iState, st::XFER_8_WAIT_END_CALL_OUT_LEG);
    EXPECT_EQ(e.lineState[4].iConferenceOtherLegLid, 7);
    // A refused call hangs the line up and says so.
    e.lineState[4] = LineState{};
    FreeLine(4, 2);
    zkTel.Answer("LineMakeCall", "ERROR busy board");
    EXPECT_EQ(
        Call("Dialer_MakeCall", {hvipc::Value("557"), hvipc::Value(""), hvipc::Value(""), hvipc::Value("")}).AsString(),
        "ERROR: MakeCallEx returned ERROR busy board");
    EXPECT_EQ(e.lineState[4].iDialoutReadyToDialout, 1);
    EXPECT_EQ(e.lineState[4].strDialoutPhoneNumber, "");
    // The line members.
    e.lineState[3].lCallState = 1;
    EXPECT_EQ(Call("Line_State", {hvipc::Value(3)}).AsString(), "IDLE");
    EXPECT_EQ(Call("Line_State_CallState", {hvipc::Value(3)}).AsString(), "IDLE");
    EXPECT_EQ(Call("Line_State", {hvipc::Value(5000)}).AsString(), "");
    EXPECT_EQ(Call("Line_State_CurrentModule", {hvipc::Value(3)}).AsString(), "");
    // 0 names device 1's line, -1 every opened line.
    Mark();
    EXPECT_EQ(Call("Line_Hangup", {hvipc::Value(0)}).AsString(), "");
    EXPECT_EQ(hvtesting::FindLines(LogSince(), "HangupCall_Common").size(), 1u);
    EXPECT_FALSE(hvtesting::FindLines(LogSince(), "  3 ").empty());
    Mark();
    EXPECT_EQ(Call("Line_Hangup", {hvipc::Value(-1)}).AsString(), "");
    EXPECT_EQ(hvtesting::FindLines(LogSince(), "HangupCall_Common").size(), 2u);
    ReleaseEventNotifier(e);
}

TEST_F(DialerMembers, QueueAddFillsTheClientsDefaultsAndKeepsTenDigitTimes) {
    hvipc::Values args = {hvipc::Value("4444"),     hvipc::Value(static_cast<std::int64_t>(3001010000)),
                          hvipc::Value(0),          hvipc::Value(2359),
                          hvipc::Value(""),         hvipc::Value(""),
                          hvipc::Value(1),          hvipc::Value(""),
                          hvipc::Value("x.hvs"),    hvipc::Value(""),
                          hvipc::Value("[a]{'b'}"), hvipc::Value(30),
                          hvipc::Value(0),          hvipc::Value(5),
                          hvipc::Value(""),         hvipc::Value(""),
                          hvipc::Value("")};
    EXPECT_EQ(link.Invoke("Dialer_OutDialQueAdd", args).AsString(), "");
    EXPECT_EQ(args[4].AsString(), "MoTuWeThFrSaSu");
    EXPECT_EQ(args[15].AsString(), "none");
    hvdb::Recordset rs = Dialout(e).queue.Database().OpenRecordset(
        "SELECT ActivateTime, DaysCallAllowed, Options, RV, Script, LineSelection FROM CallQue");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Field(0).toInt64(), 3001010000);
    EXPECT_EQ(rs.Field(1).toText(), "MoTuWeThFrSaSu");
    EXPECT_EQ(rs.Field(2).toText(), "none");
    EXPECT_EQ(rs.Field(3).toText(), "[a]{b}");
    EXPECT_EQ(rs.Field(4).toText(), "x.hvs");
    EXPECT_EQ(rs.Field(5).toText(), ",,");
}

// What a client may not queue fails the call with nothing queued: a time
// beyond 64 bits overflows (it was stored as the smallest number, due at
// once), and a number holding a line break or another control character is
// refused (it would forge lines of the result files).
TEST_F(DialerMembers, QueueAddRefusesAnOverflowingTimeAndControlCharactersInTheNumber) {
    struct Case {
        hvipc::Value number, activate;
        int error; // 0: queued
    } cases[] = {
        {hvipc::Value("4444"), hvipc::Value(1e30), vbrt::errOverflow},
        {hvipc::Value("4444"), hvipc::Value(-1e30), vbrt::errOverflow},
        {hvipc::Value("4444"), hvipc::Value("1E+30"), vbrt::errOverflow},
        {hvipc::Value("4444"), hvipc::Value(std::nan("")), vbrt::errOverflow},
        {hvipc::Value("4444\r\n0314 09:30  forged"), hvipc::Value(0), vbrt::errInvalidCall},
        {hvipc::Value("44\n44"), hvipc::Value(0), vbrt::errInvalidCall},
        {hvipc::Value("44\t44"), hvipc::Value(0), vbrt::errInvalidCall},
        {hvipc::Value("44\x7f"), hvipc::Value(0), vbrt::errInvalidCall},
        {hvipc::Value("9,555 1234"), hvipc::Value(3001010000.0), 0},
        {hvipc::Value("4444"), hvipc::Value("3001010000"), 0},
    };
    long queued = 0;
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = "case " + std::to_string(++n);
        hvipc::Values args = {
            c.number,         c.activate,       hvipc::Value(0),  hvipc::Value(2359),    hvipc::Value(""),
            hvipc::Value(""), hvipc::Value(1),  hvipc::Value(""), hvipc::Value("x.hvs"), hvipc::Value(""),
            hvipc::Value(""), hvipc::Value(30), hvipc::Value(0),  hvipc::Value(5),       hvipc::Value(""),
            hvipc::Value(""), hvipc::Value("")};
        if (c.error == 0) {
            EXPECT_EQ(link.Invoke("Dialer_OutDialQueAdd", args).AsString(), "") << what;
            ++queued;
        } else {
            try {
                link.Invoke("Dialer_OutDialQueAdd", args);
                ADD_FAILURE() << what << " was queued";
            } catch (const hvipc::CallError& err) {
                EXPECT_EQ(err.number, c.error) << what;
            }
        }
        hvdb::Recordset rs =
            Dialout(e).queue.Database().OpenRecordset("SELECT COUNT(*), MIN(ActivateTime) FROM CallQue");
        EXPECT_EQ(rs.Field(0).toInt64(), queued) << what;
        if (queued > 0) {
            EXPECT_EQ(rs.Field(1).toInt64(), 3001010000) << what;
        }
    }
}

} // namespace
