#pragma once

#include <lua.hpp>

#include <luabind/detail/call_function.hpp>
#include <luabind/object.hpp>

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
// set.hpp of Boost 1.74 uses library_version_type without including it.
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

#include <exception>
#include <set>
#include <string>

#include "framework/data/CFileMonitor.h"
// Objects passed to Call reach scripts as checked references.
#include "framework/lua/LuaRef.h"

namespace kv::lua {

// One Lua machine: a state with the standard libraries and luabind, a unique
// id under which saved objects find it again, an error handler that turns
// failures into message boxes, and an optional watch on its script files.
// Main thread only.
class CLua {
public:
    // Throws std::runtime_error when a non-empty id is already taken; the
    // machine is then neither registered nor given a state.
    explicit CLua(const std::string& id = std::string(), bool monitor = false);
    virtual ~CLua();
    CLua(const CLua&) = delete;
    CLua& operator=(const CLua&) = delete;

    // Replaces the state by a fresh one with luabind and the libraries open.
    void CreateState();
    void Close();
    // Runs Bind once per state.
    void EnsureBound();
    // Hook run once per state before its first script; nothing here.
    virtual void Bind(lua_State* state);

    // Runs a script file (creating the state when there is none); failures go
    // to OnError. With monitoring on, the file is watched afterwards. Only
    // text chunks load, here and in DoString: a precompiled one is refused
    // with a Lua error.
    void LoadScript(const std::string& path);
    // Runs a chunk on the current state; false (after OnError) when it fails,
    // false without a box when the machine has no state.
    bool DoString(const std::string& code);
    // The same, showing a failure only when `reportErrors` is set, so that
    // code run every frame can report once.
    bool DoString(const std::string& code, bool reportErrors);
    // Runs again every watched script that changed since the last check; the
    // changes are taken before any runs. A call made while the check runs
    // (by a reloaded script) does nothing.
    void CheckFileChanges();

    static CLua* FindById(const std::string& id);

    // Shows the exception's text (when given) under "Luabind Exception!",
    // then the value on top of the stack under "Lua Error!", and pops it.
    virtual void OnError(lua_State* state, const std::exception* error);

    // Calls the global Lua function `function` with the arguments, converted
    // by luabind; no result is read. Every failure ends in the machine's
    // OnError and nothing reaches the caller. A null machine or one without a
    // state calls nothing.
    template <typename... Args>
    static void Call(CLua* machine, const std::string& function, const Args&... args) {
        CallChecked(machine, function, true, args...);
    }
    template <typename... Args>
    static void Call(CLua& machine, const std::string& function, const Args&... args) {
        CallChecked(&machine, function, true, args...);
    }

    // The same call, telling the caller how it went: true when it ran (or
    // there was nothing to call), false when it failed. A failure reaches
    // OnError only when `reportErrors` is set, so that a caller running the
    // function every frame can report it once. No exception leaves it.
    template <typename... Args>
    static bool CallChecked(CLua* machine, const std::string& function, bool reportErrors,
                            const Args&... args) {
        if (!machine || !machine->mState)
            return true;
        lua_State* L = machine->mState;
        const int top = lua_gettop(L);
        // Every step that can raise a Lua error runs in protected mode, so no
        // longjmp crosses this frame, also when Lua called the caller.
        try {
            if (!PushGlobalFunction(L, function))
                throw luabind::error(L);
            luabind::object callee(luabind::from_stack(L, -1));
            lua_pop(L, 1);
            luabind::call_function<void>(callee, PassArgument(args)...);
            return true;
        } catch (const std::exception& e) {
            machine->HandleCallFailure(L, top, e, reportErrors);
            return false;
        }
    }

    lua_State* GetState() const { return mState; }
    const std::string& GetId() const { return mId; }
    bool IsMonitoring() const { return mMonitor; }
    bool IsBound() const { return mBound; }
    // Every path LoadScript was given; archives keep them and run them again.
    const std::set<std::string>& GetLoadedScripts() const { return mLoadedScripts; }
    const CFileMonitor& GetFileMonitor() const { return mFileMonitor; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & mLoadedScripts;
        ar & mMonitor;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & mLoadedScripts;
        ar & mMonitor;
        ReloadScripts();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    void ReloadScripts();

    // Passes string literals on as C strings, which luabind can push.
    template <typename T>
    static const T& PassArgument(const T& value) { return value; }
    static const char* PassArgument(const char* value) { return value; }

    // Pushes the global `name` looked up in protected mode (the globals table
    // may have metamethods). On failure the error message is pushed instead.
    static bool PushGlobalFunction(lua_State* L, const std::string& name);
    // Leaves exactly one error value above `top`, hands it to OnError when
    // `report` is set, then restores the stack height.
    void HandleCallFailure(lua_State* L, int top, const std::exception& e, bool report);

    lua_State* mState = nullptr;
    bool mBound = false;
    std::set<std::string> mLoadedScripts;
    std::string mId;
    bool mMonitor = false;
    CFileMonitor mFileMonitor;
    bool mCheckingFiles = false;
};

}  // namespace kv::lua

BOOST_CLASS_EXPORT_KEY2(kv::lua::CLua, "kv::lua::CLua")
