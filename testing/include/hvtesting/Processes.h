// Programs run by tests from an argument list, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace hvtesting {

// Runs argv[0] with the arguments to its end; its standard output, and its
// exit code in `code` (-1 when it could not start or did not exit).
std::string RunToEnd(const std::vector<std::string>& argv, int& code);

} // namespace hvtesting
