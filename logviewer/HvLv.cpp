// Entry of HvLv: shows the result log named on the command line.
#include <logviewer/frmLogMain.h>

#include <hvcommon/HvDialogs.h>

#include <QApplication>

#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    hvcommon::InstallDialogs();
    // The whole command line: a path with blanks may come in several pieces.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    logviewer::frmLogMain window;
    window.show();
    window.Form_Load(commandLine);
    return QApplication::exec();
}
