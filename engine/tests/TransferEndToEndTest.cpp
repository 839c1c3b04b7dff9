// Transfers and conferences through the engine and the real telephony
// control on the simulated switch, driven by hvphone: the hook-flash
// transfers (blind, monitored, announced) with the far end's dials and each
// call-progress result, and dial-and-conference with its bridge on the bus,
// seen by `hvphone lines`, ended from either side, by a key and by its time
// limit, both lines ready for their next call afterwards.
#include "CallOnSwitchFixture.h"
#include <hvtesting/BridgedPairs.h>
#include <hvtesting/ToneWav.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

using namespace engine;

namespace {

using enginetest::CallOnSwitchTest;

using hvtesting::TransferModule;

TransferModule Xfer(int type, std::string dest, std::string paths, std::string announce = "", int bridgeWhen = 0) {
    TransferModule m;
    m.type = type;
    m.dest = std::move(dest);
    m.paths = std::move(paths);
    m.announce = std::move(announce);
    m.bridgeWhen = bridgeWhen;
    return m;
}

// A script whose start module is the Transfer Call module; each module its
// paths name is a Hang-up module of that title.
std::string Script(const TransferModule& m) {
    return hvtesting::TransferScript(m,
                                     {"Done", "Busy", "Operator", "TimedOut", "Rejected", "Remote", "Limit", "Failed"});
}

const std::string kAllPaths =
    "on {success} goto [Done]\non {busy} goto [Busy]\non {CR_CEPT} goto [Operator]\n"
    "on {rejected} goto [Rejected]\non {fail} goto [Failed]\non {timeout 6} goto [TimedOut]\n";

const std::string kPbx = "Transfer_Prefix=!\nTransfer_Prefix_PauseAfter=500\nTransfer_BlindSuffix=!\n"
                         "Transfer_AnnounceAccept=*1\nTransfer_AnnounceDecline=*2\nTransfer_HangupOnLCOFF=1\n";

class TransferOnSwitch : public CallOnSwitchTest {
protected:
    // The engine with both lines on the script, waiting and ready to dial out.
    void StartWith(const TransferModule& m, const std::string& pbx = kPbx) {
        folder.WriteFile("Scripts\\T.hvs", Script(m), hvtesting::LineEnds::AsGiven);
        folder.WriteFile("Scripts\\ann.wav", hvtesting::ToneWav(1.0, 6000), hvtesting::LineEnds::AsGiven);
        StartEngine("<Config><Channels>" + hvtesting::ChannelXml("dxxxB1C1", "Scripts\\T.hvs", 2) +
                        hvtesting::ChannelXml("dxxxB1C2", "Scripts\\T.hvs", 0) + "</Channels></Config>",
                    "[PBX]\n" + pbx);
        caller = LineOf("dxxxB1C1");
        out = LineOf("dxxxB1C2");
        ASSERT_GT(caller, 0);
        ASSERT_GT(out, 0);
        ASSERT_TRUE(RunUntil([&] { return Ready(caller) && Ready(out); }, 10));
    }
    bool Ready(std::int32_t id) { return hvtesting::LineWaiting(*engine, id, true); }
    // A call on the first line, up to the start of its Transfer Call module.
    void Call(const std::string& ani = "5551234") {
        mark = Mark();
        far = sw->LastFarSeq();
        PhoneOk({"call", "dxxxB1C1", "--ani", ani, "--rings", "3"});
        ASSERT_TRUE(RunUntilLogged("RunModule start [Transfer Call,[Xfer]", 20, mark));
    }
    bool ModuleRan(const std::string& title) {
        return RunUntilLogged("RunModule start [Hangup the Call,[" + title + "]", 30, mark);
    }
    bool BothReady() {
        return RunUntil([&] { return Ready(caller) && Ready(out); }, 30);
    }
    // The digits each dial on the channel sent, in order, since the call began.
    std::vector<std::string> Dials(const std::string& channel) {
        std::vector<std::string> d;
        for (const auto& ev : sw->FarEvents(far, channel))
            if (ev.event == "dial") d.push_back(ev.details.at("digits"));
        return d;
    }
    // What `hvphone lines` says each channel hears on the bus.
    std::map<std::string, std::string> Hears() {
        int code = -1;
        const std::string text = Phone({"lines"}, code);
        EXPECT_EQ(code, 0) << text;
        std::map<std::string, std::string> hears;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const auto j = nlohmann::json::parse(text.substr(start, end - start), nullptr, false);
            if (j.is_object() && j.contains("channel")) hears[j["channel"]] = j.value("hears", "?");
            start = end + 1;
        }
        return hears;
    }
    void ExpectOwnVoices() {
        const auto h = Hears();
        EXPECT_EQ(h.at("dxxxB1C1"), "voice dxxxB1C1");
        EXPECT_EQ(h.at("dxxxB1C2"), "voice dxxxB1C2");
        EXPECT_FALSE(hvtesting::PairLeftBridged(*sw, *engine, caller, out));
    }
    void ExpectBridged() {
        const auto h = Hears();
        EXPECT_EQ(h.at("dxxxB1C1"), "line dxxxB1C2");
        EXPECT_EQ(h.at("dxxxB1C2"), "line dxxxB1C1");
    }
    std::string Trace() {
        return Joined(LineTrace(caller, mark)) + "--- outgoing leg\n" + Joined(LineTrace(out, mark));
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }

    std::int32_t caller = 0, out = 0;
    std::size_t mark = 0;
    std::uint64_t far = 0;
};

// Blind: the hook flash, the pause, the destination and the suffix reach the
// far end in that order; the destination keeps only the dial digits of the
// caller's number it is built from; the line leaves by its success path.
TEST_F(TransferOnSwitch, BlindHookFlashDialsPrefixDestinationAndSuffixAndLeavesByItsPath) {
    StartWith(Xfer(11, "2$RV_CIDNUMBER", kAllPaths));
    Call("01,!9");
    ASSERT_TRUE(ModuleRan("Done")) << Trace();
    EXPECT_EQ(Dials("dxxxB1C1"), (std::vector<std::string>{"&", "2019", "&"}));
    EXPECT_TRUE(Logged("xfer  characters that are no dial digits dropped from $RV_CIDNUMBER: [,!]", mark));
    EXPECT_EQ(engine->lineState[caller].sXferDest, "2019") << Trace();
    EXPECT_TRUE(Logged("[Xfer] Blind Hookflash Transfer to 2019", mark));
    EXPECT_TRUE(BothReady());
}

// Monitored: the call progress of the destination decides; an answer
// completes the transfer with the accept code, anything else takes the
// caller back with the decline code and leaves by that result's path.
TEST_F(TransferOnSwitch, MonitoredHookFlashTakesThePathOfEachCallProgressResult) {
    struct Case {
        const char* answer;
        const char* module;
        const char* code;
    };
    for (const Case& c : {Case{"person", "Done", "*1"}, Case{"busy", "Busy", "*2"}, Case{"sit", "Operator", "*2"},
                          Case{"noanswer", "TimedOut", "*2"}}) {
        SCOPED_TRACE(c.answer);
        StopEngine();
        StartWith(Xfer(12, "201", kAllPaths));
        PhoneOk({"answer-next", "dxxxB1C1", c.answer, "--after", "1"});
        Call();
        ASSERT_TRUE(ModuleRan(c.module)) << Trace();
        EXPECT_EQ(Dials("dxxxB1C1"), (std::vector<std::string>{"&", "201", c.code}));
        EXPECT_TRUE(BothReady());
    }
}

// Announced: the caller's line plays the announcement to the destination
// and waits for its answer: "1" completes the transfer, "2" takes the caller
// back by the "rejected" path (the key kept in the module's variable), no
// answer is given up at the transfer's time-out.
TEST_F(TransferOnSwitch, AnnouncedHookFlashIsAcceptedRefusedOrGivenUp) {
    struct Case {
        const char* key;
        const char* module;
        const char* code;
    };
    for (const Case& c : {Case{"1", "Done", "*1"}, Case{"2", "Rejected", "*2"}, Case{"", "TimedOut", "*2"}}) {
        SCOPED_TRACE(c.module);
        StopEngine();
        StartWith(Xfer(13, "201", kAllPaths, "Scripts\\ann.wav"));
        Call();
        ASSERT_TRUE(RunUntil(
            [&] {
                for (const auto& ev : sw->FarEvents(far, "dxxxB1C1"))
                    if (ev.event == "play-start") return true;
                return false;
            },
            10))
            << Trace();
        if (*c.key) PhoneOk({"digits", "dxxxB1C1", c.key});
        ASSERT_TRUE(ModuleRan(c.module)) << Trace();
        EXPECT_EQ(Dials("dxxxB1C1"), (std::vector<std::string>{"&", "201", c.code}));
        if (*c.key == '2') {
            EXPECT_TRUE(Logged("rv    add [Xfer]{2}", mark));
        }
        EXPECT_TRUE(BothReady());
    }
}

// Dial and Conference, blind: the second call goes out on the other line and
// the two are bridged; `hvphone lines` shows each far end hearing the other.
// However the conference ends, the bridge is taken down on the bus and both
// lines wait for their next call.
TEST_F(TransferOnSwitch, DialAndConferenceBridgesTheLinesUntilEitherSideKeyOrTimeLimitEndsIt) {
    enum class End { FarEndHangsUp, CallerHangsUp, StarKey, TimeLimit };
    struct Case {
        End end;
        const char* name;
        const char* module; // the caller's line leaves by it ("" hung up)
    };
    for (const Case& c : {Case{End::FarEndHangsUp, "far end", "Remote"}, Case{End::CallerHangsUp, "caller", ""},
                          Case{End::StarKey, "star", ""}, Case{End::TimeLimit, "time limit", "Limit"}}) {
        SCOPED_TRACE(c.name);
        StopEngine();
        const std::string limit = c.end == End::TimeLimit ? "on {timeout 8} goto [Limit]\n" : "";
        StartWith(Xfer(31, "301", "on {remote_hangup} goto [Remote]\n" + limit));
        Call();
        ASSERT_TRUE(RunUntil([&] { return engine->lineState[caller].iTsRouted == 1; }, 10)) << Trace();
        EXPECT_EQ(engine->lineState[caller].iState, 1910);
        EXPECT_EQ(engine->lineState[out].iState, 1911);
        EXPECT_EQ(Dials("dxxxB1C2"), std::vector<std::string>{"301"});
        ExpectBridged();
        switch (c.end) {
        case End::FarEndHangsUp: PhoneOk({"hangup", "dxxxB1C2"}); break;
        case End::CallerHangsUp: PhoneOk({"hangup", "dxxxB1C1"}); break;
        case End::StarKey: PhoneOk({"digits", "dxxxB1C1", "*"}); break;
        case End::TimeLimit: break;
        }
        if (*c.module) {
            ASSERT_TRUE(ModuleRan(c.module)) << Trace();
        }
        ASSERT_TRUE(BothReady()) << Trace();
        ExpectOwnVoices();
        EXPECT_EQ(engine->lineState[caller].iConferenceOtherLegLid, -1);
        EXPECT_EQ(engine->lineState[out].iConferenceOtherLegLid, -1);
        // The bridge was taken down before either line was made ready.
        const long reset = IndexOf("      TsReset dxxxB1C", mark);
        const long ready = IndexOf("init  atidle reinit : start", mark);
        ASSERT_GE(reset, 0) << Trace();
        EXPECT_LT(reset, ready);
        const auto log = FileLines("Scripts\\T.hvl");
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.back().find("[Conf_DevName_2]{dxxxB1C2}"), std::string::npos) << log.back();
        EXPECT_NE(log.back().find("[Conf_LineId_2]{" + std::to_string(out) + "}"), std::string::npos) << log.back();
        EXPECT_EQ(log.back().find("[Conf_DevName_1]"), std::string::npos) << "the _1 variables are not saved";
    }
}

// Dial and Conference, announced: the outgoing leg announces the transfer to
// the called party; "1" bridges the lines, "2" ends the second call and the
// caller's line leaves by its fail path. A caller who hangs up while the
// second call is placed ends both lines.
TEST_F(TransferOnSwitch, AnnouncedDialAndConferenceIsBridgedOnAcceptAndEndedOnRefusalOrTheCallersHangUp) {
    struct Case {
        const char* key;
        const char* module;
    };
    for (const Case& c : {Case{"1", ""}, Case{"2", "Failed"}, Case{"", ""}}) {
        SCOPED_TRACE(std::string("key ") + c.key);
        StopEngine();
        StartWith(Xfer(33, "302", "on {fail} goto [Failed]\non {timeout 30} goto [TimedOut]\n", "Scripts\\ann.wav", 6));
        Call();
        ASSERT_TRUE(RunUntil([&] { return engine->lineState[out].iState == 1922; }, 10)) << Trace();
        EXPECT_EQ(engine->lineState[caller].iState, 1921);
        if (!*c.key) {
            PhoneOk({"hangup", "dxxxB1C1"});
            ASSERT_TRUE(BothReady()) << Trace();
            ExpectOwnVoices();
            continue;
        }
        ASSERT_TRUE(RunUntil([&] { return engine->lineState[out].iState == 1907; }, 10)) << Trace();
        ASSERT_TRUE(RunUntil(
            [&] {
                for (const auto& ev : sw->FarEvents(far, "dxxxB1C2"))
                    if (ev.event == "play-start") return true;
                return false;
            },
            10))
            << Trace();
        PhoneOk({"digits", "dxxxB1C2", c.key});
        if (*c.key == '1') {
            ASSERT_TRUE(RunUntil([&] { return engine->lineState[caller].iTsRouted == 1; }, 5)) << Trace();
            ExpectBridged();
            EXPECT_EQ(engine->lineState[caller].iState, 1910);
            PhoneOk({"hangup", "dxxxB1C1"});
        } else {
            ASSERT_TRUE(ModuleRan(c.module)) << Trace();
        }
        ASSERT_TRUE(BothReady()) << Trace();
        ExpectOwnVoices();
    }
}

// A caller who hangs up in the middle of a hook-flash transfer ends it
// there: nothing more is dialled, no path of the module is taken, and the
// line is ready for its next call.
TEST_F(TransferOnSwitch, ACallerWhoHangsUpDuringATransferEndsItThere) {
    struct Case {
        int type;
        int state;
        const char* answer;
    };
    for (const Case& c : {Case{12, 1902, "person"}, Case{12, 1903, "noanswer"}, Case{13, 1904, "person"}}) {
        SCOPED_TRACE(c.state);
        StopEngine();
        StartWith(Xfer(c.type, "201", kAllPaths, c.type == 13 ? "Scripts\\ann.wav" : ""));
        PhoneOk({"answer-next", "dxxxB1C1", c.answer, "--after", "1"});
        Call();
        ASSERT_TRUE(RunUntil([&] { return engine->lineState[caller].iState == c.state; }, 10)) << Trace();
        const std::size_t dialled = Dials("dxxxB1C1").size();
        PhoneOk({"hangup", "dxxxB1C1"});
        ASSERT_TRUE(BothReady()) << Trace();
        RunFor(3);
        EXPECT_EQ(Dials("dxxxB1C1").size(), dialled);
        EXPECT_FALSE(Logged("RunModule start [Hangup the Call,", mark)) << Trace();
        EXPECT_EQ(engine->lineState[caller].iState, 900);
    }
}

} // namespace
