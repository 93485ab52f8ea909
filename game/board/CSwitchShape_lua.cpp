#include "game/board/CSwitchShape_lua.h"

#include <luabind/luabind.hpp>

#include <boost/shared_ptr.hpp>

#include "framework/lua/LuaRef.h"
#include "game/board/CSwitchShape.h"

namespace tg {

luabind::scope LuaBindCSwitchShape() {
    using luabind::constructor;
    kv::lua::NameLuaClass(typeid(CSwitchShape), "CSwitchShape");
    return luabind::class_<CSwitchShape, CShape, boost::shared_ptr<CShape>>("CSwitchShape")
        .def(constructor<float, const Sexy::Color&>())
        .def("AddID", &CSwitchShape::AddID)
        .def("OnPickupShape", &CSwitchShape::OnPickupShape);
}

}  // namespace tg
