#include "line/ModuleRegistry.h"

#include <stdexcept>

#include "line/CallFlowSupport.h"

namespace engine {

void ModuleRegistry::Register(ModuleType type) {
    if (type.name.empty() || !type.start) throw std::logic_error("a module type needs a name and a start");
    if (FindType(type.name)) throw std::logic_error("module type registered twice: " + type.name);
    for (const StateEntry& s : type.states)
        if (states_.count(s.state)) throw std::logic_error("state registered twice: " + std::to_string(s.state));
    types_.push_back(std::move(type));
    for (const StateEntry& s : types_.back().states) AddState(s.state, s.handler);
}

void ModuleRegistry::RegisterLineState(std::int32_t state, StateHandler handler) { AddState(state, handler); }

void ModuleRegistry::AddState(std::int32_t state, StateHandler handler) {
    if (!handler) throw std::logic_error("state " + std::to_string(state) + " has no handler");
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
