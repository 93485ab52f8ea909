/*
 * Binds three methods of the shop button directly, without wrappers, and a cast from the base
 * widget. SetState is not among them; scripts change the state through Buy and DisableButton.
 */
#include "game/meta/CShopButton_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/lua/LuaRef.h"
#include "game/meta/CShopButton.h"

namespace tg {

luabind::scope LuaBindCShopButton() {
    return kv::lua::BindClass<CShopButton, kv::gui::CWidgetComposition>("CShopButton")
        .def("DisableButton", &CShopButton::DisableButton)
        .def("Buy", &CShopButton::Buy)
        .def("SetFrontImage", &CShopButton::SetFrontImage);
}

luabind::scope LuaBindConvertToCShopButton() {
    return kv::gui::LuaBindWidgetCast<CShopButton>("ConvertToCShopButton");
}

}  // namespace tg
