#include "startup/PendingServices.h"

namespace engine {

namespace pending {

// Every subsystem that start-up, shutdown and channel opening call is built:
// nothing of theirs is pending here now.

} // namespace pending

} // namespace engine
