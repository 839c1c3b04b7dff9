// The script control: one VBScript interpreter that evaluates expressions,
// runs statements and keeps its state (variables, procedures, classes) from
// call to call until Reset.
//
// Calls never throw a script error: a failing call returns an empty value
// (or false) and leaves the error in Error() until Error().Clear() or the
// next failing call.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vbscript/Variant.h>

namespace vbscript {

class Interp;

struct ScriptControlError {
    int32_t Number = 0;
    std::string Description;
    std::string Source; // "VBScript compilation error" or "VBScript runtime error"
    std::string Text; // the source line, for compilation errors
    int Line = 0;
    int Column = 0;
    void Clear() { *this = ScriptControlError(); }
};

class ScriptControl {
public:
    ScriptControl();
    ~ScriptControl();
    ScriptControl(const ScriptControl&) = delete;
    ScriptControl& operator=(const ScriptControl&) = delete;

    // Only "VBScript" is served; another name fails with error 380.
    const std::string& Language() const { return language_; }
    bool SetLanguage(const std::string& language);

    // In the safe subset CreateObject and GetObject are refused (error 429),
    // and so every file and process access that goes through them.
    bool UseSafeSubset() const;
    void SetUseSafeSubset(bool on);

    // The value of an expression at global scope ("1+1" -> 2).
    Variant Eval(std::string_view expression);
    // Runs statements at global scope; false on error.
    bool ExecuteStatement(std::string_view statements);
    // Adds code: its procedures and classes stay defined, its top-level
    // statements run now. False on error.
    bool AddCode(std::string_view code);
    // Calls a procedure that AddCode defined.
    Variant Run(const std::string& procedure, std::vector<Variant> args = {});
    bool HasProcedure(const std::string& procedure) const;
    // An object the scripts reach by name (read-only variable).
    void AddObject(const std::string& name, Ref<Object> object);
    // A function of the host that scripts call by name (kept over Reset).
    void AddFunction(const std::string& name, std::function<Variant(ArgList&)> fn);
    // Forgets all variables, procedures and classes (named objects stay).
    void Reset();

    ScriptControlError& Error() { return error_; }

    // How CreateObject / GetObject make objects (outside the safe subset).
    // Without a factory, CreateObject serves the classes that libraries
    // registered (vbscript/RegisteredClasses.h).
    void SetCreateObject(std::function<Ref<Object>(const std::string& progId)> factory);
    void SetGetObject(std::function<Ref<Object>(const std::string& path, const std::string& progId)> factory);

    // Set when a script ended itself (WScript.Quit): the code it gave.
    bool QuitRequested() const { return quit_; }
    int QuitCode() const { return quitCode_; }

private:
    template <class F>
    bool Guard(std::string_view code, F&& f);

    std::unique_ptr<Interp> in_;
    std::string language_ = "VBScript";
    bool languageOk_ = true;
    ScriptControlError error_;
    bool quit_ = false;
    int quitCode_ = 0;
};

} // namespace vbscript
