// The integer fast path's entries (FastPath.cpp) for the statements and the
// compiled loops.
#pragma once

#include "Interp.h"

namespace vbscript {

// The built-in Len, which the fast path reads in place.
extern const Builtin* const kLen;

// The variable a name stands for where reading it runs no code, null for the
// others; kept with the interpreter's bindStamp.
const Variant* BindNameVar(Interp& in, IdentExpr& id);
// The variable an assignment to id writes where writing it runs no code and
// raises nothing, null for the others; kept the same way.
Variant* BindPlainTarget(Interp& in, IdentExpr& id);
// The expression of a function whose body is "Name = expression" over its
// parameters, or null (found once).
Expr* FindLeafValue(Proc& p);

inline Variant FastValue(FastR r) {
    return r.t == vbInteger ? Variant::Integer(static_cast<int16_t>(r.v)) : Variant::Long(static_cast<int32_t>(r.v));
}

[[gnu::always_inline]] inline const Variant* NameVar(Interp& in, IdentExpr& id) {
    // A declared local of the running procedure is its frame's slot.
    if (id.slot >= 0 && in.frame->proc == id.owner) return in.frame->slots[static_cast<size_t>(id.slot)];
    if (in.Bound(id) && id.fastRole == IdentExpr::FastRole::Read) return static_cast<const Variant*>(id.fastBound);
    return BindNameVar(in, id);
}

[[gnu::always_inline]] inline Expr* LeafValue(Proc& p) {
    return p.leafState == 2 ? p.leafValue : p.leafState == 1 ? nullptr : FindLeafValue(p);
}

// The value of e as an Integer or Long (a Boolean for a comparison),
// without side effects; t = 0 where it takes the general path. env: the
// arguments of the leaf function whose expression e is (its names are all
// parameters), else null.
[[gnu::always_inline]] inline FastR FastInt(Interp& in, Expr& e, const FastR* env) { return e.fastFn(in, e, env); }

// Whether a statement assigning e tries its fast path: an expression that
// has one, and has not given up on it too often.
[[gnu::always_inline]] inline bool FastTry(const Expr& e) {
    return (e.fast == FastKind::Arith || e.fast == FastKind::Chain || e.fast == FastKind::Call) &&
        e.fastMisses < Expr::kFastMisses;
}

[[gnu::always_inline]] inline Variant* PlainTarget(Interp& in, IdentExpr& id) {
    if (id.slot >= 0 && in.frame->proc == id.owner) return in.frame->slots[static_cast<size_t>(id.slot)];
    if (in.Bound(id) && id.fastRole == IdentExpr::FastRole::Write) {
        if (id.fastGlobal && id.fastGlobal->isConst) return nullptr;
        return static_cast<Variant*>(const_cast<void*>(id.fastBound));
    }
    return BindPlainTarget(in, id);
}

// The same for a condition: 1 true, 0 false, -1 evaluate it as usual.
[[gnu::always_inline]] inline int TryFastCondition(Interp& in, Expr& e) {
    if (e.fast != FastKind::Compare || e.fastMisses >= Expr::kFastMisses) return -1;
    FastR r = FastInt(in, e, nullptr);
    if (r.t) return r.v != 0;
    ++e.fastMisses;
    return -1;
}

} // namespace vbscript
