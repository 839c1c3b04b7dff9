#include "Lexer.h"

#include <vbscript/Lexing.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "Text.h"

namespace vbscript {

namespace {

const std::unordered_map<std::string, Kw>& Keywords() {
    static const std::unordered_map<std::string, Kw> k = {
        {"and", Kw::And},
        {"byref", Kw::ByRef},
        {"byval", Kw::ByVal},
        {"call", Kw::Call},
        {"case", Kw::Case},
        {"class", Kw::Class},
        {"const", Kw::Const},
        {"default", Kw::Default},
        {"dim", Kw::Dim},
        {"do", Kw::Do},
        {"each", Kw::Each},
        {"else", Kw::Else},
        {"elseif", Kw::ElseIf},
        {"empty", Kw::Empty},
        {"end", Kw::End},
        {"eqv", Kw::Eqv},
        {"erase", Kw::Erase},
        {"error", Kw::Error},
        {"exit", Kw::Exit},
        {"explicit", Kw::Explicit},
        {"false", Kw::False},
        {"for", Kw::For},
        {"function", Kw::Function},
        {"get", Kw::Get},
        {"goto", Kw::GoTo},
        {"if", Kw::If},
        {"imp", Kw::Imp},
        {"in", Kw::In},
        {"is", Kw::Is},
        {"let", Kw::Let},
        {"loop", Kw::Loop},
        {"me", Kw::Me},
        {"mod", Kw::Mod},
        {"new", Kw::New},
        {"next", Kw::Next},
        {"not", Kw::Not},
        {"nothing", Kw::Nothing},
        {"null", Kw::Null},
        {"on", Kw::On},
        {"option", Kw::Option},
        {"or", Kw::Or},
        {"preserve", Kw::Preserve},
        {"private", Kw::Private},
        {"property", Kw::Property},
        {"public", Kw::Public},
        {"redim", Kw::ReDim},
        {"resume", Kw::Resume},
        {"select", Kw::Select},
        {"set", Kw::Set},
        {"step", Kw::Step},
        {"sub", Kw::Sub},
        {"then", Kw::Then},
        {"to", Kw::To},
        {"true", Kw::True},
        {"until", Kw::Until},
        {"wend", Kw::Wend},
        {"while", Kw::While},
        {"with", Kw::With},
        {"xor", Kw::Xor},
    };
    return k;
}

bool IsIdStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsIdChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

[[noreturn]] void Fail(int number, int line, int col) {
    ScriptError e(number);
    e.line = line;
    e.column = col;
    throw e;
}

Variant IntegerLiteral(double v) {
    if (v >= -32768 && v <= 32767) return Variant::Integer(static_cast<int16_t>(v));
    if (v >= -2147483648.0 && v <= 2147483647.0) return Variant::Long(static_cast<int32_t>(v));
    return Variant::Double(v);
}

} // namespace

namespace {

// The one scanner of the language: the tokens of s, and, when atEnd is
// given, where the text ends (in code, a string literal, a comment, a
// bracketed name or a date literal) instead of the errors of a literal or
// name that the end of the text leaves open.
std::vector<Token> Scan(std::string_view s, int firstLine, LexContext* atEnd) {
    if (atEnd) *atEnd = LexContext::Code;
    std::vector<Token> out;
    int line = firstLine;
    size_t lineStart = 0;
    size_t i = 0;
    bool space = true;
    auto col = [&](size_t pos) { return static_cast<int>(pos - lineStart) + 1; };
    auto push = [&](Tok k, size_t pos) -> Token& {
        out.emplace_back();
        Token& t = out.back();
        t.kind = k;
        t.line = line;
        t.column = col(pos);
        t.spaceBefore = space;
        space = false;
        return t;
    };
    auto newline = [&](size_t pos) {
        Token& t = push(Tok::Newline, pos);
        t.text = "\n";
    };
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || static_cast<unsigned char>(c) == 0xA0) {
            ++i;
            space = true;
            continue;
        }
        if (c == '\r' || c == '\n') {
            newline(i);
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            ++i;
            ++line;
            lineStart = i;
            space = true;
            continue;
        }
        if (c == '\'') {
            while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
            if (atEnd && i >= s.size()) *atEnd = LexContext::Comment;
            continue;
        }
        if (c == '_' && (i + 1 >= s.size() || !IsIdChar(s[i + 1]))) {
            // Line continuation: the rest of the line must be blank.
            size_t j = i + 1;
            while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
            if (j < s.size() && s[j] != '\r' && s[j] != '\n') Fail(1032, line, col(i));
            if (j < s.size() && s[j] == '\r') ++j;
            if (j < s.size() && s[j] == '\n') ++j;
            i = j;
            ++line;
            lineStart = i;
            space = true;
            continue;
        }
        if (c == ':') {
            Token& t = push(Tok::Newline, i);
            t.text = ":";
            ++i;
            space = true;
            continue;
        }
        if (c == '"') {
            size_t start = i;
            std::string v;
            ++i;
            for (;;) {
                if (atEnd && i >= s.size()) {
                    *atEnd = LexContext::String;
                    return out;
                }
                if (i >= s.size() || s[i] == '\r' || s[i] == '\n') Fail(1033, line, col(start));
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        v += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s[i++];
            }
            Token& t = push(Tok::String, start);
            t.value = Variant::String(std::move(v));
            continue;
        }
        if (c == '#') {
            size_t start = i;
            size_t j = i + 1;
            while (j < s.size() && s[j] != '#' && s[j] != '\r' && s[j] != '\n') ++j;
            if (atEnd && j >= s.size()) {
                *atEnd = LexContext::Date;
                return out;
            }
            if (j >= s.size() || s[j] != '#') Fail(1032, line, col(start));
            double d;
            if (!text::ParseDate(s.substr(i + 1, j - i - 1), d)) Fail(1032, line, col(start));
            Token& t = push(Tok::Date, start);
            t.value = Variant::Date(d);
            i = j + 1;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            size_t start = i;
            bool isFloat = false;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
            if (i < s.size() && s[i] == '.') {
                isFloat = true;
                ++i;
                while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
            }
            if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
                size_t j = i + 1;
                if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
                if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
                    isFloat = true;
                    i = j;
                    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
                }
            }
            if (i < s.size() && IsIdChar(s[i])) Fail(1031, line, col(start));
            double d = std::strtod(std::string(s.substr(start, i - start)).c_str(), nullptr);
            if (!std::isfinite(d)) Fail(1031, line, col(start));
            Token& t = push(Tok::Number, start);
            t.value = isFloat ? Variant::Double(d) : IntegerLiteral(d);
            continue;
        }
        if (c == '&' && i + 2 < s.size() &&
            (s[i + 1] == 'h' || s[i + 1] == 'H' || s[i + 1] == 'o' || s[i + 1] == 'O') &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            size_t start = i;
            int base = (s[i + 1] == 'h' || s[i + 1] == 'H') ? 16 : 8;
            size_t j = i + 2;
            uint64_t v = 0;
            size_t digits = 0;
            while (j < s.size()) {
                char d = static_cast<char>(std::tolower(static_cast<unsigned char>(s[j])));
                int dv;
                if (d >= '0' && d <= '9')
                    dv = d - '0';
                else if (base == 16 && d >= 'a' && d <= 'f')
                    dv = d - 'a' + 10;
                else
                    break;
                if (dv >= base) break;
                v = v * base + dv;
                ++digits;
                ++j;
                if (v > 0xFFFFFFFFull) Fail(1031, line, col(start));
            }
            if (digits == 0) Fail(1031, line, col(start));
            {
                // Up to four digits without a trailing '&' are a 16-bit value
                // (&HFFFF is -1), anything else a 32-bit one (&HFFFF& is
                // 65535); either is an Integer when it fits one (&H10& too).
                bool wide = j < s.size() && s[j] == '&';
                if (wide) ++j;
                int32_t n = !wide && v <= 0xFFFF ? static_cast<int16_t>(static_cast<uint16_t>(v))
                                                 : static_cast<int32_t>(static_cast<uint32_t>(v));
                Token& t = push(Tok::Number, start);
                if (n >= INT16_MIN && n <= INT16_MAX)
                    t.value = Variant::Integer(static_cast<int16_t>(n));
                else
                    t.value = Variant::Long(n);
                i = j;
                continue;
            }
        }
        if (IsIdStart(c)) {
            size_t start = i;
            while (i < s.size() && IsIdChar(s[i])) ++i;
            std::string word(s.substr(start, i - start));
            std::string low = text::Lower(word);
            if (low == "rem") {
                // Rem comment, unless used as a member name after a dot.
                if (out.empty() || !(out.back().kind == Tok::Op && out.back().text == ".")) {
                    while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
                    if (atEnd && i >= s.size()) *atEnd = LexContext::Comment;
                    continue;
                }
            }
            Token& t = push(Tok::Ident, start);
            auto it = Keywords().find(low);
            if (it != Keywords().end()) t.kw = it->second;
            t.text = std::move(word);
            t.lower = std::move(low);
            continue;
        }
        if (c == '[') {
            size_t start = i;
            size_t j = i + 1;
            while (j < s.size() && s[j] != ']' && s[j] != '\r' && s[j] != '\n') ++j;
            if (atEnd && j >= s.size()) {
                *atEnd = LexContext::BracketName;
                return out;
            }
            if (j >= s.size() || s[j] != ']') Fail(1007, line, col(start));
            Token& t = push(Tok::Ident, start);
            t.bracketed = true;
            t.text = std::string(s.substr(i + 1, j - i - 1));
            t.lower = text::Lower(t.text);
            i = j + 1;
            continue;
        }
        // Operators.
        size_t start = i;
        std::string op(1, c);
        size_t len = 1;
        if ((c == '<' || c == '>' || c == '=') && i + 1 < s.size()) {
            // Also the spellings "=>", "=<" and "><" of >=, <= and <>.
            char n = s[i + 1];
            if ((c == '<' && (n == '>' || n == '=')) || (c == '>' && n == '='))
                op += n;
            else if (c == '=' && n == '>')
                op = ">=";
            else if (c == '=' && n == '<')
                op = "<=";
            else if (c == '>' && n == '<')
                op = "<>";
            len = op.size();
        }
        static const std::string kOps = "+-*/\\^&=<>(),.";
        if (kOps.find(c) == std::string::npos) Fail(1032, line, col(start));
        bool sp = space;
        Token& t = push(Tok::Op, start);
        t.text = op;
        t.dotAfterSpace = (c == '.' && sp);
        i += len;
    }
    Token& nl = push(Tok::Newline, i);
    nl.text = "\n";
    push(Tok::End, i);
    return out;
}

} // namespace

std::vector<Token> Tokenize(std::string_view s, int firstLine) { return Scan(s, firstLine, nullptr); }

LexContext ContextAtEnd(std::string_view source) {
    LexContext context = LexContext::Code;
    try {
        Scan(source, 1, &context);
    } catch (const ScriptError&) {
        // Text the language refuses before the end never runs: any context
        // will do.
        return LexContext::Code;
    }
    return context;
}

} // namespace vbscript
