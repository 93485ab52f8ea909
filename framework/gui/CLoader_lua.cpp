#include "framework/gui/CLoader_lua.h"

#include <luabind/dependency_policy.hpp>
#include <luabind/luabind.hpp>

#include "framework/gui/CLoader.h"

namespace kv::gui {

namespace {

using CTemplate = CLoader::CTemplate;
using CChildIterator = CLoader::CTemplate::CChildIterator;

std::string LuaGetAttribute(const CTemplate& t, const std::string& name) {
    std::string value;
    t.GetAttribute(name, value);
    return value;
}

CTemplate* LuaGetTemplate(CLoader& loader, const std::string& name) { return loader.GetTemplate(name); }

}  // namespace

// luabind turns a C++ exception thrown by these into a Lua error. The
// dependencies keep a loader alive while a script holds one of its templates
// or an iterator over them.
luabind::scope LuaBindCTemplate() {
    return luabind::class_<CTemplate>("CTemplate")
        .def("Name", &CTemplate::Name)
        .def("GetFirstChild", &CTemplate::GetFirstChild, luabind::dependency(luabind::result, _1))
        .def("GetAttribute", &LuaGetAttribute)
        .def("IsAttribute", &CTemplate::IsAttribute);
}

luabind::scope LuaBindCChildIterator() {
    return luabind::class_<CChildIterator>("CChildIterator")
        .def("Get", &CChildIterator::Get, luabind::dependency(luabind::result, _1))
        .def("Next", &CChildIterator::Next);
}

luabind::scope LuaBindCLoader() {
    return luabind::class_<CLoader>("CLoader")
        .def(luabind::constructor<bool>())
        .def("LoadFile", &CLoader::LoadFile)
        .def("GetTemplate", &LuaGetTemplate, luabind::dependency(luabind::result, _1))
        .def("UpdateFileChanges", &CLoader::UpdateFileChanges);
}

}  // namespace kv::gui
