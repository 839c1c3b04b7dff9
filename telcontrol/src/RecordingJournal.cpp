/*
 * Keeps the list of raw files being recorded in memory and mirrors it to a text file, so that a
 * later start can remove what an ended process left behind. Add and Drop change the entries and
 * rewrite the whole file through SaveLocked, while Sweep reads the old list, unlinks the files it
 * names and then saves the current entries. Until Sweep has set file_, changes stay in memory.
 * EncodeLine and DecodeLine are the two directions of the line format, and mutex_ guards both the
 * entries and the file name.
 */
#include "RecordingJournal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <hvbase/Paths.h>
#include <hvwin/SafeSave.h>

#include "TraceLog.h"

namespace zktel {

namespace {

bool EndsWithPcmNoCase(const std::string& path) {
    // Without this test the subtraction below would wrap around for a short path and substr would
    // throw.
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 0x7F can be.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".pcm";
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string RecordingJournal::FileIn(const std::string& tempFolder) {
    return hvbase::JoinPath(tempFolder, "zkTelRecordings.txt");
}

// Escaping '%' itself keeps the format reversible, and escaping the newline keeps one entry on one
// line: "/t/a%b.pcm" becomes "/t/a%25b.pcm". Bytes from 0x80 up pass unchanged, so UTF-8 names
// stay readable.
std::string RecordingJournal::EncodeLine(const std::string& fsPath) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(fsPath.size() + 1);
    for (char c : fsPath) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '%') {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '\n';
    return out;
}

std::string RecordingJournal::DecodeLine(const std::string& line) {
    std::string path;
    path.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return ""; // written escaped: not ours
        if (c != '%') {
            path += c;
            continue;
        }
        // Both digits must lie inside the line, so a '%' with fewer than two characters after it
        // voids the whole entry. "%41" gives 4 * 16 + 1 = 65, the letter A.
        const int high = i + 2 < line.size() ? HexValue(line[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(line[i + 2]) : -1;
        if (low < 0) return "";
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Only a raw recording's name: a whole path to a .pcm file.
    if (path.empty() || path.front() != '/' || !EndsWithPcmNoCase(path)) return "";
    return path;
}

void RecordingJournal::Sweep(TraceLog& log, const std::string& file) {
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::lock_guard lock(mutex_);
    file_ = file;
    // Only whole lines: a line cut off by the end of the file is no entry.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        const std::string path = DecodeLine(line);
        if (path.empty()) {
            log.Msg(Fmt("init  raw recording journal: line [%s] skipped", line.c_str()));
            continue;
        }
        // A raw file this control writes itself stays.
        if (std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.fsRaw == path; })) continue;
        struct stat st {};
        // lstat judges a symbolic link itself and not its target, so a link fails the regular file
        // test below and stays.
        if (::lstat(path.c_str(), &st) != 0) continue; // converted or removed before the end
        if (!S_ISREG(st.st_mode)) {
            log.Msg(Fmt("init  raw recording journal: [%s] is no regular file, left alone", path.c_str()));
            continue;
        }
        if (::unlink(path.c_str()) == 0)
            log.Msg(Fmt("init  stale raw recording removed [%s]", path.c_str()));
        else
            log.Msg(Fmt("ERROR init  stale raw recording not removed [%s] [%s]", path.c_str(), std::strerror(errno)));
    }
    // The new content is this object's own entries, so the swept lines disappear whatever became
    // of their files. With nothing read and nothing listed, no file is written.
    if (!text.empty() || !entries_.empty()) SaveLocked(log);
}

void RecordingJournal::Add(TraceLog& log, const std::string& raw, const std::string& fsRaw) {
    std::lock_guard lock(mutex_);
    entries_.push_back({raw, fsRaw});
    if (!file_.empty()) SaveLocked(log);
}

void RecordingJournal::Drop(TraceLog& log, const std::string& raw) {
    std::lock_guard lock(mutex_);
    // Matches by the recording's name, not by fsRaw, and takes the first hit: a name added twice
    // needs two drops.
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.raw == raw; });
    if (it == entries_.end()) return;
    entries_.erase(it);
    if (!file_.empty()) SaveLocked(log);
}

std::vector<std::string> RecordingJournal::Listed() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const Entry& e : entries_) out.push_back(e.fsRaw);
    return out;
}

std::string RecordingJournal::File() const {
    std::lock_guard lock(mutex_);
    return file_;
}

void RecordingJournal::SaveLocked(TraceLog& log) {
    std::string text;
    for (const Entry& e : entries_) text += EncodeLine(e.fsRaw);
    // A failed save is only logged. The entries stay in memory, and the next change writes the
    // full list again.
    if (const int error = hvwin::WriteFileAtomically(file_, text); error != 0)
        log.Msg(Fmt("ERROR rec   raw recording journal not saved [%s] [%s]", file_.c_str(), std::strerror(error)));
}

} // namespace zktel
