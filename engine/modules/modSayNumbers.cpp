/*
 * Builds a VBScript for each number to be said and lets a script host work out the list of sound
 * files. The module's start settles the value, stores it on the line and enters the playing state;
 * the script builder then resolves the surrounding sounds, reads the library, picks the function
 * for the type, writes two scripts and starts the second. The script hands its list back to the
 * engine by itself, so the line goes on through events, which the state handler turns into key
 * paths, replays and timeouts. The stored value and the name of the last script on the line tie
 * these steps together: a replay reuses the first, the clean-up works from the second.
 */
#include "modules/modSayNumbers.h"
#include "line/ProcGuard.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "dispatch/modHangup.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimeoutPaths.h"
#include "dispatch/modTimers.h"
#include "line/modModuleText.h"
#include "line/modRvReplace.h"
#include "modules/NumbersMedia.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/modHvsStore.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>

#include "dispatch/modDefaultHandlers.h"
#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "modules/BuiltInModules.h"

namespace engine {

using callflow::N;

namespace {

// Leaves out as it was when the file cannot be opened, so a caller's earlier text survives a
// failure. Binary mode keeps the CR LF pairs, which Lines takes apart.
bool ReadWhole(const std::string& designPath, std::string& out) {
    std::ifstream in(hvcommon::ToFsPath(designPath), std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Replaces what the file held. Binary mode writes the \r\n of the generated lines as they stand,
// with no second \r put in.
bool WriteWhole(const std::string& designPath, const std::string& text) {
    std::ofstream out(hvcommon::ToFsPath(designPath), std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Splits at \n and drops a \r just before it, so "a\r\n\r\nb" gives "a", "" and "b". Empty lines
// inside the text are kept, since ReadSayNumberTypes counts lines from a block's marker; a line
// end at the very end adds no empty entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

// One sound of a before or after list: its file, or the system voice
// folder's SoundFileNotFound.wav when there is none.
std::string ResolveOne(LineContext& c, const std::string& name, const char* notFoundTrace) {
    // ResolveSound's answer is still tested on disk, so a missing sound is replaced by one that
    // can be heard and the rest of the announcement goes on.
    const std::string file = numbers::ResolveSound(c, name);
    if (!file.empty() && callflow::IsFile(file)) return file;
    c.e.TraceLog(1, c.lineId, std::string(notFoundTrace) + file + "]");
    return c.line.strDirSysVoice + "SoundFileNotFound.wav";
}

// Gives the files joined by commas, in the order of the list. Blank items and "none" fall out: "a;
// none ,b" becomes the file of a, a comma and the file of b. When nothing is left the result is
// empty, and the script then gets no line for that list.
std::string ResolveSoundList(LineContext& c, const std::string& list) {
    if (list.empty()) return "";
    if (list.find(',') == std::string::npos && list.find(';') == std::string::npos)
        return ResolveOne(c, list, "File not found [");
    std::string text = list;
    ReplaceAllInString(text, ";", ",");
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // At the last item there is no further comma, and a length of npos takes the rest of the
        // text.
        const std::string item = vbrt::Trim(text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (!item.empty() && vbrt::LCase(item) != "none") {
            if (!out.empty()) out += ",";
            out += ResolveOne(c, item, "File not found[");
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// The module's fail path, else a hang-up with the reason.
std::int16_t FailPath(LineContext& c, const std::string& reason) {
    std::string scriptWord, moduleWord;
    const std::int16_t r = FindNextHvm_SuccessFail(c, 0, scriptWord, moduleWord);
    if (r > 0) return RunModule(c, r, scriptWord, moduleWord);
    HangupCall(c, reason);
    return 0;
}

// An index of 0 or less means that there is no module to look up, and the title is then empty.
std::string TitleOf(LineContext& c) {
    const std::int16_t m = c.line.iHvmIdx;
    return m > 0 ? c.e.scripts.Hvm(m).Title : std::string();
}

} // namespace

// Scans for marker lines beginning with '### and reads each block by fixed distances from its
// marker: the name one line down, the sample three, the function header five. Moving a line inside
// a library block therefore breaks its entry.
std::vector<SayNumberType> ReadSayNumberTypes(const std::string& libraryText) {
    std::vector<SayNumberType> types;
    const std::vector<std::string> lines = Lines(libraryText);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (vbrt::LCase(lines[i].substr(0, 4)) != "'###") continue;
        // Tested before the block is read, so 100 blocks pass and the marker of the next one
        // raises the error. When PlaySoundStartNumbers is the caller, that ends in its error
        // handler and a hang-up.
        if (types.size() == 100) throw std::runtime_error("more than 100 type blocks in the say-number library");
        // A block cut short by the end of the text reads as empty lines, never past the end of the
        // vector.
        auto blockLine = [&](std::size_t n) { return i + n < lines.size() ? lines[i + n] : std::string(); };
        SayNumberType t;
        t.name = vbrt::Trim(blockLine(1).size() > 8 ? blockLine(1).substr(8, 50) : "");
        t.sample = blockLine(3).size() > 8 ? blockLine(3).substr(8, 50) : "";
        const std::string header = blockLine(5);
        const std::size_t paren = header.find('(');
        // The name stands between the nine characters of "Function " and the parenthesis: in
        // "Function Digits(n)" the parenthesis is at 15, so six characters from 9 give "Digits".
        // Without a parenthesis the function stays empty, which SayNumberFunction treats as not
        // found.
        if (header.size() > 9 && paren != std::string::npos && paren > 9) t.function = header.substr(9, paren - 9);
        types.push_back(t);
        // Together with the loop's own step this goes on at the line after the function header.
        i += 5;
    }
    return types;
}

std::string SayNumberFunction(const std::vector<SayNumberType>& types, const std::string& type) {
    // The first block of a name wins when the library has two. An empty answer means either no
    // such block or a block without a readable function, and both lead on to the next fallback.
    auto find = [&](const std::string& name) -> std::string {
        for (const auto& t : types)
            if (vbrt::LCase(t.name) == vbrt::LCase(name)) return t.function;
        return "";
    };
    std::string f = find(type);
    if (f.empty()) f = find(hvcommon::SayNbrTypeName(type));
    return f.empty() ? "Digits" : f;
}

void StartModule_SayNumbers(LineContext& c, std::int16_t hvmIdx) {
    const auto& m = c.e.scripts.Hvm(hvmIdx);
    std::string value, why;
    // The value may name a file whose first line is said: only a file the
    // template names (a value may not bring in its folder).
    const bool mayNameFile = SubstituteSoundName(c, m.strPlayFile[2], value, why);
    c.ShowStatus("[" + m.Title + "] Say numbers: " + value + " as " + m.SayNbrType);
    try {
        // A value that brought in its own folder is not opened even when the file exists; the text
        // of the value itself is then said.
        if (!mayNameFile && callflow::IsFile(value)) {
            c.e.TraceLog(1, c.lineId, "WARN  [" + m.Title + "] value not read as a number file: " + why);
        } else if (callflow::IsFile(value)) {
            std::string text;
            if (ReadWhole(value, text)) {
                const std::vector<std::string> lines = Lines(text);
                // An empty file gives an empty value, not an error.
                const std::string first = lines.empty() ? std::string() : lines[0];
                c.e.TraceLog(3, c.lineId, "read 1st line from [" + value + "] => [" + first + "]");
                value = first;
                // The line read from the file may hold result variables of its own, which the
                // substitution of the file name has not touched.
                RvReplace(c, value);
            }
        }
    } catch (const std::exception&) {
        // a number file that cannot be read leaves the value as it was
    }
    // Kept for replays, which say this same value again without substituting it or reading the
    // file a second time.
    c.line.strSayNbrValue = value;
    // Set before the script is built, because a failure in there may run the next module, and
    // setting the state afterwards would overwrite the one that module chose.
    c.line.iState = st::SAYNBR_PLAY;
    const std::int16_t r = PlaySoundStartNumbers(c, m.strPlayFile[1], value, m.strPlayFile[3], m.SayNbrType);
    // PlaySoundStartNumbers itself returns 0 or -1; a -99 can only be RunModule's answer, passed
    // on by FailPath.
    if (r != -99) {
        c.line.iReplayCount = 0;
        return;
    }
    TakeFailPathElseSuccess(c, true, "No Fail or Success Path");
}

std::int16_t PlaySoundStartNumbers(LineContext& ctx, std::string before, std::string value, std::string after,
                                   const std::string& type) {
    ProcGuard g("PlaySoundStartNumbers");
    return g.Run(
        [&]() -> std::int16_t {
            ctx.e.TraceLog(2, ctx.lineId,
                           "fn    PlaySoundStartNumbers [" + before + "],[" + after + "],[" + value + "]," + type);
            g.At();
            // The word "none" stands for no sound. It is cleared before substitution so that it is
            // not looked up as a file.
            if (vbrt::LCase(before) == "none") before.clear();
            if (vbrt::LCase(after) == "none") after.clear();
            // The sound lists are substituted once and refused when a value
            // picks a folder; the value to say comes substituted.
            for (std::string* list : {&before, &after}) {
                std::string substituted, why;
                if (!SubstituteSoundName(ctx, *list, substituted, why)) {
                    // A refusal leaves here before a script is removed or written, so it costs no
                    // clean-up.
                    ctx.e.TraceLog(1, ctx.lineId, "WARN  [" + TitleOf(ctx) + "] sound name refused: " + why);
                    return FailPath(ctx, "Say Number sound name refused");
                }
                *list = substituted;
            }
            g.At();
            before = ResolveSoundList(ctx, before);
            after = ResolveSoundList(ctx, after);
            g.At();
            // The value becomes the text of a string literal in the script: it
            // keeps no quote, no apostrophe and no line break or other control
            // character, so that it cannot end the literal or the line.
            std::string cleaned;
            for (char c : numbers::WithoutControlCharacters(vbrt::Trim(value)))
                if (c != '"' && c != '\'') cleaned += c;
            value = cleaned;
            g.At();
            const std::string library = hvcommon::ProgramFolder() + "\\system\\vbs\\lib_num2wav.vbs";
            std::string libraryText;
            // Without the library there is nothing to call, so this goes to the error handler: a
            // hang-up and -1, not the module's fail path.
            if (!ReadWhole(library, libraryText)) throw std::runtime_error("File not found: " + library);
            const std::vector<SayNumberType> types = ReadSayNumberTypes(libraryText);
            g.At();
            const std::string function = SayNumberFunction(types, type);
            ctx.e.TraceLog(3, ctx.lineId, "      sVbsFunctionToUse=" + function);
            g.At();
            const std::string stamp = vbrt::FormatDate(hvcommon::Clock::Now(), "yymmddhhnnss");
            // The line id keeps lines apart and the stamp keeps runs apart, but only to the second
            // (nn are the minutes in this format). Two runs of a line within one second get the
            // same names, which is why existing files are dealt with below.
            const std::string base = hvcommon::ProgramFolder() + "\\temp\\vbs_" + N(ctx.lineId) + "_" + stamp;
            const std::string fileA = base + "_SayNumberA.vbs";
            const std::string fileB = base + "_SayNumberB.vbs";
            g.At();
            std::error_code ec;
            // What an earlier say-number script of the line left (one that
            // never handed back its list).
            RemoveSayNumberScripts(ctx);
            // The error code overload does not throw when the file is held open; the second IsFile
            // test decides whether the deletion worked.
            if (callflow::IsFile(fileA)) std::filesystem::remove(hvcommon::ToFsPath(fileA), ec);
            if (callflow::IsFile(fileA)) {
                ctx.e.TraceLog(2, ctx.lineId, "Could not delete " + fileA);
                return FailPath(ctx, "Say Number could not delete " + fileA);
            }
            g.At();
            const std::string crlf = "\r\n";
            // Starts with a line break, so that the first added line stands alone even when the
            // library's last line has no line end. With function Digits, value 42 and a before
            // sound a.wav, the added lines hold sWavList=Digits("42") and then sWavList="a.wav," &
            // sWavList.
            std::string appended = crlf + "'*********************************************" + crlf +
                "'Appended by the Say Number module" + crlf + "'*********************************************" + crlf +
                "Set hv = CreateObject(\"Halvern.CommandLink\")" + crlf + "sWavList=" + function + "(\"" + value +
                "\")" + crlf;
            // The separating comma is inside the literal and is added only with a list, so an
            // empty list leaves no stray comma at either end.
            if (!before.empty())
                appended += "sWavList=\"" + numbers::VbsStringEscaped(before) + ",\" & sWavList" + crlf;
            if (!after.empty()) appended += "sWavList=sWavList & \"," + numbers::VbsStringEscaped(after) + "\"" + crlf;
            // Hands the finished list to the engine for this line. It must follow the lines that
            // put the before and after sounds in place.
            appended += "hv.Play_Start " + N(ctx.lineId) + ", sWavList" + crlf + "Set hv = Nothing" + crlf +
                "'*********************************************" + crlf;
            g.At();
            // The A file is the library with its variables still unreplaced; it is written and
            // traced, while the script host is given the B file.
            if (!WriteWhole(fileA, libraryText + appended)) {
                ctx.e.TraceLog(2, ctx.lineId, "Could not write " + fileA + " when copying " + library);
                return FailPath(ctx, "Say Number could not copy " + library);
            }
            g.At();
            const std::string shown = numbers::ScriptCommandText(ctx.e, fileA, "//I //T:60");
            ctx.e.TraceLog(3, ctx.lineId, "      say numbers vbs ran shell[" + shown + "]");
            g.At();
            // The B file that runs: the library with its result variables
            // substituted, then the lines above, whose values were substituted
            // once already and are not substituted again.
            ctx.line.dShellId = 0;
            std::string libraryB = libraryText;
            RvReplace(ctx, libraryB);
            if (callflow::IsFile(fileB)) {
                ctx.e.TraceLog(5, ctx.lineId, "deleting currently existing : " + fileB);
                std::filesystem::remove(hvcommon::ToFsPath(fileB), ec);
            }
            if (!WriteWhole(fileB, libraryB + appended)) throw std::runtime_error("cannot write " + fileB);
            // Noted before the start, so that RemoveSayNumberScripts finds both files even when
            // the script host does not come up.
            ctx.line.sLastVbsScriptRan = fileB;
            const std::string command = numbers::ScriptCommandText(ctx.e, fileB, "//I //T:3600");
            ctx.e.TraceLog(3, ctx.lineId, "      vbs replaced rv and ran shell[" + command + "]");
            std::string why;
            const int pid = numbers::StartScriptHost(ctx.e, fileB, 3600, why);
            // A failed start is only logged here. dShellId keeps the 0 set above, and the test
            // below turns that into the fail path.
            if (pid <= 0) {
                ctx.e.TraceLogError(ctx.lineId,
                                    "Shell run Failed (say numbers), err[" + why + "] shell[" + command + "]");
            } else {
                ctx.line.dShellId = pid;
                ctx.e.TraceLog(1, ctx.lineId, "      VBScript started [" + command + "]");
            }
            g.At();
            if (ctx.line.dShellId == 0) {
                ctx.e.TraceLog(1, ctx.lineId,
                               "ERROR VBScript run Failed, dShellId=0, Shell parameter = [" + shown + "]");
                return FailPath(ctx, "Say Number could not start VBScript");
            }
            // Set only once a process id is known; the failure paths above return without touching
            // it.
            ctx.line.iSayNbrVbsRunning = 1;
            ctx.e.TraceLog(3, ctx.lineId, "      started SayNumber VBScript (" + fileA + ")");
            return 0;
        },
        [&](const std::exception& ex) -> std::int16_t {
            ctx.e.TraceLogError(ctx.lineId,
                                "PlaySoundStartNumbers line=" + g.LineText() + ", 0:" + ex.what() + ":engine");
            HangupCall(ctx, "PlaySoundStartNumbers Error @ line " + g.LineText());
            return -1;
        });
}

void RemoveSayNumberScripts(LineContext& c) {
    const std::string fileB = c.line.sLastVbsScriptRan;
    const std::string tail = "_SayNumberB.vbs";
    // Only a name with something before the tail _SayNumberB.vbs is taken apart. For another
    // script, or an empty field, nothing is deleted and the field keeps its value.
    if (fileB.size() <= tail.size() || fileB.compare(fileB.size() - tail.size(), tail.size(), tail) != 0) return;
    const std::string fileA = fileB.substr(0, fileB.size() - tail.size()) + "_SayNumberA.vbs";
    for (const std::string& f : {fileA, fileB}) {
        std::error_code ec;
        // remove answers false for a file that is already gone, so the trace names only files that
        // were really deleted. A failure goes into ec and does not stop the second file.
        if (std::filesystem::remove(hvcommon::ToFsPath(f), ec)) c.e.TraceLog(5, c.lineId, "      deleted " + f);
    }
    // Cleared even when a deletion failed, so a later call does not try the same pair again.
    c.line.sLastVbsScriptRan.clear();
}

// Tries an event in a fixed order: first its name as a trigger, then a code below 128 as a key,
// then the timers and the end of play. What none of them uses goes to the default handlers.
void LsSayNbrPlay(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(1, c.lineId,
                 "      LsSayNbrPlay " + EventCodeName(static_cast<std::int16_t>(ev.code)) + "," + ev.name);
    std::string scriptWord, moduleWord;
    // A name of a single character is not tried as a trigger string; such an event is judged by
    // its code.
    if (ev.name.size() > 1) {
        const std::int16_t r = FindNextHvm_TriggerString(c, ev.name, scriptWord, moduleWord);
        if (r > 0) {
            c.StoreResult(TitleOf(c), ev.name);
            RunModule(c, r, scriptWord, moduleWord);
            return;
        }
    }
    if (ev.code < 128) {
        if (ActOnKeyPath(c, ev.code) < 1) LsDefaultHandlers(c, ev);
        return;
    }
    switch (ev.code) {
    case ev::PLAY_FINISHED:
        // Only an answer below 0 arms the timeout path here, so the wait for that path begins
        // after the sound has ended, not while it plays.
        if (ReplaySettings_Get(c) < 0) ArmTimeoutPathTimer_Hangup(c);
        return;
    case ev::TIMEOUT_REPLAYMSG: {
        ++c.line.iReplayCount;
        const auto& m = c.e.scripts.Hvm(c.line.iHvmIdx);
        // Builds and starts a whole new script from the stored value. The sound lists are passed
        // unsubstituted, so their variables take the values of the moment.
        PlaySoundStartNumbers(c, m.strPlayFile[1], c.line.strSayNbrValue, m.strPlayFile[3], m.SayNbrType);
        LsDefaultHandlers(c, ev);
        return;
    }
    case ev::TIMEOUT_GOTOMODULE: {
        const std::int16_t r = FindNextHvm_Timeout(c, scriptWord, moduleWord);
        if (r > 0)
            RunModule(c, r, scriptWord, moduleWord);
        else
            LsDefaultHandlers(c, ev);
        return;
    }
    default: LsDefaultHandlers(c, ev); return;
    }
}

// Ties the start to its one state: StartModule_SayNumbers sets SAYNBR_PLAY, and events in that
// state come to LsSayNbrPlay.
ModuleType SayNumbersModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::SayNumbers),
            .frame = ModuleFrame::Media,
            .afterHangupReason = "Say Numbers module start but strWorkingModeScript=AfterHangupRun",
            .answerFailedReason = "Run module 2281",
            .start = StartModule_SayNumbers,
            .states = {{st::SAYNBR_PLAY, LsSayNbrPlay}}};
}

} // namespace engine
