// The "pluto" library: persistence of Lua 5.2 state. The writer, the reader
// and the verifier that stands between the data and the virtual machine live
// in LuaPersistenceWriter.cpp, LuaPersistenceReader.cpp and
// LuaPersistenceVerifier.cpp; this file only registers the library and needs
// nothing of Lua's internals.

#include "framework/lua/LuaPersistence.h"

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
