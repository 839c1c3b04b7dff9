#include <hvcommon/HvsText.h>

#include <vbrt/Strings.h>

#include <cstring>

namespace hvcommon::hvstext {

std::string_view TrimBlanks(std::string_view t) {
    const std::size_t b = t.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const std::size_t e = t.find_last_not_of(' ');
    return t.substr(b, e - b + 1);
}

std::string Upper(std::string_view t) { return vbrt::UCase(t); }

bool IEquals(std::string_view a, std::string_view b) { return vbrt::textEquals(a, b, vbrt::Compare::Text); }

std::size_t IFind(std::string_view h, std::string_view n, std::size_t from) {
    if (n.empty()) return from <= h.size() ? from : std::string_view::npos;
    if (h.size() < n.size()) return std::string_view::npos;
    for (std::size_t i = from; i + n.size() <= h.size(); ++i)
        if (UpperChar(h[i]) == UpperChar(n[0]) && IStartsWith(h.substr(i), n)) return i;
    return std::string_view::npos;
}

int ICompare(std::string_view a, std::string_view b) { return vbrt::StrComp(a, b, vbrt::Compare::Text); }

namespace {
constexpr const char* kHidden = "*****";
}

std::string MaskSecrets(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos && IFind(line.substr(0, eq), "PASSWORD") != std::string_view::npos) {
        std::string out(line.substr(0, eq + 1));
        if (!TrimBlanks(line.substr(eq + 1)).empty()) out += kHidden;
        return out;
    }
    std::string out(line);
    for (const char* key : {"PWD=", "PASSWORD="}) {
        std::size_t p = 0;
        while ((p = IFind(out, key, p)) != std::string::npos) {
            const std::size_t s = p + std::strlen(key);
            std::size_t e = out.find(';', s);
            if (e == std::string::npos) e = out.size();
            if (e > s) {
                out.replace(s, e - s, kHidden);
                p = s + std::strlen(kHidden);
            } else {
                p = s;
            }
        }
    }
    return out;
}

std::string MaskSecretsInText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (;;) {
        const std::size_t lf = text.find('\n');
        if (lf == std::string_view::npos) {
            out += MaskSecrets(text);
            break;
        }
        const std::size_t end = lf > 0 && text[lf - 1] == '\r' ? lf - 1 : lf;
        out += MaskSecrets(text.substr(0, end));
        out.append(text.substr(end, lf + 1 - end)); // the line end as it was
        text.remove_prefix(lf + 1);
    }
    return out;
}

} // namespace hvcommon::hvstext
