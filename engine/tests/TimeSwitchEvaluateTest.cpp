// Time Switch at fixed clock times, and Evaluate: its results, its paths,
// its safe subset and the global variable it may keep.
#include "EngineOnFake.h"

#include <hvtesting/ScopedFixedClock.h>
#include <vbrt/Dates.h>

using namespace engine;

namespace {

using enginetest::ModuleWorkTest;

// The whole part of the sum is the day and the fraction is the time, so 8:00 adds 8/24 to the day
// number. The weekday windows below use 1 January 2000 as a filler date and still match in
// December 2026, so only their time of day counts.
double At(int y, int mo, int d, int h, int mi) { return vbrt::DateSerial(y, mo, d) + vbrt::TimeSerial(h, mi, 0); }

class TimeSwitch : public ModuleWorkTest {
protected:
    // Both modules are loaded once for the whole test. [TS] has a path for either result, [Bare]
    // has none, so whatever it decides leads nowhere.
    TimeSwitch() {
        Load("[TS]\r\nType=Time Switch\r\non {true} goto [Yes]\r\non {false} goto [No]\r\nPosition=1,1\r\n"
             "[Bare]\r\nType=Time Switch\r\nPosition=1,1\r\n");
    }
};

TEST_F(TimeSwitch, TheWindowIsTestedAtTheEnginesClock) {
    struct Case {
        const char* what;
        int type; // 0: range of dates; 1: time of day on weekdays
        double start, end;
        const char* days;
        const char* text; // the text to test; "" for now
        double now; // 2026-12-15 is a Tuesday
        const char* path;
    };
    // Midnight of that Tuesday as a day number; the cases add fractions of a day, so 23.5 / 24
    // makes it 23:30.
    const double tue = vbrt::DateSerial(2026, 12, 15);
    // A start later than the end means a window over midnight: 22:00 to 6:00 holds 23:30 and 5:00
    // but not noon. Both ends belong to the window. In some rows only one thing can decide: noon
    // lies within 0:00 to 23:59, so the missing "Tu" gives "No"; the clock at 6:00 or in 2030 lies
    // outside its window, so "Yes" must come from the text.
    const Case cases[] = {
        {"over midnight, late", 1, At(2000, 1, 1, 22, 0), At(2000, 1, 1, 6, 0), "MoTuWeThFrSaSu", "", tue + 23.5 / 24,
         "Yes"},
        {"over midnight, early", 1, At(2000, 1, 1, 22, 0), At(2000, 1, 1, 6, 0), "MoTuWeThFrSaSu", "", tue + 5.0 / 24,
         "Yes"},
        {"over midnight, noon", 1, At(2000, 1, 1, 22, 0), At(2000, 1, 1, 6, 0), "MoTuWeThFrSaSu", "", tue + 0.5, "No"},
        {"at the window's start", 1, At(2000, 1, 1, 9, 0), At(2000, 1, 1, 17, 0), "tu", "", tue + 9.0 / 24, "Yes"},
        {"at the window's end", 1, At(2000, 1, 1, 9, 0), At(2000, 1, 1, 17, 0), "Tu", "", tue + 17.0 / 24, "Yes"},
        {"a day not selected", 1, At(2000, 1, 1, 0, 0), At(2000, 1, 1, 23, 59), "MoWeThFrSaSu", "", tue + 0.5, "No"},
        {"a bare time tests today", 1, At(2000, 1, 1, 14, 0), At(2000, 1, 1, 15, 0), "Tu", "14:30", tue + 0.25, "Yes"},
        {"not a date", 1, At(2000, 1, 1, 0, 0), At(2000, 1, 1, 23, 59), "MoTuWeThFrSaSu", "soon", tue, "No"},
        {"range, at its start", 0, At(2026, 12, 15, 8, 0), At(2026, 12, 20, 18, 0), "", "", At(2026, 12, 15, 8, 0),
         "Yes"},
        {"range, at its end", 0, At(2026, 12, 15, 8, 0), At(2026, 12, 20, 18, 0), "", "", At(2026, 12, 20, 18, 0),
         "Yes"},
        {"range, after it", 0, At(2026, 12, 15, 8, 0), At(2026, 12, 20, 18, 0), "", "", At(2026, 12, 20, 18, 1), "No"},
        {"range, a date text", 0, At(2026, 12, 15, 8, 0), At(2026, 12, 20, 18, 0), "", "12/18/2026 10:00",
         At(2030, 1, 1, 0, 0), "Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be set before Run and lasts for one pass, so each case sees only its own time.
        hvtesting::ScopedFixedClock clock(c.now);
        // The loaded record is changed in place through the reference. Every pass sets all five
        // fields, so nothing carries over from the case before.
        hvcommon::HvmRecord& m = Hvm("TS");
        m.iTimeSwitch_Type = static_cast<std::int16_t>(c.type);
        m.dTimeSwitch_DateStart = c.start;
        m.dTimeSwitch_DateEnd = c.end;
        m.sTimeSwitch_DaysSelected = c.days;
        m.sTimeSwitch_DateTimeToTest = c.text;
        Run("TS");
        EXPECT_EQ(Current(), c.path) << AllLines();
    }
    // Looked up after the loop; these lines come from the "a day not selected" and "not a date"
    // cases.
    EXPECT_TRUE(Logged("\"Tu\" not selected as one of the allowed days"));
    EXPECT_TRUE(Logged("Date/Time expression Invalid : [soon] path \"False\" taken."));

    // No path: the call is hung up.
    hvtesting::ScopedFixedClock clock(tue);
    Run("Bare");
    EXPECT_TRUE(Logged("HangupCall start (No path to next module defined.)"));
}

class Evaluate : public ModuleWorkTest {
protected:
    // The parts are joined as they are, so extra and paths must end each of their lines with \r\n
    // or the next setting would run into them.
    void LoadExpr(const std::string& expr, const std::string& paths, const std::string& extra = "") {
        Load("[E]\r\nType=Evaluate\r\nExpression=" + expr + "\r\n" + extra + paths + "Position=1,1\r\n");
    }
};

TEST_F(Evaluate, TheResultPicksAPathOrReadsAsTrueOrFalse) {
    struct Case {
        const char* expr;
        const char* paths;
        const char* result;
        const char* path;
    };
    const std::string yesNo = "on {true} goto [Yes]\r\non {false} goto [No]\r\n";
    // A path named after the result wins: 1+1 takes {2} when it exists. Otherwise the result is
    // read as true or false, so 2 goes to "Yes", while "No", False and 0 go to "No". An expression
    // that is not evaluated returns its own text and counts as false.
    const Case cases[] = {
        {"1+1", "on {2} goto [K]\r\n", "2", "K"},
        {"1+1", "", "2", "Yes"},
        {"\"No\"", "", "No", "No"},
        {"3 > 4", "", "False", "No"},
        {"Len(\"abc\") = 3", "", "True", "Yes"},
        {"0", "", "0", "No"},
        {"1 + * 2", "", "1 + * 2", "No"}, // cannot be evaluated: the expression itself
        {"CreateObject(\"Scripting.FileSystemObject\")", "", "CreateObject(\"Scripting.FileSystemObject\")", "No"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        LoadExpr(c.expr, c.paths + yesNo);
        Run("E");
        EXPECT_EQ(Current(), c.path) << AllLines();
        EXPECT_EQ(Rv("E"), c.result);
        EXPECT_EQ(Rv("E_Input"), c.expr);
        // The closing bracket in the search text keeps [E_Input] from matching.
        EXPECT_EQ(Line().sRvList.find("[E]{"), std::string::npos) << "not saved without ExprStoreRV";
    }
    // "No" without a False path: the call is hung up.
    LoadExpr("\"No\"", "on {true} goto [Yes]\r\n");
    Run("E");
    EXPECT_TRUE(Logged("HangupCall start (No path (False) to next module defined.)"));
}

TEST_F(Evaluate, ACallerNameIsTextAndNeverCode) {
    // The quote after x would end the string literal in the expression if the name were pasted in
    // unchanged, and the rest would then read as a call.
    const std::string name = "x\" & CreateObject(\"WScript.Shell\").Run(\"touch pwned\") & \"";
    Line().strCallerIdName = name;
    // Three uses of a variable: inside quotes, in arithmetic, where 41 gives 42, and bare, where
    // "True Or True" must come back as those words and not as the result True.
    LoadExpr("\"$RV_CIDNAME\" & \"|\" & ($RV[n] + 1) & \"|\" & $RV[w]",
             "on {true} goto [Yes]\r\non {false} goto [No]\r\n");
    AppendRV(Ctx(), "n", "41");
    AppendRV(Ctx(), "w", "True Or True");
    Run("E");
    EXPECT_EQ(Rv("E"), name + "|42|True Or True");
    EXPECT_FALSE(Exists("pwned"));
}

TEST_F(Evaluate, TheGlobalVariableIsReplacedNotAddedAgain) {
    // The seeded name is in capitals while the module writes LastCaller, so the match must ignore
    // case; the entry ends up with the new spelling.
    e.ini.sGlobalRvList = "[Other]{1}[LASTCALLER]{old}";
    LoadExpr("\"$RV[who]\"", "on {true} goto [Yes]\r\non {false} goto [No]\r\n",
             "ExprNewRV=LastCaller\r\nExprStoreRV=1\r\nExprStoreInGlobalRV=1\r\n");
    // Two runs show that the second value replaces the first; the second also holds the characters
    // that delimit the list.
    for (const char* who : {"Ann", "Bob {the} [builder]"}) {
        AppendRV(Ctx(), "who", who);
        Run("E");
        EXPECT_EQ(Rv("LastCaller"), who);
    }
    // Braces and brackets within a value are stored as entities, so they cannot be taken for the
    // end of an entry.
    EXPECT_EQ(e.ini.sGlobalRvList,
              "[Other]{1}[LastCaller]{Bob &opencurlybracket;the&closecurlybracket; "
              "&opensquarebracket;builder&closesquarebracket;}");
    EXPECT_NE(Line().sRvList.find("[E]{Bob &opencurlybracket;the&closecurlybracket; "
                                  "&opensquarebracket;builder&closesquarebracket;}"),
              std::string::npos)
        << "saved with ExprStoreRV";

    // Another line's lookups see it.
    AddLine(2, 2);
    std::string t = "$RV[lastcaller]";
    RvReplace(e, 2, t);
    EXPECT_EQ(t, "Bob {the} [builder]");
}

} // namespace
