#include <hvscript/CommandLink.h>

#include <hvipc/Link.h>

namespace hvscript {

using vbscript::Variant;

hvipc::Json ToJson(const Variant& v) {
    switch (v.type()) {
    case vbscript::vbEmpty: return nullptr;
    case vbscript::vbNull: return hvipc::Json{{"null", true}};
    case vbscript::vbBoolean: return v.boolValue();
    case vbscript::vbInteger: return v.integerValue();
    case vbscript::vbLong: return v.longValue();
    case vbscript::vbByte: return v.byteValue();
    case vbscript::vbSingle: return static_cast<double>(v.singleValue());
    case vbscript::vbDouble: return v.doubleValue();
    case vbscript::vbCurrency: return vbscript::ToDouble(v);
    case vbscript::vbDate: return hvipc::Json{{"date", v.doubleValue()}};
    case vbscript::vbString: return v.str();
    case vbscript::vbArray: {
        const vbscript::Array& a = *v.array();
        if (a.count.size() > 1) vbscript::Raise(13);
        hvipc::Json r = hvipc::Json::array();
        for (auto& e : a.data) r.push_back(ToJson(e));
        return r;
    }
    default:
        // Objects cannot cross to another program.
        vbscript::Raise(13);
    }
}

Variant FromJson(const hvipc::Json& j) {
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
        vbscript::Ref<vbscript::Array> a(new vbscript::Array);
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
        client_.Connect(hvipc::SocketPathFor("CommandLink"));
    } catch (const hvipc::CallError& e) {
        throw vbscript::ScriptError(429, vbscript::ErrorText(429) + ": 'Halvern.CommandLink' (" + e.what() + ")");
    }
}

Variant CommandLinkProxy::Invoke(const vbscript::MemberName& name, vbscript::InvokeKind kind, vbscript::ArgList& args) {
    const char* k = "call";
    switch (kind) {
    case vbscript::InvokeKind::Get: k = "get"; break;
    case vbscript::InvokeKind::Method: k = "call"; break;
    case vbscript::InvokeKind::Let: k = "let"; break;
    case vbscript::InvokeKind::Set: k = "set"; break;
    }
    hvipc::Json jargs = hvipc::Json::array();
    for (Variant* a : args) jargs.push_back(ToJson(*a));
    hvipc::Json before = jargs;
    try {
        hvipc::Json r = client_.Call("CommandLink", std::string(name.text), k, jargs);
        for (size_t i = 0; i < args.size() && i < jargs.size(); ++i)
            if (jargs[i] != before[i]) *args[i] = FromJson(jargs[i]);
        return FromJson(r);
    } catch (const hvipc::CallError& e) {
        throw vbscript::ScriptError(e.number, e.what(), "Halvern.CommandLink");
    }
}

void CommandLinkProxy::Subscribe() {
    try {
        client_.Subscribe("CommandLink");
    } catch (const hvipc::CallError& e) {
        throw vbscript::ScriptError(e.number, e.what(), "Halvern.CommandLink");
    }
}

bool CommandLinkProxy::NextEvent(hvipc::Event& out, int timeoutMs) {
    try {
        return client_.NextEvent(out, timeoutMs);
    } catch (const hvipc::CallError& e) {
        throw vbscript::ScriptError(e.number, e.what(), "Halvern.CommandLink");
    }
}

} // namespace hvscript
