/*
 * Stamps trace lines with the local time and brings them into a file named after the day. While
 * the saver thread runs, Write puts lines in the active one of two buffers, and the saver swaps
 * the buffers about every 200 ms and writes the retired one out. Without the saver, while it
 * stops, or when the buffer is full, a line goes straight to the file and may land ahead of older
 * buffered lines. Settings, buffers and saving each have their own mutex, so threads that log do
 * not wait for the saver's disk write.
 */
#include "TraceLog.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <fstream>

#include <hvbase/Paths.h>
#include <hvbase/Text.h>
#include <hvbase/TraceSink.h>
#include <hvwin/Registry.h>

namespace zktel {

std::string Fmt(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // A va_list can be walked only once, so the copy is kept for a second pass when the text
    // outgrows the small buffer.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(copy);
        return out;
    }
    // The count leaves out the terminating zero: 511 characters still fit, 512 take the second
    // pass with 513 bytes, cut back to 512 afterwards.
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, copy);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(copy);
    return out;
}

namespace {

void LocalNow(std::tm& local, int& millis) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    localtime_r(&secs, &local);
    millis =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
}

} // namespace

TraceLog::TraceLog() {
    // Append keeps each buffer within this size and clear() keeps the capacity, so no insert
    // reallocates while the buffer mutex is held.
    buffers_[0].reserve(kBufferBytes);
    buffers_[1].reserve(kBufferBytes);
}

// The saver uses this object's members and a joinable std::thread must not be destroyed, so it is
// joined first.
TraceLog::~TraceLog() { StopSaver(); }

std::string TraceLog::FormatLine(int line, std::string_view text, const std::tm& local, int millis) {
    char time[32];
    std::snprintf(time, sizeof time, "%02d%02d%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, millis);
    // A value in the text (a caller's name, a file name) ends no line and
    // starts none: its control characters are written visibly.
    std::string visible;
    std::string_view body = text;
    if (std::any_of(text.begin(), text.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return (u < 0x20 && c != '\t') || u == 0x7F;
        })) {
        visible = hvbase::VisibleControlCharacters(text);
        // The view points into `visible`, which is why that string is declared outside this block.
        body = visible;
    }
    // Cut after the control characters are spelled out, so their extra length counts too. The 32
    // bytes kept back cover the time, the line number and the line end.
    body = body.substr(0, kMaxLineBytes - 32);
    if (line >= 0) return Fmt("%s %03d %.*s\r\n", time, line, int(body.size()), body.data());
    return Fmt("%s     %.*s\r\n", time, int(body.size()), body.data());
}

// Takes the settings mutex, so no caller may hold it. The folder is joined as it stands and must
// end in its separator; 7 March gives "0307" plus the suffix, without a year.
std::string TraceLog::FileName(const std::tm& local) const {
    std::lock_guard lock(settingsMutex_);
    return fsFolder_ + Fmt("%02d%02d", local.tm_mon + 1, local.tm_mday) + suffix_;
}

// The day is that of the write, not of the line: a line buffered just before midnight can land in
// the next day's file.
void TraceLog::FileAppend(const char* bytes, std::size_t count) const {
    std::tm local{};
    int millis = 0;
    LocalNow(local, millis);
    std::FILE* file = std::fopen(FileName(local).c_str(), "ab");
    if (!file) return; // the lines of this write are lost, as for a missing folder
    std::fwrite(bytes, 1, count, file);
    std::fclose(file);
}

void TraceLog::Append(const std::string& line) {
    if (stopping_.load() || !saverRunning_.load()) {
        FileAppend(line.data(), line.size());
        return;
    }
    {
        std::lock_guard lock(bufferMutex_);
        std::vector<char>& buffer = buffers_[active_];
        if (buffer.size() + line.size() <= kBufferBytes) {
            buffer.insert(buffer.end(), line.begin(), line.end());
            return;
        }
    }
    // A full buffer: this line goes straight to the file.
    FileAppend(line.data(), line.size());
}

void TraceLog::Write(int line, std::string_view text) {
    std::tm local{};
    int millis = 0;
    LocalNow(local, millis);
    Append(FormatLine(line, text, local, millis));
}

void TraceLog::MsgLevel(int level, int line, std::string_view text) {
    if (level <= Level()) Write(line, text);
}

// Bypasses the buffers, so the line is written even when no saver is left to empty them.
void TraceLog::WriteDirect(int line, std::string_view text) {
    if (Level() < 1) return;
    std::tm local{};
    int millis = 0;
    LocalNow(local, millis);
    const std::string formatted = FormatLine(line, text, local, millis);
    FileAppend(formatted.data(), formatted.size());
}

void TraceLog::SetLevels(int level, const std::string& folder, const std::string& suffix, int param1,
                         const std::string& sparam1) {
    const std::string text =
        Fmt("ocxfn LogLevels %i,%s,%s,%i,%s", level, folder.c_str(), suffix.c_str(), param1, sparam1.c_str());
    const int before = Level();
    // Passed on before the new level is stored, so the old level still applies to it.
    Msg(text);
    level_.store(level);
    {
        std::lock_guard lock(settingsMutex_);
        // Both forms of the folder change under one lock: Folder() returns the host's form,
        // FileName builds on the other.
        if (folder != folder_) {
            folder_ = folder;
            // The host names the folder in the system's form (`...\log\`).
            fsFolder_ = folder.empty() ? "" : hvbase::ToFsPath(folder);
        }
        if (suffix != suffix_) suffix_ = suffix;
    }
    // Repeated when logging goes from off to on, as from 0 to 5, now that the new level and folder
    // hold. A change from 3 to 5 does not repeat it.
    if (before <= 0 && level >= 1) Msg(text);
}

std::string TraceLog::Folder() const {
    std::lock_guard lock(settingsMutex_);
    return folder_;
}

std::string TraceLog::Suffix() const {
    std::lock_guard lock(settingsMutex_);
    return suffix_;
}

void TraceLog::SaveOnce() {
    // Held through the file write, so a second call cannot make the buffer being written active
    // again and clear it.
    std::lock_guard save(saveMutex_);
    std::vector<char>* full = nullptr;
    {
        std::lock_guard lock(bufferMutex_);
        if (buffers_[active_].empty()) return;
        full = &buffers_[active_];
        active_ = 1 - active_;
        // This buffer was written out by an earlier pass, or never used, so clearing it loses
        // nothing.
        buffers_[active_].clear();
    }
    FileAppend(full->data(), full->size());
    // The retired buffer is cleared when it becomes active again.
}

void TraceLog::SaverLoop() {
    while (!stopping_.load()) {
        {
            std::unique_lock lock(wakeMutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_.load(); });
        }
        SaveOnce();
    }
    // Catches lines from threads that had passed Append's test before the stop flag was set and
    // filled the other buffer during the last pass.
    SaveOnce();
}

void TraceLog::StartSaver() {
    if (saver_.joinable()) return;
    // Both flags are set before the thread starts: after an earlier StopSaver the stop flag is
    // still true and would end the loop at once.
    stopping_.store(false);
    saverRunning_.store(true);
    saver_ = std::thread([this] { SaverLoop(); });
}

void TraceLog::StopSaver() {
    if (!saver_.joinable()) return;
    {
        // Under this mutex the flag cannot change between the saver's test and its sleep, where
        // the wake-up would be missed.
        std::lock_guard lock(wakeMutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    saver_.join();
    saverRunning_.store(false);
    WriteDirect(-1, "init  exit thread SaveLogEntries (lStopThreadFlag_SaveLogEntriesToDisk==9)");
}

void TraceLog::SetTraceSelect(std::string_view text) {
    std::lock_guard lock(settingsMutex_);
    traceSelect_.assign(text.substr(0, 9999));
}

std::string TraceLog::TraceSelect() const {
    std::lock_guard lock(settingsMutex_);
    return traceSelect_;
}

bool TraceLog::TraceSelectHas(std::string_view word) const {
    // Finds the word anywhere, also inside a longer one: "dial" matches "redial". An empty word
    // matches every selection.
    return hvbase::Lower(TraceSelect()).find(hvbase::Lower(word)) != std::string::npos;
}

namespace {

// A string value of the machine registry; nothing when it is missing or unreadable.
bool ReadMachineString(const std::string& keyPath, const std::string& name, std::string& value) {
    const hvwin::RegistryStore store;
    hvwin::RegKey key;
    if (store.OpenKey(hvwin::RegRoot::LocalMachine, keyPath, key) != hvwin::kErrorSuccess) return false;
    std::uint32_t needed = 0;
    std::string data;
    // Asks with no room only to learn the size; the second query fetches the text. On failure
    // `value` stays untouched, so the caller's default stands.
    store.QueryValue(key, name, data, 0, &needed);
    const bool ok = needed > 0 && store.QueryValue(key, name, data, needed) == hvwin::kErrorSuccess;
    store.CloseKey(key);
    if (ok) value = data;
    return ok;
}

} // namespace

// The registry's selection is set first, but a file name that is not empty overrides it: by the
// file's text if it opens, by an empty selection if not.
void TraceLog::ReadTraceSelect() {
    const std::string keyPath = "SOFTWARE\\Osterby\\Halvern\\Trace";
    const std::string defaultFile = hvbase::JoinPath(hvbase::ProgramFolder(), "zkTelControl_TraceSelect.txt");
    std::string fileName = defaultFile;
    ReadMachineString(keyPath, "OcxTraceSelectFile", fileName);
    std::string select;
    ReadMachineString(keyPath, "OcxTraceSelect", select);
    SetTraceSelect(select);
    if (fileName.empty()) return;
    std::ifstream in(fileName, std::ios::binary);
    if (in) {
        std::string text(10000, '\0');
        in.read(text.data(), std::streamsize(text.size()));
        // A file shorter than the buffer ends the read early, so the text is cut to the bytes that
        // arrived.
        text.resize(static_cast<std::size_t>(in.gcount()));
        SetTraceSelect(text);
        Msg(Fmt("init  OcxTraceSelectFile found [%s] trace levels:%s", fileName.c_str(), text.c_str()));
        return;
    }
    const std::string text = Fmt("init  OcxTraceSelectFile not found [%s]", fileName.c_str());
    // Write tests no level, so a missing file other than the default one is reported even with
    // logging off.
    if (fileName == defaultFile)
        Msg(text);
    else
        Write(-1, text);
    SetTraceSelect("");
}

} // namespace zktel
