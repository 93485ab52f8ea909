#include "framework/gui/CFlashWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CFlashWidget.h"

namespace kv::gui {

luabind::scope LuaBindCFlashWidget() {
    using luabind::constructor;
    return kv::lua::BindClass<CFlashWidget, CBaseWidget>("CFlashWidget")
        .def(constructor<const std::string&, const std::string&, int>())
        .def(constructor<const CLoader::CTemplate*>())
        .def("PlayFlash", &CFlashWidget::PlayFlash);
}

luabind::scope LuaBindConvertToCFlashWidget() {
    return LuaBindWidgetCast<CFlashWidget>("ConvertToCFlashWidget");
}

}  // namespace kv::gui
