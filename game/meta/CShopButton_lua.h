#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CShopButton" (Lua base CWidgetComposition), without a constructor:
// the button comes from a template. DisableButton, Buy, SetFrontImage.
luabind::scope LuaBindCShopButton();
// The global ConvertToCShopButton (CBaseWidget) -> CShopButton or nil.
luabind::scope LuaBindConvertToCShopButton();

}  // namespace tg
