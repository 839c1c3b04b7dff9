#pragma once
// The programs reach the platform base's result type through common, like
// every other shared helper.
#include <hvbase/Result.h>

namespace hvcommon {
using hvbase::Fail;
using hvbase::Failure;
using hvbase::Result;
} // namespace hvcommon
