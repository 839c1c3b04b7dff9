// The script's own objects: arrays, the Err object and instances of script
// classes.
#include <cstdint>
#include <string>

#include "Interp.h"

namespace vbscript {

// ------------------------------------------------------------ arrays

Ref<Array> NewArray(const std::vector<int32_t>& upper, bool fixed) {
    Ref<Array> a(new Array);
    a->fixed = fixed;
    // At most this many elements in all; each dimension is checked before it
    // is multiplied in, so neither the count nor the total can overflow.
    constexpr int64_t kMaxElements = 50'000'000;
    int64_t total = 1;
    for (int32_t u : upper) {
        if (u < -1) Raise(9);
        int64_t n = static_cast<int64_t>(u) + 1;
        if (n > kMaxElements) Raise(7);
        total *= n;
        if (total > kMaxElements) Raise(7);
        a->lbound.push_back(0);
        a->count.push_back(static_cast<int32_t>(n));
    }
    if (upper.empty()) total = 0;
    a->data.resize(static_cast<size_t>(total));
    a->Shaped();
    return a;
}

std::vector<int32_t> Indexes(ArgList& args, size_t count) {
    std::vector<int32_t> idx(count);
    for (size_t i = 0; i < count; ++i) idx[i] = ToLong(*args[i]);
    return idx;
}

Variant& ElementOf(Array& a, ArgList& idx, size_t count) {
    if (count == 1 && a.count.size() == 1) {
        int32_t i = ToLong(*idx[0]);
        if (i < 0 || i >= a.count[0]) Raise(9);
        return a.data[static_cast<size_t>(i)];
    }
    return a.data[a.Offset(Indexes(idx, count))];
}

// ------------------------------------------------------------ Err

namespace {

// The run-time error an HRESULT stands for: the code of a run-time error
// HRESULT (0x800A....), or the error of a system or automation HRESULT that
// the language reports as its own (the system's error codes, 0x8007....,
// those of its errors that the language has); any other number stays as it is.
int32_t ErrorOfHresult(int32_t n) {
    auto h = static_cast<uint32_t>(n);
    if ((h & 0xFFFF0000u) == 0x800A0000u) return static_cast<int32_t>(h & 0xFFFF);
    struct Map {
        uint32_t hresult;
        int32_t error;
    };
    static constexpr Map kMap[] = {
        {0x80004001u, 445}, // not implemented
        {0x80004002u, 430}, // no such interface
        {0x80020003u, 438}, // member not found
        {0x80020004u, 448}, // parameter not found
        {0x80020005u, 13}, // type mismatch
        {0x80020006u, 438}, // unknown name
        {0x80020007u, 446}, // no named arguments
        {0x8002000Au, 6}, // overflow
        {0x8002000Bu, 9}, // bad index
        {0x8002000Du, 10}, // array locked
        {0x8002000Eu, 450}, // bad parameter count
        {0x8002000Fu, 449}, // parameter not optional
        {0x80020011u, 451}, // not a collection
        {0x80020012u, 11}, // division by zero
        {0x80030002u, 53}, // storage: file not found
        {0x80030003u, 76}, // storage: path not found
        {0x80030004u, 67}, // storage: too many open files
        {0x80030005u, 70}, // storage: access denied
        {0x80030008u, 7}, // storage: insufficient memory
        {0x80030050u, 58}, // storage: file already exists
        {0x80030070u, 61}, // storage: medium full
        {0x80040154u, 429}, // class not registered
        {0x800401F3u, 429}, // invalid class string
        {0x80070002u, 53}, // file not found
        {0x80070003u, 76}, // path not found
        {0x80070004u, 67}, // too many open files
        {0x80070005u, 70}, // access denied
        {0x80070008u, 7}, // not enough memory
        {0x8007000Eu, 7}, // out of memory
        {0x80070015u, 71}, // device not ready
        {0x80070050u, 58}, // file exists
        {0x80070057u, 5}, // invalid argument
        {0x80070070u, 61}, // disk full
    };
    for (const Map& m : kMap)
        if (m.hresult == h) return m.error;
    return n;
}

} // namespace

void ErrObject::Set(const ScriptError& e) {
    number = e.number;
    description = e.description;
    source = e.source.empty() ? "VBScript runtime error" : e.source;
    if (!e.keepHelp) {
        helpFile.clear();
        helpContext = 0;
    }
    line = e.line;
    column = e.column;
}

void ErrObject::Clear() {
    number = 0;
    description.clear();
    source.clear();
    helpFile.clear();
    helpContext = 0;
    line = column = 0;
}

Variant ErrObject::Invoke(const MemberName& name, InvokeKind kind, ArgList& args) {
    std::string_view n = name.lower;
    bool let = kind == InvokeKind::Let;
    if (n.empty() || n == "number") {
        if (let) {
            number = ToLong(*args.back());
            if (description.empty()) description = ErrorText(number);
            return {};
        }
        return Variant::Long(number);
    }
    if (n == "description") {
        if (let) {
            description = ToString(*args.back());
            return {};
        }
        return Variant::String(description);
    }
    if (n == "source") {
        if (let) {
            source = ToString(*args.back());
            return {};
        }
        return Variant::String(source);
    }
    if (n == "helpfile") {
        if (let) {
            helpFile = ToString(*args.back());
            return {};
        }
        return Variant::String(helpFile);
    }
    if (n == "helpcontext") {
        if (let) {
            helpContext = ToLong(*args.back());
            return {};
        }
        return Variant::Long(helpContext);
    }
    if (n == "clear") {
        Clear();
        return {};
    }
    if (n == "raise") {
        if (args.empty()) Raise(450);
        // An HRESULT that stands for one of the language's errors is that error.
        int32_t num = ErrorOfHresult(ToLong(*args[0]));
        if (num == 0 || num > 65535) Raise(5);
        auto given = [&](size_t i) { return args.size() > i && !args[i]->IsEmpty() && args[i]->type() != vbError; };
        // What is not given is kept from an earlier raise that set it.
        std::string src = given(1) ? ToString(*args[1]) : source;
        std::string desc = given(2) ? ToString(*args[2]) : description;
        if (given(3)) helpFile = ToString(*args[3]);
        if (given(4)) helpContext = ToLong(*args[4]);
        if (desc.empty() || (!given(2) && number != num && desc == ErrorText(number))) desc = ErrorText(num);
        ScriptError e(num, desc, src);
        e.keepHelp = true;
        throw e;
    }
    Raise(438);
}

// ------------------------------------------------------------ classes

namespace {

// Blocks of ended instances of this thread, by their count of fields, taken
// by the next instances of as many fields (an instance made and ended in a
// loop allocates nothing); freed as the thread ends. Made at the thread's
// first instance (its thread-local part a pointer: a thread's stack holds
// its thread-local storage).
struct InstancePool {
    static constexpr size_t kFields = 16; // blocks of instances of more fields are freed
    static constexpr size_t kKeep = 32; // of each count
    void* items[kFields + 1][kKeep];
    uint32_t n[kFields + 1] = {};
    ~InstancePool() {
        for (size_t f = 0; f <= kFields; ++f)
            while (n[f] > 0) ::operator delete(items[f][--n[f]]);
    }
};
struct InstancePoolHolder {
    InstancePool* pool = nullptr;
    bool ended = false;
    ~InstancePoolHolder() {
        delete pool;
        pool = nullptr;
        ended = true;
    }
};
thread_local InstancePoolHolder tInstances;

void* InstanceBlock(size_t fields) {
    if (InstancePool* p = tInstances.pool; p && fields <= InstancePool::kFields && p->n[fields] > 0)
        return p->items[fields][--p->n[fields]];
    return ::operator new(sizeof(ClassInstance) + fields * sizeof(Variant));
}

void GiveInstanceBlock(void* block, size_t fields) {
    InstancePool* p = tInstances.pool;
    if (!p && !tInstances.ended) [[unlikely]]
        p = tInstances.pool = new InstancePool;
    if (p && fields <= InstancePool::kFields && p->n[fields] < InstancePool::kKeep) {
        p->items[fields][p->n[fields]++] = block;
        return;
    }
    ::operator delete(block);
}

} // namespace

ClassInstance* ClassInstance::Make(ClassDef* d) {
    const size_t n = d->fields.size();
    void* block = InstanceBlock(n);
    auto* store = reinterpret_cast<Variant*>(static_cast<char*>(block) + sizeof(ClassInstance));
    for (size_t i = 0; i < n; ++i) new (&store[i]) Variant();
    auto* ci = ::new (block) ClassInstance(d, store);
    if (d->arrayFields) {
        try {
            for (size_t i = 0; i < n; ++i)
                if (const FieldDef& f = d->fields[i]; f.isArray)
                    store[i] = Variant::MakeArray(NewArray(f.bounds, !f.bounds.empty()));
        } catch (...) {
            // (an array field too large: its error raised, the instance ended)
            ci->Destroy();
            throw;
        }
    }
    return ci;
}

ClassInstance::ClassInstance(ClassDef* d, Variant* store) : def(d), shared_(d->shared) {
    // An instance is of the kind of its class's shared part, which no other
    // class has while the instance holds it (a class's definition may be
    // freed by Reset while instances of it live on).
    SetMemberKind(d->shared);
    ++shared_->refs;
    if (d->term) ++shared_->in->terminable;
    fields.data_ = store;
    fields.size_ = d->fields.size();
}

ClassInstance::~ClassInstance() {
    // First to last (a Class_Terminate of an object a field held last runs
    // in that order).
    for (size_t i = 0; i < fields.size_; ++i) fields.data_[i].~Variant();
    shared_->Release();
}

void ClassInstance::Destroy() {
    const size_t n = fields.size_;
    this->~ClassInstance();
    GiveInstanceBlock(this, n);
}

void ClassInstance::OnFinalRelease() {
    if (!terminated_ && shared_->alive && def->term) {
        terminated_ = true;
        --shared_->in->terminable;
        refs_ = 1;
        try {
            ArgList none;
            shared_->in->CallProc(def->term, this, none);
        } catch (...) {
            // An error in Class_Terminate cannot reach anyone.
        }
        if (--refs_ > 0) return;
    }
    Destroy();
}

ClassSlot ClassInstance::FindSlot(const ClassDef& def, std::string_view lower) {
    ClassSlot s;
    auto fit = def.fieldIndex.find(lower);
    if (fit != def.fieldIndex.end()) {
        s.field = fit->second;
        s.fieldPublic = def.fields[static_cast<size_t>(fit->second)].isPublic;
    }
    auto mit = def.members.find(lower);
    if (mit != def.members.end()) {
        const ClassMember& m = mit->second;
        s.member = &m;
        const Proc* any = m.method ? m.method : m.get ? m.get : m.let ? m.let : m.set;
        s.memberPublic = !any || any->isPublic;
    }
    return s;
}

Variant ClassInstance::Invoke(const MemberName& name, InvokeKind kind, ArgList& args) {
    if (!shared_->alive) Raise(424);
    std::string_view lower = name.lower;
    if (lower.empty()) {
        if (def->defaultMember.empty()) Raise(438);
        lower = def->defaultMember;
    }
    return InvokeSlot(FindSlot(*def, lower), name.text, kind, args);
}

Variant ClassInstance::InvokeSlot(const ClassSlot& s, std::string_view text, InvokeKind kind, ArgList& args) {
    if (!shared_->alive) Raise(424);
    bool inside = shared_->in->frame && shared_->in->frame->me == this;
    Ref<Object> keep(this);
    if (s.field >= 0 && (inside || s.fieldPublic)) {
        Variant& f = fields[static_cast<size_t>(s.field)];
        switch (kind) {
        case InvokeKind::Get:
        case InvokeKind::Method:
            if (args.empty()) return f;
            return IndexValue(f, args, std::string(text));
        case InvokeKind::Let:
        case InvokeKind::Set: {
            Variant v = *args.back();
            if (kind == InvokeKind::Set && !v.IsObject()) Raise(424);
            if (kind == InvokeKind::Let && v.IsObject()) v = ScalarOf(v);
            if (args.size() == 1) {
                f = std::move(v);
                return {};
            }
            if (f.IsArray()) {
                ElementOf(f.mutableArray(), args, args.size() - 1) = std::move(v);
                return {};
            }
            if (f.IsObject() && f.object()) {
                return f.object()->Invoke(MemberName{"", ""}, kind, args);
            }
            Raise(13);
        }
        }
    }
    if (s.member) {
        const ClassMember& m = *s.member;
        if (!inside && !s.memberPublic) Raise(438);
        switch (kind) {
        case InvokeKind::Get:
        case InvokeKind::Method:
            if (m.method) return shared_->in->CallProc(m.method, this, args);
            if (m.get) return shared_->in->CallProc(m.get, this, args);
            Raise(450);
        case InvokeKind::Let:
            if (m.let) return shared_->in->CallProc(m.let, this, args);
            Raise(450);
        case InvokeKind::Set:
            if (m.set) return shared_->in->CallProc(m.set, this, args);
            Raise(450);
        }
    }
    Raise(438);
}

// ------------------------------------------------------------ member calls

// What m names in p, found where p is of neither kind m's cache holds for
// this epoch (another class, a class defined anew, Reset); null where p's
// kind keeps none.
const MemberFound* FindMemberSlow(Interp& in, MemberExpr& m, Object* p, const void* kind) {
    if (!kind) return nullptr;
    MemberCache& c = m.cache;
    auto* ci = dynamic_cast<ClassInstance*>(p);
    // An instance left from before a Reset has no class to look in any more
    // (Invoke refuses it).
    if (ci && !ci->Alive()) return nullptr;
    MemberFound& f = c.found[c.older];
    c.older ^= 1;
    f = MemberFound{};
    if (ci && kind == ci->def->shared) {
        f.cls = ci->def;
        f.slot = ClassInstance::FindSlot(*ci->def, m.lower);
    } else {
        f.id = p->MemberId(m.lower);
    }
    f.kind = kind;
    f.epoch = in.epoch;
    return &f;
}

Variant InvokeFound(MemberExpr& m, const MemberFound& c, Object* p, InvokeKind kind, ArgList& args) {
    if (c.cls) {
        // Copied: the call may find the member again for another kind here.
        ClassSlot s = c.slot;
        return static_cast<ClassInstance*>(p)->InvokeSlot(s, m.name, kind, args);
    }
    if (c.id >= 0) return p->InvokeId(c.id, MemberName{m.name, m.lower}, kind, args);
    return p->Invoke(MemberName{m.name, m.lower}, kind, args);
}

Variant InvokeMember(Interp& in, MemberExpr& m, Object* p, InvokeKind kind, ArgList& args) {
    if (const MemberFound* c = FindMember(in, m, p)) return InvokeFound(m, *c, p, kind, args);
    return p->Invoke(MemberName{m.name, m.lower}, kind, args);
}

namespace {

using InlineBody = MemberFound::InlineBody;

bool InlineOperand(const Proc& p, const ClassDef& cls, const Expr* e, InlineBody::Operand& o);

// e as an element operand of an inline body of p in cls: a field's element
// at one index that is a field or a parameter (`slots(head)`).
bool InlineElement(const Proc& p, const ClassDef& cls, const CallExpr& e, InlineBody::Operand& o) {
    InlineBody::Operand at;
    if (e.target->kind != ExprKind::Ident || e.args.size() != 1 || !e.args[0] ||
        !InlineOperand(p, cls, e.target.get(), o) || o.from != InlineBody::Operand::Field ||
        !InlineOperand(p, cls, e.args[0].get(), at) ||
        (at.from != InlineBody::Operand::Field && at.from != InlineBody::Operand::Param))
        return false;
    o.from = InlineBody::Operand::Element;
    o.subFrom = at.from;
    o.sub = at.index;
    return true;
}

// e as an operand of an inline body of p in cls: a parameter, a field the
// name means inside the class (no local of p), a literal, or a field's
// element (InlineElement).
bool InlineOperand(const Proc& p, const ClassDef& cls, const Expr* e, InlineBody::Operand& o) {
    while (e->kind == ExprKind::Paren) e = static_cast<const ParenExpr*>(e)->inner.get();
    if (e->kind == ExprKind::Call) return InlineElement(p, cls, static_cast<const CallExpr&>(*e), o);
    if (e->kind == ExprKind::Literal) {
        // (Nothing too, which only a Set step stores: a Let or an operator
        // of it takes the call)
        o.from = InlineBody::Operand::Literal;
        o.lit = &static_cast<const LiteralExpr*>(e)->value;
        return true;
    }
    if (e->kind != ExprKind::Ident) return false;
    auto& id = static_cast<const IdentExpr&>(*e);
    if (id.owner != &p || id.isResult) return false;
    if (id.slot >= 0) {
        if (static_cast<size_t>(id.slot) >= p.params.size()) return false;
        o.from = InlineBody::Operand::Param;
        o.index = id.slot;
        return true;
    }
    auto fit = cls.fieldIndex.find(id.lower);
    if (fit == cls.fieldIndex.end()) return false;
    o.from = InlineBody::Operand::Field;
    o.index = fit->second;
    return true;
}

// Which orders of its operands (less, equal, greater: bits 0, 1, 2) make
// the comparison op true; 0 where op is no comparison.
uint8_t TruthOf(BinOp op) {
    switch (op) {
    case BinOp::Eq: return 2;
    case BinOp::Ne: return 5;
    case BinOp::Lt: return 1;
    case BinOp::Le: return 3;
    case BinOp::Gt: return 4;
    case BinOp::Ge: return 6;
    default: return 0;
    }
}

// a as a step of an inline body of p in cls: its value (result) set to an
// operand or to two operands added, subtracted, multiplied, divided by \,
// taken Mod or compared, a field set so but for a comparison, or either
// Set to an operand; false where it is no such assignment.
bool InlineStep(const Proc& p, const ClassDef& cls, const AssignStmt* a, bool result, InlineBody::Step& st) {
    st = {};
    if (!a || a->target->kind != ExprKind::Ident) return false;
    auto& t = static_cast<const IdentExpr&>(*a->target);
    if (t.owner != &p) return false;
    if (result) {
        if (!t.isResult || t.slot != p.resultSlot || p.resultSlot < 0) return false;
    } else {
        if (t.slot >= 0 || t.isResult) return false;
        auto fit = cls.fieldIndex.find(t.lower);
        if (fit == cls.fieldIndex.end()) return false;
        st.field = fit->second;
    }
    const Expr* v = a->value.get();
    while (v->kind == ExprKind::Paren) v = static_cast<const ParenExpr*>(v)->inner.get();
    if (auto* bin = dynamic_cast<const BinaryExpr*>(v)) {
        // (a comparison only as a value: a store of one takes the call)
        st.truth = result ? TruthOf(bin->op) : 0;
        if (a->isSet ||
            (bin->op != BinOp::Add && bin->op != BinOp::Sub && bin->op != BinOp::Mul && bin->op != BinOp::IntDiv &&
             bin->op != BinOp::Mod && !st.truth))
            return false;
        if (!InlineOperand(p, cls, bin->l.get(), st.a) || !InlineOperand(p, cls, bin->r.get(), st.b)) return false;
        st.binary = true;
        st.op = static_cast<uint8_t>(bin->op);
        return true;
    }
    return InlineOperand(p, cls, v, st.a);
}

// p's body where a call site computes it in place: one assignment of its
// value, or up to kSteps assignments of fields (InlineStep each; a Set of
// a field's element only alone).
InlineBody FindInlineBody(const Proc& p, const ClassDef& cls) {
    InlineBody b;
    const size_t n = p.body.size();
    if (n == 0 || n > InlineBody::kSteps || p.params.size() > 4) return b;
    auto assign = [&](size_t i) { return dynamic_cast<const AssignStmt*>(p.body[i].get()); };
    // (an element operand only in a Set, whose call sites read it so)
    auto element = [](const InlineBody::Step& st) {
        return st.a.from == InlineBody::Operand::Element || st.b.from == InlineBody::Operand::Element;
    };
    bool set = assign(0) && assign(0)->isSet;
    if (n == 1 && InlineStep(p, cls, assign(0), true, b.steps[0]) && (set || !element(b.steps[0]))) {
        b.kind = set ? InlineBody::SetValue : InlineBody::Value;
        b.count = 1;
        return b;
    }
    for (size_t i = 0; i < n; ++i) {
        InlineBody::Step& st = b.steps[i];
        if (!InlineStep(p, cls, assign(i), false, st) || ((n > 1 || !set) && element(st))) return InlineBody{};
        st.set = n > 1 && assign(i)->isSet;
        // (the last step before this one that stores field)
        auto from = [&](int field) -> int8_t {
            for (size_t j = i; j-- > 0;)
                if (b.steps[j].field == field) return static_cast<int8_t>(j);
            return -1;
        };
        st.storedBy = from(st.field);
        if (st.a.from == InlineBody::Operand::Field) st.a.storedBy = from(st.a.index);
        if (st.binary && st.b.from == InlineBody::Operand::Field) st.b.storedBy = from(st.b.index);
    }
    if (n > 1) set = false;
    b.kind = set ? InlineBody::SetStore : InlineBody::Store;
    b.count = static_cast<uint8_t>(n);
    return b;
}

} // namespace

void FindInlined(const MemberFound& c, const Proc* p) {
    auto& f = const_cast<MemberFound&>(c);
    f.inlineOf = p;
    f.inlined = p && c.cls ? FindInlineBody(*p, *c.cls) : InlineBody{};
}

Proc* DirectMember(Interp& in, MemberExpr& m, Object* p) {
    const MemberFound* c = FindMember(in, m, p);
    return c ? DirectFound(in, *c, p) : nullptr;
}

} // namespace vbscript
