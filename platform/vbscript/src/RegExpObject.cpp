// The RegExp object of the language (New RegExp) with its Matches, Match
// and SubMatches collections.
#include <vbscript/Variant.h>

#include "Regex.h"
#include "Text.h"

namespace vbscript {

namespace {

// Backs both the named Item and the default member of a list. Indexes are zero-based: with three
// items 0 to 2 are served, while -1 and 3 raise error 5. A wrong number of arguments raises 450
// before any conversion is tried. The sign is tested first because a negative index cast to size_t
// would turn into a huge value.
Variant ItemAt(const std::vector<Variant>& items, ArgList& args) {
    if (args.size() != 1) Raise(450);
    int32_t i = ToLong(*args[0]);
    if (i < 0 || static_cast<size_t>(i) >= items.size()) Raise(5);
    return items[static_cast<size_t>(i)];
}

// A read-only list: Count, Item(i) (the default member) and For Each.
class ListObject : public Object {
public:
    ListObject(std::string type, std::vector<Variant> items) : type_(std::move(type)), items_(std::move(items)) {}
    std::string TypeName() const override { return type_; }
    Variant Invoke(const MemberName& name, InvokeKind kind, ArgList& args) override {
        if (kind == InvokeKind::Let || kind == InvokeKind::Set) Raise(438);
        if (name.lower == "count") return Variant::Long(static_cast<int32_t>(items_.size()));
        // An empty name is how a call on the object itself arrives, so matches(0) and
        // matches.Item(0) take the same path.
        if (name.lower.empty() || name.lower == "item") return ItemAt(items_, args);
        Raise(438);
    }
    // Hands out a copy of the whole vector, so the loop walks its own list and leaves the object's
    // items alone.
    void Enumerate(std::vector<Variant>& out) override { out = items_; }

private:
    std::string type_;
    std::vector<Variant> items_;
};

// One match as plain values: the text, its offset and the groups were copied out by Execute, so it
// stays valid when the RegExp is changed or run again.
class MatchObject : public Object {
public:
    MatchObject(std::string value, int64_t index, Ref<Object> subs)
        : value_(std::move(value)), index_(index), subs_(std::move(subs)) {}
    std::string TypeName() const override { return "IMatch2"; }
    Variant Invoke(const MemberName& name, InvokeKind kind, ArgList& args) override {
        if (kind == InvokeKind::Let || kind == InvokeKind::Set) Raise(438);
        if (name.lower.empty() || name.lower == "value") return Variant::String(value_);
        // The offset is zero-based and counts bytes of the searched std::string, as Length below
        // does for the matched text.
        if (name.lower == "firstindex") return Variant::Long(static_cast<int32_t>(index_));
        if (name.lower == "length") return Variant::Long(static_cast<int32_t>(value_.size()));
        if (name.lower == "submatches") {
            if (args.empty()) return Variant::Obj(subs_);
            // With arguments the call goes on to the list's default member, so the index checks of
            // ItemAt apply here too: a bad index raises 5 and a second argument raises 450.
            return subs_->Invoke(MemberName{"", ""}, InvokeKind::Get, args); // m.SubMatches(0)
        }
        Raise(438);
    }

private:
    std::string value_;
    int64_t index_;
    Ref<Object> subs_;
};

// Holds the pattern and flags as the script set them, and a compiled Regex built on first use. A
// bad pattern therefore raises its error from Test, Execute or Replace, not from the assignment to
// Pattern.
class RegExpObject : public Object {
public:
    std::string TypeName() const override { return "IRegExp2"; }
    Variant Invoke(const MemberName& name, InvokeKind kind, ArgList& args) override {
        std::string_view n = name.lower;
        bool let = kind == InvokeKind::Let;
        // Shared get and let for the three Boolean properties. The value assigned is the last
        // argument.
        auto flag = [&](bool& f) -> Variant {
            if (let) {
                f = ToBool(ScalarOf(*args.back()));
                // Drops the compiled program, since case folding and the multiline option are
                // fixed when it is built; keeping it would go on matching under the old settings.
                re_.reset();
                return {};
            }
            return Variant::Bool(f);
        };
        if (n == "pattern") {
            if (let) {
                pattern_ = ToString(ScalarOf(*args.back()));
                re_.reset();
                return {};
            }
            return Variant::String(pattern_);
        }
        if (n == "global") return flag(global_);
        if (n == "ignorecase") return flag(ignoreCase_);
        if (n == "multiline") return flag(multiline_);
        // The names below are methods, so an assignment to one of them ends here with 438.
        if (let || kind == InvokeKind::Set) Raise(438);
        if (n == "test") {
            if (args.size() != 1) Raise(450);
            Regex::Match m;
            return Variant::Bool(Compiled().Search(Text(*args[0]), 0, m));
        }
        if (n == "execute") {
            if (args.size() != 1) Raise(450);
            return Execute(Text(*args[0]));
        }
        if (n == "replace") {
            if (args.size() != 2) Raise(450);
            return Variant::String(Replace(Text(*args[0]), Text(*args[1])));
        }
        Raise(438);
    }

private:
    std::string pattern_;
    bool global_ = false, ignoreCase_ = false, multiline_ = false;
    std::unique_ptr<Regex> re_;

    // Null is searched or inserted as an empty string, so it never gets as far as ToString.
    static std::string Text(const Variant& v) {
        Variant s = ScalarOf(v);
        return s.IsNull() ? std::string() : ToString(s);
    }
    const Regex& Compiled() {
        // If the constructor throws on a bad pattern, re_ stays null and the next call compiles,
        // and fails, again.
        if (!re_) re_ = std::make_unique<Regex>(pattern_, Regex::Options{ignoreCase_, multiline_});
        return *re_;
    }
    // Each match in turn (only the first unless Global); an empty match
    // moves the search on by one character.
    template <class F>
    void Each(const std::string& s, F&& f) {
        const Regex& re = Compiled();
        size_t from = 0;
        Regex::Match m;
        // The bound is inclusive so that a pattern can still match empty at the end of the text.
        // With Global set, a* over "baa" gives an empty match at 0, "aa" at 1 and an empty match
        // at 3; from then becomes 4 and the loop ends.
        while (from <= s.size() && re.Search(s, from, m)) {
            f(m);
            if (!global_) break;
            auto [start, len] = m.groups[0];
            from = static_cast<size_t>(start + len) + (len == 0 ? 1 : 0);
        }
    }
    // Builds one MatchObject for each match. With no match the result is a collection whose Count
    // is 0, not an error.
    Variant Execute(const std::string& s) {
        std::vector<Variant> matches;
        Each(s, [&](const Regex::Match& m) {
            std::vector<Variant> subs;
            for (size_t g = 1; g < m.groups.size(); ++g) {
                auto [st, len] = m.groups[g];
                // A group that took no part in the match has start -1 and becomes an Empty value,
                // which keeps the later groups at their own index. Group 1 is SubMatches(0).
                subs.push_back(st < 0 ? Variant()
                                      : Variant::String(s.substr(static_cast<size_t>(st), static_cast<size_t>(len))));
            }
            auto [start, len] = m.groups[0];
            Ref<Object> subObj(new ListObject("ISubMatches", std::move(subs)));
            matches.push_back(Variant::Obj(Ref<Object>(new MatchObject(
                s.substr(static_cast<size_t>(start), static_cast<size_t>(len)), start, std::move(subObj)))));
        });
        return Variant::Obj(Ref<Object>(new ListObject("IMatchCollection2", std::move(matches))));
    }
    // $1..$99, $& (the match), $` and $' (the text before and after), $$.
    std::string Replace(const std::string& s, const std::string& with) {
        std::string out;
        // End of the source text already dealt with. Text between matches is copied from here,
        // including the character Each steps over after an empty match: replacing a* by X in "baa"
        // gives "XbXX".
        size_t done = 0;
        Each(s, [&](const Regex::Match& m) {
            auto [start, len] = m.groups[0];
            auto st = static_cast<size_t>(start), ln = static_cast<size_t>(len);
            out.append(s, done, st - done);
            for (size_t i = 0; i < with.size(); ++i) {
                char c = with[i];
                // A '$' as the last character has nothing to introduce and is copied as it is.
                if (c != '$' || i + 1 >= with.size()) {
                    out += c;
                    continue;
                }
                char d = with[i + 1];
                if (d == '$') {
                    out += '$';
                    ++i;
                } else if (d == '&') {
                    out.append(s, st, ln);
                    ++i;
                } else if (d == '`') {
                    out.append(s, 0, st);
                    ++i;
                } else if (d == '\'') {
                    out.append(s, st + ln, std::string::npos);
                    ++i;
                } else if (d >= '0' && d <= '9') {
                    size_t g = static_cast<size_t>(d - '0');
                    size_t used = 1;
                    // Two digits are taken when such a group exists, otherwise one. With three
                    // groups, $12 is group 1 followed by the character 2; with twelve it is group
                    // 12. $01 reads as group 1.
                    if (i + 2 < with.size() && with[i + 2] >= '0' && with[i + 2] <= '9') {
                        size_t g2 = g * 10 + static_cast<size_t>(with[i + 2] - '0');
                        if (g2 >= 1 && g2 < m.groups.size()) {
                            g = g2;
                            used = 2;
                        }
                    }
                    if (g >= 1 && g < m.groups.size()) {
                        auto [gs, gl] = m.groups[g];
                        // A group that did not take part inserts nothing, but its reference is
                        // still consumed.
                        if (gs >= 0) out.append(s, static_cast<size_t>(gs), static_cast<size_t>(gl));
                        // Skips the digits used; the loop's own step accounts for the '$'.
                        i += used;
                    } else {
                        // No such group: just the '$' is written, and the digits follow as
                        // ordinary characters on the next turns.
                        out += c;
                    }
                } else {
                    out += c;
                }
            }
            done = st + ln;
        });
        // Copies what follows the last match, or the whole text when there was none.
        out.append(s, done, std::string::npos);
        return out;
    }
};

} // namespace

Ref<Object> NewRegExp() { return Ref<Object>(new RegExpObject); }

} // namespace vbscript
