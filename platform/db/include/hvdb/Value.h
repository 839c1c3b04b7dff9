// One value of a field or a parameter: null, a whole number, a floating-point
// number, a text or a block of bytes. Texts hold 8-bit bytes unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace hvdb {

struct Blob {
    std::string bytes;
};

inline bool operator==(const Blob& a, const Blob& b) { return a.bytes == b.bytes; }

class Value {
public:
    enum class Type { Null, Integer, Double, Text, Blob };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(static_cast<std::int64_t>(v)) {}
    Value(long v) : v_(static_cast<std::int64_t>(v)) {}
    Value(long long v) : v_(static_cast<std::int64_t>(v)) {}
    // A yes/no value is stored as -1 (yes) or 0 (no).
    Value(bool v) : v_(static_cast<std::int64_t>(v ? -1 : 0)) {}
    Value(double v) : v_(v) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(Blob v) : v_(std::move(v)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Whole number: a floating-point value is cut towards zero, a text is read
    // as a leading decimal number (0 when it has none), null is 0.
    std::int64_t toInt64() const;
    double toDouble() const;
    // Text: null is "", numbers in plain decimal form, a blob its bytes.
    std::string toText() const;

    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

private:
    friend struct ValueAccess;
    std::variant<std::monostate, std::int64_t, double, std::string, Blob> v_;
};

} // namespace hvdb
