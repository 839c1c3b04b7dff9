// Entry of HvGsd, the script designer: the script named on the command line
// opens in the main window (all arguments together are the path).
#include <designer/frmMain.h>

#include <hvcommon/HvDialogs.h>

#include <QApplication>

#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    hvcommon::InstallDialogs();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    designer::frmMain main;
    main.show();
    main.MDIForm_Load(commandLine);
    return app.exec();
}
