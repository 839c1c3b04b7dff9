// What the language tests' scripts print: an object "Out" whose Echo prints
// its arguments on a line, and a script's output with the error it ended on.
#pragma once

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>

#include <string>

#include <vbscript/Dictionary.h>
#include <vbscript/ScriptControl.h>

namespace script_output {

// Out.Echo a, b prints "a b" and a line end.
class Printer : public vbscript::Object {
public:
    std::string TypeName() const override { return "Printer"; }
    vbscript::Variant Invoke(const vbscript::MemberName& name, vbscript::InvokeKind, vbscript::ArgList& args) override {
        if (name.lower != "echo") vbscript::Raise(438);
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) text += ' ';
            text += vbscript::DisplayString(*args[i]);
        }
        text += '\n';
        return {};
    }
    std::string text;
};

// A script and what it prints.
struct Case {
    const char* name;
    const char* code;
    const char* out;
};

// What code prints, then "error N at L:C" where it failed (the error also in
// *err); with dictionaries, CreateObject("Scripting.Dictionary") makes one.
inline std::string Printed(const char* code, vbscript::ScriptControlError* err = nullptr, bool dictionaries = false) {
    vbscript::ScriptControl sc;
    vbscript::Ref<Printer> p(new Printer);
    sc.AddObject("Out", p);
    if (dictionaries)
        sc.SetCreateObject([](const std::string& id) {
            return id == "Scripting.Dictionary" ? vbscript::NewDictionary() : vbscript::Ref<vbscript::Object>();
        });
    bool ok = sc.AddCode(code);
    if (err) *err = sc.Error();
    if (ok) return p->text;
    return p->text + "error " + std::to_string(sc.Error().Number) + " at " + std::to_string(sc.Error().Line) + ":" +
        std::to_string(sc.Error().Column);
}

// Printed(code) (with dictionaries where asked), run on a thread of a stack
// of size bytes.
inline std::string PrintedOnStack(const char* code, size_t size, bool dictionaries = false) {
    struct Run {
        const char* code;
        bool dictionaries;
        std::string out;
    } run{code, dictionaries, {}};
    // A stack of its own, of exactly that size: given only a size, the C
    // library may hand the thread a larger stack it kept from a thread that
    // ended.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size = (size + page - 1) / page * page;
    void* stack = std::aligned_alloc(page, size);
    if (!stack) return "no stack";
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, size);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        auto* r = static_cast<Run*>(arg);
        r->out = Printed(r->code, nullptr, r->dictionaries);
        return nullptr;
    };
    int failed = pthread_create(&thread, &attr, body, &run);
    pthread_attr_destroy(&attr);
    if (!failed) pthread_join(thread, nullptr);
    std::free(stack);
    if (failed) return "no thread";
    return run.out;
}

// Printed(code) on a stack large enough for 400 calls in any build (a
// sanitized build's frames are several times larger): the depth limit, not
// the stack, ends a deep recursion.
inline std::string PrintedOnLargeStack(const char* code, bool dictionaries = false) {
    return PrintedOnStack(code, 64u << 20, dictionaries);
}

} // namespace script_output
