#include "CommandLink.h"

#include "ipc/Link.h"

namespace hvscript {

using vbs::Variant;

ipc::Json ToJson(const Variant& v) {
    switch (v.type()) {
    case vbs::vbEmpty: return nullptr;
    case vbs::vbNull: return ipc::Json{{"null", true}};
    case vbs::vbBoolean: return v.boolValue();
    case vbs::vbInteger: return v.integerValue();
    case vbs::vbLong: return v.longValue();
    case vbs::vbByte: return v.byteValue();
    case vbs::vbSingle: return static_cast<double>(v.singleValue());
    case vbs::vbDouble: return v.doubleValue();
    case vbs::vbCurrency: return vbs::ToDouble(v);
    case vbs::vbDate: return ipc::Json{{"date", v.doubleValue()}};
    case vbs::vbString: return v.str();
    case vbs::vbArray: {
        const vbs::Array& a = *v.array();
        if (a.count.size() > 1) vbs::Raise(13);
        ipc::Json r = ipc::Json::array();
        for (auto& e : a.data) r.push_back(ToJson(e));
        return r;
    }
    default:
        // Objects cannot cross to another program.
        vbs::Raise(13);
    }
}

Variant FromJson(const ipc::Json& j) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return Variant::Bool(j.get<bool>());
    if (j.is_number_integer()) {
        int64_t i = j.get<int64_t>();
        if (i >= INT32_MIN && i <= INT32_MAX) return Variant::Long(static_cast<int32_t>(i));
        return Variant::Double(static_cast<double>(i));
    }
    if (j.is_number()) return Variant::Double(j.get<double>());
    if (j.is_string()) return Variant::String(j.get<std::string>());
    if (j.is_array()) {
        vbs::Ref<vbs::Array> a(new vbs::Array);
        a->lbound = {0};
        a->count = {static_cast<int32_t>(j.size())};
        for (auto& e : j) a->data.push_back(FromJson(e));
        return Variant::MakeArray(a);
    }
    if (j.is_object()) {
        if (j.contains("null")) return Variant::Null();
        if (j.contains("date") && j["date"].is_number()) return Variant::Date(j["date"].get<double>());
    }
    return {};
}

CommandLinkProxy::CommandLinkProxy() {
    try {
        client_.Connect(ipc::SocketPathFor("CommandLink"));
    } catch (const ipc::CallError& e) {
        throw vbs::ScriptError(429, vbs::ErrorText(429) + ": 'Halvern.CommandLink' (" + e.what() + ")");
    }
}

Variant CommandLinkProxy::Invoke(const vbs::MemberName& name, vbs::InvokeKind kind, vbs::ArgList& args) {
    const char* k = "call";
    switch (kind) {
    case vbs::InvokeKind::Get: k = "get"; break;
    case vbs::InvokeKind::Method: k = "call"; break;
    case vbs::InvokeKind::Let: k = "let"; break;
    case vbs::InvokeKind::Set: k = "set"; break;
    }
    ipc::Json jargs = ipc::Json::array();
    for (Variant* a : args) jargs.push_back(ToJson(*a));
    ipc::Json before = jargs;
    try {
        ipc::Json r = client_.Call("CommandLink", std::string(name.text), k, jargs);
        for (size_t i = 0; i < args.size() && i < jargs.size(); ++i)
            if (jargs[i] != before[i]) *args[i] = FromJson(jargs[i]);
        return FromJson(r);
    } catch (const ipc::CallError& e) {
        throw vbs::ScriptError(e.number, e.what(), "Halvern.CommandLink");
    }
}

void CommandLinkProxy::Subscribe() {
    try {
        client_.Subscribe("CommandLink");
    } catch (const ipc::CallError& e) {
        throw vbs::ScriptError(e.number, e.what(), "Halvern.CommandLink");
    }
}

bool CommandLinkProxy::NextEvent(ipc::Event& out, int timeoutMs) {
    try {
        return client_.NextEvent(out, timeoutMs);
    } catch (const ipc::CallError& e) {
        throw vbs::ScriptError(e.number, e.what(), "Halvern.CommandLink");
    }
}

} // namespace hvscript
