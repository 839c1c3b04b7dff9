// Scripting.Dictionary: keys and values in the order they were added, each
// key found by a hash look-up (text keys compared by bytes, or without case
// once CompareMode is 1; numbers by value, so 1 and 1.0 are one key).
#pragma once

#include <vbscript/Variant.h>

namespace vbscript {

Ref<Object> NewDictionary();

} // namespace vbscript
