#pragma once
#include <luabind/scope.hpp>

namespace kv::graphics {

// Class "CFloatVector" (Sexy::SexyVector2): constructors () and (x, y),
// properties x and y, + - * / and unary -, Dot, Magnitude,
// MagnitudeSquared, Normalize, Perp. Results are new vectors.
luabind::scope LuaBindCFloatVector();

}  // namespace kv::graphics
