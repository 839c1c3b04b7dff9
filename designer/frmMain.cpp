// The designer's main window.
#include <designer/frmMain.h>

#include <designer/DiagramRules.h>
#include <designer/Dialogs.h>
#include <designer/ModuleDialogs.h>
#include <designer/modHvsSave.h>

#include <hvcommon/CRegistry.h>
#include <hvcommon/Help.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/HvsText.h>
#include <hvcommon/ModuleTypes.h>
#include <hvcommon/Prompts.h>
#include <hvcommon/WindowPlace.h>
#include <hvcommon/frmAbout.h>
#include <hvcommon/modCommon.h>
#include <hvwin/Process.h>
#include <hvwin/Shell.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>

#include "DesignerText.h"

namespace designer {

namespace {

constexpr const char* kRecentKey = "Software\\Osterby\\Halvern\\Recent File List";
// The window's stored place: 6500 twips square at first, never under 5000.
const hvcommon::WindowPlaceKeys kWindowPlace{"GsdLeft", "GsdTop", "GsdWidth", "GsdHeight", 6500, 5000};

bool FileExists(const std::string& path) {
    std::error_code ec;
    try {
        return std::filesystem::is_regular_file(hvcommon::ToFsPath(path), ec);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::string CommandLinePath(const std::string& commandLine) {
    std::string t(hvcommon::hvstext::TrimBlanks(commandLine));
    if (!t.empty() && t.front() == '"') t = t.substr(1, 1000);
    if (!t.empty() && t.back() == '"') t.pop_back();
    return t;
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), settings("HvGsd") {
    startProgram = [](const std::vector<std::string>& argv) {
        return hvwin::StartProcess(argv, hvwin::kNormalFocus).value_or(0);
    };
    findProgram = FirstProgramOnPath;
    showHelp = [](int context) { hvcommon::ShowHelp(hvcommon::HelpBook::Designer, context); };
    mdi = new QMdiArea(this);
    mdi->setAccessibleName("Scripts");
    setCentralWidget(mdi);
    connect(mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (!w) return;
        auto* doc = qobject_cast<frmDocument*>(w->widget());
        if (!doc || doc->iAssociatedHvs <= 0) return;
        CurrentDocIdx = doc->iThisFrmD;
        const bool shortBoxes = store.Hvs(doc->iAssociatedHvs).DefaultModuleDisplayHeight == "short";
        mnuHeightShort->setChecked(shortBoxes);
        mnuHeightLong->setChecked(!shortBoxes);
        lDoBoxHeightCurrent = shortBoxes ? BoxHeightShort : BoxHeightLong;
    });
    BuildMenus();
    BuildToolbars();
    statusBar()->showMessage("");
    statusBar()->setAccessibleName("Status");
    settings.SetIniPath();
    CanvasWidth = std::max(2000, static_cast<int>(settings.GetIniInt("HvGsd", "DesignAreaWidth")));
    CanvasHeight = std::max(2000, static_cast<int>(settings.GetIniInt("HvGsd", "DesignAreaHeight")));
    store.LoadProtectedScriptKey(settings.HvIniFsPath());
    store.strBrandName = AppTitle;
    // The version of the files this designer writes: a script it saved never
    // counts as one of a newer version.
    store.sProgramVersion = "5.0";
    setWindowTitle(Q(AppTitle));
}

frmMain::~frmMain() {
    // The documents and dialogs go while the store they show is still there;
    // a box that loses the focus as it goes then writes nothing.
    for (auto& d : DocumentForms)
        if (d) d->iAssociatedHvs = 0;
    for (auto& dlg : ModuleDialogForms) delete dlg.data();
    delete takeCentralWidget();
}

std::string frmMain::ProgramPath(const std::string& name) const {
    return hvcommon::ToFsPath(hvcommon::JoinPath(hvcommon::ProgramFolder(), name));
}

frmDocument* frmMain::Doc(std::int16_t slot) const {
    if (slot <= 0 || slot >= static_cast<std::int16_t>(DocumentForms.size())) return nullptr;
    frmDocument* d = DocumentForms[static_cast<std::size_t>(slot)];
    return d && !d->Unloaded() ? d : nullptr;
}

void frmMain::BuildMenus() {
    auto add = [this](QMenu* menu, const char* caption, QKeySequence key, auto fn) {
        QAction* a = menu->addAction(caption);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, fn);
        actions[S(QString(caption).remove('&'))] = a;
        return a;
    };
    QMenu* file = menuBar()->addMenu("&File");
    add(file, "&New", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewScriptDocument(); });
    add(file, "&Open", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenScriptFromDialog(); });
    add(file, "&Close", {}, [this] { CloseScriptDocument(); });
    file->addSeparator();
    add(file, "&Print", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintCurrentDocument(); });
    file->addSeparator();
    add(file, "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveCurrentScript(); });
    add(file, "Save &As...", {}, [this] { SaveCurrentScriptAs(); });
    add(file, "Save A&ll", {}, [this] { SaveAllScripts(); });
    file->addSeparator();
    for (int i = 0; i < 9; ++i) {
        mnuRecent[static_cast<std::size_t>(i)] = file->addAction("");
        mnuRecent[static_cast<std::size_t>(i)]->setVisible(false);
        connect(mnuRecent[static_cast<std::size_t>(i)], &QAction::triggered, this,
                [this, i] { mnuRecent_Click(i + 1); });
    }
    file->addSeparator();
    add(file, "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { ExitDesigner(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    add(edit, "&Find module", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { mnuFind_Click(); });
    edit->addSeparator();
    add(edit, "&Copy module", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { CopyModule(); });
    add(edit, "&Paste module", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { PasteModule(); });
    add(edit, "&Delete module", QKeySequence(Qt::CTRL | Qt::Key_D), [this] { mnuDelete_Click(); });
    edit->addSeparator();
    add(edit, "Script Proper&ties", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { ShowScriptProperties(); });
    add(edit, "P&BX Command Strings", QKeySequence(Qt::CTRL | Qt::Key_B), [this] { ShowPbxCommandStrings(); });

    QMenu* view = menuBar()->addMenu("&View");
    QAction* tb = add(view, "&Toolbar", {}, [this](bool on) { pictToolBar->setVisible(on); });
    tb->setCheckable(true);
    tb->setChecked(true);
    QAction* sb = add(view, "&Status Bar", {}, [this](bool on) { statusBar()->setVisible(on); });
    sb->setCheckable(true);
    sb->setChecked(true);
    QMenu* height = view->addMenu("Module &Height");
    mnuHeightShort = add(height, "&Short", {}, [this] { mnuModuleHeightShort_Click(); });
    mnuHeightLong = add(height, "&Long", {}, [this] { mnuModuleHeightLong_Click(); });
    mnuHeightShort->setCheckable(true);
    mnuHeightLong->setCheckable(true);
    mnuHeightLong->setChecked(true);

    menuWindow_ = menuBar()->addMenu("&Window");
    add(menuWindow_, "&Cascade", {}, [this] { mdi->cascadeSubWindows(); });
    add(menuWindow_, "Tile &Horizontal", {}, [this] {
        const auto list = mdi->subWindowList();
        if (list.isEmpty()) return;
        const int h = mdi->viewport()->height() / static_cast<int>(list.size());
        for (int i = 0; i < list.size(); ++i) list[i]->setGeometry(0, i * h, mdi->viewport()->width(), h);
    });
    add(menuWindow_, "Tile &Vertical", {}, [this] {
        const auto list = mdi->subWindowList();
        if (list.isEmpty()) return;
        const int w = mdi->viewport()->width() / static_cast<int>(list.size());
        for (int i = 0; i < list.size(); ++i) list[i]->setGeometry(i * w, 0, w, mdi->viewport()->height());
    });
    add(menuWindow_, "Arrange &Icons", {}, [this] {
        int x = 0;
        for (QMdiSubWindow* w : mdi->subWindowList())
            if (w->isMinimized()) {
                w->move(x, mdi->viewport()->height() - w->height());
                x += w->width();
            }
    });
    menuWindow_->addSeparator();
    for (int i = 0; i < 9; ++i) {
        QAction* a = menuWindow_->addAction("");
        a->setVisible(false);
        mnuWindList[static_cast<std::size_t>(i)] = a;
        connect(a, &QAction::triggered, this, [this, a] {
            const std::string item = S(a->text());
            for (std::int16_t k = 1; k <= DocumentFormsCount(); ++k)
                if (frmDocument* d = Doc(k); d && item.find(d->Caption()) != std::string::npos)
                    if (auto* sub = qobject_cast<QMdiSubWindow*>(d->parentWidget())) mdi->setActiveSubWindow(sub);
        });
    }

    QMenu* help = menuBar()->addMenu("&Help");
    add(help, "&Contents", QKeySequence(Qt::Key_F1), [this] { ShowMainHelp(); });
    add(help, "&Search For Help On...", {}, [this] { ShowMainHelp(); });
    help->addSeparator();
    add(help, "&About Halvern", {}, [this] {
        hvcommon::frmAbout about("About " + AppTitle, AppTitle, "5.0", "", this);
        about.exec();
    });
}

void frmMain::BuildToolbars() {
    pictToolBar = addToolBar("Toolbar");
    pictToolBar->setObjectName("pictToolBar");
    pictToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const std::pair<const char*, QStyle::StandardPixmap> buttons[] = {
        {"New", QStyle::SP_FileIcon},
        {"Open", QStyle::SP_DialogOpenButton},
        {"Save", QStyle::SP_DialogSaveButton},
        {"Delete", QStyle::SP_TrashIcon},
        {"Set and Run Current Script", QStyle::SP_MediaPlay},
        {"Setup Wizard", QStyle::SP_FileDialogDetailedView},
        {"Voicemail Manager", QStyle::SP_DriveNetIcon},
        {"Call Log", QStyle::SP_FileDialogContentsView},
    };
    for (const auto& [tip, picture] : buttons) {
        QAction* a = pictToolBar->addAction(style()->standardIcon(picture), tip);
        a->setToolTip(tip);
        const std::string t = tip;
        connect(a, &QAction::triggered, this, [this, t] { SmartNetButton3_Click(t); });
        actions["toolbar:" + t] = a;
    }
    addToolBarBreak();
    asxToolbarModules = addToolBar("Modules");
    asxToolbarModules->setObjectName("asxToolbarModules");
    asxToolbarModules->setToolButtonStyle(Qt::ToolButtonIconOnly);
    asxToolbarModules->setIconSize(QSize(40, 16));
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < 16; ++i) {
        const std::string key = kPaletteKeys[static_cast<std::size_t>(i)];
        QAction* a = asxToolbarModules->addAction(Q(key));
        if (i > 0) a->setIcon(TypeIcon(ModuleTypeIconIndex(key), key));
        a->setCheckable(true);
        a->setToolTip(Q(key));
        group->addAction(a);
        // The button's name for a reader is the tool's whole name, not the
        // label of its picture.
        if (QWidget* button = asxToolbarModules->widgetForAction(a)) button->setAccessibleName(Q(key));
        connect(a, &QAction::triggered, this, [this, i, key] { asxToolbarModules_Click(i + 1, key); });
        palette[static_cast<std::size_t>(i)] = a;
    }
    palette[0]->setChecked(true);
    // The buttons take the focus by Tab, so that the toolbar and the palette
    // are reached without a mouse.
    for (QToolBar* bar : {pictToolBar, asxToolbarModules})
        for (QAction* a : bar->actions())
            if (QWidget* w = bar->widgetForAction(a)) w->setFocusPolicy(Qt::TabFocus);
}

void frmMain::MDIForm_Load(const std::string& commandLine) {
    LoadWindowPosition();
    LoadRecentFiles();
    OpenScriptDocument("");
    asxToolbarModules_Click(1, "Arrow");
    setWindowTitle(Q(AppTitle));
    const std::string path = CommandLinePath(commandLine);
    if (!commandLine.empty() && !path.empty()) {
        CloseScriptDocument();
        OpenScriptDocument(path);
    }
}

void frmMain::LoadWindowPosition() { (void)hvcommon::RestoreWindowPlace(*this, kWindowPlace); }

void frmMain::SaveWindowPosition() { (void)hvcommon::StoreWindowPlace(*this, kWindowPlace); }

void frmMain::LoadRecentFiles() {
    try {
        hvcommon::CRegistry reg;
        std::string key = kRecentKey;
        bool create = true;
        reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
        for (std::size_t i = 1; i <= 9; ++i) {
            try {
                RecentFiles[i - 1] = reg.ReadValue("File" + std::to_string(i));
            } catch (const std::exception&) {
                RecentFiles[i - 1].clear();
            }
        }
        reg.CloseKey();
    } catch (const std::exception&) {}
    RecentFilesToMenu();
}

void frmMain::StoreRecentFiles() {
    try {
        hvcommon::CRegistry reg;
        std::string key = kRecentKey;
        bool create = true;
        reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
        for (std::size_t i = 1; i <= 9; ++i) reg.WriteValue("File" + std::to_string(i), RecentFiles[i - 1]);
        reg.CloseKey();
    } catch (const std::exception&) {}
}

void frmMain::RecentFilesToMenu() {
    for (std::size_t n = 1; n <= 9; ++n) {
        const std::string& p = RecentFiles[n - 1];
        if (p.empty()) continue;
        mnuRecent[n - 1]->setText(Q("&" + std::to_string(n) + " " + std::string(hvcommon::hvstext::TrimBlanks(p))));
        mnuRecent[n - 1]->setVisible(true);
    }
}

frmDocument* frmMain::NewDocumentWindow(std::int16_t slot) {
    auto* doc = new frmDocument(this, CanvasWidth, CanvasHeight);
    QMdiSubWindow* sub = mdi->addSubWindow(doc);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(640, 420);
    DocumentForms[static_cast<std::size_t>(slot)] = doc;
    return doc;
}

std::int16_t frmMain::ActivateOpenDocument(const std::string& path) {
    for (std::int16_t k = 1; k <= DocumentFormsCount(); ++k) {
        if (frmDocument* d = Doc(k); d && d->Caption() == path) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(d->parentWidget())) mdi->setActiveSubWindow(sub);
            return k;
        }
    }
    return 0;
}

bool frmMain::NewScriptRecords(std::int16_t& hvs, std::int16_t& m) {
    hvs = store.MemStructHvs_Get();
    if (hvs < 0) return false;
    m = store.MemStructHvm_Get();
    if (m < 0) {
        store.MemStructHvs_Free(hvs);
        return false;
    }
    auto& mod = store.Hvm(m);
    mod.Type = hvcommon::ModuleTypeName(hvcommon::ModuleKind::Play);
    mod.Title = mod.Type + " " + std::to_string(m);
    mod.Txt = ModuleDefaultDescription(mod.Type);
    mod.iBoxIdx = 1;
    mod.iOwnerHvsIdx = hvs;
    auto& s = store.Hvs(hvs);
    s.iFirstHvm = s.iLastHvm = m;
    s.iHvmCount = 1;
    s.StartModule = mod.Title;
    return true;
}

std::int16_t frmMain::FreeDocumentSlot() {
    for (std::int16_t k = 1; k <= DocumentFormsCount(); ++k)
        if (!Doc(k)) return k;
    DocumentForms.emplace_back(nullptr);
    return DocumentFormsCount();
}

frmDocument* frmMain::ShowNewScriptDocument(std::int16_t slot, std::int16_t hvs, std::int16_t m) {
    CurrentDocIdx = slot;
    frmDocument* doc = NewDocumentWindow(slot);
    doc->iThisFrmD = slot;
    doc->SetCaption(AppTitle + " Script " + std::to_string(slot));
    doc->iAssociatedHvs = hvs;
    ModuleBox* box1 = doc->Box(1);
    box1->moduleIdx = m;
    doc->iDoBoxIdxCurr = 0;
    box1->DoBoxTitle->setText(Q(store.Hvm(m).Title));
    box1->DoBoxText->setPlainText(Q(store.Hvm(m).Txt));
    store.Hvm(m).lPosX = box1->x();
    store.Hvm(m).lPosY = box1->y();
    store.Hvm(m).DispSize = static_cast<std::int16_t>(box1->height());
    store.Hvs(hvs).iDocIdx = slot;
    doc->ShowModuleInBox(1, m);
    doc->parentWidget()->show();
    doc->show();
    doc->SelectModuleBox(1);
    return doc;
}

void frmMain::ShowLoadedScript(frmDocument* doc, std::int16_t slot, const std::string& path, std::int16_t loaded) {
    doc->SetCaption(path);
    doc->iAssociatedHvs = loaded;
    store.Hvs(loaded).iDocIdx = slot;
    const std::int16_t first = store.Hvs(loaded).iFirstHvm;
    doc->ShowModuleInBox(1, first);
    bool stopped = false;
    int n = 0;
    for (std::int16_t k = store.Hvm(first).iNextHvm; k > 0 && k != first; k = store.Hvm(k).iNextHvm) {
        ++n;
        SetStatusText("Displaying Module " + std::to_string(n));
        const std::int16_t b = doc->AddModuleBox(store.Hvm(k).lPosX, store.Hvm(k).lPosY, k);
        if (b < 0) {
            stopped = true;
            break;
        }
        doc->ShowModuleInBox(b, k);
        if (store.Hvm(k).iNextHvm == k) break;
    }
    if (!stopped) SetStatusText("");
    doc->DeselectAllBoxes();
    doc->iDoBoxIdxCurr = 1;
    doc->DrawScriptPaths();
}

std::int16_t frmMain::OpenScriptDocument(const std::string& pathIn) {
    const std::string path(hvcommon::hvstext::TrimBlanks(pathIn));
    if (!path.empty()) {
        if (const std::int16_t open = ActivateOpenDocument(path)) return open;
        PushRecentFile(RecentFiles, path);
        StoreRecentFiles();
        RecentFilesToMenu();
    }
    const std::string failed = "File: " + path + "\r\nCould not be loaded.";
    std::int16_t hvs = 0;
    std::int16_t m = 0;
    if (!NewScriptRecords(hvs, m)) {
        hvcommon::MsgBox(failed, hvcommon::vbOKOnly, AppTitle);
        return 0;
    }
    std::int16_t loaded = 0;
    if (!path.empty()) {
        loaded = store.HvsScriptLoad(this, path, hvcommon::kCallerDesigner);
        if (loaded < 0) {
            store.MemStructHvm_Free(m);
            store.MemStructHvs_Free(hvs);
            hvcommon::MsgBox(failed, hvcommon::vbOKOnly, AppTitle);
            return 0;
        }
    }
    const std::int16_t slot = FreeDocumentSlot();
    frmDocument* doc = ShowNewScriptDocument(slot, hvs, m);
    if (!path.empty()) {
        // The loaded script takes the place of the starter records.
        store.MemStructHvs_Free(hvs);
        store.MemStructHvm_Free(m);
        ShowLoadedScript(doc, slot, path, loaded);
    }
    RebuildWindowListMenu();
    return slot;
}

void frmMain::NewScriptDocument() {
    OpenScriptDocument("");
    palette[0]->setChecked(true);
    asxToolbarModules_Click(1, "Arrow");
}

void frmMain::OpenScriptFromDialog() {
    const std::string path = SelectFile_Script(AppTitle, "");
    if (!path.empty()) OpenScriptDocument(path);
}

void frmMain::mnuRecent_Click(int index) {
    if (index < 1 || index > 9) return;
    const std::string caption = S(mnuRecent[static_cast<std::size_t>(index - 1)]->text());
    if (caption.size() > 2) OpenScriptDocument(caption.substr(2));
}

void frmMain::CloseScriptDocument() {
    frmDocument* doc = CurrentDoc();
    if (!doc) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(doc->parentWidget()))
        sub->close();
    else
        doc->close();
    RebuildWindowListMenu();
}

void frmMain::PrintCurrentDocument() {
    frmDocument* doc = CurrentDoc();
    if (!doc) return;
    hvcommon::FileDialogRequest r;
    r.save = true;
    r.title = "Print";
    r.filter = "PDF (*.pdf)|*.pdf|";
    const std::string target = hvcommon::FileDialog(r);
    if (target.empty()) return;
    const QPixmap image = doc->grab();
    QPdfWriter pdf(Q(target));
    QPainter p(&pdf);
    const QRect page = p.viewport();
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.drawPixmap(QRect(QPoint(0, 0), size), image);
}

bool frmMain::SaveScriptDocument(std::int16_t docIdx, std::int16_t hvsIdx, int mode) {
    try {
        hvcommon::HvsRecord& s = store.Hvs(hvsIdx);
        if (mode == 1 || s.sPath.empty()) {
            const std::string answer = SelectFile_SaveScript(AppTitle, s.sPath);
            if (answer.empty()) return false;
            s.sPath = answer;
            std::string name;
            const std::size_t cut = answer.find_last_of("/\\");
            s.sFolder = cut == std::string::npos ? std::string() : answer.substr(0, cut + 1);
            s.Password = "NOTSET";
            // The script's own window takes the new caption.
            if (frmDocument* own = Doc(s.iDocIdx > 0 ? s.iDocIdx : docIdx)) own->SetCaption(answer);
        }
        if (s.iDocIdx > 0 && s.iDocIdx != docIdx) docIdx = s.iDocIdx;
        frmDocument* doc = Doc(docIdx);
        if (doc) doc->CommitEdits();
        int guard = 0;
        for (std::int16_t m = s.iFirstHvm; m > 0 && guard < 30000; ++guard) {
            auto& mod = store.Hvm(m);
            if (mod.iBoxIdx < 0) {
                mod.Txt = "Module description...";
            } else if (doc) {
                if (ModuleBox* box = doc->Box(mod.iBoxIdx); box && box->moduleIdx == m)
                    mod.Txt = S(box->DoBoxText->toPlainText().replace("\n", "\r\n"));
            }
            if (mod.iNextHvm == m) break;
            m = mod.iNextHvm;
        }
        const std::string path = s.sPath;
        const bool prot = path.size() >= 4 && hvcommon::hvstext::Upper(path.substr(path.size() - 4)) == ".HVP";
        PushRecentFile(RecentFiles, path);
        StoreRecentFiles();
        RecentFilesToMenu();
        const BoxHeightOf heights = [doc](const hvcommon::DesignerHvmRecord& mod) -> std::optional<double> {
            if (!doc || mod.iBoxIdx <= 0) return std::nullopt;
            ModuleBox* box = doc->Box(mod.iBoxIdx);
            if (!box) return std::nullopt;
            return static_cast<double>(box->height());
        };
        const std::int16_t result = HvsScriptSave(store, path, hvsIdx, prot ? "YES" : "", heights);
        if (result == 0) {
            store.Hvs(hvsIdx).iModified = 0;
            return true;
        }
        return false;
    } catch (const std::exception& e) {
        hvcommon::MsgBox(std::string("Save Script error 5, ") + e.what(), hvcommon::vbCritical, AppTitle);
        return false;
    }
}

void frmMain::SaveCurrentScript() {
    frmDocument* doc = CurrentDoc();
    if (CurrentDocIdx <= 0 || !doc) return;
    SaveScriptDocument(CurrentDocIdx, doc->iAssociatedHvs, 0);
}

void frmMain::SaveCurrentScriptAs() {
    frmDocument* doc = CurrentDoc();
    if (CurrentDocIdx < 1 || !doc) return;
    SaveScriptDocument(CurrentDocIdx, doc->iAssociatedHvs, 1);
    RebuildWindowListMenu();
}

void frmMain::SaveAllScripts() {
    // Every open document, however many there are.
    for (std::int16_t k = 1; k <= DocumentFormsCount(); ++k)
        if (frmDocument* d = Doc(k); d && d->iAssociatedHvs > 0) SaveScriptDocument(k, d->iAssociatedHvs, 0);
}

void frmMain::SetAndRunCurrentScript() {
    frmDocument* doc = CurrentDoc();
    if (!doc || doc->iAssociatedHvs <= 0) return;
    const std::string path = store.Hvs(doc->iAssociatedHvs).sPath;
    if (path.empty() || !FileExists(path)) {
        hvcommon::MsgBox("The script must be saved before running it.", hvcommon::vbOKOnly, AppTitle);
        SaveCurrentScript();
        return;
    }
    settings.SetIniString("RARoduv", "DefaultScript", path);
    const std::int32_t count = settings.GetIniInt("LineConfig", "TapiDeviceCount");
    for (std::int32_t i = 1; i <= count; ++i) settings.SetIniString("TapiDevice" + std::to_string(i), "Script", path);
    LaunchEngine();
}

void frmMain::LaunchEngine() {
    const std::string program = ProgramPath("HvMulti");
    if (startProgram({program}) == 0)
        hvcommon::MsgBox(program + "\r\nCould not be found.", hvcommon::vbOKOnly, AppTitle);
}

void frmMain::LaunchVoicemail() {
    const std::string program = ProgramPath("HvVmMgr");
    if (startProgram({program}) == 0)
        hvcommon::MsgBox(program + "\r\nCould not be found.", hvcommon::vbOKOnly, AppTitle);
}

void frmMain::OpenCallLog() {
    frmDocument* doc = CurrentDoc();
    if (!doc || doc->iAssociatedHvs <= 0) return;
    const std::string program = ProgramPath("HvLv");
    std::vector<std::string> argv{program};
    // The script's path is one argument, blanks and all.
    const std::string& path = store.Hvs(doc->iAssociatedHvs).sPath;
    if (!path.empty()) argv.push_back(path);
    if (startProgram(argv) == 0) hvcommon::MsgBox(program + "\r\nCould not be found.", hvcommon::vbOKOnly, AppTitle);
}

void frmMain::ShowMainHelp() {
    if (showHelp) showHelp(1501);
}

void frmMain::SmartNetButton3_Click(const std::string& tip) {
    if (tip == "New")
        NewScriptDocument();
    else if (tip == "Open")
        OpenScriptFromDialog();
    else if (tip == "Save")
        SaveCurrentScript();
    else if (tip == "Delete")
        mnuDelete_Click();
    else if (tip == "Set and Run Current Script")
        SetAndRunCurrentScript();
    else if (tip == "Setup Wizard")
        hvcommon::ShowConfigWizardNotice(AppTitle);
    else if (tip == "Voicemail Manager")
        LaunchVoicemail();
    else if (tip == "Call Log")
        OpenCallLog();
}

void frmMain::asxToolbarModules_Click(int index, const std::string& key) {
    if (index < 1 || index > 16) return;
    if (key == CurrentToolName) {
        palette[static_cast<std::size_t>(index - 1)]->setChecked(true);
        return;
    }
    palette[static_cast<std::size_t>(CurrentToolButton - 1)]->setChecked(false);
    CurrentToolName = key;
    CurrentToolButton = index;
    palette[static_cast<std::size_t>(index - 1)]->setChecked(true);
    const QCursor cursor = key == "Arrow" ? QCursor(Qt::ArrowCursor) : QCursor(Qt::CrossCursor);
    for (std::int16_t k = 1; k <= DocumentFormsCount(); ++k)
        if (frmDocument* d = Doc(k); d && d->iAssociatedHvs > 0) {
            d->ShowTop->setCursor(cursor);
            d->ShowTop->setProperty("pointer", key == "Arrow" ? 1 : 2);
        }
}

void frmMain::CopyModule() {
    frmDocument* doc = CurrentDoc();
    if (!doc) return;
    const std::int16_t m = doc->ModuleOfBox(doc->iDoBoxIdxCurr);
    if (m <= 0) return;
    ModuleClipboard = store.Hvm(m);
}

void frmMain::PasteModule() {
    frmDocument* doc = CurrentDoc();
    // Nothing is pasted before something was copied.
    if (!doc || !ModuleClipboard || doc->iAssociatedHvs <= 0) return;
    const int x =
        RoundHalfEven(doc->scroll->viewport()->width() / 2.0 + doc->scroll->horizontalScrollBar()->value() - 78);
    const int y = RoundHalfEven(doc->scroll->viewport()->height() / 2.0 + doc->scroll->verticalScrollBar()->value());
    doc->SelectModuleBox(0);
    const std::int16_t b = doc->AddModuleBox(x, y, -1);
    if (b < 0) return;
    const std::int16_t n = doc->ModuleOfBox(b);
    auto& mod = store.Hvm(n);
    const std::int16_t next = mod.iNextHvm;
    mod = *ModuleClipboard;
    mod.iNextHvm = next;
    mod.iFree = 0;
    mod.iOwnerHvsIdx = doc->iAssociatedHvs;
    mod.Title = PasteTitle(ModuleClipboard->Title, n);
    mod.iBoxIdx = b;
    mod.lPosX = x;
    mod.lPosY = y;
    mod.iBoxDrawState = 0;
    doc->ShowModuleInBox(b, n);
    doc->SelectModuleBox(b);
    store.Hvs(doc->iAssociatedHvs).iModified = -1;
    doc->DrawScriptPaths();
}

void frmMain::mnuDelete_Click() {
    frmDocument* doc = CurrentDoc();
    if (!doc || doc->iAssociatedHvs <= 0) return;
    hvcommon::HvsRecord& s = store.Hvs(doc->iAssociatedHvs);
    bool allSelected = true;
    int guard = 0;
    for (std::int16_t m = s.iFirstHvm; m > 0 && guard < 30000; ++guard) {
        if (store.Hvm(m).iBoxDrawState != 4) allSelected = false;
        if (store.Hvm(m).iNextHvm == m) break;
        m = store.Hvm(m).iNextHvm;
    }
    if (s.iHvmCount == 1 || allSelected) {
        hvcommon::MsgBox("Delete Module Error:\r\nThere must be at least one module in the script", hvcommon::vbOKOnly,
                         AppTitle);
        return;
    }
    std::int16_t prev = 0;
    std::int16_t m = s.iFirstHvm;
    guard = 0;
    while (m > 0 && guard++ < 30000) {
        std::int16_t next = store.Hvm(m).iNextHvm;
        if (next == m) next = 0;
        if (store.Hvm(m).iBoxDrawState == 4) {
            const std::int16_t box = store.Hvm(m).iBoxIdx;
            if (box > 0 && doc->ModuleOfBox(box) == m) {
                doc->RemoveBox(box);
                if (doc->iDoBoxIdxCurr == box) doc->iDoBoxIdxCurr = 0;
            }
            if (prev == 0)
                s.iFirstHvm = next;
            else
                store.Hvm(prev).iNextHvm = next;
            if (store.Hvm(m).Title == s.StartModule && s.iFirstHvm > 0) s.StartModule = store.Hvm(s.iFirstHvm).Title;
            if (s.iLastHvm == m) s.iLastHvm = prev;
            store.Hvm(m).iNextHvm = -1;
            std::int16_t freed = m;
            store.MemStructHvm_Free(freed);
            for (std::size_t k = 1; k < ModuleDialogForms.size(); ++k) {
                QDialog* dlg = ModuleDialogForms[k];
                if (dlg && dlg->property("moduleIdx").toInt() == m) {
                    // The module is gone: its dialog closes without writing.
                    if (auto* md = qobject_cast<ModuleDialog*>(dlg)) md->discarding = true;
                    dlg->close();
                    dlg->deleteLater();
                    ModuleDialogForms[k] = nullptr;
                    break;
                }
            }
            --s.iHvmCount;
            s.iModified = -1;
        } else {
            prev = m;
        }
        m = next;
    }
    doc->DrawScriptPaths();
}

void frmMain::mnuModuleHeightShort_Click() {
    frmDocument* doc = CurrentDoc();
    lDoBoxHeightCurrent = BoxHeightShort;
    mnuHeightShort->setChecked(true);
    mnuHeightLong->setChecked(false);
    if (!doc) return;
    for (auto& [i, box] : doc->DoBox)
        if (box && box->moduleIdx > 0 && box->height() == BoxHeightLong && doc->IsSelected(box->moduleIdx)) {
            box->resize(box->width(), BoxHeightShort);
            store.Hvm(box->moduleIdx).DispSize = static_cast<std::int16_t>(BoxHeightShort);
            store.Hvs(doc->iAssociatedHvs).iModified = -1;
        }
    doc->DrawScriptPaths();
}

void frmMain::mnuModuleHeightLong_Click() {
    frmDocument* doc = CurrentDoc();
    lDoBoxHeightCurrent = BoxHeightLong;
    mnuHeightLong->setChecked(true);
    mnuHeightShort->setChecked(false);
    if (!doc) return;
    for (auto& [i, box] : doc->DoBox)
        if (box && box->moduleIdx > 0 && box->height() == BoxHeightShort && doc->IsSelected(box->moduleIdx)) {
            box->resize(box->width(), BoxHeightLong);
            store.Hvm(box->moduleIdx).DispSize = static_cast<std::int16_t>(BoxHeightLong);
            store.Hvs(doc->iAssociatedHvs).iModified = -1;
        }
    doc->DrawScriptPaths();
}

void frmMain::mnuRclickDoBoxHeight_Click(int index) {
    frmDocument* doc = CurrentDoc();
    if (!doc) return;
    ModuleBox* box = doc->Box(doc->iDoBoxIdxCurr);
    if (!box || box->moduleIdx <= 0) return;
    const int h = index == 0 ? BoxHeightShort : BoxHeightLong;
    box->resize(box->width(), h);
    store.Hvm(box->moduleIdx).DispSize = static_cast<std::int16_t>(h);
    store.Hvs(doc->iAssociatedHvs).iModified = -1;
    box->update();
    doc->DrawScriptPaths();
}

void frmMain::mnuRclickShowTop_Click(int index) {
    if (index == 0) ShowScriptProperties();
    if (index == 2) SaveCurrentScript();
}

void frmMain::mnuFind_Click() {
    if (CurrentDocIdx < 1 || !CurrentDoc()) return;
    frmFindModule dlg(this);
    dlg.exec();
}

void frmMain::ShowScriptProperties() {
    if (!CurrentDoc()) return;
    frmDocProp dlg(this);
    dlg.exec();
}

void frmMain::ShowPbxCommandStrings() {
    frmPbxConfig dlg(this);
    dlg.exec();
}

void frmMain::DbInfoFormShow(frmDocument* doc, std::int16_t moduleIdx) {
    std::size_t freeSlot = 0;
    for (std::size_t k = 1; k < ModuleDialogForms.size(); ++k) {
        QDialog* dlg = ModuleDialogForms[k];
        if (dlg) {
            if (dlg->property("moduleIdx").toInt() == moduleIdx) {
                dlg->show();
                dlg->raise();
                dlg->activateWindow();
                return;
            }
        } else if (freeSlot == 0) {
            freeSlot = k;
        }
    }
    const auto& mod = store.Hvm(moduleIdx);
    const std::string form = ModuleTypeDialog(mod.Type);
    if (form.empty()) return;
    if (freeSlot == 0) {
        ModuleDialogForms.emplace_back(nullptr);
        freeSlot = ModuleDialogForms.size() - 1;
    }
    ModuleDialog* dlg = CreateModuleDialog(this, doc, moduleIdx, doc->iDoBoxIdxCurr);
    if (!dlg) return;
    dlg->iThisFrmI = static_cast<std::int16_t>(freeSlot);
    if (dlg->frmPaths) {
        for (const std::string& t : TriggerListByType(mod.Type)) dlg->frmPaths->cmbTrig->addItem(Q(t));
        dlg->frmPaths->cmbTrig->setCurrentIndex(0);
    }
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setProperty("moduleIdx", static_cast<int>(moduleIdx));
    dlg->setProperty("iThisFrmI", static_cast<int>(freeSlot));
    dlg->setProperty("iDoBoxIdx", static_cast<int>(doc->iDoBoxIdxCurr));
    ModuleDialogForms[freeSlot] = dlg;
    dlg->show();
}

void frmMain::RefreshModuleDialogs() {
    for (std::size_t k = 1; k < ModuleDialogForms.size(); ++k)
        if (auto* dlg = qobject_cast<ModuleDialog*>(ModuleDialogForms[k].data())) dlg->RefreshFromStore();
}

void frmMain::SetStatusText(const std::string& text) {
    statusBar()->showMessage(Q(text));
    statusBar()->repaint();
}

std::string frmMain::StatusText() const { return S(statusBar()->currentMessage()); }

void frmMain::RebuildWindowListMenu() {
    for (QAction* a : mnuWindList) a->setVisible(false);
    std::size_t n = 0;
    for (std::int16_t k = 1; k <= DocumentFormsCount() && n < 9; ++k) {
        frmDocument* d = Doc(k);
        if (!d) continue;
        ++n;
        mnuWindList[n - 1]->setText(Q("&" + std::to_string(n) + " " + d->Caption()));
        mnuWindList[n - 1]->setVisible(true);
    }
}

void frmMain::ExitDesigner() { close(); }

void frmMain::closeEvent(QCloseEvent* event) {
    for (std::int16_t k = 1; k <= DocumentFormsCount(); ++k) {
        frmDocument* d = Doc(k);
        if (!d) continue;
        auto* sub = qobject_cast<QMdiSubWindow*>(d->parentWidget());
        const bool closed = sub ? sub->close() : d->close();
        if (!closed) {
            event->ignore();
            return;
        }
    }
    SaveWindowPosition();
    event->accept();
}

} // namespace designer
