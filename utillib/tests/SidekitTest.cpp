// The utility class as scripts reach it: created by its ProgID through the
// script control (the library copied into a temporary program folder and
// registered there) and through hvscript run as a program.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include <hvtesting/LogFiles.h>
#include <hvtesting/Processes.h>
#include <hvtesting/TempProgramFolder.h>
#include <vbscript/RegisteredClasses.h>
#include <vbscript/ScriptControl.h>

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* expression;
    const char* expected; // the value as text, or "error N"
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

void MakeFile(const std::string& path, const std::string& text = "x") {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// The lines of the library's trace files in the program folder's log folder.
std::vector<std::string> LibraryLog(const std::string& root) {
    std::vector<std::string> lines;
    if (!fs::is_directory(root + "/log")) return lines;
    for (const auto& e : fs::directory_iterator(root + "/log")) {
        const std::string name = e.path().filename().string();
        if (name.size() > 6 && name.substr(name.size() - 6) == "sk.txt")
            for (const std::string& l : hvtesting::ReadLines(e.path().string())) lines.push_back(l);
    }
    return lines;
}

class SidekitControl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new hvtesting::TempProgramFolder;
        library_ = folder_->Root() + "/libSidekit.so";
        fs::copy_file(SIDEKIT_PATH, library_);
        std::string error;
        ASSERT_TRUE(vbscript::RunLibraryRegistration(library_, false, &error)) << error;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    void SetUp() override {
        sc_.SetUseSafeSubset(false);
        ASSERT_TRUE(sc_.AddCode("Set o = CreateObject(\"Sidekit_Library.Sidekit\")")) << sc_.Error().Description;
    }

    std::string Root() const { return folder_->Root(); }

    // The expression's value as text, or "error N".
    std::string Eval(const std::string& expression) {
        vbscript::Variant v = sc_.Eval(expression);
        if (sc_.Error().Number != 0) {
            std::string r = "error " + std::to_string(sc_.Error().Number);
            sc_.Error().Clear();
            return r;
        }
        return vbscript::DisplayString(v);
    }

    void Run(const std::string& code) {
        ASSERT_TRUE(sc_.ExecuteStatement(code)) << code << "\n" << sc_.Error().Description;
    }

    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    }

    static hvtesting::TempProgramFolder* folder_;
    static std::string library_;
    vbscript::ScriptControl sc_;
};

hvtesting::TempProgramFolder* SidekitControl::folder_ = nullptr;
std::string SidekitControl::library_;

TEST_F(SidekitControl, TimeAndDateConversionsAtTheirEdges) {
    Check({
        {"o.Sec2Time(3909)", "1h 05m 09s"},
        {"o.Sec2Time(3909, False, True)", "1h 05m"},
        {"o.Sec2Time(3909, True)", "1:05:09"},
        {"o.Sec2Time(3909, True, True)", "1:05"},
        {"o.Sec2Time(0)", "0h 00m 00s"},
        {"o.Sec2Time(0, True)", "0:00:00"},
        {"o.Sec2Time(-61, True)", "-0:01:01"},
        {"o.Sec2Time(90000)", "25h 00m 00s"},
        {"o.Sec2Time(59, , True)", "0h 00m"},
        {"o.Sec2Time(-2147483647, True)", "-596523:14:07"},
        {"o.Sec2Time(-2147483647 - 1)", "error 6"},
        {"o.Time2Sec(\"1:05:09\")", "3909"},
        {"o.Time2Sec(\"1:05\")", "3900"},
        {"o.Time2Sec(\"25:00\")", "90000"},
        {"o.Time2Sec(\"1h05m09s\")", "3909"},
        {"o.Time2Sec(\"1h05m\")", "3900"},
        {"o.Time2Sec(\"1:5:09\")", "9999999"},
        {"o.Time2Sec(\"90\")", "9999999"},
        {"o.Time2Sec(\"\")", "0"},
        {"o.Time2Sec(\"abc:00\")", "9999999"},
        {"o.Time2Sec(\"999999:00\")", "9999999"}, // beyond 32 bits
        {"o.nDaysInMonth(2, 2000)", "29"},
        {"o.nDaysInMonth(2, 1900)", "28"},
        {"o.nDaysInMonth(13, 1999)", "31"},
        {"o.nDaysInMonth(2, 24)", "29"}, // two-digit year: 2024
        {"o.nDaysInMonth(0, 2026)", "31"}, // December 2025
        {"o.IsTime(\"12:30\")", "True"},
        {"o.IsTime(\"7:05\")", "True"},
        {"o.IsTime(\":30\")", "True"},
        {"o.IsTime(\"99:59:59\")", "True"},
        {"o.IsTime(\"12:60\")", "False"},
        {"o.IsTime(\"1:2:30\")", "False"},
        {"o.IsTime(\"12.30\")", "False"},
        {"o.IsTime(\"\")", "False"},
        {"o.IsTime(\"30\")", "False"},
        {"o.CTime(#3/13/2026 14:25:30#)", "2:25:30 PM"},
        {"CDbl(o.CTime(#3/13/2026 14:25:30#)) < 1", "True"},
        {"o.DateTime2Date(#3/13/2026 14:25:30#)", "3/13/2026"},
        {"o.AddTime2Date(#8:15:00#, #3/13/2026 23:00:00#)", "3/13/2026 8:15:00 AM"},
        // An afternoon time and a time that carries a date add their hours.
        {"o.AddTime2Date(#1:30:00 PM#, #3/13/2026#)", "3/13/2026 1:30:00 PM"},
        {"o.AddTime2Date(#1/2/2020 18:00:00#, #3/13/2026#)", "3/13/2026 6:00:00 PM"},
        {"o.DateTime2Date(#12/31/9999 23:59:59#)", "12/31/9999"},
        {"o.AddTime2Date(#23:59:59#, #12/31/9999#)", "12/31/9999 11:59:59 PM"},
    });
}

TEST_F(SidekitControl, ValueChecks) {
    Check({
        {"o.IsLong(\"12\")", "True"},
        {"o.IsLong(2.5)", "True"},
        {"o.IsLong(Empty)", "True"},
        {"o.IsLong(\"abc\")", "False"},
        {"o.IsLong(Null)", "False"},
        {"o.IsLong(3000000000)", "False"},
        {"o.IsLong(2147483647.4)", "True"},
        {"o.IsLong(2147483647.5)", "False"}, // rounds to 2147483648
        {"o.IsInteger(40000)", "False"},
        {"o.IsInteger(-32768)", "True"},
        {"o.IsInteger(32767.5)", "False"},
        {"o.IsInteger(\"12\")", "True"},
        {"o.IsNumeric(\"\")", "False"},
        {"o.IsNumeric(\"1e3\")", "True"},
        {"o.IsNumeric(\" 12 \")", "True"},
        {"o.IsNumeric(Null)", "False"},
        {"o.IsNumeric(Array(1))", "False"},
    });
    for (int i = 0; i < 20; ++i) {
        std::string id = Eval("o.RndId()");
        long n = std::stol(id);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 2L * 214748364);
    }
}

TEST_F(SidekitControl, SortsTheCallersArrayInPlace) {
    struct Sort {
        const char* array;
        const char* call;
        const char* result;
        const char* after; // the elements joined with "," and their types
    };
    const std::vector<Sort> cases = {
        {"Array(3, 1, 2)", "o.SortArray(a)", "True", "1,2,3"},
        {"Array(3, 1, 2)", "o.SortArray(a, True)", "True", "3,2,1"},
        {"Array(\"10\", \"9\", \"100\")", "o.SortArray(a)", "True", "9,10,100"},
        {"Array(\"b\", \"A\", \"a\")", "o.SortArray(a)", "True", "A,a,b"},
        {"Array(10, \"x\", 2)", "o.SortArray(a)", "True", "2,10,x"},
        {"Array(10, \"x\", 2)", "o.SortArray(a, True)", "True", "x,10,2"},
        {"Array(\"\", 3, 1)", "o.SortArray(a)", "True", ",1,3"},
        {"Array(3, \"\", 1)", "o.SortArray(a)", "False", "3,,1"},
        {"Array()", "o.SortArray(a)", "True", ""},
    };
    for (const Sort& s : cases) {
        Run("a = " + std::string(s.array));
        EXPECT_EQ(Eval(s.call), s.result) << s.array;
        EXPECT_EQ(Eval("Join(a, \",\")"), s.after) << s.array;
    }
    // Null: the numeric sort cannot convert it and stops; the mixed sort
    // never swaps it.
    Run("a = Array(2, Null, 1)");
    EXPECT_EQ(Eval("o.SortArray(a)"), "False");
    EXPECT_EQ(Eval("a(0) & \"|\" & IsNull(a(1)) & \"|\" & a(2)"), "2|True|1");
    Run("a = Array(\"b\", Null, \"a\", \"c\", \"b\")");
    EXPECT_EQ(Eval("o.SortArray(a)"), "True");
    EXPECT_EQ(Eval("a(0) & \"|\" & IsNull(a(1)) & \"|\" & a(2) & a(3) & a(4)"), "b|True|abc");
    // Numeric texts stay texts; only their places change.
    Run("a = Array(\"10\", \"9\")");
    EXPECT_EQ(Eval("o.SortArray(a) And TypeName(a(0)) = \"String\""), "True");
    // An array that does not start at 0 (as another program's arrays may)
    // is sorted whole.
    Run("Dim d(3): d(0) = 4: d(1) = 3: d(2) = 2: d(3) = 1");
    EXPECT_EQ(Eval("o.SortArray(d)"), "True");
    EXPECT_EQ(Eval("Join(d, \",\")"), "1,2,3,4");
    EXPECT_EQ(Eval("o.SortArray(5)"), "error 13");
    // A value, not a variable: the caller's array stays as it was.
    Run("a = Array(2, 1)");
    EXPECT_EQ(Eval("o.SortArray((a))"), "True");
    EXPECT_EQ(Eval("Join(a, \",\")"), "2,1");
}

TEST_F(SidekitControl, WritesBackIntoTheCallersVariables) {
    const std::string base = Root() + "/wb";
    Run("t = \"  1:05  \": n = o.Time2Sec(t)");
    EXPECT_EQ(Eval("n & \"|\" & t & \"|\""), "3900|1:05|");
    Run("t = \"  1:05  \": n = o.Time2Sec((t))");
    EXPECT_EQ(Eval("t"), "  1:05  ");
    Run("p = \"" + base + "/a/b\": r = o.CheckDir(p)");
    EXPECT_EQ(Eval("r & \"|\" & p"), "True|" + base + "/a/b/");
    EXPECT_TRUE(fs::is_directory(base + "/a/b"));
    EXPECT_EQ(Eval("o.CheckDir(p)"), "False"); // all there now
    Run("p = \"" + base + "/a\": r = o.DirExist(p)");
    EXPECT_EQ(Eval("r & \"|\" & p"), "True|" + base + "/a/");
    Run("p = \"" + base + "/a   \": o.KillDir p");
    EXPECT_EQ(Eval("p"), base + "/a/");
    EXPECT_FALSE(fs::exists(base + "/a"));
    // A path with a final separator and blanks after it is left as it is.
    Run("p = \"" + base + "/gone/  \": o.KillDir p");
    EXPECT_EQ(Eval("p"), base + "/gone/  ");
    // A path without a separator gains a "\", as on Windows; the folder is the
    // same one.
    const std::string cwd = fs::current_path().string();
    fs::current_path(Root());
    Run("p = \"data\": r = o.DirExist(p): q = \"\": s = o.DirExist(q)");
    EXPECT_EQ(Eval("r & \"|\" & p & \"|\" & s & \"|\" & q"), "True|data\\|True|\\");
    Run("p = \"newdir\": r = o.KillDir(p)");
    EXPECT_EQ(Eval("p"), "newdir\\");
    fs::current_path(cwd);
    // Windows-style separators are kept in the texts written back.
    Run("p = \"" + base + "\\w\\x\": r = o.CheckDir(p)");
    EXPECT_EQ(Eval("r & \"|\" & p"), "True|" + base + "\\w\\x\\");
    EXPECT_TRUE(fs::is_directory(base + "/w/x"));
}

TEST_F(SidekitControl, FileAndFolderMethods) {
    const std::string r = Root() + "/files";
    MakeFile(r + "/deep/er/Target.TXT");
    MakeFile(r + "/a/other.txt");
    Check({
        {("o.CheckDir(\"relative/x\")"), "False"},
        {("o.CheckDir(\"\\\\server\\share\\x\")"), "False"},
        {("o.DirExist(\"" + r + "/deep\")").c_str(), "True"},
        {("o.DirExist(\"" + r + "/a/other.txt\")").c_str(), "False"},
        {("o.DirExist(\"" + r + "/missing\")").c_str(), "False"},
        {"o.DirExist(\"\")", "True"}, // the root
        {("o.FindFile(\"target.txt\", \"" + r + "\")").c_str(), (r + "/deep/er/Target.TXT").c_str()},
        {("o.FindFile(\"none.txt\", \"" + r + "\")").c_str(), ""},
        {("o.FindFile(\"other.txt\", \"" + r + "/missing\")").c_str(), ""},
        {"o.GetFileName(\"C:\\dir\\name.txt\")", "name.txt"},
        {"o.GetFileName(\"C:\\dir\\\")", ""},
        {"o.GetFileName(\"name.txt\")", "name.txt"},
        {"o.GetFileName(\"/srv/x/name.txt\")", "name.txt"},
        {("o.GetShortFileName(\"" + r + "/a/other.txt\")").c_str(), (r + "/a/other.txt").c_str()},
        {("o.GetShortFileName(\"" + r + "/a/none.txt\")").c_str(), ""},
        {"o.DriveCapacity(\"C:\")", ""},
        {"o.DriveCapacity(\"D\")", ""},
        {"o.DriveShareName()", ""},
        {"o.DriveFreeSpace(\"Q\")", "0"},
        {"o.CdOnDrive()", ""},
        {"o.CdOnDrive(\"D\")", ""},
    });
    EXPECT_EQ(Eval("o.DriveCapacity(\"c\") = o.DriveCapacity()"), "True");
    EXPECT_GT(std::stoll(Eval("o.DriveCapacity(\"c\")")), 0);
    // The free space of a large disk is held to the largest 32-bit number.
    long long freeSpace = std::stoll(Eval("o.DriveFreeSpace(\"C\")"));
    EXPECT_GT(freeSpace, 0);
    EXPECT_LE(freeSpace, 2147483647LL);
    EXPECT_TRUE(std::regex_match(Eval("o.DriveSerialNumber()"), std::regex("-?[0-9]+")));
}

TEST_F(SidekitControl, KillDirRemovesEverythingAndNeverLeavesTheFolder) {
    const std::string r = Root() + "/kill";
    const std::string outside = Root() + "/outside";
    MakeFile(outside + "/keep.txt");
    MakeFile(r + "/top/.hidden");
    MakeFile(r + "/top/sub/ro.txt");
    chmod((r + "/top/sub/ro.txt").c_str(), 0444);
    MakeFile(r + "/top/sub/deeper/x.txt");
    chmod((r + "/top/sub/deeper").c_str(), 0555);
    fs::create_symlink(outside, r + "/top/sub/link");
    fs::create_symlink(outside + "/keep.txt", r + "/top/filelink");
    Run("o.KillDir \"" + r + "/top\"");
    EXPECT_FALSE(fs::exists(r + "/top"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));

    // A link named as the folder is not followed.
    fs::create_symlink(outside, r + "/alias");
    Run("o.KillDir \"" + r + "/alias\"");
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    EXPECT_TRUE(fs::is_symlink(r + "/alias"));

    // The home folder is refused.
    MakeFile(Root() + "/home/me/notes.txt");
    {
        ScopedEnv home("HOME", Root() + "/home/me");
        Run("o.KillDir \"" + Root() + "/home/../home/me\"");
    }
    EXPECT_TRUE(fs::exists(Root() + "/home/me/notes.txt"));
    EXPECT_EQ(hvtesting::FindLines(LibraryLog(Root()), "KillDir: refused").size(), 1u);
    // Nothing named, nothing done.
    EXPECT_EQ(Eval("IsEmpty(o.KillDir(\"\"))"), "True");
}

TEST_F(SidekitControl, SendFileToRecycleBinMovesMatchesToTheTrash) {
    const std::string r = Root() + "/bin";
    ScopedEnv data("XDG_DATA_HOME", Root() + "/share");
    MakeFile(r + "/a.txt", "A");
    MakeFile(r + "/b.txt", "B");
    MakeFile(r + "/c.log", "C");
    Run("o.SendFileToRecycleBin \"" + r + "/*.txt\"");
    EXPECT_FALSE(fs::exists(r + "/a.txt"));
    EXPECT_FALSE(fs::exists(r + "/b.txt"));
    EXPECT_TRUE(fs::exists(r + "/c.log"));
    EXPECT_TRUE(fs::exists(Root() + "/share/Trash/files/a.txt"));
    auto info = hvtesting::ReadLines(Root() + "/share/Trash/info/b.txt.trashinfo");
    ASSERT_GE(info.size(), 3u);
    EXPECT_EQ(info[0], "[Trash Info]");
    EXPECT_EQ(info[1], "Path=" + fs::canonical(r).string() + "/b.txt");
    // A file of the same name goes beside the first; a missing one is left.
    MakeFile(r + "/a.txt", "A2");
    Run("o.SendFileToRecycleBin \"" + r + "/a.txt\"");
    Run("o.SendFileToRecycleBin \"" + r + "/none.txt\"");
    EXPECT_TRUE(fs::exists(Root() + "/share/Trash/files/a.txt.2"));
}

TEST_F(SidekitControl, CompactRepairDBKeepsTheData) {
    const std::string db = Root() + "/q.mdb";
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h,
                           "CREATE TABLE t(v TEXT);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                           " INSERT INTO t SELECT printf('%0500d', i) FROM n;"
                           "DELETE FROM t WHERE rowid > 10;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
    const auto before = fs::file_size(db);
    EXPECT_EQ(Eval("o.CompactRepairDB(\"" + db + "\", \"secret\")"), "True");
    EXPECT_LT(fs::file_size(db), before / 4);
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT count(*) FROM t", -1, &q, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), 10);
    sqlite3_finalize(q);

    // A database another connection is writing is left as it is.
    ASSERT_EQ(sqlite3_exec(h, "BEGIN EXCLUSIVE; INSERT INTO t VALUES('x');", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Eval("o.CompactRepairDB(\"" + db + "\")"), "False");
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(h);

    MakeFile(Root() + "/not-a-db.mdb", "plain text");
    Check({
        {("o.CompactRepairDB(\"" + Root() + "/missing.mdb\")").c_str(), "False"},
        {("o.CompactRepairDB(\"" + Root() + "/not-a-db.mdb\")").c_str(), "False"},
    });
    EXPECT_EQ(hvtesting::ReadLines(Root() + "/not-a-db.mdb").at(0), "plain text");
    // No work file is left beside the sources.
    for (const auto& e : fs::directory_iterator(Root()))
        EXPECT_EQ(e.path().filename().string().find(".compact-"), std::string::npos);
}

// Objects of the script stand in for the caller's forms and controls.
const char* kControls = R"(
Class TextBox
    Public Text, SelStart, SelLength, FontUnderline, MousePointer, BackStyle, ForeColor, Tag, Visible
End Class
Class Form
    Public hwnd, BackColor, Controls, Printed
    Public Sub PrintForm()
        Printed = ""
        For Each c In Controls
            Printed = Printed & c.Visible
        Next
    End Sub
End Class
Class Bare
End Class
)";

TEST_F(SidekitControl, FormAndTextBoxMethodsActOnTheCallersObjects) {
    Run(kControls);
    Run("Set t = New TextBox: t.Text = \"hello\": o.SelectAllTextInTextBox t");
    EXPECT_EQ(Eval("t.SelStart & \",\" & t.SelLength"), "0,5");
    Check({
        {"o.GetNrLineInTextBox(t)", "1"},
        {"o.GetNrLineInTextBox(New Bare)", "0"},
        {"o.SelectAllTextInTextBox(New Bare)", "error 438"},
        {"o.HideCloseCaption(New Bare)", "error 438"},
        {"o.SelectAllTextInTextBox(5)", "error 13"},
    });
    Run("t.Text = \"\"");
    EXPECT_EQ(Eval("o.GetNrLineInTextBox(t)"), "1");
    Run("t.Text = \"a\" & vbCrLf & \"b\" & vbCrLf & \"c\"");
    EXPECT_EQ(Eval("o.GetNrLineInTextBox(t)"), "3");

    Run("o.ShowAsHyperlink t, 123");
    EXPECT_EQ(Eval("t.FontUnderline & \",\" & t.MousePointer & \",\" & t.BackStyle & \",\" & t.ForeColor"),
              "True,99,0,123");
    Run("o.ShowAsHyperlink New Bare"); // every step passed over

    // Printing hides the controls tagged "/H" (any case) and shows them
    // again afterwards, also one that was hidden before.
    Run("Set f = New Form: f.BackColor = 42: Set a = New TextBox: a.Tag = \"x/h\": a.Visible = False\n"
        "Set b = New TextBox: b.Tag = \"\": b.Visible = True: f.Controls = Array(a, b)");
    EXPECT_EQ(Eval("o.PrintFormHor(f)"), "True");
    EXPECT_EQ(Eval("f.Printed & \",\" & a.Visible & \",\" & b.Visible & \",\" & f.BackColor"),
              "FalseTrue,True,True,42");
    EXPECT_EQ(Eval("o.PrintFormHor(New Bare)"), "False");
}

TEST_F(SidekitControl, BoxMsgAnswersThroughTheDialogSeam) {
    // No prompter here: each box is answered by its default and logged.
    Check({
        {"o.BoxMsg(\"Proceed?\")", "1"},
        {"o.BoxMsg(\"Sure?\", \"Yes\", \"No\")", "1"},
        {"o.BoxMsg(\"Name?\", , , True)", ""},
    });
    auto log = LibraryLog(Root());
    EXPECT_EQ(hvtesting::FindLines(log, "msgbox [").size(), 2u);
    EXPECT_EQ(hvtesting::FindLines(log, "inpbox [").size(), 1u);
}

// The desktop's opener is a stand-in on PATH that writes down each argument
// it was started with, one a line.
class DesktopOpener {
public:
    explicit DesktopOpener(const std::string& root) : bin_(root + "/opener-bin"), record_(root + "/opened.txt") {
        fs::create_directories(bin_);
        const std::string script = bin_ + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record_ << "'; done\n";
        fs::permissions(script, fs::perms::owner_all);
        fs::remove(record_);
        const char* path = std::getenv("PATH");
        path_.emplace("PATH", bin_ + ":" + (path ? path : ""));
    }
    // The arguments of the starts so far, waiting up to five seconds for `n`.
    std::vector<std::string> Arguments(size_t n) const {
        std::vector<std::string> got;
        for (int i = 0; i < 500; ++i) {
            got = fs::exists(record_) ? hvtesting::ReadLines(record_) : std::vector<std::string>();
            if (got.size() >= n) break;
            usleep(10000);
        }
        return got;
    }

private:
    std::string bin_, record_;
    std::optional<ScopedEnv> path_;
};

TEST_F(SidekitControl, OpenBrowserAndSendMailHandTheirTextToTheDesktopOpenerAsOneArgument) {
    DesktopOpener opener(Root());
    const std::string file = Root() + "/page.html";
    MakeFile(file, "<p>x</p>");
    Check({
        {"o.OpenBrowser(\"http://example.com/a b?x=1&y=$(id)\")", "True"},
        {("o.OpenBrowser(\"" + file + "\")").c_str(), "True"},
        {"IsEmpty(o.SendMail(\"ann@example.com?subject=Hi; there\"))", "True"},
        // Refused before anything starts: empty, an option, a missing file.
        {"o.OpenBrowser(\"\")", "False"},
        {"o.OpenBrowser(\"--help\")", "False"},
        {"o.OpenBrowser(\"/no/such/page.html\")", "False"},
    });
    std::vector<std::string> got = opener.Arguments(3);
    std::sort(got.begin(), got.end()); // the starts run side by side
    EXPECT_EQ(got,
              (std::vector<std::string>{file, "http://example.com/a b?x=1&y=$(id)",
                                        "mailto:ann@example.com?subject=Hi; there"}));
    usleep(200000);
    EXPECT_EQ(opener.Arguments(3).size(), 3u) << "nothing else was started";
}

TEST_F(SidekitControl, OpenBrowserWithoutADesktopOpenerGivesFalse) {
    ScopedEnv path("PATH", Root() + "/no-such-bin");
    Check({
        {"o.OpenBrowser(\"http://example.com/\")", "False"},
        {"IsEmpty(o.SendMail(\"ann@example.com\"))", "True"},
    });
}

TEST_F(SidekitControl, WaveSoundcardInstalledAgreesWithTheSoundSystemsPlaybackDevices) {
    // The sound system makes one device node per playback device:
    // /dev/snd/pcmC<card>D<device>p.
    bool playback = false;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev/snd", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') playback = true;
    }
    EXPECT_EQ(Eval("o.WaveSoundcardInstalled()"), playback ? "True" : "False");
    EXPECT_EQ(Eval("TypeName(o.WaveSoundcardInstalled())"), "Boolean");
}

TEST_F(SidekitControl, SettingsLiveInTheMachinesPartOfTheRegistry) {
    Check({
        {"o.GetSettingS(\"Acme\", \"App\", \"Colour\", \"blue\")", "blue"},
        {"IsEmpty(o.SaveSettingS(\"Acme\", \"App\", \"Colour\", \"red\"))", "True"},
        {"o.GetSettingS(\"acme\", \"APP\", \"colour\", \"blue\")", "red"},
        {"IsEmpty(o.SaveSettingS(\"Acme\", \"App\", \"Colour\", \"\"))", "True"},
        {"o.GetSettingS(\"Acme\", \"App\", \"Colour\", \"blue\")", "blue"}, // empty counts as missing
        {"o.GetSettingS(\"Acme\", \"App\", \"Colour\")", ""},
    });
    std::ifstream machine(Root() + "/data/registry.json");
    std::string text((std::istreambuf_iterator<char>(machine)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Acme"), std::string::npos);
    // The Run key is opened, not created.
    Run("o.LoadAppAtStartup \"Tool\", \"/opt/tool\"");
    EXPECT_EQ(Eval("o.GetSettingS(\"Microsoft\\Windows\\CurrentVersion\", \"Run\", \"Tool\", \"none\")"), "none");
    Run("o.SaveSettingS \"Microsoft\\Windows\\CurrentVersion\", \"Run\", \"Other\", \"x\"");
    Run("o.LoadAppAtStartup \"Tool\", \"/opt/tool\"");
    EXPECT_EQ(Eval("o.GetSettingS(\"Microsoft\\Windows\\CurrentVersion\", \"Run\", \"Tool\")"), "/opt/tool");
    Run("o.LoadAppAtStartup \"Tool\", \"/opt/tool\", False");
    EXPECT_EQ(Eval("o.GetSettingS(\"Microsoft\\Windows\\CurrentVersion\", \"Run\", \"Tool\", \"gone\")"), "gone");
}

TEST_F(SidekitControl, MethodsWithoutACounterpartGiveTheirFailureResultAndLogOnce) {
    Run(kControls);
    Run("Set f = New Form: f.hwnd = 1");
    Check({
        {"o.WinDir()", ""},
        {"o.WinSysDir()", ""},
        {"o.RunningNT()", "False"},
        {"o.SetTopMostWindow(f)", "False"},
        {"o.SetTopMostWindow(New Bare, False)", "False"},
        {"o.CheckRez(1024, 768)", "False"},
        {"o.CheckRez(200000000, 1)", "error 6"},
        {"TypeName(o.CaptureForm(f))", "Nothing"},
        {"TypeName(o.CaptureScreen())", "Nothing"},
        {"o.SetAsWallPaper(\"/x.bmp\")", "False"},
        {"o.RASConnected()", "False"},
        {"o.Dial(\"5551234\")", "NO WINDOWS TELEPHONY APPLICATION FOUND"},
        {"o.CloseApp(\"Some Window\")", "True"},
        {"o.ShowOpenFileDialog()", ""},
        {"o.PlayAVI(\"/no/such.avi\")", "False"},
        {"o.PlayAviOnForm(\"/x.avi\", New Bare)", "error 438"},
    });
    for (const char* call : {"o.HideCloseCaption(f)",
                             "o.MakeFormTransparent(f)",
                             "o.DitherFormBackground(f, True)",
                             "o.HideMousePointer()",
                             "o.ShowMousePointer()",
                             "o.FlashForm(f)",
                             "o.RoundForm(f)",
                             "o.LinkForm(f, f)",
                             "o.MinimizeToSysTray(f)",
                             "o.OpenCdTray()",
                             "o.CloseCdTray()",
                             "o.ShowAddPrinterDialog()",
                             "o.HideDesktopIcons()",
                             "o.ShowDesktopIcons()",
                             "o.HideWin98TaskBar()",
                             "o.ShowWin98TaskBar()",
                             "o.DisableWin98CtrlAltDel()",
                             "o.EnableWin98CtrlAltDel()",
                             "o.RASDisconnect()",
                             "o.CloseAVI()",
                             "o.PlayAviOnForm(\"/x.avi\", f)",
                             "o.AllowOnlyNumericInput(f)"})
        EXPECT_EQ(Eval(std::string("IsEmpty(") + call + ")"), "True") << call;
    // Capturing to a file fails before the path gains its extension.
    Run("p = \"" + Root() + "/shot\": r = o.CaptureScreen2File(p)");
    EXPECT_EQ(Eval("r & \"|\" & p"), "False|" + Root() + "/shot");
    EXPECT_FALSE(fs::exists(Root() + "/shot.bmp"));
    // Once per method, however often it is called.
    Eval("o.Dial(\"1\")");
    auto log = LibraryLog(Root());
    EXPECT_EQ(hvtesting::FindLines(log, "utlib Dial: ").size(), 1u);
    EXPECT_EQ(hvtesting::FindLines(log, "utlib HideMousePointer: ").size(), 1u);
    EXPECT_EQ(hvtesting::FindLines(log, "utlib PlayAVI").size(), 0u); // no AVI file: nothing was asked
}

// A stand-in program: appends its pid and arguments, one line a start, to
// the file it is given in STANDIN_LOG, then runs `then`.
std::string WriteStandIn(const std::string& path, const std::string& then) {
    MakeFile(path,
             "#!/bin/sh\nline=$(printf '%s|' \"$$\" \"$@\")\nprintf '%s\\n' \"$line\" >> \"$STANDIN_LOG\"\n" + then +
                 "\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// The stand-ins' lines once they have written `n` of them (at most ten
// seconds on); each split at '|' into its pid and arguments.
std::vector<std::vector<std::string>> StandInStarts(const std::string& log, size_t n) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000 && (lines = hvtesting::ReadLines(log)).size() < n; ++i) usleep(10000);
    std::vector<std::vector<std::string>> starts;
    for (const std::string& line : lines) {
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
            fields.push_back(line.substr(from, bar - from));
        starts.push_back(fields);
    }
    return starts;
}

bool Alive(const std::string& pid) { return ::kill(std::stoi(pid), 0) == 0; }

TEST_F(SidekitControl, ShutdownWindowsRunsThePowerOffCommandOfTheSettings) {
    const std::string log = Root() + "/standin.log";
    ScopedEnv standInLog("STANDIN_LOG", log);
    const std::string ini = Root() + "/HV.INI";
    MakeFile(ini,
             "[Sidekit]\r\nShutdownCommand=\"" + WriteStandIn(Root() + "/bin/power off", "exit 3") +
                 "\" \"a b\" --now\r\n");
    EXPECT_EQ(Eval("IsEmpty(o.ShutdownWindows())"), "True");
    // Run without a shell, to its end: its arguments as given.
    const auto starts = StandInStarts(log, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(starts[0].begin() + 1, starts[0].end()),
              (std::vector<std::string>{"a b", "--now"}));
    EXPECT_FALSE(Alive(starts[0][0]));
    EXPECT_EQ(hvtesting::FindLines(LibraryLog(Root()), "power off\" \"a b\" --now ended with 3").size(), 1u);

    // A command that cannot start is logged and passed over.
    MakeFile(ini, "[Sidekit]\r\nShutdownCommand=" + Root() + "/bin/no-such-poweroff\r\n");
    EXPECT_EQ(Eval("IsEmpty(o.ShutdownWindows())"), "True");
    EXPECT_EQ(
        hvtesting::FindLines(LibraryLog(Root()), "utlib ShutdownWindows: " + Root() + "/bin/no-such-poweroff: ").size(),
        1u);
    fs::remove(ini);
}

TEST_F(SidekitControl, VideosPlayThroughThePlayerAndCloseAviEndsThem) {
    const std::string log = Root() + "/players.log";
    ScopedEnv standInLog("STANDIN_LOG", log);
    const std::string bin = Root() + "/players";
    ScopedEnv path("PATH", bin);
    const std::string video = Root() + "/My Clip.AVI";
    MakeFile(video);
    MakeFile(Root() + "/clip.mp4");
    fs::create_directories(Root() + "/folder.avi");
    // Found on PATH: the first of mpv, ffplay and vlc, with its own
    // full-screen switch; the path with blanks is one argument.
    WriteStandIn(bin + "/vlc", "exec /bin/sleep 60");
    WriteStandIn(bin + "/ffplay", "exec /bin/sleep 60");
    EXPECT_EQ(Eval("o.PlayAVI(\"" + video + "\")"), "True");
    auto starts = StandInStarts(log, 1);
    Check({
        {("o.PlayAVI(\"" + Root() + "/clip.mp4\")").c_str(), "False"},
        {("o.PlayAVI(\"" + Root() + "/gone.avi\")").c_str(), "False"},
        {("o.PlayAVI(\"" + Root() + "/folder.avi\")").c_str(), "False"},
    });
    WriteStandIn(bin + "/mpv", "exec /bin/sleep 60");
    EXPECT_EQ(Eval("o.PlayAVI(\"" + video + "\")"), "True");
    starts = StandInStarts(log, 2);
    // In a form's window: the form's handle goes to the player; the next one
    // replaces it.
    Run(kControls);
    Run("Set f = New Form: f.hwnd = 4242");
    EXPECT_EQ(Eval("IsEmpty(o.PlayAviOnForm(\"" + video + "\", f))"), "True");
    starts = StandInStarts(log, 3);
    ASSERT_EQ(starts.size(), 3u);
    for (const auto& start : starts) ASSERT_GE(start.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(starts[0].begin() + 1, starts[0].end()),
              (std::vector<std::string>{"-fs", video}));
    EXPECT_EQ(std::vector<std::string>(starts[1].begin() + 1, starts[1].end()),
              (std::vector<std::string>{"--fs", video}));
    // No display here, so no window to play in.
    EXPECT_EQ(std::vector<std::string>(starts[2].begin() + 1, starts[2].end()), (std::vector<std::string>{video}));
    Run("o.PlayAviOnForm \"" + video + "\", f");
    starts = StandInStarts(log, 4);
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_FALSE(Alive(starts[2][0]));
    for (size_t i : {0, 1, 3}) EXPECT_TRUE(Alive(starts[i][0])) << i;
    EXPECT_EQ(Eval("IsEmpty(o.CloseAVI())"), "True");
    for (const auto& start : starts) EXPECT_FALSE(Alive(start[0])) << start[0];

    // The player of the settings, whatever it then does; with no player at
    // all the answer is the same, and the reason is logged.
    MakeFile(Root() + "/HV.INI",
             "[Sidekit]\r\nVideoPlayer=\"" + WriteStandIn(bin + "/my player", "exit 1") + "\" --loop\r\n");
    EXPECT_EQ(Eval("o.PlayAVI(\"" + video + "\")"), "True");
    starts = StandInStarts(log, 5);
    ASSERT_EQ(starts.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(starts[4].begin() + 1, starts[4].end()),
              (std::vector<std::string>{"--loop", video}));
    fs::remove(Root() + "/HV.INI");
    fs::remove_all(bin);
    EXPECT_EQ(Eval("o.PlayAVI(\"" + video + "\")"), "True");
    EXPECT_EQ(hvtesting::FindLines(LibraryLog(Root()), "utlib PlayAVI: there is no video player").size(), 1u);
    EXPECT_EQ(Eval("IsEmpty(o.CloseAVI())"), "True");
}

TEST_F(SidekitControl, CallsAreBoundByName) {
    Check({
        {"TypeName(o)", "Sidekit"},
        {"o.SEC2TIME(61)", "0h 01m 01s"},
        {"o.NoSuchMethod()", "error 438"},
        {"o.Sec2Time(1, True, True, True)", "error 450"},
        {"o.Sec2Time()", "error 449"},
        {"o.Sec2Time(\"abc\")", "error 13"},
        {"o.Sec2Time(\"61\")", "0h 01m 01s"}, // converted to its parameter's type
    });
    EXPECT_TRUE(std::regex_match(Eval("o.GetLoginName()"), std::regex(".+")));
    EXPECT_LE(Eval("o.GetMachineName()").size(), 15u);
    // Where the host name has addresses: an empty first element, then each
    // address in dotted form.
    Run("ip = o.GetOwnIpAddress()");
    if (Eval("IsEmpty(ip)") == "False") {
        EXPECT_EQ(Eval("LBound(ip) & \"|\" & ip(0) & \"|\" & (UBound(ip) >= 1)"), "0||True");
        EXPECT_TRUE(std::regex_match(Eval("ip(1)"), std::regex("[0-9]{1,3}(\\.[0-9]{1,3}){3}")));
    }
}

TEST_F(SidekitControl, RegistrationAndLoading) {
    // Unregistered, the class is unknown; registered again, it is served.
    std::string error;
    ASSERT_TRUE(vbscript::RunLibraryRegistration(library_, true, &error)) << error;
    EXPECT_EQ(vbscript::RegisteredLibraryOf("Sidekit_Library.Sidekit"), "");
    EXPECT_EQ(Eval("TypeName(CreateObject(\"Sidekit_Library.Sidekit\"))"), "error 429");
    ASSERT_TRUE(vbscript::RunLibraryRegistration(library_, false, &error)) << error;
    EXPECT_EQ(vbscript::RegisteredLibraryOf("sidekit_library.sidekit"), fs::canonical(library_).string());
    EXPECT_EQ(Eval("TypeName(CreateObject(\"Sidekit_Library.Sidekit\"))"), "Sidekit");

    // The safe subset creates no object, registered or not.
    sc_.SetUseSafeSubset(true);
    EXPECT_EQ(Eval("TypeName(CreateObject(\"Sidekit_Library.Sidekit\"))"), "error 429");
    sc_.SetUseSafeSubset(false);

    // A library registered from outside the program folder is not loaded.
    const std::string outsideFolder = Root() + "-outside";
    fs::create_directories(outsideFolder);
    const std::string elsewhere = outsideFolder + "/libSidekit.so";
    fs::copy_file(SIDEKIT_PATH, elsewhere, fs::copy_options::overwrite_existing);
    vbscript::ClassRegistration outside{"Sidekit_Library.Sidekit", "{3E42825F-513E-49A0-836A-FE65D8B72236}", "",
                                        "Sidekit", elsewhere};
    ASSERT_EQ(vbscript::RegisterClassEntries(outside), 0);
    // Nor through a link inside the folder that points out of it.
    fs::create_symlink(elsewhere, Root() + "/linked.so");
    for (const std::string& path : {elsewhere, Root() + "/linked.so"}) {
        outside.libraryPath = path;
        ASSERT_EQ(vbscript::RegisterClassEntries(outside), 0);
        sc_.ExecuteStatement("Set x = CreateObject(\"Sidekit_Library.Sidekit\")");
        EXPECT_EQ(sc_.Error().Number, 429) << path;
        EXPECT_NE(sc_.Error().Description.find("not inside the program folder"), std::string::npos)
            << sc_.Error().Description;
        sc_.Error().Clear();
    }
    fs::remove_all(outsideFolder);
    fs::remove(Root() + "/linked.so");
    // A registered library that is missing.
    outside.libraryPath = Root() + "/gone.so";
    ASSERT_EQ(vbscript::RegisterClassEntries(outside), 0);
    sc_.ExecuteStatement("Set x = CreateObject(\"Sidekit_Library.Sidekit\")");
    EXPECT_EQ(sc_.Error().Number, 429);
    EXPECT_NE(sc_.Error().Description.find("missing"), std::string::npos) << sc_.Error().Description;
    sc_.Error().Clear();
    ASSERT_TRUE(vbscript::RunLibraryRegistration(library_, false, &error)) << error;
    EXPECT_EQ(Eval("TypeName(CreateObject(\"Sidekit_Library.Sidekit\"))"), "Sidekit");
}

TEST_F(SidekitControl, TheRegistrationHoldsInACopyOfTheProgramFolder) {
    // Stored by its path from the program folder, not the folder's own path.
    std::ifstream machine(Root() + "/data/registry.json");
    const std::string text((std::istreambuf_iterator<char>(machine)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"libSidekit.so\""), std::string::npos) << text;
    EXPECT_EQ(text.find(Root()), std::string::npos) << text;

    const std::string copy = Root() + "-copy";
    fs::copy(Root(), copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    {
        ScopedEnv home("HV_HOME", copy);
        EXPECT_EQ(vbscript::RegisteredLibraryOf("Sidekit_Library.Sidekit"), fs::canonical(copy + "/libSidekit.so"));
        vbscript::ScriptControl sc;
        ASSERT_TRUE(sc.AddCode("Set o = CreateObject(\"Sidekit_Library.Sidekit\")")) << sc.Error().Description;
        EXPECT_EQ(vbscript::DisplayString(sc.Eval("TypeName(o)")), "Sidekit");
        // The copy's library, not the original's, is the one registered: gone, it is missing.
        fs::remove(copy + "/libSidekit.so");
        EXPECT_FALSE(sc.ExecuteStatement("Set p = CreateObject(\"Sidekit_Library.Sidekit\")"));
        EXPECT_NE(sc.Error().Description.find("missing"), std::string::npos) << sc.Error().Description;
    }
    fs::remove_all(copy);
}

// ---- hvscript as a program

struct Result {
    std::string out;
    int code = -1;
};

class SidekitHvscript : public ::testing::Test {
protected:
    void SetUp() override {
        int code = -1;
        hvtesting::RunToEnd({HVREGSVR_PATH, SIDEKIT_PATH}, code);
        ASSERT_EQ(code, 0);
    }

    Result Run(const std::string& code) {
        const std::string script = folder_.WriteFile("t.vbs", code, hvtesting::LineEnds::AsGiven);
        Result r;
        r.out = hvtesting::RunToEnd({HVSCRIPT_PATH, "//B", script}, r.code);
        return r;
    }

    hvtesting::TempProgramFolder folder_;
};

TEST_F(SidekitHvscript, RegisteredByTheToolAndLoadedByTheHost) {
    const std::string r = folder_.Root();
    MakeFile(r + "/work/sub/deep/file.txt");
    const Result res = Run("Set o = CreateObject(\"Sidekit_Library.Sidekit\")\n"
                           "WScript.Echo o.Sec2Time(3909) & \"|\" & o.Time2Sec(\"1h05m09s\")\n"
                           "t = \" 2:00 \": n = o.Time2Sec(t): WScript.Echo n & \"|\" & t & \"|\"\n"
                           "p = \"" +
                           r +
                           "/work\": WScript.Echo o.DirExist(p) & \"|\" & p\n"
                           "a = Array(\"b\", \"A\", 3): WScript.Echo o.SortArray(a) & \"|\" & Join(a, \",\")\n"
                           "WScript.Echo o.IsTime(\"23:59\") & \"|\" & o.nDaysInMonth(2, 2024)\n"
                           "o.KillDir p: WScript.Echo p & \"|\" & o.DirExist(p)\n"
                           "WScript.Echo o.Dial(\"1\") & \"|\" & o.WinDir() & \"|\"\n"
                           "Set w = WScript.CreateObject(\"Sidekit_Library.Sidekit\"): WScript.Echo TypeName(w)\n");
    EXPECT_EQ(res.code, 0) << res.out;
    EXPECT_EQ(res.out,
              "1h 05m 09s|3909\n"
              "7200|2:00|\n"
              "True|" +
                  r +
                  "/work/\n"
                  "True|3,A,b\n"
                  "True|29\n" +
                  r +
                  "/work/|False\n"
                  "NO WINDOWS TELEPHONY APPLICATION FOUND||\n"
                  "Sidekit\n");
    EXPECT_FALSE(fs::exists(r + "/work"));
    auto log = LibraryLog(r);
    EXPECT_EQ(hvtesting::FindLines(log, "utlib Dial: there is no assisted-telephony dialer").size(), 1u);
    EXPECT_EQ(hvtesting::FindLines(log, "utlib WinDir: ").size(), 1u);

    // Unregistered by the tool: the class is gone.
    int code = -1;
    hvtesting::RunToEnd({HVREGSVR_PATH, "/u", SIDEKIT_PATH}, code);
    ASSERT_EQ(code, 0);
    const Result gone = Run("On Error Resume Next\nSet o = CreateObject(\"Sidekit_Library.Sidekit\")\n"
                            "WScript.Echo Err.Number\n");
    EXPECT_EQ(gone.out, "429\n");
}

TEST_F(SidekitHvscript, ShellWaitRunsItsProgramFromAnArgumentListAndWaits) {
    const std::string r = folder_.Root();
    // The quotes group, and the semicolon is part of the name: no shell.
    const Result res = Run("Set o = CreateObject(\"Sidekit_Library.Sidekit\")\n"
                           "o.ShellWait \"touch \"\"" +
                           r +
                           "/a b;c\"\"\"\n"
                           "o.ShellWait \"/bin/sh -c \"\"sleep 0.3; echo done > " +
                           r +
                           "/late.txt\"\"\"\n"
                           "WScript.Echo CreateObject(\"Scripting.FileSystemObject\").FileExists(\"" +
                           r +
                           "/late.txt\")\n"
                           "On Error Resume Next\no.ShellWait \"no-such-program-here\"\nWScript.Echo Err.Number\n");
    EXPECT_EQ(res.out, "True\n53\n");
    EXPECT_TRUE(fs::exists(r + "/a b;c"));
    EXPECT_FALSE(fs::exists(r + "/a"));
}

TEST(SidekitBuild, TheProgramFolderOfTheBuildHasTheClassRegistered) {
    const std::string bin = fs::path(HVSCRIPT_PATH).parent_path().string();
    ScopedEnv home("HV_HOME", bin);
    EXPECT_EQ(vbscript::RegisteredLibraryOf("Sidekit_Library.Sidekit"), fs::canonical(SIDEKIT_PATH).string());
}

} // namespace
