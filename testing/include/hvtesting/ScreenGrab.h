#pragma once
// Helpers of the tests that grab a window on a real X display (run under
// xvfb-run): waiting until the window reaches the display, a widget's
// rectangle in the window's coordinates, the pixels of drawn text, and the
// picture saved where HV_SCREENSHOT names a file (the README's pictures).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

namespace hvtesting {

// Runs the event loop until the window is shown on the display, at most
// ten seconds; true when it is.
inline bool WaitUntilExposed(QWidget& window) {
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return window.windowHandle() && window.windowHandle()->isExposed();
}

// A rectangle given in the coordinates of `inside` (a widget or a view's
// viewport), in those of `window`, cut to the window.
inline QRect InWindow(const QWidget& window, const QWidget& inside, QRect r) {
    r.moveTopLeft(inside.mapTo(&window, r.topLeft()));
    return r.intersected(QRect(QPoint(0, 0), window.size()));
}

// The pixels of the region far from its first pixel in brightness: drawn
// text (dark on a plain background, light on a selected row).
inline int TextPixels(const QImage& image, const QRect& r) {
    const int background = qGray(image.pixel(r.topLeft()));
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (std::abs(background - qGray(image.pixel(x, y))) > 80) ++n;
    return n;
}

// Saves the picture where HV_SCREENSHOT names a file; false when it names
// one that cannot be written.
inline bool SaveScreenshotIfAsked(const QImage& image) {
    const char* out = std::getenv("HV_SCREENSHOT");
    return out == nullptr || image.save(QString::fromLocal8Bit(out), "PNG");
}

} // namespace hvtesting
