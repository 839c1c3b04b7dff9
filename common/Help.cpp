#include <hvcommon/Help.h>

#include <QDesktopServices>
#include <QUrl>

#include <mutex>

#include <hvcommon/HvPaths.h>

namespace hvcommon {

namespace {

std::mutex openerMutex;

HelpOpener& Opener() {
    static HelpOpener opener;
    return opener;
}

bool OpenOnDesktop(const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }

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

bool ShowHelp(HelpBook book, int helpId) {
    const std::string url = HelpUrl(book, helpId);
    HelpOpener opener;
    {
        std::lock_guard<std::mutex> lock(openerMutex);
        opener = Opener();
    }
    return opener ? opener(url) : OpenOnDesktop(url);
}

void SetHelpOpener(HelpOpener opener) {
    std::lock_guard<std::mutex> lock(openerMutex);
    Opener() = std::move(opener);
}

} // namespace hvcommon
