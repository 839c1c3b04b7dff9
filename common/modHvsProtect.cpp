// Protected scripts: the cipher, the protected save and the two password
// prompts. The cipher only hides the text from a casual reader: the key is
// a setting every installation shares by default, and the engine reads any
// protected script without its password.
#include <hvcommon/modHvsStore.h>

#include <hvcommon/HvPaths.h>
#include <hvcommon/HvsText.h>
#include <hvcommon/Prompts.h>
#include <hvwin/Profile.h>
#include <hvwin/SafeSave.h>

#include <cerrno>
#include <memory>

namespace hvcommon {

using namespace hvstext;

namespace {

std::string Crypt(std::string_view text, std::string_view keyIn, bool encipher) {
    const std::string key = Upper(TrimBlanks(keyIn));
    const std::size_t n = key.size();
    if (n == 0) return std::string(text);
    std::string out(text);
    // Text character i (counted from 1) is shifted by key character (i mod n) + 1.
    for (std::size_t j = 0; j < out.size(); ++j) {
        const auto c = static_cast<unsigned char>(out[j]);
        const auto d = static_cast<unsigned char>(key[(j + 1) % n]);
        out[j] = static_cast<char>(static_cast<unsigned char>(encipher ? c + d : c - d));
    }
    return out;
}

// The start of the message for a save that failed with the errno value: the
// old file could not be replaced (a folder has its name), the new text could
// not be written out (the disk is full), or the temporary file could not be
// made (no such folder, no right to write it).
std::string SaveErrorText(int err) {
    switch (err) {
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
    case EBUSY:
    case EXDEV: return "Error deleting old ";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO: return "Error writing ";
    default: return "Error opening ";
    }
}

constexpr const char* kPrompt = "Protected Script's Password :";
constexpr const char* kPromptTitle = "Script Password";

} // namespace

std::string EncipherText(std::string_view text, std::string_view key) { return Crypt(text, key, true); }
std::string DecipherText(std::string_view text, std::string_view key) { return Crypt(text, key, false); }

template <StoreVariant V>
std::string HvsStore<V>::KeyForCipher() const {
    return sProtectedScriptKey;
}

template <StoreVariant V>
void HvsStore<V>::LoadProtectedScriptKey(const std::string& settingsFile) {
    const std::string key = hvwin::GetPrivateProfileString(kProtectedKeySection, kProtectedKeyName,
                                                           kDefaultProtectedScriptKey, settingsFile);
    sProtectedScriptKey = TrimBlanks(key).empty() ? std::string(kDefaultProtectedScriptKey) : key;
}

template <StoreVariant V>
void HvsStore<V>::frmPswdDecrypt_Show() {
    sPasswordEntered.clear();
    InputBoxOptions options;
    options.masked = true;
    const std::string typed = InputBox(kPrompt, kPromptTitle, "", options);
    sPasswordEntered = Upper(TrimBlanks(typed));
}

template <StoreVariant V>
bool HvsStore<V>::frmPassword_Show() {
    sPasswordEntered.clear();
    // The text waits with the prompt: it is written at the prompt's OK,
    // whatever the designer does meanwhile.
    pendingTextToSave_ = sScriptTextToSave;
    pendingPathToSave_ = sScriptPathToSave;
    if (passwordPromptOpen_) return false; // the open prompt saves it
    passwordPromptOpen_ = true;
    auto written = std::make_shared<bool>(false);
    InputBoxOptions options;
    options.masked = true; // a password is never shown as typed
    InputBoxModeless(kPrompt, kPromptTitle, "", options,
                     [this, written](std::optional<std::string> answer) { *written = PasswordPromptAnswered(answer); });
    return *written;
}

template <StoreVariant V>
bool HvsStore<V>::PasswordPromptAnswered(const std::optional<std::string>& answer) {
    passwordPromptOpen_ = false;
    // Closed without OK: nothing is written, and the script still waits for its password.
    if (!answer) return false;
    const std::string typed = Upper(TrimBlanks(*answer));
    sPasswordEntered = typed;
    std::int16_t idx = iPasswordHvsIdx;
    if (idx < 1 || idx > kMaxHvs) return false;
    const std::string text = std::move(sScriptTextToSave), path = std::move(sScriptPathToSave);
    sScriptTextToSave = pendingTextToSave_;
    sScriptPathToSave = pendingPathToSave_;
    const bool saved = SaveProtectedScript(idx, typed);
    sScriptTextToSave = text;
    sScriptPathToSave = path;
    // The word NOTSET typed asks again: that prompt keeps the script's index.
    if (!passwordPromptOpen_) iPasswordHvsIdx = 0;
    if (saved) Hvs(idx).iModified = 0;
    return saved;
}

template <StoreVariant V>
bool HvsStore<V>::SaveProtectedScript(std::int16_t& hvsIdx, const std::string& password) {
    HvsRecord& script = Hvs(hvsIdx);
    script.Password = Upper(TrimBlanks(password));
    if (IEquals(script.Password, "NOTSET")) {
        iPasswordHvsIdx = hvsIdx;
        return frmPassword_Show();
    }

    std::string plain = sScriptTextToSave.substr(0, 13) + "Password=" + script.Password + "\r\n";
    if (sScriptTextToSave.size() > 13) plain.append(sScriptTextToSave, 13, std::string::npos);
    const std::string enciphered = EncipherText(plain, KeyForCipher());

    // The new text goes to a temporary file beside the old one, which it
    // replaces only once it is complete and on disk (the old file's
    // permissions are kept; a new one gets those the file-creation mask allows).
    const std::string& path = sScriptPathToSave;
    const std::string notSaved = std::string("\r\n") + "File not saved.";
    if (path.empty()) {
        MsgBox("Error opening " + path + notSaved, vbOKOnly, "");
        return false;
    }
    const int err = hvwin::WriteFileAtomically(ToFsPath(path), enciphered);
    if (err != 0) {
        MsgBox(SaveErrorText(err) + path + notSaved, vbOKOnly, "");
        return false;
    }
    return true;
}

#define HV_PROTECT_MEMBERS(V)                                                                                          \
    template std::string HvsStore<V>::KeyForCipher() const;                                                            \
    template void HvsStore<V>::LoadProtectedScriptKey(const std::string&);                                             \
    template void HvsStore<V>::frmPswdDecrypt_Show();                                                                  \
    template bool HvsStore<V>::frmPassword_Show();                                                                     \
    template bool HvsStore<V>::PasswordPromptAnswered(const std::optional<std::string>&);                              \
    template bool HvsStore<V>::SaveProtectedScript(std::int16_t&, const std::string&);

HV_PROTECT_MEMBERS(StoreVariant::Engine)
HV_PROTECT_MEMBERS(StoreVariant::Designer)

} // namespace hvcommon
