#include "game/board/CFillShape_lua.h"

#include <luabind/luabind.hpp>

#include <boost/shared_ptr.hpp>

#include "framework/lua/LuaRef.h"
#include "game/board/CFillShape.h"

namespace tg {

luabind::scope LuaBindCFillShape() {
    using luabind::constructor;
    kv::lua::NameLuaClass(typeid(CFillShape), "CFillShape");
    return luabind::class_<CFillShape, CShape, boost::shared_ptr<CShape>>("CFillShape")
        .def(constructor<float>())
        .def("AddColor", &CFillShape::AddColor)
        .def("OnPickupShape", &CFillShape::OnPickupShape);
}

}  // namespace tg
