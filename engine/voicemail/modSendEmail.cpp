// The Send Email module: one row into the e-mail queue, which the e-mail
// sender empties later; the Success path, or the Fail path when the queue
// reports an error.
#include <filesystem>

#include "dispatch/modDefaultHandlers.h"
#include "dispatch/modPaths.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include "line/CallFlowSupport.h"
#include "line/modModuleText.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include "modules/NumbersMedia.h"
#include "voicemail/modEmailDbQue.h"
#include <engine/HvEngine.h>

#include "dispatch/modDefaultHandlers.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "voicemail/VoicemailRegistry.h"

namespace engine {

namespace {

std::int16_t Int16Of(std::int32_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, INT16_MIN, INT16_MAX));
}

void StartModule_SendEmail(LineContext& c, std::int16_t hvmIdx) {
    const auto& m = c.e.scripts.Hvm(hvmIdx);
    c.ShowStatus("[" + m.Title + "] Send Email");
    c.line.iState = st::EMAIL;
    // Each text is substituted once: a value is never read as a template,
    // so that a caller's text cannot bring a token (a folder, another
    // caller's value) in.
    std::string to = SubstituteOnce(c, m.strEmailAddrTo), subject = SubstituteOnce(c, m.strEmailSubject),
                text = SubstituteOnce(c, m.strEmailMessageText);
    std::string from = SubstituteOnce(c, m.strEmailReturnAddress), fromName = SubstituteOnce(c, m.strEmailReturnName),
                cc = SubstituteOnce(c, m.strEmailCC), bcc = SubstituteOnce(c, m.strEmailBCC);
    // Header values lose CR, LF and control characters: a caller's value can
    // add no header and no recipient.
    for (std::string* s : {&to, &subject, &from, &fromName, &cc, &bcc}) *s = numbers::WithoutControlCharacters(*s);
    // The sender mails the attachment and may delete it: a value may name a
    // file, never the folder it is taken from.
    std::string attachment, refusal;
    const std::string ownFolder = c.line.iHvsIdx > 0 ? c.e.scripts.Hvs(c.line.iHvsIdx).sFolder : std::string();
    if (!SubstituteAttachmentName(c, m.strEmailAttachmentFileName, ownFolder, attachment, refusal)) {
        c.e.TraceLogError(c.lineId, "email attachment [" + m.strEmailAttachmentFileName + "] refused: " + refusal);
        AppendRV(c, m.Title, to);
        AppendRV(c, m.Title + "_SendResult", "ERROR attachment refused");
        TakeSuccessFailPath(c, 0, "No path found from Send Email module.");
        return;
    }
    if (!attachment.empty()) {
        if (attachment.find_first_of(";,") != std::string::npos) {
            c.e.TraceLog(1, c.lineId, "email Multiple attachments specified");
        } else if (!callflow::IsFile(attachment)) {
            c.e.TraceLog(1, c.lineId, "email attach file not found [" + attachment + "]");
        }
    }
    std::string flat = text;
    flat.erase(std::remove_if(flat.begin(), flat.end(), [](char ch) { return ch == '\r' || ch == '\n'; }), flat.end());
    c.StoreResult(m.Title, to);
    c.StoreResult(m.Title + "_Subject", subject);
    c.StoreResult(m.Title + "_Message", flat);
    c.StoreResult(m.Title + "_Attachment", attachment);
    c.StoreResult(m.Title + "_Cc", cc);
    c.StoreResult(m.Title + "_Bcc", bcc);

    hvcommon::EmailMsgRecord row;
    row.ToAddress = to;
    row.ToName = to;
    row.ReturnAddress = from;
    row.ReturnName = fromName;
    row.CcAddress = cc;
    row.BccAddress = bcc;
    row.ReplyAddress = from;
    row.MsgSubject = subject;
    row.MsgMessage = text;
    row.MsgAttachment = attachment;
    row.MsgAttachmentDeleteAfterSend = m.iEmailAttachmentDeleteAfterSend;
    row.gw1_SmtpServ = callflow::Same(m.strEmailSendMethod_1, "MAPI") ? "MAPI" : m.strEmailSmtpServ_1;
    row.gw1_UseAuthentication = m.iEmailSmtpUseAuth_1;
    row.gw1_AuthUserName = m.strEmailSmtpAuthUser_1;
    row.gw1_AuthUserPassword = m.strEmailSmtpAuthPassword_1;
    row.gw1_SMTPPort = Int16Of(m.lEmailSmtpPort_1);
    row.gw2_SmtpServ = callflow::Same(m.strEmailSendMethod_2, "MAPI") ? "MAPI" : m.strEmailSmtpServ_2;
    row.gw2_UseAuthentication = m.iEmailSmtpUseAuth_2;
    row.gw2_AuthUserName = m.strEmailSmtpAuthUser_2;
    row.gw2_AuthUserPassword = m.strEmailSmtpAuthPassword_2;
    row.gw2_SMTPPort = Int16Of(m.lEmailSmtpPort_2);
    row.SendTime = 0;
    row.SendRetriesLeft = Int16Of(m.lEmailSendRetries);
    row.SendDelayBetweenRetries = Int16Of(m.lEmailRetriesDelay);
    row.bHtml = false;
    c.e.TraceLog(1, c.lineId, "email que new email to: " + to);
    // A row without a recipient could never be sent: the script hears so.
    const std::string failed = to.empty() ? "ERROR no recipient address" : EmailDbQueue_Insert(c.e, row);
    c.StoreResult(m.Title + "_SendResult", failed.empty() ? "OK" : failed);
    TakeSuccessFailPath(c, failed.empty() ? 1 : 0, "No path found from Send Email module.");
}

// The line is in this state only while the module queues its row; an event
// that comes meanwhile takes the common handling.
void LsEmail(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId, "      LsEmail " + EventCodeName(static_cast<std::int16_t>(ev.code)));
    LsDefaultHandlers(c, ev);
}

} // namespace

ModuleType SendEmailModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::SendEmail),
            .frame = ModuleFrame::Immediate,
            .start = StartModule_SendEmail,
            .states = {{st::EMAIL, LsEmail}}};
}

} // namespace engine
