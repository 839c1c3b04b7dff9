/*
 * Gives each test its own folder and environment. googletest builds a new fixture object for every
 * test, so the EnvVar members save the old values on construction, SetUp makes the folder and
 * redirects the variables, TearDown deletes the folder, and the destructors then put the
 * environment back. A derived fixture that overrides SetUp has to call this one first, since
 * Path() depends on dir_.
 */
#pragma once
// A fresh temporary folder per test, with HV_HOME and XDG_CONFIG_HOME pointing
// inside it; the environment is restored afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace wintest {

class EnvVar {
public:
    explicit EnvVar(const char* name) : name_(name) {
        // Copied, because a later setenv may invalidate the pointer from getenv. An unset variable
        // leaves old_ empty, which differs from one set to "".
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    void Set(const std::string& v) { ::setenv(name_, v.c_str(), 1); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "hvwin.XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so tmpl holds the real name afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ + "/home/data");
        std::filesystem::create_directories(dir_ + "/config");
        hvHome_.Set(dir_ + "/home");
        xdg_.Set(dir_ + "/config");
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing.
        std::filesystem::remove_all(dir_, ec);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    static void WriteFile(const std::string& path, const std::string& data) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << data;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    std::string dir_;

private:
    EnvVar hvHome_{"HV_HOME"};
    EnvVar xdg_{"XDG_CONFIG_HOME"};
};

} // namespace wintest
