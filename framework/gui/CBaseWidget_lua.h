#pragma once
#include <luabind/function.hpp>
#include <luabind/object.hpp>
#include <luabind/scope.hpp>

#include "framework/lua/LuaRef.h"

namespace kv::gui {

class CBaseWidget;

// Class "CBaseWidget" with its constructor (string id, number layer); a
// widget made so belongs to the script until AddWidget adopts it. Widgets
// reach scripts as checked references (framework/lua/LuaRef.h): a widget
// class binds itself with kv::lua::BindClass<Class, LuaBase>("Class"), and
// every widget it hands out, as a pointer or reference, goes as an observing
// reference on its own.
luabind::scope LuaBindCBaseWidget();

// Drawing turns positions and sizes into whole pixels; a script's NaN,
// infinity or far-off number (beyond a million pixels) would overflow that
// arithmetic, so the bindings refuse it with std::invalid_argument.
void CheckScriptPixels(const char* operation, float a, float b = 0);

// The checked downcast behind every ConvertTo... function: the same object
// as T when it is a T (or derived from it), nil otherwise. Ownership stays
// where it was. Throws std::invalid_argument for a value that is no widget.
// The widget as a script value: null for nil; sets `ownClass` when the value
// shows the object's own class already.
CBaseWidget* WidgetOfValue(const luabind::object& value, bool& ownClass);

template <class T>
luabind::object ConvertWidget(const luabind::object& widget) {
    bool ownClass = false;
    T* object = dynamic_cast<T*>(WidgetOfValue(widget, ownClass));
    if (!object)
        return luabind::object();
    // The script's own value keeps whatever ownership it had; a value shown
    // as a base class (a class the bindings do not know) is seen as T.
    if (ownClass)
        return widget;
    return luabind::object(widget.interpreter(), object);
}

template <class T>
luabind::scope LuaBindWidgetCast(const char* name) {
    return luabind::def(name, &ConvertWidget<T>);
}

}  // namespace kv::gui
