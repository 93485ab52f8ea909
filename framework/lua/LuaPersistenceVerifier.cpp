// Checks of the "pluto" reader and writer: function code against everything
// Lua's virtual machine takes for granted, and the call records of a
// suspended coroutine against its stack and code. Nothing of a stream may
// run before it has passed here.

#include "framework/lua/LuaPersistenceInternal.h"

namespace lua_persistence {

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

const char* checkThread(lua_State* L, int cache, lua_State* L1, int n, int status, const Rec* rec,
                        int m, const Proto* stub, RegSet* frameOpen) {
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

}  // namespace lua_persistence
