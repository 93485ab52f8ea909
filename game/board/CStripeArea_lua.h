#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CStripeArea" (Lua base CWidgetComposition), without a constructor:
// a script reaches an area built from a template through the cast.
// InsertStripe takes over a stripe the script made; a stripe the program
// holds already is refused with a Lua error.
luabind::scope LuaBindCStripeArea();

// ConvertToCStripeArea (widget): the stripe area, or nil for any other widget.
luabind::scope LuaBindConvertToCStripeArea();

}  // namespace tg
