// The number paths of the built-ins over texts and arrays at a compiled
// body's call sites (NumCode.h: TextBuiltinFor): Len, Asc and AscW of a
// text, InStr of two texts, UBound and LBound of an array. Each reads its
// arguments where they are (a variable, a literal, an element of an array
// at an index that is a number), so that no text is copied and no code
// runs; wherever the built-in would convert a value, give Null or raise,
// the path gives none and the call is made as usual.
#include <cstdint>
#include <string_view>

#include "Code.h"
#include "InPlace.h"
#include "NumCode.h"
#include "NumOps.h"
#include "Text.h"
#include <vbrt/Strings.h>

namespace vbscript {

namespace {

constexpr FastR kNone{0, 0};

FastR LenNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    std::string_view s;
    if (!StillBuiltin(in, n) || !TextOrEmpty(r, in, *n.argp[0], s)) return kNone;
    return {static_cast<int64_t>(s.size()), vbLong};
}

// Asc of a text that is not empty: its first character's code.
FastR AscNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    std::string_view s;
    if (!StillBuiltin(in, n) || !TextOrEmpty(r, in, *n.argp[0], s) || s.empty()) return kNone;
    return {static_cast<unsigned char>(s[0]), vbInteger};
}

// Asc(Mid(s, i[, k])): the code of s's character at i, where s is a text,
// i at least 1 and within it and k (where given) at least 1, without the
// part that Mid would make. One: k is a literal of at least 1.
enum class Part : uint8_t { Rest, One, Any };

template <Num Start, Part K>
FastR AscMidNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    const CodeExpr& m = *n.argp[0];
    std::string_view s;
    if (!StillBuiltin(in, n) || !StillBuiltin(in, m) || !TextOrEmpty(r, in, *m.argp[0], s)) return kNone;
    int64_t i, k = 1;
    if (!WholeArg<Start>(r, *m.argp[1], i)) return kNone;
    if constexpr (K == Part::Any)
        if (!WholeArg<Num::Any>(r, *m.argp[2], k)) return kNone;
    if (i < 1 || k < 1 || static_cast<uint64_t>(i) > s.size()) return kNone;
    return {static_cast<unsigned char>(s[static_cast<size_t>(i - 1)]), vbInteger};
}

template <Num Start>
CodeExpr::IntFn AscMidFor(const CodeExpr& m) {
    if (m.argCount == 2) return AscMidNumber<Start, Part::Rest>;
    const CodeExpr& k = *m.argp[2];
    if (k.kind == CodeExpr::Lit && (k.it == vbInteger || k.it == vbLong) && k.iv >= 1)
        return AscMidNumber<Start, Part::One>;
    return AscMidNumber<Start, Part::Any>;
}

// InStr's position of s2 in s1 from start (at least 1) on, comparing bytes.
[[gnu::always_inline]] inline int64_t Position(int64_t start, std::string_view s1, std::string_view s2) {
    const auto from = static_cast<uint64_t>(start - 1);
    if (s1.empty() || from >= s1.size()) return 0;
    if (s2.empty()) return start;
    const size_t at = s2.size() == 1 ? s1.find(s2[0], from) : s1.find(s2, from);
    return at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
}

// InStr(s1, s2), or InStr(start, s1, s2) (Three) of a start at least 1
// (read as Start reads it).
template <bool Three, Num Start = Num::Any>
FastR InStrNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    if (!StillBuiltin(in, n)) return kNone;
    int64_t start = 1;
    if constexpr (Three)
        if (!WholeArg<Start>(r, *n.argp[0], start) || start < 1) return kNone;
    std::string_view s1, s2;
    if (!TextOrEmpty(r, in, *n.argp[Three ? 1 : 0], s1) || !TextOrEmpty(r, in, *n.argp[Three ? 2 : 1], s2))
        return kNone;
    return {Position(start, s1, s2), vbLong};
}

// StrComp(s1, s2), or StrComp(s1, s2, mode) (Three) of a mode 0 (bytes)
// or 1 (letters without case) read as a whole number: -1, 0 or 1 as an
// Integer, of texts (or Empty, an empty text) read in place. A Null, a
// number, an object or any other mode takes the call (Null, the number's
// text, the default member, error 5).
template <bool Three>
FastR StrCompNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    if (!StillBuiltin(in, n)) return kNone;
    int64_t mode = 0;
    if constexpr (Three)
        if (!WholeIn(r, *n.argp[2], mode) || (mode != 0 && mode != 1)) return kNone;
    std::string_view s1, s2;
    if (!TextOrEmpty(r, in, *n.argp[0], s1) || !TextOrEmpty(r, in, *n.argp[1], s2)) return kNone;
    const int c = mode ? vbrt::StrComp(s1, s2, vbrt::Compare::Text) : text::Order(s1, s2);
    return {(c > 0) - (c < 0), vbInteger};
}

// UBound or LBound of an array, of its first dimension or of one given
// within its dimensions.
template <bool Upper>
FastR BoundNumber(CodeRunner& r, const CodeExpr& n) {
    Interp& in = RunnerInterp(r);
    if (!StillBuiltin(in, n)) return kNone;
    const Variant* v = InPlace(r, in, *n.argp[0]);
    if (!v || !v->IsArray()) return kNone;
    const Array& arr = *v->array();
    int64_t dim = 1;
    if (n.argCount == 2 && !WholeIn(r, *n.argp[1], dim)) return kNone;
    // (an array never dimensioned has no dimension: 9)
    if (dim < 1 || static_cast<uint64_t>(dim) > arr.count.size()) return kNone;
    const auto at = static_cast<size_t>(dim - 1);
    const int64_t lb = arr.lbound[at];
    return {Upper ? lb + arr.count[at] - 1 : lb, vbLong};
}

// A comparison of two texts (a text with Empty, a number or Null compares
// by other rules), bytes compared, as a Boolean.
template <bool LeftMid, bool RightMid>
FastR TextCompareNumber(CodeRunner& r, const CodeExpr& n) {
    const int c = TextsCompared<LeftMid, RightMid, true>(r, RunnerInterp(r), n);
    if (c < 0) return kNone;
    return {c, vbBoolean};
}

// A comparison of a slot's text with a literal text of one character
// (c < "0", "9" >= c; Left: the slot is the left operand), as
// TextCompareNumber compares them, the slot read where it is and the
// literal's byte at hand.
// (a text of another length out of line, so that the common one saves no
// registers)
[[gnu::noinline]] FastR TextsComparedNumber(const CodeExpr& n, std::string_view x, std::string_view y) {
    return {TextCompared(n, x, y), vbBoolean};
}
template <bool Left>
FastR SlotCharCompareNumber(CodeRunner& r, const CodeExpr& n) {
    const Variant& v = *RunnerSlots(r)[(Left ? n.pa : n.pb)->slot];
    if (!v.IsString()) return kNone;
    const std::string& s = v.str();
    const std::string& k = (Left ? n.pb : n.pa)->lit->str();
    if (s.size() != 1) return Left ? TextsComparedNumber(n, s, k) : TextsComparedNumber(n, k, s);
    return {TextCompared<true>(n, Left ? s : k, Left ? k : s), vbBoolean};
}

// A comparison of a text read in place with the empty text (x <> ""): by
// its length alone (a text that is not empty is the greater). Left: the
// text is the left operand.
template <bool Left>
FastR EmptyTextCompareNumber(CodeRunner& r, const CodeExpr& n) {
    std::string_view s;
    if (!TextInPlace(r, RunnerInterp(r), Left ? *n.pa : *n.pb, s)) return kNone;
    const unsigned order = s.empty() ? 1 : Left ? 2 : 0; // 0 less, 1 equal, 2 greater
    return {(n.compareTrue >> order) & 1, vbBoolean};
}

// A text read in place compared with a literal text by = or <> (Left: the
// text is the left operand): by their lengths, then their bytes.
template <bool Left>
FastR TextEqualsLiteralNumber(CodeRunner& r, const CodeExpr& n) {
    std::string_view s;
    if (!TextInPlace(r, RunnerInterp(r), Left ? *n.pa : *n.pb, s)) return kNone;
    const bool same = text::Same(s, (Left ? n.pb : n.pa)->lit->str());
    return {same == (n.op == BinOp::Eq), vbBoolean};
}

// Whether a is the literal empty text.
bool EmptyLiteral(const CodeExpr& a) { return a.kind == CodeExpr::Lit && a.lit->IsString() && a.lit->str().empty(); }

// Whether a is a literal text.
bool TextLiteral(const CodeExpr& a) { return a.kind == CodeExpr::Lit && a.lit->IsString(); }

// Whether a is Mid of a text from a number (and of a number of characters).
bool MidOfNumbers(const CodeExpr& a) {
    if (a.kind != CodeExpr::Builtin || BuiltinName(a).lower != "mid" || a.argCount < 2 || a.argCount > 3) return false;
    for (int32_t i = 1; i < a.argCount; ++i)
        if (!a.argp[i]->ifn) return false;
    return true;
}

// Whether argument i of n has a number path (read as a number).
bool NumberArg(const CodeExpr& n, int32_t i) { return n.argp[i]->ifn != nullptr; }

} // namespace

bool MidOfNumbersNode(const CodeExpr& m) { return MidOfNumbers(m); }

CodeExpr::IntFn TextCompareFor(const CodeExpr& n) {
    if (n.kind != CodeExpr::Bin || n.op < BinOp::Eq || n.op > BinOp::Ge) return nullptr;
    if (EmptyLiteral(*n.pb) && ReadsInPlace(*n.pa)) return EmptyTextCompareNumber<true>;
    if (EmptyLiteral(*n.pa) && ReadsInPlace(*n.pb)) return EmptyTextCompareNumber<false>;
    if (n.op == BinOp::Eq || n.op == BinOp::Ne) {
        if (TextLiteral(*n.pb) && ReadsInPlace(*n.pa)) return TextEqualsLiteralNumber<true>;
        if (TextLiteral(*n.pa) && ReadsInPlace(*n.pb)) return TextEqualsLiteralNumber<false>;
    }
    auto oneChar = [](const CodeExpr& a) { return TextLiteral(a) && a.lit->str().size() == 1; };
    if (n.pa->kind == CodeExpr::Slot && oneChar(*n.pb)) return SlotCharCompareNumber<true>;
    if (n.pb->kind == CodeExpr::Slot && oneChar(*n.pa)) return SlotCharCompareNumber<false>;
    const bool leftMid = MidOfNumbers(*n.pa), rightMid = MidOfNumbers(*n.pb);
    if ((!leftMid && !ReadsInPlace(*n.pa)) || (!rightMid && !ReadsInPlace(*n.pb))) return nullptr;
    if (leftMid) return rightMid ? TextCompareNumber<true, true> : TextCompareNumber<true, false>;
    return rightMid ? TextCompareNumber<false, true> : TextCompareNumber<false, false>;
}

CodeExpr::IntFn TextBuiltinFor(const CodeExpr& n) {
    const std::string& name = BuiltinName(n).lower;
    const int32_t count = n.argCount;
    if (name == "len" && count == 1) return LenNumber;
    if ((name == "asc" || name == "ascw") && count == 1) {
        const CodeExpr& a = *n.argp[0];
        if (a.kind == CodeExpr::Builtin && BuiltinName(a).lower == "mid" && (a.argCount == 2 || a.argCount == 3) &&
            NumberArg(a, 1) && (a.argCount == 2 || NumberArg(a, 2))) {
            switch (NumOf(*a.argp[1])) {
            case Num::Slot: return AscMidFor<Num::Slot>(a);
            case Num::Step: return AscMidFor<Num::Step>(a);
            default: return AscMidFor<Num::Any>(a);
            }
        }
        return AscNumber;
    }
    if (name == "instr") {
        if (count == 2) return InStrNumber<false>;
        if (count == 3 && NumberArg(n, 0)) {
            switch (NumOf(*n.argp[0])) {
            case Num::Slot: return InStrNumber<true, Num::Slot>;
            case Num::Step: return InStrNumber<true, Num::Step>;
            default: return InStrNumber<true>;
            }
        }
        return nullptr;
    }
    if (name == "strcomp" && (count == 2 || count == 3)) return count == 2 ? StrCompNumber<false> : StrCompNumber<true>;
    if ((name == "ubound" || name == "lbound") && (count == 1 || (count == 2 && NumberArg(n, 1))))
        return name == "ubound" ? BoundNumber<true> : BoundNumber<false>;
    return nullptr;
}

} // namespace vbscript
