#include "framework/graphics/CParticleNode_lua.h"

#include <luabind/dependency_policy.hpp>
#include <luabind/luabind.hpp>
#include <luabind/shared_ptr_converter.hpp>

#include <boost/make_shared.hpp>

#include <cmath>

#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CTextParticleNode.h"

namespace kv::graphics {

namespace {

using NodePtr = CParticleNode::NodePtr;
using EmitterPtr = CParticleNode::EmitterPtr;

// A non-integral or negative index from Lua finds nothing, rather than
// wrapping round as an unsigned conversion would.
NodePtr LuaGetParticle(const CParticleNode& node, double index) {
    if (!(index >= 0) || index >= static_cast<double>(node.GetParticleNumber()))
        return NodePtr();
    return node.GetParticlePtr(static_cast<unsigned>(index));
}

kv::gui::CImage& LuaGetImage(CParticleNode& node) { return node.GetImage(); }
const kv::gui::CImage& LuaGetConstImage(const CParticleNode& node) { return node.GetImage(); }

NodePtr MakeNode() { return boost::make_shared<CParticleNode>(); }
NodePtr MakeNodeWithEmitter(const EmitterPtr& emitter, bool eternal) {
    return boost::make_shared<CParticleNode>(emitter, eternal);
}
boost::shared_ptr<CTextParticleNode> MakeTextNode() { return boost::make_shared<CTextParticleNode>(); }
boost::shared_ptr<CTextParticleNode> MakeTextNodeWithText(const std::string& text,
                                                          const std::string& font) {
    return boost::make_shared<CTextParticleNode>(text, font);
}
boost::shared_ptr<CTextParticleNode> MakeTextNodeWithEmitter(const EmitterPtr& emitter,
                                                             const std::string& text,
                                                             const std::string& font, bool eternal) {
    return boost::make_shared<CTextParticleNode>(emitter, text, font, eternal);
}

}  // namespace

luabind::scope LuaBindCParticleNode() {
    using luabind::class_;
    return class_<CParticleNode, NodePtr>("CParticleNode")
        .def("AddAction", &CParticleNode::AddAction)
        .def("InsertParticle", &CParticleNode::InsertParticle)
        .def("SetLifetime", &CParticleNode::SetLifetime)
        .def("GetLifetime", &CParticleNode::GetLifetime)
        .def("GetLifeCounter", &CParticleNode::GetLifeCounter)
        .def("SetAngle", &CParticleNode::SetAngle)
        .def("GetAngle", &CParticleNode::GetAngle)
        .def("SetScale", &CParticleNode::SetScale)
        .def("GetScale", &CParticleNode::GetScale)
        .def("SetSize", &CParticleNode::SetSize)
        .def("GetSize", &CParticleNode::GetSize)
        .def("SetPosition", &CParticleNode::SetPosition)
        .def("GetPosition", &CParticleNode::GetPosition)
        .def("GetPrevPosition", &CParticleNode::GetPrevPosition)
        .def("SetSpeed", &CParticleNode::SetSpeed)
        .def("GetSpeed", &CParticleNode::GetSpeed)
        .def("SetAccel", &CParticleNode::SetAccel)
        .def("GetAccel", &CParticleNode::GetAccel)
        .def("SetImage", &CParticleNode::SetImage)
        .def("GetImage", &LuaGetImage, luabind::dependency(luabind::result, _1))
        .def("GetImage", &LuaGetConstImage, luabind::dependency(luabind::result, _1))
        .def("SetEternal", &CParticleNode::SetEternal)
        .def("SetDrawMode", &CParticleNode::SetDrawMode)
        .def("IsEternal", &CParticleNode::IsEternal)
        .def("IsDead", &CParticleNode::IsDead)
        .def("SetColor", &CParticleNode::SetColor)
        .def("GetColor", &CParticleNode::GetColor)
        .def("Start", &CParticleNode::Start)
        .def("Stop", &CParticleNode::Stop)
        .def("Destroy", &CParticleNode::Destroy)
        .def("Update", &CParticleNode::Update)
        .def("GetParticleNumber", &CParticleNode::GetParticleNumber)
        .def("GetParticle", &LuaGetParticle);
}

luabind::scope LuaBindCTextParticleNode() {
    return luabind::class_<CTextParticleNode, CParticleNode, boost::shared_ptr<CTextParticleNode>>(
        "CTextParticleNode");
}

luabind::scope LuaBindParticleNodeFactories() {
    using luabind::def;
    return def("CParticleNode", &MakeNode),
           def("CParticleNode", &MakeNodeWithEmitter),
           def("CTextParticleNode", &MakeTextNode),
           def("CTextParticleNode", &MakeTextNodeWithText),
           def("CTextParticleNode", &MakeTextNodeWithEmitter);
}

}  // namespace kv::graphics
