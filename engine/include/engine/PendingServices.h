#pragma once
// Services that start-up, shutdown and the channel opening call in other
// subsystems of the engine which are not built yet. Each one says in the trace
// log that it is not available and answers with the failure its callers
// expect; the owning subsystem replaces it.
#include <cstdint>
#include <string>

class HvEngine;

namespace pending {

// Outbound calls: the dial-out queue.
void DialListInit(HvEngine& e);
// Voicemail and e-mail queue.
void VmailLibInit(HvEngine& e);
std::string EmailDbQueue_Init(HvEngine& e);
std::string EmailDbQueue_Close(HvEngine& e);
// Automation interface and outside links.
std::string PbxCti_Init(HvEngine& e);
void sockStatusLink_init(HvEngine& e, std::string& result);

// --- placeholders in PendingCallFlow.cpp --------------------------------------
// Call-flow dispatch and the result variables, the share of the call flow
// that starts scripts and modules, follows paths and keeps result logs.
// Each one says in the trace log that it is not available yet and answers
// with the failure its callers expect.

// Starts a module; -1: not started.
std::int16_t RunModule(HvEngine& e, std::int32_t lineId, std::int16_t moduleIdx, const std::string& scriptWord,
                       const std::string& moduleWord);
// Starts the line's script at its start module; -1: not started.
std::int16_t StartLoadedHvs(HvEngine& e, std::int32_t lineId);
// Stores the call-start result variables of a line's script.
void StartLoadedHvs_InitLineState(HvEngine& e, std::int32_t lineId, const std::string& startTime);
// Goes to a module of a script (a gosub when gosubFlag is set, returning to
// returnScript and returnModule); "" when the script runs, else why not.
std::string NewHvsHvm_Goto(HvEngine& e, std::int32_t lineId, std::string script, std::string module, std::string rvList,
                           std::string returnScript, std::string returnModule, std::int16_t gosubFlag);
// -1: no such path.
std::int16_t FindNextHvm_TriggerString(HvEngine& e, std::int32_t lineId, const std::string& trigger,
                                       std::string& destWord, std::string& destArg);
void LineRV_Clear(HvEngine& e, std::int32_t lineId);
void AppendRV(HvEngine& e, std::int32_t lineId, const std::string& name, const std::string& value);
void AppendRV_NotSavedOnly(HvEngine& e, std::int32_t lineId, const std::string& name, const std::string& value);
// Leaves the text as it is.
void RvReplace(HvEngine& e, std::int32_t lineId, std::string& text);
void WriteToLogFiles(HvEngine& e, std::int32_t lineId);

// --- placeholders of later subsystems (in PendingServices.cpp) -----------------
// The handler of a line state whose module, transfer or dial-out code is not
// built yet: says so and hands the event to the default handling.
void LsStateNotBuiltYet(HvEngine& e, std::int32_t lineId, std::int32_t state, std::int32_t code,
                        const std::string& name);
// Outbound calls: a failed dial attempt of the line's queued call; the final
// result of the queued call; the pager messages.
void DialoutProcessFailedDial(HvEngine& e, std::int32_t lineId, const std::string& result, const std::string& note);
void MoveToFile_LineStateDialout(HvEngine& e, std::int32_t lineId, const std::string& result);
void SendPagerNumericMessage(HvEngine& e, std::int32_t lineId);
void SendPagerPetMessage(HvEngine& e, std::int32_t lineId);
// The after-hang-up script's full path; "" when it is not found.
std::string FindFullPathToScript_HvsOrHvp(HvEngine& e, const std::string& script);

// Used by the script start, paths, gosub, timers, result variables and
// substitution (placeholders in PendingCallFlowScript.cpp).
// Voicemail: the newest-message entry, a voicemail destination, the box
// list, the deletion of a forwarded message.
std::string VmEntryModuleForLine(HvEngine& e, std::int32_t lineId);
std::string RunVmModule(HvEngine& e, std::int32_t lineId, const std::string& destKind, const std::string& destParam,
                        const std::string& extra);
void VmbLoadArrayLoadXML(HvEngine& e);
void VmMsgDelete(HvEngine& e, std::int32_t lineId);
// Automation interface: a CTI value ("DoesNotExist" when not stored).
std::string CtiGetRv(HvEngine& e, const std::string& kind, const std::string& key, const std::string& suffix);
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
// The e-mail queue: the number of due rows (0 while there is no queue).
std::int32_t EmailDbQueue_CountDueEmails(HvEngine& e);
// The serial CTI link: "" when a message was handled, else a word such as "NoData".
std::string CtiSerial_Parse_byteRxBufAppStore(HvEngine& e);

} // namespace pending
