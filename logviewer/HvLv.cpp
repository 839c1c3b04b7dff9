// Entry of HvLv: shows the result log named on the command line.
#include <logviewer/frmLogMain.h>

#include <hvcommon/HvDialogs.h>
#include <hvcommon/modCommon.h>

#include <QApplication>

#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    hvcommon::InstallDialogs();
    const std::string commandLine = hvcommon::CommandLineText(argc, argv);
    logviewer::frmLogMain window;
    window.show();
    window.Form_Load(commandLine);
    return QApplication::exec();
}
