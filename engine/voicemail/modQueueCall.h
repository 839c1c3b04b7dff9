#pragma once
// Queues one outbound call as a row of the dial-out queue (CallQue in
// data\OutDialQue.mdb), which the dialler takes up when it is due: the phone
// forward and pager call of a new voicemail message, the message lamp's code
// call, and the Phone Message and Pager Message modules. The values are put in
// as given (the callers substitute a line's values into each one before), so
// nothing in a value is read as a token again.
#include <cstdint>
#include <string>

#include <engine/HvEngine.h>
#include <hvcommon/DialQueue.h>

namespace engine {

// The queue's own rules on the way in: a DayTimeStop of 0 is stored as 2359,
// an AnswerTimeout under 10 as 10, an empty DaysCallAllowed as every day, an
// empty Script, OnAnswerMachine or Options as "none". Writes the trace line
// "dial  DialListDB_AddCall '<number>', ..." (the RV column left out: it may
// hold a caller's values) for line 0. "" when the row was stored, else the
// error line written.
std::string QueueCall(HvEngine& e, std::int32_t lineId, hvcommon::CallQueRow row);

// A numeric text of a queue column (retries, delay, priority) as the 16-bit
// number the column holds; false when it is no whole number in range.
bool QueueNumber(const std::string& text, std::int16_t& out);

// The queue's activation-time form (YYMMDDHHNN) of the engine clock's now.
std::int64_t QueueTimeNow();

} // namespace engine
