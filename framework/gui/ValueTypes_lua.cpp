#include "framework/gui/ValueTypes_lua.h"

#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "framework/gui/CInsets.h"
#include "platform/Color.h"
#include "platform/Rect.h"

namespace kv::gui {

namespace {

template <typename T>
luabind::scope BindRect(const char* name) {
    using Rect = Sexy::TRect<T>;
    return luabind::class_<Rect>(name)
        .def(luabind::constructor<>())
        .def(luabind::constructor<T, T, T, T>())
        .def_readwrite("mX", &Rect::mX)
        .def_readwrite("mY", &Rect::mY)
        .def_readwrite("mWidth", &Rect::mWidth)
        .def_readwrite("mHeight", &Rect::mHeight);
}

}  // namespace

luabind::scope LuaBindCRect() { return BindRect<int>("CRect"); }

luabind::scope LuaBindCFRect() { return BindRect<float>("CFRect"); }

// The constructor takes left, top, right, bottom whatever the memory order.
luabind::scope LuaBindCIntInsets() {
    using Insets = CInsets<int>;
    return luabind::class_<Insets>("CIntInsets")
        .def(luabind::constructor<int, int, int, int>())
        .def_readwrite("left", &Insets::left)
        .def_readwrite("top", &Insets::top)
        .def_readwrite("right", &Insets::right)
        .def_readwrite("bottom", &Insets::bottom);
}

// No constructor without arguments: a script always names the colour.
luabind::scope LuaBindCColor() {
    using Sexy::Color;
    return luabind::class_<Color>("CColor")
        .def(luabind::constructor<int, int, int>())
        .def(luabind::constructor<int, int, int, int>())
        .def_readwrite("mRed", &Color::mRed)
        .def_readwrite("mGreen", &Color::mGreen)
        .def_readwrite("mBlue", &Color::mBlue)
        .def_readwrite("mAlpha", &Color::mAlpha)
        .def(luabind::const_self == luabind::const_self);
}

}  // namespace kv::gui
