#include "game/app/CIntVector_lua.h"

#include <luabind/luabind.hpp>

#include <cmath>
#include <limits>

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

kv::gui::CIntVector MakeIntVector(double x, double y) { return kv::gui::CIntVector(Truncate(x), Truncate(y)); }
kv::gui::CIntVector MakeZeroIntVector() { return kv::gui::CIntVector(); }

}  // namespace

luabind::scope LuaBindCIntVector() {
    using kv::gui::CIntVector;
    // The global name then holds the two makers (the binding's own number
    // conversion rounds, and an out-of-range number would overflow), while
    // the class stays known for values passed in and out.
    return luabind::class_<CIntVector>("CIntVector")
               .def_readwrite("x", &CIntVector::x)
               .def_readwrite("y", &CIntVector::y),
           luabind::def("CIntVector", &MakeZeroIntVector), luabind::def("CIntVector", &MakeIntVector);
}

}  // namespace tg
