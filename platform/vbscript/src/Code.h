// The compiled form of a procedure's body (Compile.cpp, Run.cpp).
//
// A body is compiled once, at the first call of its procedure, into a flat
// list of operations run by one loop: Ifs, For loops of a local counter, For
// Each loops and Do loops become jumps, assignments to the procedure's own
// variables store straight into the frame's slots, assignments to other
// names and to array elements into the variable found once, and expressions
// over the frame's slots and literals, calls of script procedures and
// elements of local arrays are evaluated from a small tree of nodes chosen
// when compiling. Every other statement and expression is run by the syntax
// tree itself, so a procedure behaves exactly as the tree would run it: the
// names that are not the procedure's own are resolved as the tree resolves
// them (and follow ExecuteGlobal), and an error takes the line of the
// statement it came from and, under On Error Resume Next, goes on where the
// tree would.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "DictionaryBase.h"
#include "Interp.h"

namespace vbscript {

class CodeRunner;

// Whether a type is one the number paths compute: Integer, Long or Double.
[[gnu::always_inline]] inline bool IsNumberType(unsigned t) {
    constexpr uint32_t kNumbers = (1u << vbInteger) | (1u << vbLong) | (1u << vbDouble);
    return t < 32 && ((kNumbers >> t) & 1u);
}

// The result of an Integer or Long operator: an Integer where both operands
// were Integers (small) and it fits, else a Long; none where it fits neither
// (the general rules make it a Double).
[[gnu::always_inline]] inline FastR FitInteger(int64_t v, bool small) {
    if (small && v >= -32768 && v <= 32767) return {v, vbInteger};
    if (v >= INT32_MIN && v <= INT32_MAX) return {v, vbLong};
    return {0, 0};
}

// An Integer's, a Long's or a Double's number (a Variant keeps an Integer
// and a Long in its whole word, a Double's bits are the word), none for any
// other value.
[[gnu::always_inline]] inline FastR NumberOf(const Variant& v) {
    const unsigned t = v.type();
    if (IsNumberType(t)) return {v.currencyScaled(), static_cast<int32_t>(t)};
    return {0, 0};
}
// A Double in a FastR: its bits in v, type vbDouble; and back.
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
// An Integer's, a Long's or a Double's number as a Double.
[[gnu::always_inline]] inline double AsDouble(const FastR& r) {
    return r.t == vbDouble ? DoubleOf(r) : static_cast<double>(r.v);
}
// A Double that is a whole number within a Long's range, as that number;
// false for any other (a part to round, NaN, beyond a Long).
[[gnu::always_inline]] inline bool WholeDouble(double d, int64_t& v) {
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) return false;
    const auto i = static_cast<int32_t>(d);
    if (static_cast<double>(i) != d) return false;
    v = i;
    return true;
}
// An index that is a Double: a whole number as it is, any other rounded
// half to even as the general conversion rounds it (beyond a Long 6).
[[gnu::noinline]] inline int32_t RoundedIndex(double d) { return ToLong(Variant::Double(d)); }
[[gnu::always_inline]] inline int32_t IndexOfDouble(double d) {
    int64_t v;
    return WholeDouble(d, v) ? static_cast<int32_t>(v) : RoundedIndex(d);
}
struct NumProg;
struct NumFn;
struct LogicTree;

// One node of a compiled expression. fn gives its value (in place where one
// is at hand, else in tmp); ifn, where the node only reads variables and
// literals, its value as an Integer, Long, Double (its bits in v) or Boolean
// without a Variant (t 0 where it is another, and fn then gives it).
//
// The fields are laid out by how often the run reads them: the first cache
// line holds what evaluating a node of any kind reads (its functions, its
// operands, its slot, a literal's number, the arguments, its kinds and
// flags), the second what names and calls keep of their binding and what
// binding and a few kinds of node read. A body's nodes are one vector, each
// on a cache line of its own.
struct alignas(64) CodeExpr {
    using Fn = const Variant& (*)(CodeRunner&, const CodeExpr&, Variant& tmp);
    using IntFn = FastR (*)(CodeRunner&, const CodeExpr&);
    enum Kind : uint8_t {
        Slot, // the frame's slot (a procedure's own variable)
        Name, // any other name, read as the tree reads it
        Lit, // a literal value
        Bin, // a binary operator on a and b
        Neg, // unary minus of a
        Not, // Not a
        Elem, // element of the local array in slot, indexes in args
        Call, // call of a script procedure named by the CallExpr tree
        SelfCall, // the function calling itself by its name
        Member, // a member of an object read or called (RunMembers.cpp)
        Builtin, // a built-in called by the CallExpr tree (RunMembers.cpp)
        Is, // a Is b (compareTrue 1), or Not (a Is b) (compareTrue 0) (RunObjects.cpp)
        New, // New C of the NewExpr tree (RunObjects.cpp)
        // o.Item(x) or o.Exists(x) of the CallExpr tree, x an element or a
        // call (a's o's node, x the argument's): a dictionary's with x's
        // value, anything else the tree's (RunObjects.cpp).
        Keyed,
        Tree // the syntax tree's own evaluation of tree
    };
    // A Call's: how the procedure it means runs (kept with proc).
    enum CallMode : uint8_t {
        OtherCall, // no script procedure, or a wrong count of arguments
        LeafCall, // a leaf function (LeafValue), computed in place where it can be
        FrameCall, // its arguments bound straight into its frame
        NumberCall // a FrameCall whose body is a number function (ProcCode::numFn)
    };
    // A comparison's: its operands are a slot and an Integer or Long
    // literal (kSlotLit) or two slots (kSlots), which a condition compares
    // in place where the slots hold Integers or Longs; or a slot or a name
    // and a literal text (kSlotText, kNameText), compared in place where
    // the variable holds a text.
    enum CompareKind : uint8_t { kNoCompare, kSlotLit, kSlots, kSlotText, kNameText };
    // A Member node's fieldProc: a Property Get or Function giving its field
    // (`Key = mKey`: kGetField; `Set Left = mLeft`: kGetObject), a Property
    // Let or Set storing its one parameter into it (`mCount = v`: kLetField;
    // `Set mLeft = nd`: kSetObject), none for any other.
    enum FieldProc : uint8_t { kNoFieldProc, kGetField, kGetObject, kLetField, kSetObject };

    // First cache line.
    Fn fn = nullptr;
    IntFn ifn = nullptr;
    const CodeExpr* pa = nullptr;
    const CodeExpr* pb = nullptr;
    const CodeExpr* const* argp = nullptr; // the arguments' nodes
    union {
        int64_t iv = 0; // a literal's number as ifn gives it (its type in it, else 0)
        // Another node's number program (NumCode.h) where it is an expression
        // a statement evaluates, which ifn runs.
        const NumProg* prog;
        // An And, Or or Not over comparisons whose number path is the
        // tree's (NumLogic.h): its comparisons and its truth table.
        const LogicTree* logic;
    };
    int32_t slot = -1;
    // How many arguments (where they are in ProcCode::args: firstArg).
    int32_t argCount = 0;
    union {
        uint8_t it = 0; // a literal's type; a Builtin's: its count of arguments is one the built-in takes
        // A Member node's bound to a procedure (proc) whose inline body is
        // one assignment of a field, read or stored without arguments: how
        // it gives or takes boundField (FieldProc, RunMembers.cpp).
        mutable uint8_t fieldProc;
    };
    Kind kind = Tree;
    BinOp op = BinOp::Add;
    // An argument of a call that is a variable's name (not in parentheses):
    // passed by reference.
    bool byRef = false;
    // A Bin's: it is a slot plus or minus an Integer or Long literal, which
    // a call's argument or a value stored adds (delta) in place, without the
    // call of ifn, where the slot holds an Integer or Long.
    bool slotStep = false;
    // Times ifn gave none where the node's value was wanted (TryNumber).
    mutable uint8_t misses = 0;
    // Which of less, equal and greater (bits 0, 1, 2) make the comparison true.
    uint8_t compareTrue = 0;
    // Evaluating it runs no code and cannot change a variable.
    bool plain : 1 = false;
    bool stepSmall : 1 = false; // a slotStep's or nameStep's literal an Integer
    // A Bin's: it is a name plus or minus an Integer or Long literal, which
    // an assignment to that name (`tried = tried + 1`, a StepName op) adds
    // (delta) to the variable in place where it holds an Integer or Long.
    bool nameStep : 1 = false;
    CompareKind compare : 3 = kNoCompare;
    // A Name's (kept with var): var is a variable an argument passed by
    // reference binds (no constant's).
    mutable bool writable : 1 = false;

    // Second cache line.
    // A Name's (or a Call's name's) variable, null where it is none, found
    // once and kept while the interpreter's curStamp or bindStamp is stamp.
    mutable const Variant* var = nullptr;
    mutable uint64_t stamp = 0;
    // The procedure the name meant where that is a script procedure (a
    // Call's: called without resolving its name).
    mutable Proc* proc = nullptr;
    union {
        mutable const GlobalVar* global = nullptr; // where var is a global's
        // A Member node's: the kind of object (Object::MemberKind, a
        // class's ClassShared) its site was bound to in the epoch stamp,
        // its public method or Property Get (a store's site: its Property
        // Let or Set) proc, else (proc null) its public field boundField
        // (RunMembers.cpp).
        mutable const void* boundClass;
    };
    const Variant* lit = nullptr;
    Expr* tree = nullptr;
    int32_t a = -1, b = -1;
    union {
        // A node's with arguments: where they are in ProcCode::args (read
        // while the body's nodes are linked and bound).
        int32_t firstArg = 0;
        // A slotStep or nameStep Bin's (which has no arguments): the literal
        // added.
        int32_t delta;
        // A Member node's without arguments whose site was bound to a
        // public field (boundClass), or to a procedure of a fieldProc: the
        // field's index.
        mutable int32_t boundField;
    };
    // What the name meant when var was found, and a Call's how the
    // procedure it means runs (kept with proc; a ProcCall op's Name node's
    // FrameCall where it is a script procedure of the op's count of
    // arguments, else OtherCall).
    mutable NameKind nameKind = NameKind::Undefined;
    mutable CallMode callMode = OtherCall;
    // A Call's or SelfCall's (or a ProcCall op's node's): an argument is a
    // Call, Elem or Builtin node, which binds into the frame as a value
    // while its name means a script procedure or the built-in, by reference
    // (its array pinned while the call runs) while it is an element of an
    // array variable; anything else it means makes the call the tree's.
    // A Member node's: an argument is a Call or Builtin node, whose name
    // makes the call the tree's where it no longer means a script procedure
    // or the built-in.
    bool procArgs = false;
    // A Member node's: a call among its arguments comes after a name, whose variable is bound (or copied, to a ByVal
    // parameter) only once all the arguments are evaluated, as the tree
    // binds them.
    bool lateBind = false;
};
static_assert(sizeof(CodeExpr) == 128, "a node is two cache lines");
static_assert(offsetof(CodeExpr, var) == 64, "what every node's evaluation reads is in its first cache line");

// One operation of a compiled body: two cache lines (an op's address from
// its index a shift, its common fields on a line of their own).
struct alignas(64) CodeOp {
    enum Kind : uint8_t {
        Stmt, // the tree's statement, its Flow handled here
        Store, // slot = value of x
        StoreName, // the AssignStmt's name = value of x
        StoreElem, // element (node b: its array's slot or name, its indexes) = value of x
        Jump, // to target
        JumpIfNot, // to target where x is false
        JumpIf, // to target where x is true
        ForInit, // loop `loop`: counter in slot (or the ForStmt's name) from x (to b, step c)
        ForCheck, // to target where the counter is past its end
        ForStep, // the counter stepped, then to target (its check)
        MemberCall, // the Member node x called as a statement (RunMembers.cpp)
        MemberStore, // the Member node x assigned its b's value (RunMembers.cpp)
        Return,
        Copy, // slot = the variable of slot b (a Store of a slot's value)
        // The number region (NumCode.h) that starts here (ProcCode::regions),
        // the op itself of kind orig where the region leaves it to run as usual.
        Region,
        // A JumpIfNot whose condition compares slots and literals in place
        // (CodeExpr::compare), made so after the regions are laid out.
        JumpIfNotCompare,
        // The CallStmt's procedure called by its name (node x: a Name node
        // of the name, the call's arguments its own) where the name means a
        // script procedure, or a member of the class of the running call's
        // instance, of that count of parameters; else the statement run by
        // the tree.
        ProcCall,
        // A MemberCall whose arguments call names (procedures, built-ins):
        // the tree's statement where one no longer calls what its node calls.
        MemberCallNames,
        // Select Case: the value of x compared with the Cases of
        // ProcCode::selects[c], to the block of the first that matches, else
        // to target (Case Else's block or the end).
        Select,
        // Set name = value of x (slot: the procedure's own variable, else
        // the AssignStmt's name as StoreName finds it) (RunObjects.cpp).
        SetVar,
        // A StoreName whose value is its name plus or minus a literal
        // (CodeExpr::nameStep), made so after the regions are laid out:
        // added in place where it can be, else the StoreName.
        StepName,
        // A Store or StoreName (orig) of x, a run of & whose leftmost
        // operand (node b) reads the variable stored: the other c operands'
        // texts appended to its text in place (Append.cpp), else stored as
        // orig stores x.
        Append,
        // For Each (RunEach.cpp), loop `loop`: ForEachInit takes the
        // elements of x's value for the ForEachStmt's variable, then on to
        // alt, its ForEachNext; that assigns the next one and goes to target
        // (the body), or Empty after the last and goes on to ForEachEnd,
        // where Exit For goes too: what the loop held given back.
        ForEachInit,
        ForEachNext,
        ForEachEnd,
        // A call of a global procedure compiled into the body
        // (ProcCode::inlined[c]): InlineEnter goes on into the copy of its
        // body while node x's name still means that procedure and a call
        // has room, else to target, the statement's own op; InlineArg
        // evaluates its argument x into slot (an object or array also
        // into b, which ends after the copy's variables, as a call holds
        // it); InlineLeave ends the slots from slot to b - 1.
        InlineEnter,
        InlineArg,
        InlineLeave
    };
    // First cache line: what running the common ops reads.
    const CodeExpr* px = nullptr;
    const CodeExpr* pb = nullptr;
    // StoreName: the variable its name writes (null where writing it is not
    // a plain store: a constant, a property ...), kept while the
    // interpreter's curStamp or bindStamp is stamp.
    mutable Variant* var = nullptr;
    mutable uint64_t stamp = 0;
    vbscript::Stmt* stmt = nullptr;
    int32_t slot = -1;
    int32_t target = -1;
    int32_t b = -1;
    Kind kind = Stmt;
    Kind orig = Stmt;
    // A StoreElem's: its value is a slot, a literal or an element of a local
    // array at a slot or a literal, stored into an element of a local array
    // at a slot or a literal (Let), which runs no code: done in place where
    // the values are not objects or arrays (else the general way); 2 where
    // the value, the array or the index is a name's variable besides. A
    // SetVar's: 1 where its value is a slot, a literal or a name (RunSetOp,
    // which copies such an object at once), 2 where it is o.Name without
    // arguments of a variable's object (a field read in place, FieldInPlace,
    // copied so); any other value RunSetAny. A Store's: 1 where its value
    // is an element of a local array at a slot or a literal, copied from
    // where it is (StoreOfElement).
    uint8_t quickElem = 0;
    // A StoreElem's whose value is its own element (or a dictionary's item
    // of its key) plus, minus or times a value read in place, its index
    // read in place too (a(i) = a(i) + 1), or a MemberStore's of Item so
    // (d.Item(k) = d.Item(k) + 1): tried as an update of the
    // element where it is (UpdateElement) until its tries have failed
    // often (updateMisses counts them); kNamedUpdate where the array is a
    // name's and the step a leaf (a slot, a literal, a name), whose
    // update of an array's element is first tried with no call (until the
    // name is found holding something else, a dictionary: kAnyUpdate then).
    mutable uint8_t update = 0;

    // The rest: the loops' ops, and what errors and the tree's statements read.
    // ForInit: the loop's ForStep; ForStep: where the loop goes on (after its
    // ForCheck, or the ForCheck itself where that starts a region).
    int32_t alt = -1;
    int32_t loop = -1; // the For loop's index (its state in a run)
    // (ForStep: c is where its loop ends, its ForCheck's target)
    int32_t x = -1, c = -1;
    // Where to go on after an error under On Error Resume Next.
    int32_t resume = -1;
    // Where Exit For / Exit Do from a statement run by the tree go (-1: the
    // procedure ends, as it does in the tree).
    int32_t exitFor = -1, exitDo = -1;
    int line = 0, col = 0;
    // A Region's: the index of its region in ProcCode::regions.
    int32_t region = -1;
    mutable uint8_t updateMisses = 0;
};
static_assert(offsetof(CodeOp, update) < 64, "what the common ops read is in an op's first cache line");
static_assert(sizeof(CodeOp) == 128, "an op is two cache lines");

// The state of one For loop while it runs. A For Each's: var its
// variable, end the array of its elements (the array it goes over, locked
// against ReDim and Erase while it runs, or an object's elements as the
// object enumerated them), inc that object, st the next element's index.
struct LoopState {
    Variant* var = nullptr; // the counter
    Variant end, inc; // (end read only where the bounds are not all whole numbers, hi then)
    int64_t hi = 0, st = 0;
    bool isInt = false, wide = false, down = false;
    // Whether a counter steps to an Integer (StepsSmall); an even one says
    // the end is the Double end, hi its whole number (WholeEnd), so that a
    // counter the body made another number is compared with end itself.
    uint8_t stepTop = 0;
    bool locked = false; // a For Each's: end is the array it locked
};

// An expression of a Case of a compiled Select Case: a value (node a), a
// range (a To b) or Is op a, as in SelectStmt::CaseItem, and the op where the
// block of its Case starts.
struct CaseCode {
    const CodeExpr* pa = nullptr;
    const CodeExpr* pb = nullptr;
    int32_t a = -1, b = -1;
    int32_t to = -1;
    uint8_t kind = 0;
    BinOp op = BinOp::Eq;
};
struct SelectCode {
    std::vector<CaseCode> items; // in the order they are compared
    int32_t end = -1; // the op after End Select
    // An expression of a Case may run code (and change the variable
    // tested): the test value is copied before the first is evaluated.
    bool copy = false;
    // Every expression a value read in place (a literal, a slot, a name; no
    // To, no Is): compared where it is, while reading it runs no code.
    bool inPlace = false;
    // How a test value read in place finds its Case where it is of the
    // kind the Cases are: a text by byChar (Chars) or texts (Texts), an
    // Integer or Long by byWhole (Whole); any other value (and every one
    // where the Cases are of none of those kinds) compared with each Case
    // in turn.
    enum class By : uint8_t { Cases, Chars, Texts, Whole };
    By by = By::Cases;
    // Every expression a literal text of one character (at most 255 of
    // them; By::Chars): byChar[c] is one past the index of the first that is
    // c (0 for none), so a text tested is compared by its byte.
    std::array<uint8_t, 256> byChar{};
    // Every expression a literal text (By::Texts): the first Case of each text, chained
    // from the bucket of its TextKey (textHead: one past the index in
    // texts, 0 for none; next likewise), so a text tested is compared with
    // the one Case that may be the same: by its length and its Head, then
    // (a text of more than eight bytes) the bytes after them.
    struct TextCase {
        uint64_t head = 0;
        uint32_t size = 0;
        int32_t to = -1;
        uint32_t next = 0;
        std::string_view text;
    };
    std::vector<TextCase> texts;
    std::vector<uint32_t> textHead; // a power of two of buckets
    uint32_t textMask = 0; // their count less 1
    // The first eight bytes of s as a word (the first the lowest), fewer
    // where s is shorter (the word's high bytes zero), each read within s.
    [[gnu::always_inline]] static uint64_t Head(std::string_view s) {
        const char* p = s.data();
        const size_t n = s.size();
        auto word = [p](auto w, size_t at) {
            std::memcpy(&w, p + at, sizeof w);
            return static_cast<uint64_t>(w);
        };
        if (n >= 8) return word(uint64_t{}, 0);
        // (two reads that overlap where n < 8: the bytes they share are the same)
        if (n >= 4) return word(uint32_t{}, 0) | word(uint32_t{}, n - 4) << (8 * (n - 4));
        if (n == 0) return 0;
        return word(uint8_t{}, 0) | word(uint8_t{}, n / 2) << (8 * (n / 2)) | word(uint8_t{}, n - 1) << (8 * (n - 1));
    }
    [[gnu::always_inline]] static size_t TextKey(uint64_t head, size_t n) {
        return static_cast<size_t>(((head ^ n) * 0x9E3779B97F4A7C15u) >> 40);
    }
    // Every expression an Integer or Long literal or a name (By::Whole):
    // while each name is a constant of such a number (a global's or a
    // built-in's), byWhole gives for each number from wholeLo on the op
    // where the block of the first Case it matches starts (WholeTable in
    // RunSelect.cpp), kept while wholeStamp holds where a name made it.
    mutable bool wholeNamed = false;
    mutable uint8_t wholeTries = 0;
    mutable uint32_t wholeSize = 0; // byWhole's (0 while none is made)
    mutable int64_t wholeLo = 0;
    mutable uint64_t wholeStamp = 0;
    mutable std::vector<int32_t> byWhole;
};

// The most arguments a call binds straight into the new frame of a script
// procedure (ProcCode::byVal has a bit for each); a call of more is the
// tree's. The call paths are made for each count up to four, and for more
// than four once (kAnyCount: the count read from the call's node).
constexpr size_t kFrameArgs = 32;
constexpr size_t kAnyCount = ~size_t{0};

// A procedure's body compiled into another's (CodeOp::InlineEnter): its
// ops from begin to end (its last InlineLeave), the procedure, and its
// variables, slots first to last - 1 of the body's frame in the order a
// call's frame ends them (the values of its arguments held last), a
// Function's value in result, which ends once stored.
struct InlinedCall {
    int32_t begin = 0, end = 0;
    const Proc* proc = nullptr;
    int32_t first = 0, last = 0;
    int32_t result = -1;
};

// Whether call statements of small global Subs are compiled into their
// callers (HV_VBSCRIPT_INLINE=0 turns it off: the tests compare both), and
// how many such calls were compiled so.
bool& InlineCallsOn();
uint64_t InlinedCalls();

struct ProcCode {
    std::vector<CodeOp> ops;
    std::vector<CodeExpr> exprs;
    std::vector<int32_t> args;
    std::vector<const CodeExpr*> argNodes; // of args
    // The operands of the runs of & joined at once (LinkJoins), each run's
    // leftmost first and ended by a null: its top node's argp.
    std::vector<const CodeExpr*> joinNodes;
    std::vector<std::shared_ptr<NumProg>> progs; // of the nodes' prog and the regions
    std::vector<std::shared_ptr<LogicTree>> logicTrees; // of the nodes' logic
    std::vector<std::pair<int32_t, const NumProg*>> regions; // the Region ops' (pc, region)
    std::vector<SelectCode> selects; // of the Select ops
    int32_t loops = 0; // For loops
    // The frame of a call, laid out once: its slots, its parameters, which
    // of the first 32 are ByVal, where its names used without a declaration
    // start, and the function's value (-1 for a Sub's).
    uint32_t slots = 0, params = 0, byVal = 0, firstImplicit = 0;
    // A method's: the slots before firstImplicit that are fields (Proc::fieldSlots).
    uint32_t fieldSlots = 0;
    int32_t result = -1;
    // The loops' states: one block of `loops` the body keeps for a run
    // (ownLoopsBusy while one has it), and those of the runs under way at
    // once beside it that ended, kept for the runs to come (loopBlocks made
    // in all, as many as those runs have needed).
    std::unique_ptr<LoopState[]> ownLoops;
    bool ownLoopsBusy = false;
    std::vector<std::unique_ptr<LoopState[]>> spareLoops;
    size_t loopBlocks = 0;
    bool hasLoop = false; // a For or Do loop compiled
    // A For Each loop compiled: the runs take spare blocks, whose giving
    // back ends what the loops hold (CodeRunner::TakeLoops).
    bool eachLoops = false;
    // The body as a number function (NumFunc.h), null where it is none;
    // numWrites: the parameters it assigns; numArrays: those whose arguments
    // may be arrays (kArrayReg, NumFunc.h); numMisses: its runs that gave
    // up; numUsual: the calls of it under way that are made as usual after
    // a run of it gave up (within which it is not tried: a recursion that
    // gave up at its top would give up again at every level).
    // numTried: numFn is set, numMisses is below kNumMisses and numUsual 0.
    // numRun: the runner of numFn for parameters that are all numbers.
    std::shared_ptr<NumFn> numFn;
    bool (*numRun)(Interp*, const NumFn*, FastR*, FastR&) = nullptr;
    uint32_t numWrites = 0, numArrays = 0, numMisses = 0, numUsual = 0;
    bool numTried = false;
    // A class's procedure: its body where a call of it by name from inside
    // its class computes it in place (MemberFound::InlineBody), once found.
    MemberFound::InlineBody ownInline;
    bool ownInlineFound = false;
    std::deque<Variant> consts; // the values of the constants read as literals
    // The calls compiled into the body, each after those compiled into it.
    std::vector<InlinedCall> inlined;
};

// The body of p, a procedure of a class whose code is code, that a call of
// it by its name from a method of the class computes in place.
const MemberFound::InlineBody& FindOwnInline(ProcCode& code, const Proc& p);
[[gnu::always_inline]] inline const MemberFound::InlineBody& OwnInline(ProcCode& code, const Proc& p) {
    return code.ownInlineFound ? code.ownInline : FindOwnInline(code, p);
}
// p, a member of the class of me, the running call's instance, called by
// its name with n's arguments as kind (Get for a value, Method for a
// statement): its inline body computed in place, with the arguments read
// where they are, as a call site of o.Name computes it (its value in out);
// and an inline Store body run on ci with the one argument v. False, with
// nothing done, where the call runs (RunMembers.cpp).
bool OwnCallInPlace(CodeRunner& r, const CodeExpr& n, Proc* p, ClassInstance& me, InvokeKind kind, Variant& out);
// The same called as a value whose number is wanted: the number its inline
// Value body computes (a comparison's Boolean), none where the call runs.
FastR OwnCallNumber(CodeRunner& r, const CodeExpr& n, Proc* p, ClassInstance& me);
bool OwnInlineStore(const MemberFound::InlineBody& b, ClassInstance& ci, const Variant* v);

// Chooses how n runs, once its nodes and arguments are in place.
void BindNode(ProcCode& code, CodeExpr& n);
// Gives n, an expression a statement evaluates (or an element store's
// index) whose nodes are bound, its number program where it may gain by
// one: its first runs tell whether the program costs less than the nodes'
// own number paths for the kinds of operands met, and the node keeps the
// cheaper (NumProgPays).
void BindProg(ProcCode& code, CodeExpr& n);

// Member calls, member assignments and built-in calls (RunMembers.cpp). A
// Member node's tree is its MemberExpr, its a the object's node, or -1 with
// slot kWithTarget (the With object) or kMeTarget (Me), and its b, in a MemberStore,
// the value's node, and in a value among whose arguments are calls, the call
// as the tree evaluates it.
constexpr int32_t kWithTarget = 0, kMeTarget = 1;
void BindMemberNode(const ProcCode& code, CodeExpr& n);
void RunMemberOp(CodeRunner& r, const CodeOp& op);
// A MemberCallNames op run.
void RunMemberCallNames(CodeRunner& r, const CodeOp& op);
// The field a Member node without arguments reads in place (a site that
// reads fields, FieldValue: a public one, or the one a Property Get gives,
// CodeExpr::kGetField or kGetObject), of the object a variable holds; null,
// nothing done, where the site reads its member another way.
const Variant* FieldInPlace(CodeRunner& r, const CodeExpr& n);
// Object statements and expressions (RunObjects.cpp): an Is or New node
// bound, a SetVar op run.
void BindObjectNode(CodeExpr& n);
void RunSetOp(CodeRunner& r, const CodeOp& op);
// A Select op of code run (RunSelect.cpp), slots the frame's: the op to go
// on with.
size_t RunSelect(CodeRunner& r, const CodeOp& op, const ProcCode& code, Variant* const* slots);
// A Select op of a call's body compiled into another's (its alt 0) whose
// test value v is an object or an array: its Cases compared as the tree
// compares them, their expressions by their nodes; the op where the block
// of the first that matches starts, else the op's target (Inline.cpp).
size_t InlinedSelect(CodeRunner& r, const CodeOp& op, const ProcCode& code, const Variant& v);
// d(k) where the name d holds an object: its default member called; as a
// number where it is a dictionary's item read without running code (none,
// and nothing done, otherwise).
const Variant& DefaultMemberValue(CodeRunner& r, const CodeExpr& n, const Variant& obj, Variant& tmp);
// (Which makes n's number path DictionaryElementNumber once it meets a
// dictionary; NameElementNumber is the path it had, Run.cpp.)
FastR DefaultMemberNumber(CodeRunner& r, const CodeExpr& n, const Variant& obj);
FastR NameElementNumber(CodeRunner& r, const CodeExpr& n);
// What a Scripting.Dictionary is as a kind of object (Object::MemberKind)
// and the ids of its members Exists and Item; d(key) read of one: its item,
// the key added where it is missing; d.Exists(key); d(key) = v of a value
// that is no object (Dictionary.cpp).
extern const char kDictionaryKind;
extern const int kDictionaryExists, kDictionaryItem;
[[gnu::always_inline]] inline bool IsDictionary(const Object& o) { return o.MemberKind() == &kDictionaryKind; }
// d(key) = v (Let) where d holds a dictionary, n the element's node with its
// one index: stored where the key is read in place and v is no object (no
// code runs then); false, with nothing done, otherwise (RunMembers.cpp).
bool DictionaryStore(CodeRunner& r, const CodeExpr& n, Object& d, Variant& v);
// Whether op, a StoreElem or MemberStore whose nodes are bound, is an update
// (CodeOp::update); and op run as one: false, with nothing done (but a
// dictionary's missing key added, as reading its item adds it), where the
// usual store is to run it (ElementUpdate.cpp).
// CodeOp::update: 0 for no update, else kAnyUpdate or kNamedUpdate, or a
// kNamedUpdate whose index is a slot or a name and whose step is an Integer
// literal (kSlotIntegerUpdate, kNameIntegerUpdate: ElementUpdate.cpp).
constexpr uint8_t kAnyUpdate = 1, kNamedUpdate = 2, kSlotIntegerUpdate = 3, kNameIntegerUpdate = 4;
uint8_t ElementUpdateOf(const ProcCode& code, const CodeOp& op);
bool UpdateElement(CodeRunner& r, const CodeOp& op);
// The variable a StoreName op writes in place (null where writing it is not
// a plain store), kept with the op while it holds.
Variant* StoreNameTarget(CodeRunner& r, const CodeOp& op);
// The same for the counter of a ForInit op whose counter is a name.
Variant* ForCounterTarget(CodeRunner& r, const CodeOp& op);
// An Append op's run (Append.cpp): None where its variable holds no text,
// nothing run (the op then stores as its orig); Done where the operands'
// texts went onto the variable's own text in place; Joined where they were
// joined to a copy of the text read first (the variable's text shared, or
// changed by a call among the operands): joined then to be stored.
constexpr size_t kAppendMost = 12;
enum class Appended : uint8_t { None, Done, Joined };
Appended AppendText(CodeRunner& r, const CodeOp& op, Variant& joined);
// The variable a Name node (or a Call node's name) stands for where
// reading it runs no code, else null; kept with the node while it holds.
const Variant* NameNodeVar(Interp& in, const CodeExpr& n);
// The body of the global function that n, a Call node, calls now, where n
// may run its number function (NumFunc.h: NumberCallSite), else null.
ProcCode* NumberCallee(Interp& in, const CodeExpr& n);
// Whether the name of n, a Builtin node, still means its built-in: the
// meaning kept with the node while it holds, as a Name node keeps its
// variable (NameNodeVar finds it again where it may have changed).
[[gnu::always_inline]] inline bool StillBuiltin(Interp& in, const CodeExpr& n) {
    if (!in.Holds(n.stamp)) NameNodeVar(in, n);
    return n.nameKind == NameKind::Builtin;
}
// A run of & of at most kJoinMost operands, each of a kind InPlace reads or
// a whole number's computation (Join.cpp): LinkJoins, once the nodes are
// bound, gives each such run's top node its operands and JoinValue, which
// joins them at once (JoinInPlace: the joined text in out where every
// operand is read in place as a text, a whole number or Empty, or computes
// an Integer or a Long; false, with nothing run, where one does not) or,
// where they are not, as the node's operator does one by one.
constexpr size_t kJoinMost = 8;
void LinkJoins(ProcCode& code);
bool JoinInPlace(CodeRunner& r, const CodeExpr& n, Variant& out);
const Variant& JoinValue(CodeRunner& r, const CodeExpr& n, Variant& tmp);
// What a runner of a compiled body holds (a CodeRunner, Run.cpp, holds it
// as its only fields, so that it is one of these where it starts): the
// interpreter, the frame and its slots, the body and its operations, the
// states of the body's For loops.
struct RunnerState {
    RunnerState(Interp& in, Frame& f, ProcCode& code)
        : interp_(&in), frame_(&f), slots_(f.slots), body_(&code), ops_(code.ops.data()) {}
    Interp* interp_;
    Frame* frame_;
    Variant** slots_;
    ProcCode* body_;
    const CodeOp* ops_; // body_'s, which stay where they are
    LoopState* loops_ = nullptr;
};
// What those read of the body running, in place.
[[gnu::always_inline]] inline Interp& RunnerInterp(CodeRunner& r) { return *reinterpret_cast<RunnerState&>(r).interp_; }
[[gnu::always_inline]] inline Variant* const* RunnerSlots(CodeRunner& r) {
    return reinterpret_cast<RunnerState&>(r).slots_;
}
[[gnu::always_inline]] inline LoopState* RunnerLoops(CodeRunner& r) { return reinterpret_cast<RunnerState&>(r).loops_; }
// A For Each op (at pc) run: the op to go on with (RunEach.cpp).
size_t RunEach(CodeRunner& r, const CodeOp& op, size_t pc);
// What the For Each loops among a run's count loop states still hold
// (left by Exit Function, Exit Sub or an error) given back as the run ends.
void EndEachLoops(LoopState* loops, int32_t count);
const CodeExpr& RunnerArg(CodeRunner& r, const CodeExpr& n, size_t i);

// The compiled form of p's body, compiled on its first call.
ProcCode* CompileCode(Proc& p);
[[gnu::always_inline]] inline ProcCode* CodeOf(Proc& p) { return p.codeState == 1 ? p.code.get() : CompileCode(p); }
// The compiled form of a unit's top level where it has loops of its own
// (compiled on its first run), else null.
ProcCode* CompileMain(Unit& u);
// p's body run as compiled code in the current frame (p's).
void RunCode(Interp& in, ProcCode& code);
// A unit's top level run so in the current frame, the slots of the calls
// compiled into it (ProcCode::slots) its run's own.
void RunMain(Interp& in, ProcCode& code);
// p's compiled body run in f, whose arguments are bound and which has room
// for the call; its value.
Variant RunCall(Interp& in, Proc* p, ClassInstance* me, Frame& f, ProcCode& code);
// The same where the caller keeps f's instance alive until the call ends.
Variant RunCallKept(Interp& in, Frame& f, ProcCode& code);
// A Property Let or Set of me (code its body) run with v bound straight
// into its frame, the value's own argument (28 where there is no room); the
// caller keeps me alive until it ends.
[[gnu::always_inline]] inline void RunSetter(Interp& in, Proc* setter, ClassInstance* me, ProcCode& code, Variant&& v) {
    InPlaceVariants<1> held;
    CallFrame cf(in, setter, me, code.slots, code.firstImplicit);
    Frame& f = cf.f;
    f.own[0] = std::move(v);
    BindFrameArg(f, (code.byVal & 1) != 0, 0, &f.own[0], held);
    if (!in.CallRoom()) Raise(28);
    RunCallKept(in, f, code);
}

} // namespace vbscript
