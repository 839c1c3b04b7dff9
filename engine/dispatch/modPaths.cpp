/*
 * Turns a trigger, such as a key, a timeout or an outcome, into the next module to run. The
 * lookups find the trigger's opening brace in the current module's path block and hand its
 * position to FindNextHvm, which reads the destination behind it. The selection comes back as a
 * number, with script and module words filled in for special destinations, and the Take and key
 * functions pass all three to RunModule. Resolving is not a pure query: it can push a return frame
 * or hang the call up, so a path should be resolved once for each event.
 */
#include "dispatch/modPaths.h"
#include "line/ProcGuard.h"

#include "dispatch/modGosub.h"
#include "dispatch/modRunModule.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <hvcommon/modHvsStore.h>

#include "dispatch/modHangup.h"
#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"

namespace engine {

using callflow::ErrText;
using callflow::Find;

namespace {

// Positive, so that callers testing for a result above 0 treat them as a found path, and within
// the int16 limit of 32767.
constexpr std::int16_t kVmBox = 32001, kVmBoxMenu = 32002, kVmRetrieve = 32003;

// Must hold before Hvm(iHvmIdx) is read, as the index is 1-based and 0 or less means no current
// module.
bool HasModule(const LineState& line) { return line.iHvmIdx > 0 && line.iHvmIdx <= hvcommon::ScriptStore::kMaxHvm; }

// Drops the first and last character without checking that they are brackets: "[Main]" gives
// "Main", while "[]" and anything shorter give an empty text.
std::string Inside(const std::string& bracketed) {
    return bracketed.size() >= 2 ? bracketed.substr(1, bracketed.size() - 2) : std::string();
}

// Splits "script|module"; without "|" the script is empty and the module the whole text.
void SplitDestination(const std::string& text, std::string& script, std::string& module) {
    // Only the first bar splits, so "A|B|C" gives script "A" and module "B|C".
    const auto bar = text.find('|');
    if (bar == std::string::npos) {
        script.clear();
        module = text;
    } else {
        script = text.substr(0, bar);
        module = text.substr(bar + 1);
    }
}

std::string KeyText(std::int32_t code) { return vbrt::Chr(code); }

} // namespace

// Replaces variables in a copy of the whole path block before searching, so a trigger may itself
// be written as a variable. The timeout and success lookups search the block as stored, and there
// only the destination has its variables replaced.
std::int16_t FindNextHvm_TriggerString(LineContext& c, const std::string& trigger, std::string& scriptWord,
                                       std::string& moduleWord) {
    std::int16_t result = 0;
    ProcGuard g("FindNextHvm_TriggerString");
    return g.Run(
        [&]() -> std::int16_t {
            if (!HasModule(c.line)) return -1;
            g.At();
            std::string copy = c.e.scripts.Hvm(c.line.iHvmIdx).PathBlock;
            RvReplace(c, copy);
            g.At();
            // The closing brace makes the match exact: "{5}" is not found in "{55}".
            const std::string token = "{" + trigger + "}";
            const std::int32_t p = Find(copy, token);
            if (p <= 0) {
                c.e.TraceLog(5, c.lineId, "      path " + token + " not found");
                return -1;
            }
            g.At();
            result = FindNextHvm(c, copy, static_cast<std::int16_t>(p), scriptWord, moduleWord);
            return result;
        },
        [&](const std::string& err) -> std::int16_t {
            c.e.TraceLogError(
                c.lineId, "in FindNextHvm_TriggerString Module ScriptRunsLib on line=" + g.LineText() + ", err=" + err);
            return result;
        });
}

// The key becomes a one-character trigger, so code 53 looks for "{5}". If that conversion fails
// the result is 0, which callers treat like a missing path.
std::int16_t FindNextHvm_Key(LineContext& c, std::int16_t keyCode, std::string& scriptWord, std::string& moduleWord) {
    std::string trigger;
    ProcGuard g("FindNextHvm_Key");
    const bool read = g.Run(
        [&] {
            trigger = vbrt::Trim(KeyText(keyCode));
            return true;
        },
        [&](const std::string& err) {
            c.e.TraceLogError(c.lineId, "in FindNextHvm_Key Module ScriptRunsLib on line " + g.LineText() + ", " + err);
            return false;
        });
    if (!read) return 0;
    return FindNextHvm_TriggerString(c, trigger, scriptWord, moduleWord);
}

std::int16_t FindNextHvm_Timeout(LineContext& c, std::string& scriptWord, std::string& moduleWord) {
    if (!HasModule(c.line)) return -1;
    std::string text = c.e.scripts.Hvm(c.line.iHvmIdx).PathBlock;
    // The closing brace is left out because the seconds stand between the word and the brace, as
    // in "{timeout 10}".
    const std::int32_t p = Find(text, "{timeout");
    if (p <= 0) {
        c.e.TraceLog(5, c.lineId, "      path 'timeout' not found");
        return -1;
    }
    return FindNextHvm(c, text, static_cast<std::int16_t>(p), scriptWord, moduleWord);
}

// The spellings are tried in table order, not in the order of the block: when "{TRUE}" stands
// above "{SUCCESS}", the "{SUCCESS}" path is still the one taken.
std::int16_t FindNextHvm_SuccessFail(LineContext& c, std::int16_t success, std::string& scriptWord,
                                     std::string& moduleWord) {
    if (!HasModule(c.line)) return -1;
    std::string text = c.e.scripts.Hvm(c.line.iHvmIdx).PathBlock;
    static const char* const kSuccess[] = {"{SUCCESS}", "{TRUE}"};
    static const char* const kFail[] = {"{FAIL}", "{NONUMBERS}", "{FALSE}"};
    std::int32_t p = 0;
    if (success != 0) {
        for (const char* t : kSuccess)
            if ((p = Find(text, t)) > 0) break;
    } else {
        for (const char* t : kFail)
            if ((p = Find(text, t)) > 0) break;
    }
    if (p <= 0) return -1;
    return FindNextHvm(c, text, static_cast<std::int16_t>(p), scriptWord, moduleWord);
}

void TakeSuccessFailPath(LineContext& c, std::int16_t success, const std::string& reasonWhenMissing) {
    std::string scriptWord, moduleWord;
    const std::int16_t r = FindNextHvm_SuccessFail(c, success, scriptWord, moduleWord);
    if (r > 0)
        RunModule(c, r, scriptWord, moduleWord);
    else
        HangupCall(c, reasonWhenMissing);
}

// A module without a Fail path carries on along its Success path, so a failure there does not by
// itself end the call.
void TakeFailPathElseSuccess(LineContext& c, bool failed, const std::string& reasonWhenMissing) {
    if (failed) {
        // Resolved once: resolving a path may push a gosub frame.
        std::string scriptWord, moduleWord;
        const std::int16_t next = FindNextHvm_SuccessFail(c, 0, scriptWord, moduleWord);
        if (next > 0) {
            RunModule(c, next, scriptWord, moduleWord);
            return;
        }
    }
    TakeSuccessFailPath(c, 1, reasonWhenMissing);
}

void GoDownSuccessFailPath(LineContext& c, std::int16_t success) {
    TakeSuccessFailPath(c, success, success != 0 ? "Success/True path not defined" : "Fail/False path not defined");
}

// Takes the text from the trigger's closing brace onward and tests the forms in a fixed order:
// plain return, voicemail, gosub, script with module, then a title in the current script. Each
// test relies on the earlier ones having been ruled out.
std::int16_t FindNextHvm(LineContext& c, std::string& text, std::int16_t p, std::string& scriptWord,
                         std::string& moduleWord) {
    std::int16_t result = 0;
    ProcGuard g("FindNextHvm");
    return g.Run(
        [&]() -> std::int16_t {
            if (c.line.iHvsIdx < 1) {
                c.e.TraceLog(3, c.lineId, "      FindNextHvm exiting as iHvsIdx=" + std::to_string(c.line.iHvsIdx));
                return -1;
            }
            g.At();
            const std::int32_t b = Find(p, text, "}");
            g.At();
            std::int16_t s = 0, en = 0;
            std::string destination =
                hvcommon::FindEnclosedText(static_cast<std::int16_t>(b + 1), text, "[", "]", s, en);
            g.At();
            const std::int32_t r = Find(b + 1, text, "return");
            // A return standing before the next bracket, or with no bracket after it, is a plain
            // return. In "on {1} return" the brace is at 6, the word at 8 and s is 0. In a gosub
            // path the return follows the bracket, so r is above s and the resolving goes on. This
            // must precede the test for an empty destination, which would hang up.
            if (r > 0 && (r < s || s == 0)) return kReturnFromSubscript;
            g.At();
            if (destination.empty()) {
                c.e.TraceLog(4, c.lineId,
                             "WARN  path specification error: matching path found but next module not specified.");
                HangupCall(c, "FindNextHvm next module not specified.");
                // The hang-up is already under way, and 0 keeps the caller from running a module.
                return 0;
            }
            g.At();
            destination = Inside(destination);
            // substr counts from 0, so the 1-based position en starts rest at the character after
            // it. It is cut from the unchanged text; variables are replaced afterwards in the
            // destination alone, so s and en stay valid for the searches below.
            const std::string rest =
                text.substr(std::min<std::size_t>(text.size(), static_cast<std::size_t>(en)), 32000);
            RvReplace(c, destination);
            g.At();
            // Tested before the other forms, so a module whose title starts with "Voicemail"
            // cannot be reached by its title here.
            if (callflow::StartsWith(destination, "Voicemail"))
                return FindVoicemailSysEntryPoint(c, destination, rest, scriptWord, moduleWord);
            g.At();
            const std::int32_t gosub = Find(b, text, "gosub");
            std::string script, module, noList;
            // The small distance ties the word to this trigger and not to a later path in the
            // block. In "on {5} gosub [Menu]" the brace is at 6 and the word at 8, a distance of
            // 2.
            if (gosub > 0 && gosub - b <= 3) {
                g.At();
                std::string returnScript, returnModule;
                const std::int32_t q = Find(en, text, "return");
                // The same limit applies behind the destination. Without a return clause both
                // return names stay empty.
                if (q > 0 && q - en <= 3) {
                    std::int16_t rs = 0, re = 0;
                    const std::string ret =
                        Inside(hvcommon::FindEnclosedText(static_cast<std::int16_t>(q + 1), text, "[", "]", rs, re));
                    SplitDestination(ret, returnScript, returnModule);
                }
                SplitDestination(destination, script, module);
                std::int16_t flag = 1;
                return NewHvsHvm_Goto_Setup(c, script, module, noList, returnScript, returnModule, flag);
            }
            g.At();
            if (destination.find('|') != std::string::npos) {
                SplitDestination(destination, script, module);
                std::string noScript, noModule;
                std::int16_t flag = 0;
                return NewHvsHvm_Goto_Setup(c, script, module, noList, noScript, noModule, flag);
            }
            g.At();
            // Follows the current script's chain of modules until an index is 0 or less; the first
            // module with the title wins.
            for (std::int16_t m = c.e.scripts.Hvs(c.line.iHvsIdx).iFirstHvm; m > 0; m = c.e.scripts.Hvm(m).iNextHvm) {
                if (callflow::Same(c.e.scripts.Hvm(m).Title, destination)) {
                    c.e.TraceLog(4, c.lineId,
                                 "      next module is [" + c.e.scripts.Hvm(m).Title + "] (idx=" + std::to_string(m) +
                                     ")");
                    return m;
                }
            }
            c.e.TraceLog(4, c.lineId,
                         "WARN  path specification error: matching path found but next module not found [" +
                             destination + "]");
            // An unknown title, unlike a missing destination, does not hang up here; the caller
            // decides.
            return -1;
        },
        [&](const std::string& err) -> std::int16_t {
            c.e.TraceLogError(c.lineId, "FindNextHvm error line=" + g.LineText() + ", err=" + err);
            // A failure while resolving ends the call, and the result handed back is 0.
            HangupCall(c, "sr FindNextHvm_Error");
            return result;
        });
}

// Fills scriptWord and moduleWord for a voicemail destination and pushes the return frame when
// rest starts with one. scriptWord must come in empty, since an empty word at the end is what
// marks an unknown destination.
std::int16_t FindVoicemailSysEntryPoint(LineContext& c, const std::string& destination, const std::string& rest,
                                        std::string& scriptWord, std::string& moduleWord) {
    std::int16_t result = 0;
    ProcGuard g("FindVoicemailSysEntryPoint");
    return g.Run(
        [&]() -> std::int16_t {
            c.e.TraceLog(3, c.lineId,
                         "      FindVoicemailSysEntryPoint(" + destination + "," + vbrt::Left(rest, 10) + "...," +
                             scriptWord + "," + moduleWord + ")");
            g.At();
            using callflow::StartsWith;
            if (StartsWith(destination, "Voicemail Box Menu")) {
                scriptWord = "Voicemail Box Menu";
                moduleWord.clear();
                result = kVmBoxMenu;
            }
            if (StartsWith(destination, "Voicemail Retrieve")) {
                scriptWord = "Voicemail Retrieve";
                moduleWord.clear();
                result = kVmRetrieve;
            }
            // The prefix is 14 characters long. "Voicemail Box 12" has 16, so Mid from position 14
            // gives " 12", trimmed to "12". A text of 15 characters or fewer goes to the menu
            // below.
            if (StartsWith(destination, "Voicemail Box ") && destination.size() > 15) {
                scriptWord = "Voicemail Box";
                moduleWord = vbrt::Trim(vbrt::Mid(destination, 14, 100));
                result = kVmBox;
            }
            if (StartsWith(destination, "Voicemail Box ") && destination.size() <= 15) {
                scriptWord = "Voicemail Box Menu";
                moduleWord.clear();
                result = kVmBoxMenu;
            }
            g.At();
            // Six characters are compared, so a return with a leading space shows up as " RETUR".
            const std::string head = vbrt::UCase(vbrt::Left(rest, 6));
            if (StartsWith(rest, "[") || head == "RETURN" || head == " RETUR") {
                const std::int32_t a = Find(rest, "[");
                const std::int32_t z = Find(rest, "]");
                std::string inside;
                // The 1-based position of "[" is also the 0-based offset of the character after
                // it. For " return [Main]" a is 9 and z is 14, so four characters from offset 9
                // give "Main".
                if (a > 0 && z > a)
                    inside = rest.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(z - a - 1));
                std::string returnScript, returnModule;
                SplitDestination(inside, returnScript, returnModule);
                // The frame is pushed even when the brackets are missing or empty, and then holds
                // empty return names.
                PutStuffOnReturnCallStack(c, "Voicemail", scriptWord, returnScript, returnModule);
            }
            g.At();
            if (scriptWord.empty()) result = -1;
            return result;
        },
        [&](const std::string& err) -> std::int16_t {
            c.e.TraceLogError(
                c.lineId, "in FindVoicemailSysEntryPoint Module ScriptRunsLib on line " + g.LineText() + ", " + err);
            return result;
        });
}

std::int16_t ActOnKeyPath(LineContext& c, std::int32_t keyCode) {
    // Read before the path is run, because RunModule may change the current module and the key
    // belongs to the one it was pressed in.
    const std::string title = HasModule(c.line) ? c.e.scripts.Hvm(c.line.iHvmIdx).Title : std::string();
    std::string scriptWord, moduleWord;
    const std::int16_t r = FindNextHvm_Key(c, static_cast<std::int16_t>(keyCode), scriptWord, moduleWord);
    // A key that leads nowhere does not stop the play or store a result here; the caller sees 0 or
    // less.
    if (r > 0) {
        c.StopPlay();
        if (c.line.iState != st::REC_PLAY_BEEP) c.StoreResult(title, KeyText(keyCode));
        RunModule(c, r, scriptWord, moduleWord);
    }
    return r;
}

// Differs from ActOnKeyPath in that it leaves the play alone and stores the key in every line
// state.
std::int16_t GoDownCodePath(LineContext& c, std::int32_t keyCode) {
    // Kept outside the guarded body so that, if storing the key or running the module fails, the
    // handler still returns the path that was found.
    std::int16_t r = 0;
    ProcGuard g("GoDownCodePath");
    return g.Run(
        [&]() -> std::int16_t {
            const std::string title = HasModule(c.line) ? c.e.scripts.Hvm(c.line.iHvmIdx).Title : std::string();
            g.At();
            std::string scriptWord, moduleWord;
            r = FindNextHvm_Key(c, static_cast<std::int16_t>(keyCode), scriptWord, moduleWord);
            g.At();
            if (r > 0) {
                c.StoreResult(title, KeyText(keyCode));
                RunModule(c, r, scriptWord, moduleWord);
            }
            return r;
        },
        [&](const std::string& err) -> std::int16_t {
            c.e.TraceLogError(c.lineId, "in GoDownCodePath Module ScriptRunsLib on line " + g.LineText() + ", " + err);
            return r;
        });
}

} // namespace engine
