// The C calls of the voice-board library, served by the simulated switch.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "SimImpl.h"

using namespace voiceboard::sim;

namespace {

// The event this thread took last. WaitEvent sets it and the sr_getevt calls read it without a
// lock, as each thread has its own. The shared pointer keeps the event and its data alive until
// this thread takes another, even after recent_ has dropped it. A wait that times out leaves the
// earlier event in place.
thread_local std::shared_ptr<Event> tCurrent;
// What dx_fileerrno gives back on this thread. Failures set it and success does not clear it, so
// it has meaning just after a call that returned -1.
thread_local int tFileErrno = 0;
// Holds the text that ATDV_ERRMSGP and ATDV_NAMEP return, so the pointer outlives the switch lock.
// The next such call on the same thread may overwrite it: copy the first text before asking for a
// second.
thread_local std::string tName;

// Building a std::string from a null pointer is undefined, so a null name becomes an empty one
// before it is looked up.
std::string StrOr(const char* s) { return s ? s : ""; }

} // namespace

// ----------------------------------------------------------- event runtime

namespace {

// The real-time priority of a thread; 0 for an ordinary one.
int PriorityOf(pthread_t thread) {
    int policy = SCHED_OTHER;
    sched_param param{};
    // A thread whose scheduling can't be read counts as ordinary, and PullTaker then leaves it
    // where it is.
    if (pthread_getschedparam(thread, &policy, &param) != 0) return 0;
    return policy == SCHED_RR || policy == SCHED_FIFO ? param.sched_priority : 0;
}

pid_t ThisThreadId() {
    // Asked of the kernel once per thread and kept, as each wait for an event needs it.
    static thread_local const pid_t tid = ::gettid();
    return tid;
}

} // namespace

// Describes the calling thread as it is about to sleep. It must run on the waiting thread itself,
// since PullTaker later uses these values from another thread: the id to move it, the CPU and the
// priority to decide whether to.
SwitchImpl::Taker SwitchImpl::Taker::Self() {
    Taker t;
    t.tid = ThisThreadId();
    t.cpu = sched_getcpu();
    t.priority = PriorityOf(pthread_self());
    return t;
}

// Pins the waiting event thread to the CPU the caller runs on, when TakerMovesTo finds that
// worthwhile. taker_ points into the stack frame of a WaitEvent that changes it under evMu_, and
// no lock is taken here, so the caller must hold evMu_.
void SwitchImpl::PullTaker() {
    // With several waiters it is open which one gets the event, so none is moved. taker_ can be
    // null with one waiter left: when the later of two leaves, it clears the pointer while the
    // first still sleeps. A thread already moved is skipped, as a second pass would overwrite its
    // saved mask with the one-CPU mask.
    if (eventWaiters_ != 1 || !taker_ || taker_->moved || taker_->priority == 0) return;
    Taker& t = *taker_;
    const int cpu = sched_getcpu();
    const double engineDueIn = (engineWakes_.load() - Now()) * cfg_.timeScale;
    // The caller must rank strictly below the taker. On a shared CPU a real-time thread preempts a
    // lower one as soon as it wakes, so a caller at 0 gives way to a taker at 10; at equal or
    // higher priority the taker would have to wait for the caller.
    if (!TakerMovesTo(cpu, t.cpu, engineCpu_.load(), engineDueIn) || PriorityOf(pthread_self()) >= t.priority) return;
    // The old mask is saved before it is narrowed, because WaitEvent restores from it. A CPU
    // outside that mask is not used.
    if (sched_getaffinity(t.tid, sizeof t.allowed, &t.allowed) != 0 || !CPU_ISSET(cpu, &t.allowed)) return;
    cpu_set_t here;
    CPU_ZERO(&here);
    CPU_SET(cpu, &here);
    // Set from the result, so that WaitEvent undoes a move only if it really happened.
    t.moved = sched_setaffinity(t.tid, sizeof here, &here) == 0;
}

// Takes the oldest queued event and makes it this thread's current one, returning 0, or SR_TMOUT
// when none came in time. A negative timeout waits without limit and 0 just looks. Each event goes
// to one thread, as it leaves the queue under evMu_.
long SwitchImpl::WaitEvent(long timeoutMs) {
    std::unique_lock<std::mutex> lk(evMu_);
    auto ready = [this] { return !queue_.empty(); };
    ++eventWaiters_;
    // A thread that waits is half of what WaitEventsTaken asks for, so its callers are woken as
    // soon as the count rises. They can check it once the wait below lets go of evMu_.
    takenCv_.notify_all();
    Taker self = Taker::Self();
    // The newest waiter replaces an earlier one. This points to a local variable, so it has to be
    // cleared before the function returns by either path.
    taker_ = &self;
    bool got = true;
    if (timeoutMs < 0) {
        evCv_.wait(lk, ready);
    } else {
        // This form returns the value of the predicate, so an event that arrives right at the
        // deadline is still taken and not reported as a timeout.
        got = evCv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), ready);
    }
    --eventWaiters_;
    // Another thread may have begun to wait since and put its own record here; that one must stay.
    if (taker_ == &self) taker_ = nullptr;
    // Gives the thread back the CPUs it had before PullTaker pinned it; 0 names the calling
    // thread. It stands ahead of the timeout return, or a thread that was moved and then timed out
    // would stay pinned.
    if (self.moved) sched_setaffinity(0, sizeof self.allowed, &self.allowed);
    if (!got) return SR_TMOUT;
    tCurrent = queue_.front();
    queue_.pop_front();
    // Taken events stay findable by handle, so a thread other than the taker can ask about them
    // through FindEvent. The list holds the last 1024; the one after that pushes out the oldest,
    // whose handle is then unknown to other threads.
    recent_.push_back(tCurrent);
    if (recent_.size() > 1024) recent_.pop_front();
    return 0;
}

// Offers the CPU once to an event thread that has an event to fetch. The lock is released before
// the yield, since the woken thread needs evMu_ to leave its wait and would otherwise block again.
void SwitchImpl::LetTakerRun() {
    bool woken;
    {
        std::lock_guard<std::mutex> lk(evMu_);
        // A taker counts as waiting until it has run and taken its event.
        woken = eventWaiters_ > 0 && !queue_.empty();
    }
    if (woken) std::this_thread::yield();
}

bool SwitchImpl::EventsWaiting() const {
    std::lock_guard<std::mutex> lk(evMu_);
    return !queue_.empty();
}

// True once the queue is empty and a thread is back waiting; false if that does not come about in
// time. An empty queue alone would not do, as the thread that took the last event may still be
// working on it. With several event threads, one that waits is enough.
bool SwitchImpl::WaitEventsTaken(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lk(evMu_);
    return takenCv_.wait_for(lk, timeout, [this] { return queue_.empty() && eventWaiters_ > 0; });
}

// Handle 0 means the calling thread's current event, which may be null. Other handles are looked
// up among the taken events, newest first, as recent ones are the likeliest to be asked for. An
// event still in the queue is not found.
std::shared_ptr<Event> SwitchImpl::FindEvent(unsigned long handle) {
    if (handle == 0 || (tCurrent && tCurrent->handle == handle)) return tCurrent;
    std::lock_guard<std::mutex> lk(evMu_);
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it)
        if ((*it)->handle == handle) return *it;
    return nullptr;
}

extern "C" {

long sr_waitevt(long timeout) { return Current()->WaitEvent(timeout); }

// The event a handle names. The one just taken (handle 0, or its own) is the
// thread's own: found without the switch, as an event thread asks for it
// several times an event.
static std::shared_ptr<Event> Evt(unsigned long h) {
    if (tCurrent && (h == 0 || tCurrent->handle == h)) return tCurrent;
    return Current()->FindEvent(h);
}

// An unknown handle, or handle 0 before this thread has taken an event, gives -1; sr_getevttype
// answers the same way.
long sr_getevtdev(unsigned long evh) {
    auto e = Evt(evh);
    return e ? e->dev : -1;
}
long sr_getevttype(unsigned long evh) {
    auto e = Evt(evh);
    return e ? e->type : -1;
}
// The pointer leads into the event's own storage and is not the caller's to free. It holds as long
// as the event does: for the thread that took it, until its next successful sr_waitevt.
void* sr_getevtdatap(unsigned long evh) {
    auto e = Evt(evh);
    return e && !e->data.empty() ? e->data.data() : nullptr;
}
// Gives 0 both for an event without data and for an unknown handle; sr_getevttype tells the two
// apart.
long sr_getevtlen(unsigned long evh) {
    auto e = Evt(evh);
    return e ? static_cast<long>(e->data.size()) : 0;
}
unsigned long sr_getevthandle(void) { return tCurrent ? tCurrent->handle : 0; }

// A class it does not know is no error: the count is 0 and the call succeeds. Null arguments alone
// give -1.
int sr_getboardcnt(const char* classname, int* count) {
    if (!classname || !count) return -1;
    auto s = Current();
    if (std::strcmp(classname, DEV_CLASS_VOICE) == 0)
        *count = s->config().voiceBoards;
    else if (std::strcmp(classname, DEV_CLASS_DTI) == 0)
        *count = s->config().digitalBoards;
    else
        *count = 0;
    return 0;
}

// The error is kept per handle, not per channel, so two handles open on one channel each have
// their own.
long ATDV_LASTERR(int dev) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Dev* d = s->DevOf(dev);
    return d ? d->lastErr : EDX_BADDEV;
}

const char* ATDV_ERRMSGP(int dev) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Dev* d = s->DevOf(dev);
    // The error number decides, not the stored message: with lastErr at 0 the answer is "No error"
    // whatever lastMsg still holds.
    tName = d ? (d->lastErr == 0 ? std::string("No error") : d->lastMsg) : std::string("Invalid device");
    return tName.c_str();
}

const char* ATDV_NAMEP(int dev) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Dev* d = s->DevOf(dev);
    if (!d) return "";
    // What idx means depends on the kind: an index into voices_, lines_ or boards_, but for a
    // voice board the board number itself, so idx 2 reads "dxxxB2".
    switch (d->kind) {
    case Kind::Voice: tName = s->voices_[static_cast<size_t>(d->idx)].name; break;
    case Kind::VoiceBoard: tName = "dxxxB" + std::to_string(d->idx); break;
    case Kind::Dti:
    case Kind::GcLine: tName = s->lines_[static_cast<size_t>(d->idx)].name; break;
    case Kind::DtiBoard:
    case Kind::GcBoard: tName = s->boards_[static_cast<size_t>(d->idx)].name; break;
    }
    return tName.c_str();
}

// ----------------------------------------------------------- voice

int dx_open(const char* name, int) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    std::string n = StrOr(name);
    if (s->Injected(0, n, "dx_open")) {
        tFileErrno = ENOENT;
        return -1;
    }
    if (auto it = s->voiceByName_.find(n); it != s->voiceByName_.end()) {
        int h = s->NewHandle(Kind::Voice, it->second);
        s->voices_[static_cast<size_t>(it->second)].handles.push_back(h);
        return h;
    }
    if (n.rfind("dxxxB", 0) == 0 && n.find('C') == std::string::npos) {
        int b = std::atoi(n.c_str() + 5);
        // The name is rebuilt from the parsed number and compared, since atoi stops quietly at the
        // first non-digit. "dxxxB01" and "dxxxB1x" both parse as 1, but neither equals "dxxxB1",
        // so both are refused.
        if (b >= 1 && b <= s->config().voiceBoards && n == "dxxxB" + std::to_string(b))
            return s->NewHandle(Kind::VoiceBoard, b);
    }
    tFileErrno = ENOENT;
    return -1;
}

int dx_close(int dev) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Dev* d = s->DevOf(dev);
    if (!d || (d->kind != Kind::Voice && d->kind != Kind::VoiceBoard)) {
        tFileErrno = EBADF;
        return -1;
    }
    if (d->kind == Kind::Voice) {
        Voice& v = s->voices_[static_cast<size_t>(d->idx)];
        // The handle comes off the channel's list first, so the test below sees just the handles
        // that remain.
        v.handles.erase(std::remove(v.handles.begin(), v.handles.end(), dev), v.handles.end());
        // Work on the channel goes on while another handle is open. With the last one gone, a
        // play, record or dial ends as if stopped by the user; a hook change is left to finish.
        if (v.handles.empty() && v.act != Act::Idle && v.act != Act::Hook) s->EndActivity(v, TM_USRSTOP);
    }
    s->devs_.erase(dev);
    return 0;
}

int dx_fileerrno(void) { return tFileErrno; }

int dx_fileopen(const char* name, int flags, int mode) {
    if (!name) {
        tFileErrno = EINVAL;
        return -1;
    }
    // The board library's flag values: read/write 1/2, append 8, create
    // 0x100, truncate 0x200, exclusive 0x400, binary 0x8000.
    int f = (flags & 3) == 2 ? O_RDWR : (flags & 3) == 1 ? O_WRONLY : O_RDONLY;
    if (flags & DX_O_APPEND) f |= O_APPEND;
    if (flags & DX_O_CREAT) f |= O_CREAT;
    if (flags & DX_O_TRUNC) f |= O_TRUNC;
    if (flags & DX_O_EXCL) f |= O_EXCL;
    // Both permission bits give 0640 and read alone 0440. With neither the file gets 0644, as mode
    // 0 would create one that nobody could open by its permissions. The process umask still
    // applies.
    mode_t m = 0;
    if (mode & DX_S_IREAD) m |= S_IRUSR | S_IRGRP;
    if (mode & DX_S_IWRITE) m |= S_IWUSR;
    if (m == 0) m = 0644;
    // O_CLOEXEC keeps the descriptor from leaking into programs the process starts with exec.
    int fd = ::open(name, f | O_CLOEXEC, m);
    if (fd < 0) {
        // Copied at once, before another library call can change errno.
        tFileErrno = errno;
        return -1;
    }
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    // The handle given out is the plain descriptor; this entry marks it as opened here, and
    // dx_fileclose refuses those without one.
    s->files_[fd] = name;
    return fd;
}

int dx_fileclose(int handle) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    auto it = s->files_.find(handle);
    if (it == s->files_.end()) {
        tFileErrno = EBADF;
        return -1;
    }
    // Recordings into this file are ended before the descriptor is closed. The system may give the
    // same number to the next file opened, and a recording still running would then write into
    // that one.
    for (Voice& v : s->voices_)
        if (v.act == Act::Record && v.recFd == handle) s->EndActivity(v, TM_ERROR);
    s->files_.erase(it);
    return ::close(handle) == 0 ? 0 : -1;
}

// The handle is an operating system descriptor, so these three go straight to it and need neither
// the switch nor its lock. As with the system calls, a read or write may transfer fewer bytes than
// asked, and a read gives 0 at the end of the file.
long dx_fileseek(int handle, long offset, int whence) { return static_cast<long>(::lseek(handle, offset, whence)); }
int dx_fileread(int handle, void* buf, unsigned int count) { return static_cast<int>(::read(handle, buf, count)); }
int dx_filewrite(int handle, const void* buf, unsigned int count) {
    return static_cast<int>(::write(handle, buf, count));
}

// Opens the body of a call on a voice channel. It declares s, lk and v in the function's own
// scope, so the lock is held until the function returns, and it needs a parameter named chdev. On
// failure it leaves the function with -1, and sets an error only if the handle has none yet, so
// that a reason already recorded is not overwritten.
#define WITH_VOICE(fn)                                                                                                 \
    auto s = Current();                                                                                                \
    std::lock_guard<std::mutex> lk(s->mu_);                                                                            \
    Voice* v = s->VoiceOf(chdev, fn);                                                                                  \
    if (!v) {                                                                                                          \
        if (s->DevOf(chdev) && s->DevOf(chdev)->lastErr == 0) s->SetErr(chdev, EDX_BADDEV, "Invalid device");          \
        return -1;                                                                                                     \
    }

int dx_sethook(int chdev, int hookstate, unsigned short mode) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    return s->SetHook(chdev, hookstate, mode);
}

// Replaces the whole mask, so a caller who wants to add one event reads the old mask with
// dx_getevtmsk first.
int dx_setevtmsk(int chdev, unsigned int mask) {
    WITH_VOICE("dx_setevtmsk");
    v->evtmask = mask;
    return 0;
}

int dx_getevtmsk(int chdev, unsigned int* maskp) {
    WITH_VOICE("dx_getevtmsk");
    if (maskp) *maskp = v->evtmask;
    return 0;
}

int dx_setdigtyp(int chdev, unsigned short digtype) {
    WITH_VOICE("dx_setdigtyp");
    v->digtype = digtype;
    return 0;
}

int dx_clrdigbuf(int chdev) {
    WITH_VOICE("dx_clrdigbuf");
    v->digbuf.clear();
    return 0;
}

// Stores a parameter on a channel or, given a board handle, on each channel of that board. valuep
// must point to at least four readable bytes.
int dx_setparm(int dev, unsigned long parm, void* valuep) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Dev* d = s->DevOf(dev);
    if (!d || (d->kind != Kind::Voice && d->kind != Kind::VoiceBoard)) return -1;
    if (!valuep) {
        s->SetErr(dev, EDX_BADPARM, "Invalid parameter: no value");
        return -1;
    }
    std::string devName =
        d->kind == Kind::Voice ? s->voices_[static_cast<size_t>(d->idx)].name : "dxxxB" + std::to_string(d->idx);
    if (s->Injected(dev, devName, "dx_setparm")) return -1;
    // Bits 8 to 15 of the id give its class: 0x0402 masks to 0x0400 and passes as a channel
    // parameter, 0x0203 masks to 0x0200 and is refused. Either class is accepted on either kind of
    // handle.
    bool board = (parm & 0xFF00) == 0x0100, channel = (parm & 0xFF00) == 0x0400;
    if (!board && !channel) {
        s->SetErr(dev, EDX_BADPARM, "Invalid parameter id");
        return -1;
    }
    // The value is a 32-bit signed number (dx_getparm gives it back so).
    int32_t value = 0;
    // Copied bytewise, as a void pointer promises nothing about alignment or the type behind it.
    std::memcpy(&value, valuep, sizeof value);
    if (d->kind == Kind::Voice) {
        s->voices_[static_cast<size_t>(d->idx)].parms[parm] = value;
    } else {
        // A board has no store of its own. Its value overwrites what the channels had, and a later
        // call on one channel changes that channel alone.
        for (Voice& v : s->voices_)
            if (v.board == d->idx) v.parms[parm] = value;
    }
    return 0;
}

// A board handle answers from the first channel of the board, since dx_setparm keeps board values
// on the channels. A parameter that was not set reads as 0, without an error.
int dx_getparm(int dev, unsigned long parm, void* valuep) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Dev* d = s->DevOf(dev);
    if (!d || !valuep) return -1;
    const Voice* v = nullptr;
    if (d->kind == Kind::Voice)
        v = &s->voices_[static_cast<size_t>(d->idx)];
    else if (d->kind == Kind::VoiceBoard)
        for (const Voice& x : s->voices_)
            if (x.board == d->idx && !v) v = &x;
    // Reached with null by a handle that is neither channel nor board, and by a board without
    // channels.
    if (!v) return -1;
    auto it = v->parms.find(parm);
    *static_cast<int32_t*>(valuep) = static_cast<int32_t>(it == v->parms.end() ? 0 : it->second);
    return 0;
}

int dx_stopch(int chdev, unsigned short) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    return s->Stop(chdev);
}

int dx_dial(int chdev, const char* dialstr, DX_CAP* capp, unsigned short mode) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    return s->StartDial(chdev, dialstr, capp, mode);
}

// Wipes the whole block before filling in defaults, so a caller changes fields after this call,
// not before. Fields not named here stay 0.
void dx_clrcap(DX_CAP* capp) {
    if (!capp) return;
    std::memset(capp, 0, sizeof *capp);
    capp->ca_nbrdna = 4;
    capp->ca_stdely = 25;
    capp->ca_cnosig = 4000;
    capp->ca_lcdly = 400;
    capp->ca_lcdly1 = 10;
    capp->ca_hedge = 2;
    capp->ca_cnosil = 650;
    capp->ca_nsbusy = 0;
    capp->ca_intflg = DX_OPTEN;
    capp->ca_nbrbeg = 1;
    capp->ca_maxansr = 1000;
    capp->ca_dtn_pres = 100;
    capp->ca_dtn_npres = 300;
    capp->ca_dtn_deboff = 10;
    capp->ca_pamd_failtime = 400;
    capp->ca_pamd_minring = 190;
    capp->ca_pamd_spdval = 1;
    capp->ca_pamd_qtemp = 1;
    capp->ca_noanswer = 3000;
    capp->ca_maxintering = 800;
}

// Clears the conditions in a table but keeps tp_type and tp_nextp, which tie the entries together.
// Both are read before the wipe, so the caller must have set them already; whatever was in them
// survives.
int dx_clrtpt(DV_TPT* tptp, int size) {
    if (!tptp || size <= 0) return -1;
    for (int i = 0; i < size; ++i) {
        unsigned short type = tptp[i].tp_type;
        DV_TPT* next = tptp[i].tp_nextp;
        std::memset(&tptp[i], 0, sizeof(DV_TPT));
        tptp[i].tp_type = type;
        tptp[i].tp_nextp = next;
    }
    return 0;
}

// PlayIott is entered without mu_, whereas StartRecord is entered with it held. Keep that
// difference when changing either path.
int dx_playiottdata(int chdev, DX_IOTT* iottp, DV_TPT* tptp, DX_XPB* xpbp, unsigned short mode) {
    return Current()->PlayIott(chdev, iottp, tptp, xpbp, mode);
}

int sim_playnames(int chdev, const char* names) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    return s->NamePlay(chdev, names);
}

// A null tick or a period of 0 ends the tick. If no switch exists then, the answer is 0 and
// nothing is started.
int sim_settick(void* context, unsigned int period_ms, SIM_TICKFN tick) {
    // Ending a tick starts no switch: one that has gone took its ticks with it.
    auto s = tick && period_ms > 0 ? Current() : CurrentIfAny();
    return s ? s->SetTick(context, period_ms, tick) : 0;
}

int dx_reciottdata(int chdev, DX_IOTT* iottp, DV_TPT* tptp, DX_XPB* xpbp, unsigned short mode) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    return s->StartRecord(chdev, iottp, tptp, xpbp, mode, nullptr);
}

// Records from the given time slots, through the same StartRecord as the plain call.
int dx_mreciottdata(int chdev, DX_IOTT* iottp, DV_TPT* tptp, DX_XPB* xpbp, unsigned short mode, SC_TSINFO* slotsp) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    // Has to be refused here: a null slot block is how dx_reciottdata asks StartRecord for an
    // ordinary recording, so passing it on would quietly record the wrong source.
    if (!slotsp) {
        s->SetErr(chdev, EDX_BADPARM, "Invalid parameter: no time slots");
        return -1;
    }
    return s->StartRecord(chdev, iottp, tptp, xpbp, mode, slotsp);
}

int dx_setchxfercnt(int chdev, int bufsize_code) {
    WITH_VOICE("dx_setchxfercnt");
    if (bufsize_code < 0 || bufsize_code > 4) {
        s->SetErr(chdev, EDX_BADPARM, "Invalid parameter: transfer size");
        return -1;
    }
    return 0;
}

// The switch's clock as a caller-id date and time: month, day, hour, minute.
static std::string CallerIdClock() {
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    char b[48];
    std::snprintf(b, sizeof b, "%02d%02d%02d%02d", tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min);
    return b;
}

// One item of the caller-id message of an offer; false (and `err`) when the
// message does not hold it.
static bool CallerIdItem(const Offer& o, int infotype, std::string& text, long& err) {
    const bool withheld = o.ani.empty();
    const bool mdm = o.cidFrame == "mdm", jclip = o.cidFrame == "jclip", sdm = o.cidFrame == "sdm";
    const std::string dateTime = o.cidDateTime.empty() ? CallerIdClock() : o.cidDateTime;
    // The default reason, set before any return. It gives way to the offer's withheldReason only
    // where the number itself is asked for and withheld, so the caller can tell a hidden number
    // from a missing item.
    err = EDX_CLIDINFO;
    // An empty value counts as not sent, so the call fails rather than hand out an empty text.
    auto item = [&](const std::string& value) {
        text = value;
        return !value.empty();
    };
    switch (infotype) {
    case CLIDINFO_FRAMETYPE:
        // A frame of "none" has no type to report. Any name other than "mdm" and "jclip" is
        // reported as the single data frame. The answer is one byte holding the code, not a
        // readable word.
        if (o.cidFrame == "none") return false;
        text = std::string(1, static_cast<char>(mdm ? CLASSFRAME_MDM : jclip ? JCLIPFRAME_MDM : CLASSFRAME_SDM));
        return true;
    case CLIDINFO_CMPLT:
        // Built for any frame, and so never fails. Number 5551234, name ANN and dialled number 100
        // give "NMBR=5551234 NAME=ANN DDN=100"; a withheld number shows as "NMBR=P".
        text = "NMBR=" + (withheld ? std::string("P") : o.ani) + " NAME=" + o.name + " DDN=" + o.dnis;
        return true;
    case CLIDINFO_GENERAL:
        // Without a prepared message, the single data frame is put together from date and number:
        // "03051407" and "5551234" give "030514075551234". A withheld number leaves just the date.
        if (sdm && o.cidGeneral.empty()) return item(dateTime + o.ani);
        return item(o.cidGeneral);
    case CLIDINFO_CALLID:
        if (withheld) err = o.withheldReason;
        return item(o.ani);
    default: break;
    }
    // The frame's own items: the multiple data frames share the ids of the
    // number and the absence reasons; the Japanese frame has its own id for
    // the dialled number and none for the others.
    if (!mdm && !jclip) return false;
    switch (infotype) {
    case MCLASS_DN:
        if (withheld) err = o.withheldReason;
        return item(o.ani);
    // Exists only if the number is absent: "O" for out of area, "P" for any other reason. If the
    // number is there, the call fails and MCLASS_DN has it.
    case MCLASS_ABSENCE1: return withheld && item(o.withheldReason == EDX_CLIDOUTOFAREA ? "O" : "P");
    // The same for the name, but the offer keeps no reason for that, so the answer is "P".
    case MCLASS_ABSENCE2: return o.name.empty() && item("P");
    case JCLIP_DDN: return jclip && item(o.dnis);
    default: break;
    }
    if (!mdm) return false;
    switch (infotype) {
    case MCLASS_DATETIME: return item(dateTime);
    case MCLASS_DDN: return item(o.dnis);
    case MCLASS_NAME: return item(o.name);
    case MCLASS_REDIRECT: return item(o.cidRedirect);
    case MCLASS_QUALIFIER: return item(o.cidQualifier);
    case CLIP_CALLTYPE: return item(o.cidCallType);
    case CLIP_NETMSG: return item(o.cidNetMessage);
    default: return false;
    }
}

// Copies one caller-id item of the offer on the channel's line as a terminated string. The buffer
// is emptied before the checks that follow, so a caller who ignores the -1 finds an empty string
// and not old text.
int dx_gtextcallid(int chdev, int infotype, unsigned char* bufp) {
    WITH_VOICE("dx_gtextcallid");
    if (!bufp) return -1;
    bufp[0] = 0;
    // The index test must come first, as a channel without a line has no valid index into lines_.
    // Until cidReady is set, the offer's items are not given out.
    if (v->line < 0 || !s->lines_[static_cast<size_t>(v->line)].cidReady) {
        s->SetErr(chdev, EDX_CLIDINFO, "Caller ID information not available");
        return -1;
    }
    std::string text;
    long err = EDX_CLIDINFO;
    if (!CallerIdItem(s->lines_[static_cast<size_t>(v->line)].offer, infotype, text, err)) {
        s->SetErr(chdev, err, err == EDX_CLIDINFO ? "Caller ID item not available" : "Caller ID number withheld");
        return -1;
    }
    // At most 255 characters and the terminator are written, so the buffer needs 256 bytes. A text
    // of 300 characters is cut without an error.
    size_t n = std::min<size_t>(text.size(), 255);
    std::memcpy(bufp, text.data(), n);
    bufp[n] = 0;
    return 0;
}

int dx_getctinfo(int dev, CT_DEVINFO* infop) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Dev* d = s->DevOf(dev);
    if (!d || !infop || d->kind != Kind::Voice) {
        if (d) s->SetErr(dev, EDX_BADDEV, "Invalid device");
        return -1;
    }
    const Voice& v = s->voices_[static_cast<size_t>(d->idx)];
    std::memset(infop, 0, sizeof *infop);
    infop->ct_prodid = 0x4C1;
    infop->ct_devfamily = CT_DFSPAN;
    infop->ct_devmode = CT_DMRESOURCE;
    // A channel with a line of its own reports an analog network; one without reports none.
    // ATDX_HOOKST and dx_getfeaturelist make the same distinction by v.line.
    infop->ct_nettype = v.line >= 0 ? CT_NTANALOG : CT_NTNONE;
    infop->ct_busmode = CT_BMH100;
    infop->ct_busencoding = CT_BEULAW;
    return 0;
}

int dx_getfeaturelist(int dev, FEATURE_TABLE* ftp) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Dev* d = s->DevOf(dev);
    if (!d || !ftp || d->kind != Kind::Voice) return -1;
    const Voice& v = s->voices_[static_cast<size_t>(d->idx)];
    std::memset(ftp, 0, sizeof *ftp);
    ftp->ft_play = ftp->ft_record =
        FT_ADPCM | FT_PCM | FT_ALAW | FT_ULAW | FT_LINEAR | FT_DRT6KHZ | FT_DRT8KHZ | FT_DRT11KHZ;
    ftp->ft_tone = FT_GTDENABLED | FT_GTGENABLED;
    ftp->ft_e2p_brd_cfg = FT_CALLP;
    // The analog front end and caller id are claimed only for a channel that has a line, in
    // keeping with dx_gtextcallid, which fails without one.
    ftp->ft_front_end = v.line >= 0 ? (FT_ANALOG | FT_ROUTEABLE) : FT_ROUTEABLE;
    ftp->ft_misc = v.line >= 0 ? FT_CALLERID : 0;
    return 0;
}

int dx_adjsv(int chdev, unsigned short tabletype, unsigned short, unsigned short) {
    WITH_VOICE("dx_adjsv");
    if (tabletype != SV_SPEEDTBL && tabletype != SV_VOLUMETBL) {
        s->SetErr(chdev, EDX_BADPARM, "Invalid parameter: table");
        return -1;
    }
    return 0;
}

// Keyed by digit, so a second call for the same digit replaces its adjustment. Speed and volume
// digits are separate tables, and dx_clrsvcond empties both.
int dx_addspddig(int chdev, char digit, short adjval) {
    WITH_VOICE("dx_addspddig");
    v->speedDigits[digit] = adjval;
    return 0;
}

int dx_addvoldig(int chdev, char digit, short adjval) {
    WITH_VOICE("dx_addvoldig");
    v->volumeDigits[digit] = adjval;
    return 0;
}

int dx_clrsvcond(int chdev) {
    WITH_VOICE("dx_clrsvcond");
    v->speedDigits.clear();
    v->volumeDigits.clear();
    return 0;
}

int dx_deltones(int chdev) {
    WITH_VOICE("dx_deltones");
    return 0;
}
int dx_chgfreq(int, int, int, int, int) { return 0; }
int dx_chgdur(int, int, int, int, int) { return 0; }
int dx_chgrepcnt(int, int) { return 0; }
int dx_bldstcad(unsigned int, unsigned short, unsigned short, unsigned short, unsigned short, unsigned short,
                unsigned short, unsigned short) {
    return 0;
}
int dx_blddtcad(unsigned int, unsigned short, unsigned short, unsigned short, unsigned short, unsigned short,
                unsigned short, unsigned short, unsigned short, unsigned short) {
    return 0;
}
int dx_addtone(int chdev, unsigned char, unsigned char) {
    WITH_VOICE("dx_addtone");
    return 0;
}
int dx_distone(int chdev, int, int) {
    WITH_VOICE("dx_distone");
    return 0;
}
int dx_enbtone(int chdev, int, int) {
    WITH_VOICE("dx_enbtone");
    return 0;
}
int dx_initcallp(int chdev) {
    WITH_VOICE("dx_initcallp");
    return 0;
}
int dx_TSFStatus(void) { return EDX_BADTSFFILE; }

// The caller provides the array and says in sc_numts how many entries it has. At least one is
// needed, and just the first is written.
int dx_getxmitslot(int chdev, SC_TSINFO* ts) {
    WITH_VOICE("dx_getxmitslot");
    if (!ts || !ts->sc_tsarrayp || ts->sc_numts < 1) {
        s->SetErr(chdev, EDX_BADPARM, "Invalid parameter: time slot block");
        return -1;
    }
    ts->sc_tsarrayp[0] = v->txSlot;
    return 0;
}

int dx_listen(int chdev, SC_TSINFO* ts) {
    WITH_VOICE("dx_listen");
    if (!ts || !ts->sc_tsarrayp || ts->sc_numts < 1) {
        s->SetErr(chdev, EDX_BADPARM, "Invalid parameter: time slot block");
        return -1;
    }
    // A channel listens to one slot at a time, so this replaces the one before; -1, set by
    // dx_unlisten, stands for none.
    v->listen = ts->sc_tsarrayp[0];
    return 0;
}

int dx_unlisten(int chdev) {
    WITH_VOICE("dx_unlisten");
    v->listen = -1;
    return 0;
}

char** ATDX_CHNAMES(int brddev) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Dev* d = s->DevOf(brddev);
    if (!d || d->kind != Kind::VoiceBoard) return nullptr;
    // Kept for the life of the switch, as the board keeps its list.
    for (const Voice& v : s->voices_) {
        if (v.board != d->idx) continue;
        char* p = new char[v.name.size() + 1];
        std::memcpy(p, v.name.c_str(), v.name.size() + 1);
        s->chnames_.push_back(p);
    }
    size_t n = static_cast<size_t>(s->config().channelsPerBoard);
    // The names just added are the last n entries, which holds only if the board has exactly
    // channelsPerBoard channels. With 4 per board, a second call finds 8 entries and starts at
    // index 4.
    return s->chnames_.data() + (s->chnames_.size() - n);
}

long ATDX_NUMCHAN(int brddev) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Dev* d = s->DevOf(brddev);
    if (!d || d->kind != Kind::VoiceBoard) return AT_FAILURE;
    return s->config().channelsPerBoard;
}

// The counterpart of WITH_VOICE for the state queries: it too declares its variables in the
// caller's scope, holds the lock to the end and needs a parameter named chdev. It fails with
// AT_FAILURE and leaves the handle's last error alone, and v is a reference here, not a pointer.
#define ATDX_VOICE()                                                                                                   \
    auto s = Current();                                                                                                \
    std::lock_guard<std::mutex> lk(s->mu_);                                                                            \
    Dev* d = s->DevOf(chdev);                                                                                          \
    if (!d || d->kind != Kind::Voice) return AT_FAILURE;                                                               \
    Voice& v = s->voices_[static_cast<size_t>(d->idx)];

long ATDX_HOOKST(int chdev) {
    ATDX_VOICE();
    if (s->Injected(chdev, v.name, "ATDX_HOOKST")) return AT_FAILURE;
    // Without a line there is no hook to hang up, so such a channel reads as off hook.
    if (v.line < 0) return DX_OFFHOOK;
    return s->lines_[static_cast<size_t>(v.line)].offhook ? DX_OFFHOOK : DX_ONHOOK;
}

long ATDX_STATE(int chdev) {
    ATDX_VOICE();
    switch (v.act) {
    case Act::Idle: return CS_IDLE;
    case Act::Play: return CS_PLAY;
    case Act::Record: return CS_RECD;
    // One activity, two states: a dial with call progress reports CS_CALL, a plain one CS_DIAL.
    case Act::Dial: return v.dialCp ? CS_CALL : CS_DIAL;
    case Act::Hook: return CS_HOOK;
    }
    return CS_IDLE;
}

long ATDX_TERMMSK(int chdev) {
    ATDX_VOICE();
    return v.termmsk;
}
long ATDX_CPTERM(int chdev) {
    ATDX_VOICE();
    return v.cpterm;
}
long ATDX_CPERROR(int chdev) {
    ATDX_VOICE();
    return v.cperror;
}
long ATDX_CONNTYPE(int chdev) {
    ATDX_VOICE();
    return v.conntype;
}
// Builds the line bits afresh on each call. Two of them mark an absence: RLS_HOOK is set while the
// line is on hook and RLS_LCSENSE while there is no loop current. A line on hook, without current
// and ringing, gives both plus RLS_RING; a channel without a line can report silence only.
long ATDX_LINEST(int chdev) {
    ATDX_VOICE();
    long bits = 0;
    if (v.line >= 0) {
        const Line& l = s->lines_[static_cast<size_t>(v.line)];
        if (!l.offhook) bits |= RLS_HOOK;
        if (!l.loopCurrent) bits |= RLS_LCSENSE;
        if (l.ringingNow) bits |= RLS_RING;
    }
    if (v.lastFrameSilent) bits |= RLS_SILENCE;
    return bits;
}
long ATDX_TRCOUNT(int chdev) {
    ATDX_VOICE();
    return static_cast<long>(s->TransferCount(v));
}
long ATDX_BUFDIGS(int chdev) {
    ATDX_VOICE();
    return static_cast<long>(v.digbuf.size());
}

// ----------------------------------------------------------- front end, DTI

static Line* AnalogLineOf(SwitchImpl& s, int chdev, const char* fn) {
    Voice* v = s.VoiceOf(chdev, fn);
    if (!v) return nullptr;
    if (v->line < 0) {
        s.SetErr(chdev, EDX_BADDEV, "Invalid device: the channel has no analog front end");
        return nullptr;
    }
    return &s.lines_[static_cast<size_t>(v->line)];
}

// One chdev names two ends, each with its own transmit slot and listen slot: the ag_ calls act on
// the line, the dx_ calls on the voice channel. Joining them both ways takes a listen on each side
// to the slot the other sends on.
int ag_getxmitslot(int chdev, SC_TSINFO* ts) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Line* l = AnalogLineOf(*s, chdev, "ag_getxmitslot");
    if (!l || !ts || !ts->sc_tsarrayp) return -1;
    ts->sc_tsarrayp[0] = l->txSlot;
    return 0;
}

int ag_listen(int chdev, SC_TSINFO* ts) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Line* l = AnalogLineOf(*s, chdev, "ag_listen");
    if (!l || !ts || !ts->sc_tsarrayp) return -1;
    l->listen = ts->sc_tsarrayp[0];
    return 0;
}

int ag_unlisten(int chdev) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Line* l = AnalogLineOf(*s, chdev, "ag_unlisten");
    if (!l) return -1;
    l->listen = -1;
    return 0;
}

// Opens a digital line by name, or else a board. An analog line's name is not accepted as a line
// here.
int dt_open(const char* name, int) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    std::string n = StrOr(name);
    // Set ahead, so that each failing return below reports it. A successful open does not clear
    // it, so errno counts only after -1.
    errno = ENOENT;
    if (s->Injected(0, n, "dt_open")) return -1;
    if (auto it = s->lineByName_.find(n);
        it != s->lineByName_.end() && !s->lines_[static_cast<size_t>(it->second)].analog)
        return s->NewHandle(Kind::Dti, it->second);
    if (auto it = s->boardByName_.find(n); it != s->boardByName_.end()) return s->NewHandle(Kind::DtiBoard, it->second);
    return -1;
}

// Drops the handle and nothing else: the line keeps its listen slot and its state.
int dt_close(int dev) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Dev* d = s->DevOf(dev);
    if (!d || (d->kind != Kind::Dti && d->kind != Kind::DtiBoard)) return -1;
    s->devs_.erase(dev);
    return 0;
}

int dt_getctinfo(int dev, CT_DEVINFO* infop) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Dev* d = s->DevOf(dev);
    if (!d || d->kind != Kind::Dti || !infop) {
        if (d) s->SetErr(dev, EDX_BADDEV, "Invalid device");
        return -1;
    }
    std::memset(infop, 0, sizeof *infop);
    infop->ct_prodid = 0x5C1;
    infop->ct_devfamily = s->config().dm3DigitalBoards ? CT_DFDM3 : CT_DFSPAN;
    infop->ct_devmode = CT_DMNETWORK;
    infop->ct_nettype = CT_NTT1;
    infop->ct_busmode = CT_BMH100;
    infop->ct_busencoding = CT_BEULAW;
    infop->ct_rfu[0] = CT_ISDN;
    return 0;
}

// Accepts handles of single digital lines; a board handle gives null, and no error is recorded on
// the device. The caller must hold mu_ while it uses the line.
static Line* DtiLineOf(SwitchImpl& s, int dev) {
    Dev* d = s.DevOf(dev);
    if (!d || d->kind != Kind::Dti) return nullptr;
    return &s.lines_[static_cast<size_t>(d->idx)];
}

int dt_getxmitslot(int dev, SC_TSINFO* ts) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Line* l = DtiLineOf(*s, dev);
    if (!l || !ts || !ts->sc_tsarrayp) return -1;
    ts->sc_tsarrayp[0] = l->txSlot;
    return 0;
}

int dt_listen(int dev, SC_TSINFO* ts) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Line* l = DtiLineOf(*s, dev);
    if (!l || !ts || !ts->sc_tsarrayp) return -1;
    l->listen = ts->sc_tsarrayp[0];
    return 0;
}

int dt_unlisten(int dev) {
    auto s = Current();
    std::lock_guard<std::mutex> lk(s->mu_);
    Line* l = DtiLineOf(*s, dev);
    if (!l) return -1;
    l->listen = -1;
    return 0;
}

int fx_getxmitslot(int, SC_TSINFO*) { return -1; }
int fx_listen(int, SC_TSINFO*) { return -1; }
int fx_unlisten(int) { return -1; }
int ms_getxmitslot(int, SC_TSINFO*) { return -1; }
int ms_listen(int, SC_TSINFO*) { return -1; }
int ms_unlisten(int) { return -1; }

// ----------------------------------------------------------- PBX display

static int PbxRead(int chdev, char* bufp, bool callid) {
    WITH_VOICE(callid ? "d42_gtcallid" : "d42_display");
    if (!bufp) return -1;
    bufp[0] = 0;
    if (!s->config().pbxDisplay || v->line < 0) {
        s->SetErr(chdev, EDX_NOSUPPORT, "Function not supported on this board");
        return -1;
    }
    const Line& l = s->lines_[static_cast<size_t>(v->line)];
    // The caller's number shows only while an incoming call rings or is connected. At other times
    // the call succeeds with an empty string, so a number from a past call is not shown.
    std::string text =
        callid ? (l.call == CallState::InRinging || l.call == CallState::InConnected ? l.offer.ani : "") : l.pbxDisplay;
    size_t n = std::min<size_t>(text.size(), 99);
    std::memcpy(bufp, text.data(), n);
    bufp[n] = 0;
    return 0;
}

int d42_display(int chdev, char* bufp) { return PbxRead(chdev, bufp, false); }
int d42_gtcallid(int chdev, char* bufp) { return PbxRead(chdev, bufp, true); }

} // extern "C"
