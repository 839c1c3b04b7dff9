#pragma once
// This thread's Qt event loop in tests: serving while a blocking client runs
// on a thread of its own (the automation link, DDE), and running until a
// condition holds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <thread>

namespace hvtesting {

// Runs `client` on a thread of its own while this thread's event loop runs
// (and serves what the client asks); returns when the client has returned.
// An exception the client throws is thrown here, after the thread has ended.
template <class F>
void WithClient(F&& client) {
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread t([&] {
        try {
            client();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    t.join();
    if (failure) std::rethrow_exception(failure);
}

// Runs this thread's event loop until `done` holds or `limit` of real time
// has passed (the loop sleeps while nothing is due); returns done().
inline bool RunLoopUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake; // only makes the loop look at the condition and the deadline now and then
    wake.start(20);
    while (!done() && clock.elapsed() < limit.count()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

} // namespace hvtesting
