#pragma once
// The number loader's one window: the settings of a load run on six tabs,
// the file pickers, the load run itself (cmdStart_Click), the queue delete,
// the trace window and the three status lines. Its handlers are public so
// that tests drive it as a user would.
#include "NumberLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QWidget>

#include <hvcommon/DialQueue.h>
#include <hvcommon/modSettings.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

class QCloseEvent;

namespace hvcommon {
class Logger;
class TraceWindow;
} // namespace hvcommon

class frmHVDialerMain : public QWidget {
public:
    // `log` is the program's trace log; it must outlive the window.
    explicit frmHVDialerMain(hvcommon::Logger& log);
    ~frmHVDialerMain() override;

    // --- handlers -----------------------------------------------------------
    void Form_Load();
    void Form_Unload();
    void cmdStart_Click();
    void cmdSelect_Click(int index);
    void cmdHelp_Click();
    void cmdExit_Click();
    void Command1_Click(); // "Delete DialList DB"
    void Command3_Click(); // "Show Log"
    void ShowStatus(const std::string& title, const std::string& status, const std::string& detail);

    void GetHvIni_HVDialerSettings();
    void SetHvIni_HVDialerSettings();

    // The shuffles are seeded from the clock unless a seed is set.
    void SetShuffleSeed(std::optional<std::uint64_t> seed) { shuffleSeed_ = seed; }
    // What the help button opens ("hv.chm", 1505), replaceable for tests.
    std::function<void(const std::string& file, int context)> openHelp;
    // The rejected-numbers file of the last run ("" when none was written).
    const std::string& LastRejectedFile() const { return lastRejectedFile_; }
    // Queued and rejected totals of the last run.
    std::int64_t QueuedTotal() const;
    std::int64_t RejectedTotal() const;

    // The twelve counters, in the order of the run summary.
    enum Counter {
        File_Loaded,
        File_Rejected_InDNCList,
        File_Rejected_Other,
        File_Expanded_Loaded,
        File_Expanded_Rejected_InDNCList,
        File_Expanded_Rejected_Other,
        Text_Loaded,
        Text_Rejected_InDNCList,
        Text_Rejected_Other,
        Text_Expanded_Loaded,
        Text_Expanded_Rejected_InDNCList,
        Text_Expanded_Rejected_Other,
        kCounters
    };
    std::array<std::int64_t, kCounters> lNumberCount{};

    // --- controls -----------------------------------------------------------
    QLineEdit* txtScriptToRun;
    QLineEdit* txtAnswerMachineMessage;
    QLineEdit* txtAnnounceMessage;
    std::array<QPushButton*, 5> cmdSelect{};
    QTabWidget* SSTab1;
    // Phone Numbers
    QLineEdit* txtPhoneNumberFile;
    QPlainTextEdit* txtPhoneList;
    QLineEdit* txtPhonePrefix;
    QCheckBox* chkRandomizeWithinRange;
    // Dialing Times
    std::array<QDateTimeEdit*, 3> dtp{};
    QComboBox* cmbPriority;
    std::array<QCheckBox*, 8> chkDay{}; // 1 to 7
    QLineEdit* txtLineSelection;
    // Redial
    QLineEdit* txtAnswerTimeout;
    std::array<QLineEdit*, 5> txtInfo{}; // 3 and 4
    QLineEdit* txtOnNotConnected;
    // Do Not Call List
    QLineEdit* txtDncListFile;
    // Misc
    QPushButton* Command1;
    QPushButton* Command3;
    // Options & RV
    QLineEdit* txtRvsToPassToScript;
    QPlainTextEdit* txtOptionsAppliedToCalls;
    // The right column
    QPushButton* cmdStart;
    std::array<QLabel*, 3> lblInfo{};
    QPushButton* cmdHelp;
    QPushButton* cmdExit;

    hvcommon::modSettings& Settings() { return ini_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct RunValues;
    enum class Source { File = 1, TextBox = 2 };

    void BuildControls();
    void BuildPhoneNumbersPage();
    void BuildDialingTimesPage();
    void BuildRedialPage();
    void BuildDncPage();
    void BuildMiscPage();
    void BuildOptionsPage();
    std::string SelectFile(int picker, const std::string& current);
    bool RunChecks();
    bool ReadRunValues();
    // The steps of a load run; a step that answers false has stopped the run
    // and said why.
    bool OpenQueueForRun();
    bool LoadDncListForRun();
    // False when the number file named is not there (the run goes on).
    bool LoadNumberFileForRun();
    void LoadTextBoxForRun();
    void FinishRun(bool numberFileFound);
    void RunFilePass();
    void WriteToDatabasePhoneList_String(std::string& list, Source source);
    std::int16_t WriteToDatabasePhoneNumber(const std::string& number, Source source);
    void Count(int counter);
    void Progress(Source source);
    bool CommitPending();
    void WriteRejectedFile();
    void Trace(int level, const std::string& text);
    // The status of a run that ended before it loaded all it was asked to:
    // "Stopped: " and why, with what it queued and rejected so far.
    void ShowStopped(const std::string& why);
    numberloader::Hooks MakeHooks();
    std::mt19937_64 ShuffleGenerator();

    hvcommon::Logger& log_;
    hvcommon::modSettings ini_{"HvDialer"};
    std::shared_ptr<hvcommon::TraceWindow> traceWindow_;
    hvcommon::DialQueue queue_{hvcommon::DialQueue::Flavor::Loader};
    numberloader::DncList dnc_;
    numberloader::DialList dialList_;
    std::unique_ptr<RunValues> run_;
    std::string strRejectedNumbers;
    std::string lastRejectedFile_;
    std::array<std::string, 3> pickerFolders_;
    std::optional<std::uint64_t> shuffleSeed_;
    std::uint64_t shuffles_ = 0;
    // Rows of the open batch not yet committed, by counter.
    std::array<std::int64_t, kCounters> pending_{};
    std::int64_t batchRows_ = 0;
    std::chrono::steady_clock::time_point batchStart_;
    bool running_ = false;
    bool unloading_ = false;
    bool unloaded_ = false;
};
