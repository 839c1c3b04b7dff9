// The outside links on the simulated switch through the real control:
// CommandLink's bus bridge checked by the switch's routes (also when a
// bridged call ends), and a call whose script speaks what the PBX's serial
// CTI link told about it.
#include "CallOnSwitchFixture.h"
#include "LinksFixture.h"
#include "line/modBusBridge.h"
#include "links/modPbxCti.h"
#include <engine/CommandLink.h>

using namespace engine;

namespace {

using enginetest::CallOnSwitchTest;
using enginetest::PtyPair;

const char* kTwoLines = "<Config><Channels><Channel><Name>dxxxB1C1</Name><Script>Scripts\\Cti.hvs</Script>"
                        "<RingsBeforeAnswer>1</RingsBeforeAnswer></Channel>"
                        "<Channel><Name>dxxxB1C2</Name><Script>Scripts\\Cti.hvs</Script></Channel></Channels></Config>";

// The script: one Play module that speaks the PBX's values, then a hang-up.
const char* kCtiScript = "Version=5.0\nDefaultModuleDisplayHeight=\nStartModule=Say\nRunAtHangup=\n"
                         "StartWithoutAnswer=0\nCtmAsiName=\n\n"
                         "[Say]\nType=Play\nDispSize=69\nTxt=\nReplay=0,0\n"
                         "strTtsText=A call for extension $RV_CTI_V_2001_EXT from $RV_CTI_T_1234_DIR.\n"
                         "on {EV_PLAY_FINISHED} goto [Bye]\nPosition=10,10\n\n"
                         "[Bye]\nType=Hangup the Call\nDispSize=69\nTxt=\n\nPosition=10,100\n";

// A script that holds the call: a short greeting, then a wait of ten minutes.
const char* kHoldScript =
    "Version=5.0\nStartModule=Hold\n\n[Hold]\nType=Play\nstrTtsText=Hello.\n"
    "on {timeout 600} goto [Bye]\nPosition=10,10\n\n[Bye]\nType=Hangup the Call\nPosition=10,100\n";

class LinksOnSwitch : public CallOnSwitchTest {
protected:
    void Start(const std::string& extraIni = "", const char* script = kCtiScript) {
        folder.WriteFile("Scripts\\Cti.hvs", script);
        StartEngine(kTwoLines, extraIni);
        line1 = LineOf("dxxxB1C1");
        line2 = LineOf("dxxxB1C2");
        ASSERT_GT(line1, 0);
        ASSERT_GT(line2, 0);
    }
    // Whom the channel's line and its voice channel hear on the bus.
    std::pair<std::string, std::string> Hears(const std::string& channel) const {
        for (const auto& l : sw->Lines())
            if (l.channel == channel) return {l.hears, l.voiceHears};
        return {"none", "none"};
    }
    hvipc::Value Call(const char* member, const std::string& a, const std::string& b) {
        hvipc::Values args{a, b};
        return link->Invoke(member, args);
    }
    // The line waits for a call: idle, past its guard time, its status shown.
    bool Waiting(std::int32_t id) { return hvtesting::LineWaiting(*engine, id, true); }
    // A call on the channel's line, up to its script's wait.
    void CallAndHold(const std::string& channel, std::int32_t id) {
        ASSERT_TRUE(RunUntil([&] { return Waiting(id); }, 10)) << channel;
        const std::size_t mark = Mark();
        PhoneOk({"call", channel, "--rings", "3"});
        ASSERT_TRUE(RunUntil(
            [&] {
                for (const auto& l : LineTrace(id, mark))
                    if (l.find("RunModule start [Play,[Hold]") != std::string::npos) return true;
                return false;
            },
            20))
            << channel << " " << SwitchState(channel);
        ASSERT_EQ(SwitchState(channel), "connected");
    }
    std::int32_t line1 = 0, line2 = 0;
    std::unique_ptr<CommandLink> link;
};

TEST_F(LinksOnSwitch, BridgeJoinsAndPartsTwoChannelsOnTheBus) {
    Start();
    link = std::make_unique<CommandLink>(*engine, nullptr);
    const auto before1 = Hears("dxxxB1C1"), before2 = Hears("dxxxB1C2");

    // By line ids: the lines' devices (voice devices: they have no network
    // interface) hear each other.
    const std::size_t mark = Mark();
    EXPECT_EQ(Call("Bridge_Connect", std::to_string(line1), std::to_string(line2)).AsString(), "");
    EXPECT_TRUE(Logged("cl    Bridge_Connect sChDlgcName1=dxxxB1C1 since sDevName1=Dialogic dxxxB1C1", mark));
    EXPECT_TRUE(Logged("cl    Bridge_Connect sChDlgcName2=dxxxB1C2 since sDevName2=Dialogic dxxxB1C2", mark));
    EXPECT_EQ(Hears("dxxxB1C1").first, "line dxxxB1C2");
    EXPECT_EQ(Hears("dxxxB1C2").first, "line dxxxB1C1");
    EXPECT_EQ(Call("Bridge_Disconnect", "dxxxB1C1", "dxxxB1C2").AsString(), "");
    EXPECT_EQ(Hears("dxxxB1C1"), before1);
    EXPECT_EQ(Hears("dxxxB1C2"), before2);

    // By device names, and parted with the second channel left out.
    EXPECT_EQ(Call("Bridge_Connect", "dxxxB1C2", "dxxxB1C1").AsString(), "");
    EXPECT_EQ(Hears("dxxxB1C1").first, "line dxxxB1C2");
    EXPECT_EQ(Call("Bridge_Disconnect", "dxxxB1C1", "-1").AsString(), "");
    EXPECT_EQ(Hears("dxxxB1C1"), before1);
    // Its partner is not left listening to it.
    EXPECT_EQ(Hears("dxxxB1C2"), before2);
    EXPECT_EQ(Call("Bridge_Disconnect", "dxxxB1C2", "-1").AsString(), "");
    EXPECT_EQ(Hears("dxxxB1C2"), before2);

    // A channel that is neither, or a line without a device: the error line,
    // the answer "", and nothing routed.
    struct Case {
        const char *first, *second, *error;
    } cases[] = {
        {"abc", "dxxxB1C2", ", 13:Type mismatch"},
        {"dxxxB1C1", "2001", ", 9:Subscript out of range"},
        {"dxxxB1C1", "40", ", 9:line 40 has no device"},
    };
    for (const Case& c : cases) {
        const std::size_t at = Mark();
        EXPECT_EQ(Call("Bridge_Connect", c.first, c.second).AsString(), "") << c.first << " " << c.second;
        EXPECT_TRUE(Logged("in Bridge_Connect Class Module CommandLink on line ", at));
        EXPECT_TRUE(Logged(c.error, at)) << c.error;
        EXPECT_EQ(Hears("dxxxB1C1"), before1);
        EXPECT_EQ(Hears("dxxxB1C2"), before2);
    }
}

// Two calls bridged through the link are parted when either far end hangs
// up: no route is left on the switch, the other line hears its own voice
// channel again (not the line that hung up) and keeps its call, and the line
// that hung up waits for its next call. The second time the other line is
// bridged again, by device names, while it is still in its first call.
TEST_F(LinksOnSwitch, ABridgeMadeByTheLinkIsTakenDownWhenEitherCallEnds) {
    Start("", kHoldScript);
    link = std::make_unique<CommandLink>(*engine, nullptr);
    struct Case {
        std::string first, second; // the channels as given to Bridge_Connect
        const char* hangsUp;
        const char* stays;
    };
    const Case cases[] = {
        {std::to_string(line1), std::to_string(line2), "dxxxB1C1", "dxxxB1C2"},
        {"dxxxB1C2", "dxxxB1C1", "dxxxB1C2", "dxxxB1C1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hangsUp);
        for (const auto& [channel, id] : {std::pair{"dxxxB1C1", line1}, std::pair{"dxxxB1C2", line2}})
            if (SwitchState(channel) != "connected") {
                ASSERT_NO_FATAL_FAILURE(CallAndHold(channel, id));
            }
        const std::int32_t gone = LineOf(c.hangsUp), other = LineOf(c.stays);
        EXPECT_EQ(Call("Bridge_Connect", c.first, c.second).AsString(), "");
        ASSERT_EQ(Hears(c.hangsUp).first, std::string("line ") + c.stays);
        ASSERT_EQ(Hears(c.stays).first, std::string("line ") + c.hangsUp);
        EXPECT_EQ(BridgedWith(*engine, other), gone);

        const std::size_t mark = Mark();
        PhoneOk({"hangup", c.hangsUp});
        ASSERT_TRUE(RunUntil([&] { return Waiting(gone); }, 20));
        EXPECT_TRUE(Logged("conf  bridge taken down (HangupCall)", mark));
        EXPECT_EQ(Hears(c.hangsUp).first, std::string("voice ") + c.hangsUp);
        EXPECT_EQ(Hears(c.stays).first, std::string("voice ") + c.stays);
        EXPECT_EQ(BridgedWith(*engine, other), -1);
        EXPECT_EQ(BridgedWith(*engine, gone), -1);
        EXPECT_EQ(SwitchState(c.stays), "connected");
        EXPECT_NE(engine->lineState[other].iState, 900);
        // The control ignores rings for a moment of its own (real time)
        // after a line drop; its log says when that is over.
        if (&c != &cases[1]) {
            ASSERT_TRUE(WaitForControlLine("      lTimer_RingsIgnore_InGuardTimeAfterHangup=0", 30));
            RunFor(3);
        }
    }
}

TEST_F(LinksOnSwitch, ACallSpeaksWhatThePbxToldAboutIt) {
    std::string dir = (std::filesystem::temp_directory_path() / "hvpty-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(dir.data()));
    PtyPair pty(dir);
    ASSERT_TRUE(pty.Ready());
    Start("[PBXCTI]\nLink1_Type=EricssonVoicemailSerial\nLink1_Serial_Device=" + pty.engineSide + "\n");
    ASSERT_TRUE(engine->pbxCti && engine->pbxCti->MSComm1->PortOpen());
    EXPECT_EQ(pty.Receive(5),
              "\x02"
              "98\r\n");

    // The PBX: a call diverted from extension 1234 by 1111 to voicemail
    // port 2001, ahead of the call.
    pty.Send("\x02"
             "83111112342001\r\n");
    ASSERT_TRUE(RunUntil([&] { return frm->iCtiSerialRxFlag == 1; }, 5));
    frm->timerCheckCtiMsgQue_Timer();
    EXPECT_EQ(CtiGetRv(*engine, "V", "2001", "EXT"), "1234");

    const std::size_t mark = Mark();
    PhoneOk({"call", "dxxxB1C1", "--rings", "2"});
    ASSERT_TRUE(RunUntilLogged("tts   generate start[A call for extension 1234 from 1111.]", 30, mark))
        << SwitchState("dxxxB1C1");
    ASSERT_TRUE(RunUntilLogged("state [Bye] Hangup Call", 60, mark));
    std::filesystem::remove_all(dir);
}

} // namespace
