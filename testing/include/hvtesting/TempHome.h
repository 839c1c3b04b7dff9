#pragma once
// A fresh program folder for one test whose name has capitals and a blank
// ("Prog Folder" inside a temporary program folder), so that tests see that
// no folder is lower-cased on its way to the file system.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <hvcommon/Logger.h>
#include <hvtesting/TempProgramFolder.h>

namespace hvtesting {

class TempHome {
public:
    TempHome() : home_(base_.Root() + "/Prog Folder") {
        std::filesystem::create_directories(home_);
        ::setenv("HV_HOME", home_.c_str(), 1); // the base folder puts the old value back
    }
    const std::string& Home() const { return home_; }
    std::string Path(const std::string& rel) const { return home_ + "/" + rel; }
    void Write(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
        std::ofstream(Path(rel), std::ios::binary) << text;
    }
    // Reads a file as it is after the trace logs have written out their lines.
    std::string Read(const std::string& rel) const {
        hvcommon::FlushTraceLogs();
        std::ifstream in(Path(rel), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    hvtesting::TempProgramFolder base_;
    std::string home_;
};

} // namespace hvtesting
