// The link: a server in this thread's event loop, a blocking client in
// another thread.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstring>
#include <thread>

#include <hvipc/Server.h>

namespace {

using hvipc::Json;

class Link : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    hvipc::Server server_;
    std::string path_;

    void SetUp() override {
        path_ = dir_.path().toStdString() + "/temp/Test.sock";
        server_.AddObject("Calc", [this](const std::string& member, const std::string& kind, Json& args) -> Json {
            calls_.push_back(member + "/" + kind);
            if (member == "Add") return args.at(0).get<int>() + args.at(1).get<int>();
            if (member == "Fail") throw hvipc::CallError(1234, "The line is not open");
            if (member == "Swap") {
                std::swap(args.at(0), args.at(1));
                return nullptr;
            }
            if (member == "Fire") {
                server_.PushEvent("Calc", "LineEvent", Json::array({3, "CID", 0, "555"}));
                return true;
            }
            throw hvipc::CallError(hvipc::kErrNoMember, "Object doesn't support this property or method");
        });
        std::string err;
        ASSERT_TRUE(server_.Listen(path_, &err)) << err;
    }

    // Runs f in a client thread while the event loop serves.
    template <class F>
    void WithClient(F f) {
        QEventLoop loop;
        std::thread t([&] {
            f();
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
        loop.exec();
        t.join();
    }

    std::vector<std::string> calls_;
};

TEST_F(Link, CallsErrorsAndByReferenceArguments) {
    Json sum, swapped = Json::array({"a", "b", 7});
    int errNumber = 0;
    std::string errText;
    int unknown = 0, noObject = 0;
    WithClient([&] {
        hvipc::Client c;
        c.Connect(path_);
        Json args = Json::array({2, 40});
        sum = c.Call("calc", "Add", "call", args);
        c.Call("Calc", "Swap", "call", swapped);
        try {
            Json none = Json::array();
            c.Call("Calc", "Fail", "call", none);
        } catch (const hvipc::CallError& e) {
            errNumber = e.number;
            errText = e.what();
        }
        try {
            Json none = Json::array();
            c.Call("Calc", "Nope", "get", none);
        } catch (const hvipc::CallError& e) {
            unknown = e.number;
        }
        try {
            Json none = Json::array();
            c.Call("Other", "X", "call", none);
        } catch (const hvipc::CallError& e) {
            noObject = e.number;
        }
    });
    EXPECT_EQ(sum, 42);
    EXPECT_EQ(swapped, Json::array({"b", "a", 7}));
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
        Json none = Json::array();
        other.Call("Calc", "Fire", "call", none);
        gotEvent = listener.NextEvent(got, 5000);
        hvipc::Event e;
        otherGot = other.NextEvent(e, 0);
    });
    ASSERT_TRUE(gotEvent);
    EXPECT_EQ(got.name, "LineEvent");
    EXPECT_EQ(got.args, Json::array({3, "CID", 0, "555"}));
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
            Json none = Json::array();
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
        Json none = Json::array();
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
    std::string err;
    EXPECT_FALSE(second.Listen(path_, &err));
    EXPECT_NE(err.find("already serves"), std::string::npos) << err;
    // A socket file whose server is gone is taken over.
    server_.Close();
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path_.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    EXPECT_TRUE(second.Listen(path_, &err)) << err;
}

} // namespace
