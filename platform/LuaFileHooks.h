#pragma once
#include <lua.hpp>

#include <string>

namespace platform {

// The load mode of every chunk the program and its scripts run: text only. A
// damaged precompiled chunk can crash the Lua machine, so none is accepted;
// Lua refuses one with "attempt to load a binary chunk (mode is 't')".
constexpr const char* kLuaTextOnly = "t";

// Like luaL_loadfile, but the file is found through the path resolver and
// only text chunks load (kLuaTextOnly). The chunk is named "@" + path as
// written, so Lua's messages show the program's own spelling
// ("scripts\init.lua:3: ..."). Returns the load status; on failure the error
// message is on the stack ("cannot open <path>: <reason>" when the file cannot
// be opened, status LUA_ERRFILE).
int LoadLuaFile(lua_State* L, const std::string& path);
// The same with luaL_loadfilex's mode ("t", "b", "bt" or nullptr for both).
int LoadLuaFile(lua_State* L, const std::string& path, const char* mode);

// Call after the libraries are opened. Wraps io.open, io.lines, io.input,
// io.output, loadfile, dofile, os.remove and os.rename so that the scripts'
// paths resolve like the program's own and files opened for writing refuse
// symbolic links, and load, loadstring, loadfile and dofile so that they
// take text chunks only (kLuaTextOnly, whatever mode the script asks for).
// Libraries that are not open are left alone.
void InstallLuaFileHooks(lua_State* L);

}  // namespace platform
