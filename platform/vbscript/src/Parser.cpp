// Recursive-descent parser from tokens to the syntax tree.
#include <algorithm>
#include <functional>

#include "Ast.h"
#include "Interp.h"
#include "Lexer.h"
#include "Text.h"

namespace vbscript {

namespace {

// Reads a token list into a syntax tree by recursive descent, with one cursor, p_, that never
// moves back; Peek and ParenThenAssign look ahead without moving it. Program builds a whole Unit,
// SingleExpression just one expression with no Unit behind it. Statement parsers read their bodies
// through ParseBlock, which stops at a closing word and leaves the check of that word to them.
// While a procedure's body is parsed, the names, Dims and Consts met are collected through shared
// pointers, and AssignSlots then turns them into slot numbers. Errors leave as a thrown
// ScriptError without restoring the state, so a parser is not used again after one.
class Parser {
public:
    Parser(std::vector<Token> toks, bool optExplicit) : t_(std::move(toks)), optionExplicit_(optExplicit) {}

    // The unit is made first because MakeIdent, ParseDimList, ParseConst, ParseProc and ParseClass
    // record into it while the text is read. Returning it moves it out and leaves unit_ null, so a
    // parser can do this once.
    std::unique_ptr<Unit> Program() {
        unit_ = std::make_unique<Unit>();
        SkipNewlines();
        // Option Explicit comes first.
        if (Is(Kw::Option)) {
            Next();
            Expect(Kw::Explicit, 1002);
            // Set before anything else is parsed, since MakeIdent copies the flag into each name
            // it makes. The text can turn the option on but not off: without the line, the value
            // given to the constructor stands.
            optionExplicit_ = true;
            EndOfStatement();
        }
        unit_->optionExplicit = optionExplicit_;
        unit_->main = ParseBlock([](const Token&) { return false; }, true);
        if (Cur().kind != Tok::End) Fail(1024);
        return std::move(unit_);
    }

    // Here unit_ and proc_ stay null, so names get no owner and nothing is recorded about them in
    // a unit or a procedure. Separators before and after the expression are skipped; anything else
    // left over raises 1025.
    ExprP SingleExpression() {
        SkipNewlines();
        ExprP e = ParseExpr();
        SkipNewlines();
        if (Cur().kind != Tok::End) Fail(1025);
        return e;
    }

private:
    // Must end with a Tok::End token, since Cur reads without a check and the loops stop there.
    // The vector is not changed after construction, so a reference such as "at = Cur()" stays good
    // after Next has moved on.
    std::vector<Token> t_;
    size_t p_ = 0;
    bool optionExplicit_;
    std::unique_ptr<Unit> unit_;
    // The procedure being parsed and the names it refers to.
    Proc* proc_ = nullptr;
    // Null outside a procedure. The pointers do not own: the nodes belong to the tree, and since
    // each sits behind a unique_ptr, its address holds while the tree is put together around it.
    std::vector<IdentExpr*>* idents_ = nullptr;
    // Of those, the ones outside every branch of an If or a Select Case (a
    // call of the procedure reads them, loops aside), and how many such
    // branches the text being parsed is inside.
    std::vector<IdentExpr*>* sure_ = nullptr;
    int branches_ = 0;
    // A guard object, so that the count falls again on each way out of ParseIf and ParseSelect,
    // which have several returns and can throw.
    struct Branch {
        Parser& p;
        explicit Branch(Parser& parser) : p(parser) { ++p.branches_; }
        ~Branch() { --p.branches_; }
    };
    // Like idents_, set for the length of one procedure's body and null otherwise. The items
    // pointed at live in the statements of that body.
    std::vector<DimItem*>* dims_ = nullptr;
    std::vector<ConstStmt::Item*>* consts_ = nullptr;
    // The class whose members are being read, or null. It decides where ParseProc registers a
    // procedure, and it keeps Sub, Function and Class from being nested in a member's body.
    ClassDef* class_ = nullptr;
    // How many Do and For loops surround the cursor within the current procedure; ParseExit
    // refuses an Exit that has no such loop to leave.
    int doDepth_ = 0, forDepth_ = 0;
    // Nesting of blocks and expressions, bounded so that hostile text cannot
    // exhaust the stack.
    int nesting_ = 0;
    // ParseBlock, ParseLineStatements, ParseBinary and ParseUnary each take one level, so a pair
    // of parentheses costs two. In main code "x = ((1))" reaches 7: one for the block, then two
    // for the expression itself and two for each of the pairs.
    static constexpr int kMaxNesting = 200;
    struct Nest {
        Parser& p;
        // If the constructor throws, the destructor does not run and the count stays one too high.
        // That does no harm because the error ends the whole parse.
        explicit Nest(Parser& parser) : p(parser) {
            if (++p.nesting_ > kMaxNesting) p.Fail(28);
        }
        ~Nest() { --p.nesting_; }
    };
    // The depth of an expression's tree, bounded for the same reason: runs of
    // operators are flat, but a chain of members or calls ("a.b.c", "f(1)(2)")
    // stacks one level per link on whatever it starts from.
    static constexpr int kMaxExprDepth = 1000;
    // Call this once the child's own depth is final and before the node becomes a child itself, or
    // the levels above count too few. A child of depth 4 lifts a node of depth 1 to 5; a second
    // child of depth 2 then leaves it at 5.
    void Below(Expr& node, const Expr& child) const {
        if (child.depth >= node.depth) {
            node.depth = child.depth + 1;
            if (node.depth > kMaxExprDepth) Fail(28);
        }
    }

    const Token& Cur() const { return t_[p_]; }
    // Looking past the end gives the last token, so callers can test what follows without checking
    // bounds.
    const Token& Peek(size_t n = 1) const { return t_[std::min(p_ + n, t_.size() - 1)]; }
    // Stays on the last token instead of running off the end, which keeps Cur valid however often
    // this is called.
    void Next() {
        if (p_ + 1 < t_.size()) ++p_;
    }
    bool Is(Kw k) const { return Cur().kind == Tok::Ident && Cur().kw == k; }
    bool IsOp(const char* op) const { return Cur().kind == Tok::Op && Cur().text == op; }
    // Else counts as an end because in "If a Then Foo Else Bar" it directly follows a call without
    // arguments.
    bool AtEos() const { return Cur().kind == Tok::Newline || Cur().kind == Tok::End || Is(Kw::Else); }

    // Reports the position of the token at the cursor. Where the cursor has already passed the
    // faulty text, use FailAt with the token that was kept. Since neither returns, a case that
    // ends in Fail needs no break.
    [[noreturn]] void Fail(int number) const { FailAt(number, Cur()); }
    [[noreturn]] static void FailAt(int number, const Token& tk) {
        ScriptError e(number);
        e.line = tk.line;
        e.column = tk.column;
        throw e;
    }
    void Expect(Kw k, int number) {
        if (!Is(k)) Fail(number);
        Next();
    }
    void ExpectOp(const char* op, int number) {
        if (!IsOp(op)) Fail(number);
        Next();
    }
    // Newline tokens stand for ':' as well as for line ends, told apart by their text, so this
    // also passes over empty statements such as "::".
    void SkipNewlines() {
        while (Cur().kind == Tok::Newline) Next();
    }
    // The end of a class member; "End Class" may follow on the same line
    // ("Public x End Class").
    void EndOfMember() {
        // The End is left in place, since the loop in ParseClass looks for it to finish the class.
        if (Is(Kw::End) && Peek().kind == Tok::Ident && Peek().kw == Kw::Class) return;
        EndOfStatement();
    }
    // Takes a single separator; further ones are left to SkipNewlines. The Tok::End token is
    // accepted but not passed, so that the callers' loops still see it.
    void EndOfStatement() {
        if (Cur().kind == Tok::Newline) {
            Next();
            return;
        }
        if (Cur().kind == Tok::End) return;
        Fail(1025);
    }

    // Identifiers may reuse a few keywords that are only special in context.
    bool IsNameToken(const Token& tk) const {
        // Words outside this list cannot name a variable, a parameter or a procedure, and Name
        // raises 1010 for them. After a '.', MemberNameTok applies instead and takes them too.
        if (tk.kind != Tok::Ident) return false;
        switch (tk.kw) {
        case Kw::None:
        case Kw::Error:
        case Kw::Explicit:
        case Kw::Step:
        case Kw::Preserve:
        case Kw::Default:
        case Kw::Property:
        case Kw::Get:
        case Kw::Resume: return true;
        default: return false;
        }
    }
    // Gives the spelling as written and the lower-case form, in that order. Lookups and duplicate
    // checks use the second, which is what makes names case-insensitive.
    std::pair<std::string, std::string> Name() {
        if (!IsNameToken(Cur())) Fail(1010);
        auto r = std::make_pair(Cur().text, Cur().lower);
        Next();
        return r;
    }
    // A member name after '.': any word.
    std::pair<std::string, std::string> MemberNameTok() {
        // Keywords pass here, so that "rs.Next" or "x.End" reads as a member: after a dot no
        // keyword can have its own meaning.
        if (Cur().kind != Tok::Ident) Fail(1010);
        auto r = std::make_pair(Cur().text, Cur().lower);
        Next();
        return r;
    }

    // Makes a node that carries the position of the given token, which may be one the cursor has
    // already passed.
    template <class T>
    std::unique_ptr<T> Node(const Token& at) {
        auto n = std::make_unique<T>();
        n->line = at.line;
        n->col = at.column;
        return n;
    }

    // Whether a name is one of the built-ins that run text (Execute,
    // ExecuteGlobal, Eval).
    static bool RunsText(const std::string& lower) {
        // The three names have 4, 7 and 13 letters, so the length alone settles nearly all other
        // names without comparing texts.
        const size_t n = lower.size();
        if (n != 4 && n != 7 && n != 13) return false;
        return lower == "eval" || lower == "execute" || lower == "executeglobal";
    }

    // Names used as variables or callees in the tree are made here and nowhere else, which is what
    // lets AssignSlots rely on idents_ being complete. An IdentExpr made another way would get no
    // slot.
    std::unique_ptr<IdentExpr> MakeIdent(const Token& at, std::string name, std::string lower) {
        auto id = Node<IdentExpr>(at);
        id->name = std::move(name);
        id->lower = std::move(lower);
        id->optionExplicit = optionExplicit_;
        id->owner = proc_;
        if (idents_) idents_->push_back(id.get());
        if (sure_ && branches_ == 0) sure_->push_back(id.get());
        // The mention alone sets the flag, whether or not the name is called. ExecuteGlobal is
        // left out of the procedure's flag below because its text runs in the global scope, not
        // among the procedure's variables.
        if (unit_ && RunsText(id->lower)) unit_->namesRunners = true;
        if (proc_ && RunsText(id->lower) && id->lower != "executeglobal") proc_->namesFrameRunners = true;
        return id;
    }

    // ------------------------------------------------------------ blocks

    Block ParseBlock(const std::function<bool(const Token&)>& stop, bool topLevel = false) {
        // The word that ends the block is not consumed; the caller checks it with Expect. A block
        // never closed simply ends at Tok::End, and it is that Expect which raises the error, for
        // example 1019 for a Do without its Loop.
        Nest nest(*this);
        Block b;
        for (;;) {
            SkipNewlines();
            if (Cur().kind == Tok::End) break;
            if (stop(Cur())) break;
            // At top level nothing encloses the block, so closing words are not a reason to stop.
            // They go on to ParseStatementInto, which raises the error that suits each stray word.
            if (!topLevel && IsEndOfEnclosing()) break;
            ParseStatementInto(b, topLevel);
        }
        return b;
    }

    // Words that close some enclosing construct; a block stops at them and the
    // construct's parser reports what it expected.
    bool IsEndOfEnclosing() const {
        // The words are not matched to the construct that is open. In "For ... Wend" the body
        // stops at Wend, and ParseFor then raises 1020 because it wanted Next.
        if (Cur().kind != Tok::Ident) return false;
        switch (Cur().kw) {
        case Kw::End:
        case Kw::Else:
        case Kw::ElseIf:
        case Kw::Case:
        case Kw::Loop:
        case Kw::Next:
        case Kw::Wend: return true;
        default: return false;
        }
    }

    // Handles declarations, which are allowed only in some places and may add no statement to b:
    // procedures and classes go into the unit instead. What remains goes to ParseStatement, and
    // its end is checked here.
    void ParseStatementInto(Block& b, bool topLevel) {
        const Token& at = Cur();
        if (Cur().kind == Tok::Ident) {
            switch (Cur().kw) {
            case Kw::Sub:
            case Kw::Function:
                // Also inside a block: procedures are defined before the
                // code runs, whether the block runs or not.
                if (proc_ || class_) Fail(1024);
                ParseProc(true, false);
                EndOfStatement();
                return;
            case Kw::Class:
                if (!topLevel || proc_) Fail(1024);
                ParseClass();
                EndOfStatement();
                return;
            case Kw::Public:
            case Kw::Private: {
                if (!topLevel || proc_) Fail(1024);
                bool pub = Is(Kw::Public);
                Next();
                if (Is(Kw::Default)) {
                    // Default and Property have a meaning only inside a class, where ParseClass
                    // reads them, so at script level both raise 1048.
                    Fail(1048);
                }
                if (Is(Kw::Sub) || Is(Kw::Function) || Is(Kw::Property)) {
                    if (Is(Kw::Property)) Fail(1048);
                    ParseProc(pub, false);
                    EndOfStatement();
                    return;
                }
                if (Is(Kw::Const)) {
                    b.push_back(ParseConst());
                    return;
                }
                b.push_back(ParseDimList(at));
                return;
            }
            case Kw::Option: Fail(1042);
            // These closing words get here only from the top-level block, since ParseBlock stops
            // before them in any other.
            case Kw::End:
            case Kw::Else:
            case Kw::ElseIf:
            case Kw::Case:
            case Kw::Wend: Fail(1024);
            case Kw::Loop: Fail(1038);
            case Kw::Next: Fail(1055);
            default: break;
            }
        }
        b.push_back(ParseStatement());
        if (Cur().kind == Tok::Newline) {
            Next();
        } else if (Cur().kind != Tok::End && !EndOfConstruct()) {
            Fail(1025);
        }
    }

    // "End Sub", "End If" ... closing a construct on the same line as the
    // statement before it ("Sub f() x = 1 End Sub").
    bool EndOfConstruct() const {
        // Only looks, and leaves both words for the construct's own parser. Loop, Next and Wend
        // are not among them: after a statement they need a separator, or ParseStatementInto
        // raises 1025.
        if (!Is(Kw::End) || Peek().kind != Tok::Ident) return false;
        switch (Peek().kw) {
        case Kw::Sub:
        case Kw::Function:
        case Kw::Property:
        case Kw::If:
        case Kw::Select:
        case Kw::With:
        case Kw::Class: return true;
        default: return false;
        }
    }

    // A statement without its end; single-line If uses this for its parts.
    StmtP ParseStatement() {
        // On return the cursor stands on whatever ended the statement, and the caller decides
        // whether that is acceptable: ParseStatementInto and ParseLineStatements allow different
        // things there.
        const Token& at = Cur();
        if (Cur().kind == Tok::Ident) {
            switch (Cur().kw) {
            case Kw::Dim: Next(); return ParseDimList(at);
            case Kw::ReDim: return ParseReDim();
            case Kw::Const: return ParseConst();
            case Kw::Set: {
                Next();
                auto s = Node<AssignStmt>(at);
                // Unlike Let and the plain form, Set does not go through MarkAppend, which is
                // meant for assigning texts.
                s->isSet = true;
                s->target = ParseTarget();
                ExpectOp("=", 1011);
                s->value = ParseExpr();
                return s;
            }
            case Kw::Erase: {
                Next();
                auto s = Node<EraseStmt>(at);
                for (;;) {
                    s->targets.push_back(ParseTarget());
                    if (!IsOp(",")) break;
                    Next();
                }
                return s;
            }
            case Kw::If: return ParseIf();
            case Kw::Select: return ParseSelect();
            case Kw::For: return ParseFor();
            case Kw::Do: return ParseDo();
            case Kw::While: return ParseWhile();
            case Kw::Exit: return ParseExit();
            case Kw::On: return ParseOnError();
            case Kw::With: return ParseWith();
            case Kw::Call: {
                Next();
                auto s = Node<CallStmt>(at);
                // With false, a blank before the parenthesis does not end the callee, so "Call Foo
                // (1, 2)" reads both values as Foo's arguments. They stay in the CallExpr that
                // becomes s->callee, and s->args remains empty.
                s->callee = ParseTarget(false);
                s->hasArgs = true;
                return s;
            }
            case Kw::Let: {
                Next();
                auto s = Node<AssignStmt>(at);
                s->target = ParseTarget();
                ExpectOp("=", 1011);
                s->value = ParseExpr();
                MarkAppend(*s);
                return s;
            }
            case Kw::Sub:
            case Kw::Function:
            case Kw::Class: Fail(1024);
            case Kw::Property:
                // Property is a plain name unless a procedure follows.
                if (Peek().kind == Tok::Ident && (Peek().kw == Kw::Get || Peek().kw == Kw::Let || Peek().kw == Kw::Set))
                    Fail(1024);
                break;
            default: break;
            }
            // Stop: a breakpoint for a debugger; without one it does nothing.
            if (Cur().kw == Kw::None && Cur().lower == "stop") {
                // "stop" is no keyword to the lexer, so the next token decides. Alone it is the
                // statement; followed by anything else, as in "stop = 1", it is an ordinary name
                // and goes on to ParseAssignOrCall.
                const Token& nx = Peek();
                if (nx.kind == Tok::Newline || nx.kind == Tok::End || (nx.kind == Tok::Ident && nx.kw == Kw::Else)) {
                    Next();
                    return Node<NopStmt>(at);
                }
            }
        }
        return ParseAssignOrCall();
    }

    // ----------------------------------------------------- simple statements

    // The bounds of an array's dimensions in Dim or ReDim: expressions
    // separated by commas.
    void ParseBounds(std::vector<ExprP>& bounds) {
        // Reads at least one bound, so callers that allow empty parentheses must test for ")"
        // first, as ParseDimList does.
        for (;;) {
            bounds.push_back(ParseExpr());
            if (!IsOp(",")) break;
            Next();
        }
    }

    // Starts at the first name, after the keyword, because a Public or Private at script level
    // takes this route as well as Dim; "at" only gives the position. "a()" becomes an array
    // without bounds, "a(2, 3)" one with two.
    StmtP ParseDimList(const Token& at) {
        auto s = Node<DimStmt>(at);
        for (;;) {
            DimItem item;
            auto [n, l] = Name();
            item.name = n;
            item.lower = l;
            if (IsOp("(")) {
                Next();
                item.isArray = true;
                if (!IsOp(")")) ParseBounds(item.bounds);
                ExpectOp(")", 1006);
            }
            s->items.push_back(std::move(item));
            if (!IsOp(",")) break;
            Next();
        }
        // The addresses are taken after the loop, since a growing vector may move its items. From
        // then on they hold, because moving the statement's unique_ptr does not move the items.
        // Outside a procedure or class the names are noted in the unit as globals.
        if (dims_)
            for (auto& it : s->items) dims_->push_back(&it);
        else if (!proc_ && !class_ && unit_)
            for (auto& it : s->items) unit_->globalDims.push_back(&it);
        return s;
    }

    StmtP ParseReDim() {
        auto s = Node<ReDimStmt>(Cur());
        Next();
        if (Is(Kw::Preserve)) {
            s->preserve = true;
            Next();
        }
        for (;;) {
            ReDimStmt::Item item;
            const Token& nt = Cur();
            auto [n, l] = Name();
            // ReDim uses a name rather than declaring it: it goes through MakeIdent and not into
            // dims_. In a procedure it therefore gets the slot of a parameter or Dim of that name
            // if there is one, and otherwise is treated like any undeclared name.
            item.target = MakeIdent(nt, n, l);
            ExpectOp("(", 1005);
            ParseBounds(item.bounds);
            ExpectOp(")", 1006);
            s->items.push_back(std::move(item));
            if (!IsOp(",")) break;
            Next();
        }
        return s;
    }

    // Called with the cursor still on Const, unlike ParseDimList, and steps over the word itself.
    StmtP ParseConst() {
        auto s = Node<ConstStmt>(Cur());
        Next();
        for (;;) {
            ConstStmt::Item item;
            auto [n, l] = Name();
            item.name = n;
            item.lower = l;
            ExpectOp("=", 1011);
            item.value = ParseExpr();
            s->items.push_back(std::move(item));
            if (!IsOp(",")) break;
            Next();
        }
        // Recorded after the loop for the same reason as the items of a Dim: adding to the vector
        // could move them.
        if (consts_)
            for (auto& it : s->items) consts_->push_back(&it);
        else if (!proc_ && !class_ && unit_)
            for (auto& it : s->items) unit_->globalConsts.push_back(&it);
        return s;
    }

    // Checked while parsing, against the loops open around the statement. While ... Wend does not
    // count as a Do, so "Exit Do" directly inside one, with no Do around it, raises 1039.
    StmtP ParseExit() {
        auto s = Node<ExitStmt>(Cur());
        Next();
        if (Is(Kw::Do)) {
            if (doDepth_ == 0) Fail(1039);
            s->kind = Flow::ExitDo;
        } else if (Is(Kw::For)) {
            if (forDepth_ == 0) Fail(1039);
            s->kind = Flow::ExitFor;
        } else if (Is(Kw::Sub) || Is(Kw::Function) || Is(Kw::Property)) {
            if (!proc_) Fail(1039);
            s->kind = Flow::ExitProc;
        } else {
            Fail(1039);
        }
        Next();
        return s;
    }

    StmtP ParseOnError() {
        auto s = Node<OnErrorStmt>(Cur());
        Next();
        Expect(Kw::Error, 1002);
        if (Is(Kw::Resume)) {
            Next();
            Expect(Kw::Next, 1002);
            s->resumeNext = true;
        } else if (Is(Kw::GoTo)) {
            Next();
            // GoTo takes nothing but a number equal to zero, which leaves resumeNext as it was
            // made. A label or another number raises 1002.
            if (Cur().kind != Tok::Number || ToDouble(Cur().value) != 0) Fail(1002);
            Next();
        } else {
            Fail(1002);
        }
        return s;
    }

    // With opens no Branch: its body runs whenever the statement does, so names in it can still
    // count as sure.
    StmtP ParseWith() {
        auto s = Node<WithStmt>(Cur());
        Next();
        s->obj = ParseExpr();
        EndOfStatement();
        s->body = ParseBlock([](const Token&) { return false; });
        Expect(Kw::End, 1014);
        Expect(Kw::With, 1029);
        return s;
    }

    // ------------------------------------------------------------ control

    StmtP ParseIf() {
        auto s = Node<IfStmt>(Cur());
        Next();
        // conds and blocks run in parallel: the condition at index i guards the block at index i.
        // The Else part has no condition and is kept apart in elseBlock.
        s->conds.push_back(ParseExpr());
        Expect(Kw::Then, 1017);
        // Opened only now because the first condition is evaluated whenever the If is reached, so
        // its names are sure. The ElseIf conditions come later and count as inside a branch, since
        // an earlier match skips them.
        Branch branch(*this);
        // The text matters, as ':' is a Newline token too: "If a Then : b" is still the one-line
        // form. Only a real line end begins a block.
        if (Cur().kind == Tok::Newline && Cur().text == "\n") {
            // Block form.
            Next();
            s->blocks.push_back(ParseBlock([](const Token&) { return false; }));
            for (;;) {
                if (Is(Kw::ElseIf)) {
                    Next();
                    s->conds.push_back(ParseExpr());
                    Expect(Kw::Then, 1017);
                    s->blocks.push_back(ParseBlock([](const Token&) { return false; }));
                    continue;
                }
                // After Else the loop is left, so a further ElseIf or Else meets the Expect for
                // End below and raises 1014.
                if (Is(Kw::Else)) {
                    Next();
                    s->elseBlock = ParseBlock([](const Token&) { return false; });
                }
                break;
            }
            Expect(Kw::End, 1014);
            Expect(Kw::If, 1012);
            return s;
        }
        // One line: statements separated by ':' up to the end of the line.
        s->blocks.push_back(ParseLineStatements());
        // With nested one-line Ifs the inner one gets here first and takes the Else: in "If a Then
        // If b Then x Else y", y belongs to b.
        if (Is(Kw::Else)) {
            Next();
            s->elseBlock = ParseLineStatements();
        }
        // A stray "End If" on the same line is accepted.
        if (Is(Kw::End) && Peek().kind == Tok::Ident && Peek().kw == Kw::If) {
            Next();
            Next();
        }
        return s;
    }

    // May return an empty block, as for the first part of "If a Then Else b". The line end is left
    // unread, because the statement that holds this If still has to find its own end there.
    Block ParseLineStatements() {
        Nest nest(*this); // "If a Then If b Then ..." nests without a block
        Block b;
        for (;;) {
            if (Cur().kind == Tok::Newline && Cur().text == ":") {
                Next();
                continue;
            }
            if (Cur().kind == Tok::Newline || Cur().kind == Tok::End || Is(Kw::Else)) break;
            if (Is(Kw::End) && Peek().kind == Tok::Ident && Peek().kw == Kw::If) break;
            b.push_back(ParseStatement());
            if (!(Cur().kind == Tok::Newline || Cur().kind == Tok::End || Is(Kw::Else) || Is(Kw::End))) Fail(1025);
        }
        return b;
    }

    StmtP ParseSelect() {
        auto s = Node<SelectStmt>(Cur());
        Next();
        Expect(Kw::Case, 1021);
        s->subject = ParseExpr();
        EndOfStatement();
        SkipNewlines();
        // Follows the subject, which is evaluated in any case, while the values and bodies of the
        // Cases may not be reached.
        Branch branch(*this);
        while (Is(Kw::Case)) {
            Next();
            if (Is(Kw::Else)) {
                Next();
                s->hasElse = true;
                // Case Else has to be the last: the loop ends here, and another Case after it
                // fails the Expect for End with 1014.
                s->elseBlock = ParseBlock([](const Token&) { return false; });
                break;
            }
            SelectStmt::Case c;
            for (;;) {
                // kind tells the forms apart: 2 compares the subject with a by op, 1 is a range
                // from a to b, and a single value keeps the kind the item was made with. "Case 1
                // To 5, 8" gives two items, a range with a = 1 and b = 5, and the value 8.
                SelectStmt::CaseItem item;
                if (Is(Kw::Is)) {
                    Next();
                    item.kind = 2;
                    static const std::pair<const char*, BinOp> ops[] = {{"=", BinOp::Eq},  {"<>", BinOp::Ne},
                                                                        {"<", BinOp::Lt},  {">", BinOp::Gt},
                                                                        {"<=", BinOp::Le}, {">=", BinOp::Ge}};
                    bool found = false;
                    for (auto& [t, o] : ops)
                        if (IsOp(t)) {
                            item.op = o;
                            found = true;
                        }
                    if (!found) Fail(1002);
                    Next();
                    item.a = ParseExpr();
                } else {
                    // The expression stops before To by itself, because BinaryPrec does not know
                    // that word as an operator.
                    item.a = ParseExpr();
                    if (Is(Kw::To)) {
                        Next();
                        item.kind = 1;
                        item.b = ParseExpr();
                    }
                }
                c.items.push_back(std::move(item));
                if (!IsOp(",")) break;
                Next();
            }
            c.body = ParseBlock([](const Token&) { return false; });
            s->cases.push_back(std::move(c));
        }
        Expect(Kw::End, 1014);
        Expect(Kw::Select, 1022);
        return s;
    }

    // Covers both For Each and the counting form. The depth goes up before the two part, so each
    // has to lower it again before it returns; an added early return must do so too.
    StmtP ParseFor() {
        const Token& at = Cur();
        Next();
        ++forDepth_;
        if (Is(Kw::Each)) {
            Next();
            auto s = Node<ForEachStmt>(at);
            const Token& nt = Cur();
            auto [n, l] = Name();
            // Through MakeIdent like any other name, so that in a procedure the loop variable gets
            // a slot.
            s->var = MakeIdent(nt, n, l);
            Expect(Kw::In, 1046);
            s->group = ParseExpr();
            EndOfStatement();
            s->body = ParseBlock([](const Token&) { return false; });
            Expect(Kw::Next, 1020);
            // A name after Next is optional; it is passed over and not compared with the loop
            // variable.
            if (IsNameToken(Cur())) Next();
            --forDepth_;
            return s;
        }
        auto s = Node<ForStmt>(at);
        const Token& nt = Cur();
        // Tested ahead of Name so that a missing loop variable raises 1040 instead of Name's
        // general 1010.
        if (!IsNameToken(Cur())) Fail(1040);
        auto [n, l] = Name();
        s->var = MakeIdent(nt, n, l);
        ExpectOp("=", 1011);
        s->from = ParseExpr();
        Expect(Kw::To, 1013);
        s->to = ParseExpr();
        if (Is(Kw::Step)) {
            Next();
            s->step = ParseExpr();
        }
        EndOfStatement();
        s->body = ParseBlock([](const Token&) { return false; });
        Expect(Kw::Next, 1020);
        if (IsNameToken(Cur())) Next();
        --forDepth_;
        return s;
    }

    // A condition may stand after Do or after Loop, but not both: the second raises 1025. With
    // neither, both pointers stay null. "Until" is kept as a flag beside the condition, which
    // itself is stored as written.
    StmtP ParseDo() {
        auto s = Node<DoStmt>(Cur());
        Next();
        ++doDepth_;
        if (Is(Kw::While) || Is(Kw::Until)) {
            s->preUntil = Is(Kw::Until);
            Next();
            s->preCond = ParseExpr();
        }
        EndOfStatement();
        s->body = ParseBlock([](const Token&) { return false; });
        Expect(Kw::Loop, 1019);
        if (Is(Kw::While) || Is(Kw::Until)) {
            if (s->preCond) Fail(1025);
            s->postUntil = Is(Kw::Until);
            Next();
            s->postCond = ParseExpr();
        }
        --doDepth_;
        return s;
    }

    // Gives the same node as "Do While cond ... Loop", with Wend as its end. doDepth_ is left
    // alone, so that this loop is no target for Exit Do.
    StmtP ParseWhile() {
        auto s = Node<DoStmt>(Cur());
        Next();
        s->preCond = ParseExpr();
        EndOfStatement();
        s->body = ParseBlock([](const Token&) { return false; });
        Expect(Kw::Wend, 1018);
        return s;
    }

    // ---------------------------------------------------- calls and assigns

    // A name with its member and argument chain, as the left side of an
    // assignment or the callee of a call.
    ExprP ParseTarget(bool statementLevel = true) {
        // Other beginnings than a dot, Me, a parenthesis or a name raise 1010, so a literal cannot
        // be assigned to. For a leading dot m->obj stays null, which marks a member of the object
        // of the enclosing With.
        const Token& at = Cur();
        ExprP e;
        if (IsOp(".")) {
            Next();
            auto m = Node<MemberExpr>(at);
            auto [n, l] = MemberNameTok();
            m->name = n;
            m->lower = l;
            e = std::move(m);
        } else if (Is(Kw::Me)) {
            Next();
            e = Node<MeExpr>(at);
        } else if (IsOp("(")) {
            // A parenthesised callee: "Call (New C).m", "(f)(x)".
            return ParsePrimary();
        } else {
            auto [n, l] = Name();
            e = MakeIdent(at, n, l);
        }
        return ParsePostfix(std::move(e), statementLevel);
    }

    // Whether the '(' at the cursor closes before an '=': "arr (0) = v"
    // assigns an element although a blank stands before the index.
    bool ParenThenAssign() const {
        // Follows the nesting so that inner parentheses do not count: in "arr (f(1)) = v" the
        // depth goes 1, 2, 1, 0, and the '=' is looked for only after that last ')'. The search
        // does not go beyond the statement, as a ':' is a Newline token as well.
        int depth = 0;
        for (size_t k = p_; k < t_.size(); ++k) {
            const Token& tk = t_[k];
            if (tk.kind == Tok::Newline || tk.kind == Tok::End) return false;
            if (tk.kind != Tok::Op) continue;
            if (tk.text == "(") ++depth;
            if (tk.text == ")" && --depth == 0)
                return k + 1 < t_.size() && t_[k + 1].kind == Tok::Op && t_[k + 1].text == "=";
        }
        return false;
    }

    // "name = name & x": the statement may append x to the text in place.
    static void MarkAppend(AssignStmt& s) {
        // Works on a single '&' only: "s = s & a & b" is a ChainExpr, so the cast gives null and
        // nothing is marked, while "s = s & (a & b)" is marked. appendOperand points into s.value,
        // which keeps the whole expression, so value must not be replaced afterwards.
        auto* id = AsIdent(s.target.get());
        auto* b = dynamic_cast<BinaryExpr*>(s.value.get());
        if (!id || !b || b->op != BinOp::Concat) return;
        auto* left = AsIdent(b->l.get());
        if (left && left->lower == id->lower) s.appendOperand = b->r.get();
    }

    // The two forms are told apart only after the target has been read. An '=' then makes an
    // assignment; otherwise it is a call, and the rest of the line is its arguments. What needs
    // care is "Foo(x)", where the parentheses may be an argument list or just the start of the
    // first argument.
    StmtP ParseAssignOrCall() {
        const Token& at = Cur();
        ExprP target = ParseTarget();
        // ParseTarget stopped before the blank, taking the parenthesis for an argument. When an
        // '=' follows the closing one it is an index after all, and reading goes on from the same
        // target.
        if (IsOp("(") && Cur().spaceBefore && ParenThenAssign()) target = ParsePostfix(std::move(target), false);
        if (IsOp("=")) {
            Next();
            auto s = Node<AssignStmt>(at);
            s->target = std::move(target);
            s->value = ParseExpr();
            MarkAppend(*s);
            return s;
        }
        auto s = Node<CallStmt>(at);
        if (AtEos()) {
            // "Foo(x)" alone passes x by value, as if in parentheses.
            if (auto* c = dynamic_cast<CallExpr*>(target.get()); c && pendingParenCall_ == c) {
                // Without Call, parentheses around several arguments are refused: "Foo(1, 2)"
                // raises 1044. "Foo()" has no arguments and is kept as a CallExpr in s->callee.
                if (c->args.size() > 1) FailAt(1044, at);
                if (c->args.size() == 1) {
                    // The ParenExpr records that the argument was in parentheses, which the
                    // CallExpr does not show. It has to be made before the callee is taken out, as
                    // the CallExpr is freed on return.
                    auto p = std::make_unique<ParenExpr>();
                    p->line = c->args[0]->line;
                    p->col = c->args[0]->col;
                    p->inner = std::move(c->args[0]);
                    Below(*p, *p->inner);
                    s->args.push_back(std::move(p));
                    s->callee = std::move(c->target);
                    // Cleared because the CallExpr it points to is freed together with target when
                    // this returns.
                    pendingParenCall_ = nullptr;
                    return s;
                }
            }
            s->callee = std::move(target);
            return s;
        }
        // "Foo(a) + 1, b": the parentheses began the first argument.
        if (auto* c = dynamic_cast<CallExpr*>(target.get()); c && pendingParenCall_ == c) {
            if (c->args.size() != 1) FailAt(1044, at);
            auto p = std::make_unique<ParenExpr>();
            p->line = c->args[0]->line;
            p->col = c->args[0]->col;
            p->inner = std::move(c->args[0]);
            Below(*p, *p->inner);
            // Goes on reading with the parenthesised value as the left operand: for "Foo(a) + 1,
            // b" the first argument becomes a + 1 and b follows. For "Foo(a), b" no operator
            // follows, so the ParenExpr comes back as it was and a is still passed by value.
            ExprP first = ParseBinary(0, std::move(p));
            s->callee = std::move(c->target);
            s->args.push_back(std::move(first));
            pendingParenCall_ = nullptr;
            if (IsOp(",")) {
                Next();
                ParseArgListInto(s->args);
            }
            return s;
        }
        s->callee = std::move(target);
        ParseArgListInto(s->args);
        return s;
    }

    // Expects at least one argument; callers test for an empty list first. In "f(1,,2)" the second
    // comma is met where a value should start, so an Error value is put in and three arguments
    // result. After the final comma a value must follow.
    void ParseArgListInto(std::vector<ExprP>& args) {
        for (;;) {
            if (IsOp(",")) {
                // An omitted argument.
                auto lit = Node<LiteralExpr>(Cur());
                lit->value = Variant::Error(448);
                args.push_back(std::move(lit));
                Next();
                continue;
            }
            args.push_back(ParseExpr());
            if (!IsOp(",")) break;
            Next();
        }
    }

    // The call that ended the latest statement-level target, when its '(' followed without a
    // blank. It does not own the node, and it is only compared with the current target to
    // recognise the "Foo(x)" forms.
    CallExpr* pendingParenCall_ = nullptr;

    // Member access and argument lists after a primary. At statement level a
    // '(' after a blank ends the callee: the arguments follow.
    ExprP ParsePostfix(ExprP e, bool statementLevel) {
        for (;;) {
            // A dot after a blank does not continue the chain: within a With, "Foo .Bar" calls Foo
            // with the member Bar as argument.
            if (IsOp(".") && !Cur().spaceBefore) {
                const Token& at = Cur();
                Next();
                auto m = Node<MemberExpr>(at);
                auto [n, l] = MemberNameTok();
                m->name = n;
                m->lower = l;
                m->obj = std::move(e);
                Below(*m, *m->obj);
                e = std::move(m);
                continue;
            }
            if (IsOp("(")) {
                if (statementLevel && Cur().spaceBefore) break;
                const Token& at = Cur();
                Next();
                auto c = Node<CallExpr>(at);
                if (e->kind == ExprKind::Paren) {
                    // "(f)(x)" and "(((f)))(x)" call f with x (by reference).
                    Expr* inner = static_cast<ParenExpr*>(e.get())->inner.get();
                    while (inner->kind == ExprKind::Paren) inner = static_cast<ParenExpr*>(inner)->inner.get();
                    // Only a name or a member loses its parentheses here. In "(f(1))(0)" they
                    // stay, because the second list applies to the value of the first call.
                    if (inner->kind == ExprKind::Ident || inner->kind == ExprKind::Member) e = Unparen(std::move(e));
                }
                c->target = std::move(e);
                Below(*c, *c->target);
                if (!IsOp(")")) ParseArgListInto(c->args);
                ExpectOp(")", 1006);
                // Done after the arguments are complete, since their depths are not known sooner.
                // The target was counted before them, so an overlong chain fails at the link that
                // exceeds the limit.
                for (const ExprP& a : c->args) Below(*c, *a);
                if (sure_ && c->target->kind == ExprKind::Ident && !c->args.empty())
                    // (a name called with arguments is no variable a field's slot serves)
                    std::erase(*sure_, static_cast<IdentExpr*>(c->target.get()));
                // Set for each list in the chain, so the last one wins: for "a(1)(2)" it ends up
                // at the call with 2.
                if (statementLevel) pendingParenCall_ = c.get();
                e = std::move(c);
                continue;
            }
            break;
        }
        // If the chain went on after the call, as in "Foo(1).Bar", the result is another node, and
        // the parentheses can no longer be the start of an argument.
        if (statementLevel && pendingParenCall_ && pendingParenCall_ != e.get()) pendingParenCall_ = nullptr;
        return e;
    }

    // ---------------------------------------------------------- expressions

    ExprP ParseExpr() { return ParseBinary(0, nullptr); }

    // Binding strength of the binary operator at the cursor, or -1.
    int BinaryPrec(BinOp& op) const {
        // A higher number binds tighter, and only the order of the numbers counts. op is written
        // only when a number other than -1 is returned, so it must not be read after -1.
        const Token& tk = Cur();
        if (tk.kind == Tok::Op) {
            const std::string& o = tk.text;
            if (o == "^") {
                op = BinOp::Pow;
                return 14;
            }
            if (o == "*") {
                op = BinOp::Mul;
                return 12;
            }
            if (o == "/") {
                op = BinOp::Div;
                return 12;
            }
            if (o == "\\") {
                op = BinOp::IntDiv;
                return 11;
            }
            if (o == "+") {
                op = BinOp::Add;
                return 9;
            }
            if (o == "-") {
                op = BinOp::Sub;
                return 9;
            }
            if (o == "&") {
                op = BinOp::Concat;
                return 8;
            }
            if (o == "=") {
                op = BinOp::Eq;
                return 7;
            }
            if (o == "<>") {
                op = BinOp::Ne;
                return 7;
            }
            if (o == "<") {
                op = BinOp::Lt;
                return 7;
            }
            if (o == ">") {
                op = BinOp::Gt;
                return 7;
            }
            if (o == "<=") {
                op = BinOp::Le;
                return 7;
            }
            if (o == ">=") {
                op = BinOp::Ge;
                return 7;
            }
            return -1;
        }
        if (tk.kind == Tok::Ident) {
            switch (tk.kw) {
            case Kw::Mod: op = BinOp::Mod; return 10;
            // Eq merely fills op here; ParseBinary looks at the word itself and sets isIs, and
            // that decides what is built.
            case Kw::Is: op = BinOp::Eq; return 7;
            case Kw::And: op = BinOp::And; return 5;
            case Kw::Or: op = BinOp::Or; return 4;
            case Kw::Xor: op = BinOp::Xor; return 3;
            case Kw::Eqv: op = BinOp::Eqv; return 2;
            case Kw::Imp: op = BinOp::Imp; return 1;
            default: return -1;
            }
        }
        return -1;
    }

    // An operand in parentheses is its inner expression: the parentheses
    // only grouped it (they matter for arguments, not for operands).
    static ExprP Unparen(ExprP e) {
        // Takes the inner expression out first, as the assignment to e frees the ParenExpr that
        // held it. Repeats for nested pairs, so "((a))" gives a.
        while (e->kind == ExprKind::Paren) {
            ExprP inner = std::move(static_cast<ParenExpr*>(e.get())->inner);
            e = std::move(inner);
        }
        return e;
    }

    // The operators read by one call apply left to right, each to the value so
    // far and its right operand (which binds tighter): one operator makes a
    // BinaryExpr or IsExpr, more a flat ChainExpr.
    ExprP ParseBinary(int minPrec, ExprP left) {
        // Reading the right side with prec + 1 makes operators of equal strength group to the
        // left: "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2, or 64. In "1 + 2 * 3 - 4" the right side of '+' is
        // read from 10 up and takes 2 * 3 whole, so this call holds the links +6 and -4 and yields
        // 3.
        Nest nest(*this);
        ExprP lhs = left ? std::move(left) : ParseUnary(minPrec);
        const Token* firstAt = nullptr;
        std::vector<ChainExpr::Link> links;
        for (;;) {
            BinOp op;
            int prec = BinaryPrec(op);
            if (prec < 0 || prec < minPrec) break;
            // The node gets the position of its first operator, not that of its left operand.
            if (!firstAt) firstAt = &Cur();
            // Has to be read before Next, as op alone does not tell Is from '='.
            bool isIs = Cur().kind == Tok::Ident && Cur().kw == Kw::Is;
            Next();
            links.push_back({op, isIs, ParseBinary(prec + 1, nullptr)});
        }
        if (links.empty()) return lhs;
        if (links.size() == 1) {
            ChainExpr::Link& k = links.front();
            if (k.isIs) {
                auto n = Node<IsExpr>(*firstAt);
                n->l = std::move(lhs);
                n->r = std::move(k.operand);
                Below(*n, *n->l);
                Below(*n, *n->r);
                return n;
            }
            std::unique_ptr<BinaryExpr> n = NewBinaryExpr(k.op);
            n->line = firstAt->line;
            n->col = firstAt->column;
            n->l = Unparen(std::move(lhs));
            n->r = Unparen(std::move(k.operand));
            if (n->r->kind == ExprKind::Literal) {
                n->rightLiteral = &static_cast<LiteralExpr*>(n->r.get())->value;
                n->PrepareDivisor();
            }
            Below(*n, *n->l);
            Below(*n, *n->r);
            return n;
        }
        auto n = Node<ChainExpr>(*firstAt);
        n->first = Unparen(std::move(lhs));
        Below(*n, *n->first);
        for (ChainExpr::Link& k : links) {
            k.operand = Unparen(std::move(k.operand));
            Below(*n, *k.operand);
        }
        // Moved only after the depths are counted and the operands freed of their parentheses,
        // since links is empty from here on.
        n->links = std::move(links);
        // A run of integer arithmetic alone may take the fast path.
        bool arith = true;
        // Looks at the operators of this run, not inside its operands. "a + b / 2 - 1" qualifies,
        // since the division is within the operand of '+', while in "a * b / c" the '/' is itself
        // a link and rules it out.
        for (const ChainExpr::Link& k : n->links)
            if (k.isIs ||
                !(k.op == BinOp::Add || k.op == BinOp::Sub || k.op == BinOp::Mul || k.op == BinOp::Mod ||
                  k.op == BinOp::IntDiv))
                arith = false;
        if (arith) n->fast = FastKind::Chain;
        return n;
    }

    ExprP ParseUnary(int minPrec) {
        Nest nest(*this);
        const Token& at = Cur();
        if (Is(Kw::Not)) {
            Next();
            auto n = Node<UnaryExpr>(at);
            n->isNot = true;
            // At 7 the comparisons still belong to the operand and And does not: "Not a = b And c"
            // is (Not (a = b)) And c. As the right side of a tighter operator, Not keeps that
            // operator's higher limit.
            n->operand = ParseBinary(std::max(minPrec, 7), nullptr);
            Below(*n, *n->operand);
            return n;
        }
        if (IsOp("-")) {
            Next();
            auto n = Node<UnaryExpr>(at);
            n->operand = ParseUnary(13);
            // Fold a negative literal so that -32768 stays an Integer.
            if (auto* lit = dynamic_cast<LiteralExpr*>(n->operand.get())) {
                // Happens only when the operand itself is a literal; "-(5)" holds a ParenExpr and
                // stays a UnaryExpr. With two signs the inner one is folded first, so "- -5"
                // becomes the literal 5.
                auto r = Node<LiteralExpr>(at);
                r->value = Negate(lit->value);
                return r;
            }
            Below(*n, *n->operand);
            return n;
        }
        if (IsOp("+")) {
            Next();
            // A plus sign leaves no node behind: the operand is returned unchanged, so its value
            // is not converted to a number either.
            return ParseUnary(13);
        }
        return ParsePrimary();
    }

    ExprP ParsePrimary() {
        const Token& at = Cur();
        switch (at.kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Date: {
            // Literals go back without ParsePostfix, so a '.' or '(' after one is not read as a
            // member or an index.
            auto n = Node<LiteralExpr>(at);
            n->value = at.value;
            Next();
            return n;
        }
        case Tok::Op:
            if (at.text == "(") {
                Next();
                auto n = Node<ParenExpr>(at);
                n->inner = ParseExpr();
                Below(*n, *n->inner);
                ExpectOp(")", 1006);
                return ParsePostfix(std::move(n), false);
            }
            if (at.text == ".") {
                Next();
                // A member with no object before it: obj stays null, as in ParseTarget, for the
                // object of the enclosing With.
                auto m = Node<MemberExpr>(at);
                auto [nm, l] = MemberNameTok();
                m->name = nm;
                m->lower = l;
                return ParsePostfix(std::move(m), false);
            }
            Fail(1023);
        case Tok::Ident: {
            switch (at.kw) {
            case Kw::True:
            case Kw::False: {
                auto n = Node<LiteralExpr>(at);
                n->value = Variant::Bool(at.kw == Kw::True);
                Next();
                return n;
            }
            case Kw::Empty: {
                // Keeps the value a new LiteralExpr starts with, which is Empty.
                auto n = Node<LiteralExpr>(at);
                Next();
                return n;
            }
            case Kw::Null: {
                auto n = Node<LiteralExpr>(at);
                n->value = Variant::Null();
                Next();
                return n;
            }
            case Kw::Nothing: {
                auto n = Node<LiteralExpr>(at);
                n->value = Variant::Nothing();
                Next();
                return n;
            }
            case Kw::Me: {
                Next();
                return ParsePostfix(Node<MeExpr>(at), false);
            }
            case Kw::New: {
                Next();
                // Takes just the class name and no member chain, so using the new object at once
                // needs parentheses: "(New C).m".
                auto n = Node<NewExpr>(at);
                auto [nm, l] = Name();
                n->name = nm;
                n->lower = l;
                return n;
            }
            default: break;
            }
            // Tested before Name so that a misplaced keyword raises 1023, for a faulty expression,
            // rather than 1010.
            if (!IsNameToken(at)) Fail(1023);
            auto [nm, l] = Name();
            return ParsePostfix(MakeIdent(at, nm, l), false);
        }
        default: Fail(1023);
        }
    }

    // ---------------------------------------------------- procedures, classes

    void ParseParams(Proc& p) {
        // The parentheses may be left out altogether, and "()" means the same as none.
        if (!IsOp("(")) return;
        Next();
        if (IsOp(")")) {
            Next();
            return;
        }
        for (;;) {
            Param prm;
            // Writing ByRef gives the same Param as writing neither word; only ByVal sets the
            // flag.
            if (Is(Kw::ByVal)) {
                prm.byVal = true;
                Next();
            } else if (Is(Kw::ByRef)) {
                Next();
            }
            auto [n, l] = Name();
            prm.name = n;
            prm.lower = l;
            if (IsOp("(")) {
                // "a()" is accepted as a parameter, but the parentheses are not recorded in the
                // Param.
                Next();
                ExpectOp(")", 1006);
            }
            for (auto& q : p.params)
                if (q.lower == prm.lower) Fail(1041);
            p.params.push_back(prm);
            if (!IsOp(",")) break;
            Next();
        }
        ExpectOp(")", 1006);
    }

    // Parses Sub, Function or Property at the cursor. Registers it in the
    // class being parsed, or in the unit.
    void ParseProc(bool isPublic, bool isDefault) {
        // Works in three steps: the heading, then the body with the shared pointers aimed at local
        // lists, then slot assignment and registration. The cursor must be on Sub, Function or
        // Property, after any Public or Default.
        auto p = std::make_unique<Proc>();
        p->line = Cur().line;
        p->isPublic = isPublic;
        p->isDefault = isDefault;
        p->cls = class_;
        Kw endKw;
        int endErr;
        if (Is(Kw::Sub)) {
            p->type = ProcType::Sub;
            endKw = Kw::Sub;
            endErr = 1016;
        } else if (Is(Kw::Function)) {
            p->type = ProcType::Function;
            endKw = Kw::Function;
            endErr = 1015;
        } else {
            Next();
            if (Is(Kw::Get))
                p->type = ProcType::PropGet;
            else if (Is(Kw::Let))
                p->type = ProcType::PropLet;
            else if (Is(Kw::Set))
                p->type = ProcType::PropSet;
            else
                Fail(1049);
            endKw = Kw::Property;
            endErr = 1050;
        }
        Next();
        auto [n, l] = Name();
        p->name = n;
        p->lower = l;
        ParseParams(*p);
        // The last value passed to a Let or Set is the one being assigned, so at least one
        // parameter has to receive it.
        if ((p->type == ProcType::PropLet || p->type == ProcType::PropSet) && p->params.empty()) Fail(1054);
        if (isDefault && p->type != ProcType::PropGet && p->type != ProcType::Function && p->type != ProcType::Sub)
            Fail(1058);
        // The body may start on the same line ("Sub f() x = 1 End Sub").
        if (Cur().kind == Tok::Newline) Next();

        // Live only during this call; the members that point to them are set back to null once the
        // body is read.
        std::vector<IdentExpr*> idents, sure;
        std::vector<DimItem*> dims;
        std::vector<ConstStmt::Item*> consts;
        proc_ = p.get();
        idents_ = &idents;
        sure_ = &sure;
        // A procedure may be written inside an If of the main code. Starting from 0 keeps that If
        // from counting, so names in the body can still be sure.
        const int savedBranches = branches_;
        branches_ = 0;
        dims_ = &dims;
        consts_ = &consts;
        // Loops around the place where the procedure is written are not loops of its body: an
        // "Exit Do" there needs a Do of its own.
        int savedDo = doDepth_, savedFor = forDepth_;
        doDepth_ = forDepth_ = 0;
        p->body = ParseBlock([](const Token&) { return false; });
        doDepth_ = savedDo;
        forDepth_ = savedFor;
        // Set to null instead of a saved value, because procedures do not nest: ParseStatementInto
        // refuses one while proc_ is set.
        proc_ = nullptr;
        idents_ = nullptr;
        sure_ = nullptr;
        branches_ = savedBranches;
        dims_ = nullptr;
        consts_ = nullptr;
        Expect(Kw::End, 1014);
        if (!Is(endKw)) Fail(endErr);
        Next();

        // Must come before DropPlainDims, which frees some of the statements that dims points into
        // and decides by the slots given here.
        AssignSlots(*p, idents, sure, dims, consts, class_);
        // A body that declared names is not evaluated in place at a call,
        // as before the Dims were left out.
        if (DropPlainDims(p->body)) p->leafState = 1;
        if (class_)
            AddMember(std::move(p), isDefault);
        else {
            p->unit = unit_.get();
            unit_->procs.push_back(std::move(p)); // a procedure defined again replaces the earlier one
        }
    }

    // Slots: parameters, then declared names, then the result; each name of
    // the body that is one of them reads its slot. In a class's procedure
    // the names not declared that are fields of cls declared so far and
    // that a call reads (some of sure) come next (Proc::fieldSlots), then
    // the other names not declared. (A call binds each field's slot, which
    // costs more than it saves for a field only some branch reads.)
    static void AssignSlots(Proc& proc, const std::vector<IdentExpr*>& idents, const std::vector<IdentExpr*>& sure,
                            const std::vector<DimItem*>& dims, const std::vector<ConstStmt::Item*>& consts,
                            const ClassDef* cls) {
        // For "Function f(a)" with "Dim b" and "c = a + b" in its body, the slots are a 0, b 1, f
        // 2 and c 3, provided c is no field, built-in or constant; firstImplicit is then 3.
        Proc* p = &proc;
        // A name that already has a slot gets the same one again, so a Dim that repeats a
        // parameter, or the function's own name, shares its slot.
        auto addSlot = [&](const std::string& lower) {
            auto it = p->slotOf.find(lower);
            if (it != p->slotOf.end()) return it->second;
            int idx = static_cast<int>(p->slotNames.size());
            p->slotNames.push_back(lower);
            p->slotOf[lower] = idx;
            return idx;
        };
        for (auto& prm : p->params) addSlot(prm.lower);
        for (auto* d : dims) d->slot = addSlot(d->lower);
        for (auto* c : consts) c->slot = addSlot(c->lower);
        if (p->type == ProcType::Function || p->type == ProcType::PropGet) p->resultSlot = addSlot(p->lower);
        // Names not declared get a slot of their own, which becomes a
        // variable of the call when the name is made one at run time; names
        // of built-ins and constants always mean those, never a variable.
        auto fieldOf = [cls, &sure](const std::string& lower) {
            // Gives the field's index in the class, or -1 if the name is no field or occurs only
            // in places a call may not reach.
            if (!cls) return -1;
            auto f = cls->fieldIndex.find(lower);
            if (f == cls->fieldIndex.end()) return -1;
            for (const IdentExpr* id : sure)
                if (id->lower == lower) return f->second;
            return -1;
        };
        // Runs twice, first for fields and then for the rest, so that the field slots lie together
        // before the others. Declared names are met in both passes and get the same answer each
        // time.
        auto implicit = [&](bool fields) {
            for (auto* id : idents) {
                auto it = p->slotOf.find(id->lower);
                if (it != p->slotOf.end()) {
                    id->slot = it->second;
                    id->isResult = it->second == p->resultSlot;
                    continue;
                }
                if (id->lower == "err" || FindBuiltin(id->lower) || FindConstant(id->lower)) continue;
                const int field = fieldOf(id->lower);
                if (fields != (field >= 0)) continue;
                // emplace keeps the number from the first mention, so repeated uses of a name
                // share one slot. The number is the current size of slotNames, so the name must be
                // appended before the next one is handled.
                auto [im, fresh] = p->implicitOf.emplace(id->lower, static_cast<int>(p->slotNames.size()));
                if (fresh) {
                    if (fields) p->fieldSlots.emplace_back(static_cast<int32_t>(p->slotNames.size()), field);
                    p->slotNames.push_back(id->lower);
                }
                id->implicitSlot = im->second;
            }
        };
        implicit(true);
        p->bindsFields = !p->fieldSlots.empty();
        // Has to be taken between the two passes: slots below it belong to parameters, declared
        // names, the result and fields, those from it on to other undeclared names.
        p->firstImplicit = p->slotNames.size();
        implicit(false);
    }

    // A Dim of the procedure's own scalars at the top of its body does
    // nothing at run time (the slots are Empty since the call began): the
    // body leaves it out, so that a call does not run it.
    static bool DropPlainDims(Block& body) {
        // A Dim goes only as a whole: "Dim a, b(3)" stays because of the array. Only statements
        // directly in the body are looked at, so a Dim inside an If or a loop stays as well.
        auto plain = [](const StmtP& s) {
            auto* d = dynamic_cast<const DimStmt*>(s.get());
            if (!d) return false;
            for (const DimItem& it : d->items)
                if (it.slot < 0 || it.isArray) return false;
            return true;
        };
        auto from = std::remove_if(body.begin(), body.end(), plain);
        bool dropped = from != body.end();
        body.erase(from, body.end());
        return dropped;
    }

    // Registers a procedure of the class being parsed as its member.
    void AddMember(std::unique_ptr<Proc> p, bool isDefault) {
        // Creates an empty entry the first time a name is seen. Get, Let and Set of one name share
        // that entry, one of each at most, and a Sub or Function shares it with none of them.
        ClassMember& m = class_->members[p->lower];
        Proc* raw = p.get();
        switch (p->type) {
        case ProcType::Sub:
        case ProcType::Function:
            if (m.method || m.get || m.let || m.set) Fail(1041);
            m.method = raw;
            break;
        case ProcType::PropGet:
            if (m.method || m.get) Fail(1041);
            m.get = raw;
            break;
        case ProcType::PropLet:
            if (m.method || m.let) Fail(1041);
            m.let = raw;
            break;
        case ProcType::PropSet:
            if (m.method || m.set) Fail(1041);
            m.set = raw;
            break;
        }
        // Catches a field declared above the procedure; the opposite order is caught in
        // ParseClass, where the field looks for a member of its name.
        if (class_->fieldIndex.count(p->lower)) Fail(1041);
        // Only a Sub takes this role; a Function of that name is an ordinary member. The Sub also
        // stays in the member table, and it may have no parameters, or 1053 is raised.
        if (p->lower == "class_initialize" && p->type == ProcType::Sub) {
            if (!p->params.empty()) Fail(1053);
            class_->init = raw;
        }
        if (p->lower == "class_terminate" && p->type == ProcType::Sub) {
            if (!p->params.empty()) Fail(1053);
            class_->term = raw;
        }
        if (isDefault) {
            // A class has one default member; a second one under another name raises 1052.
            if (!class_->defaultMember.empty() && class_->defaultMember != p->lower) Fail(1052);
            class_->defaultMember = p->lower;
        }
        // Ownership passes here, at the end, because p is still read above. The entry in members
        // holds plain pointers, which stay valid as long as procs keeps the procedures.
        class_->procs.push_back(std::move(p));
    }

    void ParseClass() {
        Next();
        auto c = std::make_unique<ClassDef>();
        auto [n, l] = Name();
        c->name = n;
        c->lower = l;
        EndOfStatement();
        // Set before the members are read, so that ParseProc files them in this class. The class
        // joins the unit only at the end, once it is complete and its name is known to be free.
        class_ = c.get();
        for (;;) {
            SkipNewlines();
            if (Is(Kw::End)) break;
            if (Cur().kind == Tok::End) Fail(1047);
            bool pub = true, isDefault = false, hadScope = false;
            const Token& at = Cur();
            if (Is(Kw::Public) || Is(Kw::Private)) {
                pub = Is(Kw::Public);
                hadScope = true;
                Next();
            }
            if (Is(Kw::Default)) {
                // Default is valid only straight after Public: alone or after Private it raises
                // 1057.
                if (!hadScope || !pub) Fail(1057);
                isDefault = true;
                Next();
            }
            if (Is(Kw::Sub) || Is(Kw::Function) || Is(Kw::Property)) {
                ParseProc(pub, isDefault);
                EndOfMember();
                continue;
            }
            // Default must be followed by a procedure; before a field it raises 1058.
            if (isDefault) Fail(1058);
            if (Is(Kw::Dim)) {
                Next();
            } else if (!hadScope) {
                FailAt(1024, at);
            }
            // Fields.
            for (;;) {
                FieldDef f;
                auto [fn, fl] = Name();
                f.name = fn;
                f.lower = fl;
                f.isPublic = pub;
                if (IsOp("(")) {
                    Next();
                    f.isArray = true;
                    while (!IsOp(")")) {
                        // Bounds of a field must be plain number tokens, as they are turned into
                        // Longs right here; an expression or a sign raises 1026.
                        if (Cur().kind != Tok::Number) Fail(1026);
                        f.bounds.push_back(ToLong(Cur().value));
                        Next();
                        if (IsOp(",")) Next();
                    }
                    Next();
                }
                if (c->fieldIndex.count(f.lower) || c->members.count(f.lower)) Fail(1041);
                // The index is the position the field is about to take, so it must be set before
                // the push_back. Procedures above this line have had their slots assigned already
                // and do not bind this field to one.
                c->fieldIndex[f.lower] = static_cast<int>(c->fields.size());
                c->fields.push_back(std::move(f));
                if (!IsOp(",")) break;
                Next();
            }
            EndOfMember();
        }
        Next();
        Expect(Kw::Class, 1047);
        class_ = nullptr;
        // A class name may be used once in a unit and raises 1041 otherwise, unlike a script-level
        // procedure, which may be defined again.
        for (auto& q : unit_->classes)
            if (q->lower == c->lower) Fail(1041);
        unit_->classes.push_back(std::move(c));
    }
};

} // namespace

// Errors in the text come out as a ScriptError with line and column. The caller owns the unit;
// optionExplicitDefault applies when the text has no Option Explicit of its own.
std::unique_ptr<Unit> ParseProgram(std::string_view src, bool optionExplicitDefault) {
    Parser p(Tokenize(src), optionExplicitDefault);
    return p.Program();
}

// The names in the result have no owner and no slots, since slots are assigned only when a
// procedure is parsed. Text with more than one expression raises 1025.
ExprP ParseExpression(std::string_view src, bool optionExplicit) {
    Parser p(Tokenize(src), optionExplicit);
    return p.SingleExpression();
}

} // namespace vbscript
