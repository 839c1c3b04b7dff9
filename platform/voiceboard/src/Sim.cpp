// The simulated switch: lines, calls, media and the engine thread.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "SimImpl.h"

#include <hvbase/RealTime.h>

namespace voiceboard::sim {

namespace {

// Guards gCurrent alone. The switch has its own locks, so this one is held just long enough to
// copy, swap or build the shared pointer.
std::mutex gCurrentMu;
std::shared_ptr<SwitchImpl> gCurrent;

const double kRingPeriod = 6.0; // seconds from ring to ring
const double kCidDelay = 1.0; // caller id arrives this long after the first ring
const int kSilenceLevel = 300; // mean level under which a frame is silent
// Heard audio kept per line: two minutes of a call when a far end asked for
// it, else a ring of the last two seconds (in samples).
const size_t kHeardCap = 8000 * 120;
// 8000 samples a second for two seconds make 16000 samples, so the 16-bit linear store keeps at
// most 32000 bytes in ring mode.
const size_t kHeardRing = 8000 * 2;
// RunDue adds this to each comparison, so a timer computed as a hair later than the frame it
// belongs with still counts as falling at the same moment.
const double kTimeEps = 1e-9; // simulated times this close are the same

} // namespace

// The switch is built on first use with gCurrentMu held, so two threads that arrive together get
// the same one rather than building two. Callers keep the returned pointer for as long as they use
// the switch, since Restart and Shutdown drop the global reference.
std::shared_ptr<SwitchImpl> Current() {
    std::lock_guard<std::mutex> lk(gCurrentMu);
    if (!gCurrent) gCurrent = std::make_shared<SwitchImpl>(LoadConfig());
    return gCurrent;
}

// Unlike Current, this builds nothing: the pointer is null before the first use and after
// Shutdown.
std::shared_ptr<SwitchImpl> CurrentIfAny() {
    std::lock_guard<std::mutex> lk(gCurrentMu);
    return gCurrent;
}

// The temporary pointer ends with this statement, so the reference stays valid only while
// gCurrent, or another holder, keeps the switch alive. A Restart or Shutdown may end it.
Switch& Switch::Instance() { return *Current(); }

// The old switch is moved out under the lock but dropped outside it, because its destructor joins
// the engine thread and stops the server. Its reference goes before the new switch is built.
// Another holder of the old pointer delays that destruction until it lets go.
Switch& Switch::Restart(const Config& config) {
    std::shared_ptr<SwitchImpl> old;
    {
        std::lock_guard<std::mutex> lk(gCurrentMu);
        old = std::move(gCurrent);
    }
    old.reset();
    std::lock_guard<std::mutex> lk(gCurrentMu);
    gCurrent = std::make_shared<SwitchImpl>(config);
    return *gCurrent;
}

void Switch::Shutdown() {
    // Declared outside the inner block, so the switch is destroyed at the end of the function,
    // after gCurrentMu is released. With no switch running this does nothing.
    std::shared_ptr<SwitchImpl> old;
    {
        std::lock_guard<std::mutex> lk(gCurrentMu);
        old = std::move(gCurrent);
    }
}

// The names match exactly, lower case included, and an unknown one gives nullopt rather than a
// default. AnswerName is the way back, so a new Answer needs an entry in both.
std::optional<Answer> AnswerFromName(const std::string& n) {
    static const std::map<std::string, Answer> k = {
        {"person", Answer::Person}, {"machine", Answer::Machine},       {"fax", Answer::Fax},
        {"busy", Answer::Busy},     {"noanswer", Answer::NoAnswer},     {"noringback", Answer::NoRingback},
        {"sit", Answer::Sit},       {"nodialtone", Answer::NoDialTone}, {"congestion", Answer::Congestion}};
    auto it = k.find(n);
    if (it == k.end()) return std::nullopt;
    return it->second;
}

const char* AnswerName(Answer a) {
    switch (a) {
    case Answer::Person: return "person";
    case Answer::Machine: return "machine";
    case Answer::Fax: return "fax";
    case Answer::Busy: return "busy";
    case Answer::NoAnswer: return "noanswer";
    case Answer::NoRingback: return "noringback";
    case Answer::Sit: return "sit";
    case Answer::NoDialTone: return "nodialtone";
    case Answer::Congestion: return "congestion";
    }
    // Reached only by a value outside the listed enumerators.
    return "?";
}

bool KnownCallerIdFrame(const std::string& frame) {
    return frame == "mdm" || frame == "sdm" || frame == "jclip" || frame == "none";
}

// 0 means that the name is not one of these reasons.
int WithheldReasonFromName(const std::string& name) {
    static const std::map<std::string, int> k = {{"notavailable", EDX_CLIDINFO},
                                                 {"private", EDX_CLIDPRIVATE},
                                                 {"outofarea", EDX_CLIDOUTOFAREA},
                                                 {"publicphone", EDX_CLIDPUBLICPHONE},
                                                 {"unknownplan", EDX_CLIDUNKNOWNPLAN}};
    auto it = k.find(name);
    return it == k.end() ? 0 : it->second;
}

// ------------------------------------------------------------ construction

SwitchImpl::SwitchImpl(const Config& c) : cfg_(c), start_(std::chrono::steady_clock::now()) {
    long slot = 1;
    for (int b = 1; b <= cfg_.voiceBoards; ++b) {
        for (int ch = 1; ch <= cfg_.channelsPerBoard; ++ch) {
            Voice v;
            v.name = "dxxxB" + Num(b) + "C" + Num(ch);
            v.board = b;
            v.index = ch;
            v.txSlot = slot++;
            v.parms[DXBD_R_EDGE] = ET_ROFF;
            dx_clrcap(&v.cap);
            // The index is taken before the push, when size() is still the position the new
            // element will get. The name is read here too, since the move on the next line empties
            // v.
            voiceByName_[v.name] = static_cast<int>(voices_.size());
            voices_.push_back(std::move(v));
            // The first analogBoards voice boards carry lines of their own; a channel on a later
            // board is a voice without a line. The line takes the same name as its channel, so one
            // name finds either, in its own map.
            if (b <= cfg_.analogBoards) {
                Line l;
                l.name = voices_.back().name;
                l.analog = true;
                l.board = b;
                l.index = ch;
                l.voice = static_cast<int>(voices_.size()) - 1;
                l.txSlot = slot++;
                // The two sides refer to each other by index, not by pointer, because both vectors
                // still grow here and would move their elements.
                voices_.back().line = static_cast<int>(lines_.size());
                lineByName_[l.name] = static_cast<int>(lines_.size());
                lines_.push_back(std::move(l));
            }
        }
    }
    for (int b = 1; b <= cfg_.digitalBoards; ++b) {
        Board bd;
        bd.name = "dtiB" + Num(b);
        boardByName_[bd.name] = static_cast<int>(boards_.size());
        boards_.push_back(bd);
        for (int t = 1; t <= cfg_.timeSlots; ++t) {
            Line l;
            l.name = bd.name + "T" + Num(t);
            l.analog = false;
            l.board = b;
            l.index = t;
            l.txSlot = slot++;
            lineByName_[l.name] = static_cast<int>(lines_.size());
            lines_.push_back(std::move(l));
        }
    }
    // An analog line and its voice channel hear each other, as on the board.
    for (Line& l : lines_) {
        if (l.analog) {
            l.listen = voices_[static_cast<size_t>(l.voice)].txSlot;
            voices_[static_cast<size_t>(l.voice)].listen = l.txSlot;
        }
    }
    // slot is now one past the last number given, so each slot indexes this table directly. Entry
    // 0 is never claimed, as numbering began at 1.
    slotAudio_.resize(static_cast<size_t>(slot));
    // Enough for every channel to start two plays (of two or three details) before the engine makes more.
    spareFarWanted_ = 6 * voices_.size();
    spareFarNodes_.reserve(spareFarWanted_);
    // And blocks of the log's entries, one a channel (a block holds a few).
    farBlocks_.wanted = voices_.size();
    farBlocks_.spare.reserve(farBlocks_.wanted);
    plan_.lineListen.resize(lines_.size());
    if (!cfg_.socketName.empty() && !cfg_.programFolder.empty())
        socketPath_ = TempPath(cfg_.programFolder, cfg_.socketName);
    // An ordinary thread (a far end's, the host's) that holds one of these
    // must not keep the real-time media and event threads waiting behind
    // the machine's other work.
    if (cfg_.realTimePriority && !cfg_.manualTime) {
        // Done before the engine thread and the server start, so nobody can be holding one of
        // these locks yet.
        hvbase::InheritPriority(mu_);
        hvbase::InheritPriority(evMu_);
        for (Voice& v : voices_) hvbase::InheritPriority(v.media->mu);
        for (Line& l : lines_) hvbase::InheritPriority(l.media->mu);
    }
    // On manual time the frames and timers run in Advance, on its caller's thread.
    if (!cfg_.manualTime) engine_ = std::thread([this] { EngineLoop(); });
    StartServer();
}

// The order matters: first the server, so that no new requests come in, then the engine, then an
// Advance still under way, and only then the things that frames use.
SwitchImpl::~SwitchImpl() {
    StopServer();
    {
        // Set under mu_, so the engine cannot check the flag, find it clear and begin its wait in
        // between, which would lose the wake-up below.
        std::lock_guard<std::mutex> lk(mu_);
        stopping_ = true;
    }
    engineCv_.notify_all();
    if (engine_.joinable()) engine_.join();
    {
        // A manual-time switch may be in the middle of an Advance.
        std::lock_guard<std::mutex> wait(advanceMu_);
    }
    // By now neither the engine nor an Advance runs frames, so no recorder can be writing to a
    // descriptor as it closes.
    for (auto& [fd, path] : files_) ::close(fd);
    for (char* p : chnames_) delete[] p;
    evCv_.notify_all();
}

// Simulated seconds since the start. On real time the elapsed time is divided by timeScale: at
// 0.1, three real seconds are 30 simulated ones. EngineLoop multiplies by the same factor to turn
// a due time back into a real one, so the two must change together.
double SwitchImpl::Now() const {
    if (cfg_.manualTime) return simNow_.load();
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - start_;
    return d.count() / cfg_.timeScale;
}

// Works without mu_, because the map and the vector are filled in the constructor and not added to
// later. The pointer stays good for the life of the switch; null means no such line.
Line* SwitchImpl::LineNamed(const std::string& name) {
    auto it = lineByName_.find(name);
    return it == lineByName_.end() ? nullptr : &lines_[static_cast<size_t>(it->second)];
}

const Line* SwitchImpl::LineNamed(const std::string& name) const {
    auto it = lineByName_.find(name);
    return it == lineByName_.end() ? nullptr : &lines_[static_cast<size_t>(it->second)];
}

// ------------------------------------------------------------ heard audio

BlockPool::~BlockPool() {
    // The slabs own the memory and the blocks are just addresses inside them, so each block a
    // store still holds dies here, given back or not.
    for (void* slab : slabs_) ::munmap(slab, kSlabBlocks * kBlock);
}

// Called with the pool's mu_ held. MAP_POPULATE has the pages brought in during the call, so a
// later first write to a block need not fault in the middle of a frame.
void BlockPool::AddSlab() {
    const size_t bytes = kSlabBlocks * kBlock;
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    slabs_.push_back(p);
    auto* at = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < kSlabBlocks; ++i) free_.push_back(at + i * kBlock);
}

BlockPool::Block BlockPool::Take() {
    std::lock_guard<std::mutex> lk(mu_);
    // The fallback when the engine has not kept ahead: the caller then pays for a whole slab while
    // holding the pool's lock. Keep and Fill exist to make this rare.
    if (free_.empty()) AddSlab();
    Block b = free_.back();
    free_.pop_back();
    return b;
}

// One slab at most is added, so n has to be no more than a slab's blocks for the promise to hold.
// HearFrame asks for 2 before it takes a line's lock, so that any mapping is done without that
// lock.
void BlockPool::Keep(size_t n) {
    std::lock_guard<std::mutex> lk(mu_);
    if (free_.size() < n) AddSlab();
}

void BlockPool::Give(std::vector<Block>& blocks) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        // The addresses are copied to the free list and the caller's list is then emptied, so that
        // a block never has two owners.
        free_.insert(free_.end(), blocks.begin(), blocks.end());
    }
    blocks.clear();
}

void BlockPool::Give(Block block) {
    std::lock_guard<std::mutex> lk(mu_);
    free_.push_back(block);
}

// Makes one slab a call and says whether it did. EngineLoop goes back to its due work after each
// true and calls again, so a large shortage is made up in small steps.
bool BlockPool::Fill() {
    std::lock_guard<std::mutex> lk(mu_);
    if (free_.size() >= wanted_.load()) return false;
    AddSlab();
    return true;
}

// Counts blocks made, both free and in use; since slabs are kept until the pool ends, the number
// never falls.
size_t BlockPool::Made() const {
    std::lock_guard<std::mutex> lk(mu_);
    return slabs_.size() * kSlabBlocks;
}

// begin_ and end_ are byte positions counted from the start of the first block held. Data fills
// the last block before another is taken, and a bound turns the store into a ring that keeps the
// newest bytes.
void BlockStore::Append(const void* p, size_t n, BlockPool& pool, size_t bound) {
    const uint8_t* src = static_cast<const uint8_t*>(p);
    while (n > 0) {
        size_t at = end_ % kBlock;
        // A new block is needed only when the end sits exactly on a block boundary and no block
        // lies there yet; an empty store meets this as well, at position 0.
        if (at == 0 && end_ / kBlock == blocks_.size()) blocks_.push_back(pool.Take());
        size_t k = std::min(n, kBlock - at);
        std::memcpy(blocks_[end_ / kBlock] + at, src, k);
        end_ += k;
        src += k;
        n -= k;
    }
    if (end_ - begin_ <= bound) return;
    // Say kBlock were 1000, bound 1500 and end_ 2600: begin_ becomes 1100, one block is dropped,
    // and the positions move back to 100 and 1600. The 1500 bytes kept do not move, only the list
    // of block addresses does.
    begin_ = end_ - bound;
    // Whole blocks before the first byte kept go back, the oldest first.
    size_t drop = begin_ / kBlock;
    if (drop == 0) return;
    for (size_t i = 0; i < drop; ++i) pool.Give(blocks_[i]);
    blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<long>(drop));
    // Both positions shift by the same amount, which keeps size and the place within a block
    // unchanged while the indexes match the shortened list.
    begin_ -= drop * kBlock;
    end_ -= drop * kBlock;
}

void BlockStore::Clear(BlockPool& pool) {
    pool.Give(blocks_);
    begin_ = end_ = 0;
}

// The caller provides room for end_ - begin_ bytes. The first and the last piece may be parts of a
// block; those between are whole.
void BlockStore::CopyTo(void* out) const {
    uint8_t* dst = static_cast<uint8_t*>(out);
    for (size_t at = begin_; at < end_;) {
        size_t k = std::min(kBlock - at % kBlock, end_ - at);
        std::memcpy(dst, blocks_[at / kBlock] + at % kBlock, k);
        dst += k;
        at += k;
    }
}

// ------------------------------------------------------------ engine

void SwitchImpl::At(double t, std::function<void()> fn) {
    // timers_ belongs to mu_, so callers hold it. The running number gives each timer an identity
    // of its own even when two share a time.
    timers_.push(Timer{t, timerSeq_++, std::move(fn)});
    WakeEngineFor(t);
}

void SwitchImpl::WakeEngineFor(double t) {
    // A running engine sees the change before it sleeps; a sleeping one due
    // by t anyway needs no wake (every key and play would otherwise cost the
    // engine a round of waking for nothing).
    if (engineSleepsUntil_ >= 0 && t < engineSleepsUntil_) engineCv_.notify_all();
}

// Returns the frame in which something that starts now takes part. When media was idle, the count
// is set afresh from the clock, so the engine does not run all the frames of the quiet time: with
// 20 ms frames, a start at 1.050 gives 52.5, so frame 52.
int64_t SwitchImpl::MediaStarts() {
    if (!mediaRunning_) {
        // The small addition keeps a quotient that comes out just under a whole number, through
        // rounding, from falling into the frame before.
        frameIndex_ = static_cast<int64_t>(std::floor(Now() / kFrame + 1e-6));
        mediaRunning_ = true;
    }
    WakeEngineFor(FrameTime(frameIndex_));
    return frameIndex_;
}

// Runs all that is due up to until, the earliest first, and returns whether it ran anything. At
// equal times timers go first, then the frame, then a tick, so a frame's results, set as a timer
// at its end, are applied before the next frame is planned. mu_ is held on entry and on return but
// let go in between.
bool SwitchImpl::RunDue(std::unique_lock<std::mutex>& lk, double until) {
    const double kNever = 1e300;
    // A run of timers lets the calls waiting for the lock in now and then.
    const auto kHoldAtMost = std::chrono::microseconds(200);
    auto heldSince = std::chrono::steady_clock::now();
    bool ran = false;
    while (!stopping_) {
        // Worked out anew on each pass, since a timer, or another thread while the lock was free,
        // may have started or stopped activity.
        bool media = MediaActive();
        if (!media) {
            mediaRunning_ = false;
        } else if (!mediaRunning_) {
            frameIndex_ = static_cast<int64_t>(std::floor(Now() / kFrame + 1e-6));
            mediaRunning_ = true;
        }
        double timer = timers_.empty() ? kNever : timers_.top().t;
        double frame = media ? FrameTime(frameIndex_) : kNever;
        const Ticker* ticker = NextTicker();
        const double tick = ticker ? ticker->Due() : kNever;
        if (timer <= until + kTimeEps && timer <= frame + kTimeEps && timer <= tick + kTimeEps) {
            // Moved out, not copied: a frame's hand-over carries its ends' notices.
            Timer t = std::move(const_cast<Timer&>(timers_.top()));
            timers_.pop();
            // On manual time the clock steps to the moment of the work, so that Now() inside it
            // gives the due time and not the target. It moves forward only; a timer set for the
            // past leaves it alone.
            if (cfg_.manualTime && t.t > simNow_.load()) simNow_ = t.t;
            t.fn();
            if (std::chrono::steady_clock::now() - heldSince > kHoldAtMost) {
                lk.unlock();
                std::this_thread::yield();
                lk.lock();
                heldSince = std::chrono::steady_clock::now();
            }
        } else if (frame <= until + kTimeEps && frame <= tick + kTimeEps) {
            if (cfg_.manualTime && frame > simNow_.load()) simNow_ = frame;
            RunFrame(lk, frameIndex_++);
            // RunFrame lets mu_ go while it moves audio, so the hold is counted from here.
            heldSince = std::chrono::steady_clock::now();
        } else if (tick <= until + kTimeEps) {
            RunTick(lk);
            heldSince = std::chrono::steady_clock::now();
        } else {
            break;
        }
        ran = true;
    }
    return ran;
}

// The earliest ticker; among equals the first in the list. The pointer is into tickers_ and is
// good only while mu_ stays held.
SwitchImpl::Ticker* SwitchImpl::NextTicker() {
    Ticker* first = nullptr;
    for (Ticker& t : tickers_)
        if (!first || t.Due() < first->Due()) first = &t;
    return first;
}

void SwitchImpl::RunTick(std::unique_lock<std::mutex>& lk) {
    Ticker* ticker = NextTicker();
    const double due = ticker->Due();
    if (due > simNow_.load()) simNow_ = due;
    // Counted before the lock goes, so that a look at the tickers meanwhile sees the next due time
    // and not this one again. The id, unlike the pointer, survives changes to the list.
    ++ticker->count;
    const uint64_t id = ticker->id;
    // The callback may call back into the switch, so mu_ cannot be held over it. It also has to go
    // before tickMu_ is taken: SetTick takes tickMu_ first and mu_ second, and the opposite order
    // here could deadlock.
    lk.unlock();
    {
        std::lock_guard<std::mutex> running(tickMu_);
        // Ended or replaced while the lock was let go: it does not run.
        SIM_TICKFN fn = nullptr;
        void* context = nullptr;
        {
            std::lock_guard<std::mutex> still(mu_);
            for (const Ticker& t : tickers_)
                if (t.id == id) {
                    fn = t.fn;
                    context = t.context;
                }
        }
        if (fn) {
            // Tells SetTick that a call from this thread comes from inside the callback. Locking
            // tickMu_ a second time there would deadlock.
            tickThread_.store(std::this_thread::get_id());
            fn(context);
            tickThread_.store(std::thread::id());
        }
    }
    lk.lock();
}

// Each context has one ticker: the old one is removed and, given a function and a period above
// zero, a new one added, due one period from now. A null function or a zero period just ends it.
// On real time nothing changes and the result is -1.
int SwitchImpl::SetTick(void* context, unsigned periodMs, SIM_TICKFN tick) {
    if (!cfg_.manualTime) return -1;
    // A change from within a tick runs on the ticking thread, which holds tickMu_ already.
    std::unique_lock<std::mutex> running(tickMu_, std::defer_lock);
    // From another thread this waits for a running tick to finish, so once SetTick returns the old
    // function is no longer in its context.
    if (tickThread_.load() != std::this_thread::get_id()) running.lock();
    std::lock_guard<std::mutex> lk(mu_);
    std::erase_if(tickers_, [context](const Ticker& t) { return t.context == context; });
    if (tick && periodMs > 0) {
        const double period = periodMs / 1000.0;
        // A fresh id also for a replaced ticker, so a tick already picked for the old one finds no
        // match in RunTick and is dropped.
        tickers_.push_back(Ticker{context, tick, simNow_.load() + period, period, 0, ++tickerIds_});
    }
    return 0;
}

void SwitchImpl::EngineLoop() {
    // Above the control's event thread, which takes what the frames bring.
    constexpr int kMediaPriority = 20;
    if (cfg_.realTimePriority) hvbase::RaiseThreadToRealTime(kMediaPriority);
    // Set after the attempt to raise the priority, because MediaThreadRealTime waits for this
    // before it asks how the thread runs.
    engineStarted_.store(true);
    std::unique_lock<std::mutex> lk(mu_);
    while (!stopping_) {
        // As long as something was due, look again before making spares or sleeping: the work
        // itself may have taken time or set new timers.
        if (RunDue(lk, Now())) continue;
        lk.unlock();
        // Spare blocks are mapped with mu_ free, so a call into the switch does not wait for the
        // kernel.
        bool filled = pool_.Fill();
        // The log's spares wait while events wait to be taken: the taker
        // would meet their making at the log's lock and the heap's.
        if (!EventsWaiting()) filled = FillSpareFarNodes() || filled;
        if (filled) LetTakerRun();
        lk.lock();
        if (filled) continue; // what fell due meanwhile first, then the next blocks
        // A stop asked for while the lock was let go has already notified:
        // waiting now would wait for ever.
        if (stopping_) break;
        // Taken from the timers and the media as they are now, so work added while the lock was
        // free is included. If it is already due, wait_until returns at once.
        double wake = kNothingDue;
        if (!timers_.empty()) wake = timers_.top().t;
        if (MediaActive()) wake = std::min(wake, FrameTime(frameIndex_));
        engineSleepsUntil_ = wake;
        engineWakes_.store(wake);
        engineCpu_.store(sched_getcpu());
        if (wake >= kNothingDue) {
            engineCv_.wait(lk);
        } else {
            auto real = start_ +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(wake * cfg_.timeScale));
            // Waking early does no harm: the loop asks RunDue again, finds nothing due and sleeps
            // once more.
            engineCv_.wait_until(lk, real);
        }
        // Marks the engine awake again, so At and MediaStarts skip notifications it would not
        // need.
        engineSleepsUntil_ = -1;
        engineWakes_.store(kNothingDue);
    }
}

// On manual time there is no engine thread to wait for, and the loop ends at once.
bool SwitchImpl::MediaThreadRealTime() {
    while (engine_.joinable() && !engineStarted_.load()) std::this_thread::yield();
    return hvbase::RunsInRealTime(engine_);
}

// Runs the manual clock forward on the caller's thread and returns an empty string on success.
// With media active and the next frame at 1.00, an advance from 1.00 by 0.05 runs the frames at
// 1.00, 1.02 and 1.04 and leaves the clock at 1.05; the results of the last, due at 1.06, wait for
// the next call.
std::string SwitchImpl::Advance(double seconds) {
    if (!cfg_.manualTime) return "the switch runs on real time";
    // Written as a negation so that a NaN is refused too. One call covers a day of 86400 seconds
    // at most.
    if (!(seconds >= 0) || seconds > 86400) return "bad time";
    // One advance at a time: RunDue lets mu_ go between pieces of work, and a second caller could
    // otherwise get in and move the clock as well.
    std::lock_guard<std::mutex> one(advanceMu_);
    std::unique_lock<std::mutex> lk(mu_);
    double target = simNow_.load() + seconds;
    RunDue(lk, target);
    // The work may have ended before the target, or there was none; the rest of the time passes
    // here.
    if (target > simNow_.load()) simNow_ = target;
    return "";
}

// ------------------------------------------------------------ events

void SwitchImpl::Post(Event e) {
    auto p = std::make_shared<Event>(std::move(e));
    bool waiting = false;
    {
        std::lock_guard<std::mutex> lk(evMu_);
        // Numbered under evMu_ together with the push, so handles rise in queue order.
        p->handle = nextEvent_++;
        queue_.push_back(p);
        // A taker that is not waiting takes this with the rest of the queue
        // before it waits again: only a waiting one is woken.
        waiting = eventWaiters_ > 0;
        if (waiting) PullTaker();
    }
    if (waiting) evCv_.notify_one();
}

// Sends a whole frame's results with one hold of each lock and one round of waking. The far-end
// log is written first and the host's events queued after, both in the order of the list. The
// notices are emptied by this and cannot be sent twice.
void SwitchImpl::SendNotices(std::vector<Notice*>& notices) {
    std::erase_if(notices, [](const Notice* n) { return !n->filled; });
    if (notices.empty()) return;
    {
        std::lock_guard<std::mutex> lk(farMu_);
        const double now = Now();
        for (Notice* n : notices) {
            n->far.seq = ++farSeq_;
            n->far.time = now;
            far_.push_back(std::move(n->far));
        }
        // A batch can pass the limit by more than one entry, hence a loop where KeepFar needs one
        // check.
        while (far_.size() > kFarEventsKept) {
            EndFarEntry(far_.front());
            far_.pop_front();
        }
    }
    farCv_.notify_all();
    bool waiting = false;
    {
        std::lock_guard<std::mutex> lk(evMu_);
        for (Notice* n : notices) {
            if (n->event->dev == 0) continue; // nobody has the channel open: the board drops it
            n->event->handle = nextEvent_++;
            queue_.push_back(std::move(n->event));
        }
        waiting = eventWaiters_ > 0;
        if (waiting) PullTaker();
    }
    if (waiting) evCv_.notify_one();
}

void SwitchImpl::PostVoice(Voice& v, long type, const void* data, size_t len) {
    int h = VoicePrimary(v);
    if (h == 0) return; // nobody has the channel open: the board drops it
    Event e;
    e.dev = h;
    e.type = type;
    // The bytes are copied into the event, so the caller's data need only last for this call. Null
    // data or zero length gives an event without data.
    if (data && len) e.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
    Post(std::move(e));
}

void SwitchImpl::PostCst(Voice& v, unsigned short event, unsigned short data) {
    DX_CST cst{event, data};
    PostVoice(v, TDX_CST, &cst, sizeof cst);
}

namespace {

// The call-control library's own value of a disconnect: the network's
// release cause (normal clearing, user busy, ...); else the result itself.
long CallControlValue(long type, int result) {
    // Only a disconnect is translated. A busy far end thus arrives with GCRV_BUSY as the result
    // and 17 as ccValue, while for other events both hold the same number.
    if (type != GCEV_DISCONNECTED) return result;
    switch (result) {
    case GCRV_NORMAL: return 16;
    case GCRV_BUSY: return 17;
    case GCRV_NOANSWER: return 19;
    case GCRV_REJECT: return 21;
    case GCRV_CONGESTION: return 42;
    default: return result;
    }
}

} // namespace

void SwitchImpl::PostGc(Line& l, long type, int result, const std::string& msg) {
    // A time slot nobody has opened has no one to tell, so the event is dropped and not kept for a
    // later open.
    if (l.gcHandle == 0) return;
    Event e;
    e.dev = l.gcHandle;
    e.type = type;
    e.gc = true;
    e.linedev = l.gcHandle;
    e.crn = l.crn;
    e.usrattr = l.usrattr;
    e.result = result;
    e.ccValue = CallControlValue(type, result);
    e.resultMsg = msg;
    Post(std::move(e));
}

void SwitchImpl::Far(const std::string& channel, const std::string& event, std::map<std::string, std::string> details) {
    {
        // Numbering the entry and adding it to the log share one hold of farMu_. FarAfter searches
        // by number and needs the log in rising order.
        std::lock_guard<std::mutex> lk(farMu_);
        FarEvent f = FarEntry(channel, event);
        f.details = std::move(details);
        KeepFar(std::move(f));
    }
    farCv_.notify_all();
}

// The form for frequent entries: the details go into map nodes made beforehand, so that little is
// allocated while farMu_ is held. The keys and values are copied, so views into temporaries are
// fine.
void SwitchImpl::Far(const std::string& channel, const char* event,
                     std::initializer_list<std::pair<const char*, std::string_view>> details) {
    {
        std::lock_guard<std::mutex> lk(farMu_);
        FarEvent f = FarEntry(channel, event);
        for (const auto& [key, value] : details) {
            // Out of spares, the entry makes its own nodes; this is slower but gives the same
            // result.
            if (spareFarNodes_.empty()) {
                f.details.emplace(key, value);
                continue;
            }
            FarDetails::node_type node = std::move(spareFarNodes_.back());
            spareFarNodes_.pop_back();
            // A node's key can be changed only while it is outside a map, which is why it is set
            // before the insert.
            node.key() = key;
            node.mapped() = value;
            f.details.insert(std::move(node));
        }
        KeepFar(std::move(f));
    }
    farCv_.notify_all();
}

FarEvent SwitchImpl::FarEntry(const std::string& channel, std::string_view event) {
    FarEvent f;
    f.seq = ++farSeq_;
    f.time = Now();
    f.channel = channel;
    f.event = event;
    return f;
}

void SwitchImpl::KeepFar(FarEvent&& f) {
    far_.push_back(std::move(f));
    if (far_.size() > kFarEventsKept) {
        EndFarEntry(far_.front());
        far_.pop_front();
    }
}

void SwitchImpl::EndFarEntry(FarEvent& f) {
    // The nodes of a dropped entry are kept for new ones up to the wanted number; those beyond it
    // are freed with the entry. Callers hold farMu_.
    while (!f.details.empty() && spareFarNodes_.size() < spareFarWanted_)
        spareFarNodes_.push_back(f.details.extract(f.details.begin()));
}

// Tops up the spare nodes and log blocks, at most 64 of each a call. True means that a batch was
// made and more may be needed; false that both stocks are full.
bool SwitchImpl::FillSpareFarNodes() {
    constexpr size_t kBatch = 64;
    size_t elements = 0;
    bool nodes = false, blocks = false;
    {
        std::lock_guard<std::mutex> lk(farMu_);
        nodes = spareFarNodes_.size() < spareFarWanted_;
        // The size of a log block is not known until elements is set; while it is 0, only nodes
        // are made.
        elements = farBlocks_.elements;
        blocks = elements > 0 && farBlocks_.spare.size() < farBlocks_.wanted;
    }
    if (!nodes && !blocks) return false;
    // Made without the lock, and written, so that their pages are present
    // when an entry takes them.
    FarDetails made;
    // The numbers serve only as distinct keys. A map drops a repeated key, so equal ones would
    // yield a single node and not 64.
    if (nodes)
        for (size_t i = 0; i < kBatch; ++i) made.emplace(Num(static_cast<long>(i)), std::string());
    std::vector<void*> madeBlocks;
    if (blocks)
        for (size_t i = 0; i < kBatch; ++i) {
            madeBlocks.push_back(::operator new(elements * sizeof(FarEvent)));
            std::memset(madeBlocks.back(), 0, elements * sizeof(FarEvent));
        }
    {
        std::lock_guard<std::mutex> lk(farMu_);
        // Checked again under the lock, since dropped entries may have refilled the stock in the
        // meantime.
        while (!made.empty() && spareFarNodes_.size() < spareFarWanted_)
            spareFarNodes_.push_back(made.extract(made.begin()));
        while (!madeBlocks.empty() && farBlocks_.spare.size() < farBlocks_.wanted) {
            farBlocks_.spare.push_back(madeBlocks.back());
            madeBlocks.pop_back();
        }
    }
    for (void* p : madeBlocks) ::operator delete(p); // more than were wanted meanwhile
    return true;
}

SwitchImpl::FarLog::const_iterator SwitchImpl::FarAfter(uint64_t seq) const {
    // The first entry numbered above seq: with 5 to 9 in the log and seq 7, the one numbered 8. If
    // the following entries have been dropped already, it is the oldest one still kept. The caller
    // holds farMu_, and the iterator is good only as long.
    return std::upper_bound(far_.begin(), far_.end(), seq, [](uint64_t s, const FarEvent& f) { return s < f.seq; });
}

// Returns copies, which stay good after later entries push these out of the log. An empty channel
// name matches all channels.
std::vector<FarEvent> SwitchImpl::FarEvents(uint64_t after, const std::string& channel) const {
    std::lock_guard<std::mutex> lk(farMu_);
    std::vector<FarEvent> out;
    for (auto it = FarAfter(after); it != far_.end(); ++it)
        if (channel.empty() || it->channel == channel) out.push_back(*it);
    return out;
}

std::optional<FarEvent> SwitchImpl::WaitFarEvent(uint64_t after, const std::string& channel, const std::string& event,
                                                 std::chrono::milliseconds timeout) const {
    // A fixed end time, so that entries which do not match cannot stretch the wait by starting it
    // over.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lk(farMu_);
    uint64_t scanned = after;
    while (true) {
        // The log is read before any waiting, so a match already present is found even with a zero
        // timeout. Both filters are optional: an empty one matches everything.
        for (auto it = FarAfter(scanned); it != far_.end(); ++it)
            if ((channel.empty() || it->channel == channel) && (event.empty() || it->event == event)) return *it;
        // The next pass begins after what was just read. Without this the wait's condition would
        // stay true and the loop would spin over the same entries.
        scanned = std::max(scanned, farSeq_);
        if (farCv_.wait_until(lk, deadline, [&] { return farSeq_ > scanned; })) continue;
        return std::nullopt;
    }
}

// Taken before an action and passed as after to WaitFarEvent, this number limits the wait to what
// the action brings about.
uint64_t SwitchImpl::LastFarSeq() const {
    std::lock_guard<std::mutex> lk(farMu_);
    return farSeq_;
}

// ------------------------------------------------------------ handles, errors

int SwitchImpl::NewHandle(Kind k, int idx) {
    // Handles begin at 1, which leaves 0 to mean that nothing is open, as PostVoice and PostGc
    // take it. The next is one above the highest in use, so a closed highest handle can be given
    // out again.
    int h = 1;
    if (!devs_.empty()) h = devs_.rbegin()->first + 1;
    devs_[h] = Dev{k, idx, 0, ""};
    return h;
}

Dev* SwitchImpl::DevOf(int h) {
    auto it = devs_.find(h);
    return it == devs_.end() ? nullptr : &it->second;
}

// Null either for a handle that is not a voice channel or for a failure asked for with FailNext.
// Only the second leaves an error on the handle.
Voice* SwitchImpl::VoiceOf(int h, const char* fn) {
    Dev* d = DevOf(h);
    if (!d || d->kind != Kind::Voice) return nullptr;
    Voice* v = &voices_[static_cast<size_t>(d->idx)];
    if (Injected(h, v->name, fn)) return nullptr;
    return v;
}

void SwitchImpl::SetErr(int h, long err, const std::string& msg) {
    // An error on an unknown handle has nowhere to go and is dropped.
    if (Dev* d = DevOf(h)) {
        d->lastErr = err;
        d->lastMsg = msg;
    }
}

bool SwitchImpl::Injected(int h, const std::string& device, const char* fn) {
    if (inject_.empty()) return false; // the common case: no keys to build
    // The device's own entry is tried first, then the one under an empty device name, which fits
    // any device. An entry found is erased, so each fails one call only.
    for (const std::string& key : {device, std::string()}) {
        auto it = inject_.find({key, fn});
        if (it != inject_.end()) {
            SetErr(h, it->second, std::string(fn) + " failed (injected)");
            inject_.erase(it);
            return true;
        }
    }
    return false;
}

void SwitchImpl::FailNext(const std::string& device, const std::string& function, long error) {
    std::lock_guard<std::mutex> lk(mu_);
    // A second request for the same device and function replaces the first; the two do not add up.
    inject_[{device, function}] = error;
}

// ------------------------------------------------------------ far end API

std::string SwitchImpl::OfferCall(const std::string& channel, const Offer& offer) {
    // Puts a call on a free line and returns an empty string, or says why it could not. The
    // ringing itself comes later through timers: an analog line rings its voice channel, a digital
    // one gets an offer event and a time limit.
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(channel);
    if (it == lineByName_.end()) return "no such line " + channel;
    Line& l = lines_[static_cast<size_t>(it->second)];
    if (l.call != CallState::None || l.offhook) return "line busy";
    l.offer = offer;
    l.ringsDone = 0;
    l.cidReady = false;
    l.pbxDisplay = offer.pbxDisplay;
    l.call = CallState::InRinging;
    // Each call gets a new epoch, and the timers carry the number they were set under. A timer
    // left from an earlier call finds a different number and does nothing.
    uint64_t epoch = ++l.epoch;
    if (l.analog) {
        AfterSim(0.1, [this, &l, epoch] { ScheduleRing(l, epoch); });
    } else {
        // Stays pending until DeliverOffer can pass it on; SetBlocked tries again when the time
        // slot is unblocked.
        l.offerPending = true;
        DeliverOffer(l);
        // A digital line does not ring audibly, so its offer is timed as if it did: three rings
        // give 18 seconds, and zero or fewer count as one.
        AfterSim(kRingPeriod * std::max(1, offer.rings), [this, &l, epoch] {
            if (l.epoch != epoch || l.call != CallState::InRinging) return;
            LineGone(l, "noanswer");
        });
    }
    return "";
}

// Runs once a ring and sets the timer for the next. With two rings the offer at 0 rings at 0.1 and
// 6.1 and gives up at 12.1, a full period after the last ring. It stops when the line is answered
// or the call has changed.
void SwitchImpl::ScheduleRing(Line& l, uint64_t epoch) {
    if (l.epoch != epoch || l.call != CallState::InRinging || l.offhook) return;
    if (l.ringsDone >= std::max(1, l.offer.rings)) {
        LineGone(l, "noanswer");
        return;
    }
    ++l.ringsDone;
    l.ringingNow = true;
    Voice& v = voices_[static_cast<size_t>(l.voice)];
    PostCst(v, DE_RINGS, 0);
    Far(l.name, "ringing", {{"ring", Num(l.ringsDone)}});
    // The bell sounds for two of the six seconds; ringingNow is false in the pause between rings.
    AfterSim(2.0, [&l, epoch] {
        if (l.epoch == epoch) l.ringingNow = false;
    });
    if (l.ringsDone == 1)
        AfterSim(kCidDelay, [&l, epoch] {
            if (l.epoch == epoch) l.cidReady = true;
        });
    AfterSim(kRingPeriod, [this, &l, epoch] { ScheduleRing(l, epoch); });
}

// The far end is gone (it hung up or gave up ringing).
void SwitchImpl::LineGone(Line& l, const std::string& why) {
    // The state before the change decides below which events go out.
    CallState was = l.call;
    // Makes the call's remaining timers void, among them the next ring and the caller id.
    ++l.epoch;
    l.ringingNow = false;
    ClearUplink(l);
    if (l.analog) {
        if (l.offhook) {
            // The host still holds the line off hook, so it is not idle yet: FarGone keeps
            // OfferCall from placing a new call on it.
            l.call = CallState::FarGone;
            l.loopCurrent = false;
            // A call that was up, or ringing at the far end, shows its end as a drop in loop
            // current. An activity that asked to stop on that ends with it, after the event is
            // posted.
            if (was == CallState::InConnected || was == CallState::OutConnected || was == CallState::OutRinging) {
                Voice& v = voices_[static_cast<size_t>(l.voice)];
                PostCst(v, DE_LCOF, 0);
                if (v.act != Act::Idle && v.term.lcoff) EndActivity(v, TM_LCOFF);
            }
        } else {
            l.call = CallState::None;
        }
    } else {
        // An offer the host has a call reference for ends in a disconnect event, and the line
        // stays FarGone. With no reference there is nothing the host could release, so the line is
        // free at once.
        if (was == CallState::InRinging && !l.offerPending && l.crn == 0) {
            l.call = CallState::None;
        } else if (l.crn != 0) {
            l.call = CallState::FarGone;
            l.gcState = GCST_DISCONNECTED;
            PostGc(l, GCEV_DISCONNECTED, why == "busy" ? GCRV_BUSY : GCRV_NORMAL, why);
        } else {
            l.call = CallState::None;
        }
        l.offerPending = false;
    }
    Far(l.name, "disconnected", {{"by", "far"}, {"reason", why}});
    CallEnded(l);
}

void SwitchImpl::CallEnded(Line& l) {
    LineMedia& m = *l.media;
    // Taken with mu_ held, and the pool's lock is taken inside it. This order of mu_, then a media
    // lock, then the pool has to be kept: code that holds a media lock must not ask for mu_.
    std::lock_guard<std::mutex> lk(m.mu);
    // WantHeard lasts for one call, so the request goes even if KeepHeard spares the audio itself.
    m.wantHeard = false;
    if (m.keepHeard) return;
    m.heard = Heard{};
    m.heardBytes.Clear(pool_);
    m.heardLinear.Clear(pool_);
    m.heardMixed = false;
}

void Uplink::Append(const int16_t* p, size_t n) {
    // What was taken goes first: the rest moves to the front, in place.
    if (at_ > 0) {
        // Keeps the buffer from growing without end when sounds are added while earlier ones are
        // still being played out.
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<long>(at_));
        at_ = 0;
    }
    samples_.insert(samples_.end(), p, p + n);
}

// Gives at most what is there and returns the count; filling the rest of the frame is up to the
// caller.
size_t Uplink::Take(int16_t* out, size_t n) {
    n = std::min(n, size());
    std::copy_n(samples_.data() + at_, n, out);
    at_ += n;
    // All taken: the buffer stays for what the far end sends next (the end
    // of the call lets a long sound's go).
    if (empty()) {
        samples_.clear();
        at_ = 0;
    }
    return n;
}

void Uplink::Clear() {
    // A long sound's buffer goes; a few keys' stays for the next call's.
    constexpr size_t kKept = 1 << 16;
    // 65536 samples are a little over eight seconds at 8000 a second. clear() alone keeps the
    // memory, so a larger buffer is swapped with an empty one to free it.
    if (samples_.capacity() > kKept)
        std::vector<int16_t>().swap(samples_);
    else
        samples_.clear();
    at_ = 0;
}

void SwitchImpl::AppendUplink(Line& l, const std::vector<int16_t>& samples) {
    if (samples.empty()) return;
    LineMedia& m = *l.media;
    std::lock_guard<std::mutex> lk(m.mu);
    // uplinkBusy_ counts lines with audio waiting, so it goes up only on the step from empty to
    // not empty. ClearUplink and UplinkFrame take it down on the way back. Empty input has already
    // returned, as it would count a line that has nothing.
    if (m.uplink.empty()) ++uplinkBusy_;
    m.uplink.Append(samples.data(), samples.size());
}

void SwitchImpl::ClearUplink(Line& l) {
    LineMedia& m = *l.media;
    std::lock_guard<std::mutex> lk(m.mu);
    if (!m.uplink.empty()) --uplinkBusy_;
    m.uplink.Clear();
}

void SwitchImpl::FarHangUpAnalog(Line& l) { LineGone(l, "hangup"); }

std::string SwitchImpl::HangUp(const std::string& channel) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(channel);
    if (it == lineByName_.end()) return "no such line " + channel;
    Line& l = lines_[static_cast<size_t>(it->second)];
    if (l.call == CallState::None || l.call == CallState::FarGone) return "no call";
    // Closes a record that has no outcome yet with the planned answer. SIZE_MAX marks a line
    // without a record and must be tested first, as it is no index.
    if (l.callRecord != SIZE_MAX && calls_[l.callRecord].outcome.empty()) EndCallRecord(l, AnswerName(l.current.how));
    LineGone(l, "hangup");
    return "";
}

std::string SwitchImpl::SetNextAnswer(const std::string& channel, const AnswerPlan& plan) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(channel);
    if (it == lineByName_.end()) return "no such line " + channel;
    // Replaces a plan set earlier; only the latest one is kept.
    lines_[static_cast<size_t>(it->second)].next = plan;
    return "";
}

std::string SwitchImpl::SendDigits(const std::string& channel, const std::string& keys) {
    std::lock_guard<std::mutex> lk(mu_);
    Line* l = LineNamed(channel);
    if (!l) return "no such line " + channel;
    if (l->call != CallState::InConnected && l->call != CallState::OutConnected) return "no call connected";
    // All keys are checked before the first is sent, so a wrong one in the middle leaves nothing
    // half done.
    for (char k : keys) {
        int lo, hi;
        if (!audio::DtmfFrequencies(k, lo, hi)) return std::string("not a key: ") + k;
    }
    for (char k : keys) {
        int lo, hi;
        audio::DtmfFrequencies(k, lo, hi);
        // Each key's tone is made once and kept under its pair of frequencies; mu_ guards the
        // table.
        std::vector<int16_t>& tone = dtmfTones_[{lo, hi}];
        if (tone.empty()) {
            audio::Tone(lo, hi, 8000, 0, 800, tone);
            // 800 samples of tone and 400 of silence, so 100 ms and 50 ms. The gap separates two
            // equal keys, which would otherwise run together as one long tone.
            tone.resize(1200, 0);
        }
        AppendUplink(*l, tone);
        OnDigit(*l, k);
    }
    if (!keys.empty()) MediaStarts();
    return "";
}

// A key the far end pressed reaches the voice channels that listen to its
// line at once (the tone itself travels with the audio).
void SwitchImpl::OnDigit(Line& l, char key) {
    for (Voice& v : voices_)
        if (v.listen == l.txSlot) DeliverDigitToVoice(v, key);
}

void SwitchImpl::DeliverDigitToVoice(Voice& v, char key) {
    // The buffer holds 31 keys. A further one is not stored but is still reported, and still
    // counts towards ending a play or recording.
    if (v.digbuf.size() < 31) v.digbuf.push_back(key);
    PostCst(v, DE_DIGITS, static_cast<unsigned char>(key));
    if (v.act != Act::Play && v.act != Act::Record) return;
    ++v.digitsThisAct;
    // The place in this string is the bit number in digMask: key 1 is bit 1, key 0 is bit 10
    // (1024) and # is bit 12 (4096).
    static const char* kMaskKeys = "D1234567890*#ABC";
    const char* p = std::strchr(kMaskKeys, key == 'd' ? 'D' : key);
    unsigned bit = p ? (1u << (p - kMaskKeys)) : 0;
    // The mask goes before the count: with maxDigits 4 and # in the mask, a # as fourth key ends
    // the activity with TM_DIGIT, any key outside the mask with TM_MAXDTMF.
    if (v.term.digMask & bit) {
        EndActivity(v, TM_DIGIT);
    } else if (v.term.maxDigits > 0 && v.digitsThisAct >= v.term.maxDigits) {
        EndActivity(v, TM_MAXDTMF);
    }
}

std::string SwitchImpl::SendAudioFile(const std::string& channel, const std::string& path) {
    Line* l = LineNamed(channel);
    if (!l) return "no such line " + channel;
    std::vector<int16_t> s;
    std::string why;
    // The file is read and queued before mu_ is taken, so a slow disk does not hold up the switch.
    // The lock is needed only to start the media.
    if (!audio::LoadAudioFile(path, s, why)) return why;
    AppendUplink(*l, s);
    std::lock_guard<std::mutex> lk(mu_);
    MediaStarts();
    return "";
}

std::string SwitchImpl::SendSilence(const std::string& channel, double seconds) {
    Line* l = LineNamed(channel);
    if (!l) return "no such line " + channel;
    // The negated test refuses NaN as well, which must not reach the conversion to a sample count.
    if (!(seconds >= 0) || seconds > 3600) return "bad length";
    AppendUplink(*l, std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 0));
    std::lock_guard<std::mutex> lk(mu_);
    MediaStarts();
    return "";
}

std::string SwitchImpl::SendTone(const std::string& channel, int frequency, double seconds) {
    Line* l = LineNamed(channel);
    if (!l) return "no such line " + channel;
    // The frequency has to stay under 4000, half the sampling rate of 8000, above which a tone
    // cannot be represented.
    if (!(seconds >= 0) || seconds > 3600 || frequency <= 0 || frequency >= 4000) return "bad tone";
    std::vector<int16_t> t;
    audio::Tone(frequency, 0, 8000, 0, static_cast<size_t>(seconds * 8000), t);
    AppendUplink(*l, t);
    std::lock_guard<std::mutex> lk(mu_);
    MediaStarts();
    return "";
}

std::string SwitchImpl::RaiseAlarm(const std::string& device, long alarmNumber, const std::string& name) {
    std::lock_guard<std::mutex> lk(mu_);
    std::vector<Line*> targets;
    // The name may be one time slot or a whole board, which stands for all its time slots. An
    // analog line's name fits neither and is refused.
    if (auto it = lineByName_.find(device);
        it != lineByName_.end() && !lines_[static_cast<size_t>(it->second)].analog) {
        targets.push_back(&lines_[static_cast<size_t>(it->second)]);
    } else if (boardByName_.count(device)) {
        for (Line& l : lines_)
            if (!l.analog && ("dtiB" + Num(l.board)) == device) targets.push_back(&l);
    } else {
        return "no such digital device " + device;
    }
    for (Line* l : targets) {
        // Time slots that are not open are passed over, but the far-end log gets its one entry
        // below in any case.
        if (l->gcHandle == 0) continue;
        Event e;
        e.dev = l->gcHandle;
        e.type = GCEV_ALARM;
        e.gc = true;
        e.linedev = l->gcHandle;
        e.usrattr = l->usrattr;
        e.alarmNumber = alarmNumber;
        e.alarmName = name;
        e.result = GCRV_ALARM;
        Post(std::move(e));
    }
    Far(device, "alarm", {{"number", Num(alarmNumber)}, {"name", name}});
    return "";
}

std::string SwitchImpl::SetBlocked(const std::string& timeslot, bool blocked) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(timeslot);
    if (it == lineByName_.end() || lines_[static_cast<size_t>(it->second)].analog)
        return "no such time slot " + timeslot;
    Line& l = lines_[static_cast<size_t>(it->second)];
    // Setting the state it already has posts no event and writes no entry.
    if (l.blocked == blocked) return "";
    l.blocked = blocked;
    PostGc(l, blocked ? GCEV_BLOCKED : GCEV_UNBLOCKED);
    Far(l.name, blocked ? "blocked" : "unblocked");
    // An offer held back by the block is delivered now, after the host has been told that the time
    // slot is usable again.
    if (!blocked && l.offerPending) DeliverOffer(l);
    return "";
}

std::string SwitchImpl::RaiseFatalError(const std::string& timeslot, int resultValue) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(timeslot);
    if (it == lineByName_.end() || lines_[static_cast<size_t>(it->second)].analog)
        return "no such time slot " + timeslot;
    Line& l = lines_[static_cast<size_t>(it->second)];
    // Unlike RaiseAlarm this refuses a time slot that is not open, since PostGc would drop the
    // event without a word.
    if (l.gcHandle == 0) return "time slot " + timeslot + " is not open";
    PostGc(l, GCEV_FATALERROR, resultValue, "");
    Far(l.name, "fatalerror", {{"result", Num(resultValue)}});
    return "";
}

std::string SwitchImpl::RaiseChannelStatus(const std::string& line, unsigned short change, unsigned short datum) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(line);
    if (it == lineByName_.end()) return "no such line " + line;
    const Line& l = lines_[static_cast<size_t>(it->second)];
    if (l.voice < 0) return "line " + line + " has no voice channel";
    PostCst(voices_[static_cast<size_t>(l.voice)], change, datum);
    return "";
}

void SwitchImpl::NoCrnNext(const std::string& timeslot) {
    std::lock_guard<std::mutex> lk(mu_);
    // A set, so asking twice before it is used counts once. The name is not checked here.
    noCrnNext_.insert(timeslot);
}

bool SwitchImpl::NoCrnTaken(long linedev) {
    const Line* l = GcLineOf(linedev);
    // Asking uses the mark up: erase reports whether there was one, so just the first call after
    // NoCrnNext returns true.
    return l && noCrnNext_.erase(l->name) > 0;
}

std::string SwitchImpl::SetDChannel(const std::string& board, bool up) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = boardByName_.find(board);
    if (it == boardByName_.end()) return "no such board " + board;
    Board& b = boards_[static_cast<size_t>(it->second)];
    // The state is kept even when the board is not open; only the event needs a handle.
    b.dchannelUp = up;
    if (b.gcHandle) {
        Event e;
        e.dev = b.gcHandle;
        e.type = GCEV_D_CHAN_STATUS;
        e.gc = true;
        e.linedev = b.gcHandle;
        e.usrattr = b.usrattr;
        Post(std::move(e));
    }
    Far(board, up ? "dchannel-up" : "dchannel-down");
    return "";
}

// ------------------------------------------------------------ what happened

std::vector<CallRecord> SwitchImpl::CallLog() const {
    std::lock_guard<std::mutex> lk(mu_);
    return calls_;
}

// The transmitter of a bus slot, as Lines() names it (mu_ held).
static std::string SlotOwner(const SwitchImpl& s, long slot) {
    // Each slot has one transmitter, so the first match is the answer. A negative slot means
    // listening to nothing and gives an empty name.
    if (slot < 0) return "";
    for (const Voice& v : s.voices_)
        if (v.txSlot == slot) return "voice " + v.name;
    for (const Line& l : s.lines_)
        if (l.txSlot == slot) return "line " + l.name;
    return "";
}

std::vector<LineInfo> SwitchImpl::Lines() const {
    std::lock_guard<std::mutex> lk(mu_);
    std::vector<LineInfo> out;
    for (const Line& l : lines_) {
        LineInfo i;
        i.hears = SlotOwner(*this, l.listen);
        if (l.voice >= 0) i.voiceHears = SlotOwner(*this, voices_[static_cast<size_t>(l.voice)].listen);
        i.channel = l.name;
        i.analog = l.analog;
        // An analog line is opened through its voice channel, a digital one through call control,
        // so the two keep their open state in different places.
        i.open = l.analog ? !voices_[static_cast<size_t>(l.voice)].handles.empty() : l.gcHandle != 0;
        i.hook = l.offhook ? "off" : "on";
        switch (l.call) {
        case CallState::None: i.state = "idle"; break;
        case CallState::InRinging: i.state = "ringing"; break;
        case CallState::InConnected:
        case CallState::OutConnected: i.state = "connected"; break;
        case CallState::OutDialling: i.state = "dialling"; break;
        case CallState::OutRinging: i.state = "calling"; break;
        case CallState::FarGone: i.state = "disconnected"; break;
        }
        out.push_back(i);
    }
    return out;
}

Heard SwitchImpl::HeardAudio(const std::string& channel) const {
    const Line* l = LineNamed(channel);
    if (!l) return {};
    LineMedia& m = *l->media;
    std::lock_guard<std::mutex> lk(m.mu);
    // The format fields are copied from heard, while the bytes themselves live in the block store
    // and are put together for the caller.
    Heard h = m.heard;
    h.bytes = m.heardBytes.Copy<uint8_t>();
    return h;
}

void SwitchImpl::ClearHeard(const std::string& channel) {
    Line* l = LineNamed(channel);
    if (!l) return;
    LineMedia& m = *l->media;
    std::lock_guard<std::mutex> lk(m.mu);
    m.heard = Heard{};
    m.heardBytes.Clear(pool_);
    m.heardLinear.Clear(pool_);
    m.heardMixed = false;
}

std::string SwitchImpl::KeepHeard(const std::string& channel, bool keep) {
    Line* l = LineNamed(channel);
    if (!l) return "no such line " + channel;
    std::lock_guard<std::mutex> lk(l->media->mu);
    // This holds from call to call until it is switched off, where WantHeard ends with the call.
    l->media->keepHeard = keep;
    return "";
}

std::string SwitchImpl::WantHeard(const std::string& channel) {
    Line* l = LineNamed(channel);
    if (!l) return "no such line " + channel;
    std::lock_guard<std::mutex> lk(l->media->mu);
    l->media->wantHeard = true;
    return "";
}

std::string SwitchImpl::SaveHeard(const std::string& channel, const std::string& wavPath) const {
    const Line* l = LineNamed(channel);
    if (!l) return "no such line " + channel;
    std::vector<uint8_t> data;
    hvaudio::Format f;
    {
        LineMedia& m = *l->media;
        std::lock_guard<std::mutex> lk(m.mu);
        hvaudio::Format played;
        // Played bytes can be saved as they were only if nothing but plays was heard and a WAV
        // file can hold their format. Otherwise the linear copy is written as 16-bit samples at
        // 8000 a second.
        bool exact = !m.heardMixed && !m.heardBytes.empty() &&
            audio::FormatFromXpb(static_cast<unsigned short>(m.heard.dataFormat),
                                 static_cast<unsigned long>(m.heard.sampleRate),
                                 static_cast<unsigned long>(m.heard.bits), played) &&
            hvaudio::WavCanHold(played);
        if (exact) {
            f = played;
            data = m.heardBytes.Copy<uint8_t>();
        } else {
            f.coding = hvaudio::Coding::Pcm16;
            f.rate = 8000;
            hvaudio::AdpcmState st;
            std::vector<int16_t> lin = m.heardLinear.Copy<int16_t>();
            hvaudio::Encode(f, lin.data(), lin.size(), data, st);
        }
    }
    // The file is written from copies, after the line's lock is released, so the media does not
    // wait for the disk.
    std::ofstream out(wavPath, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + wavPath;
    std::vector<uint8_t> h = hvaudio::WavHeader(f, static_cast<uint32_t>(data.size()));
    out.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Chunks in a WAV file are padded to an even length. The pad byte is not counted in the size
    // given to the header.
    if (data.size() & 1) out.put('\0');
    return out ? "" : "cannot write " + wavPath;
}

// ------------------------------------------------------------ call records

void SwitchImpl::AddCallRecord(Line& l, const std::string& number, bool cp, bool digital) {
    CallRecord r;
    r.channel = l.name;
    r.number = number;
    r.callProgress = cp;
    r.digital = digital;
    r.time = Now();
    // An index and not a pointer, because calls_ may move its records as it grows.
    l.callRecord = calls_.size();
    calls_.push_back(r);
}

void SwitchImpl::EndCallRecord(Line& l, const std::string& outcome) {
    // The first outcome stays; later ones are ignored. A line without a record holds SIZE_MAX,
    // which fails the range test.
    if (l.callRecord < calls_.size() && calls_[l.callRecord].outcome.empty()) calls_[l.callRecord].outcome = outcome;
}

// ------------------------------------------------------------ media frames

const SwitchImpl::SlotAudio* SwitchImpl::OnSlot(long slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= slotAudio_.size()) return nullptr;
    const SlotAudio& a = slotAudio_[static_cast<size_t>(slot)];
    // A slot counts only if it was claimed in this very frame. Old audio stays in the table but is
    // seen as nothing, so the slots need no clearing between frames.
    return a.frame == frameNo_ ? &a : nullptr;
}

SwitchImpl::SlotAudio& SwitchImpl::ClaimSlot(long slot) {
    SlotAudio& a = slotAudio_[static_cast<size_t>(slot)];
    a.frame = frameNo_;
    a.played = false;
    a.raw.clear();
    return a;
}

// What the frame will run, taken with mu_ held: the players and recorders
// whose activity has started, and what each line listens to.
void SwitchImpl::PlanFrame(int64_t index) {
    FramePlan& plan = plan_;
    // The lists are emptied and used again, so a frame seldom allocates while mu_ is held.
    plan.players.clear();
    plan.recorders.clear();
    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        // An activity that starts in a later frame is left for that one.
        if (v.startFrame > index) continue;
        // actSeq goes along because mu_ is free while the audio moves: PlayFrame and RecordFrame
        // compare it to notice that the activity has ended or been replaced.
        if (v.act == Act::Play) plan.players.push_back({static_cast<int>(i), v.actSeq, v.startFrame});
        if (v.act == Act::Record)
            plan.recorders.push_back({static_cast<int>(i), v.actSeq, v.startFrame, v.listen, v.recSlots});
    }
    for (size_t i = 0; i < lines_.size(); ++i) plan.lineListen[i] = lines_[i].listen;
}

// The events the last frame's ends posted go out before the frame's audio,
// and the pass gives way to the event taker now and then.
void SwitchImpl::PassPart() {
    constexpr size_t kPassPart = 64; // channels or lines between two checks
    if (++passDone_ % kPassPart == 0) LetTakerRun();
}

// What one transmitter puts on its slot during the frame.
void SwitchImpl::PlayFrame(const FramePlan::Player& p, int64_t index, FrameResult& res) {
    const Voice& v = voices_[static_cast<size_t>(p.voice)];
    VoiceMedia& m = *v.media;
    std::lock_guard<std::mutex> ml(m.mu);
    if (m.act != Act::Play || m.seq != p.seq) return; // stopped meanwhile
    // Bytes are owed in fractions and the remainder is carried. 16-bit audio at 11025 samples a
    // second makes 441 bytes a frame: 440 go out, as a sample must not be split, 1 is carried, and
    // the next frame sends 442. Without the carry a play would run slow.
    m.playAcc += m.playFmt.BytesPerSecond() * kFrame;
    size_t n = static_cast<size_t>(m.playAcc);
    if (m.playFmt.coding == hvaudio::Coding::Pcm16) n &= ~static_cast<size_t>(1);
    m.playAcc -= static_cast<double>(n);
    n = std::min(n, m.playSize - m.playPos);
    decoded_.clear();
    hvaudio::Decode(m.playFmt, m.playData + m.playPos, n, decoded_, m.playDec);
    if (m.playFmt.rate != 8000) decoded_ = hvaudio::Resample(decoded_, m.playFmt.rate, 8000);
    SlotAudio& a = ClaimSlot(v.txSlot);
    size_t got = std::min(decoded_.size(), kFrameSamples);
    std::copy(decoded_.begin(), decoded_.begin() + static_cast<long>(got), a.lin);
    // A short last piece is filled up with silence, so hearers always get a full frame.
    std::fill(a.lin + got, a.lin + kFrameSamples, int16_t{0});
    a.played = true;
    a.fmt = m.playFmt;
    // The undecoded bytes travel with the samples, which lets HearFrame keep exactly what was
    // played.
    a.raw.assign(m.playData + m.playPos, m.playData + m.playPos + n);
    m.playPos += n;
    // Reaching the end of the data goes before the time limit if both fall in one frame. For the
    // limit, a play that starts in frame 100 with one second allowed ends with frame 149, the
    // fiftieth.
    if (m.playPos >= m.playSize)
        res.ends.push_back({p.voice, p.seq, TM_EOD, {}});
    else if (m.maxTime > 0 && static_cast<double>(index + 1 - p.startFrame) * kFrame >= m.maxTime - 1e-9)
        res.ends.push_back({p.voice, p.seq, TM_MAXTIME, {}});
}

// The far end's audio of each line goes on its slot.
void SwitchImpl::UplinkFrame(FrameResult& res) {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        LineMedia& m = *l.media;
        std::lock_guard<std::mutex> ml(m.mu);
        if (m.uplink.empty()) continue;
        SlotAudio& a = ClaimSlot(l.txSlot);
        // A key's 1200 samples last seven and a half frames of 160, so the eighth takes 80 and the
        // line below fills in 80 zeros.
        const size_t n = m.uplink.Take(a.lin, kFrameSamples);
        std::fill(a.lin + n, a.lin + kFrameSamples, int16_t{0});
        // Noted only in the frame that takes the last sample; ApplyFrame turns it into the far
        // end's sent entry.
        if (m.uplink.empty()) {
            --uplinkBusy_;
            res.sent.push_back(static_cast<int>(i));
        }
    }
}

// Lines hear the slot they listen to; the count of hearing lines.
size_t SwitchImpl::HearFrame() {
    const FramePlan& plan = plan_;
    size_t hearing = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        // No audio on the slot means that nothing is stored for the frame, so silence between
        // sounds is missing from the heard audio.
        const SlotAudio* a = OnSlot(plan.lineListen[i]);
        if (!a) continue;
        PassPart();
        ++hearing;
        // Each of the line's two stores starts a block at most in a frame.
        pool_.Keep(2);
        LineMedia& m = *lines_[i].media;
        std::lock_guard<std::mutex> ml(m.mu);
        // Any of the three asks for the call from its beginning up to the cap, after which new
        // audio is left out. Without them the stores are rings that hold the latest two seconds.
        const bool whole = m.keepHeard || m.wantHeard || cfg_.heardWhole;
        if (!whole)
            m.heardLinear.Append(a->lin, sizeof a->lin, pool_, kHeardRing * sizeof(int16_t));
        else if (m.heardLinear.size() / sizeof(int16_t) < kHeardCap)
            m.heardLinear.Append(a->lin, sizeof a->lin, pool_);
        if (a->played) {
            // The format comes from the first played bytes after the store was emptied.
            if (m.heardBytes.empty()) {
                m.heard.dataFormat = audio::DataFormatOf(a->fmt);
                m.heard.sampleRate = a->fmt.rate;
                m.heard.bits = a->fmt.Bits();
            }
            // The ring of played bytes: two seconds at two bytes a sample,
            // a whole number of samples of every format.
            if (!whole)
                m.heardBytes.Append(a->raw.data(), a->raw.size(), pool_, kHeardRing * sizeof(int16_t));
            else if (m.heardBytes.size() < kHeardCap)
                m.heardBytes.Append(a->raw.data(), a->raw.size(), pool_);
        } else {
            // The slot carried audio that did not come from a play, so the played bytes are no
            // longer all that was heard, and SaveHeard falls back to the linear copy.
            m.heardMixed = true;
        }
    }
    // Every hearing line may start a block of each kind in one frame (lines
    // that began together fill their blocks together).
    pool_.Want(2 * hearing);
    return hearing;
}

// One recorder takes what its channel hears, and ends on time, silence or size.
void SwitchImpl::RecordFrame(const FramePlan::Recorder& r, double frameEnd, FrameResult& res) {
    const Voice& v = voices_[static_cast<size_t>(r.voice)];
    VoiceMedia& m = *v.media;
    std::lock_guard<std::mutex> ml(m.mu);
    if (m.act != Act::Record || m.seq != r.seq) return; // stopped meanwhile
    int16_t in[kFrameSamples] = {};
    auto addSlot = [&](long slot) {
        const SlotAudio* a = OnSlot(slot);
        if (!a) return;
        for (size_t i = 0; i < kFrameSamples; ++i)
            in[i] = static_cast<int16_t>(std::clamp(in[i] + a->lin[i], -32768, 32767));
    };
    // A recorder with a list of slots records their sum and not what its channel listens to. A
    // slot without audio adds nothing.
    if (r.slots.empty()) addSlot(r.listen);
    for (long s : r.slots) addSlot(s);
    bool silent = audio::Level(in, kFrameSamples) < kSilenceLevel;
    if (!silent) {
        // Only the first sound of a recording is reported, and heardSound also decides below which
        // silence limit applies.
        if (!m.heardSound) res.sounds.push_back({r.voice, r.seq});
        m.heardSound = true;
        m.silenceSince = frameEnd;
    }
    encoded_.clear();
    if (m.recFmt.rate == 8000) {
        hvaudio::Encode(m.recFmt, in, kFrameSamples, encoded_, m.recEnc);
    } else {
        std::vector<int16_t> atRate =
            hvaudio::Resample(std::vector<int16_t>(in, in + kFrameSamples), 8000, m.recFmt.rate);
        hvaudio::Encode(m.recFmt, atRate.data(), atRate.size(), encoded_, m.recEnc);
    }
    Sink& k = m.sink;
    size_t n = encoded_.size();
    // Cuts the last piece to what the limit still allows: with 8000 allowed and 7900 written, 100
    // bytes of the frame are taken. A negative limit means none.
    if (k.limit >= 0)
        n = std::min<size_t>(n, static_cast<size_t>(std::max<long>(0, k.limit - static_cast<long>(k.dataBytes))));
    if (k.fd >= 0) {
        if (n && ::write(k.fd, encoded_.data(), n) < 0) {
            res.ends.push_back({r.voice, r.seq, TM_ERROR, {}});
            return;
        }
    } else if (k.mem) {
        n = std::min<size_t>(n, static_cast<size_t>(k.memCap - k.memUsed));
        std::memcpy(k.mem + k.memUsed, encoded_.data(), n);
        k.memUsed += static_cast<long>(n);
    }
    k.dataBytes += static_cast<uint32_t>(n);
    const double start = FrameTime(r.startFrame);
    // Time since the end of the last frame with sound. maxSil applies once something was heard,
    // initSil before that, and both end the recording with TM_MAXSIL.
    double quiet = frameEnd - m.silenceSince;
    const Term& term = m.term;
    long why = 0;
    // The first rule that fits gives the reason, with the time limit before silence and the size
    // last. The small allowance keeps rounding from adding another frame.
    if (term.maxTime > 0 && frameEnd - start >= term.maxTime - 1e-9)
        why = TM_MAXTIME;
    else if (m.heardSound && term.maxSil > 0 && quiet >= term.maxSil - 1e-9)
        why = TM_MAXSIL;
    else if (!m.heardSound && term.initSil > 0 && quiet >= term.initSil - 1e-9)
        why = TM_MAXSIL;
    else if (term.maxNoSil > 0 && !silent && frameEnd - start >= term.maxNoSil - 1e-9)
        why = TM_MAXNOSIL;
    else if ((k.limit >= 0 && static_cast<long>(k.dataBytes) >= k.limit) || (k.mem && k.memUsed >= k.memCap))
        why = TM_EOD;
    if (why) res.ends.push_back({r.voice, r.seq, why, {}});
}

// The frame's ends and starts, handed over as a timer at the frame's end. mu_
// held. The ends' events and far-end entries are made already: applying them
// all is a short hold of the lock, however many plays the frame ends.
void SwitchImpl::HandOverFrame(FrameResult& res, double frameEnd) {
    // The timer falls at the very time of the next frame, and RunDue takes timers first, so the
    // next plan already sees the activities ended.
    if (!res.empty()) At(frameEnd, [this, r = std::move(res)]() mutable { ApplyFrame(r); });
}

// One 20 ms frame of every line's audio. Under mu_ it notes who plays, who
// records and what each line listens to; then, holding only the lock of the
// channel or line at hand, it moves the audio: transmitters put theirs on
// their slots, lines hear the slot they listen to, recorders take theirs.
// What the frame ends (plays and recordings run out, recordings end on
// silence or time) and starts (a recorder hears sound) is handed over with
// mu_ as a timer at the frame's end, when its audio has gone out; the ends'
// events and far-end entries are made before, without mu_.
void SwitchImpl::RunFrame(std::unique_lock<std::mutex>& lk, int64_t index) {
    const double frameEnd = FrameTime(index + 1);
    PlanFrame(index);
    // From here to the lock below the frame uses plan_ and the media locks, not the state mu_
    // guards, so calls into the switch go on while audio moves.
    lk.unlock();
    passDone_ = 0;
    LetTakerRun();

    FrameResult res;
    // A new number makes all slots of the last frame count as empty in one step. Transmitters
    // claim theirs first, and only then do lines and recorders look.
    ++frameNo_;
    for (const FramePlan::Player& p : plan_.players) {
        PassPart();
        PlayFrame(p, index, res);
    }
    UplinkFrame(res);
    // Every hearing line may start a block of each kind in one frame (lines
    // that began together fill their blocks together).
    pool_.Want(2 * HearFrame());
    for (const FramePlan::Recorder& r : plan_.recorders) {
        PassPart();
        RecordFrame(r, frameEnd, res);
    }
    // What the ends will post, made while nobody waits for the lock on it.
    for (FrameResult::End& e : res.ends) e.notice = Notice::Made();

    lk.lock();
    HandOverFrame(res, frameEnd);
}

void SwitchImpl::ApplyFrame(FrameResult& r) {
    // Sounds come before ends, so a recording that hears its first sound and ends in the same
    // frame reports them in that order.
    for (const auto& [voice, seq] : r.sounds) {
        Voice& v = voices_[static_cast<size_t>(voice)];
        if (v.act == Act::Record && v.actSeq == seq) PostCst(v, DE_SILOF, 0);
    }
    // The ends fill their notices in, which then go out together, in the
    // ends' order and before what follows them.
    std::vector<Notice*> notices;
    // Reserved in one go; the list holds pointers into r.ends, which does not change until
    // SendNotices is done.
    notices.reserve(r.ends.size());
    for (FrameResult::End& e : r.ends) {
        Voice& v = voices_[static_cast<size_t>(e.voice)];
        // Between the frame and this timer the host may have stopped the activity and begun
        // another on the same channel. The number tells them apart, and an outdated end is
        // dropped.
        if ((v.act == Act::Play || v.act == Act::Record) && v.actSeq == e.seq) {
            EndActivity(v, e.termmsk, &e.notice);
            notices.push_back(&e.notice);
        }
    }
    SendNotices(notices);
    // Written last, so in the far-end log the ends of plays and recordings stand before the sent
    // entries of the same frame.
    for (int line : r.sent) Far(lines_[static_cast<size_t>(line)].name, "sent");
}

} // namespace voiceboard::sim
