#pragma once
// The dial-out queue on the recording control: an engine with lines opened
// by hand (CallIntakeTest), its queue file opened in the temporary program
// folder, and helpers that put rows into CallQue and read them back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineOnFake.h"
#include "dialout/DialListDb.h"
#include <hvcommon/HvPaths.h>
#include <hvdb/Dao.h>

namespace enginetest {

class DialoutTest : public CallIntakeTest {
protected:
    explicit DialoutTest(const std::string& extraIni = "") : CallIntakeTest(extraIni) {
        EXPECT_EQ(engine::DialListDb_CreateWrkSpaceAndOpen(e), 0);
    }

    // A line free to dial out (device n, voice dxxxB1C<n>, network dtiB1T<n>).
    LineState& FreeLine(std::int16_t lineId, std::int16_t device) {
        LineState& line =
            OpenLine(lineId, device, "dxxxB1C" + std::to_string(device), "dtiB1T" + std::to_string(device));
        line.iDialoutOkOnThisLine = 1;
        line.iDialoutReadyToDialout = 1;
        line.iState = 900;
        return line;
    }

    // Inserts a row; its ID.
    std::int32_t AddRow(const hvcommon::CallQueRow& row) {
        EXPECT_TRUE(engine::Dialout(e).queue.Insert(row).ok());
        hvdb::Recordset rs = engine::Dialout(e).queue.Database().OpenRecordset("SELECT MAX(ID) FROM CallQue");
        return static_cast<std::int32_t>(rs.Field(0).toInt64());
    }
    static hvcommon::CallQueRow Row(const std::string& number, std::int16_t retries = 2) {
        hvcommon::CallQueRow r;
        r.PhoneNumber = number;
        r.DayTimeStop = 2359;
        r.LineSelection = ",,";
        r.Script = "Call.hvs";
        r.OnAnswerMachine = "hangup";
        r.AnswerTimeout = 60;
        r.CallRetriesLeft = retries;
        r.DelayBetweenRetries = 5;
        r.OnNotConnected = "none";
        r.EscalationCalls = "none";
        return r;
    }
    // A column of the row with that ID as text ("" when the row is gone).
    std::string Column(std::int32_t id, const std::string& column) {
        hvdb::Recordset rs = engine::Dialout(e).queue.Database().OpenRecordset(
            "SELECT " + column + " FROM CallQue WHERE ID = ?", std::vector<hvdb::Value>{static_cast<int>(id)});
        return rs.Eof() ? "" : rs.Field(0).toText();
    }
    long RowCount() {
        hvdb::Recordset rs = engine::Dialout(e).queue.Database().OpenRecordset("SELECT COUNT(*) FROM CallQue");
        return static_cast<long>(rs.Field(0).toInt64());
    }
    // The lines of a file of the program folder (none when it is missing).
    std::vector<std::string> FileLines(const std::string& designPath) {
        std::ifstream in(hvcommon::ToFsPath(designPath));
        std::vector<std::string> out;
        std::string l;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(l);
        }
        return out;
    }
};

} // namespace enginetest
