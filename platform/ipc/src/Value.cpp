#include <hvipc/Value.h>

namespace hvipc {

namespace {

[[noreturn]] void Mismatch() { throw CallError(13, "Type mismatch"); }

} // namespace

Value Value::Null() {
    Value v;
    v.kind_ = Kind::Null;
    return v;
}

Value Value::Date(double day) {
    Value v;
    v.kind_ = Kind::Date;
    v.double_ = day;
    return v;
}

bool Value::AsBool() const {
    if (kind_ != Kind::Boolean) Mismatch();
    return bool_;
}

int64_t Value::AsInteger() const {
    if (kind_ != Kind::Integer) Mismatch();
    return int_;
}

double Value::AsDouble() const {
    if (kind_ == Kind::Integer) return static_cast<double>(int_);
    if (kind_ != Kind::Double) Mismatch();
    return double_;
}

double Value::AsDate() const {
    if (kind_ != Kind::Date) Mismatch();
    return double_;
}

const std::string& Value::AsString() const {
    if (kind_ != Kind::String) Mismatch();
    return string_;
}

const std::vector<Value>& Value::AsArray() const {
    if (kind_ != Kind::Array) Mismatch();
    return array_;
}

std::vector<Value>& Value::AsArray() {
    if (kind_ != Kind::Array) Mismatch();
    return array_;
}

bool Value::operator==(const Value& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
    case Kind::Empty:
    case Kind::Null: return true;
    case Kind::Boolean: return bool_ == o.bool_;
    case Kind::Integer: return int_ == o.int_;
    case Kind::Double:
    case Kind::Date: return double_ == o.double_;
    case Kind::String: return string_ == o.string_;
    case Kind::Array: return array_ == o.array_;
    }
    return false;
}

} // namespace hvipc
