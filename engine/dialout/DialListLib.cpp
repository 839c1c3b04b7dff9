#include "dialout/DialListLib.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvEvents.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/VmTagText.h>
#include <hvdb/DbError.h>
#include <vbrt/Convert.h>
#include <vbrt/Dates.h>
#include <vbrt/Error.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>

#include "dialout/srLibDialout.h"
#include "dispatch/modAnswer.h"
#include "line/LineCall.h"
#include "line/LineContext.h"
#include "line/ProcGuard.h"

namespace engine {

namespace {

using callflow::N;
namespace fs = std::filesystem;

std::string Upper(const std::string& s) { return vbrt::UCase(s); }

const char* const kDropFiles[][2] = {{"data\\DialListNew.txt", "txt"},
                                     {"data\\DialListNew.xml", "xml"},
                                     {"data\\OutDial_New.txt", "txt"},
                                     {"data\\OutDial_New.xml", "xml"}};

// A date and time read as the system reads it, as YYMMDDHHNN; 0 when the
// text is no date.
std::int64_t QueueTimeOfText(const std::string& text) {
    const std::optional<double> d = vbrt::parseDate(vbrt::Trim(text), vbrt::Year(hvcommon::Clock::Now()));
    return d ? QueueTimeOf(*d) : 0;
}

// The text between <tag> and the next </tag> after it, in any case.
std::string Child(const std::string& xml, const char* tag) { return hvcommon::GetXmlTagValue(xml, tag); }

// A whole number of a text; false when it is none.
template <typename T>
bool ToNumber(const std::string& text, T& out) {
    try {
        if constexpr (sizeof(T) == 2)
            out = vbrt::CInt(text);
        else
            out = vbrt::CLng(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A file whose last change is under a second old may still be written.
bool StillBeingWritten(const std::string& fsPath) {
    std::error_code ec;
    const auto t = fs::last_write_time(fsPath, ec);
    if (ec) return true;
    return fs::file_time_type::clock::now() - t < std::chrono::seconds(1);
}

std::string WorkName(const std::string& fsPath) { return fsPath + ".import"; }

// A drop file is a plain file: a folder of that name is no drop file and
// is left where it is.
bool PlainFile(const std::string& fsPath) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(fsPath, ec));
}

// Renames an entry to "<drop file>.failed-<yyyymmddhhnnss>", where the site
// finds it, so that it never stands in the way of the next drop file of that
// name; the new name, or "" (with its error line) when it cannot be renamed.
std::string MoveAside(HvEngine& e, const std::string& entry, const std::string& drop) {
    const hvcommon::VbDateParts t = hvcommon::VbDateToParts(hvcommon::Clock::Now());
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    std::string aside = drop + ".failed-" + stamp;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n)
        aside = drop + ".failed-" + stamp + "-" + std::to_string(n);
    fs::rename(entry, aside, ec);
    if (!ec) return aside;
    e.TraceLogError(0, "dial  " + entry + " could not be set aside (" + ec.message() + ")");
    return "";
}

// An entry of a drop file's or work file's name that is no plain file (a
// folder of the work file's name, a symbolic link, a pipe) is never read or
// followed: it is set aside with an error line, so that the next drop file
// of that name is taken. False when it could not be moved.
bool SetAsideNoPlainFile(HvEngine& e, const std::string& entry, const std::string& drop) {
    const std::string aside = MoveAside(e, entry, drop);
    if (aside.empty()) return false;
    e.TraceLogError(0, "dial  " + entry + " is no plain file, skipped; it is kept as " + aside);
    return true;
}

// Claims a drop file for import: the work file left by an earlier import
// that did not finish, else the drop file renamed to the work name. "" when
// there is nothing to import now.
std::string ClaimDropFile(HvEngine& e, const std::string& fsPath) {
    std::error_code ec;
    const std::string work = WorkName(fsPath);
    if (PlainFile(work)) return work;
    if (fs::exists(fs::symlink_status(work, ec)) && !SetAsideNoPlainFile(e, work, fsPath)) return "";
    const fs::file_status drop = fs::symlink_status(fsPath, ec);
    if (!fs::exists(drop)) return "";
    if (fs::is_directory(drop)) {
        e.TraceLog(11, -1, "dial  " + fsPath + " is no plain file, skipped");
        return "";
    }
    if (!fs::is_regular_file(drop)) {
        SetAsideNoPlainFile(e, fsPath, fsPath);
        return "";
    }
    if (StillBeingWritten(fsPath)) {
        e.TraceLog(11, -1, "dial  " + fsPath + " changed in the last second, left for the next pick-up");
        return "";
    }
    fs::rename(fsPath, work, ec);
    if (ec) {
        e.TraceLog(2, 0, "dial  " + fsPath + " could not be claimed (" + ec.message() + "), left for later");
        return "";
    }
    return work;
}

// A claimed file whose import failed as a whole is set aside.
void SetAside(HvEngine& e, const std::string& work) {
    const std::string aside = MoveAside(e, work, work.substr(0, work.size() - 7));
    if (!aside.empty())
        e.TraceLogError(0, "dial  drop file import failed, nothing of it stored; the file is kept as " + aside);
}

// How the queue took one entry.
enum class Stored { Yes, Refused, Later, Failed };

// What an insert's error number says: the entry's values were refused, the
// queue is held by another writer for now, or the store fails as a whole.
Stored StoreFailure(long number) {
    switch (number) {
    case hvdb::kErrValidationRule:
    case hvdb::kErrValueTooLarge:
    case hvdb::kErrDuplicateValue:
    case hvdb::kErrNullNotAllowed:
    case hvdb::kErrTypeMismatch:
    case hvdb::kErrRelatedRecordRequired: return Stored::Refused;
    case hvdb::kErrCurrentlyLocked:
    case hvdb::kErrFileInUse: return Stored::Later;
    default: return Stored::Failed;
    }
}

// The entries of a claimed file stored in one transaction. An entry the
// queue refuses is skipped with its error line; a failure of the store
// itself stores nothing of the file, which then waits for the next pick-up
// when another writer holds the queue, and is set aside otherwise. The work
// file goes once its entries are stored.
template <typename Each>
std::int32_t ImportClaimed(HvEngine& e, const std::string& work, Each&& eachEntry) {
    DialoutState& d = Dialout(e);
    e.TraceLog(1, 0, "Loading from " + work.substr(0, work.size() - 7));
    std::ifstream in(work, std::ios::binary);
    std::stringstream buf;
    if (in) buf << in.rdbuf();
    if (!in || in.bad()) {
        e.TraceLogError(0, "dial  " + work + " could not be read");
        SetAside(e, work);
        return -2;
    }
    in.close();
    const bool ownBatch = !d.queue.InBatch();
    if (ownBatch) {
        if (auto b = d.queue.BeginBatch(); !b) {
            e.TraceLogError(0, "dial  drop file import could not begin [" + b.error() + "], kept for later");
            return -2;
        }
    }
    std::int32_t count = 0;
    Stored failed = Stored::Yes;
    eachEntry(buf.str(), count, failed);
    if (failed == Stored::Yes && ownBatch) {
        if (auto c = d.queue.CommitBatch(); !c) {
            e.TraceLogError(0, "dial  drop file import could not be stored [" + c.error() + "]");
            failed = Stored::Failed;
        }
    }
    if (failed != Stored::Yes) {
        if (ownBatch) d.queue.RollbackBatch();
        if (failed == Stored::Later)
            e.TraceLog(1, 0, "dial  drop file import failed, nothing of it stored; kept for the next pick-up");
        else
            SetAside(e, work);
        return -2;
    }
    e.TraceLog(1, 0, "Loaded " + N(count) + " entries.");
    std::error_code ec;
    fs::remove(work, ec);
    if (ec) e.TraceLog(1, 0, "dial  " + work + " could not be removed (" + ec.message() + ")");
    return count;
}

// Inserts staging record 1: stored, refused for its values (the entry is
// skipped), or a failure of the store (the import then stores nothing).
Stored InsertStaged(HvEngine& e, const char* loader) {
    ProcGuard g(loader);
    bool converted = true;
    return g.Run(
        [&] {
            try {
                DialListDb_InsertEntry(e, 1);
            } catch (const vbrt::VbError&) {
                converted = false; // a value out of its column's range
                throw;
            }
            return Stored::Yes;
        },
        [&](const std::string& err) {
            e.TraceLogError(0, g.Name() + " " + err);
            const Stored how = converted ? StoreFailure(Dialout(e).queue.LastErrorNumber()) : Stored::Refused;
            if (how == Stored::Refused) e.TraceLog(2, 0, "dial  drop file entry refused by the queue, skipped");
            return how;
        });
}

// Today's two-letter day code.
std::string DayCode(double now) {
    static const char* const kDays[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    return kDays[(vbrt::Weekday(now) + 6) % 7];
}

std::string Placeholders(std::string s) {
    s = vbrt::Replace(s, "&quote&", "'");
    s = vbrt::Replace(s, "&wildcard_any&", "%");
    return s;
}

// A leading "SELECT TOP n" of a prefix becomes "SELECT" with "LIMIT n" at
// the end of the statement.
std::string TakeTop(std::string& prefix) {
    const std::string t = vbrt::Trim(prefix);
    if (Upper(t.substr(0, 6)) != "SELECT") return "";
    std::string rest = vbrt::LTrim(t.substr(6));
    if (Upper(rest.substr(0, 4)) != "TOP ") return "";
    rest = vbrt::LTrim(rest.substr(4));
    std::size_t n = 0;
    while (n < rest.size() && std::isdigit(static_cast<unsigned char>(rest[n]))) ++n;
    if (n == 0) return "";
    prefix = "SELECT " + rest.substr(n);
    return rest.substr(0, n);
}

} // namespace

void DialListInit(HvEngine& e) {
    DialListDb_CreateWrkSpaceAndOpen(e);
    DialListLoadNewFiles(e);
}

std::int16_t DialListLoadNewFiles(HvEngine& e) {
    DialoutState& d = Dialout(e);
    if (d.loadingDropFiles) return 0;
    d.loadingDropFiles = true;
    for (const auto& f : kDropFiles) {
        const std::string path = hvcommon::ToFsPath(hvcommon::ProgramFolder() + "\\" + f[0]);
        if (std::string(f[1]) == "txt")
            DialListLoadFileTXT(e, path);
        else
            DialListLoadFileXML(e, path);
    }
    d.loadingDropFiles = false;
    return 0;
}

std::int32_t DialListLoadFileTXT(HvEngine& e, const std::string& fsPath) {
    const std::string work = ClaimDropFile(e, fsPath);
    if (work.empty()) return -1;
    return ImportClaimed(e, work, [&](const std::string& text, std::int32_t& count, Stored& failed) {
        std::size_t i = 0;
        while (i < text.size() && failed == Stored::Yes) {
            std::size_t end = text.find_first_of("\r\n", i);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(i, end - i);
            i = end;
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
            if (line.empty()) continue;
            if (DialListParseInputTXT(e, line) != 1) {
                e.TraceLog(2, 0, "dial  drop file line skipped [" + line + "]");
                continue;
            }
            const Stored how = InsertStaged(e, "DialListLoadFileTXT");
            if (how == Stored::Yes)
                ++count;
            else if (how != Stored::Refused)
                failed = how;
        }
    });
}

std::int32_t DialListLoadFileXML(HvEngine& e, const std::string& fsPath) {
    const std::string work = ClaimDropFile(e, fsPath);
    if (work.empty()) return -1;
    return ImportClaimed(e, work, [&](const std::string& text, std::int32_t& count, Stored& failed) {
        std::int32_t pos = 1;
        while (failed == Stored::Yes) {
            const std::int32_t before = pos;
            const std::string entry = hvcommon::GetXmlSection(text, pos, "OutDialEntry");
            if (pos == before) break; // no entry left, or one not closed
            if (DialListParseInputXML(e, entry) > 0) {
                const Stored how = InsertStaged(e, "DialListLoadFileXML");
                if (how == Stored::Yes)
                    ++count;
                else if (how != Stored::Refused)
                    failed = how;
            } else {
                e.TraceLog(2, 0, "dial  drop file entry skipped [" + entry + "]");
            }
            ++pos;
        }
    });
}

bool PhoneNumberAcceptable(const std::string& number) {
    for (const unsigned char c : number)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

std::int16_t DialListParseInputTXT(HvEngine& e, std::string& line) {
    // Commas between double quotes are kept as "P" until the insert.
    std::size_t q1 = line.find('"');
    while (q1 != std::string::npos) {
        const std::size_t q2 = line.find('"', q1 + 1);
        if (q2 == std::string::npos) break;
        for (std::size_t k = q1; k <= q2; ++k)
            if (line[k] == ',') line[k] = 'P';
        q1 = line.find('"', q2 + 1);
    }
    std::vector<std::string> f;
    std::size_t i = 0;
    while (f.size() < 8) {
        const std::size_t c = line.find(',', i);
        if (c == std::string::npos) break;
        f.push_back(line.substr(i, c - i));
        i = c + 1;
    }
    f.push_back(line.substr(i));
    if (f.size() < 6) return -1;
    const std::string& script = f[5];
    const bool ok = Upper(vbrt::Right(script, 4)) == ".WAV" || vbrt::LCase(script).find(".hvs") != std::string::npos ||
        vbrt::LCase(script).find(".hvp") != std::string::npos ||
        script.find("NEWEST_VOICEMAIL_MESSAGE") != std::string::npos ||
        script.find("DIAL_PAGER_PET") != std::string::npos || script.find("DIAL_PAGER_NUMERIC") != std::string::npos;
    if (!ok) return -1;
    if (!PhoneNumberAcceptable(f[1])) {
        e.TraceLog(2, 0, "dial  drop file number refused: it holds control characters");
        return -1;
    }
    DialListEntryClear(e, 1);
    DialListEntry& r = Dialout(e).entries[1];
    r.DayTimeStart = 0;
    r.DayTimeStop = 2359;
    r.DaysCallAllowed = "MoTuWeThFrSaSu";
    r.Priority = 1;
    r.AnswerTimeout = 90;
    if (vbrt::Trim(f[0]) != "0") r.ActivateTime = QueueTimeOfText(f[0]);
    r.PhoneNumber = f[1];
    ToNumber(f[2], r.CallRetriesLeft);
    ToNumber(f[3], r.DelayBetweenRetries);
    r.AnnounceMessage = f[4];
    r.Script = f[5];
    r.OnAnswerMachine = f.size() > 6 && !f[6].empty() ? f[6] : r.Script;
    r.RV = f.size() > 7 ? f[7] : "";
    r.EscalationCalls = f.size() > 8 ? f[8] : "";
    r.sQueueSource = "TXT";
    if (r.RV.empty()) r.RV = " ";
    if (r.EscalationCalls.empty()) r.EscalationCalls = " ";
    return 1;
}

std::int16_t DialListParseInputXML(HvEngine& e, const std::string& xml) {
    e.TraceLog(5, 0, "      DialListParseInputXML start");
    if (xml.empty()) {
        e.TraceLog(5, 0, "      sInXml is empty");
        return -1;
    }
    std::string main = xml, escalation;
    const std::size_t at = vbrt::LCase(xml).find("<escalation>");
    if (at != std::string::npos) {
        main = xml.substr(0, at);
        std::int32_t pos = 1;
        escalation = hvcommon::GetXmlSection(xml, pos, "Escalation");
    }
    DialListEntryClear(e, 1);
    DialListEntry& r = Dialout(e).entries[1];
    r.PhoneNumber = Child(main, "PhoneNumber");
    if (r.PhoneNumber.empty()) {
        e.TraceLog(5, 0, "dial  DialListParseInputXML no <PhoneNumber> in [" + xml + "]");
        return -1;
    }
    if (!PhoneNumberAcceptable(r.PhoneNumber)) {
        e.TraceLog(2, 0, "dial  drop file number refused: it holds control characters");
        return -1;
    }
    r.CallerId = Child(main, "CallerId");
    const std::string callTime = Child(main, "CallTime");
    const double now = hvcommon::Clock::Now();
    if (callTime.empty()) {
        r.ActivateTime = QueueTimeOf(now);
    } else if (vbrt::LCase(vbrt::Trim(callTime).substr(0, 3)) == "now") {
        double minutes = 0;
        if (const std::size_t plus = callTime.find('+'); plus != std::string::npos)
            minutes = std::round(vbrt::Val(callTime.substr(plus + 1)));
        r.ActivateTime = QueueTimeOf(now + minutes * kMinute);
    } else {
        r.ActivateTime = QueueTimeOfText(callTime);
    }
    ToNumber(Child(main, "DayTimeStart"), r.DayTimeStart);
    ToNumber(Child(main, "DayTimeStop"), r.DayTimeStop);
    if (r.DayTimeStart >= r.DayTimeStop) r.DayTimeStop = 2359;
    r.DaysCallAllowed = Child(main, "DaysCallAllowed");
    if (r.DaysCallAllowed.empty()) r.DaysCallAllowed = "MoTuWeThFrSaSu";
    r.LineSelection = Child(main, "LineSelection");
    ToNumber(Child(main, "Priority"), r.Priority);
    if (r.Priority < 0) r.Priority = 0;
    r.AnnounceMessage = Child(main, "AnnounceMessage");
    r.Script = Child(main, "OnAnswer");
    r.OnAnswerMachine = Child(main, "OnAnswerMachine");
    if (r.OnAnswerMachine.empty()) r.OnAnswerMachine = r.Script;
    ToNumber(Child(main, "AnswerTimeout"), r.AnswerTimeout);
    if (r.AnswerTimeout == 0) r.AnswerTimeout = 60;
    if (r.AnswerTimeout < 10) r.AnswerTimeout = 10;
    const std::string retries = Child(main, "CallRetries");
    if (!retries.empty()) ToNumber(retries, r.CallRetriesLeft);
    const std::string delay = Child(main, "RetryDelay");
    if (!delay.empty()) ToNumber(delay, r.DelayBetweenRetries);
    r.RV = Child(main, "RV");
    r.OnNotConnected = Child(main, "OnNotConnected");
    r.EscalationCalls = escalation;
    r.sQueueSource.clear();
    return 1;
}

DueCallQuery DialListDbFindDueCallForLine_BuildSQL(HvEngine& e, std::int16_t& device, const std::string& engineName) {
    const bool ado = engineName == "ADO";
    const bool bulk = Dialout(e).iBulkMode != 0;
    const double now = hvcommon::Clock::Now();
    const hvcommon::VbDateParts p = hvcommon::VbDateToParts(now);
    const std::int16_t hhmm = static_cast<std::int16_t>(p.hour * 100 + p.minute);
    const std::int64_t due = QueueTimeOf(now);
    const std::string kind = ado ? "ADO" : "MSAccess";
    const std::string vol = bulk ? "HighVol" : "LowVol";
    std::string prefix = e.settings.GetIniString("HVDialer", "FindCall_" + kind + "_SqlPrefix_" + vol);
    const std::string suffix = e.settings.GetIniString("HVDialer", "FindCall_" + kind + "_SqlSuffix_" + vol);
    if (prefix.empty()) prefix = bulk ? "SELECT TOP 1" : "SELECT";
    const std::string top = TakeTop(prefix);
    DueCallQuery q;
    q.sql = prefix + " ";
    for (int c = 0; c < 18; ++c) q.sql += std::string(c ? ", " : "") + hvcommon::kCallQueColumns[c];
    // The local file is SQLite, whose planner has no figures of the queue:
    // a "+" keeps it off the indexes that narrow nothing, so that it walks
    // IdxActivateTime in the normal mode (few rows due) and IdxPriority in
    // bulk mode (many due: the first allowed row in order ends the walk).
    const char* at = ado ? "ActivateTime" : (bulk ? "+ActivateTime" : "ActivateTime");
    const char* plus = ado ? "" : "+";
    q.sql += std::string(" FROM CallQue WHERE ") + at + " <= ? AND " + plus + "DayTimeStart <= ? AND " + plus +
        "DayTimeStop > ? AND " + plus +
        "CallRetriesLeft >= 0 AND (DaysCallAllowed = &quote&&quote& OR DaysCallAllowed = &quote& &quote& OR "
        "DaysCallAllowed LIKE ?)";
    q.params.reserve(8);
    q.params.emplace_back(static_cast<long long>(due));
    q.params.emplace_back(static_cast<int>(hhmm));
    q.params.emplace_back(static_cast<int>(hhmm));
    q.params.emplace_back("&wildcard_any&" + DayCode(now) + "&wildcard_any&");
    if (device >= 0) {
        q.sql += " AND (LineSelection = &quote&&quote& OR LineSelection = &quote& &quote& OR LineSelection = "
                 "&quote&,,&quote& OR LineSelection LIKE ?";
        q.params.push_back("&wildcard_any&," + N(device) + ",&wildcard_any&");
        const IvrDevState* dev = device >= 1 && device <= kMaxIvrDevices ? &e.ivrDevState[device - 1] : nullptr;
        if (dev && !vbrt::Trim(dev->strDlgcDevName_VoiceResource).empty()) {
            q.sql += " OR LineSelection LIKE ? OR LineSelection LIKE ? OR LineSelection LIKE ?";
            q.params.push_back("&wildcard_any&>" + N(device) + "<&wildcard_any&");
            q.params.push_back("&wildcard_any&," + vbrt::Trim(dev->strDlgcDevName_VoiceResource) + ",&wildcard_any&");
            q.params.push_back("&wildcard_any&," + vbrt::Trim(dev->strDlgcDevName_NetworkResource) + ",&wildcard_any&");
        }
        q.sql += ")";
    }
    if (ado) {
        // Rows called to their end whose delete the server still owes.
        const std::vector<std::int32_t> contacted = OutsideQueueContactedRows(e);
        if (!contacted.empty()) {
            q.sql += " AND ID NOT IN (";
            for (std::size_t i = 0; i < contacted.size(); ++i) {
                q.sql += i ? ", ?" : "?";
                q.params.emplace_back(static_cast<int>(contacted[i]));
            }
            q.sql += ")";
        }
    }
    q.sql += ado || bulk ? " ORDER BY Priority, ID" : " ORDER BY +Priority, ID";
    if (!suffix.empty()) q.sql += " " + suffix;
    if (!top.empty()) q.sql += " LIMIT " + top;
    q.sql = Placeholders(q.sql);
    for (hvdb::Value& v : q.params)
        if (v.type() == hvdb::Value::Type::Text) v = Placeholders(v.toText());
    return q;
}

void ReadQueueRow(const hvdb::Recordset& rs, DialListEntry& r, const std::string& source) {
    r = DialListEntry{};
    auto text = [&](const char* c) { return rs.Field(c).toText(); };
    auto num = [&](const char* c) { return rs.Field(c).toInt64(); };
    r.ID = static_cast<std::int32_t>(num("ID"));
    r.PhoneNumber = text("PhoneNumber");
    r.ActivateTime = num("ActivateTime");
    r.DayTimeStart = static_cast<std::int16_t>(num("DayTimeStart"));
    r.DayTimeStop = static_cast<std::int16_t>(num("DayTimeStop"));
    r.DaysCallAllowed = text("DaysCallAllowed");
    r.LineSelection = text("LineSelection");
    // A Null priority reads as 0, as every other Null number does.
    r.Priority = static_cast<std::int32_t>(num("Priority"));
    r.AnnounceMessage = text("AnnounceMessage");
    r.Script = text("Script");
    r.OnAnswerMachine = text("OnAnswerMachine");
    r.RV = text("RV");
    r.AnswerTimeout = static_cast<std::int16_t>(num("AnswerTimeout"));
    r.CallRetriesLeft = static_cast<std::int16_t>(num("CallRetriesLeft"));
    r.DelayBetweenRetries = static_cast<std::int16_t>(num("DelayBetweenRetries"));
    r.OnNotConnected = text("OnNotConnected");
    r.CallerId = hvcommon::GetTextBetween(text("Options"), "<CallerId>", "</CallerId>");
    r.EscalationCalls = text("EscalationCalls");
    r.sQueueSource = source;
}

std::int16_t DialListDbFindDueCallForLine_MSAccess(HvEngine& e, std::int32_t lineId) {
    DialoutState& d = Dialout(e);
    ProcGuard g("DbFindDueCall_MSAccess");
    return g.Run(
        [&]() -> std::int16_t {
            DialListDb_GetCount(e, "MSAccess");
            const hvcommon::VbDateParts p = hvcommon::VbDateToParts(hvcommon::Clock::Now());
            char start[32];
            std::snprintf(start, sizeof start, "%02d%02d%02d.%02d", p.hour, p.minute, p.second, p.millisecond / 10);
            std::int16_t device = lineId < 0 ? std::int16_t{-1} : e.lineState[lineId].iIvrDev;
            g.At();
            const DueCallQuery q = DialListDbFindDueCallForLine_BuildSQL(e, device, "MSAccess");
            e.TraceLog(11, -1, "dial  local DB this query SQL: " + q.sql);
            g.At();
            if (!d.queue.IsOpen()) throw std::runtime_error("no queue database is open");
            hvdb::Recordset rs = d.queue.Database().OpenRecordset(q.sql, q.params);
            g.At();
            if (rs.Eof()) {
                e.TraceLog(11, -1, "dial  DialListDbFindDueCallForLine_MSAccess no ready to dial enties found");
                d.lblDialoutQueCount.clear();
                return -2;
            }
            const long n = rs.RecordCount();
            e.TraceLog(11, -1, "dial  DialListDbFindDueCallForLine_MSAccess ready to dial enties found : " + N(n));
            if (d.iBulkMode == 0) {
                const std::string label = n <= 1000 ? N(n) : "approx " + N(n);
                if (d.lblDialoutQueCount != label) d.lblDialoutQueCount = label;
            }
            const double now = hvcommon::Clock::Now();
            if (n > 1000 && d.iBulkMode == 0) {
                d.iBulkMode = 1;
                d.dtBulkModeEnd = now + 10 * kMinute;
                e.TraceLog(4, 0, "dial  mdb   bulk mode enter");
            } else if (d.iBulkMode != 0 && now > d.dtBulkModeEnd) {
                e.TraceLog(4, 0, "dial  mdb   bulk mode exit");
                d.iBulkMode = 0;
            }
            g.At();
            DialListEntry& r = d.entries[2];
            ReadQueueRow(rs, r, "MSAccess");
            rs.Close();
            if (lineId >= 0)
                e.TraceLog(1, lineId,
                           "dial  [" + N(r.ID) + "," + r.PhoneNumber + "," + N(r.ActivateTime) + "," +
                               N(r.DayTimeStart) + "," + N(r.DayTimeStop) + "," + r.DaysCallAllowed + ",[" +
                               r.LineSelection + "]," + N(r.Priority) + "," + r.AnnounceMessage + "," + r.Script + "," +
                               r.OnAnswerMachine + "," + r.RV + "," + N(r.AnswerTimeout) + "," + N(r.CallRetriesLeft) +
                               "," + N(r.DelayBetweenRetries) + "," + r.OnNotConnected + "," + r.EscalationCalls +
                               "] (search started at " + start + ")");
            return 2;
        },
        [&](const std::string& err) -> std::int16_t {
            e.TraceLogError(lineId < 0 ? 0 : lineId, "dial  DbFindDueCall_MSAccess [" + err + "] line=" + g.LineText());
            // Only a confirmed layout mismatch of an open file marks it
            // outdated (it is set aside at the next start); a file that did
            // not open keeps its calls.
            if (d.queue.IsOpen() &&
                (err.find("no such column") != std::string::npos ||
                 err.find("Too few parameters") != std::string::npos))
                e.iOutDialQueOutdated = 1;
            return -1;
        });
}

bool LineFreeForDialout(HvEngine& e, std::int32_t lineId) {
    const LineState* line = e.Line(lineId);
    if (!line) return false;
    return line->iIvrDev >= 1 && !LineHasActiveCall(e, lineId) && line->lCallState == kCallIdle && !EngineExiting(e) &&
        line->iDialoutReadyToDialout == 1;
}

std::int32_t StartAnyPossibleOutDials_MSAccess(HvEngine& e) {
    e.TraceLog(11, -1, "dial  StartAnyPossibleOutDials_MSAccess begin");
    if (e.iLineIdLowest < 0) return -1;
    int free = 0;
    for (std::int32_t id = e.iLineIdLowest; id <= e.iLineIdHighest; ++id)
        if (LineFreeForDialout(e, id)) ++free;
    if (free > 3) {
        const std::int16_t any = DialListDbFindDueCallForLine_MSAccess(e, -1);
        hvcommon::DoEvents();
        if (any < 0) {
            e.TraceLog(11, -1,
                       "dial  StartAnyPossibleOutDials_MSAccess exiting as no pending dials found on any lines");
            return 0;
        }
    }
    e.TraceLog(11, -1, "dial  starting a per-line search");
    std::int32_t started = 0;
    for (std::int32_t id = e.iLineIdLowest; id <= e.iLineIdHighest; ++id) {
        if (!LineFreeForDialout(e, id) || e.lineState[id].iDialoutOkOnThisLine == 0) continue;
        hvcommon::DoEvents();
        // Events may have taken the line meanwhile.
        if (!LineFreeForDialout(e, id)) continue;
        if (DialListDbFindDueCallForLine_MSAccess(e, id) >= 0) {
            // Handed over before any event runs, so the row is the one found.
            LineContext c(e, e.lineState[id], id);
            c.line.iDialoutReadyToDialout = 2;
            DialOnLine(c, 2);
            ++started;
        }
        hvcommon::DoEvents();
    }
    return started;
}

} // namespace engine
