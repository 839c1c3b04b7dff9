#include <vbscript/Dictionary.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <vbrt/Strings.h>

#include "DictionaryBase.h"

namespace vbscript {

// What all dictionaries are as a kind of object (Object::MemberKind), and
// the id of their member Exists (Code.h).
extern const char kDictionaryKind;
extern const int kDictionaryExists;

namespace {

// A key as it is compared: its kind, and its number or its text.
struct KeyView {
    char tag; // 's' text, 'n' number, 'd' date (whole seconds), 'o' object, 'e' Empty, 'z' Null,
        // 'x' (a Key only) the place of a key removed
    double num;
    std::string_view text;
};

// A key as the index keeps it: its text a value sharing the key's own text
// (or, comparing without case, its lower-case text).
struct Key {
    char tag;
    double num;
    Variant text;
    size_t hash;
};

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

// The hash of a text, read in place eight bytes at a time; the last one to
// eight bytes as two four-byte pieces (which may overlap) or, under four,
// as three single bytes, so that nothing outside the text is read.
[[gnu::always_inline]] inline uint64_t HashText(std::string_view t) {
    const char* p = t.data();
    size_t n = t.size();
    uint64_t h = Mix(0x51ED270B27D4A1F3u, n);
    for (; n > 8; p += 8, n -= 8) h = Mix(h, Load(p, 8));
    uint64_t w;
    if (n >= 4)
        w = Load(p, 4) << 32 | Load(p + n - 4, 4);
    else if (n > 0)
        w = static_cast<uint64_t>(static_cast<unsigned char>(p[0])) << 16 |
            static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 | static_cast<unsigned char>(p[n - 1]);
    else
        w = 0;
    return Mix(h, w);
}

// The hash of a key that is no text: of its number's bits, mixed through in
// full (each bit moving every bit of the hash), as the doubles of whole
// numbers differ in their high bits only and the index takes a hash's low
// bits.
[[gnu::always_inline]] inline size_t NumberHash(char tag, double num) {
    uint64_t h;
    std::memcpy(&h, &num, sizeof h);
    h ^= (static_cast<uint64_t>(static_cast<unsigned char>(tag)) << 56) ^ 0x2545F4914F6CDD1Du;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
    return static_cast<size_t>(h ^ (h >> 31));
}

// The hash of a key: of its text, or of its number.
size_t HashOf(const KeyView& k) {
    if (k.tag == 's') return static_cast<size_t>(HashText(k.text));
    return NumberHash(k.tag, k.num);
}

// Whether the n bytes at p and q are the same: up to sixteen read in place
// (two eight-byte pieces, which may overlap; under nine as HashText reads
// them, two four-byte pieces or, under four, three single bytes, which then
// are all of them), more by memcmp.
[[gnu::always_inline]] inline bool SameBytes(const char* p, const char* q, size_t n) {
    if (n > 16) return std::memcmp(p, q, n) == 0;
    if (n > 8) return Load(p, 8) == Load(q, 8) && Load(p + n - 8, 8) == Load(q + n - 8, 8);
    if (n >= 4) return Load(p, 4) == Load(q, 4) && Load(p + n - 4, 4) == Load(q + n - 4, 4);
    return n == 0 || (p[0] == q[0] && p[n / 2] == q[n / 2] && p[n - 1] == q[n - 1]);
}

// Texts compared by bytes, at once where they are the same text.
[[gnu::always_inline]] inline bool Same(const KeyView& a, const Key& b) {
    if (a.tag != b.tag) return false;
    if (a.tag != 's') return a.num == b.num;
    const std::string& t = b.text.str();
    return a.text.size() == t.size() && (a.text.data() == t.data() || SameBytes(a.text.data(), t.data(), t.size()));
}

// Where each key is: the positions of keys by their hash, open addressing
// over a power of two of places, at most half of them used.
class KeyIndex {
public:
    static constexpr size_t kNone = SIZE_MAX;
    size_t Find(const KeyView& k) const { return Find(k, HashOf(k)); }
    // The same with k's hash h, found before.
    [[gnu::always_inline]] size_t Find(const KeyView& k, size_t h) const {
        size_t free;
        return Find(k, h, free);
    }
    // The same, and where k is not there the free place its look-up ended
    // at (none where there are no places yet), which is where Add puts it.
    [[gnu::always_inline]] size_t Find(const KeyView& k, size_t h, size_t& free) const {
        free = kNone;
        if (places_.empty()) return kNone;
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            uint32_t at = places_[i];
            if (at == 0) {
                free = i;
                return kNone;
            }
            size_t e = at - 1;
            if (keys_[e].hash == h && Same(k, keys_[e])) return e;
        }
    }
    // Adds k, whose hash is h, as the next position (not there yet): key
    // its value, whose text k's is where it is not a copy; free the place
    // Find gave for it where nothing has changed the places since (none:
    // the place looked for).
    void Add(const KeyView& k, const Variant& key) { Add(k, HashOf(k), key, kNone); }
    void Add(const KeyView& k, size_t h, const Variant& key, size_t free) {
        Variant text;
        if (k.tag == 's') text = key.IsString() && key.str().data() == k.text.data() ? key : Variant::String(k.text);
        keys_.push_back(Key{k.tag, k.num, std::move(text), h});
        if (keys_.size() * 2 > places_.size())
            Rehash(std::max<size_t>(16, places_.size() * 2));
        else if (free != kNone)
            places_[free] = static_cast<uint32_t>(keys_.size());
        else
            Place(keys_.size() - 1);
    }
    // Takes out the key at position e, which is left a hole (the positions
    // after it stay as they are): its place freed, the places after it in
    // its run moved back where their hashes let them (so that a look-up
    // never stops short of a key).
    void Erase(size_t e) {
        size_t i = keys_[e].hash & mask_;
        while (places_[i] != e + 1) i = (i + 1) & mask_;
        for (size_t j = (i + 1) & mask_; places_[j] != 0; j = (j + 1) & mask_) {
            size_t home = keys_[places_[j] - 1].hash & mask_;
            // The key at j stays where its home is after i, up to j (cyclically).
            bool stays = i < j ? home > i && home <= j : home > i || home <= j;
            if (!stays) {
                places_[i] = places_[j];
                i = j;
            }
        }
        places_[i] = 0;
        keys_[e] = Key{'x', 0, Variant(), 0};
    }
    bool IsHole(size_t e) const { return keys_[e].tag == 'x'; }
    // The holes taken out, the keys after each moving down (as the
    // dictionary's own keys and items do).
    void Squeeze() {
        keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [](const Key& k) { return k.tag == 'x'; }), keys_.end());
        Rehash(places_.size());
    }
    void Clear() {
        keys_.clear();
        places_.clear();
    }

private:
    std::vector<Key> keys_;
    std::vector<uint32_t> places_; // position + 1, 0 for a free place
    size_t mask_ = 0;
    void Place(size_t e) {
        size_t i = keys_[e].hash & mask_;
        while (places_[i] != 0) i = (i + 1) & mask_;
        places_[i] = static_cast<uint32_t>(e + 1);
    }
    void Rehash(size_t n) {
        places_.assign(n, 0);
        mask_ = n - 1;
        for (size_t e = 0; e < keys_.size(); ++e)
            if (keys_[e].tag != 'x') Place(e);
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
        Variant& at = values_[FindOrAdd(key)];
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
                values_[i] = std::move(v);
                return {};
            }
            Need(args, 1, 1);
            // Reading a missing key adds it, as scripts rely on.
            return values_[FindOrAdd(*args[0])];
        case kExists: {
            Need(args, 1, 1);
            return Variant::Bool(Find(*args[0]) != KeyIndex::kNone);
        }
        case kAdd:
            Need(args, 2, 2);
            Add(*args[0], *args[1]);
            return {};
        case kCount: return Variant::Long(static_cast<int32_t>(Count()));
        case kKeys: return ArrayOf(keys_);
        case kItems: return ArrayOf(values_);
        case kRemove:
            Need(args, 1, 1);
            RemoveKey(*args[0]);
            return {};
        case kRemoveAll: {
            Forget();
            // Ended once the dictionary is empty (a Class_Terminate they run
            // may use it).
            std::vector<Variant> keys = std::move(keys_), values = std::move(values_);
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

    void Enumerate(std::vector<Variant>& out) override { out = Live(keys_); }

    // d.Add key, item: a key there raises 457.
    void Add(const Variant& key, const Variant& item) {
        std::string buf;
        KeyView k = View(key, buf);
        size_t h = HashOf(k), free;
        if (index_.Find(k, h, free) != KeyIndex::kNone) Raise(457);
        Append(k, h, key, item, free);
    }
    // d.Remove key: a key not there raises 32811.
    void RemoveKey(const Variant& key) {
        size_t i = Find(key);
        if (i == KeyIndex::kNone) Raise(32811);
        Remove(i);
    }

private:
    // A key removed leaves a hole in keys_ and values_ (DictionaryBase):
    // Empty in both, IsHole in the index, so that a Remove moves nothing.
    // The holes are squeezed out once they are half the positions, at the
    // next Add or read of the keys in order (Tidy).
    size_t holes_ = 0;
    KeyIndex index_;
    bool textMode_ = false;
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
            if (keys_[i].block() == key.block()) NoteAt(key, i);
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
        // (its key as View makes it, without a text)
        const KeyView k{'n', static_cast<double>(n), {}};
        size_t i = index_.Find(k, NumberHash('n', k.num));
        return i != KeyIndex::kNone ? FoundNumber(i, n) : i;
    }
    [[gnu::noinline]] size_t FindOther(const Variant& key) {
        if (key.IsString() && !textMode_) {
            // A text compared with case, as it is (View's own case, without a text made).
            const KeyView k{'s', 0, key.str()};
            size_t i = index_.Find(k, static_cast<size_t>(HashText(k.text)));
            return i != KeyIndex::kNone ? Found(i, key) : i;
        }
        std::string buf;
        size_t i = index_.Find(View(key, buf));
        return i != KeyIndex::kNone ? Found(i, key) : i;
    }
    // d(key) read where neither finds it: the item (a missing key added).
    Variant& ItemHashed(const Variant& key) { return values_[FindOrAddHashed(key)]; }

private:
    // The key of a value, its text in place where it needs no change (buf
    // holds it otherwise).
    KeyView View(const Variant& key, std::string& buf) const {
        switch (key.type()) {
        case vbString:
            if (!textMode_) return {'s', 0, key.str()};
            buf = vbrt::LCase(key.str());
            return {'s', 0, buf};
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
            if (size_t i = SmallPlace(key.currencyScaled()); i != KeyIndex::kNone) return FoundWhole(i, key);
            const KeyView k{'n', static_cast<double>(key.currencyScaled()), {}};
            const size_t h = NumberHash('n', k.num);
            size_t free;
            size_t i = index_.Find(k, h, free);
            if (i != KeyIndex::kNone) return FoundWhole(i, key);
            return AddWhole(k, h, key, free);
        }
        return FindOrAddOther(key);
    }
    [[gnu::noinline]] size_t AddWhole(const KeyView& k, size_t h, const Variant& key, size_t free) {
        Append(k, h, key, Variant(), free);
        return FoundWhole(keys_.size() - 1, key);
    }
    [[gnu::noinline]] size_t FindOrAddOther(const Variant& key) {
        std::string buf;
        KeyView k = View(key, buf);
        size_t h = HashOf(k), free;
        size_t i = index_.Find(k, h, free);
        if (i != KeyIndex::kNone) return Found(i, key);
        Append(k, h, key, Variant(), free);
        return Found(keys_.size() - 1, key);
    }
    // key and value added (k, whose hash is h, not there: free the place
    // its look-up ended at).
    void Append(const KeyView& k, size_t h, const Variant& key, const Variant& value, size_t free) {
        if (Tidy()) free = KeyIndex::kNone;
        index_.Add(k, h, key, free);
        keys_.push_back(key);
        values_.push_back(value);
        NoteSmall(key, keys_.size() - 1);
        NoteAt(keys_.back(), keys_.size() - 1);
    }
    // d.Key(old) = new renames a key.
    Variant Rename(InvokeKind kind, ArgList& args) {
        if (kind != InvokeKind::Let) Raise(438);
        Need(args, 2, 2);
        std::string buf, nbuf;
        size_t i = index_.Find(View(*args[0], buf));
        if (i == KeyIndex::kNone) Raise(32811);
        if (index_.Find(View(*args[1], nbuf)) != KeyIndex::kNone) Raise(457);
        keys_[i] = *args[1];
        Reindex();
        return {};
    }
    void Reindex() {
        Forget();
        Squeeze();
        index_.Clear();
        std::string buf;
        for (size_t i = 0; i < keys_.size(); ++i) index_.Add(View(keys_[i], buf), keys_[i]);
        IndexTexts();
        IndexSmall();
    }
    // No keys, no holes (the keys and items that were there ended by the caller).
    void Clear() {
        keys_.clear();
        values_.clear();
        holes_ = 0;
        index_.Clear();
        small_.clear();
    }
    // key, at position i, put in small_ where it is a whole number it keeps.
    void NoteSmall(const Variant& key, size_t i) {
        if (!IsWhole(key) || key.currencyScaled() < 0) return;
        const auto n = static_cast<size_t>(key.currencyScaled());
        if (n >= small_.size()) {
            if (n >= 2 * keys_.size() + 64) return;
            small_.resize(std::max(n + 1, small_.size() * 2), 0);
        }
        small_[n] = static_cast<uint32_t>(i + 1);
    }
    // small_ made again for the keys' positions.
    void IndexSmall() {
        std::fill(small_.begin(), small_.end(), 0);
        for (size_t i = 0; i < keys_.size(); ++i)
            if (IsWhole(keys_[i]) && static_cast<uint64_t>(keys_[i].currencyScaled()) < small_.size())
                small_[static_cast<size_t>(keys_[i].currencyScaled())] = static_cast<uint32_t>(i + 1);
    }
    // The text keys' blocks noting their positions again.
    void IndexTexts() {
        for (size_t i = 0; i < keys_.size(); ++i) NoteAt(keys_[i], i);
    }
    size_t Count() const { return keys_.size() - holes_; }
    // The key at position i taken out. Its key and item end once the
    // dictionary is whole again (a Class_Terminate they run may use it).
    void Remove(size_t i) {
        Forget();
        Variant key = std::move(keys_[i]), value = std::move(values_[i]);
        if (IsWhole(key) && static_cast<uint64_t>(key.currencyScaled()) < small_.size())
            small_[static_cast<size_t>(key.currencyScaled())] = 0;
        index_.Erase(i);
        ++holes_;
        if (holes_ == keys_.size()) Clear();
    }
    // The holes squeezed out where they are half the positions, before a
    // key is added or the keys or items are read in order: a run of
    // Removes moves nothing, and each position the squeeze moves is paid
    // for by a Remove. True where it squeezed them (which places the keys
    // in the index again).
    bool Tidy() {
        if (holes_ < 8 || holes_ * 2 < keys_.size()) return false;
        Forget();
        Squeeze();
        return true;
    }
    // The holes taken out: the positions after each move down, the text
    // keys' blocks and small_ noting the new ones (small_ has no place of a
    // key removed, Remove cleared it).
    void Squeeze() {
        if (holes_ == 0) return;
        size_t w = 0;
        for (size_t i = 0; i < keys_.size(); ++i) {
            if (index_.IsHole(i)) continue;
            if (w != i) {
                keys_[w] = std::move(keys_[i]);
                values_[w] = std::move(values_[i]);
            }
            const Variant& key = keys_[w];
            NoteAt(key, w);
            if (IsWhole(key) && static_cast<uint64_t>(key.currencyScaled()) < small_.size())
                small_[static_cast<size_t>(key.currencyScaled())] = static_cast<uint32_t>(w + 1);
            ++w;
        }
        keys_.resize(w);
        values_.resize(w);
        holes_ = 0;
        index_.Squeeze();
    }
    // items (keys_ or values_) without the holes' places.
    std::vector<Variant> Live(const std::vector<Variant>& items) {
        Tidy();
        if (holes_ == 0) return items;
        std::vector<Variant> out;
        out.reserve(Count());
        for (size_t i = 0; i < items.size(); ++i)
            if (!index_.IsHole(i)) out.push_back(items[i]);
        return out;
    }
    Variant ArrayOf(const std::vector<Variant>& items) {
        Ref<Array> a(new Array);
        a->lbound = {0};
        a->data = Live(items);
        a->count = {static_cast<int32_t>(a->data.size())};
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
