// The integer fast path: Integer/Long expressions evaluated without Variant
// temporaries, each node's way chosen from its operands on first use.
#include "FastPath.h"

#include <climits>
#include <cstdint>

namespace vbscript {

const Builtin* const kLen = FindBuiltin("len");

void BinaryExpr::PrepareDivisor() {
    if (!rightLiteral || (op != BinOp::Mod && op != BinOp::IntDiv)) return;
    VarType t = rightLiteral->type();
    if (t != vbInteger && t != vbLong) return;
    int64_t d = t == vbInteger ? rightLiteral->integerValue() : rightLiteral->longValue();
    uint64_t m = static_cast<uint64_t>(d < 0 ? -d : d);
    if (m < 2) return;
    divisor = static_cast<uint32_t>(m);
    divMagic = UINT64_MAX / m + 1;
}

namespace {

[[gnu::always_inline]] inline FastR FastOf(const Variant& x) {
    if (x.type() == vbInteger) return {x.integerValue(), vbInteger};
    if (x.type() == vbLong) return {x.longValue(), vbLong};
    return {0, 0};
}

// Integer when both operands were Integer and it fits, else Long; a Double
// is left to the general rules.
[[gnu::always_inline]] inline FastR FastIntOrLong(int64_t r, bool small) {
    if (small && r >= -32768 && r <= 32767) return {r, vbInteger};
    if (r >= INT32_MIN && r <= INT32_MAX) return {r, vbLong};
    return {0, 0};
}

// The procedure or built-in a called name means (the role asked for), or
// null; kept as NameVar keeps variables.
[[gnu::noinline]] const void* BindCallee(Interp& in, IdentExpr& id, IdentExpr::FastRole role) {
    NameKind k = in.Resolve(id);
    const void* what = nullptr;
    if (role == IdentExpr::FastRole::Proc && k == NameKind::GlobalProc) what = id.cacheProc;
    if (role == IdentExpr::FastRole::Builtin && k == NameKind::Builtin) what = id.cacheBuiltin;
    if (what) {
        id.fastBound = what;
        id.fastRole = role;
        in.StampFor(id, k);
    }
    return what;
}

[[gnu::always_inline]] inline const void* Callee(Interp& in, IdentExpr& id, IdentExpr::FastRole role) {
    if (in.Bound(id) && id.fastRole == role) return id.fastBound;
    return BindCallee(in, id, role);
}

// x op y of two Integer/Long values as ApplyBinary gives it; e, when set,
// holds a literal divisor's reciprocal.
[[gnu::always_inline]] inline FastR FastArith(BinOp op, FastR x, FastR y, const BinaryExpr* e) {
    bool small = x.t == vbInteger && y.t == vbInteger;
    switch (op) {
    case BinOp::Add: return FastIntOrLong(x.v + y.v, small);
    case BinOp::Sub: return FastIntOrLong(x.v - y.v, small);
    case BinOp::Mul: return FastIntOrLong(x.v * y.v, small);
    case BinOp::Mod:
    case BinOp::IntDiv: {
        if (e && e->divMagic) {
            // Both magnitudes fit 32 bits: the quotient is exact.
            uint64_t ux = static_cast<uint64_t>(x.v < 0 ? -x.v : x.v);
            auto q = static_cast<uint64_t>((static_cast<unsigned __int128>(e->divMagic) * ux) >> 64);
            if (op == BinOp::Mod) {
                auto r = static_cast<int64_t>(ux - q * e->divisor);
                return FastIntOrLong(x.v < 0 ? -r : r, small);
            }
            auto sq = static_cast<int64_t>(q);
            return FastIntOrLong((x.v < 0) != (y.v < 0) ? -sq : sq, small);
        }
        if (y.v == 0) return {0, 0}; // 11, raised by the general path
        if (op == BinOp::Mod) {
            if (y.v == -1) return FastIntOrLong(0, small);
            return FastIntOrLong(static_cast<int32_t>(x.v) % static_cast<int32_t>(y.v), small);
        }
        if (y.v == -1) return FastIntOrLong(-x.v, small);
        return FastIntOrLong(static_cast<int32_t>(x.v) / static_cast<int32_t>(y.v), small);
    }
    default: return {0, 0};
    }
}

constexpr size_t kLeafArgs = 4;

// Whether e uses only p's parameters, literals and integer arithmetic.
bool LeafExpr(const Proc& p, Expr& e) {
    switch (e.fast) {
    case FastKind::Literal: return true;
    case FastKind::Ident: {
        auto& id = static_cast<IdentExpr&>(e);
        return id.owner == &p && !id.isResult && id.slot >= 0 && static_cast<size_t>(id.slot) < p.params.size();
    }
    case FastKind::Arith: {
        auto& b = static_cast<BinaryExpr&>(e);
        return LeafExpr(p, *b.l) && LeafExpr(p, *b.r);
    }
    case FastKind::Chain: {
        auto& c = static_cast<ChainExpr&>(e);
        if (!LeafExpr(p, *c.first)) return false;
        for (const ChainExpr::Link& k : c.links)
            if (!LeafExpr(p, *k.operand)) return false;
        return true;
    }
    default: return false;
    }
}

// The operands of the fast paths: a literal or a name read in place, any
// other expression through its own fast path.
// Len of a name (LenOfName) is read in place too.
enum class Opd { Literal, Ident, LenOfName, Node };

// Len(name) of a call so written: the length of the variable's text where
// the name Len means the built-in and the variable holds text.
[[gnu::always_inline]] inline FastR LenOfName(Interp& in, CallExpr& c) {
    auto& id = static_cast<IdentExpr&>(*c.target);
    if (Callee(in, id, IdentExpr::FastRole::Builtin) != kLen) return {0, 0};
    const Variant* v = NameVar(in, static_cast<IdentExpr&>(*c.args[0]));
    if (!v || !v->IsString()) return {0, 0};
    return {static_cast<int64_t>(v->str().size()), vbLong};
}

template <Opd K>
[[gnu::always_inline]] inline FastR FastOperand(Interp& in, Expr& e, const FastR* env) {
    if constexpr (K == Opd::Literal) {
        return FastOf(static_cast<LiteralExpr&>(e).value);
    } else if constexpr (K == Opd::Ident) {
        auto& id = static_cast<IdentExpr&>(e);
        if (env) return env[id.slot];
        const Variant* v = NameVar(in, id);
        return v ? FastOf(*v) : FastR{0, 0};
    } else if constexpr (K == Opd::LenOfName) {
        return LenOfName(in, static_cast<CallExpr&>(e));
    } else {
        return FastInt(in, e, env);
    }
}

FastR FastNone(Interp&, Expr&, const FastR*) { return {0, 0}; }

FastR FastLiteral(Interp& in, Expr& e, const FastR* env) { return FastOperand<Opd::Literal>(in, e, env); }

FastR FastIdent(Interp& in, Expr& e, const FastR* env) { return FastOperand<Opd::Ident>(in, e, env); }

template <BinOp Op, Opd L, Opd R>
FastR FastBinary(Interp& in, Expr& e, const FastR* env) {
    auto& b = static_cast<BinaryExpr&>(e);
    FastR x = FastOperand<L>(in, *b.l, env);
    if (!x.t) return x;
    FastR y = FastOperand<R>(in, *b.r, env);
    if (!y.t) return y;
    switch (Op) {
    case BinOp::Eq: return {x.v == y.v, vbBoolean};
    case BinOp::Ne: return {x.v != y.v, vbBoolean};
    case BinOp::Lt: return {x.v < y.v, vbBoolean};
    case BinOp::Gt: return {x.v > y.v, vbBoolean};
    case BinOp::Le: return {x.v <= y.v, vbBoolean};
    case BinOp::Ge: return {x.v >= y.v, vbBoolean};
    default: return FastArith(Op, x, y, &b);
    }
}

FastR FastChain(Interp& in, Expr& e, const FastR* env) {
    auto& c = static_cast<ChainExpr&>(e);
    FastR acc = FastInt(in, *c.first, env);
    for (const ChainExpr::Link& k : c.links) {
        if (!acc.t) return acc;
        FastR y = FastInt(in, *k.operand, env);
        if (!y.t) return y;
        acc = FastArith(k.op, acc, y, nullptr);
    }
    return acc;
}

// Whether the fast value of e is an Integer or Long where it has one: not
// a comparison's Boolean, whose arithmetic and order are the general rules'.
bool IntOperand(const Expr& e) { return e.fast != FastKind::Compare; }

Opd OperandShape(const Expr& e) {
    if (e.fast == FastKind::Literal) return Opd::Literal;
    if (e.fast == FastKind::Ident) return Opd::Ident;
    if (e.fast == FastKind::Call) {
        auto& c = static_cast<const CallExpr&>(e);
        auto* id = c.target->kind == ExprKind::Ident ? static_cast<const IdentExpr*>(c.target.get()) : nullptr;
        if (id && id->lower == "len" && c.args.size() == 1 && c.args[0]->fast == FastKind::Ident) return Opd::LenOfName;
    }
    return Opd::Node;
}

// Len of a variable (or literal) holding text.
template <Opd A>
FastR FastLen(Interp& in, Expr& e, const FastR*) {
    auto& c = static_cast<CallExpr&>(e);
    if constexpr (A == Opd::Ident) {
        return LenOfName(in, c);
    } else {
        auto& id = static_cast<IdentExpr&>(*c.target);
        if (Callee(in, id, IdentExpr::FastRole::Builtin) != kLen) return {0, 0};
        const Variant& v = static_cast<LiteralExpr&>(*c.args[0]).value;
        if (!v.IsString()) return {0, 0};
        return {static_cast<int64_t>(v.str().size()), vbLong};
    }
}

// A call of a leaf function (LeafValue) with Integer/Long arguments: its
// expression with the parameters bound to them, where the call would start
// (CallRoom). N arguments, the first two of the shapes A0 and A1.
template <size_t N, Opd A0, Opd A1>
FastR FastLeafCall(Interp& in, Expr& e, const FastR*) {
    auto& c = static_cast<CallExpr&>(e);
    auto& id = static_cast<IdentExpr&>(*c.target);
    auto* p = static_cast<Proc*>(const_cast<void*>(Callee(in, id, IdentExpr::FastRole::Proc)));
    if (!p) return {0, 0};
    Expr* body = LeafValue(*p);
    if (!body || p->params.size() != N) return {0, 0};
    FastR args[N > 0 ? N : 1];
    for (size_t i = 0; i < N; ++i) {
        Expr& a = *c.args[i];
        if (i == 0)
            args[i] = FastOperand<A0>(in, a, nullptr);
        else if (i == 1)
            args[i] = FastOperand<A1>(in, a, nullptr);
        else
            args[i] = FastInt(in, a, nullptr);
        if (!args[i].t) return {0, 0};
    }
    if (!in.CallRoom()) return {0, 0};
    if (p->leafA >= 0) return FastArith(p->leafOp, args[p->leafA], args[p->leafB], nullptr);
    return FastInt(in, *body, args);
}

template <size_t N, Opd A0>
FastFn LeafCallFn(Opd a1) {
    switch (a1) {
    case Opd::Literal: return FastLeafCall<N, A0, Opd::Literal>;
    case Opd::Ident: return FastLeafCall<N, A0, Opd::Ident>;
    default: return FastLeafCall<N, A0, Opd::Node>;
    }
}

template <size_t N>
FastFn LeafCallFn(Opd a0, Opd a1) {
    switch (a0) {
    case Opd::Literal: return LeafCallFn<N, Opd::Literal>(a1);
    case Opd::Ident: return LeafCallFn<N, Opd::Ident>(a1);
    default: return LeafCallFn<N, Opd::Node>(a1);
    }
}

// The fast path of a call: Len or a leaf function, by what its name means
// when it runs; none for a call that is neither (an array element ...).
FastFn CallFn(CallExpr& c) {
    auto* id = AsIdent(c.target.get());
    if (!id) return FastNone;
    size_t n = c.args.size();
    for (const ExprP& a : c.args)
        if (!IntOperand(*a)) return FastNone;
    auto shape = [&](size_t i) { return i < n ? OperandShape(*c.args[i]) : Opd::Node; };
    if (id->lower == "len" && n == 1) {
        Opd a = shape(0);
        if (a == Opd::Literal) return FastLen<Opd::Literal>;
        if (a == Opd::Ident) return FastLen<Opd::Ident>;
    }
    switch (n) {
    case 0: return FastLeafCall<0, Opd::Node, Opd::Node>;
    case 1: return LeafCallFn<1>(shape(0), Opd::Node);
    case 2: return LeafCallFn<2>(shape(0), shape(1));
    case 3: return LeafCallFn<3>(shape(0), shape(1));
    case 4: return LeafCallFn<4>(shape(0), shape(1));
    default: return FastNone;
    }
}

template <BinOp Op, Opd L>
FastFn BinaryFn(Opd r) {
    switch (r) {
    case Opd::Literal: return FastBinary<Op, L, Opd::Literal>;
    case Opd::Ident: return FastBinary<Op, L, Opd::Ident>;
    case Opd::LenOfName: return FastBinary<Op, L, Opd::LenOfName>;
    default: return FastBinary<Op, L, Opd::Node>;
    }
}

template <BinOp Op>
FastFn BinaryFn(Opd l, Opd r) {
    switch (l) {
    case Opd::Literal: return BinaryFn<Op, Opd::Literal>(r);
    case Opd::Ident: return BinaryFn<Op, Opd::Ident>(r);
    case Opd::LenOfName: return BinaryFn<Op, Opd::LenOfName>(r);
    default: return BinaryFn<Op, Opd::Node>(r);
    }
}

FastFn ChooseFast(Expr& e) {
    switch (e.fast) {
    case FastKind::Literal: return FastLiteral;
    case FastKind::Ident: return FastIdent;
    case FastKind::Chain: {
        auto& c = static_cast<ChainExpr&>(e);
        if (!IntOperand(*c.first)) return FastNone;
        for (const ChainExpr::Link& k : c.links)
            if (!IntOperand(*k.operand)) return FastNone;
        return FastChain;
    }
    case FastKind::Call: return CallFn(static_cast<CallExpr&>(e));
    case FastKind::Arith:
    case FastKind::Compare: {
        auto& b = static_cast<BinaryExpr&>(e);
        if (!IntOperand(*b.l) || !IntOperand(*b.r)) return FastNone;
        Opd l = OperandShape(*b.l), r = OperandShape(*b.r);
        switch (b.op) {
        case BinOp::Add: return BinaryFn<BinOp::Add>(l, r);
        case BinOp::Sub: return BinaryFn<BinOp::Sub>(l, r);
        case BinOp::Mul: return BinaryFn<BinOp::Mul>(l, r);
        case BinOp::Mod: return BinaryFn<BinOp::Mod>(l, r);
        case BinOp::IntDiv: return BinaryFn<BinOp::IntDiv>(l, r);
        case BinOp::Eq: return BinaryFn<BinOp::Eq>(l, r);
        case BinOp::Ne: return BinaryFn<BinOp::Ne>(l, r);
        case BinOp::Lt: return BinaryFn<BinOp::Lt>(l, r);
        case BinOp::Gt: return BinaryFn<BinOp::Gt>(l, r);
        case BinOp::Le: return BinaryFn<BinOp::Le>(l, r);
        case BinOp::Ge: return BinaryFn<BinOp::Ge>(l, r);
        default: return FastNone;
        }
    }
    default: return FastNone;
    }
}

} // namespace

// The variable a name stands for, null where it is not a variable (a
// procedure, a built-in ...): reading it runs no code.
// (Tests in place of a switch: no jump through a table on the way.)
// The variable found is kept with the interpreter's bindStamp, which
// changes with anything that may change it.
[[gnu::noinline]] const Variant* BindNameVar(Interp& in, IdentExpr& id) {
    NameKind k = in.Resolve(id);
    const Variant* v = PlainVarOfKind(in, id, k);
    if (v) {
        id.fastBound = v;
        id.fastRole = IdentExpr::FastRole::Read;
        in.StampFor(id, k);
    }
    return v;
}

// The variable an assignment to id writes where writing it runs no code
// and raises nothing; null for the others (constants, properties, names
// not variables yet ...).
[[gnu::noinline]] Variant* BindPlainTarget(Interp& in, IdentExpr& id) {
    NameKind k = in.Resolve(id);
    Variant* v = nullptr;
    GlobalVar* g = nullptr;
    if (k == NameKind::Local) {
        v = in.frame->slots[static_cast<size_t>(id.slot)];
    } else if (k == NameKind::Global) {
        g = id.cacheGlobal;
        if (g->isConst) return nullptr;
        v = id.cacheVar;
    } else if (k == NameKind::Implicit) {
        v = id.cacheVar;
    } else if (k == NameKind::Field) {
        v = &in.frame->me->fields[static_cast<size_t>(id.cacheIndex)];
    }
    if (v) {
        id.fastBound = v;
        id.fastGlobal = g;
        id.fastRole = IdentExpr::FastRole::Write;
        in.StampFor(id, k);
    }
    return v;
}

// The expression of a function whose body is "Name = expression" over its
// parameters, or null. Such a call runs no code but the expression, so its
// value, where the fast path finds one, is the call's.
[[gnu::noinline]] Expr* FindLeafValue(Proc& p) {
    if (p.leafState == 0) {
        p.leafState = 1;
        if (p.type == ProcType::Function && !p.cls && p.params.size() <= kLeafArgs && p.body.size() == 1) {
            auto* a = dynamic_cast<AssignStmt*>(p.body.front().get());
            IdentExpr* t = a && !a->isSet ? AsIdent(a->target.get()) : nullptr;
            if (t && t->isResult && t->owner == &p && t->slot == p.resultSlot && LeafExpr(p, *a->value)) {
                p.leafValue = a->value.get();
                p.leafState = 2;
                Expr& v = *a->value;
                if (v.fast == FastKind::Arith) {
                    auto& b = static_cast<BinaryExpr&>(v);
                    if (b.l->fast == FastKind::Ident && b.r->fast == FastKind::Ident) {
                        p.leafA = static_cast<int8_t>(static_cast<IdentExpr&>(*b.l).slot);
                        p.leafB = static_cast<int8_t>(static_cast<IdentExpr&>(*b.r).slot);
                        p.leafOp = b.op;
                    }
                }
            }
        }
    }
    return p.leafValue;
}

FastR FastChoose(Interp& in, Expr& e, const FastR* env) {
    e.fastFn = ChooseFast(e);
    return e.fastFn(in, e, env);
}

} // namespace vbscript
