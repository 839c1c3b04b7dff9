// The script file writer: scripts read by the store's reader and written
// back give the same bytes; the value forms, the protected form and the
// failures of a save.
#include <designer/modHvsSave.h>

#include <hvcommon/HvDialogs.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using hvcommon::DesignerScriptStore;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Heights as the file gave them (a test has no boxes).
const designer::BoxHeightOf kStoredHeights = [](const hvcommon::DesignerHvmRecord& m) -> std::optional<double> {
    return m.DispSize > 0 ? std::optional<double>(m.DispSize) : std::nullopt;
};

struct Fixture {
    hvtesting::TempProgramFolder folder;
    DesignerScriptStore store;
    Fixture() { store.sProgramVersion = "5.0"; }
    std::int16_t Load(const std::string& text, const std::string& name = "Scripts\\T.hvs") {
        const std::string path = folder.WriteFile(name, text, hvtesting::LineEnds::AsGiven);
        return store.HvsScriptLoad(nullptr, path, hvcommon::kCallerDesigner);
    }
};

const std::string kHeader =
    "Version=5.0\r\nDefaultModuleDisplayHeight=long\r\nStartModule=A\r\nRunAtHangup=After.hvs\r\n"
    "StartWithoutAnswer=1\r\nCtmAsiName=\r\n";

struct RoundTrip {
    const char* name;
    std::string modules; // after the header, without the file's last line end
};

void PrintTo(const RoundTrip& r, std::ostream* os) { *os << r.name; }

class WriterRoundTrip : public testing::TestWithParam<RoundTrip> {};

// Each text is what the writer itself gives: reading it and writing it again
// must give the same bytes, so every key of every module type is read back
// into the field it was written from.
TEST_P(WriterRoundTrip, ReadAndWrittenAgainGivesTheSameBytes) {
    Fixture f;
    const std::string text = kHeader + GetParam().modules;
    const std::int16_t s = f.Load(text + "\r\n");
    ASSERT_GT(s, 0);
    EXPECT_EQ(designer::BuildScriptText(f.store, s, kStoredHeights), text);
}

const std::string kPos = "Position=10,20";
INSTANTIATE_TEST_SUITE_P(
    EveryModuleType, WriterRoundTrip,
    testing::Values(
        RoundTrip{"Play",
                  "\r\n[A]\r\nType=Play\r\nDispSize=69\r\nTxt=one\\\r\ntwo\\\r\nthree\r\nPlayFile1=a.wav\r\n"
                  "PlayFile3=c.wav\r\nReplay=2,5\r\nstrTtsText=Hello $RV[Name]\r\non {1} goto [B]\r\n"
                  "on {timeout 10} goto [A]\r\n" +
                      kPos +
                      "\r\n\r\n[B]\r\nType=Hangup the Call\r\n"
                      "DispSize=24\r\nTxt=\r\n\r\nPosition=200,0"},
        RoundTrip{"Record",
                  "\r\n[A]\r\nType=Record\r\nDispSize=69\r\nTxt=rec\r\nRecFile=msg.wav\r\nPlayTone=ON\r\n"
                  "on {#} goto [A]\r\n" +
                      kPos},
        RoundTrip{"GetNumbers",
                  "\r\n[A]\r\nType=Get Numbers\r\nDispSize=69\r\nTxt=\r\nPlayFile1=ask.wav\r\n"
                  "Replay=3,4\r\nGetNbrLen_Min=2\r\nGetNbrLen_Max=6\r\nConfirm=OFF\r\nVbScript=\r\n"
                  "If x Then\r\n  y = 1\r\nEnd If\r\nVbsHoldPlay=hold.wav\r\non {success} goto [A]\r\n" +
                      kPos},
        RoundTrip{"SayNumbers",
                  "\r\n[A]\r\nType=Say Numbers\r\nDispSize=69\r\nTxt=\r\nReplay=0,0\r\n"
                  "SayNbrType=Digits\r\n\r\n" +
                      kPos},
        RoundTrip{"RunProgram",
                  "\r\n[A]\r\nType=Run Program\r\nDispSize=69\r\nTxt=\r\nProgramToRun=prog --x\r\n"
                  "RunHoldPlay=hold.wav\r\nRunMode=2\r\nRunWait=1\r\non {fail} goto [A]\r\n" +
                      kPos},
        RoundTrip{"DatabaseQuery",
                  "\r\n[A]\r\nType=Database Query\r\nDispSize=69\r\nTxt=\r\nPlayFile1=wait.wav\r\n"
                  "DbDatabase=data\\q.mdb\r\nDbUser=u\r\nDbConnectString=DSN=x;PWD=y\r\n"
                  "DbSql=SELECT 1\r\n\r\n" +
                      kPos},
        RoundTrip{"Evaluate",
                  "\r\n[A]\r\nType=Evaluate\r\nDispSize=69\r\nTxt=\r\nExpression=$RV[a] + 1\r\n"
                  "ExprNewRV=b\r\nExprStoreRV=1\r\nExprStoreInGlobalRV=0\r\non {true} goto [A]\r\n" +
                      kPos},
        RoundTrip{"SendEmail",
                  "\r\n[A]\r\nType=Send Email\r\nDispSize=69\r\nTxt=\r\nstrEmailAddrTo=a@b\r\nstrEmailSubject=S\r\n"
                  "strEmailMessageText=line 1\\\r\nline 2\r\nstrEmailAttachmentFileName=\r\n"
                  "iEmailAttachmentDeleteAfterSend=0\r\nstrEmailReturnAddress=r@b\r\nstrEmailReturnName=R\r\n"
                  "strEmailCC=\r\nstrEmailBCC=\r\nlEmailSendRetries=3\r\nlEmailRetriesDelay=10\r\n"
                  "strEmailSendMethod_1=SMTP\r\nstrEmailSmtpServ_1=mail\r\nlEmailSmtpPort_1=25\r\n"
                  "iEmailSmtpUseAuth_1=1\r\nstrEmailSmtpAuthUser_1=u\r\nstrEmailSmtpAuthPassword_1=p\r\n"
                  "strEmailSendMethod_2=\r\nstrEmailSmtpServ_2=\r\nlEmailSmtpPort_2=0\r\niEmailSmtpUseAuth_2=0\r\n"
                  "strEmailSmtpAuthUser_2=\r\nstrEmailSmtpAuthPassword_2=\r\non {fail} goto [A]\r\n" +
                      kPos},
        RoundTrip{"TimeSwitch",
                  "\r\n[A]\r\nType=Time Switch\r\nDispSize=69\r\nTxt=\r\niTimeSwitch_Type=2\r\n"
                  "sTimeSwitch_DateTimeToTest=\r\ndTimeSwitch_DateStart=01 March 2024 8:30:00 AM\r\n"
                  "dTimeSwitch_DateEnd=31 December 2099 11:59:00 PM\r\n"
                  "sTimeSwitch_DaysSelected=MoTuWeThFr\r\non {false} goto [A]\r\n" +
                      kPos},
        RoundTrip{"TransferCall",
                  "\r\n[A]\r\nType=Transfer Call\r\nDispSize=69\r\nTxt=\r\nstrXferDestExt=201\r\n"
                  "iXferType=13\r\nsXfer2ndLegLinesListFile=\r\niXferBridgeCallsWhen=0\r\n"
                  "sXferPlayWhileDialing=ring.wav\r\nsXferAnnounceMsg=\r\nsXferOptions=\r\n\r\n" +
                      kPos},
        RoundTrip{"PhoneMessage",
                  "\r\n[A]\r\nType=Phone Message\r\nDispSize=69\r\nTxt=\r\nsDialPhone0=555\r\nsDialWelc0=\r\n"
                  "sDialScript0=Call.hvs\r\nsDialVariables0=\r\nsDialLineSelection0=\r\nsDialRetry0=2\r\n"
                  "sDialDelay 0=5\r\nsDialPhone1=\r\nsDialWelc1=\r\nsDialScript1=\r\nsDialVariables1=\r\n"
                  "sDialLineSelection1=\r\nsDialRetry1=2\r\nsDialDelay 1=5\r\nsDialPhone2=\r\nsDialWelc2=\r\n"
                  "sDialScript2=\r\nsDialVariables2=\r\nsDialLineSelection2=\r\nsDialRetry2=0\r\nsDialDelay 2=30\r\n"
                  "on {success} goto [A]\r\n" +
                      kPos},
        RoundTrip{"RunVbScript",
                  "\r\n[A]\r\nType=Run VB Script\r\nDispSize=69\r\nTxt=\r\nVbsFileToRun=x.vbs\r\n"
                  "VbsWait=-1\r\nVbScript=\r\nVbsHoldPlay=\r\non {success} goto [A]\r\n" +
                      kPos},
        RoundTrip{"DDE",
                  "\r\n[A]\r\nType=DDE\r\nDispSize=69\r\nTxt=\r\nstrDdeType=Poke\r\nstrDdeLinkTopic=app|t\r\n"
                  "strDdeLinkItem=i\r\nstrDdeCommand=c\r\n\r\n" +
                      kPos},
        RoundTrip{"PagerMessage",
                  "\r\n[A]\r\nType=Pager Message\r\nDispSize=69\r\nTxt=\r\nPagerType=SMS\r\n"
                  "PagerTelNbr=1\r\nPagerId=2\r\nPagerPassword=3\r\nPagerMessage=hi\r\n"
                  "PagerLineSelection=\r\non {fail} goto [A]\r\n" +
                      kPos}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// Values the reader would otherwise take apart are written so that they
// read back as they were.
TEST(Writer, ValuesThatWouldBreakTheFileAreWrittenSoTheyReadBack) {
    Fixture f;
    const std::int16_t s = f.Load(kHeader + "\r\n[A]\r\nType=Get Numbers\r\nPosition=0,0\r\n");
    ASSERT_GT(s, 0);
    auto& m = f.store.Hvm(f.store.Hvs(s).iFirstHvm);
    m.Txt = "see docs/"; // ends as a continued line would
    m.VbScript = "x = 1\r\nPosition=5\r\n"; // a line that would close the block
    m.GetNbrLen_Min = "1\r\nType=Play"; // a one-line key with a line break
    const std::string text = designer::BuildScriptText(f.store, s, kStoredHeights);
    EXPECT_NE(text.find("Txt=see docs/\\\r\n\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("VbScript=\r\nx = 1\r\n Position=5\r\nVbsHoldPlay="), std::string::npos) << text;
    EXPECT_NE(text.find("GetNbrLen_Min=1  Type=Play\r\n"), std::string::npos) << text;

    const std::string path = f.folder.Path("Scripts\\Again.hvs");
    ASSERT_EQ(designer::HvsScriptSave(f.store, path, s, "", kStoredHeights), 0);
    const std::int16_t again = f.store.HvsScriptLoad(nullptr, path, hvcommon::kCallerDesigner);
    ASSERT_GT(again, 0);
    const auto& back = f.store.Hvm(f.store.Hvs(again).iFirstHvm);
    EXPECT_EQ(back.Type, "Get Numbers");
    EXPECT_EQ(back.Txt, "see docs/\r\n");
    EXPECT_EQ(back.VbScript, "x = 1\r\n Position=5\r\n");
    EXPECT_EQ(back.lPosX, 0);
}

TEST(Writer, ValueForms) {
    Fixture f;
    const std::int16_t s = f.Load(kHeader +
                                  "\r\n[A]\r\nType=Evaluate\r\nPosition=0,0\r\n\r\n[B]\r\nType=Other\r\n"
                                  "Position=0,0\r\n");
    ASSERT_GT(s, 0);
    auto& a = f.store.Hvm(f.store.Hvs(s).iFirstHvm);
    a.strPlayFile[1] = "first\r\nsecond";
    a.lPosX = -15;
    a.lPosY = 240;
    a.iBoxIdx = -1;
    f.store.Hvm(a.iNextHvm).iBoxIdx = 2;
    f.store.Hvs(s).StartWithoutAnswer = 7;
    const std::string text = designer::BuildScriptText(f.store, s, [](const auto& m) -> std::optional<double> {
        return m.iBoxIdx < 0 ? std::nullopt : std::optional<double>(46.5);
    });
    EXPECT_NE(text.find("StartWithoutAnswer=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("Expression=first\r\n"), std::string::npos);
    EXPECT_NE(text.find("Position=-15,240"), std::string::npos);
    // A module without a box has no DispSize line; a type without keys of
    // its own writes only the common lines.
    EXPECT_EQ(text.find("[A]\r\nType=Evaluate\r\nDispSize"), std::string::npos);
    EXPECT_NE(text.find("[B]\r\nType=Other\r\nDispSize=46.5\r\nTxt=\r\n\r\nPosition=0,0"), std::string::npos) << text;
}

// The path text is written as it stands, Position on the next line: a text
// whose lines all end (as a dialog's Apply stores it) leaves an empty line
// before Position, one as the reader gives it (the last line without its
// end) none; an empty path text is one empty line. Read back, the path text
// is what was written, and saved again the file keeps its bytes.
TEST(Writer, ThePathTextIsWrittenAsItStands) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "Txt=\r\n\r\nPosition=0,0"},
        {"on {1} goto [A]", "Txt=\r\non {1} goto [A]\r\nPosition=0,0"},
        {"on {1} goto [A]\r\n", "Txt=\r\non {1} goto [A]\r\n\r\nPosition=0,0"},
        {"on {1} goto [A]\r\non {2} goto [A] rvset\r\n[x]{1}\r\n",
         "Txt=\r\non {1} goto [A]\r\non {2} goto [A] rvset\r\n[x]{1}\r\n\r\nPosition=0,0"},
    };
    for (const auto& [path, expected] : cases) {
        Fixture f;
        const std::int16_t s = f.Load(kHeader + "\r\n[A]\r\nType=Other\r\nPosition=0,0\r\n");
        ASSERT_GT(s, 0);
        const std::int16_t m = f.store.Hvs(s).iFirstHvm;
        f.store.Hvm(m).PathBlock = path;
        const std::string text = designer::BuildScriptText(f.store, s, kStoredHeights);
        EXPECT_NE(text.find(expected), std::string::npos) << path << "\n" << text;
        const std::string file = f.folder.Path("Scripts\\Back.hvs");
        ASSERT_EQ(designer::HvsScriptSave(f.store, file, s, "", kStoredHeights), 0);
        const std::string first = ReadBytes(file);
        const std::int16_t back = f.store.HvsScriptLoad(nullptr, file, hvcommon::kCallerDesigner);
        ASSERT_GT(back, 0);
        EXPECT_EQ(f.store.Hvm(f.store.Hvs(back).iFirstHvm).PathBlock, path);
        ASSERT_EQ(designer::HvsScriptSave(f.store, file, back, "", kStoredHeights), 0);
        EXPECT_EQ(ReadBytes(file), first) << path;
    }
}

TEST(Writer, AScriptWithoutModulesIsTheHeaderAlone) {
    Fixture f;
    const std::int16_t s = f.store.MemStructHvs_Get();
    f.store.Hvs(s).iFirstHvm = -1;
    EXPECT_EQ(designer::BuildScriptText(f.store, s, kStoredHeights),
              "Version=5.0\r\nDefaultModuleDisplayHeight=\r\nStartModule=\r\nRunAtHangup=\r\nStartWithoutAnswer=0\r\n"
              "CtmAsiName=");
}

TEST(Writer, APlainSaveThatCannotBeWrittenSaysSoAndLeavesNoFile) {
    Fixture f;
    const std::int16_t s = f.Load(kHeader + "\r\n[A]\r\nType=Play\r\nPosition=0,0\r\n");
    hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Button(hvcommon::vbOK)});
    const std::string path = f.folder.Path("missing\\T.hvs");
    EXPECT_EQ(designer::HvsScriptSave(f.store, path, s, "", kStoredHeights), -1);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].prompt, "Error opening " + path + "\r\nFile not saved.");
}

TEST(Writer, AProtectedSaveAsksForThePasswordAndReadsBackWithIt) {
    Fixture f;
    const std::string plain = kHeader +
        "\r\n[A]\r\nType=Play\r\nDispSize=69\r\nTxt=secret flow\r\nReplay=2,5\r\n"
        "strTtsText=\r\n\r\nPosition=0,0";
    const std::int16_t s = f.Load(plain + "\r\n");
    f.store.Hvs(s).Password = "NOTSET";
    const std::string path = f.folder.Path("Scripts\\P.hvp");
    {
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Text("Opal")});
        ASSERT_EQ(designer::HvsScriptSave(f.store, path, s, "YES", kStoredHeights), 0);
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_TRUE(dialogs.Asked()[0].masked);
    }
    const std::string onDisk = ReadBytes(path);
    EXPECT_EQ(onDisk.find("secret flow"), std::string::npos);
    {
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Text("opal")});
        const std::int16_t back = f.store.HvsScriptLoad(nullptr, path, hvcommon::kCallerDesigner);
        ASSERT_GT(back, 0);
        EXPECT_EQ(f.store.Hvm(f.store.Hvs(back).iFirstHvm).Txt, "secret flow");
        EXPECT_EQ(designer::BuildScriptText(f.store, back, kStoredHeights), plain);
    }
    // Closing the password prompt without OK writes nothing and is no success.
    const std::string other = f.folder.Path("Scripts\\Q.hvp");
    f.store.Hvs(s).Password = "NOTSET";
    hvtesting::ScriptedDialogs cancel({hvcommon::DialogAnswer::Cancel()});
    EXPECT_EQ(designer::HvsScriptSave(f.store, other, s, "YES", kStoredHeights), -1);
    EXPECT_TRUE(ReadBytes(other).empty());
}

} // namespace
