// Number programs built: an expression tree of number nodes, or a loop of
// number statements, flattened into register operations (NumCode.h).
#include "NumCode.h"
#include "NumLogic.h"
#include "NumOps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vbscript {

namespace {

constexpr size_t kRegs = 250;

// The bits of a register's number (a literal's, an op's result's from
// kTempBase, a variable's from kHomeBase) in the keys of the ops computed.
constexpr int kRegBits = 22;
constexpr int64_t kRegMask = (int64_t{1} << kRegBits) - 1;

// The op of comparison op among the six that start at first (Lt, Gt, Le,
// Ge, Eq, Ne in that order, as the comparisons and the branches are).
NumOp::Code Comparison(BinOp op, NumOp::Code first) {
    static_assert(NumOp::Ne - NumOp::Lt == 5 && NumOp::BrNe - NumOp::BrLt == 5 && NumOp::NotNe - NumOp::NotLt == 5 &&
                  NumOp::CmpNe - NumOp::CmpLt == 5);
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
    // keepNames: a region may keep the names it writes in registers.
    // unit: the one whose functions a region's calls are taken to call.
    explicit Builder(NumProg& p, bool keepNames = true, const Unit* unit = nullptr)
        : keepNames_(keepNames), unit_(unit), p_(p) {}

    // A region not built as it keeps names it writes in registers and
    // reads a parameter or an element (it is built again without).
    bool namesShared_ = false;

    // The register of n's number, -1 where n cannot be computed here.
    int Reg(const CodeExpr& n) {
        switch (n.kind) {
        case CodeExpr::Lit:
            if (!n.ifn) return -1;
            return Literal({n.iv, n.it});
        case CodeExpr::Slot: {
            if (KeptInRegister(n.slot)) return Home(false, n.slot);
            if (!Own(n.slot)) shared_ = true;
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
            if (NamesKept()) {
                const int h = NameHome(nameKeys_[static_cast<size_t>(k)]);
                homes_[static_cast<size_t>(h - kHomeBase)].read = k;
                return h;
            }
            for (auto& [name, reg] : nameRegs_)
                if (name == k) return reg;
            int d = Emit(NumOp::Name, k, 0, 0);
            nameRegs_.emplace_back(k, d);
            return d;
        }
        case CodeExpr::Elem:
        case CodeExpr::Call: {
            if (n.kind == CodeExpr::Call && region_ && CallsFunction(n)) return CallReg(n);
            // An element of one index (a region's: or two) whose array is a
            // local or a name (a Call node with a number path is one of a
            // name's array).
            if (!n.ifn || n.argCount < 1 || n.argCount > (region_ ? 2 : 1)) return -1;
            int i = Reg(*n.argp[0]);
            if (i < 0) return -1;
            int j = n.argCount == 2 ? Reg(*n.argp[1]) : 0;
            if (j < 0) return -1;
            ++work_;
            const bool name = n.kind == CodeExpr::Call;
            const int32_t at = name ? NameIndex(n, true) : n.slot;
            const int32_t arr = ArrayOf(name, at, n.argCount);
            if (arr < 0) return -1;
            if (n.argCount == 2) {
                // (the array's index kept with the first index's register,
                // whose bits it leaves as Clobbered reads them)
                const int32_t key = (arr / static_cast<int32_t>(sizeof(RegionArray))) << kRegBits | i;
                return Computed(NumOp::Elem2, key, j, [&] { return EmitElem(NumOp::Elem2, at, i, j, -1, arr); });
            }
            const NumOp::Code c = name ? NumOp::ElemName : NumOp::Elem;
            return Computed(c, at, i, [&] { return EmitElem(c, at, i, 0, -1, arr); });
        }
        case CodeExpr::Member: return DictionaryReg(n);
        case CodeExpr::Builtin: {
            // A built-in of one number (its node's number path the one
            // NumBuiltinFor gave), or Round to a count of digits (the op's
            // at, 0 for none).
            if (!n.ifn || n.argCount < 1 || n.argCount > 2) return -1;
            IdentExpr& id = BuiltinName(n);
            int c = UnaryCode(id.lower);
            const int digits = n.argCount == 2 ? RoundDigits(*n.argp[1]) : 0;
            if (c < 0 || digits < 0 || (n.argCount == 2 && c != NumOp::Round)) return -1;
            int a = Reg(*n.argp[0]);
            if (a < 0) return -1;
            ++work_;
            p_.builtins.push_back(&id);
            return Computed(static_cast<NumOp::Code>(c), digits, a,
                            [&] { return Emit(static_cast<NumOp::Code>(c), digits, a, 0); });
        }
        case CodeExpr::Not: {
            if (!region_ || !n.ifn) return -1;
            int a = LogicOperand(*n.pa);
            if (a < 0) return -1;
            ++work_;
            return Computed(NumOp::Not, 0, a, [&] { return Emit(NumOp::Not, 0, a, 0); });
        }
        case CodeExpr::Neg: {
            if (!n.ifn) return -1;
            int a = Reg(*n.pa);
            if (a < 0) return -1;
            ++work_;
            return Computed(NumOp::Neg, 0, a, [&] { return Emit(NumOp::Neg, 0, a, 0); });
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
            case BinOp::Pow:
                if (!region_) return -1; // (an expression's program has no Pow)
                c = NumOp::Pow;
                break;
            default: return region_ ? LogicReg(n) : -1; // a comparison only as the whole expression or in logic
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

    // The register of a region's d.Exists(k) or d.Item(k), d a local or a
    // name (taken as one of the region's arrays, of one index, which holds
    // the dictionary as the run begins) and k a number; -1 for any other
    // member.
    int DictionaryReg(const CodeExpr& n) {
        if (!region_ || !DictionaryMember(n)) return -1;
        const int k = Reg(*n.argp[0]);
        if (k < 0) return -1;
        const CodeExpr& o = *n.pa;
        const bool name = o.kind == CodeExpr::Name;
        const int32_t arr = ArrayOf(name, name ? NameIndex(o, true) : o.slot, 1);
        if (arr < 0) return -1;
        ++work_;
        const NumOp::Code c = static_cast<MemberExpr&>(*n.tree).lower == "exists" ? NumOp::Has : NumOp::Item;
        return Computed(c, arr, k, [&] { return EmitElem(c, 0, k, 0, -1, arr); });
    }
    static bool DictionaryMember(const CodeExpr& n) {
        if (n.kind != CodeExpr::Member || n.argCount != 1 || !n.pa || n.procArgs) return false;
        if (n.pa->kind != CodeExpr::Name && n.pa->kind != CodeExpr::Slot) return false;
        const std::string& m = static_cast<MemberExpr&>(*n.tree).lower;
        return m == "exists" || m == "item";
    }

    // Whether n calls a name its unit declares as a function of its count
    // of arguments (and as no global variable), whose number function a
    // region may run (a name of another meaning, or one whose function is
    // no number function, gives the region up where it binds).
    bool CallsFunction(const CodeExpr& n) const {
        if (!unit_ || n.argCount < 1 || n.argCount > 4) return false;
        const std::string& name = static_cast<IdentExpr&>(*static_cast<CallExpr*>(n.tree)->target).lower;
        for (const DimItem* d : unit_->globalDims)
            if (d->lower == name) return false;
        for (const auto& proc : unit_->procs)
            if (proc->lower == name)
                return proc->type == ProcType::Function && proc->Takes(static_cast<size_t>(n.argCount));
        return false;
    }
    // The register of the value of the call n (CallsFunction): its
    // arguments' registers, then the call (each run of the statement calls
    // it, as the usual code does: nothing kept of an earlier one).
    int CallReg(const CodeExpr& n) {
        std::array<int, 4> args{};
        for (int32_t i = 0; i < n.argCount; ++i)
            if ((args[static_cast<size_t>(i)] = Value(*n.argp[i])) < 0) return -1;
        ++work_;
        RegionCall c;
        c.node = &n;
        c.count = static_cast<uint32_t>(n.argCount);
        p_.calls.push_back(c);
        callArgs_.push_back(args);
        const int d = Emit(NumOp::Call, 0, args[0], 0);
        p_.ops.back().jump2 = static_cast<int32_t>(p_.calls.size() - 1);
        return d;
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

    // The register of And, Or, Xor of n's operands, -1 where n is none of
    // those or an operand cannot be computed here. Both operands are
    // computed before either is looked at, as the general rules evaluate
    // both.
    int LogicReg(const CodeExpr& n) {
        if (n.op != BinOp::And && n.op != BinOp::Or && n.op != BinOp::Xor) return -1;
        const NumOp::Code c = n.op == BinOp::And ? NumOp::And : n.op == BinOp::Or ? NumOp::Or : NumOp::Xor;
        int a = LogicOperand(*n.pa);
        if (a < 0) return -1;
        int b = LogicOperand(*n.pb);
        if (b < 0) return -1;
        ++work_;
        return Computed(c, a, b, [&] { return Emit(c, 0, a, b); });
    }
    // The register of an operand of logic: a comparison's Boolean, any other
    // node's number.
    int LogicOperand(const CodeExpr& n) {
        if (n.kind != CodeExpr::Bin || n.op < BinOp::Eq || n.op > BinOp::Ge) return Reg(n);
        if (!n.ifn) return -1;
        int a = Reg(*n.pa);
        if (a < 0) return -1;
        int b = Reg(*n.pb);
        if (b < 0) return -1;
        ++work_;
        const NumOp::Code c = Comparison(n.op, NumOp::CmpLt);
        return Computed(c, a, b, [&] { return Emit(c, 0, a, b); });
    }
    // The register of a value a region stores: a comparison's Boolean
    // (True -1, False 0 of subtype Boolean, as the store keeps it), any
    // other node's number. (A comparison within arithmetic, which the
    // general rules take as -1 or 0, is none of a region's.)
    int Value(const CodeExpr& n) { return IsComparison(n) ? LogicOperand(n) : Reg(n); }
    // Whether a condition n is one of truth values LogicReg computes (a
    // comparison alone is a branch of its own).
    static bool LogicCondition(const CodeExpr& n) {
        return n.kind == CodeExpr::Not ||
            (n.kind == CodeExpr::Bin && (n.op == BinOp::And || n.op == BinOp::Or || n.op == BinOp::Xor));
    }

    // The ops from start to end (a run of ops each of which it takes) as a
    // region; false where one is not taken after all.
    bool Region(const ProcCode& code, size_t start, size_t end) {
        std::vector<int32_t> entry(end - start, -1);
        entry_ = &entry;
        std::vector<std::pair<size_t, int32_t>> jumps, jumps2; // op, the body's pc it goes to
        // The statements a jump of the region goes to. Where all its jumps
        // come from ops before it, the numbers it keeps are those all of them
        // (and the op before it, where that goes on to it) kept. Where one
        // comes back from a later op (a loop's head, backs[] its last op),
        // those kept from the ops before the loop that no op of the loop
        // may change (LoopKeeps). Where one comes from elsewhere (a loop's
        // end from its step), none.
        std::vector<bool> joins(end - start, false);
        std::vector<int32_t> backs(end - start, -1);
        joins[0] = true;
        auto inside = [&](int32_t to) { return to >= static_cast<int32_t>(start) && to < static_cast<int32_t>(end); };
        auto join = [&](int32_t to) {
            if (inside(to)) joins[static_cast<size_t>(to) - start] = true;
        };
        auto back = [&](int32_t to, size_t from) {
            if (!inside(to)) return;
            int32_t& last = backs[static_cast<size_t>(to) - start];
            last = std::max(last, static_cast<int32_t>(from));
        };
        for (size_t pc = start; pc < end; ++pc) {
            const CodeOp& op = code.ops[pc];
            if (op.kind == CodeOp::ForStep) {
                // (its target, the loop's check, is not where it goes)
                join(code.ops[static_cast<size_t>(op.target)].target);
                back(op.target + 1, pc);
            } else if (IsJump(op.kind) && !ForwardJump(op, pc)) {
                back(op.target, pc);
            } else if (!ForwardJump(op, pc)) {
                join(op.target);
            }
        }
        params_ = code.params;
        ownEnd_ = static_cast<int32_t>(code.firstImplicit - code.fieldSlots);
        region_ = true;
        othersWritten_ = OthersWritten(code, start, end, false);
        namesWritten_ = keepNames_ && !OthersWritten(code, start, end, true);
        incoming_.assign(end - start, {});
        start_ = start;
        end_ = end;
        for (size_t pc = start; pc < end; ++pc) {
            const CodeOp& op = code.ops[pc];
            entry[pc - start] = static_cast<int32_t>(p_.ops.size());
            pc_ = static_cast<int32_t>(pc);
            const int32_t loopEnd = backs[pc - start];
            if (joins[pc - start]) {
                Forget();
            } else if (!incoming_[pc - start].empty() || loopEnd >= 0) {
                const CodeOp::Kind before = code.ops[pc - 1].kind;
                const bool onTo = before != CodeOp::Jump && before != CodeOp::ForStep;
                if (onTo) incoming_[pc - start].push_back({slotRegs_, nameRegs_, exprRegs_});
                if (incoming_[pc - start].empty())
                    Forget();
                else
                    Meet(incoming_[pc - start]);
                if (loopEnd >= 0) LoopKeeps(code, pc, static_cast<size_t>(loopEnd));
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
        // A name written and kept in a register may be another name for a
        // parameter's variable (in code run by Execute): only where the
        // region reads none. (One bound to an element of an array the region
        // reads or stores makes the run refuse as it begins: RunRegion.)
        for (const HomeOf& h : homes_)
            if (h.name && h.written && shared_) {
                namesShared_ = true;
                return false;
            }
        // A call's statement within a loop: after the loop's head and up to
        // its last op.
        for (const NumOp& o : p_.ops) {
            if (o.code != NumOp::Call) continue;
            const auto at = static_cast<size_t>(o.pc) - start;
            for (size_t h = 0; h <= at; ++h)
                if (backs[h] >= o.pc) p_.calls[static_cast<size_t>(o.jump2)].inLoop = true;
        }
        auto bytes = [](int32_t op) { return op * static_cast<int32_t>(sizeof(NumOp)); };
        for (auto& [op, pc] : jumps) p_.ops[op].jump = bytes(to(pc));
        for (auto& [op, pc] : jumps2) p_.ops[op].jump2 = bytes(to(pc));
        return Finish();
    }

private:
    int32_t pc_ = 0; // the op of the statement being built
    uint32_t params_ = 0;
    // The slots after the parameters and before ownEnd_ are the procedure's
    // own variables; a method's fields' come next (a parameter may be
    // bound to a field, as to any variable not the procedure's own).
    int32_t ownEnd_ = INT32_MAX;
    bool Own(int32_t slot) const { return slot >= static_cast<int32_t>(params_) && slot < ownEnd_; }

    // A region keeps in registers (homes) the procedure's own variables it
    // reads or writes (not its parameters: one may be bound to another
    // variable, an element included, or to a name's variable) and, where
    // it writes no other variable than those, the parameters and names
    // it only reads; where it writes names or elements but no parameter,
    // the names it reads and writes too, unless it reads a parameter
    // (namesShared_: built again without). Nothing but the region's own
    // ops changes them while it runs (a name that is an element of one of
    // its arrays, bound to it by reference, refuses the run).
    // (Logic is a region's only: an expression's program of it would take
    // longer than the logic nodes' own number paths, its entry and loads.)
    bool region_ = false;
    bool keepNames_ = true;
    const Unit* unit_ = nullptr;
    bool othersWritten_ = false; // a parameter, a name or an element written
    bool namesWritten_ = false; // names and elements (no parameter) written, names kept
    bool shared_ = false; // a parameter read as it is
    struct HomeOf {
        bool name;
        int32_t at; // a slot's
        std::string key; // a name's, and its indexes as read and as written
        int read = -1, write = -1;
        bool written = false;
    };
    std::vector<HomeOf> homes_;
    static constexpr int kHomeBase = 1 << 21;
    static_assert(kHomeBase + kRegs < (size_t{1} << kRegBits), "a register's number fits the keys' bits");

    bool KeptInRegister(int32_t slot) const { return region_ && slot >= 0 && (Own(slot) || !othersWritten_); }
    // The register of the variable kept in one, -1 where it has none yet.
    int FindHome(bool name, int32_t at) const {
        for (size_t i = 0; i < homes_.size(); ++i)
            if (homes_[i].name == name && homes_[i].at == at) return kHomeBase + static_cast<int>(i);
        return -1;
    }
    // The same, made where it has none.
    int Home(bool name, int32_t at) {
        if (int h = FindHome(name, at); h >= 0) return h;
        homes_.push_back({name, at, {}});
        return kHomeBase + static_cast<int>(homes_.size() - 1);
    }
    // The same for the name key.
    int FindNameHome(const std::string& key) const {
        for (size_t i = 0; i < homes_.size(); ++i)
            if (homes_[i].name && homes_[i].key == key) return kHomeBase + static_cast<int>(i);
        return -1;
    }
    int NameHome(const std::string& key) {
        if (int h = FindNameHome(key); h >= 0) return h;
        homes_.push_back({true, -1, key});
        return kHomeBase + static_cast<int>(homes_.size() - 1);
    }
    bool NamesKept() const { return region_ && (!othersWritten_ || namesWritten_); }
    // The name key written by op (a StoreName or a name's For op) kept in a
    // register: its register, op among the targets once.
    int NameTarget(const CodeOp& op, const std::string& key) {
        const int h = NameHome(key);
        HomeOf& home = homes_[static_cast<size_t>(h - kHomeBase)];
        if (home.write < 0) {
            p_.targets.push_back(&op);
            p_.targetKeys.push_back(key);
            home.write = static_cast<int>(p_.targets.size() - 1);
        }
        return h;
    }
    // Whether a region's ops from start to end write any variable but the
    // procedure's own (names and elements not counted where notNames).
    bool OthersWritten(const ProcCode& code, size_t start, size_t end, bool notNames) const {
        for (size_t pc = start; pc < end; ++pc) {
            const CodeOp& op = code.ops[pc];
            switch (op.kind) {
            case CodeOp::Store:
            case CodeOp::Copy:
            case CodeOp::ForInit:
            case CodeOp::ForCheck:
            case CodeOp::ForStep:
                if (op.slot >= 0 ? !Own(op.slot) : !notNames) return true;
                break;
            case CodeOp::StoreName:
                if (!notNames) return true;
                break;
            case CodeOp::StoreElem:
                if (!notNames) return true;
                break;
            default: break;
            }
        }
        return false;
    }
    // The numbers kept that a write of the register home changes: those
    // in it and those computed from it.
    void Clobbered(int home) {
        std::erase_if(slotRegs_, [&](const auto& e) { return e.second == home; });
        std::erase_if(nameRegs_, [&](const auto& e) { return e.second == home; });
        std::erase_if(exprRegs_, [&](const std::pair<int64_t, int>& e) {
            return e.second == home || ((e.first >> 28) & kRegMask) == home || (e.first & kRegMask) == home;
        });
    }
    // Whether an op of code c gives a comparison's or a logic operator's
    // value (a Boolean, or of And, Or, Xor, Not an Integer or Long).
    static bool Truth(NumOp::Code c) {
        return (c >= NumOp::And && c <= NumOp::Not) || (c >= NumOp::CmpLt && c <= NumOp::CmpNe);
    }
    // Whether an op of code c may write its result straight into a
    // variable's register: an operator's (a number), a call's (a number or
    // a Boolean, which the run's end stores back too) or a truth value's.
    static bool IntoHome(NumOp::Code c) { return (c >= NumOp::Add && c <= NumOp::Neg) || c == NumOp::Call || Truth(c); }
    // The variable kept in register home assigned the number in register a:
    // the op that computed a (the statement's last) writes it there, or a
    // move does. (A truth value computed before, which a move does not
    // take, is computed again into it from the same operands, which hold
    // the same numbers where the value was kept for this statement.)
    void StoreHome(int home, int a) {
        homes_[static_cast<size_t>(home - kHomeBase)].written = true;
        const int last = kTempBase + temps_ - 1;
        const size_t from = static_cast<size_t>(a - kTempBase);
        if (a == last && !p_.ops.empty() && p_.ops.back().pc == pc_ && IntoHome(p_.ops.back().code)) {
            Clobbered(a);
            dests_.back() = home;
        } else if (a >= kTempBase && a < kHomeBase && Truth(p_.ops[from].code)) {
            const std::array<int, 3> raw = raw_[from];
            Emit(p_.ops[from].code, 0, raw[0], raw[1]);
            dests_.back() = home;
        } else {
            Emit(NumOp::Move, 0, a, 0);
            dests_.back() = home;
        }
        Clobbered(home);
    }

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
    static bool IsJump(CodeOp::Kind k) { return k == CodeOp::JumpIf || k == CodeOp::JumpIfNot || k == CodeOp::Jump; }

    void Forget() {
        slotRegs_.clear();
        nameRegs_.clear();
        exprRegs_.clear();
    }

    // The numbers kept at head, the first op of a loop whose last op is
    // last: those the ops from head to last may not change. Only where no
    // other op of the region jumps into the loop but to head and the
    // loop's ops jump nowhere in it but within it (or out of it), so that
    // every way from one run of head to the next goes through its ops;
    // none otherwise.
    void LoopKeeps(const ProcCode& code, size_t head, size_t last) {
        auto within = [&](int32_t to) { return to >= static_cast<int32_t>(head) && to <= static_cast<int32_t>(last); };
        for (size_t pc = start_; pc < end_; ++pc) {
            const CodeOp& op = code.ops[pc];
            int32_t to[2] = {op.target, -1};
            if (op.kind == CodeOp::ForStep)
                to[0] = code.ops[static_cast<size_t>(op.target)].target, to[1] = op.target + 1;
            const bool in = pc >= head && pc <= last;
            for (int32_t t : to) {
                if (t < 0 || t == static_cast<int32_t>(head)) continue;
                if (!in && within(t)) return Forget(); // a way into the loop past its head
            }
        }
        for (size_t pc = head; pc <= last; ++pc) {
            const CodeOp& op = code.ops[pc];
            switch (op.kind) {
            case CodeOp::Store:
            case CodeOp::Copy: Stored(op.slot); break;
            case CodeOp::StoreName:
                StoredName(static_cast<IdentExpr&>(*static_cast<AssignStmt&>(*op.stmt).target).lower, -1);
                break;
            case CodeOp::StoreElem: Stored(-1); break;
            case CodeOp::ForInit:
            case CodeOp::ForStep:
                if (op.slot >= 0)
                    Stored(op.slot);
                else
                    StoredName(static_cast<IdentExpr&>(*static_cast<ForStmt&>(*op.stmt).var).lower, -1);
                break;
            case CodeOp::JumpIf:
            case CodeOp::JumpIfNot:
            case CodeOp::Jump:
            case CodeOp::ForCheck:
            case CodeOp::Return: break;
            default: return Forget();
            }
        }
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
            return c == NumOp::Elem || c == NumOp::ElemName || c == NumOp::Elem2 || c == NumOp::Item;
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
        if (KeptInRegister(slot)) {
            if (int h = FindHome(false, slot); h >= 0) Clobbered(h);
            return;
        }
        if (Own(slot)) {
            Keep(slotRegs_, slot, reg);
            return;
        }
        std::vector<std::pair<int32_t, int>> kept;
        for (auto& e : slotRegs_)
            if (Own(e.first)) kept.push_back(e);
        slotRegs_ = std::move(kept);
        nameRegs_.clear();
        ElementsStored();
        if (slot >= 0) Keep(slotRegs_, slot, reg);
    }
    void StoredName(const std::string& key, int reg) {
        if (int h = FindNameHome(key); h >= 0) Clobbered(h);
        std::vector<std::pair<int32_t, int>> kept;
        for (auto& e : slotRegs_)
            if (Own(e.first)) kept.push_back(e);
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

    // The op of the test at the head of the loop that jump (a Jump back
    // within the region) goes to, where that statement is a JumpIf or
    // JumpIfNot built as that one op (its operands registers that hold
    // wherever the loop is); -1 otherwise.
    std::vector<int32_t>* entry_ = nullptr;
    int HeadTest(const ProcCode& code, const CodeOp& jump) const {
        const int32_t t = jump.target;
        if (t < static_cast<int32_t>(start_) || t >= pc_) return -1;
        const CodeOp& head = code.ops[static_cast<size_t>(t)];
        if (head.kind != CodeOp::JumpIf && head.kind != CodeOp::JumpIfNot) return -1;
        const auto& entry = *entry_;
        const int32_t at = entry[static_cast<size_t>(t) - start_];
        if (at < 0 || entry[static_cast<size_t>(t) + 1 - start_] != at + 1) return -1;
        const NumOp::Code c = p_.ops[static_cast<size_t>(at)].code;
        if (c < NumOp::BrLt || c > NumOp::NotNe) return -1;
        return at;
    }

    // Whether condition n is c1 And c2 or c1 Or c2 of two comparisons, which
    // BranchTwo makes a branch on each.
    static bool TwoComparisons(const CodeExpr& n) {
        auto compares = [](const CodeExpr* c) { return c && IsComparison(*c) && c->ifn; };
        return n.kind == CodeExpr::Bin && (n.op == BinOp::And || n.op == BinOp::Or) && compares(n.pa) && compares(n.pb);
    }
    // Whether register r (as numbered before Finish) holds a number however
    // the run goes: a number literal's, or an operator's result.
    bool SureNumber(int r) const {
        if (r >= kHomeBase) return false;
        if (r < kTempBase) return IsNumberType(static_cast<unsigned>(consts_[static_cast<size_t>(r)].t));
        const NumOp::Code c = p_.ops[static_cast<size_t>(r - kTempBase)].code;
        return c >= NumOp::Add && c <= NumOp::Neg;
    }
    // The jump op makes on TwoComparisons condition n: a branch on the first
    // comparison, which goes on to the statement after op or to op's target
    // where it decides the condition, and the branch on the second (last,
    // its jump to op's target left to the caller). Every operand is read
    // before either branch, as the general rules evaluate them all; the
    // second's operands the first does not compare are checked to be
    // numbers before it (a Sure op), since a comparison of others may
    // raise where the first's branch skips it.
    bool BranchTwo(const CodeOp& op, const CodeExpr& n, std::vector<std::pair<size_t, int32_t>>& jumps) {
        int r[4];
        const CodeExpr* operands[4] = {n.pa->pa, n.pa->pb, n.pb->pa, n.pb->pb};
        for (int i = 0; i < 4; ++i)
            if ((r[i] = Reg(*operands[i])) < 0) return false;
        work_ += 2;
        int unsure[2], count = 0;
        for (int i = 2; i < 4; ++i)
            if (r[i] != r[0] && r[i] != r[1] && !SureNumber(r[i])) unsure[count++] = r[i];
        if (count) Emit(NumOp::Sure, 0, unsure[0], unsure[count - 1]);
        // The first decides And where it fails, Or where it holds: the jump
        // where the condition decided is its target for a JumpIf that holds
        // then (Or), a JumpIfNot that holds then (And), else the next op.
        const bool isAnd = n.op == BinOp::And;
        Emit(Comparison(n.pa->op, isAnd ? NumOp::NotLt : NumOp::BrLt), 0, r[0], r[1]);
        const bool toTarget = isAnd == (op.kind == CodeOp::JumpIfNot);
        jumps.emplace_back(p_.ops.size() - 1, toTarget ? op.target : pc_ + 1);
        if (toTarget && ForwardJump(op, static_cast<size_t>(pc_))) JumpsWith(op.target);
        Emit(Comparison(n.pb->op, op.kind == CodeOp::JumpIf ? NumOp::BrLt : NumOp::NotLt), 0, r[2], r[3]);
        return true;
    }

    static const std::string& CounterKey(const CodeOp& op) {
        return static_cast<IdentExpr&>(*static_cast<ForStmt&>(*op.stmt).var).lower;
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
            int a = Value(*op.px);
            if (a < 0) return false;
            if (op.kind == CodeOp::StoreName && NamesKept()) {
                const std::string& key = static_cast<IdentExpr&>(*static_cast<AssignStmt&>(*op.stmt).target).lower;
                StoreHome(NameTarget(op, key), a);
                StoredName(key, -1);
            } else if (op.kind == CodeOp::StoreName) {
                p_.targets.push_back(&op);
                const std::string& key = static_cast<IdentExpr&>(*static_cast<AssignStmt&>(*op.stmt).target).lower;
                p_.targetKeys.push_back(key);
                Emit(NumOp::SetName, static_cast<int32_t>(p_.targets.size() - 1), a, 0);
                StoredName(key, a);
            } else if (KeptInRegister(op.slot)) {
                StoreHome(Home(false, op.slot), a);
            } else {
                Emit(NumOp::SetSlot, op.slot, a, 0);
                Stored(op.slot, a);
            }
            return true;
        }
        case CodeOp::StoreElem: {
            // An element of one or two indexes of a local's array or a
            // name's.
            const CodeExpr& t = *op.pb;
            const bool name = op.slot < 0;
            if ((name && t.kind != CodeExpr::Call) || t.argCount < 1 || t.argCount > 2 ||
                static_cast<AssignStmt&>(*op.stmt).isSet)
                return false;
            int a = Value(*op.px);
            if (a < 0) return false;
            int i = Reg(*t.argp[0]);
            if (i < 0) return false;
            int j = t.argCount == 2 ? Reg(*t.argp[1]) : -1;
            if (t.argCount == 2 && j < 0) return false;
            const int32_t at = name ? NameIndex(t, true) : op.slot;
            const int32_t arr = ArrayOf(name, at, t.argCount);
            if (arr < 0) return false;
            EmitElem(t.argCount == 2 ? NumOp::SetElem2 : NumOp::SetElem, at, a, i, j, arr);
            Stored(-1);
            return true;
        }
        case CodeOp::JumpIf:
        case CodeOp::JumpIfNot: {
            const CodeExpr& n = *op.px;
            if (TwoComparisons(n)) {
                if (!BranchTwo(op, n, jumps)) return false;
                jumpTo(op.target);
                return true;
            }
            // (a number function's value, a dictionary's Exists or item, a
            // variable's or a local array's element is a condition as it
            // is: a number's or a Boolean's truth, a comparison's stored,
            // say; any other kind the statement's usual way)
            if (LogicCondition(n) || (n.kind == CodeExpr::Call && CallsFunction(n)) || n.kind == CodeExpr::Slot ||
                n.kind == CodeExpr::Name || n.kind == CodeExpr::Elem || DictionaryMember(n)) {
                int a = Reg(n);
                if (a < 0) return false;
                Emit(op.kind == CodeOp::JumpIf ? NumOp::BrTrue : NumOp::BrFalse, 0, a, 0);
                jumpTo(op.target);
                return true;
            }
            if (n.kind != CodeExpr::Bin || n.op < BinOp::Eq || n.op > BinOp::Ge || !n.ifn) return false;
            int a = Reg(*n.pa);
            if (a < 0) return false;
            int b = Reg(*n.pb);
            if (b < 0) return false;
            Emit(Comparison(n.op, op.kind == CodeOp::JumpIf ? NumOp::BrLt : NumOp::NotLt), 0, a, b);
            jumpTo(op.target);
            return true;
        }
        case CodeOp::Jump: {
            // A jump back to a loop's test of one op (While, Do While) is
            // the test again, inverted, going on into the body where it
            // holds: one op a pass, not two.
            if (const int h = HeadTest(code, op); h >= 0) {
                const NumOp test = p_.ops[static_cast<size_t>(h)];
                const std::array<int, 3> raw = raw_[static_cast<size_t>(h)];
                int32_t out = -1;
                for (auto& [at, to] : jumps)
                    if (at == static_cast<size_t>(h)) out = to;
                const auto inverted =
                    static_cast<NumOp::Code>(test.code >= NumOp::NotLt ? test.code - (NumOp::NotLt - NumOp::BrLt)
                                                                       : test.code + (NumOp::NotLt - NumOp::BrLt));
                Emit(inverted, 0, raw[0], raw[1]);
                p_.ops.back().pc = test.pc;
                jumps.emplace_back(p_.ops.size() - 1, op.target + 1);
                Emit(NumOp::Jmp, 0, 0, 0);
                jumps.emplace_back(p_.ops.size() - 1, out);
                return true;
            }
            Emit(NumOp::Jmp, 0, 0, 0);
            jumpTo(op.target);
            return true;
        }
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
                // (a counter kept in a register starts there too)
                if (KeptInRegister(op.slot)) StoreHome(Home(false, op.slot), a);
                Stored(op.slot);
            } else if (NamesKept()) {
                const std::string& key = static_cast<IdentExpr&>(*static_cast<ForStmt&>(*op.stmt).var).lower;
                const int h = NameTarget(op, key);
                Emit(NumOp::ForInitName, op.loop, a, b, c);
                p_.ops.back().jump2 = homes_[static_cast<size_t>(h - kHomeBase)].write;
                StoreHome(h, a);
                StoredName(key, -1);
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
            if (KeptInRegister(op.slot))
                Emit(NumOp::ForCheckHome, op.loop, Home(false, op.slot), 0);
            else if (op.slot < 0 && NamesKept())
                Emit(NumOp::ForCheckHome, op.loop, NameTarget(op, CounterKey(op)), 0);
            else
                Emit(NumOp::ForCheck, op.loop, 0, 0);
            jumpTo(op.target);
            return true;
        case CodeOp::ForStep: {
            const CodeOp& check = code.ops[static_cast<size_t>(op.target)];
            if (KeptInRegister(op.slot) || (op.slot < 0 && NamesKept())) {
                const int home = op.slot >= 0 ? Home(false, op.slot) : NameTarget(op, CounterKey(op));
                homes_[static_cast<size_t>(home - kHomeBase)].written = true;
                Emit(NumOp::ForStepHome, op.loop, home, 0);
            } else {
                Emit(NumOp::ForStep, op.loop, 0, 0);
            }
            slotRegs_.clear();
            nameRegs_.clear();
            exprRegs_.clear();
            jumpTo(check.target);
            jumps2.emplace_back(p_.ops.size() - 1, op.target + 1);
            return true;
        }
        case CodeOp::Return:
            // (Exit Function, Exit Sub: the region left for the op itself,
            // which the usual code runs)
            Emit(NumOp::Exit, 0, 0, 0);
            slotRegs_.clear();
            nameRegs_.clear();
            exprRegs_.clear();
            return true;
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
        dests_.push_back(-1);
        return kTempBase + temps_++;
    }

    // An element op, its array at the byte offset arr among the region's.
    int EmitElem(NumOp::Code c, int32_t at, int a, int b, int third, int32_t arr) {
        const int d = Emit(c, at, a, b, third);
        p_.ops.back().jump2 = arr;
        return d;
    }

    // The byte offset among the region's arrays of the array of a name's
    // variable (name) or a slot's (at) with dims indexes, -1 where there are
    // too many arrays.
    int32_t ArrayOf(bool name, int32_t at, int32_t dims) {
        size_t k = 0;
        for (; k < arrays_.size(); ++k)
            if (arrays_[k].name == name && arrays_[k].at == at && arrays_[k].dims == dims) break;
        if (k == arrays_.size()) {
            if (k >= kArrays) return -1;
            RegionArray c;
            c.at = at;
            c.name = name;
            c.dims = static_cast<uint8_t>(dims);
            arrays_.push_back(c);
        }
        return static_cast<int32_t>(k * sizeof(RegionArray));
    }
    static constexpr size_t kArrays = 32;
    std::vector<RegionArray> arrays_;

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

    // The registers numbered: the literals, then one for each op's result,
    // then the variables kept in registers.
    bool Finish() {
        const int base = static_cast<int>(consts_.size());
        const int homes = base + temps_;
        if (static_cast<size_t>(homes) + homes_.size() > kRegs) return false;
        auto num = [&](int r) {
            return static_cast<uint16_t>((r >= kHomeBase       ? homes + (r - kHomeBase)
                                              : r >= kTempBase ? base + (r - kTempBase)
                                                               : r) *
                                         sizeof(FastR));
        };
        for (size_t i = 0; i < p_.ops.size(); ++i) {
            NumOp& op = p_.ops[i];
            op.a = num(raw_[i][0]);
            op.b = num(raw_[i][1]);
            if (raw_[i][2] >= 0) op.jump = num(raw_[i][2]);
            op.d = num(dests_[i] >= 0 ? dests_[i] : kTempBase + static_cast<int>(i));
        }
        for (size_t i = 0; i < p_.calls.size(); ++i)
            for (uint32_t k = 0; k < p_.calls[i].count; ++k) p_.calls[i].args[k] = num(callArgs_[i][k]);
        p_.literals = consts_.size();
        p_.homes.clear();
        p_.writes.clear();
        for (size_t i = 0; i < homes_.size(); ++i) {
            const HomeOf& h = homes_[i];
            p_.homes.push_back({h.name ? (h.write >= 0 ? h.write : h.read) : h.at, num(kHomeBase + static_cast<int>(i)),
                                h.name, h.name && h.write >= 0, h.written});
            if (h.written) p_.writes.push_back(p_.homes.back());
            p_.namesKept = p_.namesKept || h.name;
        }
        p_.regs = consts_;
        p_.regs.resize(static_cast<size_t>(homes) + homes_.size(), FastR{0, 0});
        p_.vars.assign(p_.names.size(), nullptr);
        p_.arrays = arrays_;
        p_.wvars.assign(p_.targets.size(), nullptr);
        p_.hasNames = !p_.names.empty() || !p_.builtins.empty() || !p_.calls.empty();
        p_.nameKeys = nameKeys_;
        return true;
    }

    static constexpr int kTempBase = 1 << 20;
    std::vector<std::array<int, 3>> raw_; // each op's a and b (and a ForInit's step)
    std::vector<int> dests_; // each op's result where it is a variable's register (else -1)
    std::vector<std::array<int, 4>> callArgs_; // each call's arguments' registers, as numbered before Finish
};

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

// Whether a region takes op pc of code: one InRegion takes, or an Exit
// Function or Exit Sub before the body's end (which the region leaves for;
// the last op, the body's own return, ends the runs as before).
bool InRegionAt(const ProcCode& code, size_t pc) {
    const CodeOp& op = code.ops[pc];
    return InRegion(op) || (op.kind == CodeOp::Return && pc + 1 < code.ops.size());
}

// The region of the ops from start to end built into p: false where it is
// none. (Built again without keeping the names it writes in registers
// where it may not keep them.)
bool BuildRegion(const ProcCode& code, size_t start, size_t end, const Unit* unit, std::shared_ptr<NumProg>& p) {
    p = std::make_shared<NumProg>();
    {
        Builder b(*p, true, unit);
        if (b.Region(code, start, end)) return true;
        if (!b.namesShared_) return false;
    }
    p = std::make_shared<NumProg>();
    Builder b(*p, false, unit);
    return b.Region(code, start, end);
}

} // namespace

std::shared_ptr<NumProg> BuildNumProg(const CodeExpr& n) {
    auto p = std::make_shared<NumProg>();
    Builder b(*p);
    if (!b.Root(n) || b.work_ < 2) return nullptr;
    p->own = n.ifn;
    return p;
}

void BuildRegions(ProcCode& code, const Unit* unit) {
    const size_t n = code.ops.size();
    size_t at = 0;
    while (at < n) {
        if (!InRegionAt(code, at)) {
            ++at;
            continue;
        }
        // The longest run of ops each of which a region takes, cut where
        // a statement's expression is not one it computes.
        size_t end = at;
        for (; end < n && InRegionAt(code, end); ++end) {
            std::shared_ptr<NumProg> one;
            if (code.ops[end].kind != CodeOp::Return && !BuildRegion(code, end, end + 1, unit, one)) break;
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
            std::shared_ptr<NumProg> p;
            if (!BuildRegion(code, head, end, unit, p)) continue;
            CodeOp& op = code.ops[head];
            op.orig = op.kind;
            op.kind = CodeOp::Region;
            op.region = static_cast<int32_t>(code.regions.size());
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

} // namespace vbscript
