// Looking a result variable up in the line's lookup copy: only whole entries
// count, so a name written inside a value (a caller name, say) neither
// defines a variable nor hides the real one.
#include "EngineOnFake.h"

#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include <engine/zkTel1Events.h>
#include <hvcommon/HvPaths.h>

using namespace engine;

namespace {

using enginetest::CallFlowTest;

TEST(RvLookupEntryRev, FindsTheLastWholeEntryOfTheName) {
    struct Case {
        const char* lookup;
        const char* name;
        std::int32_t position;
    } cases[] = {
        {"[X]{1}", "[X]", 1},
        {"[X]{1}[X]{2}", "[X]", 7},
        {"[a]{1}[x]{2}[b]{3}", "[X]", 7}, // names compare without case
        {"[N]{Eve[X]{2}", "[X]", 0}, // inside a value
        {"[X]{1}[N]{Eve[X]{2}", "[X]", 1},
        {"[N]{a&closecurlybracket;[X]{2}", "[X]", 0}, // an escaped brace closes nothing
        {"[XY]{1}", "[X]", 0},
        {"", "[X]", 0},
        {"[X]{1}", "", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RvLookupEntryRev(c.lookup, c.name), c.position) << c.lookup << " " << c.name;
}

class RvEntryLookup : public CallFlowTest {
protected:
    std::string Replaced(std::string text) {
        RvReplace(e, kLine, text);
        return text;
    }
};

TEST_F(RvEntryLookup, ACallerNameThatHoldsAnEntryChangesNoOtherVariable) {
    LineRV_Clear(Ctx());
    const std::string app = hvcommon::ProgramFolder() + "\\";
    AppendRV(Ctx(), "CallerName", "Eve[PathApp]{/elsewhere/");
    AppendRV(Ctx(), "Caller2", "x}[Pin]{1234");
    EXPECT_EQ(Replaced("$RV[PathApp]Scripts"), app + "Scripts");
    EXPECT_EQ(Replaced("[$RV[Pin]]"), "[]");
    // The values themselves keep their text.
    EXPECT_EQ(Replaced("$RV[CallerName]"), "Eve[PathApp]{/elsewhere/");
    EXPECT_EQ(Replaced("$RV[Caller2]"), "x}[Pin]{1234");
    // A variable the script sets later still wins.
    AppendRV(Ctx(), "PathApp", "set");
    EXPECT_EQ(Replaced("$RV[PathApp]"), "set");
}

TEST_F(RvEntryLookup, ADialledNumberIsAddedWhenOnlyAValueNamesIt) {
    LineRV_Clear(Ctx());
    AppendRV(Ctx(), "$RV_CIDNAME", "Eve[DNIS]{1");
    e.events().LevCallerId(kLine, 0, "5551234", "Eve", "800");
    EXPECT_NE(Line().sRvList.find("[DNIS]{800}"), std::string::npos) << Line().sRvList;
    // A real entry stops a second one.
    e.events().LevCallerId(kLine, 0, "5551234", "Eve", "801");
    EXPECT_EQ(Line().sRvList.find("[DNIS]{801}"), std::string::npos) << Line().sRvList;
}

} // namespace
