#include "game/board/CDiscard_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaRef.h"
#include "game/board/CDiscard.h"

namespace tg {

namespace {

void LuaDiscardShape(CDiscard& discard, const kv::lua::Adopted<CShape>& shape) {
    shape.Expect("DiscardShape");
    discard.DiscardShape(shape.Get());
}

}  // namespace

luabind::scope LuaBindCDiscard() {
    return kv::lua::BindClass<CDiscard, kv::gui::CWidgetComposition>("CDiscard")
        .def("SetLua", &CDiscard::SetLua)
        .def("IsReady", &CDiscard::IsReady)
        .def("DiscardShape", &LuaDiscardShape)
        .def("Pause", &CDiscard::Pause);
}

luabind::scope LuaBindConvertToCDiscard() { return kv::gui::LuaBindWidgetCast<CDiscard>("ConvertToCDiscard"); }

}  // namespace tg
