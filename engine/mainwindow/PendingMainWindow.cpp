// Placeholders for the services that the main window, its timers and its
// tray menu call in subsystems that are not built yet. Every one of them is
// built now; the owning subsystem replaced its placeholder.
#include "startup/PendingServices.h"

namespace engine {

namespace pending {} // namespace pending

} // namespace engine
