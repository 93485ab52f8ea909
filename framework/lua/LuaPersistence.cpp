// The "pluto" library: persistence of Lua 5.2 state.
//
// Writing walks the value graph depth first, numbers every object it meets
// and writes each one in full only once; reading rebuilds the graph directly
// on Lua's internal structures (closures, prototypes, upvalues, coroutine
// stacks and call records), which the public API cannot reach. The stream
// format is described in PERSISTENCE.md beside this file.
//
// Reading trusts nothing in the data. Every count is checked against the rest
// of the input, every reference against the objects read so far, every
// prototype's code against what the virtual machine relies on, and every call
// record of a coroutine against its stack and code, before any of it can run.
// Objects under construction stay valid at every allocation, so a garbage
// collection in the middle of reading (or an error) never meets a broken one.
//
// Lua is built as C, so its errors unwind with longjmp: no function in this
// file keeps an object with a destructor alive across a call into Lua.

#include "framework/lua/LuaPersistence.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <pthread.h>

extern "C" {
#include "ldo.h"
#include "lfunc.h"
#include "lgc.h"
#include "lmem.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lstate.h"
}

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the persisted stream is little-endian; this machine needs byte swapping"
#endif

namespace {

// Type codes of the stream: Lua's own type tags, plus these.
const int kTypePermanent = 101;
const int kTypeProto = LUA_TPROTO;
const int kTypeUpval = LUA_TUPVAL;
static_assert(LUA_TPROTO == 9 && LUA_TUPVAL == 10, "stream type codes are Lua's tags");
static_assert(LUA_TBOOLEAN == 1 && LUA_TLIGHTUSERDATA == 2 && LUA_TNUMBER == 3 &&
                  LUA_TSTRING == 4 && LUA_TTABLE == 5 && LUA_TFUNCTION == 6 &&
                  LUA_TUSERDATA == 7 && LUA_TTHREAD == 8,
              "stream type codes are Lua's tags");
static_assert(sizeof(lua_Number) == 8, "numbers are written as 8-byte doubles");
static_assert(sizeof(Instruction) == 4, "instructions are written as 4 bytes");

// Each nesting level costs C stack in both directions. Nesting stops with an
// error while this much stack is still free for what Lua itself needs below
// (metamethods and "__persist" functions called from inside).
const size_t kStackMargin = 1u << 20;
// A hard cap as well, so that the limit does not depend on the machine alone.
const int kMaxDepth = 1000000;

// Highest stack index a call record may reach: the restored stack then stays
// below LUAI_MAXSTACK, which Lua's stack growth relies on.
const int kMaxTop = LUAI_MAXSTACK - EXTRA_STACK - 1;

// SETLIST batch numbers above this would overflow the element index.
const int kMaxSetlistBatch = (INT_MAX - LUAI_MAXSTACK) / LFIELDS_PER_FLUSH;

// The lowest frame address nesting may reach on this thread.
uintptr_t NestingFloor() {
    static thread_local uintptr_t lowest = 0;
    if (lowest == 0) {
        const uintptr_t here = (uintptr_t)__builtin_frame_address(0);
        void* base = NULL;
        size_t size = 0;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            if (pthread_attr_getstack(&attr, &base, &size) != 0) base = NULL;
            pthread_attr_destroy(&attr);
        }
        const size_t margin = size / 4 < kStackMargin ? size / 4 : kStackMargin;
        if (base != NULL && (uintptr_t)base + margin < here)
            lowest = (uintptr_t)base + margin;
        else
            lowest = here > (4u << 20) ? here - (4u << 20) : 1;  // bounds unknown: allow 4 MB
    }
    return lowest;
}

inline bool StackNearlyFull(uintptr_t lowest) { return (uintptr_t)__builtin_frame_address(0) < lowest; }

// ---------------------------------------------------------------------------
// Register sets

struct RegSet {
    uint32_t w[8];
};

inline void rsClear(RegSet* s) { memset(s, 0, sizeof *s); }
inline bool rsHas(const RegSet* s, int r) { return (s->w[r >> 5] >> (r & 31)) & 1u; }
inline void rsAdd(RegSet* s, int r) { s->w[r >> 5] |= 1u << (r & 31); }

inline bool bitHas(const uint32_t* s, int b) { return (s[b >> 5] >> (b & 31)) & 1u; }
inline void bitSet(uint32_t* s, int b) { s[b >> 5] |= 1u << (b & 31); }

// Clears bits [from, to).
void bitClearRange(uint32_t* s, int from, int to) {
    while (from < to) {
        int w = from >> 5, off = from & 31;
        int n = 32 - off;
        if (n > to - from) n = to - from;
        uint32_t mask = (n == 32) ? 0xFFFFFFFFu : (((1u << n) - 1u) << off);
        s[w] &= ~mask;
        from += n;
    }
}

// ---------------------------------------------------------------------------
// Checking function code
//
// Lua 5.2 executes bytecode without checking it. Everything luaV_execute and
// luaV_finishOp take for granted is checked here: operands inside the
// register file, the constants and the upvalues; jump targets inside the
// code; the instruction pairs the VM reads together; and that the register
// a table constructor fills holds the table it created (see the analysis).

inline bool isProducer(Instruction i) {
    OpCode op = GET_OPCODE(i);
    return (op == OP_CALL && GETARG_C(i) == 0) || op == OP_TAILCALL ||
           (op == OP_VARARG && GETARG_B(i) == 0);
}

inline bool isConsumer(Instruction i) {
    OpCode op = GET_OPCODE(i);
    return (op == OP_CALL || op == OP_TAILCALL || op == OP_RETURN || op == OP_SETLIST) &&
           GETARG_B(i) == 0;
}

inline bool ownsExtraArg(Instruction i) {
    OpCode op = GET_OPCODE(i);
    return op == OP_LOADKX || (op == OP_SETLIST && GETARG_C(i) == 0);
}

const char* const kBadOperand = "operand out of range";
const char* const kBadJump = "jump outside the code";

const char* checkCode(const Proto* p, int* badpc) {
    const int C = p->sizecode, N = p->maxstacksize, K = p->sizek;
    const int U = p->sizeupvalues, P = p->sizep;
    const Instruction* code = p->code;
    int pc = -1;
#define BAD(msg)          \
    do {                  \
        *badpc = pc;      \
        return (msg);     \
    } while (0)
#define REG(x) ((x) < N)
#define RK(x) (ISK(x) ? INDEXK(x) < K : (x) < N)
#define TARGET(t) ((t) >= 0 && (t) < C && GET_OPCODE(code[t]) != OP_EXTRAARG)
#define NEXTJMP (pc + 1 < C && GET_OPCODE(code[pc + 1]) == OP_JMP)
    if (C < 1 || code == NULL) BAD("function without code");
    if (p->numparams > N) BAD("more parameters than registers");
    if (p->is_vararg > 1) BAD("bad vararg flag");
    if (GET_OPCODE(code[C - 1]) != OP_RETURN) BAD("code does not end with a return");
    for (int j = 0; j < P; j++) {
        const Proto* c = p->p[j];
        if (c == NULL) BAD("missing nested function");
        for (int u = 0; u < c->sizeupvalues; u++) {
            const Upvaldesc* d = &c->upvalues[u];
            if (d->instack > 1) BAD("bad upvalue description");
            if (d->instack ? d->idx >= N : d->idx >= U)
                BAD("nested function's upvalue does not fit the enclosing function");
        }
    }
    for (pc = 0; pc < C; pc++) {
        const Instruction i = code[pc];
        const int op = GET_OPCODE(i);
        const int a = GETARG_A(i), b = GETARG_B(i), c = GETARG_C(i);
        const int bx = GETARG_Bx(i), sbx = GETARG_sBx(i);
        if (op >= NUM_OPCODES) BAD("unknown instruction");
        if (op == OP_EXTRAARG) {
            if (!(pc > 0 && ownsExtraArg(code[pc - 1]))) BAD("stray extra argument");
            continue;
        }
        if (isProducer(i)) {
            if (!(pc + 1 < C && isConsumer(code[pc + 1])))
                BAD("open results not taken by the next instruction");
            // The taker's registers start below the open results (a call's
            // function and fixed arguments, a constructor's table), else
            // luaD_precall would see a negative argument count and build
            // the callee's frame beyond the stack it checked.
            const Instruction next = code[pc + 1];
            if (GET_OPCODE(next) == OP_RETURN ? GETARG_A(next) > a : GETARG_A(next) >= a)
                BAD("open results taken from above them");
        }
        switch (op) {
        case OP_MOVE:
        case OP_UNM:
        case OP_NOT:
        case OP_LEN:
            if (!REG(a) || !REG(b)) BAD(kBadOperand);
            break;
        case OP_LOADK:
            if (!REG(a) || bx >= K) BAD(kBadOperand);
            break;
        case OP_LOADKX:
            if (!REG(a) || pc + 1 >= C || GET_OPCODE(code[pc + 1]) != OP_EXTRAARG ||
                GETARG_Ax(code[pc + 1]) >= K)
                BAD("bad extended constant load");
            break;
        case OP_LOADBOOL:
            if (!REG(a) || (c && !TARGET(pc + 2))) BAD(kBadOperand);
            break;
        case OP_LOADNIL:
            if (a + b >= N) BAD(kBadOperand);
            break;
        case OP_GETUPVAL:
        case OP_SETUPVAL:
            if (!REG(a) || b >= U) BAD(kBadOperand);
            break;
        case OP_GETTABUP:
            if (!REG(a) || b >= U || !RK(c)) BAD(kBadOperand);
            break;
        case OP_GETTABLE:
            if (!REG(a) || !REG(b) || !RK(c)) BAD(kBadOperand);
            break;
        case OP_SETTABUP:
            if (a >= U || !RK(b) || !RK(c)) BAD(kBadOperand);
            break;
        case OP_SETTABLE:
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
        case OP_DIV:
        case OP_MOD:
        case OP_POW:
            if (!REG(a) || !RK(b) || !RK(c)) BAD(kBadOperand);
            break;
        case OP_NEWTABLE:
            // luaO_fb2int overflows an int for exponents above 28.
            if (!REG(a) || ((b >> 3) & 0x1f) > 28 || ((c >> 3) & 0x1f) > 28)
                BAD(kBadOperand);
            break;
        case OP_SELF:
            if (a + 1 >= N || !REG(b) || !RK(c)) BAD(kBadOperand);
            break;
        case OP_CONCAT:
            if (!REG(a) || b >= c || !REG(c)) BAD(kBadOperand);
            break;
        case OP_JMP:
            if (a > N) BAD(kBadOperand);
            if (!TARGET(pc + 1 + sbx)) BAD(kBadJump);
            break;
        case OP_EQ:
        case OP_LT:
        case OP_LE:
            if (!RK(b) || !RK(c)) BAD(kBadOperand);
            if (!NEXTJMP || !TARGET(pc + 2)) BAD("comparison not followed by a jump");
            break;
        case OP_TEST:
            if (!REG(a)) BAD(kBadOperand);
            if (!NEXTJMP || !TARGET(pc + 2)) BAD("test not followed by a jump");
            break;
        case OP_TESTSET:
            if (!REG(a) || !REG(b)) BAD(kBadOperand);
            if (!NEXTJMP || !TARGET(pc + 2)) BAD("test not followed by a jump");
            break;
        case OP_CALL:
            if (!REG(a) || (b > 0 && a + b > N) || (c >= 2 && a + c - 2 >= N)) BAD(kBadOperand);
            break;
        case OP_TAILCALL:
            if (!REG(a) || (b > 0 && a + b > N) || c != 0) BAD(kBadOperand);
            break;
        case OP_RETURN:
            if (b <= 1 ? a > N : a + b - 1 > N) BAD(kBadOperand);
            break;
        case OP_FORLOOP: {
            int t = pc + 1 + sbx;
            if (a + 3 >= N) BAD(kBadOperand);
            if (!TARGET(t) || t < 1 || GET_OPCODE(code[t - 1]) != OP_FORPREP ||
                GETARG_A(code[t - 1]) != a)
                BAD("numeric loop without its preparation");
            break;
        }
        case OP_FORPREP: {
            int t = pc + 1 + sbx;
            if (a + 3 >= N) BAD(kBadOperand);
            if (!TARGET(t) || GET_OPCODE(code[t]) != OP_FORLOOP || GETARG_A(code[t]) != a)
                BAD("numeric loop preparation without its loop");
            break;
        }
        case OP_TFORCALL:
            if (c < 1 || a + 5 >= N || a + 2 + c >= N) BAD(kBadOperand);
            if (pc + 1 >= C || GET_OPCODE(code[pc + 1]) != OP_TFORLOOP ||
                GETARG_A(code[pc + 1]) != a + 2)
                BAD("generic loop call not followed by its loop");
            break;
        case OP_TFORLOOP:
            if (a + 1 >= N) BAD(kBadOperand);
            if (!TARGET(pc + 1 + sbx)) BAD(kBadJump);
            break;
        case OP_SETLIST: {
            int batch = c;
            if (!REG(a) || (b > 0 && a + b >= N)) BAD(kBadOperand);
            if (c == 0) {
                if (pc + 1 >= C || GET_OPCODE(code[pc + 1]) != OP_EXTRAARG)
                    BAD("table constructor without its extra argument");
                batch = GETARG_Ax(code[pc + 1]);
            }
            if (batch < 1 || batch > kMaxSetlistBatch) BAD(kBadOperand);
            break;
        }
        case OP_CLOSURE:
            if (!REG(a) || bx >= P) BAD(kBadOperand);
            break;
        case OP_VARARG:
            if (!p->is_vararg) BAD("vararg in a function without varargs");
            if (!REG(a) || (b >= 2 && a + b - 2 >= N)) BAD(kBadOperand);
            break;
        default:
            BAD("unknown instruction");
        }
    }
#undef BAD
#undef REG
#undef RK
#undef TARGET
#undef NEXTJMP
    return NULL;
}

// ---------------------------------------------------------------------------
// Register analysis
//
// OP_SETLIST stores into R(A) as a table without looking at its type, so the
// code must guarantee that R(A) still holds the table OP_NEWTABLE put there.
// A forward analysis over the control flow keeps, for every instruction, the
// registers that hold such a table on every path ("tables", intersected at
// joins) and the registers that may have an open upvalue ("open", united at
// joins). An instruction that may run other code (a call, a metamethod, a
// collection step with finalizers) drops the tables of registers with open
// upvalues, since that code could assign them through the upvalue.
// The same states check where a suspended coroutine resumes: the tables its
// code relies on must be on its stack, and its open upvalues must sit on
// registers its code captures.
//
// Only registers that some OP_SETLIST fills or some nested function captures
// matter; they are numbered densely to keep the per-instruction state small.

struct Analysis {
    int nw;             // words per set; a state is two sets
    int map[256];       // register -> bit, or -1
    int unmap[256];     // bit -> register
    int firstBit[257];  // lowest bit whose register is >= r
    uint32_t* sets;     // per instruction: tables, then open
    unsigned char* reached;
};

// An analysis lives in a userdata: the header, then its arrays.
const size_t kAnalysisHeader = (sizeof(Analysis) + 15) & ~(size_t)15;

bool mayRunCode(OpCode op) {
    switch (op) {
    case OP_GETTABUP: case OP_GETTABLE: case OP_SETTABUP: case OP_SETUPVAL:
    case OP_SETTABLE: case OP_NEWTABLE: case OP_SELF: case OP_ADD: case OP_SUB:
    case OP_MUL: case OP_DIV: case OP_MOD: case OP_POW: case OP_UNM: case OP_LEN:
    case OP_CONCAT: case OP_EQ: case OP_LT: case OP_LE: case OP_CALL:
    case OP_TAILCALL: case OP_TFORCALL: case OP_CLOSURE:
        return true;
    default:
        return false;
    }
}

int successors(const Proto* p, int pc, int* s) {
    Instruction i = p->code[pc];
    switch (GET_OPCODE(i)) {
    case OP_JMP:
    case OP_FORPREP:
        s[0] = pc + 1 + GETARG_sBx(i);
        return 1;
    case OP_FORLOOP:
    case OP_TFORLOOP:
        s[0] = pc + 1;
        s[1] = pc + 1 + GETARG_sBx(i);
        return 2;
    case OP_EQ: case OP_LT: case OP_LE: case OP_TEST: case OP_TESTSET:
        s[0] = pc + 1;
        s[1] = pc + 2;
        return 2;
    case OP_LOADBOOL:
        s[0] = GETARG_C(i) ? pc + 2 : pc + 1;
        return 1;
    case OP_LOADKX:
        s[0] = pc + 2;
        return 1;
    case OP_SETLIST:
        s[0] = GETARG_C(i) == 0 ? pc + 2 : pc + 1;
        return 1;
    case OP_RETURN:
    case OP_EXTRAARG:
        return 0;
    default:
        s[0] = pc + 1;
        return 1;
    }
}

// Drops the table facts of registers [lo, hi].
inline void killTables(const Analysis* an, uint32_t* tables, int lo, int hi) {
    if (lo > 255) return;
    if (hi > 255) hi = 255;
    if (lo <= hi) bitClearRange(tables, an->firstBit[lo], an->firstBit[hi + 1]);
}

void transfer(const Proto* p, const Analysis* an, int pc, const uint32_t* in, uint32_t* out) {
    const int nw = an->nw;
    memcpy(out, in, 2 * nw * sizeof(uint32_t));
    uint32_t* tables = out;
    uint32_t* open = out + nw;
    const Instruction i = p->code[pc];
    const OpCode op = GET_OPCODE(i);
    const int a = GETARG_A(i), b = GETARG_B(i);
    switch (op) {
    case OP_MOVE: case OP_LOADK: case OP_LOADKX: case OP_LOADBOOL: case OP_GETUPVAL:
    case OP_GETTABUP: case OP_GETTABLE: case OP_ADD: case OP_SUB:
    case OP_MUL: case OP_DIV: case OP_MOD: case OP_POW: case OP_UNM: case OP_NOT:
    case OP_LEN: case OP_TESTSET: case OP_TFORLOOP:
        killTables(an, tables, a, a);
        break;
    case OP_FORPREP:  // converts numeric strings in R(A+1), R(A+2) in place
        killTables(an, tables, a, a + 2);
        break;
    case OP_NEWTABLE:
    case OP_CLOSURE:
        // Their collection step runs with the top just above R(A), so a
        // finalizer's frame may overwrite every register above.
        killTables(an, tables, a, 255);
        break;
    case OP_LOADNIL:
        killTables(an, tables, a, a + b);
        break;
    case OP_SELF:
        killTables(an, tables, a, a + 1);
        break;
    case OP_CONCAT:
        // Concatenation works in R(B)..R(C) and calls "__concat" (and its
        // collection step, finalizers) with the top just above R(C).
        killTables(an, tables, a, a);
        killTables(an, tables, b, 255);
        break;
    case OP_FORLOOP:
        killTables(an, tables, a, a);
        killTables(an, tables, a + 3, a + 3);
        break;
    case OP_CALL:
    case OP_TAILCALL:
        killTables(an, tables, a, 255);
        break;
    case OP_TFORCALL:
        killTables(an, tables, a + 3, 255);
        break;
    case OP_VARARG:
        if (b == 0)
            killTables(an, tables, a, 255);
        else if (b >= 2)
            killTables(an, tables, a, a + b - 2);
        break;
    default:
        break;
    }
    if (op == OP_NEWTABLE && an->map[a] >= 0) bitSet(tables, an->map[a]);
    if (op == OP_CLOSURE) {
        const Proto* child = p->p[GETARG_Bx(i)];
        for (int u = 0; u < child->sizeupvalues; u++)
            if (child->upvalues[u].instack) bitSet(open, an->map[child->upvalues[u].idx]);
    }
    if (op == OP_JMP && a > 0) bitClearRange(open, an->firstBit[a - 1], an->firstBit[256]);
    if (mayRunCode(op))
        for (int w = 0; w < nw; w++) tables[w] &= ~open[w];
}

// Checks p's code and computes its register states in a new userdata, which
// it pushes. Returns the analysis, or NULL with *err set (and nil pushed).
__attribute__((noinline)) Analysis* analyze(lua_State* L, const Proto* p, const char** err, int* badpc) {
    *badpc = -1;
    *err = checkCode(p, badpc);
    if (*err) {
        lua_pushnil(L);
        return NULL;
    }
    bool used[256];
    memset(used, 0, sizeof used);
    const int C = p->sizecode;
    for (int pc = 0; pc < C; pc++)
        if (GET_OPCODE(p->code[pc]) == OP_SETLIST) used[GETARG_A(p->code[pc])] = true;
    for (int j = 0; j < p->sizep; j++)
        for (int u = 0; u < p->p[j]->sizeupvalues; u++)
            if (p->p[j]->upvalues[u].instack) used[p->p[j]->upvalues[u].idx] = true;
    int nbits = 0;
    for (int r = 0; r < 256; r++) nbits += used[r];
    const int nw = (nbits + 31) / 32;
    const int words = 2 * nw;

    const size_t bytes = kAnalysisHeader + (size_t)C * words * sizeof(uint32_t) +
                         (size_t)C * sizeof(int) + 2 * (size_t)C;
    unsigned char* mem = (unsigned char*)lua_newuserdata(L, bytes);
    Analysis* an = (Analysis*)mem;
    uint32_t* sets = (uint32_t*)(mem + kAnalysisHeader);
    int* work = (int*)(sets + (size_t)C * words);
    unsigned char* reached = (unsigned char*)(work + C);
    unsigned char* inwork = reached + C;
    an->nw = nw;
    an->sets = sets;
    an->reached = reached;
    nbits = 0;
    for (int r = 0; r < 256; r++) {
        an->firstBit[r] = nbits;
        if (used[r]) {
            an->map[r] = nbits;
            an->unmap[nbits++] = r;
        } else {
            an->map[r] = -1;
        }
    }
    an->firstBit[256] = nbits;
    memset(reached, 0, 2 * (size_t)C);

    uint32_t out[16];
    int succ[2];
    int sp = 0;
    memset(sets, 0, words * sizeof(uint32_t));
    reached[0] = inwork[0] = 1;
    work[sp++] = 0;
    while (sp > 0) {
        const int pc = work[--sp];
        inwork[pc] = 0;
        transfer(p, an, pc, sets + (size_t)pc * words, out);
        const int ns = successors(p, pc, succ);
        for (int k = 0; k < ns; k++) {
            const int s = succ[k];
            uint32_t* st = sets + (size_t)s * words;
            bool changed = false;
            if (!reached[s]) {
                memcpy(st, out, words * sizeof(uint32_t));
                reached[s] = 1;
                changed = true;
            } else {
                for (int w = 0; w < nw; w++) {
                    uint32_t t = st[w] & out[w];
                    if (t != st[w]) st[w] = t, changed = true;
                }
                for (int w = nw; w < words; w++) {
                    uint32_t t = st[w] | out[w];
                    if (t != st[w]) st[w] = t, changed = true;
                }
            }
            if (changed && !inwork[s]) {
                inwork[s] = 1;
                work[sp++] = s;
            }
        }
    }
    for (int pc = 0; pc < C; pc++) {
        const Instruction i = p->code[pc];
        if (reached[pc] && GET_OPCODE(i) == OP_SETLIST &&
            !bitHas(sets + (size_t)pc * words, an->map[GETARG_A(i)])) {
            *badpc = pc;
            *err = "table constructor on a register that may not hold its table";
            return NULL;
        }
    }
    return an;
}

// The analysis of p, computed once per call: `cache` is the stack index of a
// table from prototype addresses (the prototypes stay alive meanwhile) to
// analyses. Leaves the stack as it was.
Analysis* analysisOf(lua_State* L, int cache, const Proto* p, const char** err, int* badpc) {
    lua_pushlightuserdata(L, (void*)p);
    lua_rawget(L, cache);
    Analysis* an = (Analysis*)lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (an != NULL) {
        *err = NULL;
        return an;
    }
    an = analyze(L, p, err, badpc);
    if (an != NULL) {
        lua_pushlightuserdata(L, (void*)p);
        lua_pushvalue(L, -2);
        lua_rawset(L, cache);
    }
    lua_pop(L, 1);
    return an;
}

// ---------------------------------------------------------------------------
// Call records of a coroutine
//
// Lua 5.2 resumes a coroutine suspended by a yield from Lua code by finishing
// the C call of the yield (luaD_poscall) and then, frame by frame, the
// instruction each Lua frame was executing (luaV_finishOp). A record is
// accepted only in a shape the VM itself produces: Lua frames whose pending
// instruction made the call above them, and on top one C call that yielded
// without a continuation. Anything else (a pcall, a C function or a hook in
// between) cannot be described by the stream and is refused.

struct Rec {
    int func, base, top, pc, status, nresults, extra;
};

const char* const kBadCallee = "call record does not match the instruction that made the call";

// How the callee of record q (the frame below) must sit on the stack.
const char* checkCallee(const Rec* q, const Proto* qp, bool qIsBase, int slot, int nres,
                        bool calleeIsC) {
    if (qIsBase) return nres == LUA_MULTRET ? NULL : "bad result count of the coroutine's function";
    const Instruction i = qp->code[q->pc - 1];
    const int a = GETARG_A(i), b = GETARG_B(i), c = GETARG_C(i);
    bool ok;
    switch (GET_OPCODE(i)) {
    case OP_CALL:
        ok = slot == q->base + a && nres == c - 1;
        break;
    case OP_TAILCALL:
        ok = calleeIsC && slot == q->base + a && nres == LUA_MULTRET;
        break;
    case OP_TFORCALL:
        ok = slot == q->base + a + 3 && nres == c;
        break;
    case OP_LE:
        // Resuming, luaV_finishOp reads R(B) even when B names a constant,
        // outside the frame: Lua itself cannot resume such a coroutine.
        if (ISK(b)) return "suspended in a \"<=\" with a constant left operand, which Lua cannot resume";
        ok = slot == q->top && nres == 1;
        break;
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_POW:
    case OP_UNM: case OP_LEN: case OP_GETTABUP: case OP_GETTABLE: case OP_SELF:
    case OP_EQ: case OP_LT:
        ok = slot == q->top && nres == 1;
        break;
    case OP_SETTABUP:
    case OP_SETTABLE:
        ok = slot == q->top && nres == 0;
        break;
    case OP_CONCAT:
        ok = slot >= q->base + b + 2 && slot <= q->base + c + 1 && nres == 1;
        break;
    default:
        return "suspended at an instruction that makes no call";
    }
    return ok ? NULL : kBadCallee;
}

// Checks the records of L1 against its stack slots [0, n). frameOpen[j]
// receives the registers of Lua frame j that may have open upvalues. Pushes
// and pops scratch memory on L.
__attribute__((noinline)) const char* checkThread(lua_State* L, int cache, lua_State* L1, int n,
                                                  int status, const Rec* rec, int m, const Proto* stub,
                                                  RegSet* frameOpen) {
    if (n < 1 || n > kMaxTop) return "bad stack size";
    if (m < 1) return "thread without its base call record";
    if (status == LUA_YIELD && m < 2) return "suspended thread without a yield record";
    if (status != LUA_YIELD && m != 1) return "call records on a thread that is not suspended";
    const Rec* r0 = &rec[0];
    if (r0->func || r0->base || r0->pc || r0->status || r0->nresults || r0->extra || r0->top < 1 ||
        r0->top > kMaxTop)
        return "bad base call record";
    rsClear(&frameOpen[0]);
    if (!lua_checkstack(L, 4)) return "stack overflow";
    for (int j = 1; j < m; j++) {
        const Rec* q = &rec[j - 1];
        const Rec* r = &rec[j];
        const bool isTop = j == m - 1;
        const bool qIsBase = j == 1;
        const Proto* qp = qIsBase ? NULL : clLvalue(L1->stack + q->func)->p;
        const char* err;
        rsClear(&frameOpen[j]);
        if (r->status & CIST_LUA) {
            if (isTop) return "coroutine yielded from inside a hook";
            if (r->status & ~(CIST_LUA | CIST_REENTRY | CIST_TAIL)) return "unsupported call state";
            if (r->func <= q->func || r->func >= n) return "call record outside the stack";
            const TValue* fo = L1->stack + r->func;
            if (!ttisLclosure(fo)) return "call record without a Lua function";
            const Proto* p = clLvalue(fo)->p;
            if (p == NULL || p == stub) return "call record of an unfinished function";
            if (p->is_vararg ? r->base < r->func + 1 + p->numparams : r->base != r->func + 1)
                return "bad frame base";
            if (r->top != r->base + p->maxstacksize || r->top > kMaxTop) return "bad frame top";
            if (r->pc < 1 || r->pc > p->sizecode) return "saved instruction outside the function's code";
            if (r->extra != 0) return "bad call record";
            err = checkCallee(q, qp, qIsBase, r->func, r->nresults, false);
            if (err) return err;
            const bool reentry = !qIsBase && GET_OPCODE(qp->code[q->pc - 1]) == OP_CALL;
            if (((r->status & CIST_REENTRY) != 0) != reentry) return "bad call state";

            int badpc;
            const Analysis* an = analysisOf(L, cache, p, &err, &badpc);
            if (an == NULL) return "function code failed verification";
            if (!an->reached[r->pc - 1]) return "saved instruction is unreachable";
            uint32_t out[16];
            transfer(p, an, r->pc - 1, an->sets + (size_t)(r->pc - 1) * 2 * an->nw, out);
            for (int bit = 0; bit < an->nw * 32; bit++) {
                if (!bitHas(out, bit)) continue;
                const int idx = r->base + an->unmap[bit];
                if (idx >= n || !ttistable(L1->stack + idx))
                    return "a table the function's code relies on is not on the stack";
            }
            for (int bit = 0; bit < an->nw * 32; bit++)
                if (bitHas(out + an->nw, bit)) rsAdd(&frameOpen[j], an->unmap[bit]);
        } else {
            if (!isTop) return "coroutine suspended across a C call (pcall, metamethod or C function)";
            if (r->status != 0 || r->base != 0 || r->pc != 0) return "bad yield record";
            if (r->extra <= q->func || r->extra > r->func || r->func >= n)
                return "yield record outside the stack";
            if (r->top <= r->func || r->top > kMaxTop) return "bad yield record top";
            err = checkCallee(q, qp, qIsBase, r->extra, r->nresults, true);
            if (err) return err;
        }
    }
    return NULL;
}

// An open upvalue must sit on a register of a Lua frame that the frame's
// code may have captured, so that the frame closes it when it returns.
const char* checkOpenLevel(const Rec* rec, int m, const RegSet* frameOpen, int n, int level, int prev) {
    if (level < 1 || level >= n) return "open upvalue outside the stack";
    if (prev >= 0 && level >= prev) return "open upvalues out of order";
    for (int j = m - 1; j >= 1; j--) {
        const Rec* r = &rec[j];
        if (!(r->status & CIST_LUA) || r->base > level) continue;
        if (level >= r->top) break;
        if (!rsHas(&frameOpen[j], level - r->base))
            return "open upvalue on a register the function does not capture";
        return NULL;
    }
    return "open upvalue outside every Lua frame";
}

// Pushes a closure with one upvalue whose prototype is a lone "return":
// calling it does nothing. Its prototype stands in for prototypes still being
// read and gives closures that carry a prototype or an upvalue through the
// reference table ("boxes"); its upvalue holds nil and stands in for upvalues
// still being read.
void pushStub(lua_State* L, Proto** stub, UpVal** nilUv) {
    Closure* cl = luaF_newLclosure(L, 1);
    setclLvalue(L, L->top, cl);
    L->top++;
    Proto* f = luaF_newproto(L);
    cl->l.p = f;
    luaC_objbarrier(L, cl, f);
    f->code = luaM_newvector(L, 1, Instruction);
    f->code[0] = CREATE_ABC(OP_RETURN, 0, 1, 0);
    f->sizecode = 1;
    f->maxstacksize = 2;
    UpVal* uv = luaF_newupval(L);
    cl->l.upvals[0] = uv;
    luaC_objbarrier(L, cl, uv);
    *stub = f;
    *nilUv = uv;
}

// Pushes a closure of `n` upvalues that runs the stub, its upvalues holding
// nil: a stand-in until its real parts are set.
Closure* pushStubClosure(lua_State* L, Proto* stub, UpVal* nilUv, int n) {
    Closure* cl = luaF_newLclosure(L, n);
    setclLvalue(L, L->top, cl);
    L->top++;
    cl->l.p = stub;
    luaC_objbarrier(L, cl, stub);
    for (int i = 0; i < n; i++) {
        cl->l.upvals[i] = nilUv;
        luaC_objbarrier(L, cl, nilUv);
    }
    return cl;
}

// Pushes a box whose one upvalue is new (holding nil) and returns that
// upvalue, to hold a prototype or the value of an upvalue being read.
UpVal* pushBox(lua_State* L, Proto* stub, UpVal* nilUv) {
    Closure* bx = pushStubClosure(L, stub, nilUv, 1);
    UpVal* uv = luaF_newupval(L);
    bx->l.upvals[0] = uv;
    luaC_objbarrier(L, bx, uv);
    return uv;
}

// ---------------------------------------------------------------------------
// Writing

// The reference map: object -> number, open addressing over 16-byte slots.
// Collectable objects are keyed by address; the anchor table keeps every one
// written alive until the call ends, so no address is reused meanwhile.
// Other values are keyed by their bits.
struct RefSlot {
    uint64_t key;
    uint32_t tag;  // 0: empty; 1: a collectable object; else a value's type + 2
    int32_t num;
};

struct Writer {
    lua_State* L;
    unsigned char* buf;
    size_t len;
    size_t cap;
    int counter;
    int depth;
    uintptr_t floor;
    RefSlot* refs;
    size_t refMask;  // slot count - 1
    size_t refCount;
    int anchored;
    Proto* stub;
    UpVal* nilUv;
};

// Stack of the writing function.
enum { kWPerms = 1, kWRoot = 2, kWLocks = 3, kWRefs = 4, kWBuf = 5, kWAnchor = 6, kWAnchors = 7,
       kWAnalyses = 8 };

[[noreturn]] void wFail(Writer* w, const char* msg) {
    lua_pushstring(w->L, msg);
    lua_error(w->L);
    abort();
}

// The buffer is a userdata at kWBuf, doubled when full: a failed write leaves
// nothing to free, and growth costs amortised constant time per byte.
__attribute__((noinline)) void wGrow(Writer* w, size_t need) {
    size_t cap = w->cap;
    while (cap - w->len < need) {
        if (cap > ((size_t)-1) / 2) wFail(w, "persisted data too large");
        cap *= 2;
    }
    unsigned char* nb = (unsigned char*)lua_newuserdata(w->L, cap);
    memcpy(nb, w->buf, w->len);
    lua_replace(w->L, kWBuf);
    w->buf = nb;
    w->cap = cap;
}

inline void wBytes(Writer* w, const void* p, size_t n) {
    if (w->cap - w->len < n) wGrow(w, n);
    memcpy(w->buf + w->len, p, n);
    w->len += n;
}

inline void wInt(Writer* w, int v) {
    int32_t x = v;
    wBytes(w, &x, 4);
}

inline void wByte(Writer* w, int v) {
    unsigned char c = (unsigned char)v;
    wBytes(w, &c, 1);
}

inline void wNil(Writer* w) {
    int32_t z[2] = {0, 0};
    wBytes(w, z, 8);
}

void wObject(Writer* w);

inline size_t refHash(uint64_t key, uint32_t tag) {
    uint64_t h = (key ^ ((uint64_t)tag << 59)) * 0x9E3779B97F4A7C15ull;
    return (size_t)(h ^ (h >> 29));
}

// The slot holding (key, tag), or the empty slot where it belongs.
inline RefSlot* refSlot(Writer* w, uint64_t key, uint32_t tag) {
    size_t i = refHash(key, tag) & w->refMask;
    for (;;) {
        RefSlot* s = &w->refs[i];
        if (s->tag == 0 || (s->key == key && s->tag == tag)) return s;
        i = (i + 1) & w->refMask;
    }
}

__attribute__((noinline)) void refGrow(Writer* w) {
    const size_t n = (w->refMask + 1) * 2;
    if (n > ((size_t)-1) / sizeof(RefSlot)) wFail(w, "Too many objects to persist");
    RefSlot* old = w->refs;
    const size_t oldn = w->refMask + 1;
    RefSlot* nr = (RefSlot*)lua_newuserdata(w->L, n * sizeof(RefSlot));
    memset(nr, 0, n * sizeof(RefSlot));
    w->refs = nr;
    w->refMask = n - 1;
    for (size_t i = 0; i < oldn; i++)
        if (old[i].tag != 0) *refSlot(w, old[i].key, old[i].tag) = old[i];
    lua_replace(w->L, kWRefs);
}

// Enters (key, tag) into the empty slot s found for it.
inline void refInsert(Writer* w, RefSlot* s, uint64_t key, uint32_t tag, int num) {
    s->key = key;
    s->tag = tag;
    s->num = num;
    if (++w->refCount * 2 > w->refMask + 1) refGrow(w);
}

inline void refKey(const TValue* o, uint64_t* key, uint32_t* tag) {
    if (iscollectable(o)) {
        *key = (uint64_t)(uintptr_t)gcvalue(o);
        *tag = 1;
        return;
    }
    *tag = (uint32_t)ttype(o) + 2;
    switch (ttype(o)) {
    case LUA_TNUMBER: {
        const lua_Number d = nvalue(o);
        memcpy(key, &d, sizeof d);
        break;
    }
    case LUA_TBOOLEAN:
        *key = (uint64_t)bvalue(o);
        break;
    case LUA_TLIGHTUSERDATA:
        *key = (uint64_t)(uintptr_t)pvalue(o);
        break;
    default:  // light C function
        *key = (uint64_t)(uintptr_t)fvalue(o);
        break;
    }
}

inline void wEnterChecks(Writer* w) {
    if (!lua_checkstack(w->L, 8) || w->depth >= kMaxDepth || StackNearlyFull(w->floor))
        wFail(w, "Object graph nested too deeply");
}

int wNextNumber(Writer* w) {
    if (w->counter == INT_MAX) wFail(w, "Too many objects to persist");
    return ++w->counter;
}

// Looks the raw object o (a prototype or an upvalue, kept alive by the
// closures and boxes that hold it) up; writes the reference and returns true
// when it was written before, else numbers it and writes the header of its
// first occurrence.
bool wRawSeen(Writer* w, GCObject* o, int type) {
    const uint64_t key = (uint64_t)(uintptr_t)o;
    RefSlot* slot = refSlot(w, key, 1);
    if (slot->tag != 0) {
        wInt(w, 0);
        wInt(w, slot->num);
        return true;
    }
    const int num = wNextNumber(w);
    refInsert(w, slot, key, 1, num);
    wInt(w, 1);
    wInt(w, num);
    wInt(w, type);
    return false;
}

void wProto(Writer* w, Proto* p) {
    lua_State* L = w->L;
    wEnterChecks(w);
    if (wRawSeen(w, obj2gco(p), kTypeProto)) return;
    w->depth++;
    wInt(w, p->sizek);
    for (int i = 0; i < p->sizek; i++) {
        setobj2s(L, L->top, &p->k[i]);
        L->top++;
        wObject(w);
        lua_pop(L, 1);
    }
    wInt(w, p->sizep);
    for (int i = 0; i < p->sizep; i++) wProto(w, p->p[i]);
    wInt(w, p->sizecode);
    wBytes(w, p->code, sizeof(Instruction) * (size_t)p->sizecode);
    wByte(w, p->sizeupvalues);
    wByte(w, p->numparams);
    wByte(w, p->is_vararg);
    wByte(w, p->maxstacksize);
    for (int i = 0; i < p->sizeupvalues; i++) {
        wByte(w, p->upvalues[i].instack);
        wByte(w, p->upvalues[i].idx);
    }
    w->depth--;
}

void wUpval(Writer* w, UpVal* uv) {
    lua_State* L = w->L;
    wEnterChecks(w);
    if (wRawSeen(w, obj2gco(uv), kTypeUpval)) return;
    w->depth++;
    setobj2s(L, L->top, uv->v);
    L->top++;
    wObject(w);
    lua_pop(L, 1);
    w->depth--;
}

void wFunction(Writer* w) {
    lua_State* L = w->L;
    const TValue* o = L->top - 1;
    if (!ttisLclosure(o)) wFail(w, "Attempt to persist a C function");
    LClosure* cl = clLvalue(o);
    wByte(w, cl->nupvalues);
    wProto(w, cl->p);
    for (int i = 0; i < cl->nupvalues; i++) wUpval(w, cl->upvals[i]);
}

// The special-object test: returns 0 for a literal payload, or 1 with the
// function returned by "__persist" on top of the stack.
int wSpecial(Writer* w, int idx, bool isTable) {
    lua_State* L = w->L;
    if (!lua_getmetatable(L, idx)) {
        if (isTable) return 0;
        wFail(w, "Type not literally persistable by default");
    }
    lua_pushliteral(L, "__persist");
    lua_rawget(L, -2);
    switch (lua_type(L, -1)) {
    case LUA_TNIL:
        lua_pop(L, 2);
        if (isTable) return 0;
        wFail(w, "Type not literally persistable by default");
    case LUA_TBOOLEAN:
        if (!lua_toboolean(L, -1)) wFail(w, "Metatable forbade persistence");
        lua_pop(L, 2);
        return 0;
    case LUA_TFUNCTION:
        lua_pushvalue(L, idx);
        lua_call(L, 1, 1);
        if (!lua_isfunction(L, -1)) wFail(w, "__persist function did not return a function");
        lua_remove(L, -2);
        return 1;
    default:
        wFail(w, "__persist not nil, boolean, or function");
    }
}

// Writes the special flag and, for a special object, the function
// "__persist" returned; returns whether the object was special.
bool wSpecialWritten(Writer* w, int idx, bool isTable) {
    const int special = wSpecial(w, idx, isTable);
    wInt(w, special);
    if (special) {
        wObject(w);
        lua_pop(w->L, 1);
    }
    return special;
}

void wTable(Writer* w) {
    lua_State* L = w->L;
    const int idx = lua_absindex(L, -1);
    if (wSpecialWritten(w, idx, true)) return;
    if (lua_getmetatable(L, idx)) {
        wObject(w);
        lua_pop(L, 1);
    } else {
        wNil(w);
    }
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        lua_pushvalue(L, -2);
        wObject(w);
        lua_pop(L, 1);
        wObject(w);
        lua_pop(L, 1);
    }
    wNil(w);
}

void wUserdata(Writer* w) {
    lua_State* L = w->L;
    const int idx = lua_absindex(L, -1);
    if (wSpecialWritten(w, idx, false)) return;
    const size_t n = lua_rawlen(L, idx);
    if (n > INT_MAX) wFail(w, "Userdata too large to persist");
    wInt(w, (int)n);
    wBytes(w, lua_touserdata(L, idx), n);
    lua_getmetatable(L, idx);
    wObject(w);
    lua_pop(L, 1);
    lua_getuservalue(L, idx);
    wObject(w);
    lua_pop(L, 1);
}

struct UvSnap {
    UpVal* uv;
    int level;
};

void wThread(Writer* w) {
    lua_State* L = w->L;
    const int tidx = lua_absindex(L, -1);
    lua_State* L1 = lua_tothread(L, tidx);
    if (L1 == L) wFail(w, "Can't persist currently running thread");
    const int status = L1->status;
    if (status == LUA_OK && L1->ci != &L1->base_ci)
        wFail(w, "Can't persist currently running thread");  // it resumed the running one
    int m = 1, nuv = 0;
    if (status == LUA_YIELD) {
        for (CallInfo* ci = &L1->base_ci; ci != L1->ci; ci = ci->next) m++;
        for (GCObject* o = L1->openupval; o != NULL; o = o->gch.next) nuv++;
    }
    const int n = status >= LUA_ERRRUN ? 1 : (int)(L1->top - L1->stack);

    // All allocation first: the snapshot below must not meet a collection,
    // which could free open upvalues that no closure references.
    unsigned char* mem = (unsigned char*)lua_newuserdata(
        L, nuv * sizeof(UvSnap) + m * (sizeof(Rec) + sizeof(RegSet)));
    UvSnap* snap = (UvSnap*)mem;
    Rec* rec = (Rec*)(snap + nuv);
    RegSet* frameOpen = (RegSet*)(rec + m);
    int boxes = 0;
    if (nuv > 0) {
        if (w->stub == NULL) {
            pushStub(L, &w->stub, &w->nilUv);
            lua_replace(L, kWAnchor);
        }
        lua_createtable(L, nuv, 0);
        boxes = lua_gettop(L);
        // The boxes outlive this thread's payload: the map keys upvalues by
        // address until the call ends.
        lua_pushvalue(L, boxes);
        lua_rawseti(L, kWAnchors, ++w->anchored);
        for (int j = 0; j < nuv; j++) {
            pushStubClosure(L, w->stub, w->nilUv, 1);
            lua_rawseti(L, boxes, j + 1);
        }
    }

    // Snapshot; the boxes keep the open upvalues alive from here on.
    int k = 0;
    for (GCObject* o = L1->openupval; o != NULL && k < nuv; o = o->gch.next, k++) {
        UpVal* uv = gco2uv(o);
        snap[k].uv = uv;
        snap[k].level = (int)(uv->v - L1->stack);
        lua_rawgeti(L, boxes, k + 1);
        LClosure* b = clLvalue(L->top - 1);
        b->upvals[0] = uv;
        luaC_objbarrier(L, b, uv);
        lua_pop(L, 1);
    }
    nuv = k;
    rec[0] = Rec{0, 0, (int)(L1->base_ci.top - L1->stack), 0, 0, 0, 0};
    bool continuation = false;
    if (status == LUA_YIELD) {
        int j = 1;
        for (CallInfo* ci = L1->base_ci.next; j < m; ci = ci->next, j++) {
            Rec* q = &rec[j];
            q->func = (int)(ci->func - L1->stack);
            q->top = (int)(ci->top - L1->stack);
            q->status = ci->callstatus;
            q->nresults = ci->nresults;
            if (isLua(ci)) {
                q->base = (int)(ci->u.l.base - L1->stack);
                q->pc = (int)(ci->u.l.savedpc - clLvalue(ci->func)->p->code);
                q->extra = 0;
            } else {
                q->base = q->pc = 0;
                q->extra = (int)(ci->extra / (ptrdiff_t)sizeof(TValue));
                if (ci == L1->ci && ci->u.c.k != NULL) continuation = true;
            }
        }
    }
    if (continuation)
        wFail(w, "Can't persist thread: it yielded from a C function with a continuation");
    const char* err = checkThread(L, kWAnalyses, L1, n, status, rec, m, NULL, frameOpen);
    for (int j = 0; j < nuv && !err; j++)
        err = checkOpenLevel(rec, m, frameOpen, n, snap[j].level, j ? snap[j - 1].level : -1);
    if (err) {
        lua_pushfstring(L, "Can't persist thread: %s", err);
        lua_error(L);
    }

    // Nothing may run the thread while it is written: code called from here
    // (permanents' metamethods, "__persist" functions) finds it dead.
    lua_pushvalue(L, tidx);
    lua_pushinteger(L, status);
    lua_rawset(L, kWLocks);
    L1->status = LUA_ERRRUN;

    wInt(w, status);
    wInt(w, n);
    // The yield's own slots are dead: resuming puts its results there.
    const int deadLo = status == LUA_YIELD ? rec[m - 1].extra : -1;
    const int deadHi = status == LUA_YIELD ? rec[m - 1].func : -1;
    for (int i = 0; i < n; i++) {
        if (i >= deadLo && i <= deadHi) {
            wNil(w);
            continue;
        }
        setobj2s(L, L->top, L1->stack + i);
        L->top++;
        wObject(w);
        lua_pop(L, 1);
    }
    wInt(w, m);
    for (int j = 0; j < m; j++) {
        const Rec* q = &rec[j];
        const int32_t v[7] = {q->func, q->base, q->top, q->pc, q->status, q->nresults, q->extra};
        wBytes(w, v, sizeof v);
    }
    for (int j = 0; j < nuv; j++) {
        wUpval(w, snap[j].uv);
        wInt(w, snap[j].level);
    }
    wNil(w);

    L1->status = (lu_byte)status;
    lua_pushvalue(L, tidx);
    lua_pushnil(L);
    lua_rawset(L, kWLocks);
    lua_settop(L, tidx);
}

// Writes the object on top of the stack (and leaves it there).
void wObject(Writer* w) {
    lua_State* L = w->L;
    wEnterChecks(w);
    const int t = lua_type(L, -1);
    if (t == LUA_TNIL) {
        wNil(w);
        return;
    }
    uint64_t key;
    uint32_t tag;
    refKey(L->top - 1, &key, &tag);
    RefSlot* slot = refSlot(w, key, tag);
    if (slot->tag != 0) {
        wInt(w, 0);
        wInt(w, slot->num);
        return;
    }
    const int num = wNextNumber(w);
    wInt(w, 1);
    // NaN is not equal to itself and -0 equals 0, so in a table they would
    // not be found again; they are written again each time they are met.
    const lua_Number x = t == LUA_TNUMBER ? lua_tonumber(L, -1) : 1;
    if (x != 0 && x == x) refInsert(w, slot, key, tag, num);
    if (tag == 1) {
        lua_pushvalue(L, -1);
        lua_rawseti(L, kWAnchors, ++w->anchored);
    }
    wInt(w, num);
    lua_pushvalue(L, -1);
    lua_gettable(L, kWPerms);
    if (!lua_isnil(L, -1)) {
        wInt(w, kTypePermanent);
        w->depth++;
        wObject(w);
        w->depth--;
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    wInt(w, t);
    w->depth++;
    switch (t) {
    case LUA_TBOOLEAN:
        wInt(w, lua_toboolean(L, -1));
        break;
    case LUA_TLIGHTUSERDATA: {
        void* p = lua_touserdata(L, -1);
        wBytes(w, &p, sizeof p);
        break;
    }
    case LUA_TNUMBER: {
        lua_Number d = lua_tonumber(L, -1);
        wBytes(w, &d, sizeof d);
        break;
    }
    case LUA_TSTRING: {
        size_t n;
        const char* s = lua_tolstring(L, -1, &n);
        if (n > INT_MAX) wFail(w, "String too long to persist");
        wInt(w, (int)n);
        wBytes(w, s, n);
        break;
    }
    case LUA_TTABLE:
        wTable(w);
        break;
    case LUA_TFUNCTION:
        wFunction(w);
        break;
    case LUA_TUSERDATA:
        wUserdata(w);
        break;
    case LUA_TTHREAD:
        wThread(w);
        break;
    default:
        wFail(w, "Type not literally persistable by default");
    }
    w->depth--;
}

int persistBody(lua_State* L) {
    Writer w;
    memset(&w, 0, sizeof w);
    w.L = L;
    w.floor = NestingFloor();
    lua_settop(L, 3);
    const size_t slots = 1024;
    w.refs = (RefSlot*)lua_newuserdata(L, slots * sizeof(RefSlot));  // kWRefs
    memset(w.refs, 0, slots * sizeof(RefSlot));
    w.refMask = slots - 1;
    w.cap = 1024;
    w.buf = (unsigned char*)lua_newuserdata(L, w.cap);  // kWBuf
    lua_pushnil(L);                                     // kWAnchor
    lua_newtable(L);                                    // kWAnchors
    lua_newtable(L);                                    // kWAnalyses
    lua_pushvalue(L, kWRoot);
    wObject(&w);
    lua_pushlstring(L, (const char*)w.buf, w.len);
    return 1;
}

// ---------------------------------------------------------------------------
// Reading

enum Ctx { kCtxValue, kCtxConst, kCtxProto, kCtxUpval, kCtxUpvalOrNil };
enum : unsigned char { kUnread = 0, kValue = 1, kProtoBox = 2, kUpvalBox = 3 };

struct Reader {
    lua_State* L;
    const unsigned char* data;
    size_t size;
    size_t pos;
    int counter;
    int depth;
    uintptr_t floor;
    unsigned char* kinds;  // per object number: what the reference table holds
    size_t kindsCap;
    Proto* stub;
    UpVal* nilUv;
    int nThreads;
    int nUpvals;
};

// Stack of the reading function.
enum { kRPerms = 1, kRData = 2, kRRefs = 3, kRKinds = 4, kRAnchor = 5, kRThreads = 6, kRUpvals = 7,
       kRAnalyses = 8 };

[[noreturn]] void rFail(Reader* r, const char* what) {
    lua_pushfstring(r->L, "unpersist: %s at byte %d", what,
                    r->pos > (size_t)INT_MAX ? INT_MAX : (int)r->pos);
    lua_error(r->L);
    abort();
}

inline void rNeed(Reader* r, size_t n) {
    if (r->size - r->pos < n) rFail(r, "data ends too early");
}

// A fixed-size value copied out of the data.
template <typename T>
T rValue(Reader* r) {
    T v;
    rNeed(r, sizeof v);
    memcpy(&v, r->data + r->pos, sizeof v);
    r->pos += sizeof v;
    return v;
}

inline int rInt(Reader* r) { return rValue<int32_t>(r); }

inline int rByte(Reader* r) {
    rNeed(r, 1);
    return r->data[r->pos++];
}

// A count of items each taking at least `each` bytes of the rest of the data.
int rCount(Reader* r, size_t each) {
    const int n = rInt(r);
    if (n < 0) rFail(r, "negative count");
    if ((size_t)n > (r->size - r->pos) / each) rFail(r, "count larger than the rest of the data");
    return n;
}

void rSetKind(Reader* r, int num, unsigned char kind) {
    if ((size_t)num >= r->kindsCap) {
        size_t cap = r->kindsCap * 2;
        while (cap <= (size_t)num) cap *= 2;
        unsigned char* nk = (unsigned char*)lua_newuserdata(r->L, cap);
        memcpy(nk, r->kinds, r->kindsCap);
        memset(nk + r->kindsCap, 0, cap - r->kindsCap);
        lua_replace(r->L, kRKinds);
        r->kinds = nk;
        r->kindsCap = cap;
    }
    r->kinds[num] = kind;
}

// Enters the value on top under its number.
void rEnter(Reader* r, int num, unsigned char kind) {
    lua_pushvalue(r->L, -1);
    lua_rawseti(r->L, kRRefs, num);
    r->kinds[num] = kind;
}

LClosure* asBox(Reader* r, const TValue* o) {
    if (!ttisLclosure(o)) return NULL;
    LClosure* cl = clLvalue(o);
    if (cl->p != r->stub || cl->nupvalues != 1 || cl->upvals[0] == NULL) return NULL;
    return cl;
}

Proto* unboxProto(Reader* r, const TValue* o) {
    LClosure* b = asBox(r, o);
    if (b == NULL || rttype(b->upvals[0]->v) != ctb(LUA_TPROTO)) return NULL;
    return gco2p(gcvalue(b->upvals[0]->v));
}

UpVal* unboxUpval(Reader* r, const TValue* o) {
    LClosure* b = asBox(r, o);
    if (b == NULL || b->upvals[0] == r->nilUv || rttype(b->upvals[0]->v) == ctb(LUA_TPROTO))
        return NULL;
    return b->upvals[0];
}

inline bool isConstType(int t) {
    return t == LUA_TNIL || t == LUA_TBOOLEAN || t == LUA_TNUMBER || t == LUA_TSTRING;
}

bool typeAllowed(int ctx, int type) {
    switch (ctx) {
    case kCtxValue:
        return (type >= LUA_TBOOLEAN && type <= LUA_TTHREAD) || type == kTypePermanent;
    case kCtxConst:
        return type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING ||
               type == kTypePermanent;
    case kCtxProto:
        return type == kTypeProto;
    default:
        return type == kTypeUpval;
    }
}

void rObject(Reader* r, int ctx);

void rReference(Reader* r, int ctx) {
    lua_State* L = r->L;
    const int ref = rInt(r);
    if (ref == 0) {
        if (ctx == kCtxProto || ctx == kCtxUpval) rFail(r, "nil in place of a part of a function");
        lua_pushnil(L);
        return;
    }
    if (ref < 0 || ref > r->counter || r->kinds[ref] == kUnread)
        rFail(r, "reference to an object not read yet");
    const unsigned char want = ctx == kCtxProto ? kProtoBox
                               : (ctx == kCtxUpval || ctx == kCtxUpvalOrNil) ? kUpvalBox
                                                                             : kValue;
    if (r->kinds[ref] != want) rFail(r, "reference to an object of the wrong kind");
    lua_rawgeti(L, kRRefs, ref);
    if (ctx == kCtxConst && !isConstType(lua_type(L, -1)))
        rFail(r, "function constant of a type constants cannot have");
    if ((want == kProtoBox && unboxProto(r, L->top - 1) == NULL) ||
        (want == kUpvalBox && unboxUpval(r, L->top - 1) == NULL))
        rFail(r, "damaged reference");
}

// Reads a table's or userdata's special flag; for flag 1 calls the function
// that follows and leaves its result. Returns the flag.
int rSpecial(Reader* r) {
    const int special = rInt(r);
    if (special == 1) {
        rObject(r, kCtxValue);
        lua_call(r->L, 0, 1);
        return 1;
    }
    if (special != 0) rFail(r, "bad special-object flag");
    return 0;
}

// Pops the object read as a metatable and sets it on the value below.
void rSetMetatable(Reader* r) {
    lua_State* L = r->L;
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else if (lua_isnil(L, -1))
        lua_pop(L, 1);
    else
        rFail(r, "metatable is not a table");
}

// Returns whether the object was entered under its number already.
bool rTable(Reader* r, int num) {
    lua_State* L = r->L;
    if (rSpecial(r)) return false;
    lua_newtable(L);
    rEnter(r, num, kValue);
    rObject(r, kCtxValue);
    rSetMetatable(r);
    for (;;) {
        rObject(r, kCtxValue);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        rObject(r, kCtxValue);
        // Raw: the entries were written raw, so "__newindex" must not see them.
        lua_rawset(L, -3);
    }
    return true;
}

bool rUserdata(Reader* r, int num) {
    lua_State* L = r->L;
    if (rSpecial(r)) return false;
    const int n = rCount(r, 1);
    void* u = lua_newuserdata(L, (size_t)n);
    memcpy(u, r->data + r->pos, (size_t)n);
    r->pos += (size_t)n;
    rEnter(r, num, kValue);
    rObject(r, kCtxValue);
    rSetMetatable(r);
    rObject(r, kCtxValue);
    if (!lua_istable(L, -1) && !lua_isnil(L, -1)) rFail(r, "user value is not a table");
    lua_setuservalue(L, -2);
    return true;
}

// A closure is valid at every step: until its parts are read it runs the
// stub's "return" and its upvalues hold nil.
void rClosure(Reader* r, int num) {
    lua_State* L = r->L;
    const int n = rByte(r);
    Closure* cl = pushStubClosure(L, r->stub, r->nilUv, n);
    rEnter(r, num, kValue);
    rObject(r, kCtxProto);
    Proto* p = unboxProto(r, L->top - 1);
    lua_pop(L, 1);
    if (p->sizeupvalues != n) rFail(r, "function's upvalue count differs from its prototype's");
    cl->l.p = p;
    luaC_objbarrier(L, cl, p);
    for (int i = 0; i < n; i++) {
        rObject(r, kCtxUpval);
        UpVal* uv = unboxUpval(r, L->top - 1);
        lua_pop(L, 1);
        cl->l.upvals[i] = uv;
        luaC_objbarrier(L, cl, uv);
    }
}

void rVerify(Reader* r, Proto* f) {
    lua_State* L = r->L;
    const char* err;
    int badpc;
    if (analysisOf(L, kRAnalyses, f, &err, &badpc) == NULL) {
        lua_pushfstring(L, "bad function code (%s, instruction %d)", err, badpc + 1);
        rFail(r, lua_tostring(L, -1));
    }
}

// Pushes a box holding a new prototype. The prototype is unreachable from
// Lua code until it is complete and verified.
void rProto(Reader* r) {
    lua_State* L = r->L;
    UpVal* holder = pushBox(L, r->stub, r->nilUv);
    Proto* f = luaF_newproto(L);
    setgcovalue(L, holder->v, obj2gco(f));
    luaC_objbarrier(L, holder, f);

    const int nk = rCount(r, 8);
    if (nk > 0) {
        TValue* k = luaM_newvector(L, nk, TValue);
        for (int i = 0; i < nk; i++) setnilvalue(&k[i]);
        f->k = k;
        f->sizek = nk;
    }
    for (int i = 0; i < nk; i++) {
        rObject(r, kCtxConst);
        setobj(L, &f->k[i], L->top - 1);
        luaC_barrier(L, f, L->top - 1);
        lua_pop(L, 1);
    }
    const int np = rCount(r, 8);
    if (np > 0) {
        Proto** ps = luaM_newvector(L, np, Proto*);
        for (int i = 0; i < np; i++) ps[i] = NULL;
        f->p = ps;
        f->sizep = np;
    }
    for (int i = 0; i < np; i++) {
        rObject(r, kCtxProto);
        Proto* c = unboxProto(r, L->top - 1);
        lua_pop(L, 1);
        f->p[i] = c;
        luaC_objbarrier(L, f, c);
    }
    const int nc = rCount(r, sizeof(Instruction));
    if (nc < 1) rFail(r, "function without code");
    f->code = luaM_newvector(L, nc, Instruction);
    f->sizecode = nc;
    memcpy(f->code, r->data + r->pos, sizeof(Instruction) * (size_t)nc);
    r->pos += sizeof(Instruction) * (size_t)nc;
    rNeed(r, 4);
    const int nups = r->data[r->pos];
    const int numparams = r->data[r->pos + 1];
    const int vararg = r->data[r->pos + 2];
    const int maxstack = r->data[r->pos + 3];
    r->pos += 4;
    rNeed(r, 2 * (size_t)nups);
    if (nups > 0) {
        Upvaldesc* d = luaM_newvector(L, nups, Upvaldesc);
        for (int i = 0; i < nups; i++) {
            d[i].name = NULL;
            d[i].instack = r->data[r->pos + 2 * i];
            d[i].idx = r->data[r->pos + 2 * i + 1];
        }
        // Attached before any check can fail, so the collector frees it.
        f->upvalues = d;
        f->sizeupvalues = nups;
        for (int i = 0; i < nups; i++)
            if (d[i].instack > 1) rFail(r, "bad upvalue description");
    }
    r->pos += 2 * (size_t)nups;
    f->numparams = (lu_byte)numparams;
    f->is_vararg = (lu_byte)vararg;
    f->maxstacksize = (lu_byte)maxstack;
    rVerify(r, f);
}

// The upvalue exists (holding nil) before its value is read: the value may
// lead back to the upvalue itself, as a module table holding a function
// whose upvalue is that table does.
void rUpval(Reader* r, int num) {
    lua_State* L = r->L;
    UpVal* uv = pushBox(L, r->stub, r->nilUv);
    rEnter(r, num, kUpvalBox);
    rObject(r, kCtxValue);
    setobj(L, uv->v, L->top - 1);
    luaC_barrier(L, uv, uv->v);
    lua_pop(L, 1);
}

// Grows L1's stack with memory allocated through L: an allocation failure
// must unwind the reading thread, not L1.
__attribute__((noinline)) void growThreadStack(lua_State* L, lua_State* L1, int size) {
    if (size <= L1->stacksize) return;
    TValue* ns = luaM_newvector(L, size, TValue);
    TValue* old = L1->stack;
    const int oldsize = L1->stacksize;
    if (size <= oldsize) {
        luaM_freearray(L, ns, size);
        return;
    }
    for (int i = 0; i < oldsize; i++) setobj(L, ns + i, old + i);
    for (int i = oldsize; i < size; i++) setnilvalue(ns + i);
    L1->top = ns + (L1->top - old);
    for (CallInfo* ci = L1->ci; ci != NULL; ci = ci->previous) {
        ci->top = ns + (ci->top - old);
        ci->func = ns + (ci->func - old);
        if (isLua(ci)) ci->u.l.base = ns + (ci->u.l.base - old);
    }
    for (GCObject* up = L1->openupval; up != NULL; up = up->gch.next)
        gco2uv(up)->v = ns + (gco2uv(up)->v - old);
    L1->stack = ns;
    L1->stacksize = size;
    L1->stack_last = ns + size - EXTRA_STACK;
    luaM_freearray(L, old, oldsize);
}

void linkRecords(lua_State* L, lua_State* L1, const Rec* rec, int m) {
    CallInfo* ci = &L1->base_ci;
    ci->func = L1->stack;
    ci->top = L1->stack + rec[0].top;
    ci->callstatus = 0;
    ci->nresults = 0;
    ci->extra = 0;
    for (int j = 1; j < m; j++) {
        CallInfo* nci = luaM_new(L, CallInfo);
        const Rec* q = &rec[j];
        StkId stk = L1->stack;
        nci->previous = L1->ci;
        nci->next = NULL;
        nci->func = stk + q->func;
        nci->top = stk + q->top;
        nci->nresults = (short)q->nresults;
        nci->callstatus = (lu_byte)q->status;
        if (q->status & CIST_LUA) {
            nci->extra = 0;
            nci->u.l.base = stk + q->base;
            nci->u.l.savedpc = clLvalue(nci->func)->p->code + q->pc;
        } else {
            nci->extra = (ptrdiff_t)q->extra * (ptrdiff_t)sizeof(TValue);
            nci->u.c.ctx = 0;
            nci->u.c.k = NULL;
            nci->u.c.old_errfunc = 0;
            nci->u.c.old_allowhook = 1;
            nci->u.c.status = LUA_OK;
        }
        L1->ci->next = nci;
        L1->ci = nci;
    }
}

// A new coroutine stays "dead" (unresumable) until the whole stream is read;
// its open upvalues are relinked and its status set at the end.
void rThread(Reader* r, int num) {
    lua_State* L = r->L;
    const int status = rInt(r);
    if (status < LUA_OK || status > LUA_ERRERR) rFail(r, "bad thread status");
    lua_State* L1 = lua_newthread(L);
    L1->status = LUA_ERRRUN;
    rEnter(r, num, kValue);
    const int tidx = lua_gettop(L);
    const int n = rCount(r, 8);
    if (n < 1 || n > kMaxTop) rFail(r, "bad thread stack size");
    growThreadStack(L, L1, n + EXTRA_STACK);
    L1->top = L1->stack + n;
    for (int i = 0; i < n; i++) {
        rObject(r, kCtxValue);
        setobj2s(L, L1->stack + i, L->top - 1);
        L->top--;
    }
    const int m = rCount(r, 7 * 4);
    if (m < 1) rFail(r, "thread without its base call record");
    Rec* rec = (Rec*)lua_newuserdata(L, m * (sizeof(Rec) + sizeof(RegSet)));
    RegSet* frameOpen = (RegSet*)(rec + m);
    int need = n;
    for (int j = 0; j < m; j++) {
        Rec* q = &rec[j];
        q->func = rInt(r);
        q->base = rInt(r);
        q->top = rInt(r);
        q->pc = rInt(r);
        q->status = rInt(r);
        q->nresults = rInt(r);
        q->extra = rInt(r);
    }
    const char* err = checkThread(L, kRAnalyses, L1, n, status, rec, m, r->stub, frameOpen);
    if (err) rFail(r, err);
    for (int j = 0; j < m; j++)
        if (rec[j].top > need) need = rec[j].top;
    growThreadStack(L, L1, need + EXTRA_STACK);
    linkRecords(L, L1, rec, m);

    int prev = -1;
    for (;;) {
        rObject(r, kCtxUpvalOrNil);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        const int level = rInt(r);
        err = checkOpenLevel(rec, m, frameOpen, n, level, prev);
        if (err) rFail(r, err);
        prev = level;
        const int at = 3 * r->nUpvals;
        lua_rawseti(L, kRUpvals, at + 1);
        lua_pushvalue(L, tidx);
        lua_rawseti(L, kRUpvals, at + 2);
        lua_pushinteger(L, level);
        lua_rawseti(L, kRUpvals, at + 3);
        r->nUpvals++;
    }
    lua_pop(L, 1);  // records
    const int at = 2 * r->nThreads;
    lua_pushvalue(L, tidx);
    lua_rawseti(L, kRThreads, at + 1);
    lua_pushinteger(L, status);
    lua_rawseti(L, kRThreads, at + 2);
    r->nThreads++;
}

void rObject(Reader* r, int ctx) {
    lua_State* L = r->L;
    if (!lua_checkstack(L, 8)) rFail(r, "data nested too deeply");
    const int flag = rInt(r);
    if (flag == 0) {
        rReference(r, ctx);
        return;
    }
    if (flag != 1) rFail(r, "bad object header");
    const int num = rInt(r);
    if (num != r->counter + 1) rFail(r, "object numbers out of sequence");
    r->counter = num;
    rSetKind(r, num, kUnread);
    const int type = rInt(r);
    if (!typeAllowed(ctx == kCtxUpvalOrNil ? kCtxUpval : ctx, type)) rFail(r, "unexpected type code");
    if (++r->depth > kMaxDepth || StackNearlyFull(r->floor)) rFail(r, "data nested too deeply");
    bool early = false;
    unsigned char kind = kValue;
    switch (type) {
    case LUA_TBOOLEAN: {
        const int b = rInt(r);
        if (b != 0 && b != 1) rFail(r, "bad boolean");
        lua_pushboolean(L, b);
        break;
    }
    case LUA_TLIGHTUSERDATA:
        lua_pushlightuserdata(L, rValue<void*>(r));
        break;
    case LUA_TNUMBER:
        lua_pushnumber(L, rValue<lua_Number>(r));
        break;
    case LUA_TSTRING: {
        const int n = rCount(r, 1);
        lua_pushlstring(L, (const char*)r->data + r->pos, (size_t)n);
        r->pos += (size_t)n;
        break;
    }
    case LUA_TTABLE:
        early = rTable(r, num);
        break;
    case LUA_TFUNCTION:
        rClosure(r, num);
        early = true;
        break;
    case LUA_TUSERDATA:
        early = rUserdata(r, num);
        break;
    case LUA_TTHREAD:
        rThread(r, num);
        early = true;
        break;
    case kTypeProto:
        rProto(r);
        kind = kProtoBox;
        break;
    case kTypeUpval:
        rUpval(r, num);
        early = true;
        break;
    default:  // kTypePermanent
        rObject(r, kCtxValue);
        lua_gettable(L, kRPerms);
        if (ctx == kCtxConst && !isConstType(lua_type(L, -1)))
            rFail(r, "function constant of a type constants cannot have");
        break;
    }
    if (!early) rEnter(r, num, kind);
    r->depth--;
}

struct Pending {
    UpVal* uv;
    lua_State* th;
    int level;
    int seq;
};

int comparePending(const void* a, const void* b) {
    const Pending* x = (const Pending*)a;
    const Pending* y = (const Pending*)b;
    if (x->th != y->th) return (uintptr_t)x->th < (uintptr_t)y->th ? -1 : 1;
    return x->seq < y->seq ? -1 : (x->seq > y->seq ? 1 : 0);
}

int comparePtr(const void* a, const void* b) {
    uintptr_t x = (uintptr_t) * (UpVal* const*)a, y = (uintptr_t) * (UpVal* const*)b;
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool isPending(UpVal* const* sorted, int n, GCObject* o) {
    UpVal* key = gco2uv(o);
    return bsearch(&key, sorted, (size_t)n, sizeof(UpVal*), comparePtr) != NULL;
}

// Gives a closed upvalue the colour of an open one: open upvalues are never
// black, and while the collector keeps its invariant they count as reached
// (gray), so the atomic phase marks the value they point to.
void recolourOpened(global_State* g, GCObject* o) {
    int m = o->gch.marked & ~bitmask(OLDBIT);
    m &= ~(WHITEBITS | bitmask(BLACKBIT));
    if (!keepinvariant(g)) m |= luaC_white(g);
    o->gch.marked = (lu_byte)m;
}

// The end of reading: open upvalues are moved onto their coroutines' stacks
// and the coroutines get their real status. Everything is checked before the
// first change, and the changes themselves allocate nothing.
__attribute__((noinline)) void rFinish(Reader* r) {
    lua_State* L = r->L;
    global_State* g = G(L);
    const int nu = r->nUpvals;
    if (nu > 0) {
        Pending* pend = (Pending*)lua_newuserdata(L, nu * (sizeof(Pending) + sizeof(UpVal*)));
        UpVal** sorted = (UpVal**)(pend + nu);
        for (int j = 0; j < nu; j++) {
            lua_rawgeti(L, kRUpvals, 3 * j + 1);
            lua_rawgeti(L, kRUpvals, 3 * j + 2);
            lua_rawgeti(L, kRUpvals, 3 * j + 3);
            Pending* e = &pend[j];
            e->uv = unboxUpval(r, L->top - 3);
            e->th = lua_tothread(L, -2);
            e->level = (int)lua_tointeger(L, -1);
            e->seq = j;
            lua_pop(L, 3);
            if (e->uv == NULL || e->th == NULL || e->level < 1 ||
                e->level >= (int)(e->th->top - e->th->stack))
                rFail(r, "damaged open upvalue list");
            if (e->uv->v != &e->uv->u.value) rFail(r, "upvalue open on two stacks");
            sorted[j] = e->uv;
        }
        qsort(sorted, (size_t)nu, sizeof(UpVal*), comparePtr);
        for (int j = 1; j < nu; j++)
            if (sorted[j] == sorted[j - 1]) rFail(r, "upvalue open on two stacks");
        int found = 0;
        for (GCObject* o = g->allgc; o != NULL && found < nu; o = o->gch.next)
            if (o->gch.tt == LUA_TUPVAL && isPending(sorted, nu, o)) found++;
        if (found != nu) rFail(r, "open upvalue not found among the collector's objects");

        // From here on nothing can fail.
        int left = nu;
        for (GCObject** pp = &g->allgc; *pp != NULL && left > 0;) {
            GCObject* o = *pp;
            if (o->gch.tt == LUA_TUPVAL && isPending(sorted, nu, o)) {
                *pp = o->gch.next;
                if (g->sweepgc == &o->gch.next) g->sweepgc = pp;
                left--;
            } else {
                pp = &o->gch.next;
            }
        }
        qsort(pend, (size_t)nu, sizeof(Pending), comparePending);
        UpVal* tail = NULL;
        for (int j = 0; j < nu; j++) {
            Pending* e = &pend[j];
            UpVal* uv = e->uv;
            GCObject* o = obj2gco(uv);
            recolourOpened(g, o);
            uv->v = e->th->stack + e->level;
            uv->u.l.prev = &g->uvhead;
            uv->u.l.next = g->uvhead.u.l.next;
            uv->u.l.next->u.l.prev = uv;
            g->uvhead.u.l.next = uv;
            o->gch.next = NULL;
            if (j == 0 || pend[j - 1].th != e->th)
                e->th->openupval = o;
            else
                obj2gco(tail)->gch.next = o;
            tail = uv;
        }
        lua_pop(L, 1);
    }
    for (int j = 0; j < r->nThreads; j++) {
        lua_rawgeti(L, kRThreads, 2 * j + 1);
        lua_rawgeti(L, kRThreads, 2 * j + 2);
        lua_State* th = lua_tothread(L, -2);
        th->status = (lu_byte)lua_tointeger(L, -1);
        lua_pop(L, 2);
    }
}

}  // namespace

extern "C" int pluto_persist(lua_State* L) {
    lua_settop(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_newtable(L);  // threads being written -> their status
    lua_pushcfunction(L, persistBody);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    const int rc = lua_pcall(L, 3, 1, 0);
    lua_pushnil(L);
    while (lua_next(L, 3)) {
        lua_State* t = lua_tothread(L, -2);
        if (t != NULL) t->status = (lu_byte)lua_tointeger(L, -1);
        lua_pop(L, 1);
    }
    if (rc != LUA_OK) return lua_error(L);
    return 1;
}

extern "C" int pluto_unpersist(lua_State* L) {
    lua_settop(L, 2);
    luaL_checktype(L, 2, LUA_TSTRING);
    luaL_checktype(L, 1, LUA_TTABLE);
    Reader r;
    memset(&r, 0, sizeof r);
    r.L = L;
    r.floor = NestingFloor();
    size_t len;
    r.data = (const unsigned char*)lua_tolstring(L, kRData, &len);
    r.size = len;
    lua_newtable(L);  // kRRefs: number -> object
    r.kindsCap = 64;
    r.kinds = (unsigned char*)lua_newuserdata(L, r.kindsCap);  // kRKinds
    memset(r.kinds, 0, r.kindsCap);
    pushStub(L, &r.stub, &r.nilUv);  // kRAnchor
    lua_newtable(L);                 // kRThreads
    lua_newtable(L);                 // kRUpvals
    lua_newtable(L);                 // kRAnalyses
    rObject(&r, kCtxValue);
    if (r.pos != r.size) rFail(&r, "data goes on after the end of the root object");
    rFinish(&r);
    return 1;
}

extern "C" int luaopen_pluto(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"persist", pluto_persist},
        {"unpersist", pluto_unpersist},
        {NULL, NULL},
    };
    luaL_newlib(L, functions);
    lua_pushvalue(L, -1);
    lua_setglobal(L, LUA_PLUTOLIBNAME);
    return 1;
}
