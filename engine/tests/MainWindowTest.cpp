// The main window on a started engine: the grid, the frame, the buttons, the
// menus, the DDE topic and the tray icon, each through its handler.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "MainWindowFixture.h"
#include "line/LineCall.h"
#include "line/LineContext.h"
#include "mainwindow/frmCidPopup.h"
#include <engine/zkTel1Events.h>
#include <hvcommon/CRegistry.h>
#include <hvcommon/Help.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/VmBoxList.h>
#include <hvcommon/WindowPlace.h>
#include <hvcommon/frmAbout.h>
#include <hvdde/Dde.h>
#include <hvtesting/EventLoop.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/WindowChecks.h>

using namespace engine;

namespace {

using enginetest::StartedWindow;

class MainWindow : public ::testing::Test {
protected:
    StartedWindow w;
    frmMainStatus& frm = *w.frm;
    HvEngine& engine = w.engine;

    LineState& Line(int device) { return *engine.Line(engine.ivrDevState[device - 1].iDevLineId); }
    std::string ViewText(int row, int col) const {
        const QAbstractItemModel* m = frm.gridView->model();
        return m->data(m->index(row - 1, col)).toString().toStdString();
    }
};

TEST_F(MainWindow, TheGridShowsEachLineAndItsStatusInTheModelAndTheView) {
    ASSERT_EQ(engine.iLineDevicesControlled, 3);
    ASSERT_EQ(frm.gridMainStatus.Rows(), 4);
    EXPECT_EQ(frm.gridView->model()->rowCount(), 3);
    EXPECT_EQ(frm.gridView->model()->headerData(1, Qt::Horizontal).toString().toStdString(), "State");
    for (int d = 1; d <= 3; ++d) {
        EXPECT_EQ(frm.gridMainStatus.TextMatrix(d, 1), "Waiting for a call...") << d;
        EXPECT_EQ(ViewText(d, 0), frm.gridMainStatus.TextMatrix(d, 0)) << d;
    }
    EXPECT_TRUE(frm.gridView->isColumnHidden(2));

    // A call on the second line: the status texts that the line's events set.
    const std::int32_t lid = engine.ivrDevState[1].iDevLineId;
    for (const std::string text : {"Ringing...", "[Welcome] Playing (welcome.wav)", "Waiting for a call..."}) {
        SetLineStateDisplay(engine, lid, text);
        EXPECT_EQ(frm.gridMainStatus.TextMatrix(2, 1), text);
        EXPECT_EQ(ViewText(2, 1), text);
        EXPECT_EQ(engine.ivrDevState[1].sStateDisplayed, text);
        EXPECT_EQ(frm.gridMainStatus.TextMatrix(1, 1), "Waiting for a call...");
    }
}

TEST_F(MainWindow, NoRowOrColumnOutsideTheGridIsEverWritten) {
    const std::vector<std::array<std::string, 3>> before = [&] {
        std::vector<std::array<std::string, 3>> rows;
        for (int r = 0; r < frm.gridMainStatus.Rows(); ++r)
            rows.push_back({frm.gridMainStatus.TextMatrix(r, 0), frm.gridMainStatus.TextMatrix(r, 1),
                            frm.gridMainStatus.TextMatrix(r, 2)});
        return rows;
    }();
    for (auto [row, col] : {std::pair{-1, 1}, {4, 1}, {500, 1}, {1, 3}, {1, -1}, {32767, 0}})
        frm.gridMainStatus.SetTextMatrix(row, col, "out of range");
    // A line whose device number lies beyond the grid's rows.
    LineState* stray = engine.Line(40);
    stray->iIvrDev = 12;
    SetLineStateDisplay(engine, 40, "stray");
    EXPECT_EQ(frm.gridMainStatus.Rows(), 4);
    for (int r = 0; r < frm.gridMainStatus.Rows(); ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(frm.gridMainStatus.TextMatrix(r, c), before[r][c]) << r << "," << c;
    EXPECT_EQ(frm.gridMainStatus.TextMatrix(12, 1), "");
}

TEST_F(MainWindow, SelectionFillsTheFrameAndOnlyADeviceRowSelects) {
    frm.gridMainStatus.Row = 2;
    frm.gridMainStatus_SelChange();
    EXPECT_EQ(frm.iSelectedDevice, 2);
    EXPECT_EQ(frm.frameConfigCaption, frm.gridMainStatus.TextMatrix(2, 0));
    EXPECT_EQ(frm.txtScriptFname->text().toStdString(), "No Script Specified...");
    EXPECT_EQ(frm.cmbCidPopupOption->currentIndex(), 3);
    EXPECT_EQ(frm.cmbRingsBeforeAnswer->currentIndex(), engine.ivrDevState[1].iRingsBeforeAnswer);
    for (int row : {0, 4, 501, -3}) {
        frm.gridMainStatus.Row = row;
        frm.gridMainStatus_SelChange();
        EXPECT_EQ(frm.iSelectedDevice, 2) << row;
    }
    // The view's selection drives the same handler.
    frm.gridView->selectionModel()->setCurrentIndex(frm.gridView->model()->index(0, 0),
                                                    QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(frm.iSelectedDevice, 1);
    EXPECT_EQ(frm.cmbRingsBeforeAnswer->currentIndex(), 2);
}

TEST_F(MainWindow, FrameHandlersChangeTheSelectedDeviceAndKeepValuesOutsideTheListsOut) {
    frm.gridMainStatus.Row = 3;
    frm.gridMainStatus_SelChange();
    frm.cmbRingsBeforeAnswer->setCurrentIndex(7);
    frm.cmbRingsBeforeAnswer_Click();
    frm.cmbCidPopupOption->setCurrentIndex(1);
    frm.cmbCidPopupOption_Click();
    frm.chkDialoutOK->setChecked(true);
    frm.chkDialoutOK_Click();
    EXPECT_EQ(engine.ivrDevState[2].iRingsBeforeAnswer, 7);
    EXPECT_EQ(engine.ivrDevState[2].iPopupCallerId, 1);
    EXPECT_EQ(Line(3).iDialoutOkOnThisLine, 1);
    EXPECT_EQ(engine.ivrDevState[1].iRingsBeforeAnswer, engine.ivrDevState[1].iRingsBeforeAnswer);

    // A ring count the list cannot show (the board configuration is not
    // clamped): nothing is selected, and the handler writes nothing back.
    engine.ivrDevState[2].iRingsBeforeAnswer = 25;
    engine.ivrDevState[2].iPopupCallerId = -2;
    frm.ShowSelectedLineInfo(3);
    EXPECT_EQ(frm.cmbRingsBeforeAnswer->currentIndex(), -1);
    EXPECT_EQ(frm.cmbCidPopupOption->currentIndex(), -1);
    frm.cmbRingsBeforeAnswer_Click();
    frm.cmbCidPopupOption_Click();
    EXPECT_EQ(engine.ivrDevState[2].iRingsBeforeAnswer, 25);
    EXPECT_EQ(engine.ivrDevState[2].iPopupCallerId, -2);
    EXPECT_TRUE(w.LoggedAnywhere("device 3: rings before answer 25 is not in the list"));
    // A device number outside the grid leaves the frame alone.
    frm.ShowSelectedLineInfo(9);
    frm.ShowSelectedLineInfo(0);
    EXPECT_EQ(frm.frameConfigCaption, frm.gridMainStatus.TextMatrix(3, 0));
}

TEST_F(MainWindow, HangupButtonHangsUpAnIdleLineAndSendsTheHangupEventToALineInACall) {
    frm.gridMainStatus.Row = 2;
    frm.gridMainStatus_SelChange();
    const int lid = engine.ivrDevState[1].iDevLineId;
    Line(2).iState = 900;
    frm.btnTop_Click(2);
    EXPECT_TRUE(w.Logged(0, "btn   Hangup on line " + std::to_string(lid)));
    EXPECT_TRUE(w.Logged(lid, "      HangupCall start (btnTop 110)"));
    Line(2).iState = 1100;
    frm.mnuHangupCall->trigger(); // the menu item is the same button
    EXPECT_TRUE(w.Logged(lid, "event EV_TIMEOUT_HANGUP, iCode=9001 state=1100"));
}

TEST_F(MainWindow, CompanionProgramsStartWithTheScriptOrWarnWhenMissing) {
    std::vector<std::vector<std::string>> started;
    frm.startProgram = [&](const std::vector<std::string>& argv, int style) {
        EXPECT_EQ(style, 1);
        started.push_back(argv);
        return 4242;
    };
    struct Case {
        std::int16_t button;
        const char* file;
        bool withScript;
        const char* missing;
    };
    const Case cases[] = {
        {3, "HvLv", true, "Could not find the Halvern Log Viewer"},
        {6, "HvGsd", true, "Could not find the Halvern Graphical Design Environment"},
        {7, "HvDialer", false, "Could not find the Halvern Telephone Numbers Loader"},
    };
    frm.gridMainStatus.Row = 1;
    frm.gridMainStatus_SelChange();
    for (const Case& c : cases) {
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Button(hvcommon::vbOK)});
        started.clear();
        frm.btnTop_Click(c.button);
        ASSERT_EQ(dialogs.Asked().size(), 1u) << c.file;
        EXPECT_EQ(dialogs.Asked()[0].prompt, c.missing);
        EXPECT_EQ(dialogs.Asked()[0].title, "Acme");
        EXPECT_TRUE(started.empty());

        const std::string path = w.folder.WriteFile(c.file, "#!/bin/sh\n");
        frm.btnTop_Click(c.button);
        ASSERT_EQ(started.size(), 1u) << c.file;
        std::vector<std::string> expected{path};
        if (c.withScript) expected.push_back("No Script Specified...");
        EXPECT_EQ(started[0], expected);
    }
    // The Tools menu reaches the same buttons.
    started.clear();
    frm.mnuConfig[2]->trigger();
    frm.mnuConfig[3]->trigger();
    frm.mnuConfig[4]->trigger();
    ASSERT_EQ(started.size(), 3u);
    EXPECT_NE(started[0][0].find("HvLv"), std::string::npos);
    EXPECT_NE(started[1][0].find("HvGsd"), std::string::npos);
    EXPECT_NE(started[2][0].find("HvDialer"), std::string::npos);
}

TEST_F(MainWindow, HelpCallsAndButtonsOutsideTheArrayDoNothingElse) {
    std::vector<std::string> helpCalls;
    frm.htmlHelp = [&](const std::string& file, int command, int data) {
        helpCalls.push_back(file.substr(file.rfind('\\') + 1) + " " + std::to_string(command) + " " +
                            std::to_string(data));
        return static_cast<std::int32_t>(100 + helpCalls.size());
    };
    hvtesting::ScriptedDialogs dialogs;
    frm.btnTop_Click(0);
    EXPECT_EQ(frm.hHelpWindow, 101);
    frm.mnuHelp_Click(0);
    frm.mnuHelp[1]->trigger();
    frm.mnuHelp[2]->trigger();
    frm.btnTop_Click(8);
    frm.btnTop_Click(-1);
    frm.mnuConfig_Click(5);
    frm.mnuHelp_Click(3);
    EXPECT_EQ(helpCalls, (std::vector<std::string>{"hv.chm 15 1502", "hv.chm 1 0", "hv.chm 2 0", "hv.chm 2 0"}));
    EXPECT_EQ(frm.hHelpWindow, 104);
    EXPECT_TRUE(dialogs.Asked().empty());
    EXPECT_EQ(frm.Caption, "Acme");
}

// F1 (Help, Contents) and the Help button hand the manual's engine page to
// the desktop's opener: its top, and the main window's section.
TEST_F(MainWindow, F1AndTheHelpButtonOpenTheManualsEnginePage) {
    std::vector<std::string> opened;
    hvcommon::SetHelpOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_EQ(frm.mnuHelp[0]->shortcut(), QKeySequence(Qt::Key_F1));
    frm.mnuHelp[0]->trigger();
    frm.btnTop_Click(0);
    hvcommon::SetHelpOpener(nullptr);
    const std::string page = "file://" + hvcommon::ProgramFolder() + "/help/engine.html";
    EXPECT_EQ(opened, (std::vector<std::string>{page, page + "#help-1502"}));
    std::ifstream manual(std::string(HELP_PAGES) + "/engine.html");
    const std::string text((std::istreambuf_iterator<char>(manual)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("id=\"help-1502\""), std::string::npos);
}

// Where the desktop's opener refuses the page, F1 (a real key on the shown
// window) and the Help button show the engine's page in the engine's own
// help window: its top, and the main window's section.
TEST(MainWindowAsANewUserMeetsIt, WithoutAnOpenerF1AndHelpShowTheManualInTheOwnWindow) {
    StartedWindow w("");
    frmMainStatus& frm = *w.frm;
    std::filesystem::copy(std::string(HELP_PAGES), w.folder.Path("help"));
    hvtesting::CloseHelpWindow();
    std::vector<std::string> offered;
    hvcommon::SetHelpOpener([&](const std::string& url) {
        offered.push_back(url);
        return false;
    });
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    QTest::keyClick(&frm, Qt::Key_F1);
    const std::string page = hvcommon::HelpUrl(hvcommon::HelpBook::Engine);
    EXPECT_EQ(hvtesting::HelpWindowShows(), page);
    hvtesting::CloseHelpWindow();
    frm.btnTop[0]->click();
    hvcommon::SetHelpOpener(nullptr);
    EXPECT_EQ(hvtesting::HelpWindowShows(), page + "#help-1502");
    EXPECT_EQ(offered, (std::vector<std::string>{page, page + "#help-1502"}));
    EXPECT_EQ(frm.hHelpWindow, 1);
    hvtesting::CloseHelpWindow();
}

TEST_F(MainWindow, ViewMenuSwitchesTheViewAndTheFrame) {
    // Start-up leaves the all-lines view with the frame cut off.
    EXPECT_EQ(frm.mnuTools2Caption, "Short List");
    EXPECT_EQ(frm.mnuTools[2]->text().toStdString(), "Short List");
    const int allLinesHeight = frm.Height;
    frm.mnuTools[1]->trigger();
    EXPECT_TRUE(frm.mnuTools1Checked);
    EXPECT_TRUE(frm.mnuTools[1]->isChecked());
    EXPECT_EQ(frm.Height, frm.frameConfigHeight + frm.frameConfigTop + 850);
    EXPECT_EQ(frm.cmbRingsBeforeAnswer->focusPolicy(), Qt::StrongFocus);
    frm.mnuTools_Click(2);
    EXPECT_EQ(frm.mnuTools2Caption, "&All Lines");
    EXPECT_EQ(frm.gridMainStatus.Height, 1240);
    EXPECT_FALSE(frm.mnuTools1Checked);
    EXPECT_EQ(frm.cmbRingsBeforeAnswer->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(frm.chkDialoutOK->focusPolicy(), Qt::NoFocus);
    frm.mnuTools_Click(2);
    EXPECT_EQ(frm.Height, allLinesHeight);
    EXPECT_EQ(frm.chkDialoutOK->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(frm.gridView->height(), frm.gridMainStatus.Height / 15);

    hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Button(hvcommon::vbOK)});
    frm.mnuTools[4]->trigger();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].prompt.substr(0, 66),
              "Enable logging by setting the log levels to 10 in HV.INI as below:");
}

// The window as a new user meets it, by the accessibility tree and the
// keyboard: the picture-only buttons are named by their tool-tips' words,
// Tab walks the buttons from left to right and stops once on the grid (whose
// cells the arrow keys walk); the frame cut off shows nothing of itself and
// no key reaches it, shown it shows whole and Tab goes on into it.
TEST(MainWindowAsANewUserMeetsIt, ButtonsAreNamedTabReachesTheFrameAndTheCutOffFrameIsHidden) {
    StartedWindow w("");
    frmMainStatus& frm = *w.frm;
    ASSERT_TRUE(frm.isVisible());

    std::set<std::string> names;
    for (QPushButton* b : frm.btnTop) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(a, nullptr);
        const std::string name = a->text(QAccessible::Name).toStdString();
        EXPECT_EQ(name, b->toolTip().toStdString());
        EXPECT_FALSE(name.empty());
        names.insert(name);
    }
    EXPECT_EQ(names.size(), frm.btnTop.size());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(frm.btnTop[7])->text(QAccessible::Name).toStdString(),
              "Que telephone numbers to call");

    frm.activateWindow();
    QApplication::processEvents();
    const auto key = [&](Qt::Key k) {
        QWidget* focus = frm.focusWidget();
        if (focus == nullptr) return;
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, k == Qt::Key_Space ? " " : "");
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, k == Qt::Key_Space ? " " : "");
        QApplication::sendEvent(focus, &release);
    };
    // Left to right: Help, wizard, voicemail, call log, editor, loader,
    // hang up, exit; then the grid once and round again: nothing of the cut
    // off frame, so no Space can switch a line's dial-out unseen.
    const bool dialout = frm.chkDialoutOK->isChecked();
    std::vector<QWidget*> expected = {frm.btnTop[1], frm.btnTop[5], frm.btnTop[3], frm.btnTop[6], frm.btnTop[7],
                                      frm.btnTop[2], frm.btnTop[4], frm.gridView,  frm.btnTop[0], frm.btnTop[1]};
    EXPECT_FALSE(frm.frameConfig->isVisible());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(frm.chkDialoutOK)->state().invisible);
    std::vector<QWidget*> walked;
    frm.btnTop[0]->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 10; ++i) {
        key(Qt::Key_Tab);
        walked.push_back(frm.focusWidget());
    }
    EXPECT_EQ(walked, expected);

    // The frame shown: Tab goes from the grid through all of it, top to
    // bottom, and Space on the check box switches the line's dial-out.
    frm.mnuTools_Click(1);
    EXPECT_TRUE(frm.frameConfig->isVisible());
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(frm.chkDialoutOK)->state().invisible);
    walked.clear();
    frm.gridView->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 5; ++i) {
        key(Qt::Key_Tab);
        walked.push_back(frm.focusWidget());
        // The accessibility tree says where the focus is.
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(frm.focusWidget())->state().focused) << i;
    }
    expected = {frm.txtScriptFname, frm.cmbRingsBeforeAnswer, frm.cmbCidPopupOption, frm.chkDialoutOK, frm.btnTop[0]};
    EXPECT_EQ(walked, expected);
    frm.chkDialoutOK->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_NE(frm.chkDialoutOK->isChecked(), dialout);
    frm.mnuTools_Click(1);
    EXPECT_FALSE(frm.frameConfig->isVisible());

    // The frame's place in the window: wholly below its bottom edge while cut
    // off, wholly inside while shown, in both views.
    const auto frameTop = [&] { return frm.frameConfig->mapTo(&frm, QPoint(0, 0)).y(); };
    const auto frameBottom = [&] { return frameTop() + frm.frameConfig->height(); };
    EXPECT_GE(frameTop(), frm.height()) << "all lines, frame cut off";
    frm.mnuTools_Click(1);
    EXPECT_LE(frameBottom(), frm.height()) << "all lines, frame shown";
    frm.mnuTools_Click(2);
    EXPECT_GE(frameTop(), frm.height()) << "short list, frame cut off";
    frm.mnuTools_Click(1);
    EXPECT_LE(frameBottom(), frm.height()) << "short list, frame shown";
    EXPECT_GT(frameTop(), frm.gridView->mapTo(&frm, QPoint(0, frm.gridView->height())).y());
}

// A window the user moved stays where it was put through a view switch,
// and the exit stores that place; a window never moved keeps the stored
// place to the twip.
TEST(MainWindowAsANewUserMeetsIt, AMovedWindowKeepsItsPlaceAndTheExitStoresIt) {
    const auto stored = [](const char* name) {
        hvcommon::CRegistry reg;
        std::string key = hvcommon::kScreenPosKey;
        bool create = true;
        reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
        return reg.ReadValue(name);
    };
    StartedWindow w("");
    frmMainStatus& frm = *w.frm;
    ASSERT_TRUE(frm.isVisible());
    EXPECT_EQ(frm.Left, 1000); // nothing stored: the default, kept to the twip
    EXPECT_EQ(frm.pos(), QPoint(1000 / 15, 1000 / 15));
    frm.move(200, 100);
    QApplication::processEvents();
    frm.mnuTools_Click(2);
    frm.mnuTools_Click(1);
    EXPECT_EQ(frm.pos(), QPoint(200, 100));
    EXPECT_EQ(frm.Left, 3000);
    EXPECT_EQ(frm.Top, 1500);
    int cancel = 0;
    frm.Form_QueryUnload(cancel, 0);
    EXPECT_EQ(stored("HvLeft"), "3000");
    EXPECT_EQ(stored("HvTop"), "1500");
}

// Select Script asks for the selected line's script in the script open
// dialog: a cancel leaves the line as it was, a chosen file is loaded and
// shown, and a later cancel keeps the loaded script.
TEST_F(MainWindow, SelectScriptLoadsTheChosenScriptAndACancelKeepsWhatTheLineHad) {
    const std::string chosen = w.folder.WriteFile(
        "Scripts\\Menu.hvs", "Version=5.0\nStartModule=Main\n[Main]\nType=Play\nPlayFile1=hello.wav\nPosition=10,10\n");
    frm.gridMainStatus.Row = 2;
    frm.gridMainStatus_SelChange();
    IvrDevState& dev = engine.ivrDevState[1];
    const std::int16_t before = dev.iDevHvsIdx;
    hvtesting::ScriptedDialogs dialogs(
        {hvcommon::DialogAnswer::Cancel(), hvcommon::DialogAnswer::Text(chosen), hvcommon::DialogAnswer::Cancel()});

    frm.txtScriptFname->setText("stale");
    frm.mnufile[0]->trigger();
    EXPECT_EQ(frm.txtScriptFname->text().toStdString(), "No Script Specified...");
    EXPECT_EQ(dev.iDevHvsIdx, before);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    const hvcommon::DialogRecord asked = dialogs.Asked()[0];
    const std::string app = hvcommon::AppTitle();
    EXPECT_EQ(asked.kind, hvcommon::DialogKind::FileOpen);
    EXPECT_EQ(asked.title, "Select " + app + " Script");
    EXPECT_EQ(asked.filter, app + " Script|*.hvs|" + app + " Protected Script (*.hvp)|*.hvp|");
    EXPECT_EQ(asked.initialFolder, hvcommon::ScriptsFolder());

    frm.mnufile[0]->trigger();
    ASSERT_GE(dev.iDevHvsIdx, 1);
    EXPECT_EQ(dev.strScriptFile, chosen);
    EXPECT_EQ(engine.scripts.Hvs(dev.iDevHvsIdx).sPath, chosen);
    EXPECT_EQ(frm.txtScriptFname->text().toStdString(), chosen);

    const std::int16_t loaded = dev.iDevHvsIdx;
    frm.mnufile[0]->trigger();
    EXPECT_EQ(dev.iDevHvsIdx, loaded);
    EXPECT_EQ(frm.txtScriptFname->text().toStdString(), chosen);
    EXPECT_EQ(dialogs.Remaining(), 0u);
    EXPECT_TRUE(dialogs.Failures().empty());
}

// The dialog starts in the folder of the start path when that folder is
// there, else in the Scripts folder under the program folder.
TEST_F(MainWindow, TheScriptDialogStartsInTheStartPathsFolderOrInScripts) {
    w.folder.WriteFile("Other\\Kept.hvs", "Version=5.0\n");
    const std::string other = w.folder.Path("Other\\Kept.hvs");
    const std::string otherFolder = other.substr(0, other.find_last_of('/') + 1);
    struct Case {
        std::string start, folder;
    } cases[] = {
        {"", hvcommon::ScriptsFolder()},
        {"Missing.hvs", hvcommon::ScriptsFolder()},
        {otherFolder + "Missing.hvs", otherFolder},
        {"/no/such/folder/Missing.hvs", hvcommon::ScriptsFolder()},
    };
    for (const Case& c : cases) {
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Cancel()});
        EXPECT_EQ(SelectFile_Script(c.start), "") << c.start;
        ASSERT_EQ(dialogs.Asked().size(), 1u) << c.start;
        EXPECT_EQ(dialogs.Asked()[0].initialFolder, c.folder) << c.start;
    }
}

TEST_F(MainWindow, AboutBoxLoadsOnceUntilOkAndShowsBrandAndVersion) {
    ASSERT_TRUE(frm.frmAboutBox);
    EXPECT_FALSE(frm.frmAboutBox->isVisible()); // loaded hidden by start-up
    EXPECT_EQ(frm.mnuHelp[4]->text().toStdString(), "About Acme");
    engine.ini.strIni_Brand_Name = "Later";
    frm.mnuHelp[4]->trigger();
    hvcommon::frmAbout& box = *frm.frmAboutBox;
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.isModal() || box.windowModality() != Qt::NonModal);
    // Opened while loaded: its load does not run again.
    EXPECT_EQ(box.windowTitle().toStdString(), "About Acme");
    EXPECT_EQ(box.lblMisc[0]->text().toStdString(), "Acme");
    EXPECT_EQ(box.lblVersion->text().toStdString(), "Version " + engine.strVersionText);
    EXPECT_NE(box.Label1->text().toStdString().find("https://acme.invalid/"), std::string::npos);
    box.cmdOK->click();
    EXPECT_TRUE(box.Unloaded());
    frm.mnuHelp_Click(4);
    EXPECT_EQ(frm.frmAboutBox->windowTitle().toStdString(), "About Later");
    EXPECT_EQ(frm.frmAboutBox->lblMisc[0]->text().toStdString(), "Later");
}

// --- DDE ---------------------------------------------------------------------------

class MainWindowDde : public MainWindow {
protected:
    std::string Folder() const { return w.folder.Root(); }
};

TEST_F(MainWindowDde, PingIsAcceptedAndArmsTheReplyShutdownStartsTheExit) {
    ASSERT_NE(frm.DdeTopic(), nullptr);
    bool ping = false, lowerPing = false, padded = true, shutdown = true;
    hvtesting::WithClient([&] {
        hvdde::Conversation c;
        c.Connect(frm.ddeApplication, "form1", Folder());
        ping = c.Execute("PING");
        lowerPing = c.Execute("ping");
        padded = c.Execute(" PING");
    });
    EXPECT_TRUE(ping);
    EXPECT_TRUE(lowerPing);
    EXPECT_FALSE(padded);
    EXPECT_EQ(frm.timerPing.Interval(), 500);
    EXPECT_TRUE(frm.timerPing.Enabled());
    EXPECT_EQ(frm.Caption, "Acme");

    hvtesting::WithClient([&] {
        hvdde::Conversation c;
        c.Connect(frm.ddeApplication, "Form1", Folder());
        shutdown = c.Execute("Shutdown");
    });
    EXPECT_FALSE(shutdown) << "the exit runs, the sender is told it was refused";
    EXPECT_EQ(frm.Caption, "Exiting...");
    EXPECT_TRUE(w.Logged(0, "btn   Exit (3 lines)"));
}

TEST_F(MainWindowDde, ClientsOfAnotherUserReachNothing) {
    frm.DdeTopic()->Link().SetAllowedUid(::geteuid() + 1);
    hvtesting::WithClient([&] {
        for (const char* cmd : {"PING", "SHUTDOWN"}) {
            try {
                hvdde::Conversation c;
                c.Connect(frm.ddeApplication, "Form1", Folder());
                c.Execute(cmd);
            } catch (const hvipc::CallError&) {}
        }
    });
    EXPECT_FALSE(frm.timerPing.Enabled() && frm.timerPing.Interval() == 500);
    EXPECT_EQ(frm.Caption, "Acme");
    EXPECT_EQ(frm.DdeTopic()->RefusedCount(), 2);
}

TEST_F(MainWindowDde, TheReplyExecutesPingHvOnTheSupervisorsTopic) {
    // Error lines of the start-up (another program may hold the status
    // link's port) are not the reply's.
    const std::size_t startErrors = hvtesting::FindLines(w.Log(), "ERROR").size();
    // The supervisor: a DDE source in a thread of its own.
    std::string received;
    std::atomic<bool> listening{false};
    QEventLoop* supervisorLoop = nullptr;
    std::unique_ptr<QThread> supervisor(QThread::create([&] {
        hvdde::Topic topic;
        topic.OnExecute([&](const std::string& cmd) {
            received = cmd;
            return true;
        });
        QEventLoop loop;
        supervisorLoop = &loop;
        listening = topic.Listen("ZiDedovar", "frmMain", Folder()).ok();
        loop.exec();
    }));
    supervisor->start();
    while (!listening) std::this_thread::yield();
    frm.timerPing.SetInterval(500);
    frm.timerPing.SetEnabled(true);
    frm.timerPing_Timer();
    EXPECT_FALSE(frm.timerPing.Enabled());
    QMetaObject::invokeMethod(supervisorLoop, "quit", Qt::QueuedConnection);
    supervisor->wait();
    EXPECT_EQ(received, "PING_HV");
    // Without a supervisor the reply reports nothing.
    frm.timerPing_Timer();
    EXPECT_EQ(hvtesting::FindLines(w.Log(), "ERROR").size(), startErrors);
}

// --- tray -----------------------------------------------------------------------------

TEST_F(MainWindow, WithoutANotificationAreaTheWindowStaysShownWithAWarning) {
    frm.trayAvailable = [] { return false; };
    frm.show();
    frm.mnuIconTrayMinNow->trigger();
    EXPECT_TRUE(frm.isVisible());
    EXPECT_FALSE(frm.Hidden);
    EXPECT_FALSE(frm.TrayIconShown());
    EXPECT_FALSE(frm.Hooked());
    EXPECT_TRUE(w.Logged(0, "WARN  the tray icon could not be added (no notification area); the window stays shown"));
}

TEST(MainWindowStart, IconSwitchWithoutATrayShowsTheWindow) {
    // The offscreen platform has no notification area.
    StartedWindow w("-min -icon");
    EXPECT_TRUE(w.frm->isVisible());
    EXPECT_FALSE(w.frm->TrayIconShown());
    EXPECT_FALSE(w.frm->Minimized);
    EXPECT_TRUE(w.LoggedAnywhere("WARN  the tray icon could not be added"));
}

// A box list another program saved is loaded at the clock's next tick, the
// caption saying so meanwhile and back to the title afterwards.
TEST_F(MainWindow, TheBoxListReloadShowsItInTheCaption) {
    const std::string title = frm.windowTitle().toStdString();
    std::vector<std::string> titles;
    QObject::connect(&frm, &QWidget::windowTitleChanged, [&](const QString& t) { titles.push_back(t.toStdString()); });
    frm.timerClkBoy_Timer();
    EXPECT_TRUE(titles.empty()) << "nothing to load";

    hvcommon::VmBoxList other;
    other.VmbLoadArrayLoadXML();
    other.CompactBoxes();
    hvcommon::VmbRecord box;
    box.Id = "100";
    other.VmbLoadArray.push_back(box);
    ASSERT_EQ(other.VmbLoadArraySaveXML(), hvcommon::VmSaveResult::Saved);
    frm.timerClkBoy_Timer();
    EXPECT_EQ(titles, (std::vector<std::string>{title + " - Loading VMB config...", title}));
    EXPECT_EQ(frm.Caption, title);
    EXPECT_TRUE(w.Logged(0, "      Loaded new voicemail configuration file (XML)"));
}

TEST_F(MainWindow, TrayIconHookAndMenu) {
    frm.trayAvailable = [] { return true; };
    frm.show();
    frm.MinimizeToTray();
    EXPECT_TRUE(frm.TrayIconShown());
    EXPECT_TRUE(frm.Hooked());
    EXPECT_TRUE(frm.isHidden());
    // Again after a restore: no second icon, no second hook, hidden again.
    engine.ivrDevState[0].sStateDisplayed = "set while hidden";
    frm.zmnuSysTray_Item_Click(0);
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(frm.gridMainStatus.TextMatrix(1, 1), "set while hidden");
    EXPECT_EQ(frm.TrayIconAdd(), 0);
    frm.MinimizeToTray();
    EXPECT_TRUE(frm.isHidden());
    EXPECT_TRUE(frm.TrayIconShown());

    // Only the right button opens the menu.
    EXPECT_EQ(frm.WindowProc(1025, 514), 0);
    EXPECT_EQ(frm.WindowProc(1025, 515), 0);
    EXPECT_FALSE(frm.zmnuSysTray->isVisible());
    frm.WindowProc(1025, 517);
    EXPECT_TRUE(frm.zmnuSysTray->isVisible());
    frm.zmnuSysTray->hide();
    std::vector<std::string> items;
    for (QAction* a : frm.zmnuSysTray->actions()) items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Restore", "-", "Exit"}));

    // Exit removes the icon before the exit begins.
    frm.zmnuSysTray_Item_Click(2);
    EXPECT_FALSE(frm.TrayIconShown());
    EXPECT_FALSE(frm.Hooked());
    EXPECT_EQ(frm.Caption, "Exiting...");
}

// --- caller-ID pop-up -----------------------------------------------------------------------

TEST_F(MainWindow, CallerIdPopUpsCloseAfterTheirTimeUnlessPinned) {
    LineState& line = Line(2);
    line.strCallerIdName_LastCidMessage = "Ann Smith";
    line.strCallerIdNbr_LastCidMessage = "5551234";
    engine.ivrDevState[1].strDisplayName = "Line 2";
    const std::int32_t lid = engine.ivrDevState[1].iDevLineId;
    const LineContext c(engine, engine.lineState[lid], lid);
    QPointer<frmCidPopup> first = ShowCidPopup(c);
    QPointer<frmCidPopup> second = ShowCidPopup(c);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->Text1[0]->text().toStdString(), "Ann Smith");
    EXPECT_EQ(first->Text1[1]->text().toStdString(), "5551234");
    EXPECT_EQ(first->windowTitle().toStdString(), "Line 2");
    EXPECT_EQ(first->Timer1.Interval(), 10000);
    EXPECT_TRUE(first->Timer1.Enabled());
    second->cmdPin_Click();
    EXPECT_FALSE(second->Timer1.Enabled());
    first->Timer1_Timer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    second->Command1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
}

} // namespace

namespace enginetest {
namespace {

// A caller id reported on a line whose device asks for the notice opens the
// pop-up with the caller's name and number; without the setting none opens,
// nor for a line id outside the table.
TEST_F(MainWindow, CallerIdOfAnIncomingCallOpensThePopUpWhenTheLineAsksForIt) {
    const auto popups = [] {
        std::vector<frmCidPopup*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<frmCidPopup*>(w); p && p->isVisible()) found.push_back(p);
        return found;
    };
    const std::size_t before = popups().size();
    const int quiet = engine.ivrDevState[0].iDevLineId;
    const int lid = engine.ivrDevState[1].iDevLineId;
    engine.ivrDevState[0].iPopupCallerId = 0;
    w.zkTel.Events().LevCallerId(static_cast<std::int16_t>(quiet), 0, "5550000", "Nobody", "");
    EXPECT_EQ(popups().size(), before);
    engine.ivrDevState[1].iPopupCallerId = 1;
    w.zkTel.Events().LevCallerId(static_cast<std::int16_t>(lid), 0, "5551234", "Ann Smith", "");
    const auto after = popups();
    ASSERT_EQ(after.size(), before + 1);
    bool shown = false;
    for (frmCidPopup* p : after)
        if (p->Text1[0]->text() == "Ann Smith" && p->Text1[1]->text() == "5551234") shown = true;
    EXPECT_TRUE(shown);
    w.zkTel.Events().LevCallerId(static_cast<std::int16_t>(kMaxLineId + 1), 0, "5559999", "Eve", "");
    EXPECT_EQ(popups().size(), after.size());
}

} // namespace
} // namespace enginetest
