#include "EventWindow.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <deque>
#include <mutex>

namespace zktel {

namespace {

const QEvent::Type kWakeEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

// The messages wait in the receiver's own queue; the host's loop is woken by
// one posted event for all that is queued, not one for each message. The
// woken receiver hands the messages over one at a time in the order posted,
// taking each from the queue just before its handler runs. A handler may
// yield to the event loop (a nested loop): when the loop's dispatcher starts
// a round while a handler runs and messages are queued, a wake is posted, so
// that the nested loop hands the next ones over as it would have handed over
// a posted event of each. Without a dispatcher to tell, a wake is posted
// whenever a handler runs with more messages queued.
class EventWindow::Receiver : public QObject {
public:
    explicit Receiver(Handler handler) : handler_(std::move(handler)) {
        if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(thread())) {
            seesNestedLoops_ = true;
            connect(loop, &QAbstractEventDispatcher::awake, this, [this] { OnLoopRound(); });
            connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] { OnLoopRound(); });
        }
    }
    ~Receiver() override { QCoreApplication::removePostedEvents(this); }

    void Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(Message{message, wParam, lParam});
            wake = !wakePosted_;
            wakePosted_ = true;
        }
        if (wake) PostWake();
    }

protected:
    void customEvent(QEvent* event) override {
        if (event->type() != kWakeEventType) return;
        {
            std::lock_guard lock(mutex_);
            wakePosted_ = false;
        }
        ++handling_;
        struct Done {
            int& n;
            ~Done() { --n; }
        } done{handling_};
        for (;;) {
            Message m{};
            bool wake = false;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) return;
                m = queue_.front();
                queue_.pop_front();
                wake = !seesNestedLoops_ && WakeWanted();
            }
            if (wake) PostWake();
            if (handler_) handler_(m.message, m.wParam, m.lParam);
        }
    }

private:
    struct Message {
        std::uint32_t message;
        std::intptr_t wParam;
        std::intptr_t lParam;
    };
    void PostWake() { QCoreApplication::postEvent(this, new QEvent(kWakeEventType)); }
    // With the mutex held: whether messages wait without a wake posted for
    // them; if so, a wake counts as posted.
    bool WakeWanted() {
        if (queue_.empty() || wakePosted_) return false;
        wakePosted_ = true;
        return true;
    }
    // A round of an event loop of the host's thread begins: inside a
    // handler it is a nested loop, which must find the queued messages.
    void OnLoopRound() {
        if (handling_ == 0) return;
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            wake = WakeWanted();
        }
        if (wake) PostWake();
    }

    Handler handler_;
    std::mutex mutex_;
    std::deque<Message> queue_;
    bool wakePosted_ = false; // a wake event is posted and not yet taken
    bool seesNestedLoops_ = false; // the host's dispatcher tells when a loop round begins
    int handling_ = 0; // handlers running (nested ones too); host's thread only
};

EventWindow::EventWindow(Handler handler) : receiver_(std::make_unique<Receiver>(std::move(handler))) {}

EventWindow::~EventWindow() = default;

void EventWindow::Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    receiver_->Post(message, wParam, lParam);
}

} // namespace zktel
