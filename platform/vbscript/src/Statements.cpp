// The tree's declarations (Dim, ReDim, Const, Erase) and control statements
// (If, Select Case, For, For Each, Do, On Error, With): what each does when it
// runs.
#include <cstdint>
#include <vector>

#include "Code.h"
#include "FastPath.h"
#include "Interp.h"
#include "LoopCode.h"
#include "Operators.h"
#include <vbrt/Error.h>

namespace vbscript {

namespace {
// Evaluates the bounds left to right, each converted to Long. No bounds give an empty list, from
// which NewArray makes an array without dimensions or elements.
std::vector<int32_t> Bounds(Interp& in, const std::vector<ExprP>& exprs) {
    std::vector<int32_t> r;
    for (auto& e : exprs) r.push_back(ToLong(e->Eval(in)));
    return r;
}
} // namespace

Flow DimStmt::Exec(Interp& in) {
    for (DimItem& it : items) {
        // A procedure's own scalar: its slot, Empty since the call began.
        if (it.slot >= 0 && !it.isArray && in.frame->proc) continue;
        Variant* v;
        bool fresh = false;
        if (it.slot >= 0 && in.frame->proc) {
            v = in.frame->slots[static_cast<size_t>(it.slot)];
            fresh = true;
        } else if (in.frame->proc) {
            v = in.DeclareLocal(it.lower);
            fresh = true;
        } else {
            // Asked before DeclareGlobal, after which the name would be found in any case.
            fresh = in.FindGlobal(it.lower) == nullptr;
            v = &in.DeclareGlobal(it.lower).value;
        }
        // In a procedure the array is made anew at each run of the Dim; a global that already
        // holds an array keeps it and its elements. Dim a(3) gives a fixed array of 4 elements,
        // Dim a() a resizable one with none.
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
        // A fixed or locked array is refused before its new bounds are read:
        // a fixed one cannot be resized (5) nor take another array (13).
        if (v->IsArray()) {
            const Array& old = *v->array();
            if (old.fixed) Raise(preserve ? 5 : 13);
            if (old.locks > 0) Raise(10);
        }
        std::vector<int32_t> up = Bounds(in, it.bounds);
        // Made before the variable is touched: a bound below -1 or too large a total raises here
        // and leaves the old array in place.
        auto fresh = NewArray(up, false);
        if (preserve && v->IsArray()) {
            const Array& old = *v->array();
            // An array without dimensions has nothing to preserve and may take any shape.
            if (!old.count.empty()) {
                if (old.count.size() != up.size()) Raise(9);
                // With Preserve, a(2,3) may become a(2,5): the first counts are both 3, and
                // min(12, 18) = 12 elements are copied. Going to a(3,3) compares 3 with 4 and
                // raises 9. Writing d + 1 < size keeps the unsigned size from wrapping when there
                // are no bounds.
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
        // Only a global is marked isConst here; in a procedure the value goes into the name's
        // slot, or into a declared local where it has none.
        if (it.slot >= 0 && in.frame->proc) {
            *in.frame->slots[static_cast<size_t>(it.slot)] = std::move(v);
        } else if (in.frame->proc) {
            *in.DeclareLocal(it.lower) = std::move(v);
        } else {
            GlobalVar& g = in.DeclareGlobal(it.lower);
            g.value = std::move(v);
            // A variable made a constant, or a constant given its value
            // again (which may be another): what was bound to it, or to its
            // value, is bound again.
            g.isConst = true;
            in.NamesChanged();
        }
    }
    return Flow::Normal;
}

// A fixed array keeps its shape and has its elements set to Empty; any other is replaced by an
// array without dimensions, which needs a ReDim before it can hold elements.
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
        // A negative result means there is no fast answer and the condition is evaluated in full
        // below; 0 is false, anything above it true. Later conditions are not evaluated once one
        // holds.
        int fast = TryFastCondition(in, *conds[i]);
        if (fast >= 0) {
            if (fast) return in.ExecBlock(blocks[i]);
            continue;
        }
        Variant tmp;
        // c may refer to tmp, so tmp has to live as long as c is read.
        const Variant& c = conds[i]->EvalRef(in, tmp);
        if (c.type() == vbBoolean ? c.boolValue() : Truthy(c)) return in.ExecBlock(blocks[i]);
    }
    return elseBlock.empty() ? Flow::Normal : in.ExecBlock(elseBlock);
}

Flow SelectStmt::Exec(Interp& in) {
    Variant v = subject->Eval(in);
    return Dispatch(in, v);
}

// Tries the items in order and runs the body of the first hit; items after it are never evaluated,
// so their side effects do not happen.
Flow SelectStmt::Dispatch(Interp& in, const Variant& v) {
    for (Case& c : cases) {
        for (CaseItem& item : c.items) {
            bool hit = false;
            if (item.kind == 0) {
                hit = Compare(v, item.a->Eval(in)) == 0;
            } else if (item.kind == 1) {
                Variant lo = item.a->Eval(in), hi = item.b->Eval(in);
                int c1 = Compare(v, lo), c2 = Compare(v, hi);
                // A result of 2 is no order and must be ruled out by itself, as it would pass c1
                // >= 0. For 5 in 1 To 10, c1 is positive and c2 negative, a hit; in 10 To 1, c1 is
                // negative and nothing matches.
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

// Start, end and step are evaluated once, in that order, before the variable is looked up; what
// the body does to their sources does not change the loop's limits.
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
        // AfterBody means the body has already run for the current value, so the loop is entered
        // at the step; entering at the test would run that body twice.
        switch (RunCompiled(in, *this, var, hi, st, StepTop(wide))) {
        case LoopEnd::Done: return Flow::Normal;
        case LoopEnd::AfterBody: goto stepped;
        case LoopEnd::AsUsual: break;
        }
        for (;;) {
            {
                const Variant& cur = *var;
                const int64_t c = IntLike(cur.type()) ? IntValue(cur) : ToLong(cur);
                // A step of 0 counts as upward. For 1 To 5 Step 2 runs with 1, 3 and 5 and leaves
                // the variable at 7; For 5 To 1 ends at once with it at 5.
                if (st >= 0 ? c > hi : c < hi) break;
                Flow f = RunBlock(in, body);
                if (f == Flow::ExitFor) break;
                if (f != Flow::Normal) return f;
            }
        // The test and body have a block of their own so that the goto above enters no scope past
        // an initialised local.
        stepped:
            Variant& now = *var;
            // The body may have assigned a value of another type, which is stepped by the general
            // addition instead.
            if (!IntLike(now.type())) {
                now = Binary(BinOp::Add, now, inc);
                continue;
            }
            // The sum is formed in 64 bits, so it cannot wrap before FitInteger checks it; a zero
            // type back means overflow.
            const FastR nx = FitInteger(IntValue(now) + st, !wide);
            if (!nx.t) Raise(6);
            now = Variant::OfWord(static_cast<VarType>(nx.t), nx.v);
        }
        return Flow::Normal;
    }
    // The direction is settled once. For 0 To 1 Step 0.5 runs with 0, 0.5 and 1 and ends at 1.5.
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
        // Gives the lock back on every way out, Exit For and errors included. It is declared after
        // a, so it is destroyed first, while the array is still held.
        struct Lock {
            Array& a;
            ~Lock() { --a.locks; }
        } lock{*a};
        // While this count is above 0, ReDim and Erase of the array raise 10, so its elements stay
        // put during the walk.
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
    if (!g.object()) Raise(91);
    // The items are collected before the first pass, so members the body adds to or removes from
    // the object do not alter this walk.
    g.object()->Enumerate(items);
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
            // For While, preUntil is false and the loop ends on a false condition; for Until it is
            // true and ends on a true one. The test after the body works the same way.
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
    // The setting belongs to the current frame, while Err is cleared whichever way it is switched.
    in.frame->resumeNext = resumeNext;
    in.err->Clear();
    return Flow::Normal;
}

Flow WithStmt::Exec(Interp& in) {
    Variant o = obj->Eval(in);
    if (!o.IsObject()) Raise(424);
    in.frame->with.push_back(std::move(o));
    // Pops the object even when the body raises or leaves early; otherwise an enclosing With would
    // find the wrong object on top.
    struct Pop {
        Frame* f;
        ~Pop() { f->with.pop_back(); }
    } pop{in.frame};
    return in.ExecBlock(body);
}

} // namespace vbscript
