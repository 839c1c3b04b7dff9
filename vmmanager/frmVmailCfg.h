#pragma once
// The voicemail manager's window: the boxes and distribution lists of the box
// list, a box's messages, greetings and name recording, and the [Voicemail]
// settings of HV.INI that the engine reads. Every handler is public, so tests
// drive the window as a user's clicks and focus changes would; message boxes
// go through the dialog seam and the player, the editor and the help file
// through VmServices.
//
// Grid rows are counted as the grids show them, from 1 (the header row is 0);
// a QTableWidget row is one less.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <hvcommon/CRegistry.h>
#include <hvcommon/VmBoxList.h>
#include <hvcommon/modLog.h>
#include <hvcommon/modSettings.h>

#include "VmServices.h"

class QCloseEvent;

namespace hvcommon {
class TraceWindow;
}

namespace vmmgr {

// The numbers GetMessageStats counts over every box's messages.
struct MessageStats {
    std::int32_t newCount = 0;
    std::int32_t savedCount = 0;
    std::int32_t totalMinutes = 0;
    double availableMinutes = 0; // four decimal places
};

class frmVmailCfg : public QWidget {
public:
    static constexpr const char* kTitle = "Halvern Voicemail Manager";

    explicit frmVmailCfg(VmServices services = VmServices::Platform(), QWidget* parent = nullptr);
    ~frmVmailCfg() override;

    // Start-up and end (the close box and Save & Exit both run the end).
    void Form_Load();
    void Form_QueryUnload();
    void Form_Unload();
    void cmdVmCfgExit_Click();
    void cmdVmCfgHelp_Click();
    void cmdTraceLog_Click();

    // Pages and settings.
    void SSTab1_Click(int previousPage);
    void SaveEmailForwardSettings();
    void SaveVmSettings();
    void cmbVmForwardMethod_1_Click();
    void cmbVmForwardMethod_2_Click();
    void Text1_LostFocus(int index);
    void txtLineSelection_Change();
    void chkDeleteAfterForward_LostFocus();
    void chkUploadToFtp_LostFocus();

    // Boxes.
    static std::string Text2VmbId(const std::string& text);
    static std::string Text2VmbPin(const std::string& text);
    void SaveCurrentVmb(int addIfMissing);
    void cmdAddThisVmbId_Click();
    void txtNewVmb_LostFocus(int index);
    void cmdVmbModify_Click();
    void gridVmbList_DblClick();
    void cmdNext_Click();
    void cmdPrev_Click();
    void cmdDeleteVmb_Click();
    void ApplyMinMaxToAllVmb();
    void BtnsDisableVmb();
    void BtnsEnableVmb();
    void BtnsDisableMsg();
    void BtnsEnableMsg();

    // Distribution lists.
    void gridDistList_SelChange();
    void ShowDistList();
    void txtDistListOwner_Change();
    void txtDistListMembers_Change();
    void cmdAddThisDistList_Click();
    void cmdDeleteDistList_Click();

    // Messages and greetings.
    void gridVmbList_SelChange();
    void gridMsgList_MouseDown();
    void cmdPlayMsg_Click();
    void cmdStopPlay_Click(int index);
    void cmdDeleteMsg_Click();
    void cmdRecMsg_Click();
    void cmdPlayIntro_Click();
    void cmdRecIntro_Click();
    void cmdPlayName_Click();
    void cmdRecName_Click();
    void SeedWavAndEdit(const std::string& wavToEdit);
    MessageStats GetMessageStats();

    // Selects a grid row (from 1) as a click would, raising the selection handler.
    void SelectBoxRow(int row);
    void SelectDistListRow(int row);
    // Selects message rows first..last (from 1), the current row at `first`.
    void SelectMessageRows(int first, int last);

    // --- state ---------------------------------------------------------------
    hvcommon::modLog log;
    hvcommon::modSettings settings{"HvVmMgr"};
    hvcommon::VmBoxList boxes{&log};
    std::string sSelectedVmbId;
    std::int16_t iCurVmbIdx = 0;
    std::int16_t iLastMsgRow = -1;
    std::string sSelectedDistListId;
    std::int32_t iCurDistListIdx = 0;
    std::int32_t iCurDistListRow = 0;
    std::string recEditor;
    // [PlayRecordConfig] Player: the sound player's command line; empty for
    // the first player found on PATH.
    std::string soundPlayer;
    std::int32_t recLengthMin = 3, recLengthMax = 300, vmbMaxSize = 60;
    std::string heldLineSelection;
    // True once a box or a list was changed in memory: only then is the box
    // list written at the end.
    bool boxListChanged = false;

    // --- controls ------------------------------------------------------------
    QTabWidget SSTab1{this};
    QPushButton cmdVmCfgExit{"Save && E&xit", this};
    QPushButton cmdVmCfgHelp{"&Help", this};

    // "VMBs"
    QTableWidget gridVmbList;
    QTableWidget gridMsgList;
    QPushButton cmdVmbModify{"&Modify"};
    QPushButton cmdDeleteVmb{"Delete"};
    QPushButton cmdPlayIntro{"Play greeting"};
    QPushButton cmdRecIntro{"Record greeting"};
    QPushButton cmdPlayName{"Play name"};
    QPushButton cmdRecName{"Record name"};
    std::array<QPushButton, 3> cmdStopPlay;
    QPushButton cmdPlayMsg{"Play"};
    QPushButton cmdRecMsg{"Record"};
    QPushButton cmdDeleteMsg{"Delete"};
    // 0 "New :", 1 "Saved :" (the listed box), 2 the box count.
    std::array<QLabel, 3> lblMsgCount;

    // "Change " (the txtNewVmb array; see the index table in the source)
    std::array<QLineEdit, 12> txtNewVmb; // index 2 (Comments) is txtComments
    QPlainTextEdit txtComments;
    QCheckBox chkUploadToFtp{"FTP upload messages to server"};
    QCheckBox chkDeleteAfterForward{"Delete messages after forwarding"};
    QPushButton cmdAddThisVmbId{"Add"};
    QPushButton cmdPrev{"<"};
    QPushButton cmdNext{">"};

    // "Global "
    std::array<QLineEdit, 3> Text1;
    QPushButton cmdResetAllVmbToMinMaxSettings{"Reset all voicemail boxes to these setings"};
    std::array<QLineEdit, 4> txtStats;

    // "Email "
    QLineEdit txtFromEmailAddress, txtFromEmailName, txtEmailSubject;
    QPlainTextEdit txtEmailBody;
    QTabWidget SSTab2;
    QComboBox cmbVmForwardMethod_1, cmbVmForwardMethod_2;
    QLineEdit txtSmtpMailHost_1, txtSmtpMailHostPort_1, txtSmtpLoginName_1, txtSmtpLoginPassword_1;
    QLineEdit txtSmtpMailHost_2, txtSmtpMailHostPort_2, txtSmtpLoginName_2, txtSmtpLoginPassword_2;
    std::array<QLabel, 12> lblSmtpDesc;
    QLineEdit txtEmailSendRetries, txtEmailRetriesDelay;

    // "Ftp "
    QLineEdit txtFtpServer, txtFtpDir, txtFtpUser, txtFtpPassword;

    // "Lists "
    QTableWidget gridDistList;
    QLineEdit txtDistListId, txtDistListOwner, txtDistListMembers;
    QPushButton cmdAddThisDistList{"Add"};
    QPushButton cmdDeleteDistList{"Delete"};

    // "Misc"
    QLineEdit txtRunCommand, txtLineSelection;
    QPushButton cmdTraceLog{"Show Trace &Log"};

    // The text of a message-grid cell (row from 1).
    std::string MsgCell(int row, int col) const;
    std::string BoxCell(int row, int col) const;
    std::string DistCell(int row, int col) const;
    // Whether Form_Unload has run.
    bool Unloaded() const { return unloaded_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A list's owner or members typed into its box: into the grid's column and
    // the list's record, when the box's list is the selected row's.
    void EditDistListField(int column, const QLineEdit& box, std::string hvcommon::DistListRecord::*field);
    // Plays a greeting file of the selected box, or says there is none.
    void PlayGreeting(const std::string& fileName);
    // Plays a sound file, or says what is missing to play it.
    void PlaySoundFile(const std::string& path);
    void BuildPages();
    void BuildBoxesPage();
    void BuildChangePage();
    void BuildGlobalPage();
    void BuildEmailPage();
    void BuildFtpPage();
    void BuildListsPage();
    void BuildMiscPage();
    void SetUpGrids();
    void LoadIniSettings_General();
    void LoadIniSettings_Voicemail();
    void FillSettingsPages();
    void RefillBoxGrid();
    void ShowNoMessagesRow();
    void SetSmtpEnabled(int gateway, bool enabled);
    std::string AppPath(const std::string& designPath) const;
    std::string WelcPath(const std::string& name) const;
    std::string SavePath(const std::string& name) const;
    std::string Trimmed(const QLineEdit& e) const;
    static std::string Text(const QLineEdit& e);
    void Trace(int level, const std::string& text);
    bool ConfirmOverwriteNewerList();
    void DeleteWithVox(const std::string& wavPath);

    VmServices services_;
    std::unique_ptr<hvcommon::CRegistry> registry_;
    std::shared_ptr<hvcommon::TraceWindow> traceWindow_;
    std::string emailBody_;
    std::string forwardSubject_, forwardFromAddress_, forwardFromName_;
    int previousPage_ = 0;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool helpShown_ = false;
    bool recEditorNamed_ = false; // HV.INI names the recording editor
    bool filling_ = false; // the program, not the user, is filling a grid
};

} // namespace vmmgr
