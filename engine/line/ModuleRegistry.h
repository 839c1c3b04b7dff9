#pragma once
// The call-flow module types, the line states and the call hooks, each
// registered once.
//
// A module type is its type name (as a script names it, compared without
// case), the frame the module runner puts around its start, its start, and
// the states it owns with the handler of each. Line states outside modules
// (waiting for a call, a module change, ...) are registered with their
// handler alone. The event entry hands an event to the handler of the state
// the line is in; the module runner looks the module's type up by name.
//
// A call hook is what a subsystem above the dispatcher adds to the life of
// every call: at the hang-up and the re-initialisation of a line, when a
// dial-out attempt fails, at the engine's forward-timer tick, the values of
// result-variable tokens it owns, the entry module of a line whose call
// starts elsewhere than its script, and the line events handed to outside
// listeners. The dispatcher calls the hooks, in the order they were
// registered, and names no subsystem. The dispatcher's own entries that the
// line floor calls back (raise an event, hang up, clear the line's timer)
// are registered here too (CallFlowEntries).
//
// The built-in types are listed in RegisterBuiltInModules (modules/), the
// line states in RegisterLineStates (dispatch/modDefaultHandlers.cpp), each
// subsystem's types, states and hooks in its own Register function, called
// by the engine in floor order (HvEngine.cpp): lists of calls, so that no
// entry depends on the linker keeping an object nobody refers to. A new
// module type is one file with its start and state handlers and one line in
// its folder's list. The names of the script types and the line states each
// owns come from the module-type table (hvcommon/ModuleTypes.h): a type of
// the table registers only states of its range there, and a type outside the
// table none of those ranges. Registering a type name or a state a second
// time, a state outside those rules, or an empty hook, is a programming
// error and throws std::logic_error.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <hvcommon/ModuleTypes.h>
#include <hvcommon/modHvsStore.h>

namespace engine {

class HvEngine;
struct LineContext;
struct LineEvent;

using StateHandler = void (*)(LineContext& c, const LineEvent& ev);
using ModuleStart = void (*)(LineContext& c, std::int16_t hvmIdx);
// Runs before the frame; false when it dealt with the module itself and the
// start is not to run.
using ModuleGate = bool (*)(LineContext& c, const hvcommon::ScriptStore::Module& m);

// The module runner's frame around a start.
enum class ModuleFrame {
    // Uses the call's audio: in the after-hang-up script the call is hung up
    // instead; before the answer the call is answered (and the start runs
    // once it is connected); then the row of immediate modules ends.
    Media,
    // Finishes at once: counted in the row of immediate modules; one too
    // many in a row is deferred to the line's timer for 0.1 s
    // (ev::CMD_RUN_SAME_MODULE_AGAIN), which runs it again.
    Immediate,
    // Neither.
    Plain,
};

struct StateEntry {
    std::int32_t state;
    StateHandler handler;
};

struct ModuleType {
    std::string name{};
    ModuleFrame frame = ModuleFrame::Immediate;
    // Media frame: the hang-up reasons in the after-hang-up script and when
    // the answer before the start fails.
    std::string afterHangupReason{};
    std::string answerFailedReason{};
    // The state the line enters before the frame; 0 leaves it in the module
    // change.
    std::int32_t enterState = 0;
    ModuleGate gate = nullptr;
    ModuleStart start = nullptr;
    std::vector<StateEntry> states{};
};

// The dispatcher's entries the line floor calls back: the event entry, the
// hang-up, the setting and the clearing (not forced) of a line's timer.
struct CallFlowEntries {
    void (*raise)(HvEngine& e, std::int32_t lineId, std::int32_t code, const std::string& name) = nullptr;
    void (*hangup)(HvEngine& e, std::int32_t lineId, const std::string& cause) = nullptr;
    void (*clearTimer)(HvEngine& e, std::int32_t lineId) = nullptr;
    void (*setTimer)(HvEngine& e, std::int32_t lineId, float seconds, std::int16_t eventCode) = nullptr;
};

// Where a line's call may start elsewhere than at its script's start module.
enum class EntryPoint {
    // The script start of a call (the dial-out target in the line's record).
    ScriptStart,
    // A goto's target script name.
    GotoTarget,
    // An outbound call answered (the dial-out target in the line's record).
    AnsweredDialout,
    // A module path's destination of a registered kind (target: the kind,
    // param: the destination's parameter).
    Destination,
};

// A line's hang-up (after its play or recording is stopped and the drop
// timer set) or its re-initialisation at idle (in the Global Call mode,
// after its bus bridge is taken down), as the dispatcher reaches them.
using LineHook = void (*)(LineContext& c);
// A failed dial-out attempt on the line: its result code and where it failed.
using FailedDialHook = void (*)(LineContext& c, const std::string& code, const std::string& from);
// The final result of the line's dial-out attempt that reached someone ("Contacted_Human", ...).
using DialResultHook = void (*)(LineContext& c, const std::string& code);
// The engine's forward-timer tick.
using TickHook = void (*)(HvEngine& e);
// The value of a result-variable token of a family the provider owns ("CTI"
// for $RV_CTI_<store>_<key>_<field>, cut so by the substitution); false when
// the family is not its own.
using RvProvider = bool (*)(HvEngine& e, std::string_view family, const std::string& store, const std::string& key,
                            const std::string& field, std::string& value);
// The entry of a line at an entry point: true when it took the line, with
// its status text in result ("" when it started).
using EntryHook = bool (*)(LineContext& c, std::string_view target, std::string_view param, std::string& result);
// A line event handed to outside listeners: "" when handed on, else the
// failure's text.
using LineEventListener = std::string (*)(HvEngine& e, std::int32_t lineId, const std::string& type, std::int32_t data,
                                          const std::string& text);

class ModuleRegistry {
public:
    // Adds a module type and its states.
    void Register(ModuleType type);
    // Adds the handler of a state that no module type owns.
    void RegisterLineState(std::int32_t state, StateHandler handler);

    // The type of that name, without regard to case; nullptr when none.
    const ModuleType* FindType(std::string_view name) const;
    // The handler of a state; nullptr when none is registered.
    StateHandler HandlerOf(std::int32_t state) const;

    // The call hooks, each called in the order registered.
    void SetCallFlow(CallFlowEntries entries);
    void AddHangupHook(LineHook hook);
    void AddReinitHook(LineHook hook);
    void AddFailedDialHook(FailedDialHook hook);
    void AddDialResultHook(DialResultHook hook);
    void AddTickHook(TickHook hook);
    void AddRvProvider(RvProvider provider);
    void AddEntryHook(EntryPoint point, EntryHook hook);
    // A destination kind (compared without case) whose module paths the hook enters.
    void AddDestinationKind(std::string kind, EntryHook hook);
    void AddLineEventListener(LineEventListener listener);

    const CallFlowEntries& Flow() const { return flow_; }
    void RunHangupHooks(LineContext& c) const;
    void RunReinitHooks(LineContext& c) const;
    void RunFailedDialHooks(LineContext& c, const std::string& code, const std::string& from) const;
    void RunDialResultHooks(LineContext& c, const std::string& code) const;
    // True when a hook enters destinations of that kind.
    bool IsEntryDestination(std::string_view kind) const;
    void RunTickHooks(HvEngine& e) const;
    // The first provider's value of the token; false when no provider owns it.
    bool ProvideRv(HvEngine& e, std::string_view family, const std::string& store, const std::string& key,
                   const std::string& field, std::string& value) const;
    // The first entry hook of the point that takes the line; false when none.
    bool TakeEntry(EntryPoint point, LineContext& c, std::string_view target, std::string_view param,
                   std::string& result) const;
    // Hands the event to every listener; the first failure's text, "" when none.
    std::string FireLineEvent(HvEngine& e, std::int32_t lineId, const std::string& type, std::int32_t data,
                              const std::string& text) const;

private:
    std::deque<ModuleType> types_; // a deque: a found type stays where it is
    std::unordered_map<std::int32_t, StateHandler> states_;
    CallFlowEntries flow_{};
    std::vector<LineHook> hangupHooks_;
    std::vector<LineHook> reinitHooks_;
    std::vector<FailedDialHook> failedDialHooks_;
    std::vector<DialResultHook> dialResultHooks_;
    std::vector<std::pair<std::string, EntryHook>> destinations_;
    std::vector<TickHook> tickHooks_;
    std::vector<RvProvider> rvProviders_;
    std::vector<std::pair<EntryPoint, EntryHook>> entryHooks_;
    std::vector<LineEventListener> lineEventListeners_;
    void AddState(std::int32_t state, StateHandler handler);
};

// The module types built into the engine (modules/BuiltInModules.cpp).
void RegisterBuiltInModules(ModuleRegistry& registry);
// The line states outside modules and the dispatcher's entries
// (dispatch/modDefaultHandlers.cpp).
void RegisterLineStates(ModuleRegistry& registry);
// Each subsystem's module types, states and call hooks, defined in its
// folder (<folder>/<Name>Registry.cpp).
void RegisterDialout(ModuleRegistry& registry);
void RegisterVoicemail(ModuleRegistry& registry);
void RegisterTransfer(ModuleRegistry& registry);
void RegisterStartup(ModuleRegistry& registry);
void RegisterLinks(ModuleRegistry& registry);
// All of the above, in floor order: what every engine registers (HvEngine.cpp).
void RegisterEngineCallFlow(ModuleRegistry& registry);

} // namespace engine
