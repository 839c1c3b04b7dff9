// The number paths of the built-ins over texts and arrays at a compiled
// body's call sites (NumCode.h: TextBuiltinFor): Len, Asc and AscW of a
// text, InStr of two texts, UBound and LBound of an array. Each reads its
// arguments where they are (a variable, a literal, an element of an array
// at an index that is a number), so that no text is copied and no code
// runs; wherever the built-in would convert a value, give Null or raise,
// the path gives none and the call is made as usual.
#include <cstdint>
#include <string_view>

#include "Code.h"
#include "NumCode.h"
#include "NumOps.h"
#include "Text.h"

namespace vbscript {

namespace {

constexpr FastR kNone{0, 0};

// An Integer's or a Long's number, false for any other value.
[[gnu::always_inline]] inline bool WholeOf(const FastR& f, int64_t& v) {
    if ((f.t & ~1) != 2) return false; // vbInteger 2, vbLong 3
    v = f.v;
    return true;
}

// The element of one index that a's node reads (an element of a local
// array, or of the array a name holds), at an index that is a number within
// the array's bounds; null for any other (the general read raises what it
// raises then).
[[gnu::noinline]] const Variant* ElementInPlace(CodeRunner& r, Interp& in, const CodeExpr& a) {
    if (a.argCount != 1) return nullptr;
    const CodeExpr& ix = *a.argp[0];
    if (!ix.ifn) return nullptr;
    const Variant* var;
    if (a.kind == CodeExpr::Elem)
        var = in.frame->slots[a.slot];
    else if (!(var = in.Holds(a.stamp) ? a.var : NameNodeVar(in, a)))
        return nullptr; // a procedure, a property ...
    if (!var->IsArray()) return nullptr;
    const Array& arr = *var->array();
    if (arr.count.size() != 1) return nullptr;
    int64_t at;
    if (!WholeOf(ix.ifn(r, ix), at)) return nullptr;
    const auto i = static_cast<uint64_t>(at - arr.lbound[0]);
    if (i >= static_cast<uint64_t>(arr.count[0])) return nullptr;
    return &arr.data[static_cast<size_t>(i)];
}

// The value of a's node where it is, when reading it runs no code: a slot,
// a literal, a name of a plain variable, an element as ElementInPlace
// reads it; null for any other.
[[gnu::always_inline]] inline const Variant* InPlace(CodeRunner& r, Interp& in, const CodeExpr& a) {
    switch (a.kind) {
    case CodeExpr::Slot: return in.frame->slots[a.slot];
    case CodeExpr::Lit: return a.lit;
    case CodeExpr::Name: return in.Holds(a.stamp) ? a.var : NameNodeVar(in, a);
    case CodeExpr::Elem:
    case CodeExpr::Call: return ElementInPlace(r, in, a);
    default: return nullptr;
    }
}

// The text a's value is as the built-ins read it without converting: a
// text's own, or none for Empty; false for any other value.
[[gnu::always_inline]] inline bool TextIn(CodeRunner& r, Interp& in, const CodeExpr& a, std::string_view& s) {
    const Variant* v = InPlace(r, in, a);
    if (!v) return false;
    if (v->IsString()) {
        s = v->str();
        return true;
    }
    if (v->IsEmpty()) {
        s = {};
        return true;
    }
    return false;
}

FastR LenNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    std::string_view s;
    if (!StillBuiltin(in, n) || !TextIn(r, in, *n.argp[0], s)) return kNone;
    return {static_cast<int64_t>(s.size()), vbLong};
}

// Asc of a text that is not empty: its first character's code.
FastR AscNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    std::string_view s;
    if (!StillBuiltin(in, n) || !TextIn(r, in, *n.argp[0], s) || s.empty()) return kNone;
    return {static_cast<unsigned char>(s[0]), vbInteger};
}

// How a number argument is read: from its slot, as its slot plus or minus
// a literal (CodeExpr::slotStep), or by its node's number path.
enum class Num : uint8_t { Slot, Step, Any };

Num NumOf(const CodeExpr& a) {
    if (a.kind == CodeExpr::Slot) return Num::Slot;
    if (a.kind == CodeExpr::Bin && a.slotStep) return Num::Step;
    return Num::Any;
}

// a's number where it is an Integer or a Long, false for any other value.
template <Num K>
[[gnu::always_inline]] inline bool WholeArg(CodeRunner& r, Interp& in, const CodeExpr& a, int64_t& v) {
    if constexpr (K == Num::Slot) {
        const Variant& x = *in.frame->slots[a.slot];
        if ((x.type() & ~1) != 2) return false;
        v = x.currencyScaled();
        return true;
    } else if constexpr (K == Num::Step) {
        const Variant& x = *in.frame->slots[a.pa->slot];
        if ((x.type() & ~1) != 2) return false;
        // (the sum is the number the built-in reads, an Integer's or a
        // Long's where it is within a Long's range)
        v = x.currencyScaled() + a.delta;
        return v >= INT32_MIN && v <= INT32_MAX;
    } else {
        return WholeOf(a.ifn(r, a), v);
    }
}

// The same for a number argument of any node, read by its kind: from its
// slot, its slot plus a literal, a literal, else by its number path.
[[gnu::always_inline]] inline bool WholeAny(CodeRunner& r, Interp& in, const CodeExpr& a, int64_t& v) {
    switch (a.kind) {
    case CodeExpr::Slot: return WholeArg<Num::Slot>(r, in, a, v);
    case CodeExpr::Lit: return WholeOf({a.iv, a.it}, v);
    case CodeExpr::Bin:
        if (a.slotStep) return WholeArg<Num::Step>(r, in, a, v);
        [[fallthrough]];
    default: return WholeArg<Num::Any>(r, in, a, v);
    }
}

// Asc(Mid(s, i[, k])): the code of s's character at i, where s is a text,
// i at least 1 and within it and k (where given) at least 1, without the
// part that Mid would make. One: k is a literal of at least 1.
enum class Part : uint8_t { Rest, One, Any };

template <Num Start, Part K>
FastR AscMidNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    const CodeExpr& m = *n.argp[0];
    std::string_view s;
    if (!StillBuiltin(in, n) || !StillBuiltin(in, m) || !TextIn(r, in, *m.argp[0], s)) return kNone;
    int64_t i, k = 1;
    if (!WholeArg<Start>(r, in, *m.argp[1], i)) return kNone;
    if constexpr (K == Part::Any)
        if (!WholeArg<Num::Any>(r, in, *m.argp[2], k)) return kNone;
    if (i < 1 || k < 1 || static_cast<uint64_t>(i) > s.size()) return kNone;
    return {static_cast<unsigned char>(s[static_cast<size_t>(i - 1)]), vbInteger};
}

template <Num Start>
CodeExpr::IntFn AscMidFor(const CodeExpr& m) {
    if (m.argCount == 2) return AscMidNumber<Start, Part::Rest>;
    const CodeExpr& k = *m.argp[2];
    if (k.kind == CodeExpr::Lit && (k.it == vbInteger || k.it == vbLong) && k.iv >= 1)
        return AscMidNumber<Start, Part::One>;
    return AscMidNumber<Start, Part::Any>;
}

// InStr's position of s2 in s1 from start (at least 1) on, comparing bytes.
[[gnu::always_inline]] inline int64_t Position(int64_t start, std::string_view s1, std::string_view s2) {
    const auto from = static_cast<uint64_t>(start - 1);
    if (s1.empty() || from >= s1.size()) return 0;
    if (s2.empty()) return start;
    const size_t at = s2.size() == 1 ? s1.find(s2[0], from) : s1.find(s2, from);
    return at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
}

// InStr(s1, s2), or InStr(start, s1, s2) (Three) of a start at least 1
// (read as Start reads it).
template <bool Three, Num Start = Num::Any>
FastR InStrNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    if (!StillBuiltin(in, n)) return kNone;
    int64_t start = 1;
    if constexpr (Three)
        if (!WholeArg<Start>(r, in, *n.argp[0], start) || start < 1) return kNone;
    std::string_view s1, s2;
    if (!TextIn(r, in, *n.argp[Three ? 1 : 0], s1) || !TextIn(r, in, *n.argp[Three ? 2 : 1], s2)) return kNone;
    return {Position(start, s1, s2), vbLong};
}

// UBound or LBound of an array, of its first dimension or of one given
// within its dimensions.
template <bool Upper>
FastR BoundNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    if (!StillBuiltin(in, n)) return kNone;
    const Variant* v = InPlace(r, in, *n.argp[0]);
    if (!v || !v->IsArray()) return kNone;
    const Array& arr = *v->array();
    int64_t dim = 1;
    if (n.argCount == 2 && !WholeAny(r, in, *n.argp[1], dim)) return kNone;
    // (an array never dimensioned has no dimension: 9)
    if (dim < 1 || static_cast<uint64_t>(dim) > arr.count.size()) return kNone;
    const auto at = static_cast<size_t>(dim - 1);
    const int64_t lb = arr.lbound[at];
    return {Upper ? lb + arr.count[at] - 1 : lb, vbLong};
}

// Mid(s, i[, k])'s part of a text s (or Empty), i at least 1 and k (where
// given) at least 0, found in s without being made; false for any other
// (Mid then converts, gives Null or raises).
[[gnu::always_inline]] inline bool MidPart(CodeRunner& r, Interp& in, const CodeExpr& m, std::string_view& part) {
    std::string_view s;
    if (!StillBuiltin(in, m) || !TextIn(r, in, *m.argp[0], s)) return false;
    int64_t i, k = INT32_MAX;
    if (!WholeAny(r, in, *m.argp[1], i) || i < 1) return false;
    if (m.argCount == 3 && (!WholeAny(r, in, *m.argp[2], k) || k < 0)) return false;
    const auto from = static_cast<uint64_t>(i - 1);
    part = from >= s.size() ? std::string_view() : s.substr(static_cast<size_t>(from), static_cast<size_t>(k));
    return true;
}

// One side of a comparison of texts: Mid's part of a text (Mid), or a text
// read where it is.
template <bool Mid>
[[gnu::always_inline]] inline bool SideText(CodeRunner& r, Interp& in, const CodeExpr& a, std::string_view& s) {
    if constexpr (Mid) {
        return MidPart(r, in, a, s);
    } else {
        const Variant* v = InPlace(r, in, a);
        if (!v || !v->IsString()) return false;
        s = v->str();
        return true;
    }
}

// A comparison of two texts (a text with Empty, a number or Null compares
// by other rules), bytes compared, as a Boolean.
template <bool LeftMid, bool RightMid>
FastR TextCompareNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    std::string_view x, y;
    if (!SideText<LeftMid>(r, in, *n.pa, x) || !SideText<RightMid>(r, in, *n.pb, y)) return kNone;
    int order; // 0 less, 1 equal, 2 greater
    if (x.size() == 1 && y.size() == 1) {
        // (one character with another, the common case of a walk over a text)
        const auto a = static_cast<unsigned char>(x[0]), b = static_cast<unsigned char>(y[0]);
        order = (a > b) - (a < b) + 1;
    } else {
        const int c = text::Order(x, y);
        order = (c > 0) - (c < 0) + 1;
    }
    return {(n.compareTrue >> order) & 1, vbBoolean};
}

// Whether a is Mid of a text from a number (and of a number of characters).
bool MidOfNumbers(const CodeExpr& a) {
    if (a.kind != CodeExpr::Builtin || BuiltinName(a).lower != "mid" || a.argCount < 2 || a.argCount > 3) return false;
    for (int32_t i = 1; i < a.argCount; ++i)
        if (!a.argp[i]->ifn) return false;
    return true;
}

// Whether a is read where it is (InPlace).
bool ReadInPlace(const CodeExpr& a) {
    switch (a.kind) {
    case CodeExpr::Slot:
    case CodeExpr::Lit:
    case CodeExpr::Name: return true;
    case CodeExpr::Elem:
    case CodeExpr::Call: return a.argCount == 1;
    default: return false;
    }
}

// Whether argument i of n has a number path (read as a number).
bool NumberArg(const CodeExpr& n, int32_t i) { return n.argp[i]->ifn != nullptr; }

} // namespace

bool MidInPlace(CodeRunner& r, const CodeExpr& m, std::string_view& part) {
    return MidPart(r, RunnerInterp(r), m, part);
}

bool MidOfNumbersNode(const CodeExpr& m) { return MidOfNumbers(m); }

CodeExpr::IntFn TextCompareFor(const CodeExpr& n) {
    if (n.kind != CodeExpr::Bin || n.op < BinOp::Eq || n.op > BinOp::Ge) return nullptr;
    const bool leftMid = MidOfNumbers(*n.pa), rightMid = MidOfNumbers(*n.pb);
    if ((!leftMid && !ReadInPlace(*n.pa)) || (!rightMid && !ReadInPlace(*n.pb))) return nullptr;
    if (leftMid) return rightMid ? TextCompareNumber<true, true> : TextCompareNumber<true, false>;
    return rightMid ? TextCompareNumber<false, true> : TextCompareNumber<false, false>;
}

CodeExpr::IntFn TextBuiltinFor(const CodeExpr& n) {
    const std::string& name = BuiltinName(n).lower;
    const int32_t count = n.argCount;
    if (name == "len" && count == 1) return LenNumber;
    if ((name == "asc" || name == "ascw") && count == 1) {
        const CodeExpr& a = *n.argp[0];
        if (a.kind == CodeExpr::Builtin && BuiltinName(a).lower == "mid" && (a.argCount == 2 || a.argCount == 3) &&
            NumberArg(a, 1) && (a.argCount == 2 || NumberArg(a, 2))) {
            switch (NumOf(*a.argp[1])) {
            case Num::Slot: return AscMidFor<Num::Slot>(a);
            case Num::Step: return AscMidFor<Num::Step>(a);
            default: return AscMidFor<Num::Any>(a);
            }
        }
        return AscNumber;
    }
    if (name == "instr") {
        if (count == 2) return InStrNumber<false>;
        if (count == 3 && NumberArg(n, 0)) {
            switch (NumOf(*n.argp[0])) {
            case Num::Slot: return InStrNumber<true, Num::Slot>;
            case Num::Step: return InStrNumber<true, Num::Step>;
            default: return InStrNumber<true>;
            }
        }
        return nullptr;
    }
    if ((name == "ubound" || name == "lbound") && (count == 1 || (count == 2 && NumberArg(n, 1))))
        return name == "ubound" ? BoundNumber<true> : BoundNumber<false>;
    return nullptr;
}

} // namespace vbscript
