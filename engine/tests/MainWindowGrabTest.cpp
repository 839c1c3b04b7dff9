// The main window on a real X display (run under xvfb-run): grabbed before
// and during a simulated call, the status cell of the line in the call shows
// the call, and the other lines' cells do not change. With HV_SCREENSHOT set
// to a file name, the grab during the call is saved there (the README's
// screenshot, scripts/screenshot.sh).
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTableView>
#include <QWindow>
#include <cstdlib>

#include <hvtesting/ScreenGrab.h>

#include "MainWindowFixture.h"
#include "line/LineCall.h"

using namespace engine;

namespace {

const char* kFourChannels = "<Config><Channels>"
                            "<Channel><Name>dxxxB1C1</Name></Channel>"
                            "<Channel><Name>dxxxB1C2</Name><PopupCallerId>1</PopupCallerId></Channel>"
                            "<Channel><Name>dxxxB1C3</Name></Channel>"
                            "<Channel><Name>dxxxB1C4</Name></Channel>"
                            "</Channels></Config>";

// The grid's status cell of a device, in the window's coordinates.
QRect StatusCell(const frmMainStatus& frm, int device) {
    const QModelIndex cell = frm.gridView->model()->index(device - 1, 1);
    return hvtesting::InWindow(frm, *frm.gridView->viewport(), frm.gridView->visualRect(cell));
}

TEST(MainWindowGrab, TheGridShowsTheCallOnScreen) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    enginetest::StartedWindow w("", kFourChannels, 4);
    frmMainStatus& frm = *w.frm;
    HvEngine& engine = w.engine;
    ASSERT_TRUE(frm.isVisible());
    // The window reaches the display (no timer of the engine is waited for).
    ASSERT_TRUE(hvtesting::WaitUntilExposed(frm));
    // The line's frame shown, as an operator would look at the line.
    frm.gridMainStatus.Row = 2;
    frm.gridMainStatus_SelChange();
    frm.mnuTools_Click(1);
    QCoreApplication::processEvents();
    const QImage before = frm.grab().toImage();

    // The call on the second line: caller id, rings, answer, the welcome
    // prompt playing, as the line's events set them.
    const std::int32_t lid = engine.ivrDevState[1].iDevLineId;
    LineState& line = *engine.Line(lid);
    line.strCallerIdNbr = line.strCallerIdNbr_LastCidMessage = "5551234";
    line.strCallerIdName = line.strCallerIdName_LastCidMessage = "Ann Smith";
    for (const std::string text : {"Ringing...", "Answering...", "[Welcome] Playing (welcome.wav)"})
        SetLineStateDisplay(engine, lid, text);
    line.iState = 1100;
    QCoreApplication::processEvents();
    const QImage during = frm.grab().toImage();
    ASSERT_EQ(before.size(), during.size());

    const QRect inCall = StatusCell(frm, 2);
    const QRect idle = StatusCell(frm, 3);
    ASSERT_FALSE(inCall.isEmpty());
    EXPECT_NE(before.copy(inCall), during.copy(inCall)) << "the status cell of the line in the call changed";
    EXPECT_EQ(before.copy(idle), during.copy(idle)) << "an idle line's cell stayed as it was";
    EXPECT_GT(hvtesting::TextPixels(during, inCall), 20) << "the cell shows text";
    EXPECT_GT(hvtesting::TextPixels(during, inCall), hvtesting::TextPixels(during, idle))
        << "\"[Welcome] Playing (welcome.wav)\" covers more of its cell than \"Waiting for a call...\"";
    EXPECT_EQ(frm.gridView->model()->data(frm.gridView->model()->index(1, 1)).toString().toStdString(),
              "[Welcome] Playing (welcome.wav)");

    EXPECT_TRUE(hvtesting::SaveScreenshotIfAsked(during));
}

} // namespace
