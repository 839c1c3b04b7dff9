// The moment the e-mail sender's tests fix the clock at.
#pragma once

#include <hvbase/Clock.h>

inline double Dec13() { return hvbase::VbDateFromParts(2026, 12, 13, 17, 45, 20); }
