// Kept apart from the tests: Lua's internal headers define macros that must
// not reach other code.
#include "PersistenceGcProbe.h"

extern "C" {
#include "lstate.h"
}

namespace persistence_test {

bool CollectorRunning(lua_State* L) { return G(L)->gcrunning != 0; }

}  // namespace persistence_test
