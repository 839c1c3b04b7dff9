// The TCP status link and the TCP CTI link, each with real sockets on the
// loopback address: the status link served to blocking clients on threads
// of their own, the CTI link against a small CTI server of the test.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <map>

#include "LinksFixture.h"
#include "MainWindowFixture.h"
#include "links/modCtiLink.h"
#include "links/modStatusLink.h"
#include <engine/zkTel1Events.h>
#include <hvcommon/modLog.h>

using namespace engine;

namespace {

using enginetest::FreeStatusPort;
using enginetest::StartedWindow;
using enginetest::TcpClient;
using hvtesting::RunLoopUntil;
using hvtesting::WithClient;

const std::string kRequest = "<request><type>linestatus</type></request>";

std::string ConfigWith(const std::string& links) {
    return "<Config>" + links +
        "<Channels><Channel><Name>dxxxB1C1</Name><NetworkIf>dtiB1T1</NetworkIf></Channel>"
        "<Channel><Name>dxxxB1C2</Name></Channel><Channel><Name>dxxxB1C3</Name></Channel></Channels></Config>";
}

std::string StatusLinkOn(std::uint16_t port) {
    return "<devicesSysManagers><StatusLink><localport>" + std::to_string(port) +
        "</localport></StatusLink></devicesSysManagers>";
}

// The engine with three lines and its status link on a free port.
class StatusLinkTest : public ::testing::Test {
protected:
    StatusLinkTest() : port(FreeStatusPort()) {}
    void SetUp() override {
        ASSERT_NE(port, 0);
        w.folder.WriteFile("data\\Config.xml", ConfigWith(StatusLinkOn(port)));
        // The window's start-up ran on the default configuration: open the
        // link again on this one.
        e.statusLink.reset();
        std::string result;
        sockStatusLink_init(e, result);
        ASSERT_EQ(result, "");
        ASSERT_TRUE(e.statusLink);
        ASSERT_EQ(e.statusLink->Port(), port);
        // The three lines as the grid shows them: idle, in a call, calling.
        e.iLineDevicesControlled = 3;
        for (int d = 0; d < 3; ++d) {
            e.ivrDevState[d].strNameAndNetworkIf = "dxxxB1C" + std::to_string(d + 1) + (d == 0 ? " dtiB1T1" : " ");
            e.ivrDevState[d].sStateDisplayed = "Waiting for a call...";
        }
        e.ivrDevState[1].sStateDisplayed = "[Menu] Play <A&B> 1&2";
        e.ivrDevState[2].sStateDisplayed = "Calling 5551234";
    }
    std::string Expected() const {
        return "<halvernMsg><response><lineStatus><linecount>3</linecount>"
               "<line><id>1</id><devices>dxxxB1C1 dtiB1T1</devices><status>Waiting for a call...</status></line>"
               "<line><id>2</id><devices>dxxxB1C2 </devices><status>[Menu] Play &lt;A&amp;B&gt; 1&amp;2</status>"
               "</line>"
               "<line><id>3</id><devices>dxxxB1C3 </devices><status>Calling 5551234</status></line>"
               "</lineStatus></response></halvernMsg>";
    }

    std::uint16_t port;
    StartedWindow w;
    HvEngine& e = w.engine;
};

TEST_F(StatusLinkTest, ARequestGetsEveryLineByteForByteAndOtherTextsNone) {
    const std::string reply = Expected();
    WithClient([&] {
        TcpClient c(port);
        ASSERT_TRUE(c.Connected());
        c.Send(kRequest);
        EXPECT_EQ(c.Receive(reply.size()), reply);
        // Element names and the word in capitals are answered.
        c.Send("junk before <REQUEST><Type>LineStatus</Type></REQUEST> after");
        EXPECT_EQ(c.Receive(reply.size()), reply);
        // Texts that get no reply: the next reply comes alone, so nothing
        // went out for them, and the connection stays open.
        c.Send("<request><type>version</type></request>");
        c.Send("\r\n");
        c.Send(kRequest);
        EXPECT_EQ(c.Receive(reply.size()), reply);
        // Two requests at once get one reply.
        c.Send(kRequest + kRequest);
        EXPECT_EQ(c.Receive(reply.size()), reply);
        c.Send(kRequest);
        EXPECT_EQ(c.Receive(reply.size()), reply);
    });
    // With no lines the reply holds the count alone.
    e.iLineDevicesControlled = 0;
    EXPECT_EQ(StatusLinkReply(e),
              "<halvernMsg><response><lineStatus><linecount>0</linecount></lineStatus>"
              "</response></halvernMsg>");
}

TEST_F(StatusLinkTest, TwoClientsAtOnceEachGetTheirReplyAndAFreedSlotIsTakenAgain) {
    const std::string reply = Expected();
    WithClient([&] {
        TcpClient a(port), b(port);
        ASSERT_TRUE(a.Connected() && b.Connected());
        a.Send(kRequest.substr(0, 20));
        b.Send(kRequest);
        a.Send(kRequest.substr(20));
        EXPECT_EQ(b.Receive(reply.size()), reply);
        EXPECT_EQ(a.Receive(reply.size()), reply);
    });
    ASSERT_TRUE(RunLoopUntil([&] { return e.statusLink->ConnectionsOpen() == 0; }));
    // Both slots were freed when their clients went; the next one takes slot 1.
    EXPECT_EQ(e.statusLink->Slots().size(), 11u);
    WithClient([&] {
        TcpClient c(port);
        c.Send(kRequest);
        EXPECT_EQ(c.Receive(reply.size()), reply);
        EXPECT_EQ(e.statusLink->Slots()[1], "In use");
        EXPECT_EQ(e.statusLink->Slots()[2], "");
    });
}

TEST_F(StatusLinkTest, SlotsGrowByTenAndTheLowestFreeOneIsTaken) {
    const std::string reply = Expected();
    std::vector<std::unique_ptr<TcpClient>> clients;
    // Each client is answered before the next one connects, so the slots
    // are taken in order.
    auto connect = [&] {
        WithClient([&] {
            clients.push_back(std::make_unique<TcpClient>(port));
            clients.back()->Send(kRequest);
            ASSERT_EQ(clients.back()->Receive(reply.size()), reply);
        });
    };
    for (int i = 0; i < 10; ++i) connect();
    EXPECT_EQ(e.statusLink->Slots().size(), 11u);
    connect();
    ASSERT_EQ(e.statusLink->Slots().size(), 21u);
    EXPECT_EQ(e.statusLink->Slots()[11], "In use");
    EXPECT_EQ(e.statusLink->Slots()[12], "");
    clients[2]->Close(); // the client of slot 3
    ASSERT_TRUE(RunLoopUntil([&] { return e.statusLink->Slots()[3].empty(); }));
    connect();
    EXPECT_EQ(e.statusLink->Slots()[3], "In use");
    EXPECT_EQ(e.statusLink->ConnectionsOpen(), 11);
    EXPECT_TRUE(w.LoggedAnywhere("tcpsl StatusLink close on socket 3"));
}

TEST_F(StatusLinkTest, AnOversizedOrUnfinishedRequestClosesItsConnection) {
    WithClient([&] {
        TcpClient big(port);
        big.Send(std::string(StatusLink::kMaxRequest + 1, 'x'));
        EXPECT_TRUE(big.PeerCloses());
    });
    EXPECT_TRUE(w.LoggedAnywhere("tcpsl StatusLink request longer than 4096 bytes on socket 1"));

    // A request that stays unfinished is closed once its time is up; one
    // that is finished in time is answered.
    TcpClient slow(port), late(port);
    WithClient([&] {
        slow.Send("<request><type>line");
        late.Send("<request><type>line");
    });
    // Both beginnings have arrived before the clock moves on.
    ASSERT_TRUE(RunLoopUntil([&] { return e.statusLink->RequestsUnfinished() == 2; }));
    hvcommon::Clock::Advance(StatusLink::kStallMs - 1000);
    e.statusLink->CloseStalled();
    const std::string reply = Expected();
    WithClient([&] {
        slow.Send("status</type></request>");
        EXPECT_EQ(slow.Receive(reply.size()), reply);
    });
    hvcommon::Clock::Advance(2000);
    e.statusLink->CloseStalled();
    EXPECT_EQ(e.statusLink->ConnectionsOpen(), 1);
    EXPECT_TRUE(w.LoggedAnywhere("tcpsl StatusLink request unfinished after 10 seconds on socket"));
    WithClient([&] { EXPECT_TRUE(late.PeerCloses()); });
}

TEST_F(StatusLinkTest, AThousandConnectionsLeaveTheDescriptorsAsTheyWere) {
    const std::string reply = Expected();
    // One first round opens what the process keeps (the event
    // dispatcher's and the logs' descriptors).
    WithClient([&] {
        TcpClient c(port);
        c.Send(kRequest);
        ASSERT_EQ(c.Receive(reply.size()), reply);
    });
    ASSERT_TRUE(RunLoopUntil([&] { return e.statusLink->ConnectionsOpen() == 0; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int before = enginetest::OpenDescriptors();

    int answered = 0;
    WithClient([&] {
        for (int round = 0; round < 100; ++round) {
            std::vector<std::unique_ptr<TcpClient>> clients;
            for (int i = 0; i < 10; ++i) clients.push_back(std::make_unique<TcpClient>(port));
            for (auto& c : clients) c->Send(kRequest);
            for (auto& c : clients) answered += c->Receive(reply.size()) == reply ? 1 : 0;
        }
    });
    EXPECT_EQ(answered, 1000);
    ASSERT_TRUE(RunLoopUntil([&] { return e.statusLink->ConnectionsOpen() == 0; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(enginetest::OpenDescriptors(), before);
    for (const std::string& mark : e.statusLink->Slots()) EXPECT_EQ(mark, "");

    // Beyond the bound of open connections a further one is closed at once.
    std::vector<std::unique_ptr<TcpClient>> held;
    WithClient([&] {
        for (int i = 0; i < StatusLink::kMaxConnections; ++i) {
            held.push_back(std::make_unique<TcpClient>(port));
            held.back()->Send(kRequest);
            ASSERT_EQ(held.back()->Receive(reply.size()), reply);
        }
        TcpClient extra(port);
        EXPECT_TRUE(extra.PeerCloses());
    });
    EXPECT_EQ(e.statusLink->ConnectionsOpen(), StatusLink::kMaxConnections);
    EXPECT_TRUE(w.LoggedAnywhere("tcpsl StatusLink connection refused: 64 connections are open"));
    held.clear();
    ASSERT_TRUE(RunLoopUntil([&] { return e.statusLink->ConnectionsOpen() == 0; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(enginetest::OpenDescriptors(), before);
}

// The port and address of Config.xml, and a port that is taken.
TEST(StatusLinkConfig, PortAndAddressComeFromConfigXmlAndAFailedListenIsLogged) {
    StartedWindow w;
    HvEngine& e = w.engine;
    const std::uint16_t free = FreeStatusPort();
    ASSERT_NE(free, 0);
    struct Case {
        std::string section;
        std::string expectLine;
        std::uint16_t port;
    } cases[] = {
        {"",
         "tcpsl config.xml does not have //devicesSysManagers/StatusLink section (status link wil use the "
         "default port of 14710)",
         14710},
        {"<devicesSysManagers><StatusLink><localport>32001</localport></StatusLink></devicesSysManagers>",
         "tcpsl invalid devicesSysManagers/StatusLink/localport value. Using the default value of 14710", 14710},
        {"<devicesSysManagers><StatusLink><localport>0</localport></StatusLink></devicesSysManagers>",
         "tcpsl invalid devicesSysManagers/StatusLink/localport value. Using the default value of 14710", 14710},
        {"<devicesSysManagers><StatusLink><localport>-3</localport></StatusLink></devicesSysManagers>",
         "tcpsl invalid devicesSysManagers/StatusLink/localport value. Using the default value of 14710", 14710},
        {"<devicesSysManagers><StatusLink><localport>ten</localport></StatusLink></devicesSysManagers>",
         "tcpsl invalid devicesSysManagers/StatusLink/localport value. Using the default value of 14710", 14710},
        {"<devicesSysManagers><StatusLink><localport/></StatusLink></devicesSysManagers>",
         "tcpsl invalid devicesSysManagers/StatusLink/localport value. Using the default value of 14710", 14710},
        {"<devicesSysManagers><StatusLink><localport>32000</localport></StatusLink></devicesSysManagers>",
         "tcpsl open //devicesSysManagers/StatusLink to listen on port 32000", 32000},
        {StatusLinkOn(free), "tcpsl open //devicesSysManagers/StatusLink to listen on port " + std::to_string(free),
         free},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        w.folder.WriteFile("data\\Config.xml", ConfigWith(c.section));
        e.statusLink.reset();
        std::string result;
        sockStatusLink_init(e, result);
        EXPECT_TRUE(w.LoggedAnywhere(c.expectLine));
        EXPECT_TRUE(
            w.LoggedAnywhere("tcpsl open //devicesSysManagers/StatusLink to listen on port " + std::to_string(c.port)));
        // The port may be another program's on this machine: then the
        // failure is told.
        if (result.empty()) {
            ASSERT_TRUE(e.statusLink);
            EXPECT_EQ(e.statusLink->Port(), c.port);
            EXPECT_EQ(e.statusLink->Address(), "127.0.0.1");
        } else {
            EXPECT_FALSE(e.statusLink);
            EXPECT_EQ(result.rfind("tcpsl listen on 127.0.0.1 port " + std::to_string(c.port) + " failed: ", 0), 0u)
                << result;
        }
    }

    // A port that is taken: the failure is logged as one, the link is not there.
    e.statusLink.reset();
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, free));
    std::string result;
    sockStatusLink_init(e, result);
    EXPECT_FALSE(e.statusLink);
    const std::string failed = "tcpsl listen on 127.0.0.1 port " + std::to_string(free) + " failed: ";
    EXPECT_EQ(result.rfind(failed, 0), 0u) << result;
    EXPECT_TRUE(w.LoggedAnywhere("ERROR " + e.strVersionText + " " + failed)) << failed;

    // Another address beside the port.
    taken.close();
    w.folder.WriteFile("data\\Config.xml",
                       ConfigWith("<devicesSysManagers><StatusLink><localport>" + std::to_string(free) +
                                  "</localport><localaddress>0.0.0.0</localaddress></StatusLink>"
                                  "</devicesSysManagers>"));
    sockStatusLink_init(e, result);
    ASSERT_EQ(result, "");
    EXPECT_EQ(e.statusLink->Address(), "0.0.0.0");
}

// --- the TCP CTI link ------------------------------------------------------------

// A CTI server of the test that the engine connects to.
class CtiLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        w.folder.WriteFile("data\\Config.xml",
                           ConfigWith("<devicesCTI><ctiLink><serveraddress>127.0.0.1</serveraddress><serverport>" +
                                      std::to_string(server.serverPort()) + "</serverport></ctiLink></devicesCTI>"));
        e.iLineDevicesControlled = 3;
        CtiLinkConfigRead(e);
        ASSERT_TRUE(e.ctiLink);
        ASSERT_TRUE(RunLoopUntil([&] { return server.hasPendingConnections(); }));
        peer.reset(server.nextPendingConnection());
        // The registration comes first.
        const std::string registration = "<init><listener><appName>Halvern</appName><version>" + e.strVersionText +
            "</version><events>all</events><lines><maps></maps></lines></listener></init>";
        EXPECT_EQ(Read(registration.size()), registration);
    }
    std::string Read(std::size_t count) {
        std::string got;
        RunLoopUntil(
            [&] {
                got += peer->readAll().toStdString();
                return got.size() >= count;
            },
            std::chrono::seconds(5));
        return got;
    }
    // Sends a text and waits until the engine has logged its arrival.
    void Send(const std::string& text) {
        peer->write(text.data(), static_cast<qint64>(text.size()));
        // (the trace writes a text's control characters visibly)
        const std::string logged = "tcpct rx [" + hvcommon::VisibleControlCharacters(text) + "]";
        ASSERT_TRUE(RunLoopUntil([&] { return w.LoggedAnywhere(logged); }));
    }
    LineState& Line(int id) { return e.lineState[id]; }

    StartedWindow w;
    HvEngine& e = w.engine;
    QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
};

TEST_F(CtiLinkTest, ALineStatusRequestGetsTheShortReplyUnescaped) {
    e.ivrDevState[0].sStateDisplayed = "a<b&c";
    e.ivrDevState[1].sStateDisplayed = "Waiting for a call...";
    e.ivrDevState[2].sStateDisplayed = "";
    const std::string reply = "<halvern><linestatus><linecount>3</linecount>"
                              "<line><id>1</id><status>a<b&c</status></line>"
                              "<line><id>2</id><status>Waiting for a call...</status></line>"
                              "<line><id>3</id><status></status></line></linestatus></halvern>";
    Send("<Request><TYPE>linestatus</TYPE></Request>");
    EXPECT_EQ(Read(reply.size()), reply);
}

TEST_F(CtiLinkTest, CallerIdsReachTheirLinesOnceAndBadMessagesAreSkipped) {
    auto message = [](const std::string& caller, const std::string& called, const std::string& device) {
        return "<event><deviceName>" + device + "</deviceName><callerId>" + caller + "</callerId><calledId>" + called +
            "</calledId></event>";
    };
    // One arrival: a line the engine does not have, a device name without a
    // line id, another prefix, a number the board would refuse, empty
    // numbers, then two good ones: the scan goes past the bad ones.
    Send(message("111", "800", "EXT2009") + message("222", "800", "EXT20x2") + message("333", "800", "SIP2002") +
         message(std::string(100, '4'), "800", "EXT2002") +
         message("55\x01"
                 "5",
                 "800", "EXT2002") +
         message("", "", "EXT2002") + message("5551234", "800", "vps2002") + message("5559999", "801", "EXT2003"));
    EXPECT_EQ(Line(2).strCallerIdNbr_LastCidMessage, "5551234");
    EXPECT_EQ(Line(2).strCallerIdDnis_LastCidMessage, "800");
    EXPECT_EQ(Line(3).strCallerIdNbr_LastCidMessage, "5559999");
    EXPECT_EQ(Line(1).strCallerIdNbr_LastCidMessage, "");
    EXPECT_TRUE(w.LoggedAnywhere("tcpct line 9 is not a line of the engine, message skipped"));
    EXPECT_TRUE(w.LoggedAnywhere("tcpct device name [EXT20x2] does not end in a line id, message skipped"));
    EXPECT_TRUE(w.LoggedAnywhere("tcpct caller id refused (longer than 99 characters or control characters)"));
    EXPECT_TRUE(w.Logged(2, "tcpct call to LevCallerId(2,5551234,800)"));
    EXPECT_TRUE(w.Logged(3, "tcpct call to LevCallerId(3,5559999,801)"));
    // The caller id went the board's way: the automation listeners and the
    // line's caller-id variables.
    EXPECT_TRUE(w.LoggedAnywhere("tw    lev_CallerID [5551234,,800]"));

    // While the line keeps its caller id a second message is only logged.
    Send(message("5550000", "800", "EXT2002"));
    EXPECT_EQ(Line(2).strCallerIdNbr_LastCidMessage, "5551234");
    EXPECT_TRUE(w.Logged(2, "tcpct cid already set on this line. .strCallerIdNbr_LastCidMessage=[5551234]"));
}

// 3,000 messages for lines 1 to 4 in one write: the link reads them in
// pieces of at most 64 KB, each cut somewhere inside a message; every
// message reaches its own line, and the trace shows each piece's first bytes
// and a count, not the whole text.
TEST_F(CtiLinkTest, MessagesCutWhereAReadEndsReachTheirOwnLines) {
    e.iLineDevicesControlled = 5;
    // Callers of 40 to 89 digits, so that the pieces end at every place of
    // a message.
    auto caller = [](int line, int i) {
        return std::to_string(line) +
            std::string(static_cast<std::size_t>(39 + i % 50), static_cast<char>('0' + i % 10));
    };
    auto message = [&](int line, int i) {
        return "<event><deviceName>EXT200" + std::to_string(line) + "</deviceName><callerId>" + caller(line, i) +
            "</callerId><calledId>80" + std::to_string(line) + "</calledId></event>";
    };
    std::string flood;
    for (int i = 0; i < 3000; ++i) flood += message(1 + i % 4, i);
    // The last one, to line 5, tells that all has been read.
    flood += "<event><deviceName>VPS2005</deviceName><callerId>999</callerId><calledId>805</calledId></event>";
    ASSERT_GT(flood.size(), 4u * CtiTcpLink::kMaxArrival);
    peer->write(flood.data(), static_cast<qint64>(flood.size()));
    ASSERT_TRUE(
        RunLoopUntil([&] { return w.Logged(5, "tcpct call to LevCallerId(5,999,805)"); }, std::chrono::seconds(30)));
    std::map<int, int> perLine;
    long traced = 0, counted = 0;
    for (const std::string& l : w.Log()) {
        if (l.size() < 14) continue;
        const std::string text = l.substr(14);
        if (text.starts_with("tcpct call to LevCallerId(") || text.starts_with("tcpct cid already set on this line."))
            ++perLine[std::stoi(l.substr(10, 3))];
        EXPECT_EQ(text.find("message skipped"), std::string::npos) << text.substr(0, 200);
        if (text.starts_with("tcpct rx [")) {
            ++traced;
            EXPECT_LE(text.size(), 1100u);
            counted += text.ends_with(" more bytes, not traced");
        }
    }
    EXPECT_EQ(perLine, (std::map<int, int>{{1, 750}, {2, 750}, {3, 750}, {4, 750}, {5, 1}}));
    EXPECT_GE(traced, 5);
    EXPECT_GE(counted, 5);
    // Each line took the first message that was its own.
    for (int line = 1; line <= 4; ++line)
        EXPECT_EQ(Line(line).strCallerIdNbr_LastCidMessage, caller(line, line - 1)) << line;
}

TEST(CtiLinkConfig, WithoutItsSectionTheLinkStaysClosed) {
    StartedWindow w;
    EXPECT_FALSE(w.engine.ctiLink);
    EXPECT_TRUE(w.LoggedAnywhere("cti   //devicesCTI/ctiLink config.xml section not used in this version"));
}

} // namespace
