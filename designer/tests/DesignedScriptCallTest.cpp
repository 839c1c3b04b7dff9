// A script drawn and saved in the designer runs in the engine: the
// designer's "Set and Run Current Script" starts the engine program beside
// it (HvMulti, hidden, on the simulated switch at twenty times real speed),
// and a call rung by hvphone starts at the start module chosen in the
// designer, follows the path drawn with a popup command and hangs up.
#include <designer/ModuleDialogs.h>
#include <designer/frmMain.h>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvDialogs.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/Processes.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

using hvtesting::IndexOfLine;
using hvtesting::WaitForTraceLine;

std::vector<std::string> Trace() { return hvtesting::ReadRecentTraceLog(); }

TEST(DesignedScriptCall, RunStartsTheEngineAndTheScriptAnswersFollowsItsPathAndHangsUp) {
    hvtesting::TempProgramFolder folder;
    folder.CopyStarter();
    folder.WriteFile("HV.INI", "[Log]\nHalvern=10\nzkTel=1\nScripts=on\n[SimulatedBoard]\nTimeScale=0.05\n");
    folder.WriteBoardConfig("<Config><Channels><Channel><Name>dxxxB1C1</Name>"
                            "<Script>Scripts\\Designed.hvs</Script><RingsBeforeAnswer>1</RingsBeforeAnswer>"
                            "</Channel></Channels></Config>");
    // The engine program in the program folder, as an installation has it
    // (it finds its control library in its own folder).
    std::filesystem::create_symlink(HV_MULTI_PATH, folder.Path("HvMulti"));

    const std::string path = folder.Path("Scripts\\Designed.hvs");
    designer::frmMain main;
    main.settings.SetIniPath();
    pid_t engine = 0;
    const auto start = main.startProgram;
    main.startProgram = [&](const std::vector<std::string>& argv) {
        std::vector<std::string> hidden = argv;
        hidden.push_back("-hide");
        return engine = start(hidden);
    };
    main.OpenScriptDocument("");
    designer::frmDocument* doc = main.CurrentDoc();
    ASSERT_NE(doc, nullptr);
    main.asxToolbarModules_Click(9, "Send Email");
    doc->ShowTop_MouseDown(Qt::LeftButton, QPoint(240, 20));
    main.asxToolbarModules_Click(16, "Hangup the Call");
    doc->ShowTop_MouseDown(Qt::LeftButton, QPoint(240, 200));
    main.asxToolbarModules_Click(1, "Arrow");
    const std::string sendTitle = main.store.Hvm(doc->ModuleOfBox(2)).Title;
    const std::string hangupTitle = main.store.Hvm(doc->ModuleOfBox(3)).Title;
    // Send Email becomes the start module; its fail path goes to the hang-up.
    doc->DoBox_MouseDown(2, Qt::RightButton, QPoint(1, 1), QPoint(1, 1));
    doc->moduleMenu->hide();
    doc->menu_RightClickPopup_Click("StartModule");
    doc->menu_RightClickPopup_Click("onFail");
    doc->DoBox_MouseDown(3, Qt::LeftButton, QPoint(1, 1), QPoint(1, 1));
    {
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Text(path)});
        main.SaveCurrentScript();
    }
    ASSERT_EQ(main.store.Hvs(doc->iAssociatedHvs).iModified, 0);

    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    main.SetAndRunCurrentScript();
    ASSERT_GT(engine, 0);
    hvtesting::KillAtEnd endEngine{engine};
    EXPECT_EQ(main.settings.GetIniString("RARoduv", "DefaultScript"), path);
    ASSERT_GE(WaitForTraceLine("init  main form load end", 60), 0);
    const long ready = WaitForTraceLine("event EV_TIMEOUT_AFTERIDLE_ALLOWOUT, iCode=9013", 30);
    ASSERT_GE(ready, 0);

    const pid_t phone = hvtesting::StartProgram(
        {HVPHONE_PATH, "--home", folder.Root(), "call", "dxxxB1C1", "--ani", "5550100", "--rings", "2"});
    ASSERT_GT(phone, 0);
    ASSERT_EQ(hvtesting::WaitForExit(phone, 60), 0);
    const long hungUp = WaitForTraceLine("      HangupCall start (Hangup Module)", 30, ready);
    ASSERT_GE(hungUp, 0);
    const auto trace = Trace();
    const long sent = IndexOfLine(trace, "      RunModule start [Send Email,[" + sendTitle + "]", ready);
    ASSERT_GE(sent, 0);
    const long hangup = IndexOfLine(trace, "      RunModule start [Hangup the Call,[" + hangupTitle + "]", sent);
    ASSERT_GE(hangup, 0);
    EXPECT_LT(hangup, hungUp);
    ASSERT_GE(WaitForTraceLine("state Waiting for a call...", 30, hungUp), 0);

    ASSERT_EQ(::kill(engine, SIGTERM), 0);
    const int code = hvtesting::WaitForExit(engine, 60);
    endEngine.reaped = code != -1;
    EXPECT_EQ(code, 0);
}

// A script whose modules were set in their dialogs: an Evaluate module
// whose expression and paths were typed there sends the call down its true
// path to the hang-up renamed in its own dialog.
TEST(DesignedScriptCall, ModulesSetInTheirDialogsRunAsSet) {
    hvtesting::TempProgramFolder folder;
    folder.CopyStarter();
    folder.WriteFile("HV.INI", "[Log]\nHalvern=10\nzkTel=1\nScripts=on\n[SimulatedBoard]\nTimeScale=0.05\n");
    folder.WriteBoardConfig("<Config><Channels><Channel><Name>dxxxB1C1</Name>"
                            "<Script>Scripts\\Dialogs.hvs</Script><RingsBeforeAnswer>1</RingsBeforeAnswer>"
                            "</Channel></Channels></Config>");
    std::filesystem::create_symlink(HV_MULTI_PATH, folder.Path("HvMulti"));

    const std::string path = folder.Path("Scripts\\Dialogs.hvs");
    designer::frmMain main;
    main.settings.SetIniPath();
    pid_t engine = 0;
    const auto start = main.startProgram;
    main.startProgram = [&](const std::vector<std::string>& argv) {
        std::vector<std::string> hidden = argv;
        hidden.push_back("-hide");
        return engine = start(hidden);
    };
    main.OpenScriptDocument("");
    designer::frmDocument* doc = main.CurrentDoc();
    ASSERT_NE(doc, nullptr);
    main.asxToolbarModules_Click(13, "Evaluate");
    doc->ShowTop_MouseDown(Qt::LeftButton, QPoint(240, 20));
    main.asxToolbarModules_Click(16, "Hangup the Call");
    doc->ShowTop_MouseDown(Qt::LeftButton, QPoint(40, 200));
    main.asxToolbarModules_Click(16, "Hangup the Call");
    doc->ShowTop_MouseDown(Qt::LeftButton, QPoint(440, 200));
    main.asxToolbarModules_Click(1, "Arrow");
    auto dialogOf = [&](std::int16_t box) -> designer::ModuleDialog* {
        doc->DoBoxInfo_Click(box);
        for (auto& d : main.ModuleDialogForms)
            if (d && d->property("moduleIdx").toInt() == doc->ModuleOfBox(box))
                return qobject_cast<designer::ModuleDialog*>(d.data());
        return nullptr;
    };
    const char* names[] = {"", "", "Yes", "No"};
    for (std::int16_t box = 2; box <= 3; ++box) {
        designer::ModuleDialog* hangup = dialogOf(box + 1);
        ASSERT_NE(hangup, nullptr);
        hangup->txtModTitle->setText(names[box]);
        hangup->cmdOK_Click();
    }
    auto* eval = qobject_cast<designer::frmDbiEvalExpr*>(dialogOf(2));
    ASSERT_NE(eval, nullptr);
    eval->txtModTitle->setText("Check");
    eval->txtSoundFile->setPlainText("2 >\n 1");
    for (const auto& [trigger, dest] : {std::pair{"True", "Yes"}, {"False", "No"}}) {
        eval->frmPaths->cmbTrig->setEditText(trigger);
        eval->frmPaths->cmbDest->setEditText(dest);
        eval->frmPaths->cmdAddPath_Click();
    }
    eval->frmPaths->cmbDest->setEditText("");
    eval->cmdOK_Click();
    doc->DoBox_MouseDown(2, Qt::RightButton, QPoint(1, 1), QPoint(1, 1));
    doc->moduleMenu->hide();
    doc->menu_RightClickPopup_Click("StartModule");
    {
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Text(path)});
        main.SaveCurrentScript();
    }
    ASSERT_EQ(main.store.Hvs(doc->iAssociatedHvs).StartModule, "Check");

    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    main.SetAndRunCurrentScript();
    ASSERT_GT(engine, 0);
    hvtesting::KillAtEnd endEngine{engine};
    ASSERT_GE(WaitForTraceLine("init  main form load end", 60), 0);
    const long ready = WaitForTraceLine("event EV_TIMEOUT_AFTERIDLE_ALLOWOUT, iCode=9013", 30);
    ASSERT_GE(ready, 0);
    const pid_t phone = hvtesting::StartProgram(
        {HVPHONE_PATH, "--home", folder.Root(), "call", "dxxxB1C1", "--ani", "5550100", "--rings", "2"});
    ASSERT_GT(phone, 0);
    ASSERT_EQ(hvtesting::WaitForExit(phone, 60), 0);
    const long hungUp = WaitForTraceLine("      HangupCall start (Hangup Module)", 30, ready);
    ASSERT_GE(hungUp, 0);
    const auto trace = Trace();
    const long evaluated = IndexOfLine(trace, "      RunModule start [Evaluate,[Check]", ready);
    ASSERT_GE(evaluated, 0);
    EXPECT_GE(IndexOfLine(trace, "      RunModule start [Hangup the Call,[Yes]", evaluated), 0);
    EXPECT_EQ(IndexOfLine(trace, "      RunModule start [Hangup the Call,[No]", evaluated), -1);

    ASSERT_EQ(::kill(engine, SIGTERM), 0);
    const int code = hvtesting::WaitForExit(engine, 60);
    endEngine.reaped = code != -1;
    EXPECT_EQ(code, 0);
}

} // namespace
