#pragma once
// Keys typed ahead while the engine changes modules (state 6001 keeps them in
// the line's type-ahead buffer) reach the next module that listens to keys
// before it plays anything. Only these two routines take keys out of the
// buffer; keys left after an action wait for the next such module.
#include <cstdint>

namespace engine {

class HvEngine;
struct LineContext;

// For Play and Say Numbers: the buffered keys one at a time; the first with
// a key path in the new module runs that path. The module that was run, or 0
// when no key acted.
std::int16_t ActOnDtmfReceivedInTransition(LineContext& c);

// For Get Numbers: the buffered keys as the number being entered (a whole
// number at once when the module enforces its maximum length; "*" and "#" as
// the module treats them). The module that was run, kTypeAheadHungUp or
// kTypeAheadHungUpNoFailPath after a hang-up, or 0 when the keys decided
// nothing (they stay entered).
constexpr std::int16_t kTypeAheadHungUp = 9999; // no path for the number entered
constexpr std::int16_t kTypeAheadHungUpNoFailPath = 9998; // nothing entered and no Fail path
std::int16_t ActOnDtmfReceivedInTransitionState_GetNbrsModule(LineContext& c);

} // namespace engine
