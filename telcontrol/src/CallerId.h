// Choosing the caller's number, name and dialled number from the caller-id
// items an analog board delivers between the rings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zktel {

struct CallerIdItems {
    int frameType = 0; // first byte of the frame-type item: 0x80 multiple data, 0x40 Japanese, 0x04 single data
    std::string general, callid, dn, ddn, name;
};

// The caller-id items of one ring as the line keeps them, each cut to its
// field (the widths count a terminating zero, as the board's texts do).
struct CallerIdFields {
    static constexpr std::size_t kComplete = 300, kText = 50, kCode = 10;
    std::string complete, general, callid; // CLIDINFO_CMPLT, _GENERAL, _CALLID
    std::string frameType; // the frame-type item; its first byte is the frame's code
    std::string frameTypeName; // UNKNOWN, CLASSFRAME_MDM, JCLIPFRAME_MDM or CLASSFRAME_SDM
    // The frame's items (kText wide, the codes kCode).
    std::string dateTime, dn, ddn, name, absence1, absence2, qualifier, redirect, callType, netMessage;
};

// `text` cut to a field of `width` (terminator counted).
std::string CutToField(const std::string& text, std::size_t width);

struct CallerIdChoice {
    std::string number, name, dialled;
    std::string trigger; // the trace line of the item that decided
};

// The word reported as the number when the board refuses the number (its last error).
std::string WithheldNumberWord(long error, const std::string& boardMessage);

// Nothing when the frame type is unknown or no item holds a number.
std::optional<CallerIdChoice> ChooseCallerId(const CallerIdItems& items);

} // namespace zktel
