#pragma once
// The one place where shared helpers hand a line to the running program's
// trace log. Each program installs its own sink at start; until then lines go
// to standard error.
#include <functional>
#include <string>

namespace hvbase {

using TraceSinkFn = std::function<void(const std::string& text)>;

// Installs the sink; an empty function restores the default (standard error).
void SetTraceSink(TraceSinkFn sink);

// Writes one line of text (without line end) through the installed sink.
void TraceToSink(const std::string& text);

} // namespace hvbase
