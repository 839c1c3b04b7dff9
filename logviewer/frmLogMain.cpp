#include <logviewer/frmLogMain.h>

#include <hvcommon/CRegistry.h>
#include <hvcommon/Help.h>
#include <hvcommon/HelpWindow.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/WindowPlace.h>

#include <hvwin/Process.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace logviewer {

namespace {

using hvcommon::kTwipsPerPixel;
constexpr const char* kCaption = "Halvern Log Viewer";
// The window's stored place: 6500 twips square at first, never under 2000.
const hvcommon::WindowPlaceKeys kWindowPlace{"LvLeft", "LvTop", "LvWidth", "LvHeight", 6500, 2000};

int Px(double twips) { return static_cast<int>(twips / kTwipsPerPixel); }

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A path from the command line or the file dialog: backslashes as folder
// separators, a relative path from the current folder.
std::string FsPathOf(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty() || p[0] != '/') p = hvcommon::JoinPath(QDir::currentPath().toStdString(), p);
    return hvcommon::ResolveCase(p);
}

QWidget* Pane(QLabel* label, QWidget* view) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(label);
    l->addWidget(view, 1);
    return w;
}

} // namespace

frmLogMain::frmLogMain(QWidget* parent) : QMainWindow(parent), settings_("HvLv") {
    setWindowTitle(kCaption);
    setMinimumWidth(Px(3000));

    lvTime_ = new QTreeView;
    lvTime_->setObjectName("lvTime");
    lvTime_->setRootIsDecorated(false);
    lvTime_->setUniformRowHeights(true);
    lvTime_->setItemsExpandable(false);
    lvTime_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTime_->setSelectionMode(QAbstractItemView::SingleSelection);
    lvTime_->setAllColumnsShowFocus(true);
    lvTime_->setModel(&model_);
    lvTime_->setColumnWidth(LogModel::kTime, Px(2000));
    lvTime_->setColumnWidth(LogModel::kCaller, Px(2000));
    lvTime_->setColumnWidth(LogModel::kDnis, Px(10000));
    lvTime_->setAccessibleName("Calls");

    lvRv_ = new QTreeWidget;
    lvRv_->setObjectName("lvRv");
    lvRv_->setRootIsDecorated(false);
    lvRv_->setUniformRowHeights(true);
    lvRv_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvRv_->setAllColumnsShowFocus(true);
    lvRv_->setColumnCount(2);
    lvRv_->setHeaderLabels({"Property", "Value"});
    lvRv_->setColumnWidth(0, Px(2000));
    lvRv_->setColumnWidth(1, Px(30000));
    lvRv_->setAccessibleName("Result variables");

    lblCalls_ = new QLabel("&Calls:");
    lblCalls_->setBuddy(lvTime_);
    lblVariables_ = new QLabel("&Variables:");
    lblVariables_->setBuddy(lvRv_);

    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->setObjectName("imgSplitter");
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(Pane(lblCalls_, lvTime_));
    splitter_->addWidget(Pane(lblVariables_, lvRv_));
    // Each side keeps 1500 twips.
    splitter_->widget(0)->setMinimumWidth(Px(1500));
    splitter_->widget(1)->setMinimumWidth(Px(1500));
    setCentralWidget(splitter_);

    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuMain");
    menu_.push_back(file->addAction("&Open", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { mnuFile_Click(0); }));
    menu_.push_back(file->addSeparator());
    menu_.push_back(
        file->addAction("Play &Sound File", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { mnuFile_Click(2); }));
    menu_.push_back(file->addSeparator());
    menu_.push_back(file->addAction("E&xit", [this] { mnuFile_Click(4); }));
    // The viewer has no Help menu: F1 shows its page of the manual.
    hvcommon::AddHelpKey(*this, [] { hvcommon::ShowHelp(hvcommon::HelpBook::LogViewer); });

    connect(lvTime_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) lvTime_ItemClick(current.row());
            });
    connect(lvTime_, &QTreeView::clicked, this, [this](const QModelIndex& index) { lvTime_ItemClick(index.row()); });

    startProgram = [](const std::vector<std::string>& argv) {
        return hvwin::StartProcess(argv, hvwin::kNormalFocus).value_or(0);
    };
}

frmLogMain::~frmLogMain() = default;

QAction* frmLogMain::MenuAction(int index) const {
    return index >= 0 && index < static_cast<int>(menu_.size()) ? menu_[static_cast<std::size_t>(index)] : nullptr;
}

void frmLogMain::Form_Load(const std::string& commandLine) {
    // A registry that cannot be opened leaves the window where Qt puts it;
    // the window's minimum width holds against a narrower stored width.
    (void)hvcommon::RestoreWindowPlace(*this, kWindowPlace);
    settings_.SetIniPath();
    LoadNewLog(commandLine);
}

void frmLogMain::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    (void)hvcommon::StoreWindowPlace(*this, kWindowPlace);
}

void frmLogMain::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void frmLogMain::LoadNewLog(const std::string& argument) {
    std::string path = Trim(argument);
    if (path.size() <= 2) return;
    if (path[0] == '"') {
        path = path.substr(1, 1000);
        if (path.size() >= 4) path = path.substr(0, path.size() - 4) + "hvl";
    }
    if (path.size() >= 3 && Upper(path.substr(path.size() - 3)) != "HVL")
        path = path.substr(0, path.size() - 3) + "hvl";
    if (path.empty()) return;
    const std::string fs = FsPathOf(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fs, ec)) return;
    if (!model_.Load(fs)) return;
    setWindowTitle(QString(kCaption) + " " + ShowText(path));
}

void frmLogMain::lvTime_ItemClick(int row) { ShowVariables(row); }

void frmLogMain::ShowVariables(int row) {
    const auto vars = CallVariables(model_.Line(row));
    lvRv_->setUpdatesEnabled(false);
    lvRv_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(vars.size()));
    for (const auto& [name, value] : vars)
        items.push_back(new QTreeWidgetItem(QStringList{ShowText(name), ShowText(value)}));
    lvRv_->addTopLevelItems(items);
    lvRv_->setUpdatesEnabled(true);
}

void frmLogMain::mnuFile_Click(int index) {
    switch (index) {
    case 0: {
        hvcommon::FileDialogRequest req;
        req.title = "Open Halvern Log File";
        req.filter = "Halvern Log (*.hvl)|*.hvl";
        req.initialFolder = hvcommon::ScriptsFolder();
        const std::string chosen = hvcommon::FileDialog(req);
        if (!chosen.empty()) LoadNewLog(chosen);
        break;
    }
    case 2: {
        QTreeWidgetItem* item = lvRv_->currentItem();
        if (!item) {
            hvcommon::MsgBox("Select the row of a sound file (.wav) among the variables first.", hvcommon::vbOKOnly,
                             kCaption);
            return;
        }
        std::string file;
        for (int i = lvRv_->indexOfTopLevelItem(item); i >= 0 && i < lvRv_->topLevelItemCount(); ++i) {
            const std::string value = Trim(lvRv_->topLevelItem(i)->text(1).toStdString());
            if (value.size() >= 4 && Upper(value.substr(value.size() - 4)) == ".WAV") {
                file = value;
                break;
            }
        }
        if (file.empty()) {
            hvcommon::MsgBox("No sound file (.wav) among the variables from the selected row down.", hvcommon::vbOKOnly,
                             kCaption);
            return;
        }
        std::string editor = Trim(settings_.GetIniString("PlayRecordConfig", "RecEditor"));
        if (editor.empty()) editor = "SNDREC32.EXE";
        // The editor's own command line, then the switch and the file as
        // arguments of their own: never a shell, whatever the value holds.
        std::vector<std::string> argv = hvwin::SplitCommandLine(editor);
        argv.push_back("/play");
        argv.push_back(hvcommon::ToFsPath(file));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int pid = startProgram ? startProgram(argv) : 0;
        QApplication::restoreOverrideCursor();
        // An editor that is not there would leave the menu doing nothing.
        if (pid <= 0)
            hvcommon::MsgBox("Could not find " + editor +
                                 "\r\nPlease edit HV.INI section: [PlayRecordConfig] entry: RecEditor",
                             hvcommon::vbOKOnly, kCaption);
        break;
    }
    case 4: close(); break;
    default: break;
    }
}

void frmLogMain::SizeControls(double& x) {
    const double widthTwips = static_cast<double>(width()) * kTwipsPerPixel;
    if (x < 1500) x = 1500;
    if (x > widthTwips - 1500) x = widthTwips - 1500;
    const int left = Px(x);
    splitter_->setSizes({left, std::max(0, splitter_->width() - left - splitter_->handleWidth())});
}

} // namespace logviewer
