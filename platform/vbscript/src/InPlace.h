// Operands of a compiled body read where they are, without running code or
// changing anything: a slot's value, a literal, a name's plain variable, an
// element of an array at a whole-number index; the texts and whole numbers
// such reads give, the part of a text Mid, Left or Right take, and the
// order two texts compare in. A read that cannot be made so gives none, and
// the node's own functions then evaluate it by the general rules (which
// convert, give Null or raise what they raise).
#pragma once

#include <cstdint>
#include <string_view>

#include "Code.h"
#include "Text.h"

namespace vbscript {

// An Integer's or a Long's number, false for any other value.
[[gnu::always_inline]] inline bool WholeOf(const FastR& f, int64_t& v) {
    if ((f.t & ~1) != 2) return false; // vbInteger 2, vbLong 3
    v = f.v;
    return true;
}

// How a number operand is read: from its slot, as its slot plus or minus a
// literal (CodeExpr::slotStep), or by its node's number path (which runs no
// code and changes nothing).
enum class Num : uint8_t { Slot, Step, Any };

[[gnu::always_inline]] inline Num NumOf(const CodeExpr& a) {
    if (a.kind == CodeExpr::Slot) return Num::Slot;
    if (a.kind == CodeExpr::Bin && a.slotStep) return Num::Step;
    return Num::Any;
}

// a's number, read as K says, where it is an Integer or a Long; false for
// any other value.
template <Num K>
[[gnu::always_inline]] inline bool WholeArg(CodeRunner& r, const CodeExpr& a, int64_t& v) {
    if constexpr (K == Num::Slot) {
        const Variant& x = *RunnerSlots(r)[a.slot];
        if ((x.type() & ~1) != 2) return false;
        v = x.currencyScaled();
        return true;
    } else if constexpr (K == Num::Step) {
        const Variant& x = *RunnerSlots(r)[a.pa->slot];
        if ((x.type() & ~1) != 2) return false;
        // (the sum is the number read, an Integer's or a Long's where it is
        // within a Long's range)
        v = x.currencyScaled() + a.delta;
        return v >= INT32_MIN && v <= INT32_MAX;
    } else {
        return WholeOf(a.ifn(r, a), v);
    }
}

// The same for a number operand of any node, read by its kind: from its
// slot, its slot plus a literal, a literal, else by its number path (false
// where it has none).
[[gnu::always_inline]] inline bool WholeIn(CodeRunner& r, const CodeExpr& a, int64_t& v) {
    if (a.kind == CodeExpr::Slot) return WholeArg<Num::Slot>(r, a, v);
    if (a.kind == CodeExpr::Lit) return WholeOf({a.iv, a.it}, v);
    if (a.kind == CodeExpr::Name && RunnerInterp(r).Holds(a.stamp) && a.var) {
        // A name's variable bound now, read where it is (as its number path reads it).
        if ((a.var->type() & ~1) != 2) return false;
        v = a.var->currencyScaled();
        return true;
    }
    if (a.kind == CodeExpr::Bin && a.slotStep) return WholeArg<Num::Step>(r, a, v);
    return a.ifn && WholeArg<Num::Any>(r, a, v);
}

// An index read as WholeIn reads it, or a slot's or an operator's Double
// holding a whole number (`a(i + gap)` with gap a Double): that number; false
// for any other (a Double to round takes the general way).
[[gnu::always_inline]] inline bool WholeIndexIn(CodeRunner& r, const CodeExpr& a, int64_t& v) {
    if (a.kind == CodeExpr::Slot) {
        const Variant& x = *RunnerSlots(r)[a.slot];
        if ((x.type() & ~1) == 2) {
            v = x.currencyScaled();
            return true;
        }
        return x.type() == vbDouble && WholeDouble(x.doubleValue(), v);
    }
    if (a.kind == CodeExpr::Bin && !a.slotStep && a.ifn) {
        const FastR f = a.ifn(r, a);
        if (WholeOf(f, v)) return true;
        return f.t == vbDouble && WholeDouble(DoubleOf(f), v);
    }
    return WholeIn(r, a, v);
}

// The variable a leaf reads where that takes no call: a slot's, a
// literal's, a name's bound now; null for any other node (and a name not
// bound now, which its node's own path binds).
[[gnu::always_inline]] inline const Variant* BoundLeaf(const Interp& in, Variant* const* slots, const CodeExpr& n) {
    switch (n.kind) {
    case CodeExpr::Slot: return slots[n.slot];
    case CodeExpr::Lit: return n.lit;
    case CodeExpr::Name: return in.Holds(n.stamp) ? n.var : nullptr;
    default: return nullptr;
    }
}

// The array the name of t (a Call node) holds, found with no call: where
// the name is bound now to a variable (no constant's) holding an array
// that no other variable shares; else null.
[[gnu::always_inline]] inline Array* BoundArray(const Interp& in, const CodeExpr& t) {
    if (!in.Holds(t.stamp) || !t.var || !t.var->IsArray() || (t.global && t.global->isConst)) return nullptr;
    Array& a = *t.var->array();
    return a.refs - a.pins > 1 ? nullptr : &a;
}

// The element of such an array, of one dimension (Array::count1), at
// index, an Integer or a Long within its bounds; else null (an index out of
// bounds raises 9 on the general way, which takes an array of more
// dimensions too).
[[gnu::always_inline]] inline Variant* ElementAt(Array& a, const Variant& index) {
    if (index.type() != vbInteger && index.type() != vbLong) return nullptr;
    const auto at = static_cast<uint64_t>(index.currencyScaled() - a.lbound1);
    return at < a.count1 ? &a.data[static_cast<size_t>(at)] : nullptr;
}

// The element an Elem node (a local array's) or a Call node (the array a
// name holds) of one index reads, at an index that is a whole number within
// the bounds of an array of one dimension; null for any other (where the
// general read raises what it raises).
[[gnu::always_inline]] inline const Variant* ElementInPlace(CodeRunner& r, Interp& in, const CodeExpr& a) {
    const Variant* var;
    const CodeExpr* ix;
    if (a.kind == CodeExpr::Elem && a.argCount == 1) {
        var = RunnerSlots(r)[a.slot];
        ix = a.pa; // (its first index, BindNode)
    } else if (a.kind == CodeExpr::Call && a.argCount == 1) {
        if (!(var = in.Holds(a.stamp) ? a.var : NameNodeVar(in, a))) return nullptr; // a procedure, a property ...
        ix = a.argp[0];
    } else {
        return nullptr;
    }
    if (!var->IsArray()) return nullptr;
    const Array& arr = *var->array();
    int64_t at;
    if (!WholeIndexIn(r, *ix, at)) return nullptr;
    const auto i = static_cast<uint64_t>(at - arr.lbound1);
    if (i >= arr.count1) return nullptr;
    return &arr.data[static_cast<size_t>(i)];
}

// The variable a member read m (o.Name, o.Name(args)) gives where reading
// it runs no code (a field, say, of an object read in place), else null
// (RunMembers.cpp).
const Variant* MemberReadInPlace(CodeRunner& r, Interp& in, const CodeExpr& m);

// A value read in place: a Slot's, a Lit's, the variable a Name stands for
// where reading it runs no code (null for a procedure, a property ...),
// where Elements, an element as ElementInPlace reads it, and where Members,
// a member as MemberReadInPlace reads it; null for any other node.
template <bool Elements, bool Members = Elements>
[[gnu::always_inline]] inline const Variant* ReadInPlace(CodeRunner& r, Interp& in, const CodeExpr& a) {
    switch (a.kind) {
    case CodeExpr::Slot: return RunnerSlots(r)[a.slot];
    case CodeExpr::Lit: return a.lit;
    case CodeExpr::Name: return in.Holds(a.stamp) ? a.var : NameNodeVar(in, a);
    case CodeExpr::Elem:
    case CodeExpr::Call:
        if constexpr (Elements) return ElementInPlace(r, in, a);
        [[fallthrough]];
    default:
        // (a member apart from the switch, which stays as the reads of
        // variables and elements need it)
        if constexpr (Members)
            if (a.kind == CodeExpr::Member) return MemberReadInPlace(r, in, a);
        return nullptr;
    }
}
[[gnu::always_inline]] inline const Variant* PlainInPlace(CodeRunner& r, Interp& in, const CodeExpr& a) {
    return ReadInPlace<false>(r, in, a);
}
[[gnu::always_inline]] inline const Variant* InPlace(CodeRunner& r, Interp& in, const CodeExpr& a) {
    return ReadInPlace<true>(r, in, a);
}
// The same without members (where the member's node reads a field as
// quickly and a member read in place would only be tried in vain where the
// member runs code).
[[gnu::always_inline]] inline const Variant* VariableInPlace(CodeRunner& r, Interp& in, const CodeExpr& a) {
    return ReadInPlace<true, false>(r, in, a);
}

// Whether a is of a kind InPlace may read (its value decides the rest).
// Members: a member read without arguments (o.Name, a field's read most
// often) is one.
template <bool Members = true>
[[gnu::always_inline]] inline bool ReadsInPlace(const CodeExpr& a) {
    switch (a.kind) {
    case CodeExpr::Slot:
    case CodeExpr::Lit:
    case CodeExpr::Name: return true;
    case CodeExpr::Elem:
    case CodeExpr::Call: return a.argCount == 1;
    case CodeExpr::Member: return Members && a.argCount == 0;
    default: return false;
    }
}

// A text read in place, false for any other value.
[[gnu::always_inline]] inline bool TextInPlace(CodeRunner& r, Interp& in, const CodeExpr& a, std::string_view& s) {
    const Variant* v = InPlace(r, in, a);
    if (!v || !v->IsString()) return false;
    s = v->str();
    return true;
}

// The text a value read in place is as the built-ins read it without
// converting: a text's own, or none for Empty; false for any other value.
[[gnu::always_inline]] inline bool TextOrEmpty(CodeRunner& r, Interp& in, const CodeExpr& a, std::string_view& s) {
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

// Which part of a text a built-in takes.
enum class Cut : uint8_t { Mid, Left, Right };

// The part Mid(s, i[, k]), Left(s, k) or Right(s, k) of a Builtin node m
// takes, found in s without being made: where the name still means the
// built-in, s is a text (or Empty) read in place, i is at least 1 and k at
// least 0 (whole numbers read in place); false, with nothing done, for any
// other (the built-in then converts, gives Null or raises).
template <Cut C>
[[gnu::always_inline]] inline bool TextPart(CodeRunner& r, Interp& in, const CodeExpr& m, std::string_view& part) {
    std::string_view s;
    if (!StillBuiltin(in, m) || !TextOrEmpty(r, in, *m.argp[0], s)) return false;
    int64_t i = 1, k = INT32_MAX;
    if constexpr (C == Cut::Mid) {
        if (!WholeIn(r, *m.argp[1], i) || i < 1) return false;
        if (m.argCount == 3 && (!WholeIn(r, *m.argp[2], k) || k < 0)) return false;
    } else if (!WholeIn(r, *m.argp[1], k) || k < 0) {
        return false;
    }
    if constexpr (C == Cut::Right) {
        part = static_cast<uint64_t>(k) >= s.size() ? s : s.substr(s.size() - static_cast<size_t>(k));
    } else {
        const auto from = static_cast<uint64_t>(i - 1);
        part = from >= s.size() ? std::string_view() : s.substr(static_cast<size_t>(from), static_cast<size_t>(k));
    }
    return true;
}

// Whether the comparison n (=, <>, <, >, <=, >=) holds of two texts, bytes
// compared: the bit of their order in n's compareTrue. OneChar: one
// character with another is compared at once (the common case of a walk
// over a text, where a side is Mid's part or a literal).
template <bool OneChar = false>
[[gnu::always_inline]] inline bool TextCompared(const CodeExpr& n, std::string_view x, std::string_view y) {
    int order; // 0 less, 1 equal, 2 greater
    if (OneChar && x.size() == 1 && y.size() == 1) {
        const auto a = static_cast<unsigned char>(x[0]), b = static_cast<unsigned char>(y[0]);
        order = (a > b) - (a < b) + 1;
    } else {
        const int c = text::Order(x, y);
        order = (c > 0) - (c < 0) + 1;
    }
    return ((n.compareTrue >> order) & 1u) != 0;
}

// One side of a comparison of texts: Mid's part of a text (Mid), or a text
// read in place.
template <bool Mid>
[[gnu::always_inline]] inline bool SideText(CodeRunner& r, Interp& in, const CodeExpr& a, std::string_view& s) {
    if constexpr (Mid)
        return TextPart<Cut::Mid>(r, in, a, s);
    else
        return TextInPlace(r, in, a, s);
}

// The comparison n of two texts, each side read as SideText reads it: 0 or
// 1 where both are texts, -1 for any other (compared by other rules).
template <bool LeftMid, bool RightMid, bool OneChar = false>
[[gnu::always_inline]] inline int TextsCompared(CodeRunner& r, Interp& in, const CodeExpr& n) {
    std::string_view x, y;
    if (!SideText<LeftMid>(r, in, *n.pa, x) || !SideText<RightMid>(r, in, *n.pb, y)) return -1;
    return TextCompared<OneChar>(n, x, y);
}

} // namespace vbscript
