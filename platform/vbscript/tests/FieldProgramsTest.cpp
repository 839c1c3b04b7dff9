// Number programs of methods that read the instance's fields and globals
// (Slot = (tail Mod cap) + head * 2), kept from one call to the next on the
// same instance: what they read is each instance's own, and follows names
// made by Execute, ExecuteGlobal and fields that stop holding numbers.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace field_programs {

using script_output::Case;

class FieldPrograms : public ::testing::TestWithParam<Case> {};

TEST_P(FieldPrograms, Prints) { EXPECT_EQ(script_output::Printed(GetParam().code), GetParam().out) << GetParam().code; }

#define RING_CLASS                                                                                                     \
    "Dim g\ng = 3\n"                                                                                                   \
    "Class Ring\n  Public head, tail, cap\n"                                                                           \
    "  Sub Init(c, t): cap = c: head = 1: tail = t: End Sub\n"                                                         \
    "  Function Slot(): Slot = (tail Mod cap) + head * 2: End Function\n"                                              \
    "  Function Scaled(): Scaled = tail * g + cap: End Function\n"                                                     \
    "  Function Nested(o): Nested = Slot() & \"/\" & o.Slot() & \"/\" & Slot() & \"/\" & Scaled(): End Function\n"     \
    "  Function Shadowed(how)\n    If how <> \"\" Then Execute how\n"                                                  \
    "    Shadowed = (tail Mod cap) + head * 2\n  End Function\n"                                                       \
    "End Class\n"                                                                                                      \
    "Set a = New Ring: a.Init 5, 13\nSet b = New Ring: b.Init 7, 20\n"

const Case kCases[] = {
    // Two instances in turn, one method calling the other's, and a
    // global that changes.
    {"EachInstanceItsOwn",
     RING_CLASS "s = \"\"\nFor i = 1 To 3\n  s = s & a.Slot() & \" \" & b.Slot() & \" \" & a.Nested(b) & \" \" & "
                "b.Nested(a) & \"|\"\n  a.tail = a.tail + 1: g = g + 1\nNext\nOut.Echo s\n",
     "5 8 5/8/5/44 8/5/8/67|6 8 6/8/6/61 8/6/8/87|2 8 2/8/2/80 8/2/8/107|\n"},
    // A local made by Execute hides a field for one call; ExecuteGlobal
    // makes the global anew; a field that holds a text, then Null.
    {"NamesAndTypesChange",
     RING_CLASS "s = a.Shadowed(\"\") & \" \" & a.Shadowed(\"Dim cap: cap = 4\") & \" \" & a.Shadowed(\"\")\n"
                "s = s & \" \" & a.Scaled()\nExecuteGlobal \"Dim g: g = 10\"\ns = s & \" \" & a.Scaled()\n"
                "a.cap = \"6\": s = s & \" \" & a.Slot() & \" \" & a.Scaled()\n"
                "a.head = Null: s = s & \" [\" & a.Slot() & \"]\"\na.head = 2: s = s & \" \" & a.Slot()\n"
                "Out.Echo s\n",
     "5 3 5 44 135 3 136 [] 5\n"},
};
INSTANTIATE_TEST_SUITE_P(Calls, FieldPrograms, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace field_programs
