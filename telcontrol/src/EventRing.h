// The ring of line events on their way from the control's threads to the
// host's thread. A writer claims the next slot, fills it under the ring lock
// and posts the slot's number; the host's thread copies the slot into its
// shadow copy, frees it, and fires from the copy.
//
// A slot is marked filled explicitly (line ids may be negative: a device
// handle above 32767 taken as a 16-bit id), so that a message whose slot was
// already read, or overwritten and read, finds it free and fires nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

namespace zktel {

struct LineEventInfo {
    std::int32_t lineId = 0;
    std::int32_t device = 0;
    std::int32_t code = 0;
    char strEvent[100] = {};
    std::int32_t lParam1 = 0;
    std::int32_t lParam2 = 0;
    std::int32_t lParam3 = 0;
    char strParam1[100] = {};
    char strParam2[100] = {};
    char strParam3[100] = {};
};

// Copies at most 99 bytes and always terminates (a text of a slot has room
// for 99 bytes; a longer one is cut).
void CopyRingText(char (&to)[100], std::string_view from);

class EventRing {
public:
    static constexpr std::uint32_t kSlots = 10000;

    EventRing();

    struct PutResult {
        std::uint32_t index = 0;
        bool overwrote = false;
        LineEventInfo lost; // the unfired event that was overwritten
        std::uint64_t overwrites = 0; // overwrites since the ring was made
    };
    PutResult Put(const LineEventInfo& info);

    // Copies slot `index` into its shadow copy and frees the slot. Nothing
    // (nullptr) when the slot is not filled or the index is out of range.
    // The copy belongs to the reader's thread until it takes the same index again.
    const LineEventInfo* Take(std::uint32_t index);

    std::uint64_t Overwrites() const { return overwrites_.load(); }
    std::uint32_t WriteIndex() const;

private:
    struct Slot {
        bool filled = false;
        LineEventInfo info;
    };
    mutable std::mutex lock_;
    std::uint32_t writeIndex_ = 0;
    std::unique_ptr<std::array<Slot, kSlots>> slots_;
    std::unique_ptr<std::array<LineEventInfo, kSlots>> shadow_;
    std::atomic<std::uint64_t> overwrites_{0};
};

} // namespace zktel
