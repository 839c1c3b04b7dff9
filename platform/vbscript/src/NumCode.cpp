// Number programs run: an expression tree of number nodes, or a loop of
// number statements, flattened into register operations (NumCode.h; built
// in NumBuild.cpp).
#include "NumCode.h"
#include "NumFunc.h"

#include "LoopCode.h"
#include "NumLogic.h"
#include "NumOps.h"
#include "RegionOps.h"
#if HV_VBSCRIPT_JIT
#include "NativeCode.h"
#endif

#include <vbrt/vbrt.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vbscript {

namespace {

// The same out of line, for the runs' ops (whose registers stay as they
// are without the built-ins' code among them).
template <int c>
[[gnu::noinline]] bool UnaryOp(const FastR& x, FastR& d) {
    return Unary<c>(x, d);
}

// An index read as a number: an Integer or Long as it is, a Double rounded
// half to even.
[[gnu::always_inline]] inline int32_t IndexOf(const FastR& f) {
    if (f.t != vbDouble) return static_cast<int32_t>(f.v);
    return IndexOfDouble(DoubleOf(f));
}

// The number of element i of the array in var, false where var is no array
// of one dimension or the element no number (i out of its bounds is 9).
[[gnu::always_inline]] inline bool ElementNumber(const Variant& var, const FastR& i, FastR& d) {
    if (!var.IsArray()) return false;
    const Array& a = *var.array();
    const int64_t index = IndexOf(i);
    auto at = static_cast<uint64_t>(index - a.lbound1);
    if (at >= a.count1) [[unlikely]] {
        // (an array of another shape, or an index out of its bounds)
        if (a.count.size() != 1) return false;
        at = static_cast<uint64_t>(index - a.lbound[0]);
        if (at >= static_cast<uint64_t>(a.count[0])) Raise(9);
    }
    const Variant& e = a.data[static_cast<size_t>(at)];
    if (!IsNumberType(e.type())) return false;
    d = {e.currencyScaled(), static_cast<int32_t>(e.type())};
    return true;
}

// Whether the names of p's built-ins mean the built-ins (no procedure,
// variable or member of the name hides them).
[[gnu::always_inline]] inline bool BuiltinsHold(Interp& in, const NumProg& p) {
    for (IdentExpr* id : p.builtins)
        if (in.Resolve(*id) != NameKind::Builtin) return false;
    return true;
}

// The names' variables found: false where one is not a variable read
// without running code. They are kept while the interpreter's curStamp is
// the one they were found at where each name (and built-in) means what it
// does in every call of the procedure on the instance (a global, a field:
// Interp::BindingStamp), else while its bindStamp is.
[[gnu::noinline]] bool Resolve(Interp& in, const NumProg& p) {
    if (!BuiltinsHold(in, p)) return false;
    bool free = true;
    for (IdentExpr* id : p.builtins) free = free && in.BindingStamp(*id, NameKind::Builtin) == in.curStamp;
    for (size_t i = 0; i < p.names.size(); ++i) {
        const Variant* v = NameNodeVar(in, *p.names[i]);
        if (!v) return false;
        p.vars[i] = v;
        free = free && p.names[i]->stamp == in.curStamp;
    }
    p.checked = free ? in.curStamp : in.bindStamp;
    return true;
}

} // namespace

CodeExpr::IntFn NumProgMissed(const NumProg& p, bool& gaveUp) {
    if (p.misses < kProgMisses) ++p.misses;
    gaveUp = p.misses >= kProgMisses;
    return p.own;
}

bool NumProgPays(const NumProg& p) {
    // Instructions (as callgrind counts them) of a program's run and of the
    // nodes' own paths, by kind of op.
    constexpr int kEntry = 45, kLoad = 12, kElemLoad = 16, kOperator = 30, kUnary = 15;
    constexpr int kOwnInt = 35, kOwnDouble = 60, kOwnElem = 30, kOwnBuiltin = 40, kOwnNeg = 25;
    auto isDouble = [&](uint16_t reg) { return p.regs[reg / sizeof(FastR)].t == vbDouble; };
    int prog = kEntry, own = 0;
    for (const NumOp& o : p.ops) {
        if (o.code == NumOp::Slot || o.code == NumOp::Name) {
            prog += kLoad;
        } else if (o.code == NumOp::Elem || o.code == NumOp::ElemName) {
            prog += kElemLoad;
            own += kOwnElem;
        } else if ((o.code >= NumOp::Add && o.code <= NumOp::IntDiv) || (o.code >= NumOp::Lt && o.code <= NumOp::Ne)) {
            prog += kOperator;
            own += isDouble(o.a) || isDouble(o.b) ? kOwnDouble : kOwnInt;
        } else if (o.code >= NumOp::Sqr && o.code <= NumOp::Neg) {
            prog += kUnary;
            own += o.code == NumOp::Neg ? kOwnNeg : kOwnBuiltin;
        }
    }
    return prog < own;
}

namespace {

template <int c>
FastR BuiltinNumber(CodeRunner& r, const CodeExpr& n) {
    if (!StillBuiltin(RunnerInterp(r), n)) return {0, 0};
    const CodeExpr& a = *n.argp[0];
    FastR x = a.ifn(r, a), d{0, 0};
    if (!Unary<c>(x, d)) return {0, 0};
    return d;
}

// Round(x, n) of a literal n (RoundDigits).
FastR RoundToNumber(CodeRunner& r, const CodeExpr& n) {
    if (!StillBuiltin(RunnerInterp(r), n)) return {0, 0};
    const CodeExpr& a = *n.argp[0];
    FastR x = a.ifn(r, a), d{0, 0};
    if (!RoundTo(x, static_cast<int>(n.argp[1]->iv), d)) return {0, 0};
    return d;
}

} // namespace

CodeExpr::IntFn NumBuiltinFor(const CodeExpr& n) {
    if (CodeExpr::IntFn f = TextBuiltinFor(n)) return f;
    if (n.argCount == 2 && n.argp[0]->ifn && UnaryCode(BuiltinName(n).lower) == NumOp::Round &&
        RoundDigits(*n.argp[1]) > 0)
        return RoundToNumber;
    if (n.argCount != 1 || !n.argp[0]->ifn) return nullptr;
    switch (UnaryCode(BuiltinName(n).lower)) {
    case NumOp::Sqr: return BuiltinNumber<NumOp::Sqr>;
    case NumOp::Abs: return BuiltinNumber<NumOp::Abs>;
    case NumOp::Int: return BuiltinNumber<NumOp::Int>;
    case NumOp::Fix: return BuiltinNumber<NumOp::Fix>;
    case NumOp::Sgn: return BuiltinNumber<NumOp::Sgn>;
    case NumOp::CDbl: return BuiltinNumber<NumOp::CDbl>;
    case NumOp::CLng: return BuiltinNumber<NumOp::CLng>;
    case NumOp::Round: return BuiltinNumber<NumOp::Round>;
    case NumOp::Exp: return BuiltinNumber<NumOp::Exp>;
    case NumOp::Log: return BuiltinNumber<NumOp::Log>;
    case NumOp::Sin: return BuiltinNumber<NumOp::Sin>;
    case NumOp::Cos: return BuiltinNumber<NumOp::Cos>;
    case NumOp::Tan: return BuiltinNumber<NumOp::Tan>;
    case NumOp::Atn: return BuiltinNumber<NumOp::Atn>;
    default: return nullptr;
    }
}

// (Each op ends in its own jump to the next, which the processor predicts
// op by op: GCC is told not to merge those ends into one.)
#if defined(__GNUC__) && !defined(__clang__)
#define VB_NUM_OWN_JUMPS [[gnu::optimize("no-crossjumping", "no-gcse")]]
#else
#define VB_NUM_OWN_JUMPS
#endif

// The ops' code, expanded in RunNumProg (op, R, kQuick are its own).
#define VB_NUM_NEXT goto*(++op)->lbl
#define VB_NUM_REG(off) (*reinterpret_cast<FastR*>(R + (off)))
#define VB_NUM_X const FastR& x = VB_NUM_REG(op->a)
#define VB_NUM_Y const FastR& y = VB_NUM_REG(op->b)
#define VB_NUM_D FastR& d = VB_NUM_REG(op->d)
// An operator's code kept for the kinds its operands were.
#define VB_NUM_QUICKEN_IN(code, Q)                                                                                     \
    if (op->changes < kKindChanges) {                                                                                  \
        size_t k = KindsOf(x, y);                                                                                      \
        if (k == kII && LiteralRegister(p, op->b) && Q[code][kIK])                                                     \
            k = kIK;                                                                                                   \
        else if (k != kII && op->changes && Q[code][kND])                                                              \
            k = y.t == vbDouble ? kND : kDN;                                                                           \
        if (const void* q = Q[code][k]) op->lbl = q;                                                                   \
    }
#define VB_NUM_QUICKEN(code) VB_NUM_QUICKEN_IN(code, kQuick)
// The code for operands of other kinds than those it was kept for: the
// general code, which keeps the code for the new kinds until they changed
// kKindChanges times.
#define VB_NUM_GUARD(cond, to)                                                                                         \
    if (!(cond)) {                                                                                                     \
        ++op->changes;                                                                                                 \
        op->lbl = &&to;                                                                                                \
        goto to;                                                                                                       \
    }
// name: the general code; name_ii, _dd, _id, _di those for two Integers or
// Longs, two Doubles, an Integer or Long with a Double, a Double with one.
// INT (an Integer or Long result in d, or VB_NUM_FAIL) and DBL (a Double
// of xd and yd in r) are the operator's.
#define VB_NUM_ARITH_AS(name, code, INT, DBL, S, END, Q)                                                               \
    name##S : {                                                                                                        \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        if (!IsNumberType(x.t) || !IsNumberType(y.t)) VB_NUM_FAIL;                                                     \
        VB_NUM_QUICKEN_IN(code, Q)                                                                                     \
        if (IntLike(x) && IntLike(y)) {                                                                                \
            INT;                                                                                                       \
        } else {                                                                                                       \
            double xd = AsDouble(x), yd = AsDouble(y), r;                                                              \
            DBL;                                                                                                       \
            if (!PutDouble(d, r)) VB_NUM_FAIL;                                                                         \
        }                                                                                                              \
        END;                                                                                                           \
    }                                                                                                                  \
    name##_ii##S : {                                                                                                   \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        VB_NUM_GUARD(IntLike(x) && IntLike(y), name##S)                                                                \
        INT;                                                                                                           \
        END;                                                                                                           \
    }                                                                                                                  \
    name##_ik##S : {                                                                                                   \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        VB_NUM_GUARD(IntLike(x), name##S)                                                                              \
        INT;                                                                                                           \
        END;                                                                                                           \
    }                                                                                                                  \
    name##_dd##S : {                                                                                                   \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        VB_NUM_GUARD(x.t == vbDouble && y.t == vbDouble, name##S)                                                      \
        double xd = DoubleOf(x), yd = DoubleOf(y), r;                                                                  \
        DBL;                                                                                                           \
        if (!PutDouble(d, r)) VB_NUM_FAIL;                                                                             \
        END;                                                                                                           \
    }                                                                                                                  \
    name##_id##S : {                                                                                                   \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        VB_NUM_GUARD(IntLike(x) && y.t == vbDouble, name##S)                                                           \
        double xd = static_cast<double>(x.v), yd = DoubleOf(y), r;                                                     \
        DBL;                                                                                                           \
        if (!PutDouble(d, r)) VB_NUM_FAIL;                                                                             \
        END;                                                                                                           \
    }                                                                                                                  \
    name##_di##S : {                                                                                                   \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        VB_NUM_GUARD(x.t == vbDouble && IntLike(y), name##S)                                                           \
        double xd = DoubleOf(x), yd = static_cast<double>(y.v), r;                                                     \
        DBL;                                                                                                           \
        if (!PutDouble(d, r)) VB_NUM_FAIL;                                                                             \
        END;                                                                                                           \
    }                                                                                                                  \
    name##_nd##S : {                                                                                                   \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        VB_NUM_GUARD(y.t == vbDouble && IsNumberType(x.t), name##S)                                                    \
        double xd = AsDouble(x), yd = DoubleOf(y), r;                                                                  \
        DBL;                                                                                                           \
        if (!PutDouble(d, r)) VB_NUM_FAIL;                                                                             \
        END;                                                                                                           \
    }                                                                                                                  \
    name##_dn##S : {                                                                                                   \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        VB_NUM_GUARD(x.t == vbDouble && IsNumberType(y.t), name##S)                                                    \
        double xd = DoubleOf(x), yd = AsDouble(y), r;                                                                  \
        DBL;                                                                                                           \
        if (!PutDouble(d, r)) VB_NUM_FAIL;                                                                             \
        END;                                                                                                           \
    }
#define VB_NUM_ARITH(name, code, INT, DBL) VB_NUM_ARITH_AS(name, code, INT, DBL, , VB_NUM_NEXT, kQuick)
// The same for the operators of Integers and Longs only (a Double takes
// the general rules).
#define VB_NUM_INT_ONLY(name, code, INT)                                                                               \
    name : {                                                                                                           \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        if (!IntLike(x) || !IntLike(y)) {                                                                              \
            if (!WholeDivision<code>(x, y, d)) VB_NUM_FAIL; /* (a Double among them) */                                \
            VB_NUM_NEXT;                                                                                               \
        }                                                                                                              \
        INT;                                                                                                           \
        VB_NUM_NEXT;                                                                                                   \
    }
// A comparison ends the program.
#define VB_NUM_COMPARE(name, code, cmp)                                                                                \
    name : {                                                                                                           \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_QUICKEN(code)                                                                                           \
        if (IntLike(x) && IntLike(y)) return {x.v cmp y.v, vbBoolean};                                                 \
        return {AsDouble(x) cmp AsDouble(y), vbBoolean};                                                               \
    }                                                                                                                  \
    name##_ii : {                                                                                                      \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_GUARD(IntLike(x) && IntLike(y), name)                                                                   \
        return {x.v cmp y.v, vbBoolean};                                                                               \
    }                                                                                                                  \
    name##_dd : {                                                                                                      \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_GUARD(x.t == vbDouble && y.t == vbDouble, name)                                                         \
        return {DoubleOf(x) cmp DoubleOf(y), vbBoolean};                                                               \
    }
#define VB_NUM_SMALL ((x.t | y.t) == vbInteger)
// clang-format off
#define VB_NUM_LABELS4(name) &&name##_ii, &&name##_dd, &&name##_id, &&name##_di, &&name##_ik, &&name##_nd, &&name##_dn
#define VB_NUM_LABELS4S(name, S) &&name##_ii##S, &&name##_dd##S, &&name##_id##S, &&name##_di##S, &&name##_ik##S, \
    &&name##_nd##S, &&name##_dn##S
#define VB_NUM_LABELS2(name) &&name##_ii, &&name##_dd, nullptr, nullptr, nullptr, nullptr, nullptr
#define VB_NUM_LABELS3(name) &&name##_ii, &&name##_dd, nullptr, nullptr, &&name##_ik, nullptr, nullptr
// clang-format on

// The operators, the same in both runs.
// clang-format off
#define VB_NUM_ARITH_OPS \
    VB_NUM_ARITH(add, NumOp::Add, if (!Fit(d, x.v + y.v, VB_NUM_SMALL)) VB_NUM_FAIL, r = xd + yd) \
    VB_NUM_ARITH(sub, NumOp::Sub, if (!Fit(d, x.v - y.v, VB_NUM_SMALL)) VB_NUM_FAIL, r = xd - yd) \
    VB_NUM_ARITH(mul, NumOp::Mul, if (!Fit(d, x.v * y.v, VB_NUM_SMALL)) VB_NUM_FAIL, r = xd * yd) \
    VB_NUM_ARITH(div, NumOp::Div, if (y.v == 0) VB_NUM_FAIL; \
                 d = DoubleR(static_cast<double>(x.v) / static_cast<double>(y.v)), if (yd == 0) VB_NUM_FAIL; \
                 r = xd / yd) \
    VB_NUM_INT_ONLY( \
        mod, NumOp::Mod, if (y.v == 0) VB_NUM_FAIL; \
        if (!Fit(d, y.v == -1 ? 0 : static_cast<int32_t>(x.v) % static_cast<int32_t>(y.v), VB_NUM_SMALL)) VB_NUM_FAIL) \
    VB_NUM_INT_ONLY(idiv, NumOp::IntDiv, if (y.v == 0) VB_NUM_FAIL; \
                    if (!Fit(d, y.v == -1 ? -x.v : static_cast<int32_t>(x.v) / static_cast<int32_t>(y.v), \
                             VB_NUM_SMALL)) VB_NUM_FAIL)
// clang-format on

// A region's operators whose result the next op stores in a variable (a
// slot, S _set; a name, S _setName): the store done by the operator's code
// (the op after it not run), as the store's code does it.
// clang-format off
#define VB_NUM_STORED_OPS(S, END, Q) \
    VB_NUM_ARITH_AS(add, NumOp::Add, if (!Fit(d, x.v + y.v, VB_NUM_SMALL)) VB_NUM_FAIL, r = xd + yd, S, END, Q) \
    VB_NUM_ARITH_AS(sub, NumOp::Sub, if (!Fit(d, x.v - y.v, VB_NUM_SMALL)) VB_NUM_FAIL, r = xd - yd, S, END, Q) \
    VB_NUM_ARITH_AS(mul, NumOp::Mul, if (!Fit(d, x.v * y.v, VB_NUM_SMALL)) VB_NUM_FAIL, r = xd * yd, S, END, Q) \
    VB_NUM_ARITH_AS(div, NumOp::Div, if (y.v == 0) VB_NUM_FAIL; \
                    d = DoubleR(static_cast<double>(x.v) / static_cast<double>(y.v)), if (yd == 0) VB_NUM_FAIL; \
                    r = xd / yd, S, END, Q)
// clang-format on
#define VB_NUM_STORE_INTO(var)                                                                                         \
    do {                                                                                                               \
        Variant& dst = var;                                                                                            \
        if (Held(dst)) VB_NUM_FAIL;                                                                                    \
        dst = ValueOf(VB_NUM_REG(op->d));                                                                              \
        op += 2;                                                                                                       \
        goto * op->lbl;                                                                                                \
    } while (0)
#define VB_NUM_STORED_SLOT VB_NUM_STORE_INTO(*slots[op[1].at])
#define VB_NUM_STORED_NAME VB_NUM_STORE_INTO(*W[op[1].at])

// The built-ins of one number, the same in both runs.
#define VB_NUM_UNARY(name, code)                                                                                       \
    name:                                                                                                              \
    if (!UnaryOp<code>(VB_NUM_REG(op->a), VB_NUM_REG(op->d))) VB_NUM_FAIL;                                             \
    VB_NUM_NEXT;
// Sqr, Abs, Int and Fix of a Double (the commonest case) computed in place,
// any other operand out of line.
#define VB_NUM_UNARY_DOUBLE(name, code, ok, f)                                                                         \
    name : {                                                                                                           \
        const FastR& x = VB_NUM_REG(op->a);                                                                            \
        if (x.t == vbDouble && (ok)) {                                                                                 \
            VB_NUM_REG(op->d) = DoubleR(f(DoubleOf(x)));                                                               \
            VB_NUM_NEXT;                                                                                               \
        }                                                                                                              \
        if (!UnaryOp<code>(x, VB_NUM_REG(op->d))) VB_NUM_FAIL;                                                         \
        VB_NUM_NEXT;                                                                                                   \
    }
#define VB_NUM_UNARY_OPS                                                                                               \
    VB_NUM_UNARY_DOUBLE(sqr, NumOp::Sqr, DoubleOf(x) >= 0, std::sqrt)                                                  \
    VB_NUM_UNARY_DOUBLE(abs, NumOp::Abs, true, std::fabs)                                                              \
    VB_NUM_UNARY_DOUBLE(intOf, NumOp::Int, true, std::floor)                                                           \
    VB_NUM_UNARY_DOUBLE(fix, NumOp::Fix, true, std::trunc)                                                             \
    VB_NUM_UNARY(sgn, NumOp::Sgn)                                                                                      \
    VB_NUM_UNARY(cdbl, NumOp::CDbl)                                                                                    \
    VB_NUM_UNARY(clng, NumOp::CLng)                                                                                    \
    round : {                                                                                                          \
        const bool ok = op->at ? RoundTo(VB_NUM_REG(op->a), op->at, VB_NUM_REG(op->d))                                 \
                               : UnaryOp<NumOp::Round>(VB_NUM_REG(op->a), VB_NUM_REG(op->d));                          \
        if (!ok) VB_NUM_FAIL;                                                                                          \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    VB_NUM_UNARY(exp, NumOp::Exp)                                                                                      \
    VB_NUM_UNARY(log, NumOp::Log)                                                                                      \
    VB_NUM_UNARY(sin, NumOp::Sin)                                                                                      \
    VB_NUM_UNARY(cos, NumOp::Cos)                                                                                      \
    VB_NUM_UNARY(tan, NumOp::Tan)                                                                                      \
    VB_NUM_UNARY(atn, NumOp::Atn)                                                                                      \
    neg : {                                                                                                            \
        const FastR& x = VB_NUM_REG(op->a);                                                                            \
        if (!IsNumberType(x.t)) VB_NUM_FAIL;                                                                           \
        VB_NUM_REG(op->d) = Negated(x);                                                                                \
        VB_NUM_NEXT;                                                                                                   \
    }
#define VB_NUM_UNARY_LABELS                                                                                            \
    &&sqr, &&abs, &&intOf, &&fix, &&sgn, &&cdbl, &&clng, &&round, &&exp, &&log, &&sin, &&cos, &&tan, &&atn, &&neg

#define VB_NUM_FAIL return kNone
VB_NUM_OWN_JUMPS FastR RunNumProg(Interp& in, Variant* const* slots, const NumProg& p) {
    static const void* const kLabels[] = {
        &&slot, &&name, &&elem, &&elemName, &&add, &&sub, &&mul, &&div, &&mod, &&idiv, VB_NUM_UNARY_LABELS,
        &&lt,   &&gt,   &&le,   &&ge,       &&eq,  &&ne,  &&ret};
    static_assert(sizeof kLabels / sizeof kLabels[0] == NumOp::Ret + 1);
    static const void* const kQuick[][7] = {{},
                                            {},
                                            {},
                                            {},
                                            {VB_NUM_LABELS4(add)},
                                            {VB_NUM_LABELS4(sub)},
                                            {VB_NUM_LABELS4(mul)},
                                            {VB_NUM_LABELS4(div)},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {VB_NUM_LABELS2(lt)},
                                            {VB_NUM_LABELS2(gt)},
                                            {VB_NUM_LABELS2(le)},
                                            {VB_NUM_LABELS2(ge)},
                                            {VB_NUM_LABELS2(eq)},
                                            {VB_NUM_LABELS2(ne)},
                                            {}};
    if (!p.threaded) {
        for (const NumOp& o : p.ops) o.lbl = kLabels[o.code];
        p.threaded = true;
    }
    if (p.hasNames && !in.Holds(p.checked) && !Resolve(in, p)) return {0, 0};
    char* R = reinterpret_cast<char*>(p.regs.data());
    const Variant* const* V = p.vars.data();
    const NumOp* op = p.ops.data();
    constexpr FastR kNone{0, 0};
    goto * op->lbl;
slot : {
    const Variant& v = *slots[op->at];
    if (!IsNumberType(v.type())) VB_NUM_FAIL;
    VB_NUM_REG(op->d) = {v.currencyScaled(), static_cast<int32_t>(v.type())};
    VB_NUM_NEXT;
}
name : {
    const Variant& v = *V[op->at];
    if (!IsNumberType(v.type())) VB_NUM_FAIL;
    VB_NUM_REG(op->d) = {v.currencyScaled(), static_cast<int32_t>(v.type())};
    VB_NUM_NEXT;
}
elem:
    if (!ElementNumber(*slots[op->at], VB_NUM_REG(op->a), VB_NUM_REG(op->d))) VB_NUM_FAIL;
    VB_NUM_NEXT;
elemName:
    if (!ElementNumber(*V[op->at], VB_NUM_REG(op->a), VB_NUM_REG(op->d))) VB_NUM_FAIL;
    VB_NUM_NEXT;
    VB_NUM_ARITH_OPS
    VB_NUM_UNARY_OPS
    VB_NUM_COMPARE(lt, NumOp::Lt, <)
    VB_NUM_COMPARE(gt, NumOp::Gt, >)
    VB_NUM_COMPARE(le, NumOp::Le, <=)
    VB_NUM_COMPARE(ge, NumOp::Ge, >=)
    VB_NUM_COMPARE(eq, NumOp::Eq, ==)
    VB_NUM_COMPARE(ne, NumOp::Ne, !=)
ret:
    return VB_NUM_REG(op->a);
}
#undef VB_NUM_FAIL

namespace {

// The arrays of region p found as its run begins, with their bounds and
// elements, kept for the rest of the run; one whose variable holds no array
// of its number of indexes has no elements (its ops leave the region), or
// is the dictionary the variable holds (its items read and stored by key:
// nothing a region runs adds a key or takes one out, or stores over the
// variable).
[[gnu::noinline]] void FindArrays(const NumProg& p, Variant* const* slots) {
    for (RegionArray& c : p.arrays) {
        const Variant& var = c.name ? *p.vars[static_cast<size_t>(c.at)] : *slots[c.at];
        const Array* a = var.IsArray() ? var.array() : nullptr;
        c.dict = nullptr;
        c.smallSize = 0;
        if (!a || a->count.size() != c.dims) {
            c.size = c.stores = 0;
            if (Object* o = var.IsObject() ? var.object() : nullptr; o && c.dims == 1 && IsDictionary(*o)) {
                c.dict = static_cast<DictionaryBase*>(o);
                c.small = c.dict->SmallData();
                c.smallSize = c.dict->SmallSize();
                c.items = c.dict->Items();
            }
            continue;
        }
        c.data = const_cast<Variant*>(a->data.data());
        c.lb = a->lbound[0];
        c.size = static_cast<uint64_t>(a->count[0]);
        c.stores = a->refs - a->pins > 1 ? 0 : c.size;
        if (c.dims == 2) {
            c.lb1 = a->lbound[1];
            c.size1 = static_cast<uint64_t>(a->count[1]);
        }
    }
}

// The count of the elements of c (as FindArrays found it).
[[gnu::always_inline]] inline uint64_t ElementCount(const RegionArray& c) {
    return c.dims == 2 ? c.size * c.size1 : c.size;
}

// Whether the variable of a name p keeps in a register is an element of one
// of its arrays (as FindArrays found them), bound to it by reference: their
// ops read and store elements in place. Not looked for again while the
// names' variables (found at the bindStamp checked) and the arrays'
// elements are those of the last run that found none.
[[gnu::noinline]] bool NamesInArrays(const NumProg& p) {
    bool same = p.apartAt == p.checked;
    for (const RegionArray& c : p.arrays) same = same && c.data == c.apartData && ElementCount(c) == c.apartCount;
    if (same) return false;
    for (const NumHome& h : p.homes) {
        if (!h.name) continue;
        const auto v = reinterpret_cast<uintptr_t>(h.target ? p.wvars[static_cast<size_t>(h.at)]
                                                            : p.vars[static_cast<size_t>(h.at)]);
        for (const RegionArray& c : p.arrays)
            if (v - reinterpret_cast<uintptr_t>(c.data) < ElementCount(c) * sizeof(Variant)) return true;
    }
    p.apartAt = p.checked;
    for (RegionArray& c : p.arrays) {
        c.apartData = c.data;
        c.apartCount = ElementCount(c);
    }
    return false;
}

// The registers a region's calls of number functions take their arguments
// in, null where a call has no room.
[[gnu::noinline]] FastR* CallRegisters(Interp& in) { return in.CallRoom() ? NumberArgs() : nullptr; }

// Whether op is an operator whose result next, of the same statement (so
// that no jump goes to next), stores in a slot or a name.
bool StoresResult(const NumOp& op, const NumOp& next) {
    return op.code >= NumOp::Add && op.code <= NumOp::Div &&
        (next.code == NumOp::SetSlot || next.code == NumOp::SetName) && next.pc == op.pc && next.a == op.d;
}

// Whether op is a load (of a slot, a name, an element of one index) whose
// register next, a comparison of the same statement (so that no jump goes
// to next), takes as its first operand only.
bool LoadsCompared(const NumOp& op, const NumOp& next) {
    static_assert(NumOp::NotNe - NumOp::BrLt == 11);
    return (op.code == NumOp::Slot || op.code == NumOp::Name || op.code == NumOp::Elem || op.code == NumOp::ElemName) &&
        next.code >= NumOp::BrLt && next.code <= NumOp::NotNe && next.pc == op.pc && next.a == op.d && next.b != op.d;
}

// The variables region p keeps in registers (R) and writes stored back
// where its run leaves: the numbers and Booleans (a call's value) it wrote
// (a register that still holds what the variable held as the run began, of
// another type, is left; a Boolean it held is stored as it was).
[[gnu::always_inline]] inline void WriteBack(const NumProg& p, Variant* const* slots, const char* R) {
    for (const NumHome& h : p.writes) {
        const FastR& f = *reinterpret_cast<const FastR*>(R + h.reg);
        if (IsNumberType(f.t) || f.t == vbBoolean)
            *(h.name ? p.wvars[static_cast<size_t>(h.at)] : slots[h.at]) = ValueOf(f);
    }
}

// Whether the names p reads and writes that differ are different variables
// (two names may mean one where code run by Execute names a parameter bound
// to another variable), as the numbers it keeps from one statement to the
// next take them.
bool DistinctNames(const NumProg& p) {
    std::vector<std::pair<const Variant*, const std::string*>> seen;
    auto add = [&](const Variant* v, const std::string& key) {
        const char* k = key.c_str() + (key[0] == '(' ? 1 : 0);
        for (auto& [var, name] : seen) {
            const char* n = name->c_str() + ((*name)[0] == '(' ? 1 : 0);
            if ((var == v) != (std::strcmp(k, n) == 0)) return false;
        }
        seen.emplace_back(v, &key);
        return true;
    };
    for (size_t i = 0; i < p.vars.size(); ++i)
        if (!add(p.vars[i], p.nameKeys[i])) return false;
    for (size_t i = 0; i < p.wvars.size(); ++i)
        if (!add(p.wvars[i], p.targetKeys[i])) return false;
    return true;
}

// The body a region's call takes where its name means no number function
// when the names are found: never tried, so that the region leaves at the
// call's statement, which runs as usual (the ops before it still run as the
// region, loops included).
ProcCode& NoNumberFunction() {
    static ProcCode none;
    return none;
}

// The variables a region reads and writes found (false where one is not a
// plain variable), kept as Resolve keeps an expression's: while the
// curStamp is the one they were found at where every name, target, call and
// built-in means what it does in every call of the procedure on the
// instance (so that a call the region leaves for, which switches frames,
// finds nothing again), else while the bindStamp is.
[[gnu::noinline]] bool ResolveRegion(CodeRunner& r, Interp& in, const NumProg& p) {
    if (!BuiltinsHold(in, p)) return false;
    bool free = true;
    for (IdentExpr* id : p.builtins) free = free && in.BindingStamp(*id, NameKind::Builtin) == in.curStamp;
    for (size_t i = 0; i < p.names.size(); ++i) {
        const Variant* v = NameNodeVar(in, *p.names[i]);
        if (!v) return false;
        p.vars[i] = v;
        free = free && p.names[i]->stamp == in.curStamp;
    }
    for (size_t i = 0; i < p.targets.size(); ++i) {
        const CodeOp& op = *p.targets[i];
        const CodeOp::Kind k = op.kind == CodeOp::Region ? op.orig : op.kind;
        // (a For op's, the loop's counter)
        const bool counter = k == CodeOp::ForInit || k == CodeOp::ForCheck || k == CodeOp::ForStep;
        Variant* v = counter ? ForCounterTarget(r, op) : StoreNameTarget(r, op);
        if (!v) return false;
        p.wvars[i] = v;
        free = free && op.stamp == in.curStamp;
    }
    for (const RegionCall& c : p.calls) {
        if (!(c.code = NumberCallee(in, *c.node))) c.code = &NoNumberFunction();
        free = free && c.node->stamp == in.curStamp;
    }
    if (!p.targets.empty() && !DistinctNames(p)) return false;
    p.checked = free ? in.curStamp : in.bindStamp;
    return true;
}

} // namespace

#define VB_NUM_FAIL goto fail
#define VB_NUM_GO(to)                                                                                                  \
    do {                                                                                                               \
        op = reinterpret_cast<const NumOp*>(reinterpret_cast<const char*>(base) + (to));                               \
        goto * op->lbl;                                                                                                \
    } while (0)
// A comparison that jumps where it is sense (true for the Br ops, false
// for the Not ones).
#define VB_NUM_BRANCH(name, code, cmp, sense)                                                                          \
    name : {                                                                                                           \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        if (!IsNumberType(x.t) || !IsNumberType(y.t)) VB_NUM_FAIL;                                                     \
        VB_NUM_QUICKEN(code)                                                                                           \
        bool c = IntLike(x) && IntLike(y) ? x.v cmp y.v : AsDouble(x) cmp AsDouble(y);                                 \
        if (c == sense) VB_NUM_GO(op->jump);                                                                           \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    name##_ii : {                                                                                                      \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_GUARD(IntLike(x) && IntLike(y), name)                                                                   \
        if ((x.v cmp y.v) == sense) VB_NUM_GO(op->jump);                                                               \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    name##_ik : {                                                                                                      \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_GUARD(IntLike(x), name)                                                                                 \
        if ((x.v cmp y.v) == sense) VB_NUM_GO(op->jump);                                                               \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    name##_dd : {                                                                                                      \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_GUARD(x.t == vbDouble && y.t == vbDouble, name)                                                         \
        if ((DoubleOf(x) cmp DoubleOf(y)) == sense) VB_NUM_GO(op->jump);                                               \
        VB_NUM_NEXT;                                                                                                   \
    }

// A load whose register the next op, a comparison of the same statement,
// takes as its first operand (LoadsCompared): the load, then the
// comparison of two Integers or Longs in place; of any others, the
// comparison's own code.
#define VB_NUM_LOAD_COMPARE(name, LOAD, cmp, sense)                                                                    \
    name : {                                                                                                           \
        FastR xv;                                                                                                      \
        LOAD;                                                                                                          \
        VB_NUM_REG(op->d) = xv;                                                                                        \
        ++op;                                                                                                          \
        VB_NUM_Y;                                                                                                      \
        if (!IntLike(xv) || !IntLike(y)) goto * op->lbl;                                                               \
        if ((xv.v cmp y.v) == sense) VB_NUM_GO(op->jump);                                                              \
        VB_NUM_NEXT;                                                                                                   \
    }
#define VB_NUM_LOAD_COMPARES(kind, LOAD)                                                                               \
    VB_NUM_LOAD_COMPARE(kind##Lt, LOAD, <, true)                                                                       \
    VB_NUM_LOAD_COMPARE(kind##Gt, LOAD, >, true)                                                                       \
    VB_NUM_LOAD_COMPARE(kind##Le, LOAD, <=, true)                                                                      \
    VB_NUM_LOAD_COMPARE(kind##Ge, LOAD, >=, true)                                                                      \
    VB_NUM_LOAD_COMPARE(kind##Eq, LOAD, ==, true)                                                                      \
    VB_NUM_LOAD_COMPARE(kind##Ne, LOAD, !=, true)                                                                      \
    VB_NUM_LOAD_COMPARE(kind##NotLt, LOAD, <, false)                                                                   \
    VB_NUM_LOAD_COMPARE(kind##NotGt, LOAD, >, false)                                                                   \
    VB_NUM_LOAD_COMPARE(kind##NotLe, LOAD, <=, false)                                                                  \
    VB_NUM_LOAD_COMPARE(kind##NotGe, LOAD, >=, false)                                                                  \
    VB_NUM_LOAD_COMPARE(kind##NotEq, LOAD, ==, false)                                                                  \
    VB_NUM_LOAD_COMPARE(kind##NotNe, LOAD, !=, false)
#define VB_NUM_LOAD_COMPARE_LABELS(kind)                                                                               \
    {                                                                                                                  \
        &&kind##Lt, &&kind##Gt, &&kind##Le, &&kind##Ge, &&kind##Eq, &&kind##Ne, &&kind##NotLt, &&kind##NotGt,          \
            &&kind##NotLe, &&kind##NotGe, &&kind##NotEq, &&kind##NotNe                                                 \
    }
#define VB_NUM_LOAD_SLOT xv = Loaded(*slots[op->at])
#define VB_NUM_LOAD_NAME xv = Loaded(*V[op->at])
// The array of a region's element op.
#define VB_NUM_ARRAY (*reinterpret_cast<RegionArray*>(reinterpret_cast<char*>(p.arrays.data()) + op->jump2))
#define VB_NUM_LOAD_ELEM                                                                                               \
    if (!ElementOrItem(VB_NUM_ARRAY, VB_NUM_REG(op->a), xv)) VB_NUM_FAIL

// A call of a number function on the numbers in its arguments' registers
// (N of them), its value (a number or a Boolean) in d.
#define VB_NUM_CALL(N)                                                                                                 \
    call##N : {                                                                                                        \
        const RegionCall& c = p.calls[static_cast<size_t>(op->jump2)];                                                 \
        ProcCode& code = *c.code;                                                                                      \
        if (!NumberTried(code) || (!callArgs && !(callArgs = CallRegisters(in)))) VB_NUM_FAIL;                         \
        bool numbers = true;                                                                                           \
        for (uint32_t i = 0; i < N; ++i) numbers = CallArg(callArgs[i], VB_NUM_REG(c.args[i])) && numbers;             \
        FastR v;                                                                                                       \
        if (!(numbers ? RunNumberFunction(in, code, callArgs, v, false) : RunOnBooleans(in, code, callArgs, N, v)))    \
            VB_NUM_FAIL;                                                                                               \
        VB_NUM_REG(op->d) = v;                                                                                         \
        VB_NUM_NEXT;                                                                                                   \
    }

// The loads and stores of a region, in kCopies copies each: the ops of one
// code take them in turn, so that each copy's jump to the next op goes to
// fewer places than one jump for all would.
constexpr int kCopies = 4;
#define VB_NUM_STORES(n, CHECK)                                                                                        \
    set##n : {                                                                                                         \
        Variant& dst = *slots[op->at];                                                                                 \
        if (Held(dst) CHECK) VB_NUM_FAIL;                                                                              \
        dst = ValueOf(VB_NUM_REG(op->a));                                                                              \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    setName##n : {                                                                                                     \
        Variant& dst = *W[op->at];                                                                                     \
        if (Held(dst) CHECK) VB_NUM_FAIL;                                                                              \
        dst = ValueOf(VB_NUM_REG(op->a));                                                                              \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    setElem##n : {                                                                                                     \
        /* An array shared with another variable is copied first: as usual. */                                         \
        size_t off;                                                                                                    \
        if (!RegionOffset<false, true>(VB_NUM_ARRAY, VB_NUM_REG(op->b), nullptr, off)) {                               \
            if (!StoreItem(VB_NUM_ARRAY, VB_NUM_REG(op->b), VB_NUM_REG(op->a))) VB_NUM_FAIL;                           \
            VB_NUM_NEXT;                                                                                               \
        }                                                                                                              \
        Variant& dst = VB_NUM_ARRAY.data[off];                                                                         \
        if (Held(dst) CHECK) VB_NUM_FAIL;                                                                              \
        dst = ValueOf(VB_NUM_REG(op->a));                                                                              \
        VB_NUM_NEXT;                                                                                                   \
    }
// A store's value is checked to be a number unless its register is one
// whatever the run (a literal's, an operator's: NumberRegister).
#define VB_NUM_CHECKED || !IsNumberType(VB_NUM_REG(op->a).t)
#define VB_NUM_STORE_COPIES(n) VB_NUM_STORES(n, VB_NUM_CHECKED) VB_NUM_STORES(n##k, )
#define VB_NUM_MOVE_LABELS(n)                                                                                          \
    {                                                                                                                  \
        &&slot##n, &&name##n, &&elem##n, &&set##n, &&setName##n, &&setElem##n, &&set##n##k, &&setName##n##k,           \
            &&setElem##n##k                                                                                            \
    }
#define VB_NUM_MOVES(n)                                                                                                \
    slot##n : {                                                                                                        \
        const Variant& v = *slots[op->at];                                                                             \
        VB_NUM_REG(op->d) = {v.currencyScaled(), static_cast<int32_t>(v.type())};                                      \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    name##n : {                                                                                                        \
        const Variant& v = *V[op->at];                                                                                 \
        VB_NUM_REG(op->d) = {v.currencyScaled(), static_cast<int32_t>(v.type())};                                      \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    elem##n : if (!ElementOrItem(VB_NUM_ARRAY, VB_NUM_REG(op->a), VB_NUM_REG(op->d))) VB_NUM_FAIL;                     \
    VB_NUM_NEXT;                                                                                                       \
    VB_NUM_STORE_COPIES(n)

// A run of a For loop's region gains where it completes a step of the
// loop (its counter moved) or runs at least kRegionWork of the body's ops
// before it leaves (its ops run in order): entering and leaving costs
// about what the usual ops take for four statements. Runs that gain
// nothing, kRegionMisses in a row, rest the region for the rest of that
// loop's run (it is tried again where the loop begins again) and
// kRegionRests rests in a row give it up for good. Any other region (a Do
// loop's) gains nothing only where it cannot run its first op, and is
// given up after kRegionGiveUp such runs in a row.
constexpr int32_t kRegionWork = 5;
constexpr uint8_t kRegionRests = 64;
constexpr uint8_t kRegionGiveUp = 64;

namespace {

// Whether a run that left at op for its statement (which then runs as
// usual) gained.
[[gnu::always_inline]] inline bool LeftGaining(const NumProg& p, const NumOp& op, size_t pc, const LoopState* loops,
                                               bool forLoop) {
    return forLoop
        ? op.pc - static_cast<int32_t>(pc) >= kRegionWork || loops[p.ops[0].at].var->currencyScaled() != p.from
        : static_cast<size_t>(op.pc) != pc;
}
// The same for a run that left at a call. One that left for a call of a
// name that means no number function within a loop of the region gains
// only where it completed a step of its For loop: a loop that makes such a
// call at every pass costs less as the usual ops, however many statements
// come before the call. One after the loops left with them done, as an
// Exit after them would.
[[gnu::noinline]] bool CallLeftGaining(const NumProg& p, const NumOp& op, size_t pc, const LoopState* loops,
                                       bool forLoop) {
    const RegionCall& c = p.calls[static_cast<size_t>(op.jump2)];
    if (c.code != &NoNumberFunction() || !c.inLoop) return LeftGaining(p, op, pc, loops, forLoop);
    return forLoop && loops[p.ops[0].at].var->currencyScaled() != p.from;
}

// A run that gained (its misses and rests begin again) or did not.
[[gnu::always_inline]] inline void Ran(const NumProg& p, bool gained) {
    if (gained) {
        p.misses = 0;
        p.rests = 0;
    } else if (p.misses < 255) {
        ++p.misses;
    }
}

} // namespace

RegionNext AfterRegion(const NumProg& p, bool forLoop) {
    if (p.misses < kRegionMisses) return RegionNext::Enter;
    if (!forLoop) return p.misses >= kRegionGiveUp ? RegionNext::GiveUp : RegionNext::Enter;
    p.resting = true;
    return RegionNext::Rest;
}

bool RegionResting(const NumProg& p) { return p.resting; }

bool WakeRegion(const NumProg& p) {
    p.resting = false;
    if (p.rests < 255) ++p.rests;
    return p.rests < kRegionRests;
}

namespace {

// RunRegion's tables of the operators' code kept for kinds of operands, by
// op code and Kinds: its own, and those of the operators whose result the
// next op stores in a slot or a name; shared as it first threads a region.
struct QuickTable {
    const void* const (*rows)[7] = nullptr;
    size_t count = 0;
};
QuickTable gQuick[3];

bool ShareQuick(QuickTable own, QuickTable set, QuickTable setName) {
    gQuick[0] = own;
    gQuick[1] = set;
    gQuick[2] = setName;
    return true;
}

} // namespace

bool NumberRegister(const NumProg& p, uint16_t reg) {
    const size_t k = reg / sizeof(FastR);
    if (LiteralRegister(p, reg)) return IsNumberType(p.regs[k].t);
    if (k - p.literals >= p.ops.size()) return false; // a variable's (NumProg::homes)
    const NumOp::Code c = p.ops[k - p.literals].code;
    return (c >= NumOp::Add && c <= NumOp::Neg) || (c >= NumOp::And && c <= NumOp::Not) ||
        (c >= NumOp::CmpLt && c <= NumOp::CmpNe) || c == NumOp::Call || c == NumOp::Has || c == NumOp::Pow;
}

int RegionOpKinds(const NumOp& op) {
    for (const QuickTable& t : gQuick)
        if (op.code < t.count)
            for (int k = 0; k < 7; ++k)
                if (t.rows[op.code][k] && t.rows[op.code][k] == op.lbl) return k;
    return -1;
}

VB_NUM_OWN_JUMPS size_t RunRegion(CodeRunner& r, Interp& in, Variant* const* slots, LoopState* loops, const NumProg& p,
                                  size_t pc) {
    static const void* const kLabels[] = {&&slot0,
                                          &&name0,
                                          &&elem0,
                                          &&elem0,
                                          &&add,
                                          &&sub,
                                          &&mul,
                                          &&div,
                                          &&mod,
                                          &&idiv,
                                          VB_NUM_UNARY_LABELS,
                                          &&fail,
                                          &&fail,
                                          &&fail,
                                          &&fail,
                                          &&fail,
                                          &&fail,
                                          &&fail,
                                          &&set0,
                                          &&setName0,
                                          &&setElem0,
                                          &&brlt,
                                          &&brgt,
                                          &&brle,
                                          &&brge,
                                          &&breq,
                                          &&brne,
                                          &&notlt,
                                          &&notgt,
                                          &&notle,
                                          &&notge,
                                          &&noteq,
                                          &&notne,
                                          &&jmp,
                                          &&forInit,
                                          &&forInitName,
                                          &&forCheck,
                                          &&forStep,
                                          &&move,
                                          &&forCheckHome,
                                          &&forStepHome,
                                          &&exit,
                                          VB_NUM_LOGIC_LABELS,
                                          &&fail, // (a call's own: kCalls)
                                          &&elemTwo,
                                          &&setElemTwo,
                                          &&sure,
                                          &&has,
                                          &&item,
                                          &&pow};
    static const void* const kQuick[][7] = {{},
                                            {},
                                            {},
                                            {},
                                            {VB_NUM_LABELS4(add)},
                                            {VB_NUM_LABELS4(sub)},
                                            {VB_NUM_LABELS4(mul)},
                                            {VB_NUM_LABELS4(div)},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {VB_NUM_LABELS3(brlt)},
                                            {VB_NUM_LABELS3(brgt)},
                                            {VB_NUM_LABELS3(brle)},
                                            {VB_NUM_LABELS3(brge)},
                                            {VB_NUM_LABELS3(breq)},
                                            {VB_NUM_LABELS3(brne)},
                                            {VB_NUM_LABELS3(notlt)},
                                            {VB_NUM_LABELS3(notgt)},
                                            {VB_NUM_LABELS3(notle)},
                                            {VB_NUM_LABELS3(notge)},
                                            {VB_NUM_LABELS3(noteq)},
                                            {VB_NUM_LABELS3(notne)},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {}};
    static_assert(sizeof kLabels / sizeof kLabels[0] == NumOp::Pow + 1);
    static_assert(sizeof kQuick / sizeof kQuick[0] == NumOp::Exit + 1);
    // The operators whose result the next op stores, by the store's kind.
    static const void* const kStoredLabels[2][4] = {{&&add_set, &&sub_set, &&mul_set, &&div_set},
                                                    {&&add_setName, &&sub_setName, &&mul_setName, &&div_setName}};
    static const void* const kQuickSet[][7] = {{},
                                               {},
                                               {},
                                               {},
                                               {VB_NUM_LABELS4S(add, _set)},
                                               {VB_NUM_LABELS4S(sub, _set)},
                                               {VB_NUM_LABELS4S(mul, _set)},
                                               {VB_NUM_LABELS4S(div, _set)}};
    static const void* const kQuickSetName[][7] = {{},
                                                   {},
                                                   {},
                                                   {},
                                                   {VB_NUM_LABELS4S(add, _setName)},
                                                   {VB_NUM_LABELS4S(sub, _setName)},
                                                   {VB_NUM_LABELS4S(mul, _setName)},
                                                   {VB_NUM_LABELS4S(div, _setName)}};
    // The calls by their count of arguments.
    static const void* const kCalls[4] = {&&call1, &&call2, &&call3, &&call4};
    static const void* const kMoves[kCopies][9] = {VB_NUM_MOVE_LABELS(0), VB_NUM_MOVE_LABELS(1), VB_NUM_MOVE_LABELS(2),
                                                   VB_NUM_MOVE_LABELS(3)};
    if (!p.threaded) {
        [[maybe_unused]] static const bool shared = ShareQuick(
            {kQuick, std::size(kQuick)}, {kQuickSet, std::size(kQuickSet)}, {kQuickSetName, std::size(kQuickSetName)});
        int turn[9] = {};
        for (const NumOp& o : p.ops) {
            int m = o.code == NumOp::Slot                            ? 0
                : o.code == NumOp::Name                              ? 1
                : o.code == NumOp::Elem || o.code == NumOp::ElemName ? 2
                : o.code == NumOp::SetSlot                           ? 3
                : o.code == NumOp::SetName                           ? 4
                : o.code == NumOp::SetElem                           ? 5
                                                                     : -1;
            if (m >= 3 && NumberRegister(p, o.a)) m += 3;
            o.lbl = m < 0 ? kLabels[o.code] : kMoves[turn[m]++ % kCopies][m];
            if (o.code == NumOp::Call) o.lbl = kCalls[p.calls[static_cast<size_t>(o.jump2)].count - 1];
        }
        static const void* const kLoadCompares[3][12] = {VB_NUM_LOAD_COMPARE_LABELS(slotCmp),
                                                         VB_NUM_LOAD_COMPARE_LABELS(nameCmp),
                                                         VB_NUM_LOAD_COMPARE_LABELS(elemCmp)};
        for (size_t i = 0; i + 1 < p.ops.size(); ++i) {
            const NumOp &o = p.ops[i], &next = p.ops[i + 1];
            if (StoresResult(o, next)) o.lbl = kStoredLabels[next.code == NumOp::SetName][o.code - NumOp::Add];
            if (LoadsCompared(o, next))
                o.lbl = kLoadCompares[o.code == NumOp::Slot       ? 0
                                          : o.code == NumOp::Name ? 1
                                                                  : 2][next.code - NumOp::BrLt];
        }
        p.threaded = true;
    }
    // (a region that reads and writes only slots has nothing to find)
    if ((p.hasNames || !p.targets.empty()) && !in.Holds(p.checked) && !ResolveRegion(r, in, p)) {
        Ran(p, false);
        return pc;
    }
    char* R = reinterpret_cast<char*>(p.regs.data());
    const Variant* const* V = p.vars.data();
    Variant* const* W = p.wvars.data();
    const NumOp* const base = p.ops.data();
    const NumOp* op = base;
    if (!p.arrays.empty()) {
        FindArrays(p, slots);
        if (p.namesKept && NamesInArrays(p)) {
            Ran(p, false);
            return pc;
        }
    }
    // The variables kept in registers read; one it writes must hold a value
    // whose end is plain, as a store needs (the writes back store no other).
    for (const NumHome& h : p.homes) {
        const Variant& v = !h.name ? *slots[h.at] : h.target ? *W[h.at] : *V[h.at];
        if (h.written && Held(v)) {
            Ran(p, false);
            return pc;
        }
        VB_NUM_REG(h.reg) = Loaded(v);
    }
    // The registers the runs of number functions take their arguments in,
    // found at the first call, where it has room (nothing a region runs
    // changes the depth of calls or the native stack).
    FastR* callArgs = nullptr;
    // A For loop's region keeps its counter as the run began, to see at
    // its end whether the run completed a step.
    const bool forLoop = base->code == NumOp::ForCheck || base->code == NumOp::ForCheckHome;
    if (forLoop) p.from = loops[base->at].var->currencyScaled();
#if HV_VBSCRIPT_JIT
    // Native code, where the region has it (or is due to get it), runs in
    // place of the ops up to the op where the region leaves (an Exit) or
    // cannot go on, which leaves as the ops would.
    if (p.native || (NativeDue(p, in.nativeAfter) && (p.native = CompileRegion(p)))) {
        NativeFrame f{R, slots, V, W, p.arrays.data(), loops, &p, &in, nullptr, {}};
        size_t at;
        while ((at = RunNative(*p.native, f)) == p.ops.size()) {
            // (its homes are of other kinds than its code takes: written
            // again for them now where it may be, else the threaded ops
            // run, and the code is written again at the next run)
            p.native = NativeDue(p, in.nativeAfter) ? CompileRegion(p) : nullptr;
            if (!p.native) goto * op->lbl;
        }
        op = base + at;
        if (op->code == NumOp::Exit) goto exit;
        goto fail;
    }
#endif
    goto * op->lbl;
fail:
    // The statement of op runs as usual, on the variables as the region
    // left them.
    WriteBack(p, slots, R);
    Ran(p,
        op->code == NumOp::Call ? CallLeftGaining(p, *op, pc, loops, forLoop)
                                : LeftGaining(p, *op, pc, loops, forLoop));
    return static_cast<size_t>(op->pc);
exit:
    WriteBack(p, slots, R);
    Ran(p, true);
    return static_cast<size_t>(op->pc);
    // The loads keep any type: each op that reads a register checks it.
    VB_NUM_MOVES(0)
    VB_NUM_MOVES(1)
    VB_NUM_MOVES(2)
    VB_NUM_MOVES(3)
    VB_NUM_ARITH_OPS
    VB_NUM_STORED_OPS(_set, VB_NUM_STORED_SLOT, kQuickSet)
    VB_NUM_STORED_OPS(_setName, VB_NUM_STORED_NAME, kQuickSetName)
    VB_NUM_UNARY_OPS
    VB_NUM_BRANCH(brlt, NumOp::BrLt, <, true)
    VB_NUM_BRANCH(brgt, NumOp::BrGt, >, true)
    VB_NUM_BRANCH(brle, NumOp::BrLe, <=, true)
    VB_NUM_BRANCH(brge, NumOp::BrGe, >=, true)
    VB_NUM_BRANCH(breq, NumOp::BrEq, ==, true)
    VB_NUM_BRANCH(brne, NumOp::BrNe, !=, true)
    VB_NUM_BRANCH(notlt, NumOp::NotLt, <, false)
    VB_NUM_BRANCH(notgt, NumOp::NotGt, >, false)
    VB_NUM_BRANCH(notle, NumOp::NotLe, <=, false)
    VB_NUM_BRANCH(notge, NumOp::NotGe, >=, false)
    VB_NUM_BRANCH(noteq, NumOp::NotEq, ==, false)
    VB_NUM_BRANCH(notne, NumOp::NotNe, !=, false)
    VB_NUM_LOAD_COMPARES(slotCmp, VB_NUM_LOAD_SLOT)
    VB_NUM_LOAD_COMPARES(nameCmp, VB_NUM_LOAD_NAME)
    VB_NUM_LOAD_COMPARES(elemCmp, VB_NUM_LOAD_ELEM)
    VB_NUM_LOGIC_OPS
    VB_NUM_TRUTH_OPS
elemTwo:
    if (!RegionElement<true>(VB_NUM_ARRAY, VB_NUM_REG(op->a), &VB_NUM_REG(op->b), VB_NUM_REG(op->d))) VB_NUM_FAIL;
    VB_NUM_NEXT;
setElemTwo : {
    size_t off;
    if (!RegionOffset<true, true>(VB_NUM_ARRAY, VB_NUM_REG(op->b), &VB_NUM_REG(op->jump), off)) VB_NUM_FAIL;
    Variant& dst = VB_NUM_ARRAY.data[off];
    if (Held(dst) || !IsNumberType(VB_NUM_REG(op->a).t)) VB_NUM_FAIL;
    dst = ValueOf(VB_NUM_REG(op->a));
    VB_NUM_NEXT;
}
sure:
    if (!IsNumberType(VB_NUM_REG(op->a).t) || !IsNumberType(VB_NUM_REG(op->b).t)) VB_NUM_FAIL;
    VB_NUM_NEXT;
has : {
    size_t at;
    if (!VB_NUM_ARRAY.dict || !RegionPlace(*VB_NUM_ARRAY.dict, VB_NUM_REG(op->a), at)) VB_NUM_FAIL;
    VB_NUM_REG(op->d) = {at != DictionaryBase::kNone, vbBoolean};
    VB_NUM_NEXT;
}
item : {
    const Variant* v = RegionItem(VB_NUM_ARRAY, VB_NUM_REG(op->a));
    if (!v) VB_NUM_FAIL;
    VB_NUM_REG(op->d) = Loaded(*v);
    VB_NUM_NEXT;
}
pow:
    if (!PowOf(VB_NUM_REG(op->a), VB_NUM_REG(op->b), VB_NUM_REG(op->d))) VB_NUM_FAIL;
    VB_NUM_NEXT;
jmp:
    VB_NUM_GO(op->jump);
forInit:
    if (!BeginLoop(p, loops[op->at], *slots[op->jump2], R, *op)) VB_NUM_FAIL;
    VB_NUM_NEXT;
forInitName:
    if (!BeginLoop(p, loops[op->at], *W[op->jump2], R, *op)) VB_NUM_FAIL;
    VB_NUM_NEXT;
forCheck : {
    const LoopState& s = loops[op->at];
    const Variant& cur = *s.var;
    if (!s.isInt || !IsIntLike(cur.type())) VB_NUM_FAIL;
    int64_t c = cur.currencyScaled();
    if (s.st >= 0 ? c > s.hi : c < s.hi) VB_NUM_GO(op->jump);
    VB_NUM_NEXT;
}
forStep : {
    const LoopState& s = loops[op->at];
    Variant& now = *s.var;
    if (!s.isInt || !IsIntLike(now.type())) VB_NUM_FAIL;
    const FastR nx = FitInteger(now.currencyScaled() + s.st, StepsSmall(now.type(), s.stepTop));
    if (!nx.t) VB_NUM_FAIL; // 6, as usual
    now = Variant::OfWord(static_cast<VarType>(nx.t), nx.v);
    if (s.st >= 0 ? nx.v > s.hi : nx.v < s.hi) VB_NUM_GO(op->jump);
    VB_NUM_GO(op->jump2);
}
move : {
    const FastR& x = VB_NUM_REG(op->a);
    if (!IsNumberType(x.t)) VB_NUM_FAIL;
    VB_NUM_REG(op->d) = x;
    VB_NUM_NEXT;
}
forCheckHome : {
    const LoopState& s = loops[op->at];
    const FastR& c = VB_NUM_REG(op->a);
    if (!s.isInt || !IntLike(c)) VB_NUM_FAIL;
    if (s.st >= 0 ? c.v > s.hi : c.v < s.hi) VB_NUM_GO(op->jump);
    VB_NUM_NEXT;
}
    VB_NUM_CALL(1)
    VB_NUM_CALL(2)
    VB_NUM_CALL(3)
    VB_NUM_CALL(4)
forStepHome : {
    const LoopState& s = loops[op->at];
    FastR& now = VB_NUM_REG(op->a);
    if (!s.isInt) VB_NUM_FAIL;
    // (the word of a counter of another type is no number: added as bits)
    const auto v = static_cast<int64_t>(static_cast<uint64_t>(now.v) + static_cast<uint64_t>(s.st));
    // A counter of the loop's own type (an Integer of a loop of Integers, a
    // Long of a wider one) that stays within the loop's end stays in that
    // type's range, as the end is.
    static_assert(vbLong == vbInteger + 1);
    if (now.t == vbInteger + s.wide && (s.st >= 0 ? v <= s.hi : v >= s.hi)) {
        now.v = v;
        VB_NUM_GO(op->jump2);
    }
    // The counter keeps its type where it stays in that type's range (an
    // Integer of a loop of Integers, a Long of a wider one), else it takes
    // the one FitInteger gives.
    if (now.t == vbInteger && !s.wide ? v >= -32768 && v <= 32767
                                      : now.t == vbLong && s.wide && v >= INT32_MIN && v <= INT32_MAX) {
        now.v = v;
    } else {
        if (!IntLike(now)) VB_NUM_FAIL;
        const FastR nx = FitInteger(v, StepsSmall(now.t, s.stepTop));
        if (!nx.t) VB_NUM_FAIL; // 6, as usual
        now = nx;
    }
    if (s.st >= 0 ? v > s.hi : v < s.hi) VB_NUM_GO(op->jump);
    VB_NUM_GO(op->jump2);
}
}
#undef VB_NUM_FAIL

} // namespace vbscript
