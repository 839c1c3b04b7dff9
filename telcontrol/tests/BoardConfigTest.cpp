// The board part of the configuration file reaching the simulated boards,
// and the voice-board lines of the hardware start-up.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include <hvtesting/SwitchLayout.h>
#include <hvtesting/TempProgramFolder.h>
#include <voiceboard/Switch.h>
#include <voiceboard/board.h>

#include "BoardConfig.h"
#include "Control.h"
#include "HardwareStart.h"
#include "RecordingHost.h"

namespace {

// The tests write configuration XML into a temporary program folder, apply it to boards of a
// simulated switch, and check the outcome twice: by reading the parameter back from the driver and
// by searching the trace log. The fixture drives BoardConfig directly with a board handle it
// opened itself. The later tests check the name tables and then run a complete Control start-up.
// The switch must be restarted before a handle is opened or a Control initialised, and it is shut
// down only after those are closed.
voiceboard::sim::Config Boards(int voiceBoards) {
    return hvtesting::ManualSwitch({.voiceBoards = voiceBoards, .digitalBoards = 0});
}

// Binary mode keeps the CR LF line ends that the searches below rely on. A file that can't be
// opened gives an empty string, so a log not yet written counts as having no lines.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The name is worked out from the local time of each call and from the folder and suffix the log
// holds at that moment, so SetLevels has to come first.
std::string TodaysFile(const zktel::TraceLog& log) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return log.FileName(local);
}

// The start value -999 is expected by no test here, so a read that fails can't pass for a right
// answer. EXPECT is used because ASSERT would need a function returning void.
std::int32_t Parm(int dev, unsigned long id) {
    std::int32_t value = -999;
    EXPECT_EQ(dx_getparm(dev, id, &value), 0);
    return value;
}

// A value is set through the board handle and read through the channel handle, which shows that it
// took effect for the board's channels. The folder is declared before the log, so it is destroyed
// after it. The fixture starts no saver thread, and its tests expect the lines in the file as soon
// as Apply returns.
class BoardConfigTest : public ::testing::Test {
protected:
    // Level 10 lets through the most detailed lines the tests look for. The folder argument is
    // only put in front of the date, so "zk" becomes the start of the file name: on 15 March the
    // file is zk0315.log under the root. An open that fails returns -1, hence the checks against
    // 0.
    void SetUp() override {
        voiceboard::sim::Switch::Restart(Boards(1));
        log.SetLevels(10, folder.Root() + "/zk", ".log", 0, "");
        board = dx_open("dxxxB1", 0);
        channel = dx_open("dxxxB1C1", 0);
        ASSERT_GT(board, 0);
        ASSERT_GT(channel, 0);
    }
    // The handles belong to the running switch, so they are closed before it goes down.
    void TearDown() override {
        dx_close(channel);
        dx_close(board);
        voiceboard::sim::Switch::Shutdown();
    }
    // Applies a file of this text; returns the log lines it wrote.
    std::string Apply(const std::string& xml, std::int32_t handle) {
        // Each call overwrites the same file, so a test can apply several texts in turn.
        folder.WriteFile("data\\Config.xml", xml);
        // The log only grows, so the length it has now marks where the lines of this call begin.
        // With 300 bytes before and 420 after, the last 120 are returned.
        const std::string before = ReadFile(TodaysFile(log));
        zktel::BoardConfig(log).Apply(folder.Path("data\\Config.xml"), handle);
        return ReadFile(TodaysFile(log)).substr(before.size());
    }
    std::string Apply(const std::string& xml) { return Apply(xml, board); }
    // dx_setparm takes the address of the value, hence the local copy. A failing ASSERT leaves
    // only this helper and not the test that called it.
    void Preset(std::int32_t value) {
        std::int32_t v = value;
        ASSERT_EQ(dx_setparm(board, DXBD_FLASHTM, &v), 0);
    }

    hvtesting::TempProgramFolder folder;
    zktel::TraceLog log;
    int board = -1;
    int channel = -1;
};

// The texts go in as they are, without escaping, so a "<" or "&" in a key or value would change
// the XML itself. Entry("Parms", "SetParm", "K", "1") gives
// <Parms><SetParm><key>K</key><value>1</value></SetParm></Parms>.
std::string Entry(const std::string& container, const std::string& entry, const std::string& key,
                  const std::string& value) {
    return "<" + container + "><" + entry + "><key>" + key + "</key><value>" + value + "</value></" + entry + "></" +
        container + ">";
}

// Values are read as decimal digits: "0x20" stops at the x and gives 0, and "\n50\n" gives 0
// because only its last piece, the line break, is kept. 99999999999 exceeds the 32-bit maximum of
// 2147483647 and leaves the parameter alone. The over-long key has 12 + 100 = 112 characters
// against a limit of 99.
TEST_F(BoardConfigTest, EntriesReachTheBoardAsTheirContainerKeyAndValueSay) {
    // A row with an empty logged text has no particular line to find. If it also expects 7, the
    // loop demands that no parameter line was written at all.
    struct Case {
        const char* what;
        std::string xml;
        std::int32_t flashtm; // 7: untouched
        std::string logged; // a line this entry writes ("" for none to look for)
    } cases[] = {
        {"SetParm", "<Config>" + Entry("Parms", "SetParm", "DXBD_FLASHTM", "50") + "</Config>", 50,
         "dlgc  dx_setparm(%H, DXBD_FLASHTM, &[50]) call , XmlPathBranch_Last2=[<Parms><SetParm>]"},
        {"Parameter", "<Config>" + Entry("Parameters_DxBd", "Parameter", "DXBD_FLASHTM", "51") + "</Config>", 51,
         "dlgc  dx_setparm(%H, DXBD_FLASHTM, &[51]) => 0, "},
        {"any case of the element names", "<config>" + Entry("PARMS", "setparm", "DXBD_FLASHTM", "52") + "</config>",
         52, ""},
        {"any depth", "<a><b><c>" + Entry("Parms", "SetParm", "DXBD_FLASHTM", "53") + "</c></b></a>", 53, ""},
        {"the later of two entries",
         "<Config><Parms><SetParm><key>DXBD_FLASHTM</key><value>1</value></SetParm><SetParm><key>DXBD_FLASHTM</key>"
         "<value>54</value></SetParm></Parms></Config>",
         54, ""},
        {"a rule has no effect", "<Config>" + Entry("Rules", "Rule", "DXBD_FLASHTM", "55") + "</Config>", 7, ""},
        {"a key outside an entry",
         "<Config><key>DXBD_FLASHTM</key><value>56</value><Parms><key>DXBD_FLASHTM</key></Parms></Config>", 7, ""},
        {"the lookup is case-sensitive", "<Config>" + Entry("Parms", "SetParm", "dxbd_flashtm", "57") + "</Config>", 7,
         "dlgc  parm [dxbd_flashtm] not recognized. (ConfigMain_endElement)"},
        {"a trailing blank fails the lookup",
         "<Config>" + Entry("Parms", "SetParm", "DXBD_FLASHTM ", "58") + "</Config>", 7,
         "dlgc  parm [DXBD_FLASHTM ] not recognized. (ConfigMain_endElement)"},
        {"hexadecimal reads as 0", "<Config>" + Entry("Parms", "SetParm", "DXBD_FLASHTM", "0x20") + "</Config>", 0, ""},
        {"blanks around the digits", "<Config>" + Entry("Parms", "SetParm", "DXBD_FLASHTM", "  12  ") + "</Config>", 12,
         ""},
        {"a negative value", "<Config>" + Entry("Parms", "SetParm", "DXBD_FLASHTM", "-3") + "</Config>", -3, ""},
        {"no value element", "<Config><Parms><SetParm><key>DXBD_FLASHTM</key></SetParm></Parms></Config>", 0, ""},
        {"digits on a line of their own keep the last piece",
         "<Config><Parms><SetParm><key>DXBD_FLASHTM</key><value>\n50\n</value></SetParm></Parms></Config>", 0, ""},
        {"a value beyond 32 bits is refused",
         "<Config>" + Entry("Parms", "SetParm", "DXBD_FLASHTM", "99999999999") + "</Config>", 7,
         "dlgc  parm [DXBD_FLASHTM] value [99999999999] refused: not a 32-bit number. (ConfigMain_endElement)"},
        {"a key longer than its field is refused",
         "<Config>" + Entry("Parms", "SetParm", "DXBD_FLASHTM" + std::string(100, 'X'), "59") + "</Config>", 7,
         "refused: key or value longer than 99 characters. (ConfigMain_endElement)"},
    };
    for (const Case& c : cases) {
        // Every row starts from 7, a value none of the entries carries, so neither the row before
        // nor a write that never happened can look like success.
        Preset(7);
        std::string expected = c.logged;
        // The board handle is known only at run time, so the table holds %H in its place. With
        // handle 3, "dx_setparm(%H, " becomes "dx_setparm(3, ".
        if (const auto at = expected.find("%H"); at != std::string::npos)
            expected.replace(at, 2, std::to_string(board));
        const std::string lines = Apply(c.xml);
        EXPECT_EQ(Parm(channel, DXBD_FLASHTM), c.flashtm) << c.what;
        if (!expected.empty()) {
            EXPECT_NE(lines.find(expected), std::string::npos) << c.what << "\n" << lines;
        }
        // Each text of the table is well-formed XML, so even a refused key or value must not show
        // up as a parse error.
        EXPECT_EQ(lines.find("xml   parse error"), std::string::npos) << c.what << "\n" << lines;
        // This holds for the rule and for the key outside an entry: both are passed over silently.
        // An unknown name such as dxbd_flashtm also leaves 7, but it does write a line and is
        // therefore kept out by the second condition.
        if (c.flashtm == 7 && c.logged.empty()) {
            EXPECT_EQ(lines.find("dlgc  "), std::string::npos) << c.what << " writes no parameter line\n" << lines;
        }
    }
}

// None of the three keys starts with DXBD_, and that start decides: a leading blank makes the key
// silently ignored, while the trailing blank in the table above gets it reported as not
// recognized.
TEST_F(BoardConfigTest, ChannelParametersAndOtherKeysAreLeftToTheLineConfiguration) {
    // The channel gets 9 beforehand, so that the 2 in the file would be noticed if it were
    // applied.
    std::int32_t v = 9;
    ASSERT_EQ(dx_setparm(channel, DXCH_RINGCNT, &v), 0);
    const std::string lines =
        Apply("<Config>" + Entry("Parms", "SetParm", "DXCH_RINGCNT", "2") +
              Entry("Parms", "SetParm", " DXBD_FLASHTM", "3") + Entry("Parms", "SetParm", "Colour", "4") + "</Config>");
    EXPECT_EQ(Parm(channel, DXCH_RINGCNT), 9);
    EXPECT_EQ(lines.find("dlgc  "), std::string::npos) << lines;
}

// The refusal is armed for the next dx_setparm on the board and is used up by the first entry. A
// Preset between the two lines would take it instead.
TEST_F(BoardConfigTest, ARefusedParameterIsLoggedAndTheNextOneIsStillSet) {
    voiceboard::sim::Switch::Instance().FailNext("dxxxB1", "dx_setparm", EDX_BADPARM);
    const std::string lines = Apply("<Config><Parms><SetParm><key>DXBD_FLASHTM</key><value>50</value></SetParm>"
                                    "<SetParm><key>DXBD_PAUSETM</key><value>60</value></SetParm></Parms></Config>");
    // The line carries both the driver's return value and its error number, so the expected text
    // is built from the handle and EDX_BADPARM.
    EXPECT_NE(lines.find(zktel::Fmt("dlgc  dx_setparm(%i, DXBD_FLASHTM, &[50]) => -1, err=%i, ", board, EDX_BADPARM)),
              std::string::npos)
        << lines;
    // The second entry goes through, so one refusal doesn't end the run over the file.
    EXPECT_EQ(Parm(channel, DXBD_PAUSETM), 60);
}

// Handle 0 is given to Apply although the board is open, and the 7 set through the real handle
// shows that nothing reached it. The entry is still parsed and logged, with a note that the call
// was not attempted.
TEST_F(BoardConfigTest, NoBoardOpenSetsNothing) {
    Preset(7);
    const std::string lines = Apply("<Config>" + Entry("Parms", "SetParm", "DXBD_FLASHTM", "50") + "</Config>", 0);
    EXPECT_NE(lines.find("dlgc  dx_setparm(0, DXBD_FLASHTM, &[50]) not attempted as brd_handle <= 0"),
              std::string::npos)
        << lines;
    EXPECT_EQ(Parm(channel, DXBD_FLASHTM), 7);
}

TEST_F(BoardConfigTest, MissingEmptyMalformedAndOverlongFilesAreLoggedAndApplyWhatCameBefore) {
    // Missing file.
    const std::string before = ReadFile(TodaysFile(log));
    // The call is made directly because the fixture's Apply would first write a file. The lines
    // are cut out by length in the same way.
    zktel::BoardConfig(log).Apply(folder.Path("data\\Nothing.xml"), board);
    std::string lines = ReadFile(TodaysFile(log)).substr(before.size());
    EXPECT_NE(lines.find("init  config board file not found [" + folder.Path("data\\Nothing.xml") + "]"),
              std::string::npos)
        << lines;
    // A file that isn't found is carried on with as a text of length 0, so three lines follow from
    // it: not found, load start and a parse error.
    EXPECT_NE(lines.find("init  config board file load start (len=0)"), std::string::npos);
    EXPECT_NE(lines.find("xml   parse error at line 1:"), std::string::npos) << "the empty text fails to parse";

    // Malformed after a complete entry.
    Preset(7);
    lines = Apply("<Config><Parms><SetParm><key>DXBD_FLASHTM</key><value>50</value></SetParm>\n<SetParm><key>"
                  "DXBD_PAUSETM</key><value>60</value>\n</Oops></Config>");
    EXPECT_EQ(Parm(channel, DXBD_FLASHTM), 50);
    EXPECT_EQ(Parm(channel, DXBD_PAUSETM), 0) << "its entry never closed";
    EXPECT_NE(lines.find("xml   parse error at line 3:mismatched tag"), std::string::npos) << lines;

    // Only the first 100000 bytes are read: an entry beyond them is not applied.
    Preset(7);
    const std::string head = "<Config>" + Entry("Parms", "SetParm", "DXBD_FLASHTM", "41") + "<!--";
    std::string big = head + std::string(zktel::BoardConfig::kMaxFileBytes - head.size(), 'x') + "-->" +
        Entry("Parms", "SetParm", "DXBD_PAUSETM", "42") + "</Config>";
    lines = Apply(big);
    // The entry ahead of the cut was complete and stays applied, although the text as a whole
    // fails to parse.
    EXPECT_EQ(Parm(channel, DXBD_FLASHTM), 41);
    EXPECT_EQ(Parm(channel, DXBD_PAUSETM), 0);
    EXPECT_NE(lines.find("init  config board file load start (len=100000)"), std::string::npos);
    EXPECT_NE(lines.find("xml   parse error at line 1:"), std::string::npos);
}

// SetLevels is called again with the same folder and suffix, so the lines still go to the file the
// fixture reads and only the level changes. A line is written when its level is at or below the
// one set.
TEST_F(BoardConfigTest, TheTraceLevelDecidesWhichLinesAreWritten) {
    log.SetLevels(3, folder.Root() + "/zk", ".log", 0, "");
    const std::string lines = Apply("<Config>" + Entry("Parms", "SetParm", "DXBD_FLASHTM", "50") +
                                    Entry("Parms", "SetParm", "DXBD_NOPE", "1") + "</Config>");
    EXPECT_EQ(Parm(channel, DXBD_FLASHTM), 50) << "set whatever the level";
    EXPECT_NE(lines.find("init  config board file ["), std::string::npos);
    EXPECT_NE(lines.find("dlgc  parm [DXBD_NOPE] not recognized."), std::string::npos);
    // Both the line before the driver call and the one with its result contain this name, so one
    // search covers the two levels.
    EXPECT_EQ(lines.find("dx_setparm"), std::string::npos) << "levels 4 and 7 are above 3\n" << lines;
    EXPECT_EQ(lines.find("load start"), std::string::npos) << "level 10";
}

// An id of 0 means that the name was not found, so no entry of the table may have it. The set
// drops duplicates: 82 names give 81 ids because DXCH_SPEECHPLAYTHRESH and DXCH_SPEECHTHRESH share
// one.
TEST(DlgcParmIdFromName, FindsEachNameOfTheTableExactly) {
    const auto& names = zktel::DlgcParmNames();
    ASSERT_EQ(names.size(), 82u);
    std::unordered_set<std::int32_t> ids;
    for (std::string_view name : names) {
        const std::int32_t id = zktel::DlgcParmIdFromName(name);
        EXPECT_NE(id, 0) << name;
        ids.insert(id);
        const bool board = name.substr(0, 5) == "DXBD_";
        // The second-lowest byte of the id tells the two kinds apart: it is 01 for each DXBD_ name
        // and something else for every other name. The comparison checks both directions at once.
        EXPECT_EQ((id & 0xFF00) == 0x0100, board) << name;
    }
    EXPECT_EQ(ids.size(), 81u) << "only the speech threshold has two names";
    EXPECT_EQ(zktel::DlgcParmIdFromName("DXCH_SPEECHPLAYTHRESH"), DXCH_SPEECHTHRESH);
    EXPECT_EQ(zktel::DlgcParmIdFromName("DXBD_FLASHTM"), DXBD_FLASHTM);
    // The match is exact: an empty text, another case, a trailing blank, the bare prefix and a
    // name without its prefix all give 0.
    for (const char* other : {"", "dxbd_flashtm", "DXBD_FLASHTM ", "DXBD_", "FLASHTM"})
        EXPECT_EQ(zktel::DlgcParmIdFromName(other), 0) << other;
}

// Every label is printed even when its field is 0. Each set bit adds its name and a comma, and a
// blank separates the fields, so 0x3 in ft_play gives "ft_play:FT_ADPCM,FT_PCM, ".
TEST(FeatureListText, NamesEachSetBitAfterItsFieldsLabel) {
    FEATURE_TABLE ft{};
    EXPECT_EQ(zktel::FeatureListText(ft),
              "ft_play: ft_record: ft_tone: ft_e2p_brd_cfg: ft_fax: ft_front_end: "
              "ft_misc: ft_send: ft_receive: ft_play_ext: ft_record_ext:");
    ft.ft_play = ft.ft_record = 0x3;
    ft.ft_misc = 0x1;
    EXPECT_EQ(zktel::FeatureListText(ft),
              "ft_play:FT_ADPCM,FT_PCM, ft_record:FT_ADPCM,FT_PCM, ft_tone: "
              "ft_e2p_brd_cfg: ft_fax: ft_front_end: ft_misc:FT_CALLERID, ft_send: "
              "ft_receive: ft_play_ext: ft_record_ext:");
    FEATURE_TABLE all{};
    // With all bits set, a field lists only the bits that have a name: ft_play has sixteen,
    // ft_tone just three. Bits without a name leave no trace in the text.
    all.ft_play = all.ft_tone = all.ft_e2p_brd_cfg = all.ft_front_end = all.ft_send = 0xFFFF;
    all.ft_record_ext = 0xFFFFFFFF;
    const std::string text = zktel::FeatureListText(all);
    EXPECT_NE(text.find("ft_play:FT_ADPCM,FT_PCM,FT_ALAW,FT_ULAW,FT_LINEAR,FT_ITU_G_726,FT_ADSI,FT_RAW64KBIT,"
                        "FT_DRT6KHZ,FT_DRT8KHZ,FT_DRT11KHZ,FT_FFT,FT_FSK_OH,FT_G729A,FT_MSGSM,FT_RESRVD1, "),
              std::string::npos)
        << text;
    // The comma and blank at the end matter: a further name would follow the comma directly, so
    // the search also proves that the list stops here.
    EXPECT_NE(text.find(" ft_tone:FT_GTDENABLED,FT_GTGENABLED,FT_CADENCE_TONE, "), std::string::npos);
    EXPECT_NE(
        text.find(" ft_e2p_brd_cfg:FT_CALLP,FT_MF_TONE_DETECT,FT_DPD,FT_SYNTELLECT,FT_ECR,FT_CSP,FT_CONFERENCE, "),
        std::string::npos);
    EXPECT_NE(text.find(" ft_front_end:FT_ANALOG,FT_EARTH_RECALL,FT_ROUTEABLE,FT_ISDN,FT_CAS,FT_R2MF,FT_ANALOG_CID, "),
              std::string::npos);
    EXPECT_NE(text.find(" ft_send:FT_TX14400,FT_TXASCII,FT_TXFILEMR,FT_TXFILEMMR,FT_TXLINEMR,FT_TXLINEMMR,FT_TXECM,"
                        "FT_TXCCTFAX, "),
              std::string::npos);
    // The last field has no blank after its comma. The 28 characters are 15 for the blank and
    // label and 13 for the name and comma.
    EXPECT_EQ(text.substr(text.size() - 28), " ft_record_ext:FT_TRUSPEECH,");
}

// A number outside 0 to 3 gives an empty string and not a null pointer, so the result can be put
// straight into a log line.
TEST(NetworkTypeName, HasFourNames) {
    EXPECT_STREQ(zktel::NetworkTypeName(0), "None");
    EXPECT_STREQ(zktel::NetworkTypeName(1), "DigitalNTT1");
    EXPECT_STREQ(zktel::NetworkTypeName(2), "DigitalNTE1");
    EXPECT_STREQ(zktel::NetworkTypeName(3), "Analog");
    EXPECT_STREQ(zktel::NetworkTypeName(4), "");
    EXPECT_STREQ(zktel::NetworkTypeName(-1), "");
}

// Hardware start-up with two voice boards: the file is applied to each board
// with its own handle, and each board's first channel is described.
TEST(HardwareStart, EveryVoiceBoardGetsTheBoardPartAndIsDescribed) {
    hvtesting::TempProgramFolder folder;
    voiceboard::sim::Switch::Restart(Boards(2));
    // The Channels part stands ahead of the board part, as in a file that serves both, and must
    // not keep the parameter from being found.
    folder.WriteFile(
        "data\\Config.xml",
        "<?xml version=\"1.0\"?>\n<Config>\n  <Channels><Channel><Name>dxxxB1C1</Name></Channel></Channels>\n"
        "  <Parms>\n    <SetParm><key>DXBD_FLASHTM</key><value>50</value></SetParm>\n  </Parms>\n"
        "</Config>\n");
    // The text is kept outside the block because the control, which knows the file's name, is gone
    // by the time it is examined.
    std::string log;
    {
        zkteltest::RecordingHost host;
        zktel::Control control;
        control.SetListener(&host);
        control.LogLevels(10, folder.Root() + "/zk", ".log", 0, "");
        ASSERT_EQ(control.InitHardware(0, 0, 0, folder.Path("data\\Config.xml"), "", ""), "");
        // The first channel of one board and the fourth of the other are read, which shows that
        // the value holds for each board and not just for the channel used to describe it.
        for (const char* ch : {"dxxxB1C1", "dxxxB2C4"}) {
            const int dev = dx_open(ch, 0);
            EXPECT_EQ(Parm(dev, DXBD_FLASHTM), 50) << ch;
            dx_close(dev);
        }
        // Shutdown stops the saver thread, which holds lines in memory until then, so the file is
        // read only afterwards.
        EXPECT_EQ(control.Shutdown(), 0);
        log = ReadFile(TodaysFile(control.Log()));
    }
    voiceboard::sim::Switch::Shutdown();
    std::vector<int> handles;
    // Moving on by one character is enough to get past the match just handled. The result lines
    // begin in the same way, so the text after the handle is needed to pick out the call lines.
    for (std::size_t at = 0; (at = log.find("dlgc  dx_setparm(", at)) != std::string::npos; ++at) {
        const std::size_t end = log.find("\r\n", at);
        const std::string line = log.substr(at, end - at);
        // "dlgc  dx_setparm(" has 17 characters, so the handle's digits start at 17 and the
        // conversion stops at the comma behind them.
        if (line.find(") call , XmlPathBranch_Last2=[<Parms><SetParm>]") != std::string::npos)
            handles.push_back(std::stoi(line.substr(17)));
    }
    // One call for each board; the two indexed accesses below depend on this count.
    ASSERT_EQ(handles.size(), 2u) << log;
    EXPECT_NE(log.find(zktel::Fmt("dlgc  dx_close(%i) ok (board dxxxB1)", handles[0])), std::string::npos);
    EXPECT_NE(log.find(zktel::Fmt("dlgc  dx_close(%i) ok (board dxxxB2)", handles[1])), std::string::npos);
    // The names follow from the bits: 0x71f has bits 0 to 4 and 8 to 10, which are the first five
    // names and the three DRT ones, and 0x5 in ft_front_end is FT_ANALOG and FT_ROUTEABLE. The
    // second board reports no network type, so its line can't be mistaken for the first's.
    const char* inOrder[] = {
        "init  test VOICE devices (1st device on each voice board)",
        "init  config board file [",
        "dlgc  dxxxB1C1 id=0x4c1, family=3, devmode=1, network=3(Analog), bus=6, encode=0",
        "      ft_play=0x71f, ft_record=0x71f, ft_tone=0x3, ft_e2p_brd_cfg=0x2, ft_fax=0x0",
        "      ft_front_end=0x5, ft_misc=0x1, ft_send=0x0, ft_receive=0x0, ft_play_ext=0x0, ft_record_ext=0x0, "
        "ft_device=0x0, ft_rfu=0x0",
        "      dx features -> [ft_play:FT_ADPCM,FT_PCM,FT_ALAW,FT_ULAW,FT_LINEAR,FT_DRT6KHZ,FT_DRT8KHZ,FT_DRT11KHZ, "
        "ft_record:FT_ADPCM,FT_PCM,FT_ALAW,FT_ULAW,FT_LINEAR,FT_DRT6KHZ,FT_DRT8KHZ,FT_DRT11KHZ, "
        "ft_tone:FT_GTDENABLED,FT_GTGENABLED, ft_e2p_brd_cfg:FT_CALLP, ft_fax: ft_front_end:FT_ANALOG,FT_ROUTEABLE, "
        "ft_misc:FT_CALLERID, ft_send: ft_receive: ft_play_ext: ft_record_ext:]",
        "init  config board file [",
        "dlgc  dxxxB2C1 id=0x4c1, family=3, devmode=1, network=0(None), bus=6, encode=0",
        "init  enable event processing ",
    };
    std::size_t at = 0;
    // Each search starts just behind the previous hit, so the order is checked too, and the
    // repeated "config board file" text must be found a second time further down.
    for (const char* line : inOrder) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found + 1;
    }
}

} // namespace

namespace {

// A tone on an analog channel: a user tone (ids 191 to 220) is named by its
// slot; any other id is reported without a name and never reads the table.
TEST(AnalogTones, UserTonesAreNamedByTheirSlotAndOtherIdsAreNot) {
    hvtesting::TempProgramFolder folder;
    voiceboard::sim::Switch::Restart(Boards(1));
    {
        zkteltest::RecordingHost host;
        zktel::Control control;
        control.SetListener(&host);
        control.LogLevels(10, folder.Root() + "/zk", ".log", 0, "");
        ASSERT_EQ(control.InitHardware(0, 0, 0, "", "", ""), "");
        // No line is opened here. The first record of the chain is filled by hand, and the 9 given
        // as its device is what the events below report.
        zktel::LineInfo& record = *control.Chain().At(0);
        record.linedev = 9;
        record.chdev = 9;
        // Slot i holds id 191 + i, so id 195 is found in slot 4 and the last id, 220, in slot 29.
        for (int i = 0; i < zktel::LineInfo::kUserToneSlots; ++i) {
            record.iToneUserID[i] = 191 + i;
            record.sToneUserName[i] = "tone" + std::to_string(i);
        }
        // The rows take both ends of the range and the ids next to them, 190 and 221, where a slot
        // number worked out by subtraction would be -1 or 30.
        struct Case {
            unsigned short id;
            bool on;
            std::string fired;
        } cases[] = {
            {195, true, "DialogicEvent 9 134 TDX_CST 195 0 0 [DE_TONEON] [tone4] []"},
            {191, false, "DialogicEvent 9 134 TDX_CST 191 0 0 [DE_TONEOFF] [tone0] []"},
            {220, true, "DialogicEvent 9 134 TDX_CST 220 0 0 [DE_TONEON] [tone29] []"},
            {221, true, "DialogicEvent 9 134 TDX_CST 221 0 0 [DE_TONEON] [] []"},
            {190, true, "DialogicEvent 9 134 TDX_CST 190 0 0 [DE_TONEON] [] []"},
            {100, true, "DialogicEvent 9 134 TDX_CST 100 0 0 [DE_TONEON] [] []"},
        };
        for (const Case& c : cases) {
            // The list is emptied so that the comparison below demands exactly one event for each
            // tone. OnTone only posts it; RunPosted then delivers it to the host.
            host.events.clear();
            control.OnTone(record, c.on, c.id);
            zkteltest::RecordingHost::RunPosted();
            EXPECT_EQ(host.events, std::vector<std::string>{c.fired}) << c.id;
        }
        EXPECT_EQ(control.Shutdown(), 0);
        const std::string log = ReadFile(TodaysFile(control.Log()));
        EXPECT_NE(log.find("      tone description retrieve hli=0x0, iToneUserID[4]=195 sToneUserName[4]=[tone4]"),
                  std::string::npos);
        EXPECT_NE(log.find("      tone id 221 is no user tone (191 to 220): reported without a description"),
                  std::string::npos);
    }
    voiceboard::sim::Switch::Shutdown();
}

} // namespace
