// Hostile caller names through a script of each module that takes the name
// ($RV_CIDNAME): Play, Run VB Script, Database Query and the result logs;
// each case says what the module must do with it.
#include "HostileCallerNames.h"
#include "EngineOnFake.h"

#include "dispatch/modResultLogs.h"
#include <hvcommon/HvPaths.h>
#include <hvtesting/LogFiles.h>

#include <algorithm>

using namespace engine;

namespace {

using enginetest::HostileCallerNames;
using enginetest::ModuleWorkTest;

class HostileCallerNamesTest : public ModuleWorkTest {
protected:
    HostileCallerNamesTest() {
        AppendRV(Ctx(), "PathApp", "/opt/app");
        Line().strDirSysVoice = hvcommon::ProgramFolder() + "\\system\\voice\\";
    }
    // The name of the caller on the line, the variables kept.
    void CallFrom(const std::string& name) {
        Line().strCallerIdName = name;
        Line().iHangupCalledForThisLine = 0;
        Line().lCallState = 256;
        fake.zkTel.ClearCalls();
        lines.clear();
    }
};

// A Play of the caller's name: a name that picks a folder is refused (the
// Fail path); a tone string sends its dial characters only; any other name is
// a sound looked up in the sound places.
TEST_F(HostileCallerNamesTest, PlayKeepsToTheSoundPlacesAndDialsOnlyDialCharacters) {
    for (const auto& c : HostileCallerNames()) {
        SCOPED_TRACE(c.name);
        Load("[P]\r\nType=Play\r\nPlayFile1=$RV_CIDNAME\r\non {fail} goto [No]\r\nPosition=1,1\r\n");
        AppendRV(Ctx(), "PathApp", "/opt/app");
        CallFrom(c.name);
        Run("P");
        const auto starts = fake.zkTel.CallTexts("PlayStart");
        if (c.play.empty()) {
            EXPECT_TRUE(starts.empty());
            EXPECT_TRUE(Logged("sound name refused")) << AllLines();
            EXPECT_EQ(Current(), "No");
            continue;
        }
        ASSERT_EQ(starts.size(), 1u) << AllLines();
        if (c.play.rfind("tones:", 0) == 0)
            EXPECT_EQ(starts[0].find("PlayStart(1, \"" + c.play.substr(6) + "\","), 0u) << starts[0];
        else {
            // Each name of the list (a ";" or "," of the name makes more) is
            // looked up in the sound places; none is there.
            const std::size_t open = starts[0].find('"'), close = starts[0].find("\",", open + 1);
            std::string list = starts[0].substr(open + 1, close - open - 1) + ",";
            for (std::size_t at = 0; at < list.size(); at = list.find(',', at) + 1)
                EXPECT_EQ(list.substr(at, list.find(',', at) - at), Line().strDirSysVoice + "SoundFileNotFound.wav");
        }
        EXPECT_EQ(starts[0].find("/opt/app"), std::string::npos);
        EXPECT_EQ(Current(), "P");
    }
}

// A Run VB Script that uses the name in a string, as a bare value, in a
// bracketed name and after a Rem: the script gets the name as data and runs
// none of it.
TEST_F(HostileCallerNamesTest, RunVbScriptGetsTheNameAsDataOnly) {
    const std::string result = folder.Root() + "/HVRUNRESULT_1.TXT";
    for (const auto& c : HostileCallerNames()) {
        SCOPED_TRACE(c.name);
        Load("[Vbs]\r\nType=Run VB Script\r\nVbsWait=1\r\nVbScript=\r\n"
             "Function Shown(s)\r\nShown = Replace(Replace(s, vbCr, \"<CR>\"), vbLf, \"<LF>\")\r\nEnd Function\r\n"
             "Set f = CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(\"" +
             result +
             "\", True)\r\n"
             "f.WriteLine \"OK\"\r\n"
             "f.WriteLine Shown(\"$RV_CIDNAME\") & \"|\" & Shown($RV_CIDNAME) & \"|\" & [$RV_CIDNAME]\r\n"
             "Rem$RV_CIDNAME\r\n"
             "f.Close\r\n"
             "VbsHoldPlay=\r\non {success} goto [Yes]\r\non {fail} goto [No]\r\nPosition=1,1\r\n");
        CallFrom(c.name);
        Run("Vbs");
        WaitForTask();
        Poll();
        EXPECT_EQ(Current(), "Yes") << AllLines();
        std::string shown;
        for (char ch : c.name) shown += ch == '\r' ? std::string("<CR>") : ch == '\n' ? "<LF>" : std::string(1, ch);
        EXPECT_EQ(Rv("Vbs"), shown + "|" + shown + "|");
        EXPECT_FALSE(Exists("pwned"));
    }
}

// A Database Query that stores the name and reads it back: the name is one
// value, wherever the template puts it.
TEST_F(HostileCallerNamesTest, DatabaseQueryBindsTheNameAsOneValue) {
    {
        hvdb::Database db = e.wsJet->CreateDatabase(folder.Path("Scripts\\people.mdb"));
        db.Execute("CREATE TABLE People (Name TEXT, Pin TEXT)");
    }
    long rows = 0;
    for (const auto& c : HostileCallerNames()) {
        SCOPED_TRACE(c.name);
        Load("[Ins]\r\nType=Database Query\r\nDbDatabase=people.mdb\r\nDbConnectString=\r\n"
             "DbSql=INSERT INTO People (Name, Pin) VALUES ('$RV_CIDNAME', $RV_CIDNAME)\r\n"
             "on {success} goto [Sel]\r\non {fail} goto [No]\r\nPosition=1,1\r\n"
             "[Sel]\r\nType=Database Query\r\nDbDatabase=people.mdb\r\nDbConnectString=\r\n"
             "DbSql=SELECT Name, Pin FROM People WHERE Name = \"$RV_CIDNAME\" AND Pin = $RV_CIDNAME\r\n"
             "on {success} goto [Yes]\r\non {fail} goto [No]\r\nPosition=1,2\r\n");
        CallFrom(c.name);
        Run("Ins");
        EXPECT_EQ(Current(), "Yes") << AllLines();
        EXPECT_EQ(Rv("Sel_RowCount"), "1");
        EXPECT_EQ(Rv("Sel_1_1"), c.name);
        EXPECT_EQ(Rv("Sel_2_1"), c.name);
        ++rows;
    }
    hvdb::Database db = e.wsJet->OpenDatabase(folder.Path("Scripts\\people.mdb"));
    EXPECT_EQ(db.OpenRecordset("SELECT count(*) FROM People").Field(0).toInt64(), rows);
}

// The fields of one CSV record as RFC 4180 reads them.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            out.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

long CountOf(const std::string& text, char c) { return std::count(text.begin(), text.end(), c); }

// The result logs of a call with the name and one more value: one line a
// call in each, the name one field that ends where it should.
TEST_F(HostileCallerNamesTest, ResultLogsKeepTheNameToOneField) {
    int n = 0;
    for (const auto& c : HostileCallerNames()) {
        SCOPED_TRACE(c.name);
        const std::string base = "Scripts\\Log" + std::to_string(++n);
        LineRV_Clear(Ctx());
        AppendRV(Ctx(), "$RV_CIDNAME", c.name);
        AppendRV(Ctx(), "Paid", "no");
        WriteScriptLogFiles(e, base, Line().sRvList, Line().sRvCsv, Line().sRvXml);
        const auto hvl = hvtesting::ReadLines(folder.Path(base + ".hvl"));
        const auto csv = hvtesting::ReadLines(folder.Path(base + ".csv"));
        const auto xml = hvtesting::ReadLines(folder.Path(base + ".xml"));
        ASSERT_EQ(hvl.size(), 1u);
        ASSERT_EQ(csv.size(), 1u);
        ASSERT_EQ(xml.size(), 1u);
        // Two pairs: the name's value holds no bracket or brace of its own.
        EXPECT_EQ(CountOf(hvl[0], '{'), 2) << hvl[0];
        EXPECT_EQ(CountOf(hvl[0], '}'), 2) << hvl[0];
        EXPECT_EQ(hvl[0].substr(hvl[0].size() - 10), "[Paid]{no}");
        const auto fields = CsvFields(csv[0]);
        ASSERT_EQ(fields.size(), 3u) << csv[0];
        EXPECT_EQ(fields[1], "no");
        EXPECT_EQ(CountOf(xml[0], '<'), 4) << xml[0];
        EXPECT_EQ(xml[0].substr(xml[0].size() - 15), "<Paid>no</Paid>");
        EXPECT_EQ(xml[0].find('\r'), std::string::npos);
    }
}

} // namespace
