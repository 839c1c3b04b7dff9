// A script drawn and saved in the designer runs in the engine: a call on the
// simulated switch (engine, real control, switch on manual time, hvphone)
// starts at the start module chosen in the designer, follows the path drawn
// with a popup command, and hangs up.
#include "CallOnSwitchFixture.h"

#include <designer/frmMain.h>

#include <hvcommon/HvDialogs.h>
#include <hvtesting/ScriptedDialogs.h>

#include <QMenu>

namespace {

class DesignedScriptCall : public enginetest::CallOnSwitchTest {};

TEST_F(DesignedScriptCall, TheSavedScriptAnswersFollowsItsPathAndHangsUp) {
    const std::string path = folder.Path("Scripts\\Designed.hvs");
    std::string sendTitle, hangupTitle;
    {
        designer::frmMain main;
        main.OpenScriptDocument("");
        designer::frmDocument* doc = main.CurrentDoc();
        ASSERT_NE(doc, nullptr);
        main.asxToolbarModules_Click(9, "Send Email");
        doc->ShowTop_MouseDown(Qt::LeftButton, QPoint(240, 20));
        main.asxToolbarModules_Click(16, "Hangup the Call");
        doc->ShowTop_MouseDown(Qt::LeftButton, QPoint(240, 200));
        main.asxToolbarModules_Click(1, "Arrow");
        sendTitle = main.store.Hvm(doc->ModuleOfBox(2)).Title;
        hangupTitle = main.store.Hvm(doc->ModuleOfBox(3)).Title;
        // Send Email becomes the start module; its fail path goes to the hang-up.
        doc->DoBox_MouseDown(2, Qt::RightButton, QPoint(1, 1), QPoint(1, 1));
        doc->moduleMenu->hide();
        doc->menu_RightClickPopup_Click("StartModule");
        doc->menu_RightClickPopup_Click("onFail");
        doc->DoBox_MouseDown(3, Qt::LeftButton, QPoint(1, 1), QPoint(1, 1));
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Text(path)});
        main.SaveCurrentScript();
        ASSERT_EQ(main.store.Hvs(doc->iAssociatedHvs).iModified, 0);
        // Closing asks nothing: the script is saved.
        main.CloseScriptDocument();
    }

    StartEngine("<Config><Channels><Channel><Name>dxxxB1C1</Name><Script>Scripts\\Designed.hvs</Script>"
                "<RingsBeforeAnswer>1</RingsBeforeAnswer></Channel></Channels></Config>");
    const std::int32_t line = LineOf("dxxxB1C1");
    ASSERT_GT(line, 0);
    ASSERT_TRUE(RunUntil([&] { return DeviceOf(line).sStateDisplayed == "Waiting for a call..."; }, 10));
    const std::size_t mark = Mark();
    PhoneOk({"call", "dxxxB1C1", "--ani", "5550100", "--rings", "2"});
    ASSERT_TRUE(RunUntilLogged("HangupCall start (Hangup Module)", 40, mark)) << SwitchState("dxxxB1C1");
    EXPECT_TRUE(Logged("RunModule start [Send Email,[" + sendTitle + "]", mark));
    EXPECT_TRUE(Logged("RunModule start [Hangup the Call,[" + hangupTitle + "]", mark));
    ASSERT_TRUE(RunUntil([&] { return DeviceOf(line).sStateDisplayed == "Waiting for a call..."; }, 20));
    EXPECT_EQ(SwitchState("dxxxB1C1"), "idle");
}

} // namespace
