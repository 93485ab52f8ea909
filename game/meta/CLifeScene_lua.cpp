/*
 * Registers the life scene's methods as a Lua class and, separately, a cast that gives scripts a
 * life scene from a plain widget.
 */
#include "game/meta/CLifeScene_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/lua/LuaRef.h"
#include "game/app/CSceneLoader.h"
#include "game/meta/CLifeScene.h"

namespace tg {

luabind::scope LuaBindCLifeScene() {
    // GetState reaches Lua as a bare number: 0 idle, 3 melting, 4 darkening. Changing the enum's
    // values would break scripts that compare against them.
    return kv::lua::BindClass<CLifeScene, kv::gui::CWidgetComposition>("CLifeScene")
        .def("ShowScene", &CLifeScene::ShowScene)
        .def("GetState", &CLifeScene::GetState)
        .def("ChangeDark", &CLifeScene::ChangeDark)
        .def("IsDark", &CLifeScene::IsDark)
        .def("Melt", &CLifeScene::Melt)
        .def("InstantMelt", &CLifeScene::InstantMelt)
        .def("GetMeltRect", &CLifeScene::GetMeltRect)
        .def("GetMeltDirection", &CLifeScene::GetMeltDirection)
        .def("IsAllMelted", &CLifeScene::IsAllMelted)
        .def("GetMeltCount", &CLifeScene::GetMeltCount)
        .def("CacheImage", &CLifeScene::CacheImage);
}

luabind::scope LuaBindConvertToCLifeScene() {
    return kv::gui::LuaBindWidgetCast<CLifeScene>("ConvertToCLifeScene");
}

}  // namespace tg
