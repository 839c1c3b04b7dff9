// The ops and programs of number code (NumCode.cpp runs them, NumBuild.cpp
// makes them from compiled bodies).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Code.h"

namespace vbscript {

class NativeCode;
class DictionaryBase;

// One operation: d the register written, a and b the registers read; at a
// slot (Slot, Elem) or a name's index (Name, ElemName).
struct NumOp {
    enum Code : uint8_t {
        Slot, // d = the number in the frame's slot at
        Name, // d = the number in the variable of name at
        // (a region's element ops find their array in NumProg::arrays, at the
        // byte offset jump2)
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
        Exp,
        Log,
        Sin,
        Cos,
        Tan,
        Atn,
        Neg, // d = -a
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
        SetElem, // element b of the array (in slot at, or of name at) = register a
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
        // A region's variables kept in registers (NumProg::homes):
        Move, // d = register a (a number)
        ForCheckHome, // ForCheck of a loop whose counter is kept in register a
        ForStepHome, // ForStep of the same
        Exit, // the region left for the op pc
        // Logic (NumLogic.h): d = a And b, a Or b, a Xor b (Booleans,
        // Integers and Longs), Not a; a region's jumps where register a's
        // truth holds, or does not; the comparisons of an operand of those,
        // their Boolean in d.
        And,
        Or,
        Xor,
        Not,
        BrTrue,
        BrFalse,
        CmpLt,
        CmpGt,
        CmpLe,
        CmpGe,
        CmpEq,
        CmpNe,
        // d = the value of the call of a number function jump2 (a region's:
        // NumProg::calls) on its arguments' registers
        Call,
        // A region's elements of two indexes: d = element (a, b); element
        // (b, register at byte offset jump) = register a.
        Elem2,
        SetElem2,
        // A region's check that registers a and b hold numbers (the operands
        // of a comparison that a branch before it may skip).
        Sure,
        // A region's d.Exists(k) and d.Item(k) of the dictionary its
        // NumProg::arrays entry at the byte offset jump2 holds (RegionArray::
        // dict), the key in register a: d = the Boolean, the item.
        Has,
        Item,
        // A region's d = a ^ b (RegionOps.h: PowOf)
        Pow
    };
    // The code's label, once threaded; an operator's is that of the code
    // for the kinds of operands it met (Integers or Longs, Doubles, one of
    // each) while they stay so, its general one once they changed.
    mutable const void* lbl = nullptr;
    uint16_t d = 0, a = 0, b = 0; // the registers' byte offsets
    Code code = Ret;
    // The times its operands' kinds changed from those its code was kept
    // for: at kKindChanges its code is its general one for good (a
    // variable that starts as an Integer and then holds Doubles changes
    // once, and keeps the code for Doubles).
    mutable uint8_t changes = 0;
    int32_t at = 0;
    int32_t pc = 0;
    // The ops jumped to, as byte offsets from the first op (Finish), so
    // that a jump is one add.
    int32_t jump = 0, jump2 = 0;
};
static_assert(sizeof(NumOp) == 32, "an op is half a cache line");

// An array a region's element ops read or store, by its variable (the
// frame's slot at, or the variable of name at) and its number of indexes:
// found as the run begins, its bounds and elements kept for the rest of the
// run (nothing a region runs changes an array's shape or who holds it: a
// store over an array refuses); no elements (size 0) where the variable
// holds no array of that many indexes. stores: the size of its first
// dimension where its elements may be stored in place, 0 where it is
// shared with another variable (a store copies it first, as the usual code
// does).
struct RegionArray {
    Variant* data = nullptr;
    // The dictionary the variable holds instead (one index), else null: its
    // items read and stored by their keys (RegionOps.h: RegionPlace).
    DictionaryBase* dict = nullptr;
    // Its whole-number keys by their numbers and its first entry's item,
    // the others an entry apart (DictionaryBase: SmallData, Items), none but
    // for a dictionary.
    const uint32_t* small = nullptr;
    uint64_t smallSize = 0;
    Variant* items = nullptr;
    int64_t lb = 0, lb1 = 0;
    uint64_t size = 0, size1 = 0;
    uint64_t stores = 0;
    int32_t at = 0;
    bool name = false;
    uint8_t dims = 1;
    // Its elements and their count at the last run that found none of the
    // names kept in registers bound to one of them (NamesInArrays).
    const Variant* apartData = nullptr;
    uint64_t apartCount = 0;
};

// A variable a region keeps in a register while it runs: read into it as
// the run begins, and (where the region writes it) written back wherever
// the run leaves, so that the ops between neither load it nor store it.
struct NumHome {
    int32_t at = 0; // the frame's slot, or the name's index (name: among the targets where target)
    uint16_t reg = 0; // the register's byte offset
    bool name = false;
    bool target = false;
    bool written = false;
};

// A region's call of a number function: the call's node, the registers of
// its arguments, and the body the name means (found with the names: one
// whose number function this call may run, NumFunc.h; where the name
// means none, a body never tried, and the region leaves at the call),
// and whether its statement is within a loop of the region (one after the
// loops leaves with them completed).
struct RegionCall {
    const CodeExpr* node = nullptr;
    uint16_t args[4] = {};
    uint32_t count = 0;
    bool inLoop = false;
    mutable ProcCode* code = nullptr;
};

// The operations, the registers (the literals first, set once), and the
// names read with the variables they stand for, found again whenever the
// stamp they were found at no longer holds (Interp::Holds: the bindStamp,
// or the curStamp where every name means the same in every frame).
struct NumProg {
    std::vector<NumOp> ops;
    std::vector<const CodeExpr*> names;
    mutable std::vector<const Variant*> vars;
    // The names of the built-ins it computes, checked with the names.
    std::vector<IdentExpr*> builtins;
    mutable std::vector<FastR> regs;
    size_t literals = 0; // the registers of literals (the first ones)
    // A region's variables kept in registers (after the ops' results).
    std::vector<NumHome> homes;
    std::vector<NumHome> writes; // those of them it writes
    bool namesKept = false; // names among them
    mutable uint64_t checked = 0;
    bool hasNames = false;
    mutable bool threaded = false;
    // A region's: the StoreName ops whose variables it writes, those
    // variables (found with the names), and its runs in a row that gained
    // nothing (NumCode.h: AfterRegion).
    std::vector<const CodeOp*> targets;
    mutable std::vector<Variant*> wvars;
    // The names read (an array's with a "(" before it) and written, to see
    // that different names are different variables.
    std::vector<std::string> nameKeys, targetKeys;
    // The For statements of the loops it begins, by loop.
    std::vector<ForStmt*> fors;
    // A region's calls of number functions, by the Call ops' jump2.
    std::vector<RegionCall> calls;
    // A region's arrays, found again as each run begins.
    mutable std::vector<RegionArray> arrays;
    // The bindStamp (checked) at the last run that found none of the names
    // kept in registers bound to an element of its arrays.
    mutable uint64_t apartAt = 0;
    mutable uint8_t misses = 0;
    // An expression's runs that gave its value, up to kProgTrials.
    mutable uint8_t trials = 0;
    // A region's: its rests in a row (NumCode.h), and whether it rests now.
    mutable uint8_t rests = 0;
    mutable bool resting = false;
    mutable int64_t from = 0; // the counter of its loop as its run began
    // An expression's: its root node's own number path, which takes the
    // operands a program does not (a dictionary's item, say).
    CodeExpr::IntFn own = nullptr;
    // A region's native code (NativeCode.h), once it has it; its runs
    // counted until it is due, and the times it was written.
    mutable std::shared_ptr<NativeCode> native;
    mutable uint8_t nativeRuns = 0;
    mutable uint8_t nativeBuilds = 0;
};

// Times an operator's operands may change kinds before its code is its
// general one for good.
constexpr uint8_t kKindChanges = 4;

// Times an expression's program may give up before its node goes back to
// its own number path for good.
constexpr uint8_t kProgMisses = 64;

// Runs of an expression's program that give its value before its node
// keeps the program or goes back to its own number path, as the kinds of
// operands its operators met make either cost less (NumProgPays).
constexpr uint8_t kProgTrials = 16;

// A region's runs in a row that gained nothing before the usual ops rest
// it or give it up (NumCode.cpp: AfterRegion).
constexpr uint8_t kRegionMisses = 8;

// -x of an Integer, Long or Double as unary minus gives it: the Integer
// -32768 makes a Long, the Long -2147483648 a Double.
[[gnu::always_inline]] inline FastR Negated(const FastR& x) {
    if (x.t == vbInteger) return x.v == -32768 ? FastR{32768, vbLong} : FastR{-x.v, vbInteger};
    if (x.t == vbLong) {
        if (x.v != INT32_MIN) return {-x.v, vbLong};
        FastR d{0, vbDouble};
        const double v = 2147483648.0;
        std::memcpy(&d.v, &v, sizeof v);
        return d;
    }
    FastR d = x;
    d.v ^= INT64_MIN; // a Double's sign bit
    return d;
}

// The name a Builtin node calls.
inline IdentExpr& BuiltinName(const CodeExpr& n) {
    return static_cast<IdentExpr&>(*static_cast<CallExpr&>(*n.tree).target);
}

// The op of a built-in of one number, -1 for any other.
inline int UnaryCode(const std::string& lower) {
    static const std::pair<const char*, NumOp::Code> kNames[] = {
        {"sqr", NumOp::Sqr},   {"abs", NumOp::Abs},   {"int", NumOp::Int},     {"fix", NumOp::Fix}, {"sgn", NumOp::Sgn},
        {"cdbl", NumOp::CDbl}, {"clng", NumOp::CLng}, {"round", NumOp::Round}, {"exp", NumOp::Exp}, {"log", NumOp::Log},
        {"sin", NumOp::Sin},   {"cos", NumOp::Cos},   {"tan", NumOp::Tan},     {"atn", NumOp::Atn}};
    for (auto& [name, code] : kNames)
        if (lower == name) return code;
    return -1;
}

// The count of digits n gives Round(x, n) where n is a whole literal from 0
// to 255 (its number path bound), -1 for any other n.
inline int RoundDigits(const CodeExpr& n) {
    if (n.kind != CodeExpr::Lit || !n.ifn || (n.it != vbInteger && n.it != vbLong) || n.iv < 0 || n.iv > 255) return -1;
    return static_cast<int>(n.iv);
}

} // namespace vbscript
