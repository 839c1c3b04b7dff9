// Classes that a library registers: the registration entries in the
// machine's part of the registry store, and the loading of the library when a
// script creates such a class by its ProgID.
//
// Registration entries (machine's part, below Software\Classes):
//   <ProgID>\CLSID                      (default) = {class id}
//   CLSID\{class id}                    (default) = description
//   CLSID\{class id}\ProgID             (default) = ProgID
//   CLSID\{class id}\InprocServer32     (default) = the library's path,
//                                       ThreadingModel = "Apartment"
//   CLSID\{class id}\TypeLib            (default) = {type library id}
//   TypeLib\{type library id}\1.0       (default) = description,
//                                       0\linux (default) = the library's path
//
// A class library exports, as C symbols:
//   int DllRegisterServer(void);      writes its entries (0 on success)
//   int DllUnregisterServer(void);    removes them (0 on success)
//   int DllGetClassObject(const char* classId, int interfaceVersion, void** object);
//       a new vbscript::Object of the class with no reference held yet (the
//       caller's Ref takes the first), 0 on success; kClassNotAvailable for a
//       class it does not serve; kInterfaceMismatch for another version
//   int DllCanUnloadNow(void);        0 when the library may be unloaded
//
// A library is loaded only from a path inside the program folder or the
// folder of the running program (links resolved first), so that an entry in
// the registry cannot make a script run code from anywhere else. Loaded
// libraries stay loaded for the life of the process.
#pragma once

#include <string>

#include <vbscript/Variant.h>

namespace vbscript {

// The object layout a class library is built against: the library and the
// host must agree on it.
inline constexpr int kClassInterfaceVersion = 1;
inline constexpr int kClassNotAvailable = static_cast<int>(0x80040111u); // CLASS_E_CLASSNOTAVAILABLE
inline constexpr int kInterfaceMismatch = static_cast<int>(0x80004002u); // E_NOINTERFACE

struct ClassRegistration {
    std::string progId;
    std::string classId; // "{...}"
    std::string typeLibId; // "{...}", may be empty
    std::string description;
    std::string libraryPath; // absolute; stored from the program folder when inside it
};

// Writes or removes a class's entries. Win32-style status: 0 on success.
long RegisterClassEntries(const ClassRegistration& r);
long UnregisterClassEntries(const ClassRegistration& r);

// The registered library path of a ProgID (one stored from the program
// folder taken from today's program folder), empty when it is not registered.
std::string RegisteredLibraryOf(const std::string& progId, std::string* classId = nullptr);

// Makes an object of a registered class. Null when the ProgID is not
// registered; raises ScriptError 429 with the reason when it is registered
// but its library cannot be used (outside the program folder, missing, no
// factory, refused by the factory).
Ref<Object> CreateRegisteredObject(const std::string& progId);

// Loads a class library (from any path the caller names: this is the
// registration tool's job) and runs its DllRegisterServer or
// DllUnregisterServer. False with `error` set when it cannot.
bool RunLibraryRegistration(const std::string& libraryPath, bool unregister, std::string* error);

} // namespace vbscript
