// Number functions compiled into register operations and their runner
// (NumFunc.h).
#include "NumFunc.h"
#include "NumLogic.h"
#include "NumOps.h"
#include "RegionOps.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vbscript {

// (Named, not anonymous: the unity batches put other files' names beside these.)
namespace numfn {

// A call in a number function's body: of the function itself, or of the
// function its name means, found again whenever the interpreter's
// freeVersion (which changes with what names mean) is not the one it was
// found at.
struct CallSite {
    const NumFn* fn = nullptr;
    uint64_t version = 0;
    std::string name; // the callee's (lower case), a call of another function's
    uint32_t args = 0;
    // The arguments that are the caller's own variables, passed by
    // reference unless the callee's parameter is ByVal.
    uint32_t byRef = 0;
};

// An element read in a number function's body: of the global variable of
// name (lower case), found again whenever the interpreter's freeVersion is
// not the one it was found at (a global declared or the names cleared
// change it); null where there is none. Its array is looked at by each read
// (a run changes no variable, and between runs it may be ReDim'd, erased or
// assigned anything).
struct ArraySite {
    std::string name;
    const GlobalVar* var = nullptr;
    uint64_t version = 0;
};

// A built-in called in a number function's body, by the name it is called
// by (lower case): whether the name means the built-in still, found again
// whenever the interpreter's freeVersion is not the one it was found at (a
// procedure, a global variable or a host's function of the name hides it).
struct BuiltinSite {
    std::string name;
    uint64_t version = 0;
    bool holds = false;
};

} // namespace numfn

// One operation: d the register written, a and b those read (byte offsets
// within the window), k a literal operand.
struct NumFnOp {
    enum Code : uint8_t {
        Move, // d = a
        Lit, // d = k
        Add, // d = a op b
        Sub,
        Mul,
        Div,
        Mod,
        IntDiv,
        AddK, // d = a op k
        SubK,
        MulK,
        DivK,
        ModK,
        IntDivK,
        Lt, // d = the Boolean of a op b
        Gt,
        Le,
        Ge,
        Eq,
        Ne,
        LtK, // d = the Boolean of a op k
        GtK,
        LeK,
        GeK,
        EqK,
        NeK,
        BrLt, // to target where (a op b) is sense
        BrGt,
        BrLe,
        BrGe,
        BrEq,
        BrNe,
        BrLtK, // to target where (a op k) is sense
        BrGtK,
        BrLeK,
        BrGeK,
        BrEqK,
        BrNeK,
        BrLtO, // to target where (a op (b + k)) is sense, k an Integer or Long
        BrGtO,
        BrLeO,
        BrGeO,
        BrEqO,
        BrNeO,
        Neg, // d = -a
        Test, // to target where a, as a condition, is sense
        // A For loop of counter d whose end is in register b and its step
        // in the one after b (which, once the loop is begun, notes by its
        // type whether a count is a Long from the first step on).
        ForInit, // d = a, the bounds Integers or Longs, then to target where d is past the end
        ForStep, // d stepped, then to target where it is not past the end (k: a step up's, StepUp)
        Jmp, // to target
        // d = a And b, a Or b, a Xor b (Booleans, Integers and Longs), Not a
        And,
        Or,
        Xor,
        Not,
        // d = a Mod k, k an Integer other than 0, then the jump after it (a
        // BrEqK or BrNeK of d and a whole literal): to that one's target
        // where d is (Eq) or is not (Ne) its literal; where a is no Integer,
        // the two as they are.
        ModJumpEq,
        ModJumpNe,
        // d = the element at index a (Elem2: at indexes a and b) of the
        // array of the global variable of array: an Integer, Long or Double
        // (any other element, an index that is no Integer or Long or is out
        // of bounds, a variable holding no array of that many indexes gives
        // the run up).
        Elem,
        Elem2,
        // d = the value of the global constant of array: an Integer, Long,
        // Double or Boolean (any other value, or a variable that is no
        // constant, gives the run up).
        Global,
        // d = the built-in of one number of a (Sqr to Atn, in NumOp's
        // order), RoundTo: Round(a, k), k a count of digits above 0; where the
        // name of builtin means it still and a is an Integer, Long or Double
        // whose result the built-in gives without an error (else the run
        // gives up).
        Sqr,
        Abs,
        Int,
        Fix,
        Sgn,
        CDbl,
        CLng,
        Round,
        Exp,
        Log,
        Sin,
        Cos,
        Tan,
        Atn,
        RoundTo,
        // The same of the array a parameter holds (its register, at k.v,
        // holding kArrayReg), any other value of it giving the run up.
        ElemParam,
        ElemParam2,
        // d = the element at index a of the one-index array of the global
        // variable of array, as Elem reads it, through the registers b and
        // b + 1 that hold the array found by the first such read of the run
        // (BoundArray: a run changes no variable, so the array it found
        // stays as it was for the rest of the run).
        ElemBound,
        // The callee's window starts at register a, which holds the
        // arguments: its value into d once it returns.
        Call, // of the function site names
        CallSelf, // of the function itself (target: to its first op)
        Ret, // the function's value is a
        RetK // the function's value is k
    };
    // The code's label, once threaded; an operator or a jump of two
    // registers that meets a Double with a number in its first runs keeps
    // the code for Doubles from then on (its Real label), which goes on to
    // the general code for operands of other kinds.
    mutable const void* lbl = nullptr;
    uint16_t d = 0, a = 0, b = 0;
    Code code = Ret;
    bool sense = false; // (a jump's: threaded, the code of its sense)
    // The first of a pair of jumps on a = b + k of the same a (BrEq and BrNe
    // of k 0, BrEqO and BrNeO), both run by its label; want: the pair's
    // jumps go where that holds or where it does not.
    bool pair = false, want = false;
    mutable uint8_t probes = 0; // its runs before its label was kept (VB_FN_PROBE)
    // A jump's: its op, while building; then a byte offset from this op.
    int32_t target = 0;
    FastR k{0, 0};
    union {
        numfn::CallSite* site = nullptr; // a call's
        numfn::ArraySite* array; // an element read's
        numfn::BuiltinSite* builtin; // a built-in's
    };
};

// The ops, the call sites, and the window: the slots' registers (its
// variables, parameters first), then those of its temporaries.
struct NumFn {
    std::vector<NumFnOp> ops;
    // A copy of ops threaded for the runs begun in it, where they differ
    // from those that call into it: where it has no call sites, for the
    // runner that makes no calls (ops' labels are those of the one that
    // does, which any function's run may call into); where it has ownRoom,
    // for calls that find no room of their own.
    std::vector<NumFnOp> runOps;
    // The same two threaded for the runners that take Booleans in
    // arithmetic and comparisons (which the others give up on).
    std::vector<NumFnOp> boolOps, boolRunOps;
    // The first op of a run begun in it: of numbers, with Booleans.
    const NumFnOp* first[2] = {};
    std::vector<std::unique_ptr<numfn::CallSite>> sites;
    std::vector<std::unique_ptr<numfn::ArraySite>> arrays;
    std::vector<std::unique_ptr<numfn::BuiltinSite>> builtins;
    uint32_t params = 0, slots = 0, window = 0;
    // The registers a call makes Empty (byte offsets from, up to), those
    // that may be read before they are written.
    uint32_t emptyFrom = 0, emptyTo = 0;
    // It has call sites, element or constant reads or built-ins (which the
    // runner without calls leaves to the one with them, so that it keeps
    // fewer registers).
    bool calls = false;
    // Its only calls are of itself and no register needs an Empty: a run
    // begun in it finds the room of all its calls at once, and its values
    // are never Empty.
    bool ownRoom = false;
    // Its ops may make a Boolean (a True or False, a comparison's value,
    // And, Or, Xor, Not, a call of another function): its runs take the
    // runner for Booleans.
    bool bools = false;
    // The runners its runs take: with parameters of numbers only, and with
    // a Boolean among them.
    bool (*runs[2])(Interp*, const NumFn*, FastR*, FastR&) = {};
    // The native stack the usual call of the function may take (its frame
    // and the nodes of its deepest expression), above which a run gives up:
    // where the thread's stack runs out first, the usual calls raise 28.
    uintptr_t stackNeed = 0;
};

namespace numfn {

using Op = NumFnOp;

constexpr uint32_t kMaxWindow = 256;
constexpr uint32_t kMostParams = 4; // of a number function
// What a usual call of a function takes of the native stack, at most, and
// each node of its expressions (several times that in a sanitized build).
constexpr uintptr_t kCallStack = 2048, kNodeStack = 512;
#if defined(__SANITIZE_ADDRESS__)
constexpr uintptr_t kStackScale = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr uintptr_t kStackScale = 8;
#else
constexpr uintptr_t kStackScale = 1;
#endif
#else
constexpr uintptr_t kStackScale = 1;
#endif
constexpr uint16_t kReg = sizeof(FastR);
// The runs of an operator or jump of two registers in which its code for
// Doubles may be kept, before the general code is for good.
constexpr uint8_t kProbes = 4;

// The first op of the six comparisons that follow it (Lt, Gt, Le, Ge, Eq, Ne),
// -1 for any other operator.
int ComparisonIndex(BinOp op) {
    switch (op) {
    case BinOp::Lt: return 0;
    case BinOp::Gt: return 1;
    case BinOp::Le: return 2;
    case BinOp::Ge: return 3;
    case BinOp::Eq: return 4;
    case BinOp::Ne: return 5;
    default: return -1;
    }
}

int ArithIndex(BinOp op) {
    switch (op) {
    case BinOp::Add: return 0;
    case BinOp::Sub: return 1;
    case BinOp::Mul: return 2;
    case BinOp::Div: return 3;
    case BinOp::Mod: return 4;
    case BinOp::IntDiv: return 5;
    default: return -1;
    }
}

int LogicIndex(BinOp op) {
    switch (op) {
    case BinOp::And: return 0;
    case BinOp::Or: return 1;
    case BinOp::Xor: return 2;
    default: return -1;
    }
}

// The number of a literal (True and False too), or of unary minus of a
// number's: false for any other node.
bool LitOf(const CodeExpr& n, FastR& k) {
    if (n.kind == CodeExpr::Lit) {
        if (n.lit && n.lit->type() == vbBoolean) {
            k = {n.lit->boolValue(), vbBoolean};
            return true;
        }
        if (!n.ifn || !IsNumberType(static_cast<unsigned>(n.it))) return false;
        k = {n.iv, n.it};
        return true;
    }
    if (n.kind != CodeExpr::Neg || !n.pa || !LitOf(*n.pa, k) || k.t == vbBoolean) return false;
    k = Negated(k);
    return true;
}

// Whether n is an And, Or or Not whose operands are comparisons, or
// themselves such trees: a truth value each of whose comparisons is a
// Boolean, which a run decides by jumps.
bool IsCompareTree(const CodeExpr& n, int depth = 0) {
    if (depth > 16) return false;
    auto operand = [&](const CodeExpr* x) { return x && (IsComparison(*x) || IsCompareTree(*x, depth + 1)); };
    if (n.kind == CodeExpr::Not) return operand(n.pa);
    return n.kind == CodeExpr::Bin && (n.op == BinOp::And || n.op == BinOp::Or) && operand(n.pa) && operand(n.pb);
}

IdentExpr& CallName(const CodeExpr& n) { return static_cast<IdentExpr&>(*static_cast<CallExpr*>(n.tree)->target); }

// Builds a body's ops: the registers of temporaries are taken as a stack
// above the slots', so that a call's arguments are the top ones, where the
// callee's window starts.
class Builder {
public:
    // unit: the one declaring the function, whose global arrays its
    // elements are taken to be read from.
    Builder(const ProcCode& code, NumFn& fn, const Unit* unit) : code_(code), fn_(fn), unit_(unit) {}

    bool Body() {
        fn_.params = code_.params;
        fn_.slots = code_.slots;
        // (each For loop's end and step in two registers after the slots',
        // then the two of each array bound)
        FindBound();
        const int temps = static_cast<int>(code_.slots) + 2 * code_.loops + 2 * static_cast<int>(bound_.size());
        top_ = max_ = temps;
        const size_t n = code_.ops.size();
        std::vector<int32_t> entry(n + 1, 0);
        std::vector<std::pair<size_t, int32_t>> jumps; // op, the body's pc it goes to
        for (size_t pc = 0; pc < n; ++pc) {
            const CodeOp& op = code_.ops[pc];
            entry[pc] = static_cast<int32_t>(fn_.ops.size());
            top_ = temps;
            const CodeOp::Kind k = op.kind == CodeOp::Region ? op.orig : op.kind;
            switch (k) {
            case CodeOp::Store: {
                if (!Own(op.slot) || !op.px) return false;
                int out;
                if (!Node(*op.px, op.slot, out)) return false;
                Wrote(op.slot);
                break;
            }
            case CodeOp::Copy:
                if (!Own(op.slot) || !Own(op.b)) return false;
                ReadAsValue(op.b);
                Emit(Op::Move, op.slot, op.b, 0);
                Wrote(op.slot);
                break;
            case CodeOp::Jump:
                Emit(Op::Jmp, 0, 0, 0);
                jumps.emplace_back(fn_.ops.size() - 1, op.target);
                break;
            case CodeOp::JumpIf:
            case CodeOp::JumpIfNot:
            case CodeOp::JumpIfNotCompare: {
                std::vector<size_t> outs;
                if (!op.px || !Condition(*op.px, k == CodeOp::JumpIf, outs)) return false;
                for (size_t at : outs) jumps.emplace_back(at, op.target);
                break;
            }
            case CodeOp::Return: Emit(Op::Ret, 0, code_.result, 0); break;
            case CodeOp::ForInit: {
                // (the check after it is made by the ForInit: nothing else
                // goes to the check, the steps going on after it)
                const CodeOp& check = code_.ops[pc + 1];
                const CodeOp::Kind ck = check.kind == CodeOp::Region ? check.orig : check.kind;
                if (ck != CodeOp::ForCheck || !Own(op.slot) || !ForInit(op)) return false;
                Wrote(op.slot);
                jumps.emplace_back(fn_.ops.size() - 1, check.target);
                break;
            }
            case CodeOp::ForCheck: break;
            case CodeOp::ForStep: {
                // On into the body (after the check) where the count is not
                // past the end, else out after the loop.
                const CodeOp& check = code_.ops[static_cast<size_t>(op.target)];
                Op& step = Emit(Op::ForStep, op.slot, 0, Bounds(op));
                StepUp(code_.ops[static_cast<size_t>(op.target - 1)], step.k);
                jumps.emplace_back(fn_.ops.size() - 1, op.target + 1);
                Emit(Op::Jmp, 0, 0, 0);
                jumps.emplace_back(fn_.ops.size() - 1, check.target);
                break;
            }
            default: return false;
            }
        }
        entry[n] = static_cast<int32_t>(fn_.ops.size());
        for (auto& [at, pc] : jumps) {
            if (pc < 0 || static_cast<size_t>(pc) >= n) return false;
            fn_.ops[at].target =
                (entry[static_cast<size_t>(pc)] - static_cast<int32_t>(at)) * static_cast<int32_t>(sizeof(Op));
        }
        // (the compiled body ends in a Return: no op runs past the last)
        if (fn_.ops.empty() || fn_.ops.back().code != Op::Ret) return false;
        KeepBound();
        Rotate();
        // A copy or a literal into the register a Return then reads (next,
        // or after a jump) returns the copied register or the literal
        // itself: an op less on the way out (the register is read by
        // nothing after the Return).
        for (size_t i = 0; i + 1 < fn_.ops.size(); ++i) {
            Op& op = fn_.ops[i];
            if (op.code != Op::Move && op.code != Op::Lit) continue;
            size_t next = i + 1;
            if (fn_.ops[next].code == Op::Jmp)
                next = static_cast<size_t>(static_cast<int32_t>(next) +
                                           fn_.ops[next].target / static_cast<int32_t>(sizeof(Op)));
            if (next < fn_.ops.size() && fn_.ops[next].code == Op::Ret && fn_.ops[next].a == op.d)
                op.code = op.code == Op::Move ? Op::Ret : Op::RetK;
        }
        fn_.window = static_cast<uint32_t>(max_);
        ReadBeforeWritten();
        fn_.calls = !fn_.sites.empty() || !fn_.arrays.empty() || !fn_.builtins.empty() || arrayReads_ != 0;
        fn_.ownRoom = !fn_.sites.empty() && fn_.emptyTo == 0;
        for (size_t i = 0; i < fn_.ops.size(); ++i) {
            Op& op = fn_.ops[i];
            fn_.bools = fn_.bools || op.code == Op::Call || (op.code >= Op::Lt && op.code <= Op::NeK) ||
                (op.code >= Op::And && op.code <= Op::Not) ||
                ((op.code == Op::Lit || op.code == Op::RetK) && op.k.t == vbBoolean);
            fn_.ownRoom = fn_.ownRoom && op.code != Op::Call;
            if (op.code == Op::CallSelf) op.target = -static_cast<int32_t>(i * sizeof(Op));
        }
        // (If d = p + 1 Or d = p - 1: a pair)
        auto equality = [](const Op& op) {
            return op.code == Op::BrEq || op.code == Op::BrNe || op.code == Op::BrEqO || op.code == Op::BrNeO;
        };
        for (size_t i = 0; i + 1 < fn_.ops.size(); ++i) {
            Op &p = fn_.ops[i], &q = fn_.ops[i + 1];
            if (!equality(p) || !equality(q) || p.a != q.a) continue;
            p.pair = true;
            for (Op* j : {&p, &q}) j->want = j->sense == (j->code == Op::BrEq || j->code == Op::BrEqO);
            ++i;
        }
        // (after what reads the ops' uses: a ModJump's are the ModK's)
        for (size_t i = 0; i + 1 < fn_.ops.size(); ++i) {
            Op& m = fn_.ops[i];
            const Op& j = fn_.ops[i + 1];
            if (m.code == Op::ModK && m.k.t == vbInteger && m.k.v != 0 &&
                (j.code == Op::BrEqK || j.code == Op::BrNeK) && j.a == m.d && (j.k.t == vbInteger || j.k.t == vbLong))
                m.code = (j.code == Op::BrEqK) == j.sense ? Op::ModJumpEq : Op::ModJumpNe;
        }
        fn_.stackNeed = (kCallStack + kNodeStack * static_cast<uintptr_t>(deepest_)) * kStackScale;
        return fn_.window <= kMaxWindow;
    }

    uint32_t writes = 0; // the slots assigned (of the first 32)

    // The parameters read as arrays of elements, and of those the ones whose
    // arguments may be arrays (ProcCode::numArrays): otherwise only passed on
    // to themselves in calls of the function itself, never assigned nor read
    // as values.
    uint32_t ArrayReads() const { return arrayReads_; }
    uint32_t ArrayParams() const { return arrayReads_ & ~valueReads_ & ~writes; }

private:
    const ProcCode& code_;
    NumFn& fn_;
    const Unit* unit_;
    int top_ = 0, max_ = 0;
    int depth_ = 0, deepest_ = 0; // of the expressions' nodes
    // The global arrays whose element reads in loops are of bound registers
    // (ElemBound, the two of the i-th of them after the loops' registers).
    std::vector<std::string> bound_;
    static constexpr size_t kMostBound = 4;
    uint32_t valueReads_ = 0, arrayReads_ = 0; // the slots (of the first 32) read as values, as arrays

    using Regs = std::bitset<kMaxWindow>;

    // The registers op reads and writes (a call reads its arguments, which
    // its callee takes as its parameters).
    void Uses(const Op& op, Regs& reads, Regs& writes) const {
        const int d = op.d / kReg, a = op.a / kReg, b = op.b / kReg;
        auto read = [&](int r) {
            if (r < static_cast<int>(kMaxWindow)) reads.set(static_cast<size_t>(r));
        };
        switch (op.code) {
        case Op::Lit: break;
        case Op::Jmp:
        case Op::RetK: return;
        case Op::ForInit:
        case Op::ForStep:
            read(op.code == Op::ForInit ? a : d);
            read(b);
            read(b + 1);
            break;
        case Op::Call:
        case Op::CallSelf:
            for (uint32_t i = 0; i < op.site->args; ++i) read(a + static_cast<int>(i));
            break;
        default:
            read(a);
            if ((op.code >= Op::Add && op.code <= Op::IntDiv) || (op.code >= Op::Lt && op.code <= Op::Ne) ||
                (op.code >= Op::BrLt && op.code <= Op::BrNe) || (op.code >= Op::BrLtO && op.code <= Op::BrNeO) ||
                (op.code >= Op::And && op.code <= Op::Xor) || op.code == Op::Elem2 || op.code == Op::ElemParam2 ||
                op.code == Op::ElemBound)
                read(b);
            // (the first of a run's reads of an array binds it)
            if (op.code == Op::ElemBound) {
                writes.set(static_cast<size_t>(b));
                writes.set(static_cast<size_t>(b + 1));
            }
            if (op.code == Op::ElemParam || op.code == Op::ElemParam2) read(static_cast<int>(op.k.v / kReg));
            if ((op.code >= Op::BrLt && op.code <= Op::BrNeO) || op.code == Op::Test || op.code == Op::Ret) return;
        }
        writes.set(static_cast<size_t>(d));
    }

    // The registers but the parameters that some run may read before it
    // writes them (those written on every way to each of their reads need
    // no Empty first): emptyFrom and emptyTo span them.
    void ReadBeforeWritten() {
        const size_t n = fn_.ops.size();
        std::vector<Regs> reads(n), writes(n), in(n);
        for (size_t i = 0; i < n; ++i) {
            Uses(fn_.ops[i], reads[i], writes[i]);
            in[i].set();
        }
        in[0].reset();
        for (uint32_t i = 0; i < code_.params; ++i) in[0].set(i);
        // Written on every way to each op: what every op before it wrote.
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = 0; i < n; ++i) {
                const Op& op = fn_.ops[i];
                const Regs out = in[i] | writes[i];
                auto flow = [&](size_t to) {
                    if (to >= n) return;
                    const Regs now = in[to] & out;
                    if (now != in[to]) {
                        in[to] = now;
                        changed = true;
                    }
                };
                if (op.code == Op::Ret || op.code == Op::RetK) continue;
                if (op.code != Op::Jmp) flow(i + 1);
                if (op.code == Op::Jmp || (op.code >= Op::BrLt && op.code <= Op::BrNeO) ||
                    (op.code >= Op::Test && op.code <= Op::ForStep))
                    flow(static_cast<size_t>(static_cast<int32_t>(i) + op.target / static_cast<int32_t>(sizeof(Op))));
            }
        }
        Regs empty;
        for (size_t i = 0; i < n; ++i) empty |= reads[i] & ~in[i];
        for (size_t r = 0; r < kMaxWindow; ++r) {
            if (!empty.test(r)) continue;
            if (fn_.emptyTo == 0) fn_.emptyFrom = static_cast<uint32_t>(r) * kReg;
            fn_.emptyTo = static_cast<uint32_t>(r + 1) * kReg;
        }
    }

    // A jump back to a loop's test (Do While, Do Until) that leaves the loop
    // for the op after the jump is a copy of the test of the other sense,
    // to the op after the test: an op less each round.
    void Rotate() {
        constexpr auto kOp = static_cast<int32_t>(sizeof(Op));
        const auto n = static_cast<int32_t>(fn_.ops.size());
        for (int32_t i = 0; i < n; ++i) {
            Op& j = fn_.ops[static_cast<size_t>(i)];
            if (j.code != Op::Jmp) continue;
            const int32_t to = i + j.target / kOp;
            if (to < 0 || to >= n) continue;
            const Op& t = fn_.ops[static_cast<size_t>(to)];
            if (!((t.code >= Op::BrLt && t.code <= Op::BrNeO) || t.code == Op::Test) || to + t.target / kOp != i + 1)
                continue;
            j = t;
            j.sense = !t.sense;
            j.target = (to + 1 - i) * kOp;
        }
    }

    // The step of the For loop init begins into k where it is a literal
    // Integer or Long of no sign (none is 1): a count up.
    void StepUp(const CodeOp& init, FastR& k) const {
        FastR step{1, vbInteger};
        if (init.c >= 0 && !LitOf(code_.exprs[static_cast<size_t>(init.c)], step)) return;
        if ((step.t == vbInteger || step.t == vbLong) && step.v >= 0) k = step;
    }

    // The first of the registers of the end and step of op's For loop.
    int Bounds(const CodeOp& op) const { return static_cast<int>(code_.slots) + 2 * op.loop; }

    // A For loop begun: its start, end and step evaluated in that order
    // (the start into a register of its own: the end or step may read the
    // counter), then the counter set.
    bool ForInit(const CodeOp& op) {
        const auto& ex = code_.exprs;
        const int bounds = Bounds(op), from = Push();
        auto into = [&](int32_t x, int r) {
            int out;
            return Node(ex[static_cast<size_t>(x)], r, out) && out == r;
        };
        if (!into(op.x, from) || !into(op.b, bounds)) return false;
        if (op.c >= 0) {
            if (!into(op.c, bounds + 1)) return false;
        } else {
            Emit(Op::Lit, bounds + 1, 0, 0).k = {1, vbInteger};
        }
        Emit(Op::ForInit, op.slot, from, bounds);
        return true;
    }

    // The op code of n's one operand (Neg, Not) into out.
    bool Unary(int code, const CodeExpr& n, int into, int& out) {
        if (!n.pa) return false;
        const int mark = top_;
        int a;
        if (!Node(*n.pa, -1, a)) return false;
        top_ = mark;
        out = into >= 0 ? into : Push();
        Emit(code, out, a, 0);
        return true;
    }

    // n's value as Value gives it, its nesting counted.
    bool Node(const CodeExpr& n, int into, int& out) {
        deepest_ = std::max(deepest_, ++depth_);
        const bool ok = Value(n, into, out);
        --depth_;
        return ok;
    }

    // Whether slot is a variable of the body's own: a parameter, a Dim'd
    // name or its value (a name used without a declaration may become a
    // variable of the frame at run time, or means a global: none of those).
    bool Own(int32_t slot) const { return slot >= 0 && static_cast<uint32_t>(slot) < code_.firstImplicit; }
    void Wrote(int32_t slot) {
        if (slot < 32) writes |= uint32_t{1} << slot;
    }
    void ReadAsValue(int32_t slot) {
        if (slot < 32) valueReads_ |= uint32_t{1} << slot;
    }
    int Push() {
        int r = top_++;
        max_ = std::max(max_, top_);
        return r;
    }
    Op& Emit(int code, int d, int a, int b) {
        Op op;
        op.code = static_cast<Op::Code>(code);
        op.d = static_cast<uint16_t>(d * kReg);
        op.a = static_cast<uint16_t>(a * kReg);
        op.b = static_cast<uint16_t>(b * kReg);
        fn_.ops.push_back(op);
        return fn_.ops.back();
    }

    // n's value into register into (where into >= 0; else a register of its
    // own, or the slot's where n is one): its register in out.
    bool Value(const CodeExpr& n, int into, int& out) {
        switch (n.kind) {
        case CodeExpr::Slot:
            if (!Own(n.slot)) return false;
            ReadAsValue(n.slot);
            if (into < 0) {
                out = n.slot;
                return true;
            }
            if (into != n.slot) Emit(Op::Move, into, n.slot, 0);
            out = into;
            return true;
        case CodeExpr::Lit:
        case CodeExpr::Neg: {
            FastR k;
            if (LitOf(n, k)) {
                out = into >= 0 ? into : Push();
                Emit(Op::Lit, out, 0, 0).k = k;
                return true;
            }
            return n.kind == CodeExpr::Neg && Unary(Op::Neg, n, into, out);
        }
        case CodeExpr::Not:
        case CodeExpr::Bin: {
            if (IsCompareTree(n)) {
                // Its Boolean: True where the jumps do not leave, else False.
                const int mark = top_;
                Leaves leaves;
                if (!TreeOperands(n, leaves)) return false;
                std::vector<size_t> no;
                TreeJumps(n, false, no, leaves);
                top_ = mark;
                out = into >= 0 ? into : Push();
                Emit(Op::Lit, out, 0, 0).k = {1, vbBoolean};
                const size_t over = fn_.ops.size();
                Emit(Op::Jmp, 0, 0, 0);
                const int32_t no_at = static_cast<int32_t>(fn_.ops.size());
                for (size_t at : no)
                    fn_.ops[at].target = (no_at - static_cast<int32_t>(at)) * static_cast<int32_t>(sizeof(Op));
                Emit(Op::Lit, out, 0, 0).k = {0, vbBoolean};
                fn_.ops[over].target = 2 * static_cast<int32_t>(sizeof(Op));
                return true;
            }
            if (n.kind == CodeExpr::Not) return Unary(Op::Not, n, into, out);
            const int logic = LogicIndex(n.op);
            if (logic >= 0) {
                // (both operands computed, as the operator takes them: an
                // operand the run cannot compute gives the run up)
                const int mark = top_;
                int a, b;
                if (!n.pa || !n.pb || !Node(*n.pa, -1, a) || !Node(*n.pb, -1, b)) return false;
                top_ = mark;
                out = into >= 0 ? into : Push();
                Emit(Op::And + logic, out, a, b);
                return true;
            }
            const int arith = ArithIndex(n.op), cmp = ComparisonIndex(n.op);
            if (arith < 0 && cmp < 0) return false;
            const int mark = top_;
            int a, b = 0;
            if (!n.pa || !n.pb || !Node(*n.pa, -1, a)) return false;
            FastR k;
            const bool lit = LitOf(*n.pb, k);
            if (!lit && !Node(*n.pb, -1, b)) return false;
            top_ = mark;
            out = into >= 0 ? into : Push();
            const int code = arith >= 0 ? (lit ? Op::AddK : Op::Add) + arith : (lit ? Op::LtK : Op::Lt) + cmp;
            Op& op = Emit(code, out, a, b);
            if (lit) op.k = k;
            return true;
        }
        case CodeExpr::Builtin: return Builtin(n, into, out);
        case CodeExpr::Name: return Global(n, into, out);
        case CodeExpr::Elem: return ParamElement(n, into, out);
        case CodeExpr::Call:
            if (GlobalArray(n)) return Element(n, into, out);
            [[fallthrough]];
        case CodeExpr::SelfCall: {
            auto site = std::make_unique<CallSite>();
            site->args = static_cast<uint32_t>(n.argCount);
            if (n.kind == CodeExpr::SelfCall) {
                if (site->args != code_.params) return false;
                site->fn = &fn_;
            } else {
                // (a call of more arguments than a number function takes
                // would give every run up)
                if (site->args > kMostParams) return false;
                site->name = CallName(n).lower;
            }
            const int mark = top_, base = top_;
            for (int32_t i = 0; i < n.argCount; ++i) {
                const CodeExpr& x = *n.argp[i];
                if (x.byRef && x.kind == CodeExpr::Slot && i < 32) site->byRef |= uint32_t{1} << i;
                top_ = base + i;
                const int at = Push();
                // (a parameter passed on to itself in a call of the function
                // itself, which an array it holds may be: kArrayReg)
                if (n.kind == CodeExpr::SelfCall && x.kind == CodeExpr::Slot && x.slot == i) {
                    Emit(Op::Move, at, i, 0);
                    continue;
                }
                int r;
                if (!Node(x, at, r)) return false;
            }
            top_ = mark;
            out = into >= 0 ? into : Push();
            // (the callee's window may reach past the caller's: the register
            // stack has room for the deepest run's: Stack)
            Op& op = Emit(n.kind == CodeExpr::SelfCall ? Op::CallSelf : Op::Call, out, base, 0);
            op.site = site.get();
            fn_.sites.push_back(std::move(site));
            return true;
        }
        default: return false;
        }
    }

    // Whether the call n names a variable its unit declares at its top
    // level (with one or two arguments): taken as an element of its array.
    bool GlobalArray(const CodeExpr& n) const {
        if (!unit_ || n.argCount < 1 || n.argCount > 2) return false;
        const std::string& name = CallName(n).lower;
        for (const DimItem* d : unit_->globalDims)
            if (d->lower == name) return true;
        return false;
    }

    // The element n (of one or two indexes) of the array a parameter holds:
    // its indexes, then the read.
    bool ParamElement(const CodeExpr& n, int into, int& out) {
        if (n.slot < 0 || static_cast<uint32_t>(n.slot) >= std::min(code_.params, 32u) || n.argCount < 1 ||
            n.argCount > 2)
            return false;
        const int mark = top_;
        int i, j = 0;
        if (!Node(*n.argp[0], -1, i) || (n.argCount == 2 && !Node(*n.argp[1], -1, j))) return false;
        top_ = mark;
        out = into >= 0 ? into : Push();
        Emit(n.argCount == 2 ? Op::ElemParam2 : Op::ElemParam, out, i, j).k = {n.slot * kReg, 0};
        arrayReads_ |= uint32_t{1} << n.slot;
        return true;
    }

    // The global arrays that bound registers are kept for: those read by one
    // index, where the body has a loop.
    void FindBound() {
        if (!code_.hasLoop) return;
        for (const CodeExpr& x : code_.exprs) {
            if (x.kind != CodeExpr::Call || x.argCount != 1 || !GlobalArray(x)) continue;
            const std::string& name = CallName(x).lower;
            if (bound_.size() < kMostBound && std::find(bound_.begin(), bound_.end(), name) == bound_.end())
                bound_.push_back(name);
        }
    }

    // The bound reads (ElemBound) kept where a loop that makes no call holds
    // them, the others made Elem: a loop with calls in it (as of a
    // recursion, each call's loop run a few times) would bind its arrays for
    // few reads, and Emptying the registers a call binds costs each call.
    void KeepBound() {
        const size_t n = fn_.ops.size();
        std::vector<bool> keep(n, false);
        for (size_t i = 0; i < n; ++i) {
            const Op& op = fn_.ops[i];
            const bool jump = op.code == Op::Jmp || (op.code >= Op::BrLt && op.code <= Op::BrNeO) ||
                (op.code >= Op::Test && op.code <= Op::ForStep);
            if (!jump || op.target >= 0) continue;
            const size_t from = i - static_cast<size_t>(-op.target / static_cast<int32_t>(sizeof(Op)));
            bool calls = false;
            for (size_t j = from; j <= i; ++j)
                calls = calls || fn_.ops[j].code == Op::Call || fn_.ops[j].code == Op::CallSelf;
            if (!calls)
                for (size_t j = from; j <= i; ++j) keep[j] = true;
        }
        for (size_t i = 0; i < n; ++i)
            if (fn_.ops[i].code == Op::ElemBound && !keep[i]) fn_.ops[i].code = Op::Elem;
    }

    // The first of the bound registers of the global array name, -1 where
    // it has none.
    int BoundRegs(const std::string& name) const {
        const auto at = std::find(bound_.begin(), bound_.end(), name);
        if (at == bound_.end()) return -1;
        return static_cast<int>(code_.slots) + 2 * code_.loops + 2 * static_cast<int>(at - bound_.begin());
    }

    // The element n of a global array: its indexes, then the read (of an
    // array of bound registers: ElemBound, until KeepBound).
    bool Element(const CodeExpr& n, int into, int& out) {
        const int mark = top_;
        int i, j = 0;
        if (!Node(*n.argp[0], -1, i) || (n.argCount == 2 && !Node(*n.argp[1], -1, j))) return false;
        top_ = mark;
        out = into >= 0 ? into : Push();
        auto site = std::make_unique<ArraySite>();
        site->name = CallName(n).lower;
        const int bound = n.argCount == 1 ? BoundRegs(site->name) : -1;
        if (bound >= 0)
            Emit(Op::ElemBound, out, i, bound).array = site.get();
        else
            Emit(n.argCount == 2 ? Op::Elem2 : Op::Elem, out, i, j).array = site.get();
        fn_.arrays.push_back(std::move(site));
        return true;
    }

    // A name its unit declares a constant of at its top level: the
    // constant's value. (A run reads no variable a caller's region may
    // keep in a register of its own: a constant no store changes.)
    bool Global(const CodeExpr& n, int into, int& out) {
        if (!unit_ || !n.tree || n.tree->kind != ExprKind::Ident) return false;
        const std::string& name = static_cast<IdentExpr&>(*n.tree).lower;
        bool declared = false;
        for (const ConstStmt::Item* c : unit_->globalConsts) declared = declared || c->lower == name;
        if (!declared) return false;
        out = into >= 0 ? into : Push();
        auto site = std::make_unique<ArraySite>();
        site->name = name;
        Emit(Op::Global, out, 0, 0).array = site.get();
        fn_.arrays.push_back(std::move(site));
        return true;
    }

    // A built-in of one number (UnaryCode's), or Round of a number and a
    // whole literal of no sign.
    bool Builtin(const CodeExpr& n, int into, int& out) {
        const std::string& name = BuiltinName(n).lower;
        const int c = UnaryCode(name);
        if (c < 0 || n.argCount < 1 || n.argCount > 2) return false;
        const int digits = n.argCount == 2 ? RoundDigits(*n.argp[1]) : 0;
        if (digits < 0 || (n.argCount == 2 && c != NumOp::Round)) return false;
        const int mark = top_;
        int a;
        if (!Node(*n.argp[0], -1, a)) return false;
        top_ = mark;
        out = into >= 0 ? into : Push();
        auto site = std::make_unique<BuiltinSite>();
        site->name = name;
        Op& op = Emit(digits != 0 ? Op::RoundTo : Op::Sqr + (c - NumOp::Sqr), out, a, 0);
        op.k = {digits, vbInteger};
        op.builtin = site.get();
        fn_.builtins.push_back(std::move(site));
        return true;
    }

    // Jumps where x is sense (outs: the ops that jump, their target set by
    // the caller).
    bool Condition(const CodeExpr& x, bool sense, std::vector<size_t>& outs) {
        if (IsCompareTree(x)) {
            const int mark = top_;
            Leaves leaves;
            if (!TreeOperands(x, leaves)) return false;
            TreeJumps(x, sense, outs, leaves);
            top_ = mark;
            return true;
        }
        const int cmp = x.kind == CodeExpr::Bin ? ComparisonIndex(x.op) : -1;
        if (cmp >= 0 && x.pa && x.pb) {
            Leaf l;
            if (!Comparison(x, l)) return false;
            Op& op = Emit(l.code, 0, l.a, l.b);
            op.sense = sense;
            op.k = l.k;
        } else {
            int a;
            if (!Node(x, -1, a)) return false;
            Emit(Op::Test, 0, a, 0).sense = sense;
        }
        outs.push_back(fn_.ops.size() - 1);
        return true;
    }

    // A tree of comparisons (IsCompareTree) is decided by jumps, each
    // comparison's jump taken or not as its Boolean makes the whole true
    // or false, so that the comparisons after the one that decides it are
    // not made. Every operand is computed first, in order, as the usual
    // evaluation computes all of them: an operand a run cannot compute (an
    // overflow, say) gives the run up whatever the tree's value, and a
    // comparison of two registers (numbers, Booleans or Empty) raises no
    // error, so one left unmade changes nothing but the time.
    struct Leaf {
        int code = 0, a = 0, b = 0;
        FastR k{0, 0};
    };

    // The jump of comparison x: of a register and a literal, of a register
    // and a register plus or minus a whole literal (the sum made by the
    // jump: of numbers it raises no error, and an operand that is no number
    // gives the run up), or of two registers; its operands computed.
    bool Comparison(const CodeExpr& x, Leaf& l) {
        const int cmp = ComparisonIndex(x.op);
        if (!Node(*x.pa, -1, l.a)) return false;
        if (LitOf(*x.pb, l.k)) {
            l.code = Op::BrLtK + cmp;
            return true;
        }
        const CodeExpr& y = *x.pb;
        FastR k;
        if (y.kind == CodeExpr::Bin && (y.op == BinOp::Add || y.op == BinOp::Sub) && y.pa && y.pb && LitOf(*y.pb, k) &&
            (k.t == vbInteger || k.t == vbLong)) {
            if (!Node(*y.pa, -1, l.b)) return false;
            l.k = y.op == BinOp::Add ? k : FastR{-k.v, vbLong};
            l.code = Op::BrLtO + cmp;
            return true;
        }
        l.code = Op::BrLt + cmp;
        return Node(y, -1, l.b);
    }
    struct Leaves {
        std::vector<Leaf> list;
        size_t next = 0;
    };

    // (an operand may hold a tree of its own, with leaves of its own)
    bool TreeOperands(const CodeExpr& x, Leaves& leaves) {
        if (!IsComparison(x))
            return TreeOperands(*x.pa, leaves) && (x.kind == CodeExpr::Not || TreeOperands(*x.pb, leaves));
        Leaf l;
        if (!Comparison(x, l)) return false;
        leaves.list.push_back(l);
        return true;
    }
    // Jumps where x is sense: those that leave the tree in outs, the
    // others to the op after the tree's part they skip.
    void TreeJumps(const CodeExpr& x, bool sense, std::vector<size_t>& outs, Leaves& leaves) {
        if (IsComparison(x)) {
            const Leaf& l = leaves.list[leaves.next++];
            Op& op = Emit(l.code, 0, 0, 0);
            op.a = static_cast<uint16_t>(l.a * kReg);
            op.b = static_cast<uint16_t>(l.b * kReg);
            op.sense = sense;
            op.k = l.k;
            outs.push_back(fn_.ops.size() - 1);
            return;
        }
        if (x.kind == CodeExpr::Not) return TreeJumps(*x.pa, !sense, outs, leaves);
        // a And b is true where both are, false where either is not; a Or
        // b the other way round.
        const bool both = (x.op == BinOp::And) == sense;
        if (!both) {
            TreeJumps(*x.pa, sense, outs, leaves);
            TreeJumps(*x.pb, sense, outs, leaves);
            return;
        }
        std::vector<size_t> skip;
        TreeJumps(*x.pa, !sense, skip, leaves);
        TreeJumps(*x.pb, sense, outs, leaves);
        const int32_t here = static_cast<int32_t>(fn_.ops.size());
        for (size_t at : skip)
            fn_.ops[at].target = (here - static_cast<int32_t>(at)) * static_cast<int32_t>(sizeof(Op));
    }
};

// ------------------------------------------------------------ the runner

// Both Integer or Long (an Empty or Boolean operand is neither); IntY: y
// is one (a literal's), x only looked at.
template <bool IntY = false>
[[gnu::always_inline]] inline bool BothInt(const FastR& x, const FastR& y) {
    static_assert(vbInteger == 2 && vbLong == 3);
    if constexpr (IntY) return (x.t & ~1) == vbInteger;
    return (((x.t ^ vbInteger) | (y.t ^ vbInteger)) & ~1) == 0;
}

// Both Integers. (A register holds an Empty, an Integer, a Long, a Double
// or a Boolean, types 0, 2, 3, 5 and 11, and a literal operand one of the
// last four: only two Integers' types add up to 4.)
[[gnu::always_inline]] inline bool BothInteger(const FastR& x, const FastR& y) {
    static_assert(vbEmpty == 0 && vbInteger == 2 && vbLong == 3 && vbDouble == 5 && vbBoolean == 11);
    return x.t + y.t == 2 * vbInteger;
}

// A whole number's type: an Integer where it fits one, else a Long (of an
// operator on two Integers, whose value always fits a Long).
[[gnu::always_inline]] inline int32_t IntegerOrLong(int64_t v) {
    return static_cast<uint64_t>(v + 32768) <= 0xffff ? vbInteger : vbLong;
}

// An Integer or a Long.
[[gnu::always_inline]] inline bool IsWhole(const FastR& x) { return ((x.t ^ vbInteger) & ~1) == 0; }

// Whether a For loop's count c is past its end (bounds: the end, the step).
[[gnu::always_inline]] inline bool Past(int64_t c, const FastR* bounds) {
    return bounds[1].v >= 0 ? c > bounds[0].v : c < bounds[0].v;
}

// A Boolean as arithmetic and comparisons take it: the Integer -1 or 0;
// any other value as it is.
[[gnu::always_inline]] inline FastR Unbool(const FastR& x) {
    return x.t == vbBoolean ? FastR{x.v ? -1 : 0, vbInteger} : x;
}

// x op y as the operators' number paths compute it (a Boolean as its
// Integer): false where they give none (an operand that is no Integer,
// Long, Double or Boolean, a Long overflow, a zero divisor, a result beyond
// the Double's range, Mod or \ of a Double). Y: y's type where it is a
// literal Integer or Long (vbInteger, vbLong), else 0.
template <int A, int Y>
[[gnu::always_inline]] inline bool ArithOn(const FastR& x, const FastR& y, FastR& d) {
    if (A != 3 && Y != vbLong && (Y == vbInteger ? x.t == vbInteger : BothInteger(x, y))) {
        // (of two Integers, no % or / overflows: an Integer's -32768 is no
        // Long's least)
        int64_t v;
        switch (A) {
        case 0: v = x.v + y.v; break;
        case 1: v = x.v - y.v; break;
        case 2: v = x.v * y.v; break;
        case 4:
            if (y.v == 0) return false;
            v = static_cast<int32_t>(x.v) % static_cast<int32_t>(y.v);
            break;
        default:
            if (y.v == 0) return false;
            v = static_cast<int32_t>(x.v) / static_cast<int32_t>(y.v);
            break;
        }
        d = {v, IntegerOrLong(v)};
        return true;
    }
    if (BothInt<Y != 0>(x, y)) {
        const bool small = Y == 0 && (x.t | y.t) == vbInteger;
        int64_t v;
        switch (A) {
        case 0: v = x.v + y.v; break;
        case 1: v = x.v - y.v; break;
        case 2: v = x.v * y.v; break;
        case 3: {
            if (y.v == 0) return false;
            const double r = static_cast<double>(x.v) / static_cast<double>(y.v);
            d.t = vbDouble;
            std::memcpy(&d.v, &r, sizeof r);
            return true;
        }
        case 4:
            if (y.v == 0) return false;
            v = y.v == -1 ? 0 : static_cast<int32_t>(x.v) % static_cast<int32_t>(y.v);
            break;
        default:
            if (y.v == 0) return false;
            v = y.v == -1 ? -x.v : static_cast<int32_t>(x.v) / static_cast<int32_t>(y.v);
            break;
        }
        const FastR f = FitInteger(v, small);
        if (!f.t) return false;
        d = f;
        return true;
    }
    if (!IsNumberType(static_cast<unsigned>(x.t)) || !IsNumberType(static_cast<unsigned>(y.t))) return false;
    const double xd = AsDouble(x), yd = AsDouble(y);
    double r;
    switch (A) {
    case 0: r = xd + yd; break;
    case 1: r = xd - yd; break;
    case 2: r = xd * yd; break;
    case 3:
        if (yd == 0) return false;
        r = xd / yd;
        break;
    default: return false;
    }
    if (!std::isfinite(r)) return false;
    d.t = vbDouble;
    std::memcpy(&d.v, &r, sizeof r);
    return true;
}

// a op b of the comparison C (Lt, Gt, Le, Ge, Eq, Ne from 0).
template <int C, typename T>
[[gnu::always_inline]] inline bool Holds(T a, T b) {
    switch (C) {
    case 0: return a < b;
    case 1: return a > b;
    case 2: return a <= b;
    case 3: return a >= b;
    case 4: return a == b;
    default: return a != b;
    }
}
// x op y of a comparison (a Boolean as its Integer): false where an operand
// is no Integer, Long, Double or Boolean.
template <int C, bool IntY>
[[gnu::always_inline]] inline bool CompareOn(const FastR& x, const FastR& y, bool& c) {
    if ((!IntY && BothInteger(x, y)) || BothInt<IntY>(x, y)) {
        c = Holds<C>(x.v, y.v);
        return true;
    }
    if (!IsNumberType(static_cast<unsigned>(x.t)) || !IsNumberType(static_cast<unsigned>(y.t))) return false;
    c = Holds<C>(AsDouble(x), AsDouble(y));
    return true;
}

// The same, where Bools, with an operand that is a Boolean as the same op
// of its Integer (True + 1 is the Integer 0, True < 0 holds), tried again
// only where the op gave none. (Only the runners for Booleans keep that
// code: the others keep fewer registers, and give such an op up.) IntY: y
// is an Integer or Long; Y: the same for arithmetic, the literal's type.
// Mod (A 4) or \ (5) with a Double among its operands (RegionOps.h:
// WholeDivision), out of line.
template <int A>
[[gnu::noinline]] bool WholeDivisionOf(const FastR& x, const FastR& y, FastR& d) {
    return (x.t == vbDouble || y.t == vbDouble) && WholeDivision < A == 4 ? NumOp::Mod : NumOp::IntDiv > (x, y, d);
}

// (Whole: where a Double is among Mod's or \'s operands, its value is
// computed, out of line; only the runners with calls have that code, the
// others keeping their registers without a call.)
template <int A, bool Bools, int Y = 0, bool Whole = false>
[[gnu::always_inline]] inline bool Arith(const FastR& x, const FastR& y, FastR& d) {
    if (ArithOn<A, Y>(x, y, d)) return true;
    if constexpr (Whole && (A == 4 || A == 5))
        if (WholeDivisionOf<A>(x, y, d)) return true;
    if (!Bools || (x.t != vbBoolean && y.t != vbBoolean)) return false;
    return ArithOn<A, 0>(Unbool(x), Unbool(y), d);
}
template <int C, bool Bools, bool IntY = false>
[[gnu::always_inline]] inline bool Compare(const FastR& x, const FastR& y, bool& c) {
    if (CompareOn<C, IntY>(x, y, c)) return true;
    if (!Bools || (x.t != vbBoolean && y.t != vbBoolean)) return false;
    return CompareOn<C, false>(Unbool(x), Unbool(y), c);
}

// The operands of the code kept for Doubles (an op's Real label): a Double
// with a Double, an Integer or a Long, either way round, as two Doubles;
// false for any other pair, which the op's general code takes.
[[gnu::always_inline]] inline bool RealPair(const FastR& x, const FastR& y, double& xd, double& yd) {
    if (x.t == vbDouble) {
        xd = DoubleOf(x);
        if (y.t == vbDouble) {
            yd = DoubleOf(y);
            return true;
        }
        yd = static_cast<double>(y.v);
        return IsWhole(y);
    }
    xd = static_cast<double>(x.v);
    yd = DoubleOf(y);
    return y.t == vbDouble && IsWhole(x);
}
// Whether operands of types xt and yt are such a pair.
[[gnu::always_inline]] inline bool IsRealPair(int32_t xt, int32_t yt) {
    const auto whole = [](int32_t t) { return ((t ^ vbInteger) & ~1) == 0; };
    return xt == vbDouble ? yt == vbDouble || whole(yt) : yt == vbDouble && whole(xt);
}
// xd op yd of Add, Sub, Mul, Div (A from 0) into d as the operators' Double
// path computes it: false for a zero divisor or a result that is no finite
// Double (the usual call's, which raises).
template <int A>
[[gnu::always_inline]] inline bool RealArith(double xd, double yd, FastR& d) {
    double r;
    switch (A) {
    case 0: r = xd + yd; break;
    case 1: r = xd - yd; break;
    case 2: r = xd * yd; break;
    default:
        if (yd == 0) return false;
        r = xd / yd;
        break;
    }
    if (!std::isfinite(r)) return false;
    d = DoubleR(r);
    return true;
}
// x op (y + k), k an Integer or Long: of Integers and Longs at once (the
// sum is exact, as is the Double the usual rules make of a sum beyond a
// Long), else the sum's as the operator gives it.
template <int C, bool Bools>
[[gnu::always_inline]] inline bool CompareOffset(const FastR& x, const FastR& y, const FastR& k, bool& c) {
    if (BothInt(x, y)) return CompareOn<C, true>(x, FastR{y.v + k.v, vbLong}, c);
    FastR s;
    return Arith<0, Bools, vbLong>(y, FastR{k.v, vbLong}, s) && Compare<C, Bools>(x, s, c);
}

// Whether x holds as a condition (false where it is Empty: the usual rules).
[[gnu::always_inline]] inline bool Truth(const FastR& x, bool& c) {
    c = x.t == vbDouble ? DoubleOf(x) != 0 : x.v != 0;
    return x.t != 0;
}

// The callee a call site names now: a global function that is a number
// function, with the site's count of arguments, none of whose parameters
// that the body assigns is bound to a variable of the caller.
[[gnu::noinline]] const NumFn* Relink(Interp& in, CallSite& s) {
    Proc* p = in.GlobalProcNamed(s.name);
    if (!p || p->cls || p->type != ProcType::Function || p->params.size() != s.args) return nullptr;
    ProcCode* c = CodeOf(*p);
    if (!c->numFn || (s.byRef & c->numWrites & ~c->byVal) != 0) return nullptr;
    s.fn = c->numFn.get();
    s.version = in.freeVersion;
    return s.fn;
}

// Whether the name of a built-in's site means the built-in now.
[[gnu::noinline]] bool Recheck(Interp& in, BuiltinSite& s) {
    s.holds = in.GlobalMeansBuiltin(s.name);
    s.version = in.freeVersion;
    return s.holds;
}
[[gnu::always_inline]] inline bool BuiltinHolds(Interp& in, BuiltinSite& s) {
    return s.version == in.freeVersion ? s.holds : Recheck(in, s);
}

// The global variable an element site names now (null where none is).
[[gnu::noinline]] const GlobalVar* Refind(Interp& in, ArraySite& s) {
    s.var = in.FindGlobal(s.name);
    s.version = in.freeVersion;
    return s.var;
}

// d = the element at i (and j, Two) of the array in v, an Integer, Long or
// Double: false for anything else, which the usual call takes (Empty, an
// index out of bounds, no array of that many indexes).
template <bool Two>
[[gnu::always_inline]] inline bool ElementIn(const Variant& v, const FastR& i, const FastR& j, FastR& d) {
    if (!v.IsArray() || !IsWhole(i) || (Two && !IsWhole(j))) return false;
    const Array& a = *v.array();
    if (a.count.size() != (Two ? 2 : 1)) return false;
    auto at = static_cast<uint64_t>(i.v - a.lbound[0]);
    if (at >= static_cast<uint64_t>(a.count[0])) return false;
    if (Two) {
        const auto at1 = static_cast<uint64_t>(j.v - a.lbound[1]);
        if (at1 >= static_cast<uint64_t>(a.count[1])) return false;
        at += at1 * static_cast<uint64_t>(a.count[0]);
    }
    const Variant& e = a.data[static_cast<size_t>(at)];
    const auto t = static_cast<int32_t>(e.type());
    if (t != vbInteger && t != vbLong && t != vbDouble) return false;
    d = {e.currencyScaled(), t};
    return true;
}
// The same of s's array.
template <bool Two>
[[gnu::always_inline]] inline bool ElementOf(Interp& in, ArraySite& s, const FastR& i, const FastR& j, FastR& d) {
    const GlobalVar* g = s.var;
    if (s.version != in.freeVersion) [[unlikely]]
        g = Refind(in, s);
    return g && ElementIn<Two>(g->value, i, j, d);
}

// The same of the array in the variable a parameter's register p holds
// (kArrayReg): false where it holds anything else.
template <bool Two>
[[gnu::always_inline]] inline bool ParamElementOf(const FastR& p, const FastR& i, const FastR& j, FastR& d) {
    return p.t == kArrayReg && ElementIn<Two>(*reinterpret_cast<const Variant*>(p.v), i, j, d);
}

// d = the element at i of the array bound holds, as ElementIn reads it:
// bound[0] the address of its first element and its count of elements (the
// count as the type: an Empty register, of no array found yet, counts none),
// bound[1] its lower bound.
[[gnu::always_inline]] inline bool BoundElement(const FastR* bound, const FastR& i, FastR& d) {
    if (!IsWhole(i)) return false;
    const auto at = static_cast<uint64_t>(i.v - bound[1].v);
    if (at >= static_cast<uint32_t>(bound[0].t)) return false;
    const Variant& e = reinterpret_cast<const Variant*>(static_cast<intptr_t>(bound[0].v))[at];
    const auto t = static_cast<int32_t>(e.type());
    if (t != vbInteger && t != vbLong && t != vbDouble) return false;
    d = {e.currencyScaled(), t};
    return true;
}

// The first element read of s's array in a run (ElemBound), where bound
// holds none yet: the array found and bound, then d = the element at i.
// False where the variable holds no array of one index with elements (no
// read of it could be made), or the array is bound already (i was out of its
// bounds or its element no number).
[[gnu::noinline]] bool BindAndRead(Interp& in, ArraySite& s, FastR* bound, const FastR& i, FastR& d) {
    if (bound[0].t) return false;
    const GlobalVar* g = s.version == in.freeVersion ? s.var : Refind(in, s);
    const Array* a = g ? g->value.array() : nullptr;
    if (!a || a->count.size() != 1 || a->count[0] <= 0) return false;
    bound[0] = {static_cast<int64_t>(reinterpret_cast<intptr_t>(a->data.data())), a->count[0]};
    bound[1] = {a->lbound[0], vbLong};
    return BoundElement(bound, i, d);
}

// d = the value of s's constant, a number or a Boolean: false for anything
// else (a variable of the name too), which the usual call takes.
[[gnu::always_inline]] inline bool GlobalOf(Interp& in, ArraySite& s, FastR& d) {
    const GlobalVar* g = s.var;
    if (s.version != in.freeVersion) [[unlikely]]
        g = Refind(in, s);
    if (!g || !g->isConst) return false;
    const auto t = static_cast<int32_t>(g->value.type());
    if (t != vbInteger && t != vbLong && t != vbDouble && t != vbBoolean) return false;
    d = {t == vbBoolean ? int64_t{g->value.currencyScaled() != 0} : g->value.currencyScaled(), t};
    return true;
}

// A constant's read or a built-in (Global to RoundTo) of op, in the window
// at R: false where the run gives up.
[[gnu::noinline]] bool OutOfLineOp(Interp& in, const Op& op, char* R) {
    FastR& d = *reinterpret_cast<FastR*>(R + op.d);
    if (op.code == Op::Global) return GlobalOf(in, *op.array, d);
    if (!BuiltinHolds(in, *op.builtin)) return false;
    const FastR& x = *reinterpret_cast<const FastR*>(R + op.a);
    switch (op.code) {
    case Op::Sqr: return Unary<NumOp::Sqr>(x, d);
    case Op::Abs: return Unary<NumOp::Abs>(x, d);
    case Op::Int: return Unary<NumOp::Int>(x, d);
    case Op::Fix: return Unary<NumOp::Fix>(x, d);
    case Op::Sgn: return Unary<NumOp::Sgn>(x, d);
    case Op::CDbl: return Unary<NumOp::CDbl>(x, d);
    case Op::CLng: return Unary<NumOp::CLng>(x, d);
    case Op::Round: return Unary<NumOp::Round>(x, d);
    case Op::Exp: return Unary<NumOp::Exp>(x, d);
    case Op::Log: return Unary<NumOp::Log>(x, d);
    case Op::Sin: return Unary<NumOp::Sin>(x, d);
    case Op::Cos: return Unary<NumOp::Cos>(x, d);
    case Op::Tan: return Unary<NumOp::Tan>(x, d);
    case Op::Atn: return Unary<NumOp::Atn>(x, d);
    default: return RoundTo(x, static_cast<int>(op.k.v), d);
    }
}

// d = s field by field: the registers are written a field at a time (the
// value, then the type), and one wide load of a register just written so
// would wait for both stores to finish instead of taking their values.
[[gnu::always_inline]] inline void CopyReg(FastR& d, const FastR& s) {
    const int64_t v = s.v;
    const int32_t t = s.t;
    d.v = v;
    d.t = t;
}

// The registers of a window that its run may read before it writes them
// made Empty.
[[gnu::always_inline]] inline void EmptyLocals(char* w, const NumFn& fn) {
    for (uint32_t r = fn.emptyFrom; r < fn.emptyTo; r += sizeof(FastR)) reinterpret_cast<FastR*>(w + r)->t = 0;
}

// The register stack and the calls' way back, one of each for a thread (a
// run runs no code: one run at a time).
struct Back {
    const Op* op; // the call
    char* regs; // the caller's window
    intptr_t left; // the native stack the usual calls would have left to the caller
};
// A callee's window starts within its caller's (at a register below
// kMaxWindow) and has at most kMaxWindow registers, and a run makes fewer
// than kMaxDepth calls nested: the windows of any run fit without a check.
// (Allocated without zeroing: the pages a run never reaches are never
// touched.)
struct Stack {
    static constexpr size_t kRegs = size_t{Interp::kMaxDepth} * kMaxWindow;
    FastR regs[kRegs]; // first: tNumRegs points at both
    Back backs[Interp::kMaxDepth + 1];
};
thread_local std::unique_ptr<Stack> tStack; // tNumRegs's, which it ends with the thread

// Of the runners without calls and with them, then the same two for Booleans;
// and theirs of the ops of a literal operand where it is an Integer or Long
// (null for the other ops), which look at the other operand's type only,
// the arithmetic's of an Integer (Int) apart from a Long's (Long). A
// jump's (BrLt to Test) is the one where its Boolean holds; the False ones
// (from BrLt on) are those of the jumps where it does not.
const void* const* gLabels[4] = {};
const void* const* gIntLabels[4] = {};
const void* const* gLongLabels[4] = {};
// The labels of the calls that find no room of their own and the returns
// from them (CallSelf, Ret, RetK), for runs begun in a function of ownRoom.
const void* const* gOwnLabels[4] = {};
// Of the first of a pair (pair), by its wants (from neither to both).
const void* const* gPairLabels[4] = {};
const void* const* gFalseLabels[4] = {};
const void* const* gIntFalseLabels[4] = {};
// The first labels of Add to Div and of BrLt to BrNe (where they hold and
// where they do not), which keep their code for Doubles or the general one
// (VB_FN_PROBE); the labels of the code for Doubles of the ops of a literal
// Double: of AddK to DivK, and of BrLtK to BrNeK.
const void* const* gProbeArith[4] = {};
const void* const* gProbeJump[4] = {};
const void* const* gProbeJumpF[4] = {};
const void* const* gRealArithK[4] = {};
const void* const* gRealJumpK[4] = {};
const void* const* gRealJumpKF[4] = {};

#if defined(__GNUC__) && !defined(__clang__)
#define VB_FN_OWN_JUMPS [[gnu::optimize("no-crossjumping", "no-gcse")]]
#else
#define VB_FN_OWN_JUMPS
#endif

#define VB_FN_REG(off) (*reinterpret_cast<FastR*>(R + (off)))
#define VB_FN_NEXT goto*(++op)->lbl
#define VB_FN_JUMP                                                                                                     \
    do {                                                                                                               \
        op = reinterpret_cast<const Op*>(reinterpret_cast<const char*>(op) + op->target);                              \
        goto * op->lbl;                                                                                                \
    } while (0)
#define VB_FN_ARITH(name, i)                                                                                           \
    name:                                                                                                              \
    if (!Arith<i, Bools, 0, Calls>(VB_FN_REG(op->a), VB_FN_REG(op->b), VB_FN_REG(op->d))) return false;                \
    VB_FN_NEXT;                                                                                                        \
    name##K : if (!Arith<i, Bools, 0, Calls>(VB_FN_REG(op->a), op->k, VB_FN_REG(op->d))) return false;                 \
    VB_FN_NEXT;                                                                                                        \
    name##Ki : if (!Arith<i, Bools, vbInteger, Calls>(VB_FN_REG(op->a), op->k, VB_FN_REG(op->d))) return false;        \
    VB_FN_NEXT;                                                                                                        \
    name##Kl : if (!Arith<i, Bools, vbLong, Calls>(VB_FN_REG(op->a), op->k, VB_FN_REG(op->d))) return false;           \
    VB_FN_NEXT;
// An op's label where its operands, of two registers, are a Double and a
// number (RealPair): real, which runs; else, after kProbes runs, general.
#define VB_FN_PROBE(real, general)                                                                                     \
    do {                                                                                                               \
        if (IsRealPair(VB_FN_REG(op->a).t, VB_FN_REG(op->b).t)) {                                                      \
            op->lbl = &&real;                                                                                          \
            goto real;                                                                                                 \
        }                                                                                                              \
        if (++op->probes >= kProbes) op->lbl = &&general;                                                              \
        goto general;                                                                                                  \
    } while (0)
// The code of Add, Sub, Mul, Div kept for Doubles (RealPair), of two
// registers and of a register and a literal Double (AddK to DivK, whose
// labels are these from the start): else the general code. P: an op's
// first runs, which keep that code where its operands are a Double and a
// number, else (after kProbes runs) the general code.
#define VB_FN_REAL_ARITH(name, i)                                                                                      \
    name##P : VB_FN_PROBE(name##R, name);                                                                              \
    name##R : {                                                                                                        \
        double xd, yd;                                                                                                 \
        if (!RealPair(VB_FN_REG(op->a), VB_FN_REG(op->b), xd, yd)) goto name;                                          \
        if (!RealArith<i>(xd, yd, VB_FN_REG(op->d))) return false;                                                     \
        VB_FN_NEXT;                                                                                                    \
    }                                                                                                                  \
    name##KR : {                                                                                                       \
        double xd, yd;                                                                                                 \
        if (!RealPair(VB_FN_REG(op->a), op->k, xd, yd)) goto name##K;                                                  \
        if (!RealArith<i>(xd, yd, VB_FN_REG(op->d))) return false;                                                     \
        VB_FN_NEXT;                                                                                                    \
    }
// A jump where a condition holds, and (F) where it does not, each sense
// its own code: where fast, the condition is holds; else the Boolean c that
// the rest computes.
#define VB_FN_BRANCH(label, fast, holds, ...)                                                                          \
    label : {                                                                                                          \
        if (fast) {                                                                                                    \
            if (holds) VB_FN_JUMP;                                                                                     \
            VB_FN_NEXT;                                                                                                \
        }                                                                                                              \
        bool c;                                                                                                        \
        if (!(__VA_ARGS__)) return false;                                                                              \
        if (c) VB_FN_JUMP;                                                                                             \
        VB_FN_NEXT;                                                                                                    \
    }                                                                                                                  \
    label##F : {                                                                                                       \
        if (fast) {                                                                                                    \
            if (!(holds)) VB_FN_JUMP;                                                                                  \
            VB_FN_NEXT;                                                                                                \
        }                                                                                                              \
        bool c;                                                                                                        \
        if (!(__VA_ARGS__)) return false;                                                                              \
        if (!c) VB_FN_JUMP;                                                                                            \
        VB_FN_NEXT;                                                                                                    \
    }
// The code of a jump kept for Doubles (RealPair) of register a and y (a
// register's, or a literal Double's), where it holds and (F) where it does
// not: else the general code.
#define VB_FN_REAL_BRANCH(label, i, y)                                                                                 \
    label##R : {                                                                                                       \
        double xd, yd;                                                                                                 \
        if (!RealPair(VB_FN_REG(op->a), y, xd, yd)) goto label;                                                        \
        if (Holds<i>(xd, yd)) VB_FN_JUMP;                                                                              \
        VB_FN_NEXT;                                                                                                    \
    }                                                                                                                  \
    label##RF : {                                                                                                      \
        double xd, yd;                                                                                                 \
        if (!RealPair(VB_FN_REG(op->a), y, xd, yd)) goto label##F;                                                     \
        if (!Holds<i>(xd, yd)) VB_FN_JUMP;                                                                             \
        VB_FN_NEXT;                                                                                                    \
    }
#define VB_FN_COMPARE(name, i)                                                                                         \
    name : {                                                                                                           \
        bool c;                                                                                                        \
        if (!Compare<i, Bools>(VB_FN_REG(op->a), VB_FN_REG(op->b), c)) return false;                                   \
        VB_FN_REG(op->d) = {c, vbBoolean};                                                                             \
        VB_FN_NEXT;                                                                                                    \
    }                                                                                                                  \
    name##K : {                                                                                                        \
        bool c;                                                                                                        \
        if (!Compare<i, Bools>(VB_FN_REG(op->a), op->k, c)) return false;                                              \
        VB_FN_REG(op->d) = {c, vbBoolean};                                                                             \
        VB_FN_NEXT;                                                                                                    \
    }                                                                                                                  \
    name##Ki : {                                                                                                       \
        bool c;                                                                                                        \
        if (!Compare<i, Bools, true>(VB_FN_REG(op->a), op->k, c)) return false;                                        \
        VB_FN_REG(op->d) = {c, vbBoolean};                                                                             \
        VB_FN_NEXT;                                                                                                    \
    }                                                                                                                  \
    VB_FN_BRANCH(                                                                                                      \
        br##name, BothInteger(VB_FN_REG(op->a), VB_FN_REG(op->b)) || BothInt(VB_FN_REG(op->a), VB_FN_REG(op->b)),      \
        Holds<i>(VB_FN_REG(op->a).v, VB_FN_REG(op->b).v), Compare<i, Bools>(VB_FN_REG(op->a), VB_FN_REG(op->b), c))    \
    VB_FN_REAL_BRANCH(br##name, i, VB_FN_REG(op->b))                                                                   \
    br##name##P : VB_FN_PROBE(br##name##R, br##name);                                                                  \
    br##name##PF : VB_FN_PROBE(br##name##RF, br##name##F);                                                             \
    VB_FN_BRANCH(br##name##K, false, false, Compare<i, Bools>(VB_FN_REG(op->a), op->k, c))                             \
    VB_FN_REAL_BRANCH(br##name##K, i, op->k)                                                                           \
    VB_FN_BRANCH(br##name##Ki, IsWhole(VB_FN_REG(op->a)), Holds<i>(VB_FN_REG(op->a).v, op->k.v),                       \
                 Compare<i, Bools, true>(VB_FN_REG(op->a), op->k, c))                                                  \
    VB_FN_BRANCH(br##name##O,                                                                                          \
                 BothInteger(VB_FN_REG(op->a), VB_FN_REG(op->b)) || BothInt(VB_FN_REG(op->a), VB_FN_REG(op->b)),       \
                 Holds<i>(VB_FN_REG(op->a).v, VB_FN_REG(op->b).v + op->k.v),                                           \
                 CompareOffset<i, Bools>(VB_FN_REG(op->a), VB_FN_REG(op->b), op->k, c))

// d = a Mod k of an Integer, then the jump after it (ModJumpEq, ModJumpNe):
// where d is its literal or not (eq).
#define VB_FN_MOD_JUMP(name, eq)                                                                                       \
    name : {                                                                                                           \
        const FastR& x = VB_FN_REG(op->a);                                                                             \
        if (x.t != vbInteger) goto modKi;                                                                              \
        const int64_t m = static_cast<int32_t>(x.v) % static_cast<int32_t>(op->k.v);                                   \
        VB_FN_REG(op->d) = {m, vbInteger};                                                                             \
        ++op;                                                                                                          \
        if ((m == op->k.v) == (eq)) VB_FN_JUMP;                                                                        \
        VB_FN_NEXT;                                                                                                    \
    }

// The first of a pair of jumps on a = b + k (pair) and the one after it,
// each jumping where that holds or where it does not (want0, want1), of three
// Integers (only those make 8); else the first one's own code.
#define VB_FN_EQ_PAIR(name, want0, want1)                                                                              \
    name : {                                                                                                           \
        const FastR& x = VB_FN_REG(op->a);                                                                             \
        const FastR& y = VB_FN_REG(op->b);                                                                             \
        const FastR& z = VB_FN_REG(op[1].b);                                                                           \
        if (x.t * y.t * z.t == 8) {                                                                                    \
            if ((x.v == y.v + op->k.v) == (want0)) VB_FN_JUMP;                                                         \
            ++op;                                                                                                      \
            if ((x.v == z.v + op->k.v) == (want1)) VB_FN_JUMP;                                                         \
            VB_FN_NEXT;                                                                                                \
        }                                                                                                              \
        goto*(op->sense ? kLabels[op->code] : kFalseLabels[op->code - Op::BrLt]);                                      \
    }

// A return of the value of x: the run's value where it is the first call,
// else into the caller's register. Empty: x may be Empty (the usual call's,
// which gives the run up); own: a return from a call that found no room of
// its own (the first call's way back then is to tail, its value into out).
#define VB_FN_RET(name, x, empty, own)                                                                                 \
    name : {                                                                                                           \
        const FastR v = x;                                                                                             \
        if (empty && !v.t) return false;                                                                               \
        if (!Calls || (!own && back == first)) {                                                                       \
            out = v;                                                                                                   \
            return true;                                                                                               \
        }                                                                                                              \
        const Back& b = *--back;                                                                                       \
        op = b.op;                                                                                                     \
        R = b.regs;                                                                                                    \
        if (!own) left = b.left;                                                                                       \
        VB_FN_REG(op->d) = v;                                                                                          \
        VB_FN_NEXT;                                                                                                    \
    }

// Runs fn's ops; Calls: fn has calls (NumFn::calls: without them the run keeps no
// levels, and its few values stay in registers the run need not save).
// (Without in, it only makes its labels known: gLabels.)
template <bool Calls, bool Bools>
VB_FN_OWN_JUMPS bool RunNumberOps(Interp* in, const NumFn* fn, FastR* regs, FastR& out) {
    static const void* const kLabels[] = {
        &&move,   &&lit,    &&add,    &&sub,       &&mul,        &&div,       &&mod,     &&idiv,     &&addK,   &&subK,
        &&mulK,   &&divK,   &&modK,   &&idivK,     &&lt,         &&gt,        &&le,      &&ge,       &&eq,     &&ne,
        &&ltK,    &&gtK,    &&leK,    &&geK,       &&eqK,        &&neK,       &&brlt,    &&brgt,     &&brle,   &&brge,
        &&breq,   &&brne,   &&brltK,  &&brgtK,     &&brleK,      &&brgeK,     &&breqK,   &&brneK,    &&brltO,  &&brgtO,
        &&brleO,  &&brgeO,  &&breqO,  &&brneO,     &&neg,        &&test,      &&forInit, &&forStep,  &&jmp,    &&land,
        &&lor,    &&lxor,   &&lnot,   &&modJumpEq, &&modJumpNe,  &&elem,      &&elem2,   &&global,   &&global, &&global,
        &&global, &&global, &&global, &&global,    &&global,     &&global,    &&global,  &&global,   &&global, &&global,
        &&global, &&global, &&global, &&elemParam, &&elemParam2, &&elemBound, &&call,    &&callSelf, &&ret,    &&retK};
    static_assert(sizeof kLabels / sizeof kLabels[0] == Op::RetK + 1);
    static const void* const kIntLabels[] = {
        nullptr, nullptr, nullptr,  nullptr,  nullptr,  nullptr,  nullptr,  nullptr,     &&addKi, &&subKi,
        &&mulKi, &&divKi, &&modKi,  &&idivKi, nullptr,  nullptr,  nullptr,  nullptr,     nullptr, nullptr,
        &&ltKi,  &&gtKi,  &&leKi,   &&geKi,   &&eqKi,   &&neKi,   nullptr,  nullptr,     nullptr, nullptr,
        nullptr, nullptr, &&brltKi, &&brgtKi, &&brleKi, &&brgeKi, &&breqKi, &&brneKi,    nullptr, nullptr,
        nullptr, nullptr, nullptr,  nullptr,  nullptr,  nullptr,  nullptr,  &&forStepUp, nullptr, nullptr,
        nullptr, nullptr, nullptr,  nullptr,  nullptr,  nullptr,  nullptr,  nullptr,     nullptr, nullptr,
        nullptr, nullptr, nullptr,  nullptr,  nullptr,  nullptr,  nullptr,  nullptr,     nullptr, nullptr,
        nullptr, nullptr, nullptr,  nullptr,  nullptr,  nullptr,  nullptr,  nullptr,     nullptr, nullptr};
    static_assert(sizeof kIntLabels / sizeof kIntLabels[0] == Op::RetK + 1);
    static const void* const kLongLabels[] = {&&addKl, &&subKl, &&mulKl, &&divKl, &&modKl, &&idivKl};
    static const void* const kOwnLabels[] = {&&callSelfOwn, &&retOwn, &&retKOwn};
    static const void* const kPairLabels[] = {&&eqPairNN, &&eqPairNY, &&eqPairYN, &&eqPairYY};
    // The way back from the first call of a run of ownRoom: its value into
    // the register at tail[0].d of out, then to the op after.
    static Op tail[2];
    static const void* const kFalseLabels[] = {&&brltF,  &&brgtF,  &&brleF,  &&brgeF,  &&breqF,  &&brneF,  &&brltKF,
                                               &&brgtKF, &&brleKF, &&brgeKF, &&breqKF, &&brneKF, &&brltOF, &&brgtOF,
                                               &&brleOF, &&brgeOF, &&breqOF, &&brneOF, nullptr,  &&testF};
    static_assert(sizeof kFalseLabels / sizeof kFalseLabels[0] == Op::Test - Op::BrLt + 1);
    static const void* const kIntFalseLabels[] = {
        nullptr,   nullptr,   nullptr, nullptr, nullptr, nullptr, &&brltKiF, &&brgtKiF, &&brleKiF, &&brgeKiF,
        &&breqKiF, &&brneKiF, nullptr, nullptr, nullptr, nullptr, nullptr,   nullptr,   nullptr,   nullptr};
    static_assert(sizeof kIntFalseLabels / sizeof kIntFalseLabels[0] == Op::Test - Op::BrLt + 1);
    static const void* const kProbeArith[] = {&&addP, &&subP, &&mulP, &&divP};
    static const void* const kProbeJump[] = {&&brltP, &&brgtP, &&brleP, &&brgeP, &&breqP, &&brneP};
    static const void* const kProbeJumpF[] = {&&brltPF, &&brgtPF, &&brlePF, &&brgePF, &&breqPF, &&brnePF};
    static const void* const kRealArithK[] = {&&addKR, &&subKR, &&mulKR, &&divKR};
    static const void* const kRealJumpK[] = {&&brltKR, &&brgtKR, &&brleKR, &&brgeKR, &&breqKR, &&brneKR};
    static const void* const kRealJumpKF[] = {&&brltKRF, &&brgtKRF, &&brleKRF, &&brgeKRF, &&breqKRF, &&brneKRF};
    if (!in) {
        const int runner = (Bools ? 2 : 0) + (Calls ? 1 : 0);
        gProbeArith[runner] = kProbeArith;
        gProbeJump[runner] = kProbeJump;
        gProbeJumpF[runner] = kProbeJumpF;
        gRealArithK[runner] = kRealArithK;
        gRealJumpK[runner] = kRealJumpK;
        gRealJumpKF[runner] = kRealJumpKF;
        gLabels[runner] = kLabels;
        gIntLabels[runner] = kIntLabels;
        gLongLabels[runner] = kLongLabels;
        gOwnLabels[runner] = kOwnLabels;
        gPairLabels[runner] = kPairLabels;
        tail[1].lbl = &&done;
        gFalseLabels[runner] = kFalseLabels;
        gIntFalseLabels[runner] = kIntFalseLabels;
        return false;
    }
    char* R = reinterpret_cast<char*>(regs);
    EmptyLocals(R, *fn);
    // The calls nested in this one, each with its way back in the next of
    // backs from first on: a call has room where the usual one would (the
    // interpreter's depth plus the calls running below its limit, the
    // native stack the usual calls would take within what is left). What
    // calls need, found where fn has any. (A run without calls needs no
    // more room than the caller found for its call: the usual call of a
    // body that makes none raises no 28.)
    // (Where fn has ownRoom, each of the calls takes the same room: full
    // then also ends them where the native stack would, and they check
    // nothing else, their returns not even whether they are the first.)
    Back *back = nullptr, *first = nullptr, *full = nullptr;
    intptr_t left = 0;
    if constexpr (Calls) {
        left = static_cast<intptr_t>(in->StackLeft()) - static_cast<intptr_t>(fn->stackNeed);
        if (left < 0) return false;
        Back* const backs = reinterpret_cast<Stack*>(regs)->backs;
        first = back = backs + 1;
        full = backs + std::max(Interp::kMaxDepth - in->CallDepth(), 1);
        if (fn->ownRoom) {
            full = std::min(full, back + static_cast<ptrdiff_t>(static_cast<uintptr_t>(left) / fn->stackNeed));
            backs[0] = {tail, reinterpret_cast<char*>(&out), 0};
        }
    }
    const Op* op = fn->first[Bools];
    goto * op->lbl;
move:
    CopyReg(VB_FN_REG(op->d), VB_FN_REG(op->a));
    VB_FN_NEXT;
lit:
    VB_FN_REG(op->d) = op->k;
    VB_FN_NEXT;
    VB_FN_ARITH(add, 0)
    VB_FN_ARITH(sub, 1)
    VB_FN_ARITH(mul, 2)
    VB_FN_ARITH(div, 3)
    VB_FN_ARITH(mod, 4)
    VB_FN_ARITH(idiv, 5)
    VB_FN_REAL_ARITH(add, 0)
    VB_FN_REAL_ARITH(sub, 1)
    VB_FN_REAL_ARITH(mul, 2)
    VB_FN_REAL_ARITH(div, 3)
    VB_FN_COMPARE(lt, 0)
    VB_FN_COMPARE(gt, 1)
    VB_FN_COMPARE(le, 2)
    VB_FN_COMPARE(ge, 3)
    VB_FN_COMPARE(eq, 4)
    VB_FN_COMPARE(ne, 5)
neg : {
    const FastR x = Bools ? Unbool(VB_FN_REG(op->a)) : VB_FN_REG(op->a);
    if (!IsNumberType(static_cast<unsigned>(x.t))) return false;
    VB_FN_REG(op->d) = Negated(x);
    VB_FN_NEXT;
}
land:
    if (!LogicOf<BinOp::And>(VB_FN_REG(op->a), VB_FN_REG(op->b), VB_FN_REG(op->d))) return false;
    VB_FN_NEXT;
lor:
    if (!LogicOf<BinOp::Or>(VB_FN_REG(op->a), VB_FN_REG(op->b), VB_FN_REG(op->d))) return false;
    VB_FN_NEXT;
lxor:
    if (!LogicOf<BinOp::Xor>(VB_FN_REG(op->a), VB_FN_REG(op->b), VB_FN_REG(op->d))) return false;
    VB_FN_NEXT;
lnot:
    if (!NotOf(VB_FN_REG(op->a), VB_FN_REG(op->d))) return false;
    VB_FN_NEXT;
    VB_FN_MOD_JUMP(modJumpEq, true)
    VB_FN_MOD_JUMP(modJumpNe, false)
    VB_FN_EQ_PAIR(eqPairNN, false, false)
    VB_FN_EQ_PAIR(eqPairNY, false, true)
    VB_FN_EQ_PAIR(eqPairYN, true, false)
    VB_FN_EQ_PAIR(eqPairYY, true, true)
    VB_FN_BRANCH(test, false, false, Truth(VB_FN_REG(op->a), c))
forInit : {
    const FastR from = VB_FN_REG(op->a);
    FastR* const bounds = &VB_FN_REG(op->b);
    if (!IsWhole(from) || !IsWhole(bounds[0]) || !IsWhole(bounds[1])) return false;
    bounds[1].t = from.t == vbLong || bounds[0].t == vbLong || bounds[1].t == vbLong ? vbLong : vbInteger;
    VB_FN_REG(op->d) = from;
    if (Past(from.v, bounds)) VB_FN_JUMP;
    VB_FN_NEXT;
}
forStepUp : {
    // An Integer count of a loop of Integers stepped up within the Integers:
    // its type stays.
    FastR& c = VB_FN_REG(op->d);
    const FastR* const bounds = &VB_FN_REG(op->b);
    if (c.t + bounds[1].t == 2 * vbInteger) {
        const int64_t v = c.v + bounds[1].v;
        if (v <= 32767) {
            c.v = v;
            if (v <= bounds[0].v) VB_FN_JUMP;
            VB_FN_NEXT;
        }
    }
    goto forStep;
}
forStep : {
    FastR& c = VB_FN_REG(op->d);
    const FastR* const bounds = &VB_FN_REG(op->b);
    if (!IsWhole(c)) return false; // a counter the body made a Double or a Boolean: the usual rules
    const int64_t v = c.v + bounds[1].v;
    // (an Integer while all three were and it fits, else a Long)
    const bool small = bounds[1].t == vbInteger && static_cast<uint64_t>(v + 32768) <= 0xffff;
    if (!small && static_cast<uint64_t>(v - INT32_MIN) > UINT32_MAX)
        return false; // beyond a Long: the usual loop's overflow
    c.v = v;
    c.t = small ? vbInteger : vbLong;
    // (not past the end: each way its own jump)
    if (bounds[1].v >= 0) {
        if (v <= bounds[0].v) VB_FN_JUMP;
    } else if (v >= bounds[0].v) {
        VB_FN_JUMP;
    }
    VB_FN_NEXT;
}
jmp:
    VB_FN_JUMP;
elem:
    if constexpr (!Calls) return false;
    if (!ElementOf<false>(*in, *op->array, VB_FN_REG(op->a), VB_FN_REG(op->a), VB_FN_REG(op->d))) return false;
    VB_FN_NEXT;
elem2:
    if constexpr (!Calls) return false;
    if (!ElementOf<true>(*in, *op->array, VB_FN_REG(op->a), VB_FN_REG(op->b), VB_FN_REG(op->d))) return false;
    VB_FN_NEXT;
global:
    // (and the built-ins: out of line, so that the ops' own code keeps its
    // registers)
    if constexpr (!Calls) return false;
    if (!OutOfLineOp(*in, *op, R)) return false;
    VB_FN_NEXT;
elemParam:
    if constexpr (!Calls) return false;
    if (!ParamElementOf<false>(VB_FN_REG(op->k.v), VB_FN_REG(op->a), VB_FN_REG(op->a), VB_FN_REG(op->d))) return false;
    VB_FN_NEXT;
elemParam2:
    if constexpr (!Calls) return false;
    if (!ParamElementOf<true>(VB_FN_REG(op->k.v), VB_FN_REG(op->a), VB_FN_REG(op->b), VB_FN_REG(op->d))) return false;
    VB_FN_NEXT;
elemBound : {
    if constexpr (!Calls) return false;
    FastR* const bound = &VB_FN_REG(op->b);
    // (an array not bound yet has a count of none: its first read binds it)
    if (!BoundElement(bound, VB_FN_REG(op->a), VB_FN_REG(op->d)) &&
        !BindAndRead(*in, *op->array, bound, VB_FN_REG(op->a), VB_FN_REG(op->d)))
        return false;
    VB_FN_NEXT;
}
call : {
    if constexpr (!Calls) return false;
    CallSite& s = *op->site;
    const NumFn* f = s.fn;
    if (s.version != in->freeVersion && !(f = Relink(*in, s))) return false;
    fn = f;
    goto enter;
}
callSelf:
    if constexpr (!Calls) return false;
    fn = op->site->fn;
    goto enter;
callSelfOwn : {
    if constexpr (!Calls) return false;
    if (back == full) return false; // 28 where the usual calls get there
    // (its return restores no left)
    back->op = op;
    back->regs = R;
    ++back;
    R += op->a;
    VB_FN_JUMP;
}
enter : {
    if (back == full) return false; // 28 where the usual calls get there
    const intptr_t after = left - static_cast<intptr_t>(fn->stackNeed);
    if (after < 0) return false;
    char* const w = R + op->a;
    EmptyLocals(w, *fn);
    *back++ = {op, R, left};
    left = after;
    R = w;
    op = Bools ? fn->boolOps.data() : fn->ops.data();
    goto * op->lbl;
}
    VB_FN_RET(ret, VB_FN_REG(op->a), true, false)
    VB_FN_RET(retK, op->k, false, false)
    VB_FN_RET(retOwn, VB_FN_REG(op->a), false, true)
    VB_FN_RET(retKOwn, op->k, false, true)
done:
    return Calls;
}

} // namespace numfn

bool RunNumberCode(Interp* in, const NumFn* fn, FastR* regs, FastR& out, bool bools) {
    return fn->runs[bools](in, fn, regs, out);
}

namespace numfn {

// Whether x (an argument) reads variables and literals only, and its
// number path (which runs no code, and only which a run takes) gives the
// same value as the usual call's evaluation of it.
bool PlainTree(const CodeExpr& x) {
    switch (x.kind) {
    case CodeExpr::Slot:
    case CodeExpr::Name:
    case CodeExpr::Lit: return true;
    case CodeExpr::Bin: return x.pa && x.pb && PlainTree(*x.pa) && PlainTree(*x.pb);
    case CodeExpr::Neg:
    case CodeExpr::Not: return x.pa && PlainTree(*x.pa);
    default: return false;
    }
}

} // namespace numfn

void FindNumberBody(const Proc& p, ProcCode& code) {
    code.numFn = nullptr;
    code.numRun = nullptr;
    code.numTried = false;
    code.numWrites = 0;
    code.numArrays = 0;
    if (p.cls || p.type != ProcType::Function || code.result < 0 || code.params > numfn::kMostParams ||
        code.slots + 2 * static_cast<uint32_t>(code.loops) > numfn::kMaxWindow / 2)
        return;
    auto fn = std::make_shared<NumFn>();
    numfn::Builder b(code, *fn, p.unit);
    if (!b.Body()) return;
    const uint32_t writes = b.writes & ((uint32_t{1} << code.params) - 1);
    // A parameter read as an array that no array may be passed to: none of
    // its element reads could be made. A body with a loop takes none either:
    // the usual call runs its loop as a region (of native code, where built),
    // which over an array's elements costs less a step than a run.
    const uint32_t arrays = code.hasLoop ? 0 : b.ArrayParams();
    if ((b.ArrayReads() & ~arrays) != 0) return;
    // A call of itself passing a variable of its own to a parameter it
    // assigns: the call's own way.
    for (const auto& s : fn->sites)
        if (s->fn == fn.get() && (s->byRef & writes & ~code.byVal) != 0) return;
    if (!numfn::gLabels[0]) {
        FastR none;
        numfn::RunNumberOps<false, false>(nullptr, nullptr, nullptr, none);
        numfn::RunNumberOps<true, false>(nullptr, nullptr, nullptr, none);
        numfn::RunNumberOps<false, true>(nullptr, nullptr, nullptr, none);
        numfn::RunNumberOps<true, true>(nullptr, nullptr, nullptr, none);
    }
    // An op's label in the runner's code (gLabels, gIntLabels, gLongLabels).
    auto label = [](const NumFnOp& op, int runner) {
        // (a pair's first op is one of fn's ops, the second the one after it)
        if (op.pair) return numfn::gPairLabels[runner][(op.want ? 2 : 0) + ((&op)[1].want ? 1 : 0)];
        const bool whole = op.k.t == vbInteger || op.k.t == vbLong;
        // (an operator or jump of a literal Double: its code for Doubles)
        if (op.k.t == vbDouble && op.code >= NumFnOp::AddK && op.code <= NumFnOp::BrNeK &&
            (op.code <= NumFnOp::DivK || op.code >= NumFnOp::BrLtK)) {
            if (op.code <= NumFnOp::DivK) return numfn::gRealArithK[runner][op.code - NumFnOp::AddK];
            return (op.sense ? numfn::gRealJumpK : numfn::gRealJumpKF)[runner][op.code - NumFnOp::BrLtK];
        }
        if (op.code >= NumFnOp::Add && op.code <= NumFnOp::Div)
            return numfn::gProbeArith[runner][op.code - NumFnOp::Add];
        if (op.code >= NumFnOp::BrLt && op.code <= NumFnOp::BrNe)
            return (op.sense ? numfn::gProbeJump : numfn::gProbeJumpF)[runner][op.code - NumFnOp::BrLt];
        if (!op.sense && op.code >= NumFnOp::BrLt && op.code <= NumFnOp::Test) {
            const int at = op.code - NumFnOp::BrLt;
            const void* q = numfn::gIntFalseLabels[runner][at];
            if (q && whole) return q;
            if ((q = numfn::gFalseLabels[runner][at])) return q;
        }
        if (op.k.t == vbLong && op.code >= NumFnOp::AddK && op.code <= NumFnOp::IntDivK)
            return numfn::gLongLabels[runner][op.code - NumFnOp::AddK];
        const void* q = numfn::gIntLabels[runner][op.code];
        return q && whole ? q : numfn::gLabels[runner][op.code];
    };
    auto thread = [&](std::vector<NumFnOp>& ops, int runner, bool own) {
        ops = fn->ops;
        for (NumFnOp& op : ops) {
            op.lbl = label(op, runner);
            if (own && op.code >= NumFnOp::CallSelf) op.lbl = numfn::gOwnLabels[runner][op.code - NumFnOp::CallSelf];
        }
    };
    thread(fn->boolOps, 3, false);
    if (!fn->calls) {
        thread(fn->runOps, 0, false);
        thread(fn->boolRunOps, 2, false);
    } else if (fn->ownRoom) {
        thread(fn->runOps, 1, true);
        thread(fn->boolRunOps, 3, true);
    }
    for (NumFnOp& op : fn->ops) op.lbl = label(op, 1);
    fn->first[0] = (fn->runOps.empty() ? fn->ops : fn->runOps).data();
    fn->first[1] = (fn->boolRunOps.empty() ? fn->boolOps : fn->boolRunOps).data();
    fn->runs[1] = fn->calls ? numfn::RunNumberOps<true, true> : numfn::RunNumberOps<false, true>;
    fn->runs[0] = fn->bools ? fn->runs[1]
        : fn->calls         ? numfn::RunNumberOps<true, false>
                            : numfn::RunNumberOps<false, false>;
    code.numRun = fn->runs[0];
    code.numFn = std::move(fn);
    code.numWrites = writes;
    code.numArrays = arrays;
    code.numTried = true;
    for (const CodeExpr& n : code.exprs)
        if (n.kind == CodeExpr::SelfCall)
            n.callMode = NumberCallSite(n, code) ? CodeExpr::NumberCall : CodeExpr::FrameCall;
}

bool NumberCallSite(const CodeExpr& n, const ProcCode& code) {
    if (!code.numFn || static_cast<uint32_t>(n.argCount) != code.params) return false;
    for (size_t i = 0; i < static_cast<size_t>(n.argCount); ++i) {
        const CodeExpr& a = *n.argp[i];
        if (a.byRef) {
            if (a.kind != CodeExpr::Slot && a.kind != CodeExpr::Name) return false;
            // A parameter the body assigns, bound to the caller's variable:
            // the call's own way.
            if (((code.numWrites >> i) & 1) != 0 && ((code.byVal >> i) & 1) == 0) return false;
        } else if (!numfn::PlainTree(a)) {
            return false;
        }
    }
    return true;
}

constinit thread_local FastR* tNumRegs = nullptr;

FastR* NewNumberStack() {
    numfn::tStack.reset(new numfn::Stack);
    tNumRegs = numfn::tStack->regs;
    return tNumRegs;
}

} // namespace vbscript
