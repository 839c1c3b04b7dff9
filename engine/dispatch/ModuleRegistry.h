#pragma once
// The call-flow module types and the line states, each registered once.
//
// A module type is its type name (as a script names it, compared without
// case), the frame the module runner puts around its start, its start, and
// the states it owns with the handler of each. Line states outside modules
// (waiting for a call, a module change, ...) are registered with their
// handler alone. The event entry hands an event to the handler of the state
// the line is in; the module runner looks the module's type up by name.
//
// The built-in types are listed in RegisterBuiltInModules (modules/), the
// line states in RegisterLineStates (dispatch/modDefaultHandlers.cpp): a
// list of calls, so that no entry depends on the linker keeping an object
// nobody refers to. A new module type is one file with its start and state
// handlers and one line in that list. The names of the script types and the
// line states each owns come from the module-type table
// (hvcommon/ModuleTypes.h): a type of the table registers only states of its
// range there, and a type outside the table none of those ranges. Registering
// a type name or a state a second time, or a state outside those rules, is a
// programming error and throws std::logic_error.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <hvcommon/ModuleTypes.h>
#include <hvcommon/modHvsStore.h>

namespace engine {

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

private:
    std::deque<ModuleType> types_; // a deque: a found type stays where it is
    std::unordered_map<std::int32_t, StateHandler> states_;
    void AddState(std::int32_t state, StateHandler handler);
};

// The module types built into the engine (modules/BuiltInModules.cpp).
void RegisterBuiltInModules(ModuleRegistry& registry);
// The line states outside modules and the states of subsystems not built
// yet (dispatch/modDefaultHandlers.cpp).
void RegisterLineStates(ModuleRegistry& registry);

} // namespace engine
