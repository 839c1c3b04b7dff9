#pragma once
// The Get Numbers module: a prompt, the caller's keys collected into the
// line's entered number with the module's length limits, an optional
// verification script of the module's own (run by the script host; its
// verdict comes back through CommandLink.Run_ResultReturn) and an optional
// read-back, then a path. States 1300 (prompt), 1301 (collecting, and the
// wait for the verification) and 1302 (read-back).
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;
struct LineEvent;

// The module's start (after the module runner's common frame).
void StartModule_GetNumbers(LineContext& c, std::int16_t hvmIdx);
void LsGetNbrsPlayWelcMsg(LineContext& c, const LineEvent& ev);
void LsGetNbrsRxDigits(LineContext& c, const LineEvent& ev);
void LsGetNbrsPlayConfirm(LineContext& c, const LineEvent& ev);
// The sound of read-back slot 2 (intro) or 3 (menu), with the system prompts
// for an empty slot.
std::string GetNbrsConfirmPlay(LineContext& c, int slot);
// The verification script's text as it is written: the module's script with
// result variables substituted, where the caller's number and name and the
// dialled number (which come from the network) are inserted VBScript-escaped.
std::string GetNbrsVerificationText(LineContext& c, const std::string& script);

} // namespace engine
