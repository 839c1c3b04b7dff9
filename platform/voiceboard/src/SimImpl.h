// Inside of the simulated switch: boards, channels, lines, the bus, the
// event queue and the media clock.
//
// Locks: the switch's lock (mu_) guards the control side of every channel
// and line (call states, activities, handles, routing, timers). The media
// side of each voice channel (VoiceMedia) and of each line (LineMedia) has a
// lock of its own: a media frame runs its per-line work holding only the lock
// of the line at hand, and takes mu_ just to plan the frame (who plays,
// records and listens) and to hand its results over. What the hand-over
// posts (the events and far-end log entries of the ends) is made during the
// frame, without mu_, so that under mu_ it is only filled in and queued.
// Where both are held, mu_ comes first; no two media locks are held
// together. The event queue, the far-end log (with its spare memory) and
// the pool of heard-audio blocks have their own locks, taken last. A post
// from a thread the event taker outranks moves the taker onto the poster's
// processor under the event queue's lock (PullTaker).
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <set>
#include <string_view>
#include <thread>
#include <type_traits>

#include <sched.h>
#include <sys/types.h>

#include "Audio.h"
#include <voiceboard/Switch.h>
#include <voiceboard/board.h>

namespace voiceboard::sim {

constexpr double kHookDelay = 0.05; // a hook change completes after
constexpr double kDigitTime = 0.1; // one dialled digit (tone and pause)

inline std::string Num(long v) { return std::to_string(v); }

std::string TempPath(const std::string& programFolder, const std::string& name);

constexpr double kFrame = 0.02; // seconds of audio per media frame
constexpr size_t kFrameSamples = 160;

struct Event {
    unsigned long handle = 0;
    long dev = 0;
    long type = 0;
    std::vector<uint8_t> data;
    bool gc = false;
    long linedev = 0;
    long crn = 0;
    void* usrattr = nullptr;
    int result = 0; // GCRV_ value for gc_ResultInfo
    long ccValue = 0; // the call-control library's value; 0: the result's
    std::string resultMsg;
    long alarmNumber = 0;
    std::string alarmName;
};

enum class Act { Idle, Play, Record, Dial, Hook };

// The control's event and the far end's log entry of an activity's end, made
// beforehand (with the keys of the entry's details in place) so that the end
// only fills them in: a frame makes them for its ends while it runs without
// the switch's lock, and the ends it hands over go out together.
struct Notice {
    std::shared_ptr<Event> event;
    FarEvent far;
    bool filled = false; // the end has happened: it goes out
    static Notice Made();
};

struct Term {
    int maxDigits = 0;
    unsigned digMask = 0;
    double maxSil = 0; // seconds of silence after sound
    double initSil = 0; // seconds of silence before any sound
    double maxNoSil = 0;
    double maxTime = 0;
    bool lcoff = false;
};

struct Sink { // where a recording goes
    int fd = -1;
    std::string path;
    char* mem = nullptr;
    long memCap = 0;
    long memUsed = 0;
    bool wave = false;
    long waveHeaderAt = 0;
    uint32_t dataBytes = 0;
    long limit = -1; // io_length of the entry
};

// Blocks of heard audio that the frames take and that stores give back (a
// ring its oldest block, a cleared store all of its blocks): a block given
// back is taken again before a new one is made. New blocks come in slabs of
// kSlabBlocks, mapped with their pages present (one call for a whole slab:
// page by page, fresh memory costs a frame many times as much, and lines
// that began together want hundreds of blocks in the same frame). The
// real-time engine tops the free list up to what the frames want while it
// is idle, a slab at a time; a frame that finds the list short maps a slab
// itself, before it takes the lock of the line that wants the blocks.
// Blocks are kept for the switch's life (its heard audio at its busiest),
// and their bytes are not cleared: a store reads only what it wrote.
class BlockPool {
public:
    static constexpr size_t kBlock = 16384; // bytes
    static constexpr size_t kSlabBlocks = 64;
    using Block = uint8_t*; // kBlock bytes of a slab
    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool();
    Block Take();
    // At least n blocks free, a slab mapped now if fewer are: called before
    // a line's lock is taken, so that its stores' Take does not map one
    // while the far end's keys on that line wait for the lock.
    void Keep(size_t n);
    void Give(std::vector<Block>& blocks);
    void Give(Block block);
    void Want(size_t n) { wanted_ = n; }
    // Adds a slab when fewer blocks are free than are wanted; true when it
    // did (and may have more to add).
    bool Fill();
    size_t Made() const; // blocks made so far

private:
    void AddSlab(); // mu_ held
    mutable std::mutex mu_;
    std::vector<Block> free_;
    std::vector<void*> slabs_;
    std::atomic<size_t> wanted_{0};
};

// Audio kept in blocks of a fixed size: growing it never moves what it holds.
// With a bound, it keeps only the last bytes up to the bound (and less than a
// block more): a ring that gives its oldest blocks back as it grows.
class BlockStore {
public:
    static constexpr size_t kBlock = BlockPool::kBlock;
    using Block = BlockPool::Block;
    BlockStore() = default;
    BlockStore(BlockStore&&) noexcept = default;
    BlockStore& operator=(BlockStore&&) = delete; // its blocks would not go back
    BlockStore(const BlockStore&) = delete;
    BlockStore& operator=(const BlockStore&) = delete;
    size_t size() const { return end_ - begin_; } // bytes
    bool empty() const { return end_ == begin_; }
    // Appends n bytes; with a bound, what lies more than `bound` bytes
    // before the end goes (bound: a multiple of every sample size).
    void Append(const void* p, size_t n, BlockPool& pool, size_t bound = SIZE_MAX);
    void Clear(BlockPool& pool); // its blocks go back to the pool
    void CopyTo(void* out) const; // size() bytes
    template <class T>
    std::vector<T> Copy() const {
        std::vector<T> v(size() / sizeof(T));
        CopyTo(v.data());
        return v;
    }

private:
    std::vector<Block> blocks_;
    size_t begin_ = 0; // offset of the first byte kept, in blocks_[0]
    size_t end_ = 0; // offset of the end, from the start of blocks_[0]
};

// The blocks of entries of the far end's log (a deque's blocks of a fixed
// size) that it let go or that were made ahead, for its next blocks.
// Guarded by the log's lock, as the log's own calls are.
struct FarBlocks {
    size_t elements = 0; // entries a block holds; 0 until the log has made one
    size_t wanted = 0; // kept at most, and made ahead
    std::vector<void*> spare;
    FarBlocks() = default;
    FarBlocks(const FarBlocks&) = delete;
    FarBlocks& operator=(const FarBlocks&) = delete;
    ~FarBlocks() {
        for (void* p : spare) ::operator delete(p);
    }
};

template <class T>
struct FarBlockAlloc {
    using value_type = T;
    FarBlocks* blocks;
    explicit FarBlockAlloc(FarBlocks* b) : blocks(b) {}
    template <class U>
    FarBlockAlloc(const FarBlockAlloc<U>& o) : blocks(o.blocks) {}
    T* allocate(size_t n) {
        if constexpr (std::is_same_v<T, FarEvent>) {
            if (blocks->elements == 0) blocks->elements = n;
            if (n == blocks->elements && !blocks->spare.empty()) {
                void* p = blocks->spare.back();
                blocks->spare.pop_back();
                return static_cast<T*>(p);
            }
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) {
        if constexpr (std::is_same_v<T, FarEvent>) {
            if (n == blocks->elements && blocks->spare.size() < blocks->wanted) {
                blocks->spare.push_back(p);
                return;
            }
        }
        ::operator delete(p);
    }
    template <class U>
    bool operator==(const FarBlockAlloc<U>& o) const {
        return blocks == o.blocks;
    }
};

enum class CallState { None, InRinging, InConnected, OutDialling, OutRinging, OutConnected, FarGone };

// The media side of a voice channel: what the frames read and write while it
// plays or records. Guarded by mu; set up and torn down by the control side
// (with mu_ held too), run by the frames (with only mu).
struct VoiceMedia {
    std::mutex mu;
    Act act = Act::Idle; // Play or Record while the frames run it
    uint64_t seq = 0; // the activity (Voice::actSeq) it runs for
    int64_t startFrame = 0; // the frame that plays or records first
    double maxTime = 0;
    size_t lastCount = 0; // bytes the last activity took or gave (ATDX_TRCOUNT)
    // play: playData over playSize bytes, either the caller's memory (a
    // play of one memory entry, which its caller keeps until the play's
    // completion event, as a board's caller does) or playOwned
    std::vector<uint8_t> playOwned;
    const uint8_t* playData = nullptr;
    size_t playSize = 0;
    size_t playPos = 0;
    hvaudio::Format playFmt;
    hvaudio::AdpcmState playDec;
    double playAcc = 0;
    // record
    Sink sink;
    hvaudio::Format recFmt;
    hvaudio::AdpcmState recEnc;
    Term term;
    bool heardSound = false;
    double silenceSince = 0;
};

struct Voice {
    std::string name;
    int board = 0, index = 0;
    int line = -1; // the analog line of its front end, -1 for none
    std::vector<int> handles; // open handles, first = where events go
    unsigned evtmask = 0;
    int digtype = DM_DTMF;
    std::string digbuf;
    Act act = Act::Idle;
    uint64_t actSeq = 0;
    int64_t startFrame = 0; // play, record: the media frame that runs first
    std::string playFile;
    std::string playNames; // what the next play from memory plays (sim_playnames)
    int recFd = -1; // the file a recording writes to
    std::vector<long> recSlots; // extra slots of a mixed recording
    // dial
    std::string dialDigits;
    bool dialCp = false;
    DX_CAP cap{};
    bool dialPlacesCall = false;
    // termination
    Term term;
    int digitsThisAct = 0;
    long termmsk = 0, cpterm = 0, cperror = 0, conntype = 0;
    long hookPending = -1;
    // bus
    long txSlot = 0; // fixed when the switch is made
    long listen = -1;
    std::map<unsigned long, long> parms;
    std::map<char, short> speedDigits, volumeDigits;
    bool lastFrameSilent = true;
    std::unique_ptr<VoiceMedia> media = std::make_unique<VoiceMedia>();
};

// What the far end sends on a line and the frames have not taken yet. Its
// buffer stays with the line: the far end's keys and sounds are appended to
// it, and the frames read it, without a memory request of their own (a key
// was a few blocks of a deque, taken by the far end's thread and given back
// by the media thread).
class Uplink {
public:
    bool empty() const { return at_ == samples_.size(); }
    size_t size() const { return samples_.size() - at_; }
    void Append(const int16_t* p, size_t n);
    // Takes up to n samples into out; the count taken.
    size_t Take(int16_t* out, size_t n);
    // At the end of a call: a long sound's buffer goes, a few keys' stays.
    void Clear();
    size_t Capacity() const { return samples_.capacity(); }

private:
    std::vector<int16_t> samples_;
    size_t at_ = 0; // the first sample not yet taken
};

// The media side of a line: what the far end sends and what it heard.
struct LineMedia {
    std::mutex mu;
    Uplink uplink;
    Heard heard; // the format of what was heard; the bytes are in heardBytes
    BlockStore heardBytes; // the bytes played to it, as played
    BlockStore heardLinear; // 8 kHz linear samples of all it heard
    bool heardMixed = false;
    bool keepHeard = false; // a far end keeps it past the end of a call
    bool wantHeard = false; // a far end wants the whole of this call's
};

struct Line {
    std::string name;
    bool analog = true;
    int board = 0, index = 0;
    int voice = -1; // analog: its voice channel; digital: voice attached by the Global Call open
    long txSlot = 0; // fixed when the switch is made
    long listen = -1;
    bool offhook = false;
    bool loopCurrent = false;
    CallState call = CallState::None;
    uint64_t epoch = 0; // bumps when a call ends: stale timers see it
    Offer offer;
    int ringsDone = 0;
    bool cidReady = false;
    bool ringingNow = false;
    std::optional<AnswerPlan> next;
    AnswerPlan current;
    std::string dialled;
    size_t callRecord = SIZE_MAX;
    // Global Call
    int gcHandle = 0;
    int netHandle = 0;
    int voiceHandle = 0;
    void* usrattr = nullptr;
    bool waitArmed = false;
    bool blocked = false;
    bool inService = true;
    long crn = 0;
    int gcState = GCST_NULL;
    bool offerPending = false;
    std::string callingNum;
    std::string pbxDisplay;
    std::unique_ptr<LineMedia> media = std::make_unique<LineMedia>();
};

struct Board { // digital board (D channel)
    std::string name;
    int gcHandle = 0;
    bool dchannelUp = true;
    void* usrattr = nullptr;
};

enum class Kind { VoiceBoard, Voice, DtiBoard, Dti, GcLine, GcBoard };

struct Dev {
    Kind kind;
    int idx;
    long lastErr = 0;
    std::string lastMsg;
};

// Whether a poster on processor `cpu` moves the waiting taker, asleep on
// `takerCpu`, there for its wake-up. Not where it sleeps already. Not onto the
// processor the media thread sleeps on when that is due to wake within
// kTakerMoveMargin seconds (`engineDueIn`): woken there while the taker is
// still held to it (from its wake-up until it has given itself back its
// processors), the media thread outranks it, and it could not be moved off
// to another one until the frame is done. Further off, the taker has long
// been given back its processors by then; woken where it went to sleep
// instead, it would wait for a processor the host may not run for
// milliseconds.
constexpr double kTakerMoveMargin = 0.002;
constexpr double kNothingDue = 1e18; // a time nothing is due by
inline bool TakerMovesTo(int cpu, int takerCpu, int engineCpu, double engineDueIn) {
    if (cpu < 0 || cpu == takerCpu) return false;
    return cpu != engineCpu || engineDueIn > kTakerMoveMargin;
}

class SwitchImpl final : public Switch {
public:
    explicit SwitchImpl(const Config& c);
    ~SwitchImpl() override;

    // ---- Switch
    const Config& config() const override { return cfg_; }
    double Now() const override;
    bool MediaThreadRealTime() override;
    bool ManualTime() const override { return cfg_.manualTime; }
    std::string Advance(double seconds) override;
    std::string OfferCall(const std::string& channel, const Offer& offer) override;
    std::string SendDigits(const std::string& channel, const std::string& keys) override;
    std::string SendAudioFile(const std::string& channel, const std::string& path) override;
    std::string SendSilence(const std::string& channel, double seconds) override;
    std::string SendTone(const std::string& channel, int frequency, double seconds) override;
    std::string HangUp(const std::string& channel) override;
    std::string SetNextAnswer(const std::string& channel, const AnswerPlan& plan) override;
    std::string RaiseAlarm(const std::string& device, long alarmNumber, const std::string& name) override;
    std::string SetBlocked(const std::string& timeslot, bool blocked) override;
    std::string SetDChannel(const std::string& board, bool up) override;
    std::string RaiseFatalError(const std::string& timeslot, int resultValue) override;
    std::string RaiseChannelStatus(const std::string& line, unsigned short change, unsigned short datum) override;
    void NoCrnNext(const std::string& timeslot) override;
    void FailNext(const std::string& device, const std::string& function, long error) override;
    std::vector<CallRecord> CallLog() const override;
    std::vector<LineInfo> Lines() const override;
    Heard HeardAudio(const std::string& channel) const override;
    void ClearHeard(const std::string& channel) override;
    std::string KeepHeard(const std::string& channel, bool keep) override;
    std::string WantHeard(const std::string& channel) override;
    std::string SaveHeard(const std::string& channel, const std::string& wavPath) const override;
    std::vector<FarEvent> FarEvents(uint64_t after, const std::string& channel) const override;
    std::optional<FarEvent> WaitFarEvent(uint64_t after, const std::string& channel, const std::string& event,
                                         std::chrono::milliseconds timeout) const override;
    uint64_t LastFarSeq() const override;
    std::string SocketPath() const override { return socketPath_; }
    bool WaitEventsTaken(std::chrono::milliseconds timeout) const override;

    // ---- the callers' ticks on manual time (sim_settick): takes tickMu_, then mu_
    int SetTick(void* context, unsigned periodMs, SIM_TICKFN tick);

    // ---- events
    long WaitEvent(long timeoutMs);
    // Lets a woken event taker that has not run yet have the processor
    // first: the engine's long passes (a frame's media, fresh blocks) call
    // it between parts, so that on a busy processor an event is not held
    // behind the whole pass.
    void LetTakerRun();
    bool EventsWaiting() const; // posted and not yet taken
    std::shared_ptr<Event> FindEvent(unsigned long handle);

    // ---- the library calls (each takes mu_)
    mutable std::mutex mu_;
    std::map<int, Dev> devs_;
    std::vector<Voice> voices_; // its size is fixed when the switch is made
    std::vector<Line> lines_; // as is this
    std::vector<Board> boards_;
    std::map<std::string, int> voiceByName_, lineByName_, boardByName_; // fixed
    std::map<int, std::string> files_;
    std::vector<CallRecord> calls_;
    std::vector<char*> chnames_;
    bool gcStarted_ = false;
    long nextCrn_ = 1;

    int NewHandle(Kind k, int idx);
    Dev* DevOf(int h);
    Voice* VoiceOf(int h, const char* fn);
    void SetErr(int h, long err, const std::string& msg);
    bool Injected(int h, const std::string& device, const char* fn);
    // Whether the time slot of the line device was to give no CRN at its
    // next gc_GetCRN (taking the request).
    bool NoCrnTaken(long linedev);
    int VoicePrimary(const Voice& v) const { return v.handles.empty() ? 0 : v.handles.front(); }
    Line* LineNamed(const std::string& name); // no lock needed: the lines are fixed
    const Line* LineNamed(const std::string& name) const;

    void Post(Event e);
    // Posts the filled-in notices in their order: the far end's entries in
    // one hold of its log's lock, then the events in one hold of the queue's.
    void SendNotices(std::vector<Notice*>& notices);
    void PostVoice(Voice& v, long type, const void* data = nullptr, size_t len = 0);
    void PostCst(Voice& v, unsigned short event, unsigned short data);
    void PostGc(Line& l, long type, int result = GCRV_NORMAL, const std::string& msg = "");
    void Far(const std::string& channel, const std::string& event, std::map<std::string, std::string> details = {});
    // The same entry, its details built from spare nodes where there are any.
    void Far(const std::string& channel, const char* event,
             std::initializer_list<std::pair<const char*, std::string_view>> details);

    // Runs fn at simulated time t on the engine thread (with mu_ held).
    void At(double t, std::function<void()> fn);
    // Wakes the engine thread when it sleeps past simulated time t (mu_ held).
    void WakeEngineFor(double t);
    void AfterSim(double seconds, std::function<void()> fn) { At(Now() + seconds, std::move(fn)); }

    // activities (mu_ held)
    Voice* IdleVoiceFor(int h, const char* fn, DX_IOTT* iott);
    // dx_playiottdata: takes mu_ itself, and reads the prompt without it.
    int PlayIott(int h, DX_IOTT* iott, DV_TPT* tpt, DX_XPB* xpb, unsigned short mode);
    // A play request on its way through PlayIott's steps.
    struct PlayPiece {
        const char* mem = nullptr; // memory entry, else a file
        int fd = -1;
        long offset = 0;
        long length = 0; // -1: a file to its end
    };
    struct PlayRequest {
        std::vector<PlayPiece> pieces;
        hvaudio::Format fmt;
        bool wave = false;
        std::string file;
        std::vector<uint8_t> bytes;
        const uint8_t* shared = nullptr; // a play of one memory entry: read as it plays
        size_t sharedSize = 0;
        Term term;
        long err = 0;
        std::string msg;
    };
    bool NotePlayPieces(int h, DX_IOTT* iott, DX_XPB* xpb, PlayRequest& rq); // mu_ held
    static void ReadPlayPieces(PlayRequest& rq);
    int StartPlay(int h, PlayRequest& rq); // mu_ held
    std::pair<double, std::string> playSeconds_{-1, ""}; // the last play's length and its far-end text (mu_)
    int StartRecord(int h, DX_IOTT* iott, DV_TPT* tpt, DX_XPB* xpb, unsigned short mode, SC_TSINFO* slots);
    int StartDial(int h, const char* digits, DX_CAP* cap, unsigned short mode);
    int NamePlay(int h, const char* names);
    int SetHook(int h, int state, unsigned short mode);
    int Stop(int h);
    // Ends the channel's play, record or dial. With a notice, a play's or a
    // record's end fills it in for SendNotices to post; else it posts its
    // event and far-end entry itself.
    void EndActivity(Voice& v, long termmsk, Notice* notice = nullptr);
    size_t TransferCount(const Voice& v) const;
    static bool ParseTerm(DV_TPT* tpt, Term& t);
    void OnDigit(Line& l, char key);
    void DeliverDigitToVoice(Voice& v, char key);
    void CallProgress(Voice& v, uint64_t seq);
    void AnalogFarAnswers(Line& l, uint64_t epoch);
    void ScheduleRing(Line& l, uint64_t epoch);
    void LineGone(Line& l, const std::string& why);
    void FarHangUpAnalog(Line& l);
    void EndCallRecord(Line& l, const std::string& outcome);
    void AddCallRecord(Line& l, const std::string& number, bool cp, bool digital);
    // The call on the line has ended: what it heard goes, unless a far end keeps it.
    void CallEnded(Line& l);
    // Global Call
    Line* GcLineOf(long linedev, Board** board = nullptr);
    Line* LineOfCrn(long crn);
    void DeliverOffer(Line& l);
    void GcMakeCallFlow(Line& l, uint64_t epoch, int timeout);

    // ---- media (mu_ held)
    bool MediaActive() const { return mediaActs_ > 0 || uplinkBusy_.load() > 0; }
    // Call when media starts: frames then begin where it starts. Gives the
    // frame that runs first.
    int64_t MediaStarts();
    static double FrameTime(int64_t index) { return static_cast<double>(index) * kFrame; }
    void AppendUplink(Line& l, const std::vector<int16_t>& samples); // mu_ not needed
    void ClearUplink(Line& l);
    int mediaActs_ = 0; // voices playing or recording

private:
    Config cfg_;
    std::chrono::steady_clock::time_point start_;
    std::atomic<double> simNow_{0}; // manual time
    std::mutex advanceMu_; // one Advance at a time
    std::string socketPath_;

    // events
    mutable std::mutex evMu_;
    std::condition_variable evCv_;
    std::deque<std::shared_ptr<Event>> queue_;
    int eventWaiters_ = 0; // threads waiting in WaitEvent
    // The thread waiting in WaitEvent, while it is the only one (evMu_). A
    // poster that it outranks (an ordinary thread: the far end's caller, the
    // socket's server) moves it onto the poster's own processor before the
    // wake-up, where it runs at once in the poster's place. Woken where it
    // went to sleep, it would wait for that processor: one of a virtual
    // machine idle or busy with other work, which its host may not run for
    // milliseconds, while the poster's own is running. The taker gives
    // itself back its processors when it has taken the event.
    struct Taker {
        pid_t tid = 0;
        int cpu = -1; // where it went to sleep
        int priority = 0; // its real-time priority; 0: an ordinary thread
        bool moved = false; // a poster narrowed its processors to its own
        cpu_set_t allowed{}; // its processors before the move
        static Taker Self();
    };
    Taker* taker_ = nullptr;
    // Moves the only waiting taker onto the calling thread's processor when
    // it outranks the caller and sleeps on another one (evMu_ held, before
    // the wake-up), where TakerMovesTo allows.
    void PullTaker();
    mutable std::condition_variable takenCv_; // a taker begins to wait
    std::deque<std::shared_ptr<Event>> recent_;
    unsigned long nextEvent_ = 1;

    // far end
    mutable std::mutex farMu_;
    mutable std::condition_variable farCv_;
    // The far end's events in seq order: the last kFarEventsKept (about
    // 1,000 calls' worth), so that a switch that runs for days keeps its
    // memory flat (at about 1 KB an event the log is some 10 MB at most).
    static constexpr std::size_t kFarEventsKept = 10000;
    // The log's memory is kept and made ahead (farMu_): the blocks of
    // entries the log lets go and the nodes of the details of entries that
    // fall out of it are kept, and the engine makes more while it is idle,
    // so that a play's start (on the control's event thread, hundreds at
    // once when every line's prompt ends) takes no fresh memory: while the
    // log grows, every new page of a thread's heap costs it a system call
    // and a page fault, many times what the entry itself costs.
    FarBlocks farBlocks_; // before far_, which gives its blocks back to it
    using FarLog = std::deque<FarEvent, FarBlockAlloc<FarEvent>>;
    FarLog far_{FarBlockAlloc<FarEvent>(&farBlocks_)};
    uint64_t farSeq_ = 0;
    FarLog::const_iterator FarAfter(uint64_t seq) const; // farMu_ held
    using FarDetails = std::map<std::string, std::string>;
    std::vector<FarDetails::node_type> spareFarNodes_;
    size_t spareFarWanted_ = 0; // fixed when the switch is made
    void EndFarEntry(FarEvent& f); // farMu_ held: its nodes become spares
    // A new entry of the far end's log: its number, time, channel and event
    // (farMu_ held).
    FarEvent FarEntry(const std::string& channel, std::string_view event);
    // f put at the log's end, its oldest entry let go past the entries kept
    // (farMu_ held).
    void KeepFar(FarEvent&& f);
    // Makes spare nodes and blocks (at most a batch) while fewer are spare
    // than wanted; true when it made some.
    bool FillSpareFarNodes();

    // failures to inject: (device, function) -> error
    std::map<std::pair<std::string, std::string>, long> inject_;
    std::set<std::string> noCrnNext_; // time slots whose next gc_GetCRN gives no CRN

    // engine
    struct Timer {
        double t;
        uint64_t seq;
        std::function<void()> fn;
        bool operator>(const Timer& o) const { return t > o.t || (t == o.t && seq > o.seq); }
    };
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers_;
    uint64_t timerSeq_ = 0;
    std::condition_variable engineCv_;
    // The simulated time the engine thread sleeps until (mu_); negative while
    // it runs, for it looks at the timers and frames again before it sleeps.
    double engineSleepsUntil_ = -1;
    bool stopping_ = false;
    bool mediaRunning_ = false; // frames run; frameIndex_ is the next
    int64_t frameIndex_ = 0;
    std::atomic<int> uplinkBusy_{0}; // lines with far-end audio to send
    std::thread engine_;
    std::atomic<bool> engineStarted_{false}; // the media thread has set its scheduling class
    std::atomic<int> engineCpu_{-1}; // the processor the media thread last went to sleep on
    // The simulated time the media thread sleeps until; kNothingDue while it
    // runs or sleeps with nothing due (then only a call of the switch wakes it).
    std::atomic<double> engineWakes_{kNothingDue};
    void EngineLoop();
    // Runs the timers, media frames and callers' ticks due by `until` in time
    // order (of the same time a timer first, then a frame, then a tick). mu_
    // held; frames and ticks release it.
    bool RunDue(std::unique_lock<std::mutex>& lk, double until);
    // A caller's periodic tick (manual time only): due at base + count * period.
    struct Ticker {
        void* context;
        SIM_TICKFN fn;
        double base;
        double period;
        uint64_t count;
        uint64_t id; // tells a replaced tick from its successor
        double Due() const { return base + static_cast<double>(count) * period; }
    };
    std::vector<Ticker> tickers_; // mu_
    uint64_t tickerIds_ = 0; // mu_
    // Held while a tick runs and while the ticks change, so that a tick that
    // has ended no longer runs once its caller has heard so. Before mu_.
    std::mutex tickMu_;
    std::atomic<std::thread::id> tickThread_{}; // the thread in a tick, if any
    // The ticker due first, or null. mu_ held.
    Ticker* NextTicker();
    // Runs the first ticker's tick: releases mu_ meanwhile.
    void RunTick(std::unique_lock<std::mutex>& lk);
    void RunFrame(std::unique_lock<std::mutex>& lk, int64_t index);

    // The media frames' own state: only the thread that runs the frames
    // (the engine, or the caller of Advance) touches it.
    struct SlotAudio {
        uint64_t frame = 0;
        int16_t lin[kFrameSamples];
        bool played = false; // a voice played the bytes in raw
        hvaudio::Format fmt; // their format
        std::vector<uint8_t> raw;
    };
    struct FramePlan {
        struct Player {
            int voice;
            uint64_t seq;
            int64_t startFrame;
        };
        struct Recorder {
            int voice;
            uint64_t seq;
            int64_t startFrame;
            long listen;
            std::vector<long> slots;
        };
        std::vector<Player> players;
        std::vector<Recorder> recorders;
        std::vector<long> lineListen; // what each line listens to
    };
    // What a frame hands over, at its end.
    struct FrameResult {
        struct End {
            int voice;
            uint64_t seq;
            long termmsk;
            Notice notice; // made before the hand-over
        };
        std::vector<End> ends;
        std::vector<std::pair<int, uint64_t>> sounds; // recorders that heard their first sound
        std::vector<int> sent; // lines whose far-end audio has all gone
        bool empty() const { return ends.empty() && sounds.empty() && sent.empty(); }
    };
    void ApplyFrame(FrameResult& r); // mu_ held
    // The steps of a frame (RunFrame).
    void PlanFrame(int64_t index);
    void PassPart();
    void PlayFrame(const FramePlan::Player& p, int64_t index, FrameResult& res);
    void UplinkFrame(FrameResult& res);
    size_t HearFrame();
    void RecordFrame(const FramePlan::Recorder& r, double frameEnd, FrameResult& res);
    void HandOverFrame(FrameResult& res, double frameEnd);
    size_t passDone_ = 0; // channels and lines the frame's pass has done
    std::vector<SlotAudio> slotAudio_;
    uint64_t frameNo_ = 0;
    FramePlan plan_;
    std::vector<int16_t> decoded_; // scratch of a frame
    std::vector<uint8_t> encoded_;
    const SlotAudio* OnSlot(long slot) const;
    SlotAudio& ClaimSlot(long slot);
    BlockPool pool_; // heard-audio blocks
    std::map<std::pair<int, int>, std::vector<int16_t>> dtmfTones_; // a key's tone and its pause (mu_)
    void StartServer();
    void StopServer();

    // socket far end
    struct Server;
    Server* server_ = nullptr; // owned; made and deleted in Server.cpp
    friend struct Server;

public:
    std::string HandleCommand(const std::string& jsonLine, uint64_t& watchAfter);
};

std::shared_ptr<SwitchImpl> Current();
// The switch of this process if one runs, without starting one.
std::shared_ptr<SwitchImpl> CurrentIfAny();

} // namespace voiceboard::sim
