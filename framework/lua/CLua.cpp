#include "framework/lua/CLua.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <boost/format.hpp>

#include <luabind/open.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/LuaFileHooks.h"
#include "platform/MessageBox.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::lua::CLua)

namespace kv::lua {

namespace {

const char* const kLuabindExceptionCaption = "Luabind Exception!";
const char* const kLuaErrorCaption = "Lua Error!";

// Id -> machine, for the machines with a non-empty id. A function-local
// static, so machines built during static initialisation find it ready.
std::map<std::string, CLua*>& Registry() {
    static std::map<std::string, CLua*> registry;
    return registry;
}

// The libraries a machine offers, in the order they are opened. The
// coroutine functions live in the global table "coroutine", as scripts
// expect; package (require, C modules) and debug stay closed.
const luaL_Reg kLibraries[] = {
    {"_G", luaopen_base},
    {LUA_COLIBNAME, luaopen_coroutine},
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_TABLIBNAME, luaopen_table},
    {LUA_MATHLIBNAME, luaopen_math},
    {LUA_IOLIBNAME, luaopen_io},
    {LUA_OSLIBNAME, luaopen_os},
};

// luabind keeps its objects, which need 16-byte alignment, in userdata that
// Lua only aligns to 8 bytes. The machines' allocator shifts every block so
// that userdata contents start on a 16-byte boundary.
constexpr std::uintptr_t kUserdataAlignment = 16;

void* ShiftedAllocate(void* userData, void* pointer, size_t oldSize, size_t newSize) {
    const size_t shift = *static_cast<const size_t*>(userData);
    char* old = pointer ? static_cast<char*>(pointer) - shift : nullptr;
    if (newSize == 0) {
        std::free(old);
        return nullptr;
    }
    const size_t total = newSize + shift;
    char* block = static_cast<char*>(std::realloc(old, total));
    if (!block)  // Lua counts on shrinking never failing; the old block still stands
        return pointer && newSize <= oldSize ? pointer : nullptr;
    if (reinterpret_cast<std::uintptr_t>(block) % kUserdataAlignment != 0) {
        // malloc promises less here; move the block to an aligned one.
        const size_t rounded = (total + kUserdataAlignment - 1) / kUserdataAlignment * kUserdataAlignment;
        if (char* aligned = static_cast<char*>(std::aligned_alloc(kUserdataAlignment, rounded))) {
            if (pointer)
                std::memcpy(aligned, block, std::min(oldSize, newSize) + shift);
            std::free(block);
            block = aligned;
        }
    }
    return block + shift;
}

// The shift that puts userdata contents on the boundary: Lua's userdata
// header is placed before them, so it is measured once on a probe state.
const size_t& UserdataShift() {
    static const size_t shift = [] {
        static const size_t none = 0;
        lua_State* probe = lua_newstate(&ShiftedAllocate, const_cast<size_t*>(&none));
        if (!probe)
            return size_t(0);
        const auto address = reinterpret_cast<std::uintptr_t>(lua_newuserdata(probe, 1));
        lua_close(probe);
        return size_t((kUserdataAlignment - address % kUserdataAlignment) % kUserdataAlignment);
    }();
    return shift;
}

int Panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "?");
    return 0;  // Lua then aborts
}

int LookupGlobal(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushvalue(L, 1);
    lua_gettable(L, -2);
    return 1;
}

}  // namespace

CLua::CLua(const std::string& id, bool monitor) : mId(id), mMonitor(monitor) {
    if (!mId.empty()) {
        auto& registry = Registry();
        if (registry.count(mId))
            throw std::runtime_error(
                (boost::format("Creating kv::lua::CLua with non-unique id - \"%1%\"") % mId).str());
        registry[mId] = this;
    }
    try {
        CreateState();
    } catch (...) {
        if (!mId.empty())
            Registry().erase(mId);
        throw;
    }
}

CLua::~CLua() {
    Close();
    if (!mId.empty()) {
        auto& registry = Registry();
        auto it = registry.find(mId);
        if (it != registry.end() && it->second == this)
            registry.erase(it);
    }
    mFileMonitor.Stop();
}

void CLua::CreateState() {
    Close();
    lua_State* L = lua_newstate(&ShiftedAllocate, const_cast<size_t*>(&UserdataShift()));
    if (!L)
        throw std::bad_alloc();
    lua_atpanic(L, &Panic);
    luabind::open(L);
    for (const luaL_Reg& library : kLibraries) {
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }
    platform::InstallLuaFileHooks(L);
    mState = L;
}

void CLua::Close() {
    if (mState)
        lua_close(mState);
    mState = nullptr;
    mBound = false;
}

void CLua::EnsureBound() {
    if (mBound || !mState)
        return;
    Bind(mState);
    mBound = true;
}

void CLua::Bind(lua_State* /*state*/) {}

void CLua::LoadScript(const std::string& path) {
    if (!mState)
        CreateState();
    EnsureBound();
    mLoadedScripts.insert(path);
    lua_State* L = mState;
    if (platform::LoadLuaFile(L, path, platform::kLuaTextOnly) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK)
        OnError(L, nullptr);
    if (mMonitor)
        mFileMonitor.AddFile(path);
}

bool CLua::DoString(const std::string& code) { return DoString(code, true); }

bool CLua::DoString(const std::string& code, bool reportErrors) {
    lua_State* L = mState;
    if (!L)
        return false;
    const int top = lua_gettop(L);
    // The chunk is named after its text, as luaL_loadstring does. Text only:
    // a damaged precompiled chunk would take the machine down.
    if (luaL_loadbufferx(L, code.data(), code.size(), code.c_str(), platform::kLuaTextOnly) != LUA_OK ||
        lua_pcall(L, 0, 0, 0) != LUA_OK) {
        if (reportErrors)
            OnError(L, nullptr);
        lua_settop(L, top);
        return false;
    }
    return true;
}

void CLua::CheckFileChanges() {
    // A reloaded script may call this itself: it must neither see its own
    // change again nor reload anything while the outer check runs.
    if (mCheckingFiles || !mMonitor || !mFileMonitor.HasChanges())
        return;
    const std::vector<std::string> changed = mFileMonitor.GetChangedFiles();
    // Cleared first, so that a save made while the scripts run counts next time.
    mFileMonitor.ResetChanges();
    mCheckingFiles = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{mCheckingFiles};
    for (const std::string& path : changed)
        LoadScript(path);
}

CLua* CLua::FindById(const std::string& id) {
    if (id.empty())
        return nullptr;
    auto& registry = Registry();
    auto it = registry.find(id);
    return it == registry.end() ? nullptr : it->second;
}

void CLua::OnError(lua_State* state, const std::exception* error) {
    if (error)
        platform::ShowMessageBox(error->what(), kLuabindExceptionCaption);
    if (!state)
        return;
    std::string text;
    const bool hasValue = lua_gettop(state) > 0;
    if (hasValue) {
        size_t length = 0;
        if (const char* message = lua_tolstring(state, -1, &length))
            text.assign(message, length);
    }
    platform::ShowMessageBox(text, kLuaErrorCaption);
    if (hasValue)
        lua_pop(state, 1);
}

void CLua::ReloadScripts() {
    EnsureBound();
    // A copy: LoadScript records its path again.
    const std::set<std::string> scripts = mLoadedScripts;
    for (const std::string& path : scripts)
        LoadScript(path);
}

bool CLua::PushGlobalFunction(lua_State* L, const std::string& name) {
    lua_pushcfunction(L, &LookupGlobal);
    lua_pushlstring(L, name.data(), name.size());
    return lua_pcall(L, 1, 1, 0) == LUA_OK;
}

void CLua::HandleCallFailure(lua_State* L, int top, const std::exception& e, bool report) {
    // A Lua error leaves its message on top; any other failure (an argument
    // luabind cannot convert, say) may leave half-pushed values, which are
    // dropped so the box shows an empty text instead of a stray value.
    if (dynamic_cast<const luabind::error*>(&e) && lua_gettop(L) > top) {
        if (lua_gettop(L) > top + 1) {
            lua_replace(L, top + 1);
            lua_settop(L, top + 1);
        }
    } else {
        lua_settop(L, top);
        lua_pushnil(L);
    }
    if (report) {
        try {
            OnError(L, &e);
        } catch (...) {
            // A failing report must not reach the caller either.
        }
    }
    if (lua_gettop(L) > top)
        lua_settop(L, top);
}

}  // namespace kv::lua
