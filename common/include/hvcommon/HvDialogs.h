#pragma once
// Message boxes, input boxes and the common file dialogs of the programs with
// a user interface. MsgBox, InputBox and InputBoxOrCancel (<hvcommon/Prompts.h>)
// reach these boxes once the program has called InstallDialogs at start; the
// boxes then work in one of three ways:
//
// - interactive: real Qt dialogs, when there is a display, the program is not
//   hidden and the call comes from the thread of the application object;
// - headless: set by the program (for `-hide`), and taken whenever the Qt
//   platform is "offscreen" or "minimal", there is no QGuiApplication, or the
//   call comes from another thread. Each box is written as one line through
//   TraceToSink and answered with its default:
//       msgbox [<title>] <prompt> => <button>
//       inpbox [<title>] <prompt> => "<default text>"     (masked: => (masked))
//       filedl [<title>] open|save => <preset file name>   (none: => (cancel))
//   Line breaks in the title or text are written as " | ";
// - scripted (tests): a DialogScript answers the boxes in the order they are
//   asked and records every one of them. A box asked when no answer is left,
//   or one whose answer does not fit it, is recorded as a failure (and the
//   script's failure handler is called), then answered with its default.
#include <hvcommon/Prompts.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;

namespace hvcommon {

// Makes MsgBox, InputBox and InputBoxOrCancel show their boxes through this
// seam (each program calls it at start; calling it again does no harm).
void InstallDialogs();

struct FileDialogRequest {
    bool save = false; // a save dialog, else an open dialog
    std::string title; // "" gives the dialog's own title
    std::string filter; // "Text (*.txt)|*.txt|All (*.*)|*.*"
    std::string initialFolder; // a file-system path, "" for the current folder
    std::string fileName; // preset file name
};

// Lets the user choose a file; the chosen path, or "" when cancelled.
std::string FileDialog(const FileDialogRequest& request);

// The Qt dialog that FileDialog shows for a request (its title, filter,
// folder, preset name and mode), made but not shown.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);

// The open dialog for scripts the programs share: titled "Select <appTitle>
// Script", offering scripts (*.hvs) and protected scripts (*.hvp), starting
// in the folder given.
FileDialogRequest ScriptOpenRequest(const std::string& appTitle, const std::string& initialFolder);

// Headless on request (the program's `-hide`); the platform can make the
// seam headless on its own as well.
void SetDialogsHeadless(bool headless);

enum class DialogMode { Interactive, Headless, Scripted };
DialogMode CurrentDialogMode();

// The interactive form of InputBoxModeless: a box of its own, not modal, the
// typed text masked when asked; the call returns once it is shown, and done
// gets the answer when it is accepted (or no value when it is closed), after
// which the box deletes itself.
void ShowInputBoxModeless(const std::string& prompt, const std::string& title, const std::string& defaultText,
                          bool masked, std::function<void(std::optional<std::string>)> done);

// The VB filter form turned into Qt's ("Text (*.txt);;All (*)"). A name here
// need not carry a dot, so "*.*" becomes "*": every file, a program without
// an extension included; a description that shows its patterns in brackets
// shows them as Qt takes them.
std::string QtFilterFromVb(const std::string& vbFilter);

// --- scripted answers (tests) ---------------------------------------------

enum class DialogKind { MsgBox, InputBox, FileOpen, FileSave };

// One scripted answer: a button for a message box, a text for an input box or
// a file dialog, or Cancel for any of them.
struct DialogAnswer {
    enum class Type { Button, Text, Cancel };
    Type type = Type::Cancel;
    int button = 0;
    std::string text;

    static DialogAnswer Button(int button);
    static DialogAnswer Text(std::string text);
    static DialogAnswer Cancel();
};

// What was asked, and what it was answered.
struct DialogRecord {
    DialogKind kind = DialogKind::MsgBox;
    std::string title; // as shown (an empty title becomes the program's title)
    std::string prompt;
    int buttons = 0;
    std::string defaultText;
    bool masked = false;
    std::string filter;
    std::string initialFolder;
    bool scripted = false; // answered from the script (else: by its default)
    int buttonAnswer = 0;
    std::string textAnswer;
};

class DialogScript {
public:
    DialogScript() = default;
    explicit DialogScript(std::vector<DialogAnswer> answers);

    void Add(DialogAnswer answer);
    std::size_t Remaining() const;
    std::vector<DialogRecord> Asked() const;
    std::vector<std::string> Failures() const;

    // Called with the text of each failure as it happens.
    void SetFailureHandler(std::function<void(const std::string&)> handler);

    // Used by the seam: answers one box and records it.
    int AnswerMsgBox(DialogRecord record);
    std::string AnswerText(DialogRecord record);
    // No value when the scripted answer is Cancel.
    std::optional<std::string> AnswerTextOrCancel(DialogRecord record);

private:
    bool TakeNext(DialogAnswer& answer, const DialogRecord& record);
    void Fail(const std::string& text);

    mutable std::mutex mutex_;
    std::vector<DialogAnswer> answers_;
    std::size_t next_ = 0;
    std::vector<DialogRecord> asked_;
    std::vector<std::string> failures_;
    std::function<void(const std::string&)> onFailure_;
};

// Installs a script (scripted mode) or removes it with nullptr; returns the
// script that was installed before.
std::shared_ptr<DialogScript> SetDialogScript(std::shared_ptr<DialogScript> script);

} // namespace hvcommon
