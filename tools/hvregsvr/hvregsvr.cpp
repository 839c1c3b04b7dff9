// hvregsvr: registers (or, with /u, unregisters) the classes of a class
// library in the machine's part of the registry store, by running the
// library's own DllRegisterServer (DllUnregisterServer).
//
//   hvregsvr [/u] LIBRARY
#include <cstdio>
#include <string>

#include <vbscript/RegisteredClasses.h>

int main(int argc, char** argv) {
    bool unregister = false;
    std::string library;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "/u" || a == "-u" || a == "--unregister")
            unregister = true;
        else if (library.empty())
            library = a;
        else
            library.clear(), i = argc; // more than one library: usage
    }
    if (library.empty()) {
        std::fprintf(stderr, "usage: hvregsvr [/u] LIBRARY\n");
        return 2;
    }
    std::string error;
    if (!vbscript::RunLibraryRegistration(library, unregister, &error)) {
        std::fprintf(stderr, "hvregsvr: %s: %s\n", library.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
