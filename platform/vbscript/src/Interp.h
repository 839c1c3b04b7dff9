// The interpreter: global state, frames, name resolution and calls.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Ast.h"

namespace vbscript {

using BuiltinFn = Variant (*)(Interp&, ArgList&);

struct Builtin {
    const char* name;
    int minArgs;
    int maxArgs;
    BuiltinFn fn;
    // kStatement: only a statement (Randomize), a value of it is 13;
    // kUnnamedCount: a wrong number of arguments is 450 without the name.
    enum : uint8_t { kStatement = 1, kUnnamedCount = 2 };
    uint8_t flags = 0;
};

const Builtin* FindBuiltin(const std::string& lower);
const Variant* FindConstant(const std::string& lower);

class ClassInstance;

// A stamp of bindings that hold across calls (Interp::curStamp), made anew
// when the interpreter's freeVersion has changed since.
struct FreeStamp {
    uint64_t version = 0;
    uint64_t stamp = 0;
};

struct Frame {
    // What cached name meanings are valid for: the procedure (which also
    // fixes the class of Me), the global frame itself, or null while the
    // frame has variables made by name at run time (nothing cached then).
    const void* key = nullptr;
    Proc* proc = nullptr;
    ClassInstance* me = nullptr;
    // The procedure's variables (own) and where each slot's variable is: its
    // own, or the caller's for a by-reference parameter. A few are kept in
    // the frame itself, so that a call of a small procedure does not allocate.
    // The slots from proc->firstImplicit on are the names the procedure uses
    // without declaring them: each is a variable of this call only once it
    // is made one (assigned while no other meaning exists, Execute "x = 1").
    Variant* own = nullptr;
    Variant** slots = nullptr;
    // Variables of names the procedure's own text does not use, made inside
    // Execute; null while there are none.
    std::unique_ptr<std::unordered_map<std::string, std::unique_ptr<Variant>>> implicit;
    bool resumeNext = false;
    std::vector<Variant> with;
    // The frame above this one in the interpreter's stack of frames.
    Frame* stackNext = nullptr;

    // An unused frame keeps every variable of its storage Empty and every
    // slot pointing at its own variable, so that a call sets only what it
    // binds and its end clears only what it used.
    Frame() {
        for (size_t i = 0; i < kInline; ++i) slotsInline_[i] = new (&ownInline_[i]) Variant();
        own = reinterpret_cast<Variant*>(ownInline_);
        slots = slotsInline_;
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame() {
        for (size_t i = 0; i < kInline; ++i) reinterpret_cast<Variant*>(&ownInline_[i])->~Variant();
        if (spill_)
            for (size_t i = 0; i < spill_->size; ++i) reinterpret_cast<Variant*>(&spill_->own[i])->~Variant();
    }
    // n slots, each pointing at its own Empty variable; the slots from
    // firstImplicit on not made variables yet; the parameters may be bound
    // to other variables (each slot points at its own again at End).
    // (own and slots stay where they are until a call needs more room than
    // they have: the storage of the frame itself, then storage of its own.)
    [[gnu::always_inline]] void SetSlots(size_t n, size_t firstImplicit) {
        if (n > room_) [[unlikely]]
            Grow(n);
        n_ = n;
        firstImplicit_ = firstImplicit;
    }
    // A call of p on me in this frame, which no call uses now (Interp's
    // stack of frames); End makes it unused again, as a new frame.
    [[gnu::always_inline]] void Begin(Proc* p, ClassInstance* instance, size_t n, size_t firstImplicit) {
        key = p;
        proc = p;
        me = instance;
        SetSlots(n, firstImplicit);
        if (p->bindsFields && instance) BindFields(*p, *instance);
    }
    // The slots of p's names that are fields (Proc::fieldSlots) pointed at
    // the fields of instance (their own variables stay Empty, so that End
    // ends them as any other). (Out of line, so that the paths of calls keep
    // their registers.)
    [[gnu::noinline]] void BindFields(const Proc& p, ClassInstance& instance);
    [[gnu::always_inline]] void End() {
        // The variables end first, as in the destructor (their Class_Terminate
        // calls take frames above this one); each is left Empty, and its slot
        // points at it again (a parameter's may have been bound to another
        // variable: one store for every slot costs less than keeping track of
        // which). The slots of names used without a declaration are Empty
        // and their own unless made variables (MakeLive, which marks the
        // frame: EndMarkedFrame ends them). (A With block pops its object
        // itself, so with is empty here.)
        // (arguments left loose end here as the variables they are where no
        // Class_Terminate may see the order: Loosen)
        if (marks_) [[unlikely]] {
            if (marks_ != kLoose || *terminable != 0) {
                EndMarkedFrame();
                return;
            }
            marks_ = 0;
            loose_ = 0;
        }
        EndVariables(firstImplicit_);
        resumeNext = false;
    }
    // Parameter i bound by reference to v (until End).
    [[gnu::always_inline]] void Bind(size_t i, Variant* v) { slots[i] = v; }
    // v kept apart from the frame's variables until End, which ends it after
    // them (as a call's temporaries end after its frame): an object or array
    // made for an argument. The first kHeld of them in the frame itself, any
    // more (a call of many arguments) in its spill storage.
    static constexpr size_t kHeld = 4;
    [[gnu::always_inline]] Variant* Hold(Variant&& v) {
        if (marks_ & kLoose) [[unlikely]]
            HoldLoose();
        marks_ |= kHolds;
        if (heldCount_ == kHeld) [[unlikely]]
            return HoldMore(std::move(v));
        return new (&held_[heldCount_++]) Variant(std::move(v));
    }
    // Argument i, an object or array made for a parameter by reference,
    // left in the parameter's own variable in place of being held: it ends
    // with the variables, before the ones after it, which nothing can see
    // while no Class_Terminate may run (*terminable is 0). Where one may
    // when the frame ends, End holds it after all (HoldLoose), so that it
    // ends after them as held; so does the next Hold, so that the values
    // held are in the order of their arguments.
    [[gnu::always_inline]] void Loosen(size_t i) {
        loose_ |= uint32_t{1} << i;
        marks_ |= kLoose;
    }
    // The instances that may still run a Class_Terminate (Interp::terminable).
    const size_t* terminable = nullptr;
    bool IsLive(int slot) const {
        size_t bit = static_cast<size_t>(slot) - firstImplicit_;
        if (bit < 64) return (live_ >> bit) & 1u;
        // (a field's slot, before firstImplicit_, is a variable of the call
        // once it points at its own)
        if (static_cast<size_t>(slot) < firstImplicit_) return slots[slot] == own + slot;
        return spill_ && bit - 64 < spill_->live.size() && spill_->live[bit - 64];
    }
    // Whether names of the procedure may mean variables made in this call
    // at run time: a bound meaning of them in another call may not hold.
    bool MayShadow() const { return (marks_ & kShadows) != 0; }
    void Shadow() { marks_ |= kShadows; }
    void MakeLive(int slot) {
        marks_ |= kShadows;
        if (static_cast<size_t>(slot) < firstImplicit_) {
            slots[slot] = own + slot; // a field's slot: the field's name means this variable now
            return;
        }
        size_t bit = static_cast<size_t>(slot) - firstImplicit_;
        if (bit < 64) {
            live_ |= uint64_t{1} << bit;
            return;
        }
        Spill();
        if (spill_->live.size() <= bit - 64) spill_->live.resize(bit - 64 + 1);
        spill_->live[bit - 64] = true;
    }

    // v, a text, object or array, made Empty before what it held is released
    // (a Class_Terminate the release runs sees the variable Empty); a text
    // or an object without the general assignment's checks of type.
    [[gnu::noinline]] static void EndVariable(Variant& v) {
        switch (v.type()) {
        case vbString: {
            auto* s = const_cast<StrBlock*>(v.block());
            new (&v) Variant();
            s->Release();
            return;
        }
        case vbObject: {
            Object* o = v.object();
            new (&v) Variant();
            if (o) o->Release();
            return;
        }
        default: v = Variant();
        }
    }

private:
    struct alignas(Variant) Storage {
        unsigned char bytes[sizeof(Variant)];
    };
    static constexpr size_t kInline = 8;
    size_t n_ = 0;
    size_t firstImplicit_ = 0;
    uint64_t live_ = 0; // the first 64 slots from firstImplicit_ made variables
    size_t room_ = kInline; // the variables own and slots have room for
    // What End undoes besides the variables and the parameters bound:
    // variables made by name at run time (MakeLive, Shadow: MayShadow),
    // values held (Hold), arguments left loose (Loosen).
    enum : uint8_t { kShadows = 2, kHolds = 4, kLoose = 8 };
    uint8_t marks_ = 0;
    uint8_t heldCount_ = 0;
    uint32_t loose_ = 0; // the parameters whose arguments are loose (Loosen)
    Storage held_[kHeld];
    Storage ownInline_[kInline];
    Variant* slotsInline_[kInline];
    // What a frame of many slots needs besides.
    struct SpillStore {
        std::unique_ptr<Storage[]> own;
        std::unique_ptr<Variant*[]> slots;
        std::vector<bool> live; // the implicit slots after the first 64
        size_t size = 0; // of own and slots
        std::deque<Variant> held; // the values held after the first kHeld (each where it was put)
    };
    std::unique_ptr<SpillStore> spill_;
    void Spill() {
        if (!spill_) spill_ = std::make_unique<SpillStore>();
    }
    // The loose arguments held, first to last.
    [[gnu::noinline]] void HoldLoose() {
        marks_ &= static_cast<uint8_t>(~kLoose);
        for (uint32_t m = loose_; m != 0; m &= m - 1) {
            const size_t i = static_cast<size_t>(__builtin_ctz(m));
            Bind(i, Hold(std::move(own[i])));
        }
        loose_ = 0;
    }
    [[gnu::noinline]] Variant* HoldMore(Variant&& v) {
        Spill();
        return &spill_->held.emplace_back(std::move(v));
    }
    // v ended, its slot pointing at it again.
    [[gnu::always_inline]] static void EndOne(Variant& v, Variant*& slot) {
        slot = &v;
        const VarType t = v.type();
        if (t == vbEmpty) return;
        // (the types below String are numbers, Null and dates: nothing to release)
        if (t >= vbString && (v.IsString() || v.IsObject() || v.IsArray())) [[unlikely]]
            EndVariable(v);
        else
            new (&v) Variant();
    }
    // The first n variables ended, each slot pointing at its own again.
    [[gnu::always_inline]] void EndVariables(size_t n) {
        // A frame of up to eight slots (most frames) without a loop: each
        // case ends the variable k from the end and falls through to the
        // next, so that they end first to last, as the loop ends them.
        Variant* const vars = own + n;
        Variant** const to = slots + n;
        switch (n) {
        case 8: EndOne(vars[-8], to[-8]); [[fallthrough]];
        case 7: EndOne(vars[-7], to[-7]); [[fallthrough]];
        case 6: EndOne(vars[-6], to[-6]); [[fallthrough]];
        case 5: EndOne(vars[-5], to[-5]); [[fallthrough]];
        case 4: EndOne(vars[-4], to[-4]); [[fallthrough]];
        case 3: EndOne(vars[-3], to[-3]); [[fallthrough]];
        case 2: EndOne(vars[-2], to[-2]); [[fallthrough]];
        case 1: EndOne(vars[-1], to[-1]); [[fallthrough]];
        case 0: return;
        default:
            for (size_t i = 0; i < n; ++i) EndOne(own[i], slots[i]);
        }
    }
    // End of a marked frame: all its variables, then what the marks say.
    [[gnu::noinline]] void EndMarkedFrame() {
        if (marks_ & kLoose) {
            if (*terminable != 0)
                HoldLoose();
            else
                marks_ &= static_cast<uint8_t>(~kLoose);
        }
        EndVariables((marks_ & kShadows) != 0 ? n_ : firstImplicit_);
        EndMarked();
        resumeNext = false;
    }
    void EndMarked() {
        const uint8_t marks = marks_;
        marks_ = 0;
        if (marks & kShadows) {
            implicit.reset();
            live_ = 0;
            if (spill_) spill_->live.clear();
        }
        if (marks & kHolds) {
            const size_t n = heldCount_;
            heldCount_ = 0;
            for (size_t i = 0; i < n; ++i) reinterpret_cast<Variant*>(&held_[i])->~Variant();
            if (n == kHeld && spill_)
                while (!spill_->held.empty()) spill_->held.pop_front();
        }
    }
    // Storage for n variables, each Empty, in place of the smaller one (of
    // Empty variables: no call uses the frame).
    [[gnu::noinline]] void Grow(size_t n) {
        Spill();
        for (size_t i = 0; i < spill_->size; ++i) reinterpret_cast<Variant*>(&spill_->own[i])->~Variant();
        spill_->size = 0;
        spill_->own = std::make_unique<Storage[]>(n);
        spill_->slots = std::make_unique<Variant*[]>(n);
        for (size_t i = 0; i < n; ++i) spill_->slots[i] = new (&spill_->own[i]) Variant();
        spill_->size = n;
        own = reinterpret_cast<Variant*>(spill_->own.get());
        slots = spill_->slots.get();
        room_ = n;
    }
};

// Up to N values made in place, without a heap block, and ended (in the order
// they were made) when the holder goes.
template <size_t N>
struct InPlaceVariants {
    alignas(Variant) unsigned char bytes[N * sizeof(Variant)];
    size_t made = 0;
    Variant* Add(Variant&& v) { return new (bytes + sizeof(Variant) * made++) Variant(std::move(v)); }
    ~InPlaceVariants() {
        for (size_t i = 0; i < made; ++i) reinterpret_cast<Variant*>(bytes + sizeof(Variant) * i)->~Variant();
    }
};

// Argument i of p's new frame f bound to v, the variable or value its
// expression gave (&f.own[i] where it was evaluated into the slot): by
// reference to the caller's variable unless the parameter is ByVal; objects
// and arrays made for the argument are kept in held, outside the frame, so
// that they end after its variables, as the temporaries of a call do.
template <size_t N>
[[gnu::always_inline]] inline void BindFrameArg(Frame& f, bool byVal, size_t i, Variant* v, InPlaceVariants<N>& held) {
    if (v == &f.own[i]) {
        if (f.own[i].IsObject() || f.own[i].IsArray()) {
            Variant* h = held.Add(std::move(f.own[i]));
            if (byVal)
                f.own[i] = *h;
            else
                f.Bind(i, h);
        }
    } else if (byVal || v->type() == vbError) {
        f.own[i] = *v;
    } else {
        f.Bind(i, v);
    }
}
template <size_t N>
[[gnu::always_inline]] inline void BindFrameArg(Frame& f, const Proc& p, size_t i, Variant* v,
                                                InPlaceVariants<N>& held) {
    BindFrameArg(f, p.params[i].byVal, i, v, held);
}

struct GlobalVar {
    Variant value;
    bool isConst = false;
    // A constant whose every Const gives it one literal value, set when its
    // unit was loaded, which compiled code may read as that literal
    // (Interp::FoldableConst).
    bool foldable = false;
};

class ErrObject : public Object {
public:
    std::string TypeName() const override { return "ErrObject"; }
    Variant Invoke(const MemberName& name, InvokeKind kind, ArgList& args) override;
    void Set(const ScriptError& e);
    void Clear();
    int32_t number = 0;
    std::string description, source, helpFile;
    int32_t helpContext = 0;
    int line = 0, column = 0;
};

// The fields of a script class instance, kept in the instance's own block
// after it (one allocation an instance).
class InstanceFields {
public:
    Variant& operator[](size_t i) { return data_[i]; }
    const Variant& operator[](size_t i) const { return data_[i]; }
    size_t size() const { return size_; }

private:
    friend class ClassInstance;
    Variant* data_ = nullptr;
    size_t size_ = 0;
};

// What the instances of a script class keep of it, which outlives the
// class (Reset, the interpreter ended): its name as declared, the
// interpreter that runs its code and whether it still does. Held by the
// interpreter while the class is loaded and by each instance; the last
// holder frees it.
struct ClassShared {
    std::string name;
    Interp* in;
    bool alive = true;
    int refs = 1;
    void Release() {
        if (--refs == 0) delete this;
    }
};

class ClassInstance final : public Object {
public:
    // A new instance of def, its fields (Empty, an array for a field
    // declared as one) in the same block; the caller holds it.
    static ClassInstance* Make(ClassDef* def);
    // (the block Make took, fields and all)
    static void operator delete(void* p) { ::operator delete(p); }
    ~ClassInstance() override;
    std::string TypeName() const override { return shared_->name; }
    Variant Invoke(const MemberName& name, InvokeKind kind, ArgList& args) override;
    // What a name is in def, and the call of it as Invoke makes it (text:
    // the name as written).
    static ClassSlot FindSlot(const ClassDef& def, std::string_view lower);
    Variant InvokeSlot(const ClassSlot& s, std::string_view text, InvokeKind kind, ArgList& args);
    // Whether the interpreter that made it still runs its code (not Reset).
    bool Alive() const { return shared_->alive; }
    InstanceFields fields;
    ClassDef* def;
    FreeStamp freeStamp;

protected:
    void OnFinalRelease() override;

private:
    ClassInstance(ClassDef* def, Variant* fields);
    // Ends it and gives its block back for the next instance of as many
    // fields.
    void Destroy();
    ClassShared* shared_;
    bool terminated_ = false;
};

class Interp {
public:
    Interp();
    ~Interp();
    Interp(const Interp&) = delete;
    Interp& operator=(const Interp&) = delete;

    // Host hooks. CreateObject/GetObject raise 429 when unset or in the safe subset.
    std::function<Ref<Object>(const std::string& progId)> createObject;
    std::function<Ref<Object>(const std::string& path, const std::string& progId)> getObject;
    bool safeSubset = false;
    // The seed of Rnd and Randomize, from the language's start value.
    uint32_t rndSeed = 327680;
    // The runs of a number region before it gets native code (NativeCode.h):
    // 1 at its first, 0 never; set from HV_VBSCRIPT_NATIVE where native
    // code is built.
    unsigned nativeAfter = 0;

    // Parses code and runs its top-level statements at global scope.
    void RunGlobal(std::string_view code);
    Variant EvalGlobal(std::string_view expr);
    // Execute / Eval inside the current scope.
    void ExecuteHere(std::string_view code);
    Variant EvalHere(std::string_view expr);
    void Reset();
    void AddNamedObject(const std::string& name, Ref<Object> obj);
    // A function of the host that scripts call by name (MsgBox ...).
    void AddFunction(const std::string& name, std::function<Variant(ArgList&)> fn);
    bool HasProc(const std::string& lower) const { return procs_.count(lower) != 0; }
    // The script procedure a name of a global procedure's body means, where
    // it means one (no global variable of the name), else null.
    Proc* GlobalProcNamed(const std::string& lower) {
        if (FindGlobal(lower)) return nullptr;
        auto it = procs_.find(lower);
        return it == procs_.end() ? nullptr : it->second;
    }
    // Whether a name a global procedure's body calls a built-in by means
    // the built-in (no global variable, procedure or host's function of the
    // name hides it).
    bool GlobalMeansBuiltin(const std::string& lower) {
        return !FindGlobal(lower) && procs_.count(lower) == 0 && hostFns_.count(lower) == 0;
    }
    // The procedure a function's call of its own name means in the running
    // frame: the function itself, or, in a global one, the procedure of the
    // name that ExecuteGlobal has made since.
    Proc* SelfCallee() {
        Proc* p = frame->proc;
        if (frame->me) return p;
        Proc* now = GlobalProcNamed(p->lower);
        return now ? now : p;
    }
    Variant CallGlobalProc(const std::string& lower, ArgList& args);
    // The same from inside running code (GetRef): the caller's frame stays.
    Variant CallGlobalProcHere(const std::string& lower, ArgList& args) {
        return CallProc(procs_.at(lower), nullptr, args);
    }

    // The instances whose Class_Terminate may still run: while there are
    // none, nothing that ends runs code, and no one can tell the order in
    // which values end (Frame::Loosen).
    size_t terminable = 0;
    // Runtime services for the tree.
    Frame* frame = nullptr;
    Frame global;
    uint64_t epoch = 1;
    // Changes whenever what a name means may change: with the epoch, with
    // the current frame, and when a name of a procedure becomes a variable
    // of its call. The fast path keeps the variable it read a name from for
    // as long as it stays the same.
    uint64_t bindStamp = 1;
    // The same without the frame switches, for what a name means in every
    // call of its procedure on one instance alike (a global variable, a
    // field, a procedure, a built-in): each instance, and the frames of
    // none, has a stamp of its own (FreeStamp), made anew when freeVersion
    // changed since. freeVersion changes with what changes bindStamp but the
    // frame switches, and on entering a frame whose names may mean variables
    // made in it at run time (Frame::MayShadow). The stamps have their top
    // bit set, so none equals a bindStamp, and none is made twice.
    uint64_t freeVersion = 1;
    uint64_t curStamp = 0; // the current frame's
    // The last stamp made before freeVersion became what it is: a stamp
    // above it is one of an instance (or of the frames of none) at the
    // current freeVersion.
    uint64_t freeSince = uint64_t{1} << 63;
    void NamesChanged() {
        ++bindStamp;
        NewFreeVersion();
        curStamp = FreeStampOf(frame->me);
    }
    [[gnu::always_inline]] void NewFreeVersion() {
        ++freeVersion;
        freeSince = stampSeq_;
    }
    // curStamp stays the stamp of the current frame's instance at the
    // current freeVersion.
    [[gnu::always_inline]] void SwitchFrame(Frame* f) {
        const ClassInstance* was = frame->me;
        frame = f;
        ++bindStamp;
        if (f->MayShadow()) {
            NewFreeVersion();
            curStamp = FreeStampOf(f->me);
        } else if (f->me != was) {
            curStamp = FreeStampOf(f->me);
        }
    }
    // The same for the frame of a call just bound, whose names mean no
    // variables made at run time yet (a frame ended is not MayShadow).
    [[gnu::always_inline]] void EnterFrame(Frame* f) {
        const ClassInstance* was = frame->me;
        frame = f;
        ++bindStamp;
        if (f->me != was) curStamp = FreeStampOf(f->me);
    }
    [[gnu::always_inline]] uint64_t FreeStampOf(ClassInstance* me);
    // Keeps with id the stamp its binding just resolved to k holds for:
    // curStamp where it holds in every frame of id's procedure on this
    // instance.
    // The stamp a binding of id, just resolved to kind k, is kept with:
    // curStamp where its meaning holds for every call of the procedure on
    // this instance (a global, a field, or no variable but a procedure, a
    // member of the instance's class or a built-in), else bindStamp.
    uint64_t BindingStamp(const IdentExpr& id, NameKind k) const {
        bool free = k == NameKind::Global || k == NameKind::BuiltinConst || k == NameKind::GlobalProc ||
            k == NameKind::Builtin || k == NameKind::Field || k == NameKind::Member;
        return free && frame->key && id.cacheKey == frame->key && id.cacheEpoch == epoch ? curStamp : bindStamp;
    }
    void StampFor(IdentExpr& id, NameKind k) const { id.fastStamp = BindingStamp(id, k); }
    // Whether a binding kept with stamp still holds.
    [[gnu::always_inline]] bool Holds(uint64_t stamp) const { return stamp == curStamp || stamp == bindStamp; }
    // Whether a binding of id kept with stamp, which no longer holds, was
    // made for every call of id's procedure on an instance at the current
    // freeVersion, and id's cached meaning is still the one of this frame:
    // the frame runs the same procedure on another instance (or a new call
    // of it where the frames of none run), and the binding holds here as it
    // did there once a field's variable is taken from this instance. (No
    // frame entered since the binding may have variables made by name: the
    // freeVersion would have changed.)
    [[gnu::always_inline]] bool BoundElsewhere(uint64_t stamp, const IdentExpr& id) const {
        return stamp > freeSince && frame->key && id.cacheKey == frame->key && id.cacheEpoch == epoch;
    }
    // The variable of a field id's cache means, in the current frame's instance.
    [[gnu::always_inline]] Variant* FieldVar(const IdentExpr& id) const {
        return &frame->me->fields[static_cast<size_t>(id.cacheIndex)];
    }
    [[gnu::always_inline]] bool Bound(const IdentExpr& id) const { return Holds(id.fastStamp); }
    Ref<ErrObject> err;
    Variant errVar;
    std::shared_ptr<int> life;

    Flow ExecBlock(const Block& b);
    Variant CallProc(Proc* p, ClassInstance* me, ArgList& args);
    // The same with the arguments' expressions (at most four, none an array
    // element): each is evaluated straight into the new frame's slot, or
    // its name bound there by reference.
    Variant CallProcDirect(Proc* p, ClassInstance* me, const std::vector<ExprP>& exprs);
    // p run in f, whose arguments are bound: out of stack space (28) where
    // no call has room.
    Variant RunBound(Proc* p, ClassInstance* me, Frame& f);
    // What a name means here: a procedure's own slot, or the cached meaning
    // while no declaration changed the scope.
    [[gnu::always_inline]] NameKind Resolve(IdentExpr& id) {
        Frame* fr = frame;
        if (fr->proc == id.owner && fr->proc) {
            if (id.slot >= 0) return NameKind::Local;
            if (id.implicitSlot >= 0 && fr->IsLive(id.implicitSlot)) {
                id.cacheVar = fr->slots[static_cast<size_t>(id.implicitSlot)];
                return NameKind::Implicit;
            }
        }
        if (id.cacheEpoch == epoch && id.cacheKey == fr->key) return id.cacheKind;
        return ResolveSlow(id);
    }
    NameKind ResolveSlow(IdentExpr& id);
    // After Resolve: the variable of a variable-like name.
    Variant* VarOf(IdentExpr& id);
    Variant* CreateVar(IdentExpr& id);
    ClassDef* FindClass(const std::string& lower) const;
    GlobalVar* FindGlobal(const std::string& lower) {
        auto it = globals_.find(lower);
        return it == globals_.end() ? nullptr : it->second.get();
    }
    GlobalVar& DeclareGlobal(const std::string& lower);
    Variant* DeclareLocal(const std::string& lower); // in the current frame
    void BuildArgs(const std::vector<ExprP>& exprs, ArgHold& hold);
    // asValue: the call's value is used (not a statement).
    Variant CallBuiltin(const Builtin* b, ArgList& args, bool asValue = true);
    Variant& WithObject();
    void Load(std::unique_ptr<Unit> unit);
    // The value a compiled read of the global lower may take as a literal:
    // a foldable constant's, while no text loaded names Execute, ExecuteGlobal
    // or Eval; null for any other name.
    const Variant* FoldableConst(const std::string& lower) {
        if (!foldConsts_) return nullptr;
        const GlobalVar* g = FindGlobal(lower);
        return g && g->foldable ? &g->value : nullptr;
    }
    // Whether a procedure called now would start: not out of stack space
    // (28) by depth or by the thread's stack.
    [[gnu::always_inline]] bool CallRoom() { return depth_ < kMaxDepth && StackRoom(); }
    // Out of stack space (28) where less than the room a call needs is left.
    [[gnu::always_inline]] void CheckStack() {
        if (!StackRoom()) Raise(28);
    }
    // Takes the stack's limit from the thread calling now (the host's calls).
    void StackFromThisThread();
    static constexpr int kMaxDepth = 400;
    // The calls running (each counts against kMaxDepth).
    int CallDepth() const { return depth_; }
    // The bytes of the thread's stack left to calls from here (once CallRoom
    // has found the thread's bounds).
    [[gnu::always_inline]] uintptr_t StackLeft() {
        auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        return here > stackLimit_ ? here - stackLimit_ : 0;
    }

private:
    std::unordered_map<std::string, std::unique_ptr<GlobalVar>> globals_;
    std::unordered_map<std::string, Proc*> procs_;
    std::unordered_map<std::string, ClassDef*> classes_;
    std::vector<std::unique_ptr<Unit>> units_;
    std::vector<ClassShared*> classShared_; // of the classes loaded, one reference each
    std::vector<std::pair<std::string, Ref<Object>>> named_;
    std::unordered_map<std::string, std::function<Variant(ArgList&)>> hostFns_;
    int depth_ = 0;
    // The frames of the calls running and frames kept for later calls, each
    // ended (Frame::End), linked from the lowest up (Frame::stackNext): the
    // calls running have the first ones, and freeFrame_ is the next one
    // (null where all are taken).
    std::vector<std::unique_ptr<Frame>> frames_;
    Frame* freeFrame_ = nullptr;
    Frame& NewFrame();
    [[gnu::always_inline]] Frame& TakeFrame() {
        Frame* f = freeFrame_;
        if (!f) [[unlikely]]
            f = &NewFrame();
        freeFrame_ = f->stackNext;
        return *f;
    }
    friend struct CallFrame;
    friend class CodeRunner;
    FreeStamp globalFree_; // of the frames without an instance
    uint64_t stampSeq_ = uint64_t{1} << 63;
    // The lowest address a call may start at: the stack's low end and the
    // room kept free (0 where unknown, no check then), and the bytes from
    // there to the stack's end: an address outside them is another thread's
    // stack, whose own bounds are taken then. (One unsigned comparison tells
    // both: an address below the limit wraps past the span.)
    uintptr_t stackLimit_ = 0;
    uintptr_t stackSpan_ = UINTPTR_MAX;
    [[gnu::always_inline]] bool InStack(uintptr_t here) const { return here - stackLimit_ < stackSpan_; }
    [[gnu::always_inline]] bool StackRoom() {
        return InStack(reinterpret_cast<uintptr_t>(__builtin_frame_address(0))) || StackRoomSlow();
    }
    bool StackRoomSlow();
    void ClearState();
    Variant RunFrame(Proc* p, ClassInstance* me, Frame& f);
    Variant* BindArg(Expr& e, Variant& temp);
    Variant CallProcListed(Proc* p, ClassInstance* me, const std::vector<ExprP>& exprs);
    // Constants: what unit gives the ones it declares (foldable where its
    // every Const of a name gives it one literal), and the loaded bodies
    // compiled anew, reading no constant as a literal that may change,
    // where it may give one another value or the text names Execute,
    // ExecuteGlobal or Eval (the code they had kept here, as a call of it
    // may still run it).
    void ConstsOf(const Unit& unit);
    void Unfold(GlobalVar* g);
    bool foldConsts_ = true;
    std::vector<std::shared_ptr<struct ProcCode>> unfolded_;
};

[[gnu::always_inline]] inline uint64_t Interp::FreeStampOf(ClassInstance* me) {
    FreeStamp& s = me ? me->freeStamp : globalFree_;
    if (s.version != freeVersion) {
        s.version = freeVersion;
        s.stamp = ++stampSeq_;
    }
    return s.stamp;
}

// The frame of a call of p on me, taken from the interpreter's stack of
// frames for as long as it lives.
struct CallFrame {
    Interp& in;
    Frame& f;
    [[gnu::always_inline]] CallFrame(Interp& i, Proc* p, ClassInstance* me) : in(i), f(i.TakeFrame()) {
        f.Begin(p, me, p->slotNames.size(), p->firstImplicit);
    }
    // The same with p's frame laid out before (ProcCode).
    [[gnu::always_inline]] CallFrame(Interp& i, Proc* p, ClassInstance* me, size_t slots, size_t firstImplicit)
        : in(i), f(i.TakeFrame()) {
        f.Begin(p, me, slots, firstImplicit);
    }
    [[gnu::always_inline]] ~CallFrame() {
        // (Class_Terminate calls of its variables take the frames above it.)
        f.End();
        in.freeFrame_ = &f;
    }
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;
};

// Member calls with the member found once for each kind of object at the
// call site (m.cache; ScriptObjects.cpp): what p.name names, called as
// Object::Invoke calls it.
Variant InvokeMember(Interp& in, MemberExpr& m, Object* p, InvokeKind kind, ArgList& args);
// What m names in p (found for p's kind where m.cache holds it not yet), or
// null where p's kind keeps none; valid until the next member call.
const MemberFound* FindMemberSlow(Interp& in, MemberExpr& m, Object* p, const void* kind);
[[gnu::always_inline]] inline const MemberFound* FindMember(Interp& in, MemberExpr& m, Object* p) {
    const void* kind = p->MemberKind();
    for (const MemberFound& f : m.cache.found)
        if (f.kind == kind && f.epoch == in.epoch && kind) return &f;
    return FindMemberSlow(in, m, p, kind);
}
// The member c found for p's kind called.
Variant InvokeFound(MemberExpr& m, const MemberFound& c, Object* p, InvokeKind kind, ArgList& args);
// The procedure a read or method call of m on p runs with its arguments
// bound straight into its frame (Interp::CallProcDirect): a public one of
// a live script class instance, or any of the instance running the call;
// null where the call takes InvokeMember.
Proc* DirectMember(Interp& in, MemberExpr& m, Object* p);
// The member of the live script class instance p that the member c found
// for p's kind names and the caller may call (not a field it may reach);
// null where there is none.
[[gnu::always_inline]] inline const ClassMember* CallableMember(Interp& in, const MemberFound& c, Object* p) {
    if (!c.cls) return nullptr;
    auto* ci = static_cast<ClassInstance*>(p);
    if (!ci->Alive()) return nullptr;
    const ClassSlot& s = c.slot;
    bool inside = in.frame && in.frame->me == ci;
    if (s.field >= 0 && (inside || s.fieldPublic)) return nullptr;
    if (!s.member || !(inside || s.memberPublic)) return nullptr;
    return s.member;
}
// The same for the member c found for p's kind.
[[gnu::always_inline]] inline Proc* DirectFound(Interp& in, const MemberFound& c, Object* p) {
    const ClassMember* m = CallableMember(in, c, p);
    if (!m) return nullptr;
    return m->method ? m->method : m->get;
}

// The body of p, a procedure of the member c found, that a call site
// computes in place (MemberFound::InlineBody), found once for p.
void FindInlined(const MemberFound& c, const Proc* p);
[[gnu::always_inline]] inline const MemberFound::InlineBody& InlinedBody(const MemberFound& c, const Proc* p) {
    if (c.inlineOf != p) FindInlined(c, p);
    return c.inlined;
}

// The statements of b in turn; an error is given the line of its statement
// and, under On Error Resume Next, set in Err and passed over.
[[gnu::always_inline]] inline Flow RunBlock(Interp& in, const Block& b) {
    for (const StmtP& s : b) {
        Flow f;
        try {
            f = s->Exec(in);
        } catch (ScriptError& e) {
            if (e.line == 0) {
                e.line = s->line;
                e.column = s->col;
            }
            if (in.frame->resumeNext) {
                in.err->Set(e);
                continue;
            }
            throw;
        }
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

// The variable a name Resolve has just found to be of kind k stands for,
// where reading it runs no code; null for the other kinds (a procedure, a
// built-in ...).
[[gnu::always_inline]] inline Variant* PlainVarOfKind(Interp& in, IdentExpr& id, NameKind k) {
    if (k == NameKind::Local) return in.frame->slots[static_cast<size_t>(id.slot)];
    if (k == NameKind::Global || k == NameKind::Implicit || k == NameKind::BuiltinConst) return id.cacheVar;
    if (k == NameKind::Field) return &in.frame->me->fields[static_cast<size_t>(id.cacheIndex)];
    return nullptr;
}

// A new RegExp object (RegExpObject.cpp).
Ref<Object> NewRegExp();

// Array helpers shared by the statements and the built-ins.
Ref<Array> NewArray(const std::vector<int32_t>& upper, bool fixed);
Variant& ElementOf(Array& a, ArgList& idx, size_t count);
std::vector<int32_t> Indexes(ArgList& args, size_t count);
// Reads an element of an array value (no copy of the array), or calls the
// default member of an object; 13 (naming name) for other values with indexes.
Variant IndexValue(const Variant& v, ArgList& args, const std::string& name);

} // namespace vbscript
