#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <engine/modXmlConfig.h>
#include <hvcommon/HvClock.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>

namespace {

struct ProcessEnded {
    int code;
};

class EngineStart : public ::testing::Test {
protected:
    void SetUp() override {
        hvcommon::Clock::SetFixed(hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0));
        engine.endProcess = [](int code) { throw ProcessEnded{code}; };
        engine.sleepMs = [this](int ms) { slept += ms; };
    }
    void TearDown() override { hvcommon::Clock::UseSystem(); }
    std::vector<std::string> Log() { return hvtesting::ReadTraceLog(hvcommon::Clock::Now()); }
    // Runs the load; true when it ended the process.
    bool Load(frmMainStatus& frm) {
        try {
            frm.Form_Load();
        } catch (const ProcessEnded&) {
            return true;
        }
        return false;
    }
    static std::vector<std::string> Texts(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines) out.push_back(l.substr(14)); // without time and line-id column
        return out;
    }
    hvtesting::TempProgramFolder folder;
    HvEngine engine;
    int slept = 0;
};

const char* kTwoChannels =
    "<Config><Channels>"
    "<Channel><Name> dxxxB1C1 </Name><Script>Scripts\\A.hvs</Script></Channel>"
    "<Channel><Name>dtiB1T1</Name></Channel>"
    "<Group><Channel><Name>dxxxB1C2</Name><NetworkIf>dtiB1T2</NetworkIf><AllowDialOut>False</AllowDialOut>"
    "<RingsBeforeAnswer>4</RingsBeforeAnswer></Channel></Group>"
    "<Channel><Name>dxxxB1C1</Name><RV>[a]{1}</RV></Channel>"
    "</Channels></Config>";

TEST_F(EngineStart, NotConfiguredShowsTheMessageAndRunsTheWholeShutdown) {
    folder.WriteFile("HV.INI", "[Log]\nHalvern=0\n[Brand]\nName=Acme\n[Scripts]\nProtectedScriptKey=Key One\n");
    folder.WriteFile("data\\Config.xml", "<Config><Channel><Name>dtiB1T1</Name></Channel></Config>\n");
    folder.WriteFile("data\\EmailQue.mdb", "queued rows");
    hvtesting::ScriptedDialogs dialogs(
        {hvcommon::DialogAnswer::Button(hvcommon::vbOK), hvcommon::DialogAnswer::Button(hvcommon::vbOK)});
    engine.commandLine = "-hide";
    frmMainStatus frm(engine);
    ASSERT_TRUE(Load(frm));
    const auto asked = dialogs.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].prompt, "Halvern has not yet been configured,\r\nstarting the Setup Wizard.");
    EXPECT_EQ(asked[0].title, "Acme");
    EXPECT_EQ(asked[1].prompt.substr(0, 52), "Configuration Wizard is not used in HV for Dialogic.");
    const std::vector<std::string> expected = {
        "      ---------------------------------------------------",
        "      Acme (for Dialogic)",
        "      v5.0.0",
        "      ---------------------------------------------------",
        "      EmailQue.mdb kept",
        "      ---------------------------------------------------",
        "      Stopping Halvern (Dialogic) start",
        "      v5.0.0",
        "      Stopping Halvern (Dialogic) end",
        "      ---------------------------------------------------",
    };
    EXPECT_EQ(Texts(Log()), expected);
    EXPECT_EQ(hvtesting::ReadLines(folder.Path("data\\EmailQue.mdb")), std::vector<std::string>{"queued rows"});
    EXPECT_EQ(slept, 0);
    // The script store was made ready with the brand and the protected-script key of the settings file.
    EXPECT_EQ(engine.scripts.strBrandName, "Acme");
    EXPECT_EQ(engine.scripts.sProtectedScriptKey, "Key One");
    EXPECT_EQ(engine.scripts.iFirstFreeHvs, 1);
}

TEST_F(EngineStart, ChannelsAreReadIntoTheTablesAndTheirOpeningFailsWithoutAControl) {
    folder.WriteFile("HV.INI", "[Log]\nHalvern=4\n");
    folder.WriteFile("data\\Config.xml", kTwoChannels);
    engine.log.LoadLogSettings(engine.settings);
    frmMainStatus frm(engine);
    engine.strApiMode = "DialogicGC";
    EXPECT_EQ(LoadXmlConfigAndOpenChannels(engine, frm.gridMainStatus), 0);
    ASSERT_EQ(engine.iLineDevicesControlled, 2);
    const ChannelConfig& c1 = engine.channelConfig[0];
    EXPECT_EQ(c1.Name, "dxxxB1C1");
    EXPECT_EQ(c1.NetworkIf, "dxxxB1C1");
    EXPECT_EQ(c1.Script, "Scripts\\A.hvs");
    EXPECT_EQ(c1.RV, "[a]{1}"); // the later element with the same name adds to the first
    EXPECT_EQ(c1.RingsBeforeAnswer, "2");
    EXPECT_EQ(c1.AllowDialOut, "True");
    const ChannelConfig& c2 = engine.channelConfig[1];
    EXPECT_EQ(c2.Name, "dxxxB1C2");
    EXPECT_EQ(c2.NetworkIf, "dtiB1T2");
    EXPECT_EQ(c2.AllowDialOut, "False");
    EXPECT_EQ(c2.RingsBeforeAnswer, "4");
    EXPECT_EQ(frm.gridMainStatus.TextMatrix(1, 0), "[1]  dxxxB1C1 dxxxB1C1");
    EXPECT_EQ(frm.gridMainStatus.TextMatrix(2, 1), "telephony control not available");
    EXPECT_EQ(engine.ivrDevState[1].strNameAndNetworkIf, "dxxxB1C2 dtiB1T2");
    EXPECT_EQ(engine.ivrDevState[1].iDevLineId, 0);
    EXPECT_EQ(engine.iLineIdLowest, -1);
    EXPECT_EQ(engine.iLineIdHighest, -1);
    const auto log = Texts(Log());
    for (const char* line :
         {"init  LineOpenDialogic dxxxB1C2 => [telephony control not available]", "init  lineids in use: -1--1",
          "init  open signaling start", "      dxxxB1C2 dtiB1T2  RV= allowDialout=False"})
        EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line;

    CloseAllChannels(engine, frm.gridMainStatus);
    EXPECT_EQ(frm.gridMainStatus.TextMatrix(2, 1), "Closed.");
    EXPECT_EQ(engine.ivrDevState[0].iDevLineId, -1);
    EXPECT_EQ(engine.ivrDevState[0].iRingsBeforeAnswer, -1);
    EXPECT_EQ(engine.ivrDevState[0].iDevHvsIdx, -1);
}

TEST_F(EngineStart, LinesConfigIsReadWhenConfigIsMissing) {
    folder.WriteFile("data\\LinesConfig.xml", "<Config><Channel><Name>dxxxB2C1</Name></Channel></Config>");
    EXPECT_EQ(ReadXmlConfigChannels(engine), 1);
    EXPECT_EQ(engine.channelConfig[0].Name, "dxxxB2C1");
}

TEST_F(EngineStart, ConfigFilesAreLookedUpAndAnUnreadableConfigurationGivesNoChannels) {
    folder.WriteFile("HV.INI", "[Log]\nHalvern=4\n");
    engine.log.LoadLogSettings(engine.settings);
    folder.WriteFile("data\\Board.cfg", "x");
    folder.WriteFile("data\\Config.xml",
                     "<Config><Channel><Name>dxxxB1C1</Name>"
                     "<ConfigFile>data\\Board.cfg</ConfigFile><Protocol>R2</Protocol>"
                     "<ConfigFile>data\\Gone.cfg</ConfigFile></Channel></Config>");
    EXPECT_EQ(ReadXmlConfigChannels(engine), 1);
    EXPECT_EQ(engine.channelConfig[0].Protocol, "R2");
    auto log = Texts(Log());
    EXPECT_EQ(std::count(log.begin(), log.end(), "init  Config file not found: data\\Gone.cfg"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "init  Config file not found: data\\Board.cfg"), 0);

    folder.WriteFile("data\\Config.xml", "<Config><Channel><Name>dxxxB1C1</Name></Channel>");
    const size_t before = log.size();
    EXPECT_EQ(ReadXmlConfigChannels(engine), 0);
    EXPECT_EQ(engine.iLineDevicesControlled, 0);
    log = Texts(Log());
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(before), log.end()),
              (std::vector<std::string>{"init  read Config.xml start", "init  read Config.xml end",
                                        "init  no lines to open specified in Config.xml"}));
}

TEST_F(EngineStart, WindowPositionIsStoredAtExitAndUsedAtTheNextStart) {
    folder.WriteFile("data\\Config.xml", "<Config/>");
    engine.commandLine = "-hide";
    {
        frmMainStatus frm(engine);
        frm.InitMainWindowLayout();
        EXPECT_EQ(frm.Left, 1000); // nothing stored yet
        frm.Left = 2400;
        frm.Top = 31000;
        int cancel = 1;
        frm.Form_QueryUnload(cancel, 0);
    }
    HvEngine next;
    next.commandLine = "-hide";
    frmMainStatus frm(next);
    frm.InitMainWindowLayout();
    EXPECT_EQ(frm.Left, 2400);
    EXPECT_EQ(frm.Top, 0); // outside 0..30000
    EXPECT_EQ(frm.Caption, "");
}

TEST_F(EngineStart, ViewSwitch) {
    frmMainStatus frm(engine);
    frm.mnuTools_Click(2);
    EXPECT_EQ(frm.mnuTools2Caption, "Short List");
    EXPECT_EQ(frm.gridMainStatus.Height, static_cast<int>(31.2 * 240 * 1.07));
    EXPECT_EQ(frm.Height, frm.gridMainStatus.Height + 960 + 760);
    frm.mnuTools_Click(1);
    EXPECT_TRUE(frm.mnuTools1Checked);
    frm.mnuTools_Click(2);
    EXPECT_EQ(frm.mnuTools2Caption, "&All Lines");
    EXPECT_EQ(frm.gridMainStatus.Height, 1240);
    EXPECT_FALSE(frm.mnuTools1Checked);
}

TEST_F(EngineStart, SecondInstanceEndsAtOnceAndNodupchkWaitsAndSkipsTheTest) {

    const int fd = ::open(folder.Path("temp\\HvMulti.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    {
        frmMainStatus frm(engine);
        EXPECT_THROW(frm.CheckSingleInstance(), ProcessEnded);
        EXPECT_EQ(slept, 0);
    }
    struct Case {
        const char* commandLine;
        bool ends;
        int sleeps;
    } cases[] = {{"nodupchk", false, 5000}, {"NODUPCHK", true, 0}, {"nodupchk -hide", true, 0}};
    for (const auto& c : cases) {
        slept = 0;
        engine.commandLine = c.commandLine;
        frmMainStatus frm(engine);
        bool ended = false;
        try {
            frm.CheckSingleInstance();
        } catch (const ProcessEnded&) {
            ended = true;
        }
        EXPECT_EQ(ended, c.ends) << c.commandLine;
        EXPECT_EQ(slept, c.sleeps) << c.commandLine;
    }
    ::close(fd);
}

} // namespace
