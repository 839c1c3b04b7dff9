/*
 * Turns the tone texts of a line's configuration into numeric definitions and puts such
 * definitions on the board. StoreToneDef settles the id first, since the id decides the table
 * entry, and then copies the finished definition in under the record's mutex. ToneChange and
 * ToneAdd work from a definition handed to them and touch no table. A failed board call is logged
 * and the remaining steps still run, so the log is the only place where the failure shows.
 */
#include "Tones.h"

#include <mutex>

#include <voiceboard/board.h>

#include "BoardCall.h"
#include "CodeTables.h"
#include "ConfigWords.h"
#include "TraceLog.h"

namespace zktel {

namespace {

struct ToneName {
    std::string_view name;
    std::int32_t id;
};

// Two ids have two names each: TID_FIRST and TID_DIAL_LCL are both 250, TID_FAX2 and TID_LAST both
// 259. Tones stored under both names of a pair share one table entry, and the later one replaces
// the earlier.
const ToneName kToneNames[] = {
    {"TID_FIRST", 250},      {"TID_DIAL_LCL", 250}, {"TID_DIAL_INTL", 251}, {"TID_DIAL_XTRA", 252},
    {"TID_BUSY1", 253},      {"TID_RNGBK1", 254},   {"TID_BUSY2", 255},     {"TID_RNGBK2", 256},
    {"TID_DISCONNECT", 257}, {"TID_FAX1", 258},     {"TID_FAX2", 259},      {"TID_LAST", 259},
};

} // namespace

std::int32_t DlgcToneIdFromName(std::string_view name) {
    for (const ToneName& t : kToneNames)
        if (t.name == name) return t.id;
    return 0;
}

void ToneFlagsFromTexts(std::string_view disable, std::string_view enable, std::int32_t& disableFlags,
                        std::int32_t& enableFlags) {
    // The defaults apply only when both texts are empty. With disable empty and enable "ToneOn"
    // the results are 0 and 1, and ToneAdd then makes no disable call.
    if (disable.empty() && enable.empty()) {
        disableFlags = TONEOFF;
        enableFlags = TONEON;
        return;
    }
    const auto flags = [](std::string_view text) {
        const std::string t(text);
        // Neither word contains the other, so each test counts its own flag once; a text with both
        // words gives 2 + 1 = 3.
        return (ContainsNoCase(t, "TONEOFF") ? TONEOFF : 0) + (ContainsNoCase(t, "TONEON") ? TONEON : 0);
    };
    disableFlags = flags(disable);
    enableFlags = flags(enable);
}

// The id comes from the standard names or, failing that, from the caller's counter, which must
// start at 0 for a load and be passed on from tone to tone. User names are not compared with
// earlier ones, so a repeated user name takes a second id.
std::int32_t StoreToneDef(TraceLog& log, LineInfo& record, const ToneTexts& tone, int& userTones) {
    std::int32_t id = DlgcToneIdFromName(tone.id);
    if (id == 0) {
        // With ids from 191 there is room for 250 - 191 = 59 user tones: the counter runs from 0
        // to 58 and the last id is 249, just below the standard ones.
        if (userTones >= kMaxUserToneDefs) {
            log.Msg(Fmt("      tone [%s] refused: a line has room for %i tones without a standard name",
                        tone.id.c_str(), kMaxUserToneDefs));
            return 0;
        }
        id = LineInfo::kFirstToneId + userTones++;
    }
    LineInfo::ToneDef def;
    def.iInUse = 1;
    def.sToneName = tone.id;
    def.iToneId = id;
    def.iFreq1 = DecimalOrZero(tone.freq1);
    def.iFreq1Dev = DecimalOrZero(tone.freq1Dev);
    def.iFreq2 = DecimalOrZero(tone.freq2);
    def.iFreq2Dev = DecimalOrZero(tone.freq2Dev);
    def.iOn = DecimalOrZero(tone.on);
    def.iOnDev = DecimalOrZero(tone.onDev);
    def.iOff = DecimalOrZero(tone.off);
    def.iOffDev = DecimalOrZero(tone.offDev);
    def.iCount = DecimalOrZero(tone.count);
    ToneFlagsFromTexts(tone.disableFlags, tone.enableFlags, def.iDisableFlags, def.iEnableFlags);
    // The entry follows from the id alone: TID_BUSY1 is 253 and lands at 253 - 191 = 62, the first
    // user tone at 0.
    const int index = id - LineInfo::kFirstToneId;
    if (index < 0 || index >= LineInfo::kToneDefs) return 0; // no entry: cannot happen for the ids above
    log.Msg(Fmt("      tone %s:%i %i:%i %i:%i %i:%i %i:%i %i", def.sToneName.c_str(), id, def.iFreq1, def.iFreq1Dev,
                def.iFreq2, def.iFreq2Dev, def.iOn, def.iOnDev, def.iOff, def.iOffDev, def.iCount));
    // Parsing and logging are done by now, so the mutex is held only for the copy, and a reader
    // that takes it sees the old entry or the new one, not a mixture.
    std::lock_guard lock(record.mutex);
    record.ToneDefs[index] = def;
    return id;
}

// Frequencies, durations and repeat count are changed by three separate calls, each tried whatever
// the one before returned. The tone's disable and enable flags play no part here.
int ToneChange(TraceLog& log, int line, const LineInfo::ToneDef& t, int index) {
    log.Msg(Fmt("      tone ch id:%s:%i,\t f1:%i:%i, f2:%i:%i, cad:%i:%i,%i:%i, count:%i (arridx=%i)",
                t.sToneName.c_str(), t.iToneId, t.iFreq1, t.iFreq1Dev, t.iFreq2, t.iFreq2Dev, t.iOn, t.iOnDev, t.iOff,
                t.iOffDev, t.iCount, index));
    if (const int rc = dx_chgfreq(t.iToneId, t.iFreq1, t.iFreq1Dev, t.iFreq2, t.iFreq2Dev); rc != 0)
        log.Msg(Fmt("      dx_chgfreq error %i", rc));
    else
        log.MsgLevel(11, line, "      dx_chgfreq ok");
    if (const int rc = dx_chgdur(t.iToneId, t.iOn, t.iOnDev, t.iOff, t.iOffDev); rc != 0)
        log.Msg(Fmt("      dx_chgdur error %i", rc));
    else
        log.MsgLevel(11, line, "      dx_chgdur ok");
    if (const int rc = dx_chgrepcnt(t.iToneId, t.iCount); rc != 0)
        log.Msg(Fmt("      dx_chgrepcnt error %i", rc));
    else
        log.MsgLevel(11, line, "      dx_chgrepcnt ok");
    return 0;
}

int ToneAdd(TraceLog& log, int chdev, const LineInfo::ToneDef& t) {
    // The template builders take unsigned shorts, so the numbers must lie between 0 and 65535;
    // 70000 would arrive as 4464.
    const auto u = [](std::int32_t v) { return static_cast<unsigned short>(v); };
    // A second frequency of 0 selects the single-frequency template; its deviation is then not
    // used.
    if (t.iFreq2 == 0) {
        log.Msg(Fmt("      tone an id:%s:%i,\t f1:%i:%i, cad:%i:%i:%i:%i, count:%i", t.sToneName.c_str(), t.iToneId,
                    t.iFreq1, t.iFreq1Dev, t.iOn, t.iOnDev, t.iOff, t.iOffDev, t.iCount));
        if (const int rc = dx_bldstcad(static_cast<unsigned>(t.iToneId), u(t.iFreq1), u(t.iFreq1Dev), u(t.iOn),
                                       u(t.iOnDev), u(t.iOff), u(t.iOffDev), u(t.iCount));
            rc != 0)
            log.Msg(Fmt("      dx_bldstcad error %i", rc));
    } else {
        log.Msg(Fmt("      tone an id:%s\t%i\t f1:%i:%i, f2:%i:%i, cad:%i:%i:%i:%i, count:%i", t.sToneName.c_str(),
                    t.iToneId, t.iFreq1, t.iFreq1Dev, t.iFreq2, t.iFreq2Dev, t.iOn, t.iOnDev, t.iOff, t.iOffDev,
                    t.iCount));
        if (const int rc = dx_blddtcad(static_cast<unsigned>(t.iToneId), u(t.iFreq1), u(t.iFreq1Dev), u(t.iFreq2),
                                       u(t.iFreq2Dev), u(t.iOn), u(t.iOnDev), u(t.iOff), u(t.iOffDev), u(t.iCount));
            rc != 0)
            log.Msg(Fmt("      dx_blddtcad error %i", rc));
    }
    // dx_addtone names no tone: it adds the template built last, so nothing may build another one
    // between the call above and this one.
    if (const int rc = dx_addtone(chdev, 0, 0); rc != 0)
        log.Msg(Fmt("      dx_addtone error %i %li %s", rc, ATDV_LASTERR(chdev), Text(ATDV_ERRMSGP(chdev))));
    else
        log.MsgLevel(11, chdev, "      dx_addtone ok");
    // The events can be set only once the channel has the tone. Disabling comes before enabling,
    // so a flag present in both sets ends up enabled; a set of 0 makes no call.
    if (t.iDisableFlags != 0) {
        if (const int rc = dx_distone(chdev, t.iToneId, t.iDisableFlags); rc != 0)
            log.Msg(Fmt("      dx_distone error %i %li %s", rc, ATDV_LASTERR(chdev), Text(ATDV_ERRMSGP(chdev))));
        else
            log.MsgLevel(11, chdev, "      dx_distone ok");
    }
    if (t.iEnableFlags != 0) {
        if (const int rc = dx_enbtone(chdev, t.iToneId, t.iEnableFlags); rc != 0)
            log.Msg(Fmt("      dx_enbtone error %i %li %s", rc, ATDV_LASTERR(chdev), Text(ATDV_ERRMSGP(chdev))));
        else
            log.MsgLevel(11, chdev, "      dx_enbtone ok");
    }
    return 0;
}

} // namespace zktel
