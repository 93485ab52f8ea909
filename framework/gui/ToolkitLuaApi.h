#pragma once

namespace kv::lua {
class CLua;
}

namespace kv::gui {

// Registers the toolkit's classes and functions as globals of the machine's
// state, then calls RegisterWidgetLuaBindings. Nothing for a machine without
// a state.
void RegisterToolkitLuaBindings(kv::lua::CLua& machine);
// Registers the widget casts, the widget classes and the cursor functions.
void RegisterWidgetLuaBindings(kv::lua::CLua& machine);

}  // namespace kv::gui
