// The voicemail manager's window on a real X display (run under xvfb-run):
// the box grid shows its boxes on screen, one drawn row for each box and
// nothing below them, and the selected box's messages are drawn too. With
// HV_SCREENSHOT set to a file name, the grab is saved there (the README's
// picture, scripts/screenshot.sh).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWindow>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDateTime>

#include <cstdlib>
#include <string>

#include <hvtesting/ScreenGrab.h>
#include <hvtesting/TempProgramFolder.h>

#include "frmVmailCfg.h"

namespace {

QRect CellRect(const vmmgr::frmVmailCfg& w, const QTableWidget& grid, int row, int col) {
    return hvtesting::InWindow(w, *grid.viewport(),
                               grid.visualRect(grid.model()->index(row, col)).adjusted(1, 1, -1, -1));
}

std::string Box(const char* id, const char* name, const char* ext, const char* phone, const char* email) {
    return std::string("<VoicemailBox Id=\"") + id + "\"><Pin>1234</Pin><Name>" + name + "</Name><Ext>" + ext +
        "</Ext><PhoneForward>" + phone + "</PhoneForward><EmailForward>" + email +
        "</EmailForward><Groups></Groups><MsgLenMin>3</MsgLenMin><MsgLenMax>300</MsgLenMax>"
        "<VmbMaxSize>60</VmbMaxSize></VoicemailBox>\n";
}

} // namespace

TEST(VmManagerGrab, TheBoxesAndMessagesAreDrawnOnScreen) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    hvtesting::TempProgramFolder home;
    home.CopyStarter();
    home.WriteFile("data\\VmBoxList.xml",
                   "<?xml version=\"1.0\"?>\n<VmSystem>\n<VoicemailBoxes>\n" +
                       Box("100", "Reception", "200", "", "reception@example.invalid") +
                       Box("101", "Sales", "210", "5551234", "") + Box("102", "Support", "220", "5550100", "") +
                       Box("103", "Billing", "230", "", "billing@example.invalid") +
                       "</VoicemailBoxes>\n<DistributionLists>\n</DistributionLists>\n</VmSystem>\n");
    home.WriteFile("data\\VmSave\\103_1215091502_1_3_5551234_a.wav", std::string(330750, 'x'),
                   hvtesting::LineEnds::AsGiven);
    home.WriteFile("data\\VmSave\\103_1215113044_0_4_5557788_b.wav", std::string(99225, 'x'),
                   hvtesting::LineEnds::AsGiven);
    home.WriteFile("data\\VmWelc\\103.wav", "RIFF", hvtesting::LineEnds::AsGiven);
    // The messages' times, as the engine would have left them.
    const std::pair<const char*, QDateTime> times[] = {
        {"data\\VmSave\\103_1215091502_1_3_5551234_a.wav", QDateTime(QDate(2026, 12, 15), QTime(9, 15, 2))},
        {"data\\VmSave\\103_1215113044_0_4_5557788_b.wav", QDateTime(QDate(2026, 12, 15), QTime(11, 30, 44))}};
    for (const auto& [file, when] : times) {
        struct timespec ts[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, home.Path(file).c_str(), ts, 0), 0);
    }

    vmmgr::VmServices services;
    services.freeBytes = [](const std::string&) { return std::optional<std::uint64_t>(5'000'000'000ULL); };
    vmmgr::frmVmailCfg w(services);
    w.Form_Load();
    w.resize(760, 560);
    w.show();
    ASSERT_TRUE(hvtesting::WaitUntilExposed(w));
    QCoreApplication::processEvents();
    const QImage image = w.grab().toImage();

    ASSERT_EQ(w.gridVmbList.rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_GT(hvtesting::TextPixels(image, CellRect(w, w.gridVmbList, r, 1)), 20) << "row " << r;
    // Below the last box the grid is empty.
    QRect below = CellRect(w, w.gridVmbList, 3, 1);
    below.translate(0, below.height() + 2);
    if (below.bottom() < w.gridVmbList.viewport()->mapTo(&w, QPoint(0, w.gridVmbList.viewport()->height())).y()) {
        EXPECT_EQ(hvtesting::TextPixels(image, below), 0);
    }
    ASSERT_EQ(w.gridMsgList.rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_GT(hvtesting::TextPixels(image, CellRect(w, w.gridMsgList, r, 2)), 5) << "message " << r;

    EXPECT_TRUE(hvtesting::SaveScreenshotIfAsked(image));
    w.boxListChanged = false;
    w.close();
}
