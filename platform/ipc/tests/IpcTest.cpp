// The link: a server in this thread's event loop, a blocking client in
// another thread.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <dirent.h>
#include <poll.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

#include <hvbase/LocalSocket.h>
#include <hvipc/Server.h>
#include <hvtesting/EventLoop.h>
#include <hvtesting/LineSockets.h>

namespace {

using hvipc::Value;
using hvipc::Values;
using hvtesting::WithClient;

class Link : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    hvipc::Server server_;
    std::string path_;

    void SetUp() override {
        path_ = hvipc::SocketPathFor("Test", dir_.path().toStdString());
        server_.AddObject("Calc", [this](const std::string& member, const std::string& kind, Values& args) -> Value {
            calls_.push_back(member + "/" + kind);
            if (member == "Add") return args.at(0).AsInteger() + args.at(1).AsInteger();
            if (member == "Echo") return Value::Array(args);
            if (member == "Fail") throw hvipc::CallError(1234, "The line is not open");
            if (member == "Swap") {
                std::swap(args.at(0), args.at(1));
                return nullptr;
            }
            if (member == "Fire") {
                server_.PushEvent("Calc", "LineEvent", {3, "CID", 0, "555"});
                return true;
            }
            throw hvipc::CallError(hvipc::kErrNoMember, "Object doesn't support this property or method");
        });
        const auto listened = server_.Listen(path_);
        ASSERT_TRUE(listened.ok()) << listened.error();
    }

    std::vector<std::string> calls_;
};

TEST_F(Link, CallsErrorsAndByReferenceArguments) {
    Value sum;
    Values swapped = {"a", "b", 7};
    int errNumber = 0;
    std::string errText;
    int unknown = 0, noObject = 0;
    WithClient([&] {
        hvipc::Client c;
        c.Connect(path_);
        Values args = {2, 40};
        sum = c.Call("calc", "Add", "call", args);
        c.Call("Calc", "Swap", "call", swapped);
        try {
            Values none;
            c.Call("Calc", "Fail", "call", none);
        } catch (const hvipc::CallError& e) {
            errNumber = e.number;
            errText = e.what();
        }
        try {
            Values none;
            c.Call("Calc", "Nope", "get", none);
        } catch (const hvipc::CallError& e) {
            unknown = e.number;
        }
        try {
            Values none;
            c.Call("Other", "X", "call", none);
        } catch (const hvipc::CallError& e) {
            noObject = e.number;
        }
    });
    EXPECT_EQ(sum, 42);
    EXPECT_EQ(swapped, (Values{"b", "a", 7}));
    EXPECT_EQ(errNumber, 1234);
    EXPECT_EQ(errText, "The line is not open");
    EXPECT_EQ(unknown, 438);
    EXPECT_EQ(noObject, 424);
    EXPECT_EQ(calls_, (std::vector<std::string>{"Add/call", "Swap/call", "Fail/call", "Nope/get"}));
}

TEST_F(Link, EventsGoToSubscribersOnly) {
    hvipc::Event got;
    bool gotEvent = false, otherGot = true;
    WithClient([&] {
        hvipc::Client listener, other;
        listener.Connect(path_);
        other.Connect(path_);
        listener.Subscribe("CALC");
        Values none;
        other.Call("Calc", "Fire", "call", none);
        gotEvent = listener.NextEvent(got, 5000);
        hvipc::Event e;
        otherGot = other.NextEvent(e, 0);
    });
    ASSERT_TRUE(gotEvent);
    EXPECT_EQ(got.name, "LineEvent");
    EXPECT_EQ(got.args, (Values{3, "CID", 0, "555"}));
    EXPECT_FALSE(otherGot);
}

TEST_F(Link, SocketIsOwnerOnlyAndPeersOfOtherUsersAreRefused) {
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    server_.SetAllowedUid(::geteuid() + 1);
    int number = 0;
    WithClient([&] {
        hvipc::Client c;
        c.Connect(path_);
        try {
            Values none;
            c.Call("Calc", "Add", "call", none, 5000);
        } catch (const hvipc::CallError& e) {
            number = e.number;
        }
    });
    EXPECT_EQ(number, 70);
    EXPECT_EQ(server_.RefusedCount(), 1);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(Link, ClientRefusesAServerOfAnotherUser) {
    int number = 0;
    WithClient([&] {
        hvipc::Client c;
        c.SetExpectedUid(::geteuid() + 1);
        try {
            c.Connect(path_);
        } catch (const hvipc::CallError& e) {
            number = e.number;
        }
    });
    EXPECT_EQ(number, hvipc::kErrNoServer);
}

TEST(LinkClient, NoServerAndTimeOut) {
    QTemporaryDir dir;
    hvipc::Client c;
    try {
        c.Connect(dir.path().toStdString() + "/none.sock");
        FAIL() << "connected to nothing";
    } catch (const hvipc::CallError& e) {
        EXPECT_EQ(e.number, hvipc::kErrNoServer);
    }

    // A socket that accepts connections but never answers.
    std::string path = dir.path().toStdString() + "/mute.sock";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    c.Connect(path);
    try {
        Values none;
        c.Call("Calc", "Add", "call", none, 50);
        FAIL() << "answered";
    } catch (const hvipc::CallError& e) {
        EXPECT_EQ(e.number, hvipc::kErrLinkLost);
    }
    EXPECT_FALSE(c.Connected());
    ::close(fd);
}

TEST_F(Link, SecondServerRefusedAndStaleSocketReplaced) {
    hvipc::Server second;
    const auto served = second.Listen(path_);
    EXPECT_FALSE(served.ok());
    EXPECT_NE(served.error().find("already serves"), std::string::npos) << served.error();
    // A socket file whose server is gone is taken over.
    server_.Close();
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path_.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    const auto replaced = second.Listen(path_);
    EXPECT_TRUE(replaced.ok()) << replaced.error();
}

TEST_F(Link, WrongRequestsAreAnsweredWithAnErrorAndTheConnectionKeepsServing) {
    struct Case {
        std::string line;
        const char* error; // part of the description
    };
    std::string deep(100000, '['); // 200 KB of nesting
    deep += std::string(100000, ']');
    auto nested = [](int depth) { // args holding arrays to this depth, the whole line counted
        return R"({"id":9,"object":"Calc","member":"Echo","args":)" + std::string(depth - 1, '[') +
            std::string(depth - 1, ']') + "}";
    };
    const std::vector<Case> cases = {
        {"not json", "not a JSON object"},
        {"[1]", "not a JSON object"},
        {R"({"id":1,"object":5,"member":"Add"})", "\"object\" must be a text"},
        {R"({"id":1,"object":"Calc","member":false})", "\"member\" must be a text"},
        {R"({"id":1,"subscribe":1})", "\"subscribe\" must be a text"},
        {R"({"id":1,"object":"Calc","member":"Add","kind":[2]})", "\"kind\" must be a text"},
        {R"({"id":1,"object":"Calc","member":"Add","kind":"run"})", "\"kind\" must be"},
        {R"({"id":1,"object":"Calc","member":"Add","args":{"0":1}})", "\"args\" must be an array"},
        {R"({"id":1,"object":"Calc","member":"Add","args":[{"x":1}]})", "argument 0 is an object"},
        {R"({"id":[1],"object":"Calc","member":"Add"})", "\"id\" must be"},
        {R"({"id":1,"object":"Calc","member":"Add","args":["2",40]})", "Type mismatch"},
        {deep, "nested deeper than 64 levels"},
        {"[" + deep + "]", "nested deeper than 64 levels"},
        {nested(65), "nested deeper than 64 levels"},
    };
    std::vector<std::string> replies;
    std::string atTheBound, bracketsInAText, after;
    WithClient([&] {
        hvtesting::LineLink link(path_);
        for (const Case& c : cases) replies.push_back(link.Ask(c.line));
        atTheBound = link.Ask(nested(64));
        bracketsInAText = link.Ask(R"({"id":3,"object":"Calc","member":"Echo","args":[")" + deep + R"("]})");
        after = link.Ask(R"({"id":4,"object":"Calc","member":"Add","args":[2,40]})");
    });
    ASSERT_EQ(replies.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string& what = cases[i].line.substr(0, 80);
        EXPECT_NE(replies[i].find("\"error\":{"), std::string::npos) << what << " => " << replies[i];
        std::string want; // as JSON writes it
        for (char ch : std::string(cases[i].error)) want += ch == '"' ? std::string("\\\"") : std::string(1, ch);
        EXPECT_NE(replies[i].find(want), std::string::npos) << what << " => " << replies[i];
        // The same handling without a socket, as a fuzz target calls it.
        EXPECT_EQ(server_.HandleRequestLine(cases[i].line), replies[i]) << what;
    }
    EXPECT_NE(atTheBound.find("\"result\":"), std::string::npos) << atTheBound.substr(0, 200);
    EXPECT_NE(bracketsInAText.find("\"result\":["), std::string::npos) << bracketsInAText.substr(0, 200);
    EXPECT_EQ(after, R"({"id":4,"result":42})");
}

TEST_F(Link, ALineBeyondTheBoundEndsTheConnectionAsItArrives) {
    // A peer that sends without a line end is cut off once the bound (1 MB)
    // has arrived, long before it could fill the server's memory: before 2 MB
    // have left it, as the sockets hold little more than the bound. A line
    // just under the bound is still answered.
    constexpr size_t kCutOffBefore = 2 * 1024 * 1024;
    std::string nearTheBound;
    size_t sent = 0;
    int sendError = 0;
    WithClient([&] {
        hvtesting::LineLink link(path_);
        const std::string head = R"({"id":5,"object":"Calc","member":"Echo","args":[")";
        const std::string tail = R"("]})";
        nearTheBound = link.Ask(head + std::string(hvipc::kMaxLine - head.size() - tail.size() - 1, 'x') + tail);

        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path_.c_str(), sizeof(addr.sun_path) - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        timeval limit{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        const std::string chunk(64 * 1024, 'y');
        while (sent < 2 * kCutOffBefore) {
            ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n < 0) {
                sendError = errno;
                break;
            }
            sent += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    EXPECT_NE(nearTheBound.find("\"result\":[\"xxx"), std::string::npos) << nearTheBound.substr(0, 100);
    EXPECT_TRUE(sendError == EPIPE || sendError == ECONNRESET) << "sent " << sent << ", errno " << sendError;
    EXPECT_LT(sent, kCutOffBefore);
    for (int i = 0; i < 500 && server_.ConnectionCount() != 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(server_.ConnectionCount(), 0);
}

TEST_F(Link, AReplyGoesToItsOwnConnectionEvenWhenTheCallerLeftDuringTheCall) {
    // The handler pumps events: meanwhile its caller leaves and another
    // client connects. The late answer must go nowhere.
    std::atomic<bool> started{false}, callerGone{false}, done{false};
    server_.AddObject("Slow", [&](const std::string&, const std::string&, Values&) -> Value {
        started = true;
        while (server_.ConnectionCount() != 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        callerGone = true;
        while (server_.ConnectionCount() != 1) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        done = true;
        return "for the caller that left";
    });
    std::string answer;
    WithClient([&] {
        {
            hvtesting::LineLink a(path_);
            a.Send(R"({"id":1,"object":"Slow","member":"Run"})");
            while (!started) std::this_thread::yield();
        }
        while (!callerGone) std::this_thread::yield();
        hvtesting::LineLink b(path_);
        while (!done) std::this_thread::yield();
        answer = b.Ask(R"({"id":1,"object":"Calc","member":"Add","args":[2,40]})");
    });
    EXPECT_EQ(answer, R"({"id":1,"result":42})");
}

TEST_F(Link, ConnectionsAreClosedWhenClientsLeave) {
    const size_t fds = hvtesting::CountEntries("/proc/self/fd"), tasks = hvtesting::CountEntries("/proc/self/task");
    int answered = 0;
    WithClient([&] {
        for (int i = 0; i < 1000; ++i) {
            hvipc::Client c;
            c.Connect(path_);
            Values args = {i, 1};
            if (c.Call("Calc", "Add", "call", args) == Value(i + 1)) ++answered;
        }
    });
    EXPECT_EQ(answered, 1000);
    // The server sees each client leave when its loop reads the end of the
    // stream, and the client thread, though joined, stays in /proc/self/task
    // until the kernel has reaped it: wait for both, not for a count of turns.
    hvtesting::RunLoopUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return server_.ConnectionCount() == 0 && hvtesting::CountEntries("/proc/self/fd") == fds &&
            hvtesting::CountEntries("/proc/self/task") == tasks;
    });
    EXPECT_EQ(server_.ConnectionCount(), 0);
    EXPECT_EQ(hvtesting::CountEntries("/proc/self/fd"), fds);
    EXPECT_EQ(hvtesting::CountEntries("/proc/self/task"), tasks);
}

TEST_F(Link, AFileThatIsNotASocketIsNeverReplaced) {
    server_.Close();
    std::string settings = dir_.path().toStdString() + "/temp/sockets-" + std::to_string(::geteuid()) + "/Test.sock";
    ASSERT_EQ(hvipc::SocketPathFor("Test", dir_.path().toStdString()), settings);
    std::ofstream(settings) << "[settings]";
    const auto notSocket = server_.Listen(path_);
    EXPECT_FALSE(notSocket.ok());
    EXPECT_NE(notSocket.error().find("is not a socket"), std::string::npos) << notSocket.error();
    std::ifstream in(settings);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[settings]");
}

TEST(LinkClient, AWronglyTypedLineFromTheServerIsALinkError) {
    QTemporaryDir dir;
    std::string path = hvipc::SocketPathFor("Fake", dir.path().toStdString());
    std::string deep(100000, '[');
    struct Case {
        std::string line;
        bool asEvent; // read by NextEvent after subscribing, else the answer to a call
    };
    const std::vector<Case> cases = {
        {R"({"event":"E","object":5})", true},
        {R"({"event":7})", true},
        {R"({"event":"E","args":[{"x":1}]})", true},
        {R"({"id":1,"error":"boom"})", false},
        {R"({"id":1,"error":{"number":"x","description":"boom"}})", false},
        {R"({"id":1,"error":{"number":1,"description":5}})", false},
        {R"({"id":1,"result":{"x":1}})", false},
        {R"({"id":1,"result":1,"byref":[1]})", false},
        {R"({"id":1,"result":1,"byref":{"-1":1}})", false},
        {R"({"hello":1})", false},
        {"not json", false},
        {deep, false},
    };
    for (const Case& c : cases) {
        hvtesting::CannedLineServer fake(path,
                                         c.asEvent ? std::vector<std::string>{R"({"id":1,"result":true})"
                                                                              "\n" +
                                                                              c.line}
                                                   : std::vector<std::string>{c.line});
        hvipc::Client client;
        client.Connect(path);
        int number = 0;
        std::string text;
        try {
            if (c.asEvent) {
                client.Subscribe("Obj");
                hvipc::Event e;
                client.NextEvent(e, 5000);
            } else {
                Values none;
                client.Call("Obj", "M", "call", none, 5000);
            }
        } catch (const hvipc::CallError& e) {
            number = e.number;
            text = e.what();
        }
        EXPECT_EQ(number, hvipc::kErrLinkLost) << c.line.substr(0, 80);
        EXPECT_NE(text.find("does not understand"), std::string::npos) << c.line.substr(0, 80) << ": " << text;
        EXPECT_FALSE(client.Connected()) << c.line.substr(0, 80);
    }
}

} // namespace
