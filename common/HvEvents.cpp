#include <hvcommon/HvEvents.h>

#include <QCoreApplication>

namespace hvcommon {

void DoEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

} // namespace hvcommon
