#include "voicemail/modVmForward.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "dialout/DialListDb.h"
#include "line/CallFlowSupport.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include "modules/NumbersMedia.h"
#include "modules/modRunProgram.h"
#include "voicemail/VmailLib.h"
#include "voicemail/modEmailDbQue.h"
#include "voicemail/modVmFtpUploads.h"
#include "voicemail/modVmHousekeeping.h"
#include <hvcommon/HvEvents.h>
#include <hvcommon/modCommon.h>
#include <hvwin/Process.h>
#include <vbrt/Convert.h>

namespace engine {

namespace {

using callflow::N;
using callflow::Same;
namespace fs = std::filesystem;

std::string ReadWhole(const std::string& designPath, bool& found) {
    std::ifstream in(hvcommon::ToFsPath(designPath), std::ios::binary);
    found = static_cast<bool>(in);
    if (!found) return "";
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitAt(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t p = text.find(sep, start);
        out.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

void RemoveAll(std::string& text, const std::string& what) {
    for (std::size_t p; (p = text.find(what)) != std::string::npos;) text.erase(p, what.size());
}

bool EndsWithWav(const std::string& path) { return path.size() >= 4 && Same(path.substr(path.size() - 4), ".wav"); }

// The path with its first ".wav" (any case) made ".vox".
std::string VoxCompanion(const std::string& path) {
    const std::int32_t p = callflow::Find(path, ".wav");
    std::string out = path;
    if (p > 0) out.replace(static_cast<std::size_t>(p - 1), 4, ".vox");
    return out;
}

// The message's folder (with its trailing "/") and its file name.
std::string SplitMessagePath(const std::string& path, std::string& fileName) {
    const std::size_t p = path.find_last_of('/');
    fileName = p == std::string::npos ? path : path.substr(p + 1);
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

bool CopyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    return fs::copy_file(hvcommon::ToFsPath(from), hvcommon::ToFsPath(to), fs::copy_options::overwrite_existing, ec) &&
        !ec;
}

// Runs a command line the box or the settings give: split into its program
// and arguments first, each value substituted inside its own argument.
void RunCommand(LineContext& c, const std::string& commandTemplate, const std::string& label) {
    std::vector<std::string> argv;
    std::string why;
    if (!CommandArgvFromTemplate(c, commandTemplate, argv, why)) {
        c.e.TraceLog(2, c.lineId, label + commandTemplate + " not run: " + why);
        return;
    }
    c.e.TraceLog(2, c.lineId, label + CommandArgvText(argv));
    if (StartCommandArgv(argv, hvwin::kNormalNoFocus, why) <= 0)
        c.e.TraceLogError(c.lineId, "vm    " + label + " could not start: " + why);
}

std::string Substituted(LineContext& c, std::string text) {
    RvReplace(c, text);
    return text;
}

// A header value (recipient, sender, subject): what substitution brought in
// loses CR, LF and every other control character.
std::string HeaderValue(LineContext& c, const std::string& text) {
    return numbers::WithoutControlCharacters(Substituted(c, text));
}

// Why a CopyTo item gets no copy ("" when it does).
std::string CopyRefused(const std::string& item, const std::string& boxId, const std::string& copyPath,
                        const std::string& source, const std::set<std::string>& done) {
    if (item.find_first_of("\\/:") != std::string::npos || item.find("..") != std::string::npos) return "names a path";
    if (Same(item, boxId)) return "is the box itself";
    if (done.count(vbrt::UCase(item))) return "already has a copy";
    if (Same(copyPath, source)) return "would be the message itself";
    return "";
}

// One delivery of a message: the engine, the line, the box as it is now,
// the message and its file. A step's failure is logged and the next step runs.
struct Delivery {
    LineContext& c;
    const hvcommon::VmbRecord& box;
    const VmNewMessage& msg;
    const std::string& id;
    const std::string& file;

    void Step(const char* what, const std::function<void()>& body) const {
        try {
            body();
        } catch (const std::exception& ex) {
            c.e.TraceLog(1, c.lineId,
                         std::string("ERROR VmbForwardNewMsg_Error ") + what + ", err=" + callflow::ErrText(ex));
        }
    }
};

// The message's length in seconds: from its size at 8000 bytes a second, or
// from the time its recording began.
std::int64_t MessageSeconds(const std::string& file, std::int32_t recStart) {
    std::error_code ec;
    const auto bytes = fs::file_size(hvcommon::ToFsPath(file), ec);
    double seconds = 0;
    if (!ec && bytes > 0) {
        seconds = vbrt::roundHalfEven(static_cast<double>(bytes) / 8000.0);
    } else {
        double since = hvcommon::Clock::SecondsSinceMidnight() - recStart;
        if (since < 0) since += 86400; // the recording began before midnight
        seconds = vbrt::roundHalfEven(since);
    }
    return static_cast<std::int64_t>(seconds);
}

// A copy into every box of the CopyTo list (lists by their members), each
// delivered in turn as a copy.
void DeliverCopies(const Delivery& d) {
    HvEngine& e = d.c.e;
    const std::int32_t lineId = d.c.lineId;
    VoicemailState& vm = Voicemail(e);
    e.TraceLog(2, lineId, "vm    frwrd " + d.id + "->" + d.box.CopyTo);
    std::vector<std::string> items = SplitAt(d.box.CopyTo, ',');
    for (std::string& item : items) {
        // A list is named as a box is, blanks around it left out.
        item = vbrt::Trim(item);
        for (std::int32_t l = 1; l <= vm.boxes.DistListCount(); ++l) {
            const hvcommon::DistListRecord& list = vm.boxes.DistListArray[static_cast<std::size_t>(l)];
            if (!list.Id.empty() && Same(list.Id, item)) {
                item = list.Members;
                break;
            }
        }
    }
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) joined += (i ? "," : "") + items[i];
    std::string fileName;
    const std::string folder = SplitMessagePath(d.file, fileName);
    const std::size_t underscore = fileName.find('_');
    std::set<std::string> done;
    for (const std::string& raw : SplitAt(joined, ',')) {
        if (raw.empty()) continue;
        const std::string item = vbrt::Trim(raw);
        if (item.empty()) continue;
        if (underscore == std::string::npos) {
            e.TraceLog(2, lineId, "vm    copy to " + item + " skipped: the message name has no box part");
            continue;
        }
        const std::string copyPath = folder + item + fileName.substr(underscore, 1000);
        const std::string refused = CopyRefused(item, d.id, copyPath, d.file, done);
        if (!refused.empty()) {
            e.TraceLog(2, lineId, "vm    copy to " + item + " skipped: it " + refused);
            continue;
        }
        done.insert(vbrt::UCase(item));
        e.TraceLog(2, lineId, "vm    copy " + d.file + " -> " + copyPath);
        if (!CopyFile(d.file, copyPath)) {
            e.TraceLog(1, lineId, "vm    copy failed: " + copyPath);
            continue;
        }
        VmbForwardNewMsg(d.c, {.boxId = item, .file = copyPath, .recStart = d.msg.recStart, .note = d.msg.note}, true);
    }
}

// A call that plays the message to the box's forwarding number.
void DeliverByPhone(const Delivery& d) {
    HvEngine& e = d.c.e;
    const std::string& id = d.id;
    const std::string& setting = e.ini.strIni_Voicemail_VmDeliverToPhone_AcceptCallPrompt;
    const std::string sysVoice = e.lineState[d.c.lineId].strDirSysVoice;
    std::string prompt = sysVoice + "VmbForwardAskAccept.wav";
    if (callflow::IsFile(setting))
        prompt = setting;
    else if (callflow::IsFile(sysVoice + setting))
        prompt = sysVoice + setting;
    std::string machine = e.settings.GetIniString("Voicemail", "VmForwardTel_AM_VMB" + id);
    if (machine.empty()) machine = e.settings.GetIniString("Voicemail", "VmForwardTel_AM");
    if (machine.empty()) machine = "NEWEST_VOICEMAIL_MESSAGE:" + id;
    e.TraceLog(1, d.c.lineId, "vm    frwrd phone: " + d.box.PhoneForward + " (builtin system)");
    hvcommon::CallQueRow row;
    row.PhoneNumber = d.box.PhoneForward;
    row.DayTimeStart = 1;
    row.DayTimeStop = 2359;
    row.DaysCallAllowed = "MoTuWeThFrSaSu";
    row.LineSelection = e.ini.strIni_Voicemail_ForwardVmLineSelection;
    row.Priority = 1;
    row.AnnounceMessage = prompt;
    row.Script = "NEWEST_VOICEMAIL_MESSAGE:" + id;
    row.OnAnswerMachine = machine;
    row.RV = "[VmbId]{" + id + "}[VmFileToPlay]{" + d.file + "}";
    row.AnswerTimeout =
        static_cast<std::int16_t>(std::clamp<std::int32_t>(Voicemail(e).lVmDeliverToPhone_AnswerTimeout, 0, INT16_MAX));
    row.CallRetriesLeft = e.ini.iIni_Voicemail_VmDeliverToPhone_Retries;
    row.DelayBetweenRetries = e.ini.iIni_Voicemail_VmDeliverToPhone_WaitBetweenRetries;
    (void)DialListDb_QueueCall(e, row);
}

// A numeric pager call with the box's pager message.
void DeliverToPager(const Delivery& d) {
    HvEngine& e = d.c.e;
    e.TraceLog(1, d.c.lineId, "Send pager message to number: " + d.box.PagerNumber);
    hvcommon::CallQueRow row;
    row.PhoneNumber = d.box.PagerNumber;
    row.DayTimeStart = 1;
    row.DayTimeStop = 2359;
    row.DaysCallAllowed = "MoTuWeThFrSaSu";
    row.LineSelection = e.ini.strIni_Voicemail_ForwardVmLineSelection;
    row.Priority = 1;
    row.AnnounceMessage = d.box.PagerMessage;
    row.Script = "DIAL_PAGER_NUMERIC";
    row.OnAnswerMachine = "DIAL_PAGER_NUMERIC";
    row.AnswerTimeout = 30;
    row.CallRetriesLeft = 2;
    row.DelayBetweenRetries = 5;
    (void)DialListDb_QueueCall(e, row);
}

// The upload of a copy of the message by the site's upload script
// (system\vm\vm_ftp.vbs, curl by default); the forward timer's tick reads
// its result.
void DeliverByFtp(const Delivery& d) {
    HvEngine& e = d.c.e;
    const std::int32_t lineId = d.c.lineId;
    e.TraceLog(1, lineId, "vm    ftp upload start");
    std::string fileName;
    const std::string folder = SplitMessagePath(d.file, fileName);
    const std::string ftpCopy = folder + "ftp_" + fileName;
    if (callflow::IsFile(ftpCopy)) {
        e.TraceLog(2, lineId, "already exists: " + ftpCopy);
        return;
    }
    CopyFile(d.file, ftpCopy);
    std::string script;
    const int pid = VmFtpUploadStart(d.c, ftpCopy, script);
    if (pid > 0) {
        // Started only: the tick reads the upload's result.
        e.TraceLog(1, lineId, "vm    ftp started ok {" + ftpCopy + "}");
        Voicemail(e).uploads[pid] = {.script = script, .localCopy = ftpCopy};
        VmFtpUploadsSave(e);
    } else {
        e.TraceLogError(lineId, "vm    ftp failed {" + ftpCopy + "}");
    }
}

// One gateway of the forwarding e-mail from the [Voicemail] settings.
void SetGateway(const std::string& mechanism, const std::string& server, std::int32_t port, const std::string& user,
                const std::string& password, std::string& outServer, std::int16_t& outAuth, std::string& outUser,
                std::string& outPassword, std::int16_t& outPort) {
    outServer = Same(mechanism, "MAPI") ? "MAPI" : server;
    outAuth = user.empty() ? 0 : 1;
    outUser = user;
    outPassword = password;
    outPort = vbrt::CInt(static_cast<double>(port));
}

// The forwarding e-mail, queued with the message attached (unless the
// settings leave it out); the sender deletes the message after it when
// deleteAfter.
void DeliverByEmail(const Delivery& d, bool deleteAfter) {
    HvEngine& e = d.c.e;
    const std::int32_t lineId = d.c.lineId;
    const std::string& id = d.id;
    const std::string defaultText =
        "Voicemail recieved from $RV_CIDNAME, $RV_CIDNUMBER at $RV_HOUR:$RV_MINUTE, $RV_DATE $RV_MONTHNAME";
    const std::string app = hvcommon::ProgramFolder();
    hvcommon::EmailMsgRecord row;
    row.ToAddress = HeaderValue(d.c, d.box.EmailForward);
    row.ToName = row.ToAddress;
    bool found = false;
    std::string subject = ReadWhole(app + "\\system\\vm\\EmailForwardTemplate_" + id + "_subject.txt", found);
    if (!found) subject = e.ini.strIni_Voicemail_ForwardVmEmailSubject;
    if (subject.empty()) subject = defaultText;
    row.MsgSubject = HeaderValue(d.c, subject);
    const std::string bodyFile = app + "\\system\\vm\\EmailForwardTemplate_" + id + "_body.txt";
    std::string body = ReadWhole(bodyFile, found);
    if (found) {
        e.TraceLog(2, lineId, "vm    email body text retrieved from " + bodyFile);
    } else {
        body = e.ini.strIni_Voicemail_ForwardVmEmailBody;
        e.TraceLog(2, lineId,
                   "vm    email body text retrieved from global \\system\\vm\\EmailForwardTemplate_body.txt len=" +
                       N(static_cast<std::int64_t>(body.size())));
    }
    body = vbrt::Trim(body);
    RemoveAll(body, "\r\n\r\n\r\n\r\n");
    if (!d.msg.note.empty()) body += "\r\n\r\n" + d.msg.note;
    if (body.empty()) body = defaultText;
    row.MsgMessage = Substituted(d.c, body);
    row.ReturnAddress = HeaderValue(d.c, e.ini.strIni_Voicemail_ForwardVmEmailFromAddress);
    row.ReturnName = HeaderValue(d.c, e.ini.strIni_Voicemail_ForwardVmEmailFromName);
    row.ReplyAddress = numbers::WithoutControlCharacters(e.ini.strIni_Voicemail_ForwardVmEmailFromAddress);
    const IniSettings& ini = e.ini;
    SetGateway(ini.strIni_Voicemail_ForwardVmEmailMechanism_1, ini.strIni_Voicemail_ForwardVmEmailServer_1,
               ini.lIni_Voicemail_ForwardVmEmailSmtpPort_1, ini.strIni_Voicemail_ForwardVmEmailSmtpLoginUsername_1,
               ini.strIni_Voicemail_ForwardVmEmailSmtpLoginPassword_1, row.gw1_SmtpServ, row.gw1_UseAuthentication,
               row.gw1_AuthUserName, row.gw1_AuthUserPassword, row.gw1_SMTPPort);
    SetGateway(ini.strIni_Voicemail_ForwardVmEmailMechanism_2, ini.strIni_Voicemail_ForwardVmEmailServer_2,
               ini.lIni_Voicemail_ForwardVmEmailSmtpPort_2, ini.strIni_Voicemail_ForwardVmEmailSmtpLoginUsername_2,
               ini.strIni_Voicemail_ForwardVmEmailSmtpLoginPassword_2, row.gw2_SmtpServ, row.gw2_UseAuthentication,
               row.gw2_AuthUserName, row.gw2_AuthUserPassword, row.gw2_SMTPPort);
    row.MsgAttachmentDeleteAfterSend = deleteAfter ? 1 : 0;
    const bool attach = e.settings.GetIniInt_WithDefault("Voicemail", "ForwardVmEmail_IncludeWavFile", 1) > 0;
    row.MsgAttachment = attach ? d.file : "";
    e.TraceLog(2, lineId,
               "vm    frwrd vmb " + id + " email to " + row.ToAddress +
                   (attach ? " (wav attached)" : " (wav not attached)") +
                   " delete local msg after email: " + N(deleteAfter ? 1 : 0));
    row.SendTime = 0;
    row.SendRetriesLeft = vbrt::CInt(static_cast<double>(ini.lIni_Voicemail_ForwardVmEmailSendRetries));
    row.SendDelayBetweenRetries = vbrt::CInt(static_cast<double>(ini.lIni_Voicemail_ForwardVmEmailRetriesDelay));
    row.bHtml = false;
    (void)EmailDbQueue_Insert(e, row);
}

// The message (and its ".vox" companion) deleted once forwarded, when no
// e-mail takes it along.
void DeleteForwarded(const Delivery& d) {
    d.c.e.TraceLog(2, d.c.lineId, "vm    delete " + d.file);
    std::error_code rm;
    fs::remove(hvcommon::ToFsPath(d.file), rm);
    if (EndsWithWav(d.file)) {
        const std::string companion = VoxCompanion(d.file);
        d.c.e.TraceLog(2, d.c.lineId, "vm    delete " + companion);
        fs::remove(hvcommon::ToFsPath(companion), rm);
    }
}

} // namespace

bool VmbForwardNewMsg(LineContext& c, const VmNewMessage& msg, bool isCopy) {
    VoicemailState& vm = Voicemail(c.e);
    const std::string& id = msg.boxId;
    // The message as this machine's programs open it: the box's commands,
    // the upload and the delivery call get it, and the copies are named after it.
    const std::string file = msg.file.empty() ? std::string() : hvcommon::ToFsPath(msg.file);
    c.e.TraceLog(2, c.lineId, "vm    frwrd vmb start");
    if (VmbFindBox(c.e, id) < 0) {
        c.e.TraceLog(2, c.lineId, "vm    frwrd vmb " + id + " << unknown vmb");
        return false;
    }
    c.e.TraceLog(2, c.lineId, "vm    frwrd vmb " + id);
    hvcommon::DoEvents();
    // Events that ran meanwhile may have reloaded the list: the box is found
    // again and its settings taken as they are now.
    const std::int32_t slot = VmbFindBox(c.e, id);
    if (slot < 0) {
        c.e.TraceLog(2, c.lineId, "vm    frwrd vmb " + id + " << unknown vmb");
        return false;
    }
    const hvcommon::VmbRecord box = vm.boxes.VmbLoadArray[static_cast<std::size_t>(slot)];
    if (file.empty() || !callflow::IsFile(file)) return false;
    const Delivery d{c, box, msg, id, file};

    // A message too short is thrown away.
    const std::int32_t minimum = std::clamp<std::int32_t>(box.MsgLenMin, INT16_MIN, INT16_MAX);
    const std::int64_t length = MessageSeconds(file, msg.recStart);
    if (length < minimum) {
        const std::string text = "Recording Deleted (too short: " + N(length) + "<" + N(minimum) + " seconds)";
        AppendRV(c, "VoicemailMessage" + id, text);
        AppendRV_NotSavedOnly(c, "VoicemailMessage", text);
        c.e.TraceLog(1, c.lineId,
                     "vm    queue msg deletion (too short: " + N(length) + "<" + N(minimum) + ") : " + file);
        VmQueueMsgDeletion(c, file, slot);
        return true;
    }

    if (!isCopy && !box.CopyTo.empty()) d.Step("copies", [&] { DeliverCopies(d); });
    AppendRV(c, "VoicemailMessage" + id, file);
    AppendRV_NotSavedOnly(c, "VoicemailMessage", file);
    if (box.OnReceive.size() >= 2) d.Step("OnReceive", [&] { RunCommand(c, box.OnReceive, "Run (VMB specific):"); });
    const std::string& global = c.e.ini.strIni_Voicemail_RunCommandAfterRec;
    if (global.size() >= 2) d.Step("RunCommandAfterRec", [&] { RunCommand(c, global, "Run (global):"); });
    if (!box.PhoneForward.empty()) d.Step("phone forward", [&] { DeliverByPhone(d); });
    if (!box.PagerNumber.empty()) d.Step("pager", [&] { DeliverToPager(d); });
    if (box.FtpUpload != 0) d.Step("ftp", [&] { DeliverByFtp(d); });
    // The call that plays the message still needs it.
    const bool deleteAfter = box.DeleteAfterForward != 0 && box.PhoneForward.empty();
    if (box.EmailForward.size() >= 5)
        d.Step("email", [&] { DeliverByEmail(d, deleteAfter); });
    else if (deleteAfter)
        d.Step("delete", [&] { DeleteForwarded(d); });
    c.e.TraceLog(2, c.lineId, "vm    frwrd vmb " + id + " end");
    return false;
}

} // namespace engine
