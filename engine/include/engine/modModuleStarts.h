#pragma once
// The start work of each module type that has its own waiting states or
// work, one entry per type, called by the module runner once the common frame
// (working mode, count of modules in a row) has run. Until a type is built,
// its entry says in the trace log that the module is not available and takes
// the type's path for a failed start: the media types hang the call up, the
// others take their Fail path (or hang up when it is missing).
#include <cstdint>

class HvEngine;

void StartModule_Play(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx);
void StartModule_RunProgram(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx);
void StartModule_RunVbScript(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx);
void StartModule_DatabaseQuery(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx);
void StartModule_TimeSwitch(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx);
void StartModule_Evaluate(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx);
void StartModule_SendEmail(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx);
void StartModule_PhoneMessage(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx);
void StartModule_PagerMessage(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx);
// The whole DDE module: its exchange, then its path.
void RunDdeModule(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx);
