// The method table of the utility class: each method with its parameters
// (type and default), called by name with its arguments bound, converted
// and, where the method says so, written back into the caller's variable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vbscript/Variant.h>

namespace sidekit {

using vbscript::ArgList;
using vbscript::Object;
using vbscript::Variant;

// Automation types of the parameters.
enum class T { Str, Bool, Long, Int, Byte, Date, Var, Obj };

struct Param {
    T type;
    bool optional = false;
    Variant dflt;
};

inline Param Req(T t) { return Param{t, false, {}}; }
inline Param Opt(T t, Variant d) { return Param{t, true, std::move(d)}; }

// One call: the parameters converted to their types (defaults filled in).
class Call {
public:
    std::string S(size_t i) const { return v[i].str(); }
    bool B(size_t i) const { return v[i].boolValue(); }
    int32_t L(size_t i) const { return v[i].longValue(); }
    int16_t I(size_t i) const { return v[i].integerValue(); }
    uint8_t Y(size_t i) const { return v[i].byteValue(); }
    double D(size_t i) const { return v[i].doubleValue(); }
    const Variant& V(size_t i) const { return v[i]; }
    Object* O(size_t i) const { return v[i].object(); }
    // The parameter's new value, written into the caller's variable when the
    // caller passed one.
    void WriteBack(size_t i, const Variant& value);

    std::vector<Variant> v;
    std::vector<Variant*> caller; // the caller's argument, or null for a default
};

using Fn = Variant (*)(Call&);

struct Method {
    const char* name;
    std::vector<Param> params;
    Fn fn;
};

using Table = std::vector<Method>;

void AddWindowMethods(Table& t);
void AddTimeMethods(Table& t);
void AddFileMethods(Table& t);
void AddSystemMethods(Table& t);
void AddValueMethods(Table& t);
void AddNetworkMethods(Table& t);

// Binds and runs a method of the table: error 438 for no such method, 450
// for too many arguments, 449 for a required one left out, conversion errors
// (13, 6) as the arguments are converted; the method's own errors follow.
Variant Dispatch(const std::string& lowerName, ArgList& args);

// ---- helpers of the methods

// Writes a line to the library's trace log (log/MMDDsk.txt of the program
// folder).
void Log(const std::string& text);
// A method that has nothing to act on here: logs the reason once per method
// and process, and gives the method's failure result.
Variant Unavailable(const char* method, const char* why, Variant result = {});

// A setting of the library: the key's value in the [Sidekit] section of the
// program folder's HV.INI, or `def` when it is missing or empty.
std::string Setting(const char* key, const char* def);

// Late-bound access to the caller's objects (error 91 for Nothing).
Variant GetProp(Object* o, const char* name);
void LetProp(Object* o, const char* name, const Variant& value);
Variant CallMember(Object* o, const char* name, std::vector<Variant> args = {});

// A path text of a script as a file-system path: '\' becomes '/', the case
// of existing components is resolved; relative paths stay relative.
std::string FsPath(const std::string& text);
// Whether the text ends with a folder separator ('\' or '/').
bool EndsWithSeparator(const std::string& text);
// The separator a path text uses last ('\' when it has none, as on Windows).
char SeparatorOf(const std::string& text);

// The utility class's own checks, which other methods use.
bool IsNumericValue(const Variant& x);
int32_t Time2SecOf(std::string& text); // trims the text; 9999999 when unreadable

} // namespace sidekit
