// The designer's windows driven offscreen through their commands: open and
// save (byte for byte), modified state, edits of the diagram, path commands,
// the properties dialog, and the programs it starts.
#include <designer/DiagramRules.h>
#include <designer/Dialogs.h>
#include <designer/ModuleDialogs.h>
#include <designer/frmMain.h>

#include <hvcommon/CRegistry.h>
#include <hvcommon/HvDialogs.h>
#include <hvtesting/Processes.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

using hvcommon::DialogAnswer;
namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Designer {
    hvtesting::TempProgramFolder folder;
    std::unique_ptr<designer::frmMain> main;
    std::vector<std::vector<std::string>> started;
    Designer() {
        designer::ResetFileDialogFolders();
        main = std::make_unique<designer::frmMain>();
        main->startProgram = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return 4242;
        };
        main->showHelp = [](int) {};
    }
    designer::frmDocument* Doc() { return main->CurrentDoc(); }
    hvcommon::HvsRecord& Script() { return main->store.Hvs(Doc()->iAssociatedHvs); }
    hvcommon::DesignerHvmRecord& Module(std::int16_t box) { return main->store.Hvm(Doc()->ModuleOfBox(box)); }
    std::string Write(const std::string& name, const std::string& text) {
        return folder.WriteFile(name, text, hvtesting::LineEnds::AsGiven);
    }
};

const std::string kTwo = "Version=5.0\r\nDefaultModuleDisplayHeight=\r\nStartModule=Main\r\nRunAtHangup=\r\n"
                         "StartWithoutAnswer=0\r\nCtmAsiName=\r\n\r\n[Main]\r\nType=Play\r\nDispSize=69\r\nTxt=\r\n"
                         "Replay=2,5\r\nstrTtsText=\r\non {1} goto [Billing]\r\nPosition=10,10\r\n\r\n[Billing]\r\n"
                         "Type=Hangup the Call\r\nDispSize=69\r\nTxt=\r\n\r\nPosition=10,200\r\n";

// Every script the system ships and every script the engine's tests run is
// in the form the designer writes: opened and saved, it stays byte for byte.
TEST(DesignerFiles, ShippedAndTestScriptsSaveBackUnchanged) {
    std::vector<fs::path> scripts;
    for (const char* dir : {"/dist/Scripts", "/dist/system/vm", "/engine/tests/scripts"})
        for (const auto& e : fs::directory_iterator(std::string(HV_SOURCE_DIR) + dir))
            if (e.path().extension() == ".hvs") scripts.push_back(e.path());
    ASSERT_GE(scripts.size(), 10u);
    for (const fs::path& original : scripts) {
        Designer d;
        const std::string copy = d.folder.Path("Scripts\\" + original.filename().string());
        fs::copy_file(original, copy);
        const std::string before = ReadBytes(copy);
        ASSERT_GT(d.main->OpenScriptDocument(copy), 0) << original;
        d.main->SaveCurrentScript();
        EXPECT_EQ(ReadBytes(copy), before) << original;
        EXPECT_EQ(d.Script().iModified, 0);
    }
}

TEST(DesignerFiles, NewScriptSavedThenAFailedSaveKeepsItModified) {
    Designer d;
    d.main->MDIForm_Load("");
    ASSERT_NE(d.Doc(), nullptr);
    EXPECT_EQ(d.Doc()->Caption(), d.main->AppTitle + " Script 1");
    // A palette tool adds a box at the press, and stays selected.
    d.main->asxToolbarModules_Click(3, "Record");
    d.Doc()->ShowTop_MouseDown(Qt::LeftButton, QPoint(300, 40));
    d.Doc()->ShowTop_MouseDown(Qt::LeftButton, QPoint(300, 200));
    EXPECT_EQ(d.Script().iHvmCount, 3);
    EXPECT_EQ(d.Module(3).Title, "Record " + std::to_string(d.Doc()->ModuleOfBox(3)));
    EXPECT_EQ(d.Script().iModified, -1);

    const std::string path = d.folder.Path("Scripts\\New.hvs");
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Text(path)});
        d.main->SaveCurrentScript();
    }
    EXPECT_EQ(d.Doc()->Caption(), path);
    EXPECT_EQ(d.Script().iModified, 0);
    const std::string saved = ReadBytes(path);
    EXPECT_NE(saved.find("\r\n[Record "), std::string::npos);
    EXPECT_EQ(d.main->RecentFiles[0], path);

    // Save as into a folder that does not exist: the message, still modified.
    d.Doc()->ShowTop_MouseDown(Qt::LeftButton, QPoint(500, 40));
    const std::string bad = d.folder.Path("nowhere\\New.hvs");
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Text(bad), DialogAnswer::Button(hvcommon::vbOK)});
        d.main->SaveCurrentScriptAs();
        ASSERT_EQ(dialogs.Asked().size(), 2u);
        EXPECT_EQ(dialogs.Asked()[1].prompt, "Error opening " + bad + "\r\nFile not saved.");
    }
    EXPECT_EQ(d.Script().iModified, -1);
    EXPECT_EQ(ReadBytes(path), saved);

    // Closing asks; Cancel keeps the document, No closes it.
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbCancel)});
        d.main->CloseScriptDocument();
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].prompt, "Would you like to save script\r\n" + bad);
    }
    ASSERT_NE(d.Doc(), nullptr);
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbNo)});
        d.main->CloseScriptDocument();
    }
    EXPECT_EQ(d.Doc(), nullptr);
}

TEST(DesignerFiles, AScriptThatFailsToLoadShowsTheMessageAndChangesNothing) {
    Designer d;
    const std::string path = d.Write("Scripts\\Empty.hvs", "Version=5.0\r\nStartModule=X\r\n");
    const std::string before = ReadBytes(path);
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
    EXPECT_EQ(d.main->OpenScriptDocument(path), 0);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].prompt, "File: " + path + "\r\nCould not be loaded.");
    EXPECT_EQ(d.Doc(), nullptr);
    EXPECT_EQ(ReadBytes(path), before);
    // It is still the most recent file.
    EXPECT_EQ(d.main->RecentFiles[0], path);
}

TEST(DesignerFiles, CommandLineOpensTheQuotedPathAndRecentFilesAreStored) {
    Designer d;
    const std::string path = d.Write("Scripts\\With Blank.hvs", kTwo);
    d.main->MDIForm_Load("  \"" + path + "\"");
    ASSERT_NE(d.Doc(), nullptr);
    EXPECT_EQ(d.Doc()->Caption(), path);
    EXPECT_EQ(d.main->DocumentFormsCount(), 1); // the empty start document's slot is reused
    EXPECT_EQ(d.Doc()->Box(2)->DoBoxTitle->text().toStdString(), "Billing");
    hvcommon::CRegistry reg;
    std::string key = "Software\\Osterby\\Halvern\\Recent File List";
    bool create = false;
    reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
    EXPECT_EQ(reg.ReadValue("File1"), path);
    EXPECT_EQ(reg.ReadValue("File9"), "");
    // Opening the same path again brings its window forward.
    EXPECT_EQ(d.main->OpenScriptDocument(path), 1);
    EXPECT_EQ(d.main->DocumentFormsCount(), 1);
}

TEST(DesignerEdits, CopyPasteDeleteAndHeights) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    auto* doc = d.Doc();
    doc->SelectModuleBox(1);
    d.main->CopyModule();
    d.main->PasteModule();
    d.main->PasteModule();
    ASSERT_EQ(d.Script().iHvmCount, 4);
    const std::int16_t third = doc->ModuleOfBox(3), fourth = doc->ModuleOfBox(4);
    EXPECT_EQ(d.main->store.Hvm(third).Title, "Main_" + std::to_string(third));
    EXPECT_EQ(d.main->store.Hvm(fourth).Title, "Main_" + std::to_string(fourth));
    EXPECT_EQ(d.main->store.Hvm(fourth).PathBlock, "on {1} goto [Billing]");
    EXPECT_EQ(d.Script().iModified, -1);

    // Deleting the start module makes the new first module the start.
    doc->SelectModuleBox(1);
    d.main->mnuDelete_Click();
    EXPECT_EQ(d.Script().iHvmCount, 3);
    EXPECT_EQ(d.Script().StartModule, "Billing");
    EXPECT_EQ(doc->ModuleOfBox(1), 0); // the hidden first box shows no module
    EXPECT_LT(doc->Box(1)->x(), 0);

    // Never the last module, and never all at once.
    for (std::int16_t b : {2, 3, 4}) doc->SelectBox(b);
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
        d.main->mnuDelete_Click();
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].prompt, "Delete Module Error:\r\nThere must be at least one module in the script");
    }
    EXPECT_EQ(d.Script().iHvmCount, 3);

    // Heights: the popup sets the current box; the View command only the
    // selected boxes of the other height.
    doc->SelectModuleBox(2);
    d.main->mnuRclickDoBoxHeight_Click(0);
    EXPECT_EQ(doc->Box(2)->height(), 24);
    EXPECT_EQ(d.Module(2).DispSize, 24);
    d.main->mnuModuleHeightLong_Click();
    EXPECT_EQ(doc->Box(2)->height(), 69);
    EXPECT_EQ(d.main->lDoBoxHeightCurrent, 69);
}

TEST(DesignerEdits, DragDropClampsToTheCanvasAndMovesTheSelection) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    auto* doc = d.Doc();
    doc->SelectBox(1);
    doc->SelectBox(2);
    doc->DoBox_MouseDown(1, Qt::LeftButton, QPoint(5, 5), QPoint(100, 100));
    doc->DragStep(QPoint(130, 140));
    EXPECT_EQ(d.Module(2).lPosX, 40);
    EXPECT_EQ(d.Module(2).lPosY, 240);
    doc->HandleDragDrop(1, 5, 5, -7.0, 30.0);
    EXPECT_EQ(d.Module(1).lPosX, 0);
    EXPECT_EQ(d.Module(1).lPosY, 25);
    doc->DoBox_MouseDown(1, Qt::LeftButton, QPoint(0, 0), QPoint(0, 0));
    doc->HandleDragDrop(1, 0, 0, 99999.0, 10.0);
    EXPECT_EQ(d.Module(1).lPosX, d.main->CanvasWidth - d.main->BoxWidth);
    EXPECT_EQ(d.Script().iModified, -1);
}

TEST(DesignerEdits, PathCommandsRenameAndTheRubberBand) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    auto* doc = d.Doc();
    // Right-click Main, "On 2 goto...", left-click Billing.
    doc->DoBox_MouseDown(1, Qt::RightButton, QPoint(1, 1), QPoint(1, 1));
    doc->moduleMenu->hide();
    doc->menu_RightClickPopup_Click("on2");
    EXPECT_EQ(doc->iMousePointerImageIdx, 2);
    doc->DoBox_MouseDown(2, Qt::LeftButton, QPoint(1, 1), QPoint(1, 1));
    EXPECT_EQ(d.Module(1).PathBlock, "on {1} goto [Billing]\r\non {2} goto [Billing]\r\n");
    EXPECT_EQ(doc->iMousePointerImageIdx, 0);
    EXPECT_EQ(doc->Arrows().size(), 2u);

    // A timeout path asks for the seconds; closing the box adds nothing.
    doc->SelectModuleBox(2);
    doc->menu_RightClickPopup_Click("onTimeout");
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Text("15")});
        doc->DoBox_MouseDown(1, Qt::LeftButton, QPoint(1, 1), QPoint(1, 1));
    }
    EXPECT_EQ(d.Module(2).PathBlock, "on {timeout 15} goto [Main]\r\n");
    doc->SelectModuleBox(2);
    doc->menu_RightClickPopup_Click("onTimeout");
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel()});
        doc->DoBox_MouseDown(1, Qt::LeftButton, QPoint(1, 1), QPoint(1, 1));
    }
    EXPECT_EQ(d.Module(2).PathBlock, "on {timeout 15} goto [Main]\r\n");
    // The seconds are taken as typed; only what would end the line early goes.
    const std::pair<const char*, const char*> answers[] = {
        {"", "0"}, {" 12 ", " 12 "}, {"4000", "4000"}, {"[RV sec]", "[RV sec]"}, {"9}x\r\ny", "9xy"}};
    for (const auto& [typed, written] : answers) {
        d.Module(2).PathBlock.clear();
        doc->SelectModuleBox(2);
        doc->menu_RightClickPopup_Click("onTimeout");
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Text(typed)});
        doc->DoBox_MouseDown(1, Qt::LeftButton, QPoint(1, 1), QPoint(1, 1));
        EXPECT_EQ(d.Module(2).PathBlock, "on {timeout " + std::string(written) + "} goto [Main]\r\n") << typed;
    }
    d.Module(2).PathBlock = "on {timeout 15} goto [Main]\r\n";

    // A waiting command whose module is deleted meanwhile writes nothing.
    d.main->asxToolbarModules_Click(2, "Play");
    doc->ShowTop_MouseDown(Qt::LeftButton, QPoint(400, 400));
    d.main->asxToolbarModules_Click(1, "Arrow");
    const std::int16_t added = doc->ModuleOfBox(3);
    doc->menu_RightClickPopup_Click("onFail");
    d.main->mnuDelete_Click(); // the new box is the selected one
    EXPECT_EQ(d.Script().iHvmCount, 2);
    const std::string mainPaths = d.Module(1).PathBlock;
    doc->DoBox_MouseDown(1, Qt::LeftButton, QPoint(1, 1), QPoint(1, 1));
    EXPECT_EQ(d.Module(1).PathBlock, mainPaths);
    EXPECT_NE(d.main->store.Hvm(added).PathBlock, "on {fail} goto [Main]\r\n");

    // In-place rename: trimmed, references follow; an empty title is refused.
    doc->Box(2)->DoBoxTitle->setText(" Bil[l] ");
    doc->DoBoxTitle_LostFocus(2);
    EXPECT_EQ(d.Module(2).Title, "Bill");
    EXPECT_EQ(d.Module(1).PathBlock, "on {1} goto [Bill]\r\non {2} goto [Bill]\r\n");
    doc->Box(2)->DoBoxTitle->setText(" <> ");
    doc->DoBoxTitle_LostFocus(2);
    EXPECT_EQ(d.Module(2).Title, "Bill");
    EXPECT_EQ(doc->Box(2)->DoBoxTitle->text().toStdString(), "Bill");

    // Rubber band from bottom right to top left: boxes strictly inside.
    doc->ShowTop_MouseDown(Qt::LeftButton, QPoint(100, 200));
    doc->ShowTop_MouseMove(QPoint(5, 5));
    doc->ShowTop_MouseUp();
    EXPECT_TRUE(doc->IsSelected(doc->ModuleOfBox(1)));
    EXPECT_FALSE(doc->IsSelected(doc->ModuleOfBox(2))); // its corner (10, 200) lies on the edge
}

TEST(DesignerDialogs, ScriptPropertiesKeepAStartModuleThatNamesNoTitle) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    {
        designer::frmDocProp dlg(d.main.get());
        EXPECT_EQ(dlg.cmbStartModule->currentText().toStdString(), "Main");
        dlg.cmbStartModule->setEditText("  Typed ");
        dlg.txtScriptAfterCall->setText("  After.hvs ");
        dlg.chkRunBeforeAnswer->setChecked(true);
        d.Script().iModified = 0;
        dlg.cmdOK_Click();
    }
    EXPECT_EQ(d.Script().StartModule, "  Typed ");
    EXPECT_EQ(d.Script().RunAtHangup, "After.hvs");
    EXPECT_EQ(d.Script().StartWithoutAnswer, 1);
    EXPECT_EQ(d.Script().iModified, -1);
    designer::frmDocProp again(d.main.get());
    EXPECT_EQ(again.cmbStartModule->currentText().toStdString(), "  Typed ");
    // Cancelling the file dialog keeps the text.
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel()});
    again.cmdScriptSelect_Click();
    EXPECT_EQ(again.txtScriptAfterCall->text().toStdString(), "After.hvs");
}

TEST(DesignerPrograms, RunWritesTheKeysAndStartsTheEngineBesideIt) {
    Designer d;
    d.folder.WriteFile("HV.INI", "[LineConfig]\nTapiDeviceCount=2\n");
    d.main->settings.SetIniPath();
    d.main->OpenScriptDocument("");
    {
        // Never saved: the message, then the save (cancelled here); no start.
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK), DialogAnswer::Cancel()});
        d.main->SmartNetButton3_Click("Set and Run Current Script");
        EXPECT_EQ(dialogs.Asked()[0].prompt, "The script must be saved before running it.");
    }
    EXPECT_TRUE(d.started.empty());
    const std::string path = d.Write("Scripts\\Run Me.hvs", kTwo);
    d.main->OpenScriptDocument(path);
    d.main->SmartNetButton3_Click("Set and Run Current Script");
    EXPECT_EQ(d.main->settings.GetIniString("RARoduv", "DefaultScript"), path);
    EXPECT_EQ(d.main->settings.GetIniString("TapiDevice1", "Script"), path);
    EXPECT_EQ(d.main->settings.GetIniString("TapiDevice2", "Script"), path);
    ASSERT_EQ(d.started.size(), 1u);
    EXPECT_EQ(d.started[0], (std::vector<std::string>{d.main->ProgramPath("HvMulti")}));
    // The log viewer gets the script's path as one argument.
    d.main->SmartNetButton3_Click("Call Log");
    ASSERT_EQ(d.started.size(), 2u);
    EXPECT_EQ(d.started[1], (std::vector<std::string>{d.main->ProgramPath("HvLv"), path}));
    d.main->SmartNetButton3_Click("Voicemail Manager");
    EXPECT_EQ(d.started[2], (std::vector<std::string>{d.main->ProgramPath("HvVmMgr")}));
}

TEST(DesignerPrograms, TheRealStartRunsTheProgramFromTheProgramFolder) {
    hvtesting::TempProgramFolder folder;
    const std::string marker = folder.Path("temp\\started.txt");
    const std::string stand =
        folder.WriteFile("HvMulti", "#!/bin/sh\necho \"$#\" > '" + marker + "'\n", hvtesting::LineEnds::AsGiven);
    ::chmod(stand.c_str(), 0755);
    designer::frmMain main;
    int pid = 0;
    auto start = main.startProgram;
    main.startProgram = [&](const std::vector<std::string>& argv) { return pid = start(argv); };
    main.LaunchEngine();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(hvtesting::WaitForExit(pid, 20), 0);
    EXPECT_EQ(ReadBytes(marker), "0\n");
}

TEST(DesignerCanvas, ArrowsArePaintedBlackWithGreyHeads) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    auto* doc = d.Doc();
    const auto arrows = doc->Arrows();
    ASSERT_EQ(arrows.size(), 1u);
    const auto& head = arrows[0].route.steps.back();
    QImage image(doc->ShowTop->size(), QImage::Format_RGB32);
    doc->ShowTop->render(&image);
    // The line runs down from the source's bottom middle (x 88), the head is
    // filled light grey.
    EXPECT_EQ(image.pixelColor(88, 150), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(head.at.x, head.at.y - 5), QColor(221, 221, 221));
    EXPECT_EQ(image.pixelColor(300, 150), QColor(Qt::white));
}

} // namespace

namespace {

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &press);
}

// Without a mouse: a module added from the canvas, a path completed from a
// box's title, boxes moved; every command has a shortcut or a tab stop.
TEST(DesignerKeyboard, AddConnectAndMoveWithoutAMouse) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    auto* doc = d.Doc();
    d.main->asxToolbarModules_Click(3, "Record");
    Key(doc->ShowTop, Qt::Key_Insert);
    ASSERT_EQ(d.Script().iHvmCount, 3);
    EXPECT_EQ(d.Module(3).Type, "Record");
    d.main->asxToolbarModules_Click(1, "Arrow");
    doc->SelectModuleBox(3);
    doc->menu_RightClickPopup_Click("on5");
    Key(doc->Box(2)->DoBoxTitle, Qt::Key_Return);
    EXPECT_EQ(d.Module(3).PathBlock, "on {5} goto [Billing]\r\n");
    const int x = d.Module(2).lPosX;
    Key(doc->Box(2)->DoBoxTitle, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(d.Module(2).lPosX, x + 8);
    EXPECT_EQ(doc->Box(2)->x(), x + 8);

    for (const char* item : {"New", "Open", "Save", "Find module", "Copy module", "Paste module", "Delete module",
                             "Script Properties", "PBX Command Strings", "Exit", "Contents"})
        EXPECT_FALSE(d.main->actions.at(item)->shortcut().isEmpty()) << item;
    for (const char* tip : {"New", "Open", "Save", "Delete", "Set and Run Current Script", "Setup Wizard",
                            "Voicemail Manager", "Call Log"}) {
        QAction* a = d.main->actions.at(std::string("toolbar:") + tip);
        QWidget* button = d.main->pictToolBar->widgetForAction(a);
        ASSERT_NE(button, nullptr) << tip;
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus) << tip;
        EXPECT_EQ(a->toolTip().toStdString(), tip);
    }
    EXPECT_EQ(doc->Box(2)->DoBoxTitle->accessibleName().toStdString(), "Module title");
    EXPECT_EQ(doc->Box(2)->accessibleName().toStdString(), "Billing");
    EXPECT_EQ(doc->Box(2)->accessibleDescription().toStdString(), "Hangup the Call module");
}

// The demo script in the main window, as the README shows it: each box at
// its stored position with its title, the arrows between them. With
// HV_DESIGNER_SCREENSHOT set, the picture is saved there
// (scripts/screenshot.sh runs this under xvfb-run).
TEST(DesignerPicture, TheDemoScriptOpenInTheMainWindow) {
    Designer d;
    d.folder.CopyStarter();
    d.main->show();
    d.main->MDIForm_Load(d.folder.Path("Scripts\\Demo.hvs"));
    d.main->resize(900, 700);
    auto* doc = d.Doc();
    ASSERT_NE(doc, nullptr);
    doc->parentWidget()->showMaximized();
    doc->DeselectAllBoxes();
    QCoreApplication::processEvents();
    const QImage shot = d.main->grab().toImage();
    // The first box's title field shows its title, and the arrow from the
    // greeting down to the menu is drawn between the two boxes.
    EXPECT_EQ(doc->Box(1)->DoBoxTitle->text().toStdString(), "Greeting");
    EXPECT_EQ(doc->Box(1)->pos(), QPoint(40, 40));
    EXPECT_EQ(doc->Box(2)->pos(), QPoint(40, 160));
    const QPoint onArrow = doc->ShowTop->mapTo(d.main.get(), QPoint(118, 130));
    EXPECT_EQ(shot.pixelColor(onArrow), QColor(Qt::black));
    const QPoint beside = doc->ShowTop->mapTo(d.main.get(), QPoint(300, 130));
    EXPECT_EQ(shot.pixelColor(beside), QColor(Qt::white));
    if (const char* path = std::getenv("HV_DESIGNER_SCREENSHOT")) {
        ASSERT_TRUE(shot.save(path, "PNG")) << path;
    }
}

} // namespace

namespace {

TEST(DesignerDialogs, ModuleDialogsOnePerModuleWithTheTypesTriggers) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    auto* doc = d.Doc();
    d.Script().iModified = 0;
    doc->DoBoxInfo_Click(1);
    doc->DoBoxInfo_Click(1);
    ASSERT_EQ(d.main->ModuleDialogForms.size(), 2u); // slot 0 unused, one dialog
    auto* play = qobject_cast<designer::frmDbiPlay*>(d.main->ModuleDialogForms[1].data());
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->frmPaths, nullptr);
    EXPECT_EQ(play->frmPaths->cmbTrig->count(), 13);
    EXPECT_EQ(play->frmPaths->cmbTrig->currentText().toStdString(), "Digit 1");
    EXPECT_FALSE(play->isModal());
    EXPECT_EQ(d.Script().iModified, -1); // opening a dialog marks the script
    doc->DoBoxInfo_Click(2);
    auto* hangup = qobject_cast<designer::frmDbiHangupCall*>(d.main->ModuleDialogForms[2].data());
    ASSERT_NE(hangup, nullptr);
    EXPECT_EQ(hangup->frmPaths, nullptr);
    // Deleting a module closes its dialog; its slot is taken again.
    doc->SelectModuleBox(2);
    d.main->mnuDelete_Click();
    EXPECT_TRUE(d.main->ModuleDialogForms[2].isNull());
    doc->DoBoxInfo_Click(1);
    EXPECT_EQ(d.main->ModuleDialogForms.size(), 3u);
}

TEST(DesignerDialogs, PbxStringsReadAndWriteTheirSection) {
    Designer d;
    d.folder.WriteFile("HV.INI", "[PBX]\nTransfer_Prefix=&F\nMsgLampOffTrigger=disable\nHangupOnDtmf=D\n");
    d.main->settings.SetIniPath();
    designer::frmPbxConfig dlg(d.main.get());
    EXPECT_EQ(dlg.txtPbxString[0]->text().toStdString(), "&F");
    EXPECT_EQ(dlg.cmbLampOnSelection->currentIndex(), 0);
    EXPECT_EQ(dlg.cmbLampOffSelection->currentIndex(), 0); // the word in lower case is no known word
    EXPECT_EQ(dlg.txtHangupOnDtmfKey->text().toStdString(), "D");
    EXPECT_FALSE(dlg.cmdApply->isEnabled());
    EXPECT_FALSE(dlg.lblSettNotUsed->isHidden());
    EXPECT_TRUE(dlg.lblSettNotUsed->text().endsWith(" / "));
    EXPECT_TRUE(dlg.cmdSetGenerate->isEnabled());
    dlg.txtPbxString[25]->setText("1-4");
    EXPECT_TRUE(dlg.cmdApply->isEnabled());
    dlg.cmbLampOffSelection->setCurrentIndex(3);
    dlg.cmdSetGenerate_Click();
    dlg.cmdOK_Click();
    auto& ini = d.main->settings;
    EXPECT_EQ(ini.GetIniString("PBX", "DialMsgLampLineOutSelect"), "1-4");
    EXPECT_EQ(ini.GetIniString("PBX", "MsgLampOnTrigger"), "ALLNEW");
    EXPECT_EQ(ini.GetIniString("PBX", "MsgLampOffTrigger"), "DISABLE");
    EXPECT_EQ(ini.GetIniString("PBX", "TransferControl_TelBoards"), "Generate");
    EXPECT_EQ(ini.GetIniString("PBX", "HangupOnDtmf"), "D");
    EXPECT_EQ(ini.GetIniString("PBX", "CmdMsgLampOff"), "");
}

TEST(DesignerDialogs, FileDialogsRememberTheirFolderAndCutTheScriptFolder) {
    Designer d;
    const std::string scripts = d.folder.Path("Scripts") + "/";
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Text(scripts + "voice/hello.wav")});
        EXPECT_EQ(designer::SelectFile_Sound("", scripts), "voice/hello.wav");
        EXPECT_EQ(dialogs.Asked()[0].title, "Select sound file");
    }
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel(), DialogAnswer::Cancel()});
    EXPECT_EQ(designer::SelectFile_Sound("", scripts), "");
    EXPECT_EQ(designer::SelectFile_Vbs(""), "");
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].initialFolder, scripts + "voice/");
    EXPECT_NE(dialogs.Asked()[1].initialFolder, scripts + "voice/");
}

TEST(DesignerFiles, WindowPositionFromTheRegistryIsHeldOnTheScreen) {
    Designer d;
    {
        hvcommon::CRegistry reg;
        std::string key = "Software\\Osterby\\Halvern\\ScreenPos";
        bool create = true;
        reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
        reg.WriteValue("GsdLeft", "40000");
        reg.WriteValue("GsdTop", "-5");
        reg.WriteValue("GsdWidth", "100");
        reg.CloseKey();
    }
    d.main->MDIForm_Load("");
    EXPECT_EQ(d.main->geometry().x(), 0);
    EXPECT_EQ(d.main->geometry().y(), 0);
    EXPECT_EQ(d.main->geometry().width(), 5000 / 15);
    EXPECT_EQ(d.main->geometry().height(), 6500 / 15);
}

} // namespace

namespace {

void Press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(w->mapToGlobal(at)), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(w->mapToGlobal(at)), button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// The same commands through the widgets' own mouse events: a press on the
// destination's description or panel completes a waiting path command.
TEST(DesignerEdits, PressesOnTheBoxWidgetsCompletePathCommands) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    auto* doc = d.Doc();
    doc->SelectModuleBox(1);
    doc->menu_RightClickPopup_Click("on3");
    Press(doc->Box(2)->DoBoxText->viewport(), QPoint(5, 5));
    EXPECT_EQ(d.Module(1).PathBlock, "on {1} goto [Billing]\r\non {3} goto [Billing]\r\n");
    doc->SelectModuleBox(1);
    doc->menu_RightClickPopup_Click("onStar");
    Press(doc->Box(1), QPoint(2, 60));
    EXPECT_EQ(d.Module(1).PathBlock, "on {1} goto [Billing]\r\non {3} goto [Billing]\r\non {*} goto [Main]\r\n");
    // A press and release on a panel without a move keeps the box in place.
    const QPoint before = doc->Box(2)->pos();
    Press(doc->Box(2), QPoint(2, 60));
    EXPECT_EQ(doc->Box(2)->pos(), before);
    EXPECT_EQ(doc->iDoBoxIdxCurr, 2);
    EXPECT_FALSE(doc->BoxDragArmed);
}

// The popup menus shown now.
std::vector<QMenu*> OpenMenus() {
    std::vector<QMenu*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) open.push_back(menu);
    return open;
}

void CloseMenus() {
    for (QMenu* m : OpenMenus()) m->close();
    QCoreApplication::processEvents();
}

// A right-click as the window system delivers it: the press and release,
// then the context-menu event to the widget under the pointer.
void RightClick(QWidget* w, QPoint at) {
    Press(w, at, Qt::RightButton);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &menu);
}

TEST(DesignerMenus, ARightClickAnywhereOnABoxOpensTheModuleMenuAlone) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    auto* doc = d.Doc();
    designer::ModuleBox* box = doc->Box(2);
    const std::pair<const char*, QWidget*> places[] = {{"title", box->DoBoxTitle},
                                                       {"description", box->DoBoxText->viewport()},
                                                       {"panel", box},
                                                       {"icon", box->DoBoxInfo}};
    for (const auto& [name, widget] : places) {
        CloseMenus();
        doc->SelectModuleBox(1);
        RightClick(widget, QPoint(3, 3));
        EXPECT_EQ(OpenMenus(), std::vector<QMenu*>{doc->moduleMenu}) << name;
        EXPECT_EQ(doc->iDoBoxIdxCurr, 2) << name << ": the menu acts on the box clicked";
    }
    CloseMenus();
    RightClick(doc->ShowTop, QPoint(600, 600));
    EXPECT_EQ(OpenMenus(), std::vector<QMenu*>{doc->canvasMenu});
    CloseMenus();
    // The menu key on a title opens the module menu alone as well.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(3, 3), box->DoBoxTitle->mapToGlobal(QPoint(3, 3)));
    QCoreApplication::sendEvent(box->DoBoxTitle, &key);
    EXPECT_TRUE(OpenMenus().empty()) << "the field's own menu stays shut";
    CloseMenus();
}

TEST(DesignerMenus, TheStatusBarSaysThatAPathCommandWaits) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    auto* doc = d.Doc();
    const std::string waiting5 = "On 5 goto... click the destination; Esc cancels";

    // Esc with the focus on a title, on the canvas: the command ends, the text goes.
    for (QWidget* focus : {static_cast<QWidget*>(doc->Box(2)->DoBoxTitle), static_cast<QWidget*>(doc->ShowTop)}) {
        doc->SelectModuleBox(1);
        doc->menu_RightClickPopup_Click("on5");
        EXPECT_EQ(d.main->StatusText(), waiting5);
        Key(focus, Qt::Key_Escape);
        EXPECT_EQ(doc->iMousePointerImageIdx, 0);
        EXPECT_EQ(d.main->StatusText(), "");
    }
    // Another item replaces the command and its text; completing it clears the text.
    doc->SelectModuleBox(1);
    doc->menu_RightClickPopup_Click("on5");
    doc->menu_RightClickPopup_Click("onSuccess");
    EXPECT_EQ(d.main->StatusText(), "On Success goto... click the destination; Esc cancels");
    Press(doc->Box(2)->DoBoxText->viewport(), QPoint(5, 5));
    EXPECT_EQ(d.Module(1).PathBlock, "on {1} goto [Billing]\r\non {success} goto [Billing]\r\n");
    EXPECT_EQ(d.main->StatusText(), "");
    // A press on the canvas cancels it the same way.
    doc->SelectModuleBox(1);
    doc->menu_RightClickPopup_Click("onFail");
    doc->ShowTop_MouseDown(Qt::LeftButton, QPoint(600, 600));
    EXPECT_EQ(d.main->StatusText(), "");
    EXPECT_EQ(d.Module(1).PathBlock, "on {1} goto [Billing]\r\non {success} goto [Billing]\r\n");
}

TEST(DesignerKeyboard, AltArrowsMoveTheSelectionWhereverTheFocusIsOnTheCanvas) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    auto* doc = d.Doc();
    d.main->show();
    d.main->activateWindow();
    QCoreApplication::processEvents();
    designer::ModuleBox* box = doc->Box(2);
    const std::pair<const char*, QWidget*> holders[] = {{"title", box->DoBoxTitle},
                                                        {"description", box->DoBoxText},
                                                        {"icon", box->DoBoxInfo},
                                                        {"canvas", doc->ShowTop}};
    for (const auto& [name, holder] : holders) {
        doc->SelectModuleBox(2);
        holder->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(focus, holder) << name;
        const int x = d.Module(2).lPosX, y = d.Module(2).lPosY;
        Key(focus, Qt::Key_Right, Qt::AltModifier);
        Key(focus, Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(d.Module(2).lPosX, x + 8) << name;
        EXPECT_EQ(d.Module(2).lPosY, y + 8) << name;
        EXPECT_EQ(box->pos(), QPoint(x + 8, y + 8)) << name;
        EXPECT_EQ(d.Module(1).lPosX, 10) << name << ": a box not selected stays";
    }
    // A plain arrow key in the title still moves the text cursor, not the box.
    box->DoBoxTitle->setFocus();
    box->DoBoxTitle->setCursorPosition(0);
    const int x = d.Module(2).lPosX;
    Key(box->DoBoxTitle, Qt::Key_Right);
    EXPECT_EQ(d.Module(2).lPosX, x);
    EXPECT_EQ(box->DoBoxTitle->cursorPosition(), 1);
    d.main->hide();
}

TEST(DesignerPalette, EveryButtonHasANameAndALabelOfItsOwn) {
    Designer d;
    std::set<std::string> names, labels;
    for (int i = 0; i < 16; ++i) {
        QWidget* button = d.main->asxToolbarModules->widgetForAction(d.main->palette[static_cast<std::size_t>(i)]);
        ASSERT_NE(button, nullptr) << i;
        const std::string name = button->accessibleName().toStdString();
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_TRUE(names.insert(name).second) << "two buttons named " << name;
        EXPECT_EQ(name, designer::kPaletteKeys[static_cast<std::size_t>(i)]);
        if (i > 0) {
            EXPECT_TRUE(labels.insert(designer::ModuleTypeLabel(name)).second) << name;
        }
    }
    EXPECT_NE(designer::ModuleTypeLabel("Phone Message"), designer::ModuleTypeLabel("Pager Message"));
    // A type of no table row gets the initials of its words.
    EXPECT_EQ(designer::ModuleTypeLabel("knock knock door"), "KKD");
}

// A module dropped from each palette tool gets the type's description and
// icon and the title made of the tool's name and its record; the type names
// are compared exactly, and a type of no row gets neither.
TEST(DesignerPalette, ANewModuleGetsItsTypesDescriptionAndIcon) {
    struct Row {
        const char* type;
        std::int16_t icon;
        const char* description;
    };
    const Row rows[] = {
        {"Play", 0, "Play a sound file, then await a response..."},
        {"Record", 1,
         "Record a sound file, and go down different paths depending on what digit was pressed to terminate "
         "recording..."},
        {"Get Numbers", 2,
         "Play a prompt asking the caller to enter a sequence of numbers, speak the sequence back to the caller and "
         "ask them to confirm it. Go down different paths depending on the numbers entered..."},
        {"Say Numbers", 5,
         "Say the number, amount, date or the digits. See the list o options to see how the number supplied can be "
         "interpreted and spoken out..."},
        {"Run Program", 4,
         "Run the program, and read in the results file created. The results supplied can then be used in other "
         "parts of the script (see Result Variables)."},
        {"Time Switch", 15,
         "If current time is within the time range specifed in this module then the \"True\" path is taken, "
         "otherwise the \"False\" path is taken."},
        {"Database Query", 3,
         "Search the database for data. You can then use the returned results later in your script (see Result "
         "Variables), eg: in the Say Number module or as parameters to the program calles in a Run Program module."},
        {"Evaluate", 6,
         "Evaluate the Result Variable specified, and select the path which matches the current value of the Result "
         "Variable"},
        {"Send Email", 7, "Send email message and attachments."},
        {"Transfer Call", 8, "Transfer call to the selected extension."},
        {"Phone Message", 9,
         "Schedule a call to be made to a telephone number and run a HV script when the phone is answered."},
        {"Dial and Conference", 14,
         "Dial a telephone number and connect (conference) the current call to the new call."},
        {"Run VB Script", 10, "Run a VB Script."},
        {"DDE", 13, "Execute a DDE command or Poke data using DDE."},
        {"Hangup the Call", 11, "Hangup the call."},
        {"Pager Message", 12, "Send a message to a pager or mobile phone."},
        {"Voicemail Box", 0, ""},
        {"play", 0, ""},
        {"TTS", 0, ""},
    };
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    auto* doc = d.Doc();
    auto image = [](const QIcon& icon) { return icon.pixmap(40, 16).toImage(); };
    std::set<std::string> dropped;
    for (int button = 2; button <= 16; ++button) {
        const std::string tool = designer::kPaletteKeys[static_cast<std::size_t>(button - 1)];
        SCOPED_TRACE(tool);
        const Row* row = nullptr;
        for (const Row& r : rows)
            if (tool == r.type) row = &r;
        ASSERT_NE(row, nullptr);
        dropped.insert(tool);
        d.main->asxToolbarModules_Click(button, tool);
        const std::int16_t count = d.Script().iHvmCount;
        Key(doc->ShowTop, Qt::Key_Insert);
        ASSERT_EQ(d.Script().iHvmCount, count + 1);
        const std::int16_t box = doc->iDoBoxIdxCurr;
        const std::int16_t m = doc->ModuleOfBox(box);
        EXPECT_EQ(d.Script().iLastHvm, m) << "the new tail of the chain";
        EXPECT_EQ(d.Module(box).Type, tool);
        EXPECT_EQ(d.Module(box).Title, tool + " " + std::to_string(m));
        EXPECT_EQ(d.Module(box).Txt, row->description);
        EXPECT_EQ(doc->Box(box)->DoBoxText->toPlainText().toStdString(), row->description);
        EXPECT_EQ(image(doc->Box(box)->DoBoxInfo->icon()), image(designer::TypeIcon(row->icon, tool)));
    }
    EXPECT_EQ(dropped.size(), 15u);
    for (const Row& r : rows) {
        if (dropped.count(r.type)) continue;
        EXPECT_EQ(designer::ModuleDefaultDescription(r.type), r.description) << r.type;
        EXPECT_EQ(designer::ModuleTypeIconIndex(r.type), r.icon) << r.type;
    }
}

// With every module record of the designer in use, a new module is refused
// with the message of the limit; the script and its window stay as they were.
TEST(DesignerPalette, TheThirtyThousandthModuleIsTheLast) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    auto* doc = d.Doc();
    std::int16_t last = 0;
    for (std::int16_t m = d.main->store.MemStructHvm_Get(); m >= 0; m = d.main->store.MemStructHvm_Get()) last = m;
    EXPECT_EQ(last, 30000);
    d.main->asxToolbarModules_Click(2, "Play");
    const std::int16_t count = d.Script().iHvmCount, tail = d.Script().iLastHvm, current = doc->iDoBoxIdxCurr;
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
    Key(doc->ShowTop, Qt::Key_Insert);
    const auto asked = dialogs.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].prompt, "You have exceeded a limit of 30000 modules");
    EXPECT_EQ(asked[0].buttons, hvcommon::vbOKOnly | hvcommon::vbExclamation);
    EXPECT_EQ(asked[0].title, d.main->AppTitle);
    EXPECT_EQ(d.Script().iHvmCount, count);
    EXPECT_EQ(d.Script().iLastHvm, tail);
    EXPECT_EQ(doc->iDoBoxIdxCurr, current);
    EXPECT_EQ(doc->Box(3), nullptr);
    // A record given back is the next module's.
    std::int16_t given = last;
    d.main->store.MemStructHvm_Free(given);
    Key(doc->ShowTop, Qt::Key_Insert);
    EXPECT_EQ(d.Script().iHvmCount, count + 1);
    EXPECT_EQ(d.Script().iLastHvm, last);
}

// The Window menu names each open document, "&" + number + blank + caption,
// nine at most, numbered without gaps; an item brings its document forward.
TEST(DesignerWindows, TheWindowListNamesTheOpenDocumentsAndBringsOneForward) {
    Designer d;
    d.main->show();
    const std::string a = d.Write("Scripts\\Alpha.hvs", kTwo), b = d.Write("Scripts\\Beta.hvs", kTwo),
                      c = d.Write("Scripts\\Gamma.hvs", kTwo);
    for (const std::string& path : {a, b, c}) ASSERT_GT(d.main->OpenScriptDocument(path), 0);
    auto items = [&] {
        std::vector<std::string> shown;
        for (QAction* item : d.main->mnuWindList)
            if (item->isVisible()) shown.push_back(item->text().toStdString());
        return shown;
    };
    EXPECT_EQ(items(), (std::vector<std::string>{"&1 " + a, "&2 " + b, "&3 " + c}));
    // The first item brings Alpha forward.
    d.main->mnuWindList[0]->trigger();
    ASSERT_NE(d.Doc(), nullptr);
    EXPECT_EQ(d.Doc()->Caption(), a);
    // Beta closed: Gamma moves up to the second item.
    d.main->mnuWindList[1]->trigger();
    EXPECT_EQ(d.Doc()->Caption(), b);
    d.main->CloseScriptDocument();
    EXPECT_EQ(items(), (std::vector<std::string>{"&1 " + a, "&2 " + c}));
    // Eleven documents, listed by slot: the first new one took Beta's slot;
    // the nine of the first slots are listed.
    for (int n = 0; n < 9; ++n) d.main->OpenScriptDocument("");
    const std::vector<std::string> shown = items();
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_EQ(shown[0], "&1 " + a);
    EXPECT_EQ(shown[1], "&2 " + d.main->AppTitle + " Script 2");
    EXPECT_EQ(shown[2], "&3 " + c);
    EXPECT_EQ(shown[8], "&9 " + d.main->AppTitle + " Script 9");
    d.main->hide();
}

// Find Module: every title of the current script, sorted (a title given twice
// shows twice); Go To brings the first module of that title, in the order of
// the script, to the window's top-left corner, and closes the list.
TEST(DesignerFind, TheTitlesSortedAndGoToTheFirstOfATitle) {
    Designer d;
    const std::string text = "Version=5.0\r\nStartModule=Zed\r\n\r\n[Zed]\r\nType=Play\r\nPosition=10,10\r\n\r\n"
                             "[Alpha]\r\nType=Play\r\nPosition=700,900\r\n\r\n[Alpha]\r\nType=Play\r\n"
                             "Position=50,60\r\n\r\n[mid]\r\nType=Play\r\nPosition=300,40\r\n";
    d.main->OpenScriptDocument(d.Write("Scripts\\Find.hvs", text));
    auto* doc = d.Doc();
    designer::frmFindModule find(d.main.get());
    EXPECT_EQ(find.windowTitle().toStdString(), "Find Module");
    std::vector<std::string> titles;
    for (int i = 0; i < find.listAllModulesInScript->count(); ++i)
        titles.push_back(find.listAllModulesInScript->item(i)->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Alpha", "Alpha", "Zed", "mid"}));
    find.listAllModulesInScript->setCurrentRow(1);
    find.cmdGoTo_Click();
    EXPECT_EQ(doc->scroll->horizontalScrollBar()->value(), 700);
    EXPECT_EQ(doc->scroll->verticalScrollBar()->value(), 900);
    EXPECT_EQ(find.result(), QDialog::Accepted);
    // A chain longer than 1000 modules lists its first 1000.
    {
        auto& store = d.main->store;
        auto& script = store.Hvs(doc->iAssociatedHvs);
        std::int16_t last = script.iLastHvm;
        const std::int16_t end = store.Hvm(last).iNextHvm;
        for (int n = 0; n < 1000; ++n) {
            const std::int16_t m = store.MemStructHvm_Get();
            ASSERT_GT(m, 0);
            store.Hvm(m).Title = "Extra " + std::to_string(n);
            store.Hvm(m).iOwnerHvsIdx = doc->iAssociatedHvs;
            store.Hvm(m).iNextHvm = end;
            store.Hvm(last).iNextHvm = m;
            last = m;
        }
        designer::frmFindModule many(d.main.get());
        EXPECT_EQ(many.listAllModulesInScript->count(), 1000);
        EXPECT_EQ(many.listAllModulesInScript->findItems("Extra 995", Qt::MatchExactly).size(), 1);
        EXPECT_TRUE(many.listAllModulesInScript->findItems("Extra 996", Qt::MatchExactly).isEmpty());
        store.Hvm(script.iLastHvm).iNextHvm = end;
    }
    // A title that no longer names a module only closes the list.
    designer::frmFindModule again(d.main.get());
    again.listAllModulesInScript->setCurrentRow(3);
    d.main->store.Hvm(doc->ModuleOfBox(4)).Title = "renamed";
    again.cmdGoTo_Click();
    EXPECT_EQ(doc->scroll->horizontalScrollBar()->value(), 700);
    EXPECT_EQ(again.result(), QDialog::Accepted);
}

// Print: a picture of the document into the file chosen; a cancelled choice
// writes nothing; without a document nothing is asked.
TEST(DesignerPrint, ThePictureOfTheDocumentGoesToTheChosenFile) {
    Designer d;
    d.main->OpenScriptDocument(d.Write("Scripts\\Two.hvs", kTwo));
    const std::string pdf = d.folder.Path("out.pdf");
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Text(pdf)});
        d.main->PrintCurrentDocument();
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].title, "Print");
    }
    const std::string bytes = ReadBytes(pdf);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_GT(bytes.size(), 1000u) << "the page holds the picture";
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel()});
        d.main->PrintCurrentDocument();
        EXPECT_EQ(dialogs.Asked().size(), 1u);
    }
    d.main->CloseScriptDocument();
    hvtesting::ScriptedDialogs none(std::vector<DialogAnswer>{});
    d.main->PrintCurrentDocument();
    EXPECT_TRUE(none.Asked().empty());
}

// The call log: the viewer with the script's path; a viewer that cannot be
// started says so; without a document nothing happens.
TEST(DesignerPrograms, TheCallLogOfTheCurrentScript) {
    Designer d;
    const std::string path = d.Write("Scripts\\With blank.hvs", kTwo);
    d.main->OpenScriptDocument(path);
    d.main->OpenCallLog();
    ASSERT_EQ(d.started.size(), 1u);
    EXPECT_EQ(d.started[0], (std::vector<std::string>{d.main->ProgramPath("HvLv"), path}));
    d.main->startProgram = [](const std::vector<std::string>&) { return 0; };
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
        d.main->OpenCallLog();
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].prompt, d.main->ProgramPath("HvLv") + "\r\nCould not be found.");
    }
    int calls = 0;
    d.main->startProgram = [&calls](const std::vector<std::string>&) { return ++calls; };
    // A new script never saved: the viewer starts without a path.
    d.main->OpenScriptDocument("");
    d.main->OpenCallLog();
    EXPECT_EQ(calls, 1);
    while (d.Doc()) d.main->CloseScriptDocument();
    d.main->OpenCallLog();
    EXPECT_EQ(calls, 1);
}

} // namespace
