#pragma once
// The line states of a queued outbound call after it was placed:
//   5200 LsWaitAfterDialingOut             the outcome of the dial
//   1152 LsDialoutRecAnswerMachineWelcMsg  an answering machine's greeting
//   1153 LsDialoutPlayOnAnswerMachine      the message left on the machine
//   1151 LsDialoutPlayHumanMsg             the message played to a person
// A line linked to another (iConferenceOtherLegLid, a dial-and-conference
// leg) hands each outcome word on to that line as an event of its own.
#include <cstdint>

namespace engine {

class HvEngine;
class ModuleRegistry;
struct LineContext;
struct LineEvent;

void LsWaitAfterDialingOut(LineContext& c, const LineEvent& ev);
void StartPlayingAnsweringMachineMessage(LineContext& c, std::int32_t hDevice, std::int32_t p1, std::int32_t p2,
                                         std::int32_t p3);
void LsDialoutRecAnswerMachineWelcMsg(LineContext& c, const LineEvent& ev);
void LsDialoutPlayOnAnswerMachine(LineContext& c, const LineEvent& ev);
void LsDialoutPlayHumanMsg(LineContext& c, const LineEvent& ev);

// Registers the dial-out states (and the pager's) with their handlers.
void RegisterDialoutStates(ModuleRegistry& r);

} // namespace engine
