// The VBScript lexer and parser: script text into tokens and a syntax tree,
// as a program (with and without Option Explicit) and as one expression.
// Nothing runs. A text that is no script must end in a script error (or a
// value-rule error of a literal), never in anything else.
//
// Input: the script text.
#include <vbrt/Error.h>

#include "Ast.h"
#include "FuzzUtil.h"
#include "Lexer.h"

namespace {

template <class F>
void Expecting(F&& f) {
    try {
        f();
    } catch (const vbscript::ScriptError&) {
    } catch (const vbrt::VbError&) {}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view src(reinterpret_cast<const char*>(data), size);
    Expecting([&] {
        const std::vector<vbscript::Token> toks = vbscript::Tokenize(src);
        if (toks.empty() || toks.back().kind != vbscript::Tok::End) hvfuzz::Fail("tokens without an end");
    });
    Expecting([&] { (void)vbscript::ParseProgram(src, false); });
    Expecting([&] { (void)vbscript::ParseProgram(src, true); });
    Expecting([&] { (void)vbscript::ParseExpression(src); });
    return 0;
}
