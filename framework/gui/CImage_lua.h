#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CImage" (string id) with its flag constants and drawing settings;
// value results (sizes, centre, colour, source rect) are copies.
luabind::scope LuaBindCImage();

}  // namespace kv::gui
