// The script and module records and their pools.
#include <hvcommon/modHvsStore.h>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvsValues.h>

#include <cmath>
#include <new>

#include <sys/mman.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define HV_LEAK_CHECKER 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define HV_LEAK_CHECKER 1
#endif
#ifdef HV_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

#ifndef HV_PROGRAM_VERSION
#define HV_PROGRAM_VERSION "5.0"
#endif

namespace hvcommon {

namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// Room for the module pool, not yet touched. Large pages are asked for where
// the system offers them, so that building a script's first records takes a
// few page faults instead of one per 4 KiB.
void* MapPool(std::size_t bytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, bytes, MADV_HUGEPAGE); // a hint: without it the pool works the same
#endif
#ifdef HV_LEAK_CHECKER
    // The leak checker does not look into mapped memory by itself: what the
    // records hold (their texts) would count as leaked.
    __lsan_register_root_region(p, bytes);
#endif
    return p;
}

void UnmapPool(void* p, std::size_t bytes) {
#ifdef HV_LEAK_CHECKER
    __lsan_unregister_root_region(p, bytes);
#endif
    ::munmap(p, bytes);
}

} // namespace

template <StoreVariant V>
HvsStore<V>::HvsStore() : sProgramVersion(HV_PROGRAM_VERSION), hvs_(kMaxHvs + 1) {
    // The module pool's memory is taken once, here; its records are built in
    // it the first time they are reached (MaterializeHvm), so that a record
    // nobody has used yet costs no memory that is touched.
    const std::size_t bytes = (static_cast<std::size_t>(kMaxHvm) + 1) * sizeof(Module);
    hvm_.bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    hvm_.memory = MapPool(hvm_.bytes);
    hvm_.records = static_cast<Module*>(hvm_.memory);
    MemStruct_Init();
}

template <StoreVariant V>
HvsStore<V>::~HvsStore() {
    for (std::size_t i = hvm_.built; i > 0; --i) hvm_.records[i - 1].~Module();
    UnmapPool(hvm_.memory, hvm_.bytes);
}

template <StoreVariant V>
void HvsStore<V>::MaterializeHvm(std::int16_t index) const {
    // A record never reached is as MemStruct_Init leaves every free record:
    // linked to the next slot, marked free, everything else empty or 0. The
    // free list therefore runs through these records exactly as if they had
    // all been built at start.
    while (hvm_.built <= static_cast<std::size_t>(index)) {
        const auto i = static_cast<std::int16_t>(hvm_.built);
        Module* m = new (hvm_.records + hvm_.built) Module;
        ++hvm_.built;
        m->iNextHvm = i == kMaxHvm ? 0 : static_cast<std::int16_t>(i + 1);
        m->iFree = -1;
    }
}

template <StoreVariant V>
HvsRecord& HvsStore<V>::Hvs(std::int16_t index) {
    if (index < 1 || index > kMaxHvs) throw ScriptValueError(kErrSubscript);
    return hvs_[static_cast<std::size_t>(index)];
}

template <StoreVariant V>
const HvsRecord& HvsStore<V>::Hvs(std::int16_t index) const {
    return const_cast<HvsStore*>(this)->Hvs(index);
}

template <StoreVariant V>
typename HvsStore<V>::Module& HvsStore<V>::Hvm(std::int16_t index) {
    if (index < 1 || index > kMaxHvm) throw ScriptValueError(kErrSubscript);
    if (static_cast<std::size_t>(index) >= hvm_.built) MaterializeHvm(index);
    return hvm_.records[index];
}

template <StoreVariant V>
const typename HvsStore<V>::Module& HvsStore<V>::Hvm(std::int16_t index) const {
    return const_cast<HvsStore*>(this)->Hvm(index);
}

template <StoreVariant V>
void HvsStore<V>::MemStruct_Init() {
    for (std::int16_t i = 1; i <= kMaxHvs; ++i) {
        HvsRecord& r = hvs_[static_cast<std::size_t>(i)];
        r.iFirstHvm = -1;
        r.iNextFreeHvs = static_cast<std::int16_t>(i + 1);
        r.iFree = -1;
    }
    hvs_[kMaxHvs].iNextFreeHvs = 0;
    iFirstFreeHvs = 1;

    // Every module record free, linked 1, 2, 3, ... (built as reached).
    for (std::size_t i = hvm_.built; i > 0; --i) hvm_.records[i - 1].~Module();
    hvm_.built = 0;
    MaterializeHvm(0);
    iFirstFreeHvm = 1;

    static const char* const names[] = {"PLAY ACTION - Volume Up",
                                        "PLAY ACTION - Volume Down",
                                        "PLAY ACTION - Speed Increase",
                                        "PLAY ACTION - Speed Decrease",
                                        "PLAY ACTION - Jump Forward",
                                        "PLAY ACTION - Jump Back",
                                        "PLAY ACTION - Jump To Start",
                                        "PLAY ACTION - Jump To End",
                                        "PLAY ACTION - Pause",
                                        "PLAY ACTION - Resume",
                                        "PLAY ACTION - Volume Reset",
                                        "PLAY ACTION - Speed Reset",
                                        "RECORD ACTION - Pause",
                                        "RECORD ACTION - Resume",
                                        "RECORD ACTION - Play Pause/Resume",
                                        "RECORD ACTION - Play Jump to Start",
                                        "RECORD ACTION - Play Jump to End",
                                        "RECORD ACTION - Play Jump Forward",
                                        "RECORD ACTION - Play Jump Back",
                                        "RECORD ACTION - Delete All After This Point",
                                        "RECORD ACTION - Approve Recording",
                                        "RECORD ACTION - Delete All Recording"};
    KeyActionNames = {};
    for (std::size_t i = 0; i < std::size(names); ++i) KeyActionNames[i + 1] = names[i];
}

template <StoreVariant V>
std::int16_t HvsStore<V>::MemStructHvs_Get() {
    if (iFirstFreeHvs <= 0) return -1;
    const std::int16_t i = iFirstFreeHvs;
    HvsRecord& r = Hvs(i);
    iFirstFreeHvs = r.iNextFreeHvs;
    r.iFree = 0;
    MemStructHvs_ClearHvs(i);
    if (iMaxHvsIdx < i) iMaxHvsIdx = i;
    return i;
}

template <StoreVariant V>
void HvsStore<V>::MemStructHvs_ClearHvs(std::int16_t index) {
    log.TraceLog(9, -1, "      MemStructHvs_ClearHvs [" + std::to_string(index) + "]");
    HvsRecord& r = Hvs(index);
    const std::int16_t free = r.iFree;
    r = HvsRecord{};
    // Every field is reset, also those a previous occupant may have set
    // (display height, start without answer, file date, closing, password).
    r.iLinesStartingHere = -1;
    r.iSuperseded = 0;
    r.iHvmCount = 0;
    r.iFirstHvm = -1;
    r.iLastHvm = -1;
    r.iFree = free;
    r.iDocIdx = -1;
    r.iModified = 0;
    r.iNextFreeHvs = -1;
    if constexpr (V == StoreVariant::Designer) r.Password = "NOTSET";
}

template <StoreVariant V>
void HvsStore<V>::MemStructHvs_Free(std::int16_t& index) {
    HvsRecord& r = Hvs(index);
    if (r.iFree != 0) return;
    MemStructHvs_ClearHvs(index);
    r.iFree = -1;
    r.iNextFreeHvs = iFirstFreeHvs;
    iFirstFreeHvs = index;
}

template <StoreVariant V>
std::int16_t HvsStore<V>::MemStructHvm_Get() {
    if (iFirstFreeHvm <= 0) return -1;
    const std::int16_t i = iFirstFreeHvm;
    // A record built just now is empty already: only its defaults are set.
    const bool fresh = static_cast<std::size_t>(i) >= hvm_.built;
    Module& m = Hvm(i);
    iFirstFreeHvm = m.iNextHvm;
    m.iNextHvm = -1;
    m.iFree = 0;
    if (fresh) {
        SetClearedDefaults(m);
        m.iBoxIdx = -1;
    } else {
        MemStructHvm_ClearHvm(i);
    }
    return i;
}

template <StoreVariant V>
void HvsStore<V>::ClearModuleDates(Module& m) {
    // Today at 00:00, and the far end of the range.
    m.dTimeSwitch_DateStart = std::floor(Clock::Now());
    if constexpr (V == StoreVariant::Designer)
        m.dTimeSwitch_DateEnd = VbDateFromParts(2099, 12, 31, 23, 59);
    else
        m.dTimeSwitch_DateEnd = VbDateFromParts(2099, 12, 12, 23, 59);
}

template <StoreVariant V>
void HvsStore<V>::MemStructHvm_ClearHvm(std::int16_t index) {
    Module& m = Hvm(index);
    const std::int16_t free = m.iFree;
    const std::int16_t next = m.iNextHvm;
    // Every field is reset, also those a previous occupant may have set
    // (box frame state, hold prompt, length rule, bridging mode): the record
    // is built anew in its place (no temporary record of 3.6 KB is built and
    // moved in).
    m.~Module();
    new (&m) Module;
    SetClearedDefaults(m);
    m.iFree = free;
    m.iBoxIdx = -1;
    m.iNextHvm = -1;
    (void)next; // a cleared record links to nothing
}

template <StoreVariant V>
void HvsStore<V>::SetClearedDefaults(Module& m) {
    m.ReplayCount = 2;
    m.ReplayPause = 5;
    m.RunMode = 1;
    m.RunWait = 1;
    m.GetNbrLen_Min = "0";
    m.GetNbrLen_Max = "0";
    m.lEmailSendRetries = 3;
    m.lEmailRetriesDelay = 10;
    m.iTimeSwitch_Type = 1;
    ClearModuleDates(m);
    m.sTimeSwitch_DaysSelected = "MoTuWeThFrSaSu";
    for (std::size_t d = 0; d < 6; ++d) {
        if constexpr (V == StoreVariant::Designer) {
            m.sDialRetry[d] = 2;
            m.sDialDelay[d] = 5;
        } else {
            m.sDialRetry[d] = "2";
            m.sDialDelay[d] = "5";
        }
    }
}

template <StoreVariant V>
void HvsStore<V>::MemStructHvm_Free(std::int16_t& index) {
    Module& m = Hvm(index);
    if (m.iFree != 0) return;
    m.iFree = -1;
    m.iNextHvm = iFirstFreeHvm;
    iFirstFreeHvm = index;
}

template <StoreVariant V>
std::int16_t HvsStore<V>::MemStructHvm_CountFree() const {
    std::int32_t n = 0;
    for (std::int16_t i = iFirstFreeHvm; i > 0 && n < kMaxHvm;) {
        // The records never reached run on to the end of the pool, linked
        // in order: they are counted without being built.
        if (static_cast<std::size_t>(i) >= hvm_.built) return static_cast<std::int16_t>(n + kMaxHvm - i + 1);
        ++n;
        i = hvm_.records[i].iNextHvm;
    }
    return static_cast<std::int16_t>(n);
}

std::string SayNbrTypeName(const std::string& name) {
    static const std::pair<const char*, const char*> table[] = {
        {"Number", "Number"},
        {"Amount Dollars", "Amount - Dollars"},
        {"Amount Cents", "Amount - Cents"},
        {"Amount Cents, Decimal Point", "Amount - Dollars and Cents"},
        {"Digits", "Digits"},
        {"Date MMDD", "Date - MMDD"},
        {"Date DDMM", "Date - DDMM"},
        {"Date MMDDHHNN", "Date & Time - MMDDHHNN"},
        {"Date DDMMHHNN", "Date & Time - DDMMHHNN"},
        {"Time HHNN", "Time am/pm - HHNN"},
        {"Time HHNN (24 hour)", "Time 24 hour - HHNN"},
    };
    for (const auto& [from, to] : table)
        if (name == from) return to;
    return "Digits";
}

template class HvsStore<StoreVariant::Engine>;
template class HvsStore<StoreVariant::Designer>;

} // namespace hvcommon
