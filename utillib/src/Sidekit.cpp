// The utility class Sidekit: its object, the binding of calls to the method
// table, the library's log and its registration entry points.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <set>
#include <unordered_map>

#include "Dispatch.h"
#include <hvbase/Clock.h>
#include <hvbase/Paths.h>
#include <hvbase/TraceSink.h>
#include <hvcommon/modLog.h>
#include <hvwin/Profile.h>
#include <vbrt/Error.h>
#include <vbscript/RegisteredClasses.h>

namespace sidekit {

namespace {

constexpr const char* kProgId = "Sidekit_Library.Sidekit";
constexpr const char* kClassId = "{3E42825F-513E-49A0-836A-FE65D8B72236}";
constexpr const char* kTypeLibId = "{A6C254AC-0C52-448B-8C91-C8EBA2E86943}";

const std::unordered_map<std::string, Method>& Methods() {
    static const std::unordered_map<std::string, Method> byName = [] {
        Table t;
        AddWindowMethods(t);
        AddTimeMethods(t);
        AddFileMethods(t);
        AddSystemMethods(t);
        AddValueMethods(t);
        AddNetworkMethods(t);
        std::unordered_map<std::string, Method> m;
        for (Method& x : t) {
            std::string lower = x.name;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            m.emplace(lower, std::move(x));
        }
        return m;
    }();
    return byName;
}

Variant Convert(const Variant& a, T type) {
    switch (type) {
    case T::Str: return Variant::String(vbscript::ToString(a));
    case T::Bool: return Variant::Bool(vbscript::ToBool(a));
    case T::Long: return Variant::Long(vbscript::ToLong(a));
    case T::Int: return Variant::Integer(vbscript::ToInteger(a));
    case T::Byte: return Variant::Byte(vbscript::ToByte(a));
    case T::Date: return Variant::Date(vbscript::ToDate(a));
    case T::Obj:
        if (!a.IsObject()) vbscript::Raise(13);
        return a;
    case T::Var: break;
    }
    return a;
}

class SidekitObject : public Object {
public:
    std::string TypeName() const override { return "Sidekit"; }
    Variant Invoke(const vbscript::MemberName& name, vbscript::InvokeKind kind, ArgList& args) override {
        if (kind == vbscript::InvokeKind::Let || kind == vbscript::InvokeKind::Set) vbscript::Raise(438);
        return Dispatch(std::string(name.lower), args);
    }
};

std::mutex logMutex;

} // namespace

void Call::WriteBack(size_t i, const Variant& value) {
    v[i] = value;
    if (caller[i]) *caller[i] = value;
}

Variant Dispatch(const std::string& lowerName, ArgList& args) {
    auto it = Methods().find(lowerName);
    if (it == Methods().end()) vbscript::Raise(438);
    const Method& m = it->second;
    if (args.size() > m.params.size()) vbscript::Raise(450);
    try {
        Call c;
        c.v.resize(m.params.size());
        c.caller.assign(m.params.size(), nullptr);
        for (size_t i = 0; i < m.params.size(); ++i) {
            const Param& p = m.params[i];
            bool given = i < args.size() && args[i] && args[i]->type() != vbscript::vbError;
            if (!given) {
                if (!p.optional) vbscript::Raise(449);
                c.v[i] = p.dflt;
                continue;
            }
            c.v[i] = Convert(*args[i], p.type);
            c.caller[i] = args[i];
        }
        return m.fn(c);
    } catch (const vbscript::ScriptError&) {
        throw;
    } catch (const vbrt::VbError& e) {
        throw vbscript::ScriptError(e.number(), e.description());
    } catch (const std::bad_alloc&) {
        throw vbscript::ScriptError(7, vbscript::ErrorText(7));
    } catch (const std::exception& e) {
        throw vbscript::ScriptError(51, e.what()); // no failure leaves the call as anything but a script error
    }
}

void Log(const std::string& text) {
    std::lock_guard<std::mutex> lock(logMutex);
    const double now = hvbase::Clock::Now();
    const hvbase::VbDateParts d = hvbase::VbDateToParts(now);
    char day[8];
    std::snprintf(day, sizeof day, "%02d%02d", d.month % 100, d.day % 100);
    const std::string folder = hvbase::LogFolder();
    if (!hvbase::EnsureFolder(folder)) return;
    const std::string line =
        hvcommon::modLog::FormatTraceLine(0, text, now, hvbase::Clock::SecondsSinceMidnight()) + "\r\n";
    int fd = open(hvbase::JoinPath(folder, std::string(day) + "sk.txt").c_str(),
                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return;
    ssize_t n = write(fd, line.data(), line.size());
    (void)n;
    close(fd);
}

Variant Unavailable(const char* method, const char* why, Variant result) {
    static std::mutex m;
    static std::set<std::string> told;
    bool first;
    {
        std::lock_guard<std::mutex> lock(m);
        first = told.insert(method).second;
    }
    if (first) Log(std::string("utlib ") + method + ": " + why);
    return result;
}

std::string Setting(const char* key, const char* def) {
    const std::string value = hvwin::GetPrivateProfileString("Sidekit", key, "", hvbase::ToFsPath("HV.INI"));
    return value.empty() ? std::string(def) : value;
}

Variant GetProp(Object* o, const char* name) {
    if (!o) vbscript::Raise(91);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ArgList none;
    return o->Invoke(vbscript::MemberName{name, lower}, vbscript::InvokeKind::Get, none);
}

void LetProp(Object* o, const char* name, const Variant& value) {
    if (!o) vbscript::Raise(91);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Variant copy = value;
    ArgList a{&copy};
    o->Invoke(vbscript::MemberName{name, lower}, vbscript::InvokeKind::Let, a);
}

Variant CallMember(Object* o, const char* name, std::vector<Variant> args) {
    if (!o) vbscript::Raise(91);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ArgList a;
    for (Variant& v : args) a.push_back(&v);
    return o->Invoke(vbscript::MemberName{name, lower}, vbscript::InvokeKind::Method, a);
}

std::string FsPath(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s.empty() ? s : hvbase::ResolveCase(s);
}

bool EndsWithSeparator(const std::string& text) { return !text.empty() && (text.back() == '\\' || text.back() == '/'); }

char SeparatorOf(const std::string& text) {
    const size_t i = text.find_last_of("\\/");
    return i != std::string::npos && text[i] == '/' ? '/' : '\\';
}

} // namespace sidekit

namespace {

std::string OwnPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&sidekit::Dispatch), &info) || !info.dli_fname) return {};
    char* r = realpath(info.dli_fname, nullptr);
    if (!r) return {};
    std::string s(r);
    std::free(r);
    return s;
}

vbscript::ClassRegistration Registration() {
    return {sidekit::kProgId, sidekit::kClassId, sidekit::kTypeLibId, "Sidekit", OwnPath()};
}

void RouteTraceLines() {
    // Lines of the shared helpers (the headless boxes of BoxMsg) go to this
    // library's log.
    static std::once_flag once;
    std::call_once(once, [] { hvbase::SetTraceSink([](const std::string& text) { sidekit::Log(text); }); });
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int DllRegisterServer() {
    vbscript::ClassRegistration r = Registration();
    if (r.libraryPath.empty()) return static_cast<int>(0x80004005u); // E_FAIL
    return static_cast<int>(vbscript::RegisterClassEntries(r));
}

__attribute__((visibility("default"))) int DllUnregisterServer() {
    return static_cast<int>(vbscript::UnregisterClassEntries(Registration()));
}

__attribute__((visibility("default"))) int DllGetClassObject(const char* classId, int interfaceVersion, void** object) {
    if (!object) return static_cast<int>(0x80070057u); // E_INVALIDARG
    *object = nullptr;
    if (interfaceVersion != vbscript::kClassInterfaceVersion) return vbscript::kInterfaceMismatch;
    if (!classId || strcasecmp(classId, sidekit::kClassId) != 0) return vbscript::kClassNotAvailable;
    RouteTraceLines();
    *object = static_cast<vbscript::Object*>(new sidekit::SidekitObject);
    return 0;
}

// The library stays loaded for the life of the process.
__attribute__((visibility("default"))) int DllCanUnloadNow() { return 1; }

} // extern "C"
