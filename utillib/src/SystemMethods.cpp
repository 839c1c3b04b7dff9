// System, shell and settings methods: names of the user and the computer,
// the shell wait, the close request to a window of the display, the
// desktop's opener, the power-off command, the settings in the machine's
// part of the registry store, and the Windows desktop changes this system
// has no counterpart for.
#include <pwd.h>
#include <unistd.h>

#include <chrono>

#include <cctype>
#include <optional>

#include "Dispatch.h"
#include "Windows.h"
#include <hvwin/Process.h>
#include <hvwin/Registry.h>
#include <hvwin/Shell.h>

namespace sidekit {

namespace {

using hvwin::RegRoot;

Variant WinDir(Call&) { return Unavailable("WinDir", "there is no Windows folder", Variant::String("")); }
Variant WinSysDir(Call&) { return Unavailable("WinSysDir", "there is no Windows system folder", Variant::String("")); }
Variant RunningNT(Call&) { return Unavailable("RunningNT", "this is not a Windows system", Variant::Bool(false)); }

Variant GetLoginName(Call&) {
    if (passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return Variant::String(pw->pw_name);
    return Variant::String("");
}

// The computer's name as its short name, at most 15 characters.
Variant GetMachineName(Call&) {
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return Variant::String("");
    std::string n = buf;
    n = n.substr(0, n.find('.'));
    return Variant::String(n.substr(0, 15));
}

// How long a window asked to close has to go before CloseApp answers that
// it is still there.
constexpr int kCloseGraceMs = 2000;

// Waits for one of our children to end, the host's events running between
// short waits, and gives its exit code.
std::optional<int> WaitRunningEvents(int pid) {
    while (hvwin::WaitForProcess(pid, std::chrono::milliseconds(20)) == hvwin::WaitResult::TimedOut) RunHostEvents();
    const std::optional<int> code = hvwin::GetProcessExitCode(pid);
    hvwin::ForgetProcess(pid);
    return code;
}

// The command line is split into program and arguments; no shell runs it.
Variant ShellWait(Call& c) {
    const auto started = hvwin::StartProcessFromCommandLine(c.S(0), hvwin::kNormalFocus);
    if (!started) throw vbscript::ScriptError(53, vbscript::ErrorText(53));
    WaitRunningEvents(started.value());
    return {};
}

// Without an X display no top-level window has the title, so none is left
// to close.
Variant CloseApp(Call& c) {
    if (std::optional<bool> gone = CloseTopLevelWindow(c.S(0), kCloseGraceMs)) return Variant::Bool(*gone);
    return Unavailable("CloseApp", "there are no top-level windows to close", Variant::Bool(true));
}

Variant OpenBrowser(Call& c) {
    const std::string url = c.S(0);
    if (url.empty() || url[0] == '-') return Variant::Bool(false);
    return Variant::Bool(hvwin::ShellExecuteOpen(url) > 32);
}

Variant SendMail(Call& c) {
    try {
        hvwin::ShellExecuteOpen("mailto:" + c.S(0), {}, 5);
    } catch (...) {}
    return {};
}

Variant ShowAddPrinterDialog(Call&) { return Unavailable("ShowAddPrinterDialog", "there is no Add Printer wizard"); }

// The Open dialog starts in RootDir ("C:\\" is the root); without a display
// the answer is that of a cancel.
Variant ShowOpenFileDialog(Call& c) {
    std::string root = c.S(0);
    if (root.size() >= 2 && root[1] == ':' && std::isalpha(static_cast<unsigned char>(root[0]))) root = root.substr(2);
    if (root.empty()) root = "/";
    if (std::optional<std::string> chosen = ShowOpenFile(FsPath(root), c.S(1))) return Variant::String(*chosen);
    return Unavailable("ShowOpenFileDialog", "there is no display for the Open dialog; the result is that of a cancel",
                       Variant::String(""));
}

// Runs the power-off command of the settings ([Sidekit] ShutdownCommand of
// HV.INI, "systemctl poweroff" by default; no shell) and waits for it; what
// fails is logged and passed over.
Variant ShutdownWindows(Call&) {
    const std::string command = Setting("ShutdownCommand", "systemctl poweroff");
    const auto started = hvwin::StartProcessFromCommandLine(command, hvwin::kHide);
    if (!started) {
        Log("utlib ShutdownWindows: " + command + ": " + started.error());
        return {};
    }
    const std::optional<int> code = WaitRunningEvents(started.value());
    Log("utlib ShutdownWindows: " + command + " ended with " + (code ? std::to_string(*code) : std::string("?")));
    return {};
}

std::string SettingsKey(Call& c) { return "Software\\" + c.S(0) + "\\" + c.S(1); }

Variant SaveSettingS(Call& c) {
    hvwin::RegistryStore store;
    hvwin::RegKey key;
    if (store.CreateKey(RegRoot::LocalMachine, SettingsKey(c), key) != hvwin::kErrorSuccess) return {};
    store.SetStringValue(key, c.S(2), c.S(3));
    store.CloseKey(key);
    return {};
}

Variant GetSettingS(Call& c) {
    hvwin::RegistryStore store;
    hvwin::RegKey key;
    std::string value;
    if (store.OpenKey(RegRoot::LocalMachine, SettingsKey(c), key) == hvwin::kErrorSuccess) {
        if (store.QueryValue(key, c.S(2), value, 1u << 20) != hvwin::kErrorSuccess) value.clear();
        store.CloseKey(key);
    }
    return Variant::String(value.empty() ? c.S(3) : value);
}

Variant LoadAppAtStartup(Call& c) {
    hvwin::RegistryStore store;
    hvwin::RegKey key;
    if (store.OpenKey(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", key) ==
        hvwin::kErrorSuccess) {
        store.SetStringValue(key, c.S(0), c.B(2) ? c.S(1) : std::string());
        store.CloseKey(key);
    }
    return Unavailable("LoadAppAtStartup", "the value is stored, but nothing here starts the programs listed in Run");
}

Variant SetAsWallPaper(Call&) {
    return Unavailable("SetAsWallPaper", "there is no desktop wallpaper to set", Variant::Bool(false));
}
Variant HideDesktopIcons(Call&) { return Unavailable("HideDesktopIcons", "there is no desktop window"); }
Variant ShowDesktopIcons(Call&) { return Unavailable("ShowDesktopIcons", "there is no desktop window"); }
Variant HideWin98TaskBar(Call&) { return Unavailable("HideWin98TaskBar", "there is no taskbar window"); }
Variant ShowWin98TaskBar(Call&) { return Unavailable("ShowWin98TaskBar", "there is no taskbar window"); }
Variant DisableWin98CtrlAltDel(Call&) {
    return Unavailable("DisableWin98CtrlAltDel", "there are no Windows 9x system keys or taskbar");
}
Variant EnableWin98CtrlAltDel(Call&) {
    return Unavailable("EnableWin98CtrlAltDel", "there are no Windows 9x system keys or taskbar");
}

} // namespace

void AddSystemMethods(Table& t) {
    const Variant empty = Variant::String("");
    t.push_back({"WinDir", {}, WinDir});
    t.push_back({"WinSysDir", {}, WinSysDir});
    t.push_back({"RunningNT", {}, RunningNT});
    t.push_back({"GetLoginName", {}, GetLoginName});
    t.push_back({"GetMachineName", {}, GetMachineName});
    t.push_back({"ShellWait", {Req(T::Str)}, ShellWait});
    t.push_back({"CloseApp", {Req(T::Str)}, CloseApp});
    t.push_back({"OpenBrowser", {Req(T::Str)}, OpenBrowser});
    t.push_back({"SendMail", {Req(T::Str)}, SendMail});
    t.push_back({"ShowAddPrinterDialog", {}, ShowAddPrinterDialog});
    t.push_back({"ShowOpenFileDialog", {Opt(T::Str, Variant::String("C:\\")), Opt(T::Str, empty)}, ShowOpenFileDialog});
    t.push_back({"ShutdownWindows", {}, ShutdownWindows});
    t.push_back({"SaveSettingS", {Req(T::Str), Req(T::Str), Req(T::Str), Req(T::Str)}, SaveSettingS});
    t.push_back({"GetSettingS", {Req(T::Str), Req(T::Str), Req(T::Str), Opt(T::Str, empty)}, GetSettingS});
    t.push_back({"LoadAppAtStartup", {Req(T::Str), Req(T::Str), Opt(T::Bool, Variant::Bool(true))}, LoadAppAtStartup});
    t.push_back({"SetAsWallPaper", {Req(T::Str)}, SetAsWallPaper});
    t.push_back({"HideDesktopIcons", {}, HideDesktopIcons});
    t.push_back({"ShowDesktopIcons", {}, ShowDesktopIcons});
    t.push_back({"HideWin98TaskBar", {}, HideWin98TaskBar});
    t.push_back({"ShowWin98TaskBar", {}, ShowWin98TaskBar});
    t.push_back({"DisableWin98CtrlAltDel", {}, DisableWin98CtrlAltDel});
    t.push_back({"EnableWin98CtrlAltDel", {}, EnableWin98CtrlAltDel});
}

} // namespace sidekit
