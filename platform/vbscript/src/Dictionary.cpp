#include <vbscript/Dictionary.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "DictionaryBase.h"

namespace vbscript {

// What all dictionaries are as a kind of object (Object::MemberKind), and
// the id of their member Exists (Code.h).
extern const char kDictionaryKind;
extern const int kDictionaryExists;

namespace {

// A key as it is compared: its kind, and its number or its text.
struct KeyView {
    char tag; // 's' text, 'n' number, 'd' date (whole seconds), 'o' object, 'e' Empty, 'z' Null
    double num;
    std::string_view text;
};

// The type of a key removed (its entry a hole until a squeeze takes it out):
// no value has it.
constexpr VarType kHoleType = static_cast<VarType>(0x7FFF);

// Multiply-and-fold mixing of 64-bit words.
[[gnu::always_inline]] inline uint64_t Mix(uint64_t h, uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15u;
    return h ^ (h >> 32);
}

[[gnu::always_inline]] inline uint64_t Load(const char* p, size_t n) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
}

// The bytes of w with the letters A to Z made lower-case (as vbrt::LCase
// makes them), all eight at once: a byte's high bit is set where its low
// seven bits are from 'A' up and not past 'Z' and its own high bit is clear.
[[gnu::always_inline]] inline uint64_t Fold(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = kOnes * 0x80;
    const uint64_t low = w & ~kHigh;
    const uint64_t fromA = low + kOnes * (0x80 - 'A'), pastZ = low + kOnes * (0x80 - 'Z' - 1);
    return w | (fromA & ~pastZ & ~w & kHigh) >> 2;
}

// n bytes at p (up to eight) as a word, folded where F: texts compared
// without case hash and compare their lower-case bytes.
template <bool F>
[[gnu::always_inline]] inline uint64_t Word(const char* p, size_t n) {
    return F ? Fold(Load(p, n)) : Load(p, n);
}
template <bool F>
[[gnu::always_inline]] inline uint64_t Byte(char c) {
    return Word<F>(&c, 1);
}

// The hash of a text, read in place eight bytes at a time; the last one to
// eight bytes as two four-byte pieces (which may overlap) or, under four,
// as three single bytes, so that nothing outside the text is read.
template <bool F>
[[gnu::always_inline]] inline uint64_t HashText(std::string_view t) {
    const char* p = t.data();
    size_t n = t.size();
    uint64_t h = Mix(0x51ED270B27D4A1F3u, n);
    for (; n > 8; p += 8, n -= 8) h = Mix(h, Word<F>(p, 8));
    uint64_t w;
    if (n >= 4)
        w = Word<F>(p, 4) << 32 | Word<F>(p + n - 4, 4);
    else if (n > 0)
        w = Byte<F>(p[0]) << 16 | Byte<F>(p[n / 2]) << 8 | Byte<F>(p[n - 1]);
    else
        w = 0;
    return Mix(h, w);
}

// The hash of a key that is no text: of its number's bits, mixed through in
// full (each bit moving every bit of the hash), as the doubles of whole
// numbers differ in their high bits only and the index takes a hash's low
// bits.
[[gnu::always_inline]] inline size_t BitsHash(char tag, double num) {
    uint64_t h;
    std::memcpy(&h, &num, sizeof h);
    h ^= (static_cast<uint64_t>(static_cast<unsigned char>(tag)) << 56) ^ 0x2545F4914F6CDD1Du;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
    return static_cast<size_t>(h ^ (h >> 31));
}

// The hash of a whole number n as a key: one multiply, its high bits
// folded down onto the low ones the index takes.
[[gnu::always_inline]] inline size_t WholeNumberHash(int64_t n) {
    const uint64_t h = static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15u;
    return static_cast<size_t>(h ^ (h >> 29));
}

// The hash of a number as a key: a whole number's (of an Integer, a Long, or
// a Double of the same number) as WholeNumberHash gives it, any other's of
// its bits.
[[gnu::always_inline]] inline size_t NumberHash(double num) {
    if (num >= -0x1p63 && num < 0x1p63 && num == static_cast<double>(static_cast<int64_t>(num)))
        return WholeNumberHash(static_cast<int64_t>(num));
    return BitsHash('n', num);
}

// Whether the n bytes at p and q are the same (folded where F): up to
// sixteen read in place (two eight-byte pieces, which may overlap; under
// nine as HashText reads them, two four-byte pieces or, under four, three
// single bytes, which then are all of them), more eight at a time (by
// memcmp where not folded).
template <bool F>
[[gnu::always_inline]] inline bool SameBytes(const char* p, const char* q, size_t n) {
    if (n > 16) {
        if (!F) return std::memcmp(p, q, n) == 0;
        const char *pe = p + n - 8, *qe = q + n - 8;
        for (; p < pe; p += 8, q += 8)
            if (Word<F>(p, 8) != Word<F>(q, 8)) return false;
        return Word<F>(pe, 8) == Word<F>(qe, 8);
    }
    if (n > 8) return Word<F>(p, 8) == Word<F>(q, 8) && Word<F>(p + n - 8, 8) == Word<F>(q + n - 8, 8);
    if (n >= 4) return Word<F>(p, 4) == Word<F>(q, 4) && Word<F>(p + n - 4, 4) == Word<F>(q + n - 4, 4);
    return n == 0 ||
        (Byte<F>(p[0]) == Byte<F>(q[0]) && Byte<F>(p[n / 2]) == Byte<F>(q[n / 2]) &&
         Byte<F>(p[n - 1]) == Byte<F>(q[n - 1]));
}

// Whether the text t is the text of key (folded where F), at once where it
// is that very text.
template <bool F>
[[gnu::always_inline]] inline bool SameText(std::string_view t, const Variant& key) {
    if (!key.IsString()) return false;
    const std::string& s = key.str();
    return t.size() == s.size() && (t.data() == s.data() || SameBytes<F>(t.data(), s.data(), s.size()));
}

// Where each key is: the positions of keys by their hash, open addressing
// over a power of two of places, at most half of them used. A place holds
// the low 32 bits of its key's hash and its position + 1 above them (0 for
// a free place), so that a look-up passes keys of other hashes without
// reading them, and a growth or a squeeze places the keys again without
// hashing them.
class KeyIndex {
public:
    static constexpr size_t kNone = SIZE_MAX;
    // The position of the key whose hash is h for which same(position)
    // holds, else none; free: where it is not there, the free place its
    // look-up ended at, where Add may put it.
    template <class Same>
    [[gnu::always_inline]] size_t Find(size_t h, size_t& free, Same same) const {
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            const uint64_t at = first_[i];
            if (at == 0) {
                free = i;
                return kNone;
            }
            if (static_cast<uint32_t>(at) == static_cast<uint32_t>(h) && same(PositionOf(at))) return PositionOf(at);
        }
    }
    // Adds position e (the last of the positions, not there yet), whose
    // key's hash is h: free the place Find gave for it where nothing has
    // changed the places since (none: the place looked for).
    void Add(size_t h, size_t e, size_t free) {
        const uint64_t at = static_cast<uint64_t>(e + 1) << 32 | static_cast<uint32_t>(h);
        if ((e + 1) * 2 > places_.size()) {
            Grow(std::max<size_t>(16, places_.size() * 2));
            Place(at);
        } else if (free != kNone) {
            places_[free] = at;
        } else {
            Place(at);
        }
    }
    // Takes out position e, whose key's hash is h (the positions after it
    // stay as they are): its place freed, the places after it in its run
    // moved back where their hashes let them (so that a look-up never stops
    // short of a key).
    void Erase(size_t h, size_t e) {
        size_t i = h & mask_;
        while (PositionOf(places_[i]) != e) i = (i + 1) & mask_;
        for (size_t j = (i + 1) & mask_; places_[j] != 0; j = (j + 1) & mask_) {
            const size_t home = HomeOf(places_[j]);
            // The key at j stays where its home is after i, up to j (cyclically).
            bool stays = i < j ? home > i && home <= j : home > i || home <= j;
            if (!stays) {
                places_[i] = places_[j];
                i = j;
            }
        }
        places_[i] = 0;
    }
    // Each position p moved to to[p] (the holes taken out: their places
    // are free already).
    void Renumber(const std::vector<uint32_t>& to) {
        for (uint64_t& at : places_)
            if (at != 0) at = static_cast<uint64_t>(to[PositionOf(at)] + 1) << 32 | (at & kLow);
    }
    void Clear() {
        places_.clear();
        first_ = &kNoPlaces;
        mask_ = 0;
    }

private:
    static constexpr uint64_t kLow = 0xFFFFFFFFu;
    std::vector<uint64_t> places_;
    // The places, read by Find: one free place of none of them where there
    // are none (which Add, finding no room, never writes).
    static constexpr uint64_t kNoPlaces = 0;
    const uint64_t* first_ = &kNoPlaces;
    size_t mask_ = 0;
    static size_t PositionOf(uint64_t at) { return static_cast<size_t>(at >> 32) - 1; }
    // Where the hash kept at a place starts its run (the index has under
    // 2^32 places, so its low 32 bits say).
    size_t HomeOf(uint64_t at) const { return static_cast<size_t>(at) & mask_; }
    void Place(uint64_t at) {
        size_t i = HomeOf(at);
        while (places_[i] != 0) i = (i + 1) & mask_;
        places_[i] = at;
    }
    void Grow(size_t n) {
        std::vector<uint64_t> old(n, 0);
        old.swap(places_);
        first_ = places_.data();
        mask_ = n - 1;
        for (uint64_t at : old)
            if (at != 0) Place(at);
    }
};

// The members, numbered for Object::MemberId.
enum Member : int { kItem, kExists, kAdd, kCount, kKeys, kItems, kRemove, kRemoveAll, kCompareMode, kKey };

constexpr struct {
    const char* lower;
    Member id;
} kMembers[] = {{"item", kItem},     {"exists", kExists},
                {"add", kAdd},       {"count", kCount},
                {"keys", kKeys},     {"items", kItems},
                {"remove", kRemove}, {"removeall", kRemoveAll},
                {"key", kKey},       {"comparemode", kCompareMode}};

void Need(const ArgList& a, size_t min, size_t max) {
    if (a.size() < min || a.size() > max) Raise(450);
}

class Dictionary : public DictionaryBase {
public:
    std::string TypeName() const override { return "Dictionary"; }

    Variant Invoke(const MemberName& name, InvokeKind kind, ArgList& args) override {
        return InvokeId(name.lower.empty() ? kItem : MemberId(name.lower), name, kind, args);
    }
    // d(key) = v of a value that is no object (whose default value would
    // run code): a missing key added; the old item ends once the new one is
    // in (its Class_Terminate may end the dictionary itself).
    void SetItem(const Variant& key, Variant&& v) {
        Variant& at = entries_[FindOrAdd(key)].item;
        Variant old(std::move(at));
        at = std::move(v);
    }
    Dictionary() { SetMemberKind(&kDictionaryKind); }
    int MemberId(std::string_view lower) const override {
        for (const auto& m : kMembers)
            if (lower == m.lower) return m.id;
        return -1;
    }

    Variant InvokeId(int id, const MemberName&, InvokeKind kind, ArgList& args) override {
        switch (id) {
        case kItem:
            if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
                Need(args, 2, 2);
                Variant v = *args[1];
                if (kind == InvokeKind::Let && v.IsObject()) v = ScalarOf(v);
                size_t i = FindOrAdd(*args[0]);
                entries_[i].item = std::move(v);
                return {};
            }
            Need(args, 1, 1);
            // Reading a missing key adds it, as scripts rely on.
            return entries_[FindOrAdd(*args[0])].item;
        case kExists: {
            Need(args, 1, 1);
            return Variant::Bool(Find(*args[0]) != KeyIndex::kNone);
        }
        case kAdd:
            Need(args, 2, 2);
            Add(*args[0], *args[1]);
            return {};
        case kCount: return Variant::Long(static_cast<int32_t>(Count()));
        case kKeys: return ArrayOf(&Entry::key);
        case kItems: return ArrayOf(&Entry::item);
        case kRemove:
            Need(args, 1, 1);
            RemoveKey(*args[0]);
            return {};
        case kRemoveAll: {
            Forget();
            // Ended once the dictionary is empty (a Class_Terminate they run
            // may use it).
            std::vector<Entry> entries = std::move(entries_);
            Clear();
            return {};
        }
        case kCompareMode:
            if (kind == InvokeKind::Let) {
                if (Count() != 0) Raise(5);
                int32_t m = ToLong(*args.back());
                if (m < 0) Raise(5);
                textMode_ = m == 1;
                return {};
            }
            return Variant::Long(textMode_ ? 1 : 0);
        case kKey: return Rename(kind, args);
        default: Raise(438);
        }
    }

    void Enumerate(std::vector<Variant>& out) override { out = Live(&Entry::key); }

    // d.Add key, item: a key there raises 457.
    void Add(const Variant& key, const Variant& item) {
        size_t free = KeyIndex::kNone, h;
        if (IsWhole(key)) {
            const int64_t n = key.currencyScaled();
            h = WholeHash(n);
            if (SmallPlace(n) != kNone || FindWhole(n, h, free) != KeyIndex::kNone) Raise(457);
        } else if (LocateOther(key, h, free) != KeyIndex::kNone) {
            Raise(457);
        }
        Append(h, key, item, free);
    }
    // d.Remove key: a key not there raises 32811.
    void RemoveKey(const Variant& key) {
        size_t i = Find(key);
        if (i == KeyIndex::kNone) Raise(32811);
        Remove(i);
    }
    // d.Count.
    size_t Count() const { return entries_.size() - holes_; }

private:
    // A key removed leaves a hole in entries_ (DictionaryBase): its key of
    // kHoleType, its item Empty, so that a Remove moves nothing. The holes
    // are squeezed out once they are half the positions, at the next Add or
    // read of the keys in order (Tidy).
    size_t holes_ = 0;
    KeyIndex index_;
    bool textMode_ = false;
    // Whether a key of a number type other than Integer and Long (a Double,
    // a Boolean ...) has been added since the dictionary was last empty.
    bool otherNumbers_ = false;
    // The text (block) of the look-up that found the key at last_
    // (DictionaryBase) is the key's own block, or one lastKey_ holds, so that
    // it stays that text while it is kept: a look-up of that very text (If
    // d.Exists(k) Then v = d(k)) takes it without hashing.
    Variant lastKey_;

    [[gnu::always_inline]] size_t Recent(const Variant& key) const { return RecentPlace(key); }
    // i found by key's own text (a key's own block, Shared).
    [[gnu::always_inline]] size_t FoundShared(size_t i, const Variant& key) {
        lastText_ = key.block();
        lastWhole_ = kNoWhole;
        return last_ = i;
    }
    // i found or added by key, whose text is held from here (or whose whole
    // number is kept). A key's own text found by its hash (its block noting
    // another dictionary's position, or none) notes this one's again.
    size_t Found(size_t i, const Variant& key) {
        lastWhole_ = kNoWhole;
        if (key.IsString()) {
            if (entries_[i].key.block() == key.block()) NoteAt(key, i);
            lastKey_ = key;
            lastText_ = lastKey_.block();
        } else {
            lastText_ = nullptr;
            if (IsWhole(key)) lastWhole_ = key.currencyScaled();
        }
        return last_ = i;
    }
    [[gnu::always_inline]] static bool IsWhole(const Variant& key) {
        return key.type() == vbInteger || key.type() == vbLong;
    }
    // i found or added by key, a whole number (n).
    [[gnu::always_inline]] size_t FoundWhole(size_t i, const Variant& key) {
        return FoundNumber(i, key.currencyScaled());
    }
    [[gnu::always_inline]] size_t FoundNumber(size_t i, int64_t n) {
        lastText_ = nullptr;
        lastWhole_ = n;
        return last_ = i;
    }
    void Forget() {
        last_ = kNone;
        lastText_ = nullptr;
        lastWhole_ = kNoWhole;
        lastKey_ = Variant();
    }
    // The position of a text key found by the position its block notes, or
    // none.
    [[gnu::always_inline]] size_t Shared(const Variant& key) const {
        const StrBlock* b = key.block();
        return b && IsKeyAt(b, b->keyAt) ? b->keyAt : kNone;
    }
    // The position of key, or none.
    [[gnu::always_inline]] size_t Find(const Variant& key) {
        size_t i = Recent(key);
        if (i != KeyIndex::kNone) return i;
        if (i = Shared(key); i != KeyIndex::kNone) return FoundShared(i, key);
        return FindHashed(key);
    }
    // Whether the key at a position, stored, is k (a text compared without
    // case where the dictionary compares so).
    [[gnu::always_inline]] bool Same(const KeyView& k, const Variant& stored) const {
        if (k.tag == 's') return textMode_ ? SameText<true>(k.text, stored) : SameText<false>(k.text, stored);
        if (stored.IsString()) return false;
        const KeyView s = View(stored);
        return s.tag == k.tag && s.num == k.num;
    }
    // The position of k, whose hash is h, or none (free: where Add may put
    // it, KeyIndex::Find).
    [[gnu::always_inline]] size_t Find(const KeyView& k, size_t h, size_t& free) const {
        return index_.Find(
            h, free, [&](size_t e) __attribute__((always_inline)) { return Same(k, entries_[e].key); });
    }
    // The position of key, no whole number, or none; its hash h and free as
    // Find gives them. A text compared with case is compared as it is.
    [[gnu::always_inline]] size_t LocateOther(const Variant& key, size_t& h, size_t& free) const {
        if (key.IsString() && !textMode_) {
            const std::string_view t = key.str();
            h = static_cast<size_t>(HashText<false>(t));
            return index_.Find(
                h, free, [&](size_t e) __attribute__((always_inline)) { return SameText<false>(t, entries_[e].key); });
        }
        const KeyView k = View(key);
        h = Hash(k);
        return Find(k, h, free);
    }
    [[gnu::always_inline]] size_t Find(const KeyView& k) const {
        size_t free;
        return Find(k, Hash(k), free);
    }
    // The hash of k (a text's folded where the dictionary compares without
    // case).
    [[gnu::always_inline]] size_t Hash(const KeyView& k) const {
        if (k.tag == 'n') return NumberHash(k.num);
        if (k.tag != 's') return BitsHash(k.tag, k.num);
        return static_cast<size_t>(textMode_ ? HashText<true>(k.text) : HashText<false>(k.text));
    }
    // The position of the whole number n as a key, whose hash is h, or none
    // (free as Find gives it): the keys of Integers and Longs compared as
    // they are, in place, and where the dictionary has keys of other
    // number types, those too.
    [[gnu::always_inline]] size_t FindWhole(int64_t n, size_t h, size_t& free) const {
        const size_t i = index_.Find(
            h, free, [&](size_t e) __attribute__((always_inline)) {
                const Variant& stored = entries_[e].key;
                return IsWhole(stored) && stored.currencyScaled() == n;
            });
        if (i != KeyIndex::kNone || !otherNumbers_) [[likely]]
            return i;
        return FindNumber(static_cast<double>(n), h, free);
    }
    [[gnu::noinline]] size_t FindNumber(double n, size_t h, size_t& free) const {
        return Find(KeyView{'n', n, {}}, h, free);
    }
    [[gnu::always_inline]] static size_t WholeHash(int64_t n) { return WholeNumberHash(n); }

public:
    // The position of key, or none, where neither the last look-up nor its
    // text's address finds it.
    // A whole number's is found in place, any other key's (which may need a
    // text made) in a call.
    [[gnu::always_inline]] size_t FindHashed(const Variant& key) {
        if (IsWhole(key)) return FindWhole(key.currencyScaled());
        return FindOther(key);
    }
    // The same for the whole number n as a key.
    [[gnu::always_inline]] size_t FindWhole(int64_t n) {
        if (size_t i = SmallPlace(n); i != KeyIndex::kNone) return FoundNumber(i, n);
        size_t free;
        size_t i = FindWhole(n, WholeHash(n), free);
        return i != KeyIndex::kNone ? FoundNumber(i, n) : i;
    }
    [[gnu::noinline]] size_t FindOther(const Variant& key) {
        if (key.IsString() && !textMode_) {
            // A text compared with case, as it is.
            const std::string_view t = key.str();
            size_t free;
            size_t i = index_.Find(
                static_cast<size_t>(HashText<false>(t)),
                free, [&](size_t e) __attribute__((always_inline)) { return SameText<false>(t, entries_[e].key); });
            return i != KeyIndex::kNone ? Found(i, key) : i;
        }
        size_t i = Find(View(key));
        return i != KeyIndex::kNone ? Found(i, key) : i;
    }
    // d(key) read where neither finds it: the item (a missing key added).
    Variant& ItemHashed(const Variant& key) { return entries_[FindOrAddHashed(key)].item; }

private:
    // The key of a value, its text in place.
    static KeyView View(const Variant& key) {
        switch (key.type()) {
        case vbString: return {'s', 0, key.str()};
        case vbObject: {
            auto p = reinterpret_cast<uintptr_t>(key.object());
            double d;
            static_assert(sizeof d == sizeof p);
            std::memcpy(&d, &p, sizeof d);
            return {'o', d, {}};
        }
        case vbEmpty: return {'e', 0, {}};
        case vbNull: return {'z', 0, {}};
        case vbArray: Raise(13);
        case vbDate: return {'d', std::round(ToDate(key) * 86400.0), {}};
        case vbInteger:
        case vbLong: return {'n', static_cast<double>(key.currencyScaled()), {}};
        default: {
            double d = ToDouble(key);
            return {'n', d == 0 ? 0.0 : d, {}}; // -0 and 0 are one key
        }
        }
    }
    [[gnu::always_inline]] size_t FindOrAdd(const Variant& key) {
        if (size_t i = Recent(key); i != KeyIndex::kNone) return i;
        if (size_t i = Shared(key); i != KeyIndex::kNone) return FoundShared(i, key);
        return FindOrAddHashed(key);
    }
    // The same for FindOrAdd; a key added in a call.
    [[gnu::noinline]] size_t FindOrAddHashed(const Variant& key) {
        if (IsWhole(key)) {
            const int64_t n = key.currencyScaled();
            if (size_t i = SmallPlace(n); i != KeyIndex::kNone) return FoundNumber(i, n);
            const size_t h = WholeHash(n);
            size_t free = KeyIndex::kNone;
            size_t i = FindWhole(n, h, free);
            if (i != KeyIndex::kNone) return FoundNumber(i, n);
            return AddWhole(h, key, free);
        }
        return FindOrAddOther(key);
    }
    [[gnu::noinline]] size_t AddWhole(size_t h, const Variant& key, size_t free) {
        Append(h, key, Variant(), free);
        return FoundWhole(entries_.size() - 1, key);
    }
    [[gnu::noinline]] size_t FindOrAddOther(const Variant& key) {
        size_t h, free = KeyIndex::kNone;
        size_t i = LocateOther(key, h, free);
        if (i != KeyIndex::kNone) return Found(i, key);
        Append(h, key, Variant(), free);
        return Found(entries_.size() - 1, key);
    }
    // key and value added (not there, its hash h: free the place its
    // look-up ended at).
    void Append(size_t h, const Variant& key, const Variant& value, size_t free) {
        if (Tidy()) free = KeyIndex::kNone;
        const size_t e = entries_.size();
        index_.Add(h, e, free);
        entries_.emplace_back(key, value);
        NoteNumber(key);
        NoteSmall(key, e);
        NoteAt(entries_[e].key, e);
    }
    // d.Key(old) = new renames a key; the old key ends once the dictionary
    // is whole again.
    Variant Rename(InvokeKind kind, ArgList& args) {
        if (kind != InvokeKind::Let) Raise(438);
        Need(args, 2, 2);
        size_t i = Find(View(*args[0]));
        if (i == KeyIndex::kNone) Raise(32811);
        if (Find(View(*args[1])) != KeyIndex::kNone) Raise(457);
        Variant old = std::move(entries_[i].key);
        entries_[i].key = *args[1];
        Reindex();
        return {};
    }
    void Reindex() {
        Forget();
        Squeeze();
        index_.Clear();
        for (size_t i = 0; i < entries_.size(); ++i) {
            index_.Add(Hash(View(entries_[i].key)), i, KeyIndex::kNone);
            NoteNumber(entries_[i].key);
        }
        IndexTexts();
        IndexSmall();
    }
    // No keys, no holes (the keys and items that were there ended by the caller).
    void Clear() {
        entries_.clear();
        holes_ = 0;
        otherNumbers_ = false;
        index_.Clear();
        small_.clear();
    }
    // otherNumbers_ set where key is a number neither Integer nor Long.
    void NoteNumber(const Variant& key) {
        if (!IsWhole(key) && !key.IsString() && View(key).tag == 'n') otherNumbers_ = true;
    }
    // key, at position i, put in small_ where it is a whole number it keeps.
    void NoteSmall(const Variant& key, size_t i) {
        if (!IsWhole(key) || key.currencyScaled() < 0) return;
        const auto n = static_cast<size_t>(key.currencyScaled());
        if (n >= small_.size()) {
            if (n >= 2 * entries_.size() + 64) return;
            small_.resize(std::max(n + 1, small_.size() * 2), 0);
        }
        small_[n] = static_cast<uint32_t>(i + 1);
    }
    // The place small_ has for key, null where it keeps none.
    uint32_t* SmallOf(const Variant& key) {
        if (!IsWhole(key) || static_cast<uint64_t>(key.currencyScaled()) >= small_.size()) return nullptr;
        return &small_[static_cast<size_t>(key.currencyScaled())];
    }
    // small_ made again for the keys' positions.
    void IndexSmall() {
        std::fill(small_.begin(), small_.end(), 0);
        for (size_t i = 0; i < entries_.size(); ++i)
            if (uint32_t* at = SmallOf(entries_[i].key)) *at = static_cast<uint32_t>(i + 1);
    }
    // The text keys' blocks noting their positions again.
    void IndexTexts() {
        for (size_t i = 0; i < entries_.size(); ++i) NoteAt(entries_[i].key, i);
    }
    bool IsHole(size_t i) const { return entries_[i].key.type() == kHoleType; }
    // The key at position i taken out. Its key and item end once the
    // dictionary is whole again (a Class_Terminate they run may use it).
    void Remove(size_t i) {
        Forget();
        index_.Erase(Hash(View(entries_[i].key)), i);
        Variant key = std::move(entries_[i].key), value = std::move(entries_[i].item);
        entries_[i].key = Variant::OfWord(kHoleType, 0);
        if (uint32_t* at = SmallOf(key)) *at = 0;
        ++holes_;
        if (holes_ == entries_.size()) Clear();
    }
    // The holes squeezed out where they are half the positions, before a
    // key is added or the keys or items are read in order: a run of
    // Removes moves nothing, and each position the squeeze moves is paid
    // for by a Remove. True where it squeezed them (which moves the keys'
    // places in the index).
    bool Tidy() {
        if (holes_ < 8 || holes_ * 2 < entries_.size()) return false;
        Forget();
        Squeeze();
        return true;
    }
    // The holes taken out: the positions after each move down, the index,
    // the text keys' blocks and small_ noting the new ones (small_ has no
    // place of a key removed, Remove cleared it).
    void Squeeze() {
        if (holes_ == 0) return;
        std::vector<uint32_t> to(entries_.size());
        size_t w = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (IsHole(i)) continue;
            if (w != i) entries_[w] = std::move(entries_[i]);
            to[i] = static_cast<uint32_t>(w);
            const Variant& key = entries_[w].key;
            NoteAt(key, w);
            if (uint32_t* at = SmallOf(key)) *at = static_cast<uint32_t>(w + 1);
            ++w;
        }
        entries_.resize(w);
        holes_ = 0;
        index_.Renumber(to);
    }
    // The keys or the items (part of each entry) without the holes'.
    std::vector<Variant> Live(Variant Entry::*part) {
        Tidy();
        // (made Empty, each then made a copy in place: Empty holds nothing
        // to end)
        std::vector<Variant> out(Count());
        Variant* to = out.data();
        for (const Entry& e : entries_)
            if (e.key.type() != kHoleType) new (to++) Variant(e.*part);
        return out;
    }
    Variant ArrayOf(Variant Entry::*part) {
        Ref<Array> a(new Array);
        a->lbound = {0};
        a->data = Live(part);
        a->count = {static_cast<int32_t>(a->data.size())};
        a->Shaped();
        return Variant::MakeArray(a);
    }
};

} // namespace

Ref<Object> NewDictionary() { return Ref<Object>(new Dictionary); }

extern const char kDictionaryKind = 0;
extern const int kDictionaryExists = kExists;
extern const int kDictionaryItem = kItem;
extern const int kDictionaryAdd = kAdd;
extern const int kDictionaryRemove = kRemove;
extern const int kDictionaryCount = kCount;

int32_t DictionaryCount(const Object& d) { return static_cast<int32_t>(static_cast<const Dictionary&>(d).Count()); }

void DictionaryAdd(Object& d, const Variant& key, const Variant& item) { static_cast<Dictionary&>(d).Add(key, item); }

void DictionaryRemove(Object& d, const Variant& key) { static_cast<Dictionary&>(d).RemoveKey(key); }

bool DictionaryHasHashed(Object& d, const Variant& key) {
    return static_cast<Dictionary&>(d).FindHashed(key) != KeyIndex::kNone;
}

size_t DictionaryPlaceHashed(Object& d, const Variant& key) { return static_cast<Dictionary&>(d).FindHashed(key); }

size_t DictionaryPlaceWhole(Object& d, int64_t n) { return static_cast<Dictionary&>(d).FindWhole(n); }

Variant& DictionaryItemHashed(Object& d, const Variant& key) { return static_cast<Dictionary&>(d).ItemHashed(key); }

void DictionarySetItemLookedUp(Object& d, const Variant& key, Variant&& v) {
    static_cast<Dictionary&>(d).SetItem(key, std::move(v));
}

} // namespace vbscript
