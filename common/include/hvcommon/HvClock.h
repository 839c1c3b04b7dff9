#pragma once
// The programs reach the platform base's clock through common, like every
// other shared helper.
#include <hvbase/Clock.h>

namespace hvcommon {
using hvbase::Clock;
using hvbase::VbDateFromParts;
using hvbase::VbDateParts;
using hvbase::VbDateToParts;
} // namespace hvcommon
