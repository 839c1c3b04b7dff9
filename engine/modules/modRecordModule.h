#pragma once
// The Record module: its start, its two waiting states (the beep before
// recording, and the recording itself), and the record services the hang-up
// and the automation interface call. The module is left only when the
// control reports the recording finished (8003), by the path chosen when the
// end of the recording was decided.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;
struct LineEvent;

// The module runner's start of a Record module.
void StartModule_Record(LineContext& c, std::int16_t hvmIdx);
// State 1200: the beep before recording is playing.
void LsRecPlayBeep(LineContext& c, const LineEvent& ev);
// State 1201: recording.
void LsRecRecording(LineContext& c, const LineEvent& ev);

// Sets the line's silence detection on the control and starts recording; the
// control's answer ("" when started).
std::string RecSoundStart(LineContext& c, const std::string& file, std::int32_t beep);
// Starts recording the line into the file: 0, or -1 after the call was hung up.
std::int32_t RecStart(LineContext& c, const std::string& file, std::int32_t beep);
// Stops the recording with the last `cut100ms` tenths of a second cut off. 0.
std::int32_t RecSoundStopTruncate(LineContext& c, std::int32_t cut100ms);
// The same with the cut for a key or an event name.
std::int32_t RecSoundStopTruncate_Dtmf(LineContext& c);
// Stores title + "_RecLen100ms": the time since the recording was asked for
// (up to `endTime` seconds since midnight, 0 = now; set to 0 on return) in
// tenths, plus `adjustment` tenths, never below 0.
void SetRecordingLengthRv(LineContext& c, const std::string& title, float& endTime, std::int32_t adjustment);

// A record file name after substitution is refused when it holds a ".."
// component, or when the substitution brought in a path separator (a value
// that would move the recording to another folder). `template_` is the name
// before substitution. "" when it may be used, else why not.
std::string RecordFileNameRefusal(const std::string& template_, const std::string& substituted);

} // namespace engine
