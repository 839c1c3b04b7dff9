// A load run into the queue of a running engine: the engine program HvMulti
// runs beside the loader in a program folder of its own (hidden, on the
// simulated switch at twenty times real speed), the loader's window queues a
// number, and the engine dials it on its line; the far end (hvphone) answers,
// the row's script runs and the answered row leaves the queue.
#include <gtest/gtest.h>

#include "frmHVDialerMain.h"

#include <QDateTime>

#include <hvcommon/modLog.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/Processes.h>
#include <hvtesting/TempProgramFolder.h>

#include <csignal>
#include <fstream>
#include <iterator>

namespace {

using hvtesting::WaitForTraceLine;

TEST(LoadIntoRunningEngine, TheLoadedNumberIsDialledAndItsScriptRuns) {
    hvtesting::TempProgramFolder folder;
    folder.CopyStarter();
    folder.WriteFile("HV.INI", "[Log]\nHalvern=10\nzkTel=1\nScripts=on\n[SimulatedBoard]\nTimeScale=0.05\n");
    folder.WriteBoardConfig("<Config><Channels><Channel><Name>dxxxB1C1</Name><Script>Scripts\\In.hvs</Script>"
                            "</Channel></Channels></Config>");
    const std::string hangup = "Version=5.0\nStartModule=Bye\nRunAtHangup=\nStartWithoutAnswer=0\n\n[Bye]\n"
                               "Type=Hangup the Call\nDispSize=69\nTxt=\n\nPosition=10,100\n";
    folder.WriteFile("Scripts\\In.hvs", hangup);
    folder.WriteFile("Scripts\\Out.hvs", hangup);

    const pid_t engine = hvtesting::StartProgram({HV_MULTI_PATH, "-hide"});
    ASSERT_GT(engine, 0);
    hvtesting::KillAtEnd endEngine{engine};
    ASSERT_GE(WaitForTraceLine("init  main form load end", 60), 0);
    const long ready = WaitForTraceLine("event EV_TIMEOUT_AFTERIDLE_ALLOWOUT, iCode=9013", 30);
    ASSERT_GE(ready, 0);
    const pid_t answer = hvtesting::StartProgram(
        {HVPHONE_PATH, "--home", folder.Root(), "answer-next", "dxxxB1C1", "person", "--after", "1"});
    ASSERT_GT(answer, 0);
    ASSERT_EQ(hvtesting::WaitForExit(answer, 30), 0);

    // The loader's run: one number, due since yesterday on every day and all
    // day long, with the outbound script.
    hvcommon::modLog log;
    log.strLogFolder = "log\\";
    log.strLogFileSuffix = "nl";
    {
        frmHVDialerMain frm(log);
        frm.Form_Load();
        frm.txtPhoneList->setPlainText("5550199");
        frm.txtScriptToRun->setText("Scripts\\Out.hvs");
        for (int d = 1; d <= 7; ++d) frm.chkDay[static_cast<std::size_t>(d)]->setChecked(true);
        frm.dtp[0]->setDateTime(QDateTime::currentDateTime().addDays(-1));
        frm.dtp[1]->setTime(QTime(0, 0));
        frm.dtp[2]->setTime(QTime(23, 59));
        frm.txtLineSelection->setText("");
        frm.cmdStart_Click();
        ASSERT_EQ(frm.lblInfo[1]->text().toStdString(), "queued:1");
    }

    const long deleted = WaitForTraceLine("dial  callque delete id=", 60, ready);
    ASSERT_GE(deleted, 0) << "the answered row leaves the queue";
    // The row leaves the queue once the call is answered; its script runs on after that.
    EXPECT_GE(WaitForTraceLine("      HangupCall start (Hangup Module)", 30, ready), 0)
        << "the row's script ran on the answered call";
    std::ifstream dialled(folder.Path("data\\OutDial_Dialed.txt"), std::ios::binary);
    const std::string numbers((std::istreambuf_iterator<char>(dialled)), std::istreambuf_iterator<char>());
    EXPECT_NE(numbers.find("5550199"), std::string::npos) << numbers;

    ASSERT_EQ(::kill(engine, SIGTERM), 0);
    const int code = hvtesting::WaitForExit(engine, 60);
    endEngine.reaped = code != -1;
    EXPECT_EQ(code, 0);
}

} // namespace
