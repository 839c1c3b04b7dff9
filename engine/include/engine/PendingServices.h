#pragma once
// Services that start-up, shutdown and the channel opening call in other
// subsystems of the engine which are not built yet. Each one says in the trace
// log that it is not available and answers with the failure its callers
// expect; the owning subsystem replaces it.
#include <cstdint>
#include <string>

class HvEngine;

namespace pending {

// Call-flow dispatch: per-line timers and the scripts of lines.
void TimerLib_Init(HvEngine& e);
void TimerSet(HvEngine& e, std::int32_t lineId, float seconds, std::int16_t eventCode);
// Returns -1: no script was loaded; the device keeps "none".
std::int16_t LoadHvsForIvrDev(HvEngine& e, const std::string& scriptPath, std::int16_t device, std::int16_t& ask);
// Script store: the script and module pools.
// Outbound calls: the dial-out queue.
void DialListInit(HvEngine& e);
// Voicemail and e-mail queue.
void VmailLibInit(HvEngine& e);
std::string EmailDbQueue_Init(HvEngine& e);
std::string EmailDbQueue_Close(HvEngine& e);
// Automation interface and outside links.
void CreateEventNotifier(HvEngine& e);
void ReleaseEventNotifier(HvEngine& e);
std::string PbxCti_Init(HvEngine& e);
void sockStatusLink_init(HvEngine& e, std::string& result);
// Main window: the status text of a line (kept in the device record).
void SetLineStateDisplay(HvEngine& e, std::int32_t lineId, const std::string& text);

} // namespace pending
