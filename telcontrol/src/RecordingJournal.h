// The journal of raw recordings in progress: a recording asked for under a
// name other than .pcm is written to a raw .pcm file first and converted at
// its end, so a process that dies meanwhile (a kill, a crash, a stop while
// recordings run) leaves the raw file behind. The journal file (zkTelRecordings.txt
// in the program folder's temp folder) lists the raw files being written:
// an entry is added before the raw file is made and dropped once the file is
// the converter's result, the host's or gone. The hardware start-up sweeps
// it: each listed raw file still there is removed, and nothing else is ever
// removed (never a file the journal does not name).
//
// The file is saved whole on every change (temporary file and rename), one
// absolute path a line with its control characters and '%' written as %HH.
// Any thread; the journal has its own lock.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace zktel {

class TraceLog;

class RecordingJournal {
public:
    // The journal file of a program folder's temp folder.
    static std::string FileIn(const std::string& tempFolder);

    // Takes `file` as the journal from now on: removes each raw recording it
    // lists that is still a regular .pcm file, logs each removal, and saves
    // the journal with what this control has listed itself (nothing at a
    // start). A line that is not a whole absolute .pcm path is skipped.
    void Sweep(TraceLog& log, const std::string& file);

    // Lists the raw file (`raw`: the recording's name, `fsRaw`: the file it
    // names) before it is made. Without a journal file (no start-up yet) the
    // entry is kept and saved with the first sweep.
    void Add(TraceLog& log, const std::string& raw, const std::string& fsRaw);
    // Drops one entry of the raw file; nothing when it is not listed.
    void Drop(TraceLog& log, const std::string& raw);

    // The raw files listed, as the journal file names them.
    std::vector<std::string> Listed() const;
    std::string File() const;

    // The journal's line for a path and the path of a line ("" when the line
    // is no well-formed entry).
    static std::string EncodeLine(const std::string& fsPath);
    static std::string DecodeLine(const std::string& line);

private:
    struct Entry {
        std::string raw;
        std::string fsRaw;
    };
    // Writes the journal file from the entries; the lock is held.
    void SaveLocked(TraceLog& log);

    mutable std::mutex mutex_;
    std::string file_;
    std::vector<Entry> entries_;
};

} // namespace zktel
