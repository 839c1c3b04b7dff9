#pragma once
// The designer's main window: a multiple-document frame whose documents are
// scripts drawn as module boxes and path arrows, with the menus, the main
// toolbar, the module palette and the status bar. Every menu item, toolbar
// button and palette click is one public command, so that tests drive the
// window through the same handlers a user reaches.
#include <designer/frmDocument.h>

#include <hvcommon/modHvsStore.h>
#include <hvcommon/modSettings.h>

#include <QDialog>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QDialog;
class QMdiArea;
class QMenu;
class QToolBar;

namespace designer {

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // --- start-up --------------------------------------------------------------
    // Start-up after construction: position, recent files, the first document,
    // the palette; with a command line the script it names instead.
    void MDIForm_Load(const std::string& commandLine);

    // --- File ------------------------------------------------------------------
    void NewScriptDocument();
    void OpenScriptFromDialog();
    // Opens a script in a new document (an empty path: a new script). The
    // document's slot, or 0 when nothing was opened.
    std::int16_t OpenScriptDocument(const std::string& path);
    void mnuRecent_Click(int index);
    void CloseScriptDocument();
    void PrintCurrentDocument();
    void SaveCurrentScript();
    void SaveCurrentScriptAs();
    void SaveAllScripts();
    void SetAndRunCurrentScript();
    void ExitDesigner();
    // Save (mode 0) or save as (mode 1) of one script; true when the file was written.
    bool SaveScriptDocument(std::int16_t docIdx, std::int16_t hvsIdx, int mode);

    // --- Edit and View ------------------------------------------------------------
    void CopyModule();
    void PasteModule();
    void mnuDelete_Click();
    void mnuModuleHeightShort_Click();
    void mnuModuleHeightLong_Click();
    void mnuRclickDoBoxHeight_Click(int index);
    void mnuRclickShowTop_Click(int index);
    void mnuFind_Click();
    void ShowScriptProperties();
    void ShowPbxCommandStrings();

    // --- toolbar, palette, help, programs --------------------------------------------
    void SmartNetButton3_Click(const std::string& toolTip);
    void asxToolbarModules_Click(int index, const std::string& key);
    void ShowMainHelp();
    void OpenCallLog();
    void LaunchEngine();
    void LaunchVoicemail();

    // --- status and menus ---------------------------------------------------------------
    void SetStatusText(const std::string& text);
    std::string StatusText() const;
    void RebuildWindowListMenu();
    void RecentFilesToMenu();

    // --- designer-wide values -----------------------------------------------------------
    hvcommon::DesignerScriptStore store;
    hvcommon::modSettings settings;
    std::string AppTitle = "Halvern Script Designer";
    std::vector<QPointer<frmDocument>> DocumentForms{nullptr}; // slot 0 unused
    std::int16_t DocumentFormsCount() const { return static_cast<std::int16_t>(DocumentForms.size() - 1); }
    std::int16_t CurrentDocIdx = 0;
    std::string CurrentToolName = "Arrow";
    int CurrentToolButton = 1;
    std::optional<hvcommon::DesignerHvmRecord> ModuleClipboard;
    std::array<std::string, 9> RecentFiles;
    int CanvasWidth = 2000, CanvasHeight = 2000;
    int BoxWidth = 155, BoxHeightLong = 69, BoxHeightShort = 24;
    int lDoBoxHeightCurrent = 69;
    // Open module dialogs (slot 0 unused): each knows its module by the
    // property "moduleIdx".
    std::vector<QPointer<QDialog>> ModuleDialogForms{nullptr};

    // The document in a slot, or nullptr.
    frmDocument* Doc(std::int16_t slot) const;
    frmDocument* CurrentDoc() const { return Doc(CurrentDocIdx); }

    // How programs are started (tests may record instead): argv, the result
    // is the process id or 0.
    std::function<int(const std::vector<std::string>&)> startProgram;
    // How a program is looked for (tests may answer instead): the path of the
    // first of the names that is installed, "" for none.
    std::function<std::string(const std::vector<std::string>&)> findProgram;
    // How help is shown (context number).
    std::function<void(int)> showHelp;

    // The menu items, toolbar buttons and palette buttons, for the keyboard
    // and for tests.
    std::map<std::string, QAction*> actions; // by caption without "&" (menus) or tool tip (toolbar)
    std::array<QAction*, 16> palette{};
    std::array<QAction*, 9> mnuRecent{};
    std::array<QAction*, 9> mnuWindList{};
    QAction* mnuHeightShort = nullptr;
    QAction* mnuHeightLong = nullptr;
    QMdiArea* mdi = nullptr;
    QToolBar* pictToolBar = nullptr;
    QToolBar* asxToolbarModules = nullptr;

    // The program started from the program folder, by name ("HvMulti").
    std::string ProgramPath(const std::string& name) const;

    // A module dialog's trigger items, as they were given to it (tests).
    void DbInfoFormShow(frmDocument* doc, std::int16_t moduleIdx);
    // Every open module dialog shows the titles and path texts of the store
    // again (after a rename).
    void RefreshModuleDialogs();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildToolbars();
    void SaveWindowPosition();
    void LoadWindowPosition();
    void LoadRecentFiles();
    void StoreRecentFiles();
    frmDocument* NewDocumentWindow(std::int16_t slot);
    // The steps of OpenScriptDocument: the slot of a document already showing
    // the path (brought to the front), or 0; a new script's records with its
    // starter module (false when the store is full); a free document slot;
    // the new document showing the starter module; a loaded script put in
    // its place.
    std::int16_t ActivateOpenDocument(const std::string& path);
    bool NewScriptRecords(std::int16_t& hvs, std::int16_t& m);
    std::int16_t FreeDocumentSlot();
    frmDocument* ShowNewScriptDocument(std::int16_t slot, std::int16_t hvs, std::int16_t m);
    void ShowLoadedScript(frmDocument* doc, std::int16_t slot, const std::string& path, std::int16_t loaded);

    QMenu* menuWindow_ = nullptr;
    bool unloading_ = false;
};

// Removes leading and trailing blanks and the surrounding double quotes of a
// command line (at most 1000 characters after an opening quote).
std::string CommandLinePath(const std::string& commandLine);

} // namespace designer
