#include "EventWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>

namespace zktel {

namespace {

const QEvent::Type kFireEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class FireEvent : public QEvent {
public:
    FireEvent(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
        : QEvent(kFireEventType), message(message), wParam(wParam), lParam(lParam) {}
    const std::uint32_t message;
    const std::intptr_t wParam;
    const std::intptr_t lParam;
};

} // namespace

class EventWindow::Receiver : public QObject {
public:
    explicit Receiver(Handler handler) : handler_(std::move(handler)) {}
    ~Receiver() override { QCoreApplication::removePostedEvents(this); }

    void Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
        auto* event = new FireEvent(message, wParam, lParam);
        posts_.fetch_add(1, std::memory_order_release);
        QCoreApplication::postEvent(this, event);
    }

protected:
    void customEvent(QEvent* event) override {
        posts_.load(std::memory_order_acquire);
        if (event->type() != kFireEventType) return;
        const auto* fire = static_cast<FireEvent*>(event);
        if (handler_) handler_(fire->message, fire->wParam, fire->lParam);
    }

private:
    Handler handler_;
    // Counts the posts: its release by the poster and acquire by the
    // handler order the event's making before its reading in a way a race
    // detector can see (the queue's own lock is Qt's, which it cannot).
    std::atomic<std::uint64_t> posts_{0};
};

EventWindow::EventWindow(Handler handler) : receiver_(std::make_unique<Receiver>(std::move(handler))) {}

EventWindow::~EventWindow() = default;

void EventWindow::Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    receiver_->Post(message, wParam, lParam);
}

} // namespace zktel
