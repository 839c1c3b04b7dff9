#pragma once
// The property dialogs of the module boxes: the frame they share (title,
// tabs, Apply / OK / Cancel / Help, the question on unsaved changes, the
// rename that reaches the whole script), the path editor embedded in their
// last tab, and the dialog of each module type. Every handler is public, so
// that tests drive a dialog as a user does. The frame and the factory are in
// ModuleDialogs.cpp, the path editor in PathEditor.cpp, the sound buttons in
// SoundButtons.cpp and each type's dialog in dialogs/<its class>.cpp.
#include <QDialog>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QDateTime;
class QDateTimeEdit;
class QRadioButton;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace designer {

class frmMain;
class frmDocument;
class ModuleDialog;

// --- path text rules ---------------------------------------------------------

// The word written between the braces of a path line for a trigger item
// ("Digit 5" gives "5", "Success" gives "success", "Busy" stays "Busy").
std::string cmbTrig2Act(const std::string& trigger);
// Every "[name]" ... "{value}" pair of a text, each on a line of its own
// (every line begins with CR LF); "" for a text without pairs.
std::string SplitVariablePairs(const std::string& text);
// A path text rebuilt from what the user typed: one "on {…} goto|gosub|return"
// line per path, keywords in lower case and single blanks, "return" and
// "rvset" continuations joined to their path, everything else dropped.
// Every line ends with CR LF, as a path command's line does.
std::string NormalisePathText(const std::string& typed);

// --- the path editor -----------------------------------------------------------

class frmDbiPathsSet : public QWidget {
    Q_OBJECT
public:
    explicit frmDbiPathsSet(QWidget* parent);

    void cmbDest_Click();
    void cmbTrig_Click();
    void cmdAddPath_Click();
    void txtTout_LostFocus();
    // The path line of the chosen trigger and destination; "" (after the
    // message box when `report`) when no destination or box number is given.
    std::string ComposedPath(bool report);

    // The path text with CR LF line ends, as the module record holds it.
    std::string PathText() const;
    void SetPathText(const std::string& text);

    ModuleDialog* frmParentForm = nullptr;
    QPlainTextEdit* txtPaths;
    QComboBox* cmbTrig;
    QComboBox* cmbDest;
    QLineEdit* txtTout;
    QLineEdit* txtDestId;
    QPushButton* cmdAddPath;
};

// --- the frame -------------------------------------------------------------------

class ModuleDialog : public QDialog {
    Q_OBJECT
public:
    // hasPaths: the dialog carries the path editor in its last tab.
    ModuleDialog(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx, const char* formName,
                 int helpContext, bool hasPaths);

    // The load steps; the constructor of each dialog type runs it once its
    // controls exist. Ends with one Apply.
    void Form_Load();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The question on unapplied changes; false when the dialog stays open.
    bool Form_QueryUnload();
    void txtModTitle_LostFocus();
    // The destinations and the stored path text shown again (after a rename
    // anywhere in the script); the own title follows a rename of the module.
    void RefreshFromStore();
    // Enables Apply (every change of a field).
    void Changed();

    frmMain* main;
    frmDocument* frmParentDoc;
    std::int16_t iThisFrmI = 0;
    std::int16_t iDoBoxIdx = 0;
    std::int16_t iLocalModuleIdx = 0;
    std::int16_t iLocalHvsIdx = 0;
    // Set when the module goes away with the dialog: closing then writes nothing.
    bool discarding = false;

    QLineEdit* txtModTitle;
    QTabWidget* tbsOptions;
    frmDbiPathsSet* frmPaths = nullptr;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdApply;
    QPushButton* cmdHelp;

protected:
    // The type's own fields: into the controls, and back into the record.
    virtual void LoadFields() = 0;
    virtual void StoreFields() = 0;
    // A tab of the type's fields; the title box is put on the first one.
    QWidget* AddPage(const char* caption);
    // A line box whose lost focus holds its text to min..max.
    QLineEdit* NumberBox(QWidget* page, int minimum, int maximum);
    QLineEdit* TextBox(QWidget* page);
    // The sound buttons of a sound-file box: select, play, stop, record.
    QWidget* SoundButtons(QWidget* page, QLineEdit* box);
    // The replay count (0..20) and the pause between replays (0..60 s) as
    // two rows of the page's form.
    void AddReplayRows(QWidget* page, QFormLayout* form, QLineEdit*& replayCount, QLineEdit*& pauseTime);
    // A VBScript editor of the page: its label with the cursor's line number
    // beside it (kept by `lineCount`), the editor, and a "Load VBS" button
    // that fills it from a file.
    QPlainTextEdit* AddVbScriptEditor(QWidget* page, QFormLayout* form, QLabel*& lineCount);
    // The cursor's line in the editor shown in the label.
    static void ShowCursorLine(const QPlainTextEdit& editor, QLabel& lineCount);
    // Fills the editor from a chosen .vbs file (nothing when none is chosen).
    static void LoadVbsInto(QPlainTextEdit& editor);

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void FillPathDestinations(frmDbiPathsSet* editor);
    void ApplyModuleTitle();
    int helpContext_;
    std::string lastTitle_;
    QWidget* pathsPage_ = nullptr;
    int soundSelects_ = 0; // the Select buttons SoundButtons has made
};

// The full path of the first of the programs found on PATH (an executable
// file); "" when none is.
std::string FirstProgramOnPath(const std::vector<std::string>& names);

// The frame's sound buttons (a box's text: the file). The preview plays with
// the first of paplay and aplay that is installed; a name that no file may
// have is refused ("Invalid Filename"); a new recording is first made from
// the program folder's system/8pcm16m.wav, and when that copy fails the
// editor is not started.
void cmdSoundFileSelect_Click(ModuleDialog* dlg, QLineEdit* box);
void cmdPlayStart_Click(ModuleDialog* dlg, const std::string& file);
void cmdPlayStop_Click(ModuleDialog* dlg);
void RecordSoundFile(ModuleDialog* dlg, const std::string& file);

// --- the dialogs ---------------------------------------------------------------------

class frmDbiPlay : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiPlay(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    QLineEdit* txtSoundFile0; // the sound file
    QPlainTextEdit* txtSoundFile1; // the text to speak
    QLineEdit* txtReplayCount;
    QLineEdit* txtPauseTime;

protected:
    void LoadFields() override;
    void StoreFields() override;
};

class frmDbiRec : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiRec(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    void cmdSoundFileSelect_Click();
    QLineEdit* txtSoundFile;
    QComboBox* cmbPlayBeep;

protected:
    void LoadFields() override;
    void StoreFields() override;
};

class frmDbiSayNbrs : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiSayNbrs(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    void cmbSayNbrType_Click();
    QLineEdit* txtSoundFile1; // played before the number
    QLineEdit* txtSoundFile2; // the number to say
    QLineEdit* txtSoundFile3; // played after the number
    QComboBox* cmbSayNbrType;
    QLabel* lblNumber;
    QLineEdit* txtReplayCount;
    QLineEdit* txtPauseTime;
    // The say-as types of the number library: name and description.
    std::vector<std::pair<std::string, std::string>> types;

protected:
    void LoadFields() override;
    void StoreFields() override;

private:
    bool SelectType(const std::string& name);
};

class frmDbiGetNbrs : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiGetNbrs(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    void cmdLoadVbs_Click();
    // The number of the line that holds the caret in the script box.
    void Timer1_Timer();
    std::array<QLineEdit*, 5> txtSoundFile{}; // 1..4: the sound files (0 unused)
    QPlainTextEdit* txtVbScript;
    QCheckBox* chkNbrConfirm;
    QLineEdit* txtNbrLenMin;
    QLineEdit* txtNbrLenMax;
    QLineEdit* txtReplayCount;
    QLineEdit* txtPauseTime;
    QLabel* lblLineCount;

protected:
    void LoadFields() override;
    void StoreFields() override;
};

class frmDbiTimeSwitch : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiTimeSwitch(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    void optSwitchType_Click(int index);
    QLineEdit* txtDateToCheck;
    std::array<QRadioButton*, 2> optSwitchType{};
    // 0, 1: start and end of the date window; 2, 3: of the clock-time window.
    std::array<QDateTimeEdit*, 4> dtp{};
    std::array<QCheckBox*, 8> chkDay{}; // 1..7: Monday to Sunday

protected:
    void LoadFields() override;
    void StoreFields() override;

private:
    // The values as loaded: a picker left alone gives back the stored value exactly.
    std::array<double, 4> loaded_{};
};

class frmDbiEvalExpr : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiEvalExpr(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    QPlainTextEdit* txtSoundFile; // the expression
    QLineEdit* txtNewRV;
    QCheckBox* chkStoreRVinLog;
    QCheckBox* chkStoreRVinGlobal;

protected:
    void LoadFields() override;
    void StoreFields() override;
};

class frmDbiRun : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiRun(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    // 0: the program, 1: the sound played meanwhile.
    void cmdSoundFileSelect_Click(int index);
    std::array<QLineEdit*, 2> txtSoundFile{};
    QComboBox* cmbRunMode;
    QComboBox* cmbRunWait;

protected:
    void LoadFields() override;
    void StoreFields() override;
};

class frmDbiDde : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiDde(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    void optDdeType_Click(int index);
    std::array<QLineEdit*, 3> txtSoundFile{}; // topic, item, command or data
    std::array<QRadioButton*, 2> optDdeType{};
    QLabel* lblCommand;

protected:
    void LoadFields() override;
    void StoreFields() override;
};

class frmDbiDbQuery : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiDbQuery(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    void cmdDbaseSelect_Click();
    QLineEdit* txtDatabase;
    QLineEdit* txtConnect;
    QPlainTextEdit* txtSql;
    QLineEdit* txtSoundFile; // played until the query completes

protected:
    void LoadFields() override;
    void StoreFields() override;
};

class frmDbiDialAndConferece : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiDialAndConferece(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    // A sound file chosen for the box (a cancelled choice keeps its text).
    void SelectSound(QLineEdit* box);
    QLineEdit* txtPhone;
    QLineEdit* txtHoldMsg;
    QLineEdit* txtMaxTime;
    QLineEdit* txtEndCode;
    QLineEdit* txtTimeWarningMsg;
    QLineEdit* txtTimeWarningPlayAt;

protected:
    void LoadFields() override;
    void StoreFields() override;
};

class frmDbiVbScript : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiVbScript(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    void cmdLoadVbs_Click();
    void Timer1_Timer();
    QPlainTextEdit* txtVbScript;
    QLineEdit* txtSoundFile; // the hold sound
    QComboBox* cmbRunWait;
    QLabel* lblLineCount;

protected:
    void LoadFields() override;
    void StoreFields() override;
};

class frmDbiXfer : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiXfer(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    // code: 11..13, 21..23, 31..33.
    void optXferType_Click(int code);
    // 0: the lines list (a text file), 1: the sound while dialing, 3: the announcement.
    void cmdSelectFile_Click(int index);
    QLineEdit* txtSoundFile; // the number
    std::map<int, QRadioButton*> optXferType;
    QLineEdit* txtLineSelect;
    QComboBox* cmbDialAndConfCallProgressOption;
    QLineEdit* txtPlayWhileDialing;
    QPlainTextEdit* txtDialOptions;
    QLineEdit* txtAnnounceMessage;
    QWidget* dialPage = nullptr;
    QWidget* announcePage = nullptr;

protected:
    void LoadFields() override;
    void StoreFields() override;
};

class frmDbiEmail : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiEmail(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    void Command1_Click();
    // 0, 1: method 1 MAPI or SMTP; 2, 3: method 2.
    void optEmailMechanism_Click(int index);
    void chkUseAutentication_Click(int method);
    std::array<QLineEdit*, 4> txtSoundFile{}; // to, subject, (message: txtMessage), attachment
    QPlainTextEdit* txtMessage;
    QCheckBox* chkDelAfterSend;
    QLineEdit *txtReturnAddress, *txtReturnName, *txtCc, *txtBcc, *txtSendRetries, *txtSendRetriesDelay;
    std::array<QRadioButton*, 4> optEmailMechanism{};
    // By method 1, 2 (0 unused).
    std::array<QLineEdit*, 3> txtSmtpServer{}, txtSmtpPort{}, txtSmtpLogin{}, txtSmtpPassword{};
    std::array<QCheckBox*, 3> chkUseAutentication{};
    std::array<std::vector<QLabel*>, 3> methodLabels;
    std::array<QLabel*, 3> lblLogin{};

protected:
    void LoadFields() override;
    void StoreFields() override;
};

class frmDbiPage : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiPage(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    QLineEdit* txtTelephone;
    QLineEdit* txtMessage;
    QLineEdit* txtLinesUsed;

protected:
    void LoadFields() override;
    void StoreFields() override;
};

class frmDbiDialout : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiDialout(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);
    // The pickers of contact i: the welcome sound, the script.
    void Command1_Click(int i);
    void Command2_Click(int i);
    std::array<QLineEdit*, 3> txtPhone{}, txtWelc{}, txtScript{}, txtVariables{}, txtLineSelection{}, txtReplayCount{},
        txtPauseTime{};

protected:
    void LoadFields() override;
    void StoreFields() override;
};

// A decimal text as a whole number: blanks around it allowed, a fraction
// rounded to the nearest (a half to the even neighbour); none when it is no
// number or lies outside min..max.
std::optional<long> RoundedNumber(const std::string& text, long minimum, long maximum);

// A day number (0 is 30 December 1899, the fraction the time of day) and
// the date and time it stands for.
QDateTime DateTimeOfDayNumber(double day);
double DayNumberOfDateTime(const QDateTime& at);

// The say-as types of a number library text: each "'###" line opens a block
// whose first line (from its 9th character) names the type and whose third
// line describes it; at most 101 types.
std::vector<std::pair<std::string, std::string>> SayNumberTypes(const std::string& libraryText);

class frmDbiHangupCall : public ModuleDialog {
    Q_OBJECT
public:
    frmDbiHangupCall(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);

protected:
    void LoadFields() override {}
    void StoreFields() override {}
};

// The dialog of a module: its type's dialog, or nullptr for a type whose row
// of the module-type table names none (TTS) and for an unknown type.
ModuleDialog* CreateModuleDialog(frmMain* main, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx);

} // namespace designer
