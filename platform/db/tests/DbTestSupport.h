// A fresh temporary folder per test.
#pragma once

#include <hvdb/Dao.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace hvdbtest {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "hvdbXXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string path(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

// Runs f, which must raise DbError; returns it.
inline hvdb::DbError expectDbError(const std::function<void()>& f) {
    try {
        f();
    } catch (const hvdb::DbError& e) {
        return e;
    }
    ADD_FAILURE() << "no DbError raised";
    return hvdb::DbError(0, "none", "none");
}

} // namespace hvdbtest
