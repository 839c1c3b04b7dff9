// s = s & x & y ...: the operands' texts appended to the variable's own text
// where it is, which then grows in place (its room doubled where it runs
// out) instead of being copied whole into a new text by every pass of a
// loop that builds a text piece by piece.
#include <algorithm>
#include <string>
#include <string_view>

#include "InPlace.h"
#include "Operators.h"

namespace vbscript {

namespace {

// The variable an Append op stores: its slot's, or its name's plain
// variable where reading the name reads that very variable; null for any
// other (a constant, a property, a function's name ...).
Variant* AppendTarget(CodeRunner& r, const CodeOp& op) {
    if (op.orig == CodeOp::Store) return RunnerSlots(r)[op.slot];
    Variant* v = StoreNameTarget(r, op);
    return v && InPlace(r, RunnerInterp(r), *op.pb) == v ? v : nullptr;
}

// The text was followed by the k parts (of total bytes), in a block of its
// own made at once (a short one through a buffer here, so that a block the
// thread reuses takes it).
[[gnu::noinline]] Variant Joined(std::string_view was, const std::string_view* parts, size_t k, size_t total) {
    const size_t n = was.size() + total;
    char buf[128];
    if (n <= sizeof buf) {
        // (copy_n, not memcpy: an empty text's data may be null)
        char* q = std::copy_n(was.data(), was.size(), buf);
        for (size_t i = 0; i < k; ++i) q = std::copy_n(parts[i].data(), parts[i].size(), q);
        return Variant::String(std::string_view(buf, n));
    }
    std::string s;
    s.reserve(n);
    s.append(was);
    for (size_t i = 0; i < k; ++i) s.append(parts[i]);
    return Variant::String(std::move(s));
}

// The k parts appended to dst's text: in place where the text is its own
// (its room doubled where it runs out), else (shared with another
// variable, which keeps it) joined to a copy.
[[gnu::always_inline]] inline void AppendParts(Variant& dst, const std::string_view* parts, size_t k, size_t total) {
    std::string& s = dst.mutableStr();
    if (const size_t n = s.size() + total; n > s.capacity()) s.reserve(std::max(n, 2 * s.capacity()));
    for (size_t i = 0; i < k; ++i) s.append(parts[i]);
}

// The text of a value read in place, made without running code: a text's
// own, a whole number's digits (in buf), none for Empty and Null, the text
// of any other value that is no object or array (in made); false for an
// object or an array (whose text its node's evaluation makes, or raises).
[[gnu::always_inline]] inline bool QuietText(const Variant& v, char (&buf)[12], Variant& made, std::string_view& out) {
    if (TextOrWhole(v, buf, out)) return true;
    if (v.IsEmpty() || v.IsNull()) {
        out = {};
        return true;
    }
    if (v.IsObject() || v.IsArray()) return false;
    made = Variant::String(ToString(v));
    out = made.str();
    return true;
}

// The Append op's run where its k operands, at most N, are all read in place
// as texts, whole numbers, Empty or Null, none the variable's own text: no
// code run, their texts appended where they are; false where one is not so,
// with nothing done.
template <size_t N>
[[gnu::always_inline]] inline bool AppendQuiet(CodeRunner& r, const CodeOp& op, Variant& dst, size_t k) {
    Interp& in = RunnerInterp(r);
    const CodeExpr* ops[N];
    const CodeExpr* at = op.px;
    for (size_t i = k; i-- > 0; at = at->pa) ops[i] = at->pb;
    std::string_view parts[N];
    char digits[N][12];
    size_t total = 0;
    for (size_t i = 0; i < k; ++i) {
        const Variant* v = InPlace(r, in, *ops[i]);
        if (!v || v->block() == dst.block()) return false;
        if (!TextOrWhole(*v, digits[i], parts[i]) && !v->IsEmpty() && !v->IsNull()) return false;
        total += parts[i].size();
    }
    AppendParts(dst, parts, k, total);
    return true;
}

// The Append op's run over its k operands, at most N (arrays of N: as few
// values made and ended as the run has).
template <size_t N>
[[gnu::noinline]] Appended AppendRun(CodeRunner& r, const CodeOp& op, Variant* dst, size_t k, Variant& joined) {
    Interp& in = RunnerInterp(r);
    // The operands, leftmost first.
    const CodeExpr* ops[N];
    const CodeExpr* at = op.px;
    for (size_t i = k; i-- > 0; at = at->pa) ops[i] = at->pb;
    // Operands read in place run no code: their texts are taken where they
    // are. From the first that is evaluated by its node (which may run a
    // call that assigns the variable or the operands read), the text read
    // first is held (the join is of it) and each operand's value with it
    // (its text stays while the later ones run), each made a text at once,
    // as & makes it before the next operand is evaluated (Null and Empty
    // add nothing).
    Variant keep;
    bool holding = false;
    const Variant* read[N];
    Variant held[N];
    std::string_view parts[N];
    char digits[N][12];
    size_t total = 0;
    for (size_t i = 0; i < k; ++i) {
        const CodeExpr& a = *ops[i];
        const Variant* v = InPlace(r, in, a);
        if (!v || (!holding && (v->IsObject() || v->IsArray()))) {
            if (!holding) {
                holding = true;
                keep = *dst;
                for (size_t j = 0; j < i; ++j)
                    if (read[j]) held[j] = *read[j];
            }
            v = &a.fn(r, a, held[i]);
        }
        if (holding && v != &held[i]) {
            held[i] = *v;
            v = &held[i];
        }
        if (!QuietText(*v, digits[i], held[i], parts[i])) {
            held[i] = Variant::String(ToString(*v));
            parts[i] = held[i].str();
        }
        // (what is held once code runs: a value read in place whose text
        // has no value of its own here)
        read[i] = v != &held[i] && held[i].IsEmpty() ? v : nullptr;
        total += parts[i].size();
    }
    if (holding) {
        // Still the text read, and held by nothing else (no operand is that
        // text): appended where it is; else joined to the text read.
        dst = AppendTarget(r, op);
        if (!dst || dst->block() != keep.block() || keep.block()->refs != 2) {
            joined = Joined(keep.str(), parts, k, total);
            return Appended::Joined;
        }
        keep = Variant();
    } else {
        // (an operand that is the variable's own text: joined to a copy)
        for (size_t i = 0; i < k; ++i)
            if (read[i] && read[i]->block() == dst->block()) {
                joined = Joined(dst->str(), parts, k, total);
                return Appended::Joined;
            }
    }
    AppendParts(*dst, parts, k, total);
    return Appended::Done;
}

} // namespace

Appended AppendText(CodeRunner& r, const CodeOp& op, Variant& joined) {
    Variant* dst = AppendTarget(r, op);
    if (!dst || !dst->IsString()) return Appended::None;
    const auto k = static_cast<size_t>(op.c);
    if (k == 1) return AppendQuiet<1>(r, op, *dst, k) ? Appended::Done : AppendRun<1>(r, op, dst, k, joined);
    if (k <= 4) return AppendQuiet<4>(r, op, *dst, k) ? Appended::Done : AppendRun<4>(r, op, dst, k, joined);
    if (AppendQuiet<kAppendMost>(r, op, *dst, k)) return Appended::Done;
    return AppendRun<kAppendMost>(r, op, dst, k, joined);
}

} // namespace vbscript
