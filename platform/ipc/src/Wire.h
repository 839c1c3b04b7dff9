// The link's lines as typed messages: every line either side reads is
// checked here (types, nesting) before anything uses it, and every line
// either side writes is made here. The JSON library stays behind this file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <hvipc/Link.h>

namespace hvipc::wire {

// Whether the arrays and objects of a line nest at most maxDepth deep
// (brackets inside strings do not count). Scans the bytes; parses nothing.
bool NestingWithin(const std::string& line, int maxDepth);

using ByRef = std::vector<std::pair<size_t, Value>>;

struct Request {
    Value id; // Empty when the request has none; else a whole number or a text
    bool subscribe = false;
    std::string object; // the object, or the one subscribed to
    std::string member;
    std::string kind = "call";
    Values args;
};

// Parses one request. False with the error number and text of the reply
// (out.id holds the id when it could be read).
bool ParseRequest(const std::string& line, Request& out, int& number, std::string& text);

std::string RequestLine(int64_t id, const std::string& object, const std::string& member, const std::string& kind,
                        const Values& args);
std::string SubscribeLine(int64_t id, const std::string& object);
std::string ResultLine(const Value& id, const Value& result, const ByRef& byref);
std::string ErrorLine(const Value& id, int number, const std::string& text);
std::string EventLine(const std::string& object, const std::string& event, const Values& args);

// A line from a server.
struct Incoming {
    enum class Type { Event, Result, Error, Refusal } type = Type::Event;
    Value id; // Result and Error
    Event event; // Event
    Value result; // Result
    ByRef byref; // Result
    int number = 0; // Error and Refusal
    std::string description;
};

// Parses one line from a server; false with why for a line that is none of
// the above or has a member of the wrong type.
bool ParseIncoming(const std::string& line, Incoming& out, std::string& why);

} // namespace hvipc::wire
