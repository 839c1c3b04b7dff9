#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "EngineOnFake.h"
#include "startup/modXmlConfig.h"
#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <hvcommon/CRegistry.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>

using namespace engine;

namespace {

struct ProcessEnded {
    int code;
};

const std::string kVersionLine = std::string("      v") + HV_VERSION_TEXT;

class EngineStart : public ::testing::Test {
protected:
    void SetUp() override {
        hvcommon::Clock::SetFixed(hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0));
        Prepare(engine);
    }
    void TearDown() override { hvcommon::Clock::UseSystem(); }
    void Prepare(HvEngine& e) {
        e.endProcess = [](int code) { throw ProcessEnded{code}; };
        e.sleepMs = [this](int ms) { slept += ms; };
    }
    std::vector<std::string> Log() { return hvtesting::ReadTraceLog(hvcommon::Clock::Now()); }
    // Runs the load; true when it ended the process.
    static bool Load(frmMainStatus& frm) {
        try {
            frm.Form_Load();
        } catch (const ProcessEnded&) {
            return true;
        }
        return false;
    }
    static bool Unload(frmMainStatus& frm) {
        try {
            frm.Unload();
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
    // The current user's registry store no longer reads: it is not JSON.
    void BreakUserRegistry() const {
        const std::string dir = folder.ConfigHome() + "/Osterby/Halvern";
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/registry.json", std::ios::trunc) << "{ not json";
    }
    static long Count(const std::vector<std::string>& lines, const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    }
    // A program `name` in the program folder that writes the path it was
    // started by and its arguments, one a line, to `out` (whole or not at all).
    std::string Recorder(const std::string& name, const std::string& out) const {
        const std::string program =
            folder.WriteFile(name,
                             "#!/bin/sh\n{ echo \"$0\"; for a in \"$@\"; do echo \"[$a]\"; done; } > \"" + out +
                                 ".part\" && mv \"" + out + ".part\" \"" + out + "\"\n",
                             hvtesting::LineEnds::AsGiven);
        ::chmod(program.c_str(), 0755);
        return program;
    }
    // What a started Recorder wrote, once it has written it.
    static std::vector<std::string> Recorded(const std::string& out) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return hvtesting::ReadLines(out);
    }
    hvtesting::TempProgramFolder folder;
    enginetest::EngineOnFake onFake;
    hvtesting::FakeZkTel& zkTel = onFake.zkTel;
    HvEngine& engine = onFake.engine;
    int slept = 0;
};

const char* kTwoChannels =
    "<Config><Channels>"
    "<Channel><Name> dxxxB1C1 </Name><Script>Scripts\\A.hvs</Script></Channel>"
    "<Channel><Name>dtiB1T1</Name></Channel>"
    "<Group><Channel><Name>dxxxB1C2</Name><NetworkIf>dtiB1T2</NetworkIf><AllowDialOut>False</AllowDialOut>"
    "<RingsBeforeAnswer>4</RingsBeforeAnswer><Protocol>R2</Protocol></Channel></Group>"
    "<Channel><Name>dxxxB1C1</Name><RV>[a]{1}</RV></Channel>"
    "</Channels></Config>";

TEST_F(EngineStart, NotConfiguredShowsTheMessageAndRunsTheWholeShutdown) {
    folder.WriteFile("HV.INI", "[Log]\nHalvern=0\n[Brand]\nName=Acme\n[Scripts]\nProtectedScriptKey=Key One\n");
    folder.WriteBoardConfig("<Config><Channel><Name>dtiB1T1</Name></Channel></Config>\n");
    folder.WriteFile("data\\EmailQue.mdb", "queued rows");
    hvtesting::ScriptedDialogs dialogs(
        {hvcommon::DialogAnswer::Button(hvcommon::vbOK), hvcommon::DialogAnswer::Button(hvcommon::vbOK)});
    engine.commandLine = "-hide";
    frmMainStatus frm(engine);
    ASSERT_TRUE(Load(frm));
    EXPECT_TRUE(engine.Ending());
    const auto asked = dialogs.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].prompt, "Halvern has not yet been configured,\r\nstarting the Setup Wizard.");
    EXPECT_EQ(asked[0].title, "Acme");
    EXPECT_EQ(asked[1].prompt.substr(0, 52), "Configuration Wizard is not used in HV for Dialogic.");
    const std::vector<std::string> expected = {
        "      ---------------------------------------------------",
        "      Acme (for Dialogic)",
        kVersionLine,
        "      ---------------------------------------------------",
        // The e-mail queue opens at start-up; a file that is no database is
        // named and left as it is.
        std::string("ERROR ") + HV_VERSION_TEXT + " EmailDbQueue_Init OpenDatabase [Unrecognized database format '" +
            folder.Path("data\\EmailQue.mdb") + "'.]",
        "      EmailQue.mdb kept",
        "      ---------------------------------------------------",
        "      Stopping Halvern (Dialogic) start",
        kVersionLine,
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
    // No channel to open or close; the control was still started and shut down.
    EXPECT_EQ(zkTel.CallTexts("LineOpenDialogic"),
              std::vector<std::string>{R"(LineOpenDialogic("", "", "", "route", 0))"}); // no digital channel
    EXPECT_EQ(zkTel.CallTexts("LineCloseDialogic"), std::vector<std::string>{});
    EXPECT_EQ(zkTel.CallTexts("Shutdown"), std::vector<std::string>{"Shutdown()"});
}

// The temp folder's step comes before the services that write into it.
TEST_F(EngineStart, TheTempFolderStepSeesANewProgramFolderWithoutOne) {
    folder.WriteFile("HV.INI", "[Log]\nHalvern=3\n");
    folder.WriteBoardConfig("<Config><Channels/></Config>\n");
    std::filesystem::remove_all(folder.Path("temp"));
    hvtesting::ScriptedDialogs dialogs(
        {hvcommon::DialogAnswer::Button(hvcommon::vbOK), hvcommon::DialogAnswer::Button(hvcommon::vbOK)});
    engine.commandLine = "-hide";
    frmMainStatus frm(engine);
    ASSERT_TRUE(Load(frm));
    const auto log = Texts(Log());
    EXPECT_EQ(Count(log, "init  temp dir needs creating [" + hvcommon::ProgramFolder() + "\\temp\\]"), 1) << log.size();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("temp dir exists") != std::string::npos; }),
              0);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("temp")));
}

// What start-up and shutdown ask of the control, in order, with their arguments.
TEST_F(EngineStart, StartUpAndShutdownReachTheControl) {
    folder.WriteFile("HV.INI",
                     "[Log]\nHalvern=4\nzkTel=6\n[Init]\nHwTestOptions=quick\n"
                     "[AliveTest]\nWavToVox_Filename=alive.wav\nWavToVox_Interval=30\n");
    folder.WriteBoardConfig(kTwoChannels);
    zkTel.AnswerAlways("ApiMode", "DialogicGC");
    zkTel.AnswerAlways("GetLineCount", 2);
    zkTel.Answer("GetLineName", "Dialogic dxxxB1C2");
    zkTel.Answer("GetLineName", "Dialogic dxxxB1C1");
    zkTel.Answer("LineOpenDialogic", "14");
    zkTel.Answer("LineOpenDialogic", "15");
    engine.commandLine = "-hide";
    frmMainStatus frm(engine);
    ASSERT_FALSE(Load(frm));
    const std::string pf = hvcommon::ProgramFolder();
    const std::string ini = engine.settings.HvIniPath();
    const std::string logLevels =
        "LogLevels(6, \"" + engine.log.strCtrlLogFolder + "\", \"" + engine.log.strCtrlLogFileSuffix + "\", 0, \"\")";
    const std::vector<std::string> startUp = {
        logLevels,
        R"(InitHardware(0, 0, 0, ")" + pf + R"(\data\Config.xml", "quick", ""))",
        R"(SetParam(0, "HvIniFilename", ")" + ini + R"(", 0))",
        R"(ApiMode(0, ""))",
        "GetLineCount()",
        "GetLineName(1)",
        "GetLineName(0)",
        R"(LineOpenDialogic("dxxxB1C1", "dxxxB1C1", "ISDN", "", 0))",
        R"(SetParam(14, "ConfigLine_Filename", ")" + pf + R"(\data\ConfigLine.xml", 0))",
        R"(LineOpenDialogic("dxxxB1C2", "dtiB1T2", "R2", "", 0))",
        R"(SetParam(15, "ConfigLine_Filename", ")" + pf + R"(\data\ConfigLine.xml", 0))",
        R"(LineOpenDialogic("", "", "", "route", 0))",
        R"(LineOpenDialogic("", "", "", "signaling", 0))",
        R"(SetParam(-1, "AliveTest_WavToVox_Filename", "alive.wav", 0))",
        R"(SetParam(-1, "AliveTest_WavToVox_Interval", "", 30))",
    };
    EXPECT_EQ(zkTel.CallTexts(), startUp);
    EXPECT_EQ(engine.lineState[14].iIvrDev, 1);
    EXPECT_EQ(engine.lineState[15].iIvrDev, 2);
    EXPECT_EQ(Count(Texts(Log()), "Device 1 is: Dialogic dxxxB1C2"), 1);

    zkTel.ClearCalls();
    ASSERT_TRUE(Unload(frm));
    EXPECT_EQ(zkTel.CallTexts(),
              (std::vector<std::string>{
                  R"(LineCloseDialogic(14, "dxxxB1C1", "dxxxB1C1", "", 0))",
                  R"(LineCloseDialogic(15, "dxxxB1C2", "dtiB1T2", "", 0))",
                  "Shutdown()",
              }));
    EXPECT_EQ(engine.lineState[14].iIvrDev, -1);
}

// Channels are closed only when the control reports its kind as
// "DialogicGC" (in any case); a second unload while the first runs is ignored.
TEST_F(EngineStart, ChannelsAreClosedOnlyForTheDialogicKind) {
    folder.WriteBoardConfig("<Config><Channel><Name>dxxxB1C1</Name></Channel></Config>");
    for (const char* kind : {"dialogicgc", "TAPI", ""}) {
        hvcommon::Clock::SetFixed(hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0));
        enginetest::EngineOnFake fresh;
        Prepare(fresh.engine);
        fresh.zkTel.AnswerAlways("ApiMode", kind);
        fresh.zkTel.Answer("LineOpenDialogic", "3");
        fresh.engine.commandLine = "-hide";
        frmMainStatus frm(fresh.engine);
        ASSERT_FALSE(Load(frm)) << kind;
        ASSERT_TRUE(Unload(frm)) << kind;
        EXPECT_EQ(fresh.zkTel.CallTexts("LineCloseDialogic").size(), std::string(kind) == "dialogicgc" ? 1u : 0u)
            << kind;
        EXPECT_EQ(fresh.zkTel.CallTexts("Shutdown").size(), 1u) << kind;
    }
}

TEST_F(EngineStart, ChannelsAreReadIntoTheTablesAndOpened) {
    folder.WriteFile("HV.INI", "[Log]\nHalvern=4\n");
    folder.WriteBoardConfig(kTwoChannels);
    engine.log.LoadLogSettings(engine.settings);
    zkTel.Answer("LineOpenDialogic", "14");
    zkTel.Answer("LineOpenDialogic", "9");
    frmMainStatus frm(engine);
    engine.strApiMode = "DialogicGC";
    EXPECT_EQ(LoadXmlConfigAndOpenChannels(engine, frm.gridMainStatus), 2);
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
    EXPECT_EQ(engine.ivrDevState[1].strNameAndNetworkIf, "dxxxB1C2 dtiB1T2");
    EXPECT_EQ(engine.ivrDevState[0].iDevLineId, 14);
    EXPECT_EQ(engine.ivrDevState[1].iDevLineId, 9);
    EXPECT_EQ(engine.ivrDevState[1].iRingsBeforeAnswer, 4);
    EXPECT_EQ(engine.ivrDevState[1].strProtocol, "R2");
    EXPECT_EQ(engine.ivrDevState[1].strDisplayName, "Dialogic dxxxB1C2");
    EXPECT_EQ(engine.lineState[9].iDialoutOkOnThisLine, 0); // "False" forbids it as "false" does
    EXPECT_EQ(engine.lineState[14].iDialoutOkOnThisLine, 1);
    EXPECT_EQ(engine.lineState[14].lCallState, 1);
    EXPECT_EQ(engine.iLineIdLowest, 9);
    EXPECT_EQ(engine.iLineIdHighest, 14);
    const auto log = Texts(Log());
    for (const char* line : {"init  LineOpenDialogic dxxxB1C2 => [9]", "init  lineids in use: 9-14",
                             "init  open signaling start", "      dxxxB1C2 dtiB1T2  RV= allowDialout=False"})
        EXPECT_EQ(Count(log, line), 1) << line;

    zkTel.ClearCalls();
    CloseAllChannels(engine, frm.gridMainStatus);
    EXPECT_EQ(zkTel.CallTexts(),
              (std::vector<std::string>{
                  R"(LineCloseDialogic(14, "dxxxB1C1", "dxxxB1C1", "", 0))",
                  R"(LineCloseDialogic(9, "dxxxB1C2", "dtiB1T2", "", 0))",
              }));
    EXPECT_EQ(frm.gridMainStatus.TextMatrix(2, 1), "Closed.");
    EXPECT_EQ(engine.ivrDevState[0].iDevLineId, -1);
    EXPECT_EQ(engine.ivrDevState[0].iRingsBeforeAnswer, -1);
    EXPECT_EQ(engine.ivrDevState[0].iDevHvsIdx, -1);
    EXPECT_EQ(engine.lineState[9].iIvrDev, -1);
}

// An answer of the control that is no usable line id leaves the device
// without a line and shows the answer (with advice for two known failures).
TEST_F(EngineStart, AFailedOpeningShowsItsAnswer) {
    folder.WriteFile("HV.INI", "[Log]\nHalvern=4\n");
    folder.WriteBoardConfig("<Config><Channel><Name>dxxxB1C1</Name></Channel></Config>");
    struct Case {
        const char* answer;
        const char* grid;
        const char* log; // a level-1 advice line, or none
    } cases[] = {
        {"hli == NULL __LINE__", "hli == NULL __LINE__", nullptr},
        {"dx_open failed error 2", "dx_open failed error 2 (Check if Dialogic Service is started)",
         "      Check if Dialogic Service is started."},
        {"gc_OpenEx Invalid Device Descriptor", "Check if ISDN protocol is set: gc_OpenEx Invalid Device Descriptor",
         "      Check if ISDN protocol is set for the trunk."},
        {"none", "none", nullptr}, // four characters or fewer, no number
        {"2001", "chdev too high (2001)", nullptr},
        {"0", "", nullptr},
        {"-3", "", nullptr},
    };
    for (const auto& c : cases) {
        enginetest::EngineOnFake fresh;
        fresh.engine.log.LoadLogSettings(fresh.engine.settings);
        fresh.zkTel.Answer("LineOpenDialogic", c.answer);
        MainStatusGrid grid;
        const size_t before = Log().size();
        EXPECT_EQ(LoadXmlConfigAndOpenChannels(fresh.engine, grid), 0) << c.answer;
        EXPECT_EQ(grid.TextMatrix(1, 1), c.grid) << c.answer;
        EXPECT_EQ(fresh.engine.ivrDevState[0].iDevLineId, 0) << c.answer;
        EXPECT_EQ(fresh.engine.iLineIdLowest, -1) << c.answer;
        EXPECT_EQ(fresh.zkTel.CallTexts("SetParam"), std::vector<std::string>{}) << c.answer;
        const auto all = Texts(Log());
        const std::vector<std::string> log(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(Count(log, std::string("init  LineOpenDialogic dxxxB1C1 => [") + c.answer + "]"), 1) << c.answer;
        if (c.log) {
            EXPECT_EQ(Count(log, c.log), 1) << c.answer;
        }
    }
}

// A site's AllowDialOut word forbids dialling out in any letter case; only
// the words that say no do.
TEST_F(EngineStart, AllowDialOutIsReadWithoutRegardToCase) {
    struct Case {
        const char* word;
        std::int16_t ok;
    } cases[] = {
        {"false", 0}, {"False", 0}, {"FALSE", 0}, {" false ", 0}, {"0", 0}, {"No", 0},   {"no", 0}, {"NO", 0},
        {"True", 1},  {"true", 1},  {"1", 1},     {"Yes", 1},     {"", 1},  {"none", 1}, {"00", 1},
    };
    for (const auto& c : cases) {
        folder.WriteBoardConfig(std::string("<Config><Channel><Name>dxxxB1C1</Name><AllowDialOut>") + c.word +
                                "</AllowDialOut></Channel></Config>");
        enginetest::EngineOnFake fresh;
        fresh.zkTel.Answer("LineOpenDialogic", "3");
        MainStatusGrid grid;
        ASSERT_EQ(LoadXmlConfigAndOpenChannels(fresh.engine, grid), 1) << c.word;
        EXPECT_EQ(fresh.engine.lineState[3].iDialoutOkOnThisLine, c.ok) << "[" << c.word << "]";
    }
}

// The engine needs both controls: without one it is not made.
TEST(EngineControls, AnEngineWithoutATelephonyControlIsRefused) {
    EXPECT_THROW(HvEngine(nullptr, enginetest::QuietSpeech()), std::invalid_argument);
    EXPECT_THROW(HvEngine(std::make_unique<hvtesting::FakeZkTel>(), nullptr), std::invalid_argument);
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
    folder.WriteBoardConfig("<Config><Channel><Name>dxxxB1C1</Name>"
                            "<ConfigFile>data\\Board.cfg</ConfigFile><Protocol>R2</Protocol>"
                            "<ConfigFile>data\\Gone.cfg</ConfigFile></Channel></Config>");
    EXPECT_EQ(ReadXmlConfigChannels(engine), 1);
    EXPECT_EQ(engine.channelConfig[0].Protocol, "R2");
    auto log = Texts(Log());
    EXPECT_EQ(Count(log, "init  Config file not found: data\\Gone.cfg"), 1);
    EXPECT_EQ(Count(log, "init  Config file not found: data\\Board.cfg"), 0);

    folder.WriteBoardConfig("<Config><Channel><Name>dxxxB1C1</Name></Channel>");
    const size_t before = log.size();
    EXPECT_EQ(ReadXmlConfigChannels(engine), 0);
    EXPECT_EQ(engine.iLineDevicesControlled, 0);
    log = Texts(Log());
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(before), log.end()),
              (std::vector<std::string>{"init  read Config.xml start", "init  read Config.xml end",
                                        "init  no lines to open specified in Config.xml"}));
}

// Channels nested inside the names of other channels: each entry takes its
// own name, not the text of everything inside the element (which made the
// reading quadratic in the size of the file).
TEST_F(EngineStart, NestedChannelsEachTakeTheirOwnName) {
    constexpr int kNested = 400;
    std::string xml = "<Config>";
    for (int i = 1; i <= kNested; ++i)
        xml += "<Channel><NetworkIf>dtiB1T" + std::to_string(i) + "</NetworkIf><Name>dxxxB1C" + std::to_string(i);
    for (int i = kNested; i >= 1; --i) xml += "</Name></Channel>";
    xml += "</Config>";
    folder.WriteFile("HV.INI", "[Log]\nHalvern=1\n");
    engine.log.LoadLogSettings(engine.settings);
    folder.WriteBoardConfig(xml);
    EXPECT_EQ(ReadXmlConfigChannels(engine), kMaxChannelConfigs);
    for (int n : {1, 2, 150, 300}) {
        EXPECT_EQ(engine.channelConfig[n - 1].Name, "dxxxB1C" + std::to_string(n));
        EXPECT_EQ(engine.channelConfig[n - 1].NetworkIf, "dtiB1T" + std::to_string(n));
    }
    const auto log = Texts(Log());
    EXPECT_EQ(Count(log, "init  more than 300 channels in Config.xml; ignored: dxxxB1C301"), 1);
    EXPECT_EQ(Count(log, "init  more than 300 channels in Config.xml; ignored: dxxxB1C400"), 1);
}

TEST_F(EngineStart, WindowPositionIsStoredAtExitAndUsedAtTheNextStart) {
    folder.WriteBoardConfig("<Config/>");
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
    enginetest::EngineOnFake next;
    next.engine.commandLine = "-hide";
    frmMainStatus frm(next.engine);
    frm.InitMainWindowLayout();
    EXPECT_EQ(frm.Left, 2400);
    EXPECT_EQ(frm.Top, 0); // outside 0..30000
    EXPECT_EQ(frm.Caption, "");
}

TEST_F(EngineStart, AWindowPositionThatCannotBeReadGivesTheDefaultsAndAnErrorLine) {
    folder.WriteFile("HV.INI", "[Log]\nHalvern=0\n");
    engine.log.LoadLogSettings(engine.settings);
    BreakUserRegistry();
    engine.commandLine = "-hide";
    frmMainStatus frm(engine);
    frm.InitMainWindowLayout();
    EXPECT_EQ(frm.Left, 1000);
    EXPECT_EQ(frm.Top, 1000);
    const auto errors = hvtesting::FindLines(Log(), "InitMainWindowLayout: window position not read, defaults used: ");
    EXPECT_EQ(errors.size(), 1u);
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

// The assisting program of [HVsys] starts once the channels are open, with
// the arguments of its command line; one that cannot start is not reported
// and start-up goes on to its end.
TEST_F(EngineStart, TheAssistingProgramStartsAtTheEndOfStartUp) {
    const std::string out = folder.Path("data\\assisted.txt");
    const std::string program = Recorder("assist.sh", out);
    struct Case {
        std::string commandLine;
        std::vector<std::string> recorded; // empty: nothing started
    } cases[] = {
        {program + " -watch \"two words\"", {program, "[-watch]", "[two words]"}},
        {folder.Path("missing.exe") + " -watch", {}},
    };
    int day = 14; // each case writes the trace log of a day of its own
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        hvcommon::Clock::SetFixed(hvcommon::VbDateFromParts(2025, 3, day++, 9, 30, 0));
        std::filesystem::remove(out);
        folder.WriteFile("HV.INI", "[Log]\nHalvern=2\n[HVsys]\nAssistingApp=" + c.commandLine + "\n");
        folder.WriteBoardConfig("<Config><Channel><Name>dxxxB1C1</Name></Channel></Config>");
        enginetest::EngineOnFake fresh;
        Prepare(fresh.engine);
        fresh.zkTel.Answer("LineOpenDialogic", "3");
        fresh.engine.commandLine = "-hide";
        frmMainStatus frm(fresh.engine);
        ASSERT_FALSE(Load(frm));
        EXPECT_EQ(fresh.engine.strAssistingApp, c.commandLine);
        const auto log = Texts(Log());
        EXPECT_EQ(Count(log, "init  main form load end"), 1);
        EXPECT_TRUE(hvtesting::FindLines(Log(), "ERROR").empty()) << ::testing::PrintToString(log);
        if (!c.recorded.empty()) {
            EXPECT_EQ(Recorded(out), c.recorded);
        }
        ASSERT_TRUE(Unload(frm));
        EXPECT_FALSE(std::filesystem::exists(out + ".part"));
    }
}

// A restart request (the [OnError] action's) starts the engine's own
// program again from the program folder after the shutdown, with the one
// argument "nodupchk" that has the new instance wait for this one to end.
TEST_F(EngineStart, ARestartRequestStartsTheProgramAgainWithNodupchk) {
    const std::string out = folder.Path("data\\restarted.txt");
    const std::string program = Recorder(hvcommon::ExecutableName(), out);
    folder.WriteFile("HV.INI", "[Log]\nHalvern=2\n");
    folder.WriteBoardConfig("<Config><Channel><Name>dxxxB1C1</Name></Channel></Config>");
    zkTel.Answer("LineOpenDialogic", "3");
    engine.commandLine = "-hide";
    frmMainStatus frm(engine);
    ASSERT_FALSE(Load(frm));
    EXPECT_FALSE(std::filesystem::exists(out));
    engine.bRestartRequested = true;
    ASSERT_TRUE(Unload(frm));
    EXPECT_EQ(Recorded(out), (std::vector<std::string>{program, "[nodupchk]"}));
}

// When ending the process only marks the engine as ending (as the program
// does: the event loop ends later), start-up stops at once: a second
// instance asks nothing of the control and writes nothing after its banner.
TEST_F(EngineStart, AnEndingEngineRunsNoFurtherStep) {
    folder.WriteFile("HV.INI", "[Log]\nHalvern=4\n");
    folder.WriteBoardConfig("<Config><Channel><Name>dxxxB1C1</Name></Channel></Config>");
    const int fd = ::open(folder.Path("temp\\HvMulti.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    std::vector<int> ended;
    engine.endProcess = [&](int code) { ended.push_back(code); };
    engine.commandLine = "-hide";
    frmMainStatus frm(engine);
    EXPECT_FALSE(Load(frm));
    EXPECT_EQ(ended, std::vector<int>{0});
    EXPECT_TRUE(engine.Ending());
    ASSERT_EQ(zkTel.Calls().size(), 1u); // the log settings of step 1, nothing after step 7
    EXPECT_EQ(zkTel.Calls()[0].method, "LogLevels");
    const auto log = Log();
    EXPECT_FALSE(hvtesting::FindLines(log, "(for Dialogic)").empty());
    EXPECT_TRUE(hvtesting::FindLines(log, "init  dial-out queue ADO connection").empty()); // step 9
    EXPECT_TRUE(hvtesting::FindLines(log, "init  main form load end").empty());
    ::close(fd);
}

// A step that fails writes its procedure, number and name and what went
// wrong; the steps after it still run.
TEST_F(EngineStart, AFailingStepIsLoggedWithItsNumberAndTheNextStepsRun) {
    folder.WriteFile("HV.INI", "[Log]\nHalvern=2\n");
    folder.WriteBoardConfig("<Config><Channel><Name>dxxxB1C1</Name></Channel></Config>");
    zkTel.AnswerAlways("ApiMode", "DialogicGC");
    zkTel.Answer("LineOpenDialogic", "5");
    engine.commandLine = "-hide";
    frmMainStatus frm(engine);
    ASSERT_FALSE(Load(frm));
    // The window position cannot be stored at exit: step 10 of the first shutdown handler fails.
    BreakUserRegistry();
    ASSERT_TRUE(Unload(frm));
    const auto errors = Texts(hvtesting::FindLines(Log(), "ERROR"));
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0].rfind(std::string("ERROR ") + HV_VERSION_TEXT + " Form_QueryUnload step 10 ScreenPos: ", 0), 0u)
        << errors[0];
    // The steps before it ran, and so did the ones after it.
    EXPECT_EQ(zkTel.CallTexts("LineCloseDialogic").size(), 1u);
    EXPECT_EQ(zkTel.CallTexts("Shutdown").size(), 1u);
    EXPECT_EQ(engine.registry, nullptr);
    EXPECT_FALSE(hvtesting::FindLines(Log(), "Stopping Halvern (Dialogic) end").empty());
}

} // namespace
