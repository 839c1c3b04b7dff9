#pragma once
#include <string>
#include <vector>

#include <hvbase/Result.h>

namespace hvwin::detail {

// Starts a child; with `forgetWhenEnded` its record is dropped as soon as it
// has been reaped (for children nobody asks about).
// stdFds (when given): the child's standard input, output and error.
hvbase::Result<int> StartChild(const std::vector<std::string>& argv, int windowStyle, const std::string& workingFolder,
                               bool forgetWhenEnded, const int* stdFds = nullptr);

// The executable file that `program` names (PATH searched for a bare name),
// or the reason there is none.
hvbase::Result<std::string> ResolveProgram(const std::string& program);

} // namespace hvwin::detail
