// The path block: trigger lookups, the resolver's destinations, voicemail
// destinations and key paths.
#include "EngineOnFake.h"

#include "dispatch/modGosub.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "line/modResultVars.h"

using namespace engine;

namespace {

using enginetest::CallFlowTest;

// A script of four modules; the test sets the path block of Menu per case.
const char* kPathScript = "Version=5.0\r\nStartModule=Menu\r\n"
                          "[Menu]\r\nType=Transfer Call\r\non {1} goto [A]\r\nPosition=1,1\r\n"
                          "[A]\r\nType=Transfer Call\r\n\r\nPosition=1,2\r\n"
                          "[Main Menu]\r\nType=Transfer Call\r\n\r\nPosition=1,3\r\n"
                          "[B]\r\nType=Transfer Call\r\n\r\nPosition=1,4\r\n";

class Paths : public CallFlowTest {
protected:
    std::int16_t hvs = 0, menu = 0;
    Paths() {
        hvs = e.scripts.HvsScriptLoad(nullptr, WriteScript("Paths.hvs", kPathScript), hvcommon::kCallerEngine);
        menu = Module(hvs, "Menu");
        Line().iHvsIdx = hvs;
        Line().iHvmIdx = menu;
    }
    void Block(const std::string& text) {
        e.scripts.Hvm(menu).PathBlock = text;
        Line().iHvmIdx = menu;
        Line().iHvsIdx = hvs;
    }
    std::int16_t M(const char* title) { return Module(hvs, title); }
};

TEST_F(Paths, LookupsByTrigger) {
    ASSERT_GT(hvs, 0);
    ASSERT_GT(M("Main Menu"), 0);
    enum Kind { Key, Trigger, Success, Fail, Timeout };
    struct Case {
        const char* block;
        Kind kind;
        std::int16_t key; // or success flag
        const char* trigger;
        const char* expect; // module title, or a number
    } cases[] = {
        {"on {1} goto [A]\r\non {2} return", Key, '2', "", "31000"},
        {"on {1} goto [A]\r\non {2} return", Key, '1', "", "A"},
        {"on {1} goto [A]\r\non {2} return", Key, '3', "", "-1"},
        {"on {1}   gosub [B]", Key, '1', "", "B"}, // three blanks: a goto
        {"on {1}  gosub [B]", Key, '1', "", "gosub"}, // two blanks: a gosub
        {"on {1} goto", Key, '1', "", "0"}, // no destination: the call is hung up
        {"on {1} goto\r\non {2} goto [B]", Key, '1', "", "B"}, // the next bracket on a later line
        {"on {x} goto [main menu]", Trigger, 0, "x", "Main Menu"},
        {"on {X} goto [Nowhere]", Trigger, 0, "x", "-1"},
        {"on {Success} goto [A]\r\non {TRUE} goto [B]", Success, 1, "", "A"},
        {"on {true} goto [B]", Success, -1, "", "B"},
        {"on {false} goto [B]\r\non {NONUMBERS} goto [A]", Fail, 0, "", "A"},
        {"on {false} goto [B]", Fail, 0, "", "B"},
        {"on {1} goto [B]", Fail, 0, "", "-1"},
        {"on {timeout 10} goto [B]", Timeout, 0, "", "B"},
        {"on {1} goto [B]", Timeout, 0, "", "-1"},
        {"on { } goto [B]", Key, ' ', "", "-1"}, // a blank key is the empty trigger "{}"
        {"on {} goto [B]", Key, ' ', "", "B"},
        {"on {Voicemail Greeting} goto [Voicemail Greeting]", Trigger, 0, "Voicemail Greeting", "-1"},
    };
    for (const Case& c : cases) {
        Block(c.block);
        std::string sw, mw;
        std::int16_t r = 0;
        switch (c.kind) {
        case Key: r = FindNextHvm_Key(Context(), c.key, sw, mw); break;
        case Trigger: r = FindNextHvm_TriggerString(Ctx(), c.trigger, sw, mw); break;
        case Success:
        case Fail: r = FindNextHvm_SuccessFail(Ctx(), c.key, sw, mw); break;
        case Timeout: r = FindNextHvm_Timeout(Context(), sw, mw); break;
        }
        const std::string expect = c.expect;
        if (expect == "gosub") {
            EXPECT_EQ(r, M("B")) << c.block;
            EXPECT_EQ(Line().iGosubDepth, 1) << c.block;
            Line().iGosubDepth = 0;
        } else if (!expect.empty() && (std::isdigit(static_cast<unsigned char>(expect[0])) || expect[0] == '-')) {
            EXPECT_EQ(r, std::stoi(expect)) << c.block;
        } else {
            EXPECT_EQ(r, M(c.expect)) << c.block;
        }
        EXPECT_TRUE(sw.empty() && mw.empty()) << c.block;
    }
    EXPECT_TRUE(Logged("      path {3} not found"));
    EXPECT_TRUE(Logged("FindNextHvm next module not specified."));
    EXPECT_TRUE(Logged("WARN  path specification error: matching path found but next module not specified."));
    EXPECT_TRUE(Logged("WARN  path specification error: matching path found but next module not found [Nowhere]"));
}

TEST_F(Paths, VoicemailDestinations) {
    struct Case {
        const char* block;
        const char* scriptWord;
        const char* moduleWord;
        std::int16_t result;
    } cases[] = {
        {"on {1} goto [Voicemail Box 123]", "Voicemail Box", "123", 32001},
        {"on {1} goto [Voicemail Box 7]", "Voicemail Box Menu", "", 32002},
        {"on {1} goto [Voicemail Box Menu]", "Voicemail Box", "Menu", 32001},
        {"on {1} goto [Voicemail Retrieve]", "Voicemail Retrieve", "", 32003},
        {"on {1} goto [Voicemail Auto Attendant]", "", "", -1},
    };
    for (const Case& c : cases) {
        Block(c.block);
        std::string sw, mw;
        EXPECT_EQ(FindNextHvm_Key(Context(), '1', sw, mw), c.result) << c.block;
        EXPECT_EQ(sw, c.scriptWord) << c.block;
        EXPECT_EQ(mw, c.moduleWord) << c.block;
    }
    EXPECT_EQ(Line().iGosubDepth, 0);
    // A return part after the destination enters the voicemail as a sub-script.
    Block("on {1} goto [Voicemail Retrieve] return [Main|Top]");
    std::string sw, mw;
    EXPECT_EQ(FindNextHvm_Key(Context(), '1', sw, mw), 32003);
    ASSERT_EQ(Line().iGosubDepth, 1);
    EXPECT_EQ(Line().GosubStack[1].strReturnHvsPath, "Scripts\\Main");
    EXPECT_EQ(Line().GosubStack[1].strReturnHvmTitle, "Top");
}

TEST_F(Paths, DestinationsAndTriggersTakeResultVariables) {
    AppendRV(Ctx(), "Where", "B");
    AppendRV(Ctx(), "Key", "7");
    Block("on {$RV[Key]} goto [$RV[Where]]");
    std::string sw, mw;
    EXPECT_EQ(FindNextHvm_Key(Context(), '7', sw, mw), M("B"));
    // The success and time-out lookups search the block as stored.
    Block("on {timeout 3} goto [$RV[Where]]");
    EXPECT_EQ(FindNextHvm_Timeout(Context(), sw, mw), M("B"));
}

TEST_F(Paths, NoScriptOrNoModuleFindsNothing) {
    Block("on {1} goto [A]");
    Line().iHvmIdx = 0;
    std::string sw, mw;
    EXPECT_EQ(FindNextHvm_Key(Context(), '1', sw, mw), -1);
    Line().iHvmIdx = menu;
    Line().iHvsIdx = 0;
    EXPECT_EQ(FindNextHvm_Key(Context(), '1', sw, mw), -1);
    EXPECT_TRUE(Logged("      FindNextHvm exiting as iHvsIdx=0"));
}

TEST_F(Paths, KeyPathSetsTheModulesVariableAndRunsTheDestination) {
    Block("on {5} goto [B]\r\non {0} return");
    EXPECT_EQ(GoDownCodePath(Context(), '5'), M("B"));
    EXPECT_EQ(Line().iHvmIdx, M("B"));
    EXPECT_EQ(Line().iState, 1901); // B is a transfer: it waits for its timer
    EXPECT_NE(Line().sRvList.find("[Menu]{5}"), std::string::npos) << Line().sRvList;

    // In the record beep state no variable is set.
    Block("on {5} goto [B]");
    Line().iState = 1200;
    Line().sRvList.clear();
    EXPECT_EQ(ActOnKeyPath(Context(), '5'), M("B"));
    EXPECT_EQ(Line().sRvList, "");

    // A key without a path changes nothing.
    Block("on {5} goto [B]");
    EXPECT_EQ(GoDownCodePath(Context(), '6'), -1);
    EXPECT_EQ(Line().iHvmIdx, menu);
    EXPECT_EQ(Line().sRvList, "");
}

TEST_F(Paths, SuccessFailPathOrHangUp) {
    Block("on {fail} goto [A]");
    GoDownSuccessFailPath(Ctx(), 0);
    EXPECT_EQ(Line().iHvmIdx, M("A"));
    Block("on {fail} goto [A]");
    GoDownSuccessFailPath(Ctx(), 1);
    EXPECT_EQ(Line().iHvmIdx, menu);
    EXPECT_TRUE(Logged("Success/True path not defined"));
}

} // namespace
