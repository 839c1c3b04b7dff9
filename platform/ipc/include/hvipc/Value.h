// A value as it crosses the local automation link: what a script's Variant
// can carry to another program.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace hvipc {

// An error as a COM client sees it: a number and a text.
class CallError : public std::runtime_error {
public:
    CallError(int number, const std::string& description) : std::runtime_error(description), number(number) {}
    int number;
};

// Empty, Null, a Boolean, a whole number, a Double, a String, a Date (a VB
// day number) or an array of values.
class Value {
public:
    enum class Kind { Empty, Null, Boolean, Integer, Double, String, Date, Array };

    Value() = default; // Empty
    Value(std::nullptr_t) {} // Empty
    Value(bool b) : kind_(Kind::Boolean), bool_(b) {}
    Value(int i) : kind_(Kind::Integer), int_(i) {}
    Value(long i) : kind_(Kind::Integer), int_(i) {}
    Value(long long i) : kind_(Kind::Integer), int_(i) {}
    Value(double d) : kind_(Kind::Double), double_(d) {}
    Value(const char* s) : kind_(Kind::String), string_(s) {}
    Value(std::string s) : kind_(Kind::String), string_(std::move(s)) {}
    Value(std::vector<Value> items) : kind_(Kind::Array), array_(std::move(items)) {}

    static Value Null();
    static Value Date(double day);
    static Value Array(std::vector<Value> items = {}) { return Value(std::move(items)); }

    Kind kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    bool IsNull() const { return kind_ == Kind::Null; }

    // The value as one kind; CallError 13 (type mismatch) for another kind.
    // AsDouble takes a whole number or a Double; AsInteger a whole number.
    bool AsBool() const;
    int64_t AsInteger() const;
    double AsDouble() const;
    double AsDate() const;
    const std::string& AsString() const;
    const std::vector<Value>& AsArray() const;
    std::vector<Value>& AsArray();

    // The value as the link writes it (JSON).
    std::string ToJson() const;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    Kind kind_ = Kind::Empty;
    bool bool_ = false;
    int64_t int_ = 0;
    double double_ = 0; // Double and Date
    std::string string_;
    std::vector<Value> array_;
};

using Values = std::vector<Value>;

// For test output.
std::ostream& operator<<(std::ostream& os, const Value& v);

} // namespace hvipc
