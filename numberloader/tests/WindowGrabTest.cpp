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
#include <hvtesting/TempProgramFolder.h>

#include <cstdlib>

namespace {

// Pixels of the label much darker than its background: the drawn text.
int DarkPixels(const QImage& image, const QRect& r) {
    const int background = qGray(image.pixel(r.topLeft()));
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (background - qGray(image.pixel(x, y)) > 80) ++n;
    return n;
}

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
    QElapsedTimer waited;
    waited.start();
    while (!(frm.windowHandle() && frm.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(frm.windowHandle()->isExposed());
    const QImage before = frm.grab().toImage();
    frm.cmdStart_Click();
    QCoreApplication::processEvents();
    ASSERT_EQ(frm.lblInfo[1]->text().toStdString(), "queued:113");
    const QImage after = frm.grab().toImage();
    QRect r = frm.lblInfo[1]->geometry();
    r.moveTopLeft(frm.lblInfo[1]->parentWidget()->mapTo(&frm, r.topLeft()));
    EXPECT_EQ(DarkPixels(before, r), 0);
    EXPECT_GT(DarkPixels(after, r), 20);
    if (const char* out = std::getenv("HV_SCREENSHOT")) {
        ASSERT_TRUE(after.save(QString::fromLocal8Bit(out)));
    }
}

} // namespace
