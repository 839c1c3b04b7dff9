// The moment the log tests fix the clock at: 14 March 2025, 14:23:05.
#pragma once

#include <hvcommon/HvClock.h>

inline const double k14March = hvcommon::VbDateFromParts(2025, 3, 14, 14, 23, 5);
