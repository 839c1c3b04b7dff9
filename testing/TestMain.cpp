// The main() of every test binary: Qt runs on the offscreen platform unless
// the caller chose another one, the application object exists before any
// test makes a widget or a timer, and the boxes of the Qt-free code go
// through the dialog seam (so that tests can script them).
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include <hvcommon/HvDialogs.h>

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    hvcommon::InstallDialogs();
    return RUN_ALL_TESTS();
}
