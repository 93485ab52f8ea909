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

CTemplate::Ptr LuaGetTemplate(const CLoader& loader, const std::string& name) {
    return loader.GetSharedTemplate(name);
}

CTemplate::Ptr LuaGet(const CChildIterator& it) { return it.GetShared(); }

}  // namespace

// luabind turns a C++ exception thrown by these into a Lua error. Scripts
// hold templates by shared pointer and iterators by value (an iterator holds
// the chain it walks), so a reload leaves them the definitions they took.
// The dependencies keep a loader alive while a script holds one of its
// templates or an iterator over them, so inheritance still resolves.
luabind::scope LuaBindCTemplate() {
    return luabind::class_<CTemplate, CTemplate::Ptr>("CTemplate")
        .def("Name", &CTemplate::Name)
        .def("GetFirstChild", &CTemplate::GetFirstChild, luabind::dependency(luabind::result, _1))
        .def("GetAttribute", &LuaGetAttribute)
        .def("IsAttribute", &CTemplate::IsAttribute);
}

luabind::scope LuaBindCChildIterator() {
    return luabind::class_<CChildIterator>("CChildIterator")
        .def("Get", &LuaGet, luabind::dependency(luabind::result, _1))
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
