#pragma once
// Small text and file helpers the call-flow sources share (not part of the
// engine's interface).
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <vbrt/Error.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>

namespace engine {

namespace callflow {

// A whole number as its text.
inline std::string N(std::int64_t v) { return std::to_string(v); }

// 1-based position of what in text at or after start, ignoring case; 0 when absent.
inline std::int32_t Find(std::int32_t start, std::string_view text, std::string_view what) {
    if (start < 1) start = 1;
    if (static_cast<std::size_t>(start) > text.size() + 1) return 0;
    return vbrt::InStr(start, text, what, vbrt::Compare::Text);
}
inline std::int32_t Find(std::string_view text, std::string_view what) { return Find(1, text, what); }

inline bool Same(std::string_view a, std::string_view b) { return vbrt::textEquals(a, b, vbrt::Compare::Text); }

inline bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && Same(text.substr(0, prefix.size()), prefix);
}

// The error number and text of a caught exception, as "number:text".
inline std::string ErrText(const std::exception& ex) {
    if (const auto* vb = dynamic_cast<const vbrt::VbError*>(&ex))
        return std::to_string(vb->number()) + ":" + vb->description();
    return "0:" + std::string(ex.what());
}

// Now in the system's short date format, a blank, and the long time format.
inline std::string NowText() {
    const double now = hvcommon::Clock::Now();
    return vbrt::FormatDate(now, "Short Date") + " " + vbrt::FormatDate(now, "Long Time");
}

// True when the path (in the system's form) names an ordinary file.
inline bool IsFile(const std::string& designPath) {
    struct stat st {};
    return !designPath.empty() && hvcommon::StatFsPath(designPath, st) && S_ISREG(st.st_mode);
}

// True when a file (a system path) is there.
inline bool FileExists(const std::string& fsPath) {
    struct stat st {};
    return ::stat(fsPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace callflow

} // namespace engine
