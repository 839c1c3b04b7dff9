#include <hvcommon/Prompts.h>

#include <hvcommon/HvPaths.h>
#include <hvcommon/HvTraceSink.h>

#include <array>
#include <mutex>

namespace hvcommon {
namespace {

std::mutex g_promptMutex;
std::shared_ptr<Prompter> g_prompter;
std::string g_appTitle;

std::shared_ptr<Prompter> CurrentPrompter() {
    std::lock_guard<std::mutex> lock(g_promptMutex);
    return g_prompter;
}

std::string TitleOrApp(const std::string& title) { return title.empty() ? AppTitle() : title; }

struct ButtonSet {
    std::array<int, 3> buttons{};
    int count = 0;
};

ButtonSet ButtonsOf(int style) {
    switch (style & 0xF) {
    case vbOKCancel: return {{vbOK, vbCancel, 0}, 2};
    case vbAbortRetryIgnore: return {{vbAbort, vbRetry, vbIgnore}, 3};
    case vbYesNoCancel: return {{vbYes, vbNo, vbCancel}, 3};
    case vbYesNo: return {{vbYes, vbNo, 0}, 2};
    case vbRetryCancel: return {{vbRetry, vbCancel, 0}, 2};
    default: return {{vbOK, 0, 0}, 1};
    }
}

} // namespace

namespace prompts {

int ButtonCount(int buttons) { return ButtonsOf(buttons).count; }

int ButtonAt(int buttons, int index) {
    const ButtonSet set = ButtonsOf(buttons);
    return index >= 0 && index < set.count ? set.buttons[static_cast<std::size_t>(index)] : 0;
}

bool HasButton(int buttons, int button) {
    const ButtonSet set = ButtonsOf(buttons);
    for (int i = 0; i < set.count; ++i)
        if (set.buttons[static_cast<std::size_t>(i)] == button) return true;
    return false;
}

const char* ButtonName(int button) {
    switch (button) {
    case vbOK: return "OK";
    case vbCancel: return "Cancel";
    case vbAbort: return "Abort";
    case vbRetry: return "Retry";
    case vbIgnore: return "Ignore";
    case vbYes: return "Yes";
    case vbNo: return "No";
    default: return "?";
    }
}

std::string OneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += " | ";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Head(const char* tag, const std::string& title, const std::string& text) {
    std::string line = tag;
    line += " [";
    line += OneLine(title);
    line += "] ";
    line += OneLine(text);
    return line;
}

int HeadlessMsgBox(const std::string& prompt, int buttons, const std::string& title) {
    const int answer = DefaultMsgBoxAnswer(buttons);
    TraceToSink(Head("msgbox", title, prompt) + " => " + ButtonName(answer));
    return answer;
}

std::optional<std::string> HeadlessInputBox(const std::string& prompt, const std::string& title,
                                            const std::string& defaultText, InputBoxOptions options) {
    TraceToSink(Head("inpbox", title, prompt) + " => " +
                (options.masked ? std::string("(masked)") : "\"" + OneLine(defaultText) + "\""));
    return defaultText;
}

} // namespace prompts

std::shared_ptr<Prompter> SetPrompter(std::shared_ptr<Prompter> prompter) {
    std::lock_guard<std::mutex> lock(g_promptMutex);
    std::swap(g_prompter, prompter);
    return prompter;
}

int DefaultMsgBoxAnswer(int buttons) {
    const int answer = prompts::ButtonAt(buttons, (buttons >> 8) & 3);
    return answer != 0 ? answer : prompts::ButtonAt(buttons, 0);
}

int MsgBox(const std::string& prompt, int buttons, const std::string& title) {
    const std::string shown = TitleOrApp(title);
    if (auto p = CurrentPrompter()) return p->MsgBox(prompt, buttons, shown);
    return prompts::HeadlessMsgBox(prompt, buttons, shown);
}

std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText,
                     InputBoxOptions options) {
    return InputBoxOrCancel(prompt, title, defaultText, options).value_or(std::string());
}

std::optional<std::string> InputBoxOrCancel(const std::string& prompt, const std::string& title,
                                            const std::string& defaultText, InputBoxOptions options) {
    const std::string shown = TitleOrApp(title);
    if (auto p = CurrentPrompter()) return p->InputBox(prompt, shown, defaultText, options);
    return prompts::HeadlessInputBox(prompt, shown, defaultText, options);
}

void InputBoxModeless(const std::string& prompt, const std::string& title, const std::string& defaultText,
                      InputBoxOptions options, std::function<void(std::optional<std::string>)> done) {
    const std::string shown = TitleOrApp(title);
    if (auto p = CurrentPrompter()) {
        p->InputBoxModeless(prompt, shown, defaultText, options, std::move(done));
        return;
    }
    done(prompts::HeadlessInputBox(prompt, shown, defaultText, options));
}

void SetAppTitle(const std::string& title) {
    std::lock_guard<std::mutex> lock(g_promptMutex);
    g_appTitle = title;
}

std::string AppTitle() {
    {
        std::lock_guard<std::mutex> lock(g_promptMutex);
        if (!g_appTitle.empty()) return g_appTitle;
    }
    return ExecutableName();
}

} // namespace hvcommon
