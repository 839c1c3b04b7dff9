// Text helpers: connect-text attributes and masking, statement kinds, and the
// rewriting of named parameters to positional markers.
#include "Backend.h"
#include <hvdb/Dao.h>

#include <cctype>
#include <string_view>

namespace hvdb {

namespace {

// Works on connect texts and SQL as plain characters, without a full parser. The splitter
// attributes gives the range of each value, which MaskConnect uses to cover passwords and
// connectAttribute uses to read one value. For free text, maskSecrets first replaces the known
// secrets, then applies MaskConnect, then scans for password keys anywhere. Separately,
// rewriteNamedParameters copies SQL with each named marker turned into '?' and keeps the names in
// order.
bool iequals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string trim(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) {
        ++b;
    }
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) {
        --e;
    }
    return s.substr(b, e - b);
}

// The offsets refer to the text given to attributes, so they hold only while that text is
// unchanged. The value range starts right after '=' and may include blanks and braces.
struct Attribute {
    std::string key; // trimmed
    std::size_t valueBegin; // where the value starts in the text
    std::size_t valueEnd; // one past its end (before the ';')
};

// Splits "k=v;k={v;v};..." into attributes; a value in braces may hold ';'.
std::vector<Attribute> attributes(const std::string& text) {
    std::vector<Attribute> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eq = pos;
        while (eq < text.size() && text[eq] != '=' && text[eq] != ';') {
            ++eq;
        }
        // A piece without '=' is dropped: "ODBC;DSN=x" yields only DSN.
        if (eq >= text.size() || text[eq] == ';') {
            pos = eq + 1;
            continue;
        }
        Attribute a{trim(text.substr(pos, eq - pos)), eq + 1, eq + 1};
        std::size_t v = eq + 1;
        while (v < text.size() && text[v] == ' ') {
            ++v;
        }
        std::size_t end = v;
        // A brace counts only as the first character after any spaces. In "PWD={a;b};UID=u" the
        // value is "{a;b}"; without a closing brace it runs to the end of the text.
        if (v < text.size() && text[v] == '{') {
            const std::size_t close = text.find('}', v);
            end = close == std::string::npos ? text.size() : close + 1;
        }
        while (end < text.size() && text[end] != ';') {
            ++end;
        }
        a.valueEnd = end;
        out.push_back(a);
        pos = end + 1;
    }
    return out;
}

} // namespace

// Copies the text between masked values unchanged, with copied marking how far it has got.
// "UID=u;PWD=x;DB=d" becomes "UID=u;PWD=***;DB=d".
std::string MaskConnect(const std::string& connect) {
    std::string out;
    std::size_t copied = 0;
    for (const Attribute& a : attributes(connect)) {
        if (iequals(a.key, "PWD") || iequals(a.key, "PASSWORD")) {
            out.append(connect, copied, a.valueBegin - copied);
            out += "***";
            copied = a.valueEnd;
        }
    }
    out.append(connect, copied, std::string::npos);
    return out;
}

std::string MaskSecretsInText(const std::string& text) { return detail::maskSecrets(text, {}); }

namespace detail {

// The first matching key wins, in any letter case. One outer pair of braces is removed after
// trimming. A missing key and an empty value both give an empty string.
std::string connectAttribute(const std::string& connect, const std::string& key) {
    for (const Attribute& a : attributes(connect)) {
        if (iequals(a.key, key)) {
            std::string v = trim(connect.substr(a.valueBegin, a.valueEnd - a.valueBegin));
            if (v.size() >= 2 && v.front() == '{' && v.back() == '}') {
                v = v.substr(1, v.size() - 2);
            }
            return v;
        }
    }
    return std::string();
}

std::string maskSecrets(std::string text, const std::vector<std::string>& secrets) {
    for (const std::string& s : secrets) {
        // An empty secret would match at every position and the loop would never end.
        if (s.empty()) {
            continue;
        }
        // The search resumes after the three stars just written, so a secret such as "*" does not
        // match its own mask again.
        for (std::size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 3)) {
            text.replace(at, s.size(), "***");
        }
    }
    text = MaskConnect(text);
    // Free text may quote a connect attribute anywhere: "... PWD=x failed".
    const std::string upper = [&] {
        // Changes one byte at a time, so an offset in upper is the same offset in text.
        std::string u = text;
        for (char& c : u) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return u;
    }();
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t keyLen = 0;
        // A key must not follow a letter or digit: " PWD=" matches, "MYPWD=" does not.
        if (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))) {
            if (upper.compare(i, 4, "PWD=") == 0) {
                keyLen = 4;
            } else if (upper.compare(i, 9, "PASSWORD=") == 0) {
                keyLen = 9;
            }
        }
        if (keyLen == 0) {
            out += text[i++];
            continue;
        }
        out.append(text, i, keyLen);
        std::size_t j = i + keyLen;
        // A value in braces runs through the closing brace, or to the end if there is none. Any
        // other value stops at a blank, semicolon, quote or closing bracket, which stays in the
        // text.
        if (j < text.size() && text[j] == '{') {
            const std::size_t close = text.find('}', j);
            j = close == std::string::npos ? text.size() : close + 1;
        } else {
            while (j < text.size() && std::string_view("; \t\r\n'\")]").find(text[j]) == std::string_view::npos) {
                ++j;
            }
        }
        out += "***";
        i = j;
    }
    return out;
}

// Opening parentheses are skipped with the blanks, so "(select 1" gives "SELECT". Text that starts
// with anything else but a letter gives an empty string.
std::string upperFirstWord(const std::string& sql) {
    std::size_t b = 0;
    while (b < sql.size() && (std::isspace(static_cast<unsigned char>(sql[b])) || sql[b] == '(')) {
        ++b;
    }
    std::string w;
    while (b < sql.size() && std::isalpha(static_cast<unsigned char>(sql[b]))) {
        w += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[b])));
        ++b;
    }
    return w;
}

std::string tooFewParameters(long missing) { return "Too few parameters. Expected " + std::to_string(missing) + "."; }

// The markers follow the order of the '?' signs, and a repeated name is listed again: ":a + :b +
// :a" gives "? + ? + ?" with a, b, a.
NamedSql rewriteNamedParameters(const std::string& sql) {
    NamedSql out;
    const auto identChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        // Quoted text and bracketed names are copied whole, so a colon inside them is not taken
        // for a marker. Without a closing character the copy runs to the end.
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            std::size_t j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    // A doubled quote inside a quoted text is one quote.
                    if (close != ']' && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const std::size_t end = j < n ? j + 1 : n;
            out.sql.append(sql, i, end - i);
            i = end;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const std::size_t nl = sql.find('\n', i);
            const std::size_t end = nl == std::string::npos ? n : nl;
            out.sql.append(sql, i, end - i);
            i = end;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t close = sql.find("*/", i + 2);
            const std::size_t end = close == std::string::npos ? n : close + 2;
            out.sql.append(sql, i, end - i);
            i = end;
        } else if (c == ':' && i + 1 < n &&
                   (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_') &&
                   (i == 0 || (!identChar(sql[i - 1]) && sql[i - 1] != ':'))) {
            // The checks above leave "::" and a colon right after a name or digit alone, so
            // "a::text" passes through unchanged.
            std::size_t j = i + 1;
            while (j < n && identChar(sql[j])) {
                ++j;
            }
            out.markers.push_back(sql.substr(i + 1, j - i - 1));
            out.sql += '?';
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace detail
} // namespace hvdb
