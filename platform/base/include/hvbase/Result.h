#pragma once
// The one result type of the platform and common layers: a value, or the text
// of why there is none. `Result<void>` is a status alone.
//
//     hvbase::Result<int> Open(...) {
//         if (bad) return hvbase::Fail("why");
//         return fd;
//     }
//     auto fd = Open(...);
//     if (!fd.ok()) Log(fd.error());
//
// A failure is made only with `Fail`, so that a `Result<std::string>` cannot
// mistake an error text for a value. Reading the value of a failure throws
// std::logic_error: that is a fault of the caller, never an answer.

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace hvbase {

// The error of a failed result; converts to every Result<T>.
struct [[nodiscard]] Failure {
    std::string text;
};

inline Failure Fail(std::string text) { return Failure{std::move(text)}; }

namespace detail {
[[noreturn]] inline void ThrowNoValue(const std::string& error) {
    throw std::logic_error("value of a failed result: " + error);
}
} // namespace detail

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.text)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & {
        if (!ok()) detail::ThrowNoValue(error());
        return std::get<0>(state_);
    }
    const T& value() const& {
        if (!ok()) detail::ThrowNoValue(error());
        return std::get<0>(state_);
    }
    T&& value() && {
        if (!ok()) detail::ThrowNoValue(error());
        return std::move(std::get<0>(state_));
    }

    // The value, or `fallback` when this is a failure.
    template <class U>
    T value_or(U&& fallback) const& {
        return ok() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
    }

    // The error text; empty for a success.
    const std::string& error() const noexcept {
        static const std::string none;
        return ok() ? none : std::get<1>(state_);
    }

private:
    std::variant<T, std::string> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), error_(std::move(failure.text)) {}

    bool ok() const noexcept { return !failed_; }
    explicit operator bool() const noexcept { return ok(); }

    // The error text; empty for a success.
    const std::string& error() const noexcept { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};

} // namespace hvbase
