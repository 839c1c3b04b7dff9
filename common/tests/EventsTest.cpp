#include <hvcommon/HvEvents.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

class Counter : public QObject {
public:
    int seen = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++seen;
            return true;
        }
        return QObject::event(e);
    }
};

TEST(DoEvents, DeliversQueuedEvents) {
    Counter target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    EXPECT_EQ(target.seen, 0);
    hvcommon::DoEvents();
    EXPECT_EQ(target.seen, 2);
    hvcommon::DoEvents(); // nothing more waiting
    EXPECT_EQ(target.seen, 2);
}

} // namespace
