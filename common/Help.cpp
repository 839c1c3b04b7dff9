#include <hvcommon/Help.h>
#include <hvcommon/HelpWindow.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QProcess>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>
#include <mutex>

#include <hvcommon/HvPaths.h>

namespace hvcommon {

namespace {

std::mutex openerMutex;
int openersRunning = 0; // the user-interface thread's alone

HelpOpener& Opener() {
    static HelpOpener opener;
    return opener;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

void ShowOwnWindow(const std::string& url) {
    HelpWindow& window = HelpWindow::Instance();
    window.show();
    window.ShowPage(url);
    window.raise();
    window.activateWindow();
}

bool OnADisplay() {
    const QString platform = QGuiApplication::platformName().toLower();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Runs the opener program with the address; a program that does not start
// or ends with another status brings up the own window. The process object
// belongs to the application and goes once the opener has ended; an opener
// still running when the program ends is ended with it, the browser it
// started is not.
void RunOpener(const QString& program, const std::string& url) {
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(program);
    opener->setArguments({Q(url)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, url](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        --openersRunning;
        ShowOwnWindow(url);
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener, [opener, url](int code, QProcess::ExitStatus status) {
        --openersRunning;
        if (status != QProcess::NormalExit || code != 0) ShowOwnWindow(url);
        opener->deleteLater();
    });
    ++openersRunning;
    opener->start();
}

} // namespace

std::string HelpPageName(HelpBook book) {
    switch (book) {
    case HelpBook::Engine: return "engine.html";
    case HelpBook::Designer: return "designer.html";
    case HelpBook::VoicemailManager: return "vmmanager.html";
    case HelpBook::NumberLoader: return "numberloader.html";
    case HelpBook::EmailSender: return "emailsender.html";
    case HelpBook::LogViewer: return "logviewer.html";
    }
    return "engine.html";
}

std::string HelpUrl(HelpBook book, int helpId) {
    const std::string file = JoinPath(JoinPath(ProgramFolder(), "help"), HelpPageName(book));
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
    if (helpId > 0) url.setFragment(QStringLiteral("help-%1").arg(helpId));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

void ShowHelp(HelpBook book, int helpId) {
    const std::string url = HelpUrl(book, helpId);
    HelpOpener opener;
    {
        std::lock_guard<std::mutex> lock(openerMutex);
        opener = Opener();
    }
    if (opener) {
        if (!opener(url)) ShowOwnWindow(url);
        return;
    }
    if (const char* named = std::getenv("HV_HELP_OPENER"); named && *named) {
        RunOpener(QString::fromLocal8Bit(named), url);
        return;
    }
    if (!OnADisplay()) {
        ShowOwnWindow(url);
        return;
    }
    if (const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !xdgOpen.isEmpty()) {
        RunOpener(xdgOpen, url);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl(Q(url)))) ShowOwnWindow(url);
}

void SetHelpOpener(HelpOpener opener) {
    std::lock_guard<std::mutex> lock(openerMutex);
    Opener() = std::move(opener);
}

int HelpOpenersRunning() { return openersRunning; }

// --- the own window ----------------------------------------------------------------

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window) {
    browser_ = new QTextBrowser(this);
    browser_->setAccessibleName(QStringLiteral("Manual"));
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    QObject::connect(close, &QShortcut::activated, this, &QWidget::close);
    QObject::connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
        page_ = browser_->source().toString(QUrl::FullyEncoded).toStdString(); // a link followed
    });
    resize(760, 560);
}

void HelpWindow::ShowPage(const std::string& url) {
    const QUrl page(Q(url));
    if (!QFileInfo::exists(page.toLocalFile())) {
        browser_->setHtml(
            QStringLiteral("<p>The manual's page %1 is not there.</p>").arg(page.toLocalFile().toHtmlEscaped()));
        setWindowTitle(QStringLiteral("Help"));
        page_.clear();
        return;
    }
    browser_->setSource(page);
    page_ = url;
    // The same page again keeps its place unless the section is looked for.
    if (!page.fragment().isEmpty()) browser_->scrollToAnchor(page.fragment());
}

namespace {
QPointer<HelpWindow>& TheWindow() {
    static QPointer<HelpWindow> window;
    return window;
}
} // namespace

HelpWindow& HelpWindow::Instance() {
    QPointer<HelpWindow>& window = TheWindow();
    if (!window) window = new HelpWindow;
    return *window;
}

HelpWindow* HelpWindow::Existing() { return TheWindow().data(); }

void AddHelpKey(QWidget& window, std::function<void()> help) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, &window, std::move(help));
}

} // namespace hvcommon
