#include "EventWindow.h"

#include <QCoreApplication>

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

EventWindow::EventWindow(Handler handler) : handler_(std::move(handler)) {}

EventWindow::~EventWindow() { QCoreApplication::removePostedEvents(this); }

void EventWindow::Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    QCoreApplication::postEvent(this, new FireEvent(message, wParam, lParam));
}

void EventWindow::customEvent(QEvent* event) {
    if (event->type() != kFireEventType) return;
    const auto* fire = static_cast<FireEvent*>(event);
    if (handler_) handler_(fire->message, fire->wParam, fire->lParam);
}

} // namespace zktel
