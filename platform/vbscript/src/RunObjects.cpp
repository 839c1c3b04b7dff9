// Object statements and expressions in a compiled body (Code.h): Set of a
// name, a Is b (and Not (a Is b)), New C, a dictionary's Item or Exists of
// a key that takes evaluating. Each evaluates what the tree
// evaluates, in the tree's order, and raises what the tree raises: a Set of
// a value that is no object is 424 before the name is looked at, an Is of
// an operand that is no object 424 once both are evaluated.
#include "Code.h"
#include "InPlace.h"

namespace vbscript {

namespace {

// Whether n, an Is node, is true of a and b (both objects).
[[gnu::always_inline]] inline bool IsTrue(const CodeExpr& n, const Variant& a, const Variant& b) {
    return (a.object() == b.object()) == (n.compareTrue != 0);
}

// a Is b as a truth value without a Variant, where both operands are read
// in place and hold objects (Nothing among them); none otherwise (the
// node's value then evaluates them, and raises what they raise).
FastR IsNumber(CodeRunner& r, const CodeExpr& n) {
    const Variant* a = PlainInPlace(r, RunnerInterp(r), *n.pa);
    if (!a || !a->IsObject()) return {0, 0};
    const Variant* b = PlainInPlace(r, RunnerInterp(r), *n.pb);
    if (!b || !b->IsObject()) return {0, 0};
    return {IsTrue(n, *a, *b) ? 1 : 0, vbBoolean};
}

// Whether n, an Is node of an operand and Nothing, is true of the operand's
// value a; none where a is no object.
[[gnu::always_inline]] inline FastR IsNothing(const CodeExpr& n, const Variant& a) {
    if (!a.IsObject()) return {0, 0};
    return {(a.object() == nullptr) == (n.compareTrue != 0) ? 1 : 0, vbBoolean};
}

// The same for a slot Is Nothing (or Nothing Is a slot), the commonest.
FastR SlotIsNothingNumber(CodeRunner& r, const CodeExpr& n) { return IsNothing(n, *RunnerSlots(r)[n.slot]); }

// o.Name Is Nothing (or Nothing Is o.Name), the member read where it is
// (a field, a Property Get that returns one: MemberReadInPlace); none where
// reading it takes the call (the node's value then makes it).
FastR MemberIsNothingNumber(CodeRunner& r, const CodeExpr& n) {
    const CodeExpr& m = n.pa->kind == CodeExpr::Member ? *n.pa : *n.pb;
    const Variant* a = MemberReadInPlace(r, RunnerInterp(r), m);
    return a ? IsNothing(n, *a) : FastR{0, 0};
}

// a Is b: the left operand, then the right one (the left copied first
// where evaluating the right one may run code that changes it).
const Variant& IsValue(CodeRunner& r, const CodeExpr& n, Variant& tmp) {
    Variant ta, tb;
    const Variant* a = &n.pa->fn(r, *n.pa, ta);
    if (a != &ta && !n.pb->plain) {
        ta = *a;
        a = &ta;
    }
    const Variant& b = n.pb->fn(r, *n.pb, tb);
    if (!a->IsObject() || !b.IsObject()) Raise(424);
    tmp = Variant::Bool(IsTrue(n, *a, b));
    return tmp;
}

// New C of a script class: the instance made and its Class_Initialize run
// in a frame of its own, as a call of it with no arguments runs; the
// language's RegExp, a class that does not exist (506) and a
// Class_Initialize with parameters the tree's way.
const Variant& NewValue(CodeRunner& r, const CodeExpr& n, Variant& tmp) {
    Interp& in = RunnerInterp(r);
    auto& e = static_cast<NewExpr&>(*n.tree);
    ClassDef* d = e.ClassIn(in);
    if (!d || (d->init && !d->init->params.empty())) {
        tmp = e.Eval(in);
        return tmp;
    }
    Ref<ClassInstance> inst(ClassInstance::Make(d));
    if (Proc* p = d->init) {
        ProcCode& code = *CodeOf(*p);
        CallFrame cf(in, p, inst.get(), code.slots, code.firstImplicit);
        if (!in.CallRoom()) Raise(28);
        RunCallKept(in, cf.f, code);
    }
    tmp = Variant::Obj(inst);
    return tmp;
}

// o.Item(x) or o.Exists(x) where o is a variable holding a dictionary,
// whose members of those names take the key's value: the object held while
// x is evaluated (which may run code), then the item (a missing key added,
// as Item adds it) or whether there is one. Any other object, or an o that
// is no variable read in place, the tree's call.
const Variant& KeyedValue(CodeRunner& r, const CodeExpr& n, Variant& tmp) {
    Interp& in = RunnerInterp(r);
    auto& ce = static_cast<CallExpr&>(*n.tree);
    if (const Variant* var = PlainInPlace(r, RunnerInterp(r), *n.pa); var && var->IsObject() && var->object())
        if (Object* p = var->object(); IsDictionary(*p)) {
            const MemberFound* c = FindMember(in, static_cast<MemberExpr&>(*ce.target), p);
            if (c && c->kind == &kDictionaryKind && (c->id == kDictionaryItem || c->id == kDictionaryExists)) {
                const bool item = c->id == kDictionaryItem;
                const Variant keep = *var;
                const CodeExpr& a = *n.argp[0];
                Variant t;
                const Variant& key = a.fn(r, a, t);
                if (item)
                    tmp = DictionaryItem(*p, key);
                else
                    tmp = Variant::Bool(DictionaryHas(*p, key));
                return tmp;
            }
        }
    return ce.EvalRef(in, tmp);
}

// The item d(k) reads where d, a local or a name, holds a dictionary and k
// is read in place (a missing key added, as that read adds it); null,
// nothing done, for anything else. (A key that takes evaluating is the
// node's: it may change what d holds, which the read then looks at.)
[[gnu::always_inline]] inline const Variant* DictionaryItemInPlace(CodeRunner& r, Interp& in, const CodeExpr& x) {
    if (x.argCount != 1) return nullptr;
    const Variant* var;
    const CodeExpr* a;
    if (x.kind == CodeExpr::Elem) {
        var = RunnerSlots(r)[x.slot];
        a = x.pa; // (its first index, as ElementInPlace reads it)
    } else if (x.kind == CodeExpr::Call) {
        a = x.argp[0];
        if (a->kind != CodeExpr::Slot && a->kind != CodeExpr::Name && a->kind != CodeExpr::Lit) return nullptr;
        var = in.Holds(x.stamp) ? x.var : NameNodeVar(in, x);
    } else {
        return nullptr;
    }
    if (!var || !var->IsObject() || !var->object() || !IsDictionary(*var->object())) return nullptr;
    const Variant* k = PlainInPlace(r, in, *a);
    return k ? &DictionaryItem(*var->object(), *k) : nullptr;
}

} // namespace

void BindObjectNode(CodeExpr& n) {
    switch (n.kind) {
    case CodeExpr::Is: {
        n.fn = IsValue;
        n.ifn = IsNumber;
        auto nothing = [](const CodeExpr& x) {
            return x.kind == CodeExpr::Lit && x.lit->IsObject() && !x.lit->object();
        };
        if (n.pa->kind == CodeExpr::Slot && nothing(*n.pb)) {
            n.slot = n.pa->slot;
            n.ifn = SlotIsNothingNumber;
        } else if (n.pb->kind == CodeExpr::Slot && nothing(*n.pa)) {
            n.slot = n.pb->slot;
            n.ifn = SlotIsNothingNumber;
        } else if ((n.pa->kind == CodeExpr::Member && nothing(*n.pb)) ||
                   (n.pb->kind == CodeExpr::Member && nothing(*n.pa))) {
            n.ifn = MemberIsNothingNumber;
        }
        break;
    }
    case CodeExpr::New: n.fn = NewValue; break;
    default: n.fn = KeyedValue; break;
    }
}

namespace {

// A SetVar op (RunSetOp) of any value: one read in place (a variable's, an
// element's, a dictionary's item) copied straight into a variable found
// already (a slot, a name bound while its meaning holds: finding one may
// make it, which may move what was read). Where there is none the value's
// node reads it again, which finds the same (a key it added is there now).
[[gnu::noinline]] void RunSetAny(CodeRunner& r, const CodeOp& op) {
    const CodeExpr& x = *op.px;
    Interp& in = RunnerInterp(r);
    const Variant* src = VariableInPlace(r, in, x);
    if (!src) src = DictionaryItemInPlace(r, in, x);
    if (src) {
        if (!src->IsObject()) Raise(424);
        if (op.slot >= 0) {
            RunnerSlots(r)[op.slot]->AssignObject(*src);
            return;
        }
        if (in.Holds(op.stamp) && op.var) {
            op.var->AssignObject(*src);
            return;
        }
    }
    Variant v;
    const Variant& got = x.fn(r, x, v);
    if (!got.IsObject()) Raise(424);
    // (a name bound still once the value is in, which may have run code)
    if (Variant* dst = op.slot >= 0 ? RunnerSlots(r)[op.slot] : in.Holds(op.stamp) ? op.var : nullptr) {
        // (what the value's node read in place, a field, say, copied: its
        // object held before the variable's old one ends)
        if (&got == &v)
            *dst = std::move(v);
        else
            dst->AssignObject(got);
        return;
    }
    if (&got != &v) v = got;
    if (Variant* dst = StoreNameTarget(r, op)) {
        *dst = std::move(v);
        return;
    }
    static_cast<AssignStmt&>(*op.stmt).Store(in, std::move(v));
}

// A SetVar op of o.Name (RunSetOp, quickElem 2): where the site reads a
// field in place that holds an object and the variable is found already,
// the object copied straight from the field (Set cur = cur.NextCall: the
// variable's old object ends after, so an object whose last reference it
// was ends with its field read already); any other the way of any value.
[[gnu::noinline]] void RunSetField(CodeRunner& r, const CodeOp& op) {
    const Variant* src = FieldInPlace(r, *op.px);
    const Interp& in = RunnerInterp(r);
    Variant* dst;
    if (!src || !src->IsObject() ||
        !(dst = op.slot >= 0       ? RunnerSlots(r)[op.slot]
              : in.Holds(op.stamp) ? op.var
                                   : nullptr))
        return RunSetAny(r, op);
    dst->AssignObject(*src);
}

} // namespace

// Set name = value: the value, which must be an object (424), then the
// variable the name means written, its old value ending after the new one
// is in (Class_Terminate of an object it held last runs then); a name that
// is no plain variable (a property of Me's class, a constant, a name not
// yet a variable) the tree's way. The commonest, an object of a slot, of a
// name bound now or Nothing (the op's quickElem: a slot, a literal or a
// name) into a slot or a name bound now (Set prev = cur, Set cur = mHead,
// Set best = Nothing), is copied here at once, in a function that saves no
// registers; any other is RunSetAny's.
void RunSetOp(CodeRunner& r, const CodeOp& op) {
    if (!op.quickElem) return RunSetAny(r, op);
    if (op.quickElem == 2) return RunSetField(r, op);
    const CodeExpr& x = *op.px;
    const Interp& in = RunnerInterp(r);
    const Variant* src;
    if (x.kind == CodeExpr::Slot)
        src = RunnerSlots(r)[x.slot];
    else if (x.kind == CodeExpr::Lit)
        src = x.lit;
    else if (x.kind == CodeExpr::Name && in.Holds(x.stamp) && x.var)
        src = x.var;
    else
        return RunSetAny(r, op);
    Variant* dst;
    if (!src->IsObject() || !(dst = op.slot >= 0 ? RunnerSlots(r)[op.slot] : in.Holds(op.stamp) ? op.var : nullptr))
        return RunSetAny(r, op);
    dst->AssignObject(*src);
}

} // namespace vbscript
