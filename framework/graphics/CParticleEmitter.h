#pragma once
// Emitters: what creates particles under a node on a schedule. The system's
// emitters hand the node to a Lua function, which creates the particles.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/smart_ptr/enable_shared_from_this.hpp>

#include <string>

#include "framework/graphics/ScriptSourceId.h"

namespace kv::lua {
class CLua;
}

namespace kv::graphics {

class CParticleNode;

// Held through boost::shared_ptr; one emitter may serve several nodes, each
// of which advances it.
class CParticleEmitter : public boost::enable_shared_from_this<CParticleEmitter> {
public:
    CParticleEmitter() = default;
    virtual ~CParticleEmitter() = default;
    CParticleEmitter(const CParticleEmitter&) = delete;
    CParticleEmitter& operator=(const CParticleEmitter&) = delete;

    virtual void Start();
    virtual void Stop();
    virtual void Emit(CParticleNode* node);
    virtual void Update(float dt);

    bool IsEnabled() const { return mEnabled; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & mEnabled;
    }

    bool mEnabled = true;
};

// Calls a Lua function with the node once at least `period` ms have
// accumulated since the last call.
class CLuaEmitter : public CParticleEmitter {
public:
    CLuaEmitter() = default;
    CLuaEmitter(kv::lua::CLua* machine, const std::string& function, float period);

    void Emit(CParticleNode* node) override;
    void Update(float dt) override;

    kv::lua::CLua* GetLua() const { return mLua; }
    const std::string& GetFunction() const { return mFunction; }
    float GetPeriod() const { return mPeriod; }
    float GetAccumulatedTime() const { return mTime; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    kv::lua::CLua* mLua = nullptr;  // not owned
    std::string mFunction;
    float mPeriod = 0;
    float mTime = 0;
    bool mReportedWithoutNode = false;  // a failure of a call made without a node
    CScriptSourceId mSourceId;  // not archived
};

// The same with a text parameter, and only on the application's general Lua
// machine ("general lua machine").
class CLuaParamStringEmitter : public CParticleEmitter {
public:
    static const char* const kGeneralMachineId;

    CLuaParamStringEmitter() = default;
    CLuaParamStringEmitter(kv::lua::CLua* machine, const std::string& function,
                           const std::string& parameter, float period);

    void Emit(CParticleNode* node) override;
    void Update(float dt) override;

    kv::lua::CLua* GetLua() const { return mLua; }
    const std::string& GetFunction() const { return mFunction; }
    const std::string& GetParameter() const { return mParameter; }
    float GetPeriod() const { return mPeriod; }
    float GetAccumulatedTime() const { return mTime; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    kv::lua::CLua* mLua = nullptr;  // not owned
    std::string mFunction;
    std::string mParameter;
    float mPeriod = 0;
    float mTime = 0;
    bool mReportedWithoutNode = false;  // a failure of a call made without a node
    CScriptSourceId mSourceId;  // not archived
};

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_KEY2(kv::graphics::CParticleEmitter, "kv::graphics::CParticleEmitter")
BOOST_CLASS_EXPORT_KEY2(kv::graphics::CLuaEmitter, "kv::graphics::CLuaEmitter")
BOOST_CLASS_EXPORT_KEY2(kv::graphics::CLuaParamStringEmitter, "kv::graphics::CLuaParamStringEmitter")
