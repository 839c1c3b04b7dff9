#include "Interp.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Text.h"
#include <vbrt/Error.h>

namespace vbscript {

namespace {

constexpr int kMaxDepth = 400;
constexpr size_t kFastArgs = 6;

// The lowest address of this thread's stack and how much of it to keep free
// at a procedure call or an Execute/Eval (half of it, at most 2 MB): room for
// the deepest statements and expressions the parser lets one text hold, and
// for the built-ins they call. low is 0 when unknown (no check then).
struct StackBounds {
    uintptr_t low = 0;
    uintptr_t reserve = 0;
};

const StackBounds& ThisThreadsStack() {
    static thread_local const StackBounds bounds = [] {
        StackBounds b;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return b;
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0 && size > 0) {
            b.low = reinterpret_cast<uintptr_t>(addr);
            b.reserve = std::min<uintptr_t>(size / 2, 2u << 20);
        }
        pthread_attr_destroy(&attr);
        return b;
    }();
    return bounds;
}

// Out of stack space (28) before the thread's stack runs out: the call depth
// alone does not bound it, as each call's statements and expressions, and
// Execute or Eval of text that runs itself again, take stack of their own.
void CheckStack() {
    const StackBounds& b = ThisThreadsStack();
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (b.low != 0 && here - b.low < b.reserve) Raise(28);
}

[[noreturn]] void RaiseNamed(int number, const std::string& name) {
    throw ScriptError(number, ErrorText(number) + ": '" + name + "'");
}

bool IsVarKind(NameKind k) {
    return k == NameKind::Local || k == NameKind::Implicit || k == NameKind::Field || k == NameKind::Global;
}

struct FrameGuard {
    Interp& in;
    Frame* saved;
    FrameGuard(Interp& i, Frame* f) : in(i), saved(i.frame) {
        in.frame = f;
        ++in.bindStamp;
    }
    ~FrameGuard() {
        in.frame = saved;
        ++in.bindStamp;
    }
};

} // namespace

// Reads an element of an array value (no copy of the array).
Variant IndexValue(const Variant& v, ArgList& args, const std::string& name) {
    if (v.IsArray()) {
        const Array& a = *v.array();
        return a.data[a.Offset(Indexes(args, args.size()))];
    }
    if (v.IsObject()) {
        if (!v.object()) Raise(91);
        return v.object()->Invoke(MemberName{"", ""}, InvokeKind::Get, args);
    }
    if (args.empty()) return v;
    RaiseNamed(13, name);
}

ArgHold::~ArgHold() {
    for (auto& a : keep) {
        --a->pins;
        --a->locks;
    }
}

// ------------------------------------------------------------ interpreter

Interp::Interp() : err(MakeRef<ErrObject>()), life(std::make_shared<int>(0)) {
    global.key = &global;
    frame = &global;
    errVar = Variant::Obj(err);
}

Interp::~Interp() { ClearState(); }

void Interp::ClearState() {
    // Variables first, so that Class_Terminate still finds its code.
    FrameGuard g(*this, &global);
    // The script's own variables go first, while the named objects are still
    // there for the Class_Terminate code that runs now.
    std::vector<Variant> doomed;
    for (auto& [k, v] : globals_)
        if (!v->isConst || !v->value.IsObject()) doomed.push_back(std::move(v->value));
    doomed.clear();
    for (auto& [k, v] : globals_) doomed.push_back(std::move(v->value));
    doomed.clear();
    globals_.clear();
    global.implicit.reset();
    global.resumeNext = false;
    global.with.clear();
    global.key = &global;
    life = std::make_shared<int>(0);
    procs_.clear();
    classes_.clear();
    units_.clear();
    err->Clear();
    ++epoch;
    ++bindStamp;
}

void Interp::Reset() {
    ClearState();
    frame = &global;
    ++bindStamp;
    for (auto& [n, o] : named_) {
        GlobalVar& g = DeclareGlobal(text::Lower(n));
        g.value = Variant::Obj(o);
        g.isConst = true;
    }
}

void Interp::AddNamedObject(const std::string& name, Ref<Object> obj) {
    named_.emplace_back(name, obj);
    GlobalVar& g = DeclareGlobal(text::Lower(name));
    g.value = Variant::Obj(obj);
    g.isConst = true;
}

void Interp::AddFunction(const std::string& name, std::function<Variant(ArgList&)> fn) {
    hostFns_[text::Lower(name)] = std::move(fn);
    ++epoch;
    ++bindStamp;
}

GlobalVar& Interp::DeclareGlobal(const std::string& lower) {
    auto& slot = globals_[lower];
    if (!slot) {
        slot = std::make_unique<GlobalVar>();
        ++epoch;
        ++bindStamp;
        ++bindStamp;
    }
    return *slot;
}

Variant* Interp::DeclareLocal(const std::string& lower) {
    if (frame == &global || !frame->proc) return &DeclareGlobal(lower).value;
    auto it = frame->proc->slotOf.find(lower);
    if (it != frame->proc->slotOf.end()) return frame->slots[it->second];
    // A name of the procedure's own text: its slot becomes the variable. Its
    // own uses of the name look at that slot first; uses in the text of an
    // Execute never keep a meaning of such a name (ResolveSlow).
    auto im = frame->proc->implicitOf.find(lower);
    if (im != frame->proc->implicitOf.end()) {
        frame->MakeLive(im->second);
        ++bindStamp;
        return frame->slots[static_cast<size_t>(im->second)];
    }
    if (!frame->implicit)
        frame->implicit = std::make_unique<std::unordered_map<std::string, std::unique_ptr<Variant>>>();
    auto& v = (*frame->implicit)[lower];
    if (!v) {
        v = std::make_unique<Variant>();
        frame->key = nullptr; // names may mean the new variable now
        ++epoch;
        ++bindStamp;
        ++bindStamp;
    }
    return v.get();
}

ClassDef* Interp::FindClass(const std::string& lower) const {
    auto it = classes_.find(lower);
    return it == classes_.end() ? nullptr : it->second;
}

void Interp::Load(std::unique_ptr<Unit> unit) {
    for (auto& c : unit->classes) classes_[c->lower] = c.get();
    for (auto& p : unit->procs) procs_[p->lower] = p.get();
    ++epoch;
    ++bindStamp;
    if (frame == &global || !frame->proc) {
        // The names exist from the start; each stays Empty until its Dim
        // runs (which makes the array of an array declaration).
        for (DimItem* d : unit->globalDims)
            if (!FindGlobal(d->lower)) DeclareGlobal(d->lower);
        for (ConstStmt::Item* c : unit->globalConsts) {
            if (c->value->kind != ExprKind::Literal || FindGlobal(c->lower)) continue;
            GlobalVar& g = DeclareGlobal(c->lower);
            g.value = static_cast<LiteralExpr&>(*c->value).value;
            g.isConst = true;
        }
    }
    Unit* u = unit.get();
    bool keep = !unit->procs.empty() || !unit->classes.empty();
    std::unique_ptr<Unit> temp;
    if (keep)
        units_.push_back(std::move(unit));
    else
        temp = std::move(unit);
    ExecBlock(u->main);
}

void Interp::RunGlobal(std::string_view code) {
    CheckStack();
    auto unit = ParseProgram(code);
    FrameGuard g(*this, &global);
    Load(std::move(unit));
}

Variant Interp::EvalGlobal(std::string_view expr) {
    CheckStack();
    ExprP e = ParseExpression(expr);
    FrameGuard g(*this, &global);
    return e->Eval(*this);
}

void Interp::ExecuteHere(std::string_view code) {
    CheckStack();
    auto unit = ParseProgram(code);
    Load(std::move(unit));
}

Variant Interp::EvalHere(std::string_view expr) {
    CheckStack();
    ExprP e = ParseExpression(expr);
    return e->Eval(*this);
}

Variant Interp::CallGlobalProc(const std::string& lower, ArgList& args) {
    auto it = procs_.find(lower);
    if (it == procs_.end()) RaiseNamed(13, lower);
    FrameGuard g(*this, &global);
    return CallProc(it->second, nullptr, args);
}

namespace {
// The statements of b in turn; an error is given the line of its statement
// and, under On Error Resume Next, set in Err and passed over.
[[gnu::always_inline]] inline Flow RunBlock(Interp& in, const Block& b) {
    for (const StmtP& s : b) {
        Flow f;
        try {
            f = s->Exec(in);
        } catch (ScriptError& e) {
            if (e.line == 0) {
                e.line = s->line;
                e.column = s->col;
            }
            if (in.frame->resumeNext) {
                in.err->Set(e);
                continue;
            }
            throw;
        }
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}
} // namespace

Flow Interp::ExecBlock(const Block& b) { return RunBlock(*this, b); }

Variant Interp::CallProc(Proc* p, ClassInstance* me, ArgList& args) {
    if (args.size() != p->params.size()) RaiseNamed(450, p->name);
    if (depth_ >= kMaxDepth) Raise(28);
    CheckStack();
    Frame f;
    f.key = p;
    f.proc = p;
    f.me = me;
    f.SetSlots(p->slotNames.size(), p->firstImplicit);
    for (size_t i = 0; i < p->params.size(); ++i) {
        if (p->params[i].byVal || args[i]->type() == vbError)
            f.own[i] = *args[i];
        else
            f.slots[i] = args[i];
    }
    Ref<Object> keepMe(me);
    ++depth_;
    FrameGuard g(*this, &f);
    struct DepthGuard {
        int& d;
        ~DepthGuard() { --d; }
    } dg{depth_};
    ExecBlock(p->body);
    if (p->resultSlot >= 0) return std::move(f.own[static_cast<size_t>(p->resultSlot)]);
    return {};
}

NameKind Interp::ResolveSlow(IdentExpr& id) {
    Frame* fr = frame;
    bool keep = true; // whether the meaning found may be kept
    const ClassDef* cls = fr->me ? fr->me->def : nullptr;
    if (fr->proc) {
        auto it = fr->proc->slotOf.find(id.lower);
        if (it != fr->proc->slotOf.end()) {
            id.cacheVar = fr->slots[static_cast<size_t>(it->second)];
            id.cacheEpoch = 0;
            return NameKind::Implicit;
        }
        auto pit = fr->proc->implicitOf.find(id.lower);
        if (pit != fr->proc->implicitOf.end()) {
            if (fr->IsLive(pit->second)) {
                id.cacheVar = fr->slots[static_cast<size_t>(pit->second)];
                id.cacheEpoch = 0;
                return NameKind::Implicit;
            }
            // A name that may become a variable of this call at any time:
            // only the procedure's own uses, which look at the slot first,
            // keep another meaning.
            if (id.owner != fr->proc) keep = false;
        }
        if (fr->implicit) {
            auto im = fr->implicit->find(id.lower);
            if (im != fr->implicit->end()) {
                id.cacheVar = im->second.get();
                id.cacheEpoch = 0;
                return NameKind::Implicit;
            }
        }
    }
    NameKind k = NameKind::Undefined;
    if (fr->me) {
        auto fit = cls->fieldIndex.find(id.lower);
        if (fit != cls->fieldIndex.end()) {
            k = NameKind::Field;
            id.cacheIndex = fit->second;
        } else {
            auto mit = cls->members.find(id.lower);
            if (mit != cls->members.end()) {
                k = NameKind::Member;
                id.cacheMember = &mit->second;
            }
        }
    }
    if (k == NameKind::Undefined) {
        if (GlobalVar* g = FindGlobal(id.lower)) {
            k = NameKind::Global;
            id.cacheVar = &g->value;
            id.cacheGlobal = g;
        } else if (auto pit = procs_.find(id.lower); pit != procs_.end()) {
            k = NameKind::GlobalProc;
            id.cacheProc = pit->second;
        } else if (auto hit = hostFns_.find(id.lower); hit != hostFns_.end()) {
            k = NameKind::HostFn;
            id.cacheHost = &hit->second;
        } else if (id.lower == "err") {
            k = NameKind::BuiltinConst;
            id.cacheVar = &errVar;
        } else if (const Variant* c = FindConstant(id.lower)) {
            k = NameKind::BuiltinConst;
            id.cacheVar = const_cast<Variant*>(c);
        } else if (const Builtin* b = FindBuiltin(id.lower)) {
            k = NameKind::Builtin;
            id.cacheBuiltin = b;
        }
    }
    if (fr->key && keep) {
        id.cacheEpoch = epoch;
        id.cacheKey = fr->key;
        id.cacheKind = k;
    }
    return k;
}

Variant* Interp::VarOf(IdentExpr& id) {
    switch (Resolve(id)) {
    case NameKind::Local: return frame->slots[static_cast<size_t>(id.slot)];
    case NameKind::Implicit:
    case NameKind::Global: return id.cacheVar;
    case NameKind::Field: return &frame->me->fields[static_cast<size_t>(id.cacheIndex)];
    default: return nullptr;
    }
}

Variant* Interp::CreateVar(IdentExpr& id) {
    if (id.optionExplicit) RaiseNamed(500, id.name);
    return DeclareLocal(id.lower);
}

void Interp::BuildArgs(const std::vector<ExprP>& exprs, ArgHold& hold) {
    size_t n = exprs.size();
    for (size_t i = 0; i < n; ++i) {
        Expr* e = exprs[i].get();
        Variant* p = nullptr;
        if (e->kind == ExprKind::Ident || e->kind == ExprKind::Call) p = e->Address(*this, &hold);
        if (!p) p = hold.NewTemp(e->Eval(*this));
        hold.ptrs.push_back(p);
    }
}

Variant Interp::CallBuiltin(const Builtin* b, ArgList& args) {
    int n = static_cast<int>(args.size());
    if (n < b->minArgs || n > b->maxArgs) RaiseNamed(450, b->name);
    try {
        return b->fn(*this, args);
    } catch (const vbrt::VbError& e) {
        throw ScriptError(e.number(), e.description());
    }
}

Variant& Interp::WithObject() {
    if (frame->with.empty()) Raise(505);
    return frame->with.back();
}

[[gnu::always_inline]] inline bool Interp::CallRoom() const {
    if (depth_ >= kMaxDepth) return false;
    const StackBounds& b = ThisThreadsStack();
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return b.low == 0 || here - b.low >= b.reserve;
}

// ------------------------------------------------------ fast integer path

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

Variant FastValue(FastR r) {
    return r.t == vbInteger ? Variant::Integer(static_cast<int16_t>(r.v)) : Variant::Long(static_cast<int32_t>(r.v));
}

// The variable a name stands for, null where it is not a variable (a
// procedure, a built-in ...): reading it runs no code.
// (Tests in place of a switch: no jump through a table on the way.)
// The variable found is kept with the interpreter's bindStamp, which
// changes with anything that may change it.
[[gnu::noinline]] const Variant* BindNameVar(Interp& in, IdentExpr& id) {
    NameKind k = in.Resolve(id);
    const Variant* v = nullptr;
    if (k == NameKind::Local)
        v = in.frame->slots[static_cast<size_t>(id.slot)];
    else if (k == NameKind::Global || k == NameKind::Implicit || k == NameKind::BuiltinConst)
        v = id.cacheVar;
    else if (k == NameKind::Field)
        v = &in.frame->me->fields[static_cast<size_t>(id.cacheIndex)];
    if (v) {
        id.fastBound = v;
        id.fastRole = IdentExpr::FastRole::Read;
        id.fastStamp = in.bindStamp;
    }
    return v;
}

[[gnu::always_inline]] inline const Variant* NameVar(Interp& in, IdentExpr& id) {
    if (id.fastStamp == in.bindStamp && id.fastRole == IdentExpr::FastRole::Read)
        return static_cast<const Variant*>(id.fastBound);
    return BindNameVar(in, id);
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
        id.fastStamp = in.bindStamp;
    }
    return what;
}

[[gnu::always_inline]] inline const void* Callee(Interp& in, IdentExpr& id, IdentExpr::FastRole role) {
    if (id.fastStamp == in.bindStamp && id.fastRole == role) return id.fastBound;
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

[[gnu::always_inline]] inline FastR FastInt(Interp& in, Expr& e, const FastR* env);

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

[[gnu::always_inline]] inline Expr* LeafValue(Proc& p) { return p.leafState == 2 ? p.leafValue : FindLeafValue(p); }

// The value of e as an Integer or Long (a Boolean for a comparison),
// without side effects; t = 0 where it takes the general path. env: the
// arguments of the leaf function whose expression e is (its names are all
// parameters), else null.
[[gnu::always_inline]] inline FastR FastInt(Interp& in, Expr& e, const FastR* env) { return e.fastFn(in, e, env); }

// The operands of the fast paths: a literal or a name read in place, any
// other expression through its own fast path.
// Len of a name (LenOfName) is read in place too.
enum class Opd { Literal, Ident, LenOfName, Node };

const Builtin* const kLen = FindBuiltin("len");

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

// Whether a statement assigning e tries its fast path: an expression that
// has one, and has not given up on it too often.
[[gnu::always_inline]] inline bool FastTry(const Expr& e) {
    return (e.fast == FastKind::Arith || e.fast == FastKind::Chain || e.fast == FastKind::Call) &&
        e.fastMisses < Expr::kFastMisses;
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
        id.fastStamp = in.bindStamp;
    }
    return v;
}

[[gnu::always_inline]] inline Variant* PlainTarget(Interp& in, IdentExpr& id) {
    if (id.fastStamp == in.bindStamp && id.fastRole == IdentExpr::FastRole::Write) {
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

} // namespace

FastR FastChoose(Interp& in, Expr& e, const FastR* env) {
    e.fastFn = ChooseFast(e);
    return e.fastFn(in, e, env);
}

// ------------------------------------------------------------ expressions

Variant IdentExpr::Eval(Interp& in) {
    NameKind k = in.Resolve(*this);
    switch (k) {
    case NameKind::Local: return *in.frame->slots[static_cast<size_t>(slot)];
    case NameKind::Implicit:
    case NameKind::Global:
    case NameKind::BuiltinConst: return *cacheVar;
    case NameKind::Field: return in.frame->me->fields[static_cast<size_t>(cacheIndex)];
    case NameKind::Member: {
        ArgList none;
        return in.frame->me->Invoke(MemberName{name, lower}, InvokeKind::Get, none);
    }
    case NameKind::GlobalProc: {
        ArgList none;
        return in.CallProc(cacheProc, nullptr, none);
    }
    case NameKind::Builtin: {
        ArgList none;
        return in.CallBuiltin(cacheBuiltin, none);
    }
    case NameKind::HostFn: {
        ArgList none;
        return (*cacheHost)(none);
    }
    default:
        if (optionExplicit) RaiseNamed(500, name);
        return {};
    }
}

namespace {
// A name's variable in place; what else it names evaluated into tmp.
[[gnu::always_inline]] inline const Variant& NameRef(Interp& in, IdentExpr& id, Variant& tmp) {
    switch (in.Resolve(id)) {
    case NameKind::Local: return *in.frame->slots[static_cast<size_t>(id.slot)];
    case NameKind::Implicit:
    case NameKind::Global:
    case NameKind::BuiltinConst: return *id.cacheVar;
    case NameKind::Field: return in.frame->me->fields[static_cast<size_t>(id.cacheIndex)];
    default: tmp = id.Eval(in); return tmp;
    }
}
} // namespace

const Variant& IdentExpr::EvalRef(Interp& in, Variant& tmp) { return NameRef(in, *this, tmp); }

Variant* IdentExpr::Address(Interp& in, ArgHold*) {
    switch (in.Resolve(*this)) {
    case NameKind::Local: return in.frame->slots[static_cast<size_t>(slot)];
    case NameKind::Implicit: return cacheVar;
    case NameKind::Global: return cacheGlobal->isConst ? nullptr : cacheVar;
    case NameKind::Field: return &in.frame->me->fields[static_cast<size_t>(cacheIndex)];
    case NameKind::Undefined: return in.CreateVar(*this);
    default: return nullptr;
    }
}

Variant MeExpr::Eval(Interp& in) {
    if (!in.frame->me) Raise(424);
    return Variant::Obj(Ref<Object>(in.frame->me));
}

namespace {
Object* ObjectOf(const Variant& v) {
    if (!v.IsObject()) Raise(424);
    if (!v.object()) Raise(91);
    return v.object();
}
} // namespace

Variant MemberExpr::Eval(Interp& in) {
    Variant o = obj ? obj->Eval(in) : in.WithObject();
    Object* p = ObjectOf(o);
    ArgList none;
    return p->Invoke(MemberName{name, lower}, InvokeKind::Get, none);
}

namespace {
// EvalRef with a literal's value taken in place, without the virtual call.
[[gnu::always_inline]] inline const Variant& OperandRef(Interp& in, Expr& e, Variant& tmp) {
    if (e.kind == ExprKind::Literal) return static_cast<LiteralExpr&>(e).value;
    if (e.kind == ExprKind::Ident) return NameRef(in, static_cast<IdentExpr&>(e), tmp);
    return e.EvalRef(in, tmp);
}
} // namespace

namespace {
constexpr size_t kDirectArgs = 4;

// Whether the arguments can be passed without an ArgHold: none is an array
// element (which would pin its array) and there are few.
bool DirectArgs(const std::vector<ExprP>& exprs) {
    if (exprs.size() > kDirectArgs) return false;
    for (const ExprP& e : exprs)
        if (e->kind == ExprKind::Call) return false;
    return true;
}

// A call of a script procedure with such arguments: names by reference,
// other values in temporaries here.
Variant CallDirect(Interp& in, Proc* p, ClassInstance* me, const std::vector<ExprP>& exprs) {
    // Temporaries made only for the arguments that need one.
    struct Temps {
        alignas(Variant) unsigned char bytes[kDirectArgs * sizeof(Variant)];
        size_t made = 0;
        Variant* Add(Variant&& v) { return new (bytes + sizeof(Variant) * made++) Variant(std::move(v)); }
        ~Temps() {
            for (size_t i = 0; i < made; ++i) reinterpret_cast<Variant*>(bytes + sizeof(Variant) * i)->~Variant();
        }
    } temps;
    ArgList ptrs;
    for (const ExprP& arg : exprs) {
        Expr* e = arg.get();
        Variant* v = e->kind == ExprKind::Ident ? static_cast<IdentExpr*>(e)->IdentExpr::Address(in, nullptr) : nullptr;
        if (!v)
            v = temps.Add(e->kind == ExprKind::Literal ? Variant(static_cast<LiteralExpr*>(e)->value) : e->Eval(in));
        ptrs.push_back(v);
    }
    return in.CallProc(p, me, ptrs);
}
} // namespace

Variant CallExpr::Eval(Interp& in) {
    if (auto* id = AsIdent(target.get())) {
        NameKind k = in.Resolve(*id);
        if (k == NameKind::Builtin && args.size() <= kFastArgs) {
            // Built-ins read their arguments and never write through them:
            // values are passed where they are, without copies.
            ArgList ptrs;
            if (args.size() <= 3) {
                Variant temps[3];
                for (size_t i = 0; i < args.size(); ++i)
                    ptrs.push_back(const_cast<Variant*>(&OperandRef(in, *args[i], temps[i])));
                return in.CallBuiltin(id->cacheBuiltin, ptrs);
            }
            Variant temps[kFastArgs];
            for (size_t i = 0; i < args.size(); ++i)
                ptrs.push_back(const_cast<Variant*>(&OperandRef(in, *args[i], temps[i])));
            return in.CallBuiltin(id->cacheBuiltin, ptrs);
        }
        if (k == NameKind::GlobalProc) {
            if (LeafValue(*id->cacheProc)) {
                FastR r = FastInt(in, *this, nullptr);
                if (r.t) return FastValue(r);
            }
            if (DirectArgs(args)) return CallDirect(in, id->cacheProc, nullptr, args);
        }
        ArgHold hold;
        switch (k) {
        case NameKind::Local:
            if (id->isResult && !args.empty()) break;
            [[fallthrough]];
        case NameKind::Implicit:
        case NameKind::Global:
        case NameKind::Field:
        case NameKind::BuiltinConst: {
            Variant* v = k == NameKind::BuiltinConst ? id->cacheVar : in.VarOf(*id);
            in.BuildArgs(args, hold);
            return IndexValue(*v, hold.ptrs, id->name);
        }
        case NameKind::Member:
            in.BuildArgs(args, hold);
            return in.frame->me->Invoke(MemberName{id->name, id->lower}, InvokeKind::Get, hold.ptrs);
        case NameKind::GlobalProc: in.BuildArgs(args, hold); return in.CallProc(id->cacheProc, nullptr, hold.ptrs);
        case NameKind::Builtin: in.BuildArgs(args, hold); return in.CallBuiltin(id->cacheBuiltin, hold.ptrs);
        case NameKind::HostFn: in.BuildArgs(args, hold); return (*id->cacheHost)(hold.ptrs);
        default: RaiseNamed(13, id->name);
        }
        // The function calling itself.
        in.BuildArgs(args, hold);
        return in.CallProc(in.frame->proc, in.frame->me, hold.ptrs);
    }
    ArgHold hold;
    if (auto* m = AsMember(target.get())) {
        Variant o = m->obj ? m->obj->Eval(in) : in.WithObject();
        Object* p = ObjectOf(o);
        in.BuildArgs(args, hold);
        return p->Invoke(MemberName{m->name, m->lower}, InvokeKind::Get, hold.ptrs);
    }
    Variant v = target->Eval(in);
    in.BuildArgs(args, hold);
    return IndexValue(v, hold.ptrs, "");
}

const Variant& CallExpr::EvalRef(Interp& in, Variant& tmp) {
    tmp = CallExpr::Eval(in);
    return tmp;
}

Variant* CallExpr::Address(Interp& in, ArgHold* hold) {
    auto* id = AsIdent(target.get());
    if (!id || !hold) return nullptr;
    NameKind k = in.Resolve(*id);
    if (!IsVarKind(k)) return nullptr;
    if (k == NameKind::Local && id->isResult && !args.empty()) return nullptr;
    Variant* v = in.VarOf(*id);
    if (!v->IsArray()) return nullptr;
    ArgHold idx;
    in.BuildArgs(args, idx);
    Array& a = v->mutableArray();
    Variant* elem = &ElementOf(a, idx.ptrs, idx.ptrs.size());
    // Held (and kept from ReDim) while the call may write through it.
    hold->keep.push_back(Ref<Array>(&a));
    ++a.pins;
    ++a.locks;
    return elem;
}

namespace {
inline bool IntLike(VarType t) { return t == vbInteger || t == vbLong; }
inline int64_t IntValue(const Variant& v) { return v.type() == vbInteger ? v.integerValue() : v.longValue(); }
// Integer when both operands were Integer and it fits, else Long, else Double.
[[gnu::always_inline]] inline Variant IntOrLong(int64_t r, bool small) {
    if (small && r >= -32768 && r <= 32767) return Variant::Integer(static_cast<int16_t>(r));
    if (r >= INT32_MIN && r <= INT32_MAX) return Variant::Long(static_cast<int32_t>(r));
    return Variant::Double(static_cast<double>(r));
}

// Equal texts; short ones compared in place.
[[gnu::always_inline]] inline bool SameText(const std::string& a, const std::string& b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    if (n > 8) return std::memcmp(a.data(), b.data(), n) == 0;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// One binary operator on two values. Fast paths for Integer and Long
// operands and for two texts; the general rules give the same results.
[[gnu::always_inline]] inline Variant ApplyBinary(BinOp op, const Variant& a, const Variant& b) {
    if (IntLike(a.type()) && IntLike(b.type())) {
        int64_t x = IntValue(a), y = IntValue(b);
        bool small = a.type() == vbInteger && b.type() == vbInteger;
        switch (op) {
        case BinOp::Add: return IntOrLong(x + y, small);
        case BinOp::Sub: return IntOrLong(x - y, small);
        case BinOp::Mul: return IntOrLong(x * y, small);
        case BinOp::Mod:
            if (y == 0) Raise(11);
            // Both are 32-bit: divided as such (the shorter division), but
            // for -1, whose quotient of the lowest Long needs more.
            if (y == -1) return IntOrLong(0, small);
            return IntOrLong(static_cast<int32_t>(x) % static_cast<int32_t>(y), small);
        case BinOp::IntDiv:
            if (y == 0) Raise(11);
            if (y == -1) return IntOrLong(-x, small);
            return IntOrLong(static_cast<int32_t>(x) / static_cast<int32_t>(y), small);
        case BinOp::Lt: return Variant::Bool(x < y);
        case BinOp::Gt: return Variant::Bool(x > y);
        case BinOp::Le: return Variant::Bool(x <= y);
        case BinOp::Ge: return Variant::Bool(x >= y);
        case BinOp::Eq: return Variant::Bool(x == y);
        case BinOp::Ne: return Variant::Bool(x != y);
        default: break;
        }
    } else if (a.type() == vbString && b.type() == vbString) {
        switch (op) {
        case BinOp::Eq: return Variant::Bool(SameText(a.str(), b.str()));
        case BinOp::Ne: return Variant::Bool(!SameText(a.str(), b.str()));
        case BinOp::Concat: {
            std::string joined;
            joined.reserve(a.str().size() + b.str().size());
            joined += a.str();
            joined += b.str();
            return Variant::String(std::move(joined));
        }
        default: break;
        }
    }
    return Binary(op, a, b);
}

Variant ApplyIs(const Variant& a, const Variant& b) {
    if (!a.IsObject() || !b.IsObject()) Raise(424);
    return Variant::Bool(a.object() == b.object());
}

// Whether evaluating e cannot run code, so that a value read before it stays
// valid (a literal, or a plain variable).
[[gnu::always_inline]] inline bool PlainOperand(Interp& in, Expr& e) {
    return e.kind == ExprKind::Literal ||
        (e.kind == ExprKind::Ident && IsVarKind(in.Resolve(static_cast<IdentExpr&>(e))));
}

} // namespace

namespace {
// A binary operator: the left operand is taken without a copy only when
// evaluating the right one cannot run code that changes it.
[[gnu::always_inline]] inline Variant EvalBinary(BinOp op, BinaryExpr& e, Interp& in) {
    Variant ta;
    if (e.rightLiteral) return ApplyBinary(op, OperandRef(in, *e.l, ta), *e.rightLiteral);
    const Variant* a = &OperandRef(in, *e.l, ta);
    if (a != &ta && !PlainOperand(in, *e.r)) {
        ta = *a;
        a = &ta;
    }
    Variant tb;
    const Variant& b = OperandRef(in, *e.r, tb);
    return ApplyBinary(op, *a, b);
}

// The same for an operator known when the tree is made, so that its rules
// are chosen once, not at each evaluation.
template <BinOp Op>
struct BinaryOpExpr final : BinaryExpr {
    BinaryOpExpr() {
        op = Op;
        if constexpr (Op == BinOp::Add || Op == BinOp::Sub || Op == BinOp::Mul || Op == BinOp::Mod ||
                      Op == BinOp::IntDiv)
            fast = FastKind::Arith;
        else if constexpr (Op == BinOp::Eq || Op == BinOp::Ne || Op == BinOp::Lt || Op == BinOp::Gt ||
                           Op == BinOp::Le || Op == BinOp::Ge)
            fast = FastKind::Compare;
    }
    Variant Eval(Interp& in) override { return EvalBinary(Op, *this, in); }
    const Variant& EvalRef(Interp& in, Variant& tmp) override {
        tmp = EvalBinary(Op, *this, in);
        return tmp;
    }
};
} // namespace

std::unique_ptr<BinaryExpr> NewBinaryExpr(BinOp op) {
    switch (op) {
    case BinOp::Add: return std::make_unique<BinaryOpExpr<BinOp::Add>>();
    case BinOp::Sub: return std::make_unique<BinaryOpExpr<BinOp::Sub>>();
    case BinOp::Mul: return std::make_unique<BinaryOpExpr<BinOp::Mul>>();
    case BinOp::Mod: return std::make_unique<BinaryOpExpr<BinOp::Mod>>();
    case BinOp::IntDiv: return std::make_unique<BinaryOpExpr<BinOp::IntDiv>>();
    case BinOp::Concat: return std::make_unique<BinaryOpExpr<BinOp::Concat>>();
    case BinOp::Eq: return std::make_unique<BinaryOpExpr<BinOp::Eq>>();
    case BinOp::Ne: return std::make_unique<BinaryOpExpr<BinOp::Ne>>();
    case BinOp::Lt: return std::make_unique<BinaryOpExpr<BinOp::Lt>>();
    case BinOp::Gt: return std::make_unique<BinaryOpExpr<BinOp::Gt>>();
    case BinOp::Le: return std::make_unique<BinaryOpExpr<BinOp::Le>>();
    case BinOp::Ge: return std::make_unique<BinaryOpExpr<BinOp::Ge>>();
    default: {
        auto e = std::make_unique<BinaryExpr>();
        e->op = op;
        return e;
    }
    }
}

Variant BinaryExpr::Eval(Interp& in) { return EvalBinary(op, *this, in); }

const Variant& BinaryExpr::EvalRef(Interp& in, Variant& tmp) {
    tmp = EvalBinary(op, *this, in);
    return tmp;
}

Variant ChainExpr::Eval(Interp& in) {
    // The first operator as in BinaryExpr; then each further operand in turn
    // with the value so far, exactly as the left-nested operators would be.
    Variant acc;
    {
        const Link& k = links.front();
        Variant ta, tb;
        const Variant& a = PlainOperand(in, *k.operand) ? first->EvalRef(in, ta) : (ta = first->Eval(in), ta);
        const Variant& b = k.operand->EvalRef(in, tb);
        acc = k.isIs ? ApplyIs(a, b) : ApplyBinary(k.op, a, b);
    }
    for (size_t i = 1; i < links.size(); ++i) {
        const Link& k = links[i];
        Variant tb;
        const Variant& b = k.operand->EvalRef(in, tb);
        if (k.isIs) {
            acc = ApplyIs(acc, b);
        } else if (k.op == BinOp::Concat && acc.IsString() && b.IsString()) {
            acc.mutableStr() += b.str(); // the same text as a new join, without copying what came before
        } else {
            acc = ApplyBinary(k.op, acc, b);
        }
    }
    return acc;
}

Variant IsExpr::Eval(Interp& in) {
    Variant a = l->Eval(in);
    Variant b = r->Eval(in);
    return ApplyIs(a, b);
}

Variant UnaryExpr::Eval(Interp& in) {
    Variant v = operand->Eval(in);
    return isNot ? Not(v) : Negate(v);
}

Variant NewExpr::Eval(Interp& in) {
    // The language's own RegExp, also where the script declares a class so
    // named.
    if (lower == "regexp") return Variant::Obj(NewRegExp());
    ClassDef* d = in.FindClass(lower);
    if (!d) RaiseNamed(506, name);
    Ref<ClassInstance> inst(new ClassInstance(&in, d));
    if (d->init) {
        ArgList none;
        in.CallProc(d->init, inst.get(), none);
    }
    return Variant::Obj(inst);
}

// ------------------------------------------------------------ statements

namespace {

[[gnu::always_inline]] inline void AssignValue(Variant& dst, Variant&& v, bool isSet) {
    if (isSet) {
        if (!v.IsObject()) Raise(424);
    } else if (v.IsObject()) {
        v = ScalarOf(v);
    }
    dst = std::move(v);
}

// Mid(var, start[, length]) = text: overwrites characters of var in place,
// as many as the text, the length and the rest of var allow.
void MidStatement(Interp& in, CallExpr& c, const Variant& value) {
    if (c.args.size() < 2 || c.args.size() > 3) Raise(450);
    Variant* var = c.args[0]->Address(in, nullptr);
    if (!var) Raise(13);
    Variant ts, tl;
    int32_t start = ToLong(c.args[1]->EvalRef(in, ts));
    int32_t len = c.args.size() == 3 ? ToLong(c.args[2]->EvalRef(in, tl)) : INT32_MAX;
    if (var->IsNull()) Raise(94);
    std::string target = ToString(ScalarOf(*var));
    std::string text = ToString(ScalarOf(value));
    if (start < 1 || len < 0 || static_cast<size_t>(start) > target.size()) Raise(5);
    size_t from = static_cast<size_t>(start) - 1;
    size_t n = std::min({text.size(), static_cast<size_t>(len), target.size() - from});
    target.replace(from, n, text, 0, n);
    *var = Variant::String(std::move(target));
}

} // namespace

namespace {
// "name = name & x" with both texts, when reading x cannot run code: x is
// appended to the variable's own text (copied first only when shared), which
// grows in place instead of being copied whole on every pass of a loop.
bool AppendInPlace(Interp& in, IdentExpr& id, Expr& operand) {
    Variant* var = PlainTarget(in, id);
    if (!var || !var->IsString()) return false;
    const Variant* b = nullptr;
    if (operand.kind == ExprKind::Literal)
        b = &static_cast<LiteralExpr&>(operand).value;
    else if (operand.kind == ExprKind::Ident)
        b = NameVar(in, static_cast<IdentExpr&>(operand));
    if (!b || !b->IsString()) return false;
    if (b == var) {
        std::string twice = b->str();
        var->mutableStr() += twice;
    } else {
        var->mutableStr() += b->str();
    }
    return true;
}
} // namespace

Flow AssignStmt::Exec(Interp& in) {
    // The fast path here, all else out of line (a short call for the
    // frequent statements).
    if (!appendOperand && !isSet && FastTry(*value)) {
        FastR r = FastInt(in, *value, nullptr);
        if (r.t && target->kind == ExprKind::Ident) {
            if (Variant* dst = PlainTarget(in, static_cast<IdentExpr&>(*target))) {
                *dst = FastValue(r);
                return Flow::Normal;
            }
        }
        return ExecTried(in, r);
    }
    return ExecGeneral(in);
}

// After the fast path: its value, or the value evaluated as usual where it
// gave up.
[[gnu::noinline]] Flow AssignStmt::ExecTried(Interp& in, FastR r) {
    if (r.t) return Store(in, FastValue(r));
    ++value->fastMisses;
    return Store(in, value->Eval(in));
}

[[gnu::noinline]] Flow AssignStmt::ExecGeneral(Interp& in) {
    if (appendOperand && AppendInPlace(in, *static_cast<IdentExpr*>(target.get()), *appendOperand)) return Flow::Normal;
    return Store(in, value->Eval(in));
}

// The assignment of v, evaluated.
[[gnu::noinline]] Flow AssignStmt::Store(Interp& in, Variant v) {
    InvokeKind kind = isSet ? InvokeKind::Set : InvokeKind::Let;
    if (isSet && !v.IsObject()) Raise(424);
    if (auto* id = AsIdent(target.get())) {
        NameKind k = in.Resolve(*id);
        switch (k) {
        case NameKind::Local:
            AssignValue(*in.frame->slots[static_cast<size_t>(id->slot)], std::move(v), isSet);
            return Flow::Normal;
        case NameKind::Implicit: AssignValue(*id->cacheVar, std::move(v), isSet); return Flow::Normal;
        case NameKind::Field:
            AssignValue(in.frame->me->fields[static_cast<size_t>(id->cacheIndex)], std::move(v), isSet);
            return Flow::Normal;
        case NameKind::Global: {
            GlobalVar* g = id->cacheGlobal;
            if (g->isConst) Raise(501);
            AssignValue(g->value, std::move(v), isSet);
            return Flow::Normal;
        }
        case NameKind::Undefined: AssignValue(*in.CreateVar(*id), std::move(v), isSet); return Flow::Normal;
        case NameKind::Member: {
            ArgList args{&v};
            in.frame->me->Invoke(MemberName{id->name, id->lower}, kind, args);
            return Flow::Normal;
        }
        default: Raise(501);
        }
    }
    return AssignElement(in, v);
}

// The assignment to obj.member, name(args) or a default member.
[[gnu::noinline]] Flow AssignStmt::AssignElement(Interp& in, Variant& v) {
    InvokeKind kind = isSet ? InvokeKind::Set : InvokeKind::Let;
    if (auto* m = AsMember(target.get())) {
        Variant o = m->obj ? m->obj->Eval(in) : in.WithObject();
        Object* p = ObjectOf(o);
        ArgList args{&v};
        p->Invoke(MemberName{m->name, m->lower}, kind, args);
        return Flow::Normal;
    }
    auto* c = AsCall(target.get());
    if (!c) Raise(501);
    ArgHold hold;
    if (auto* id = AsIdent(c->target.get())) {
        NameKind k = in.Resolve(*id);
        if (k == NameKind::Member) {
            in.BuildArgs(c->args, hold);
            hold.ptrs.push_back(&v);
            in.frame->me->Invoke(MemberName{id->name, id->lower}, kind, hold.ptrs);
            return Flow::Normal;
        }
        if (k == NameKind::Builtin && id->lower == "mid") {
            MidStatement(in, *c, v);
            return Flow::Normal;
        }
        Variant* var = nullptr;
        if (IsVarKind(k))
            var = in.VarOf(*id);
        else if (k == NameKind::Undefined)
            var = in.CreateVar(*id);
        if (!var) Raise(501);
        in.BuildArgs(c->args, hold);
        if (var->IsArray()) {
            Variant& slot = ElementOf(var->mutableArray(), hold.ptrs, hold.ptrs.size());
            AssignValue(slot, std::move(v), isSet);
            return Flow::Normal;
        }
        if (var->IsObject()) {
            Object* p = ObjectOf(*var);
            hold.ptrs.push_back(&v);
            p->Invoke(MemberName{"", ""}, kind, hold.ptrs);
            return Flow::Normal;
        }
        RaiseNamed(13, id->name);
    }
    if (auto* m = AsMember(c->target.get())) {
        Variant o = m->obj ? m->obj->Eval(in) : in.WithObject();
        Object* p = ObjectOf(o);
        in.BuildArgs(c->args, hold);
        hold.ptrs.push_back(&v);
        p->Invoke(MemberName{m->name, m->lower}, kind, hold.ptrs);
        return Flow::Normal;
    }
    Variant t = c->target->Eval(in);
    Object* p = ObjectOf(t);
    in.BuildArgs(c->args, hold);
    hold.ptrs.push_back(&v);
    p->Invoke(MemberName{"", ""}, kind, hold.ptrs);
    return Flow::Normal;
}

namespace {
bool IsConversion(const std::string& lower) {
    static const char* const names[] = {"cbool", "cbyte", "ccur", "cdate", "cdbl", "cint", "clng", "csng", "cstr"};
    for (const char* n : names)
        if (lower == n) return true;
    return false;
}
} // namespace

Flow CallStmt::Exec(Interp& in) {
    Expr* calleeExpr = callee.get();
    const std::vector<ExprP>* argExprs = &args;
    if (hasArgs) {
        if (auto* c = AsCall(callee.get())) {
            calleeExpr = c->target.get();
            argExprs = &c->args;
        }
    }
    auto* id = AsIdent(calleeExpr);
    if (id && in.Resolve(*id) == NameKind::GlobalProc && DirectArgs(*argExprs)) {
        CallDirect(in, id->cacheProc, nullptr, *argExprs);
        return Flow::Normal;
    }
    ArgHold hold;
    if (id) {
        NameKind k = in.Resolve(*id);
        switch (k) {
        case NameKind::GlobalProc:
            in.BuildArgs(*argExprs, hold);
            in.CallProc(id->cacheProc, nullptr, hold.ptrs);
            return Flow::Normal;
        case NameKind::Builtin:
            in.BuildArgs(*argExprs, hold);
            in.CallBuiltin(id->cacheBuiltin, hold.ptrs);
            // A conversion called as a statement cannot take a variable by
            // reference ("CInt x", "Call CStr(x)"): 458, once the conversion
            // itself has succeeded (its own errors come first).
            if (IsConversion(id->lower) && !hold.ptrs.empty() && !hold.IsTemp(hold.ptrs[0])) RaiseNamed(458, id->name);
            return Flow::Normal;
        case NameKind::HostFn:
            in.BuildArgs(*argExprs, hold);
            (*id->cacheHost)(hold.ptrs);
            return Flow::Normal;
        case NameKind::Member:
            in.BuildArgs(*argExprs, hold);
            in.frame->me->Invoke(MemberName{id->name, id->lower}, InvokeKind::Method, hold.ptrs);
            return Flow::Normal;
        case NameKind::Local:
            if (id->isResult) {
                in.BuildArgs(*argExprs, hold);
                in.CallProc(in.frame->proc, in.frame->me, hold.ptrs);
                return Flow::Normal;
            }
            [[fallthrough]];
        case NameKind::Implicit:
        case NameKind::Global:
        case NameKind::Field: {
            Variant* v = in.VarOf(*id);
            if (v->IsObject()) {
                in.BuildArgs(*argExprs, hold);
                ObjectOf(*v)->Invoke(MemberName{"", ""}, InvokeKind::Method, hold.ptrs);
                return Flow::Normal;
            }
            RaiseNamed(13, id->name);
        }
        default: RaiseNamed(13, id->name);
        }
    }
    if (auto* m = AsMember(calleeExpr)) {
        Variant o = m->obj ? m->obj->Eval(in) : in.WithObject();
        Object* p = ObjectOf(o);
        in.BuildArgs(*argExprs, hold);
        p->Invoke(MemberName{m->name, m->lower}, InvokeKind::Method, hold.ptrs);
        return Flow::Normal;
    }
    Variant v = calleeExpr->Eval(in);
    if (!argExprs->empty() || hasArgs) {
        in.BuildArgs(*argExprs, hold);
        IndexValue(v, hold.ptrs, "");
    }
    return Flow::Normal;
}

namespace {
std::vector<int32_t> Bounds(Interp& in, const std::vector<ExprP>& exprs) {
    std::vector<int32_t> r;
    for (auto& e : exprs) r.push_back(ToLong(e->Eval(in)));
    return r;
}
} // namespace

Flow DimStmt::Exec(Interp& in) {
    for (DimItem& it : items) {
        Variant* v;
        bool fresh = false;
        if (it.slot >= 0 && in.frame->proc) {
            v = in.frame->slots[static_cast<size_t>(it.slot)];
            fresh = true;
        } else if (in.frame->proc) {
            v = in.DeclareLocal(it.lower);
            fresh = true;
        } else {
            fresh = in.FindGlobal(it.lower) == nullptr;
            v = &in.DeclareGlobal(it.lower).value;
        }
        if (it.isArray && (fresh || !v->IsArray())) {
            *v = Variant::MakeArray(NewArray(Bounds(in, it.bounds), !it.bounds.empty()));
        }
    }
    return Flow::Normal;
}

Flow ReDimStmt::Exec(Interp& in) {
    for (Item& it : items) {
        // ReDim declares the name when it is new, also under Option Explicit.
        auto* id = AsIdent(it.target.get());
        Variant* v =
            id && in.Resolve(*id) == NameKind::Undefined ? in.DeclareLocal(id->lower) : it.target->Address(in, nullptr);
        if (!v) Raise(501);
        // A fixed or locked array is refused before its new bounds are read.
        if (v->IsArray()) {
            const Array& old = *v->array();
            if (old.fixed || old.locks > 0) Raise(10);
        }
        std::vector<int32_t> up = Bounds(in, it.bounds);
        auto fresh = NewArray(up, false);
        if (preserve && v->IsArray()) {
            const Array& old = *v->array();
            if (!old.count.empty()) {
                if (old.count.size() != up.size()) Raise(9);
                for (size_t d = 0; d + 1 < up.size(); ++d)
                    if (old.count[d] != fresh->count[d]) Raise(9);
                // Only the last bound changes, so elements keep their offsets.
                size_t n = std::min(old.data.size(), fresh->data.size());
                for (size_t i = 0; i < n; ++i) fresh->data[i] = old.data[i];
            }
        }
        *v = Variant::MakeArray(std::move(fresh));
    }
    return Flow::Normal;
}

Flow ConstStmt::Exec(Interp& in) {
    for (Item& it : items) {
        Variant v = it.value->Eval(in);
        if (it.slot >= 0 && in.frame->proc) {
            *in.frame->slots[static_cast<size_t>(it.slot)] = std::move(v);
        } else if (in.frame->proc) {
            *in.DeclareLocal(it.lower) = std::move(v);
        } else {
            GlobalVar& g = in.DeclareGlobal(it.lower);
            g.value = std::move(v);
            g.isConst = true;
        }
    }
    return Flow::Normal;
}

Flow EraseStmt::Exec(Interp& in) {
    for (auto& t : targets) {
        Variant* v = t->Address(in, nullptr);
        if (!v || !v->IsArray()) Raise(13);
        if (v->array()->locks > 0) Raise(10);
        if (v->array()->fixed) {
            Array& a = v->mutableArray();
            for (auto& e : a.data) e = Variant();
        } else {
            *v = Variant::MakeArray(NewArray({}, false));
        }
    }
    return Flow::Normal;
}

Flow IfStmt::Exec(Interp& in) {
    for (size_t i = 0; i < conds.size(); ++i) {
        int fast = TryFastCondition(in, *conds[i]);
        if (fast >= 0) {
            if (fast) return in.ExecBlock(blocks[i]);
            continue;
        }
        Variant tmp;
        const Variant& c = conds[i]->EvalRef(in, tmp);
        if (c.type() == vbBoolean ? c.boolValue() : Truthy(c)) return in.ExecBlock(blocks[i]);
    }
    return elseBlock.empty() ? Flow::Normal : in.ExecBlock(elseBlock);
}

Flow SelectStmt::Exec(Interp& in) {
    Variant v = subject->Eval(in);
    for (Case& c : cases) {
        for (CaseItem& item : c.items) {
            bool hit = false;
            if (item.kind == 0) {
                hit = Compare(v, item.a->Eval(in)) == 0;
            } else if (item.kind == 1) {
                Variant lo = item.a->Eval(in), hi = item.b->Eval(in);
                int c1 = Compare(v, lo), c2 = Compare(v, hi);
                hit = c1 != 2 && c2 != 2 && c1 >= 0 && c2 <= 0;
            } else {
                hit = Truthy(Binary(item.op, v, item.a->Eval(in)));
            }
            if (hit) return in.ExecBlock(c.body);
        }
    }
    if (hasElse) return in.ExecBlock(elseBlock);
    return Flow::Normal;
}

// ------------------------------------------------------- compiled loops
//
// A For body whose statements are all integer assignments, appends to and
// lengths of texts, and Ifs of integer comparisons is compiled when the loop
// starts into register code: each name is bound to its variable once, the
// Integer/Long values of the variables are held in registers, and the code
// runs with direct-threaded dispatch. A statement whose operands are not
// what its code handles (another type, an overflow, a zero divisor, a
// variable that is not text) runs no part of its code: the registers are
// written back to their variables, that statement runs as usual, and the
// code goes on with the next one. Nothing the compiled statements run can
// change what a name means or make a variable, so the bindings hold for the
// whole loop.

// One register: an Integer or Long value in the low 32 bits and its type
// above them, type 0 where the variable holds another type (read it and the
// statement runs as usual). One word, so that an operand is one load.
using LoopReg = uint64_t;
constexpr LoopReg MakeReg(int64_t v, int32_t t) {
    return static_cast<uint32_t>(v) | static_cast<uint64_t>(static_cast<uint32_t>(t)) << 32;
}
constexpr int32_t RegVal(LoopReg r) { return static_cast<int32_t>(static_cast<uint32_t>(r)); }
constexpr int32_t RegType(LoopReg r) { return static_cast<int32_t>(r >> 32); }
// Both Integer or Long (types 2 and 3 have bit 1, type 0 not); both Integer.
constexpr bool BothInt(LoopReg x, LoopReg y) { return ((x & y) >> 33) == 1; }
constexpr bool BothInteger(LoopReg x, LoopReg y) { return ((x | y) >> 32) == vbInteger; }

struct LoopOp {
    enum Code : uint8_t {
        Add,
        Sub,
        Mul,
        ModK,
        IDivK,
        Mod,
        IDiv,
        Mov,
        Len,
        Jeq,
        Jne,
        Jlt,
        Jgt,
        Jle,
        Jge,
        Jmp,
        Append,
        AppendVar,
        SetStr,
        Next
    };
    const void* lbl = nullptr; // the code's label, once threaded
    Code code = Mov;
    int16_t d = 0, a = 0, b = 0; // registers, or text variables (Len, Append, SetStr)
    int32_t deopt = 0; // the statement run as usual where this op cannot go on
    int32_t jump = 0; // a branch's target
    uint32_t divisor = 0; // ModK, IDivK: the literal divisor's magnitude and reciprocal
    uint64_t magic = 0;
    const Variant* lit = nullptr; // Append, SetStr: the text
    // Operand a (b) is the result of the op before, which always runs just
    // before this one.
    bool accA = false, accB = false;
};

struct LoopCode {
    std::vector<LoopOp> ops;
    std::vector<LoopReg> regs; // variables, then literals, then temporaries
    std::vector<Variant*> intVars; // the variables of the first registers
    std::vector<Variant*> textVars;
    // The names bound to them (null for the loop's variable where the body
    // does not name it), and the called names with what they meant: all
    // bound again when the loop starts with other bindings.
    std::vector<IdentExpr*> intNames, textNames;
    struct Callee {
        IdentExpr* id;
        NameKind kind;
        const void* what;
    };
    std::vector<Callee> callees;
    bool leafCalls = false; // computes a procedure's call: only where a call would start
    // For each statement: where its code goes on after it ran as usual,
    // and where it stands (its block, its index there, the If whose block
    // that is or -1), for running the rest of the body as usual.
    struct Resume {
        Stmt* stmt;
        int32_t pc;
        const Block* block;
        int32_t index;
        int32_t parent;
    };
    std::vector<Resume> resumes;
    int counter = 0; // the register of the loop's variable
    // The register the body's last op writes where the first op may read it
    // from the value left (from that op or, where the last statement ran as
    // usual, from the register); -1 for none.
    int loopAcc = -1;
    uint64_t stamp = 0; // the bindStamp the bindings were made for
    bool threaded = false;
    int active = 0; // runs under way (a loop entered again from inside runs as usual)
};

namespace {

// The variable a name of the body stands for, written and read without
// running code; null for anything else.
Variant* LoopVar(Interp& in, IdentExpr& id) {
    switch (in.Resolve(id)) {
    case NameKind::Local: return in.frame->slots[static_cast<size_t>(id.slot)];
    case NameKind::Implicit: return id.cacheVar;
    case NameKind::Global: return id.cacheGlobal->isConst ? nullptr : id.cacheVar;
    case NameKind::Field: return &in.frame->me->fields[static_cast<size_t>(id.cacheIndex)];
    default: return nullptr;
    }
}

// Whether each variable is in one register or one text slot only.
bool Distinct(const LoopCode& c) {
    size_t n = c.intVars.size(), m = c.textVars.size();
    for (size_t i = 0; i < n + m; ++i) {
        const Variant* v = i < n ? c.intVars[i] : c.textVars[i - n];
        for (size_t j = i + 1; j < n + m; ++j)
            if (v == (j < n ? c.intVars[j] : c.textVars[j - n])) return false;
    }
    return true;
}

// Binds the names of code compiled at another entry again: false where one
// means something else now.
bool Rebind(Interp& in, LoopCode& c, Variant* var) {
    for (size_t i = 0; i < c.intNames.size(); ++i) {
        Variant* v = c.intNames[i] ? LoopVar(in, *c.intNames[i]) : var;
        if (!v) return false;
        c.intVars[i] = v;
    }
    if (c.intVars[static_cast<size_t>(c.counter)] != var) return false;
    for (size_t i = 0; i < c.textNames.size(); ++i) {
        Variant* v = LoopVar(in, *c.textNames[i]);
        if (!v) return false;
        c.textVars[i] = v;
    }
    for (const LoopCode::Callee& k : c.callees) {
        NameKind now = in.Resolve(*k.id);
        if (now != k.kind) return false;
        const void* what = now == NameKind::Builtin ? static_cast<const void*>(k.id->cacheBuiltin) : k.id->cacheProc;
        if (what != k.what) return false;
    }
    if (c.leafCalls && !in.CallRoom()) return false;
    if (!Distinct(c)) return false;
    c.stamp = in.bindStamp;
    return true;
}

struct LoopCompiler {
    Interp& in;
    LoopCode& c;
    std::unordered_map<std::string, int> intIx, textIx;
    int32_t deopt = 0;
    // Literal registers are placed after the variables once all are known:
    // until then each is kept here and named by -1 - its index.
    std::vector<LoopReg> lits;
    int temps = 0; // named by -100000 - its index until placed

    int IntVar(IdentExpr& id) {
        if (textIx.count(id.lower)) return INT32_MIN;
        auto it = intIx.find(id.lower);
        if (it != intIx.end()) return it->second;
        Variant* v = LoopVar(in, id);
        if (!v) return INT32_MIN;
        int r = static_cast<int>(c.intVars.size());
        c.intVars.push_back(v);
        c.intNames.push_back(&id);
        intIx.emplace(id.lower, r);
        return r;
    }
    int TextVar(IdentExpr& id) {
        if (intIx.count(id.lower)) return INT32_MIN;
        auto it = textIx.find(id.lower);
        if (it != textIx.end()) return it->second;
        Variant* v = LoopVar(in, id);
        if (!v) return INT32_MIN;
        int r = static_cast<int>(c.textVars.size());
        c.textVars.push_back(v);
        c.textNames.push_back(&id);
        textIx.emplace(id.lower, r);
        return r;
    }
    int Lit(const Variant& v) {
        if (v.type() == vbInteger)
            lits.push_back(MakeReg(v.integerValue(), vbInteger));
        else if (v.type() == vbLong)
            lits.push_back(MakeReg(v.longValue(), vbLong));
        else
            return INT32_MIN;
        return -1 - static_cast<int>(lits.size() - 1);
    }
    int Temp() { return -100000 - temps++; }
    LoopOp& Emit(LoopOp::Code code, int d, int a, int b) {
        LoopOp op;
        op.code = code;
        op.d = 0;
        c.ops.push_back(op);
        LoopOp& o = c.ops.back();
        o.deopt = deopt;
        raw.push_back({d, a, b});
        return o;
    }
    struct Raw {
        int d, a, b;
    };
    std::vector<Raw> raw; // the operands of ops before placing

    static bool ArithOp(BinOp op) {
        return op == BinOp::Add || op == BinOp::Sub || op == BinOp::Mul || op == BinOp::Mod || op == BinOp::IntDiv;
    }
    static LoopOp::Code ArithCode(BinOp op) {
        switch (op) {
        case BinOp::Add: return LoopOp::Add;
        case BinOp::Sub: return LoopOp::Sub;
        case BinOp::Mul: return LoopOp::Mul;
        case BinOp::Mod: return LoopOp::Mod;
        default: return LoopOp::IDiv;
        }
    }

    // The register holding e's value (dst when set and e is computed),
    // INT32_MIN where e is not of a form compiled. env: the argument
    // registers of the leaf function whose expression e is.
    int Value(Expr& e, const std::vector<int>* env, int dst) {
        if (e.kind == ExprKind::Paren) return Value(*static_cast<ParenExpr&>(e).inner, env, dst);
        if (e.kind == ExprKind::Literal || e.kind == ExprKind::Ident) {
            int r;
            if (e.kind == ExprKind::Literal) {
                r = Lit(static_cast<LiteralExpr&>(e).value);
            } else {
                auto& id = static_cast<IdentExpr&>(e);
                r = env ? (*env)[static_cast<size_t>(id.slot)] : IntVar(id);
            }
            if (r == INT32_MIN || dst == INT32_MIN || r == dst) return r;
            Emit(LoopOp::Mov, dst, r, 0);
            return dst;
        }
        if (e.fast == FastKind::Arith) {
            auto& b = static_cast<BinaryExpr&>(e);
            int l = Value(*b.l, env, INT32_MIN);
            if (l == INT32_MIN) return l;
            int r = Value(*b.r, env, INT32_MIN);
            if (r == INT32_MIN) return r;
            int d = dst == INT32_MIN ? Temp() : dst;
            if (b.divMagic) {
                LoopOp& o = Emit(b.op == BinOp::Mod ? LoopOp::ModK : LoopOp::IDivK, d, l, r);
                o.divisor = b.divisor;
                o.magic = b.divMagic;
            } else {
                Emit(ArithCode(b.op), d, l, r);
            }
            return d;
        }
        if (e.fast == FastKind::Chain) {
            auto& ch = static_cast<ChainExpr&>(e);
            int acc = Value(*ch.first, env, INT32_MIN);
            if (acc == INT32_MIN) return acc;
            for (size_t i = 0; i < ch.links.size(); ++i) {
                const ChainExpr::Link& k = ch.links[i];
                if (k.isIs || !ArithOp(k.op)) return INT32_MIN;
                int y = Value(*k.operand, env, INT32_MIN);
                if (y == INT32_MIN) return y;
                int d = i + 1 == ch.links.size() && dst != INT32_MIN ? dst : Temp();
                Emit(ArithCode(k.op), d, acc, y);
                acc = d;
            }
            return acc;
        }
        if (e.kind == ExprKind::Call && !env) {
            auto& call = static_cast<CallExpr&>(e);
            auto* id = AsIdent(call.target.get());
            if (!id) return INT32_MIN;
            NameKind k = in.Resolve(*id);
            if (k == NameKind::Builtin && id->cacheBuiltin == kLen && call.args.size() == 1 &&
                call.args[0]->kind == ExprKind::Ident) {
                int t = TextVar(static_cast<IdentExpr&>(*call.args[0]));
                if (t == INT32_MIN) return t;
                c.callees.push_back({id, k, kLen});
                int d = dst == INT32_MIN ? Temp() : dst;
                Emit(LoopOp::Len, d, t, 0);
                return d;
            }
            if (k != NameKind::GlobalProc) return INT32_MIN;
            Proc* p = id->cacheProc;
            Expr* body = LeafValue(*p);
            if (!body || p->params.size() != call.args.size() || !in.CallRoom()) return INT32_MIN;
            c.callees.push_back({id, k, p});
            c.leafCalls = true;
            std::vector<int> args;
            for (const ExprP& a : call.args) {
                int r = Value(*a, nullptr, INT32_MIN);
                if (r == INT32_MIN) return r;
                args.push_back(r);
            }
            return Value(*body, &args, dst);
        }
        return INT32_MIN;
    }

    static bool CompareOp(BinOp op) {
        return op == BinOp::Eq || op == BinOp::Ne || op == BinOp::Lt || op == BinOp::Gt || op == BinOp::Le ||
            op == BinOp::Ge;
    }

    // A comparison of two integer values, or a run "a + b * c = d" whose
    // last operator alone compares.
    bool Condition(Expr& e, int32_t& jumpAt) {
        int l, r;
        BinOp op;
        if (e.fast == FastKind::Compare) {
            auto& b = static_cast<BinaryExpr&>(e);
            l = Value(*b.l, nullptr, INT32_MIN);
            if (l == INT32_MIN) return false;
            r = Value(*b.r, nullptr, INT32_MIN);
            op = b.op;
        } else if (auto* ch = dynamic_cast<ChainExpr*>(&e)) {
            if (ch->links.empty() || ch->links.back().isIs || !CompareOp(ch->links.back().op)) return false;
            l = Value(*ch->first, nullptr, INT32_MIN);
            for (size_t i = 0; i + 1 < ch->links.size() && l != INT32_MIN; ++i) {
                const ChainExpr::Link& k = ch->links[i];
                if (k.isIs || !ArithOp(k.op)) return false;
                int y = Value(*k.operand, nullptr, INT32_MIN);
                if (y == INT32_MIN) return false;
                int d = Temp();
                Emit(ArithCode(k.op), d, l, y);
                l = d;
            }
            if (l == INT32_MIN) return false;
            r = Value(*ch->links.back().operand, nullptr, INT32_MIN);
            op = ch->links.back().op;
        } else {
            return false;
        }
        if (r == INT32_MIN) return false;
        LoopOp::Code code;
        switch (op) {
        case BinOp::Eq: code = LoopOp::Jeq; break;
        case BinOp::Ne: code = LoopOp::Jne; break;
        case BinOp::Lt: code = LoopOp::Jlt; break;
        case BinOp::Gt: code = LoopOp::Jgt; break;
        case BinOp::Le: code = LoopOp::Jle; break;
        default: code = LoopOp::Jge; break;
        }
        Emit(code, 0, l, r);
        jumpAt = static_cast<int32_t>(c.ops.size() - 1);
        return true;
    }

    bool Statements(const Block& b, int32_t parent) {
        for (size_t i = 0; i < b.size(); ++i)
            if (!Statement(*b[i], b, static_cast<int32_t>(i), parent)) return false;
        return true;
    }

    bool Statement(Stmt& s, const Block& in, int32_t index, int32_t parent) {
        if (dynamic_cast<NopStmt*>(&s)) return true;
        int32_t mine = static_cast<int32_t>(c.resumes.size());
        c.resumes.push_back({&s, 0, &in, index, parent});
        if (auto* a = dynamic_cast<AssignStmt*>(&s)) {
            auto* id = AsIdent(a->target.get());
            if (a->isSet || !id) return false;
            deopt = mine;
            if (a->appendOperand) {
                int t = TextVar(*id);
                if (t == INT32_MIN) return false;
                Expr& x = *a->appendOperand;
                if (x.kind == ExprKind::Literal && static_cast<LiteralExpr&>(x).value.IsString()) {
                    Emit(LoopOp::Append, t, 0, 0).lit = &static_cast<LiteralExpr&>(x).value;
                } else if (x.kind == ExprKind::Ident) {
                    int y = TextVar(static_cast<IdentExpr&>(x));
                    if (y == INT32_MIN) return false;
                    Emit(LoopOp::AppendVar, t, y, 0);
                } else {
                    return false;
                }
            } else if (a->value->kind == ExprKind::Literal && static_cast<LiteralExpr&>(*a->value).value.IsString()) {
                int t = TextVar(*id);
                if (t == INT32_MIN) return false;
                Emit(LoopOp::SetStr, t, 0, 0).lit = &static_cast<LiteralExpr&>(*a->value).value;
            } else {
                int d = IntVar(*id);
                if (d == INT32_MIN || Value(*a->value, nullptr, d) == INT32_MIN) return false;
            }
            c.resumes[static_cast<size_t>(mine)].pc = static_cast<int32_t>(c.ops.size());
            return true;
        }
        if (auto* f = dynamic_cast<IfStmt*>(&s)) {
            std::vector<int32_t> toEnd;
            for (size_t i = 0; i < f->conds.size(); ++i) {
                deopt = mine;
                int32_t jumpAt = 0;
                if (!Condition(*f->conds[i], jumpAt)) return false;
                if (!Statements(f->blocks[i], mine)) return false;
                deopt = mine;
                Emit(LoopOp::Jmp, 0, 0, 0);
                toEnd.push_back(static_cast<int32_t>(c.ops.size() - 1));
                c.ops[static_cast<size_t>(jumpAt)].jump = static_cast<int32_t>(c.ops.size());
            }
            if (!Statements(f->elseBlock, mine)) return false;
            for (int32_t j : toEnd) c.ops[static_cast<size_t>(j)].jump = static_cast<int32_t>(c.ops.size());
            c.resumes[static_cast<size_t>(mine)].pc = static_cast<int32_t>(c.ops.size());
            return true;
        }
        return false;
    }

    // Places the literals and temporaries after the variables.
    void Place() {
        int nv = static_cast<int>(c.intVars.size());
        int nl = static_cast<int>(lits.size());
        auto at = [&](int r) -> int16_t {
            if (r >= 0) return static_cast<int16_t>(r);
            if (r <= -100000) return static_cast<int16_t>(nv + nl + (-100000 - r));
            return static_cast<int16_t>(nv + (-1 - r));
        };
        for (size_t i = 0; i < c.ops.size(); ++i) {
            LoopOp& o = c.ops[i];
            const Raw& w = raw[i];
            bool textD = o.code == LoopOp::Append || o.code == LoopOp::AppendVar || o.code == LoopOp::SetStr;
            o.d = textD ? static_cast<int16_t>(w.d) : at(w.d);
            o.a = o.code == LoopOp::Len || o.code == LoopOp::AppendVar ? static_cast<int16_t>(w.a) : at(w.a);
            o.b = at(w.b);
        }
        c.regs.assign(static_cast<size_t>(nv + nl + temps), LoopReg{0});
        // The ops reached only from the op before them, and which read its
        // result: from the value it left (not a branch's or a resumed
        // statement's target).
        std::vector<bool> target(c.ops.size() + 1, false);
        target[0] = true;
        for (const LoopOp& o : c.ops)
            if (o.code >= LoopOp::Jeq && o.code <= LoopOp::Jmp) target[static_cast<size_t>(o.jump)] = true;
        size_t n = c.ops.size();
        bool nextJumpedTo = target[n - 1];
        for (const LoopCode::Resume& r : c.resumes) target[static_cast<size_t>(r.pc)] = true;
        auto produces = [](LoopOp::Code k) { return k <= LoopOp::Len; };
        auto reads = [](LoopOp::Code k) { return k <= LoopOp::Mov || (k >= LoopOp::Jeq && k <= LoopOp::Jge); };
        for (size_t i = 1; i < c.ops.size(); ++i) {
            LoopOp& o = c.ops[i];
            const LoopOp& before = c.ops[i - 1];
            if (target[i] || !produces(before.code) || !reads(o.code)) continue;
            o.accA = o.a == before.d;
            o.accB = o.code != LoopOp::Mov && o.b == before.d;
        }
        // The first op comes after the step (Next, the last op), which
        // leaves the value of the op before it.
        if (n >= 3 && !nextJumpedTo && produces(c.ops[n - 2].code) && c.ops[n - 2].d != c.counter &&
            reads(c.ops[0].code)) {
            LoopOp& o = c.ops[0];
            const LoopOp& last = c.ops[n - 2];
            o.accA = o.a == last.d;
            o.accB = o.code != LoopOp::Mov && o.b == last.d;
            if (o.accA || o.accB) c.loopAcc = last.d;
        }
        for (int i = 0; i < nl; ++i) c.regs[static_cast<size_t>(nv + i)] = lits[static_cast<size_t>(i)];
    }
};

// The code of a loop's body for the variables its names mean now, or null
// where it has none. var: the loop's variable.
std::shared_ptr<LoopCode> CompileLoop(Interp& in, ForStmt& f, Variant* var) {
    auto code = std::make_shared<LoopCode>();
    LoopCompiler lc{in, *code, {}, {}, 0, {}, 0, {}};
    bool ok = lc.Statements(f.body, -1);
    if (ok) {
        for (size_t i = 0; i < code->intVars.size(); ++i)
            if (code->intVars[i] == var) code->counter = static_cast<int>(i) + 1;
        if (code->counter == 0) {
            code->intVars.push_back(var);
            code->intNames.push_back(nullptr);
            code->counter = static_cast<int>(code->intVars.size());
        }
        --code->counter;
        ok = Distinct(*code) && code->ops.size() < 30000 &&
            code->intVars.size() + lc.lits.size() + static_cast<size_t>(lc.temps) < 30000;
    }
    if (!ok) return nullptr;
    lc.Emit(LoopOp::Next, 0, 0, 0);
    lc.Place();
    code->stamp = in.bindStamp;
    return code;
}

// A statement of the body run as usual, as the body's block runs it.
[[gnu::noinline]] void RunAsUsual(Interp& in, Stmt& s) {
    try {
        s.Exec(in);
    } catch (ScriptError& e) {
        if (e.line == 0) {
            e.line = s.line;
            e.column = s.col;
        }
        if (!in.frame->resumeNext) throw;
        in.err->Set(e);
    }
}

[[gnu::always_inline]] inline bool IntReg(LoopReg r) { return (r >> 33) == 1; }

// Integer when both operands were Integer and it fits, else Long; false
// where it is a Double (the general rules then).
// acc: the value kept for the next op too.
[[gnu::always_inline]] inline bool PutInt(LoopReg& acc, LoopReg& d, int64_t r, bool small) {
    if (small && r == static_cast<int16_t>(r)) {
        d = acc = MakeReg(r, vbInteger);
        return true;
    }
    if (r == static_cast<int32_t>(r)) {
        d = acc = MakeReg(r, vbLong);
        return true;
    }
    return false;
}

void WriteBack(LoopCode& c, const LoopReg* R) {
    for (size_t i = 0; i < c.intVars.size(); ++i) {
        if (RegType(R[i]) == vbInteger)
            *c.intVars[i] = Variant::Integer(static_cast<int16_t>(RegVal(R[i])));
        else if (RegType(R[i]) == vbLong)
            *c.intVars[i] = Variant::Long(RegVal(R[i]));
    }
}

void Reload(LoopCode& c, LoopReg* R) {
    for (size_t i = 0; i < c.intVars.size(); ++i) {
        const Variant& x = *c.intVars[i];
        if (x.type() == vbInteger)
            R[i] = MakeReg(x.integerValue(), vbInteger);
        else if (x.type() == vbLong)
            R[i] = MakeReg(x.longValue(), vbLong);
        else
            R[i] = 0;
    }
}

enum class LoopEnd { Done, AfterBody, AsUsual };

// The statements of the body after the one of resume r, as usual: where
// running that one as usual may have changed what the code was made for.
[[gnu::noinline]] void FinishBody(Interp& in, const LoopCode& c, int32_t r) {
    for (; r >= 0; r = c.resumes[static_cast<size_t>(r)].parent) {
        const LoopCode::Resume& x = c.resumes[static_cast<size_t>(r)];
        for (size_t j = static_cast<size_t>(x.index) + 1; j < x.block->size(); ++j) RunAsUsual(in, *(*x.block)[j]);
    }
}

// Runs the loop from its body at the counter's present value (already
// checked against the end) until it ends (Done), its counter is not an
// Integer or Long after the body or a statement run as usual declared names
// or loaded code (AfterBody: the caller steps the counter as usual), or the
// code ran as usual too often to pay (AsUsual, at the top of an iteration). The variables hold their values at each return
// and before any statement runs as usual.
// (Each op ends in its own jump to the next, which the processor predicts
// op by op: GCC is told not to merge those ends into one.)
#if defined(__GNUC__) && !defined(__clang__)
#define VB_OWN_JUMPS [[gnu::optimize("no-crossjumping", "no-gcse")]]
#else
#define VB_OWN_JUMPS
#endif
VB_OWN_JUMPS LoopEnd RunLoop(Interp& in, LoopCode& c, int64_t hi, int64_t st, bool wide) {
    // By code, and by which operands are the value the op before left
    // (none, a, b, both): each its own copy of the op.
    static const void* const kLabels[][4] = {{&&add_rr, &&add_ar, &&add_ra, &&add_aa},
                                             {&&sub_rr, &&sub_ar, &&sub_ra, &&sub_aa},
                                             {&&mul_rr, &&mul_ar, &&mul_ra, &&mul_aa},
                                             {&&modk_rr, &&modk_ar, &&modk_ra, &&modk_aa},
                                             {&&idivk_rr, &&idivk_ar, &&idivk_ra, &&idivk_aa},
                                             {&&mod_rr, &&mod_ar, &&mod_ra, &&mod_aa},
                                             {&&idiv_rr, &&idiv_ar, &&idiv_ra, &&idiv_aa},
                                             {&&mov_rr, &&mov_ar, &&mov_ra, &&mov_aa},
                                             {&&len, &&len, &&len, &&len},
                                             {&&jeq_rr, &&jeq_ar, &&jeq_ra, &&jeq_aa},
                                             {&&jne_rr, &&jne_ar, &&jne_ra, &&jne_aa},
                                             {&&jlt_rr, &&jlt_ar, &&jlt_ra, &&jlt_aa},
                                             {&&jgt_rr, &&jgt_ar, &&jgt_ra, &&jgt_aa},
                                             {&&jle_rr, &&jle_ar, &&jle_ra, &&jle_aa},
                                             {&&jge_rr, &&jge_ar, &&jge_ra, &&jge_aa},
                                             {&&jmp, &&jmp, &&jmp, &&jmp},
                                             {&&append, &&append, &&append, &&append},
                                             {&&appendvar, &&appendvar, &&appendvar, &&appendvar},
                                             {&&setstr, &&setstr, &&setstr, &&setstr},
                                             {&&next, &&next, &&next, &&next}};
    if (!c.threaded) {
        for (LoopOp& o : c.ops) o.lbl = kLabels[o.code][(o.accA ? 1 : 0) + (o.accB ? 2 : 0)];
        c.threaded = true;
    }
    LoopReg* R = c.regs.data();
    Variant* const* T = c.textVars.data();
    LoopOp* const base = c.ops.data();
    LoopOp* op = base;
    int64_t rounds = 0, usual = 0;
    // The value the last op computed (and stored): an operand that is that
    // op's result is read from here, not from memory.
    LoopReg acc = 0;
    Reload(c, R);
    if (c.loopAcc >= 0) acc = R[c.loopAcc];
#define VB_NEXT goto*(++op)->lbl
#define VB_GO(pc)                                                                                                      \
    do {                                                                                                               \
        op = base + (pc);                                                                                              \
        goto * op->lbl;                                                                                                \
    } while (0)
#define VB_ARITH(XA, YB, expr)                                                                                         \
    {                                                                                                                  \
        LoopReg x = XA, y = YB;                                                                                        \
        if (!BothInt(x, y)) goto deopt;                                                                                \
        int64_t xv = RegVal(x), yv = RegVal(y);                                                                        \
        if (!PutInt(acc, R[op->d], (expr), BothInteger(x, y))) goto deopt;                                             \
        VB_NEXT;                                                                                                       \
    }
#define VB_JUMP(XA, YB, cmp)                                                                                           \
    {                                                                                                                  \
        LoopReg x = XA, y = YB;                                                                                        \
        if (!BothInt(x, y)) goto deopt;                                                                                \
        if (RegVal(x) cmp RegVal(y)) VB_NEXT;                                                                          \
        VB_GO(op->jump);                                                                                               \
    }
    goto * op->lbl;
// The ops that read registers, for one way of reading their operands
// (labels name_V).
// clang-format off
#define VB_REGISTER_OPS(V, XA, YB) \
add_##V: \
    VB_ARITH(XA, YB, xv + yv) \
sub_##V: \
    VB_ARITH(XA, YB, xv - yv) \
mul_##V: \
    VB_ARITH(XA, YB, xv * yv) \
modk_##V: { \
    LoopReg x = XA, y = YB; \
    if (!IntReg(x)) goto deopt; \
    int64_t xv = RegVal(x), r; \
    /* The sign apart (a branch, not on the value's way). */ \
    if (xv >= 0) { \
        auto ux = static_cast<uint64_t>(xv); \
        auto q = static_cast<uint64_t>((static_cast<unsigned __int128>(op->magic) * ux) >> 64); \
        r = static_cast<int64_t>(ux - q * op->divisor); \
    } else { \
        auto ux = static_cast<uint64_t>(-xv); \
        auto q = static_cast<uint64_t>((static_cast<unsigned __int128>(op->magic) * ux) >> 64); \
        r = -static_cast<int64_t>(ux - q * op->divisor); \
    } \
    if (!PutInt(acc, R[op->d], r, BothInteger(x, y))) goto deopt; \
    VB_NEXT; \
} \
idivk_##V: { \
    LoopReg x = XA, y = YB; \
    if (!IntReg(x)) goto deopt; \
    int64_t xv = RegVal(x); \
    uint64_t ux = static_cast<uint64_t>(xv < 0 ? -xv : xv); \
    auto q = static_cast<int64_t>((static_cast<unsigned __int128>(op->magic) * ux) >> 64); \
    if (!PutInt(acc, R[op->d], (xv < 0) != (RegVal(y) < 0) ? -q : q, BothInteger(x, y))) goto deopt; \
    VB_NEXT; \
} \
mod_##V: { \
    LoopReg x = XA, y = YB; \
    if (!BothInt(x, y) || RegVal(y) == 0) goto deopt; \
    int64_t r = RegVal(y) == -1 ? 0 : RegVal(x) % RegVal(y); \
    if (!PutInt(acc, R[op->d], r, BothInteger(x, y))) goto deopt; \
    VB_NEXT; \
} \
idiv_##V: { \
    LoopReg x = XA, y = YB; \
    if (!BothInt(x, y) || RegVal(y) == 0) goto deopt; \
    int64_t q = RegVal(y) == -1 ? -static_cast<int64_t>(RegVal(x)) : RegVal(x) / RegVal(y); \
    if (!PutInt(acc, R[op->d], q, BothInteger(x, y))) goto deopt; \
    VB_NEXT; \
} \
mov_##V: \
    acc = XA; \
    if (!IntReg(acc)) goto deopt; \
    R[op->d] = acc; \
    VB_NEXT; \
jeq_##V: \
    VB_JUMP(XA, YB, ==) \
jne_##V: \
    VB_JUMP(XA, YB, !=) \
jlt_##V: \
    VB_JUMP(XA, YB, <) \
jgt_##V: \
    VB_JUMP(XA, YB, >) \
jle_##V: \
    VB_JUMP(XA, YB, <=) \
jge_##V: \
    VB_JUMP(XA, YB, >=)
    // clang-format on
    VB_REGISTER_OPS(rr, R[op->a], R[op->b])
    VB_REGISTER_OPS(ar, acc, R[op->b])
    VB_REGISTER_OPS(ra, R[op->a], acc)
    VB_REGISTER_OPS(aa, acc, acc)
#undef VB_REGISTER_OPS
len : {
    const Variant& s = *T[op->a];
    if (!s.IsString()) goto deopt;
    size_t n = s.str().size();
    if (n > INT32_MAX) goto deopt;
    acc = MakeReg(static_cast<int64_t>(n), vbLong);
    R[op->d] = acc;
    VB_NEXT;
}
jmp:
    VB_GO(op->jump);
append : {
    Variant& s = *T[op->d];
    if (!s.IsString()) goto deopt;
    s.mutableStr() += op->lit->str();
    VB_NEXT;
}
appendvar : {
    Variant& s = *T[op->d];
    const Variant& x = *T[op->a];
    if (!s.IsString() || !x.IsString()) goto deopt;
    if (&s == &x) {
        std::string twice = x.str();
        s.mutableStr() += twice;
    } else {
        s.mutableStr() += x.str();
    }
    VB_NEXT;
}
setstr:
    *T[op->d] = *op->lit;
    VB_NEXT;
next : {
    LoopReg& k = R[c.counter];
    if (!IntReg(k)) {
        WriteBack(c, R);
        return LoopEnd::AfterBody;
    }
    int64_t nx = RegVal(k) + st;
    if (!wide && nx == static_cast<int16_t>(nx))
        k = MakeReg(nx, vbInteger);
    else if (nx == static_cast<int32_t>(nx))
        k = MakeReg(nx, vbLong);
    else {
        WriteBack(c, R);
        Raise(6);
    }
    if (st >= 0 ? nx > hi : nx < hi) {
        WriteBack(c, R);
        return LoopEnd::Done;
    }
    // Statements run as usual in more than a quarter of the rounds: the
    // loop goes on as usual.
    if (usual && ++rounds >= 64 && usual * 4 > rounds) {
        WriteBack(c, R);
        return LoopEnd::AsUsual;
    }
    VB_GO(0);
}
deopt : {
    WriteBack(c, R);
    const LoopCode::Resume& rs = c.resumes[static_cast<size_t>(op->deopt)];
    uint64_t epoch = in.epoch;
    RunAsUsual(in, *rs.stmt);
    if (in.epoch != epoch) {
        FinishBody(in, c, op->deopt);
        return LoopEnd::AfterBody;
    }
    Reload(c, R);
    if (c.loopAcc >= 0) acc = R[c.loopAcc];
    ++usual;
    VB_GO(rs.pc);
}
#undef VB_NEXT
#undef VB_GO
#undef VB_ARITH
#undef VB_JUMP
}

} // namespace

namespace {
[[gnu::noinline]] LoopEnd RunCompiled(Interp& in, ForStmt& f, Variant* var, int64_t hi, int64_t st, bool wide);

// The compiled body for this entry of f's loop, or null: for a loop of
// enough rounds to pay, where its code is not running already.
std::shared_ptr<LoopCode> LoopCodeFor(Interp& in, ForStmt& f, Variant* var, int64_t c, int64_t hi, int64_t st) {
    if (f.codeFails >= 8) return nullptr;
    if (st > 0 ? (hi - c) / st < 15 : st < 0 ? (c - hi) / -st < 15 : false) return nullptr;
    if (f.code && !f.code->active) {
        if (f.code->stamp == in.bindStamp && f.code->intVars[static_cast<size_t>(f.code->counter)] == var)
            return f.code;
        if (Rebind(in, *f.code, var)) return f.code;
    }
    if (f.code && f.code->active) return nullptr;
    f.code = CompileLoop(in, f, var);
    if (!f.code) ++f.codeFails;
    return f.code;
}
} // namespace

namespace {
// The loop of f from its start value (an Integer or Long) run as compiled
// code where it has some: Done, AfterBody (the first step as usual), or
// AsUsual (the whole loop as usual from its check).
LoopEnd RunCompiled(Interp& in, ForStmt& f, Variant* var, int64_t hi, int64_t st, bool wide) {
    const Variant& cur = *var;
    int64_t c = cur.type() == vbInteger ? cur.integerValue() : cur.longValue();
    if (st >= 0 ? c > hi : c < hi) return LoopEnd::AsUsual;
    std::shared_ptr<LoopCode> lc = LoopCodeFor(in, f, var, c, hi, st);
    if (!lc) return LoopEnd::AsUsual;
    struct Active {
        LoopCode& c;
        ~Active() { --c.active; }
    } active{*lc};
    ++lc->active;
    LoopEnd e = RunLoop(in, *lc, hi, st, wide);
    if (e == LoopEnd::AsUsual) ++f.codeFails;
    return e;
}
} // namespace

Flow ForStmt::Exec(Interp& in) {
    Variant start = ToNumber(from->Eval(in));
    Variant end = ToNumber(to->Eval(in));
    Variant inc = step ? ToNumber(step->Eval(in)) : Variant::Integer(1);
    Variant* var = this->var->Address(in, nullptr);
    if (!var) Raise(1040);
    *var = start;
    bool isInt = [](const Variant& a) { return a.type() == vbInteger || a.type() == vbLong; }(start) &&
        (end.type() == vbInteger || end.type() == vbLong) && (inc.type() == vbInteger || inc.type() == vbLong);
    if (isInt) {
        int64_t hi = end.type() == vbInteger ? end.integerValue() : end.longValue();
        int64_t st = inc.type() == vbInteger ? inc.integerValue() : inc.longValue();
        bool wide = start.type() == vbLong || end.type() == vbLong || inc.type() == vbLong;
        switch (RunCompiled(in, *this, var, hi, st, wide)) {
        case LoopEnd::Done: return Flow::Normal;
        case LoopEnd::AfterBody: goto stepped;
        case LoopEnd::AsUsual: break;
        }
        for (;;) {
            {
                Variant& cur = *var;
                int64_t c;
                if (cur.type() == vbInteger)
                    c = cur.integerValue();
                else if (cur.type() == vbLong)
                    c = cur.longValue();
                else
                    c = ToLong(cur);
                if (st >= 0 ? c > hi : c < hi) break;
                Flow f = RunBlock(in, body);
                if (f == Flow::ExitFor) break;
                if (f != Flow::Normal) return f;
            }
        stepped:
            Variant& now = *var;
            int64_t c;
            if (now.type() == vbInteger)
                c = now.integerValue();
            else if (now.type() == vbLong)
                c = now.longValue();
            else {
                now = Binary(BinOp::Add, now, inc);
                continue;
            }
            int64_t nx = c + st;
            if (!wide && nx >= -32768 && nx <= 32767)
                now = Variant::Integer(static_cast<int16_t>(nx));
            else if (nx >= INT32_MIN && nx <= INT32_MAX)
                now = Variant::Long(static_cast<int32_t>(nx));
            else
                Raise(6);
        }
        return Flow::Normal;
    }
    bool down = ToDouble(inc) < 0;
    for (;;) {
        int c = Compare(*var, end);
        if (down ? c < 0 : c > 0) break;
        Flow f = in.ExecBlock(body);
        if (f == Flow::ExitFor) break;
        if (f != Flow::Normal) return f;
        *var = Binary(BinOp::Add, *var, inc);
    }
    return Flow::Normal;
}

Flow ForEachStmt::Exec(Interp& in) {
    Variant g = group->Eval(in);
    Variant* v = var->Address(in, nullptr);
    if (!v) Raise(1040);
    if (g.IsArray()) {
        Ref<Array> a(g.array());
        struct Lock {
            Array& a;
            ~Lock() { --a.locks; }
        } lock{*a};
        ++a->locks;
        for (size_t i = 0; i < a->data.size(); ++i) {
            *v = a->data[i];
            Flow f = in.ExecBlock(body);
            if (f == Flow::ExitFor) return Flow::Normal;
            if (f != Flow::Normal) return f;
        }
        // Past the last element (or with none) the variable is Empty; Exit
        // For leaves it at the element it stopped on.
        *v = Variant();
        return Flow::Normal;
    }
    if (!g.IsObject()) Raise(451);
    std::vector<Variant> items;
    ObjectOf(g)->Enumerate(items);
    for (auto& it : items) {
        *v = it;
        Flow f = in.ExecBlock(body);
        if (f == Flow::ExitFor) return Flow::Normal;
        if (f != Flow::Normal) return f;
    }
    *v = Variant();
    return Flow::Normal;
}

Flow DoStmt::Exec(Interp& in) {
    for (;;) {
        if (preCond) {
            int fast = TryFastCondition(in, *preCond);
            bool t = fast >= 0 ? fast != 0 : Truthy(preCond->Eval(in));
            if (t == preUntil) break;
        }
        Flow f = in.ExecBlock(body);
        if (f == Flow::ExitDo) break;
        if (f != Flow::Normal) return f;
        if (postCond) {
            int fast = TryFastCondition(in, *postCond);
            bool t = fast >= 0 ? fast != 0 : Truthy(postCond->Eval(in));
            if (t == postUntil) break;
        }
    }
    return Flow::Normal;
}

Flow OnErrorStmt::Exec(Interp& in) {
    in.frame->resumeNext = resumeNext;
    in.err->Clear();
    return Flow::Normal;
}

Flow WithStmt::Exec(Interp& in) {
    Variant o = obj->Eval(in);
    if (!o.IsObject()) Raise(424);
    in.frame->with.push_back(std::move(o));
    struct Pop {
        Frame* f;
        ~Pop() { f->with.pop_back(); }
    } pop{in.frame};
    return in.ExecBlock(body);
}

} // namespace vbscript
