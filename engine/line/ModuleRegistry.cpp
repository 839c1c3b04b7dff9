/*
 * Keeps the tables of function pointers through which the dispatcher and the module runner reach
 * module starts, state handlers and subsystem hooks. Registration checks its input and throws on a
 * mistake, while the lookups report a miss as nullptr or false. Hooks for hang-up,
 * re-initialisation, dialling and ticks all run in turn, whereas token values and line entries go
 * to the first hook that accepts. Nothing here takes a lock, so registration has to be finished
 * before other threads use the tables.
 */
#include "line/ModuleRegistry.h"

#include <stdexcept>

#include "line/CallFlowSupport.h"

namespace engine {

namespace {

// A firstState of 0 marks a type without a range; without that test, a range of 0 to 0 would claim
// state 0.
bool InRange(const hvcommon::ModuleTypeInfo& t, std::int32_t state) {
    return t.firstState != 0 && state >= t.firstState && state <= t.lastState;
}

// A state of a table type lies in its range; a state of another type in no
// table type's range.
void CheckStateRange(const std::string& typeName, std::int32_t state) {
    const hvcommon::ModuleTypeInfo* own = hvcommon::FindModuleTypeNoCase(typeName);
    if (own) {
        // A table type without a range fails this test for whatever state it lists, so it can only
        // register with an empty state list.
        if (!InRange(*own, state))
            throw std::logic_error("state " + std::to_string(state) + " lies outside the range of " + typeName);
        return;
    }
    for (const hvcommon::ModuleTypeInfo& t : hvcommon::ModuleTypes())
        if (InRange(t, state))
            throw std::logic_error("state " + std::to_string(state) + " belongs to " + t.name + ", not " + typeName);
}

} // namespace

void ModuleRegistry::Register(ModuleType type) {
    if (type.name.empty() || !type.start) throw std::logic_error("a module type needs a name and a start");
    if (FindType(type.name)) throw std::logic_error("module type registered twice: " + type.name);
    // These checks come before the type is stored, so a state already taken or out of range throws
    // with the registry unchanged.
    for (const StateEntry& s : type.states) {
        if (states_.count(s.state)) throw std::logic_error("state registered twice: " + std::to_string(s.state));
        CheckStateRange(type.name, s.state);
    }
    types_.push_back(std::move(type));
    // The states are read from the stored type because the parameter has been moved from and its
    // list can no longer be relied on.
    for (const StateEntry& s : types_.back().states) AddState(s.state, s.handler);
}

// Only AddState's checks apply here, a handler and an unused number; the ranges of the module-type
// table are not consulted.
void ModuleRegistry::RegisterLineState(std::int32_t state, StateHandler handler) { AddState(state, handler); }

void ModuleRegistry::AddState(std::int32_t state, StateHandler handler) {
    if (!handler) throw std::logic_error("state " + std::to_string(state) + " has no handler");
    // emplace leaves an existing entry alone and returns false in second, so the first handler
    // stays in place when the duplicate throws.
    if (!states_.emplace(state, handler).second)
        throw std::logic_error("state registered twice: " + std::to_string(state));
}

const ModuleType* ModuleRegistry::FindType(std::string_view name) const {
    for (const ModuleType& t : types_)
        if (callflow::Same(name, t.name)) return &t;
    return nullptr;
}

namespace {

// Only a null pointer is refused; the same hook added twice is kept twice and runs twice.
template <typename Hook>
void AddHook(std::vector<Hook>& hooks, Hook hook, const char* what) {
    if (!hook) throw std::logic_error(std::string("an empty ") + what);
    hooks.push_back(hook);
}

} // namespace

void ModuleRegistry::SetCallFlow(CallFlowEntries entries) {
    if (!entries.raise || !entries.hangup || !entries.clearTimer || !entries.setTimer)
        throw std::logic_error("the call flow's entries are incomplete");
    // One pointer is enough to tell that the entries are set, since the test above lets none in
    // unless all four are there.
    if (flow_.raise) throw std::logic_error("the call flow's entries registered twice");
    flow_ = entries;
}

void ModuleRegistry::AddHangupHook(LineHook hook) { AddHook(hangupHooks_, hook, "hang-up hook"); }
void ModuleRegistry::AddReinitHook(LineHook hook) { AddHook(reinitHooks_, hook, "re-initialisation hook"); }
void ModuleRegistry::AddFailedDialHook(FailedDialHook hook) { AddHook(failedDialHooks_, hook, "failed-dial hook"); }
void ModuleRegistry::AddDialResultHook(DialResultHook hook) { AddHook(dialResultHooks_, hook, "dial-result hook"); }
void ModuleRegistry::AddDestinationKind(std::string kind, EntryHook hook) {
    if (kind.empty() || !hook) throw std::logic_error("a destination kind needs a name and a hook");
    // The comparison ignores case, so a kind differing only in case is a duplicate too. That
    // leaves at most one hook per kind, which TakeEntry relies on.
    if (IsEntryDestination(kind)) throw std::logic_error("destination kind registered twice: " + kind);
    destinations_.emplace_back(std::move(kind), hook);
}
void ModuleRegistry::AddTickHook(TickHook hook) { AddHook(tickHooks_, hook, "timer-tick hook"); }
void ModuleRegistry::AddRvProvider(RvProvider provider) { AddHook(rvProviders_, provider, "result-variable provider"); }
void ModuleRegistry::AddLineEventListener(LineEventListener listener) {
    AddHook(lineEventListeners_, listener, "line-event listener");
}
void ModuleRegistry::AddEntryHook(EntryPoint point, EntryHook hook) {
    if (!hook) throw std::logic_error("an empty entry hook");
    entryHooks_.emplace_back(point, hook);
}

void ModuleRegistry::RunHangupHooks(LineContext& c) const {
    // A hook that throws keeps the later ones from running. A hook must not add to this list while
    // it is walked, as a growing vector invalidates the loop's iterators.
    for (LineHook h : hangupHooks_) h(c);
}
void ModuleRegistry::RunReinitHooks(LineContext& c) const {
    for (LineHook h : reinitHooks_) h(c);
}
void ModuleRegistry::RunFailedDialHooks(LineContext& c, const std::string& code, const std::string& from) const {
    for (FailedDialHook h : failedDialHooks_) h(c, code, from);
}
void ModuleRegistry::RunDialResultHooks(LineContext& c, const std::string& code) const {
    for (DialResultHook h : dialResultHooks_) h(c, code);
}
bool ModuleRegistry::IsEntryDestination(std::string_view kind) const {
    for (const auto& d : destinations_)
        if (callflow::Same(kind, d.first)) return true;
    return false;
}
void ModuleRegistry::RunTickHooks(HvEngine& e) const {
    for (TickHook h : tickHooks_) h(e);
}
bool ModuleRegistry::ProvideRv(HvEngine& e, std::string_view family, const std::string& store, const std::string& key,
                               const std::string& field, std::string& value) const {
    // Providers after the one that accepts are not asked, so when two own the same family the one
    // registered first wins.
    for (RvProvider p : rvProviders_)
        if (p(e, family, store, key, field, value)) return true;
    return false;
}
bool ModuleRegistry::TakeEntry(EntryPoint point, LineContext& c, std::string_view target, std::string_view param,
                               std::string& result) const {
    // A destination is decided by its kind alone: the matching hook's answer is final, even when
    // it is false, and hooks added with AddEntryHook are not tried for this point.
    if (point == EntryPoint::Destination) {
        for (const auto& [kind, hook] : destinations_)
            if (callflow::Same(target, kind)) return hook(c, target, param, result);
        return false;
    }
    // A hook that declines passes the line on to the next one of the same point, so registration
    // order sets the priority.
    for (const auto& [at, hook] : entryHooks_)
        if (at == point && hook(c, target, param, result)) return true;
    return false;
}
std::string ModuleRegistry::FireLineEvent(HvEngine& e, std::int32_t lineId, const std::string& type, std::int32_t data,
                                          const std::string& text) const {
    std::string first;
    for (LineEventListener l : lineEventListeners_) {
        std::string status = l(e, lineId, type, data, text);
        // A failure does not end the loop, so later listeners still get the event. With the
        // statuses "", "busy" and "late", the result is "busy".
        if (first.empty()) first = std::move(status);
    }
    return first;
}

// find adds no entry for an unknown state, as operator[] would; the caller must test for nullptr
// before calling the handler.
StateHandler ModuleRegistry::HandlerOf(std::int32_t state) const {
    const auto it = states_.find(state);
    return it == states_.end() ? nullptr : it->second;
}

} // namespace engine
