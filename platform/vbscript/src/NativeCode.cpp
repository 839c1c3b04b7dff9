// Native code of regions (NativeCode.h): each op of a region written as
// x86-64 code that does what its threaded code in RunRegion (NumCode.cpp)
// does. The loads, stores (of elements of one index and of two too),
// moves, jumps, the steps of loops whose counters are kept in registers,
// calls of number functions, and the operators and
// comparisons of the kinds of operands they are known to meet (Inference),
// else of those their code was kept for, are written in place, no kind
// checked that is known; an op's other kinds, and the ops with more to do
// (the For loops' begin, the built-ins, calls of number functions), call a function below that does
// what the op's general code does. Where an op cannot go on (its threaded
// code would leave the region for its statement) or is an Exit, the code
// returns the op's index, and RunRegion leaves there.
#include "NativeCode.h"

#include "Code.h"
#include "LoopCode.h"
#include "NumFunc.h"
#include "NumLogic.h"
#include "RegionOps.h"
#include "X64.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>

namespace vbscript {

class NativeCode {
public:
    using Fn = uint32_t (*)(NativeFrame*);
    NativeCode(void* mem, size_t size) : mem_(mem), size_(size) {}
    ~NativeCode() { munmap(mem_, size_); }
    NativeCode(const NativeCode&) = delete;
    NativeCode& operator=(const NativeCode&) = delete;
    Fn fn() const { return reinterpret_cast<Fn>(mem_); }

private:
    void* mem_;
    size_t size_;
};

namespace {

using namespace x64;

// The registers the code keeps through its run (all saved by the callee
// in the System V ABI, so that the helpers keep them too).
constexpr Reg kR = rbx, kSlots = r12, kNames = r13, kTargets = r14, kArrays = r15, kFrame = rbp;

static_assert(sizeof(FastR) == 16 && offsetof(FastR, v) == 0 && offsetof(FastR, t) == 8);
static_assert(sizeof(Variant) == 16, "a Variant's type is its first word, its number the second");
static_assert(sizeof(NumOp) == 32);

// What a helper gives back: the op cannot go on (the threaded code takes
// it), goes on to the next op, or jumps to its jump or jump2.
enum Result : uint32_t { kFail = 0, kNext = 1, kJump = 2, kJump2 = 3 };
using Helper = uint32_t (*)(NativeFrame*, const NumOp*);

[[gnu::always_inline]] inline FastR& Reg16(NativeFrame* f, uint16_t off) {
    return *reinterpret_cast<FastR*>(f->R + off);
}

// The general code of the operators (that of their threaded code for
// operands of other kinds than it was kept for).
template <NumOp::Code C>
uint32_t ArithOp(NativeFrame* f, const NumOp* op) {
    const FastR &x = Reg16(f, op->a), &y = Reg16(f, op->b);
    FastR& d = Reg16(f, op->d);
    if (!IsNumberType(x.t) || !IsNumberType(y.t)) return kFail;
    if (IntLike(x) && IntLike(y)) {
        const bool small = (x.t | y.t) == vbInteger;
        switch (C) {
        case NumOp::Add: return Fit(d, x.v + y.v, small);
        case NumOp::Sub: return Fit(d, x.v - y.v, small);
        case NumOp::Mul: return Fit(d, x.v * y.v, small);
        default:
            if (y.v == 0) return kFail;
            d = DoubleR(static_cast<double>(x.v) / static_cast<double>(y.v));
            return kNext;
        }
    }
    const double xd = AsDouble(x), yd = AsDouble(y);
    switch (C) {
    case NumOp::Add: return PutDouble(d, xd + yd);
    case NumOp::Sub: return PutDouble(d, xd - yd);
    case NumOp::Mul: return PutDouble(d, xd * yd);
    default: return yd != 0 && PutDouble(d, xd / yd);
    }
}

template <int C>
uint32_t UnaryHelper(NativeFrame* f, const NumOp* op) {
    if (C == NumOp::Round && op->at) return RoundTo(Reg16(f, op->a), op->at, Reg16(f, op->d));
    return Unary<C>(Reg16(f, op->a), Reg16(f, op->d));
}

template <int C>
uint32_t WholeDivisionOp(NativeFrame* f, const NumOp* op) {
    return WholeDivision<C>(Reg16(f, op->a), Reg16(f, op->b), Reg16(f, op->d));
}

uint32_t PowOp(NativeFrame* f, const NumOp* op) { return PowOf(Reg16(f, op->a), Reg16(f, op->b), Reg16(f, op->d)); }

uint32_t NegOp(NativeFrame* f, const NumOp* op) {
    const FastR& x = Reg16(f, op->a);
    if (!IsNumberType(x.t)) return kFail;
    Reg16(f, op->d) = Negated(x);
    return kNext;
}

// A comparison of two numbers: kFail where one is none, else whether it
// holds (kJump) or not (kNext). C: 0 <, 1 >, 2 <=, 3 >=, 4 =, 5 <>.
template <int C>
[[gnu::always_inline]] inline uint32_t Compared(const FastR& x, const FastR& y) {
    if (!IsNumberType(x.t) || !IsNumberType(y.t)) return kFail;
    auto holds = [](auto a, auto b) {
        return C == 0 ? a < b : C == 1 ? a > b : C == 2 ? a <= b : C == 3 ? a >= b : C == 4 ? a == b : a != b;
    };
    const bool c = IntLike(x) && IntLike(y) ? holds(x.v, y.v) : holds(AsDouble(x), AsDouble(y));
    return c ? kJump : kNext;
}
template <int C>
uint32_t CompareOp(NativeFrame* f, const NumOp* op) {
    return Compared<C>(Reg16(f, op->a), Reg16(f, op->b));
}
template <int C>
uint32_t CompareValueOp(NativeFrame* f, const NumOp* op) {
    const uint32_t c = Compared<C>(Reg16(f, op->a), Reg16(f, op->b));
    if (c == kFail) return kFail;
    Reg16(f, op->d) = {c == kJump, vbBoolean};
    return kNext;
}

template <BinOp Op>
uint32_t LogicOp(NativeFrame* f, const NumOp* op) {
    return LogicOf<Op>(Reg16(f, op->a), Reg16(f, op->b), Reg16(f, op->d));
}
uint32_t NotOp(NativeFrame* f, const NumOp* op) { return NotOf(Reg16(f, op->a), Reg16(f, op->d)); }
// A condition's truth: kJump where it holds, kNext where not.
uint32_t TruthOp(NativeFrame* f, const NumOp* op) {
    bool known;
    const bool c = TruthOf(Reg16(f, op->a), known);
    return !known ? kFail : c ? kJump : kNext;
}

// A region's array entry of an element op (its byte offset jump2).
[[gnu::always_inline]] inline RegionArray& ArrayOf(NativeFrame* f, const NumOp* op) {
    return *reinterpret_cast<RegionArray*>(reinterpret_cast<char*>(f->arrays) + op->jump2);
}
// An element of one index read or stored where its array is a dictionary
// (or, where the code was written for one, an array again), d.Exists and
// d.Item: the threaded code's.
uint32_t ElemItemOp(NativeFrame* f, const NumOp* op) {
    RegionArray& c = ArrayOf(f, op);
    if (c.dict) return ItemLoaded(c, Reg16(f, op->a), Reg16(f, op->d));
    return RegionElement<false>(c, Reg16(f, op->a), nullptr, Reg16(f, op->d));
}
uint32_t SetElemItemOp(NativeFrame* f, const NumOp* op) {
    RegionArray& c = ArrayOf(f, op);
    const FastR& v = Reg16(f, op->a);
    if (size_t off; RegionOffset<false, true>(c, Reg16(f, op->b), nullptr, off)) {
        Variant& dst = c.data[off];
        if (Held(dst) || !IsNumberType(static_cast<unsigned>(v.t))) return kFail;
        dst = ValueOf(v);
        return kNext;
    }
    return StoreItem(c, Reg16(f, op->b), v);
}
uint32_t HasOp(NativeFrame* f, const NumOp* op) {
    const RegionArray& c = ArrayOf(f, op);
    size_t at;
    if (!c.dict || !RegionPlace(*c.dict, Reg16(f, op->a), at)) return kFail;
    Reg16(f, op->d) = {at != DictionaryBase::kNone, vbBoolean};
    return kNext;
}
uint32_t ItemOp(NativeFrame* f, const NumOp* op) {
    const Variant* v = RegionItem(ArrayOf(f, op), Reg16(f, op->a));
    if (!v) return kFail;
    Reg16(f, op->d) = Loaded(*v);
    return kNext;
}

uint32_t ForInitOp(NativeFrame* f, const NumOp* op) {
    return BeginLoop(*f->p, f->loops[op->at], *f->slots[op->jump2], f->R, *op);
}
uint32_t ForInitNameOp(NativeFrame* f, const NumOp* op) {
    return BeginLoop(*f->p, f->loops[op->at], *f->W[op->jump2], f->R, *op);
}
uint32_t ForCheckOp(NativeFrame* f, const NumOp* op) {
    const LoopState& s = f->loops[op->at];
    const Variant& cur = *s.var;
    if (!s.isInt || !IsIntLike(cur.type())) return kFail;
    const int64_t c = cur.currencyScaled();
    return (s.st >= 0 ? c > s.hi : c < s.hi) ? kJump : kNext;
}
uint32_t ForStepOp(NativeFrame* f, const NumOp* op) {
    const LoopState& s = f->loops[op->at];
    Variant& now = *s.var;
    if (!s.isInt || !IsIntLike(now.type())) return kFail;
    const FastR nx = FitInteger(now.currencyScaled() + s.st, StepsSmall(now.type(), s.stepTop));
    if (!nx.t) return kFail;
    now = Variant::OfWord(static_cast<VarType>(nx.t), nx.v);
    return (s.st >= 0 ? nx.v > s.hi : nx.v < s.hi) ? kJump : kJump2;
}
// The step of a loop whose counter is kept in a register, where the code in
// place does not take it (the counter changes its type, or passes the end).
uint32_t ForStepHomeOp(NativeFrame* f, const NumOp* op) {
    const LoopState& s = f->loops[op->at];
    FastR& now = Reg16(f, op->a);
    if (!s.isInt) return kFail;
    const auto v = static_cast<int64_t>(static_cast<uint64_t>(now.v) + static_cast<uint64_t>(s.st));
    if (now.t == vbInteger && !s.wide ? v >= -32768 && v <= 32767
                                      : now.t == vbLong && s.wide && v >= INT32_MIN && v <= INT32_MAX) {
        now.v = v;
    } else {
        if (!IntLike(now)) return kFail;
        const FastR nx = FitInteger(v, StepsSmall(now.t, s.stepTop));
        if (!nx.t) return kFail;
        now = nx;
    }
    return (s.st >= 0 ? v > s.hi : v < s.hi) ? kJump : kJump2;
}

// A call of a number function of N arguments.
template <uint32_t N>
uint32_t CallOp(NativeFrame* f, const NumOp* op) {
    const RegionCall& c = f->p->calls[static_cast<size_t>(op->jump2)];
    ProcCode& code = *c.code;
    if (!NumberTried(code) || (!f->callArgs && !(f->callArgs = f->in->CallRoom() ? NumberArgs() : nullptr)))
        return kFail;
    bool numbers = true;
    for (uint32_t i = 0; i < N; ++i) numbers = CallArg(f->callArgs[i], Reg16(f, c.args[i])) && numbers;
    FastR v;
    if (!(numbers ? RunNumberFunction(*f->in, code, f->callArgs, v, false)
                  : RunOnBooleans(*f->in, code, f->callArgs, N, v)))
        return kFail;
    Reg16(f, op->d) = v;
    return kNext;
}

// A number function's run that gave up, counted as RunNumberFunction does
// (the region then leaves for the call's statement).
uint32_t CallMissed(NativeFrame* f, const NumOp* op) {
    NumberMissed(*f->p->calls[static_cast<size_t>(op->jump2)].code);
    return kFail;
}

Helper ArithHelper(NumOp::Code c) {
    switch (c) {
    case NumOp::Add: return ArithOp<NumOp::Add>;
    case NumOp::Sub: return ArithOp<NumOp::Sub>;
    case NumOp::Mul: return ArithOp<NumOp::Mul>;
    default: return ArithOp<NumOp::Div>;
    }
}

Helper CompareHelper(int c, bool value) {
    static const Helper kJumps[] = {CompareOp<0>, CompareOp<1>, CompareOp<2>, CompareOp<3>, CompareOp<4>, CompareOp<5>};
    static const Helper kValues[] = {CompareValueOp<0>, CompareValueOp<1>, CompareValueOp<2>,
                                     CompareValueOp<3>, CompareValueOp<4>, CompareValueOp<5>};
    return value ? kValues[c] : kJumps[c];
}

Helper UnaryHelperOf(NumOp::Code c) {
    switch (c) {
    case NumOp::Sqr: return UnaryHelper<NumOp::Sqr>;
    case NumOp::Abs: return UnaryHelper<NumOp::Abs>;
    case NumOp::Int: return UnaryHelper<NumOp::Int>;
    case NumOp::Fix: return UnaryHelper<NumOp::Fix>;
    case NumOp::Sgn: return UnaryHelper<NumOp::Sgn>;
    case NumOp::CDbl: return UnaryHelper<NumOp::CDbl>;
    case NumOp::CLng: return UnaryHelper<NumOp::CLng>;
    case NumOp::Round: return UnaryHelper<NumOp::Round>;
    case NumOp::Exp: return UnaryHelper<NumOp::Exp>;
    case NumOp::Log: return UnaryHelper<NumOp::Log>;
    case NumOp::Sin: return UnaryHelper<NumOp::Sin>;
    case NumOp::Cos: return UnaryHelper<NumOp::Cos>;
    case NumOp::Tan: return UnaryHelper<NumOp::Tan>;
    case NumOp::Atn: return UnaryHelper<NumOp::Atn>;
    default: return NegOp;
    }
}

// The conditions of the comparisons of Integers and Longs (signed), by
// comparison (0 <, 1 >, 2 <=, 3 >=, 4 =, 5 <>).
constexpr Cond kIntCond[] = {kL, kG, kLE, kGE, kE, kNE};

std::atomic<uint64_t> gBuilt{0};

// What the code knows of a register's value where an op begins: nothing, a
// number, an Integer or Long, a Double.
enum Known : uint8_t { kAny, kNumber, kWhole, kReal };
using Knowns = std::vector<Known>;

Known KnownOf(int32_t t) { return IsIntLike(static_cast<unsigned>(t)) ? kWhole : t == vbDouble ? kReal : kAny; }
Known Meet(Known a, Known b) { return a == b ? a : a == kAny || b == kAny ? kAny : kNumber; }
bool Exact(Known k) { return k == kWhole || k == kReal; }

// The kinds of the registers where each op of p begins, over every way the
// run reaches it, from those at its first op (entry): what each op leaves
// in the registers it writes where it goes on (its code in Compiler).
class Inference {
public:
    Inference(const NumProg& p, Knowns entry) : p_(p), at_(p.ops.size()), reached_(p.ops.size(), false) {
        Reach(0, entry);
        while (!work_.empty()) {
            const size_t i = work_.back();
            work_.pop_back();
            Knowns s = at_[i];
            const NumOp& o = p.ops[i];
            Apply(o, s);
            for (size_t to : Next(i)) Reach(to, s);
        }
    }
    // The kinds where op i begins, null where no run reaches it.
    const Knowns* At(size_t i) const { return reached_[i] ? &at_[i] : nullptr; }

private:
    static Known& R(Knowns& s, uint16_t reg) { return s[reg / sizeof(FastR)]; }
    void Reach(size_t i, const Knowns& s) {
        if (i >= at_.size()) return;
        if (!reached_[i]) {
            reached_[i] = true;
            at_[i] = s;
            work_.push_back(i);
            return;
        }
        bool changed = false;
        for (size_t k = 0; k < s.size(); ++k) {
            const Known m = Meet(at_[i][k], s[k]);
            changed = changed || m != at_[i][k];
            at_[i][k] = m;
        }
        if (changed) work_.push_back(i);
    }
    std::vector<size_t> Next(size_t i) const {
        const NumOp& o = p_.ops[i];
        const auto to = [](int32_t jump) { return static_cast<size_t>(jump) / sizeof(NumOp); };
        switch (o.code) {
        case NumOp::Jmp: return {to(o.jump)};
        case NumOp::Exit: return {};
        case NumOp::ForStep:
        case NumOp::ForStepHome: return {to(o.jump), to(o.jump2)};
        case NumOp::ForCheck:
        case NumOp::ForCheckHome:
        case NumOp::BrTrue:
        case NumOp::BrFalse: return {i + 1, to(o.jump)};
        default:
            if (o.code >= NumOp::BrLt && o.code <= NumOp::NotNe) return {i + 1, to(o.jump)};
            return {i + 1};
        }
    }
    // What built-in c (or Neg) of a number of kind a gives (Unary, NegOp):
    // Int, Fix and Round keep an Integer or Long and a Double as they are,
    // Abs the same (an Integer's may widen to a Long), Sqr, CDbl, Exp, Log
    // and the angles' Doubles, Sgn and CLng Integers and Longs, Neg a Double
    // of a Double.
    static Known UnaryKind(NumOp::Code c, Known a) {
        switch (c) {
        case NumOp::Int:
        case NumOp::Fix:
        case NumOp::Round:
        case NumOp::Abs: return Exact(a) ? a : kNumber;
        case NumOp::Sqr:
        case NumOp::CDbl:
        case NumOp::Exp:
        case NumOp::Log:
        case NumOp::Sin:
        case NumOp::Cos:
        case NumOp::Tan:
        case NumOp::Atn: return kReal;
        case NumOp::Sgn:
        case NumOp::CLng: return kWhole;
        default: return a == kReal ? kReal : kNumber;
        }
    }
    static void Apply(const NumOp& o, Knowns& s) {
        const Known a = R(s, o.a), b = R(s, o.b);
        switch (o.code) {
        case NumOp::Add:
        case NumOp::Sub:
        case NumOp::Mul:
            R(s, o.d) = a == kWhole && b == kWhole ? kWhole : a == kReal || b == kReal ? kReal : kNumber;
            return;
        case NumOp::Div:
        case NumOp::Pow: R(s, o.d) = kReal; return;
        case NumOp::Mod:
        case NumOp::IntDiv: R(s, o.d) = kWhole; return;
        case NumOp::Move: R(s, o.d) = a == kAny ? kNumber : a; return;
        case NumOp::ForCheckHome:
        case NumOp::ForStepHome: R(s, o.a) = kWhole; return;
        case NumOp::Sure:
            if (a == kAny) R(s, o.a) = kNumber;
            if (b == kAny) R(s, o.b) = kNumber;
            return;
        case NumOp::SetSlot:
        case NumOp::SetName:
        case NumOp::SetElem:
        case NumOp::SetElem2:
        case NumOp::Jmp:
        case NumOp::Exit:
        case NumOp::ForInit:
        case NumOp::ForInitName:
        case NumOp::ForCheck:
        case NumOp::ForStep:
        case NumOp::BrTrue:
        case NumOp::BrFalse: return;
        default:
            if (o.code >= NumOp::BrLt && o.code <= NumOp::NotNe) return;
            if (o.code >= NumOp::Sqr && o.code <= NumOp::Neg) {
                R(s, o.d) = UnaryKind(o.code, a);
                return;
            }
            R(s, o.d) = kAny; // a load, a Boolean, a call's value
        }
    }

    const NumProg& p_;
    std::vector<Knowns> at_;
    std::vector<bool> reached_;
    std::vector<size_t> work_;
};

// The writer of one region's code.
class Compiler {
public:
    // assume: the code takes the variables kept in registers (homes) to be
    // of the kinds they are now (Integers or Longs, Doubles) where each run
    // begins, and returns the count of ops where they are not.
    Compiler(const NumProg& p, bool assume)
        : p_(p), n_(p.ops.size()), at_(n_), bail_(n_), bailed_(n_, false), target_(n_, false),
          known_(p, Entry(p, assume, assumed_)) {
        for (const NumOp& o : p.ops) {
            const bool two = o.code == NumOp::ForStep || o.code == NumOp::ForStepHome;
            const bool one = two || o.code == NumOp::Jmp || o.code == NumOp::ForCheck ||
                o.code == NumOp::ForCheckHome || o.code == NumOp::BrTrue || o.code == NumOp::BrFalse ||
                (o.code >= NumOp::BrLt && o.code <= NumOp::NotNe);
            for (int32_t j : {one ? o.jump : -1, two ? o.jump2 : -1})
                if (j >= 0 && static_cast<size_t>(j) / sizeof(NumOp) < n_)
                    target_[static_cast<size_t>(j) / sizeof(NumOp)] = true;
        }
    }

    bool Build() {
        // (the last op goes on to no next one)
        const NumOp::Code last = p_.ops.back().code;
        if (last != NumOp::Jmp && last != NumOp::Exit && last != NumOp::ForStep && last != NumOp::ForStepHome)
            return false;
        Prologue();
        for (size_t i = 0; i < n_; ++i) {
            w_.Bind(at_[i]);
            now_ = known_.At(i);
            if (!now_) { // no run reaches it
                Leave(i);
                held_ = carried_ = kNone;
                continue;
            }
            if (!Op(i)) return false;
        }
        WriteCold();
        for (size_t i = 0; i < n_; ++i) {
            if (!bailed_[i]) continue;
            w_.Bind(bail_[i]);
            Leave(i);
        }
        w_.Bind(epilogue_);
        w_.AluRI(kAdd, rsp, 8);
        for (Reg r : {r15, r14, r13, r12, rbx, rbp}) w_.Pop(r);
        w_.Ret();
        return true;
    }
    const std::vector<uint8_t>& Code() const { return w_.Code(); }

private:
    void Prologue() {
        for (Reg r : {rbp, rbx, r12, r13, r14, r15}) w_.Push(r);
        w_.AluRI(kSub, rsp, 8); // the stack aligned to 16 for the helpers' calls
        w_.MovRR(kFrame, rdi);
        w_.Load(kR, {kFrame, offsetof(NativeFrame, R)});
        w_.Load(kSlots, {kFrame, offsetof(NativeFrame, slots)});
        w_.Load(kNames, {kFrame, offsetof(NativeFrame, V)});
        w_.Load(kTargets, {kFrame, offsetof(NativeFrame, W)});
        w_.Load(kArrays, {kFrame, offsetof(NativeFrame, arrays)});
        // The kinds the code takes the homes to be of, checked.
        Label other;
        for (const auto& [reg, k] : assumed_) {
            if (k == kReal) {
                w_.AluMI(kCmp, T(reg), vbDouble, false);
                w_.Jcc(kNE, other);
            } else {
                w_.Load(rcx, T(reg), false);
                IntLikeOr(rcx, other);
            }
        }
        if (!other.uses.empty()) {
            Label go;
            w_.Jmp(go);
            w_.Bind(other);
            Leave(n_);
            w_.Bind(go);
        }
    }
    // The kinds of the registers as the first op begins: the literals', and
    // (assume) the homes' as they are now (in assumed).
    static Knowns Entry(const NumProg& p, bool assume, std::vector<std::pair<uint16_t, Known>>& assumed) {
        Knowns s(p.regs.size(), kAny);
        for (size_t k = 0; k < p.literals; ++k) s[k] = KnownOf(p.regs[k].t);
        if (!assume) return s;
        for (const NumHome& h : p.homes) {
            const Known k = KnownOf(p.regs[h.reg / sizeof(FastR)].t);
            if (k == kAny || s[h.reg / sizeof(FastR)] != kAny) continue;
            s[h.reg / sizeof(FastR)] = k;
            assumed.emplace_back(h.reg, k);
        }
        return s;
    }
    // Returns op i's index to the threaded code.
    void Leave(size_t i) {
        w_.MovRI(rax, i);
        w_.Jmp(epilogue_);
    }
    // Code out of the ops' line (an op's operands of other kinds, a
    // helper's call), written after the last op, each at its label with the
    // kinds known where its op begins; one that no jump goes to is left out.
    struct Cold {
        Label* at;
        const Knowns* now;
        uint16_t carried;
        std::function<void()> write;
    };
    Label& NewLabel() { return labels_.emplace_back(); }
    Label& Later(std::function<void()> write) {
        Label& l = NewLabel();
        cold_.push_back({&l, now_, carried_, std::move(write)});
        return l;
    }
    void WriteCold() {
        // (the later ones first: one may jump to one written before it)
        for (size_t k = cold_.size(); k-- > 0;) {
            if (cold_[k].at->uses.empty()) continue;
            now_ = cold_[k].now;
            carried_ = cold_[k].carried;
            w_.Bind(*cold_[k].at);
            cold_[k].write();
        }
    }
    Label& Bail(size_t i) {
        bailed_[i] = true;
        return bail_[i];
    }
    // The op a jump (a byte offset from the first op) goes to, null where it
    // is none of the region's.
    Label* To(int32_t jump) {
        const auto k = static_cast<size_t>(jump) / sizeof(NumOp);
        return jump >= 0 && k < n_ ? &at_[k] : nullptr;
    }

    static Mem V(uint16_t reg) { return {kR, reg}; }
    static Mem T(uint16_t reg) { return {kR, reg + 8}; }
    bool Literal(uint16_t reg) const { return LiteralRegister(p_, reg); }
    Known K(uint16_t reg) const { return (*now_)[reg / sizeof(FastR)]; }
    int32_t LiteralType(uint16_t reg) const { return p_.regs[reg / sizeof(FastR)].t; }

    // Guards of a register's kind, to fail where it is not of it (a
    // literal's known as the code is written).
    // To no where the type in r (a register's, loaded) is neither an
    // Integer nor a Long (their codes differ only in the low bit).
    void IntLikeOr(Reg r, Label& no) {
        w_.AluRI(kAnd, r, -2, false);
        w_.AluRI(kCmp, r, vbInteger, false);
        w_.Jcc(kNE, no);
    }
    void GuardInt(uint16_t reg, Label& fail) {
        if (K(reg) == kWhole) return;
        if (Literal(reg)) {
            if (!IsIntLike(static_cast<unsigned>(LiteralType(reg)))) w_.Jmp(fail);
            return;
        }
        w_.Load(rcx, T(reg), false);
        IntLikeOr(rcx, fail);
    }
    void GuardDouble(uint16_t reg, Label& fail) {
        if (K(reg) == kReal) return;
        if (Literal(reg)) {
            if (LiteralType(reg) != vbDouble) w_.Jmp(fail);
            return;
        }
        w_.AluMI(kCmp, T(reg), vbDouble, false);
        w_.Jcc(kNE, fail);
    }
    void GuardNumber(uint16_t reg, Label& fail) {
        if (K(reg) != kAny) return;
        if (Literal(reg)) {
            if (!IsNumberType(static_cast<unsigned>(LiteralType(reg)))) w_.Jmp(fail);
            return;
        }
        Label ok;
        w_.Load(rcx, T(reg), false);
        w_.AluRI(kCmp, rcx, vbDouble, false);
        w_.Jcc(kE, ok);
        IntLikeOr(rcx, fail);
        w_.Bind(ok);
    }

    // A register's number as a Double in x: want 'D' a Double, 'I' an
    // Integer or Long, 'N' either.
    void DoubleOf(Xmm x, uint16_t reg, char want, Label& fail) {
        if (want == 'N' && Exact(K(reg))) want = K(reg) == kReal ? 'D' : 'I';
        if (want == 'D') {
            GuardDouble(reg, fail);
            DoubleWord(x, reg);
            return;
        }
        Label dbl, done;
        if (want == 'N') {
            w_.AluMI(kCmp, T(reg), vbDouble, false);
            w_.Jcc(kE, dbl);
        }
        GuardInt(reg, fail);
        w_.Cvtsi2sd(x, V(reg));
        if (want == 'N') {
            w_.Jmp(done);
            w_.Bind(dbl);
            DoubleWord(x, reg);
            w_.Bind(done);
        }
    }

    // x = register reg's word (a Double's): from xmm3 where that holds it
    // (the op before computed it there), else from the register file, so
    // that a chain of Doubles does not wait for each result's store.
    void DoubleWord(Xmm x, uint16_t reg) {
        if (reg == carried_)
            w_.Movapd(x, xmm3);
        else
            w_.MovsdLoad(x, V(reg));
    }

    // Register reg = the word in r, of type t.
    void Put(uint16_t reg, Reg r, int32_t t) {
        w_.Store(V(reg), r);
        w_.StoreImm(T(reg), t);
    }
    // Register reg = the word and type of the Variant at [r] (rcx, rdx
    // taken).
    void PutLoaded(uint16_t reg, Reg r) {
        w_.LoadU16(rcx, {r, 0});
        w_.Load(rdx, {r, 8});
        w_.Store(V(reg), rdx);
        w_.Store(T(reg), rcx, false);
    }
    // The Variant at [r] = register reg, where it holds no value whose end
    // is not plain (Held) and (unless the register holds a number whatever
    // the run) the register a number; else to fail.
    void StoreInto(Reg r, uint16_t reg, Label& fail) {
        Label plain;
        w_.LoadU16(rcx, {r, 0});
        w_.AluRI(kCmp, rcx, vbString, false);
        w_.Jcc(kB, plain);
        w_.AluRI(kCmp, rcx, vbObject, false);
        w_.Jcc(kBE, fail);
        w_.AluRI(kCmp, rcx, vbArray, false);
        w_.Jcc(kE, fail);
        w_.Bind(plain);
        if (!NumberRegister(p_, reg)) GuardNumber(reg, fail);
        w_.Load(rcx, T(reg), false);
        w_.Load(rdx, V(reg));
        w_.Store16({r, 0}, rcx);
        w_.Store({r, 8}, rdx);
    }
    // r = the index in register reg as RegionOffset reads it: an Integer's
    // or Long's word, a Double's rounded half to even (one beyond 64 bits or
    // NaN gives INT64_MIN, past every array's bounds); to fail where it is of
    // another type (rcx taken). The Doubles' conversion is out of line where
    // the kind is not known.
    void Index(Reg r, uint16_t reg, Label& fail) {
        if (K(reg) == kWhole) {
            w_.Load(r, V(reg));
            return;
        }
        if (K(reg) == kReal) {
            if (reg == carried_)
                w_.Cvtsd2si(r, xmm3);
            else
                w_.Cvtsd2si(r, V(reg));
            return;
        }
        Label& back = NewLabel();
        Label& real = Later([this, r, reg, &fail, &back] {
            w_.AluMI(kCmp, T(reg), vbDouble, false);
            w_.Jcc(kNE, fail);
            w_.Cvtsd2si(r, V(reg));
            w_.Jmp(back);
        });
        w_.Load(rcx, T(reg), false);
        IntLikeOr(rcx, real);
        w_.Load(r, V(reg));
        w_.Bind(back);
    }
    // rax = the address of the element of the array of op (RegionArray at
    // the byte offset jump2) at the index in register reg (and the second
    // in register reg1, of an array of two indexes, where not kNone), to
    // fail where an index is no number (Index) within its bounds (bound:
    // the field of the first's, RegionArray::size or ::stores), as
    // RegionOffset finds it (rcx, rdx taken).
    void Element(const NumOp& o, uint16_t reg, size_t bound, Label& fail, uint16_t reg1 = kNone) {
        const auto field = [&o](size_t off) { return Mem{kArrays, o.jump2 + static_cast<int32_t>(off)}; };
        Index(rax, reg, fail);
        w_.AluRM(kSub, rax, field(offsetof(RegionArray, lb)));
        w_.AluRM(kCmp, rax, field(bound));
        w_.Jcc(kAE, fail);
        if (reg1 != kNone) {
            Index(rdx, reg1, fail);
            w_.AluRM(kSub, rdx, field(offsetof(RegionArray, lb1)));
            w_.AluRM(kCmp, rdx, field(offsetof(RegionArray, size1)));
            w_.Jcc(kAE, fail);
            w_.ImulRM(rdx, field(offsetof(RegionArray, size)));
            w_.AluRR(kAdd, rax, rdx);
        }
        w_.Shl(rax, 4);
        w_.AluRM(kAdd, rax, field(offsetof(RegionArray, data)));
    }

    // Whether the array of element op o held a dictionary as the code is
    // written (as the run found its arrays), whose items a helper reads and
    // stores (one found otherwise at a later run goes by the helper too).
    bool ArrayHoldsDictionary(const NumOp& o) const {
        return reinterpret_cast<const RegionArray*>(reinterpret_cast<const char*>(p_.arrays.data()) + o.jump2)->dict;
    }

    // rax = the address of the item of the whole-number key in register
    // key of element op o's dictionary where the dictionary keeps that key
    // by its number (RegionArray::small), else to other (a key of another
    // kind, one kept by its hash or none, an array).
    void SmallItem(const NumOp& o, uint16_t key, Label& other) {
        const auto field = [&o](size_t off) { return Mem{kArrays, o.jump2 + static_cast<int32_t>(off)}; };
        GuardInt(key, other);
        w_.Load(rax, V(key));
        w_.AluRM(kCmp, rax, field(offsetof(RegionArray, smallSize)));
        w_.Jcc(kAE, other);
        w_.Shl(rax, 2);
        w_.AluRM(kAdd, rax, field(offsetof(RegionArray, small)));
        w_.Load(rax, {rax, 0}, false); // (its position + 1, 0 for none)
        w_.AluRR(kOr, rax, rax, false);
        w_.Jcc(kE, other);
        w_.Shl(rax, DictionaryBase::kEntryShift);
        w_.AluRM(kAdd, rax, field(offsetof(RegionArray, items)));
        w_.AluRI(kSub, rax, sizeof(DictionaryBase::Entry));
    }
    // d = the item (has: True) of the key in register a of element op o's
    // dictionary where SmallItem finds it, else as helper h gives it.
    void ItemInPlace(const NumOp& o, size_t i, Helper h, bool has) {
        Label& back = NewLabel();
        Label& slow = Later([this, i, h, &back] {
            CallOrFail(h, i);
            w_.Jmp(back);
        });
        SmallItem(o, o.a, slow);
        if (has) {
            w_.StoreImm(V(o.d), 1, true);
            w_.StoreImm(T(o.d), vbBoolean);
        } else {
            PutLoaded(o.d, rax);
        }
        w_.Bind(back);
    }

    // A helper called on op i: eax its Result.
    void Call(Helper h, size_t i) {
        w_.MovRR(rdi, kFrame);
        w_.MovRI(rsi, reinterpret_cast<uint64_t>(&p_.ops[i]));
        w_.MovRI(rax, reinterpret_cast<uint64_t>(h));
        w_.CallR(rax);
        // (the call keeps no xmm register; rax is its Result)
        if (carried_ != kNone) w_.MovsdLoad(xmm3, V(carried_));
    }
    // The same, to fail where it gives kFail.
    void CallOrFail(Helper h, size_t i) {
        Call(h, i);
        w_.AluRR(kOr, rax, rax, false);
        w_.Jcc(kE, Bail(i));
    }
    // The same for a helper that may jump.
    bool CallJumps(Helper h, size_t i, const NumOp& o, bool two) {
        Label* to = To(o.jump);
        Label* to2 = two ? To(o.jump2) : nullptr;
        if (!to || (two && !to2)) return false;
        CallOrFail(h, i);
        w_.AluRI(kCmp, rax, kJump, false);
        w_.Jcc(kE, *to);
        if (two) w_.Jmp(*to2);
        return true;
    }

    // d = rax as an Integer or Long result (FitInteger: an Integer where
    // both operands were Integers and it fits, else a Long), to fail where
    // it fits neither.
    void FitResult(const NumOp& o, size_t i) {
        Label wide, done;
        w_.Load(rcx, T(o.a), false);
        w_.AluRM(kOr, rcx, T(o.b), false);
        w_.AluRI(kCmp, rcx, vbInteger, false);
        w_.Jcc(kNE, wide);
        w_.Movsx16(rdx, rax);
        w_.AluRR(kCmp, rdx, rax);
        w_.Jcc(kNE, wide);
        Put(o.d, rax, vbInteger);
        w_.Jmp(done);
        w_.Bind(wide);
        w_.Movsxd(rdx, rax);
        w_.AluRR(kCmp, rdx, rax);
        w_.Jcc(kNE, Bail(i));
        Put(o.d, rax, vbLong);
        w_.Bind(done);
    }
    // d = xmm0 where it is finite, else to fail; kept in xmm3 too where
    // carry (the next op may read it there).
    void DoubleResult(const NumOp& o, size_t i, bool carry = false) {
        // (x - x is 0 for a finite x, a NaN for an infinity or a NaN)
        w_.Movapd(xmm1, xmm0);
        w_.SseRR(kSubSd, xmm1, xmm1);
        w_.Ucomisd(xmm1, xmm1);
        w_.Jcc(kP, Bail(i));
        if (carry) w_.Movapd(xmm3, xmm0);
        w_.MovqRX(rax, xmm0);
        Put(o.d, rax, vbDouble);
    }

    // Add, Sub, Mul, Div of two Integers or Longs (guarded before); the
    // result's word in xmm3 too where carry.
    void IntArith(const NumOp& o, size_t i, bool carry) {
        if (o.code == NumOp::Div) {
            w_.AluMI(kCmp, V(o.b), 0);
            w_.Jcc(kE, Bail(i));
            w_.Cvtsi2sd(xmm0, V(o.a));
            w_.Cvtsi2sd(xmm1, V(o.b));
            w_.SseRR(kDivSd, xmm0, xmm1);
            if (carry) w_.Movapd(xmm3, xmm0);
            w_.MovqRX(rax, xmm0);
            Put(o.d, rax, vbDouble);
            return;
        }
        w_.Load(rax, V(o.a));
        if (o.code == NumOp::Mul)
            w_.ImulRM(rax, V(o.b));
        else
            w_.AluRM(o.code == NumOp::Add ? kAdd : kSub, rax, V(o.b));
        FitResult(o, i);
        if (carry) w_.MovqXR(xmm3, rax);
    }
    // The same of Doubles (wa, wb: what DoubleOf wants of each operand),
    // to other where an operand is not of its kind.
    void DoubleArith(const NumOp& o, size_t i, char wa, char wb, Label& other, bool carry) {
        DoubleOf(xmm0, o.a, wa, other);
        DoubleOf(xmm1, o.b, wb, other);
        if (o.code == NumOp::Div) {
            Label nonzero;
            w_.Xorpd(xmm2, xmm2);
            w_.Ucomisd(xmm1, xmm2);
            w_.Jcc(kP, nonzero);
            w_.Jcc(kE, Bail(i));
            w_.Bind(nonzero);
        }
        static const Sse kSse[] = {kAddSd, kSubSd, kMulSd, kDivSd};
        w_.SseRR(kSse[o.code - NumOp::Add], xmm0, xmm1);
        DoubleResult(o, i, carry);
    }
    // The kinds an operator's code is written for: those its operands are
    // known to be of, else those its threaded code was kept for (-1: its
    // general code); and what a Double's code wants of each operand.
    int KindsFor(const NumOp& o, char want[2]) const {
        static const char kWant[][2] = {{'N', 'N'}, {'D', 'D'}, {'I', 'D'}, {'D', 'I'},
                                        {'N', 'N'}, {'N', 'D'}, {'D', 'N'}};
        const Known ka = K(o.a), kb = K(o.b);
        int k = RegionOpKinds(o);
        if (ka == kWhole && kb == kWhole) {
            k = kII;
        } else if (ka == kReal || kb == kReal) {
            // a Double's code (each operand as it is known): the only one
            // that gives a result with a Double
            const auto as = [](Known x) { return x == kReal ? 'D' : x == kWhole ? 'I' : 'N'; };
            want[0] = as(ka);
            want[1] = as(kb);
            return kDD;
        }
        want[0] = kWant[k < 0 ? 0 : k][0];
        want[1] = kWant[k < 0 ? 0 : k][1];
        return k;
    }
    // The code of an operator or comparison for the kinds k (KindsFor): of
    // two Integers or Longs (ints) where k is theirs (then, out of line,
    // where it is the general code, of any two numbers as Doubles), else of
    // Doubles (dbls); other operands by other (a helper's call, out of line).
    template <class Ints, class Dbls, class Other>
    void ByKinds(const NumOp& o, int k, const char want[2], Ints ints, Dbls dbls, Other other) {
        Label& done = NewLabel();
        Label& others = Later([this, other, &done] {
            other();
            w_.Jmp(done);
        });
        if (k < 0 || k == kII || k == kIK) {
            Label& notInts = k >= 0 ? others : Later([this, dbls, &others, &done] {
                dbls('N', 'N', others);
                w_.Jmp(done);
            });
            GuardInt(o.a, notInts);
            GuardInt(o.b, notInts);
            ints();
        } else {
            dbls(want[0], want[1], others);
        }
        w_.Bind(done);
    }

    // Add, Sub, Mul, Div. Where its code is a Double's or the general one,
    // the result's word is left in xmm3 on every way out (the helper's
    // reloaded there) for the ops after it (carried_).
    void Arith(const NumOp& o, size_t i) {
        char want[2];
        const int k = KindsFor(o, want);
        const bool carry = k != kII && k != kIK;
        ByKinds(
            o, k, want, [this, &o, i, carry] { IntArith(o, i, carry); },
            [this, &o, i, carry](char wa, char wb, Label& others) { DoubleArith(o, i, wa, wb, others, carry); },
            [this, &o, i, carry] {
                CallOrFail(ArithHelper(o.code), i);
                if (carry) w_.MovsdLoad(xmm3, V(o.d));
            });
        if (carry) {
            carried_ = o.d;
            carryBegun_ = true;
        }
    }

    // Mod and \ of Integers and Longs (a Double's go by the general rules).
    void IntOnly(const NumOp& o, size_t i) {
        Label& fail = Bail(i);
        Label& done = NewLabel();
        // (an operand that is no Integer or Long: the helper's, a Double's
        // rounded)
        Label& other = Later([this, &o, i, &done] {
            CallOrFail(o.code == NumOp::Mod ? WholeDivisionOp<NumOp::Mod> : WholeDivisionOp<NumOp::IntDiv>, i);
            w_.Jmp(done);
        });
        Label minus, fit;
        GuardInt(o.a, other);
        GuardInt(o.b, other);
        w_.AluMI(kCmp, V(o.b), 0);
        w_.Jcc(kE, fail);
        w_.AluMI(kCmp, V(o.b), -1);
        w_.Jcc(kE, minus);
        w_.Load(rax, V(o.a), false);
        w_.Cdq();
        w_.Load(rcx, V(o.b), false);
        w_.Idiv32(rcx);
        w_.Movsxd(rax, o.code == NumOp::Mod ? rdx : rax);
        w_.Jmp(fit);
        w_.Bind(minus);
        // x Mod -1 is 0, x \ -1 is -x
        if (o.code == NumOp::Mod) {
            w_.AluRR(kXor, rax, rax, false);
        } else {
            w_.Load(rax, V(o.a));
            w_.Neg(rax);
        }
        w_.Bind(fit);
        FitResult(o, i);
        w_.Bind(done);
    }

    // Jumps to l where comparison c of xmm0 and xmm1 (ucomisd's flags: of
    // xmm0 with xmm1, or xmm1 with xmm0 for < and <=) is sense; a NaN
    // compares false but for <>.
    void DoubleJump(int c, bool sense, Label& l) {
        if (c < 4) {
            const bool swap = c == 0 || c == 2;
            w_.Ucomisd(swap ? xmm1 : xmm0, swap ? xmm0 : xmm1);
            const Cond holds = c < 2 ? kA : kAE;
            w_.Jcc(sense ? holds : Negate(holds), l);
            return;
        }
        w_.Ucomisd(xmm0, xmm1);
        if ((c == 4) == sense) { // where equal (and ordered)
            Label skip;
            w_.Jcc(kP, skip);
            w_.Jcc(kE, l);
            w_.Bind(skip);
        } else { // where not equal, or unordered
            w_.Jcc(kP, l);
            w_.Jcc(kNE, l);
        }
    }

    // The Br and Not comparisons.
    bool Branch(const NumOp& o, size_t i) {
        Label* to = To(o.jump);
        if (!to) return false;
        const int c = (o.code - NumOp::BrLt) % 6;
        const bool sense = o.code < NumOp::NotLt;
        char want[2];
        const int k = KindsFor(o, want);
        ByKinds(
            o, k, want,
            [this, &o, c, sense, to] {
                w_.Load(rax, V(o.a));
                w_.AluRM(kCmp, rax, V(o.b));
                w_.Jcc(sense ? kIntCond[c] : Negate(kIntCond[c]), *to);
            },
            [this, &o, c, sense, to](char wa, char wb, Label& others) {
                DoubleOf(xmm0, o.a, wa, others);
                DoubleOf(xmm1, o.b, wb, others);
                DoubleJump(c, sense, *to);
            },
            [this, c, sense, to, i] {
                CallOrFail(CompareHelper(c, false), i);
                w_.AluRI(kCmp, rax, kJump, false);
                w_.Jcc(sense ? kE : kNE, *to);
            });
        return true;
    }

    // A comparison's Boolean in d: of Integers and Longs, and of Doubles
    // with numbers, in place; of others by the helper.
    void CompareValue(const NumOp& o, size_t i) {
        const int c = o.code - NumOp::CmpLt;
        char want[2];
        const int k = KindsFor(o, want);
        ByKinds(
            o, k, want,
            [this, &o, c] {
                w_.Load(rax, V(o.a));
                w_.AluRM(kCmp, rax, V(o.b));
                w_.SetccWide(kIntCond[c], rax);
                Put(o.d, rax, vbBoolean);
            },
            [this, &o, c](char wa, char wb, Label& others) {
                Label holds, put;
                DoubleOf(xmm0, o.a, wa, others);
                DoubleOf(xmm1, o.b, wb, others);
                DoubleJump(c, true, holds);
                w_.AluRR(kXor, rax, rax, false);
                w_.Jmp(put);
                w_.Bind(holds);
                w_.MovRI(rax, 1);
                w_.Bind(put);
                Put(o.d, rax, vbBoolean);
            },
            [this, c, i] { CallOrFail(CompareHelper(c, true), i); });
    }

    // And, Or, Xor: of two Booleans in place, of others by the helper.
    void Logic(const NumOp& o, size_t i) {
        Label& done = NewLabel();
        const Helper h = o.code == NumOp::And ? LogicOp<BinOp::And>
            : o.code == NumOp::Or             ? LogicOp<BinOp::Or>
                                              : LogicOp<BinOp::Xor>;
        Label& other = Later([this, h, i, &done] {
            CallOrFail(h, i);
            w_.Jmp(done);
        });
        w_.AluMI(kCmp, T(o.a), vbBoolean, false);
        w_.Jcc(kNE, other);
        w_.AluMI(kCmp, T(o.b), vbBoolean, false);
        w_.Jcc(kNE, other);
        w_.Load(rax, V(o.a));
        w_.AluRM(o.code == NumOp::And ? kAnd : o.code == NumOp::Or ? kOr : kXor, rax, V(o.b));
        Put(o.d, rax, vbBoolean);
        w_.Bind(done);
    }

    // Not: of a Boolean in place, of others by the helper.
    void Negation(const NumOp& o, size_t i) {
        Label& done = NewLabel();
        Label& other = Later([this, i, &done] {
            CallOrFail(NotOp, i);
            w_.Jmp(done);
        });
        w_.AluMI(kCmp, T(o.a), vbBoolean, false);
        w_.Jcc(kNE, other);
        w_.Load(rax, V(o.a));
        w_.AluRI(kXor, rax, 1);
        Put(o.d, rax, vbBoolean);
        w_.Bind(done);
    }

    // BrTrue, BrFalse: a Boolean's, an Integer's or a Long's truth in place
    // (its word not 0), a Double's by the helper.
    bool Truth(const NumOp& o, size_t i) {
        Label* to = To(o.jump);
        if (!to) return false;
        const bool sense = o.code == NumOp::BrTrue;
        Label word;
        Label& next = NewLabel();
        Label& other = Later([this, i, sense, to, &next] {
            CallOrFail(TruthOp, i);
            w_.AluRI(kCmp, rax, kJump, false);
            w_.Jcc(sense ? kE : kNE, *to);
            w_.Jmp(next);
        });
        w_.Load(rcx, T(o.a), false);
        w_.AluRI(kCmp, rcx, vbBoolean, false);
        w_.Jcc(kE, word);
        IntLikeOr(rcx, other);
        w_.Bind(word);
        w_.AluMI(kCmp, V(o.a), 0);
        w_.Jcc(sense ? kNE : kE, *to);
        w_.Bind(next);
        return true;
    }

    // A call of a number function: where the function is tried and the
    // registers of arguments found, its arguments copied and its runner
    // called in place; else by the helper.
    bool NumberCall(const NumOp& o, size_t i) {
        static const Helper kCalls[] = {CallOp<1>, CallOp<2>, CallOp<3>, CallOp<4>};
        const RegionCall& c = p_.calls[static_cast<size_t>(o.jump2)];
        if (c.count < 1 || c.count > 4) return false;
        carried_ = kNone; // (its call in place keeps no xmm register)
        // The fields the code reads, as offsets in the callee's ProcCode
        // (the one found now; every ProcCode has them there), and the
        // function's NumFn as its shared_ptr's first word where it is.
        const ProcCode& code = *c.code;
        const auto field = [&](const void* at) {
            return static_cast<int32_t>(static_cast<const char*>(at) - reinterpret_cast<const char*>(&code));
        };
        if (*reinterpret_cast<NumFn* const*>(&code.numFn) != code.numFn.get()) {
            CallOrFail(kCalls[c.count - 1], i);
            return true;
        }
        Label& done = NewLabel();
        Label& helper = Later([this, h = kCalls[c.count - 1], i, &done] {
            CallOrFail(h, i);
            w_.Jmp(done);
        });
        Label& missed = Later([this, i] {
            Call(CallMissed, i);
            w_.Jmp(Bail(i));
        });
        w_.MovRI(rax, reinterpret_cast<uint64_t>(&c));
        w_.Load(rsi, {rax, offsetof(RegionCall, code)});
        w_.LoadU8(rcx, {rsi, field(&code.numTried)});
        w_.AluRR(kOr, rcx, rcx, false);
        w_.Jcc(kE, Bail(i));
        w_.Load(rdx, {kFrame, offsetof(NativeFrame, callArgs)});
        w_.AluRR(kOr, rdx, rdx);
        w_.Jcc(kE, helper);
        // (a Boolean argument, or any other, by the helper)
        for (uint32_t k = 0; k < c.count; ++k) {
            GuardNumber(c.args[k], helper);
            const auto at = static_cast<int32_t>(k * sizeof(FastR));
            w_.Load(rax, V(c.args[k]));
            w_.Store({rdx, at}, rax);
            w_.Load(rax, T(c.args[k]), false);
            w_.Store({rdx, at + 8}, rax, false);
        }
        w_.Load(rdi, {kFrame, offsetof(NativeFrame, in)});
        w_.Load(rax, {rsi, field(&code.numRun)});
        w_.Load(rsi, {rsi, field(&code.numFn)});
        w_.MovRR(rcx, kFrame);
        w_.AluRI(kAdd, rcx, offsetof(NativeFrame, out));
        w_.CallR(rax);
        w_.Widen8(rax);
        w_.AluRR(kOr, rax, rax, false);
        w_.Jcc(kE, missed);
        w_.Load(rax, {kFrame, offsetof(NativeFrame, out)});
        w_.Load(rcx, {kFrame, offsetof(NativeFrame, out) + 8}, false);
        w_.Store(V(o.d), rax);
        w_.Store(T(o.d), rcx, false);
        w_.Bind(done);
        return true;
    }

    // Neg, Int, Fix, Abs and Round in place: of a Double (Int, Fix and Round
    // where the processor rounds by roundsd), and Neg of an Integer or Long
    // that stays of its type; any other operand by the helper. The result's
    // word is left in xmm3 too (carried_). False where it is not written
    // (the op is the helper's call).
    bool UnaryInPlace(const NumOp& o, size_t i) {
        const bool rounds = o.code == NumOp::Int || o.code == NumOp::Fix || o.code == NumOp::Round;
        const bool neg = o.code == NumOp::Neg;
        if ((rounds && !HasRoundsd()) || (!rounds && !neg && o.code != NumOp::Abs)) return false;
        if (o.code == NumOp::Round && o.at) return false; // (to digits: the helper's)
        const Known k = K(o.a);
        if (k == kWhole && !neg) return false;
        Label& done = NewLabel();
        Label& other = Later([this, &o, i, &done] {
            CallOrFail(UnaryHelperOf(o.code), i);
            w_.MovsdLoad(xmm3, V(o.d));
            w_.Jmp(done);
        });
        Label dbl;
        if (k != kReal) {
            w_.Load(rcx, T(o.a), false);
            if (k != kWhole) {
                w_.AluRI(kCmp, rcx, vbDouble, false);
                w_.Jcc(neg ? kE : kNE, neg ? dbl : other);
            }
            if (neg) {
                if (k != kWhole) {
                    w_.MovRR(rdx, rcx);
                    IntLikeOr(rdx, other);
                }
                NegatedWhole(o, other);
                w_.MovqXR(xmm3, rax);
                if (k == kWhole) {
                    w_.Bind(done);
                    carried_ = o.d;
                    carryBegun_ = true;
                    return true;
                }
                w_.Jmp(done);
            }
        }
        w_.Bind(dbl);
        DoubleWord(xmm0, o.a);
        switch (o.code) {
        case NumOp::Neg:
        case NumOp::Abs:
            // (the sign bit flipped, or cleared)
            w_.MovRI(rax, neg ? uint64_t{1} << 63 : ~(uint64_t{1} << 63));
            w_.MovqXR(xmm1, rax);
            if (neg)
                w_.Xorpd(xmm0, xmm1);
            else
                w_.Andpd(xmm0, xmm1);
            break;
        case NumOp::Int: w_.Roundsd(xmm0, xmm0, 9); break; // toward -infinity
        case NumOp::Fix: w_.Roundsd(xmm0, xmm0, 11); break; // toward 0
        default: {
            // Half to even; a result of 0 is +0 but where the operand is 0
            // itself (-0 stays -0), as the built-in gives it.
            Label keep;
            w_.Roundsd(xmm1, xmm0, 8);
            w_.Xorpd(xmm2, xmm2);
            w_.SseRR(kAddSd, xmm1, xmm2);
            w_.Ucomisd(xmm0, xmm2);
            w_.Jcc(kP, keep);
            w_.Jcc(kNE, keep);
            w_.Movapd(xmm1, xmm0);
            w_.Bind(keep);
            w_.Movapd(xmm0, xmm1);
        }
        }
        w_.Movapd(xmm3, xmm0);
        w_.MovqRX(rax, xmm0);
        Put(o.d, rax, vbDouble);
        w_.Bind(done);
        carried_ = o.d;
        carryBegun_ = true;
        return true;
    }
    // rax = -x of the Integer or Long in register o.a (its type in rcx), and
    // register o.d that; to other where it is not of x's type (the Integer
    // -32768, the Long -2147483648).
    void NegatedWhole(const NumOp& o, Label& other) {
        Label lng, put;
        w_.Load(rax, V(o.a));
        w_.Neg(rax);
        w_.AluRI(kCmp, rcx, vbInteger, false);
        w_.Jcc(kNE, lng);
        w_.Movsx16(rdx, rax);
        w_.Jmp(put);
        w_.Bind(lng);
        w_.Movsxd(rdx, rax);
        w_.Bind(put);
        w_.AluRR(kCmp, rdx, rax);
        w_.Jcc(kNE, other);
        w_.Store(V(o.d), rax);
        w_.Store(T(o.d), rcx, false);
    }
    static bool HasRoundsd() {
        static const bool has = __builtin_cpu_supports("sse4.1");
        return has;
    }

    // rax = the frame's loops, and a field of op's loop (LoopField) after it.
    void LoopOf(const NumOp& o) {
        w_.Load(rax, {kFrame, offsetof(NativeFrame, loops)});
        loop_ = o.at * static_cast<int32_t>(sizeof(LoopState));
    }
    Mem LoopField(size_t off) const { return {rax, loop_ + static_cast<int32_t>(off)}; }
    // Jumps to past where the counter in rdx is past the loop's end (of the
    // loop LoopOf found), by its step's sign; else goes on.
    void PastEnd(Label& past) {
        Label down, within;
        w_.AluMI(kCmp, LoopField(offsetof(LoopState, st)), 0);
        w_.Jcc(kL, down);
        w_.AluRM(kCmp, rdx, LoopField(offsetof(LoopState, hi)));
        w_.Jcc(kG, past);
        w_.Jmp(within);
        w_.Bind(down);
        w_.AluRM(kCmp, rdx, LoopField(offsetof(LoopState, hi)));
        w_.Jcc(kL, past);
        w_.Bind(within);
    }
    // Fails where the loop (LoopOf) is none of Integers and Longs.
    void GuardIntLoop(Label& fail) {
        w_.LoadU8(rcx, LoopField(offsetof(LoopState, isInt)));
        w_.AluRR(kOr, rcx, rcx, false);
        w_.Jcc(kE, fail);
    }
    bool ForCheckHome(const NumOp& o, size_t i) {
        Label* to = To(o.jump);
        if (!to) return false;
        LoopOf(o);
        GuardIntLoop(Bail(i));
        GuardInt(o.a, Bail(i));
        w_.Load(rdx, V(o.a));
        PastEnd(*to);
        return true;
    }
    // The step in place where the counter keeps the loop's own type (an
    // Integer of a loop of Integers, a Long of a wider one) and stays
    // within the loop's end; any other by the helper.
    bool ForStepHome(const NumOp& o, size_t i) {
        Label* to2 = To(o.jump2);
        if (!to2 || !To(o.jump)) return false;
        Label& other = Later([this, &o, i] { CallJumps(ForStepHomeOp, i, o, true); });
        LoopOf(o);
        GuardIntLoop(Bail(i));
        w_.Load(rdx, V(o.a));
        w_.AluRM(kAdd, rdx, LoopField(offsetof(LoopState, st)));
        static_assert(vbLong == vbInteger + 1);
        w_.LoadU8(rcx, LoopField(offsetof(LoopState, wide)));
        w_.AluRI(kAdd, rcx, vbInteger, false);
        w_.AluRM(kCmp, rcx, T(o.a), false);
        w_.Jcc(kNE, other);
        PastEnd(other);
        w_.Store(V(o.a), rdx);
        w_.Jmp(*to2);
        return true;
    }

    // One op; false where it has no native form.
    bool Op(size_t i) {
        const NumOp& o = p_.ops[i];
        // The register whose type and word the op before (a load, which the
        // op follows on every way to it) left in rcx and rdx.
        const uint16_t held = i > 0 && !target_[i] ? held_ : kNone;
        held_ = kNone;
        // (xmm3 holds no register where a jump may come in; an op that
        // writes the carried register but by an Arith op's carry ends it)
        if (i == 0 || target_[i]) carried_ = kNone;
        carryBegun_ = false;
        if (!Write(o, i, held)) return false;
        const bool home = o.code == NumOp::ForCheckHome || o.code == NumOp::ForStepHome;
        if (!carryBegun_ && (o.d == carried_ || (home && o.a == carried_))) carried_ = kNone;
        return true;
    }
    bool Write(const NumOp& o, size_t i, uint16_t held) {
        switch (o.code) {
        case NumOp::Slot:
        case NumOp::Name:
            w_.Load(rax, {o.code == NumOp::Slot ? kSlots : kNames, o.at * 8});
            PutLoaded(o.d, rax);
            held_ = o.d;
            return true;
        case NumOp::Elem:
        case NumOp::ElemName:
            if (ArrayHoldsDictionary(o)) {
                ItemInPlace(o, i, ElemItemOp, false);
                return true;
            }
            [[fallthrough]];
        case NumOp::Elem2:
            Element(o, o.a, offsetof(RegionArray, size), Bail(i), o.code == NumOp::Elem2 ? o.b : kNone);
            PutLoaded(o.d, rax);
            held_ = o.d;
            return true;
        case NumOp::SetSlot:
        case NumOp::SetName:
            w_.Load(rax, {o.code == NumOp::SetSlot ? kSlots : kTargets, o.at * 8});
            StoreInto(rax, o.a, Bail(i));
            return true;
        case NumOp::SetElem:
            if (ArrayHoldsDictionary(o)) {
                Label& back = NewLabel();
                Label& slow = Later([this, i, &back] {
                    CallOrFail(SetElemItemOp, i);
                    w_.Jmp(back);
                });
                SmallItem(o, o.b, slow);
                StoreInto(rax, o.a, Bail(i));
                w_.Bind(back);
                return true;
            }
            [[fallthrough]];
        case NumOp::SetElem2:
            Element(o, o.b, offsetof(RegionArray, stores), Bail(i),
                    o.code == NumOp::SetElem2 ? static_cast<uint16_t>(o.jump) : kNone);
            StoreInto(rax, o.a, Bail(i));
            return true;
        case NumOp::Add:
        case NumOp::Sub:
        case NumOp::Mul:
        case NumOp::Div: Arith(o, i); return true;
        case NumOp::Mod:
        case NumOp::IntDiv: IntOnly(o, i); return true;
        case NumOp::Sqr:
        case NumOp::Abs:
        case NumOp::Int:
        case NumOp::Fix:
        case NumOp::Sgn:
        case NumOp::CDbl:
        case NumOp::CLng:
        case NumOp::Round:
        case NumOp::Exp:
        case NumOp::Log:
        case NumOp::Sin:
        case NumOp::Cos:
        case NumOp::Tan:
        case NumOp::Atn:
        case NumOp::Neg:
            if (!UnaryInPlace(o, i)) CallOrFail(UnaryHelperOf(o.code), i);
            return true;
        case NumOp::BrLt:
        case NumOp::BrGt:
        case NumOp::BrLe:
        case NumOp::BrGe:
        case NumOp::BrEq:
        case NumOp::BrNe:
        case NumOp::NotLt:
        case NumOp::NotGt:
        case NumOp::NotLe:
        case NumOp::NotGe:
        case NumOp::NotEq:
        case NumOp::NotNe: return Branch(o, i);
        case NumOp::Jmp:
            if (Label* to = To(o.jump)) {
                w_.Jmp(*to);
                return true;
            }
            return false;
        case NumOp::ForInit: CallOrFail(ForInitOp, i); return true;
        case NumOp::ForInitName: CallOrFail(ForInitNameOp, i); return true;
        case NumOp::ForCheck: return CallJumps(ForCheckOp, i, o, false);
        case NumOp::ForStep: return CallJumps(ForStepOp, i, o, true);
        case NumOp::Move:
            if (held == o.a) { // (the load before it left the register's type in rcx, its word in rdx)
                if (K(o.a) == kAny) {
                    Label number;
                    w_.MovRR(rax, rcx);
                    w_.AluRI(kAnd, rax, -2, false);
                    w_.AluRI(kCmp, rax, vbInteger, false);
                    w_.Jcc(kE, number);
                    w_.AluRI(kCmp, rcx, vbDouble, false);
                    w_.Jcc(kNE, Bail(i));
                    w_.Bind(number);
                }
                w_.Store(V(o.d), rdx);
                w_.Store(T(o.d), rcx, false);
                return true;
            }
            GuardNumber(o.a, Bail(i));
            w_.Load(rax, V(o.a));
            w_.Load(rcx, T(o.a), false);
            w_.Store(V(o.d), rax);
            w_.Store(T(o.d), rcx, false);
            return true;
        case NumOp::ForCheckHome: return ForCheckHome(o, i);
        case NumOp::ForStepHome: return ForStepHome(o, i);
        case NumOp::Exit: Leave(i); return true;
        case NumOp::And:
        case NumOp::Or:
        case NumOp::Xor: Logic(o, i); return true;
        case NumOp::Not: Negation(o, i); return true;
        case NumOp::BrTrue:
        case NumOp::BrFalse: return Truth(o, i);
        case NumOp::CmpLt:
        case NumOp::CmpGt:
        case NumOp::CmpLe:
        case NumOp::CmpGe:
        case NumOp::CmpEq:
        case NumOp::CmpNe: CompareValue(o, i); return true;
        case NumOp::Call: return NumberCall(o, i);
        case NumOp::Sure:
            GuardNumber(o.a, Bail(i));
            GuardNumber(o.b, Bail(i));
            return true;
        case NumOp::Has: ItemInPlace(o, i, HasOp, true); return true;
        case NumOp::Item: ItemInPlace(o, i, ItemOp, false); return true;
        case NumOp::Pow: CallOrFail(PowOp, i); return true;
        default: return false; // an expression's comparisons and Ret
        }
    }

    const NumProg& p_;
    size_t n_;
    Writer w_;
    std::vector<Label> at_, bail_;
    std::vector<bool> bailed_;
    std::vector<bool> target_; // the ops a jump goes to
    static constexpr uint16_t kNone = UINT16_MAX;
    uint16_t held_ = kNone;
    // The register whose word xmm3 holds where the op written begins (kNone:
    // none); every helper's call reloads it.
    uint16_t carried_ = kNone;
    bool carryBegun_ = false; // the op written left its own result there
    std::vector<std::pair<uint16_t, Known>> assumed_;
    std::deque<Label> labels_;
    std::vector<Cold> cold_;
    Inference known_;
    const Knowns* now_ = nullptr; // the kinds where the op written begins
    Label epilogue_;
    int32_t loop_ = 0;
};

} // namespace

bool NativeDue(const NumProg& p, unsigned after) {
    if (after == 0 || p.nativeBuilds >= kNativeBuilds) return false;
    if (p.nativeRuns < 255) ++p.nativeRuns;
    if (p.nativeRuns < after) return false;
    ++p.nativeBuilds;
    return true;
}

std::shared_ptr<NativeCode> CompileRegion(const NumProg& p) {
    Compiler c(p, p.nativeBuilds < kNativeBuilds);
    if (p.ops.empty() || !c.Build()) {
        p.nativeBuilds = kNativeBuilds; // for good
        return nullptr;
    }
    const std::vector<uint8_t>& code = c.Code();
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = (code.size() + page - 1) / page * page;
    void* mem = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return nullptr;
    std::memcpy(mem, code.data(), code.size());
    if (mprotect(mem, size, PROT_READ | PROT_EXEC) != 0) {
        munmap(mem, size);
        return nullptr;
    }
    gBuilt.fetch_add(1, std::memory_order_relaxed);
    return std::make_shared<NativeCode>(mem, size);
}

size_t RunNative(const NativeCode& c, NativeFrame& f) { return c.fn()(&f); }

unsigned& NativeAfterDefault() {
    static unsigned after = [] {
        const char* s = std::getenv("HV_VBSCRIPT_NATIVE");
        return s && *s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 1u;
    }();
    return after;
}

uint64_t NativeRegionsBuilt() { return gBuilt.load(std::memory_order_relaxed); }

} // namespace vbscript
