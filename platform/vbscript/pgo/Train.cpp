// The training run of the interpreter's profile-guided build: runs each
// script named on the command line in a script control of its own, with a
// WScript object whose Echo throws the text away, and Scripting.Dictionary
// for CreateObject, as the script host serves them. Built against the
// instrumented copy of the library, whose counters it leaves in .gcda files
// when it exits. A script that fails to run stops the build: its profile
// would not be the one the scripts give.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <vbscript/Dictionary.h>
#include <vbscript/ScriptControl.h>

namespace {

class Echo : public vbscript::Object {
public:
    std::string TypeName() const override { return "WScript"; }
    vbscript::Variant Invoke(const vbscript::MemberName& name, vbscript::InvokeKind, vbscript::ArgList& args) override {
        if (name.lower != "echo") vbscript::Raise(438);
        for (auto* arg : args) echoed_ += vbscript::DisplayString(*arg).size();
        return {};
    }

private:
    size_t echoed_ = 0;
};

bool RunScript(const char* path) {
    std::ifstream in(path);
    std::stringstream code;
    code << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "vbscript_pgo_train: cannot read %s\n", path);
        return false;
    }
    vbscript::ScriptControl sc;
    sc.SetCreateObject([](const std::string& progId) {
        return progId == "Scripting.Dictionary" ? vbscript::NewDictionary() : vbscript::Ref<vbscript::Object>();
    });
    sc.AddObject("WScript", vbscript::Ref<Echo>(new Echo));
    if (!sc.AddCode(code.str())) {
        std::fprintf(stderr, "vbscript_pgo_train: %s: %s\n", path, sc.Error().Description.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bool ok = true;
    for (int i = 1; i < argc; ++i) ok = RunScript(argv[i]) && ok;
    return ok ? 0 : 1;
}
