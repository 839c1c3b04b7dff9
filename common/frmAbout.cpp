/*
 * Builds the About dialog and the splash window, both laid out in twips and centred on the primary
 * screen. The dialog's constructor creates the controls, connects their signals and sets the two
 * callables, startProgram and shellOpen, through which the click handlers reach the system. The
 * System Info button looks up the tool's path in the registry and shows a message if it cannot be
 * started.
 */
#include <hvcommon/frmAbout.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <filesystem>

#include <hvcommon/HvPaths.h>
#include <hvcommon/Prompts.h>
#include <hvcommon/WindowPlace.h>
#include <hvwin/Process.h>
#include <hvwin/Shell.h>

namespace hvcommon {

namespace {

// Uses the window's current size, so resize has to come first: a window 400 wide on a screen 1000
// wide goes to x 300. Without a screen the window is not moved.
void CentreOnScreen(QWidget& w) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    w.move((s.width() - w.width()) / 2, (s.height() - w.height()) / 2);
}

} // namespace

frmAbout::frmAbout(std::string caption, std::string brandName, std::string versionText, std::string http,
                   QWidget* owner)
    : QDialog(owner), caption_(std::move(caption)), brand_(std::move(brandName)), version_(std::move(versionText)),
      http_(std::move(http)) {
    resize(5730 / kTwipsPerPixel, 3720 / kTwipsPerPixel);
    Image1 = new QLabel(this);
    Image1->setGeometry(RectFromTwips(240, 240, 540, 540));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    lblMisc[0] = new QLabel(this);
    lblMisc[0]->setGeometry(RectFromTwips(1050, 240, 4320, 330));
    QFont big = lblMisc[0]->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    lblMisc[0]->setFont(big);
    lblVersion = new QLabel(this);
    lblVersion->setGeometry(RectFromTwips(1050, 660, 4320, 255));
    Label1 = new QLabel(this);
    Label1->setGeometry(RectFromTwips(1050, 1020, 4320, 255));
    Label1->setCursor(Qt::PointingHandCursor);
    // The address is set as an HTML anchor, and rich text makes the label treat it as a link and
    // emit linkActivated.
    Label1->setTextFormat(Qt::RichText);
    lblDisclaimer = new QLabel(this);
    lblDisclaimer->setGeometry(RectFromTwips(240, 1500, 5250, 1200));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setText("Warning: this computer program is protected by copyright law. Unauthorized copying "
                           "or distribution of this program, or any portion of it, is not permitted.");
    cmdOK = new QPushButton("OK", this);
    cmdOK->setGeometry(RectFromTwips(4200, 2760, 1260, 345));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton("&System Info...", this);
    cmdSysInfo->setGeometry(RectFromTwips(4200, 3180, 1260, 345));
    QObject::connect(cmdOK, &QPushButton::clicked, [this] { cmdOK_Click(); });
    QObject::connect(cmdSysInfo, &QPushButton::clicked, [this] { cmdSysInfo_Click(); });
    QObject::connect(Label1, &QLabel::linkActivated, [this](const QString&) { Label1_Click(); });
    // A start that yields no value becomes 0, which StartSysInfo takes as failure.
    startProgram = [](const std::vector<std::string>& argv) {
        return hvwin::StartProcess(argv, hvwin::kNormalFocus).value_or(0);
    };
    shellOpen = [](const std::string& target) { return hvwin::ShellExecuteOpen(target); };
    // Runs last because it fills labels created above and centres by the size already set.
    Form_Load();
}

void frmAbout::Form_Load() {
    CentreOnScreen(*this);
    setWindowTitle(QString::fromStdString(caption_));
    lblVersion->setText(QString::fromStdString("Version " + version_));
    lblMisc[0]->setText(QString::fromStdString(brand_));
    // Shown as a link; a click on it opens the address.
    const QString address = QString::fromStdString(http_).toHtmlEscaped();
    Label1->setText("<a href=\"" + address + "\">" + address + "</a>");
}

// Hides the dialog and sets unloaded_; the object itself is not deleted here.
void frmAbout::cmdOK_Click() {
    unloaded_ = true;
    hide();
}

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::Label1_Click() {
    const int result = shellOpen(http_);
    // Follows the ShellExecute convention, where a result above 32 means success.
    if (result <= 32) MsgBox("Could not start browser!", vbOKOnly);
}

// Tries two registry places in turn. The first value is the program's full path, the second the
// folder that holds MSINFO32.EXE. A successful start returns at once; every other way out reaches
// the message at the end.
void frmAbout::StartSysInfo() {
    try {
        std::string path;
        if (GetKeyValue(hvwin::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", path)) {
            if (startProgram({ToFsPath(path)}) > 0) return;
            // Jumps to the catch below, so once the first value exists but its program does not
            // start, the second place is not tried.
            throw std::runtime_error("not started");
        }
        std::string folder;
        if (GetKeyValue(hvwin::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", folder)) {
            const std::string file = ToFsPath(folder + "\\MSINFO32.EXE");
            if (std::filesystem::exists(file)) {
                if (startProgram({file}) > 0) return;
                throw std::runtime_error("not started");
            }
        }
    } catch (...) {}
    MsgBox("System Information Is Unavailable At This Time", vbOKOnly);
}

// Returns true with the data in value, or false with value empty. Exceptions from the registry
// store also end as false, so the caller can simply go on to its next place.
bool frmAbout::GetKeyValue(hvwin::RegRoot root, const std::string& keyPath, const std::string& valueName,
                           std::string& value) {
    value.clear();
    try {
        const hvwin::RegistryStore store;
        hvwin::RegKey key;
        if (store.OpenKey(root, keyPath, key) != hvwin::kErrorSuccess) return false;
        std::string data;
        const bool ok = store.QueryValue(key, valueName, data, 1024) == hvwin::kErrorSuccess;
        // The key is closed before the result is checked, so a failed query does not leave it
        // open.
        store.CloseKey(key);
        if (!ok) return false;
        // Registry strings may be stored with their terminating null, which std::string would keep
        // as a character of the path. One is removed.
        if (!data.empty() && data.back() == '\0') data.pop_back();
        value = data;
        return true;
    } catch (...) {
        value.clear();
        return false;
    }
}

// The labels get this window as parent, so Qt deletes them with it. Form_Load comes last, as
// centring needs the final size.
frmSplash::frmSplash(const std::string& brandName, const std::string& versionText, QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint) {
    resize(6000 / kTwipsPerPixel, 2400 / kTwipsPerPixel);
    lblProductName = new QLabel(QString::fromStdString(brandName), this);
    lblProductName->setGeometry(RectFromTwips(360, 480, 5280, 600));
    QFont big = lblProductName->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 6);
    lblProductName->setFont(big);
    lblProductName->setAlignment(Qt::AlignCenter);
    lblVersion = new QLabel(QString::fromStdString("Version " + versionText), this);
    lblVersion->setGeometry(RectFromTwips(360, 1320, 5280, 300));
    lblVersion->setAlignment(Qt::AlignCenter);
    Form_Load();
}

void frmSplash::Form_Load() { CentreOnScreen(*this); }

} // namespace hvcommon
