#include "framework/graphics/CParticleNode_lua.h"

#include <luabind/luabind.hpp>

#include <cmath>

#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CTextParticleNode.h"
#include "framework/lua/LuaRef.h"

namespace kv::graphics {

namespace {

using kv::lua::Adopted;
using NodeRef = kv::lua::LuaRef<CParticleNode>;

// A non-integral or negative index from Lua finds nothing, rather than
// wrapping round as an unsigned conversion would.
CParticleNode* LuaGetParticle(const CParticleNode& node, double index) {
    if (!(index >= 0) || index >= static_cast<double>(node.GetParticleNumber()))
        return nullptr;
    return node.GetParticlePtr(static_cast<unsigned>(index)).get();
}

// The image lives inside its node: the script's reference ends with it.
kv::lua::LuaRef<kv::gui::CImage> LuaGetImage(CParticleNode& node) {
    return kv::lua::LuaRef<kv::gui::CImage>::Part(node, node.GetImage());
}

// The node takes the action or child over; one the node ignores (itself, or
// a node above it) stays the script's.
void LuaAddAction(CParticleNode& node, const Adopted<CParticleAction>& action) {
    action.Expect("AddAction");
    node.AddAction(action.Get());
    action.Commit();
}

void LuaInsertParticle(CParticleNode& node, const Adopted<CParticleNode>& child) {
    child.Expect("InsertParticle");
    if (!child || child.Get().get() == &node || child->HoldsBelow(&node))
        return;
    node.InsertParticle(child.Get());
    child.Commit();
}

NodeRef MakeNode() { return NodeRef(new CParticleNode()); }
NodeRef MakeNodeWithEmitter(const Adopted<CParticleEmitter>& emitter, bool eternal) {
    emitter.Expect("CParticleNode");
    NodeRef node(new CParticleNode(emitter.Get(), eternal));
    emitter.Commit();
    return node;
}
NodeRef MakeTextNode() { return NodeRef(new CTextParticleNode()); }
NodeRef MakeTextNodeWithText(const std::string& text, const std::string& font) {
    return NodeRef(new CTextParticleNode(text, font));
}
NodeRef MakeTextNodeWithEmitter(const Adopted<CParticleEmitter>& emitter, const std::string& text,
                                const std::string& font, bool eternal) {
    emitter.Expect("CTextParticleNode");
    NodeRef node(new CTextParticleNode(emitter.Get(), text, font, eternal));
    emitter.Commit();
    return node;
}

}  // namespace

luabind::scope LuaBindCParticleNode() {
    return kv::lua::BindClass<CParticleNode>("CParticleNode")
        .def("AddAction", &LuaAddAction)
        .def("InsertParticle", &LuaInsertParticle)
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
        .def("GetImage", &LuaGetImage)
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
    return kv::lua::BindClass<CTextParticleNode, CParticleNode>("CTextParticleNode");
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
