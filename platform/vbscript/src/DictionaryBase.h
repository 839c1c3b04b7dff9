// What the compiled member paths read of a Scripting.Dictionary in place:
// its keys and items by position, the key found or added last, the
// position each text key's block notes (StrBlock::keyAt) and its
// whole-number keys from 0 up by their numbers (Dictionary.cpp keeps them),
// so that a look-up of that very key again (If d.Exists(k) Then n = n +
// d(k)), of a copy of a key's text (k = keys(i), For Each k In d.Keys) or
// of such a number takes no call and no hashing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vbscript/Variant.h>

namespace vbscript {

class DictionaryBase : public Object {
public:
    static constexpr size_t kNone = SIZE_MAX;
    // The position of key where it is the key the last look-up found: that
    // very text (its block), or the same whole number (an Integer's or a
    // Long's); else none.
    [[gnu::always_inline]] size_t RecentPlace(const Variant& key) const {
        if (key.IsString()) return key.block() == lastText_ ? Last() : kNone;
        return RecentWhole(key);
    }
    [[gnu::always_inline]] size_t RecentWhole(const Variant& key) const {
        const VarType t = key.type();
        return t == vbInteger || t == vbLong ? RecentNumber(key.currencyScaled()) : kNone;
    }
    // The same for the whole number n (an Integer's or a Long's).
    [[gnu::always_inline]] size_t RecentNumber(int64_t n) const { return n == lastWhole_ ? Last() : kNone; }
    // The item of key where it is the key the last look-up found, else null.
    [[gnu::always_inline]] Variant* RecentItem(const Variant& key) {
        size_t i = RecentPlace(key);
        return i != kNone ? &entries_[i].item : nullptr;
    }
    // The position of a text key where its text is the one the last look-up
    // found or a key's own block (at the position the block notes, which
    // then is the one found last), or of a whole number found last or kept
    // by its number, else none: no hashing of the key, and the same steps
    // wherever the heap put the key's text.
    [[gnu::always_inline]] size_t SharedPlace(const Variant& key) {
        if (!key.IsString()) [[unlikely]]
            return WholePlace(key);
        const StrBlock* b = key.block();
        if (b == lastText_) return Last();
        const size_t i = b->keyAt;
        if (!IsKeyAt(b, i)) return kNone;
        lastText_ = b;
        lastWhole_ = kNoWhole;
        return last_ = i;
    }
    // Whether the key at position i is the text of block b (a key's own
    // block, which the key and its copies share).
    [[gnu::always_inline]] bool IsKeyAt(const StrBlock* b, size_t i) const {
        return i < entries_.size() && entries_[i].key.block() == b;
    }
    [[gnu::always_inline]] const Variant& ValueAt(size_t i) const { return entries_[i].item; }
    [[gnu::always_inline]] Variant& ItemAt(size_t i) { return entries_[i].item; }
    // The position of a whole-number key found last or kept in small_ (then
    // the one found last), else none.
    [[gnu::always_inline]] size_t WholePlace(const Variant& key) {
        const VarType t = key.type();
        if (t != vbInteger && t != vbLong) return kNone;
        const int64_t n = key.currencyScaled();
        if (n == lastWhole_) return Last();
        const size_t i = SmallPlace(n);
        if (i != kNone) {
            lastText_ = nullptr;
            lastWhole_ = n;
            last_ = i;
        }
        return i;
    }
    // A key and its item, side by side at their position.
    struct Entry {
        Entry() = default;
        Entry(const Variant& k, const Variant& v) : key(k), item(v) {}
        Variant key, item;
    };
    // Entries are 1 << kEntryShift bytes apart.
    static constexpr int kEntryShift = 5;
    // small_ and the first entry's item as they are now (which a look-up
    // that adds no key leaves where they are): a region's native code reads
    // the items in place, an entry apart.
    const uint32_t* SmallData() const { return small_.data(); }
    uint64_t SmallSize() const { return small_.size(); }
    // (By the address's number: with no entries there is no array to point
    // into, and nothing is read from it then.)
    Variant* Items() {
        return reinterpret_cast<Variant*>(reinterpret_cast<uintptr_t>(entries_.data()) + offsetof(Entry, item));
    }
    // The position of the whole-number key n where small_ has it, else none.
    [[gnu::always_inline]] size_t SmallPlace(int64_t n) const {
        if (static_cast<uint64_t>(n) >= small_.size()) return kNone;
        const uint32_t at = small_[static_cast<size_t>(n)];
        return at ? at - 1 : kNone;
    }

protected:
    // lastWhole_ where the key found last is no whole number (which are
    // Integers and Longs, never this far out).
    static constexpr int64_t kNoWhole = INT64_MIN;
    // Keys and their items by position, in the order they were added (a
    // key removed leaves a hole: Dictionary.cpp).
    std::vector<Entry> entries_;
    // The position of the key found or added last, and the text (block) of
    // the look-up that found it or its whole number (an Integer and a Long
    // of one number are one key); last_ is a position wherever either is
    // set.
    size_t last_ = SIZE_MAX;
    const StrBlock* lastText_ = nullptr;
    int64_t lastWhole_ = kNoWhole;
    // The positions of whole-number keys from 0 up (added as an Integer or
    // a Long) by their numbers: position + 1 at small_[n], 0 where the
    // hashed index is to say (a key added otherwise, or none). Kept for
    // numbers below about twice the count of keys when they were added.
    std::vector<uint32_t> small_;

    // A key's block notes its position i (where the dictionary keeps its
    // text keys' own blocks).
    static void NoteAt(const Variant& key, size_t i) {
        if (const StrBlock* b = key.block()) b->keyAt = static_cast<uint32_t>(i);
    }

private:
    // last_ where the text or the whole number found last matched: always a
    // position then, which the callers' checks for none can rely on.
    [[gnu::always_inline]] size_t Last() const {
        if (last_ == kNone) __builtin_unreachable();
        return last_;
    }
};
static_assert(sizeof(DictionaryBase::Entry) == size_t{1} << DictionaryBase::kEntryShift);

// The look-ups past the key found last and the text index (Dictionary.cpp):
// the key's text hashed.
bool DictionaryHasHashed(Object& d, const Variant& key);
// The same as a position (kNone where d has no such key), nothing added;
// and of the whole number n (an Integer's or a Long's) as a key.
size_t DictionaryPlaceHashed(Object& d, const Variant& key);
size_t DictionaryPlaceWhole(Object& d, int64_t n);
Variant& DictionaryItemHashed(Object& d, const Variant& key);
void DictionarySetItemLookedUp(Object& d, const Variant& key, Variant&& v);

// d.Add key, item and d.Remove key (Dictionary.cpp), raising as the
// members do, and those members' ids.
void DictionaryAdd(Object& d, const Variant& key, const Variant& item);
void DictionaryRemove(Object& d, const Variant& key);
extern const int kDictionaryAdd, kDictionaryRemove;

// d.Count (Dictionary.cpp), and the member's id.
int32_t DictionaryCount(const Object& d);
extern const int kDictionaryCount;

// d(key) read of a dictionary: its item, the key added where it is missing.
[[gnu::always_inline]] inline const Variant& DictionaryItem(Object& d, const Variant& key) {
    auto& b = static_cast<DictionaryBase&>(d);
    if (size_t i = b.SharedPlace(key); i != DictionaryBase::kNone) return b.ValueAt(i);
    return DictionaryItemHashed(d, key);
}

// The same as the variable of the item, which a store may write where
// nothing runs before it does.
[[gnu::always_inline]] inline Variant& DictionaryItemVar(Object& d, const Variant& key) {
    auto& b = static_cast<DictionaryBase&>(d);
    if (size_t i = b.SharedPlace(key); i != DictionaryBase::kNone) return b.ItemAt(i);
    return DictionaryItemHashed(d, key);
}

// d.Exists(key): a copy of a key's text found in place.
[[gnu::always_inline]] inline bool DictionaryHas(Object& d, const Variant& key) {
    if (static_cast<DictionaryBase&>(d).SharedPlace(key) != DictionaryBase::kNone) return true;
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
