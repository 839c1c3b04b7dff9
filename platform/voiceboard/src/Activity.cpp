// Voice-channel activities of the simulated switch: play, record, dial with
// and without call progress, hook changes and stops.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "SimImpl.h"

namespace voiceboard::sim {

namespace {

// Next entry of a transfer table; null after the last.
DX_IOTT* NextIott(DX_IOTT* e) {
    // The end flag is tested first, so an entry that carries both IO_EOT and IO_LINK ends the
    // table. An entry with neither flag is followed by its neighbour in the array.
    if (e->io_type & IO_EOT) return nullptr;
    if (e->io_type & IO_LINK) return e->io_nextp;
    return e + 1;
}

// A number as printf's "%f" writes it (std::to_string's form, six decimals),
// without the formatted-output machinery, which took a quarter of the
// instructions of a play's start.
std::string FixedSix(double value) {
    char buf[64];
    // to_chars writes no terminating zero, hence the string is built up to r.ptr. A value whose
    // text does not fit the 64 characters falls back to std::to_string; 1.5 gives "1.500000"
    // either way.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::to_string(value);
}

} // namespace

// Turns a termination table into a Term. No table at all is valid and leaves the defaults, as does
// a link to null; a table that has not ended after 64 entries is refused, which also stops a
// linked list that runs in a circle. When a condition appears twice the later entry wins.
bool SwitchImpl::ParseTerm(DV_TPT* tpt, Term& t) {
    t = Term{};
    for (int i = 0; tpt && i < 64; ++i) {
        // Lengths count in 100 ms units unless TF_10MS is set: a tp_length of 50 means 5 s, or 0.5
        // s with the flag.
        double unit = (tpt->tp_flags & TF_10MS) ? 0.01 : 0.1;
        switch (tpt->tp_termno) {
        case DX_MAXDTMF: t.maxDigits = tpt->tp_length; break;
        case DX_DIGMASK: t.digMask = tpt->tp_length; break;
        case DX_MAXSIL:
            t.maxSil = tpt->tp_length * unit;
            // Without TF_SETINIT the silence before the first sound has the same limit as later
            // silence. With it, tp_data gives a separate limit in the same unit.
            t.initSil = (tpt->tp_flags & TF_SETINIT) ? tpt->tp_data * unit : t.maxSil;
            break;
        case DX_MAXNOSIL: t.maxNoSil = tpt->tp_length * unit; break;
        case DX_MAXTIME: t.maxTime = tpt->tp_length * unit; break;
        case DX_LCOFF: t.lcoff = true; break;
        // Other condition numbers are skipped without an error, so a table that holds them still
        // starts the activity.
        default: break;
        }
        if (tpt->tp_type == IO_EOT) return true;
        tpt = (tpt->tp_type == IO_LINK) ? tpt->tp_nextp : tpt + 1;
    }
    return tpt == nullptr;
}

// The line that hears a voice channel: its own analog line or the digital
// line it serves when that one listens to it (the common case, found without
// a search), else the first line that listens to it.
static std::string FarNameOf(const SwitchImpl& s, const Voice& v) {
    if (v.line >= 0 && s.lines_[static_cast<size_t>(v.line)].listen == v.txSlot)
        return s.lines_[static_cast<size_t>(v.line)].name;
    for (const Line& l : s.lines_)
        if (l.listen == v.txSlot) return l.name;
    // Nobody listens to the channel: its own line still names the entry, and a channel without a
    // line goes by its own name.
    if (v.line >= 0) return s.lines_[static_cast<size_t>(v.line)].name;
    return v.name;
}

// The voice channel of handle h when it can start a play or record with this
// transfer table; otherwise nullptr, with the device's last error set.
Voice* SwitchImpl::IdleVoiceFor(int h, const char* fn, DX_IOTT* iott) {
    Voice* v = VoiceOf(h, fn);
    if (!v) {
        // An error already noted on the device is kept; this general one fills in when the last
        // error is still 0. A handle without a device has nowhere to keep an error.
        if (DevOf(h) && DevOf(h)->lastErr == 0) SetErr(h, EDX_BADDEV, "Invalid device");
        return nullptr;
    }
    if (v->act != Act::Idle) {
        SetErr(h, EDX_BUSY, "Device busy");
        return nullptr;
    }
    if (!iott) {
        SetErr(h, EDX_BADPARM, "Invalid parameter: no transfer table");
        return nullptr;
    }
    return v;
}

// The entries of a play's transfer table, noted with mu_ held: the memory
// and file pieces in order, the format the caller gave. False (the error
// set) when the channel or the table is refused.
bool SwitchImpl::NotePlayPieces(int h, DX_IOTT* iott, DX_XPB* xpb, PlayRequest& rq) {
    Voice* v = IdleVoiceFor(h, "dx_playiottdata", iott);
    if (!v) return false;
    // For a WAV play the caller's format is not looked at, because ReadPlayPieces takes it from
    // the header. Without an xpb the default that PlayIott put into rq.fmt stays.
    if (xpb && !rq.wave && !audio::FormatFromXpb(xpb->wDataFormat, xpb->nSamplesPerSec, xpb->wBitsPerSample, rq.fmt)) {
        SetErr(h, EDX_BADPARM, "Invalid parameter: data format");
        return false;
    }
    int entries = 0;
    for (DX_IOTT* e = iott; e; e = NextIott(e)) {
        // Linked entries can form a circle, and this loop runs with mu_ held, so the 257th entry
        // refuses the table.
        if (++entries > 256) {
            SetErr(h, EDX_BADPARM, "Invalid parameter: transfer table without end");
            return false;
        }
        PlayPiece p;
        p.offset = e->io_offset;
        p.length = e->io_length;
        if (e->io_type & IO_MEM) {
            // A negative length means "to the end" for a file, but memory has no end to find, so
            // here it is an error. A length of 0 passes and leads to an empty play.
            if (!e->io_bufp || e->io_length < 0) {
                SetErr(h, EDX_BADPARM, "Invalid parameter: memory entry");
                return false;
            }
            p.mem = e->io_bufp;
        } else {
            auto f = files_.find(e->io_fhandle);
            if (f == files_.end()) {
                SetErr(h, EDX_BADPARM, "Invalid parameter: file handle");
                return false;
            }
            // With several file entries the last one's name stands for the whole play in the
            // "play-start" event.
            rq.file = f->second;
            p.fd = e->io_fhandle;
        }
        rq.pieces.push_back(p);
    }
    return true;
}

// The prompt's bytes, read without mu_ (files may be large or slow), and the
// format of a WAV prompt from its header. The caller's table, memory and
// files stay as they are during the call; the memory of a play of one memory
// entry is read as it plays.
void SwitchImpl::ReadPlayPieces(PlayRequest& rq) {
    // A lone memory piece is not copied: playback reads the caller's buffer itself, which must
    // therefore stay valid until the play ends. Clearing the pieces leaves the loop below nothing
    // to do. WAV data is excluded because its header has to be parsed and cut off first.
    if (!rq.wave && rq.pieces.size() == 1 && rq.pieces[0].mem) {
        rq.shared = reinterpret_cast<const uint8_t*>(rq.pieces[0].mem) + rq.pieces[0].offset;
        rq.sharedSize = static_cast<size_t>(rq.pieces[0].length);
        rq.pieces.clear();
    }
    for (const PlayPiece& p : rq.pieces) {
        if (p.mem) {
            rq.bytes.insert(rq.bytes.end(), p.mem + p.offset, p.mem + p.offset + p.length);
            continue;
        }
        off_t pos = static_cast<off_t>(p.offset);
        char buf[65536];
        // A negative length stays negative and reads to the end of the file; a positive one counts
        // down. 100000 bytes are read as 65536 and then 34464.
        long left = p.length;
        while (left != 0) {
            size_t want = left < 0 ? sizeof buf : std::min<size_t>(sizeof buf, static_cast<size_t>(left));
            // pread takes its own position and leaves the handle's file offset alone, so a play
            // does not move the place where dx_fileread or a recording on the same handle goes on.
            ssize_t n = ::pread(p.fd, buf, want, pos);
            if (n < 0) {
                // The error is kept in the request, since mu_ may not be held here; StartPlay puts
                // it on the device under the lock.
                rq.err = EDX_SYSTEM;
                rq.msg = "System error: cannot read the file";
                break;
            }
            // A file shorter than the entry's length is no error: the play is as long as the data
            // found.
            if (n == 0) break;
            rq.bytes.insert(rq.bytes.end(), buf, buf + n);
            pos += n;
            if (left > 0) left -= n;
        }
        if (rq.err) break;
    }
    if (!rq.err && rq.wave) {
        hvaudio::WavInfo info;
        std::string why;
        if (!audio::ParseBoardWav(rq.bytes, info, why)) {
            rq.err = EDX_BADPARM;
            rq.msg = "Invalid WAV data: " + why;
        } else {
            rq.fmt = info.format;
            // Only the samples are kept. With the header left in, it would be played as sound and
            // counted in the byte total and the seconds.
            rq.bytes = std::vector<uint8_t>(rq.bytes.begin() + static_cast<long>(info.dataOffset),
                                            rq.bytes.begin() + static_cast<long>(info.dataOffset + info.dataLength));
        }
    }
}

// The play starts, with mu_ held, if the channel is still there and idle.
int SwitchImpl::StartPlay(int h, PlayRequest& rq) {
    Dev* d = DevOf(h);
    if (!d || d->kind != Kind::Voice) return -1; // closed meanwhile
    if (rq.err) {
        SetErr(h, rq.err, rq.msg);
        return -1;
    }
    Voice* v = &voices_[static_cast<size_t>(d->idx)];
    // PlayIott may have released mu_ while it read the prompt, so another thread can have started
    // something on this channel since the first check.
    if (v->act != Act::Idle) {
        SetErr(h, EDX_BUSY, "Device busy");
        return -1;
    }
    v->term = rq.term;
    // A play from memory is named by what the host said it plays.
    std::string file = rq.file.empty() ? v->playNames : rq.file;
    // The name serves one play. It is dropped even when a file name was used instead, so that it
    // cannot label a later play.
    v->playNames.clear();
    v->playFile = file;
    v->act = Act::Play;
    // Counts the running plays and records; EndActivity takes one off for each, so a start that
    // skips either side would leave the count wrong.
    ++mediaActs_;
    // The number changes at every start and end of an activity. Timers keep the value they were
    // set with and do nothing when it no longer matches.
    uint64_t seq = ++v->actSeq;
    v->digitsThisAct = 0;
    v->termmsk = 0;
    // The size has to be taken before rq.bytes is moved into the channel's media state below.
    const size_t size = rq.shared ? rq.sharedSize : rq.bytes.size();
    // Plays of one prompt again and again (every line's, in turn) write its length once.
    const double seconds = static_cast<double>(size) / rq.fmt.BytesPerSecond();
    // The text is made again only when the length differs from the previous play's: 16000 bytes at
    // 8000 bytes per second are 2 s, kept as "2.000000".
    if (seconds != playSeconds_.first) playSeconds_ = {seconds, FixedSix(seconds)};
    const std::string bytes = Num(static_cast<long>(size));
    bool empty = size == 0;
    v->startFrame = MediaStarts(); // media time: the frame that plays first
    {
        VoiceMedia& m = *v->media;
        // The whole set-up happens under one hold of m.mu, so a reader under that lock cannot meet
        // the new sequence number with the old data. The order is mu_ first, then m.mu; taking
        // them the other way round could deadlock.
        std::lock_guard<std::mutex> ml(m.mu);
        m.act = Act::Play;
        m.seq = seq;
        m.startFrame = v->startFrame;
        m.maxTime = rq.term.maxTime;
        m.playOwned = std::move(rq.bytes);
        // Owned bytes are addressed after the move, in the vector that now holds them; shared data
        // points into the caller's memory.
        m.playData = rq.shared ? rq.shared : m.playOwned.data();
        m.playSize = size;
        m.playPos = 0;
        m.playFmt = rq.fmt;
        // ADPCM decoding builds on the samples before, so state left over from the previous prompt
        // would distort the start of this one.
        m.playDec = hvaudio::AdpcmState{};
        m.playAcc = 0;
    }
    if (file.empty())
        Far(FarNameOf(*this, *v), "play-start", {{"bytes", bytes}, {"seconds", playSeconds_.second}});
    else
        Far(FarNameOf(*this, *v), "play-start", {{"bytes", bytes}, {"file", file}, {"seconds", playSeconds_.second}});
    if (empty) {
        // An empty prompt is ended by a timer of zero delay instead of within this call. If a stop
        // comes first, the sequence check drops the timer and the end is reported once.
        AfterSim(0, [this, v, seq] {
            if (v->actSeq == seq && v->act == Act::Play) EndActivity(*v, TM_EOD);
        });
    }
    return 0;
}

// dx_playiottdata in three steps: with mu_ it checks the channel and notes
// the table's entries; without it, it reads the prompt (files may be large or
// slow) and its WAV header; with mu_ again it starts the play if the channel
// is still idle. A play of one memory entry reads nothing in the middle step
// (it plays from the caller's memory): its steps run under one hold of mu_,
// which a burst of plays started again (every line's prompt ending in one
// frame) would otherwise take twice each, against the media thread.
int SwitchImpl::PlayIott(int h, DX_IOTT* iott, DV_TPT* tpt, DX_XPB* xpb, unsigned short) {
    PlayRequest rq;
    // The format used when the caller passes no xpb: ADPCM at 8000 samples per second.
    rq.fmt.coding = hvaudio::Coding::Adpcm;
    rq.fmt.rate = 8000;
    rq.wave = xpb && xpb->wFileFormat == FILE_FORMAT_WAVE;
    std::unique_lock<std::mutex> lk(mu_);
    if (!NotePlayPieces(h, iott, xpb, rq)) return -1;
    if (rq.wave || rq.pieces.size() != 1 || !rq.pieces[0].mem) lk.unlock();
    ReadPlayPieces(rq);
    // The termination table is parsed only if reading went well, so the first error found is the
    // one reported.
    if (!rq.err && !ParseTerm(tpt, rq.term)) {
        rq.err = EDX_BADPARM;
        rq.msg = "Invalid parameter: termination table without end";
    }
    // ReadPlayPieces may have cleared the pieces, so the condition for unlocking cannot be tested
    // again; the lock itself is asked.
    if (!lk.owns_lock()) lk.lock();
    return StartPlay(h, rq);
}

// Starts a recording to the target named by the first transfer-table entry. Unlike PlayIott it
// does not take mu_ itself. All refusals come before the channel's state changes, so a failed call
// leaves the channel idle and its last results in place.
int SwitchImpl::StartRecord(int h, DX_IOTT* iott, DV_TPT* tpt, DX_XPB* xpb, unsigned short mode, SC_TSINFO* slots) {
    Voice* v = IdleVoiceFor(h, slots ? "dx_mreciottdata" : "dx_reciottdata", iott);
    if (!v) return -1;
    hvaudio::Format fmt;
    fmt.coding = hvaudio::Coding::Adpcm;
    fmt.rate = 8000;
    bool wave = xpb && xpb->wFileFormat == FILE_FORMAT_WAVE;
    // A WAV recording needs the caller's format too, unlike a WAV play: the header is written from
    // it.
    if (xpb && !audio::FormatFromXpb(xpb->wDataFormat, xpb->nSamplesPerSec, xpb->wBitsPerSample, fmt)) {
        SetErr(h, EDX_BADPARM, "Invalid parameter: data format");
        return -1;
    }
    if (wave && !hvaudio::WavCanHold(fmt)) {
        SetErr(h, EDX_BADPARM, "Invalid parameter: WAV files do not hold this format");
        return -1;
    }
    std::vector<long> extra;
    if (slots) {
        if (!slots->sc_tsarrayp || slots->sc_numts == 0 || slots->sc_numts > 2) {
            SetErr(h, EDX_BADPARM, "Invalid parameter: time slots");
            return -1;
        }
        // The slot numbers are copied, so the caller's array need not outlive the call.
        for (unsigned long i = 0; i < slots->sc_numts; ++i) extra.push_back(slots->sc_tsarrayp[i]);
    }
    Term term;
    if (!ParseTerm(tpt, term)) {
        SetErr(h, EDX_BADPARM, "Invalid parameter: termination table without end");
        return -1;
    }
    Sink k;
    k.wave = wave;
    k.limit = iott->io_length;
    if (iott->io_type & IO_MEM) {
        // An empty buffer is refused here, although a play accepts one.
        if (!iott->io_bufp || iott->io_length <= 0) {
            SetErr(h, EDX_BADPARM, "Invalid parameter: memory entry");
            return -1;
        }
        k.mem = iott->io_bufp + iott->io_offset;
        k.memCap = iott->io_length;
        // A memory recording is bounded by memCap, the size of the buffer, and has no separate
        // limit.
        k.limit = -1;
    } else {
        auto f = files_.find(iott->io_fhandle);
        if (f == files_.end()) {
            SetErr(h, EDX_BADPARM, "Invalid parameter: file handle");
            return -1;
        }
        k.fd = iott->io_fhandle;
        k.path = f->second;
        // With offset 0 the file is not moved, so the recording goes on from the handle's current
        // position, for example behind earlier data.
        if (iott->io_offset) ::lseek(k.fd, static_cast<off_t>(iott->io_offset), SEEK_SET);
        if (wave) {
            // The header's place is remembered because the recording need not begin at the start
            // of the file. A header with length 0 is written now to hold the space, and
            // FinishRecordSink overwrites it once the size is known.
            k.waveHeaderAt = ::lseek(k.fd, 0, SEEK_CUR);
            std::vector<uint8_t> hdr = hvaudio::WavHeader(fmt, 0);
            if (::write(k.fd, hdr.data(), hdr.size()) != static_cast<ssize_t>(hdr.size())) {
                SetErr(h, EDX_SYSTEM, "System error: cannot write the file");
                return -1;
            }
        }
    }
    v->term = term;
    v->recFd = k.fd;
    v->recSlots = std::move(extra);
    v->act = Act::Record;
    ++mediaActs_;
    uint64_t seq = ++v->actSeq;
    v->digitsThisAct = 0;
    v->termmsk = 0;
    v->startFrame = MediaStarts(); // media time: the first frame recorded
    std::string far = FarNameOf(*this, *v);
    std::map<std::string, std::string> d;
    if (!k.path.empty()) d["file"] = k.path;
    {
        VoiceMedia& m = *v->media;
        std::lock_guard<std::mutex> ml(m.mu);
        m.act = Act::Record;
        m.seq = seq;
        m.startFrame = v->startFrame;
        m.sink = k;
        m.recFmt = fmt;
        m.recEnc = hvaudio::AdpcmState{};
        m.term = v->term;
        // Silence counts from the first recorded frame, and no sound has been heard yet, which is
        // the state the limit on initial silence refers to.
        m.silenceSince = FrameTime(v->startFrame);
        m.heardSound = false;
    }
    if (mode & RM_TONE) Far(far, "tone", {{"tone", "beep"}});
    Far(far, "record-start", d);
    return 0;
}

namespace {

// Writes the final WAV header of a recording to a file.
void FinishRecordSink(VoiceMedia& m) {
    // EndActivity calls this with m.mu held, before it clears the sink. Memory targets and files
    // without a header need nothing here.
    Sink& k = m.sink;
    if (k.fd >= 0 && k.wave) {
        // The header now gets the real data length and is written over the first one with pwrite,
        // which does not move the file offset away from the end of the recording.
        std::vector<uint8_t> hdr = hvaudio::WavHeader(m.recFmt, k.dataBytes);
        // WAV chunks are padded to an even length, but the pad byte is not counted: 8001 data
        // bytes are followed by one zero while the header still says 8001.
        if (k.dataBytes & 1) {
            uint8_t pad = 0;
            (void)!::write(k.fd, &pad, 1);
        }
        (void)!::pwrite(k.fd, hdr.data(), hdr.size(), static_cast<off_t>(k.waveHeaderAt));
    }
}

} // namespace

// Builds a notice with its event and the "reason" and "bytes" entries already allocated, so that
// EndActivity mostly fills in values. EndActivity uses notice->event without a check, so a notice
// passed to it must have one.
Notice Notice::Made() {
    Notice n;
    n.event = std::make_shared<Event>();
    n.far.details = {{"reason", ""}, {"bytes", ""}};
    return n;
}

// Ends what the channel is doing and reports it with the given reason. The channel is made idle
// and its sequence number raised first, which disarms pending timers. With a notice, the end of a
// play or record is stored there for the caller to send; the end of a dial is posted at once in
// either case.
void SwitchImpl::EndActivity(Voice& v, long termmsk, Notice* notice) {
    Act was = v.act;
    v.act = Act::Idle;
    ++v.actSeq;
    v.termmsk = termmsk;
    std::string far = FarNameOf(*this, v);
    static const std::map<long, std::string> kWhy = {
        {TM_EOD, "end"},         {TM_USRSTOP, "stopped"}, {TM_MAXSIL, "silence"}, {TM_MAXNOSIL, "nosilence"},
        {TM_MAXTIME, "maxtime"}, {TM_DIGIT, "digit"},     {TM_MAXDTMF, "digits"}, {TM_LCOFF, "hangup"},
        {TM_ERROR, "error"}};
    auto whyAt = kWhy.find(termmsk);
    // The table knows single reasons. Several bits together are reported as a number: TM_DIGIT
    // with TM_MAXDTMF is 0x41 and reads "65".
    std::string why = whyAt != kWhy.end() ? whyAt->second : Num(termmsk);
    // The end's far-end entry and event: into the notice, or out at once.
    auto tell = [&](const char* event, size_t bytes, const std::string& file, long type) {
        if (!notice) {
            std::map<std::string, std::string> d{{"reason", why}, {"bytes", Num(static_cast<long>(bytes))}};
            if (!file.empty()) d["file"] = file;
            Far(far, event, std::move(d));
            PostVoice(v, type);
            return;
        }
        notice->far.channel = std::move(far);
        notice->far.event = event;
        notice->far.details["reason"] = why;
        notice->far.details["bytes"] = Num(static_cast<long>(bytes));
        if (!file.empty()) notice->far.details["file"] = file;
        notice->event->dev = VoicePrimary(v); // 0: nobody has the channel open, and it is dropped
        notice->event->type = type;
        notice->filled = true;
    };
    VoiceMedia& m = *v.media;
    switch (was) {
    case Act::Play: {
        --mediaActs_;
        std::vector<uint8_t> played;
        size_t pos;
        {
            std::lock_guard<std::mutex> ml(m.mu);
            m.act = Act::Idle;
            pos = m.playPos;
            // Kept so that TransferCount can still answer once the play is over.
            m.lastCount = pos;
            // The prompt moves to a local declared outside the lock's block, so a large buffer is
            // freed after m.mu is released. playData must be cleared along with it, since it would
            // point to freed memory.
            played.swap(m.playOwned);
            m.playData = nullptr;
            m.playSize = 0;
        }
        tell("play-end", pos, "", TDX_PLAY);
        break;
    }
    case Act::Record: {
        --mediaActs_;
        Sink k;
        {
            std::lock_guard<std::mutex> ml(m.mu);
            m.act = Act::Idle;
            // The header is finished under m.mu with the activity already idle, so a writer that
            // checks the activity under this lock adds no data afterwards.
            FinishRecordSink(m);
            // The copy keeps the path and byte count for the report, as the sink is reset two
            // lines on.
            k = m.sink;
            m.lastCount = k.dataBytes;
            m.sink = Sink{};
        }
        v.recFd = -1;
        v.recSlots.clear();
        tell("record-end", k.dataBytes, k.path, TDX_RECORD);
        break;
    }
    case Act::Dial:
        if (v.dialCp) {
            // A stopped dial with analysis still completes with TDX_CALLP, and CR_STOPD tells the
            // host why. Without analysis it completes with TDX_DIAL.
            v.cpterm = CR_STOPD;
            PostVoice(v, TDX_CALLP);
        } else {
            PostVoice(v, TDX_DIAL);
        }
        break;
    default: break;
    }
}

// Gives the bytes moved so far while a play or record runs, and the final count of the last one
// afterwards. It takes m.mu, so it must not be called with that lock held.
size_t SwitchImpl::TransferCount(const Voice& v) const {
    VoiceMedia& m = *v.media;
    std::lock_guard<std::mutex> ml(m.mu);
    if (m.act == Act::Play) return m.playPos;
    if (m.act == Act::Record) return m.sink.dataBytes;
    return m.lastCount;
}

int SwitchImpl::Stop(int h) {
    Voice* v = VoiceOf(h, "dx_stopch");
    if (!v) {
        if (DevOf(h) && DevOf(h)->lastErr == 0) SetErr(h, EDX_BADDEV, "Invalid device");
        return -1;
    }
    // Stopping an idle channel succeeds and posts no event. A hook change under way is not
    // interrupted; its timer completes it.
    if (v->act == Act::Play || v->act == Act::Record || v->act == Act::Dial) EndActivity(*v, TM_USRSTOP);
    return 0;
}

int SwitchImpl::SetHook(int h, int state, unsigned short) {
    Voice* v = VoiceOf(h, "dx_sethook");
    if (!v) {
        if (DevOf(h) && DevOf(h)->lastErr == 0) SetErr(h, EDX_BADDEV, "Invalid device");
        return -1;
    }
    if (state != DX_ONHOOK && state != DX_OFFHOOK) {
        SetErr(h, EDX_BADPARM, "Invalid parameter: hook state");
        return -1;
    }
    if (v->line < 0) {
        SetErr(h, EDX_BADDEV, "Invalid device: the channel has no loop-start line");
        return -1;
    }
    // The running activity is ended first, so its own completion event comes before TDX_SETHOOK
    // and the count of media activities stays right.
    if (v->act == Act::Play || v->act == Act::Record || v->act == Act::Dial) EndActivity(*v, TM_USRSTOP);
    // Until the timer fires the channel counts as busy for plays, records and dials. A second hook
    // call in that time takes a new sequence number, so only the later one completes.
    v->act = Act::Hook;
    uint64_t seq = ++v->actSeq;
    AfterSim(kHookDelay, [this, v, seq, state] {
        if (v->actSeq != seq) return;
        v->act = Act::Idle;
        Line& l = lines_[static_cast<size_t>(v->line)];
        // The old state decides whether anything happens on the line: setting the state it already
        // has changes no call but still posts TDX_SETHOOK.
        bool was = l.offhook;
        l.offhook = state == DX_OFFHOOK;
        if (l.offhook && !was) {
            Far(l.name, "offhook");
            // Going off-hook on a ringing line answers the call. The raised epoch disarms line
            // timers that still carry the old value.
            if (l.call == CallState::InRinging) {
                l.call = CallState::InConnected;
                l.ringingNow = false;
                l.loopCurrent = true;
                ++l.epoch;
                Far(l.name, "connected", {{"direction", "inbound"}});
            } else if (l.call == CallState::None) {
                l.loopCurrent = true; // the exchange feeds a seized line
                // The plan for the coming call is fixed when the line is seized; l.next stays set
                // until StartDial places a call and uses it up.
                l.current = l.next.value_or(AnswerPlan{});
                if (l.current.how == Answer::NoDialTone) l.loopCurrent = false;
            }
        } else if (!l.offhook && was) {
            // Only a call still in progress is recorded as hung up. After FarGone the outcome has
            // been recorded already, so there is no second entry and no "disconnected".
            if (l.call == CallState::InConnected || l.call == CallState::OutConnected ||
                l.call == CallState::OutRinging || l.call == CallState::OutDialling) {
                EndCallRecord(l, "hungup");
                Far(l.name, "disconnected", {{"by", "board"}});
            }
            l.call = CallState::None;
            l.loopCurrent = false;
            ClearUplink(l);
            l.dialled.clear();
            // Answer and ringing timers of the finished call compare this number and drop out, so
            // they cannot touch the next call on the line.
            ++l.epoch;
            Far(l.name, "onhook");
            CallEnded(l);
        }
        // The event carries the new hook state in cst_event: 0 for on-hook, 1 for off-hook.
        DX_CST cst{static_cast<unsigned short>(state), 0};
        PostVoice(*v, TDX_SETHOOK, &cst, sizeof cst);
    });
    return 0;
}

// The outbound party of an analog line answers (or is found busy ...);
// called when the dial of the number has ended.
void SwitchImpl::AnalogFarAnswers(Line& l, uint64_t epoch) {
    if (l.epoch != epoch) return;
    Voice& v = voices_[static_cast<size_t>(l.voice)];
    AnswerPlan p = l.current;
    uint64_t seq = v.actSeq;
    // For a dial without analysis StartDial has already made the channel idle and posted TDX_DIAL.
    // cp is then false, and what follows affects just the line and the call record.
    bool cp = v.act == Act::Dial && v.dialCp;
    unsigned short intflg = v.cap.ca_intflg;
    // The parameters are in 10 ms units, and 0 selects the default: 3000 gives 30 s to answer,
    // 4000 gives 40 s without a signal, and a caller's 1500 gives 15 s.
    double noAnswer = (v.cap.ca_noanswer ? v.cap.ca_noanswer : 3000) * 0.01;
    double noSignal = (v.cap.ca_cnosig ? v.cap.ca_cnosig : 4000) * 0.01;
    auto report = [this, &l, &v, seq, epoch](long cpterm, long conn, const std::string& outcome) {
        // The call record gets its outcome even if the dial was stopped meanwhile. The result
        // event below goes out only while the same dial is still running.
        EndCallRecord(l, outcome);
        if (l.epoch != epoch || v.actSeq != seq || v.act != Act::Dial) return;
        v.act = Act::Idle;
        ++v.actSeq;
        v.cpterm = cpterm;
        v.conntype = conn;
        PostVoice(v, TDX_CALLP);
    };
    auto finalOutcome = [this, &l, epoch, cp, report](Answer how, long cpterm, const std::string& tone, double after) {
        AfterSim(after, [this, &l, epoch, cp, report, how, cpterm, tone] {
            if (l.epoch != epoch) return;
            if (!tone.empty()) Far(l.name, "tone", {{"tone", tone}});
            // The far end is gone but the board is still off-hook; the line returns to None when
            // SetHook puts it on-hook.
            l.call = CallState::FarGone;
            if (cp)
                report(cpterm, 0, AnswerName(how));
            else
                EndCallRecord(l, AnswerName(how));
        });
    };
    switch (p.how) {
    case Answer::NoDialTone: finalOutcome(p.how, CR_NODIALTONE, "", 0); return;
    case Answer::Busy: finalOutcome(p.how, CR_BUSY, "busy", 1.0); return;
    // Congestion gives the host the same result as busy; the tone, the shorter delay and the
    // recorded outcome tell them apart.
    case Answer::Congestion: finalOutcome(p.how, CR_BUSY, "congestion", 0.5); return;
    case Answer::Sit: finalOutcome(p.how, CR_CEPT, "sit", 0.5); return;
    case Answer::NoRingback: finalOutcome(p.how, CR_NORB, "", noSignal); return;
    default: break;
    }
    l.call = CallState::OutRinging;
    Far(l.name, "ringing", {{"direction", "outbound"}, {"number", l.dialled}});
    // A party that would answer too late counts as no answer under analysis: with the 30 s
    // default, a plan of 35 s yields CR_NOANS at 30 s. Without analysis there is no such limit,
    // and a NoAnswer plan just keeps ringing.
    if (p.how == Answer::NoAnswer || (cp && p.afterSeconds >= noAnswer)) {
        if (cp) AfterSim(noAnswer, [report] { report(CR_NOANS, 0, "noanswer"); });
        return;
    }
    AfterSim(p.afterSeconds, [this, &l, &v, epoch, cp, intflg, report, p, seq] {
        if (l.epoch != epoch) return;
        l.call = CallState::OutConnected;
        Far(l.name, "connected", {{"direction", "outbound"}, {"as", AnswerName(p.how)}});
        if (!cp) {
            EndCallRecord(l, AnswerName(p.how));
            return;
        }
        (void)seq;
        (void)v;
        // With DX_OPTDIS or DX_OPTNOCON any answer is reported as a plain CR_CNCT with CON_CAD
        // after 0.1 s, and neither fax nor machine is told from a person.
        bool analysis = intflg != DX_OPTDIS && intflg != DX_OPTNOCON;
        bool pamd = intflg == DX_PAMDENABLE || intflg == DX_PAMDOPTEN;
        if (!analysis) {
            AfterSim(0.1, [report, p] { report(CR_CNCT, CON_CAD, AnswerName(p.how)); });
        } else if (p.how == Answer::Fax) {
            AfterSim(1.0, [report] { report(CR_FAXTONE, 0, "fax"); });
        } else if (p.how == Answer::Machine) {
            // A machine is reported as CON_PAMD only when the dial asked for that detection,
            // otherwise as CON_PVD like a person. With an answer after 5 s the result comes 6.5 s
            // after the ringing began.
            AfterSim(1.5, [report, pamd] { report(CR_CNCT, pamd ? CON_PAMD : CON_PVD, "machine"); });
        } else {
            AfterSim(0.5, [report] { report(CR_CNCT, CON_PVD, "person"); });
        }
    });
}

// Call-progress analysis of a call that is already connected (a digital
// call after its connect, or an analog dial of an empty string).
void SwitchImpl::CallProgress(Voice& v, uint64_t seq) {
    Line* lp = nullptr;
    for (Line& l : lines_)
        if ((v.line >= 0 && &l == &lines_[static_cast<size_t>(v.line)]) ||
            (!l.analog && l.voice >= 0 && &voices_[static_cast<size_t>(l.voice)] == &v))
            lp = &l;
    // Without a line the Person default has no effect, since the missing line gives CR_NORB below.
    Answer how = lp ? lp->current.how : Answer::Person;
    unsigned short intflg = v.cap.ca_intflg;
    bool pamd = intflg == DX_PAMDENABLE || intflg == DX_PAMDOPTEN;
    bool analysis = intflg != DX_OPTDIS && intflg != DX_OPTNOCON;
    long term = CR_CNCT, conn = CON_PVD;
    double after = 0.5;
    // Digits dialled with analysis into an analog call that is connected
    // call a third party through the exchange (a transfer's consultation
    // call): the line's next answer plan, when one was set, says how that
    // party answers, and is used up.
    const bool consultation = lp && lp->analog && !v.dialDigits.empty() && lp->next &&
        (lp->call == CallState::InConnected || lp->call == CallState::OutConnected);
    if (consultation) {
        // The plan is copied before it is reset, because the rest of this branch still reads it.
        const AnswerPlan p = *lp->next;
        lp->next.reset();
        Far(lp->name, "ringing", {{"direction", "consultation"}, {"number", v.dialDigits}});
        const double noAnswer = (v.cap.ca_noanswer ? v.cap.ca_noanswer : 3000) * 0.01;
        // term starts as CR_CNCT, so the answering cases set just the connection type, and the
        // others keep 0.
        conn = 0;
        switch (p.how) {
        case Answer::Busy:
        case Answer::Congestion:
            term = CR_BUSY;
            after = 1.0;
            break;
        case Answer::NoAnswer: term = CR_NOANS, after = noAnswer; break;
        case Answer::NoRingback:
        case Answer::NoDialTone: term = CR_NORB, after = (v.cap.ca_cnosig ? v.cap.ca_cnosig : 4000) * 0.01; break;
        case Answer::Sit: term = CR_CEPT, after = 0.5; break;
        case Answer::Fax: term = CR_FAXTONE, after = p.afterSeconds + 1.0; break;
        case Answer::Machine: conn = pamd ? CON_PAMD : CON_PVD, after = p.afterSeconds + 1.5; break;
        case Answer::Person: conn = CON_PVD, after = p.afterSeconds + 0.5; break;
        }
        if (!analysis && term == CR_CNCT) conn = CON_CAD;
    } else if (!lp || (lp->call != CallState::InConnected && lp->call != CallState::OutConnected)) {
        // There is no connected call to analyse, so the result is no ringback after the no-signal
        // time, 40 s by default.
        term = CR_NORB;
        conn = 0;
        after = (v.cap.ca_cnosig ? v.cap.ca_cnosig : 4000) * 0.01;
    } else if (!analysis) {
        conn = CON_CAD;
        after = 0.1;
    } else if (how == Answer::Fax) {
        term = CR_FAXTONE;
        conn = 0;
        after = 1.0;
    } else if (how == Answer::Machine) {
        conn = pamd ? CON_PAMD : CON_PVD;
        after = 1.5;
    }
    AfterSim(after, [this, &v, seq, term, conn] {
        // The channel stays in Act::Dial while this waits. If dx_stopch ends the dial first,
        // CR_STOPD has been reported and this result is dropped.
        if (v.actSeq != seq || v.act != Act::Dial) return;
        v.act = Act::Idle;
        ++v.actSeq;
        v.cpterm = term;
        v.conntype = conn;
        PostVoice(v, TDX_CALLP);
    });
}

// Keeps a name for the next play on the channel; StartPlay uses it up. The channel need not be
// idle, so the name can be set while an earlier play still runs. Null clears it.
int SwitchImpl::NamePlay(int h, const char* names) {
    Voice* v = VoiceOf(h, "sim_playnames");
    if (!v) {
        if (DevOf(h) && DevOf(h)->lastErr == 0) SetErr(h, EDX_BADDEV, "Invalid device");
        return -1;
    }
    v->playNames = names ? names : "";
    return 0;
}

// Sends digits and, on an idle analog line, places a call. The call returns at once; a timer as
// long as the digits take then either completes a plain dial or goes on to the far end's answer or
// to call-progress analysis.
int SwitchImpl::StartDial(int h, const char* digits, DX_CAP* cap, unsigned short mode) {
    Voice* v = VoiceOf(h, "dx_dial");
    if (!v) {
        if (DevOf(h) && DevOf(h)->lastErr == 0) SetErr(h, EDX_BADDEV, "Invalid device");
        return -1;
    }
    if (v->act != Act::Idle) {
        SetErr(h, EDX_BUSY, "Device busy");
        return -1;
    }
    if (!digits) {
        SetErr(h, EDX_BADPARM, "Invalid parameter: no dial string");
        return -1;
    }
    std::string d = digits;
    double duration = 0;
    // A comma waits 1 s and "&" half a second; each other character takes one digit time. "9,1"
    // lasts two digit times plus 1 s, and an empty string 0 s.
    for (char c : d) {
        if (c == ',')
            duration += 1.0;
        else if (c == '&')
            duration += 0.5;
        else
            duration += kDigitTime;
    }
    bool cp = (mode & DX_CALLP) != 0;
    if (cap)
        v->cap = *cap;
    else
        dx_clrcap(&v->cap);
    v->dialDigits = d;
    v->dialCp = cp;
    v->act = Act::Dial;
    uint64_t seq = ++v->actSeq;
    v->cpterm = 0;
    v->conntype = 0;
    Line* l = v->line >= 0 ? &lines_[static_cast<size_t>(v->line)] : nullptr;
    if (!l)
        for (Line& x : lines_)
            if (!x.analog && x.voice >= 0 && &voices_[static_cast<size_t>(x.voice)] == v) l = &x;
    // Only an off-hook analog line without a call places a new one. In other cases the digits go
    // into whatever call exists, and CallProgress judges that call if analysis was asked for.
    bool places = l && l->analog && l->offhook && l->call == CallState::None;
    if (places) {
        // The state changes before the digits are out, so hanging up during the dial finds
        // OutDialling and closes the call record.
        l->call = CallState::OutDialling;
        l->dialled = d;
        AddCallRecord(*l, d, cp, false);
        l->next.reset();
        if (!l->loopCurrent && l->current.how != Answer::NoDialTone) l->loopCurrent = true;
    }
    // Taken before the wait, so that a hang-up during the digits makes AnalogFarAnswers drop the
    // call.
    uint64_t epoch = l ? l->epoch : 0;
    AfterSim(duration, [this, v, l, seq, places, cp, epoch] {
        if (v->actSeq != seq || v->act != Act::Dial) return;
        if (l && !v->dialDigits.empty()) Far(l->name, "dial", {{"digits", v->dialDigits}});
        if (places) {
            // The order matters: the plain dial is completed before AnalogFarAnswers looks at the
            // channel, which then finds it idle. With analysis the channel stays in Act::Dial so
            // that the result can be reported against it.
            if (!cp) {
                v->act = Act::Idle;
                ++v->actSeq;
                PostVoice(*v, TDX_DIAL);
            }
            AnalogFarAnswers(*l, epoch);
            return;
        }
        if (!cp) {
            v->act = Act::Idle;
            ++v->actSeq;
            PostVoice(*v, TDX_DIAL);
            return;
        }
        CallProgress(*v, seq);
    });
    return 0;
}

} // namespace voiceboard::sim
