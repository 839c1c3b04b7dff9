// What the compiled member paths read of a Scripting.Dictionary in place:
// its items by position, the key found or added last and its text keys by
// their blocks' addresses and its whole-number keys from 0 up by their
// numbers (Dictionary.cpp keeps them), so that a look-up of that very key
// again (If d.Exists(k) Then n = n + d(k)), of a copy of a key's text
// (k = keys(i), For Each k In d.Keys) or of such a number takes no call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <vbscript/Variant.h>

namespace vbscript {

// The position of each text key by the address of its text (the key's own
// block, which copies of the key share and which the dictionary holds while
// the key is in it), so that a look-up with a copy of a key's text finds it
// without hashing the text. Open addressing over a power of two of places,
// at most half of them used.
class TextIndex {
public:
    static constexpr size_t kNone = SIZE_MAX;
    [[gnu::always_inline]] size_t Find(const char* text) const {
        if (used_ == 0) return kNone;
        for (size_t i = PlaceOf(text);; i = (i + 1) & mask_) {
            const Place& p = places_[i];
            if (p.text == text) return p.at;
            if (!p.text) return kNone;
        }
    }
    void Add(const char* text, size_t at) {
        if ((used_ + 1) * 2 > places_.size()) Grow();
        Put(text, at);
        ++used_;
    }
    // Takes out text (where it is there), the places after it in its run moved
    // back where their addresses let them.
    void Remove(const char* text) {
        size_t i = PlaceOf(text);
        while (places_[i].text != text) {
            if (!places_[i].text) return;
            i = (i + 1) & mask_;
        }
        for (size_t j = (i + 1) & mask_; places_[j].text; j = (j + 1) & mask_) {
            size_t home = PlaceOf(places_[j].text);
            bool stays = i < j ? home > i && home <= j : home > i || home <= j;
            if (!stays) {
                places_[i] = places_[j];
                i = j;
            }
        }
        places_[i] = Place{nullptr, 0};
        --used_;
    }
    void Clear() {
        places_.clear();
        used_ = 0;
        mask_ = 0;
    }
    // Empties the places but keeps them, for an index made again at once
    // with about as many texts (after a Remove): no block is given back and
    // taken again, and no growing.
    void Empty() {
        std::fill(places_.begin(), places_.end(), Place{nullptr, 0});
        used_ = 0;
    }

private:
    struct Place {
        const char* text;
        size_t at;
    };
    std::vector<Place> places_;
    size_t used_ = 0;
    size_t mask_ = 0;
    unsigned shift_ = 64;
    [[gnu::always_inline]] size_t PlaceOf(const char* text) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(text) * 0x9E3779B97F4A7C15u) >> shift_);
    }
    void Put(const char* text, size_t at) {
        size_t i = PlaceOf(text);
        while (places_[i].text) i = (i + 1) & mask_;
        places_[i] = Place{text, at};
    }
    void Grow() {
        std::vector<Place> old = std::move(places_);
        size_t n = std::max<size_t>(16, old.size() * 2);
        places_.assign(n, Place{nullptr, 0});
        mask_ = n - 1;
        shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(n));
        for (const Place& p : old)
            if (p.text) Put(p.text, p.at);
    }
};

class DictionaryBase : public Object {
public:
    // The position of key where it is the key the last look-up found: that
    // very text (its block), or the same whole number (an Integer's or a
    // Long's); else none.
    [[gnu::always_inline]] size_t RecentPlace(const Variant& key) const {
        if (key.IsString()) return key.str().data() == lastText_ ? last_ : TextIndex::kNone;
        return RecentWhole(key);
    }
    [[gnu::always_inline]] size_t RecentWhole(const Variant& key) const {
        const VarType t = key.type();
        return (t == vbInteger || t == vbLong) && lastIsWhole_ && key.currencyScaled() == lastWhole_ ? last_
                                                                                                     : TextIndex::kNone;
    }
    // The item of key where it is the key the last look-up found, else null.
    [[gnu::always_inline]] Variant* RecentItem(const Variant& key) {
        size_t i = RecentPlace(key);
        return i != TextIndex::kNone ? &values_[i] : nullptr;
    }
    // The position of a text key where its text is the one the last look-up
    // found or a key's own block (which then is the one found last), or of
    // a whole number found last or kept by its number, else none: no
    // hashing of the key.
    [[gnu::always_inline]] size_t SharedPlace(const Variant& key) {
        if (!key.IsString()) [[unlikely]]
            return WholePlace(key);
        const char* t = key.str().data();
        if (t == lastText_) return last_;
        size_t i = texts_.Find(t);
        if (i != TextIndex::kNone) {
            lastText_ = t;
            lastIsWhole_ = false;
            last_ = i;
        }
        return i;
    }
    [[gnu::always_inline]] const Variant& ValueAt(size_t i) const { return values_[i]; }
    [[gnu::always_inline]] Variant& ItemAt(size_t i) { return values_[i]; }
    // The position of a whole-number key found last or kept in small_ (then
    // the one found last), else none.
    [[gnu::always_inline]] size_t WholePlace(const Variant& key) {
        const VarType t = key.type();
        if (t != vbInteger && t != vbLong) return TextIndex::kNone;
        const int64_t n = key.currencyScaled();
        if (lastIsWhole_ && n == lastWhole_) return last_;
        const size_t i = SmallPlace(n);
        if (i != TextIndex::kNone) {
            lastText_ = nullptr;
            lastIsWhole_ = true;
            lastWhole_ = n;
            last_ = i;
        }
        return i;
    }
    // The position of the whole-number key n where small_ has it, else none.
    [[gnu::always_inline]] size_t SmallPlace(int64_t n) const {
        if (static_cast<uint64_t>(n) >= small_.size()) return TextIndex::kNone;
        const uint32_t at = small_[static_cast<size_t>(n)];
        return at ? at - 1 : TextIndex::kNone;
    }

protected:
    // The items by position (the dictionary's own keys alongside).
    std::vector<Variant> values_;
    // The position of the key found or added last, and the text of the
    // look-up that found it; last_ is a position wherever lastText_ is set.
    size_t last_ = SIZE_MAX;
    const char* lastText_ = nullptr;
    // Where the key found last is a whole number (Integer or Long), that
    // number (an Integer and a Long of one number are one key).
    bool lastIsWhole_ = false;
    int64_t lastWhole_ = 0;
    // The text keys' positions by their blocks' addresses.
    TextIndex texts_;
    // The positions of whole-number keys from 0 up (added as an Integer or
    // a Long) by their numbers: position + 1 at small_[n], 0 where the
    // hashed index is to say (a key added otherwise, or none). Kept for
    // numbers below about twice the count of keys when they were added.
    std::vector<uint32_t> small_;
};

// The look-ups past the key found last and the text index (Dictionary.cpp):
// the key's text hashed.
bool DictionaryHasHashed(Object& d, const Variant& key);
Variant& DictionaryItemHashed(Object& d, const Variant& key);
void DictionarySetItemLookedUp(Object& d, const Variant& key, Variant&& v);

// d(key) read of a dictionary: its item, the key added where it is missing.
[[gnu::always_inline]] inline const Variant& DictionaryItem(Object& d, const Variant& key) {
    auto& b = static_cast<DictionaryBase&>(d);
    if (size_t i = b.SharedPlace(key); i != TextIndex::kNone) return b.ValueAt(i);
    return DictionaryItemHashed(d, key);
}

// The same as the variable of the item, which a store may write where
// nothing runs before it does.
[[gnu::always_inline]] inline Variant& DictionaryItemVar(Object& d, const Variant& key) {
    auto& b = static_cast<DictionaryBase&>(d);
    if (size_t i = b.SharedPlace(key); i != TextIndex::kNone) return b.ItemAt(i);
    return DictionaryItemHashed(d, key);
}

// d.Exists(key): a copy of a key's text found in place.
[[gnu::always_inline]] inline bool DictionaryHas(Object& d, const Variant& key) {
    if (static_cast<DictionaryBase&>(d).SharedPlace(key) != TextIndex::kNone) return true;
    return DictionaryHasHashed(d, key);
}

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
