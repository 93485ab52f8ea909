#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CParticleWidget" (Lua base CBaseWidget), held like every widget by
// a checked reference so that AddWidget can adopt it. AddParticleNode adopts
// the node; GetParticleNode gives an observing reference or nil.
luabind::scope LuaBindCParticleWidget();
// The global ConvertToCParticleWidget (CBaseWidget) -> the same object or nil.
luabind::scope LuaBindConvertToCParticleWidget();
// The global CParticleWidget () and (id, layer), the layer truncated to an
// integer; it takes the class's name. The script owns what it makes.
luabind::scope LuaBindCParticleWidgetFactory();

}  // namespace kv::gui
