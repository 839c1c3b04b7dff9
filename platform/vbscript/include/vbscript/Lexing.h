// What the language's lexer makes of a text, for code that builds VBScript
// source from pieces: where a piece appended to a text would be read.
#pragma once

#include <string_view>

namespace vbscript {

enum class LexContext {
    Code, // between tokens, or right after one
    String, // inside a string literal "..."
    Comment, // in a comment (' or Rem) that runs to the line's end
    BracketName, // inside an identifier written [...]
    Date // inside a date literal #...#
};

// The context at the end of the source, as the script's own lexer reads it
// (the same scanner that tokenizes scripts). A text the lexer refuses before
// its end gives Code.
LexContext ContextAtEnd(std::string_view source);

} // namespace vbscript
