// A DDE source in this thread's event loop, a client conversation in another
// thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QTemporaryDir>

#include <hvdde/Dde.h>
#include <hvtesting/EventLoop.h>

namespace {

using hvtesting::WithClient;

// Each handler accepts exactly one value ("GO", "Status" or "Caption"), so a test can provoke both
// acceptance and refusal.
class Dde : public ::testing::Test {
protected:
    void SetUp() override {
        topic_.OnExecute([this](const std::string& cmd) {
            // Recorded before the decision, so refused commands show up in executed_ as well.
            executed_.push_back(cmd);
            return cmd == "GO";
        });
        topic_.OnRequest([](const std::string& item) -> std::string {
            if (item == "Status") return "Waiting for a call...";
            throw std::runtime_error("no such item");
        });
        topic_.OnPoke([this](const std::string& item, const std::string& data) {
            // Also set for a refused poke, which lets a test see that the value did arrive.
            poked_ = item + "=" + data;
            return item == "Caption";
        });
        const auto listened = topic_.Listen("HvMulti", "Form1", folder());
        ASSERT_TRUE(listened.ok()) << listened.error();
    }
    std::string folder() const { return dir_.path().toStdString(); }

    // Declared before topic_ so that it is destroyed after it: the socket is closed before its
    // folder is removed.
    QTemporaryDir dir_;
    hvdde::Topic topic_;
    std::vector<std::string> executed_;
    std::string poked_;
};

TEST_F(Dde, ExecuteRequestAndPokeReachTheSourceWhateverTheCaseOfItsNames) {
    // The start values are the opposite of what is expected, so a client that never ran cannot
    // pass.
    bool accepted = false, refused = true;
    std::string status;
    int requestError = 0, pokeError = 0;
    WithClient([&] {
        hvdde::Conversation c;
        c.Connect("hvmulti", "FORM1", folder());
        accepted = c.Execute("GO");
        // The command must arrive unchanged: with its lower case and trailing blank it differs
        // from "GO" and is refused.
        refused = c.Execute("go ");
        status = c.Request("Status");
        try {
            c.Request("Nothing");
        } catch (const hvipc::CallError& e) {
            requestError = e.number;
        }
        c.Poke("Caption", "Exiting...");
        try {
            c.Poke("Other", "x");
        } catch (const hvipc::CallError& e) {
            pokeError = e.number;
        }
    });
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(refused);
    EXPECT_EQ(executed_, (std::vector<std::string>{"GO", "go "}));
    EXPECT_EQ(status, "Waiting for a call...");
    EXPECT_EQ(requestError, hvdde::kErrRefused);
    EXPECT_EQ(pokeError, hvdde::kErrRefused);
    // The refused second poke came last and replaced "Caption=Exiting...".
    EXPECT_EQ(poked_, "Other=x");
}

TEST_F(Dde, AClientOfAnotherUserIsRefusedBeforeItsCommandArrives) {
    // Allowing only a different user makes this process the stranger, so no second account is
    // needed.
    topic_.Link().SetAllowedUid(::geteuid() + 1);
    int error = 0;
    WithClient([&] {
        hvdde::Conversation c;
        try {
            c.Connect("HvMulti", "Form1", folder());
            // The refusal may surface in either call, so both share one try and the test asks only
            // for some error number.
            c.Execute("GO");
        } catch (const hvipc::CallError& e) {
            error = e.number;
        }
    });
    EXPECT_NE(error, 0);
    EXPECT_TRUE(executed_.empty());
    EXPECT_EQ(topic_.RefusedCount(), 1);
}

TEST_F(Dde, NoSourceAndNamesThatCannotNameAConversation) {
    // "frmMain" is a valid name that nobody serves; the others fail IsValidName, the last by being
    // one character over 64. Both kinds must give the same error. No source has to answer, so this
    // runs without a client thread.
    for (const std::string& topic : {std::string("frmMain"), std::string(""), std::string("../Form1"),
                                     std::string("a\\b"), std::string(65, 'x')}) {
        hvdde::Conversation c;
        int error = 0;
        try {
            c.Connect("ZiDedovar", topic, folder(), 200);
        } catch (const hvipc::CallError& e) {
            error = e.number;
        }
        EXPECT_EQ(error, hvdde::kErrNoConversation) << topic;
    }
    EXPECT_EQ(hvdde::TopicSocketPath("HvMulti", "../x", folder()), "");
    hvdde::Topic second;
    // Lower-cased, the pair yields the socket that topic_ already serves.
    EXPECT_FALSE(second.Listen("HVMULTI", "form1", folder()).ok()) << "a second source of the same pair";
}

TEST_F(Dde, ASourceWithoutHandlersRefusesEverything) {
    hvdde::Topic bare;
    ASSERT_TRUE(bare.Listen("Bare", "Topic", folder()).ok());
    // Starts true, so the false must come from the source: a missing execute handler answers false
    // instead of raising an error.
    bool accepted = true;
    int requestError = 0, pokeError = 0;
    WithClient([&] {
        hvdde::Conversation c;
        c.Connect("Bare", "Topic", folder());
        accepted = c.Execute("PING");
        try {
            c.Request("x");
        } catch (const hvipc::CallError& e) {
            requestError = e.number;
        }
        try {
            // The source answers false here too, and it is Conversation::Poke that turns this into
            // kErrRefused.
            c.Poke("x", "y");
        } catch (const hvipc::CallError& e) {
            pokeError = e.number;
        }
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(requestError, hvdde::kErrRefused);
    EXPECT_EQ(pokeError, hvdde::kErrRefused);
}

} // namespace
