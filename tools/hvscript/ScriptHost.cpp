/*
 * Runs one script and turns its outcome into a process exit code. RunScript sets up a script
 * control, gives it the WScript object, the message box functions and a hook for creating objects,
 * then hands it the code. Calls the script makes on WScript come in through Invoke, which picks
 * the member by its lower case name. While the script sleeps, events from connected links are run
 * as procedures of the same control. A quit or an error travels as an exception through the
 * running script, and RunScript reads the result from the control afterwards.
 */
#include <hvscript/ScriptHost.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include <hvcommon/HvPaths.h>
#include <hvscript/CommandLink.h>
#include <hvscript/HostObjects.h>
#include <vbrt/Strings.h>
#include <vbscript/RegisteredClasses.h>
#include <vbscript/ScriptControl.h>

namespace hvscript {

namespace {

// Compares exactly with the lower case form of the name, so the literal passed in must itself be
// in lower case to match.
bool Is(const MemberName& n, const char* lower) { return n.lower == lower; }

// Writes straight to the descriptor, with no buffer to flush. A write may take only part of the
// text, so the loop goes on from the first byte not yet written; an interrupted write is tried
// again, and on another error the rest is dropped without a report.
void WriteOut(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        done += static_cast<size_t>(n);
    }
}

// "/name:value" and "/name" are named arguments; the rest are unnamed.
bool IsNamedArgument(const std::string& a) { return a.size() > 1 && a[0] == '/' && a[1] != ':'; }

// WScript.Arguments.Named: the named arguments by name, without regard to
// case (the later of two with one name wins); a switch without ":" has an
// Empty value, as has a name not given.
class NamedArguments : public vbscript::Object {
public:
    explicit NamedArguments(const std::vector<std::string>& all) {
        for (const std::string& a : all) {
            if (!IsNamedArgument(a)) continue;
            // The first colon ends the name, so a value may hold more of them: "/Out:a:b" has its
            // colon at 4, which gives the name "Out", the key "out" and the value "a:b".
            // IsNamedArgument has ruled out a colon at 1, so the name is not blank.
            size_t colon = a.find(':');
            std::string name = a.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
            // "/x:" gets an empty string here while "/x" gets Empty, so a script can tell the two
            // apart.
            Variant value = colon == std::string::npos ? Variant() : Variant::String(a.substr(colon + 1));
            std::string key = vbrt::LCase(name);
            auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.key == key; });
            // A repeated name replaces only the value and keeps the first one's place and
            // spelling: "/a:1 /A:2" leaves one item named "a" with the value "2".
            if (it != items_.end())
                it->value = std::move(value);
            else
                items_.push_back({key, name, std::move(value)});
        }
    }
    std::string TypeName() const override { return "IWshNamed"; }
    Variant Invoke(const MemberName& name, InvokeKind, ArgList& args) override {
        if (Is(name, "count") || Is(name, "length")) return Variant::Long(static_cast<int32_t>(items_.size()));
        // An empty name is a call on the object itself, as in Named("x"), and acts as Item. A
        // missing name yields Empty just as a bare switch does, so Exists is the way to tell them
        // apart.
        if (name.lower.empty() || Is(name, "item") || Is(name, "exists")) {
            Need(args, 1, 1);
            std::string key = vbrt::LCase(vbscript::ToString(*args[0]));
            auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.key == key; });
            if (Is(name, "exists")) return Variant::Bool(it != items_.end());
            return it == items_.end() ? Variant() : it->value;
        }
        vbscript::Raise(438);
    }
    // Lists the names as first spelled, not the values; a script looks each value up by its name.
    void Enumerate(std::vector<Variant>& out) override {
        out.clear();
        for (const Item& i : items_) out.push_back(Variant::String(i.name));
    }

private:
    struct Item {
        std::string key, name;
        Variant value;
    };
    std::vector<Item> items_;
};

std::vector<std::string> Unnamed(const std::vector<std::string>& all) {
    std::vector<std::string> r;
    for (const std::string& a : all)
        if (!IsNamedArgument(a)) r.push_back(a);
    return r;
}

// Serves both as the full argument list and as its unnamed part; type_ is the reported type name
// and also decides which members answer.
class Arguments : public vbscript::Object {
public:
    explicit Arguments(std::vector<std::string> a, std::string type = "IArguments")
        : args_(std::move(a)), type_(std::move(type)) {}
    std::string TypeName() const override { return type_; }
    Variant Invoke(const MemberName& name, InvokeKind, ArgList& args) override {
        if (Is(name, "count") || Is(name, "length")) return Variant::Long(static_cast<int32_t>(args_.size()));
        // Only the full list has the Named and Unnamed parts. They are built afresh at each
        // access, and with arguments present the call goes on to the part's default member: for "a
        // /x:1 b", Arguments(2) and Unnamed(1) both give "b".
        if (type_ == "IArguments") {
            Ref<vbscript::Object> part;
            if (Is(name, "named")) part = Ref<vbscript::Object>(new NamedArguments(args_));
            if (Is(name, "unnamed")) part = Ref<vbscript::Object>(new Arguments(Unnamed(args_), "IWshUnnamed"));
            if (part && args.empty()) return Variant::Obj(part);
            if (part) return part->Invoke(MemberName{"", ""}, InvokeKind::Get, args);
        }
        if (name.lower.empty() || Is(name, "item")) {
            Need(args, 1, 1);
            int32_t i = vbscript::ToLong(*args[0]);
            // Indexes start at 0. The negative test comes first because the cast would turn a
            // negative number into a huge one.
            if (i < 0 || static_cast<size_t>(i) >= args_.size()) vbscript::Raise(9);
            return Variant::String(args_[static_cast<size_t>(i)]);
        }
        vbscript::Raise(438);
    }
    void Enumerate(std::vector<Variant>& out) override {
        out.clear();
        for (auto& a : args_) out.push_back(Variant::String(a));
    }

private:
    std::vector<std::string> args_;
    std::string type_;
};

class WScriptObject : public vbscript::Object {
public:
    explicit WScriptObject(const HostOptions& o) : opt_(o) {}
    // Not owned. RunScript sets it before any script code runs, and SleepWithEvents needs it as
    // soon as there is a sink.
    vbscript::ScriptControl* control = nullptr;
    // Objects whose events call the script's "<prefix><event>" procedures.
    std::vector<std::pair<Ref<CommandLinkProxy>, std::string>> sinks;

    // Waits ms milliseconds, running event procedures as events arrive.
    void SleepWithEvents(int32_t ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // With nothing connected no event can arrive, so a plain sleep will do.
        if (sinks.empty()) {
            if (ms > 0) std::this_thread::sleep_until(end);
            return;
        }
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left < 0) left = 0;
            // A single link can be waited on for all the time left. With several, each wait is cut
            // to 50 ms so that a quiet link does not hold up the others: with 200 ms left and two
            // links, each is asked for at most 50 ms.
            int slice = sinks.size() == 1 ? static_cast<int>(left) : static_cast<int>(std::min<long>(left, 50));
            bool any = false;
            for (auto& [link, prefix] : sinks) {
                hvipc::Event ev;
                // Once one link has delivered in this round, the rest are only polled, so that a
                // busy round moves on at once.
                if (!link->NextEvent(ev, any ? 0 : slice)) continue;
                any = true;
                std::string proc = prefix + ev.name;
                // An event without a matching procedure is used up and ignored. The name is prefix
                // plus event, so "Link_" and "Done" call Link_Done.
                if (!control->HasProcedure(proc)) continue;
                std::vector<Variant> args;
                for (auto& a : ev.args) args.push_back(FromLinkValue(a));
                control->Run(proc, args);
                // The procedure ran through a separate call into the control, so its quit is
                // thrown again here to end the script that is sleeping as well.
                if (control->QuitRequested()) throw vbscript::ScriptQuit{control->QuitCode()};
                if (control->Error().Number) {
                    // The error is copied with its position before Clear wipes it, then thrown so
                    // that it surfaces from the script's Sleep call.
                    vbscript::ScriptError e(control->Error().Number, control->Error().Description,
                                            control->Error().Source);
                    e.line = control->Error().Line;
                    e.column = control->Error().Column;
                    control->Error().Clear();
                    throw e;
                }
            }
            // Time being up is not enough: the loop ends only after a round that found no event.
            // Sleep 0 therefore still runs the events already waiting.
            if (!any && left == 0) return;
        }
    }
    std::string TypeName() const override { return "Object"; }

    Variant Invoke(const MemberName& name, InvokeKind kind, ArgList& args) override {
        if (Is(name, "echo")) {
            std::string line;
            for (size_t i = 0; i < args.size(); ++i) {
                if (i) line += ' ';
                line += vbscript::DisplayString(*args[i]);
            }
            WriteOut(1, line + "\n");
            return {};
        }
        if (Is(name, "quit")) {
            Need(args, 0, 1);
            throw vbscript::ScriptQuit{LongArg(args, 0, 0)};
        }
        if (Is(name, "sleep")) {
            Need(args, 1, 1);
            SleepWithEvents(vbscript::ToLong(*args[0]));
            return {};
        }
        if (Is(name, "connectobject")) {
            Need(args, 2, 2);
            auto* link = args[0]->IsObject() ? dynamic_cast<CommandLinkProxy*>(args[0]->object()) : nullptr;
            if (!link) vbscript::Raise(445);
            // Subscribing comes first, so a link whose subscription throws is not added to sinks.
            // The Ref stored there keeps the link alive even if the script lets go of its own
            // variable.
            link->Subscribe();
            sinks.emplace_back(Ref<CommandLinkProxy>(link), vbscript::ToString(*args[1]));
            return {};
        }
        if (Is(name, "arguments")) {
            Variant list = Variant::Obj(Ref<vbscript::Object>(new Arguments(opt_.arguments)));
            if (args.empty()) return list;
            return list.object()->Invoke(MemberName{"", ""}, InvokeKind::Get, args);
        }
        if (Is(name, "scriptname"))
            return Variant::String(std::filesystem::path(opt_.scriptFullName).filename().string());
        if (Is(name, "scriptfullname")) return Variant::String(opt_.scriptFullName);
        if (Is(name, "name") || name.lower.empty()) return Variant::String("hvscript");
        if (Is(name, "fullname")) return Variant::String(hvcommon::ExecutablePath());
        if (Is(name, "path"))
            return Variant::String(std::filesystem::path(hvcommon::ExecutablePath()).parent_path().string());
        if (Is(name, "version")) return Variant::String("5.8");
        if (Is(name, "buildversion")) return Variant::Long(1);
        if (Is(name, "interactive")) {
            if (kind == InvokeKind::Let) {
                // The assigned value is the last argument. It changes this object's own copy of
                // the options, not the caller's.
                opt_.interactive = vbscript::ToBool(*args.back());
                return {};
            }
            return Variant::Bool(opt_.interactive);
        }
        if (Is(name, "timeout")) return Variant::Long(opt_.timeoutSeconds);
        if (Is(name, "stdout")) return Variant::Obj(NewStdStream(1));
        if (Is(name, "stderr")) return Variant::Obj(NewStdStream(2));
        if (Is(name, "stdin")) return Variant::Obj(NewStdStream(0));
        if (Is(name, "createobject")) {
            Need(args, 1, 2);
            std::string id = vbscript::ToString(*args[0]);
            Ref<vbscript::Object> o = CreateHostObject(id);
            if (!o) throw vbscript::ScriptError(429, vbscript::ErrorText(429) + ": '" + id + "'");
            return Variant::Obj(o);
        }
        if (Is(name, "disconnectobject")) return {};
        vbscript::Raise(438);
    }

private:
    HostOptions opt_;
};

} // namespace

// Built-in names are matched without regard to case and take precedence; other names go on in
// their original spelling, first to the memberless classes and then to the registered ones. The
// result can be null, which CreateObject above turns into an error naming the id.
Ref<vbscript::Object> CreateHostObject(const std::string& progId) {
    std::string id = vbrt::LCase(progId);
    if (id == "scripting.dictionary") return NewDictionary();
    if (id == "scripting.filesystemobject") return NewFileSystemObject();
    if (id == "wscript.shell") return NewShell();
    if (id == "halvern.commandlink") return Ref<vbscript::Object>(new CommandLinkProxy);
    if (Ref<vbscript::Object> o = NewMemberlessClass(progId)) return o;
    return vbscript::CreateRegisteredObject(progId);
}

int RunScript(const std::string& code, const HostOptions& options) {
    vbscript::ScriptControl sc;
    Ref<WScriptObject> wscript(new WScriptObject(options));
    wscript->control = &sc;
    sc.AddObject("WScript", wscript);
    // Message boxes have no window here: in //I mode the prompt is printed
    // (and InputBox reads its answer from standard input); in //B mode they
    // return their defaults without a word.
    bool interactive = options.interactive;
    sc.AddFunction("MsgBox", [interactive](ArgList& a) {
        Need(a, 1, 5);
        if (interactive) WriteOut(1, vbscript::DisplayString(*a[0]) + "\n");
        // The low three bits choose the button set, which also keeps the index within the eight
        // entries of the table. For example 36 & 7 is 4, and first[4] is 6, the answer Yes.
        int32_t buttons = LongArg(a, 1, 0) & 7;
        // The first button's answer: OK, OK, Abort, Yes, Yes, Retry.
        static const int32_t first[] = {1, 1, 3, 6, 6, 4, 1, 1};
        return Variant::Integer(static_cast<int16_t>(first[buttons]));
    });
    sc.AddFunction("InputBox", [interactive](ArgList& a) {
        Need(a, 1, 7);
        std::string dflt = StrArg(a, 2);
        if (!interactive) return Variant::String(dflt);
        WriteOut(1, vbscript::DisplayString(*a[0]) + "\n");
        std::string line;
        // End of input gives the default, whereas a blank line is an answer and gives an empty
        // string.
        if (!std::getline(std::cin, line)) return Variant::String(dflt);
        // Lines ending in CR LF would otherwise leave the CR at the end of the answer.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return Variant::String(line);
    });
    sc.SetCreateObject([](const std::string& id) { return CreateHostObject(id); });
    sc.SetGetObject([](const std::string&, const std::string& id) { return CreateHostObject(id); });
    bool ok = sc.AddCode(code);
    wscript->sinks.clear();
    // Tested before ok, so a script that quits returns its own code whatever AddCode reported.
    // Otherwise the result is 0 for a clean end and 1 after an error.
    if (sc.QuitRequested()) return sc.QuitCode();
    if (ok) return 0;
    const vbscript::ScriptControlError& e = sc.Error();
    // The message reads like "a.vbs(3, 5) Source 9: text", with line before column, and goes to
    // standard error so that it stays out of the script's own output.
    std::string msg = options.scriptFullName + "(" + std::to_string(e.Line) + ", " + std::to_string(e.Column) + ") " +
        e.Source + " " + std::to_string(e.Number) + ": " + e.Description + "\n";
    WriteOut(2, msg);
    return 1;
}

} // namespace hvscript
