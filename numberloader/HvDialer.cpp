// Entry of HvDialer, the number loader: its one window fills the dial-out
// queue. The program takes no command-line arguments.
#include "frmHVDialerMain.h"

#include <QApplication>

#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvTraceSink.h>
#include <hvcommon/modLog.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    hvcommon::InstallDialogs();
    // The loader's trace: "<MMDD>nl" in the log folder, level 0 until a level
    // is chosen in the trace window.
    hvcommon::modLog log;
    log.strLogFolder = "log\\";
    log.strLogFileSuffix = "nl";
    log.SetTraceLevel(0);
    hvcommon::SetTraceSink([&log](const std::string& text) { log.TraceLogWrite(1, 0, text); });
    int rc = 0;
    {
        frmHVDialerMain frm(log);
        frm.Form_Load();
        frm.show();
        rc = QApplication::exec();
    }
    hvcommon::SetTraceSink(nullptr);
    return rc;
}
