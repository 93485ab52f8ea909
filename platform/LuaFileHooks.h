#pragma once
#include <lua.hpp>

#include <string>

namespace platform {

// Like luaL_loadfile, but the file is found through the path resolver. The
// chunk is named "@" + path as written, so Lua's messages show the program's
// own spelling ("scripts\init.lua:3: ..."). Returns the load status; on
// failure the error message is on the stack ("cannot open <path>: <reason>"
// when the file cannot be opened, status LUA_ERRFILE).
int LoadLuaFile(lua_State* L, const std::string& path);
// The same with luaL_loadfilex's mode ("t", "b", "bt" or nullptr for both).
int LoadLuaFile(lua_State* L, const std::string& path, const char* mode);

// Call after the libraries are opened. Wraps io.open, io.lines, io.input,
// io.output, loadfile, dofile, os.remove and os.rename so that the scripts'
// paths resolve like the program's own and files opened for writing refuse
// symbolic links. Libraries that are not open are left alone.
void InstallLuaFileHooks(lua_State* L);

}  // namespace platform
