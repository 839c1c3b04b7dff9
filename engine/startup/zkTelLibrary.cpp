/*
 * Loads the telephony control library with dlopen and obtains controls from its factory; the
 * handle taken by the constructor serves Create and the destructor, and failures end as text in
 * status_.
 */
#include "startup/zkTelLibrary.h"

#include <dlfcn.h>

#include <hvcommon/HvPaths.h>
#include <zktel/DzkTel.h>

namespace engine {

namespace {

std::string LastLoaderError() {
    // dlerror clears its message when it is read, so it is called once and the text copied.
    const char* text = ::dlerror();
    return text ? text : "unknown error";
}

} // namespace

zkTelLibrary::zkTelLibrary(const std::string& fsPath) : path_(fsPath) {
    ::dlerror();
    // RTLD_NOW resolves undefined functions during the load, so a missing one fails here and not
    // in a later call.
    handle_ = ::dlopen(fsPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) status_ = "the control library could not be loaded: " + LastLoaderError();
}

zkTelLibrary::~zkTelLibrary() {
    if (handle_) ::dlclose(handle_);
}

std::string zkTelLibrary::BesideProgram() {
    const std::string program = hvcommon::ExecutablePath();
    const std::size_t slash = program.rfind('/');
    return (slash == std::string::npos ? std::string(".") : program.substr(0, slash)) + "/libzkTel.so";
}

std::unique_ptr<zktel::DzkTel> zkTelLibrary::Create() {
    if (!handle_) return nullptr;
    ::dlerror();
    void* symbol = ::dlsym(handle_, zktel::kFactorySymbol);
    if (!symbol) {
        status_ = std::string("the control library has no ") + zktel::kFactorySymbol + ": " + LastLoaderError();
        return nullptr;
    }
    const auto create = reinterpret_cast<decltype(&zkTelCreate)>(symbol);
    std::unique_ptr<zktel::DzkTel> control(create(zktel::kInterfaceVersion));
    status_ = control ? "" : "the control library has no control to give (" + path_ + ")";
    return control;
}

} // namespace engine
