#pragma once
// The engine's settings read once at start into engine-wide variables, and
// the four readers that fill them. Each key is read on its own: a value that
// does not convert or does not fit its variable gets that key's default (and
// clamp), with an error line naming the key, and reading goes on.
#include <array>
#include <cstdint>
#include <string>

namespace hvcommon {
class modLog;
class modSettings;
} // namespace hvcommon

namespace engine {

struct InbandPattern {
    std::string Pattern;
    std::string RV;
};

struct IniSettings {
    // [Brand]
    std::string strIni_Brand_Name;
    std::string strIni_Brand_Http;
    // [DatabaseWorkspace]
    std::string strIni_DatabaseWorkspace_WorkspaceJetUser;
    std::string strIni_DatabaseWorkspace_WorkspaceJEtPassword;
    std::string strIni_DatabaseWorkspace_WorkspaceOdbcUser;
    std::string strIni_DatabaseWorkspace_WorkspaceOdbcPassword;
    // [VBScript]
    std::string strIni_VBScript_ShellHandler;
    float sngIni_VBScript_CheckOnState_Timeout = 0;
    bool bIni_VBScript_UseSafeSubset = false;
    // [PlayRecordConfig]
    std::int16_t iIni_PlayRecordConfig_SilenceDetectLength = 0;
    std::int16_t iIni_PlayRecordConfig_SilenceDetectLevel = 0;
    std::int32_t lIni_PlayRecordConfig_RecCut_EndRecDueTo_ToneDisconnect = 0;
    std::int32_t lIni_PlayRecordConfig_RecCut_EndRecDueTo_ToneDtmf = 0;
    std::int32_t lIni_PlayRecordConfig_RecCut_EndRecDueTo_DlgcDE_LCOF = 0;
    std::int16_t iIni_PlayRecordConfig_RecLengthMax = 0;
    std::int16_t iIni_PlayRecordConfig_PlayVolume = 0;
    std::int16_t iIni_PlayRecordConfig_PlayEndPauseDialogic = 0;
    // [HVDialer]
    std::string strIni_HvDialer_AM_DetectionMode;
    std::int16_t iIni_HvDialer_AM_SilenceDetectLength = 0;
    std::int16_t iIni_HvDialer_AM_SilenceDetectLevel = 0;
    std::int16_t iIni_HvDialer_AnnReplay = 0;
    float sngIni_HvDialer_AfterIdleWait = 0;
    // [Scripts]
    std::string sGlobalRvList;
    std::int16_t iIni_Scripts_ConvertWav2VoxBeforePlay = 0;
    // [PBX]
    std::string strIni_Pbx_Transfer_Prefix;
    std::string strIni_Pbx_Transfer_BlindSuffix;
    std::string strIni_Pbx_Transfer_AnnounceAccept;
    std::string strIni_Pbx_Transfer_AnnounceDecline;
    std::string strIni_Pbx_Conference_Prefix;
    std::string strIni_Pbx_Conference_BlindSuffix;
    std::string strIni_Pbx_Conference_AnnounceAccept;
    std::string strIni_Pbx_Conference_AnnounceDecline;
    std::string strIni_Pbx_HangupOnDtmf;
    std::string strIni_Pbx_TransferDestExtPickupDtmf;
    std::int16_t iIni_Pbx_AnnouncedTransfersMaxWaitTime = 0;
    std::int16_t iIni_Pbx_3WayMaxTalkTime = 0;
    std::array<InbandPattern, 201> InbandPatterns{}; // 1-based
    std::int16_t iInbandPatternCount = 0;
    // [HVconfig], [OnError], [moduleGetNbrs]
    std::int16_t iIni_HvConfig_DDEtimeout = 0;
    std::string strIni_OnError_OnError_Unavailable;
    std::string strIni_ModuleGetNbrs_OnGetNumbersRxDigit;
    std::int16_t iIni_ModuleGetNbrs_Timeout_1stDigit = 0;
    std::int16_t iIni_ModuleGetNbrs_Timeout_Interdigit = 0;
    std::int16_t iIni_ModuleGetNbrs_Timeout_Confirm = 0;
    // [Log]
    std::int16_t iIni_Log_RvSaveNoHistory = 0;
    // [Voicemail]
    std::string strIni_Voicemail_RunCommandAfterRec;
    std::string strIni_Voicemail_VmScript_LeaveMsg_Script;
    std::string strIni_Voicemail_VmScript_LeaveMsg_Module;
    std::string strIni_Voicemail_VmScript_SelectVmb_Script;
    std::string strIni_Voicemail_VmScript_SelectVmb_Module;
    std::string strIni_Voicemail_VmScript_LoginVmb_Script;
    std::string strIni_Voicemail_VmScript_LoginVmb_Module;
    std::string strIni_Voicemail_VmScript_VmDeliver_Script;
    std::string strIni_Voicemail_VmScript_VmDeliver_Module;
    std::int16_t iIni_Voicemail_VmDeliverToPhone_Retries = 0;
    std::int16_t iIni_Voicemail_VmDeliverToPhone_WaitBetweenRetries = 0;
    std::string strIni_Voicemail_VmDeliverToPhone_AcceptCallPrompt;
    std::string strIni_Voicemail_ForwardVmLineSelection;
    std::string strIni_Voicemail_ForwardVmEmailSubject;
    std::string strIni_Voicemail_ForwardVmEmailBody;
    std::string strIni_Voicemail_ForwardVmEmailFromAddress;
    std::string strIni_Voicemail_ForwardVmEmailFromName;
    std::string strIni_Voicemail_ForwardVmEmailMechanism_1;
    std::string strIni_Voicemail_ForwardVmEmailServer_1;
    std::int32_t lIni_Voicemail_ForwardVmEmailSmtpPort_1 = 0;
    std::string strIni_Voicemail_ForwardVmEmailSmtpLoginUsername_1;
    std::string strIni_Voicemail_ForwardVmEmailSmtpLoginPassword_1;
    std::string strIni_Voicemail_ForwardVmEmailMechanism_2;
    std::string strIni_Voicemail_ForwardVmEmailServer_2;
    std::int32_t lIni_Voicemail_ForwardVmEmailSmtpPort_2 = 0;
    std::string strIni_Voicemail_ForwardVmEmailSmtpLoginUsername_2;
    std::string strIni_Voicemail_ForwardVmEmailSmtpLoginPassword_2;
    std::int32_t lIni_Voicemail_ForwardVmEmailSendRetries = 0;
    std::int32_t lIni_Voicemail_ForwardVmEmailRetriesDelay = 0;
    std::string strIni_Voicemail_FtpServer;
    std::string strIni_Voicemail_FtpDir;
    std::string strIni_Voicemail_FtpUser;
    std::string strIni_Voicemail_FtpPassword;
};

// The built-in product name and web address used when [Brand] leaves them empty.
std::string BuiltInBrandName();
std::string BuiltInBrandHttp();

void LoadBrandSettings(hvcommon::modSettings& settings, hvcommon::modLog& log, IniSettings& ini);
void LoadGeneralIniSettings(hvcommon::modSettings& settings, hvcommon::modLog& log, IniSettings& ini);
void LoadEngineIniSettings(hvcommon::modSettings& settings, hvcommon::modLog& log, IniSettings& ini);
void LoadIniSettings(hvcommon::modSettings& settings, hvcommon::modLog& log, IniSettings& ini);

} // namespace engine
