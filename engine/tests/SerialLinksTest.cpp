// The engine's two serial ports over socat pseudo-terminal pairs: the PBX's
// CTI link (its message forms, the heartbeat, a message split across reads,
// a burst beyond the receive ring) and CommandLink's Serial_Tx (the
// settings of the file, a port in use, two clients at once).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "LinksFixture.h"
#include "MainWindowFixture.h"
#include "line/modRvReplace.h"
#include "links/modPbxCti.h"
#include "links/modScriptSerial.h"
#include <engine/CommandLink.h>
#include <hvserial/MSComm.h>

using namespace engine;

namespace {

using enginetest::PtyPair;
using enginetest::StartedWindow;
using hvtesting::RunLoopUntil;

const std::string STX = "\x02";

// A folder without blanks for socat's links.
std::string PtyFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "hvpty-XXXXXX").string();
    return ::mkdtemp(t.data()) ? t : "";
}

// The trace lines that hold the text.
int CountLogged(const StartedWindow& w, const std::string& text) {
    int n = 0;
    for (const std::string& l : w.Log()) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
}

class SerialTest : public ::testing::Test {
protected:
    SerialTest() : dir(PtyFolder()), pty(dir) {}
    ~SerialTest() override { std::filesystem::remove_all(dir); }
    void Ini(const std::string& sections) { w.folder.WriteFile("HV.INI", "[Log]\nHalvern=20\n" + sections); }
    std::string dir;
    PtyPair pty;
    StartedWindow w;
    HvEngine& e = w.engine;
};

// --- the PBX's CTI link -------------------------------------------------------------

class PbxCtiTest : public SerialTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ready());
        Ini("[PBXCTI]\nLink1_Type=EricssonVoicemailSerial\nLink1_Serial_Device=" + pty.engineSide +
            "\nLink1_Serial_RThreshold=0\nLink1_Serial_InBufferSize=4096\n");
        ASSERT_EQ(PbxCti_Init(e), "");
        ASSERT_TRUE(e.pbxCti->MSComm1->PortOpen());
        // The link says it is there.
        ASSERT_EQ(pty.Receive(5), STX + "98\r\n");
        // The message timer runs on the machine's clock: a tick between two
        // pieces of what socat passes on would drain the ring half-way and
        // change what is held and dropped. The tests tick it themselves.
        EXPECT_TRUE(w.frm->timerCheckCtiMsgQue.Running());
        w.frm->timerCheckCtiMsgQue.SetEnabled(false);
    }
    // Sends the bytes from the PBX and waits until the ring holds `unread` bytes.
    void FromPbx(const std::string& bytes, std::int16_t unread) {
        pty.Send(bytes);
        ASSERT_TRUE(RunLoopUntil([&] { return e.pbxCti->Unread() == unread; }, std::chrono::seconds(5)))
            << e.pbxCti->Unread();
    }
    // One tick of the main window's message timer.
    void Tick() { w.frm->timerCheckCtiMsgQue_Timer(); }
    std::string Get(const std::string& store, const std::string& key, const std::string& field) {
        return CtiGetRv(e, store, key, field);
    }
};

TEST_F(PbxCtiTest, TheMessageFormsFillBothStoresAndScriptsReadThem) {
    EXPECT_TRUE(w.LoggedAnywhere("      .RThreshold must be greater then 0, setting it to 1."));
    const std::string bytes = "noise" + STX + "8012345678\r\n" + STX + "83111122223333\r\n" + STX + "875551234\r\n" +
        STX + "8801234567890123456789" + "22225555\r\n" + STX + "9444446666\r\n" + STX + "9099999999\r\n";
    FromPbx(bytes, static_cast<std::int16_t>(bytes.size()));
    EXPECT_EQ(w.frm->iCtiSerialRxFlag, 1);
    // Received at 14:25:01.38 by the clock.
    w.clock.Advance((4 * 3600 + 55 * 60 + 1) * 1000 + 389);
    Tick();
    EXPECT_EQ(e.pbxCti->Unread(), 0);
    EXPECT_EQ(w.frm->iCtiSerialRxFlag, 0);
    struct Case {
        const char *store, *key, *field, *value;
    } cases[] = {
        // 80 diverted: the extension first, the port last.
        {"V", "5678", "EXT", "1234"},
        {"V", "5678", "MSG", "80"},
        {"V", "5678", "INF", "diverted"},
        {"T", "1234", "VMB", "5678"},
        {"T", "1234", "Exists", ""}, // no such field
        // 83 diverted internal: the caller, then the extension.
        {"V", "3333", "DIR", "1111"},
        {"V", "3333", "EXT", "2222"},
        // 87 with a body shorter than the outside number: all of it.
        {"V", "1234", "CLI", "5551234"},
        {"V", "1234", "EXT", ""},
        // 88: the outside number, the extension, the port; the
        // extension's entry now names the later port.
        {"V", "5555", "CLI", "01234567890123456789"},
        {"T", "2222", "VMB", "5555"},
        {"T", "2222", "MSG", "88"},
        // 94: the port right after the extension.
        {"V", "6666", "EXT", "4444"},
        {"T", "4444", "INF", "diverted external (no answer)"},
        // The receipt time of day, hhnnss.hh, in both stores.
        {"V", "5678", "TimeStamp", "142501.38"},
        {"T", "4444", "TimeStamp", "142501.38"},
        // 90 and keys never received.
        {"V", "9999", "MSG", "DoesNotExist"},
        {"V", "0000", "EXT", "DoesNotExist"},
        {"v", "5678", "EXT", ""},
        {"X", "5678", "EXT", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.store, c.key, c.field), c.value) << c.store << " " << c.key << " " << c.field;
    EXPECT_EQ(e.pbxCti->V.count("5678"), 1u);
    EXPECT_EQ(e.pbxCti->V.at("5678"), "Exists");
    EXPECT_TRUE(w.LoggedAnywhere("cti   msg [90] unknown"));
    EXPECT_TRUE(
        w.LoggedAnywhere("cti   msg values _MSG=80, _EXT=1234, _VMB=5678, _DIR=, _CLI=, _TimeLastMsg=142501.38"));
    // The tokens of a module's text.
    std::string text = "extension $RV_CTI_V_5678_EXT, port $RV_CTI_T_1234_VMB, $RV_CTI_V_0000_EXT";
    RvReplace(e, 1, text);
    EXPECT_EQ(text, "extension 1234, port 5678, DoesNotExist");
}

TEST_F(PbxCtiTest, TheHeartbeatCheckIsAnsweredAndStoresNothing) {
    FromPbx(STX + "98\r\n", 5);
    Tick();
    EXPECT_EQ(pty.Receive(5), STX + "99\r\n");
    EXPECT_TRUE(e.pbxCti->V.empty());
    EXPECT_TRUE(e.pbxCti->T.empty());
    EXPECT_TRUE(w.LoggedAnywhere("cti   V (vmb) store not adding as empty"));
    EXPECT_TRUE(w.LoggedAnywhere("cti   T (ext) store not adding as empty"));
    // A heartbeat response of the PBX is taken and not answered.
    FromPbx(STX + "99\r\n", 5);
    Tick();
    EXPECT_EQ(e.pbxCti->Unread(), 0);
    EXPECT_EQ(pty.Pending(), "");
}

TEST_F(PbxCtiTest, AMessageSplitAcrossReadsIsTakenOnceItsEndCame) {
    // Only the start and one type character: nothing consumed.
    FromPbx("xy" + STX + "8", 4);
    EXPECT_EQ(w.frm->iCtiSerialRxFlag, 0); // no message end yet
    EXPECT_EQ(CtiSerial_Parse_byteRxBufAppStore(e), "NoCrLf");
    EXPECT_EQ(e.pbxCti->Unread(), 4);
    FromPbx("01234", 9);
    EXPECT_EQ(CtiSerial_Parse_byteRxBufAppStore(e), "NoCrLf");
    EXPECT_TRUE(e.pbxCti->V.empty());
    FromPbx("5678\r\n", 15);
    Tick();
    EXPECT_EQ(Get("V", "5678", "EXT"), "1234");
    EXPECT_EQ(e.pbxCti->Unread(), 0);
    EXPECT_EQ(CtiSerial_Parse_byteRxBufAppStore(e), "NoData");
}

TEST_F(PbxCtiTest, ABurstBeyondTheRingIsDroppedAndTheLinkTakesTheNextMessage) {
    auto dropped = [&] {
        long total = 0;
        for (const std::string& l : w.Log()) {
            const std::size_t at = l.find("bytes unread), ");
            if (at != std::string::npos) total += std::atol(l.c_str() + at + 15);
        }
        return total;
    };
    // Noise without a message start fills the ring; what does not fit is
    // dropped, what is held is discarded as noise.
    pty.Send(std::string(2000, 'x'));
    ASSERT_TRUE(RunLoopUntil([&] { return dropped() == 2000 - 511; }, std::chrono::seconds(5))) << dropped();
    EXPECT_EQ(e.pbxCti->Unread(), 511);
    EXPECT_EQ(w.frm->iCtiSerialRxFlag, 1);
    Tick();
    EXPECT_EQ(e.pbxCti->Unread(), 0);

    // A message start whose end never comes, longer than the ring: the full
    // ring is emptied so that it takes bytes again.
    pty.Send(STX + std::string(599, '1'));
    ASSERT_TRUE(RunLoopUntil([&] { return dropped() == 1489 + 89; }, std::chrono::seconds(5))) << dropped();
    Tick();
    EXPECT_EQ(e.pbxCti->Unread(), 0);
    EXPECT_TRUE(w.LoggedAnywhere("cti    WARN  receive ring full without a message end, 511 bytes discarded"));

    FromPbx(STX + "8012345678\r\n", 13);
    Tick();
    EXPECT_EQ(Get("V", "5678", "EXT"), "1234");
    EXPECT_EQ(Get("T", "1111", "VMB"), "DoesNotExist");
}

TEST_F(SerialTest, TheLinkOpensOnlyForItsTypeAndTellsAFailedSetUp) {
    ASSERT_TRUE(pty.Ready());
    Ini("[PBXCTI]\nLink1_Type=ericssonvoicemailserial\nLink1_Serial_Device=" + pty.engineSide + "\n");
    EXPECT_EQ(PbxCti_Init(e), "");
    EXPECT_FALSE(e.pbxCti->MSComm1->PortOpen());
    EXPECT_FALSE(w.LoggedAnywhere("cti   PbxCti_Link1_Type=EricssonVoicemailSerial"));
    EXPECT_EQ(CtiGetRv(e, "V", "1", "EXT"), "DoesNotExist");
    CtiSerial_SendHeartbeatCheck(e);
    EXPECT_TRUE(w.LoggedAnywhere("cti   serial1 closed not sending HeartbeatCheck"));

    // A device that is not there ends the set-up with its error line; the
    // message timer is not started.
    Ini("[PBXCTI]\nLink1_Type=EricssonVoicemailSerial\nLink1_Serial_Device=" + dir + "/none\n");
    w.frm->timerCheckCtiMsgQue.SetEnabled(false);
    const std::string failed = PbxCti_Init(e);
    EXPECT_EQ(failed.rfind("eh_PbxCti_Init line=", 0), 0u) << failed;
    EXPECT_NE(failed.find(":8002"), std::string::npos) << failed;
    EXPECT_TRUE(w.LoggedAnywhere("ERROR " + e.strVersionText + " " + failed));
    EXPECT_FALSE(w.frm->timerCheckCtiMsgQue.Running());
    EXPECT_FALSE(e.pbxCti->MSComm1->PortOpen());
}

// --- the script serial port ------------------------------------------------------------

class SerialTxTest : public SerialTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ready());
        // A pseudo-terminal takes eight data bits without parity only.
        Ini("[Serial]\nDevice=" + pty.engineSide + "\nSettings= 9600,n,8,1 \nRThreshold=0\n");
    }
    hvipc::Value Tx(CommandLink& link, const std::string& port, const std::string& text) {
        hvipc::Values args{port, text};
        return link.Invoke("Serial_Tx", args);
    }
    CommandLink a{e, nullptr}, b{e, nullptr};
};

TEST_F(SerialTxTest, SendsTheTextWithTheSettingsOfTheFileAndClosesThePort) {
    EXPECT_TRUE(Tx(a, "", "hello\r\n").IsEmpty());
    EXPECT_EQ(pty.Receive(7), "hello\r\n");
    EXPECT_FALSE(ScriptSerial(e).mscommCOM->PortOpen());
    EXPECT_EQ(ScriptSerial(e).gSemaphore_Serial_Tx_Execution, 0);
    for (const char* line :
         {"cl    Serial_Tx  [hello", "seril config:", "      .CommPort=1", "      .Settings=[9600,N,8,1] call",
          "      .Settings=9600,N,8,1", "      .RThreshold must be greater then 0, setting it to 1.",
          "      .InputLen=0 (hard set)", "      .PortOpen=True"})
        EXPECT_TRUE(w.LoggedAnywhere(line)) << line;
    EXPECT_EQ(ScriptSerial(e).mscommCOM->Settings(), "9600,N,8,1");
    // A port named by the caller is taken; the device still wins over it.
    EXPECT_TRUE(Tx(a, "4", "second").IsEmpty());
    EXPECT_EQ(pty.Receive(6), "second");
    EXPECT_TRUE(w.LoggedAnywhere("      .CommPort=4"));
    EXPECT_FALSE(w.LoggedAnywhere("in Serial_Tx COM function"));
    // Values that do not convert fail their own steps; the text still goes out.
    Ini("[Serial]\nDevice=" + pty.engineSide + "\nHandshaking=none\nSettings=9600,Q,8,1\n");
    EXPECT_TRUE(Tx(a, "", "third").IsEmpty());
    EXPECT_EQ(pty.Receive(5), "third");
    EXPECT_EQ(CountLogged(w, "in Serial_Tx COM function on line "), 2);
    EXPECT_TRUE(w.LoggedAnywhere(", 13:Type mismatch"));
    EXPECT_TRUE(w.LoggedAnywhere(", 380:Invalid property value"));
}

TEST_F(SerialTxTest, APortInUseFailsOpenClearAndWriteEachWithItsLine) {
    hvserial::MSComm other;
    ASSERT_TRUE(other.SetDevice(pty.engineSide).ok());
    ASSERT_TRUE(other.SetPortOpen(true).ok());
    Ini("[Serial]\nDevice=" + pty.engineSide + "\nSettings= 9600,e,7,1 \n");
    EXPECT_TRUE(Tx(a, "", "lost").IsEmpty());
    EXPECT_EQ(CountLogged(w, "in Serial_Tx COM function on line "), 3);
    EXPECT_TRUE(w.LoggedAnywhere("      .Settings=[9600,E,7,1] call"));
    EXPECT_EQ(ScriptSerial(e).mscommCOM->Settings(), "9600,E,7,1");
    EXPECT_EQ(ScriptSerial(e).gSemaphore_Serial_Tx_Execution, 0);
    ASSERT_TRUE(other.SetPortOpen(false).ok());
    // The next call goes through.
    Ini("[Serial]\nDevice=" + pty.engineSide + "\n");
    EXPECT_TRUE(Tx(a, "", "found").IsEmpty());
    EXPECT_EQ(pty.Receive(5), "found");
}

// The port's events while a text goes out: each write the port takes below
// the send threshold, and an answer of the device that comes before the
// text is out (taken and counted, over the buffer's size dropped as an
// overflow).
TEST_F(SerialTxTest, ThePortsEventsWhileATextGoesOutAreTraced) {
    // More than the pseudo-terminals and socat hold between them: the text
    // is still going out when the device answers.
    const std::string text(1 << 20, 'x');
    struct Case {
        const char* settings;
        std::vector<std::string> traced;
    } cases[] = {
        {"RThreshold=5\n",
         {"seril serial event comEvReceive. byteRxJustNow=[byteRxJustNow], InBufferCount=5",
          "seril serial event comEvReceive. InBufferCount=5"}},
        {"RThreshold=3\nInBufferSize=3\n",
         {"seril serial event comRxOver - Receive buffer overflow.",
          "seril serial event comEvReceive. byteRxJustNow=[byteRxJustNow], InBufferCount=3",
          "seril serial event comEvReceive. InBufferCount=3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Ini("[Serial]\nDevice=" + pty.engineSide + "\nSThreshold=1\n" + c.settings);
        std::size_t received = 0;
        std::thread device([&] {
            // The first bytes of the text: the port is open and its buffer cleared.
            std::string got = pty.ReadSome(64);
            pty.Send("ABCDE");
            while (got.size() < text.size()) {
                const std::string more = pty.ReadSome(1 << 16);
                if (more.empty()) break; // nothing for five seconds
                got += more;
            }
            received = got.size();
        });
        const std::size_t from = w.Log().size();
        EXPECT_TRUE(Tx(a, "", text).IsEmpty());
        device.join();
        EXPECT_EQ(received, text.size());
        const std::vector<std::string> all = w.Log();
        std::vector<std::string> events;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].find("seril serial event") != std::string::npos) events.push_back(all[i].substr(14));
        std::vector<std::string> answered;
        for (const std::string& l : events)
            if (l.find("comEvSend") == std::string::npos) answered.push_back(l);
        EXPECT_EQ(answered, c.traced);
        EXPECT_NE(std::find(events.begin(), events.end(),
                            "seril serial event comEvSend - SThreshold chars in the xmit buffer."),
                  events.end());
        EXPECT_FALSE(w.LoggedAnywhere("in Serial_Tx COM function"));
    }
}

TEST_F(SerialTxTest, TwoClientsAtOnceNeverMixTheirTexts) {
    // The second client's call arrives while the first lets window events
    // run: it waits for the engine's one guard, then sends, whole.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { (void)Tx(b, "", "BBBBBBBB"); }, Qt::QueuedConnection);
    EXPECT_TRUE(Tx(a, "", "AAAAAAAA").IsEmpty());
    EXPECT_EQ(pty.Receive(16), "BBBBBBBBAAAAAAAA");
    for (int loop = 0; loop < 5; ++loop)
        EXPECT_TRUE(w.LoggedAnywhere(
            "cl    Serial_Tx  gSemaphore_Serial_Tx_Execution set. waiting... (loop=" + std::to_string(loop) + ")"));
    EXPECT_TRUE(w.LoggedAnywhere(
        "cl    Serial_Tx ERROR gSemaphore_Serial_Tx_Execution still set. Sending data to serial port regardless."));
    EXPECT_EQ(ScriptSerial(e).gSemaphore_Serial_Tx_Execution, 0);
    EXPECT_FALSE(w.LoggedAnywhere("in Serial_Tx COM function"));
}

} // namespace
