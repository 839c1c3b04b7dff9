// Line configuration files given to lines of the simulated switch through
// the control: channel parameters, rules, tones with their application to
// the channel, the hardware words and the ISDN set-up words, one small file
// per case.
#include <gtest/gtest.h>

#include "DiallingFixture.h"

namespace {

class LineConfig : public zkteltest::DiallingOnSwitch {
protected:
    void SetUp() override { Start(); }

    std::int32_t Parm(const std::string& id, unsigned long parm) {
        std::int32_t value = -1;
        EXPECT_EQ(dx_getparm(Record(id)->chdev.load(), parm, &value), 0);
        return value;
    }
    static std::string Wrap(const std::string& body) {
        return "<?xml version=\"1.0\"?>\n<ConfigLine>" + body + "</ConfigLine>";
    }
};

TEST_F(LineConfig, ChannelParametersAreSetFromTheirTwoBlocksOnlyWithTheirWholeText) {
    const std::string id = OpenAnalog("dxxxB1C1");
    Configure(id, "parms.xml",
              Wrap("<Parms>"
                   "<SetParm><key>DXCH_DTMFDEB</key><value>\n    7\n  </value></SetParm>"
                   "<SetParm><key>DXCH_WINKLEN</key><value>1&#50;</value></SetParm>"
                   "<SetParm><key>dxch_dtmftlk</key><value>5</value></SetParm>"
                   "<SetParm><key>DXBD_FLASHTM</key><value>9</value></SetParm>"
                   "</Parms>"
                   "<Parameters_DxCh><Parameter><key> DXCH_MINRWINK </key><value>4</value></Parameter>"
                   "<SetParm><key>DXCH_MAXRWINK</key><value>6</value></SetParm></Parameters_DxCh>"));
    EXPECT_EQ(Parm(id, DXCH_DTMFDEB), 7) << "a value across lines is the whole text, trimmed";
    EXPECT_EQ(Parm(id, DXCH_WINKLEN), 12) << "a value split at a character reference keeps both pieces";
    EXPECT_EQ(Parm(id, DXCH_MINRWINK), 4);
    EXPECT_EQ(Parm(id, DXCH_DTMFTLK), 0) << "a key in other letter case is no parameter name";
    EXPECT_EQ(Parm(id, DXBD_FLASHTM), 0) << "board parameters are not the line's";
    EXPECT_EQ(Parm(id, DXCH_MAXRWINK), 0) << "an entry in the wrong block is not set";
    const std::string log = LogText();
    EXPECT_NE(log.find("dlgc  parm [dxch_dtmftlk] not recognized. (XmlHandler_ConfigLine_endElement)"),
              std::string::npos);
    EXPECT_NE(log.find("not attempted as XmlPathBranch_Last2=[<Parameters_DxCh><SetParm>]"), std::string::npos);
    EXPECT_EQ(log.find("[DXBD_FLASHTM]"), std::string::npos);
}

TEST_F(LineConfig, RulesAreReadAgainAtEveryLoadAndTheDialPrefixGoesBeforeEveryNumber) {
    const std::string id = OpenAnalog("dxxxB1C1");
    zktel::LineInfo* record = Record(id);
    Configure(id, "rules.xml",
              Wrap("<rules><rule><key>senddisconnectonloopcurrentdrop</key><value>1</value><event>x</event>"
                   "<action>y</action></rule>"
                   "<rule><key>DialPrefix</key><value> 9, </value></rule>"
                   "<rule><key>Unknown</key><value>3</value></rule></rules>"));
    EXPECT_EQ(record->iRule_SendDisconnectOnLoopCurrentDrop.load(), 1);
    {
        std::lock_guard lock(record->mutex);
        EXPECT_EQ(record->sRule_DialPrefix, "9,");
    }
    ASSERT_EQ(control->LineMakeCall(std::stoi(id), 0, "5550100", "CONNECT_IMMEDIATELY", 30, 0, 0, "", ""), "");
    ASSERT_TRUE(RunUntil([this] { return !Far("dxxxB1C1", "dial").empty(); }));
    EXPECT_EQ(Far("dxxxB1C1", "dial")[0].details.at("digits"), "9,5550100");

    // A file without rules takes them away again.
    Configure(id, "norules.xml", Wrap("<Tones/>"));
    EXPECT_EQ(record->iRule_SendDisconnectOnLoopCurrentDrop.load(), 0);
    std::lock_guard lock(record->mutex);
    EXPECT_EQ(record->sRule_DialPrefix, "");
}

TEST_F(LineConfig, TonesFillTheTableAndReachTheChannelWhenCallProgressIsSetUp) {
    const std::string id = OpenAnalog("dxxxB1C2");
    zktel::LineInfo* record = Record(id);
    Configure(id, "tones.xml",
              Wrap("<Tones>"
                   "<Tone><ID>TID_BUSY1</ID><Freq1>480</Freq1><Freq1Dev>30</Freq1Dev><Freq2>620</Freq2>"
                   "<Freq2Dev>30</Freq2Dev><On>50</On><OnDev>10</OnDev><Off>50</Off><OffDev>10</OffDev>"
                   "<Count>2</Count></Tone>"
                   "<Tone><ID>TID_RNGBK2</ID><Freq1>440</Freq1></Tone>"
                   "<Tone><ID>Beep</ID><Freq1>1000</Freq1><Freq1Dev>20</Freq1Dev><On>30</On></Tone>"
                   "<Tone><ID>tid_busy2</ID><Freq1>350</Freq1><Freq2>440</Freq2>"
                   "<EnableFlags>TONEON</EnableFlags></Tone>"
                   "</Tones>"
                   "<Other><Tone><ID>Hidden</ID></Tone></Other>"));
    {
        std::lock_guard lock(record->mutex);
        const auto& busy = record->ToneDefs[253 - 191];
        EXPECT_EQ(busy.iInUse, 1);
        EXPECT_EQ(busy.iFreq2, 620);
        EXPECT_EQ(busy.iCount, 2);
        EXPECT_EQ(record->ToneDefs[256 - 191].iInUse, 1) << "stored, though never applied";
        const auto& beep = record->ToneDefs[0];
        EXPECT_EQ(beep.sToneName, "Beep");
        EXPECT_EQ(beep.iToneId, 191);
        EXPECT_EQ(beep.iDisableFlags, TONEOFF);
        EXPECT_EQ(beep.iEnableFlags, TONEON);
        const auto& lower = record->ToneDefs[1];
        EXPECT_EQ(lower.sToneName, "tid_busy2") << "a standard name in other letter case is a user tone";
        EXPECT_EQ(lower.iDisableFlags, 0);
        EXPECT_EQ(lower.iEnableFlags, TONEON);
        EXPECT_EQ(record->ToneDefs[2].iInUse, 0) << "a Tone outside Tones is not stored";
    }
    EXPECT_EQ(record->iReadTonesConfigFromConfigLineXml.load(), 1);

    // A call with analysis applies the table to the channel and names the user tones.
    ASSERT_EQ(control->LineMakeCall(std::stoi(id), 0, "5550100", "DX_PAMDENABLE", 30, 0, 0, "", ""), "");
    ASSERT_TRUE(RunUntil([this] { return !Far("dxxxB1C2", "dial").empty(); }));
    {
        std::lock_guard lock(record->mutex);
        EXPECT_EQ(record->iToneUserID[0], 191);
        EXPECT_EQ(record->sToneUserName[0], "Beep");
        EXPECT_EQ(record->iToneUserID[1], 192);
        EXPECT_EQ(record->sToneUserName[1], "tid_busy2");
        EXPECT_EQ(record->iToneUserID[2], 0);
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("tone ch id:TID_BUSY1:253"), std::string::npos);
    EXPECT_EQ(log.find("tone ch id:TID_RNGBK2"), std::string::npos);
    EXPECT_NE(log.find("tone an id:Beep:191"), std::string::npos) << "a single-frequency tone";
    EXPECT_NE(log.find("tone an id:tid_busy2\t192"), std::string::npos) << "a dual-frequency tone";
    EXPECT_NE(log.find("commented out tone defintion encountered (path=[<Other><Tone>]!=[<Tones><Tone>])"),
              std::string::npos);
}

TEST_F(LineConfig, MoreUserTonesThanTheTableHoldsAreRefusedAndAtMost31ReachTheChannel) {
    const std::string id = OpenAnalog("dxxxB1C3");
    zktel::LineInfo* record = Record(id);
    std::string tones = "<Tones><Tone><ID>TID_DIAL_LCL</ID><Freq1>350</Freq1></Tone>";
    for (int i = 0; i < 62; ++i)
        tones += "<Tone><ID>user" + std::to_string(i) + "</ID><Freq1>" + std::to_string(500 + i) + "</Freq1></Tone>";
    tones += "</Tones>";
    Configure(id, "many.xml", Wrap(tones));
    {
        std::lock_guard lock(record->mutex);
        EXPECT_EQ(record->ToneDefs[249 - 191].sToneName, "user58");
        EXPECT_EQ(record->ToneDefs[250 - 191].sToneName, "TID_DIAL_LCL") << "no user tone falls on a standard one";
        EXPECT_EQ(record->ToneDefs[250 - 191].iFreq1, 350);
        for (int i = 251 - 191; i < zktel::LineInfo::kToneDefs; ++i) EXPECT_EQ(record->ToneDefs[i].iInUse, 0) << i;
    }
    std::string log = LogText();
    EXPECT_NE(log.find("tone [user59] refused"), std::string::npos);
    EXPECT_NE(log.find("tone [user61] refused"), std::string::npos);

    control->DiallerPart().DelTones_SetTones_InitCallProgress(*record);
    {
        std::lock_guard lock(record->mutex);
        EXPECT_EQ(record->sToneUserName[30], "user30");
        EXPECT_EQ(record->sToneUserName[31], "");
    }
    log = LogText();
    EXPECT_NE(log.find("too may tones have been defined for this channel. Tone [user31] not loaded"),
              std::string::npos);
    EXPECT_NE(log.find("too may tones have been defined for this channel. Tone [user58] not loaded"),
              std::string::npos);
}

TEST_F(LineConfig, HardwareWordsAndIsdnSetupWordsAreKeptForTheLine) {
    const std::string id = OpenAnalog("dxxxB1C4");
    zktel::LineInfo* record = Record(id);
    Configure(id, "isdn.xml",
              Wrap("<hwconfig><resources><network><setstateinservice>onreset</setstateinservice></network>"
                   "<voice><routetonetwork>onopen, oninit</routetonetwork></voice></resources></hwconfig>"
                   "<isdn><msgSetup><defsrc> GC </defsrc>"
                   "<defcc><cc_bc_xfer_cap>BEAR_CAP_SPEECH</cc_bc_xfer_cap><cc_facility_coding_value>ISDN_SDN"
                   "</cc_facility_coding_value><unknown>x</unknown></defcc>"
                   "<defgc><gc_origination_address>\n  8000\n</gc_origination_address>"
                   "<gc_destination_address_type>INTL</gc_destination_address_type><gc_ext_data>e</gc_ext_data>"
                   "</defgc></msgSetup></isdn>"));
    std::lock_guard lock(record->mutex);
    EXPECT_EQ(record->setstateinservice, "onreset");
    EXPECT_EQ(record->routetonetwork, "onopen, oninit");
    EXPECT_EQ(record->sIsdnDefsrc, "GC");
    EXPECT_EQ(record->sIsdnDefcc[0], "BEAR_CAP_SPEECH");
    EXPECT_EQ(record->sIsdnDefcc[14], "ISDN_SDN");
    EXPECT_EQ(record->sIsdnDefcc[1], "");
    EXPECT_EQ(record->sIsdnDefgc[6], "8000");
    EXPECT_EQ(record->sIsdnDefgc[1], "INTL");
    EXPECT_EQ(record->sIsdnDefgc[16], "e");
}

TEST_F(LineConfig, OnlyLinesOfAnotherProtocolThanIsdnGetTheRingParameters) {
    const std::string isdn = OpenAnalog("dxxxB1C1");
    const std::string loop = OpenAnalog("dxxxB1C2", "LoopStart");
    Configure(isdn, "empty1.xml", Wrap(""));
    Configure(loop, "empty2.xml", Wrap(""));
    EXPECT_EQ(Parm(isdn, DXBD_R_ON), 0) << "a line opened without a protocol counts as ISDN";
    EXPECT_EQ(Record(isdn)->lRingEdge.load(), 0);
    for (unsigned long p : {DXBD_R_ON, DXBD_R_OFF, DXBD_R_EDGE, DXBD_R_IRD, DXCH_RINGCNT})
        EXPECT_EQ(Parm(loop, p), 1) << p;
    EXPECT_EQ(Record(loop)->lRingEdge.load(), 1);
}

TEST_F(LineConfig, AFileThatIsMissingOrBrokenKeepsWhatWasAppliedBeforeTheError) {
    const std::string id = OpenAnalog("dxxxB1C3");
    zktel::LineInfo* record = Record(id);
    Configure(id, "broken.xml",
              Wrap("<rules><rule><key>DialPrefix</key><value>8</value></rule></rules><Parms><SetParm>"));
    {
        std::lock_guard lock(record->mutex);
        EXPECT_EQ(record->sRule_DialPrefix, "8");
    }
    EXPECT_NE(LogText().find("xml   parse error at line"), std::string::npos);
    EXPECT_EQ(control->SetParam(std::stoi(id), "ConfigLine_Filename", folder.Root() + "/none.xml", 0), "");
    EXPECT_NE(LogText().find("init  config line file not found ["), std::string::npos);
    std::lock_guard lock(record->mutex);
    EXPECT_EQ(record->sRule_DialPrefix, "");
}

} // namespace
