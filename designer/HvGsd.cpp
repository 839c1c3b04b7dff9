// Entry of HvGsd, the script designer: the script named on the command line
// opens in the main window (all arguments together are the path).
#include <designer/frmMain.h>

#include <hvcommon/HvDialogs.h>
#include <hvcommon/modCommon.h>

#include <QApplication>

#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    hvcommon::InstallDialogs();
    const std::string commandLine = hvcommon::CommandLineText(argc, argv);
    designer::frmMain main;
    main.show();
    main.MDIForm_Load(commandLine);
    return app.exec();
}
