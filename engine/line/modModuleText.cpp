#include "line/modModuleText.h"

#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <hvcommon/EmailQueue.h>
#include <hvcommon/HvPaths.h>
#include <vbscript/Lexing.h>

#include "line/CallFlowSupport.h"
#include "line/LineContext.h"

namespace engine {

namespace {

bool IsCanonicalInteger(const std::string& v) {
    std::size_t i = v.size() > 1 && v[0] == '-' ? 1 : 0;
    if (i >= v.size() || v.size() - i > 18) return false;
    if (v[i] == '0' && v.size() - i > 1) return false;
    for (; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9') return false;
    return v != "-0";
}

hvdb::Value BareValue(const std::string& v) {
    if (IsCanonicalInteger(v)) return hvdb::Value(std::stoll(v));
    return hvdb::Value(v);
}

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsFolderToken(const std::string& token) { return callflow::Same(token, "$RV_HvPath"); }

std::string Piece(LineContext& c, const RvPiece& p) { return p.token ? RvTokenValue(c, p.text) : p.text; }

} // namespace

BoundSql BindSqlTemplate(LineContext& ctx, const std::string& sqlTemplate) {
    enum class S { Normal, Quoted, LineComment, BlockComment };
    BoundSql out;
    S state = S::Normal;
    char quote = 0;
    std::string raw, value; // the literal as written, and its content with values
    bool literalHasToken = false;
    // A marker is kept apart from what follows it: "?" before a digit would
    // be read as a numbered marker ("?1"), before a word or another marker as
    // one token with it.
    bool afterMarker = false;
    const auto marker = [&](hvdb::Value value) {
        if (afterMarker) out.sql += ' ';
        out.sql += '?';
        out.params.push_back(std::move(value));
        afterMarker = true;
    };
    for (const RvPiece& piece : RvTokenPieces(sqlTemplate)) {
        if (piece.token) {
            switch (state) {
            case S::Normal: marker(BareValue(RvTokenValue(ctx, piece.text))); break;
            case S::Quoted:
                literalHasToken = true;
                raw += piece.text;
                value += RvTokenValue(ctx, piece.text);
                break;
            default: out.sql += piece.text; break;
            }
            continue;
        }
        const std::string& t = piece.text;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char c = t[i];
            const char next = i + 1 < t.size() ? t[i + 1] : '\0';
            if (state == S::Normal && afterMarker) {
                if (IsWordChar(c) || c == '?' || c == ':' || c == '@' || c == '$' || c == '.') out.sql += ' ';
                afterMarker = false;
            }
            switch (state) {
            case S::Normal:
                if (c == '\'' || c == '"') {
                    state = S::Quoted;
                    quote = c;
                    raw.assign(1, c);
                    value.clear();
                    literalHasToken = false;
                } else {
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
                if (c == quote && next == quote) {
                    raw += std::string(2, c);
                    value += c;
                    ++i;
                } else if (c == quote) {
                    raw += c;
                    if (literalHasToken) {
                        marker(hvdb::Value(value));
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

bool IsModifyStatement(const std::string& sql) {
    const std::string s = vbrt::UCase(vbrt::Trim(sql));
    static const char* const kSix[] = {"ALTER ", "COMMIT", "COMPAC", "CREATE", "DELETE", "DESCRI", "GRANT ",
                                       "INSERT", "ROLLBA", "REVOKE", "SHUTDO", "UPDATE", "APPEND"};
    static const char* const kFour[] = {"DROP", "SHOW", "SET ", "ADD "};
    for (const char* k : kSix)
        if (s.compare(0, 6, k) == 0) return true;
    for (const char* k : kFour)
        if (s.compare(0, 4, k) == 0) return true;
    return false;
}

bool IsPlainNumber(const std::string& v) {
    std::size_t i = 0;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
    const std::size_t digits = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
    if (i == digits) return false;
    if (i < v.size() && v[i] == '.') {
        const std::size_t frac = ++i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
        if (i == frac) return false;
    }
    return i == v.size();
}

namespace {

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

} // namespace

std::string VbsQuoted(const std::string& value) { return "\"" + VbsStringContent(value) + "\""; }

namespace {

bool Joins(char c) { return IsWordChar(c) || c == '.' || c == '"' || c == '#' || c == '[' || c == ']'; }

// A value where the script's lexer reads code: a literal that stands alone
// (a blank keeps it from running into a word or literal beside it).
std::string StandaloneLiteral(const std::string& v, const std::string& before, char next) {
    std::string literal = IsPlainNumber(v) ? v : VbsQuoted(v);
    // A value with line breaks is an expression: one operand in parentheses.
    if (v.find_first_of("\r\n") != std::string::npos) literal = "(" + literal + ")";
    if (!before.empty() && (Joins(before.back()) || before.back() == '_' || before.back() == '&'))
        literal = " " + literal;
    if (next != '\0' && Joins(next)) literal += " ";
    return literal;
}

std::string Without(const std::string& v, std::string_view drop) {
    std::string out;
    for (char c : v)
        if (drop.find(c) == std::string_view::npos) out += c;
    return out;
}

} // namespace

std::string SubstituteIntoVbScript(LineContext& ctx, const std::string& source, std::string* plain) {
    std::string out;
    if (plain) plain->clear();
    const std::vector<RvPiece> pieces = RvTokenPieces(source);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const RvPiece& piece = pieces[k];
        if (!piece.token) {
            out += piece.text;
            if (plain) *plain += piece.text;
            continue;
        }
        const std::string v = RvTokenValue(ctx, piece.text);
        if (plain) *plain += v;
        const char next = k + 1 < pieces.size() && !pieces[k + 1].token ? pieces[k + 1].text[0] : '\0';
        // Where the script's own lexer reads the value decides its form.
        switch (vbscript::ContextAtEnd(out)) {
        case vbscript::LexContext::Code: out += StandaloneLiteral(v, out, next); break;
        case vbscript::LexContext::String: out += VbsStringContent(v); break;
        case vbscript::LexContext::Comment: {
            // A blank keeps the value from running into a Rem before it.
            if (!out.empty() && IsWordChar(out.back())) out += ' ';
            std::string flat = v;
            for (char& c : flat)
                if (c == '\r' || c == '\n') c = ' ';
            out += flat;
            break;
        }
        case vbscript::LexContext::BracketName: out += Without(v, "]\r\n"); break;
        case vbscript::LexContext::Date: out += Without(v, "#\r\n"); break;
        }
    }
    return out;
}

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

bool SubstitutePath(LineContext& c, const std::string& pathTemplate, std::string& path, std::string& why) {
    path.clear();
    why.clear();
    for (const RvPiece& p : RvTokenPieces(pathTemplate)) {
        const std::string v = Piece(c, p);
        if (p.token && !IsFolderToken(p.text) &&
            (v.find('\\') != std::string::npos || v.find('/') != std::string::npos ||
             v.find("..") != std::string::npos) &&
            why.empty())
            why = "a substituted value holds a path separator or \"..\" (" + p.text + ")";
        path += v;
    }
    if (why.empty() && HasParentComponent(path) && !HasParentComponent(pathTemplate))
        why = "the substituted path has a \"..\" component";
    return why.empty();
}

namespace {

// A value naming a file of the voicemail folders (a message or greeting the
// engine's voicemail set it to): a sound place of its own.
bool InFolders(const std::string& value, std::initializer_list<std::string> folders) {
    if (HasParentComponent(value)) return false;
    const std::string fs = hvcommon::ToFsPath(value);
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        std::string f = hvcommon::ToFsPath(folder);
        if (!f.empty() && f.back() != '/') f += '/';
        if (fs.size() > f.size() && fs.compare(0, f.size(), f) == 0) return true;
    }
    return false;
}

bool InVoicemailFolder(HvEngine& e, const std::string& value) {
    return InFolders(value, {e.sPathVmSave, e.sPathVmWelc});
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool NamesOtherFolder(const std::string& v) {
    return v.find_first_of("\\/:") != std::string::npos || v.find("..") != std::string::npos;
}

} // namespace

bool SubstituteSoundName(LineContext& c, const std::string& nameTemplate, std::string& name, std::string& why) {
    name.clear();
    why.clear();
    for (const RvPiece& p : RvTokenPieces(nameTemplate)) {
        const std::string v = Piece(c, p);
        if (p.token && !IsFolderToken(p.text) && why.empty() && !InVoicemailFolder(c.e, v) && NamesOtherFolder(v))
            why = "a substituted value holds a path separator, a drive or \"..\" (" + p.text + "=[" + v + "])";
        name += v;
    }
    return why.empty();
}

bool SubstituteAttachmentName(LineContext& c, const std::string& nameTemplate, const std::string& ownFolder,
                              std::string& name, std::string& why) {
    name.clear();
    why.clear();
    bool valueMade = false;
    for (const RvPiece& p : RvTokenPieces(nameTemplate)) {
        const std::string v = Piece(c, p);
        valueMade = valueMade || (p.token && !IsFolderToken(p.text));
        if (p.token && !IsFolderToken(p.text) && why.empty() && NamesOtherFolder(v) &&
            !InFolders(v, {c.e.sPathVmSave, c.e.sPathVmWelc, ownFolder}))
            why = "a substituted value holds a path separator, a drive or \"..\" (" + p.text + "=[" + v + "])";
        name += v;
    }
    // Two values side by side ("." and ".") can make a ".." of their own.
    if (why.empty() && HasParentComponent(name) && !HasParentComponent(nameTemplate))
        why = "the substituted name has a \"..\" component";
    if (!why.empty()) return false;
    // A name without a folder is the program folder's: there the module
    // looks for it, and the row holds it with that folder, so that the sender
    // takes the same file whatever folder it runs in. Of the program folder
    // a value may name only what the system made for sending (a recording, a
    // voicemail message, a file of the temporary folder), never the
    // program's own files. Each name of a list is taken so.
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != ';' && name[i] != ',') continue;
        std::string piece = name.substr(start, i - start);
        const std::size_t first = piece.find_first_not_of(' ');
        if (first != std::string::npos && !IsSeparator(piece[first]) && piece.find(':') == std::string::npos)
            piece = piece.substr(0, first) + hvcommon::ProgramFolder() + "\\" + piece.substr(first);
        // The sender takes a name without its blanks.
        const std::string taken = first == std::string::npos
            ? std::string()
            : piece.substr(piece.find_first_not_of(' '),
                           piece.find_last_not_of(' ') - piece.find_first_not_of(' ') + 1);
        if (valueMade && why.empty() && !taken.empty() && hvcommon::InsideProgramFolder(taken) &&
            !hvcommon::MadeForSending(taken))
            why = "a substituted value names [" + taken + "], which the system did not make for sending";
        out += piece;
        if (i < name.size()) out += name[i];
        start = i + 1;
    }
    name = out;
    return why.empty();
}

std::string SubstituteOnce(LineContext& c, const std::string& textTemplate) {
    std::string out;
    for (const RvPiece& p : RvTokenPieces(textTemplate)) out += Piece(c, p);
    return out;
}

bool SubstituteConnect(LineContext& c, const std::string& connectTemplate, std::string& connect, std::string& why) {
    connect.clear();
    why.clear();
    for (const RvPiece& p : RvTokenPieces(connectTemplate)) {
        const std::string v = Piece(c, p);
        if (p.token && v.find(';') != std::string::npos && why.empty())
            why = "a substituted value holds \";\" (" + p.text + ")";
        connect += v;
    }
    return why.empty();
}

} // namespace engine
