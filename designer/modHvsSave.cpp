// The script file writer.
#include <designer/modHvsSave.h>

#include <hvcommon/HvPaths.h>
#include <hvcommon/HvsText.h>
#include <hvcommon/ModuleTypes.h>
#include <hvcommon/Prompts.h>
#include <hvwin/SafeSave.h>
#include <vbrt/Format.h>

#include <cmath>
#include <cstdio>

#include "DesignerText.h"

namespace designer {

using hvcommon::DesignerHvmRecord;
using hvcommon::HvsRecord;

namespace {

class Lines {
public:
    void Add(const std::string& line) {
        if (!first_) text_ += kCrLf;
        text_ += line;
        first_ = false;
    }
    // A key line of a value that must stay on its line: a line break inside
    // would start a line the reader takes for a key or a section, so each CR
    // and LF is written as a blank.
    void Key(const std::string& key, const std::string& value) {
        std::string v = value;
        for (char& c : v)
            if (c == '\r' || c == '\n') c = ' ';
        Add(key + "=" + v);
    }
    void Key(const std::string& key, long value) { Add(key + "=" + std::to_string(value)); }
    void Flag(const std::string& key, long value) { Add(key + "=" + (value != 0 ? "ON" : "OFF")); }
    // A value over several lines: every piece but the last ends with "\".
    // The reader would also continue a last piece that ends with "/" or "\",
    // swallowing the next key; such a piece gets one more "\" and an empty
    // line, which reads back as the text and a line break.
    void Continued(const std::string& key, const std::string& value) {
        std::string line = key + "=";
        std::size_t from = 0;
        for (;;) {
            const std::size_t br = value.find(kCrLf, from);
            if (br == std::string::npos) break;
            Add(line + value.substr(from, br - from) + "\\");
            line.clear();
            from = br + 2;
        }
        line += value.substr(from);
        if (!line.empty() && (line.back() == '/' || line.back() == '\\')) {
            Add(line + "\\");
            Add("");
        } else {
            Add(line);
        }
    }
    // The VB script block: its text as it stands, then the hold sound. A line
    // that begins with a key that ends the reader's block is indented by one
    // blank, which the script language ignores.
    void VbBlock(const std::string& script, const std::string& holdPlay) {
        Add("VbScript=");
        std::string body;
        std::size_t from = 0;
        while (from < script.size()) {
            std::size_t br = script.find(kCrLf, from);
            const std::size_t end = br == std::string::npos ? script.size() : br + 2;
            const std::string_view line(script.data() + from, end - from);
            if (hvcommon::hvstext::IStartsWith(line, "VbsHoldPlay=") ||
                hvcommon::hvstext::IStartsWith(line, "Position="))
                body += ' ';
            body.append(line);
            from = end;
        }
        if (!body.empty()) {
            if (body.size() >= 2 && body.compare(body.size() - 2, 2, kCrLf) == 0) body.resize(body.size() - 2);
            Add(body);
        }
        Key("VbsHoldPlay", holdPlay);
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    bool first_ = true;
};

std::string DateText(double d) { return vbrt::FormatDate(d, "DD MMMM YYYY") + " " + vbrt::FormatDate(d, "Long Time"); }

void PlayFiles(Lines& out, const DesignerHvmRecord& m) {
    for (std::size_t n = 1; n <= 10; ++n)
        if (!m.strPlayFile[n].empty()) out.Key("PlayFile" + std::to_string(n), m.strPlayFile[n]);
}

// Each group of keys a module type uses (hvcommon/ModuleTypes.h), one step
// each. Argument slot n of the design is strPlayFile[n + 1] of the record.

void PromptKeys(Lines& out, const DesignerHvmRecord& m) {
    PlayFiles(out, m);
    out.Add("Replay=" + std::to_string(m.ReplayCount) + "," + std::to_string(m.ReplayPause));
}

void TtsTextKeys(Lines& out, const DesignerHvmRecord& m) { out.Key("strTtsText", m.strTtsText); }

void RecordingKeys(Lines& out, const DesignerHvmRecord& m) {
    out.Key("RecFile", m.RecFile);
    out.Flag("PlayTone", m.PlayTone);
}

void NumberEntryKeys(Lines& out, const DesignerHvmRecord& m) {
    out.Key("GetNbrLen_Min", m.GetNbrLen_Min);
    out.Key("GetNbrLen_Max", m.GetNbrLen_Max);
    out.Flag("Confirm", m.Confirm);
}

void SayAsKeys(Lines& out, const DesignerHvmRecord& m) { out.Key("SayNbrType", m.SayNbrType); }

void ProgramKeys(Lines& out, const DesignerHvmRecord& m) {
    out.Key("ProgramToRun", m.strPlayFile[1]);
    out.Key("RunHoldPlay", m.strPlayFile[2]);
    out.Key("RunMode", m.RunMode);
    out.Key("RunWait", m.RunWait);
}

void QueryKeys(Lines& out, const DesignerHvmRecord& m) {
    // The sound played during the query (slot 0) is kept under the key the
    // reader takes into that slot, so that it survives a save.
    if (!m.strPlayFile[1].empty()) out.Key("PlayFile1", m.strPlayFile[1]);
    out.Key("DbDatabase", m.DbDatabase);
    out.Key("DbUser", m.DbUser);
    out.Key("DbConnectString", m.DbConnectString);
    out.Key("DbSql", m.DbSql);
}

void ExpressionKeys(Lines& out, const DesignerHvmRecord& m) {
    out.Key("Expression", m.strPlayFile[1].substr(0, m.strPlayFile[1].find(kCrLf)));
    out.Key("ExprNewRV", m.ExprNewRV);
    out.Key("ExprStoreRV", m.ExprStoreRV);
    out.Key("ExprStoreInGlobalRV", m.ExprStoreInGlobalRV);
}

void EmailMethodKeys(Lines& out, const std::string& n, const std::string& method, const std::string& server, long port,
                     long useAuth, const std::string& user, const std::string& password) {
    out.Key("strEmailSendMethod_" + n, method);
    out.Key("strEmailSmtpServ_" + n, server);
    out.Key("lEmailSmtpPort_" + n, port);
    out.Key("iEmailSmtpUseAuth_" + n, useAuth);
    out.Key("strEmailSmtpAuthUser_" + n, user);
    out.Key("strEmailSmtpAuthPassword_" + n, password);
}

void EmailKeys(Lines& out, const DesignerHvmRecord& m) {
    out.Key("strEmailAddrTo", m.strEmailAddrTo);
    out.Key("strEmailSubject", m.strEmailSubject);
    out.Continued("strEmailMessageText", m.strEmailMessageText);
    out.Key("strEmailAttachmentFileName", m.strEmailAttachmentFileName);
    out.Key("iEmailAttachmentDeleteAfterSend", m.iEmailAttachmentDeleteAfterSend);
    out.Key("strEmailReturnAddress", m.strEmailReturnAddress);
    out.Key("strEmailReturnName", m.strEmailReturnName);
    out.Key("strEmailCC", m.strEmailCC);
    out.Key("strEmailBCC", m.strEmailBCC);
    out.Key("lEmailSendRetries", m.lEmailSendRetries);
    out.Key("lEmailRetriesDelay", m.lEmailRetriesDelay);
    EmailMethodKeys(out, "1", m.strEmailSendMethod_1, m.strEmailSmtpServ_1, m.lEmailSmtpPort_1, m.iEmailSmtpUseAuth_1,
                    m.strEmailSmtpAuthUser_1, m.strEmailSmtpAuthPassword_1);
    EmailMethodKeys(out, "2", m.strEmailSendMethod_2, m.strEmailSmtpServ_2, m.lEmailSmtpPort_2, m.iEmailSmtpUseAuth_2,
                    m.strEmailSmtpAuthUser_2, m.strEmailSmtpAuthPassword_2);
}

void TimeWindowKeys(Lines& out, const DesignerHvmRecord& m) {
    out.Key("iTimeSwitch_Type", m.iTimeSwitch_Type);
    out.Key("sTimeSwitch_DateTimeToTest", m.sTimeSwitch_DateTimeToTest);
    out.Key("dTimeSwitch_DateStart", DateText(m.dTimeSwitch_DateStart));
    out.Key("dTimeSwitch_DateEnd", DateText(m.dTimeSwitch_DateEnd));
    out.Key("sTimeSwitch_DaysSelected", m.sTimeSwitch_DaysSelected);
}

void TransferKeys(Lines& out, const DesignerHvmRecord& m) {
    out.Key("strXferDestExt", m.strPlayFile[1]);
    out.Key("iXferType", m.iXferType);
    out.Key("sXfer2ndLegLinesListFile", m.sXfer2ndLegLinesListFile);
    out.Key("iXferBridgeCallsWhen", m.iXferBridgeCallsWhen);
    out.Key("sXferPlayWhileDialing", m.strPlayFile[2]);
    out.Key("sXferAnnounceMsg", m.strPlayFile[3]);
    out.Key("sXferOptions", m.strPlayFile[4]);
}

void DialoutKeys(Lines& out, const DesignerHvmRecord& m) {
    for (std::size_t d = 0; d <= 2; ++d) {
        const std::string n = std::to_string(d);
        out.Key("sDialPhone" + n, m.sDialPhone[d]);
        out.Key("sDialWelc" + n, m.sDialWelc[d]);
        out.Key("sDialScript" + n, m.sDialScript[d]);
        out.Key("sDialVariables" + n, m.sDialVariables[d]);
        out.Key("sDialLineSelection" + n, m.sDialLineSelection[d]);
        out.Key("sDialRetry" + n, m.sDialRetry[d]);
        out.Key("sDialDelay " + n, m.sDialDelay[d]);
    }
}

void ConferenceKeys(Lines& out, const DesignerHvmRecord& m) {
    // One value each; no reader takes them back, the digit is 0.
    out.Key("sDncPhoneNumber0", m.sDncPhoneNumber);
    out.Key("sDncMaxConnectTime0", m.sDncMaxConnectTime);
    out.Key("sDncEndConnectCode0", m.sDncEndConnectCode);
    out.Key("sDncPlayWhileConnecting0", m.sDncPlayWhileConnecting);
}

void ScriptFileKeys(Lines& out, const DesignerHvmRecord& m) {
    out.Key("VbsFileToRun", m.strPlayFile[3]);
    out.Key("VbsWait", m.RunWait);
}

void ScriptBlockKeys(Lines& out, const DesignerHvmRecord& m) { out.VbBlock(m.VbScript, m.VbsHoldPlay); }

void DdeKeys(Lines& out, const DesignerHvmRecord& m) {
    out.Key("strDdeType", m.strDdeType);
    out.Key("strDdeLinkTopic", m.strDdeLinkTopic);
    out.Key("strDdeLinkItem", m.strDdeLinkItem);
    out.Key("strDdeCommand", m.strDdeCommand);
}

void PagerKeys(Lines& out, const DesignerHvmRecord& m) {
    out.Key("PagerType", m.PagerType);
    out.Key("PagerTelNbr", m.PagerTelNbr);
    out.Key("PagerId", m.PagerId);
    out.Key("PagerPassword", m.PagerPassword);
    out.Key("PagerMessage", m.PagerMessage);
    out.Key("PagerLineSelection", m.PagerLineSelection);
}

// The groups in the order the file holds them.
struct KeyGroup {
    std::uint32_t group;
    void (*write)(Lines& out, const DesignerHvmRecord& m);
};
constexpr KeyGroup kKeyGroups[] = {
    {hvcommon::keys::Prompts, PromptKeys},
    {hvcommon::keys::TtsText, TtsTextKeys},
    {hvcommon::keys::Recording, RecordingKeys},
    {hvcommon::keys::NumberEntry, NumberEntryKeys},
    {hvcommon::keys::SayAs, SayAsKeys},
    {hvcommon::keys::Program, ProgramKeys},
    {hvcommon::keys::Query, QueryKeys},
    {hvcommon::keys::Expression, ExpressionKeys},
    {hvcommon::keys::Email, EmailKeys},
    {hvcommon::keys::TimeWindow, TimeWindowKeys},
    {hvcommon::keys::Transfer, TransferKeys},
    {hvcommon::keys::Dialout, DialoutKeys},
    {hvcommon::keys::Conference, ConferenceKeys},
    {hvcommon::keys::ScriptFile, ScriptFileKeys},
    {hvcommon::keys::ScriptBlock, ScriptBlockKeys},
    {hvcommon::keys::Dde, DdeKeys},
    {hvcommon::keys::Pager, PagerKeys},
};

// The path text unchanged on the lines after the type's keys, Position on
// the next: a path text whose last line ends with CR LF (as a dialog's Apply
// stores it) leaves an empty line before Position, which the reader keeps in
// the path text, so that the file reads back and saves as it was; an empty
// path text is one empty line.
void PathText(Lines& out, const std::string& path) { out.Add(path); }

// The keys of the module's type; none for a name of no type.
void TypeKeys(Lines& out, const DesignerHvmRecord& m) {
    const hvcommon::ModuleTypeInfo* type = hvcommon::FindModuleType(m.Type);
    if (!type) return;
    for (const KeyGroup& g : kKeyGroups)
        if (type->keyGroups & g.group) g.write(out, m);
}

} // namespace

std::string HeightText(double height) {
    if (std::floor(height) == height && std::fabs(height) < 1e15) return std::to_string(static_cast<long long>(height));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", height);
    return buf;
}

std::string BuildScriptText(const hvcommon::DesignerScriptStore& store, std::int16_t hvsIdx,
                            const BoxHeightOf& boxHeight) {
    const HvsRecord& s = store.Hvs(hvsIdx);
    Lines out;
    out.Add("Version=5.0");
    out.Key("DefaultModuleDisplayHeight", s.DefaultModuleDisplayHeight);
    out.Key("StartModule", s.StartModule);
    out.Key("RunAtHangup", s.RunAtHangup);
    out.Add(std::string("StartWithoutAnswer=") + (s.StartWithoutAnswer != 0 ? "1" : "0"));
    out.Key("CtmAsiName", s.CtmAsiName);

    std::int16_t guard = 0;
    for (std::int16_t i = s.iFirstHvm; i > 0 && guard < hvcommon::DesignerScriptStore::kMaxHvm; ++guard) {
        const DesignerHvmRecord& m = store.Hvm(i);
        out.Add("");
        out.Add("[" + m.Title + "]");
        out.Key("Type", m.Type);
        if (boxHeight) {
            if (const std::optional<double> h = boxHeight(m)) out.Add("DispSize=" + HeightText(*h));
        }
        out.Continued("Txt", m.Txt);
        TypeKeys(out, m);
        PathText(out, m.PathBlock);
        out.Add("Position=" + std::to_string(m.lPosX) + "," + std::to_string(m.lPosY));
        if (m.iNextHvm == i) break;
        i = m.iNextHvm;
    }
    return out.Text();
}

std::int16_t HvsScriptSave(hvcommon::DesignerScriptStore& store, const std::string& path, std::int16_t hvsIdx,
                           const std::string& protectedFlag, const BoxHeightOf& boxHeight) {
    const std::string text = BuildScriptText(store, hvsIdx, boxHeight);
    if (!protectedFlag.empty()) {
        store.sScriptTextToSave = text;
        store.sScriptPathToSave = path;
        std::int16_t idx = hvsIdx;
        const bool written = store.SaveProtectedScript(idx, store.Hvs(hvsIdx).Password);
        store.sScriptTextToSave.clear();
        store.sScriptPathToSave.clear();
        return written ? 0 : -1;
    }
    std::string fsPath;
    try {
        fsPath = hvcommon::ToFsPath(path);
    } catch (const std::exception&) {
        fsPath.clear();
    }
    if (fsPath.empty() || hvwin::WriteFileAtomically(fsPath, text + kCrLf) != 0) {
        hvcommon::MsgBox("Error opening " + path + kCrLf + "File not saved.", hvcommon::vbOKOnly, "");
        return -1;
    }
    return 0;
}

} // namespace designer
