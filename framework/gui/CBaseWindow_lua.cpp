#include "framework/gui/CBaseWindow_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CBaseWindow.h"

namespace kv::gui {

luabind::scope LuaBindCBaseWindow() {
    using luabind::constructor;
    return kv::lua::BindClass<CBaseWindow, CWidgetComposition>("CBaseWindow")
        .def(constructor<const CLoader::CTemplate*>())
        .def(constructor<const CImage&, const std::string&, int>())
        .def("Close", &CBaseWindow::Close)
        .def("ReturnResult", &CBaseWindow::ReturnResult)
        .def("WaitForResult", &CBaseWindow::WaitForResult);
}

luabind::scope LuaBindConvertToCBaseWindow() { return LuaBindWidgetCast<CBaseWindow>("ConvertToCBaseWindow"); }

}  // namespace kv::gui
