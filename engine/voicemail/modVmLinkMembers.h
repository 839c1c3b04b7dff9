#pragma once
// What CommandLink's voicemail members do (the link converts the client's
// values and calls these): read and set a box's or a list's settings while
// the engine runs, tell the engine of a box's voicemail events (a new message
// to deliver, the lamp rules), and check a caller's PIN for a box.
#include <cstdint>
#include <string>

#include <engine/HvEngine.h>

namespace engine {

// The text of the tag's element in the box's line ("" for no box). The id is
// compared exactly (case counts).
std::string Vm_VmbConfig_Get(HvEngine& e, const std::string& boxId, const std::string& tag);
// Replaces tag1 + old + tag2 (found ignoring case) in the box line of the
// slot by tag1 + the new value trimmed + tag2. A slot outside the table
// raises error 9.
void replace_XmlValue(HvEngine& e, std::int32_t slot, const std::string& tag1, const std::string& tag2,
                      const std::string& oldValue, const std::string& newValue);
// Sets one setting and saves the box list: "" or "Unknown VMB propeerty". A
// value the setting cannot take (a number out of range, a text that would
// break the box's line) changes nothing and writes an error line.
std::string Vm_VmbConfig_Set(HvEngine& e, const std::string& boxId, const std::string& tag,
                             const std::string& newValue);
std::string Vm_DistListConfig_Get(HvEngine& e, const std::string& listId, const std::string& tag);
// Sets the list's members and saves the box list at once. Always "".
std::string Vm_DistListConfig_Set(HvEngine& e, const std::string& listId, const std::string& tag,
                                  const std::string& newValue);
// The voicemail events of a box: FORWARD (deliver the message file p1, with
// the note p2, then the MSG_NEW lamp rule), MSG_NEW, MSG_NONEWMSGS,
// MSG_NOSAVEDMSGS, LOGIN, LOGOUT.
void Vm_Event(HvEngine& e, std::int32_t lineId, const std::string& event, const std::string& boxId,
              const std::string& p1, const std::string& p2, const std::string& p3);
// Checks a PIN a caller gave for a box: "OK", "WRONG", or "LOCKED" while the
// box is locked after too many wrong tries in a row ([Voicemail] PinMaxTries,
// default 3, and PinLockMinutes, default 15). An unknown box answers "WRONG"
// and counts as a wrong try. Neither PIN is ever written to a log.
std::string Vm_PinCheck(HvEngine& e, std::int32_t lineId, const std::string& boxId, const std::string& pin);

} // namespace engine
