#include "voicemail/modVmFtpUploads.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "line/CallFlowSupport.h"
#include "line/LineContext.h"
#include "line/modResultVars.h"
#include "voicemail/VmailLib.h"
#include "voicemail/modVmHousekeeping.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/modCommon.h>
#include <hvwin/SafeSave.h>

namespace engine {

namespace {

using callflow::N;
namespace fs = std::filesystem;

std::string ListPath() { return hvcommon::ToFsPath(hvcommon::ProgramFolder() + "\\data\\VmFtpUploads.txt"); }

// A generated upload script's name: "vbs_<line>_ftp_<message>.vbs".
bool UploadScriptName(const std::string& name) {
    if (name.size() < 12 || name.rfind("vbs_", 0) != 0 || name.substr(name.size() - 4) != ".vbs") return false;
    std::size_t i = 4;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    return i > 4 && name.compare(i, 5, "_ftp_") == 0;
}

void DeleteScriptsOfAnEarlierRun(HvEngine& e) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(hvcommon::ToFsPath(hvcommon::ProgramFolder() + "\\temp"), ec)) {
        const std::string name = entry.path().filename().string();
        if (!UploadScriptName(name) || !entry.is_regular_file(ec)) continue;
        std::error_code gone;
        fs::remove(entry.path(), gone);
        e.TraceLog(2, 0,
                   "vm    ftp upload script of an earlier run " + std::string(gone ? "not deleted: " : "deleted: ") +
                       name);
    }
}

} // namespace

int VmFtpUploadStart(LineContext& c, const std::string& ftpCopy, std::string& script) {
    HvEngine& e = c.e;
    AppendRV_NotSavedOnly(c, "ftp_local_filename", ftpCopy);
    AppendRV_NotSavedOnly(c, "ftp_remote_server", e.ini.strIni_Voicemail_FtpServer);
    AppendRV_NotSavedOnly(c, "ftp_remote_dir", e.ini.strIni_Voicemail_FtpDir);
    AppendRV_NotSavedOnly(c, "ftp_remote_login_username", e.ini.strIni_Voicemail_FtpUser);
    AppendRV_NotSavedOnly(c, "ftp_remote_login_password", e.ini.strIni_Voicemail_FtpPassword);
    // The copy's path is the native one handed to the script: its name is
    // what follows the last folder, whichever separator stands before it.
    const std::size_t slash = ftpCopy.find_last_of("/\\");
    const std::string copyName = slash == std::string::npos ? ftpCopy : ftpCopy.substr(slash + 1);
    std::string scriptName = copyName.rfind("ftp_", 0) == 0 ? copyName.substr(4) : copyName;
    for (char& ch : scriptName)
        if (ch == '.') ch = '_';
    const std::string app = hvcommon::ProgramFolder();
    script = app + "\\temp\\vbs_" + N(c.lineId) + "_ftp_" + scriptName + ".vbs";
    const std::int32_t r = RunVbsFileWithRvs(c, app + "\\system\\vm\\vm_ftp.vbs", script, "");
    ForgetRV_NotSaved(c, "ftp_remote_login_password");
    return r == 0 ? static_cast<int>(c.line.dShellId) : 0;
}

bool VmFtpUploadStartResumed(HvEngine& e, VmFtpUpload& up) {
    // The call that recorded the message is gone: the script gets the
    // upload's own values on a line record of its own.
    LineState line;
    LineContext c(e, line, 0);
    const int pid = VmFtpUploadStart(c, up.localCopy, up.script);
    if (pid <= 0) return false;
    Voicemail(e).uploads[pid] = up;
    return true;
}

void VmFtpUploadsSave(HvEngine& e) {
    const VoicemailState& vm = Voicemail(e);
    std::string text;
    auto add = [&](const VmFtpUpload& up) {
        char when[32];
        std::snprintf(when, sizeof when, "%.8f", up.nextTry);
        text += N(up.attempts) + "\t" + when + "\t" + up.localCopy + "\r\n";
    };
    for (const auto& [pid, up] : vm.uploads) add(up);
    for (const VmFtpUpload& up : vm.uploadRetries) add(up);
    std::error_code ec;
    if (text.empty()) {
        fs::remove(ListPath(), ec);
        return;
    }
    if (const int err = hvwin::WriteFileAtomically(ListPath(), text); err != 0)
        e.TraceLogError(0, "vm    ftp upload list not written (" + std::string(std::strerror(err)) + ")");
}

void VmFtpUploadsResume(HvEngine& e) {
    DeleteScriptsOfAnEarlierRun(e);
    std::ifstream in(ListPath(), std::ios::binary);
    if (!in) return;
    VoicemailState& vm = Voicemail(e);
    const double now = hvcommon::Clock::Now();
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        std::istringstream fields(l);
        VmFtpUpload up;
        std::string attempts, when;
        if (!std::getline(fields, attempts, '\t') || !std::getline(fields, when, '\t') ||
            !std::getline(fields, up.localCopy) || up.localCopy.empty())
            continue;
        up.attempts = std::max(1, std::atoi(attempts.c_str()));
        up.nextTry = std::atof(when.c_str());
        if (up.nextTry <= 0) up.nextTry = now;
        // An upload that ended while the engine was stopped took its copy
        // with it.
        if (!callflow::IsFile(up.localCopy)) continue;
        e.TraceLog(1, 0, "vm    ftp upload resumed, attempt " + N(up.attempts + 1) + " due {" + up.localCopy + "}");
        vm.uploadRetries.push_back(up);
    }
    in.close();
    VmFtpUploadsSave(e);
}

} // namespace engine
