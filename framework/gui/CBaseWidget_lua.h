#pragma once
#include <luabind/function.hpp>
#include <luabind/scope.hpp>

namespace kv::gui {

class CBaseWidget;

// Class "CBaseWidget" with its constructor (string id, number layer); a
// widget made so belongs to the script until AddWidget adopts it.
luabind::scope LuaBindCBaseWidget();

// The checked downcast behind every ConvertTo... function: the same object
// as T when it is a T (or derived from it), nil otherwise. Ownership stays
// where it was.
template <class T>
T* ConvertWidget(CBaseWidget* widget) {
    return dynamic_cast<T*>(widget);
}

template <class T>
luabind::scope LuaBindWidgetCast(const char* name) {
    return luabind::def(name, &ConvertWidget<T>);
}

}  // namespace kv::gui
