#pragma once
// Caller names as an attacker sends them (an IVR takes calls from anyone),
// for the modules' tests: each try names what it aims at.
#include <string>
#include <vector>

namespace enginetest {

struct HostileName {
    std::string name;
    // What a Play of $RV_CIDNAME sends: "" when the name is refused (it picks
    // a folder), "tones:<digits>" for a tone string, "sound" for a sound name
    // looked up in the sound places.
    std::string play;
};

inline const std::vector<HostileName>& HostileCallerNames() {
    static const std::vector<HostileName> names = {
        {"/path/to/secret.txt", ""}, // a file spoken to the caller
        {"..\\..\\HV.INI", ""},
        {"C:secret.wav", ""},
        {"sub/hello.wav", ""},
        {"Lisa", "tones:a"}, // letters that would ask for call analysis
        {"Bill", "tones:B"},
        {"Alice", "tones:Ac"},
        {"X$RV[PathApp]Y", "tones:aA"}, // a template of its own
        {"Rem a=1:CreateObject(\"x\")", ""}, // code, and a drive
        {"\"]:CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(\"pwned\"):x=[\"", ""},
        {"O'Hara'; DROP TABLE People; --", "sound"},
        {"Bob\r\n120000.00   1 forged line", "sound"},
        {"x}[Paid]{yes", "tones:ad"},
        {"9", "tones:9"},
    };
    return names;
}

} // namespace enginetest
