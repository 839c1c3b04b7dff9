// Splits script text into tokens with their line and column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <vbscript/Lexing.h>
#include <vbscript/Variant.h>

namespace vbscript {

enum class Tok {
    Ident, // text, lower; kw set when it is a keyword
    Number, // value
    String, // value
    Date, // value
    Op, // text: + - * / \ ^ & = <> < > <= >= ( ) , . :=
    Newline, // end of line or ':'
    End // end of text
};

enum class Kw {
    None,
    And,
    ByRef,
    ByVal,
    Call,
    Case,
    Class,
    Const,
    Default,
    Dim,
    Do,
    Each,
    Else,
    ElseIf,
    Empty,
    End,
    Eqv,
    Erase,
    Error,
    Exit,
    Explicit,
    False,
    For,
    Function,
    Get,
    GoTo,
    If,
    Imp,
    In,
    Is,
    Let,
    Loop,
    Me,
    Mod,
    New,
    Next,
    Not,
    Nothing,
    Null,
    On,
    Option,
    Or,
    Preserve,
    Private,
    Property,
    Public,
    ReDim,
    Resume,
    Select,
    Set,
    Step,
    Sub,
    Then,
    To,
    True,
    Until,
    Wend,
    While,
    With,
    Xor
};

struct Token {
    Tok kind = Tok::End;
    Kw kw = Kw::None;
    std::string text; // as written (for Op the operator)
    std::string lower; // identifiers only
    Variant value; // literals
    int line = 1;
    int column = 1;
    bool dotAfterSpace = false; // '.' with blank before: the With shorthand
    bool spaceBefore = false;
    bool bracketed = false; // an identifier written [like this]
};

// Throws ScriptError (1032, 1033, 1031 ...) with line and column.
std::vector<Token> Tokenize(std::string_view src, int firstLine = 1);

} // namespace vbscript
