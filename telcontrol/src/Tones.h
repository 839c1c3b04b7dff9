// Call-progress tones of a line: the board's standard tone ids by name, the
// line's tone table as its configuration file defines it, and the calls
// that put one tone on the board (a standard tone's template changed, a user
// tone built and added to the channel).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "LineRecords.h"

namespace zktel {

class TraceLog;

// The standard call-progress tone id of a name (exact, case-sensitive:
// "TID_BUSY1" 253 ...), 0 for any other text.
std::int32_t DlgcToneIdFromName(std::string_view name);

// A standard tone id (250 to 259): its template is changed, not added.
inline bool IsStandardToneId(std::int32_t id) { return id >= 250 && id <= 259; }
// Ids 191 to 249 are free for the tones without a standard name.
inline constexpr int kMaxUserToneDefs = 250 - LineInfo::kFirstToneId;
// At most this many user tones reach the channel in one application.
inline constexpr int kMaxUserTonesApplied = 31;

// The tone event flags (1 TONEON, 2 TONEOFF) of a tone's DisableFlags and
// EnableFlags texts: both empty give 2 to disable and 1 to enable; otherwise
// each set from its own text (case-insensitive words).
void ToneFlagsFromTexts(std::string_view disable, std::string_view enable, std::int32_t& disableFlags,
                        std::int32_t& enableFlags);

// The texts of one Tone element of a line configuration file.
struct ToneTexts {
    std::string id, freq1, freq1Dev, freq2, freq2Dev, on, onDev, off, offDev, count, disableFlags, enableFlags;
};

// Stores a tone in the line's table (under the record's mutex): a standard
// name takes its own entry, any other name the next user tone id from 191
// (`userTones` counts them in this load). Returns the tone's id, or 0 when
// no entry is left for it: the tone is refused and logged, nothing is
// written outside the table.
std::int32_t StoreToneDef(TraceLog& log, LineInfo& record, const ToneTexts& tone, int& userTones);

// A standard tone's template (dx_chgfreq, dx_chgdur, dx_chgrepcnt); `index`
// is its entry in the table. Always 0.
int ToneChange(TraceLog& log, int line, const LineInfo::ToneDef& tone, int index);
// A user tone built (single or dual frequency) and added to the channel,
// then its tone events disabled and enabled by its flags. Always 0.
int ToneAdd(TraceLog& log, int chdev, const LineInfo::ToneDef& tone);

} // namespace zktel
