#include <hvbase/TraceSink.h>

#include <cstdio>
#include <mutex>

namespace hvbase {
namespace {
std::mutex g_sinkMutex;
TraceSinkFn g_sink;
} // namespace

void SetTraceSink(TraceSinkFn sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void TraceToSink(const std::string& text) {
    TraceSinkFn sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) {
        sink(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

} // namespace hvbase
