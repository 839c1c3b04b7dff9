// Select Case in a compiled body (CodeOp::Select).
#include <cstring>

#include "Code.h"
#include "Operators.h"

namespace vbscript {

namespace {

// A Select op whose test value v is an object or an array: compared and its
// block run by the tree; the op to go on with.
size_t TreeSelect(CodeRunner& r, const CodeOp& op, const ProcCode& code, const Variant& v) {
    Variant kept = v;
    Flow f = static_cast<SelectStmt&>(*op.stmt).Dispatch(RunnerInterp(r), kept);
    if (f == Flow::Normal) return static_cast<size_t>(code.selects[static_cast<size_t>(op.c)].end);
    int32_t to = f == Flow::ExitFor ? op.exitFor : f == Flow::ExitDo ? op.exitDo : -1;
    // (the body's last op returns)
    return to >= 0 ? static_cast<size_t>(to) : code.ops.size() - 1;
}

// Whether the texts p and q are the same (those that differ mostly differ
// in length or first character).
[[gnu::always_inline]] inline bool EqualText(const std::string& p, const std::string& q) {
    const size_t n = p.size();
    if (n != q.size() || (n > 0 && p[0] != q[0])) return false;
    return n <= 1 || std::memcmp(p.data() + 1, q.data() + 1, n - 1) == 0;
}

// Cases of literal values only, compared with v (no object, no array): no
// code runs, nothing changes v.
size_t LiteralCases(const CodeOp& op, const SelectCode& sel, const Variant& v) {
    if (v.IsString()) {
        for (const CaseCode& k : sel.items) {
            const Variant& a = *k.pa->lit;
            if (a.IsString() ? EqualText(v.str(), a.str()) : Compare(v, a) == 0) return static_cast<size_t>(k.to);
        }
    } else if (IntLike(v.type())) {
        for (const CaseCode& k : sel.items) {
            const Variant& a = *k.pa->lit;
            if (IntLike(a.type()) ? IntValue(v) == IntValue(a) : Compare(v, a) == 0) return static_cast<size_t>(k.to);
        }
    } else {
        for (const CaseCode& k : sel.items)
            if (Compare(v, *k.pa->lit) == 0) return static_cast<size_t>(k.to);
    }
    return static_cast<size_t>(op.target);
}

// Any other Cases, compared with v, the test value in tmp or where it is
// (a variable, copied where evaluating the Cases' expressions or reading
// an object's default value may change it).
[[gnu::noinline]] size_t AnyCases(CodeRunner& r, const CodeOp& op, const SelectCode& sel, const Variant* v,
                                  Variant& tmp) {
    Variant held, ta;
    auto own = [&] {
        if (v != &tmp && v != &held) {
            held = *v;
            v = &held;
        }
    };
    if (sel.copy) own();
    for (const CaseCode& k : sel.items) {
        const Variant& a = k.pa->kind == CodeExpr::Lit ? *k.pa->lit : k.pa->fn(r, *k.pa, ta);
        bool hit;
        if (k.kind == 0) {
            if (v->IsString() && a.IsString()) {
                hit = EqualText(v->str(), a.str());
            } else if (IntLike(v->type()) && IntLike(a.type())) {
                hit = IntValue(*v) == IntValue(a);
            } else if (a.IsObject()) {
                own();
                hit = Compare(*v, Variant(a)) == 0;
            } else {
                hit = Compare(*v, a) == 0;
            }
        } else if (k.kind == 1) {
            // (both ends evaluated before either is compared)
            Variant tb;
            Variant lo = a, hi = k.pb->fn(r, *k.pb, tb);
            if (lo.IsObject() || hi.IsObject()) own();
            int c1 = Compare(*v, lo), c2 = Compare(*v, hi);
            hit = c1 != 2 && c2 != 2 && c1 >= 0 && c2 <= 0;
        } else if (a.IsObject()) {
            own();
            hit = Truthy(Binary(k.op, *v, Variant(a)));
        } else {
            hit = Truthy(Binary(k.op, *v, a));
        }
        if (hit) return static_cast<size_t>(k.to);
    }
    return static_cast<size_t>(op.target);
}

} // namespace

// A Select op run: the op where the block of the first Case that matches
// starts, else its target. Each Case's expressions are compared as the tree
// compares them (SelectStmt::Dispatch) with the test value; an object or an
// array tested is the tree's (which keeps it until its block ends).
size_t RunSelect(CodeRunner& r, const CodeOp& op, const ProcCode& code, Variant* const* slots) {
    const SelectCode& sel = code.selects[static_cast<size_t>(op.c)];
    const CodeExpr& x = *op.px;
    Variant tmp;
    const Variant* v = x.kind == CodeExpr::Slot ? slots[x.slot] : &x.fn(r, x, tmp);
    if (v->IsObject() || v->IsArray()) return TreeSelect(r, op, code, *v);
    return sel.literals ? LiteralCases(op, sel, *v) : AnyCases(r, op, sel, v, tmp);
}

} // namespace vbscript
