// What the copy of a call's body compiled into its caller (Compile.cpp's
// InlineCall) runs besides the ops of Run.cpp: a Select whose test value is
// an object or an array, which the caller's frame cannot run as the tree
// (the copy's variables are slots of that frame the tree does not know).
#include "Code.h"

namespace vbscript {

size_t InlinedSelect(CodeRunner& r, const CodeOp& op, const ProcCode& code, const Variant& v) {
    const SelectCode& sel = code.selects[static_cast<size_t>(op.c)];
    const Variant kept = v;
    for (const CaseCode& k : sel.items) {
        Variant ta, tb;
        const Variant& a = k.pa->fn(r, *k.pa, ta);
        bool hit;
        if (k.kind == 0) {
            hit = Compare(kept, a) == 0;
        } else if (k.kind == 1) {
            const Variant lo = a;
            const Variant& hi = k.pb->fn(r, *k.pb, tb);
            const int c1 = Compare(kept, lo), c2 = Compare(kept, hi);
            hit = c1 != 2 && c2 != 2 && c1 >= 0 && c2 <= 0;
        } else {
            hit = Truthy(Binary(k.op, kept, a));
        }
        if (hit) return static_cast<size_t>(k.to);
    }
    return static_cast<size_t>(op.target);
}

} // namespace vbscript
