// The outside links on the simulated switch through the real control:
// CommandLink's bus bridge checked by the switch's routes (also when a
// bridged call ends), a call whose script speaks what the PBX's serial
// CTI link told about it, and a call answered (and the engine stopped)
// while a CTI server floods the TCP CTI link; the status link's slots
// against clients that never send or half-close.
#include "CallOnSwitchFixture.h"
#include "LinksFixture.h"
#include "line/modBusBridge.h"
#include "links/modCtiLink.h"
#include "links/modPbxCti.h"
#include "links/modStatusLink.h"

#include <QSocketNotifier>

#include <atomic>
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

// A CTI server on a thread of its own: it takes the engine's connection,
// reads the registration, and then sends as many bytes of caller-id start
// tags without their end tags as it is asked for, each send waiting for the
// engine to read (as a server that floods the link does).
class FloodingCtiServer {
public:
    FloodingCtiServer() : listen_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listen_, 1) == 0 &&
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~FloodingCtiServer() {
        stop_ = true;
        if (const int fd = peer_.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
        thread_.join();
        if (peer_ >= 0) ::close(peer_);
        ::close(listen_);
    }
    FloodingCtiServer(const FloodingCtiServer&) = delete;
    FloodingCtiServer& operator=(const FloodingCtiServer&) = delete;

    std::uint16_t Port() const { return port_; }
    bool Registered() const { return registered_; }
    // Asks for `bytes` more of the flood; what the engine has read so far.
    void Flood(std::size_t bytes) { asked_ += bytes; }
    std::size_t Sent() const { return sent_; }
    bool PeerGone() const { return gone_; }

private:
    bool Wait(int fd) {
        pollfd p{fd, POLLIN, 0};
        while (!stop_)
            if (::poll(&p, 1, 20) > 0) return true;
        return false;
    }
    void Run() {
        if (!Wait(listen_)) return;
        peer_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        std::string got;
        char buf[512];
        while (got.find("</init>") == std::string::npos && Wait(peer_)) {
            const ssize_t n = ::recv(peer_, buf, sizeof buf, 0);
            if (n <= 0) return;
            got.append(buf, static_cast<std::size_t>(n));
        }
        registered_ = true;
        std::string piece;
        while (piece.size() < 64 * 1024) piece += "<callerId>";
        while (!stop_) {
            const std::size_t want = asked_ - sent_;
            if (want == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const ssize_t n = ::send(peer_, piece.data() + sent_ % 10, std::min(want, piece.size() - 10), MSG_NOSIGNAL);
            if (n <= 0) {
                gone_ = true;
                return;
            }
            sent_ += static_cast<std::size_t>(n);
        }
    }
    int listen_;
    std::atomic<int> peer_{-1};
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false}, registered_{false}, gone_{false};
    std::atomic<std::size_t> asked_{0}, sent_{0};
    std::thread thread_;
};

class LinksOnSwitch : public CallOnSwitchTest {
protected:
    void Start(const std::string& extraIni = "", const char* script = kCtiScript,
               const std::string& config = kTwoLines) {
        folder.WriteFile("Scripts\\Cti.hvs", script);
        StartEngine(config, extraIni);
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
        if (&c != &cases[1]) RunPastTheRingGuard();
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

// A CTI server that sends megabytes of caller-id start tags without their
// end tags while a call rings: the engine reads it all a bounded piece at a
// time, answers the call between the pieces, and stops when asked to (as
// the signal handler of the program asks it) in the middle of another flood.
TEST_F(LinksOnSwitch, ACallIsAnsweredAndTheEngineStopsWhileTheCtiServerFloodsTheLink) {
    FloodingCtiServer server;
    ASSERT_NE(server.Port(), 0);
    std::string config = kTwoLines;
    config.insert(config.find("<Channels>"),
                  "<devicesCTI><ctiLink><serveraddress>127.0.0.1</serveraddress><serverport>" +
                      std::to_string(server.Port()) + "</serverport></ctiLink></devicesCTI>");
    // The line answers at its first ring, while the flood goes on.
    const std::string second = "<Channel><Name>dxxxB1C2</Name>";
    config.insert(config.find(second) + second.size(), "<RingsBeforeAnswer>1</RingsBeforeAnswer>");
    Start("", kHoldScript, config);
    ASSERT_TRUE(engine->ctiLink);
    ASSERT_TRUE(RunUntil([&] { return server.Registered(); }, 10));
    ASSERT_TRUE(RunUntil([&] { return Waiting(line2); }, 10));

    // A megabyte at once, then a quarter of one every twentieth of a second
    // of the switch while the call rings and is answered.
    constexpr std::size_t kMegabyte = 1024 * 1024;
    const auto began = std::chrono::steady_clock::now();
    const std::size_t mark = Mark();
    server.Flood(kMegabyte);
    PhoneOk({"call", "dxxxB1C2", "--rings", "3"});
    std::size_t asked = kMegabyte;
    auto answered = [&] {
        for (const auto& l : LineTrace(line2, mark))
            if (l.find("RunModule start [Play,[Hold]") != std::string::npos) return true;
        return false;
    };
    // A piece read after the ring: on a busy machine the first twelve
    // megabytes may all be read before the line rings, so the flood goes on
    // until one is.
    auto readAfterRing = [&] {
        const long ring = IndexOf("tw    ring 1", mark);
        return ring > -1 && IndexOf("tcpct rx [<callerId><callerId>", static_cast<std::size_t>(ring)) > ring;
    };
    ASSERT_TRUE(RunUntil(
        [&] {
            if (Steps() % 5 == 0 && (asked < 12 * kMegabyte || !readAfterRing())) {
                server.Flood(kMegabyte / 4);
                asked += kMegabyte / 4;
            }
            return answered() && readAfterRing();
        },
        30))
        << SwitchState("dxxxB1C2") << ", " << server.Sent() << " bytes read of " << asked;
    EXPECT_EQ(SwitchState("dxxxB1C2"), "connected");
    // The call came and was answered while the flood was read: pieces were
    // taken before the answer and after the ring. (Which comes first, the
    // answer or the first piece after the ring, depends on the machine's
    // speed: the line answers at its first ring.)
    const long ring = IndexOf("tw    ring 1", mark);
    const long answer = IndexOf("RunModule start [Play,[Hold]", mark);
    ASSERT_GT(ring, -1);
    const long before = IndexOf("tcpct rx [<callerId><callerId>", mark);
    EXPECT_GT(before, -1);
    EXPECT_LT(before, answer);
    EXPECT_GT(IndexOf("tcpct rx [<callerId><callerId>", static_cast<std::size_t>(ring)), ring);
    // A piece's first hundred tags are traced (none lies beyond its first
    // thousand bytes), the rest counted.
    EXPECT_TRUE(Logged("tcpct <callerId> found at pos=", mark));
    for (const auto& l : Trace()) {
        const std::size_t at = l.find("tcpct <callerId> found at pos=");
        if (at != std::string::npos) {
            ASSERT_LE(std::stol(l.substr(at + 30)), 1000) << l;
        }
    }
    EXPECT_TRUE(Logged(" more times in this arrival, not traced", mark));
    // All of it is read, and in bounded time.
    ASSERT_TRUE(RunUntil([&] { return server.Sent() == asked; }, 30)) << server.Sent() << " of " << asked;
    EXPECT_GT(asked, kMegabyte);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(60));
    // No piece ever held more than the link takes at once.
    for (const auto& l : Trace()) {
        const std::size_t at = l.find("tcpct rx [");
        if (at != std::string::npos) {
            ASSERT_LE(l.size() - at - 11, static_cast<std::size_t>(CtiTcpLink::kMaxArrival));
        }
    }

    // Another flood, and the request to stop as the program's signal handler
    // makes it: through the event loop.
    int pipe[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe), 0);
    QSocketNotifier notifier(pipe[0], QSocketNotifier::Read);
    bool stopped = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(pipe[0], &c, 1);
        notifier.setEnabled(false);
        StopEngine();
        stopped = true;
    });
    server.Flood(8 * kMegabyte);
    ASSERT_TRUE(hvtesting::RunLoopUntil([&] { return server.Sent() > asked; }, std::chrono::seconds(30)));
    const auto asking = std::chrono::steady_clock::now();
    ASSERT_EQ(::write(pipe[1], "x", 1), 1);
    EXPECT_TRUE(hvtesting::RunLoopUntil([&] { return stopped; }, std::chrono::seconds(60)));
    EXPECT_LT(std::chrono::steady_clock::now() - asking, std::chrono::seconds(60));
    EXPECT_TRUE(Logged("      Stopping Halvern (Dialogic) start"));
    // The engine's side of the link went with it.
    EXPECT_TRUE(hvtesting::RunLoopUntil([&] { return server.PeerGone() || server.Sent() == asked + 8 * kMegabyte; },
                                        std::chrono::seconds(30)));
    ::close(pipe[0]);
    ::close(pipe[1]);
}

// Clients that connect and never send hold no slot for good: the stall
// time-out counts from the connection, so once the switch's clock has moved
// past it every such connection is closed and a console gets its reply
// again. A request followed at once by the end of the client's writing side
// is answered in full, every time.
TEST_F(LinksOnSwitch, SilentClientsLoseTheirSlotsAndAHalfClosedRequestIsAnswered) {
    using enginetest::TcpClient;
    Start();
    ASSERT_TRUE(engine->statusLink);
    StatusLink& link = *engine->statusLink;
    const std::uint16_t port = link.Port();
    const std::string request = "<request><type>linestatus</type></request>";
    const std::string reply = StatusLinkReply(*engine);
    ASSERT_GT(reply.size(), 60u);

    std::vector<std::unique_ptr<TcpClient>> silent;
    // (connected while the engine's loop runs: it accepts as they come)
    hvtesting::WithClient([&] {
        for (int i = 0; i < StatusLink::kMaxConnections; ++i) silent.push_back(std::make_unique<TcpClient>(port));
    });
    ASSERT_TRUE(RunUntil([&] { return link.ConnectionsOpen() == StatusLink::kMaxConnections; }, 5));
    // Every slot is held: a console is turned away.
    hvtesting::WithClient([&] {
        TcpClient console(port);
        EXPECT_TRUE(console.PeerCloses());
    });
    // Past the stall time on the switch's clock (the link looks every second).
    auto allClosed = [&] { return link.ConnectionsOpen() == 0; };
    ASSERT_TRUE(RunUntil(allClosed, StatusLink::kStallMs / 1000 + 5) ||
                hvtesting::RunLoopUntil(allClosed, std::chrono::seconds(5)))
        << link.ConnectionsOpen() << " still open";
    EXPECT_TRUE(Logged("tcpsl StatusLink no request within 10 seconds on socket 64, closing the connection"));
    hvtesting::WithClient([&] {
        for (auto& c : silent) EXPECT_TRUE(c->PeerCloses());
        TcpClient console(port);
        console.Send(request);
        EXPECT_EQ(console.Receive(reply.size()), reply);
    });

    // A console that ends its writing side right after its request.
    int answered = 0;
    hvtesting::WithClient([&] {
        for (int i = 0; i < 100; ++i) {
            TcpClient console(port);
            console.Send(request);
            console.ShutdownWrite();
            answered += console.Receive(reply.size() + 1) == reply ? 1 : 0;
        }
    });
    EXPECT_EQ(answered, 100);
    // And a console that stays, answered more than once, is not closed for
    // being quiet between its requests.
    TcpClient stays(port);
    for (int round = 0; round < 2; ++round) {
        hvtesting::WithClient([&] {
            stays.Send(request);
            EXPECT_EQ(stays.Receive(reply.size()), reply);
        });
        RunFor(StatusLink::kStallMs / 1000 + 2);
        // (the link looks once a second of real time)
        hvtesting::RunLoopUntil([] { return false; }, std::chrono::milliseconds(1200));
        EXPECT_EQ(link.ConnectionsOpen(), 1);
    }
}

} // namespace
