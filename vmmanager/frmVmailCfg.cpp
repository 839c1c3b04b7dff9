#include "frmVmailCfg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QVBoxLayout>

#include <hvcommon/HelpWindow.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/Prompts.h>
#include <hvcommon/TraceWindow.h>
#include <hvcommon/VmTagText.h>
#include <hvcommon/WindowPlace.h>
#include <hvcommon/frmDebug.h>
#include <hvwin/Process.h>
#include <vbrt/Convert.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

// The version shown comes from the build (HV_VERSION_TEXT, major.minor.revision).
#ifndef HV_VERSION_TEXT
#error "HV_VERSION_TEXT is not defined for this program"
#endif

namespace vmmgr {

namespace {

using hvcommon::vbOKOnly;
using hvcommon::vbYes;
using hvcommon::vbYesNo;
using hvcommon::vbYesNoCancel;

// The txtNewVmb indexes of the box fields.
enum : int {
    kNumber = 0,
    kPin = 1,
    kComments = 2,
    kEmail = 3,
    kForwardTel = 4,
    kPagerTel = 5,
    kPagerMsg = 6,
    kGroups = 7,
    kRun = 8,
    kName = 9,
    kCopyTo = 10,
    kExt = 11,
};

constexpr int kMsgStatusNew = 0;
constexpr int kMsgStatusSaved = 1;
constexpr int kMsgStatusNone = 4;

// 11025 bytes of sound per second, whatever the file's format.
constexpr double kBytesPerSecond = 11025.0;

int Px(int twips) { return hvcommon::PxFromTwips(twips); }

// The window's stored place: its position only.
const hvcommon::WindowPlaceKeys kWindowPlace{"VmLeft", "VmTop"};

QString Q(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toLatin1().toStdString(); }

std::string TrimBlanks(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A 16-bit whole number of a text (halves to even); false when it is not a
// number or does not fit.
bool TextToInt16(const std::string& text, std::int16_t& out) {
    const std::optional<double> v = vbrt::toNumber(text);
    if (!v) return false;
    const double r = vbrt::roundHalfEven(*v);
    if (r < -32768.0 || r > 32767.0) return false;
    out = static_cast<std::int16_t>(r);
    return true;
}

// Minutes shown as hours with one decimal: the minutes divided by 6, a
// point before the quotient's last digit (15 -> 1.5, 7 -> .7).
std::string TenthsOfHours(std::int64_t minutes) {
    std::string q = std::to_string(minutes / 6);
    if (q.size() == 1) return "." + q;
    return q.substr(0, q.size() - 1) + "." + q.substr(q.size() - 1);
}

// Windows-style match of a file name: `?` one character, `*` any run;
// letters without regard to ASCII case.
bool WildMatch(const char* p, const char* s) {
    for (; *p; ++p) {
        if (*p == '*') {
            for (const char* t = s;; ++t) {
                if (WildMatch(p + 1, t)) return true;
                if (!*t) return false;
            }
        }
        if (!*s) return false;
        if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*s)))
            return false;
        ++s;
    }
    return *s == 0;
}

// The regular files of a folder whose names match the pattern, in name order.
std::vector<QFileInfo> MatchingFiles(const std::string& folder, const std::string& pattern) {
    std::vector<QFileInfo> out;
    const QDir dir(Q(folder));
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        if (WildMatch(pattern.c_str(), S(fi.fileName()).c_str())) out.push_back(fi);
    return out;
}

// "mmm dd, hh:nn:ss" in English month names.
std::string MessageDate(const QDateTime& t) {
    return S(QLocale(QLocale::English).toString(t, QStringLiteral("MMM dd, HH:mm:ss")));
}

QLabel* BuddyLabel(const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromLatin1(text));
    l->setBuddy(buddy);
    return l;
}

QTableWidgetItem* Cell(const std::string& text) {
    auto* item = new QTableWidgetItem(Q(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

} // namespace

frmVmailCfg::frmVmailCfg(VmServices services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
    if (!services_.playSound)
        services_.playSound = [](const std::string&, const std::string&, std::string* e) {
            if (e) *e = "No sound player was given.";
            return false;
        };
    if (!services_.startEditor)
        services_.startEditor = [](const std::vector<std::string>&, std::string* e) {
            if (e) *e = "no editor";
            return 0;
        };
    if (!services_.openHelp) services_.openHelp = [](const std::string&, int) {};
    if (!services_.freeBytes) services_.freeBytes = [](const std::string&) { return std::optional<std::uint64_t>(); };
    setObjectName("frmVmailCfg");
    BuildPages();
}

frmVmailCfg::~frmVmailCfg() = default;

std::string frmVmailCfg::Text(const QLineEdit& e) { return S(e.text()); }
std::string frmVmailCfg::Trimmed(const QLineEdit& e) const { return TrimBlanks(Text(e)); }

void frmVmailCfg::Trace(int level, const std::string& text) { log.TraceLog(level, 0, text); }

std::string frmVmailCfg::AppPath(const std::string& designPath) const { return hvcommon::ToFsPath(designPath); }
std::string frmVmailCfg::WelcPath(const std::string& name) const { return AppPath("data\\VmWelc\\" + name); }
std::string frmVmailCfg::SavePath(const std::string& name) const { return AppPath("data\\VmSave\\" + name); }

std::string frmVmailCfg::MsgCell(int row, int col) const {
    const QTableWidgetItem* it = gridMsgList.item(row - 1, col);
    return it ? S(it->text()) : std::string();
}
std::string frmVmailCfg::BoxCell(int row, int col) const {
    const QTableWidgetItem* it = gridVmbList.item(row - 1, col);
    return it ? S(it->text()) : std::string();
}
std::string frmVmailCfg::DistCell(int row, int col) const {
    const QTableWidgetItem* it = gridDistList.item(row - 1, col);
    return it ? S(it->text()) : std::string();
}

// --- layout -----------------------------------------------------------------

void frmVmailCfg::BuildPages() {
    resize(Px(9600), Px(7200));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(&SSTab1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(&cmdVmCfgHelp);
    buttons->addWidget(&cmdVmCfgExit);
    outer->addLayout(buttons);
    connect(&cmdVmCfgExit, &QPushButton::clicked, this, [this] { cmdVmCfgExit_Click(); });
    connect(&cmdVmCfgHelp, &QPushButton::clicked, this, [this] { cmdVmCfgHelp_Click(); });
    hvcommon::AddHelpKey(*this, [this] { cmdVmCfgHelp_Click(); });

    // The pages in tab order: "VMBs" (0) to "Misc" (6).
    BuildBoxesPage();
    BuildChangePage();
    BuildGlobalPage();
    BuildEmailPage();
    BuildFtpPage();
    BuildListsPage();
    BuildMiscPage();

    connect(&SSTab1, &QTabWidget::currentChanged, this, [this](int page) {
        const int left = previousPage_;
        previousPage_ = page;
        SSTab1_Click(left);
    });
}

// The boxes and the listed box's messages, with their buttons.
void frmVmailCfg::BuildBoxesPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    auto* boxesLabel = new QLabel("Voicemail Boxes:");
    boxesLabel->setBuddy(&gridVmbList);
    g->addWidget(boxesLabel, 0, 0);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(BuddyLabel("Count :", &lblMsgCount[2]));
    countRow->addWidget(&lblMsgCount[2]);
    countRow->addStretch();
    g->addLayout(countRow, 0, 1);
    g->addWidget(&gridVmbList, 1, 0, 1, 2);
    auto* boxButtons = new QVBoxLayout;
    for (QPushButton* b : {&cmdVmbModify, &cmdDeleteVmb, &cmdPlayIntro, &cmdRecIntro, &cmdStopPlay[0], &cmdPlayName,
                           &cmdRecName, &cmdStopPlay[2]})
        boxButtons->addWidget(b);
    boxButtons->addStretch();
    g->addLayout(boxButtons, 1, 2);
    auto* msgLabel = new QLabel("Voicemail Messages:");
    msgLabel->setBuddy(&gridMsgList);
    g->addWidget(msgLabel, 2, 0);
    auto* counts = new QHBoxLayout;
    counts->addWidget(BuddyLabel("New :", &lblMsgCount[0]));
    counts->addWidget(&lblMsgCount[0]);
    counts->addWidget(BuddyLabel("Saved :", &lblMsgCount[1]));
    counts->addWidget(&lblMsgCount[1]);
    counts->addStretch();
    g->addLayout(counts, 2, 1);
    g->addWidget(&gridMsgList, 3, 0, 1, 2);
    auto* msgButtons = new QVBoxLayout;
    for (QPushButton* b : {&cmdPlayMsg, &cmdStopPlay[1], &cmdRecMsg, &cmdDeleteMsg}) msgButtons->addWidget(b);
    msgButtons->addStretch();
    g->addLayout(msgButtons, 3, 2);
    SSTab1.addTab(page, "VMBs");

    cmdDeleteVmb.setToolTip("Delete voicemail box");
    cmdPlayIntro.setToolTip("Play the current welcoming message");
    cmdRecIntro.setToolTip("Record welcoming message");
    for (QPushButton& b : cmdStopPlay) {
        b.setText("Stop");
        b.setToolTip("Stop playing");
    }
    cmdPlayName.setToolTip("Play mailbox name");
    cmdRecName.setToolTip("Record mailbox name");
    cmdPlayMsg.setToolTip("Play message");
    cmdRecMsg.setToolTip("Record new message");
    cmdDeleteMsg.setToolTip("Delete message");
    for (QPushButton* b : {&cmdDeleteVmb, &cmdPlayIntro, &cmdRecIntro, &cmdStopPlay[0], &cmdStopPlay[1],
                           &cmdStopPlay[2], &cmdPlayName, &cmdRecName, &cmdPlayMsg, &cmdRecMsg, &cmdDeleteMsg})
        b->setAccessibleName(b->toolTip());

    connect(&cmdVmbModify, &QPushButton::clicked, this, [this] { cmdVmbModify_Click(); });
    connect(&cmdDeleteVmb, &QPushButton::clicked, this, [this] { cmdDeleteVmb_Click(); });
    connect(&cmdPlayIntro, &QPushButton::clicked, this, [this] { cmdPlayIntro_Click(); });
    connect(&cmdRecIntro, &QPushButton::clicked, this, [this] { cmdRecIntro_Click(); });
    connect(&cmdPlayName, &QPushButton::clicked, this, [this] { cmdPlayName_Click(); });
    connect(&cmdRecName, &QPushButton::clicked, this, [this] { cmdRecName_Click(); });
    for (int i = 0; i < 3; ++i)
        connect(&cmdStopPlay[i], &QPushButton::clicked, this, [this, i] { cmdStopPlay_Click(i); });
    connect(&cmdPlayMsg, &QPushButton::clicked, this, [this] { cmdPlayMsg_Click(); });
    connect(&cmdRecMsg, &QPushButton::clicked, this, [this] { cmdRecMsg_Click(); });
    connect(&cmdDeleteMsg, &QPushButton::clicked, this, [this] { cmdDeleteMsg_Click(); });
    connect(&gridVmbList, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (!filling_ && row != previousRow && row >= 0) gridVmbList_SelChange();
    });
    connect(&gridVmbList, &QTableWidget::cellDoubleClicked, this, [this](int, int) { gridVmbList_DblClick(); });
    connect(&gridMsgList, &QTableWidget::cellPressed, this, [this](int, int) { gridMsgList_MouseDown(); });
}

// The box edit page; leaving any of its fields stores the page.
void frmVmailCfg::BuildChangePage() {
    auto* page = new QWidget;
    auto* f = new QGridLayout(page);
    txtNewVmb[kPin].setEchoMode(QLineEdit::Password);
    txtNewVmb[kComments].hide(); // the Comments field is the multi-line txtComments
    txtComments.setTabChangesFocus(true);
    txtComments.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    int row = 0;
    f->addWidget(BuddyLabel("Number :", &txtNewVmb[kNumber]), row, 0);
    f->addWidget(&txtNewVmb[kNumber], row, 1);
    f->addWidget(&cmdAddThisVmbId, row, 2);
    f->addWidget(&cmdPrev, row, 3);
    f->addWidget(&cmdNext, row, 4);
    ++row;
    const std::pair<const char*, int> fields[] = {{"PIN :", kPin},
                                                  {"Name :", kName},
                                                  {"Ext :", kExt},
                                                  {"Groups  :", kGroups},
                                                  {"Forward tel :", kForwardTel},
                                                  {"Email :", kEmail},
                                                  {"Copy to :", kCopyTo},
                                                  {"Pager tel :", kPagerTel},
                                                  {"Pager msg :", kPagerMsg},
                                                  {"Run  :", kRun}};
    for (const auto& [label, index] : fields) {
        f->addWidget(BuddyLabel(label, &txtNewVmb[index]), row, 0);
        f->addWidget(&txtNewVmb[index], row, 1, 1, 4);
        ++row;
        if (index == kExt) {
            f->addWidget(BuddyLabel("Comments :", &txtComments), row, 0);
            f->addWidget(&txtComments, row, 1, 1, 4);
            ++row;
        }
    }
    f->addWidget(&chkDeleteAfterForward, row++, 1, 1, 4);
    f->addWidget(&chkUploadToFtp, row++, 1, 1, 4);
    SSTab1.addTab(page, "Change ");
    for (int i = 0; i < 12; ++i) txtNewVmb[i].installEventFilter(this);
    txtComments.installEventFilter(this);
    chkDeleteAfterForward.installEventFilter(this);
    chkUploadToFtp.installEventFilter(this);
    connect(&cmdAddThisVmbId, &QPushButton::clicked, this, [this] { cmdAddThisVmbId_Click(); });
    connect(&cmdPrev, &QPushButton::clicked, this, [this] { cmdPrev_Click(); });
    connect(&cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    cmdPrev.setAccessibleName("Previous mailbox");
    cmdNext.setAccessibleName("Next mailbox");
    cmdAddThisVmbId.setAccessibleName("Add mailbox");
}

// The message limits and the message statistics.
void frmVmailCfg::BuildGlobalPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    const char* labels[] = {"Minimum message length :", "Maximum message length :", "Default mailbox max store size :"};
    const char* units[] = {"seconds", "seconds", "minutes"};
    for (int i = 0; i < 3; ++i) {
        g->addWidget(BuddyLabel(labels[i], &Text1[i]), i, 0);
        g->addWidget(&Text1[i], i, 1);
        g->addWidget(new QLabel(units[i]), i, 2);
        Text1[i].installEventFilter(this);
    }
    g->addWidget(&cmdResetAllVmbToMinMaxSettings, 3, 1, 1, 2);
    const char* stats[] = {"New Messages :", "Saved Messages :", "Total Message Time :", "Space Remaining :"};
    for (int i = 0; i < 4; ++i) {
        txtStats[i].setReadOnly(true);
        g->addWidget(BuddyLabel(stats[i], &txtStats[i]), 4 + i, 0);
        g->addWidget(&txtStats[i], 4 + i, 1);
        if (i >= 2) g->addWidget(new QLabel("hours"), 4 + i, 2);
    }
    g->setRowStretch(8, 1);
    SSTab1.addTab(page, "Global ");
    // The button has no action of its own: taking the focus from a limit
    // box applies the limits to every box.
    cmdResetAllVmbToMinMaxSettings.setFocusPolicy(Qt::StrongFocus);
}

// The sender, the forward template and the two send gateways.
void frmVmailCfg::BuildEmailPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* from = new QGroupBox("From");
    auto* ff = new QFormLayout(from);
    ff->addRow(BuddyLabel("Email :", &txtFromEmailAddress), &txtFromEmailAddress);
    ff->addRow(BuddyLabel("Name :", &txtFromEmailName), &txtFromEmailName);
    v->addWidget(from);
    auto* tmpl = new QGroupBox(" Email Forward Message Template");
    auto* tf = new QFormLayout(tmpl);
    tf->addRow(BuddyLabel("Subject :", &txtEmailSubject), &txtEmailSubject);
    txtEmailBody.setTabChangesFocus(true);
    tf->addRow(BuddyLabel("Body :", &txtEmailBody), &txtEmailBody);
    v->addWidget(tmpl);
    struct Gw {
        QComboBox* combo;
        QLineEdit *host, *port, *login, *password;
        int labels[4];
        const char* caption;
    };
    const Gw gws[] = {
        {&cmbVmForwardMethod_1,
         &txtSmtpMailHost_1,
         &txtSmtpMailHostPort_1,
         &txtSmtpLoginName_1,
         &txtSmtpLoginPassword_1,
         {2, 6, 7, 8},
         "Email send method - Primary"},
        {&cmbVmForwardMethod_2,
         &txtSmtpMailHost_2,
         &txtSmtpMailHostPort_2,
         &txtSmtpLoginName_2,
         &txtSmtpLoginPassword_2,
         {0, 9, 10, 11},
         "Email send method - Backup"},
    };
    for (const Gw& gw : gws) {
        auto* p = new QWidget;
        auto* gf = new QFormLayout(p);
        gw.combo->setAccessibleName("Send method");
        gf->addRow(BuddyLabel("Method :", gw.combo), gw.combo);
        QLineEdit* edits[] = {gw.host, gw.port, gw.login, gw.password};
        const char* texts[] = {"Server :", "Port ( blank=default ) :", "Login :", "Password :"};
        for (int i = 0; i < 4; ++i) {
            QLabel& l = lblSmtpDesc[gw.labels[i]];
            l.setText(texts[i]);
            l.setBuddy(edits[i]);
            gf->addRow(&l, edits[i]);
        }
        gw.password->setEchoMode(QLineEdit::Password);
        SSTab2.addTab(p, gw.caption);
    }
    v->addWidget(&SSTab2);
    auto* rf = new QFormLayout;
    rf->addRow(BuddyLabel("Send retries :", &txtEmailSendRetries), &txtEmailSendRetries);
    rf->addRow(BuddyLabel("Retries delay (min) :", &txtEmailRetriesDelay), &txtEmailRetriesDelay);
    v->addLayout(rf);
    SSTab1.addTab(page, "Email ");
    connect(&cmbVmForwardMethod_1, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { cmbVmForwardMethod_1_Click(); });
    connect(&cmbVmForwardMethod_2, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { cmbVmForwardMethod_2_Click(); });
}

// The upload destination of recorded messages.
void frmVmailCfg::BuildFtpPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* box = new QGroupBox(" FTP Upload Destination");
    auto* f = new QFormLayout(box);
    auto* note = new QLabel("Recorded voicemail messages will be uploaded by FTP to the location specified below:");
    note->setWordWrap(true);
    f->addRow(note);
    f->addRow(BuddyLabel("Server :", &txtFtpServer), &txtFtpServer);
    f->addRow(BuddyLabel("Directory :", &txtFtpDir), &txtFtpDir);
    f->addRow(BuddyLabel("User :", &txtFtpUser), &txtFtpUser);
    txtFtpPassword.setEchoMode(QLineEdit::Password);
    f->addRow(BuddyLabel("Password :", &txtFtpPassword), &txtFtpPassword);
    v->addWidget(box);
    v->addStretch();
    SSTab1.addTab(page, "Ftp ");
}

// The distribution lists and the list edit fields.
void frmVmailCfg::BuildListsPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(BuddyLabel("Distribution Lists :", &gridDistList));
    v->addWidget(&gridDistList);
    auto* box = new QGroupBox(" Edit Distribution List");
    auto* f = new QFormLayout(box);
    f->addRow(BuddyLabel("ID Number :", &txtDistListId), &txtDistListId);
    f->addRow(BuddyLabel("Owner :", &txtDistListOwner), &txtDistListOwner);
    f->addRow(BuddyLabel("Members (comma delimited) :", &txtDistListMembers), &txtDistListMembers);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(&cmdAddThisDistList);
    b->addWidget(&cmdDeleteDistList);
    f->addRow(b);
    v->addWidget(box);
    SSTab1.addTab(page, "Lists ");
    cmdDeleteDistList.setToolTip("Delete Highlighted Distribution List");
    cmdDeleteDistList.setAccessibleName(cmdDeleteDistList.toolTip());
    cmdAddThisDistList.setAccessibleName("Add distribution list");
    connect(&gridDistList, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (!filling_ && row != previousRow && row >= 0) gridDistList_SelChange();
    });
    connect(&txtDistListOwner, &QLineEdit::textChanged, this, [this] { txtDistListOwner_Change(); });
    connect(&txtDistListMembers, &QLineEdit::textChanged, this, [this] { txtDistListMembers_Change(); });
    connect(&cmdAddThisDistList, &QPushButton::clicked, this, [this] { cmdAddThisDistList_Click(); });
    connect(&cmdDeleteDistList, &QPushButton::clicked, this, [this] { cmdDeleteDistList_Click(); });
}

// The dial-out lines, the command after a recording and the trace window.
void frmVmailCfg::BuildMiscPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* l1 = BuddyLabel("Lines on which Halvern is allowed to dial out to send pager alerts and deliver Voicemail "
                          "messages. Leaving this setting blank allows dialing on any available line.",
                          &txtLineSelection);
    l1->setWordWrap(true);
    v->addWidget(l1);
    v->addWidget(&txtLineSelection);
    auto* l2 = BuddyLabel("Command to run immediately after voicemail message recording is finished (for all "
                          "voicemail recordings) :",
                          &txtRunCommand);
    l2->setWordWrap(true);
    v->addWidget(l2);
    v->addWidget(&txtRunCommand);
    auto* b = new QHBoxLayout;
    b->addWidget(&cmdTraceLog);
    b->addStretch();
    v->addLayout(b);
    v->addStretch();
    SSTab1.addTab(page, "Misc");
    connect(&txtLineSelection, &QLineEdit::textChanged, this, [this] { txtLineSelection_Change(); });
    connect(&cmdTraceLog, &QPushButton::clicked, this, [this] { cmdTraceLog_Click(); });
}

bool frmVmailCfg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && loaded_ && !unloaded_) {
        for (int i = 0; i < 12; ++i)
            if (watched == &txtNewVmb[i]) txtNewVmb_LostFocus(i);
        if (watched == &txtComments) txtNewVmb_LostFocus(kComments);
        for (int i = 0; i < 3; ++i)
            if (watched == &Text1[i]) Text1_LostFocus(i);
        if (watched == &chkDeleteAfterForward) chkDeleteAfterForward_LostFocus();
        if (watched == &chkUploadToFtp) chkUploadToFtp_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void frmVmailCfg::SetUpGrids() {
    // Widths in twips, widened where this display's font needs more room for
    // the header or, in the message grid's Date column, for a date.
    auto setUp = [](QTableWidget& g, const std::vector<std::pair<QString, int>>& cols, int rest) {
        g.setWordWrap(false);
        g.setColumnCount(static_cast<int>(cols.size()));
        g.setRowCount(0);
        g.setEditTriggers(QAbstractItemView::NoEditTriggers);
        g.setSelectionBehavior(QAbstractItemView::SelectRows);
        g.verticalHeader()->hide();
        QStringList headers;
        for (const auto& c : cols) headers << c.first;
        g.setHorizontalHeaderLabels(headers);
        for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
            g.horizontalHeaderItem(i)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            if (cols[static_cast<std::size_t>(i)].second == 0)
                g.setColumnHidden(i, true);
            else if (i != rest)
                g.setColumnWidth(
                    i,
                    std::max(Px(cols[static_cast<std::size_t>(i)].second),
                             g.fontMetrics().horizontalAdvance(cols[static_cast<std::size_t>(i)].first) + 16));
        }
        g.horizontalHeader()->setSectionResizeMode(rest, QHeaderView::Stretch);
    };
    // The telephone and envelope symbols head the forward-mark columns.
    setUp(gridVmbList,
          {{"ID", 700},
           {"Name", 2500},
           {"Ext", -1},
           {QString(QChar(0x260E)), 320},
           {QString(QChar(0x2709)), 600},
           {"", 0}},
          2);
    gridVmbList.horizontalHeaderItem(3)->setToolTip("Forwarded by phone");
    gridVmbList.horizontalHeaderItem(4)->setToolTip("Forwarded by email");
    gridVmbList.setSelectionMode(QAbstractItemView::SingleSelection);
    gridVmbList.setAccessibleName("Voicemail Boxes");
    setUp(gridMsgList, {{"", 360}, {"Date", 1500}, {"Length", 700}, {"From", -1}, {"", 0}}, 3);
    gridMsgList.setColumnWidth(
        1, std::max(gridMsgList.columnWidth(1), gridMsgList.fontMetrics().horizontalAdvance("Mmm 00, 00:00:00") + 12));
    gridMsgList.setSelectionMode(QAbstractItemView::ContiguousSelection);
    gridMsgList.setAccessibleName("Voicemail Messages");
    setUp(gridDistList, {{"ID", 700}, {"Owner", 700}, {"Members", -1}, {"", 0}}, 2);
    gridDistList.setSelectionMode(QAbstractItemView::SingleSelection);
    gridDistList.setAccessibleName("Distribution Lists");
}

// --- start-up and end -------------------------------------------------------

void frmVmailCfg::Form_Load() {
    // 1-2: the window's place.
    registry_ = std::make_unique<hvcommon::CRegistry>();
    hvcommon::WindowPlace place; // without the key the window opens at its default place
    try {
        place = hvcommon::ReadWindowPlace(*registry_, kWindowPlace);
    } catch (const hvcommon::CRegistryError&) {}
    hvcommon::PutAt(*this, place, kWindowPlace);
    // 3-5: trace window, settings path, logging.
    traceWindow_ = hvcommon::TraceWindow::Attach(log);
    settings.SetIniPath();
    const std::int32_t level = settings.GetIniInt("Log", "VoicemailManager");
    log.iTraceLogLevel = static_cast<std::int16_t>(std::clamp<std::int32_t>(level, -32768, 32767));
    log.strLogFolder = hvcommon::ProgramFolder() + "\\log\\";
    log.strLogFileSuffix = "_hvVmm.txt";
    // 6-9.
    SetUpGrids();
    BtnsDisableVmb();
    BtnsDisableMsg();
    std::string version = HV_VERSION_TEXT;
    setWindowTitle(Q("Voicemail Manager v" + version));
    for (QComboBox* c : {&cmbVmForwardMethod_1, &cmbVmForwardMethod_2}) {
        const QSignalBlocker block(c);
        c->clear();
        c->addItem("MAPI - (Outlook 2000 etc. must be running)");
        c->addItem("SMTP - (Connect directly to mail server)");
        c->setCurrentIndex(-1);
    }
    // 10-13.
    LoadIniSettings_General();
    boxes.VmailLibInit();
    boxes.CompactBoxes();
    LoadIniSettings_Voicemail();
    FillSettingsPages();
    // 14.
    const MessageStats stats = GetMessageStats();
    txtStats[0].setText(QString::number(stats.newCount));
    txtStats[1].setText(QString::number(stats.savedCount));
    // 15: the box grid, its last box selected.
    SSTab1_Click(1);
    // 16.
    txtStats[2].setText(Q(TenthsOfHours(stats.totalMinutes)));
    txtStats[3].setText(Q(TenthsOfHours(static_cast<std::int64_t>(vbrt::roundHalfEven(stats.availableMinutes)))));
    // 17: the lists, the first one shown.
    {
        filling_ = true;
        gridDistList.setRowCount(0);
        for (std::int32_t i = 1; i <= boxes.DistListCount(); ++i) {
            const hvcommon::DistListRecord& l = boxes.DistListArray[static_cast<std::size_t>(i)];
            const int r = gridDistList.rowCount();
            gridDistList.insertRow(r);
            gridDistList.setItem(r, 0, Cell(l.Id));
            gridDistList.setItem(r, 1, Cell(l.ListOwner));
            gridDistList.setItem(r, 2, Cell(l.Members));
            gridDistList.setItem(r, 3, Cell(""));
        }
        filling_ = false;
        if (gridDistList.rowCount() > 0) SelectDistListRow(1);
    }
    loaded_ = true;
    boxListChanged = false;
}

void frmVmailCfg::LoadIniSettings_General() {
    settings.SetIniPath();
    recEditor = settings.GetIniString("PlayRecordConfig", "RecEditor");
    recEditorNamed_ = !recEditor.empty();
    if (recEditor.empty()) recEditor = "SNDREC32.EXE ";
    soundPlayer = settings.GetIniString("PlayRecordConfig", "Player");
    // A value that is not a 16-bit whole number keeps the built-in default.
    auto limit = [&](const char* key, std::int32_t def) {
        const std::string text = settings.GetIniString("Voicemail", key);
        std::int16_t v = 0;
        if (text.empty() || !TextToInt16(text, v)) {
            if (!text.empty()) Trace(0, "init  [Voicemail] " + std::string(key) + " is not a whole number: " + text);
            return def;
        }
        return static_cast<std::int32_t>(v);
    };
    recLengthMin = limit("RecLengthMin", 3);
    recLengthMax = limit("RecLengthMax", 300);
    vmbMaxSize = limit("VmbMaxSize", 60);
}

void frmVmailCfg::LoadIniSettings_Voicemail() {
    Trace(1, "init  Voicemail LoadIniSettings");
    txtRunCommand.setText(Q(settings.GetIniString("Voicemail", "RunCommandAfterRec")));
    txtLineSelection.setText(Q(settings.GetIniString("Voicemail", "ForwardVmLineSelection")));
    heldLineSelection = Text(txtLineSelection);
    forwardSubject_ = settings.GetIniStringEx("Voicemail", "ForwardVmEmailSubject", "Halvern Voicemail");
    // The body template: the system file, else the program folder's file,
    // else the key; a missing or unreadable file is passed over.
    emailBody_.clear();
    auto readWhole = [](const std::string& path, std::string& out) {
        if (!IsFile(path)) return false;
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::ostringstream s;
        s << in.rdbuf();
        out = s.str();
        return true;
    };
    const std::string systemBody = AppPath("system\\vm\\EmailForwardTemplate_body.txt");
    if (readWhole(systemBody, emailBody_)) Trace(1, "init  VmEmailBody_MainGlobalTemplate loaded from " + systemBody);
    if (emailBody_.empty()) {
        const std::string appBody = AppPath("VmEmailForwardBody.txt");
        if (readWhole(appBody, emailBody_)) Trace(1, "init  VmEmailBody_MainGlobalTemplate loaded from " + appBody);
    }
    if (emailBody_.empty()) {
        Trace(1, "init  VmEmailBody_MainGlobalTemplate loaded from HV.INI [Voicemail] ForwardVmEmailBody");
        emailBody_ = settings.GetIniString("Voicemail", "ForwardVmEmailBody");
    }
    // Four line breaks in a row are removed, left to right without overlap.
    const std::string four = "\r\n\r\n\r\n\r\n";
    for (std::size_t p = emailBody_.find(four); p != std::string::npos; p = emailBody_.find(four, p))
        emailBody_.erase(p, four.size());
    forwardFromAddress_ = settings.GetIniStringEx("Voicemail", "ForwardVmEmailFromAddress", "voicemail@localhost");
    forwardFromName_ = settings.GetIniStringEx("Voicemail", "ForwardVmEmailFromName", "Halvern Voicemail");
}

void frmVmailCfg::FillSettingsPages() {
    Text1[0].setText(QString::number(recLengthMin));
    Text1[1].setText(QString::number(recLengthMax));
    Text1[2].setText(QString::number(vmbMaxSize));
    txtEmailSubject.setText(Q(forwardSubject_));
    {
        // The box holds LF line ends.
        std::string shown;
        for (char c : emailBody_)
            if (c != '\r') shown += c;
        txtEmailBody.setPlainText(Q(shown));
    }
    txtFromEmailAddress.setText(Q(forwardFromAddress_));
    txtFromEmailName.setText(Q(forwardFromName_));
    struct Gw {
        const char* n;
        QComboBox* combo;
        QLineEdit *host, *port, *login, *password;
    };
    const Gw gws[] = {{"1", &cmbVmForwardMethod_1, &txtSmtpMailHost_1, &txtSmtpMailHostPort_1, &txtSmtpLoginName_1,
                       &txtSmtpLoginPassword_1},
                      {"2", &cmbVmForwardMethod_2, &txtSmtpMailHost_2, &txtSmtpMailHostPort_2, &txtSmtpLoginName_2,
                       &txtSmtpLoginPassword_2}};
    for (const Gw& gw : gws) {
        const std::string n = gw.n;
        std::string mech = settings.GetIniString("Voicemail", "ForwardVmEmailMechanism_" + n);
        std::transform(mech.begin(), mech.end(), mech.begin(), [](unsigned char c) { return std::toupper(c); });
        gw.combo->setCurrentIndex(mech == "MAPI" ? 0 : 1);
        gw.host->setText(Q(settings.GetIniString("Voicemail", "ForwardVmEmailServer_" + n)));
        const std::int32_t port = settings.GetIniInt("Voicemail", "ForwardVmEmailSmtpPort_" + n);
        gw.port->setText(port != 0 ? QString::number(port) : QString());
        gw.login->setText(Q(settings.GetIniString("Voicemail", "ForwardVmEmailSmtpLoginUsername_" + n)));
        gw.password->setText(Q(settings.GetIniString("Voicemail", "ForwardVmEmailSmtpLoginPassword_" + n)));
    }
    txtEmailSendRetries.setText(QString::number(settings.GetIniInt("Voicemail", "ForwardVmEmailSendRetries")));
    txtEmailRetriesDelay.setText(QString::number(settings.GetIniInt("Voicemail", "ForwardVmEmailRetriesDelay")));
    txtFtpServer.setText(Q(settings.GetIniString("Voicemail", "FtpServer")));
    txtFtpDir.setText(Q(settings.GetIniString("Voicemail", "FtpDir")));
    txtFtpUser.setText(Q(settings.GetIniString("Voicemail", "FtpUser")));
    txtFtpPassword.setText(Q(settings.GetIniString("Voicemail", "FtpPassword")));
}

void frmVmailCfg::closeEvent(QCloseEvent* event) {
    if (!unloaded_) {
        Form_QueryUnload();
        Form_Unload();
    }
    event->accept();
}

void frmVmailCfg::cmdVmCfgExit_Click() { close(); }

void frmVmailCfg::Form_QueryUnload() {
    // The help opens in another program, which the manager does not end.
    helpShown_ = false;
}

void frmVmailCfg::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    SaveVmSettings();
    if (traceWindow_) {
        if (hvcommon::frmDebug* w = traceWindow_->DebugWindow()) w->Unload();
        traceWindow_.reset();
    }
    try {
        if (!registry_) registry_ = std::make_unique<hvcommon::CRegistry>();
        hvcommon::WriteWindowPlace(*registry_, kWindowPlace, hvcommon::PlaceOf(*this));
    } catch (const hvcommon::CRegistryError& e) {
        Trace(0, std::string("vm    window position not stored: ") + e.what());
    }
    registry_.reset();
    hvcommon::FlushTraceLogs();
}

void frmVmailCfg::cmdVmCfgHelp_Click() {
    services_.openHelp(AppPath("hv.chm"), 1504);
    helpShown_ = true;
}

void frmVmailCfg::cmdTraceLog_Click() {
    if (!traceWindow_) traceWindow_ = hvcommon::TraceWindow::Attach(log);
    if (hvcommon::frmDebug* w = traceWindow_->DebugWindow()) {
        w->show();
        w->raise();
    }
}

// --- pages and settings -----------------------------------------------------

void frmVmailCfg::SSTab1_Click(int previousPage) {
    if (previousPage == 3) SaveEmailForwardSettings();
    if (SSTab1.currentIndex() == 0 && previousPage != 0) RefillBoxGrid();
}

void frmVmailCfg::RefillBoxGrid() {
    const std::int32_t bound = boxes.UBound();
    lblMsgCount[2].setText(QString::number(bound));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    filling_ = true;
    gridVmbList.setRowCount(0);
    filling_ = false;
    QCoreApplication::processEvents();
    filling_ = true;
    const QString check(QChar(0x2713));
    for (std::int32_t i = 1; i <= bound; ++i) {
        const hvcommon::VmbRecord& b = boxes.VmbLoadArray[static_cast<std::size_t>(i)];
        const int r = i - 1;
        gridVmbList.insertRow(r);
        gridVmbList.setItem(r, 0, Cell(b.Id));
        gridVmbList.setItem(r, 1, Cell(b.Name));
        gridVmbList.setItem(r, 2, Cell(b.Ext));
        gridVmbList.setItem(r, 3, Cell(b.PhoneForward.empty() ? "" : S(check)));
        gridVmbList.setItem(r, 4, Cell(b.EmailForward.empty() ? "" : S(check)));
        gridVmbList.item(r, 3)->setText(b.PhoneForward.empty() ? QString() : check);
        gridVmbList.item(r, 4)->setText(b.EmailForward.empty() ? QString() : check);
        gridVmbList.setItem(r, 5, Cell(""));
    }
    filling_ = false;
    QApplication::restoreOverrideCursor();
    // The last box is the selected one, with its messages listed.
    if (bound > 0) SelectBoxRow(bound);
}

void frmVmailCfg::SaveEmailForwardSettings() {
    settings.SetIniString("Voicemail", "ForwardVmEmailSubject", Text(txtEmailSubject));
    {
        // The box holds LF line ends; the file has CR LF.
        std::string body;
        for (char c : S(txtEmailBody.toPlainText())) {
            if (c == '\n') body += '\r';
            body += c;
        }
        body = TrimBlanks(body) + "\r\n";
        const std::string path = AppPath("system\\vm\\EmailForwardTemplate_body.txt");
        const std::string folder = path.substr(0, path.rfind('/'));
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << body;
        }
    }
    settings.SetIniString("Voicemail", "ForwardVmEmailFromAddress", Text(txtFromEmailAddress));
    settings.SetIniString("Voicemail", "ForwardVmEmailFromName", Text(txtFromEmailName));
    settings.SetIniString("Voicemail", "ForwardVmEmailMechanism_1",
                          cmbVmForwardMethod_1.currentIndex() == 0 ? "MAPI" : "SMTP");
    settings.SetIniString("Voicemail", "ForwardVmEmailServer_1", Text(txtSmtpMailHost_1));
    settings.SetIniString("Voicemail", "ForwardVmEmailSmtpPort_1", Text(txtSmtpMailHostPort_1));
    settings.SetIniString("Voicemail", "ForwardVmEmailSmtpLoginUsername_1", Text(txtSmtpLoginName_1));
    settings.SetIniString("Voicemail", "ForwardVmEmailSmtpLoginPassword_1", Text(txtSmtpLoginPassword_1));
    settings.SetIniString("Voicemail", "ForwardVmEmailMechanism_2",
                          cmbVmForwardMethod_2.currentIndex() == 0 ? "MAPI" : "SMTP");
    settings.SetIniString("Voicemail", "ForwardVmEmailServer_2", Text(txtSmtpMailHost_2));
    settings.SetIniString("Voicemail", "ForwardVmEmailSmtpPort_2", Text(txtSmtpMailHostPort_2));
    settings.SetIniString("Voicemail", "ForwardVmEmailSmtpLoginUsername_2", Text(txtSmtpLoginName_2));
    settings.SetIniString("Voicemail", "ForwardVmEmailSmtpLoginPassword_2", Text(txtSmtpLoginPassword_2));
    settings.SetIniString("Voicemail", "ForwardVmEmailSendRetries", Text(txtEmailSendRetries));
    settings.SetIniString("Voicemail", "ForwardVmEmailRetriesDelay", Text(txtEmailRetriesDelay));
}

bool frmVmailCfg::ConfirmOverwriteNewerList() {
    return hvcommon::MsgBox("The voicemail box list was changed by another program after it was opened here.\r\n"
                            "Replace it with the mailboxes and lists of this window?",
                            vbYesNo + hvcommon::vbQuestion + hvcommon::vbDefaultButton2, kTitle) == vbYes;
}

void frmVmailCfg::SaveVmSettings() {
    // The box list is written only when this window changed it; a file that
    // another program replaced meanwhile is overwritten only when the user says so.
    if (boxListChanged) {
        const hvcommon::VmSaveResult r = boxes.VmbLoadArraySaveXML([this] { return ConfirmOverwriteNewerList(); });
        if (r == hvcommon::VmSaveResult::Failed)
            hvcommon::MsgBox("The voicemail box list could not be saved.", vbOKOnly + hvcommon::vbExclamation, kTitle);
        if (r == hvcommon::VmSaveResult::Saved) boxListChanged = false;
    }
    SaveEmailForwardSettings();
    settings.SetIniString("Voicemail", "FtpServer", Trimmed(txtFtpServer));
    settings.SetIniString("Voicemail", "FtpDir", Trimmed(txtFtpDir));
    settings.SetIniString("Voicemail", "FtpUser", Trimmed(txtFtpUser));
    settings.SetIniString("Voicemail", "FtpPassword", Trimmed(txtFtpPassword));
    settings.SetIniString("Voicemail", "RunCommandAfterRec", Trimmed(txtRunCommand));
    settings.SetIniString("Voicemail", "ForwardVmLineSelection", TrimBlanks(heldLineSelection));
}

void frmVmailCfg::SetSmtpEnabled(int gateway, bool enabled) {
    if (gateway == 1) {
        for (QWidget* w : std::initializer_list<QWidget*>{&txtSmtpMailHost_1, &txtSmtpMailHostPort_1,
                                                          &txtSmtpLoginName_1, &txtSmtpLoginPassword_1, &lblSmtpDesc[2],
                                                          &lblSmtpDesc[6], &lblSmtpDesc[7], &lblSmtpDesc[8]})
            w->setEnabled(enabled);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{&txtSmtpMailHost_2, &txtSmtpMailHostPort_2,
                                                          &txtSmtpLoginName_2, &txtSmtpLoginPassword_2, &lblSmtpDesc[0],
                                                          &lblSmtpDesc[9], &lblSmtpDesc[10], &lblSmtpDesc[11]})
            w->setEnabled(enabled);
    }
}

void frmVmailCfg::cmbVmForwardMethod_1_Click() { SetSmtpEnabled(1, cmbVmForwardMethod_1.currentIndex() != 0); }
void frmVmailCfg::cmbVmForwardMethod_2_Click() { SetSmtpEnabled(2, cmbVmForwardMethod_2.currentIndex() != 0); }

void frmVmailCfg::Text1_LostFocus(int index) {
    if (index < 0 || index > 2) return;
    const std::string text = TrimBlanks(Text(Text1[index])).substr(0, index == 0 ? 4 : 7);
    std::int16_t n = 0;
    if (!TextToInt16(text, n)) n = 0;
    std::int32_t v = n;
    const char* key = "RecLengthMin";
    if (index == 0) {
        v = std::clamp(v, 1, 60);
        recLengthMin = v;
    } else if (index == 1) {
        if (v <= 0 || v > 18000) v = 18000;
        if (v < 2) v = 2;
        recLengthMax = v;
        key = "RecLengthMax";
    } else {
        if (v <= 0 || v > 30000) v = 30000;
        if (v < 10) v = 10;
        vmbMaxSize = v;
        key = "VmbMaxSize";
    }
    settings.SetIniString("Voicemail", key, std::to_string(v));
    Text1[index].setText(QString::number(v));
    ApplyMinMaxToAllVmb();
}

void frmVmailCfg::txtLineSelection_Change() { heldLineSelection = Text(txtLineSelection); }
void frmVmailCfg::chkDeleteAfterForward_LostFocus() { SaveCurrentVmb(0); }
void frmVmailCfg::chkUploadToFtp_LostFocus() { SaveCurrentVmb(0); }

// --- boxes ------------------------------------------------------------------

std::string frmVmailCfg::Text2VmbId(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

std::string frmVmailCfg::Text2VmbPin(const std::string& text) { return Text2VmbId(text).substr(0, 4); }

void frmVmailCfg::SaveCurrentVmb(int addIfMissing) {
    const std::string id = Text2VmbId(Text(txtNewVmb[kNumber]));
    std::string pin = Text2VmbPin(Text(txtNewVmb[kPin]));
    if (pin.empty()) pin = Text2VmbPin(settings.GetIniString("HvVmMgr", "DefaultPin"));
    if (id.empty()) return;
    std::int32_t idx = -1;
    if (addIfMissing == 0) {
        // A focus change stores the page only into the box it was loaded from,
        // and only while the Number field still names that box: another
        // number is stored by Add alone.
        if (iCurVmbIdx < 1 || iCurVmbIdx > boxes.UBound()) return;
        if (hvcommon::CompareNoCase(boxes.VmbLoadArray[static_cast<std::size_t>(iCurVmbIdx)].Id, id) != 0) return;
        idx = iCurVmbIdx;
    } else {
        idx = boxes.VmbFind(id);
    }
    const bool isNew = idx < 1;
    if (pin.empty()) {
        if (isNew) {
            hvcommon::MsgBox("Please enter a PIN for mailbox " + id + " (up to four digits).",
                             vbOKOnly + hvcommon::vbExclamation, kTitle);
            return;
        }
        // No PIN typed and no default PIN set: the box keeps its PIN.
        pin = boxes.VmbLoadArray[static_cast<std::size_t>(idx)].Pin;
    }
    if (isNew) {
        boxes.SetUBound(boxes.UBound() + 1);
        idx = boxes.UBound();
    }
    // Comments lose their line breaks; the field shows the result.
    std::string comments = S(txtComments.toPlainText());
    comments.erase(std::remove(comments.begin(), comments.end(), '\r'), comments.end());
    comments.erase(std::remove(comments.begin(), comments.end(), '\n'), comments.end());
    if (S(txtComments.toPlainText()) != comments) txtComments.setPlainText(Q(comments));

    hvcommon::VmbRecord& b = boxes.VmbLoadArray[static_cast<std::size_t>(idx)];
    const hvcommon::VmbRecord before = b;
    b.Id = id;
    b.Pin = pin;
    b.Name = Trimmed(txtNewVmb[kName]);
    b.Ext = Trimmed(txtNewVmb[kExt]);
    b.Groups = Trimmed(txtNewVmb[kGroups]);
    b.Description = TrimBlanks(comments);
    b.EmailForward = Trimmed(txtNewVmb[kEmail]);
    b.PhoneForward = Trimmed(txtNewVmb[kForwardTel]);
    b.PagerNumber = Trimmed(txtNewVmb[kPagerTel]);
    b.PagerMessage = Trimmed(txtNewVmb[kPagerMsg]);
    b.OnReceive = Trimmed(txtNewVmb[kRun]);
    b.CopyTo = Trimmed(txtNewVmb[kCopyTo]);
    b.FtpUpload = chkUploadToFtp.isChecked() ? 1 : 0;
    b.DeleteAfterForward = chkDeleteAfterForward.isChecked() ? 1 : 0;
    std::int32_t v = 0;
    if (hvcommon::TextToInt32(Text(Text1[0]), v)) b.MsgLenMin = v;
    b.MsgLenMin = std::clamp(b.MsgLenMin, 1, 600);
    if (hvcommon::TextToInt32(Text(Text1[1]), v)) b.MsgLenMax = v;
    b.MsgLenMax = std::clamp(b.MsgLenMax, 2, 36000);
    if (hvcommon::TextToInt32(Text(Text1[2]), v)) b.VmbMaxSize = v;
    b.VmbMaxSize = std::clamp(b.VmbMaxSize, 1, 999999);
    const auto fields = [](const hvcommon::VmbRecord& r) {
        return std::tie(r.Id, r.Pin, r.Name, r.Ext, r.Groups, r.Description, r.EmailForward, r.PhoneForward,
                        r.PagerNumber, r.PagerMessage, r.OnReceive, r.CopyTo, r.FtpUpload, r.DeleteAfterForward,
                        r.MsgLenMin, r.MsgLenMax, r.VmbMaxSize);
    };
    if (isNew || fields(before) != fields(b)) boxListChanged = true;
}

void frmVmailCfg::cmdAddThisVmbId_Click() { SaveCurrentVmb(1); }

void frmVmailCfg::txtNewVmb_LostFocus(int index) {
    if (index == kNumber) return;
    SaveCurrentVmb(0);
}

void frmVmailCfg::cmdVmbModify_Click() {
    const std::int32_t idx = boxes.VmbFind(sSelectedVmbId);
    if (idx <= 0 || sSelectedVmbId.empty()) {
        // An empty box list, or a box deleted since it was selected.
        hvcommon::MsgBox("Select a mailbox in the list to modify it.\r\n"
                         "A new mailbox is added on the \"Change \" page.",
                         vbOKOnly, kTitle);
        return;
    }
    const hvcommon::VmbRecord& b = boxes.VmbLoadArray[static_cast<std::size_t>(idx)];
    // The page's own focus-loss saves must not store into the box it held
    // before while its fields are filled.
    iCurVmbIdx = 0;
    txtNewVmb[kNumber].setText(Q(b.Id));
    txtNewVmb[kPin].setText(Q(b.Pin));
    txtNewVmb[kName].setText(Q(b.Name));
    txtNewVmb[kExt].setText(Q(b.Ext));
    txtComments.setPlainText(Q(b.Description));
    txtNewVmb[kEmail].setText(Q(b.EmailForward));
    txtNewVmb[kForwardTel].setText(Q(b.PhoneForward));
    txtNewVmb[kPagerTel].setText(Q(b.PagerNumber));
    txtNewVmb[kPagerMsg].setText(Q(b.PagerMessage));
    txtNewVmb[kGroups].setText(Q(b.Groups));
    txtNewVmb[kRun].setText(Q(b.OnReceive));
    txtNewVmb[kCopyTo].setText(Q(b.CopyTo));
    chkUploadToFtp.setChecked(b.FtpUpload != 0);
    chkDeleteAfterForward.setChecked(b.DeleteAfterForward != 0);
    SSTab1.setCurrentIndex(1);
    iCurVmbIdx = static_cast<std::int16_t>(idx);
}

void frmVmailCfg::gridVmbList_DblClick() { cmdVmbModify_Click(); }

void frmVmailCfg::cmdNext_Click() {
    const std::int32_t j = iCurVmbIdx + 1;
    if (j < 1 || j > boxes.UBound() || boxes.VmbLoadArray[static_cast<std::size_t>(j)].Id.empty()) return;
    sSelectedVmbId = boxes.VmbLoadArray[static_cast<std::size_t>(j)].Id;
    cmdVmbModify_Click();
}

void frmVmailCfg::cmdPrev_Click() {
    const std::int32_t j = iCurVmbIdx - 1;
    if (j < 1 || j > boxes.UBound() || boxes.VmbLoadArray[static_cast<std::size_t>(j)].Id.empty()) return;
    sSelectedVmbId = boxes.VmbLoadArray[static_cast<std::size_t>(j)].Id;
    cmdVmbModify_Click();
}

void frmVmailCfg::DeleteWithVox(const std::string& wavPath) {
    ::unlink(wavPath.c_str());
    if (wavPath.size() > 4 && hvcommon::CompareNoCase(wavPath.substr(wavPath.size() - 4), ".wav") == 0) {
        const std::string vox = wavPath.substr(0, wavPath.size() - 4) + ".vox";
        Trace(2, "vm    delete " + vox);
        ::unlink(vox.c_str());
    }
}

void frmVmailCfg::cmdDeleteVmb_Click() {
    // One identity for the whole delete: the box of the grid's current row.
    const int row = gridVmbList.currentRow() + 1;
    if (row < 1) return;
    const std::string id = BoxCell(row, 0);
    if (settings.GetIniInt("HvVmMgr", "ConfirmDelete") != 0) {
        if (hvcommon::MsgBox("Are you sure you want to delete mailbox " + id + " ?", vbYesNoCancel, kTitle) != vbYes)
            return;
    }
    const std::int32_t idx = id.empty() ? -1 : boxes.VmbFind(id);
    if (!id.empty()) DeleteWithVox(WelcPath(id + ".wav"));
    if (idx >= 1) {
        boxes.VmbLoadArray.erase(boxes.VmbLoadArray.begin() + idx);
        boxListChanged = true;
        if (iCurVmbIdx == idx)
            iCurVmbIdx = 0;
        else if (iCurVmbIdx > idx)
            --iCurVmbIdx;
    }
    lblMsgCount[2].setText(QString::number(boxes.UBound()));
    filling_ = true;
    gridVmbList.removeRow(row - 1);
    filling_ = false;
    // The selection moves to the row now in that place (or the one above).
    const int rows = gridVmbList.rowCount();
    if (rows > 0) {
        SelectBoxRow(std::min(row, rows));
    } else {
        sSelectedVmbId.clear();
        gridMsgList.setRowCount(0);
        lblMsgCount[0].clear();
        lblMsgCount[1].clear();
        BtnsDisableMsg();
    }
}

void frmVmailCfg::ApplyMinMaxToAllVmb() {
    if (boxes.UBound() < 1) return;
    std::int32_t v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) hvcommon::TextToInt32(Text(Text1[i]), v[i]);
    for (std::int32_t i = 1; i <= boxes.UBound(); ++i) {
        hvcommon::VmbRecord& b = boxes.VmbLoadArray[static_cast<std::size_t>(i)];
        if (b.MsgLenMin != v[0] || b.MsgLenMax != v[1] || b.VmbMaxSize != v[2]) boxListChanged = true;
        b.MsgLenMin = v[0];
        b.MsgLenMax = v[1];
        b.VmbMaxSize = v[2];
    }
    for (int i = 0; i < 3; ++i) Text1[i].setText(QString::number(v[i]));
}

void frmVmailCfg::BtnsDisableVmb() {
    for (QPushButton* b :
         {&cmdRecIntro, &cmdPlayIntro, &cmdStopPlay[0], &cmdDeleteVmb, &cmdRecName, &cmdPlayName, &cmdStopPlay[2]})
        b->setEnabled(false);
}
void frmVmailCfg::BtnsEnableVmb() {
    for (QPushButton* b :
         {&cmdRecIntro, &cmdPlayIntro, &cmdStopPlay[0], &cmdDeleteVmb, &cmdRecName, &cmdPlayName, &cmdStopPlay[2]})
        b->setEnabled(true);
}
void frmVmailCfg::BtnsDisableMsg() {
    for (QPushButton* b : {&cmdRecMsg, &cmdPlayMsg, &cmdStopPlay[1], &cmdDeleteMsg}) b->setEnabled(false);
}
void frmVmailCfg::BtnsEnableMsg() {
    for (QPushButton* b : {&cmdRecMsg, &cmdPlayMsg, &cmdStopPlay[1], &cmdDeleteMsg}) b->setEnabled(true);
}

// --- distribution lists -----------------------------------------------------

void frmVmailCfg::SelectBoxRow(int row) {
    gridVmbList.setCurrentCell(row - 1, 0);
    if (filling_) return;
    // setCurrentCell raises the handler only when the row changes.
    if (gridVmbList.currentRow() == row - 1 && sSelectedVmbId != BoxCell(row, 0)) gridVmbList_SelChange();
}

void frmVmailCfg::SelectDistListRow(int row) {
    const int before = gridDistList.currentRow();
    gridDistList.setCurrentCell(row - 1, 0);
    if (before == row - 1) gridDistList_SelChange();
}

void frmVmailCfg::gridDistList_SelChange() {
    const int row = gridDistList.currentRow() + 1;
    sSelectedDistListId = row >= 1 ? DistCell(row, 0) : std::string();
    ShowDistList();
}

void frmVmailCfg::ShowDistList() {
    const std::int32_t idx = boxes.DistListFind(sSelectedDistListId);
    if (idx > 0) {
        const hvcommon::DistListRecord& l = boxes.DistListArray[static_cast<std::size_t>(idx)];
        // Copied: the change handlers below may look at the table.
        const std::string id = l.Id, owner = l.ListOwner, members = l.Members;
        txtDistListId.setText(Q(id));
        txtDistListOwner.setText(Q(owner));
        txtDistListMembers.setText(Q(members));
    }
    iCurDistListIdx = idx;
    iCurDistListRow = gridDistList.currentRow() + 1;
}

void frmVmailCfg::txtDistListOwner_Change() {
    EditDistListField(1, txtDistListOwner, &hvcommon::DistListRecord::ListOwner);
}

void frmVmailCfg::txtDistListMembers_Change() {
    EditDistListField(2, txtDistListMembers, &hvcommon::DistListRecord::Members);
}

void frmVmailCfg::EditDistListField(int column, const QLineEdit& box, std::string hvcommon::DistListRecord::*field) {
    if (iCurDistListRow < 1 || iCurDistListRow > gridDistList.rowCount()) return;
    if (Text(txtDistListId) != DistCell(iCurDistListRow, 0)) return;
    gridDistList.item(iCurDistListRow - 1, column)->setText(box.text());
    if (iCurDistListIdx >= 1 && iCurDistListIdx <= boxes.DistListCount()) {
        std::string& value = boxes.DistListArray[static_cast<std::size_t>(iCurDistListIdx)].*field;
        if (value != Text(box)) boxListChanged = true;
        value = Text(box);
    }
}

void frmVmailCfg::cmdAddThisDistList_Click() {
    hvcommon::DistListRecord l{Trimmed(txtDistListId), Trimmed(txtDistListOwner), Trimmed(txtDistListMembers)};
    boxes.DistListArray.push_back(l);
    boxListChanged = true;
    filling_ = true;
    const int r = gridDistList.rowCount();
    gridDistList.insertRow(r);
    gridDistList.setItem(r, 0, Cell(l.Id));
    gridDistList.setItem(r, 1, Cell(l.ListOwner));
    gridDistList.setItem(r, 2, Cell(l.Members));
    gridDistList.setItem(r, 3, Cell(""));
    filling_ = false;
}

void frmVmailCfg::cmdDeleteDistList_Click() {
    if (settings.GetIniInt("HvVmMgr", "ConfirmDelete") != 0) {
        if (hvcommon::MsgBox("Are you sure you want to delete list " + sSelectedDistListId + " ?", vbYesNoCancel,
                             kTitle) != vbYes)
            return;
    }
    const int row = gridDistList.currentRow() + 1;
    if (row < 1) return;
    const std::int32_t idx = boxes.DistListFind(sSelectedDistListId);
    if (idx < 1) return;
    filling_ = true;
    gridDistList.removeRow(row - 1);
    filling_ = false;
    boxes.DistListArray[static_cast<std::size_t>(idx)] = hvcommon::DistListRecord{};
    boxListChanged = true;
    txtDistListId.clear();
    txtDistListOwner.clear();
    txtDistListMembers.clear();
    // The list fields and the rows below have moved: nothing stays attached.
    iCurDistListRow = 0;
    iCurDistListIdx = -1;
    sSelectedDistListId.clear();
}

// --- messages and greetings -------------------------------------------------

void frmVmailCfg::ShowNoMessagesRow() {
    gridMsgList.setRowCount(1);
    auto* item = Cell("No Messages");
    item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    item->setData(Qt::UserRole, kMsgStatusNone);
    gridMsgList.setItem(0, 0, item);
    for (int c = 1; c < 5; ++c) gridMsgList.setItem(0, c, Cell(""));
    gridMsgList.horizontalHeaderItem(0)->setText("");
    gridMsgList.setColumnWidth(0, Px(10000));
}

void frmVmailCfg::gridVmbList_SelChange() {
    gridMsgList.setRowCount(0);
    const int row = gridVmbList.currentRow() + 1;
    const std::string id = row >= 1 ? BoxCell(row, 0) : std::string();
    const std::string folder = AppPath("data\\VmSave\\");
    const std::string pattern = id + "_??????????_?_*.wav";
    Trace(1, "List VM msgs for VMB " + id + " using " + folder + pattern);
    lblMsgCount[0].clear();
    lblMsgCount[1].clear();
    BtnsEnableVmb();
    if (!Exists(WelcPath(id + ".wav"))) {
        cmdPlayIntro.setEnabled(false);
        cmdStopPlay[0].setEnabled(false);
    }
    if (!Exists(WelcPath(id + "_name.wav"))) {
        cmdPlayName.setEnabled(false);
        cmdStopPlay[2].setEnabled(false);
    }
    sSelectedVmbId = id;
    iLastMsgRow = -1;
    const std::vector<QFileInfo> files = id.empty() ? std::vector<QFileInfo>() : MatchingFiles(folder, pattern);
    if (files.empty()) {
        ShowNoMessagesRow();
        BtnsDisableMsg();
        cmdRecMsg.setEnabled(!id.empty());
        Trace(1, "List VM msgs for VMB " + id + " end (.)");
        return;
    }
    gridMsgList.horizontalHeaderItem(0)->setText("");
    gridMsgList.setColumnWidth(0, Px(360));
    BtnsEnableMsg();
    gridMsgList.setUpdatesEnabled(false);
    int count = 0, newCount = 0, savedCount = 0;
    for (const QFileInfo& fi : files) {
        const std::string name = S(fi.fileName());
        Trace(1, "find vmmsg " + name);
        ++count;
        const std::string date = MessageDate(fi.lastModified());
        const auto seconds =
            static_cast<std::int64_t>(vbrt::roundHalfEven(static_cast<double>(fi.size()) / kBytesPerSecond));
        std::string secs = std::to_string(seconds % 60);
        if (secs.size() == 1) secs = "0" + secs;
        const std::string length = std::to_string(seconds / 60) + ":" + secs;
        std::string flag, caller;
        hvcommon::VmMsgFileNameParse(name, flag, caller);
        const int r = count - 1;
        gridMsgList.insertRow(r);
        gridMsgList.setItem(r, 0, Cell(""));
        gridMsgList.setItem(r, 1, Cell(date));
        gridMsgList.setItem(r, 2, Cell(length));
        gridMsgList.setItem(r, 3, Cell(caller));
        gridMsgList.setItem(r, 4, Cell(name));
        Trace(1, "add  vmmsg " + name + ", " + date + ", " + length + ", " + caller);
        QTableWidgetItem* status = gridMsgList.item(r, 0);
        const bool isNew = flag == "1";
        status->setIcon(style()->standardIcon(isNew ? QStyle::SP_FileIcon : QStyle::SP_DialogSaveButton));
        status->setData(Qt::UserRole, isNew ? kMsgStatusNew : kMsgStatusSaved);
        status->setToolTip(isNew ? "New" : "Saved");
        status->setData(Qt::AccessibleTextRole, isNew ? "New" : "Saved");
        (isNew ? newCount : savedCount)++;
    }
    gridMsgList.setUpdatesEnabled(true);
    Trace(1, "List VM msgs for VMB " + id + " end (" + std::to_string(count) + ")");
    gridMsgList.setEnabled(true);
    lblMsgCount[0].setText(QString::number(newCount));
    lblMsgCount[1].setText(QString::number(savedCount));
    gridMsgList.setCurrentCell(0, 1);
}

void frmVmailCfg::SelectMessageRows(int first, int last) {
    gridMsgList.clearSelection();
    gridMsgList.setCurrentCell(first - 1, 0, QItemSelectionModel::NoUpdate);
    gridMsgList.setRangeSelected(QTableWidgetSelectionRange(std::min(first, last) - 1, 0, std::max(first, last) - 1, 4),
                                 true);
    gridMsgList_MouseDown();
}

void frmVmailCfg::gridMsgList_MouseDown() {
    const int row = gridMsgList.currentRow() + 1;
    if (iLastMsgRow == row) return;
    if (row < 1 || MsgCell(row, 4).empty()) return;
    iLastMsgRow = static_cast<std::int16_t>(row);
    BtnsEnableMsg();
}

void frmVmailCfg::cmdPlayMsg_Click() {
    const int row = gridMsgList.currentRow() + 1;
    const std::string file = row >= 1 ? MsgCell(row, 4) : std::string();
    const std::string path = SavePath(file);
    if (!file.empty() && IsFile(path))
        PlaySoundFile(path);
    else
        hvcommon::MsgBox("Message could not be found " + file, vbOKOnly);
}

void frmVmailCfg::PlaySoundFile(const std::string& path) {
    std::string error;
    if (services_.playSound(soundPlayer, path, &error)) return;
    hvcommon::MsgBox("Could not play " + path + "\r\n" + error +
                         "\r\nPlease edit HV.INI section: [PlayRecordConfig] entry: Player",
                     vbOKOnly, kTitle);
}

// Stopping plays a short silence over what plays; without a player nothing
// plays, so there is nothing to say.
void frmVmailCfg::cmdStopPlay_Click(int) {
    std::string error;
    (void)services_.playSound(soundPlayer, AppPath("system\\pcm8kHz16m.wav"), &error);
}

void frmVmailCfg::cmdDeleteMsg_Click() {
    const int current = gridMsgList.currentRow() + 1;
    if (current < 1) return;
    int selEnd = current;
    for (const QTableWidgetSelectionRange& r : gridMsgList.selectedRanges()) {
        if (r.topRow() + 1 < current) selEnd = r.topRow() + 1;
        if (r.bottomRow() + 1 > current) selEnd = r.bottomRow() + 1;
    }
    const int first = std::min(current, selEnd), last = std::max(current, selEnd);
    for (int n = 0; n < last - first + 1; ++n) {
        if (first > gridMsgList.rowCount()) break;
        const std::string file = MsgCell(first, 4);
        if (file.empty()) break; // the "No Messages" row
        const std::string path = SavePath(file);
        if (gridMsgList.rowCount() > 1) {
            gridMsgList.removeRow(first - 1);
        } else {
            ShowNoMessagesRow();
            BtnsDisableMsg();
        }
        const std::string vox = path.size() > 4 ? path.substr(0, path.size() - 4) + ".vox" : std::string();
        const bool voxExisted = !vox.empty() && Exists(vox);
        DeleteWithVox(path);
        if (Exists(path) || (voxExisted && Exists(vox)))
            hvcommon::MsgBox("Could not delete voicemail message.\r\nPlease check that the file is not used by any "
                             "other application",
                             vbOKOnly, kTitle);
    }
    iLastMsgRow = -1;
}

void frmVmailCfg::cmdRecMsg_Click() {
    if (sSelectedVmbId.empty()) return;
    SeedWavAndEdit(SavePath(hvcommon::VmMsgFileNameNew(sSelectedVmbId, 1000, "")));
}

void frmVmailCfg::cmdPlayIntro_Click() { PlayGreeting(sSelectedVmbId + ".wav"); }

void frmVmailCfg::cmdRecIntro_Click() {
    if (sSelectedVmbId.empty()) return;
    SeedWavAndEdit(WelcPath(sSelectedVmbId + ".wav"));
}

void frmVmailCfg::cmdPlayName_Click() { PlayGreeting(sSelectedVmbId + "_name.wav"); }

void frmVmailCfg::PlayGreeting(const std::string& fileName) {
    const std::string path = WelcPath(fileName);
    if (!sSelectedVmbId.empty() && IsFile(path))
        PlaySoundFile(path);
    else
        hvcommon::MsgBox("No welcome message recorded for mailbox " + sSelectedVmbId, vbOKOnly);
}

void frmVmailCfg::cmdRecName_Click() {
    if (sSelectedVmbId.empty()) return;
    SeedWavAndEdit(WelcPath(sSelectedVmbId + "_name.wav"));
    cmdPlayName.setEnabled(true);
    cmdStopPlay[2].setEnabled(true);
}

void frmVmailCfg::SeedWavAndEdit(const std::string& wavToEdit) {
    const std::string device = settings.GetIniString("TapiDevice1", "Name");
    std::string seed;
    if (device.find("dxxxB") != std::string::npos || device.find("dtiB") != std::string::npos) {
        seed = AppPath("system\\pcm11kHz8m.wav");
        Trace(1, "Start Sound Recorder for " + wavToEdit + " (PCM 11kHz 8bit Mono)");
    } else {
        seed = AppPath("system\\pcm8kHz16m.wav");
        Trace(1, "Start Sound Recorder for " + wavToEdit + " (PCM 8kHz 16bit Mono)");
    }
    if (!Exists(wavToEdit)) {
        hvcommon::EnsureFolder(wavToEdit.substr(0, wavToEdit.rfind('/')));
        std::ifstream in(seed, std::ios::binary);
        if (in) {
            std::ofstream out(wavToEdit, std::ios::binary);
            out << in.rdbuf();
        }
    }
    // The editor's own command line, then the file as one more argument: a
    // path with blanks stays one argument, and no shell sees it.
    std::vector<std::string> argv = hvwin::SplitCommandLine(recEditor);
    std::string error;
    int pid = 0;
    if (!argv.empty()) {
        argv.push_back(wavToEdit);
        pid = services_.startEditor(argv, &error);
    }
    if (pid <= 0) {
        std::string text =
            "Could not find " + recEditor + "\r\nPlease edit HV.INI section: [PlayRecordConfig] entry: RecEditor";
        // Without the entry the editor is the built-in name, which is not a
        // program of this system.
        if (!recEditorNamed_)
            text += "\r\nNo recording editor is named there yet: name a sound recording program installed here.";
        hvcommon::MsgBox(text, vbOKOnly);
    }
}

MessageStats frmVmailCfg::GetMessageStats() {
    MessageStats s;
    double totalSeconds = 0;
    for (const QFileInfo& fi : MatchingFiles(AppPath("data\\VmSave\\"), "*.wav")) {
        totalSeconds = vbrt::roundHalfEven(static_cast<double>(fi.size()) / kBytesPerSecond + totalSeconds);
        std::string flag, caller;
        hvcommon::VmMsgFileNameParse(S(fi.fileName()), flag, caller);
        (flag == "1" ? s.newCount : s.savedCount)++;
    }
    s.totalMinutes = static_cast<std::int32_t>(vbrt::roundHalfEven(totalSeconds / 60.0));
    std::string folder = hvcommon::ProgramFolder();
    const std::optional<std::uint64_t> free = services_.freeBytes(folder);
    s.availableMinutes = free ? std::round(static_cast<double>(*free) / 661500.0 * 10000.0) / 10000.0 : 0.0;
    return s;
}

} // namespace vmmgr
