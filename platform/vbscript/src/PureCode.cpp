// Bodies a call may run without a frame of its own (Code.h: ProcCode::pure).
#include "Code.h"

namespace vbscript {

namespace {

// Whether x reads only slots and literal numbers through number paths,
// which run no code and raise nothing.
bool NumberTree(const CodeExpr& x) {
    switch (x.kind) {
    case CodeExpr::Slot: return true;
    case CodeExpr::Lit: return x.it != 0;
    case CodeExpr::Bin: return x.pa && x.pb && NumberTree(*x.pa) && NumberTree(*x.pb);
    default: return false;
    }
}

// Whether evaluating x (an argument) reads variables and literals only and
// changes none: evaluated twice, it gives the same value or raises the same
// error.
bool PlainTree(const CodeExpr& x) {
    switch (x.kind) {
    case CodeExpr::Slot:
    case CodeExpr::Lit: return true;
    case CodeExpr::Bin: return x.pa && x.pb && PlainTree(*x.pa) && PlainTree(*x.pb);
    case CodeExpr::Neg:
    case CodeExpr::Not: return x.pa && PlainTree(*x.pa);
    default: return false;
    }
}

} // namespace

void FindPureBody(ProcCode& code) {
    code.pure = false;
    code.pureWrites = 0;
    if (code.slots > kPureSlots || code.firstImplicit != code.slots || code.params > kPureArgs || code.loops > 0)
        return;
    uint32_t writes = 0;
    std::vector<ProcCode::PureOp> ops;
    for (const CodeOp& op : code.ops) {
        const CodeOp::Kind k = op.kind == CodeOp::Region ? op.orig : op.kind;
        ProcCode::PureOp po{k, false, op.slot, op.b, op.target, op.px};
        switch (k) {
        case CodeOp::Store:
            if (!op.px || !op.px->ifn || !NumberTree(*op.px)) return;
            writes |= uint32_t{1} << op.slot;
            break;
        case CodeOp::Copy: writes |= uint32_t{1} << op.slot; break;
        case CodeOp::JumpIfNot:
        case CodeOp::JumpIfNotCompare:
        case CodeOp::JumpIf:
            if (!op.px || !op.px->ifn || !NumberTree(*op.px)) return;
            po.jumpWhen = k == CodeOp::JumpIf;
            po.kind = CodeOp::JumpIf;
            break;
        case CodeOp::Jump:
        case CodeOp::Return: break;
        default: return;
        }
        ops.push_back(po);
    }
    code.pureOps = std::move(ops);
    code.pure = true;
    code.pureOwn = std::make_unique<Variant[]>(code.slots + 1);
    code.pureSlots = std::make_unique<Variant*[]>(code.slots + 1);
    for (size_t i = 0; i <= code.slots; ++i) code.pureSlots[i] = &code.pureOwn[i];
    code.pureWrites = writes & ((uint32_t{1} << code.params) - 1);
}

bool PureCallSite(const CodeExpr& n, const ProcCode& code) {
    if (!code.pure || static_cast<uint32_t>(n.argCount) != code.params) return false;
    for (size_t i = 0; i < static_cast<size_t>(n.argCount); ++i) {
        const CodeExpr& a = *n.argp[i];
        if (a.byRef) {
            if (a.kind != CodeExpr::Slot && a.kind != CodeExpr::Name) return false;
            // A parameter the body assigns, bound to the caller's variable:
            // the call's own way.
            if (((code.pureWrites >> i) & 1) != 0 && ((code.byVal >> i) & 1) == 0) return false;
        } else if (!PlainTree(a)) {
            return false;
        }
    }
    return true;
}

} // namespace vbscript
