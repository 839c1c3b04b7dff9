// The scoped guard of a procedure's failures: the result of a body that ends,
// the error as "number:text" or as the exception, the source line reached.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "line/ProcGuard.h"
#include <vbrt/Error.h>

using namespace engine;

namespace {

TEST(ProcGuard, TheErrorLineTellsTheErrorAndTheLastLineReached) {
    ProcGuard g("Proc");
    int reached = 0;
    const std::string r = g.Run(
        [&]() -> std::string {
            g.At();
            reached = __LINE__ - 1;
            throw vbrt::VbError(vbrt::errSubscript);
        },
        [&](const std::string& err) { return g.Name() + " line=" + g.LineText() + ", err=" + err; });
    EXPECT_EQ(r, "Proc line=" + std::to_string(reached) + ", err=9:Subscript out of range");
    EXPECT_EQ(g.Line(), reached);

    // An error that is no run-time error of the language has number 0; a
    // handler that takes the exception gets it as thrown.
    EXPECT_EQ(g.Run([]() -> std::string { throw std::runtime_error("disk gone"); },
                    [](const std::string& err) { return err; }),
              "0:disk gone");
    EXPECT_EQ(g.Run([]() -> std::string { throw std::runtime_error("disk gone"); },
                    [](const std::exception& ex) { return std::string(ex.what()); }),
              "disk gone");
    // A body that ends gives its own result and the handler is not called.
    bool handled = false;
    EXPECT_EQ(g.Run([] { return 7; },
                    [&](const std::string&) {
                        handled = true;
                        return -1;
                    }),
              7);
    EXPECT_FALSE(handled);
}

TEST(ProcGuard, AHelperNotesTheLineOfItsCallerAndAHandlerMayPassTheErrorOn) {
    // A step helper as procedures write them: the line noted is the line
    // that called the helper, not a line inside it.
    ProcGuard g("Steps");
    const auto step = [&](auto&& body, int where = __builtin_LINE()) {
        g.At(where);
        g.Run(body, [](const std::exception&) { throw; });
    };
    step([] {});
    const int second = __LINE__ + 1;
    EXPECT_THROW(step([] { throw vbrt::VbError(vbrt::errOverflow); }), vbrt::VbError);
    EXPECT_EQ(g.Line(), second);
}

} // namespace
