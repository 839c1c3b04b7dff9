#include "modules/modRunProgram.h"
#include "line/ProcGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dispatch/modHangup.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modTimeoutPaths.h"
#include "line/modModuleText.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <hvbase/Paths.h>
#include <hvcommon/modCommon.h>
#include <hvwin/Process.h>
#include <vbrt/Convert.h>

#include "line/CallFlowSupport.h"

#include "dispatch/modAnswer.h"
#include "dispatch/modDefaultHandlers.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/LineMedia.h"
#include "line/ModuleRegistry.h"

namespace engine {

using callflow::N;

namespace {

namespace fs = std::filesystem;

std::string D(double v) { return vbrt::CStr(v); }

const hvcommon::HvmRecord& Module(HvEngine& e, std::int16_t hvmIdx) { return e.scripts.Hvm(hvmIdx); }

void PrepareRunWait(LineState& line, std::int16_t hvmIdx) {
    line.iRunWait_ExeHasFinished = 0;
    line.iRunWait_ExeResult_NextHvm = 0;
    line.iRunWait_WavPlaying = 0;
    line.iRunWait_WavPlayHasNowFinished = 0;
    line.iRunWait_HvmIdx = hvmIdx;
}

// A handle left open by an earlier start is closed with a warning.
void CloseLeftHandle(LineContext& c, const char* which) {
    if (c.line.lProcessHandle == 0) return;
    c.e.TraceLog(1, c.lineId,
                 "WARN  ProcessHandle (" + N(c.line.lProcessHandle) + ") still not closed, closing now. (" + which +
                     ")");
    c.line.lProcessHandle = 0;
}

// The hold prompt while the task runs; the flag says it was started.
void StartHoldPrompt(LineContext& c, const std::string& list) {
    if (vbrt::Trim(list).empty()) return;
    if (PlaySoundStart(c, vbrt::Trim(list)) == 0) c.line.iRunWait_WavPlaying = 1;
}

struct WindowMode {
    int style;
    const char* name;
};

WindowMode WindowModeOf(std::int16_t runMode) {
    switch (runMode) {
    case 0: return {hvwin::kHide, "Hide"};
    case 1: return {hvwin::kNormalFocus, "NormalFocus"};
    case 2: return {hvwin::kMinimizedFocus, "MinimizedFocus"};
    case 3: return {hvwin::kMaximizedFocus, "MaximizedFocus"};
    case 4: return {hvwin::kNormalNoFocus, "NormalNoFocus"};
    case 5: return {hvwin::kMinimizedNoFocus, "MinimizedNoFocus"};
    default: return {hvwin::kNormalNoFocus, "default:NormalNoFocus"};
    }
}

// Splits a command-line template into word templates as the Windows C
// runtime splits a command line (blanks separate, "..." groups, "" inside
// quotes is a quote, backslashes count only before a quote); a token is part
// of the word it stands in, whatever its value. The first word, the program,
// takes quotes only for grouping.
std::vector<std::string> SplitTemplateWords(const std::string& text, bool firstIsProgram) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, inQuotes = false;
    auto finish = [&] {
        if (inWord) words.push_back(word);
        word.clear();
        inWord = false;
    };
    for (const RvPiece& piece : RvTokenPieces(text)) {
        if (piece.token) {
            word += piece.text;
            inWord = true;
            continue;
        }
        const std::string& t = piece.text;
        for (std::size_t i = 0; i < t.size();) {
            const char c = t[i];
            const bool program = firstIsProgram && words.empty();
            if (!inQuotes && (c == ' ' || c == '\t')) {
                finish();
                ++i;
                continue;
            }
            inWord = true;
            if (c == '\\' && !program) {
                std::size_t m = 0;
                while (i + m < t.size() && t[i + m] == '\\') ++m;
                if (i + m < t.size() && t[i + m] == '"') {
                    word.append(m / 2, '\\');
                    if (m % 2 == 1) {
                        word += '"';
                        i += m + 1;
                    } else {
                        i += m;
                    }
                } else {
                    word.append(m, '\\');
                    i += m;
                }
                continue;
            }
            if (c == '"') {
                if (inQuotes && i + 1 < t.size() && t[i + 1] == '"' && !program) {
                    word += '"';
                    i += 2;
                } else {
                    inQuotes = !inQuotes;
                    ++i;
                }
                continue;
            }
            word += c;
            ++i;
        }
    }
    finish();
    return words;
}

std::string Substituted(LineContext& c, const std::string& wordTemplate) {
    std::string out;
    for (const RvPiece& p : RvTokenPieces(wordTemplate)) out += p.token ? RvTokenValue(c, p.text) : p.text;
    return out;
}

// An argument word substituted; one the author began with the program folder
// ($RV_HvPath\...) names a file under it and is handed on as this machine's
// programs open it, with "/" between its folders.
std::string ArgumentValue(LineContext& c, const std::string& wordTemplate) {
    const std::vector<RvPiece> pieces = RvTokenPieces(wordTemplate);
    const std::string value = Substituted(c, wordTemplate);
    if (!pieces.empty() && pieces[0].token && callflow::Same(pieces[0].text, "$RV_HvPath"))
        return hvcommon::ToFsPath(value);
    return value;
}

// The 1-based positions... here: 0-based offsets of the blanks of a template
// that are not inside a token.
std::vector<std::size_t> SplitBlanks(const std::string& text) {
    std::vector<std::size_t> blanks;
    std::size_t at = 0;
    for (const RvPiece& p : RvTokenPieces(text)) {
        if (!p.token)
            for (std::size_t i = 0; i < p.text.size(); ++i)
                if (p.text[i] == ' ') blanks.push_back(at + i);
        at += p.text.size();
    }
    return blanks;
}

struct Command {
    std::vector<std::string> argv; // argv[0] in the system's form
    std::string folder; // where the result file is looked for
};

// The program rule on a template: the shortest blank-ended prefix that,
// substituted, names an existing file. A prefix whose values would change a
// path is no program (nor is any longer one, which holds it too).
bool FindProgramByRule(LineContext& c, const std::string& text, Command& cmd) {
    for (std::size_t blank : SplitBlanks(text)) {
        std::string program, why;
        if (!SubstitutePath(c, text.substr(0, blank), program, why)) return false;
        if (callflow::IsFile(program)) {
            cmd.argv = {program};
            for (const std::string& w : SplitTemplateWords(text.substr(blank + 1), false))
                cmd.argv.push_back(ArgumentValue(c, w));
            return true;
        }
    }
    return false;
}

std::string FolderOf(const std::string& path) {
    const std::size_t p = path.find_last_of("\\/");
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

// The command of a Run Program module; false with `why` when it must not run.
bool BuildCommand(LineContext& c, const std::string& text, const std::string& scriptFolder, Command& cmd,
                  std::string& why) {
    why.clear();
    if (FindProgramByRule(c, text, cmd)) {
        cmd.folder = FolderOf(cmd.argv[0]);
        return true;
    }
    std::string file;
    hvcommon::SplitPath(text, file);
    if (!scriptFolder.empty() && FindProgramByRule(c, scriptFolder + file, cmd)) {
        cmd.folder = scriptFolder;
        return true;
    }
    // Started as it stands: the whole text split as a command line.
    const std::vector<std::string> words = SplitTemplateWords(text, true);
    if (words.empty()) {
        why = "the command line is empty";
        return false;
    }
    std::string program;
    if (!SubstitutePath(c, words[0], program, why)) return false;
    cmd.argv = {program};
    for (std::size_t i = 1; i < words.size(); ++i) cmd.argv.push_back(ArgumentValue(c, words[i]));
    cmd.folder = FolderOf(program);
    return true;
}

// The file-system form of a program named in the system's form; a bare name
// is looked for on the search path.
std::string ProgramFsPath(const std::string& program) {
    if (program.find_first_of("\\/") == std::string::npos && !callflow::IsFile(program)) return program;
    return hvcommon::ToFsPath(program);
}

int Start(std::vector<std::string> argv, int style, std::string& error) {
    argv[0] = ProgramFsPath(argv[0]);
    const auto pid = hvwin::StartProcess(argv, style, "");
    error = pid.error();
    return pid.value_or(0);
}

// Ends the task on a key or time-out: only our own child that has not been
// reaped is terminated, so the id cannot have been reused.
void StopTask(LineContext& c, bool onKey) {
    const char* why = onKey ? "(DTMF keypress)." : "(timeout reached).";
    const int pid = static_cast<int>(c.line.dShellId != 0 ? c.line.dShellId : c.line.lProcessHandle);
    if (pid > 0 && hvwin::TerminateProcess(pid, 0).ok())
        c.e.TraceLog(1, c.lineId, std::string("      Terminating process ") + why);
    else
        c.e.TraceLog(1, c.lineId, "     Could not obtain handle to kill process.");
    c.line.dShellId = 0;
    if (c.line.lProcessHandle != 0) {
        if (onKey)
            c.e.TraceLog(1, c.lineId,
                         "WARN  ProcessHandle (" + N(c.line.lProcessHandle) + ") - terminating and closing now.");
        else
            c.e.TraceLog(1, c.lineId, "      ProcessHandle (" + N(c.line.lProcessHandle) + ") closing now.");
        hvwin::ForgetProcess(c.line.lProcessHandle);
        c.line.lProcessHandle = 0;
    }
}

std::string ResultFileName(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '\\' || last == '/' ? folder + name : folder + "\\" + name;
}

// The first of the result files that exists; "" when none.
std::string FindResultFile(LineContext& c, const hvcommon::HvmRecord& m) {
    std::string scriptFolder;
    if (c.line.iHvsIdx > 0) scriptFolder = c.e.scripts.Hvs(c.line.iHvsIdx).sFolder;
    std::string programFolder = c.line.strRunWaitResult;
    if (!programFolder.empty() && programFolder[0] == '"') programFolder.erase(0, 1);
    if (m.strPlayFile[1].find_first_of("\r\n") != std::string::npos) programFolder.clear();
    const std::string engineFolder = hvcommon::ProgramFolder() + "\\";
    for (const std::string& name : {"HVRUNRESULT_" + N(c.lineId) + ".TXT", std::string("SHLRESLT.TXT")}) {
        const std::string* folders[] = {&scriptFolder, &programFolder, &engineFolder};
        for (const std::string* folder : folders) {
            if (folder == &scriptFolder && folder->empty()) continue;
            const std::string candidate = ResultFileName(*folder, name);
            if (callflow::IsFile(candidate)) return candidate;
        }
    }
    return "";
}

// Lines 1 and 2 of a result file, trimmed; empty when it cannot be read.
void ReadResultLines(const std::string& fsPath, std::string& l1, std::string& l2) {
    std::ifstream in(fsPath, std::ios::binary);
    auto next = [&](std::string& out) {
        out.clear();
        if (!std::getline(in, out)) return;
        if (!out.empty() && out.back() == '\r') out.pop_back();
        out = vbrt::Trim(out);
    };
    next(l1);
    next(l2);
}

// Reads the task's result and takes its path.
void ChooseByResult(LineContext& ctx) {
    const std::int16_t hvm = ctx.line.iHvmIdx;
    const hvcommon::HvmRecord& m = Module(ctx.e, hvm);
    bool success = false;
    // The rest of the wait's handling: each part ends on its own at an
    // error, and the path is still taken.
    ProcGuard g("LsRunWaitTillFinished");
    auto guarded = [&](auto&& f) {
        g.Run(f, [&](const std::string& err) {
            ctx.e.TraceLogError(ctx.lineId,
                                "in " + g.Name() + " Module ScriptRuns on line " + g.LineText() + ", " + err);
        });
    };
    std::string file;
    guarded([&] { file = FindResultFile(ctx, m); });
    if (file.empty()) {
        ctx.e.TraceLog(4, ctx.lineId,
                       "      no result file returned from program (HVRUNRESULT_" + N(ctx.lineId) +
                           ".TXT or SHLRESLT.TXT)");
    } else {
        g.At();
        ctx.e.TraceLog(1, ctx.lineId, "      Found result file: " + file);
        std::string l1, l2;
        const std::string fsFile = hvcommon::ToFsPath(file);
        guarded([&] { ReadResultLines(fsFile, l1, l2); });
        guarded([&] {
            std::error_code ec;
            fs::remove(fsFile + ".last", ec);
            fs::rename(fsFile, fsFile + ".last", ec);
            if (ec) ctx.e.TraceLog(1, ctx.lineId, "WARN  result file not moved to .last: " + ec.message());
        });
        if (!l1.empty() && l1[0] == '[') {
            ctx.e.TraceLog(1, ctx.lineId, "      Run Results >>>" + l1 + "<<<");
            guarded([&] { AppendRV_RvList(ctx, l1, true); });
            success = true;
        } else {
            guarded([&] { AppendRV(ctx, m.Title, l2); });
            ctx.e.TraceLog(1, ctx.lineId, "      Run Result [" + l1 + ", " + l2 + "]");
            const char c = l1.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(l1[0])));
            success = c == 'S' || c == 'O' || c == 'Y';
        }
    }
    g.At();
    if (!vbrt::Trim(m.strPlayFile[2]).empty()) guarded([&] { PlaySoundStop(ctx); });
    g.At();
    std::string word, dest;
    const std::int16_t next = FindNextHvm_SuccessFail(ctx, success ? 1 : 0, word, dest);
    ctx.e.TraceLog(4, ctx.lineId, "      task completed LsRunWaitChooseNext iNextHvm=" + N(next));
    if (next > 0)
        RunModule(ctx, next, word, dest);
    else
        HangupCall(ctx, "WaitTillFinished - next module not specified");
}

// Set in iRunWait_ExeHasFinished when the task ended while the hold sound
// still played and its result file is read when the sound ends.
constexpr std::int16_t kTaskDoneResultUnread = 2;

} // namespace

std::string CommandText(const std::vector<std::string>& argv) {
    std::string out;
    for (std::size_t n = 0; n < argv.size(); ++n) {
        const std::string& a = argv[n];
        if (!out.empty()) out += ' ';
        if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
            out += a;
            continue;
        }
        // The program takes quotes only for grouping.
        if (n == 0) {
            out += "\"" + a + "\"";
            continue;
        }
        // As the command-line split reads it back: a quote as \", the
        // backslashes before a quote (or before the closing one) doubled.
        out += '"';
        std::size_t backslashes = 0;
        for (char c : a) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            if (c == '"') {
                out.append(backslashes * 2 + 1, '\\');
                out += '"';
            } else {
                out.append(backslashes, '\\');
                out += c;
            }
            backslashes = 0;
        }
        out.append(backslashes * 2, '\\');
        out += '"';
    }
    return out;
}

bool CommandArgvFromTemplate(LineContext& c, const std::string& commandTemplate, std::vector<std::string>& argv,
                             std::string& why) {
    Command cmd;
    if (!BuildCommand(c, commandTemplate, "", cmd, why)) return false;
    argv = std::move(cmd.argv);
    return true;
}

std::string CommandArgvText(const std::vector<std::string>& argv) { return CommandText(argv); }

int StartCommandArgv(std::vector<std::string> argv, int windowStyle, std::string& why) {
    return Start(std::move(argv), windowStyle, why);
}

std::string ScriptHostProgram(HvEngine& e) {
    const std::string& handler = e.ini.strIni_VBScript_ShellHandler;
    for (const char* windowsHost : {"wscript", "wscript.exe", "cscript", "cscript.exe"})
        if (callflow::Same(handler, windowsHost))
            return hvbase::JoinPath(FolderOf(hvbase::ExecutablePath()), "hvscript");
    return ProgramFsPath(handler);
}

void StartModule_RunProgram(LineContext& c, std::int16_t hvmIdx) {
    const hvcommon::HvmRecord& m = Module(c.e, hvmIdx);
    c.ShowStatus("[" + m.Title + "] Run Program");
    hvwin::ReapChildren();
    const std::string text = vbrt::Trim(m.strPlayFile[1]);
    PrepareRunWait(c.line, hvmIdx);
    std::string scriptFolder;
    if (m.iOwnerHvsIdx > 0) scriptFolder = c.e.scripts.Hvs(m.iOwnerHvsIdx).sFolder;
    Command cmd;
    std::string why;
    c.line.dShellId = 0;
    const WindowMode mode = WindowModeOf(m.RunMode);
    if (!BuildCommand(c, text, scriptFolder, cmd, why)) {
        c.e.TraceLog(1, c.lineId, "Run Program refused: " + why + " [" + text + "]");
    } else {
        c.line.strRunWaitResult = cmd.folder;
        const std::string commandText = CommandText(cmd.argv);
        c.e.TraceLog(1, c.lineId, "      run=[" + commandText + "], window=" + mode.name + ", wait=" + N(m.RunWait));
        c.line.sLastShellCommandRan_NotVbs = commandText;
        std::string err;
        c.line.dShellId = Start(cmd.argv, mode.style, err);
        if (c.line.dShellId == 0)
            c.e.TraceLog(1, c.lineId,
                         "Run Program Failed, err[53:" + err + "] running[" + commandText +
                             "] returned .dShellId=" + D(0));
    }
    if (c.line.dShellId == 0) {
        TakeSuccessFailPath(c, 0, "Run module Shell() fail 2620 ");
        return;
    }
    if (m.RunWait == 0) {
        c.e.TraceLog(1, c.lineId, "Run Program continuing...");
        std::string word, dest;
        const std::int16_t next = FindNextHvm_SuccessFail(c, 1, word, dest);
        if (next < 1) {
            c.e.TraceLog(1, c.lineId, "On Success path not defined.");
            c.Hangup("Run module 2392");
            return;
        }
        c.e.TraceLog(1, c.lineId, "Going down Success path.");
        RunModule(c, next, word, dest);
        return;
    }
    c.line.iImmediateModulesInRow = 0;
    CloseLeftHandle(c, "RunProg module");
    c.line.lProcessHandle = static_cast<std::int32_t>(c.line.dShellId);
    c.e.TraceLog(1, c.lineId,
                 "      Run Program waiting... (shellid=" + D(c.line.dShellId) +
                     ", process=" + N(c.line.lProcessHandle) + ")");
    c.line.iState = st::RUN_WAIT_TILL_FINISHED;
    c.line.lRunWaitCheckCount = 0;
    StartHoldPrompt(c, m.strPlayFile[2]);
    c.SetTimer(c.e.ini.sngIni_VBScript_CheckOnState_Timeout, ev::TIMEOUT_CHECKONSTATE);
}

void StartModule_RunVbScript(LineContext& c, std::int16_t hvmIdx) {
    const hvcommon::HvmRecord& m = Module(c.e, hvmIdx);
    c.ShowStatus("[" + m.Title + "] Running VB Script...");
    hvwin::ReapChildren();
    const std::int16_t t = FindTimeoutPath(c);
    std::string s = vbrt::Trim(m.VbScript);
    while (s.compare(0, 2, "\r\n") == 0) s = vbrt::Trim(s.substr(2));
    s = SubstituteIntoVbScript(c, s) + "\r\n\r\n";
    ++c.line.lVbsFileSeq;
    PrepareRunWait(c.line, hvmIdx);
    const std::string name = "vbs_" + N(c.lineId) + "_" + N(c.line.lVbsFileSeq) + ".vbs";
    const std::string file = hvcommon::ProgramFolder() + "\\temp\\" + name;
    const std::string fsFile = hvcommon::ToFsPath(file);
    std::error_code ec;
    fs::remove(fsFile, ec);
    if (fs::exists(fsFile, ec)) {
        TakeSuccessFailPath(c, 0, "Run module 2420");
        return;
    }
    {
        // Owner-only: the script may hold what the caller typed.
        hvbase::EnsureFolder(FolderOf(fsFile));
        const std::string text = s + "\r\n";
        const int fd = ::open(fsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool written = fd >= 0;
        for (std::size_t done = 0; written && done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) written = false;
            done += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        if (fd >= 0) ::close(fd);
        if (!written) c.e.TraceLog(1, c.lineId, "WARN  could not write " + file);
    }
    std::string k = c.e.ini.strIni_VBScript_ShellHandler + " \"" + file + "\" //I";
    const std::string limit = t < 1 ? "60" : N(t > 3599 ? 3600 : t);
    k += " //T:" + limit;
    c.e.TraceLog(3, c.lineId, "      vbs run [" + name + "], cmd [" + k + "]");
    c.line.sLastVbsScriptRan = name;
    const auto started = hvwin::StartProcess({ScriptHostProgram(c.e), fsFile, "//I", "//T:" + limit}, hvwin::kHide, "");
    const std::string err = started.error();
    c.line.dShellId = started.value_or(0);
    if (c.line.dShellId == 0) {
        c.e.TraceLog(1, c.lineId, "Shell run Failed, err[53:" + err + "] Shell parameter = [" + k + "]");
        c.e.TraceLog(1, c.lineId, "VBScript run Failed, dShellId=0, Shell parameter = [" + k + "]");
        TakeSuccessFailPath(c, 0, "Run module 2459");
        return;
    }
    CloseLeftHandle(c, "VBS module");
    if (m.RunWait < 1) {
        c.e.TraceLog(1, c.lineId, "VBScript Run continuing...");
        c.line.dShellId = 0;
        TakeSuccessFailPath(c, 1, "Run module : no success path defined");
        return;
    }
    c.line.lProcessHandle = static_cast<std::int32_t>(c.line.dShellId);
    c.e.TraceLog(4, c.lineId,
                 "      Run Script waiting. iRunWait=" + N(m.RunWait) + " (shellid=" + D(c.line.dShellId) +
                     ", process=" + N(c.line.lProcessHandle) + ")");
    c.line.iImmediateModulesInRow = 0;
    c.line.iState = st::RUN_WAIT_TILL_FINISHED;
    c.line.lRunWaitCheckCount = 0;
    StartHoldPrompt(c, vbrt::Trim(m.VbsHoldPlay).empty() ? m.strPlayFile[2] : m.VbsHoldPlay);
    c.SetTimer(c.e.ini.sngIni_VBScript_CheckOnState_Timeout, ev::TIMEOUT_CHECKONSTATE);
}

void LsRun(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId, "      LsRun " + EventCodeName(static_cast<std::int16_t>(ev.code)));
    LsDefaultHandlers(c, ev);
}

namespace {

// A path the event takes out of the wait: its name's trigger path, or its
// key's (which ends the task first). True when taken.
bool LeaveWaitOnPath(LineContext& c, const LineEvent& ev, ProcGuard& g, const hvcommon::HvmRecord& m) {
    std::string word, dest;
    if (ev.name.size() > 1) {
        const std::int16_t next = FindNextHvm_TriggerString(c, ev.name, word, dest);
        if (next > 0) {
            c.StoreResult(m.Title, ev.name);
            RunModule(c, next, word, dest);
            return true;
        }
    }
    g.At();
    if (ev.code >= 0 && ev.code < 128) {
        const std::int16_t next = FindNextHvm_Key(c, static_cast<std::int16_t>(ev.code), word, dest);
        if (next > 0) {
            StopTask(c, true);
            c.StoreResult(m.Title, std::string(1, static_cast<char>(ev.code)));
            RunModule(c, next, word, dest);
            return true;
        }
    }
    return false;
}

// The sound played while the task ran has ended: wait on for the task, read
// the result of one that ended meanwhile, or go on to the module it chose.
void WaitSoundEnded(LineContext& c) {
    c.line.iRunWait_WavPlayHasNowFinished = 1;
    if (c.line.iRunWait_ExeHasFinished == 0) {
        c.e.TraceLog(5, c.lineId, "      script or program still running - waiting till it completes");
        c.SetTimer(c.e.ini.sngIni_VBScript_CheckOnState_Timeout, ev::TIMEOUT_CHECKONSTATE);
        return;
    }
    if (c.line.iRunWait_ExeHasFinished == kTaskDoneResultUnread) {
        // The task ended while the sound played and reported nothing:
        // its result file is read now, so that no later run reads it.
        c.line.iRunWait_ExeHasFinished = 1;
        ChooseByResult(c);
        return;
    }
    if (c.line.iRunWait_ExeResult_NextHvm < 1)
        c.Hangup("      PlayEnded and no next module was set");
    else
        RunModule(c, c.line.iRunWait_ExeResult_NextHvm, "", "");
}

// The task still runs at a poll: poll again, or past the limit (the module's
// time-out, else 60 polls) end it and take the time-out path.
void TaskStillRunning(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(1, c.lineId,
                 "      task still running (shellid=" + D(c.line.dShellId) + ", process=" + N(c.line.lProcessHandle) +
                     ")");
    ++c.line.lRunWaitCheckCount;
    const std::int16_t t = FindTimeoutPath(c);
    const bool limit = t >= 0 ? c.line.lRunWaitCheckCount > t : c.line.lRunWaitCheckCount > 60;
    auto pollAgain = [&] {
        if (c.line.iState == st::RUN_WAIT_TILL_FINISHED) {
            c.SetTimer(c.e.ini.sngIni_VBScript_CheckOnState_Timeout, ev::TIMEOUT_CHECKONSTATE);
            LsDefaultHandlers(c, ev);
        } else {
            c.e.TraceLog(
                1, c.lineId,
                "      lsRunWaitTillFinished - not setting EV_TIMEOUT_CHECKONSTATE timer as LineState.iState=" +
                    N(c.line.iState));
        }
    };
    if (!limit) {
        pollAgain();
        return;
    }
    StopTask(c, false);
    std::string word, dest;
    const std::int16_t next = FindNextHvm_Timeout(c, word, dest);
    if (next > 0) {
        if (c.line.iState == st::RUN_WAIT_TILL_FINISHED)
            RunModule(c, next, word, dest);
        else
            c.e.TraceLog(1, c.lineId,
                         "      lsRunWaitTillFinished - not taking timeout path as LineState.iState=" +
                             N(c.line.iState));
        return;
    }
    pollAgain();
}

// The task has ended: the module it chose runs, or, while the module's sound
// still plays (RunWait 2), once the sound has ended.
void TaskCompleted(LineContext& c, const hvcommon::HvmRecord& m) {
    c.e.TraceLog(4, c.lineId,
                 "      task completed (shellid=" + D(c.line.dShellId) + ", process=" + N(c.line.lProcessHandle) +
                     ") hvm=" + N(c.line.iHvmIdx) + ", iRunWait=" + N(m.RunWait) +
                     ", iRunWait_ExeResult_NextHvm=" + N(c.line.iRunWait_ExeResult_NextHvm));
    if (c.line.lProcessHandle != 0) hvwin::ForgetProcess(c.line.lProcessHandle);
    c.line.lProcessHandle = 0;
    c.line.dShellId = 0;
    c.line.iRunWait_ExeHasFinished = 1;
    if (m.RunWait == 2 && c.line.iRunWait_WavPlayHasNowFinished == 0 && c.line.iRunWait_WavPlaying == 1) {
        c.line.iRunWait_ExeHasFinished = kTaskDoneResultUnread;
        const std::int16_t n = c.line.iRunWait_ExeResult_NextHvm;
        c.e.TraceLog(4, c.lineId,
                     "      wait till WAV finished (runwait=" + N(m.RunWait) + ") then goto [" +
                         (n > 0 ? Module(c.e, n).Title : std::string()) + "] (idx=" + N(n) + ")");
        return;
    }
    ChooseByResult(c);
}

} // namespace

void LsRunWaitTillFinished(LineContext& c, const LineEvent& ev) {
    ProcGuard g("LsRunWaitTillFinished");
    g.Run(
        [&] {
            c.e.TraceLog(7, c.lineId,
                         "      LsRunWaitTillFinished " + ev.name + "," +
                             EventCodeName(static_cast<std::int16_t>(ev.code)));
            const hvcommon::HvmRecord& m = Module(c.e, c.line.iHvmIdx);
            g.At();
            if (LeaveWaitOnPath(c, ev, g, m)) return;
            g.At();
            if (ev.code == ev::PLAY_FINISHED) return WaitSoundEnded(c);
            g.At();
            if (ev.code != ev::TIMEOUT_CHECKONSTATE) return LsDefaultHandlers(c, ev);
            g.At();
            if (hvwin::IsProcessRunning(c.line.lProcessHandle)) return TaskStillRunning(c, ev);
            g.At();
            TaskCompleted(c, m);
        },
        [&](const std::string& err) {
            c.e.TraceLogError(c.lineId,
                              "in LsRunWaitTillFinished Module ScriptRuns on line " + g.LineText() + ", " + err);
        });
}

namespace {

// A script that waits with a prompt to hold the caller cannot start before
// the answer: the call is answered and the module runs once it is connected.
bool VbScriptMayStart(LineContext& c, const hvcommon::ScriptStore::Module& m) {
    const bool holdPrompt = !m.VbsHoldPlay.empty() || !m.strPlayFile[2].empty();
    if (m.RunWait != 0 && holdPrompt && callflow::Same(c.line.strWorkingModeScript, "BeforeAnswerRun")) {
        if (!AnswerCall(c).empty()) c.Hangup("HVMTYPE_VBS but strWorkingModeScript=BeforeAnswerRun");
        return false;
    }
    return true;
}

} // namespace

ModuleType RunProgramModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::RunProgram),
            .frame = ModuleFrame::Immediate,
            .enterState = st::RUN,
            .start = StartModule_RunProgram,
            .states = {{st::RUN, LsRun}, {st::RUN_WAIT_TILL_FINISHED, LsRunWaitTillFinished}}};
}

// Run VB Script waits in the states of Run Program.
ModuleType RunVbScriptModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::RunVbScript),
            .frame = ModuleFrame::Immediate,
            .gate = VbScriptMayStart,
            .start = StartModule_RunVbScript};
}

} // namespace engine
