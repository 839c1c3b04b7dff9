#include <hvdb/Value.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hvdb {

std::int64_t Value::toInt64() const {
    switch (type()) {
    case Type::Null: return 0;
    case Type::Integer: return std::get<std::int64_t>(v_);
    case Type::Double: {
        const double d = std::get<double>(v_);
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) {
            return 0;
        }
        return static_cast<std::int64_t>(d);
    }
    case Type::Text: return std::strtoll(std::get<std::string>(v_).c_str(), nullptr, 10);
    case Type::Blob: return 0;
    }
    return 0;
}

double Value::toDouble() const {
    switch (type()) {
    case Type::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
    case Type::Double: return std::get<double>(v_);
    case Type::Text: return std::strtod(std::get<std::string>(v_).c_str(), nullptr);
    default: break;
    }
    return 0.0;
}

std::string Value::toText() const {
    switch (type()) {
    case Type::Null: return std::string();
    case Type::Integer: return std::to_string(std::get<std::int64_t>(v_));
    case Type::Double: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v_));
        return buf;
    }
    case Type::Text: return std::get<std::string>(v_);
    case Type::Blob: return std::get<Blob>(v_).bytes;
    }
    return std::string();
}

} // namespace hvdb
