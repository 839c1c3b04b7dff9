/*
 * Puts a host-facing control over one interpreter: source text, procedure calls and host objects
 * go in, and values or a success flag come out. Running code passes through Guard, which turns the
 * exceptions it catches into the control's error record or, for a script's quit, into a stored
 * exit code. A language that was refused stops all such runs until an accepted one is set. The
 * remaining methods go straight to the interpreter, outside Guard.
 */
#include <vbscript/ScriptControl.h>

#include "Interp.h"
#include "Text.h"
#include <vbrt/Error.h>

namespace vbscript {

ScriptControl::ScriptControl() : in_(std::make_unique<Interp>()) {}

ScriptControl::~ScriptControl() = default;

// The name is kept even when refused, so Guard can pass it back here to fill in error 380 again.
bool ScriptControl::SetLanguage(const std::string& language) {
    language_ = language;
    languageOk_ = text::IEquals(language, "VBScript") || text::IEquals(language, "VBS");
    if (!languageOk_) {
        error_.Clear();
        error_.Number = 380;
        error_.Description = "Invalid property value";
        error_.Source = "ScriptControl";
    }
    return languageOk_;
}

bool ScriptControl::UseSafeSubset() const { return in_->safeSubset; }
void ScriptControl::SetUseSafeSubset(bool on) { in_->safeSubset = on; }

namespace {
std::string LineOf(std::string_view code, int line) {
    int cur = 1;
    size_t start = 0;
    for (size_t i = 0; i < code.size() && cur < line; ++i) {
        if (code[i] == '\n') {
            ++cur;
            start = i + 1;
        }
    }
    if (cur != line) return {};
    size_t end = code.find_first_of("\r\n", start);
    return std::string(code.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}
} // namespace

// Success leaves error_ as it was, so the result, not the error record, tells whether this run
// failed.
template <class F>
bool ScriptControl::Guard(std::string_view code, F&& f) {
    if (!languageOk_) {
        SetLanguage(language_);
        return false;
    }
    auto fill = [&](const ScriptError& e) {
        error_.Clear();
        error_.Number = e.number;
        error_.Description = e.description;
        // Numbers 1000 to 1099 count as compile errors; only these quote the offending source
        // line.
        bool compile = e.number >= 1000 && e.number < 1100;
        error_.Source = !e.source.empty() ? e.source
            : compile                     ? "VBScript compilation error"
                                          : "VBScript runtime error";
        error_.Line = e.line;
        error_.Column = e.column;
        if (compile) error_.Text = LineOf(code, e.line);
    };
    try {
        f();
        return true;
    } catch (const ScriptError& e) {
        fill(e);
    } catch (const vbrt::VbError& e) {
        fill(ScriptError(e.number(), e.description()));
    } catch (const ScriptQuit& q) {
        // Quitting counts as success; quit_ stays set until Reset.
        quit_ = true;
        quitCode_ = q.code;
        return true;
    } catch (const std::bad_alloc&) {
        fill(ScriptError(7));
    }
    return false;
}

Variant ScriptControl::Eval(std::string_view expression) {
    Variant r;
    Guard(expression, [&] { r = in_->EvalGlobal(expression); });
    return r;
}

bool ScriptControl::ExecuteStatement(std::string_view statements) {
    return Guard(statements, [&] { in_->RunGlobal(statements); });
}

bool ScriptControl::AddCode(std::string_view code) {
    return Guard(code, [&] { in_->RunGlobal(code); });
}

Variant ScriptControl::Run(const std::string& procedure, std::vector<Variant> args) {
    Variant r;
    Guard({}, [&] {
        ArgList ptrs;
        // These point into args, which must neither grow nor end before the call returns.
        for (auto& a : args) ptrs.push_back(&a);
        r = in_->CallGlobalProc(text::Lower(procedure), ptrs);
    });
    return r;
}

bool ScriptControl::HasProcedure(const std::string& procedure) const { return in_->HasProc(text::Lower(procedure)); }

void ScriptControl::AddObject(const std::string& name, Ref<Object> object) {
    in_->AddNamedObject(name, std::move(object));
}

void ScriptControl::AddFunction(const std::string& name, std::function<Variant(ArgList&)> fn) {
    in_->AddFunction(name, std::move(fn));
}

// The chosen language, accepted or refused, survives.
void ScriptControl::Reset() {
    in_->Reset();
    error_.Clear();
    quit_ = false;
    quitCode_ = 0;
}

void ScriptControl::SetCreateObject(std::function<Ref<Object>(const std::string&)> factory) {
    in_->createObject = std::move(factory);
}

void ScriptControl::SetGetObject(std::function<Ref<Object>(const std::string&, const std::string&)> factory) {
    in_->getObject = std::move(factory);
}

} // namespace vbscript
