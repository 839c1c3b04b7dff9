#pragma once
// The log viewer's window: the calls of one result log, one row a call, and
// the picked call's result variables. It reads the log and never writes it.
// Its handlers are public so that tests drive it as a user would; starting
// the sound editor goes through a replaceable function.
#include <logviewer/LogModel.h>

#include <hvcommon/modSettings.h>

#include <QMainWindow>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QSplitter;
class QTreeView;
class QTreeWidget;

namespace logviewer {

class frmLogMain : public QMainWindow {
public:
    explicit frmLogMain(QWidget* parent = nullptr);
    ~frmLogMain() override;

    // Start-up: the window's place and size from the registry, the settings
    // path, then the log named on the command line (the whole command line).
    void Form_Load(const std::string& commandLine);
    // Stores the window's place and size.
    void Form_Unload();

    // Opens a result log; a script's path names the log beside it. Nothing
    // happens for a name of two characters or fewer or a missing file.
    void LoadNewLog(const std::string& path);
    // A call row picked: its variables are listed.
    void lvTime_ItemClick(int row);
    // Menu items: 0 Open, 2 Play Sound File, 4 Exit.
    void mnuFile_Click(int index);
    // Lays the lists out around the splitter at x (twips), corrected to lie
    // 1500 twips inside the window.
    void SizeControls(double& x);

    LogModel& Calls() { return model_; }
    QTreeView* CallList() const { return lvTime_; }
    QTreeWidget* VariableList() const { return lvRv_; }
    QSplitter* Splitter() const { return splitter_; }
    QAction* MenuAction(int index) const;

    // Starts a program from an argument list; the process id, or 0. Tests
    // replace it to see what would be started.
    std::function<int(const std::vector<std::string>&)> startProgram;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowVariables(int row);

    hvcommon::modSettings settings_;
    LogModel model_;
    QTreeView* lvTime_ = nullptr;
    QTreeWidget* lvRv_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QLabel* lblCalls_ = nullptr;
    QLabel* lblVariables_ = nullptr;
    std::vector<QAction*> menu_;
    bool unloaded_ = false;
};

} // namespace logviewer
