#pragma once
// The programs reach the platform base's trace sink through common, like every
// other shared helper.
#include <hvbase/TraceSink.h>

namespace hvcommon {
using hvbase::SetTraceSink;
using hvbase::TraceSinkFn;
using hvbase::TraceToSink;
} // namespace hvcommon
