#pragma once
// The settings module: finds the settings file HV.INI in the program folder
// and reads (or writes) one key at a time, each read with a default. Nothing
// is cached: every read goes to the file, so a key changed by hand or by
// another program is seen at its next read.
//
// The program folder text and the settings-file path are kept in the form
// the other programs and the telephony control are handed: the folder
// lower-cased with a backslash appended, then "HV.INI". The file itself is
// always opened through the path layer on the folder as it really is, so a
// folder spelt with capitals is never lower-cased on disk.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace hvcommon {

class CRegistry;

// A value that does not fit the 16-bit variable it is read into.
class IniOverflowError : public std::runtime_error {
public:
    IniOverflowError() : std::runtime_error("Overflow") {}
};

class modSettings {
public:
    // appTitle: the title of the program's message boxes.
    explicit modSettings(std::string appTitle = "HvMulti");

    void SetIniPath();
    bool IsIniPathSet() const { return !strHvIniPath_.empty(); }
    // The lower-cased program folder followed by "\".
    const std::string& ProgramFolderText() const { return strProgramFolder_; }
    // ProgramFolderText() followed by "HV.INI"; empty until SetIniPath.
    const std::string& HvIniPath() const { return strHvIniPath_; }
    // The file-system path that is read and written.
    const std::string& HvIniFsPath() const { return fsIniPath_; }

    std::string GetIniString(const std::string& section, const std::string& key);
    std::string GetIniStringEx(const std::string& section, const std::string& key, const std::string& def);
    std::string GetIniStr(std::string section, std::string key);
    std::int32_t GetIniInt(const std::string& section, const std::string& key);
    std::int32_t GetIniInt_WithDefault(const std::string& section, const std::string& key, std::int32_t def);
    // GetIniInt narrowed to 16 bits; throws IniOverflowError outside -32768..32767.
    std::int16_t GetIniIntVal(std::string section, std::string key);
    void SetIniString(const std::string& section, const std::string& key, const std::string& value);
    bool LastWriteSucceeded() const { return lastWriteOk_; }

    // A 32-bit value of the key that `reg` has open; `def` for a missing or
    // empty value or a failed read, 0 for a text that is not a number.
    static std::int32_t GetRegValueWithDefault(CRegistry& reg, const std::string& name, std::int32_t def);

private:
    bool CheckPathSet(const char* operation);

    std::string appTitle_;
    std::string strProgramFolder_;
    std::string strHvIniPath_;
    std::string fsIniPath_;
    bool lastWriteOk_ = false;
};

// CLng of a text (vbrt::CLng: blanks around it, a fraction rounded half to
// even, the VB number forms), reported instead of raised: false when it is
// not a number or does not fit 32 bits.
bool TextToInt32(const std::string& text, std::int32_t& out);

} // namespace hvcommon
