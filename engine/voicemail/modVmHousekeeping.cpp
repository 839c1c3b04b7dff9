#include "voicemail/modVmHousekeeping.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "dialout/DialListDb.h"
#include "line/CallFlowSupport.h"
#include "line/ProcGuard.h"
#include "line/modModuleText.h"
#include "modules/NumbersMedia.h"
#include "voicemail/VmailLib.h"
#include "voicemail/modVmFtpUploads.h"
#include <hvcommon/HvClock.h>
#include <hvcommon/HvEvents.h>
#include <hvcommon/VmTagText.h>
#include <hvwin/Process.h>

namespace engine {

namespace {

using callflow::N;
using callflow::Same;

bool ReadWhole(const std::string& designPath, std::string& text) {
    std::ifstream in(hvcommon::ToFsPath(designPath), std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Writes the file for this user only (it may hold a password).
bool WritePrivate(const std::string& designPath, const std::string& text) {
    const std::string fs = hvcommon::ToFsPath(designPath);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(fs).parent_path(), ec);
    const int fd = ::open(fs.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
}

bool DeleteFile(const std::string& designPath) {
    std::error_code ec;
    return std::filesystem::remove(hvcommon::ToFsPath(designPath), ec) && !ec;
}

void Lamp(HvEngine& e, std::int32_t lineId, const std::string& boxId, bool on) {
    const std::string which = on ? "On" : "Off";
    const std::string word = on ? "on" : "off";
    const std::int32_t slot = VmbFindBox(e, boxId);
    if (slot < 0) {
        e.TraceLogError(0, "VmMsgLamp_" + which + " VMB does not exist: [" + boxId + "]");
        return;
    }
    hvcommon::VmbRecord& box = Voicemail(e).boxes.VmbLoadArray[static_cast<std::size_t>(slot)];
    if (!on && Same(box.MsgLampState, "OFF")) {
        e.TraceLogError(0, "VmMsgLamp_Off VMB [" + boxId + "] lamp is OFF already");
        return;
    }
    box.MsgLampState = on ? "ON" : "OFF";
    const std::string ext = hvcommon::GetTextBetween(box.XmlText, "<Ext>", "</Ext>");
    const std::string prefix = e.settings.GetIniString("PBX", "DialMsgLamp" + which + "Prefix");
    const std::string suffix = e.settings.GetIniString("PBX", "DialMsgLamp" + which + "Suffix");
    if (!prefix.empty() || !suffix.empty()) {
        hvcommon::CallQueRow row;
        row.PhoneNumber = prefix + ext + suffix;
        row.LineSelection = e.settings.GetIniString("PBX", "DialMsgLampLineOutSelect");
        row.Priority = 1;
        row.Script = "MSGLAMP";
        row.AnswerTimeout = 2;
        (void)DialListDb_QueueCall(e, row);
    }
    const std::string stamp = vbrt::FormatDate(hvcommon::Clock::Now(), "yymmddhhnnss");
    const std::string app = hvcommon::ProgramFolder();
    const std::string output =
        app + "\\temp\\vbs_" + callflow::N(lineId) + "_vm_msglamp_" + word + "_" + stamp + ".vbs";
    // The extension reaches the hook as string content whatever it holds.
    const std::string extra = "on error resume next\r\nvm_msglamp_" + word + "(\"" + numbers::VbsStringEscaped(ext) +
        "\")\r\non error goto 0";
    // The hook runs with the line's values: a line id outside the table
    // raises error 9 here, after the box's lamp state was noted.
    LineContext c(e, e.lineState[lineId], lineId);
    const std::int32_t r = RunVbsFileWithRvs(c, app + "\\system\\vm\\vm_events.vbs", output, extra);
    e.TraceLog(1, lineId, "vm    msglamp_" + word + (r == 0 ? " ok" : " failed"));
}

void CarryOut(LineContext& c, VmForwardAction& a) {
    if (a.sAction.empty()) return;
    if (!Same(a.sAction, "DELETE")) {
        a.sAction.clear();
        return;
    }
    auto del = [&](const std::string& path) {
        c.e.TraceLog(1, c.lineId,
                     (DeleteFile(path) ? "Voicemail recording deleted: " : "Voicemail recording deletion failed: ") +
                         path);
    };
    del(a.sFile);
    const std::int32_t p = callflow::Find(a.sFile, ".wav");
    if (a.sFile.size() >= 4 && Same(a.sFile.substr(a.sFile.size() - 4), ".wav") && p > 0) {
        std::string companion = a.sFile;
        companion.replace(static_cast<std::size_t>(p - 1), 4, ".vox");
        c.e.TraceLog(2, c.lineId, "vm    delete " + companion);
        del(companion);
    }
    a.sAction.clear();
}

} // namespace

std::int32_t RunVbsFileWithRvs(LineContext& c, const std::string& templatePath, const std::string& outputPath,
                               const std::string& extraText) {
    c.line.dShellId = 0;
    if (callflow::IsFile(outputPath)) {
        c.e.TraceLog(5, c.lineId, "deleting currently existing : " + outputPath);
        if (!DeleteFile(outputPath)) {
            c.e.TraceLogError(c.lineId, "could not delete: " + outputPath);
            return -5;
        }
        hvcommon::DoEvents();
    }
    std::string text;
    if (!ReadWhole(templatePath, text)) {
        c.e.TraceLogError(c.lineId, "could not find file: " + templatePath);
        return -1;
    }
    // The line's values go in as string content or numbers, never as code.
    text = SubstituteIntoVbScript(c, text);
    std::string out = text + "\r\n";
    if (!extraText.empty()) out += "\r\n" + extraText + "\r\n\r\n";
    if (!WritePrivate(outputPath, out)) {
        c.e.TraceLogError(c.lineId, "could not write file: " + outputPath);
        return -4;
    }
    const std::string command = numbers::ScriptCommandText(c.e, outputPath, "//I //T:3600");
    c.e.TraceLog(3, c.lineId, "      vbs replaced rv and ran shell[" + command + "]");
    c.line.sLastVbsScriptRan = outputPath;
    std::string why;
    const int pid = numbers::StartScriptHost(c.e, outputPath, 3600, why);
    if (pid <= 0) {
        c.e.TraceLogError(c.lineId, "Shell run Failed (vm ftp), err[" + why + "] shell[" + command + "]");
        c.line.dShellId = 0;
        return -4;
    }
    c.line.dShellId = pid;
    c.e.TraceLog(1, c.lineId, "      VBScript started [" + command + "]");
    return 0;
}

void VmMsgLamp_On(HvEngine& e, std::int32_t lineId, const std::string& boxId) { Lamp(e, lineId, boxId, true); }
void VmMsgLamp_Off(HvEngine& e, std::int32_t lineId, const std::string& boxId) { Lamp(e, lineId, boxId, false); }

void VmQueueMsgDeletion(LineContext& c, const std::string& file, std::int32_t slot) {
    Voicemail(c.e).actions[c.lineId].push_back(
        {.lTicksLeft = 30, .sAction = "DELETE", .sFile = file, .iVmbSlot = slot});
}

bool VmDeletionPending(const LineContext& c, const std::string& file) {
    const auto& actions = Voicemail(c.e).actions;
    const auto it = actions.find(c.lineId);
    if (it == actions.end()) return false;
    for (const VmForwardAction& a : it->second)
        if (Same(a.sAction, "DELETE") && a.sFile == file) return true;
    return false;
}

void VmMsgDelete(LineContext& c) {
    auto& actions = Voicemail(c.e).actions;
    const auto it = actions.find(c.lineId);
    if (it == actions.end() || it->second.empty()) return;
    VmForwardAction a = it->second.front();
    it->second.erase(it->second.begin());
    if (it->second.empty()) actions.erase(it);
    ProcGuard g("VmMsgDelete");
    g.Run([&] { CarryOut(c, a); },
          [&](const std::string& err) {
              c.e.TraceLog(1, c.lineId, "ERROR VmMsgDelete_Error line=" + g.LineText() + ", err=" + err);
          });
}

void VmForwardActionTableTick(HvEngine& e) {
    if (!e.voicemail) return;
    VoicemailState& vm = *e.voicemail;
    // Every line with pending actions, line 0 included; what comes due is
    // carried out after the counting, since an action may queue another.
    std::vector<std::pair<std::int32_t, VmForwardAction>> due;
    for (auto it = vm.actions.begin(); it != vm.actions.end();) {
        auto& list = it->second;
        for (auto a = list.begin(); a != list.end();) {
            if (a->lTicksLeft == 1) {
                a->lTicksLeft = 0;
                due.emplace_back(it->first, *a);
                a = list.erase(a);
            } else {
                if (a->lTicksLeft > 1) --a->lTicksLeft;
                ++a;
            }
        }
        it = list.empty() ? vm.actions.erase(it) : std::next(it);
    }
    for (auto& entry : due) {
        // Named apart: a lambda may not take a structured binding (clang 14).
        const auto lineId = entry.first;
        auto& a = entry.second;
        // The table holds the lines that queued an action: each has its record.
        LineContext c(e, e.lineState[lineId], lineId);
        ProcGuard g("VmMsgDelete");
        g.Run([&] { CarryOut(c, a); },
              [&](const std::string& err) {
                  e.TraceLog(1, lineId, "ERROR VmMsgDelete_Error line=" + g.LineText() + ", err=" + err);
              });
    }
    VmFtpUploadsTick(e);
}

void VmFtpUploadsTick(HvEngine& e) {
    VoicemailState& vm = Voicemail(e);
    if (vm.uploads.empty() && vm.uploadRetries.empty()) return;
    bool changed = false;
    for (auto it = vm.uploads.begin(); it != vm.uploads.end();) {
        if (ProcessStillRunning(it->first)) {
            ++it;
            continue;
        }
        changed = true;
        VmFtpUpload up = it->second;
        const std::optional<int> code = hvwin::GetProcessExitCode(it->first);
        it = vm.uploads.erase(it);
        if (code && *code == 0) {
            e.TraceLog(1, 0, "vm    ftp upload done {" + up.localCopy + "}");
            DeleteFile(up.script);
            continue;
        }
        // Read when an upload failed only: the tick comes ten times a second.
        const int tries = std::max(1, e.settings.GetIniInt_WithDefault("Voicemail", "FtpUploadTries", 5));
        const int delay = std::max(0, e.settings.GetIniInt_WithDefault("Voicemail", "FtpUploadRetryDelay", 300));
        const std::string failed = "vm    ftp upload failed (exit code " + (code ? N(*code) : std::string("unknown")) +
            ", attempt " + N(up.attempts) + " of " + N(tries) + ") {" + up.localCopy + "}";
        if (up.attempts >= tries) {
            // The copy stays in the voicemail folder for the site to send.
            e.TraceLogError(0, failed + ": given up, the local copy is kept");
            DeleteFile(up.script);
            continue;
        }
        e.TraceLogError(0, failed + ": tried again in " + N(delay) + " s");
        up.nextTry = hvcommon::Clock::Now() + delay / 86400.0;
        vm.uploadRetries.push_back(up);
    }
    const double now = hvcommon::Clock::Now();
    for (auto it = vm.uploadRetries.begin(); it != vm.uploadRetries.end();) {
        if (it->nextTry > now) {
            ++it;
            continue;
        }
        changed = true;
        VmFtpUpload up = *it;
        it = vm.uploadRetries.erase(it);
        ++up.attempts;
        std::string why;
        // An upload resumed after a restart has its script made afresh.
        const bool resumed = up.script.empty();
        const int pid = resumed ? 0 : numbers::StartScriptHost(e, up.script, 3600, why);
        if (resumed ? VmFtpUploadStartResumed(e, up) : pid > 0) {
            e.TraceLog(1, 0, "vm    ftp upload attempt " + N(up.attempts) + " started {" + up.localCopy + "}");
            if (!resumed) vm.uploads[pid] = up;
        } else {
            e.TraceLogError(0, "vm    ftp upload could not start (" + why + ") {" + up.localCopy + "}");
            DeleteFile(up.script);
        }
    }
    if (changed) VmFtpUploadsSave(e);
}

bool ProcessStillRunning(int pid) { return pid > 0 && hvwin::IsProcessRunning(pid); }

} // namespace engine
