// A module type registered from outside the engine's own list runs through
// the real module runner and event entry: its frame, its start, its state's
// handler and the path it takes.
#include "EngineOnFake.h"

#include <stdexcept>

#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"

#include "dispatch/modDefaultHandlers.h"
#include "dispatch/modGosub.h"
#include "dispatch/modHangup.h"
#include "dispatch/modTimers.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/ModuleRegistry.h"

using namespace engine;

namespace enginetest {
namespace {

constexpr std::int32_t kKnockWaiting = 1777;

// What the test type saw, for the assertions.
struct KnockLog {
    int starts = 0;
    std::int16_t startedModule = 0;
    std::vector<std::int32_t> events;
};
KnockLog* knockLog = nullptr;

// Waits for one key in its own state: 1 takes the Success path, any other
// key the Fail path; other events get the default handling.
void StartKnock(LineContext& c, std::int16_t hvmIdx) {
    ++knockLog->starts;
    knockLog->startedModule = hvmIdx;
    c.line.iState = kKnockWaiting;
}
void LsKnockWaiting(LineContext& c, const LineEvent& ev) {
    knockLog->events.push_back(ev.code);
    if (ev::IsKey(ev.code)) {
        GoDownSuccessFailPath(c, ev.code == '1' ? 1 : 0);
        return;
    }
    LsDefaultHandlers(c, ev);
}

constexpr const char* kScript = "Version=5.0\nStartModule=Door\n"
                                "[Door]\nType=Knock Knock\non {Success} goto [Open]\non {Fail} goto [Shut]\n"
                                "Position=1,1\n"
                                "[Open]\nType=Play\nPlayFile1=open.wav\nPosition=1,2\n"
                                "[Shut]\nType=Play\nPlayFile1=shut.wav\nPosition=1,3\n";

class RegisteredModule : public PlayLineTest {
protected:
    KnockLog log;
    RegisteredModule() {
        knockLog = &log;
        e.modules().Register({.name = "Knock Knock",
                              .frame = ModuleFrame::Immediate,
                              .start = StartKnock,
                              .states = {{kKnockWaiting, LsKnockWaiting}}});
        LoadScript("Door.hvs", kScript);
        for (const char* f : {"Scripts\\open.wav", "Scripts\\shut.wav"}) Touch(f);
    }
    ~RegisteredModule() override { knockLog = nullptr; }
};

TEST_F(RegisteredModule, StartsWaitsInItsStateAndTakesThePathItsHandlerChose) {
    const std::pair<char, const char*> cases[] = {{'1', "Open"}, {'2', "Shut"}};
    for (const auto& [key, next] : cases) {
        log = {};
        // The type name is found without regard to case.
        e.scripts.Hvm(M("Door")).Type = "knock KNOCK";
        EXPECT_EQ(RunModule(Ctx(), M("Door"), "", ""), 0);
        EXPECT_EQ(log.starts, 1);
        EXPECT_EQ(log.startedModule, M("Door"));
        ASSERT_EQ(Line().iState, kKnockWaiting);
        EXPECT_EQ(Line().iImmediateModulesInRow, 1) << "an immediate type is counted in the row";

        // The key reaches the type's handler through the control's event intake.
        Key(key);
        EXPECT_EQ(log.events, std::vector<std::int32_t>{key});
        EXPECT_EQ(Line().iHvmIdx, M(next)) << key;
        EXPECT_EQ(Line().iState, st::PLAY_MSG) << key;
    }
}

TEST_F(RegisteredModule, ItsStateHandsOtherEventsToTheDefaultHandling) {
    RunModule(Ctx(), M("Door"), "", "");
    ASSERT_EQ(Line().iState, kKnockWaiting);
    Event(ev::TIMEOUT_HANGUP, "EV_TIMEOUT_HANGUP");
    EXPECT_EQ(log.events, std::vector<std::int32_t>{ev::TIMEOUT_HANGUP});
    EXPECT_TRUE(Logged("Default Handler 60: 9001"));
}

TEST_F(RegisteredModule, OneTooManyInARowIsDeferredByTheRunnerNotStarted) {
    Line().iImmediateModulesInRow = kImmediateModulesInRowMax;
    RunModule(Ctx(), M("Door"), "", "");
    EXPECT_EQ(log.starts, 0);
    EXPECT_EQ(Timer().eventCode, ev::CMD_RUN_SAME_MODULE_AGAIN);
    // The deferred run starts it, with the row begun again.
    Event(ev::CMD_RUN_SAME_MODULE_AGAIN, "CMD_RUN_SAME_MODULE_AGAIN");
    EXPECT_EQ(log.starts, 1);
    EXPECT_EQ(Line().iState, kKnockWaiting);
}

TEST(ModuleRegistryRules, ATypeNameOrAStateIsRegisteredOnce) {
    ModuleRegistry r;
    RegisterEngineCallFlow(r);
    EXPECT_THROW(r.Register({.name = "PLAY", .start = StartKnock}), std::logic_error);
    EXPECT_THROW(r.Register({.name = "Other", .start = StartKnock, .states = {{st::PLAY_MSG, LsKnockWaiting}}}),
                 std::logic_error);
    EXPECT_THROW(r.RegisterLineState(st::AWAITING_CALLS, LsKnockWaiting), std::logic_error);
    // A refused type leaves nothing behind.
    EXPECT_EQ(r.FindType("Other"), nullptr);
    EXPECT_NE(r.FindType("hangup the call"), nullptr);
}

TEST(ModuleRegistryRules, EveryTypeNameOfTheScriptsHasAnEntry) {
    ModuleRegistry r;
    RegisterEngineCallFlow(r);
    for (const char* name : {"Play", "Record", "Get Numbers", "Say Numbers", "Run Program", "Run VB Script",
                             "Database Query", "Time Switch", "Evaluate", "Send Email", "Transfer Call",
                             "Phone Message", "Pager Message", "Hangup the Call", "DDE"})
        EXPECT_NE(r.FindType(name), nullptr) << name;
}

TEST(ModuleRegistryRules, TheTableNamesEveryTypeTheEngineRunsAndNoOther) {
    ModuleRegistry r;
    RegisterEngineCallFlow(r);
    for (const hvcommon::ModuleTypeInfo& t : hvcommon::ModuleTypes()) {
        const ModuleType* found = r.FindType(t.name);
        EXPECT_EQ(found != nullptr, t.engineRuns) << t.name;
        if (!found) continue;
        EXPECT_EQ(found->name, t.name);
        for (const StateEntry& s : found->states) {
            EXPECT_GE(s.state, t.firstState) << t.name;
            EXPECT_LE(s.state, t.lastState) << t.name;
        }
    }
}

TEST(ModuleRegistryRules, AStateOutsideItsTypesRangeIsRefused) {
    const auto& play = hvcommon::ModuleTypeOf(hvcommon::ModuleKind::Play);
    struct Case {
        const char* name;
        std::int32_t state;
        bool refused;
    };
    const Case cases[] = {
        {"Play", play.lastState + 1, true}, // a table type beyond its range
        {"PLAY", play.firstState - 1, true}, // the name without regard to case
        {"Time Switch", 1700, true}, // a table type that owns no states
        {"Knock Knock", play.firstState, true}, // another type inside a table range
        {"Knock Knock", kKnockWaiting, false}, // another type outside every range
        {"Play", play.firstState, false},
    };
    for (const Case& c : cases) {
        ModuleRegistry r;
        const ModuleType t{.name = c.name, .start = StartKnock, .states = {{c.state, LsKnockWaiting}}};
        if (c.refused) {
            EXPECT_THROW(r.Register(t), std::logic_error) << c.name << " " << c.state;
            EXPECT_EQ(r.HandlerOf(c.state), nullptr) << c.name << " " << c.state;
        } else {
            EXPECT_NO_THROW(r.Register(t)) << c.name << " " << c.state;
            EXPECT_EQ(r.HandlerOf(c.state), LsKnockWaiting) << c.name << " " << c.state;
        }
    }
}

TEST(ModuleRegistryRules, AnEmptyHookOrASecondSetOfFlowEntriesIsRefused) {
    ModuleRegistry r;
    RegisterEngineCallFlow(r);
    EXPECT_THROW(r.AddHangupHook(nullptr), std::logic_error);
    EXPECT_THROW(r.AddTickHook(nullptr), std::logic_error);
    EXPECT_THROW(r.AddEntryHook(EntryPoint::GotoTarget, nullptr), std::logic_error);
    EXPECT_THROW(
        r.AddDestinationKind("voicemail box",
                             [](LineContext&, std::string_view, std::string_view, std::string&) { return true; }),
        std::logic_error)
        << "a destination kind is registered once, without regard to case";
    EXPECT_THROW(r.SetCallFlow(r.Flow()), std::logic_error);
    EXPECT_TRUE(r.IsEntryDestination("VOICEMAIL RETRIEVE"));
    EXPECT_FALSE(r.IsEntryDestination("Knock Knock"));
}

// Made-up call hooks, registered on a running engine's registry as a
// subsystem registers its own: the dispatcher reaches them at the hang-up,
// the forward-timer tick and a goto's target, and names none of them.
struct HookLog {
    std::vector<std::int32_t> hangups;
    int ticks = 0;
    std::vector<std::string> gotoTargets;
};
HookLog* hookLog = nullptr;

class MadeUpHooks : public PlayLineTest {
protected:
    HookLog hooks;
    MadeUpHooks() {
        hookLog = &hooks;
        e.modules().AddHangupHook([](LineContext& c) { hookLog->hangups.push_back(c.lineId); });
        e.modules().AddTickHook([](HvEngine&) { ++hookLog->ticks; });
        e.modules().AddEntryHook(EntryPoint::GotoTarget,
                                 [](LineContext&, std::string_view target, std::string_view, std::string& result) {
                                     hookLog->gotoTargets.emplace_back(target);
                                     if (target != "KNOCK_ENTRY") return false;
                                     result = "taken by the knock entry";
                                     return true;
                                 });
        LoadScript("Door.hvs", kScript);
        for (const char* f : {"Scripts\\open.wav", "Scripts\\shut.wav"}) Touch(f);
    }
    ~MadeUpHooks() override { hookLog = nullptr; }
};

TEST_F(MadeUpHooks, TheHangupRunsTheHangupHooksOnceForItsLine) {
    HangupCall(e, kLine, "test hang-up");
    EXPECT_EQ(hooks.hangups, std::vector<std::int32_t>{kLine});
}

TEST_F(MadeUpHooks, TheForwardTimerTickRunsTheTickHooks) {
    ForwardTimerTick(e);
    ForwardTimerTick(e);
    EXPECT_EQ(hooks.ticks, 2);
}

TEST_F(MadeUpHooks, AGotoTargetAnEntryHookTakesNeverReachesTheScripts) {
    EXPECT_EQ(NewHvsHvm_Goto(Ctx(), "KNOCK_ENTRY", "", "", "", "", 0), "taken by the knock entry");
    // A target no hook takes is a script name as before: each hook was asked once.
    NewHvsHvm_Goto(Ctx(), "Door.hvs", "Open", "", "", "", 0);
    EXPECT_EQ(hooks.gotoTargets, (std::vector<std::string>{"KNOCK_ENTRY", "Door.hvs"}));
    EXPECT_EQ(Current(), "Open");
}

} // namespace
} // namespace enginetest
