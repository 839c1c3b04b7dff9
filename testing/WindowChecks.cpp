#include <hvtesting/WindowChecks.h>

#include <hvtesting/EventLoop.h>

#include <hvcommon/HelpWindow.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

namespace hvtesting {

namespace {

std::vector<std::string> ListedFiles(const QListView& list) {
    std::vector<std::string> names;
    const auto* model = qobject_cast<const QFileSystemModel*>(list.model());
    if (model == nullptr) return names;
    const QModelIndex root = list.rootIndex();
    for (int r = 0; r < model->rowCount(root); ++r) {
        const QModelIndex index = model->index(r, 0, root);
        if (model->isDir(index) || !(model->flags(index) & Qt::ItemIsEnabled)) continue;
        names.push_back(model->fileName(index).toStdString());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The letter after a single '&' of a control's text, upper case; 0 for none.
QChar Mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

// The mnemonic texts of the controls of `window` shown now, by letter.
std::map<QChar, std::vector<QString>> ShownMnemonics(QWidget& window) {
    std::map<QChar, std::vector<QString>> byLetter;
    const auto add = [&](const QString& text) {
        if (const QChar letter = Mnemonic(text); !letter.isNull()) byLetter[letter].push_back(text);
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->window() != &window) continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) add(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w)) add(group->title());
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
    }
    return byLetter;
}

} // namespace

std::vector<std::string> WriteMixedFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(folder) / "sub");
    const std::vector<std::string> names = {"notes", "report.txt", "runme", "setup.exe"};
    for (const std::string& name : names) std::ofstream(fs::path(folder) / name) << "#!/bin/sh\n";
    fs::permissions(fs::path(folder) / "runme", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    return names;
}

std::vector<std::string> FileDialogList(const hvcommon::FileDialogRequest& request, int filterIndex,
                                        const std::vector<std::string>& expected) {
    const std::unique_ptr<QFileDialog> dialog = hvcommon::MakeFileDialog(request);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = dialog->nameFilters();
    if (filterIndex < 0 || filterIndex >= filters.size()) return {"(no filter " + std::to_string(filterIndex) + ")"};
    dialog->selectNameFilter(filters.at(filterIndex));
    dialog->show();
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (list == nullptr) return {"(no list)"};
    std::vector<std::string> shown;
    RunLoopUntil(
        [&] {
            shown = ListedFiles(*list);
            return shown == expected;
        },
        std::chrono::seconds(10));
    dialog->hide();
    return shown;
}

std::vector<std::string> MnemonicClashes(QWidget& window) {
    std::vector<std::string> clashes;
    const auto check = [&] {
        for (const auto& [letter, texts] : ShownMnemonics(window)) {
            if (texts.size() < 2) continue;
            std::string line = "Alt+" + QString(letter).toStdString() + ":";
            for (const QString& t : texts) line += " \"" + t.toStdString() + "\"";
            if (std::find(clashes.begin(), clashes.end(), line) == clashes.end()) clashes.push_back(line);
        }
    };
    // Every tab of every tab widget in turn; each one is put back after.
    const QList<QTabWidget*> tabWidgets = window.findChildren<QTabWidget*>();
    check();
    for (QTabWidget* tabs : tabWidgets) {
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            check();
        }
        tabs->setCurrentIndex(was);
    }
    return clashes;
}

std::string HelpWindowShows() {
    const hvcommon::HelpWindow* window = hvcommon::HelpWindow::Existing();
    if (window == nullptr || !window->isVisible()) return {};
    return window->Page();
}

void CloseHelpWindow() {
    if (hvcommon::HelpWindow* window = hvcommon::HelpWindow::Existing()) window->close();
}

} // namespace hvtesting
