// The writing half of the "pluto" library: walks the value graph depth
// first, numbers every object it meets and writes each one in full only
// once. The stream format is described in PERSISTENCE.md beside this file.

#include "framework/lua/LuaPersistenceInternal.h"

#include <cctype>

using namespace lua_persistence;

namespace {

// The reference map: object -> number, open addressing over 16-byte slots.
// Collectable objects are keyed by address; the anchor table keeps every one
// written alive until the call ends, so no address is reused meanwhile.
// Other values are keyed by their bits.
struct RefSlot {
    uint64_t key;
    uint32_t tag;  // 0: empty; 1: a collectable object; else a value's type + 2
    int32_t num;
};

// The output buffer and the reference map live outside the collector, in
// memory from the state's allocator that the caller of the writing function
// owns and frees when the call ends, whether it succeeded or not: large and
// short-lived, they would otherwise stay behind as garbage (every doubling
// too) and make the collector work for nothing.
struct Scratch {
    lua_Alloc alloc;
    void* ud;
    unsigned char* buf;
    size_t cap;
    RefSlot* refs;
    size_t slots;
    struct Step* trail;
    size_t trailCap;
};

// One step of the way from the root to the object being written, so that an
// error can say where the object was met. Containers push a step and update
// it as they go from part to part.
enum StepKind {
    kStepEntry,        // the value under the key at stack slot `index`
    kStepKey,          // a key of the table
    kStepMetatable,
    kStepUservalue,
    kStepPersist,      // the function "__persist" returned
    kStepUpvalue,      // upvalue `index` of closure `cl`
    kStepStack,        // stack slot `index` of a coroutine
    kStepOpenUpvalue,  // the open upvalue on stack slot `index` of a coroutine
    kStepPermanent,    // the key the permanents table gave
};

struct Step {
    int kind;
    int index;
    const LClosure* cl;
};

struct Writer {
    lua_State* L;
    Scratch* scratch;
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
    Step* trail;
    int trailLen;
    int trailCap;
};

// Stack of the writing function.
enum { kWPerms = 1, kWRoot = 2, kWLocks = 3, kWScratch = 4, kWAnchor = 5, kWAnchors = 6,
       kWAnalyses = 7 };

[[noreturn]] void wFail(Writer* w, const char* msg) {
    lua_pushstring(w->L, msg);
    lua_error(w->L);
    abort();
}

// Pushes the text of step `i`.
void pushStep(Writer* w, int i) {
    lua_State* L = w->L;
    const Step& st = w->trail[i];
    switch (st.kind) {
    case kStepEntry:
        switch (lua_type(L, st.index)) {
        case LUA_TSTRING: {
            size_t n;
            const char* k = lua_tolstring(L, st.index, &n);
            bool name = n > 0 && n <= 40 && (isalpha((unsigned char)k[0]) || k[0] == '_');
            for (size_t j = 0; name && j < n; j++) name = isalnum((unsigned char)k[j]) || k[j] == '_';
            if (name) {
                lua_pushfstring(L, ".%s", k);
            } else {
                char shown[44];
                size_t m = 0;
                for (size_t j = 0; j < n && m < 40; j++)
                    shown[m++] = isprint((unsigned char)k[j]) && k[j] != '"' ? k[j] : '?';
                shown[m] = 0;
                lua_pushfstring(L, "[\"%s%s\"]", shown, n > 40 ? "..." : "");
            }
            break;
        }
        case LUA_TNUMBER: {
            const lua_Number x = lua_tonumber(L, st.index);
            if (x >= INT_MIN && x <= INT_MAX && x == (lua_Number)(int)x)
                lua_pushfstring(L, "[%d]", (int)x);
            else
                lua_pushfstring(L, "[%f]", x);
            break;
        }
        case LUA_TBOOLEAN:
            lua_pushstring(L, lua_toboolean(L, st.index) ? "[true]" : "[false]");
            break;
        default:
            lua_pushfstring(L, "[<%s>]", luaL_typename(L, st.index));
        }
        break;
    case kStepKey:
        lua_pushliteral(L, "<key>");
        break;
    case kStepMetatable:
        lua_pushliteral(L, "<metatable>");
        break;
    case kStepUservalue:
        lua_pushliteral(L, "<uservalue>");
        break;
    case kStepPersist:
        lua_pushliteral(L, "<__persist>");
        break;
    case kStepUpvalue: {
        const Proto* p = st.cl->p;
        char source[LUA_IDSIZE];
        luaO_chunkid(source, p->source ? getstr(p->source) : "=?", LUA_IDSIZE);
        const TString* name = st.index < p->sizeupvalues ? p->upvalues[st.index].name : NULL;
        if (name != NULL)
            lua_pushfstring(L, "<upvalue '%s' of function at %s:%d>", getstr(name), source, p->linedefined);
        else
            lua_pushfstring(L, "<upvalue %d of function at %s:%d>", st.index + 1, source, p->linedefined);
        break;
    }
    case kStepStack:
        lua_pushfstring(L, "<stack slot %d>", st.index);
        break;
    case kStepOpenUpvalue:
        lua_pushfstring(L, "<open upvalue on stack slot %d>", st.index);
        break;
    default:
        lua_pushliteral(L, "<permanent key>");
    }
}

// Raises msg followed by where the object being written was met: the way
// from the root ("root.players[3].callback"), very long ways shortened in
// the middle.
[[noreturn]] void wFailAt(Writer* w, const char* msg) {
    lua_State* L = w->L;
    if (!lua_checkstack(L, 4)) wFail(w, msg);
    lua_pushfstring(L, "%s at root", msg);
    const int head = 8, tail = 40;
    for (int i = 0; i < w->trailLen; i++) {
        if (w->trailLen > head + tail && i == head) {
            lua_pushliteral(L, "...");
            lua_concat(L, 2);
            i = w->trailLen - tail;
        }
        pushStep(w, i);
        lua_concat(L, 2);
    }
    lua_error(L);
    abort();
}

__attribute__((noinline)) void wGrowTrail(Writer* w) {
    Scratch* sc = w->scratch;
    const size_t cap = sc->trailCap ? sc->trailCap * 2 : 64;
    Step* nt = (Step*)sc->alloc(sc->ud, sc->trail, sc->trailCap * sizeof(Step), cap * sizeof(Step));
    if (nt == NULL) wFail(w, "not enough memory");
    sc->trail = w->trail = nt;
    sc->trailCap = cap;
    w->trailCap = (int)cap;
}

// Pushes a step and returns its index (the trail may move as it grows).
inline int wPush(Writer* w, int kind, int index = 0) {
    if (w->trailLen == w->trailCap) wGrowTrail(w);
    Step* st = &w->trail[w->trailLen];
    st->kind = kind;
    st->index = index;
    st->cl = NULL;
    return w->trailLen++;
}

inline void wPop(Writer* w) { w->trailLen--; }

// The buffer doubles when full, so growth costs amortised constant time per
// byte; a failed growth leaves the old buffer to the scratch's owner.
__attribute__((noinline)) void wGrow(Writer* w, size_t need) {
    size_t cap = w->cap;
    while (cap - w->len < need) {
        if (cap > ((size_t)-1) / 2) wFail(w, "persisted data too large");
        cap *= 2;
    }
    Scratch* sc = w->scratch;
    unsigned char* nb = (unsigned char*)sc->alloc(sc->ud, sc->buf, sc->cap, cap);
    if (nb == NULL) wFail(w, "not enough memory");
    sc->buf = w->buf = nb;
    sc->cap = w->cap = cap;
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

// Objects are mostly met in the order they were allocated, so neighbours in
// memory are looked up one after the other. Collectable objects therefore
// keep their place within a 2 KB stretch of memory (objects are at least 32
// bytes apart) and only the stretch is scattered: a run of lookups then
// touches a few cache lines of the map instead of one per object, however
// large the map.
inline size_t refHash(uint64_t key, uint32_t tag) {
    if (tag == 1) {
        uint64_t h = (key >> 11) * 0x9E3779B97F4A7C15ull;
        return (size_t)(((h ^ (h >> 29)) << 6) | ((key >> 5) & 63));
    }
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
    Scratch* sc = w->scratch;
    RefSlot* old = w->refs;
    const size_t oldn = w->refMask + 1;
    RefSlot* nr = (RefSlot*)sc->alloc(sc->ud, NULL, 0, n * sizeof(RefSlot));
    if (nr == NULL) wFail(w, "not enough memory");
    memset(nr, 0, n * sizeof(RefSlot));
    w->refs = nr;
    w->refMask = n - 1;
    for (size_t i = 0; i < oldn; i++)
        if (old[i].tag != 0) *refSlot(w, old[i].key, old[i].tag) = old[i];
    sc->refs = nr;
    sc->slots = n;
    sc->alloc(sc->ud, old, oldn * sizeof(RefSlot), 0);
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
    if (!ttisLclosure(o)) wFailAt(w, "Attempt to persist a C function");
    LClosure* cl = clLvalue(o);
    wByte(w, cl->nupvalues);
    wProto(w, cl->p);
    const int si = wPush(w, kStepUpvalue);
    w->trail[si].cl = cl;
    for (int i = 0; i < cl->nupvalues; i++) {
        w->trail[si].index = i;
        wUpval(w, cl->upvals[i]);
    }
    wPop(w);
}

// The special-object test: returns 0 for a literal payload, or 1 with the
// function returned by "__persist" on top of the stack.
int wSpecial(Writer* w, int idx, bool isTable) {
    lua_State* L = w->L;
    if (!lua_getmetatable(L, idx)) {
        if (isTable) return 0;
        wFailAt(w, "Type not literally persistable by default");
    }
    lua_pushliteral(L, "__persist");
    lua_rawget(L, -2);
    switch (lua_type(L, -1)) {
    case LUA_TNIL:
        lua_pop(L, 2);
        if (isTable) return 0;
        wFailAt(w, "Type not literally persistable by default");
    case LUA_TBOOLEAN:
        if (!lua_toboolean(L, -1)) wFailAt(w, "Metatable forbade persistence");
        lua_pop(L, 2);
        return 0;
    case LUA_TFUNCTION:
        lua_pushvalue(L, idx);
        lua_call(L, 1, 1);
        if (!lua_isfunction(L, -1)) wFailAt(w, "__persist function did not return a function");
        lua_remove(L, -2);
        return 1;
    default:
        wFailAt(w, "__persist not nil, boolean, or function");
    }
}

// Writes the special flag and, for a special object, the function
// "__persist" returned; returns whether the object was special.
bool wSpecialWritten(Writer* w, int idx, bool isTable) {
    const int special = wSpecial(w, idx, isTable);
    wInt(w, special);
    if (special) {
        wPush(w, kStepPersist);
        wObject(w);
        wPop(w);
        lua_pop(w->L, 1);
    }
    return special;
}

void wTable(Writer* w) {
    lua_State* L = w->L;
    const int idx = lua_absindex(L, -1);
    if (wSpecialWritten(w, idx, true)) return;
    const int si = wPush(w, kStepMetatable);
    if (lua_getmetatable(L, idx)) {
        wObject(w);
        lua_pop(L, 1);
    } else {
        wNil(w);
    }
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        w->trail[si].kind = kStepKey;
        lua_pushvalue(L, -2);
        wObject(w);
        lua_pop(L, 1);
        w->trail[si].kind = kStepEntry;
        w->trail[si].index = lua_gettop(L) - 1;
        wObject(w);
        lua_pop(L, 1);
    }
    wPop(w);
    wNil(w);
}

void wUserdata(Writer* w) {
    lua_State* L = w->L;
    const int idx = lua_absindex(L, -1);
    if (wSpecialWritten(w, idx, false)) return;
    const size_t n = lua_rawlen(L, idx);
    if (n > INT_MAX) wFailAt(w, "Userdata too large to persist");
    wInt(w, (int)n);
    wBytes(w, lua_touserdata(L, idx), n);
    const int si = wPush(w, kStepMetatable);
    lua_getmetatable(L, idx);
    wObject(w);
    lua_pop(L, 1);
    w->trail[si].kind = kStepUservalue;
    lua_getuservalue(L, idx);
    wObject(w);
    lua_pop(L, 1);
    wPop(w);
}

struct UvSnap {
    UpVal* uv;
    int level;
};

void wThread(Writer* w) {
    lua_State* L = w->L;
    const int tidx = lua_absindex(L, -1);
    lua_State* L1 = lua_tothread(L, tidx);
    if (L1 == L) wFailAt(w, "Can't persist currently running thread");
    const int status = L1->status;
    if (status == LUA_OK && L1->ci != &L1->base_ci)
        wFailAt(w, "Can't persist currently running thread");  // it resumed the running one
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
        wFailAt(w, "Can't persist thread: it yielded from a C function with a continuation");
    const char* err = checkThread(L, kWAnalyses, L1, n, status, rec, m, NULL, frameOpen);
    for (int j = 0; j < nuv && !err; j++)
        err = checkOpenLevel(rec, m, frameOpen, n, snap[j].level, j ? snap[j - 1].level : -1);
    if (err) {
        lua_pushfstring(L, "Can't persist thread: %s", err);
        wFailAt(w, lua_tostring(L, -1));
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
    const int si = wPush(w, kStepStack);
    for (int i = 0; i < n; i++) {
        if (i >= deadLo && i <= deadHi) {
            wNil(w);
            continue;
        }
        w->trail[si].index = i;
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
    w->trail[si].kind = kStepOpenUpvalue;
    for (int j = 0; j < nuv; j++) {
        w->trail[si].index = snap[j].level;
        wUpval(w, snap[j].uv);
        wInt(w, snap[j].level);
    }
    wPop(w);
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
        wPush(w, kStepPermanent);
        wObject(w);
        wPop(w);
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
        if (n > INT_MAX) wFailAt(w, "String too long to persist");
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
        wFailAt(w, "Type not literally persistable by default");
    }
    w->depth--;
}

int persistBody(lua_State* L) {
    Writer w;
    memset(&w, 0, sizeof w);
    w.L = L;
    w.floor = NestingFloor();
    lua_settop(L, kWScratch);
    Scratch* sc = (Scratch*)lua_touserdata(L, kWScratch);
    w.scratch = sc;
    const size_t slots = 1024;
    sc->refs = (RefSlot*)sc->alloc(sc->ud, NULL, 0, slots * sizeof(RefSlot));
    if (sc->refs == NULL) wFail(&w, "not enough memory");
    sc->slots = slots;
    memset(sc->refs, 0, slots * sizeof(RefSlot));
    w.refs = sc->refs;
    w.refMask = slots - 1;
    sc->buf = (unsigned char*)sc->alloc(sc->ud, NULL, 0, 1024);
    if (sc->buf == NULL) wFail(&w, "not enough memory");
    sc->cap = 1024;
    w.buf = sc->buf;
    w.cap = sc->cap;
    lua_pushnil(L);                                     // kWAnchor
    lua_newtable(L);                                    // kWAnchors
    lua_newtable(L);                                    // kWAnalyses
    lua_pushvalue(L, kWRoot);
    wObject(&w);
    lua_pushlstring(L, (const char*)w.buf, w.len);
    return 1;
}

}  // namespace

extern "C" int pluto_persist(lua_State* L) {
    lua_settop(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_newtable(L);  // threads being written -> their status
    Scratch scratch;
    memset(&scratch, 0, sizeof scratch);
    scratch.alloc = lua_getallocf(L, &scratch.ud);
    lua_pushcfunction(L, persistBody);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_pushlightuserdata(L, &scratch);
    // Nothing the writer makes becomes garbage before the call ends, so the
    // collector's steps during it (triggered by the anchor table's growth)
    // would only walk the graph being written, over and over with millions
    // of objects. It is held off for the call (collectgarbage() from a
    // "__persist" function still works) and let run again afterwards only
    // when it was running before.
    const bool collecting = lua_gc(L, LUA_GCISRUNNING, 0) != 0;
    if (collecting) lua_gc(L, LUA_GCSTOP, 0);
    const int rc = lua_pcall(L, 4, 1, 0);
    if (collecting) lua_gc(L, LUA_GCRESTART, 0);
    if (scratch.buf != NULL) scratch.alloc(scratch.ud, scratch.buf, scratch.cap, 0);
    if (scratch.refs != NULL) scratch.alloc(scratch.ud, scratch.refs, scratch.slots * sizeof(RefSlot), 0);
    if (scratch.trail != NULL) scratch.alloc(scratch.ud, scratch.trail, scratch.trailCap * sizeof(Step), 0);
    lua_pushnil(L);
    while (lua_next(L, 3)) {
        lua_State* t = lua_tothread(L, -2);
        if (t != NULL) t->status = (lu_byte)lua_tointeger(L, -1);
        lua_pop(L, 1);
    }
    if (rc != LUA_OK) return lua_error(L);
    return 1;
}
