#pragma once
// The script store: the records of loaded call-flow scripts (HvsRecord) and
// of their modules (HvmRecord), their fixed pools with LIFO free lists, the
// script reader for plain (.hvs) and protected (.hvp) files, the cipher of
// protected scripts and their password prompts.
//
// One HvsStore object owns all of it for its life; each program (and each
// test) makes its own. The engine and the designer compile the same source:
// the designer's store (StoreVariant::Designer) keeps the dial list's retry
// and delay entries as 16-bit numbers, clears its time-switch end date to
// 31 December 2099 23:59 and marks a script without a password "NOTSET".
//
// Indexes are 16-bit and 1-based: scripts 1..1000, modules 1..30000; 0 or a
// negative value means none, -1 is the value written for none.
#include <hvcommon/HvsLogHooks.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class QWidget;

namespace hvcommon {

enum class StoreVariant { Engine, Designer };

struct HvsRecord {
    std::string Version;
    std::string DefaultModuleDisplayHeight;
    std::string StartModule;
    std::string RunAtHangup;
    std::int16_t StartWithoutAnswer = 0;
    std::string CtmAsiName;
    std::string sPath;
    std::string sFileDateTime;
    std::string sFolder;
    std::int16_t iLinesStartingHere = 0;
    std::int16_t iSuperseded = 0;
    std::int16_t iHvmCount = 0;
    std::int16_t iFirstHvm = 0;
    std::int16_t iLastHvm = 0;
    std::int16_t iFree = 0;
    std::int16_t iDocIdx = 0;
    std::int16_t iModified = 0;
    std::int16_t iNextFreeHvs = 0;
    std::int16_t iClosing = 0;
    std::string Password;

    bool operator==(const HvsRecord&) const = default;
};

template <StoreVariant V>
struct HvmRecordT {
    // The dial list's retry and delay entries: text in the engine, a number in the designer.
    using DialNumber = std::conditional_t<V == StoreVariant::Designer, std::int16_t, std::string>;

    std::string Type;
    std::int16_t iOwnerHvsIdx = 0;
    std::int16_t DispSize = 0;
    std::int16_t iBoxDrawState = 0;
    std::string Title;
    std::string Txt;
    std::array<std::string, 11> strPlayFile; // slots 1 to 10; 0 unused
    std::int16_t ReplayCount = 0;
    std::int16_t ReplayPause = 0;
    std::int16_t RunMode = 0;
    std::int16_t RunWait = 0;
    std::string VbScript;
    std::string VbsHoldPlay;
    std::int16_t Confirm = 0;
    std::int16_t GetNbrLenEnforce = 0;
    std::string GetNbrLen_Min;
    std::string GetNbrLen_Max;
    std::string RecFile;
    std::string PathBlock;
    std::int16_t PlayTone = 0;
    std::string SayNbrType;
    std::string DbDatabase, DbUser, DbConnectString, DbSql;
    std::string strEmailAddrTo, strEmailSubject, strEmailMessageText, strEmailAttachmentFileName;
    std::int16_t iEmailAttachmentDeleteAfterSend = 0;
    std::string strEmailReturnAddress, strEmailReturnName, strEmailCC, strEmailBCC;
    std::int32_t lEmailSendRetries = 0;
    std::int32_t lEmailRetriesDelay = 0;
    std::string strEmailSendMethod_1, strEmailSmtpServ_1;
    std::int32_t lEmailSmtpPort_1 = 0;
    std::int16_t iEmailSmtpUseAuth_1 = 0;
    std::string strEmailSmtpAuthUser_1, strEmailSmtpAuthPassword_1;
    std::string strEmailSendMethod_2, strEmailSmtpServ_2;
    std::int32_t lEmailSmtpPort_2 = 0;
    std::int16_t iEmailSmtpUseAuth_2 = 0;
    std::string strEmailSmtpAuthUser_2, strEmailSmtpAuthPassword_2;
    std::string strTtsText;
    std::int16_t iTimeSwitch_Type = 0;
    std::string sTimeSwitch_DateTimeToTest;
    double dTimeSwitch_DateStart = 0; // day number (0 is 30 December 1899)
    double dTimeSwitch_DateEnd = 0;
    std::string sTimeSwitch_DaysSelected;
    std::int16_t iXferType = 0;
    std::string sXfer2ndLegLinesListFile;
    std::int16_t iXferBridgeCallsWhen = 0;
    std::string strDdeType, strDdeLinkTopic, strDdeLinkItem, strDdeCommand;
    std::array<std::string, 6> sDialPhone, sDialWelc, sDialScript, sDialVariables, sDialLineSelection;
    std::array<DialNumber, 6> sDialRetry{}, sDialDelay{};
    std::array<std::string, 6> sDialLineOptions;
    std::string sDncPhoneNumber, sDncMaxConnectTime, sDncEndConnectCode, sDncPlayWhileConnecting, sDncTimeWarningMsg,
        sDncTimeWarningPlayAt;
    std::string PagerType, PagerTelNbr, PagerId, PagerPassword, PagerMessage, PagerLineSelection;
    std::string ExprNewRV;
    std::int16_t ExprStoreRV = 0;
    std::int16_t ExprStoreInGlobalRV = 0;
    std::int32_t lPosX = 0;
    std::int32_t lPosY = 0;
    std::int16_t iFree = 0;
    std::int16_t iBoxIdx = 0;
    std::int16_t iNextHvm = 0;

    bool operator==(const HvmRecordT&) const = default;
};

using HvmRecord = HvmRecordT<StoreVariant::Engine>;
using DesignerHvmRecord = HvmRecordT<StoreVariant::Designer>;

// The setting that holds the key of protected scripts, and its default. The
// engine and the designer must use the same key, or neither reads the other's
// protected files.
inline constexpr const char* kProtectedKeySection = "Scripts";
inline constexpr const char* kProtectedKeyName = "ProtectedScriptKey";
inline constexpr const char* kDefaultProtectedScriptKey = "Osterby Halvern script text";

// The cipher of protected scripts, one byte at a time (see the source).
std::string EncipherText(std::string_view text, std::string_view key);
std::string DecipherText(std::string_view text, std::string_view key);

// Maps an older say-numbers type name to the one the number library uses;
// exact comparison, "Digits" for any name not in the table.
std::string SayNbrTypeName(const std::string& name);

// Finds a bracketed piece of text from the 1-based start position, counting
// nested "[" when the closing marker is "]". Returns the piece with both
// markers, trimmed of blanks, and sets the 1-based positions of its markers;
// empty text and 0, 0 when there is none. Searches ignore case.
std::string FindEnclosedText(std::int16_t start, const std::string& text, const std::string& openMarker,
                             const std::string& closeMarker, std::int16_t& openPos, std::int16_t& closePos);

// The last-modified time of a file as the default date-time text, as the
// loader stores it in sFileDateTime (the reload check compares the two).
// Empty when the file cannot be read. The path is in the system's form.
std::string FileDateTimeText(const std::string& path);

// The caller ids the loader knows: the engine is never asked for a password.
inline constexpr const char* kCallerEngine = "HVMULTI";
inline constexpr const char* kCallerDesigner = "HVGSD";

template <StoreVariant V>
class HvsStore {
public:
    using Module = HvmRecordT<V>;
    static constexpr std::int16_t kMaxHvs = 1000;
    static constexpr std::int16_t kMaxHvm = 30000;

    // Allocates both pools once and builds the free lists (MemStruct_Init).
    HvsStore();
    ~HvsStore();
    HvsStore(const HvsStore&) = delete;
    HvsStore& operator=(const HvsStore&) = delete;

    // --- settings the store uses ------------------------------------------
    TraceLogHooks log; // empty: nothing is logged
    std::string strBrandName = "Halvern"; // title of the loader's message boxes
    std::string sProgramVersion; // "major.minor" of the program (the build's by default)
    std::string sProtectedScriptKey = kDefaultProtectedScriptKey;

    // Takes the key of protected scripts from the settings file (a file-system
    // path): [Scripts] ProtectedScriptKey, the default when it is missing or blank.
    void LoadProtectedScriptKey(const std::string& settingsFile);

    // --- records ------------------------------------------------------------
    // Index 1..kMaxHvs / 1..kMaxHvm; another index raises ScriptValueError 9.
    HvsRecord& Hvs(std::int16_t index);
    const HvsRecord& Hvs(std::int16_t index) const;
    Module& Hvm(std::int16_t index);
    const Module& Hvm(std::int16_t index) const;

    std::int16_t iFirstFreeHvs = 0;
    std::int16_t iFirstFreeHvm = 0;
    std::int16_t iMaxHvsIdx = 0;
    std::array<std::string, 26> KeyActionNames; // slots 1 to 25

    // --- pools ----------------------------------------------------------------
    void MemStruct_Init();
    std::int16_t MemStructHvs_Get();
    void MemStructHvs_ClearHvs(std::int16_t index);
    void MemStructHvs_Free(std::int16_t& index);
    std::int16_t MemStructHvm_Get();
    void MemStructHvm_ClearHvm(std::int16_t index);
    void MemStructHvm_Free(std::int16_t& index);
    // The module records on the free list, walked from its head (0 when the
    // pool is full).
    std::int16_t MemStructHvm_CountFree() const;

    // --- loader -----------------------------------------------------------------
    // Loads a script file (path in the system's form; "path|module" loads the
    // path). Returns the script's index, or -1 (unusable path, no free
    // record), -4 (protected text does not decipher), -5 (wrong password),
    // -8 (no module), -10 (module pool exhausted, or an error while reading).
    std::int16_t HvsScriptLoad(QWidget* owner, const std::string& path, const std::string& callerId);
    // Applies one trimmed line to the script; takes further lines off the
    // remaining text for continued values and blocks. 0, or -1 when a section
    // line finds no free module record.
    std::int16_t ProcessHvsEntry(std::int16_t hvsIdx, std::int16_t& currentHvm, std::string_view line,
                                 std::string_view& remaining);
    // Returns a script and its modules to the pools unless lines use it.
    void HvsScriptFree(std::int16_t hvsIdx);

    // --- protected scripts --------------------------------------------------------
    std::string sScriptTextToSave;
    std::string sScriptPathToSave;
    std::int16_t iPasswordHvsIdx = 0;
    std::string sPasswordEntered;

    // Sets the script's password and writes sScriptTextToSave protected to
    // sScriptPathToSave, replacing the old file only once the new one is
    // complete; with the password "NOTSET" asks for a new password first.
    // True when the file was written.
    bool SaveProtectedScript(std::int16_t& hvsIdx, const std::string& password);
    // The password prompt of the loader (masked); leaves the answer in sPasswordEntered.
    void frmPswdDecrypt_Show();
    // The new-password prompt of the save (masked, and not modal: the caller
    // goes on while it is open); its OK saves the text and path set when it
    // was asked for (the latest, when asked again while open) with the typed
    // password. True when the file was written before the call returned (a
    // box answered at once).
    bool frmPassword_Show();

private:
    std::string KeyForCipher() const;
    // The new-password prompt's OK (no value: closed without OK).
    bool PasswordPromptAnswered(const std::optional<std::string>& answer);
    bool passwordPromptOpen_ = false;
    std::string pendingTextToSave_, pendingPathToSave_;
    void ReleaseScript(std::int16_t hvsIdx);
    void ClearModuleDates(Module& m);

    // Builds the never-used module records up to the index (see the source).
    void MaterializeHvm(std::int16_t index) const;
    // Sets the fields whose cleared value is not empty or 0.
    void SetClearedDefaults(Module& m);

    std::vector<HvsRecord> hvs_;
    // The module pool: room for every record, taken once; records 0..built-1
    // exist.
    struct Pool {
        void* memory = nullptr;
        std::size_t bytes = 0;
        Module* records = nullptr;
        std::size_t built = 0;
    };
    mutable Pool hvm_;
};

using ScriptStore = HvsStore<StoreVariant::Engine>;
using DesignerScriptStore = HvsStore<StoreVariant::Designer>;

extern template class HvsStore<StoreVariant::Engine>;
extern template class HvsStore<StoreVariant::Designer>;

} // namespace hvcommon
