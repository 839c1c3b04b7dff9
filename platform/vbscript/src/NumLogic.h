// And, Or, Xor and Not of truth values and whole numbers as the number paths
// compute them (NumLogic.cpp gives the nodes' paths; the region's ops are
// expanded in NumCode.cpp's RunRegion).
#pragma once

#include <cstdint>

#include "Code.h"

namespace vbscript {

// The number path of an And, Or or Xor Bin node, or of a Not node: the
// result where the operands are Booleans, Integers or Longs (an element of
// a Boolean array read where it is), or, for a tree of And, Or and Not over
// comparisons (its flattened form kept in code, n.logic), the tree's
// Boolean where each comparison's operands are numbers or Empty read in
// place (or the comparison's own number path gives its Boolean); null for
// any other node.
CodeExpr::IntFn LogicIntFor(ProcCode& code, CodeExpr& n);

// Whether n is a comparison (=, <>, <, >, <=, >=) of two operands: a leaf
// of a tree of And, Or and Not that a number path decides.
[[gnu::always_inline]] inline bool IsComparison(const CodeExpr& n) {
    return n.kind == CodeExpr::Bin && n.op >= BinOp::Eq && n.op <= BinOp::Ge && n.pa && n.pb;
}

// Whether a comparison's own number path is a one-step compare of a name's
// array element with a literal (Run.cpp), which a tree tries before reading
// its operands in place.
bool ElementCompareOwnPath(const CodeExpr& n);

// A Boolean's, an Integer's or a Long's word as the operators take it (True
// is -1); whether f is one of those.
[[gnu::always_inline]] inline bool LogicWord(const FastR& f, int32_t& w) {
    if (f.t == vbBoolean) {
        w = f.v ? -1 : 0;
        return true;
    }
    if ((f.t & ~1) != 2) return false; // vbInteger 2, vbLong 3
    w = static_cast<int32_t>(f.v);
    return true;
}

// x op y for op And, Or, Xor as the general rules give it: two Booleans a
// Boolean, else Booleans, Integers and Longs bit by bit, an Integer where
// neither is a Long; false for any other operand (Empty, Null, a Double, a
// text: the general rules take those).
template <BinOp Op>
[[gnu::always_inline]] inline bool LogicOf(const FastR& x, const FastR& y, FastR& d) {
    static_assert(Op == BinOp::And || Op == BinOp::Or || Op == BinOp::Xor);
    auto apply = [](int64_t a, int64_t b) { return Op == BinOp::And ? a & b : Op == BinOp::Or ? a | b : a ^ b; };
    if (x.t == vbBoolean && y.t == vbBoolean) {
        d = {apply(x.v, y.v), vbBoolean};
        return true;
    }
    int32_t a, b;
    if (!LogicWord(x, a) || !LogicWord(y, b)) return false;
    d = {apply(a, b), x.t == vbLong || y.t == vbLong ? vbLong : vbInteger};
    return true;
}

// Not x as the general rules give it: a Boolean's opposite, an Integer's
// or a Long's complement; false for any other operand.
[[gnu::always_inline]] inline bool NotOf(const FastR& x, FastR& d) {
    if (x.t == vbBoolean) {
        d = {x.v ^ 1, vbBoolean};
        return true;
    }
    if ((x.t & ~1) != 2) return false;
    d = {~x.v, x.t};
    return true;
}

// Whether a condition's value f holds, false where it is of a kind the
// general rules decide (set in known).
[[gnu::always_inline]] inline bool TruthOf(const FastR& f, bool& known) {
    known = f.t == vbBoolean || IsNumberType(static_cast<unsigned>(f.t));
    return f.t == vbDouble ? DoubleOf(f) != 0 : f.v != 0;
}

// A region's ops (expanded in RunRegion, with its VB_NUM_ macros): the
// comparisons whose Boolean is a register (an operand of And, Or, Xor or
// Not), the logic operators, and the jumps on a register's truth.
#define VB_NUM_COMPARE_VALUE(name, cmp)                                                                                \
    name : {                                                                                                           \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        if (IntLike(x) && IntLike(y)) {                                                                                \
            d = {x.v cmp y.v, vbBoolean};                                                                              \
            VB_NUM_NEXT;                                                                                               \
        }                                                                                                              \
        if (!IsNumberType(x.t) || !IsNumberType(y.t)) VB_NUM_FAIL;                                                     \
        d = {AsDouble(x) cmp AsDouble(y), vbBoolean};                                                                  \
        VB_NUM_NEXT;                                                                                                   \
    }
#define VB_NUM_LOGIC(name, Op)                                                                                         \
    name : {                                                                                                           \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        if (!LogicOf<Op>(x, y, d)) VB_NUM_FAIL;                                                                        \
        VB_NUM_NEXT;                                                                                                   \
    }
#define VB_NUM_TRUTH_BRANCH(name, sense)                                                                               \
    name : {                                                                                                           \
        VB_NUM_X;                                                                                                      \
        bool known;                                                                                                    \
        const bool c = TruthOf(x, known);                                                                              \
        if (!known) VB_NUM_FAIL;                                                                                       \
        if (c == sense) VB_NUM_GO(op->jump);                                                                           \
        VB_NUM_NEXT;                                                                                                   \
    }
#define VB_NUM_LOGIC_OPS                                                                                               \
    VB_NUM_COMPARE_VALUE(cmpLt, <)                                                                                     \
    VB_NUM_COMPARE_VALUE(cmpGt, >)                                                                                     \
    VB_NUM_COMPARE_VALUE(cmpLe, <=)                                                                                    \
    VB_NUM_COMPARE_VALUE(cmpGe, >=)                                                                                    \
    VB_NUM_COMPARE_VALUE(cmpEq, ==)                                                                                    \
    VB_NUM_COMPARE_VALUE(cmpNe, !=)                                                                                    \
    VB_NUM_LOGIC(logicAnd, BinOp::And)                                                                                 \
    VB_NUM_LOGIC(logicOr, BinOp::Or)                                                                                   \
    VB_NUM_LOGIC(logicXor, BinOp::Xor)                                                                                 \
    logicNot:                                                                                                          \
    if (!NotOf(VB_NUM_REG(op->a), VB_NUM_REG(op->d))) VB_NUM_FAIL;                                                     \
    VB_NUM_NEXT;
#define VB_NUM_TRUTH_OPS                                                                                               \
    VB_NUM_TRUTH_BRANCH(brTrue, true)                                                                                  \
    VB_NUM_TRUTH_BRANCH(brFalse, false)
// Their labels, from NumOp::And on.
#define VB_NUM_LOGIC_LABELS                                                                                            \
    &&logicAnd, &&logicOr, &&logicXor, &&logicNot, &&brTrue, &&brFalse, &&cmpLt, &&cmpGt, &&cmpLe, &&cmpGe, &&cmpEq,   \
        &&cmpNe

} // namespace vbscript
