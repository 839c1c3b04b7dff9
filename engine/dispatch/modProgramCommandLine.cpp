#include "dispatch/modProgramCommandLine.h"

#include "line/CallFlowSupport.h"

namespace engine {

std::string SplitProgramCommandLine(const std::string& commandLine) {
    for (std::size_t p = commandLine.find(' '); p != std::string::npos; p = commandLine.find(' ', p + 1)) {
        try {
            const std::string candidate = commandLine.substr(0, p);
            if (callflow::IsFile(candidate)) return candidate;
        } catch (const std::exception&) {
            // A prefix that cannot be tested is not the program; go on.
        }
    }
    return "";
}

} // namespace engine
