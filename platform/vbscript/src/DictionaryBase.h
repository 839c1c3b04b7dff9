// What the compiled member paths read of a Scripting.Dictionary in place:
// its items by position and the key found or added last (Dictionary.cpp
// keeps them), so that a look-up of that very key again (If d.Exists(k)
// Then n = n + d(k)) takes no call.
#pragma once

#include <cstdint>
#include <vector>

#include <vbscript/Variant.h>

namespace vbscript {

class DictionaryBase : public Object {
public:
    // The item of key where key's text is the one the last look-up found
    // (that very block), else null.
    [[gnu::always_inline]] Variant* RecentItem(const Variant& key) {
        return key.IsString() && key.str().data() == lastText_ ? &values_[last_] : nullptr;
    }

protected:
    // The items by position (the dictionary's own keys alongside).
    std::vector<Variant> values_;
    // The position of the key found or added last, and the text of the
    // look-up that found it; last_ is a position wherever lastText_ is set.
    size_t last_ = SIZE_MAX;
    const char* lastText_ = nullptr;
};

// The look-ups past the key found last (Dictionary.cpp).
const Variant& DictionaryItemLookedUp(Object& d, const Variant& key);
bool DictionaryHasLookedUp(Object& d, const Variant& key);
void DictionarySetItemLookedUp(Object& d, const Variant& key, Variant&& v);

// d(key) read of a dictionary: its item, the key added where it is missing.
[[gnu::always_inline]] inline const Variant& DictionaryItem(Object& d, const Variant& key) {
    if (const Variant* v = static_cast<DictionaryBase&>(d).RecentItem(key)) return *v;
    return DictionaryItemLookedUp(d, key);
}

// d.Exists(key).
// (Most often the first look-up of its key, which the call's own look-up
// finds.)
inline bool DictionaryHas(Object& d, const Variant& key) { return DictionaryHasLookedUp(d, key); }

// d(key) = v of a value that is no object: a missing key added; the old item
// ends once the new one is in (its Class_Terminate may end the dictionary).
[[gnu::always_inline]] inline void DictionarySetItem(Object& d, const Variant& key, Variant&& v) {
    if (Variant* at = static_cast<DictionaryBase&>(d).RecentItem(key)) {
        Variant old(std::move(*at));
        *at = std::move(v);
        return;
    }
    DictionarySetItemLookedUp(d, key, std::move(v));
}

} // namespace vbscript
