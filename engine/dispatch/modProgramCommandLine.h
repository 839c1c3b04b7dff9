#pragma once
// Where the program path of a Run Program command line ends: the shortest
// blank-ended prefix that names an existing file (folders do not count). A
// text without a blank, or whose every prefix names no file, gives the empty
// text.
#include <string>

namespace engine {

std::string SplitProgramCommandLine(const std::string& commandLine);

} // namespace engine
