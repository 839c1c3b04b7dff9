// The number paths of And, Or, Xor and Not (NumLogic.h): a condition made of
// comparisons of numbers and truth values computed without a Variant.
#include "NumLogic.h"

#include <cstdint>

#include "InPlace.h"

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

// How an operand of a logic operator is read: a slot, a name, an element
// of one index, any other node.
enum class Read : uint8_t { Slot, Name, Element, Other };
Read ReadOf(const CodeExpr& a) {
    switch (a.kind) {
    case CodeExpr::Slot: return Read::Slot;
    case CodeExpr::Name: return Read::Name;
    case CodeExpr::Elem:
    case CodeExpr::Call: return a.argCount == 1 ? Read::Element : Read::Other;
    default: return Read::Other;
    }
}

// An operand of a logic operator: a variable or an element read where it
// is (a Boolean as well as a number), any other node by its number path.
template <Read K>
[[gnu::always_inline]] inline FastR Operand(CodeRunner& r, const CodeExpr& a) {
    if constexpr (K == Read::Slot) return WordOf(*RunnerSlots(r)[a.slot]);
    if constexpr (K == Read::Name) {
        const Variant* v = NameNodeVar(RunnerInterp(r), a);
        return v ? WordOf(*v) : kNone;
    }
    if constexpr (K == Read::Element)
        if (const Variant* e = ElementInPlace(r, RunnerInterp(r), a)) return WordOf(*e);
    return a.ifn(r, a);
}

// (Where the left operand gives none the node's value evaluates both.)
template <BinOp Op, Read A, Read B>
FastR LogicInt(CodeRunner& r, const CodeExpr& n) {
    const FastR x = Operand<A>(r, *n.pa);
    if (!x.t) return x;
    const FastR y = Operand<B>(r, *n.pb);
    FastR d;
    if (!LogicOf<Op>(x, y, d)) return kNone;
    return d;
}

template <Read K>
FastR NotInt(CodeRunner& r, const CodeExpr& n) {
    FastR d;
    if (!NotOf(Operand<K>(r, *n.pa), d)) return kNone;
    return d;
}

template <BinOp Op, Read A>
CodeExpr::IntFn LogicRight(Read b) {
    switch (b) {
    case Read::Slot: return LogicInt<Op, A, Read::Slot>;
    case Read::Name: return LogicInt<Op, A, Read::Name>;
    case Read::Element: return LogicInt<Op, A, Read::Element>;
    default: return LogicInt<Op, A, Read::Other>;
    }
}

template <BinOp Op>
CodeExpr::IntFn LogicFor(const CodeExpr& n) {
    const Read b = ReadOf(*n.pb);
    switch (ReadOf(*n.pa)) {
    case Read::Slot: return LogicRight<Op, Read::Slot>(b);
    case Read::Name: return LogicRight<Op, Read::Name>(b);
    case Read::Element: return LogicRight<Op, Read::Element>(b);
    default: return LogicRight<Op, Read::Other>(b);
    }
}

CodeExpr::IntFn NotFor(const CodeExpr& a) {
    switch (ReadOf(a)) {
    case Read::Slot: return NotInt<Read::Slot>;
    case Read::Name: return NotInt<Read::Name>;
    case Read::Element: return NotInt<Read::Element>;
    default: return NotInt<Read::Other>;
    }
}

} // namespace

CodeExpr::IntFn LogicIntFor(const CodeExpr& n) {
    // (a member's value is seldom a number: Not of a method's Boolean, say)
    auto number = [](const CodeExpr* x) { return x && x->ifn && x->kind != CodeExpr::Member; };
    if (n.kind == CodeExpr::Not) return number(n.pa) ? NotFor(*n.pa) : nullptr;
    if (n.kind != CodeExpr::Bin || !number(n.pa) || !number(n.pb)) return nullptr;
    switch (n.op) {
    case BinOp::And: return LogicFor<BinOp::And>(n);
    case BinOp::Or: return LogicFor<BinOp::Or>(n);
    case BinOp::Xor: return LogicFor<BinOp::Xor>(n);
    default: return nullptr;
    }
}

} // namespace vbscript
