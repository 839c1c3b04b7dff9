// The syntax tree of a script, evaluated directly by the interpreter.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <vbscript/Variant.h>

namespace vbscript {

class Interp;
struct Proc;
struct ClassDef;
struct ClassShared;
struct Builtin;
struct Unit;

// Keeps the arguments of one call alive: temporaries, and the arrays whose
// elements are passed by reference.
struct ArgHold {
    // Temporaries: a few in place, more in a deque (stable addresses).
    Variant* NewTemp(Variant v) {
        if (used < kInline) {
            inlineTemps[used] = std::move(v);
            return &inlineTemps[used++];
        }
        more.push_back(std::make_unique<Variant>(std::move(v)));
        return more.back().get();
    }
    // Whether p is one of the temporaries (a value, not a variable).
    bool IsTemp(const Variant* p) const {
        if (p >= inlineTemps && p < inlineTemps + kInline) return true;
        for (const auto& m : more)
            if (m.get() == p) return true;
        return false;
    }
    // Holds and pins a, whose element is passed by reference, until the
    // call has ended: a few in place, more in a vector.
    void Keep(Array& a);
    static constexpr size_t kInline = 4;
    Variant inlineTemps[kInline];
    size_t used = 0;
    std::vector<std::unique_ptr<Variant>> more;
    ArgList ptrs;
    Array* kept[kInline];
    size_t keptCount = 0;
    std::vector<Ref<Array>> keepMore;
    ~ArgHold();
};

enum class ExprKind : uint8_t { Other, Literal, Paren, Ident, Member, Call };

// Which expressions the interpreter may evaluate as Integer or Long without
// Variant temporaries (FastInt in Interp.cpp): a literal, a variable, integer
// arithmetic and comparisons of such, Len of a variable and a call of a
// one-line function of its parameters. The fast path only reads variables
// and decides nothing it cannot: for any other value it gives up and the
// expression is evaluated as usual.
enum class FastKind : uint8_t { None, Literal, Ident, Arith, Chain, Compare, Call };

// An Integer or Long value (a Boolean for a comparison): t is its type, 0
// where the fast path cannot give the value (another type, an overflow to
// Double, an error to raise).
struct FastR {
    int64_t v;
    int32_t t;
};
struct Expr;
// The fast path of one expression, chosen on its first use for the shape
// of its operands (Interp.cpp). env: the arguments of the one-line function
// whose expression it is, or null.
using FastFn = FastR (*)(Interp&, Expr&, const FastR* env);
FastR FastChoose(Interp& in, Expr& e, const FastR* env);

struct Expr {
    int line = 0, col = 0;
    // Levels of the tree from here down (1 for a leaf), kept by the parser so
    // that no tree is deeper than evaluating and freeing it recursively allows.
    int depth = 1;
    ExprKind kind = ExprKind::Other;
    FastKind fast = FastKind::None;
    FastFn fastFn = FastChoose;
    // Times the fast path gave up on this expression where a statement
    // tried it; from kFastMisses on it is no longer tried there.
    uint8_t fastMisses = 0;
    static constexpr uint8_t kFastMisses = 64;
    virtual ~Expr() = default;
    virtual Variant Eval(Interp& in) = 0;
    // The value without a copy where one is at hand (literals, variables);
    // otherwise evaluated into tmp. Valid until the next evaluation.
    virtual const Variant& EvalRef(Interp& in, Variant& tmp) {
        tmp = Eval(in);
        return tmp;
    }
    // The variable (or array element) this expression names, for passing by
    // reference and assignment; null for values. hold keeps arrays alive.
    virtual Variant* Address(Interp&, ArgHold*) { return nullptr; }
};
using ExprP = std::unique_ptr<Expr>;

struct LiteralExpr : Expr {
    LiteralExpr() {
        kind = ExprKind::Literal;
        fast = FastKind::Literal;
    }
    Variant value;
    Variant Eval(Interp&) override { return value; }
    const Variant& EvalRef(Interp&, Variant&) override { return value; }
};

struct ParenExpr : Expr {
    ParenExpr() { kind = ExprKind::Paren; }
    ExprP inner;
    Variant Eval(Interp& in) override { return inner->Eval(in); }
    const Variant& EvalRef(Interp& in, Variant& tmp) override { return inner->EvalRef(in, tmp); }
};

enum class NameKind : uint8_t {
    Unresolved,
    Local,
    Implicit,
    Field,
    Member,
    Global,
    GlobalProc,
    Builtin,
    BuiltinConst,
    HostFn,
    Undefined
};

struct IdentExpr : Expr {
    IdentExpr() {
        kind = ExprKind::Ident;
        fast = FastKind::Ident;
    }
    std::string name, lower;
    int slot = -1; // local slot in the enclosing procedure
    // The slot of a name the procedure uses without declaring it, a
    // variable of the call once made one (Frame::IsLive).
    int implicitSlot = -1;
    const Proc* owner = nullptr; // that procedure
    bool isResult = false; // the function's own name (its return value)
    bool optionExplicit = false;
    // Resolution cache, valid for one epoch and one class.
    uint64_t cacheEpoch = 0;
    const void* cacheKey = nullptr; // the frame's key (Frame::key)
    const struct ClassMember* cacheMember = nullptr;
    NameKind cacheKind = NameKind::Unresolved;
    Variant* cacheVar = nullptr;
    struct GlobalVar* cacheGlobal = nullptr;
    Proc* cacheProc = nullptr;
    const Builtin* cacheBuiltin = nullptr;
    const std::function<Variant(ArgList&)>* cacheHost = nullptr;
    int cacheIndex = -1;
    // What the fast path last found the name to be, while the interpreter's
    // bindStamp is fastStamp: for fastRole Read a variable read, Write a
    // variable written (fastGlobal its global, whose Const is checked each
    // time), Proc a script procedure, Builtin a built-in.
    enum class FastRole : uint8_t { None, Read, Write, Proc, Builtin };
    uint64_t fastStamp = 0;
    const void* fastBound = nullptr;
    struct GlobalVar* fastGlobal = nullptr;
    FastRole fastRole = FastRole::None;
    Variant Eval(Interp& in) override;
    const Variant& EvalRef(Interp& in, Variant& tmp) override;
    Variant* Address(Interp& in, ArgHold* hold) override;
};

struct MeExpr : Expr {
    Variant Eval(Interp& in) override;
};

// What a name is in a script class: a field (its index) and a member's
// procedures, with whether each is public. Both are looked for, as a call
// from outside passes over a private field to a member of its name.
struct ClassSlot {
    int field = -1;
    bool fieldPublic = false;
    bool memberPublic = false;
    const struct ClassMember* member = nullptr;
};

// What a member's name was found to be for one kind of object
// (Object::MemberKind) in one epoch: a host object's member id, or for an
// instance of a script class (cls, which is then the kind) its slot.
struct MemberFound {
    const void* kind = nullptr;
    uint64_t epoch = 0;
    const ClassDef* cls = nullptr;
    int id = -1;
    ClassSlot slot;
    // The procedure a call from here last ran of the member (the get or
    // method of a read or call, the let of a store) and its body where it is
    // one assignment a call site computes in place (InlineBody).
    const Proc* inlineOf = nullptr;
    struct InlineBody {
        // Value: the procedure's value is the expression of its one step (a
        // Property Get or Function); Store: each step's expression is
        // assigned to its field in turn (a step of two or more may be a Set
        // of an object, Step::set); SetValue, SetStore: the same of one step
        // that is a Set of an object; None: the call runs.
        enum Kind : uint8_t { None, Value, Store, SetValue, SetStore };
        // An operand: a field of the instance, a parameter, a literal, or
        // an Element of the array in field index at the index that field or
        // parameter sub (subFrom) holds (`slots(head)`, in a Set only).
        struct Operand {
            enum From : uint8_t { Field, Param, Literal, Element };
            From from = Literal;
            From subFrom = Field;
            // A field's in a body of two or more steps: the last step before
            // its own that stores the field (-1: none).
            int8_t storedBy = -1;
            int index = -1;
            int sub = -1;
            const Variant* lit = nullptr;
        };
        struct Step {
            bool binary = false; // a op b, else a
            uint8_t op = 0; // BinOp: Add, Sub, Mul, IntDiv, Mod or a comparison
            bool set = false; // Set field = a (in a Store body of two or more steps)
            // The last step before this one that stores field (-1: none; a
            // body of two or more steps).
            int8_t storedBy = -1;
            // A comparison's: which orders of a and b (less, equal, greater:
            // bits 0, 1, 2) make it true; 0 for any other op.
            uint8_t truth = 0;
            int field = -1;
            Operand a, b;
        };
        static constexpr size_t kSteps = 5;
        Kind kind = None;
        uint8_t count = 0;
        Step steps[kSteps];
    } inlined;
};

// The last two kinds a call site met (a site that serves two classes in
// turn finds each once); a third takes the place of the older.
struct MemberCache {
    MemberFound found[2];
    uint8_t older = 0;
};

// obj.name, or .name inside With when obj is null.
struct MemberExpr : Expr {
    MemberExpr() { kind = ExprKind::Member; }
    ExprP obj;
    std::string name, lower;
    MemberCache cache;
    Variant Eval(Interp& in) override;
};

// target(args): a call, an array element, a default member.
struct CallExpr : Expr {
    CallExpr() {
        kind = ExprKind::Call;
        fast = FastKind::Call;
    }
    ExprP target;
    std::vector<ExprP> args;
    Variant Eval(Interp& in) override;
    const Variant& EvalRef(Interp& in, Variant& tmp) override;
    Variant* Address(Interp& in, ArgHold* hold) override;
};

struct BinaryExpr : Expr {
    BinOp op;
    ExprP l, r;
    // The right operand's value when it is a literal (set by the parser).
    const Variant* rightLiteral = nullptr;
    // For Mod and \ by an Integer or Long literal of magnitude 2 or more:
    // the magnitude and 2^64 divided by it, rounded up, with which the
    // quotient of any 32-bit magnitude is one multiplication (exact).
    uint32_t divisor = 0;
    uint64_t divMagic = 0;
    void PrepareDivisor();
    Variant Eval(Interp& in) override;
    const Variant& EvalRef(Interp& in, Variant& tmp) override;
};

// A BinaryExpr for op (a node specialised for the frequent operators).
std::unique_ptr<BinaryExpr> NewBinaryExpr(BinOp op);

struct IsExpr : Expr {
    ExprP l, r;
    Variant Eval(Interp& in) override;
};

// A run of two or more binary operators applied left to right, as the parser
// reads "a - b + c & d": ((a - b) + c) & d. Kept flat so that a run of any
// length is evaluated in a loop and freed without recursion.
struct ChainExpr : Expr {
    struct Link {
        BinOp op = BinOp::Add;
        bool isIs = false; // the Is operator (op unused)
        ExprP operand;
    };
    ExprP first;
    std::vector<Link> links;
    Variant Eval(Interp& in) override;
};

struct UnaryExpr : Expr {
    bool isNot = false; // Not, else negation
    ExprP operand;
    Variant Eval(Interp& in) override;
};

struct NewExpr : Expr {
    std::string name, lower;
    Variant Eval(Interp& in) override;
    // The script class the name meant when last looked up (null: none, or
    // the language's RegExp), kept while the interpreter's epoch is
    // classEpoch (classes are added and dropped only as the epoch changes).
    ClassDef* cls = nullptr;
    uint64_t classEpoch = 0;
    ClassDef* ClassIn(Interp& in);
};

inline IdentExpr* AsIdent(Expr* e) { return e->kind == ExprKind::Ident ? static_cast<IdentExpr*>(e) : nullptr; }
inline MemberExpr* AsMember(Expr* e) { return e->kind == ExprKind::Member ? static_cast<MemberExpr*>(e) : nullptr; }
inline CallExpr* AsCall(Expr* e) { return e->kind == ExprKind::Call ? static_cast<CallExpr*>(e) : nullptr; }

// ------------------------------------------------------------- statements

enum class Flow { Normal, ExitDo, ExitFor, ExitProc };

struct Stmt {
    int line = 0, col = 0;
    virtual ~Stmt() = default;
    virtual Flow Exec(Interp& in) = 0;
};
using StmtP = std::unique_ptr<Stmt>;
using Block = std::vector<StmtP>;

struct AssignStmt : Stmt {
    ExprP target, value;
    bool isSet = false;
    // For "name = name & x": x (within value), so that the text can grow in
    // place when nothing else holds it.
    Expr* appendOperand = nullptr;
    Flow Exec(Interp& in) override;
    Flow ExecTried(Interp& in, FastR r);
    Flow ExecGeneral(Interp& in);
    Flow Store(Interp& in, Variant v);
    Flow AssignElement(Interp& in, Variant& v);
};

struct CallStmt : Stmt {
    ExprP callee; // Ident, Member or CallExpr
    std::vector<ExprP> args; // arguments written without parentheses
    bool hasArgs = false; // callee's own parentheses already hold them
    Flow Exec(Interp& in) override;
};

struct DimItem {
    std::string name, lower;
    int slot = -1;
    bool isArray = false; // written with parentheses
    std::vector<ExprP> bounds;
};

struct DimStmt : Stmt {
    std::vector<DimItem> items;
    Flow Exec(Interp& in) override;
};

struct ReDimStmt : Stmt {
    bool preserve = false;
    struct Item {
        ExprP target; // an IdentExpr (or member)
        std::vector<ExprP> bounds;
    };
    std::vector<Item> items;
    Flow Exec(Interp& in) override;
};

struct ConstStmt : Stmt {
    struct Item {
        std::string name, lower;
        int slot = -1;
        ExprP value;
    };
    std::vector<Item> items;
    Flow Exec(Interp& in) override;
};

struct EraseStmt : Stmt {
    std::vector<ExprP> targets;
    Flow Exec(Interp& in) override;
};

struct IfStmt : Stmt {
    std::vector<ExprP> conds;
    std::vector<Block> blocks;
    Block elseBlock;
    Flow Exec(Interp& in) override;
};

struct SelectStmt : Stmt {
    struct CaseItem {
        int kind = 0; // 0 value, 1 range, 2 Is <op> value
        BinOp op = BinOp::Eq;
        ExprP a, b;
    };
    struct Case {
        std::vector<CaseItem> items;
        Block body;
    };
    ExprP subject;
    std::vector<Case> cases;
    Block elseBlock;
    bool hasElse = false;
    Flow Exec(Interp& in) override;
    // The Cases compared with v, the test value, and the block of the first
    // that matches (or Case Else) run.
    Flow Dispatch(Interp& in, const Variant& v);
};

struct LoopCode;

struct ForStmt : Stmt {
    ExprP var;
    ExprP from, to, step;
    Block body;
    // The body compiled for the variables its names were bound to at one
    // entry (Interp.cpp), and how often compiling or running it gave up.
    std::shared_ptr<LoopCode> code;
    uint8_t codeFails = 0;
    Flow Exec(Interp& in) override;
};

struct ForEachStmt : Stmt {
    ExprP var;
    ExprP group;
    Block body;
    Flow Exec(Interp& in) override;
};

struct DoStmt : Stmt {
    ExprP preCond, postCond;
    bool preUntil = false, postUntil = false;
    Block body;
    Flow Exec(Interp& in) override;
};

struct NopStmt : Stmt {
    Flow Exec(Interp&) override { return Flow::Normal; }
};

struct ExitStmt : Stmt {
    Flow kind = Flow::ExitProc;
    Flow Exec(Interp&) override { return kind; }
};

struct OnErrorStmt : Stmt {
    bool resumeNext = false;
    Flow Exec(Interp& in) override;
};

struct WithStmt : Stmt {
    ExprP obj;
    Block body;
    Flow Exec(Interp& in) override;
};

// -------------------------------------------------------- procedures

enum class ProcType { Sub, Function, PropGet, PropLet, PropSet };

struct Param {
    std::string name, lower;
    bool byVal = false;
};

struct Proc {
    std::string name, lower;
    ProcType type = ProcType::Sub;
    std::vector<Param> params;
    // Whether it takes n arguments (the addresses of params compared, which
    // costs no division by the size of a Param).
    bool Takes(size_t n) const {
        return reinterpret_cast<uintptr_t>(params.data()) + n * sizeof(Param) ==
            reinterpret_cast<uintptr_t>(std::to_address(params.end()));
    }
    // Params, then Dim'd names, then the result, then (from firstImplicit on)
    // the names used without a declaration that may become variables.
    std::vector<std::string> slotNames;
    std::unordered_map<std::string, int> slotOf; // the declared ones
    std::unordered_map<std::string, int> implicitOf; // the others
    size_t firstImplicit = 0;
    int resultSlot = -1;
    // A class's procedure: the names its text uses without a declaration
    // that are fields of its class declared before it, each as its slot
    // (the slots just before firstImplicit, which the end of a call ends
    // as it does the declared ones) and the field's index. A call on an
    // instance points those slots at the instance's fields (Frame::Begin),
    // so that the compiled body reads and writes a field as it does its own
    // variables; a name made a variable of the call by Execute takes its
    // slot back (Frame::MakeLive).
    std::vector<std::pair<int32_t, int32_t>> fieldSlots;
    // A function whose whole body is "Name = expression" over its
    // parameters and literals: that expression (found on its first call),
    // which a call may evaluate in place (FastInt). leafState: 0 not looked
    // at yet, 1 not such a function, 2 leafValue set.
    uint8_t leafState = 0;
    Expr* leafValue = nullptr;
    // Where that expression is one operator of two parameters: its
    // parameters' indexes (leafA >= 0) and the operator.
    int8_t leafA = -1, leafB = -1;
    BinOp leafOp = BinOp::Add;
    bool isPublic = true;
    bool isDefault = false;
    // Whether its text names Execute or Eval, which may declare names in its
    // call's frame at run time.
    bool namesFrameRunners = false;
    ClassDef* cls = nullptr;
    const Unit* unit = nullptr; // a global procedure's: the unit that declares it
    Block body;
    // The body's compiled form and its call's frame layout (Code.h), made at
    // the first call; codeState 0 not yet, 1 made (a unit's 2: run as a tree).
    std::shared_ptr<struct ProcCode> code;
    uint8_t codeState = 0;
    bool bindsFields = false; // fieldSlots has any (read beside codeState by a call)
    int line = 0;
};

struct FieldDef {
    std::string name, lower;
    bool isPublic = true;
    bool isArray = false;
    std::vector<int32_t> bounds; // fixed bounds, empty for dynamic
};

struct ClassMember {
    Proc* method = nullptr; // Sub or Function
    Proc* get = nullptr;
    Proc* let = nullptr;
    Proc* set = nullptr;
};

struct ClassDef {
    std::string name, lower;
    std::vector<FieldDef> fields;
    // Found by any text of the name (a member's name at a call), hashed in
    // place (FNV-1a: names are short).
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view n) const {
            uint64_t h = 14695981039346656037u;
            for (char c : n) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
            return static_cast<size_t>(h);
        }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> fieldIndex;
    std::unordered_map<std::string, ClassMember, NameHash, std::equal_to<>> members;
    std::vector<std::unique_ptr<Proc>> procs;
    Proc* init = nullptr;
    Proc* term = nullptr;
    std::string defaultMember; // lower-case name or empty
    // What its instances keep of it (Interp::Load makes it; the interpreter
    // holds it while the class is loaded), and whether a field is declared
    // as an array (made with each instance).
    ClassShared* shared = nullptr;
    bool arrayFields = false;
};

// One parsed block of code: its procedures and classes, and the statements
// to run at the top level.
struct Unit {
    std::vector<std::unique_ptr<Proc>> procs;
    std::vector<std::unique_ptr<ClassDef>> classes;
    Block main;
    bool optionExplicit = false;
    // Declarations at global scope, wherever they stand: declared before the
    // code runs (Empty until their Dim runs; constants with literal values
    // set), as the language hoists them.
    std::vector<DimItem*> globalDims;
    std::vector<ConstStmt::Item*> globalConsts;
    // Whether the text names Execute, ExecuteGlobal or Eval, which may run
    // more text from inside its code (declaring names in a procedure's call,
    // giving constants other values while code that read them runs).
    bool namesRunners = false;
    Interp* in = nullptr; // the interpreter that loaded it
    // The top level's compiled form (Code.h); codeState as for Proc.
    std::shared_ptr<struct ProcCode> code;
    uint8_t codeState = 0;
};

// Parsing (throws ScriptError with line and column).
std::unique_ptr<Unit> ParseProgram(std::string_view src, bool optionExplicitDefault = false);
ExprP ParseExpression(std::string_view src, bool optionExplicit = false);

} // namespace vbscript
