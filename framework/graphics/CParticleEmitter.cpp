#include "framework/graphics/CParticleEmitter.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/string.hpp>

#include "framework/graphics/CParticleNode.h"
#include "framework/lua/CLua.h"
#include "framework/lua/CLuaRefSerializator.h"

namespace kv::graphics {

namespace {

// Calls the function with the node (a checked reference, so that a script
// keeping it cannot outlive it) and the further arguments. A failure is
// reported once per node and emitter; later failures of the same pair stay
// silent.
template <typename... Args>
void CallWithNode(std::uint64_t emitter, kv::lua::CLua* machine, const std::string& function,
                  CParticleNode* node, bool& reportedWithoutNode, const Args&... args) {
    const bool report = node ? !node->HasReportedScriptFailure(emitter) : !reportedWithoutNode;
    if (kv::lua::CLua::CallChecked(machine, function, report, node, args...))
        return;
    if (node)
        node->NoteScriptFailure(emitter);
    else
        reportedWithoutNode = true;
}

}  // namespace

void CParticleEmitter::Start() { mEnabled = true; }
void CParticleEmitter::Stop() { mEnabled = false; }
void CParticleEmitter::Emit(CParticleNode* /*node*/) {}
void CParticleEmitter::Update(float /*dt*/) {}

CLuaEmitter::CLuaEmitter(kv::lua::CLua* machine, const std::string& function, float period)
    : mLua(machine), mFunction(function), mPeriod(period) {}

void CLuaEmitter::Update(float dt) { mTime += dt; }

void CLuaEmitter::Emit(CParticleNode* node) {
    if (!IsEnabled() || mTime < mPeriod)
        return;
    // Reset first: the called script may emit through this emitter again.
    mTime = 0;
    if (mLua && !mFunction.empty())
        CallWithNode(mSourceId.Value(), mLua, mFunction, node, mReportedWithoutNode);
}

template <class Archive>
void CLuaEmitter::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleEmitter>(*this);
    // A named, non-const wrapper: archived through a const temporary, the
    // loading side would not see the wrapper's archive traits.
    kv::lua::CLuaRefSerializator lua(mLua);
    ar & lua;
    ar & mFunction;
    ar & mPeriod;
    ar & mTime;
}

const char* const CLuaParamStringEmitter::kGeneralMachineId = "general lua machine";

CLuaParamStringEmitter::CLuaParamStringEmitter(kv::lua::CLua* machine, const std::string& function,
                                               const std::string& parameter, float period)
    : mLua(machine), mFunction(function), mParameter(parameter), mPeriod(period) {}

void CLuaParamStringEmitter::Update(float dt) { mTime += dt; }

void CLuaParamStringEmitter::Emit(CParticleNode* node) {
    if (!IsEnabled() || mTime < mPeriod)
        return;
    mTime = 0;
    if (mLua && mLua == kv::lua::CLua::FindById(kGeneralMachineId) && !mFunction.empty() &&
        !mParameter.empty())
        CallWithNode(mSourceId.Value(), mLua, mFunction, node, mReportedWithoutNode, mParameter);
}

template <class Archive>
void CLuaParamStringEmitter::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleEmitter>(*this);
    // A named, non-const wrapper: archived through a const temporary, the
    // loading side would not see the wrapper's archive traits.
    kv::lua::CLuaRefSerializator lua(mLua);
    ar & lua;
    ar & mFunction;
    ar & mParameter;
    ar & mPeriod;
    ar & mTime;
}

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CParticleEmitter)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CLuaEmitter)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CLuaParamStringEmitter)
