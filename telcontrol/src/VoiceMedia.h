// The voice channel's activities: play, record and dial, one at a time per
// line. Each engine lives in its own file; the dispatcher hands it the
// completion events of its activity, and the queued starts run the request
// kept while the channel was busy.
#pragma once

#include <cstdint>
#include <string>

namespace zktel {

class Control;
struct LineInfo;

// The text a method answers while its engine is not in this control.
std::string NotAvailableText(const char* method);

// Play engine (PlayEngine.cpp): opens and parses the sound file(s), builds
// the play buffers and starts the play; negative on failure.
std::int32_t PlayStart_Iott(Control& control, LineInfo& record, const std::string& soundFile, std::int32_t playId,
                            std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                            const std::string& strParam2, std::string* result);
// The end of a play (TDX_PLAY and the stops that end one).
void OnTdxPlayEnd(Control& control, LineInfo& record, long eventType);

// Record engine (RecordEngine.cpp): opens the file and starts recording;
// negative on failure.
std::int32_t RecStart_Iott(Control& control, LineInfo& record, const std::string& soundFile, std::int32_t recId,
                           std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                           const std::string& strParam2, std::string* result);
// The end of a recording (TDX_RECORD).
void OnTdxRecord(Control& control, LineInfo& record, long dev);

// Queued starts (MediaQueue.cpp): starts at most one kept request, play
// before record before dial. Event thread.
void StartAnyQueuedPlayOrRecOrDial(Control& control, LineInfo* record);
// Every "!" of the text becomes "&".
void DialStringBangToAmpersand(std::string& text);

// Dialling (Dialling.cpp): the line's call-progress tones replaced and call
// progress initialised.
void DelTones_SetTones_InitCallProgress(Control& control, LineInfo& record);
// The other completions of the voice channel (Dialling.cpp): dial, call
// progress, hook change, wink, error and the events only reported.
void OnVoiceCompletion(Control& control, LineInfo& record, long dev, long type, const void* data, long length);
// The dial kept while the channel was busy (Dialling.cpp), made now; false when none was kept. Event thread.
bool StartPendingDial(Control& control, LineInfo& record);

// Conversion worker (ConvertWorker.cpp): queues a task; negative when the
// store is full.
std::int32_t zStoreWavVoxTaskInfo_Add(Control& control, std::int32_t device, std::int32_t taskId,
                                      const std::string& inputFile, std::int32_t format,
                                      const std::string& conversionOptions, std::int32_t lParam1, std::int32_t lParam2,
                                      const std::string& strParam1, const std::string& strParam2);

} // namespace zktel
