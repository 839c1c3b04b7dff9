/*
 * Builds the engine's main window, brings the engine up in numbered steps and takes it down again
 * before ending the process. The shared state is the HvEngine object: the constructor makes it
 * point back at this window, and the steps and click handlers read and change its records. Line
 * states reach the screen through gridMainStatus, whose change callback makes a Qt model tell the
 * table view what to read again. Selecting a row sets iSelectedDevice, which the configuration
 * frame's handlers use to find the record they change. Layout works on fields in twips that
 * ApplyGeometry turns into widget sizes. The order of the steps matters, since later ones use the
 * log, folders, settings and hardware that earlier ones set up.
 */
#include "line/ProcGuard.h"
#include <engine/frmMainStatus.h>

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableView>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

#include "dialout/DialListLib.h"
#include "dispatch/modHangup.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include "line/LineCodes.h"
#include "links/modPbxCti.h"
#include "links/modStatusLink.h"
#include "startup/modScriptReload.h"
#include "startup/modXmlConfig.h"
#include "voicemail/VmailLib.h"
#include "voicemail/modEmailDbQue.h"
#include <engine/CommandLink.h>
#include <engine/HvEngine.h>
#include <hvcommon/CRegistry.h>
#include <hvcommon/Help.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvEvents.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/HvsLogHooks.h>
#include <hvcommon/WindowPlace.h>
#include <hvcommon/frmAbout.h>
#include <hvcommon/modCommon.h>
#include <hvdb/Dao.h>
#include <hvdde/Dde.h>
#include <hvtts/ReduVoda.h>
#include <hvwin/Process.h>
#include <hvwin/Shell.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

// The version shown comes from the build (HV_VERSION_TEXT, major.minor.revision).
#ifndef HV_VERSION_TEXT
#error "HV_VERSION_TEXT is not defined for this program"
#endif

namespace engine {

using hvcommon::kTwipsPerPixel;
using hvcommon::RectFromTwips;

namespace {

const char* const kDashes = "      ---------------------------------------------------";
// The pixel height of a table row in BuildGrid and the height of the long list in mnuTools_Click
// are both worked out from this value, so a change here moves both.
constexpr int kGridCellHeight = 240; // twips
// The window's stored place: its position only (its size follows the view).
const hvcommon::WindowPlaceKeys kWindowPlace{"HvLeft", "HvTop"};

} // namespace

// The grid's texts as a table: rows 1 to n of the grid are the table's rows,
// row 0 (the heading) its column headers.
class MainStatusGridModel : public QAbstractTableModel {
public:
    // The model keeps a reference and no copy of the texts, so the grid has to outlive it and a
    // changed text needs nothing more than a notice through Changed.
    explicit MainStatusGridModel(MainStatusGrid& grid) : grid_(grid) {}
    // Rows() counts the heading, so a grid of 5 rows gives a table of 4. A valid parent gets 0
    // because a flat table has no child rows, which is what Qt expects of a table model.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : grid_.Rows() - 1; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    // Table row 0 is grid row 1, hence the shift by one. Roles other than the display text get an
    // empty value, which leaves fonts, colours and alignment to the view.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return QString::fromStdString(grid_.TextMatrix(index.row() + 1, index.column()));
    }
    // Column headings come from grid row 0. Vertical headings get nothing, and BuildGrid hides
    // that header.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        return QString::fromStdString(grid_.TextMatrix(0, section));
    }
    // Turns a change in grid coordinates into the matching Qt signal: a negative row means the
    // whole table, row 0 a heading, a higher row a single cell.
    void Changed(int row, int col) {
        if (row < 0) {
            // The pair encloses no change of its own. It makes the view drop what it knows and ask
            // again for the row count and the texts, which a signal for one cell would not do when
            // rows were added.
            beginResetModel();
            endResetModel();
        } else if (row == 0) {
            headerDataChanged(Qt::Horizontal, col, col);
        } else {
            // Grid row 3 is table row 2. The same cell is given as both corners, so the view
            // repaints just that one.
            const QModelIndex cell = index(row - 1, col);
            dataChanged(cell, cell);
        }
    }

private:
    MainStatusGrid& grid_;
};

// Binds the timers to their handlers. The five call-flow timers get their working interval and
// enabled state later, in StartCallFlowTimers, and PostLoadSetup shortens the one for
// timerCleanup.
frmMainStatus::frmMainStatus(HvEngine& engine)
    : timer200ms(0, true, [this] { timer200ms_Timer(); }),
      timerVoicemailForwards(0, true, [this] { timerVoicemailForwards_Timer(); }),
      timerClkBoy(0, true, [this] { timerClkBoy_Timer(); }),
      timerStartDueDials(0, true, [this] { timerStartDueDials_Timer(); }),
      timerCheckHvSendEmailQue(0, true, [this] { timerCheckHvSendEmailQue_Timer(); }),
      timerCheckCtiMsgQue(0, false, [this] { timerCheckCtiMsgQue_Timer(); }),
      timerADOConnectComplete(0, false, [this] { timerADOConnectComplete_Timer(); }),
      timerADOFetchComplete(0, false, [this] { timerADOFetchComplete_Timer(); }),
      timerCleanup(30000, true, [this] { timerCleanup_Timer(); }), timerPing(0, true, [this] { timerPing_Timer(); }),
      timerUnloadMe(4000, false, [this] { timerUnloadMe_Timer(); }),
      timerAlivePing(0, false, [this] { timerAlivePing_Timer(); }), e_(engine) {
    // The engine holds plain pointers to this window, as its main form and as its line display.
    // The destructor takes them back.
    e_.frmMain = this;
    e_.display = this;
    // The manual's engine page: at the topic's section for a topic command
    // (15), at its top for the contents and the index; the page is always
    // shown, by the desktop or in the program's own help window.
    htmlHelp = [](const std::string&, int command, int topic) -> std::int32_t {
        hvcommon::ShowHelp(hvcommon::HelpBook::Engine, command == 15 ? topic : 0);
        return 1;
    };
    startProgram = [](const std::vector<std::string>& argv, int windowStyle) {
        return hvwin::StartProcess(argv, windowStyle).value_or(0);
    };
    trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    ddeApplication = hvcommon::ExecutableName();
    // Cuts the extension from the program's name for use as the DDE application name: "Engine.exe"
    // becomes "Engine". A name whose only dot is its first character is kept whole, since cutting
    // there would leave nothing.
    if (const size_t dot = ddeApplication.rfind('.'); dot != std::string::npos && dot > 0) ddeApplication.erase(dot);
    BuildControls();
}

// The row is a grid row, so the first device is row 1; row 0 would overwrite the "State" heading.
// Setting the text is enough, as the grid's callback passes the change on to the view.
void frmMainStatus::ShowLineStatus(std::int32_t row, const std::string& text) {
    gridMainStatus.SetTextMatrix(row, 1, text);
}

// The caption itself is the flag: code that starts an exit has to set exactly this text, and
// changing the caption to something else afterwards makes the answer false again.
bool frmMainStatus::Exiting() const { return Caption == "Exiting..."; }

// Shortens the interval of timerUnloadMe from the 4000 of the constructor to 100 and switches it
// on. The rest of the exit happens in the timer's handler, so the caller gets control back first.
void frmMainStatus::StartStagedExit() {
    timerUnloadMe.SetInterval(100);
    timerUnloadMe.SetEnabled(true);
}

frmMainStatus::~frmMainStatus() {
    // Cleared only while they still point here, so that a window made later for the same engine
    // keeps its place.
    if (e_.frmMain == this) e_.frmMain = nullptr;
    if (e_.display == this) e_.display = nullptr;
    // The callback uses gridModel_ and gridView, so it is taken off before the members are
    // destroyed; a grid change during destruction would otherwise reach objects that are gone.
    gridMainStatus.onChanged = nullptr;
    ddeTopic_.reset();
    trayIcon_.reset();
    // Closing the descriptor gives up the instance lock taken in CheckSingleInstance. A negative
    // value means there is no open descriptor to close.
    if (lockFd_ >= 0) ::close(lockFd_);
}

namespace {

QAction* AddItem(QMenu* menu, const char* caption, const QKeySequence& shortcut = {}) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    return a;
}

} // namespace

// The order counts: the menu bar comes first because its height places the client widget, the
// client comes before the controls that are its children, and the tab chain and ApplyGeometry come
// last because they use controls from each of the builders.
void frmMainStatus::BuildControls() {
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));

    BuildMenus();

    // Everything below the menu bar sits on one client widget, so that the
    // design's positions hold.
    client_ = new QWidget(this);
    client_->move(0, menuBar->sizeHint().height());

    BuildButtons();
    BuildGrid();
    BuildFrame();
    // Tab goes from the last button to the grid, then through the frame from
    // top to bottom.
    QWidget* chain[] = {btnTop[4], gridView, txtScriptFname, cmbRingsBeforeAnswer, cmbCidPopupOption, chkDialoutOK};
    // setTabOrder links one pair at a time, the second widget following the first. The pairs
    // therefore run from the front of the chain to its end. Button 4 opens it because it stands
    // furthest to the right.
    for (size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    ApplyGeometry();
}

// The four menus, their shortcuts and handlers, and the tray icon's menu.
void frmMainStatus::BuildMenus() {
    // The array indexes are the numbers that the click handlers switch on. Separators take up
    // indexes too (mnuTools[3], mnuHelp[3], mnuConfig[8]), which is why the connecting loops below
    // leave those numbers out.
    menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu("&File");
    mnufile[0] = AddItem(file, "Select &Script", QKeySequence("Ctrl+S"));
    file->addSeparator();
    mnuIconTrayMinNow = AddItem(file, "Minimize To System Tray", QKeySequence("Ctrl+M"));
    file->addSeparator();
    mnuExit = AddItem(file, "&Exit", QKeySequence("Ctrl+Q"));
    QMenu* view = menuBar->addMenu("&View");
    mnuTools[1] = AddItem(view, "Line Device &Config", QKeySequence("Ctrl+C"));
    // Qt flips the mark of a checkable item by itself on a click. ApplyMenus then sets it from
    // mnuTools1Checked, so the field and not the menu item decides what is shown.
    mnuTools[1]->setCheckable(true);
    mnuTools[2] = AddItem(view, "&All Lines", QKeySequence("Ctrl+A"));
    mnuTools[3] = view->addSeparator();
    mnuTools[4] = AddItem(view, "Event Trace &Log", QKeySequence("Ctrl+L"));
    QMenu* tools = menuBar->addMenu("&Tools");
    mnuConfig[0] = AddItem(tools, "Configuration &Wizard", QKeySequence(Qt::Key_F2));
    mnuConfig[1] = AddItem(tools, "&Voicemail System Manager", QKeySequence(Qt::Key_F3));
    mnuConfig[2] = AddItem(tools, "Call &Log viewer", QKeySequence(Qt::Key_F4));
    mnuConfig[3] = AddItem(tools, "&Script Editor", QKeySequence(Qt::Key_F5));
    mnuConfig[4] = AddItem(tools, "Telephone Number &Loader", QKeySequence(Qt::Key_F6));
    mnuConfig[8] = tools->addSeparator();
    mnuHangupCall = AddItem(tools, "&Hangup Call", QKeySequence(Qt::Key_F7));
    QMenu* help = menuBar->addMenu("&Help");
    mnuHelp[0] = AddItem(help, "&Contents", QKeySequence(Qt::Key_F1));
    mnuHelp[1] = AddItem(help, "&Index");
    mnuHelp[2] = AddItem(help, "&Search");
    mnuHelp[3] = help->addSeparator();
    mnuHelp[4] = AddItem(help, "&About Halvern");
    zmnuSysTray = new QMenu(this);
    QAction* restore = zmnuSysTray->addAction("Restore");
    zmnuSysTray->addSeparator();
    QAction* trayExit = zmnuSysTray->addAction("Exit");

    QObject::connect(mnufile[0], &QAction::triggered, [this] { mnufile_Click(0); });
    QObject::connect(mnuIconTrayMinNow, &QAction::triggered, [this] { mnuIconTrayMinNow_Click(); });
    QObject::connect(mnuExit, &QAction::triggered, [this] { mnuExit_Click(); });
    for (int i : {1, 2, 4}) QObject::connect(mnuTools[i], &QAction::triggered, [this, i] { mnuTools_Click(i); });
    for (int i = 0; i <= 4; ++i)
        QObject::connect(mnuConfig[i], &QAction::triggered,
                         [this, i] { mnuConfig_Click(static_cast<std::int16_t>(i)); });
    QObject::connect(mnuHangupCall, &QAction::triggered, [this] { mnuHangupCall_Click(); });
    for (int i : {0, 1, 2, 4})
        QObject::connect(mnuHelp[i], &QAction::triggered, [this, i] { mnuHelp_Click(static_cast<std::int16_t>(i)); });
    // 0 and 2 are the item numbers handed to zmnuSysTray_Item_Click; the separator between the two
    // items has no handler.
    QObject::connect(restore, &QAction::triggered, [this] { zmnuSysTray_Item_Click(0); });
    QObject::connect(trayExit, &QAction::triggered, [this] { zmnuSysTray_Item_Click(2); });
}

// The eight picture buttons, in their left-to-right order.
void frmMainStatus::BuildButtons() {
    // The index is the number that btnTop_Click receives and the slot in btnTop, not the place on
    // the window: the voicemail button stands third from the left but has index 5. The left edge
    // is in twips.
    struct ButtonDef {
        int index, left;
        const char* tip;
        QStyle::StandardPixmap icon;
    };
    // Keep the entries sorted by their left edge, because the loop at the end of this method takes
    // the tab order from the order of this table.
    const ButtonDef buttons[] = {
        {0, 120, "Help", QStyle::SP_DialogHelpButton},
        {1, 960, "Configuration wizard", QStyle::SP_FileDialogDetailedView},
        {5, 1680, "Voicemail manager", QStyle::SP_DriveCDIcon},
        {3, 2400, "Call log", QStyle::SP_FileDialogContentsView},
        {6, 3120, "Script editor", QStyle::SP_FileIcon},
        {7, 3840, "Que telephone numbers to call", QStyle::SP_FileDialogListView},
        {2, 5280, "Hangup call", QStyle::SP_DialogCancelButton},
        {4, 6000, "Exit", QStyle::SP_DialogCloseButton},
    };
    for (const ButtonDef& b : buttons) {
        auto* button = new QPushButton(client_);
        button->setGeometry(RectFromTwips(b.left, 120, 720, 735));
        button->setToolTip(b.tip);
        // The picture is all the button shows: its tool-tip's words name it.
        button->setAccessibleName(b.tip);
        button->setIcon(style()->standardIcon(b.icon));
        button->setIconSize(QSize(28, 28));
        // Copied into a local so that the handler captures the number by value; the table and its
        // entries are gone once this method returns.
        const auto index = static_cast<std::int16_t>(b.index);
        QObject::connect(button, &QPushButton::clicked, [this, index] { btnTop_Click(index); });
        btnTop[static_cast<size_t>(b.index)] = button;
    }
    // Links neighbours in the table by their indexes, so Tab walks through the buttons 0, 1, 5, 3,
    // 6, 7, 2 and 4.
    for (size_t i = 1; i < std::size(buttons); ++i) // tab order from left to right
        QWidget::setTabOrder(btnTop[static_cast<size_t>(buttons[i - 1].index)],
                             btnTop[static_cast<size_t>(buttons[i].index)]);
}

// The line grid: a view of gridMainStatus, one row a device.
void frmMainStatus::BuildGrid() {
    gridModel_ = std::make_unique<MainStatusGridModel>(gridMainStatus);
    gridView = new QTableView(client_);
    gridView->setObjectName("gridMainStatus");
    // The view does not take ownership of its model. gridModel_ keeps it, and the change callback
    // below relies on it as well.
    gridView->setModel(gridModel_.get());
    gridView->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridView->setSelectionMode(QAbstractItemView::SingleSelection);
    gridView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One Tab stop: the arrow keys walk the grid, Tab goes on to the frame.
    gridView->setTabKeyNavigation(false);
    gridView->verticalHeader()->setVisible(false);
    gridView->verticalHeader()->setDefaultSectionSize(kGridCellHeight / kTwipsPerPixel + 2);
    gridView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Passes each grid change to the model. Column widths are read again only on a notice for the
    // whole grid (negative row), so a new text in one cell does not reset a column. A width of 0
    // or less hides the column instead of giving it no pixels.
    gridMainStatus.onChanged = [this](int row, int col) {
        gridModel_->Changed(row, col);
        if (row < 0) {
            for (int c = 0; c < 3; ++c) {
                const int width = gridMainStatus.ColWidth(c);
                gridView->setColumnHidden(c, width <= 0);
                if (width > 0) gridView->setColumnWidth(c, width / kTwipsPerPixel);
            }
        }
    };
    // Called once by hand so that the view takes over the grid's present rows and column widths
    // without waiting for a first change.
    gridMainStatus.onChanged(-1, -1);
    QObject::connect(gridView->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [this](const QModelIndex& current, const QModelIndex&) {
                         // There may be no current row, and then the last selected device stays
                         // selected.
                         if (!current.isValid()) return;
                         // Back from table rows to grid rows: the first row of the view is grid
                         // row 1, which is device 1.
                         gridMainStatus.Row = current.row() + 1;
                         gridMainStatus_SelChange();
                     });
    // Clicking the row that is already current raises no currentRowChanged, so this handler is
    // what refreshes the frame in that case.
    QObject::connect(gridView, &QTableView::clicked, [this](const QModelIndex&) { gridMainStatus_Click(); });
}

// The configuration frame of the selected line.
void frmMainStatus::BuildFrame() {
    frameConfig = new QGroupBox(client_);
    txtScriptFname = new QLineEdit(frameConfig);
    txtScriptFname->setGeometry(RectFromTwips(120, 480, 6375, 285));
    txtScriptFname->setReadOnly(true);
    cmbRingsBeforeAnswer = new QComboBox(frameConfig);
    cmbRingsBeforeAnswer->setGeometry(RectFromTwips(120, 840, 735, 315));
    lblRingsBeforeAnswer = new QLabel("Rings before answering inbound call", frameConfig);
    lblRingsBeforeAnswer->setGeometry(RectFromTwips(960, 885, 4695, 255));
    cmbCidPopupOption = new QComboBox(frameConfig);
    cmbCidPopupOption->setGeometry(RectFromTwips(120, 1200, 4335, 315));
    chkDialoutOK = new QCheckBox("Allow Halvern to dialout on this line.", frameConfig);
    chkDialoutOK->setGeometry(RectFromTwips(120, 1640, 5295, 255));
    // activated is raised by a choice of the user and not by setCurrentIndex. ShowSelectedLineInfo
    // can thus fill in the lists for another device without writing anything back to a record;
    // currentIndexChanged would not keep the two apart.
    QObject::connect(cmbRingsBeforeAnswer, qOverload<int>(&QComboBox::activated),
                     [this](int) { cmbRingsBeforeAnswer_Click(); });
    QObject::connect(cmbCidPopupOption, qOverload<int>(&QComboBox::activated),
                     [this](int) { cmbCidPopupOption_Click(); });
    // clicked has the same property as activated above: setChecked does not raise it, so showing a
    // line does not change the line.
    QObject::connect(chkDialoutOK, &QCheckBox::clicked, [this](bool) { chkDialoutOK_Click(); });
}

// The one place where the twip fields become widget positions. Code that changes Height, Left,
// frameConfigTop, a caption or the like has to call this afterwards, or the window keeps its old
// look.
void frmMainStatus::ApplyGeometry() {
    setWindowTitle(QString::fromStdString(Caption));
    gridView->setGeometry(
        RectFromTwips(gridMainStatus.Left, gridMainStatus.Top, gridMainStatus.Width, gridMainStatus.Height));
    frameConfig->setGeometry(RectFromTwips(120, frameConfigTop, 6615, frameConfigHeight));
    frameConfig->setTitle(QString::fromStdString(frameConfigCaption));
    const int menuHeight = menuBar->sizeHint().height();
    // At least one pixel, so that a zero or negative field cannot give a window without an extent.
    const int width = std::max(1, Width / kTwipsPerPixel);
    // The window's height in twips holds the caption, the menu bar and the
    // borders (760 twips); the client gets the rest and a margin of 100 twips
    // below the grid. With the frame cut off the client thus ends exactly
    // where the frame begins, 100 twips below the grid.
    const int clientHeight = std::max(1, (Height - 760 + 100) / kTwipsPerPixel);
    menuBar->setGeometry(0, 0, width, menuHeight);
    client_->setGeometry(0, menuHeight, width, clientHeight);
    // A frame cut off is hidden as well, so that neither Tab nor a key
    // reaches its controls while nothing of it shows; shown, its controls
    // are in the tab order again.
    frameConfig->setVisible(hvcommon::PxFromTwips(frameConfigTop) < clientHeight);
    move(Left / kTwipsPerPixel, Top / kTwipsPerPixel);
    // Sets the minimum and the maximum size to the same value, so this both resizes the window and
    // keeps the user from doing so.
    setFixedSize(width, menuHeight + clientHeight);
    ApplyMenus();
}

// Copies the caption and check fields into the menu items. mnuTools2Caption is more than a text:
// mnuTools_Click reads it to know which list is showing.
void frmMainStatus::ApplyMenus() {
    mnuTools[1]->setText(QString::fromStdString(mnuTools1Caption));
    mnuTools[1]->setChecked(mnuTools1Checked);
    mnuTools[2]->setText(QString::fromStdString(mnuTools2Caption));
    mnuHelp[4]->setText(QString::fromStdString(mnuHelp4Caption));
}

// Runs one step of start-up or shutdown. Once the engine is ending the body is not run and the
// answer is false, so the remaining steps of a sequence fall through without doing anything. An
// exception is logged with the step's number and name and also gives false; the callers here drop
// the result and go on with the next step. The body runs before this returns, so it may capture
// the caller's locals by reference.
bool frmMainStatus::RunStep(const char* procedure, int step, const char* name, const std::function<void()>& body) {
    if (e_.Ending()) return false;
    ProcGuard g(procedure);
    return g.Run(
        [&]() -> bool {
            body();
            return true;
        },
        [&](const std::exception& ex) -> bool {
            e_.TraceLogError(0, g.Name() + " step " + std::to_string(step) + " " + name + ": " + ex.what());
            return false;
        });
}

void frmMainStatus::SetVersionText() { e_.strVersionText = HV_VERSION_TEXT; }

// Must come first among the steps, as the later ones write to the log. The telephony and speech
// controls get their levels, folders and suffixes here too, before steps 11 and 13 start them.
void frmMainStatus::LoadLogSettings() {
    hvcommon::modLog& log = e_.log;
    log.LoadLogSettings(e_.settings);
    e_.zkTel1->LogLevels(log.iCtrlLogLevel, log.strCtrlLogFolder, log.strCtrlLogFileSuffix, 0, "");
    e_.ReduVoda1->LogLevels(log.iTtsLogLevel, log.strTtsLogFolder, log.strTtsLogFileSuffix, 0, "");
}

// The test rests on a lock held on an open file, not on the file's existence: the file stays
// behind after a run, while the system drops the lock when the process ends, even after a crash.
void frmMainStatus::CheckSingleInstance() {
    // The whole command line has to equal this word. Form_Unload passes it to the engine it starts
    // for a restart, while the old one still holds the lock.
    const bool noDupCheck = e_.commandLine == "nodupchk";
    if (noDupCheck) e_.sleepMs(5000); // an instance that is ending has time to end
    const std::string temp = hvcommon::TempFolder();
    hvcommon::EnsureFolder(temp);
    const std::string lockFile = hvcommon::JoinPath(temp, "HvMulti.lock");
    // The descriptor stays open for as long as the window exists, because closing it would release
    // the lock. O_CLOEXEC keeps it out of the programs started from here, which could otherwise
    // hold the lock after the engine has ended.
    lockFd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB makes the call fail at once instead of waiting when another process has the lock. A
    // file that could not be opened counts as not locked.
    const bool locked = lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
    // A restarted engine goes on even without the lock; after its wait it does not test again.
    if (locked || noDupCheck) return;
    // Another engine runs on this program folder: end at once, silently.
    e_.EndProcess(0);
}

void frmMainStatus::InitMainWindowLayout() {
    e_.registry = std::make_unique<hvcommon::CRegistry>();
    hvcommon::WindowPlace place;
    try {
        // A failed read leaves the place as it was constructed, so the window still gets a
        // position.
        place = hvcommon::ReadWindowPlace(*e_.registry, kWindowPlace);
    } catch (const std::exception& ex) {
        e_.TraceLogError(0, std::string("InitMainWindowLayout: window position not read, defaults used: ") + ex.what());
    }
    Left = place.left;
    Top = place.top;

    gridMainStatus.Row = 0;
    gridMainStatus.SetTextMatrix(0, 0, "Line Device");
    gridMainStatus.SetTextMatrix(0, 1, "State");
    gridMainStatus.SetColWidth(0, 3000);
    gridMainStatus.SetColWidth(1, 20000);
    // The third column gets width 0, which the callback set in BuildGrid treats as hidden.
    gridMainStatus.SetColWidth(2, 0);
    gridMainStatus.Col = 2;
    // Up to the grid's lower edge plus 760 twips for caption, menu bar and borders, which leaves
    // the configuration frame cut off at first.
    Height = gridMainStatus.Height + gridMainStatus.Top + 760;
    Width = gridMainStatus.Width + gridMainStatus.Left + 200;
    ApplyGeometry();

    // The position in the list is the value stored in iPopupCallerId, from 0 for no pop-up to 3
    // for number and name. Reordering the texts would change what stored modes mean.
    cmbCidPopupOption->clear();
    for (const char* mode : {"Do not popup Caller ID info", "Popup Caller ID when Number recieved",
                             "Popup Caller ID when Name recieved", "Popup Caller ID when Number & Name recieved"})
        cmbCidPopupOption->addItem(mode);
    cmbRingsBeforeAnswer->clear();
    // 21 entries, 0 to 20, so that the index of an entry is its number of rings.
    // cmbRingsBeforeAnswer_Click checks against the same upper limit.
    for (int i = 0; i <= 20; ++i) cmbRingsBeforeAnswer->addItem(QString::number(i));

    const std::string& cmd = e_.commandLine;
    // The switches are looked for anywhere in the command line and the first match in this order
    // wins: "-min -icon" goes to the tray.
    if (cmd.find("-icon") != std::string::npos) {
        MinimizeToTray();
    } else if (cmd.find("-hide") != std::string::npos) {
        Hidden = true;
        hvcommon::SetDialogsHeadless(true);
        hide();
    } else if (cmd.find("-min") != std::string::npos) {
        Minimized = true;
        setWindowState(Qt::WindowMinimized);
    } else {
        show();
    }
    // Lets the window appear and paint now. The hardware steps that follow run in this same
    // sequence and would hold the painting back until they return.
    hvcommon::DoEvents();
    update();
    hvcommon::DoEvents();
}

// Index 1 opens or closes the configuration frame, index 2 switches between the short and the long
// list, and index 4 shows how to enable logging. The handler changes the fields and leaves the
// moving of widgets to the ApplyGeometry at its end.
void frmMainStatus::mnuTools_Click(int index) {
    const auto tabStop = [](QWidget* w, bool on) { w->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus); };
    if (index == 1) {
        if (mnuTools1Checked) {
            Height = gridMainStatus.Height + gridMainStatus.Top + 760;
            for (QWidget* w : {static_cast<QWidget*>(cmbCidPopupOption), static_cast<QWidget*>(chkDialoutOK),
                               static_cast<QWidget*>(cmbRingsBeforeAnswer)})
                tabStop(w, false);
            mnuTools1Checked = false;
        } else {
            // ApplyGeometry takes 760 off and adds 100, so the client area ends 850 - 760 + 100 =
            // 190 twips below the frame and the whole frame shows.
            Height = frameConfigHeight + frameConfigTop + 850;
            for (QWidget* w : {static_cast<QWidget*>(cmbCidPopupOption), static_cast<QWidget*>(chkDialoutOK),
                               static_cast<QWidget*>(cmbRingsBeforeAnswer)})
                tabStop(w, true);
            mnuTools1Checked = true;
        }
    } else if (index == 2) {
        // The caption names what the next click does, so "Short List" means that the long list is
        // showing now. The comparison needs the exact text that the other branch sets.
        if (mnuTools2Caption == "Short List") {
            mnuTools2Caption = "&All Lines";
            gridMainStatus.Height = 1240;
            tabStop(chkDialoutOK, false);
        } else {
            // 31.2 cells of 240 twips times 1.07 give 8012.16, cut to 8012 twips.
            gridMainStatus.Height = static_cast<int>((30 + 1.2) * kGridCellHeight * 1.07);
            mnuTools2Caption = "Short List";
            tabStop(chkDialoutOK, true);
        }
        // The frame moves along with the grid's lower edge. The window height then stops short of
        // it, so switching lists also closes the frame, and the check field below has to follow.
        frameConfigTop = gridMainStatus.Height + gridMainStatus.Top + 100;
        Height = gridMainStatus.Height + gridMainStatus.Top + 760;
        tabStop(cmbCidPopupOption, false);
        tabStop(cmbRingsBeforeAnswer, false);
        mnuTools1Checked = false;
    } else if (index == 4) {
        hvcommon::MsgBox(
            "Enable logging by setting the log levels to 10 in HV.INI as below:\r\n\r\n[Log]\r\n"
            "Halvern = 10\r\nNumberLoader = 0\r\nVoicemailManager = 0\r\nEmailSender = 0\r\nzkTel = 10\r\n"
            "zkTts = 0\r\n\r\nThen restart HV\r\nDebug Trace files will be created in HV's \\log\\ subdirectory.",
            hvcommon::vbOKOnly);
    }
    ApplyGeometry();
}

// Writes the device names to the log from the highest number down to 0; with no devices nothing is
// written. An error is caught by the guard in here and does not show up as a failed step of
// RunStep.
void frmMainStatus::LoadLineNames() {
    ProcGuard g("LoadLineNames");
    g.Run(
        [&] {
            const std::int32_t n = e_.zkTel1->GetLineCount();
            for (std::int32_t i = n - 1; i >= 0; --i)
                e_.TraceLog(1, 0,
                            "Device " + std::to_string(i) +
                                " is: " + e_.zkTel1->GetLineName(static_cast<std::int16_t>(i)));
        },
        [&](const std::exception& ex) { e_.TraceLog(3, 0, std::string("LoadLineNames_Error 0,") + ex.what()); });
}

void frmMainStatus::InitDbWorkspaces() {
    e_.TraceLog(1, 0, "init  DB Workspaces");
    // Each workspace is made with the configured account, else with "admin"
    // and no password; when both fail it stays unset. The log says what
    // failed, never the account.
    const auto make = [this](std::unique_ptr<hvdb::Workspace>& ws, const char* kind, const std::string& user,
                             const std::string& password, int type) {
        // Emptied first, so that a workspace stays unset when it cannot be made. The shutdown
        // steps test for that before they close it.
        ws.reset();
        try {
            ws = e_.createWorkspace("", user, password, type);
            return;
        } catch (const std::exception& ex) {
            e_.TraceLog(3, 0,
                        std::string("init  ") + kind + " workspace not made with the configured account: " + ex.what());
        }
        try {
            ws = e_.createWorkspace("", "admin", "", type);
        } catch (const std::exception& ex) {
            e_.TraceLog(3, 0,
                        std::string("init  ") + kind + " workspace not made with the default account: " + ex.what() +
                            "; it stays unset");
        }
    };
    const IniSettings& ini = e_.ini;
    make(e_.wsJet, "Jet", ini.strIni_DatabaseWorkspace_WorkspaceJetUser,
         ini.strIni_DatabaseWorkspace_WorkspaceJEtPassword, hvdb::dbUseJet);
    make(e_.wsODBC, "ODBC", ini.strIni_DatabaseWorkspace_WorkspaceOdbcUser,
         ini.strIni_DatabaseWorkspace_WorkspaceOdbcPassword, hvdb::dbUseODBC);
}

void frmMainStatus::PostLoadSetup() {
    // Row 1 is the first device. The click handler is called by hand to select it and fill the
    // frame. If the grid has no such row, the handler logs that and leaves the selection alone.
    gridMainStatus.Row = 1;
    gridMainStatus_Click();
    gridMainStatus.Col = 2;

    e_.strAssistingApp = e_.settings.GetIniStr("HVsys", "AssistingApp");
    if (!e_.strAssistingApp.empty()) {
        std::vector<std::string> argv = hvwin::SplitCommandLine(e_.strAssistingApp);
        // A setting that splits into no words starts nothing, since there would be no program name
        // to run.
        if (!argv.empty()) (void)hvwin::StartProcess(argv, hvwin::kMinimizedFocus); // a failure is not reported
    }
    mnuHelp4Caption = "About " + e_.ini.strIni_Brand_Name;
    ApplyMenus();
    timerCleanup.SetInterval(500);
    timerCleanup.SetEnabled(true);

    const std::string aliveFile = e_.settings.GetIniString("AliveTest", "WavToVox_Filename");
    const std::int32_t aliveInterval = e_.settings.GetIniInt("AliveTest", "WavToVox_Interval");
    // Both settings are needed: without a file name, or with an interval of 0 or less, the control
    // is not given either parameter.
    if (!aliveFile.empty() && aliveInterval > 0) {
        e_.zkTel1->SetParam(-1, "AliveTest_WavToVox_Filename", aliveFile, 0);
        e_.zkTel1->SetParam(-1, "AliveTest_WavToVox_Interval", "", aliveInterval);
    }
}

void frmMainStatus::CloseAllChannelDevices() {
    // Compared in lower case, so the spelling of the mode does not matter. In other modes nothing
    // is done here, and the Shutdown step that follows is what ends the lines.
    if (vbrt::LCase(e_.strApiMode) == "dialogicgc") CloseAllChannels(e_, gridMainStatus);
}

// The steps of start-up, each numbered; a step that fails is logged with its
// number and the next one runs. Only the single-instance test and the
// not-yet-configured path stop start-up.
void frmMainStatus::Form_Load() {
    // Handed on to the three step methods, so that a failure in one of them is logged under
    // Form_Load together with its step number.
    const char* const p = "Form_Load";
    dLoadStartTime = hvcommon::Clock::Now();
    LoadSettingsSteps(p);
    // When the single-instance test has ended the engine, neither the window nor the hardware is
    // touched. RunStep would skip the steps too, but the code between them would still run.
    if (e_.Ending()) return;
    StartHardwareSteps(p);
    StartServicesSteps(p);
    if (e_.Ending()) return;
    e_.TraceLog(2, 0, "init  iLineDevicesControlled=" + std::to_string(e_.iLineDevicesControlled));
    // Tested after the channels were to be opened in step 26. With no device under control the
    // user gets the wizard notice, and Unload then runs the whole shutdown, since timers, hardware
    // and queues have been started by now.
    if (e_.iLineDevicesControlled == 0) {
        hvcommon::MsgBox("Halvern has not yet been configured,\r\nstarting the Setup Wizard.", hvcommon::vbOKOnly,
                         e_.ini.strIni_Brand_Name);
        hvcommon::ShowConfigWizardNotice(hvcommon::AppTitle());
        Unload();
        return;
    }
    RunStep(p, 30, "PostLoadSetup", [&] { PostLoadSetup(); });
    if (e_.Ending()) return;
    e_.TraceLog(2, 0, "init  main form load end");
}

// Steps 1 to 7 of start-up: the log, the version, the brand, the banner, the
// settings, the voicemail and temp folders, and the single-instance test.
void frmMainStatus::LoadSettingsSteps(const char* p) {
    RunStep(p, 1, "LoadLogSettings", [&] { LoadLogSettings(); });
    RunStep(p, 2, "SetVersionText", [&] {
        SetVersionText();
        e_.log.SetErrorLogVersion(e_.strVersionText);
    });
    RunStep(p, 3, "LoadBrandSettings", [&] {
        LoadBrandSettings(e_.settings, e_.log, e_.ini);
        Caption = e_.ini.strIni_Brand_Name;
        setWindowTitle(QString::fromStdString(Caption));
    });
    // Needs the version from step 2 and the brand name from step 3. The startup notes were
    // collected before the log was ready and are written out here.
    RunStep(p, 4, "StartBanner", [&] {
        e_.TraceLogWrite(1, 0, kDashes);
        e_.TraceLogWrite(1, 0, "      " + e_.ini.strIni_Brand_Name + " (for Dialogic)");
        e_.TraceLogWrite(1, 0, "      v" + e_.strVersionText);
        e_.TraceLogWrite(1, 0, kDashes);
        for (const std::string& note : e_.startupNotes) e_.TraceLogWrite(1, 0, note);
    });
    // The two steps numbered 5 differ by name in the log. They run one after the other on the same
    // settings record, and a failure in the first does not keep the second from running.
    RunStep(p, 5, "LoadGeneralIniSettings", [&] { LoadGeneralIniSettings(e_.settings, e_.log, e_.ini); });
    RunStep(p, 5, "LoadEngineIniSettings", [&] { LoadEngineIniSettings(e_.settings, e_.log, e_.ini); });
    RunStep(p, 6, "SetVoicemailFolders",
            [&] { hvcommon::SetVoicemailFolders(e_.settings, e_.sPathVmWelc, e_.sPathVmSave); });
    // Before anything that writes into the temp folder (the instance lock,
    // the sockets of the DDE topic and the automation link), so that its
    // trace tells whether the folder was there.
    RunStep(p, 23, "TempFolder", [&] {
        e_.strTempFolder = hvcommon::ProgramFolder() + "\\temp\\";
        if (hvcommon::IsDirectory(e_.strTempFolder)) {
            e_.TraceLog(3, 0, "init  temp dir exists [" + e_.strTempFolder + "]");
        } else {
            e_.TraceLog(3, 0, "init  temp dir needs creating [" + e_.strTempFolder + "]");
            // The error code form does not throw, so a folder that cannot be made does not count
            // as a failed step and start-up goes on.
            std::error_code ec;
            std::filesystem::create_directory(hvcommon::ToFsPath(e_.strTempFolder), ec);
        }
    });
    RunStep(p, 7, "CheckSingleInstance", [&] { CheckSingleInstance(); });
}

// Steps 8 to 14: the window, the DDE topic, the board and its line names.
void frmMainStatus::StartHardwareSteps(const char* p) {
    RunStep(p, 8, "InitMainWindowLayout", [&] { InitMainWindowLayout(); });
    RunStep(p, 8, "DdeTopic", [&] { StartDdeTopic(); });
    // The outside dial-out queue's connection opens with each query
    // (dialout/DialListAdo): nothing to make here.
    RunStep(p, 9, "DialOutQueueConnection", [] {});
    // Filled in step 10 and used in step 11 by reference. If reading the setting fails, the
    // hardware is still started, just without options.
    std::string hwOptions;
    RunStep(p, 10, "HwTestOptions", [&] { hwOptions = e_.settings.GetIniString("Init", "HwTestOptions"); });
    RunStep(p, 11, "InitHardware", [&] {
        const std::string answer =
            e_.zkTel1->InitHardware(0, 0, 0, hvcommon::ProgramFolder() + "\\data\\Config.xml", hwOptions, "");
        // An answer from the control is logged and does not stop start-up.
        if (!answer.empty()) e_.TraceLog(1, 0, "init  InitHardware() => [" + answer + "]");
    });
    RunStep(p, 12, "ApiMode", [&] {
        e_.zkTel1->SetParam(0, "HvIniFilename", e_.settings.HvIniPath(), 0);
        // Kept for the whole run: at shutdown CloseAllChannelDevices decides by it whether the
        // channels are closed one by one.
        e_.strApiMode = e_.zkTel1->ApiMode(0, "");
        e_.TraceLog(1, 0, "init  ApiMode=[" + e_.strApiMode + "]");
    });
    RunStep(p, 13, "TtsStart", [&] { e_.ReduVoda1->Start(0, ""); });
    RunStep(p, 14, "LoadLineNames", [&] { LoadLineNames(); });
}

// Steps 15 to 27: the scripts, voicemail, dial-out, timers, queues and
// workspaces, the About box, the view, the channels and the links.
void frmMainStatus::StartServicesSteps(const char* p) {
    RunStep(p, 15, "MemStruct_Init", [&] {
        // The log hooks and the brand name are set before the script records are initialised, so
        // that they are in place for the calls below.
        e_.scripts.log = hvcommon::TraceLogHooksFor(e_.log);
        e_.scripts.strBrandName = e_.ini.strIni_Brand_Name;
        e_.scripts.LoadProtectedScriptKey(e_.settings.HvIniFsPath());
        e_.scripts.MemStruct_Init();
    });
    RunStep(p, 16, "VmailLibInit", [&] { VmailLibInit(e_); });
    RunStep(p, 17, "DialListInit", [&] { DialListInit(e_); });
    RunStep(p, 18, "TimerLib_Init", [&] {
        // TimerLib_Init fills in the intervals that StartCallFlowTimers copies to the timers, so
        // the two calls cannot change places.
        TimerLib_Init(e_);
        StartCallFlowTimers();
    });
    RunStep(p, 19, "EmailDbQueue_Init", [&] { EmailDbQueue_Init(e_); });
    RunStep(p, 20, "InitDbWorkspaces", [&] { InitDbWorkspaces(); });
    RunStep(p, 21, "LoadIniSettings", [&] { LoadIniSettings(e_.settings, e_.log, e_.ini); });
    RunStep(p, 22, "IHalvernEventNotify", [&] { CreateEventNotifier(e_); });
    RunStep(p, 24, "DoEvents", [&] { hvcommon::DoEvents(); });
    RunStep(p, 25, "frmAbout", [&] {
        // Setting the brand label loads the about box, hidden.
        frmAboutBox =
            std::make_unique<hvcommon::frmAbout>("About " + e_.ini.strIni_Brand_Name, e_.ini.strIni_Brand_Name,
                                                 e_.strVersionText, e_.ini.strIni_Brand_Http, this);
    });
    // Goes through the menu's own handler, so that the grid's height, the menu caption, the
    // frame's position and the window size are set together and agree with each other.
    RunStep(p, 25, "mnuTools_Click", [&] { mnuTools_Click(2); });
    RunStep(p, 26, "LoadXmlConfigAndOpenChannels", [&] { LoadXmlConfigAndOpenChannels(e_, gridMainStatus); });
    RunStep(p, 27, "PbxCti_Init", [&] { PbxCti_Init(e_); });
    RunStep(p, 27, "sockStatusLink_init", [&] {
        std::string result;
        sockStatusLink_init(e_, result);
    });
}

// The first shutdown handler: each step is skipped when it fails.
void frmMainStatus::Form_QueryUnload(int&, int) {
    // The channels are closed before the control is shut down, and the database workspaces follow
    // once no call can use them. Neither parameter is used, so a shutdown cannot be refused here.
    // The steps go through RunStep and do nothing if the engine is already ending.
    const char* const p = "Form_QueryUnload";
    // First of all, because later steps process pending events and this timer could otherwise fire
    // in the middle of the shutdown.
    RunStep(p, 1, "timerCheckCtiMsgQue", [&] {
        timerCheckCtiMsgQue.SetEnabled(false);
        timerCheckCtiMsgQue.SetInterval(0);
    });
    // The help viewer is a program of its own that the desktop started; it
    // is left open.
    RunStep(p, 2, "HelpWindows", [&] { hHelpWindow = 0; });
    RunStep(p, 3, "CloseAllChannelDevices", [&] { CloseAllChannelDevices(); });
    RunStep(p, 4, "DoEvents", [&] { hvcommon::DoEvents(); });
    RunStep(p, 5, "Shutdown", [&] {
        // The lines' call flow ends here: the later steps serve the event
        // loop, and nothing they bring may call the control on a line.
        e_.bControlShutDown = true;
        e_.zkTel1->Shutdown();
    });
    RunStep(p, 6, "TtsShutDown", [&] { e_.ReduVoda1->Shutdown(0, ""); });
    // The dial-out queue keeps no workspace of its own yet; then the Jet and
    // the ODBC workspace.
    RunStep(p, 7, "CloseJetWorkspace", [&] {
        // The workspace is unset when neither account worked in InitDbWorkspaces.
        if (e_.wsJet) e_.wsJet->Close();
        hvcommon::DoEvents();
    });
    RunStep(p, 7, "CloseOdbcWorkspace", [&] {
        if (e_.wsODBC) e_.wsODBC->Close();
        hvcommon::DoEvents();
    });
    RunStep(p, 8, "EmailDbQueue_Close", [&] {
        EmailDbQueue_Close(e_);
        hvcommon::DoEvents();
    });
    // Kept apart from the closing steps: if a Close throws, its step is given up there, but the
    // workspace is still released here.
    RunStep(p, 9, "ReleaseWorkspaces", [&] {
        e_.wsJet.reset();
        e_.wsODBC.reset();
    });
    RunStep(p, 10, "ScreenPos", [&] {
        // Step 8 of start-up makes the registry object. If it was not reached or failed, one is
        // made here so that the position can still be stored; the next step releases it.
        if (!e_.registry) e_.registry = std::make_unique<hvcommon::CRegistry>();
        hvcommon::WriteWindowPlace(*e_.registry, kWindowPlace, {Left, Top});
    });
    RunStep(p, 10, "ReleaseRegistry", [&] {
        e_.registry.reset();
        hvcommon::DoEvents();
    });
}

void frmMainStatus::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from closing the window by itself. Unload runs the shutdown and
    // ends the process at its end.
    event->ignore();
    Unload();
}

void frmMainStatus::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A hidden or minimised window has no position worth keeping. Without this test such
    // coordinates could end up in Left and Top and be stored at shutdown.
    if (!isVisible() || isMinimized()) return;
    // Where the window was put from Left and Top keeps them to the twip.
    if (x() != hvcommon::PxFromTwips(Left)) Left = hvcommon::TwipsFromPx(x());
    if (y() != hvcommon::PxFromTwips(Top)) Top = hvcommon::TwipsFromPx(y());
}

void frmMainStatus::Form_Unload(int& cancel) {
    namespace fs = std::filesystem;
    TrayIconRemove(); // also when it was never added
    UnhookMainWindow();
    // A queue file of an older layout is not deleted with its calls: the
    // next start sets it aside under a dated name and makes a new one.
    if (e_.iOutDialQueOutdated > 0)
        e_.TraceLogWrite(1, 0, "      OutDialQue.mdb is of an older layout: it is set aside at the next start");
    // Queued e-mails stay in their queue and are sent after the next start.
    e_.TraceLogWrite(1, 0, "      EmailQue.mdb kept");
    e_.TraceLogWrite(1, 0, kDashes);
    e_.TraceLogWrite(1, 0, "      Stopping Halvern (Dialogic) start");
    e_.TraceLogWrite(1, 0, "      v" + e_.strVersionText);
    ReleaseEventNotifier(e_);
    // The new engine is started while this one still holds the instance lock, so it gets
    // "nodupchk": it waits five seconds and then goes on whether or not it gets the lock.
    if (e_.bRestartRequested) {
        (void)hvwin::StartProcess(
            {hvcommon::JoinPath(hvcommon::ProgramFolder(), hvcommon::ExecutableName()), "nodupchk"},
            hvwin::kNormalFocus);
    }
    cancel = 0;
    e_.TraceLogWrite(1, 0, "      Stopping Halvern (Dialogic) end");
    e_.TraceLogWrite(1, 0, kDashes);
    hvcommon::DoEvents();
    // The last act of the shutdown; it comes after the final log lines and the restart, which need
    // a running process.
    e_.EndProcess(0);
}

void frmMainStatus::Unload() {
    // The shutdown steps process pending events, so a second close or exit can arrive while the
    // first is still at work. The flag is not reset, as the process ends afterwards.
    if (unloading_) return; // asked again while the shutdown runs
    unloading_ = true;
    int cancel = 0;
    Form_QueryUnload(cancel, 0);
    Form_Unload(cancel);
}

// --- the grid and the configuration frame --------------------------------------

void frmMainStatus::gridMainStatus_Click() { gridMainStatus_SelChange(); }

void frmMainStatus::gridMainStatus_SelChange() {
    // Only a row of a device selects it; the heading row and rows beyond the
    // devices leave the selection as it is.
    const int row = gridMainStatus.Row;
    // Row 0 is the heading, and kMaxIvrDevices guards the engine's device array, which may be
    // shorter than the grid.
    if (row < 1 || row >= gridMainStatus.Rows() || row > kMaxIvrDevices) {
        e_.TraceLog(5, 0, "      grid row " + std::to_string(row) + " names no device");
        return;
    }
    // Device numbers count from 1 like the grid rows, while the records count from 0: row 3 is
    // device 3 and its record is ivrDevState[2].
    iSelectedDevice = static_cast<std::int16_t>(row);
    ShowSelectedLineInfo(iSelectedDevice);
}

void frmMainStatus::ShowSelectedLineInfo(std::int16_t device) {
    // Checked again because mnufile_Click calls this with iSelectedDevice directly, without
    // passing through the test on the grid row.
    if (device < 1 || device >= gridMainStatus.Rows() || device > kMaxIvrDevices) return;
    IvrDevState& dev = e_.ivrDevState[device - 1];
    frameConfigCaption = gridMainStatus.TextMatrix(device, 0);
    frameConfig->setTitle(QString::fromStdString(frameConfigCaption));
    std::string script = "No Script Specified...";
    // Script records count from 1, so a lower index means that the device has none. If the lookup
    // throws, the text set above stays and the rest of the frame is still filled in.
    if (dev.iDevHvsIdx >= 1) {
        try {
            script = e_.scripts.Hvs(dev.iDevHvsIdx).sPath;
        } catch (const std::exception& ex) {
            e_.TraceLog(3, 0, std::string("      ShowSelectedLineInfo: no script record: ") + ex.what());
        }
    }
    txtScriptFname->setText(QString::fromStdString(script));
    // A value that the lists do not hold selects nothing.
    const auto select = [this, device](QComboBox* list, int value, const char* what) {
        if (value >= 0 && value < list->count()) {
            list->setCurrentIndex(value);
        } else {
            list->setCurrentIndex(-1);
            e_.TraceLog(3, 0,
                        "      device " + std::to_string(device) + ": " + what + " " + std::to_string(value) +
                            " is not in the list");
        }
    };
    select(cmbRingsBeforeAnswer, dev.iRingsBeforeAnswer, "rings before answer");
    select(cmbCidPopupOption, dev.iPopupCallerId, "caller id pop-up mode");
    const LineState* line = e_.Line(dev.iDevLineId);
    // A device without a line record shows the box unchecked.
    chkDialoutOK->setChecked(line && line->iDialoutOkOnThisLine == 1);
}

namespace {
// The selected device's record, or none when the selection names no device.
IvrDevState* SelectedDevice(HvEngine& e, const MainStatusGrid& grid, std::int16_t device) {
    // The same limits as in gridMainStatus_SelChange. The pointer leads into the engine's own
    // array, so what the handlers write through it takes effect on the running device at once.
    if (device < 1 || device >= grid.Rows() || device > kMaxIvrDevices) return nullptr;
    return &e.ivrDevState[device - 1];
}
} // namespace

void frmMainStatus::cmbRingsBeforeAnswer_Click() {
    IvrDevState* dev = SelectedDevice(e_, gridMainStatus, iSelectedDevice);
    const int index = cmbRingsBeforeAnswer->currentIndex();
    // The index is -1 when the list shows nothing, which happens when the stored value is not in
    // it; that value is then left as it is. The upper limit has to grow along with the list.
    if (!dev || index < 0 || index > 20) return;
    dev->iRingsBeforeAnswer = static_cast<std::int16_t>(index);
}

void frmMainStatus::cmbCidPopupOption_Click() {
    IvrDevState* dev = SelectedDevice(e_, gridMainStatus, iSelectedDevice);
    const int index = cmbCidPopupOption->currentIndex();
    if (!dev || index < 0 || index > 3) return;
    dev->iPopupCallerId = static_cast<std::int16_t>(index);
}

void frmMainStatus::chkDialoutOK_Click() {
    IvrDevState* dev = SelectedDevice(e_, gridMainStatus, iSelectedDevice);
    if (!dev) return;
    // The permission belongs to the line and not to the device, so it is looked up through the
    // device's line number. Without a line record the click changes nothing.
    if (LineState* line = e_.Line(dev->iDevLineId)) line->iDialoutOkOnThisLine = chkDialoutOK->isChecked() ? 1 : 0;
}

// --- buttons and menus -------------------------------------------------------------

void frmMainStatus::StartCompanion(const std::string& file, bool withScriptArgument, const std::string& missingText) {
    const std::string path = hvcommon::ToFsPath(hvcommon::JoinPath(hvcommon::ProgramFolder(), file));
    std::error_code ec;
    // With an error code the test does not throw: a path that cannot be examined counts as missing
    // and brings up the message.
    if (!std::filesystem::is_regular_file(path, ec)) {
        hvcommon::MsgBox(missingText, hvcommon::vbExclamation, e_.ini.strIni_Brand_Name);
        return;
    }
    std::vector<std::string> argv{path};
    if (withScriptArgument) argv.push_back(txtScriptFname->text().toStdString());
    startProgram(argv, hvwin::kNormalFocus); // a program that does not start is not reported
}

void frmMainStatus::btnTop_Click(std::int16_t index) {
    // The menu items and the DDE command come through here as well, so a change to a case also
    // changes what they do. An exception is logged with the button's number and does not reach
    // Qt's event loop.
    ProcGuard g("btnTop_Click");
    g.Run(
        [&] {
            switch (index) {
            // Command 15 asks for a topic, so the manual opens at section 1502 instead of at its
            // top.
            case 0: hHelpWindow = htmlHelp(hvcommon::ProgramFolder() + "\\hv.chm", 15, 1502); break;
            case 1: hvcommon::ShowConfigWizardNotice(hvcommon::AppTitle()); break;
            case 2: {
                const IvrDevState* dev = SelectedDevice(e_, gridMainStatus, iSelectedDevice);
                const std::int32_t lineId = dev ? dev->iDevLineId : 0;
                e_.TraceLog(3, 0, "btn   Hangup on line " + std::to_string(lineId));
                const LineState* line = e_.Line(lineId);
                // A line that is waiting for calls is hung up directly. Otherwise the hang-up goes
                // to the script as a timeout event, so that the running call flow takes its own
                // way to the end.
                if (line && line->iState == st::AWAITING_CALLS)
                    HangupCall(e_, lineId, "btnTop 110");
                else
                    ScriptEventCode(e_, lineId, ev::TIMEOUT_HANGUP, "EV_TIMEOUT_HANGUP");
                break;
            }
            case 3: StartCompanion("HvLv", true, "Could not find the Halvern Log Viewer"); break;
            case 4: BeginExit(); break;
            case 5: hvcommon::LaunchVoicemailManager(e_.ini.strIni_Brand_Name); break;
            case 6: StartCompanion("HvGsd", true, "Could not find the Halvern Graphical Design Environment"); break;
            case 7: StartCompanion("HvDialer", false, "Could not find the Halvern Telephone Numbers Loader"); break;
            default: break;
            }
        },
        [&](const std::exception& ex) {
            e_.TraceLogError(0, "btnTop_Click " + std::to_string(index) + ": " + ex.what());
        });
}

void frmMainStatus::mnufile_Click(std::int16_t index) {
    if (index != 0) return;
    std::int16_t ask = 1;
    LoadHvsForIvrDev(e_, "", iSelectedDevice, ask);
    // Shows the device again so that the frame has the path of the script just loaded.
    ShowSelectedLineInfo(iSelectedDevice);
}

void frmMainStatus::mnuConfig_Click(std::int16_t index) {
    // Menu numbers are not button numbers: entry 2, the call log, is button 3, and entry 4, the
    // number loader, is button 7.
    switch (index) {
    case 0: btnTop_Click(1); break;
    case 1: hvcommon::LaunchVoicemailManager(e_.ini.strIni_Brand_Name); break;
    case 2: btnTop_Click(3); break;
    case 3: btnTop_Click(6); break;
    case 4: btnTop_Click(7); break;
    default: break;
    }
}

void frmMainStatus::mnuHelp_Click(std::int16_t index) {
    const std::string helpFile = hvcommon::ProgramFolder() + "\\hv.chm";
    switch (index) {
    // The help function set in the constructor looks up a topic for command 15 alone, so commands
    // 1 and 2 both open the manual at its top.
    case 0: hHelpWindow = htmlHelp(helpFile, 1, 0); break;
    case 1:
    case 2: hHelpWindow = htmlHelp(helpFile, 2, 0); break;
    case 4: OpenAboutBox(); break;
    default: break;
    }
}

void frmMainStatus::OpenAboutBox() {
    // Start-up makes the box, but that step may have failed, or the user may have closed the box
    // since; in both cases a new one is made.
    if (!frmAboutBox || frmAboutBox->Unloaded())
        frmAboutBox =
            std::make_unique<hvcommon::frmAbout>("About " + e_.ini.strIni_Brand_Name, e_.ini.strIni_Brand_Name,
                                                 e_.strVersionText, e_.ini.strIni_Brand_Http, this);
    // Modal over the main window; the handler returns while it is shown.
    frmAboutBox->setWindowModality(Qt::WindowModal);
    frmAboutBox->show();
}

// --- the DDE topic -------------------------------------------------------------------

bool frmMainStatus::StartDdeTopic() {
    ddeTopic_ = std::make_unique<hvdde::Topic>();
    // The link refuses clients of other users before a command arrives here.
    ddeTopic_->OnExecute([this](const std::string& command) {
        std::int16_t cancel = 1; // refused unless the handler accepts
        Form_LinkExecute(command, cancel);
        return cancel == 0;
    });
    const auto listened = ddeTopic_->Listen(ddeApplication, "Form1", hvcommon::ProgramFolder());
    if (!listened) {
        e_.TraceLog(1, 0, "WARN  DDE topic " + ddeApplication + "|Form1 not served: " + listened.error());
        // A topic that could not be served is dropped, and the engine runs on without it.
        ddeTopic_.reset();
        return false;
    }
    e_.TraceLog(3, 0, "init  DDE topic " + ddeApplication + "|Form1 served");
    return true;
}

void frmMainStatus::Form_LinkExecute(const std::string& command, std::int16_t& cancel) {
    ProcGuard g("Form_LinkExecute");
    g.Run(
        [&] {
            // Compared in capitals, so "ping" works as well as "PING"; the log keeps the command
            // as it was sent.
            const std::string cmd = vbrt::UCase(command);
            e_.TraceLog(3, 0, "dde   LinkExecute [" + command + "]");
            if (cmd == "PING") {
                // The command is accepted right away and the answer is left to timerPing, so the
                // sender's call is over before the handler of the timer runs.
                timerPing.SetInterval(500);
                timerPing.SetEnabled(true);
                cancel = 0;
            } else if (cmd == "SHUTDOWN") {
                // Takes the same way as the Exit button.
                btnTop_Click(4);
            }
        },
        [&](const std::exception& ex) { e_.TraceLogError(0, std::string("Form_LinkExecute: ") + ex.what()); });
}

// The periodic timers that drive the call flow take the intervals TimerLib_Init set.
void frmMainStatus::StartCallFlowTimers() {
    const std::pair<FormTimer*, const PeriodicTimerSettings*> timers[] = {
        {&timer200ms, &e_.timerLib.timer200ms},
        {&timerVoicemailForwards, &e_.timerLib.timerVoicemailForwards},
        {&timerClkBoy, &e_.timerLib.timerClkBoy},
        {&timerStartDueDials, &e_.timerLib.timerStartDueDials},
        {&timerCheckHvSendEmailQue, &e_.timerLib.timerCheckHvSendEmailQue}};
    for (const auto& [timer, settings] : timers) {
        // The interval goes in before the timer is enabled, so that it does not start to run with
        // the 0 from the constructor.
        timer->SetInterval(settings->interval);
        timer->SetEnabled(settings->enabled);
    }
}

} // namespace engine
