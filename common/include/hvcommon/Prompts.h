#pragma once
// Message boxes and input boxes for code that has no user interface of its
// own (the settings module, the helpers, the script store). The calls go to
// the prompter the program installed at start; the user-interface part
// (<hvcommon/HvDialogs.h>, InstallDialogs) is the one that shows real boxes
// and answers scripted ones. Until a program installs one, and after it is
// removed, every box is headless: one line through TraceToSink, answered with
// its default:
//     msgbox [<title>] <prompt> => <button>
//     inpbox [<title>] <prompt> => "<default text>"     (masked: => (masked))
// Line breaks in the title or text are written as " | ". An empty title is
// the program's title (AppTitle).
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hvcommon {

// Buttons, icons and default button of MsgBox (added together).
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;
constexpr int vbDefaultButton4 = 768;

// MsgBox results.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

struct InputBoxOptions {
    bool masked = false; // a password: the text is not shown, and never logged
};

// What a program installs to show the boxes. The title it is handed is never
// empty (an empty one has become the program's title).
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual int MsgBox(const std::string& prompt, int buttons, const std::string& title) = 0;
    // No value when the box was cancelled.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText, InputBoxOptions options) = 0;
    // A box that leaves its caller's window free: done gets the answer once
    // the user has given it. By default the box is asked as InputBox is and
    // answered before the call returns.
    virtual void InputBoxModeless(const std::string& prompt, const std::string& title, const std::string& defaultText,
                                  InputBoxOptions options, std::function<void(std::optional<std::string>)> done) {
        done(InputBox(prompt, title, defaultText, options));
    }
};

// Installs the program's prompter, or the headless default with nullptr;
// returns the one installed before.
std::shared_ptr<Prompter> SetPrompter(std::shared_ptr<Prompter> prompter);

// Shows a message box and returns the button chosen.
int MsgBox(const std::string& prompt, int buttons = vbOKOnly, const std::string& title = "");

// Asks for a line of text; "" when cancelled.
std::string InputBox(const std::string& prompt, const std::string& title = "", const std::string& defaultText = "",
                     InputBoxOptions options = {});

// The same, for callers that must tell Cancel from an empty answer: no value
// when the box was cancelled.
std::optional<std::string> InputBoxOrCancel(const std::string& prompt, const std::string& title = "",
                                            const std::string& defaultText = "", InputBoxOptions options = {});

// An input box that does not block: the call returns once the box is shown,
// and done is called on the box's thread with the answer (no value when the
// box was cancelled or closed). Headless and scripted boxes are answered
// before the call returns.
void InputBoxModeless(const std::string& prompt, const std::string& title, const std::string& defaultText,
                      InputBoxOptions options, std::function<void(std::optional<std::string>)> done);

// The title of boxes asked with an empty title. Until set, and after it is
// set to "": the executable's name.
void SetAppTitle(const std::string& title);
std::string AppTitle();

// The button a message box answers by itself: the one its default-button
// bits choose, the first when they point past its last button.
int DefaultMsgBoxAnswer(int buttons);

namespace prompts {
// The buttons of a MsgBox style, in the order shown.
int ButtonCount(int buttons);
bool HasButton(int buttons, int button);
int ButtonAt(int buttons, int index);
const char* ButtonName(int button); // "OK", "Cancel", ... ("?" for no button)
// Text with every line break (CR LF, CR or LF) written as " | ".
std::string OneLine(const std::string& text);
// "<tag> [<title>] <text>", both on one line.
std::string Head(const char* tag, const std::string& title, const std::string& text);
// The headless answers: one trace line, then the default.
int HeadlessMsgBox(const std::string& prompt, int buttons, const std::string& title);
std::optional<std::string> HeadlessInputBox(const std::string& prompt, const std::string& title,
                                            const std::string& defaultText, InputBoxOptions options);
} // namespace prompts

} // namespace hvcommon
