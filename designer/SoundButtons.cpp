// The sound buttons of the module dialogs: choose, preview, stop and record a sound file.
#include <designer/ModuleDialogs.h>

#include <designer/Dialogs.h>
#include <designer/frmMain.h>

#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvPaths.h>

#include <QLineEdit>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>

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

// The preview player's process (0: none).
int& PreviewPid() {
    static int pid = 0;
    return pid;
}

} // namespace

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
    const std::string folder = ScriptFolder(dlg);
    std::string found;
    for (const std::string& candidate : {file, folder + FilePartOf(file), folder + "voice\\" + FilePartOf(file)}) {
        if (!candidate.empty() && IsSystemFile(candidate)) {
            found = candidate;
            break;
        }
    }
    if (found.empty()) {
        hvcommon::MsgBox("Sound file: " + file + "\r\nCould not be found", hvcommon::vbOKOnly, title);
        return;
    }
    cmdPlayStop_Click(dlg);
    if (dlg->main->startProgram) PreviewPid() = dlg->main->startProgram({"aplay", "-q", hvcommon::ToFsPath(found)});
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
    if (!file.empty() && !IsSystemFile(file)) {
        std::error_code ec;
        std::filesystem::copy_file(
            hvcommon::ToFsPath(hvcommon::JoinPath(hvcommon::ProgramFolder(), "system\\8pcm16m.wav")),
            hvcommon::ToFsPath(file), ec);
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
