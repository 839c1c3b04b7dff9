#include "frmHVDialerMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <hvcommon/Help.h>
#include <hvcommon/HelpWindow.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvEvents.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/Logger.h>
#include <hvcommon/Prompts.h>
#include <hvcommon/TraceWindow.h>
#include <hvcommon/frmDebug.h>
#include <hvwin/Shell.h>
#include <vbrt/Convert.h>
#include <vbrt/Error.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

// The version shown comes from the build (HV_VERSION_TEXT, major.minor.revision).
#ifndef HV_VERSION_TEXT
#error "HV_VERSION_TEXT is not defined for this program"
#endif

using numberloader::TrimBlanks;
using numberloader::UpperCase;
using numberloader::WithoutDashes;

namespace {

namespace fs = std::filesystem;

const char* const kSection = "HVDialer";
const char* const kDayCodes[8] = {"", "Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
// A batch of rows is committed at this many rows or once it is this old,
// whichever comes first: an interrupted load leaves whole batches, and the
// engine waits for the queue's write lock no longer than about a batch's age.
constexpr std::int64_t kBatchRows = 10000;
constexpr auto kBatchAge = std::chrono::milliseconds(250);

QString Q(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }
std::string Text(const QLineEdit* e) { return S(e->text()); }

std::string TwoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

QDateTime FromVbDate(double vb) {
    const hvcommon::VbDateParts p = hvcommon::VbDateToParts(vb);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

// A text file's path as the user gave it: a system path ("data\x.txt") or
// one of this file system.
std::string FsPathOf(const std::string& name) { return hvcommon::ToFsPath(name); }

const char* const kSummary[frmHVDialerMain::kCounters] = {
    " explicittly listed loaded OK",
    " explicittly listed  rejected (Do Not Call List)",
    " explicittly listed rejected (Other)",
    " expanded from template loaded OK",
    " expanded from template  rejected (Do Not Call List)",
    " expanded from template rejected (Other)",
    " explicittly listed loaded OK",
    " explicittly listed rejected (Do Not Call List)",
    " explicittly listed rejected (Other)",
    " expanded from template loaded OK",
    " expanded from template  rejected (Do Not Call List)",
    " expanded from template rejected (Other)",
};

const char* const kCounterNames[frmHVDialerMain::kCounters] = {
    "lNumberCount_DialListFile_Loaded",
    "lNumberCount_DialListFile_Rejected_InDNCList",
    "lNumberCount_DialListFile_Rejected_Other",
    "lNumberCount_DialListFile_Expanded_Loaded",
    "lNumberCount_DialListFile_Expanded_Rejected_InDNCList",
    "lNumberCount_DialListFile_Expanded_Rejected_Other",
    "lNumberCount_EnteredInTextBox_Loaded",
    "lNumberCount_EnteredInTextBox_Rejected_InDNCList",
    "lNumberCount_EnteredInTextBox_Rejected_Other",
    "lNumberCount_EnteredInTextBox_Expanded_Loaded",
    "lNumberCount_EnteredInTextBox_Expanded_Rejected_InDNCList",
    "lNumberCount_EnteredInTextBox_Expanded_Rejected_Other",
};

bool IsLoaded(int c) { return c % 3 == 0; }

// The accessible names of the five "Select" buttons, by cmdSelect index.
const char* const kSelectNames[5] = {"Select script or message for a person", "Select voice modem prompt",
                                     "Select answering machine message", "Select phone number file",
                                     "Select Do Not Call List file"};

} // namespace

struct frmHVDialerMain::RunValues {
    hvcommon::CallQueRow row;
    std::string prefix;
    bool randomize = false;
};

frmHVDialerMain::frmHVDialerMain(hvcommon::Logger& log) : log_(log) {
    openHelp = [](const std::string&, int context) { hvcommon::ShowHelp(hvcommon::HelpBook::NumberLoader, context); };
    BuildControls();
}

frmHVDialerMain::~frmHVDialerMain() { queue_.Close(); }

void frmHVDialerMain::BuildControls() {
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left, 1);

    auto* boxes = new QGridLayout;
    left->addLayout(boxes);
    auto addBox = [&](int row, const char* label, QLineEdit*& edit, int select) {
        auto* l = new QLabel(QString::fromLatin1(label), this);
        edit = new QLineEdit(this);
        l->setBuddy(edit);
        cmdSelect[static_cast<std::size_t>(select)] = new QPushButton(QStringLiteral("Select"), this);
        // Five buttons read "Select": each is named by what it fills.
        cmdSelect[static_cast<std::size_t>(select)]->setAccessibleName(kSelectNames[select]);
        boxes->addWidget(l, row * 2, 0, 1, 2);
        boxes->addWidget(edit, row * 2 + 1, 0);
        boxes->addWidget(cmdSelect[static_cast<std::size_t>(select)], row * 2 + 1, 1);
    };
    addBox(0, "Script / message when a real person answers the call :", txtScriptToRun, 0);
    addBox(1, "When an answering machine answers the call :", txtAnswerMachineMessage, 2);
    addBox(2, "Prompt message if a voice modem is used to dial :", txtAnnounceMessage, 1);

    SSTab1 = new QTabWidget(this);
    left->addWidget(SSTab1, 1);

    BuildPhoneNumbersPage();
    BuildDialingTimesPage();
    BuildRedialPage();
    BuildDncPage();
    BuildMiscPage();
    BuildOptionsPage();

    auto* right = new QVBoxLayout;
    top->addLayout(right);
    cmdStart = new QPushButton(QStringLiteral("&Load Numbers"), this);
    right->addWidget(cmdStart);
    for (std::size_t i = 0; i < 3; ++i) {
        lblInfo[i] = new QLabel(this);
        lblInfo[i]->setMinimumWidth(140);
        right->addWidget(lblInfo[i]);
    }
    right->addStretch(1);
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    right->addWidget(cmdHelp);
    right->addWidget(cmdExit);

    connect(txtPhoneList, &QPlainTextEdit::textChanged, this, [this] { ShowStatus("", "", ""); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    for (int i = 0; i < 5; ++i)
        connect(cmdSelect[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdSelect_Click(i); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    hvcommon::AddHelpKey(*this, [this] { cmdHelp_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

// The number file, the numbers typed in, the prefix and the shuffle.
void frmHVDialerMain::BuildPhoneNumbersPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    auto* l1 = new QLabel(QStringLiteral("File containing phone numbers to be called:"), page);
    txtPhoneNumberFile = new QLineEdit(page);
    l1->setBuddy(txtPhoneNumberFile);
    cmdSelect[3] = new QPushButton(QStringLiteral("Select"), page);
    cmdSelect[3]->setAccessibleName(kSelectNames[3]);
    auto* l2 = new QLabel(QStringLiteral("Phone numbers :"), page);
    txtPhoneList = new QPlainTextEdit(page);
    txtPhoneList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtPhoneList->setTabChangesFocus(true);
    l2->setBuddy(txtPhoneList);
    auto* l3 = new QLabel(QStringLiteral("Prefix to add :"), page);
    txtPhonePrefix = new QLineEdit(page);
    l3->setBuddy(txtPhonePrefix);
    chkRandomizeWithinRange = new QCheckBox(QStringLiteral("Randomize order within ranges"), page);
    g->addWidget(l1, 0, 0, 1, 2);
    g->addWidget(txtPhoneNumberFile, 1, 0);
    g->addWidget(cmdSelect[3], 1, 1);
    g->addWidget(l2, 2, 0, 1, 2);
    g->addWidget(txtPhoneList, 3, 0, 1, 2);
    auto* h = new QHBoxLayout;
    h->addWidget(l3);
    h->addWidget(txtPhonePrefix);
    h->addWidget(chkRandomizeWithinRange);
    g->addLayout(h, 4, 0, 1, 2);
    SSTab1->addTab(page, QStringLiteral("Phone Numbers "));
}

// When the calls may be placed, their priority and lines.
void frmHVDialerMain::BuildDialingTimesPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    const char* labels[3] = {"Start dialing list at :", "Do not call before :", "Do not call after :"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromLatin1(labels[i]), page);
        QDateTimeEdit* e = i == 0 ? new QDateTimeEdit(page) : new QTimeEdit(page);
        e->setDisplayFormat(i == 0 ? QStringLiteral("h:mm AP d-MMM-yy") : QStringLiteral("h:mm AP"));
        if (i == 0) e->setCalendarPopup(true);
        l->setBuddy(e);
        dtp[static_cast<std::size_t>(i)] = e;
        g->addWidget(l, i, 0);
        g->addWidget(e, i, 1);
    }
    dtp[1]->setTime(QTime(8, 0));
    dtp[2]->setTime(QTime(21, 0));
    auto* lp = new QLabel(QStringLiteral("Priority :"), page);
    cmbPriority = new QComboBox(page);
    lp->setBuddy(cmbPriority);
    g->addWidget(lp, 3, 0);
    g->addWidget(cmbPriority, 3, 1);
    auto* days = new QGroupBox(QStringLiteral("Allow dialing on these days:"), page);
    auto* dh = new QHBoxLayout(days);
    for (int d = 1; d <= 7; ++d) {
        chkDay[static_cast<std::size_t>(d)] = new QCheckBox(QString::fromLatin1(kDayCodes[d]), days);
        dh->addWidget(chkDay[static_cast<std::size_t>(d)]);
        connect(chkDay[static_cast<std::size_t>(d)], &QCheckBox::clicked, this, [this] { ShowStatus("", "", ""); });
    }
    g->addWidget(days, 4, 0, 1, 2);
    auto* ll = new QLabel(QStringLiteral("Line Selection :"), page);
    txtLineSelection = new QLineEdit(page);
    ll->setBuddy(txtLineSelection);
    g->addWidget(ll, 5, 0);
    g->addWidget(txtLineSelection, 5, 1);
    g->setRowStretch(6, 1);
    SSTab1->addTab(page, QStringLiteral("Dialing Times "));
}

// The answer time-out, the retries and the script for a call not connected.
void frmHVDialerMain::BuildRedialPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    auto row = [&](int r, const char* label, QLineEdit*& edit, const char* unit) {
        auto* l = new QLabel(QString::fromLatin1(label), page);
        edit = new QLineEdit(page);
        l->setBuddy(edit);
        g->addWidget(l, r, 0);
        g->addWidget(edit, r, 1);
        if (unit) g->addWidget(new QLabel(QString::fromLatin1(unit), page), r, 2);
    };
    row(0, "Answer timeout :", txtAnswerTimeout, "seconds");
    row(1, "Call retries :", txtInfo[3], nullptr);
    row(2, "Delay between retries :", txtInfo[4], "minutes");
    auto* l = new QLabel(QStringLiteral("VBScript to run if call was not connected:"), page);
    txtOnNotConnected = new QLineEdit(page);
    l->setBuddy(txtOnNotConnected);
    g->addWidget(l, 3, 0, 1, 3);
    g->addWidget(txtOnNotConnected, 4, 0, 1, 3);
    g->setRowStretch(5, 1);
    for (QLineEdit* e : {txtInfo[3], txtInfo[4]})
        connect(e, &QLineEdit::textChanged, this, [this] { ShowStatus("", "", ""); });
    SSTab1->addTab(page, QStringLiteral("Redial"));
}

// The file of numbers never to call.
void frmHVDialerMain::BuildDncPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    auto* l = new QLabel(QStringLiteral("File containing phone numbers which should not be called:"), page);
    txtDncListFile = new QLineEdit(page);
    l->setBuddy(txtDncListFile);
    cmdSelect[4] = new QPushButton(QStringLiteral("Select"), page);
    cmdSelect[4]->setAccessibleName(kSelectNames[4]);
    g->addWidget(l, 0, 0, 1, 2);
    g->addWidget(txtDncListFile, 1, 0);
    g->addWidget(cmdSelect[4], 1, 1);
    g->setRowStretch(2, 1);
    SSTab1->addTab(page, QStringLiteral(" Do Not Call List"));
}

// The queue delete and the trace window.
void frmHVDialerMain::BuildMiscPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    Command1 = new QPushButton(QStringLiteral("Delete DialList DB"), page);
    auto* n1 = new QLabel(QStringLiteral("Will delete the database which holds all scheduled outgoing calls, "
                                         "allowing to start afresh."),
                          page);
    Command3 = new QPushButton(QStringLiteral("Show Log"), page);
    auto* n3 = new QLabel(QStringLiteral("Show a log trace window which displays the log messages as they occur. "
                                         "Must be opened before 'Start Dialing' is pressed."),
                          page);
    for (QLabel* n : {n1, n3}) n->setWordWrap(true);
    g->addWidget(Command1, 0, 0);
    g->addWidget(n1, 0, 1);
    g->addWidget(Command3, 1, 0);
    g->addWidget(n3, 1, 1);
    g->setRowStretch(2, 1);
    SSTab1->addTab(page, QStringLiteral("Misc"));
}

// The result variables and the options passed with each call.
void frmHVDialerMain::BuildOptionsPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    auto* l1 = new QLabel(QStringLiteral("Result Variables to pass to the Script"), page);
    txtRvsToPassToScript = new QLineEdit(page);
    l1->setBuddy(txtRvsToPassToScript);
    auto* l2 = new QLabel(QStringLiteral("Options - specified using XML format"), page);
    txtOptionsAppliedToCalls = new QPlainTextEdit(page);
    txtOptionsAppliedToCalls->setTabChangesFocus(true);
    l2->setBuddy(txtOptionsAppliedToCalls);
    g->addWidget(l1, 0, 0);
    g->addWidget(txtRvsToPassToScript, 1, 0);
    g->addWidget(l2, 2, 0);
    g->addWidget(txtOptionsAppliedToCalls, 3, 0);
    SSTab1->addTab(page, QStringLiteral("Options && RV"));
}

// --- start and end -----------------------------------------------------------

void frmHVDialerMain::Form_Load() {
    setWindowTitle(QStringLiteral("Telephone Numbers Loader v" HV_VERSION_TEXT));
    // Defaults for a settings file without the keys.
    txtAnnounceMessage->setText(QStringLiteral("system\\voice\\AcceptAutoCall.wav"));
    txtAnswerTimeout->setText(QStringLiteral("60"));
    txtInfo[3]->setText(QStringLiteral("3"));
    txtInfo[4]->setText(QStringLiteral("120"));
    ini_.SetIniPath();
    GetHvIni_HVDialerSettings();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        // Wide enough for the six tab captions side by side.
        resize(std::max(sizeHint().width(), 780), sizeHint().height());
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    dtp[0]->setDateTime(FromVbDate(hvcommon::Clock::Now()));
    traceWindow_ = hvcommon::TraceWindow::Attach(log_);
    traceWindow_->SetLevelWriter(&ini_, [this](std::int16_t level) { log_.SetTraceLevel(level); });
}

void frmHVDialerMain::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    unloading_ = true; // a run under way stops at its next line
    SetHvIni_HVDialerSettings();
    // Rows already inserted stay in the queue.
    (void)CommitPending();
    queue_.Close();
    hvcommon::DoEvents();
    if (traceWindow_)
        if (hvcommon::frmDebug* w = traceWindow_->DebugWindow()) w->Unload();
    if (QCoreApplication::instance()) QCoreApplication::quit();
}

void frmHVDialerMain::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void frmHVDialerMain::cmdExit_Click() { close(); }

void frmHVDialerMain::cmdHelp_Click() { openHelp(hvcommon::JoinPath(hvcommon::ProgramFolder(), "hv.chm"), 1505); }

void frmHVDialerMain::Command3_Click() {
    if (!traceWindow_) return;
    if (hvcommon::frmDebug* w = traceWindow_->DebugWindow()) {
        w->show();
        w->raise();
    }
}

void frmHVDialerMain::Command1_Click() {
    const std::string path = hvcommon::DialQueue::DefaultPath();
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        hvcommon::MsgBox("OutDialQue.mdb already deleted", hvcommon::vbOKOnly, "");
        return;
    }
    const auto r = hvcommon::DialQueue::DeleteFile(path);
    hvcommon::MsgBox(r.ok() ? "OutDialQue.mdb was deleted" : "OutDialQue.mdb could not be deleted", hvcommon::vbOKOnly,
                     "");
}

// --- settings ------------------------------------------------------------------

void frmHVDialerMain::GetHvIni_HVDialerSettings() {
    std::int32_t levels = ini_.GetIniInt_WithDefault(kSection, "PriorityLevels", 9);
    levels = std::clamp(levels, 1, 1000);
    cmbPriority->clear();
    for (int i = 1; i <= levels; ++i) cmbPriority->addItem(QString::number(i));
    auto read = [&](const char* key) { return Q(ini_.GetIniString(kSection, key)); };
    // Boxes with a default keep it when their key is missing.
    auto readOr = [&](const char* key, QLineEdit* e) { return Q(ini_.GetIniStringEx(kSection, key, Text(e))); };
    txtScriptToRun->setText(read("BulkDial_Script"));
    txtAnswerMachineMessage->setText(read("BulkDial_AnswerMachine"));
    txtAnnounceMessage->setText(readOr("BulkDial_Announce", txtAnnounceMessage));
    txtPhoneNumberFile->setText(read("BulkDial_PhoneNumberFile"));
    txtPhonePrefix->setText(read("BulkDial_PhonePrefix"));
    txtRvsToPassToScript->setText(read("BulkDial_Rvs"));
    txtOnNotConnected->setText(read("BulkDial_OnNotConnected"));
    txtOptionsAppliedToCalls->setPlainText(read("BulkDial_OptionsAppliedToCalls"));
    txtAnswerTimeout->setText(readOr("BulkDial_AnswerTimeout", txtAnswerTimeout));
    txtInfo[3]->setText(readOr("BulkDial_CallRetries", txtInfo[3]));
    txtInfo[4]->setText(readOr("BulkDial_DelayBetweenRetries", txtInfo[4]));
    auto readTime = [&](const char* key, QDateTimeEdit* e) {
        const QString t = read(key).trimmed();
        if (t.isEmpty()) return;
        for (const char* f : {"H:mm", "H:mm:ss", "h:mm AP", "h:mm:ss AP"}) {
            const QTime v = QTime::fromString(t, QString::fromLatin1(f));
            if (v.isValid()) {
                e->setTime(v);
                return;
            }
        }
    };
    readTime("BulkDial_CallsStart", dtp[1]);
    readTime("BulkDial_CallsEnd", dtp[2]);
    const std::string days = ini_.GetIniString(kSection, "BulkDial_Days");
    for (int d = 1; d <= 7; ++d)
        chkDay[static_cast<std::size_t>(d)]->setChecked(days.find(kDayCodes[d]) != std::string::npos);
    std::int32_t priority = ini_.GetIniInt(kSection, "BulkDial_Priority");
    if (priority < 1) priority = 2;
    if (priority > levels) priority = levels;
    cmbPriority->setCurrentIndex(priority - 1);
    txtDncListFile->setText(read("BulkDial_DncList"));
    txtLineSelection->setText(read("BulkDial_LineSelection"));
}

void frmHVDialerMain::SetHvIni_HVDialerSettings() {
    auto write = [&](const char* key, const std::string& value) { ini_.SetIniString(kSection, key, value); };
    auto trimmed = [](const QLineEdit* e) { return TrimBlanks(Text(e)); };
    write("BulkDial_Script", trimmed(txtScriptToRun));
    write("BulkDial_AnswerMachine", trimmed(txtAnswerMachineMessage));
    write("BulkDial_Announce", trimmed(txtAnnounceMessage));
    write("BulkDial_PhoneNumberFile", trimmed(txtPhoneNumberFile));
    write("BulkDial_PhonePrefix", trimmed(txtPhonePrefix));
    write("BulkDial_Rvs", trimmed(txtRvsToPassToScript));
    write("BulkDial_OnNotConnected", trimmed(txtOnNotConnected));
    std::string options;
    for (char c : S(txtOptionsAppliedToCalls->toPlainText()))
        if (c != '\r' && c != '\n') options += c;
    write("BulkDial_OptionsAppliedToCalls", TrimBlanks(options));
    write("BulkDial_AnswerTimeout", trimmed(txtAnswerTimeout));
    write("BulkDial_CallRetries", trimmed(txtInfo[3]));
    write("BulkDial_DelayBetweenRetries", trimmed(txtInfo[4]));
    write("BulkDial_Priority", std::to_string(cmbPriority->currentIndex() + 1));
    write("BulkDial_DncList", trimmed(txtDncListFile));
    write("BulkDial_LineSelection", trimmed(txtLineSelection));
    write("BulkDial_CallsStart", S(dtp[1]->time().toString(QStringLiteral("HH:mm"))));
    write("BulkDial_CallsEnd", S(dtp[2]->time().toString(QStringLiteral("HH:mm"))));
    std::string days;
    for (int d = 1; d <= 7; ++d)
        if (chkDay[static_cast<std::size_t>(d)]->isChecked()) days += kDayCodes[d];
    write("BulkDial_Days", days);
}

// --- pickers -------------------------------------------------------------------

std::string frmHVDialerMain::SelectFile(int picker, const std::string& current) {
    static const char* const kFilters[3] = {"Sound Files & Scripts (.hvs .hvp .wav)|*.hvs; *.hvp; *.wav|",
                                            "Wave Files (*.wav)|*.wav|", "All Files (*.*)|*.*|"};
    static const char* const kTitles[3] = {"Select sound file or script", "Select sound file", "Select file"};
    hvcommon::FileDialogRequest req;
    req.title = kTitles[picker];
    req.filter = kFilters[picker];
    std::string& remembered = pickerFolders_[static_cast<std::size_t>(picker)];
    if (!remembered.empty()) {
        req.initialFolder = remembered;
    } else if (!TrimBlanks(current).empty() && fs::path(FsPathOf(TrimBlanks(current))).has_parent_path()) {
        req.initialFolder = fs::path(FsPathOf(TrimBlanks(current))).parent_path().string();
    } else {
        req.initialFolder = picker == 2 ? hvcommon::ProgramFolder() : hvcommon::ToFsPath("Scripts");
    }
    const std::string chosen = hvcommon::FileDialog(req);
    if (!chosen.empty()) remembered = fs::path(chosen).parent_path().string();
    return chosen;
}

void frmHVDialerMain::cmdSelect_Click(int index) {
    QLineEdit* boxes[5] = {txtScriptToRun, txtAnnounceMessage, txtAnswerMachineMessage, txtPhoneNumberFile,
                           txtDncListFile};
    QLineEdit* box = boxes[index];
    std::string chosen;
    if (index == 4) {
        hvcommon::FileDialogRequest req;
        req.title = "Do Not Call List";
        req.filter = "Halvern TextFile (*.txt)|*.txt";
        req.initialFolder = hvcommon::ToFsPath("Scripts");
        chosen = hvcommon::FileDialog(req);
    } else {
        const int picker = index == 1 ? 1 : index == 3 ? 2 : 0;
        chosen = SelectFile(picker, Text(box));
    }
    if (!chosen.empty()) box->setText(Q(chosen));
}

// --- status and trace ---------------------------------------------------------------

void frmHVDialerMain::ShowStatus(const std::string& title, const std::string& status, const std::string& detail) {
    const std::string* texts[3] = {&title, &status, &detail};
    for (std::size_t i = 0; i < 3; ++i)
        if (S(lblInfo[i]->text()) != *texts[i]) lblInfo[i]->setText(Q(*texts[i]));
    if (!title.empty() || !status.empty() || !detail.empty()) Trace(2, "info  " + title + " " + status + " " + detail);
    hvcommon::DoEvents();
}

void frmHVDialerMain::ShowStopped(const std::string& why) {
    ShowStatus("Stopped: " + why, "queued:" + std::to_string(QueuedTotal()),
               "rejected:" + std::to_string(RejectedTotal()));
}

void frmHVDialerMain::Trace(int level, const std::string& text) {
    log_.TraceLog(static_cast<std::int32_t>(level), 0, text);
}

numberloader::Hooks frmHVDialerMain::MakeHooks() {
    numberloader::Hooks h;
    h.showStatus = [this](const std::string& t, const std::string& s, const std::string& d) { ShowStatus(t, s, d); };
    h.trace = [this](int level, const std::string& text) { Trace(level, text); };
    h.message = [](const std::string& text) { hvcommon::MsgBox(text, hvcommon::vbOKOnly, ""); };
    return h;
}

std::mt19937_64 frmHVDialerMain::ShuffleGenerator() {
    ++shuffles_;
    if (shuffleSeed_) return std::mt19937_64(*shuffleSeed_ + shuffles_);
    return std::mt19937_64(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           (shuffles_ * 0x9E3779B97F4A7C15ULL));
}

// --- the load run ---------------------------------------------------------------------

std::int64_t frmHVDialerMain::QueuedTotal() const {
    return lNumberCount[File_Loaded] + lNumberCount[File_Expanded_Loaded] + lNumberCount[Text_Loaded] +
        lNumberCount[Text_Expanded_Loaded];
}

std::int64_t frmHVDialerMain::RejectedTotal() const {
    std::int64_t n = 0;
    for (int c = 0; c < kCounters; ++c)
        if (!IsLoaded(c)) n += lNumberCount[static_cast<std::size_t>(c)];
    return n;
}

bool frmHVDialerMain::ReadRunValues() {
    // The three numbers first: a run with a box that holds no whole number
    // is refused before anything is queued.
    struct Numeric {
        QLineEdit* box;
        const char* label;
        std::int16_t* out;
    };
    auto next = std::make_unique<RunValues>();
    hvcommon::CallQueRow& r = next->row;
    const Numeric numerics[3] = {{txtAnswerTimeout, "Answer timeout :", &r.AnswerTimeout},
                                 {txtInfo[3], "Call retries :", &r.CallRetriesLeft},
                                 {txtInfo[4], "Delay between retries :", &r.DelayBetweenRetries}};
    for (const Numeric& n : numerics) {
        try {
            *n.out = vbrt::CInt(std::string_view(Text(n.box)));
        } catch (const vbrt::VbError&) {
            hvcommon::MsgBox(std::string("\"") + n.label + "\" needs a whole number from -32768 to 32767.",
                             hvcommon::vbOKOnly, "");
            return false;
        }
    }
    next->prefix = TrimBlanks(Text(txtPhonePrefix));
    txtPhonePrefix->setText(Q(next->prefix));
    const QDateTime at = dtp[0]->dateTime();
    r.ActivateTime = hvcommon::QueueTimeFromParts(at.date().year(), at.date().month(), at.date().day(),
                                                  at.time().hour(), at.time().minute());
    r.DayTimeStart = static_cast<std::int16_t>(dtp[1]->time().hour() * 100 + dtp[1]->time().minute());
    r.DayTimeStop = static_cast<std::int16_t>(dtp[2]->time().hour() * 100 + dtp[2]->time().minute());
    for (int d = 1; d <= 7; ++d)
        if (chkDay[static_cast<std::size_t>(d)]->isChecked()) r.DaysCallAllowed += kDayCodes[d];
    const std::string lines = TrimBlanks(Text(txtLineSelection));
    r.LineSelection = lines.empty() ? ",," : ",," + lines + ",,";
    r.Priority = static_cast<std::int16_t>(cmbPriority->currentIndex() + 1);
    const std::string announce = TrimBlanks(Text(txtAnnounceMessage));
    r.AnnounceMessage = announce.empty() ? "NONE" : announce;
    const std::string script = TrimBlanks(Text(txtScriptToRun));
    r.Script = script.empty() ? "NONE" : script;
    const std::string machine = TrimBlanks(Text(txtAnswerMachineMessage));
    r.OnAnswerMachine = machine.empty() ? r.AnnounceMessage : machine;
    const std::string rv = TrimBlanks(Text(txtRvsToPassToScript));
    r.RV = rv.empty() ? "none" : rv;
    r.OnNotConnected = TrimBlanks(Text(txtOnNotConnected));
    std::string options = S(txtOptionsAppliedToCalls->toPlainText());
    // The box's line breaks are kept as CR LF.
    std::string crlf;
    for (char c : options) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    options = TrimBlanks(crlf);
    r.Options = options.empty() ? "none" : options;
    r.EscalationCalls = "none";
    next->randomize = chkRandomizeWithinRange->isChecked();
    run_ = std::move(next);
    return true;
}

bool frmHVDialerMain::RunChecks() {
    if (UpperCase(S(txtPhoneList->toPlainText())).find("XXXXXX") != std::string::npos) {
        hvcommon::MsgBox("Can only generate up to 100,000 numbers per batch.\r\n"
                         "Please use multiple batches to create more then 100,000 entries.",
                         hvcommon::vbOKOnly, "");
        return false;
    }
    if (TrimBlanks(Text(txtAnnounceMessage)).empty() && TrimBlanks(Text(txtScriptToRun)).empty()) {
        hvcommon::MsgBox("Need to specify the Script/Message to use when call is answered \r\n"
                         "or the Announce Message to play asking caller to accept call.",
                         hvcommon::vbOKOnly, "");
        return false;
    }
    return true;
}

// A load run: the settings saved, the checks, the queue opened, the
// do-not-call list, the number file, the text box, the summary. Each step
// that stops the run has said why.
void frmHVDialerMain::cmdStart_Click() {
    if (running_) return;
    running_ = true;
    cmdStart->setEnabled(false);
    struct Done {
        frmHVDialerMain* f;
        ~Done() {
            f->running_ = false;
            f->cmdStart->setEnabled(true);
        }
    } done{this};

    Trace(2, "init  saving dialer settings");
    SetHvIni_HVDialerSettings();
    if (!RunChecks()) return;
    if (!ReadRunValues()) return;
    // A run counts from nothing, also one that stops before its first number.
    strRejectedNumbers.clear();
    dialList_.Clear();
    lNumberCount.fill(0);
    pending_.fill(0);
    batchRows_ = 0;
    lastRejectedFile_.clear();

    if (!OpenQueueForRun()) return;
    if (!LoadDncListForRun()) return;
    const bool numberFileFound = LoadNumberFileForRun();
    if (!unloading_) LoadTextBoxForRun();
    (void)CommitPending();
    if (unloading_) return;
    queue_.Close();
    Trace(2, "db    database closed");
    FinishRun(numberFileFound);
}

bool frmHVDialerMain::OpenQueueForRun() {
    const std::string queuePath = hvcommon::DialQueue::DefaultPath();
    if (auto opened = queue_.Open(queuePath); !opened) {
        if (queue_.LastOpenFailure() == hvcommon::DialQueue::OpenFailure::Create)
            log_.TraceLogError(0, opened.error());
        else
            log_.TraceLogError(0, "DialList_Open OpenDatabase [" + opened.error() + "]");
        hvcommon::MsgBox("Error loading numbers to dial\r\nCould not open OutDialQue.mdb", hvcommon::vbOKOnly, "");
        ShowStopped("queue not opened");
        return false;
    }
    if (!queue_.ReplacedLayoutBackup().empty())
        log_.TraceLogError(0, "DialList_Open older queue layout set aside as " + queue_.ReplacedLayoutBackup());
    Trace(2, "db    database opened");
    return true;
}

bool frmHVDialerMain::LoadDncListForRun() {
    ShowStatus("Do Not Call List", "Loading...", "");
    const std::string dncName = TrimBlanks(Text(txtDncListFile));
    const std::string dncPath = dncName.empty() ? std::string() : FsPathOf(dncName);
    std::error_code ec;
    if (!dncName.empty() && !fs::is_regular_file(dncPath, ec)) {
        // A list that was named but cannot be read would let every number through.
        Trace(2, "dnc   Do No Call List file not found:" + dncPath);
        queue_.Close();
        hvcommon::MsgBox("Do Not Call List file not found:\r\n" + dncName + "\r\nNo numbers will be loaded.",
                         hvcommon::vbOKOnly, "");
        ShowStopped("no Do Not Call List");
        return false;
    }
    const std::int32_t dncCount = dnc_.Load(dncPath, MakeHooks());
    if (dncCount < 0) {
        queue_.Close();
        ShowStopped("Do Not Call List refused");
        return false;
    }
    ShowStatus("Do Not Call List", "Load Finished", std::to_string(dncCount));
    return true;
}

bool frmHVDialerMain::LoadNumberFileForRun() {
    const std::string fileName = TrimBlanks(Text(txtPhoneNumberFile));
    txtPhoneNumberFile->setText(Q(fileName));
    if (fileName.empty()) return true;
    const std::string filePath = FsPathOf(fileName);
    std::error_code ec;
    if (!fs::is_regular_file(filePath, ec)) {
        (void)CommitPending();
        hvcommon::MsgBox("File not found:\r\n" + fileName, hvcommon::vbOKOnly, "");
        return false;
    }
    dialList_.ReadFile(filePath, MakeHooks());
    Trace(2, "load  dial list array save to db start");
    ShowStatus("Loading File", "Database Insert", "");
    RunFilePass();
    Trace(2, "load  dial list array save to db end");
    return true;
}

void frmHVDialerMain::LoadTextBoxForRun() {
    Trace(2, "load  text box numbers start");
    ShowStatus("Text Box Numbers", "Loading...", "");
    std::string list = S(txtPhoneList->toPlainText());
    // The box's lines end with CR LF, as the list writer splits them.
    std::string crlf;
    for (char c : list) {
        if (c == '\r') continue;
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    if (run_->randomize) {
        (void)CommitPending();
        std::mt19937_64 rng = ShuffleGenerator();
        std::string shuffled = numberloader::GenerateRandomList(crlf, rng, MakeHooks());
        WriteToDatabasePhoneList_String(shuffled, Source::TextBox);
    } else {
        WriteToDatabasePhoneList_String(crlf, Source::TextBox);
    }
    Trace(2, "load  text box numbers end");
}

void frmHVDialerMain::FinishRun(bool numberFileFound) {
    if (RejectedTotal() > 0) WriteRejectedFile();
    // The text box is loaded without the number file, but the run did not
    // load what it was asked to: it does not end as finished.
    if (!numberFileFound)
        ShowStopped("file not found");
    else
        ShowStatus("Finished", "queued:" + std::to_string(QueuedTotal()),
                   "rejected:" + std::to_string(RejectedTotal()));
    for (int c = 0; c < kCounters; ++c)
        Trace(2,
              std::string(c < 6 ? "info  file  : " : "info  text  : ") +
                  std::to_string(lNumberCount[static_cast<std::size_t>(c)]) + kSummary[c]);
    Trace(2, "info  TOTAL : " + std::to_string(QueuedTotal()) + " loaded OK");
    Trace(2, "info  TOTAL : " + std::to_string(RejectedTotal()) + " rejected");
}

std::int16_t frmHVDialerMain::WriteToDatabasePhoneNumber(const std::string& number, Source source) {
    // The run's row with this number (no copy of the other values per row).
    hvcommon::CallQueRow& row = run_->row;
    row.PhoneNumber = number;
    if (!queue_.InBatch()) {
        if (auto b = queue_.BeginBatch(); !b) {
            Trace(2, "WriteToDatabase error " + b.error() + " (BEGIN)");
            return 3000;
        }
        batchStart_ = std::chrono::steady_clock::now();
    }
    if (auto r = queue_.Insert(row); !r) {
        Trace(2, "WriteToDatabase error " + r.error() + " (" + hvcommon::DialQueue::InsertText(row) + ")");
        const long n = queue_.LastErrorNumber();
        return static_cast<std::int16_t>(n != 0 ? n : 3000);
    }
    ++batchRows_;
    (void)source;
    return 0;
}

void frmHVDialerMain::Count(int counter) {
    ++lNumberCount[static_cast<std::size_t>(counter)];
    if (IsLoaded(counter)) {
        ++pending_[static_cast<std::size_t>(counter)];
        if (batchRows_ >= kBatchRows || std::chrono::steady_clock::now() - batchStart_ >= kBatchAge)
            (void)CommitPending();
    }
}

bool frmHVDialerMain::CommitPending() {
    if (!queue_.InBatch()) return true;
    const auto r = queue_.CommitBatch();
    if (!r) {
        // The batch's rows are not in the queue: they count as failed inserts.
        Trace(2, "WriteToDatabase error " + r.error() + " (COMMIT of " + std::to_string(batchRows_) + " rows)");
        queue_.RollbackBatch();
        for (int c = 0; c < kCounters; ++c) {
            const std::size_t i = static_cast<std::size_t>(c);
            if (!IsLoaded(c) || pending_[i] == 0) continue;
            lNumberCount[i] -= pending_[i];
            lNumberCount[i + 2] += pending_[i]; // the source's Rejected_Other
        }
    }
    pending_.fill(0);
    batchRows_ = 0;
    return r.ok();
}

void frmHVDialerMain::Progress(Source source) {
    const bool file = source == Source::File;
    const std::size_t base = file ? 0 : 6;
    const std::int64_t queued = lNumberCount[base + File_Loaded] + lNumberCount[base + File_Expanded_Loaded];
    const std::int64_t rejected = lNumberCount[base + File_Rejected_InDNCList] +
        lNumberCount[base + File_Rejected_Other] + lNumberCount[base + File_Expanded_Rejected_InDNCList] +
        lNumberCount[base + File_Expanded_Rejected_Other];
    ShowStatus(file ? "Loading File" : "Text Box Numbers", "queued:" + std::to_string(queued),
               "rejected:" + std::to_string(rejected));
    Trace(2,
          std::string(file ? "load  dial list array db insert progress: ok: "
                           : "load  text box numbers db insert progress: ok: ") +
              std::to_string(queued) + " rejected: " + std::to_string(rejected));
}

void frmHVDialerMain::RunFilePass() {
    std::vector<std::string>& lines = dialList_.Lines();
    for (std::size_t i = 0; i < lines.size() && !unloading_; ++i) {
        const std::string line = UpperCase(TrimBlanks(lines[i]));
        if (line.empty()) continue;
        if (line.find("XXXXXX") != std::string::npos) {
            Trace(3, "load  skipping [" + line + "] - 100000 number generating limit");
            strRejectedNumbers += line + "\r\n";
            Count(File_Rejected_Other);
        } else if (line.find('X') != std::string::npos) {
            std::string list = line;
            if (run_->randomize) {
                (void)CommitPending();
                std::mt19937_64 rng = ShuffleGenerator();
                std::string shuffled = numberloader::GenerateRandomList(list, rng, MakeHooks());
                WriteToDatabasePhoneList_String(shuffled, Source::File);
            } else {
                WriteToDatabasePhoneList_String(list, Source::File);
            }
        } else {
            const std::string number = WithoutDashes(line);
            const bool found = dnc_.Contains(number);
            if (!found) {
                lines[i].clear();
                const bool ok = WriteToDatabasePhoneNumber(run_->prefix + number, Source::File) == 0;
                Count(ok ? File_Loaded : File_Rejected_Other);
            } else {
                Count(File_Rejected_InDNCList);
            }
            const std::int64_t queued = lNumberCount[File_Loaded] + lNumberCount[File_Expanded_Loaded];
            const std::int64_t rejected = lNumberCount[File_Rejected_InDNCList] + lNumberCount[File_Rejected_Other] +
                lNumberCount[File_Expanded_Rejected_InDNCList] + lNumberCount[File_Expanded_Rejected_Other];
            if ((!found && queued % 100 == 0) || (found && rejected % 1000 == 0)) Progress(Source::File);
        }
        if ((i + 1) % 100 == 0) hvcommon::DoEvents();
    }
}

void frmHVDialerMain::WriteToDatabasePhoneList_String(std::string& list, Source source) {
    const bool file = source == Source::File;
    const int loaded = file ? File_Expanded_Loaded : Text_Expanded_Loaded;
    const int inDnc = file ? File_Expanded_Rejected_InDNCList : Text_Expanded_Rejected_InDNCList;
    const int other = file ? File_Expanded_Rejected_Other : Text_Expanded_Rejected_Other;
    const std::size_t base = file ? 0 : 6;
    // One line: a template is expanded into its numbers, each queued the
    // moment it is made (depth first, in ascending order).
    std::function<void(const std::string&)> one = [&](const std::string& raw) {
        if (unloading_) return;
        const std::string line = UpperCase(TrimBlanks(raw));
        if (line.empty()) return;
        const std::size_t x = line.find('X');
        if (x != std::string::npos) {
            const std::string before = line.substr(0, x);
            const std::string after = line.substr(x + 1, 100);
            for (char d = '0'; d <= '9' && !unloading_; ++d) one(before + d + after);
            return;
        }
        const std::string number = WithoutDashes(line);
        if (!dnc_.Contains(number)) {
            if (WriteToDatabasePhoneNumber(run_->prefix + number, source) == 0) {
                Count(loaded);
                if ((lNumberCount[base + File_Loaded] + lNumberCount[base + File_Expanded_Loaded]) % 100 == 0)
                    Progress(source);
            } else {
                Count(other);
            }
        } else {
            strRejectedNumbers += line + "\r\n";
            Count(inDnc);
            const std::int64_t rejected = lNumberCount[base + File_Rejected_InDNCList] +
                lNumberCount[base + File_Rejected_Other] + lNumberCount[base + File_Expanded_Rejected_InDNCList] +
                lNumberCount[base + File_Expanded_Rejected_Other];
            if (rejected % 1000 == 0) Progress(source);
        }
        hvcommon::DoEvents();
    };
    while (!list.empty() && !unloading_) one(numberloader::GetFirstLine(list));
    list.clear();
}

void frmHVDialerMain::WriteRejectedFile() {
    const hvcommon::VbDateParts t = hvcommon::VbDateToParts(hvcommon::Clock::Now());
    const std::string name = "data\\OutDial_Rejected_" + TwoDigits(t.month) + TwoDigits(t.day) + TwoDigits(t.hour) +
        TwoDigits(t.minute) + TwoDigits(t.second) + ".txt";
    std::string text;
    for (const std::string& line : dialList_.Lines())
        if (!TrimBlanks(line).empty()) text += line + "\r\n";
    text += strRejectedNumbers + "\r\n";
    for (int c = 0; c < kCounters; ++c)
        if (!IsLoaded(c))
            text += std::string(kCounterNames[c]) + "=" + std::to_string(lNumberCount[static_cast<std::size_t>(c)]) +
                "\r\n";
    const std::string path = hvcommon::ToFsPath(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out) {
        lastRejectedFile_ = path;
    } else {
        log_.TraceLogError(0, "OutDial_Rejected file could not be written: " + path);
    }
}
