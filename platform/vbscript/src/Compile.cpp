// A procedure's body compiled into the flat form of Code.h.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Code.h"
#include "FastPath.h"
#include "NumCode.h"
#include "NumFunc.h"

namespace vbscript {

namespace {

constexpr size_t kElemIndexes = 3;
constexpr size_t kBuiltinArgs = 6; // as many as a built-in call reads in place

uint64_t gInlined = 0; // the calls compiled into their callers
// The procedures whose bodies are being compiled (a body compiled into
// another is compiled on its own first, where it is none of them).
thread_local std::vector<const Proc*> gCompiling;
bool Compiling(const Proc* p) {
    for (const Proc* c : gCompiling)
        if (c == p) return true;
    return false;
}

// The chains of SelectCode::texts of a Select whose Cases are all literal
// texts (their blocks' ops known), the first Case of each text only.
void TextTable(SelectCode& sel, const std::vector<CodeExpr>& exprs) {
    size_t n = 8;
    while (n < sel.items.size() * 2) n *= 2;
    sel.textHead.assign(n, 0);
    sel.textMask = static_cast<uint32_t>(n - 1);
    sel.texts.reserve(sel.items.size()); // (so that at stays where it points)
    for (const CaseCode& k : sel.items) {
        const std::string_view t = exprs[static_cast<size_t>(k.a)].lit->str();
        const uint64_t head = SelectCode::Head(t);
        uint32_t* at = &sel.textHead[SelectCode::TextKey(head, t.size()) & (n - 1)];
        while (*at && sel.texts[*at - 1].text != t) at = &sel.texts[*at - 1].next;
        if (*at) continue; // (an earlier Case of the same text matches first)
        sel.texts.push_back({head, static_cast<uint32_t>(t.size()), k.to, 0, t});
        *at = static_cast<uint32_t>(sel.texts.size());
    }
}

class Compiler {
public:
    // p: the procedure whose body it is, null for the top level of unit u;
    // inlines: calls may be compiled into it (InlineCall).
    Compiler(const Proc* p, const Unit* u, ProcCode& c, bool inlines = true)
        : p_(p), unit_(u), c_(c), inlines_(inlines) {}

    void Body(const Block& b) {
        BlockOf(b);
        Emit(CodeOp::Return, nullptr);
    }

private:
    // A field of an op to set to a loop's end once it is known.
    enum class Field : uint8_t { Target, ExitFor, ExitDo };
    struct Loop {
        bool isFor;
        std::vector<std::pair<int32_t, Field>> patches;
    };

    const Proc* p_;
    const Unit* unit_;
    ProcCode& c_;
    std::vector<Loop> loops_;

    int32_t Here() const { return static_cast<int32_t>(c_.ops.size()); }

    int32_t Emit(CodeOp::Kind k, Stmt* s) {
        CodeOp op;
        op.kind = k;
        op.stmt = s;
        if (s) {
            op.line = s->line;
            op.col = s->col;
        }
        op.resume = Here() + 1;
        c_.ops.push_back(op);
        return Here() - 1;
    }

    Loop* Innermost(bool isFor) {
        for (auto it = loops_.rbegin(); it != loops_.rend(); ++it)
            if (it->isFor == isFor) return &*it;
        return nullptr;
    }

    // Ends the innermost loop at the current position.
    void CloseLoop() {
        int32_t end = Here();
        for (auto& [at, field] : loops_.back().patches) {
            CodeOp& op = c_.ops[static_cast<size_t>(at)];
            (field == Field::Target ? op.target : field == Field::ExitFor ? op.exitFor : op.exitDo) = end;
        }
        loops_.pop_back();
    }

    void BlockOf(const Block& b) {
        for (const StmtP& s : b) Statement(*s);
    }

    // A call compiled into the body (InlineCall) while its callee's body is
    // compiled: the procedure, the body's slot of each of its variables
    // (a parameter bound by reference to a global variable that the body
    // only reads: that variable's name, alias, read as the caller reads
    // it), and the jumps of its Exits, to its end; misused where the body
    // does more with such a parameter than read it.
    struct Inlining {
        const Proc* proc;
        std::vector<int32_t> slots;
        std::vector<IdentExpr*> alias;
        std::vector<int32_t> exits;
        bool misused = false;
    };
    std::vector<Inlining> inl_;
    bool inlines_;
    uint32_t extraSlots_ = 0; // the slots after p_'s own, of the calls compiled in
    std::vector<int32_t> fallbacks_; // those calls' own ops (the call statements)

public:
    uint32_t ExtraSlots() const { return extraSlots_; }

private:
    // The procedure whose variables the slots named now are.
    const Proc* Owner() const { return inl_.empty() ? p_ : inl_.back().proc; }
    bool OwnSlot(const IdentExpr& id) const { return id.slot >= 0 && Owner() && id.owner == Owner(); }
    // The slot of the frame a name of the procedure's own text reads and
    // writes as a variable (read, assigned, a For loop's counter): its own
    // variable's (in a call compiled in, the one given that variable), or
    // the slot pointed at the field of the running instance where it is a
    // field of the method's class (Proc::fieldSlots); -1 for any other name.
    // (A field's name with arguments stays a name's call, whose paths take a
    // field's dictionary or object as well as its array.)
    int32_t SlotOf(const IdentExpr& id) {
        if (OwnSlot(id)) {
            if (inl_.empty()) return id.slot;
            Inlining& in = inl_.back();
            in.misused = in.misused || in.alias[static_cast<size_t>(id.slot)];
            return in.slots[static_cast<size_t>(id.slot)];
        }
        if (!inl_.empty() || !p_ || id.owner != p_) return -1;
        const auto fields = static_cast<int32_t>(p_->fieldSlots.size());
        const auto first = static_cast<int32_t>(p_->firstImplicit);
        return id.implicitSlot >= first - fields && id.implicitSlot < first ? id.implicitSlot : -1;
    }
    IdentExpr* AliasOf(const IdentExpr& id) const {
        return inl_.empty() ? nullptr : inl_.back().alias[static_cast<size_t>(id.slot)];
    }

    // The value a read of id, no name of the procedure's own, is compiled as:
    // a global constant's that may not change (Interp::FoldableConst), where
    // id means the global (no field or member of the method's class); null
    // for any other name.
    const Variant* FoldedConst(const IdentExpr& id) const {
        Interp* in = p_ ? (p_->cls ? p_->cls->shared->in : p_->unit ? p_->unit->in : nullptr) : unit_->in;
        const Variant* v = in ? in->FoldableConst(id.lower) : nullptr;
        if (v && p_ && p_->cls && (p_->cls->fieldIndex.count(id.lower) || p_->cls->members.count(id.lower)))
            return nullptr;
        return v;
    }

    void Statement(Stmt& s) {
        if (auto* a = dynamic_cast<AssignStmt*>(&s)) return Assign(*a);
        if (auto* i = dynamic_cast<IfStmt*>(&s)) return If(*i);
        if (auto* f = dynamic_cast<ForStmt*>(&s)) return For(*f);
        if (auto* f = dynamic_cast<ForEachStmt*>(&s)) return ForEach(*f);
        if (auto* d = dynamic_cast<DoStmt*>(&s)) return Do(*d);
        if (auto* e = dynamic_cast<ExitStmt*>(&s)) return Exit(*e);
        if (auto* c = dynamic_cast<SelectStmt*>(&s)) return Select(*c);
        if (dynamic_cast<NopStmt*>(&s)) return;
        if (auto* d = dynamic_cast<DimStmt*>(&s); d && !inl_.empty() && ScalarsOnly(*d)) return;
        if (auto* c = dynamic_cast<CallStmt*>(&s); c && (MemberCall(*c) || NameCall(*c))) return;
        TreeStatement(s);
    }

    void TreeStatement(Stmt& s) {
        int32_t at = Emit(CodeOp::Stmt, &s);
        if (Loop* l = Innermost(true)) l->patches.emplace_back(at, Field::ExitFor);
        if (Loop* l = Innermost(false)) l->patches.emplace_back(at, Field::ExitDo);
    }

    void Assign(AssignStmt& a) {
        if (auto* m = AsMember(a.target.get())) return MemberStore(a, *m, nullptr);
        if (auto* c = AsCall(a.target.get()); c && !a.appendOperand) {
            if (auto* m = AsMember(c->target.get()); m && DirectArgs(*c)) return MemberStore(a, *m, &c->args);
            return AssignElement(a, *c);
        }
        auto* id = AsIdent(a.target.get());
        if (!id) return TreeStatement(a);
        if (auto* c = AsCall(Unparen(a.value.get()));
            c && !a.isSet && !a.appendOperand && c->target->kind == ExprKind::Ident) {
            auto& f = static_cast<IdentExpr&>(*c->target);
            if (!OwnSlot(f) && !FindBuiltin(f.lower) && CallArgs(*c) && InlineCall(a, f, c->args, &a)) return;
        }
        StoreOp(a, *id, -1);
    }

    // The op of a, an assignment to the name id, of the value of node x
    // (-1: its own value's); its index.
    int32_t StoreOp(AssignStmt& a, IdentExpr& id, int32_t x) {
        const int32_t slot = SlotOf(id);
        int32_t at = Emit(a.isSet ? CodeOp::SetVar : slot >= 0 ? CodeOp::Store : CodeOp::StoreName, &a);
        if (x < 0) x = ExprOf(*a.value);
        CodeOp& op = c_.ops[static_cast<size_t>(at)];
        op.slot = slot >= 0 ? slot : id.slot;
        op.x = x;
        return at;
    }

    // name(indexes) = value: the value first, then the indexes, as the tree
    // evaluates them.
    void AssignElement(AssignStmt& a, CallExpr& c) {
        auto* id = AsIdent(c.target.get());
        if (!id || c.args.empty() || c.args.size() > kElemIndexes) return TreeStatement(a);
        int32_t at = Emit(CodeOp::StoreElem, &a);
        int32_t x = ExprOf(*a.value);
        CodeExpr n;
        n.kind = OwnSlot(*id) ? CodeExpr::Elem : CodeExpr::Call;
        n.slot = OwnSlot(*id) ? SlotOf(*id) : -1;
        n.tree = &c;
        int32_t b = WithArgs(n, c.args);
        CodeOp& op = c_.ops[static_cast<size_t>(at)];
        op.x = x;
        op.b = b;
        op.slot = n.slot;
    }

    void If(IfStmt& s) {
        std::vector<int32_t> ends; // the ops after each block that leave the If
        std::vector<int32_t> conds;
        for (size_t i = 0; i < s.conds.size(); ++i) {
            int32_t at = Emit(CodeOp::JumpIfNot, &s);
            conds.push_back(at);
            int32_t x = ExprOf(*s.conds[i]);
            c_.ops[static_cast<size_t>(at)].x = x;
            BlockOf(s.blocks[i]);
            if (i + 1 < s.conds.size() || !s.elseBlock.empty()) ends.push_back(Emit(CodeOp::Jump, &s));
            c_.ops[static_cast<size_t>(at)].target = Here();
        }
        BlockOf(s.elseBlock);
        for (int32_t e : ends) c_.ops[static_cast<size_t>(e)].target = Here();
        // An error in a condition goes on after the whole If.
        for (int32_t at : conds) c_.ops[static_cast<size_t>(at)].resume = Here();
    }

    void For(ForStmt& f) {
        auto* id = AsIdent(f.var.get());
        if (!id) return TreeStatement(f);
        int32_t init = Emit(CodeOp::ForInit, &f);
        int32_t loop = c_.loops++;
        c_.hasLoop = true;
        {
            int32_t x = ExprOf(*f.from), b = ExprOf(*f.to), c = f.step ? ExprOf(*f.step) : -1;
            CodeOp& op = c_.ops[static_cast<size_t>(init)];
            op.x = x;
            op.b = b;
            op.c = c;
        }
        int32_t check = Emit(CodeOp::ForCheck, &f);
        loops_.push_back(Loop{true, {{init, Field::Target}, {check, Field::Target}}});
        BlockOf(f.body);
        int32_t step = Emit(CodeOp::ForStep, &f);
        for (int32_t at : {init, check, step}) {
            CodeOp& op = c_.ops[static_cast<size_t>(at)];
            op.slot = SlotOf(*id);
            op.loop = loop;
        }
        c_.ops[static_cast<size_t>(init)].alt = step;
        c_.ops[static_cast<size_t>(step)].target = check;
        c_.ops[static_cast<size_t>(step)].alt = check + 1;
        CloseLoop();
        for (int32_t at : {init, check, step}) c_.ops[static_cast<size_t>(at)].resume = Here();
    }

    // The ForEachInit op, the body, the ForEachNext op and the ForEachEnd
    // op, where Exit For goes. An error in the collection goes on after the
    // loop. A loop within a Do loop of the body that an Exit Do leaves is the
    // tree's (a jump out of it would pass over its end).
    void ForEach(ForEachStmt& f) {
        if (!AsIdent(f.var.get()) || (Innermost(false) && ExitsDo(f.body))) return TreeStatement(f);
        int32_t init = Emit(CodeOp::ForEachInit, &f);
        int32_t loop = c_.loops++;
        c_.hasLoop = true;
        c_.eachLoops = true;
        int32_t x = ExprOf(*f.group);
        c_.ops[static_cast<size_t>(init)].x = x;
        loops_.push_back(Loop{true, {}});
        BlockOf(f.body);
        int32_t next = Emit(CodeOp::ForEachNext, &f);
        CloseLoop();
        int32_t end = Emit(CodeOp::ForEachEnd, &f);
        for (int32_t at : {init, next, end}) c_.ops[static_cast<size_t>(at)].loop = loop;
        c_.ops[static_cast<size_t>(init)].alt = next;
        c_.ops[static_cast<size_t>(init)].resume = Here();
        c_.ops[static_cast<size_t>(next)].target = init + 1;
    }

    // Whether b holds an Exit Do that leaves it (one not within a Do loop
    // of b's own), in the blocks of its statements too.
    static bool ExitsDo(const Block& b) {
        for (const StmtP& s : b) {
            if (auto* e = dynamic_cast<ExitStmt*>(s.get()); e && e->kind == Flow::ExitDo) return true;
            if (auto* i = dynamic_cast<IfStmt*>(s.get())) {
                for (const Block& in : i->blocks)
                    if (ExitsDo(in)) return true;
                if (ExitsDo(i->elseBlock)) return true;
            } else if (auto* c = dynamic_cast<SelectStmt*>(s.get())) {
                for (const SelectStmt::Case& k : c->cases)
                    if (ExitsDo(k.body)) return true;
                if (ExitsDo(c->elseBlock)) return true;
            } else if (auto* f = dynamic_cast<ForStmt*>(s.get())) {
                if (ExitsDo(f->body)) return true;
            } else if (auto* e = dynamic_cast<ForEachStmt*>(s.get())) {
                if (ExitsDo(e->body)) return true;
            } else if (auto* w = dynamic_cast<WithStmt*>(s.get())) {
                if (ExitsDo(w->body)) return true;
            }
        }
        return false;
    }

    // The Select op, the Cases' blocks one after another (each but the last
    // jumping to the end), then Case Else's. An error in the test value or
    // in a Case's expression goes on after End Select; an object or array
    // tested is the tree's to compare and run (an Exit from its blocks goes
    // where a tree statement's goes).
    void Select(SelectStmt& s) {
        int32_t at = Emit(CodeOp::Select, &s);
        if (Loop* l = Innermost(true)) l->patches.emplace_back(at, Field::ExitFor);
        if (Loop* l = Innermost(false)) l->patches.emplace_back(at, Field::ExitDo);
        SelectCode sel;
        sel.inPlace = true;
        bool chars = true, texts = true, whole = true;
        int32_t x = ExprOf(*s.subject);
        for (const SelectStmt::Case& c : s.cases)
            for (const SelectStmt::CaseItem& item : c.items) {
                CaseCode k;
                k.kind = static_cast<uint8_t>(item.kind);
                k.op = item.op;
                k.a = ExprOf(*item.a);
                if (item.b) k.b = ExprOf(*item.b);
                for (int32_t e : {k.a, k.b})
                    if (e >= 0 && !c_.exprs[static_cast<size_t>(e)].plain) sel.copy = true;
                const CodeExpr& a = c_.exprs[static_cast<size_t>(k.a)];
                if (k.kind != 0 || (a.kind != CodeExpr::Lit && a.kind != CodeExpr::Slot && a.kind != CodeExpr::Name))
                    sel.inPlace = false;
                if (k.kind != 0 || a.kind != CodeExpr::Lit || !a.lit->IsString()) texts = false;
                const bool number = a.kind == CodeExpr::Name ||
                    (a.kind == CodeExpr::Lit && (a.lit->type() == vbInteger || a.lit->type() == vbLong));
                if (k.kind != 0 || !number) whole = false;
                if (k.kind != 0 || a.kind != CodeExpr::Lit || !a.lit->IsString() || a.lit->str().size() != 1 ||
                    sel.items.size() >= 255)
                    chars = false;
                else if (auto& at = sel.byChar[static_cast<unsigned char>(a.lit->str()[0])]; at == 0)
                    at = static_cast<uint8_t>(sel.items.size() + 1);
                sel.items.push_back(k);
            }
        std::vector<int32_t> ends;
        size_t item = 0;
        for (size_t i = 0; i < s.cases.size(); ++i) {
            for (size_t n = 0; n < s.cases[i].items.size(); ++n) sel.items[item++].to = Here();
            BlockOf(s.cases[i].body);
            if (i + 1 < s.cases.size() || !s.elseBlock.empty()) ends.push_back(Emit(CodeOp::Jump, &s));
        }
        if (chars) {
            sel.by = SelectCode::By::Chars;
        } else if (texts && !sel.items.empty()) {
            sel.by = SelectCode::By::Texts;
            TextTable(sel, c_.exprs);
        } else if (whole && !sel.items.empty()) {
            sel.by = SelectCode::By::Whole;
        }
        int32_t other = Here();
        BlockOf(s.elseBlock);
        sel.end = Here();
        for (int32_t e : ends) c_.ops[static_cast<size_t>(e)].target = sel.end;
        CodeOp& op = c_.ops[static_cast<size_t>(at)];
        op.x = x;
        op.c = static_cast<int32_t>(c_.selects.size());
        op.target = other;
        op.resume = sel.end;
        c_.selects.push_back(std::move(sel));
    }

    // A jump out of the loop where cond is until (true for Until, false for
    // While); -1 where there is no condition.
    int32_t LoopCondition(DoStmt& d, Expr* cond, bool until) {
        if (!cond) return -1;
        int32_t at = Emit(until ? CodeOp::JumpIf : CodeOp::JumpIfNot, &d);
        int32_t x = ExprOf(*cond);
        c_.ops[static_cast<size_t>(at)].x = x;
        loops_.back().patches.emplace_back(at, Field::Target);
        return at;
    }

    void Do(DoStmt& d) {
        int32_t top = Here();
        c_.hasLoop = true;
        loops_.push_back(Loop{false, {}});
        int32_t pre = LoopCondition(d, d.preCond.get(), d.preUntil);
        BlockOf(d.body);
        int32_t post = LoopCondition(d, d.postCond.get(), d.postUntil);
        c_.ops[static_cast<size_t>(Emit(CodeOp::Jump, &d))].target = top;
        CloseLoop();
        for (int32_t at : {pre, post})
            if (at >= 0) c_.ops[static_cast<size_t>(at)].resume = Here();
    }

    void Exit(ExitStmt& e) {
        Loop* l = e.kind == Flow::ExitProc ? nullptr : Innermost(e.kind == Flow::ExitFor);
        if (!l && !inl_.empty()) {
            // (a body compiled into another ends where its copy ends)
            inl_.back().exits.push_back(Emit(CodeOp::Jump, &e));
            return;
        }
        if (e.kind == Flow::ExitProc) {
            Emit(CodeOp::Return, &e);
            return;
        }
        if (!l) {
            // Out of no loop of this body: the procedure ends, as in the tree.
            Emit(CodeOp::Return, &e);
            return;
        }
        int32_t at = Emit(CodeOp::Jump, &e);
        l->patches.emplace_back(at, Field::Target);
    }

    // ------------------------------------------------------- expressions

    int32_t Node(CodeExpr n) {
        c_.exprs.push_back(n);
        return static_cast<int32_t>(c_.exprs.size() - 1);
    }

    int32_t TreeNode(Expr& e) {
        CodeExpr n;
        n.kind = CodeExpr::Tree;
        n.tree = &e;
        return Node(n);
    }

    int32_t ExprOf(Expr& e) {
        switch (e.kind) {
        case ExprKind::Literal: {
            CodeExpr n;
            n.kind = CodeExpr::Lit;
            n.plain = true;
            n.lit = &static_cast<LiteralExpr&>(e).value;
            return Node(n);
        }
        case ExprKind::Paren: return ExprOf(*static_cast<ParenExpr&>(e).inner);
        case ExprKind::Ident: {
            auto& id = static_cast<IdentExpr&>(e);
            // (a parameter of a call compiled in that is bound to a global
            // it only reads is read by that global's name)
            const bool own = OwnSlot(id);
            IdentExpr* alias = own ? AliasOf(id) : nullptr;
            const int32_t slot = alias ? -1 : SlotOf(id);
            if (const Variant* v = own || slot >= 0 ? nullptr : FoldedConst(id)) {
                CodeExpr n;
                n.kind = CodeExpr::Lit;
                n.plain = true;
                n.lit = &c_.consts.emplace_back(*v);
                return Node(n);
            }
            if (slot < 0) {
                CodeExpr n;
                n.kind = CodeExpr::Name;
                n.tree = alias ? static_cast<Expr*>(alias) : &e;
                return Node(n);
            }
            CodeExpr n;
            n.kind = CodeExpr::Slot;
            n.plain = true;
            n.slot = slot;
            return Node(n);
        }
        case ExprKind::Call: return CallOf(static_cast<CallExpr&>(e));
        case ExprKind::Member: return MemberOf(static_cast<MemberExpr&>(e), nullptr);
        default: break;
        }
        if (auto* b = dynamic_cast<BinaryExpr*>(&e)) return BinaryOf(b->op, *b->l, *b->r);
        if (auto* is = dynamic_cast<IsExpr*>(&e)) return IsOf(*is, true);
        if (auto* u = dynamic_cast<UnaryExpr*>(&e)) {
            if (auto* is = u->isNot ? dynamic_cast<IsExpr*>(Unparen(u->operand.get())) : nullptr)
                return IsOf(*is, false);
            CodeExpr n;
            n.kind = u->isNot ? CodeExpr::Not : CodeExpr::Neg;
            n.a = ExprOf(*u->operand);
            return Node(n);
        }
        if (auto* ch = dynamic_cast<ChainExpr*>(&e)) return ChainOf(*ch);
        if (dynamic_cast<NewExpr*>(&e)) {
            CodeExpr n;
            n.kind = CodeExpr::New;
            n.tree = &e;
            return Node(n);
        }
        return TreeNode(e);
    }

    static Expr* Unparen(Expr* e) {
        while (e->kind == ExprKind::Paren) e = static_cast<ParenExpr*>(e)->inner.get();
        return e;
    }

    // a Is b, or (same false) Not (a Is b).
    int32_t IsOf(IsExpr& is, bool same) {
        int32_t a = ExprOf(*is.l);
        int32_t b = ExprOf(*is.r);
        CodeExpr n;
        n.kind = CodeExpr::Is;
        n.a = a;
        n.b = b;
        n.compareTrue = same ? 1 : 0;
        return Node(n);
    }

    int32_t BinaryOf(BinOp op, Expr& l, Expr& r) {
        int32_t a = ExprOf(l);
        int32_t b = ExprOf(r);
        CodeExpr n;
        n.kind = CodeExpr::Bin;
        n.op = op;
        n.a = a;
        n.b = b;
        return Node(n);
    }

    // The run left to right, as nested operators; with Is, the tree's own.
    int32_t ChainOf(ChainExpr& ch) {
        for (const auto& k : ch.links)
            if (k.isIs) return TreeNode(ch);
        int32_t acc = ExprOf(*ch.first);
        for (const auto& k : ch.links) {
            int32_t b = ExprOf(*k.operand);
            CodeExpr n;
            n.kind = CodeExpr::Bin;
            n.op = k.op;
            n.a = acc;
            n.b = b;
            acc = Node(n);
        }
        return acc;
    }

    int32_t CallOf(CallExpr& ce) {
        if (auto* m = AsMember(ce.target.get())) return DirectArgs(ce) ? MemberOf(*m, &ce.args) : KeyedOf(ce, *m);
        auto* id = AsIdent(ce.target.get());
        if (!id) return TreeNode(ce);
        CodeExpr n;
        n.tree = &ce;
        if (!OwnSlot(*id) && ce.args.size() <= kBuiltinArgs && FindBuiltin(id->lower)) {
            n.kind = CodeExpr::Builtin;
        } else if (OwnSlot(*id)) {
            if (id->isResult) {
                // (a wrong count of arguments is the tree's error)
                if (!SelfCallOf(ce)) return TreeNode(ce);
                n.kind = CodeExpr::SelfCall;
            } else {
                if (ce.args.empty() || ce.args.size() > kElemIndexes) return TreeNode(ce);
                n.kind = CodeExpr::Elem;
                n.slot = SlotOf(*id);
            }
        } else {
            if (!CallArgs(ce)) return TreeNode(ce);
            n.kind = CodeExpr::Call;
        }
        const bool call = n.kind == CodeExpr::Call || n.kind == CodeExpr::SelfCall;
        ArgsOf(n, ce.args, call, call);
        if (n.kind == CodeExpr::Call || n.kind == CodeExpr::SelfCall)
            for (const ExprP& a : ce.args)
                if (a->kind == ExprKind::Call && !SelfCallOf(static_cast<CallExpr&>(*a))) n.procArgs = true;
        return Node(n);
    }

    // n with the nodes of its arguments (an element's indexes).
    int32_t WithArgs(CodeExpr& n, const std::vector<ExprP>& exprs) {
        ArgsOf(n, exprs, false);
        return Node(n);
    }

    // n's arguments compiled; byValue: one in parentheses is a value (never
    // a variable passed by reference), the tree's; namesRead: a name's or a
    // literal's in parentheses is its node, not passed by reference (a call
    // of a script procedure binds such a node's value as any other value's).
    void ArgsOf(CodeExpr& n, const std::vector<ExprP>& exprs, bool byValue, bool namesRead = false) {
        std::vector<int32_t> args;
        for (const ExprP& a : exprs) {
            Expr* inner = byValue && a->kind == ExprKind::Paren ? Unparen(a.get()) : nullptr;
            const bool read =
                namesRead && inner && (inner->kind == ExprKind::Ident || inner->kind == ExprKind::Literal);
            args.push_back(!inner ? ExprOf(*a) : read ? ExprOf(*inner) : TreeNode(*a));
            // (a constant read as its literal is passed as a value, a copy the
            // callee may change, as the constant's name is)
            CodeExpr& arg = c_.exprs[static_cast<size_t>(args.back())];
            arg.byRef = a->kind == ExprKind::Ident && arg.kind != CodeExpr::Lit;
        }
        n.firstArg = static_cast<int32_t>(c_.args.size());
        n.argCount = static_cast<int32_t>(args.size());
        c_.args.insert(c_.args.end(), args.begin(), args.end());
    }

    // m read or called with args (none where null): its object's node, then
    // the arguments'.
    int32_t MemberOf(MemberExpr& m, const std::vector<ExprP>* args) {
        CodeExpr n;
        n.kind = CodeExpr::Member;
        n.tree = &m;
        if (!m.obj)
            n.slot = kWithTarget;
        else if (dynamic_cast<MeExpr*>(m.obj.get()))
            n.slot = kMeTarget;
        else
            n.a = ExprOf(*m.obj);
        if (args) ArgsOf(n, *args, true);
        return Node(n);
    }

    // o.Item(x) or o.Exists(x), x an element or a call, o no With object
    // nor Me (else MemberCallsOf).
    int32_t KeyedOf(CallExpr& ce, MemberExpr& m) {
        if (ce.args.size() != 1 || ce.args[0]->kind != ExprKind::Call || !m.obj || dynamic_cast<MeExpr*>(m.obj.get()) ||
            (m.lower != "item" && m.lower != "exists"))
            return MemberCallsOf(ce, m);
        CodeExpr n;
        n.kind = CodeExpr::Keyed;
        n.tree = &ce;
        n.a = ExprOf(*m.obj);
        ArgsOf(n, ce.args, true);
        return Node(n);
    }

    // o.Name(args) as a value, among whose arguments are calls: a Member
    // node where they are values (MemberCallArgs), with b the call as the
    // tree evaluates it, which the node runs instead where a name among them
    // means something else when it runs (CodeExpr::procArgs); else the
    // tree's.
    int32_t MemberCallsOf(CallExpr& ce, MemberExpr& m) {
        if (!MemberCallArgs(ce.args)) return TreeNode(ce);
        int32_t whole = TreeNode(ce);
        int32_t x = MemberOf(m, &ce.args);
        CodeExpr& n = c_.exprs[static_cast<size_t>(x)];
        n.b = whole;
        MarkCallArgs(n, ce.args);
        return x;
    }

    // What a call statement calls and its arguments: Name(args) as well as
    // Name args.
    static Expr* CalleeOf(CallStmt& s, const std::vector<ExprP>*& args) {
        args = &s.args;
        if (auto* c = AsCall(s.callee.get()); c && s.hasArgs) {
            args = &c->args;
            return c->target.get();
        }
        return s.callee.get();
    }

    // o.Name args as a statement, where its arguments bind straight into a
    // frame (else the tree's).
    bool MemberCall(CallStmt& s) {
        const std::vector<ExprP>* args = nullptr;
        Expr* callee = CalleeOf(s, args);
        auto* m = AsMember(callee);
        if (!m || !MemberCallArgs(*args)) return false;
        int32_t at = Emit(CodeOp::MemberCall, &s);
        int32_t x = MemberOf(*m, args);
        CodeExpr& n = c_.exprs[static_cast<size_t>(x)];
        MarkCallArgs(n, *args);
        if (n.procArgs) c_.ops[static_cast<size_t>(at)].kind = CodeOp::MemberCallNames;
        c_.ops[static_cast<size_t>(at)].x = x;
        return true;
    }

    // Arguments of a member call bound straight into a frame: DirectArgs,
    // or calls among them of script procedures or built-ins (their values,
    // where their names mean them when the call runs), of the function
    // itself or of members (values).
    bool MemberCallArgs(const std::vector<ExprP>& args) const {
        if (args.size() > kFrameArgs) return false;
        for (const ExprP& a : args) {
            if (a->kind != ExprKind::Call) continue;
            auto& c = static_cast<CallExpr&>(*a);
            if (!BuiltinCallOf(c) && !NameCallOf(c) && !SelfCallOf(c) && !MemberCallOf(*a)) return false;
        }
        return true;
    }

    // A member call n's marks for its arguments: procArgs where one is a
    // call of a name (a procedure's or a built-in's, which the call checks
    // when it runs), lateBind where a call comes after a name.
    void MarkCallArgs(CodeExpr& n, const std::vector<ExprP>& args) const {
        bool named = false;
        for (const ExprP& a : args) {
            n.procArgs |= a->kind == ExprKind::Call && !MemberCallOf(*a) && !SelfCallOf(static_cast<CallExpr&>(*a));
            n.lateBind |= named && a->kind == ExprKind::Call;
            named = named || a->kind == ExprKind::Ident;
        }
    }

    // o.Name(args) as an argument: a value (never a variable passed by
    // reference), taken as one of a call of a procedure where no name comes
    // before it. (A name before it passed to a ByVal parameter is copied by
    // the tree only once all the arguments are evaluated, after the member's
    // code has run; the frame of a procedure's call copies it where it is
    // bound, a member's as the tree: CodeExpr::lateBind.)
    static bool MemberCallOf(const Expr& e) {
        return e.kind == ExprKind::Call && static_cast<const CallExpr&>(e).target->kind == ExprKind::Member;
    }
    static bool MemberCallArg(const std::vector<ExprP>& args, size_t i) {
        if (!MemberCallOf(*args[i])) return false;
        for (size_t j = 0; j < i; ++j)
            if (args[j]->kind == ExprKind::Ident) return false;
        return true;
    }

    // Name args as a statement, where the name is neither the procedure's
    // own variable nor a built-in and its arguments bind straight into a
    // frame (else the tree's): the call made by the op while the name means
    // a script procedure or a member of the running call's class.
    // A function's own name so (its value's variable, with the arguments of
    // its parameters) calls the function itself: a SelfCall node.
    bool NameCall(CallStmt& s) {
        const std::vector<ExprP>* args = nullptr;
        Expr* callee = CalleeOf(s, args);
        auto* id = AsIdent(callee);
        if (!id || !CallArgs(*args)) return false;
        const bool self = OwnSlot(*id) && id->isResult && !args->empty() && args->size() == Owner()->params.size();
        if ((OwnSlot(*id) && !self) || FindBuiltin(id->lower)) return false;
        if (!self && InlineCall(s, *id, *args, nullptr)) return true;
        ProcCallOp(s, *id, *args, self);
        return true;
    }

    // The ProcCall op of s; its index.
    int32_t ProcCallOp(CallStmt& s, IdentExpr& id, const std::vector<ExprP>& args, bool self) {
        int32_t at = Emit(CodeOp::ProcCall, &s);
        CodeExpr n;
        n.kind = self ? CodeExpr::SelfCall : CodeExpr::Name;
        n.tree = &id;
        ArgsOf(n, args, true, true);
        for (const ExprP& a : args)
            if (a->kind == ExprKind::Call && !SelfCallOf(static_cast<CallExpr&>(*a))) n.procArgs = true;
        c_.ops[static_cast<size_t>(at)].x = Node(n);
        return at;
    }

    // ------------------------------------------------- calls compiled in

    // The most ops a body compiled into another may take (its own calls
    // compiled into it among them), and how deep such calls nest.
    static constexpr int32_t kInlineOps = 64;
    static constexpr size_t kInlineDepth = 3;

    static bool ScalarsOnly(const DimStmt& d) {
        for (const DimItem& it : d.items)
            if (it.slot < 0 || it.isArray) return false;
        return true;
    }

    // Whether e reads a variable of q (a slot of q's own) or is of a kind
    // not looked into: the tree, evaluating it where a node gives it up,
    // would read the running frame's slots for q's.
    static bool ReadsSlotsOf(const Expr& e, const Proc* q) {
        switch (e.kind) {
        case ExprKind::Literal: return false;
        case ExprKind::Paren: return ReadsSlotsOf(*static_cast<const ParenExpr&>(e).inner, q);
        case ExprKind::Ident: {
            auto& id = static_cast<const IdentExpr&>(e);
            return id.slot >= 0 && id.owner == q;
        }
        case ExprKind::Call: {
            auto& c = static_cast<const CallExpr&>(e);
            if (ReadsSlotsOf(*c.target, q)) return true;
            for (const ExprP& a : c.args)
                if (ReadsSlotsOf(*a, q)) return true;
            return false;
        }
        default: break;
        }
        if (auto* b = dynamic_cast<const BinaryExpr*>(&e)) return ReadsSlotsOf(*b->l, q) || ReadsSlotsOf(*b->r, q);
        if (auto* u = dynamic_cast<const UnaryExpr*>(&e)) return ReadsSlotsOf(*u->operand, q);
        if (auto* ch = dynamic_cast<const ChainExpr*>(&e)) {
            if (ReadsSlotsOf(*ch->first, q)) return true;
            for (const auto& k : ch->links)
                if (ReadsSlotsOf(*k.operand, q)) return true;
            return false;
        }
        return true;
    }

    // Whether a name a body compiled into p_ reads, writes or calls means
    // there what it means in its own procedure's call: no variable p_
    // declares, a global variable or a procedure (which a name p_ uses
    // without declaring it, a variable of its call only where it has no
    // other meaning, always means, as does the body's own use of it), or
    // a built-in that runs no text.
    bool NameHere(const std::string& lower, bool builtin = false) const {
        if (p_ && p_->slotOf.count(lower)) return false;
        if (builtin)
            return !(p_ && p_->implicitOf.count(lower)) && lower != "eval" && lower != "execute" &&
                lower != "executeglobal";
        return unitIn()->FindGlobal(lower) || unitIn()->HasProc(lower);
    }

    // Whether the ops from `from` to `to` and the nodes from `firstExpr`
    // on, a body q compiled in, run as they would in q's own call: kinds
    // that read only slots, names, literals and globals' elements, no call
    // of a script procedure but the copies compiled in (whose own call
    // statements run where a copy's name means another procedure: with no
    // arguments of q's variables), nothing the tree may evaluate with q's
    // slots in the caller's frame.
    bool InlinedRuns(const Proc* q, int32_t from, int32_t to, size_t firstExpr) const {
        for (size_t i = firstExpr; i < c_.exprs.size(); ++i) {
            const CodeExpr& n = c_.exprs[i];
            switch (n.kind) {
            case CodeExpr::Slot:
            case CodeExpr::Lit:
            case CodeExpr::Bin:
            case CodeExpr::Neg:
            case CodeExpr::Not:
            case CodeExpr::Is: break;
            case CodeExpr::Name:
                if (!NameHere(static_cast<const IdentExpr&>(*n.tree).lower)) return false;
                break;
            case CodeExpr::Builtin:
            case CodeExpr::Call: {
                // (a Call of a global's element: no procedure of its name now)
                auto& c = static_cast<const CallExpr&>(*n.tree);
                auto& id = static_cast<const IdentExpr&>(*c.target);
                if (!NameHere(id.lower, n.kind == CodeExpr::Builtin) || ReadsSlotsOf(c, q)) return false;
                if (n.kind == CodeExpr::Call && unitIn()->HasProc(id.lower) && !FallbackNode(i)) return false;
                break;
            }
            default: return false;
            }
        }
        for (int32_t pc = from; pc < to; ++pc) {
            const CodeOp& op = c_.ops[static_cast<size_t>(pc)];
            switch (op.kind) {
            case CodeOp::Store:
            case CodeOp::Jump:
            case CodeOp::JumpIf:
            case CodeOp::JumpIfNot:
            case CodeOp::InlineEnter:
            case CodeOp::InlineArg:
            case CodeOp::InlineLeave: break;
            case CodeOp::Select:
                for (const CaseCode& k : c_.selects[static_cast<size_t>(op.c)].items)
                    for (int32_t e : {k.a, k.b})
                        if (e >= 0 && !c_.exprs[static_cast<size_t>(e)].plain) return false;
                break;
            case CodeOp::StoreName: {
                auto& a = static_cast<const AssignStmt&>(*op.stmt);
                if (!NameHere(static_cast<const IdentExpr&>(*a.target).lower)) return false;
                break;
            }
            case CodeOp::StoreElem:
                if (op.slot >= 0 || ReadsSlotsOf(*static_cast<const AssignStmt&>(*op.stmt).target, q)) return false;
                break;
            case CodeOp::ProcCall: {
                bool mine = false;
                for (int32_t f : fallbacks_) mine = mine || f == pc;
                if (!mine) return false;
                break;
            }
            default: return false;
            }
        }
        return true;
    }

    // Whether node i is the value of the own op of a Function's call compiled in.
    bool FallbackNode(size_t i) const {
        for (int32_t f : fallbacks_)
            if (c_.ops[static_cast<size_t>(f)].x == static_cast<int32_t>(i)) return true;
        return false;
    }

    Interp* unitIn() const { return p_ ? (p_->unit ? p_->unit->in : nullptr) : unit_->in; }

    // The slots a body compiled in takes after p_'s own.
    int32_t NextSlot() const { return static_cast<int32_t>((p_ ? p_->slotNames.size() : 0) + extraSlots_); }
    int32_t NewSlot() {
        ++extraSlots_;
        return NextSlot() - 1;
    }

    // What compiling a call in may have to undo.
    struct Mark {
        size_t ops, exprs, args, consts, selects, inlined, fallbacks;
        int32_t loops;
        uint32_t extra;
        bool hasLoop;
    };
    Mark Marked() const {
        return {c_.ops.size(),     c_.exprs.size(),   c_.args.size(), c_.consts.size(), c_.selects.size(),
                c_.inlined.size(), fallbacks_.size(), c_.loops,       extraSlots_,      c_.hasLoop};
    }
    void Undo(const Mark& m) {
        c_.ops.resize(m.ops);
        c_.exprs.resize(m.exprs);
        c_.args.resize(m.args);
        c_.consts.resize(m.consts);
        c_.selects.resize(m.selects);
        c_.inlined.resize(m.inlined);
        fallbacks_.resize(m.fallbacks);
        c_.loops = m.loops;
        extraSlots_ = m.extra;
        c_.hasLoop = m.hasLoop;
    }

    // Whether calls may be compiled into this body: a global procedure's
    // whose text runs no text in its frame (Execute, Eval), or the top
    // level of a unit run in the global frame.
    bool InlinesHere() const {
        if (!inlines_ || !InlineCallsOn() || inl_.size() >= kInlineDepth || !unitIn()) return false;
        if (!p_) return unitIn()->frame == &unitIn()->global;
        return !p_->cls && !p_->namesFrameRunners;
    }

    // A call of the global procedure id names, with args, compiled into the
    // body where that runs as its call would: a call statement s of a Sub
    // (store null), or the assignment store of a Function's value. Its ops:
    // InlineEnter; the arguments that are values evaluated into slots of
    // their own (a variable of the caller's passed by reference is that
    // variable's slot itself, a global one only read its name); the body
    // with its variables in slots of the body's frame and its Exits jumps
    // to the InlineLeave that ends them; a Function's value then stored
    // from its slot, which an InlineLeave of that slot ends; a jump past
    // the statement's own op, which runs where the name means something
    // else or the call has no room. An error in any of them ends the
    // copy's variables (CodeRunner) and goes on, under On Error Resume
    // Next, after the statement. False, nothing compiled, where the
    // procedure or its arguments are of another kind.
    bool InlineCall(Stmt& s, IdentExpr& id, const std::vector<ExprP>& args, AssignStmt* store) {
        if (!InlinesHere()) return false;
        Proc* q = unitIn()->GlobalProcNamed(id.lower);
        if (!q || q->cls || q->type != (store ? ProcType::Function : ProcType::Sub) || q->namesFrameRunners ||
            q->params.size() != args.size() || q == p_)
            return false;
        for (const Inlining& i : inl_)
            if (i.proc == q) return false;
        // A function computed in place or as a number function at its call
        // sites, and a body with a loop (run as a region of its own), cost
        // less as they are.
        if (Compiling(q) || (store && LeafValue(*q))) return false;
        if (ProcCode* own = CodeOf(*q);
            own->numFn || own->hasLoop || static_cast<int32_t>(own->ops.size()) > kInlineOps + 1)
            return false;
        // (a name the procedure uses without declaring it would be a
        // variable of its call where it meant nothing else)
        for (const auto& [name, slot] : q->implicitOf)
            if (!NameHere(name)) return false;
        const Mark mark = Marked();
        auto undo = [&] {
            Undo(mark);
            return false;
        };
        Inlining in{q, std::vector<int32_t>(q->firstImplicit, -1), std::vector<IdentExpr*>(q->firstImplicit), {}};
        // The arguments first: each a variable of the caller's (its slot, or a
        // global's name), else a value evaluated by an InlineArg op into
        // the slot found for it below (a value passed by reference is the
        // parameter's variable, which ends as held; one passed by value is
        // held besides where it may be an object or array).
        enum class Arg : uint8_t { Bound, Value, HeldValue, Held };
        std::vector<Arg> kinds(args.size(), Arg::Bound);
        std::vector<int32_t> argOps(args.size(), -1);
        const int32_t enter = Emit(CodeOp::InlineEnter, &s);
        for (size_t i = 0; i < args.size(); ++i) {
            Expr& a = *args[i];
            const bool byRef = !q->params[i].byVal;
            if (!inl_.empty() && a.kind != ExprKind::Literal) return undo();
            if (a.kind == ExprKind::Ident) {
                auto& v = static_cast<IdentExpr&>(a);
                if (byRef && OwnSlot(v) && !AliasOf(v)) {
                    in.slots[i] = SlotOf(v);
                    continue;
                }
                if (byRef) {
                    if (OwnSlot(v) || !unitIn()->FindGlobal(v.lower) || (p_ && p_->slotOf.count(v.lower)))
                        return undo();
                    in.alias[i] = &v;
                    continue;
                }
            } else if (a.kind == ExprKind::Call) {
                return undo();
            }
            argOps[i] = Emit(CodeOp::InlineArg, &s);
            const int32_t x = ExprOf(a);
            c_.ops[static_cast<size_t>(argOps[i])].x = x;
            const CodeExpr::Kind k = c_.exprs[static_cast<size_t>(x)].kind;
            const bool number = k == CodeExpr::Lit || k == CodeExpr::Bin || k == CodeExpr::Neg || k == CodeExpr::Not;
            kinds[i] = byRef ? Arg::Held : a.kind != ExprKind::Ident && !number ? Arg::HeldValue : Arg::Value;
        }
        // Then the slots, numbered in the order a call's frame ends its
        // variables: the parameters by value, the others declared, the
        // values held, the function's value last.
        const int32_t first = NextSlot();
        for (size_t i = 0; i < args.size(); ++i)
            if (kinds[i] == Arg::Value || kinds[i] == Arg::HeldValue) in.slots[i] = NewSlot();
        for (size_t k = q->params.size(); k < in.slots.size(); ++k)
            if (static_cast<int>(k) != q->resultSlot) in.slots[k] = NewSlot();
        for (size_t i = 0; i < args.size(); ++i) {
            if (argOps[i] < 0) continue;
            CodeOp& op = c_.ops[static_cast<size_t>(argOps[i])];
            if (kinds[i] == Arg::Held) in.slots[i] = NewSlot();
            op.slot = in.slots[i];
            if (kinds[i] == Arg::HeldValue) op.b = NewSlot();
        }
        const int32_t last = NextSlot();
        const int32_t result = q->resultSlot >= 0 ? in.slots[static_cast<size_t>(q->resultSlot)] = NewSlot() : -1;
        const int32_t body = Here();
        const size_t firstExpr = c_.exprs.size();
        std::vector<Loop> outer;
        std::swap(outer, loops_);
        inl_.push_back(std::move(in));
        BlockOf(q->body);
        Inlining done = std::move(inl_.back());
        inl_.pop_back();
        std::swap(outer, loops_);
        const int32_t leave = Emit(CodeOp::InlineLeave, &s);
        c_.ops[static_cast<size_t>(leave)].slot = first;
        c_.ops[static_cast<size_t>(leave)].b = last;
        if (done.misused || leave - body > kInlineOps || !InlinedRuns(q, body, leave, firstExpr)) return undo();
        for (int32_t e : done.exits) c_.ops[static_cast<size_t>(e)].target = leave;
        for (int32_t pc = body; pc < leave; ++pc)
            if (CodeOp& o = c_.ops[static_cast<size_t>(pc)]; o.kind == CodeOp::Select) o.alt = 0;
        int32_t end = leave;
        if (store) {
            CodeExpr n;
            n.kind = CodeExpr::Slot;
            n.plain = true;
            n.slot = result;
            StoreOp(*store, static_cast<IdentExpr&>(*store->target), Node(n));
            end = Emit(CodeOp::InlineLeave, &s);
            c_.ops[static_cast<size_t>(end)].slot = result;
            c_.ops[static_cast<size_t>(end)].b = result + 1;
        }
        const int32_t past = Emit(CodeOp::Jump, &s);
        const int32_t own = store ? StoreOp(*store, static_cast<IdentExpr&>(*store->target), -1)
                                  : ProcCallOp(static_cast<CallStmt&>(s), id, args, false);
        const int32_t after = Here();
        for (int32_t pc = enter; pc <= end; ++pc) c_.ops[static_cast<size_t>(pc)].resume = after;
        c_.ops[static_cast<size_t>(past)].target = after;
        CodeOp& op = c_.ops[static_cast<size_t>(enter)];
        op.x = c_.ops[static_cast<size_t>(own)].x;
        op.target = own;
        op.c = static_cast<int32_t>(c_.inlined.size());
        c_.inlined.push_back(InlinedCall{enter, end, q, first, last, result});
        fallbacks_.push_back(own);
        ++gInlined;
        return true;
    }

    // o.Name = v or o.Name(args) = v (Let or Set): the value first, then the
    // object, then the arguments, as the tree.
    void MemberStore(AssignStmt& a, MemberExpr& m, const std::vector<ExprP>* args) {
        int32_t at = Emit(CodeOp::MemberStore, &a);
        int32_t v = ExprOf(*a.value);
        int32_t x = MemberOf(m, args);
        c_.exprs[static_cast<size_t>(x)].b = v;
        c_.ops[static_cast<size_t>(at)].x = x;
    }

    // The function calling itself with its own count of arguments, bound
    // straight into its frame.
    bool SelfCallOf(const CallExpr& ce) const {
        auto* id = AsIdent(ce.target.get());
        return id && OwnSlot(*id) && id->isResult && !ce.args.empty() && ce.args.size() == Owner()->params.size() &&
            CallArgs(ce);
    }

    // A call of a name that is none of the procedure's own variables nor a
    // built-in: a script procedure's where it runs (its value), or an
    // element of an array (a variable, passed by reference:
    // CodeExpr::procArgs).
    bool NameCallOf(const CallExpr& ce) const {
        auto* id = AsIdent(ce.target.get());
        return id && !OwnSlot(*id) && !(ce.args.size() <= kBuiltinArgs && FindBuiltin(id->lower)) && CallArgs(ce);
    }

    // Arguments of a call of a script procedure bound straight into its
    // frame: up to kFrameArgs, those that are calls themselves calls of
    // procedures or built-ins (their values) compiled as such, elements of
    // the procedure's own arrays (by reference), or member calls
    // (MemberCallArg).
    bool CallArgs(const CallExpr& ce) const { return CallArgs(ce.args); }
    bool CallArgs(const std::vector<ExprP>& args) const {
        if (args.size() > kFrameArgs) return false;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i]->kind != ExprKind::Call) continue;
            auto& c = static_cast<CallExpr&>(*args[i]);
            if (!SelfCallOf(c) && !NameCallOf(c) && !BuiltinCallOf(c) && !OwnElementOf(c) && !MemberCallArg(args, i))
                return false;
        }
        return true;
    }

    // An element of an array of the procedure's own variable (an Elem node).
    bool OwnElementOf(const CallExpr& ce) const {
        auto* id = AsIdent(ce.target.get());
        return id && OwnSlot(*id) && !id->isResult && !ce.args.empty() && ce.args.size() <= kElemIndexes;
    }

    // A call of a built-in (its value, where its name means the built-in
    // when the call runs: CodeExpr::procArgs).
    bool BuiltinCallOf(const CallExpr& ce) const {
        auto* id = AsIdent(ce.target.get());
        return id && !OwnSlot(*id) && ce.args.size() <= kBuiltinArgs && FindBuiltin(id->lower);
    }

    // Arguments a member call binds straight into the new frame: up to
    // kFrameArgs, none an array element (which the tree pins while the call
    // runs).
    static bool DirectArgs(const CallExpr& ce) { return DirectArgs(ce.args); }
    static bool DirectArgs(const std::vector<ExprP>& args) {
        if (args.size() > kFrameArgs) return false;
        for (const ExprP& a : args)
            if (a->kind == ExprKind::Call) return false;
        return true;
    }
};

// Whether n is read where it is as an index: a slot, or an Integer or Long literal.
bool QuickIndex(const CodeExpr& n) {
    return n.kind == CodeExpr::Slot || (n.kind == CodeExpr::Lit && (n.it == vbInteger || n.it == vbLong));
}

// Whether a StoreElem op reads its value and finds its element without
// running code (CodeOp::quickElem): 1 where all it reads are slots and
// literals, 2 where names too, 3 where its value is a number (a literal's,
// or one its number path computes, not an update of the element) stored
// into a name's array or at a computed index (5 where that is a literal
// into a name's array at a slot, a literal or a name), 4 for a Set of a
// slot's, a literal's or a name's value.
uint8_t QuickElemStore(const CodeOp& op) {
    const CodeExpr& x = *op.px;
    const CodeExpr& t = *op.pb;
    if (t.argCount != 1) return 0;
    const CodeExpr& i = *t.argp[0];
    if (op.slot < 0 && t.kind != CodeExpr::Call) return 0;
    // (an index of another kind computed by its number path, which reads
    // variables and literals only)
    const bool computed = !QuickIndex(i) && i.kind != CodeExpr::Name;
    if (computed && !i.ifn) return 0;
    if (static_cast<AssignStmt&>(*op.stmt).isSet)
        return x.kind == CodeExpr::Slot || x.kind == CodeExpr::Lit || x.kind == CodeExpr::Name ? 4 : 0;
    const bool elem = x.kind == CodeExpr::Elem && x.argCount == 1 && QuickIndex(*x.pa);
    const bool number = x.kind == CodeExpr::Lit
        ? x.it != 0
        : !elem && x.kind != CodeExpr::Slot && x.kind != CodeExpr::Name && x.ifn && !op.update;
    if (number && op.slot < 0 && x.kind == CodeExpr::Lit && (i.kind == CodeExpr::Name || QuickIndex(i))) return 5;
    if (number && (op.slot < 0 || (computed && x.kind == CodeExpr::Lit))) return 3;
    // (an element at an index its number path computes, a(i + gap), read in
    // place as StoreElemFound reads it)
    const bool elemAt = x.kind == CodeExpr::Elem && x.argCount == 1 && !elem && x.pa->ifn;
    if (!elem && !elemAt && x.kind != CodeExpr::Slot && x.kind != CodeExpr::Lit && x.kind != CodeExpr::Name) return 0;
    const bool names = op.slot < 0 || computed || elemAt || i.kind == CodeExpr::Name || x.kind == CodeExpr::Name;
    return names ? 2 : 1;
}

// Whether a Store's value x is an element of a local array at an index
// that is a slot or a whole-number literal (CodeOp::quickElem 1: copied from
// where it is, StoreOfElement).
uint8_t QuickElemRead(const CodeExpr& x) {
    return x.kind == CodeExpr::Elem && x.argCount == 1 && QuickIndex(*x.pa) ? 1 : 0;
}

// How a SetVar's value x is read where it is (CodeOp::quickElem): 1 for a
// slot, a literal or a name, 2 for a member without arguments of the
// object a variable holds (a field, where the site finds one), else 0.
uint8_t QuickSet(const CodeExpr& x) {
    if (x.kind == CodeExpr::Slot || x.kind == CodeExpr::Lit || x.kind == CodeExpr::Name) return 1;
    return x.kind == CodeExpr::Member && x.argCount == 0 && x.pa ? 2 : 0;
}

// A Store or StoreName of a run of & whose leftmost operand reads the very
// variable stored (s = s & x, s = s & x & y): made an Append of the run's
// other operands, up to kAppendMost of them.
void MarkAppend(CodeOp& op) {
    if (op.kind != CodeOp::Store && op.kind != CodeOp::StoreName) return;
    const CodeExpr* at = op.px;
    int32_t k = 0;
    for (; at->kind == CodeExpr::Bin && at->op == BinOp::Concat; at = at->pa)
        if (++k > static_cast<int32_t>(kAppendMost)) return;
    if (k == 0) return;
    if (op.kind == CodeOp::Store ? at->kind != CodeExpr::Slot || at->slot != op.slot
                                 : at->kind != CodeExpr::Name ||
                static_cast<const IdentExpr*>(at->tree)->lower !=
                    static_cast<const IdentExpr&>(*static_cast<AssignStmt*>(op.stmt)->target).lower)
        return;
    op.orig = op.kind;
    op.kind = CodeOp::Append;
    op.pb = at;
    op.c = k;
}

// The nodes are where they stay: linked and bound. unit: the one whose
// functions the body's calls are taken to call (null for none).
void Link(ProcCode& code, const Unit* unit) {
    for (int32_t a : code.args) code.argNodes.push_back(&code.exprs[static_cast<size_t>(a)]);
    for (CodeExpr& n : code.exprs) {
        n.argp = code.argNodes.data() + n.firstArg;
        if (n.a >= 0) n.pa = &code.exprs[static_cast<size_t>(n.a)];
        if (n.b >= 0) n.pb = &code.exprs[static_cast<size_t>(n.b)];
    }
    for (CodeExpr& n : code.exprs) BindNode(code, n);
    LinkJoins(code);
    for (SelectCode& sel : code.selects)
        for (CaseCode& k : sel.items) {
            k.pa = &code.exprs[static_cast<size_t>(k.a)];
            if (k.b >= 0) k.pb = &code.exprs[static_cast<size_t>(k.b)];
        }
    for (CodeOp& op : code.ops) {
        if (op.kind == CodeOp::ForStep) op.c = code.ops[static_cast<size_t>(op.target)].target;
        if (op.x >= 0) op.px = &code.exprs[static_cast<size_t>(op.x)];
        if (op.b >= 0) op.pb = &code.exprs[static_cast<size_t>(op.b)];
        if (op.kind == CodeOp::Store && op.px->kind == CodeExpr::Slot) {
            op.kind = CodeOp::Copy;
            op.b = op.px->slot;
        }
        MarkAppend(op);
    }
    // A jump goes where the jumps it lands on go (a few of them), and one
    // that lands on the end returns there.
    for (CodeOp& op : code.ops) {
        if (op.kind != CodeOp::Jump) continue;
        for (int hops = 0; hops < 8; ++hops) {
            const CodeOp& to = code.ops[static_cast<size_t>(op.target)];
            if (to.kind == CodeOp::Return) {
                op.kind = CodeOp::Return;
                break;
            }
            if (to.kind != CodeOp::Jump || &to == &op) break;
            op.target = to.target;
        }
    }
    // The statements' expressions and an element store's indexes: built
    // once all nodes are bound (a program reads its nodes' choices).
    for (CodeOp& op : code.ops) {
        switch (op.kind) {
        case CodeOp::Store:
        case CodeOp::StoreName: BindProg(code, code.exprs[static_cast<size_t>(op.x)]); break;
        case CodeOp::JumpIf:
        case CodeOp::JumpIfNot: BindProg(code, code.exprs[static_cast<size_t>(op.x)]); break;
        case CodeOp::StoreElem: {
            BindProg(code, code.exprs[static_cast<size_t>(op.x)]);
            const CodeExpr& t = code.exprs[static_cast<size_t>(op.b)];
            for (int32_t i = 0; i < t.argCount; ++i)
                BindProg(code, code.exprs[static_cast<size_t>(code.args[static_cast<size_t>(t.firstArg + i)])]);
            op.update = ElementUpdateOf(code, op);
            break;
        }
        case CodeOp::MemberStore: op.update = ElementUpdateOf(code, op); break;
        default: break;
        }
    }
    for (CodeOp& op : code.ops) {
        if (op.kind == CodeOp::StoreElem) op.quickElem = QuickElemStore(op);
        if (op.kind == CodeOp::Store) op.quickElem = QuickElemRead(*op.px);
        if (op.kind == CodeOp::SetVar) op.quickElem = QuickSet(*op.px);
    }
    BuildRegions(code, unit);
    for (CodeOp& op : code.ops) {
        if (op.kind == CodeOp::JumpIfNot && op.px->compare != CodeExpr::kNoCompare) op.kind = CodeOp::JumpIfNotCompare;
        if (op.kind == CodeOp::StoreName && op.px->nameStep) op.kind = CodeOp::StepName;
    }
}

} // namespace

bool& InlineCallsOn() {
    static bool on = [] {
        const char* s = std::getenv("HV_VBSCRIPT_INLINE");
        return !(s && std::strcmp(s, "0") == 0);
    }();
    return on;
}

uint64_t InlinedCalls() { return gInlined; }

namespace {

// p's body compiled into code, with calls compiled into it where inline.
void CompileInto(Proc& p, ProcCode& code, bool inlines) {
    gCompiling.push_back(&p);
    Compiler compiler(&p, nullptr, code, inlines);
    compiler.Body(p.body);
    gCompiling.pop_back();
    code.slots = static_cast<uint32_t>(p.slotNames.size()) + compiler.ExtraSlots();
    code.params = static_cast<uint32_t>(p.params.size());
    code.firstImplicit = static_cast<uint32_t>(p.firstImplicit);
    code.fieldSlots = static_cast<uint32_t>(p.fieldSlots.size());
    code.result = p.resultSlot;
    for (size_t i = 0; i < p.params.size() && i < 32; ++i)
        if (p.params[i].byVal) code.byVal |= uint32_t{1} << i;
    Link(code, p.unit);
    FindNumberBody(p, code);
}

} // namespace

ProcCode* CompileCode(Proc& p) {
    // A function that is a number function without calls compiled into it
    // stays one (its calls compute it without a frame); else the calls go in.
    auto code = std::make_shared<ProcCode>();
    const bool function = p.type == ProcType::Function && InlineCallsOn();
    CompileInto(p, *code, !function);
    if (function && !code->numFn) {
        auto inlined = std::make_shared<ProcCode>();
        CompileInto(p, *inlined, true);
        if (!inlined->inlined.empty()) code = std::move(inlined);
    }
    p.code = std::move(code);
    p.codeState = 1;
    return p.code.get();
}

ProcCode* CompileMain(Unit& u) {
    if (u.codeState == 1) return u.code.get();
    if (u.codeState == 2) return nullptr;
    // Only a top level with a loop of its own gains: other code runs once.
    u.codeState = 2;
    bool loops = false;
    for (const StmtP& s : u.main)
        loops = loops || dynamic_cast<ForStmt*>(s.get()) || dynamic_cast<ForEachStmt*>(s.get()) ||
            dynamic_cast<DoStmt*>(s.get());
    if (!loops) return nullptr;
    auto code = std::make_shared<ProcCode>();
    Compiler compiler(nullptr, &u, *code);
    compiler.Body(u.main);
    code->slots = compiler.ExtraSlots();
    Link(*code, &u);
    u.code = std::move(code);
    u.codeState = 1;
    return u.code.get();
}

} // namespace vbscript
