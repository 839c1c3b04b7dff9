// The loader's window driven offscreen through its handlers: load runs into
// the queue (the rows read back through SQLite), the refusals, the settings,
// the queue delete and a run ended by Exit.
#include <gtest/gtest.h>

#include "frmHVDialerMain.h"

#include <hvcommon/Help.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/Logger.h>
#include <hvcommon/Prompts.h>
#include <hvcommon/modLog.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>
#include <hvtesting/WindowChecks.h>
#include <hvwin/Profile.h>
#include <sqlite3.h>

#include <QAccessible>
#include <QDateTime>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using hvcommon::DialogAnswer;

std::vector<std::vector<std::string>> Rows(const std::string& path, const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row.emplace_back(t ? t : "(null)");
            }
            out.push_back(row);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LoadRun : public ::testing::Test {
protected:
    hvtesting::TempProgramFolder folder;
    hvtesting::ScopedFixedClock clock{hvcommon::VbDateFromParts(2026, 3, 15, 14, 5, 0)};
    hvcommon::modLog log;
    std::vector<std::string> traced;
    std::function<void(const std::string&)> onLine;
    std::shared_ptr<hvcommon::LogListener> listener = hvcommon::MakeLogListener([this](const std::string& l) {
        traced.push_back(l);
        if (onLine) onLine(l);
    });
    std::unique_ptr<frmHVDialerMain> frm;
    std::string queue;

    void SetUp() override {
        log.strLogFolder = "log\\";
        log.strLogFileSuffix = "nl";
        log.SetTraceLevel(3);
        log.AddListener(listener);
        Open();
        queue = folder.Root() + "/data/OutDialQue.mdb";
    }
    void Open() {
        frm = std::make_unique<frmHVDialerMain>(log);
        frm->Form_Load();
        frm->SetShuffleSeed(7);
        frm->show();
    }
    void TearDown() override { frm.reset(); }

    std::vector<std::string> Numbers() {
        std::vector<std::string> out;
        for (const auto& r : Rows(queue, "SELECT PhoneNumber FROM CallQue ORDER BY ID")) out.push_back(r[0]);
        return out;
    }
    bool Traced(const std::string& text) const {
        return std::any_of(traced.begin(), traced.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    std::string Status() const {
        return frm->lblInfo[0]->text().toStdString() + "|" + frm->lblInfo[1]->text().toStdString() + "|" +
            frm->lblInfo[2]->text().toStdString();
    }
    std::string Ini(const std::string& key) {
        return hvwin::GetPrivateProfileString("HVDialer", key, "(missing)", folder.Root() + "/HV.INI", 512);
    }
};

TEST_F(LoadRun, QueuesTheFileThenTheTextBoxWithTheRunValuesAndSkipsTheDoNotCallList) {
    hvtesting::ScriptedDialogs dialogs;
    folder.WriteFile("data\\numbers.txt", "55-12\n 5551234 \n12X\n12xxxxxx\n\n5550000\n");
    folder.WriteFile("data\\dnc.txt", "5551234\n125\n7001\n");
    frm->txtPhoneNumberFile->setText("data\\numbers.txt");
    frm->txtDncListFile->setText("data\\dnc.txt");
    frm->txtScriptToRun->setText(" Scripts\\Demo.hvs ");
    frm->txtPhonePrefix->setText(" 9 ");
    frm->txtPhoneList->setPlainText("700X\n8-1\n  \n8-1");
    frm->txtLineSelection->setText("3,4");
    frm->chkDay[1]->setChecked(true);
    frm->chkDay[3]->setChecked(true);
    frm->dtp[0]->setDateTime(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    frm->dtp[1]->setTime(QTime(9, 5));
    frm->dtp[2]->setTime(QTime(20, 0));
    frm->cmbPriority->setCurrentIndex(2);
    frm->txtRvsToPassToScript->setText("[name]{O'Brien}");
    frm->txtOptionsAppliedToCalls->setPlainText("<CallerId>555</CallerId>\n<x/>");
    frm->txtAnswerTimeout->setText("45");
    frm->txtInfo[3]->setText(" 2.5 ");
    frm->txtInfo[4]->setText("10");
    frm->cmdStart_Click();

    // The line 55-12 is queued as the prefix and the number without its dash.
    EXPECT_EQ(Numbers(),
              (std::vector<std::string>{"95512", "9120",  "9121",     "9122",  "9123",  "9124",  "9126",  "9127",
                                        "9128",  "9129",  "95550000", "97000", "97002", "97003", "97004", "97005",
                                        "97006", "97007", "97008",    "97009", "981",   "981"}));
    const auto rows = Rows(queue, "SELECT * FROM CallQue ORDER BY ID LIMIT 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"1", "95512", "3001010000", "905", "2000", "MoWe", ",,3,4,,", "3",
                                        "system\\voice\\AcceptAutoCall.wav", "Scripts\\Demo.hvs",
                                        "system\\voice\\AcceptAutoCall.wav", "[name]{O'Brien}", "45", "2", "10", "",
                                        "<CallerId>555</CallerId>\r\n<x/>", "none"}));
    EXPECT_EQ(frm->txtPhonePrefix->text().toStdString(), "9");

    using F = frmHVDialerMain;
    std::array<std::int64_t, F::kCounters> expected{};
    expected[F::File_Loaded] = 2;
    expected[F::File_Rejected_InDNCList] = 1;
    expected[F::File_Rejected_Other] = 1;
    expected[F::File_Expanded_Loaded] = 9;
    expected[F::File_Expanded_Rejected_InDNCList] = 1;
    expected[F::Text_Expanded_Loaded] = 11;
    expected[F::Text_Expanded_Rejected_InDNCList] = 1;
    EXPECT_EQ(frm->lNumberCount, expected);
    EXPECT_EQ(Status(), "Finished|queued:22|rejected:4");
    EXPECT_TRUE(frm->cmdStart->isEnabled());
    EXPECT_TRUE(Traced("load  skipping [12XXXXXX] - 100000 number generating limit"));
    EXPECT_TRUE(Traced("info  file  : 1 explicittly listed  rejected (Do Not Call List)"));
    EXPECT_TRUE(Traced("info  TOTAL : 22 loaded OK"));
    EXPECT_TRUE(Traced("info  TOTAL : 4 rejected"));

    EXPECT_EQ(frm->LastRejectedFile(), folder.Root() + "/data/OutDial_Rejected_0315140500.txt");
    EXPECT_EQ(ReadAll(frm->LastRejectedFile()),
              "5551234\r\n12X\r\n12xxxxxx\r\n"
              "125\r\n12XXXXXX\r\n7001\r\n\r\n"
              "lNumberCount_DialListFile_Rejected_InDNCList=1\r\n"
              "lNumberCount_DialListFile_Rejected_Other=1\r\n"
              "lNumberCount_DialListFile_Expanded_Rejected_InDNCList=1\r\n"
              "lNumberCount_DialListFile_Expanded_Rejected_Other=0\r\n"
              "lNumberCount_EnteredInTextBox_Rejected_InDNCList=0\r\n"
              "lNumberCount_EnteredInTextBox_Rejected_Other=0\r\n"
              "lNumberCount_EnteredInTextBox_Expanded_Rejected_InDNCList=1\r\n"
              "lNumberCount_EnteredInTextBox_Expanded_Rejected_Other=0\r\n");
    EXPECT_TRUE(dialogs.Asked().empty());

    // A second run without the file and without rejections writes no file
    // and queues the text box again.
    frm->txtPhoneNumberFile->setText("");
    frm->txtPhoneList->setPlainText("8-1");
    fs::remove(frm->LastRejectedFile());
    frm->cmdStart_Click();
    EXPECT_EQ(Status(), "Finished|queued:1|rejected:0");
    EXPECT_EQ(frm->LastRejectedFile(), "");
    EXPECT_EQ(Numbers().size(), 23u);
}

TEST_F(LoadRun, ShufflesEachFileTemplateWithinItselfAndTheTextBoxTogether) {
    folder.WriteFile("data\\numbers.txt", "12X\n13X\n");
    frm->txtPhoneNumberFile->setText("data\\numbers.txt");
    frm->txtScriptToRun->setText("Scripts\\Demo.hvs");
    frm->txtPhoneList->setPlainText("5X\n60");
    frm->chkRandomizeWithinRange->setChecked(true);
    frm->cmdStart_Click();
    const auto n = Numbers();
    ASSERT_EQ(n.size(), 31u);
    auto segment = [&](std::size_t from, std::size_t count) {
        return std::vector<std::string>(n.begin() + static_cast<std::ptrdiff_t>(from),
                                        n.begin() + static_cast<std::ptrdiff_t>(from + count));
    };
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::vector<std::string> a = segment(0, 10), b = segment(10, 10), c = segment(20, 11);
    EXPECT_EQ(sorted(a),
              (std::vector<std::string>{"120", "121", "122", "123", "124", "125", "126", "127", "128", "129"}));
    EXPECT_EQ(sorted(b),
              (std::vector<std::string>{"130", "131", "132", "133", "134", "135", "136", "137", "138", "139"}));
    EXPECT_EQ(sorted(c), (std::vector<std::string>{"50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "60"}));
    EXPECT_FALSE(a == sorted(a) && b == sorted(b) && c == sorted(c));
}

TEST_F(LoadRun, RefusedRunsQueueNothingAndLeaveLoadNumbersEnabled) {
    struct Case {
        const char* name;
        std::function<void(frmHVDialerMain&)> set;
        std::string message;
        bool queueOpened;
        std::string status; // a run refused before it starts shows nothing
    };
    const Case cases[] = {
        {"six x", [](frmHVDialerMain& f) { f.txtPhoneList->setPlainText("5\n12xxxxxx"); },
         "Can only generate up to 100,000 numbers per batch.\r\n"
         "Please use multiple batches to create more then 100,000 entries.",
         false, ""},
        {"nothing to play",
         [](frmHVDialerMain& f) {
             f.txtScriptToRun->setText("  ");
             f.txtAnnounceMessage->setText("");
         },
         "Need to specify the Script/Message to use when call is answered \r\n"
         "or the Announce Message to play asking caller to accept call.",
         false, ""},
        {"bad number", [](frmHVDialerMain& f) { f.txtInfo[4]->setText("ten"); },
         "\"Delay between retries :\" needs a whole number from -32768 to 32767.", false, ""},
        {"empty number", [](frmHVDialerMain& f) { f.txtAnswerTimeout->setText(""); },
         "\"Answer timeout :\" needs a whole number from -32768 to 32767.", false, ""},
        {"missing do-not-call list", [](frmHVDialerMain& f) { f.txtDncListFile->setText("data\\gone.txt"); },
         "Do Not Call List file not found:\r\ndata\\gone.txt\r\nNo numbers will be loaded.", true,
         "Stopped: no Do Not Call List|queued:0|rejected:0"},
    };
    for (const Case& c : cases) {
        fs::remove(queue);
        fs::remove(folder.Root() + "/HV.INI"); // each case from the window's defaults
        Open();
        frm->txtScriptToRun->setText("Scripts\\Demo.hvs");
        frm->txtPhoneList->setPlainText("5551234");
        c.set(*frm);
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
        frm->cmdStart_Click();
        ASSERT_EQ(dialogs.Asked().size(), 1u) << c.name;
        EXPECT_EQ(dialogs.Asked()[0].prompt, c.message) << c.name;
        EXPECT_TRUE(frm->cmdStart->isEnabled()) << c.name;
        EXPECT_EQ(fs::exists(queue), c.queueOpened) << c.name;
        EXPECT_TRUE(Numbers().empty()) << c.name;
        EXPECT_EQ(Status(), c.status.empty() ? "||" : c.status) << c.name;
    }
}

// A missing number file is reported, the text box is still loaded, and the
// run does not end as "Finished": the status says that it stopped and why,
// with what the text box queued.
TEST_F(LoadRun, AMissingNumberFileIsReportedAndTheTextBoxStillLoaded) {
    struct Case {
        const char* textBox;
        std::vector<std::string> numbers;
        const char* status;
    };
    const Case cases[] = {{"5551234", {"5551234"}, "Stopped: file not found|queued:1|rejected:0"},
                          {"", {}, "Stopped: file not found|queued:0|rejected:0"}};
    for (const Case& c : cases) {
        fs::remove(queue);
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
        frm->txtScriptToRun->setText("Scripts\\Demo.hvs");
        frm->txtPhoneNumberFile->setText(" data\\none.txt ");
        frm->txtPhoneList->setPlainText(c.textBox);
        frm->cmdStart_Click();
        ASSERT_EQ(dialogs.Asked().size(), 1u) << c.textBox;
        EXPECT_EQ(dialogs.Asked()[0].prompt, "File not found:\r\ndata\\none.txt");
        EXPECT_EQ(Numbers(), c.numbers) << c.textBox;
        EXPECT_EQ(Status(), c.status) << c.textBox;
        EXPECT_TRUE(frm->cmdStart->isEnabled());
    }
}

TEST_F(LoadRun, AnInsertThatFailsCountsAsRejectedAndTheRunGoesOn) {
    frm->txtScriptToRun->setText("Scripts\\Demo.hvs");
    frm->txtPhoneList->setPlainText("5551234\n" + QString(260, '7') + "\n5559999");
    frm->cmdStart_Click();
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"5551234", "5559999"}));
    EXPECT_EQ(frm->lNumberCount[frmHVDialerMain::Text_Expanded_Rejected_Other], 1);
    EXPECT_EQ(Status(), "Finished|queued:2|rejected:1");
    EXPECT_TRUE(Traced("WriteToDatabase error "));
}

TEST_F(LoadRun, ExitDuringARunLeavesTheRowsQueuedSoFarWhole) {
    frm->txtScriptToRun->setText("Scripts\\Demo.hvs");
    frm->txtPhoneList->setPlainText("1XXX");
    onLine = [this](const std::string& l) {
        if (l.find("load  text box numbers db insert progress: ok: 300 ") != std::string::npos) frm->cmdExit_Click();
    };
    frm->cmdStart_Click();
    onLine = nullptr;
    const auto n = Numbers();
    ASSERT_EQ(n.size(), 300u);
    EXPECT_EQ(n.front(), "1000");
    EXPECT_EQ(n.back(), "1299");
    EXPECT_EQ(Rows(queue,
                   "SELECT count(*) FROM CallQue WHERE Script = 'Scripts\\Demo.hvs' AND EscalationCalls = "
                   "'none'")[0][0],
              "300");
    // The settings were written at the exit.
    EXPECT_EQ(Ini("BulkDial_Script"), "Scripts\\Demo.hvs");
}

TEST_F(LoadRun, SettingsAreReadAtStartAndWrittenBack) {
    struct Case {
        const char* ini;
        int levels;
        int selected; // from 1
        std::string days;
    };
    const Case cases[] = {
        {"", 9, 2, ""},
        {"PriorityLevels=0\n", 1, 1, ""},
        {"PriorityLevels=5000\nBulkDial_Priority=0\n", 1000, 2, ""},
        {"PriorityLevels=3\nBulkDial_Priority=7\nBulkDial_Days=MoWeFr\n", 3, 3, "MoWeFr"},
        {"BulkDial_Priority=5\nBulkDial_Days=mowefr\n", 9, 5, ""},
    };
    for (const Case& c : cases) {
        folder.WriteFile("HV.INI", std::string("[HVDialer]\n") + c.ini);
        Open();
        EXPECT_EQ(frm->cmbPriority->count(), c.levels) << c.ini;
        EXPECT_EQ(frm->cmbPriority->currentIndex() + 1, c.selected) << c.ini;
        std::string days;
        for (int d = 1; d <= 7; ++d)
            if (frm->chkDay[static_cast<std::size_t>(d)]->isChecked())
                days += frm->chkDay[static_cast<std::size_t>(d)]->text().toStdString();
        EXPECT_EQ(days, c.days) << c.ini;
        // Keys that are missing keep the window's defaults.
        EXPECT_EQ(frm->txtAnswerTimeout->text().toStdString(), "60");
        EXPECT_EQ(frm->txtInfo[3]->text().toStdString(), "3");
        EXPECT_EQ(frm->txtPhoneList->toPlainText().toStdString(), "");
    }

    folder.WriteFile("HV.INI",
                     "[HVDialer]\nBulkDial_Script=Scripts\\Demo.hvs\nBulkDial_CallsStart=09:05\n"
                     "BulkDial_CallsEnd=21:30\nBulkDial_AnswerTimeout=\nBulkDial_PhonePrefix=9\n");
    Open();
    EXPECT_EQ(frm->txtScriptToRun->text().toStdString(), "Scripts\\Demo.hvs");
    EXPECT_EQ(frm->dtp[1]->time(), QTime(9, 5));
    EXPECT_EQ(frm->dtp[2]->time(), QTime(21, 30));
    EXPECT_EQ(frm->txtAnswerTimeout->text().toStdString(), "");
    EXPECT_EQ(frm->txtPhonePrefix->text().toStdString(), "9");

    frm->txtOptionsAppliedToCalls->setPlainText(" <a/>\n<b/>\r\n");
    frm->txtLineSelection->setText(" 2 ");
    frm->chkDay[2]->setChecked(true);
    frm->chkDay[7]->setChecked(true);
    frm->cmbPriority->setCurrentIndex(3);
    frm->cmdExit_Click();
    EXPECT_EQ(Ini("BulkDial_OptionsAppliedToCalls"), "<a/><b/>");
    EXPECT_EQ(Ini("BulkDial_LineSelection"), "2");
    EXPECT_EQ(Ini("BulkDial_Days"), "TuSu");
    EXPECT_EQ(Ini("BulkDial_Priority"), "4");
    EXPECT_EQ(Ini("BulkDial_CallsStart"), "09:05");
    EXPECT_EQ(Ini("BulkDial_CallsEnd"), "21:30");
    EXPECT_EQ(Ini("BulkDial_Script"), "Scripts\\Demo.hvs");
    EXPECT_EQ(Ini("PriorityLevels"), "(missing)");
}

TEST_F(LoadRun, DeleteDialListDbDeletesTheQueueOnceAndThenSaysItIsGone) {
    frm->txtScriptToRun->setText("Scripts\\Demo.hvs");
    frm->txtPhoneList->setPlainText("5551234");
    frm->cmdStart_Click();
    ASSERT_TRUE(fs::exists(queue));
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK), DialogAnswer::Button(hvcommon::vbOK)});
    frm->Command1_Click();
    frm->Command1_Click();
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].prompt, "OutDialQue.mdb was deleted");
    EXPECT_EQ(dialogs.Asked()[1].prompt, "OutDialQue.mdb already deleted");
    EXPECT_FALSE(fs::exists(queue));
}

TEST_F(LoadRun, PickersFillTheirBoxOnlyWhenAFileIsChosen) {
    frm->txtPhoneNumberFile->setText("data\\old.txt");
    const std::string chosen = folder.WriteFile("data\\numbers.txt", "1\n");
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel(), DialogAnswer::Text(chosen)});
    frm->cmdSelect_Click(3);
    EXPECT_EQ(frm->txtPhoneNumberFile->text().toStdString(), "data\\old.txt");
    frm->cmdSelect_Click(4);
    EXPECT_EQ(frm->txtDncListFile->text().toStdString(), chosen);
    const auto asked = dialogs.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Select file");
    EXPECT_EQ(asked[0].initialFolder, folder.Root() + "/data");
    EXPECT_EQ(asked[1].title, "Do Not Call List");
    EXPECT_EQ(asked[1].filter, "Halvern TextFile (*.txt)|*.txt");
}

TEST_F(LoadRun, TheWindowsControlsAreReachableByKeyboardAndNamedByTheirLabels) {
    for (QWidget* w : std::initializer_list<QWidget*>{frm->txtPhoneNumberFile, frm->txtPhoneList, frm->txtPhonePrefix,
                                                      frm->txtDncListFile, frm->txtAnswerTimeout, frm->cmbPriority})
        EXPECT_NE(w->focusPolicy() & Qt::TabFocus, 0) << w->metaObject()->className();
    EXPECT_EQ(frm->cmdStart->text().toStdString(), "&Load Numbers");
    EXPECT_EQ(frm->SSTab1->count(), 6);
    EXPECT_EQ(frm->SSTab1->tabText(5).toStdString(), "Options && RV");
    EXPECT_TRUE(
        std::regex_match(frm->windowTitle().toStdString(), std::regex(R"(Telephone Numbers Loader v\d+\.\d+\.\d+)")))
        << frm->windowTitle().toStdString();
    int buddies = 0;
    for (QLabel* l : frm->findChildren<QLabel*>())
        if (l->buddy() == frm->txtPhonePrefix || l->buddy() == frm->txtDncListFile) ++buddies;
    EXPECT_EQ(buddies, 2);
    // The five "Select" buttons keep their caption; the accessibility tree
    // names each by what it selects.
    std::set<std::string> names;
    for (QPushButton* b : frm->cmdSelect) {
        EXPECT_EQ(b->text().toStdString(), "Select");
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(a, nullptr);
        const std::string name = a->text(QAccessible::Name).toStdString();
        EXPECT_EQ(name.rfind("Select ", 0), 0u) << name;
        EXPECT_GT(name.size(), std::string("Select ").size()) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), frm->cmdSelect.size());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(frm->cmdSelect[4])->text(QAccessible::Name).toStdString(),
              "Select Do Not Call List file");
}

} // namespace

namespace {

// As a new user meets the window: "Select file" lists every file of a folder
// in the real dialog (a program without an extension and a name without a
// dot among them); each Alt+letter names one control on every tab; F1 and
// Help show the manual's section without a desktop opener.
TEST_F(LoadRun, AsANewUserThePickerListsEveryFileMnemonicsAreUniqueAndHelpShows) {
    const std::vector<std::string> all = hvtesting::WriteMixedFiles(folder.Path("picks"));
    hvcommon::FileDialogRequest request;
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel()});
        frm->cmdSelect_Click(3);
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        request.filter = dialogs.Asked()[0].filter;
    }
    request.initialFolder = folder.Path("picks");
    EXPECT_EQ(hvtesting::FileDialogList(request, 0, all), all);

    EXPECT_EQ(hvtesting::MnemonicClashes(*frm), std::vector<std::string>{});

    fs::copy(hvtesting::TempProgramFolder::SourceDir() + "/dist/help", folder.Path("help"));
    hvtesting::CloseHelpWindow();
    hvcommon::SetHelpOpener([](const std::string&) { return false; });
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    QTest::keyClick(frm->txtPhonePrefix, Qt::Key_F1);
    const std::string section = hvcommon::HelpUrl(hvcommon::HelpBook::NumberLoader, 1505);
    EXPECT_EQ(hvtesting::HelpWindowShows(), section);
    hvtesting::CloseHelpWindow();
    frm->cmdHelp->click();
    hvcommon::SetHelpOpener(nullptr);
    EXPECT_EQ(hvtesting::HelpWindowShows(), section);
    hvtesting::CloseHelpWindow();
}

TEST_F(LoadRun, TheStarterFolderLoadsItsSampleListsAtOnce) {
    folder.CopyStarter();
    Open();
    frm->cmdStart_Click();
    EXPECT_EQ(Numbers(),
              (std::vector<std::string>{"5550100", "5550101", "5550103", "5550110", "5550111", "5550112", "5550113",
                                        "5550114", "5550116", "5550117", "5550118", "5550119", "5550199"}));
    EXPECT_EQ(Status(), "Finished|queued:13|rejected:2");
    EXPECT_EQ(Rows(queue, "SELECT DISTINCT Script FROM CallQue")[0][0], "Scripts\\Demo.hvs");
}

} // namespace
