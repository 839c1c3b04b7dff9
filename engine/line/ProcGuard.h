#pragma once
// The engine's one failure style. A procedure names itself in a guard, notes
// the source lines it reaches as it goes (At()), and runs its body through the
// guard: what the body throws is caught there and handed, as its error number
// and text, to the procedure's own error line, which tells the procedure's
// name and the last line it reached.
//
//   ProcGuard g("NewHvsHvm_Goto");
//   return g.Run([&]() -> std::string { ...; g.At(); ...; return ""; },
//                [&](const std::string& err) {
//                    e.TraceLogError(lineId, "in " + g.Name() + " ... on line " + g.LineText() + ", " + err);
//                    return std::string();
//                });
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "line/CallFlowSupport.h"

namespace engine {

class ProcGuard {
public:
    // The caller's line as a default argument: __builtin_LINE() is what
    // std::source_location is made of, and clang 14 (the fuzz build) has no
    // std::source_location with this standard library.
    explicit ProcGuard(const char* name, int line = __builtin_LINE()) : name_(name), line_(line) {}

    // Notes that the procedure has reached this source line.
    void At(int line = __builtin_LINE()) { line_ = line; }

    std::string Name() const { return name_; }
    int Line() const { return line_; }
    std::string LineText() const { return std::to_string(line_); }

    // Runs body(). When it throws, onError gets the caught error, as
    // "number:text" when it takes a string or as the exception itself when
    // it takes one, and its result is the procedure's result (onError
    // returns nothing for a body that returns nothing).
    template <typename Body, typename OnError>
    auto Run(Body&& body, OnError&& onError) -> std::invoke_result_t<Body> {
        try {
            return std::forward<Body>(body)();
        } catch (const std::exception& ex) {
            if constexpr (std::is_invocable_v<OnError, const std::string&>)
                return std::forward<OnError>(onError)(callflow::ErrText(ex));
            else
                return std::forward<OnError>(onError)(ex);
        }
    }

private:
    const char* name_;
    int line_;
};

} // namespace engine
