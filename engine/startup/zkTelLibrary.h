#pragma once
// The telephony control library (libzkTel.so), loaded at run time: the
// engine takes its control from the library's one exported factory. The
// library stays loaded for the life of this object, so the object must
// outlive every control it made.
#include <memory>
#include <string>

namespace zktel {
class DzkTel;
}

namespace engine {

class zkTelLibrary {
public:
    // Loads the library at a file-system path; a library that cannot be
    // loaded leaves the object empty, with the reason in Status().
    explicit zkTelLibrary(const std::string& fsPath);
    ~zkTelLibrary();
    zkTelLibrary(const zkTelLibrary&) = delete;
    zkTelLibrary& operator=(const zkTelLibrary&) = delete;

    // libzkTel.so in the folder of the running program.
    static std::string BesideProgram();

    // A new control, or none when the library did not load, has no factory
    // or has no control to give; Status() then says which.
    std::unique_ptr<zktel::DzkTel> Create();
    // "" after a control was made; otherwise why there is none.
    const std::string& Status() const { return status_; }

private:
    std::string path_;
    void* handle_ = nullptr;
    std::string status_;
};

} // namespace engine
