// Bus routing and the line passes through the control, on the simulated
// switch on manual time: who hears whom after TsRoute and TsReset, the names
// they refuse, the route pass over a line that did not open, and the
// signalling records of the ISDN boards.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include <hvaudio/Wav.h>
#include <hvtesting/TempProgramFolder.h>
#include <voiceboard/Switch.h>

#include "BusRouting.h"
#include "Control.h"
#include "ControlLog.h"
#include "ControlOnSwitch.h"
#include "RecordingHost.h"

namespace {

using voiceboard::sim::Switch;
using zkteltest::RecordingHost;

// Fixture for the tests that open their own lines. Tests act through the control and then read the
// result on the switch with Hears and VoiceHears, so a wrong route shows even when the control
// reports success.
class Routing : public zkteltest::ControlOnSwitch {
protected:
    void SetUp() override { StartOnSwitch(3, 11, true); } // what lines heard is read

    // Opens a line. An analog open waits for its on-hook to complete: the
    // switch's clock runs meanwhile, until the control has seen it.
    std::string Open(const std::string& dxxx, const std::string& dti, const std::string& protocol = "") {
        // Looked up before the open so that the clock thread can watch the record the open is
        // about to fill. This needs a free record and no other open in between; the full-chain
        // test calls LineOpenDialogic directly instead.
        zktel::LineInfo* record = control->Chain().FindFreeLineStruct();
        std::atomic<bool> done{false};
        std::thread clock([&] {
            // Two ways out: the on-hook has arrived, or the open has returned without one, as a
            // refused open may. Time moves in steps of 0.01, so little more of it passes than the
            // open needs.
            while (!done.load() && record->iOnHookArrived.load() == 0) {
                sw->Advance(0.01);
                std::this_thread::yield();
            }
        });
        // Runs on the test's own thread while the other thread moves the clock. On manual time an
        // analog open would otherwise wait for an on-hook that cannot complete.
        const std::string id = control->LineOpenDialogic(dxxx, dti, protocol, "", 0);
        // Must be set before the join: if iOnHookArrived stays 0, this flag is all that ends the
        // clock thread.
        done = true;
        clock.join();
        return id;
    }
    // A successful open returns a number as text and a failed one returns a message, so a result
    // made of digits only is a success. Empty text is rejected first, because the search for a
    // non-digit finds nothing in it either.
    bool Opened(const std::string& id) {
        return !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
    }

    // What a line's front end (or time slot) hears, and what its voice channel hears.
    std::string Hears(const std::string& line) const {
        // Searches the switch's own list of lines, not the control's records. "<no line>" keeps an
        // unknown name apart from "", which means that the line is there but hears nothing.
        for (const voiceboard::sim::LineInfo& l : sw->Lines())
            if (l.channel == line) return l.hears;
        return "<no line>";
    }
    std::string VoiceHears(const std::string& line) const {
        // Same search as in Hears, but from the side of the voice channel. A bridge between two
        // lines may change the one and leave the other as it was.
        for (const voiceboard::sim::LineInfo& l : sw->Lines())
            if (l.channel == line) return l.voiceHears;
        return "<no line>";
    }

    // The loudest sample the line's far end heard since it was last cleared.
    int LoudestHeard(const std::string& line) {
        const std::string path = folder.Root() + "/heard.wav";
        // SaveHeard gives an error text, empty on success. The -1 differs from the 0 of real
        // silence, so a check for silence cannot pass because the recording was not saved or
        // parsed.
        if (!sw->SaveHeard(line, path).empty()) return -1;
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line
        // declares a function instead of a vector.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto parsed = hvaudio::ParseWav(bytes);
        if (!parsed) return -1;
        const hvaudio::WavInfo& info = parsed.value();
        int loudest = 0;
        // Steps through whole 16-bit samples; the i + 1 test drops an odd byte at the end instead
        // of reading past the data.
        for (std::size_t i = 0; i + 1 < info.dataLength; i += 2) {
            // Low byte first, then the sign through the cast: bytes 0x18 0xFC give 0xFC18, which
            // is -1000 as a 16-bit value and counts as a loudness of 1000.
            const auto sample =
                static_cast<std::int16_t>(bytes[info.dataOffset + i] | (bytes[info.dataOffset + i + 1] << 8));
            loudest = std::max(loudest, std::abs(int(sample)));
        }
        return loudest;
    }

    std::string LogText() { return zkteltest::TodaysControlLog(*control); }
};

// Two analog lines and two digital lines, all open and routed.
class RoutedLines : public Routing {
protected:
    void SetUp() override {
        // The base starts the control and the switch that the opens below work on, so it has to
        // run first.
        Routing::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a line
        // that did not open.
        ASSERT_TRUE(Opened(Open("dxxxB1C1", "dxxxB1C1")));
        ASSERT_TRUE(Opened(Open("dxxxB1C2", "dxxxB1C2")));
        // A digital line joins a voice channel and a time slot with different names. The switch
        // lists it under the time slot, so it is dtiB1T1 that hears "voice dxxxB2C1".
        ASSERT_TRUE(Opened(Open("dxxxB2C1", "dtiB1T1", "ISDN")));
        ASSERT_TRUE(Opened(Open("dxxxB2C2", "dtiB1T2", "ISDN")));
        // With all names empty the word "route" asks for a pass over the lines already opened, not
        // for a new line. An empty result means that no line failed.
        ASSERT_EQ(control->LineOpenDialogic("", "", "", "route", 0), "");
        ExpectAtHome();
    }
    // Every line hears its own voice channel.
    void ExpectAtHome(const std::string& context = "") {
        // EXPECT and not ASSERT, so one run names each line that is off its own channel. The
        // context tells which step of a longer test came before.
        for (const auto& [line, voice] : kHome) EXPECT_EQ(Hears(line), "voice " + voice) << line << " " << context;
    }
    // A snapshot of all four lines. Comparing whole maps also catches a change on a line that the
    // call did not name.
    std::map<std::string, std::string> HearsAll() const {
        std::map<std::string, std::string> out;
        for (const auto& [line, voice] : kHome) out[line] = Hears(line);
        return out;
    }
    // Line name to the voice channel it hears at rest. The two names are equal for an analog line
    // and differ for a digital one. HearsAll and ExpectAtHome cover just these four, so a line
    // added in SetUp needs an entry here too.
    const std::map<std::string, std::string> kHome = {
        {"dxxxB1C1", "dxxxB1C1"}, {"dxxxB1C2", "dxxxB1C2"}, {"dtiB1T1", "dxxxB2C1"}, {"dtiB1T2", "dxxxB2C2"}};
};

TEST_F(RoutedLines, ABridgeOfTwoAnalogLinesLetsTheFarEndsHearEachOtherAndItsResetPutsThemBack) {
    EXPECT_EQ(VoiceHears("dxxxB1C1"), "line dxxxB1C1");
    // The type words are left empty here, so the names alone have to tell what the devices are.
    EXPECT_EQ(control->TsRoute("dxxxB1C1", "", "dxxxB1C2", "", "SC_FULLDUP"), "");
    EXPECT_EQ(Hears("dxxxB1C1"), "line dxxxB1C2");
    EXPECT_EQ(Hears("dxxxB1C2"), "line dxxxB1C1");
    EXPECT_EQ(VoiceHears("dxxxB1C1"), "line dxxxB1C1") << "the voice channel still hears its line";

    // What one caller says, the other hears.
    sw->ClearHeard("dxxxB1C2");
    // Nothing sounds until the clock is moved. The tone lasts 0.3 and the clock runs for 0.4, so
    // the whole tone has passed before the loudness is read.
    ASSERT_EQ(sw->SendTone("dxxxB1C1", 1000, 0.3), "");
    ASSERT_EQ(sw->Advance(0.4), "");
    EXPECT_GT(LoudestHeard("dxxxB1C2"), 2000);
    // Each direction is measured by itself: the other end's recording is cleared just before the
    // tone that it should receive.
    sw->ClearHeard("dxxxB1C1");
    ASSERT_EQ(sw->SendTone("dxxxB1C2", 700, 0.3), "");
    ASSERT_EQ(sw->Advance(0.4), "");
    EXPECT_GT(LoudestHeard("dxxxB1C1"), 2000);

    EXPECT_EQ(control->TsReset("dxxxB1C1", "SC_LSI", "dxxxB1C2", "SC_LSI", "MATCH_"), "");
    ExpectAtHome("after the reset");
    EXPECT_EQ(VoiceHears("dxxxB1C2"), "line dxxxB1C2");
    // This clear is essential. The recording still holds the loud tone from the time of the
    // bridge, and the check for silence below would find it.
    sw->ClearHeard("dxxxB1C2");
    ASSERT_EQ(sw->SendTone("dxxxB1C1", 1000, 0.3), "");
    ASSERT_EQ(sw->Advance(0.4), "");
    EXPECT_EQ(LoudestHeard("dxxxB1C2"), 0) << "the reset line no longer hears the other caller";
    EXPECT_NE(LogText().find("dlgc  TsReset finished"), std::string::npos);
}

TEST_F(RoutedLines, RoutesByTheNamesAndTheModeWord) {
    const std::string a1 = "dxxxB1C1", a2 = "dxxxB1C2", d1 = "dtiB1T1", d2 = "dtiB1T2";
    // One row per route from the resting state. The second row shows the name winning over the
    // type word: dxxxB1C2 is given as SC_DTI and still routes as an analog line, and its empty
    // mode gives full duplex. The last row shows a mixed pair in half duplex, where device 2 hears
    // device 1 as it does on two time slots.
    struct Case {
        std::string name1, type1, name2, type2, mode;
        std::map<std::string, std::string> changed; // line -> what it hears now; the others stay at home
    } cases[] = {
        {a1, "", a2, "", "SC_FULLDUP", {{a1, "line " + a2}, {a2, "line " + a1}}},
        {a1, "SC_VOX", a2, "SC_DTI", "", {{a1, "line " + a2}, {a2, "line " + a1}}},
        // The exact half-duplex word: device 1 hears device 2 on two analog lines...
        {a1, "", a2, "", "SC_HALFDUP", {{a1, "line " + a2}}},
        // ...the word in another case is no half duplex for analog lines...
        {a1, "", a2, "", "sc_halfdup", {{a1, "line " + a2}, {a2, "line " + a1}}},
        {d1, "", d2, "", "SC_FULLDUP", {{d1, "line " + d2}, {d2, "line " + d1}}},
        // ...and on time slots either way device 2 hears device 1.
        {d1, "", d2, "", "SC_HALFDUP", {{d2, "line " + d1}}},
        {d1, "", d2, "", "sc_halfdup", {{d2, "line " + d1}}},
        {d1, "", a2, "", "SC_FULLDUP", {{d1, "line " + a2}, {a2, "line " + d1}}},
        {a1, "", d2, "", "SC_HALFDUP", {{d2, "line " + a1}}},
    };
    // The rows share one switch, so each must end with all lines at home; a leftover bridge would
    // show up as a wrong result in the next row.
    for (const Case& c : cases) {
        const std::string what = c.name1 + " " + c.name2 + " [" + c.mode + "]";
        ASSERT_EQ(control->TsRoute(c.name1, c.type1, c.name2, c.type2, c.mode), "") << what;
        std::map<std::string, std::string> expected;
        // Starts with every line at home and then overwrites the changed ones. For the SC_HALFDUP
        // row of two analog lines only dxxxB1C1 becomes "line dxxxB1C2", and the other three keep
        // their voice channels.
        for (const auto& [line, voice] : kHome) expected[line] = "voice " + voice;
        for (const auto& [line, hears] : c.changed) expected[line] = hears;
        EXPECT_EQ(HearsAll(), expected) << what;
        // Each line gets its own voice back.
        for (const auto& [line, voice] : kHome) ASSERT_EQ(control->LinesPart().RouteResources(line), "") << line;
        ExpectAtHome("after " + what);
    }
}

TEST_F(RoutedLines, TsResetPutsEveryPairBackOnItsOwnVoiceChannels) {
    // Analog with analog, digital with digital, and the mixed pair in both orders, since the reset
    // has to release each kind of device as device 1 and as device 2.
    const std::pair<std::string, std::string> pairs[] = {
        {"dxxxB1C1", "dxxxB1C2"}, {"dtiB1T1", "dtiB1T2"}, {"dtiB1T1", "dxxxB1C2"}, {"dxxxB1C1", "dtiB1T2"}};
    for (const auto& [one, two] : pairs) {
        ASSERT_EQ(control->TsRoute(one, "", two, "", "SC_FULLDUP"), "") << one << " " << two;
        // Proves that the bridge stands before it is reset. After a route that did nothing, the
        // check for the lines being at home would pass without testing the reset.
        ASSERT_EQ(Hears(two), "line " + one);
        EXPECT_EQ(control->TsReset(one, "SC_LSI", two, "SC_LSI", "MATCH_"), "") << one << " " << two;
        ExpectAtHome("after the reset of " + one + " " + two);
    }
    // A second device left out ("" or "-1"): only the first is taken off the bridge.
    for (const std::string leftOut : {"", "-1"}) {
        ASSERT_EQ(control->TsRoute("dxxxB1C1", "", "dxxxB1C2", "", "SC_FULLDUP"), "");
        EXPECT_EQ(control->TsReset("dxxxB1C1", "SC_LSI", leftOut, "", "MATCH_"), "") << "[" << leftOut << "]";
        EXPECT_EQ(Hears("dxxxB1C1"), "voice dxxxB1C1");
        EXPECT_EQ(Hears("dxxxB1C2"), "line dxxxB1C1") << "the device left out keeps its routing";
        // The reset left this line on the bridge, so it is sent home by itself and the next round
        // starts from the same state as the first.
        ASSERT_EQ(control->LinesPart().RouteResources("dxxxB1C2"), "");
    }
}

TEST_F(RoutedLines, RefusesNamesItCannotRouteAndChangesNothing) {
    // Starts from a bridge and not from the resting state, so that a refused call which sends a
    // line home is noticed as a change.
    ASSERT_EQ(control->TsRoute("dxxxB1C1", "", "dxxxB1C2", "", "SC_FULLDUP"), "");
    const auto bridged = HearsAll();
    // 108 characters that begin like a valid name, so that the length is what gets it refused.
    const std::string longName = "dxxxB1C1" + std::string(100, '1');
    // Each row holds its call as a function, so TsRoute and TsReset can share one table. The calls
    // run only in the loop below; they capture by reference and use longName, which outlives them.
    struct Case {
        std::function<std::string()> call;
        std::string result; // the whole text, or its start when it ends in "*"
    } cases[] = {
        {[&] { return control->TsRoute("msiB1C1", "SC_LSI", "dxxxB1C1", "SC_LSI", "SC_FULLDUP"); },
         "DialogicScRoute only works with Dialogic devices."},
        {[&] { return control->TsRoute("dxxxB1C1", "", "dtB1T1", "", ""); },
         "DialogicScRoute only works with Dialogic devices."},
        {[&] { return control->TsRoute(longName, "", "dxxxB1C2", "", ""); }, "ERROR TsRoute device name longer*"},
        // Devices the boards do not have: nothing on the bus changes.
        {[&] { return control->TsRoute("dxxxB1C1", "", "dxxxB9C9", "", "SC_FULLDUP"); },
         "dx_open2 dxxxB9C9 returned -1, dx_fileerrno gives 2"},
        {[&] { return control->TsRoute("dxxxB1C2", "", "dtiB9T1", "", "SC_FULLDUP"); },
         "nr_scroute returned -1, errno is *"},
        {[&] { return control->TsReset("msiB1C1", "SC_LSI", "dxxxB1C2", "SC_LSI", "MATCH_"); },
         "ERROR TsReset unknown device name [msiB1C1]"},
        {[&] { return control->TsReset("dxxxB1C1", "SC_LSI", "nosuch", "SC_LSI", "MATCH_"); },
         "ERROR TsReset unknown device name [nosuch]"},
        {[&] { return control->TsReset("dxxxB1C1", "", longName, "", ""); }, "ERROR TsReset device name longer*"},
        // A device the boards do not have: refused before anything is unrouted.
        {[&] { return control->TsReset("dxxxB1C1", "SC_LSI", "dxxxB9C9", "SC_LSI", "MATCH_"); },
         "ERROR TsReset dx_open dxxxB9C9 returned -1, dx_fileerrno gives 2"},
    };
    for (const Case& c : cases) {
        const std::string got = c.call();
        // A trailing "*" is cut off and the rest compared as a prefix: rfind with position 0 can
        // match only at the start. It leaves out the part that a row does not fix, such as the
        // errno value. The result text must not be empty, since back() needs a last character.
        if (c.result.back() == '*')
            EXPECT_EQ(got.rfind(c.result.substr(0, c.result.size() - 1), 0), 0u) << got;
        else
            EXPECT_EQ(got, c.result);
        // Checked after each call and not once at the end, so the row that disturbed the bridge is
        // the one reported.
        EXPECT_EQ(HearsAll(), bridged) << c.result;
    }
    // A voice channel without an analog front end cannot stop listening as one:
    // the unroute fails and no line's routing is restored.
    const std::string failed = control->TsReset("dxxxB1C1", "SC_LSI", "dxxxB2C3", "SC_LSI", "MATCH_");
    // Unlike the rows above, this call does change the bus, which is why it comes after the loop
    // that compares with the bridge. Only the start of the text is compared, because the errno
    // value follows.
    EXPECT_EQ(failed.rfind("unroute returned -1, errno is ", 0), 0u) << failed;
    EXPECT_EQ(Hears("dxxxB1C1"), "") << "device 1 stopped listening and was not routed back";
    const std::string log = LogText();
    EXPECT_NE(log.find("ERROR TsReset unknown device name [nosuch]"), std::string::npos);
    // The log has to hold the very text that the caller got, errno value included.
    EXPECT_NE(log.find(failed), std::string::npos);
}

TEST_F(RoutedLines, RouteResourcesRefusesAndLogsANameOfNoOpenLine) {
    struct Case {
        // The rows give three kinds of refusal: a dxxx or dti name without an open line, a name of
        // neither kind, and a name that is too long. The last has 120 + 4 = 124 characters, above
        // the limit of 99.
        std::string name, result;
    } cases[] = {
        {"dxxxB1C3", "dlgc  scbus no open line on [dxxxB1C3]"}, // on the board, never opened
        {"dtiB1T3", "dlgc  scbus no open line on [dtiB1T3]"},
        {"dtiB9T1", "dlgc  scbus no open line on [dtiB9T1]"},
        {"msiB1C1", "dlgc  scbus invalid Dialogic device name [msiB1C1] - must be dxxx or dti name"},
        {"", "dlgc  scbus invalid Dialogic device name [] - must be dxxx or dti name"},
        {std::string(120, 'd') + "dxxx", "dlgc  scbus device name longer than 99 characters"},
    };
    // Read before the calls, because this channel is on the board but was never opened, so what it
    // hears at rest is taken from the switch and not assumed.
    const std::string before = Hears("dxxxB1C3");
    for (const Case& c : cases) EXPECT_EQ(control->LinesPart().RouteResources(c.name), c.result) << c.name;
    EXPECT_EQ(Hears("dxxxB1C3"), before);
    EXPECT_NE(LogText().find("dlgc  scbus no open line on [dtiB1T3]"), std::string::npos);
    // A line closed since is no open line either.
    ASSERT_EQ(control->LineCloseDialogic(0, "dxxxB1C2", "", "", 0), "");
    EXPECT_EQ(control->LinesPart().RouteResources("dxxxB1C2"), "dlgc  scbus no open line on [dxxxB1C2]");
}

TEST_F(Routing, TheRoutePassGoesOnPastALineThatDidNotOpenAndNamesWhatFailed) {
    ASSERT_TRUE(Opened(Open("dxxxB1C1", "dxxxB1C1")));
    // The failed open still leaves a record behind, which the route pass meets later. It stands
    // between lines that open, so a pass that stopped there would leave the following ones
    // bridged.
    EXPECT_EQ(Open("dxxxB7C1", "dxxxB7C1").rfind("dlgc  dx_open(dxxxB7C1) error", 0), 0u);
    ASSERT_TRUE(Opened(Open("dxxxB1C2", "dxxxB1C2")));
    ASSERT_TRUE(Opened(Open("dxxxB1C3", "dxxxB1C3")));
    ASSERT_TRUE(Opened(Open("dxxxB2C1", "dtiB1T1", "ISDN")));
    ASSERT_TRUE(Opened(Open("dxxxB2C2", "dtiB1T2", "ISDN")));
    // Take the lines after the failed one off their voice channels: the pass must put them back.
    ASSERT_EQ(control->TsRoute("dxxxB1C2", "", "dxxxB1C3", "", "SC_FULLDUP"), "");
    ASSERT_EQ(control->TsRoute("dtiB1T1", "", "dtiB1T2", "", "SC_FULLDUP"), "");
    // The first digital line routes at start-up by its configuration, the second does not.
    control->Chain().FindLineStructByNetworkName("dtiB1T1")->routetonetwork = "onInit,onanswer";
    // The board refuses the channel that the routing of dxxxB1C3 opens.
    sw->FailNext("dxxxB1C3", "dx_open", 0);

    // The pass gathers its failures and returns both groups in one text: lines without an open
    // device first, then open lines whose routing failed.
    EXPECT_EQ(control->LineOpenDialogic("", "", "", "route", 0),
              "ERROR lines not opened: dxxxB7C1; ERROR lines not routed: dxxxB1C3");
    EXPECT_EQ(Hears("dxxxB1C1"), "voice dxxxB1C1");
    EXPECT_EQ(Hears("dxxxB1C2"), "voice dxxxB1C2") << "the line after the failed one was routed";
    // The bridge set up above still stands on this line alone; its partner dxxxB1C2 has already
    // gone back to its own voice channel.
    EXPECT_EQ(Hears("dxxxB1C3"), "line dxxxB1C2") << "its routing failed";
    EXPECT_EQ(Hears("dtiB1T1"), "voice dxxxB2C1") << "routed on \"oninit\"";
    EXPECT_EQ(Hears("dtiB1T2"), "line dtiB1T1") << "no \"oninit\": left as it is";
    const std::string log = LogText();
    // The skipped record shows chdev=0, whereas a line that was open and then closed has -1.
    EXPECT_NE(log.find("init  route pass skips dxxxB7C1: the line is not open (chdev=0)"), std::string::npos);
    EXPECT_NE(log.find("init  dxxx init type : digital - wrl as <hwconfig><resources><voice><routetonetwork>=[]"),
              std::string::npos);
    // Every open line got its supplementary configuration, also after the failures.
    std::size_t configured = 0;
    // Counts the matches by searching again from one character past the start of the last one.
    for (std::size_t at = log.find("init  supplementary config start"); at != std::string::npos;
         at = log.find("init  supplementary config start", at + 1))
        ++configured;
    // Three analog and two digital lines. dxxxB1C3 counts although its routing failed; dxxxB7C1
    // does not, as it never opened.
    EXPECT_EQ(configured, 5u);
}

TEST_F(Routing, EachIsdnBoardWatchesItsSignallingChannelOnARecordOfItsOwn) {
    control->Log().SetTraceSelect("isdn_trace_dtiB2");
    ASSERT_TRUE(Opened(Open("dxxxB2C1", "dtiB1T1", "ISDN")));
    // The protocol word counts in lower case too, while "ISDN_NET5" on the next line is refused
    // although it begins with ISDN: the whole word has to match.
    ASSERT_TRUE(Opened(Open("dxxxB2C2", "dtiB2T1", "isdn")));
    ASSERT_TRUE(Opened(Open("dxxxB2C3", "dtiB3T1", "ISDN_NET5")));
    EXPECT_EQ(control->LineOpenDialogic("", "", "", "signaling", 0), "");
    std::vector<zktel::LineInfo*> signalling;
    // Signalling records live in the same chain as the lines and are told apart by a record kind
    // of 1.
    for (std::size_t i = 0; i < control->Chain().Size(); ++i)
        if (control->Chain().At(i)->iRecordKind.load() == 1) signalling.push_back(control->Chain().At(i));
    // Fatal on a wrong count, because the lines below index the first two entries.
    ASSERT_EQ(signalling.size(), 2u) << "boards 1 and 2; board 3's protocol is not ISDN";
    EXPECT_NE(signalling[0]->linedev.load(), signalling[1]->linedev.load());
    for (zktel::LineInfo* record : signalling) {
        EXPECT_GT(record->linedev.load(), 0);
        // The host knows this record by its device number, and FindLineStruct has to lead from
        // that number back to the same record.
        EXPECT_EQ(record->lHostLineId.load(), record->linedev.load());
        EXPECT_TRUE(record->Dxxx().empty());
        EXPECT_EQ(control->Chain().FindLineStruct(record->linedev.load(), "test", nullptr), record);
    }
    EXPECT_EQ(control->GetLineCount(), 3) << "signalling records are not lines";
    // A line opened later takes neither record.
    const std::string id = Open("dxxxB1C1", "dxxxB1C1");
    ASSERT_TRUE(Opened(id));
    zktel::LineInfo* line = control->Chain().FindLineStruct(std::stoi(id), "test", nullptr);
    // A signalling record carries no voice channel name. The two checks show that an empty name
    // does not make it free for the next open.
    EXPECT_NE(line, signalling[0]);
    EXPECT_NE(line, signalling[1]);
    // The D-channel trace of the selected board, in the program folder.
    int traces = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Root()))
        if (entry.path().filename().string().rfind("isdn_trace_dtiB2_", 0) == 0) ++traces;
    // One file for the selected board, so its channel was opened and traced once.
    EXPECT_EQ(traces, 1);
    const std::string log = LogText();
    EXPECT_NE(log.find("init  dtiB3 not opened as dtiB3T1 protocol is ISDN_NET5"), std::string::npos);
    EXPECT_NE(log.find("gc    gc_OpenEx(:N_dtiB2:P_ISDN) completed ok (opened signaling channel)"), std::string::npos);
}

// At shutdown each signalling record stops its trace and closes its line
// device, with a line for the call and one for its outcome; a record without
// a device closes nothing, and a device the board refuses is logged with the
// board's error.
TEST_F(Routing, ShutdownClosesEachSignallingChannelAndSaysHowItWent) {
    control->Log().SetTraceSelect("isdn_trace_dtiB2");
    ASSERT_TRUE(Opened(Open("dxxxB2C1", "dtiB1T1", "ISDN")));
    ASSERT_TRUE(Opened(Open("dxxxB2C2", "dtiB2T1", "ISDN")));
    ASSERT_TRUE(Opened(Open("dxxxB2C3", "dtiB3T1", "ISDN")));
    EXPECT_EQ(control->LineOpenDialogic("", "", "", "signaling", 0), "");
    std::vector<zktel::LineInfo*> signalling;
    for (std::size_t i = 0; i < control->Chain().Size(); ++i)
        if (control->Chain().At(i)->iRecordKind.load() == 1) signalling.push_back(control->Chain().At(i));
    ASSERT_EQ(signalling.size(), 3u);
    // The numbers are taken before Shutdown, while the records still hold them. The three records
    // then play one part each: a normal close, no device, and a refused close.
    const int good = signalling[0]->linedev.load();
    const std::string noDeviceDti = signalling[1]->Dti();
    signalling[1]->linedev.store(0);
    const int refused = signalling[2]->linedev.load();
    // Closed behind the control's back: the record keeps its number, so at shutdown both the trace
    // stop and the close fail for it.
    ASSERT_EQ(gc_Close(refused), 0); // the board no longer knows this device
    // The refused close is logged but does not turn the result of Shutdown into an error.
    EXPECT_EQ(control->Shutdown(), 0);

    const std::string log = LogText();
    auto has = [&](const std::string& line) { return log.find(line) != std::string::npos; };
    auto at = [&](const std::string& line) { return log.find(line); };
    const std::string g = std::to_string(good), r = std::to_string(refused);
    EXPECT_TRUE(has("gc    gc_StopTrace(" + g + ") ok")) << log;
    // find gives npos, the largest value, for a missing text, so a missing "call" line fails this
    // comparison. A missing "ok" line would not, hence the separate check that follows.
    EXPECT_LT(at("gc    gc_Close(" + g + ") call (signaling)"), at("gc    gc_Close(" + g + ") ok (signaling)"));
    EXPECT_TRUE(has("gc    gc_Close(" + g + ") ok (signaling)"));
    EXPECT_TRUE(has("gc    not calling gc_Close for " + noDeviceDti + " as hli->linedev=0")) << log;
    EXPECT_TRUE(has("gc    gc_StopTrace(" + r + ") error"));
    EXPECT_TRUE(has("gc    gc_Close(" + r + ") call (signaling)"));
    EXPECT_TRUE(has("gc    gc_Close(" + r + ") error (signaling)")) << log;
    EXPECT_FALSE(has("gc    gc_Close(" + r + ") ok (signaling)"));
    // The signalling channels are closed while the helper threads still run.
    EXPECT_LT(at("gc    gc_Close(" + r + ") call (signaling)"), at("init  AppCleanup : stopping helper threads"));
    // Comes last because LogText reads through the control.
    control.reset();
}

TEST_F(Routing, AFullChainRefusesEveryOpenAndEveryPass) {
    ASSERT_TRUE(Opened(Open("dxxxB2C1", "dtiB1T1", "ISDN")));
    // Giving a record a voice channel name is enough to make it taken. The loop starts at 1,
    // leaving the first record to the real line, and fills the rest without opening a device.
    for (std::size_t i = 1; i < control->Chain().Size(); ++i) control->Chain().At(i)->strDxxx = "dxxxB9C9";
    EXPECT_EQ(control->LineOpenDialogic("dxxxB1C1", "dxxxB1C1", "", "", 0), "hli == NULL __LINE__");
    // The filled records have no open device, so they do not count as lines.
    EXPECT_EQ(control->GetLineCount(), 1);
    EXPECT_EQ(control->LineOpenDialogic("", "", "", "signaling", 0), "hli == NULL __LINE__");
    const std::string route = control->LineOpenDialogic("", "", "", "route", 0);
    // The pass reports the full chain and still goes through the records. Only the start is
    // compared, since the name repeats for each filled record; the message is cut to 80 characters
    // for the same reason.
    EXPECT_EQ(route.rfind("hli == NULL __LINE__; ERROR lines not opened: dxxxB9C9 dxxxB9C9", 0), 0u)
        << route.substr(0, 80);
    EXPECT_NE(LogText().find("init  FindLineStruct_FirstFree error"), std::string::npos);
}

TEST_F(Routing, LineCloseClosesTheVoiceChannelOnce) {
    const std::string id = Open("dxxxB1C1", "dxxxB1C1");
    ASSERT_TRUE(Opened(id));
    // Keep this pointer: the close sets chdev to -1, and the record can then no longer be looked
    // up by its old number.
    zktel::LineInfo* record = control->Chain().FindLineStruct(std::stoi(id), "test", nullptr);
    EXPECT_EQ(control->LineClose(std::int16_t(std::stoi(id))), 0);
    EXPECT_EQ(record->chdev.load(), -1);
    EXPECT_EQ(control->LineClose(-1), 0) << "a closed line is found by -1 and is not closed again";
    // The kind of line follows from the network name, which the close leaves in the record.
    EXPECT_TRUE(zktel::IsAnalogLine(*record));
    const std::string log = LogText();
    EXPECT_NE(log.find(zktel::Fmt("dlgc  dx_close(dxxxB1C1, chdev=%s) => ok", id.c_str())), std::string::npos);
    // A second dx_close on the closed channel would have left an error line here.
    EXPECT_EQ(log.find("=> error"), std::string::npos);
}

// ------------------------------------------------------------ pure tables

TEST(BusRoutingWords, DeviceTypesFromWordsAndNames) {
    // The same text goes through both functions. A type word needs its "SC_" part, so plain "lsi"
    // is a name only; a device name is known by a piece such as dxxx, dti or dtf, so "SC_VOX" is
    // no name. Where two pieces occur, one has priority: dti over lsi, and dxxx over lsi.
    struct Case {
        std::string text;
        int fromWord, fromName;
    } cases[] = {
        {"", zktel::kScUnknownType, zktel::kScUnknownType},
        {"SC_VOX", SC_VOX, zktel::kScUnknownType},
        {"x_sc_fax_y", SC_FAX, zktel::kScUnknownType},
        {"SC_LSI", SC_LSI, SC_LSI},
        {"SC_LSI SC_DTI", SC_DTI, SC_DTI},
        {"dxxxB1C1", zktel::kScUnknownType, SC_VOX},
        {"DTIB1T1", zktel::kScUnknownType, SC_DTI},
        {"msiB1C1", zktel::kScUnknownType, SC_MSI},
        {"dtfB1C1", zktel::kScUnknownType, SC_FAX},
        {"lsi", zktel::kScUnknownType, SC_LSI},
        {"dxxx_lsi", zktel::kScUnknownType, SC_VOX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zktel::ScDevTypeFromWord(c.text), c.fromWord) << c.text;
        EXPECT_EQ(zktel::ScDevTypeFromName(c.text), c.fromName) << c.text;
    }
    // The word is found inside a longer text and in either case. This is looser than the route of
    // two analog lines, which takes only the exact "SC_HALFDUP" as half duplex.
    EXPECT_TRUE(zktel::IsHalfDuplexWord("xx sc_HalfDup"));
    EXPECT_FALSE(zktel::IsHalfDuplexWord("SC_FULLDUP"));
    EXPECT_FALSE(zktel::IsHalfDuplexWord(""));
}

TEST(BusRoutingWords, LineTypeFollowsTheNetworkName) {
    struct Case {
        std::string network;
        bool analog;
    } cases[] = {{"dxxxB2C3", true}, {"DXXXB1C1", true}, {"dtiB1T5", false}, {"", false}};
    for (const Case& c : cases) {
        // A fresh record with just the network name set, so nothing else can decide the answer. An
        // empty name counts as not analog.
        zktel::LineInfo record(0);
        record.strDti = c.network;
        EXPECT_EQ(zktel::IsAnalogLine(record), c.analog) << c.network;
    }
}

} // namespace
