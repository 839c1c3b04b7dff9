// The DDE module against a test source served from its own thread, and
// against no source at all.
#include "EngineOnFake.h"

#include <QThread>

#include <future>
#include <mutex>

#include <hvdde/Dde.h>

using namespace engine;

namespace {

using enginetest::ModuleWorkTest;

// A DDE source for "Peer|Orders" in a thread of its own (the engine's
// conversation blocks the test's thread while it waits for the answer).
class PeerThread : public QThread {
public:
    explicit PeerThread(std::string folder) : folder_(std::move(folder)) {}
    ~PeerThread() override {
        quit();
        wait();
    }
    bool Start() {
        start();
        return ready_.get_future().get();
    }
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> lock(m_);
        return seen_;
    }

protected:
    void run() override {
        hvdde::Topic topic;
        topic.OnExecute([this](const std::string& cmd) {
            Note("execute " + cmd);
            return cmd != "REFUSE";
        });
        topic.OnPoke([this](const std::string& item, const std::string& data) {
            Note("poke " + item + "=" + data);
            return true;
        });
        ready_.set_value(topic.Listen("Peer", "Orders", folder_).ok());
        exec();
    }

private:
    void Note(const std::string& s) {
        std::lock_guard<std::mutex> lock(m_);
        seen_.push_back(s);
    }
    std::string folder_;
    std::promise<bool> ready_;
    std::mutex m_;
    std::vector<std::string> seen_;
};

class DdeModule : public ModuleWorkTest {
protected:
    void LoadDde(const std::string& type, const std::string& data, const std::string& paths) {
        Load("[D]\r\nType=DDE\r\nstrDdeType=" + type + "\r\nstrDdeLinkTopic=Peer|Orders\r\nstrDdeLinkItem=Line" +
             "\r\nstrDdeCommand=" + data + "\r\n" + paths + "Position=1,1\r\n");
    }
    const std::string paths = "on {success} goto [Yes]\r\non {fail} goto [No]\r\n";
};

TEST_F(DdeModule, PokeAndExecuteReachThePeerAndTakeTheirPath) {
    PeerThread peer(folder.Root());
    ASSERT_TRUE(peer.Start());
    Line().strCallerIdNbr = "5551234";
    LoadDde("poke", "caller $RV_CIDNUMBER", paths);
    Run("D");
    EXPECT_EQ(Current(), "Yes") << AllLines();
    LoadDde("EXEC", "NEW $RV_LINEID", paths);
    Run("D");
    EXPECT_EQ(Current(), "Yes") << AllLines();
    EXPECT_EQ(peer.Seen(), (std::vector<std::string>{"poke Line=caller 5551234", "execute NEW 1"}));

    // A refused command takes the Fail path.
    LoadDde("EXEC", "REFUSE", paths);
    Run("D");
    EXPECT_EQ(Current(), "No");
    EXPECT_TRUE(Logged("DDE error 285:"));
    // An exchange that works without a Success path hangs the call up.
    LoadDde("EXEC", "GO", "on {fail} goto [No]\r\n");
    Run("D");
    EXPECT_TRUE(Logged("HangupCall start (DdeSuccessPathNotFound)"));
}

TEST_F(DdeModule, WithoutAPeerTheFailPathIsTaken) {
    LoadDde("POKE", "x", paths);
    Run("D");
    EXPECT_EQ(Current(), "No") << AllLines();
    EXPECT_TRUE(Logged("DDE error 282:"));
    LoadDde("POKE", "x", "on {success} goto [Yes]\r\n");
    Run("D");
    EXPECT_TRUE(Logged("HangupCall start (DdeFailPathNotFound)"));
}

} // namespace
