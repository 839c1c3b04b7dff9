#include "EventRing.h"

#include <algorithm>
#include <cstring>

namespace zktel {

void CopyRingText(char (&to)[100], std::string_view from) {
    const std::size_t n = std::min<std::size_t>(from.size(), sizeof to - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

EventRing::EventRing()
    : slots_(std::make_unique<std::array<Slot, kSlots>>()),
      shadow_(std::make_unique<std::array<LineEventInfo, kSlots>>()) {}

EventRing::PutResult EventRing::Put(const LineEventInfo& info) {
    PutResult result;
    std::lock_guard lock(lock_);
    result.index = writeIndex_;
    writeIndex_ = (writeIndex_ + 1) % kSlots;
    Slot& slot = (*slots_)[result.index];
    if (slot.filled) {
        result.overwrote = true;
        result.lost = slot.info;
        result.overwrites = ++overwrites_;
    } else {
        result.overwrites = overwrites_.load();
    }
    slot.info = info;
    slot.filled = true;
    return result;
}

const LineEventInfo* EventRing::Take(std::uint32_t index) {
    if (index >= kSlots) return nullptr;
    std::lock_guard lock(lock_);
    Slot& slot = (*slots_)[index];
    if (!slot.filled) return nullptr;
    (*shadow_)[index] = slot.info;
    slot.filled = false;
    slot.info = LineEventInfo{};
    slot.info.lineId = -1;
    slot.info.device = -1;
    slot.info.code = -1;
    return &(*shadow_)[index];
}

std::uint32_t EventRing::WriteIndex() const {
    std::lock_guard lock(lock_);
    return writeIndex_;
}

} // namespace zktel
