// Interim yield to the event loop (see engine/interim/README.txt).
#include "HvEvents.h"

#include <QCoreApplication>

namespace hv {
void DoEvents()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}
} // namespace hv
