// The sound buttons of the module dialogs: choose, preview, stop and record a sound file.
#include <designer/ModuleDialogs.h>

#include <designer/Dialogs.h>
#include <designer/frmMain.h>

#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvPaths.h>

#include <QLineEdit>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DesignerText.h"
#include "ModuleDialogParts.h"

namespace designer {

namespace {

std::string FilePartOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool IsSystemFile(const std::string& systemPath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(hvcommon::ToFsPath(systemPath), ec);
}

// A name the file system of the system's paths rejects: a wildcard, a
// character no file name may hold, or a part longer than a name can be.
bool IsInvalidFileName(const std::string& name) {
    std::size_t part = 0;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return true;
        part = (c == '\\' || c == '/') ? 0 : part + 1;
        if (part > 255) return true;
    }
    return false;
}

// The preview player's process (0: none).
int& PreviewPid() {
    static int pid = 0;
    return pid;
}

} // namespace

std::string FirstProgramOnPath(const std::vector<std::string>& names) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    for (const std::string& name : names) {
        std::size_t from = 0;
        while (from <= folders.size()) {
            std::size_t colon = folders.find(':', from);
            if (colon == std::string::npos) colon = folders.size();
            const std::string folder = folders.substr(from, colon - from);
            from = colon + 1;
            if (folder.empty()) continue;
            const std::string candidate = folder + "/" + name;
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
    }
    return {};
}

void cmdSoundFileSelect_Click(ModuleDialog* dlg, QLineEdit* box) {
    const std::string chosen = SelectFile_Sound(S(box->text()), ScriptFolder(dlg));
    if (!chosen.empty()) box->setText(Q(chosen));
}

void cmdPlayStart_Click(ModuleDialog* dlg, const std::string& file) {
    const std::string& title = dlg->main->AppTitle;
    if (file.empty()) {
        hvcommon::MsgBox("No sound file specified", hvcommon::vbOKOnly, title);
        return;
    }
    if (IsInvalidFileName(file)) {
        hvcommon::MsgBox("Invalid Filename", hvcommon::vbOKOnly, title);
        return;
    }
    // The text itself, then by its name in the script's folder and the
    // folder's voice folder, then the text below the script's folder.
    const std::string folder = ScriptFolder(dlg);
    const std::string name = FilePartOf(file);
    std::string found;
    for (const std::string& candidate : {file, folder + name, folder + "voice\\" + name, folder + file}) {
        if (!candidate.empty() && IsSystemFile(candidate)) {
            found = candidate;
            break;
        }
    }
    if (found.empty()) {
        hvcommon::MsgBox("Sound file: " + file + "\r\nCould not be found", hvcommon::vbOKOnly, title);
        return;
    }
    const std::string player = dlg->main->findProgram ? dlg->main->findProgram({"paplay", "aplay"}) : std::string();
    if (player.empty()) {
        hvcommon::MsgBox("Sound file: " + file +
                             "\r\nCould not be played: no sound player (paplay or aplay) is installed",
                         hvcommon::vbOKOnly, title);
        return;
    }
    cmdPlayStop_Click(dlg);
    std::vector<std::string> argv{player};
    if (FilePartOf(player) == "aplay") argv.push_back("-q");
    argv.push_back(hvcommon::ToFsPath(found));
    if (dlg->main->startProgram) PreviewPid() = dlg->main->startProgram(argv);
}

void cmdPlayStop_Click(ModuleDialog*) {
    // Only a preview player that is still this program's running child is
    // stopped: a pid that has gone may name another process by now.
    int& pid = PreviewPid();
    if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) ::kill(pid, SIGTERM);
    pid = 0;
}

void RecordSoundFile(ModuleDialog* dlg, const std::string& file) {
    frmMain* main = dlg->main;
    if (IsInvalidFileName(file)) {
        hvcommon::MsgBox("Invalid Filename", hvcommon::vbOKOnly, main->AppTitle);
        return;
    }
    // A new recording starts from the program folder's empty sound; when
    // that cannot be copied the editor is not started on a missing file.
    if (!file.empty() && !IsSystemFile(file)) {
        const std::string seed = hvcommon::JoinPath(hvcommon::ProgramFolder(), "system/8pcm16m.wav");
        std::error_code ec;
        std::filesystem::copy_file(hvcommon::ToFsPath(seed), hvcommon::ToFsPath(file), ec);
        if (ec || !IsSystemFile(file)) {
            hvcommon::MsgBox("Sound file: " + file + "\r\nCould not be created from " + seed +
                                 (ec ? " (" + ec.message() + ")" : std::string()),
                             hvcommon::vbOKOnly, main->AppTitle);
            return;
        }
    }
    std::string command = main->settings.GetIniString("PlayRecordConfig", "RecEditor");
    if (command.empty()) command = "SNDREC32.EXE ";
    // The editor and its arguments as an argument list: the file name is one
    // argument, whatever it holds.
    std::vector<std::string> argv;
    for (const std::string& word : SplitLines([&] {
             std::string t = command;
             std::replace(t.begin(), t.end(), ' ', '\n');
             return t;
         }()))
        if (!word.empty()) argv.push_back(word);
    if (!file.empty()) argv.push_back(hvcommon::ToFsPath(file));
    if (!argv.empty() && main->startProgram) main->startProgram(argv);
}

} // namespace designer
