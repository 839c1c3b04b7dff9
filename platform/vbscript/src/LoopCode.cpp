// Compiled For bodies: register code for the loops whose statements are
// all integer arithmetic, text appends and integer comparisons.
#include "LoopCode.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FastPath.h"

namespace vbscript {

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

    // The register of an integer name (or the index of a text name): a name
    // is one or the other in a body; INT32_MIN for a name that is neither.
    int BindVar(IdentExpr& id, std::unordered_map<std::string, int>& own,
                const std::unordered_map<std::string, int>& other, std::vector<Variant*>& vars,
                std::vector<IdentExpr*>& names) {
        if (other.count(id.lower)) return INT32_MIN;
        auto it = own.find(id.lower);
        if (it != own.end()) return it->second;
        Variant* v = LoopVar(in, id);
        if (!v) return INT32_MIN;
        int r = static_cast<int>(vars.size());
        vars.push_back(v);
        names.push_back(&id);
        own.emplace(id.lower, r);
        return r;
    }
    int IntVar(IdentExpr& id) { return BindVar(id, intIx, textIx, c.intVars, c.intNames); }
    int TextVar(IdentExpr& id) { return BindVar(id, textIx, intIx, c.textVars, c.textNames); }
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
// The ops' code, expanded in RunLoop (op, acc, R, base are its own).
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

// Aligned to a cache line: where its jump targets fall then does not move
// with the size of the code linked before it. ByCounter: a loop to a Double
// end by an Integer step, whose counter steps to an Integer where it is one
// (StepTopToDouble), else in the loop's type (a Long where wide).
template <bool ByCounter>
VB_OWN_JUMPS [[gnu::aligned(64)]] LoopEnd RunLoop(Interp& in, LoopCode& c, int64_t hi, int64_t st, bool wide) {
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
    goto * op->lbl;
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
    if ((ByCounter ? RegType(k) == vbInteger : !wide) && nx == static_cast<int16_t>(nx))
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
// The compiled body for this entry of f's loop, or null: for a loop of
// enough rounds to pay, where its code is not running already.
std::shared_ptr<LoopCode> LoopCodeFor(Interp& in, ForStmt& f, Variant* var, int64_t c, int64_t hi, int64_t st) {
    if (f.codeFails >= kLoopCodeFails) return nullptr;
    if (ShortLoop(c, hi, st)) return nullptr;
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

[[gnu::noinline]] LoopEnd RunCompiled(Interp& in, ForStmt& f, Variant* var, int64_t hi, int64_t st, uint8_t top) {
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
    LoopEnd e = top == StepTopToDouble(false) ? RunLoop<true>(in, *lc, hi, st, false)
                                              : RunLoop<false>(in, *lc, hi, st, top != StepTop(false));
    if (e == LoopEnd::AsUsual) ++f.codeFails;
    return e;
}

} // namespace vbscript
