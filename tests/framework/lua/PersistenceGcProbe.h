// What the collection tests need to know of a state's collector.
#pragma once

#include <lua.hpp>

namespace persistence_test {

// Whether the collector of L's state is running. A failed allocation makes
// Lua collect everything and try again only then.
bool CollectorRunning(lua_State* L);

}  // namespace persistence_test
