// The play engine: PlayStart, PlayStop and PlaySetControlKeys, and the start
// of a play: the sound files of a list read into one buffer in memory and
// handed to the board's asynchronous play.
#include "PlayEngine.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>

#include <hvbase/Clock.h>
#include <hvbase/Paths.h>

#include "BoardCall.h"
#include "CodeTables.h"
#include "Dialler.h"
#include "EventSink.h"
#include "LineRecords.h"
#include "Player.h"
#include "TraceLog.h"

namespace zktel {

namespace {

// At most this many non-empty names are taken from one list. SplitSoundList stops there, and
// whatever follows in the list is ignored without an error.
constexpr std::size_t kMaxPieces = 999;
// Longest stretch of one list entry that is looked at. The cut comes before the trimming, so
// leading spaces use up part of the 299 characters.
constexpr std::size_t kPieceChars = 299;
constexpr int kLeadIn = 24; // bytes of 0x80 before the audio of a raw file
constexpr int kSmallestPiece = 64; // a piece of this many data bytes or fewer is not played
// Counts rounds of the tag search, not bytes: a round uses up one to four bytes, depending on how
// much of the tag it matched before a byte broke it.
constexpr int kDataTagRounds = 9999;
// A play's byte counts are 32-bit: a piece or a play larger than this is refused.
constexpr std::int64_t kMaxPlayBytes = std::numeric_limits<std::int32_t>::max() - 1024;

// The cast to unsigned char is needed because isspace is undefined for negative values, which a
// plain char can have for bytes of 0x80 and above.
void TrimTrailingSpace(std::string& text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
}
void TrimLeadingSpace(std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    text.erase(0, i);
}

// Takes the first character of the text as the key. An empty text gives key 0, which
// PlayStart_Iott treats as "no key" and does not bind on the board. The return value tells whether
// there was a character.
int KeyCharFromString(char& destination, const std::string& text) {
    destination = text.empty() ? 0 : text[0];
    return text.empty() ? 0 : 1;
}

// The ten keys in the order of chSpeedVolKeyControls, from the method's order
// (volume up, volume down, speed up, speed down, then the six others).
void KeysInControlOrder(char keys[10], const std::string& volUp, const std::string& volDown, const std::string& speedUp,
                        const std::string& speedDown, const std::string& skipForward, const std::string& skipBack,
                        const std::string& skipStart, const std::string& skipEnd, const std::string& pause,
                        const std::string& resume) {
    // The positions matter: PlayStart_Iott binds index 0 and 1 as speed up and down, and index 2
    // and 3 as volume up and down. A change of order here has to be made there too.
    KeyCharFromString(keys[0], speedUp);
    KeyCharFromString(keys[1], speedDown);
    KeyCharFromString(keys[2], volUp);
    KeyCharFromString(keys[3], volDown);
    KeyCharFromString(keys[4], skipForward);
    KeyCharFromString(keys[5], skipBack);
    KeyCharFromString(keys[6], skipStart);
    KeyCharFromString(keys[7], skipEnd);
    KeyCharFromString(keys[8], pause);
    KeyCharFromString(keys[9], resume);
}

// Owns one open file for the length of a scope, so that the many early returns of the readers all
// close it. After a failed open `f` is null, and Read and Size must not be called then; both
// readers test `f` first.
struct File {
    explicit File(const std::string& name) : f(std::fopen(hvbase::ToFsPath(name).c_str(), "rb")) {}
    ~File() {
        if (f) std::fclose(f);
    }
    // A copy would close the same FILE twice, so copying is ruled out.
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // True when all n bytes came. A short read counts as a failure, which is how the WAV reader
    // notices a header that ends too early.
    bool Read(void* to, std::size_t n) { return std::fread(to, 1, n, f) == n; }
    // Asks the open file itself for its size, so the read position does not move. It gives -1 when
    // the size can't be had, and the caller then counts the file as holding nothing.
    std::int64_t Size() const {
        struct stat st {};
        return ::fstat(::fileno(f), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
    }
    std::FILE* f;
};

// Puts four little-endian bytes together whatever the byte order of the machine: 10 27 00 00 (hex)
// gives 0x2710, or 10000. The casts keep a top byte of 0x80 or more from being shifted into the
// sign bit of an int.
std::uint32_t Le32(const unsigned char* b) {
    return b[0] | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
}
std::uint16_t Le16(const unsigned char* b) { return static_cast<std::uint16_t>(b[0] | (b[1] << 8)); }

// Traces a failure, hands its text to the caller and returns the code, so that a reader can fail
// in a single return statement.
std::int32_t Fail(TraceLog& log, int line, int level, std::int32_t code, std::string text, std::string& error) {
    // The host's text keeps its line end; the trace line has its own.
    std::string_view logged = text;
    while (!logged.empty() && logged.back() == '\n') logged.remove_suffix(1);
    // `logged` is a view into `text`, so the trace has to be written before the text is moved into
    // `error`.
    log.MsgLevel(level, line, logged);
    error = std::move(text);
    return code;
}

// A RIFF/WAVE piece: its PCM data, 16-bit samples reduced to 8 bits. The
// data size of the header is held to what the file holds.
std::int32_t ReadWavPiece(const std::string& name, int line, TraceLog& log, std::vector<char>& out,
                          std::string& error) {
    // Unlike a missing raw file, which is passed over, a WAV file that can't be opened fails with
    // -201, and LoadSoundFiles then gives up the whole list.
    File file(name);
    if (!file.f) return Fail(log, line, 5, -201, Fmt("play  pcm   Can't open input file: %s\n", name.c_str()), error);
    // This first look at the header only writes trace lines and never ends the read. The strict
    // checks after the rewind decide. The zeroed array and the %.4s limit keep the trace line
    // bounded for a file shorter than four bytes.
    unsigned char head[12] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file.f);
    if (got < 4 || std::memcmp(head, "RIFF", 4) != 0)
        log.MsgLevel(5, line, Fmt("play  pcm   not a RIFF file. idRiff=[%.4s]", reinterpret_cast<const char*>(head)));
    else if (got < 12 || std::memcmp(head + 8, "WAVE", 4) != 0)
        log.MsgLevel(5, line, "play  pcm   RIFF file but not a wave file");
    // The checks below read the header in sequence from byte 0, so the position must go back
    // first.
    std::rewind(file.f);

    unsigned char b[16] = {};
    if (!file.Read(b, 4))
        return Fail(log, line, 1, -202, Fmt("play  pcm   cannot read in first four bytes %s.", name.c_str()), error);
    if (std::memcmp(b, "RIFF", 4) != 0)
        return Fail(log, line, 1, -203, Fmt("play  pcm   %s is not a RIFF file.", name.c_str()), error);
    // Steps over the size field of the RIFF header. Its value is not used; the data size is taken
    // from the data chunk and checked against the file.
    if (!file.Read(b, 4))
        return Fail(log, line, 1, -204, Fmt("play  pcm   Invalid input file format for %s.", name.c_str()), error);
    // Format name and first chunk name are compared as one 8-byte text, so the fmt chunk has to
    // follow WAVE directly. A file with another chunk in between is refused with -206.
    if (!file.Read(b, 8))
        return Fail(log, line, 1, -205, Fmt("play  pcm   Invalid input file format for %s.", name.c_str()), error);
    if (std::memcmp(b, "WAVEfmt ", 8) != 0)
        return Fail(log, line, 1, -206, Fmt("play  pcm   Not a RIFF file. [%.8s]<>[WAVEfmt ]", b), error);
    // Four bytes of chunk size and sixteen bytes of format. That puts the format tag at offset 4
    // and the block align at offset 16. Anything longer in the chunk is passed over by the search
    // for the data tag.
    unsigned char fmt[20] = {};
    if (!file.Read(fmt, sizeof fmt))
        return Fail(log, line, 1, -207, Fmt("play  pcm   Invalid input file format for %s.", name.c_str()), error);
    const std::uint16_t formatTag = Le16(fmt + 4);
    const std::uint16_t blockAlign = Le16(fmt + 16);
    if (formatTag != 1)
        return Fail(log, line, 1, -209,
                    Fmt("play  pcm   Invalid input file format. Input WAV file must be PCM. [%s] format_tag=0x%x "
                        "(expected 1). buffer=[%.8s], sizeWavHeader=0x%x",
                        name.c_str(), formatTag, b, Le32(fmt)),
                    error);
    static const char kTag[] = "data";
    bool found = false;
    // Looks for the four letters of the tag byte by byte, passing over other chunks without
    // reading their sizes. The end of the file gives -216; running out of rounds gives -217. When
    // the tag is found, the file stands at the data size.
    for (int round = 0; round < kDataTagRounds && !found; ++round) {
        int matched = 0;
        for (;;) {
            const int c = std::fgetc(file.f);
            if (c == EOF)
                return Fail(log, line, 1, -216,
                            Fmt("conv  data segment not found for 10000 chars in %s. not converting", name.c_str()),
                            error);
            if (c != kTag[matched]) break;
            if (++matched == 4) {
                found = true;
                break;
            }
        }
    }
    if (!found)
        return Fail(log, line, 1, -217,
                    Fmt("conv  data segment not found for 10000 chars in %s. not converting", name.c_str()), error);
    if (!file.Read(b, 4))
        return Fail(log, line, 1, -218, Fmt("      read fail when reading data_size [%s]", name.c_str()), error);
    std::uint32_t declared = Le32(b);
    // The header's size is outside data: a size no 32-bit count can hold is
    // refused, a size beyond the file's end is cut to the bytes it holds.
    if (declared > static_cast<std::uint32_t>(kMaxPlayBytes))
        return Fail(log, line, 1, -219,
                    Fmt("play  pcm   impossible data size %u in %s: not played", declared, name.c_str()), error);
    const std::int64_t size = file.Size();
    const long pos = std::ftell(file.f);
    // What lies between the read position, just behind the size field, and the end of the file.
    // With a file of 1044 bytes and the position at 44, 1000 bytes are held, and a declared size
    // of 5000 is cut to 1000.
    const std::int64_t held = size >= 0 && pos >= 0 ? size - pos : 0;
    if (static_cast<std::int64_t>(declared) > held) {
        log.MsgLevel(1, line,
                     Fmt("WARN  play  pcm   data size %u of %s is more than the %lld bytes the file holds: "
                         "%lld bytes are played",
                         declared, name.c_str(), static_cast<long long>(held), static_cast<long long>(held)));
        declared = static_cast<std::uint32_t>(held);
    }
    // The cast can't overflow: a size above kMaxPlayBytes was refused before, and the cut to
    // `held` only makes it smaller.
    const std::int32_t dataSize = static_cast<std::int32_t>(declared);
    log.MsgLevel(1, line, Fmt("      pcm sample_bytes=%i, data_size=%i _", blockAlign, dataSize));
    std::vector<char> data(static_cast<std::size_t>(dataSize));
    // An empty vector may have a null data pointer, so a data size of 0 skips the read.
    const std::size_t read = dataSize > 0 ? std::fread(data.data(), 1, data.size(), file.f) : 0;
    // Keeps the bytes that were really read, so a short read leaves no zeros at the end of the
    // audio.
    data.resize(read);
    // Two bytes per block are taken as one little-endian 16-bit sample. Its high byte is kept and
    // shifted by 0x80, from signed to unsigned: sample 0 becomes 0x80, -32768 becomes 0x00 and
    // 32767 becomes 0xFF. An odd last byte is dropped by the division.
    if (blockAlign == 2) {
        out.resize(read / 2);
        log.MsgLevel(1, line,
                     Fmt("      pcm data_size_div2=%i, ptrVoiceData_Current=0x%x", int(read / 2), Hex(out.data())));
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<char>(static_cast<unsigned char>(data[2 * i + 1]) + 0x80);
        log.MsgLevel(1, line, Fmt("      fread %i pcm16 bytes", int(read)));
    } else {
        // Other block sizes go through unchanged; the vector is moved, not copied.
        out = std::move(data);
        log.MsgLevel(1, line, Fmt("      fread %i pcm8 bytes", int(out.size())));
    }
    return 0;
}

// ctime_r ends its text with a line feed, which would break the trace line, so it is trimmed off.
// A time that can't be converted gives an empty text.
std::string FileTimeText(std::time_t t) {
    char text[64] = {};
    if (!ctime_r(&t, text)) return "";
    std::string s = text;
    TrimTrailingSpace(s);
    return s;
}

// A raw piece: 24 bytes of 0x80, then the file. Not there: no bytes, and
// `dataBytes` 0. -219 for a file larger than a play can hold.
std::int32_t ReadRawPiece(const std::string& name, int index, int line, TraceLog& log, std::vector<char>& out,
                          std::int32_t& dataBytes, std::string& error) {
    dataBytes = 0;
    File file(name);
    // A missing file is traced and reported as 0 bytes with a return of 0, so LoadSoundFiles
    // leaves this piece out and goes on with the next.
    if (!file.f) {
        log.MsgLevel(1, line, Fmt("play  open(strFname[%i]=%s) => -1, [errno =%i]", index, name.c_str(), int(errno)));
        return 0;
    }
    struct stat st {};
    // When the size can't be had it counts as 0. The read then takes nothing, `dataBytes` stays 0
    // and the caller skips the piece.
    if (::fstat(::fileno(file.f), &st) != 0) st.st_size = 0;
    if (static_cast<std::int64_t>(st.st_size) > kMaxPlayBytes)
        return Fail(
            log, line, 1, -219,
            Fmt("play  file %s of %lld bytes is too large to play", name.c_str(), static_cast<long long>(st.st_size)),
            error);
    out.assign(kLeadIn, static_cast<char>(0x80));
    // Makes room for the file behind the lead-in; the bytes added here are overwritten by the
    // read. The resize after the read cuts the buffer back if fewer bytes came than the size
    // promised.
    out.resize(kLeadIn + static_cast<std::size_t>(st.st_size));
    const std::size_t read = std::fread(out.data() + kLeadIn, 1, static_cast<std::size_t>(st.st_size), file.f);
    out.resize(kLeadIn + read);
    // Counts the file's bytes without the lead-in, because the caller compares it with
    // kSmallestPiece and adds kLeadIn itself.
    dataBytes = static_cast<std::int32_t>(read);
    log.MsgLevel(6, line,
                 Fmt("play  open(strFname[%i]=%s) => %i, read_bytes=%i/%i, buff_addr=0x%x (file_created_time=%s, "
                     "file_modified_time=%s)",
                     index, name.c_str(), ::fileno(file.f), int(read), int(st.st_size), Hex(out.data()),
                     FileTimeText(st.st_ctime).c_str(), FileTimeText(st.st_mtime).c_str()));
    return 0;
}

} // namespace

// Splits at commas, trims each name and drops empty ones: " a.vox ,,b.vox" gives "a.vox" and
// "b.vox". An empty list gives no pieces. Order and duplicates are kept, so a name listed twice is
// played twice.
std::vector<std::string> SplitSoundList(const std::string& list) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= list.size() && pieces.size() < kMaxPieces) {
        std::size_t comma = list.find(',', start);
        // The last name has no comma behind it, so the end of the list stands in for one. `start`
        // then becomes size + 1, which ends the loop before substr could be called with a position
        // beyond the text.
        if (comma == std::string::npos) comma = list.size();
        std::string piece = list.substr(start, std::min(comma - start, kPieceChars));
        TrimTrailingSpace(piece);
        TrimLeadingSpace(piece);
        if (!piece.empty()) pieces.push_back(std::move(piece));
        start = comma + 1;
    }
    return pieces;
}

// Reads the pieces in list order, holds them apart until their sum is known, then joins them into
// one buffer. A negative return means that nothing is to be played and `error` says why. A return
// of 0 can still mean no audio, so callers have to look at `piecesKept`.
std::int32_t LoadSoundFiles(const std::string& soundFiles, int line, TraceLog& log, LoadedPlay& play,
                            std::string& error) {
    // Starts from an empty play, so nothing of an earlier load is left when this one fails or
    // keeps no piece.
    play = LoadedPlay{};
    std::vector<std::vector<char>> kept;
    std::int64_t total = 0;
    const std::vector<std::string> pieces = SplitSoundList(soundFiles);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& name = pieces[i];
        // Once a WAV name was seen, every later piece is read as WAV.
        if (!play.wav && ContainsNoCase(name, ".wav")) play.wav = true;
        std::vector<char> data;
        std::int32_t dataBytes = 0;
        std::int32_t rc = 0;
        if (play.wav) {
            rc = ReadWavPiece(name, line, log, data, error);
            dataBytes = static_cast<std::int32_t>(data.size());
        } else {
            rc = ReadRawPiece(name, static_cast<int>(i), line, log, data, dataBytes, error);
        }
        // One failing piece ends the whole load. The pieces read so far are dropped with `kept`,
        // and the play's buffer stays empty.
        if (rc < 0) return rc;
        log.MsgLevel(1, line, Fmt("      iReadCount test %i", dataBytes));
        // Leaves short and missing pieces out without an error. It also makes sure that each kept
        // piece is long enough for the two bytes cut from its end below.
        if (dataBytes <= kSmallestPiece) continue;
        // `total` is 64-bit, so the sum is formed without overflow before it is compared. This
        // check is what makes the 32-bit cast of `totalBytes` further down fit.
        if (total + dataBytes + kLeadIn > kMaxPlayBytes)
            return Fail(log, line, 1, -219, Fmt("play  sound files too large to play: %s", name.c_str()), error);
        total += dataBytes + kLeadIn;
        kept.push_back(std::move(data));
    }
    play.piecesKept = static_cast<int>(kept.size());
    play.totalBytes = static_cast<std::int32_t>(total);
    if (kept.empty()) return 0;
    // The total counts whole pieces, before the two bytes are cut from each, so this room is
    // enough and the joining does not reallocate.
    play.buffer.reserve(static_cast<std::size_t>(total) + 10);
    // Two raw files of 1000 bytes are held as 1024 bytes each with their lead-in. 1022 of each are
    // copied, so the buffer has 2044 bytes while `totalBytes` says 2048.
    for (const std::vector<char>& piece : kept) play.buffer.insert(play.buffer.end(), piece.begin(), piece.end() - 2);
    log.MsgLevel(
        10, line,
        Fmt("      buffer workaround (%i) (2 bytes truncated from end of each file)", int(play.buffer.size())));
    return 0;
}

// ------------------------------------------------------------ marker

std::int64_t PlayPosNow() {
    // The program's millisecond tick as 100 ns units; it wraps after 2^32 ms.
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(hvbase::Clock::TickCount())) * 10000;
}

// Time since `then`, correct across one wrap of the tick because the difference is reduced to 32
// bits. With `then` at 4294967290 ms and the tick now at 10, the difference is -4294967280, which
// becomes 16 ms. A span of 2^32 ms or more can't be told from a shorter one.
std::uint64_t PlayPosElapsed(std::int64_t then) {
    const std::int64_t ms = (PlayPosNow() - then) / 10000;
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(ms)) * 10000;
}

namespace {

// The characters of a play's tone string that are dialled: DTMF digits, the
// pause and the flash. A letter that would make the board analyse the call
// (L, I, X) or switch its dial mode is not dialled, so that the play of any
// text ends with its play end.
std::string ToneDigits(const std::string& text) {
    // Characters outside this set are dropped without a trace: "L5,X1" is dialled as "5,1". Both
    // cases of A to D are listed because the search is case-sensitive.
    static const std::string kDialled = "0123456789ABCDabcd*#,!&";
    std::string out;
    for (char c : text)
        if (kDialled.find(c) != std::string::npos) out += c;
    return out;
}

// Month and day, then the time, for example "0307 090502.456". The milliseconds are the last three
// digits of the tick, not the fraction of the clock's second, so they are no exact part of the
// time before them.
std::string MarkerText() {
    const hvbase::VbDateParts p = hvbase::VbDateToParts(hvbase::Clock::Now());
    const int ms = static_cast<int>(static_cast<std::uint32_t>(hvbase::Clock::TickCount()) % 1000);
    return Fmt("%.2d%.2d %.2d%.2d%.2d.%.3d", p.month, p.day, p.hour, p.minute, p.second, ms);
}

} // namespace

// Sets the point from which a play's position is reckoned: so many bytes played at this time,
// going on at this many bytes per second. The fields belong together, since a later position is
// the byte count plus elapsed time times speed.
void PlayPos_SetMarker(LineInfo& record, std::int32_t byteCount, std::int32_t speed) {
    record.playpos_LastTimestamp = PlayPosNow();
    record.PlayPosMarkerText = MarkerText();
    record.playpos_LastByteCount = byteCount;
    record.CurrPlaybackSpeed = speed;
}

// Returns the time since the marker and restarts it, so the same span is not handed out twice.
// Byte count and speed stay as they are; the caller has to use the returned time if the position
// is to move on.
std::uint64_t PlayPos_ElapsedSinceMarker(LineInfo& record) {
    const std::uint64_t elapsed = PlayPosElapsed(record.playpos_LastTimestamp);
    record.playpos_LastTimestamp = PlayPosNow();
    record.PlayPosMarkerText = MarkerText();
    return elapsed;
}

// Has to be called at a change of speed: the time up to now is first turned into bytes at the old
// speed, and then the new speed is stored. The other way round, the past span would be counted at
// the new speed.
void PlayPos_AddElapsedAndSetSpeed(LineInfo& record, std::int32_t newSpeed) {
    // In any other state no bytes are added and the marker just restarts, so time in which nothing
    // played does not move the position.
    if (record.lPlayState.load() == 1) {
        const std::uint64_t elapsed = PlayPosElapsed(record.playpos_LastTimestamp);
        // Elapsed time is in 100 ns units, 10000000 to the second. Two seconds at 8000 bytes per
        // second are 20000000 * 8000 / 10000000 = 16000 bytes. The product is formed in 64 bits,
        // and the sum below is held to the largest 32-bit value.
        const std::int64_t played = static_cast<std::int64_t>(elapsed) * record.CurrPlaybackSpeed / 10000000;
        record.playpos_LastByteCount = static_cast<std::int32_t>(
            std::min<std::int64_t>(record.playpos_LastByteCount + played, std::numeric_limits<std::int32_t>::max()));
    }
    record.playpos_LastTimestamp = PlayPosNow();
    record.PlayPosMarkerText = MarkerText();
    record.CurrPlaybackSpeed = newSpeed;
}

// ------------------------------------------------------------ the start

std::int32_t Player::PlayStart_Iott(LineInfo& record, const std::string& soundFile, std::int32_t playId,
                                    std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                                    const std::string& strParam2, std::string* result) {
    TraceLog& log = log_;
    const std::int32_t line = record.linedev.load();
    const std::int32_t chdev = record.chdev.load();
    log.MsgLevel(6, line,
                 Fmt("play  start (hli=0x%x, strSoundFile=%s, lPlayId=%i(0x%x), lParam1=%i, lParam2=%i, "
                     "strParam1=%s, strParam2=%s)",
                     record.index, soundFile.c_str(), playId, playId, lParam1, lParam2, strParam1.c_str(),
                     strParam2.c_str()));
    // The id marks the line as busy for PlayStart, which queues a request when it is not 0. Each
    // way out of this method without a running play has to set it back to 0.
    record.dwPlayId.store(playId);
    record.lTotalBytesInIottChain.store(0);
    if (result) result->clear();

    std::shared_ptr<const LoadedPlay> play;
    std::string error;
    const std::int32_t loaded = cache_.Load(soundFile, line, log, play, error);
    if (loaded < 0) {
        record.dwPlayId.store(0);
        if (result) *result = error;
        return loaded;
    }
    {
        // Held just for these fields. The lock is taken again further down, once it is certain
        // that there is something to play.
        std::lock_guard lock(record.mutex);
        record.ModifiedIott = nullptr;
        record.ModifiedIott_OrigBufp = nullptr;
        record.ModifiedIott_OrigLength = 0;
    }
    log.MsgLevel(1, line, Fmt("      iFilesQueued test %i", play->piecesKept));
    if (play->piecesKept == 0) {
        log.MsgLevel(1, line, "play  PlayStart : no sound files queued to play.");
        // With nothing to play the board will send no end of play, so the event is posted here and
        // the host still gets one for its id. The id has to be read before it is cleared in the
        // next line.
        events_.PostWindow(WM_FIRE_PLAYEND, line, record.dwPlayId.load());
        record.dwPlayId.store(0);
        return 0;
    }

    // Held from here to the return, so the buffer, the entry, the key bindings and the marker are
    // set up as one step for other code that takes this lock.
    std::lock_guard lock(record.mutex);
    // The record shares ownership of the buffer. The board reads from it after this method has
    // returned, so this reference must stay for as long as the play runs; `io_bufp` is a bare
    // pointer into it.
    record.playBuffer = play;
    DX_IOTT& entry = record.playIott;
    entry = DX_IOTT{};
    // The audio lies in memory, and this entry is both first and last of its chain. Without IO_EOT
    // the board would look for a further entry.
    entry.io_type = IO_MEM | IO_EOT;
    entry.io_fhandle = 0;
    // The board only reads a play's buffer.
    entry.io_bufp = const_cast<char*>(record.playBuffer->buffer.data());
    entry.io_offset = 0;
    entry.io_length = static_cast<long>(record.playBuffer->buffer.size());
    // The board is given the copy, while `playIott` keeps the entry as first set up. Both chain
    // pointers set below point into the record itself, so it must not move while a play runs.
    record.playIottCopy = entry;
    record.hPlayRec_IottChainStart = &record.playIott;
    record.hPlay_IottChainInitial = &record.playIottCopy;
    record.pIottEntryCurrent = nullptr;
    record.lOffsetInIottEntry = 0;
    record.lTotalBytesInIottChain.store(play->totalBytes);
    record.iPlayImmediately.store(0);

    // A failure of these preparing calls is traced, and the play is started all the same.
    if (dx_setevtmsk(chdev, kPlayEventMask) != 0)
        log.MsgLevel(1, line, Fmt("      dx_setevtmsk error %s", BoardErrorText(chdev).c_str()));
    if (dx_setdigtyp(chdev, DM_DTMF) != 0)
        log.MsgLevel(1, line, Fmt("      dx_setdigtyp error %s", BoardErrorText(chdev).c_str()));
    // Digits left in the channel's buffer from before are thrown away, so they are not taken for
    // keys pressed during this play.
    if (dx_clrdigbuf(chdev) != 0)
        log.MsgLevel(1, line, Fmt("      dx_clrdigbuf error %s", BoardErrorText(chdev).c_str()));
    // Speed and volume keys stay set on the channel from one play to the next. They are cleared
    // even when this play uses no keys; otherwise the keys of the last play would still act.
    log.MsgLevel(10, line, Fmt("dlgc  dx_clrsvcond(%i) => %i", chdev, dx_clrsvcond(chdev)));
    if (record.iPlayControlsUsed.load() != 0) {
        const char* keys = record.chSpeedVolKeyControls;
        // One row per key the board handles by itself. `name` is the format of the trace line and
        // takes channel, key and return code, in that order. The keys from index 4 on are not
        // bound here.
        struct Binding {
            char key;
            bool speed;
            short adjust;
            const char* name;
        } const bindings[] = {{keys[0], true, 1, "dlgc  dx_addspddig(%i, %c, SV_ADD10PCT) => %i"},
                              {keys[1], true, -1, "dlgc  dx_addspddig(%i, %c, SV_SUB10PCT) => %i"},
                              {keys[2], false, 1, "dlgc  dx_addvoldig(%i, %c, SV_ADD2DB) => %i"},
                              {keys[3], false, -1, "dlgc  dx_addvoldig(%i, %c, SV_SUB2DB) => %i"}};
        for (const Binding& b : bindings) {
            // Key 0 stands for an empty text given by the host.
            if (b.key == 0) continue;
            const int rc = b.speed ? dx_addspddig(chdev, b.key, b.adjust) : dx_addvoldig(chdev, b.key, b.adjust);
            log.MsgLevel(rc == -1 ? 1 : 10, line, Fmt(b.name, chdev, b.key, rc));
        }
    }
    record.tptPlay[19].tp_type = IO_EOT;
    dx_clrtpt(record.tptPlay, 20);
    record.tptPlay[0].tp_type = IO_EOT;
    record.tptPlay[0].tp_termno = DX_MAXTIME;
    record.tptPlay[0].tp_length = 65000;
    record.tptPlay[0].tp_flags = 0;

    // The buffer holds bare samples without a file header, hence the VOX file format for both
    // kinds. The data format tells them apart: 8-bit PCM once a WAV name was in the list, 4-bit
    // ADPCM otherwise. It holds for the whole buffer, as there is one such block per play.
    record.xpbPlay.wFileFormat = FILE_FORMAT_VOX;
    record.xpbPlay.wDataFormat = play->wav ? DATA_FORMAT_PCM : DATA_FORMAT_DIALOGIC_ADPCM;
    record.xpbPlay.nSamplesPerSec = DRT_8KHZ;
    record.xpbPlay.wBitsPerSample = play->wav ? 8 : 4;
    log.MsgLevel(10, line,
                 Fmt("      wFileFormat=%i, (pcm=%i, adpcm=%i)",
                     play->wav ? DATA_FORMAT_PCM : DATA_FORMAT_DIALOGIC_ADPCM, DATA_FORMAT_PCM,
                     DATA_FORMAT_DIALOGIC_ADPCM));
    const DX_IOTT& copy = record.playIottCopy;
    log.MsgLevel(10, line,
                 Fmt("iott  0x%x io_type=0x%x, io_fhandle=%i, io_bufp=0x%x, io_offset=%i, io_length=%i, "
                     "io_nextp=0x%x, io_prevp=0x%x, rfu=0x%x",
                     Hex(&copy), copy.io_type, copy.io_fhandle, Hex(copy.io_bufp), int(copy.io_offset),
                     int(copy.io_length), Hex(copy.io_nextp), Hex(copy.io_prevp), copy.rfu));

    log.MsgLevel(5, line,
                 Fmt("dlgc  play(%i, 0x%x, 0x%x, 0x%x, EV_ASYNC) call", chdev, Hex(&copy), 0u, Hex(&record.xpbPlay)));
    record.iStopIssuedAfterError.store(0);
    // Set before the board is called: the play is asynchronous, so its events can arrive before
    // the lines after the call have run. The failure branch takes the state back.
    record.lPlayState.store(1);
    // The far end is told which files play from the buffer.
    sim_playnames(chdev, soundFile.c_str());
    const int rc = dx_playiottdata(chdev, &record.playIottCopy, nullptr, &record.xpbPlay, EV_ASYNC);
    if (rc == -1) {
        const std::string text =
            Fmt("dlgc  play(%i, 0x%x, 0x%x, 0x%x) => %i, err=%i:%s, hli=0x%x", chdev, Hex(&copy), 0u,
                Hex(&record.xpbPlay), rc, int(ATDV_LASTERR(chdev)), ATDV_ERRMSGP(chdev), record.index);
        log.MsgLevel(1, line, text);
        if (result) *result = text;
        // Nothing plays: the buffer goes, so that no key acts on a play that never started.
        record.lPlayState.store(0);
        // The pointers are cleared together with the buffer they lead to, so none is left pointing
        // at memory that may be freed.
        record.hPlayRec_IottChainStart = nullptr;
        record.hPlay_IottChainInitial = nullptr;
        record.playBuffer.reset();
        record.dwPlayId.store(0);
        return -1;
    }
    log.MsgLevel(7, line,
                 Fmt("dlgc  play(%i, 0x%x, 0x%x, 0x%x) => %i, hli=0x%x", chdev, Hex(&copy), 0u, Hex(&record.xpbPlay),
                     rc, record.index));
    // Position 0 at the time the board accepted the play; later positions are reckoned from here.
    PlayPos_SetMarker(record, 0, kPlayStartSpeed);
    return 0;
}

// ------------------------------------------------------------ methods

std::string Player::PlayStart(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lPlayId,
                              std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                              const std::string& strParam2, std::int32_t lEnabled, const std::string& chVolUp,
                              const std::string& chVolDown, const std::string& chSpeedUp,
                              const std::string& chSpeedDown, const std::string& chSkipForward,
                              const std::string& chSkipBack, const std::string& chSkipStart,
                              const std::string& chSkipEnd, const std::string& chPlayPause,
                              const std::string& chPlayResume) {
    // Id 0 in the record means that no play runs. A play started with it would look idle, and the
    // next PlayStart would not queue behind it.
    if (lPlayId == 0) lPlayId = 1;
    const std::string head =
        Fmt("ocxfn PlayStart(hLine=%i, strSoundFile=[%s], lPlayId=%i(0x%x), lParam1=%i, lParam2=%i, strParam1=%s, "
            "strParam2=%s, ",
            hLine, strSoundFile.c_str(), lPlayId, lPlayId, lParam1, lParam2, strParam1.c_str(), strParam2.c_str());
    if (lEnabled >= 1)
        log_.MsgLevel(2, hLine,
                      head +
                          Fmt("keys[%i,vup:%s,vdown:%s,spup:%s,spdown:%s,skipfwd:%s,skipback:%s,skipstart:%s,"
                              "skipend%s,pause:%s,resume:%s])",
                              lEnabled, chVolUp.c_str(), chVolDown.c_str(), chSpeedUp.c_str(), chSpeedDown.c_str(),
                              chSkipForward.c_str(), chSkipBack.c_str(), chSkipStart.c_str(), chSkipEnd.c_str(),
                              chPlayPause.c_str(), chPlayResume.c_str()));
    else
        log_.MsgLevel(2, hLine, head + "keys[NotUsed])");

    LineInfo* record = chain_.FindLineStruct(hLine, "__FILE__, PlayStart(), __LINE__", &log_);
    if (!record) {
        const std::string text = Fmt("unable to find hli for hLine=%i", hLine);
        log_.MsgLevel(1, hLine, text);
        return text;
    }
    // Analog lines are let through without this check. On other lines the call has to be
    // connected, or the host gets the state's name and number back as error text.
    if (!IsAnalogLine(*record) && record->gc_call_state.load() != GCST_CONNECTED) {
        const std::int32_t state = record->gc_call_state.load();
        std::string name;
        GcCallStateName(state, name);
        const std::string text = Fmt("play  not connected, gc_call_state=%s (%i)", name.c_str(), state);
        log_.MsgLevel(1, hLine, text);
        return text;
    }
    bool queued = false;
    std::int32_t runningPlay = 0, runningRec = 0;
    {
        // The busy check and the filling of the queue are under one lock, so that code ending the
        // play under this lock can't come in between and miss the request.
        std::lock_guard lock(record->mutex);
        runningPlay = record->dwPlayId.load();
        runningRec = record->dwRecId.load();
        if (runningPlay != 0 || runningRec != 0) {
            queued = true;
            // There is one slot per line: a further PlayStart while the line is still busy
            // replaces the request that waits there.
            LineInfo::QueuedPlayRequest& q = record->QueuedPlay;
            q.filled = true;
            q.strSoundFile = strSoundFile.substr(0, kQueuedSoundFileChars);
            q.lPlayId = lPlayId;
            q.lParam1 = lParam1;
            q.lParam2 = lParam2;
            q.strParam1.clear();
            q.strParam2.clear();
            q.lEnabled = lEnabled;
            KeysInControlOrder(q.keys, chVolUp, chVolDown, chSpeedUp, chSpeedDown, chSkipForward, chSkipBack,
                               chSkipStart, chSkipEnd, chPlayPause, chPlayResume);
        }
    }
    // The lock is released by now, and the trace uses the ids copied under it. The new play does
    // not start here: the running one is ended, and the kept request follows it.
    if (queued) {
        log_.MsgLevel(1, hLine,
                      Fmt("      queue files for later play (hli=0x%x, dwPlayId=%i(0x%x), dwRecId=%i(0x%x))",
                          record->index, runningPlay, runningPlay, runningRec, runningRec));
        // A paused play has no activity on the channel that a stop could
        // end: it ends here, and the play just kept starts.
        if (!EndPausedPlay(*record)) {
            const std::int32_t chdev = record->chdev.load();
            // An empty text from StopChannel means success; any other is handed to the host as the
            // result.
            if (std::string failed = StopChannel(log_, hLine, chdev, "      dx_stopch call in PlayStart");
                !failed.empty())
                return failed;
        }
        log_.MsgLevel(1, hLine, "play  PlayStart return ok");
        return "";
    }
    // Has to come before PlayStart_Iott, which reads the keys and the flag from the record to bind
    // them on the board. It takes the record's lock itself.
    PlaySetControlKeys(hLine, lEnabled, chVolUp, chVolDown, chSpeedUp, chSpeedDown, chSkipForward, chSkipBack,
                       chSkipStart, chSkipEnd, chPlayPause, chPlayResume);
    // The whole text is tested, not each entry. "123#" holds neither ending and is dialled as
    // tones; "a.vox,123" goes to the file player, which then treats "123" as a file name.
    if (!ContainsNoCase(strSoundFile, ".wav") && !ContainsNoCase(strSoundFile, ".vox")) {
        const std::string dialled = dialler_.Dial(hLine, lPlayId, ToneDigits(strSoundFile), "", 0, 0, "", "");
        log_.MsgLevel(4, hLine, "play  .Dial returned (playing DTMF tones)");
        return dialled;
    }
    std::string result;
    // On success `result` is empty, and so it is when no piece was worth playing; the host learns
    // of that through the play end event. A negative return brings the error text.
    if (PlayStart_Iott(*record, strSoundFile, lPlayId, lParam1, lParam2, strParam1, strParam2, &result) < 0)
        record->dwPlayId.store(0);
    return result;
}

std::string Player::PlayStop(std::int32_t hLine, std::int32_t lPlayId, std::int32_t lParam1, std::int32_t lParam2,
                             const std::string& strParam1, const std::string& strParam2) {
    log_.MsgLevel(3, hLine,
                  Fmt("ocxfn PlayStop(hLine=%i, lPlayId=%i(0x%x), lParam1=%i, lParam2=%i, strParam1=%s, strParam2=%s)",
                      hLine, lPlayId, lPlayId, lParam1, lParam2, strParam1.c_str(), strParam2.c_str()));
    LineInfo* record = chain_.FindLineStruct(hLine, "__FILE__, PlayStop(), __LINE__", &log_);
    if (!record) {
        const std::string text = Fmt("unable to find hli for hLine=%i", hLine);
        log_.MsgLevel(1, hLine, text);
        return text;
    }
    const std::int32_t chdev = record->chdev.load();
    // Stops whatever runs on the channel. `lPlayId` is written to the trace but not compared with
    // the running play.
    const std::string result = StopChannel(log_, hLine, chdev, "      dx_stopch call in PlayStop");
    const int mask = dx_setevtmsk(chdev, kPlayEventMask);
    if (mask != 0) log_.MsgLevel(1, hLine, Fmt("dlgc  dx_setevtmsk(%i, [MASK]) => %i", chdev, mask));
    // A paused play is not on the channel: the stop ends it here.
    EndPausedPlay(*record);
    // The host gets the outcome of the channel stop; neither the event mask nor the end of a
    // paused play changes it.
    return result;
}

std::string Player::PlaySetControlKeys(std::int32_t hLine, std::int32_t lEnabled, const std::string& chVolUp,
                                       const std::string& chVolDown, const std::string& chSpeedUp,
                                       const std::string& chSpeedDown, const std::string& chSkipForward,
                                       const std::string& chSkipBack, const std::string& chSkipStart,
                                       const std::string& chSkipEnd, const std::string& chPlayPause,
                                       const std::string& chPlayResume) {
    log_.MsgLevel(3, hLine,
                  Fmt("ocxfn PlaySetControlKeys(%i,%i,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s)", hLine, lEnabled, chVolUp.c_str(),
                      chVolDown.c_str(), chSpeedUp.c_str(), chSpeedDown.c_str(), chSkipForward.c_str(),
                      chSkipBack.c_str(), chSkipStart.c_str(), chSkipEnd.c_str(), chPlayPause.c_str(),
                      chPlayResume.c_str()));
    LineInfo* record = chain_.FindLineStruct(hLine, "__FILE__, PlaySetControlKeys(), __LINE__", &log_);
    if (!record) return "ERROR hli not found in PlaySetControlKeys";
    // The keys are written under the lock that PlayStart_Iott holds while it reads them, and the
    // flag is set after them. No board call is made here, so the speed and volume keys of a
    // running play stay as they are until the next start.
    if (lEnabled != 0) {
        std::lock_guard lock(record->mutex);
        KeysInControlOrder(record->chSpeedVolKeyControls, chVolUp, chVolDown, chSpeedUp, chSpeedDown, chSkipForward,
                           chSkipBack, chSkipStart, chSkipEnd, chPlayPause, chPlayResume);
        record->iPlayControlsUsed.store(1);
    } else {
        // Clears the flag and leaves the stored keys alone. The next start then binds none of
        // them.
        record->iPlayControlsUsed.store(0);
    }
    log_.MsgLevel(3, hLine, "ocxfn PlaySetControlKeys end");
    return "";
}

} // namespace zktel
