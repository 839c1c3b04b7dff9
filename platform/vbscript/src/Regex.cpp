/*
 * Compiles a regular expression to a small program and searches text by running every possible
 * path side by side instead of backtracking. PatternParser turns the pattern into a tree of Nodes,
 * Emitter lays the tree out as a flat list of instructions, and Regex::Search hands that list to a
 * new Simulation. The simulation keeps its waiting threads in order of preference, and that order
 * is what decides between greedy and lazy repeats and between alternatives. Syntax errors and
 * exceeded limits are thrown as ScriptError while the Regex is being constructed. Matching works
 * on single bytes, and the program is not changed by a search.
 */
#include "Regex.h"

#include <bitset>
#include <cctype>

#include <vbscript/Variant.h>

namespace vbscript {

// The program's instructions (a named namespace: Regex::Inst holds one).
namespace regex {
// Char, Any and Class take one character, and Match ends a thread; Simulation::Advance deals with
// these. The others take no character and are followed at once by Simulation::Add, so a new
// instruction must be handled in the right one of the two.
enum class Op : uint8_t { Char, Any, Class, Split, Jmp, Save, Match, Bol, Eol, WordB, NotWordB };
} // namespace regex

namespace {

using regex::Op;

// The number picks its text by its distance from 5017, so 5017 to 5021 are the accepted values. A
// new error number needs its text added in the same order.
[[noreturn]] void Bad(int number) {
    static const char* const kTexts[] = {"Syntax error in regular expression", "Unexpected quantifier",
                                         "Expected ']' in regular expression", "Expected ')' in regular expression",
                                         "Invalid range in character set"};
    throw ScriptError(number, kTexts[number - 5017]);
}

using CharSet = std::bitset<256>;

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// above 127 can have.
bool IsWord(unsigned char c) { return std::isalnum(c) || c == '_'; }

// The pattern as a tree, before it is laid out as a program.
struct Node {
    // Concat and Alt take a list of kids, Repeat and Group exactly one, and the rest none. An
    // empty pattern or alternative comes out of the parser as a Concat without kids.
    enum Kind { Empty, Char, Any, Class, Bol, Eol, WordB, NotWordB, Concat, Alt, Repeat, Group } kind = Empty;
    unsigned char c = 0;
    // Shared with the instructions made from this node, so a repeated class does not copy its 256
    // bits each time and the set outlives the tree.
    std::shared_ptr<CharSet> set;
    std::vector<std::unique_ptr<Node>> kids;
    int min = 0, max = 0; // Repeat; max -1 for no limit
    bool greedy = true;
    int group = -1; // Group: capture number, -1 for (?:...)
};
using NodeP = std::unique_ptr<Node>;

// Limits how deep Alternation, Sequence and Atom call each other, and with it the recursion of
// Emitter::Emit over the tree. The whole pattern counts as one level, so 99 nested groups pass.
constexpr int kMaxNesting = 100;
// Largest count accepted inside braces.
constexpr int kMaxCount = 1000;
// Needed besides kMaxCount because nested counts multiply: (?:a{1000}){1000} is a tiny tree but
// would need a million instructions.
constexpr size_t kMaxProgram = 50000;

// A recursive descent parser with one cursor, i_, and good for one Parse. Each level starts at the
// cursor and leaves it just after what it has used, except where a class escape or a brace that is
// no count is left for the caller.
class PatternParser {
public:
    PatternParser(std::string_view p, bool icase) : p_(p), icase_(icase) {}
    NodeP Parse() {
        NodeP n = Alternation();
        // Alternation returns early only at a ')' that no group opened, so leftover text is a
        // syntax error.
        if (i_ < p_.size()) Bad(p_[i_] == ')' ? 5017 : 5017);
        return n;
    }
    // Number of capturing groups seen so far; the Regex constructor reads it after Parse to size
    // the captures.
    int groups = 0;

private:
    std::string_view p_;
    size_t i_ = 0;
    bool icase_;
    int depth_ = 0;

    bool More() const { return i_ < p_.size(); }
    char Cur() const { return p_[i_]; }

    NodeP Make(Node::Kind k) {
        auto n = std::make_unique<Node>();
        n->kind = k;
        return n;
    }

    // Returns a lone alternative as it is and builds an Alt node only when a '|' follows. In "a|"
    // the second alternative is an empty sequence, which matches without taking a character.
    NodeP Alternation() {
        if (++depth_ > kMaxNesting) Bad(5017);
        NodeP first = Sequence();
        if (More() && Cur() == '|') {
            NodeP alt = Make(Node::Alt);
            alt->kids.push_back(std::move(first));
            while (More() && Cur() == '|') {
                ++i_;
                alt->kids.push_back(Sequence());
            }
            first = std::move(alt);
        }
        --depth_;
        return first;
    }

    // Stops in front of '|' and ')' without consuming them, as Alternation and the group case of
    // Atom look for them there.
    NodeP Sequence() {
        NodeP seq = Make(Node::Concat);
        while (More() && Cur() != '|' && Cur() != ')') {
            NodeP atom = Atom();
            atom = Quantified(std::move(atom));
            seq->kids.push_back(std::move(atom));
        }
        return seq;
    }

    bool ReadInt(int& v) {
        size_t start = i_;
        v = 0;
        while (More() && std::isdigit(static_cast<unsigned char>(Cur()))) {
            // Caps the value one above the limit, so a long run of digits cannot overflow an int
            // and is still seen as too large: 99999 goes 9, 99, 999, 1001, 1001.
            v = std::min(v * 10 + (Cur() - '0'), kMaxCount + 1);
            ++i_;
        }
        return i_ > start;
    }

    // Wraps the atom in a Repeat when a quantifier follows and returns it untouched otherwise. The
    // loop goes round once more after a Repeat so that a second quantifier, as in a**, is caught
    // as an error.
    NodeP Quantified(NodeP atom) {
        while (More()) {
            int mn, mx;
            char c = Cur();
            if (c == '*') {
                mn = 0, mx = -1;
                ++i_;
            } else if (c == '+') {
                mn = 1, mx = -1;
                ++i_;
            } else if (c == '?') {
                mn = 0, mx = 1;
                ++i_;
            } else if (c == '{') {
                // Remembers the brace so the cursor can return to it. In "a{x" or "a{,3}" the atom
                // is returned bare and the next Atom call reads '{' as an ordinary character.
                size_t save = i_;
                ++i_;
                if (!ReadInt(mn)) {
                    i_ = save; // a brace that is no count is the character itself
                    return atom;
                }
                mx = mn;
                if (More() && Cur() == ',') {
                    ++i_;
                    // "{2,}" has no upper count, which is kept as -1; "{2}" leaves both bounds at
                    // 2.
                    if (!ReadInt(mx)) mx = -1;
                }
                if (!More() || Cur() != '}') {
                    i_ = save;
                    return atom;
                }
                ++i_;
                // A maximum of -1 passes as unlimited. {3,2} and any count above 1000 are refused.
                if (mn > kMaxCount || mx > kMaxCount || (mx >= 0 && mx < mn)) Bad(5017);
            } else {
                return atom;
            }
            // Positions such as ^ and \b take no character and cannot be repeated. A Repeat can be
            // repeated only from inside a group, as in (a*)*.
            if (atom->kind == Node::Bol || atom->kind == Node::Eol || atom->kind == Node::WordB ||
                atom->kind == Node::NotWordB || atom->kind == Node::Repeat)
                Bad(5018);
            NodeP r = Make(Node::Repeat);
            r->min = mn;
            r->max = mx;
            // A '?' straight after a quantifier makes it lazy. It has to be taken here, or the
            // next turn would read it as a second quantifier.
            if (More() && Cur() == '?') {
                r->greedy = false;
                ++i_;
            }
            r->kids.push_back(std::move(atom));
            atom = std::move(r);
        }
        return atom;
    }

    // Case is folded while parsing: with ignoreCase a letter becomes a class of its two forms, so
    // the simulation compares bytes without knowing about the option.
    NodeP CharNode(unsigned char c) {
        if (icase_ && std::isalpha(c)) {
            auto set = std::make_shared<CharSet>();
            set->set(static_cast<unsigned char>(std::tolower(c)));
            set->set(static_cast<unsigned char>(std::toupper(c)));
            NodeP n = Make(Node::Class);
            n->set = std::move(set);
            return n;
        }
        NodeP n = Make(Node::Char);
        n->c = c;
        return n;
    }

    // Adds to the set without clearing it, so several escapes and characters in one class combine.
    // An upper-case letter inverts the test for each character, not the whole set: [\D5] holds
    // every non-digit and also 5.
    static void AddClassEscape(CharSet& s, char e) {
        for (int c = 0; c < 256; ++c) {
            bool in = false;
            switch (std::tolower(e)) {
            case 'd': in = std::isdigit(c); break;
            case 'w': in = IsWord(static_cast<unsigned char>(c)); break;
            case 's': in = c == ' ' || (c >= 9 && c <= 13); break;
            }
            if (std::isupper(static_cast<unsigned char>(e))) in = !in;
            if (in) s.set(static_cast<size_t>(c));
        }
    }

    // Reads exactly the given number of hex digits or none. The cursor moves only on success, so
    // the caller can fall back to the plain letter.
    int HexValue(size_t digits) {
        if (i_ + digits > p_.size()) return -1;
        int v = 0;
        for (size_t k = 0; k < digits; ++k) {
            char h = p_[i_ + k];
            int d = std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                : (h >= 'a' && h <= 'f')                        ? h - 'a' + 10
                : (h >= 'A' && h <= 'F')                        ? h - 'A' + 10
                                                                : -1;
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        i_ += digits;
        return v;
    }

    // The character an escape stands for (after the backslash), or -1 for a
    // class escape (\d \w \s and their negations), which are left at the cursor.
    int EscapedChar() {
        if (!More()) Bad(5017);
        char e = Cur();
        switch (e) {
        case 'd':
        case 'D':
        case 'w':
        case 'W':
        case 's':
        case 'S': return -1;
        case 'n': ++i_; return '\n';
        case 'r': ++i_; return '\r';
        case 't': ++i_; return '\t';
        case 'f': ++i_; return '\f';
        case 'v': ++i_; return '\v';
        case 'x': {
            ++i_;
            int v = HexValue(2);
            // Without two hex digits the escape is the letter itself: \xZ1 matches "xZ1".
            return v < 0 ? 'x' : v;
        }
        case 'u': {
            ++i_;
            int v = HexValue(4);
            return v < 0 ? 'u' : (v < 256 ? v : '?');
        }
        default:
            if (e >= '1' && e <= '9') Bad(5017); // back-references are not served
            ++i_;
            return static_cast<unsigned char>(e);
        }
    }

    NodeP ClassNode() {
        ++i_; // '['
        auto set = std::make_shared<CharSet>();
        bool negate = false;
        if (More() && Cur() == '^') {
            negate = true;
            ++i_;
        }
        bool first = true;
        // A ']' in first place, also after '^', is a member and does not close the class: []a]
        // holds ']' and 'a'.
        while (More() && (Cur() != ']' || first)) {
            first = false;
            int lo;
            if (Cur() == '\\') {
                ++i_;
                lo = EscapedChar();
                if (lo < 0) {
                    // EscapedChar left the cursor on the class letter, so it is read here and then
                    // stepped over. The jump back also means a class escape cannot begin a range.
                    AddClassEscape(*set, Cur());
                    ++i_;
                    continue;
                }
            } else {
                lo = static_cast<unsigned char>(Cur());
                ++i_;
            }
            int hi = lo;
            // A '-' makes a range only when something other than ']' follows it; in [a-] it is an
            // ordinary member.
            if (i_ + 1 < p_.size() && Cur() == '-' && p_[i_ + 1] != ']') {
                ++i_;
                if (Cur() == '\\') {
                    ++i_;
                    hi = EscapedChar();
                    if (hi < 0) Bad(5021);
                } else {
                    hi = static_cast<unsigned char>(Cur());
                    ++i_;
                }
                // A range must not run backwards, so [z-a] is refused, while [a-a] is fine.
                if (hi < lo) Bad(5021);
            }
            for (int c = lo; c <= hi; ++c) {
                set->set(static_cast<size_t>(c));
                if (icase_) {
                    set->set(static_cast<unsigned char>(std::tolower(c)));
                    set->set(static_cast<unsigned char>(std::toupper(c)));
                }
            }
        }
        if (!More()) Bad(5019);
        ++i_; // ']'
        // Inverted only after all members and their other case are in, so with ignoreCase [^a]
        // excludes both 'a' and 'A'. The inverted set can hold a line feed, which '.' does not
        // match.
        if (negate) set->flip();
        NodeP n = Make(Node::Class);
        n->set = std::move(set);
        return n;
    }

    // Expects a character at the cursor; Sequence checks that before calling.
    NodeP Atom() {
        char c = Cur();
        switch (c) {
        case '(': {
            ++i_;
            NodeP g = Make(Node::Group);
            if (i_ + 1 < p_.size() && Cur() == '?') {
                if (p_[i_ + 1] != ':') Bad(5017); // look-ahead is not served
                i_ += 2;
            } else {
                // Numbered before the contents are parsed, so groups count by their opening
                // bracket: in (a(b)) the outer one is 1 and the inner one 2.
                g->group = ++groups;
            }
            g->kids.push_back(Alternation());
            if (!More() || Cur() != ')') Bad(5020);
            ++i_;
            return g;
        }
        case ')': Bad(5017);
        case '[': return ClassNode();
        case '.': {
            ++i_;
            return Make(Node::Any);
        }
        case '^': ++i_; return Make(Node::Bol);
        case '$': ++i_; return Make(Node::Eol);
        // A quantifier reaches this point only when no atom stands before it, as in "*a" or "(+)".
        case '*':
        case '+':
        case '?': Bad(5018);
        case '\\': {
            ++i_;
            // Handled before EscapedChar because \b and \B are positions, not characters.
            if (More() && (Cur() == 'b' || Cur() == 'B')) {
                bool b = Cur() == 'b';
                ++i_;
                return Make(b ? Node::WordB : Node::NotWordB);
            }
            int v = EscapedChar();
            if (v < 0) {
                auto set = std::make_shared<CharSet>();
                AddClassEscape(*set, Cur());
                ++i_;
                NodeP n = Make(Node::Class);
                n->set = std::move(set);
                return n;
            }
            return CharNode(static_cast<unsigned char>(v));
        }
        default: ++i_; return CharNode(static_cast<unsigned char>(c));
        }
    }
};

} // namespace

// What x and y mean depends on op: Split tries x before y, Jmp goes to x, and Save writes the
// position to capture slot x. The default op is Match, which the Regex constructor relies on for
// its last instruction.
struct Regex::Inst {
    Op op = Op::Match;
    unsigned char c = 0;
    int x = 0, y = 0;
    std::shared_ptr<CharSet> set;
};

namespace {

// Appends the code for a tree to the program. Targets are absolute indexes, so nothing may be
// inserted in front of code already laid out.
class Emitter {
public:
    explicit Emitter(std::vector<Regex::Inst>& prog) : prog_(prog) {}
    void Emit(const Node& n) {
        switch (n.kind) {
        case Node::Empty: break;
        case Node::Char: Add(Op::Char).c = n.c; break;
        case Node::Any: Add(Op::Any); break;
        case Node::Class: Add(Op::Class).set = n.set; break;
        case Node::Bol: Add(Op::Bol); break;
        case Node::Eol: Add(Op::Eol); break;
        case Node::WordB: Add(Op::WordB); break;
        case Node::NotWordB: Add(Op::NotWordB); break;
        case Node::Concat:
            for (auto& k : n.kids) Emit(*k);
            break;
        case Node::Group:
            // Group g owns slots 2g and 2g+1 for its start and end. Slots 0 and 1 belong to the
            // whole match and are written by the Regex constructor.
            if (n.group >= 0) Add(Op::Save).x = 2 * n.group;
            Emit(*n.kids[0]);
            if (n.group >= 0) Add(Op::Save).x = 2 * n.group + 1;
            break;
        case Node::Alt: {
            std::vector<size_t> ends;
            for (size_t i = 0; i < n.kids.size(); ++i) {
                if (i + 1 < n.kids.size()) {
                    // Kept as an index because emitting the body can reallocate the program. For
                    // a|b placed at 1 the layout is: 1 Split 2,4; 2 Char a; 3 Jmp 5; 4 Char b.
                    size_t split = Here();
                    Add(Op::Split);
                    prog_[split].x = static_cast<int>(Here());
                    Emit(*n.kids[i]);
                    ends.push_back(Here());
                    Add(Op::Jmp);
                    prog_[split].y = static_cast<int>(Here());
                } else {
                    Emit(*n.kids[i]);
                }
            }
            // The jumps behind the alternatives can be aimed only now that the end of the last one
            // is known.
            for (size_t e : ends) prog_[e].x = static_cast<int>(Here());
            break;
        }
        case Node::Repeat: {
            const Node& k = *n.kids[0];
            // The required turns are written out as copies. Copies of a group share its slots, so
            // the last turn decides what is captured.
            for (int i = 0; i < n.min; ++i) Emit(k);
            if (n.max < 0) {
                size_t split = Here();
                Add(Op::Split);
                size_t body = Here();
                Emit(k);
                // Returns to the Split, which offers another turn or the way out. A body that
                // takes no character does not loop for ever, because Simulation::Add visits an
                // instruction once per step.
                Add(Op::Jmp).x = static_cast<int>(split);
                Prefer(split, body, Here(), n.greedy);
            } else {
                std::vector<size_t> splits;
                for (int i = n.min; i < n.max; ++i) {
                    size_t split = Here();
                    splits.push_back(split);
                    Add(Op::Split);
                    prog_[split].x = static_cast<int>(Here()); // body, patched below for lazy ones
                    Emit(k);
                }
                // Every optional copy leaves to the same end, known only after the last copy.
                // a{0,2} placed at 1 gives: 1 Split 2,5; 2 Char a; 3 Split 4,5; 4 Char a.
                for (size_t s : splits) Prefer(s, s + 1, Here(), n.greedy);
            }
            break;
        }
        }
    }

private:
    std::vector<Regex::Inst>& prog_;
    size_t Here() const { return prog_.size(); }
    // The reference returned is good only until the next Add, which may move the program's
    // storage.
    Regex::Inst& Add(Op op) {
        if (prog_.size() >= kMaxProgram) Bad(5017);
        prog_.emplace_back();
        prog_.back().op = op;
        return prog_.back();
    }
    // Greedy and lazy differ only in the order of the two targets, as x is followed first.
    void Prefer(size_t split, size_t body, size_t after, bool greedy) {
        prog_[split].x = static_cast<int>(greedy ? body : after);
        prog_[split].y = static_cast<int>(greedy ? after : body);
    }
};

} // namespace

// Lays the program out as Save 0, the pattern, Save 1, Match: "ab" gives five instructions, with
// Char a at 1. The first Save has to be in place before Emit runs, as targets count from the start
// of the program. The tree is dropped at the end.
Regex::Regex(std::string_view pattern, Options opt) : opt_(opt) {
    PatternParser parser(pattern, opt.ignoreCase);
    NodeP tree = parser.Parse();
    groups_ = parser.groups;
    Emitter em(prog_);
    Inst save0;
    save0.op = Op::Save;
    save0.x = 0;
    prog_.push_back(save0);
    em.Emit(*tree);
    Inst save1 = save0;
    save1.x = 1;
    prog_.push_back(save1);
    prog_.emplace_back(); // Match
}

// Defined here because destroying the program needs the complete Inst, which this file defines.
Regex::~Regex() = default;

size_t Regex::GroupCount() const { return static_cast<size_t>(groups_); }

namespace {

// One list of threads: the instruction each waits at and its captures.
struct ThreadList {
    // The order is the preference: an earlier thread wins over a later one.
    std::vector<int> pcs;
    // Thread t owns the ncap values from t * ncap on, so this grows in step with pcs.
    std::vector<int64_t> caps; // ncap per thread
    // Left alone by Clear, since the step number differs at each position and old marks no longer
    // compare equal.
    std::vector<uint64_t> mark; // per instruction: the step that added it
    void Clear() {
        pcs.clear();
        caps.clear();
    }
};

} // namespace

namespace {

// One search of a program over a text: every thread of the program advanced
// together over each character, the leftmost match with the captures of the
// preferred alternative kept.
class Simulation {
public:
    // Keeps a reference to the program and a view of the text, so both must outlive the
    // simulation. The marks start at 0, a step number Run never uses.
    Simulation(const std::vector<Regex::Inst>& prog, size_t groups, Regex::Options opt, std::string_view text)
        : prog_(prog), groups_(groups), opt_(opt), text_(text), ncap_(2 * (groups + 1)), caps_(ncap_, -1), th_(ncap_) {
        a_.mark.assign(prog_.size(), 0);
        b_.mark.assign(prog_.size(), 0);
    }
    // cur_ and next_ point at this object's own lists, so a copy would work on those of the
    // original.
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // Whether a match starts at or after from.
    bool Run(size_t from) {
        const size_t n = text_.size();
        for (size_t pos = from;; ++pos) {
            // One more than the position, so never 0. Advance marks the next list with gen + 1,
            // which is the number that list is checked against a turn later.
            uint64_t gen = pos + 1;
            if (!matched_) {
                // A new thread starts here while nothing has matched yet.
                std::fill(caps_.begin(), caps_.end(), -1);
                // Added behind the threads already waiting, so an earlier start keeps its
                // preference and the leftmost match wins.
                Add(*cur_, 0, caps_, pos, gen);
            }
            next_->Clear();
            if (cur_->pcs.empty()) {
                // With a match in hand and no thread left, nothing better can turn up.
                if (matched_ || pos >= n) break;
                continue; // nothing can start here: try the next position
            }
            Advance(pos, gen);
            std::swap(cur_, next_);
            // One step is run at the end of the text too, so that threads waiting at Match can
            // finish there.
            if (pos >= n) break;
        }
        return matched_;
    }

    // The groups of the match Run found.
    void Result(Regex::Match& out) const {
        out.groups.clear();
        for (size_t g = 0; g <= groups_; ++g) {
            // best_ is filled by the first match, so this may be called only after Run returned
            // true.
            int64_t s = best_[2 * g], e = best_[2 * g + 1];
            if (s < 0 || e < 0)
                out.groups.emplace_back(-1, 0);
            else
                out.groups.emplace_back(s, e - s);
        }
    }

private:
    // Work item of Add: either an instruction to visit or, with slot at 0 or above, a capture to
    // put back.
    struct Entry {
        int pc;
        int slot; // >= 0: restore caps[slot] to old
        int64_t old;
    };

    // Position 0 is tested first, which keeps the look at the character before it in range; AtEol
    // does the same at the end of the text.
    bool AtBol(size_t pos) const { return pos == 0 || (opt_.multiline && text_[pos - 1] == '\n'); }
    bool AtEol(size_t pos) const {
        return pos == text_.size() || (opt_.multiline && (text_[pos] == '\n' || text_[pos] == '\r'));
    }
    // True where exactly one side is a word character. Both ends of the text count as non-word, so
    // \b holds at 0 in "ab" but not at 1.
    bool AtWordBoundary(size_t pos) const {
        bool l = pos > 0 && IsWord(static_cast<unsigned char>(text_[pos - 1]));
        bool r = pos < text_.size() && IsWord(static_cast<unsigned char>(text_[pos]));
        return l != r;
    }

    // Follows the steps that take no character from pc0, adding the threads
    // that wait for one (or for the end) to list, with captures th.
    void Add(ThreadList& list, int pc0, std::vector<int64_t>& th, size_t pos, uint64_t gen) {
        // An explicit stack instead of recursion, so that a program of many thousand instructions
        // cannot exhaust the call stack.
        stack_.clear();
        stack_.push_back({pc0, -1, 0});
        while (!stack_.empty()) {
            Entry e = stack_.back();
            stack_.pop_back();
            if (e.slot >= 0) {
                th[static_cast<size_t>(e.slot)] = e.old;
                continue;
            }
            auto pc = static_cast<size_t>(e.pc);
            // The first path to reach an instruction in a step is the preferred one, so later
            // arrivals are dropped. This also limits a list to one thread per instruction.
            if (list.mark[pc] == gen) continue;
            list.mark[pc] = gen;
            const Regex::Inst& in = prog_[pc];
            switch (in.op) {
            case Op::Jmp: stack_.push_back({in.x, -1, 0}); break;
            case Op::Split:
                // Pushed in reverse: x is popped first, and everything reachable from it is
                // visited before y.
                stack_.push_back({in.y, -1, 0});
                stack_.push_back({in.x, -1, 0});
                break;
            case Op::Save:
                // The restore entry lies below the continuation, so the old value comes back only
                // after all paths through this Save are done. Without it the position would leak
                // into the other branch of an earlier Split.
                stack_.push_back({0, in.x, th[static_cast<size_t>(in.x)]});
                th[static_cast<size_t>(in.x)] = static_cast<int64_t>(pos);
                stack_.push_back({e.pc + 1, -1, 0});
                break;
            case Op::Bol:
                if (AtBol(pos)) stack_.push_back({e.pc + 1, -1, 0});
                break;
            case Op::Eol:
                if (AtEol(pos)) stack_.push_back({e.pc + 1, -1, 0});
                break;
            case Op::WordB:
                if (AtWordBoundary(pos)) stack_.push_back({e.pc + 1, -1, 0});
                break;
            case Op::NotWordB:
                if (!AtWordBoundary(pos)) stack_.push_back({e.pc + 1, -1, 0});
                break;
            // The instruction needs a character or is Match, so the thread waits here with its own
            // copy of the captures.
            default:
                list.pcs.push_back(e.pc);
                list.caps.insert(list.caps.end(), th.begin(), th.end());
                break;
            }
        }
    }

    // Each thread of the current list takes the character at pos (or
    // matches), in order of preference, into the next list.
    void Advance(size_t pos, uint64_t gen) {
        for (size_t t = 0; t < cur_->pcs.size(); ++t) {
            const Regex::Inst& in = prog_[static_cast<size_t>(cur_->pcs[t])];
            const int64_t* tc = &cur_->caps[t * ncap_];
            if (in.op == Op::Match) {
                matched_ = true;
                best_.assign(tc, tc + ncap_);
                // Threads before this one have already moved on and may later replace the result
                // with their own. For a* over "aa" the match grows from length 0 to 1 to 2,
                // whereas a*? reaches Match first and stops at length 0.
                break; // the threads after this one have lower priority
            }
            // Goes on instead of leaving the loop, since a thread further down may be waiting at
            // Match.
            if (pos >= text_.size()) continue;
            auto ch = static_cast<unsigned char>(text_[pos]);
            bool ok = (in.op == Op::Char && ch == in.c) || (in.op == Op::Any && ch != '\n') ||
                (in.op == Op::Class && in.set->test(ch));
            if (!ok) continue;
            // Add changes the captures it is given, so it gets a scratch copy and the thread's own
            // stay intact.
            th_.assign(tc, tc + ncap_);
            Add(*next_, cur_->pcs[t] + 1, th_, pos + 1, gen + 1);
        }
    }

    const std::vector<Regex::Inst>& prog_;
    size_t groups_;
    Regex::Options opt_;
    std::string_view text_;
    // Must be declared before caps_ and th_, whose sizes are taken from it in the constructor.
    size_t ncap_;
    ThreadList a_, b_;
    ThreadList* cur_ = &a_;
    ThreadList* next_ = &b_;
    std::vector<int64_t> caps_, best_, th_;
    bool matched_ = false;
    std::vector<Entry> stack_;
};

} // namespace

// Each call sets up its own simulation, so no state carries over between searches. The caller
// keeps from within the length of the text, the length itself included, and out is left untouched
// when nothing matches.
bool Regex::Search(std::string_view text, size_t from, Match& out) const {
    Simulation sim(prog_, static_cast<size_t>(groups_), opt_, text);
    if (!sim.Run(from)) return false;
    sim.Result(out);
    return true;
}

} // namespace vbscript
