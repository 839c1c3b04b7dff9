#include "line/modRvReplace.h"

#include <algorithm>

#include <engine/HvEngine.h>
#include <hvcommon/modCommon.h>
#include <vbrt/Convert.h>
#include <vbrt/Dates.h>
#include <zktel/DzkTel.h>

#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineContext.h"
#include "line/ModuleRegistry.h"
#include "line/modResultVars.h"

namespace engine {

using callflow::Find;

namespace {

// A $RV_CTI_ token's value, from the provider that owns the family ("" when none does).
std::string ProvidedRv(HvEngine& e, const std::string& store, const std::string& key, const std::string& field) {
    std::string value;
    e.modules().ProvideRv(e, "CTI", store, key, field, value);
    return value;
}

enum class Lookup { Found, Removed, Kept };

std::string Two(int n) { return vbrt::Format(static_cast<double>(n), "00"); }

const IvrDevState* Device(const HvEngine& e, const LineState& line) {
    if (line.iIvrDev < 1 || line.iIvrDev > kMaxIvrDevices) return nullptr;
    return e.ivrDevState.Find(line.iIvrDev - 1);
}

int LinesInUse(HvEngine& e) {
    int n = 0;
    for (int d = 0; d < e.iLineDevicesControlled && d < kMaxIvrDevices; ++d) {
        const IvrDevState* dev = e.ivrDevState.Find(d);
        if (!dev) continue;
        const LineState* l = e.lineState.Find(dev->iDevLineId);
        if (dev->iDevLineId > 0 && l && l->lCallState == 0x100) ++n;
    }
    return n;
}

std::string CallLength(const LineState& line) {
    if (line.strCallStartTime.empty()) return "0";
    const double end = line.dCallEndTime == -1 ? hvcommon::Clock::Now() : line.dCallEndTime;
    return std::to_string(vbrt::CLng((end - line.dCallStartTime) * 86400.0));
}

// The value of one system token, computed afresh for each occurrence.
std::string TokenValue(LineContext& c, int token) {
    const double now = hvcommon::Clock::Now();
    switch (token) {
    case 0: return c.line.strCallerIdNbr; // $CID_NBRS
    case 1: return c.line.strCallerIdName; // $CID_NAME
    case 2: return c.line.strCallerIdNbr; // $RV_CIDNUMBER
    case 3: return c.line.strDialoutPhoneNumber; // $RV_CALLEDNUMBER
    case 4: return c.line.strCallerIdName; // $RV_CIDNAME
    case 5: return c.line.strCallerIdDnis; // $RV_DNIS
    case 6: return std::to_string(vbrt::Hour(now));
    case 7: return std::to_string(vbrt::Minute(now));
    case 8: return std::to_string(vbrt::Second(now));
    case 9: return Two(vbrt::Day(now));
    case 10: return Two(vbrt::Month(now));
    case 11: return vbrt::Right(std::to_string(vbrt::Year(now)), 2);
    case 12: return Two(vbrt::Hour(now));
    case 13: return Two(vbrt::Minute(now));
    case 14: return Two(vbrt::Second(now));
    case 15: return vbrt::Right(vbrt::Format(hvcommon::Clock::SecondsSinceMidnight(), ".000"), 3);
    case 16: return std::to_string(LinesInUse(c.e));
    case 17: return CallLength(c.line);
    case 18: return c.line.strCallStartTime;
    case 19:
    case 20: return std::to_string(vbrt::Weekday(now, vbrt::vbMonday));
    case 21: return std::to_string(vbrt::Day(now));
    case 22: return hvcommon::MonthNumberToName(std::to_string(vbrt::Month(now)));
    case 23: return std::to_string(vbrt::Month(now));
    case 24: return std::to_string(vbrt::Year(now));
    case 25:
    case 26: return std::to_string(c.lineId);
    case 27:
    case 28: return std::to_string(c.line.iIvrDev);
    case 29: return std::to_string(c.line.iRingCount);
    case 30: return c.line.strLastTrigger;
    case 31: return ""; // $RV_EventListXml: nothing fills it
    case 32: return c.line.strEventList;
    case 33: return c.line.strPreviousModule;
    case 34: return hvcommon::ProgramFolder();
    case 35: return c.line.strEnteredNumber;
    case 36: return CallStateName(c.line.lCallState);
    case 37: {
        const IvrDevState* dev = Device(c.e, c.line);
        return dev ? dev->sStateDisplayed : "";
    }
    case 38: return c.e.zkTel1->PbxHandsetDisplayGet(c.lineId, 0, 0, "", "");
    default: return "";
    }
}

// The system tokens in the order of replacement (the order decides between
// tokens that begin alike).
constexpr const char* kSystemTokens[] = {
    "$CID_NBRS",
    "$CID_NAME",
    "$RV_CIDNUMBER",
    "$RV_CALLEDNUMBER",
    "$RV_CIDNAME",
    "$RV_DNIS",
    "$RV_HOUR",
    "$RV_MINUTE",
    "$RV_SECOND",
    "$RV_DD",
    "$RV_MM",
    "$RV_YY",
    "$RV_HH",
    "$RV_NN",
    "$RV_SS",
    "$RV_MS",
    "$RV_LINESINUSE",
    "$RV_CALLLENGTH",
    "$RV_STARTTIME",
    "$RV_DAY",
    "$RV_WEEKDAY",
    "$RV_DATE",
    "$RV_MONTHNAME",
    "$RV_MONTH",
    "$RV_YEAR",
    "$RV_DEVICEID",
    "$RV_LINEID",
    "$RV_PORTNUMBER",
    "$RV_LineStatusListPos",
    "$RV_RINGCOUNT",
    "$RV_LastKeyPress",
    "$RV_EventListXml",
    "$RV_EventList",
    "$RV_PreviousModule",
    "$RV_HvPath",
    "$RV_ENTEREDNUMBER",
    "$RV_CALLSTATE",
    "$RV_STATUSDISPLAYED",
    "$RV_PBXDISPLAY",
};

// A text being substituted, with where each character came from: the
// template (what the script's author wrote) or an inserted value. Tokens are
// looked for only where they lie wholly in template text and span no place
// where a value went in (so that the text around an empty value does not
// join into a token either): a value (a caller's name, a database field) is
// never read as a token.
struct Marked {
    static constexpr char kValue = 1; // the character came from a value
    static constexpr char kSeam = 2; // a value went in just before the character

    std::string text;
    // One byte per character of text, and one for the end of the text (a
    // value, even an empty one, that went in last leaves a seam there).
    std::string marks;

    explicit Marked(std::string t) : text(std::move(t)), marks(text.size() + 1, 0) {}

    // Whether text[at0, at0 + len) is template text with no seam inside it.
    // A span that runs past the end of the text is cut there, and is not
    // template text when a value went in at the end: a value would have
    // continued it.
    bool TemplateAt(std::size_t at0, std::size_t len) const {
        for (std::size_t i = at0; i < at0 + len && i < marks.size(); ++i)
            if ((marks[i] & kValue) || (i > at0 && (marks[i] & kSeam))) return false;
        return true;
    }
    // The 1-based position of `what` at or after `start` (any case), whose
    // characters are all template text; 0 when there is none.
    std::int32_t Find(std::int32_t start, std::string_view what) const {
        for (std::int32_t p = callflow::Find(start, text, what); p > 0; p = callflow::Find(p + 1, text, what))
            if (TemplateAt(static_cast<std::size_t>(p - 1), what.size())) return p;
        return 0;
    }
    // Splices a value in place of text[start..end] (1-based, inclusive).
    void Splice(std::int32_t start, std::int32_t end, const std::string& value) {
        const auto from = static_cast<std::size_t>(start - 1);
        const auto count = static_cast<std::size_t>(end - start + 1);
        text.replace(from, count, value);
        marks.replace(from, count, value.size(), kValue);
        marks[from + value.size()] |= kSeam;
    }
};

// The entities that stand for brackets and braces inside stored values.
constexpr std::pair<char, const char*> kEscapes[] = {
    {'}', "&closecurlybracket;"},
    {'{', "&opencurlybracket;"},
    {'[', "&opensquarebracket;"},
    {']', "&closesquarebracket;"},
};

std::string Unescape(const std::string& value) {
    if (value.find('&') == std::string::npos) return value;
    std::string out = value;
    for (const auto& [c, entity] : kEscapes)
        out = vbrt::Replace(out, entity, std::string(1, c), 1, -1, vbrt::Compare::Binary);
    return out;
}

// Looks up the reference at text[start..end] ("$RV[" .. "]", name with its
// brackets) and splices its value in. A name that still holds a reference of
// the template's own is kept for a later pass.
Lookup LookupOne(LineContext& c, Marked& m, const std::string& name, std::int32_t start, std::int32_t end,
                 std::size_t& inserted) {
    const std::string& global = c.e.ini.sGlobalRvList;
    std::string value;
    bool found = false;
    const std::int32_t g = global.empty() ? 0 : vbrt::InStrRev(global, name, -1, vbrt::Compare::Text);
    if (g > 0) {
        const std::int32_t open = Find(g + static_cast<std::int32_t>(name.size()), global, "{");
        const std::int32_t close = open > 0 ? Find(open + 1, global, "}") : 0;
        if (open > 0 && close > open) {
            value = Unescape(global.substr(static_cast<std::size_t>(open), static_cast<std::size_t>(close - open - 1)));
            found = true;
        }
    }
    if (!found && c.e.ini.iIni_Log_RvSaveNoHistory == 1 && c.line.dictRVsNotSaved) {
        auto it = c.line.dictRVsNotSaved->find(name);
        if (it != c.line.dictRVsNotSaved->end()) {
            value = it->second;
            found = true;
        }
    }
    if (!found && c.e.ini.iIni_Log_RvSaveNoHistory != 1 && !c.line.sRvListLookup.empty()) {
        const std::int32_t l = RvLookupEntryRev(c.line.sRvListLookup, name);
        if (l > 0) {
            const std::int32_t open = l + static_cast<std::int32_t>(name.size());
            const std::int32_t close = Find(open + 1, c.line.sRvListLookup, "}");
            if (close > open) {
                value = Unescape(c.line.sRvListLookup.substr(static_cast<std::size_t>(open),
                                                             static_cast<std::size_t>(close - open - 1)));
                found = true;
            }
        }
    }
    if (found) {
        m.Splice(start, end, value);
        inserted = value.size();
        return Lookup::Found;
    }
    const std::int32_t inner = m.Find(start + 4, "$RV");
    if (inner > 0 && inner < end) return Lookup::Kept;
    m.Splice(start, end, "");
    inserted = 0;
    return Lookup::Removed;
}

bool SameText(const std::string& a, const std::string& b) { return callflow::Same(a, b); }

void ReplaceBrackets(LineContext& c, Marked& m) {
    std::int32_t p = m.Find(1, "$RV[");
    while (p > 0) {
        const std::int32_t q = m.Find(p + 4, "]");
        if (q <= 0) {
            p = m.Find(p + 1, "$RV[");
            continue;
        }
        const std::string name = m.text.substr(static_cast<std::size_t>(p + 2), static_cast<std::size_t>(q - p - 2));
        std::size_t inserted = 0;
        const Lookup r = LookupOne(c, m, name, p, q, inserted);
        if (r == Lookup::Kept)
            p = m.Find(p + 1, "$RV[");
        else
            p = m.Find(p + static_cast<std::int32_t>(inserted), "$RV[");
    }
}

void ReplaceCti(HvEngine& e, Marked& m, const std::string& kind) {
    const std::string prefix = "$RV_CTI_" + kind + "_";
    const auto plen = static_cast<std::int32_t>(prefix.size());
    std::int32_t p = m.Find(1, prefix);
    while (p > 0) {
        const std::string& text = m.text;
        const std::int32_t keyStart = p + plen;
        // The key may come from a value (a reference of the template's own
        // in its place); the "_" that ends it and the suffix are the
        // template's. A suffix cut short by the end of the text is one only
        // when no value went in at the end.
        const std::int32_t u = m.Find(keyStart + 1, "_");
        if (u <= 0 || !m.TemplateAt(static_cast<std::size_t>(u - 1), 4)) {
            p = m.Find(p + 1, prefix);
            continue;
        }
        const std::string key =
            text.substr(static_cast<std::size_t>(keyStart - 1), static_cast<std::size_t>(u - keyStart));
        const std::string suffix = text.substr(static_cast<std::size_t>(u), 3);
        if (Find(key, "$RV[") > 0) {
            p = m.Find(p + 1, prefix);
            continue;
        }
        const std::string value = ProvidedRv(e, kind, key, suffix);
        const std::int32_t end = u + static_cast<std::int32_t>(suffix.size());
        m.Splice(p, end, value);
        p = m.Find(p + static_cast<std::int32_t>(value.size()), prefix);
    }
}

} // namespace

bool RvLookupReplaceOne(LineContext& c, std::string& text, const std::string& bracketedName, std::int32_t start,
                        std::int32_t end) {
    Marked m(std::move(text));
    std::size_t inserted = 0;
    const bool found = LookupOne(c, m, bracketedName, start, end, inserted) == Lookup::Found;
    text = std::move(m.text);
    return found;
}

void RvReplace_Brackets(LineContext& c, std::string& text) {
    Marked m(std::move(text));
    ReplaceBrackets(c, m);
    text = std::move(m.text);
}

void RvReplace_Cti(HvEngine& e, std::string& text, const std::string& kind) {
    Marked m(std::move(text));
    ReplaceCti(e, m, kind);
    text = std::move(m.text);
}

void RvReplace(LineContext& c, std::string& textInOut) {
    if (Find(textInOut, "$RV") == 0) return;
    if (textInOut.size() < 1000)
        c.e.TraceLog(8, c.lineId, "      rv replace start: [" + textInOut + "]");
    else
        c.e.TraceLog(8, c.lineId, "      rv replace start (strlen>1000)");
    c.e.TraceLog(8, c.lineId, "rvns  " + TracedRvList(c.line.sRvListLookup));

    Marked m(std::move(textInOut));
    const std::string& text = m.text;
    int token = 0;
    for (const char* t : kSystemTokens) {
        const auto tlen = static_cast<std::int32_t>(std::char_traits<char>::length(t));
        for (std::int32_t p = m.Find(1, t); p > 0; p = m.Find(p, t)) {
            const std::string value = TokenValue(c, token);
            m.Splice(p, p + tlen - 1, value);
        }
        ++token;
    }

    // Each pass replaces until its kind of token no longer changes the text;
    // the passes and the text's length are bounded. Only template text is
    // read again: what a pass inserted is never taken for a token.
    bool stopped = false;
    auto tooLong = [&] { return text.size() > kRvReplaceMaxLength; };
    auto untilStable = [&](auto&& step) {
        for (int i = 0; i < kRvReplaceMaxPasses && !tooLong(); ++i) {
            const std::string before = text;
            step();
            if (SameText(before, text)) return;
        }
        stopped = true;
    };
    int passes = 0;
    for (;;) {
        const std::string copy = text;
        untilStable([&] { ReplaceCti(c.e, m, "T"); });
        if (!stopped) untilStable([&] { ReplaceCti(c.e, m, "V"); });
        if (!stopped) untilStable([&] { ReplaceBrackets(c, m); });
        if (stopped || SameText(copy, text)) break;
        if (++passes >= kRvReplaceMaxPasses || tooLong()) {
            stopped = true;
            break;
        }
    }
    if (stopped)
        c.e.TraceLog(1, c.lineId,
                     "WARN  rv replace stopped: the text keeps changing, length=" + std::to_string(text.size()));
    if (text.size() < 100) c.e.TraceLog(8, c.lineId, "      rv replace end: [" + text + "]");
    textInOut = std::move(m.text);
}

void RvReplace(HvEngine& e, std::int32_t lineId, std::string& text) {
    if (lineId < 0 || lineId > kMaxLineId || Find(text, "$RV") == 0) return;
    LineContext c(e, e.lineState[lineId], lineId);
    RvReplace(c, text);
}

void ReplaceAllInString(std::string& text, const std::string& find, const std::string& replacement) {
    if (find.empty()) return;
    std::int32_t p = Find(text, find);
    while (p > 0) {
        text.replace(static_cast<std::size_t>(p - 1), find.size(), replacement);
        p = Find(p + static_cast<std::int32_t>(replacement.size()), text, find);
    }
}

std::string EscapeLookupValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        const char* entity = nullptr;
        for (const auto& [k, text] : kEscapes)
            if (c == k) entity = text;
        if (entity)
            out += entity;
        else
            out += c;
    }
    return out;
}

namespace {

bool StartsWithAt(const std::string& text, std::size_t at, std::string_view what) {
    return text.size() - at >= what.size() && callflow::Same(std::string_view(text).substr(at, what.size()), what);
}

// The length of the token that begins at `at`, 0 when none does.
std::size_t TokenLengthAt(const std::string& text, std::size_t at) {
    if (text[at] != '$') return 0;
    if (StartsWithAt(text, at, "$RV[")) {
        int depth = 1;
        for (std::size_t j = at + 4; j < text.size(); ++j) {
            if (text[j] == '[') ++depth;
            if (text[j] == ']' && --depth == 0) return j - at + 1;
        }
        return 0;
    }
    if (StartsWithAt(text, at, "$RV_CTI_T_") || StartsWithAt(text, at, "$RV_CTI_V_")) {
        const std::size_t keyStart = at + 10;
        const std::size_t u = keyStart + 1 < text.size() ? text.find('_', keyStart + 1) : std::string::npos;
        if (u == std::string::npos) return 0;
        if (text.substr(keyStart, u - keyStart).find('$') != std::string::npos) return 0;
        return std::min(u + 4, text.size()) - at;
    }
    for (const char* t : kSystemTokens)
        if (StartsWithAt(text, at, t)) return std::char_traits<char>::length(t);
    return 0;
}

} // namespace

std::vector<RvPiece> RvTokenPieces(const std::string& text) {
    std::vector<RvPiece> pieces;
    std::string literal;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = TokenLengthAt(text, i);
        if (len == 0) {
            literal += text[i++];
            continue;
        }
        if (!literal.empty()) pieces.push_back({std::move(literal), false});
        literal.clear();
        pieces.push_back({text.substr(i, len), true});
        i += len;
    }
    if (!literal.empty()) pieces.push_back({std::move(literal), false});
    return pieces;
}

std::string RvTokenValue(LineContext& c, const std::string& token) {
    if (StartsWithAt(token, 0, "$RV[")) {
        std::string name = "[";
        for (const RvPiece& p : RvTokenPieces(token.substr(4, token.size() - 5)))
            name += p.token ? RvTokenValue(c, p.text) : p.text;
        name += "]";
        // The name's tokens were substituted above: what it holds now is
        // never read as a reference again.
        Marked m("$RV" + name);
        std::fill(m.marks.begin() + 4, m.marks.begin() + static_cast<std::ptrdiff_t>(m.text.size()) - 1,
                  Marked::kValue);
        std::size_t inserted = 0;
        LookupOne(c, m, name, 1, static_cast<std::int32_t>(m.text.size()), inserted);
        return m.text;
    }
    if (StartsWithAt(token, 0, "$RV_CTI_")) {
        const std::size_t u = token.find('_', 11);
        if (u == std::string::npos) return token;
        return ProvidedRv(c.e, token.substr(8, 1), token.substr(10, u - 10), token.substr(u + 1));
    }
    int index = 0;
    for (const char* t : kSystemTokens) {
        if (callflow::Same(token, t)) return TokenValue(c, index);
        ++index;
    }
    return token;
}

} // namespace engine
