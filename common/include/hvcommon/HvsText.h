#pragma once
// Small text rules of the script store: blanks-only trimming and comparisons
// without regard to case (ASCII letters), and the masking of secrets in lines
// that go to a log.
#include <cstddef>
#include <string>
#include <string_view>

namespace hvcommon::hvstext {

std::string_view TrimBlanks(std::string_view text); // the space character only
inline char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string Upper(std::string_view text);
bool IEquals(std::string_view a, std::string_view b);
inline bool IStartsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (UpperChar(text[i]) != UpperChar(prefix[i])) return false;
    return true;
}
// Position of the needle at or after `from`, npos when none.
std::size_t IFind(std::string_view haystack, std::string_view needle, std::size_t from = 0);
// Negative, 0 or positive, comparing upper-cased bytes.
int ICompare(std::string_view a, std::string_view b);

// A script line fit for a log: the value of a key whose name holds
// "Password" is hidden, and so is every "PWD=" or "Password=" value (up to
// the next ";") inside a value such as a connect string.
std::string MaskSecrets(std::string_view line);
// The same for every line of a text (lines end with CR LF or LF, which are kept).
std::string MaskSecretsInText(std::string_view text);

} // namespace hvcommon::hvstext
