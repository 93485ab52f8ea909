#include "framework/graphics/CLuaActions.h"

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

bool ShouldReport(const CParticleNode* node, std::uint64_t source, bool reportedWithoutNode) {
    return node ? !node->HasReportedScriptFailure(source) : !reportedWithoutNode;
}

void NoteFailure(CParticleNode* node, std::uint64_t source, bool& reportedWithoutNode) {
    if (node)
        node->NoteScriptFailure(source);
    else
        reportedWithoutNode = true;
}

}  // namespace

void CLuaAction::Do(CParticleNode* node, float dt) {
    if (!mLua || mFunction.empty())
        return;
    const bool report = ShouldReport(node, mSourceId.Value(), mReportedWithoutNode);
    // The script sees the node through a checked reference: one it keeps
    // cannot outlive the node.
    if (!kv::lua::CLua::CallChecked(mLua, mFunction, report, node, dt))
        NoteFailure(node, mSourceId.Value(), mReportedWithoutNode);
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
    // The machine's own runner: the whole text, NUL bytes included.
    if (mLua->GetState() && !mLua->DoString(mCode, ShouldReport(node, mSourceId.Value(), mReportedWithoutNode)))
        NoteFailure(node, mSourceId.Value(), mReportedWithoutNode);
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
