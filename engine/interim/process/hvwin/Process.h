#pragma once
// Interim: starting a program from an argument list (see engine/interim/README.txt).
#include <string>
#include <vector>

namespace win {

enum class WindowMode { Hidden = 0, NormalFocus = 1, MinimizedFocus = 2, MaximizedFocus = 3, NormalNoFocus = 4,
                        MinimizedNoFocus = 6 };

struct StartResult {
    int pid = 0;       // 0 when the program did not start
    std::string error; // why, when it did not
};

StartResult StartProgram(const std::vector<std::string>& argv, WindowMode mode);

} // namespace win
