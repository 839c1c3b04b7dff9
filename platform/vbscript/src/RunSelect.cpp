// Select Case in a compiled body (CodeOp::Select).
#include <algorithm>
#include <climits>
#include <cstring>

#include "Code.h"
#include "InPlace.h"
#include "Operators.h"

namespace vbscript {

namespace {

// A Select op whose test value v is an object or an array: compared and its
// block run by the tree; the op to go on with.
size_t TreeSelect(CodeRunner& r, const CodeOp& op, const ProcCode& code, const Variant& v) {
    if (op.alt >= 0) return InlinedSelect(r, op, code, v);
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

// Any Cases from the index from on (those before it compared), compared
// with v: the test value in held where the caller made it, else where it is
// (a variable, copied where evaluating the Cases' expressions or reading an
// object's default value may change it).
[[gnu::noinline]] size_t AnyCases(CodeRunner& r, const CodeOp& op, const SelectCode& sel, const Variant* v,
                                  const Variant* made, size_t from) {
    Variant held, ta;
    auto own = [&] {
        if (v != made && v != &held) {
            held = *v;
            v = &held;
        }
    };
    if (sel.copy) own();
    for (size_t i = from; i < sel.items.size(); ++i) {
        const CaseCode& k = sel.items[i];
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

// Cases whose expressions are all read in place (SelectCode::inPlace),
// compared with v (no object, no array) where they are, equal as Same
// finds: each read and compared in turn, the rest AnyCases' from the first
// whose reading would run code (a procedure, a property) or that holds an
// object (whose default value is read). made: as AnyCases takes it.
template <class Same>
[[gnu::always_inline]] inline size_t ScanCases(CodeRunner& r, const CodeOp& op, const SelectCode& sel, const Variant& v,
                                               const Variant* made, size_t from, Same same) {
    Interp& in = RunnerInterp(r);
    for (size_t i = from; i < sel.items.size(); ++i) {
        const CaseCode& k = sel.items[i];
        const Variant* a = PlainInPlace(r, in, *k.pa);
        if (!a || a->IsObject()) return AnyCases(r, op, sel, &v, made, i);
        if (same(*a)) return static_cast<size_t>(k.to);
    }
    return static_cast<size_t>(op.target);
}

// The same for v an Integer or a Long from the Case at from on, a Case's
// Integer or Long by its number.
[[gnu::noinline]] size_t WholeFrom(CodeRunner& r, const CodeOp& op, const SelectCode& sel, const Variant& v,
                                   const Variant* made, size_t from) {
    const int64_t n = v.currencyScaled(); // (an Integer's or a Long's number, its whole word)
    return ScanCases(r, op, sel, v, made, from, [&](const Variant& a) {
        return (a.type() & ~1) == 2 ? n == a.currencyScaled() : Compare(v, a) == 0; // vbInteger 2, vbLong 3
    });
}

constexpr int64_t kWholeSpan = 1024; // the most numbers a table of Cases (SelectCode::byWhole) holds
constexpr uint8_t kWholeTries = 16; // the most times such a table is made for one Select

// SelectCode::byWhole made anew where each Case is an Integer or a Long,
// a literal or a constant's name, within kWholeSpan of each other: true
// where it was, false (none made) for any other.
[[gnu::noinline]] bool WholeTable(CodeRunner& r, const CodeOp& op, const SelectCode& sel) {
    sel.byWhole.clear();
    sel.wholeSize = 0;
    if (sel.wholeTries >= kWholeTries) return false;
    ++sel.wholeTries;
    Interp& in = RunnerInterp(r);
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    bool named = false, free = true;
    for (const CaseCode& k : sel.items) {
        const CodeExpr& e = *k.pa;
        const Variant* a = e.lit;
        if (e.kind == CodeExpr::Name) {
            // (a constant's value changes only where a Const statement
            // gives it another, which binds the names anew)
            a = NameNodeVar(in, e);
            const bool constant = e.nameKind == NameKind::BuiltinConst ||
                (e.nameKind == NameKind::Global && e.global && e.global->isConst);
            if (!a || !constant) return false;
            named = true;
            free = free && e.stamp == in.curStamp;
        }
        if (!IntLike(a->type())) return false;
        lo = std::min(lo, a->currencyScaled());
        hi = std::max(hi, a->currencyScaled());
    }
    if (hi - lo >= kWholeSpan) return false;
    sel.byWhole.assign(static_cast<size_t>(hi - lo + 1), op.target);
    for (size_t i = sel.items.size(); i-- > 0;) {
        const CaseCode& k = sel.items[i];
        const Variant& a = k.pa->kind == CodeExpr::Name ? *k.pa->var : *k.pa->lit;
        sel.byWhole[static_cast<size_t>(a.currencyScaled() - lo)] = k.to;
    }
    sel.wholeSize = static_cast<uint32_t>(sel.byWhole.size());
    sel.wholeLo = lo;
    sel.wholeNamed = named;
    sel.wholeStamp = free ? in.curStamp : in.bindStamp;
    return true;
}

// Whether SelectCode::byWhole is made and holds.
[[gnu::always_inline]] inline bool WholeTableHolds(const Interp& in, const SelectCode& sel) {
    return sel.wholeSize != 0 && (!sel.wholeNamed || in.Holds(sel.wholeStamp));
}

// The op where the block of the Case that the number n matches starts, by
// SelectCode::byWhole.
[[gnu::always_inline]] inline size_t WholeCase(const CodeOp& op, const SelectCode& sel, int64_t n) {
    const auto i = static_cast<uint64_t>(n - sel.wholeLo);
    return static_cast<size_t>(i < sel.wholeSize ? sel.byWhole.data()[i] : op.target);
}

// The same from the first Case: by the table of the Cases where they make
// one (SelectCode::By::Whole), else while the Cases read are Integers or Longs
// (a constant's name bound, a literal, a slot), compared here without a
// call; WholeFrom's from the first of another kind.
size_t WholeCases(CodeRunner& r, const CodeOp& op, const SelectCode& sel, const Variant& v, const Variant* made) {
    const Interp& in = RunnerInterp(r);
    const int64_t n = v.currencyScaled();
    if (sel.by == SelectCode::By::Whole && (WholeTableHolds(in, sel) || WholeTable(r, op, sel)))
        return WholeCase(op, sel, n);
    const CaseCode* const first = sel.items.data();
    const CaseCode* const end = first + sel.items.size();
    for (const CaseCode* k = first; k != end; ++k) {
        const CodeExpr& e = *k->pa;
        const Variant* a = e.kind == CodeExpr::Name && in.Holds(e.stamp) ? e.var
            : e.kind == CodeExpr::Lit                                    ? e.lit
            : e.kind == CodeExpr::Slot                                   ? RunnerSlots(r)[e.slot]
                                                                         : nullptr;
        if (!a || (a->type() & ~1) != 2) return WholeFrom(r, op, sel, v, made, static_cast<size_t>(k - first));
        if (a->currencyScaled() == n) return static_cast<size_t>(k->to);
    }
    return static_cast<size_t>(op.target);
}

// The same for any other v (no object, no array): a text by its bytes (one
// of one character by its byte where every Case is such a literal), where
// the Case's value is a text; any other pair by the general comparison.
[[gnu::noinline]] size_t InPlaceCases(CodeRunner& r, const CodeOp& op, const SelectCode& sel, const Variant& v,
                                      const Variant* made) {
    if (IntLike(v.type())) return WholeCases(r, op, sel, v, made);
    if (v.IsString()) {
        const std::string& s = v.str();
        return ScanCases(r, op, sel, v, made, 0,
                         [&](const Variant& a) { return a.IsString() ? EqualText(s, a.str()) : Compare(v, a) == 0; });
    }
    return ScanCases(r, op, sel, v, made, 0, [&](const Variant& a) { return Compare(v, a) == 0; });
}

// The op where the block of the Case that the text s matches starts, where
// every Case is a literal text of one character (SelectCode::By::Chars).
[[gnu::always_inline]] inline size_t CharCase(const CodeOp& op, const SelectCode& sel, const std::string& s) {
    const uint8_t at = s.size() == 1 ? sel.byChar[static_cast<unsigned char>(s[0])] : 0;
    return static_cast<size_t>(at ? sel.items[at - 1u].to : op.target);
}

// The same where every Case is a literal text of any length
// (SelectCode::texts): the Case a text may equal found by its length and
// Head, then compared (where Long, past its first eight bytes too).
template <bool Long>
[[gnu::always_inline]] inline size_t FindText(const CodeOp& op, const SelectCode& sel, const std::string& s) {
    const size_t n = s.size();
    const uint64_t head = SelectCode::Head(s);
    for (uint32_t at = sel.textHead.data()[SelectCode::TextKey(head, n) & sel.textMask]; at;) {
        const SelectCode::TextCase& t = sel.texts[at - 1];
        if (t.head == head && t.size == n && (!Long || std::memcmp(t.text.data() + 8, s.data() + 8, n - 8) == 0))
            return static_cast<size_t>(t.to);
        at = t.next;
    }
    return static_cast<size_t>(op.target);
}
[[gnu::noinline]] size_t LongTextCase(const CodeOp& op, const SelectCode& sel, const std::string& s) {
    return FindText<true>(op, sel, s);
}
// (a text of up to eight bytes, the commonest, without a call)
[[gnu::always_inline]] inline size_t TextCase(const CodeOp& op, const SelectCode& sel, const std::string& s) {
    return s.size() > 8 ? LongTextCase(op, sel, s) : FindText<false>(op, sel, s);
}

// A Select op whose test value is not a slot's, or whose Cases are not all
// read in place: the value evaluated into a temporary of its own.
[[gnu::noinline]] size_t SelectValue(CodeRunner& r, const CodeOp& op, const ProcCode& code, const SelectCode& sel,
                                     Variant* const* slots) {
    const CodeExpr& x = *op.px;
    Variant tmp;
    const Variant* v = x.kind == CodeExpr::Slot ? slots[x.slot] : &x.fn(r, x, tmp);
    if (v->IsObject() || v->IsArray()) return TreeSelect(r, op, code, *v);
    if (sel.by == SelectCode::By::Chars && v->IsString()) return CharCase(op, sel, v->str());
    if (sel.by == SelectCode::By::Texts && v->IsString()) return TextCase(op, sel, v->str());
    return sel.inPlace ? InPlaceCases(r, op, sel, *v, &tmp) : AnyCases(r, op, sel, v, &tmp, 0);
}

} // namespace

// A Select op run: the op where the block of the first Case that matches
// starts, else its target. Each Case's expressions are compared as the tree
// compares them (SelectStmt::Dispatch) with the test value; an object or an
// array tested is the tree's (which keeps it until its block ends). A test
// value that is a slot's or a name's plain variable (bound) is compared
// where it is.
size_t RunSelect(CodeRunner& r, const CodeOp& op, const ProcCode& code, Variant* const* slots) {
    const SelectCode& sel = code.selects[static_cast<size_t>(op.c)];
    const CodeExpr& x = *op.px;
    const Variant* at = x.kind == CodeExpr::Slot                     ? slots[x.slot]
        : x.kind == CodeExpr::Name && RunnerInterp(r).Holds(x.stamp) ? x.var
                                                                     : nullptr;
    if (at) {
        const Variant& v = *at;
        switch (sel.by) {
        case SelectCode::By::Whole:
            if (IntLike(v.type()))
                return WholeTableHolds(RunnerInterp(r), sel) ? WholeCase(op, sel, v.currencyScaled())
                                                             : WholeCases(r, op, sel, v, nullptr);
            break;
        case SelectCode::By::Texts:
            if (v.IsString()) return TextCase(op, sel, v.str());
            break;
        case SelectCode::By::Chars:
            if (v.IsString()) return CharCase(op, sel, v.str());
            break;
        case SelectCode::By::Cases: break;
        }
        if (sel.inPlace && !v.IsObject() && !v.IsArray()) return InPlaceCases(r, op, sel, v, nullptr);
    }
    return SelectValue(r, op, code, sel, slots);
}

} // namespace vbscript
