#pragma once
// The Transfer Call module's start (state 1901) and its transfers through
// the PBX by hook-flash or three-way conference: the prefix, the pause, the
// destination, the suffix or the command codes that complete the transfer
// or take the original call back (states 1902, 1903, 1905, 1906), the path
// words of a call-progress result, and the module's exit by those words.
#include <array>
#include <cstdint>
#include <string>

#include "dispatch/modScriptEventCode.h"
#include "line/LineContext.h"

namespace engine {

void LsXfer_1_Start(LineContext& c, const LineEvent& ev);
void LsXfer_2_OnEndHook1PlayDestNbr(LineContext& c, const LineEvent& ev);
void LsXfer_3_AfterDialDestNbrWaitForCallProgInfo(LineContext& c, const LineEvent& ev);
void LsXfer_5A(LineContext& c, const LineEvent& ev);
void LsXfer_5B(LineContext& c, const LineEvent& ev);

// Dials the code that completes the transfer: [PBX] Transfer_AnnounceAccept
// for the types 12 and 13, Conference_AnnounceAccept for the others.
void Xfer_DialCmdCode(LineContext& c);
// Dials the code that takes the original call back: Transfer_AnnounceDecline
// for the types 12 and 13, Conference_AnnounceDecline for the others.
void Xfer_DialCmdCode_RetreiveOriginalCall(LineContext& c);

// The path words and the success flag of a call-progress result and its
// connect type (the three words, "" where there is none; success -1 or 0).
struct PathWords {
    std::array<std::string, 3> words;
    std::int16_t success = 0;
};
PathWords CallProgressPathWords(const std::string& result, const std::string& connectType);
// The line's stored result (sXferCallProgResult, sXferConnectType) made the
// line's path words and success flag.
void CallProgressToPathWord(LineContext& c);
// Sets the line's three path words and the success flag.
void SetPathWords(LineState& line, std::string w1, std::string w2, std::string w3, std::int16_t success);

// Leaves the module by the first path word that names a path ("timeout": the
// timeout path), else by the success or fail path as the flag says, else
// hangs up one second later.
void XferGoDownSpecifiedPath(LineContext& c, std::int16_t moduleIdx);

} // namespace engine
