#include "framework/graphics/CLuaActions.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/string.hpp>

#include <luabind/shared_ptr_converter.hpp>

#include "framework/graphics/CParticleNode.h"
#include "framework/lua/CLua.h"
#include "framework/lua/CLuaRefSerializator.h"

namespace kv::graphics {

namespace {

bool ShouldReport(const CParticleNode* node, const void* source, bool reportedWithoutNode) {
    return node ? !node->HasReportedScriptFailure(source) : !reportedWithoutNode;
}

// Compiles (luaL_loadstring) and runs a chunk of Lua text. True when it ran
// (or there was no machine or state to run it on), false when it failed; a
// failure shows the machine's error boxes only when `report` is set.
bool RunScriptText(kv::lua::CLua* machine, const std::string& code, bool report) {
    if (!machine)
        return true;
    lua_State* L = machine->GetState();
    if (!L)
        return true;
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, code.c_str()) == LUA_OK && lua_pcall(L, 0, 0, 0) == LUA_OK)
        return true;
    if (report) {
        try {
            machine->OnError(L, nullptr);
        } catch (...) {
            // A failing report must not end the particle update.
        }
    }
    lua_settop(L, top);
    return false;
}

void NoteFailure(CParticleNode* node, const void* source, bool& reportedWithoutNode) {
    if (node)
        node->NoteScriptFailure(source);
    else
        reportedWithoutNode = true;
}

}  // namespace

void CLuaAction::Do(CParticleNode* node, float dt) {
    if (!mLua || mFunction.empty())
        return;
    const bool report = ShouldReport(node, this, mReportedWithoutNode);
    // The script gets the node shared, so a reference it keeps cannot
    // outlive the node; a node that nothing shares goes as a plain pointer.
    bool ok;
    if (const auto owned = node ? node->weak_from_this().lock() : CParticleNode::NodePtr())
        ok = kv::lua::CLua::CallChecked(mLua, mFunction, report, owned, dt);
    else
        ok = kv::lua::CLua::CallChecked(mLua, mFunction, report, node, dt);
    if (!ok)
        NoteFailure(node, this, mReportedWithoutNode);
}

template <class Archive>
void CLuaAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
    // A named, non-const wrapper: archived through a const temporary, the
    // loading side would not see the wrapper's archive traits.
    kv::lua::CLuaRefSerializator lua(mLua);
    ar & lua;
    ar & mFunction;
}

void CLuaStringAction::Do(CParticleNode* node, float dt) {
    if (!Step(dt))
        return;
    if (!mLua || mCode.empty())
        return;
    if (!RunScriptText(mLua, mCode, ShouldReport(node, this, mReportedWithoutNode)))
        NoteFailure(node, this, mReportedWithoutNode);
}

template <class Archive>
void CLuaStringAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
    // A named, non-const wrapper: archived through a const temporary, the
    // loading side would not see the wrapper's archive traits.
    kv::lua::CLuaRefSerializator lua(mLua);
    ar & lua;
    ar & mCode;
}

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CLuaAction)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CLuaStringAction)
