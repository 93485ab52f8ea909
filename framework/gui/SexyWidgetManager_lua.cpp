#include "framework/gui/SexyWidgetManager_lua.h"

#include <luabind/luabind.hpp>

#include "platform/WidgetManager.h"

namespace kv::gui {

luabind::scope LuaBindSexyWidgetManager() {
    return luabind::class_<Sexy::WidgetManager>("SexyWidgetManager");
}

}  // namespace kv::gui
