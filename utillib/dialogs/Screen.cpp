// The screen entries of libSidekit_dialogs.so: the screen's size, its
// capture as a BMP file's bytes, the mouse pointer's display count and one
// pass of the host's events. Each answers 0 (or null) when there is no
// screen to use on this thread.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include "App.h"

namespace {

QScreen* Screen() {
    if (!sidekitui::EnsureApplication()) return nullptr;
    return QGuiApplication::primaryScreen();
}

// The pointer is shown while the count is 0 or more (it starts at 0).
int pointerCount = 0;

} // namespace

// The primary screen in device pixels and its twips per pixel (1440 twips to
// the inch at the screen's logical resolution, as a whole number).
extern "C" __attribute__((visibility("default"))) int sidekit_screen(int* width, int* height, int* twipsX,
                                                                     int* twipsY) {
    QScreen* s = Screen();
    if (!s) return 0;
    const double ratio = s->devicePixelRatio();
    *width = static_cast<int>(std::lround(s->geometry().width() * ratio));
    *height = static_cast<int>(std::lround(s->geometry().height() * ratio));
    *twipsX = static_cast<int>(std::lround(1440.0 / (s->logicalDotsPerInchX() * ratio)));
    *twipsY = static_cast<int>(std::lround(1440.0 / (s->logicalDotsPerInchY() * ratio)));
    return 1;
}

// The whole primary screen as the bytes of a BMP file (made with malloc, the
// caller frees them); its size in pixels in width and height.
extern "C" __attribute__((visibility("default"))) unsigned char* sidekit_capture_screen(int* width, int* height,
                                                                                        long* size) {
    QScreen* s = Screen();
    if (!s) return nullptr;
    const QRect area = s->geometry();
    const QImage shot = s->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (shot.isNull()) return nullptr;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!shot.save(&buffer, "BMP")) return nullptr;
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(bytes.size())));
    if (!out) return nullptr;
    std::memcpy(out, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    *width = shot.width();
    *height = shot.height();
    *size = static_cast<long>(bytes.size());
    return out;
}

// Lowers (show 0) or raises (show 1) the pointer's display count; below 0
// the pointer is hidden over the host's windows (a blank override cursor).
// The new count goes to count; 0 when there is no screen.
extern "C" __attribute__((visibility("default"))) int sidekit_pointer(int show, int* count) {
    if (!Screen()) return 0;
    const bool wasHidden = pointerCount < 0;
    pointerCount += show ? 1 : -1;
    const bool hidden = pointerCount < 0;
    if (hidden && !wasHidden) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    if (!hidden && wasHidden) QGuiApplication::restoreOverrideCursor();
    *count = pointerCount;
    return 1;
}

// One pass of the host's pending events, when the host has an application
// object on this thread; none is made for it.
extern "C" __attribute__((visibility("default"))) void sidekit_do_events() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}
