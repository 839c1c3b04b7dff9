#include "Interp.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Code.h"
#include "FastPath.h"
#include "LoopCode.h"
#if HV_VBSCRIPT_JIT
#include "NativeCode.h"
#endif
#include "Operators.h"
#include "Text.h"
#include <vbrt/Error.h>

namespace vbscript {

namespace {

constexpr size_t kFastArgs = 6;
constexpr size_t kDirectFrameArgs = 4;

// The lowest address of this thread's stack and how much of it to keep free
// at a procedure call or an Execute/Eval (half of it, at most 2 MB): room for
// the deepest statements and expressions the parser lets one text hold, and
// for the built-ins they call; high is its end. low is 0 when unknown (no
// check then).
struct StackBounds {
    uintptr_t low = 0;
    uintptr_t high = UINTPTR_MAX;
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
            b.high = b.low + size;
            b.reserve = std::min<uintptr_t>(size / 2, 2u << 20);
        }
        pthread_attr_destroy(&attr);
        return b;
    }();
    return bounds;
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
    FrameGuard(Interp& i, Frame* f) : in(i), saved(i.frame) { in.SwitchFrame(f); }
    ~FrameGuard() { in.SwitchFrame(saved); }
};

} // namespace

// Reads an element of an array value (no copy of the array).
Variant IndexValue(const Variant& v, ArgList& args, const std::string& name) {
    if (v.IsArray()) {
        const Array& a = *v.array();
        if (args.size() == 1 && a.count.size() == 1) {
            // One index into one dimension: without a list of the indexes.
            int64_t i = static_cast<int64_t>(ToLong(*args[0])) - a.lbound[0];
            if (i < 0 || i >= a.count[0]) Raise(9);
            return a.data[static_cast<size_t>(i)];
        }
        return a.data[a.Offset(Indexes(args, args.size()))];
    }
    if (v.IsObject()) {
        if (!v.object()) Raise(91);
        return v.object()->Invoke(MemberName{"", ""}, InvokeKind::Get, args);
    }
    if (args.empty()) return v;
    RaiseNamed(13, name);
}

void ArgHold::Keep(Array& a) {
    ++a.pins;
    ++a.locks;
    if (keptCount < kInline) {
        a.AddRef();
        kept[keptCount++] = &a;
    } else {
        keepMore.push_back(Ref<Array>(&a));
    }
}

ArgHold::~ArgHold() {
    for (size_t i = 0; i < keptCount; ++i) {
        --kept[i]->pins;
        --kept[i]->locks;
        kept[i]->Release();
    }
    for (auto& a : keepMore) {
        --a->pins;
        --a->locks;
    }
}

// ------------------------------------------------------------ interpreter

Interp::Interp() : err(MakeRef<ErrObject>()), life(std::make_shared<int>(0)) {
    global.key = &global;
    global.terminable = &terminable;
    frame = &global;
    errVar = Variant::Obj(err);
    curStamp = FreeStampOf(nullptr);
#if HV_VBSCRIPT_JIT
    nativeAfter = NativeAfterDefault();
#endif
    StackFromThisThread();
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
    for (ClassShared* c : classShared_) c->alive = false;
    terminable = 0; // (the instances left run no code now)
    procs_.clear();
    classes_.clear();
    units_.clear();
    unfolded_.clear();
    foldConsts_ = true;
    for (ClassShared* c : classShared_) c->Release();
    classShared_.clear();
    err->Clear();
    ++epoch;
    NamesChanged();
}

void Interp::Reset() {
    ClearState();
    SwitchFrame(&global);
    NamesChanged();
    for (auto& [n, o] : named_) {
        GlobalVar& g = DeclareGlobal(text::Lower(n));
        g.value = Variant::Obj(o);
        g.isConst = true;
    }
}

void Interp::AddNamedObject(const std::string& name, Ref<Object> obj) {
    named_.emplace_back(name, obj);
    GlobalVar& g = DeclareGlobal(text::Lower(name));
    if (g.foldable) Unfold(&g);
    g.value = Variant::Obj(obj);
    if (!g.isConst) {
        g.isConst = true;
        NamesChanged();
    }
}

void Interp::AddFunction(const std::string& name, std::function<Variant(ArgList&)> fn) {
    hostFns_[text::Lower(name)] = std::move(fn);
    ++epoch;
    NamesChanged();
}

GlobalVar& Interp::DeclareGlobal(const std::string& lower) {
    auto& slot = globals_[lower];
    if (!slot) {
        slot = std::make_unique<GlobalVar>();
        ++epoch;
        NamesChanged();
        NamesChanged();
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
        NamesChanged();
        return frame->slots[static_cast<size_t>(im->second)];
    }
    if (!frame->implicit) {
        frame->Shadow(); // so that the frame's End drops the map
        frame->implicit = std::make_unique<std::unordered_map<std::string, std::unique_ptr<Variant>>>();
    }
    auto& v = (*frame->implicit)[lower];
    if (!v) {
        v = std::make_unique<Variant>();
        frame->key = nullptr; // names may mean the new variable now
        frame->Shadow();
        ++epoch;
        NamesChanged();
        NamesChanged();
    }
    return v.get();
}

namespace {
// Whether a and b are the same value of the same type (neither an object nor
// an array).
bool SameValue(const Variant& a, const Variant& b) {
    if (a.type() != b.type()) return false;
    if (a.IsString()) return a.str() == b.str();
    return !a.IsObject() && !a.IsArray() && a.currencyScaled() == b.currencyScaled();
}
} // namespace

void Interp::ConstsOf(const Unit& unit) {
    // Whether every Const of lower in unit gives it v, and no Dim declares it.
    auto oneValue = [&](const std::string& lower, const Variant& v) {
        for (const ConstStmt::Item* c : unit.globalConsts)
            if (c->lower == lower &&
                (c->value->kind != ExprKind::Literal || !SameValue(static_cast<LiteralExpr&>(*c->value).value, v)))
                return false;
        for (const DimItem* d : unit.globalDims)
            if (d->lower == lower) return false;
        return true;
    };
    for (const ConstStmt::Item* c : unit.globalConsts)
        if (GlobalVar* g = FindGlobal(c->lower); g && g->foldable && !oneValue(c->lower, g->value)) Unfold(g);
    for (const DimItem* d : unit.globalDims)
        if (GlobalVar* g = FindGlobal(d->lower); g && g->foldable) Unfold(g);
    // The names exist from the start; each stays Empty until its Dim runs
    // (which makes the array of an array declaration), and each constant
    // of a literal value has it.
    for (DimItem* d : unit.globalDims)
        if (!FindGlobal(d->lower)) DeclareGlobal(d->lower);
    for (ConstStmt::Item* c : unit.globalConsts) {
        if (c->value->kind != ExprKind::Literal || FindGlobal(c->lower)) continue;
        GlobalVar& g = DeclareGlobal(c->lower);
        g.value = static_cast<LiteralExpr&>(*c->value).value;
        g.isConst = true;
        g.foldable = !g.value.IsObject() && !g.value.IsArray() && oneValue(c->lower, g.value);
    }
}

void Interp::Unfold(GlobalVar* g) {
    if (g) g->foldable = false;
    if (!foldConsts_ && g) return; // (no code read a constant as a literal since the bodies were compiled anew)
    auto again = [&](Proc& p) {
        if (p.codeState != 1) return;
        unfolded_.push_back(std::move(p.code));
        CompileCode(p);
    };
    for (auto& un : units_) {
        for (auto& p : un->procs) again(*p);
        for (auto& c : un->classes)
            for (auto& p : c->procs) again(*p);
    }
}

ClassDef* Interp::FindClass(const std::string& lower) const {
    auto it = classes_.find(lower);
    return it == classes_.end() ? nullptr : it->second;
}

void Interp::Load(std::unique_ptr<Unit> unit) {
    for (auto& c : unit->classes) {
        classes_[c->lower] = c.get();
        classShared_.reserve(classShared_.size() + 1);
        c->shared = new ClassShared{c->name, this};
        classShared_.push_back(c->shared);
        for (const FieldDef& f : c->fields) c->arrayFields |= f.isArray;
    }
    for (auto& p : unit->procs) procs_[p->lower] = p.get();
    unit->in = this;
    ++epoch;
    NamesChanged();
    if (unit->namesRunners && foldConsts_) {
        foldConsts_ = false;
        Unfold(nullptr);
    }
    if (frame == &global || !frame->proc) ConstsOf(*unit);
    Unit* u = unit.get();
    bool keep = !unit->procs.empty() || !unit->classes.empty();
    std::unique_ptr<Unit> temp;
    if (keep)
        units_.push_back(std::move(unit));
    else
        temp = std::move(unit);
    if (ProcCode* code = CompileMain(*u))
        RunMain(*this, *code);
    else
        ExecBlock(u->main);
}

void Interp::RunGlobal(std::string_view code) {
    StackFromThisThread();
    CheckStack();
    auto unit = ParseProgram(code);
    FrameGuard g(*this, &global);
    Load(std::move(unit));
}

Variant Interp::EvalGlobal(std::string_view expr) {
    StackFromThisThread();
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
    StackFromThisThread();
    FrameGuard g(*this, &global);
    return CallProc(it->second, nullptr, args);
}

Flow Interp::ExecBlock(const Block& b) { return RunBlock(*this, b); }

// p's body run in f, whose arguments are bound; its value.
[[gnu::always_inline]] inline Variant Interp::RunFrame(Proc* p, ClassInstance* me, Frame& f) {
    return RunCall(*this, p, me, f, *CodeOf(*p));
}

// The argument e: the variable of a name (by reference), else its value in
// temp; where it is.
[[gnu::always_inline]] inline Variant* Interp::BindArg(Expr& e, Variant& temp) {
    if (e.kind == ExprKind::Ident)
        if (Variant* v = static_cast<IdentExpr&>(e).IdentExpr::Address(*this, nullptr)) return v;
    if (FastTry(e)) {
        // An Integer or Long operation (n - 1) without the general rules.
        FastR r = FastInt(*this, e, nullptr);
        if (r.t) {
            temp = FastValue(r);
            return &temp;
        }
        ++e.fastMisses;
    }
    temp = e.kind == ExprKind::Literal ? Variant(static_cast<LiteralExpr&>(e).value) : e.Eval(*this);
    return &temp;
}

Variant Interp::CallProc(Proc* p, ClassInstance* me, ArgList& args) {
    if (args.size() != p->params.size()) RaiseNamed(450, p->name);
    if (depth_ >= kMaxDepth) Raise(28);
    CheckStack();
    // (the frame laid out as its compiled body's: calls compiled into it take slots after its own)
    ProcCode& code = *CodeOf(*p);
    CallFrame cf(*this, p, me, code.slots, code.firstImplicit);
    Frame& f = cf.f;
    for (size_t i = 0; i < p->params.size(); ++i) {
        if (p->params[i].byVal || args[i]->type() == vbError)
            f.own[i] = *args[i];
        else
            f.Bind(i, args[i]);
    }
    return RunCall(*this, p, me, f, code);
}

// The arguments as an argument list (where the count is wrong: read before
// 450 is raised, as usual).
[[gnu::noinline]] Variant Interp::CallProcListed(Proc* p, ClassInstance* me, const std::vector<ExprP>& exprs) {
    Variant temps[kDirectFrameArgs];
    ArgList ptrs;
    for (size_t i = 0; i < exprs.size() && i < kDirectFrameArgs; ++i) ptrs.push_back(BindArg(*exprs[i], temps[i]));
    if (exprs.size() > kDirectFrameArgs) RaiseNamed(450, p->name);
    return CallProc(p, me, ptrs);
}

Variant Interp::CallProcDirect(Proc* p, ClassInstance* me, const std::vector<ExprP>& exprs) {
    ProcCode& code = *CodeOf(*p);
    const size_t n = exprs.size();
    if (n != code.params || n > kDirectFrameArgs) return CallProcListed(p, me, exprs);
    InPlaceVariants<kDirectFrameArgs> held;
    CallFrame cf(*this, p, me, code.slots, code.firstImplicit);
    Frame& f = cf.f;
    for (size_t i = 0; i < n; ++i) {
        BindFrameArg(f, ((code.byVal >> i) & 1) != 0, i, BindArg(*exprs[i], f.own[i]), held);
    }
    if (!CallRoom()) Raise(28);
    return RunFrame(p, me, f);
}

[[gnu::noinline]] Frame& Interp::NewFrame() {
    // All frames are taken: the new one goes on top.
    auto f = std::make_unique<Frame>();
    f->terminable = &terminable;
    if (!frames_.empty()) frames_.back()->stackNext = f.get();
    frames_.push_back(std::move(f));
    return *frames_.back();
}

void Frame::BindFields(const Proc& p, ClassInstance& instance) {
    Variant* const fields = &instance.fields[0];
    for (const auto& [slot, at] : p.fieldSlots) slots[slot] = fields + at;
}

Variant Interp::RunBound(Proc* p, ClassInstance* me, Frame& f) {
    if (depth_ >= kMaxDepth) Raise(28);
    CheckStack();
    return RunFrame(p, me, f);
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

Variant Interp::CallBuiltin(const Builtin* b, ArgList& args, bool asValue) {
    if (asValue && (b->flags & Builtin::kStatement)) RaiseNamed(13, b->name);
    int n = static_cast<int>(args.size());
    if (n < b->minArgs || n > b->maxArgs) {
        if (b->flags & Builtin::kUnnamedCount) Raise(450);
        RaiseNamed(450, b->name);
    }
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

// Out of stack space (28) before the thread's stack runs out: the call depth
// alone does not bound it, as each call's statements and expressions, and
// Execute or Eval of text that runs itself again, take stack of their own.
void Interp::StackFromThisThread() {
    const StackBounds& b = ThisThreadsStack();
    stackLimit_ = b.low == 0 ? 0 : b.low + b.reserve;
    const uintptr_t high = b.low == 0 ? UINTPTR_MAX : b.high;
    stackSpan_ = high > stackLimit_ ? high - stackLimit_ : 0;
}

[[gnu::noinline]] bool Interp::StackRoomSlow() {
    // Called on another thread than the last call from the host: its own stack.
    StackFromThisThread();
    return InStack(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
}

// ------------------------------------------------------------ expressions

namespace {
const std::vector<ExprP> kNoArgs;
// The slot of a name resolved as a member of the running instance's class.
inline ClassSlot OwnMember(const IdentExpr& id) { return ClassSlot{-1, false, true, id.cacheMember}; }
} // namespace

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
        return in.frame->me->InvokeSlot(OwnMember(*this), name, InvokeKind::Get, none);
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
    if (Proc* d = DirectMember(in, *this, p)) return in.CallProcDirect(d, static_cast<ClassInstance*>(p), kNoArgs);
    ArgList none;
    return InvokeMember(in, *this, p, InvokeKind::Get, none);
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
// The indexes of an element of an array variable, read as values (an index
// is never passed by reference): a few in place, without an argument holder.
constexpr size_t kFastIndexes = 3;
struct ElementIndexes {
    int32_t at[kFastIndexes];
    size_t n = 0;
};

// The variable of a name that Resolve has just found to be of kind k, one
// of the variable kinds (VarOf without resolving it again).
[[gnu::always_inline]] inline Variant* VarOfKind(Interp& in, IdentExpr& id, NameKind k) {
    switch (k) {
    case NameKind::Local: return in.frame->slots[static_cast<size_t>(id.slot)];
    case NameKind::Field: return &in.frame->me->fields[static_cast<size_t>(id.cacheIndex)];
    default: return id.cacheVar;
    }
}

[[gnu::always_inline]] inline bool FewIndexes(const std::vector<ExprP>& args) {
    return !args.empty() && args.size() <= kFastIndexes;
}

void ReadIndexes(Interp& in, const std::vector<ExprP>& args, ElementIndexes& ix) {
    for (const ExprP& e : args) {
        if (FastTry(*e)) {
            // An Integer or Long operation (j + 1) without a Variant.
            FastR r = FastInt(in, *e, nullptr);
            if (r.t == vbInteger || r.t == vbLong) {
                ix.at[ix.n++] = static_cast<int32_t>(r.v);
                continue;
            }
            if (!r.t) ++e->fastMisses;
        }
        Variant tmp;
        const Variant& v = OperandRef(in, *e, tmp);
        ix.at[ix.n++] = v.type() == vbLong ? v.longValue() : v.type() == vbInteger ? v.integerValue() : ToLong(v);
    }
}

// The offset of the element at ix in a, or 9 (one index within an array
// of one dimension by its Array::count1 alone).
[[gnu::always_inline]] inline size_t OffsetOf(const Array& a, const ElementIndexes& ix) {
    if (ix.n == 1) {
        const auto i = static_cast<uint64_t>(static_cast<int64_t>(ix.at[0]) - a.lbound1);
        if (i < a.count1) [[likely]]
            return static_cast<size_t>(i);
    }
    if (ix.n == 1 && a.count.size() == 1) {
        int64_t i = static_cast<int64_t>(ix.at[0]) - a.lbound[0];
        if (i < 0 || i >= a.count[0]) Raise(9);
        return static_cast<size_t>(i);
    }
    if (ix.n != a.count.size() || a.data.empty()) Raise(9);
    size_t off = 0, mul = 1;
    for (size_t d = 0; d < ix.n; ++d) {
        int64_t i = static_cast<int64_t>(ix.at[d]) - a.lbound[d];
        if (i < 0 || i >= a.count[d]) Raise(9);
        off += static_cast<size_t>(i) * mul;
        mul *= static_cast<size_t>(a.count[d]);
    }
    return off;
}

// Where the indexes read made the variable something else than an array:
// the general rules for it, with the indexes as values.
Variant IndexedOther(Variant& var, const ElementIndexes& ix, const std::string& name) {
    Variant vals[kFastIndexes];
    ArgList ptrs;
    for (size_t i = 0; i < ix.n; ++i) {
        vals[i] = Variant::Long(ix.at[i]);
        ptrs.push_back(&vals[i]);
    }
    return IndexValue(var, ptrs, name);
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

// A call with such arguments: names by reference, other values in
// temporaries here; call(ptrs) makes it.
template <class Call>
[[gnu::always_inline]] inline Variant WithDirectArgs(Interp& in, const std::vector<ExprP>& exprs, Call&& call) {
    // Temporaries made only for the arguments that need one.
    InPlaceVariants<kDirectArgs> temps;
    ArgList ptrs;
    for (const ExprP& arg : exprs) {
        Expr* e = arg.get();
        Variant* v = e->kind == ExprKind::Ident ? static_cast<IdentExpr*>(e)->IdentExpr::Address(in, nullptr) : nullptr;
        if (!v && FastTry(*e)) {
            // An Integer or Long operation (n - 1) without the general rules.
            FastR r = FastInt(in, *e, nullptr);
            if (r.t)
                v = temps.Add(FastValue(r));
            else
                ++e->fastMisses;
        }
        if (!v)
            v = temps.Add(e->kind == ExprKind::Literal ? Variant(static_cast<LiteralExpr*>(e)->value) : e->Eval(in));
        ptrs.push_back(v);
    }
    return call(ptrs);
}

Variant CallDirect(Interp& in, Proc* p, ClassInstance* me, const std::vector<ExprP>& exprs) {
    return in.CallProcDirect(p, me, exprs);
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
        // The function calling itself by its name.
        if (k == NameKind::Local && id->isResult && !args.empty() && DirectArgs(args))
            return CallDirect(in, in.SelfCallee(), in.frame->me, args);
        if (IsVarKind(k) && !(k == NameKind::Local && id->isResult) && FewIndexes(args)) {
            Variant* v = VarOfKind(in, *id, k);
            if (v->IsArray()) {
                ElementIndexes ix;
                ReadIndexes(in, args, ix);
                if (!v->IsArray()) return IndexedOther(*v, ix, id->name);
                const Array& a = *v->array();
                return a.data[OffsetOf(a, ix)];
            }
            if (v->IsObject() && DirectArgs(args)) {
                Variant o = *v; // held while its member runs
                return WithDirectArgs(in, args, [&](ArgList& ptrs) { return IndexValue(o, ptrs, id->name); });
            }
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
            return in.frame->me->InvokeSlot(OwnMember(*id), id->name, InvokeKind::Get, hold.ptrs);
        case NameKind::GlobalProc: in.BuildArgs(args, hold); return in.CallProc(id->cacheProc, nullptr, hold.ptrs);
        case NameKind::Builtin: in.BuildArgs(args, hold); return in.CallBuiltin(id->cacheBuiltin, hold.ptrs);
        case NameKind::HostFn: in.BuildArgs(args, hold); return (*id->cacheHost)(hold.ptrs);
        default: RaiseNamed(13, id->name);
        }
        // The function calling itself.
        in.BuildArgs(args, hold);
        return in.CallProc(in.SelfCallee(), in.frame->me, hold.ptrs);
    }
    if (auto* m = AsMember(target.get()); m && DirectArgs(args)) {
        Variant o = m->obj ? m->obj->Eval(in) : in.WithObject();
        Object* p = ObjectOf(o);
        if (Proc* d = DirectMember(in, *m, p)) return in.CallProcDirect(d, static_cast<ClassInstance*>(p), args);
        return WithDirectArgs(in, args, [&](ArgList& ptrs) { return InvokeMember(in, *m, p, InvokeKind::Get, ptrs); });
    }
    ArgHold hold;
    if (auto* m = AsMember(target.get())) {
        Variant o = m->obj ? m->obj->Eval(in) : in.WithObject();
        Object* p = ObjectOf(o);
        in.BuildArgs(args, hold);
        return InvokeMember(in, *m, p, InvokeKind::Get, hold.ptrs);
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
    // Reading the indexes may have made the variable something else.
    if (!v->IsArray()) return hold->NewTemp(IndexValue(*v, idx.ptrs, id->name));
    Array& a = v->mutableArray();
    Variant* elem = &ElementOf(a, idx.ptrs, idx.ptrs.size());
    // Held (and kept from ReDim) while the call may write through it.
    hold->Keep(a);
    return elem;
}

namespace {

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
    ClassDef* d = ClassIn(in);
    if (!d) RaiseNamed(506, name);
    Ref<ClassInstance> inst(ClassInstance::Make(d));
    if (d->init) {
        ArgList none;
        in.CallProc(d->init, inst.get(), none);
    }
    return Variant::Obj(inst);
}

ClassDef* NewExpr::ClassIn(Interp& in) {
    if (classEpoch != in.epoch) {
        cls = lower == "regexp" ? nullptr : in.FindClass(lower);
        classEpoch = in.epoch;
    }
    return cls;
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

// v (an object's default value already taken for Let) into an element:
// its old value ends after the new one is in, as ending it may run code
// (Class_Terminate) that makes the array anew.
[[gnu::always_inline]] inline void StoreElement(Variant& dst, Variant&& v) {
    Variant old(std::move(dst));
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
    // A variable's value copied to another (an object's default value and
    // names that are not plain variables take the general way).
    if (value->kind == ExprKind::Ident && target->kind == ExprKind::Ident && !isSet && !appendOperand) {
        const Variant* src = NameVar(in, static_cast<IdentExpr&>(*value));
        if (src && !src->IsObject()) {
            if (Variant* dst = PlainTarget(in, static_cast<IdentExpr&>(*target))) {
                *dst = *src;
                return Flow::Normal;
            }
        }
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
    Variant v = value->Eval(in);
    // A value (not an object) into a plain variable: stored where it is.
    if (target->kind == ExprKind::Ident && !isSet && !v.IsObject()) {
        if (Variant* dst = PlainTarget(in, static_cast<IdentExpr&>(*target))) {
            *dst = std::move(v);
            return Flow::Normal;
        }
    }
    return Store(in, std::move(v));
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
            in.frame->me->InvokeSlot(OwnMember(*id), id->name, kind, args);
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
        InvokeMember(in, *m, p, kind, args);
        return Flow::Normal;
    }
    auto* c = AsCall(target.get());
    if (!c) Raise(501);
    if (auto* id = AsIdent(c->target.get()); id && FewIndexes(c->args)) {
        NameKind k = in.Resolve(*id);
        Variant* var = IsVarKind(k) ? VarOfKind(in, *id, k) : nullptr;
        if (var && var->IsArray()) {
            ElementIndexes ix;
            ReadIndexes(in, c->args, ix);
            // The default value first: its code may make the array anew.
            if (!isSet && v.IsObject() && var->IsArray()) v = ScalarOf(v);
            if (var->IsArray()) {
                Array& a = var->mutableArray();
                StoreElement(a.data[OffsetOf(a, ix)], std::move(v));
                return Flow::Normal;
            }
            if (!var->IsObject()) RaiseNamed(13, id->name);
            Variant vals[kFastIndexes + 1];
            ArgList ptrs;
            for (size_t i = 0; i < ix.n; ++i) {
                vals[i] = Variant::Long(ix.at[i]);
                ptrs.push_back(&vals[i]);
            }
            ptrs.push_back(&v);
            ObjectOf(*var)->Invoke(MemberName{"", ""}, kind, ptrs);
            return Flow::Normal;
        }
    }
    ArgHold hold;
    if (auto* id = AsIdent(c->target.get())) {
        NameKind k = in.Resolve(*id);
        if (k == NameKind::Member) {
            in.BuildArgs(c->args, hold);
            hold.ptrs.push_back(&v);
            in.frame->me->InvokeSlot(OwnMember(*id), id->name, kind, hold.ptrs);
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
        if (!isSet && v.IsObject() && var->IsArray()) v = ScalarOf(v);
        if (var->IsArray()) {
            Variant& slot = ElementOf(var->mutableArray(), hold.ptrs, hold.ptrs.size());
            StoreElement(slot, std::move(v));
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
        InvokeMember(in, *m, p, kind, hold.ptrs);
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
    if (DirectArgs(*argExprs)) {
        if (id && in.Resolve(*id) == NameKind::GlobalProc) {
            CallDirect(in, id->cacheProc, nullptr, *argExprs);
            return Flow::Normal;
        }
        if (auto* m = AsMember(calleeExpr)) {
            Variant o = m->obj ? m->obj->Eval(in) : in.WithObject();
            Object* p = ObjectOf(o);
            if (Proc* d = DirectMember(in, *m, p)) {
                in.CallProcDirect(d, static_cast<ClassInstance*>(p), *argExprs);
                return Flow::Normal;
            }
            WithDirectArgs(in, *argExprs,
                           [&](ArgList& ptrs) { return InvokeMember(in, *m, p, InvokeKind::Method, ptrs); });
            return Flow::Normal;
        }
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
            in.CallBuiltin(id->cacheBuiltin, hold.ptrs, false);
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
            in.frame->me->InvokeSlot(OwnMember(*id), id->name, InvokeKind::Method, hold.ptrs);
            return Flow::Normal;
        case NameKind::Local:
            if (id->isResult) {
                in.BuildArgs(*argExprs, hold);
                in.CallProc(in.SelfCallee(), in.frame->me, hold.ptrs);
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
        InvokeMember(in, *m, p, InvokeKind::Method, hold.ptrs);
        return Flow::Normal;
    }
    Variant v = calleeExpr->Eval(in);
    if (!argExprs->empty() || hasArgs) {
        in.BuildArgs(*argExprs, hold);
        IndexValue(v, hold.ptrs, "");
    }
    return Flow::Normal;
}

} // namespace vbscript
