#pragma once
// The error raised by every value rule: a VB run-time error number and its text.

#include <stdexcept>
#include <string>

namespace vbrt {

// Error numbers the value rules raise.
inline constexpr int errInvalidCall = 5; // "Invalid procedure call or argument"
inline constexpr int errOverflow = 6; // "Overflow"
inline constexpr int errSubscript = 9; // "Subscript out of range"
inline constexpr int errDivisionByZero = 11; // "Division by zero"
inline constexpr int errTypeMismatch = 13; // "Type mismatch"
inline constexpr int errInvalidPattern = 93; // "Invalid pattern string"
inline constexpr int errInvalidUseOfNull = 94; // "Invalid use of Null"

// The standard text of a run-time error number ("Application-defined or object-defined error"
// for a number without one).
std::string errorText(int number);
// The text of a run-time error number as a script shows it: the same table, where a few texts
// differ (91 "Object variable not set") and the script language has numbers of its own (500
// "Variable is undefined" ...); "Unknown runtime error" for a number without one. The script
// language's compile errors (1001 and up) are not run-time errors and are not here.
std::string scriptErrorText(int number);

class VbError : public std::runtime_error {
public:
    explicit VbError(int number); // with the standard text
    VbError(int number, const std::string& description);
    int number() const noexcept { return number_; }
    std::string description() const { return what(); }

private:
    int number_;
};

[[noreturn]] void raise(int number);

} // namespace vbrt
