/*
 * Runs audio file conversions between WAV and VOX in the background, using a ring of task records
 * and one worker thread. A caller's request claims the next record, is filled in and marked
 * queued; the worker visits records in the same ring order, converts the listed files and, unless
 * the task has no line, marks the record finished and posts a window message carrying its index.
 * The handlers at the end copy the result out, release the record and call the listener. Ownership
 * of a record passes with its atomic state (free, claimed, queued, finished), so its fields may be
 * touched only by whoever the current state names.
 */
#include "ConvertWorker.h"

#include "BoardCall.h"
#include "Control.h"
#include "Converters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <hvbase/Paths.h>

namespace zktel {

namespace {

// The defaults describe a name with nothing behind it. A dangling link has exists and link set but
// regular false and size 0.
struct FileFacts {
    bool exists = false;
    bool regular = false;
    bool link = false;
    long long size = 0;
    std::time_t mtime = 0; // whole seconds
};

// Uses lstat first so that a link is noticed as such, then stat so that type, size and time are
// those of its target. An empty name or any lstat failure reads as not existing.
FileFacts Examine(const std::string& name) {
    FileFacts f;
    if (name.empty()) return f;
    const std::string path = hvbase::ToFsPath(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return f;
    f.exists = true;
    // Must be kept before the stat below, which overwrites st with the target's data.
    f.link = S_ISLNK(st.st_mode);
    if (f.link && ::stat(path.c_str(), &st) != 0) return f; // a dangling link: exists, nothing to read
    f.regular = S_ISREG(st.st_mode);
    f.size = static_cast<long long>(st.st_size);
    f.mtime = st.st_mtim.tv_sec;
    return f;
}

// ctime_r ends its text with a newline, which is stripped so the time fits inside the brackets of
// a log line. The buffer must hold at least 26 bytes.
std::string TimeText(std::time_t t) {
    char buf[64] = {};
    ctime_r(&t, buf);
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The casts to unsigned char matter: tolower is undefined for negative char values, which
// non-ASCII file names can contain.
bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

// Removes a file (or a link) of ours; never a folder or a device. "" or why not.
std::string RemoveFile(const std::string& name) {
    const FileFacts f = Examine(name);
    if (!f.exists) return "No such file or directory";
    // A link passes even when it dangles or points to a folder, because unlink removes the link
    // itself and not its target.
    if (!f.link && !f.regular) return "Not a regular file";
    const std::string path = hvbase::ToFsPath(name);
    // chmod follows links, so doing this for a link would change the mode of a file that is not
    // being removed. Its result is ignored; unlink alone decides success.
    if (!f.link) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), st.st_mode | S_IWUSR); // clear read-only
    }
    if (::unlink(path.c_str()) != 0) return std::strerror(errno);
    return "";
}

// Creates or empties the file and closes it again: can it be written?
bool TestOpen(const std::string& name) {
    if (name.empty()) return false;
    // Mode "wb" truncates, so a successful test leaves an empty file in place for the converter to
    // fill, and old contents are gone.
    std::FILE* f = std::fopen(hvbase::ToFsPath(name).c_str(), "wb");
    if (!f) return false;
    return std::fclose(f) == 0;
}

// kUpToDate is the one result that skips conversion. The others all go on to it; the numbers show
// up in the log as iSearchResult.
enum SearchResult { kConvertNew = 1, kUpToDate = 2, kConvertStale = 3, kNamedOutput = 9 };

// Mode 1: an existing VOX beside the WAV that is not older than it.
int FindUpToDateVox(TraceLog& log, const std::string& wav, const std::string& base, std::string& found) {
    log.MsgLevel(11, -1, "conv  get infile info");
    const FileFacts in = Examine(wav);
    log.MsgLevel(11, -1, "conv  scan for outfiles");
    // Tries base.vox, then base_1.vox up to base_99.vox, and stops at the first name that is
    // missing. With a stale a.vox and no a_1.vox the result is kConvertNew, even if a_2.vox
    // exists.
    for (int c = 0; c < 100; ++c) {
        const std::string candidate = c == 0 ? base + ".vox" : base + Fmt("_%i", c) + ".vox";
        log.MsgLevel(11, -1, "conv  FindFirstFile call");
        const FileFacts vox = Examine(candidate);
        if (!vox.exists) return kConvertNew;
        if (!in.exists) {
            // Nothing to compare against: a VOX with audio in it stands (the
            // conversion could only fail, after emptying it).
            if (vox.size > 0) {
                log.MsgLevel(6, -1,
                             Fmt("conv  wav[%s] cannot be examined, vox[%s][%lld] kept", wav.c_str(), candidate.c_str(),
                                 vox.size));
                found = candidate;
                return kUpToDate;
            }
            // An empty VOX proves nothing without a WAV to compare, so the next number is tried.
            continue;
        }
        const std::string inTime = TimeText(in.mtime);
        const std::string voxTime = TimeText(vox.mtime);
        // An empty VOX is rejected only for a WAV above 1000 bytes. A WAV of 800 bytes with an
        // empty VOX goes on to the time comparison and can count as up to date.
        if (in.size > 1000 && vox.size == 0) {
            log.MsgLevel(6, -1,
                         Fmt("conv  wav[%s][%s][%i] vox[%s][%s][%i] convert as vox size is 0 bytes", wav.c_str(),
                             inTime.c_str(), int(in.size), candidate.c_str(), voxTime.c_str(), int(vox.size)));
            continue;
        }
        // Strictly older only: equal times, in whole seconds, count as up to date.
        if (vox.mtime < in.mtime) {
            log.MsgLevel(6, -1,
                         Fmt("conv  wav[%s][%s] newer then vox[%s][%s] (modified time comparison) will convert "
                             "wav->vox.",
                             wav.c_str(), inTime.c_str(), candidate.c_str(), voxTime.c_str()));
            continue;
        }
        log.MsgLevel(6, -1,
                     Fmt("conv  wav[%s][%s][%i] same or older then vox[%s][%s][%i] (modified time comparison). not "
                         "converting wav->vox.",
                         wav.c_str(), inTime.c_str(), int(in.size), candidate.c_str(), voxTime.c_str(), int(vox.size)));
        found = candidate;
        return kUpToDate;
    }
    // Reached when all 100 names exist and none of them could be used.
    return kConvertStale;
}

// Compares the mapped paths as text without touching the disk. An empty name equals nothing, so an
// unset output name never matches an input.
bool SameFile(const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && hvbase::ToFsPath(a) == hvbase::ToFsPath(b);
}

// Any other mode: the named output is made anew (never over the input itself).
int PrepareNamedOutput(TraceLog& log, const std::string& output, const std::string& input) {
    // Deleting here would destroy the source before it is read. FreeOutputName skips the same name
    // later and moves on to a numbered one.
    if (SameFile(output, input)) {
        log.Msg(Fmt("conv  dest is the input file [%s], not deleted", output.c_str()));
        return kNamedOutput;
    }
    if (Examine(output).exists) {
        log.Msg(Fmt("conv  dest file exists [%s]", output.c_str()));
        // A failed delete is only logged. FreeOutputName then tests whether the name can be opened
        // and falls back to base_1 and so on if not.
        const std::string failed = RemoveFile(output);
        if (!failed.empty())
            log.Msg(Fmt("conv  dest delete fail [%s] [%s]", failed.c_str(), output.c_str()));
        else
            log.MsgLevel(6, -1, Fmt("conv  dest file deleted ok [%s]", output.c_str()));
    }
    return kNamedOutput;
}

// Uncut lets the conversion use the original input, Cut means cutName holds a complete copy, and
// Failed means there is no copy and the converter is not run.
enum class CutOutcome { Uncut, Cut, Failed };

// A copy of the input without its last bytes: input + ".cut".
CutOutcome CutInput(TraceLog& log, const std::string& input, std::int32_t change, std::string& cutName) {
    log.Msg("conv  cut   backup approach: read and write using low level IO");
    const std::string inPath = hvbase::ToFsPath(input);
    const int in = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        log.Msg(Fmt("conv  cut   _open(%s) error", input.c_str()));
        // cutName is left alone here, so the caller goes on with the original input and the
        // converter reports its own result for it.
        return CutOutcome::Uncut;
    }
    log.MsgLevel(8, -1, Fmt("conv  cut   _open(%s) ok", input.c_str()));
    struct stat st {};
    const long long length = ::fstat(in, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    log.MsgLevel(8, -1, Fmt("conv  cut   [%s] length : %ld", input.c_str(), long(length)));
    // change is added to the length, so a negative value cuts: 100000 bytes with -800 gives a
    // target of 99200. The floor of 0 covers a cut longer than the file. A positive change gives a
    // target past the end, and the copy then simply stops at the end of the input.
    const long long target = std::max(0LL, length + change);

    cutName = input + ".cut";
    const std::string cutPath = hvbase::ToFsPath(cutName);
    // O_TRUNC matters when an earlier .cut file was left behind: its tail would otherwise survive
    // past the new data and fail the size check below.
    const int out = ::open(cutPath.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0) {
        log.Msg(Fmt("conv  cut   _open(%s) error", cutName.c_str()));
        ::close(in);
        cutName.clear();
        return CutOutcome::Failed;
    }
    log.MsgLevel(8, -1, Fmt("conv  cut   _open(%s) ok", cutName.c_str()));
    std::vector<char> block(65536);
    long long done = 0;
    long long written = 0;
    bool ok = true;
    while (done < target) {
        // The last read is shortened so the copy ends exactly at the target: 99200 bytes are read
        // as 65536 and then 33664.
        const auto want = static_cast<std::size_t>(std::min<long long>(target - done, long(block.size())));
        const ssize_t n = ::read(in, block.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        // Zero is the end of the file and not an error by itself; if it came too early, the
        // comparison of written with the target catches it.
        if (n <= 0) break;
        done += n;
        // write may accept fewer bytes than offered, so the rest of the block is offered again
        // from where it stopped.
        for (ssize_t at = 0; at < n;) {
            const ssize_t w = ::write(out, block.data() + at, static_cast<std::size_t>(n - at));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            at += w;
            written += w;
        }
        if (!ok) break;
    }
    log.MsgLevel(8, -1, Fmt("conv  cut   _read(%i) => %i", in, int(done)));
    if (::close(in) != 0) log.Msg(Fmt("conv  cut   _close(%i) => error (%i)", in, errno));
    if (::fsync(out) != 0) {
        log.Msg(Fmt("conv  cut   _commit(%i) => error (%i)", out, errno));
        ok = false;
    }
    // Asks the file system for the size after the flush instead of relying on the running count.
    const long long confirmed = ::fstat(out, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    log.MsgLevel(8, -1,
                 Fmt("conv  cut   [%s] length : written=%i, target=%i, confirmed=%i", cutName.c_str(), int(written),
                     int(target), int(confirmed)));
    if (::close(out) != 0) ok = false;
    // The copy counts as whole only if no step failed, the size on disk equals the bytes written,
    // and those equal the target or, for a target past the end, the full input length.
    if (!ok || confirmed != written || written != std::min(target, length)) {
        log.Msg(Fmt("conv  cut   [%s] could not be written whole", cutName.c_str()));
        RemoveFile(cutName);
        // An empty name tells the caller there is no copy left to remove.
        cutName.clear();
        return CutOutcome::Failed;
    }
    return CutOutcome::Cut;
}

} // namespace

// A run of separators counts as one and a trailing one adds nothing, so "a,,b," gives "a" and "b".
// A leading separator does yield one empty token, which ConvertTaskFiles skips.
std::vector<std::string> SplitTokens(const std::string& text, char separator) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator) continue;
        tokens.push_back(text.substr(start, i - start));
        while (i + 1 < text.size() && text[i + 1] == separator) ++i;
        start = i + 1;
    }
    if (start < text.size()) tokens.push_back(text.substr(start));
    return tokens;
}

// ------------------------------------------------------------- the store

std::int32_t WavVoxTaskStore::Add(TraceLog& log, std::int32_t hLine, std::int32_t taskId, const std::string& files,
                                  std::int16_t formatCode, const std::string& options, std::int32_t lParam1,
                                  std::int32_t lParam2, const std::string& strParam1, const std::string& strParam2,
                                  std::string* error) {
    int index = 0;
    {
        // The lock covers just the claim and the move of next_. Filling the record needs no lock,
        // because a claimed record is ignored by the worker and refused to other callers.
        std::lock_guard lock(lock_);
        std::int32_t expected = kTaskFree;
        // Only the record at next_ is tried, even if others are free, since the worker visits
        // records in ring order and would wait at a skipped one. On overflow next_ stays put, so a
        // later call tries the same record again. The acquire pairs with the release store in
        // Release.
        if (!records_[static_cast<std::size_t>(next_)].state.compare_exchange_strong(expected, kTaskClaimed,
                                                                                     std::memory_order_acquire)) {
            const std::string text = Fmt("ERROR zStoreWavVoxTaskInfo overflow at index %i", next_);
            log.Msg(text);
            if (error) *error = text;
            return -1;
        }
        index = next_;
        next_ = Following(next_);
    }
    WavVoxTaskInfo& t = records_[static_cast<std::size_t>(index)];
    t.hLine = hLine;
    t.lTaskID = taskId;
    // A list of 4989 characters is kept whole; from 4990 on it is cut to the first 4900. The other
    // texts are cut at fixed lengths too.
    t.strWavFilesIn = files.size() >= 4990 ? files.substr(0, 4900) : files;
    t.strFilesOut.clear();
    t.wFormatCode = formatCode;
    t.strConvertOptions = options.substr(0, 99);
    t.strParam2 = strParam2.substr(0, 99);
    t.strParam1 = strParam1.substr(0, 4999);
    t.lParam1 = lParam1;
    t.lParam2 = lParam2;
    // Must come after all the fields are filled: this release store hands the record to the
    // worker, whose acquire load then sees them complete.
    t.state.store(kTaskQueued, std::memory_order_release);
    Wake();
    log.MsgLevel(11, -1, Fmt("conv  zStoreWavVoxTaskInfo_Add insert into index %i end", index));
    return 0;
}

// The index the next Add will claim, which is where a newly started worker has to begin waiting.
int WavVoxTaskStore::NextIndex() const {
    std::lock_guard lock(lock_);
    return next_;
}

// Returns false on a timeout or a stop request, but a queued record wins over the stop flag. The
// worker therefore finishes the queued records it meets before it leaves.
bool WavVoxTaskStore::WaitQueued(int index, std::chrono::milliseconds wait, const std::atomic<std::int32_t>& stop) {
    WavVoxTaskInfo& t = At(index);
    std::unique_lock lock(wakeMutex_);
    wake_.wait_for(lock, wait,
                   [&] { return t.state.load(std::memory_order_acquire) == kTaskQueued || stop.load() != 0; });
    return t.state.load(std::memory_order_acquire) == kTaskQueued;
}

// Taking the mutex for a moment, after the caller has changed the state or flag, closes a gap: a
// waiter has either not yet tested its condition, and will see the change, or is already asleep
// and gets the notification. Without it the wake-up could fall between test and sleep.
void WavVoxTaskStore::Wake() {
    { std::lock_guard lock(wakeMutex_); }
    wake_.notify_all();
}

// The release store makes everything the last owner did to the record visible to the Add that
// claims it next. After this call the record must not be touched.
void WavVoxTaskStore::Release(int index) {
    if (index < 1 || index >= kRecords) return;
    At(index).state.store(kTaskFree, std::memory_order_release);
}

// ------------------------------------------------------- one task's files

namespace {

// The first output name of `first`, base_1 .. base_99 (with the suffix) that
// is not the input and can be opened; "" when none can.
std::string FreeOutputName(TraceLog& log, const std::string& first, const std::string& token, const std::string& base,
                           const std::string& suffix) {
    // An empty first name cannot be opened, so the search goes on to numbered names. For base
    // "rec" and suffix ".wav" the next one is rec_1.wav.
    for (int n = 0; n < 100; ++n) {
        const std::string name = n == 0 ? first : base + Fmt("_%i", n) + suffix;
        // The comparison must come first, because TestOpen would empty the input.
        if (!SameFile(name, token) && TestOpen(name)) return name;
        log.Msg(Fmt("conv  can't open output file: %s", name.c_str()));
    }
    return "";
}

// One input converted into `output` as the task asks: WAV to VOX, or VOX
// (PCM, or ADPCM first cut by the task's length into `cut`) to WAV. The
// converter's result.
int ConvertOne(TraceLog& log, const WavVoxTaskInfo& task, const std::string& token, const std::string& output,
               std::string& cut) {
    if (task.lParam1 == 1) {
        const int result = wav2vox(log, token, output, "");
        if (result < 0) log.Msg(Fmt("conv  wav2vox returned error %i", result));
        return result;
    }
    // Format code 8 selects PCM, and on this path the cut length in lParam2 is not used.
    if (task.wFormatCode == 8) return voxPcm2wav(log, token, output, "PCM", "8K", "8");
    std::string source = token;
    CutOutcome outcome = CutOutcome::Uncut;
    if (task.lParam2 != 0) outcome = CutInput(log, token, task.lParam2, cut);
    if (outcome == CutOutcome::Cut) source = cut;
    // After a failed cut the converter is not called at all; the task gets an input-open result
    // instead of a WAV made from a partial file.
    return outcome == CutOutcome::Failed ? kV2wInputOpen : voxAdpcm2wav(log, source, output, "ADPCM", "8K", "8");
}

} // namespace

// Sorts each name in the list into one of three cases: it already has the wanted suffix, an
// up-to-date VOX exists, or it has to be converted. The resulting names are gathered in
// strFilesOut, and for a recording task the last input may be deleted at the end.
void ConvertTaskFiles(TraceLog& log, WavVoxTaskInfo& task, int index) {
    const bool mode1 = task.lParam1 == 1;
    log.MsgLevel(6, -1, Fmt("conv  start on idx %i [%s]", index, task.strWavFilesIn.c_str()));
    const std::string suffix = task.lParam1 == 2 ? ".wav" : ".vox";
    const std::string list = task.strWavFilesIn;
    // One comma anywhere makes the comma the separator, and semicolons then belong to the names:
    // "a;b,c" gives "a;b" and "c".
    const char separator = list.find(',') != std::string::npos ? ',' : ';';
    const std::vector<std::string> tokens = SplitTokens(list, separator);
    task.strFilesOut.clear();

    auto listOutput = [&](const std::string& name) {
        // Counts the joining comma, so "a.vox" plus "b.vox" needs 5 + 1 + 5 = 11. A name that does
        // not fit is left out whole, never cut.
        const std::size_t grown = task.strFilesOut.size() + (task.strFilesOut.empty() ? 0 : 1) + name.size();
        if (grown > WavVoxTaskStore::kMaxOutputList) {
            log.Msg(Fmt("conv  output list full, [%s] not listed", name.c_str()));
            return false;
        }
        if (!task.strFilesOut.empty()) task.strFilesOut += ",";
        task.strFilesOut += name;
        return true;
    };

    // The last input handled, for the delete of a recording task.
    std::string lastInput, lastOutput, lastCut;
    bool lastConverted = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        log.MsgLevel(10, -1, Fmt("conv  start on token %i [%s]", int(i), token.c_str()));
        if (token.empty()) continue;
        // Drops the last four characters whatever they are, so "msg.wav" becomes "msg". Shorter
        // names are kept whole.
        const std::string base = token.size() >= 4 ? token.substr(0, token.size() - 4) : token;
        if (EndsWithNoCase(token, suffix)) {
            // The input is its own output here. lastConverted stays false below so that the delete
            // step leaves it alone.
            listOutput(token);
            log.MsgLevel(6, -1, Fmt("conv  ms correct suffix [%s]", token.c_str()));
            lastInput = lastOutput = token;
            lastCut.clear();
            lastConverted = false;
            continue;
        }
        log.MsgLevel(11, -1, "conv  not .vox");
        std::string upToDate;
        const int search =
            mode1 ? FindUpToDateVox(log, token, base, upToDate) : PrepareNamedOutput(log, task.strParam1, token);
        log.MsgLevel(11, -1, Fmt("conv  iSearchResult=%i", search));
        if (search == kUpToDate) {
            listOutput(upToDate);
            lastInput = token;
            lastOutput = upToDate;
            lastCut.clear();
            lastConverted = false;
            continue;
        }
        if (search == kConvertNew) log.MsgLevel(6, -1, "conv  ms search no up-to-date vox, converting");

        log.MsgLevel(6, -1, "conv  test opening output file");
        // In mode 1 the plain name comes first even if a stale VOX holds it, so that VOX is
        // overwritten; numbered names are used only when it cannot be opened.
        const std::string output = FreeOutputName(log, mode1 ? base + suffix : task.strParam1, token, base, suffix);
        // Nothing is listed for this input, and the last... values keep describing the one before
        // it.
        if (output.empty()) {
            log.Msg("conv  iSuffix = 100");
            continue;
        }

        std::string cut;
        const int result = ConvertOne(log, task, token, output, cut);
        bool listed = false;
        // Only a positive result counts as success; zero is treated like an error.
        if (result > 0) {
            listed = listOutput(output);
        } else {
            log.Msg(Fmt("conv  wav<=>vox returned error %i", result));
            // A partial output is no conversion: nobody may take it for one
            // (a partial VOX newer than its WAV would pass as up to date).
            RemoveFile(output);
        }
        // Removes the previous input's cut copy. If both names are equal, the file has just been
        // written again and is still needed.
        if (!lastCut.empty() && lastCut != cut) RemoveFile(lastCut);
        lastInput = token;
        lastOutput = output;
        lastCut = cut;
        // Uses listed and not the converter's result: if the output did not fit the list, the host
        // would not learn of it, so the input has to stay.
        lastConverted = listed;
    }
    log.MsgLevel(11, -1, "conv  finished converting");
    log.MsgLevel(6, -1, Fmt("conv  out [%s]", task.strFilesOut.c_str()));

    // Applies to tasks tied to a line, outside mode 1; inputs of mode 1 are never deleted.
    if (!mode1 && task.hLine != -1) {
        // A cut copy, when there is one, stands in for the input here.
        const std::string doomed = lastCut.empty() ? lastInput : lastCut;
        log.MsgLevel(6, -1, Fmt("conv  2delete:[%s] outputFname:[%s]", doomed.c_str(), lastOutput.c_str()));
        // Only a converted input goes; one that failed stays for another try.
        if (lastConverted && !doomed.empty()) {
            const std::string failed = RemoveFile(doomed);
            if (!failed.empty()) log.Msg(Fmt("conv  delete fail [%s] [%s]", failed.c_str(), doomed.c_str()));
            // Already dealt with, whether or not the removal worked, so the final cleanup does not
            // try it again.
            if (doomed == lastCut) lastCut.clear();
        }
    }
    // A cut copy is ours alone.
    if (!lastCut.empty()) RemoveFile(lastCut);
}

// -------------------------------------------------------------- the seam

std::int32_t zStoreWavVoxTaskInfo_Add(TraceLog& log, WavVoxTaskStore& tasks, std::int32_t device, std::int32_t taskId,
                                      const std::string& inputFile, std::int32_t format,
                                      const std::string& conversionOptions, std::int32_t lParam1, std::int32_t lParam2,
                                      const std::string& strParam1, const std::string& strParam2) {
    // No error text is asked for: the caller gets 0 for queued or -1 for a full store, and the
    // message goes to the log.
    return tasks.Add(log, device, taskId, inputFile, static_cast<std::int16_t>(format), conversionOptions, lParam1,
                     lParam2, strParam1, strParam2, nullptr);
}

// ------------------------------------------------------------ the control

std::string Control::ConvertWav2Vox(std::int32_t hLine, std::int32_t lTaskID, const std::string& strWavFilesIn,
                                    const std::string& strConvertOptions, std::int32_t lParam1, std::int32_t lParam2,
                                    const std::string& strParam1, const std::string& strParam2) {
    log_.MsgLevel(3, hLine,
                  Fmt("ocxfn ConvertWav2Vox(hLine=%i, lTaskID=%i, strWavFilesIn=%s, strConvertOptions=%s, lParam1=%i, "
                      "lParam2=%i, strParam1=%s, strParam2=%s)",
                      hLine, lTaskID, strWavFilesIn.c_str(), strConvertOptions.c_str(), lParam1, lParam2,
                      strParam1.c_str(), strParam2.c_str()));
    std::string error;
    // The format code is fixed at 1, so the PCM path is not taken for these tasks. An empty return
    // only means the task was queued; the outcome of the conversion arrives later as an event, and
    // with hLine -1 there is none.
    tasks_.Add(log_, hLine, lTaskID, strWavFilesIn, 1, strConvertOptions, lParam1, lParam2, strParam1, strParam2,
               &error);
    return error;
}

void Control::StartConvertWorker() {
    if (convertThread_.joinable()) return;
    // An earlier stop leaves 9 here, which would end the new thread at its first idle wait.
    lStopThreadFlag_WavVoxConvert.store(0);
    // Read before the thread exists, so a task added while it is starting up is not passed over.
    const int start = tasks_.NextIndex();
    convertThread_ = std::thread([this, start] { WavVoxConverter(start); });
}

// The worker looks at the flag only when its next record is not queued, so the join can last until
// the queued tasks are converted. The flag must be set before Wake, or the worker could wake, see
// no change and sleep again.
void Control::StopConvertWorker() {
    if (!convertThread_.joinable()) return;
    lStopThreadFlag_WavVoxConvert.store(9);
    tasks_.Wake();
    convertThread_.join();
}

void Control::WavVoxConverter(int startIndex) {
    int k = startIndex;
    for (;;) {
        // The 50 ms limit also paces the log dots written below while aliveInterval_ is above 0.
        while (!tasks_.WaitQueued(k, std::chrono::milliseconds(50), lStopThreadFlag_WavVoxConvert)) {
            if (lStopThreadFlag_WavVoxConvert.load() == 9) {
                log_.WriteDirect(-1, "init  exit thread WavVoxConverter (lStopThreadFlag_WavVoxConvert==9)");
                return;
            }
            if (aliveInterval_.load() > 0) log_.Msg("conv  .");
        }
        WavVoxTaskInfo& task = tasks_.At(k);
        ConvertTaskFiles(log_, task, k);
        // Copied now because the handler may release the record as soon as the message is posted,
        // and a new task could then overwrite it.
        const std::int32_t hLine = task.hLine;
        const std::int32_t mode = task.lParam1;
        if (hLine == -1) {
            // No line means nobody waits for an event, so the worker frees the record itself.
            tasks_.Release(k);
        } else if (mode == 1) {
            // The state must be set before the post: a handler that finds the record unfinished
            // returns without an event and without releasing it.
            task.state.store(kTaskFinished, std::memory_order_release);
            pump_.PostWindow(WM_FIRE_CONVERTWAVVOXFINISHED, k, 0);
        } else {
            // The recording's raw file is converted (and gone) or kept for another try: no longer in progress.
            journal_.Drop(log_, task.strWavFilesIn);
            // From the post on the record is the host's: not touched again here.
            task.state.store(kTaskFinished, std::memory_order_release);
            // Here the line travels first and the index second, unlike the message above. A
            // nonzero index tells DoFireRecEnd that a task's record holds the result.
            pump_.PostWindow(WM_FIRE_RECEND, hLine, k);
            LineInfo* record = chain_.FindLineStruct(hLine, "__FILE__, ProcessWavVox __LINE__", &log_);
            if (!record) {
                log_.Msg(Fmt("unable to find hli in ProcessWavVox for hLine=%i", hLine));
            } else if (record->iTwoLineRecRouted.load() == 1) {
                const std::string voice = record->Dxxx();
                log_.Msg(Fmt("      reset CT bus routes for device [%s] after 2 line rec", voice.c_str()));
                lines_.RouteResources(voice);
                record->iTwoLineRecRouted.store(0);
            }
        }
        k = WavVoxTaskStore::Following(k);
        log_.MsgLevel(11, -1, "conv  finished freeing and will now look at next entry for converting");
    }
}

// Copies the record, releases it and only then calls the listener, so a listener that queues
// another conversion from inside the event does not find this record still taken.
void Control::DoFireConvertWavVoxFinished(std::intptr_t wParam, std::intptr_t lParam) {
    log_.MsgLevel(8, -1, Fmt("evt   OnFireConvertWavVoxFinished wParam=%i lParam=%i", int(wParam), int(lParam)));
    if (wParam < 1 || wParam >= WavVoxTaskStore::kRecords) return;
    const int index = static_cast<int>(wParam);
    WavVoxTaskInfo& t = tasks_.At(index);
    // Also stops a repeated message for a record that was already released, which would otherwise
    // free it under a new owner.
    if (t.state.load(std::memory_order_acquire) != kTaskFinished) {
        log_.MsgLevel(1, -1, Fmt("ERROR ConvertWavVoxFinished for task %i that is not finished", index));
        return;
    }
    const std::int32_t hLine = t.hLine;
    const std::int32_t taskId = t.lTaskID;
    const std::int32_t p1 = t.lParam1;
    const std::int32_t p2 = t.lParam2;
    const std::string filesOut = t.strFilesOut;
    const std::string s1 = t.strParam1;
    const std::string s2 = t.strParam2;
    // Has to happen before Release, since afterwards another thread may already be filling these
    // fields.
    t.hLine = -1;
    t.lTaskID = -1;
    t.strWavFilesIn.clear();
    t.strFilesOut.clear();
    tasks_.Release(index);
    log_.MsgLevel(2, hLine,
                  Fmt("ocxev ConvertWavVoxFinished(%i, %i, %s, %i, %i, %s, %s)", hLine, taskId, filesOut.c_str(), p1,
                      p2, s1.c_str(), s2.c_str()));
    if (DzkTelEvents* listener = pump_.Listener())
        listener->ConvertWavVoxFinished(hLine, taskId, filesOut, p1, p2, s1, s2);
}

// Serves two kinds of recording end. Index 0 means no conversion task, and file and id come from
// the line's record; any other index names the finished task that holds them.
void Control::DoFireRecEnd(std::intptr_t wParam, std::intptr_t lParam) {
    const int line = static_cast<int>(wParam);
    const int index = static_cast<int>(lParam);
    log_.MsgLevel(2, line, Fmt("ocxev RecEnd(dwLineId=%i, dwIdxConvertStoreData=%i)", line, index));
    // A task's record goes back to the store whatever happens to its event.
    std::string filesOut, s1;
    std::int32_t taskId = 0;
    if (index != 0) {
        if (index < 1 || index >= WavVoxTaskStore::kRecords) return;
        WavVoxTaskInfo& t = tasks_.At(index);
        if (t.state.load(std::memory_order_acquire) != kTaskFinished) {
            log_.MsgLevel(1, line, Fmt("ERROR RecEnd for task %i that is not finished", index));
            return;
        }
        filesOut = t.strFilesOut;
        s1 = t.strParam1;
        taskId = t.lTaskID;
        // Done before the line lookup, so the record is returned even if the line is gone and no
        // event is fired.
        tasks_.Release(index);
    }
    LineInfo* record = chain_.FindLineStruct(line, "::DoFireRecEnd", &log_);
    if (!record) return;
    // The listener is given this device number, narrowed to 16 bits, and not the line id from the
    // message.
    const auto lineId = static_cast<std::int16_t>(record->linedev.load());
    if (index == 0) {
        // The recording that ended, as the record engine kept it: its running
        // id is cleared by then and a queued recording may already run.
        std::string file;
        std::int32_t id;
        {
            // Held just for the two copies, so that file and id belong together; the listener is
            // called after it is released.
            std::lock_guard lock(record->mutex);
            file = record->strRecFileFinished;
            id = record->dwRecIdFinished;
        }
        if (DzkTelEvents* listener = pump_.Listener()) listener->RecEnd(lineId, file, id, 0, 0, "", "");
        return;
    }
    if (DzkTelEvents* listener = pump_.Listener()) listener->RecEnd(lineId, filesOut, taskId, 0, 0, s1, "");
}

} // namespace zktel
