#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// The value types scripts pass and receive by copy; every member is a
// read-write property.
// "CRect" (Sexy::TRect<int>): () all 0, (x, y, width, height); mX, mY,
// mWidth, mHeight.
luabind::scope LuaBindCRect();
// "CFRect" (Sexy::TRect<float>): as CRect, with numbers kept as floats.
luabind::scope LuaBindCFRect();
// "CIntInsets" (CInsets<int>): (left, top, right, bottom); left, top, right,
// bottom.
luabind::scope LuaBindCIntInsets();
// "CColor" (Sexy::Color): (r, g, b) with alpha 255, (r, g, b, a); mRed,
// mGreen, mBlue, mAlpha; == compares all four.
luabind::scope LuaBindCColor();

}  // namespace kv::gui
