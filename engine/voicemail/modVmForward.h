#pragma once
// What happens to a new voicemail message: in a fixed order, a message
// shorter than its box's minimum is thrown away; otherwise it is copied into
// the boxes and lists of the box's CopyTo, its result variables are set, the
// box's and the global command run, a call that plays it to the box's
// forwarding number and a pager call are queued, it is uploaded by FTP, a
// forwarding e-mail with it attached is queued, and it is deleted once
// forwarded when the box asks for that.
#include <cstdint>
#include <string>

#include <engine/HvEngine.h>

#include "line/LineContext.h"

namespace engine {

struct VmNewMessage {
    std::string boxId;
    std::string file; // full path (either form; delivered in the file system's), named as VmMsgFileNameNew names it
    std::int32_t recStart = 0; // seconds since midnight at which its recording began
    std::string note; // appended to the e-mail's body
};

// Delivers the message (isCopy: a copy made by the delivery itself, which
// makes no further copies). True when this message was thrown away as too
// short (its deletion is then pending on the line).
bool VmbForwardNewMsg(LineContext& c, const VmNewMessage& msg, bool isCopy = false);

} // namespace engine
