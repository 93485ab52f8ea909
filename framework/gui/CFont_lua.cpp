#include "framework/gui/CFont_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CFont.h"
#include "platform/Font.h"
#include "platform/ResourceManager.h"

namespace kv::gui {

namespace {

// Scripts pass character codes; luabind converts a char as a number.
int LuaCharWidthKern(Sexy::Font& font, char c, char prev) { return font.CharWidthKern(c, prev); }
int LuaCharWidth(Sexy::Font& font, char c) { return font.CharWidth(c); }
int LuaStringWidth(Sexy::Font& font, const std::string& text) { return font.StringWidth(text); }
int LuaGetHeight(Sexy::Font& font) { return font.GetHeight(); }

bool LuaLoadResources(Sexy::ResourceManager& manager, const std::string& group) {
    return manager.LoadResources(group);
}
bool LuaParseResourcesFile(Sexy::ResourceManager& manager, const std::string& file) {
    return manager.ParseResourcesFile(file);
}
Sexy::Font* LuaGetFont(Sexy::ResourceManager& manager, const std::string& id) { return manager.GetFont(id); }

}  // namespace

// luabind turns a C++ exception (a font looked up before the resource manager
// is set) into a Lua error. Fonts returned belong to the resource manager.
luabind::scope LuaBindCFont() {
    return luabind::class_<CFont>("CFont")
        .def(luabind::constructor<const std::string&>())
        .def("GetFont", &CFont::GetFont);
}

// Through free functions, so that the virtual members dispatch to the real
// font and overloads never have to be picked by type.
luabind::scope LuaBindSexyFont() {
    return luabind::class_<Sexy::Font>("SexyFont")
        .def("CharWidthKern", &LuaCharWidthKern)
        .def("CharWidth", &LuaCharWidth)
        .def("StringWidth", &LuaStringWidth)
        .def("GetHeight", &LuaGetHeight);
}

luabind::scope LuaBindSexyResourceManager() {
    return luabind::class_<Sexy::ResourceManager>("SexyResourceManager")
        .def("LoadResources", &LuaLoadResources)
        .def("ParseResourcesFile", &LuaParseResourcesFile)
        .def("GetFont", &LuaGetFont);
}

}  // namespace kv::gui
