#include "game/board/CMainMenu_lua.h"

#include <luabind/luabind.hpp>

#include "framework/lua/CLua.h"
#include "framework/lua/LuaRef.h"
#include "game/app/CAppState.h"
#include "game/board/CMainMenu.h"

namespace tg {

luabind::scope LuaBindCMainMenu() {
    using luabind::constructor;
    return kv::lua::BindClass<CMainMenu, CAppState>("CMainMenu")
        .def(constructor<const kv::gui::CLoader::CTemplate*, kv::lua::CLua*>());
}

}  // namespace tg
