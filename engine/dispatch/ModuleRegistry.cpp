/*
 * Keeps the module types in a list and the handlers of their states, together with those of the
 * other line states, in one map. Register checks a type against what is already there and against
 * the module-type table, then stores it and passes its states to AddState, the common way into the
 * map. Types are found by a walk through the list, states by a hash lookup.
 */
#include "dispatch/ModuleRegistry.h"

#include <stdexcept>

#include "dispatch/CallFlowSupport.h"

namespace engine {

namespace {

// Both ends belong to the range. A firstState of 0 marks a table type that owns no states, so
// nothing lies in it, not even state 0.
bool InRange(const hvcommon::ModuleTypeInfo& t, std::int32_t state) {
    return t.firstState != 0 && state >= t.firstState && state <= t.lastState;
}

// A state of a table type lies in its range; a state of another type in no
// table type's range.
void CheckStateRange(const std::string& typeName, std::int32_t state) {
    const hvcommon::ModuleTypeInfo* own = hvcommon::FindModuleTypeNoCase(typeName);
    if (own) {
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
    for (const StateEntry& s : type.states) {
        if (states_.count(s.state)) throw std::logic_error("state registered twice: " + std::to_string(s.state));
        CheckStateRange(type.name, s.state);
    }
    // The type has moved into the list, so its states are read from there and no longer from the
    // parameter.
    types_.push_back(std::move(type));
    for (const StateEntry& s : types_.back().states) AddState(s.state, s.handler);
}

void ModuleRegistry::RegisterLineState(std::int32_t state, StateHandler handler) { AddState(state, handler); }

void ModuleRegistry::AddState(std::int32_t state, StateHandler handler) {
    if (!handler) throw std::logic_error("state " + std::to_string(state) + " has no handler");
    // emplace leaves an existing entry alone and reports false. This also catches a state listed
    // twice within one type, which the loop in Register cannot see.
    if (!states_.emplace(state, handler).second)
        throw std::logic_error("state registered twice: " + std::to_string(state));
}

const ModuleType* ModuleRegistry::FindType(std::string_view name) const {
    for (const ModuleType& t : types_)
        if (callflow::Same(name, t.name)) return &t;
    return nullptr;
}

StateHandler ModuleRegistry::HandlerOf(std::int32_t state) const {
    const auto it = states_.find(state);
    return it == states_.end() ? nullptr : it->second;
}

} // namespace engine
