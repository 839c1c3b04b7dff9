// Elements of a name's array (a global's at the top level and in a
// procedure) read by an index that is itself a name: the values, types and
// errors the general reads give for every kind of index and element, and
// for a name that holds a dictionary, an array of two dimensions or Empty.
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace named_elements {

using script_output::Case;

class NamedElements : public ::testing::TestWithParam<Case> {};

TEST_P(NamedElements, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code, nullptr, true), GetParam().out) << GetParam().code;
}

const Case kReads[] = {
    // a(k) read as a number (a(k) + 1) and as a value at the top level, and a(g) + 1 in a function, for indexes
    // that are whole numbers, Doubles rounded half to even, a text, out of bounds, a Long, True (-1) and Null; the
    // elements an Integer at its edge, a text and Empty; d(k) of a dictionary, m(k) of two dimensions (9) and e(k) of
    // Empty (13), the errors resumed.
    {"IndexThatIsAName",
     "Dim a(4), m(1, 1), d, e, k, s, v, g\n"
     "Function AtG()\n"
     "  AtG = a(g) + 1\n"
     "End Function\n"
     "For k = 0 To 4: a(k) = k * 10: Next\n"
     "a(3) = \"t\": a(4) = Empty: a(1) = 32767\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d(2) = 7: d(\"2\") = \"x\"\n"
     "On Error Resume Next\n"
     "For Each k In Array(0, 1.5, 2.5, \"1\", 3, 4, 5, -1, CLng(2), True, Null)\n"
     "  v = \"-\": v = a(k) + 1\n"
     "  s = s & \" \" & TypeName(v) & \":\" & v & \":\" & Err.Number\n"
     "  Err.Clear\n"
     "  v = \"-\": v = a(k)\n"
     "  s = s & \"/\" & TypeName(v) & Err.Number\n"
     "  Err.Clear\n"
     "  g = k: v = \"-\": v = AtG()\n"
     "  s = s & \"/\" & v & Err.Number\n"
     "  Err.Clear\n"
     "Next\n"
     "Out.Echo s\n"
     "s = \"\"\n"
     "For Each k In Array(2, \"2\", 3)\n"
     "  v = d(k)\n"
     "  s = s & \" \" & TypeName(v) & \":\" & v\n"
     "  v = m(k)\n"
     "  s = s & \" m\" & Err.Number\n"
     "  Err.Clear\n"
     "  v = e(k)\n"
     "  s = s & \" e\" & Err.Number\n"
     "  Err.Clear\n"
     "Next\n"
     "Out.Echo s, d.Count\n",
     " Integer:1:0/Integer0/10 Integer:21:0/Integer0/210 Integer:21:0/Integer0/210 Long:32768:0/Integer0/327680 "
     "String:-:13/String0/-13 Integer:1:0/Empty0/10 String:-:9/String9/-9 String:-:9/String9/-9 "
     "Integer:21:0/Integer0/210 String:-:9/String9/-9 String:-:94/String94/-94\n"
     " Integer:7 m9 e13 String:x m9 e13 Empty: m9 e13 3\n"},
};
INSTANTIATE_TEST_SUITE_P(Reads, NamedElements, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace named_elements
