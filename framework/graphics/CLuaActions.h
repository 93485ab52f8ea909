#pragma once
// Actions that hand a node to Lua: a named function called on every step,
// and a chunk of Lua text run on each active step.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>

#include <string>

#include "framework/graphics/CParticleAction.h"
#include "framework/graphics/ScriptSourceId.h"

namespace kv::lua {
class CLua;
}

namespace kv::graphics {

// Calls the Lua function with (node, dt) on every Do; it has no clock and
// its time mode is ignored. A failing function is reported once per node
// (the machine's error boxes); it keeps being called, and its later failures
// on that node stay silent.
class CLuaAction : public CParticleAction {
public:
    CLuaAction() = default;
    CLuaAction(kv::lua::CLua* machine, const std::string& function)
        : mLua(machine), mFunction(function) {}
    void Do(CParticleNode* node, float dt) override;

    kv::lua::CLua* GetLua() const { return mLua; }
    const std::string& GetFunction() const { return mFunction; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    kv::lua::CLua* mLua = nullptr;  // not owned
    std::string mFunction;
    bool mReportedWithoutNode = false;
    CScriptSourceId mSourceId;  // not archived
};

// Runs the Lua text on each active step; failures are reported as above.
class CLuaStringAction : public CParticleAction {
public:
    CLuaStringAction() = default;
    CLuaStringAction(kv::lua::CLua* machine, const std::string& code) : mLua(machine), mCode(code) {}
    void Do(CParticleNode* node, float dt) override;

    kv::lua::CLua* GetLua() const { return mLua; }
    const std::string& GetCode() const { return mCode; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    kv::lua::CLua* mLua = nullptr;  // not owned
    std::string mCode;
    bool mReportedWithoutNode = false;
    CScriptSourceId mSourceId;  // not archived
};

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_KEY2(kv::graphics::CLuaAction, "kv::graphics::CLuaAction")
BOOST_CLASS_EXPORT_KEY2(kv::graphics::CLuaStringAction, "kv::graphics::CLuaStringAction")
