// The number paths of And, Or, Xor and Not (NumLogic.h): a condition made of
// comparisons of numbers and truth values computed without a Variant.
#include "NumLogic.h"

namespace vbscript {

namespace {

constexpr FastR kNone{0, 0};

// A variable's value as a number path gives it, a Boolean included; none
// for any other kind.
[[gnu::always_inline]] inline FastR WordOf(const Variant& v) {
    const unsigned t = v.type();
    if (t == vbBoolean || IsNumberType(t)) return {v.currencyScaled(), static_cast<int32_t>(t)};
    return kNone;
}

[[gnu::always_inline]] inline Variant* const* SlotsOf(CodeRunner& r) {
    return reinterpret_cast<RunnerState&>(r).slots_;
}

// The element of one index an Elem node (of a local array) or a Call node
// (of a name's array) reads, where it is: null where the variable is no
// array of one dimension (or the name means a procedure), the index no
// whole number or out of the bounds (the node's own path takes those).
[[gnu::always_inline]] inline const Variant* ElementAt(CodeRunner& r, const CodeExpr& a) {
    Interp& in = RunnerInterp(r);
    Variant* const* slots = SlotsOf(r);
    const Variant* var = a.kind == CodeExpr::Elem ? slots[a.slot] : in.Holds(a.stamp) ? a.var : NameNodeVar(in, a);
    if (!var || !var->IsArray()) return nullptr;
    const Array& arr = *var->array();
    if (arr.count.size() != 1) return nullptr;
    const CodeExpr& ix = *a.argp[0];
    const FastR i = ix.kind == CodeExpr::Slot ? NumberOf(*slots[ix.slot]) : ix.ifn(r, ix);
    if ((i.t & ~1) != 2) return nullptr; // vbInteger 2, vbLong 3
    const auto at = static_cast<uint64_t>(i.v - arr.lbound[0]);
    if (at >= static_cast<uint64_t>(arr.count[0])) return nullptr;
    return &arr.data[static_cast<size_t>(at)];
}

// An operand of a logic operator: a variable or an element read where it
// is (a Boolean as well as a number), any other node by its number path.
[[gnu::always_inline]] inline FastR Operand(CodeRunner& r, const CodeExpr& a) {
    switch (a.kind) {
    case CodeExpr::Slot: return WordOf(*SlotsOf(r)[a.slot]);
    case CodeExpr::Name: {
        const Variant* v = NameNodeVar(RunnerInterp(r), a);
        return v ? WordOf(*v) : kNone;
    }
    case CodeExpr::Elem:
    case CodeExpr::Call:
        if (a.argCount == 1)
            if (const Variant* e = ElementAt(r, a)) return WordOf(*e);
        return a.ifn(r, a);
    default: return a.ifn(r, a);
    }
}

// (Both operands are read before either is looked at, as the general
// rules evaluate both: an error in the right one is raised all the same.)
template <BinOp Op>
FastR LogicInt(CodeRunner& r, const CodeExpr& n) {
    const FastR x = Operand(r, *n.pa);
    if (!x.t) return x;
    const FastR y = Operand(r, *n.pb);
    FastR d;
    if (!LogicOf<Op>(x, y, d)) return kNone;
    return d;
}

FastR NotInt(CodeRunner& r, const CodeExpr& n) {
    FastR d;
    if (!NotOf(Operand(r, *n.pa), d)) return kNone;
    return d;
}

} // namespace

CodeExpr::IntFn LogicIntFor(const CodeExpr& n) {
    if (n.kind == CodeExpr::Not) return n.pa && n.pa->ifn ? NotInt : nullptr;
    if (n.kind != CodeExpr::Bin || !n.pa->ifn || !n.pb->ifn) return nullptr;
    switch (n.op) {
    case BinOp::And: return LogicInt<BinOp::And>;
    case BinOp::Or: return LogicInt<BinOp::Or>;
    case BinOp::Xor: return LogicInt<BinOp::Xor>;
    default: return nullptr;
    }
}

} // namespace vbscript
