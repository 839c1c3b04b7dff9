#include <vbscript/Variant.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Text.h"
#include <vbrt/Convert.h>
#include <vbrt/Dates.h>

namespace vbscript {

// ---------------------------------------------------------------- objects

Variant Object::Invoke(const MemberName&, InvokeKind, ArgList&) { Raise(438); }

// The id is ignored here: the member is looked up by its name through Invoke.
Variant Object::InvokeId(int, const MemberName& name, InvokeKind kind, ArgList& args) {
    return Invoke(name, kind, args);
}

void Object::Enumerate(std::vector<Variant>&) { Raise(451); }

// refs and pins are left out of the list, since the holders of the source are not holders of the
// copy; whoever makes a copy calls AddRef on it.
Array::Array(const Array& o)
    : lbound(o.lbound), count(o.count), data(o.data), fixed(o.fixed), lbound1(o.lbound1), count1(o.count1) {}

// The holder that drops the last reference deletes the array, so a caller must not touch it
// afterwards unless it knows of another reference.
void Array::Release() {
    if (--refs == 0) delete this;
}

// The first index varies fastest. With counts 3 and 4 and lower bounds 0, index (1, 2) gives 1 + 2
// * 3 = 7.
size_t Array::Offset(const std::vector<int32_t>& idx) const {
    // An array without dimensions (Dim a(), Erase) has no element to name.
    if (idx.size() != count.size() || data.empty()) Raise(9);
    size_t off = 0, mul = 1;
    for (size_t d = 0; d < idx.size(); ++d) {
        int64_t i = static_cast<int64_t>(idx[d]) - lbound[d];
        // Each index is checked in its own dimension, not just the final offset: with counts 3 and
        // 4, (3, 0) would otherwise land on offset 3, the element (0, 1). The subtraction is done
        // in 64 bits, so extreme bounds cannot wrap.
        if (i < 0 || i >= count[d]) Raise(9);
        off += static_cast<size_t>(i) * mul;
        mul *= static_cast<size_t>(count[d]);
    }
    return off;
}

// The copy comes back with one reference, which belongs to the caller.
Array* Variant::PinnedCopy(const Array& a) {
    Array* copy = new Array(a);
    copy->AddRef();
    return copy;
}

// References that are pins do not count as other holders: with refs 3 and pins 2 the array is
// written in place, with refs 2 and pins 0 it is copied first. The Variant must hold an array.
Array& Variant::mutableArray() {
    if (n_.a->refs - n_.a->pins > 1) {
        Array* copy = new Array(*n_.a);
        copy->AddRef();
        n_.a->Release();
        n_.a = copy;
    }
    return *n_.a;
}

// ---------------------------------------------------------------- text

namespace {

// Freed string blocks of this thread, reused by the next texts it makes;
// and the blocks of the one-byte texts it has made, each made at its first
// use. The pool holds a reference of each of those, so that a text holding
// one always shares it (and copies it before a write), and it is never
// recycled while the thread runs; at its end the pool gives them up, and a
// block still held elsewhere ends with its last holder, as any block does.
struct StrPool {
    // Together the two limits bound what a thread keeps idle: 256 blocks of at most 256
    // characters, about 64 KB of text.
    static constexpr size_t kKeep = 256;
    static constexpr size_t kLargest = 256; // blocks holding more are freed
    StrBlock* items[kKeep];
    // items[0] to items[n - 1] are the free blocks; the last one put in is the first one taken
    // out.
    size_t n = 0;
    StrBlock* bytes[256] = {};
    ~StrPool() {
        // These go first, while alive is still true: a block that Release passes to Recycle lands
        // in items and is deleted by the loop that follows.
        for (StrBlock* b : bytes)
            if (b) b->Release();
        while (n > 0) delete items[--n];
        // From here on Reuse, OfByte and Recycle keep off the pool, so texts that end later in the
        // thread's shutdown are simply deleted.
        alive = false;
    }
    // Kept outside the pool object because it must still be readable after the pool's destructor
    // has run; a plain bool has no destructor of its own.
    static thread_local bool alive;
};
thread_local bool StrPool::alive = true;
thread_local StrPool strPool;

// A block comes back with one reference and its former text still in it, so the caller must set
// the text. Null means the pool has none to give, and the caller allocates.
StrBlock* Reuse() {
    if (StrPool::alive && strPool.n > 0) {
        StrBlock* b = strPool.items[--strPool.n];
        b->refs = 1;
        return b;
    }
    return nullptr;
}

} // namespace

StrBlock* StrBlock::OfByte(unsigned char c) {
    // (once the thread's pool has ended: a block of its own)
    if (!StrPool::alive) [[unlikely]]
        return new StrBlock{std::string(1, static_cast<char>(c))};
    StrBlock*& b = strPool.bytes[c];
    if (!b) [[unlikely]]
        b = new StrBlock{std::string(1, static_cast<char>(c))};
    // This reference is the caller's and comes on top of the pool's, so refs is at least 2 while a
    // text holds the block, and mutableStr copies it instead of changing the shared byte.
    ++b->refs;
    return b;
}

namespace {

// The text of a reused block made s. The block keeps the text it last held:
// one at least as long is cut to s's length and written over, one shorter
// emptied and s appended.
[[gnu::always_inline]] inline void Refill(std::string& t, std::string_view s) {
    // Cutting a text writes no filler, whereas growing it by resize would write zeros and then the
    // bytes over them; clear and append write the bytes once. s must not view t itself.
    if (s.size() <= t.size()) {
        t.resize(s.size());
        text::CopyBytes(t.data(), s.data(), s.size());
    } else {
        t.clear();
        t.append(s.data(), s.size());
    }
}

} // namespace

// The argument is not emptied in every case: a text that fits the reused block is copied, so the
// block keeps its own buffer, and a longer one is moved in.
StrBlock* StrBlock::Make(std::string&& s) {
    if (StrBlock* b = Reuse()) {
        if (s.size() <= b->s.capacity())
            Refill(b->s, s);
        else
            b->s = std::move(s);
        return b;
    }
    return new StrBlock{std::move(s)};
}

// s must view a text that still has a holder, since a block already recycled may be the very one
// refilled here.
StrBlock* StrBlock::Make(std::string_view s) {
    if (StrBlock* b = Reuse()) {
        Refill(b->s, s);
        return b;
    }
    return new StrBlock{std::string(s)};
}

// The contents are not defined for the caller: a new block holds zeros, a reused one may still
// show bytes of its former text. All n bytes have to be written before the text is read.
StrBlock* StrBlock::OfLength(size_t n) {
    if (StrBlock* b = Reuse()) {
        b->s.resize(n);
        return b;
    }
    return new StrBlock{std::string(n, '\0')};
}

// For a block with no holder left. Capacity is tested rather than length, because a short text can
// sit in a large buffer, and that buffer is what the pool would keep alive.
void StrBlock::Recycle(StrBlock* b) {
    if (StrPool::alive && strPool.n < StrPool::kKeep && b->s.capacity() <= StrPool::kLargest) {
        strPool.items[strPool.n++] = b;
        return;
    }
    delete b;
}

// One string for the whole program, so that a reference to it stays valid after the call.
const std::string& Variant::EmptyText() {
    static const std::string empty;
    return empty;
}

// The copy is made before the old block is released, as it reads from that block. The Variant must
// hold a text.
std::string& Variant::mutableStr() {
    if (n_.s->refs > 1) {
        StrBlock* copy = StrBlock::Make(std::string_view(n_.s->s));
        n_.s->Release();
        n_.s = copy;
    }
    return n_.s->s;
}

bool Variant::IsNumericType() const {
    switch (t_) {
    case vbEmpty:
    case vbInteger:
    case vbLong:
    case vbSingle:
    case vbDouble:
    case vbCurrency:
    case vbDate:
    case vbBoolean:
    case vbByte: return true;
    default: return false;
    }
}

// ------------------------------------------------------------ conversions

Variant ScalarOf(const Variant& v) {
    if (v.type() != vbObject) return v;
    // An object variable set to Nothing has no default member to ask: 91.
    if (!v.object()) Raise(91);
    ArgList none;
    // The empty name asks the object for its default member.
    Variant r = v.object()->Invoke(MemberName{"", ""}, InvokeKind::Get, none);
    // Only one step is taken, so the result is never an object, and the conversions that call
    // themselves with it go no deeper.
    if (r.type() == vbObject) Raise(438);
    return r;
}

namespace {

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
double RoundEven(double d) { return vbrt::roundHalfEven(d); }

double StringToDouble(const std::string& s) {
    double d;
    if (!text::ParseNumber(s, d)) Raise(13);
    return d;
}

} // namespace

// The common path to a number for the other conversions. Null raises 94 here, so callers that give
// Null a meaning must test for it beforehand.
double ToDouble(const Variant& v) {
    switch (v.type()) {
    case vbEmpty: return 0;
    case vbNull: Raise(94);
    case vbInteger: return v.integerValue();
    case vbLong: return v.longValue();
    case vbSingle: return v.singleValue();
    case vbDouble:
    case vbDate: return v.doubleValue();
    // Currency is kept as a whole number of ten-thousandths: 12345 stands for 1.2345.
    case vbCurrency: return static_cast<double>(v.currencyScaled()) / 10000.0;
    case vbBoolean: return v.boolValue() ? -1 : 0;
    case vbByte: return v.byteValue();
    case vbString: return StringToDouble(v.str());
    case vbObject: return ToDouble(ScalarOf(v));
    default: Raise(13);
    }
}

// Types that always fit are returned directly; everything else goes through a Double and is
// rounded.
int32_t ToLong(const Variant& v) {
    switch (v.type()) {
    case vbInteger: return v.integerValue();
    case vbLong: return v.longValue();
    case vbBoolean: return v.boolValue() ? -1 : 0;
    case vbByte: return v.byteValue();
    case vbEmpty: return 0;
    default: break;
    }
    double d = RoundEven(ToDouble(v));
    // The range is tested after rounding: 2147483647.4 fits, 2147483647.5 becomes 2147483648 and
    // raises 6. Written as a negated test so that NaN, for which both comparisons are false,
    // raises too instead of reaching the cast.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) Raise(6);
    return static_cast<int32_t>(d);
}

int16_t ToInteger(const Variant& v) {
    if (v.type() == vbInteger) return v.integerValue();
    // A Long is whole already and needs no rounding, only the range test.
    double d = v.type() == vbLong ? v.longValue() : RoundEven(ToDouble(v));
    if (!(d >= -32768.0 && d <= 32767.0)) Raise(6);
    return static_cast<int16_t>(d);
}

uint8_t ToByte(const Variant& v) {
    double d = RoundEven(ToDouble(v));
    // Rounding comes first, so 255.4 gives 255 and 255.5 raises 6. True raises 6 as well, as it
    // converts to -1.
    if (!(d >= 0 && d <= 255)) Raise(6);
    return static_cast<uint8_t>(d);
}

int64_t ToCurrencyScaled(const Variant& v) {
    if (v.type() == vbCurrency) return v.currencyScaled();
    double d = RoundEven(ToDouble(v) * 10000.0);
    // The upper bound is excluded because the constant, as a Double, is 2^63, one more than an
    // int64_t can hold; the lower bound, -2^63, fits.
    if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) Raise(6);
    return static_cast<int64_t>(d);
}

bool ToBool(const Variant& v) {
    switch (v.type()) {
    case vbBoolean: return v.boolValue();
    case vbString: {
        // The truth words are tried before the number reading. Any other text must be a number,
        // and any number but zero is True, "0.1" included.
        if (text::IEquals(v.str(), "true") || text::IEquals(v.str(), "#true#")) return true;
        if (text::IEquals(v.str(), "false") || text::IEquals(v.str(), "#false#")) return false;
        double d;
        if (!text::ParseNumber(v.str(), d)) Raise(13);
        return d != 0;
    }
    default: return ToDouble(v) != 0;
    }
}

double ToDate(const Variant& v) {
    switch (v.type()) {
    case vbDate: return v.doubleValue();
    case vbString: {
        double d;
        // The date reading comes first; a text it refuses may still be a number, which is then
        // taken as the date's serial and must lie in the valid range.
        if (text::ParseDate(v.str(), d)) return d;
        if (!text::ParseNumber(v.str(), d)) Raise(13);
        if (!vbrt::isValidDate(d)) Raise(6);
        return d;
    }
    default: {
        double d = ToDouble(v);
        if (!vbrt::isValidDate(d)) Raise(6);
        return d;
    }
    }
}

// Empty gives an empty text, but Null raises 94; Binary and DisplayString test for Null before
// they call.
std::string ToString(const Variant& v) {
    switch (v.type()) {
    case vbEmpty: return {};
    case vbNull: Raise(94);
    case vbString: return v.str();
    case vbInteger:
    case vbLong: {
        // Room for the longest case, "-2147483648" with 11 characters. WholeText returns a view
        // into this buffer, so the string is built before the buffer goes.
        char buf[12];
        return std::string(text::WholeText(v.type() == vbInteger ? v.integerValue() : v.longValue(), buf));
    }
    case vbByte: return std::to_string(v.byteValue());
    case vbBoolean: return v.boolValue() ? "True" : "False";
    case vbDouble: return text::DoubleText(v.doubleValue());
    case vbSingle: return text::SingleText(v.singleValue());
    case vbCurrency: return text::CurrencyText(v.currencyScaled());
    case vbDate: return text::DateText(v.doubleValue());
    case vbError: return "Error " + std::to_string(v.longValue());
    case vbObject: return ToString(ScalarOf(v));
    default: Raise(13);
    }
}

std::string DisplayString(const Variant& v) {
    if (v.IsNull()) return "Null";
    return ToString(v);
}

// Brings an operand to a type Arith can rank. Empty and Boolean become Integers, so True + True is
// the Integer -2; a text always becomes a Double, even "1". Numbers, Dates and Null pass
// unchanged.
Variant ToNumber(const Variant& v) {
    switch (v.type()) {
    case vbEmpty: return Variant::Integer(0);
    case vbBoolean: return Variant::Integer(v.boolValue() ? -1 : 0);
    case vbString: return Variant::Double(StringToDouble(v.str()));
    case vbObject: return ToNumber(ScalarOf(v));
    case vbArray: Raise(13);
    default: return v;
    }
}

std::string TypeNameOf(const Variant& v) {
    switch (v.type()) {
    case vbEmpty: return "Empty";
    case vbNull: return "Null";
    case vbInteger: return "Integer";
    case vbLong: return "Long";
    case vbSingle: return "Single";
    case vbDouble: return "Double";
    case vbCurrency: return "Currency";
    case vbDate: return "Date";
    case vbString: return "String";
    case vbBoolean: return "Boolean";
    case vbByte: return "Byte";
    case vbError: return "Error";
    case vbArray: return "Variant()";
    case vbObject: return v.object() ? v.object()->TypeName() : "Nothing";
    default: return "Unknown";
    }
}

// An array reports the array flag joined with its element type, Variant.
int VarTypeOf(const Variant& v) {
    if (v.type() == vbArray) return vbArray | vbVariant;
    return v.type();
}

// ------------------------------------------------------------- operators

namespace {

// Numeric rank for result types of + - *.
enum Rank { rByte, rInteger, rLong, rSingle, rDouble, rCurrency, rDate };

// The order of the ranks matters: Arith takes ranks up to rLong as whole numbers and gives the
// larger of two to FromInt64.
Rank RankOf(const Variant& v) {
    switch (v.type()) {
    case vbByte: return rByte;
    case vbInteger: return rInteger;
    case vbLong: return rLong;
    case vbSingle: return rSingle;
    case vbDouble: return rDouble;
    case vbCurrency: return rCurrency;
    case vbDate: return rDate;
    default: return rDouble;
    }
}

// rank is the narrowest type allowed, and a result that does not fit moves up instead of raising:
// Bytes 200 + 100 give the Integer 300, Integers 32767 + 1 the Long 32768, and Longs 2147483647 +
// 1 a Double.
Variant FromInt64(int64_t r, Rank rank) {
    if (rank == rByte && r >= 0 && r <= 255) return Variant::Byte(static_cast<uint8_t>(r));
    if (rank <= rInteger && r >= -32768 && r <= 32767) return Variant::Integer(static_cast<int16_t>(r));
    if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
        return Variant::Long(static_cast<int32_t>(r));
    return Variant::Double(static_cast<double>(r));
}

// For Byte, Integer and Long only; any other type would be read as if it were a Long.
int64_t IntOf(const Variant& v) {
    switch (v.type()) {
    case vbByte: return v.byteValue();
    case vbInteger: return v.integerValue();
    default: return v.longValue();
    }
}

Variant DateResult(double d) {
    if (!vbrt::isValidDate(d)) Raise(6);
    return Variant::Date(d);
}

Variant Arith(BinOp op, const Variant& a0, const Variant& b0) {
    Variant a = ToNumber(a0), b = ToNumber(b0);
    Rank ra = RankOf(a), rb = RankOf(b);
    if (ra <= rLong && rb <= rLong) {
        // 64 bits hold every result of two Longs: the largest product is 2^62.
        int64_t x = IntOf(a), y = IntOf(b), r;
        switch (op) {
        case BinOp::Add: r = x + y; break;
        case BinOp::Sub: r = x - y; break;
        default: r = x * y; break;
        }
        return FromInt64(r, std::max(ra, rb));
    }
    // Sums and differences with a Date stay Dates, one Date minus another included; a product
    // falls through and becomes a Double.
    if ((ra == rDate || rb == rDate) && op != BinOp::Mul) {
        double r = op == BinOp::Add ? ToDouble(a) + ToDouble(b) : ToDouble(a) - ToDouble(b);
        return DateResult(r);
    }
    // Currency holds only against Currency and whole numbers. With a Single or Double operand, and
    // so with a text, the result is worked out as a Double below.
    if ((ra == rCurrency || rb == rCurrency) && ra != rDouble && rb != rDouble && ra != rSingle && rb != rSingle &&
        ra != rDate && rb != rDate) {
        int64_t x = ToCurrencyScaled(a), y = ToCurrencyScaled(b);
        if (op == BinOp::Mul) {
            // Both factors carry the scale of 10000, so the product carries it twice and is
            // divided once: 1.5 * 2 is 15000 * 20000 / 10000 = 30000, that is 3.
            long double r = static_cast<long double>(x) * static_cast<long double>(y) / 10000.0L;
            long double rr = std::nearbyint(r);
            if (!(rr >= -9.2233720368547758e18L && rr < 9.2233720368547758e18L)) Raise(6);
            return Variant::CurrencyScaled(static_cast<int64_t>(rr));
        }
        int64_t r;
        if (__builtin_add_overflow(x, op == BinOp::Add ? y : -y, &r)) Raise(6);
        return Variant::CurrencyScaled(r);
    }
    double x = ToDouble(a), y = ToDouble(b), r;
    switch (op) {
    case BinOp::Add: r = x + y; break;
    case BinOp::Sub: r = x - y; break;
    default: r = x * y; break;
    }
    // A Single survives only beside a Single, Integer or Byte; beside a Long the result is a
    // Double.
    bool single = (ra == rSingle || rb == rSingle) && ra != rDouble && rb != rDouble && ra != rLong && rb != rLong &&
        ra != rCurrency && rb != rCurrency && ra != rDate && rb != rDate;
    if (single) {
        // A result too large for a Single is kept as a Double instead of raising 6.
        if (std::isfinite(r) && std::fabs(r) <= std::numeric_limits<float>::max())
            return Variant::Single(static_cast<float>(r));
    }
    if (!std::isfinite(r)) Raise(6);
    return Variant::Double(r);
}

// The types whose whole-number and bitwise results start as an Integer rather than a Long.
bool SmallInt(const Variant& v) {
    switch (v.type()) {
    case vbByte:
    case vbInteger:
    case vbBoolean:
    case vbEmpty: return true;
    default: return false;
    }
}

// Operand of \ Mod And Or ...: a Long (halves to even); strings read as numbers.
int32_t LongOperand(const Variant& v) {
    // ToLong would hand these words to the number reading, so they are given their values, -1 and
    // 0, here.
    if (v.type() == vbString) {
        if (text::IEquals(v.str(), "true")) return -1;
        if (text::IEquals(v.str(), "false")) return 0;
    }
    return ToLong(v);
}

Variant IntResult(int64_t r, const Variant& a, const Variant& b) {
    if (a.type() == vbByte && b.type() == vbByte) return FromInt64(r, rByte);
    if (SmallInt(a) && SmallInt(b)) return FromInt64(r, rInteger);
    // A Long, or (the lowest Long divided by -1) a Double, as computed in place.
    return FromInt64(r, rLong);
}

int CompareNumbers(double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); }

int CompareText(const std::string& x, const std::string& y, bool textCompare) {
    if (!textCompare) {
        // Reduced to -1, 0 or 1 because Order may return other values: "c" against "a" gives 2,
        // which callers of Compare take to mean Null.
        int c = text::Order(x, y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        // Folded byte by byte; the casts matter because tolower is not defined for negative values
        // other than EOF.
        int cx = std::tolower(static_cast<unsigned char>(x[i])), cy = std::tolower(static_cast<unsigned char>(y[i]));
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    // When one text begins with the other, the shorter sorts first.
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

Variant Logical(BinOp op, const Variant& a0, const Variant& b0) {
    Variant a = a0.IsObject() ? ScalarOf(a0) : a0;
    Variant b = b0.IsObject() ? ScalarOf(b0) : b0;
    bool an = a.IsNull(), bn = b.IsNull();
    if (an || bn) {
        // Null takes part as "unknown": the result is known only where the
        // other operand decides it.
        const Variant& other = an ? b : a;
        if (an && bn) return Variant::Null();
        switch (op) {
        case BinOp::And:
            // False And anything is False, so Null does not matter; in the same way a number 0
            // gives 0. The other operand is passed twice to IntResult so that it alone sets the
            // type.
            if (other.type() == vbBoolean) return other.boolValue() ? Variant::Null() : Variant::Bool(false);
            if (LongOperand(other) == 0) return IntResult(0, other, other);
            return Variant::Null();
        case BinOp::Or:
            // True, or a number with all bits set (-1), decides an Or whatever the other side is.
            if (other.type() == vbBoolean) return other.boolValue() ? Variant::Bool(true) : Variant::Null();
            if (LongOperand(other) == -1) return IntResult(-1, other, other);
            return Variant::Null();
        case BinOp::Imp:
            // x Imp y is (Not x) Or y, so a true right side or a false left side decides it. Each
            // side therefore needs its own test.
            if (an) { // Null Imp x
                if (other.type() == vbBoolean) return other.boolValue() ? Variant::Bool(true) : Variant::Null();
                if (LongOperand(other) == -1) return IntResult(-1, other, other);
                return Variant::Null();
            }
            // x Imp Null
            if (other.type() == vbBoolean) return other.boolValue() ? Variant::Null() : Variant::Bool(true);
            if (LongOperand(other) == 0) return IntResult(-1, other, other);
            return Variant::Null();
        // Xor and Eqv depend on both operands, so one Null always makes them Null.
        default: return Variant::Null();
        }
    }
    // Only two Booleans give a Boolean; a mixed pair is combined bit by bit, so True And 2 is -1
    // And 2 = 2.
    if (a.type() == vbBoolean && b.type() == vbBoolean) {
        bool x = a.boolValue(), y = b.boolValue(), r = false;
        switch (op) {
        case BinOp::And: r = x && y; break;
        case BinOp::Or: r = x || y; break;
        case BinOp::Xor: r = x != y; break;
        case BinOp::Eqv: r = x == y; break;
        default: r = !x || y; break;
        }
        return Variant::Bool(r);
    }
    int32_t x = LongOperand(a), y = LongOperand(b), r = 0;
    switch (op) {
    case BinOp::And: r = x & y; break;
    case BinOp::Or: r = x | y; break;
    case BinOp::Xor: r = x ^ y; break;
    case BinOp::Eqv: r = ~(x ^ y); break;
    default: r = ~x | y; break;
    }
    // The cast keeps the low eight bits: Bytes 5 Eqv 5 give ~0, which becomes 255.
    if (a.type() == vbByte && b.type() == vbByte) return Variant::Byte(static_cast<uint8_t>(r));
    // Nothing is lost in this cast: with small operands the upper 16 bits merely repeat the sign
    // bit of the lower half.
    if (SmallInt(a) && SmallInt(b)) return Variant::Integer(static_cast<int16_t>(r));
    return Variant::Long(r);
}

} // namespace

// Gives -1, 0 or 1, or 2 when either side is Null. Callers must test for 2 before they look at the
// sign, since 2 would pass as greater.
int Compare(const Variant& a0, const Variant& b0, bool textCompare) {
    // (two texts, the pair Select Case over texts compares: at once)
    if (a0.IsString() && b0.IsString()) return CompareText(a0.str(), b0.str(), textCompare);
    // Pointers let plain operands be used where they are; only an object's default value needs a
    // temporary.
    const Variant* pa = &a0;
    const Variant* pb = &b0;
    Variant ta, tb;
    if (a0.IsObject()) {
        ta = ScalarOf(a0);
        pa = &ta;
    }
    if (b0.IsObject()) {
        tb = ScalarOf(b0);
        pb = &tb;
    }
    const Variant& a = *pa;
    const Variant& b = *pb;
    if (a.IsNull() || b.IsNull()) return 2;
    if (a.IsArray() || b.IsArray()) Raise(13);
    if (a.IsString() && b.IsString()) return CompareText(a.str(), b.str(), textCompare);
    if (a.IsString() || b.IsString()) {
        const Variant& s = a.IsString() ? a : b;
        const Variant& n = a.IsString() ? b : a;
        // For "10" against 5 the numbers are compared as (5, 10), giving -1, and the sign turns
        // that into 1.
        int sign = a.IsString() ? -1 : 1; // result is for (n, s); flip when s is on the left
        // Against a text, Empty counts as the empty text and not as 0.
        if (n.IsEmpty()) return CompareText(a.IsString() ? a.str() : "", b.IsString() ? b.str() : "", textCompare);
        double d;
        if (text::ParseNumber(s.str(), d)) return sign * CompareNumbers(ToDouble(n), d);
        return sign * -1; // a number sorts before text ("true" = True is False)
    }
    // Relies on the order of the type codes: Empty, Null, Integer and Long come first. Empty
    // counts as 0.
    if (a.type() <= vbLong && b.type() <= vbLong && a.type() != vbNull && b.type() != vbNull) {
        int64_t x = a.type() == vbInteger ? a.integerValue() : a.type() == vbLong ? a.longValue() : 0;
        int64_t y = b.type() == vbInteger ? b.integerValue() : b.type() == vbLong ? b.longValue() : 0;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.type() == vbSingle || b.type() == vbSingle) {
        // A Single takes part at its own precision: CSng(0.1) = 0.1.
        return CompareNumbers(static_cast<float>(ToDouble(a)), static_cast<float>(ToDouble(b)));
    }
    if (a.type() == vbCurrency && b.type() == vbCurrency) {
        // The scaled integers are compared directly, as large amounts could become equal when
        // rounded to a Double.
        return a.currencyScaled() < b.currencyScaled() ? -1 : (a.currencyScaled() > b.currencyScaled() ? 1 : 0);
    }
    return CompareNumbers(ToDouble(a), ToDouble(b));
}

// Concat, the comparisons and the logical operators have their own rules for Null, so they come
// before the general test that turns a Null operand into a Null result.
Variant Binary(BinOp op, const Variant& a, const Variant& b) {
    switch (op) {
    case BinOp::Concat: {
        // Only two Nulls give Null; a single one counts as an empty text, so "a" & Null is "a".
        if (a.IsNull() && b.IsNull()) return Variant::Null();
        std::string r = a.IsNull() ? std::string() : ToString(a);
        r += b.IsNull() ? std::string() : ToString(b);
        return Variant::String(std::move(r));
    }
    case BinOp::Eq:
    case BinOp::Ne:
    case BinOp::Lt:
    case BinOp::Gt:
    case BinOp::Le:
    case BinOp::Ge: {
        int c = Compare(a, b);
        if (c == 2) return Variant::Null();
        bool r = false;
        switch (op) {
        case BinOp::Eq: r = c == 0; break;
        case BinOp::Ne: r = c != 0; break;
        case BinOp::Lt: r = c < 0; break;
        case BinOp::Gt: r = c > 0; break;
        case BinOp::Le: r = c <= 0; break;
        default: r = c >= 0; break;
        }
        return Variant::Bool(r);
    }
    case BinOp::And:
    case BinOp::Or:
    case BinOp::Xor:
    case BinOp::Eqv:
    case BinOp::Imp: return Logical(op, a, b);
    default: break;
    }
    if (a.IsNull() || b.IsNull()) {
        if (a.IsArray() || b.IsArray()) Raise(13);
        return Variant::Null();
    }
    switch (op) {
    case BinOp::Add:
        // Two texts are joined, so "1" + "2" is "12", while "1" + 2 goes to Arith and gives the
        // Double 3.
        if (a.IsString() && b.IsString()) return Variant::String(a.str() + b.str());
        if ((a.IsString() && b.IsEmpty()) || (a.IsEmpty() && b.IsString()))
            return Variant::String(a.IsString() ? a.str() : b.str());
        return Arith(op, a, b);
    case BinOp::Sub:
    case BinOp::Mul: return Arith(op, a, b);
    case BinOp::Div: {
        // The right operand is converted first, so its error is the one raised if both fail.
        double y = ToDouble(b), x = ToDouble(a);
        // Zero divided by zero is an overflow (6); any other number divided by zero is 11.
        if (y == 0) Raise(x == 0 ? 6 : 11);
        double r = x / y;
        if (!std::isfinite(r)) Raise(6);
        return Variant::Double(r);
    }
    case BinOp::IntDiv:
    case BinOp::Mod: {
        // Operands are rounded before dividing, so 7.5 Mod 2 is 8 Mod 2 = 0. In 64 bits the lowest
        // Long divided by -1 has a result. Division cuts toward zero, and Mod takes the sign of
        // the left operand: -7 Mod 3 is -1.
        int64_t x = LongOperand(a), y = LongOperand(b);
        if (y == 0) Raise(11);
        int64_t r = op == BinOp::IntDiv ? x / y : x % y;
        return IntResult(r, a, b);
    }
    case BinOp::Pow: {
        double x = ToDouble(a), y = ToDouble(b);
        if (x == 0 && y < 0) Raise(5);
        double r = std::pow(x, y);
        // Tested before the finite check, which NaN would fail too: a negative base with a
        // fractional exponent is error 5, a result too large is 6.
        if (std::isnan(r)) Raise(5);
        if (!std::isfinite(r)) Raise(6);
        return Variant::Double(r);
    }
    default: Raise(51);
    }
}

Variant Negate(const Variant& a0) {
    if (a0.IsNull()) return a0;
    Variant a = ToNumber(a0);
    switch (a.type()) {
    // A Byte has no negative values, so the result is an Integer: 200 gives -200.
    case vbByte: return Variant::Integer(static_cast<int16_t>(-a.byteValue()));
    case vbInteger:
        // The lowest Integer has no positive counterpart in its type and moves up to Long; the
        // lowest Long moves up to Double in the same way.
        if (a.integerValue() == -32768) return Variant::Long(32768);
        return Variant::Integer(static_cast<int16_t>(-a.integerValue()));
    case vbLong:
        if (a.longValue() == std::numeric_limits<int32_t>::min()) return Variant::Double(2147483648.0);
        return Variant::Long(-a.longValue());
    case vbSingle: return Variant::Single(-a.singleValue());
    case vbCurrency: return Variant::CurrencyScaled(-a.currencyScaled());
    case vbDate: return Variant::Date(-a.doubleValue());
    default: return Variant::Double(-ToDouble(a));
    }
}

Variant Not(const Variant& a0) {
    Variant a = a0.IsObject() ? ScalarOf(a0) : a0;
    switch (a.type()) {
    case vbNull: return a;
    case vbBoolean: return Variant::Bool(!a.boolValue());
    // Empty counts as the Integer 0, whose bits inverted are -1.
    case vbEmpty: return Variant::Integer(-1);
    // The complement is cut back to eight bits: Not 5 is 250.
    case vbByte: return Variant::Byte(static_cast<uint8_t>(~a.byteValue()));
    case vbInteger: return Variant::Integer(static_cast<int16_t>(~a.integerValue()));
    case vbString:
        // A number's text is negated as a Long; a truth value's text, in
        // either spelling ("True", "#TRUE#"), as a Boolean.
        if (text::IEquals(a.str(), "true") || text::IEquals(a.str(), "#true#")) return Variant::Bool(false);
        if (text::IEquals(a.str(), "false") || text::IEquals(a.str(), "#false#")) return Variant::Bool(true);
        return Variant::Long(~ToLong(a));
    // Other numbers are rounded to a Long first: Not 2.5 is Not 2 = -3.
    default: return Variant::Long(~ToLong(a));
    }
}

// Null counts as false here, where ToBool would raise 94.
bool Truthy(const Variant& v) {
    switch (v.type()) {
    case vbBoolean: return v.boolValue();
    case vbNull: return false;
    case vbEmpty: return false;
    case vbInteger: return v.integerValue() != 0;
    case vbLong: return v.longValue() != 0;
    // The default value is fetched before ToBool, which would otherwise send an object straight to
    // the number reading and miss a text such as "True".
    default: return ToBool(v.IsObject() ? ScalarOf(v) : v);
    }
}

} // namespace vbscript
