/*
 * Keeps a line's result variables in several parallel forms and passes special names on to the
 * line's settings. Setting a variable, singly or from a list text, first scans the entry for names
 * that change a setting. The value then goes either to the dictionary alone or to text: the lookup
 * copy and, for saved variables, also the list, CSV and XML forms. Substitution in RvReplace reads
 * the dictionary or the lookup copy, depending on the same ini setting. LineRV_Clear must run
 * before a call's variables are set, because it discards what was there and seeds the path and
 * device presets.
 */
#include "line/modResultVars.h"
#include "line/ProcGuard.h"

#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <hvcommon/modLog.h>
#include <vbrt/Convert.h>
#include <zktel/DzkTel.h>

#include "line/CallFlowSupport.h"
#include "line/LineContext.h"

namespace engine {

using callflow::ErrText;
using callflow::Find;

namespace {

constexpr const char* kEscapedBrace = "&closecurlybracket;";

// Only the closing brace is replaced, because a reader of the lookup copy ends a value at the
// first "}". "a}b" is stored as "a&closecurlybracket;b", and LookupOne turns the entity back when
// it substitutes the value.
std::string EscapeBraces(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '}')
            out += kEscapedBrace;
        else
            out += c;
    }
    return out;
}

// A value with no comma, quote or line break is returned as it is. Otherwise it is wrapped in
// quotes with inner quotes doubled: a"b becomes "a""b". The separating comma is added by the
// caller.
std::string CsvField(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string out = "\"";
    for (char c : value) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// Works character by character, so the "&" of an entity just written is not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c".
std::string XmlText(const std::string& value) {
    if (value.find_first_of("<>&") == std::string::npos) return value;
    std::string out;
    for (char c : value) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// LookupOne tests the same setting to choose where it reads, so writers and readers must agree on
// it. At 1 the dictionary is searched and the lookup copy is ignored.
bool DictionaryMode(const HvEngine& e) { return e.ini.iIni_Log_RvSaveNoHistory == 1; }

void ErrorLine(LineContext& c, const ProcGuard& g, const std::string& err) {
    c.e.TraceLogError(c.lineId, "in " + g.Name() + " Module ScriptRunsLib on line " + g.LineText() + ", " + err);
}

// The key includes the brackets because LookupOne searches with the bracketed name. The value goes
// in unescaped, since dictionary values are not unescaped on reading. Does nothing when the line
// has no dictionary.
void DictSet(LineState& line, const std::string& name, const std::string& value) {
    if (!line.dictRVsNotSaved) return;
    (*line.dictRVsNotSaved)["[" + name + "]"] = value;
}

} // namespace

// Positions are 1-based while substr counts from 0, so the position of "{" is already the offset
// of the first value character. For "[A]{xy}" from 3, i is 4 and j is 7, giving substr(4, 2),
// "xy". A missing "}" gives j = 0, which fails the i < j test.
std::string RvValueInBraces(const std::string& text, std::int32_t position) {
    const std::int32_t i = Find(position, text, "{");
    if (i <= 0) return "";
    const std::int32_t j = Find(i, text, "}");
    if (i < j) return text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(j - i - 1));
    return "";
}

// Searches backwards so that the newest entry wins, since setting a name again appends instead of
// replacing. In "[A]{1}[A]{2}" the needle "[A]{" is found at offset 6, just after a "}", so 7 is
// returned. The position is found in an upper-cased copy but used on the original, so both must
// have the same length.
std::int32_t RvLookupEntryRev(const std::string& lookup, const std::string& bracketedName) {
    if (bracketedName.empty()) return 0;
    const std::string text = vbrt::UCase(lookup);
    const std::string needle = vbrt::UCase(bracketedName) + "{";
    std::size_t at = text.rfind(needle);
    while (at != std::string::npos) {
        if (at == 0 || text[at - 1] == '}') return static_cast<std::int32_t>(at) + 1;
        at = text.rfind(needle, at - 1);
    }
    return 0;
}

void ScanRvsForSpecialSystemSettingRvsAndSetSystemSettingsIfNecessary(LineContext& c, const std::string& entry) {
    ProcGuard g("ScanRvsForSpecialSystemSettingRvsAndSetSystemSettingsIfNecessary");
    g.Run(
        [&] {
            if (entry.empty()) return;
            // The name part: from the first "[" to the first "]" after it.
            const std::int32_t open = Find(entry, "[");
            if (open <= 0) return;
            const std::int32_t close = Find(open + 1, entry, "]");
            if (close <= 0) return;
            const std::string name =
                entry.substr(static_cast<std::size_t>(open), static_cast<std::size_t>(close - open - 1));
            const std::string value = RvValueInBraces(entry, close);
            // Matches the word anywhere in the name and in any case, so a longer name that
            // contains a special word also triggers the setting. The checks are independent, and
            // one entry can match several.
            auto named = [&](const char* word) { return vbrt::InStrRev(name, word, -1, vbrt::Compare::Text) > 0; };

            g.At();
            if (named("DIRSYSTEMVOICE")) {
                std::string folder = vbrt::Trim(value);
                // A non-empty folder is made to end in a separator so that a file name can be
                // appended directly: "C:\voice" becomes "C:\voice\". An empty value stays empty
                // instead of becoming a bare "\".
                if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += "\\";
                c.line.strDirSysVoice = folder;
                c.e.TraceLog(1, c.lineId, "      $RV[DIRSYSTEMVOICE] = [" + folder + "]");
            }
            g.At();
            if (named("RUNAFTERHANGUP")) {
                c.line.sScriptToRunOnHangup = vbrt::Trim(value);
                c.e.TraceLog(1, c.lineId, "      $RV[RUNAFTERHANGUP] = [" + c.line.sScriptToRunOnHangup + "]");
            }
            // Length and level go to the device in one call, so changing either one resends the
            // other with its current value.
            auto applySilence = [&] {
                c.e.TraceLog(1, c.lineId,
                             "      SilenceDetectSet(len=" + std::to_string(c.line.iSilenceDetectLen) +
                                 ", lvl=" + std::to_string(c.line.iSilenceDetectLvl) + ")");
                c.e.zkTel1->SilenceDetectSet(static_cast<std::int16_t>(c.lineId), c.line.iSilenceDetectLen,
                                             c.line.iSilenceDetectLvl);
            };
            g.At();
            if (named("silencedetectlen")) {
                c.line.iSilenceDetectLen = vbrt::CInt(value);
                applySilence();
            }
            g.At();
            if (named("silencedetectlvl") || named("silencedetectlevel")) {
                c.line.iSilenceDetectLvl = vbrt::CInt(value);
                applySilence();
            }
            g.At();
            if (named("DropCall_CauseValue")) {
                c.line.strDropCauseValue = value;
                c.e.TraceLog(1, c.lineId, "      RvSet DropCall_CauseValue=" + value);
            }
        },
        [&](const std::string& err) { ErrorLine(c, g, err); });
}

namespace {

// "UserPIN" counts as secret but "Pinned" does not, since "pin" must end the name. The size test
// keeps size() - 3 from wrapping around on shorter names.
bool SecretName(const std::string& name) {
    const std::string lower = vbrt::LCase(name);
    return lower.find("password") != std::string::npos ||
        (lower.size() >= 3 && lower.compare(lower.size() - 3, 3, "pin") == 0);
}

// An entry as the trace shows it: the value of a password or a PIN (a name
// holding "password" or ending in "pin", any case) masked.
std::string TracedEntry(const std::string& name, const std::string& entry) {
    return SecretName(name) ? "[" + name + "]{*****}" : entry;
}

// Calls `each` with the name and the [start, end) of every entry of a lookup
// copy, in order; what does not read as an entry ends the walk.
template <typename F>
void ForEachEntry(const std::string& lookup, F each) {
    // For "[A]{x}[B]{y}" the callback gets A with 0 and 6, then B with 6 and 12. As the end is
    // exclusive, callers can use it directly as the start of the next stretch to copy.
    std::size_t pos = 0;
    while (pos < lookup.size() && lookup[pos] == '[') {
        const std::size_t close = lookup.find(']', pos);
        // The "{" must follow the "]" directly, which is stricter than the parsing in
        // AppendRV_RvList.
        if (close == std::string::npos || close + 1 >= lookup.size() || lookup[close + 1] != '{') return;
        const std::size_t end = lookup.find('}', close + 1);
        if (end == std::string::npos) return;
        each(lookup.substr(pos + 1, close - pos - 1), pos, end + 1);
        pos = end + 1;
    }
}

} // namespace

std::string TracedRvList(const std::string& lookup) {
    std::string out;
    // Marks how far the input has been copied. Each secret entry first flushes the untouched text
    // before it, then writes the mask, so "[A]{1}[Pin]{22}" becomes "[A]{1}[Pin]{*****}".
    std::size_t copied = 0;
    ForEachEntry(lookup, [&](const std::string& name, std::size_t start, std::size_t end) {
        if (!SecretName(name)) return;
        out.append(lookup, copied, start - copied);
        out += "[" + name + "]{*****}";
        copied = end;
    });
    out.append(lookup, copied, std::string::npos);
    return out;
}

// The lookup copy is filtered in both modes, while the dictionary is touched only in dictionary
// mode. Entries that AppendRV put in the lookup copy go too, but the saved list, CSV and XML texts
// are left alone.
void ForgetRV_NotSaved(LineContext& c, const std::string& name) {
    c.e.TraceLog(8, c.lineId, "rvns  forget [" + name + "]");
    if (DictionaryMode(c.e) && c.line.dictRVsNotSaved) c.line.dictRVsNotSaved->erase("[" + name + "]");
    // The remaining text is collected separately because the walk holds offsets into the lookup
    // copy; that copy is replaced only after the walk has ended.
    std::string kept;
    std::size_t copied = 0;
    const std::string& lookup = c.line.sRvListLookup;
    ForEachEntry(lookup, [&](const std::string& entryName, std::size_t start, std::size_t end) {
        if (!callflow::Same(entryName, name)) return;
        kept.append(lookup, copied, start - copied);
        copied = end;
    });
    kept.append(lookup, copied, std::string::npos);
    c.line.sRvListLookup = kept;
}

void AppendRV(LineContext& c, const std::string& name, const std::string& value) {
    ProcGuard g("AppendRV");
    g.Run(
        [&] {
            const std::string entry = "[" + name + "]{" + value + "}";
            const std::string escaped = "[" + name + "]{" + EscapeBraces(value) + "}";
            c.e.TraceLog(8, c.lineId, "rv    add " + TracedEntry(name, entry));
            g.At();
            // Runs before the dictionary branch returns, so special names change the line's
            // settings in both modes.
            ScanRvsForSpecialSystemSettingRvsAndSetSystemSettingsIfNecessary(c, entry);
            g.At();
            if (DictionaryMode(c.e)) {
                // In this mode nothing reaches the saved list, CSV or XML texts.
                DictSet(c.line, name, value);
                return;
            }
            // The result logs keep one value one field: control characters
            // written visibly, and in the .hvl list its brackets and braces
            // as the entities the look-up list uses; a CSV field quoted as
            // RFC 4180 has it; XML text with its markup characters escaped.
            const std::string visible = hvcommon::VisibleControlCharacters(value);
            c.line.sRvList += "[" + name + "]{" + EscapeLookupValue(visible) + "}";
            c.line.sRvCsv += CsvField(visible) + ",";
            c.line.sRvXml += "<" + name + ">" + XmlText(visible) + "</" + name + ">";
            // Takes the original value, not the visible form used for the logs, so substitution
            // returns the control characters unchanged.
            c.line.sRvListLookup += escaped;
        },
        [&](const std::string& err) { ErrorLine(c, g, err); });
}

void AppendRV_NotSavedOnly(LineContext& c, const std::string& name, const std::string& value) {
    ProcGuard g("AppendRV_NotSavedOnly");
    g.Run(
        [&] {
            const std::string escaped = "[" + name + "]{" + EscapeBraces(value) + "}";
            c.e.TraceLog(8, c.lineId, "rvns  add " + TracedEntry(name, escaped));
            g.At();
            ScanRvsForSpecialSystemSettingRvsAndSetSystemSettingsIfNecessary(c, escaped);
            g.At();
            if (DictionaryMode(c.e)) {
                DictSet(c.line, name, value);
                return;
            }
            c.line.sRvListLookup += escaped;
        },
        [&](const std::string& err) { ErrorLine(c, g, err); });
}

// Each entry goes through the single-entry functions, so special names in a list take effect too.
// Entries before an unreadable one stay set.
void AppendRV_RvList(LineContext& ctx, const std::string& rvList, bool saved) {
    ProcGuard g("AppendRV_RvList");
    g.Run(
        [&] {
            if (rvList.empty()) return;
            std::int32_t pos = 1;
            for (;;) {
                // Positions are 1-based. In "[A]{x}[B]{y}" the first round finds a=1, b=3, c=4 and
                // d=6, so the name is substr(1, 1) and the value substr(4, 1). The next search
                // starts at d, the closing brace, so every round moves forward.
                const std::int32_t a = Find(pos, rvList, "[");
                if (a <= 0) break;
                const std::int32_t b = Find(a + 1, rvList, "]");
                if (b <= 0) break;
                const std::int32_t c = Find(b + 1, rvList, "{");
                if (c <= 0) break;
                const std::int32_t d = Find(c + 1, rvList, "}");
                if (d <= 0) break;
                const std::string name =
                    rvList.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a - 1));
                const std::string value =
                    rvList.substr(static_cast<std::size_t>(c), static_cast<std::size_t>(d - c - 1));
                if (saved)
                    AppendRV(ctx, name, value);
                else
                    AppendRV_NotSavedOnly(ctx, name, value);
                pos = d;
            }
        },
        [&](const std::string& err) { ErrorLine(ctx, g, err); });
}

void LineRV_Clear(LineContext& c) {
    ProcGuard g("LineRV_Clear");
    g.Run(
        [&] {
            c.e.TraceLog(4, c.lineId, "rv    clear all");
            c.line.sRvList.clear();
            c.line.sRvCsv.clear();
            c.line.sRvXml.clear();
            g.At();
            if (c.line.dictRVsNotSaved)
                c.line.dictRVsNotSaved->clear();
            else
                c.e.TraceLog(1, 0,
                             "ERROR   Dictionary object (dictRVsNotSaved) does not exist in LineRV_Clear. Check if "
                             "scrrun.dll is installed on system.");
            g.At();
            const std::string app = hvcommon::ProgramFolder();
            // The program paths end in a separator so that a script can append a file name
            // directly.
            const std::pair<const char*, std::string> seeds[] = {{"PathSysVoice", c.line.strDirSysVoice},
                                                                 {"PathApp", app + "\\"},
                                                                 {"PathDataVm", app + "\\data\\"},
                                                                 {"PathHvSys", app + "\\system\\"}};
            c.line.sRvListLookup.clear();
            for (const auto& [name, value] : seeds) {
                // Seeds are written straight to the lookup copy in both modes, without the scan
                // for special names. Only the dictionary gets the unescaped value.
                c.line.sRvListLookup += std::string("[") + name + "]{" + EscapeBraces(value) + "}";
                if (DictionaryMode(c.e)) DictSet(c.line, name, value);
            }
            g.At();
            // Device numbers start at 1 and the table at 0. The presets come after the seeds, so a
            // preset with the same name as a path variable overrides it.
            if (c.line.iIvrDev >= 1 && c.line.iIvrDev <= kMaxIvrDevices)
                AppendRV_RvList(c, c.e.ivrDevState[c.line.iIvrDev - 1].strInitialRvList, false);
            g.At();
            // The previous module, last trigger and event list cleared here also feed system
            // tokens in RvReplace, so leftovers would show up in the next call's substitutions.
            c.line.strDialoutRvList.clear();
            c.line.strDialoutScript.clear();
            c.line.strPreviousModule.clear();
            c.line.strPreviousModuleType.clear();
            c.line.strLastTrigger.clear();
            c.line.strEventList.clear();
        },
        [&](const std::string& err) { ErrorLine(c, g, err); });
}

} // namespace engine
