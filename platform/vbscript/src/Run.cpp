// The loop that runs a compiled body (Code.h).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <variant>

#include "Code.h"
#include "DictionaryBase.h"
#include "FastPath.h"
#include "InPlace.h"
#include "LoopCode.h"
#include "NumCode.h"
#include "NumFunc.h"
#include "NumLogic.h"
#include "NumOps.h"
#include "Operators.h"

namespace vbscript {

namespace {

constexpr size_t kElemIndexes = 3;
// The most indexes an element passed as an argument has: a Call node's, as
// many as a call's arguments (Compile.cpp).
constexpr size_t kArgIndexes = kFrameArgs;

// The count of arguments of a call path made for Count of them: Count, or
// n's own where it is kAnyCount.
template <size_t Count>
[[gnu::always_inline]] inline size_t CountOf(const CodeExpr& n) {
    return Count == kAnyCount ? static_cast<size_t>(n.argCount) : Count;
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

// Entries of the number path where a node's value is wanted (not its
// operands'): a node whose number path gave up this often (a text, an
// object, a procedure's value) is evaluated as a value only.
constexpr uint8_t kNumberMisses = 64;

[[gnu::always_inline]] inline const Variant& SlotOf(CodeRunner& r, int32_t slot);

// x's number, none where it is of another kind (or x has no number path).
[[gnu::always_inline]] inline FastR TryNumber(CodeRunner& r, const CodeExpr& x) {
    if (!x.ifn || x.misses >= kNumberMisses) return {0, 0};
    FastR f = x.ifn(r, x);
    if (!f.t) ++x.misses;
    return f;
}

// The same for a call's argument or a value stored, often a slot plus or
// minus a literal (CodeExpr::slotStep): that computed in place, as the
// operator's number path computes it.
[[gnu::always_inline]] inline FastR TryStepNumber(CodeRunner& r, const CodeExpr& x) {
    if (x.slotStep) {
        const Variant& v = SlotOf(r, x.pa->slot);
        const VarType t = v.type();
        // (an Integer or a Long is its whole word)
        if (IntLike(t))
            if (FastR f = FitInteger(v.currencyScaled() + x.delta, t == vbInteger && x.stepSmall); f.t) return f;
    }
    return TryNumber(r, x);
}

} // namespace

// The arrays whose elements a call's arguments pass by reference, each held
// and pinned (kept from ReDim and Erase, and its elements where they are)
// from where its element is found until the call's frame has ended, as the
// tree's ArgHold holds them.
struct ElementPins {
    Array* held[kFrameArgs]; // (one at most for each argument)
    size_t count = 0;
    ElementPins() = default;
    ElementPins(const ElementPins&) = delete;
    ElementPins& operator=(const ElementPins&) = delete;
    void Pin(Array& a) {
        a.AddRef();
        ++a.pins;
        ++a.locks;
        held[count++] = &a;
    }
    ~ElementPins() {
        for (size_t i = 0; i < count; ++i) {
            --held[i]->pins;
            --held[i]->locks;
            held[i]->Release();
        }
    }
};

class CodeRunner : public RunnerState {
public:
    CodeRunner(Interp& in, ProcCode& code) : CodeRunner(in, *in.frame, code) {}
    // The same for f, the frame just made the current one.
    CodeRunner(Interp& in, Frame& f, ProcCode& code) : RunnerState(in, f, code) {}

    CodeRunner(const CodeRunner&) = delete;
    CodeRunner& operator=(const CodeRunner&) = delete;
    ~CodeRunner() {
        if (!loops_) return;
        if (loops_ == body_->ownLoops.get())
            body_->ownLoopsBusy = false;
        else
            GiveLoops();
    }

    [[gnu::always_inline]] void Run() {
        // The loops' states, taken only for a body that has loops (and given
        // back when the runner ends): the body's own block where no run has
        // it, else one a run that ended gave back.
        if (body_->loops > 0) {
            if (!body_->ownLoopsBusy && body_->ownLoops) [[likely]] {
                loops_ = body_->ownLoops.get();
                body_->ownLoopsBusy = true;
            } else {
                TakeLoops();
            }
        }
        const CodeOp* at = ops_;
        for (;;) {
            try {
                Steps(at);
                return;
            } catch (ScriptError& e) {
                const CodeOp& op = *at;
                if (e.line == 0) {
                    e.line = op.line;
                    e.column = op.col;
                }
                if (!body_->inlined.empty()) EndInlinedAt(at - ops_);
                if (!frame_->resumeNext) throw;
                interp_->err->Set(e);
                at = ops_ + op.resume;
            }
        }
    }

    // (the spare blocks have room for every block made: no allocation)
    [[gnu::noinline]] void GiveLoops() {
        if (body_->eachLoops) EndEachLoops(loops_, body_->loops);
        body_->spareLoops.emplace_back(loops_);
    }
    // The body's own block made (on its first run), or one beside it: a
    // new block where no run that ended gave one back (with room kept to
    // give it back without allocating). A body with For Each loops has no
    // block of its own: a run gives its block back by GiveLoops, which ends
    // what those loops still hold (after Exit Function, Exit Sub or an error
    // that leaves the body).
    [[gnu::noinline]] void TakeLoops() {
        if (!body_->ownLoops && !body_->eachLoops) {
            body_->ownLoops = std::make_unique<LoopState[]>(static_cast<size_t>(body_->loops));
            body_->ownLoopsBusy = true;
            loops_ = body_->ownLoops.get();
            return;
        }
        auto& spare = body_->spareLoops;
        if (spare.empty()) {
            spare.reserve(++body_->loopBlocks);
            spare.push_back(std::make_unique<LoopState[]>(static_cast<size_t>(body_->loops)));
        }
        loops_ = spare.back().release();
        spare.pop_back();
    }

    static const CodeExpr& Arg(const CodeExpr& n, size_t i) { return *n.argp[i]; }

    // The operations from at on, until the body returns; at is the one
    // running where an error leaves.
    [[gnu::always_inline]] void Steps(const CodeOp*& at) {
        const CodeOp* const ops = ops_;
        for (;;) {
            const CodeOp& op = *at;
            switch (op.kind) {
            case CodeOp::Stmt: {
                Flow f = op.stmt->Exec(*interp_);
                if (f == Flow::Normal) {
                    ++at;
                    break;
                }
                int32_t to = f == Flow::ExitFor ? op.exitFor : f == Flow::ExitDo ? op.exitDo : -1;
                if (to < 0) return;
                at = ops + to;
                break;
            }
            case CodeOp::Store:
                Store(op);
                ++at;
                break;
            case CodeOp::Copy: {
                const Variant& v = *slots_[op.b];
                if (v.IsObject())
                    *slots_[op.slot] = ScalarOf(v);
                else
                    *slots_[op.slot] = v;
                ++at;
                break;
            }
            case CodeOp::StepName:
                if (StepName(op)) {
                    ++at;
                    break;
                }
                [[fallthrough]];
            case CodeOp::StoreName:
                StoreName(op);
                ++at;
                break;
            case CodeOp::StoreElem:
                StoreElem(op);
                ++at;
                break;
            case CodeOp::Jump: at = ops + op.target; break;
            case CodeOp::JumpIfNot: at = Condition(*op.px) ? at + 1 : ops + op.target; break;
            case CodeOp::JumpIf: at = Condition(*op.px) ? ops + op.target : at + 1; break;
            case CodeOp::JumpIfNotCompare: at = Compared(*op.px) ? at + 1 : ops + op.target; break;
            case CodeOp::ForInit: at = ops + ForInit(op, static_cast<size_t>(at - ops)); break;
            case CodeOp::ForCheck: at = ForPast(op) ? ops + op.target : at + 1; break;
            case CodeOp::ForStep:
                // Stepped and checked at once (the check's error is the loop's, as the step's).
                at = StepPast(op) ? ops + op.c : ops + op.alt;
                break;
            case CodeOp::MemberCall:
            case CodeOp::MemberStore:
                RunMemberOp(*this, op);
                ++at;
                break;
            case CodeOp::Return: return;
            // (the statements that call procedures share Region's case: a
            // case more makes the copies of this loop in the call nodes'
            // functions slower)
            case CodeOp::Region:
            case CodeOp::ProcCall:
            case CodeOp::MemberCallNames: at = Region(op); break;
            case CodeOp::InlineEnter: at = InlineEnters(op) ? at + 1 : ops + op.target; break;
            case CodeOp::InlineArg:
                InlineArg(op);
                ++at;
                break;
            case CodeOp::InlineLeave:
                EndSlots(op.slot, op.b);
                ++at;
                break;
            case CodeOp::Select: at = ops + RunSelect(*this, op, *body_, slots_); break;
            case CodeOp::ForEachInit:
            case CodeOp::ForEachNext:
            case CodeOp::ForEachEnd: at = ops + RunEach(*this, op, static_cast<size_t>(at - ops)); break;
            case CodeOp::Append:
                Append(op);
                ++at;
                break;
            case CodeOp::SetVar:
                RunSetOp(*this, op);
                ++at;
                break;
            default: __builtin_unreachable();
            }
        }
    }

    // op run, a Region, ProcCall or MemberCallNames one; the op to go on
    // with (a statement's op is found from its address only for a region).
    [[gnu::noinline]] const CodeOp* Region(const CodeOp& op) {
        if (op.kind != CodeOp::Region) return CallStatement(op);
        return ops_ + RunRegionAt(op, static_cast<size_t>(&op - ops_));
    }
    // The region starting at pc run; the op to go on with.
    [[gnu::noinline]] size_t RunRegionAt(const CodeOp& op, size_t pc) {
        const NumProg* region = body_->regions[static_cast<size_t>(op.region)].second;
        if (region->misses < kRegionMisses) [[likely]] {
            size_t to = RunRegion(*this, *interp_, slots_, loops_, *region, pc);
            if (region->misses < kRegionMisses) [[likely]]
                return to == pc ? Usual(op, pc) : to;
            return Missed(op, pc, *region, to);
        }
        if (RegionResting(*region)) {
            // Reached while resting: its loop begun again.
            if (!WakeRegion(*region)) {
                GiveUpRegion(op, pc);
                return Usual(op, pc);
            }
            StepsTo(pc, static_cast<int32_t>(pc));
        }
        return Missed(op, pc, *region, RunRegion(*this, *interp_, slots_, loops_, *region, pc));
    }
    // After a run of the region at pc that left for the op at to where its
    // runs gained nothing too often: the op to go on with.
    [[gnu::noinline]] size_t Missed(const CodeOp& op, size_t pc, const NumProg& region, size_t to) {
        switch (AfterRegion(region, op.orig == CodeOp::ForCheck)) {
        case RegionNext::Enter: break;
        case RegionNext::Rest: StepsTo(pc, static_cast<int32_t>(pc) + 1); break;
        case RegionNext::GiveUp: GiveUpRegion(op, pc); break;
        }
        return to == pc ? Usual(op, pc) : to;
    }
    // The steps of the loop whose check is at pc go on at alt.
    void StepsTo(size_t pc, int32_t alt) {
        for (CodeOp& o : body_->ops)
            if (o.kind == CodeOp::ForStep && o.target == static_cast<int32_t>(pc)) o.alt = alt;
    }
    // The region at pc given up: its first op made the usual one again (and
    // its loop's step goes on after it).
    void GiveUpRegion(const CodeOp& op, size_t pc) {
        const_cast<CodeOp&>(op).kind = op.orig;
        StepsTo(pc, static_cast<int32_t>(pc) + 1);
    }

    // The op at pc, the start of a region, run as usual; the op after it.
    size_t Usual(const CodeOp& op, size_t pc) {
        switch (op.orig) {
        case CodeOp::Store: Store(op); return pc + 1;
        case CodeOp::Copy: {
            const Variant& v = *slots_[op.b];
            if (v.IsObject())
                *slots_[op.slot] = ScalarOf(v);
            else
                *slots_[op.slot] = v;
            return pc + 1;
        }
        case CodeOp::StoreName: StoreName(op); return pc + 1;
        case CodeOp::StoreElem: StoreElem(op); return pc + 1;
        case CodeOp::JumpIfNot: return Condition(*op.px) ? pc + 1 : static_cast<size_t>(op.target);
        case CodeOp::JumpIf: return Condition(*op.px) ? static_cast<size_t>(op.target) : pc + 1;
        case CodeOp::ForInit: return ForInit(op, pc);
        case CodeOp::ForCheck: return ForPast(op) ? static_cast<size_t>(op.target) : pc + 1;
        case CodeOp::ForStep: {
            ForStep(op);
            const CodeOp& check = body_->ops[static_cast<size_t>(op.target)];
            return ForPast(check) ? static_cast<size_t>(check.target) : static_cast<size_t>(op.alt);
        }
        default: return static_cast<size_t>(op.target); // a Jump
        }
    }

    [[gnu::always_inline]] void Store(const CodeOp& op) {
        const CodeExpr& x = *op.px;
        if (op.quickElem && StoreOfElement(op)) return;
        if (FastR f = TryStepNumber(*this, x); f.t) {
            *slots_[op.slot] = IntVariant(f);
            return;
        }
        // (a literal of another kind, a text the commonest, copied from where
        // it is: its text shared, without a call)
        if (x.kind == CodeExpr::Lit && !x.lit->IsObject()) {
            *slots_[op.slot] = *x.lit;
            return;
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
    [[gnu::always_inline]] void StoreName(const CodeOp& op) {
        if (FastR f = TryNumber(*this, *op.px); f.t) {
            if (Variant* dst = TargetOf(op)) {
                *dst = IntVariant(f);
                return;
            }
            StoreNameOther(static_cast<AssignStmt&>(*op.stmt), IntVariant(f));
            return;
        }
        StoreNameValue(op);
    }
    [[gnu::always_inline]] inline void StoreNameValue(const CodeOp& op);
    // A name assigned itself plus or minus a literal (CodeOp::StepName):
    // added in place where the variable the value's name read last is the
    // one the op writes, which its stamp says the name means now (so that is
    // what reading it reads too; a constant keeps no variable), and it holds
    // an Integer or Long whose sum fits; false, with nothing done, for the
    // usual store.
    [[gnu::always_inline]] bool StepName(const CodeOp& op) {
        const CodeExpr& x = *op.px;
        Variant* dst = op.var;
        if (!dst || dst != x.pa->var || !interp_->Holds(op.stamp)) return false;
        const VarType t = dst->type();
        if (!IntLike(t)) return false;
        const FastR f = FitInteger(dst->currencyScaled() + x.delta, t == vbInteger && x.stepSmall);
        if (!f.t) return false;
        *dst = IntVariant(f);
        return true;
    }

    // The name a StoreName or SetVar op assigns, and the counter of a For
    // loop's op.
    static IdentExpr& AssignedName(const CodeOp& op) {
        return static_cast<IdentExpr&>(*static_cast<AssignStmt&>(*op.stmt).target);
    }
    static IdentExpr& CounterName(const CodeOp& op) {
        return static_cast<IdentExpr&>(*static_cast<ForStmt&>(*op.stmt).var);
    }
    // The variable a StoreName writes in place: its name's (Named gives
    // it, read only where it binds), where writing it runs no code and
    // raises nothing (no constant, no property), found once while its
    // meaning holds.
    template <IdentExpr& (*Named)(const CodeOp&) = AssignedName>
    [[gnu::always_inline]] Variant* TargetOf(const CodeOp& op) {
        if (!interp_->Holds(op.stamp)) BindTarget(op, Named(op));
        return op.var;
    }
    void BindTarget(const CodeOp& op, IdentExpr& id);
    void StoreNameOther(AssignStmt& a, Variant v);
    void Append(const CodeOp& op);
    void AppendStore(const CodeOp& op, Variant* joined);
    void ResolveTarget(const CodeOp& op, IdentExpr& id);
    // The variable of a For loop's counter that is a name: the one kept
    // with op while its meaning holds, else as the tree finds it (a name
    // not yet made made now; null where there is none).
    Variant* CounterOf(const CodeOp& op) {
        if (Variant* v = TargetOf<CounterName>(op)) return v;
        return CounterName(op).IdentExpr::Address(*interp_, nullptr);
    }

    // A comparison of a slot with an Integer or Long literal or another
    // slot (CodeExpr::compare): in place where they hold Integers or Longs;
    // the other kinds ComparedOther's.
    [[gnu::always_inline]] bool Compared(const CodeExpr& x) {
        if (x.compare > CodeExpr::kSlots) return ComparedOther(x);
        const Variant& a = *slots_[x.pa->slot];
        // (an Integer or a Long is its whole word)
        if (IntLike(a.type())) {
            if (x.compare == CodeExpr::kSlotLit) return CompareTrue(x, a.currencyScaled(), x.pb->iv);
            const Variant& b = *slots_[x.pb->slot];
            if (IntLike(b.type())) return CompareTrue(x, a.currencyScaled(), b.currencyScaled());
        }
        return Condition(x);
    }
    // A slot or a name compared with a literal text: in place where the
    // variable (the name's, bound) holds a text (by its length alone where
    // the literal is "").
    [[gnu::noinline]] bool ComparedOther(const CodeExpr& x) {
        const CodeExpr& l = *x.pa;
        const Variant* a = l.kind == CodeExpr::Slot ? slots_[l.slot] : interp_->Holds(l.stamp) ? l.var : nullptr;
        if (!a || !a->IsString()) return Condition(x);
        const std::string& t = x.pb->lit->str();
        if (t.empty()) return ((x.compareTrue >> (a->str().empty() ? 1 : 2)) & 1u) != 0;
        return TextCompared<true>(x, a->str(), t);
    }
    // Whether the comparison x holds of a and b: the bit of their order in
    // x's compareTrue, without a branch on the operator.
    [[gnu::always_inline]] static bool CompareTrue(const CodeExpr& x, int64_t a, int64_t b) {
        const int order = (a > b) - (a < b) + 1;
        return ((x.compareTrue >> order) & 1u) != 0;
    }

    [[gnu::always_inline]] bool Condition(const CodeExpr& x) {
        if (FastR f = TryNumber(*this, x); f.t) return f.t == vbDouble ? DoubleOf(f) != 0 : f.v != 0;
        Variant t;
        const Variant& c = x.fn(*this, x, t);
        return c.type() == vbBoolean ? c.boolValue() : Truthy(c);
    }

    // A number path's value (its word is the Variant's).
    static Variant IntVariant(FastR f) { return Variant::OfWord(static_cast<VarType>(f.t), f.v); }

    // An element assigned (CodeOp::StoreElem): in place where the op's value
    // and element are read where they are, an update in place where it is
    // one (CodeOp::update), else the general way.
    [[gnu::always_inline]] void StoreElem(const CodeOp& op) {
        if (op.quickElem && StoreElemInPlace(op)) return;
        if (op.update && UpdateElement(*this, op)) [[unlikely]]
            return;
        StoreElemUsual(op);
    }
    bool StoreOfElement(const CodeOp& op);
    bool StoreElemInPlace(const CodeOp& op);
    bool StoreElemNamed(const CodeOp& op);
    bool StoreElemFound(const CodeOp& op);
    bool StoreElemNumber(const CodeOp& op);
    bool StoreElemLiteral(const CodeOp& op);
    bool StoreElemObject(const CodeOp& op);
    void StoreElemUsual(const CodeOp& op);
    // op's loop stepped, then whether its check finds it past its end.
    bool StepPast(const CodeOp& op);
    size_t ForInit(const CodeOp& op, size_t pc);
    size_t ForInitValues(const CodeOp& op, size_t pc, FastR a, FastR b, FastR c);
    size_t ForInitWhole(const CodeOp& op, size_t pc, LoopState& s, bool wide, uint8_t top);
    bool ForPast(const CodeOp& op);
    void ForStep(const CodeOp& op);
    // p called with the Count arguments of n; its value in out (Empty
    // before where Fresh, and seen by nothing else until the call returns).
    // Elements: an argument may be an element of an array (ElementArg).
    // Here: the values of arguments that are no numbers nor literals (an
    // object a member gives, a text a built-in makes) evaluated in the
    // call's own function (a recursion's, a call statement's), else in
    // ValueArg, so that the register use of a call node's copy of the op
    // loop stays what it was.
    template <size_t Count, bool Inline = false, bool Fresh = false, bool Elements = false, bool Here = false>
    void CallOf(const CodeExpr& n, Proc* p, ClassInstance* me, ProcCode& code, Variant& out);
    template <size_t Count, bool Elements = false, bool Here = false>
    void BindArgs(const CodeExpr& n, ProcCode& code, Frame& f, ElementPins* pins = nullptr);
    void ProcCallElements(const CodeExpr& n, Proc* p, ClassInstance* me);
    void ProcCall(const CodeOp& op);
    bool InlineEnters(const CodeOp& op);
    void InlineArg(const CodeOp& op);
    void EndSlots(int32_t first, int32_t last);
    void EndInlinedAt(ptrdiff_t pc);
    const CodeOp* CallStatement(const CodeOp& op);
    static void Called(Interp& in, Frame& f, ProcCode& code, Variant& out);
    template <bool Fresh = false>
    [[gnu::always_inline]] static void RunCalled(Interp& in, Frame& f, ProcCode& code, Variant& out);
    void ValueArg(Frame& f, const ProcCode& code, const CodeExpr& a, size_t i);
    void ValueArgHere(Frame& f, const ProcCode& code, const CodeExpr& a, size_t i);
    void HoldArg(Frame& f, const ProcCode& code, size_t i);
    Variant* NameArg(const CodeExpr& a);
    Variant* NameArgSlow(IdentExpr& id);
    Variant* PinnedElement(const CodeExpr& a, ElementPins& pins, Variant& other);
    void ElementArg(Frame& f, const ProcCode& code, const CodeExpr& a, size_t i, ElementPins& pins);
    template <size_t N>
    Variant* MemberArg(const CodeExpr& a, InPlaceVariants<N>& temps, ElementPins& pins);
};

// (RunnerInterp reads a runner as the RunnerState it starts with)
static_assert(std::is_standard_layout_v<CodeRunner>);

namespace {
using Runner = CodeRunner;
[[gnu::always_inline]] inline const Variant& SlotOf(CodeRunner& r, int32_t slot) { return *r.slots_[slot]; }
} // namespace

size_t CodeRunner::ForInit(const CodeOp& op, size_t pc) {
    LoopState& s = loops_[op.loop];
    const auto& ex = body_->exprs;
    const CodeExpr& from = ex[static_cast<size_t>(op.x)];
    const CodeExpr& to = ex[static_cast<size_t>(op.b)];
    // Bounds that are Integers or Longs by their number paths, which run
    // no code where they give none: read without Variants.
    // A literal's number (the commonest bound) is read at once.
    auto whole = [](FastR f) { return IntLike(static_cast<VarType>(f.t)); };
    auto number = [this](const CodeExpr& n) {
        return n.kind == CodeExpr::Lit ? FastR{n.iv, n.it} : TryNumber(*this, n);
    };
    FastR a = number(from), b{0, 0}, c{0, 0};
    if (whole(a)) b = number(to);
    if (whole(b)) c = op.c >= 0 ? number(ex[static_cast<size_t>(op.c)]) : FastR{1, vbInteger};
    if (!whole(c)) return ForInitValues(op, pc, a, b, c);
    Variant* var = op.slot >= 0 ? slots_[op.slot] : CounterOf(op);
    if (!var) Raise(1040);
    s.var = var;
    *var = IntVariant(a);
    s.inc = IntVariant(c);
    // (the end of a loop of whole numbers is its number alone: only a loop
    // of other numbers compares with end's value)
    s.hi = b.v;
    const bool wide = a.t == vbLong || b.t == vbLong || c.t == vbLong;
    return ForInitWhole(op, pc, s, wide, StepTop(wide));
}

// The same where a bound is of another kind: a, b, c the start's, the
// end's and the step's numbers where their number paths gave them (the
// others evaluated here, as values, in the same order).
[[gnu::noinline]] size_t CodeRunner::ForInitValues(const CodeOp& op, size_t pc, FastR a, FastR b, FastR c) {
    LoopState& s = loops_[op.loop];
    const auto& ex = body_->exprs;
    Variant t;
    auto value = [&](const CodeExpr& n, FastR f) { return f.t ? IntVariant(f) : ToNumber(n.fn(*this, n, t)); };
    Variant start = value(ex[static_cast<size_t>(op.x)], a);
    s.end = value(ex[static_cast<size_t>(op.b)], b);
    s.inc = op.c >= 0 ? value(ex[static_cast<size_t>(op.c)], c) : Variant::Integer(1);
    Variant* var = op.slot >= 0 ? slots_[op.slot] : CounterOf(op);
    if (!var) Raise(1040);
    s.var = var;
    *var = start;
    s.isInt = IntLike(start.type()) && IntLike(s.end.type()) && IntLike(s.inc.type());
    if (!s.isInt) {
        s.down = ToDouble(s.inc) < 0;
        // Whole numbers to a Double (To n / 2, To Int(x)): counted as whole
        // numbers to the end's whole number, the counter of the type the
        // start and step give it.
        const bool wide = start.type() == vbLong || s.inc.type() == vbLong;
        if (IntLike(start.type()) && IntLike(s.inc.type()) && s.end.type() == vbDouble &&
            WholeEnd(s.end.doubleValue(), IntValue(s.inc), false, s.hi))
            return ForInitWhole(op, pc, s, wide, StepTopToDouble(s.inc.type() == vbLong));
        return pc + 1;
    }
    s.hi = IntValue(s.end);
    const bool wide = start.type() == vbLong || s.end.type() == vbLong || s.inc.type() == vbLong;
    return ForInitWhole(op, pc, s, wide, StepTop(wide));
}

// A loop of Integers and Longs begun (its counter, step and end's number
// set): run as compiled
// code where that may run it, else on to its check.
[[gnu::always_inline]] inline size_t CodeRunner::ForInitWhole(const CodeOp& op, size_t pc, LoopState& s, bool wide,
                                                              uint8_t top) {
    s.isInt = true;
    s.st = IntValue(s.inc);
    s.wide = wide;
    s.stepTop = top;
    const auto& f = *static_cast<ForStmt*>(op.stmt);
    const int64_t c = IntValue(*s.var);
    // (the loops RunCompiled leaves as usual at once: over before they begin, short, or of code that failed)
    if ((s.st >= 0 ? c > s.hi : c < s.hi) || f.codeFails >= kLoopCodeFails || ShortLoop(c, s.hi, s.st)) return pc + 1;
    switch (RunCompiled(*interp_, *static_cast<ForStmt*>(op.stmt), s.var, s.hi, s.st, s.stepTop)) {
    case LoopEnd::Done: return static_cast<size_t>(op.target);
    case LoopEnd::AfterBody: return static_cast<size_t>(op.alt);
    case LoopEnd::AsUsual: break;
    }
    return pc + 1;
}

// Whether a loop of whole numbers whose counter the body made another value
// (a Double, a text) is past its end: the counter as a whole number, where
// the end is one; compared with a Double end as a loop of other numbers
// compares them.
[[gnu::noinline]] static bool PastWholeEnd(const LoopState& s, const Variant& cur) {
    if (EndIsDouble(s.stepTop)) {
        const int c = Compare(cur, s.end);
        return s.st >= 0 ? c > 0 : c < 0;
    }
    const int64_t c = ToLong(cur);
    return s.st >= 0 ? c > s.hi : c < s.hi;
}

[[gnu::always_inline]] inline bool CodeRunner::ForPast(const CodeOp& op) {
    const LoopState& s = loops_[op.loop];
    const Variant& cur = *s.var;
    if (s.isInt) {
        if (!IntLike(cur.type())) [[unlikely]]
            return PastWholeEnd(s, cur);
        const int64_t c = IntValue(cur);
        return s.st >= 0 ? c > s.hi : c < s.hi;
    }
    int c = Compare(cur, s.end);
    return s.down ? c < 0 : c > 0;
}

// An Integer or Long counter of a loop of whole numbers stepped: an Integer
// while it fits one (unless the loop's values are wider, StepsSmall), then
// a Long, then overflow. The new count.
[[gnu::always_inline]] static inline int64_t StepWhole(const LoopState& s, Variant& now) {
    // (an Integer or a Long is its whole word)
    const FastR f = FitInteger(now.currencyScaled() + s.st, StepsSmall(now.type(), s.stepTop));
    if (!f.t) Raise(6);
    now = Variant::OfWord(static_cast<VarType>(f.t), f.v);
    return f.v;
}

[[gnu::always_inline]] inline void CodeRunner::ForStep(const CodeOp& op) {
    const LoopState& s = loops_[op.loop];
    Variant& now = *s.var;
    if (!s.isInt || !IntLike(now.type())) {
        now = Binary(BinOp::Add, now, s.inc);
        return;
    }
    StepWhole(s, now);
}

// An Integer or Long counter stepped by an Integer or Long is compared
// with the end as the number just stored (what ForPast would read back).
[[gnu::always_inline]] inline bool CodeRunner::StepPast(const CodeOp& op) {
    const LoopState& s = loops_[op.loop];
    Variant& now = *s.var;
    if (s.isInt && IntLike(now.type())) {
        const int64_t nx = StepWhole(s, now);
        return s.st >= 0 ? nx > s.hi : nx < s.hi;
    }
    ForStep(op);
    return ForPast(ops_[op.target]);
}

namespace {

// ----------------------------------------------------------- node values

const Variant& SlotValue(Runner& r, const CodeExpr& n, Variant&) { return *r.slots_[n.slot]; }
const Variant& LitValue(Runner&, const CodeExpr& n, Variant&) { return *n.lit; }
const Variant& TreeValue(Runner& r, const CodeExpr& n, Variant& tmp) { return n.tree->EvalRef(*r.interp_, tmp); }

const Variant& BinValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    if (FastR f = TryNumber(r, n); f.t) {
        tmp = Runner::IntVariant(f);
        return tmp;
    }
    // The left operand is taken without a copy only where evaluating the
    // right one cannot change it.
    Variant ta, tb;
    const Variant* a = &n.pa->fn(r, *n.pa, ta);
    if (a != &ta && !n.pb->plain && n.pa->kind != CodeExpr::Lit) {
        ta = *a;
        a = &ta;
    }
    const Variant& b = n.pb->fn(r, *n.pb, tb);
    if (n.op == BinOp::Concat) {
        // Texts and whole numbers joined: appended in place to a text of the
        // node's own (a run of & in a row), else in a block of their own.
        char ba[12], bb[12];
        std::string_view x, y;
        if (TextOrWhole(*a, ba, x) && TextOrWhole(b, bb, y)) {
            if (a == &ta && ta.IsString()) {
                ta.mutableStr().append(y);
                tmp = std::move(ta);
            } else {
                tmp = Variant::String(x);
                tmp.mutableStr().append(y);
            }
            return tmp;
        }
    }
    tmp = n.op >= BinOp::Eq && n.op <= BinOp::Ge ? Apply(n.op, *a, b) : ApplyBinary(n.op, *a, b);
    return tmp;
}

// Unary minus of a number (an Integer -32768 a Long, a Long -2147483648 a
// Double), none for any other value, which the node's value negates.
FastR NegInt(Runner& r, const CodeExpr& n) {
    const FastR x = n.pa->ifn(r, *n.pa);
    if (!IsNumberType(static_cast<unsigned>(x.t))) return {0, 0};
    return Negated(x);
}

const Variant& UnaryValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    // (the operand evaluated into tmp where it needs a temporary: the result
    // is made from it before it is stored there)
    const Variant& a = n.pa->fn(r, *n.pa, tmp);
    if (n.kind == CodeExpr::Not && a.type() == vbBoolean) {
        // (a truth value: no conversion, nothing to release)
        tmp = Variant::Bool(!a.boolValue());
        return tmp;
    }
    tmp = n.kind == CodeExpr::Not ? Not(a) : Negate(a);
    return tmp;
}

// An index as the tree reads it: an Integer or Long as it is, anything else
// converted (a Double rounded half to even).
[[gnu::always_inline]] inline int32_t IndexOf(Runner& r, const CodeExpr& x) {
    FastR f = TryNumber(r, x);
    if (f.t == vbInteger || f.t == vbLong) return static_cast<int32_t>(f.v);
    if (f.t == vbDouble) return IndexOfDouble(DoubleOf(f));
    Variant t;
    const Variant& v = x.fn(r, x, t);
    return v.type() == vbLong ? v.longValue() : v.type() == vbInteger ? v.integerValue() : ToLong(v);
}

// The offset of the element at the indexes in a, or 9: one compare for
// each index (one index within an array of one dimension by its
// Array::count1 alone).
[[gnu::always_inline]] inline size_t ElemOffset(const Array& a, const int32_t* at, size_t count) {
    if (count == 1) {
        const auto i = static_cast<uint64_t>(static_cast<int64_t>(at[0]) - a.lbound1);
        if (i < a.count1) [[likely]]
            return static_cast<size_t>(i);
    }
    const size_t dims = a.count.size();
    const int32_t* lb = a.lbound.data();
    const int32_t* cnt = a.count.data();
    if (count != dims) Raise(9);
    size_t off = 0, mul = 1;
    for (size_t d = 0; d < count; ++d) {
        auto i = static_cast<uint64_t>(static_cast<int64_t>(at[d]) - lb[d]);
        if (i >= static_cast<uint64_t>(cnt[d])) Raise(9);
        off += static_cast<size_t>(i) * mul;
        mul *= static_cast<size_t>(cnt[d]);
    }
    return off;
}

const std::string& ArrayName(const CodeExpr& n) {
    return static_cast<IdentExpr&>(*static_cast<CallExpr*>(n.tree)->target).name;
}

// Where reading the indexes made the variable something else than an
// array: the general rules for it, the indexes as values; v, where set, the
// value assigned (kind Let or Set).
Variant IndexedOther(const CodeExpr& n, Variant& var, const int32_t* at, Variant* v, InvokeKind kind) {
    std::vector<Variant> vals(static_cast<size_t>(n.argCount));
    ArgList ptrs;
    for (size_t i = 0; i < static_cast<size_t>(n.argCount); ++i) {
        vals[i] = Variant::Long(at[i]);
        ptrs.push_back(&vals[i]);
    }
    if (!v) return IndexValue(var, ptrs, ArrayName(n));
    if (!var.IsObject()) throw ScriptError(13, ErrorText(13) + ": '" + ArrayName(n) + "'");
    if (!var.object()) Raise(91);
    ptrs.push_back(v);
    var.object()->Invoke(MemberName{"", ""}, kind, ptrs);
    return {};
}

// An element of the array in var, its indexes (n's arguments) read as values.
const Variant& ElementOf(Runner& r, const CodeExpr& n, const Variant* var, Variant& tmp) {
    int32_t at[kElemIndexes];
    const size_t count = static_cast<size_t>(n.argCount);
    for (size_t i = 0; i < count; ++i) at[i] = IndexOf(r, r.Arg(n, i));
    if (!var->IsArray()) {
        // Reading the indexes made the variable something else.
        tmp = IndexedOther(n, const_cast<Variant&>(*var), at, nullptr, InvokeKind::Get);
        return tmp;
    }
    const Array& a = *var->array();
    return a.data[ElemOffset(a, at, count)];
}

// An element of a local array; any other value of the variable the tree's
// own way.
const Variant& ElementValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    const Variant* var = r.slots_[n.slot];
    if (!var->IsArray()) return n.tree->EvalRef(*r.interp_, tmp);
    return ElementOf(r, n, var, tmp);
}

FastR NameElementInt(Runner& r, const CodeExpr& n);
// Whether n's number path is that of an element of a name's array.
bool NameElementRead(const CodeExpr& n);
template <size_t Count>
FastR NumberCallInt(Runner& r, const CodeExpr& n);
FastR OwnCallInt(Runner& r, const CodeExpr& n);

// How a call site runs the procedure its name was just found to mean (a
// member of the instance's class is called as CallValue finds it). A site
// whose number path is that of an element of a name's array takes the
// number function's value as its number where it calls one.
void BindCallMode(const CodeExpr& n) {
    n.callMode = CodeExpr::OtherCall;
    if (Proc* p = n.proc; p && n.nameKind == NameKind::GlobalProc) {
        // (a leaf function whose value the site no longer computes in place,
        // a text's say, is called as any other: in the site's own function)
        if (LeafValue(*p) && static_cast<const CallExpr&>(*n.tree).fastMisses < Expr::kFastMisses)
            n.callMode = CodeExpr::LeafCall;
        else if (p->Takes(static_cast<size_t>(n.argCount)))
            n.callMode = NumberCallSite(n, *CodeOf(*p)) ? CodeExpr::NumberCall : CodeExpr::FrameCall;
    }
    if (n.callMode == CodeExpr::NumberCall && NameElementRead(n)) {
        CodeExpr::IntFn f = n.argCount == 1 ? NumberCallInt<1>
            : n.argCount == 2               ? NumberCallInt<2>
            : n.argCount == 3               ? NumberCallInt<3>
            : n.argCount == 4               ? NumberCallInt<4>
                                            : nullptr;
        if (f) {
            const_cast<CodeExpr&>(n).ifn = f;
            n.misses = 0;
        }
    }
    // A member of the instance's class whose body a call computes in place
    // (OwnCallInPlace) gives its number so.
    if (Proc* p = n.proc; p && n.nameKind == NameKind::Member && NameElementRead(n) &&
        OwnInline(*CodeOf(*p), *p).kind == MemberFound::InlineBody::Value) {
        const_cast<CodeExpr&>(n).ifn = OwnCallInt;
        n.misses = 0;
    }
}

// The procedure a call of a member of the class of the running call's
// instance by its name runs (as ClassInstance::InvokeSlot finds it), null
// where there is none.
[[gnu::always_inline]] inline Proc* MemberProc(const ClassMember& m) { return m.method ? m.method : m.get; }

// The instance whose member n's name (of kind Member) calls, where its
// procedure p runs straight in a frame bound here: the running call's
// instance (which that call keeps alive) while its interpreter runs it, a
// procedure of n's count of arguments; null where the call is the tree's.
[[gnu::always_inline]] inline ClassInstance* MemberCallee(Interp& in, const CodeExpr& n, const Proc* p) {
    ClassInstance* me = in.frame->me;
    if (!p || !me || !me->Alive() || !p->Takes(static_cast<size_t>(n.argCount))) return nullptr;
    return me;
}

// The variable the name id means (null where reading it may run code: a
// procedure, a property ...), kept with n until the meaning may change: in
// every call of the procedure on this instance where it is a global, a
// field or no variable but a procedure or built-in, else until the frame
// changes.
[[gnu::noinline]] const Variant* ResolveVar(Interp& in, const CodeExpr& n, IdentExpr& id) {
    NameKind k = in.Resolve(id);
    const Variant* v = PlainVarOfKind(in, id, k);
    n.stamp = in.BindingStamp(id, k);
    n.var = v;
    n.nameKind = k;
    n.proc = k == NameKind::GlobalProc ? id.cacheProc : k == NameKind::Member ? MemberProc(*id.cacheMember) : nullptr;
    n.global = k == NameKind::Global ? id.cacheGlobal : nullptr;
    n.writable = v && (k == NameKind::Global ? !n.global->isConst : k != NameKind::BuiltinConst);
    if (n.kind == CodeExpr::Call)
        BindCallMode(n);
    else if (n.kind == CodeExpr::Name)
        // (a ProcCall op's name: a script procedure of its count of arguments
        // is called straight, the name's other meanings looked at then)
        n.callMode = k == NameKind::GlobalProc && n.proc->Takes(static_cast<size_t>(n.argCount)) ? CodeExpr::FrameCall
                                                                                                 : CodeExpr::OtherCall;
    return v;
}

// The same, where a binding made so on another instance of the class is
// the same here but for a field's variable, which is this instance's
// (apart from ResolveVar, so that this path saves no registers).
[[gnu::noinline]] const Variant* BindVar(Interp& in, const CodeExpr& n, IdentExpr& id) {
    if (in.BoundElsewhere(n.stamp, id) && id.cacheKind == n.nameKind) {
        if (n.nameKind == NameKind::Field) n.var = in.FieldVar(id);
        n.stamp = in.curStamp;
        return n.var;
    }
    return ResolveVar(in, n, id);
}

[[gnu::always_inline]] inline const Variant* NodeVar(Interp& in, const CodeExpr& n, IdentExpr& id) {
    if (in.Holds(n.stamp)) return n.var;
    return BindVar(in, n, id);
}

IdentExpr& NameOf(const CodeExpr& n);

// The same for a Name or Call node, its name found only where it binds.
[[gnu::noinline]] const Variant* BindNodeVar(Interp& in, const CodeExpr& n) { return BindVar(in, n, NameOf(n)); }
[[gnu::always_inline]] inline const Variant* NodeVar(Interp& in, const CodeExpr& n) {
    if (in.Holds(n.stamp)) return n.var;
    return BindNodeVar(in, n);
}

const Variant& NameCallValue(Runner& r, const CodeExpr& n, Variant& tmp);

// A name: its variable where reading it runs no code, else as the tree reads it.
const Variant& NameValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    auto& id = static_cast<IdentExpr&>(*n.tree);
    if (const Variant* v = NodeVar(*r.interp_, n, id)) return *v;
    return NameCallValue(r, n, tmp);
}

// A comparison whose operands are not two texts read in place: the number
// path, then the operands' values (the left one read in place where the
// right one is read without running code, else copied first) by the rules
// BinValue applies.
[[gnu::noinline]] const Variant& CompareOther(Runner& r, const CodeExpr& n, Variant& tmp) {
    if (FastR f = TryNumber(r, n); f.t) {
        tmp = Runner::IntVariant(f);
        return tmp;
    }
    Variant ta, tb;
    const Variant* a = &n.pa->fn(r, *n.pa, ta);
    const Variant* b = nullptr;
    if (a != &ta && !n.pb->plain && n.pa->kind != CodeExpr::Lit && !(b = ElementInPlace(r, *r.interp_, *n.pb))) {
        ta = *a;
        a = &ta;
    }
    if (!b) b = &n.pb->fn(r, *n.pb, tb);
    tmp = a->IsString() && b->IsString() ? Variant::Bool(TextCompared(n, a->str(), b->str())) : Apply(n.op, *a, *b);
    return tmp;
}

// Whether a comparison's operand may be a text read in place: a node
// ReadsInPlace takes, other than a literal that is no text.
bool TextSide(const CodeExpr& x) { return ReadsInPlace(x) && (x.kind != CodeExpr::Lit || x.lit->IsString()); }

// Whether x is a literal text of one character.
bool OneCharText(const CodeExpr& x) { return x.kind == CodeExpr::Lit && x.lit->IsString() && x.lit->str().size() == 1; }

// A comparison: two texts compared where they are (both read in place, one
// after the other, nothing run in between), anything else CompareOther's.
// (For operands TextSide takes: other comparisons are CompareOther's.)
// OneChar: a side is a literal of one character (TextCompared).
template <bool OneChar>
const Variant& CompareValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    if (const int c = TextsCompared<false, false, OneChar>(r, *r.interp_, n); c >= 0) {
        tmp = Variant::Bool(c != 0);
        return tmp;
    }
    return CompareOther(r, n, tmp);
}

// And, Or, Xor: two truth values computed in place, anything else by the
// general rules. A truth value on the left is taken before the right
// operand runs (as a copy of it would keep it).
const Variant& LogicValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    Variant ta, tb;
    const Variant* a = &n.pa->fn(r, *n.pa, ta);
    if (a->type() == vbBoolean) {
        const bool x = a->boolValue();
        const Variant& b = n.pb->fn(r, *n.pb, tb);
        if (b.type() == vbBoolean) {
            const bool y = b.boolValue();
            tmp = Variant::Bool(n.op == BinOp::And ? x && y : n.op == BinOp::Or ? x || y : x != y);
            return tmp;
        }
        tmp = ApplyBinary(n.op, Variant::Bool(x), b);
        return tmp;
    }
    if (a != &ta && !n.pb->plain && n.pa->kind != CodeExpr::Lit) {
        ta = *a;
        a = &ta;
    }
    const Variant& b = n.pb->fn(r, *n.pb, tb);
    tmp = ApplyBinary(n.op, *a, b);
    return tmp;
}

IdentExpr& NameOf(const CodeExpr& n) {
    return n.kind == CodeExpr::Name ? static_cast<IdentExpr&>(*n.tree)
                                    : static_cast<IdentExpr&>(*static_cast<CallExpr*>(n.tree)->target);
}

// An element of the array variable a name stands for, or a call of the
// procedure it stands for (where the tree does not compute it in place),
// both kept with n as BindVar keeps a name's variable, so that a call
// resolves its name only when what the name means may have changed;
// anything else the name means, the tree's way.

// Whether a Call node's name (just bound) is a variable whose element the
// node is, as an argument passed by reference (ElementArg).
[[gnu::always_inline]] inline bool NamesArrayVar(const CodeExpr& a) {
    const NameKind k = a.nameKind;
    return k == NameKind::Global || k == NameKind::Implicit || k == NameKind::Field;
}

// How n binds the arguments that are calls or elements (ProcArgs).
enum class ArgKinds : uint8_t {
    Values, // calls of script procedures or built-ins: their values
    Elements, // elements of arrays among them, bound by reference (ElementArg)
    Tree // a call of a name that means something else: the tree's call
};

// What the arguments of n that are calls or elements are now: calls of
// script procedures (values), elements of arrays of variables (by
// reference), or anything else (the tree passes them).
[[gnu::noinline]] ArgKinds ProcArgs(Runner& r, const CodeExpr& n) {
    ArgKinds kinds = ArgKinds::Values;
    for (size_t i = 0; i < static_cast<size_t>(n.argCount); ++i) {
        const CodeExpr& a = r.Arg(n, i);
        if (a.kind == CodeExpr::Builtin) {
            if (!StillBuiltin(*r.interp_, a)) return ArgKinds::Tree;
            continue;
        }
        if (a.kind == CodeExpr::Elem) kinds = ArgKinds::Elements;
        if (a.kind != CodeExpr::Call) continue;
        const Variant* var = NodeVar(*r.interp_, a);
        if (a.nameKind == NameKind::GlobalProc || a.nameKind == NameKind::Member) continue;
        if (!NamesArrayVar(a) || !var || !var->IsArray()) return ArgKinds::Tree;
        kinds = ArgKinds::Elements;
    }
    return kinds;
}

// How a call tried its procedure's number function (NumberRunOf).
enum class NumberRun : uint8_t { Ran, NotTried, GaveUp };

// The call n of code's number function run on its arguments' values (each a
// number or a Boolean), its value in v: NotTried where an argument is
// neither (or the call would find no room), GaveUp where the run gave up,
// and the call is then made as usual (UsualAfterGiveUp).
template <size_t Count>
[[gnu::always_inline]] inline NumberRun NumberRunOf(Runner& r, const CodeExpr& n, ProcCode& code, FastR& v) {
    if (!NumberTried(code) || !r.interp_->CallRoom()) return NumberRun::NotTried;
    // (each argument reads variables and literals only, by number paths,
    // which run no code: the call made as usual after all reads them again
    // as the first time)
    FastR* const args = NumberArgs();
    bool bools = false;
    for (size_t i = 0; i < CountOf<Count>(n); ++i) {
        const CodeExpr& a = r.Arg(n, i);
        FastR f;
        if (a.byRef) {
            const Variant* var =
                a.kind == CodeExpr::Slot ? r.slots_[a.slot] : NodeVar(*r.interp_, a, static_cast<IdentExpr&>(*a.tree));
            if (!var) return NumberRun::NotTried;
            f = NumberOf(*var);
            if (!f.t) [[unlikely]] {
                if (var->type() == vbBoolean) {
                    f = {var->boolValue(), vbBoolean};
                    bools = true;
                } else if (var->IsArray() && ((code.numArrays >> i) & 1) != 0) {
                    // (an array the run reads elements of where it is)
                    f = {reinterpret_cast<intptr_t>(var), kArrayReg};
                }
            }
        } else {
            f = TryStepNumber(r, a);
            bools = bools || f.t == vbBoolean;
        }
        if (!f.t) {
            NumberMissed(code);
            return NumberRun::NotTried;
        }
        args[i] = f;
    }
    return RunNumberFunction(*r.interp_, code, args, v, bools) ? NumberRun::Ran : NumberRun::GaveUp;
}

// While a call made as usual after its number run gave up runs: the calls
// of the function within it do not try its number function again.
struct UsualAfterGiveUp {
    ProcCode& code;
    explicit UsualAfterGiveUp(ProcCode& c) : code(c) { UsualBegun(code); }
    ~UsualAfterGiveUp() { UsualEnded(code); }
    UsualAfterGiveUp(const UsualAfterGiveUp&) = delete;
    UsualAfterGiveUp& operator=(const UsualAfterGiveUp&) = delete;
};

// The call n of p (code its body) by its number function, its value in out;
// where the run gives up, the call made as usual. False, with nothing done,
// where the number function is not tried (the call site then makes the
// call, in a function of its own: the usual calls' frames on the native
// stack stay as small as they were). The call sites test NumberTried
// first, so that the calls of a function whose number runs are no longer
// tried make no native call more.
template <size_t Count>
[[gnu::noinline]] bool NumberCall(Runner& r, const CodeExpr& n, Proc* p, ClassInstance* me, ProcCode& code,
                                  Variant& out) {
    FastR v;
    switch (NumberRunOf<Count>(r, n, code, v)) {
    case NumberRun::Ran: out = Runner::IntVariant(v); return true;
    case NumberRun::NotTried: return false;
    case NumberRun::GaveUp: break;
    }
    UsualAfterGiveUp usual(code);
    r.CallOf<Count>(n, p, me, code, out);
    return true;
}

// A call among whose arguments are calls, of a name that holds an array:
// an element of a global's or a field's array, its indexes read as values
// one after the other (the calls among them run once, in order) and only
// then the element found, as the tree reads it (a bad index raises after
// the calls ran); anything else the tree's way.
[[gnu::noinline]] const Variant& CallArgsElement(Runner& r, const CodeExpr& n, const Variant* var, Variant& tmp) {
    const NameKind k = n.nameKind;
    if ((k == NameKind::Global || k == NameKind::Implicit || k == NameKind::Field) && var && var->IsArray() &&
        n.argCount >= 1 && static_cast<size_t>(n.argCount) <= kElemIndexes)
        return ElementOf(r, n, var, tmp);
    tmp = static_cast<CallExpr&>(*n.tree).CallExpr::Eval(*r.interp_);
    return tmp;
}

// A call among whose arguments are calls, of a name that holds an object:
// the arguments bound first, as the tree binds them (MemberArg: an
// element's array pinned until the member has returned), and only then the
// variable read, as the tree reads it; a dictionary's item in one step, any
// other value's default member (or element, or error) as IndexValue gives it.
// A dictionary's key read in place (an element at an index whose number
// path runs no code) is taken where it is, nothing run before the item.
template <size_t Count>
[[gnu::noinline]] const Variant& CallArgsDefault(Runner& r, const CodeExpr& n, const Variant* var, Variant& tmp) {
    if (Count == 1 && var->object() && IsDictionary(*var->object()))
        if (const Variant* key = InPlace(r, *r.interp_, r.Arg(n, 0))) {
            tmp = DictionaryItem(*var->object(), *key);
            return tmp;
        }
    InPlaceVariants<(Count == kAnyCount ? kFrameArgs : Count > 0 ? Count : 1)> temps;
    ElementPins pins; // (unpinned before the temporaries end, as the tree's ArgHold)
    ArgList ptrs;
    for (size_t i = 0; i < CountOf<Count>(n); ++i) ptrs.push_back(r.MemberArg(r.Arg(n, i), temps, pins));
    if (Count == 1 && var->IsObject() && var->object() && IsDictionary(*var->object())) {
        tmp = DictionaryItem(*var->object(), *ptrs[0]);
        return tmp;
    }
    const Variant o = *var; // held while its member runs
    tmp = IndexValue(o, ptrs, ArrayName(n));
    return tmp;
}

// A call among whose arguments are elements of arrays (ProcArgs): of a
// script procedure or a member of the class of the running call's
// instance, its arguments bound in its frame; anything else the tree's way.
template <size_t Count>
[[gnu::noinline]] const Variant& ElementsCallValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    Proc* p = n.proc;
    if (n.callMode >= CodeExpr::LeafCall && p->Takes(static_cast<size_t>(n.argCount))) {
        r.CallOf<Count, false, false, true>(n, p, nullptr, *CodeOf(*p), tmp);
        return tmp;
    }
    if (ClassInstance* me = n.nameKind == NameKind::Member ? MemberCallee(*r.interp_, n, p) : nullptr) {
        r.CallOf<Count, false, false, true>(n, p, me, *CodeOf(*p), tmp);
        return tmp;
    }
    tmp = n.tree->Eval(*r.interp_);
    return tmp;
}

template <size_t Count, bool CallArgs = false>
const Variant& CallValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    auto& ce = static_cast<CallExpr&>(*n.tree);
    const Variant* var = NodeVar(*r.interp_, n, static_cast<IdentExpr&>(*ce.target));
    if (CallArgs && n.callMode == CodeExpr::OtherCall && n.nameKind != NameKind::Member) [[unlikely]] {
        if (var && var->IsArray()) return CallArgsElement(r, n, var, tmp);
        if (var && var->IsObject() && NamesArrayVar(n)) return CallArgsDefault<Count>(r, n, var, tmp);
        tmp = ce.CallExpr::Eval(*r.interp_);
        return tmp;
    }
    if (CallArgs) {
        if (const ArgKinds k = ProcArgs(r, n); k != ArgKinds::Values) [[unlikely]] {
            if (k == ArgKinds::Elements) return ElementsCallValue<Count>(r, n, tmp);
            tmp = ce.CallExpr::Eval(*r.interp_);
            return tmp;
        }
    }
    if (n.callMode >= CodeExpr::FrameCall) {
        Proc* p = n.proc;
        if (n.callMode == CodeExpr::NumberCall && NumberTried(*p->code) &&
            NumberCall<Count>(r, n, p, nullptr, *p->code, tmp))
            return tmp;
        r.CallOf<Count, !CallArgs>(n, p, nullptr, *CodeOf(*p), tmp);
        return tmp;
    }
    if (n.callMode == CodeExpr::LeafCall) {
        // A one-operator function computed here, where its arguments are
        // numbers (no longer tried at a site where it gave none too often:
        // a function of texts, say).
        if (ce.fastMisses < Expr::kFastMisses) {
            if (FastR f = FastInt(*r.interp_, ce, nullptr); f.t) {
                tmp = FastValue(f);
                return tmp;
            }
            if (++ce.fastMisses == Expr::kFastMisses) BindCallMode(n);
        }
        if (n.proc->Takes(static_cast<size_t>(n.argCount))) {
            r.CallOf<Count>(n, n.proc, nullptr, *CodeOf(*n.proc), tmp);
            return tmp;
        }
    } else if (n.nameKind == NameKind::Member) {
        // A method or Property Get of the class of the running call's
        // instance (its body computed in place where o.Name computes it).
        if (ClassInstance* me = MemberCallee(*r.interp_, n, n.proc)) {
            ProcCode& code = *CodeOf(*n.proc);
            if (OwnInline(code, *n.proc).kind != MemberFound::InlineBody::None &&
                OwnCallInPlace(r, n, n.proc, *me, InvokeKind::Get, tmp))
                return tmp;
            r.CallOf<Count>(n, n.proc, me, code, tmp);
            return tmp;
        }
    } else if (const NameKind k = n.nameKind;
               (k == NameKind::Global || k == NameKind::Implicit || k == NameKind::Field) && n.argCount >= 1 &&
               static_cast<size_t>(n.argCount) <= kElemIndexes) {
        // An element of an array variable.
        if (var->IsArray()) return ElementOf(r, n, var, tmp);
        if (var->IsObject()) return DefaultMemberValue(r, n, *var, tmp);
    }
    tmp = ce.CallExpr::Eval(*r.interp_);
    return tmp;
}

// Whether the name of p, a global procedure running, still means p: a
// procedure of the name made by ExecuteGlobal (or a global variable of it)
// since is what its call means, as the tree finds it. Looked up again only
// when what names mean may have changed.
[[gnu::noinline]] bool StillNamed(Interp& in, const CodeExpr& n, const Proc* p) {
    if (in.GlobalProcNamed(p->lower) != p) return false;
    n.stamp = in.freeVersion;
    return true;
}

// A name read as a value that is no variable read in place: where it means
// a procedure without parameters, or a member of the class of the running
// call's instance (a Property Get, a Function), called as CallValue calls
// it, with no arguments; anything else (a wrong count ...) the tree's way.
[[gnu::noinline]] const Variant& NameCallValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    Proc* p = n.proc;
    ClassInstance* me = nullptr;
    const NameKind k = n.nameKind;
    if ((k == NameKind::GlobalProc && p->params.empty()) ||
        (k == NameKind::Member && (me = MemberCallee(*r.interp_, n, p)) != nullptr)) {
        ProcCode& code = *CodeOf(*p);
        // A Property Get or Function of the class whose body is one
        // assignment of its value is computed in place, as a call site of
        // o.Name computes it.
        if (me && OwnInline(code, *p).kind != MemberFound::InlineBody::None &&
            OwnCallInPlace(r, n, p, *me, InvokeKind::Get, tmp))
            return tmp;
        r.CallOf<0>(n, p, me, code, tmp);
        return tmp;
    }
    return static_cast<IdentExpr&>(*n.tree).IdentExpr::EvalRef(*r.interp_, tmp);
}

// The function calling itself by its name, with Count arguments.
template <size_t Count, bool CallArgs = false>
const Variant& SelfCallValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    const ArgKinds k = CallArgs ? ProcArgs(r, n) : ArgKinds::Values;
    if (k == ArgKinds::Tree ||
        (!r.frame_->me && n.stamp != r.interp_->freeVersion && !StillNamed(*r.interp_, n, r.frame_->proc)))
        [[unlikely]] {
        tmp = n.tree->Eval(*r.interp_);
        return tmp;
    }
    if (CallArgs && k == ArgKinds::Elements) [[unlikely]] {
        r.CallOf<Count, false, false, true>(n, r.frame_->proc, r.frame_->me, *r.body_, tmp);
        return tmp;
    }
    if (n.callMode == CodeExpr::NumberCall && NumberTried(*r.body_) &&
        NumberCall<Count>(r, n, r.frame_->proc, r.frame_->me, *r.body_, tmp))
        return tmp;
    r.CallOf<Count, !CallArgs, false, false, true>(n, r.frame_->proc, r.frame_->me, *r.body_, tmp);
    return tmp;
}

// ------------------------------------------------- Integer and Long values

FastR SlotInt(Runner& r, const CodeExpr& n) { return NumberOf(*r.slots_[n.slot]); }

FastR NameInt(Runner& r, const CodeExpr& n) {
    const Variant* v = NodeVar(*r.interp_, n, static_cast<IdentExpr&>(*n.tree));
    return v ? NumberOf(*v) : FastR{0, 0};
}

// An element's number: where EmptyZero (the element an operand of an
// arithmetic operator or a comparison, which take Empty as the Integer 0
// with a number or with Empty) an Empty element is that 0.
template <bool EmptyZero>
[[gnu::always_inline]] inline FastR ElementWord(const Variant& e) {
    const unsigned t = e.type();
    if (IsNumberType(t)) [[likely]]
        return {e.currencyScaled(), static_cast<int32_t>(t)};
    return {0, EmptyZero && t == vbEmpty ? vbInteger : 0};
}

// The number in an element of the array in var, its indexes read as
// numbers; none where an index or the element is of another kind (or var
// no array), which fn then reads.
template <bool EmptyZero = false>
[[gnu::always_inline]] inline FastR ElementNumber(Runner& r, const CodeExpr& n, const Variant* var) {
    if (!var || !var->IsArray()) return {0, 0};
    int32_t at[kElemIndexes];
    const size_t count = static_cast<size_t>(n.argCount);
    for (size_t i = 0; i < count; ++i) {
        const CodeExpr& x = r.Arg(n, i);
        FastR f = x.ifn(r, x);
        if (f.t == vbInteger || f.t == vbLong)
            at[i] = static_cast<int32_t>(f.v);
        else if (f.t == vbDouble)
            at[i] = IndexOfDouble(DoubleOf(f));
        else
            return {0, 0};
    }
    const Array& a = *var->array();
    return ElementWord<EmptyZero>(a.data[ElemOffset(a, at, count)]);
}

template <bool EmptyZero>
FastR ElementIntOf(Runner& r, const CodeExpr& n) {
    return ElementNumber<EmptyZero>(r, n, r.slots_[n.slot]);
}

// The same where a name holds an object: its default member's number
// (RunMembers.cpp).
template <bool EmptyZero>
FastR NameElementIntOf(Runner& r, const CodeExpr& n) {
    const Variant* v = NodeVar(*r.interp_, n);
    if (v && v->IsObject()) return DefaultMemberNumber(r, n, *v);
    return ElementNumber<EmptyZero>(r, n, v);
}
FastR NameElementInt(Runner& r, const CodeExpr& n) { return NameElementIntOf<false>(r, n); }

// A call of a number function as a number: its value where its run gives
// one, else none (and the call's value function makes the call). While the
// name means something else, the element of the name's array.
template <size_t Count>
FastR NumberCallInt(Runner& r, const CodeExpr& n) {
    if (!r.interp_->Holds(n.stamp)) BindVar(*r.interp_, n, NameOf(n));
    if (n.callMode != CodeExpr::NumberCall) return NameElementInt(r, n);
    FastR v;
    if (NumberRunOf<Count>(r, n, *n.proc->code, v) == NumberRun::Ran) return v;
    return {0, 0};
}

// A call of a member of the running call's instance's class by its name
// as a number (BindCallMode): where its body is computed in place, the
// number that gives; none where the call is made. While the name means
// something else, the element of the name's array.
FastR OwnCallInt(Runner& r, const CodeExpr& n) {
    if (!r.interp_->Holds(n.stamp)) BindVar(*r.interp_, n, NameOf(n));
    if (n.nameKind != NameKind::Member) return NameElementInt(r, n);
    ClassInstance* me = MemberCallee(*r.interp_, n, n.proc);
    return me ? OwnCallNumber(r, n, n.proc, *me) : FastR{0, 0};
}

// Whether each index of n has a number path, and there are a few (none of
// a call's a built-in's value, which a read given up would call again).
bool NumberIndexes(const CodeExpr& n) {
    if (n.argCount < 1 || static_cast<size_t>(n.argCount) > kElemIndexes) return false;
    for (int32_t i = 0; i < n.argCount; ++i) {
        const CodeExpr& x = *n.argp[i];
        if (!x.ifn || (n.procArgs && x.kind == CodeExpr::Builtin)) return false;
    }
    return true;
}

FastR LitInt(Runner&, const CodeExpr& n) { return {n.iv, n.it}; }

// Where the program cannot take an operand (an object's default member, a
// text), the node's own number path gives the value, and takes the node
// over once that has happened often.
[[gnu::noinline]] FastR ProgMissed(Runner& r, const CodeExpr& n) {
    bool gaveUp = false;
    CodeExpr::IntFn own = NumProgMissed(*n.prog, gaveUp);
    if (gaveUp) const_cast<CodeExpr&>(n).ifn = own;
    return own(r, n);
}

FastR ProgInt(Runner& r, const CodeExpr& n) {
    if (FastR f = RunNumProg(*r.interp_, r.slots_, *n.prog); f.t) return f;
    return ProgMissed(r, n);
}

// A program's first runs: once kProgTrials of them gave the value, the node
// keeps the program where it costs less than the node's own number path for
// the kinds of operands met (NumProgPays), else goes back to that path.
FastR ProgTrial(Runner& r, const CodeExpr& n) {
    const FastR f = RunNumProg(*r.interp_, r.slots_, *n.prog);
    if (!f.t) return ProgMissed(r, n);
    if (++n.prog->trials >= kProgTrials) const_cast<CodeExpr&>(n).ifn = NumProgPays(*n.prog) ? ProgInt : n.prog->own;
    return f;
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
    case BinOp::Pow:
        if (x == 0 && y < 0) return {0, 0};
        r = std::pow(x, y);
        break;
    default: return {Comparison(Op, x, y), vbBoolean};
    }
    if (!std::isfinite(r)) return {0, 0};
    return DoubleR(r);
}

// How an operator reads an operand: through its ifn, or in place where it
// is a slot, a name or a literal number (Held: a name whose variable is
// known to be the one its node keeps).
// (LitInteger, LitLong: a literal of that type, which the code then knows
// without reading it. DivInteger, DivLong: such a literal that is neither 0
// nor -1, the right operand of a division or remainder, which then needs no
// check of either.)
enum class Read : uint8_t { Any, Slot, Name, Lit, Held, LitInteger, LitLong, DivInteger, DivLong };

constexpr bool IsDivisor(Read k) { return k == Read::DivInteger || k == Read::DivLong; }

// The type of a literal read as k reads it, 0 where the literal keeps it.
constexpr int32_t LitType(Read k) {
    return k == Read::LitInteger || k == Read::DivInteger ? vbInteger
        : k == Read::LitLong || k == Read::DivLong        ? vbLong
                                                          : 0;
}

constexpr Read HeldOf(Read k) { return k == Read::Name ? Read::Held : k; }

template <Read K>
[[gnu::always_inline]] inline FastR OperandNumber(Runner& r, const CodeExpr& n) {
    if constexpr (K == Read::Slot) return NumberOf(*r.slots_[n.slot]);
    if constexpr (K == Read::Name) {
        const Variant* v = NodeVar(*r.interp_, n, static_cast<IdentExpr&>(*n.tree));
        return v ? NumberOf(*v) : FastR{0, 0};
    }
    if constexpr (K == Read::Lit) return {n.iv, n.it};
    if constexpr (K == Read::Held) return n.var ? NumberOf(*n.var) : FastR{0, 0};
    return n.ifn(r, n);
}

// An operand's word and type as its variable holds them, of any type (a
// literal's number; an operand read through its ifn, what that gives).
template <Read K>
[[gnu::always_inline]] inline FastR OperandWord(Runner& r, const CodeExpr& n) {
    if constexpr (K == Read::Slot) {
        const Variant& v = *r.slots_[n.slot];
        return {v.currencyScaled(), static_cast<int32_t>(v.type())};
    }
    if constexpr (K == Read::Name || K == Read::Held) {
        const Variant* v = K == Read::Name ? NodeVar(*r.interp_, n, static_cast<IdentExpr&>(*n.tree)) : n.var;
        return v ? FastR{v->currencyScaled(), static_cast<int32_t>(v->type())} : FastR{0, 0};
    }
    if constexpr (LitType(K) != 0) return {n.iv, LitType(K)};
    if constexpr (K == Read::Lit) return {n.iv, n.it};
    return n.ifn(r, n);
}

// Whether the types a and b are both Integer or Long (one compare for both).
[[gnu::always_inline]] inline bool BothIntLike(int32_t a, int32_t b) {
    static_assert(vbInteger == 2 && vbLong == 3);
    return (static_cast<uint32_t>(a ^ 2) | static_cast<uint32_t>(b ^ 2)) <= 1;
}

// Add, Sub or Mul of two Integers (small) or of Integers and Longs, x and y
// their values: an Integer where both are Integers and it fits, else a
// Long where it fits, else none (the general rules make it a Double). The
// operation overflows in the operands' own width or not at all (two
// Integers' result always fits a Long).
template <BinOp Op>
[[gnu::always_inline]] inline FastR IntArith(int64_t x, int64_t y, bool small) {
    auto over = [](auto a, auto b, auto& out) {
        if constexpr (Op == BinOp::Add) return __builtin_add_overflow(a, b, &out);
        if constexpr (Op == BinOp::Sub) return __builtin_sub_overflow(a, b, &out);
        return __builtin_mul_overflow(a, b, &out);
    };
    if (small) {
        int16_t v;
        if (!over(static_cast<int16_t>(x), static_cast<int16_t>(y), v)) return {v, vbInteger};
        return {Op == BinOp::Add ? x + y : Op == BinOp::Sub ? x - y : x * y, vbLong};
    }
    int32_t v;
    if (!over(static_cast<int32_t>(x), static_cast<int32_t>(y), v)) return {v, vbLong};
    return {0, 0};
}

template <BinOp Op, Read L, Read R>
[[gnu::always_inline]] inline FastR BinIntOn(Runner& r, const CodeExpr& n) {
    // (an operand read through its ifn gives a number, a Boolean or none;
    // one read in place any type, told apart below: two Integers or Longs
    // by their types alone)
    FastR x = OperandWord<L>(r, *n.pa);
    if (L == Read::Any ? !x.t : R == Read::Any && !IsNumberType(static_cast<unsigned>(x.t))) return {0, 0};
    FastR y = OperandWord<R>(r, *n.pb);
    if (!BothIntLike(x.t, y.t)) [[unlikely]] {
        // A Double with a number (a Boolean or any other value: the general rules).
        if (!IsNumberType(static_cast<unsigned>(x.t)) || !IsNumberType(static_cast<unsigned>(y.t))) return {0, 0};
        return DoubleOp<Op>(x, y);
    }
    const bool small = (x.t | y.t) == vbInteger;
    switch (Op) {
    case BinOp::Add:
    case BinOp::Sub:
    case BinOp::Mul: return IntArith<Op>(x.v, y.v, small);
    // (a remainder, and a quotient by anything but -1, fits the operands' width)
    case BinOp::Mod:
        if (!IsDivisor(R) && y.v == 0) return {0, 0};
        if (!IsDivisor(R) && y.v == -1) return {0, small ? vbInteger : vbLong};
        return {static_cast<int32_t>(x.v) % static_cast<int32_t>(y.v), small ? vbInteger : vbLong};
    case BinOp::IntDiv:
        if (!IsDivisor(R) && y.v == 0) return {0, 0};
        if (!IsDivisor(R) && y.v == -1) return FitInteger(-x.v, small);
        return {static_cast<int32_t>(x.v) / static_cast<int32_t>(y.v), small ? vbInteger : vbLong};
    case BinOp::Div:
        if (!IsDivisor(R) && y.v == 0) return {0, 0};
        return DoubleR(static_cast<double>(x.v) / static_cast<double>(y.v));
    case BinOp::Pow: return DoubleOp<Op>(x, y);
    default: return {Comparison(Op, x.v, y.v), vbBoolean};
    }
}

// The same where a name's variable is to be found first.
template <BinOp Op, Read L, Read R>
[[gnu::noinline]] FastR BinIntBinding(Runner& r, const CodeExpr& n) {
    return BinIntOn<Op, L, R>(r, n);
}

// An operator's number path. Where its left operand is read in place
// (reading it runs no code), the names among the operands are checked to
// keep their variables up front, so that the usual run makes no call
// (nor keeps registers for one) where the right one is read in place too.
template <BinOp Op, Read L, Read R>
FastR BinInt(Runner& r, const CodeExpr& n) {
    if constexpr (L != Read::Any && (L == Read::Name || R == Read::Name)) {
        if ((L == Read::Name && !r.interp_->Holds(n.pa->stamp)) || (R == Read::Name && !r.interp_->Holds(n.pb->stamp)))
            [[unlikely]]
            return BinIntBinding<Op, L, R>(r, n);
        return BinIntOn<Op, HeldOf(L), HeldOf(R)>(r, n);
    } else {
        return BinIntOn<Op, L, R>(r, n);
    }
}

template <Read L, Read R>
CodeExpr::IntFn BinIntOf(BinOp op) {
    switch (op) {
    case BinOp::Add: return BinInt<BinOp::Add, L, R>;
    case BinOp::Sub: return BinInt<BinOp::Sub, L, R>;
    case BinOp::Mul: return BinInt<BinOp::Mul, L, R>;
    case BinOp::Mod: return BinInt<BinOp::Mod, L, R>;
    case BinOp::IntDiv: return BinInt<BinOp::IntDiv, L, R>;
    case BinOp::Div: return BinInt<BinOp::Div, L, R>;
    case BinOp::Pow: return BinInt<BinOp::Pow, L, R>;
    case BinOp::Eq: return BinInt<BinOp::Eq, L, R>;
    case BinOp::Ne: return BinInt<BinOp::Ne, L, R>;
    case BinOp::Lt: return BinInt<BinOp::Lt, L, R>;
    case BinOp::Gt: return BinInt<BinOp::Gt, L, R>;
    case BinOp::Le: return BinInt<BinOp::Le, L, R>;
    case BinOp::Ge: return BinInt<BinOp::Ge, L, R>;
    default: return nullptr;
    }
}

Read ReadOf(const CodeExpr& n) {
    switch (n.kind) {
    case CodeExpr::Slot: return Read::Slot;
    case CodeExpr::Name: return Read::Name;
    case CodeExpr::Lit: return Read::Lit;
    default: return Read::Any;
    }
}

template <Read L, Read D>
CodeExpr::IntFn BinIntDivisor(BinOp op) {
    return op == BinOp::Mod   ? BinInt<BinOp::Mod, L, D>
        : op == BinOp::IntDiv ? BinInt<BinOp::IntDiv, L, D>
                              : BinInt<BinOp::Div, L, D>;
}

template <Read L>
CodeExpr::IntFn BinIntRight(BinOp op, Read right) {
    switch (right) {
    case Read::DivInteger: return BinIntDivisor<L, Read::DivInteger>(op);
    case Read::DivLong: return BinIntDivisor<L, Read::DivLong>(op);
    case Read::Slot: return BinIntOf<L, Read::Slot>(op);
    case Read::Name: return BinIntOf<L, Read::Name>(op);
    case Read::Lit: return BinIntOf<L, Read::Lit>(op);
    case Read::LitInteger: return BinIntOf<L, Read::LitInteger>(op);
    case Read::LitLong: return BinIntOf<L, Read::LitLong>(op);
    default: return BinIntOf<L, Read::Any>(op);
    }
}

// The number path of n's operator, the operands read in place where they
// are slots, names or literals (an Integer or Long literal by its type).
CodeExpr::IntFn BinIntFor(const CodeExpr& n) {
    Read right = ReadOf(*n.pb);
    if (right == Read::Lit && (n.pb->it == vbInteger || n.pb->it == vbLong)) {
        const bool small = n.pb->it == vbInteger;
        right = small ? Read::LitInteger : Read::LitLong;
        if ((n.op == BinOp::Mod || n.op == BinOp::IntDiv || n.op == BinOp::Div) && n.pb->iv != 0 && n.pb->iv != -1)
            right = small ? Read::DivInteger : Read::DivLong;
    }
    switch (ReadOf(*n.pa)) {
    case Read::Slot: return BinIntRight<Read::Slot>(n.op, right);
    case Read::Name: return BinIntRight<Read::Name>(n.op, right);
    default: return BinIntRight<Read::Any>(n.op, right);
    }
}

// A chain of two or three operators on Integer or Long literals, each one's
// left operand the operator below it, the lowest one's a slot or a name
// (`(s * 1103 + 12345) Mod 65536`, `(s \ 20) Mod 11`): one function for
// the whole chain, its operators and the leaf's kind fixed when the node is
// bound, the literals read from their nodes. A divisor is never 0 or -1 (no
// such chain is made). Where the leaf holds no Integer or Long, or a step
// overflows a Long, the top operator's own number path computes it (as it
// would have: its operands' own paths, then the general rules).
constexpr size_t kChainMost = 3;

bool ChainStepOp(const CodeExpr& n) {
    if (n.kind != CodeExpr::Bin) return false;
    const CodeExpr& c = *n.pb;
    if (c.kind != CodeExpr::Lit || !c.ifn || (c.it != vbInteger && c.it != vbLong)) return false;
    switch (n.op) {
    case BinOp::Add:
    case BinOp::Sub:
    case BinOp::Mul: return true;
    case BinOp::Mod:
    case BinOp::IntDiv: return c.iv != 0 && c.iv != -1;
    default: return false;
    }
}

[[gnu::noinline]] FastR ChainOwn(Runner& r, const CodeExpr& n) { return BinIntFor(n)(r, n); }

template <BinOp Op>
[[gnu::always_inline]] inline FastR ChainStep(FastR x, const CodeExpr& c) {
    const bool small = (x.t | c.it) == vbInteger;
    if constexpr (Op == BinOp::Mod)
        return {static_cast<int32_t>(x.v) % static_cast<int32_t>(c.iv), small ? vbInteger : vbLong};
    else if constexpr (Op == BinOp::IntDiv)
        return {static_cast<int32_t>(x.v) / static_cast<int32_t>(c.iv), small ? vbInteger : vbLong};
    else
        return IntArith<Op>(x.v, c.iv, small);
}

// The chain topped by n computed (Op n's operator, Below those under it
// from the top down), each step's x an Integer or Long; none where the leaf
// is of another kind or a step overflowed.
template <Read L, BinOp Op, BinOp... Below>
[[gnu::always_inline]] inline FastR ChainOn(Runner& r, const CodeExpr& n) {
    FastR x;
    if constexpr (sizeof...(Below) == 0) {
        x = OperandWord<L>(r, *n.pa);
        if (!IntLike(static_cast<VarType>(x.t))) return {0, 0};
    } else {
        x = ChainOn<L, Below...>(r, *n.pa);
        if (!x.t) return x;
    }
    return ChainStep<Op>(x, *n.pb);
}

// (Ops from the top down; a name's variable is checked to be the one its
// node keeps first, so that the chain's run makes no call, else the top
// operator's own path finds it.)
template <Read L, BinOp... Ops>
FastR ChainInt(Runner& r, const CodeExpr& n) {
    if constexpr (L == Read::Name) {
        const CodeExpr* leaf = &n;
        for (size_t i = 0; i < sizeof...(Ops); ++i) leaf = leaf->pa;
        if (!r.interp_->Holds(leaf->stamp)) [[unlikely]]
            return ChainOwn(r, n);
    }
    if (FastR f = ChainOn<HeldOf(L), Ops...>(r, n); f.t) [[likely]]
        return f;
    return ChainOwn(r, n);
}

// The chain's function for the operators ops (from the top down) after
// those in Ops.
template <Read L, BinOp... Ops>
CodeExpr::IntFn ChainIntOf(const BinOp* ops, size_t left) {
    if constexpr (sizeof...(Ops) > 0)
        if (left == 0) return ChainInt<L, Ops...>;
    if constexpr (sizeof...(Ops) < kChainMost) {
        switch (*ops) {
        case BinOp::Add: return ChainIntOf<L, Ops..., BinOp::Add>(ops + 1, left - 1);
        case BinOp::Sub: return ChainIntOf<L, Ops..., BinOp::Sub>(ops + 1, left - 1);
        case BinOp::Mul: return ChainIntOf<L, Ops..., BinOp::Mul>(ops + 1, left - 1);
        case BinOp::Mod: return ChainIntOf<L, Ops..., BinOp::Mod>(ops + 1, left - 1);
        case BinOp::IntDiv: return ChainIntOf<L, Ops..., BinOp::IntDiv>(ops + 1, left - 1);
        default: break;
        }
    }
    return nullptr;
}

// The number path of n where it tops such a chain, else none.
CodeExpr::IntFn ChainIntFor(const CodeExpr& n) {
    BinOp ops[kChainMost];
    size_t count = 0;
    const CodeExpr* c = &n;
    for (; count < kChainMost && ChainStepOp(*c); c = c->pa) {
        ops[count++] = c->op;
        const CodeExpr& leaf = *c->pa;
        if (leaf.kind != CodeExpr::Slot && leaf.kind != CodeExpr::Name) continue;
        if (count < 2) return nullptr;
        return leaf.kind == CodeExpr::Slot ? ChainIntOf<Read::Slot>(ops, count) : ChainIntOf<Read::Name>(ops, count);
    }
    return nullptr;
}

// An index read as a number: an Integer or Long as it is, a Double rounded
// half to even; false where it is of another kind.
[[gnu::always_inline]] inline bool IndexNumber(FastR f, int32_t& at) {
    if (f.t == vbInteger || f.t == vbLong) {
        at = static_cast<int32_t>(f.v);
        return true;
    }
    if (f.t != vbDouble) return false;
    at = IndexOfDouble(DoubleOf(f));
    return true;
}

// The number in an element of one index (n.pa, read as K reads it) of a
// local array.
template <Read K, bool EmptyZero = false>
FastR ElementInt1(Runner& r, const CodeExpr& n) {
    const Variant* var = r.slots_[n.slot];
    if (!var->IsArray()) return {0, 0};
    int32_t at;
    if (!IndexNumber(OperandNumber<K>(r, *n.pa), at)) return {0, 0};
    const Array& a = *var->array();
    return ElementWord<EmptyZero>(a.data[ElemOffset(a, &at, 1)]);
}

template <bool EmptyZero>
CodeExpr::IntFn ElementIntOn(const CodeExpr& n) {
    if (n.argCount != 1) return ElementIntOf<EmptyZero>;
    switch (ReadOf(*n.pa)) {
    case Read::Slot: return ElementInt1<Read::Slot, EmptyZero>;
    case Read::Lit: return ElementInt1<Read::Lit, EmptyZero>;
    default: return ElementInt1<Read::Any, EmptyZero>;
    }
}
CodeExpr::IntFn ElementIntFor(const CodeExpr& n) { return ElementIntOn<false>(n); }

// The same for an element of one index of a name's array (an object's
// default member as NameElementInt takes it).
template <Read K, bool EmptyZero>
[[gnu::always_inline]] inline FastR NameElementInt1Of(Runner& r, const CodeExpr& n) {
    const Variant* var = NodeVar(*r.interp_, n);
    if (!var || !var->IsArray()) [[unlikely]]
        return NameElementIntOf<EmptyZero>(r, n);
    int32_t at;
    if (!IndexNumber(OperandNumber<K>(r, *n.argp[0]), at)) return {0, 0};
    const Array& a = *var->array();
    return ElementWord<EmptyZero>(a.data[ElemOffset(a, &at, 1)]);
}
template <Read K, bool EmptyZero>
[[gnu::noinline]] FastR NameElementInt1All(Runner& r, const CodeExpr& n) {
    return NameElementInt1Of<K, EmptyZero>(r, n);
}

// The path that most runs take, which saves no registers: the name's
// variable kept, an array of one dimension, an index that is a slot's, a
// literal's or a name's bound now, an Integer or Long within the bounds;
// anything else (an operator's index) the whole path.
template <Read K, bool EmptyZero>
FastR NameElementInt1(Runner& r, const CodeExpr& n) {
    if constexpr (K == Read::Any) {
        return NameElementInt1Of<K, EmptyZero>(r, n);
    } else {
        const Variant* var = n.var;
        if (!r.interp_->Holds(n.stamp) || !var || !var->IsArray()) [[unlikely]]
            return NameElementInt1All<K, EmptyZero>(r, n);
        const Variant* index = BoundLeaf(*r.interp_, r.slots_, *n.argp[0]);
        if (!index || !IntLike(index->type())) [[unlikely]]
            return NameElementInt1All<K, EmptyZero>(r, n);
        const Array& a = *var->array();
        if (a.count.size() != 1) [[unlikely]]
            return NameElementInt1All<K, EmptyZero>(r, n);
        const auto off = static_cast<uint64_t>(index->currencyScaled() - a.lbound[0]);
        if (off >= static_cast<uint64_t>(a.count[0])) [[unlikely]]
            return NameElementInt1All<K, EmptyZero>(r, n);
        return ElementWord<EmptyZero>(a.data[off]);
    }
}

template <bool EmptyZero>
CodeExpr::IntFn NameElementIntOn(const CodeExpr& n) {
    if (n.argCount != 1) return EmptyZero ? NameElementIntOf<true> : NameElementInt;
    switch (ReadOf(*n.argp[0])) {
    case Read::Slot: return NameElementInt1<Read::Slot, EmptyZero>;
    case Read::Name: return NameElementInt1<Read::Name, EmptyZero>;
    case Read::Lit: return NameElementInt1<Read::Lit, EmptyZero>;
    default: return NameElementInt1<Read::Any, EmptyZero>;
    }
}

bool NameElementRead(const CodeExpr& n) {
    return n.ifn == NameElementIntOn<false>(n) || n.ifn == NameElementIntOn<true>(n);
}

// A comparison of an element of one index of a name's array (Empty the
// Integer 0) with a literal number (If cols(c) = 0), the element read in
// place; where the name holds no array, the element's own number path.
// (the whole path: where the name's variable is to be found, an index or
// the element is no Integer or Long, or the literal no Integer or Long)
template <BinOp Op, Read K>
[[gnu::noinline]] FastR NameElementCompareAll(Runner& r, const CodeExpr& n) {
    const CodeExpr& e = *n.pa;
    const Variant* var = NodeVar(*r.interp_, e);
    FastR x;
    if (var && var->IsArray()) [[likely]] {
        int32_t at;
        if (!IndexNumber(OperandNumber<K>(r, *e.argp[0]), at)) return {0, 0};
        const Array& a = *var->array();
        x = ElementWord<true>(a.data[ElemOffset(a, &at, 1)]);
    } else {
        x = e.ifn(r, e);
    }
    if (!x.t) return {0, 0};
    const FastR y{n.pb->iv, n.pb->it};
    if (!BothIntLike(x.t, y.t)) [[unlikely]] {
        if (!IsNumberType(static_cast<unsigned>(x.t)) || !IsNumberType(static_cast<unsigned>(y.t))) return {0, 0};
        return DoubleOp<Op>(x, y);
    }
    return {Comparison(Op, x.v, y.v), vbBoolean};
}

// The path that most runs take, which saves no registers: the name's
// variable kept, an array of one dimension, an index (a slot, a literal or
// an operator's) that is an Integer or Long, an element that is one or
// Empty, an Integer or Long literal; anything else the whole path.
template <BinOp Op, Read K>
FastR NameElementCompare(Runner& r, const CodeExpr& n) {
    const CodeExpr& e = *n.pa;
    const Variant* var = e.var;
    if (!r.interp_->Holds(e.stamp) || !var || !var->IsArray()) [[unlikely]]
        return NameElementCompareAll<Op, K>(r, n);
    const CodeExpr& i = *e.argp[0];
    FastR at;
    if constexpr (K == Read::Slot) {
        const Variant& v = *r.slots_[i.slot];
        at = {v.currencyScaled(), static_cast<int32_t>(v.type())};
    } else {
        at = OperandNumber<K>(r, i);
    }
    const Array& a = *var->array();
    const FastR y{n.pb->iv, n.pb->it};
    if (!BothIntLike(at.t, y.t) || a.count.size() != 1) [[unlikely]]
        return NameElementCompareAll<Op, K>(r, n);
    const auto off = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(at.v)) - a.lbound[0]);
    if (off >= static_cast<uint64_t>(a.count[0])) [[unlikely]]
        return NameElementCompareAll<Op, K>(r, n);
    const Variant& x = a.data[off];
    const unsigned t = x.type();
    if (t == vbEmpty) return {Comparison(Op, int64_t{0}, y.v), vbBoolean};
    if (!IntLike(static_cast<VarType>(t))) [[unlikely]]
        return NameElementCompareAll<Op, K>(r, n);
    return {Comparison(Op, x.currencyScaled(), y.v), vbBoolean};
}

template <Read K>
CodeExpr::IntFn NameElementCompareOf(BinOp op) {
    switch (op) {
    case BinOp::Eq: return NameElementCompare<BinOp::Eq, K>;
    case BinOp::Ne: return NameElementCompare<BinOp::Ne, K>;
    case BinOp::Lt: return NameElementCompare<BinOp::Lt, K>;
    case BinOp::Gt: return NameElementCompare<BinOp::Gt, K>;
    case BinOp::Le: return NameElementCompare<BinOp::Le, K>;
    case BinOp::Ge: return NameElementCompare<BinOp::Ge, K>;
    default: return nullptr;
    }
}

// n's number path where it compares such an element with a literal number
// (its element's read the one EmptyAsZero gave), else none.
CodeExpr::IntFn NameElementCompareFor(const CodeExpr& n) {
    const CodeExpr& e = *n.pa;
    if (!IsComparison(n) || e.kind != CodeExpr::Call || e.argCount != 1 || e.ifn != NameElementIntOn<true>(e) ||
        n.pb->kind != CodeExpr::Lit || !n.pb->ifn)
        return nullptr;
    switch (ReadOf(*e.argp[0])) {
    case Read::Slot: return NameElementCompareOf<Read::Slot>(n.op);
    case Read::Lit: return NameElementCompareOf<Read::Lit>(n.op);
    default: return NameElementCompareOf<Read::Any>(n.op);
    }
}

// An element operand x of an arithmetic operator or a comparison n reads
// Empty as the Integer 0 on its number path: the general rules give Empty
// with a number (or with Empty) what they give 0, and a text, a Boolean or
// anything else on the other side still leaves the operator to them. (Its
// own value, where a statement wants it, stays Empty: only the operator
// reads this number.)
void EmptyAsZero(const CodeExpr& n, const CodeExpr& x) {
    if (n.op > BinOp::Ge || n.op == BinOp::Concat || n.op == BinOp::Pow) return;
    if (x.kind == CodeExpr::Elem && x.ifn == ElementIntFor(x))
        const_cast<CodeExpr&>(x).ifn = ElementIntOn<true>(x);
    else if (x.kind == CodeExpr::Call && x.ifn == NameElementIntOn<false>(x))
        const_cast<CodeExpr&>(x).ifn = NameElementIntOn<true>(x);
}

// An operator with a call among its operands that gives its value as a
// Variant only (Fib(n - 1) + Fib(n - 2)): the operands' values as they come
// (the left one kept where the right one may change it, as BinValue keeps
// it), two Integers or Longs computed in place, anything else by the
// general rules. Selfs: both operands are the function calling itself,
// whose values are always given in ta and tb.
template <BinOp Op, bool Selfs>
const Variant& CallsBinValue(Runner& r, const CodeExpr& n, Variant& tmp) {
    Variant ta, tb;
    const Variant* a = &n.pa->fn(r, *n.pa, ta);
    if (!Selfs && a != &ta && !n.pb->plain) {
        ta = *a;
        a = &ta;
    }
    const Variant& b = n.pb->fn(r, *n.pb, tb);
    if (IntLike(a->type()) && IntLike(b.type())) {
        const int64_t x = a->currencyScaled(), y = b.currencyScaled();
        const bool small = a->type() == vbInteger && b.type() == vbInteger;
        const FastR f = Op == BinOp::Add ? FitInteger(x + y, small)
            : Op == BinOp::Sub           ? FitInteger(x - y, small)
                                         : FitInteger(x * y, small);
        if (f.t) {
            tmp = Runner::IntVariant(f);
            if (Selfs) {
                // ta and tb hold the numbers read: nothing to end.
                new (&ta) Variant();
                new (&tb) Variant();
            }
            return tmp;
        }
    }
    tmp = ApplyBinary(Op, *a, b);
    return tmp;
}

template <BinOp Op>
CodeExpr::Fn CallsBinOf(const CodeExpr& n) {
    if (n.pa->kind == CodeExpr::SelfCall && n.pb->kind == CodeExpr::SelfCall) return CallsBinValue<Op, true>;
    return CallsBinValue<Op, false>;
}

// The value function of n, a Bin node without a number path, where an
// operand is a call: CallsBinValue for the operators it computes.
CodeExpr::Fn CallsBinFor(const CodeExpr& n) {
    auto call = [](const CodeExpr& x) { return x.kind == CodeExpr::Call || x.kind == CodeExpr::SelfCall; };
    if (!call(*n.pa) && !call(*n.pb)) return BinValue;
    switch (n.op) {
    case BinOp::Add: return CallsBinOf<BinOp::Add>(n);
    case BinOp::Sub: return CallsBinOf<BinOp::Sub>(n);
    case BinOp::Mul: return CallsBinOf<BinOp::Mul>(n);
    default: return BinValue;
    }
}

[[gnu::noinline]] const Variant& OtherElement1(const CodeExpr& n, const Variant* var, int32_t at, Variant& tmp) {
    // Reading the index made the variable something else.
    tmp = IndexedOther(n, const_cast<Variant&>(*var), &at, nullptr, InvokeKind::Get);
    return tmp;
}

// A name with one argument, where no argument is a call: while the name is a
// variable that holds an array, its element, the index read as a number
// where it has a number path (K: in place where it is a slot, a name or a
// literal) and the element given where it is (no copy, one bounds check);
// anything else CallValue's way.
// IndexOf past a number path that gave f, no whole number: kept apart so
// that the element read of a whole number saves and ends nothing.
[[gnu::noinline]] int32_t IndexPast(Runner& r, const CodeExpr& x, FastR f) {
    if (f.t == vbDouble) return IndexOfDouble(DoubleOf(f));
    Variant t;
    const Variant& v = x.fn(r, x, t);
    return v.type() == vbLong ? v.longValue() : v.type() == vbInteger ? v.integerValue() : ToLong(v);
}

// The element of var's array at the index x gives (read in place where K
// says how), one bounds check; reading the index may have made the
// variable something else.
template <Read K>
[[gnu::always_inline]] inline const Variant& Element1Of(Runner& r, const CodeExpr& n, const CodeExpr& x,
                                                        const Variant* var, Variant& tmp) {
    int32_t at;
    if (K == Read::Any) {
        const FastR f = TryNumber(r, x);
        at = f.t == vbInteger || f.t == vbLong ? static_cast<int32_t>(f.v) : IndexPast(r, x, f);
    } else if (!IndexNumber(OperandNumber<K>(r, x), at)) {
        at = IndexOf(r, x);
    }
    if (!var->IsArray()) [[unlikely]]
        return OtherElement1(n, var, at, tmp);
    const Array& a = *var->array();
    return a.data[ElemOffset(a, &at, 1)];
}

template <Read K>
const Variant& NameElement1Value(Runner& r, const CodeExpr& n, Variant& tmp) {
    const Variant* var = NodeVar(*r.interp_, n);
    const NameKind k = n.nameKind;
    if ((k == NameKind::Global || k == NameKind::Implicit || k == NameKind::Field) && var->IsArray()) [[likely]] {
        return Element1Of<K>(r, n, r.Arg(n, 0), var, tmp);
    }
    // A call of a script procedure: the site is CallValue's from here on
    // (the node is the body's own).
    if (k == NameKind::GlobalProc || k == NameKind::Member) const_cast<CodeExpr&>(n).fn = CallValue<1>;
    return CallValue<1>(r, n, tmp);
}

// An element of one index of a local array (the index read as
// NameElement1Value reads it); any other value of the variable
// ElementValue's way.
template <Read K>
const Variant& SlotElement1Value(Runner& r, const CodeExpr& n, Variant& tmp) {
    const Variant* var = r.slots_[n.slot];
    if (!var->IsArray()) [[unlikely]]
        return n.tree->EvalRef(*r.interp_, tmp);
    return Element1Of<K>(r, n, *n.pa, var, tmp);
}

CodeExpr::Fn SlotElement1For(const CodeExpr& n) {
    switch (ReadOf(*n.pa)) {
    case Read::Slot: return SlotElement1Value<Read::Slot>;
    case Read::Lit: return SlotElement1Value<Read::Lit>;
    default: return SlotElement1Value<Read::Any>;
    }
}

// The value function of a Call node of one argument that is no call.
CodeExpr::Fn NameElement1For(const CodeExpr& n) {
    switch (ReadOf(*n.argp[0])) {
    case Read::Slot: return NameElement1Value<Read::Slot>;
    case Read::Name: return NameElement1Value<Read::Name>;
    case Read::Lit: return NameElement1Value<Read::Lit>;
    default: return NameElement1Value<Read::Any>;
    }
}

} // namespace

// The body of f's procedure (code) run in f, whose arguments are bound and
// which has room (Interp::RunFrame in one place), its instance kept alive by
// the caller; its value moved into out.
[[gnu::noinline]] void CodeRunner::Called(Interp& in, Frame& f, ProcCode& code, Variant& out) {
    RunCalled(in, f, code, out);
}

// The same in the call node's own function (CallValue, SelfCallValue: one
// function's entry and exit a call, not two); a Sub's call leaves out Empty
// (as it is already where Fresh).
template <bool Fresh>
[[gnu::always_inline]] inline void CodeRunner::RunCalled(Interp& in, Frame& f, ProcCode& code, Variant& out) {
    {
        struct Entered {
            Interp& in;
            Frame* saved;
            ~Entered() {
                in.SwitchFrame(saved);
                --in.depth_;
            }
        } entered{in, in.frame};
        ++in.depth_;
        in.EnterFrame(&f);
        CodeRunner(in, f, code).Run();
    }
    // (the function's value is a variable of its own, which no parameter
    // binds elsewhere, and out is the caller's: no check of one for the other)
    if constexpr (Fresh) {
        if (code.result < 0) return;
    }
    out.~Variant();
    if (code.result >= 0)
        new (&out) Variant(std::move(f.own[static_cast<size_t>(code.result)]));
    else
        new (&out) Variant();
}

// Argument i of n, a value that is not a number (or has no number path),
// evaluated into f's slot; an object or array made for it is held by the
// frame (as BindFrameArg holds it), so that it ends after the frame's
// variables, or left loose for a parameter by reference (HoldArg).
[[gnu::always_inline]] inline void CodeRunner::ValueArgHere(Frame& f, const ProcCode& code, const CodeExpr& a,
                                                            size_t i) {
    // (the slot, Empty and seen by no code yet, is the node's temporary)
    Variant& slot = f.own[i];
    if (const Variant& r = a.fn(*this, a, slot); &r != &slot) [[unlikely]]
        slot = r;
    if (slot.IsObject() || slot.IsArray()) [[unlikely]] {
        if (((code.byVal >> i) & 1) == 0)
            f.Loosen(i);
        else
            HoldArg(f, code, i);
    }
}

// The same in a function of its own.
[[gnu::noinline]] void CodeRunner::ValueArg(Frame& f, const ProcCode& code, const CodeExpr& a, size_t i) {
    ValueArgHere(f, code, a, i);
}

// Argument i, an object or array in f's slot, held by the frame (ValueArg);
// left loose for a parameter by reference, whose variable it is then
// (Frame::Loosen: held at the end only where the order can be seen).
[[gnu::noinline]] void CodeRunner::HoldArg(Frame& f, const ProcCode& code, size_t i) {
    if (((code.byVal >> i) & 1) == 0) return f.Loosen(i);
    f.own[i] = *f.Hold(std::move(f.own[i]));
}

// The variable a name passed by reference stands for: the one its node
// keeps while it is a variable written in place (no constant), else as the
// tree finds it (null where there is none).
[[gnu::always_inline]] inline Variant* CodeRunner::NameArg(const CodeExpr& a) {
    const Variant* v = NodeVar(*interp_, a);
    if (a.writable) [[likely]]
        return const_cast<Variant*>(v);
    return NameArgSlow(static_cast<IdentExpr&>(*a.tree));
}

[[gnu::noinline]] Variant* CodeRunner::NameArgSlow(IdentExpr& id) {
    Variant* v = PlainTarget(*interp_, id);
    return v ? v : id.IdentExpr::Address(*interp_, nullptr);
}

// An argument that is an element of an array (an Elem node, or a Call node
// whose name is a variable) found as the tree passes it by reference: its
// indexes read first, then the array made the variable's own and pinned in
// pins until the call has ended (a ReDim or Erase of it raises 10). Null
// where the variable holds no array (the node's value is the argument);
// &other, holding the value the general rules give, where reading the
// indexes made the variable something else.
[[gnu::always_inline]] inline Variant* CodeRunner::PinnedElement(const CodeExpr& a, ElementPins& pins, Variant& other) {
    Variant* var = a.kind == CodeExpr::Elem ? slots_[a.slot] : const_cast<Variant*>(a.var);
    if (!var || !var->IsArray()) return nullptr;
    int32_t at[kArgIndexes];
    const size_t count = static_cast<size_t>(a.argCount);
    for (size_t j = 0; j < count; ++j) at[j] = IndexOf(*this, Arg(a, j));
    if (!var->IsArray()) {
        other = IndexedOther(a, *var, at, nullptr, InvokeKind::Get);
        return &other;
    }
    Array& arr = var->mutableArray();
    Variant& e = arr.data[ElemOffset(arr, at, count)];
    pins.Pin(arr);
    return &e;
}

// Argument i of a call, an element of an array (PinnedElement): bound by
// reference, the element copied instead to a ByVal parameter; the value
// the node or the general rules give where it is none.
[[gnu::noinline]] void CodeRunner::ElementArg(Frame& f, const ProcCode& code, const CodeExpr& a, size_t i,
                                              ElementPins& pins) {
    Variant other;
    Variant* e = PinnedElement(a, pins, other);
    if (!e) return ValueArg(f, code, a, i);
    if (e == &other) {
        f.own[i] = std::move(other);
        if (f.own[i].IsObject() || f.own[i].IsArray()) HoldArg(f, code, i);
        return;
    }
    if (((code.byVal >> i) & 1) == 0 && e->type() != vbError)
        f.Bind(i, e);
    else
        f.own[i] = *e;
}

// Argument a of a call made by an object's member, as the tree passes it
// (BuildArgs): an element of an array by reference (PinnedElement), a
// name's variable by reference, any other value in temps.
template <size_t N>
Variant* CodeRunner::MemberArg(const CodeExpr& a, InPlaceVariants<N>& temps, ElementPins& pins) {
    if (a.kind == CodeExpr::Elem || (a.kind == CodeExpr::Call && (NodeVar(*interp_, a), NamesArrayVar(a)))) {
        Variant other;
        if (Variant* e = PinnedElement(a, pins, other)) return e == &other ? temps.Add(std::move(other)) : e;
    } else if (a.byRef) {
        if (Variant* v = a.kind == CodeExpr::Slot ? slots_[a.slot] : NameArg(a)) return v;
    }
    Variant t;
    const Variant& x = a.fn(*this, a, t);
    return temps.Add(&x == &t ? std::move(t) : Variant(x));
}

// The arguments of n bound in f, the new frame of a call of code's
// procedure: each evaluated straight into f's slot or bound there by
// reference, as the tree binds them. Elements: an argument may be an
// element of an array (ElementArg), its array pinned in pins.
template <size_t Count, bool Elements, bool Here>
[[gnu::always_inline]] inline void CodeRunner::BindArgs(const CodeExpr& n, ProcCode& code, Frame& f,
                                                        ElementPins* pins) {
    const size_t count = CountOf<Count>(n);
    // (unrolled: each argument's slot and ByVal bit are known in place)
#pragma GCC unroll 5
    for (size_t i = 0; i < count; ++i) {
        const CodeExpr& a = Arg(n, i);
        if constexpr (Elements) {
            if (a.kind == CodeExpr::Elem || (a.kind == CodeExpr::Call && (NodeVar(*interp_, a), NamesArrayVar(a)))) {
                ElementArg(f, code, a, i, *pins);
                continue;
            }
        }
        if (!a.byRef) {
            if (FastR r = TryStepNumber(*this, a); r.t) {
                // A value of the call's own, written over the unused frame's Empty variable.
                new (&f.own[i]) Variant(IntVariant(r));
                continue;
            }
            // A literal of another kind (a text's shared) so too, as the
            // tree passes a literal: a copy of the call's own. (A call of
            // more than four arguments, a recursion's most often, binds it
            // as any other value: a check more in its loop costs more there.)
            if (Count != kAnyCount && a.kind == CodeExpr::Lit && !a.lit->IsObject()) {
                new (&f.own[i]) Variant(*a.lit);
                continue;
            }
            // (a call's value, as Ack(m - 1, Ack(m, n - 1)) passes it:
            // evaluated here)
            if ((Here && Count != kAnyCount) || a.kind == CodeExpr::SelfCall)
                ValueArgHere(f, code, a, i);
            else
                ValueArg(f, code, a, i);
            continue;
        }
        Variant* v;
        if (a.kind == CodeExpr::Slot) {
            v = slots_[a.slot];
        } else if (v = NameArg(a); !v) [[unlikely]] {
            // No variable (a constant): its value, as the tree passes it.
            ValueArg(f, code, a, i);
            continue;
        }
        // (a parameter is ByRef unless declared otherwise: that case first)
        if (((code.byVal >> i) & 1) == 0 && v->type() != vbError) [[likely]]
            f.Bind(i, v);
        else
            f.own[i] = *v;
    }
}

// p called with the arguments of n bound in its new frame (BindArgs); me
// is null or the running call's (which keeps it alive).
template <size_t Count, bool Inline, bool Fresh, bool Elements, bool Here>
[[gnu::always_inline]] inline void CodeRunner::CallOf(const CodeExpr& n, Proc* p, ClassInstance* me, ProcCode& code,
                                                      Variant& out) {
    Interp& in = *interp_;
    // (made before the frame, so that the arrays stay pinned until it has ended)
    [[maybe_unused]] std::conditional_t<Elements, ElementPins, std::monostate> pins;
    CallFrame cf(in, p, me, code.slots, code.firstImplicit);
    if constexpr (Elements)
        BindArgs<Count, true>(n, code, cf.f, &pins);
    else
        BindArgs<Count, false, Here>(n, code, cf.f);
    if (!in.CallRoom()) Raise(28);
    if (Inline)
        RunCalled<Fresh>(in, cf.f, code, out);
    else
        Called(in, cf.f, code, out);
}

// A ProcCall or MemberCallNames op run; the op after it.
[[gnu::noinline]] const CodeOp* CodeRunner::CallStatement(const CodeOp& op) {
    if (op.kind == CodeOp::ProcCall)
        ProcCall(op);
    else
        RunMemberCallNames(*this, op);
    return &op + 1;
}

// Whether a call compiled into the body runs its copy (CodeOp::InlineEnter):
// its name found as the statement's own op finds it still meaning that
// procedure, and the room a call would check for.
[[gnu::always_inline]] inline bool CodeRunner::InlineEnters(const CodeOp& op) {
    const CodeExpr& n = *op.px;
    NodeVar(*interp_, n);
    return n.nameKind == NameKind::GlobalProc && n.proc == body_->inlined[static_cast<size_t>(op.c)].proc &&
        interp_->CallRoom();
}

// The argument of a call compiled into the body (CodeOp::InlineArg)
// evaluated into its slot, as a call binds it into its frame.
[[gnu::noinline]] void CodeRunner::InlineArg(const CodeOp& op) {
    // (the slot, Empty and seen by no code yet, is the node's temporary)
    Variant& v = *slots_[op.slot];
    const CodeExpr& x = *op.px;
    if (FastR r = TryStepNumber(*this, x); r.t) {
        new (&v) Variant(IntVariant(r));
        return;
    }
    if (const Variant& r = x.fn(*this, x, v); &r != &v) v = r;
    if (op.b >= 0 && (v.IsObject() || v.IsArray())) *slots_[op.b] = v;
}

// Slots first to last - 1 ended, first to last, as a call's frame ends its
// variables.
[[gnu::always_inline]] inline void CodeRunner::EndSlots(int32_t first, int32_t last) {
    for (int32_t k = first; k < last; ++k)
        if (Variant& v = *slots_[k]; v.type() != vbEmpty) [[unlikely]]
            Frame::EndVariable(v);
}

// Where an error leaves the op at pc: the variables of the copies of calls
// that hold it ended, the innermost first, as their calls' frames end.
[[gnu::noinline]] void CodeRunner::EndInlinedAt(ptrdiff_t pc) {
    for (const InlinedCall& c : body_->inlined)
        if (c.begin <= pc && pc <= c.end) {
            EndSlots(c.first, c.last);
            if (c.result >= 0) EndSlots(c.result, c.result + 1);
        }
}

// s = s & x ...: appended in place, else stored as the op's orig stores.
[[gnu::noinline]] void CodeRunner::Append(const CodeOp& op) {
    Variant joined;
    const Appended done = AppendText(*this, op, joined);
    if (done != Appended::Done) [[unlikely]]
        AppendStore(op, done == Appended::Joined ? &joined : nullptr);
}

// An Append's joined text stored, or where there is none the op stored as
// its orig stores.
[[gnu::noinline]] void CodeRunner::AppendStore(const CodeOp& op, Variant* joined) {
    if (!joined) {
        if (op.orig == CodeOp::Store)
            Store(op);
        else
            StoreName(op);
    } else if (op.orig == CodeOp::Store) {
        *slots_[op.slot] = std::move(*joined);
    } else if (Variant* dst = TargetOf(op)) {
        *dst = std::move(*joined);
    } else {
        StoreNameOther(static_cast<AssignStmt&>(*op.stmt), std::move(*joined));
    }
}

// A procedure called by its name as a statement (CodeOp::ProcCall): a
// script procedure's call made here, its arguments bound as a call of it
// in an expression binds them, and a function's value ended after its
// frame, as the statement ends it; anything else the name means (a wrong
// count of arguments, an array's element passed by reference ...) the
// statement's own way.
[[gnu::always_inline]] inline void CodeRunner::ProcCall(const CodeOp& op) {
    const CodeExpr& n = *op.px;
    Proc* p;
    ClassInstance* me = nullptr;
    bool direct;
    if (n.kind == CodeExpr::SelfCall) {
        // (the running procedure itself, as a self-call's value calls it)
        p = frame_->proc;
        me = frame_->me;
        direct = me || n.stamp == interp_->freeVersion || StillNamed(*interp_, n, p);
    } else {
        NodeVar(*interp_, n);
        p = n.proc;
        direct = n.callMode == CodeExpr::FrameCall ||
            (n.nameKind == NameKind::Member && (me = MemberCallee(*interp_, n, p)) != nullptr);
    }
    if (!direct) {
        op.stmt->Exec(*interp_);
        return;
    }
    if (n.procArgs) [[unlikely]] {
        if (const ArgKinds k = ProcArgs(*this, n); k != ArgKinds::Values) {
            if (k == ArgKinds::Elements) return ProcCallElements(n, p, me);
            op.stmt->Exec(*interp_);
            return;
        }
    }
    // (as CallOf calls it, the arguments bound by their count and the body
    // run in one place: one copy of it in this function, not one a count)
    Variant out;
    ProcCode& code = *CodeOf(*p);
    // A Sub of the class whose body is one or two assignments of fields
    // computed in place, as a call statement of o.Name computes it.
    if (me && OwnInline(code, *p).kind != MemberFound::InlineBody::None &&
        OwnCallInPlace(*this, n, p, *me, InvokeKind::Method, out))
        return;
    Interp& in = *interp_;
    CallFrame cf(in, p, me, code.slots, code.firstImplicit);
    switch (n.argCount) {
    case 0: break;
    case 1: BindArgs<1, false, true>(n, code, cf.f); break;
    case 2: BindArgs<2, false, true>(n, code, cf.f); break;
    case 3: BindArgs<3, false, true>(n, code, cf.f); break;
    case 4: BindArgs<4, false, true>(n, code, cf.f); break;
    case 5: BindArgs<5, false, true>(n, code, cf.f); break;
    default: BindArgs<kAnyCount>(n, code, cf.f); break;
    }
    if (!in.CallRoom()) Raise(28);
    RunCalled<true>(in, cf.f, code, out);
}

// The same where elements of arrays are among its arguments (ElementArg).
[[gnu::noinline]] void CodeRunner::ProcCallElements(const CodeExpr& n, Proc* p, ClassInstance* me) {
    Variant out;
    ProcCode& code = *CodeOf(*p);
    switch (n.argCount) {
    case 1: CallOf<1, false, true, true>(n, p, me, code, out); break;
    case 2: CallOf<2, false, true, true>(n, p, me, code, out); break;
    case 3: CallOf<3, false, true, true>(n, p, me, code, out); break;
    case 4: CallOf<4, false, true, true>(n, p, me, code, out); break;
    default: CallOf<kAnyCount, false, true, true>(n, p, me, code, out); break;
    }
}

// The same for a value that is not a number.
inline void CodeRunner::StoreNameValue(const CodeOp& op) {
    const CodeExpr& x = *op.px;
    Variant v;
    if (const Variant& r = x.fn(*this, x, v); &r != &v) {
        // A value given where it is (a variable, an element): copied straight
        // into the name's variable while that is known (the copy reads it
        // before the old value ends, so it may be that very variable or lie
        // in it).
        if (!r.IsObject() && interp_->Holds(op.stamp) && op.var) {
            *op.var = r;
            return;
        }
        v = r;
    }
    if (!v.IsObject()) {
        if (Variant* dst = TargetOf(op)) {
            *dst = std::move(v);
            return;
        }
    }
    StoreNameOther(static_cast<AssignStmt&>(*op.stmt), std::move(v));
}

// A name assigned that is no plain variable: a Property Let of the class of
// the running call's instance (`Qty = Qty - n` in a method), of one
// parameter, runs with the value bound straight into its frame, as a member
// store o.Name = v binds it (the running call keeps the instance alive);
// anything else the tree's way.
[[gnu::noinline]] void CodeRunner::StoreNameOther(AssignStmt& a, Variant v) {
    Interp& in = *interp_;
    auto& id = static_cast<IdentExpr&>(*a.target);
    if (!a.isSet && in.Resolve(id) == NameKind::Member) {
        ClassInstance* me = in.frame->me;
        Proc* let = id.cacheMember->let;
        if (let && let->params.size() == 1 && me->Alive()) {
            ProcCode& code = *CodeOf(*let);
            // A body of assignments of fields computed in place.
            if (OwnInline(code, *let).kind == MemberFound::InlineBody::Store && in.CallRoom() &&
                OwnInlineStore(code.ownInline, *me, &v))
                return;
            RunSetter(in, let, me, code, std::move(v));
            return;
        }
    }
    a.Store(in, std::move(v));
}

// Bound so on another instance of the class: the same variable but for a
// field's, which is this instance's (the kinds bound so are globals, fields
// and names of no variable). Apart from ResolveTarget, so that this path
// saves no registers.
[[gnu::noinline]] void CodeRunner::BindTarget(const CodeOp& op, IdentExpr& id) {
    if (interp_->BoundElsewhere(op.stamp, id)) {
        if (id.cacheKind == NameKind::Field) op.var = interp_->FieldVar(id);
        op.stamp = interp_->curStamp;
        return;
    }
    ResolveTarget(op, id);
}

[[gnu::noinline]] void CodeRunner::ResolveTarget(const CodeOp& op, IdentExpr& id) {
    NameKind k = interp_->Resolve(id);
    Variant* v = nullptr;
    if (k == NameKind::Local) {
        v = interp_->frame->slots[static_cast<size_t>(id.slot)];
    } else if (k == NameKind::Global) {
        // (a constant is no plain store: a Const making a global one
        // changes the names' stamps, so the binding is made again)
        v = id.cacheGlobal->isConst ? nullptr : id.cacheVar;
    } else if (k == NameKind::Implicit) {
        v = id.cacheVar;
    } else if (k == NameKind::Field) {
        v = &interp_->frame->me->fields[static_cast<size_t>(id.cacheIndex)];
    }
    op.stamp = interp_->BindingStamp(id, k);
    op.var = v;
}

// An index of a quick element store (CodeOp::quickElem) read where it is:
// false where a slot holds no Integer or Long.
[[gnu::always_inline]] inline bool IndexInPlace(Variant* const* slots, const CodeExpr& n, int32_t& at) {
    if (n.kind == CodeExpr::Lit) {
        at = static_cast<int32_t>(n.iv);
        return true;
    }
    const Variant& v = *slots[n.slot];
    if (v.type() != vbInteger && v.type() != vbLong) return false;
    at = static_cast<int32_t>(v.currencyScaled());
    return true;
}

// Whether an index of a quick element store is one IndexInPlace reads: a
// slot, or an Integer or Long literal.
[[gnu::always_inline]] inline bool QuickIndexKind(const CodeExpr& n) {
    return n.kind == CodeExpr::Slot || (n.kind == CodeExpr::Lit && (n.it == vbInteger || n.it == vbLong));
}

// The element of a local array a quick element store's value reads (an
// Elem node at an index read in place): null where the slot holds no array
// or the index no Integer or Long; an index out of bounds raises 9.
[[gnu::always_inline]] inline const Variant* LocalElementIn(Variant* const* slots, const CodeExpr& x) {
    const Variant* from = slots[x.slot];
    int32_t at;
    if (!from->IsArray() || !IndexInPlace(slots, *x.pa, at)) return nullptr;
    const Array& a = *from->array();
    return &a.data[ElemOffset(a, &at, 1)];
}

// src copied into element at of the array in var (an array) where the
// array is shared with no other variable and the element holds no object
// or array; false, with nothing done, else. An index out of bounds
// raises 9.
[[gnu::always_inline]] inline bool CopyIntoElement(Variant& var, int32_t at, const Variant& src) {
    Array& arr = *var.array();
    if (arr.refs - arr.pins > 1) return false;
    Variant& dst = arr.data[ElemOffset(arr, &at, 1)];
    if (dst.IsObject() || dst.IsArray()) return false;
    dst = src;
    return true;
}

// A Store of an element of a local array read in place (CodeOp::quickElem,
// t = a(i)): the element copied into the slot, a text shared, where it holds
// no object (whose default value the general way reads); an index out of
// bounds raises 9 as the general way does. False, with nothing done, where
// the slot holds no array or the index is no Integer or Long.
[[gnu::noinline]] bool CodeRunner::StoreOfElement(const CodeOp& op) {
    const Variant* src = LocalElementIn(slots_, *op.px);
    if (!src || src->IsObject()) return false;
    *slots_[op.slot] = *src;
    return true;
}

// A StoreElem op whose value and element are read where they are
// (CodeOp::quickElem): the value copied into the element where neither is
// an object or an array, so that nothing runs and no old value ends with
// code of its own; an index out of bounds raises 9 as the general way
// does, the value's first. False, with nothing done, for anything else (an
// index of another kind, an array shared with another variable, no array).
[[gnu::noinline]] bool CodeRunner::StoreElemInPlace(const CodeOp& op) {
    // (a local array's store has no name to try first)
    if (op.quickElem == 2) return op.slot < 0 ? StoreElemNamed(op) : StoreElemFound(op);
    if (op.quickElem == 3) return StoreElemNumber(op);
    if (op.quickElem == 4) return StoreElemObject(op);
    if (op.quickElem == 5) return StoreElemLiteral(op);
    const CodeExpr& x = *op.px;
    const Variant* src;
    int32_t at;
    if (x.kind == CodeExpr::Slot) {
        src = slots_[x.slot];
    } else if (x.kind == CodeExpr::Lit) {
        src = x.lit;
    } else if (src = LocalElementIn(slots_, x); !src) {
        return false;
    }
    if (src->IsObject() || src->IsArray()) return false;
    Variant* var = slots_[op.slot];
    if (!var->IsArray() || !IndexInPlace(slots_, *op.pb->argp[0], at)) return false;
    return CopyIntoElement(*var, at, *src);
}

// The variable a slot, a literal or a name of a quick element store
// stands for (a name's where reading it runs no code, else null).
[[gnu::always_inline]] inline const Variant* PlainOperand(Interp& in, Variant* const* slots, const CodeExpr& n) {
    if (n.kind == CodeExpr::Slot) return slots[n.slot];
    if (n.kind == CodeExpr::Lit) return n.lit;
    return NodeVar(in, n, static_cast<IdentExpr&>(*n.tree));
}

// The array a quick element store writes (CodeOp::quickElem 2 or 3): a
// slot's, or a name's variable written in place (no constant); null where
// the variable holds no array.
[[gnu::always_inline]] inline Variant* QuickElemArray(Interp& in, Variant* const* slots, const CodeOp& op) {
    Variant* var;
    if (op.slot >= 0) {
        var = slots[op.slot];
    } else {
        const CodeExpr& t = *op.pb;
        var = const_cast<Variant*>(NodeVar(in, t));
        if (!var || (t.global && t.global->isConst)) return nullptr;
    }
    return var->IsArray() ? var : nullptr;
}

// The index of such a store: a slot's, a name's or a literal's Integer or
// Long, or one computed by its number path (no code runs), a Double rounded
// as the general way rounds it, with its overflow (6); false for any other.
[[gnu::always_inline]] inline bool QuickElemIndex(CodeRunner& r, const CodeExpr& i, int32_t& at) {
    if (i.kind == CodeExpr::Slot || i.kind == CodeExpr::Name ||
        (i.kind == CodeExpr::Lit && (i.it == vbInteger || i.it == vbLong))) {
        const Variant* index = PlainOperand(RunnerInterp(r), RunnerSlots(r), i);
        if (!index || (index->type() != vbInteger && index->type() != vbLong)) return false;
        at = static_cast<int32_t>(index->currencyScaled());
        return true;
    }
    const FastR f = TryNumber(r, i);
    if (f.t == vbInteger || f.t == vbLong)
        at = static_cast<int32_t>(f.v);
    else if (f.t == vbDouble)
        at = IndexOfDouble(DoubleOf(f));
    else
        return false;
    return true;
}

// The element such a store writes in place (an index out of bounds 9, as
// the general way raises it); null where the variable holds no array, the
// array is shared with another variable or the index is of another kind.
[[gnu::always_inline]] inline Variant* QuickElemTarget(CodeRunner& r, const CodeOp& op) {
    Variant* var = QuickElemArray(RunnerInterp(r), RunnerSlots(r), op);
    int32_t at;
    if (!var || !QuickElemIndex(r, *op.pb->argp[0], at)) return nullptr;
    Array& arr = *var->array();
    if (arr.refs - arr.pins > 1) return nullptr;
    return &arr.data[ElemOffset(arr, &at, 1)];
}

// The element a quick element store into a name's array (op.slot < 0)
// writes, found with no call: in a BoundArray at an index BoundLeaf reads
// (ElementAt), where the element holds no object or array. Null for
// anything else, which the store's other path takes (an index out of
// bounds raises 9 there).
[[gnu::always_inline]] inline Variant* BoundElement(const Interp& in, Variant* const* slots, const CodeOp& op) {
    Array* a = BoundArray(in, *op.pb);
    if (!a) return nullptr;
    const Variant* index = BoundLeaf(in, slots, *op.pb->argp[0]);
    Variant* e = index ? ElementAt(*a, *index) : nullptr;
    return !e || e->IsObject() || e->IsArray() ? nullptr : e;
}

// StoreElemNamed's store where the value or the element is a text (whose
// references it counts, the old text ended after the new one is in).
[[gnu::noinline]] bool CopyWithText(Variant& dst, const Variant& v) {
    dst = v;
    return true;
}

// The same where the value, the array or the index is a name's variable
// (CodeOp::quickElem 2), or the index one an operator computes, the array
// a name's (a local array's takes StoreElemFound at once): with no call
// where BoundElement finds the element, the value a leaf BoundLeaf reads
// and neither it nor the element a text (CopyWithText's), else by
// StoreElemFound (kept apart so that this path saves no registers).
[[gnu::noinline]] bool CodeRunner::StoreElemNamed(const CodeOp& op) {
    if (Variant* dst = BoundElement(*interp_, slots_, op))
        if (const Variant* v = BoundLeaf(*interp_, slots_, *op.px); v && !v->IsObject() && !v->IsArray()) {
            if (v->IsString() || dst->IsString()) return CopyWithText(*dst, *v);
            *dst = *v;
            return true;
        }
    return StoreElemFound(op);
}

// StoreElemNamed's store past BoundElement: the value, the array and the
// index read as the quick stores read them (the index computed by its
// number path where it is an operator).
[[gnu::noinline]] bool CodeRunner::StoreElemFound(const CodeOp& op) {
    const CodeExpr& x = *op.px;
    const Variant* src;
    if (x.kind == CodeExpr::Elem) {
        // (at an index computed by its number path: ElementInPlace's read, an
        // index out of bounds left to the general way's 9)
        src = QuickIndexKind(*x.pa) ? LocalElementIn(slots_, x) : ElementInPlace(*this, *interp_, x);
        if (!src) return false;
    } else if (src = PlainOperand(*interp_, slots_, x); !src) {
        return false;
    }
    if (src->IsObject() || src->IsArray()) return false;
    Variant* var = QuickElemArray(*interp_, slots_, op);
    int32_t at;
    if (!var || !QuickElemIndex(*this, *op.pb->argp[0], at)) return false;
    return CopyIntoElement(*var, at, *src);
}

// A number into such an element (CodeOp::quickElem 3): a literal's, or one
// computed by the value's number path (no code runs), stored where the
// array is shared with no other variable and the element holds no object
// or array; false, with nothing done, else.
[[gnu::noinline]] bool CodeRunner::StoreElemNumber(const CodeOp& op) {
    const CodeExpr& x = *op.px;
    const FastR v = x.kind == CodeExpr::Lit ? FastR{x.iv, x.it} : TryNumber(*this, x);
    if (!v.t) return false;
    Variant* dst = QuickElemTarget(*this, op);
    if (!dst || dst->IsObject() || dst->IsArray()) return false;
    *dst = IntVariant(v);
    return true;
}

// A number literal into an element of a name's array at an index that is
// a leaf (CodeOp::quickElem 5): with no call (so that it saves no
// registers) where BoundElement finds the element and it holds no text
// (which would end); else StoreElemNumber.
[[gnu::noinline]] bool CodeRunner::StoreElemLiteral(const CodeOp& op) {
    if (Variant* dst = BoundElement(*interp_, slots_, op); dst && !dst->IsString()) {
        *dst = Variant::OfWord(static_cast<VarType>(op.px->it), op.px->iv);
        return true;
    }
    return StoreElemNumber(op);
}

// A Set of an object read where it is (a slot's, a literal's Nothing, a
// name's variable) into an element of one index (CodeOp::quickElem 4): the
// element found as the general way finds it (an index out of bounds 9) and
// the object copied into it, its old value ending after the new one is in;
// false, with nothing done, where the value is no object (424 the general
// way), the array is shared with another variable or the index is of
// another kind.
[[gnu::noinline]] bool CodeRunner::StoreElemObject(const CodeOp& op) {
    const Variant* src = PlainOperand(*interp_, slots_, *op.px);
    if (!src || !src->IsObject()) return false;
    Variant* dst = QuickElemTarget(*this, op);
    if (!dst) return false;
    // (the object taken first: the value may be a by-reference parameter
    // bound to this very element)
    Variant v = Variant::ObjectOf(*src);
    Variant old(std::move(*dst));
    *dst = std::move(v);
    return true;
}

// An element assigned, as the tree assigns it: the value, then the array's
// variable and the indexes, then an object's default value (Let), and only
// then the element itself found (whatever ran before may have made the
// array anew), its old value ended after the new one is in.
void CodeRunner::StoreElemUsual(const CodeOp& op) {
    const CodeExpr& x = *op.px;
    const CodeExpr& t = *op.pb;
    auto& a = static_cast<AssignStmt&>(*op.stmt);
    FastR f = TryNumber(*this, x);
    if (f.t && op.slot >= 0 && t.argCount == 1 && !a.isSet && slots_[op.slot]->IsArray()) {
        // A number into an element of one index of a local array.
        Variant* var = slots_[op.slot];
        int32_t at = IndexOf(*this, Arg(t, 0));
        if (Array* shared = var->array()) {
            Array& arr = shared->refs - shared->pins > 1 ? var->mutableArray() : *shared;
            Variant& dst = arr.data[ElemOffset(arr, &at, 1)];
            if (!dst.IsString() && !dst.IsObject() && !dst.IsArray()) {
                dst = IntVariant(f);
                return;
            }
            Variant old(std::move(dst));
            dst = IntVariant(f);
            return;
        }
        // Reading the index made the variable something else.
        Variant v = IntVariant(f);
        IndexedOther(t, *var, &at, &v, InvokeKind::Let);
        return;
    }
    Variant v;
    if (!f.t) {
        if (const Variant& r = x.fn(*this, x, v); &r != &v) v = r;
        if (a.isSet && !v.IsObject()) Raise(424);
    } else if (a.isSet) {
        Raise(424);
    }
    Variant* var = op.slot >= 0 ? slots_[op.slot] : PlainTarget(*interp_, NameOf(t));
    if (!var || !var->IsArray()) {
        // Not an array: the tree's way with the value (the indexes not read yet).
        if (f.t) v = IntVariant(f);
        if (var && var->IsObject() && var->object() && !a.isSet && DictionaryStore(*this, t, *var->object(), v)) return;
        a.Store(*interp_, std::move(v));
        return;
    }
    int32_t at[kElemIndexes];
    const size_t count = static_cast<size_t>(t.argCount);
    if (count == 1)
        at[0] = IndexOf(*this, Arg(t, 0));
    else
        for (size_t i = 0; i < count; ++i) at[i] = IndexOf(*this, Arg(t, i));
    if (!f.t && !a.isSet && v.IsObject()) v = ScalarOf(v);
    if (!var->IsArray()) {
        // Reading the indexes made the variable something else.
        if (f.t) v = IntVariant(f);
        IndexedOther(t, *var, at, &v, a.isSet ? InvokeKind::Set : InvokeKind::Let);
        return;
    }
    Array* shared = var->array();
    Array& arr = shared->refs - shared->pins > 1 ? var->mutableArray() : *shared;
    Variant& dst = arr.data[ElemOffset(arr, at, count)];
    if (f.t && !dst.IsString() && !dst.IsObject() && !dst.IsArray()) {
        dst = IntVariant(f);
        return;
    }
    Variant old(std::move(dst));
    if (f.t)
        dst = IntVariant(f);
    else
        dst = std::move(v);
}

// How a condition compares n in place (CodeRunner::Compared).
CodeExpr::CompareKind CompareOf(const CodeExpr& n) {
    const bool slot = n.pa->kind == CodeExpr::Slot;
    if (Comparison(n.op, 0, 0) < 0 || (!slot && n.pa->kind != CodeExpr::Name)) return CodeExpr::kNoCompare;
    if (n.pb->kind == CodeExpr::Slot && slot) return CodeExpr::kSlots;
    if (n.pb->kind != CodeExpr::Lit) return CodeExpr::kNoCompare;
    if ((n.pb->it == vbInteger || n.pb->it == vbLong) && slot) return CodeExpr::kSlotLit;
    if (n.pb->lit->IsString()) return slot ? CodeExpr::kSlotText : CodeExpr::kNameText;
    return CodeExpr::kNoCompare;
}

void BindNode(ProcCode& code, CodeExpr& n) {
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
        // (an operand that is a call may have a number path too, for an
        // element of an array its name may mean)
        if (n.pa->ifn && n.pb->ifn) {
            n.ifn = BinIntFor(n);
            if (CodeExpr::IntFn f = ChainIntFor(n)) n.ifn = f;
            EmptyAsZero(n, *n.pa);
            EmptyAsZero(n, *n.pb);
            if (CodeExpr::IntFn f = NameElementCompareFor(n)) n.ifn = f;
        } else
            n.ifn = TextCompareFor(n); // (texts compared: a Boolean)
        if (!n.ifn) n.ifn = LogicIntFor(code, n);
        if (n.op >= BinOp::Eq && n.op <= BinOp::Ge)
            if (!TextSide(*n.pa) || !TextSide(*n.pb))
                n.fn = CompareOther;
            else
                n.fn = OneCharText(*n.pa) || OneCharText(*n.pb) ? CompareValue<true> : CompareValue<false>;
        else
            n.fn = n.op == BinOp::And || n.op == BinOp::Or || n.op == BinOp::Xor ? LogicValue : CallsBinFor(n);
        n.compare = CompareOf(n);
        // (not a Long's lowest subtracted, whose negation is no Long)
        if ((n.op == BinOp::Add || n.op == BinOp::Sub) &&
            (n.pa->kind == CodeExpr::Slot || n.pa->kind == CodeExpr::Name) && n.pb->kind == CodeExpr::Lit &&
            (n.pb->it == vbInteger || n.pb->it == vbLong) && (n.op == BinOp::Add || n.pb->iv != INT32_MIN)) {
            n.slotStep = n.pa->kind == CodeExpr::Slot;
            n.nameStep = !n.slotStep;
            n.stepSmall = n.pb->it == vbInteger;
            n.delta = static_cast<int32_t>(n.op == BinOp::Add ? n.pb->iv : -n.pb->iv);
        }
        n.compareTrue =
            static_cast<uint8_t>((Comparison(n.op, 0, 1) > 0 ? 1 : 0) | (Comparison(n.op, 0, 0) > 0 ? 2 : 0) |
                                 (Comparison(n.op, 1, 0) > 0 ? 4 : 0));
        break;
    case CodeExpr::Neg:
        n.fn = UnaryValue;
        if (n.pa->ifn) n.ifn = NegInt;
        break;
    case CodeExpr::Not:
        n.fn = UnaryValue;
        n.ifn = LogicIntFor(code, n);
        break;
    case CodeExpr::Elem:
        n.fn = ElementValue;
        if (n.argCount >= 1) n.pa = n.argp[0];
        if (n.argCount == 1) n.fn = SlotElement1For(n);
        if (NumberIndexes(n)) n.ifn = ElementIntFor(n);
        break;
    case CodeExpr::Call:
        switch (n.argCount) {
        case 0: n.fn = CallValue<0>; break;
        case 1: n.fn = n.procArgs ? CallValue<1, true> : NameElement1For(n); break;
        case 2: n.fn = n.procArgs ? CallValue<2, true> : CallValue<2>; break;
        case 3: n.fn = n.procArgs ? CallValue<3, true> : CallValue<3>; break;
        case 4: n.fn = n.procArgs ? CallValue<4, true> : CallValue<4>; break;
        default: n.fn = n.procArgs ? CallValue<kAnyCount, true> : CallValue<kAnyCount>; break;
        }
        if (NumberIndexes(n)) n.ifn = NameElementIntOn<false>(n);
        break;
    case CodeExpr::SelfCall:
        switch (n.argCount) {
        case 1: n.fn = n.procArgs ? SelfCallValue<1, true> : SelfCallValue<1>; break;
        case 2: n.fn = n.procArgs ? SelfCallValue<2, true> : SelfCallValue<2>; break;
        case 3: n.fn = n.procArgs ? SelfCallValue<3, true> : SelfCallValue<3>; break;
        case 4: n.fn = n.procArgs ? SelfCallValue<4, true> : SelfCallValue<4>; break;
        default: n.fn = n.procArgs ? SelfCallValue<kAnyCount, true> : SelfCallValue<kAnyCount>; break;
        }
        break;
    case CodeExpr::Member: BindMemberNode(code, n); break;
    case CodeExpr::Builtin:
        BindMemberNode(code, n);
        // (its iv is its own: it keeps no number program)
        n.ifn = NumBuiltinFor(n);
        break;
    case CodeExpr::Is:
    case CodeExpr::New:
    case CodeExpr::Keyed: BindObjectNode(n); break;
    case CodeExpr::Tree: n.fn = TreeValue; break;
    }
}

void BindProg(ProcCode& code, CodeExpr& n) {
    if (n.kind == CodeExpr::Lit || n.kind == CodeExpr::Builtin || !n.ifn || n.ifn == ProgTrial) return;
    std::shared_ptr<NumProg> p = BuildNumProg(n);
    if (!p) return;
    n.prog = p.get();
    n.ifn = ProgTrial;
    code.progs.push_back(std::move(p));
}

const Variant* NameNodeVar(Interp& in, const CodeExpr& n) { return NodeVar(in, n); }

ProcCode* NumberCallee(Interp& in, const CodeExpr& n) {
    NodeVar(in, n);
    Proc* p = n.proc;
    if (n.nameKind != NameKind::GlobalProc || !p || p->cls || p->type != ProcType::Function ||
        !p->Takes(static_cast<size_t>(n.argCount)))
        return nullptr;
    ProcCode* code = CodeOf(*p);
    return NumberCallSite(n, *code) ? code : nullptr;
}

Variant* StoreNameTarget(CodeRunner& r, const CodeOp& op) { return r.TargetOf(op); }

Variant* ForCounterTarget(CodeRunner& r, const CodeOp& op) { return r.TargetOf<CodeRunner::CounterName>(op); }

FastR NameElementNumber(CodeRunner& r, const CodeExpr& n) { return NameElementInt(r, n); }
const CodeExpr& RunnerArg(CodeRunner& r, const CodeExpr& n, size_t i) { return r.Arg(n, i); }

[[gnu::noinline]] void RunCode(Interp& in, ProcCode& code) { CodeRunner(in, code).Run(); }

void RunMain(Interp& in, ProcCode& code) {
    if (code.slots == 0) return RunCode(in, code);
    const size_t n = code.slots;
    std::unique_ptr<Variant[]> own(new Variant[n]);
    std::unique_ptr<Variant*[]> slots(new Variant*[n]);
    for (size_t i = 0; i < n; ++i) slots[i] = &own[i];
    CodeRunner r(in, code);
    r.slots_ = slots.get();
    r.Run();
}

Variant RunCall(Interp& in, Proc*, ClassInstance* me, Frame& f, ProcCode& code) {
    Ref<Object> keepMe(me);
    return RunCallKept(in, f, code);
}

Variant RunCallKept(Interp& in, Frame& f, ProcCode& code) {
    Variant v;
    CodeRunner::RunCalled<true>(in, f, code, v);
    return v;
}

bool ElementCompareOwnPath(const CodeExpr& n) { return n.ifn && n.ifn == NameElementCompareFor(n); }

// A run of & that LinkJoins gave its operands: joined at once, else as
// BinValue joins it.
const Variant& JoinValue(CodeRunner& r, const CodeExpr& n, Variant& tmp) {
    if (JoinInPlace(r, n, tmp)) return tmp;
    return BinValue(r, n, tmp);
}

} // namespace vbscript
