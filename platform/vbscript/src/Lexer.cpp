/*
 * Turns script text into tokens in one pass from left to right, and can also report whether the
 * text ends in plain code or inside a literal, comment or bracketed name. Both uses share one
 * scanner. Its loop hands the character at the current position to a step, which picks the kind of
 * token, moves the position past it and usually appends a token. Line number, line start and a
 * pending-blank flag are kept between steps, so a token must be appended before the line advances.
 * Malformed text ends the scan with a ScriptError that carries a position.
 */
#include "Lexer.h"

#include <vbscript/Lexing.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "Text.h"

namespace vbscript {

namespace {

// Keys are lower case because Word looks up the lowered spelling, which makes keywords
// case-insensitive. Rem is absent since Word handles it before the lookup.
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

// The cast matters: isalpha and isalnum are undefined for a negative char, which bytes above 127
// are where char is signed. An underscore can continue a name but not start one.
bool IsIdStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsIdChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

[[noreturn]] void Fail(int number, int line, int col) {
    ScriptError e(number);
    e.line = line;
    e.column = col;
    throw e;
}

// The smallest type that holds the value: 32767 is an Integer, 32768 a Long, 2147483648 a Double.
// A minus sign is a token of its own, so NumberLiteral passes no negative values.
Variant IntegerLiteral(double v) {
    if (v >= -32768 && v <= 32767) return Variant::Integer(static_cast<int16_t>(v));
    if (v >= -2147483648.0 && v <= 2147483647.0) return Variant::Long(static_cast<int32_t>(v));
    return Variant::Double(v);
}

} // namespace

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The one scanner of the language: the tokens of a text, and, when atEnd is
// given, where the text ends (in code, a string literal, a comment, a
// bracketed name or a date literal) instead of the errors of a literal or
// name that the end of the text leaves open. Each step reads one kind of
// token at i; a step that returns false found the text ending inside its
// token (atEnd is set then).
class Scanner {
public:
    Scanner(std::string_view s, int firstLine, LexContext* atEnd) : s_(s), atEnd_(atEnd), line_(firstLine) {}

    // Good for one call, as the tokens are moved out.
    std::vector<Token> Run() {
        if (atEnd_) *atEnd_ = LexContext::Code;
        while (i_ < s_.size()) {
            // The text ended inside a token: the tokens so far go back without the closing Newline
            // and End.
            if (!Step()) return std::move(out_);
        }
        // Added even after a final line break, so "a" and a line break give Ident, Newline,
        // Newline, End. The last statement thus has an end without a check for End. The text is
        // set before the next Push, which may move the tokens.
        Token& nl = Push(Tok::Newline, i_);
        nl.text = "\n";
        Push(Tok::End, i_);
        return std::move(out_);
    }

private:
    // One token (or blank, line end, comment) at i.
    bool Step() {
        char c = s_[i_];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || static_cast<unsigned char>(c) == 0xA0) {
            ++i_;
            space_ = true;
            return true;
        }
        if (c == '\r' || c == '\n') {
            LineEnd();
            return true;
        }
        if (c == '\'') {
            Comment();
            return true;
        }
        // An underscore with a name character after it is no continuation; it falls through to
        // Operator, which refuses it with 1032.
        if (c == '_' && (i_ + 1 >= s_.size() || !IsIdChar(s_[i_ + 1]))) {
            Continuation();
            return true;
        }
        // A colon ends a statement as a line break does, but its text tells the two apart and the
        // line count stays.
        if (c == ':') {
            Token& t = Push(Tok::Newline, i_);
            t.text = ":";
            ++i_;
            space_ = true;
            return true;
        }
        if (c == '"') return StringLiteral();
        if (c == '#') return DateLiteral();
        // Tested before Operator, so that ".5" is a number and not a dot followed by 5.
        if (IsDigit(c) || (c == '.' && i_ + 1 < s_.size() && IsDigit(s_[i_ + 1]))) {
            NumberLiteral();
            return true;
        }
        // Without a hexadecimal digit in third place the & is the concatenation operator: "&hx" is
        // & and the name hx. The test is the same for octal, so "&Of" gets through here and fails
        // with 1031 in RadixLiteral.
        if (c == '&' && i_ + 2 < s_.size() &&
            (s_[i_ + 1] == 'h' || s_[i_ + 1] == 'H' || s_[i_ + 1] == 'o' || s_[i_ + 1] == 'O') &&
            std::isxdigit(static_cast<unsigned char>(s_[i_ + 2]))) {
            RadixLiteral();
            return true;
        }
        if (IsIdStart(c)) {
            Word();
            return true;
        }
        if (c == '[') return BracketName();
        Operator();
        return true;
    }

    // Counted from 1, in bytes from the start of the current line.
    int Col(size_t pos) const { return static_cast<int>(pos - lineStart_) + 1; }

    // Takes the pending blank flag and clears it, so a caller that needs the flag reads it first.
    // The reference holds only until the next Push, since the vector may grow.
    Token& Push(Tok k, size_t pos) {
        out_.emplace_back();
        Token& t = out_.back();
        t.kind = k;
        t.line = line_;
        t.column = Col(pos);
        t.spaceBefore = space_;
        space_ = false;
        return t;
    }

    void NextLine(size_t at) {
        i_ = at;
        ++line_;
        lineStart_ = i_;
        // A line start counts as a blank, so a dot that opens a line gets dotAfterSpace.
        space_ = true;
    }

    void LineEnd() {
        // Pushed before NextLine, so the token bears the line and column of the break it stands
        // for.
        Token& t = Push(Tok::Newline, i_);
        t.text = "\n";
        size_t j = i_;
        // A carriage return and line feed together count as one line end.
        if (s_[j] == '\r' && j + 1 < s_.size() && s_[j + 1] == '\n') ++j;
        NextLine(j + 1);
    }

    // The rest of the line (after ' or Rem).
    void Comment() {
        while (i_ < s_.size() && s_[i_] != '\r' && s_[i_] != '\n') ++i_;
        // The position stays on the line break, if there is one, so the next step still makes its
        // Newline token.
        if (atEnd_ && i_ >= s_.size()) *atEnd_ = LexContext::Comment;
    }

    // Line continuation: the rest of the line must be blank.
    void Continuation() {
        size_t j = i_ + 1;
        while (j < s_.size() && (s_[j] == ' ' || s_[j] == '\t')) ++j;
        // Blanks may follow the underscore, but not even a comment may.
        if (j < s_.size() && s_[j] != '\r' && s_[j] != '\n') Fail(1032, line_, Col(i_));
        if (j < s_.size() && s_[j] == '\r') ++j;
        if (j < s_.size() && s_[j] == '\n') ++j;
        // No Newline token is pushed, so the statement runs on, while the line count still
        // advances.
        NextLine(j);
    }

    // "text", with "" for a quote inside.
    bool StringLiteral() {
        size_t start = i_;
        std::string v;
        ++i_;
        for (;;) {
            if (atEnd_ && i_ >= s_.size()) {
                *atEnd_ = LexContext::String;
                return false;
            }
            // A line break inside the literal is an error in both modes; only the end of the text
            // is excused when atEnd_ is set.
            if (i_ >= s_.size() || s_[i_] == '\r' || s_[i_] == '\n') Fail(1033, line_, Col(start));
            if (s_[i_] == '"') {
                // A doubled quote adds one quote and goes on: "a""b" gives a"b.
                if (i_ + 1 < s_.size() && s_[i_ + 1] == '"') {
                    v += '"';
                    i_ += 2;
                    continue;
                }
                ++i_;
                break;
            }
            v += s_[i_++];
        }
        Token& t = Push(Tok::String, start);
        t.value = Variant::String(std::move(v));
        return true;
    }

    // #date#.
    bool DateLiteral() {
        size_t start = i_;
        size_t j = i_ + 1;
        while (j < s_.size() && s_[j] != '#' && s_[j] != '\r' && s_[j] != '\n') ++j;
        if (atEnd_ && j >= s_.size()) {
            *atEnd_ = LexContext::Date;
            return false;
        }
        if (j >= s_.size() || s_[j] != '#') Fail(1032, line_, Col(start));
        double d;
        // ParseDate gets the text between the signs: for #1/2/2000# that is 1/2/2000.
        if (!text::ParseDate(s_.substr(i_ + 1, j - i_ - 1), d)) Fail(1032, line_, Col(start));
        Token& t = Push(Tok::Date, start);
        t.value = Variant::Date(d);
        i_ = j + 1;
        return true;
    }

    void SkipDigits() {
        while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    }

    // Decimal digits with an optional fraction and exponent.
    void NumberLiteral() {
        size_t start = i_;
        bool isFloat = false;
        SkipDigits();
        if (i_ < s_.size() && s_[i_] == '.') {
            isFloat = true;
            ++i_;
            SkipDigits();
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            size_t j = i_ + 1;
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
            // The exponent is taken only when a digit follows. In "1e+" the position stays on the
            // e, and the check below refuses the number.
            if (j < s_.size() && IsDigit(s_[j])) {
                isFloat = true;
                i_ = j;
                SkipDigits();
            }
        }
        if (i_ < s_.size() && IsIdChar(s_[i_])) Fail(1031, line_, Col(start));
        // strtod needs a terminated string, which a view into the text is not, hence the copy.
        double d = std::strtod(std::string(s_.substr(start, i_ - start)).c_str(), nullptr);
        // A value too large for a double, such as 1e999, comes back infinite.
        if (!std::isfinite(d)) Fail(1031, line_, Col(start));
        Token& t = Push(Tok::Number, start);
        // The spelling decides: 100 is an Integer, while 100.0 and 1e2 are Doubles.
        t.value = isFloat ? Variant::Double(d) : IntegerLiteral(d);
    }

    // &H (hexadecimal) and &O (octal) numbers.
    void RadixLiteral() {
        size_t start = i_;
        int base = (s_[i_ + 1] == 'h' || s_[i_ + 1] == 'H') ? 16 : 8;
        size_t j = i_ + 2;
        uint64_t v = 0;
        size_t digits = 0;
        while (j < s_.size()) {
            char d = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[j])));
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
            // Checked after each digit, so v cannot overflow its 64 bits however many digits
            // follow; leading zeros do no harm.
            if (v > 0xFFFFFFFFull) Fail(1031, line_, Col(start));
        }
        if (digits == 0) Fail(1031, line_, Col(start));
        // Up to four digits without a trailing '&' are a 16-bit value (&HFFFF
        // is -1), anything else a 32-bit one (&HFFFF& is 65535); either is an
        // Integer when it fits one (&H10& too).
        bool wide = j < s_.size() && s_[j] == '&';
        if (wide) ++j;
        // The test is on the value, not the digit count: &H0FFFF is -1 too. &H8000 gives -32768,
        // and &HFFFFFFFF wraps to -1, which then fits an Integer.
        int32_t n = !wide && v <= 0xFFFF ? static_cast<int16_t>(static_cast<uint16_t>(v))
                                         : static_cast<int32_t>(static_cast<uint32_t>(v));
        Token& t = Push(Tok::Number, start);
        if (n >= INT16_MIN && n <= INT16_MAX)
            t.value = Variant::Integer(static_cast<int16_t>(n));
        else
            t.value = Variant::Long(n);
        i_ = j;
    }

    // A name or keyword; Rem starts a comment unless it is a member name
    // after a dot.
    void Word() {
        size_t start = i_;
        while (i_ < s_.size() && IsIdChar(s_[i_])) ++i_;
        std::string word(s_.substr(start, i_ - start));
        std::string low = text::Lower(word);
        // The whole word is compared, so "remark" stays a name, and x.Rem stays a member.
        if (low == "rem" && (out_.empty() || !(out_.back().kind == Tok::Op && out_.back().text == "."))) {
            Comment();
            return;
        }
        Token& t = Push(Tok::Ident, start);
        auto it = Keywords().find(low);
        // A keyword is still an Ident token, with its spelling kept in text. The lookup comes
        // before low is moved away.
        if (it != Keywords().end()) t.kw = it->second;
        t.text = std::move(word);
        t.lower = std::move(low);
    }

    // [any name].
    bool BracketName() {
        size_t start = i_;
        size_t j = i_ + 1;
        while (j < s_.size() && s_[j] != ']' && s_[j] != '\r' && s_[j] != '\n') ++j;
        if (atEnd_ && j >= s_.size()) {
            *atEnd_ = LexContext::BracketName;
            return false;
        }
        if (j >= s_.size() || s_[j] != ']') Fail(1007, line_, Col(start));
        Token& t = Push(Tok::Ident, start);
        // The kw field stays None, so [end] is a plain name and not the keyword.
        t.bracketed = true;
        t.text = std::string(s_.substr(i_ + 1, j - i_ - 1));
        t.lower = text::Lower(t.text);
        i_ = j + 1;
        return true;
    }

    void Operator() {
        char c = s_[i_];
        size_t start = i_;
        std::string op(1, c);
        size_t len = 1;
        if ((c == '<' || c == '>' || c == '=') && i_ + 1 < s_.size()) {
            // Also the spellings "=>", "=<" and "><" of >=, <= and <>.
            char n = s_[i_ + 1];
            if ((c == '<' && (n == '>' || n == '=')) || (c == '>' && n == '='))
                op += n;
            else if (c == '=' && n == '>')
                op = ">=";
            else if (c == '=' && n == '<')
                op = "<=";
            else if (c == '>' && n == '<')
                op = "<>";
            // Right for the respelled forms too, since each has two characters, as in the source.
            len = op.size();
        }
        static const std::string kOps = "+-*/\\^&=<>(),.";
        if (kOps.find(c) == std::string::npos) Fail(1032, line_, Col(start));
        // Read before Push, which clears the flag.
        bool sp = space_;
        Token& t = Push(Tok::Op, start);
        t.text = op;
        t.dotAfterSpace = (c == '.' && sp);
        i_ += len;
    }

    std::string_view s_;
    LexContext* atEnd_;
    std::vector<Token> out_;
    int line_;
    size_t lineStart_ = 0;
    size_t i_ = 0;
    // True at first, so the start of the text counts as following a blank.
    bool space_ = true;
};

std::vector<Token> Scan(std::string_view s, int firstLine, LexContext* atEnd) {
    return Scanner(s, firstLine, atEnd).Run();
}

} // namespace

std::vector<Token> Tokenize(std::string_view s, int firstLine) { return Scan(s, firstLine, nullptr); }

// The tokens are thrown away; only the context the scanner leaves behind is used.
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
