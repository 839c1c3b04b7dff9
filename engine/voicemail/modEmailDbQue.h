#pragma once
// The engine's side of the e-mail queue data\EmailQue.mdb (table MsgQue,
// hvcommon::EmailQueue): opened at start-up, closed at shutdown, asked every
// two seconds whether mail is due, and given the rows of the Send Email
// module and of the e-mail forwarding of new voicemail messages. The e-mail
// sender sends and deletes them.
#include <cstdint>
#include <string>

#include <engine/HvEngine.h>
#include <hvcommon/EmailQueue.h>

namespace engine {

// "" when an existing queue was opened, "0" when it was created and opened,
// else the error line written.
std::string EmailDbQueue_Init(HvEngine& e);
// Closes the queue; always "".
std::string EmailDbQueue_Close(HvEngine& e);
// 1 when at least one row is due, 0 when none is, the queue is not open or
// on a failure.
std::int32_t EmailDbQueue_CountDueEmails(HvEngine& e);
// Inserts one row; "" or the error line written. The queue is opened first
// when start-up could not open it.
std::string EmailDbQueue_Insert(HvEngine& e, hvcommon::EmailMsgRecord& row);

} // namespace engine
