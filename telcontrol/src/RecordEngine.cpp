// The record engine: records what a line's voice channel hears into a raw
// 8-bit linear PCM file (.pcm) at 8 kHz; a recording asked for under another
// name is converted to it by the conversion worker once it has ended. The
// methods run on the host's thread; RecStart_Iott and the end of a recording
// (OnTdxRecord) also run on the board event thread. The record fields of the
// line record are read and written under its mutex; no other engine's seam
// is called while it is held.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <hvbase/Paths.h>

#include "BoardCall.h"
#include "BusRouting.h"
#include "CodeTables.h"
#include "ConvertWorker.h"
#include "EventSink.h"
#include "LineRecords.h"
#include "Player.h"
#include "Recorder.h"
#include "RecordingJournal.h"
#include "TraceLog.h"

namespace zktel {

namespace {

// A fresh recording begins with an empty file: it is created when absent and truncated when
// present.
constexpr int kCreateFlags = DX_O_RDWR | DX_O_CREAT | DX_O_TRUNC | DX_O_BINARY; // 0x8302
// A resumed recording writes behind what the file already holds. There is no create flag, so the
// open fails when the raw file has gone in the meantime.
constexpr int kAppendFlags = DX_O_RDWR | DX_O_APPEND | DX_O_BINARY; // 0x800A
constexpr int kFileMode = DX_S_IREAD | DX_S_IWRITE; // 0x180
// Set just before a recording is started; RecStop and RecStopTruncate put kIdleEventMask back. The
// two masks differ in the bits 0x08 and 0x01, which are off here.
constexpr unsigned int kRecordEventMask = 0xB0;
constexpr unsigned int kIdleEventMask = 0xB9;
// In milliseconds. At the 8 bytes per millisecond of the PCM format a pause takes 800 bytes off
// the end of the file.
constexpr std::int32_t kPauseCutMs = 100;

// The cut a recording's end makes off its file, by the cause of the end: the
// silence that ended it (its length), a pause (the key's tone) or the host's
// truncating stop (its time, else its bytes). The time is taken first.
void SetCut(LineInfo& record, long ms, long bytes) {
    record.lRecCutMs.store(ms);
    record.lRecCutBytes.store(bytes);
    // Raised last: TakePendingCut tests this flag before it reads the two amounts, so they must
    // already be in place when a completion runs on the board event thread.
    record.iRecCutPending.store(1);
}
void ClearCut(LineInfo& record) {
    // Lowered first, the reverse of SetCut: a completion that looks at the flag from here on finds
    // no cut to make and does not go on to the amounts.
    record.iRecCutPending.store(0);
    record.lRecCutMs.store(0);
    record.lRecCutBytes.store(0);
}

// Turns a stored key back into the form in which RecStart_Iott takes its key parameters: '5' gives
// "5", and 0, which stands for no key, gives an empty string.
std::string KeyText(char key) { return key ? std::string(1, key) : std::string(); }

bool EndsWithPcm(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    // tolower is defined for the values of unsigned char and EOF, so a character that is negative
    // as a plain char has to be cast first. The name's own case is kept, since just the copied
    // tail is lowered.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".pcm";
}

// The file actually recorded and the conversion target for a requested name.
void SplitRecordNames(const std::string& name, std::string& raw, std::string& requested) {
    if (EndsWithPcm(name)) {
        raw = name;
        // An empty requested name is the mark for "no conversion": the journal entry, the choice
        // made in ReportRecordingEnd and the file a resume key picks all depend on it.
        requested.clear();
    } else {
        requested = name;
        // The last four characters are taken to be the extension: "m1.wav" is recorded as "m1.pcm"
        // and converted to "m1.wav" afterwards. Both start methods refuse names shorter than four
        // characters before they come here.
        raw = name.substr(0, name.size() - 4) + ".pcm";
    }
}

std::string FileErrorText(const char* format, const std::string& name) {
    // The format has to take the name, the error number, its symbol and its text, in this order.
    // The number is read once, so that the number, symbol and text in the message belong to the
    // same failure.
    const int err = dx_fileerrno();
    return Fmt(format, name.c_str(), err, ErrnoName(err), ErrnoText(err));
}

// Removes an existing recording file (its read-only bit cleared first); ""
// when it is gone or never was, else the system's text of the failure.
std::string RemoveExisting(const std::string& fsName, bool* existed) {
    struct stat st {};
    *existed = ::stat(fsName.c_str(), &st) == 0;
    // A stat that fails for whatever cause counts as "no file" and is no failure here; trouble
    // with the path itself is left for the open that follows to report.
    if (!*existed) return "";
    ::chmod(fsName.c_str(), (st.st_mode | S_IWUSR) & 07777);
    if (::unlink(fsName.c_str()) == 0) return "";
    return std::strerror(errno);
}

// The time-stamped name taken when a RecAm file cannot be replaced: month,
// day, hour, minute, second and the hundredths of the second.
std::string RecAmFallbackName(const std::string& old) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // The old name is kept whole and the stamp is put behind it: "RecAm1.pcm" on 7 March at
    // 14:05:09.25 becomes "RecAm1.pcm.030714050925.pcm". tm_mon counts from 0, hence the + 1, and
    // dividing the nanoseconds by 10000000 gives 0 to 99.
    return Fmt("%s.%02d%02d%02d%02d%02d%02d.pcm", old.c_str(), local.tm_mon + 1, local.tm_mday, local.tm_hour,
               local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000));
}

// The termination reason of a recording by its name; "UNKNOWN" for any
// other value, combinations of bits included.
const char* TermMaskName(long mask) {
    switch (mask) {
    case TM_MAXDTMF: return "TM_MAXDTMF";
    case TM_MAXSIL: return "TM_MAXSIL";
    case TM_MAXNOSIL: return "TM_MAXNOSIL";
    case TM_LCOFF: return "TM_LCOFF";
    case TM_MAXTIME: return "TM_MAXTIME";
    case TM_DIGIT: return "TM_DIGIT";
    case TM_PATTERN: return "TM_PATTERN";
    case TM_USRSTOP: return "TM_USRSTOP";
    case TM_EOD: return "TM_EOD";
    case TM_TONE: return "TM_TONE";
    case TM_ERROR: return "TM_ERROR";
    default: return "UNKNOWN";
    }
}

void SetRecordFormat(LineInfo& record) {
    // Raw samples without a file header, 8000 a second at one byte each, so 8 bytes per
    // millisecond; TakePendingCut counts with that rate. With no header to keep up to date, a file
    // can be appended to after a pause or shortened at its end without touching the rest.
    record.xpbRec = DX_XPB{};
    record.xpbRec.wFileFormat = FILE_FORMAT_VOX;
    record.xpbRec.wDataFormat = DATA_FORMAT_PCM;
    record.xpbRec.nSamplesPerSec = DRT_8KHZ;
    record.xpbRec.wBitsPerSample = 8;
    // Kept apart from the board's block because the end of the recording needs it: it selects the
    // rate of a timed cut and goes into the conversion task.
    record.wRecFormat.store(DATA_FORMAT_PCM);
}

// Describes the open file to the board as a chain of one entry. The entry lives in the line
// record, not on the stack, since an asynchronous recording goes on using it after the starting
// method has returned. The callers hold the record's mutex.
void BuildFileEntry(LineInfo& record, int handle) {
    record.iottRec = DX_IOTT{};
    record.iottRec.io_type = IO_DEV | IO_EOT;
    record.iottRec.io_fhandle = handle;
    record.iottRec.io_bufp = nullptr;
    record.iottRec.io_offset = 0;
    // No byte limit: the recording runs until a termination condition, a stop or an error ends it.
    record.iottRec.io_length = -1;
    // The completion finds the file handle to close through this pointer, so it must be set before
    // the board is started and is cleared once the handle has been dealt with.
    record.hPlayRec_IottChainStart = &record.iottRec;
    record.hRec_Iott = &record.iottRec;
}

} // namespace

// The message carries just the line. For a finished recording EndWithRawFile puts the file name
// and the id into the record before it posts; a start that fails at deleting or opening its file
// posts without storing either.
void Recorder::PostRecEnd(std::int32_t line) { events_.PostWindow(WM_FIRE_RECEND, line, 0); }

void Recorder::EndWithRawFile(LineInfo& record, const std::string& raw, std::int32_t ownId) {
    // The raw file is the host's result now: no longer a recording in progress.
    journal_.Drop(log_, raw);
    {
        // Name and id are set under one lock, so that a reader holding the mutex gets a matching
        // pair, and before the message is posted, so that they are in place when the host reacts
        // to it. The lock ends with the block: the post is made without it.
        std::lock_guard lock(record.mutex);
        record.strRecFileFinished = raw;
        record.dwRecIdFinished = ownId;
    }
    PostRecEnd(record.linedev.load());
}

// The termination table of a recording from the line's silence settings:
// none when silence detection is off.
DV_TPT* Recorder::BuildTermTable(LineInfo& record, const char* tag) {
    // Returns the record's own table or null, which tells the board that there is no termination
    // condition. The table stays in the record because the board works with it while the recording
    // runs. The callers hold the record's mutex.
    const int line = record.lHostLineId.load();
    dx_clrtpt(record.tptRec, 20);
    // Ends the array at its last entry. Entry 0, the one filled in below, carries an end mark of
    // its own, so the board reads no further than that.
    record.tptRec[19].tp_type = IO_EOT;
    DV_TPT* table = nullptr;
    const std::int32_t silence = record.lSilenceTime.load();
    // The level serves as an on/off switch here: 0 means no table, and any other value gives the
    // same entry, whatever its size. The tag is compared with its trailing space and changes the
    // wording and the log level only.
    if (record.silenceLevel.load() == 0) {
        log_.MsgLevel(
            1, line,
            Fmt("%s rec silence detection%s disabled", tag, std::strcmp(tag, "rec2 ") == 0 ? " on drv level" : ""));
    } else {
        DV_TPT& t = record.tptRec[0];
        t.tp_type = IO_EOT;
        t.tp_termno = DX_MAXSIL;
        // The lengths are in units of 100 ms. With a silence time of 30 the recording ends after 3
        // seconds of silence, while TF_SETINIT makes tp_data the limit for silence at the very
        // start, here 60 or 6 seconds, so a slow speaker gets twice the time. The largest time
        // SilenceDetectSet takes, 32767, doubles to 65534 and still fits 16 bits.
        t.tp_length = static_cast<unsigned short>(silence);
        t.tp_flags = TF_USE | TF_SETINIT; // 0x18
        t.tp_data = static_cast<unsigned short>(2 * silence);
        t.rfu = 0;
        log_.MsgLevel(std::strcmp(tag, "rec2 ") == 0 ? 1 : 6, line,
                      Fmt("%s rec silence detection enabled. len=%i", tag, silence));
        table = record.tptRec;
    }
    // The table has no entry for a maximum length or for a drop of loop current, so neither ends a
    // recording at this level; these two lines put that into the trace.
    log_.MsgLevel(1, line, Fmt("%s rec max len limit on drv level disabled", tag));
    log_.MsgLevel(1, line, Fmt("%s rec stop on lcoff disabled (at dlgc driver level)", tag));
    return table;
}

// Cuts `cut` bytes (negative) off the end of the raw recording. False when the
// file cannot be opened (the conversion worker cuts it then).
bool Recorder::CutRecording(int line, const std::string& raw, long cut) {
    const std::string fsName = hvbase::ToFsPath(raw);
    // Opened by name, because OnTdxRecord has closed the board's handle by the time it calls this.
    // A false return makes that caller hand the same cut to the conversion worker.
    const int fd = ::open(fsName.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        log_.Msg(Fmt("ERROR rec cut CreateFile(%s) failed GetLastError=>[%s]", raw.c_str(), std::strerror(errno)));
        return false;
    }
    log_.Msg(Fmt("rec   cut   CreateFile(%s, OPEN_EXISTING) => %i", raw.c_str(), fd));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        log_.Msg(
            Fmt("rec   cut   GetFileSize(%i) => %i, not changing rec file size. (INVALID_FILE_SIZE=%i)", fd, -1, -1));
        log_.Msg(Fmt("rec   cut   GetLastError=>[%s]", std::strerror(errno)));
        ::close(fd);
        // True although nothing was cut: the recording keeps its full length and the cut is not
        // passed on to the worker either.
        return true;
    }
    const long size = static_cast<long>(st.st_size);
    // `cut` is negative, so it is added. A file of 40000 bytes with a cut of -24000 keeps 16000;
    // one of 500 bytes with -800 would come to -300 and is emptied instead, as a file cannot have
    // a negative length.
    if (size + cut <= 0) {
        (void)!::ftruncate(fd, 0);
        log_.Msg(Fmt("rec   cut   set length to 0 as rec_len=%li + cut_len=%li <= 0, final_len=%i", size, cut, 0));
    } else {
        (void)!::ftruncate(fd, size + cut);
        log_.Msg(Fmt("rec   cut (in event) change length %li by %li, final_len=%li", size, cut, size + cut));
    }
    ::close(fd);
    (void)line;
    return true;
}

// The pending cut in bytes (negative), 0 when there is none; clears the request.
long Recorder::TakePendingCut(LineInfo& record) {
    // The exchange reads and lowers the flag in one step, so a request is taken once even if two
    // threads come for it.
    if (record.iRecCutPending.exchange(0) == 0) {
        log_.Msg("rec   cut   not needed");
        return 0;
    }
    const long ms = record.lRecCutMs.exchange(0);
    const long bytes = record.lRecCutBytes.exchange(0);
    // A time goes before a byte count; the byte count was cleared above and is dropped in that
    // case.
    if (ms != 0) {
        const std::int32_t format = record.wRecFormat.load();
        // At 8 kHz the 4-bit ADPCM samples make 4 bytes per millisecond and the 8-bit PCM samples
        // make 8: a cut of 3000 ms is -12000 bytes in the first format and -24000 in the second.
        if (format == DATA_FORMAT_DIALOGIC_ADPCM) {
            log_.Msg(Fmt("rec   cut   change length (time derived ADPCM) by:%li", -4 * ms));
            return -4 * ms;
        }
        if (format == DATA_FORMAT_PCM) {
            log_.Msg(Fmt("rec   cut   change length (time derived PCM) by:%li", -8 * ms));
            return -8 * ms;
        }
        // Another format is counted at the ADPCM rate, the lower of the two.
        log_.Msg(Fmt("rec   cut   change length (time derived unknown) by:%li", -4 * ms));
        return -4 * ms;
    }
    if (bytes != 0) {
        log_.Msg(Fmt("rec   cut   change length (byte count derived) by:%li", -bytes));
        return -bytes;
    }
    // Reached when a cut was requested with both amounts 0, as by RecStopTruncate with no time and
    // no bytes; the file then keeps its length.
    return 0;
}

// The end of a recording that is not paused: a conversion task to the
// requested name, else (or when the store is full) RecEnd at once with the
// raw file and the recording's own id.
void Recorder::ReportRecordingEnd(LineInfo& record, std::int32_t ownId, long workerCut) {
    // Both names are copied under the lock and used after it, since storing the task and reporting
    // the end go to other parts.
    std::string raw, requested;
    {
        std::lock_guard lock(record.mutex);
        raw = record.strRecFileRaw;
        requested = record.strRecFileRequested;
    }
    // With no requested name the store is not asked at all. Once it has accepted the task nothing
    // is posted from here, otherwise the host would be told of the raw file while its conversion
    // is still to come; a negative answer falls through to the raw file.
    if (!requested.empty() &&
        zStoreWavVoxTaskInfo_Add(log_, tasks_, record.chdev.load(), ownId, raw, record.wRecFormat.load(), "", 2,
                                 static_cast<std::int32_t>(workerCut), requested, "") >= 0)
        return;
    EndWithRawFile(record, raw, ownId);
}

// A paused recording finished by the host: its file is closed already and
// no completion comes, so it is reported here, uncut.
void Recorder::FinishPausedRecording(LineInfo& record) {
    // With the status back at 0 a later resume key or stop finds nothing paused, and the recording
    // cannot be reported twice this way. The cut is cleared so that one still pending from the
    // pause does not reach the next recording.
    record.lRecordingOrPausedStatus.store(0);
    ClearCut(record);
    ReportRecordingEnd(record, record.dwRecIdForResume.load(), 0);
}

// Starts a recording, or continues a paused one; the record's status alone decides which. 0 means
// the board has accepted the start, and the end arrives later in OnTdxRecord; -1 means this call
// started nothing. The record's mutex is taken in here several times, so callers let go of it
// first, as RecordControlKey does.
std::int32_t Recorder::RecStart_Iott(LineInfo& record, const std::string& soundFile, std::int32_t recId,
                                     std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                                     const std::string& strParam2, std::string* result) {
    TraceLog& log = log_;
    const int line = record.lHostLineId.load();
    const std::int32_t chdev = record.chdev.load();
    // The resume key passes no `result`, and the log is then the one place where the text appears.
    auto fail = [&](const std::string& text) {
        if (result) *result = text;
        return -1;
    };
    // Read once, so that the choices below agree with each other: a resume keeps the file and
    // appends, a new start deletes and creates. RecStart finishes a paused recording before it
    // calls, so its own calls do not count as a resume.
    const bool resuming = record.lRecordingOrPausedStatus.load() == REC_IS_PAUSED;
    // A recording made under a .pcm name has no requested name to resume
    // into: it resumes into the file it was recording.
    std::string name = soundFile;
    if (resuming && name.empty()) {
        std::lock_guard lock(record.mutex);
        name = record.strRecFileRaw;
    }
    // SplitRecordNames replaces the last four characters, so the name must have at least that
    // many.
    if (name.size() < 4) {
        const std::string text = Fmt("ERROR strlen(strSoundFile)<4 [%s]", name.c_str());
        log.MsgLevel(1, line, text);
        return fail(text);
    }
    if (!FitsField(name, 1000)) {
        const std::string text = Fmt("ERROR strlen(strSoundFile)>=1000 [%.60s...]", name.c_str());
        log.MsgLevel(1, line, text);
        return fail(text);
    }
    log.MsgLevel(6, line,
                 Fmt("rec   RecStart_Iott hli=0x%x, %s, lRecId=%i, lParam1=%i, lParam2=%i, strParam1=%s, strParam2=%s",
                     record.index, name.c_str(), recId, lParam1, lParam2, strParam1.c_str(), strParam2.c_str()));

    std::string raw;
    bool converted = false; // the raw file is converted to the requested name at the end
    {
        std::lock_guard lock(record.mutex);
        SplitRecordNames(name, record.strRecFileRaw, record.strRecFileRequested);
        converted = !record.strRecFileRequested.empty();
        // The first character of each parameter counts. "5" with an empty second parameter makes 5
        // the key for both pause and resume; "5" with "6" pauses on 5 and resumes on 6.
        if (!strParam1.empty()) {
            record.chRecKeyPause = strParam1[0];
            record.chRecKeyResume = strParam1[0];
        } else {
            record.chRecKeyPause = 0;
        }
        if (!strParam2.empty()) record.chRecKeyResume = strParam2[0];
        record.iRecControlsUsed.store(record.chRecKeyPause != 0 || record.chRecKeyResume != 0 ? 1 : 0);
        // A local copy, so that the file work below runs without the mutex held.
        raw = record.strRecFileRaw;
    }
    log.MsgLevel(6, line,
                 Fmt("rec   RecStart_Iott after chSpeedVolKeyControls assigns. iKeyControlsRecordAreUsed=%i, "
                     "FindFirstFile call",
                     record.iRecControlsUsed.load()));

    if (!resuming) {
        // A cut asked for after the last recording had ended must not reach this one.
        ClearCut(record);
        bool existed = false;
        const std::string why = RemoveExisting(hvbase::ToFsPath(raw), &existed);
        log.MsgLevel(6, line, "rec   RecStart_Iott FindFirstFile returned");
        if (existed) log.MsgLevel(6, line, Fmt("rec   file exists [%s]", raw.c_str()));
        if (existed && why.empty()) log.MsgLevel(6, line, Fmt("rec   file deleted ok [%s]", raw.c_str()));
        if (!why.empty()) {
            const std::string text = Fmt("rec   file delete fail [%s] [%s]", why.c_str(), raw.c_str());
            log.MsgLevel(1, line, text);
            // A name with "RecAm" in it, in exactly this spelling, gets a second name when its old
            // file cannot be removed; with other names the start fails. The requested name stays
            // as it was, so a conversion still goes to the file the host asked for.
            if (raw.find("RecAm") != std::string::npos) {
                raw = RecAmFallbackName(raw);
                {
                    // The record must have the new name as well: the completion takes the file to
                    // cut, convert and report from there, not from this local.
                    std::lock_guard lock(record.mutex);
                    record.strRecFileRaw = raw;
                }
                log.MsgLevel(1, line, Fmt("rec   RecAm file renamed to [%s]", raw.c_str()));
            } else {
                log.MsgLevel(6, line, "rec   RecStart_Iott FindClose call");
                PostRecEnd(line);
                return fail(text);
            }
        }
        log.MsgLevel(6, line, "rec   RecStart_Iott FindClose call");
        // Listed before the file is made: a process that dies from here on
        // leaves a raw file the next start-up removes.
        if (converted) journal_.Add(log, raw, hvbase::ToFsPath(raw));
    }
    // A start that fails leaves no raw file of its own behind.
    auto abandon = [&] {
        // A resume keeps the file, since it holds what was recorded before the pause. A file made
        // under the host's own .pcm name was never put in the journal and stays too.
        if (resuming || !converted) return;
        ::unlink(hvbase::ToFsPath(raw).c_str());
        // Dropped after the file is deleted: a process that dies between the two steps still
        // leaves the entry for the next start-up.
        journal_.Drop(log, raw);
    };

    bool tone = lParam1 == 1;
    int handle;
    if (resuming) {
        log.MsgLevel(6, line, "      open save file call (append)");
        handle = dx_fileopen(hvbase::ToFsPath(raw).c_str(), kAppendFlags, kFileMode);
        // The resume key passes 0 for lParam1, so the tone is switched on here: whoever is on the
        // line hears that the recording goes on.
        tone = true;
    } else {
        log.MsgLevel(6, line, "      open save file call (create)");
        handle = dx_fileopen(hvbase::ToFsPath(raw).c_str(), kCreateFlags, kFileMode);
    }
    if (handle < 0) {
        const std::string text =
            FileErrorText("dlgc  open save file(strFname=%s) => -1, [dx_fileerrno=%i, %s, %s]", raw);
        log.MsgLevel(6, line, text);
        // The open gave no file to remove, so just the journal entry is taken back. A resume added
        // no entry in this call and has none to drop.
        if (!resuming && converted) journal_.Drop(log, raw);
        PostRecEnd(line);
        return fail(text);
    }
    log.MsgLevel(6, line, Fmt("dlgc  open save file(strFname=%s) => %i", raw.c_str(), handle));

    DV_TPT* table;
    {
        // The entry and the table are parts of the record and are filled in under its mutex; the
        // lock is released again before the channel settings below.
        std::lock_guard lock(record.mutex);
        BuildFileEntry(record, handle);
        table = BuildTermTable(record, "dlgc ");
    }
    // A failure of this call or of the next one is logged and does not stop the start; the board's
    // answer to the recording call itself decides.
    int rc = dx_setevtmsk(chdev, kRecordEventMask);
    if (rc < 0) log.MsgLevel(1, line, Fmt("dlgc  dx_setevtmsk(%i, [MASK]) => %i", chdev, rc));
    rc = dx_setchxfercnt(chdev, 4);
    if (rc < 0)
        log.MsgLevel(1, line, Fmt("dlgc  dx_setchxfercnt(%i, 4) => %i (%s)", chdev, rc, Text(ATDV_ERRMSGP(chdev))));

    // Held to the end of the method: the board is given parts of the record, and on a refusal the
    // chain is closed and unhooked before another thread that takes the mutex can look at it.
    std::lock_guard lock(record.mutex);
    SetRecordFormat(record);
    // Marks the recording as one made by the line's own channel, so RecStop and RecStopTruncate do
    // not go on to stop a second device left from an earlier two-line recording.
    record.lMixRecDevice.store(0);
    // EV_ASYNC makes the call return as soon as the recording has started; its end is reported as
    // a TDX_RECORD event, which OnTdxRecord handles. RM_TONE plays a tone before recording.
    const unsigned short mode = static_cast<unsigned short>(EV_ASYNC | (tone ? RM_TONE : 0));
    rc = dx_reciottdata(chdev, record.hRec_Iott, table, &record.xpbRec, mode);
    if (rc == -1) {
        const std::string text = Fmt("dlgc  record(%i, ...) => %i, err=%i:%s, hli=%i", chdev, rc,
                                     static_cast<int>(ATDV_LASTERR(chdev)), Text(ATDV_ERRMSGP(chdev)), record.index);
        log.MsgLevel(1, line, text);
        // Follows the chain up to the entry marked IO_EOT. BuildFileEntry makes a single entry
        // with that mark, so the loop closes one handle.
        for (DX_IOTT* e = record.hPlayRec_IottChainStart; e; e = (e->io_type & IO_EOT) ? nullptr : e->io_nextp) {
            const int closed = dx_fileclose(e->io_fhandle);
            log.MsgLevel(1, line,
                         Fmt("dlgc  dx_fileclose(%i, ...) => %i, err=%i:%s, hli=%i", e->io_fhandle, closed,
                             dx_fileerrno(), ErrnoText(dx_fileerrno()), record.index));
        }
        // Unhooked after closing, so that no later completion closes the same handle number again,
        // which by then could belong to another file.
        record.hPlayRec_IottChainStart = nullptr;
        record.hRec_Iott = nullptr;
        abandon();
        return fail(text);
    }
    // Three copies with different lifetimes: dwRecId is the running recording, cleared at its end,
    // and makes RecStart queue while it is not 0; dwRecTaskId outlives the end for the report and
    // the resume key; dwRecIdForResume is what FinishPausedRecording reports.
    record.dwRecId.store(recId);
    record.dwRecTaskId.store(recId);
    record.dwRecIdForResume.store(recId);
    // Set after the board has accepted. A resume that failed above therefore leaves the status at
    // paused, and the recording can still be resumed or finished by RecStop.
    record.lRecordingOrPausedStatus.store(REC_IS_ACTIVE);
    log.MsgLevel(1, line, Fmt("dlgc  record(%i, ...) => %i, hli=%i", chdev, rc, record.index));
    if (result) result->clear();
    return 0;
}

// Completes a recording whether it ended by itself, was stopped or was paused. The order is fixed:
// note the cause and the cut, close the file, cut it, report the end, then start what was kept for
// the line. A pause closes and cuts the file as well but is not reported to the host as an end.
void Recorder::OnTdxRecord(LineInfo& record, long dev) {
    TraceLog& log = log_;
    const std::int32_t linedev = record.linedev.load();
    // Asked for first, while the channel's last finished operation is still this recording;
    // starting a kept request at the end of the method would change the answer.
    const long mask = ATDX_TERMMSK(static_cast<int>(dev));
    const char* name = TermMaskName(mask);
    if (mask == TM_MAXSIL || mask == TM_PATTERN)
        log.MsgLevel(4, static_cast<int>(dev), Fmt("      termmask=%s (hli->linedev=%i)", name, linedev));
    else
        log.MsgLevel(4, static_cast<int>(dev), Fmt("      termmask=%s", name));
    if (mask == TM_MAXSIL || mask == TM_PATTERN) events_.PostWindow(WM_FIRE_SILENCEDETECTED, linedev, 0);
    if (mask == TM_MAXSIL) {
        // Takes the silence that ended the recording off the file: a silence time of 30 gives 3000
        // ms, which is 24000 bytes of PCM. A pattern also raises the silence event but sets no cut
        // here. This replaces a cut set by RecStopTruncate.
        SetCut(record, record.lSilenceTime.load() * 100, 0);
    }
    log.MsgLevel(4, static_cast<int>(dev), Fmt("ev    TDX_RECORD, TERMMSK=%s", name));
    // The recording's own id, for the host's RecEnd; the running id is cleared.
    const std::int32_t ownId = record.dwRecTaskId.load();
    // Cleared before the end is reported, so that a RecStart made in answer to the report is not
    // queued behind a recording that is over.
    record.dwRecId.store(0);

    const bool paused = record.lRecordingOrPausedStatus.load() == REC_IS_PAUSED;
    if (paused) {
        // Replaces a silence cut set just above: a pause takes off the key's tone and nothing
        // more.
        SetCut(record, kPauseCutMs, 0);
        log.MsgLevel(4, static_cast<int>(dev), "WARN  not changing DXCH_DFLAGS value in this version.");
    } else {
        events_.PostLineEventMessage(static_cast<std::int16_t>(linedev), linedev, WM_FIRE_DIALOGICEVENT, TDX_RECORD,
                                     "TDX_RECORD", 0, 0, 0, name, "", "");
    }

    std::string raw;
    {
        // A unique_lock, because the failure path has to let go early: EndWithRawFile takes the
        // same mutex.
        std::unique_lock lock(record.mutex);
        raw = record.strRecFileRaw;
        if (record.hPlayRec_IottChainStart) {
            const int handle = record.hPlayRec_IottChainStart->io_fhandle;
            const int rc = dx_fileclose(handle);
            // When the close fails, the file is neither cut nor converted, and the host gets the
            // raw file as its result.
            if (rc != 0) {
                record.hPlayRec_IottChainStart = nullptr;
                record.hRec_Iott = nullptr;
                lock.unlock();
                log.Msg(Fmt("rec   dx_fileclose %i error %i [%i]:[%s]", handle, rc, dx_fileerrno(),
                            ErrnoText(dx_fileerrno())));
                EndWithRawFile(record, raw, ownId);
                return;
            }
            log.MsgLevel(4, linedev, Fmt("rec   file close %i ok", handle));
        } else {
            log.Msg("ERROR rec   hli->hPlayRec_IottChainStart = NULL, could not close file");
        }
        record.hPlayRec_IottChainStart = nullptr;
        record.hPlay_IottChainInitial = nullptr;
        record.hRec_Iott = nullptr;
    }

    // Comes after the close, because CutRecording opens the file anew by name and works from the
    // size it finds.
    const long cut = TakePendingCut(record);
    long workerCut = 0;
    if (cut != 0 && !CutRecording(linedev, raw, cut)) {
        log.Msg("rec   cut   letting convert process do the cut");
        workerCut = cut;
    }
    if (!paused) {
        if (workerCut != 0) {
            // The worker cuts the file and reports the end, whatever the requested name.
            std::string requested;
            {
                std::lock_guard lock(record.mutex);
                requested = record.strRecFileRequested;
            }
            // Goes to the store even when the requested name is empty, as the task is needed for
            // the cut. When the store does not accept it, the host gets the raw file uncut.
            if (zStoreWavVoxTaskInfo_Add(log_, tasks_, record.chdev.load(), ownId, raw, record.wRecFormat.load(), "", 2,
                                         static_cast<std::int32_t>(workerCut), requested, "") < 0)
                EndWithRawFile(record, raw, ownId);
            return;
        }
        // Passes a cut of 0: on this path either none was asked for or CutRecording has dealt with
        // it, and the worker must not cut a second time.
        ReportRecordingEnd(record, ownId, 0);
    } else if (workerCut != 0) {
        return;
    }
    // Comes after the report, so the end of this recording is handed on before a kept request
    // starts. It runs after a pause too: the channel is free then, and a resume key pressed before
    // this completion arrived is waiting in the queue.
    player_.StartAnyQueuedPlayOrRecOrDial(&record);
}

std::string Recorder::RecStart(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lRecId,
                               std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                               const std::string& strParam2) {
    log_.MsgLevel(1, hLine,
                  Fmt("ocxfn RecStart(hLine=%i, strSoundFile=%s, lRecId=%i, lParam1=%i, lParam2=%i, strParam1=%s, "
                      "strParam2=%s)",
                      hLine, strSoundFile.c_str(), lRecId, lParam1, lParam2, strParam1.c_str(), strParam2.c_str()));
    LineInfo* record = chain_.FindLineStruct(hLine, "__FILE__, RecStart(), __LINE__", &log_);
    if (!record) {
        log_.MsgLevel(1, hLine, "ERROR hli not found in RecStart");
        return "hli not found";
    }
    // Lines that are not analog need a connected call. The text goes back to the host and no
    // RecEnd is posted, because nothing was started.
    if (!IsAnalogLine(*record) && record->gc_call_state.load() != GCST_CONNECTED) {
        std::string state;
        GcCallStateName(record->gc_call_state.load(), state);
        const std::string text =
            Fmt("rec   not connected, gc_call_state=%s (%i)", state.c_str(), record->gc_call_state.load());
        log_.MsgLevel(1, hLine, text);
        return text;
    }
    const std::int32_t playId = record->dwPlayId.load();
    const std::int32_t recId = record->dwRecId.load();
    // A channel that plays or records cannot start another recording, so the request is kept and
    // started when the activity ends.
    if (playId != 0 || recId != 0) {
        log_.MsgLevel(1, hLine, Fmt("rec   queue for later rec (b). dwPlayId=%i, dwRecId=%i", playId, recId));
        std::lock_guard lock(record->mutex);
        // There is one place for a kept recording: a second request made before the first has
        // started replaces it. The empty return value means "accepted", not "recording".
        record->QueuedRec = {true, strSoundFile, lRecId, lParam1, lParam2, strParam1, strParam2};
        return "";
    }
    // A new recording is no resume: a recording left paused is finished
    // first (the host hears of its end), and the new one gets its own file.
    if (record->lRecordingOrPausedStatus.load() == REC_IS_PAUSED) {
        log_.MsgLevel(2, hLine, "rec   a paused recording is finished before the new one starts");
        FinishPausedRecording(*record);
    }
    std::string result;
    // The return code is not needed: `result` is empty after a successful start and has the text
    // of the failure otherwise.
    RecStart_Iott(*record, strSoundFile, lRecId, lParam1, lParam2, strParam1, strParam2, &result);
    return result;
}

// Stops whatever recording the line has; the id and the other parameters are logged but not
// compared with the running one. The end is not reported from here unless the recording was
// paused: for a running one it comes through OnTdxRecord.
std::string Recorder::RecStop(std::int32_t hLine, std::int32_t lRecId, std::int32_t lParam1, std::int32_t lParam2,
                              const std::string& strParam1, const std::string& strParam2) {
    log_.MsgLevel(2, hLine,
                  Fmt("ocxfn RecStop(hLine=%i, lRecId=%i, lParam1=%i, lParam2=%i, strParam1=%s, strParam2=%s)", hLine,
                      lRecId, lParam1, lParam2, strParam1.c_str(), strParam2.c_str()));
    LineInfo* record = chain_.FindLineStruct(hLine, "__FILE__, RecStop(), __LINE__", &log_);
    if (!record) return Fmt("unable to find hli for hLine=%i", hLine);
    const std::int32_t chdev = record->chdev.load();
    std::string result;
    // A paused recording has its file closed and no completion to come: it
    // is finished here, so that the host hears of its end.
    if (record->lRecordingOrPausedStatus.load() == REC_IS_PAUSED) {
        log_.MsgLevel(2, hLine, "      RecStop on a paused recording: finishing it");
        FinishPausedRecording(*record);
    }
    result = StopChannel(log_, hLine, chdev, "      dx_stopch call in RecStop");
    // Two-line recordings run on a device that need not be this line's own; RecTwoLinesStart notes
    // it at the first source line. A stop on that line therefore has to stop the noted device too.
    const std::int32_t mix = record->lMixRecDevice.load();
    if (mix != 0 && mix != chdev) {
        LineInfo* recorder = chain_.FindLineStruct(mix, "__FILE__, RecStop_Mrecdevh(), __LINE__", &log_);
        if (recorder) StopChannel(log_, hLine, mix, "", 0);
    }
    const int rc = dx_setevtmsk(chdev, kIdleEventMask);
    if (rc < 0) log_.MsgLevel(1, hLine, Fmt("dlgc  dx_setevtmsk(%i, [MASK]) => %i", chdev, rc));
    return result;
}

std::int32_t Recorder::RecStopTruncate(std::int16_t sLineId, const std::string& strSaveFname, std::int32_t lTruncTime,
                                       std::int32_t lTruncBytes) {
    log_.MsgLevel(2, sLineId,
                  Fmt("ocxfn RecStopTruncate(sLineId=%i, strSaveFname=%s, lTruncTime=%i (milliseconds), "
                      "lTruncBytes=%i)",
                      sLineId, strSaveFname.c_str(), lTruncTime, lTruncBytes));
    LineInfo* record = chain_.FindLineStruct(sLineId, "__FILE__, RecStopTruncate(), __LINE__", &log_);
    if (!record) return -1;
    const std::int32_t chdev = record->chdev.load();
    if (record->lRecordingOrPausedStatus.load() == REC_IS_PAUSED) {
        // The host hears of the end at once and the file stays uncut: the time and byte values of
        // this call are not used for a paused recording.
        FinishPausedRecording(*record);
    } else {
        {
            std::lock_guard lock(record->mutex);
            record->strSaveFname = strSaveFname;
        }
        // Set before the stop, because the completion may run on the board event thread before
        // StopChannel returns and would then find no cut. A time of 250 takes 2000 bytes off a PCM
        // file whatever lTruncBytes is; with a time of 0 the byte count is used.
        SetCut(*record, lTruncTime, lTruncBytes);
        // StopChannel gives back an empty string on success. With any text the method returns -1
        // here, before the event mask is changed.
        if (!StopChannel(log_, sLineId, chdev, "      dx_stopch call in RecStopTruncate", 7,
                         Fmt("      dx_stopch %i ok in RecStopTruncate", chdev))
                 .empty())
            return -1;
        const std::int32_t mix = record->lMixRecDevice.load();
        if (mix != 0 && mix != chdev) {
            LineInfo* recorder = chain_.FindLineStruct(mix, "__FILE__, RecStopTruncate_Mrecdevh(), __LINE__", &log_);
            if (recorder) {
                // The cut is stored a second time, in the record of the recording device, because
                // its completion takes the cut from its own record and not from the source line's.
                SetCut(*recorder, lTruncTime, lTruncBytes);
                if (!StopChannel(log_, sLineId, mix, "      dx_stopch call to 2lineRec in RecStopTruncate", 7,
                                 Fmt("      dx_stopch %i (2lineRec) ok in RecStopTruncate", mix))
                         .empty())
                    return -1;
            }
        }
    }
    const int rc = dx_setevtmsk(chdev, kIdleEventMask);
    if (rc < 0) log_.MsgLevel(1, sLineId, Fmt("dlgc  dx_setevtmsk(%i, [MASK]) => %i", chdev, rc));
    return 0;
}

std::int32_t Recorder::SilenceDetectSet(std::int16_t sLineId, std::int16_t sTimeLen, std::int16_t sVolumeLevel) {
    log_.MsgLevel(1, sLineId,
                  Fmt("ocxfn SilenceDetectSet(%i, 100msUnits=%i, vol=%i)", sLineId, sTimeLen, sVolumeLevel));
    LineInfo* record = chain_.FindLineStruct(sLineId, "SilenceDetectSet", &log_);
    if (!record) {
        log_.MsgLevel(1, sLineId, "      SilenceDetectSet FindLineStruct hli=NULL");
        return -1;
    }
    log_.MsgLevel(1, sLineId, "      findlinestruct ok");
    // Read when the next recording builds its termination table, so a recording already running
    // keeps the limit it started with.
    record->lSilenceTime.store(sTimeLen);
    // Kept within 0 and 100: 140 becomes 100, and a negative level becomes 0, which switches
    // silence detection off.
    record->silenceLevel.store(std::clamp<std::int32_t>(sVolumeLevel, 0, 100));
    log_.MsgLevel(1, sLineId, "      returning ok");
    return 0;
}

// Records two lines into one file: the two source lines supply the timeslots to listen to, while
// the record of hLineRec supplies the channel, the file entry, the termination table and the id.
// An empty return means that the recording has started. The trace lines carry the first source
// line's number.
std::string Recorder::RecTwoLinesStart(std::int32_t hLineRec, std::int32_t hLineSrc1, std::int32_t hLineSrc2,
                                       const std::string& strDeviceRec, const std::string& strDeviceSrc1,
                                       const std::string& strDeviceSrc2, const std::string& strSoundFile,
                                       std::int32_t lRecId, std::int32_t lParam1, std::int32_t lParam2,
                                       std::int32_t lParam3, const std::string& strParam1, const std::string& strParam2,
                                       const std::string& strParam3) {
    const int line = hLineSrc1;
    log_.MsgLevel(5, line,
                  Fmt("ocxfn RecTwoLinesStart(hLineRec=%i, hLineSrc1=%i, hLineSrc2=%i, strDeviceRec=%s, "
                      "strDeviceSrc1=%s, strDeviceSrc2=%s, strSoundFile=%s, lRecId=%i, (%i,%i,%i,%s,%s,%s)",
                      hLineRec, hLineSrc1, hLineSrc2, strDeviceRec.c_str(), strDeviceSrc1.c_str(),
                      strDeviceSrc2.c_str(), strSoundFile.c_str(), lRecId, lParam1, lParam2, lParam3, strParam1.c_str(),
                      strParam2.c_str(), strParam3.c_str()));
    const char* tag = "__FILE__, RecTwoLinesStart(), __LINE__";
    LineInfo* rec = chain_.FindLineStruct(hLineRec, tag, &log_);
    LineInfo* src1 = chain_.FindLineStruct(hLineSrc1, tag, &log_);
    LineInfo* src2 = chain_.FindLineStruct(hLineSrc2, tag, &log_);
    if (!src1) {
        log_.MsgLevel(1, line, "ERROR hli1 not found in RecTwoLinesStart");
        return "ERROR hli1 not found in RecTwoLinesStart";
    }
    if (!src2) {
        log_.MsgLevel(1, line, "ERROR hli2 not found in RecTwoLinesStart");
        return "ERROR hli2 not found in RecTwoLinesStart";
    }
    if (!rec) {
        log_.MsgLevel(1, line, "ERROR hli_rec not found in RecTwoLinesStart");
        return "ERROR hli_rec not found in RecTwoLinesStart";
    }
    auto describe = [&](const char* which, LineInfo& r) {
        log_.MsgLevel(5, line,
                      Fmt("rec2  %s:  chdev=%i, linedev=%i, dtidev=%i, dev_GetNetworkH=%i, dev_GetVoiceH=%i", which,
                          r.chdev.load(), r.linedev.load(), r.dtidev.load(), r.dev_GetNetworkH.load(),
                          r.dev_GetVoiceH.load()));
    };
    describe("hli_rec", *rec);
    describe("hli1", *src1);
    describe("hli2", *src2);

    long slot1 = -1, slot2 = -1;
    int device;
    // The board writes the slot number through the pointer in `info`, so `ts` has to live until
    // the call is done. A digital source is asked through its network device, an analog one
    // through its voice channel. On failure the slot gets whatever is in `ts`, which starts at -1,
    // and the caller gives up.
    auto xmit = [&](bool digital, LineInfo& src, long& slot) {
        long ts = -1;
        SC_TSINFO info{1, &ts};
        const int rc =
            digital ? dt_getxmitslot(src.dev_GetNetworkH.load(), &info) : ag_getxmitslot(src.chdev.load(), &info);
        slot = ts;
        return rc != -1;
    };
    // The kind of source is told by its device name: "dti" or "dxx" anywhere in it, in upper or
    // lower case.
    const bool dti1 = ContainsNoCase(strDeviceSrc1, "dti");
    const bool dti2 = ContainsNoCase(strDeviceSrc2, "dti");
    if (dti1 && dti2) {
        log_.MsgLevel(5, line, "rec2  recording from two digital dti timeslots");
        device = rec->dev_GetVoiceH.load();
        log_.MsgLevel(5, line,
                      Fmt("rec2  dxxdev_rec=%i, dtdev_1=%i, dtdev_2=%i", device, src1->dev_GetNetworkH.load(),
                          src2->dev_GetNetworkH.load()));
        if (!xmit(true, *src1, slot1)) {
            const std::string text = Fmt("ERROR  dt_getxmitslot(%i) fail", src1->dev_GetNetworkH.load());
            log_.MsgLevel(1, line, text);
            return text;
        }
        if (!xmit(true, *src2, slot2)) {
            const std::string text = Fmt("ERROR  dt_getxmitslot(%i) fail", src2->dev_GetNetworkH.load());
            log_.MsgLevel(1, line, text);
            return text;
        }
    } else {
        const bool dxx1 = ContainsNoCase(strDeviceSrc1, "dxx");
        const bool dxx2 = ContainsNoCase(strDeviceSrc2, "dxx");
        // Each source must be recognised as one kind or the other. In this branch a name that
        // contains both is treated as analog, because the loop below tests for that first.
        if ((!dti1 && !dxx1) || (!dti2 && !dxx2)) {
            const std::string text = "rec2  record source combination not supported or not specified fully";
            log_.MsgLevel(2, line, text);
            return text;
        }
        device = rec->chdev.load();
        struct Source {
            LineInfo* record;
            bool analog;
            long* slot;
            const char* which;
            const char* analogFail;
        };
        // Both sources go through the same steps; the table holds what differs between them,
        // including the wording of the failure text.
        const Source sources[2] = {{src1, dxx1, &slot1, "strDeviceSrc1", "ERROR  ag_getxmitslot(%i) fail"},
                                   {src2, dxx2, &slot2, "strDeviceSrc2", "ERROR  dx_getxmitslot(%i) fail"}};
        for (const Source& s : sources) {
            if (s.analog) {
                log_.MsgLevel(5, line, Fmt("rec2  recording %s is analog", s.which));
                // When the recording line has no voice channel, the channel of an analog source
                // does the recording; the first source is looked at first, so its channel is
                // preferred.
                if (device < 0) device = s.record->chdev.load();
                if (!xmit(false, *s.record, *s.slot)) {
                    const std::string text = Fmt(s.analogFail, s.record->chdev.load());
                    log_.MsgLevel(1, line, text);
                    return text;
                }
            } else {
                log_.MsgLevel(5, line, Fmt("rec2  recording %s is dti", s.which));
                if (!xmit(true, *s.record, *s.slot)) {
                    const std::string text = Fmt("ERROR  dt_getxmitslot(%i) fail", s.record->dev_GetNetworkH.load());
                    log_.MsgLevel(1, line, text);
                    return text;
                }
            }
        }
        log_.MsgLevel(5, line, Fmt("rec2  dxxdev_rec=%i, timeslots are %li and %li", device, slot1, slot2));
    }

    // The file system and the record of the recording line are untouched up to here, so the
    // returns above have nothing to undo. Names that are too short and names that are too long
    // share one text.
    if (strSoundFile.size() < 4 || !FitsField(strSoundFile, 1000)) {
        const std::string text = Fmt("ERROR strlen(strSoundFile)<4 [%s]", strSoundFile.c_str());
        log_.MsgLevel(1, line, text);
        return text;
    }
    std::string raw;
    bool converted = false;
    {
        std::lock_guard lock(rec->mutex);
        SplitRecordNames(strSoundFile, rec->strRecFileRaw, rec->strRecFileRequested);
        raw = rec->strRecFileRaw;
        converted = !rec->strRecFileRequested.empty();
    }
    bool existed = false;
    const std::string why = RemoveExisting(hvbase::ToFsPath(raw), &existed);
    if (existed) log_.MsgLevel(2, line, Fmt("rec2  file exists [%s]", raw.c_str()));
    // There is no second name to fall back on here: a file that cannot be removed ends the start,
    // and the host gets RecEnd as well as the text.
    if (!why.empty()) {
        const std::string text = Fmt("rec   file delete fail [%s] [%s]", why.c_str(), raw.c_str());
        log_.MsgLevel(2, line, text);
        PostRecEnd(rec->lHostLineId.load());
        return text;
    }
    if (existed) log_.MsgLevel(1, line, Fmt("rec   file deleted ok [%s]", raw.c_str()));
    // Entered before the file is created, as in RecStart_Iott, so that a process that dies during
    // the recording leaves a trace of the raw file.
    if (converted) journal_.Add(log_, raw, hvbase::ToFsPath(raw));
    log_.MsgLevel(6, line, "rec2  open save file call");
    const int handle = dx_fileopen(hvbase::ToFsPath(raw).c_str(), kCreateFlags, kFileMode);
    if (handle < 0) {
        const std::string text = FileErrorText("rec2  open save file name=%s => -1, [dx_fileerrno=%i, %s, %s]", raw);
        log_.MsgLevel(1, line, text);
        if (converted) journal_.Drop(log_, raw);
        PostRecEnd(rec->lHostLineId.load());
        return text;
    }
    log_.MsgLevel(6, line, Fmt("rec2  open save file(strFname=%s) => %i", raw.c_str(), handle));

    // Held until the method returns: the entry, the table and the format block belong to the
    // record, and the ids are stored before another thread that takes the mutex gets at it.
    std::lock_guard lock(rec->mutex);
    BuildFileEntry(*rec, handle);
    DV_TPT* table = BuildTermTable(*rec, "rec2 ");
    const int rc = dx_setevtmsk(rec->chdev.load(), kRecordEventMask);
    if (rc < 0) log_.MsgLevel(5, line, Fmt("dlgc  dx_setevtmsk(%i, [MASK]) => %i", rec->chdev.load(), rc));
    SetRecordFormat(*rec);
    src1->wRecFormat.store(DATA_FORMAT_PCM);
    src2->wRecFormat.store(DATA_FORMAT_PCM);
    rec->lMixRecDevice.store(0);
    src2->lMixRecDevice.store(0);
    // Written last, so that the device stays noted even when the recording line and the first
    // source are the same record. The second source has 0, so a stop on that line does not reach
    // the recording device through this field.
    src1->lMixRecDevice.store(device);
    rec->iTwoLineRecRouted.store(1);
    // The two slots the board mixes into the one recording; the 2 in `info` is the number of
    // entries.
    long xmitSlots[2] = {slot1, slot2};
    SC_TSINFO info{2, xmitSlots};
    const unsigned short mode = static_cast<unsigned short>(EV_ASYNC | (lParam1 == 1 ? RM_TONE : 0));
    const int started = dx_mreciottdata(device, rec->hRec_Iott, table, &rec->xpbRec, mode, &info);
    if (started == -1) {
        const std::string text =
            Fmt("dlgc  record2lines(%i, ...) => %i, err=%i:%s, hli=%i", device, started,
                static_cast<int>(ATDV_LASTERR(rec->chdev.load())), Text(ATDV_ERRMSGP(rec->chdev.load())), rec->index);
        log_.MsgLevel(1, line, text);
        // The chain has one entry, so closing this handle closes the whole of it; the pointers are
        // cleared so that no later completion closes it again.
        dx_fileclose(handle);
        rec->hPlayRec_IottChainStart = nullptr;
        rec->hRec_Iott = nullptr;
        if (converted) {
            ::unlink(hvbase::ToFsPath(raw).c_str());
            journal_.Drop(log_, raw);
        }
        return text;
    }
    rec->dwRecId.store(lRecId);
    rec->dwRecTaskId.store(lRecId);
    log_.MsgLevel(1, line, Fmt("dlgc  record2lines(%i, ...) => %i, hli=%i", device, started, rec->index));
    return "";
}

// ------------------------------------------------------- the keys

void Recorder::RecordControlKey(LineInfo& record, char digit) {
    TraceLog& log = log_;
    const std::int32_t chdev = record.chdev.load();
    const char pauseKey = record.chRecKeyPause.load();
    const char resumeKey = record.chRecKeyResume.load();
    // 0 stands for "no key set" and must not match a digit.
    if (pauseKey != 0 && digit == pauseKey) {
        log.MsgLevel(3, chdev, "      rec action: pause");
        std::int32_t active = REC_IS_ACTIVE;
        // Goes from active to paused in one step and before the stop is sent: the completion reads
        // this status to tell a pause from an end, and it may arrive before StopChannel returns.
        if (record.lRecordingOrPausedStatus.compare_exchange_strong(active, REC_IS_PAUSED)) {
            SetCut(record, kPauseCutMs, 0);
            StopChannel(log, chdev, chdev, "      dx_stopch call in RecPause");
            // Leaves here because one key may serve for both: going on would treat the same press
            // as a resume.
            return;
        }
        // Reached when the recording was not active. If it is already paused and one key serves
        // for both, this is the ordinary second press: the message is logged and the resume below
        // goes ahead.
        log.MsgLevel(3, chdev,
                     Fmt("      rec action: pause - but lRecordingOrPausedStatus=%i (other then REC_IS_ACTIVE)",
                         record.lRecordingOrPausedStatus.load()));
    }
    if (resumeKey == 0 || digit != resumeKey) return;
    log.MsgLevel(3, chdev, "      rec action: resume");
    const std::int32_t status = record.lRecordingOrPausedStatus.load();
    if (status != REC_IS_PAUSED) {
        log.MsgLevel(
            3, chdev,
            Fmt("      rec action: resume - but lRecordingOrPausedStatus=%i (other then REC_IS_PAUSED)", status));
        return;
    }
    std::string file;
    bool startNow = false;
    // The running id in dwRecId is cleared when the pause completes, so the id that outlives the
    // end is used, and the host gets the same id for the continued recording.
    const std::int32_t recId = record.dwRecTaskId.load();
    {
        std::lock_guard lock(record.mutex);
        // A recording made under its raw name has no other name to resume into.
        file = record.strRecFileRequested.empty() ? record.strRecFileRaw : record.strRecFileRequested;
        const std::int32_t playId = record.dwPlayId.load();
        const std::int32_t runningRec = record.dwRecId.load();
        // A play may be running during the pause, or the pause's own stop may not have completed,
        // in which case dwRecId is still set. In both cases the resume is kept and starts when
        // that activity ends.
        startNow = playId == 0 && runningRec == 0;
        if (!startNow) {
            log.MsgLevel(1, chdev, Fmt("rec   queue for later rec (a). dwPlayId=%i, dwRecId=%i", playId, runningRec));
            // The keys are handed back as parameters because RecStart_Iott sets them afresh from
            // what it is given; without them the continued recording could not be paused again.
            record.QueuedRec = {true, file, recId, 0, 0, KeyText(pauseKey), KeyText(resumeKey)};
        }
    }
    // Called after the lock's block has ended, since RecStart_Iott takes the same mutex. No host
    // call waits for a text here, hence the null `result`.
    if (startNow) RecStart_Iott(record, file, recId, 0, 0, KeyText(pauseKey), KeyText(resumeKey), nullptr);
}

} // namespace zktel
