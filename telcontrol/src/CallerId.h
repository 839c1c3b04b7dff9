// Choosing the caller's number, name and dialled number from the caller-id
// items an analog board delivers between the rings.
#pragma once

#include <optional>
#include <string>

namespace zktel {

struct CallerIdItems {
    int frameType = 0; // first byte of the frame-type item: 0x80 multiple data, 0x40 Japanese, 0x04 single data
    std::string general, callid, dn, ddn, name;
};

struct CallerIdChoice {
    std::string number, name, dialled;
    std::string trigger; // the item that decided
};

// The word reported as the number when the board refuses the number (its last error).
std::string WithheldNumberWord(long error, const std::string& boardMessage);

// Nothing when the frame type is unknown or no item holds a number.
std::optional<CallerIdChoice> ChooseCallerId(const CallerIdItems& items);

} // namespace zktel
