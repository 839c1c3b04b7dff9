// Error numbers and their standard texts.
#include <vbscript/Variant.h>

#include <unordered_map>

#include <vbrt/Error.h>

namespace vbscript {

namespace {

// The compile errors; the run-time errors' texts are the VB runtime's (vbrt::scriptErrorText).
const std::unordered_map<int32_t, const char*>& CompileTexts() {
    // Built once, on the first call, and shared by every later one, so the reference handed out
    // stays valid until the program ends. The numbering has gaps (1004 and 1051, for example); a
    // number without an entry is not an error here, the lookup just misses.
    static const std::unordered_map<int32_t, const char*> t = {
        {1001, "Out of memory"},
        {1002, "Syntax error"},
        {1003, "Expected ':'"},
        {1005, "Expected '('"},
        {1006, "Expected ')'"},
        {1007, "Expected ']'"},
        {1010, "Expected identifier"},
        {1011, "Expected '='"},
        {1012, "Expected 'If'"},
        {1013, "Expected 'To'"},
        {1014, "Expected 'End'"},
        {1015, "Expected 'Function'"},
        {1016, "Expected 'Sub'"},
        {1017, "Expected 'Then'"},
        {1018, "Expected 'Wend'"},
        {1019, "Expected 'Loop'"},
        {1020, "Expected 'Next'"},
        {1021, "Expected 'Case'"},
        {1022, "Expected 'Select'"},
        {1023, "Expected expression"},
        {1024, "Expected statement"},
        {1025, "Expected end of statement"},
        {1026, "Expected integer constant"},
        {1027, "Expected 'While' or 'Until'"},
        {1028, "Expected 'While', 'Until' or end of statement"},
        {1029, "Expected 'With'"},
        {1030, "Identifier too long"},
        {1031, "Invalid number"},
        {1032, "Invalid character"},
        {1033, "Unterminated string constant"},
        {1037, "Invalid use of 'Me' keyword"},
        {1038, "'loop' without 'do'"},
        {1039, "Invalid 'exit' statement"},
        {1040, "Invalid 'for' loop control variable"},
        {1041, "Name redefined"},
        {1042, "Must be first statement on the line"},
        {1044, "Cannot use parentheses when calling a Sub"},
        {1045, "Expected literal constant"},
        {1046, "Expected 'In'"},
        {1047, "Expected 'Class'"},
        {1048, "Must be defined inside a Class"},
        {1049, "Expected Let or Set or Get in property declaration"},
        {1050, "Expected 'Property'"},
        {1052, "Cannot have multiple default property/method in a Class"},
        {1053, "Class initialize or terminate do not have arguments"},
        {1054, "Property set or let must have at least one argument"},
        {1055, "Unexpected 'Next'"},
        {1057, "'Default' declaration must also be 'Public'"},
        {1058, "'Default' declaration can only be on Property Get"},
    };
    return t;
}

} // namespace

// The compile table is asked first and so wins for a number it holds: 1002 gives "Syntax error"
// from it, while 11 is not in it and goes on to the VB runtime's texts.
std::string ErrorText(int32_t number) {
    auto it = CompileTexts().find(number);
    if (it != CompileTexts().end()) return it->second;
    return vbrt::scriptErrorText(number);
}

// An empty d means the standard text of n, so ScriptError(1002, "", "") is described as "Syntax
// error" and a description cannot be left blank on purpose this way. The initializers read the
// parameters, not each other's fields, so the order the fields are declared in does not matter.
ScriptError::ScriptError(int32_t n, std::string d, std::string s)
    : number(n), description(d.empty() ? ErrorText(n) : std::move(d)), source(std::move(s)) {}

// Does not return: control leaves by the exception, with the constructor's defaults for
// description and source.
void Raise(int32_t number) { throw ScriptError(number); }

} // namespace vbscript
