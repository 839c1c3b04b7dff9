#include <hvscript/CommandLink.h>

#include <hvipc/Link.h>
#include <vbrt/Strings.h>

namespace hvscript {

using vbscript::Variant;

hvipc::Value ToLinkValue(const Variant& v) {
    switch (v.type()) {
    case vbscript::vbEmpty: return {};
    case vbscript::vbNull: return hvipc::Value::Null();
    case vbscript::vbBoolean: return v.boolValue();
    case vbscript::vbInteger: return static_cast<int>(v.integerValue());
    case vbscript::vbLong: return static_cast<long long>(v.longValue());
    case vbscript::vbByte: return static_cast<int>(v.byteValue());
    case vbscript::vbSingle: return static_cast<double>(v.singleValue());
    case vbscript::vbDouble: return v.doubleValue();
    case vbscript::vbCurrency: return vbscript::ToDouble(v);
    case vbscript::vbDate: return hvipc::Value::Date(v.doubleValue());
    case vbscript::vbString: return v.str();
    case vbscript::vbArray: {
        const vbscript::Array& a = *v.array();
        if (a.count.size() > 1) vbscript::Raise(13);
        hvipc::Values items;
        for (auto& e : a.data) items.push_back(ToLinkValue(e));
        return hvipc::Value::Array(std::move(items));
    }
    default:
        // Objects cannot cross to another program.
        vbscript::Raise(13);
    }
}

Variant FromLinkValue(const hvipc::Value& v) {
    switch (v.kind()) {
    case hvipc::Value::Kind::Empty: return {};
    case hvipc::Value::Kind::Null: return Variant::Null();
    case hvipc::Value::Kind::Boolean: return Variant::Bool(v.AsBool());
    case hvipc::Value::Kind::Integer: {
        int64_t i = v.AsInteger();
        if (i >= INT32_MIN && i <= INT32_MAX) return Variant::Long(static_cast<int32_t>(i));
        return Variant::Double(static_cast<double>(i));
    }
    case hvipc::Value::Kind::Double: return Variant::Double(v.AsDouble());
    case hvipc::Value::Kind::String: return Variant::String(v.AsString());
    case hvipc::Value::Kind::Date: return Variant::Date(v.AsDate());
    case hvipc::Value::Kind::Array: {
        vbscript::Ref<vbscript::Array> a(new vbscript::Array);
        a->lbound = {0};
        a->count = {static_cast<int32_t>(v.AsArray().size())};
        for (const hvipc::Value& e : v.AsArray()) a->data.push_back(FromLinkValue(e));
        a->Shaped();
        return Variant::MakeArray(a);
    }
    }
    return {};
}

vbscript::Ref<vbscript::Object> NewMemberlessClass(const std::string& progId) {
    for (const char* name : {"classDialOutQueADO", "CtiTsapi", "classCtiMessages"})
        if (vbrt::LCase(progId) == vbrt::LCase(std::string("Halvern.") + name))
            return vbscript::Ref<vbscript::Object>(new MemberlessClass(name));
    return nullptr;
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
    hvipc::Values largs;
    for (Variant* a : args) largs.push_back(ToLinkValue(*a));
    hvipc::Values before = largs;
    try {
        hvipc::Value r = client_.Call("CommandLink", std::string(name.text), k, largs);
        for (size_t i = 0; i < args.size() && i < largs.size(); ++i)
            if (largs[i] != before[i]) *args[i] = FromLinkValue(largs[i]);
        return FromLinkValue(r);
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
