// The log viewer offscreen over result-log fixtures: the call rows, a call's
// variables, the path forms of its command line, the sound editor's start,
// the window's stored place, and a log of 100,000 calls.
#include <logviewer/frmLogMain.h>

#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>
#include <hvtesting/WindowChecks.h>

#include <hvcommon/CRegistry.h>
#include <hvcommon/Help.h>
#include <hvcommon/modSettings.h>

#include <hvwin/Process.h>

#include <QApplication>
#include <QImage>
#include <QSplitter>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using logviewer::CallVariables;
using logviewer::frmLogMain;
using logviewer::GetRvValueFromList;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The line of the demo call as the engine writes it.
constexpr const char* kDemoCall =
    "[$RV_STARTTIME]{12/13/2026 5:45:20 PM}[$RV_DEVICEID]{1}[DlgcNetworkResource]{dxxxB1C1}"
    "[DlgcVoiceResource]{dxxxB1C1}[$RV_CIDNAME]{Bob}[$RV_CIDNUMBER]{5551234}[$RV_DNIS]{800}"
    "[Menu_Key]{2}[Message]{data\\VmSave\\101_1213174530_1_1_5551234_.wav}"
    "[Back_SendResult]{Send Email module not available}[ScriptEnd_Time]{12/13/2026 5:46:02 PM}"
    "[ScriptEnd_Goto_Script]{CallEnd.hvs}[ScriptEnd_Goto_Module]{Bye}";

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> ColumnTexts(const QTreeWidget* list, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.push_back(list->topLevelItem(i)->text(column).toStdString());
    return out;
}

TEST(ResultLogPairs, ValueOfAName) {
    const struct {
        const char* name;
        const char* line;
        const char* value;
    } cases[] = {
        {"A", "[A]{1}[B]{2}", "1"},
        {"B", "[A]{1}[B]{2}", "2"},
        {"A", "[A]{one}[A]{two}", "one"}, // the first pair of the name
        {"a", "[A]{1}", ""}, // names match with their case
        {"A", "[A]{x}y}", "x"}, // a value ends at its first "}"
        {"A", "[A]{open", ""},
        {"A", "[A]", ""},
        {"C", "[A]{1}", ""},
        {"A", "[B]{[A]}[A]{2}", "2"}, // "[A]" inside a value is found first; the next "{" is the pair's after it
    };
    for (const auto& c : cases) EXPECT_EQ(GetRvValueFromList(c.name, c.line), c.value) << c.line;
}

TEST(ResultLogPairs, VariablesListedAfterTheCallerPair) {
    EXPECT_EQ(CallVariables("[$RV_STARTTIME]{t}[$RV_CIDNUMBER]{555}[K]{1}[K]{2}[L]{x}"),
              (Pairs{{"K", "1"}, {"K", "2"}, {"L", "x"}}));
    // A placed call has no caller number: the list starts after the called number.
    EXPECT_EQ(CallVariables("[$RV_STARTTIME]{t}[$RV_CALLEDNUMBER]{555}[R]{busy}"), (Pairs{{"R", "busy"}}));
    EXPECT_EQ(CallVariables("[$RV_CIDNAME]{Ann}[R]{1}"), (Pairs{{"R", "1"}}));
    EXPECT_TRUE(CallVariables("[$RV_STARTTIME]{t}[R]{1}").empty());
    // Text after the last pair (an unanswered call) and a damaged pair.
    EXPECT_EQ(CallVariables("[$RV_CIDNUMBER]{5}[A]{1}[B]{2} no answer"), (Pairs{{"A", "1"}, {"B", "2"}}));
    EXPECT_EQ(CallVariables("[$RV_CIDNUMBER]{5}[A]{1}[B]2[C]{3}"), (Pairs{{"A", "1"}, {"B", "3"}}));
    EXPECT_EQ(CallVariables("[$RV_CIDNUMBER]{5}[A]{1}[B]{2"), (Pairs{{"A", "1"}}));
    EXPECT_EQ(CallVariables("[$RV_CIDNUMBER]{5}[A]{x}y}[B]{2}"), (Pairs{{"A", "x"}, {"B", "2"}}));
}

// A value's brackets and braces are written as entities: one value stays one
// field and is shown as it was; an older log's raw values read as before.
TEST(ResultLogPairs, EntitiesOfAValueAreShownAsTheCharactersTheyStandFor) {
    const std::string forged = "[$RV_CIDNAME]{x&closecurlybracket;&opensquarebracket;Paid&closesquarebracket;"
                               "&opencurlybracket;yes}[Paid]{no}";
    EXPECT_EQ(GetRvValueFromList("$RV_CIDNAME", forged), "x}[Paid]{yes");
    EXPECT_EQ(GetRvValueFromList("Paid", forged), "no");
    EXPECT_EQ(CallVariables("[$RV_CIDNUMBER]{5}" + forged), (Pairs{{"$RV_CIDNAME", "x}[Paid]{yes"}, {"Paid", "no"}}));
    EXPECT_EQ(GetRvValueFromList("A", "[A]{a&amp;b &closecurly}"), "a&amp;b &closecurly");
}

struct ViewerFixture : ::testing::Test {
    hvtesting::TempProgramFolder folder;
    std::unique_ptr<frmLogMain> w = std::make_unique<frmLogMain>();
    std::vector<std::vector<std::string>> started;

    ViewerFixture() {
        w->startProgram = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return 4242;
        };
    }

    std::string Cell(int row, int column) { return w->Calls().Cell(row, column); }
    int Rows() { return w->Calls().rowCount(); }
    std::string Title() { return w->windowTitle().toStdString(); }
};

TEST_F(ViewerFixture, CallRowsOfALogWithOddValues) {
    const std::string log =
        folder.WriteFile("Scripts\\Demo.hvl",
                         std::string(kDemoCall) +
                             "\n"
                             "[$RV_STARTTIME]{t2}[$RV_CIDNUMBER]{5559876}\n"
                             "[$RV_STARTTIME]{t3}[$RV_CIDNAME]{O'Brien \"Jr\" <x>}[$RV_CIDNUMBER]{}\n"
                             "\n"
                             "[$RV_STARTTIME]{t5 {braces}}[$RV_CIDNAME]{M\xfcller}[$RV_CIDNUMBER]{1}[$RV_DNIS]{77}",
                         hvtesting::LineEnds::CrLf);
    w->LoadNewLog(log);
    ASSERT_EQ(Rows(), 5) << "every line a row, the empty one too, the last without a line end";
    EXPECT_EQ(Title(), "Halvern Log Viewer " + log);
    EXPECT_EQ(Cell(0, 0), "12/13/2026 5:45:20 PM");
    EXPECT_EQ(Cell(0, 1), "Bob,5551234");
    EXPECT_EQ(Cell(0, 2), "800");
    EXPECT_EQ(Cell(1, 1), "5559876");
    EXPECT_EQ(Cell(2, 1), "O'Brien \"Jr\" <x>");
    EXPECT_EQ(Cell(3, 0), "");
    EXPECT_EQ(Cell(4, 0), "t5 {braces") << "cut at the first }";
    // Bytes that are not UTF-8 are shown as Latin-1, never dropped.
    EXPECT_EQ(w->Calls().data(w->Calls().index(4, 1)).toString(), QString::fromUtf8("M\xc3\xbcller,1"));
    EXPECT_EQ(w->Calls().headerData(1, Qt::Horizontal).toString(), "Caller Details");

    w->lvTime_ItemClick(0);
    EXPECT_EQ(ColumnTexts(w->VariableList(), 0),
              (std::vector<std::string>{"$RV_DNIS", "Menu_Key", "Message", "Back_SendResult", "ScriptEnd_Time",
                                        "ScriptEnd_Goto_Script", "ScriptEnd_Goto_Module"}));
    // Moving with the keyboard lists the call the cursor is on.
    w->CallList()->setCurrentIndex(w->Calls().index(4, 0));
    EXPECT_EQ(ColumnTexts(w->VariableList(), 0), (std::vector<std::string>{"$RV_DNIS"}));
    w->lvTime_ItemClick(3);
    EXPECT_EQ(w->VariableList()->topLevelItemCount(), 0);

    // Another program cuts the shown log short: its rows read empty, the
    // viewer does not fault on the lost part.
    std::filesystem::resize_file(log, 0);
    EXPECT_EQ(Cell(0, 1), "");
    w->lvTime_ItemClick(0);
    EXPECT_EQ(w->VariableList()->topLevelItemCount(), 0);
}

TEST_F(ViewerFixture, CommandLineFormsAndALogNeverWritten) {
    const std::string log = folder.WriteFile("Scripts\\My Script.hvl", std::string(kDemoCall) + "\n");
    ::chmod(log.c_str(), 0444); // a log that cannot be written still opens
    const std::string before = ReadAll(log);
    const auto stamp = std::filesystem::last_write_time(log);
    const std::string script = folder.Path("Scripts\\My Script.hvs");

    struct Case {
        std::string commandLine;
        int rows;
    };
    const Case cases[] = {
        {"\"" + script + "\"", 1}, // quoted script path: the log beside it
        {script, 1},
        {"  " + folder.Path("Scripts\\My Script.HVL") + "  ", 1},
        {folder.Path("Scripts\\My Script.hvp"), 1},
        {"ab", 0},
        {folder.Path("Scripts\\Other.hvs"), 0}, // no such log: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        w = std::make_unique<frmLogMain>();
        w->Form_Load(c.commandLine);
        EXPECT_EQ(Rows(), c.rows);
        if (c.rows) {
            EXPECT_EQ(Title().rfind("Halvern Log Viewer ", 0), 0u);
            EXPECT_EQ(Title().substr(Title().size() - 3), "hvl") << Title();
        } else {
            EXPECT_EQ(Title(), "Halvern Log Viewer");
        }
        if (c.rows) w->lvTime_ItemClick(0);
        w->close();
    }
    // A missing log keeps what the window showed.
    w->LoadNewLog(log);
    w->LoadNewLog(folder.Path("Scripts\\Gone.hvl"));
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(ReadAll(log), before);
    EXPECT_EQ(std::filesystem::last_write_time(log), stamp);
}

TEST_F(ViewerFixture, PlaySoundFileStartsTheEditorFromAnArgumentList) {
    folder.WriteFile("HV.INI", "[PlayRecordConfig]\nRecEditor=\"/opt/sound tools/editor\" --quiet\n");
    const std::string log = folder.WriteFile(
        "Scripts\\Demo.hvl",
        "[$RV_CIDNUMBER]{1}[Note]{x.wav; rm -rf ~}[Greeting]{ data\\Greet.WAV  }[Message]{data\\b.wav}\n");
    w->Form_Load(log);
    w->lvTime_ItemClick(0);
    QTreeWidget* vars = w->VariableList();

    {
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Button(hvcommon::vbOK)});
        w->mnuFile_Click(2);
        EXPECT_TRUE(started.empty()) << "no variable picked: nothing starts";
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].prompt, "Select the row of a sound file (.wav) among the variables first.");
    }

    vars->setCurrentItem(vars->topLevelItem(0));
    w->mnuFile_Click(2);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0],
              (std::vector<std::string>{"/opt/sound tools/editor", "--quiet", "/play", folder.Path("data\\Greet.WAV")}))
        << "the first .wav value from the picked row down, blanks trimmed, any case";

    vars->setCurrentItem(vars->topLevelItem(2));
    folder.WriteFile("HV.INI", "[PlayRecordConfig]\nRecEditor=\n");
    w->mnuFile_Click(2);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], (std::vector<std::string>{"SNDREC32.EXE", "/play", folder.Path("data\\b.wav")}));

    // No recording at or below the picked row: nothing starts, and the
    // viewer says so.
    const std::string noWav = folder.WriteFile("Scripts\\NoWav.hvl", "[$RV_CIDNUMBER]{1}[A]{a.wav}[B]{b.txt}\n");
    w->LoadNewLog(noWav);
    w->lvTime_ItemClick(0);
    vars->setCurrentItem(vars->topLevelItem(1));
    {
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Button(hvcommon::vbOK)});
        w->MenuAction(2)->trigger();
        EXPECT_EQ(started.size(), 2u);
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].prompt, "No sound file (.wav) among the variables from the selected row down.");
        EXPECT_EQ(dialogs.Asked()[0].title, "Halvern Log Viewer");
    }

    // The real start of a program that does not exist names the program and
    // the entry that chooses it.
    w->startProgram = [](const std::vector<std::string>& argv) {
        return hvwin::StartProcess(argv, hvwin::kNormalFocus).value_or(0);
    };
    folder.WriteFile("HV.INI", "[PlayRecordConfig]\nRecEditor=/nonexistent/editor\n");
    vars->setCurrentItem(vars->topLevelItem(0));
    {
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Button(hvcommon::vbOK)});
        w->mnuFile_Click(2);
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(
            dialogs.Asked()[0].prompt,
            "Could not find /nonexistent/editor\r\nPlease edit HV.INI section: [PlayRecordConfig] entry: RecEditor");
    }
}

TEST_F(ViewerFixture, OpenThroughTheFileDialogAndExit) {
    const std::string log = folder.WriteFile("Scripts\\Demo.hvl", std::string(kDemoCall) + "\n");
    {
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Cancel(), hvcommon::DialogAnswer::Text(log)});
        w->mnuFile_Click(0);
        EXPECT_EQ(Rows(), 0);
        w->MenuAction(0)->trigger();
        EXPECT_EQ(Rows(), 1);
        const auto asked = dialogs.Asked();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].title, "Open Halvern Log File");
        EXPECT_EQ(asked[0].filter, "Halvern Log (*.hvl)|*.hvl");
        EXPECT_EQ(asked[0].initialFolder, folder.Path("Scripts"));
    }
    EXPECT_EQ(w->MenuAction(0)->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(w->MenuAction(2)->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_TRUE(w->MenuAction(1)->isSeparator() && w->MenuAction(3)->isSeparator());
    w->show();
    w->mnuFile_Click(4);
    EXPECT_FALSE(w->isVisible());
}

// F1 shows the viewer's page of the manual: through the desktop's opener,
// and in the viewer's own help window where the opener refuses it.
TEST_F(ViewerFixture, F1ShowsTheViewersPageWithOrWithoutAnOpener) {
    std::filesystem::copy(hvtesting::TempProgramFolder::SourceDir() + "/dist/help", folder.Path("help"));
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const std::string page = hvcommon::HelpUrl(hvcommon::HelpBook::LogViewer);
    for (bool opens : {true, false}) {
        hvtesting::CloseHelpWindow();
        std::vector<std::string> offered;
        hvcommon::SetHelpOpener([&](const std::string& url) {
            offered.push_back(url);
            return opens;
        });
        QTest::keyClick(w.get(), Qt::Key_F1);
        hvcommon::SetHelpOpener(nullptr);
        EXPECT_EQ(offered, std::vector<std::string>{page}) << opens;
        EXPECT_EQ(hvtesting::HelpWindowShows(), opens ? "" : page);
    }
    hvtesting::CloseHelpWindow();
}

TEST_F(ViewerFixture, WindowPlaceIsStoredAndCorrected) {
    auto readValue = [](const char* name) {
        hvcommon::CRegistry reg;
        std::string key = "Software\\Osterby\\Halvern\\ScreenPos";
        bool create = true;
        reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
        return reg.ReadValue(name);
    };
    auto writeValues = [](std::initializer_list<std::pair<const char*, const char*>> values) {
        hvcommon::CRegistry reg;
        std::string key = "Software\\Osterby\\Halvern\\ScreenPos";
        bool create = true;
        reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
        for (const auto& [n, v] : values) reg.WriteValue(n, v);
    };

    w->Form_Load("");
    EXPECT_EQ(w->width(), 6500 / 15) << "defaults without stored values";
    w->move(30, 45);
    w->resize(600, 450);
    w->close();
    EXPECT_EQ(readValue("LvLeft"), "450");
    EXPECT_EQ(readValue("LvTop"), "675");
    EXPECT_EQ(readValue("LvWidth"), "9000");
    EXPECT_EQ(readValue("LvHeight"), "6750");

    w = std::make_unique<frmLogMain>();
    w->Form_Load("");
    EXPECT_EQ(w->size(), QSize(600, 450));
    EXPECT_EQ(w->pos(), QPoint(30, 45));

    writeValues({{"LvLeft", "30001"}, {"LvTop", "-15"}, {"LvWidth", "1000"}, {"LvHeight", "abc"}});
    w = std::make_unique<frmLogMain>();
    w->Form_Load("");
    EXPECT_EQ(w->pos(), QPoint(0, 0)) << "a place off the screen becomes 0";
    EXPECT_EQ(w->width(), 3000 / 15) << "never narrower than 3000 twips";
    EXPECT_EQ(w->height(), 2000 / 15) << "a value that is no number reads 0, raised to 2000";

    // The splitter keeps 1500 twips on each side.
    w->resize(600, 450);
    w->show();
    QApplication::processEvents();
    double x = 100;
    w->SizeControls(x);
    EXPECT_EQ(x, 1500);
    x = 99999;
    w->SizeControls(x);
    EXPECT_EQ(x, 600 * 15 - 1500);
    x = 4500;
    w->SizeControls(x);
    EXPECT_EQ(w->Splitter()->sizes().at(0), 300);
}

TEST_F(ViewerFixture, LogOfAHundredThousandCalls) {
    std::string text;
    text.reserve(100000 * 200);
    for (int i = 0; i < 100000; ++i)
        text += "[$RV_STARTTIME]{12/13/2026 " + std::to_string(i) + "}[$RV_CIDNAME]{Caller " + std::to_string(i) +
            "}[$RV_CIDNUMBER]{555" + std::to_string(i) + "}[$RV_DNIS]{800}[Key]{" + std::to_string(i % 10) +
            "}[Result]{done}\r\n";
    const std::string log = folder.WriteFile("Scripts\\Big.hvl", text, hvtesting::LineEnds::AsGiven);
    w->show();
    w->LoadNewLog(log);
    QApplication::processEvents();
    ASSERT_EQ(Rows(), 100000);
    EXPECT_EQ(Cell(99999, 1), "Caller 99999,55599999");
    w->CallList()->scrollToBottom();
    w->lvTime_ItemClick(99999);
    EXPECT_EQ(ColumnTexts(w->VariableList(), 1), (std::vector<std::string>{"800", "9", "done"}));
}

// The most memory this process has held (kB), after forgetting the peak
// so far when asked to.
long PeakKb(bool reset) {
    if (reset) std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    for (std::string l; std::getline(status, l);)
        if (l.rfind("VmHWM:", 0) == 0) return std::stol(l.substr(6));
    return -1;
}

// Hostile logs open in the window without taking memory in proportion to
// their lines or to a value's length: fifty megabytes of bare line feeds
// (every one a row, up to the list's million), and one call whose value is
// fifty megabytes long, shown cut, in the list and among the variables.
TEST_F(ViewerFixture, HugeLogsOpenWithoutTakingMemoryInProportion) {
    constexpr std::size_t kSize = 50u << 20;
    struct Case {
        const char* name;
        std::string text;
        int rows;
    } cases[] = {
        {"Scripts\\Feeds.hvl", std::string(kSize, '\n'), static_cast<int>(logviewer::LogModel::kMaxRows)},
        {"Scripts\\Value.hvl",
         "[$RV_STARTTIME]{" + std::string(kSize, '7') + "}[$RV_CIDNUMBER]{5551234}[Long]{" + std::string(kSize, 'v') +
             "}[Key]{1}\r\n",
         1},
    };
    w->show();
    for (Case& c : cases) {
        const std::string log = folder.WriteFile(c.name, c.text, hvtesting::LineEnds::AsGiven);
        c.text = std::string();
        const long before = PeakKb(true);
        ASSERT_GT(before, 0);
        w->LoadNewLog(log);
        QApplication::processEvents();
        ASSERT_EQ(Rows(), c.rows) << c.name;
        EXPECT_EQ(w->Calls().LinesLeftOut(), c.rows == 1 ? 0u : kSize - logviewer::LogModel::kMaxRows) << c.name;
        w->CallList()->scrollToBottom();
        QApplication::processEvents();
        w->lvTime_ItemClick(c.rows - 1);
        QApplication::processEvents();
        // The file itself is mapped; what the window adds stays far below it.
        EXPECT_LT(PeakKb(false) - before, 200 * 1024) << c.name;
    }
    const std::string shown = Cell(0, 0);
    EXPECT_LT(shown.size(), 2000u);
    EXPECT_EQ(shown.substr(0, 10), "7777777777");
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    const auto vars = ColumnTexts(w->VariableList(), 1);
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_LT(vars[0].size(), 2000u);
    EXPECT_EQ(vars[0].substr(vars[0].size() - 3), "...");
    EXPECT_EQ(vars[1], "1");
}

// The window after a demo call. With HV_SCREENSHOT set the grab is saved
// there (scripts/screenshot.sh, under xvfb-run, makes the README's picture).
TEST_F(ViewerFixture, GrabAfterADemoCall) {
    const std::string log = folder.WriteFile(
        "Scripts\\Demo.hvl",
        std::string(kDemoCall) + "\n" +
            "[$RV_STARTTIME]{12/13/2026 5:52:07 PM}[$RV_DEVICEID]{2}[$RV_CIDNAME]{Carol}[$RV_CIDNUMBER]{5557788}"
            "[$RV_DNIS]{801}[Menu_Key]{1}[ScriptEnd_Time]{12/13/2026 5:52:31 PM}\n");
    w->resize(760, 420);
    w->show();
    w->Form_Load(folder.Path("Scripts\\Demo.hvs"));
    w->resize(760, 420);
    double x = 5200;
    w->SizeControls(x);
    w->CallList()->setCurrentIndex(w->Calls().index(0, 0));
    w->VariableList()->setCurrentItem(w->VariableList()->topLevelItem(2));
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), w->size() * image.devicePixelRatio());
    if (const char* out = std::getenv("HV_SCREENSHOT")) {
        EXPECT_TRUE(image.save(out)) << out;
    }
}

} // namespace
