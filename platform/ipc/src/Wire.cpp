#include "Wire.h"

#include <climits>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>

namespace hvipc {

using Json = nlohmann::json;

namespace wire {
namespace {

// Invalid UTF-8 in a text becomes U+FFFD instead of an exception.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool ToJ(const Value& v, Json& out, int depth) {
    if (depth > kMaxNesting) return false;
    switch (v.kind()) {
    case Value::Kind::Empty: out = nullptr; return true;
    case Value::Kind::Null: out = Json{{"null", true}}; return true;
    case Value::Kind::Boolean: out = v.AsBool(); return true;
    case Value::Kind::Integer: out = v.AsInteger(); return true;
    case Value::Kind::Double: out = v.AsDouble(); return true;
    case Value::Kind::String: out = v.AsString(); return true;
    case Value::Kind::Date: out = Json{{"date", v.AsDate()}}; return true;
    case Value::Kind::Array:
        out = Json::array();
        for (const Value& e : v.AsArray()) {
            Json j;
            if (!ToJ(e, j, depth + 1)) return false;
            out.push_back(std::move(j));
        }
        return true;
    }
    return false;
}

bool ArgsToJ(const Values& args, Json& out) { return ToJ(Value::Array(args), out, 1); }

bool FromJ(const Json& j, Value& out, std::string& why, int depth) {
    if (depth > kMaxNesting) {
        why = "a value nested too deeply";
        return false;
    }
    switch (j.type()) {
    case Json::value_t::null: out = Value(); return true;
    case Json::value_t::boolean: out = Value(j.get<bool>()); return true;
    case Json::value_t::number_integer: out = Value(j.get<long long>()); return true;
    case Json::value_t::number_unsigned: {
        uint64_t u = j.get<uint64_t>();
        out = u <= static_cast<uint64_t>(INT64_MAX) ? Value(static_cast<long long>(u)) : Value(static_cast<double>(u));
        return true;
    }
    case Json::value_t::number_float: out = Value(j.get<double>()); return true;
    case Json::value_t::string: out = Value(j.get<std::string>()); return true;
    case Json::value_t::array: {
        Values items;
        items.reserve(j.size());
        for (const Json& e : j) {
            Value v;
            if (!FromJ(e, v, why, depth + 1)) return false;
            items.push_back(std::move(v));
        }
        out = Value::Array(std::move(items));
        return true;
    }
    case Json::value_t::object:
        if (j.size() == 1 && j.contains("null") && j["null"].is_boolean() && j["null"].get<bool>()) {
            out = Value::Null();
            return true;
        }
        if (j.size() == 1 && j.contains("date") && j["date"].is_number()) {
            out = Value::Date(j["date"].get<double>());
            return true;
        }
        why = "an object that is neither {\"null\":true} nor {\"date\":<number>}";
        return false;
    default: why = "not a value the link carries"; return false;
    }
}

bool ArgsFromJ(const Json& j, Values& out, std::string& why) {
    if (!j.is_array()) {
        why = "\"args\" must be an array";
        return false;
    }
    Values args;
    for (size_t i = 0; i < j.size(); ++i) {
        Value v;
        if (!FromJ(j[i], v, why, 2)) {
            why = "argument " + std::to_string(i) + " is " + why;
            return false;
        }
        args.push_back(std::move(v));
    }
    out = std::move(args);
    return true;
}

Json IdJ(const Value& id) {
    if (id.kind() == Value::Kind::Integer) return id.AsInteger();
    if (id.kind() == Value::Kind::String) return id.AsString();
    return nullptr;
}

// An id as a request or an answer carries it: none, a whole number or a text.
bool IdFromJ(const Json& msg, Value& out) {
    auto it = msg.find("id");
    if (it == msg.end() || it->is_null()) {
        out = Value();
        return true;
    }
    if (it->is_number_integer() && !(it->is_number_unsigned() && it->get<uint64_t>() > INT64_MAX)) {
        out = Value(it->get<long long>());
        return true;
    }
    if (it->is_string()) {
        out = Value(it->get<std::string>());
        return true;
    }
    return false;
}

// A member that must be a text when it is there.
bool TextMember(const Json& msg, const char* key, std::string& out, std::string& why) {
    auto it = msg.find(key);
    if (it == msg.end()) return true;
    if (!it->is_string()) {
        why = std::string("\"") + key + "\" must be a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

Json ParseObject(const std::string& line, std::string& why) {
    if (!NestingWithin(line, kMaxNesting)) {
        why = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
        return Json();
    }
    Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        why = "not a JSON object";
        return Json();
    }
    return j;
}

} // namespace

bool NestingWithin(const std::string& line, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : line) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool ParseRequest(const std::string& line, Request& out, int& number, std::string& text) {
    out = Request{};
    number = kErrBadRequest;
    std::string why;
    Json msg = ParseObject(line, why);
    if (!msg.is_object()) {
        text = "The request is " + why;
        return false;
    }
    auto fail = [&](const std::string& w) {
        text = "The request is malformed: " + w;
        return false;
    };
    if (!IdFromJ(msg, out.id)) return fail("\"id\" must be a whole number or a text");
    if (msg.contains("subscribe")) {
        out.subscribe = true;
        if (!msg["subscribe"].is_string()) return fail("\"subscribe\" must be a text");
        out.object = msg["subscribe"].get<std::string>();
        return true;
    }
    if (!TextMember(msg, "object", out.object, why) || !TextMember(msg, "member", out.member, why) ||
        !TextMember(msg, "kind", out.kind, why))
        return fail(why);
    if (out.kind != "call" && out.kind != "get" && out.kind != "let" && out.kind != "set")
        return fail("\"kind\" must be \"call\", \"get\", \"let\" or \"set\"");
    if (msg.contains("args") && !ArgsFromJ(msg["args"], out.args, why)) return fail(why);
    return true;
}

std::string RequestLine(int64_t id, const std::string& object, const std::string& member, const std::string& kind,
                        const Values& args) {
    Json jargs;
    if (!ArgsToJ(args, jargs)) throw CallError(kErrBadRequest, "An argument is nested deeper than the link carries");
    return Dump(Json{{"id", id}, {"object", object}, {"member", member}, {"kind", kind}, {"args", std::move(jargs)}});
}

std::string SubscribeLine(int64_t id, const std::string& object) {
    return Dump(Json{{"id", id}, {"subscribe", object}});
}

std::string ResultLine(const Value& id, const Value& result, const ByRef& byref) {
    Json r{{"id", IdJ(id)}};
    Json jresult;
    if (!ToJ(result, jresult, 1))
        return ErrorLine(id, kErrBadRequest, "The result is nested deeper than the link carries");
    r["result"] = std::move(jresult);
    if (!byref.empty()) {
        Json b = Json::object();
        for (const auto& [i, v] : byref) {
            Json jv;
            if (!ToJ(v, jv, 2))
                return ErrorLine(id, kErrBadRequest, "An argument is nested deeper than the link carries");
            b[std::to_string(i)] = std::move(jv);
        }
        r["byref"] = std::move(b);
    }
    return Dump(r);
}

std::string ErrorLine(const Value& id, int number, const std::string& text) {
    return Dump(Json{{"id", IdJ(id)}, {"error", {{"number", number}, {"description", text}}}});
}

std::string EventLine(const std::string& object, const std::string& event, const Values& args) {
    Json jargs;
    if (!ArgsToJ(args, jargs)) jargs = Json::array(); // too deep to carry: the event goes without them
    return Dump(Json{{"event", event}, {"object", object}, {"args", std::move(jargs)}});
}

bool ParseIncoming(const std::string& line, Incoming& out, std::string& why) {
    out = Incoming{};
    Json msg = ParseObject(line, why);
    if (!msg.is_object()) return false;
    if (msg.contains("event")) {
        out.type = Incoming::Type::Event;
        if (!msg["event"].is_string()) {
            why = "\"event\" must be a text";
            return false;
        }
        out.event.name = msg["event"].get<std::string>();
        if (!TextMember(msg, "object", out.event.object, why)) return false;
        return !msg.contains("args") || ArgsFromJ(msg["args"], out.event.args, why);
    }
    if (!IdFromJ(msg, out.id)) {
        why = "\"id\" must be a whole number or a text";
        return false;
    }
    if (msg.contains("error")) {
        const Json& e = msg["error"];
        if (!e.is_object() || !e.contains("number") || !e["number"].is_number_integer() ||
            e["number"].get<long long>() < INT_MIN || e["number"].get<long long>() > INT_MAX ||
            (e.contains("description") && !e["description"].is_string())) {
            why = "\"error\" must be an object with a whole \"number\" and a text \"description\"";
            return false;
        }
        out.type = out.id.IsEmpty() ? Incoming::Type::Refusal : Incoming::Type::Error;
        out.number = static_cast<int>(e["number"].get<long long>());
        out.description = e.value("description", std::string());
        return true;
    }
    if (out.id.IsEmpty()) {
        why = "neither an answer nor an event";
        return false;
    }
    out.type = Incoming::Type::Result;
    if (msg.contains("result") && !FromJ(msg["result"], out.result, why, 1)) {
        why = "the result is " + why;
        return false;
    }
    if (msg.contains("byref")) {
        const Json& b = msg["byref"];
        if (!b.is_object()) {
            why = "\"byref\" must be an object";
            return false;
        }
        for (const auto& [k, v] : b.items()) {
            char* end = nullptr;
            unsigned long i = std::strtoul(k.c_str(), &end, 10);
            Value val;
            if (k.empty() || *end || k[0] == '-' || i > 1000000 || !FromJ(v, val, why, 2)) {
                why = "\"byref\" must map argument numbers to values";
                return false;
            }
            out.byref.emplace_back(static_cast<size_t>(i), std::move(val));
        }
    }
    return true;
}

} // namespace wire

std::string Value::ToJson() const {
    Json j;
    return wire::ToJ(*this, j, 1) ? wire::Dump(j) : "<nested too deeply>";
}

std::ostream& operator<<(std::ostream& os, const Value& v) { return os << v.ToJson(); }

} // namespace hvipc
