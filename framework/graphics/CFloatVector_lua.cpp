#include "framework/graphics/CFloatVector_lua.h"

#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "platform/SexyVector2.h"

namespace kv::graphics {

luabind::scope LuaBindCFloatVector() {
    using Sexy::SexyVector2;
    using luabind::const_self;
    using luabind::other;
    return luabind::class_<SexyVector2>("CFloatVector")
        .def(luabind::constructor<>())
        .def(luabind::constructor<float, float>())
        .def_readwrite("x", &SexyVector2::x)
        .def_readwrite("y", &SexyVector2::y)
        .def(const_self + other<const SexyVector2&>())
        .def(const_self - other<const SexyVector2&>())
        .def(const_self * float())
        .def(const_self / float())
        .def(-const_self)
        .def("Dot", &SexyVector2::Dot)
        .def("Magnitude", &SexyVector2::Magnitude)
        .def("MagnitudeSquared", &SexyVector2::MagnitudeSquared)
        .def("Normalize", &SexyVector2::Normalize)
        .def("Perp", &SexyVector2::Perp);
}

}  // namespace kv::graphics
