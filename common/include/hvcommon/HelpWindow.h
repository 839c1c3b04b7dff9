#pragma once
// The program's own help window: the manual's page in a text browser, at the
// section asked for, for hosts where the desktop has no opener for it (see
// Help.h). One window a program, made at its first use and then reused;
// Escape closes it, the page's links lead through the manual.
#include <QWidget>

#include <functional>
#include <string>

class QTextBrowser;

namespace hvcommon {

class HelpWindow : public QWidget {
public:
    // Loads the page of `url` (file:///.../designer.html#help-2100) and
    // scrolls to its anchor; a page that is not there is said so.
    void ShowPage(const std::string& url);
    QTextBrowser* Browser() const { return browser_; }
    // The address of the page shown; "" when it is not there.
    const std::string& Page() const { return page_; }

    // The program's help window, made when there is none yet.
    static HelpWindow& Instance();
    // The help window once made, else nullptr.
    static HelpWindow* Existing();

private:
    HelpWindow();
    QTextBrowser* browser_ = nullptr;
    std::string page_;
};

// Makes F1 call `help` while `window` (or a child of it) is active.
void AddHelpKey(QWidget& window, std::function<void()> help);

} // namespace hvcommon
