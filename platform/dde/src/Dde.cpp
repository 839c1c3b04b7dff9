/*
 * Maps DDE conversations onto the automation link. Both sides derive the same socket path from the
 * application and topic; the source registers one object there, and the client calls its members
 * Execute, Request and Poke. Topic::Handle passes each call to the program's handler, and
 * Conversation turns the answers and link errors back into DDE results. A source must listen
 * before a client can connect.
 */
#include <hvdde/Dde.h>

#include <hvbase/LocalSocket.h>
#include <hvbase/Paths.h>
#include <hvbase/Text.h>

namespace hvdde {

namespace {

// Topic registers this name and Conversation calls it, so both must use the same one.
const char* const kObject = "DdeTopic";

std::string TextArg(const hvipc::Values& args, size_t i) {
    if (i >= args.size() || args[i].kind() != hvipc::Value::Kind::String)
        throw hvipc::CallError(hvipc::kErrBadRequest, "a text argument is missing");
    return args[i].AsString();
}

} // namespace

bool IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // Unsigned, so that bytes of UTF-8 text from 0x80 up are not taken for negative numbers and
    // refused as control characters. The length limit counts bytes too.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

std::string TopicSocketPath(const std::string& application, const std::string& topic) {
    return TopicSocketPath(application, topic, hvbase::ProgramFolder());
}

std::string TopicSocketPath(const std::string& application, const std::string& topic,
                            const std::string& programFolder) {
    if (!IsValidName(application) || !IsValidName(topic)) return "";
    // Lower case on both sides is what makes names match without regard to case: "HvMulti" and
    // "FORM1" give the service dde-hvmulti-form1.
    return hvipc::SocketPathFor("dde-" + hvbase::Lower(application) + "-" + hvbase::Lower(topic), programFolder);
}

// --- source ------------------------------------------------------------------

Topic::Topic() {
    // The lambda keeps this, so a Topic must stay at its address. Handlers are looked up at each
    // call and may be set later.
    server_.AddObject(kObject, [this](const std::string& member, const std::string&, hvipc::Values& args) {
        return Handle(member, args);
    });
}

// Closes while the handlers still exist; as members they are destroyed before server_.
Topic::~Topic() { Close(); }

hvbase::Result<void> Topic::Listen(const std::string& application, const std::string& topic,
                                   const std::string& programFolder) {
    const std::string path = TopicSocketPath(application, topic, programFolder);
    if (path.empty()) return hvbase::Fail("not a valid application or topic name");
    return server_.Listen(path);
}

void Topic::Close() { server_.Close(); }

hvipc::Value Topic::Handle(const std::string& member, hvipc::Values& args) {
    const std::string m = hvbase::Lower(member);
    if (m == "execute") {
        // The argument is checked before the handler, so a malformed call is a bad request even
        // when no handler is set.
        const std::string command = TextArg(args, 0);
        return execute_ ? execute_(command) : false;
    }
    if (m == "request") {
        const std::string item = TextArg(args, 0);
        if (!request_) throw hvipc::CallError(kErrRefused, "the source refused the request");
        try {
            return request_(item);
        } catch (const std::exception&) {
            // The handler's own reason is dropped; the client sees only this fixed text.
            throw hvipc::CallError(kErrRefused, "the source refused the request");
        }
    }
    if (m == "poke") {
        const std::string item = TextArg(args, 0);
        const std::string data = TextArg(args, 1);
        return poke_ ? poke_(item, data) : false;
    }
    throw hvipc::CallError(hvipc::kErrNoMember, "no such DDE request: " + member);
}

// --- client ------------------------------------------------------------------

void Conversation::Connect(const std::string& application, const std::string& topic, const std::string& programFolder,
                           int timeoutMs) {
    Close();
    const std::string path = TopicSocketPath(application, topic, programFolder);
    if (path.empty()) throw hvipc::CallError(kErrNoConversation, "not a valid application or topic name");
    try {
        client_.Connect(path, timeoutMs);
    } catch (const hvipc::CallError&) {
        throw hvipc::CallError(kErrNoConversation, "no DDE source for " + application + "|" + topic);
    }
}

// Takes args by value because the link may write changed arguments back into them; those changes
// end here.
hvipc::Value Conversation::Call(const std::string& member, hvipc::Values args, int timeoutMs) {
    try {
        return client_.Call(kObject, member, "call", args, timeoutMs);
    } catch (const hvipc::CallError& e) {
        if (e.number == kErrRefused) throw;
        // Only link failures become a time-out; other numbers, such as a bad request, pass
        // unchanged.
        if (e.number == hvipc::kErrLinkLost || e.number == hvipc::kErrNoServer)
            throw hvipc::CallError(kErrTimeOut, std::string("DDE conversation lost: ") + e.what());
        throw;
    }
}

bool Conversation::Execute(const std::string& command, int timeoutMs) {
    const hvipc::Value v = Call("Execute", {command}, timeoutMs);
    // Anything but a Boolean true counts as refused.
    return v.kind() == hvipc::Value::Kind::Boolean && v.AsBool();
}

std::string Conversation::Request(const std::string& item, int timeoutMs) {
    const hvipc::Value v = Call("Request", {item}, timeoutMs);
    if (v.kind() != hvipc::Value::Kind::String) throw hvipc::CallError(kErrRefused, "the source answered no text");
    return v.AsString();
}

void Conversation::Poke(const std::string& item, const std::string& data, int timeoutMs) {
    const hvipc::Value v = Call("Poke", {item, data}, timeoutMs);
    // Unlike Execute, a false answer is thrown here, since Poke returns nothing.
    if (v.kind() != hvipc::Value::Kind::Boolean || !v.AsBool())
        throw hvipc::CallError(kErrRefused, "the source refused the poke");
}

} // namespace hvdde
