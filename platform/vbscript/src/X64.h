// A small writer of x86-64 machine code: the few instruction forms the
// native code of regions takes (NativeCode.cpp), each written by one
// function, and labels for its jumps (all of them with 32-bit offsets).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace vbscript::x64 {

enum Reg : uint8_t { rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8, r9, r10, r11, r12, r13, r14, r15 };
enum Xmm : uint8_t { xmm0, xmm1, xmm2, xmm3 };

// A memory operand: a base register and a displacement.
struct Mem {
    Reg base;
    int32_t disp;
};

// The conditions of Jcc and SETcc.
enum Cond : uint8_t {
    kB = 2,
    kAE = 3,
    kE = 4,
    kNE = 5,
    kBE = 6,
    kA = 7,
    kP = 0xA,
    kL = 0xC,
    kGE = 0xD,
    kLE = 0xE,
    kG = 0xF
};
inline Cond Negate(Cond c) { return static_cast<Cond>(c ^ 1); }

// A place in the code; the jumps to it written before it is bound are
// patched as it is.
struct Label {
    int pos = -1;
    std::vector<int> uses;
};

// The groups of the ALU instructions (their /digit).
enum Alu : uint8_t { kAdd = 0, kOr = 1, kAnd = 4, kSub = 5, kXor = 6, kCmp = 7 };
// The scalar Double operations (F2 0F op).
enum Sse : uint8_t { kAddSd = 0x58, kMulSd = 0x59, kSubSd = 0x5C, kDivSd = 0x5E };

class Writer {
public:
    const std::vector<uint8_t>& Code() const { return code_; }

    void Bind(Label& l) {
        l.pos = Pos();
        for (int u : l.uses) Patch(u, l.pos);
        l.uses.clear();
    }
    void Jcc(Cond c, Label& l) {
        Put(0x0F);
        Put(static_cast<uint8_t>(0x80 | c));
        Target(l);
    }
    void Jmp(Label& l) {
        Put(0xE9);
        Target(l);
    }

    // op r, r/m (w: 64 bits, else 32)
    void AluRM(Alu op, Reg d, Mem m, bool w = true) { RM(0, w, {static_cast<uint8_t>(op << 3 | 3)}, d, m); }
    // op r/m, imm
    void AluMI(Alu op, Mem m, int32_t imm, bool w = true) {
        const bool small = imm >= -128 && imm <= 127;
        RM(0, w, {static_cast<uint8_t>(small ? 0x83 : 0x81)}, static_cast<Reg>(op), m);
        Imm(imm, small);
    }
    void AluRI(Alu op, Reg d, int32_t imm, bool w = true) {
        const bool small = imm >= -128 && imm <= 127;
        RR(0, w, {static_cast<uint8_t>(small ? 0x83 : 0x81)}, static_cast<Reg>(op), d);
        Imm(imm, small);
    }
    void AluRR(Alu op, Reg d, Reg s, bool w = true) { RR(0, w, {static_cast<uint8_t>(op << 3 | 1)}, s, d); }

    void Load(Reg d, Mem m, bool w = true) { RM(0, w, {0x8B}, d, m); }
    void Store(Mem m, Reg s, bool w = true) { RM(0, w, {0x89}, s, m); }
    void Store16(Mem m, Reg s) { RM(0x66, false, {0x89}, s, m); }
    void LoadU16(Reg d, Mem m) { RM(0, false, {0x0F, 0xB7}, d, m); }
    void LoadU8(Reg d, Mem m) { RM(0, false, {0x0F, 0xB6}, d, m); }
    void StoreImm(Mem m, int32_t imm, bool w = false) {
        RM(0, w, {0xC7}, rax, m);
        Imm(imm, false);
    }
    void MovRI(Reg d, uint64_t imm) {
        if (imm <= UINT32_MAX) {
            Rex(false, 0, d);
            Put(static_cast<uint8_t>(0xB8 | (d & 7)));
            Imm(static_cast<int32_t>(static_cast<uint32_t>(imm)), false);
            return;
        }
        Rex(true, 0, d);
        Put(static_cast<uint8_t>(0xB8 | (d & 7)));
        for (int i = 0; i < 8; ++i) Put(static_cast<uint8_t>(imm >> (8 * i)));
    }
    void MovRR(Reg d, Reg s) { RR(0, true, {0x89}, s, d); }
    void ImulRM(Reg d, Mem m) { RM(0, true, {0x0F, 0xAF}, d, m); }
    void Movsx16(Reg d, Reg s) { RR(0, true, {0x0F, 0xBF}, d, s); }
    void Movsxd(Reg d, Reg s) { RR(0, true, {0x63}, d, s); }
    void Shl(Reg d, uint8_t n) {
        RR(0, true, {0xC1}, static_cast<Reg>(4), d);
        Put(n);
    }
    void Neg(Reg d) { RR(0, true, {0xF7}, static_cast<Reg>(3), d); }
    void Cdq() { Put(0x99); }
    void Idiv32(Reg s) { RR(0, false, {0xF7}, static_cast<Reg>(7), s); }
    // SETcc of the low byte of rax, rcx, rdx or rbx, then that byte
    // widened to the whole register.
    void SetccWide(Cond c, Reg d) {
        RR(0, false, {0x0F, static_cast<uint8_t>(0x90 | c)}, rax, d);
        Widen8(d);
    }
    // movzx of a register's low byte (a bool returned in al) into the whole
    void Widen8(Reg d) { RR(0, false, {0x0F, 0xB6}, d, d); }
    void CallR(Reg s) { RR(0, false, {0xFF}, static_cast<Reg>(2), s); }
    void Push(Reg r) {
        Rex(false, 0, r);
        Put(static_cast<uint8_t>(0x50 | (r & 7)));
    }
    void Pop(Reg r) {
        Rex(false, 0, r);
        Put(static_cast<uint8_t>(0x58 | (r & 7)));
    }
    void Ret() { Put(0xC3); }

    void MovsdLoad(Xmm d, Mem m) { RM(0xF2, false, {0x0F, 0x10}, static_cast<Reg>(d), m); }
    void SseRR(Sse op, Xmm d, Xmm s) { RR(0xF2, false, {0x0F, op}, static_cast<Reg>(d), static_cast<Reg>(s)); }
    void Ucomisd(Xmm a, Xmm b) { RR(0x66, false, {0x0F, 0x2E}, static_cast<Reg>(a), static_cast<Reg>(b)); }
    void Movapd(Xmm d, Xmm s) { RR(0x66, false, {0x0F, 0x28}, static_cast<Reg>(d), static_cast<Reg>(s)); }
    void Xorpd(Xmm d, Xmm s) { RR(0x66, false, {0x0F, 0x57}, static_cast<Reg>(d), static_cast<Reg>(s)); }
    void Andpd(Xmm d, Xmm s) { RR(0x66, false, {0x0F, 0x54}, static_cast<Reg>(d), static_cast<Reg>(s)); }
    // cvtsi2sd of a 64-bit word in memory, d cleared first: the conversion
    // keeps d's upper half, and would wait for the last write of d (a loop's
    // Doubles would each wait for the one before)
    void Cvtsi2sd(Xmm d, Mem m) {
        Xorpd(d, d);
        RM(0xF2, true, {0x0F, 0x2A}, static_cast<Reg>(d), m);
    }
    // cvtsd2si r64 of a Double in memory or in s: rounded as the rounding
    // mode gives (to nearest, halves to even, the mode nothing here changes);
    // INT64_MIN where it is NaN or beyond 64 bits
    void Cvtsd2si(Reg d, Mem m) { RM(0xF2, true, {0x0F, 0x2D}, d, m); }
    void Cvtsd2si(Reg d, Xmm s) { RR(0xF2, true, {0x0F, 0x2D}, d, static_cast<Reg>(s)); }
    // roundsd d, s, mode (SSE4.1; mode's bit 3 keeps the inexact result
    // from raising its exception)
    void Roundsd(Xmm d, Xmm s, uint8_t mode) {
        RR(0x66, false, {0x0F, 0x3A, 0x0B}, static_cast<Reg>(d), static_cast<Reg>(s));
        Put(mode);
    }
    // movq r64, xmm
    void MovqRX(Reg d, Xmm s) { RR(0x66, true, {0x0F, 0x7E}, static_cast<Reg>(s), d); }
    // movq xmm, r64
    void MovqXR(Xmm d, Reg s) { RR(0x66, true, {0x0F, 0x6E}, static_cast<Reg>(d), s); }

private:
    int Pos() const { return static_cast<int>(code_.size()); }
    void Put(uint8_t b) { code_.push_back(b); }
    void Imm(int32_t v, bool byte) {
        if (byte) {
            Put(static_cast<uint8_t>(v));
            return;
        }
        for (int i = 0; i < 4; ++i) Put(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    void Patch(int at, int to) {
        const int32_t rel = to - (at + 4);
        std::memcpy(&code_[static_cast<size_t>(at)], &rel, 4);
    }
    void Target(Label& l) {
        const int at = Pos();
        Imm(0, false);
        if (l.pos >= 0)
            Patch(at, l.pos);
        else
            l.uses.push_back(at);
    }
    void Rex(bool w, unsigned reg, unsigned rm) {
        const auto rex = static_cast<uint8_t>(0x40 | (w ? 8 : 0) | (reg >> 3) << 2 | (rm >> 3));
        if (rex != 0x40) Put(rex);
    }
    void Opcode(uint8_t prefix, bool w, std::initializer_list<uint8_t> opc, unsigned reg, unsigned rm) {
        if (prefix) Put(prefix);
        Rex(w, reg, rm);
        for (uint8_t b : opc) Put(b);
    }
    // An instruction with a register and a memory operand (ModRM, with the
    // SIB byte a base of rsp or r12 needs, and the displacement of a base of
    // rbp or r13 even where it is 0).
    void RM(uint8_t prefix, bool w, std::initializer_list<uint8_t> opc, Reg reg, Mem m) {
        Opcode(prefix, w, opc, reg, m.base);
        const unsigned b = m.base & 7, r = (reg & 7) << 3;
        const bool none = m.disp == 0 && b != 5, byte = m.disp >= -128 && m.disp <= 127;
        Put(static_cast<uint8_t>((none ? 0x00 : byte ? 0x40 : 0x80) | r | b));
        if (b == 4) Put(0x24);
        if (!none) Imm(m.disp, byte);
    }
    // The same with two registers.
    void RR(uint8_t prefix, bool w, std::initializer_list<uint8_t> opc, Reg reg, Reg rm) {
        Opcode(prefix, w, opc, reg, rm);
        Put(static_cast<uint8_t>(0xC0 | (reg & 7) << 3 | (rm & 7)));
    }

    std::vector<uint8_t> code_;
};

} // namespace vbscript::x64
