// The built-in functions and constants, over the VB value rules library.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Interp.h"
#include "Text.h"
#include <hvbase/Clock.h>
#include <vbrt/vbrt.h>
#include <vbscript/RegisteredClasses.h>

namespace vbscript {

namespace {

// ---- argument access

bool Has(ArgList& a, size_t i) { return i < a.size() && a[i]->type() != vbError; }

// The value of argument i with objects replaced by their default value.
Variant& ScalarSlot(size_t i) {
    // One slot for each argument position, so that the values of two object arguments can be held
    // at the same time. A slot is shared by the built-ins on a thread and keeps its last value
    // until the next object at that position overwrites it.
    static thread_local Variant tmp[8];
    return tmp[i];
}
// Returns the argument itself when it is no object, so the usual case copies nothing. For an
// object the reference points into the slot of position i and holds until V is next called for an
// object at that position on this thread; a caller that needs the value longer must copy it.
inline const Variant& V(ArgList& a, size_t i) {
    const Variant& v = *a[i];
    // There are eight slots; an object at a later position is returned unread. Apart from Array,
    // which copies its arguments without V, the longest argument list in the table below is the
    // six of Replace.
    if (!v.IsObject() || i >= 8) return v;
    Variant& t = ScalarSlot(i);
    t = ScalarOf(v);
    return t;
}

// Whether reading an argument may run script code (an object's default
// member), which could change the text of another argument read in place.
bool AnyObject(ArgList& a) {
    // Looks at the types only and runs no script code itself, so it can be asked before or after
    // the arguments are read.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i]->IsObject()) return true;
    return false;
}

// Text of an argument: in place where it already is text and no argument
// is an object, else converted; valid while the built-in runs.
class TextArg {
public:
    // With copy set, even a text argument is duplicated into own_, because a default member that
    // runs for a later argument could change the variable that view_ would point into.
    TextArg(const Variant& v, bool copy) {
        if (v.IsString() && !copy) {
            view_ = v.str();
        } else {
            own_ = ToString(v);
            view_ = own_;
        }
    }
    // Not copyable, because view_ may point into this object's own own_; a copied view would still
    // refer to the first object's buffer. Str can still return one by value, since C++17 builds
    // the returned object directly in its destination.
    TextArg(const TextArg&) = delete;
    TextArg& operator=(const TextArg&) = delete;
    operator std::string_view() const { return view_; }
    operator std::string() const { return std::string(view_); }
    std::string_view view() const { return view_; }

private:
    std::string own_;
    std::string_view view_;
};
// A TextArg made inside a call expression lives until the end of that full expression, which is
// long enough for the library call it is passed to. To use the view in later statements, keep the
// TextArg in a named variable.
TextArg Str(ArgList& a, size_t i) { return TextArg(V(a, i), AnyObject(a)); }
// Text of an argument without a copy when it already is text and no argument
// is an object (whose default member, read for another argument, could
// change it).
std::string_view View(ArgList& a, size_t i, std::string& buf) {
    // The caller owns buf and must keep it alive and unchanged as long as the returned view is
    // used, since converted text is stored there. For text used in place buf stays untouched.
    const Variant& v = V(a, i);
    if (v.IsString() && !AnyObject(a)) return v.str();
    buf = ToString(v);
    return buf;
}
// An Integer or Long is taken straight from the argument, which skips the object test and the
// general conversion for the most common case. Other types, Null among them, go through ToLong,
// which decides on rounding and errors.
int32_t Lng(ArgList& a, size_t i) {
    const Variant& v = *a[i];
    if (v.type() == vbInteger) return v.integerValue();
    if (v.type() == vbLong) return v.longValue();
    return ToLong(V(a, i));
}
double Dbl(ArgList& a, size_t i) { return ToDouble(V(a, i)); }
// The default is used for an argument that is past the end of the list or was passed as a vbError
// value, which is how Has recognises one left out between commas.
int32_t LngOr(ArgList& a, size_t i, int32_t d) { return Has(a, i) ? Lng(a, i) : d; }

vbrt::Compare Cmp(ArgList& a, size_t i) { return Has(a, i) ? vbrt::compareFromInt(Lng(a, i)) : vbrt::Compare::Binary; }

// Tests the first n arguments as they were passed, and stops at the end of a shorter list. Objects
// are not read here, so this test runs no script code.
bool AnyNull(ArgList& a, size_t n) {
    for (size_t i = 0; i < n && i < a.size(); ++i)
        if (a[i]->IsNull()) return true;
    return false;
}

Variant S(std::string s) { return Variant::String(std::move(s)); }
// A part of a text: one byte in the shared block for it, more in a block
// of its own.
Variant Part(std::string_view s) {
    // The size test also keeps s[0] from being read on an empty part, which becomes an ordinary
    // empty String.
    return s.size() == 1 ? Variant::OneByte(static_cast<unsigned char>(s[0])) : Variant::String(s);
}

// A text result made in place in a new text block (a freed one reused
// where there is one) with room for size characters, which fill appends.
template <class Fill>
Variant Built(size_t size, Fill&& fill) {
    // The Variant is created first and its own string filled, so the finished text is not copied
    // or moved into it afterwards. The size is only a reservation: fill decides the real length by
    // what it appends, and a wrong estimate costs a reallocation but does not change the result.
    Variant v = Variant::String(std::string_view());
    std::string& out = v.mutableStr();
    out.reserve(size);
    fill(out);
    return v;
}

constexpr size_t kNone = std::string_view::npos;

double DateArg(ArgList& a, size_t i) { return ToDate(V(a, i)); }

// A list of n Empty elements (one dimension, from 0), made without a list
// of its bounds.
Ref<Array> NewList(size_t n) {
    // The limit is tested before anything is allocated, and it also keeps n well inside the
    // int32_t and uint32_t that the counts are stored in. Error 7 is VBScript's out of memory.
    if (n > 50'000'000) Raise(7);
    Ref<Array> a(new Array);
    a->lbound.assign(1, 0);
    a->count.assign(1, static_cast<int32_t>(n));
    a->data.resize(n);
    // The count is held twice, in count and in count1, and the two must agree with the size of
    // data.
    a->count1 = static_cast<uint32_t>(n); // (as Shaped sets it)
    return a;
}

// Takes the strings by value and moves each one into its element, so a caller that passes a
// temporary list pays for no second copy of the texts.
Variant MakeStringArray(std::vector<std::string> items) {
    auto arr = NewList(items.size());
    for (size_t i = 0; i < items.size(); ++i) arr->data[i] = Variant::String(std::move(items[i]));
    return Variant::MakeArray(arr);
}

// Accepts an array of exactly one dimension and raises 13, type mismatch, for anything else,
// including an array that has no dimensions yet. The result is a list of copies, so later changes
// to the array do not reach it.
std::vector<std::string> StringsOf(const Variant& v) {
    if (!v.IsArray()) Raise(13);
    const Array& a = *v.array();
    if (a.count.size() != 1) Raise(13);
    std::vector<std::string> r;
    for (auto& e : a.data) r.push_back(ToString(e));
    return r;
}

// ---- conversions

Variant fCBool(Interp&, ArgList& a) { return Variant::Bool(ToBool(V(a, 0))); }
Variant fCByte(Interp&, ArgList& a) {
    const Variant& v = V(a, 0);
    // True is -1 as a number, which does not fit a Byte, so Booleans are answered before ToByte:
    // True gives 255, the low byte of -1, and False gives 0.
    if (v.type() == vbBoolean) return Variant::Byte(v.boolValue() ? 255 : 0);
    return Variant::Byte(ToByte(v));
}
// Currency is held as a 64-bit count of ten-thousandths, so 1.5 is carried as 15000 and no binary
// fraction comes into it.
Variant fCCur(Interp&, ArgList& a) { return Variant::CurrencyScaled(ToCurrencyScaled(V(a, 0))); }
Variant fCDate(Interp&, ArgList& a) {
    const Variant& v = V(a, 0);
    double serial;
    // Text that reads as a plain number is a day serial and has to be tried first; otherwise it
    // would go to the date parser below.
    if (v.IsString() && text::ParseNumber(v.str(), serial)) return Variant::Date(vbrt::CDate(serial)); // "1": day 1
    // The parser is given the current year from the clock as well as the text, so the result for
    // the same text can depend on when the script runs.
    if (v.IsString()) return Variant::Date(vbrt::CDate(v.str(), hvbase::VbDateToParts(hvbase::Clock::Now()).year));
    return Variant::Date(vbrt::CDate(ToDouble(v)));
}
Variant fCDbl(Interp&, ArgList& a) { return Variant::Double(Dbl(a, 0)); }
Variant fCInt(Interp&, ArgList& a) { return Variant::Integer(ToInteger(V(a, 0))); }
Variant fCLng(Interp&, ArgList& a) { return Variant::Long(ToLong(V(a, 0))); }
Variant fCSng(Interp&, ArgList& a) { return Variant::Single(vbrt::CSng(Dbl(a, 0))); }
Variant fCStr(Interp&, ArgList& a) { return S(Str(a, 0)); }

// ---- tests

Variant fIsArray(Interp&, ArgList& a) { return Variant::Bool(a[0]->IsArray()); }
// Whether argument i has a value to test: anything but an object without a
// default property (or Nothing), which is neither a date nor a number.
bool HasValue(ArgList& a, size_t i) {
    // Anything but an object passes at once. For an object the default member is actually read,
    // and a ScriptError raised by that read is turned into the answer false instead of ending the
    // script.
    if (!a[i]->IsObject()) return true;
    try {
        (void)V(a, i);
    } catch (const ScriptError&) {
        // Only ScriptError is caught; an exception of another kind still passes through to the
        // caller.
        return false;
    }
    return true;
}
Variant fIsDate(Interp&, ArgList& a) {
    // An object by its default property.
    if (!HasValue(a, 0)) return Variant::Bool(false);
    const Variant& v = V(a, 0);
    if (v.type() == vbDate) return Variant::Bool(true);
    // Uses the same current year as CDate, so that the test and the conversion judge text under
    // the same assumption. Numbers fall through to False here although CDate would convert them.
    if (v.IsString()) return Variant::Bool(vbrt::IsDate(v.str(), hvbase::VbDateToParts(hvbase::Clock::Now()).year));
    return Variant::Bool(false);
}
Variant fIsEmpty(Interp&, ArgList& a) { return Variant::Bool(a[0]->IsEmpty()); }
Variant fIsNull(Interp&, ArgList& a) { return Variant::Bool(a[0]->IsNull()); }
Variant fIsNumeric(Interp&, ArgList& a) {
    // An object by its default property.
    if (!HasValue(a, 0)) return Variant::Bool(false);
    const Variant& v = V(a, 0);
    // Text is judged by its content and other values by their type alone. The default branch
    // answers True for Empty and Boolean as well as for the number types, while a Date is not
    // numeric even though it is stored as one.
    switch (v.type()) {
    case vbString: return Variant::Bool(vbrt::IsNumeric(v.str()));
    case vbNull:
    case vbArray:
    case vbObject:
    case vbDate:
    case vbError: return Variant::Bool(false);
    default: return Variant::Bool(true);
    }
}
// This test, like TypeName and VarType below, looks at the argument itself and not through V,
// since reading the default member would replace the object by its value and lose the answer.
Variant fIsObject(Interp&, ArgList& a) { return Variant::Bool(a[0]->IsObject()); }
Variant fTypeName(Interp&, ArgList& a) { return S(TypeNameOf(*a[0])); }
Variant fVarType(Interp&, ArgList& a) { return Variant::Integer(static_cast<int16_t>(VarTypeOf(*a[0]))); }

// ---- strings

Variant fLen(Interp&, ArgList& a) {
    const Variant& v = V(a, 0);
    // Null is handed back as Null and not measured. Other values that are no text are measured by
    // their text form, so Len(123) is 3.
    if (v.IsNull()) return v;
    if (v.IsString()) return Variant::Long(static_cast<int32_t>(v.str().size()));
    return Variant::Long(static_cast<int32_t>(ToString(v).size()));
}
Variant fLeft(Interp&, ArgList& a) {
    if (a[0]->IsNull()) return Variant::Null();
    std::string buf;
    // The length is read before the text is viewed, so its conversion error comes first.
    int32_t n = Lng(a, 1);
    std::string_view s = View(a, 0, buf);
    // The library call is made only so that it raises its own error for a negative length. The
    // cast to size_t below relies on n being zero or more.
    if (n < 0) return S(vbrt::Left(s, n)); // its error
    return Part(s.substr(0, static_cast<size_t>(n)));
}
Variant fRight(Interp&, ArgList& a) {
    // A Null or negative length is error 94 or 5 also for a Null text.
    int32_t n = Lng(a, 1);
    if (n < 0) Raise(5);
    if (a[0]->IsNull()) return Variant::Null();
    std::string buf;
    std::string_view s = View(a, 0, buf);
    auto k = static_cast<size_t>(n);
    // A length at or beyond the text's size returns the whole text; without that test the
    // subtraction would wrap around. For Right("abcdef", 2) the part starts at 6 - 2 = 4 and is
    // "ef".
    return Part(k >= s.size() ? s : s.substr(s.size() - k));
}
Variant fMid(Interp&, ArgList& a) {
    // A Null start or length is error 94 also for a Null text, and before a
    // start that is no number.
    if (a[1]->IsNull() || (Has(a, 2) && a[2]->IsNull())) Raise(94);
    int32_t start = Lng(a, 1);
    // An omitted length becomes the largest Long, and substr cuts it at the end of the text, so no
    // separate case is needed for the rest of the text.
    int32_t len = Has(a, 2) ? Lng(a, 2) : INT32_MAX;
    if (start < 1 || len < 0) Raise(5); // also for a Null text
    if (a[0]->IsNull()) return Variant::Null();
    std::string buf;
    // The part is copied once, straight into the result.
    std::string_view s = View(a, 0, buf);
    size_t from = static_cast<size_t>(start) - 1;
    // A start past the end gives an empty text; substr itself would throw for a position beyond
    // the size. For Mid("abcdef", 3, 2) from is 2 and the part is "cd".
    return Part(from >= s.size() ? std::string_view() : s.substr(from, static_cast<size_t>(len)));
}
// InStr's position of s2 in s1 from start on: bytes compared where they
// are (a search of the library's string type), text without case by vbrt.
int32_t InStrFrom(int32_t start, std::string_view s1, std::string_view s2, vbrt::Compare cmp) {
    // A start below 1 goes to the library as well, which leaves the error to it and makes the
    // unsigned subtraction below valid.
    if (cmp != vbrt::Compare::Binary || start < 1) return vbrt::InStr(start, s1, s2, cmp);
    auto from = static_cast<size_t>(start) - 1;
    // These tests have a fixed order: an empty s1 or a start past its end is 0 even when s2 is
    // empty too, and only then does an empty s2 count as found at start. Positions are 1-based, so
    // 0 can mean not found.
    if (s1.empty() || from >= s1.size()) return 0;
    if (s2.empty()) return start;
    size_t at = s1.find(s2, from);
    return at == kNone ? 0 : static_cast<int32_t>(at + 1);
}
Variant fInStr(Interp&, ArgList& a) {
    // InStr([start,] s1, s2[, compare])
    if (a.size() == 2) {
        if (AnyNull(a, 2)) return Variant::Null();
        return Variant::Long(InStrFrom(1, Str(a, 0), Str(a, 1), vbrt::Compare::Binary));
    }
    // With three or four arguments the first is always the start, so a compare mode can only be
    // given together with a start. The texts are then arguments 1 and 2, and the mode is argument
    // 3.
    int32_t start = Lng(a, 0); // a Null start is error 94
    if (AnyNull(a, 3)) return Variant::Null();
    return Variant::Long(InStrFrom(start, Str(a, 1), Str(a, 2), Cmp(a, 3)));
}
Variant fInStrRev(Interp&, ArgList& a) {
    // Unlike InStr, a Null anywhere in the list is an error here and not a Null result. The
    // default start of -1 is passed on to the library for it to interpret.
    if (AnyNull(a, a.size())) Raise(94);
    return Variant::Long(vbrt::InStrRev(Str(a, 0), Str(a, 1), LngOr(a, 2, -1), Cmp(a, 3)));
}
// The text of argument 0 with each ASCII letter of one case in the other.
template <char From, char To>
Variant CaseOf(ArgList& a) {
    if (a[0]->IsNull()) return Variant::Null();
    TextArg t = Str(a, 0);
    std::string_view s = t;
    return Built(s.size(), [&](std::string& out) {
        out.append(s);
        for (char& c : out)
            if (c >= From && c <= From + 25) c = static_cast<char>(c - From + To);
    });
}
Variant fLCase(Interp&, ArgList& a) { return CaseOf<'A', 'a'>(a); }
Variant fUCase(Interp&, ArgList& a) { return CaseOf<'a', 'A'>(a); }
// The text of argument 0 without the spaces at its start (left) and end.
Variant Trimmed(ArgList& a, bool left, bool right) {
    if (a[0]->IsNull()) return Variant::Null();
    TextArg t = Str(a, 0);
    std::string_view s = t;
    size_t from = left ? s.find_first_not_of(' ') : 0;
    // Nothing but spaces, or no characters at all: there is no first position to cut from, so the
    // result is empty.
    if (from == kNone) return Variant::String(std::string_view());
    // When only the end is trimmed and the text is all spaces, find_last_not_of returns npos, and
    // adding 1 wraps it to 0. That gives an empty range without a case of its own.
    size_t to = right ? s.find_last_not_of(' ') + 1 : s.size();
    return Variant::String(s.substr(from, to - from));
}
Variant fTrim(Interp&, ArgList& a) { return Trimmed(a, true, true); }
Variant fLTrim(Interp&, ArgList& a) { return Trimmed(a, true, false); }
Variant fRTrim(Interp&, ArgList& a) { return Trimmed(a, false, true); }
// Replace comparing bytes: the matches counted first, so that the result is
// made once at its size.
Variant ReplaceBytes(std::string_view text, std::string_view find, std::string_view with, int32_t start,
                     int32_t count) {
    auto from = static_cast<size_t>(start) - 1;
    if (from >= text.size()) return Variant::String(std::string_view());
    std::string_view rest = text.substr(from);
    if (find.empty() || count == 0) return Variant::String(rest);
    size_t n = 0;
    // The search continues after each match, so matches do not overlap and a replacement text is
    // never searched again. A count of -1 means no limit.
    for (size_t at = rest.find(find); at != kNone && (count == -1 || n < static_cast<size_t>(count));
         at = rest.find(find, at + find.size()))
        ++n;
    // The subtraction cannot go below zero, because the n matches are separate parts of rest.
    // Replacing "X" by "--" in "aXbXc" finds n = 2 and reserves 5 - 2 + 4 = 7 bytes for "a--b--c".
    return Built(rest.size() - n * find.size() + n * with.size(), [&](std::string& out) {
        size_t pos = 0;
        // Repeats the same search exactly n times, so each find here is sure to succeed; a change
        // to how matches are counted above must be made here too.
        for (size_t i = 0; i < n; ++i) {
            size_t at = rest.find(find, pos);
            out.append(rest.substr(pos, at - pos));
            out.append(with);
            pos = at + find.size();
        }
        out.append(rest.substr(pos));
    });
}
Variant fReplace(Interp&, ArgList& a) {
    if (AnyNull(a, a.size())) Raise(94);
    TextArg text = Str(a, 0), find = Str(a, 1), with = Str(a, 2);
    int32_t start = LngOr(a, 3, 1), count = LngOr(a, 4, -1);
    vbrt::Compare cmp = Cmp(a, 5);
    // The byte version takes only argument values it can handle without an error. A text
    // comparison or a start or count out of range goes to the library, which has its own rules for
    // them.
    if (cmp == vbrt::Compare::Binary && start >= 1 && count >= -1) return ReplaceBytes(text, find, with, start, count);
    return S(vbrt::Replace(text, find, with, start, count, cmp));
}
// n bytes c, made in their block at once (a negative n raises 5).
Variant Filled(int32_t n, char c) {
    if (n < 0) Raise(5);
    return Built(static_cast<size_t>(n), [&](std::string& out) { out.append(static_cast<size_t>(n), c); });
}
Variant fSpace(Interp&, ArgList& a) { return Filled(Lng(a, 0), ' '); }
Variant fString(Interp&, ArgList& a) {
    if (a[1]->IsNull()) return Variant::Null();
    const Variant& c = V(a, 1);
    if (c.IsString()) {
        const int32_t n = Lng(a, 0);
        // The text's first character is the one repeated, so an empty text has nothing to repeat
        // and is error 5, even for a count of 0.
        if (n < 0 || c.str().empty()) Raise(5);
        return Filled(n, c.str()[0]);
    }
    // A number is a character code cut to its low byte: 321 is 256 + 65 and gives "A".
    return Filled(Lng(a, 0), static_cast<char>(ToLong(c) & 0xFF));
}
Variant fStrReverse(Interp&, ArgList& a) { return S(vbrt::StrReverse(Str(a, 0))); }
Variant fStrComp(Interp&, ArgList& a) {
    if (AnyNull(a, 2)) return Variant::Null();
    return Variant::Integer(static_cast<int16_t>(vbrt::StrComp(Str(a, 0), Str(a, 1), Cmp(a, 2))));
}
Variant fAsc(Interp&, ArgList& a) { return Variant::Integer(static_cast<int16_t>(vbrt::Asc(Str(a, 0)))); }
Variant fChr(Interp&, ArgList& a) {
    const int32_t code = Lng(a, 0);
    // The 256 valid codes are answered directly as one byte; the library is called for other
    // codes, to raise its error.
    if (code >= 0 && code <= 255) return Variant::OneByte(static_cast<unsigned char>(code));
    return S(vbrt::Chr(code)); // its error
}
Variant fHex(Interp&, ArgList& a) {
    const Variant& v = V(a, 0);
    if (v.IsNull()) return v;
    // The value is passed on in the C++ type that matches its VB type, so that the library can
    // tell a 16-bit number from a 32-bit one, which matters for the digits of a negative value.
    // Byte, Boolean and Empty count as Integer.
    switch (v.type()) {
    case vbInteger: return S(vbrt::Hex(v.integerValue()));
    case vbByte:
    case vbBoolean:
    case vbEmpty: return S(vbrt::Hex(ToInteger(v)));
    case vbLong: return S(vbrt::Hex(v.longValue()));
    case vbString: return S(vbrt::Hex(std::string_view(v.str())));
    default: return S(vbrt::Hex(ToDouble(v)));
    }
}
Variant fOct(Interp&, ArgList& a) {
    const Variant& v = V(a, 0);
    if (v.IsNull()) return v;
    switch (v.type()) {
    case vbInteger: return S(vbrt::Oct(v.integerValue()));
    case vbByte:
    case vbBoolean:
    case vbEmpty: return S(vbrt::Oct(ToInteger(v)));
    case vbLong: return S(vbrt::Oct(v.longValue()));
    case vbString: return S(vbrt::Oct(std::string_view(v.str())));
    default: return S(vbrt::Oct(ToDouble(v)));
    }
}
// Where delim is in text from pos on, or kNone; a delimiter of one byte
// looked for with memchr.
inline size_t FindFrom(std::string_view text, std::string_view delim, size_t pos) {
    if (delim.size() != 1) return text.find(delim, pos);
    // Needed before memchr, whose length text.size() - pos would wrap around if pos were past the
    // end.
    if (pos >= text.size()) return kNone;
    const void* at = std::memchr(text.data() + pos, delim[0], text.size() - pos);
    return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : kNone;
}
// Split comparing bytes, of a text and a delimiter that are not empty: the
// places of the delimiters found first (a few kept in place), then each
// piece made straight into its element.
Variant SplitBytes(std::string_view text, std::string_view delim, int32_t limit) {
    constexpr size_t kKept = 64;
    size_t kept[kKept];
    std::vector<size_t> more;
    // Counts pieces, not delimiters, and so starts at 1: a text without the delimiter is one
    // piece. For "a,b,c" with limit 2 the first comma makes n 2, the loop ends, and the pieces are
    // "a" and "b,c".
    size_t n = 1; // pieces
    for (size_t at = FindFrom(text, delim, 0); at != kNone && (limit == -1 || n < static_cast<size_t>(limit));
         at = FindFrom(text, delim, at + delim.size())) {
        if (n - 1 < kKept)
            kept[n - 1] = at;
        else
            more.push_back(at);
        ++n;
    }
    auto arr = NewList(n);
    size_t pos = 0;
    // Runs over the n - 1 delimiters; piece i ends at delimiter i. The last piece has no delimiter
    // after it and is added below the loop, and it is empty when the text ends with a delimiter.
    for (size_t i = 0; i + 1 < n; ++i) {
        size_t at = i < kKept ? kept[i] : more[i - kKept];
        arr->data[i] = Variant::String(text.substr(pos, at - pos));
        pos = at + delim.size();
    }
    arr->data[n - 1] = Variant::String(text.substr(pos));
    return Variant::MakeArray(arr);
}
Variant fSplit(Interp&, ArgList& a) {
    std::string buf;
    // An omitted delimiter is a single space. buf is declared before the view and lives to the end
    // of the function, since delim may point into it.
    std::string_view delim = Has(a, 1) ? View(a, 1, buf) : std::string_view(" ");
    TextArg text = Str(a, 0);
    int32_t limit = LngOr(a, 2, -1);
    vbrt::Compare cmp = Cmp(a, 3);
    std::string_view t = text;
    // Empty texts, an empty delimiter, a limit of 0 and limits below -1 are left to the library,
    // so that SplitBytes can rely on at least one piece and a delimiter that moves the search
    // forward.
    if (cmp == vbrt::Compare::Binary && limit >= -1 && limit != 0 && !t.empty() && !delim.empty())
        return SplitBytes(t, delim, limit);
    return MakeStringArray(vbrt::Split(t, delim, limit, cmp));
}
Variant fJoin(Interp&, ArgList& a) {
    if (AnyNull(a, a.size())) Raise(94);
    std::string dbuf;
    std::string_view delim = Has(a, 1) ? View(a, 1, dbuf) : std::string_view(" ");
    // A list of one dimension: an object is refused as having no such member
    // (438), any other value or an array of more dimensions is no list (13),
    // and one without dimensions (Dim a()) has no elements to join. A Null
    // element is no text (13).
    if (a[0]->object()) Raise(438);
    if (!a[0]->IsArray()) Raise(13);
    const Array& arr = *a[0]->array();
    if (arr.count.size() > 1) Raise(13);
    // Must come before the size is worked out, because data.size() - 1 would wrap around for an
    // empty list.
    if (arr.data.empty()) return S("");
    for (const Variant& e : arr.data)
        if (e.IsNull()) Raise(13);
    // Joined straight from the elements, text ones without a copy, into a
    // text made at the size of the texts and delimiters.
    size_t size = delim.size() * (arr.data.size() - 1);
    for (const Variant& e : arr.data) size += e.str().size();
    return Built(size, [&](std::string& joined) {
        for (size_t i = 0; i < arr.data.size(); ++i) {
            if (i) joined += delim;
            const Variant& e = arr.data[i];
            if (e.IsString())
                joined += e.str();
            else
                joined += ToString(e);
        }
    });
}
Variant fFilter(Interp&, ArgList& a) {
    // Matches are kept by default; False keeps the elements that do not match. The source must be
    // a one-dimensional array, which StringsOf checks.
    bool include = Has(a, 2) ? ToBool(V(a, 2)) : true;
    return MakeStringArray(vbrt::Filter(StringsOf(*a[0]), Str(a, 1), include, Cmp(a, 3)));
}
// An omitted option becomes vbUseDefault, which is different from False: it leaves the choice to
// the library's format settings.
int Tristate(ArgList& a, size_t i) { return Has(a, i) ? Lng(a, i) : vbrt::vbUseDefault; }
// The Format functions: a Null value has no number or date to show (13);
// a Null among the options is error 94.
void FormatArgsChecked(ArgList& a) {
    if (a[0]->IsNull()) Raise(13);
    if (AnyNull(a, a.size())) Raise(94);
}
Variant fFormatNumber(Interp&, ArgList& a) {
    FormatArgsChecked(a);
    return S(vbrt::FormatNumber(Dbl(a, 0), LngOr(a, 1, -1), Tristate(a, 2), Tristate(a, 3), Tristate(a, 4)));
}
Variant fFormatPercent(Interp&, ArgList& a) {
    FormatArgsChecked(a);
    return S(vbrt::FormatPercent(Dbl(a, 0), LngOr(a, 1, -1), Tristate(a, 2), Tristate(a, 3), Tristate(a, 4)));
}
Variant fFormatCurrency(Interp&, ArgList& a) {
    FormatArgsChecked(a);
    return S(vbrt::FormatCurrency(Dbl(a, 0), LngOr(a, 1, -1), Tristate(a, 2), Tristate(a, 3), Tristate(a, 4)));
}
Variant fFormatDateTime(Interp&, ArgList& a) {
    FormatArgsChecked(a);
    return S(vbrt::FormatDateTime(DateArg(a, 0), LngOr(a, 1, vbrt::vbGeneralDate)));
}

// ---- math

Variant SameType(double r, const Variant& like) {
    switch (like.type()) {
    case vbInteger:
    case vbByte:
    case vbBoolean:
    case vbEmpty:
        if (r >= -32768 && r <= 32767) return Variant::Integer(static_cast<int16_t>(r));
        [[fallthrough]];
    case vbLong:
        if (r >= -2147483648.0 && r <= 2147483647.0) return Variant::Long(static_cast<int32_t>(r));
        return Variant::Double(r);
    case vbSingle: return Variant::Single(static_cast<float>(r));
    // Back to ten-thousandths, rounded to the nearest: 1.2345 becomes 12345. Rounding is needed
    // because the product of a binary fraction may land just beside the whole number.
    case vbCurrency: return Variant::CurrencyScaled(static_cast<int64_t>(std::llround(r * 10000.0)));
    case vbDate: return Variant::Date(r);
    default: return Variant::Double(r);
    }
}
Variant fAbs(Interp&, ArgList& a) {
    const Variant& v = V(a, 0);
    if (v.IsNull()) return v;
    // Worked out on the scaled integer, so a Currency keeps its exact digits and does not pass
    // through a Double.
    if (v.type() == vbCurrency) return Variant::CurrencyScaled(std::llabs(v.currencyScaled()));
    // A Byte has no sign, so it is returned as it is; SameType would turn it into an Integer.
    if (v.type() == vbByte) return v;
    Variant n = ToNumber(v);
    return SameType(std::fabs(ToDouble(n)), n);
}
Variant fSgn(Interp&, ArgList& a) {
    const Variant& v = V(a, 0);
    // Sgn raises an error for Null, whereas Abs, Int, Fix and Round hand Null back.
    if (v.IsNull()) Raise(94);
    double d = ToDouble(v);
    return Variant::Integer(static_cast<int16_t>(d > 0 ? 1 : d < 0 ? -1 : 0));
}
Variant fInt(Interp&, ArgList& a) {
    const Variant& v = V(a, 0);
    if (v.IsNull()) return v;
    Variant n = ToNumber(v);
    // The whole part is scaled by 10000 to be a Currency again. The other types take the general
    // path through SameType, so Int of a Double stays a Double however small it is.
    if (n.type() == vbCurrency) return Variant::CurrencyScaled(static_cast<int64_t>(vbrt::Int(ToDouble(n))) * 10000);
    return SameType(vbrt::Int(ToDouble(n)), n);
}
Variant fFix(Interp&, ArgList& a) {
    const Variant& v = V(a, 0);
    if (v.IsNull()) return v;
    Variant n = ToNumber(v);
    if (n.type() == vbCurrency) return Variant::CurrencyScaled(static_cast<int64_t>(vbrt::Fix(ToDouble(n))) * 10000);
    return SameType(vbrt::Fix(ToDouble(n)), n);
}
Variant fRound(Interp&, ArgList& a) {
    const Variant& v = V(a, 0);
    // A Boolean comes back unchanged as a Boolean. Null is returned before the number of places is
    // looked at.
    if (v.IsNull() || v.type() == vbBoolean) return v;
    Variant n = ToNumber(v);
    double r = vbrt::Round(ToDouble(n), LngOr(a, 1, 0));
    return SameType(r, n);
}
// Turns the floating-point results that a script must not see into errors: not a number is 5,
// invalid call, and infinity is 6, overflow. Exp(1000) exceeds the range of a Double and so raises
// 6.
double Checked(double r) {
    if (std::isnan(r)) Raise(5);
    if (!std::isfinite(r)) Raise(6);
    return r;
}
Variant fSqr(Interp&, ArgList& a) {
    double d = Dbl(a, 0);
    if (d < 0) Raise(5);
    return Variant::Double(std::sqrt(d));
}
Variant fExp(Interp&, ArgList& a) { return Variant::Double(Checked(std::exp(Dbl(a, 0)))); }
Variant fLog(Interp&, ArgList& a) {
    double d = Dbl(a, 0);
    // Zero is refused together with the negative numbers, since its logarithm would be minus
    // infinity.
    if (d <= 0) Raise(5);
    return Variant::Double(std::log(d));
}
Variant fSin(Interp&, ArgList& a) { return Variant::Double(Checked(std::sin(Dbl(a, 0)))); }
Variant fCos(Interp&, ArgList& a) { return Variant::Double(Checked(std::cos(Dbl(a, 0)))); }
Variant fTan(Interp&, ArgList& a) { return Variant::Double(Checked(std::tan(Dbl(a, 0)))); }
Variant fAtn(Interp&, ArgList& a) { return Variant::Double(std::atan(Dbl(a, 0))); }

// The random sequence: a 24-bit linear congruential generator over the
// interpreter's seed. Rnd(0) repeats the value of the seed as it stands, also
// before the first number and after Randomize.
Variant fRnd(Interp& in, ArgList& a) {
    // A reference, so the new seed is stored in the interpreter; each interpreter has its own
    // sequence.
    uint32_t& seed = in.rndSeed;
    // The argument counts as a Single (one beyond its range is error 6).
    float f = Has(a, 0) ? vbrt::CSng(Dbl(a, 0)) : 1.0f;
    // The seed has at most 24 bits, which a Single holds exactly, and 16777216 is 2 to the 24th,
    // so the result is at least 0 and always below 1.
    if (f == 0) return Variant::Single(static_cast<float>(seed) / 16777216.0f);
    if (f < 0) {
        // A negative argument replaces the seed completely, so the same negative number always
        // starts the same sequence. For -1 the bits are BF800000 in hex; adding the top byte BF
        // and keeping 24 bits gives 8000BF, which then goes through the step below.
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        seed = (bits + (bits >> 24)) & 0xFFFFFF;
    }
    // The multiplication may overflow 32 bits, but unsigned arithmetic wraps and only the low 24
    // bits are kept, so nothing is lost. From a seed of 0 the next seed is 12820163 and the number
    // is about 0.7641.
    seed = (seed * 1140671485u + 12820163u) & 0xFFFFFF;
    return Variant::Single(static_cast<float>(seed) / 16777216.0f);
}
Variant fRandomize(Interp& in, ArgList& a) {
    uint32_t& seed = in.rndSeed;
    double n = Has(a, 0) ? Dbl(a, 0) : hvbase::Clock::SecondsSinceMidnight();
    // The high word of the number's bits, its halves folded together, gives
    // the upper 16 bits of the seed; the low byte stays.
    uint64_t bits;
    // The bytes are copied with memcpy because reading a double through an integer pointer is
    // undefined in C++.
    std::memcpy(&bits, &n, sizeof bits);
    uint32_t hi = static_cast<uint32_t>(bits >> 32);
    // Because the low byte of the old seed survives, Randomize with the same number need not
    // restart the same sequence. For 1 the high word is 3FF00000 in hex, its halves fold to 3FF0,
    // and a seed ending in 12 becomes 3FF012.
    seed = (seed & 0xFF) | ((((hi & 0xFFFF) ^ (hi >> 16)) << 8) & 0xFFFF00);
    return {};
}

// ---- dates

double NowValue() { return hvbase::Clock::Now(); }
Variant fNow(Interp&, ArgList&) {
    double n = NowValue();
    // A date is a day count with the time as a fraction, so the fraction is rounded to whole
    // seconds, 86400 to the day; half a day is 43200 seconds. The day is split off first and added
    // back unrounded.
    return Variant::Date(std::floor(n) + std::round((n - std::floor(n)) * 86400.0) / 86400.0);
}
Variant fDate(Interp&, ArgList&) { return Variant::Date(std::floor(NowValue())); }
Variant fTime(Interp&, ArgList&) {
    double n = NowValue();
    // The same rounding as in Now, with the day left out, which makes the date part zero.
    return Variant::Date(std::round((n - std::floor(n)) * 86400.0) / 86400.0);
}
Variant fTimer(Interp&, ArgList&) { return Variant::Single(static_cast<float>(hvbase::Clock::SecondsSinceMidnight())); }
// Shared by the functions that take one date and return one number; f picks the part. Null is
// answered before the conversion, which would otherwise see it.
Variant DatePartOf(ArgList& a, int (*f)(double)) {
    if (a[0]->IsNull()) return Variant::Null();
    return Variant::Integer(static_cast<int16_t>(f(DateArg(a, 0))));
}
Variant fYear(Interp&, ArgList& a) { return DatePartOf(a, vbrt::Year); }
Variant fMonth(Interp&, ArgList& a) { return DatePartOf(a, vbrt::Month); }
Variant fDay(Interp&, ArgList& a) { return DatePartOf(a, vbrt::Day); }
Variant fHour(Interp&, ArgList& a) { return DatePartOf(a, vbrt::Hour); }
Variant fMinute(Interp&, ArgList& a) { return DatePartOf(a, vbrt::Minute); }
Variant fSecond(Interp&, ArgList& a) { return DatePartOf(a, vbrt::Second); }
Variant fWeekday(Interp&, ArgList& a) {
    // The first day is checked (94, 13, 5) also for a Null date.
    if (a.size() > 1 && a[1]->IsNull()) Raise(94);
    int32_t first = LngOr(a, 1, vbrt::vbSunday);
    // 0 stands for the system setting and 1 to 7 for Sunday to Saturday, as in the constants at
    // the end.
    if (first < 0 || first > 7) Raise(5);
    if (a[0]->IsNull()) return Variant::Null();
    return Variant::Integer(static_cast<int16_t>(vbrt::Weekday(DateArg(a, 0), first)));
}
Variant fWeekdayName(Interp&, ArgList& a) {
    bool abbr = Has(a, 1) ? ToBool(V(a, 1)) : false;
    return S(vbrt::WeekdayName(Lng(a, 0), abbr, LngOr(a, 2, vbrt::vbSunday)));
}
Variant fMonthName(Interp&, ArgList& a) {
    bool abbr = Has(a, 1) ? ToBool(V(a, 1)) : false;
    return S(vbrt::MonthName(Lng(a, 0), abbr));
}
Variant fDateSerial(Interp&, ArgList& a) { return Variant::Date(vbrt::DateSerial(Lng(a, 0), Lng(a, 1), Lng(a, 2))); }
Variant fTimeSerial(Interp&, ArgList& a) { return Variant::Date(vbrt::TimeSerial(Lng(a, 0), Lng(a, 1), Lng(a, 2))); }
Variant fDateValue(Interp&, ArgList& a) {
    const Variant& v = V(a, 0);
    // Text is parsed with the current year at hand, as in CDate, while other values are first
    // converted to a date and then reduced to its day. TimeValue does the same for the time.
    if (v.IsString()) return Variant::Date(vbrt::DateValue(v.str(), hvbase::VbDateToParts(NowValue()).year));
    return Variant::Date(vbrt::DateValueOf(ToDate(v)));
}
Variant fTimeValue(Interp&, ArgList& a) {
    const Variant& v = V(a, 0);
    if (v.IsString()) return Variant::Date(vbrt::TimeValue(v.str(), hvbase::VbDateToParts(NowValue()).year));
    return Variant::Date(vbrt::TimeValueOf(ToDate(v)));
}
Variant fDateAdd(Interp&, ArgList& a) {
    // Only a Null date gives Null; a Null interval or number goes on to its conversion.
    if (a[2]->IsNull()) return Variant::Null();
    return Variant::Date(vbrt::DateAdd(Str(a, 0), Dbl(a, 1), DateArg(a, 2)));
}
Variant fDateDiff(Interp&, ArgList& a) {
    if (AnyNull(a, 3)) return Variant::Null();
    int64_t r = vbrt::DateDiff(Str(a, 0), DateArg(a, 1), DateArg(a, 2), LngOr(a, 3, vbrt::vbSunday),
                               LngOr(a, 4, vbrt::vbFirstJan1));
    // The difference is counted in 64 bits, since seconds between distant dates exceed a Long: a
    // hundred years are over 3.1 billion seconds. Such a result is returned as a Double.
    if (r >= INT32_MIN && r <= INT32_MAX) return Variant::Long(static_cast<int32_t>(r));
    return Variant::Double(static_cast<double>(r));
}
Variant fDatePart(Interp&, ArgList& a) {
    if (AnyNull(a, 2)) return Variant::Null();
    return Variant::Integer(static_cast<int16_t>(
        vbrt::DatePart(Str(a, 0), DateArg(a, 1), LngOr(a, 2, vbrt::vbSunday), LngOr(a, 3, vbrt::vbFirstJan1))));
}

// ---- arrays

Variant fArray(Interp&, ArgList& a) {
    auto arr = NewList(a.size());
    // Each element takes the argument as it was passed, so an object is stored as the object and
    // not as its default value.
    for (size_t i = 0; i < a.size(); ++i) arr->data[i] = *a[i];
    return Variant::MakeArray(arr);
}
Variant Bound(ArgList& a, bool upper) {
    if (!a[0]->IsArray()) Raise(13);
    const Array& arr = *a[0]->array();
    int32_t dim = LngOr(a, 1, 1);
    // Dimensions are counted from 1. An array without dimensions has no entry in count, so even
    // the default of 1 raises 9, subscript out of range.
    if (dim < 1 || static_cast<size_t>(dim) > arr.count.size()) Raise(9);
    int32_t lb = arr.lbound[static_cast<size_t>(dim - 1)];
    // The upper bound is worked out from the lower bound and the count: from 0 with 3 elements it
    // is 2. A list with no elements, such as Array() gives, has the upper bound -1.
    return Variant::Long(upper ? lb + arr.count[static_cast<size_t>(dim - 1)] - 1 : lb);
}
Variant fLBound(Interp&, ArgList& a) { return Bound(a, false); }
Variant fUBound(Interp&, ArgList& a) { return Bound(a, true); }

// ---- the script itself

Variant fEval(Interp& in, ArgList& a) { return in.EvalHere(Str(a, 0)); }
Variant fExecute(Interp& in, ArgList& a) {
    in.ExecuteHere(Str(a, 0));
    return {};
}
Variant fExecuteGlobal(Interp& in, ArgList& a) {
    in.RunGlobal(Str(a, 0));
    return {};
}
Variant fCreateObject(Interp& in, ArgList& a) {
    std::string progId = Str(a, 0);
    // Tested before any factory is asked, so in the safe subset no object is created. It raises
    // the same error 429, with the same text, as a class that is not found.
    if (in.safeSubset) throw ScriptError(429, ErrorText(429) + ": '" + progId + "'");
    // A host's own factory decides (and may ask for registered classes);
    // without one, the classes that libraries registered are served.
    Ref<Object> o = in.createObject ? in.createObject(progId) : CreateRegisteredObject(progId);
    if (!o) throw ScriptError(429, ErrorText(429) + ": '" + progId + "'");
    return Variant::Obj(o);
}
Variant fGetObject(Interp& in, ArgList& a) {
    std::string path = Has(a, 0) ? std::string(Str(a, 0)) : "";
    std::string progId = Has(a, 1) ? std::string(Str(a, 1)) : "";
    // There is no fallback as in CreateObject: without a host's getObject the call fails. The
    // error names the class and not the path.
    if (in.safeSubset || !in.getObject) throw ScriptError(429, ErrorText(429) + ": '" + progId + "'");
    Ref<Object> o = in.getObject(path, progId);
    if (!o) throw ScriptError(429, ErrorText(429) + ": '" + progId + "'");
    return Variant::Obj(o);
}
Variant fScriptEngine(Interp&, ArgList&) { return S("VBScript"); }

// The locale is fixed (English - United States); SetLocale answers the one
// in force and keeps it.
constexpr int32_t kLocale = 1033;
Variant fGetLocale(Interp&, ArgList&) { return Variant::Long(kLocale); }
Variant fSetLocale(Interp&, ArgList&) { return Variant::Long(kLocale); }

// Escape: every character but letters, digits and @*_+-./ as %XX.
Variant fEscape(Interp&, ArgList& a) {
    if (a[0]->IsNull()) return Variant::Null();
    static const char kHex[] = "0123456789ABCDEF";
    std::string in = Str(a, 0), out;
    // The characters are taken as unsigned, because isalnum needs a value in that range and the
    // shift by 4 must give an index from 0 to 15. A space, code 32, becomes "%20".
    for (unsigned char c : in) {
        if (std::isalnum(c) || std::strchr("@*_+-./", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return S(std::move(out));
}
// Returns -1 for a character that is no hex digit, which the callers use as their test.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Unescape: %XX and %uXXXX back to characters (one past the 8-bit range
// becomes '?'); anything else stays as it is.
Variant fUnescape(Interp&, ArgList& a) {
    if (a[0]->IsNull()) return Variant::Null();
    std::string in = Str(a, 0), out;
    for (size_t i = 0; i < in.size(); ++i) {
        // The last of the four digits is at i + 5, which must still lie inside the text; a shorter
        // tail is left as it stands.
        if (in[i] == '%' && i + 5 < in.size() + 0 && (in[i + 1] == 'u' || in[i + 1] == 'U')) {
            int v = 0;
            bool ok = true;
            for (size_t k = 2; k < 6; ++k) {
                int d = HexDigit(in[i + k]);
                if (d < 0) ok = false;
                v = v * 16 + (d < 0 ? 0 : d);
            }
            // With a bad digit nothing is consumed and the code falls through to the next test,
            // which fails too since "u" is no hex digit, so the percent sign is copied as it is.
            if (ok) {
                out += v < 256 ? static_cast<char>(v) : '?';
                // The loop adds one more, so the six characters of the sequence are passed in all.
                // "%u0041" gives v = 65 and so "A".
                i += 5;
                continue;
            }
        }
        if (in[i] == '%' && i + 2 < in.size() && HexDigit(in[i + 1]) >= 0 && HexDigit(in[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(in[i + 1]) * 16 + HexDigit(in[i + 2]));
            i += 2;
            continue;
        }
        out += in[i];
    }
    return S(std::move(out));
}

// GetRef: a procedure as an object; calling its default member calls it.
class ProcRef : public Object {
public:
    // Keeps the procedure's name and not the procedure, so a call finds whatever the interpreter
    // has under that name at that time. The name must already be in lower case, as fGetRef passes
    // it.
    ProcRef(Interp& in, std::string lower) : in_(in), alive_(in.life), lower_(std::move(lower)) {}
    std::string TypeName() const override { return "Object"; }
    Variant Invoke(const MemberName& name, InvokeKind kind, ArgList& args) override {
        // The default member is the one with the empty name. A named member or an assignment is
        // refused with 438, object doesn't support this property or method.
        if (!name.lower.empty() || kind == InvokeKind::Let || kind == InvokeKind::Set) Raise(438);
        // The order matters: in_ is a plain reference that may outlive its interpreter, so the
        // life token has to be tested before in_ is touched. The procedure is looked up again on
        // each call.
        if (alive_.expired() || !in_.HasProc(lower_)) Raise(5);
        return in_.CallGlobalProcHere(lower_, args);
    }

private:
    Interp& in_;
    // A weak pointer, so that holding a procedure reference does not keep the interpreter's life
    // token alive.
    std::weak_ptr<int> alive_;
    std::string lower_;
};
Variant fGetRef(Interp& in, ArgList& a) {
    std::string lower = text::Lower(Str(a, 0));
    // An unknown name fails here, when the reference is made, and not only at the first call.
    if (!in.HasProc(lower)) Raise(5);
    return Variant::Obj(Ref<Object>(new ProcRef(in, lower)));
}

// The byte functions: the text is 8-bit, one byte a character.
Variant fLenB(Interp&, ArgList& a) {
    if (a[0]->IsNull()) return Variant::Null();
    return Variant::Long(static_cast<int32_t>(Str(a, 0).view().size()));
}
Variant fAscB(Interp&, ArgList& a) {
    std::string s = Str(a, 0);
    if (s.empty()) Raise(5);
    // Goes through unsigned char so that bytes above 127 stay positive: 200 is returned as 200 and
    // not as -56.
    return Variant::Integer(static_cast<unsigned char>(s[0]));
}
Variant fChrB(Interp&, ArgList& a) {
    int32_t n = Lng(a, 0);
    if (n < 0 || n > 255) Raise(5);
    return S(std::string(1, static_cast<char>(n)));
}
Variant fInStrB(Interp& in, ArgList& a) { return fInStr(in, a); }
Variant fMajor(Interp&, ArgList&) { return Variant::Long(5); }
Variant fMinor(Interp&, ArgList&) { return Variant::Long(8); }
Variant fBuild(Interp&, ArgList&) { return Variant::Long(1); }
Variant fRGB(Interp&, ArgList& a) {
    auto c = [&](size_t i) {
        int32_t n = Lng(a, i);
        if (n < 0) Raise(5);
        // Parts above 255 count as 255, which also keeps one part from spilling into the bits of
        // the next.
        return std::min(n, 255);
    };
    // Red is the lowest byte: RGB(1, 2, 3) is 1 + 512 + 196608 = 197121. The largest result,
    // FFFFFF in hex, fits a Long.
    return Variant::Long(c(0) | c(1) << 8 | c(2) << 16);
}

// Each row gives the name, the least and the most arguments, the function and, for some, a flag.
// The functions read arguments below the least count without asking Has, so a lower minimum needs
// a test added in the function. Where a name has two rows, the later one counts, since FindBuiltin
// fills its map in this order.
const Builtin kBuiltins[] = {
    {"CBool", 1, 1, fCBool},
    {"CByte", 1, 1, fCByte},
    {"CCur", 1, 1, fCCur},
    {"CDate", 1, 1, fCDate},
    {"CDbl", 1, 1, fCDbl},
    {"CInt", 1, 1, fCInt},
    {"CLng", 1, 1, fCLng},
    {"CSng", 1, 1, fCSng},
    {"CStr", 1, 1, fCStr},
    {"IsArray", 1, 1, fIsArray},
    {"IsDate", 1, 1, fIsDate},
    {"IsEmpty", 1, 1, fIsEmpty},
    {"IsNull", 1, 1, fIsNull},
    {"IsNumeric", 1, 1, fIsNumeric},
    {"IsObject", 1, 1, fIsObject},
    {"TypeName", 1, 1, fTypeName},
    {"VarType", 1, 1, fVarType},
    {"Len", 1, 1, fLen},
    {"Left", 2, 2, fLeft},
    {"Right", 2, 2, fRight},
    {"Mid", 2, 3, fMid},
    {"InStr", 2, 4, fInStr},
    {"InStrRev", 2, 4, fInStrRev},
    {"LCase", 1, 1, fLCase},
    {"UCase", 1, 1, fUCase},
    {"Trim", 1, 1, fTrim},
    {"LTrim", 1, 1, fLTrim},
    {"RTrim", 1, 1, fRTrim},
    {"Replace", 3, 6, fReplace},
    {"Space", 1, 1, fSpace},
    {"String", 2, 2, fString},
    {"StrReverse", 1, 1, fStrReverse},
    {"StrComp", 2, 3, fStrComp},
    {"Asc", 1, 1, fAsc},
    {"AscB", 1, 1, fAsc},
    {"AscW", 1, 1, fAsc},
    {"Chr", 1, 1, fChr},
    {"ChrB", 1, 1, fChr},
    {"ChrW", 1, 1, fChr},
    {"Hex", 1, 1, fHex},
    {"Oct", 1, 1, fOct},
    {"Split", 1, 4, fSplit},
    {"Join", 1, 2, fJoin},
    {"Filter", 2, 4, fFilter},
    {"FormatNumber", 1, 5, fFormatNumber},
    {"FormatPercent", 1, 5, fFormatPercent},
    {"FormatCurrency", 1, 5, fFormatCurrency},
    {"FormatDateTime", 1, 2, fFormatDateTime},
    {"Abs", 1, 1, fAbs},
    {"Sgn", 1, 1, fSgn},
    {"Int", 1, 1, fInt},
    {"Fix", 1, 1, fFix},
    {"Round", 1, 2, fRound},
    {"Sqr", 1, 1, fSqr},
    {"Exp", 1, 1, fExp},
    {"Log", 1, 1, fLog},
    {"Sin", 1, 1, fSin},
    {"Cos", 1, 1, fCos},
    {"Tan", 1, 1, fTan},
    {"Atn", 1, 1, fAtn},
    {"Rnd", 0, 1, fRnd},
    {"Randomize", 0, 1, fRandomize, Builtin::kStatement},
    {"Now", 0, 0, fNow},
    {"Date", 0, 0, fDate},
    {"Time", 0, 0, fTime},
    {"Timer", 0, 0, fTimer},
    {"Year", 1, 1, fYear},
    {"Month", 1, 1, fMonth},
    {"Day", 1, 1, fDay},
    {"Hour", 1, 1, fHour},
    {"Minute", 1, 1, fMinute},
    {"Second", 1, 1, fSecond},
    {"Weekday", 1, 2, fWeekday},
    {"WeekdayName", 1, 3, fWeekdayName},
    {"MonthName", 1, 2, fMonthName},
    {"DateSerial", 3, 3, fDateSerial},
    {"TimeSerial", 3, 3, fTimeSerial},
    {"DateValue", 1, 1, fDateValue},
    {"TimeValue", 1, 1, fTimeValue},
    {"DateAdd", 3, 3, fDateAdd},
    {"DateDiff", 3, 5, fDateDiff},
    {"DatePart", 2, 4, fDatePart},
    {"Array", 0, 1000, fArray},
    {"LBound", 1, 2, fLBound, Builtin::kUnnamedCount},
    {"UBound", 1, 2, fUBound, Builtin::kUnnamedCount},
    {"Eval", 1, 1, fEval},
    {"Execute", 1, 1, fExecute},
    {"ExecuteGlobal", 1, 1, fExecuteGlobal},
    {"CreateObject", 1, 2, fCreateObject},
    {"GetObject", 0, 2, fGetObject},
    {"ScriptEngine", 0, 0, fScriptEngine},
    {"ScriptEngineMajorVersion", 0, 0, fMajor},
    {"ScriptEngineMinorVersion", 0, 0, fMinor},
    {"ScriptEngineBuildVersion", 0, 0, fBuild},
    {"RGB", 3, 3, fRGB},
    {"GetLocale", 0, 0, fGetLocale},
    {"SetLocale", 0, 1, fSetLocale},
    {"Escape", 1, 1, fEscape},
    {"Unescape", 1, 1, fUnescape},
    {"GetRef", 1, 1, fGetRef},
    {"LenB", 1, 1, fLenB},
    {"LeftB", 2, 2, fLeft},
    {"RightB", 2, 2, fRight},
    {"MidB", 2, 3, fMid},
    {"InStrB", 2, 4, fInStrB},
    {"AscB", 1, 1, fAscB},
    {"ChrB", 1, 1, fChrB},
};

} // namespace

// Expects the name already in lower case, and returns null for a name that is no built-in. The map
// is built at the first call, which C++ makes thread-safe, and the pointers lead into the constant
// table, so they stay valid while the program runs.
const Builtin* FindBuiltin(const std::string& lower) {
    static const std::unordered_map<std::string, const Builtin*> map = [] {
        std::unordered_map<std::string, const Builtin*> m;
        for (const Builtin& b : kBuiltins) m[text::Lower(b.name)] = &b;
        return m;
    }();
    auto it = map.find(lower);
    return it == map.end() ? nullptr : it->second;
}

// Works like FindBuiltin: a lower-case name in, null for an unknown one. The pointer leads into a
// map that is not changed after it is built, so it may be kept.
const Variant* FindConstant(const std::string& lower) {
    static const std::unordered_map<std::string, Variant> map = [] {
        std::unordered_map<std::string, Variant> m;
        // Casts to 16 bits, so only values up to 32767 may be added with it; larger ones need l,
        // which makes a Long. The choice also decides what VarType reports for the constant.
        auto i = [&](const char* n, int v) { m[text::Lower(n)] = Variant::Integer(static_cast<int16_t>(v)); };
        auto l = [&](const char* n, int32_t v) { m[text::Lower(n)] = Variant::Long(v); };
        auto s = [&](const char* n, std::string v) { m[text::Lower(n)] = Variant::String(std::move(v)); };
        s("vbCr", "\r");
        s("vbLf", "\n");
        s("vbCrLf", "\r\n");
        s("vbNewLine", "\r\n");
        s("vbTab", "\t");
        s("vbNullString", "");
        // Built with an explicit length, because a literal passed as a C string would end at the
        // zero byte and leave an empty text.
        s("vbNullChar", std::string(1, '\0'));
        s("vbFormFeed", "\f");
        s("vbVerticalTab", "\v");
        s("vbBack", "\b");
        i("vbTrue", -1);
        i("vbFalse", 0);
        i("vbUseDefault", -2);
        i("vbBinaryCompare", 0);
        i("vbTextCompare", 1);
        i("vbDatabaseCompare", 2);
        i("vbUseSystemDayOfWeek", 0);
        i("vbSunday", 1);
        i("vbMonday", 2);
        i("vbTuesday", 3);
        i("vbWednesday", 4);
        i("vbThursday", 5);
        i("vbFriday", 6);
        i("vbSaturday", 7);
        i("vbUseSystem", 0);
        i("vbFirstJan1", 1);
        i("vbFirstFourDays", 2);
        i("vbFirstFullWeek", 3);
        i("vbGeneralDate", 0);
        i("vbLongDate", 1);
        i("vbShortDate", 2);
        i("vbLongTime", 3);
        i("vbShortTime", 4);
        i("vbEmpty", 0);
        i("vbNull", 1);
        i("vbInteger", 2);
        i("vbLong", 3);
        i("vbSingle", 4);
        i("vbDouble", 5);
        i("vbCurrency", 6);
        i("vbDate", 7);
        i("vbString", 8);
        i("vbObject", 9);
        i("vbError", 10);
        i("vbBoolean", 11);
        i("vbVariant", 12);
        i("vbDataObject", 13);
        i("vbDecimal", 14);
        i("vbByte", 17);
        i("vbArray", 8192);
        i("vbOKOnly", 0);
        i("vbOKCancel", 1);
        i("vbAbortRetryIgnore", 2);
        i("vbYesNoCancel", 3);
        i("vbYesNo", 4);
        i("vbRetryCancel", 5);
        i("vbCritical", 16);
        i("vbQuestion", 32);
        i("vbExclamation", 48);
        i("vbInformation", 64);
        i("vbDefaultButton1", 0);
        i("vbDefaultButton2", 256);
        i("vbDefaultButton3", 512);
        i("vbDefaultButton4", 768);
        l("vbMsgBoxHelpButton", 16384);
        l("vbMsgBoxSetForeground", 65536);
        l("vbMsgBoxRight", 524288);
        l("vbMsgBoxRtlReading", 1048576);
        i("vbApplicationModal", 0);
        i("vbSystemModal", 4096);
        i("vbOK", 1);
        i("vbCancel", 2);
        i("vbAbort", 3);
        i("vbRetry", 4);
        i("vbIgnore", 5);
        i("vbYes", 6);
        i("vbNo", 7);
        // The value has its top bit set and does not fit a positive Long, so it is written as
        // unsigned and becomes -2147221504.
        l("vbObjectError", static_cast<int32_t>(0x80040000u));
        l("vbBlack", 0);
        // The colours have red in the lowest byte, in the same order that RGB puts its parts
        // together, so vbRed equals RGB(255, 0, 0).
        l("vbRed", 0xFF);
        l("vbGreen", 0xFF00);
        l("vbYellow", 0xFFFF);
        l("vbBlue", 0xFF0000);
        l("vbMagenta", 0xFF00FF);
        l("vbCyan", 0xFFFF00);
        l("vbWhite", 0xFFFFFF);
        return m;
    }();
    auto it = map.find(lower);
    if (it != map.end()) return &it->second;
    return nullptr;
}

} // namespace vbscript
