// The far end's link from outside: the socket the simulated switch serves
// and hvphone speaks, one JSON object a line each way.
//
// Text on the link is the system's 8-bit text carried byte for byte: each
// byte is the JSON character of the same code point (0-255), in both
// directions. A JSON string with a character above U+00FF is refused.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace voiceboard::sim {

class Switch;

// 8-bit text as link text (UTF-8 of the code points of its bytes), and back.
// LinkTextToBytes is false for text that is not UTF-8 or holds a character
// above U+00FF.
std::string BytesToLinkText(const std::string& bytes);
bool LinkTextToBytes(const std::string& linkText, std::string& bytes);

// The far end's socket of a program folder for the socket name of
// [SimulatedBoard]: <program folder>/temp/sockets-<uid>/<name>. The name must
// be a plain file name; for any other "" is returned, with the reason.
std::string FarEndSocketPath(const std::string& programFolder, const std::string& socketName,
                             std::string* why = nullptr);

// Largest audio file that "send" reads.
inline constexpr std::size_t kMaxSendFileBytes = 16 * 1024 * 1024;

struct FarEndOptions {
    // Longest that a "wait" blocks (real time), whatever its "within" asks.
    std::chrono::milliseconds waitCap = std::chrono::hours(1);
    // Whether "send" and "save" may touch files; when not, they are refused.
    bool files = true;
};

// One command line handled as the socket handles it, without a socket: the
// reply line (without its line end). A valid "watch" gives "" (the socket
// then streams events). A wrongly typed or out-of-range field gets
// {"ok":false,"error":...}; no input throws. Safe to call from any thread.
std::string HandleFarEndLine(Switch& sw, const std::string& line, const FarEndOptions& options = {});

} // namespace voiceboard::sim
