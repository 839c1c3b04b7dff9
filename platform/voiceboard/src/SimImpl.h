// Inside of the simulated switch: boards, channels, lines, the bus, the
// event queue and the media clock. Everything is guarded by one mutex (mu_);
// the event queue and the far-end log have their own.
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
#include <thread>

#include "Audio.h"
#include <voiceboard/Switch.h>
#include <voiceboard/board.h>

namespace voiceboard::sim {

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
    long ccValue = 0;
    std::string resultMsg;
    long alarmNumber = 0;
    std::string alarmName;
};

enum class Act { Idle, Play, Record, Dial, Hook };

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

// Audio kept in blocks of a fixed size: growing it never moves what it holds,
// and its blocks come from a pool that the engine fills (and touches) while it
// does not hold the switch's lock, so a media frame does not stall on fresh
// memory.
class BlockStore {
public:
    static constexpr size_t kBlock = 16384; // bytes
    using Block = std::unique_ptr<uint8_t[]>;
    BlockStore() = default;
    BlockStore(BlockStore&&) noexcept = default;
    BlockStore& operator=(BlockStore&&) noexcept = default;
    BlockStore(const BlockStore& o) { *this = o; }
    BlockStore& operator=(const BlockStore& o);
    size_t size() const { return size_; } // bytes
    bool empty() const { return size_ == 0; }
    void Append(const void* p, size_t n, std::vector<Block>& pool);
    void Clear(std::vector<Block>& pool); // its blocks go back to the pool
    void CopyTo(void* out) const; // size() bytes
    template <class T>
    std::vector<T> Copy() const {
        std::vector<T> v(size_ / sizeof(T));
        CopyTo(v.data());
        return v;
    }

private:
    std::vector<Block> blocks_;
    size_t size_ = 0;
};

enum class CallState { None, InRinging, InConnected, OutDialling, OutRinging, OutConnected, FarGone };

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
    double actStart = 0;
    // play
    std::vector<uint8_t> play;
    size_t playPos = 0;
    audio::Format playFmt;
    audio::AdpcmState playDec;
    double playAcc = 0;
    std::string playFile;
    // record
    Sink sink;
    audio::Format recFmt;
    audio::AdpcmState recEnc;
    std::vector<int> recSlots; // extra slots of a mixed recording
    bool heardSound = false;
    double lastSound = 0;
    double silenceSince = 0;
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
    long txSlot = 0;
    long listen = -1;
    std::map<unsigned long, long> parms;
    std::map<char, short> speedDigits, volumeDigits;
    bool lastFrameSilent = true;
};

struct Line {
    std::string name;
    bool analog = true;
    int board = 0, index = 0;
    int voice = -1; // analog: its voice channel; digital: voice attached by the Global Call open
    long txSlot = 0;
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
    std::deque<int16_t> uplink;
    size_t uplinkToneOffset = 0;
    Heard heard; // the format of what was heard; the bytes are in heardBytes
    BlockStore heardBytes; // the bytes played to it, as played
    BlockStore heardLinear; // 8 kHz linear samples of all it heard
    bool heardMixed = false;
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

class SwitchImpl final : public Switch {
public:
    explicit SwitchImpl(const Config& c);
    ~SwitchImpl() override;

    // ---- Switch
    const Config& config() const override { return cfg_; }
    double Now() const override;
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
    void FailNext(const std::string& device, const std::string& function, long error) override;
    std::vector<CallRecord> CallLog() const override;
    std::vector<LineInfo> Lines() const override;
    Heard HeardAudio(const std::string& channel) const override;
    void ClearHeard(const std::string& channel) override;
    std::string SaveHeard(const std::string& channel, const std::string& wavPath) const override;
    std::vector<FarEvent> FarEvents(uint64_t after, const std::string& channel) const override;
    std::optional<FarEvent> WaitFarEvent(uint64_t after, const std::string& channel, const std::string& event,
                                         std::chrono::milliseconds timeout) const override;
    uint64_t LastFarSeq() const override;
    std::string SocketPath() const override { return socketPath_; }

    // ---- events
    long WaitEvent(long timeoutMs);
    std::shared_ptr<Event> FindEvent(unsigned long handle);

    // ---- the library calls (each takes mu_)
    std::mutex mu_;
    std::map<int, Dev> devs_;
    std::vector<Voice> voices_;
    std::vector<Line> lines_;
    std::vector<Board> boards_;
    std::map<std::string, int> voiceByName_, lineByName_, boardByName_;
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
    int VoicePrimary(const Voice& v) const { return v.handles.empty() ? 0 : v.handles.front(); }

    void Post(Event e);
    void PostVoice(Voice& v, long type, const void* data = nullptr, size_t len = 0);
    void PostCst(Voice& v, unsigned short event, unsigned short data);
    void PostGc(Line& l, long type, int result = GCRV_NORMAL, const std::string& msg = "");
    void Far(const std::string& channel, const std::string& event, std::map<std::string, std::string> details = {});

    // Runs fn at simulated time t on the engine thread (with mu_ held).
    void At(double t, std::function<void()> fn);
    void AfterSim(double seconds, std::function<void()> fn) { At(Now() + seconds, std::move(fn)); }

    // activities (mu_ held)
    Voice* IdleVoiceFor(int h, const char* fn, DX_IOTT* iott);
    int StartPlay(int h, DX_IOTT* iott, DV_TPT* tpt, DX_XPB* xpb, unsigned short mode);
    int StartRecord(int h, DX_IOTT* iott, DV_TPT* tpt, DX_XPB* xpb, unsigned short mode, SC_TSINFO* slots);
    int StartDial(int h, const char* digits, DX_CAP* cap, unsigned short mode);
    int SetHook(int h, int state, unsigned short mode);
    int Stop(int h);
    void EndActivity(Voice& v, long termmsk);
    void FinishRecordSink(Voice& v);
    bool ParseTerm(DV_TPT* tpt, Term& t);
    void OnDigit(Line& l, char key);
    void DeliverDigitToVoice(Voice& v, char key);
    void CallProgress(Voice& v, uint64_t seq);
    void AnalogFarAnswers(Line& l, uint64_t epoch);
    void ScheduleRing(Line& l, uint64_t epoch);
    void LineGone(Line& l, const std::string& why);
    void FarHangUpAnalog(Line& l);
    void EndCallRecord(Line& l, const std::string& outcome);
    void AddCallRecord(Line& l, const std::string& number, bool cp, bool digital);
    // Global Call
    Line* GcLineOf(long linedev, Board** board = nullptr);
    Line* LineOfCrn(long crn);
    void DeliverOffer(Line& l);
    void GcMakeCallFlow(Line& l, uint64_t epoch, int timeout);

    // media
    bool MediaActive() const;
    // Call before starting media: frames then begin where it starts.
    void MediaKick(bool wasActive);
    void MediaFrame(double t);

private:
    Config cfg_;
    std::chrono::steady_clock::time_point start_;
    std::string socketPath_;

    // events
    mutable std::mutex evMu_;
    std::condition_variable evCv_;
    std::deque<std::shared_ptr<Event>> queue_;
    std::deque<std::shared_ptr<Event>> recent_;
    unsigned long nextEvent_ = 1;

    // far end
    mutable std::mutex farMu_;
    mutable std::condition_variable farCv_;
    std::vector<FarEvent> far_;
    uint64_t farSeq_ = 0;

    // failures to inject: (device, function) -> error
    std::map<std::pair<std::string, std::string>, long> inject_;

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
    bool stopping_ = false;
    double nextFrame_ = 0;
    bool mediaWasActive_ = false;
    // What each transmitter puts on its slot during a frame, by slot number.
    // An entry holds this frame's audio when its frame is frameNo_.
    struct SlotAudio {
        uint64_t frame = 0;
        int16_t lin[kFrameSamples];
        const Voice* player = nullptr; // the voice playing on it, if one is
        const uint8_t* raw = nullptr; // the bytes it played this frame
        size_t rawLen = 0;
    };
    std::vector<SlotAudio> slotAudio_;
    uint64_t frameNo_ = 0;
    std::vector<int16_t> decoded_; // scratch of a frame
    std::vector<uint8_t> encoded_;
    std::vector<BlockStore::Block> blockPool_; // touched blocks for heard audio
    size_t blocksWanted_ = 0; // how many the pool should hold
    bool FillBlockPool(std::unique_lock<std::mutex>& lk);
    std::map<std::pair<int, int>, std::vector<int16_t>> dtmfTones_; // a key's tone and its pause
    const SlotAudio* OnSlot(long slot) const;
    std::thread engine_;
    void EngineLoop();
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

} // namespace voiceboard::sim
