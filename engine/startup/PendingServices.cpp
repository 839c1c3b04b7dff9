#include "startup/PendingServices.h"

#include "dispatch/modScriptEventCode.h"
#include <engine/HvEngine.h>

namespace engine {

namespace pending {

// Start-up's calls into subsystems not built yet: none are left.

} // namespace pending

} // namespace engine
