// Calls into the voice-board and Global Call libraries with their trace and
// error lines, in one place: a library text that may be null, a device's
// last error, the channel stop and close, and the Global Call error and
// result details. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <voiceboard/board.h>

namespace zktel {

class TraceLog;

// A text of the board libraries, "" for none.
inline const char* Text(const char* text) { return text ? text : ""; }

// A device's last error as the trace lines show it: "[number]:[message]".
std::string BoardErrorText(long device);

// Stops the channel's activity (asynchronously), traced under `line`:
// `callLine` (level 7) first unless empty, then "      dx_stopch N error
// [..]:[..]" (level 1) or `okLine` ("      dx_stopch N ok" when empty) at
// `okLevel` (none for level 0). "" when the board took the stop, else the
// error line.
std::string StopChannel(TraceLog& log, int line, int chdev, std::string_view callLine, int okLevel = 7,
                        const std::string& okLine = {});

// Closes a voice channel: "", or the error line "dlgc  dx_close(N) error,
// dx_fileerrno=E" (logged); "dlgc  dx_close(N) ok" at level 10.
std::string CloseChannel(TraceLog& log, int chdev);

// The last Global Call error: its values and their texts (null when the
// library has none).
struct GcError {
    int gcValue = 0;
    int ccLibId = 0;
    long ccValue = 0;
    const char* gcText = nullptr;
    const char* ccText = nullptr;
};
GcError LastGcError();

// The "err" line of the last Global Call error under `title` (also into
// `out` when given); returns the Global Call error value.
std::int32_t LogGcError(TraceLog& log, int lineId, const std::string& title, std::string* out = nullptr);
// The same line as the text of a failed request.
std::string GcErrorText(TraceLog& log, int lineId, const std::string& title);
// The details of the last Global Call error in one line; with `gcMessage`
// and `ccMessage` given, its two messages (cut to 999) into them. False
// when the details cannot be read.
bool LogGcErrorInfo(TraceLog& log, int line, std::string* gcMessage = nullptr, std::string* ccMessage = nullptr);
// The last error's status line under `caption`.
void GcLogStatus(TraceLog& log, int line, const char* caption);
// The last error's line with the call site of the failure.
void GcLogError(TraceLog& log, int sourceLine, const char* unit);
// A labelled Global Call trace line of one of the kinds 0 to 7; kinds 3
// and 5 append the error or the event's result details.
void GcTraceLine(TraceLog& log, int kind, METAEVENT* event, const std::string& text);
// The result details of a Global Call event into the texts given; 0, or -1 (texts unchanged).
std::int32_t LogGcResultInfo(TraceLog& log, int line, METAEVENT* event, std::string* name, std::string* text,
                             std::string* ccMessage, std::string* additional);

} // namespace zktel
