#include "voicemail/modQueueCall.h"

#include <cmath>

#include "dispatch/CallFlowSupport.h"
#include <hvcommon/HvClock.h>
#include <vbrt/Convert.h>
#include <vbrt/Dates.h>

namespace engine {

bool QueueNumber(const std::string& text, std::int16_t& out) {
    try {
        const std::string t = vbrt::Trim(text);
        if (t.empty()) {
            out = 0;
            return true;
        }
        out = vbrt::CInt(t);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::int64_t QueueTimeNow() {
    const double now = hvcommon::Clock::Now();
    return hvcommon::QueueTimeFromParts(vbrt::Year(now), vbrt::Month(now), vbrt::Day(now), vbrt::Hour(now),
                                        vbrt::Minute(now));
}

std::string QueueCall(HvEngine& e, std::int32_t lineId, hvcommon::CallQueRow row) {
    using callflow::N;
    if (row.DayTimeStop == 0) row.DayTimeStop = 2359;
    if (row.AnswerTimeout < 10) row.AnswerTimeout = 10;
    if (row.DaysCallAllowed.empty()) row.DaysCallAllowed = "MoTuWeThFrSaSu";
    for (std::string* text : {&row.Script, &row.OnAnswerMachine, &row.Options})
        if (text->empty()) *text = "none";
    e.TraceLog(1, 0,
               "dial  DialListDB_AddCall '" + row.PhoneNumber + "', " + N(row.ActivateTime) + ", " +
                   N(row.DayTimeStart) + ", " + N(row.DayTimeStop) + ", " + row.DaysCallAllowed + ", " +
                   row.LineSelection + ", " + N(row.Priority) + ", " + row.AnnounceMessage + ", " + row.Script + ", " +
                   row.OnAnswerMachine + ", " + N(row.AnswerTimeout) + ", " + N(row.CallRetriesLeft) + ", " +
                   N(row.DelayBetweenRetries) + ", " + row.OnNotConnected + ", " + row.Options +
                   (lineId >= 0 ? ", from line " + N(lineId) : std::string()));
    hvcommon::DialQueue q(hvcommon::DialQueue::Flavor::Engine);
    const auto opened = q.Open(hvcommon::DialQueue::DefaultPath());
    if (!opened.ok()) {
        const std::string line = "DialListDB_AddCall open [" + opened.error() + "]";
        e.TraceLogError(0, line);
        return line;
    }
    const auto inserted = q.Insert(row);
    q.Close();
    if (!inserted.ok()) {
        const std::string line = "DialListDB_AddCall_Error " + inserted.error();
        e.TraceLogError(0, line);
        return line;
    }
    return "";
}

} // namespace engine
