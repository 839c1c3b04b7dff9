/*
 * Checks how the engine turns the text of HV.INI into an IniSettings: defaults, limits, error
 * handling, the inband pattern file, the e-mail body template and what gets logged. Each test
 * builds a temporary home and passes ini text to LoadAll, which writes the file, runs the four
 * loaders over one shared IniSettings and hands back the result with the log text. The tests then
 * compare fields and search the log for messages. Files besides HV.INI must be written into the
 * home before LoadAll runs, since the loaders look for them during that call.
 */
#include <gtest/gtest.h>

#include <functional>

#include <engine/modIniSettings.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/modLog.h>
#include <hvcommon/modSettings.h>
#include <hvtesting/TempHome.h>

using namespace engine;

namespace {

using hvtesting::TempHome;

// Pairs the filled settings with the log text from the same run, so a test can check both a value
// and what was reported about it.
struct Loaded {
    IniSettings ini;
    std::string log;
};

Loaded LoadAll(TempHome& home, const std::string& iniText) {
    // The log section comes first, so iniText must open with its own section header; a bare key
    // would land in [Log]. Calling again with the same home replaces the ini text, which lets one
    // test try several configurations.
    home.Write("HV.INI", "[Log]\r\nHalvern=20\r\n" + iniText);
    hvcommon::modSettings settings;
    hvcommon::modLog log;
    // Logging is configured before the loaders run because their messages are part of what the
    // tests check.
    log.LoadLogSettings(settings);
    Loaded out;
    LoadBrandSettings(settings, log, out.ini);
    LoadGeneralIniSettings(settings, log, out.ini);
    LoadEngineIniSettings(settings, log, out.ini);
    LoadIniSettings(settings, log, out.ini);
    // Takes the file name after the last slash, so a path ending in "/x.log" is read as
    // "log/x.log" inside the home.
    out.log = home.Read("log/" + log.DailyFilePath().substr(log.DailyFilePath().rfind('/') + 1));
    return out;
}

using Get = std::function<double(const IniSettings&)>;

TEST(IniSettings, DefaultsAndClamps) {
    // Each getter widens its field to double, so one table can hold integer, float and boolean
    // settings.
    const Get silenceLen = [](const IniSettings& i) { return i.iIni_PlayRecordConfig_SilenceDetectLength; };
    const Get silenceLvl = [](const IniSettings& i) { return i.iIni_PlayRecordConfig_SilenceDetectLevel; };
    const Get dde = [](const IniSettings& i) { return i.iIni_HvConfig_DDEtimeout; };
    const Get talk = [](const IniSettings& i) { return i.iIni_Pbx_3WayMaxTalkTime; };
    const Get inter = [](const IniSettings& i) { return i.iIni_ModuleGetNbrs_Timeout_Interdigit; };
    const Get idle = [](const IniSettings& i) { return i.sngIni_HvDialer_AfterIdleWait; };
    const Get safe = [](const IniSettings& i) { return i.bIni_VBScript_UseSafeSubset ? 1 : 0; };
    const Get cutDisc = [](const IniSettings& i) { return i.lIni_PlayRecordConfig_RecCut_EndRecDueTo_ToneDisconnect; };
    const Get amLvl = [](const IniSettings& i) { return i.iIni_HvDialer_AM_SilenceDetectLevel; };
    const Get wait = [](const IniSettings& i) { return i.iIni_Pbx_AnnouncedTransfersMaxWaitTime; };
    const Get check = [](const IniSettings& i) { return i.sngIni_VBScript_CheckOnState_Timeout; };
    const Get recMax = [](const IniSettings& i) { return i.iIni_PlayRecordConfig_RecLengthMax; };
    const Get vol = [](const IniSettings& i) { return i.iIni_PlayRecordConfig_PlayVolume; };
    const Get replay = [](const IniSettings& i) { return i.iIni_HvDialer_AnnReplay; };
    const Get retries = [](const IniSettings& i) { return i.iIni_Voicemail_VmDeliverToPhone_Retries; };
    // The rows show that out-of-range values are not all treated alike. SilenceDetectLength=1000
    // is cut to its limit of 600, while Timeout_Interdigit=61 falls back to the default 6.
    // 3WayMaxTalkTime=10 gives 30 although 11 is kept. AfterIdleWait is divided by ten, so 101
    // gives 10.1 and 36000 gives 3600, but 100 and 36001 both give the default 2. UseSafeSubset is
    // switched off by "0" or "False" with exact case; "false" and "no" leave it on.
    struct Case {
        const char* ini;
        Get get;
        double expected;
    } cases[] = {
        {"", silenceLen, 1},
        {"[PlayRecordConfig]\r\nSilenceDetectLength=0\r\n", silenceLen, 1},
        {"[PlayRecordConfig]\r\nSilenceDetectLength=1000\r\n", silenceLen, 600},
        {"[PlayRecordConfig]\r\nSilenceDetectLevel=150\r\n", silenceLvl, 100},
        {"[PlayRecordConfig]\r\nSilenceDetectLevel=-5\r\n", silenceLvl, -5},
        {"", dde, 30},
        {"[HVconfig]\r\nDDEtimeout=500\r\n", dde, 300},
        {"[PBX]\r\n3WayMaxTalkTime=10\r\n", talk, 30},
        {"[PBX]\r\n3WayMaxTalkTime=11\r\n", talk, 11},
        {"[PBX]\r\n3WayMaxTalkTime=30000\r\n", talk, 21600},
        {"[PBX]\r\nAnnouncedTransfersMaxWaitTime=2\r\n", wait, 5},
        {"[moduleGetNbrs]\r\nTimeout_Interdigit=0\r\n", inter, 6},
        {"[moduleGetNbrs]\r\nTimeout_Interdigit=-2\r\n", inter, 6},
        {"[moduleGetNbrs]\r\nTimeout_Interdigit=61\r\n", inter, 6},
        {"[moduleGetNbrs]\r\nTimeout_Interdigit=60\r\n", inter, 60},
        {"", idle, 2},
        {"[HVDialer]\r\nAfterIdleWait=100\r\n", idle, 2},
        {"[HVDialer]\r\nAfterIdleWait=101\r\n", idle, 10.1f},
        {"[HVDialer]\r\nAfterIdleWait=36000\r\n", idle, 3600},
        {"[HVDialer]\r\nAfterIdleWait=36001\r\n", idle, 2},
        {"[HVDialer]\r\nAM_SilenceDetectLevel=5\r\n", amLvl, 5},
        {"[VBScript]\r\nUseSafeSubset=0\r\n", safe, 0},
        {"[VBScript]\r\nUseSafeSubset=False\r\n", safe, 0},
        {"[VBScript]\r\nUseSafeSubset=false\r\n", safe, 1},
        {"[VBScript]\r\nUseSafeSubset=no\r\n", safe, 1},
        {"", safe, 1},
        {"", check, 1},
        {"[VBScript]\r\nCheckOnState_Timeout=2.5\r\n", check, 2.5},
        {"[PlayRecordConfig]\r\nRecCut_disconnect=7\r\n", cutDisc, 7},
        {"", cutDisc, 20},
        {"", recMax, 300},
        {"", vol, -1},
        {"", replay, 10},
        {"", retries, 2},
    };
    for (const auto& c : cases) {
        // A new home per case keeps the log check below tied to this case alone.
        TempHome home;
        const Loaded l = LoadAll(home, c.ini);
        // Both sides are narrowed to float because 10.1 has no exact binary form and the field's
        // precision is that of a float.
        EXPECT_FLOAT_EQ(static_cast<float>(c.get(l.ini)), static_cast<float>(c.expected)) << c.ini;
        // A value that is limited or replaced by its default for being out of range is not
        // reported as an error.
        EXPECT_EQ(l.log.find("ERROR"), std::string::npos) << c.ini << l.log;
    }
}

TEST(IniSettings, TextSettings) {
    TempHome home;
    Loaded l = LoadAll(home, "[HVDialer]\r\nAM_DetectionMode=Disabled\r\n[Brand]\r\nName=Acme IVR\r\n");
    // The mode is stored in lower case, so "Disabled" becomes "disabled".
    EXPECT_EQ(l.ini.strIni_HvDialer_AM_DetectionMode, "disabled");
    EXPECT_EQ(l.ini.strIni_Brand_Name, "Acme IVR");
    EXPECT_EQ(l.ini.strIni_Brand_Http, BuiltInBrandHttp());
    EXPECT_EQ(l.ini.strIni_VBScript_ShellHandler, "wscript");
    EXPECT_EQ(l.ini.strIni_Voicemail_ForwardVmEmailSubject, "Halvern Voicemail");
    EXPECT_EQ(l.ini.strIni_Voicemail_VmDeliverToPhone_AcceptCallPrompt, "VmbForwardAskAccept.wav");

    l = LoadAll(home, "[HVDialer]\r\nAM_DetectionMode=off\r\n");
    // An unrecognised mode such as "off" does not disable detection; it ends up as "enabled".
    EXPECT_EQ(l.ini.strIni_HvDialer_AM_DetectionMode, "enabled");
    EXPECT_EQ(l.ini.strIni_Brand_Name, BuiltInBrandName());
    EXPECT_EQ(BuiltInBrandName(), "Halvern");
}

TEST(IniSettings, ABadValueGetsItsDefaultAndReadingGoesOn) {
    TempHome home;
    const Loaded l = LoadAll(home,
                             "[PlayRecordConfig]\r\nSilenceDetectLength=40000\r\nPlayEndPauseDialogic=abc\r\n"
                             "[VBScript]\r\nCheckOnState_Timeout=\r\n"
                             "[HVconfig]\r\nDDEtimeout=500\r\n"
                             "[moduleGetNbrs]\r\nTimeout_1stDigit=10\r\n"
                             "[HVDialer]\r\nAnnReplay=4\r\n"
                             "[Voicemail]\r\nVmDeliverToPhone_Retries=70000\r\nFtpUser=ftp\r\n");
    // 40000 overflows while being read, so the setting takes its default 1 rather than the upper
    // limit 600 that 1000 would get.
    EXPECT_EQ(l.ini.iIni_PlayRecordConfig_SilenceDetectLength, 1);
    EXPECT_FLOAT_EQ(l.ini.sngIni_VBScript_CheckOnState_Timeout, 1.0f);
    // Valid keys after a bad one are still read and still limited: 500 becomes 300.
    EXPECT_EQ(l.ini.iIni_HvConfig_DDEtimeout, 300);
    EXPECT_EQ(l.ini.iIni_ModuleGetNbrs_Timeout_1stDigit, 10);
    EXPECT_EQ(l.ini.iIni_PlayRecordConfig_PlayEndPauseDialogic, 0);
    EXPECT_EQ(l.ini.iIni_HvDialer_AnnReplay, 4);
    EXPECT_EQ(l.ini.iIni_Voicemail_VmDeliverToPhone_Retries, 2);
    EXPECT_EQ(l.ini.strIni_Voicemail_FtpUser, "ftp");
    // Each message names the loader, section, key and raw text. [PlayRecordConfig] appears under
    // two loaders because they read different keys from it. A key present with nothing after the
    // equals sign counts as a type mismatch, not as a missing key.
    for (const char* line : {"ERROR  LoadGeneralIniSettings [PlayRecordConfig] SilenceDetectLength=40000 Overflow",
                             "ERROR  LoadGeneralIniSettings [VBScript] CheckOnState_Timeout= Type mismatch",
                             "ERROR  LoadEngineIniSettings [PlayRecordConfig] PlayEndPauseDialogic=abc Type mismatch",
                             "ERROR  LoadIniSettings [Voicemail] VmDeliverToPhone_Retries=70000 Overflow"})
        EXPECT_NE(l.log.find(line), std::string::npos) << line << "\n" << l.log;
}

TEST(IniSettings, InbandPatternFile) {
    TempHome home;
    home.Write("data/inband.txt", "Pattern=12\r\nRV=[a]{1}\r\nPattern=34\r\nPattern=56\r\nRV=[b]{2}\r\nnoise\r\n");
    Loaded l = LoadAll(home, "[PBX]\r\nInbandSignalConfig=inband.txt\r\n");
    // The line after a Pattern is taken as its RV line, whatever it holds. "Pattern=56" is
    // therefore used up by the failed pair for 34, and the following RV line has no pattern to
    // join.
    ASSERT_EQ(l.ini.iInbandPatternCount, 1); // "Pattern=56" came as the line after "Pattern=34"
    // Entries are numbered from 1, so the first pair sits at index 1.
    EXPECT_EQ(l.ini.InbandPatterns[1].Pattern, "12");
    EXPECT_EQ(l.ini.InbandPatterns[1].RV, "[a]{1}");
    EXPECT_NE(l.log.find("Inband Signaling Config: Read in 1 Inband paterns"), std::string::npos);

    std::string many;
    // These lines end in a bare line feed, unlike the file above, so both line endings are
    // covered.
    for (int i = 0; i < 250; ++i) many += "Pattern=" + std::to_string(i) + "\nRV=[n]{" + std::to_string(i) + "}\n";
    home.Write("data/inband.txt", many);
    l = LoadAll(home, "[PBX]\r\nInbandSignalConfig=inband.txt\r\n");
    EXPECT_EQ(l.ini.iInbandPatternCount, 200);
    // Reading stops at 200 pairs. The generated patterns start at 0, so entry 200 holds "199".
    EXPECT_EQ(l.ini.InbandPatterns[200].Pattern, "199");

    l = LoadAll(home, "[PBX]\r\nInbandSignalConfig=nowhere.txt\r\n");
    EXPECT_EQ(l.ini.iInbandPatternCount, 0);
    EXPECT_NE(l.log.find("Inband Signaling Config file (nowhere.txt) could not be found"), std::string::npos);
}

TEST(IniSettings, EmailBodyTemplate) {
    TempHome home;
    // With no template file in the home, the body comes from the ini key.
    Loaded l = LoadAll(home, "[Voicemail]\r\nForwardVmEmailBody=from the settings\r\n");
    EXPECT_EQ(l.ini.strIni_Voicemail_ForwardVmEmailBody, "from the settings");
    home.Write("VmEmailForwardBody.txt", "a\r\n\r\n\r\n\r\n\r\nb");
    l = LoadAll(home, "");
    // The run of five line breaks between a and b is reduced to one. The ini key is absent in this
    // run, so the body can only come from the file.
    EXPECT_EQ(l.ini.strIni_Voicemail_ForwardVmEmailBody, "a\r\nb");
    EXPECT_NE(
        l.log.find("init  VmEmailBody_MainGlobalTemplate loaded from " + home.Home() + "\\VmEmailForwardBody.txt"),
        std::string::npos);
}

TEST(IniSettings, NoPasswordReachesTheLog) {
    TempHome home;
    const Loaded l =
        LoadAll(home,
                "[DatabaseWorkspace]\r\nWorkspaceJEtPassword=s3cretJet\r\n"
                "[Voicemail]\r\nFtpPassword=s3cretFtp\r\nForwardVmEmailSmtpLoginPassword_1=s3cretSmtp\r\n");
    // Reading the values back proves the passwords were loaded, without which their absence from
    // the log would mean little.
    EXPECT_EQ(l.ini.strIni_DatabaseWorkspace_WorkspaceJEtPassword, "s3cretJet");
    EXPECT_EQ(l.ini.strIni_Voicemail_FtpPassword, "s3cretFtp");
    // All three passwords share this prefix, so one search covers them, including the SMTP one
    // that is not read back above.
    EXPECT_EQ(l.log.find("s3cret"), std::string::npos);
}

} // namespace
