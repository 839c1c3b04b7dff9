// Member calls, member assignments and built-in calls in a compiled body
// (Code.h): o.Name, o.Name(args), o.Name args, o.Name = v, d(k) and the
// built-ins, each with its arguments read by the body's own nodes and
// passed as the tree passes them (names by reference, values in
// temporaries, a member of a script class with its arguments evaluated
// straight into its frame), the member found by the call site's cache
// (MemberExpr::cache) for the kind of object met there.
#include <cstdint>
#include <cstring>

#include "Code.h"
#include "FastPath.h"
#include <vbrt/Error.h>

namespace vbscript {

namespace {

constexpr size_t kHeld = 4; // as many arguments as a member call takes here (Compile.cpp)

[[gnu::always_inline]] inline Variant NumberVariant(FastR f) {
    if (f.t == vbBoolean) return Variant::Bool(f.v != 0);
    if (f.t == vbDouble) {
        double d;
        static_assert(sizeof d == sizeof f.v);
        std::memcpy(&d, &f.v, sizeof d);
        return Variant::Double(d);
    }
    return f.t == vbInteger ? Variant::Integer(static_cast<int16_t>(f.v)) : Variant::Long(static_cast<int32_t>(f.v));
}

Object* ObjectIn(const Variant& v) {
    if (!v.IsObject()) Raise(424);
    if (!v.object()) Raise(91);
    return v.object();
}

// The object n's member is called on, held in keep while the call runs (Me
// is held by its own call).
[[gnu::always_inline]] inline Object* Target(CodeRunner& r, Interp& in, const CodeExpr& n, Variant& keep) {
    if (n.pa) {
        const Variant& o = n.pa->fn(r, *n.pa, keep);
        if (&o != &keep) keep = o;
    } else if (n.slot == kMeTarget) {
        if (!in.frame->me) Raise(424);
        return in.frame->me;
    } else {
        keep = in.WithObject();
    }
    return ObjectIn(keep);
}

// The variable an argument names, passed by reference; null for a value.
[[gnu::always_inline]] inline Variant* ByRef(CodeRunner& r, Interp& in, const CodeExpr& a) {
    if (a.kind == CodeExpr::Slot) {
        Variant unused;
        return const_cast<Variant*>(&a.fn(r, a, unused));
    }
    if (a.kind == CodeExpr::Name) {
        auto& id = static_cast<IdentExpr&>(*a.tree);
        if (Variant* v = PlainTarget(in, id)) return v;
        return id.IdentExpr::Address(in, nullptr);
    }
    return nullptr;
}

// n's arguments as the tree passes them to a member: names by reference,
// other values in temps.
void ArgsOf(CodeRunner& r, Interp& in, const CodeExpr& n, InPlaceVariants<kHeld>& temps, ArgList& ptrs) {
    for (size_t i = 0; i < static_cast<size_t>(n.argCount); ++i) {
        const CodeExpr& a = RunnerArg(r, n, i);
        Variant* v = ByRef(r, in, a);
        if (!v) {
            Variant t;
            const Variant& x = a.fn(r, a, t);
            v = temps.Add(&x == &t ? std::move(t) : Variant(x));
        }
        ptrs.push_back(v);
    }
}

// p called on me with n's arguments, each evaluated straight into the new
// frame's slot or bound there by reference (as CodeRunner::CallOf).
Variant CallInto(CodeRunner& r, Interp& in, const CodeExpr& n, Proc* p, ClassInstance* me) {
    InPlaceVariants<kHeld> held;
    CallFrame cf(in, p, me);
    Frame& f = cf.f;
    for (size_t i = 0; i < static_cast<size_t>(n.argCount); ++i) {
        const CodeExpr& a = RunnerArg(r, n, i);
        Variant* v = ByRef(r, in, a);
        if (!v && a.ifn) {
            FastR x = a.ifn(r, a);
            if (x.t) {
                f.own[i] = NumberVariant(x);
                continue; // a value of the call's own
            }
        }
        if (!v) {
            Variant t;
            const Variant& x = a.fn(r, a, t);
            if (&x == &t)
                f.own[i] = std::move(t);
            else
                f.own[i] = x;
            v = &f.own[i];
        }
        BindFrameArg(f, *p, i, v, held);
    }
    return in.RunBound(p, me, f);
}

// The field of p that the member c found for p's kind names, where a call
// from here reaches it (as ClassInstance::InvokeSlot finds it), else null.
[[gnu::always_inline]] inline Variant* FieldFound(Interp& in, const MemberFound& c, Object* p) {
    if (!c.cls || c.slot.field < 0) return nullptr;
    auto* ci = static_cast<ClassInstance*>(p);
    if (!ci->Alive()) return nullptr;
    if (!c.slot.fieldPublic && !(in.frame && in.frame->me == ci)) return nullptr;
    return &ci->fields[static_cast<size_t>(c.slot.field)];
}

// The member of n called as kind (Get for a value, Method for a statement).
Variant Invoke(CodeRunner& r, const CodeExpr& n, InvokeKind kind) {
    Interp& in = RunnerInterp(r);
    auto& m = static_cast<MemberExpr&>(*n.tree);
    Variant keep;
    Object* p = Target(r, in, n, keep);
    const MemberFound* c = FindMember(in, m, p);
    if (!c) {
        InPlaceVariants<kHeld> temps;
        ArgList ptrs;
        ArgsOf(r, in, n, temps, ptrs);
        return InvokeMember(in, m, p, kind, ptrs);
    }
    if (n.argCount == 0)
        if (const Variant* f = FieldFound(in, *c, p)) return *f;
    if (Proc* d = DirectFound(in, *c, p); d && static_cast<size_t>(n.argCount) == d->params.size())
        return CallInto(r, in, n, d, static_cast<ClassInstance*>(p));
    if (n.argCount == 1 && kind == InvokeKind::Get && IsDictionary(*p)) {
        // A dictionary's Exists, its key read in place.
        const int id = c->id;
        const CodeExpr& a = RunnerArg(r, n, 0);
        Variant t;
        Variant* ref = ByRef(r, in, a);
        const Variant* key = ref ? ref : &a.fn(r, a, t);
        bool has = false;
        if (DictionaryExists(*p, id, *key, has)) return Variant::Bool(has);
        // Another member: the general call with the argument read.
        InPlaceVariants<kHeld> temps;
        ArgList ptrs;
        ptrs.push_back(ref ? ref : temps.Add(key == &t ? std::move(t) : Variant(*key)));
        return InvokeMember(in, m, p, kind, ptrs);
    }
    // Kept: the arguments may find the member again for another kind here.
    MemberFound found = *c;
    InPlaceVariants<kHeld> temps;
    ArgList ptrs;
    ArgsOf(r, in, n, temps, ptrs);
    if (found.epoch != in.epoch) return InvokeMember(in, m, p, kind, ptrs);
    return InvokeFound(m, found, p, kind, ptrs);
}

const Variant& MemberValue(CodeRunner& r, const CodeExpr& n, Variant& tmp) {
    tmp = Invoke(r, n, InvokeKind::Get);
    return tmp;
}

// The Property Let (or Set) a store to the member c found for p's kind
// calls, as ClassInstance::InvokeSlot finds it; null where the store takes
// InvokeSlot (a field, a member it cannot call).
[[gnu::always_inline]] inline Proc* SetterFound(Interp& in, const MemberFound& c, Object* p, bool isSet) {
    const ClassMember* m = CallableMember(in, c, p);
    if (!m) return nullptr;
    return isSet ? m->set : m->let;
}

// o.Name = v, Let or Set: the value first, then the object, as the tree.
void Store(CodeRunner& r, const CodeOp& op) {
    const CodeExpr& n = *op.px;
    Interp& in = RunnerInterp(r);
    bool isSet = static_cast<AssignStmt&>(*op.stmt).isSet;
    Variant v;
    if (const Variant& x = n.pb->fn(r, *n.pb, v); &x != &v) v = x;
    if (isSet && !v.IsObject()) Raise(424);
    Variant keep;
    Object* p = Target(r, in, n, keep);
    auto& m = static_cast<MemberExpr&>(*n.tree);
    ArgList args{&v};
    const MemberFound* c = FindMember(in, m, p);
    if (!c) {
        InvokeMember(in, m, p, isSet ? InvokeKind::Set : InvokeKind::Let, args);
        return;
    }
    if (Variant* f = FieldFound(in, *c, p)) {
        // An object's default value may run code: that store the general way.
        if (!isSet && v.IsObject()) {
            InvokeMember(in, m, p, InvokeKind::Let, args);
            return;
        }
        *f = std::move(v);
        return;
    }
    if (Proc* setter = SetterFound(in, *c, p, isSet); setter && setter->params.size() == 1) {
        in.CallProc(setter, static_cast<ClassInstance*>(p), args);
        return;
    }
    InvokeFound(m, *c, p, isSet ? InvokeKind::Set : InvokeKind::Let, args);
}

// A built-in call with its arguments read where they are (built-ins never
// write through them); a name that is no longer the built-in (a procedure
// of that name defined since) the tree's way. An argument whose value is
// in place is copied where a later one may run code that frees it. A
// Builtin node's pb is the body's first node (its arguments' at argv from
// there), its iv the last argument that may run code, its it 1 where the
// count of arguments is one the built-in takes as a value.
// A value read in place that stays where it is while later arguments run
// code (as the tree reads it): a variable's or a literal's, not an array
// element's.
[[gnu::always_inline]] inline bool Stays(const CodeExpr& a) {
    return a.kind == CodeExpr::Slot || a.kind == CodeExpr::Name || a.kind == CodeExpr::Lit;
}

template <size_t N>
[[gnu::always_inline]] inline void ReadArgs(CodeRunner& r, const CodeExpr& n, Variant* temps, ArgList& ptrs) {
    for (size_t i = 0; i < N; ++i) {
        const CodeExpr& a = n.pb[n.argv[i]];
        const Variant* v = &a.fn(r, a, temps[i]);
        if (static_cast<int64_t>(i) < n.iv && v != &temps[i] && !Stays(a)) {
            temps[i] = *v;
            v = &temps[i];
        }
        ptrs.push_back(const_cast<Variant*>(v));
    }
}

template <size_t N>
const Variant& BuiltinValue(CodeRunner& r, const CodeExpr& n, Variant& tmp) {
    Interp& in = RunnerInterp(r);
    auto& ce = static_cast<CallExpr&>(*n.tree);
    auto& id = static_cast<IdentExpr&>(*ce.target);
    if (in.Resolve(id) != NameKind::Builtin) {
        tmp = ce.CallExpr::Eval(in);
        return tmp;
    }
    Variant temps[N > 0 ? N : 1];
    ArgList ptrs;
    ReadArgs<N>(r, n, temps, ptrs);
    if (!n.it) {
        tmp = in.CallBuiltin(id.cacheBuiltin, ptrs);
        return tmp;
    }
    try {
        tmp = id.cacheBuiltin->fn(in, ptrs);
    } catch (const vbrt::VbError& e) {
        throw ScriptError(e.number(), e.description());
    }
    return tmp;
}

CodeExpr::Fn BuiltinFor(int32_t count) {
    switch (count) {
    case 0: return BuiltinValue<0>;
    case 1: return BuiltinValue<1>;
    case 2: return BuiltinValue<2>;
    case 3: return BuiltinValue<3>;
    case 4: return BuiltinValue<4>;
    case 5: return BuiltinValue<5>;
    default: return BuiltinValue<6>;
    }
}

} // namespace

const Variant& DefaultMemberValue(CodeRunner& r, const CodeExpr& n, const Variant& obj, Variant& tmp) {
    Interp& in = RunnerInterp(r);
    Variant o = obj; // held while its member runs
    if (n.argCount == 1 && o.object() && IsDictionary(*o.object())) {
        // A dictionary's item, its key read in place.
        const CodeExpr& a = RunnerArg(r, n, 0);
        Variant t;
        const Variant* key = ByRef(r, in, a);
        if (!key) key = &a.fn(r, a, t);
        tmp = DictionaryItem(*o.object(), *key);
        return tmp;
    }
    InPlaceVariants<kHeld> temps;
    ArgList ptrs;
    ArgsOf(r, in, n, temps, ptrs);
    tmp = IndexValue(o, ptrs, static_cast<IdentExpr&>(*static_cast<CallExpr&>(*n.tree).target).name);
    return tmp;
}

void BindMemberNode(const ProcCode& code, CodeExpr& n) {
    if (n.kind == CodeExpr::Member) {
        n.fn = MemberValue;
        return;
    }
    n.fn = BuiltinFor(n.argCount);
    n.pb = code.exprs.data();
    // The last argument that may run code (the values before it read in
    // place are copied).
    n.iv = -1;
    for (int32_t i = 0; i < n.argCount; ++i)
        if (!code.exprs[static_cast<size_t>(n.argv[i])].plain) n.iv = i;
    auto& id = static_cast<IdentExpr&>(*static_cast<CallExpr&>(*n.tree).target);
    const Builtin* b = FindBuiltin(id.lower);
    n.it = b && !(b->flags & Builtin::kStatement) && n.argCount >= b->minArgs && n.argCount <= b->maxArgs;
}

void RunMemberOp(CodeRunner& r, const CodeOp& op) {
    if (op.kind == CodeOp::MemberStore)
        Store(r, op);
    else
        Invoke(r, *op.px, InvokeKind::Method);
}

} // namespace vbscript
