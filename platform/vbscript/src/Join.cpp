// A run of & over operands read in place or computing whole numbers
// (prev & " " & w, "#" & (n + 1)): each operand's text (a whole number's
// digits, Empty's none) taken where it is, the joined text made in one block
// at once, without a text of each step between.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "InPlace.h"
#include "Operators.h"

namespace vbscript {

namespace {

// Whether a's number path computes it (an operator on numbers other than a
// division, a negation, a built-in such as Len), without running code: an
// operand of a run that JoinInPlace takes where it gives an Integer or a
// Long.
bool ComputesWhole(const CodeExpr& a) {
    if (!a.ifn) return false;
    switch (a.kind) {
    case CodeExpr::Bin:
        return a.op == BinOp::Add || a.op == BinOp::Sub || a.op == BinOp::Mul || a.op == BinOp::Mod ||
            a.op == BinOp::IntDiv;
    case CodeExpr::Neg:
    case CodeExpr::Builtin: return true;
    default: return false;
    }
}

// The operands of n's run of &, leftmost first, in ops; their count, 0
// where the run has more than kJoinMost or an operand JoinInPlace does not
// take.
size_t JoinOperands(const CodeExpr& n, const CodeExpr* (&ops)[kJoinMost]) {
    if (n.kind != CodeExpr::Bin || n.op != BinOp::Concat) return 0;
    size_t k = 0;
    const CodeExpr* at = &n;
    const CodeExpr* back[kJoinMost];
    for (; at->kind == CodeExpr::Bin && at->op == BinOp::Concat; at = at->pa) {
        if (k + 1 >= kJoinMost) return 0;
        back[k++] = at->pb;
    }
    ops[0] = at;
    for (size_t i = 0; i < k; ++i) ops[i + 1] = back[k - 1 - i];
    for (size_t i = 0; i <= k; ++i)
        if (!ReadsInPlace<false>(*ops[i]) && !ComputesWhole(*ops[i])) return 0;
    return k + 1;
}

// A text's bytes, where it is read.
struct Piece {
    const char* p;
    size_t n;
};

} // namespace

void LinkJoins(ProcCode& code) {
    std::vector<std::pair<CodeExpr*, size_t>> runs;
    for (CodeExpr& n : code.exprs) {
        const CodeExpr* ops[kJoinMost];
        const size_t k = JoinOperands(n, ops);
        if (k == 0) continue;
        runs.emplace_back(&n, code.joinNodes.size());
        code.joinNodes.insert(code.joinNodes.end(), ops, ops + k);
        code.joinNodes.push_back(nullptr);
    }
    for (auto [n, at] : runs) {
        n->argp = code.joinNodes.data() + at;
        n->fn = JoinValue;
    }
}

bool JoinInPlace(CodeRunner& r, const CodeExpr& n, Variant& out) {
    Interp& in = RunnerInterp(r);
    Piece parts[kJoinMost];
    char digits[kJoinMost][12];
    size_t k = 0, total = 0;
    for (const CodeExpr* const* op = n.argp; *op; ++op, ++k) {
        const CodeExpr& a = **op;
        std::string_view t;
        if (const Variant* v = InPlace(r, in, a)) {
            if (!TextOrWhole(*v, digits[k], t) && !v->IsEmpty()) return false;
        } else {
            // (none read in place: a whole number computed, or the usual way)
            if (ReadsInPlace<false>(a)) return false;
            const FastR f = a.ifn(r, a);
            if (f.t != vbInteger && f.t != vbLong) return false;
            t = text::WholeText(f.v, digits[k]);
        }
        parts[k] = {t.data(), t.size()};
        total += t.size();
    }
    // (read in place, nothing run since: the texts are still where they were)
    out = Variant::StringOfLength(total);
    char* q = out.mutableStr().data();
    for (size_t i = 0; i < k; q += parts[i].n, ++i) text::CopyBytes(q, parts[i].p, parts[i].n);
    return true;
}

} // namespace vbscript
