// The number paths of And, Or, Xor and Not (NumLogic.h): a condition made of
// comparisons of numbers and truth values computed without a Variant.
#include "NumLogic.h"

#include <cstdint>
#include <memory>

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

// A condition that is a tree of And, Or and Not over comparisons (If a(i) =
// 0 And b(j) = 0, If m = 4 Or m = 6 Or m = 9): every comparison's operands
// read where they are and compared here, and the tree's truth looked up in
// its table by their Booleans, without a node's call or a Variant for each.
// Every comparison is made, as the general rules evaluate every operand:
// each by its own number path (numbers, texts), then, where that gives
// none, with its operands read here (Empty among them); where neither gives
// its Boolean, the tree gives none, with nothing run, and the general rules
// compute it all.

constexpr int32_t kEmptyRead = -1; // a comparison's operand that is Empty

// A comparison's operand: a number, Empty (compared with a number as 0),
// else none.
[[gnu::always_inline]] inline FastR CompareWord(const Variant& v) {
    const unsigned t = v.type();
    if (IsNumberType(t)) return {v.currencyScaled(), static_cast<int32_t>(t)};
    return {0, t == vbEmpty ? kEmptyRead : 0};
}

[[gnu::always_inline]] inline FastR CompareOperand(CodeRunner& r, const CodeExpr& a) {
    switch (a.kind) {
    case CodeExpr::Lit: return {a.iv, a.it};
    case CodeExpr::Slot: return CompareWord(*RunnerSlots(r)[a.slot]);
    case CodeExpr::Name:
        if (const Variant* v = NameNodeVar(RunnerInterp(r), a)) return CompareWord(*v);
        break;
    case CodeExpr::Elem:
    case CodeExpr::Call:
        if (const Variant* e = ElementInPlace(r, RunnerInterp(r), a)) return CompareWord(*e);
        break;
    default: break;
    }
    if (!a.ifn) return kNone;
    const FastR f = a.ifn(r, a);
    return f.t == vbBoolean ? kNone : f;
}

// Whether the comparison n holds of the order of its operands (0 less, 1
// equal, 2 greater).
[[gnu::always_inline]] inline unsigned OrderHolds(const CodeExpr& n, int order) {
    return (n.compareTrue >> order) & 1u;
}

// A comparison's Boolean (0 or 1) where its own number path gave none (an
// operand Empty, say), -1 where it is not computed here either.
[[gnu::always_inline]] inline int CompareTruth(CodeRunner& r, const CodeExpr& n) {
    FastR x = CompareOperand(r, *n.pa);
    FastR y = CompareOperand(r, *n.pb);
    if (x.t == kEmptyRead && IsNumberType(static_cast<unsigned>(y.t))) x = {0, vbInteger};
    if (y.t == kEmptyRead && IsNumberType(static_cast<unsigned>(x.t))) y = {0, vbInteger};
    if ((x.t & ~1) == 2 && (y.t & ~1) == 2) // Integers or Longs
        return static_cast<int>(OrderHolds(n, (x.v > y.v) - (x.v < y.v) + 1));
    if (IsNumberType(static_cast<unsigned>(x.t)) && IsNumberType(static_cast<unsigned>(y.t))) {
        const double a = AsDouble(x), b = AsDouble(y);
        return static_cast<int>(OrderHolds(n, (a > b) - (a < b) + 1));
    }
    return -1;
}

} // namespace

// A tree's comparisons in the order the tree evaluates them, and its truth
// for each set of their Booleans (bit i the i-th comparison's).
struct LogicTree {
    static constexpr int kMax = 6;
    struct Leaf {
        // A slot compared with an Integer or Long literal (k): compared
        // where the slot holds an Integer or a Long; the comparison's
        // compareTrue.
        int64_t k = 0;
        int32_t slot = 0;
        bool slotLit = false;
        // Both operands variables, elements or literals (numbers among
        // them: read as numbers before the comparison's own path).
        bool reads = false;
        // Operands read in place, one a literal of no number (a text): the
        // comparison's own path only, which compares texts where they are.
        bool texts = false;
        uint8_t compareTrue = 0;
        const CodeExpr* n = nullptr;
    };
    Leaf leaves[kMax];
    int count = 0;
    uint64_t table = 0;
};

namespace {

// A comparison's Boolean, -1 where it is not computed here.
[[gnu::always_inline]] inline int LeafTruth(CodeRunner& r, const LogicTree::Leaf& l) {
    if (l.slotLit) {
        const Variant& v = *RunnerSlots(r)[l.slot];
        if ((v.type() & ~1) == 2) { // an Integer or a Long
            const int64_t x = v.currencyScaled();
            return static_cast<int>((l.compareTrue >> ((x > l.k) - (x < l.k) + 1)) & 1u);
        }
    }
    // Operands read where they are (Empty among them) compared here first,
    // computed ones by the comparison's own number path (numbers, texts).
    if (l.reads)
        if (const int c = CompareTruth(r, *l.n); c >= 0) return c;
    if (const FastR f = l.n->ifn ? l.n->ifn(r, *l.n) : kNone; f.t == vbBoolean) return static_cast<int>(f.v != 0);
    return l.reads || l.texts ? -1 : CompareTruth(r, *l.n);
}

// A comparison of texts with a literal (Leaf::texts) by its own path alone:
// its Boolean, -1 where that gives none.
[[gnu::always_inline]] inline int TextLeafTruth(CodeRunner& r, const LogicTree::Leaf& l) {
    const CodeExpr& c = *l.n;
    const FastR f = c.ifn(r, c);
    return f.t != vbBoolean ? -1 : static_cast<int>(f.v != 0);
}

// The tree's value from its comparisons' Booleans as Truth gives them,
// none where one gives none. Count: the comparisons where they are few (0:
// any count).
template <int Count, int (*Truth)(CodeRunner&, const LogicTree::Leaf&)>
[[gnu::always_inline]] inline FastR TreeInt(CodeRunner& r, const CodeExpr& n) {
    const LogicTree& t = *n.logic;
    unsigned bits = 0;
    const int count = Count ? Count : t.count;
    for (int i = 0; i < count; ++i) {
        const int c = Truth(r, t.leaves[i]);
        if (c < 0) return kNone;
        bits |= static_cast<unsigned>(c) << i;
    }
    return {static_cast<int64_t>((t.table >> bits) & 1u), vbBoolean};
}

template <int Count>
FastR CompareTreeInt(CodeRunner& r, const CodeExpr& n) {
    return TreeInt<Count, LeafTruth>(r, n);
}

// The same for a tree whose comparisons are all of texts with a literal:
// each by its own path alone, not tried as numbers first.
template <int Count>
FastR TextTreeInt(CodeRunner& r, const CodeExpr& n) {
    return TreeInt<Count, TextLeafTruth>(r, n);
}

// Whether n is such a tree, its comparisons (each operand one read in
// place or with a number path: a member's value seldom is a number) added
// to t.
bool CollectTree(const CodeExpr& n, LogicTree& t) {
    auto operand = [](const CodeExpr* x) {
        return x && x->kind != CodeExpr::Member && (x->ifn || x->kind == CodeExpr::Lit || x->kind == CodeExpr::Elem);
    };
    auto side = [&](const CodeExpr* x) {
        if (!x) return false;
        if (!IsComparison(*x)) return CollectTree(*x, t);
        if (t.count == LogicTree::kMax || !operand(x->pa) || !operand(x->pb)) return false;
        const CodeExpr& b = *x->pb;
        const bool slotLit =
            x->pa->kind == CodeExpr::Slot && b.kind == CodeExpr::Lit && (b.it == vbInteger || b.it == vbLong);
        auto read = [](const CodeExpr& y) {
            return y.kind == CodeExpr::Slot || y.kind == CodeExpr::Name || y.kind == CodeExpr::Lit ||
                y.kind == CodeExpr::Elem || y.kind == CodeExpr::Call;
        };
        const bool inPlace = !ElementCompareOwnPath(*x) && read(*x->pa) && read(b);
        auto noNumber = [](const CodeExpr& y) { return y.kind == CodeExpr::Lit && !y.it; };
        const bool texts = inPlace && (noNumber(*x->pa) || noNumber(b));
        t.leaves[t.count++] = {
            slotLit ? b.iv : 0, slotLit ? x->pa->slot : 0, slotLit, inPlace && !texts, texts, x->compareTrue, x};
        return true;
    };
    if (n.kind == CodeExpr::Not) return side(n.pa);
    return n.kind == CodeExpr::Bin && (n.op == BinOp::And || n.op == BinOp::Or) && side(n.pa) && side(n.pb);
}

// The truth of n (such a tree) where its comparisons' Booleans are bits,
// from leaf on.
bool TruthAt(const CodeExpr& n, unsigned bits, int& leaf) {
    auto side = [&](const CodeExpr& x) {
        if (IsComparison(x)) return ((bits >> leaf++) & 1u) != 0;
        return TruthAt(x, bits, leaf);
    };
    if (n.kind == CodeExpr::Not) return !side(*n.pa);
    const bool a = side(*n.pa);
    const bool b = side(*n.pb);
    return n.op == BinOp::And ? a && b : a || b;
}

} // namespace

CodeExpr::IntFn LogicIntFor(ProcCode& code, CodeExpr& n) {
    // (a tree whose comparisons all compute their operands gains nothing
    // over the logic nodes' own paths: it is theirs)
    auto gains = [](const LogicTree& t) {
        for (int i = 0; i < t.count; ++i)
            if (t.leaves[i].slotLit || t.leaves[i].reads || t.leaves[i].texts) return true;
        return false;
    };
    if (LogicTree t; (n.kind == CodeExpr::Not || n.kind == CodeExpr::Bin) && CollectTree(n, t) && gains(t)) {
        for (unsigned bits = 0; bits < (1u << t.count); ++bits) {
            int leaf = 0;
            if (TruthAt(n, bits, leaf)) t.table |= uint64_t{1} << bits;
        }
        auto kept = std::make_shared<LogicTree>(t);
        n.logic = kept.get();
        code.logicTrees.push_back(std::move(kept));
        bool texts = true;
        for (int i = 0; i < t.count; ++i) texts = texts && t.leaves[i].texts && t.leaves[i].n->ifn;
        if (texts) return t.count == 2 ? TextTreeInt<2> : TextTreeInt<0>;
        return t.count == 2 ? CompareTreeInt<2> : t.count == 3 ? CompareTreeInt<3> : CompareTreeInt<0>;
    }
    // (a member's value is seldom a number: Not of a method's Boolean, say;
    // but Not d.Exists(k) is common, whose number path reads a dictionary's
    // Exists with no call and gives none, nothing done, for anything else)
    auto number = [](const CodeExpr* x) {
        return x && x->ifn &&
            (x->kind != CodeExpr::Member ||
             (x->argCount == 1 && static_cast<const MemberExpr&>(*x->tree).lower == "exists"));
    };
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
