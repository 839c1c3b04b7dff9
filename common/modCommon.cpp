#include <hvcommon/modCommon.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include <hvbase/LocalSocket.h>

#include <hvcommon/HvPaths.h>
#include <hvcommon/HvTraceSink.h>
#include <hvcommon/Prompts.h>
#include <hvcommon/modLog.h>
#include <hvcommon/modSettings.h>
#include <hvwin/Process.h>

namespace hvcommon {

std::string CommandLineText(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

bool IsDirectory(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(ToFsPath(path).c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode);
}

std::string SplitPath(const std::string& path, std::string& fileName) {
    // Only the backslash separates. The scan stops at the first backslash
    // whose prefix holds a second drive or scheme mark (":\" or ":/" from the
    // fourth character on).
    size_t last = 0;
    size_t p = path.find('\\');
    while (p != std::string::npos) {
        const std::string prefix = path.substr(0, p + 1);
        const bool mark = prefix.size() > 3 &&
            (prefix.find(":\\", 3) != std::string::npos || prefix.find(":/", 3) != std::string::npos);
        if (mark) break;
        last = p + 1;
        p = path.find('\\', p + 1);
    }
    fileName = path.substr(last);
    return path.substr(0, last);
}

void ShowConfigWizardNotice(const std::string& appTitle) {
    try {
        MsgBox("Configuration Wizard is not used in HV for Dialogic.\r\n"
               "Please edit the Config.xml and ConfigLine.xml files in \\data\\ subdirectory directly.",
               vbOKOnly, appTitle);
    } catch (const std::exception& e) {
        TraceToSink(std::string("ShowConfigWizardNotice failed: ") + e.what());
    } catch (...) {
        TraceToSink("ShowConfigWizardNotice failed");
    }
}

void LaunchVoicemailManager(const std::string& brandName) {
    try {
        const std::string program = ToFsPath(JoinPath(ProgramFolder(), "HvVmMgr"));
        if (!hvwin::StartProcess({program}, hvwin::kNormalFocus).ok())
            MsgBox(program + "\r\nCould not be found.", vbOKOnly, brandName);
    } catch (const std::exception& e) {
        TraceToSink(std::string("LaunchVoicemailManager failed: ") + e.what());
    } catch (...) {
        TraceToSink("LaunchVoicemailManager failed");
    }
}

namespace {

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A program's name as a process shows it: the last part of a path, without
// an extension, in lower case.
std::string ProgramNameOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return LowerAscii(name);
}

// The process id in the program's pid file: a regular file of this user, not
// a link, holding a decimal number above 1. 0 with the reason otherwise.
pid_t ReadPidFile(const std::string& fsPath, std::string& why) {
    const int fd = ::open(fsPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = "no pid file";
        return 0;
    }
    struct stat st {};
    char buf[32] = {};
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size < 32)
        n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) {
        why = "the pid file is not a small file of this user";
        return 0;
    }
    std::string text(buf, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        why = "the pid file holds no process id";
        return 0;
    }
    const long pid = std::stol(text);
    if (pid <= 1) {
        why = "the pid file holds no process id";
        return 0;
    }
    return static_cast<pid_t>(pid);
}

} // namespace

void TerminateProgram(modLog& log, const std::string& programName) {
    if (programName.empty()) return;
    log.TraceLog(3, 0, "TerminateProgram " + programName);
    std::string why;
    const pid_t pid = [&]() -> pid_t {
        if (!hvbase::IsPlainFileName(programName)) {
            why = "not a program name";
            return 0;
        }
        return ReadPidFile(ToFsPath(JoinPath(TempFolder(), programName + ".pid")), why);
    }();
    if (pid == ::getpid()) why = "the pid file names this process";
    if (pid <= 0 || pid == ::getpid()) {
        log.TraceLog(3, 0, "TerminateProgram " + programName + " nothing ended: " + why);
        return;
    }
    // The process is held by a descriptor before it is checked, so that the
    // signal cannot reach another process that took over the id.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        log.TraceLog(3, 0,
                     "TerminateProgram " + programName + " nothing ended: process " + std::to_string(pid) +
                         " does not run");
        return;
    }
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat st {};
    bool ours = ::stat(proc.c_str(), &st) == 0 && st.st_uid == ::geteuid();
    bool named = false;
    if (ours) {
        char exe[4096];
        const ssize_t n = ::readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
        if (n > 0) named = ProgramNameOf(std::string(exe, static_cast<size_t>(n))) == LowerAscii(programName);
        if (!named) {
            std::ifstream cmdline(proc + "/cmdline", std::ios::binary);
            std::string argv0;
            std::getline(cmdline, argv0, '\0');
            named = !argv0.empty() && ProgramNameOf(argv0) == LowerAscii(programName);
        }
    }
    std::string result;
    if (!ours)
        result = "nothing ended: process " + std::to_string(pid) + " is not one of this user";
    else if (!named)
        result = "nothing ended: process " + std::to_string(pid) + " does not run " + programName;
    else if (::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0) == 0)
        result = "ended process " + std::to_string(pid);
    else
        result = "nothing ended: process " + std::to_string(pid) + " could not be signalled";
    ::close(pidfd);
    log.TraceLog(3, 0, "TerminateProgram " + programName + " " + result);
}

std::string MonthNumberToName(const std::string& text) {
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    // Blanks around it left out, exactly one or two digits, the two-digit
    // form with a leading zero below 10.
    const std::size_t first = text.find_first_not_of(' ');
    const std::string month =
        first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (month.empty() || month.size() > 2) return "?Month?";
    for (char c : month)
        if (c < '0' || c > '9') return "?Month?";
    if (month.size() == 2 && month[0] != '0' && month[0] != '1') return "?Month?";
    const int n = std::stoi(month);
    if (n < 1 || n > 12) return "?Month?";
    return names[n - 1];
}

void SetVoicemailFolders(modSettings& settings, std::string& sPathVmWelc, std::string& sPathVmSave) {
    settings.SetIniPath();
    const std::string folder = ProgramFolder();
    sPathVmWelc = folder + "\\data\\VmWelc\\";
    sPathVmSave = folder + "\\data\\VmSave\\";
}

} // namespace hvcommon
