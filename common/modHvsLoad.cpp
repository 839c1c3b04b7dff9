// The script reader: a script file into one script record and its chain of
// module records, and back to the pools.
#include <hvcommon/modHvsStore.h>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/HvTraceSink.h>
#include <hvcommon/HvsText.h>
#include <hvcommon/HvsValues.h>
#include <hvcommon/Prompts.h>
#include <hvcommon/modCommon.h>
#include <hvcommon/modLineText.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

namespace hvcommon {

using namespace hvstext;

namespace {

constexpr const char* kCrLf = "\r\n";

// How a key's value is read and where it goes.
enum class Kind : std::uint8_t {
    Special, // handled by its own rule (see Rule)
    Text, // trimmed text
    TextFirstN, // the first n characters after "=", trimmed
    Int16, // a number rounded to a 16-bit whole number
    Int16FirstN, // the same of the first n characters
    Int32,
    FlagOn, // true when the value begins with "ON"
    Slot, // trimmed text into argument slot n
    PlayFileN, // text into the slot named between key and "="
    DialText, // text into entry d (the one character after the key)
    DialNumber, // the retry and delay entries: text, or a number in the designer
    HeaderText, // text into the script record
    HeaderInt16,
    Ignore,
};

enum class Rule : std::uint8_t {
    None,
    Type,
    Position,
    DispSize,
    Txt,
    VbScript,
    GetNbrLenMax,
    EmailMessageText,
    DateStart,
    DateEnd,
    XferType,
    Replay,
    Version,
};

template <StoreVariant V>
struct KeyDef {
    using M = HvmRecordT<V>;
    std::string_view name;
    bool needsEq = false;
    Kind kind = Kind::Special;
    Rule rule = Rule::None;
    int n = 0;
    std::string M::*text = nullptr;
    std::int16_t M::*i16 = nullptr;
    std::int32_t M::*i32 = nullptr;
    std::array<std::string, 6> M::*dial = nullptr;
    std::array<typename M::DialNumber, 6> M::*dialNumber = nullptr;
    std::string HvsRecord::*htext = nullptr;
    std::int16_t HvsRecord::*hi16 = nullptr;
};

template <StoreVariant V>
struct KeyTable {
    using M = HvmRecordT<V>;
    using K = KeyDef<V>;
    std::vector<K> keys;
    // For each upper-cased first character, the rows (in table order) whose key begins with it.
    std::array<std::vector<std::uint8_t>, 256> byFirst;

    static K Special(std::string_view name, bool eq, Rule r) {
        K k;
        k.name = name, k.needsEq = eq, k.kind = Kind::Special, k.rule = r;
        return k;
    }
    static K Text(std::string_view name, std::string M::*f) {
        K k;
        k.name = name, k.needsEq = true, k.kind = Kind::Text, k.text = f;
        return k;
    }
    static K TextFirst(std::string_view name, std::string M::*f, int n) {
        K k = Text(name, f);
        k.kind = Kind::TextFirstN, k.n = n;
        return k;
    }
    static K I16(std::string_view name, std::int16_t M::*f, int firstN = 0) {
        K k;
        k.name = name, k.needsEq = true, k.kind = firstN ? Kind::Int16FirstN : Kind::Int16, k.i16 = f, k.n = firstN;
        return k;
    }
    static K I32(std::string_view name, std::int32_t M::*f) {
        K k;
        k.name = name, k.needsEq = true, k.kind = Kind::Int32, k.i32 = f;
        return k;
    }
    static K Flag(std::string_view name, std::int16_t M::*f) {
        K k = I16(name, f);
        k.kind = Kind::FlagOn;
        return k;
    }
    static K Slot(std::string_view name, int slot) {
        K k;
        k.name = name, k.needsEq = true, k.kind = Kind::Slot, k.n = slot;
        return k;
    }
    static K Dial(std::string_view name, std::array<std::string, 6> M::*f) {
        K k;
        k.name = name, k.needsEq = true, k.kind = Kind::DialText, k.dial = f;
        return k;
    }
    static K DialNum(std::string_view name, std::array<typename M::DialNumber, 6> M::*f) {
        K k;
        k.name = name, k.needsEq = true, k.kind = Kind::DialNumber, k.dialNumber = f;
        return k;
    }
    static K Header(std::string_view name, std::string HvsRecord::*f) {
        K k;
        k.name = name, k.kind = Kind::HeaderText, k.htext = f;
        return k;
    }

    KeyTable() {
        K playFile;
        playFile.name = "PlayFile", playFile.needsEq = true, playFile.kind = Kind::PlayFileN;
        K password;
        password.name = "Password", password.kind = Kind::Ignore;
        K startWithoutAnswer;
        startWithoutAnswer.name = "StartWithoutAnswer", startWithoutAnswer.kind = Kind::HeaderInt16;
        startWithoutAnswer.hi16 = &HvsRecord::StartWithoutAnswer;

        keys = {
            Special("Type", false, Rule::Type), // 1
            Special("Position", false, Rule::Position), // 2
            Special("DispSize", false, Rule::DispSize), // 3
            Special("Txt", false, Rule::Txt), // 4
            Special("VbScript", false, Rule::VbScript), // 5
            playFile, // 6
            Text("strTtsText", &M::strTtsText), // 7
            Text("RecFile", &M::RecFile), // 8
            Flag("Confirm", &M::Confirm), // 9
            TextFirst("SayNbrType", &M::SayNbrType, 100), // 10
            Slot("NumberToSay", 3), // 11
            Slot("ProgramToRun", 1), // 12
            Slot("RunHoldPlay", 2), // 13
            I16("RunMode", &M::RunMode, 2), // 14
            Slot("VbsFileToRun", 3), // 15
            I16("VbsWait", &M::RunWait, 2), // 16
            Slot("VbsHoldPlay", 2), // 17
            I16("RunWait", &M::RunWait, 2), // 18
            I16("Get Numbers", &M::GetNbrLenEnforce, 2), // 19
            Special("GetNbrLenMax", true, Rule::GetNbrLenMax), // 20
            Text("GetNbrLen_Min", &M::GetNbrLen_Min), // 21
            Text("GetNbrLen_Max", &M::GetNbrLen_Max), // 22
            I16("GetNbrLenEnforce", &M::GetNbrLenEnforce, 1), // 23
            Text("DbDatabase", &M::DbDatabase), // 24
            Text("DbUser", &M::DbUser), // 25
            Text("DbConnectString", &M::DbConnectString), // 26
            Text("strEmailAddrTo", &M::strEmailAddrTo), // 27
            Text("strEmailSubject", &M::strEmailSubject), // 28
            Special("strEmailMessageText", true, Rule::EmailMessageText), // 29
            Text("strEmailAttachmentFileName", &M::strEmailAttachmentFileName), // 30
            I16("iEmailAttachmentDeleteAfterSend", &M::iEmailAttachmentDeleteAfterSend), // 31
            Text("strEmailReturnAddress", &M::strEmailReturnAddress), // 32
            Text("strEmailReturnName", &M::strEmailReturnName), // 33
            Text("strEmailCC", &M::strEmailCC), // 34
            Text("strEmailBCC", &M::strEmailBCC), // 35
            I32("lEmailSendRetries", &M::lEmailSendRetries), // 36
            I32("lEmailRetriesDelay", &M::lEmailRetriesDelay), // 37
            Text("strEmailSendMethod_1", &M::strEmailSendMethod_1), // 38
            Text("strEmailSmtpServ_1", &M::strEmailSmtpServ_1), // 39
            I32("lEmailSmtpPort_1", &M::lEmailSmtpPort_1), // 40
            I16("iEmailSmtpUseAuth_1", &M::iEmailSmtpUseAuth_1), // 41
            Text("strEmailSmtpAuthUser_1", &M::strEmailSmtpAuthUser_1), // 42
            Text("strEmailSmtpAuthPassword_1", &M::strEmailSmtpAuthPassword_1), // 43
            Text("strEmailSendMethod_2", &M::strEmailSendMethod_2), // 44
            Text("strEmailSmtpServ_2", &M::strEmailSmtpServ_2), // 45
            I32("lEmailSmtpPort_2", &M::lEmailSmtpPort_2), // 46
            I16("iEmailSmtpUseAuth_2", &M::iEmailSmtpUseAuth_2), // 47
            Text("strEmailSmtpAuthUser_2", &M::strEmailSmtpAuthUser_2), // 48
            Text("strEmailSmtpAuthPassword_2", &M::strEmailSmtpAuthPassword_2), // 49
            I16("iTimeSwitch_Type", &M::iTimeSwitch_Type), // 50
            Text("sTimeSwitch_DateTimeToTest", &M::sTimeSwitch_DateTimeToTest), // 51
            Special("dTimeSwitch_DateStart", true, Rule::DateStart), // 52
            Special("dTimeSwitch_DateEnd", true, Rule::DateEnd), // 53
            Text("sTimeSwitch_DaysSelected", &M::sTimeSwitch_DaysSelected), // 54
            Slot("strXferDestExt", 1), // 55
            Special("iXferType", true, Rule::XferType), // 56
            Text("sXfer2ndLegLinesListFile", &M::sXfer2ndLegLinesListFile), // 57
            I16("iXferBridgeCallsWhen", &M::iXferBridgeCallsWhen), // 58
            Slot("sXferPlayWhileDialing", 2), // 59
            Slot("sXferAnnounceMsg", 3), // 60
            Slot("sXferOptions", 4), // 61
            Dial("sDialPhone", &M::sDialPhone), // 62
            Dial("sDialWelc", &M::sDialWelc), // 63
            Dial("sDialScript", &M::sDialScript), // 64
            Dial("sDialVariables", &M::sDialVariables), // 65
            Dial("sDialLineSelection", &M::sDialLineSelection), // 66
            Dial("sDialLineOptions", &M::sDialLineOptions), // 67
            DialNum("sDialRetry", &M::sDialRetry), // 68
            DialNum("sDialDelay ", &M::sDialDelay), // 69
            Slot("Expression", 1), // 70
            Text("ExprNewRV", &M::ExprNewRV), // 71
            I16("ExprStoreRV", &M::ExprStoreRV), // 72
            I16("ExprStoreInGlobalRV", &M::ExprStoreInGlobalRV), // 73
            Text("DbSql", &M::DbSql), // 74
            Text("PagerType", &M::PagerType), // 75
            Text("PagerTelNbr", &M::PagerTelNbr), // 76
            Text("PagerId", &M::PagerId), // 77
            Text("PagerPassword", &M::PagerPassword), // 78
            Text("PagerMessage", &M::PagerMessage), // 79
            Text("PagerLineSelection", &M::PagerLineSelection), // 80
            Flag("PlayTone", &M::PlayTone), // 81
            Special("Replay", true, Rule::Replay), // 82
            Text("strDdeType", &M::strDdeType), // 83
            Text("strDdeLinkTopic", &M::strDdeLinkTopic), // 84
            Text("strDdeLinkItem", &M::strDdeLinkItem), // 85
            Text("strDdeCommand", &M::strDdeCommand), // 86
            Special("Version", false, Rule::Version), // 87
            password, // 88
            Header("DefaultModuleDisplayHeight", &HvsRecord::DefaultModuleDisplayHeight), // 89
            Header("StartModule", &HvsRecord::StartModule), // 90
            Header("RunAtHangup", &HvsRecord::RunAtHangup), // 91
            startWithoutAnswer, // 92
            Header("CtmAsiName", &HvsRecord::CtmAsiName), // 93
        };
        for (std::size_t i = 0; i < keys.size(); ++i)
            byFirst[static_cast<unsigned char>(UpperChar(keys[i].name[0]))].push_back(static_cast<std::uint8_t>(i));
    }

    // The row (0-based) of the first key the line begins with, or -1.
    int Find(std::string_view line) const {
        if (line.empty()) return -1;
        for (std::uint8_t i : byFirst[static_cast<unsigned char>(UpperChar(line[0]))])
            if (IStartsWith(line, keys[i].name)) return i;
        return -1;
    }
};

template <StoreVariant V>
const KeyTable<V>& Keys() {
    static const KeyTable<V> table;
    return table;
}

bool EndsWithContinuation(std::string_view v) { return !v.empty() && (v.back() == '/' || v.back() == '\\'); }

// A value continued over the next lines while it ends with "/" or "\": that
// character becomes CR LF and the next line (trimmed when asked) goes on.
std::string ReadContinued(std::string_view value, std::string_view& remaining, bool trimNext) {
    std::string out;
    std::string_view cur = value;
    while (EndsWithContinuation(cur)) {
        out.append(cur.substr(0, cur.size() - 1));
        out += kCrLf;
        const std::string_view next = GetNextLineFromString(remaining);
        cur = trimNext ? TrimBlanks(next) : next;
    }
    out.append(cur);
    return out;
}

std::string ReadError(int err) {
    if (err == EACCES || err == EPERM) return "Permission denied";
    if (err == ENOENT) return "File not found";
    return "Path/File access error";
}

// The whole file in one read (a file that grows meanwhile is read on to its end).
std::string ReadWholeScript(const std::string& fsPath) {
    const int fd = ::open(fsPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(ReadError(errno));
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t used = 0;
    for (;;) {
        if (used == text.size()) text.resize(text.size() + 65536);
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            throw std::runtime_error("Path/File access error");
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(used);
    return text;
}

} // namespace

std::string FileDateTimeText(const std::string& path) {
    struct stat st {};
    if (::stat(ToFsPath(path).c_str(), &st) != 0) return {};
    std::tm tm{};
    const std::time_t t = st.st_mtime;
    if (!localtime_r(&t, &tm)) return {};
    return hvsval::DateTimeText(
        VbDateFromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec));
}

std::string FindEnclosedText(std::int16_t start, const std::string& text, const std::string& openMarker,
                             const std::string& closeMarker, std::int16_t& openPos, std::int16_t& closePos) {
    openPos = 0;
    closePos = 0;
    if (start < 1) return {};
    const std::size_t open = IFind(text, openMarker, static_cast<std::size_t>(start - 1));
    if (open == std::string::npos) return {};
    std::size_t close = IFind(text, closeMarker, open);
    if (close == std::string::npos) return {};
    if (closeMarker == "]") {
        std::size_t inner = text.find('[', open + 1);
        while (inner != std::string::npos && inner < close) {
            close = text.find(']', close + 1);
            if (close == std::string::npos) return {};
            inner = text.find('[', inner + 1);
        }
    }
    const std::size_t end = close + closeMarker.size();
    openPos = static_cast<std::int16_t>(open + 1);
    closePos = static_cast<std::int16_t>(close + 1);
    return std::string(TrimBlanks(std::string_view(text).substr(open, end - open)));
}

template <StoreVariant V>
std::int16_t HvsStore<V>::ProcessHvsEntry(std::int16_t hvsIdx, std::int16_t& currentHvm, std::string_view line,
                                          std::string_view& remaining) {
    if (line.empty()) return 0;

    // One step of the line's handling: an error is logged and the step has
    // no effect; the line's other steps still run. The number in the error
    // line is the key's row in the key table (200 and up: section lines).
    auto step = [&](int row, auto&& fn) {
        try {
            fn();
        } catch (const ScriptValueError& e) {
            log.TraceLogError(0,
                              "ProcessHvsEntry [" + MaskSecrets(line) + "] line=" + std::to_string(row) +
                                  ", err=" + std::to_string(e.number()) + ":" + e.what());
        } catch (const std::exception& e) {
            log.TraceLogError(0,
                              "ProcessHvsEntry [" + MaskSecrets(line) + "] line=" + std::to_string(row) +
                                  ", err=" + std::to_string(kErrInvalidCall) + ":" + e.what());
        }
    };
    auto module = [&]() -> Module& { return Hvm(currentHvm); };
    HvsRecord& script = Hvs(hvsIdx);

    // A section line opens the next module.
    if (line[0] == '[') {
        std::string title;
        step(200, [&] {
            const std::size_t close = line.find(']');
            if (close == std::string::npos) throw ScriptValueError(kErrInvalidCall);
            title = std::string(TrimBlanks(line.substr(1, close - 1)));
        });
        const std::int16_t m = MemStructHvm_Get();
        if (m < 0) return -1;
        if (currentHvm >= 1) {
            Hvm(currentHvm).iNextHvm = m;
        } else {
            script.iFirstHvm = m;
            if (script.StartModule.empty()) script.StartModule = title;
        }
        ++script.iHvmCount;
        script.iLastHvm = m;
        currentHvm = m;
        Module& mod = Hvm(m);
        mod.Title = title;
        mod.iOwnerHvsIdx = hvsIdx;
        return 0;
    }

    // The path block: this line and every following one, trimmed, up to a
    // line that begins with "Position=", which then sets the position.
    if (line.size() >= 3 && IStartsWith(line, "ON ")) {
        std::string block(line);
        std::string_view closing;
        while (!remaining.empty()) {
            const std::string_view next = TrimBlanks(GetNextLineFromString(remaining));
            if (IStartsWith(next, "Position=")) {
                closing = next;
                break;
            }
            block += kCrLf;
            block.append(next);
        }
        step(201, [&] {
            Module& mod = module();
            if (mod.PathBlock.empty())
                mod.PathBlock = std::move(block);
            else
                mod.PathBlock += kCrLf + block;
        });
        if (!closing.empty()) return ProcessHvsEntry(hvsIdx, currentHvm, closing, remaining);
        return 0;
    }

    const KeyTable<V>& table = Keys<V>();
    const int rowIndex = table.Find(line);
    if (rowIndex < 0) return 0;
    const KeyDef<V>& key = table.keys[static_cast<std::size_t>(rowIndex)];
    const int row = rowIndex + 1;
    const std::size_t eq = line.find('=');
    if (key.needsEq && eq == std::string::npos) return 0;
    const std::string_view lineView = line;
    // The text after the first "=" (the whole line when there is none).
    const std::string_view after = eq == std::string::npos ? lineView : lineView.substr(eq + 1);
    const std::string_view value = TrimBlanks(after);

    switch (key.kind) {
    case Kind::Text: step(row, [&] { module().*key.text = std::string(value); }); return 0;
    case Kind::TextFirstN:
        step(row, [&] { module().*key.text = std::string(TrimBlanks(after.substr(0, key.n))); });
        return 0;
    case Kind::Int16:
        step(row, [&] {
            const std::int16_t v = hvsval::ToInt16(value);
            module().*key.i16 = v;
        });
        return 0;
    case Kind::Int16FirstN:
        step(row, [&] {
            const std::int16_t v = hvsval::ToInt16(after.substr(0, key.n));
            module().*key.i16 = v;
        });
        return 0;
    case Kind::Int32:
        step(row, [&] {
            const std::int32_t v = hvsval::ToInt32(value);
            module().*key.i32 = v;
        });
        return 0;
    case Kind::FlagOn:
        step(row, [&] { module().*key.i16 = Upper(TrimBlanks(after.substr(0, 2))) == "ON" ? -1 : 0; });
        return 0;
    case Kind::Slot:
        step(row, [&] { module().strPlayFile[static_cast<std::size_t>(key.n)] = std::string(value); });
        return 0;
    case Kind::PlayFileN: {
        const std::size_t keyLen = key.name.size();
        step(row, [&] {
            const std::int16_t n = hvsval::ToInt16(hvsval::LeadingNumber(lineView.substr(keyLen, eq - keyLen)));
            if (n >= 1 && n <= 10) module().strPlayFile[static_cast<std::size_t>(n)] = std::string(value);
        });
        return 0;
    }
    case Kind::DialText:
    case Kind::DialNumber: {
        const std::size_t keyLen = key.name.size();
        std::int16_t d = 0;
        step(row, [&] { d = hvsval::ToInt16(lineView.substr(keyLen, 1)); });
        step(row, [&] {
            if (d < 0 || d > 5) throw ScriptValueError(kErrSubscript);
            const auto slot = static_cast<std::size_t>(d);
            if (key.kind == Kind::DialText) {
                (module().*key.dial)[slot] = std::string(value);
            } else if constexpr (V == StoreVariant::Designer) {
                const std::int16_t v = hvsval::ToInt16(value);
                (module().*key.dialNumber)[slot] = v;
            } else {
                (module().*key.dialNumber)[slot] = std::string(value);
            }
        });
        return 0;
    }
    case Kind::HeaderText: script.*key.htext = std::string(value); return 0;
    case Kind::HeaderInt16: step(row, [&] { script.*key.hi16 = hvsval::ToInt16(value); }); return 0;
    case Kind::Ignore: return 0;
    case Kind::Special: break;
    }

    switch (key.rule) {
    case Rule::Type:
        step(row, [&] {
            Module& mod = module();
            mod.Type = std::string(value);
            if (IEquals(value, "Make Call")) mod.Type = "Phone Message";
            if (IEquals(value, "Transfer Call")) {
                mod.ReplayCount = 2;
                mod.ReplayPause = 1;
            }
        });
        break;
    case Rule::Position: {
        const std::size_t comma = value.find(',');
        const std::string_view xs = comma == std::string_view::npos ? std::string_view{} : value.substr(0, comma);
        const std::string_view ys = comma == std::string_view::npos ? value : value.substr(comma + 1);
        step(row, [&] {
            const std::int32_t x = hvsval::ToInt32(hvsval::LeadingNumber(xs));
            module().lPosX = x < 0 ? 0 : x;
        });
        step(row, [&] {
            const std::int32_t y = hvsval::ToInt32(hvsval::LeadingNumber(ys));
            module().lPosY = y < 0 ? 0 : y;
        });
        break;
    }
    case Rule::DispSize:
        step(row, [&] {
            const std::int16_t v = hvsval::ToInt16(hvsval::LeadingNumber(value));
            module().DispSize = v;
        });
        break;
    case Rule::Txt: {
        const std::string text = ReadContinued(value, remaining, true);
        step(row, [&] { module().Txt += text; });
        break;
    }
    case Rule::EmailMessageText: {
        std::string text = ReadContinued(value, remaining, true);
        step(row, [&] { module().strEmailMessageText = std::move(text); });
        break;
    }
    case Rule::VbScript: {
        if (EndsWithContinuation(value)) {
            const std::string text = ReadContinued(value, remaining, false) + kCrLf;
            step(row, [&] {
                Module& mod = module();
                mod.VbScript = std::string(TrimBlanks(mod.VbScript + text));
            });
            break;
        }
        // Block form: every line as it stands up to "VbsHoldPlay=" or "Position=".
        std::string text = value.empty() ? std::string() : std::string(value) + kCrLf;
        std::string_view closing;
        while (!remaining.empty()) {
            const std::string_view next = GetNextLineFromString(remaining);
            if (IStartsWith(next, "VbsHoldPlay=") || IStartsWith(next, "Position=")) {
                closing = next;
                break;
            }
            text.append(next);
            text += kCrLf;
        }
        step(row, [&] { module().VbScript = std::move(text); });
        if (IStartsWith(closing, "VbsHoldPlay=")) {
            const std::string holdPlay(TrimBlanks(closing.substr(closing.find('=') + 1)));
            step(row, [&] { module().VbsHoldPlay = holdPlay; });
        } else if (!closing.empty()) {
            return ProcessHvsEntry(hvsIdx, currentHvm, closing, remaining);
        }
        break;
    }
    case Rule::GetNbrLenMax:
        step(row, [&] {
            Module& mod = module();
            mod.GetNbrLen_Max = std::string(value);
            if (mod.GetNbrLenEnforce == 2) mod.GetNbrLen_Min = std::string(value);
        });
        break;
    case Rule::DateStart:
        // Text that is no date gives the date zero; nothing of this key is logged.
        try {
            double d = 0;
            try {
                d = hvsval::ToDate(value);
            } catch (const ScriptValueError&) {
                d = 0;
            }
            module().dTimeSwitch_DateStart = d;
        } catch (const std::exception& e) {
            TraceToSink("ProcessHvsEntry [" + MaskSecrets(line) + "] ignored: " + e.what());
        }
        break;
    case Rule::DateEnd:
        step(row, [&] {
            const double d = hvsval::ToDate(value);
            module().dTimeSwitch_DateEnd = d;
        });
        break;
    case Rule::XferType:
        step(row, [&] {
            std::int16_t t = hvsval::ToInt16(value);
            switch (t) {
            case 0: t = 11; break;
            case 1: t = 13; break;
            case 2: t = 21; break;
            case 3: t = 23; break;
            case 5: t = 31; break;
            default: break;
            }
            module().iXferType = t;
        });
        break;
    case Rule::Replay: {
        const std::size_t comma = lineView.find(',', eq + 1);
        if (comma == std::string_view::npos) break;
        step(row, [&] {
            const auto v = hvsval::ToInt16(hvsval::Floor(hvsval::ToDouble(lineView.substr(eq + 1, comma - eq - 1))));
            module().ReplayCount = v;
        });
        step(row, [&] {
            const auto v = hvsval::ToInt16(hvsval::Floor(hvsval::ToDouble(lineView.substr(comma + 1, 3))));
            module().ReplayPause = v;
        });
        break;
    }
    case Rule::Version:
        script.Version = std::string(value);
        if (ICompare(script.Version, sProgramVersion) > 0)
            MsgBox(std::string("This HVS file was saved using") + kCrLf + "version " + script.Version + " of Halvern.",
                   vbOKOnly, strBrandName);
        break;
    case Rule::None: break;
    }
    return 0;
}

template <StoreVariant V>
void HvsStore<V>::ReleaseScript(std::int16_t hvsIdx) {
    HvsRecord& s = Hvs(hvsIdx);
    std::int16_t m = s.iFirstHvm;
    s.iFirstHvm = -1;
    s.iHvmCount = 0;
    while (m > 0) {
        const std::int16_t next = Hvm(m).iNextHvm;
        MemStructHvm_Free(m);
        m = next;
    }
    MemStructHvs_Free(hvsIdx);
}

template <StoreVariant V>
void HvsStore<V>::HvsScriptFree(std::int16_t hvsIdx) {
    log.TraceLog(5, 0, "      HvsScriptFree [" + std::to_string(hvsIdx) + "]");
    HvsRecord& s = Hvs(hvsIdx);
    if (s.iLinesStartingHere != 0) return;
    s.DefaultModuleDisplayHeight = "long";
    s.StartModule.clear();
    s.RunAtHangup.clear();
    s.sPath.clear();
    s.CtmAsiName.clear();
    ReleaseScript(hvsIdx);
}

template <StoreVariant V>
std::int16_t HvsStore<V>::HvsScriptLoad([[maybe_unused]] QWidget* owner, const std::string& pathIn,
                                        const std::string& callerId) {
    // The message boxes and the prompt go through the dialog seam, which
    // places them itself; the owner window is not needed for that.
    const std::string path = pathIn.substr(0, pathIn.find('|'));

    std::string fsPath;
    try {
        bool usable = !path.empty() && path.find('*') == std::string::npos && path.back() != '\\' && path.back() != '/';
        if (usable) {
            fsPath = ToFsPath(path);
            std::error_code ec;
            usable = std::filesystem::is_regular_file(fsPath, ec);
        }
        if (!usable) {
            log.TraceLog(2, 0, "load  cannot load script [" + path + "]");
            return -1;
        }
    } catch (const std::exception& e) {
        TraceToSink("HvsScriptLoad [" + path + "] cannot use the path: " + e.what());
        return -1;
    }

    log.TraceLog(2, -1, "load  start [" + path + "]");
    const std::int16_t idx = MemStructHvs_Get();
    if (idx < 0) return -1;

    int stepNo = 4;
    try {
        {
            HvsRecord& s = Hvs(idx);
            s.sPath = path;
            s.sFileDateTime = FileDateTimeText(path);
            s.iLinesStartingHere = 0;
            std::string fileName;
            s.sFolder = SplitPath(path, fileName);
        }
        std::int16_t currentHvm = -1;

        // The whole file, plain or protected; nothing is cut.
        stepNo = 6;
        const bool isProtected = path.size() >= 4 && IEquals(std::string_view(path).substr(path.size() - 4), ".HVP");
        std::string text = ReadWholeScript(fsPath);

        stepNo = 7;
        const bool traceMe = IFind(path, "TraceMe.hvs") != std::string::npos;
        if (traceMe) {
            // Secrets stay out of the log: password values are hidden, and a
            // protected file's enciphered text is not written at all.
            const std::string shown =
                isProtected ? "(protected text of " + std::to_string(text.size()) + " bytes)" : MaskSecretsInText(text);
            log.TraceLog(5, 0,
                         std::string("      read in file START") + kCrLf + shown + kCrLf + "      read in file END");
            log.TraceLog(5, 0, "      read in file END2");
        }

        if (isProtected) {
            stepNo = 8;
            const bool engine = IEquals(callerId, kCallerEngine);
            if (!engine) frmPswdDecrypt_Show();
            std::string plain = DecipherText(text, KeyForCipher());
            if (!IStartsWith(plain, "Version=")) {
                MsgBox("Decrypt Error.", vbOKOnly, strBrandName);
                ReleaseScript(idx);
                return -4;
            }
            // "Version=5.0" CR LF "Password=": the password from the 23rd
            // character to the end of its line (one earlier after a bare LF).
            const std::size_t from = plain.size() > 11 && plain[11] == '\n' ? 21 : 22;
            std::string password;
            if (plain.size() > from) {
                std::size_t end = plain.find('\n', from);
                if (end == std::string::npos) end = plain.size();
                if (end > from && plain[end - 1] == '\r' && end < plain.size()) --end;
                password = plain.substr(from, std::min<std::size_t>(end - from, 1000));
            }
            if (!engine && Upper(password) != Upper(sPasswordEntered)) {
                MsgBox("Wrong password for this protected script.", vbOKOnly, strBrandName);
                ReleaseScript(idx);
                return -5;
            }
            Hvs(idx).Password = password;
            text = std::move(plain);
        }

        stepNo = 9;
        if (traceMe) log.TraceLog(5, 0, "load  3 Len(strWholeFile)=" + std::to_string(text.size()));

        stepNo = 10;
        std::string_view remaining(text);
        while (!remaining.empty()) {
            if (traceMe) log.TraceLog(5, 0, "load  4 Len(strWholeFile)=" + std::to_string(remaining.size()));
            const std::string_view raw = GetNextLineFromString(remaining);
            if (traceMe) log.TraceLog(5, 0, "load  GetNextLineFromString => [" + MaskSecrets(raw) + "]");
            const std::string_view line = TrimBlanks(raw);
            if (traceMe) log.TraceLog(5, 0, "load  ProcessHvsEntry call [" + MaskSecrets(line) + "]");
            if (ProcessHvsEntry(idx, currentHvm, line, remaining) < 0) {
                // The module pool ran out: no error was raised.
                ReleaseScript(idx);
                log.TraceLogError(0, "HvsScriptLoad [" + path + "], line=0, err=");
                return -10;
            }
        }

        stepNo = 11;
        HvsRecord& s = Hvs(idx);
        if (s.iFirstHvm < 0) {
            log.TraceLog(5, 0, "load  no module specifications detected in script. script load failed.");
            ReleaseScript(idx);
            return -8;
        }

        stepNo = 12;
        bool found = false;
        for (std::int16_t m = s.iFirstHvm; m > 0; m = Hvm(m).iNextHvm) {
            if (IEquals(Hvm(m).Title, s.StartModule)) {
                found = true;
                break;
            }
        }
        if (!found) {
            log.TraceLog(5, 0, "load  start module not found. setting to first module in script.");
            s.StartModule = Hvm(s.iFirstHvm).Title;
        }
    } catch (const std::exception& e) {
        ReleaseScript(idx);
        log.TraceLogError(0, "HvsScriptLoad [" + path + "], line=" + std::to_string(stepNo) + ", err=" + e.what());
        return -10;
    }

    log.TraceLog(2, -1, "load  end");
    return idx;
}

#define HV_LOADER_MEMBERS(V)                                                                                           \
    template std::int16_t HvsStore<V>::ProcessHvsEntry(std::int16_t, std::int16_t&, std::string_view,                  \
                                                       std::string_view&);                                             \
    template void HvsStore<V>::ReleaseScript(std::int16_t);                                                            \
    template void HvsStore<V>::HvsScriptFree(std::int16_t);                                                            \
    template std::int16_t HvsStore<V>::HvsScriptLoad(QWidget*, const std::string&, const std::string&);

HV_LOADER_MEMBERS(StoreVariant::Engine)
HV_LOADER_MEMBERS(StoreVariant::Designer)

} // namespace hvcommon
