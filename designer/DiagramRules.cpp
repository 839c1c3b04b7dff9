// The designer's rules that need no window.
#include <designer/DiagramRules.h>

#include <hvbase/Text.h>
#include <hvcommon/HvsText.h>
#include <hvcommon/ModuleTypes.h>

namespace designer {

namespace {

using hvcommon::FindModuleType;
using hvcommon::TriggerSet;

std::array<const char*, 16> PaletteKeysOfTable() {
    std::array<const char*, 16> keys{"Arrow"};
    for (int b = 2; b <= 16; ++b) keys[static_cast<std::size_t>(b - 1)] = hvcommon::ModuleTypeOnPalette(b)->name;
    return keys;
}

} // namespace

const std::array<const char*, 16> kPaletteKeys = PaletteKeysOfTable();

double SnapBoxHeight(double height, double shortHeight, double longHeight) {
    return height < (shortHeight + longHeight) / 2 ? shortHeight : longHeight;
}

std::string PasteTitle(const std::string& t, std::int16_t n) {
    const std::size_t under = t.find('_');
    const long p = under == std::string::npos ? 0 : static_cast<long>(under) + 1;
    const long len = static_cast<long>(t.size());
    if (p > 0 && p > len - 4) return t.substr(0, under) + "_" + std::to_string(n);
    return t + "_" + std::to_string(n);
}

std::string CleanTitle(const std::string& typed) {
    std::string out;
    for (char c : hvcommon::hvstext::TrimBlanks(typed))
        if (c != '[' && c != ']' && c != '{' && c != '}' && c != '<' && c != '>') out += c;
    return out;
}

std::string ModuleDefaultDescription(const std::string& t) {
    const hvcommon::ModuleTypeInfo* type = FindModuleType(t);
    return type ? type->description : std::string();
}

std::int16_t ModuleTypeIconIndex(const std::string& t) {
    const hvcommon::ModuleTypeInfo* type = FindModuleType(t);
    return type ? type->icon : std::int16_t{0};
}

std::string ModuleTypeLabel(const std::string& t) {
    if (const hvcommon::ModuleTypeInfo* type = FindModuleType(t)) return type->label;
    std::string initials;
    bool wordStart = true;
    for (char c : t) {
        if (c == ' ') {
            wordStart = true;
        } else if (wordStart) {
            initials += hvbase::UpperChar(c);
            wordStart = false;
        }
    }
    return initials.substr(0, 3);
}

std::vector<std::string> TriggerListByType(const std::string& t) {
    const hvcommon::ModuleTypeInfo* type = FindModuleType(t);
    switch (type ? type->triggers : TriggerSet::None) {
    case TriggerSet::Digits:
        return {"Digit 1", "Digit 2", "Digit 3", "Digit 4", "Digit 5", "Digit 6", "Digit 7",
                "Digit 8", "Digit 9", "Digit 0", "Digit *", "Digit #", "Timeout"};
    case TriggerSet::Numbers: return {"Success", "Fail", "Timeout", "Digit *", "exact_number"};
    case TriggerSet::Outcome: return {"Success", "Fail", "Timeout"};
    case TriggerSet::SuccessFail: return {"Success", "Fail"};
    case TriggerSet::CallEnd: return {"Call End", "Busy", "Timeout", "Error", "No Line", "No Ring Tone", "Fast Busy"};
    case TriggerSet::TrueFalse: return {"True", "False", "Insert Result Here"};
    case TriggerSet::None: break;
    }
    return {};
}

std::vector<std::string> PathDestinations(const std::string& text) {
    using hvcommon::hvstext::IFind;
    std::vector<std::string> out;
    std::size_t p = IFind(text, "on {");
    while (p != std::string::npos) {
        std::size_t c = text.find('}', p);
        if (c == std::string::npos) c = p;
        const std::size_t l = text.find('[', c);
        const std::size_t e = text.find('\r', c);
        std::size_t next = c + 5;
        if (l != std::string::npos && (e == std::string::npos || l < e)) {
            const std::size_t r = text.find(']', l);
            if (r != std::string::npos) {
                const std::string dest = text.substr(l + 1, r - l - 1);
                if (!dest.empty()) out.push_back(dest);
                next = r;
            }
        }
        if (next >= text.size()) break;
        p = IFind(text, "on {", next);
    }
    return out;
}

void PushRecentFile(std::array<std::string, 9>& recent, const std::string& path) {
    std::size_t i = 9;
    for (std::size_t k = 1; k <= 9; ++k) {
        if (recent[k - 1] == path) {
            i = k;
            break;
        }
    }
    for (std::size_t j = i; j >= 2; --j) recent[j - 1] = recent[j - 2];
    recent[0] = path;
}

std::string JoinLinesWithBlanks(std::string text) {
    std::size_t p = text.find("\r\n");
    while (p != std::string::npos) {
        text = text.substr(0, p) + " " + text.substr(p + 2, 20000);
        p = text.find("\r\n", p);
    }
    return text;
}

std::string StripCrLf(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

} // namespace designer

#include <hvcommon/HvsValues.h>

namespace designer {

void RenameModuleTitle(hvcommon::DesignerScriptStore& store, const std::string& oldTitle, const std::string& newTitle,
                       std::int16_t moduleIdx, std::int16_t hvsIdx) {
    if (oldTitle == newTitle) return;
    hvcommon::HvsRecord& s = store.Hvs(hvsIdx);
    if (s.StartModule == oldTitle) s.StartModule = newTitle;
    const std::string from = "[" + oldTitle + "]";
    const std::string to = "[" + newTitle + "]";
    int guard = 0;
    for (std::int16_t m = s.iFirstHvm; m > 0 && guard < hvcommon::DesignerScriptStore::kMaxHvm; ++guard) {
        std::string& path = store.Hvm(m).PathBlock;
        for (std::size_t at = path.find(from); at != std::string::npos; at = path.find(from, at + to.size()))
            path.replace(at, from.size(), to);
        const std::int16_t next = store.Hvm(m).iNextHvm;
        if (next == m) break;
        m = next;
    }
    store.Hvm(moduleIdx).Title = newTitle;
}

std::string TimeoutSecondsText(const std::string& typed) {
    std::string out;
    for (char c : typed)
        if (c != '{' && c != '}' && c != '\r' && c != '\n') out += c;
    return out.empty() ? std::string("0") : out;
}

std::string ClampNumericText(const std::string& text, int minimum, int maximum) {
    if (text.find("RV") != std::string::npos) return text;
    const std::string t(hvcommon::hvstext::TrimBlanks(text).substr(0, 411));
    int v = minimum;
    try {
        v = hvcommon::hvsval::ToInt16(t);
        if (v < minimum) v = minimum;
        if (v > maximum) v = maximum;
    } catch (const std::exception&) {
        v = minimum;
    }
    return std::to_string(v);
}

} // namespace designer
