// Internals shared by the writer, the reader and the verifier of the "pluto"
// library (LuaPersistence.h). Only these translation units may include it:
// it brings in Lua's internal headers, whose macros must reach no other file
// (luabind's least of all).
//
// Lua is built as C, so its errors unwind with longjmp: no function of these
// files keeps an object with a destructor alive across a call into Lua.
#pragma once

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

namespace lua_persistence {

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
inline uintptr_t NestingFloor() {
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

// Registers of one frame (Lua has at most 256).
struct RegSet {
    uint32_t w[8];
};

// ---------------------------------------------------------------------------
// The verifier (LuaPersistenceVerifier.cpp)

// The checked code of a prototype and its register states.
struct Analysis;

// The analysis of p, computed once per call: `cache` is the stack index of a
// table from prototype addresses (the prototypes stay alive meanwhile) to
// analyses. Leaves the stack as it was. NULL, with *err and *badpc (the
// instruction, or -1) set, when the code fails the checks.
Analysis* analysisOf(lua_State* L, int cache, const Proto* p, const char** err, int* badpc);

// A call record of a coroutine as the stream holds it.
struct Rec {
    int func, base, top, pc, status, nresults, extra;
};

// Checks the records of L1 against its stack slots [0, n); `stub` is the
// prototype of functions still being read (NULL when writing). frameOpen[j]
// receives the registers of Lua frame j that may have open upvalues. Pushes
// and pops scratch memory on L. Returns NULL, or what is wrong.
const char* checkThread(lua_State* L, int cache, lua_State* L1, int n, int status, const Rec* rec,
                        int m, const Proto* stub, RegSet* frameOpen);

// An open upvalue must sit on a register of a Lua frame that the frame's
// code may have captured, so that the frame closes it when it returns.
// `prev` is the level of the upvalue before it in the list, or -1.
const char* checkOpenLevel(const Rec* rec, int m, const RegSet* frameOpen, int n, int level, int prev);

// ---------------------------------------------------------------------------
// Stand-ins for objects still being read or written

// Pushes a closure with one upvalue whose prototype is a lone "return":
// calling it does nothing. Its prototype stands in for prototypes still being
// read and gives closures that carry a prototype or an upvalue through the
// reference table ("boxes"); its upvalue holds nil and stands in for upvalues
// still being read.
inline void pushStub(lua_State* L, Proto** stub, UpVal** nilUv) {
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
inline Closure* pushStubClosure(lua_State* L, Proto* stub, UpVal* nilUv, int n) {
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
inline UpVal* pushBox(lua_State* L, Proto* stub, UpVal* nilUv) {
    Closure* bx = pushStubClosure(L, stub, nilUv, 1);
    UpVal* uv = luaF_newupval(L);
    bx->l.upvals[0] = uv;
    luaC_objbarrier(L, bx, uv);
    return uv;
}

}  // namespace lua_persistence
