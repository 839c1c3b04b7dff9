// Values placed into a generated VBScript (SubstituteIntoVbScript), read by
// the script's own lexer.
//
// Input: as LineValuesTarget.h says.
//
// Checked: a value never becomes code. The lexer's reading of the output is
// compared with its reading of the output for harmless values of the same
// shape (line breaks kept, a number kept, every other character "x"): the
// same tokens in the same order, literals and [bracketed] names apart from
// their contents, and when the harmless output reads as a script so does the
// real one (unless a #date# holds a value: its text decides whether it is a
// date).
#include "line/LineContext.h"
#include "line/modModuleText.h"

#include "Lexer.h"
#include "LineValuesTarget.h"

namespace {

// The tokens as the comparison sees them.
std::string Reading(const std::vector<vbscript::Token>& tokens) {
    std::string out;
    for (const vbscript::Token& t : tokens) {
        switch (t.kind) {
        case vbscript::Tok::Ident: out += t.bracketed ? "[name]" : "id:" + t.lower; break;
        case vbscript::Tok::Number: out += "number"; break;
        case vbscript::Tok::String: out += "string"; break;
        case vbscript::Tok::Date: out += "date"; break;
        case vbscript::Tok::Op: out += "op:" + t.text; break;
        case vbscript::Tok::Newline: out += "newline"; break;
        case vbscript::Tok::End: out += "end"; break;
        }
        out += ' ';
    }
    return out;
}

bool Read(const std::string& source, std::string& reading) {
    try {
        reading = Reading(vbscript::Tokenize(source));
        return true;
    } catch (const vbscript::ScriptError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const hvfuzz::LineValues in = hvfuzz::ReadLineValues(data, size);
    const auto [real, harmless] = hvfuzz::ReadRealAndHarmless(in, IsPlainNumber, [&](HvEngine& e) {
        LineContext c(e, e.lineState[hvfuzz::kLine], hvfuzz::kLine);
        return SubstituteIntoVbScript(c, in.tmpl);
    });
    if (hvfuzz::Verbose()) std::cerr << "real     [" << real << "]\nharmless [" << harmless << "]\n";
    std::string realReading, harmlessReading;
    if (!Read(harmless, harmlessReading)) return 0;
    if (!Read(real, realReading)) {
        if (in.tmpl.find('#') == std::string::npos) hvfuzz::Fail("a value made the script unreadable");
        return 0;
    }
    if (realReading != harmlessReading) {
        if (hvfuzz::Verbose()) std::cerr << realReading << "\n" << harmlessReading << "\n";
        hvfuzz::Fail("a value changed the tokens of the script");
    }
    return 0;
}
