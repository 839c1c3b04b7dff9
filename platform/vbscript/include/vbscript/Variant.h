// The value type of the script language: a tagged variant with the VBScript
// subtypes, reference-counted objects and arrays with value semantics.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbscript {

enum VarType : uint16_t {
    vbEmpty = 0,
    vbNull = 1,
    vbInteger = 2,
    vbLong = 3,
    vbSingle = 4,
    vbDouble = 5,
    vbCurrency = 6,
    vbDate = 7,
    vbString = 8,
    vbObject = 9,
    vbError = 10,
    vbBoolean = 11,
    vbVariant = 12,
    vbByte = 17,
    vbArray = 8192
};

// A run-time or syntax error with the language's number and text. Line and
// column are 1-based; 0 means "not known yet" and is filled in by the
// statement that raised it.
class ScriptError : public std::exception {
public:
    explicit ScriptError(int32_t number, std::string description = {}, std::string source = {});
    const char* what() const noexcept override { return description.c_str(); }

    int32_t number;
    std::string description;
    std::string source;
    int line = 0;
    int column = 0;
    bool keepHelp = false; // Err.Raise: the help file and context stay set
};

// The standard text for an error number ("Type mismatch" for 13 ...).
std::string ErrorText(int32_t number);

[[noreturn]] void Raise(int32_t number);

// Ends the script from inside (WScript.Quit): not caught by On Error.
struct ScriptQuit {
    int code;
};

class Variant;
class Object;

// Intrusive reference to an object: the last release runs the object's
// OnFinalRelease (where script classes run Class_Terminate).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    Ref(const Ref& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    Ref(const Ref<U>& o) : p_(o.get()) {
        if (p_) p_->AddRef();
    }
    ~Ref() { reset(); }
    Ref& operator=(const Ref& o) {
        if (o.p_) o.p_->AddRef();
        T* old = p_;
        p_ = o.p_;
        if (old) old->Release();
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            T* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            if (old) old->Release();
        }
        return *this;
    }
    void reset() {
        T* old = p_;
        p_ = nullptr;
        if (old) old->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

template <class T, class... A>
Ref<T> MakeRef(A&&... a) {
    return Ref<T>(new T(std::forward<A>(a)...));
}

enum class InvokeKind { Get, Method, Let, Set };

// Arguments of a call: each points at the caller's variable (by reference)
// or at a temporary. A callee that assigns through one writes back.
// Holds a few pointers without allocating.
class ArgList {
public:
    ArgList() = default;
    ArgList(std::initializer_list<Variant*> l) {
        for (Variant* p : l) push_back(p);
    }
    ArgList(const ArgList& o) { *this = o; }
    ArgList& operator=(const ArgList& o) {
        if (this == &o) return *this;
        clear();
        for (size_t i = 0; i < o.size(); ++i) push_back(o[i]);
        return *this;
    }
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    Variant* operator[](size_t i) const { return n_ <= kInline ? in_[i] : heap_[i]; }
    Variant*& operator[](size_t i) { return n_ <= kInline ? in_[i] : heap_[i]; }
    Variant* back() const { return (*this)[n_ - 1]; }
    void clear() {
        n_ = 0;
        heap_.clear();
    }
    [[gnu::always_inline]] void push_back(Variant* p) {
        if (n_ < kInline) {
            in_[n_++] = p;
            return;
        }
        PushMore(p);
    }
    void resize(size_t n) {
        while (n_ < n) push_back(nullptr);
        if (n < n_) {
            if (n_ > kInline && n <= kInline) std::copy(heap_.begin(), heap_.begin() + static_cast<long>(n), in_);
            if (n_ > kInline) heap_.resize(n > kInline ? n : 0);
            n_ = n;
        }
    }
    Variant* const* begin() const { return n_ <= kInline ? in_ : heap_.data(); }
    Variant* const* end() const { return begin() + n_; }

private:
    void PushMore(Variant* p) {
        if (n_ == kInline) heap_.assign(in_, in_ + kInline);
        heap_.push_back(p);
        ++n_;
    }
    static constexpr size_t kInline = 6;
    Variant* in_[kInline]; // the first n_ are set
    size_t n_ = 0;
    std::vector<Variant*> heap_;
};

// A member name as written and lower-cased.
struct MemberName {
    std::string_view text;
    std::string_view lower;
};

class Object {
public:
    virtual ~Object() = default;
    void AddRef() { ++refs_; }
    void Release() {
        if (--refs_ == 0) OnFinalRelease();
    }
    int RefCount() const { return refs_; }

    virtual std::string TypeName() const = 0;
    // Calls a member. An empty name is the default member. For Let and Set the
    // last argument is the value assigned. Throws ScriptError (438 when the
    // object has no such member).
    virtual Variant Invoke(const MemberName& name, InvokeKind kind, ArgList& args);
    // Members found once for each kind of object: a call site keeps the id
    // MemberId gave for a name while the object's MemberKind is the one it
    // was found for, and calls InvokeId with it. A kind of null (the
    // default) finds names at each call; an id below 0 is no member kept.
    // The kind is a field (read without a call at each member call), set by
    // the object's constructor (SetMemberKind).
    const void* MemberKind() const { return memberKind_; }
    virtual int MemberId(std::string_view /*lower*/) const { return -1; }
    virtual Variant InvokeId(int id, const MemberName& name, InvokeKind kind, ArgList& args);
    // For Each support: fills out with the items, or throws 451.
    virtual void Enumerate(std::vector<Variant>& out);

protected:
    virtual void OnFinalRelease() { delete this; }
    void SetMemberKind(const void* kind) { memberKind_ = kind; }
    int refs_ = 0;

private:
    const void* memberKind_ = nullptr;
};

struct Array {
    std::vector<int32_t> lbound; // per dimension, always 0 from scripts
    std::vector<int32_t> count; // elements per dimension
    std::vector<Variant> data; // first index varies fastest
    bool fixed = false; // declared with bounds by Dim: ReDim refused
    int locks = 0; // For Each in progress: ReDim and Erase refused
    int pins = 0; // references held for by-reference elements
    // An array of one dimension: its lower bound and count again, beside
    // the rest, so that a read at one index checks one word (count1 0 for
    // any other array, and for one whose maker did not call Shaped: such an
    // array takes the paths that read lbound and count).
    int32_t lbound1 = 0;
    uint32_t count1 = 0;
    // lbound1 and count1 set from lbound and count, once they are final.
    void Shaped() {
        const bool one = count.size() == 1 && count[0] > 0;
        lbound1 = one ? lbound[0] : 0;
        count1 = one ? static_cast<uint32_t>(count[0]) : 0;
    }
    size_t Offset(const std::vector<int32_t>& idx) const; // throws 9

    Array() = default;
    Array(const Array& o); // out of line: copies Variants, declared below
    Array& operator=(const Array&) = delete;
    void AddRef() { ++refs; }
    void Release(); // out of line: deletes the array with the last reference
    int refs = 0;
};

// The text of a string variant: shared between copies and unshared before a
// write (mutableStr). Blocks are kept for reuse by the thread that frees them,
// so that making a short text in a loop does not allocate.
struct StrBlock {
    std::string s;
    int refs = 1;
    // Where this text is a key of a dictionary: its position there, as the
    // dictionary that added or found it last noted it (in what would be the
    // block's padding). Only a hint: a dictionary takes it where its own
    // key at that position is this very block, so a stale one (a block
    // reused, a key removed or in another dictionary) finds nothing.
    mutable uint32_t keyAt = 0;
    static StrBlock* Make(std::string&& s);
    static StrBlock* Make(std::string_view s);
    // A block of a text of n bytes, each to be written before the text is
    // read (what they hold is left from the block's last use).
    static StrBlock* OfLength(size_t n);
    // The block of the one-byte text c, shared by every such text of this
    // thread (the thread's pool holds a reference of it, so it is never
    // unshared: a write copies it first).
    static StrBlock* OfByte(unsigned char c);
    void Release() {
        if (--refs == 0) Recycle(this);
    }
    static void Recycle(StrBlock* b);
};
static_assert(sizeof(StrBlock) == sizeof(std::string) + 8, "keyAt takes the padding after refs");

// The numbers share one word, written whole (little-endian: the narrow
// members are its low bytes).
static_assert(std::endian::native == std::endian::little);

class Variant {
public:
    Variant() { n_.cy = 0; }
    Variant(const Variant& o) : t_(o.t_), n_(o.n_) {
        if (Heavy(t_)) ShareHeavy(t_, n_);
    }
    Variant(Variant&& o) noexcept : t_(o.t_), n_(o.n_) { o.t_ = vbEmpty; }
    [[gnu::always_inline]] Variant& operator=(const Variant& o) {
        // o is read before this is dropped: assigning a variant to itself
        // keeps its value.
        VarType t = o.t_;
        auto n = o.n_;
        if (Heavy(t)) ShareHeavy(t, n);
        if (Heavy(t_)) DropHeavy();
        t_ = t;
        n_ = n;
        return *this;
    }
    [[gnu::always_inline]] Variant& operator=(Variant&& o) noexcept {
        if (this == &o) return *this;
        if (Heavy(t_)) DropHeavy();
        t_ = o.t_;
        n_ = o.n_;
        o.t_ = vbEmpty;
        return *this;
    }
    [[gnu::always_inline]] ~Variant() {
        if (Heavy(t_)) DropHeavy();
    }

    static Variant Null() {
        Variant v;
        v.t_ = vbNull;
        return v;
    }
    static Variant Integer(int16_t x) {
        Variant v;
        v.t_ = vbInteger;
        v.n_.cy = x; // the whole word at once: a later 8-byte read of it forwards
        return v;
    }
    static Variant Long(int32_t x) {
        Variant v;
        v.t_ = vbLong;
        v.n_.cy = x;
        return v;
    }
    static Variant Single(float x) {
        Variant v;
        v.t_ = vbSingle;
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        v.n_.cy = bits;
        return v;
    }
    static Variant Double(double x) {
        Variant v;
        v.t_ = vbDouble;
        v.n_.d = x;
        return v;
    }
    // Currency holds the value times 10000.
    static Variant CurrencyScaled(int64_t x) {
        Variant v;
        v.t_ = vbCurrency;
        v.n_.cy = x;
        return v;
    }
    static Variant Date(double x) {
        Variant v;
        v.t_ = vbDate;
        v.n_.d = x;
        return v;
    }
    // An Integer, Long, Double or Boolean from its word as a Variant keeps
    // it: the value sign-extended, a Double's bits, 0 or 1.
    static Variant OfWord(VarType t, int64_t word) {
        Variant v;
        v.t_ = t;
        v.n_.cy = word;
        return v;
    }
    static Variant Bool(bool x) {
        Variant v;
        v.t_ = vbBoolean;
        v.n_.cy = x ? 1 : 0;
        return v;
    }
    static Variant Byte(uint8_t x) {
        Variant v;
        v.t_ = vbByte;
        v.n_.cy = x;
        return v;
    }
    static Variant Error(int32_t x) {
        Variant v;
        v.t_ = vbError;
        v.n_.cy = x;
        return v;
    }
    static Variant String(std::string&& s) {
        Variant v;
        v.n_.s = StrBlock::Make(std::move(s));
        v.t_ = vbString;
        return v;
    }
    static Variant String(const std::string& s) { return String(std::string_view(s)); }
    static Variant String(std::string_view s) {
        Variant v;
        v.n_.s = StrBlock::Make(s);
        v.t_ = vbString;
        return v;
    }
    static Variant String(const char* s) { return String(std::string_view(s)); }
    // A text of n bytes in a block of its own, whose bytes the caller writes
    // (mutableStr) before anything reads them.
    static Variant StringOfLength(size_t n) {
        Variant v;
        v.n_.s = StrBlock::OfLength(n);
        v.t_ = vbString;
        return v;
    }
    // A text of the one byte c, in the shared block for it (no new block).
    static Variant OneByte(unsigned char c) {
        Variant v;
        v.n_.s = StrBlock::OfByte(c);
        v.t_ = vbString;
        return v;
    }
    static Variant Obj(Ref<Object> o) {
        Variant v;
        v.t_ = vbObject;
        v.n_.o = o.get();
        if (v.n_.o) v.n_.o->AddRef();
        return v;
    }
    // A copy of o, an object variant (Nothing among them), made without
    // looking at its type again.
    [[gnu::always_inline]] static Variant ObjectOf(const Variant& o) {
        Variant v;
        v.t_ = vbObject;
        v.n_.o = o.n_.o;
        if (v.n_.o) v.n_.o->AddRef();
        return v;
    }
    // o, an object variant, assigned as operator= assigns it (the old value
    // dropped before the new one is in), without looking at o's type again.
    [[gnu::always_inline]] Variant& AssignObject(const Variant& o) {
        Object* p = o.n_.o;
        if (p) p->AddRef();
        if (Heavy(t_)) DropHeavy();
        t_ = vbObject;
        n_.o = p;
        return *this;
    }
    static Variant Nothing() {
        Variant v;
        v.t_ = vbObject;
        v.n_.o = nullptr;
        return v;
    }
    static Variant MakeArray(Ref<Array> a) {
        Variant v;
        v.t_ = vbArray;
        v.n_.a = a.get();
        v.n_.a->AddRef();
        return v;
    }

    VarType type() const { return t_; }
    bool IsEmpty() const { return t_ == vbEmpty; }
    bool IsNull() const { return t_ == vbNull; }
    bool IsObject() const { return t_ == vbObject; }
    bool IsArray() const { return t_ == vbArray; }
    bool IsString() const { return t_ == vbString; }
    bool IsNumericType() const; // Integer, Long, Single, Double, Currency, Byte, Boolean, Date, Empty

    int16_t integerValue() const { return n_.i; }
    int32_t longValue() const { return n_.l; }
    float singleValue() const { return n_.f; }
    double doubleValue() const { return n_.d; }
    int64_t currencyScaled() const { return n_.cy; }
    bool boolValue() const { return n_.b; }
    uint8_t byteValue() const { return n_.by; }
    // The text of a string variant; an empty text for any other.
    const std::string& str() const { return t_ == vbString ? n_.s->s : EmptyText(); }
    // The block of a string variant's text (which its copies share); null
    // for any other.
    const StrBlock* block() const { return t_ == vbString ? n_.s : nullptr; }
    // The text for writing (a string variant only): unshared first.
    std::string& mutableStr();
    Object* object() const { return t_ == vbObject ? n_.o : nullptr; }
    Ref<Object> objectRef() const { return Ref<Object>(object()); }
    Array* array() const { return t_ == vbArray ? n_.a : nullptr; }
    // The array for writing: unshared first, so that copies keep their values.
    Array& mutableArray();

    void Clear() { *this = Variant(); }

private:
    static const std::string& EmptyText();
    // (the types below String, the numbers among them, are told by one compare)
    [[gnu::always_inline]] static bool Heavy(VarType t) { return t >= vbString && (t <= vbObject || t == vbArray); }
    // n, a copy of a heavy value of type t, made a value of its own: one
    // count more of its text block, object or array. An array with elements
    // bound by reference to a running call (pinned) is copied at once
    // instead: shared, the next store into either variable would unshare the
    // one it stores into and leave the references bound to the other's
    // elements.
    template <class N>
    [[gnu::always_inline]] static void ShareHeavy(VarType t, N& n) {
        if (t == vbString)
            ++n.s->refs;
        else if (t == vbObject) {
            if (n.o) n.o->AddRef();
        } else if (n.a->pins == 0) [[likely]]
            n.a->AddRef();
        else
            n.a = PinnedCopy(*n.a);
    }
    static Array* PinnedCopy(const Array& a); // the copy, its one count taken
    void DropHeavy() {
        VarType t = t_;
        t_ = vbEmpty;
        if (t == vbString)
            n_.s->Release();
        else if (t == vbObject) {
            if (n_.o) n_.o->Release();
        } else
            n_.a->Release();
    }

    VarType t_ = vbEmpty;
    union {
        int16_t i;
        int32_t l;
        float f;
        double d;
        int64_t cy;
        bool b;
        uint8_t by;
        Object* o;
        Array* a;
        StrBlock* s;
    } n_;
};

// ---- conversions (raise 13 Type mismatch, 6 Overflow, 94 Invalid use of Null)

// The value of a variant with objects replaced by their default member.
Variant ScalarOf(const Variant& v);

double ToDouble(const Variant& v);
int32_t ToLong(const Variant& v); // halves to even, overflow 6
int16_t ToInteger(const Variant& v); // halves to even, overflow 6
uint8_t ToByte(const Variant& v);
bool ToBool(const Variant& v);
std::string ToString(const Variant& v); // Empty -> "", Null -> error 94
int64_t ToCurrencyScaled(const Variant& v);
double ToDate(const Variant& v);
Variant ToNumber(const Variant& v); // a numeric variant for arithmetic

// Text of a value as Eval's callers see it: Null gives "Null", arrays and
// objects raise 13, everything else as CStr.
std::string DisplayString(const Variant& v);

std::string TypeNameOf(const Variant& v);
int VarTypeOf(const Variant& v);

// ---- operators (Null propagation, VBScript's result types)

enum class BinOp : uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Pow,
    Concat,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or,
    Xor,
    Eqv,
    Imp
};

Variant Binary(BinOp op, const Variant& a, const Variant& b);
Variant Negate(const Variant& a);
Variant Not(const Variant& a);
// -1, 0, 1 for a < b, a = b, a > b; text compared by bytes or without case.
// Null operands give 2 (the caller then yields Null).
int Compare(const Variant& a, const Variant& b, bool textCompare = false);
// The comparison for Select Case and Filter: true when equal.
bool Truthy(const Variant& v); // condition of If/While: Null counts as False

} // namespace vbscript
