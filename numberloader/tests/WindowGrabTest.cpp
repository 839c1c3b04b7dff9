// The loader's window on a real X display (run under xvfb-run): a load run of
// the starter folder's sample lists, after which the status lines show the
// totals on screen. With HV_SCREENSHOT set to a file name the grab is saved
// there (the README's picture, scripts/screenshot.sh).
#include <gtest/gtest.h>

#include "frmHVDialerMain.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWindow>

#include <hvcommon/modLog.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/ScreenGrab.h>
#include <hvtesting/TempProgramFolder.h>

#include <cstdlib>

namespace {

TEST(NumberLoaderWindowGrab, TheStatusLinesShowTheLoadOnScreen) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    hvtesting::TempProgramFolder folder;
    folder.CopyStarter();
    hvtesting::ScopedFixedClock clock(hvcommon::VbDateFromParts(2026, 3, 16, 9, 30, 0));
    hvcommon::modLog log;
    log.strLogFolder = "log\\";
    log.strLogFileSuffix = "nl";
    frmHVDialerMain frm(log);
    frm.Form_Load();
    frm.txtPhoneList->setPlainText("555-02XX");
    frm.chkRandomizeWithinRange->setChecked(true);
    for (int d = 1; d <= 5; ++d) frm.chkDay[static_cast<std::size_t>(d)]->setChecked(true);
    frm.show();
    ASSERT_TRUE(hvtesting::WaitUntilExposed(frm));
    const QImage before = frm.grab().toImage();
    frm.cmdStart_Click();
    QCoreApplication::processEvents();
    ASSERT_EQ(frm.lblInfo[1]->text().toStdString(), "queued:113");
    const QImage after = frm.grab().toImage();
    const QRect r = hvtesting::InWindow(frm, *frm.lblInfo[1]->parentWidget(), frm.lblInfo[1]->geometry());
    EXPECT_EQ(hvtesting::TextPixels(before, r), 0);
    EXPECT_GT(hvtesting::TextPixels(after, r), 20);
    EXPECT_TRUE(hvtesting::SaveScreenshotIfAsked(after));
}

} // namespace
