// The Time Switch module: the date and time (the engine's clock, or a text of
// the script) tested against a time-of-day window on chosen weekdays, or
// against a range of dates, and the True or False path.
#include <cmath>

#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <vbrt/Dates.h>

#include "line/CallFlowSupport.h"

#include "line/LineContext.h"
#include "modules/BuiltInModules.h"

namespace engine {

namespace {

// Times are compared to the second, so that a window's own edges fall
// within it whatever the rounding of the day fractions.
std::int64_t Seconds(double dayFraction) { return std::llround(dayFraction * 86400.0); }

std::string LongDateShortTime(double t) {
    return vbrt::FormatDate(t, "Long Date") + " " + vbrt::FormatDate(t, "Short Time");
}

// Days count from Sunday as 1, as Weekday returns them, so 4 gives "We". A number outside 1 to 7
// gives an empty text instead of reading past the table.
const char* DayWord(int weekday) {
    static const char* const kWords[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    return weekday >= 1 && weekday <= 7 ? kWords[weekday - 1] : "";
}

} // namespace

// Settles the moment to test, tests it against one of two kinds of window, then leaves by the True
// or False path. A text that is no date is not an error: it counts as outside.
void StartModule_TimeSwitch(LineContext& c, std::int16_t hvmIdx) {
    const hvcommon::HvmRecord& m = c.e.scripts.Hvm(hvmIdx);
    c.ShowStatus("[" + m.Title + "] Time Switch [" + m.sTimeSwitch_DateTimeToTest + "]");
    const double now = hvcommon::Clock::Now();
    bool haveDate = true;
    double t = now;
    if (!m.sTimeSwitch_DateTimeToTest.empty()) {
        std::string text = m.sTimeSwitch_DateTimeToTest;
        RvReplace(c, text);
        const std::optional<double> parsed = vbrt::parseDate(vbrt::Trim(text), vbrt::Year(now));
        if (!parsed) {
            c.e.TraceLog(2, c.lineId, "Date/Time expression Invalid : [" + text + "] path \"False\" taken.");
            haveDate = false;
        } else {
            t = *parsed;
            // A text with only a time parses to a fraction of a day, so today's date is added:
            // 18:00 is 0.75 and becomes today at 18:00. Otherwise the weekday and the date range
            // would be tested against day 0.
            if (t < 1 && t >= 0) t = std::floor(now) + t;
            c.e.TraceLog(2, c.lineId, "Date/Time expression [" + text + "] => [" + LongDateShortTime(t) + "]");
        }
    }
    bool result = false;
    std::string window;
    const double start = m.dTimeSwitch_DateStart, end = m.dTimeSwitch_DateEnd;
    // Any type but 0 is the daily window on chosen weekdays; 0 is the range of dates.
    if (haveDate && m.iTimeSwitch_Type != 0) {
        window = vbrt::FormatDate(start, "Short Time") + "-" + vbrt::FormatDate(end, "Short Time") + " on " +
            m.sTimeSwitch_DaysSelected;
        const std::string day = DayWord(vbrt::Weekday(t));
        if (callflow::Find(m.sTimeSwitch_DaysSelected, day) == 0) {
            c.e.TraceLog(3, c.lineId, "\"" + day + "\" not selected as one of the allowed days");
        } else {
            // Drops the dates and compares seconds of the day: 09:00 is 0.375 and gives 32400.
            const std::int64_t s = Seconds(vbrt::TimeValueOf(start)), en = Seconds(vbrt::TimeValueOf(end)),
                               x = Seconds(vbrt::TimeValueOf(t));
            // A start that is not before the end runs over midnight. From 22:00 (79200) to 06:00
            // (21600), 23:00 (82800) passes the first test, 05:00 (18000) the second, and 12:00
            // (43200) neither. Equal times cover the whole day. The weekday tested above is that
            // of the moment itself, so 05:00 on a Tuesday needs "Tu".
            result = s < en ? (s <= x && x <= en) : (x >= s || x <= en);
        }
    } else if (haveDate) {
        window = vbrt::FormatDate(start, "Short Date") + " " + vbrt::FormatDate(start, "Short Time") + " - " +
            vbrt::FormatDate(end, "Short Date") + " " + vbrt::FormatDate(end, "Short Time");
        // Here date and time count together, and both edges belong to the range.
        result = Seconds(start) <= Seconds(t) && Seconds(t) <= Seconds(end);
    }
    if (result)
        c.e.TraceLog(3, c.lineId, "[" + LongDateShortTime(t) + "] falls within [" + window + "]");
    else if (haveDate)
        c.e.TraceLog(3, c.lineId, "[" + LongDateShortTime(t) + "] does not fall within [" + window + "]");
    else
        c.e.TraceLog(3, c.lineId, "Date format invalid, so does not fall within [" + window + "]");
    std::string word, dest;
    // 1 asks for the True path and 0 for the False path.
    const std::int16_t next = FindNextHvm_SuccessFail(c, result ? 1 : 0, word, dest);
    if (next < 1)
        c.Hangup("No path to next module defined.");
    else
        RunModule(c, next, word, dest);
}

// Has no states of its own, because the start ends by running the next module or hanging up.
ModuleType TimeSwitchModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::TimeSwitch),
            .frame = ModuleFrame::Immediate,
            .start = StartModule_TimeSwitch};
}

} // namespace engine
