/*
 * Maps run-time error numbers to message texts and throws them as exceptions. One sorted table
 * holds two texts for each number, and a binary search serves both lookups. errorText and
 * scriptErrorText differ in the column they read and in the fallback they give when the number is
 * not listed or has no text there. A VbError built from a number alone takes the program text as
 * its message, and raise throws such an error.
 */
#include <vbrt/Error.h>

#include <algorithm>
#include <iterator>

namespace vbrt {

namespace {

// The run-time errors with their texts as a program shows them and as a script shows them. A null
// text means the number has no text of its own there; most are the same in both.
struct ErrorEntry {
    // The search key. The rows must stay in ascending order of it.
    int number;
    // Either text may be null, but neither may be handed to std::string before a null check, which
    // both lookups make.
    const char* program;
    const char* script;
};

// A new row goes in at its numeric place, not at the end. Use nullptr where one side has no
// wording, so that its fallback text is shown.
constexpr ErrorEntry kErrors[] = {
    {3, "Return without GoSub", "Return without GoSub"},
    {5, "Invalid procedure call or argument", "Invalid procedure call or argument"},
    {6, "Overflow", "Overflow"},
    {7, "Out of memory", "Out of memory"},
    {9, "Subscript out of range", "Subscript out of range"},
    {10, "This array is fixed or temporarily locked", "This array is fixed or temporarily locked"},
    {11, "Division by zero", "Division by zero"},
    {13, "Type mismatch", "Type mismatch"},
    {14, "Out of string space", "Out of string space"},
    {17, "Can't perform requested operation", nullptr},
    {28, "Out of stack space", "Out of stack space"},
    {35, "Sub or Function not defined", "Sub or Function not defined"},
    {48, "Error in loading DLL", nullptr},
    {51, "Internal error", "Internal error"},
    {52, "Bad file name or number", "Bad file name or number"},
    {53, "File not found", "File not found"},
    {54, "Bad file mode", "Bad file mode"},
    {55, "File already open", "File already open"},
    {57, "Device I/O error", "Device I/O error"},
    {58, "File already exists", "File already exists"},
    {61, "Disk full", "Disk full"},
    {62, "Input past end of file", "Input past end of file"},
    {67, "Too many files", "Too many files"},
    {68, "Device unavailable", "Device unavailable"},
    {70, "Permission denied", "Permission denied"},
    {71, "Disk not ready", "Disk not ready"},
    {74, "Can't rename with different drive", "Can't rename with different drive"},
    {75, "Path/File access error", "Path/File access error"},
    {76, "Path not found", "Path not found"},
    {91, "Object variable or With block variable not set", "Object variable not set"},
    {92, "For loop not initialized", "For loop not initialized"},
    {93, "Invalid pattern string", nullptr},
    {94, "Invalid use of Null", "Invalid use of Null"},
    {424, "Object required", "Object required"},
    {429, "ActiveX component can't create object", "ActiveX component can't create object"},
    {430, nullptr, "Class doesn't support Automation"},
    {438, "Object doesn't support this property or method", "Object doesn't support this property or method"},
    {440, "Automation error", "Automation error"},
    {445, "Object doesn't support this action", "Object doesn't support this action"},
    {446, "Object doesn't support named arguments", "Object doesn't support named arguments"},
    {448, "Named argument not found", "Named argument not found"},
    {449, "Argument not optional", "Argument not optional"},
    {450, "Wrong number of arguments or invalid property assignment",
     "Wrong number of arguments or invalid property assignment"},
    {451, "Object not a collection", "Object not a collection"},
    {457, "This key is already associated with an element of this collection",
     "This key is already associated with an element of this collection"},
    {458, "Variable uses an Automation type not supported in Visual Basic",
     "Variable uses an Automation type not supported in VBScript"},
    {462, nullptr, "The remote server machine does not exist or is unavailable"},
    {500, nullptr, "Variable is undefined"},
    {501, nullptr, "Illegal assignment"},
    {502, nullptr, "Object not safe for scripting"},
    {503, nullptr, "Object not safe for initializing"},
    {504, nullptr, "Object not safe for creating"},
    {505, nullptr, "Invalid or unqualified reference"},
    {506, nullptr, "Class not defined"},
    {507, nullptr, "An exception occurred"},
    {32811, nullptr, "Element not found"},
};

// Checked while compiling, because lower_bound on an unsorted table would miss entries silently.
// Equal neighbours pass this test, and the search would then find just the first of them.
static_assert(std::is_sorted(std::begin(kErrors), std::end(kErrors),
                             [](const ErrorEntry& a, const ErrorEntry& b) { return a.number < b.number; }),
              "the table is searched by number");

// lower_bound gives the first row whose number is not below the wanted one, so the row still has
// to be compared: 12 lands on the row for 13 and gives null, and a number above 32811 lands on the
// end.
const ErrorEntry* find(int number) {
    auto it = std::lower_bound(std::begin(kErrors), std::end(kErrors), number,
                               [](const ErrorEntry& e, int n) { return e.number < n; });
    return it != std::end(kErrors) && it->number == number ? it : nullptr;
}

} // namespace

// A listed number can still get the fallback: 430 has a row but a null program text, so it reads
// the same here as an unlisted number.
std::string errorText(int number) {
    const ErrorEntry* e = find(number);
    return e && e->program ? e->program : "Application-defined or object-defined error";
}

// The mirror case is 17, which has a program text but none for scripts and so gives the fallback.
std::string scriptErrorText(int number) {
    const ErrorEntry* e = find(number);
    return e && e->script ? e->script : "Unknown runtime error";
}

// what() returns the program text. Where the script wording is wanted, as for 91, it has to be
// looked up from the number with scriptErrorText.
VbError::VbError(int number) : std::runtime_error(errorText(number)), number_(number) {}

// The caller's description replaces the table text completely, and the number need not be in the
// table.
VbError::VbError(int number, const std::string& description) : std::runtime_error(description), number_(number) {}

// Does not return, so callers can use it to end a branch that has no value to give.
void raise(int number) { throw VbError(number); }

} // namespace vbrt
