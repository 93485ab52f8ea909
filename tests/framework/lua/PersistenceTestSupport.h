// Helpers for the persistence tests: a Lua state with the library, an
// encoder for hand-made streams and a walker that finds the parts of a
// coroutine inside a valid stream.
#pragma once

#include "framework/lua/LuaPersistence.h"
#include "fuzz/UnpersistHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace persistence_test {

// A state with the standard libraries and "pluto", closed at the end.
class LuaState {
public:
    LuaState() : L_(luaL_newstate()) { Open(); }
    LuaState(lua_Alloc f, void* ud) : L_(lua_newstate(f, ud)) { Open(); }
    ~LuaState() { lua_close(L_); }
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* get() const { return L_; }

    // Runs a chunk, leaving `nresults` results on the stack. Returns "" on
    // success, else the error message (and leaves nothing).
    std::string Run(const std::string& code, int nresults = 0) {
        if (luaL_loadbuffer(L_, code.data(), code.size(), "=test") != LUA_OK ||
            lua_pcall(L_, 0, nresults, 0) != LUA_OK) {
            std::string msg = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "(non-string error)";
            lua_pop(L_, 1);
            return msg;
        }
        return "";
    }

    // Runs a chunk returning one string.
    std::string RunString(const std::string& code) {
        std::string err = Run(code, 1);
        EXPECT_EQ("", err) << code;
        if (!err.empty()) return "";
        size_t n = 0;
        const char* s = lua_tolstring(L_, -1, &n);
        std::string out = s ? std::string(s, n) : std::string("(not a string)");
        lua_pop(L_, 1);
        return out;
    }

    void SetString(const char* global, const std::string& value) {
        lua_pushlstring(L_, value.data(), value.size());
        lua_setglobal(L_, global);
    }

private:
    void Open() {
        luaL_openlibs(L_);
        luaopen_pluto(L_);
        lua_pop(L_, 1);
    }
    lua_State* L_;
};

// Globals every test state gets. `perms_out` / `perms_in` list every global
// function and table and the library members under their names, both ways,
// so a fresh state rebuilds the same permanents.
inline const std::string kPrelude = std::string(unpersist_harness::kPermanentsLua) + R"lua(    perms_out, perms_in = out, into

    -- A deterministic text of a value: tables with sorted keys, cycles as "@".
    function show(v, seen)
        seen = seen or {}
        local t = type(v)
        if t == "table" then
            if seen[v] then return "@" end
            seen[v] = true
            local keys = {}
            for k in pairs(v) do keys[#keys + 1] = k end
            table.sort(keys, function(a, b)
                if type(a) ~= type(b) then return type(a) < type(b) end
                if type(a) == "number" or type(a) == "string" then return a < b end
                return tostring(a) < tostring(b)
            end)
            local parts = {}
            for _, k in ipairs(keys) do parts[#parts + 1] = show(k, seen) .. "=" .. show(v[k], seen) end
            seen[v] = nil
            return "{" .. table.concat(parts, ",") .. "}"
        elseif t == "string" then
            return string.format("%q", v)
        elseif t == "number" or t == "boolean" or t == "nil" then
            return tostring(v)
        end
        return t
    end

    -- Whether b is a copy of the graph a: the same shapes, values and sharing
    -- (upvalues included); `map` pairs the objects of a with those of b.
    function same(a, b, map, upmap)
        map, upmap = map or {}, upmap or {}
        local t = type(a)
        if t ~= type(b) then return false end
        if t ~= "table" and t ~= "function" and t ~= "thread" and t ~= "userdata" then
            return a == b or (a ~= a and b ~= b)
        end
        if map[a] ~= nil then return map[a] == b end
        map[a] = b
        if t == "table" then
            if not same(getmetatable(a), getmetatable(b), map, upmap) then return false end
            local n = 0
            for k, v in pairs(a) do
                n = n + 1
                local bk = k
                if type(k) == "table" or type(k) == "function" then bk = map[k] end
                if bk == nil or not same(v, rawget(b, bk), map, upmap) then return false end
            end
            for _ in pairs(b) do n = n - 1 end
            return n == 0
        elseif t == "function" then
            local ia, ib = debug.getinfo(a, "u"), debug.getinfo(b, "u")
            if ia.nups ~= ib.nups or ia.nparams ~= ib.nparams or ia.isvararg ~= ib.isvararg then
                return false
            end
            for i = 1, ia.nups do
                local ida, idb = debug.upvalueid(a, i), debug.upvalueid(b, i)
                if upmap[ida] ~= nil and upmap[ida] ~= idb then return false end
                upmap[ida] = idb
                local _, va = debug.getupvalue(a, i)
                local _, vb = debug.getupvalue(b, i)
                if not same(va, vb, map, upmap) then return false end
            end
            return true
        elseif t == "thread" then
            return coroutine.status(a) == coroutine.status(b)
        end
        return true
    end

    -- Resumes co once per argument; the text of every result and the status.
    function drive(co, args)
        local out = {}
        for i = 1, #args do
            out[#out + 1] = show(table.pack(coroutine.resume(co, args[i])))
            if coroutine.status(co) == "dead" then break end
        end
        out[#out + 1] = coroutine.status(co)
        return table.concat(out, " | ")
    end
)lua";

// Stream encoder: integers and doubles little-endian, as the format says.
class Bytes {
public:
    Bytes& Int(int32_t v) { return Raw(&v, 4); }
    Bytes& Byte(uint8_t v) { return Raw(&v, 1); }
    Bytes& Num(double v) { return Raw(&v, 8); }
    Bytes& Raw(const void* p, size_t n) {
        s_.append(static_cast<const char*>(p), n);
        return *this;
    }
    Bytes& Raw(const std::string& s) { return Raw(s.data(), s.size()); }
    Bytes& Nil() { return Int(0).Int(0); }
    Bytes& Ref(int num) { return Int(0).Int(num); }
    Bytes& Head(int num, int type) { return Int(1).Int(num).Int(type); }
    Bytes& Str(int num, const std::string& v) { return Head(num, 4).Int((int32_t)v.size()).Raw(v); }
    Bytes& Number(int num, double v) { return Head(num, 3).Num(v); }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};

inline int32_t IntAt(const std::string& s, size_t pos) {
    int32_t v;
    memcpy(&v, s.data() + pos, 4);
    return v;
}

inline void SetIntAt(std::string* s, size_t pos, int32_t v) { memcpy(&(*s)[pos], &v, 4); }

// Where the parts of each coroutine sit in a valid stream.
struct ThreadParts {
    size_t statusAt = 0;
    std::vector<size_t> slotAt;  // each stack slot's object
    size_t recordsAt = 0;        // first record; each has 7 ints
    int records = 0;
    std::vector<size_t> levelAt;  // each open upvalue's stack index
};

enum RecordField { kFunc, kBase, kTop, kPc, kStatus, kResults, kExtra };

inline size_t RecordAt(const ThreadParts& t, int record, RecordField f) {
    return t.recordsAt + 28 * (size_t)record + 4 * (size_t)f;
}

// Walks a valid stream (it trusts it) and collects ThreadParts in the order
// the coroutines finish.
class Walker {
public:
    explicit Walker(const std::string& s) : s_(s) { Object(); }
    std::vector<ThreadParts> threads;

private:
    int32_t Int() {
        int32_t v = IntAt(s_, pos_);
        pos_ += 4;
        return v;
    }
    bool AtNil() const { return IntAt(s_, pos_) == 0 && IntAt(s_, pos_ + 4) == 0; }
    void Object() {
        if (Int() == 0) {
            Int();
            return;
        }
        Int();
        switch (Int()) {
        case 1:
            pos_ += 4;
            break;
        case 2:
            pos_ += sizeof(void*);
            break;
        case 3:
            pos_ += 8;
            break;
        case 4:
            pos_ += Int();
            break;
        case 5:
            if (Int() == 1) {
                Object();
                break;
            }
            Object();
            while (!AtNil()) {
                Object();
                Object();
            }
            pos_ += 8;
            break;
        case 6: {
            int n = (unsigned char)s_[pos_++];
            Object();
            for (int i = 0; i < n; i++) Object();
            break;
        }
        case 7:
            if (Int() == 1) {
                Object();
                break;
            }
            pos_ += Int();
            Object();
            Object();
            break;
        case 8: {
            ThreadParts t;
            t.statusAt = pos_;
            Int();
            int n = Int();
            for (int i = 0; i < n; i++) {
                t.slotAt.push_back(pos_);
                Object();
            }
            t.records = Int();
            t.recordsAt = pos_;
            pos_ += 28 * (size_t)t.records;
            while (!AtNil()) {
                Object();
                t.levelAt.push_back(pos_);
                Int();
            }
            pos_ += 8;
            threads.push_back(t);
            break;
        }
        case 9: {
            int k = Int();
            for (int i = 0; i < k; i++) Object();
            int p = Int();
            for (int i = 0; i < p; i++) Object();
            pos_ += 4 * (size_t)Int();
            int nups = (unsigned char)s_[pos_];
            pos_ += 4 + 2 * (size_t)nups;
            break;
        }
        default:  // 10 upvalue, 101 permanent
            Object();
            break;
        }
    }
    const std::string& s_;
    size_t pos_ = 0;
};

}  // namespace persistence_test
