#include "framework/gui/CHyperlinkWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CHyperlinkWidget.h"
#include "framework/lua/LuaRef.h"

namespace kv::gui {

// An index out of range throws, which luabind turns into a Lua error.
luabind::scope LuaBindCHyperlinkWidget() {
    using luabind::constructor;
    return kv::lua::BindClass<CHyperlinkWidget, CWidgetComposition>("CHyperlinkWidget")
        .def(constructor<const CLoader::CTemplate*>())
        .def(constructor<const CFont&, const std::string&, const std::string&, int>())
        .def("SetJustification", &CHyperlinkWidget::SetJustification)
        .def("GetJustification", &CHyperlinkWidget::GetJustification)
        .def("SetColor", &CHyperlinkWidget::SetColor);
}

}  // namespace kv::gui
