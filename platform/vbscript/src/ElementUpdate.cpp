// Element updates in a compiled body (Code.h: CodeOp::update): a(i) =
// a(i) + y, and d(k) = d(k) + y (or d.Item(k) = d.Item(k) + y) of a
// dictionary d, with - or * in place of +, where the element read is the
// very one stored, its index (or key) is read where it is (a slot, a
// literal, the name of a plain variable) and y is so or an arithmetic
// operator over such operands (computed by its number path, which runs no
// code and raises nothing): the element found once, its
// number (Empty as the Integer 0, as the general rules take it) and y's
// computed as the number paths compute them, and the result written in its
// place. A dictionary's key is looked up once, and
// added (as reading it adds it) where it is missing. Anything else (another
// kind of value, an index out of bounds, a result the general rules give)
// is left to the usual store, with nothing done.
#include <cmath>
#include <cstdint>

#include "Code.h"
#include "FastPath.h"
#include "InPlace.h"
#include "Operators.h"

namespace vbscript {

namespace {

// Failed updates of an op before it stops trying (as a node's number path
// gives up).
constexpr uint8_t kUpdateMisses = 64;

const CodeExpr& Node(const ProcCode& code, int32_t i) { return code.exprs[static_cast<size_t>(i)]; }

IdentExpr& NameOfCall(const CodeExpr& n) { return static_cast<IdentExpr&>(*static_cast<CallExpr&>(*n.tree).target); }

// Whether x is read where it is without running code: a slot, a literal, a
// name (which runs code only where it is no plain variable: the update
// then leaves it to the usual store).
bool Leaf(const CodeExpr& x) { return x.kind == CodeExpr::Slot || x.kind == CodeExpr::Lit || x.kind == CodeExpr::Name; }

// Whether two leaves read the same value: the same slot, the same name, or
// literals of the same number.
bool SameLeaf(const CodeExpr& a, const CodeExpr& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case CodeExpr::Slot: return a.slot == b.slot;
    case CodeExpr::Name: return static_cast<IdentExpr&>(*a.tree).lower == static_cast<IdentExpr&>(*b.tree).lower;
    case CodeExpr::Lit: {
        const FastR x = NumberOf(*a.lit), y = NumberOf(*b.lit);
        return x.t != 0 && x.t == y.t && x.v == y.v;
    }
    default: return false;
    }
}

// An arithmetic operator's (an Operand's) number as its number path gives
// it, none where that is no Integer, Long or Double (the general rules
// give it).
[[gnu::noinline]] FastR ComputedNumber(CodeRunner& r, const CodeExpr& x) {
    const FastR f = x.ifn(r, x);
    return IsNumberType(static_cast<unsigned>(f.t)) ? f : FastR{0, 0};
}

// An Operand's value as a number: a leaf's read in place (PlainInPlace; a
// literal's as its node keeps it), an operator's computed; none where it
// is no Integer, Long or Double or reading it would run code.
[[gnu::always_inline]] inline FastR LeafNumber(CodeRunner& r, const CodeExpr& x) {
    if (x.kind == CodeExpr::Lit) return {x.iv, x.it};
    if (!Leaf(x)) return ComputedNumber(r, x);
    const Variant* v = PlainInPlace(r, RunnerInterp(r), x);
    return v ? NumberOf(*v) : FastR{0, 0};
}

// An element's number: an Integer, a Long or a Double, Empty the Integer 0;
// none for any other value.
[[gnu::always_inline]] inline FastR CurrentNumber(const Variant& e) {
    if (e.type() == vbEmpty) return {0, vbInteger};
    return NumberOf(e);
}

// x op y of two numbers (op +, - or *) as the number paths compute it: two
// Integers an Integer where it fits, Integers and Longs a Long where it fits,
// a Double with either a finite Double; none where the general rules give
// the result (beyond a Long, not finite).
[[gnu::always_inline]] inline FastR Updated(BinOp op, FastR x, FastR y) {
    if (IntLike(static_cast<VarType>(x.t)) && IntLike(static_cast<VarType>(y.t))) {
        const bool small = x.t == vbInteger && y.t == vbInteger;
        const int64_t v = op == BinOp::Add ? x.v + y.v : op == BinOp::Sub ? x.v - y.v : x.v * y.v;
        return FitInteger(v, small);
    }
    const double a = AsDouble(x), b = AsDouble(y);
    const double v = op == BinOp::Add ? a + b : op == BinOp::Sub ? a - b : a * b;
    if (!std::isfinite(v)) return {0, 0};
    return DoubleR(v);
}

// The update of the element at index i of var's array, of one dimension.
[[gnu::always_inline]] inline bool UpdateArray(Variant& var, int64_t i, BinOp op, FastR y) {
    Array* a = var.array();
    const auto at = static_cast<uint64_t>(i - a->lbound1);
    if (at >= a->count1) return false;
    const FastR now = CurrentNumber(a->data[static_cast<size_t>(at)]);
    if (!now.t) return false;
    const FastR v = Updated(op, now, y);
    if (!v.t) return false;
    // An array another variable shares is copied first, as any store copies it.
    if (a->refs - a->pins > 1) a = &var.mutableArray();
    // (the element is a number or Empty: nothing to end)
    a->data[static_cast<size_t>(at)] = Variant::OfWord(static_cast<VarType>(v.t), v.v);
    return true;
}

// The update of a dictionary's item.
[[gnu::always_inline]] inline bool UpdateAt(Variant& item, BinOp op, FastR y) {
    const FastR now = CurrentNumber(item);
    if (!now.t) return false;
    const FastR v = Updated(op, now, y);
    if (!v.t) return false;
    item = Variant::OfWord(static_cast<VarType>(v.t), v.v);
    return true;
}

// The same for a dictionary's item of key.
[[gnu::always_inline]] inline bool UpdateItem(Object& d, const Variant& key, BinOp op, FastR y) {
    return UpdateAt(DictionaryItemVar(d, key), op, y);
}

// UpdateFound's update of an item whose key its look-up in place did not
// find: found by its hash (added where it is missing, as reading it adds
// it).
[[gnu::noinline]] int UpdateHashed(DictionaryBase& d, const Variant& key, BinOp op, FastR y) {
    return UpdateAt(DictionaryItemHashed(d, key), op, y);
}

// a(i) = a(i) op y or d(k) = d(k) op y of a StoreElem op whose array is a
// name's (op.slot < 0) where the name, bound now, holds an array (no
// constant's) or a dictionary and i (or k) and y are read with no call: the
// element updated in place (UpdateArray), or the item, found in place where
// it can be (the key found last, a whole number kept by its number, a copy
// of a key's text), else by its hash, 1; 0 where it is to be left to the
// usual store (nothing done but a missing key added); -1 where the name, i
// or y is not so (Update tries the rest). It calls nothing on its way to an
// element or an item found in place, so that it saves no registers; where y
// is an operator (Computed: UpdateOther's), but its number path.
template <bool Computed>
[[gnu::always_inline]] inline int UpdateFound(CodeRunner& r, const CodeOp& op) {
    const CodeExpr& x = *op.px;
    const CodeExpr& e = *x.pa; // the a(i) or d(k) read
    const Interp& in = RunnerInterp(r);
    if (!in.Holds(e.stamp) || !e.var) return -1;
    const Variant* key = BoundLeaf(in, RunnerSlots(r), *op.pb->argp[0]);
    if (!key) return -1;
    FastR y;
    if constexpr (Computed) {
        y = ComputedNumber(r, *x.pb);
    } else if (x.pb->kind == CodeExpr::Lit) {
        y = {x.pb->iv, x.pb->it};
    } else {
        const Variant* v = BoundLeaf(in, RunnerSlots(r), *x.pb);
        if (!v) return -1;
        y = NumberOf(*v);
    }
    if (e.var->IsArray()) {
        if (e.global && e.global->isConst) return -1;
        int64_t i;
        const FastR at = NumberOf(*key);
        return y.t && WholeOf(at, i) && UpdateArray(const_cast<Variant&>(*e.var), i, x.op, y);
    }
    Object* p = e.var->object();
    if (!p || !IsDictionary(*p)) return -1;
    if (!y.t) return 0;
    auto& d = static_cast<DictionaryBase&>(*p);
    const size_t i = d.SharedPlace(*key);
    if (i == DictionaryBase::kNone) return UpdateHashed(d, *key, x.op, y);
    return UpdateAt(d.ItemAt(i), x.op, y);
}

// op run as an update: false, with nothing done but a missing key added,
// where the usual store is to run it.
[[gnu::always_inline]] inline bool Update(CodeRunner& r, const CodeOp& op) {
    const CodeExpr& t = *op.pb;
    const CodeExpr& x = *op.px;
    Variant* var = op.slot >= 0 ? RunnerSlots(r)[op.slot] : PlainTarget(RunnerInterp(r), NameOfCall(t));
    if (!var) return false;
    const FastR y = LeafNumber(r, *x.pb);
    if (!y.t) return false;
    if (var->IsArray()) {
        const FastR i = LeafNumber(r, *t.argp[0]);
        return IntLike(static_cast<VarType>(i.t)) && UpdateArray(*var, i.v, x.op, y);
    }
    if (op.slot >= 0 || !var->IsObject() || !var->object() || !IsDictionary(*var->object())) return false;
    const Variant* key = PlainInPlace(r, RunnerInterp(r), *t.argp[0]);
    return key && UpdateItem(*var->object(), *key, x.op, y);
}

// The same for a MemberStore op, o.Item(k) = o.Item(k) + y: a dictionary's
// member Item is always its item.
[[gnu::noinline]] bool UpdateMember(CodeRunner& r, const CodeOp& op) {
    const CodeExpr& n = *op.px;
    const CodeExpr& x = *n.pb;
    const Variant* o = PlainInPlace(r, RunnerInterp(r), *n.pa);
    if (!o || !o->IsObject() || !o->object() || !IsDictionary(*o->object())) return false;
    const FastR y = LeafNumber(r, *x.pb);
    if (!y.t) return false;
    const Variant* key = PlainInPlace(r, RunnerInterp(r), *n.argp[0]);
    return key && UpdateItem(*o->object(), *key, x.op, y);
}

// Whether a and b are reads of Item of one object's variable with one
// argument (a leaf, the same one).
bool SameItem(const ProcCode& code, const CodeExpr& a, const CodeExpr& b) {
    auto item = [&](const CodeExpr& m) {
        return m.kind == CodeExpr::Member && m.argCount == 1 && m.a >= 0 &&
            static_cast<MemberExpr&>(*m.tree).lower == "item" && Leaf(Node(code, m.a)) &&
            Node(code, m.a).kind != CodeExpr::Lit;
    };
    return item(a) && item(b) && SameLeaf(Node(code, a.a), Node(code, b.a)) &&
        Leaf(Node(code, code.args[static_cast<size_t>(a.firstArg)])) &&
        SameLeaf(Node(code, code.args[static_cast<size_t>(a.firstArg)]),
                 Node(code, code.args[static_cast<size_t>(b.firstArg)]));
}

// Whether x's number is computed with no code run and nothing raised: a
// leaf, or an arithmetic operator (or a negation) with a number path over
// such operands, whose number path gives none where the general rules
// would raise (a division by zero, an overflow) or convert.
bool Operand(const CodeExpr& x, const ProcCode& code) {
    if (Leaf(x)) return true;
    if (!x.ifn) return false;
    if (x.kind == CodeExpr::Neg) return Operand(Node(code, x.a), code);
    if (x.kind != CodeExpr::Bin) return false;
    switch (x.op) {
    case BinOp::Add:
    case BinOp::Sub:
    case BinOp::Mul:
    case BinOp::Div:
    case BinOp::IntDiv:
    case BinOp::Mod: return Operand(Node(code, x.a), code) && Operand(Node(code, x.b), code);
    default: return false;
    }
}

// A sum, difference or product whose right operand is an Operand.
bool Step(const CodeExpr& x, const ProcCode& code) {
    return x.kind == CodeExpr::Bin && (x.op == BinOp::Add || x.op == BinOp::Sub || x.op == BinOp::Mul) &&
        Operand(Node(code, x.b), code);
}

} // namespace

uint8_t ElementUpdateOf(const ProcCode& code, const CodeOp& op) {
    if (static_cast<AssignStmt&>(*op.stmt).isSet) return 0;
    if (op.kind == CodeOp::MemberStore) {
        const CodeExpr& n = Node(code, op.x);
        if (n.b < 0 || !Step(Node(code, n.b), code)) return 0;
        return SameItem(code, n, Node(code, Node(code, n.b).a)) ? kAnyUpdate : 0;
    }
    if (op.kind != CodeOp::StoreElem) return 0;
    const CodeExpr& t = Node(code, op.b);
    const CodeExpr& x = Node(code, op.x);
    if (t.argCount != 1 || !Step(x, code)) return 0;
    const CodeExpr& e = Node(code, x.a);
    if (e.kind != t.kind || e.argCount != 1) return 0;
    const CodeExpr& index = Node(code, code.args[static_cast<size_t>(t.firstArg)]);
    if (!Leaf(index) || !SameLeaf(index, Node(code, code.args[static_cast<size_t>(e.firstArg)]))) return 0;
    if (t.kind == CodeExpr::Elem) return e.slot == t.slot ? kAnyUpdate : 0;
    if (t.kind != CodeExpr::Call || NameOfCall(e).lower != NameOfCall(t).lower) return 0;
    if (!Leaf(Node(code, x.b))) return kAnyUpdate;
    const CodeExpr& step = Node(code, x.b);
    if (step.kind != CodeExpr::Lit || step.it != vbInteger) return kNamedUpdate;
    return index.kind == CodeExpr::Slot ? kSlotIntegerUpdate
        : index.kind == CodeExpr::Name  ? kNameIntegerUpdate
                                        : kNamedUpdate;
}

namespace {

// The op's update failed: counted, false.
[[gnu::noinline]] bool Missed(const CodeOp& op) {
    ++op.updateMisses;
    return false;
}

// The update past UpdateFound (kept apart so that a key found in place
// saves and ends nothing of it).
[[gnu::noinline]] bool UpdateOther(CodeRunner& r, const CodeOp& op) {
    // The d(k) read bound here for UpdateFound (which binds nothing).
    if (op.kind == CodeOp::StoreElem && op.slot < 0) {
        if (!RunnerInterp(r).Holds(op.px->pa->stamp)) NameNodeVar(RunnerInterp(r), *op.px->pa);
        // (y an operator, which UpdateFound leaves to this path)
        if (!Leaf(*op.px->pb))
            if (const int done = UpdateFound<true>(r, op); done >= 0) return done || Missed(op);
    }
    if (op.kind == CodeOp::StoreElem ? Update(r, op) : UpdateMember(r, op)) return true;
    return Missed(op);
}

// The update of an op that is no kNamedUpdate, or of one past UpdateNamed.
[[gnu::noinline]] bool UpdateAny(CodeRunner& r, const CodeOp& op) {
    if (op.kind == CodeOp::StoreElem && op.slot < 0)
        if (const int done = UpdateFound<false>(r, op); done >= 0) return done || Missed(op);
    return UpdateOther(r, op);
}

// UpdateNamed's update of an element holding no Integer, Long or Empty, or
// by a step that is none: as UpdateArray's (a Double's), else UpdateAny's.
[[gnu::noinline]] bool UpdateNumber(CodeRunner& r, const CodeOp& op, Variant& e, FastR y) {
    const FastR now = CurrentNumber(e);
    const FastR v = now.t && y.t ? Updated(op.px->op, now, y) : FastR{0, 0};
    if (!v.t) return UpdateAny(r, op);
    e = Variant::OfWord(static_cast<VarType>(v.t), v.v);
    return true;
}

// a(i) = a(i) op y of a kNamedUpdate op where the element is one of a
// BoundArray (its name's read bound now) at an index BoundLeaf reads
// (ElementAt) and y is read by BoundLeaf too: an element that is an Integer, a Long or Empty (the
// Integer 0) by an Integer or Long step updated in place as Updated
// computes it (two Integers an Integer where it fits, else a Long where it
// fits), with no call, so that it saves no registers; any other number by
// UpdateNumber. Anything else UpdateAny's (from now on where the name
// holds no array).
[[gnu::noinline]] bool UpdateNamed(CodeRunner& r, const CodeOp& op) {
    const CodeExpr& x = *op.px;
    const Interp& in = RunnerInterp(r);
    Array* a = BoundArray(in, *x.pa);
    if (!a) [[unlikely]] {
        // (a name bound now to no array: UpdateAny's from now on)
        if (in.Holds(x.pa->stamp) && x.pa->var && !x.pa->var->IsArray()) op.update = kAnyUpdate;
        return UpdateAny(r, op);
    }
    const Variant* index = BoundLeaf(in, RunnerSlots(r), *op.pb->argp[0]);
    Variant* e = index ? ElementAt(*a, *index) : nullptr;
    if (!e) return UpdateAny(r, op);
    const CodeExpr& step = *x.pb;
    FastR y;
    if (step.kind == CodeExpr::Lit) {
        y = {step.iv, step.it};
    } else {
        const Variant* v = BoundLeaf(in, RunnerSlots(r), step);
        if (!v) return UpdateAny(r, op);
        y = {v->currencyScaled(), static_cast<int32_t>(v->type())};
    }
    const unsigned t = e->type();
    // (Empty 0, Integer 2, Long 3: a Long among them sets bit 0)
    if ((t != vbEmpty && !IntLike(static_cast<VarType>(t))) || !IntLike(static_cast<VarType>(y.t))) [[unlikely]]
        return UpdateNumber(r, op, *e, IsNumberType(static_cast<unsigned>(y.t)) ? y : FastR{0, 0});
    const int64_t now = t == vbEmpty ? 0 : e->currencyScaled();
    const int64_t v = x.op == BinOp::Add ? now + y.v : x.op == BinOp::Sub ? now - y.v : now * y.v;
    const FastR f = FitInteger(v, ((t | static_cast<unsigned>(y.t)) & 1u) == 0);
    if (!f.t) return UpdateAny(r, op);
    *e = Variant::OfWord(static_cast<VarType>(f.t), f.v);
    return true;
}

// UpdateNamed's commonest update (`visits(s) = visits(s) + 1`): its index a
// slot or a name (Index), its step an Integer literal, Op its operator, an
// element that is an Integer, a Long or Empty updated as UpdateNamed
// updates it, with less to look at; anything else UpdateNamed's.
template <CodeExpr::Kind Index, BinOp Op>
[[gnu::noinline]] bool UpdateByInteger(CodeRunner& r, const CodeOp& op) {
    const CodeExpr& x = *op.px;
    const Interp& in = RunnerInterp(r);
    const CodeExpr& i = *op.pb->argp[0];
    Array* a = BoundArray(in, *x.pa);
    const Variant* index = Index == CodeExpr::Slot ? RunnerSlots(r)[i.slot] : in.Holds(i.stamp) ? i.var : nullptr;
    Variant* e = a && index ? ElementAt(*a, *index) : nullptr;
    if (!e || (e->type() != vbEmpty && !IntLike(e->type()))) [[unlikely]]
        return UpdateNamed(r, op);
    const unsigned t = e->type();
    const int64_t now = t == vbEmpty ? 0 : e->currencyScaled(), y = x.pb->iv;
    // (Empty 0 and Integer 2 with the Integer step an Integer where it fits)
    const FastR f = FitInteger(Op == BinOp::Add ? now + y : Op == BinOp::Sub ? now - y : now * y, (t & 1u) == 0);
    if (!f.t) return UpdateNamed(r, op);
    *e = Variant::OfWord(static_cast<VarType>(f.t), f.v);
    return true;
}

template <CodeExpr::Kind Index>
bool UpdateByIntegerOf(CodeRunner& r, const CodeOp& op) {
    switch (op.px->op) {
    case BinOp::Add: return UpdateByInteger<Index, BinOp::Add>(r, op);
    case BinOp::Sub: return UpdateByInteger<Index, BinOp::Sub>(r, op);
    default: return UpdateByInteger<Index, BinOp::Mul>(r, op);
    }
}

} // namespace

bool UpdateElement(CodeRunner& r, const CodeOp& op) {
    if (op.updateMisses >= kUpdateMisses) return false;
    // (compared in turn, the general kind first: a jump table costs more)
    if (op.update == kAnyUpdate) return UpdateAny(r, op);
    if (op.update == kNameIntegerUpdate) return UpdateByIntegerOf<CodeExpr::Name>(r, op);
    if (op.update == kSlotIntegerUpdate) return UpdateByIntegerOf<CodeExpr::Slot>(r, op);
    return UpdateNamed(r, op);
}

} // namespace vbscript
