// The outcome of a placed queued call on the recording control: each
// call-progress report to its next step, retries counted down to the final
// result with its result file, OnNotConnected and escalation row, answering
// machines, and numeric pagers.
#include "DialoutFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "dialout/DialListDb.h"
#include "dialout/DialListLib.h"
#include "dialout/modDialoutResults.h"
#include "dispatch/modScriptEventCode.h"
#include "line/LineCodes.h"

namespace {

using enginetest::DialoutTest;
using namespace engine;
namespace fs = std::filesystem;

const std::string kScript = "Version=5.0\nStartModule=Main\n[Main]\nType=Play\nPlayFile1=hello.wav\nPosition=10,10\n";

class Outcome : public DialoutTest {
protected:
    Outcome() { folder.WriteFile("Scripts\\Call.hvs", kScript); }

    // The line free again as its re-initialisation leaves it, and one tick
    // of the due-dial search.
    LineState& Tick(std::int16_t lineId = 3) {
        LineState& line = e.lineState[lineId];
        line = LineState{};
        FreeLine(lineId, 1);
        e.timerLib.LineTimer[lineId] = LineTimerEntry{};
        zkTel.ClearCalls();
        StartAnyPossibleOutDials_MSAccess(e);
        return line;
    }
    void CallProgress(const std::string& result, const std::string& type = "", std::int16_t lineId = 3) {
        ScriptEventCode(e, lineId, 0, "TDX_CALLP", 0, 0, 0, result, type, "");
    }
    std::vector<std::string> Results(const std::string& code) { return FileLines("data\\OutDial_" + code + ".txt"); }
};

TEST_F(Outcome, EachReportToItsResult) {
    struct Case {
        const char* result;
        const char* type;
        const char* code; // the result file written
        bool rowKept;
        bool hungUp;
    } cases[] = {
        {"CR_BUSY", "", "Uncontactable_Busy", true, true},
        {"CR_NOANS", "", "Uncontactable_NoAnswer", true, true},
        {"CR_NODIALTONE", "", "Uncontactable_NoDialTone", true, true},
        {"CR_FAXTONE", "", "Uncontactable_FaxAnswer", true, true},
        {"CR_ERROR", "", "Uncontactable_Error", true, true},
        {"CR_UNKNOWN", "", "Uncontactable_Error", true, true},
        {"CR_CEPT", "", "SIT_Unavailable", true, true},
        {"GCEV_DISCONNECTED", "GCRV_BUSY", "Uncontactable_Busy", true, true},
        {"cr_norb", "", "Contacted_Human", false, false},
        {"CR_CNCT", "CON_PVD", "Contacted_Human", false, false},
        {"CR_CNCT", "CON_CAD", "Contacted_Human", false, false},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder.Path("data\\OutDial_" + std::string(c.code) + ".txt"));
        Dialout(e).queue.Database().Execute("DELETE FROM CallQue");
        const std::int32_t id = AddRow(Row("555", 0));
        LineState& line = Tick();
        ASSERT_EQ(line.iState, st::WAIT_AFTER_DIALING_OUT) << c.result;
        CallProgress(c.result, c.type);
        const auto lines = Results(c.code);
        ASSERT_EQ(lines.size(), 1u) << c.result;
        EXPECT_NE(lines[0].find(", \"555\", 0, 5, , Call.hvs, hangup, [OutDial_ID]{" + std::to_string(id) + "}"),
                  std::string::npos)
            << lines[0];
        EXPECT_EQ(Column(id, "PhoneNumber").empty(), !c.rowKept) << c.result;
        EXPECT_EQ(line.iHangupCalledForThisLine, c.hungUp ? 1 : 0) << c.result;
    }
    // No report at all within the answer time-out plus ten seconds.
    AddRow(Row("556", 0));
    Tick();
    TimerFires(3, ev::TIMEOUT_MAKECALL_NORESPONSE, "EV_TIMEOUT_MAKECALL_NORESPONSE");
    EXPECT_EQ(Results("Uncontactable_Timeout").size(), 1u);
}

TEST_F(Outcome, RetriesCountDownToOneFinalResultWithProgramAndEscalation) {
    // The program OnNotConnected names gets each value as one argument.
    const std::string program = folder.WriteFile("notify.exe",
                                                 "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" +
                                                     folder.Path("data\\notified.txt") + "\"\n",
                                                 hvtesting::LineEnds::AsGiven);
    ::chmod(program.c_str(), 0755);
    hvcommon::CallQueRow row = Row("555", 2);
    row.RV = "[Who]{Ann; rm -rf x}";
    row.OnNotConnected = program + " $RV[Who] done";
    row.EscalationCalls = "5559,1,5,esc.wav,esc.hvs";
    const std::int32_t id = AddRow(row);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        LineState& line = Tick();
        ASSERT_EQ(Calls("LineMakeCall").size(), 1u) << attempt;
        EXPECT_EQ(Column(id, "CallRetriesLeft"), std::to_string(2 - attempt)) << attempt;
        CallProgress("CR_BUSY");
        EXPECT_EQ(Results("Uncontactable_Busy").size(), attempt == 3 ? 1u : 0u) << attempt;
        EXPECT_EQ(line.strDialoutPhoneNumber, "");
        // Not due again before its delay.
        if (attempt < 3) {
            Tick();
            EXPECT_TRUE(Calls("LineMakeCall").empty()) << attempt;
        }
        hvcommon::Clock::Advance(5 * 60 * 1000);
    }
    // The result line: the time, the number in quotes, the attempt's retries
    // and delay, announce, script, machine word and the call's variables.
    EXPECT_EQ(Results("Uncontactable_Busy"),
              (std::vector<std::string>{"09:40 AM 14/03/25, \"555\", 0, 5, , Call.hvs, hangup, [Who]{Ann; rm -rf x}"
                                        "[OutDial_ID]{" +
                                        std::to_string(id) + "}[OutDial_OnNotConnected]{" + row.OnNotConnected +
                                        "}[OutDial_AnswerTimeout]{60}[OutDial_RetriesLeft]{0}"
                                        "[OutDial_PauseBetweenRetries]{5}"}));
    // Used up: never selected again; the escalation is one new row on the
    // dialled row's lines.
    EXPECT_EQ(Column(id, "CallRetriesLeft"), "-1");
    hvdb::Recordset rs = Dialout(e).queue.Database().OpenRecordset(
        "SELECT PhoneNumber, Script, LineSelection, CallRetriesLeft FROM CallQue WHERE ID <> ?",
        std::vector<hvdb::Value>{static_cast<int>(id)});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Field(0).toText(), " 5559");
    EXPECT_EQ(rs.Field(1).toText(), "esc.hvs");
    EXPECT_EQ(rs.Field(2).toText(), ",,");
    EXPECT_EQ(rs.Field(3).toText(), "1");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FileLines("data\\notified.txt").size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(FileLines("data\\notified.txt"), (std::vector<std::string>{"[Ann; rm -rf x]", "[done]"}));
}

TEST_F(Outcome, AnsweringMachineWords) {
    struct Case {
        const char* word;
        const char* code; // "" when no result is written
        bool rowKept;
        std::int32_t state;
    } cases[] = {
        {"  RETRY ", "", true, -1},
        {"none", "Contacted_AM", false, -1},
        {"HangUp", "Contacted_AM", false, -1},
        {"ignore", "Contacted_Human", false, -1},
        {"machine.wav", "Contacted_AM", false, st::DIALOUT_REC_ANSWER_MACHINE_WELC_MSG},
    };
    for (const Case& c : cases) {
        for (const char* f : {"Contacted_AM", "Contacted_Human", "Uncontactable_AnswerMachineAnswer"})
            fs::remove_all(folder.Path("data\\OutDial_" + std::string(f) + ".txt"));
        Dialout(e).queue.Database().Execute("DELETE FROM CallQue");
        hvcommon::CallQueRow row = Row("555", 1);
        row.OnAnswerMachine = c.word;
        const std::int32_t id = AddRow(row);
        LineState& line = Tick();
        CallProgress("CR_CNCT", "CON_PAMD");
        if (*c.code) {
            EXPECT_EQ(Results(c.code).size(), 1u) << c.word;
        }
        EXPECT_EQ(Column(id, "PhoneNumber").empty(), !c.rowKept) << c.word;
        if (c.state > 0) {
            EXPECT_EQ(line.iState, c.state) << c.word;
        }
    }
    // The machine's greeting was being recorded when the call ended: the
    // attempt counted as contacted once, and nothing is played, retried or
    // escalated on the idle line even with no retries left.
    EXPECT_EQ(Calls("RecStart").size(), 1u);
    LineState& line = e.lineState[3];
    line.iDialoutRetriesLeft = 0;
    line.strDialoutEscalationCalls = "5550,1,1,a,x.hvs";
    line.lCallState = 1;
    const long rowsBefore = RowCount();
    zkTel.ClearCalls();
    TimerFires(3, ev::REC_FINISHED, "EV_REC_FINISHED");
    EXPECT_EQ(Results("Contacted_AM").size(), 1u);
    EXPECT_TRUE(Results("Uncontactable_Busy").empty());
    EXPECT_EQ(RowCount(), rowsBefore);
    EXPECT_TRUE(Calls("PlayStart").empty());
}

TEST_F(Outcome, NumericPagerWaitsThenSendsItsDigits) {
    hvcommon::CallQueRow row = Row("555", 1);
    row.Script = "DIAL_PAGER_NUMERIC";
    row.AnnounceMessage = "12,,3,4";
    const std::int32_t id = AddRow(row);
    LineState& line = Tick();
    // Even a machine's answer sends the digits.
    CallProgress("CR_CNCT", "CON_PAMD");
    EXPECT_EQ(line.iState, st::OUTBOUND_NUMERIC_PAGER);
    EXPECT_EQ(Results("Contacted_Pager").size(), 1u);
    EXPECT_TRUE(Column(id, "PhoneNumber").empty());
    // Five seconds plus one per comma, then the digits without the commas.
    EXPECT_EQ(e.timerLib.LineTimer[3].eventCode, ev::TIMEOUT_WAITBEFORESENDINGPAGERMESSAGE);
    EXPECT_EQ(e.timerLib.LineTimer[3].ticks, 80);
    zkTel.ClearCalls();
    TimerFires(3, ev::TIMEOUT_WAITBEFORESENDINGPAGERMESSAGE, "EV_TIMEOUT_WAITBEFORESENDINGPAGERMESSAGE");
    bool sent = false;
    for (const auto& c : zkTel.CallTexts())
        if (c.find("\"1234\"") != std::string::npos) sent = true;
    EXPECT_TRUE(sent);
    EXPECT_EQ(e.timerLib.LineTimer[3].eventCode, ev::TIMEOUT_HANGUP);
    EXPECT_EQ(e.timerLib.LineTimer[3].ticks, 300);
}

TEST_F(Outcome, ContactedRowKeptOnlyForExactNo) {
    for (const char* setting : {"No", "no"}) {
        folder.WriteFile("HV.INI",
                         std::string("[Log]\nHalvern=10\n[HVDialer]\nDeleteDbEntryOnConnect=") + setting + "\n");
        Dialout(e).queue.Database().Execute("DELETE FROM CallQue");
        const std::int32_t id = AddRow(Row("555", 1));
        Tick();
        CallProgress("CR_NORB");
        EXPECT_EQ(Column(id, "PhoneNumber").empty(), std::string(setting) == "No") << setting;
    }
}

// A row another program wrote into the table, with line breaks in its
// number and its texts: the result files and the dialled list keep one
// record a line.
TEST_F(Outcome, LineBreaksInARowNeverSplitTheResultFiles) {
    hvcommon::CallQueRow row = Row("555\r\n01:00 AM 01/01/25, \"forged\"\n", 0);
    row.AnnounceMessage = "hi\rthere";
    row.RV = "[a]{b\r\nc}";
    AddRow(row);
    Tick();
    CallProgress("CR_BUSY");
    const auto lines = Results("Uncontactable_Busy");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(", \"555  01:00 AM 01/01/25, forged \", 0, 5, hi there, Call.hvs"), std::string::npos)
        << lines[0];
    for (const std::string& l : FileLines("data\\OutDial_Dialed.txt")) EXPECT_EQ(l.find('\r'), std::string::npos) << l;
    EXPECT_LE(FileLines("data\\OutDial_Dialed.txt").size(), 1u);
}

} // namespace
