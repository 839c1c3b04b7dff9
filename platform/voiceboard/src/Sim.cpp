// The simulated switch: lines, calls, media and the engine thread.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "SimImpl.h"

namespace voiceboard::sim {

namespace {

std::mutex gCurrentMu;
std::shared_ptr<SwitchImpl> gCurrent;

const double kRingPeriod = 6.0; // seconds from ring to ring
const double kCidDelay = 1.0; // caller id arrives this long after the first ring
const double kHookDelay = 0.05; // a hook change completes after
const double kDigitTime = 0.1; // one dialled digit (tone and pause)
const int kSilenceLevel = 300; // mean level under which a frame is silent
const size_t kHeardCap = 8000 * 120; // heard audio kept per line: two minutes

std::string Num(long v) { return std::to_string(v); }

} // namespace

std::shared_ptr<SwitchImpl> Current() {
    std::lock_guard<std::mutex> lk(gCurrentMu);
    if (!gCurrent) gCurrent = std::make_shared<SwitchImpl>(LoadConfig());
    return gCurrent;
}

Switch& Switch::Instance() { return *Current(); }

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
    std::shared_ptr<SwitchImpl> old;
    {
        std::lock_guard<std::mutex> lk(gCurrentMu);
        old = std::move(gCurrent);
    }
}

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
    return "?";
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
            voiceByName_[v.name] = static_cast<int>(voices_.size());
            voices_.push_back(std::move(v));
            if (b <= cfg_.analogBoards) {
                Line l;
                l.name = voices_.back().name;
                l.analog = true;
                l.board = b;
                l.index = ch;
                l.voice = static_cast<int>(voices_.size()) - 1;
                l.txSlot = slot++;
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
    slotAudio_.resize(static_cast<size_t>(slot));
    if (!cfg_.socketName.empty() && !cfg_.programFolder.empty())
        socketPath_ = TempPath(cfg_.programFolder, cfg_.socketName);
    engine_ = std::thread([this] { EngineLoop(); });
    StartServer();
}

SwitchImpl::~SwitchImpl() {
    StopServer();
    {
        std::lock_guard<std::mutex> lk(mu_);
        stopping_ = true;
    }
    engineCv_.notify_all();
    if (engine_.joinable()) engine_.join();
    for (auto& [fd, path] : files_) ::close(fd);
    for (char* p : chnames_) delete[] p;
    evCv_.notify_all();
}

double SwitchImpl::Now() const {
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - start_;
    return d.count() / cfg_.timeScale;
}

// ------------------------------------------------------------ heard audio

void BlockStore::Append(const void* p, size_t n, std::vector<Block>& pool) {
    const uint8_t* src = static_cast<const uint8_t*>(p);
    while (n > 0) {
        size_t at = size_ % kBlock;
        if (at == 0 && size_ / kBlock == blocks_.size()) {
            if (pool.empty()) {
                blocks_.push_back(Block(new uint8_t[kBlock]));
            } else {
                blocks_.push_back(std::move(pool.back()));
                pool.pop_back();
            }
        }
        size_t k = std::min(n, kBlock - at);
        std::memcpy(blocks_[size_ / kBlock].get() + at, src, k);
        size_ += k;
        src += k;
        n -= k;
    }
}

BlockStore& BlockStore::operator=(const BlockStore& o) {
    if (this == &o) return *this;
    std::vector<Block> none;
    blocks_.clear();
    size_ = 0;
    for (size_t done = 0, i = 0; done < o.size_; ++i) {
        size_t k = std::min(kBlock, o.size_ - done);
        Append(o.blocks_[i].get(), k, none);
        done += k;
    }
    return *this;
}

void BlockStore::Clear(std::vector<Block>& pool) {
    for (Block& b : blocks_) pool.push_back(std::move(b));
    blocks_.clear();
    size_ = 0;
}

void BlockStore::CopyTo(void* out) const {
    uint8_t* dst = static_cast<uint8_t*>(out);
    for (size_t done = 0, i = 0; done < size_; ++i) {
        size_t k = std::min(kBlock, size_ - done);
        std::memcpy(dst + done, blocks_[i].get(), k);
        done += k;
    }
}

// Tops the pool of heard-audio blocks up to what the next frames take, making
// and touching the new blocks with the lock released. True when it did (the
// switch may have changed meanwhile).
bool SwitchImpl::FillBlockPool(std::unique_lock<std::mutex>& lk) {
    if (blockPool_.size() >= blocksWanted_) {
        // Blocks handed back (ClearHeard) beyond what is wanted are let go.
        if (blockPool_.size() > 2 * blocksWanted_ + 16) blockPool_.resize(2 * blocksWanted_ + 16);
        return false;
    }
    size_t need = blocksWanted_ - blockPool_.size();
    lk.unlock();
    std::vector<BlockStore::Block> fresh;
    fresh.reserve(need);
    for (size_t i = 0; i < need; ++i) {
        fresh.push_back(BlockStore::Block(new uint8_t[BlockStore::kBlock]));
        std::memset(fresh.back().get(), 0, BlockStore::kBlock);
    }
    lk.lock();
    for (BlockStore::Block& b : fresh) blockPool_.push_back(std::move(b));
    return true;
}

// ------------------------------------------------------------ engine thread

void SwitchImpl::At(double t, std::function<void()> fn) {
    timers_.push(Timer{t, timerSeq_++, std::move(fn)});
    engineCv_.notify_all();
}

bool SwitchImpl::MediaActive() const {
    for (const Voice& v : voices_)
        if (v.act == Act::Play || v.act == Act::Record) return true;
    for (const Line& l : lines_)
        if (!l.uplink.empty()) return true;
    return false;
}

void SwitchImpl::MediaKick(bool wasActive) {
    if (!wasActive) {
        nextFrame_ = std::floor(Now() / kFrame) * kFrame;
        mediaWasActive_ = true;
    }
    engineCv_.notify_all();
}

void SwitchImpl::EngineLoop() {
    std::unique_lock<std::mutex> lk(mu_);
    while (!stopping_) {
        double now = Now();
        bool ran = false;
        while (!timers_.empty() && timers_.top().t <= now) {
            Timer t = timers_.top();
            timers_.pop();
            t.fn();
            ran = true;
        }
        bool media = MediaActive();
        if (media) {
            if (!mediaWasActive_) nextFrame_ = std::floor(now / kFrame) * kFrame;
            mediaWasActive_ = true;
            // A late engine catches up frame by frame: no audio is skipped.
            int budget = 200;
            while (nextFrame_ <= now && budget-- > 0 && MediaActive()) {
                MediaFrame(nextFrame_);
                nextFrame_ += kFrame;
                ran = true;
                // Timers that fall due between frames run in time order.
                while (!timers_.empty() && timers_.top().t <= nextFrame_) {
                    Timer t = timers_.top();
                    timers_.pop();
                    t.fn();
                }
                // Catching up: let calls waiting for the lock in between frames.
                if (nextFrame_ <= now) {
                    lk.unlock();
                    std::this_thread::yield();
                    lk.lock();
                    if (stopping_) break;
                }
            }
        } else {
            mediaWasActive_ = false;
        }
        if (ran) continue;
        if (FillBlockPool(lk)) continue;
        double wake = 1e18;
        if (!timers_.empty()) wake = timers_.top().t;
        if (MediaActive()) wake = std::min(wake, nextFrame_);
        if (wake >= 1e17) {
            engineCv_.wait(lk);
        } else {
            auto real = start_ +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(wake * cfg_.timeScale));
            engineCv_.wait_until(lk, real);
        }
    }
}

// ------------------------------------------------------------ events

void SwitchImpl::Post(Event e) {
    auto p = std::make_shared<Event>(std::move(e));
    {
        std::lock_guard<std::mutex> lk(evMu_);
        p->handle = nextEvent_++;
        queue_.push_back(p);
    }
    evCv_.notify_one();
}

void SwitchImpl::PostVoice(Voice& v, long type, const void* data, size_t len) {
    int h = VoicePrimary(v);
    if (h == 0) return; // nobody has the channel open: the board drops it
    Event e;
    e.dev = h;
    e.type = type;
    if (data && len) e.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
    Post(std::move(e));
}

void SwitchImpl::PostCst(Voice& v, unsigned short event, unsigned short data) {
    DX_CST cst{event, data};
    PostVoice(v, TDX_CST, &cst, sizeof cst);
}

void SwitchImpl::PostGc(Line& l, long type, int result, const std::string& msg) {
    if (l.gcHandle == 0) return;
    Event e;
    e.dev = l.gcHandle;
    e.type = type;
    e.gc = true;
    e.linedev = l.gcHandle;
    e.crn = l.crn;
    e.usrattr = l.usrattr;
    e.result = result;
    e.resultMsg = msg;
    Post(std::move(e));
}

void SwitchImpl::Far(const std::string& channel, const std::string& event, std::map<std::string, std::string> details) {
    {
        std::lock_guard<std::mutex> lk(farMu_);
        FarEvent f;
        f.seq = ++farSeq_;
        f.time = Now();
        f.channel = channel;
        f.event = event;
        f.details = std::move(details);
        far_.push_back(std::move(f));
        if (far_.size() > 200000) far_.erase(far_.begin(), far_.begin() + 100000);
    }
    farCv_.notify_all();
}

std::vector<FarEvent> SwitchImpl::FarEvents(uint64_t after, const std::string& channel) const {
    std::lock_guard<std::mutex> lk(farMu_);
    std::vector<FarEvent> out;
    for (const FarEvent& f : far_)
        if (f.seq > after && (channel.empty() || f.channel == channel)) out.push_back(f);
    return out;
}

std::optional<FarEvent> SwitchImpl::WaitFarEvent(uint64_t after, const std::string& channel, const std::string& event,
                                                 std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lk(farMu_);
    uint64_t scanned = after;
    while (true) {
        for (const FarEvent& f : far_) {
            if (f.seq <= scanned) continue;
            if ((channel.empty() || f.channel == channel) && (event.empty() || f.event == event)) return f;
        }
        if (!far_.empty()) scanned = std::max(scanned, far_.back().seq);
        if (farCv_.wait_until(lk, deadline) == std::cv_status::timeout) {
            for (const FarEvent& f : far_)
                if (f.seq > scanned && (channel.empty() || f.channel == channel) && (event.empty() || f.event == event))
                    return f;
            return std::nullopt;
        }
    }
}

uint64_t SwitchImpl::LastFarSeq() const {
    std::lock_guard<std::mutex> lk(farMu_);
    return farSeq_;
}

// ------------------------------------------------------------ handles, errors

int SwitchImpl::NewHandle(Kind k, int idx) {
    int h = 1;
    if (!devs_.empty()) h = devs_.rbegin()->first + 1;
    devs_[h] = Dev{k, idx, 0, ""};
    return h;
}

Dev* SwitchImpl::DevOf(int h) {
    auto it = devs_.find(h);
    return it == devs_.end() ? nullptr : &it->second;
}

Voice* SwitchImpl::VoiceOf(int h, const char* fn) {
    Dev* d = DevOf(h);
    if (!d || d->kind != Kind::Voice) return nullptr;
    Voice* v = &voices_[static_cast<size_t>(d->idx)];
    if (Injected(h, v->name, fn)) return nullptr;
    return v;
}

void SwitchImpl::SetErr(int h, long err, const std::string& msg) {
    if (Dev* d = DevOf(h)) {
        d->lastErr = err;
        d->lastMsg = msg;
    }
}

bool SwitchImpl::Injected(int h, const std::string& device, const char* fn) {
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
    inject_[{device, function}] = error;
}

// ------------------------------------------------------------ far end API

std::string SwitchImpl::OfferCall(const std::string& channel, const Offer& offer) {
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
    uint64_t epoch = ++l.epoch;
    if (l.analog) {
        AfterSim(0.1, [this, &l, epoch] { ScheduleRing(l, epoch); });
    } else {
        l.offerPending = true;
        DeliverOffer(l);
        AfterSim(kRingPeriod * std::max(1, offer.rings), [this, &l, epoch] {
            if (l.epoch != epoch || l.call != CallState::InRinging) return;
            LineGone(l, "noanswer");
        });
    }
    return "";
}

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
    CallState was = l.call;
    ++l.epoch;
    l.ringingNow = false;
    l.uplink.clear();
    if (l.analog) {
        if (l.offhook) {
            l.call = CallState::FarGone;
            l.loopCurrent = false;
            if (was == CallState::InConnected || was == CallState::OutConnected || was == CallState::OutRinging) {
                Voice& v = voices_[static_cast<size_t>(l.voice)];
                PostCst(v, DE_LCOF, 0);
                if (v.act != Act::Idle && v.term.lcoff) EndActivity(v, TM_LCOFF);
            }
        } else {
            l.call = CallState::None;
        }
    } else {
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
}

void SwitchImpl::FarHangUpAnalog(Line& l) { LineGone(l, "hangup"); }

std::string SwitchImpl::HangUp(const std::string& channel) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(channel);
    if (it == lineByName_.end()) return "no such line " + channel;
    Line& l = lines_[static_cast<size_t>(it->second)];
    if (l.call == CallState::None || l.call == CallState::FarGone) return "no call";
    if (l.callRecord != SIZE_MAX && calls_[l.callRecord].outcome.empty()) EndCallRecord(l, AnswerName(l.current.how));
    LineGone(l, "hangup");
    return "";
}

std::string SwitchImpl::SetNextAnswer(const std::string& channel, const AnswerPlan& plan) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(channel);
    if (it == lineByName_.end()) return "no such line " + channel;
    lines_[static_cast<size_t>(it->second)].next = plan;
    return "";
}

std::string SwitchImpl::SendDigits(const std::string& channel, const std::string& keys) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(channel);
    if (it == lineByName_.end()) return "no such line " + channel;
    Line& l = lines_[static_cast<size_t>(it->second)];
    if (l.call != CallState::InConnected && l.call != CallState::OutConnected) return "no call connected";
    bool was = MediaActive();
    for (char k : keys) {
        int lo, hi;
        if (!audio::DtmfFrequencies(k, lo, hi)) return std::string("not a key: ") + k;
    }
    for (char k : keys) {
        int lo, hi;
        audio::DtmfFrequencies(k, lo, hi);
        std::vector<int16_t>& tone = dtmfTones_[{lo, hi}];
        if (tone.empty()) {
            audio::Tone(lo, hi, 8000, 0, 800, tone);
            tone.resize(1200, 0);
        }
        l.uplink.insert(l.uplink.end(), tone.begin(), tone.end());
        OnDigit(l, k);
    }
    MediaKick(was);
    return "";
}

// A key the far end pressed reaches the voice channels that listen to its
// line at once (the tone itself travels with the audio).
void SwitchImpl::OnDigit(Line& l, char key) {
    for (Voice& v : voices_)
        if (v.listen == l.txSlot) DeliverDigitToVoice(v, key);
}

void SwitchImpl::DeliverDigitToVoice(Voice& v, char key) {
    if (v.digbuf.size() < 31) v.digbuf.push_back(key);
    PostCst(v, DE_DIGITS, static_cast<unsigned char>(key));
    if (v.act != Act::Play && v.act != Act::Record) return;
    ++v.digitsThisAct;
    static const char* kMaskKeys = "D1234567890*#ABC";
    const char* p = std::strchr(kMaskKeys, key == 'd' ? 'D' : key);
    unsigned bit = p ? (1u << (p - kMaskKeys)) : 0;
    if (v.term.digMask & bit) {
        EndActivity(v, TM_DIGIT);
    } else if (v.term.maxDigits > 0 && v.digitsThisAct >= v.term.maxDigits) {
        EndActivity(v, TM_MAXDTMF);
    }
}

std::string SwitchImpl::SendAudioFile(const std::string& channel, const std::string& path) {
    std::vector<int16_t> s;
    std::string why;
    if (!audio::LoadAudioFile(path, s, why)) return why;
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(channel);
    if (it == lineByName_.end()) return "no such line " + channel;
    Line& l = lines_[static_cast<size_t>(it->second)];
    bool was = MediaActive();
    l.uplink.insert(l.uplink.end(), s.begin(), s.end());
    MediaKick(was);
    return "";
}

std::string SwitchImpl::SendSilence(const std::string& channel, double seconds) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(channel);
    if (it == lineByName_.end()) return "no such line " + channel;
    if (seconds < 0 || seconds > 3600) return "bad length";
    Line& l = lines_[static_cast<size_t>(it->second)];
    bool was = MediaActive();
    l.uplink.insert(l.uplink.end(), static_cast<size_t>(seconds * 8000), 0);
    MediaKick(was);
    return "";
}

std::string SwitchImpl::SendTone(const std::string& channel, int frequency, double seconds) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(channel);
    if (it == lineByName_.end()) return "no such line " + channel;
    if (seconds < 0 || seconds > 3600 || frequency <= 0 || frequency >= 4000) return "bad tone";
    Line& l = lines_[static_cast<size_t>(it->second)];
    std::vector<int16_t> t;
    audio::Tone(frequency, 0, 8000, 0, static_cast<size_t>(seconds * 8000), t);
    bool was = MediaActive();
    l.uplink.insert(l.uplink.end(), t.begin(), t.end());
    MediaKick(was);
    return "";
}

std::string SwitchImpl::RaiseAlarm(const std::string& device, long alarmNumber, const std::string& name) {
    std::lock_guard<std::mutex> lk(mu_);
    std::vector<Line*> targets;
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
    if (l.blocked == blocked) return "";
    l.blocked = blocked;
    PostGc(l, blocked ? GCEV_BLOCKED : GCEV_UNBLOCKED);
    Far(l.name, blocked ? "blocked" : "unblocked");
    if (!blocked && l.offerPending) DeliverOffer(l);
    return "";
}

std::string SwitchImpl::SetDChannel(const std::string& board, bool up) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = boardByName_.find(board);
    if (it == boardByName_.end()) return "no such board " + board;
    Board& b = boards_[static_cast<size_t>(it->second)];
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
    std::lock_guard<std::mutex> lk(const_cast<std::mutex&>(mu_));
    return calls_;
}

std::vector<LineInfo> SwitchImpl::Lines() const {
    std::lock_guard<std::mutex> lk(const_cast<std::mutex&>(mu_));
    std::vector<LineInfo> out;
    for (const Line& l : lines_) {
        LineInfo i;
        i.channel = l.name;
        i.analog = l.analog;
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
    std::lock_guard<std::mutex> lk(const_cast<std::mutex&>(mu_));
    auto it = lineByName_.find(channel);
    if (it == lineByName_.end()) return {};
    const Line& l = lines_[static_cast<size_t>(it->second)];
    Heard h = l.heard;
    h.bytes = l.heardBytes.Copy<uint8_t>();
    return h;
}

void SwitchImpl::ClearHeard(const std::string& channel) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = lineByName_.find(channel);
    if (it == lineByName_.end()) return;
    Line& l = lines_[static_cast<size_t>(it->second)];
    l.heard = Heard{};
    l.heardBytes.Clear(blockPool_);
    l.heardLinear.Clear(blockPool_);
    l.heardMixed = false;
}

std::string SwitchImpl::SaveHeard(const std::string& channel, const std::string& wavPath) const {
    std::vector<uint8_t> data;
    audio::Format f;
    {
        std::lock_guard<std::mutex> lk(const_cast<std::mutex&>(mu_));
        auto it = lineByName_.find(channel);
        if (it == lineByName_.end()) return "no such line " + channel;
        const Line& l = lines_[static_cast<size_t>(it->second)];
        audio::Format played;
        bool exact = !l.heardMixed && !l.heardBytes.empty() &&
            audio::FormatFromXpb(static_cast<unsigned short>(l.heard.dataFormat),
                                 static_cast<unsigned long>(l.heard.sampleRate),
                                 static_cast<unsigned long>(l.heard.bits), played) &&
            audio::WavCanHold(played);
        if (exact) {
            f = played;
            data = l.heardBytes.Copy<uint8_t>();
        } else {
            f.coding = audio::Coding::Pcm16;
            f.rate = 8000;
            audio::AdpcmState st;
            std::vector<int16_t> lin = l.heardLinear.Copy<int16_t>();
            audio::Encode(f, lin.data(), lin.size(), data, st);
        }
    }
    std::ofstream out(wavPath, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + wavPath;
    std::vector<uint8_t> h = audio::WavHeader(f, static_cast<uint32_t>(data.size()));
    out.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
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
    l.callRecord = calls_.size();
    calls_.push_back(r);
}

void SwitchImpl::EndCallRecord(Line& l, const std::string& outcome) {
    if (l.callRecord < calls_.size() && calls_[l.callRecord].outcome.empty()) calls_[l.callRecord].outcome = outcome;
}

// ------------------------------------------------------------ media clock

const SwitchImpl::SlotAudio* SwitchImpl::OnSlot(long slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= slotAudio_.size()) return nullptr;
    const SlotAudio& a = slotAudio_[static_cast<size_t>(slot)];
    return a.frame == frameNo_ ? &a : nullptr;
}

void SwitchImpl::MediaFrame(double t) {
    // What each transmitter puts on its slot during this frame.
    ++frameNo_;
    auto slotOf = [this](long slot) -> SlotAudio& {
        SlotAudio& a = slotAudio_[static_cast<size_t>(slot)];
        a.frame = frameNo_;
        a.player = nullptr;
        a.raw = nullptr;
        a.rawLen = 0;
        return a;
    };
    std::vector<Voice*> playEnded;
    std::vector<Line*> sentDone;
    for (Voice& v : voices_) {
        if (v.act != Act::Play || t + kFrame <= v.actStart) continue;
        v.playAcc += v.playFmt.BytesPerSecond() * kFrame;
        size_t n = static_cast<size_t>(v.playAcc);
        if (v.playFmt.coding == audio::Coding::Pcm16) n &= ~static_cast<size_t>(1);
        v.playAcc -= static_cast<double>(n);
        n = std::min(n, v.play.size() - v.playPos);
        decoded_.clear();
        audio::Decode(v.playFmt, v.play.data() + v.playPos, n, decoded_, v.playDec);
        if (v.playFmt.rate != 8000) decoded_ = audio::Resample(decoded_, v.playFmt.rate, 8000);
        SlotAudio& a = slotOf(v.txSlot);
        size_t got = std::min(decoded_.size(), kFrameSamples);
        std::copy(decoded_.begin(), decoded_.begin() + static_cast<long>(got), a.lin);
        std::fill(a.lin + got, a.lin + kFrameSamples, int16_t{0});
        a.player = &v;
        a.raw = v.play.data() + v.playPos;
        a.rawLen = n;
        v.playPos += n;
        if (v.playPos >= v.play.size()) playEnded.push_back(&v);
    }
    for (Line& l : lines_) {
        if (l.uplink.empty()) continue;
        SlotAudio& a = slotOf(l.txSlot);
        size_t n = std::min(kFrameSamples, l.uplink.size());
        std::copy(l.uplink.begin(), l.uplink.begin() + static_cast<long>(n), a.lin);
        std::fill(a.lin + n, a.lin + kFrameSamples, int16_t{0});
        l.uplink.erase(l.uplink.begin(), l.uplink.begin() + static_cast<long>(n));
        if (l.uplink.empty()) sentDone.push_back(&l);
    }
    // Lines hear the slot they listen to.
    size_t hearing = 0;
    for (Line& l : lines_) {
        const SlotAudio* a = OnSlot(l.listen);
        if (!a) continue;
        ++hearing;
        if (l.heardLinear.size() / sizeof(int16_t) < kHeardCap) l.heardLinear.Append(a->lin, sizeof a->lin, blockPool_);
        if (a->player) {
            const Voice* src = a->player;
            if (l.heardBytes.empty()) {
                l.heard.dataFormat = src->playFmt.FileDataFormat();
                l.heard.sampleRate = src->playFmt.rate;
                l.heard.bits = src->playFmt.Bits();
            }
            if (l.heardBytes.size() < kHeardCap) l.heardBytes.Append(a->raw, a->rawLen, blockPool_);
        } else {
            l.heardMixed = true;
        }
    }
    // Every hearing line may start a block of each kind in one frame (lines
    // that began together fill their blocks together).
    blocksWanted_ = 2 * hearing;
    // Recorders take what their channel hears.
    std::vector<std::pair<Voice*, long>> ends;
    for (Voice& v : voices_) {
        if (v.act != Act::Record || t + kFrame <= v.actStart) continue;
        int16_t in[kFrameSamples] = {};
        auto addSlot = [&](long slot) {
            const SlotAudio* a = OnSlot(slot);
            if (!a) return;
            for (size_t i = 0; i < kFrameSamples; ++i)
                in[i] = static_cast<int16_t>(std::clamp(in[i] + a->lin[i], -32768, 32767));
        };
        if (v.recSlots.empty()) addSlot(v.listen);
        for (long s : v.recSlots) addSlot(s);
        bool silent = audio::Level(in, kFrameSamples) < kSilenceLevel;
        double frameEnd = t + kFrame;
        if (!silent) {
            if (!v.heardSound) PostCst(v, DE_SILOF, 0);
            v.heardSound = true;
            v.silenceSince = frameEnd;
        }
        encoded_.clear();
        if (v.recFmt.rate == 8000) {
            audio::Encode(v.recFmt, in, kFrameSamples, encoded_, v.recEnc);
        } else {
            std::vector<int16_t> atRate =
                audio::Resample(std::vector<int16_t>(in, in + kFrameSamples), 8000, v.recFmt.rate);
            audio::Encode(v.recFmt, atRate.data(), atRate.size(), encoded_, v.recEnc);
        }
        const std::vector<uint8_t>& bytes = encoded_;
        Sink& k = v.sink;
        size_t n = bytes.size();
        if (k.limit >= 0)
            n = std::min<size_t>(n, static_cast<size_t>(std::max<long>(0, k.limit - static_cast<long>(k.dataBytes))));
        if (k.fd >= 0) {
            if (n && ::write(k.fd, bytes.data(), n) < 0) {
                ends.push_back({&v, TM_ERROR});
                continue;
            }
        } else if (k.mem) {
            n = std::min<size_t>(n, static_cast<size_t>(k.memCap - k.memUsed));
            std::memcpy(k.mem + k.memUsed, bytes.data(), n);
            k.memUsed += static_cast<long>(n);
        }
        k.dataBytes += static_cast<uint32_t>(n);
        double quiet = frameEnd - v.silenceSince;
        if (v.term.maxTime > 0 && frameEnd - v.actStart >= v.term.maxTime - 1e-9) {
            ends.push_back({&v, TM_MAXTIME});
        } else if (v.heardSound && v.term.maxSil > 0 && quiet >= v.term.maxSil - 1e-9) {
            ends.push_back({&v, TM_MAXSIL});
        } else if (!v.heardSound && v.term.initSil > 0 && quiet >= v.term.initSil - 1e-9) {
            ends.push_back({&v, TM_MAXSIL});
        } else if (v.term.maxNoSil > 0 && !silent && frameEnd - v.actStart >= v.term.maxNoSil - 1e-9) {
            ends.push_back({&v, TM_MAXNOSIL});
        } else if ((k.limit >= 0 && static_cast<long>(k.dataBytes) >= k.limit) || (k.mem && k.memUsed >= k.memCap)) {
            ends.push_back({&v, TM_EOD});
        }
    }
    for (Voice* v : playEnded)
        if (v->act == Act::Play) EndActivity(*v, TM_EOD);
    for (Voice& v : voices_) {
        if (v.act == Act::Play && v.term.maxTime > 0 && t + kFrame - v.actStart >= v.term.maxTime - 1e-9)
            EndActivity(v, TM_MAXTIME);
    }
    for (auto& [v, why] : ends)
        if (v->act == Act::Record) EndActivity(*v, why);
    for (Line* l : sentDone) Far(l->name, "sent");
}

} // namespace voiceboard::sim
