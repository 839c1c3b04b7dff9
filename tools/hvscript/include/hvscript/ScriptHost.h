// The script host: the WScript object and the objects of CreateObject
// around one script control.
#pragma once

#include <string>
#include <vector>

#include <vbscript/Variant.h>

namespace hvscript {

struct HostOptions {
    bool interactive = true; // //I (the default) or //B
    int timeoutSeconds = 0; // //T:n, 0 for none
    std::string scriptFullName;
    std::vector<std::string> arguments;
};

// The object CreateObject makes for a class name, or null when none.
vbscript::Ref<vbscript::Object> CreateHostObject(const std::string& progId);

// Runs the script text; returns the process exit code. Errors go to
// standard error as "FILE(LINE, COLUMN) SOURCE NUMBER: TEXT".
int RunScript(const std::string& code, const HostOptions& options);

} // namespace hvscript
