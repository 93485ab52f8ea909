#include "game/app/CIntVector_lua.h"

#include <luabind/detail/constructor.hpp>
#include <luabind/luabind.hpp>

#include <boost/mpl/vector.hpp>

#include <cmath>
#include <limits>
#include <memory>

#include "framework/gui/CIntVector.h"

namespace tg {

namespace {

// Toward zero, whatever the binding's own number conversion does; values
// outside int (and NaN) clamp rather than overflow.
int Truncate(double v) {
    if (!(v == v))
        return 0;
    const double t = std::trunc(v);
    if (t >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

// The class's constructor from (x, y): luabind's own, given the truncated
// numbers in place of its rounding conversion to int.
void ConstructIntVector(const luabind::argument& self, double x, double y) {
    using Signature = boost::mpl::vector4<void, const luabind::argument&, int, int>;
    luabind::detail::construct<kv::gui::CIntVector, std::unique_ptr<kv::gui::CIntVector>, Signature>()(
        self, Truncate(x), Truncate(y));
}

}  // namespace

luabind::scope LuaBindCIntVector() {
    using kv::gui::CIntVector;
    // "__init" is the name the class's constructors go by.
    return luabind::class_<CIntVector>("CIntVector")
        .def(luabind::constructor<>())
        .def("__init", &ConstructIntVector)
        .def_readwrite("x", &CIntVector::x)
        .def_readwrite("y", &CIntVector::y);
}

}  // namespace tg
