#include "framework/gui/CLuaWindow_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CLuaWindow.h"
#include "framework/lua/CLua.h"

namespace kv::gui {

luabind::scope LuaBindCLuaWindow() {
    using luabind::constructor;
    return kv::lua::BindClass<CLuaWindow, CBaseWindow>("CLuaWindow")
        .def(constructor<const CLoader::CTemplate*, kv::lua::CLua*>())
        .def(constructor<kv::lua::CLua*, const CImage&, const std::string&, int>())
        .def("SetActionHandler", &CLuaWindow::SetActionHandler)
        .def("SetUpdateHandler", &CLuaWindow::SetUpdateHandler)
        .def("SetGenericActionHandler", &CLuaWindow::SetGenericActionHandler);
}

luabind::scope LuaBindConvertToCLuaWindow() { return LuaBindWidgetCast<CLuaWindow>("ConvertToCLuaWindow"); }

}  // namespace kv::gui
