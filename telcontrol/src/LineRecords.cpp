/*
 * Finds line records by device id, by name or by being free, closes voice channels and ticks timer
 * counters. The searches return null until Alloc has filled the chain, which keeps ownership, so a
 * returned pointer dangles after Free.
 */
#include "LineRecords.h"

#include "CodeTables.h"
#include "TraceLog.h"

namespace zktel {

// Copies the text under the lock; a caller already holding this record's non-recursive mutex must
// not call it.
std::string LineInfo::Dxxx() const {
    std::lock_guard lock(mutex);
    return strDxxx;
}

std::string LineInfo::Dti() const {
    std::lock_guard lock(mutex);
    return strDti;
}

std::string LineInfo::RouteToNetwork() const {
    std::lock_guard lock(mutex);
    return routetonetwork;
}

void CloseVoice(LineInfo& record, TraceLog& log) {
    const std::int32_t chdev = record.chdev.load();
    if (chdev < 1) return;
    if (dx_close(chdev) != 0) {
        log.Msg(Fmt("dlgc  dx_close(%s, chdev=%i) => error", record.Dxxx().c_str(), chdev));
        return;
    }
    std::int32_t closed = chdev;
    // Swaps only while chdev still holds the closed handle, so one stored meanwhile by another
    // thread survives.
    record.chdev.compare_exchange_strong(closed, -1);
    log.MsgLevel(10, chdev, Fmt("dlgc  dx_close(%s, chdev=%i) => ok", record.Dxxx().c_str(), chdev));
}

bool IsAnalogLine(const LineInfo& record) { return ContainsNoCase(record.Dti(), "dxxx"); }

bool LineInfo::Answers(std::int32_t id) const {
    return chdev.load() == id || linedev.load() == id || dtidev.load() == id || dev_GetNetworkH.load() == id ||
        dev_GetVoiceH.load() == id;
}

bool CountDown(std::atomic<std::int32_t>& counter) {
    std::int32_t value = counter.load();
    // A failed exchange reloads value, so the loop retries from the newest count: 1 becomes 0 and
    // returns true, 2 becomes 1 and returns false.
    while (value != 0) {
        if (counter.compare_exchange_weak(value, value - 1)) return value - 1 == 0;
    }
    return false;
}

void LineInfoChain::Alloc() {
    if (!records_.empty()) return;
    records_.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) records_.push_back(std::make_unique<LineInfo>(i));
}

void LineInfoChain::Free() {
    records_.clear();
    lineCount.store(0);
}

LineInfo* LineInfoChain::FindLineStruct(std::int32_t id, const char* callerTag, TraceLog* log) const {
    if (records_.empty()) {
        if (log) log->Msg("eng   FindLineStruct: hli chain not set");
        return nullptr;
    }
    // Handle 65541 is searched as 5, and 65535 as -1.
    const std::int32_t wanted = static_cast<std::int16_t>(static_cast<std::uint16_t>(id & 0xFFFF));
    for (const auto& record : records_)
        if (record->Answers(wanted)) return record.get();
    if (log) log->Msg(Fmt("eng   FindLineStruct: hli not found for id:%i (called from: %s)", wanted, callerTag));
    return nullptr;
}

// Reserves nothing: the record stays free until its kind or voice name is set.
LineInfo* LineInfoChain::FindFreeLineStruct() const {
    for (const auto& record : records_)
        if (record->iRecordKind.load() == 0 && record->Dxxx().empty()) return record.get();
    return nullptr;
}

LineInfo* LineInfoChain::FindLineStructByVoiceName(std::string_view name) const {
    // Free records have an empty voice name, so an empty search would match one of them.
    if (name.empty()) return nullptr;
    for (const auto& record : records_)
        if (record->Dxxx() == name) return record.get();
    return nullptr;
}

LineInfo* LineInfoChain::FindLineStructByNetworkName(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const auto& record : records_)
        if (record->Dti() == name) return record.get();
    return nullptr;
}

} // namespace zktel
