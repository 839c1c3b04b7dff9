#include "HvEvents.h"

#include <QCoreApplication>

namespace hv {

void DoEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

} // namespace hv
