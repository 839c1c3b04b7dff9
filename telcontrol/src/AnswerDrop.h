// The release causes a drop's option text names by tag ("<cause>GC_USER_BUSY</cause>").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zktel {

struct CauseTag {
    std::int32_t value = 16;
    std::string name;
};

// The first tag of the table found in the text, ignoring case; 16 (normal
// clearing) with "GC_NORMAL_CLEARING (nocausetag)" when the text holds no
// "<cause>", and with "GC_NORMAL_CLEARING (nomatch)" when no tag matches (a
// number, as the engine passes its drop cause, matches none).
CauseTag GcCauseFromTag(const std::string& options);

class TraceLog;
struct LineInfo;

// An answered call plays at normal speed and the volume the control starts
// every call with; a failure is logged.
void ResetPlayAdjustments(TraceLog& log, std::int32_t lineId, int chdev);
// A new call's play and record bookkeeping: the transfer chain, the play and
// record ids and the record state, cleared while the channel is idle; false
// (and kept) while a play or recording still runs on it.
bool ClearMediaFields(TraceLog& log, LineInfo& record);
std::size_t CauseTagCount();

} // namespace zktel
