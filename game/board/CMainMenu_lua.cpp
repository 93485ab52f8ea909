#include "game/board/CMainMenu_lua.h"

#include <luabind/luabind.hpp>

#include "framework/lua/CLua.h"
#include "game/app/CAppState.h"
#include "game/board/CMainMenu.h"

namespace tg {

luabind::scope LuaBindCMainMenu() {
    using luabind::class_;
    using luabind::constructor;
    return class_<CMainMenu, CAppState>("CMainMenu")
        .def(constructor<const kv::gui::CLoader::CTemplate*, kv::lua::CLua*>());
}

}  // namespace tg
