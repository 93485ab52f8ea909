#include "framework/gui/CImage_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CImage.h"
#include "framework/lua/LuaRef.h"

namespace kv::gui {

namespace {

// By value, so that a script never holds a reference into an image it may drop.
CIntVector LuaGetSize(const CImage& image) { return image.GetSize(); }
CIntVector LuaGetImageSize(const CImage& image) { return image.GetImageSize(); }
Sexy::SexyVector2 LuaGetCenterPos(const CImage& image) { return image.GetCenterPos(); }
Sexy::Color LuaGetColor(const CImage& image) { return image.GetColor(); }
Sexy::Rect LuaGetSourceRect(const CImage& image) { return image.GetSourceRect(); }
void LuaSetImage(CImage& image, const std::string& id) { image.SetImage(id); }

}  // namespace

// luabind turns a C++ exception (an id looked up before the resource manager
// is set) into a Lua error.
luabind::scope LuaBindCImage() {
    using luabind::value;
    return kv::lua::BindClass<CImage>("CImage")
        .def(luabind::constructor<const std::string&>())
        .enum_("flags")[value("backward_animation", CImage::backward_animation),
                        value("mirrored", CImage::mirrored),
                        value("stop_animation", CImage::stop_animation),
                        value("box_image", CImage::box_image),
                        value("center_pos", CImage::center_pos)]
        .def("Resize", &CImage::Resize)
        .def("GetSize", &LuaGetSize)
        .def("SetImage", &LuaSetImage)
        .def("GetImageId", &CImage::GetImageId)
        .def("GetImageSize", &LuaGetImageSize)
        .def("SetCenterPos", &CImage::SetCenterPos)
        .def("GetCenterPos", &LuaGetCenterPos)
        .def("SetAngle", &CImage::SetAngle)
        .def("GetAngle", &CImage::GetAngle)
        .def("SetScale", &CImage::SetScale)
        .def("GetScale", &CImage::GetScale)
        .def("SetColor", &CImage::SetColor)
        .def("GetColor", &LuaGetColor)
        .def("SetSourceRect", &CImage::SetSourceRect)
        .def("GetSourceRect", &LuaGetSourceRect)
        .def("SetFlags", &CImage::SetFlags)
        .def("GetFlags", &CImage::GetFlags)
        .def("AddFlags", &CImage::AddFlags)
        .def("RemFlags", &CImage::RemFlags)
        .def("IsAnimated", &CImage::IsAnimated)
        .def("IsAnimating", &CImage::IsAnimating)
        .def("PlayAnimationTimes", &CImage::PlayAnimationTimes)
        .def("RandomizeTime", &CImage::RandomizeTime)
        .def("SetTime", &CImage::SetTime)
        .def("GetTime", &CImage::GetTime)
        .def("GetCurrentFrame", &CImage::GetCurrentFrame)
        .def("GetFrameCount", &CImage::GetFrameCount);
}

}  // namespace kv::gui
