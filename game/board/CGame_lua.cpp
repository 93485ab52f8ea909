#include "game/board/CGame_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaRef.h"
#include "game/app/CAppState.h"
#include "game/board/CGame.h"

namespace tg {

luabind::scope LuaBindCGame() {
    using luabind::constructor;
    return kv::lua::BindClass<CGame, CAppState>("CGame")
        .def(constructor<const kv::gui::CLoader::CTemplate*, kv::lua::CLua*>())
        .def("SetNeedSaving", &CGame::SetNeedSaving);
}

luabind::scope LuaBindConvertToCGame() { return kv::gui::LuaBindWidgetCast<CGame>("ConvertToCGame"); }

}  // namespace tg
