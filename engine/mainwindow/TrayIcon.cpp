// The main window's icon in the notification area, the hook that takes the
// icon's mouse messages, and the icon's menu.
#include <engine/frmMainStatus.h>

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include <engine/HvEngine.h>

namespace engine {

namespace {
constexpr std::int32_t kTrayCallbackMessage = 1025; // the first user message + 1
constexpr std::int32_t kRightButtonUp = 517;
constexpr std::int32_t kLeftButtonUp = 514;
constexpr std::int32_t kLeftButtonDoubleClick = 515;
} // namespace

void frmMainStatus::MinimizeToTray() {
    const bool iconThere = trayIcon_ != nullptr;
    if (TrayIconAdd() == 1) {
        HookMainWindow();
    } else if (!iconThere) {
        // Without an icon nothing could bring the window back: it stays.
        e_.TraceLog(1, 0, "WARN  the tray icon could not be added (no notification area); the window stays shown");
        if (!isVisible()) show();
        Hidden = false;
        return;
    }
    hide();
    Hidden = true;
}

int frmMainStatus::TrayIconAdd() {
    if (trayIcon_) return 0; // an icon of this window is there already
    if (!trayAvailable || !trayAvailable()) return 0;
    trayIcon_ = std::make_unique<QSystemTrayIcon>(windowIcon());
    trayIcon_->setToolTip(QString::fromStdString(e_.ini.strIni_Brand_Name.substr(0, 64)));
    trayIcon_->show();
    return 1;
}

void frmMainStatus::TrayIconRemove() {
    UnhookMainWindow(); // the hook listens to the icon
    if (!trayIcon_) return;
    trayIcon_->hide();
    trayIcon_.reset();
}

void frmMainStatus::HookMainWindow() {
    if (hooked_ || !trayIcon_) return;
    QObject::connect(trayIcon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason r) {
        std::int32_t lParam = kLeftButtonUp;
        if (r == QSystemTrayIcon::Context) lParam = kRightButtonUp;
        if (r == QSystemTrayIcon::DoubleClick) lParam = kLeftButtonDoubleClick;
        WindowProc(kTrayCallbackMessage, lParam);
    });
    hooked_ = true;
}

void frmMainStatus::UnhookMainWindow() {
    if (!hooked_) return;
    if (trayIcon_) QObject::disconnect(trayIcon_.get(), &QSystemTrayIcon::activated, nullptr, nullptr);
    hooked_ = false;
}

std::int32_t frmMainStatus::WindowProc(std::int32_t msg, std::int32_t lParam) {
    if (msg == kTrayCallbackMessage && lParam == kRightButtonUp) {
        raise();
        activateWindow();
        zmnuSysTray->popup(QCursor::pos());
    }
    return 0;
}

void frmMainStatus::zmnuSysTray_Item_Click(std::int16_t index) {
    if (index == 0) {
        show();
        Hidden = false;
        // The texts set while the window was hidden.
        try {
            const int devices = e_.iLineDevicesControlled;
            if (devices <= 8)
                for (int d = 1; d <= devices; ++d)
                    gridMainStatus.SetTextMatrix(d, 1, e_.ivrDevState[d - 1].sStateDisplayed);
        } catch (...) {}
    } else if (index == 2) {
        TrayIconRemove();
        btnTop_Click(4);
    }
}

} // namespace engine
