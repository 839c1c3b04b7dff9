#include <hvcommon/modSettings.h>

#include <cctype>

#include <hvcommon/CRegistry.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/HvTraceSink.h>
#include <hvcommon/Prompts.h>
#include <hvwin/Profile.h>
#include <vbrt/Convert.h>
#include <vbrt/Error.h>

namespace hvcommon {

modSettings::modSettings(std::string appTitle) : appTitle_(std::move(appTitle)) {}

void modSettings::SetIniPath() {
    std::string folder = ProgramFolder();
    std::string lower = folder;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    strProgramFolder_ = lower + "\\";
    strHvIniPath_ = strProgramFolder_ + "HV.INI";
    fsIniPath_ = ToFsPath(JoinPath(folder, "HV.INI"));
}

bool modSettings::CheckPathSet(const char* operation) {
    if (!strHvIniPath_.empty()) return true;
    MsgBox(std::string("HV.INI path not set (") + operation + ")", vbOKOnly, appTitle_);
    return false;
}

std::string modSettings::GetIniString(const std::string& section, const std::string& key) {
    if (!CheckPathSet("GetIniString")) return "";
    return hvwin::GetPrivateProfileString(section, key, "", fsIniPath_, 512);
}

std::string modSettings::GetIniStringEx(const std::string& section, const std::string& key, const std::string& def) {
    if (!CheckPathSet("GetIniStringEx")) return def;
    return hvwin::GetPrivateProfileString(section, key, def, fsIniPath_, 512);
}

std::string modSettings::GetIniStr(std::string section, std::string key) { return GetIniString(section, key); }

std::int32_t modSettings::GetIniInt(const std::string& section, const std::string& key) {
    if (!CheckPathSet("GetIniInt")) return 0;
    return hvwin::GetPrivateProfileInt(section, key, 0, fsIniPath_);
}

std::int32_t modSettings::GetIniInt_WithDefault(const std::string& section, const std::string& key, std::int32_t def) {
    if (!CheckPathSet("GetIniInt_WithDefault")) return def;
    return hvwin::GetPrivateProfileInt(section, key, def, fsIniPath_);
}

std::int16_t modSettings::GetIniIntVal(std::string section, std::string key) {
    const std::int32_t v = GetIniInt(section, key);
    if (v < -32768 || v > 32767) throw IniOverflowError();
    return static_cast<std::int16_t>(v);
}

void modSettings::SetIniString(const std::string& section, const std::string& key, const std::string& value) {
    if (!CheckPathSet("SetIniString")) {
        lastWriteOk_ = false;
        return;
    }
    lastWriteOk_ = hvwin::WritePrivateProfileString(section, key, value, fsIniPath_);
}

bool TextToInt32(const std::string& text, std::int32_t& out) {
    try {
        out = vbrt::CLng(text);
        return true;
    } catch (const vbrt::VbError&) {
        return false; // not a number (13) or outside the 32-bit range (6)
    }
}

std::int32_t modSettings::GetRegValueWithDefault(CRegistry& reg, const std::string& name, std::int32_t def) {
    std::string text;
    try {
        text = reg.ReadValue(name);
    } catch (const std::exception& e) {
        TraceToSink("GetRegValueWithDefault " + name + ": " + e.what() + " - default used");
        return def;
    }
    if (text.empty()) return def;
    std::int32_t v = 0;
    return TextToInt32(text, v) ? v : 0;
}

} // namespace hvcommon
