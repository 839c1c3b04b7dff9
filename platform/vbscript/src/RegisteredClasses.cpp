/*
 * Registers the classes of native libraries in the registry under LocalMachine, and makes objects
 * from those registrations. Registration writes a name that leads to a class id, and a class id
 * that leads to a library path; creation follows the same chain back, checks the file, loads it
 * once and asks its factory for the object. Paths inside the program folder are stored relative to
 * it and joined to it again on lookup. Registry helpers return a status where 0 is success, while
 * object creation reports its refusals as ScriptError 429.
 */
#include <vbscript/RegisteredClasses.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include <hvbase/Paths.h>
#include <hvwin/Module.h>
#include <hvwin/Registry.h>

namespace vbscript {

namespace {

const std::string kClasses = "Software\\Classes\\";

// Creates the key where needed and writes one value; an empty name writes the key's default value.
// The first status other than 0 is returned, and the key is closed even when the write fails.
long SetDefault(const hvwin::RegistryStore& store, const std::string& path, const std::string& value,
                const std::string& name = {}) {
    hvwin::RegKey key;
    if (long s = store.CreateKey(hvwin::RegRoot::LocalMachine, path, key)) return s;
    long s = store.SetStringValue(key, name, value);
    store.CloseKey(key);
    return s;
}

// Any failure reads as an empty text, so callers cannot tell a missing key from an empty value.
std::string ReadDefault(const hvwin::RegistryStore& store, const std::string& path) {
    hvwin::RegKey key;
    if (store.OpenKey(hvwin::RegRoot::LocalMachine, path, key)) return {};
    std::string value;
    if (store.QueryValue(key, "", value, 65536)) value.clear();
    store.CloseKey(key);
    return value;
}

// Deletes a key with its subkeys; a missing key is no error.
long DeleteTree(const hvwin::RegistryStore& store, const std::string& path) {
    hvwin::RegKey key;
    if (store.OpenKey(hvwin::RegRoot::LocalMachine, path, key)) return 0;
    std::string sub;
    // Index 0 each time: deleting a subkey moves the next one into its place, so a rising index
    // would skip keys.
    while (store.EnumKey(key, 0, sub) == 0) {
        if (long s = DeleteTree(store, path + "\\" + sub)) {
            store.CloseKey(key);
            return s;
        }
    }
    store.CloseKey(key);
    return store.DeleteKey(hvwin::RegRoot::LocalMachine, path);
}

// The absolute path with links and dots resolved, or empty where the file does not exist.
std::string Canonical(const std::string& path) {
    char* r = realpath(path.c_str(), nullptr);
    if (!r) return {};
    std::string s(r);
    std::free(r);
    return s;
}

// Both paths must be canonical, as only their text is compared. The slash test keeps out siblings:
// for folder /opt/app, the file /opt/application/x.so matches the first 8 characters but has an l
// where the slash must be.
bool Inside(const std::string& file, const std::string& folder) {
    if (folder.empty()) return false;
    if (folder == "/") return true;
    return file.size() > folder.size() && file.compare(0, folder.size(), folder) == 0 && file[folder.size()] == '/';
}

[[noreturn]] void Refuse(const std::string& progId, const std::string& why) {
    throw ScriptError(429, ErrorText(429) + ": '" + progId + "' (" + why + ")");
}

using Factory = int (*)(const char*, int, void**);

// Loaded libraries by canonical path; never unloaded.
std::mutex loadedMutex;
// Use only with loadedMutex held.
std::map<std::string, void*>& Loaded() {
    static std::map<std::string, void*> m;
    return m;
}

// A library inside the program folder is registered by its path from that
// folder, so that the registration holds when the folder is moved or copied;
// any other library by its absolute path.
std::string StoredLibraryPath(const std::string& libraryPath) {
    const std::string real = Canonical(libraryPath);
    const std::string folder = Canonical(hvbase::ProgramFolder());
    // The root folder is excluded because the cut below assumes a slash after the folder's name:
    // /lib/x.so would become ib/x.so.
    if (real.empty() || !Inside(real, folder) || folder == "/") return libraryPath;
    return real.substr(folder.size() + 1);
}

} // namespace

long RegisterClassEntries(const ClassRegistration& given) {
    ClassRegistration r = given;
    r.libraryPath = StoredLibraryPath(given.libraryPath);
    hvwin::RegistryStore store;
    const std::string clsid = kClasses + "CLSID\\" + r.classId;
    long s = 0;
    // Keeps the first failure only. The argument is evaluated before the call, so the remaining
    // entries are still written after one fails.
    auto step = [&](long status) {
        if (!s) s = status;
    };
    step(SetDefault(store, kClasses + r.progId, r.description));
    step(SetDefault(store, kClasses + r.progId + "\\CLSID", r.classId));
    step(SetDefault(store, clsid, r.description));
    step(SetDefault(store, clsid + "\\ProgID", r.progId));
    step(SetDefault(store, clsid + "\\InprocServer32", r.libraryPath));
    step(SetDefault(store, clsid + "\\InprocServer32", "Apartment", "ThreadingModel"));
    if (!r.typeLibId.empty()) {
        const std::string lib = kClasses + "TypeLib\\" + r.typeLibId + "\\1.0";
        step(SetDefault(store, clsid + "\\TypeLib", r.typeLibId));
        step(SetDefault(store, lib, r.description));
        step(SetDefault(store, lib + "\\0\\linux", r.libraryPath));
    }
    return s;
}

long UnregisterClassEntries(const ClassRegistration& r) {
    hvwin::RegistryStore store;
    long s = DeleteTree(store, kClasses + r.progId);
    // The deletion stands in the if's initializer, so it runs whatever s holds; the condition only
    // decides whether its status is kept.
    if (long t = DeleteTree(store, kClasses + "CLSID\\" + r.classId); !s) s = t;
    if (!r.typeLibId.empty())
        if (long t = DeleteTree(store, kClasses + "TypeLib\\" + r.typeLibId); !s) s = t;
    return s;
}

std::string RegisteredLibraryOf(const std::string& progId, std::string* classId) {
    // The name becomes part of a key path, where a backslash would lead to some deeper key; the
    // class id read below is held to the same rule.
    if (progId.empty() || progId.find('\\') != std::string::npos) return {};
    hvwin::RegistryStore store;
    const std::string clsid = ReadDefault(store, kClasses + progId + "\\CLSID");
    if (clsid.empty() || clsid.find('\\') != std::string::npos) return {};
    if (classId) *classId = clsid;
    const std::string stored = ReadDefault(store, kClasses + "CLSID\\" + clsid + "\\InprocServer32");
    if (stored.empty() || stored[0] == '/') return stored;
    const std::string inFolder = hvbase::ProgramFolder() + "/" + stored;
    const std::string real = Canonical(inFolder);
    // An unresolved path is still returned, so that the caller can name the missing library in its
    // error.
    return real.empty() ? inFolder : real;
}

// An empty reference means that no library is registered for the name; a registration that cannot
// be used throws instead.
Ref<Object> CreateRegisteredObject(const std::string& progId) {
    std::string clsid;
    const std::string path = RegisteredLibraryOf(progId, &clsid);
    if (path.empty()) return {};
    const std::string real = Canonical(path);
    struct stat st {};
    if (real.empty() || stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        Refuse(progId, "its library " + path + " is missing");
    // The resolved path is tested, so a link inside the folder counts by where it points.
    if (!Inside(real, Canonical(hvbase::ProgramFolder())) && !Inside(real, Canonical(hvwin::GetModuleFolder())))
        Refuse(progId, "its library " + path + " is not inside the program folder");
    void* handle = nullptr;
    {
        // Held across both the lookup and the load, so that two threads cannot load and enter the
        // same library at once. A throw from Refuse releases it.
        std::lock_guard<std::mutex> lock(loadedMutex);
        auto it = Loaded().find(real);
        if (it != Loaded().end()) {
            handle = it->second;
        } else {
            handle = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* e = dlerror();
                Refuse(progId, e ? e : "its library does not load");
            }
            Loaded().emplace(real, handle);
        }
    }
    auto factory = reinterpret_cast<Factory>(dlsym(handle, "DllGetClassObject"));
    if (!factory) Refuse(progId, "its library has no DllGetClassObject");
    void* made = nullptr;
    int hr = factory(clsid.c_str(), kClassInterfaceVersion, &made);
    if (hr == kInterfaceMismatch) Refuse(progId, "its library was built for another object layout");
    if (hr != 0 || !made) Refuse(progId, "its library does not serve the class " + clsid);
    // The cast from void* adjusts nothing, so the library must have stored an Object pointer, not
    // one to a derived class.
    return Ref<Object>(static_cast<Object*>(made));
}

bool RunLibraryRegistration(const std::string& libraryPath, bool unregister, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        return fail(e ? e : "the library does not load");
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<int (*)()>(dlsym(handle, entry));
    if (!fn) return fail(std::string("the library has no ") + entry);
    int hr = fn();
    if (hr != 0) return fail(std::string(entry) + " failed with status " + std::to_string(hr));
    return true;
}

} // namespace vbscript
