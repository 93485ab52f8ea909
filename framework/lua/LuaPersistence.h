/* Lua library "pluto": writes any graph of Lua values (tables, Lua functions
 * with shared upvalues, suspended coroutines, userdata, strings, numbers,
 * booleans) to a byte string and reads it back. The stream format is
 * documented in framework/lua/PERSISTENCE.md.
 *
 * A plain C interface: the implementation works on Lua's internal structures,
 * whose headers must stay out of every other translation unit.
 */
#pragma once

#include <lua.hpp>

#define LUA_PLUTOLIBNAME "pluto"

extern "C" {

/* Registers the global table "pluto" with `persist` and `unpersist` and
 * leaves that table on the stack. */
int luaopen_pluto(lua_State* L);

/* pluto.persist(permanents, root) -> string */
int pluto_persist(lua_State* L);

/* pluto.unpersist(permanents, data) -> value */
int pluto_unpersist(lua_State* L);

}
