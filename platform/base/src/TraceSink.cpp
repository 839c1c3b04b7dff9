/*
 * Passes trace text to one process-wide sink, or to stderr while none is set, and can make control
 * characters in a text readable.
 */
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
        // Copied under the lock but called outside it, so that a sink may itself trace or set
        // another sink without deadlock.
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) {
        sink(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

std::string VisibleControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so bytes from 0x80 up, as in UTF-8, don't count as below 0x20 and pass
        // unchanged; a newline becomes \x0A.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace hvbase
