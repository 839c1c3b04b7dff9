// Result variables: the store, the special variables and the substitution.
#include "EngineOnFake.h"

#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include <hvcommon/HvPaths.h>
#include <hvtesting/ScopedFixedClock.h>

using namespace engine;

namespace {

using enginetest::CallFlowTest;

class ResultVars : public CallFlowTest {
protected:
    std::string Replaced(std::string text) {
        RvReplace(e, kLine, text);
        return text;
    }
};

TEST_F(ResultVars, ListModeKeepsHistoryAndTheLatestValueWins) {
    AppendRV(Ctx(), "Choice", "1");
    AppendRV(Ctx(), "Choice", "2");
    EXPECT_EQ(Line().sRvList, "[Choice]{1}[Choice]{2}");
    EXPECT_EQ(Line().sRvCsv, "1,2,");
    EXPECT_EQ(Line().sRvXml, "<Choice>1</Choice><Choice>2</Choice>");
    EXPECT_EQ(Replaced("x$RV[choice]y"), "x2y");

    AppendRV(Ctx(), "X", "a}b");
    EXPECT_NE(Line().sRvList.find("[X]{a&closecurlybracket;b}"), std::string::npos);
    EXPECT_NE(Line().sRvListLookup.find("[X]{a&closecurlybracket;b}"), std::string::npos);
    EXPECT_EQ(Replaced("$RV[X]"), "a}b");

    AppendRV_NotSavedOnly(Ctx(), "Hidden", "h");
    EXPECT_EQ(Line().sRvList.find("Hidden"), std::string::npos);
    EXPECT_EQ(Replaced("$RV[Hidden]"), "h");
}

TEST_F(ResultVars, DictionaryModeReplacesAndLogsNothing) {
    e.ini.iIni_Log_RvSaveNoHistory = 1;
    LineRV_Clear(Ctx());
    AppendRV(Ctx(), "Choice", "1");
    AppendRV(Ctx(), "Choice", "2");
    EXPECT_EQ(Line().sRvList, "");
    EXPECT_EQ(Line().sRvCsv, "");
    EXPECT_EQ(Replaced("$RV[Choice]"), "2");
    EXPECT_EQ(Replaced("[$RV[choice]]"), "[]"); // keys compare exactly in dictionary mode
    EXPECT_EQ(Replaced("$RV[PathApp]"), hvcommon::ProgramFolder() + "\\");
}

TEST_F(ResultVars, RvListStopsAtTheFirstEntryItCannotRead) {
    struct Case {
        const char* list;
        const char* saved;
    } cases[] = {
        {"[a]{1}junk[b]{2}", "[a]{1}[b]{2}"},
        {"[a]{1}[b", "[a]{1}"},
        {"", ""},
        {"]x[a]{1}", "[a]{1}"},
        {"[a]{x&closecurlybracket;y}", "[a]{x&closecurlybracket;y}"},
    };
    for (const Case& c : cases) {
        Line().sRvList.clear();
        AppendRV_RvList(Ctx(), c.list, true);
        EXPECT_EQ(Line().sRvList, c.saved) << c.list;
    }
}

TEST_F(ResultVars, LineRvClearSeedsThePathsAndTheDevicePresets) {
    e.ivrDevState[0].strInitialRvList = "[Preset]{p}";
    Line().strDirSysVoice = "V\\";
    AppendRV(Ctx(), "Old", "o");
    LineRV_Clear(Ctx());
    const std::string app = hvcommon::ProgramFolder();
    EXPECT_EQ(Line().sRvList, "");
    EXPECT_EQ(Line().sRvListLookup,
              "[PathSysVoice]{V\\}[PathApp]{" + app + "\\}[PathDataVm]{" + app + "\\data\\}[PathHvSys]{" + app +
                  "\\system\\}[Preset]{p}");
    EXPECT_EQ(Replaced("$RV[Old]"), "");
}

TEST_F(ResultVars, SpecialVariablesAreNamedOnlyInTheNamePart) {
    Line().sScriptToRunOnHangup = "keep.hvs";
    Line().strDirSysVoice = "voice\\";
    // A caller name that carries a special word in its value changes nothing.
    AppendRV(Ctx(), "$RV_CIDNAME", "xRUNAFTERHANGUP{evil.hvs}");
    AppendRV(Ctx(), "Name", "DIRSYSTEMVOICE{/tmp/}");
    AppendRV_NotSavedOnly(Ctx(), "Other", "DropCall_CauseValue{17}");
    EXPECT_EQ(Line().sScriptToRunOnHangup, "keep.hvs");
    EXPECT_EQ(Line().strDirSysVoice, "voice\\");
    EXPECT_EQ(Line().strDropCauseValue, "");
    EXPECT_NE(Line().sRvList.find("[$RV_CIDNAME]{xRUNAFTERHANGUP&opencurlybracket;evil.hvs&closecurlybracket;}"),
              std::string::npos);

    // The words in the name, in any case, anywhere in it.
    AppendRV(Ctx(), "runAfterHangup", "  after.hvs ");
    EXPECT_EQ(Line().sScriptToRunOnHangup, "after.hvs");
    AppendRV(Ctx(), "MyDirSystemVoice", "sounds");
    EXPECT_EQ(Line().strDirSysVoice, "sounds\\");
    AppendRV(Ctx(), "DIRSYSTEMVOICE", "");
    EXPECT_EQ(Line().strDirSysVoice, "");
    AppendRV(Ctx(), "DropCall_CauseValue", " 16 ");
    EXPECT_EQ(Line().strDropCauseValue, " 16 ");
    AppendRV(Ctx(), "silencedetectlen", "35");
    AppendRV(Ctx(), "silencedetectlevel", "40");
    EXPECT_EQ(Line().iSilenceDetectLen, 35);
    EXPECT_EQ(Line().iSilenceDetectLvl, 40);
    EXPECT_EQ(fake.zkTel.CallTexts("SilenceDetectSet").size(), 2u);
    // A value that is no number logs an error and leaves the settings; the variable is kept.
    AppendRV(Ctx(), "silencedetectlen", "loud");
    EXPECT_EQ(Line().iSilenceDetectLen, 35);
    EXPECT_TRUE(Logged("in ScanRvsForSpecialSystemSettingRvsAndSetSystemSettingsIfNecessary Module ScriptRunsLib"));
    EXPECT_NE(Line().sRvList.find("[silencedetectlen]{loud}"), std::string::npos);
}

TEST_F(ResultVars, SubstitutionCases) {
    hvtesting::ScopedFixedClock clock(hvcommon::VbDateFromParts(2026, 3, 7, 9, 5, 4)); // a Saturday
    Line().strCallerIdNbr = "5551234";
    Line().strCallerIdName = std::string(40, 'N') + "$RV_CIDNAME";
    Line().strCallerIdDnis = "800";
    Line().strEventList = "12#";
    Line().strLastTrigger = "timeout";
    Line().iRingCount = 3;
    Line().strPreviousModule = "Scripts\\A.hvs|Menu";
    AppendRV(Ctx(), "Which", "Choice");
    AppendRV(Ctx(), "Choice", "2");
    e.ini.sGlobalRvList = "[Brand]{Osterby}";
    struct Case {
        std::string text;
        std::string expect;
    } cases[] = {
        {"Hello $CID_NBRS", "Hello $CID_NBRS"},
        {"Hello $CID_NBRS $RV_HOUR", "Hello 5551234 9"},
        {"$rv_hour:$RV_NN:$RV_SS", "9:05:04"},
        {"$RV_DD/$RV_MM/$RV_YY $RV_DATE $RV_MONTH $RV_YEAR", "07/03/26 7 3 2026"},
        {"$RV_MONTHNAME $RV_DAY $RV_WEEKDAY", "March 6 6"},
        {"$RV_CIDNAME-end", std::string(40, 'N') + "$RV_CIDNAME-end"},
        {"$RV_DNIS $RV_CIDNUMBER $RV_RINGCOUNT $RV_LINEID $RV_PORTNUMBER", "800 5551234 3 1 1"},
        {"[$RV_EventListXml][$RV_EventList][$RV_LastKeyPress]", "[][12#][timeout]"},
        {"$RV_PreviousModule", "Scripts\\A.hvs|Menu"},
        {"$RV_LINESINUSE $RV_LINESINUSE", "0 0"},
        {"$RV_CALLLENGTH", "0"},
        {"$RV[Never]x", "x"},
        {"$RV[$RV[Which]]", "2"},
        {"$RV[Brand] $RV[brand]", "Osterby Osterby"},
        {"$RV[unterminated", "$RV[unterminated"},
        {"$RV_CTI_T_Agent_abc/$RV_CTI_V_Q_xyz", "DoesNotExist/DoesNotExist"},
        {"no tokens", "no tokens"},
    };
    for (const Case& c : cases) EXPECT_EQ(Replaced(c.text), c.expect) << c.text;
    EXPECT_TRUE(Logged("cti   CtiGetRv call (T,Agent,abc)"));
    EXPECT_TRUE(Logged("cti   CtiGetRv call (V,Q,xyz)"));

    std::string text = "$RV_HOUR";
    RvReplace(e, -1, text);
    EXPECT_EQ(text, "$RV_HOUR");
}

TEST_F(ResultVars, CallLengthAndLinesInUse) {
    hvtesting::ScopedFixedClock clock(hvcommon::VbDateFromParts(2026, 3, 7, 9, 0, 0));
    Line().strCallStartTime = "3/7/2026 8:59:00 AM";
    Line().dCallStartTime = hvcommon::VbDateFromParts(2026, 3, 7, 8, 59, 0);
    Line().dCallEndTime = -1;
    Line().lCallState = 0x100;
    EXPECT_EQ(Replaced("$RV_CALLLENGTH $RV_LINESINUSE"), "60 1");
    Line().dCallEndTime = hvcommon::VbDateFromParts(2026, 3, 7, 8, 59, 30);
    EXPECT_EQ(Replaced("$RV_CALLLENGTH"), "30");
}

// Only the template is read for tokens: a value is inserted as it stands, so
// that a value (a caller's name, a field) can neither pull in other variables
// nor refer to itself; a name the template builds from tokens still works.
TEST_F(ResultVars, InsertedValuesAreNeverReadAsTokens) {
    AppendRV(Ctx(), "Loop", "a$RV[Loop]");
    AppendRV(Ctx(), "PathApp", "/opt/secret");
    AppendRV(Ctx(), "Big", std::string(4000, 'b') + "$RV[Big]$RV[Big]");
    AppendRV(Ctx(), "Pick", "PathApp");
    AppendRV(Ctx(), "Tail", "Agent_abc");
    Line().strCallerIdName = "X$RV[PathApp]Y $RV_HvPath $RV_CTI_T_Agent_abc";
    struct Case {
        std::string text, expect;
    } cases[] = {
        {"$RV[Loop]", "a$RV[Loop]"},
        {"$RV[Big]", std::string(4000, 'b') + "$RV[Big]$RV[Big]"},
        {"<$RV_CIDNAME>", "<X$RV[PathApp]Y $RV_HvPath $RV_CTI_T_Agent_abc>"},
        {"$CID_NAME$RV[Loop]", "X$RV[PathApp]Y $RV_HvPath $RV_CTI_T_Agent_abca$RV[Loop]"},
        // a value completing a token of the template's text
        {"$RV[$RV[Pick]]", "/opt/secret"},
        {"$RV_CIDNAME]", "X$RV[PathApp]Y $RV_HvPath $RV_CTI_T_Agent_abc]"},
        // nor ending one the template begins
        {"$RV_CTI_T_x$RV[Tail]", "$RV_CTI_T_xAgent_abc"},
    };
    for (const Case& c : cases) {
        lines.clear();
        EXPECT_EQ(Replaced(c.text), c.expect) << c.text;
        EXPECT_FALSE(Logged("WARN  rv replace stopped")) << c.text;
        EXPECT_FALSE(Logged("CtiGetRv")) << c.text;
    }
    // Nor does the text around an empty value join into a token, nor does a
    // value at the end of the text (empty or not) end a token the template
    // leaves open there.
    Line().strCallerIdName = "";
    AppendRV(Ctx(), "Empty", "");
    struct EmptyCase {
        std::string text, expect;
        bool cti; // the template's own CTI token is read
    } empties[] = {
        {"$RV_$CID_NAMECIDNAME|$RV[Lo$RV_CIDNAMEop]", "$RV_CIDNAME|a$RV[Loop]", false},
        {"x=$V_RCIDNAM$rv_cti_v_RV_C]$RV_CIDNAME", "x=$V_RCIDNAM$rv_cti_v_RV_C]", false},
        {"$RV[Empty]$RV_CTI_T_]_$RV_CIDNAME", "$RV_CTI_T_]_", false},
        {"$RV_CTI_T_Agent_a$RV_CIDNAME", "$RV_CTI_T_Agent_a", false},
        {"$RV_CTI_T_Agent_abc$RV_CIDNAME", "DoesNotExist", true},
        {"$RV_CTI_T_Agent_ab", "DoesNotExist", true},
        {"$RV[Empty]N$RV[Empty]VVZ$RV$x", "NVVZ$RV$x", false},
    };
    for (const EmptyCase& c : empties) {
        lines.clear();
        EXPECT_EQ(Replaced(c.text), c.expect) << c.text;
        EXPECT_EQ(Logged("CtiGetRv"), c.cti) << c.text;
    }
    // A template nesting its references deeper than the passes allow stops
    // with a warning and the text as it stands.
    std::string nested = "k0";
    for (int i = 0; i < kRvReplaceMaxPasses + 2; ++i) {
        AppendRV(Ctx(), "k" + std::to_string(i), "k" + std::to_string(i + 1));
        nested = "$RV[" + nested + "]";
    }
    lines.clear();
    EXPECT_NE(Replaced(nested).find("$RV["), std::string::npos);
    EXPECT_TRUE(Logged("WARN  rv replace stopped"));
    // The pieces of a template: a value given for a token is never cut again.
    EXPECT_EQ(RvTokenValue(Ctx(), "$RV_CIDNAME"), Line().strCallerIdName);
}

TEST(ReplaceAllInString, EachOccurrenceOnceIgnoringCase) {
    std::string text = "$RV_CIDNAME = \"x\" or $rv_cidname";
    ReplaceAllInString(text, "$RV_CIDNAME", "Cstr($RV_CIDNAME)");
    EXPECT_EQ(text, "Cstr($RV_CIDNAME) = \"x\" or Cstr($RV_CIDNAME)");
    std::string none = "abc";
    ReplaceAllInString(none, "", "x");
    EXPECT_EQ(none, "abc");
}

} // namespace
