// The parts of a region's ops that its threaded code (NumCode.cpp) and its
// native code (NativeCode.cpp) share: the kinds of operands an operator's
// code is kept for, the results of Integers, Longs and Doubles, the
// elements of its arrays, its stores and the begin of its For loops.
#pragma once

#include <cmath>
#include <cstdint>

#include "DictionaryBase.h"
#include "LoopCode.h"
#include "NumFunc.h"
#include "NumOps.h"

#include <vbrt/vbrt.h>

namespace vbscript {

// Integer when both operands were Integer and it fits, else Long; false
// where it fits neither.
[[gnu::always_inline]] inline bool Fit(FastR& d, int64_t v, bool small) {
    const FastR f = FitInteger(v, small);
    if (!f.t) return false;
    d = f;
    return true;
}
[[gnu::always_inline]] inline bool PutDouble(FastR& d, double r) {
    if (!std::isfinite(r)) return false;
    d = DoubleR(r);
    return true;
}

// The kinds of two operands an operator's code is chosen for.
// kIK: two Integers or Longs, the second a literal (whose type stays).
// kND, kDN: any number with a Double, a Double with any number; taken for
// a Double's operator once its operands changed kinds (a variable set to
// an Integer before its loop that holds Doubles after the first pass).
enum Kinds : uint8_t { kII, kDD, kID, kDI, kIK, kND, kDN };
[[gnu::always_inline]] inline size_t KindsOf(const FastR& x, const FastR& y) {
    return x.t == vbDouble ? (y.t == vbDouble ? kDD : kDI) : (y.t == vbDouble ? kID : kII);
}
[[gnu::always_inline]] inline bool IntLike(const FastR& x) { return (x.t & ~1) == 2; }
[[gnu::always_inline]] inline bool IsIntLike(unsigned t) { return (t & ~1u) == 2; }

// Built-in c of the number x (of any type) as the built-in gives it: false
// where x is no Integer, Long or Double, or the result is one the built-in
// gives otherwise (an error, a Long out of range: it computes those).
template <int c>
[[gnu::always_inline]] inline bool Unary(const FastR& x, FastR& d) {
    if (!IsNumberType(x.t)) return false;
    const bool isInt = IntLike(x);
    switch (c) {
    case NumOp::Sqr: {
        double v = AsDouble(x);
        if (v < 0) return false; // 5
        d = DoubleR(std::sqrt(v));
        return true;
    }
    case NumOp::Abs:
        if (isInt) return Fit(d, x.v < 0 ? -x.v : x.v, x.t == vbInteger);
        d = DoubleR(std::fabs(DoubleOf(x)));
        return true;
    case NumOp::Int:
    case NumOp::Fix:
    case NumOp::Round:
        if (isInt) {
            d = x;
            return true;
        }
        d = DoubleR(c == NumOp::Int       ? std::floor(DoubleOf(x))
                        : c == NumOp::Fix ? std::trunc(DoubleOf(x))
                                          : vbrt::Round(DoubleOf(x), 0));
        return true;
    case NumOp::Sgn: {
        double v = AsDouble(x);
        d = {v > 0 ? 1 : v < 0 ? -1 : 0, vbInteger};
        return true;
    }
    case NumOp::CDbl: d = DoubleR(AsDouble(x)); return true;
    case NumOp::Exp:
    case NumOp::Log:
    case NumOp::Sin:
    case NumOp::Cos:
    case NumOp::Tan:
    case NumOp::Atn: {
        const double v = AsDouble(x);
        const double r = c == NumOp::Exp ? std::exp(v)
            : c == NumOp::Log            ? std::log(v)
            : c == NumOp::Sin            ? std::sin(v)
            : c == NumOp::Cos            ? std::cos(v)
            : c == NumOp::Tan            ? std::tan(v)
                                         : std::atan(v);
        // Log of 0 or below (5) and an Exp beyond the Doubles (6) are the
        // built-in's to raise.
        if (!std::isfinite(r)) return false;
        d = DoubleR(r);
        return true;
    }
    default: { // CLng
        if (isInt) {
            d = {x.v, vbLong};
            return true;
        }
        double v = DoubleOf(x);
        if (!(v > -2147483648.0 && v < 2147483647.0)) return false; // 6 beyond
        d = {ToLong(Variant::Double(v)), vbLong};
        return true;
    }
    }
}

// A whole number's operand of Mod or \: an Integer's or Long's number, a
// Double's rounded half to even; false for any other value and a Double
// that rounds beyond a Long (the operators' 6).
[[gnu::always_inline]] inline bool WholeOperand(const FastR& x, int64_t& k) {
    if (IntLike(x)) {
        k = x.v;
        return true;
    }
    if (x.t != vbDouble) return false;
    const double r = vbrt::roundHalfEven(DoubleOf(x));
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
    k = static_cast<int64_t>(r);
    return true;
}

// x Mod y (C Mod) or x \ y (IntDiv) of numbers as the operators give them:
// an Integer where both were Integers and it fits, else a Long; false where
// an operand is not a whole number's (WholeOperand), y is 0 (11) or the
// quotient fits no Long (a Double, the general rules').
template <int C>
inline bool WholeDivision(const FastR& x, const FastR& y, FastR& d) {
    int64_t a, b;
    if (!WholeOperand(x, a) || !WholeOperand(y, b) || b == 0) return false;
    const int64_t r = C == NumOp::Mod ? (b == -1 ? 0 : a % b) : (b == -1 ? -a : a / b);
    return Fit(d, r, x.t == vbInteger && y.t == vbInteger);
}

// x ^ y as the operator gives it, of two numbers: a Double; false where an
// operand is no Integer, Long or Double or the operator raises (0 to a
// power below 0, a result that is no number or beyond the Double's range).
inline bool PowOf(const FastR& x, const FastR& y, FastR& d) {
    if (!IsNumberType(static_cast<unsigned>(x.t)) || !IsNumberType(static_cast<unsigned>(y.t))) return false;
    const double a = AsDouble(x), b = AsDouble(y);
    if (a == 0 && b < 0) return false;
    return PutDouble(d, std::pow(a, b));
}

// Round(x, digits) of a number x, digits above 0: an Integer or Long as it
// is (a whole number rounded to digits after the point is itself), a Double
// by the built-in's rule; false for any other x.
inline bool RoundTo(const FastR& x, int digits, FastR& d) {
    if (IntLike(x)) {
        d = x;
        return true;
    }
    if (x.t != vbDouble) return false;
    d = DoubleR(vbrt::Round(DoubleOf(x), digits));
    return true;
}

// The index in a Double d, rounded half to even as the usual code rounds an
// index: false where it is NaN or beyond the range of a Long (the usual code
// raises 6 there). One that rounds to just past that range is left to the
// bounds, which no array reaches.
[[gnu::always_inline]] inline bool DoubleIndex(double d, int64_t& k) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
    k = static_cast<int64_t>(d);
    if (static_cast<double>(k) != d) k = static_cast<int64_t>(vbrt::roundHalfEven(d));
    return true;
}

// The index in register i: an Integer's or Long's as it is, a Double's
// rounded (DoubleIndex); false for any other type.
[[gnu::always_inline]] inline bool IndexIn(const FastR& i, int64_t& k) {
    if (IntLike(i)) {
        k = i.v;
        return true;
    }
    return i.t == vbDouble && DoubleIndex(DoubleOf(i), k);
}

// The offset of element i (and j, of an array of two indexes) of the array
// of c, false where an index is no number (IndexIn) within its bounds (which
// the statement run as usual takes);
// within the first index's bounds for a store in place where store.
template <bool Two, bool Store = false>
[[gnu::always_inline]] inline bool RegionOffset(RegionArray& c, const FastR& i, const FastR* j, size_t& off) {
    int64_t k, k1 = 0;
    if (!IndexIn(i, k) || (Two && !IndexIn(*j, k1))) return false;
    const auto at = static_cast<uint64_t>(k - c.lb);
    if (at >= (Store ? c.stores : c.size)) return false;
    if (!Two) {
        off = static_cast<size_t>(at);
        return true;
    }
    const auto at1 = static_cast<uint64_t>(k1 - c.lb1);
    if (at1 >= c.size1) return false;
    off = static_cast<size_t>(at + at1 * c.size);
    return true;
}

// An element's word and type (of any type), as a load gives them.
template <bool Two>
[[gnu::always_inline]] inline bool RegionElement(RegionArray& c, const FastR& i, const FastR* j, FastR& d) {
    size_t off;
    if (!RegionOffset<Two>(c, i, j, off)) return false;
    const Variant& e = c.data[off];
    d = {e.currencyScaled(), static_cast<int32_t>(e.type())};
    return true;
}

// A variable's word and type (of any type), as a load gives them.
[[gnu::always_inline]] inline FastR Loaded(const Variant& v) {
    return {v.currencyScaled(), static_cast<int32_t>(v.type())};
}

// A call's argument x copied into a: whether it is a number.
[[gnu::always_inline]] inline bool CallArg(FastR& a, const FastR& x) {
    a = x;
    return IsNumberType(static_cast<unsigned>(x.t));
}

// The run of code's number function on the count arguments in regs, not
// all of them numbers, by its runner for Booleans where each is a number or
// a Boolean (a comparison's stored, say): false where one is neither or the
// run gives up.
[[gnu::noinline]] inline bool RunOnBooleans(Interp& in, ProcCode& code, FastR* regs, uint32_t count, FastR& out) {
    for (uint32_t i = 0; i < count; ++i)
        if (!IsNumberType(static_cast<unsigned>(regs[i].t)) && regs[i].t != vbBoolean) return false;
    return RunNumberFunction(in, code, regs, out, true);
}

// Whether a variable holds a value whose end may run code or free storage.
// (The types below vbString, the numbers, Empty and Null, are the common
// case and take one comparison.)
[[gnu::always_inline]] inline bool Held(const Variant& v) {
    static_assert(vbEmpty < vbString && vbDate < vbString && vbObject > vbString && vbArray > vbString);
    return v.type() >= vbString && (v.IsString() || v.IsObject() || v.IsArray());
}

[[gnu::always_inline]] inline Variant ValueOf(const FastR& f) {
    return Variant::OfWord(static_cast<VarType>(f.t), f.v);
}

// The position of the key in register k in dictionary d (kNone where d
// has no such key): false where k is no Integer, Long or Double, whose key
// the statement run as usual takes. A whole number d keeps by its number,
// or the one found last, is found in place; any other by its hash, in a
// call.
[[gnu::always_inline]] inline bool RegionPlace(DictionaryBase& d, const FastR& k, size_t& at) {
    if (IntLike(k)) {
        if ((at = d.SmallPlace(k.v)) == DictionaryBase::kNone && (at = d.RecentNumber(k.v)) == DictionaryBase::kNone)
            at = DictionaryPlaceWhole(d, k.v);
        return true;
    }
    if (k.t != vbDouble) return false;
    at = DictionaryPlaceHashed(d, ValueOf(k));
    return true;
}

// The item of the key in register k where c's dictionary has that key,
// else null (no dictionary, a key of another kind, or one it has not: the
// statement run as usual reads it, adding a key it has not).
[[gnu::always_inline]] inline Variant* RegionItem(const RegionArray& c, const FastR& k) {
    size_t at;
    if (!c.dict || !RegionPlace(*c.dict, k, at) || at == DictionaryBase::kNone) return nullptr;
    return &c.dict->ItemAt(at);
}

// An element of one index of c (where c is a dictionary, the item of that
// key) as a load gives it: false where the statement run as usual is to
// read it.
[[gnu::noinline]] inline bool ItemLoaded(const RegionArray& c, const FastR& k, FastR& d) {
    const Variant* v = RegionItem(c, k);
    if (!v) return false;
    d = Loaded(*v);
    return true;
}
[[gnu::always_inline]] inline bool ElementOrItem(RegionArray& c, const FastR& i, FastR& d) {
    return RegionElement<false>(c, i, nullptr, d) || ItemLoaded(c, i, d);
}

// The item of key k of c's dictionary set to v, a number or a Boolean:
// false where c holds no dictionary, it has no such key (the statement run
// as usual adds it), the item holds a value whose end is not plain or v is
// of another kind.
[[gnu::noinline]] inline bool StoreItem(const RegionArray& c, const FastR& k, const FastR& v) {
    Variant* dst = RegionItem(c, k);
    if (!dst || Held(*dst) || !(IsNumberType(static_cast<unsigned>(v.t)) || v.t == vbBoolean)) return false;
    *dst = ValueOf(v);
    return true;
}

// A loop of Integers and Longs begun by a ForInit op of p (its end's number
// hi, its step top top): false where the usual start may run the loop as
// compiled code (the statement then runs as usual).
[[gnu::always_inline]] inline bool SetLoop(const NumProg& p, LoopState& s, Variant& var, const NumOp& op,
                                           const FastR& from, const FastR& to, const FastR& step, int64_t hi, bool wide,
                                           uint8_t top) {
    if (CompiledMayRun(*p.fors[static_cast<size_t>(op.at)], from.v, hi, step.v)) return false;
    s.end = ValueOf(to);
    s.inc = ValueOf(step);
    s.var = &var;
    var = ValueOf(from);
    s.isInt = true;
    s.hi = hi;
    s.st = step.v;
    s.wide = wide;
    s.stepTop = top;
    return true;
}

// The same to a Double end (WholeEnd, within the Integers where the start
// and step are Integers).
[[gnu::noinline]] inline bool BeginLoopToDouble(const NumProg& p, LoopState& s, Variant& var, const NumOp& op,
                                                const FastR& from, const FastR& to, const FastR& step) {
    const bool wide = from.t == vbLong || step.t == vbLong;
    int64_t hi;
    if (!WholeEnd(DoubleOf(to), step.v, !wide, hi)) return false;
    return SetLoop(p, s, var, op, from, to, step, hi, wide, StepTopToDouble(step.t == vbLong));
}

// A ForInit op's loop begun as the usual one begins a loop of Integers
// and Longs (to a Double end too), counter var: false where a bound is of
// another type, var holds a value whose end is not plain, or the usual start
// may run the loop as compiled code (the statement then runs as usual).
[[gnu::always_inline]] inline bool BeginLoop(const NumProg& p, LoopState& s, Variant& var, const char* R,
                                             const NumOp& op) {
    const FastR& from = *reinterpret_cast<const FastR*>(R + op.a);
    const FastR& to = *reinterpret_cast<const FastR*>(R + op.b);
    const FastR& step = *reinterpret_cast<const FastR*>(R + op.jump);
    if (!IntLike(from) || !IntLike(step) || Held(var)) return false;
    if (!IntLike(to)) return to.t == vbDouble && BeginLoopToDouble(p, s, var, op, from, to, step);
    const bool wide = from.t == vbLong || to.t == vbLong || step.t == vbLong;
    return SetLoop(p, s, var, op, from, to, step, to.v, wide, StepTop(wide));
}

// Whether register reg (a byte offset) of p is a literal's: those come
// first, then one for each op's result.
[[gnu::always_inline]] inline bool LiteralRegister(const NumProg& p, uint16_t reg) {
    return reg / sizeof(FastR) < p.literals;
}

// Whether register reg (a byte offset) of region p holds a number however
// the run goes: a literal's, or the result of an operator (which gives
// none but numbers, or a comparison's or a logic operator's Boolean, stored
// as plainly) or of a call (a number or a Boolean), as against a load's (of
// any type).
bool NumberRegister(const NumProg& p, uint16_t reg);

// The kinds of operands (Kinds) op's current code is kept for, -1 where it
// is its general code or op is no operator nor comparison (NumCode.cpp).
int RegionOpKinds(const NumOp& op);

} // namespace vbscript
