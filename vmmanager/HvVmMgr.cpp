// Entry of HvVmMgr, the voicemail manager: one window, no command line, no
// single-instance test (several copies may run; the box list's save guards
// against their writing over each other).
#include <QApplication>

#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvTraceSink.h>
#include <hvcommon/Prompts.h>
#include <hvcommon/modLog.h>

#include "frmVmailCfg.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    hvcommon::SetAppTitle("HvVmMgr");
    hvcommon::InstallDialogs();
    vmmgr::frmVmailCfg frm;
    hvcommon::SetTraceSink([&frm](const std::string& text) { frm.log.TraceLog(1, 0, text); });
    frm.Form_Load();
    frm.show();
    const int rc = app.exec();
    hvcommon::SetTraceSink(nullptr);
    return rc;
}
