#include <hvcommon/HvDialogs.h>

#include <hvcommon/HvPaths.h>
#include <hvcommon/HvTraceSink.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <utility>

namespace hvcommon {
namespace {

std::mutex g_seamMutex;
std::shared_ptr<DialogScript> g_script;
bool g_headless = false;

using prompts::ButtonName;
using prompts::HasButton;
using prompts::Head;
using prompts::OneLine;

std::vector<int> ButtonSet(int buttons) {
    std::vector<int> set;
    for (int i = 0; i < prompts::ButtonCount(buttons); ++i) set.push_back(prompts::ButtonAt(buttons, i));
    return set;
}

std::string FileDefault(const FileDialogRequest& request) {
    if (request.fileName.empty()) {
        return {};
    }
    if (request.fileName.front() == '/' || request.initialFolder.empty()) {
        return request.fileName;
    }
    return JoinPath(request.initialFolder, request.fileName);
}

std::string DescribeBox(const DialogRecord& r) {
    switch (r.kind) {
    case DialogKind::MsgBox: return Head("msgbox", r.title, r.prompt);
    case DialogKind::InputBox: return Head("inpbox", r.title, r.prompt);
    case DialogKind::FileOpen: return Head("filedl", r.title, "open");
    case DialogKind::FileSave: return Head("filedl", r.title, "save");
    }
    return {};
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::shared_ptr<DialogScript> CurrentScript() {
    std::lock_guard<std::mutex> lock(g_seamMutex);
    return g_script;
}

// --- interactive ---------------------------------------------------------

int ShowMessageBox(const std::string& prompt, int buttons, const std::string& title) {
    QMessageBox box;
    box.setWindowTitle(Q(title));
    box.setText(Q(prompt));
    switch (buttons & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    std::vector<std::pair<QPushButton*, int>> made;
    for (int b : ButtonSet(buttons)) {
        QMessageBox::StandardButton sb = QMessageBox::Ok;
        switch (b) {
        case vbCancel: sb = QMessageBox::Cancel; break;
        case vbAbort: sb = QMessageBox::Abort; break;
        case vbRetry: sb = QMessageBox::Retry; break;
        case vbIgnore: sb = QMessageBox::Ignore; break;
        case vbYes: sb = QMessageBox::Yes; break;
        case vbNo: sb = QMessageBox::No; break;
        default: break;
        }
        made.emplace_back(box.addButton(sb), b);
    }
    const int defaultAnswer = DefaultMsgBoxAnswer(buttons);
    int escapeAnswer = HasButton(buttons, vbCancel) ? vbCancel : (made.size() == 1 ? made.front().second : 0);
    for (auto& [button, answer] : made) {
        if (answer == defaultAnswer) {
            box.setDefaultButton(button);
        }
        if (answer == escapeAnswer) {
            box.setEscapeButton(button);
        }
    }
    box.exec();
    for (auto& [button, answer] : made) {
        if (box.clickedButton() == button) {
            return answer;
        }
    }
    return escapeAnswer != 0 ? escapeAnswer : defaultAnswer;
}

std::optional<std::string> ShowInputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText, bool masked) {
    QInputDialog dialog;
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(Q(title));
    dialog.setLabelText(Q(prompt));
    dialog.setTextValue(Q(defaultText));
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue().toStdString();
}

std::string ShowFileDialog(const FileDialogRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request);
    if (dialog->exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog->selectedFiles();
    return chosen.isEmpty() ? std::string() : chosen.front().toStdString();
}

std::string Trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "*.txt; *.*" as Qt's "*.txt *", and as given ("*.txt *.*").
std::pair<std::string, std::string> QtPatterns(const std::string& vbPatterns) {
    std::string qt;
    std::string given;
    std::size_t pos = 0;
    while (pos <= vbPatterns.size()) {
        std::size_t semi = vbPatterns.find(';', pos);
        if (semi == std::string::npos) semi = vbPatterns.size();
        const std::string pattern = Trimmed(vbPatterns.substr(pos, semi - pos));
        pos = semi + 1;
        if (pattern.empty()) continue;
        given += (given.empty() ? "" : " ") + pattern;
        qt += (qt.empty() ? "" : " ") + (pattern == "*.*" ? std::string("*") : pattern);
    }
    return {qt, given};
}

} // namespace

void ShowInputBoxModeless(const std::string& prompt, const std::string& title, const std::string& defaultText,
                          bool masked, std::function<void(std::optional<std::string>)> done) {
    auto* dialog = new QInputDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setWindowTitle(Q(title));
    dialog->setLabelText(Q(prompt));
    dialog->setTextValue(Q(defaultText));
    dialog->setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        if (result == QDialog::Accepted)
            done(dialog->textValue().toStdString());
        else
            done(std::nullopt);
    });
    dialog->show();
}

// --- answers -------------------------------------------------------------

DialogAnswer DialogAnswer::Button(int button) {
    DialogAnswer a;
    a.type = Type::Button;
    a.button = button;
    return a;
}

DialogAnswer DialogAnswer::Text(std::string text) {
    DialogAnswer a;
    a.type = Type::Text;
    a.text = std::move(text);
    return a;
}

DialogAnswer DialogAnswer::Cancel() { return DialogAnswer{}; }

DialogScript::DialogScript(std::vector<DialogAnswer> answers) : answers_(std::move(answers)) {}

void DialogScript::Add(DialogAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(std::move(answer));
}

std::size_t DialogScript::Remaining() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_.size() - next_;
}

std::vector<DialogRecord> DialogScript::Asked() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
}

std::vector<std::string> DialogScript::Failures() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failures_;
}

void DialogScript::SetFailureHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    onFailure_ = std::move(handler);
}

bool DialogScript::TakeNext(DialogAnswer& answer, const DialogRecord& record) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (next_ < answers_.size()) {
            answer = answers_[next_++];
            return true;
        }
    }
    Fail("no scripted answer left for: " + DescribeBox(record));
    return false;
}

void DialogScript::Fail(const std::string& text) {
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failures_.push_back(text);
        handler = onFailure_;
    }
    if (handler) {
        handler(text);
    }
}

int DialogScript::AnswerMsgBox(DialogRecord record) {
    int result = DefaultMsgBoxAnswer(record.buttons);
    DialogAnswer answer;
    if (TakeNext(answer, record)) {
        int wanted = 0;
        if (answer.type == DialogAnswer::Type::Button) {
            wanted = answer.button;
        } else if (answer.type == DialogAnswer::Type::Cancel) {
            wanted = vbCancel;
        }
        if (wanted != 0 && HasButton(record.buttons, wanted)) {
            result = wanted;
            record.scripted = true;
        } else {
            Fail(std::string("scripted answer ") +
                 (answer.type == DialogAnswer::Type::Text ? "\"" + answer.text + "\"" : ButtonName(wanted)) +
                 " does not fit: " + DescribeBox(record));
        }
    }
    record.buttonAnswer = result;
    std::lock_guard<std::mutex> lock(mutex_);
    asked_.push_back(std::move(record));
    return result;
}

std::string DialogScript::AnswerText(DialogRecord record) {
    return AnswerTextOrCancel(std::move(record)).value_or(std::string());
}

std::optional<std::string> DialogScript::AnswerTextOrCancel(DialogRecord record) {
    std::optional<std::string> result = record.defaultText;
    DialogAnswer answer;
    if (TakeNext(answer, record)) {
        if (answer.type == DialogAnswer::Type::Button) {
            Fail(std::string("scripted answer ") + ButtonName(answer.button) + " does not fit: " + DescribeBox(record));
        } else {
            if (answer.type == DialogAnswer::Type::Text) {
                result = answer.text;
            } else {
                result.reset();
            }
            record.scripted = true;
        }
    }
    record.textAnswer = result.value_or(std::string());
    std::lock_guard<std::mutex> lock(mutex_);
    asked_.push_back(std::move(record));
    return result;
}

std::shared_ptr<DialogScript> SetDialogScript(std::shared_ptr<DialogScript> script) {
    std::lock_guard<std::mutex> lock(g_seamMutex);
    std::swap(g_script, script);
    return script;
}

// --- the seam ------------------------------------------------------------

void SetDialogsHeadless(bool headless) {
    std::lock_guard<std::mutex> lock(g_seamMutex);
    g_headless = headless;
}

DialogMode CurrentDialogMode() {
    {
        std::lock_guard<std::mutex> lock(g_seamMutex);
        if (g_script) {
            return DialogMode::Scripted;
        }
        if (g_headless) {
            return DialogMode::Headless;
        }
    }
    // Widgets need a QApplication, a real display and the application's thread.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        return DialogMode::Headless;
    }
    const QString platform = QGuiApplication::platformName().toLower();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        return DialogMode::Headless;
    }
    return DialogMode::Interactive;
}

FileDialogRequest ScriptOpenRequest(const std::string& appTitle, const std::string& initialFolder) {
    FileDialogRequest r;
    r.save = false;
    r.title = "Select " + appTitle + " Script";
    r.filter = appTitle + " Script|*.hvs|" + appTitle + " Protected Script (*.hvp)|*.hvp|";
    r.initialFolder = initialFolder;
    return r;
}

std::string QtFilterFromVb(const std::string& vbFilter) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= vbFilter.size() && !vbFilter.empty()) {
        std::size_t bar = vbFilter.find('|', pos);
        if (bar == std::string::npos) {
            bar = vbFilter.size();
        }
        parts.push_back(vbFilter.substr(pos, bar - pos));
        pos = bar + 1;
    }
    std::string out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string entry = parts[i];
        const auto [patterns, given] = QtPatterns(parts[i + 1]);
        const std::string shown = "(" + given + ")";
        if (entry.size() >= shown.size() && entry.compare(entry.size() - shown.size(), shown.size(), shown) == 0) {
            entry.erase(entry.size() - shown.size());
        } else if (!entry.empty()) {
            entry += " ";
        }
        entry += "(" + patterns + ")";
        if (!out.empty()) {
            out += ";;";
        }
        out += entry;
    }
    return out;
}

std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request, QWidget* parent) {
    QString start = Q(request.initialFolder);
    if (!request.fileName.empty()) {
        start = Q(FileDefault(request));
    }
    auto dialog = std::make_unique<QFileDialog>(parent, Q(request.title), start, Q(QtFilterFromVb(request.filter)));
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return dialog;
}

namespace {

// The boxes of MsgBox and InputBox once a program has installed the seam.
class DialogPrompter : public Prompter {
public:
    int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
        DialogRecord record;
        record.kind = DialogKind::MsgBox;
        record.title = title;
        record.prompt = prompt;
        record.buttons = buttons;
        switch (CurrentDialogMode()) {
        case DialogMode::Scripted:
            if (auto script = CurrentScript()) return script->AnswerMsgBox(std::move(record));
            break;
        case DialogMode::Interactive: return ShowMessageBox(prompt, buttons, title);
        case DialogMode::Headless: break;
        }
        return prompts::HeadlessMsgBox(prompt, buttons, title);
    }

    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText, InputBoxOptions options) override {
        DialogRecord record;
        record.kind = DialogKind::InputBox;
        record.title = title;
        record.prompt = prompt;
        record.defaultText = defaultText;
        record.masked = options.masked;
        switch (CurrentDialogMode()) {
        case DialogMode::Scripted:
            if (auto script = CurrentScript()) return script->AnswerTextOrCancel(std::move(record));
            break;
        case DialogMode::Interactive: return ShowInputBox(prompt, title, defaultText, options.masked);
        case DialogMode::Headless: break;
        }
        return prompts::HeadlessInputBox(prompt, title, defaultText, options);
    }

    void InputBoxModeless(const std::string& prompt, const std::string& title, const std::string& defaultText,
                          InputBoxOptions options, std::function<void(std::optional<std::string>)> done) override {
        if (CurrentDialogMode() == DialogMode::Interactive) {
            ShowInputBoxModeless(prompt, title, defaultText, options.masked, std::move(done));
            return;
        }
        done(InputBox(prompt, title, defaultText, options));
    }
};

} // namespace

void InstallDialogs() {
    static const std::shared_ptr<Prompter> prompter = std::make_shared<DialogPrompter>();
    SetPrompter(prompter);
}

std::string FileDialog(const FileDialogRequest& request) {
    DialogRecord record;
    record.kind = request.save ? DialogKind::FileSave : DialogKind::FileOpen;
    record.title = request.title.empty() ? std::string(request.save ? "Save As" : "Open") : request.title;
    record.prompt = request.save ? "save" : "open";
    record.defaultText = FileDefault(request);
    record.filter = request.filter;
    record.initialFolder = request.initialFolder;
    switch (CurrentDialogMode()) {
    case DialogMode::Scripted:
        if (auto script = CurrentScript()) {
            return script->AnswerText(std::move(record));
        }
        break;
    case DialogMode::Interactive: return ShowFileDialog(request);
    case DialogMode::Headless: break;
    }
    TraceToSink(DescribeBox(record) + " => " +
                (record.defaultText.empty() ? std::string("(cancel)") : record.defaultText));
    return record.defaultText;
}

} // namespace hvcommon
