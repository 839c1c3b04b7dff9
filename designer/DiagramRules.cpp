// The designer's rules that need no window.
#include <designer/DiagramRules.h>

#include <hvcommon/HvsText.h>

#include <map>

namespace designer {

const std::array<const char*, 16> kPaletteKeys = {"Arrow",       "Play",           "Record",        "Get Numbers",
                                                  "Say Numbers", "Transfer Call",  "Phone Message", "Pager Message",
                                                  "Send Email",  "Database Query", "Run Program",   "Time Switch",
                                                  "Evaluate",    "Run VB Script",  "DDE",           "Hangup the Call"};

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
    static const std::map<std::string, std::string> texts = {
        {"Play", "Play a sound file, then await a response..."},
        {"Record",
         "Record a sound file, and go down different paths depending on what digit was pressed to "
         "terminate recording..."},
        {"Get Numbers",
         "Play a prompt asking the caller to enter a sequence of numbers, speak the sequence back "
         "to the caller and ask them to confirm it. Go down different paths depending on the "
         "numbers entered..."},
        {"Say Numbers",
         "Say the number, amount, date or the digits. See the list o options to see how the number "
         "supplied can be interpreted and spoken out..."},
        {"Run Program",
         "Run the program, and read in the results file created. The results supplied can then be "
         "used in other parts of the script (see Result Variables)."},
        {"Time Switch",
         "If current time is within the time range specifed in this module then the \"True\" path "
         "is taken, otherwise the \"False\" path is taken."},
        {"Database Query",
         "Search the database for data. You can then use the returned results later in your "
         "script (see Result Variables), eg: in the Say Number module or as parameters to the "
         "program calles in a Run Program module."},
        {"Evaluate",
         "Evaluate the Result Variable specified, and select the path which matches the current value "
         "of the Result Variable"},
        {"Send Email", "Send email message and attachments."},
        {"Transfer Call", "Transfer call to the selected extension."},
        {"Phone Message",
         "Schedule a call to be made to a telephone number and run a HV script when the phone is "
         "answered."},
        {"Dial and Conference", "Dial a telephone number and connect (conference) the current call to the new call."},
        {"Run VB Script", "Run a VB Script."},
        {"DDE", "Execute a DDE command or Poke data using DDE."},
        {"Hangup the Call", "Hangup the call."},
        {"Pager Message", "Send a message to a pager or mobile phone."},
    };
    const auto it = texts.find(t);
    return it == texts.end() ? std::string() : it->second;
}

std::int16_t ModuleTypeIconIndex(const std::string& t) {
    static const std::map<std::string, std::int16_t> icons = {
        {"Play", 0},           {"Record", 1},         {"Get Numbers", 2},
        {"Database Query", 3}, {"Run Program", 4},    {"Say Numbers", 5},
        {"Evaluate", 6},       {"Send Email", 7},     {"Transfer Call", 8},
        {"Phone Message", 9},  {"Run VB Script", 10}, {"Hangup the Call", 11},
        {"Pager Message", 12}, {"DDE", 13},           {"Dial and Conference", 14},
        {"Time Switch", 15},
    };
    const auto it = icons.find(t);
    return it == icons.end() ? std::int16_t{0} : it->second;
}

std::vector<std::string> TriggerListByType(const std::string& t) {
    if (t == "Play" || t == "Record" || t == "Say Numbers")
        return {"Digit 1", "Digit 2", "Digit 3", "Digit 4", "Digit 5", "Digit 6", "Digit 7",
                "Digit 8", "Digit 9", "Digit 0", "Digit *", "Digit #", "Timeout"};
    if (t == "Get Numbers") return {"Success", "Fail", "Timeout", "Digit *", "exact_number"};
    if (t == "Run Program" || t == "Database Query" || t == "Send Email" || t == "Transfer Call" ||
        t == "Run VB Script" || t == "DDE")
        return {"Success", "Fail", "Timeout"};
    if (t == "Phone Message" || t == "Pager Message") return {"Success", "Fail"};
    if (t == "Dial and Conference")
        return {"Call End", "Busy", "Timeout", "Error", "No Line", "No Ring Tone", "Fast Busy"};
    if (t == "Evaluate" || t == "Time Switch") return {"True", "False", "Insert Result Here"};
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
