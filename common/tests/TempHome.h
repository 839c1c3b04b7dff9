#pragma once
// A fresh program folder for one test: HV_HOME and XDG_CONFIG_HOME point into
// a new temporary folder, removed again afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempHome {
public:
    TempHome()
    {
        char tmpl[] = "/tmp/hvtestXXXXXX";
        root_ = ::mkdtemp(tmpl);
        home_ = root_ + "/Prog Folder";
        std::filesystem::create_directories(home_);
        std::filesystem::create_directories(root_ + "/config");
        oldHome_ = Get("HV_HOME");
        oldXdg_ = Get("XDG_CONFIG_HOME");
        ::setenv("HV_HOME", home_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    }
    ~TempHome()
    {
        Restore("HV_HOME", oldHome_);
        Restore("XDG_CONFIG_HOME", oldXdg_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::string& Home() const { return home_; }
    std::string Path(const std::string& rel) const { return home_ + "/" + rel; }
    void Write(const std::string& rel, const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
        std::ofstream(Path(rel), std::ios::binary) << text;
    }
    std::string Read(const std::string& rel) const
    {
        std::ifstream in(Path(rel), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    static std::string Get(const char* n)
    {
        const char* v = std::getenv(n);
        return v ? std::string("=") + v : std::string();
    }
    static void Restore(const char* n, const std::string& v)
    {
        if (v.empty()) ::unsetenv(n);
        else ::setenv(n, v.c_str() + 1, 1);
    }
    std::string root_, home_, oldHome_, oldXdg_;
};
