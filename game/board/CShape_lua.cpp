#include "game/board/CShape_lua.h"

#include <luabind/luabind.hpp>

#include <boost/shared_ptr.hpp>

#include "framework/lua/LuaRef.h"
#include "game/board/CShape.h"
#include "game/board/ShapeImageCache.h"

namespace tg {

namespace {

// The image lives inside its shape: the script's reference ends with it.
kv::lua::LuaRef<kv::gui::CImage> LuaGetImage(CShape& shape) {
    return kv::lua::LuaRef<kv::gui::CImage>::Part(shape, shape.GetImage());
}

// A copy: a reference into the shape would outlive it.
Sexy::Color LuaGetShapeColor(const CShape& shape) { return shape.GetShapeColor(); }

}  // namespace

luabind::scope LuaBindCShape() {
    using luabind::constructor;
    kv::lua::NameLuaClass(typeid(CShape), "CShape");
    return luabind::class_<CShape, kv::gui::CWidgetComposition, boost::shared_ptr<CShape>>("CShape")
        .def(constructor<int, const Sexy::Color&>())
        .def("GetShapeColor", &LuaGetShapeColor)
        .def("GetShapeID", &CShape::GetShapeID)
        .def("GetType", &CShape::GetType)
        .def("IsEqualID", &CShape::IsEqualID)
        .def("GetImage", &LuaGetImage)
        .def("SetBonusScore", &CShape::SetBonusScore)
        .def("GetBonusScore", &CShape::GetBonusScore)
        .def("OnPickupShape", &CShape::OnPickupShape)
        .def("OnInsertShape", &CShape::OnInsertShape);
}

luabind::scope LuaBindPurgeShapes() { return luabind::def("PurgeShapes", &PurgeShapes); }

}  // namespace tg
