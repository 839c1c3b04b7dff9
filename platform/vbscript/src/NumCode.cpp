// Number programs: an expression tree of number nodes, or a loop of number
// statements, flattened into register operations (NumCode.h).
#include "NumCode.h"

#include "LoopCode.h"

#include <vbrt/vbrt.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vbscript {

// One operation: d the register written, a and b the registers read; at a
// slot (Slot, Elem) or a name's index (Name, ElemName).
struct NumOp {
    enum Code : uint8_t {
        Slot, // d = the number in the frame's slot at
        Name, // d = the number in the variable of name at
        Elem, // d = the number in element a of the array in slot at
        ElemName, // the same for the array of name at
        Add,
        Sub,
        Mul,
        Div,
        Mod,
        IntDiv,
        // The built-ins of one number (d = the built-in of register a), while
        // their names mean the built-ins (NumProg::builtins).
        Sqr,
        Abs,
        Int,
        Fix,
        Sgn,
        CDbl,
        CLng,
        Round,
        Lt, // the comparisons end the program with their Boolean
        Gt,
        Le,
        Ge,
        Eq,
        Ne,
        Ret, // the program's value is register a
        // A region's (pc: the op of the statement each belongs to, which
        // runs as usual where the code cannot go on)
        SetSlot, // the frame's slot at = register a
        SetName, // the variable of name target at = register a
        SetElem, // element b of the array in slot at = register a
        BrLt, // to jump where the comparison holds
        BrGt,
        BrLe,
        BrGe,
        BrEq,
        BrNe,
        NotLt, // to jump where it does not (a NaN compares false both ways)
        NotGt,
        NotLe,
        NotGe,
        NotEq,
        NotNe,
        Jmp, // to jump
        // Loop at begun, its counter (the frame's slot jump2, the variable of
        // name target jump2) from register a to b, step the register at byte
        // offset jump: Integers or Longs only.
        ForInit,
        ForInitName,
        ForCheck, // loop at: to jump where its counter is past its end
        ForStep, // loop at stepped: to jump where past its end, else to jump2
        Exit // the region left for the op pc
    };
    // The code's label, once threaded; an operator's is that of the code
    // for the kinds of operands it met (Integers or Longs, Doubles, one of
    // each) while they stay so, its general one once they changed.
    mutable const void* lbl = nullptr;
    uint16_t d = 0, a = 0, b = 0; // the registers' byte offsets
    Code code = Ret;
    // Set once the operator's code is its general one for good.
    mutable bool general = false;
    int32_t at = 0;
    int32_t pc = 0;
    // The ops jumped to, as byte offsets from the first op (Finish), so
    // that a jump is one add.
    int32_t jump = 0, jump2 = 0;
};
static_assert(sizeof(NumOp) == 32, "an op is half a cache line");

// The last array of one dimension a region's run met, its bounds and its
// elements: nothing a region runs changes an array's shape or who holds it
// (a store over an array refuses), so one found stays so for the rest of
// the run. stores: its size where its elements may be stored in place, 0
// where it is shared with another variable (a store copies it first, as
// the usual code does).
struct LastArray {
    const Array* a = nullptr;
    Variant* data = nullptr;
    int64_t lb = 0;
    uint64_t size = 0;
    uint64_t stores = 0;
};

// The operations, the registers (the literals first, set once), and the
// names read with the variables they stand for, found again whenever the
// interpreter's bindStamp is not the one they were found at.
struct NumProg {
    std::vector<NumOp> ops;
    std::vector<const CodeExpr*> names;
    mutable std::vector<const Variant*> vars;
    // The names of the built-ins it computes, checked with the names.
    std::vector<IdentExpr*> builtins;
    mutable std::vector<FastR> regs;
    mutable uint64_t checked = 0;
    bool hasNames = false;
    mutable bool threaded = false;
    // A region's: the StoreName ops whose variables it writes, those
    // variables (found with the names), and the times it left its first op
    // to run as usual (none of it runs once that is too often).
    std::vector<const CodeOp*> targets;
    mutable std::vector<Variant*> wvars;
    // The names read (an array's with a "(" before it) and written, to see
    // that different names are different variables.
    std::vector<std::string> nameKeys, targetKeys;
    // The For statements of the loops it begins, by loop.
    std::vector<ForStmt*> fors;
    // A region's, for the time it runs.
    mutable LastArray last;
    mutable uint8_t misses = 0;
    // An expression's: its root node's own number path, which takes the
    // operands a program does not (a dictionary's item, say).
    CodeExpr::IntFn own = nullptr;
};

// Times an expression's program may give up before its node goes back to
// its own number path for good.
constexpr uint8_t kProgMisses = 64;

namespace {

constexpr size_t kRegs = 250;

// The op of comparison op among the six that start at first (Lt, Gt, Le,
// Ge, Eq, Ne in that order, as the comparisons and the branches are).
NumOp::Code Comparison(BinOp op, NumOp::Code first) {
    static_assert(NumOp::Ne - NumOp::Lt == 5 && NumOp::BrNe - NumOp::BrLt == 5 && NumOp::NotNe - NumOp::NotLt == 5);
    int k;
    switch (op) {
    case BinOp::Lt: k = 0; break;
    case BinOp::Gt: k = 1; break;
    case BinOp::Le: k = 2; break;
    case BinOp::Ge: k = 3; break;
    case BinOp::Eq: k = 4; break;
    default: k = 5; break;
    }
    return static_cast<NumOp::Code>(first + k);
}

// The name a Builtin node calls.
IdentExpr& BuiltinName(const CodeExpr& n) { return static_cast<IdentExpr&>(*static_cast<CallExpr&>(*n.tree).target); }

// The op of a built-in of one number, -1 for any other.
int UnaryCode(const std::string& lower) {
    static const std::pair<const char*, NumOp::Code> kNames[] = {
        {"sqr", NumOp::Sqr}, {"abs", NumOp::Abs},   {"int", NumOp::Int},   {"fix", NumOp::Fix},
        {"sgn", NumOp::Sgn}, {"cdbl", NumOp::CDbl}, {"clng", NumOp::CLng}, {"round", NumOp::Round}};
    for (auto& [name, code] : kNames)
        if (lower == name) return code;
    return -1;
}

// The reciprocal of the number f where dividing by f is multiplying by it
// exactly: f a power of two whose reciprocal is a Double of full precision;
// t 0 for any other f.
FastR ExactReciprocal(FastR f) {
    double y;
    if (f.t == vbDouble)
        std::memcpy(&y, &f.v, sizeof y);
    else if (f.t == vbInteger || f.t == vbLong)
        y = static_cast<double>(f.v);
    else
        return {0, 0};
    if (y == 0 || !std::isfinite(y)) return {0, 0};
    int e = 0;
    const double m = std::frexp(y, &e);
    if (std::fabs(m) != 0.5 || e < -1000 || e > 1000) return {0, 0};
    const double r = 1 / y;
    FastR out;
    std::memcpy(&out.v, &r, sizeof r);
    out.t = vbDouble;
    return out;
}

class Builder {
public:
    explicit Builder(NumProg& p) : p_(p) {}

    // The register of n's number, -1 where n cannot be computed here.
    int Reg(const CodeExpr& n) {
        switch (n.kind) {
        case CodeExpr::Lit:
            if (!n.ifn) return -1;
            return Literal({n.iv, n.it});
        case CodeExpr::Slot: {
            // The same variable read again gives the same number: nothing
            // a program runs writes a variable.
            for (auto& [slot, reg] : slotRegs_)
                if (slot == n.slot) return reg;
            int d = Emit(NumOp::Slot, n.slot, 0, 0);
            slotRegs_.emplace_back(n.slot, d);
            return d;
        }
        case CodeExpr::Name: {
            int k = NameIndex(n, false);
            for (auto& [name, reg] : nameRegs_)
                if (name == k) return reg;
            int d = Emit(NumOp::Name, k, 0, 0);
            nameRegs_.emplace_back(k, d);
            return d;
        }
        case CodeExpr::Elem:
        case CodeExpr::Call: {
            // An element of one index whose array is a local or a name
            // (a Call node with a number path is one of a name's array).
            if (!n.ifn || n.argCount != 1) return -1;
            int i = Reg(*n.argp[0]);
            if (i < 0) return -1;
            ++work_;
            const NumOp::Code c = n.kind == CodeExpr::Elem ? NumOp::Elem : NumOp::ElemName;
            const int32_t at = c == NumOp::Elem ? n.slot : NameIndex(n, true);
            return Computed(c, at, i, [&] { return Emit(c, at, i, 0); });
        }
        case CodeExpr::Builtin: {
            // A built-in of one number (its node's number path the one
            // NumBuiltinFor gave).
            if (!n.ifn || n.argCount != 1) return -1;
            IdentExpr& id = BuiltinName(n);
            int c = UnaryCode(id.lower);
            if (c < 0) return -1;
            int a = Reg(*n.argp[0]);
            if (a < 0) return -1;
            ++work_;
            p_.builtins.push_back(&id);
            return Computed(static_cast<NumOp::Code>(c), 0, a,
                            [&] { return Emit(static_cast<NumOp::Code>(c), 0, a, 0); });
        }
        case CodeExpr::Bin: {
            if (!n.ifn) return -1;
            NumOp::Code c;
            switch (n.op) {
            case BinOp::Add: c = NumOp::Add; break;
            case BinOp::Sub: c = NumOp::Sub; break;
            case BinOp::Mul: c = NumOp::Mul; break;
            case BinOp::Div: c = NumOp::Div; break;
            case BinOp::Mod: c = NumOp::Mod; break;
            case BinOp::IntDiv: c = NumOp::IntDiv; break;
            default: return -1; // a comparison only as the whole expression
            }
            int a = Reg(*n.pa);
            if (a < 0) return -1;
            int b;
            // A division by a power of two is the product by its reciprocal,
            // the same Double to the last bit, and a product is faster.
            if (FastR r; c == NumOp::Div && n.pb->kind == CodeExpr::Lit && n.pb->ifn &&
                (r = ExactReciprocal({n.pb->iv, n.pb->it})).t) {
                c = NumOp::Mul;
                b = Literal(r);
            } else {
                b = Reg(*n.pb);
                if (b < 0) return -1;
            }
            ++work_;
            return Computed(c, a, b, [&] { return Emit(c, 0, a, b); });
        }
        default: return -1;
        }
    }

    // The whole expression n: false where it has no program.
    bool Root(const CodeExpr& n) {
        if (n.kind == CodeExpr::Bin && n.op >= BinOp::Eq && n.op <= BinOp::Ge && n.ifn) {
            int a = Reg(*n.pa);
            if (a < 0) return false;
            int b = Reg(*n.pb);
            if (b < 0) return false;
            ++work_;
            Emit(Comparison(n.op, NumOp::Lt), 0, a, b);
        } else {
            int a = Reg(n);
            if (a < 0) return false;
            Emit(NumOp::Ret, 0, a, 0);
        }
        return Finish();
    }

    int work_ = 0; // operators and elements

    // The register of the literal f: the literals are the first registers,
    // each number once.
    int Literal(FastR f) {
        for (size_t i = 0; i < consts_.size(); ++i)
            if (consts_[i].v == f.v && consts_[i].t == f.t) return static_cast<int>(i);
        consts_.push_back(f);
        return static_cast<int>(consts_.size() - 1);
    }

    // The ops from start to end (a run of ops each of which it takes) as a
    // region; false where one is not taken after all.
    bool Region(const ProcCode& code, size_t start, size_t end) {
        std::vector<int32_t> entry(end - start, -1);
        std::vector<std::pair<size_t, int32_t>> jumps, jumps2; // op, the body's pc it goes to
        // The statements a jump of the region goes to. Where one may come
        // from a later op (a loop's) or from a loop's step, the numbers read
        // before it are not kept; where all its jumps come from ops before
        // it, those it keeps are the ones all of them (and the op before it,
        // where that goes on to it) kept.
        std::vector<bool> joins(end - start, false);
        joins[0] = true;
        auto join = [&](int32_t to) {
            if (to >= static_cast<int32_t>(start) && to < static_cast<int32_t>(end))
                joins[static_cast<size_t>(to) - start] = true;
        };
        for (size_t pc = start; pc < end; ++pc) {
            const CodeOp& op = code.ops[pc];
            if (!ForwardJump(op, pc)) join(op.target);
            if (op.kind == CodeOp::ForStep) {
                join(code.ops[static_cast<size_t>(op.target)].target);
                join(op.target + 1);
            }
        }
        params_ = code.params;
        incoming_.assign(end - start, {});
        start_ = start;
        end_ = end;
        for (size_t pc = start; pc < end; ++pc) {
            const CodeOp& op = code.ops[pc];
            entry[pc - start] = static_cast<int32_t>(p_.ops.size());
            pc_ = static_cast<int32_t>(pc);
            if (joins[pc - start]) {
                slotRegs_.clear();
                nameRegs_.clear();
                exprRegs_.clear();
            } else if (!incoming_[pc - start].empty()) {
                const CodeOp::Kind before = code.ops[pc - 1].kind;
                if (before != CodeOp::Jump && before != CodeOp::ForStep)
                    incoming_[pc - start].push_back({slotRegs_, nameRegs_, exprRegs_});
                Meet(incoming_[pc - start]);
            }
            if (!Statement(code, op, jumps, jumps2)) return false;
        }
        // Jumps within the region go to its ops, the others leave it.
        std::vector<std::pair<int32_t, int32_t>> exits; // pc, op
        auto to = [&](int32_t pc) {
            if (pc >= static_cast<int32_t>(start) && pc < static_cast<int32_t>(end))
                return entry[static_cast<size_t>(pc) - start];
            for (auto& [at, op] : exits)
                if (at == pc) return op;
            pc_ = pc;
            int32_t op = static_cast<int32_t>(p_.ops.size());
            Emit(NumOp::Exit, 0, 0, 0);
            exits.emplace_back(pc, op);
            return op;
        };
        to(static_cast<int32_t>(end));
        auto bytes = [](int32_t op) { return op * static_cast<int32_t>(sizeof(NumOp)); };
        for (auto& [op, pc] : jumps) p_.ops[op].jump = bytes(to(pc));
        for (auto& [op, pc] : jumps2) p_.ops[op].jump2 = bytes(to(pc));
        return Finish();
    }

private:
    int32_t pc_ = 0; // the op of the statement being built
    uint32_t params_ = 0;

    // The numbers kept (of slots, of names) where a jump goes.
    struct Kept {
        std::vector<std::pair<int32_t, int>> slots, names;
        std::vector<std::pair<int64_t, int>> exprs;
    };
    std::vector<std::vector<Kept>> incoming_; // by op of the region: those of the jumps to it
    size_t start_ = 0, end_ = 0;

    // Whether op (at pc) is a jump to an op after it, whose numbers kept
    // are those where it jumps.
    static bool ForwardJump(const CodeOp& op, size_t pc) {
        return (op.kind == CodeOp::JumpIf || op.kind == CodeOp::JumpIfNot || op.kind == CodeOp::Jump) &&
            op.target > static_cast<int32_t>(pc);
    }
    // A jump to target with the numbers kept now.
    void JumpsWith(int32_t target) {
        if (target < static_cast<int32_t>(start_) || target >= static_cast<int32_t>(end_)) return;
        incoming_[static_cast<size_t>(target) - start_].push_back({slotRegs_, nameRegs_, exprRegs_});
    }
    // The numbers kept those every one of ways kept in the same register.
    void Meet(const std::vector<Kept>& ways) {
        auto common = [&](auto Kept::*which) {
            auto all = ways[0].*which;
            for (size_t w = 1; w < ways.size(); ++w) {
                const auto& other = ways[w].*which;
                std::erase_if(all,
                              [&](const auto& e) { return std::find(other.begin(), other.end(), e) == other.end(); });
            }
            return all;
        };
        slotRegs_ = common(&Kept::slots);
        nameRegs_ = common(&Kept::names);
        exprRegs_ = common(&Kept::exprs);
    }

    // The register of op c of x and y computed before where it was (an
    // operator's or a built-in's result depends on its operands' registers
    // only; an element's on the elements too, which a store may change:
    // ElementsStored), else the one emit gives, kept for the ops after it.
    template <class F>
    int Computed(NumOp::Code c, int32_t x, int y, F emit) {
        const int64_t key = static_cast<int64_t>(c) << 56 | (static_cast<int64_t>(x) & 0xFFFFFFF) << 28 |
            (static_cast<int64_t>(y) & 0xFFFFFFF);
        for (auto& [k, reg] : exprRegs_)
            if (k == key) return reg;
        int d = emit();
        exprRegs_.emplace_back(key, d);
        return d;
    }
    // Elements read before a store that may change them are read again.
    void ElementsStored() {
        std::erase_if(exprRegs_, [](const std::pair<int64_t, int>& e) {
            const auto c = static_cast<NumOp::Code>(e.first >> 56);
            return c == NumOp::Elem || c == NumOp::ElemName;
        });
    }

    // The numbers kept in registers that a store may have changed: a slot
    // of the procedure's own (not a parameter) only by a store to it; a
    // parameter (which may be bound to another variable, an element
    // included) and a name (which may be bound to a parameter's variable,
    // in code run by Execute) by any other store but one to another name
    // (the region runs only where its names are distinct variables). The
    // variable stored keeps the register stored (reg, -1 for none).
    void Stored(int32_t slot, int reg = -1) {
        if (slot >= static_cast<int32_t>(params_)) {
            Keep(slotRegs_, slot, reg);
            return;
        }
        std::vector<std::pair<int32_t, int>> kept;
        for (auto& e : slotRegs_)
            if (e.first >= static_cast<int32_t>(params_)) kept.push_back(e);
        slotRegs_ = std::move(kept);
        nameRegs_.clear();
        ElementsStored();
        if (slot >= 0) Keep(slotRegs_, slot, reg);
    }
    void StoredName(const std::string& key, int reg) {
        std::vector<std::pair<int32_t, int>> kept;
        for (auto& e : slotRegs_)
            if (e.first >= static_cast<int32_t>(params_)) kept.push_back(e);
        slotRegs_ = std::move(kept);
        ElementsStored();
        for (size_t i = 0; i < nameKeys_.size(); ++i)
            if (nameKeys_[i] == key) {
                Keep(nameRegs_, static_cast<int32_t>(i), reg);
                return;
            }
    }
    static void Keep(std::vector<std::pair<int32_t, int>>& regs, int32_t at, int reg) {
        for (auto it = regs.begin(); it != regs.end(); ++it)
            if (it->first == at) {
                regs.erase(it);
                break;
            }
        if (reg >= 0) regs.emplace_back(at, reg);
    }

    bool Statement(const ProcCode& code, const CodeOp& op, std::vector<std::pair<size_t, int32_t>>& jumps,
                   std::vector<std::pair<size_t, int32_t>>& jumps2) {
        auto jumpTo = [&](int32_t target) {
            jumps.emplace_back(p_.ops.size() - 1, target);
            if (ForwardJump(op, static_cast<size_t>(pc_))) JumpsWith(target);
        };
        switch (op.kind) {
        case CodeOp::Store:
        case CodeOp::Copy:
        case CodeOp::StoreName: {
            int a = Reg(*op.px);
            if (a < 0) return false;
            if (op.kind == CodeOp::StoreName) {
                p_.targets.push_back(&op);
                const std::string& key = static_cast<IdentExpr&>(*static_cast<AssignStmt&>(*op.stmt).target).lower;
                p_.targetKeys.push_back(key);
                Emit(NumOp::SetName, static_cast<int32_t>(p_.targets.size() - 1), a, 0);
                StoredName(key, a);
            } else {
                Emit(NumOp::SetSlot, op.slot, a, 0);
                Stored(op.slot, a);
            }
            return true;
        }
        case CodeOp::StoreElem: {
            const CodeExpr& t = *op.pb;
            if (op.slot < 0 || t.argCount != 1 || static_cast<AssignStmt&>(*op.stmt).isSet) return false;
            int a = Reg(*op.px);
            if (a < 0) return false;
            int i = Reg(*t.argp[0]);
            if (i < 0) return false;
            Emit(NumOp::SetElem, op.slot, a, i);
            Stored(-1);
            return true;
        }
        case CodeOp::JumpIf:
        case CodeOp::JumpIfNot: {
            const CodeExpr& n = *op.px;
            if (n.kind != CodeExpr::Bin || n.op < BinOp::Eq || n.op > BinOp::Ge || !n.ifn) return false;
            int a = Reg(*n.pa);
            if (a < 0) return false;
            int b = Reg(*n.pb);
            if (b < 0) return false;
            Emit(Comparison(n.op, op.kind == CodeOp::JumpIf ? NumOp::BrLt : NumOp::NotLt), 0, a, b);
            jumpTo(op.target);
            return true;
        }
        case CodeOp::Jump:
            Emit(NumOp::Jmp, 0, 0, 0);
            jumpTo(op.target);
            return true;
        case CodeOp::ForInit: {
            const auto& ex = code.exprs;
            int a = Reg(ex[static_cast<size_t>(op.x)]);
            if (a < 0) return false;
            int b = Reg(ex[static_cast<size_t>(op.b)]);
            if (b < 0) return false;
            int c = op.c >= 0 ? Reg(ex[static_cast<size_t>(op.c)]) : Literal({1, vbInteger});
            if (c < 0) return false;
            if (p_.fors.size() <= static_cast<size_t>(op.loop)) p_.fors.resize(static_cast<size_t>(op.loop) + 1);
            p_.fors[static_cast<size_t>(op.loop)] = static_cast<ForStmt*>(op.stmt);
            if (op.slot >= 0) {
                Emit(NumOp::ForInit, op.loop, a, b, c);
                p_.ops.back().jump2 = op.slot;
                Stored(op.slot);
            } else {
                p_.targets.push_back(&op);
                const std::string& key = static_cast<IdentExpr&>(*static_cast<ForStmt&>(*op.stmt).var).lower;
                p_.targetKeys.push_back(key);
                Emit(NumOp::ForInitName, op.loop, a, b, c);
                p_.ops.back().jump2 = static_cast<int32_t>(p_.targets.size() - 1);
                StoredName(key, -1);
            }
            return true;
        }
        case CodeOp::ForCheck:
            Emit(NumOp::ForCheck, op.loop, 0, 0);
            jumpTo(op.target);
            return true;
        case CodeOp::ForStep: {
            const CodeOp& check = code.ops[static_cast<size_t>(op.target)];
            Emit(NumOp::ForStep, op.loop, 0, 0);
            slotRegs_.clear();
            nameRegs_.clear();
            exprRegs_.clear();
            jumpTo(check.target);
            jumps2.emplace_back(p_.ops.size() - 1, op.target + 1);
            return true;
        }
        default: return false;
        }
    }

    NumProg& p_;
    std::vector<FastR> consts_;
    std::vector<std::pair<int32_t, int>> slotRegs_, nameRegs_;
    std::vector<std::pair<int64_t, int>> exprRegs_; // the results of ops computed, by their ops and operands
    std::vector<std::string> nameKeys_;
    int temps_ = 0;

    // An op whose result is a register of its own, numbered from
    // kTempBase until all the literals are known (Finish).
    int Emit(NumOp::Code c, int32_t at, int a, int b, int third = -1) {
        NumOp op;
        op.code = c;
        op.at = at;
        op.pc = pc_;
        p_.ops.push_back(op);
        raw_.push_back({a, b, third});
        return kTempBase + temps_++;
    }

    int NameIndex(const CodeExpr& n, bool array) {
        const auto& id = n.kind == CodeExpr::Name
            ? static_cast<const IdentExpr&>(*n.tree)
            : static_cast<const IdentExpr&>(*static_cast<CallExpr*>(n.tree)->target);
        std::string key = (array ? "(" : "") + id.lower;
        for (size_t i = 0; i < nameKeys_.size(); ++i)
            if (nameKeys_[i] == key) return static_cast<int>(i);
        nameKeys_.push_back(key);
        p_.names.push_back(&n);
        return static_cast<int>(nameKeys_.size() - 1);
    }

    // The registers numbered: the literals, then one for each op's result.
    bool Finish() {
        const int base = static_cast<int>(consts_.size());
        if (static_cast<size_t>(base + temps_) > kRegs) return false;
        auto num = [&](int r) {
            return static_cast<uint16_t>((r >= kTempBase ? base + (r - kTempBase) : r) * sizeof(FastR));
        };
        for (size_t i = 0; i < p_.ops.size(); ++i) {
            NumOp& op = p_.ops[i];
            op.a = num(raw_[i][0]);
            op.b = num(raw_[i][1]);
            if (raw_[i][2] >= 0) op.jump = num(raw_[i][2]);
            op.d = num(kTempBase + static_cast<int>(i));
        }
        p_.regs = consts_;
        p_.regs.resize(static_cast<size_t>(base + temps_), FastR{0, 0});
        p_.vars.assign(p_.names.size(), nullptr);
        p_.wvars.assign(p_.targets.size(), nullptr);
        p_.hasNames = !p_.names.empty() || !p_.builtins.empty();
        p_.nameKeys = nameKeys_;
        return true;
    }

    static constexpr int kTempBase = 1 << 20;
    std::vector<std::array<int, 3>> raw_; // each op's a and b (and a ForInit's step)
};

// A Double in a FastR: its bits in v, type vbDouble.
[[gnu::always_inline]] inline FastR DoubleR(double d) {
    FastR r;
    std::memcpy(&r.v, &d, sizeof d);
    r.t = vbDouble;
    return r;
}
[[gnu::always_inline]] inline double DoubleOf(const FastR& r) {
    double d;
    std::memcpy(&d, &r.v, sizeof d);
    return d;
}
[[gnu::always_inline]] inline double AsDouble(const FastR& r) {
    return r.t == vbDouble ? DoubleOf(r) : static_cast<double>(r.v);
}

// Both Integer or Long (of the number types).
[[gnu::always_inline]] inline bool BothInt(const FastR& x, const FastR& y) {
    static_assert(vbInteger == 2 && vbLong == 3);
    return ((x.t | y.t) & ~1) == 2;
}
// Integer when both operands were Integer and it fits, else Long; false
// where it fits neither.
[[gnu::always_inline]] inline bool Fit(FastR& d, int64_t v, bool small) {
    const FastR f = FitInteger(v, small);
    if (!f.t) return false;
    d = f;
    return true;
}
[[gnu::always_inline]] inline bool PutDouble(FastR& d, double r) {
    if (!std::isfinite(r)) return false;
    d = DoubleR(r);
    return true;
}

// An index read as a number: an Integer or Long as it is, a Double rounded
// half to even.
[[gnu::always_inline]] inline int32_t IndexOf(const FastR& f) {
    if (f.t != vbDouble) return static_cast<int32_t>(f.v);
    return ToLong(Variant::Double(DoubleOf(f)));
}

// The number of element i of the array in var, false where var is no array
// of one dimension or the element no number (i out of its bounds is 9).
[[gnu::always_inline]] inline bool ElementNumber(const Variant& var, const FastR& i, FastR& d) {
    if (!var.IsArray()) return false;
    const Array& a = *var.array();
    if (a.count.size() != 1) return false;
    auto at = static_cast<uint64_t>(static_cast<int64_t>(IndexOf(i)) - a.lbound[0]);
    if (at >= static_cast<uint64_t>(a.count[0])) Raise(9);
    const Variant& e = a.data[static_cast<size_t>(at)];
    if (!IsNumberType(e.type())) return false;
    d = {e.currencyScaled(), static_cast<int32_t>(e.type())};
    return true;
}

// Whether the names of p's built-ins mean the built-ins (no procedure,
// variable or member of the name hides them).
[[gnu::always_inline]] inline bool BuiltinsHold(Interp& in, const NumProg& p) {
    for (IdentExpr* id : p.builtins)
        if (in.Resolve(*id) != NameKind::Builtin) return false;
    return true;
}

// The names' variables found: false where one is not a variable read
// without running code.
[[gnu::noinline]] bool Resolve(Interp& in, const NumProg& p) {
    if (!BuiltinsHold(in, p)) return false;
    for (size_t i = 0; i < p.names.size(); ++i) {
        const Variant* v = NameNodeVar(in, *p.names[i]);
        if (!v) return false;
        p.vars[i] = v;
    }
    p.checked = in.bindStamp;
    return true;
}

// The kinds of two operands an operator's code is chosen for.
// kIK: two Integers or Longs, the second a literal (whose type stays).
enum Kinds : uint8_t { kII, kDD, kID, kDI, kIK };
[[gnu::always_inline]] inline size_t KindsOf(const FastR& x, const FastR& y) {
    return x.t == vbDouble ? (y.t == vbDouble ? kDD : kDI) : (y.t == vbDouble ? kID : kII);
}
[[gnu::always_inline]] inline bool IntLike(const FastR& x) { return (x.t & ~1) == 2; }
[[gnu::always_inline]] inline bool IsIntLike(unsigned t) { return (t & ~1u) == 2; }

// Built-in c of the number x (of any type) as the built-in gives it: false
// where x is no Integer, Long or Double, or the result is one the built-in
// gives otherwise (an error, a Long out of range: it computes those).
template <int c>
[[gnu::always_inline]] inline bool Unary(const FastR& x, FastR& d) {
    if (!IsNumberType(x.t)) return false;
    const bool isInt = IntLike(x);
    switch (c) {
    case NumOp::Sqr: {
        double v = AsDouble(x);
        if (v < 0) return false; // 5
        d = DoubleR(std::sqrt(v));
        return true;
    }
    case NumOp::Abs:
        if (isInt) return Fit(d, x.v < 0 ? -x.v : x.v, x.t == vbInteger);
        d = DoubleR(std::fabs(DoubleOf(x)));
        return true;
    case NumOp::Int:
    case NumOp::Fix:
    case NumOp::Round:
        if (isInt) {
            d = x;
            return true;
        }
        d = DoubleR(c == NumOp::Int       ? std::floor(DoubleOf(x))
                        : c == NumOp::Fix ? std::trunc(DoubleOf(x))
                                          : vbrt::Round(DoubleOf(x), 0));
        return true;
    case NumOp::Sgn: {
        double v = AsDouble(x);
        d = {v > 0 ? 1 : v < 0 ? -1 : 0, vbInteger};
        return true;
    }
    case NumOp::CDbl: d = DoubleR(AsDouble(x)); return true;
    default: { // CLng
        if (isInt) {
            d = {x.v, vbLong};
            return true;
        }
        double v = DoubleOf(x);
        if (!(v > -2147483648.0 && v < 2147483647.0)) return false; // 6 beyond
        d = {ToLong(Variant::Double(v)), vbLong};
        return true;
    }
    }
}

// The same out of line, for the runs' ops (whose registers stay as they
// are without the built-ins' code among them).
template <int c>
[[gnu::noinline]] bool UnaryOp(const FastR& x, FastR& d) {
    return Unary<c>(x, d);
}

} // namespace

std::shared_ptr<NumProg> BuildNumProg(const CodeExpr& n) {
    auto p = std::make_shared<NumProg>();
    Builder b(*p);
    if (!b.Root(n) || b.work_ < 2) return nullptr;
    p->own = n.ifn;
    return p;
}

CodeExpr::IntFn NumProgMissed(const NumProg& p, bool& gaveUp) {
    if (p.misses < kProgMisses) ++p.misses;
    gaveUp = p.misses >= kProgMisses;
    return p.own;
}

namespace {

template <int c>
FastR BuiltinNumber(CodeRunner& r, const CodeExpr& n) {
    if (RunnerInterp(r).Resolve(BuiltinName(n)) != NameKind::Builtin) return {0, 0};
    const CodeExpr& a = *n.argp[0];
    FastR x = a.ifn(r, a), d{0, 0};
    if (!Unary<c>(x, d)) return {0, 0};
    return d;
}

} // namespace

CodeExpr::IntFn NumBuiltinFor(const CodeExpr& n) {
    if (n.argCount != 1 || !n.argp[0]->ifn) return nullptr;
    switch (UnaryCode(BuiltinName(n).lower)) {
    case NumOp::Sqr: return BuiltinNumber<NumOp::Sqr>;
    case NumOp::Abs: return BuiltinNumber<NumOp::Abs>;
    case NumOp::Int: return BuiltinNumber<NumOp::Int>;
    case NumOp::Fix: return BuiltinNumber<NumOp::Fix>;
    case NumOp::Sgn: return BuiltinNumber<NumOp::Sgn>;
    case NumOp::CDbl: return BuiltinNumber<NumOp::CDbl>;
    case NumOp::CLng: return BuiltinNumber<NumOp::CLng>;
    case NumOp::Round: return BuiltinNumber<NumOp::Round>;
    default: return nullptr;
    }
}

namespace {

// Whether a region takes op (its expressions as they are compiled).
bool InRegion(const CodeOp& op) {
    switch (op.kind) {
    case CodeOp::Store:
    case CodeOp::Copy:
    case CodeOp::StoreName:
    case CodeOp::StoreElem:
    case CodeOp::JumpIf:
    case CodeOp::JumpIfNot:
    case CodeOp::Jump:
    case CodeOp::ForInit:
    case CodeOp::ForCheck:
    case CodeOp::ForStep: return true;
    default: return false;
    }
}

} // namespace

void BuildRegions(ProcCode& code) {
    const size_t n = code.ops.size();
    size_t at = 0;
    while (at < n) {
        if (!InRegion(code.ops[at])) {
            ++at;
            continue;
        }
        // The longest run of ops each of which a region takes, cut where
        // a statement's expression is not one it computes.
        size_t end = at;
        for (; end < n && InRegion(code.ops[end]); ++end) {
            NumProg one;
            Builder b(one);
            if (!b.Region(code, end, end + 1)) break;
        }
        // Only a run with a loop of its own (a jump back into it) gains: a
        // region starts at each op jumped back to, where a loop comes back
        // into it (the ops before run once), the first for the outermost
        // loop, the others for loops within it, which the usual ops reach
        // where the outer region left off.
        std::vector<size_t> heads;
        for (size_t i = at; i < end; ++i) {
            const CodeOp& op = code.ops[i];
            int32_t to = op.kind == CodeOp::ForStep ? op.target : op.kind == CodeOp::Jump ? op.target : -1;
            if (to >= static_cast<int32_t>(at) && to <= static_cast<int32_t>(i))
                heads.push_back(static_cast<size_t>(to));
        }
        std::sort(heads.begin(), heads.end());
        heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
        for (size_t head : heads) {
            auto p = std::make_shared<NumProg>();
            Builder b(*p);
            if (!b.Region(code, head, end)) continue;
            CodeOp& op = code.ops[head];
            op.orig = op.kind;
            op.kind = CodeOp::Region;
            code.regions.emplace_back(static_cast<int32_t>(head), p.get());
            // A step of the loop whose check starts the region goes on with
            // the region (which checks again) where the body left it.
            for (CodeOp& o : code.ops)
                if (o.kind == CodeOp::ForStep && o.target == static_cast<int32_t>(head)) o.alt = o.target;
            code.progs.push_back(std::move(p));
        }
        at = end > at ? end : at + 1;
    }
}

// (Each op ends in its own jump to the next, which the processor predicts
// op by op: GCC is told not to merge those ends into one.)
#if defined(__GNUC__) && !defined(__clang__)
#define VB_NUM_OWN_JUMPS [[gnu::optimize("no-crossjumping", "no-gcse")]]
#else
#define VB_NUM_OWN_JUMPS
#endif

// The ops' code, expanded in RunNumProg (op, R, kQuick are its own).
#define VB_NUM_NEXT goto*(++op)->lbl
#define VB_NUM_REG(off) (*reinterpret_cast<FastR*>(R + (off)))
#define VB_NUM_X const FastR& x = VB_NUM_REG(op->a)
#define VB_NUM_Y const FastR& y = VB_NUM_REG(op->b)
#define VB_NUM_D FastR& d = VB_NUM_REG(op->d)
// An operator's code kept for the kinds its operands were.
#define VB_NUM_QUICKEN_IN(code, Q)                                                                                     \
    if (!op->general) {                                                                                                \
        size_t k = KindsOf(x, y);                                                                                      \
        if (k == kII && LiteralRegister(p, op->b) && Q[code][kIK]) k = kIK;                                            \
        if (const void* q = Q[code][k]) op->lbl = q;                                                                   \
    }
#define VB_NUM_QUICKEN(code) VB_NUM_QUICKEN_IN(code, kQuick)
// Whether register reg (a byte offset) of p is a literal's: those come
// first, then one for each op's result.
[[gnu::always_inline]] inline bool LiteralRegister(const NumProg& p, uint16_t reg) {
    return reg / sizeof(FastR) < p.regs.size() - p.ops.size();
}
// The code for operands of other kinds than those it was kept for: the
// general code from now on.
#define VB_NUM_GUARD(cond, to)                                                                                         \
    if (!(cond)) {                                                                                                     \
        op->general = true;                                                                                            \
        op->lbl = &&to;                                                                                                \
        goto to;                                                                                                       \
    }
// name: the general code; name_ii, _dd, _id, _di those for two Integers or
// Longs, two Doubles, an Integer or Long with a Double, a Double with one.
// INT (an Integer or Long result in d, or VB_NUM_FAIL) and DBL (a Double
// of xd and yd in r) are the operator's.
#define VB_NUM_ARITH_AS(name, code, INT, DBL, S, END, Q)                                                               \
    name##S : {                                                                                                        \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        if (!IsNumberType(x.t) || !IsNumberType(y.t)) VB_NUM_FAIL;                                                     \
        VB_NUM_QUICKEN_IN(code, Q)                                                                                     \
        if (IntLike(x) && IntLike(y)) {                                                                                \
            INT;                                                                                                       \
        } else {                                                                                                       \
            double xd = AsDouble(x), yd = AsDouble(y), r;                                                              \
            DBL;                                                                                                       \
            if (!PutDouble(d, r)) VB_NUM_FAIL;                                                                         \
        }                                                                                                              \
        END;                                                                                                           \
    }                                                                                                                  \
    name##_ii##S : {                                                                                                   \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        VB_NUM_GUARD(IntLike(x) && IntLike(y), name##S)                                                                \
        INT;                                                                                                           \
        END;                                                                                                           \
    }                                                                                                                  \
    name##_ik##S : {                                                                                                   \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        VB_NUM_GUARD(IntLike(x), name##S)                                                                              \
        INT;                                                                                                           \
        END;                                                                                                           \
    }                                                                                                                  \
    name##_dd##S : {                                                                                                   \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        VB_NUM_GUARD(x.t == vbDouble && y.t == vbDouble, name##S)                                                      \
        double xd = DoubleOf(x), yd = DoubleOf(y), r;                                                                  \
        DBL;                                                                                                           \
        if (!PutDouble(d, r)) VB_NUM_FAIL;                                                                             \
        END;                                                                                                           \
    }                                                                                                                  \
    name##_id##S : {                                                                                                   \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        VB_NUM_GUARD(IntLike(x) && y.t == vbDouble, name##S)                                                           \
        double xd = static_cast<double>(x.v), yd = DoubleOf(y), r;                                                     \
        DBL;                                                                                                           \
        if (!PutDouble(d, r)) VB_NUM_FAIL;                                                                             \
        END;                                                                                                           \
    }                                                                                                                  \
    name##_di##S : {                                                                                                   \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        VB_NUM_GUARD(x.t == vbDouble && IntLike(y), name##S)                                                           \
        double xd = DoubleOf(x), yd = static_cast<double>(y.v), r;                                                     \
        DBL;                                                                                                           \
        if (!PutDouble(d, r)) VB_NUM_FAIL;                                                                             \
        END;                                                                                                           \
    }
#define VB_NUM_ARITH(name, code, INT, DBL) VB_NUM_ARITH_AS(name, code, INT, DBL, , VB_NUM_NEXT, kQuick)
// The same for the operators of Integers and Longs only (a Double takes
// the general rules).
#define VB_NUM_INT_ONLY(name, code, INT)                                                                               \
    name : {                                                                                                           \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_D;                                                                                                      \
        if (!IntLike(x) || !IntLike(y)) VB_NUM_FAIL;                                                                   \
        INT;                                                                                                           \
        VB_NUM_NEXT;                                                                                                   \
    }
// A comparison ends the program.
#define VB_NUM_COMPARE(name, code, cmp)                                                                                \
    name : {                                                                                                           \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_QUICKEN(code)                                                                                           \
        if (IntLike(x) && IntLike(y)) return {x.v cmp y.v, vbBoolean};                                                 \
        return {AsDouble(x) cmp AsDouble(y), vbBoolean};                                                               \
    }                                                                                                                  \
    name##_ii : {                                                                                                      \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_GUARD(IntLike(x) && IntLike(y), name)                                                                   \
        return {x.v cmp y.v, vbBoolean};                                                                               \
    }                                                                                                                  \
    name##_dd : {                                                                                                      \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_GUARD(x.t == vbDouble && y.t == vbDouble, name)                                                         \
        return {DoubleOf(x) cmp DoubleOf(y), vbBoolean};                                                               \
    }
#define VB_NUM_SMALL ((x.t | y.t) == vbInteger)
// clang-format off
#define VB_NUM_LABELS4(name) &&name##_ii, &&name##_dd, &&name##_id, &&name##_di, &&name##_ik
#define VB_NUM_LABELS4S(name, S) &&name##_ii##S, &&name##_dd##S, &&name##_id##S, &&name##_di##S, &&name##_ik##S
#define VB_NUM_LABELS2(name) &&name##_ii, &&name##_dd, nullptr, nullptr, nullptr
#define VB_NUM_LABELS3(name) &&name##_ii, &&name##_dd, nullptr, nullptr, &&name##_ik
// clang-format on

// The operators, the same in both runs.
// clang-format off
#define VB_NUM_ARITH_OPS \
    VB_NUM_ARITH(add, NumOp::Add, if (!Fit(d, x.v + y.v, VB_NUM_SMALL)) VB_NUM_FAIL, r = xd + yd) \
    VB_NUM_ARITH(sub, NumOp::Sub, if (!Fit(d, x.v - y.v, VB_NUM_SMALL)) VB_NUM_FAIL, r = xd - yd) \
    VB_NUM_ARITH(mul, NumOp::Mul, if (!Fit(d, x.v * y.v, VB_NUM_SMALL)) VB_NUM_FAIL, r = xd * yd) \
    VB_NUM_ARITH(div, NumOp::Div, if (y.v == 0) VB_NUM_FAIL; \
                 d = DoubleR(static_cast<double>(x.v) / static_cast<double>(y.v)), if (yd == 0) VB_NUM_FAIL; \
                 r = xd / yd) \
    VB_NUM_INT_ONLY( \
        mod, NumOp::Mod, if (y.v == 0) VB_NUM_FAIL; \
        if (!Fit(d, y.v == -1 ? 0 : static_cast<int32_t>(x.v) % static_cast<int32_t>(y.v), VB_NUM_SMALL)) VB_NUM_FAIL) \
    VB_NUM_INT_ONLY(idiv, NumOp::IntDiv, if (y.v == 0) VB_NUM_FAIL; \
                    if (!Fit(d, y.v == -1 ? -x.v : static_cast<int32_t>(x.v) / static_cast<int32_t>(y.v), \
                             VB_NUM_SMALL)) VB_NUM_FAIL)
// clang-format on

// A region's operators whose result the next op stores in a variable (a
// slot, S _set; a name, S _setName): the store done by the operator's code
// (the op after it not run), as the store's code does it.
// clang-format off
#define VB_NUM_STORED_OPS(S, END, Q) \
    VB_NUM_ARITH_AS(add, NumOp::Add, if (!Fit(d, x.v + y.v, VB_NUM_SMALL)) VB_NUM_FAIL, r = xd + yd, S, END, Q) \
    VB_NUM_ARITH_AS(sub, NumOp::Sub, if (!Fit(d, x.v - y.v, VB_NUM_SMALL)) VB_NUM_FAIL, r = xd - yd, S, END, Q) \
    VB_NUM_ARITH_AS(mul, NumOp::Mul, if (!Fit(d, x.v * y.v, VB_NUM_SMALL)) VB_NUM_FAIL, r = xd * yd, S, END, Q) \
    VB_NUM_ARITH_AS(div, NumOp::Div, if (y.v == 0) VB_NUM_FAIL; \
                    d = DoubleR(static_cast<double>(x.v) / static_cast<double>(y.v)), if (yd == 0) VB_NUM_FAIL; \
                    r = xd / yd, S, END, Q)
// clang-format on
#define VB_NUM_STORE_INTO(var)                                                                                         \
    do {                                                                                                               \
        Variant& dst = var;                                                                                            \
        if (Held(dst)) VB_NUM_FAIL;                                                                                    \
        dst = ValueOf(VB_NUM_REG(op->d));                                                                              \
        op += 2;                                                                                                       \
        goto * op->lbl;                                                                                                \
    } while (0)
#define VB_NUM_STORED_SLOT VB_NUM_STORE_INTO(*slots[op[1].at])
#define VB_NUM_STORED_NAME VB_NUM_STORE_INTO(*W[op[1].at])

// The built-ins of one number, the same in both runs.
#define VB_NUM_UNARY(name, code)                                                                                       \
    name:                                                                                                              \
    if (!UnaryOp<code>(VB_NUM_REG(op->a), VB_NUM_REG(op->d))) VB_NUM_FAIL;                                             \
    VB_NUM_NEXT;
// Sqr and Abs of a Double (the commonest case) computed in place, any other
// operand out of line.
#define VB_NUM_UNARY_DOUBLE(name, code, ok, f)                                                                         \
    name : {                                                                                                           \
        const FastR& x = VB_NUM_REG(op->a);                                                                            \
        if (x.t == vbDouble && (ok)) {                                                                                 \
            VB_NUM_REG(op->d) = DoubleR(f(DoubleOf(x)));                                                               \
            VB_NUM_NEXT;                                                                                               \
        }                                                                                                              \
        if (!UnaryOp<code>(x, VB_NUM_REG(op->d))) VB_NUM_FAIL;                                                         \
        VB_NUM_NEXT;                                                                                                   \
    }
#define VB_NUM_UNARY_OPS                                                                                               \
    VB_NUM_UNARY_DOUBLE(sqr, NumOp::Sqr, DoubleOf(x) >= 0, std::sqrt)                                                  \
    VB_NUM_UNARY_DOUBLE(abs, NumOp::Abs, true, std::fabs)                                                              \
    VB_NUM_UNARY(intOf, NumOp::Int)                                                                                    \
    VB_NUM_UNARY(fix, NumOp::Fix)                                                                                      \
    VB_NUM_UNARY(sgn, NumOp::Sgn)                                                                                      \
    VB_NUM_UNARY(cdbl, NumOp::CDbl)                                                                                    \
    VB_NUM_UNARY(clng, NumOp::CLng)                                                                                    \
    VB_NUM_UNARY(round, NumOp::Round)
#define VB_NUM_UNARY_LABELS &&sqr, &&abs, &&intOf, &&fix, &&sgn, &&cdbl, &&clng, &&round

#define VB_NUM_FAIL return kNone
VB_NUM_OWN_JUMPS FastR RunNumProg(Interp& in, Variant* const* slots, const NumProg& p) {
    static const void* const kLabels[] = {
        &&slot, &&name, &&elem, &&elemName, &&add, &&sub, &&mul, &&div, &&mod, &&idiv, VB_NUM_UNARY_LABELS,
        &&lt,   &&gt,   &&le,   &&ge,       &&eq,  &&ne,  &&ret};
    static_assert(sizeof kLabels / sizeof kLabels[0] == NumOp::Ret + 1);
    static const void* const kQuick[][5] = {{},
                                            {},
                                            {},
                                            {},
                                            {VB_NUM_LABELS4(add)},
                                            {VB_NUM_LABELS4(sub)},
                                            {VB_NUM_LABELS4(mul)},
                                            {VB_NUM_LABELS4(div)},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {VB_NUM_LABELS2(lt)},
                                            {VB_NUM_LABELS2(gt)},
                                            {VB_NUM_LABELS2(le)},
                                            {VB_NUM_LABELS2(ge)},
                                            {VB_NUM_LABELS2(eq)},
                                            {VB_NUM_LABELS2(ne)},
                                            {}};
    if (!p.threaded) {
        for (const NumOp& o : p.ops) o.lbl = kLabels[o.code];
        p.threaded = true;
    }
    if (p.hasNames && p.checked != in.bindStamp && !Resolve(in, p)) return {0, 0};
    char* R = reinterpret_cast<char*>(p.regs.data());
    const Variant* const* V = p.vars.data();
    const NumOp* op = p.ops.data();
    constexpr FastR kNone{0, 0};
    goto * op->lbl;
slot : {
    const Variant& v = *slots[op->at];
    if (!IsNumberType(v.type())) VB_NUM_FAIL;
    VB_NUM_REG(op->d) = {v.currencyScaled(), static_cast<int32_t>(v.type())};
    VB_NUM_NEXT;
}
name : {
    const Variant& v = *V[op->at];
    if (!IsNumberType(v.type())) VB_NUM_FAIL;
    VB_NUM_REG(op->d) = {v.currencyScaled(), static_cast<int32_t>(v.type())};
    VB_NUM_NEXT;
}
elem:
    if (!ElementNumber(*slots[op->at], VB_NUM_REG(op->a), VB_NUM_REG(op->d))) VB_NUM_FAIL;
    VB_NUM_NEXT;
elemName:
    if (!ElementNumber(*V[op->at], VB_NUM_REG(op->a), VB_NUM_REG(op->d))) VB_NUM_FAIL;
    VB_NUM_NEXT;
    VB_NUM_ARITH_OPS
    VB_NUM_UNARY_OPS
    VB_NUM_COMPARE(lt, NumOp::Lt, <)
    VB_NUM_COMPARE(gt, NumOp::Gt, >)
    VB_NUM_COMPARE(le, NumOp::Le, <=)
    VB_NUM_COMPARE(ge, NumOp::Ge, >=)
    VB_NUM_COMPARE(eq, NumOp::Eq, ==)
    VB_NUM_COMPARE(ne, NumOp::Ne, !=)
ret:
    return VB_NUM_REG(op->a);
}
#undef VB_NUM_FAIL

namespace {

// Whether var holds an array of one dimension, last then that array.
[[gnu::always_inline]] inline bool ArrayIn(const Variant& var, LastArray& last) {
    if (!var.IsArray()) return false;
    const Array* a = var.array();
    if (a == last.a) return true;
    if (a->count.size() != 1) return false;
    const auto size = static_cast<uint64_t>(a->count[0]);
    last = {a, const_cast<Variant*>(a->data.data()), a->lbound[0], size, a->refs - a->pins > 1 ? 0 : size};
    return true;
}

// Element i of the array in var (its word and type, of any type), false
// where var is no array of one dimension or i no Integer or Long within its
// bounds (which the statement run as usual takes).
[[gnu::always_inline]] inline bool RegionElement(const Variant& var, const FastR& i, FastR& d, LastArray& last) {
    if (!IntLike(i) || !ArrayIn(var, last)) return false;
    auto at = static_cast<uint64_t>(i.v - last.lb);
    if (at >= last.size) return false;
    const Variant& e = last.data[static_cast<size_t>(at)];
    d = {e.currencyScaled(), static_cast<int32_t>(e.type())};
    return true;
}

// Whether register reg (a byte offset) of region p holds a number however
// the run goes: a literal's, or the result of an operator (which gives
// none but numbers), as against a load's (of any type).
bool NumberRegister(const NumProg& p, uint16_t reg) {
    const size_t k = reg / sizeof(FastR);
    if (LiteralRegister(p, reg)) return IsNumberType(p.regs[k].t);
    const NumOp::Code c = p.ops[k - (p.regs.size() - p.ops.size())].code;
    return c >= NumOp::Add && c <= NumOp::Round;
}

// Whether op is an operator whose result next, of the same statement (so
// that no jump goes to next), stores in a slot or a name.
bool StoresResult(const NumOp& op, const NumOp& next) {
    return op.code >= NumOp::Add && op.code <= NumOp::Div &&
        (next.code == NumOp::SetSlot || next.code == NumOp::SetName) && next.pc == op.pc && next.a == op.d;
}

// Whether a variable holds a value whose end may run code or free storage.
// (The types below vbString, the numbers, Empty and Null, are the common
// case and take one comparison.)
[[gnu::always_inline]] inline bool Held(const Variant& v) {
    static_assert(vbEmpty < vbString && vbDate < vbString && vbObject > vbString && vbArray > vbString);
    return v.type() >= vbString && (v.IsString() || v.IsObject() || v.IsArray());
}

[[gnu::always_inline]] inline Variant ValueOf(const FastR& f) {
    return Variant::OfWord(static_cast<VarType>(f.t), f.v);
}

// A ForInit op's loop begun as the usual one begins a loop of Integers
// and Longs, counter var: false where a bound is of another type, var
// holds a value whose end is not plain, or the usual start may run the
// loop as compiled code (the statement then runs as usual).
[[gnu::always_inline]] inline bool BeginLoop(const NumProg& p, LoopState& s, Variant& var, const char* R,
                                             const NumOp& op) {
    const FastR& from = *reinterpret_cast<const FastR*>(R + op.a);
    const FastR& to = *reinterpret_cast<const FastR*>(R + op.b);
    const FastR& step = *reinterpret_cast<const FastR*>(R + op.jump);
    if (!IntLike(from) || !IntLike(to) || !IntLike(step) || Held(var)) return false;
    if (CompiledMayRun(*p.fors[static_cast<size_t>(op.at)], from.v, to.v, step.v)) return false;
    s.end = ValueOf(to);
    s.inc = ValueOf(step);
    s.var = &var;
    var = ValueOf(from);
    s.isInt = true;
    s.hi = to.v;
    s.st = step.v;
    s.wide = from.t == vbLong || to.t == vbLong || step.t == vbLong;
    return true;
}

// Whether the names p reads and writes that differ are different variables
// (two names may mean one where code run by Execute names a parameter bound
// to another variable), as the numbers it keeps from one statement to the
// next take them.
bool DistinctNames(const NumProg& p) {
    std::vector<std::pair<const Variant*, const std::string*>> seen;
    auto add = [&](const Variant* v, const std::string& key) {
        const char* k = key.c_str() + (key[0] == '(' ? 1 : 0);
        for (auto& [var, name] : seen) {
            const char* n = name->c_str() + ((*name)[0] == '(' ? 1 : 0);
            if ((var == v) != (std::strcmp(k, n) == 0)) return false;
        }
        seen.emplace_back(v, &key);
        return true;
    };
    for (size_t i = 0; i < p.vars.size(); ++i)
        if (!add(p.vars[i], p.nameKeys[i])) return false;
    for (size_t i = 0; i < p.wvars.size(); ++i)
        if (!add(p.wvars[i], p.targetKeys[i])) return false;
    return true;
}

// The variables a region reads and writes found (false where one is not a
// plain variable), kept until the bindStamp changes.
[[gnu::noinline]] bool ResolveRegion(CodeRunner& r, Interp& in, const NumProg& p) {
    if (!BuiltinsHold(in, p)) return false;
    for (size_t i = 0; i < p.names.size(); ++i) {
        const Variant* v = NameNodeVar(in, *p.names[i]);
        if (!v) return false;
        p.vars[i] = v;
    }
    for (size_t i = 0; i < p.targets.size(); ++i) {
        const CodeOp& op = *p.targets[i];
        const CodeOp::Kind k = op.kind == CodeOp::Region ? op.orig : op.kind;
        Variant* v = k == CodeOp::ForInit ? ForCounterTarget(r, op) : StoreNameTarget(r, op);
        if (!v) return false;
        p.wvars[i] = v;
    }
    if (!p.targets.empty() && !DistinctNames(p)) return false;
    p.checked = in.bindStamp;
    return true;
}

} // namespace

#define VB_NUM_FAIL goto fail
#define VB_NUM_GO(to)                                                                                                  \
    do {                                                                                                               \
        op = reinterpret_cast<const NumOp*>(reinterpret_cast<const char*>(base) + (to));                               \
        goto * op->lbl;                                                                                                \
    } while (0)
// A comparison that jumps where it is sense (true for the Br ops, false
// for the Not ones).
#define VB_NUM_BRANCH(name, code, cmp, sense)                                                                          \
    name : {                                                                                                           \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        if (!IsNumberType(x.t) || !IsNumberType(y.t)) VB_NUM_FAIL;                                                     \
        VB_NUM_QUICKEN(code)                                                                                           \
        bool c = IntLike(x) && IntLike(y) ? x.v cmp y.v : AsDouble(x) cmp AsDouble(y);                                 \
        if (c == sense) VB_NUM_GO(op->jump);                                                                           \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    name##_ii : {                                                                                                      \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_GUARD(IntLike(x) && IntLike(y), name)                                                                   \
        if ((x.v cmp y.v) == sense) VB_NUM_GO(op->jump);                                                               \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    name##_ik : {                                                                                                      \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_GUARD(IntLike(x), name)                                                                                 \
        if ((x.v cmp y.v) == sense) VB_NUM_GO(op->jump);                                                               \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    name##_dd : {                                                                                                      \
        VB_NUM_X;                                                                                                      \
        VB_NUM_Y;                                                                                                      \
        VB_NUM_GUARD(x.t == vbDouble && y.t == vbDouble, name)                                                         \
        if ((DoubleOf(x) cmp DoubleOf(y)) == sense) VB_NUM_GO(op->jump);                                               \
        VB_NUM_NEXT;                                                                                                   \
    }

// The loads and stores of a region, in kCopies copies each: the ops of one
// code take them in turn, so that each copy's jump to the next op goes to
// fewer places than one jump for all would.
constexpr int kCopies = 4;
#define VB_NUM_STORES(n, CHECK)                                                                                        \
    set##n : {                                                                                                         \
        Variant& dst = *slots[op->at];                                                                                 \
        if (Held(dst) CHECK) VB_NUM_FAIL;                                                                              \
        dst = ValueOf(VB_NUM_REG(op->a));                                                                              \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    setName##n : {                                                                                                     \
        Variant& dst = *W[op->at];                                                                                     \
        if (Held(dst) CHECK) VB_NUM_FAIL;                                                                              \
        dst = ValueOf(VB_NUM_REG(op->a));                                                                              \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    setElem##n : {                                                                                                     \
        /* An array shared with another variable is copied first: as usual. */                                         \
        Variant& var = *slots[op->at];                                                                                 \
        const FastR& i = VB_NUM_REG(op->b);                                                                            \
        if (!IntLike(i) || !ArrayIn(var, last)) VB_NUM_FAIL;                                                           \
        auto at = static_cast<uint64_t>(i.v - last.lb);                                                                \
        if (at >= last.stores) VB_NUM_FAIL;                                                                            \
        Variant& dst = last.data[static_cast<size_t>(at)];                                                             \
        if (Held(dst) CHECK) VB_NUM_FAIL;                                                                              \
        dst = ValueOf(VB_NUM_REG(op->a));                                                                              \
        VB_NUM_NEXT;                                                                                                   \
    }
// A store's value is checked to be a number unless its register is one
// whatever the run (a literal's, an operator's: NumberRegister).
#define VB_NUM_CHECKED || !IsNumberType(VB_NUM_REG(op->a).t)
#define VB_NUM_STORE_COPIES(n) VB_NUM_STORES(n, VB_NUM_CHECKED) VB_NUM_STORES(n##k, )
#define VB_NUM_MOVE_LABELS(n)                                                                                          \
    {                                                                                                                  \
        &&slot##n, &&name##n, &&elem##n, &&elemName##n, &&set##n, &&setName##n, &&setElem##n, &&set##n##k,             \
            &&setName##n##k, &&setElem##n##k                                                                           \
    }
#define VB_NUM_MOVES(n)                                                                                                \
    slot##n : {                                                                                                        \
        const Variant& v = *slots[op->at];                                                                             \
        VB_NUM_REG(op->d) = {v.currencyScaled(), static_cast<int32_t>(v.type())};                                      \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    name##n : {                                                                                                        \
        const Variant& v = *V[op->at];                                                                                 \
        VB_NUM_REG(op->d) = {v.currencyScaled(), static_cast<int32_t>(v.type())};                                      \
        VB_NUM_NEXT;                                                                                                   \
    }                                                                                                                  \
    elem##n : if (!RegionElement(*slots[op->at], VB_NUM_REG(op->a), VB_NUM_REG(op->d), last)) VB_NUM_FAIL;             \
    VB_NUM_NEXT;                                                                                                       \
    elemName##n : if (!RegionElement(*V[op->at], VB_NUM_REG(op->a), VB_NUM_REG(op->d), last)) VB_NUM_FAIL;             \
    VB_NUM_NEXT;                                                                                                       \
    VB_NUM_STORE_COPIES(n)

constexpr uint8_t kRegionMisses = 64;

bool RegionGaveUp(const NumProg& p) { return p.misses >= kRegionMisses; }

VB_NUM_OWN_JUMPS size_t RunRegion(CodeRunner& r, Interp& in, Variant* const* slots, LoopState* loops, const NumProg& p,
                                  size_t pc) {
    static const void* const kLabels[] = {&&slot0,
                                          &&name0,
                                          &&elem0,
                                          &&elemName0,
                                          &&add,
                                          &&sub,
                                          &&mul,
                                          &&div,
                                          &&mod,
                                          &&idiv,
                                          VB_NUM_UNARY_LABELS,
                                          &&fail,
                                          &&fail,
                                          &&fail,
                                          &&fail,
                                          &&fail,
                                          &&fail,
                                          &&fail,
                                          &&set0,
                                          &&setName0,
                                          &&setElem0,
                                          &&brlt,
                                          &&brgt,
                                          &&brle,
                                          &&brge,
                                          &&breq,
                                          &&brne,
                                          &&notlt,
                                          &&notgt,
                                          &&notle,
                                          &&notge,
                                          &&noteq,
                                          &&notne,
                                          &&jmp,
                                          &&forInit,
                                          &&forInitName,
                                          &&forCheck,
                                          &&forStep,
                                          &&exit};
    static const void* const kQuick[][5] = {{},
                                            {},
                                            {},
                                            {},
                                            {VB_NUM_LABELS4(add)},
                                            {VB_NUM_LABELS4(sub)},
                                            {VB_NUM_LABELS4(mul)},
                                            {VB_NUM_LABELS4(div)},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {VB_NUM_LABELS3(brlt)},
                                            {VB_NUM_LABELS3(brgt)},
                                            {VB_NUM_LABELS3(brle)},
                                            {VB_NUM_LABELS3(brge)},
                                            {VB_NUM_LABELS3(breq)},
                                            {VB_NUM_LABELS3(brne)},
                                            {VB_NUM_LABELS3(notlt)},
                                            {VB_NUM_LABELS3(notgt)},
                                            {VB_NUM_LABELS3(notle)},
                                            {VB_NUM_LABELS3(notge)},
                                            {VB_NUM_LABELS3(noteq)},
                                            {VB_NUM_LABELS3(notne)},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {}};
    static_assert(sizeof kLabels / sizeof kLabels[0] == NumOp::Exit + 1);
    static_assert(sizeof kQuick / sizeof kQuick[0] == NumOp::Exit + 1);
    // The operators whose result the next op stores, by the store's kind.
    static const void* const kStoredLabels[2][4] = {{&&add_set, &&sub_set, &&mul_set, &&div_set},
                                                    {&&add_setName, &&sub_setName, &&mul_setName, &&div_setName}};
    static const void* const kQuickSet[][5] = {{},
                                               {},
                                               {},
                                               {},
                                               {VB_NUM_LABELS4S(add, _set)},
                                               {VB_NUM_LABELS4S(sub, _set)},
                                               {VB_NUM_LABELS4S(mul, _set)},
                                               {VB_NUM_LABELS4S(div, _set)}};
    static const void* const kQuickSetName[][5] = {{},
                                                   {},
                                                   {},
                                                   {},
                                                   {VB_NUM_LABELS4S(add, _setName)},
                                                   {VB_NUM_LABELS4S(sub, _setName)},
                                                   {VB_NUM_LABELS4S(mul, _setName)},
                                                   {VB_NUM_LABELS4S(div, _setName)}};
    if (p.misses >= kRegionMisses) return pc;
    static const void* const kMoves[kCopies][10] = {VB_NUM_MOVE_LABELS(0), VB_NUM_MOVE_LABELS(1), VB_NUM_MOVE_LABELS(2),
                                                    VB_NUM_MOVE_LABELS(3)};
    if (!p.threaded) {
        int turn[10] = {};
        for (const NumOp& o : p.ops) {
            int m = o.code == NumOp::Slot   ? 0
                : o.code == NumOp::Name     ? 1
                : o.code == NumOp::Elem     ? 2
                : o.code == NumOp::ElemName ? 3
                : o.code == NumOp::SetSlot  ? 4
                : o.code == NumOp::SetName  ? 5
                : o.code == NumOp::SetElem  ? 6
                                            : -1;
            if (m >= 4 && NumberRegister(p, o.a)) m += 3;
            o.lbl = m < 0 ? kLabels[o.code] : kMoves[turn[m]++ % kCopies][m];
        }
        for (size_t i = 0; i + 1 < p.ops.size(); ++i) {
            const NumOp &o = p.ops[i], &next = p.ops[i + 1];
            if (StoresResult(o, next)) o.lbl = kStoredLabels[next.code == NumOp::SetName][o.code - NumOp::Add];
        }
        p.threaded = true;
    }
    if (p.checked != in.bindStamp && !ResolveRegion(r, in, p)) {
        ++p.misses;
        return pc;
    }
    char* R = reinterpret_cast<char*>(p.regs.data());
    const Variant* const* V = p.vars.data();
    Variant* const* W = p.wvars.data();
    const NumOp* const base = p.ops.data();
    const NumOp* op = base;
    LastArray& last = p.last;
    last.a = nullptr;
    goto * op->lbl;
fail:
    // The statement of op runs as usual (its first op, the region's, too
    // often: the region is left to the usual ops).
    if (static_cast<size_t>(op->pc) == pc) ++p.misses;
    return static_cast<size_t>(op->pc);
exit:
    return static_cast<size_t>(op->pc);
    // The loads keep any type: each op that reads a register checks it.
    VB_NUM_MOVES(0)
    VB_NUM_MOVES(1)
    VB_NUM_MOVES(2)
    VB_NUM_MOVES(3)
    VB_NUM_ARITH_OPS
    VB_NUM_STORED_OPS(_set, VB_NUM_STORED_SLOT, kQuickSet)
    VB_NUM_STORED_OPS(_setName, VB_NUM_STORED_NAME, kQuickSetName)
    VB_NUM_UNARY_OPS
    VB_NUM_BRANCH(brlt, NumOp::BrLt, <, true)
    VB_NUM_BRANCH(brgt, NumOp::BrGt, >, true)
    VB_NUM_BRANCH(brle, NumOp::BrLe, <=, true)
    VB_NUM_BRANCH(brge, NumOp::BrGe, >=, true)
    VB_NUM_BRANCH(breq, NumOp::BrEq, ==, true)
    VB_NUM_BRANCH(brne, NumOp::BrNe, !=, true)
    VB_NUM_BRANCH(notlt, NumOp::NotLt, <, false)
    VB_NUM_BRANCH(notgt, NumOp::NotGt, >, false)
    VB_NUM_BRANCH(notle, NumOp::NotLe, <=, false)
    VB_NUM_BRANCH(notge, NumOp::NotGe, >=, false)
    VB_NUM_BRANCH(noteq, NumOp::NotEq, ==, false)
    VB_NUM_BRANCH(notne, NumOp::NotNe, !=, false)
jmp:
    VB_NUM_GO(op->jump);
forInit:
    if (!BeginLoop(p, loops[op->at], *slots[op->jump2], R, *op)) VB_NUM_FAIL;
    VB_NUM_NEXT;
forInitName:
    if (!BeginLoop(p, loops[op->at], *W[op->jump2], R, *op)) VB_NUM_FAIL;
    VB_NUM_NEXT;
forCheck : {
    const LoopState& s = loops[op->at];
    const Variant& cur = *s.var;
    if (!s.isInt || !IsIntLike(cur.type())) VB_NUM_FAIL;
    int64_t c = cur.currencyScaled();
    if (s.st >= 0 ? c > s.hi : c < s.hi) VB_NUM_GO(op->jump);
    VB_NUM_NEXT;
}
forStep : {
    const LoopState& s = loops[op->at];
    Variant& now = *s.var;
    if (!s.isInt || !IsIntLike(now.type())) VB_NUM_FAIL;
    const FastR nx = FitInteger(now.currencyScaled() + s.st, !s.wide);
    if (!nx.t) VB_NUM_FAIL; // 6, as usual
    now = Variant::OfWord(static_cast<VarType>(nx.t), nx.v);
    if (s.st >= 0 ? nx.v > s.hi : nx.v < s.hi) VB_NUM_GO(op->jump);
    VB_NUM_GO(op->jump2);
}
}
#undef VB_NUM_FAIL

} // namespace vbscript
