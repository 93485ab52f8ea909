#include "game/board/CCursor_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/lua/LuaRef.h"
#include "game/board/CCursor.h"

namespace tg {

namespace {

// Seen by the script; nil when the cursor is empty.
CShape* LuaGetShape(const CCursor& cursor) { return cursor.GetShape().get(); }

void LuaSetShape(CCursor& cursor, const kv::lua::Adopted<CShape>& shape) {
    shape.Expect("SetShape");
    cursor.SetShape(shape.Get());
}

void LuaHide(CCursor& cursor, bool hide) { cursor.Hide(hide); }
bool LuaIsVisible(const CCursor& cursor) { return cursor.IsVisible(); }

}  // namespace

luabind::scope LuaBindCCursor() {
    return kv::lua::BindClass<CCursor, kv::gui::CWidgetComposition>("CCursor")
        .def("GetShape", &LuaGetShape)
        .def("SetShape", &LuaSetShape)
        .def("ClearShape", &CCursor::ClearShape)
        .def("HideShape", &CCursor::HideShape)
        .def("UpdateCoords", &CCursor::UpdateCoords)
        .def("Hide", &LuaHide)
        .def("IsVisible", &LuaIsVisible);
}

luabind::scope LuaBindConvertToCCursor() { return kv::gui::LuaBindWidgetCast<CCursor>("ConvertToCCursor"); }

}  // namespace tg
