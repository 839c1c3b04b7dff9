#pragma once
// Pager calls: a queued row whose script is DIAL_PAGER_NUMERIC sends the
// digits of its announce message after the answer (state 1140
// LsOutboundCall_NumericPager); DIAL_PAGER_PET asks for the line's modem,
// which no line of this system has, and waits for the far end to hang up.
#include <cstdint>

namespace engine {

class HvEngine;
struct LineContext;
struct LineEvent;

void SendPagerNumericMessage(LineContext& c);
void SendPagerPetMessage(LineContext& c);
void LsOutboundCall_NumericPager(LineContext& c, const LineEvent& ev);

} // namespace engine
