// The operators computed in place on the values they take most often
// (Integers, Longs, Doubles, two texts), shared by the tree and the compiled
// code; every other pair, and every result that raises, takes the general
// rules (Variant.cpp), which give the same results.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Ast.h"
#include "Text.h"

namespace vbscript {

// A comparison of two numbers of one kind as the operator asks.
template <class T>
[[gnu::always_inline]] inline Variant Compared(BinOp op, T x, T y) {
    switch (op) {
    case BinOp::Lt: return Variant::Bool(x < y);
    case BinOp::Gt: return Variant::Bool(x > y);
    case BinOp::Le: return Variant::Bool(x <= y);
    case BinOp::Ge: return Variant::Bool(x >= y);
    case BinOp::Eq: return Variant::Bool(x == y);
    default: return Variant::Bool(x != y);
    }
}

[[gnu::always_inline]] inline bool IntLike(VarType t) { return t == vbInteger || t == vbLong; }
[[gnu::always_inline]] inline int64_t IntValue(const Variant& v) {
    return v.type() == vbInteger ? v.integerValue() : v.longValue();
}
// Integer when both operands were Integer and it fits, else Long, else Double.
[[gnu::always_inline]] inline Variant IntOrLong(int64_t r, bool small) {
    if (small && r >= -32768 && r <= 32767) return Variant::Integer(static_cast<int16_t>(r));
    if (r >= INT32_MIN && r <= INT32_MAX) return Variant::Long(static_cast<int32_t>(r));
    return Variant::Double(static_cast<double>(r));
}

// Equal texts; short ones compared in place.
[[gnu::always_inline]] inline bool SameText(const std::string& a, const std::string& b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    if (n > 8) return std::memcmp(a.data(), b.data(), n) == 0;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The text of a text, an Integer or a Long (its digits in buf); false for
// any other value.
[[gnu::always_inline]] inline bool TextOrWhole(const Variant& v, char (&buf)[12], std::string_view& out) {
    if (v.type() == vbString) {
        out = v.str();
        return true;
    }
    if (!IntLike(v.type())) return false;
    out = text::WholeText(IntValue(v), buf);
    return true;
}

// a & b where each is a text, an Integer or a Long (not two texts, which
// ApplyBinary joins itself): the joined text made in its block at once, in
// r; false for any other pair.
[[gnu::noinline]] inline bool ConcatWhole(const Variant& a, const Variant& b, Variant& r) {
    char ba[12], bb[12];
    std::string_view x, y;
    if (!TextOrWhole(a, ba, x) || !TextOrWhole(b, bb, y)) return false;
    r = Variant::String(x);
    r.mutableStr().append(y);
    return true;
}

// One binary operator on two values. Fast paths for Integer and Long
// operands and for two texts; the general rules give the same results.
[[gnu::always_inline]] inline Variant ApplyBinary(BinOp op, const Variant& a, const Variant& b) {
    if (IntLike(a.type()) && IntLike(b.type())) {
        int64_t x = IntValue(a), y = IntValue(b);
        bool small = a.type() == vbInteger && b.type() == vbInteger;
        switch (op) {
        case BinOp::Add: return IntOrLong(x + y, small);
        case BinOp::Sub: return IntOrLong(x - y, small);
        case BinOp::Mul: return IntOrLong(x * y, small);
        case BinOp::Mod:
            if (y == 0) Raise(11);
            // Both are 32-bit: divided as such (the shorter division), but
            // for -1, whose quotient of the lowest Long needs more.
            if (y == -1) return IntOrLong(0, small);
            return IntOrLong(static_cast<int32_t>(x) % static_cast<int32_t>(y), small);
        case BinOp::IntDiv:
            if (y == 0) Raise(11);
            if (y == -1) return IntOrLong(-x, small);
            return IntOrLong(static_cast<int32_t>(x) / static_cast<int32_t>(y), small);
        case BinOp::Lt:
        case BinOp::Gt:
        case BinOp::Le:
        case BinOp::Ge:
        case BinOp::Eq:
        case BinOp::Ne: return Compared(op, x, y);
        case BinOp::Div:
            if (y == 0) break; // 11 or, for 0 / 0, 6
            return Variant::Double(static_cast<double>(x) / static_cast<double>(y));
        default: break;
        }
    } else if ((a.type() == vbDouble || IntLike(a.type())) && (b.type() == vbDouble || IntLike(b.type()))) {
        // A Double with a Double, an Integer or a Long: a Double, or a
        // comparison; a result beyond the Double's range (6), division by
        // zero and whole-number division take the general rules.
        double x = a.type() == vbDouble ? a.doubleValue() : static_cast<double>(IntValue(a));
        double y = b.type() == vbDouble ? b.doubleValue() : static_cast<double>(IntValue(b));
        double r;
        switch (op) {
        case BinOp::Add: r = x + y; break;
        case BinOp::Sub: r = x - y; break;
        case BinOp::Mul: r = x * y; break;
        case BinOp::Div: r = y == 0 ? HUGE_VAL : x / y; break;
        case BinOp::Lt:
        case BinOp::Gt:
        case BinOp::Le:
        case BinOp::Ge:
        case BinOp::Eq:
        case BinOp::Ne: return Compared(op, x, y);
        default: r = HUGE_VAL; break;
        }
        if (std::isfinite(r)) return Variant::Double(r);
    } else if (a.type() == vbString && b.type() == vbString) {
        switch (op) {
        case BinOp::Eq: return Variant::Bool(SameText(a.str(), b.str()));
        case BinOp::Ne: return Variant::Bool(!SameText(a.str(), b.str()));
        case BinOp::Concat: {
            // (made in its block at once: no text of its own copied in)
            Variant r = Variant::String(a.str());
            r.mutableStr().append(b.str());
            return r;
        }
        default: break;
        }
    }
    if (op == BinOp::Concat)
        if (Variant r; ConcatWhole(a, b, r)) return r;
    return Binary(op, a, b);
}

} // namespace vbscript
