#pragma once
// Services that start-up, shutdown and the channel opening call in other
// subsystems of the engine which are not built yet. Each one says in the trace
// log that it is not available and answers with the failure its callers
// expect; the owning subsystem replaces it.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;

namespace pending {

// Outbound calls: the dial-out queue.
void DialListInit(HvEngine& e);

// --- placeholders of later subsystems (in PendingServices.cpp) -----------------
// Outbound calls: a failed dial attempt of the line's queued call; the final
// result of the queued call; the pager messages.
void DialoutProcessFailedDial(HvEngine& e, std::int32_t lineId, const std::string& result, const std::string& note);
void MoveToFile_LineStateDialout(HvEngine& e, std::int32_t lineId, const std::string& result);
void SendPagerNumericMessage(HvEngine& e, std::int32_t lineId);
void SendPagerPetMessage(HvEngine& e, std::int32_t lineId);

// Used by the script start, paths, gosub, timers, result variables and
// substitution (placeholders in PendingCallFlowScript.cpp).
// Designer shell: the script open-file dialog (empty: cancelled).
std::string SelectFile_Script(HvEngine& e, const std::string& startPath);
// --- called by the main window, its timers and its tray menu ---------------
// (placeholders in PendingMainWindow.cpp: each writes that it is not
// available and does nothing else)

// Outbound calls: the due-dial search and its asynchronous database path.
void DoStartAnyPossibleOutDials_ADO(HvEngine& e, std::int32_t& result);
void StartAnyPossibleOutDials_MSAccess(HvEngine& e);
void DialListLoadNewFiles(HvEngine& e);
void CheckNextLine(HvEngine& e);
void cnCallQueADO_Close(HvEngine& e);
void rsCallQueADO_Close(HvEngine& e);

} // namespace pending

} // namespace engine
