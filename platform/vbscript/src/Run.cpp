// The loop that runs a compiled body (Code.h).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Code.h"
#include "FastPath.h"
#include "LoopCode.h"
#include "Operators.h"

namespace vbscript {

namespace {

constexpr size_t kHeld = 4;

// The state of one For loop while it runs.
struct LoopState {
    Variant* var = nullptr; // the counter
    Variant end, inc;
    int64_t hi = 0, st = 0;
    bool isInt = false, wide = false, down = false;
};

// A Double in a FastR: its bits in v, type vbDouble.
[[gnu::always_inline]] inline FastR DoubleR(double d) {
    FastR r;
    std::memcpy(&r.v, &d, sizeof d);
    r.t = vbDouble;
    return r;
}
[[gnu::always_inline]] inline double DoubleOf(FastR r) {
    double d;
    std::memcpy(&d, &r.v, sizeof d);
    return d;
}

template <class T>
[[gnu::always_inline]] inline int Comparison(BinOp op, T x, T y) {
    switch (op) {
    case BinOp::Lt: return x < y;
    case BinOp::Gt: return x > y;
    case BinOp::Le: return x <= y;
    case BinOp::Ge: return x >= y;
    case BinOp::Eq: return x == y;
    case BinOp::Ne: return x != y;
    default: return -1;
    }
}

// A comparison of two numbers of the kinds computed in place: 1 or 0, or -1
// where the general rules decide.
[[gnu::always_inline]] inline int CompareInPlace(BinOp op, const Variant& a, const Variant& b) {
    if (IntLike(a.type()) && IntLike(b.type())) return Comparison(op, IntValue(a), IntValue(b));
    if (a.type() == vbDouble && b.type() == vbDouble) return Comparison(op, a.doubleValue(), b.doubleValue());
    return -1;
}

// One operator on two values: comparisons of two numbers of one kind, then
// the operators the tree computes in place, then the general rules.
Variant Apply(BinOp op, const Variant& a, const Variant& b) {
    int cmp = CompareInPlace(op, a, b);
    if (cmp >= 0) return Variant::Bool(cmp != 0);
    return ApplyBinary(op, a, b);
}

} // namespace

class CodeRunner {
public:
    CodeRunner(Interp& in, ProcCode& code) : in_(in), fr_(*in.frame), slots_(in.frame->slots), code_(code) {}

    void Run() {
        // The loops' states, made only for a body that has loops.
        std::unique_ptr<LoopState[]> states;
        if (code_.loops > 0) {
            states = std::make_unique<LoopState[]>(static_cast<size_t>(code_.loops));
            loops_ = states.get();
        }
        size_t pc = 0;
        for (;;) {
            try {
                Steps(pc);
                return;
            } catch (ScriptError& e) {
                const CodeOp& op = code_.ops[pc];
                if (e.line == 0) {
                    e.line = op.line;
                    e.column = op.col;
                }
                if (!fr_.resumeNext) throw;
                in_.err->Set(e);
                pc = static_cast<size_t>(op.resume);
            }
        }
    }

    Interp& in_;
    Frame& fr_;
    Variant** slots_;
    ProcCode& code_;
    LoopState* loops_ = nullptr;

    static const CodeExpr& Arg(const CodeExpr& n, size_t i) { return *n.argp[i]; }

    // The operations from pc on, until the body returns; pc is the one
    // running where an error leaves.
    [[gnu::always_inline]] void Steps(size_t& pc) {
        for (;;) {
            const CodeOp& op = code_.ops[pc];
            switch (op.kind) {
            case CodeOp::Stmt: {
                Flow f = op.stmt->Exec(in_);
                if (f == Flow::Normal) {
                    ++pc;
                    break;
                }
                int32_t to = f == Flow::ExitFor ? op.exitFor : f == Flow::ExitDo ? op.exitDo : -1;
                if (to < 0) return;
                pc = static_cast<size_t>(to);
                break;
            }
            case CodeOp::Store:
                Store(op);
                ++pc;
                break;
            case CodeOp::Copy: {
                const Variant& v = *slots_[op.b];
                if (v.IsObject())
                    *slots_[op.slot] = ScalarOf(v);
                else
                    *slots_[op.slot] = v;
                ++pc;
                break;
            }
            case CodeOp::StoreName:
                StoreName(op);
                ++pc;
                break;
            case CodeOp::Jump: pc = static_cast<size_t>(op.target); break;
            case CodeOp::JumpIfNot: pc = Condition(*op.px) ? pc + 1 : static_cast<size_t>(op.target); break;
            case CodeOp::JumpIf: pc = Condition(*op.px) ? static_cast<size_t>(op.target) : pc + 1; break;
            case CodeOp::ForInit: pc = ForInit(op, pc); break;
            case CodeOp::ForCheck: pc = ForPast(op) ? static_cast<size_t>(op.target) : pc + 1; break;
            case CodeOp::ForStep: {
                // Stepped and checked at once (the check's error is the loop's, as the step's).
                ForStep(op);
                const CodeOp& check = code_.ops[static_cast<size_t>(op.target)];
                pc = ForPast(check) ? static_cast<size_t>(check.target) : static_cast<size_t>(op.target) + 1;
                break;
            }
            case CodeOp::Return: return;
            }
        }
    }

    [[gnu::always_inline]] void Store(const CodeOp& op) {
        const CodeExpr& x = *op.px;
        if (x.ifn) {
            FastR f = x.ifn(*this, x);
            if (f.t) {
                *slots_[op.slot] = IntVariant(f);
                return;
            }
        }
        Variant t;
        const Variant& v = x.fn(*this, x, t);
        Variant* dst = slots_[op.slot];
        if (v.IsObject())
            *dst = ScalarOf(v);
        else if (&v == &t)
            *dst = std::move(t);
        else
            *dst = v;
    }

    // A name assigned: a plain variable in place, anything else the tree's way.
    void StoreName(const CodeOp& op) {
        const CodeExpr& x = *op.px;
        auto& a = static_cast<AssignStmt&>(*op.stmt);
        auto& id = static_cast<IdentExpr&>(*a.target);
        Variant v;
        if (x.ifn) {
            FastR f = x.ifn(*this, x);
            if (f.t) {
                if (Variant* dst = PlainTarget(in_, id)) {
                    *dst = IntVariant(f);
                    return;
                }
                a.Store(in_, IntVariant(f));
                return;
            }
        }
        if (const Variant& r = x.fn(*this, x, v); &r != &v) v = r;
        if (!v.IsObject()) {
            if (Variant* dst = PlainTarget(in_, id)) {
                *dst = std::move(v);
                return;
            }
        }
        a.Store(in_, std::move(v));
    }

    [[gnu::always_inline]] bool Condition(const CodeExpr& x) {
        if (x.ifn) {
            FastR f = x.ifn(*this, x);
            if (f.t) return f.t == vbDouble ? DoubleOf(f) != 0 : f.v != 0;
        }
        Variant t;
        const Variant& c = x.fn(*this, x, t);
        return c.type() == vbBoolean ? c.boolValue() : Truthy(c);
    }

    static Variant IntVariant(FastR f) {
        if (f.t == vbBoolean) return Variant::Bool(f.v != 0);
        if (f.t == vbDouble) return Variant::Double(DoubleOf(f));
        return f.t == vbInteger ? Variant::Integer(static_cast<int16_t>(f.v))
                                : Variant::Long(static_cast<int32_t>(f.v));
    }

    size_t ForInit(const CodeOp& op, size_t pc);
    bool ForPast(const CodeOp& op);
    void ForStep(const CodeOp& op);
    Variant CallOf(const CodeExpr& n, Proc* p, ClassInstance* me);
    static Variant Called(Interp& in, Proc* p, ClassInstance* me, Frame& f, ProcCode& code);
};

namespace {
using Runner = CodeRunner;
} // namespace

size_t CodeRunner::ForInit(const CodeOp& op, size_t pc) {
    LoopState& s = loops_[op.loop];
    const auto& ex = code_.exprs;
    Variant t;
    const CodeExpr& from = ex[static_cast<size_t>(op.x)];
    Variant start = ToNumber(from.fn(*this, from, t));
    const CodeExpr& to = ex[static_cast<size_t>(op.b)];
    s.end = ToNumber(to.fn(*this, to, t));
    if (op.c >= 0) {
        const CodeExpr& step = ex[static_cast<size_t>(op.c)];
        s.inc = ToNumber(step.fn(*this, step, t));
    } else {
        s.inc = Variant::Integer(1);
    }
    Variant* var = op.slot >= 0 ? slots_[op.slot] : static_cast<ForStmt*>(op.stmt)->var->Address(in_, nullptr);
    if (!var) Raise(1040);
    s.var = var;
    *var = start;
    s.isInt = IntLike(start.type()) && IntLike(s.end.type()) && IntLike(s.inc.type());
    if (!s.isInt) {
        s.down = ToDouble(s.inc) < 0;
        return pc + 1;
    }
    s.hi = IntValue(s.end);
    s.st = IntValue(s.inc);
    s.wide = start.type() == vbLong || s.end.type() == vbLong || s.inc.type() == vbLong;
    switch (RunCompiled(in_, *static_cast<ForStmt*>(op.stmt), var, s.hi, s.st, s.wide)) {
    case LoopEnd::Done: return static_cast<size_t>(op.target);
    case LoopEnd::AfterBody: return static_cast<size_t>(op.alt);
    case LoopEnd::AsUsual: break;
    }
    return pc + 1;
}

[[gnu::always_inline]] inline bool CodeRunner::ForPast(const CodeOp& op) {
    const LoopState& s = loops_[op.loop];
    const Variant& cur = *s.var;
    if (s.isInt) {
        int64_t c = IntLike(cur.type()) ? IntValue(cur) : ToLong(cur);
        return s.st >= 0 ? c > s.hi : c < s.hi;
    }
    int c = Compare(cur, s.end);
    return s.down ? c < 0 : c > 0;
}

[[gnu::always_inline]] inline void CodeRunner::ForStep(const CodeOp& op) {
    const LoopState& s = loops_[op.loop];
    Variant& now = *s.var;
    if (!s.isInt || !IntLike(now.type())) {
        now = Binary(BinOp::Add, now, s.inc);
        return;
    }
    int64_t nx = IntValue(now) + s.st;
    if (!s.wide && nx >= -32768 && nx <= 32767)
        now = Variant::Integer(static_cast<int16_t>(nx));
    else if (nx >= INT32_MIN && nx <= INT32_MAX)
        now = Variant::Long(static_cast<int32_t>(nx));
    else
        Raise(6);
}

namespace {

// ----------------------------------------------------------- node values

const Variant& SlotValue(Runner& r, const CodeExpr& n, Variant&) { return *r.slots_[n.slot]; }
// A name: its variable where reading it runs no code, else as the tree reads it.
const Variant& NameValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    auto& id = static_cast<IdentExpr&>(*n.tree);
    if (const Variant* v = NameVar(r.in_, id)) return *v;
    return id.IdentExpr::EvalRef(r.in_, tmp);
}

const Variant& LitValue(Runner&, const CodeExpr& n, Variant&) { return *n.lit; }
const Variant& TreeValue(Runner& r, const CodeExpr& n, Variant& tmp) { return n.tree->EvalRef(r.in_, tmp); }

const Variant& BinValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    if (n.ifn) {
        FastR f = n.ifn(r, n);
        if (f.t) {
            tmp = Runner::IntVariant(f);
            return tmp;
        }
    }
    // The left operand is taken without a copy only where evaluating the
    // right one cannot change it.
    Variant ta, tb;
    const Variant* a = &n.pa->fn(r, *n.pa, ta);
    if (a != &ta && !n.pb->plain) {
        ta = *a;
        a = &ta;
    }
    const Variant& b = n.pb->fn(r, *n.pb, tb);
    tmp = n.op >= BinOp::Eq && n.op <= BinOp::Ge ? Apply(n.op, *a, b) : ApplyBinary(n.op, *a, b);
    return tmp;
}

const Variant& UnaryValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    Variant ta;
    const Variant& a = n.pa->fn(r, *n.pa, ta);
    tmp = n.kind == CodeExpr::Not ? Not(a) : Negate(a);
    return tmp;
}

// An element of the array in var, its indexes (n's arguments) read as values.
const Variant& ElementOf(Runner& r, const CodeExpr& n, const Variant* var, Variant& tmp) {
    int32_t at[3];
    const size_t count = static_cast<size_t>(n.argCount);
    for (size_t i = 0; i < count; ++i) {
        const CodeExpr& x = r.Arg(n, i);
        FastR f{0, 0};
        if (x.ifn) f = x.ifn(r, x);
        if (f.t == vbInteger || f.t == vbLong) {
            at[i] = static_cast<int32_t>(f.v);
            continue;
        }
        Variant t;
        const Variant& v = x.fn(r, x, t);
        at[i] = v.type() == vbLong ? v.longValue() : v.type() == vbInteger ? v.integerValue() : ToLong(v);
    }
    if (!var->IsArray()) {
        // Reading the indexes made the variable something else.
        Variant vals[3];
        ArgList ptrs;
        for (size_t i = 0; i < count; ++i) {
            vals[i] = Variant::Long(at[i]);
            ptrs.push_back(&vals[i]);
        }
        tmp = IndexValue(*var, ptrs, static_cast<IdentExpr&>(*static_cast<CallExpr*>(n.tree)->target).name);
        return tmp;
    }
    const Array& a = *var->array();
    if (count != a.count.size() || a.data.empty()) Raise(9);
    size_t off = 0, mul = 1;
    for (size_t d = 0; d < count; ++d) {
        int64_t i = static_cast<int64_t>(at[d]) - a.lbound[d];
        if (i < 0 || i >= a.count[d]) Raise(9);
        off += static_cast<size_t>(i) * mul;
        mul *= static_cast<size_t>(a.count[d]);
    }
    return a.data[off];
}

// An element of a local array; any other value of the variable the tree's
// own way.
const Variant& ElementValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    const Variant* var = r.slots_[n.slot];
    if (!var->IsArray()) return n.tree->EvalRef(r.in_, tmp);
    return ElementOf(r, n, var, tmp);
}

// An element of the array variable a name stands for, or a call of the
// procedure it stands for (where the tree does not compute it in place);
// anything else the name means, the tree's way.
const Variant& CallValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    auto& ce = static_cast<CallExpr&>(*n.tree);
    auto& id = static_cast<IdentExpr&>(*ce.target);
    NameKind k = r.in_.Resolve(id);
    if (k == NameKind::GlobalProc) {
        Proc* p = id.cacheProc;
        if (!LeafValue(*p) && static_cast<size_t>(n.argCount) == p->params.size()) {
            tmp = r.CallOf(n, p, nullptr);
            return tmp;
        }
    } else if ((k == NameKind::Global || k == NameKind::Implicit || k == NameKind::Field) && n.argCount >= 1 &&
               n.argCount <= 3) {
        // An element of an array variable.
        const Variant* var = NameVar(r.in_, id);
        if (var && var->IsArray()) return ElementOf(r, n, var, tmp);
    }
    tmp = ce.CallExpr::Eval(r.in_);
    return tmp;
}

// The function calling itself by its name.
const Variant& SelfCallValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    tmp = r.CallOf(n, r.fr_.proc, r.fr_.me);
    return tmp;
}

// ------------------------------------------------- Integer and Long values

[[gnu::always_inline]] inline FastR NumberOf(const Variant& v) {
    if (v.type() == vbInteger) return {v.integerValue(), vbInteger};
    if (v.type() == vbLong) return {v.longValue(), vbLong};
    if (v.type() == vbDouble) return DoubleR(v.doubleValue());
    return {0, 0};
}

FastR SlotInt(Runner& r, const CodeExpr& n) { return NumberOf(*r.slots_[n.slot]); }

FastR NameInt(Runner& r, const CodeExpr& n) {
    const Variant* v = NameVar(r.in_, static_cast<IdentExpr&>(*n.tree));
    return v ? NumberOf(*v) : FastR{0, 0};
}

FastR LitInt(Runner&, const CodeExpr& n) { return {n.iv, n.it}; }

// Integer when both operands were Integer and it fits, else Long; none
// where it is a Double.
[[gnu::always_inline]] inline FastR Fit(int64_t v, bool small) {
    if (small && v >= -32768 && v <= 32767) return {v, vbInteger};
    if (v >= INT32_MIN && v <= INT32_MAX) return {v, vbLong};
    return {0, 0};
}

// A Double with a Double, an Integer or a Long: a Double or a comparison; a
// result beyond the Double's range, a zero divisor and whole-number
// division take the general rules.
template <BinOp Op>
[[gnu::always_inline]] inline FastR DoubleOp(FastR a, FastR b) {
    double x = a.t == vbDouble ? DoubleOf(a) : static_cast<double>(a.v);
    double y = b.t == vbDouble ? DoubleOf(b) : static_cast<double>(b.v);
    double r;
    switch (Op) {
    case BinOp::Add: r = x + y; break;
    case BinOp::Sub: r = x - y; break;
    case BinOp::Mul: r = x * y; break;
    case BinOp::Div:
        if (y == 0) return {0, 0};
        r = x / y;
        break;
    case BinOp::Mod:
    case BinOp::IntDiv: return {0, 0};
    default: return {Comparison(Op, x, y), vbBoolean};
    }
    if (!std::isfinite(r)) return {0, 0};
    return DoubleR(r);
}

// Where an operand's number comes from: a slot or a literal read in place,
// any other node through its own ifn.
enum class Opd : uint8_t { Slot, Lit, Any };

template <Opd K>
[[gnu::always_inline]] inline FastR OperandNumber(Runner& r, const CodeExpr& n) {
    if constexpr (K == Opd::Slot)
        return NumberOf(*r.slots_[n.slot]);
    else if constexpr (K == Opd::Lit)
        return {n.iv, n.it};
    else
        return n.ifn(r, n);
}

template <BinOp Op, Opd A, Opd B>
FastR BinInt(Runner& r, const CodeExpr& n) {
    FastR x = OperandNumber<A>(r, *n.pa);
    if (!x.t) return x;
    FastR y = OperandNumber<B>(r, *n.pb);
    if (!y.t) return y;
    static_assert(vbInteger == 2 && vbLong == 3);
    if (((x.t | y.t) & ~1) != 2) {
        // Not both Integer or Long.
        if (x.t == vbBoolean || y.t == vbBoolean) return {0, 0};
        return DoubleOp<Op>(x, y);
    }
    bool small = x.t == vbInteger && y.t == vbInteger;
    switch (Op) {
    case BinOp::Add: return Fit(x.v + y.v, small);
    case BinOp::Sub: return Fit(x.v - y.v, small);
    case BinOp::Mul: return Fit(x.v * y.v, small);
    case BinOp::Mod:
        if (y.v == 0) return {0, 0};
        if (y.v == -1) return Fit(0, small);
        return Fit(static_cast<int32_t>(x.v) % static_cast<int32_t>(y.v), small);
    case BinOp::IntDiv:
        if (y.v == 0) return {0, 0};
        if (y.v == -1) return Fit(-x.v, small);
        return Fit(static_cast<int32_t>(x.v) / static_cast<int32_t>(y.v), small);
    case BinOp::Div:
        if (y.v == 0) return {0, 0};
        return DoubleR(static_cast<double>(x.v) / static_cast<double>(y.v));
    default: return {Comparison(Op, x.v, y.v), vbBoolean};
    }
}

Opd OperandKind(const CodeExpr& n) {
    if (n.kind == CodeExpr::Slot) return Opd::Slot;
    if (n.kind == CodeExpr::Lit) return Opd::Lit;
    return Opd::Any;
}

// The operator's ifn for its operands' kinds (a slot and a literal read in
// place, without a call of their own).
template <BinOp Op>
CodeExpr::IntFn BinIntOf(const CodeExpr& n) {
    static constexpr CodeExpr::IntFn kFns[3][3] = {
        {BinInt<Op, Opd::Slot, Opd::Slot>, BinInt<Op, Opd::Slot, Opd::Lit>, BinInt<Op, Opd::Slot, Opd::Any>},
        {BinInt<Op, Opd::Lit, Opd::Slot>, BinInt<Op, Opd::Lit, Opd::Lit>, BinInt<Op, Opd::Lit, Opd::Any>},
        {BinInt<Op, Opd::Any, Opd::Slot>, BinInt<Op, Opd::Any, Opd::Lit>, BinInt<Op, Opd::Any, Opd::Any>},
    };
    return kFns[static_cast<int>(OperandKind(*n.pa))][static_cast<int>(OperandKind(*n.pb))];
}

CodeExpr::IntFn BinIntFor(const CodeExpr& n) {
    switch (n.op) {
    case BinOp::Add: return BinIntOf<BinOp::Add>(n);
    case BinOp::Sub: return BinIntOf<BinOp::Sub>(n);
    case BinOp::Mul: return BinIntOf<BinOp::Mul>(n);
    case BinOp::Mod: return BinIntOf<BinOp::Mod>(n);
    case BinOp::IntDiv: return BinIntOf<BinOp::IntDiv>(n);
    case BinOp::Div: return BinIntOf<BinOp::Div>(n);
    case BinOp::Eq: return BinIntOf<BinOp::Eq>(n);
    case BinOp::Ne: return BinIntOf<BinOp::Ne>(n);
    case BinOp::Lt: return BinIntOf<BinOp::Lt>(n);
    case BinOp::Gt: return BinIntOf<BinOp::Gt>(n);
    case BinOp::Le: return BinIntOf<BinOp::Le>(n);
    case BinOp::Ge: return BinIntOf<BinOp::Ge>(n);
    default: return nullptr;
    }
}

} // namespace

// p's compiled body run in f, whose arguments are bound and which has room
// (Interp::RunFrame in one place); its value.
[[gnu::always_inline]] inline Variant CodeRunner::Called(Interp& in, Proc* p, ClassInstance* me, Frame& f,
                                                         ProcCode& code) {
    Ref<Object> keepMe(me);
    struct Entered {
        Interp& in;
        Frame* saved;
        ~Entered() {
            in.SwitchFrame(saved);
            --in.depth_;
        }
    } entered{in, in.frame};
    ++in.depth_;
    in.SwitchFrame(&f);
    if (code.tree)
        in.ExecBlock(p->body);
    else
        CodeRunner(in, code).Run();
    if (p->resultSlot >= 0) return std::move(f.own[static_cast<size_t>(p->resultSlot)]);
    return {};
}

// p called with the arguments of n, each evaluated straight into the new
// frame's slot or bound there by reference, as the tree binds them.
Variant CodeRunner::CallOf(const CodeExpr& n, Proc* p, ClassInstance* me) {
    ProcCode& code = *CodeOf(*p);
    InPlaceVariants<kHeld> held;
    CallFrame cf(in_, p, me, code.slots, code.params);
    Frame& f = cf.f;
    for (size_t i = 0; i < static_cast<size_t>(n.argCount); ++i) {
        const CodeExpr& a = Arg(n, i);
        Variant* v = nullptr;
        if (a.byRef) {
            if (a.kind == CodeExpr::Slot) {
                v = slots_[a.slot];
            } else {
                // The variable kept bound to the name, else as the tree finds it.
                auto& id = static_cast<IdentExpr&>(*a.tree);
                v = PlainTarget(in_, id);
                if (!v) v = id.IdentExpr::Address(in_, nullptr);
            }
        } else if (a.ifn) {
            FastR r = a.ifn(*this, a);
            if (r.t) {
                f.own[i] = IntVariant(r);
                continue; // a value of the call's own
            }
        }
        if (!v) {
            Variant t;
            const Variant& r = a.fn(*this, a, t);
            if (&r == &t)
                f.own[i] = std::move(t);
            else
                f.own[i] = r;
            v = &f.own[i];
        }
        BindFrameArg(f, ((code.byVal >> i) & 1) != 0, i, v, held);
    }
    if (!in_.CallRoom()) Raise(28);
    return Called(in_, p, me, f, code);
}

void BindNode(ProcCode&, CodeExpr& n) {
    switch (n.kind) {
    case CodeExpr::Slot:
        n.fn = SlotValue;
        n.ifn = SlotInt;
        break;
    case CodeExpr::Name:
        n.fn = NameValue;
        n.ifn = NameInt;
        break;
    case CodeExpr::Lit:
        n.fn = LitValue;
        if (FastR f = NumberOf(*n.lit); f.t) {
            n.iv = f.v;
            n.it = f.t;
            n.ifn = LitInt;
        }
        break;
    case CodeExpr::Bin:
        n.fn = BinValue;
        if (n.pa->ifn && n.pb->ifn) n.ifn = BinIntFor(n);
        break;
    case CodeExpr::Neg:
    case CodeExpr::Not: n.fn = UnaryValue; break;
    case CodeExpr::Elem: n.fn = ElementValue; break;
    case CodeExpr::Call: n.fn = CallValue; break;
    case CodeExpr::SelfCall: n.fn = SelfCallValue; break;
    case CodeExpr::Tree: n.fn = TreeValue; break;
    }
}

void RunCode(Interp& in, ProcCode& code) { CodeRunner(in, code).Run(); }

Variant RunCall(Interp& in, Proc* p, ClassInstance* me, Frame& f, ProcCode& code) {
    return CodeRunner::Called(in, p, me, f, code);
}

} // namespace vbscript
