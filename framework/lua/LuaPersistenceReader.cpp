// The reading half of the "pluto" library: rebuilds the value graph directly
// on Lua's internal structures (closures, prototypes, upvalues, coroutine
// stacks and call records), which the public API cannot reach.
//
// Reading trusts nothing in the data. Every count is checked against the rest
// of the input, every reference against the objects read so far, every
// prototype's code (LuaPersistenceVerifier.cpp) against what the virtual
// machine relies on, and every call record of a coroutine against its stack
// and code, before any of it can run. Objects under construction stay valid
// at every allocation, so a garbage collection in the middle of reading (or
// an error) never meets a broken one.

#include "framework/lua/LuaPersistenceInternal.h"

using namespace lua_persistence;

namespace {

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
