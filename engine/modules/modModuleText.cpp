/*
 * Puts result-variable values into text that another interpreter will read: SQL, VBScript, file
 * paths and connection strings. The template is cut into plain pieces and tokens, and each token's
 * value is fitted to the place where it stands, so that it remains data there. SQL values become
 * bound parameters and script values become literals, while paths and connection strings are
 * refused when a value would change their structure. The SQL and script functions are small
 * scanners whose state must carry over from one piece to the next, because a literal or comment
 * can begin before a token and end after it.
 */
#include "modules/modModuleText.h"

#include "dispatch/modRvReplace.h"
#include <engine/HvEngine.h>

#include "dispatch/CallFlowSupport.h"

namespace engine {

namespace {

// Accepts only text that an integer would print back unchanged: "42" and "-7" pass, while "", "-",
// "007", "+5" and "-0" do not. The limit of 18 digits keeps std::stoll in BareValue from
// overflowing.
bool IsCanonicalInteger(const std::string& v) {
    std::size_t i = v.size() > 1 && v[0] == '-' ? 1 : 0;
    if (i >= v.size() || v.size() - i > 18) return false;
    if (v[i] == '0' && v.size() - i > 1) return false;
    for (; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9') return false;
    return v != "-0";
}

// A value such as "007" is bound as text, so its leading zeros survive.
hvdb::Value BareValue(const std::string& v) {
    if (IsCanonicalInteger(v)) return hvdb::Value(std::stoll(v));
    return hvdb::Value(v);
}

bool IsFolderToken(const std::string& token) { return callflow::Same(token, "$RV_HvPath"); }

std::string Piece(HvEngine& e, std::int32_t lineId, const RvPiece& p) {
    return p.token ? RvTokenValue(e, lineId, p.text) : p.text;
}

} // namespace

// Turns tokens into "?" placeholders, with their values in params in the same order. For example,
// id=$RV_A AND n='x$RV_B' with values 5 and y becomes id=? AND n=?, with the integer 5 and the
// text xy.
BoundSql BindSqlTemplate(HvEngine& e, std::int32_t lineId, const std::string& sqlTemplate) {
    enum class S { Normal, Quoted, LineComment, BlockComment };
    BoundSql out;
    S state = S::Normal;
    char quote = 0;
    std::string raw, value; // the literal as written, and its content with values
    bool literalHasToken = false;
    for (const RvPiece& piece : RvTokenPieces(sqlTemplate)) {
        if (piece.token) {
            switch (state) {
            case S::Normal:
                out.sql += "?";
                out.params.push_back(BareValue(RvTokenValue(e, lineId, piece.text)));
                break;
            case S::Quoted:
                literalHasToken = true;
                // The token's name goes into raw and its value into value; which of the two is
                // used is settled when the literal closes.
                raw += piece.text;
                value += RvTokenValue(e, lineId, piece.text);
                break;
            // Inside a comment the token's name is kept, since a "?" there would not count as a
            // placeholder and the parameters would no longer line up.
            default: out.sql += piece.text; break;
            }
            continue;
        }
        const std::string& t = piece.text;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char c = t[i];
            const char next = i + 1 < t.size() ? t[i + 1] : '\0';
            switch (state) {
            case S::Normal:
                if (c == '\'' || c == '"') {
                    state = S::Quoted;
                    quote = c;
                    raw.assign(1, c);
                    value.clear();
                    literalHasToken = false;
                } else {
                    // Only the first dash is written below; the second is copied by the
                    // LineComment state on the next turn.
                    if (c == '-' && next == '-') state = S::LineComment;
                    if (c == '/' && next == '*') {
                        state = S::BlockComment;
                        out.sql += "/*";
                        ++i;
                        continue;
                    }
                    out.sql += c;
                }
                break;
            case S::Quoted:
                // A doubled quote stays inside the literal. raw keeps both characters for the SQL
                // text, but value gets one, because a bound parameter is not unescaped again.
                if (c == quote && next == quote) {
                    raw += std::string(2, c);
                    value += c;
                    ++i;
                } else if (c == quote) {
                    raw += c;
                    // A literal with a token is replaced as a whole, quotes included, and is bound
                    // as text even if it holds only digits. One without a token is copied exactly
                    // as written.
                    if (literalHasToken) {
                        out.sql += "?";
                        out.params.emplace_back(value);
                    } else {
                        out.sql += raw;
                    }
                    state = S::Normal;
                } else {
                    raw += c;
                    value += c;
                }
                break;
            case S::LineComment:
                out.sql += c;
                if (c == '\n') state = S::Normal;
                break;
            case S::BlockComment:
                out.sql += c;
                if (c == '*' && next == '/') {
                    out.sql += '/';
                    ++i;
                    state = S::Normal;
                }
                break;
            }
        }
    }
    // A literal left open stays as written: the statement fails as it is.
    if (state == S::Quoted) out.sql += raw;
    return out;
}

// Judges by the first characters of the trimmed, upper-cased statement; note that SHOW counts as a
// match too.
bool IsModifyStatement(const std::string& sql) {
    const std::string s = vbrt::UCase(vbrt::Trim(sql));
    // Each entry must be exactly six characters, cut or padded with a blank, because it is
    // compared with the whole six-character prefix. A longer entry would never match.
    static const char* const kSix[] = {"ALTER ", "COMMIT", "COMPAC", "CREATE", "DELETE", "DESCRI", "GRANT ",
                                       "INSERT", "ROLLBA", "REVOKE", "SHUTDO", "UPDATE", "APPEND"};
    static const char* const kFour[] = {"DROP", "SHOW", "SET ", "ADD "};
    for (const char* k : kSix)
        if (s.compare(0, 6, k) == 0) return true;
    for (const char* k : kFour)
        if (s.compare(0, 4, k) == 0) return true;
    return false;
}

// Decides whether a value may stand bare in a script: "12" and "-3.50" pass, while "", ".5", "5."
// and "1e5" do not and end up quoted.
bool IsPlainNumber(const std::string& v) {
    std::size_t i = 0;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
    const std::size_t digits = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
    if (i == digits) return false;
    if (i < v.size() && v[i] == '.') {
        // frac marks the first place after the point; if the scan does not move from there, no
        // digit followed it.
        const std::size_t frac = ++i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
        if (i == frac) return false;
    }
    return i == v.size();
}

namespace {

// Gives the inside of a VBScript literal; the caller supplies the outer quotes. A literal cannot
// span lines, so a line break closes it, joins Chr(13) or Chr(10) and opens it again.
std::string VbsStringContent(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '"')
            out += "\"\"";
        else if (c == '\r')
            out += "\" & Chr(13) & \"";
        else if (c == '\n')
            out += "\" & Chr(10) & \"";
        else
            out += c;
    }
    return out;
}

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::string VbsQuoted(const std::string& value) { return "\"" + VbsStringContent(value) + "\""; }

// Follows the script as code, string or comment and writes each value in the form that place
// allows. If plain is given, it receives the same text with the raw values, without quoting or
// escaping.
std::string SubstituteIntoVbScript(HvEngine& e, std::int32_t lineId, const std::string& source, std::string* plain) {
    enum class S { Normal, String, Comment };
    S state = S::Normal;
    std::string out;
    // Whether only blanks stand between the last statement start (line start
    // or ":") and here: where the word Rem begins a comment.
    bool atStatementStart = true;
    if (plain) plain->clear();
    for (const RvPiece& piece : RvTokenPieces(source)) {
        if (piece.token) {
            const std::string v = RvTokenValue(e, lineId, piece.text);
            if (plain) *plain += v;
            switch (state) {
            // With x = $RV_A, the value 12 gives x = 12, and a"b gives x = "a""b".
            case S::Normal: out += IsPlainNumber(v) ? v : VbsQuoted(v); break;
            case S::String: out += VbsStringContent(v); break;
            case S::Comment: {
                std::string flat = v;
                // A line break in the value would end the comment and turn the rest of the value
                // into code, so it becomes a blank.
                for (char& c : flat)
                    if (c == '\r' || c == '\n') c = ' ';
                out += flat;
                break;
            }
            }
            atStatementStart = false;
            continue;
        }
        if (plain) *plain += piece.text;
        const std::string& t = piece.text;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char c = t[i];
            const char next = i + 1 < t.size() ? t[i + 1] : '\0';
            // In VBScript both strings and comments end with the line, so an unclosed quote does
            // not affect the lines after it.
            if (c == '\r' || c == '\n') {
                state = S::Normal;
                atStatementStart = true;
                out += c;
                continue;
            }
            switch (state) {
            case S::Normal:
                if (c == '"') {
                    state = S::String;
                } else if (c == '\'') {
                    state = S::Comment;
                } else if (c == ':') {
                    atStatementStart = true;
                    out += c;
                    continue;
                } else if (atStatementStart && (c == 'r' || c == 'R') && t.size() - i >= 3 &&
                           callflow::Same(t.substr(i, 3), "rem") && (i + 3 == t.size() || !IsWordChar(t[i + 3]))) {
                    // Rem must be a whole word at the start of a statement: "Rem note" begins a
                    // comment, "Remove x" does not.
                    state = S::Comment;
                }
                if (c != ' ' && c != '\t') atStatementStart = false;
                out += c;
                break;
            case S::String:
                // A doubled quote is an escaped one, so the string goes on; both characters are
                // consumed to keep the second from closing it.
                if (c == '"' && next == '"') {
                    out += "\"\"";
                    ++i;
                    continue;
                }
                if (c == '"') state = S::Normal;
                out += c;
                break;
            case S::Comment: out += c; break;
            }
        }
    }
    return out;
}

// Looks for a component that is exactly "..": "a\..\b" matches, "a..b" does not. The loop runs one
// step past the end so that the last component is checked as well.
bool HasParentComponent(const std::string& path) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            if (path.compare(start, i - start, "..") == 0 && i - start == 2) return true;
            start = i + 1;
        }
    }
    return false;
}

// Returns false with the first reason in why. The path is filled in even then, so the result has
// to be checked before path is used.
bool SubstitutePath(HvEngine& e, std::int32_t lineId, const std::string& pathTemplate, std::string& path,
                    std::string& why) {
    path.clear();
    why.clear();
    for (const RvPiece& p : RvTokenPieces(pathTemplate)) {
        const std::string v = Piece(e, lineId, p);
        // The folder token is exempt because its value is itself a path with separators.
        if (p.token && !IsFolderToken(p.text) &&
            (v.find('\\') != std::string::npos || v.find('/') != std::string::npos ||
             v.find("..") != std::string::npos) &&
            why.empty())
            why = "a substituted value holds a path separator or \"..\" (" + p.text + ")";
        path += v;
    }
    // Catches a ".." that only arises by joining: the template "a\.$RV_X\b" with the value "."
    // gives "a\..\b", though the value alone passes the test above. A ".." written in the template
    // itself is allowed.
    if (why.empty() && HasParentComponent(path) && !HasParentComponent(pathTemplate))
        why = "the substituted path has a \"..\" component";
    return why.empty();
}

// A semicolon separates the settings of a connection string, so a value holding one could add or
// override a setting. As in SubstitutePath, the output is filled in even on refusal.
bool SubstituteConnect(HvEngine& e, std::int32_t lineId, const std::string& connectTemplate, std::string& connect,
                       std::string& why) {
    connect.clear();
    why.clear();
    for (const RvPiece& p : RvTokenPieces(connectTemplate)) {
        const std::string v = Piece(e, lineId, p);
        if (p.token && v.find(';') != std::string::npos && why.empty())
            why = "a substituted value holds \";\" (" + p.text + ")";
        connect += v;
    }
    return why.empty();
}

} // namespace engine
