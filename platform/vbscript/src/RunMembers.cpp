// Member calls, member assignments and built-in calls in a compiled body
// (Code.h): o.Name, o.Name(args), o.Name args, o.Name = v, d(k) and the
// built-ins, each with its arguments read by the body's own nodes and
// passed as the tree passes them (names by reference, values in
// temporaries, a member of a script class with its arguments evaluated
// straight into its frame), the member found by the call site's cache
// (MemberExpr::cache) for the kind of object met there.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Code.h"
#include "FastPath.h"
#include "InPlace.h"
#include "NumCode.h"
#include <vbrt/Error.h>

namespace vbscript {

namespace {

// As many arguments as the paths of a member call made for a few take: a
// call of more (up to kFrameArgs, Compile.cpp) takes those made for as many.
constexpr size_t kHeld = 4;
constexpr uint8_t kNumberMisses = 64; // as the body's operations give up a number path (Run.cpp)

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

// Argument i's node of n (RunnerArg, in place).
[[gnu::always_inline]] inline const CodeExpr& ArgOf(const CodeExpr& n, size_t i) { return *n.argp[i]; }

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
    if (a.kind == CodeExpr::Slot) return RunnerSlots(r)[a.slot];
    if (a.kind == CodeExpr::Name) {
        auto& id = static_cast<IdentExpr&>(*a.tree);
        if (Variant* v = PlainTarget(in, id)) return v;
        return id.IdentExpr::Address(in, nullptr);
    }
    return nullptr;
}

// n's arguments as the tree passes them to a member: names by reference,
// other values in temps.
template <size_t N>
void ArgsOf(CodeRunner& r, Interp& in, const CodeExpr& n, InPlaceVariants<N>& temps, ArgList& ptrs) {
    for (size_t i = 0; i < static_cast<size_t>(n.argCount); ++i) {
        const CodeExpr& a = ArgOf(n, i);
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
// The frame is laid out as p's compiled body lays it out, and that body
// runs in it once the arguments are in (no room: 28, as a call raises it).
// The caller keeps me alive until the call ends. Count: n's count of
// arguments (the loop over them unrolled), or kAnyCount. Late: n.lateBind,
// each argument bound once all are evaluated. Room: the most arguments.
// (Inlined into the member call where the compiler optimizes, which lets
// the copies' locals share the frame's slots; an unoptimized build keeps a
// slot for each, and the copies inlined would make the frame of every
// member call, and so of every call under one, several times larger.)
#ifdef __OPTIMIZE__
#define VB_CALL_INTO_INLINE [[gnu::always_inline]] inline
#else
#define VB_CALL_INTO_INLINE
#endif
Variant CallMany(CodeRunner& r, Interp& in, const CodeExpr& n, Proc* d, ClassInstance* ci);
template <size_t Count, bool Late, size_t Room = kHeld>
VB_CALL_INTO_INLINE Variant CallInto(CodeRunner& r, Interp& in, const CodeExpr& n, Proc* p, ClassInstance* me) {
    // (a call of more arguments than Room: the copy of room for them all)
    if constexpr (Count == kAnyCount && Room < kFrameArgs) {
        if (static_cast<size_t>(n.argCount) > Room) [[unlikely]]
            return CallMany(r, in, n, p, me);
    }
    ProcCode& code = *CodeOf(*p);
    InPlaceVariants<Room> held;
    CallFrame cf(in, p, me, code.slots, code.firstImplicit);
    Frame& f = cf.f;
    const size_t count = Count == kAnyCount ? static_cast<size_t>(n.argCount) : Count;
    Variant* late[Late ? Room : 1] = {}; // the arguments to bind (null: a value bound)
#pragma GCC unroll 4
    for (size_t i = 0; i < count; ++i) {
        const CodeExpr& a = ArgOf(n, i);
        Variant* v = ByRef(r, in, a);
        if (!v && a.ifn) {
            FastR x = a.ifn(r, a);
            if (x.t) {
                // A value of the call's own, written over the unused frame's Empty variable.
                new (&f.own[i]) Variant(NumberVariant(x));
                continue;
            }
            // A value that keeps being none (a method's value, say): its
            // number path given up (the node is this call's own argument).
            if (++a.misses >= kNumberMisses) const_cast<CodeExpr&>(a).ifn = nullptr;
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
        if constexpr (Late)
            late[i] = v;
        else
            BindFrameArg(f, ((code.byVal >> i) & 1) != 0, i, v, held);
    }
    if constexpr (Late)
        for (size_t i = 0; i < count; ++i)
            if (late[i]) BindFrameArg(f, ((code.byVal >> i) & 1) != 0, i, late[i], held);
    if (!in.CallRoom()) Raise(28);
    return RunCallKept(in, f, code);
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

// ------------------------------------------------------ in place

// The object operand a of a member's site read where it is that is no
// variable's: a member read MemberReadInPlace finds, or an element of an array
// (a local's, a name's, a field's) at a whole-number index in its bounds;
// else null (the operand's evaluation raises or runs code).
[[gnu::noinline]] const Variant* OperandInPlace(CodeRunner& r, Interp& in, const CodeExpr& a) {
    if (a.kind == CodeExpr::Member) return MemberReadInPlace(r, in, a);
    return ElementInPlace(r, in, a);
}

// The variable holding the object n's member is called on, read where it
// is (no code runs: a member read or an element of an array OperandInPlace
// finds among them), else null (Nothing, another value, an object that
// only evaluating an expression gives, Me, the With object). An element's
// object is held by its array only: a caller holds it before running code
// that may change the array (as it holds a variable's).
[[gnu::always_inline]] inline const Variant* ObjectVar(CodeRunner& r, Interp& in, const CodeExpr& n) {
    if (!n.pa) return nullptr;
    const Variant* v = PlainInPlace(r, in, *n.pa);
    if (!v) [[unlikely]] {
        if (!(v = OperandInPlace(r, in, *n.pa))) return nullptr;
    }
    return v->IsObject() && v->object() ? v : nullptr;
}

// n's arguments read where they are (a member read MemberReadInPlace finds
// among them), in at; false where one would run code.
[[gnu::always_inline]] inline bool ArgsInPlace(CodeRunner& r, Interp& in, const CodeExpr& n, const Variant** at) {
    for (size_t i = 0; i < static_cast<size_t>(n.argCount); ++i) {
        const CodeExpr& a = ArgOf(n, i);
        if (!(at[i] = PlainInPlace(r, in, a)) && (a.kind != CodeExpr::Member || !(at[i] = MemberReadInPlace(r, in, a))))
            return false;
    }
    return true;
}

using InlineBody = MemberFound::InlineBody;

// The element of an inline body's element operand o read where it is:
// null where reading it runs code or raises (the field holds no array of
// one index, the index is no Integer or Long or out of bounds).
[[gnu::noinline]] const Variant* ElementOperand(const InlineBody::Operand& o, const ClassInstance& ci,
                                                const Variant* const* args) {
    const Variant& f = ci.fields[static_cast<size_t>(o.index)];
    const Variant& at = o.subFrom == InlineBody::Operand::Field ? ci.fields[static_cast<size_t>(o.sub)] : *args[o.sub];
    if (!f.IsArray() || (at.type() != vbInteger && at.type() != vbLong)) return nullptr;
    const Array& a = *f.array();
    if (a.count.size() != 1) return nullptr;
    const int64_t i = static_cast<int64_t>(at.currencyScaled()) - a.lbound[0];
    if (i < 0 || i >= a.count[0]) return nullptr;
    return &a.data[static_cast<size_t>(i)];
}

[[gnu::always_inline]] inline const Variant& OperandOf(const InlineBody::Operand& o, const ClassInstance& ci,
                                                       const Variant* const* args) {
    if (o.from == InlineBody::Operand::Field) return ci.fields[static_cast<size_t>(o.index)];
    if (o.from == InlineBody::Operand::Param) return *args[o.index];
    return *o.lit;
}

// x op y of two numbers with the language's result types (Integer, into
// Long; a Double with any; \ and Mod of Integers and Longs only); none
// where they are not such numbers or the result is one the general rules
// give (beyond Long, not finite, a zero divisor's error).
[[gnu::always_inline]] inline FastR Arith(uint8_t op, FastR x, FastR y) {
    if (!x.t || !y.t) return {0, 0};
    if (x.t != vbDouble && y.t != vbDouble) {
        // (both within 32 bits: no quotient or remainder here overflows)
        int64_t v;
        if (op == static_cast<uint8_t>(BinOp::Add))
            v = x.v + y.v;
        else if (op == static_cast<uint8_t>(BinOp::Sub))
            v = x.v - y.v;
        else if (op == static_cast<uint8_t>(BinOp::Mul))
            v = x.v * y.v;
        else if (y.v == 0)
            return {0, 0};
        else
            v = op == static_cast<uint8_t>(BinOp::IntDiv) ? x.v / y.v : x.v % y.v;
        if (x.t == vbInteger && y.t == vbInteger && v >= -32768 && v <= 32767) return {v, vbInteger};
        if (v >= INT32_MIN && v <= INT32_MAX) return {v, vbLong};
        return {0, 0};
    }
    double dx, dy;
    if (x.t == vbDouble)
        std::memcpy(&dx, &x.v, sizeof dx);
    else
        dx = static_cast<double>(x.v);
    if (y.t == vbDouble)
        std::memcpy(&dy, &y.v, sizeof dy);
    else
        dy = static_cast<double>(y.v);
    // (\ and Mod of a Double: none, which the general rules round)
    double d = op == static_cast<uint8_t>(BinOp::Add) ? dx + dy
        : op == static_cast<uint8_t>(BinOp::Sub)      ? dx - dy
        : op == static_cast<uint8_t>(BinOp::Mul)      ? dx * dy
                                                      : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(d)) return {0, 0};
    FastR f{0, vbDouble};
    std::memcpy(&f.v, &d, sizeof d);
    return f;
}
[[gnu::always_inline]] inline FastR Arith(uint8_t op, const Variant& a, const Variant& b) {
    return Arith(op, NumberOf(a), NumberOf(b));
}

// The order of x and y (-1, 0, 1) as the general rules compare them
// (numbers by value, texts by their bytes, Empty as 0 or ""), 2 where
// either is Null; 3 where comparing them may run code or raise (an
// object's default value, an array), which the call does.
[[gnu::always_inline]] inline int OrderOf(const Variant& x, const Variant& y) {
    if ((x.type() & ~1u) == 2 && (y.type() & ~1u) == 2) { // (vbInteger 2, vbLong 3)
        const int64_t a = x.currencyScaled(), b = y.currencyScaled();
        return (a > b) - (a < b);
    }
    if (x.IsObject() || x.IsArray() || y.IsObject() || y.IsArray()) return 3;
    return Compare(x, y);
}

// Whether a comparison step (Step::truth) holds of operands in order o
// (-1, 0, 1).
[[gnu::always_inline]] inline bool Holds(const InlineBody::Step& st, int o) { return ((st.truth >> (o + 1)) & 1) != 0; }

// x op y of a step's operator as a number: an arithmetic operator's as
// Arith, a comparison's Boolean (none for Null, which the value gives, or
// operands the call compares).
[[gnu::always_inline]] inline FastR StepNumber(const InlineBody::Step& st, const Variant& x, const Variant& y) {
    if (!st.truth) return Arith(st.op, x, y);
    const int o = OrderOf(x, y);
    return o < 2 ? FastR{Holds(st, o) ? 1 : 0, vbBoolean} : FastR{0, 0};
}

// The same as a value in out (a comparison's Null where an operand is
// Null); false where it takes the call. Compares: the step may be a
// comparison (a Value body's; a Store body's never is).
template <bool Compares>
[[gnu::always_inline]] inline bool StepValue(const InlineBody::Step& st, const Variant& x, const Variant& y,
                                             Variant& out) {
    if (Compares && st.truth) {
        const int o = OrderOf(x, y);
        if (o == 3) return false;
        out = o == 2 ? Variant::Null() : Variant::Bool(Holds(st, o));
        return true;
    }
    FastR f = Arith(st.op, x, y);
    if (!f.t) return false;
    out = Variant::OfWord(static_cast<VarType>(f.t), f.v);
    return true;
}

// The value an inline body's step computes from the instance's fields and
// the arguments, in out; false where it takes the call (an object, operands
// its operator does not take in place).
template <bool Compares>
[[gnu::always_inline]] inline bool InlineValue(const InlineBody::Step& st, const ClassInstance& ci,
                                               const Variant* const* args, Variant& out) {
    const Variant& x = OperandOf(st.a, ci, args);
    if (!st.binary) {
        if (x.IsObject()) return false;
        out = x;
        return true;
    }
    return StepValue<Compares>(st, x, OperandOf(st.b, ci, args), out);
}

// A body of two or more steps, each computed in turn before any is
// stored: a step reads what an earlier one stored where it reads that
// field (a parameter that is such a field by reference takes the call),
// a Let's value is no object or array, a Set's an object. Then all are
// stored in order, where no value they end runs code or ends anything (so
// that the order of the ends is not seen): an old value is no array, an
// old object only a Set's, in its field before the body, another
// reference keeping it (at most one such a body). False, with nothing
// done, where the call runs.
[[gnu::noinline]] bool ManySteps(const InlineBody& b, ClassInstance& ci, const Variant* const* args) {
    // What each step stores: a copy of the variable at (a parameter, a
    // literal, or a field no step before it stores, which holds the same
    // value when the step is stored), else the number num.
    struct Stored {
        const Variant* at;
        FastR num;
    } stored[InlineBody::kSteps];
    bool released = false;
    for (size_t i = 0; i < b.count; ++i) {
        const InlineBody::Step& st = b.steps[i];
        // An operand's value when step i runs (false where the call runs).
        auto read = [&](const InlineBody::Operand& o, Stored& v) {
            if (const int j = o.storedBy; j >= 0) {
                v = stored[j];
                // (a variable copied that a step between stores: its value
                // then no longer there)
                for (size_t k = static_cast<size_t>(j) + 1; k < i && v.at; ++k)
                    if (v.at == &ci.fields[static_cast<size_t>(b.steps[k].field)]) return false;
                return true;
            }
            if (o.from == InlineBody::Operand::Param)
                for (size_t k = 0; k < i; ++k)
                    if (args[o.index] == &ci.fields[static_cast<size_t>(b.steps[k].field)]) return false;
            v = {&OperandOf(o, ci, args), {0, 0}};
            return true;
        };
        if (st.storedBy < 0) {
            const Variant& old = ci.fields[static_cast<size_t>(st.field)];
            if (old.IsArray()) return false;
            if (Object* o = old.object()) {
                if (!st.set || released || o->RefCount() == 1) return false;
                released = true;
            }
        } else if (const Variant* at = stored[st.storedBy].at; at && (at->IsObject() || at->IsArray())) {
            return false;
        }
        Stored& x = stored[i];
        if (!read(st.a, x)) return false;
        if (st.binary) {
            Stored y;
            if (!read(st.b, y)) return false;
            x.num = Arith(st.op, x.at ? NumberOf(*x.at) : x.num, y.at ? NumberOf(*y.at) : y.num);
            if (!x.num.t) return false;
            x.at = nullptr;
        } else if (x.at ? x.at->IsObject() != st.set || x.at->IsArray() : st.set) {
            return false;
        }
    }
    for (size_t i = 0; i < b.count; ++i) {
        Variant& f = ci.fields[static_cast<size_t>(b.steps[i].field)];
        if (const Variant* at = stored[i].at)
            f = *at;
        else
            f = Variant::OfWord(static_cast<VarType>(stored[i].num.t), stored[i].num.v);
    }
    return true;
}

// The object a SetValue or SetStore body sets, read in place; null where
// the call runs (and raises what a Set of a value that is no object raises).
[[gnu::always_inline]] inline const Variant* SetOperand(const InlineBody& b, const ClassInstance& ci,
                                                        const Variant* const* args) {
    const InlineBody::Operand& o = b.steps[0].a;
    const Variant* x = o.from == InlineBody::Operand::Element ? ElementOperand(o, ci, args) : &OperandOf(o, ci, args);
    return x && x->IsObject() ? x : nullptr;
}

// A SetStore body run on ci: false, with nothing done, where the call runs.
// The field's old value ends once the new one is in, the last thing done
// (its Class_Terminate may end ci: nothing here reads ci after it, and the
// callers return).
[[gnu::always_inline]] inline bool SetStore(const InlineBody& b, ClassInstance& ci, const Variant* const* args) {
    const Variant* x = SetOperand(b, ci, args);
    if (!x) return false;
    ci.fields[static_cast<size_t>(b.steps[0].field)] = *x;
    return true;
}

// An inline Store body run on ci: its fields set in turn where the values
// they end run no code as they do (no object or array); false, with nothing
// done, where the call runs.
[[gnu::always_inline]] inline bool InlineStore(const InlineBody& b, ClassInstance& ci, const Variant* const* args) {
    if (b.count > 1) return ManySteps(b, ci, args);
    Variant& dst = ci.fields[static_cast<size_t>(b.steps[0].field)];
    if (dst.IsObject() || dst.IsArray()) return false;
    Variant v;
    if (!InlineValue<false>(b.steps[0], ci, args, v)) return false;
    dst = std::move(v);
    return true;
}

// A site's binding to its member for one class: what the member c found
// for an object of a script class is where any caller reaches it alike (a
// public method or Property Get, d, or at a store's site the Property Let
// or Set, or a public field read or stored without arguments), kept in the
// node for this epoch (a Member node keeps
// no name's binding: proc, stamp and boundClass are free). The site then
// takes it for an object of that class without finding it again: a field
// where it is, a procedure's inline body (the procedure's own, OwnInline,
// which is the one a call site finds) computed in place where it has one
// and can, else the call.
// (A site of Me.Name runs only in its class's procedures, on the instance
// running them: there a private member is reached alike too.)
[[gnu::always_inline]] inline bool Bindable(const CodeExpr& n, const MemberFound& c) {
    const bool me = n.slot == kMeTarget;
    return c.slot.field < 0 ? c.slot.memberPublic || me : (c.slot.fieldPublic || me) && n.argCount == 0;
}
// The inline body of d, a procedure of a class, as a call site computes it.
[[gnu::always_inline]] inline const InlineBody& BoundBody(Proc* d) { return OwnInline(*CodeOf(*d), *d); }

// How d, the procedure a site without arguments is bound to, gives or takes
// one field (CodeExpr::FieldProc), which it keeps in n.boundField.
void BindFieldProc(const CodeExpr& n, Proc* d) {
    n.fieldProc = CodeExpr::kNoFieldProc;
    if (n.argCount != 0) return;
    const InlineBody& b = BoundBody(d);
    if (b.count != 1 || b.steps[0].binary) return;
    const InlineBody::Operand& a = b.steps[0].a;
    if ((b.kind == InlineBody::Value || b.kind == InlineBody::SetValue) && a.from == InlineBody::Operand::Field) {
        n.fieldProc = b.kind == InlineBody::Value ? CodeExpr::kGetField : CodeExpr::kGetObject;
        n.boundField = a.index;
    } else if ((b.kind == InlineBody::Store || b.kind == InlineBody::SetStore) &&
               a.from == InlineBody::Operand::Param && a.index == 0) {
        n.fieldProc = b.kind == InlineBody::Store ? CodeExpr::kLetField : CodeExpr::kSetObject;
        n.boundField = b.steps[0].field;
    }
}

[[gnu::noinline]] void BindSite(const Interp& in, const CodeExpr& n, const MemberFound& c, Proc* d) {
    n.boundClass = c.kind;
    n.proc = c.slot.field < 0 ? d : nullptr;
    if (c.slot.field >= 0) n.boundField = c.slot.field;
    if (n.proc)
        BindFieldProc(n, n.proc);
    else
        n.fieldProc = CodeExpr::kNoFieldProc;
    n.stamp = in.epoch;
}
[[gnu::always_inline]] inline void BindIf(const Interp& in, const CodeExpr& n, const MemberFound& c, Proc* d) {
    if (Bindable(n, c)) BindSite(in, n, c, d);
}

// Whether site n is bound to its member for p's class in this epoch, p a
// live instance of it. (A site binds only with a live instance, and the
// instances of a class end their life as such only with the epoch, in
// Reset: the kind alone tells.)
[[gnu::always_inline]] inline bool Bound(const Interp& in, const CodeExpr& n, const Object* p) {
    return n.stamp == in.epoch && p->MemberKind() == n.boundClass;
}

// The field a bound site without a procedure names in p.
[[gnu::always_inline]] inline Variant& BoundField(const CodeExpr& n, Object* p) {
    return static_cast<ClassInstance*>(p)->fields[static_cast<size_t>(n.boundField)];
}

// The object of the class site n is bound to in this epoch that a slot or
// a name bound now holds (n.pa), else null (any other object or node).
[[gnu::always_inline]] inline Object* BoundObject(CodeRunner& r, const Interp& in, const CodeExpr& n) {
    const CodeExpr* o = n.pa;
    if (!o) return nullptr;
    const Variant* v = o->kind == CodeExpr::Slot          ? RunnerSlots(r)[o->slot]
        : o->kind == CodeExpr::Name && in.Holds(o->stamp) ? o->var
                                                          : nullptr;
    if (!v || !v->IsObject()) return nullptr;
    Object* p = v->object();
    return p && Bound(in, n, p) ? p : nullptr;
}

// Whether a site bound to a procedure reads the field that procedure gives.
[[gnu::always_inline]] inline bool GetsField(const CodeExpr& n) {
    return n.fieldProc == CodeExpr::kGetField || n.fieldProc == CodeExpr::kGetObject;
}

// The field that the procedure a site is bound to gives (GetsField) of p,
// an object of its class, where the call would give its value: a Property
// Get's or Function's of a Let that is no object, of a Set that is one,
// with room for the call; else null (the call runs, and raises what it
// raises).
[[gnu::always_inline]] inline Variant* GotField(Interp& in, const CodeExpr& n, Object* p) {
    Variant& f = BoundField(n, p);
    return f.IsObject() == (n.fieldProc == CodeExpr::kGetObject) && in.CallRoom() ? &f : nullptr;
}

// The field that n (o.Name without arguments) names, of the object a
// variable read in place holds (in *held where asked), where a call from
// here reaches it (the site bound to it, else found and bound); else null.
// Read: n reads the member, which may be a Property Get or Function that
// gives a field (GotField); else n stores it, which may be a Property Set
// that takes its object as the field (kSetObject).
template <bool Read>
[[gnu::always_inline]] inline Variant* FieldOf(CodeRunner& r, Interp& in, const CodeExpr& n,
                                               const Variant** held = nullptr) {
    const Variant* var = ObjectVar(r, in, n);
    if (!var) return nullptr;
    if (held) *held = var;
    Object* p = var->object();
    if (Bound(in, n, p)) {
        if (!n.proc) return &BoundField(n, p);
        if constexpr (Read) return GetsField(n) ? GotField(in, n, p) : nullptr;
        return n.fieldProc == CodeExpr::kSetObject && in.CallRoom() ? &BoundField(n, p) : nullptr;
    }
    const MemberFound* c = FindMember(in, static_cast<MemberExpr&>(*n.tree), p);
    if (!c || !c->cls) return nullptr;
    if (Variant* f = FieldFound(in, *c, p)) {
        BindIf(in, n, *c, nullptr);
        return f;
    }
    if constexpr (Read)
        if (Proc* d = DirectFound(in, *c, p); d && d->Takes(0) && Bindable(n, *c)) {
            BindSite(in, n, *c, d);
            return GetsField(n) ? GotField(in, n, p) : nullptr;
        }
    return nullptr;
}

// The variable a member read m (o.Name, o.Name(args)) of p, an object read
// in place, gives where reading it runs no code and m is not bound to a
// field of p's class (MemberReadInPlace): a public field, or the field or
// field's element a Property Get or Function whose body is one Set of it
// returns, with the arguments read in place (a call without room is the
// call's); else null.
[[gnu::noinline]] const Variant* MemberOfInPlace(CodeRunner& r, Interp& in, const CodeExpr& m, Object* p) {
    if (static_cast<size_t>(m.argCount) > kHeld) return nullptr;
    const InlineBody* b;
    if (Bound(in, m, p)) {
        b = &BoundBody(m.proc);
    } else {
        const MemberFound* c = FindMember(in, static_cast<MemberExpr&>(*m.tree), p);
        if (!c || !c->cls) return nullptr;
        if (m.argCount == 0)
            if (const Variant* f = FieldFound(in, *c, p)) {
                BindIf(in, m, *c, nullptr);
                return f;
            }
        Proc* found = DirectFound(in, *c, p);
        if (!found || !found->Takes(static_cast<size_t>(m.argCount))) return nullptr;
        b = &InlinedBody(*c, found);
        BindIf(in, m, *c, found);
        if (Bound(in, m, p) && GetsField(m)) return GotField(in, m, p);
    }
    const Variant* args[kHeld];
    if (b->kind != InlineBody::SetValue || !ArgsInPlace(r, in, m, args) || !in.CallRoom()) return nullptr;
    return SetOperand(*b, *static_cast<const ClassInstance*>(p), args);
}

} // namespace

// (the object read as ObjectVar reads it, an element's with no call more;
// at a site bound here, the commonest, the field, the field a Property Get
// without arguments sets, or none at once for a procedure that runs code,
// with few registers saved; the rest MemberOfInPlace's)
const Variant* MemberReadInPlace(CodeRunner& r, Interp& in, const CodeExpr& m) {
    const Variant* var = m.pa ? InPlace(r, in, *m.pa) : nullptr;
    if (!var || !var->IsObject() || !var->object()) return nullptr;
    Object* p = var->object();
    if (Bound(in, m, p)) {
        if (!m.proc) return &BoundField(m, p);
        if (GetsField(m)) return GotField(in, m, p);
        const InlineBody& b = BoundBody(m.proc);
        if (b.kind != InlineBody::SetValue) return nullptr;
        if (m.argCount == 0)
            return in.CallRoom() ? SetOperand(b, *static_cast<const ClassInstance*>(p), nullptr) : nullptr;
    }
    return MemberOfInPlace(r, in, m, p);
}

const InlineBody& FindOwnInline(ProcCode& code, const Proc& p) {
    MemberFound c;
    c.cls = p.cls;
    FindInlined(c, &p);
    code.ownInline = c.inlined;
    code.ownInlineFound = true;
    return code.ownInline;
}

bool OwnInlineStore(const InlineBody& b, ClassInstance& ci, const Variant* v) {
    const Variant* args[1] = {v};
    return b.kind == InlineBody::Store && InlineStore(b, ci, args);
}

namespace {

// A procedure of p's class whose inline body is b, called as kind with n's
// arguments, run in place where b is one and nothing that
// is read runs code (its value in out); false, with nothing done, where it
// takes the call. A call without room is the call's (28).
[[gnu::always_inline]] inline bool CallInPlace(CodeRunner& r, Interp& in, const CodeExpr& n, const InlineBody& b,
                                               Object* p, InvokeKind kind, Variant& out) {
    if (b.kind == InlineBody::None ||
        (b.kind == InlineBody::Value || b.kind == InlineBody::SetValue) != (kind == InvokeKind::Get))
        return false;
    const Variant* args[kHeld];
    if (!ArgsInPlace(r, in, n, args) || !in.CallRoom()) return false;
    auto& ci = *static_cast<ClassInstance*>(p);
    switch (b.kind) {
    case InlineBody::Value: return InlineValue<true>(b.steps[0], ci, args, out);
    case InlineBody::Store: return InlineStore(b, ci, args);
    case InlineBody::SetValue:
        if (const Variant* x = SetOperand(b, ci, args)) {
            out = *x;
            return true;
        }
        return false;
    default: return SetStore(b, ci, args);
    }
}

} // namespace

bool OwnCallInPlace(CodeRunner& r, const CodeExpr& n, Proc* p, ClassInstance& me, InvokeKind kind, Variant& out) {
    return static_cast<size_t>(n.argCount) <= kHeld &&
        CallInPlace(r, RunnerInterp(r), n, OwnInline(*CodeOf(*p), *p), &me, kind, out);
}

namespace {

// The member c found (null: none kept) of p, which the caller holds, called
// as kind with n's arguments (at most N) as the tree passes them to a member.
template <size_t N>
[[gnu::always_inline]] inline Variant InvokeWith(CodeRunner& r, Interp& in, const CodeExpr& n, Object* p,
                                                 const MemberFound* c, InvokeKind kind) {
    auto& m = static_cast<MemberExpr&>(*n.tree);
    InPlaceVariants<N> temps;
    ArgList ptrs;
    if (!c) {
        ArgsOf(r, in, n, temps, ptrs);
        return InvokeMember(in, m, p, kind, ptrs);
    }
    // Kept: the arguments may find the member again for another kind here.
    MemberFound found = *c;
    ArgsOf(r, in, n, temps, ptrs);
    if (found.epoch != in.epoch) return InvokeMember(in, m, p, kind, ptrs);
    return InvokeFound(m, found, p, kind, ptrs);
}
[[gnu::noinline]] Variant InvokeMany(CodeRunner& r, Interp& in, const CodeExpr& n, Object* p, const MemberFound* c,
                                     InvokeKind kind) {
    return InvokeWith<kFrameArgs>(r, in, n, p, c, kind);
}
[[gnu::noinline]] Variant InvokeGeneral(CodeRunner& r, Interp& in, const CodeExpr& n, Object* p, const MemberFound* c,
                                        InvokeKind kind) {
    if (static_cast<size_t>(n.argCount) > kHeld) [[unlikely]]
        return InvokeMany(r, in, n, p, c, kind);
    return InvokeWith<kHeld>(r, in, n, p, c, kind);
}

// An argument of a dictionary's statement that is a name or a slot: read
// where it is, as the call would pass it by reference; a name that is no
// plain variable (which the call passes as it does) gives false.
[[gnu::always_inline]] inline bool VariableArg(CodeRunner& r, Interp& in, const CodeExpr& a, const Variant*& v) {
    v = PlainInPlace(r, in, a);
    return v || (a.kind != CodeExpr::Slot && a.kind != CodeExpr::Name);
}

// d.Add key, item and d.Remove key of a dictionary p (var the variable
// that holds it, where there is one) run as statements without the call's
// argument list: each argument read where it is, or evaluated in order (a
// key copied where the item's evaluation may change where it is), the
// dictionary held while they run code; false, with nothing done, where an
// argument is a name the call is to pass.
[[gnu::noinline]] bool DictionaryStatement(CodeRunner& r, Interp& in, const CodeExpr& n, const Variant* var, Object* p,
                                           int id) {
    const CodeExpr& a = ArgOf(n, 0);
    const Variant* key;
    if (!VariableArg(r, in, a, key)) return false;
    if (id == kDictionaryRemove) {
        if (key) {
            DictionaryRemove(*p, *key);
            return true;
        }
        Variant hold, t;
        if (var) hold = *var;
        DictionaryRemove(*p, a.fn(r, a, t));
        return true;
    }
    const CodeExpr& b = ArgOf(n, 1);
    const Variant* item;
    if (!VariableArg(r, in, b, item)) return false;
    if (key && item) {
        DictionaryAdd(*p, *key, *item);
        return true;
    }
    Variant hold, kt, it;
    if (var) hold = *var;
    if (!key) {
        const Variant& x = a.fn(r, a, kt);
        if (&x != &kt) kt = x;
        key = &kt;
    }
    if (!item) item = &b.fn(r, b, it);
    DictionaryAdd(*p, *key, *item);
    return true;
}

// A method or Property Get called so with more than kHeld arguments.
[[gnu::noinline]] Variant CallMany(CodeRunner& r, Interp& in, const CodeExpr& n, Proc* d, ClassInstance* ci) {
    if (n.lateBind) return CallInto<kAnyCount, true, kFrameArgs>(r, in, n, d, ci);
    return CallInto<kAnyCount, false, kFrameArgs>(r, in, n, d, ci);
}

// d, a method or Property Get of ci's class, called on ci with n's
// arguments straight into its frame (CallInto), the code made for n's
// count of arguments.
[[gnu::always_inline]] inline Variant CallMethod(CodeRunner& r, Interp& in, const CodeExpr& n, Proc* d,
                                                 ClassInstance* ci) {
    if (n.lateBind) [[unlikely]]
        return CallInto<kAnyCount, true>(r, in, n, d, ci);
    switch (n.argCount) {
    case 0: return CallInto<0, false>(r, in, n, d, ci);
    case 1: return CallInto<1, false>(r, in, n, d, ci);
    case 2: return CallInto<2, false>(r, in, n, d, ci);
    default: return CallInto<kAnyCount, false>(r, in, n, d, ci);
    }
}

// The object n's member is called on where finding it runs no code: a
// variable's read in place (ObjectVar, in var), or for Me the running
// call's instance (held by that call); else null.
[[gnu::always_inline]] inline Object* SiteObject(CodeRunner& r, Interp& in, const CodeExpr& n, const Variant*& var) {
    if ((var = ObjectVar(r, in, n))) return var->object();
    return n.slot == kMeTarget ? in.frame->me : nullptr;
}

// The member site n is bound to (BindSite) called as kind on p, an object
// of its class: nothing else to find, the object held while a call runs.
[[gnu::always_inline]] inline Variant BoundInvoke(CodeRunner& r, Interp& in, const CodeExpr& n, Object* p,
                                                  InvokeKind kind) {
    Proc* d = n.proc;
    if (!d) return BoundField(n, p);
    if (const InlineBody& b = BoundBody(d); b.kind != InlineBody::None && static_cast<size_t>(n.argCount) <= kHeld)
        [[unlikely]] {
        Variant v;
        if (CallInPlace(r, in, n, b, p, kind, v)) return v;
    }
    Ref<Object> hold(p);
    return CallMethod(r, in, n, d, static_cast<ClassInstance*>(p));
}

// The member of n called as kind (Get for a value, Method for a statement).
Variant Invoke(CodeRunner& r, const CodeExpr& n, InvokeKind kind) {
    Interp& in = RunnerInterp(r);
    const Variant* var = ObjectVar(r, in, n);
    Object* site;
    if (var) [[likely]] {
        site = var->object();
        if (Bound(in, n, site)) return BoundInvoke(r, in, n, site, kind);
    } else if ((site = n.slot == kMeTarget ? in.frame->me : nullptr) && Bound(in, n, site)) {
        return BoundInvoke(r, in, n, site, kind);
    }
    auto& m = static_cast<MemberExpr&>(*n.tree);
    Variant keep;
    Object* p = site ? site : Target(r, in, n, keep);
    const MemberFound* c = FindMember(in, m, p);
    if (c && c->kind == &kDictionaryKind && n.argCount == 1 && kind == InvokeKind::Get) {
        const CodeExpr& a = ArgOf(n, 0);
        if (c->id == kDictionaryItem) {
            // A dictionary's Item, its key read in place (a missing key added).
            if (const Variant* key = PlainInPlace(r, in, a)) return DictionaryItem(*p, *key);
        } else if (c->id == kDictionaryExists) {
            // A dictionary's Exists, its key read in place.
            if (const Variant* key = PlainInPlace(r, in, a)) return Variant::Bool(DictionaryHas(*p, *key));
            if (var) keep = *var;
            Variant t;
            return Variant::Bool(DictionaryHas(*p, a.fn(r, a, t)));
        }
    }
    if (c && c->kind == &kDictionaryKind && kind == InvokeKind::Method &&
        ((c->id == kDictionaryAdd && n.argCount == 2) || (c->id == kDictionaryRemove && n.argCount == 1)))
        if (DictionaryStatement(r, in, n, var, p, c->id)) return {};
    if (c && c->cls) {
        if (n.argCount == 0)
            if (const Variant* f = FieldFound(in, *c, p)) {
                if (site) BindIf(in, n, *c, nullptr);
                return *f;
            }
        if (Proc* d = DirectFound(in, *c, p); d && d->Takes(static_cast<size_t>(n.argCount))) {
            if (site) BindIf(in, n, *c, d);
            if (static_cast<size_t>(n.argCount) <= kHeld) {
                Variant v;
                if (CallInPlace(r, in, n, InlinedBody(*c, d), p, kind, v)) return v;
            }
            // Held while its arguments are evaluated and the call runs.
            if (var) keep = *var;
            return CallMethod(r, in, n, d, static_cast<ClassInstance*>(p));
        }
    }
    // Held from here while the call runs.
    if (var) keep = *var;
    return InvokeGeneral(r, in, n, p, c, kind);
}

const Variant& MemberValue(CodeRunner& r, const CodeExpr& n, Variant& tmp) {
    tmp = Invoke(r, n, InvokeKind::Get);
    return tmp;
}

// o.Name read without arguments: where it is a field of a script class's
// instance that a call from here reaches, the field itself, read where it
// is (no copy); the site meeting anything else (a method, a property,
// another kind of object, Nothing) reads its members by MemberValue from
// then on.
[[gnu::noinline]] const Variant& FieldValueOther(CodeRunner& r, const CodeExpr& n, Variant& tmp) {
    Interp& in = RunnerInterp(r);
    if (const Variant* f = FieldOf<true>(r, in, n)) return *f;
    // (the node is the body's own; a site bound to a Property Get that
    // gives a field gives it again where it next holds a value of its kind)
    if (!GetsField(n) || n.stamp != in.epoch) const_cast<CodeExpr&>(n).fn = MemberValue;
    return MemberValue(r, n, tmp);
}

const Variant& FieldValue(CodeRunner& r, const CodeExpr& n, Variant& tmp) {
    // The commonest, an object of a slot or a name of the class the site
    // is bound to, here (so that this part saves few registers), the rest
    // FieldValueOther's.
    Interp& in = RunnerInterp(r);
    if (Object* p = BoundObject(r, in, n)) {
        if (!n.proc) return BoundField(n, p);
        if (GetsField(n))
            if (const Variant* f = GotField(in, n, p)) return *f;
    }
    return FieldValueOther(r, n, tmp);
}

} // namespace

const Variant* FieldInPlace(CodeRunner& r, const CodeExpr& n) {
    return n.fn == FieldValue ? FieldOf<true>(r, RunnerInterp(r), n) : nullptr;
}

namespace {

// Whether the arguments of n that call names still call what their nodes
// call as values: a built-in (its name meaning it), a script procedure or
// a member of the running call's instance's class (an element of an
// array, passed by reference, or an object's default member is the
// tree's call).
[[gnu::noinline]] bool NamesStillCall(Interp& in, const CodeExpr& n) {
    for (size_t i = 0; i < static_cast<size_t>(n.argCount); ++i) {
        const CodeExpr& a = ArgOf(n, i);
        if (a.kind == CodeExpr::Builtin && !StillBuiltin(in, a)) return false;
        if (a.kind != CodeExpr::Call) continue;
        if (!in.Holds(a.stamp)) NameNodeVar(in, a);
        if (a.nameKind != NameKind::GlobalProc && a.nameKind != NameKind::Member) return false;
    }
    return true;
}

// A member call among whose arguments are calls of names
// (CodeExpr::procArgs): the call as the tree makes it (node b) where one
// no longer calls what its node calls.
const Variant& MemberCallsValue(CodeRunner& r, const CodeExpr& n, Variant& tmp) {
    if (!NamesStillCall(RunnerInterp(r), n)) [[unlikely]]
        return n.pb->fn(r, *n.pb, tmp);
    tmp = Invoke(r, n, InvokeKind::Get);
    return tmp;
}

// A member read as a number where reading it runs no code: a dictionary's
// Exists, a public field, an inline Property Get or Function, each with
// the object and the arguments read in place; none (nothing done) for
// every other, which the node's value then reads.
FastR MemberNumber(CodeRunner& r, const CodeExpr& n);

// The same for a site whose name a dictionary found to be Exists: a
// dictionary's member of that name is always Exists, so the object's kind
// alone tells it is; any other object takes MemberNumber.
[[gnu::noinline]] FastR ExistsOther(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    if (const Variant* var = ObjectVar(r, in, n); var && var->object()->MemberKind() == &kDictionaryKind)
        if (const Variant* key = PlainInPlace(r, in, ArgOf(n, 0)))
            return {DictionaryHas(*var->object(), *key) ? 1 : 0, vbBoolean};
    return MemberNumber(r, n);
}

// d.Exists(key) and d(key) as numbers where neither the key found last
// nor the text index finds key.
[[gnu::noinline]] FastR ExistsHashed(Object& d, const Variant& key) {
    return {DictionaryHasHashed(d, key) ? 1 : 0, vbBoolean};
}
[[gnu::noinline]] FastR ItemHashedNumber(Object& d, const Variant& key) {
    return NumberOf(DictionaryItemHashed(d, key));
}

// The dictionary held by the variable x's node bound now, else null.
[[gnu::always_inline]] inline DictionaryBase* BoundDictionary(const Interp& in, const CodeExpr& x) {
    if (!in.Holds(x.stamp) || !x.var) return nullptr;
    Object* p = x.var->object();
    return p && IsDictionary(*p) ? static_cast<DictionaryBase*>(p) : nullptr;
}

// The variable of a key node a, a name (as the sites whose number paths
// read it by this are), where it is bound now, else null.
[[gnu::always_inline]] inline const Variant* BoundKey(const Interp& in, const CodeExpr& a) {
    return in.Holds(a.stamp) ? a.var : nullptr;
}

// Whether a d.Exists(k) or d.Item(k) site is of two names (d and k), which
// ExistsNumber and ItemNumber read without looking at their nodes' kinds.
bool OfTwoNames(const CodeExpr& n) {
    return n.pa && n.pa->kind == CodeExpr::Name && ArgOf(n, 0).kind == CodeExpr::Name;
}

FastR ExistsNumber(CodeRunner& r, const CodeExpr& n) {
    // The common d.Exists(k) of two names (the site's number path where it
    // is of them, OfTwoNames), k a copy of a key's text: found with no
    // call, the rest (kept apart so that this part saves nothing)
    // ExistsOther's.
    const Interp& in = RunnerInterp(r);
    if (DictionaryBase* d = BoundDictionary(in, *n.pa))
        if (const Variant* key = BoundKey(in, ArgOf(n, 0))) {
            if (d->SharedPlace(*key) != DictionaryBase::kNone) return {1, vbBoolean};
            return ExistsHashed(*d, *key);
        }
    return ExistsOther(r, n);
}

// The same for a site whose name a dictionary found to be Item (its item
// read, a missing key added, as the call would).
[[gnu::noinline]] FastR ItemOther(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    if (const Variant* var = ObjectVar(r, in, n); var && var->object()->MemberKind() == &kDictionaryKind)
        if (const Variant* key = PlainInPlace(r, in, ArgOf(n, 0)))
            return NumberOf(DictionaryItem(*var->object(), *key));
    return MemberNumber(r, n);
}

FastR ItemNumber(CodeRunner& r, const CodeExpr& n) {
    // d.Item(k) of two names as ExistsNumber reads them.
    const Interp& in = RunnerInterp(r);
    if (DictionaryBase* d = BoundDictionary(in, *n.pa))
        if (const Variant* key = BoundKey(in, ArgOf(n, 0))) {
            if (size_t i = d->SharedPlace(*key); i != DictionaryBase::kNone) return NumberOf(d->ValueAt(i));
            return ItemHashedNumber(*d, *key);
        }
    return ItemOther(r, n);
}

// d.Count of a name d as a number: the count where d holds a dictionary
// bound now, else MemberNumber's.
FastR CountNumber(CodeRunner& r, const CodeExpr& n) {
    if (const DictionaryBase* d = BoundDictionary(RunnerInterp(r), *n.pa)) return {DictionaryCount(*d), vbLong};
    return MemberNumber(r, n);
}

// MemberNumber of p (read in place) of a kind other than a script class:
// a dictionary's Count, Exists or Item.
[[gnu::noinline]] FastR MemberNumberOther(CodeRunner& r, Interp& in, const CodeExpr& n, Object* p,
                                          const MemberFound* c) {
    if (c && c->kind == &kDictionaryKind && c->id == kDictionaryCount && n.argCount == 0) {
        // The site's number path from here on where it reads a name.
        if (n.pa && n.pa->kind == CodeExpr::Name) const_cast<CodeExpr&>(n).ifn = CountNumber;
        return {DictionaryCount(*p), vbLong};
    }
    if (!c || c->kind != &kDictionaryKind || (c->id != kDictionaryExists && c->id != kDictionaryItem) ||
        n.argCount != 1)
        return {0, 0};
    const Variant* key = PlainInPlace(r, in, ArgOf(n, 0));
    if (!key) return {0, 0};
    // The site's number path from here on (the node is the body's own).
    const bool names = OfTwoNames(n);
    const_cast<CodeExpr&>(n).ifn =
        c->id == kDictionaryItem ? (names ? ItemNumber : ItemOther) : (names ? ExistsNumber : ExistsOther);
    // An item that is no number: reading it again (the node's value)
    // finds what this read found, or added.
    if (c->id == kDictionaryItem) return NumberOf(DictionaryItem(*p, *key));
    return {DictionaryHas(*p, *key) ? 1 : 0, vbBoolean};
}

// Whether a site bound to its object's class reads the bound field as its
// number: a public field's site, or one of a Property Get that gives a
// field that is no object, with room for its call.
[[gnu::always_inline]] inline bool ReadsNumberField(Interp& in, const CodeExpr& n) {
    return !n.proc || (n.fieldProc == CodeExpr::kGetField && in.CallRoom());
}

// The same at a site that met a public field (or a Property Get that gives
// one), where the object is read otherwise or the site is bound to no field
// of its class: the field's number where the object's kind has a public
// field of the name again (or is the class of that Property Get, with room
// for its call); anything else MemberNumber's.
[[gnu::noinline]] FastR PublicFieldOther(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    if (const Variant* var = ObjectVar(r, in, n)) {
        auto* ci = static_cast<ClassInstance*>(var->object());
        if (Bound(in, n, ci) && ReadsNumberField(in, n)) return NumberOf(BoundField(n, ci));
        const MemberFound* c = FindMember(in, static_cast<MemberExpr&>(*n.tree), ci);
        if (c && c->cls && c->slot.field >= 0 && c->slot.fieldPublic && ci->Alive())
            return NumberOf(ci->fields[static_cast<size_t>(c->slot.field)]);
    }
    return MemberNumber(r, n);
}

// A site that met a public field or a Property Get that gives one
// (kGetField): the bound field's number where the object is a slot's or a
// name's bound now (one function that saves few registers; a Property Get
// with room for its call), anything else PublicFieldOther's.
FastR FieldNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    if (Object* p = BoundObject(r, in, n); p && ReadsNumberField(in, n)) return NumberOf(BoundField(n, p));
    return PublicFieldOther(r, n);
}

// The number an inline Value body b of ci's class computes with n's
// arguments read in place; none where the call runs.
[[gnu::always_inline]] inline FastR InlineNumber(CodeRunner& r, Interp& in, const CodeExpr& n, const InlineBody& b,
                                                 const ClassInstance& ci) {
    const Variant* args[kHeld];
    if (b.kind != InlineBody::Value || static_cast<size_t>(n.argCount) > kHeld || !ArgsInPlace(r, in, n, args) ||
        !in.CallRoom())
        return {0, 0};
    const InlineBody::Step& st = b.steps[0];
    const Variant& x = OperandOf(st.a, ci, args);
    return st.binary ? StepNumber(st, x, OperandOf(st.b, ci, args)) : NumberOf(x);
}

FastR MemberNumber(CodeRunner& r, const CodeExpr& n) {
    // A script class's member here, the rest apart (so that this part
    // saves fewer registers).
    Interp& in = RunnerInterp(r);
    const Variant* var;
    Object* p = SiteObject(r, in, n, var);
    if (!p) return {0, 0};
    const InlineBody* b;
    if (Bound(in, n, p)) {
        if (!n.proc) return NumberOf(BoundField(n, p));
        b = &BoundBody(n.proc);
    } else {
        const MemberFound* c = FindMember(in, static_cast<MemberExpr&>(*n.tree), p);
        if (!c || !c->cls) return MemberNumberOther(r, in, n, p, c);
        if (static_cast<size_t>(n.argCount) > kHeld) return {0, 0};
        if (n.argCount == 0)
            if (const Variant* f = FieldFound(in, *c, p)) {
                // The site's number path from here on (the node is the
                // body's own; FieldNumber reads the object's node).
                if (c->slot.fieldPublic && var) const_cast<CodeExpr&>(n).ifn = FieldNumber;
                BindIf(in, n, *c, nullptr);
                return NumberOf(*f);
            }
        Proc* found = DirectFound(in, *c, p);
        if (!found || !found->Takes(static_cast<size_t>(n.argCount))) return {0, 0};
        b = &InlinedBody(*c, found);
        BindIf(in, n, *c, found);
        // (a Property Get that gives a field of the object of a slot or a
        // name, which FieldNumber reads: read as one from here on)
        if (n.pa && (n.pa->kind == CodeExpr::Slot || n.pa->kind == CodeExpr::Name) && Bound(in, n, p) &&
            n.fieldProc == CodeExpr::kGetField)
            const_cast<CodeExpr&>(n).ifn = FieldNumber;
    }
    return InlineNumber(r, in, n, *b, *static_cast<const ClassInstance*>(p));
}

} // namespace

FastR OwnCallNumber(CodeRunner& r, const CodeExpr& n, Proc* p, ClassInstance& me) {
    return InlineNumber(r, RunnerInterp(r), n, OwnInline(*CodeOf(*p), *p), me);
}

namespace {

// x's number where its number path gives one (as the body's own
// operations try it), none otherwise.
[[gnu::always_inline]] inline FastR ValueNumber(CodeRunner& r, const CodeExpr& x) {
    if (!x.ifn || x.misses >= kNumberMisses) return {0, 0};
    FastR f = x.ifn(r, x);
    if (!f.t) ++x.misses;
    return f;
}

// The Property Let (or Set) a store to the member c found for p's kind
// calls, as ClassInstance::InvokeSlot finds it; null where the store takes
// InvokeSlot (a field, a member it cannot call).
[[gnu::always_inline]] inline Proc* SetterFound(Interp& in, const MemberFound& c, Object* p, bool isSet) {
    const ClassMember* m = CallableMember(in, c, p);
    if (!m) return nullptr;
    return isSet ? m->set : m->let;
}

// o.Name(args) = v: the arguments (at most N) as the tree passes them to a
// member, then the value, to the member c found (null: none kept) of p,
// which the caller holds.
template <size_t N>
[[gnu::noinline]] void StoreWithArgs(CodeRunner& r, Interp& in, const CodeExpr& n, Object* p, const MemberFound* c,
                                     InvokeKind kind, Variant& v) {
    auto& m = static_cast<MemberExpr&>(*n.tree);
    InPlaceVariants<N> temps;
    ArgList ptrs;
    // Kept: the arguments may find the member again for another kind here.
    const MemberFound found = c ? *c : MemberFound{};
    ArgsOf(r, in, n, temps, ptrs);
    ptrs.push_back(&v);
    if (!c || found.epoch != in.epoch)
        InvokeMember(in, m, p, kind, ptrs);
    else
        InvokeFound(m, found, p, kind, ptrs);
}

// Set o.Name = x of a field of a script class's instance that a call from
// here reaches, x an object evaluated already (where it is, or in v): the
// field written, the instance held while the field's old value ends where
// that may run code (as Store writes a field); false, with nothing done,
// for any other member.
[[gnu::always_inline]] inline bool SetField(CodeRunner& r, Interp& in, const CodeExpr& n, const Variant& x,
                                            Variant& v) {
    const Variant* var = nullptr;
    Variant* f = FieldOf<false>(r, in, n, &var);
    if (!f) return false;
    Ref<Object> hold;
    if ((f->IsObject() && f->object()) || f->IsArray()) hold = Ref<Object>(var->object());
    if (&x == &v)
        *f = std::move(v);
    else
        f->AssignObject(x);
    return true;
}

// v stored into f, a field of the object var holds (null: one held
// already), where that is a plain store: false, nothing done, where v is an
// object whose default value a Let stores (which may run code). The
// field's old value may run code as it ends (an object's Class_Terminate):
// the instance held in keep while it does.
[[gnu::always_inline]] inline bool StoreField(Variant& f, const Variant* var, Variant& keep, bool isSet, Variant& v) {
    if (!isSet && v.IsObject()) return false;
    if (var && (f.IsObject() || f.IsArray())) keep = *var;
    f = std::move(v);
    return true;
}

// v stored by setter, a Property Let or Set of one parameter of ci's class:
// computed in place where its body is an inline one, else with the value
// bound straight into its frame, ci held (var, where one holds it, copied
// into keep) while it runs.
[[gnu::always_inline]] inline void StoreBySetter(Interp& in, Proc* setter, ClassInstance* ci, const Variant* var,
                                                 Variant& keep, bool isSet, Variant& v) {
    const InlineBody& b = BoundBody(setter);
    const Variant* args[1] = {&v};
    if (isSet ? b.kind == InlineBody::SetStore && in.CallRoom() && SetStore(b, *ci, args)
              : b.kind == InlineBody::Store && in.CallRoom() && InlineStore(b, *ci, args))
        return;
    if (var) keep = *var;
    RunSetter(in, setter, ci, *CodeOf(*setter), std::move(v));
}

// o.Name = v, Let or Set: the value first, then the object, as the tree
// (out of line: RunMemberOp, which calls it, stays small).
[[gnu::noinline]] void Store(CodeRunner& r, const CodeOp& op) {
    const CodeExpr& n = *op.px;
    Interp& in = RunnerInterp(r);
    bool isSet = static_cast<AssignStmt&>(*op.stmt).isSet;
    Variant v;
    if (isSet) {
        const Variant& x = n.pb->fn(r, *n.pb, v);
        if (!x.IsObject()) Raise(424);
        if (n.argCount == 0 && SetField(r, in, n, x, v)) return;
        if (&x != &v) v = x;
    } else if (FastR f = ValueNumber(r, *n.pb); f.t) {
        // A number into the site's field where its old value ends without
        // running code (no object or array), written where it is: a public
        // field's, or the field a Property Let stores its value into (with
        // room for its call). (a site bound to any other Property Let has
        // a proc: that store goes on below)
        if (const Variant* var = !n.proc || n.fieldProc == CodeExpr::kLetField ? ObjectVar(r, in, n) : nullptr;
            var && Bound(in, n, var->object()) && (!n.proc || in.CallRoom()))
            if (Variant& fld = BoundField(n, var->object()); !fld.IsObject() && !fld.IsArray()) {
                fld = Variant::OfWord(static_cast<VarType>(f.t), f.v);
                return;
            }
        v = Variant::OfWord(static_cast<VarType>(f.t), f.v);
    } else if (const Variant& x = n.pb->fn(r, *n.pb, v); &x != &v) {
        v = x;
    }
    Variant keep;
    const Variant* var = ObjectVar(r, in, n);
    Object* p = var ? var->object() : Target(r, in, n, keep);
    // The site's public field or Property Let or Set (BindSite) where the
    // object is of its class.
    if (var && Bound(in, n, p)) {
        if (!n.proc) {
            if (StoreField(BoundField(n, p), var, keep, isSet, v)) return;
        } else {
            StoreBySetter(in, n.proc, static_cast<ClassInstance*>(p), var, keep, isSet, v);
            return;
        }
    }
    auto& m = static_cast<MemberExpr&>(*n.tree);
    const MemberFound* c = FindMember(in, m, p);
    if (n.argCount > 0) [[unlikely]] {
        if (c && c->kind == &kDictionaryKind && c->id == kDictionaryItem && !isSet && DictionaryStore(r, n, *p, v))
            return;
        // Held from here while the arguments are read and the store runs.
        if (var) keep = *var;
        const InvokeKind kind = isSet ? InvokeKind::Set : InvokeKind::Let;
        if (static_cast<size_t>(n.argCount) > kHeld)
            StoreWithArgs<kFrameArgs>(r, in, n, p, c, kind, v);
        else
            StoreWithArgs<kHeld>(r, in, n, p, c, kind, v);
        return;
    }
    if (c && c->cls) {
        if (Variant* f = FieldFound(in, *c, p)) {
            if (var) BindIf(in, n, *c, nullptr);
            if (StoreField(*f, var, keep, isSet, v)) return;
        } else if (Proc* setter = SetterFound(in, *c, p, isSet); setter && setter->params.size() == 1) {
            if (var) BindIf(in, n, *c, setter);
            StoreBySetter(in, setter, static_cast<ClassInstance*>(p), var, keep, isSet, v);
            return;
        }
    }
    // Held from here while the store runs.
    if (var) keep = *var;
    ArgList args{&v};
    if (!c) {
        InvokeMember(in, m, p, isSet ? InvokeKind::Set : InvokeKind::Let, args);
        return;
    }
    InvokeFound(m, *c, p, isSet ? InvokeKind::Set : InvokeKind::Let, args);
}

// A built-in call with its arguments read where they are (built-ins never
// write through them); a name that is no longer the built-in (a procedure
// of that name defined since) the tree's way. An argument whose value is
// in place is copied where a later one may run code that frees it. A
// Builtin node's pb is the body's first node, its iv the last argument
// that may run code, its it 1 where the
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
        const CodeExpr& a = *n.argp[i];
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
    if (!StillBuiltin(in, n)) {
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

// A built-in with a number path (TextBuiltinFor): its number where that
// gives one, as a value wanted (a text joined, an argument) takes it,
// until the path has given up too often; else the call.
template <size_t N>
const Variant& NumberFirst(CodeRunner& r, const CodeExpr& n, Variant& tmp) {
    if (FastR f = ValueNumber(r, n); f.t) {
        tmp = Variant::OfWord(static_cast<VarType>(f.t), f.v);
        return tmp;
    }
    return BuiltinValue<N>(r, n, tmp);
}

// Mid(s, start[, length]), Left(s, length), Right(s, length): the part of
// a text read in place (TextPart) made here, one byte in the shared block
// for it, until that has given up too often; any other value, or an error
// to raise, the built-in's way.
template <Cut C, size_t N>
const Variant& PartValue(CodeRunner& r, const CodeExpr& n, Variant& tmp) {
    if (n.misses < kNumberMisses) {
        if (std::string_view part; TextPart<C>(r, RunnerInterp(r), n, part)) {
            if (part.size() == 1)
                tmp = Variant::OneByte(static_cast<unsigned char>(part[0]));
            else
                tmp = Variant::String(part);
            return tmp;
        }
        ++n.misses;
    }
    return BuiltinValue<N>(r, n, tmp);
}

// The PartValue of a Builtin node b calls: Mid from numbers that have number
// paths (MidOfNumbersNode), Left or Right of a text read in place and a
// length whose number path reads slots, names and literals only; null for
// any other.
CodeExpr::Fn PartOf(const CodeExpr& n, const Builtin* b) {
    if (MidOfNumbersNode(n)) return n.argCount == 2 ? PartValue<Cut::Mid, 2> : PartValue<Cut::Mid, 3>;
    static const Builtin* const kLeft = FindBuiltin("left");
    static const Builtin* const kRight = FindBuiltin("right");
    auto read = [](const CodeExpr& x) {
        return x.kind == CodeExpr::Slot || x.kind == CodeExpr::Name || x.kind == CodeExpr::Lit;
    };
    if (!b || n.argCount != 2 || !read(*n.argp[0])) return nullptr;
    const CodeExpr& k = *n.argp[1];
    if (!k.ifn || !(read(k) || (k.kind == CodeExpr::Bin && read(*k.pa) && read(*k.pb)))) return nullptr;
    if (b->fn == kLeft->fn) return PartValue<Cut::Left, 2>;
    if (b->fn == kRight->fn) return PartValue<Cut::Right, 2>;
    return nullptr;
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
    if (n.argCount == 1 && obj.object() && IsDictionary(*obj.object())) {
        // A dictionary's item, its key read in place (the dictionary held
        // where reading the key runs code).
        const CodeExpr& a = ArgOf(n, 0);
        if (const Variant* key = PlainInPlace(r, in, a)) {
            tmp = DictionaryItem(*obj.object(), *key);
            return tmp;
        }
        Variant o = obj, t;
        tmp = DictionaryItem(*o.object(), a.fn(r, a, t));
        return tmp;
    }
    Variant o = obj; // held while its member runs
    InPlaceVariants<kHeld> temps;
    ArgList ptrs;
    ArgsOf(r, in, n, temps, ptrs);
    tmp = IndexValue(o, ptrs, static_cast<IdentExpr&>(*static_cast<CallExpr&>(*n.tree).target).name);
    return tmp;
}

namespace {

// The number path of a d(k) site (a name's one element read as a number)
// that met a dictionary: while the name holds one, its item with the key
// read in place, in one step; anything else as the site read it before.
[[gnu::noinline]] FastR DictionaryElementOther(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    const Variant* v = in.Holds(n.stamp) ? n.var : NameNodeVar(in, n);
    if (v && v->IsObject() && v->object() && IsDictionary(*v->object()))
        if (const Variant* key = PlainInPlace(r, in, ArgOf(n, 0))) return NumberOf(DictionaryItem(*v->object(), *key));
    return NameElementNumber(r, n);
}

FastR DictionaryElementNumber(CodeRunner& r, const CodeExpr& n) {
    // The common d(k) of two names (the site's number path where k is a
    // name), k the key found last or a copy of a key's text: its item with
    // no call, the rest DictionaryElementOther's.
    const Interp& in = RunnerInterp(r);
    if (DictionaryBase* d = BoundDictionary(in, n))
        if (const Variant* key = BoundKey(in, ArgOf(n, 0))) {
            if (size_t i = d->SharedPlace(*key); i != DictionaryBase::kNone) return NumberOf(d->ValueAt(i));
            return ItemHashedNumber(*d, *key);
        }
    return DictionaryElementOther(r, n);
}

} // namespace

FastR DefaultMemberNumber(CodeRunner& r, const CodeExpr& n, const Variant& obj) {
    // A dictionary's item with its key read in place: reading it again (where
    // it is no number) finds what this read found, or added.
    if (n.argCount != 1 || !obj.object() || !IsDictionary(*obj.object())) return {0, 0};
    const Variant* key = PlainInPlace(r, RunnerInterp(r), ArgOf(n, 0));
    if (!key) return {0, 0};
    // The site's number path from here on (the node is the body's own).
    const_cast<CodeExpr&>(n).ifn =
        ArgOf(n, 0).kind == CodeExpr::Name ? DictionaryElementNumber : DictionaryElementOther;
    return NumberOf(DictionaryItem(*obj.object(), *key));
}

bool DictionaryStore(CodeRunner& r, const CodeExpr& n, Object& d, Variant& v) {
    if (n.argCount != 1 || v.IsObject() || !IsDictionary(d)) return false;
    const Variant* key = PlainInPlace(r, RunnerInterp(r), ArgOf(n, 0));
    if (!key) return false;
    DictionarySetItem(d, *key, std::move(v));
    return true;
}

void BindMemberNode(const ProcCode& code, CodeExpr& n) {
    if (n.kind == CodeExpr::Member) {
        n.fn = n.procArgs ? MemberCallsValue : n.argCount == 0 ? FieldValue : MemberValue;
        // Not for a store's target, whose value only the store reads.
        n.ifn = n.b < 0 ? MemberNumber : nullptr;
        return;
    }
    n.fn = BuiltinFor(n.argCount);
    if (TextBuiltinFor(n)) {
        switch (n.argCount) {
        case 1: n.fn = NumberFirst<1>; break;
        case 2: n.fn = NumberFirst<2>; break;
        case 3: n.fn = NumberFirst<3>; break;
        default: break;
        }
    }
    n.pb = code.exprs.data();
    // The last argument that may run code (the values before it read in
    // place are copied).
    n.iv = -1;
    for (int32_t i = 0; i < n.argCount; ++i)
        if (!n.argp[i]->plain) n.iv = i;
    auto& id = static_cast<IdentExpr&>(*static_cast<CallExpr&>(*n.tree).target);
    const Builtin* b = FindBuiltin(id.lower);
    n.it = b && !(b->flags & Builtin::kStatement) && n.argCount >= b->minArgs && n.argCount <= b->maxArgs;
    if (n.it)
        if (CodeExpr::Fn part = PartOf(n, b)) n.fn = part;
}

namespace {

// d.Add key, item and d.Remove key of a dictionary whose arguments are
// read in place, elements of arrays among them (which the call would pass
// by reference, and which neither member assigns): run with no call, true;
// false, with nothing done, for anything else.
[[gnu::noinline]] bool DictionaryCallOfElements(CodeRunner& r, const CodeExpr& n) {
    if (n.argCount != 1 && n.argCount != 2) return false;
    Interp& in = RunnerInterp(r);
    const Variant* var = ObjectVar(r, in, n);
    Object* p = var ? var->object() : nullptr;
    if (!p || !IsDictionary(*p)) return false;
    const MemberFound* c = FindMember(in, static_cast<MemberExpr&>(*n.tree), p);
    if (!c || c->kind != &kDictionaryKind || c->id != (n.argCount == 1 ? kDictionaryRemove : kDictionaryAdd))
        return false;
    const Variant* key = InPlace(r, in, ArgOf(n, 0));
    if (!key) return false;
    if (n.argCount == 1) {
        DictionaryRemove(*p, *key);
        return true;
    }
    const Variant* item = InPlace(r, in, ArgOf(n, 1));
    if (!item) return false;
    DictionaryAdd(*p, *key, *item);
    return true;
}

// A MemberCallNames op run as the tree runs its statement where a name
// called among its arguments no longer calls what its node calls
// (NamesStillCall), or as DictionaryCallOfElements runs it; false, with
// nothing done, where all still do.
[[gnu::noinline]] bool TreeCall(CodeRunner& r, const CodeOp& op) {
    Interp& in = RunnerInterp(r);
    if (NamesStillCall(in, *op.px)) return false;
    if (!DictionaryCallOfElements(r, *op.px)) op.stmt->Exec(in);
    return true;
}

} // namespace

namespace {

// A MemberStore op that is an update (CodeOp::update) run: as one where it
// can be, else the usual store.
[[gnu::noinline]] void UpdateOrStore(CodeRunner& r, const CodeOp& op) {
    if (!UpdateElement(r, op)) Store(r, op);
}

} // namespace

void RunMemberOp(CodeRunner& r, const CodeOp& op) {
    if (op.kind != CodeOp::MemberStore)
        Invoke(r, *op.px, InvokeKind::Method);
    else if (op.update) [[unlikely]]
        UpdateOrStore(r, op);
    else
        Store(r, op);
}

void RunMemberCallNames(CodeRunner& r, const CodeOp& op) {
    if (!TreeCall(r, op)) Invoke(r, *op.px, InvokeKind::Method);
}

} // namespace vbscript
