#pragma once
// The designer's script-level dialogs: script properties, find module, the
// PBX command strings, the form name of each module type's dialog, and the
// file selection dialogs (through the dialog seam).
#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace designer {

class frmMain;

// The start module, the script run after the call and the start without
// answer of the current document's script.
class frmDocProp : public QDialog {
    Q_OBJECT
public:
    explicit frmDocProp(frmMain* main);
    void Form_Load();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdScriptSelect_Click();

    QComboBox* cmbStartModule;
    QLineEdit* txtScriptAfterCall;
    QCheckBox* chkRunBeforeAnswer;
    QPushButton* cmdApply;

private:
    frmMain* main_;
    std::int16_t hvsIdx_ = 0;
};

// The titles of the current script's modules; Go To brings one into view.
class frmFindModule : public QDialog {
    Q_OBJECT
public:
    explicit frmFindModule(frmMain* main);
    void Form_Load();
    void cmdGoTo_Click();

    QListWidget* listAllModulesInScript;

private:
    frmMain* main_;
    std::int16_t docIdx_ = 0;
    std::int16_t hvsIdx_ = 0;
};

// The [PBX] section of the settings file.
class frmPbxConfig : public QDialog {
    Q_OBJECT
public:
    explicit frmPbxConfig(frmMain* main);
    void Form_Load();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdSetGenerate_Click();

    // The dial-string boxes by their design index (0..6, 11, 12, 21..25).
    std::array<QLineEdit*, 26> txtPbxString{};
    QLineEdit* txtHangupOnDtmfKey;
    QComboBox* cmbLampOnSelection;
    QComboBox* cmbLampOffSelection;
    QLabel* lblSettNotUsed;
    QPushButton* cmdSetGenerate;
    QPushButton* cmdApply;
    QTabWidget* tbsOptions;

private:
    frmMain* main_;
};

// The dialog form of a module type, "" for a type without one.
std::string ModuleTypeDialog(const std::string& type);

// --- file selection (the last folder of each kind is remembered) --------------
std::string SelectFile_Script(const std::string& appTitle, const std::string& current);
std::string SelectFile_SaveScript(const std::string& appTitle, const std::string& current);
std::string SelectFile_Sound(const std::string& current, const std::string& scriptFolder);
std::string SelectFile_SaveSound(const std::string& current, const std::string& scriptFolder);
std::string SelectFile_Vbs(const std::string& current);
std::string SelectFile_Database(const std::string& current);
std::string SelectFile_Program(const std::string& current);
std::string SelectFile_Text(const std::string& current);
std::string SelectFile_Any(const std::string& current);
// Forgets the remembered folders (start of a test).
void ResetFileDialogFolders();

} // namespace designer
