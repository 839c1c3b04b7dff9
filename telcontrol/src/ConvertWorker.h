// The WAV/VOX conversion tasks: a fixed store of 320 records handed out in
// cyclic order 1 .. 319 (index 0 stands for "no task" in a recording's end
// message), and the work on one task's files. The worker thread itself, its
// end messages and their handlers are members of the control
// (ConvertWorker.cpp).
//
// A record's state word says who owns it: the adder while it fills it, the
// worker while it is queued, and, once the worker has finished it and posted
// its end message, the host's thread, which frees it when it has read it. So
// a full store never hands out a record whose result the host has not seen.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zktel {

class TraceLog;

enum WavVoxTaskState : std::int32_t {
    kTaskFree = 0,
    kTaskQueued = 1,
    kTaskFinished = 2, // end message posted; the host has not read it yet
    kTaskClaimed = 3, // being filled by the adder
};

struct WavVoxTaskInfo {
    std::atomic<std::int32_t> state{kTaskFree};
    std::int32_t hLine = 0; // line the end event carries; -1 = no event
    std::int32_t lTaskID = 0; // the caller's id
    std::string strWavFilesIn; // inputs, separated by "," or ";"
    std::string strFilesOut; // outputs, separated by ","
    std::int16_t wFormatCode = 0; // mode 2: 8 = 8-bit linear PCM, else ADPCM
    std::string strConvertOptions;
    std::int32_t lParam1 = 0; // 1: WAV to VOX (reusing an up-to-date VOX); else: into strParam1
    std::int32_t lParam2 = 0; // mode 2: bytes to change the input's length by (negative: cut its end)
    std::string strParam1;
    std::string strParam2;
};

class WavVoxTaskStore {
public:
    static constexpr int kRecords = 320;
    static constexpr std::size_t kMaxOutputList = 4999;

    // Any thread. 0 when queued, -1 when the record the store would hand
    // out next is still in use (the error text then in `error` when given).
    std::int32_t Add(TraceLog& log, std::int32_t hLine, std::int32_t taskId, const std::string& files,
                     std::int16_t formatCode, const std::string& options, std::int32_t lParam1, std::int32_t lParam2,
                     const std::string& strParam1, const std::string& strParam2, std::string* error);

    WavVoxTaskInfo& At(int index) { return records_[static_cast<std::size_t>(index)]; }
    int NextIndex() const;
    // The index after `index` in the store's cycle (319 is followed by 1).
    static int Following(int index) { return index >= kRecords - 1 ? 1 : index + 1; }

    // Worker: waits up to `wait` for record `index` to be queued, or for
    // `stop` to be set; true when the record is queued.
    bool WaitQueued(int index, std::chrono::milliseconds wait, const std::atomic<std::int32_t>& stop);
    // Wakes a waiting worker (new task, or a stop).
    void Wake();
    // The host's thread, once it has read a finished record: free again.
    void Release(int index);

private:
    mutable std::mutex lock_;
    int next_ = 1;
    std::array<WavVoxTaskInfo, kRecords> records_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
};

// Works the files of one task as the worker does (WAV into VOX in mode 1,
// the named output in any other mode), fills strFilesOut and, for a
// recording task that reports its end (mode other than 1, hLine not -1),
// deletes the input it converted: only when its conversion succeeded.
void ConvertTaskFiles(TraceLog& log, WavVoxTaskInfo& task, int index);

// Queues a conversion task of a recording that reports its end; negative
// when the store is full.
std::int32_t zStoreWavVoxTaskInfo_Add(TraceLog& log, WavVoxTaskStore& tasks, std::int32_t device, std::int32_t taskId,
                                      const std::string& inputFile, std::int32_t format,
                                      const std::string& conversionOptions, std::int32_t lParam1, std::int32_t lParam2,
                                      const std::string& strParam1, const std::string& strParam2);

// The pieces of a list between runs of `separator`; a list that begins with
// the separator gives an empty first piece, the end gives no empty piece.
std::vector<std::string> SplitTokens(const std::string& text, char separator);

} // namespace zktel
