// The recorder: records what a line's voice channel hears into a raw 8-bit
// linear PCM file (.pcm) at 8 kHz; a recording asked for under another name
// is converted to it by the conversion worker once it has ended. Also the
// recording of two lines mixed, the truncating stop, silence detection and
// the record pause and resume keys. A raw file that is to be converted is
// listed in the journal of raw recordings from before it is made until it
// is converted or handed to the host (RecordingJournal.h).
//
// Threads: the methods run on the host's thread; RecStart_Iott, the end of
// a recording and the keys also run on the board event thread. A line's
// record fields are read and written under its record's mutex, which is
// never held while another part is called.
#pragma once

#include <cstdint>
#include <string>

struct DV_TPT;

namespace zktel {

class EventSink;
class LineInfoChain;
class Player;
class RecordingJournal;
class TraceLog;
class WavVoxTaskStore;
struct LineInfo;

class Recorder {
public:
    Recorder(TraceLog& log, LineInfoChain& chain, EventSink& events, WavVoxTaskStore& tasks, Player& player,
             RecordingJournal& journal)
        : log_(log), chain_(chain), events_(events), tasks_(tasks), player_(player), journal_(journal) {}

    std::string RecStart(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lRecId, std::int32_t lParam1,
                         std::int32_t lParam2, const std::string& strParam1, const std::string& strParam2);
    std::string RecStop(std::int32_t hLine, std::int32_t lRecId, std::int32_t lParam1, std::int32_t lParam2,
                        const std::string& strParam1, const std::string& strParam2);
    std::int32_t RecStopTruncate(std::int16_t sLineId, const std::string& strSaveFname, std::int32_t lTruncTime,
                                 std::int32_t lTruncBytes);
    std::int32_t SilenceDetectSet(std::int16_t sLineId, std::int16_t sTimeLen, std::int16_t sVolumeLevel);
    std::string RecTwoLinesStart(std::int32_t hLineRec, std::int32_t hLineSrc1, std::int32_t hLineSrc2,
                                 const std::string& strDeviceRec, const std::string& strDeviceSrc1,
                                 const std::string& strDeviceSrc2, const std::string& strSoundFile, std::int32_t lRecId,
                                 std::int32_t lParam1, std::int32_t lParam2, std::int32_t lParam3,
                                 const std::string& strParam1, const std::string& strParam2,
                                 const std::string& strParam3);

    // Opens the file and starts recording; negative on failure (its text in
    // `result` when given).
    std::int32_t RecStart_Iott(LineInfo& record, const std::string& soundFile, std::int32_t recId, std::int32_t lParam1,
                               std::int32_t lParam2, const std::string& strParam1, const std::string& strParam2,
                               std::string* result);
    // The end of a recording (TDX_RECORD).
    void OnTdxRecord(LineInfo& record, long dev);
    // A digit for the recording's pause and resume keys.
    void RecordControlKey(LineInfo& record, char digit);

private:
    // RecEnd of the line's last recording as the record says (a start that failed).
    void PostRecEnd(std::int32_t line);
    // The recording's end as the host hears of it without a conversion:
    // RecEnd with the raw file and the recording's own id.
    void EndWithRawFile(LineInfo& record, const std::string& raw, std::int32_t ownId);
    // The termination table of a recording from the line's silence settings:
    // none when silence detection is off.
    DV_TPT* BuildTermTable(LineInfo& record, const char* tag);
    // Cuts `cut` bytes (negative) off the end of the raw recording. False when
    // the file cannot be opened (the conversion worker cuts it then).
    bool CutRecording(int line, const std::string& raw, long cut);
    // The pending cut in bytes (negative), 0 when there is none; clears the request.
    long TakePendingCut(LineInfo& record);
    // The end of a recording that is not paused: a conversion task to the
    // requested name, else (or when the store is full) RecEnd at once with
    // the raw file and the recording's own id.
    void ReportRecordingEnd(LineInfo& record, std::int32_t ownId, long workerCut);
    // A paused recording finished by the host: its file is closed already
    // and no completion comes, so it is reported here, uncut.
    void FinishPausedRecording(LineInfo& record);

    TraceLog& log_;
    LineInfoChain& chain_;
    EventSink& events_;
    WavVoxTaskStore& tasks_;
    Player& player_;
    RecordingJournal& journal_;
};

} // namespace zktel
