// For Each in a compiled body (CodeOp::ForEachInit, ForEachNext,
// ForEachEnd): the collection evaluated once as the loop begins, then the
// variable found, as the tree's loop does; an array's elements gone over
// where they are (the array held, so that a store into the variable's array
// copies it first, and locked against ReDim and Erase), an object's as it
// enumerates them (a dictionary its keys, as they are when the loop begins).
#include <utility>

#include "Code.h"

namespace vbscript {

namespace {

// The loop begun: its elements and variable in its state; on to its
// ForEachNext. Nothing is kept where it raises (451 for a value that is no
// array nor object, 91 for Nothing, 1040 where the variable is none).
size_t EachBegin(CodeRunner& r, const CodeOp& op) {
    const CodeExpr& g = *op.px;
    Variant t;
    const Variant& value = g.fn(r, g, t);
    Variant group = &value == &t ? std::move(t) : value;
    Variant* v = static_cast<ForEachStmt&>(*op.stmt).var->Address(RunnerInterp(r), nullptr);
    if (!v) Raise(1040);
    LoopState& s = RunnerLoops(r)[op.loop];
    if (group.IsArray()) {
        ++group.array()->locks;
        s.end = std::move(group);
        s.locked = true;
    } else {
        if (!group.IsObject()) Raise(451);
        if (!group.object()) Raise(91);
        Ref<Array> items(new Array);
        group.object()->Enumerate(items->data);
        s.end = Variant::MakeArray(std::move(items));
        s.inc = std::move(group);
        s.locked = false;
    }
    s.var = v;
    s.st = 0;
    return static_cast<size_t>(op.alt);
}

// The next element assigned: on into the body; past the last (or with
// none) the variable is Empty and the loop goes on to its end.
size_t EachNext(CodeRunner& r, const CodeOp& op, size_t pc) {
    LoopState& s = RunnerLoops(r)[op.loop];
    const std::vector<Variant>& data = s.end.array()->data;
    if (static_cast<size_t>(s.st) < data.size()) {
        *s.var = data[static_cast<size_t>(s.st++)];
        return static_cast<size_t>(op.target);
    }
    *s.var = Variant();
    return pc + 1;
}

// What the loop held given back, as the tree's loop gives it back: the
// array unlocked, then the elements, then the object enumerated (the state
// already clear where ending them runs code).
void EachEnd(LoopState& s) {
    Variant elements = std::move(s.end);
    Variant object = std::move(s.inc);
    s.var = nullptr;
    if (s.locked) {
        s.locked = false;
        --elements.array()->locks;
    }
    elements = Variant();
}

} // namespace

size_t RunEach(CodeRunner& r, const CodeOp& op, size_t pc) {
    switch (op.kind) {
    case CodeOp::ForEachInit: return EachBegin(r, op);
    case CodeOp::ForEachNext: return EachNext(r, op, pc);
    default: EachEnd(RunnerLoops(r)[op.loop]); return pc + 1;
    }
}

void EndEachLoops(LoopState* loops, int32_t count) {
    // (a For loop's end is a number, a For Each's an array while it runs)
    for (int32_t i = 0; i < count; ++i)
        if (loops[i].end.IsArray()) EachEnd(loops[i]);
}

} // namespace vbscript
