#include <engine/modIniSettings.h>

#include <fstream>
#include <sstream>
#include <vector>

#include <hvcommon/HvPaths.h>
#include <hvcommon/modLog.h>
#include <hvcommon/modSettings.h>
#include <vbrt/Convert.h>
#include <vbrt/Error.h>
#include <vbrt/Strings.h>

#include "line/CallFlowSupport.h"

namespace engine {

namespace {

std::string Decipher(const unsigned char* bytes, size_t n) {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(bytes[i] ^ 0x5A);
    return s;
}

using callflow::FileExists;

bool ReadWholeFile(const std::string& fsPath, std::string& text) {
    std::ifstream in(fsPath, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return !in.bad();
}

// Reads single keys for one reader; a failing key gets its default and an
// error line that names the reader, the section and the key.
class KeyReader {
public:
    KeyReader(hvcommon::modSettings& s, hvcommon::modLog& l, const char* reader) : s_(s), l_(l), reader_(reader) {}

    std::string Text(const char* section, const char* key) { return s_.GetIniString(section, key); }
    std::string TextEx(const char* section, const char* key, const std::string& def) {
        return s_.GetIniStringEx(section, key, def);
    }
    std::int32_t Int32(const char* section, const char* key, std::int32_t def) {
        return s_.GetIniInt_WithDefault(section, key, def);
    }
    std::int16_t Int16(const char* section, const char* key, std::int16_t def) {
        const std::int32_t v = s_.GetIniInt_WithDefault(section, key, def);
        return Converted(section, key, std::to_string(v), def, [v] { return vbrt::CInt(static_cast<double>(v)); });
    }
    // A key read as text: empty gives the default, other text is converted.
    std::int32_t TextThenInt32(const char* section, const char* key, std::int32_t def) {
        return TextToNumber32(section, key, Text(section, key), def);
    }
    std::int32_t TextToNumber32(const char* section, const char* key, const std::string& text, std::int32_t def) {
        if (text.empty()) return def;
        return Converted(section, key, text, def, [&text] { return vbrt::CLng(text); });
    }
    std::int16_t TextThenInt16(const char* section, const char* key, std::int16_t def) {
        const std::string text = Text(section, key);
        if (text.empty()) return def;
        return Converted(section, key, text, def, [&text] { return vbrt::CInt(text); });
    }
    float SingleFromText(const char* section, const char* key, const char* defText, float def) {
        const std::string text = TextEx(section, key, defText);
        return Converted(section, key, text, def, [&text] { return vbrt::CSng(text); });
    }

private:
    // The converted value; when the conversion raises its error (Type
    // mismatch, Overflow) the default, with the error line.
    template <typename T, typename Convert>
    T Converted(const char* section, const char* key, const std::string& value, T def, Convert convert) {
        try {
            return convert();
        } catch (const vbrt::VbError& err) {
            Fail(section, key, value, err.description());
            return def;
        }
    }
    void Fail(const char* section, const char* key, const std::string& value, const std::string& error) {
        l_.TraceLogError(
            0, std::string(reader_) + " [" + section + "] " + key + "=" + value + " " + error + " - default used");
    }
    hvcommon::modSettings& s_;
    hvcommon::modLog& l_;
    const char* reader_;
};

template <typename T>
T ClampBelowAbove(T v, T low, T high) {
    return v < low ? low : (v > high ? high : v);
}

void LoadInbandPatterns(KeyReader& r, hvcommon::modLog& log, IniSettings& ini) {
    const std::string value = r.Text("PBX", "InbandSignalConfig");
    if (value.empty()) {
        log.TraceLog(3, 0, "cti   Inband Signaling Config file not specified");
        return;
    }
    const std::string folder = hvcommon::ProgramFolder();
    const std::string candidates[] = {value, folder + "\\" + value, folder + "\\data\\" + value};
    std::string found;
    for (const auto& c : candidates) {
        const std::string fs = hvcommon::ToFsPath(c);
        if (FileExists(fs)) {
            found = fs;
            break;
        }
    }
    if (found.empty()) {
        log.TraceLog(3, 0, "Inband Signaling Config file (" + value + ") could not be found");
        return;
    }
    std::ifstream in(found, std::ios::binary);
    auto next = [&](std::string& line) {
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    std::string line;
    while (ini.iInbandPatternCount < 200 && next(line)) {
        if (line.rfind("Pattern=", 0) != 0) continue;
        std::string second;
        if (!next(second)) break;
        if (second.rfind("RV=", 0) != 0) continue;
        ++ini.iInbandPatternCount;
        ini.InbandPatterns[static_cast<size_t>(ini.iInbandPatternCount)] = {line.substr(8), second.substr(3)};
    }
    log.TraceLog(3, 0,
                 "Inband Signaling Config: Read in " + std::to_string(ini.iInbandPatternCount) + " Inband paterns");
}

} // namespace

std::string BuiltInBrandName() {
    static const unsigned char k[] = {0x12, 0x3B, 0x36, 0x2C, 0x3F, 0x28, 0x34};
    return Decipher(k, sizeof(k));
}

std::string BuiltInBrandHttp() {
    static const unsigned char k[] = {0x32, 0x2E, 0x2E, 0x2A, 0x60, 0x75, 0x75, 0x2D, 0x2D, 0x2D, 0x74, 0x35,
                                      0x29, 0x2E, 0x3F, 0x28, 0x38, 0x23, 0x74, 0x3F, 0x22, 0x3B, 0x37, 0x2A,
                                      0x36, 0x3F, 0x75, 0x32, 0x3B, 0x36, 0x2C, 0x3F, 0x28, 0x34};
    return Decipher(k, sizeof(k));
}

static std::string BuiltInVoicemailSender() {
    static const unsigned char k[] = {0x2C, 0x35, 0x33, 0x39, 0x3F, 0x37, 0x3B, 0x33, 0x36, 0x1A,
                                      0x36, 0x35, 0x39, 0x3B, 0x36, 0x32, 0x35, 0x29, 0x2E};
    return Decipher(k, sizeof(k));
}

void LoadBrandSettings(hvcommon::modSettings& settings, hvcommon::modLog& log, IniSettings& ini) {
    KeyReader r(settings, log, "LoadBrandSettings");
    ini.strIni_Brand_Name = r.Text("Brand", "Name");
    if (ini.strIni_Brand_Name.empty()) ini.strIni_Brand_Name = BuiltInBrandName();
    ini.strIni_Brand_Http = r.Text("Brand", "Http");
    if (ini.strIni_Brand_Http.empty()) ini.strIni_Brand_Http = BuiltInBrandHttp();
}

void LoadGeneralIniSettings(hvcommon::modSettings& settings, hvcommon::modLog& log, IniSettings& ini) {
    settings.SetIniPath();
    KeyReader r(settings, log, "LoadGeneralIniSettings");
    ini.strIni_DatabaseWorkspace_WorkspaceJetUser = r.Text("DatabaseWorkspace", "WorkspaceJetUser");
    ini.strIni_DatabaseWorkspace_WorkspaceJEtPassword = r.Text("DatabaseWorkspace", "WorkspaceJEtPassword");
    ini.strIni_DatabaseWorkspace_WorkspaceOdbcUser = r.Text("DatabaseWorkspace", "WorkspaceOdbcUser");
    ini.strIni_DatabaseWorkspace_WorkspaceOdbcPassword = r.Text("DatabaseWorkspace", "WorkspaceOdbcPassword");

    ini.strIni_VBScript_ShellHandler = r.Text("VBScript", "ShellHandler");
    if (ini.strIni_VBScript_ShellHandler.empty()) ini.strIni_VBScript_ShellHandler = "wscript";
    ini.sngIni_VBScript_CheckOnState_Timeout = r.SingleFromText("VBScript", "CheckOnState_Timeout", "1", 1.0f);

    std::int16_t v = r.Int16("PlayRecordConfig", "SilenceDetectLength", 0);
    ini.iIni_PlayRecordConfig_SilenceDetectLength = ClampBelowAbove<std::int16_t>(v, 1, 600);
    v = r.Int16("PlayRecordConfig", "SilenceDetectLevel", 0);
    ini.iIni_PlayRecordConfig_SilenceDetectLevel = v > 100 ? std::int16_t{100} : v;

    const std::string mode = vbrt::LCase(vbrt::Left(r.Text("HVDialer", "AM_DetectionMode"), 7));
    ini.strIni_HvDialer_AM_DetectionMode = mode == "disable" ? "disabled" : "enabled";
    v = r.Int16("HVDialer", "AM_SilenceDetectLength", 0);
    ini.iIni_HvDialer_AM_SilenceDetectLength = ClampBelowAbove<std::int16_t>(v, 10, 600);
    v = r.Int16("HVDialer", "AM_SilenceDetectLevel", 0);
    ini.iIni_HvDialer_AM_SilenceDetectLevel = v <= 5 ? std::int16_t{5} : (v > 100 ? std::int16_t{100} : v);

    ini.sGlobalRvList = r.Text("Scripts", "GlobalRV");
    log.TraceLog(4, 0, "rv    global loaded >>>" + ini.sGlobalRvList + "<<<");
    ini.iIni_Scripts_ConvertWav2VoxBeforePlay = r.Int16("Scripts", "ConvertWav2VoxBeforePlay", 0);
    log.TraceLog(4, 0,
                 "      HV.INI [Scripts] ConvertWav2VoxBeforePlay = " +
                     std::to_string(ini.iIni_Scripts_ConvertWav2VoxBeforePlay));
    if (ini.iIni_Scripts_ConvertWav2VoxBeforePlay != 1)
        log.TraceLog(4, 0,
                     "      set [Scripts] ConvertWav2VoxBeforePlay to 1 to do conversion to ADPCM before playing");

    ini.strIni_Pbx_Transfer_Prefix = r.Text("PBX", "Transfer_Prefix");
    ini.strIni_Pbx_Transfer_BlindSuffix = r.Text("PBX", "Transfer_BlindSuffix");
    ini.strIni_Pbx_Transfer_AnnounceAccept = r.Text("PBX", "Transfer_AnnounceAccept");
    ini.strIni_Pbx_Transfer_AnnounceDecline = r.Text("PBX", "Transfer_AnnounceDecline");
    ini.strIni_Pbx_Conference_Prefix = r.Text("PBX", "Conference_Prefix");
    ini.strIni_Pbx_Conference_BlindSuffix = r.Text("PBX", "Conference_BlindSuffix");
    ini.strIni_Pbx_Conference_AnnounceAccept = r.Text("PBX", "Conference_AnnounceAccept");
    ini.strIni_Pbx_Conference_AnnounceDecline = r.Text("PBX", "Conference_AnnounceDecline");
    ini.strIni_Pbx_HangupOnDtmf = r.Text("PBX", "HangupOnDtmf");
    ini.strIni_Pbx_TransferDestExtPickupDtmf = r.Text("PBX", "TransferDestExtPickupDtmf");

    v = r.Int16("HVconfig", "DDEtimeout", 0);
    ini.iIni_HvConfig_DDEtimeout = ClampBelowAbove<std::int16_t>(v, 30, 300);
    v = r.Int16("PBX", "AnnouncedTransfersMaxWaitTime", 0);
    ini.iIni_Pbx_AnnouncedTransfersMaxWaitTime = ClampBelowAbove<std::int16_t>(v, 5, 120);
    v = r.Int16("PBX", "3WayMaxTalkTime", 0);
    ini.iIni_Pbx_3WayMaxTalkTime = v <= 10 ? std::int16_t{30} : (v > 21600 ? std::int16_t{21600} : v);

    ini.strIni_OnError_OnError_Unavailable = r.Text("OnError", "OnError_Unavailable");
    ini.strIni_ModuleGetNbrs_OnGetNumbersRxDigit = r.Text("moduleGetNbrs", "OnGetNumbersRxDigit");
    auto timeout = [&](const char* key) {
        const std::int16_t t = r.Int16("moduleGetNbrs", key, 0);
        return (t < 1 || t > 60) ? std::int16_t{6} : t;
    };
    ini.iIni_ModuleGetNbrs_Timeout_1stDigit = timeout("Timeout_1stDigit");
    ini.iIni_ModuleGetNbrs_Timeout_Interdigit = timeout("Timeout_Interdigit");
    ini.iIni_ModuleGetNbrs_Timeout_Confirm = timeout("Timeout_Confirm");
}

void LoadEngineIniSettings(hvcommon::modSettings& settings, hvcommon::modLog& log, IniSettings& ini) {
    KeyReader r(settings, log, "LoadEngineIniSettings");
    LoadInbandPatterns(r, log, ini);

    std::string cut = r.Text("PlayRecordConfig", "RecCut_EndRecDueTo_ToneDisconnect");
    const char* cutKey = "RecCut_EndRecDueTo_ToneDisconnect";
    if (cut.empty()) {
        cut = r.Text("PlayRecordConfig", "RecCut_disconnect");
        cutKey = "RecCut_disconnect";
    }
    ini.lIni_PlayRecordConfig_RecCut_EndRecDueTo_ToneDisconnect = r.TextToNumber32("PlayRecordConfig", cutKey, cut, 20);
    if (ini.lIni_PlayRecordConfig_RecCut_EndRecDueTo_ToneDisconnect == 0)
        log.TraceLog(2, 0,
                     "WARN  hv.ini RecCut_EndRecDueTo_ToneDisconnect=0 may result in problems when playing back "
                     "recorded files. ");
    cut = r.Text("PlayRecordConfig", "RecCut_EndRecDueTo_ToneDtmf");
    cutKey = "RecCut_EndRecDueTo_ToneDtmf";
    if (cut.empty()) {
        cut = r.Text("PlayRecordConfig", "RecCut_dtmf");
        cutKey = "RecCut_dtmf";
    }
    ini.lIni_PlayRecordConfig_RecCut_EndRecDueTo_ToneDtmf = r.TextToNumber32("PlayRecordConfig", cutKey, cut, 1);
    ini.lIni_PlayRecordConfig_RecCut_EndRecDueTo_DlgcDE_LCOF =
        r.TextThenInt32("PlayRecordConfig", "RecCut_EndRecDueTo_DlgcDE_LCOF", 10);
    ini.iIni_PlayRecordConfig_RecLengthMax = r.Int16("PlayRecordConfig", "RecLengthMax", 300);
    ini.iIni_PlayRecordConfig_PlayVolume = r.Int16("PlayRecordConfig", "PlayVolume", -1);
    ini.iIni_Log_RvSaveNoHistory = r.Int16("Log", "RvSaveNoHistory", 0);
    const std::int16_t pause = r.TextThenInt16("PlayRecordConfig", "PlayEndPauseDialogic", 0);
    ini.iIni_PlayRecordConfig_PlayEndPauseDialogic = pause > 60 ? std::int16_t{60} : pause;
    ini.iIni_HvDialer_AnnReplay = r.TextThenInt16("HVDialer", "AnnReplay", 10);
    const float idle = static_cast<float>(r.Int32("HVDialer", "AfterIdleWait", 50)) / 10.0f;
    ini.sngIni_HvDialer_AfterIdleWait = (idle > 10.0f && idle <= 3600.0f) ? idle : 2.0f;
    const std::string safe = r.Text("VBScript", "UseSafeSubset");
    ini.bIni_VBScript_UseSafeSubset = !(safe == "False" || safe == "0");
}

void LoadIniSettings(hvcommon::modSettings& settings, hvcommon::modLog& log, IniSettings& ini) {
    KeyReader r(settings, log, "LoadIniSettings");
    log.TraceLog(1, 0, "init  Voicemail LoadIniSettings");
    const char* s = "Voicemail";
    ini.strIni_Voicemail_RunCommandAfterRec = r.Text(s, "RunCommandAfterRec");
    ini.strIni_Voicemail_VmScript_LeaveMsg_Script = r.Text(s, "VmScript_LeaveMsg_Script");
    ini.strIni_Voicemail_VmScript_LeaveMsg_Module = r.Text(s, "VmScript_LeaveMsg_Module");
    ini.strIni_Voicemail_VmScript_SelectVmb_Script = r.Text(s, "VmScript_SelectVmb_Script");
    ini.strIni_Voicemail_VmScript_SelectVmb_Module = r.Text(s, "VmScript_SelectVmb_Module");
    ini.strIni_Voicemail_VmScript_LoginVmb_Script = r.Text(s, "VmScript_LoginVmb_Script");
    ini.strIni_Voicemail_VmScript_LoginVmb_Module = r.Text(s, "VmScript_LoginVmb_Module");
    ini.strIni_Voicemail_VmScript_VmDeliver_Script = r.Text(s, "VmScript_VmDeliver_Script");
    ini.strIni_Voicemail_VmScript_VmDeliver_Module = r.Text(s, "VmScript_VmDeliver_Module");
    ini.iIni_Voicemail_VmDeliverToPhone_Retries = r.Int16(s, "VmDeliverToPhone_Retries", 2);
    ini.iIni_Voicemail_VmDeliverToPhone_WaitBetweenRetries = r.Int16(s, "VmDeliverToPhone_WaitBetweenRetries", 5);
    ini.strIni_Voicemail_VmDeliverToPhone_AcceptCallPrompt =
        r.TextEx(s, "VmDeliverToPhone_AcceptCallPrompt", "VmbForwardAskAccept.wav");
    ini.strIni_Voicemail_ForwardVmLineSelection = r.Text(s, "ForwardVmLineSelection");
    ini.strIni_Voicemail_ForwardVmEmailSubject = r.TextEx(s, "ForwardVmEmailSubject", "Halvern Voicemail");

    // From here on a failing step only passes the body on to the next source.
    std::string body;
    const std::string folder = hvcommon::ProgramFolder();
    for (const std::string& path :
         {folder + "\\system\\vm\\EmailForwardTemplate_body.txt", folder + "\\VmEmailForwardBody.txt"}) {
        const std::string fs = hvcommon::ToFsPath(path);
        if (!FileExists(fs)) continue;
        log.TraceLog(1, 0, "init  VmEmailBody_MainGlobalTemplate loaded from " + path);
        if (ReadWholeFile(fs, body) && !body.empty()) break;
        body.clear();
    }
    if (body.empty()) {
        log.TraceLog(1, 0, "init  VmEmailBody_MainGlobalTemplate loaded from HV.INI [Voicemail] ForwardVmEmailBody");
        body = r.Text(s, "ForwardVmEmailBody");
    }
    const std::string run = "\r\n\r\n\r\n\r\n";
    for (size_t p = body.find(run); p != std::string::npos; p = body.find(run, p)) body.erase(p, run.size());
    ini.strIni_Voicemail_ForwardVmEmailBody = body;

    ini.strIni_Voicemail_ForwardVmEmailFromAddress = r.TextEx(s, "ForwardVmEmailFromAddress", BuiltInVoicemailSender());
    ini.strIni_Voicemail_ForwardVmEmailFromName = r.TextEx(s, "ForwardVmEmailFromName", "Halvern Voicemail");
    ini.strIni_Voicemail_ForwardVmEmailMechanism_1 = r.Text(s, "ForwardVmEmailMechanism_1");
    ini.strIni_Voicemail_ForwardVmEmailServer_1 = r.Text(s, "ForwardVmEmailServer_1");
    ini.lIni_Voicemail_ForwardVmEmailSmtpPort_1 = r.Int32(s, "ForwardVmEmailSmtpPort_1", 0);
    ini.strIni_Voicemail_ForwardVmEmailSmtpLoginUsername_1 = r.Text(s, "ForwardVmEmailSmtpLoginUsername_1");
    ini.strIni_Voicemail_ForwardVmEmailSmtpLoginPassword_1 = r.Text(s, "ForwardVmEmailSmtpLoginPassword_1");
    ini.strIni_Voicemail_ForwardVmEmailMechanism_2 = r.Text(s, "ForwardVmEmailMechanism_2");
    ini.strIni_Voicemail_ForwardVmEmailServer_2 = r.Text(s, "ForwardVmEmailServer_2");
    ini.lIni_Voicemail_ForwardVmEmailSmtpPort_2 = r.Int32(s, "ForwardVmEmailSmtpPort_2", 0);
    ini.strIni_Voicemail_ForwardVmEmailSmtpLoginUsername_2 = r.Text(s, "ForwardVmEmailSmtpLoginUsername_2");
    ini.strIni_Voicemail_ForwardVmEmailSmtpLoginPassword_2 = r.Text(s, "ForwardVmEmailSmtpLoginPassword_2");
    ini.lIni_Voicemail_ForwardVmEmailSendRetries = r.Int32(s, "ForwardVmEmailSendRetries", 0);
    ini.lIni_Voicemail_ForwardVmEmailRetriesDelay = r.Int32(s, "ForwardVmEmailRetriesDelay", 0);
    ini.strIni_Voicemail_FtpServer = r.Text(s, "FtpServer");
    ini.strIni_Voicemail_FtpDir = r.Text(s, "FtpDir");
    ini.strIni_Voicemail_FtpUser = r.Text(s, "FtpUser");
    ini.strIni_Voicemail_FtpPassword = r.Text(s, "FtpPassword");
}

} // namespace engine
