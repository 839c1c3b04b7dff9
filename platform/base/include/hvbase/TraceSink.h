#pragma once
// The one place where shared helpers hand a line to the running program's
// trace log. Each program installs its own sink at start; until then lines go
// to standard error. VisibleControlCharacters is the \xHH form of a logged
// text's control characters that the engine's log and the telephony
// control's trace share.
#include <functional>
#include <string>
#include <string_view>

namespace hvbase {

using TraceSinkFn = std::function<void(const std::string& text)>;

// Installs the sink; an empty function restores the default (standard error).
void SetTraceSink(TraceSinkFn sink);

// Writes one line of text (without line end) through the installed sink.
void TraceToSink(const std::string& text);

// The text with every control character but the tab (CR, LF, escape, NUL,
// DEL ...) written as \xHH (two upper-case hex digits), for logs whose lines
// and fields a logged value must not end or disturb.
std::string VisibleControlCharacters(std::string_view text);

} // namespace hvbase
