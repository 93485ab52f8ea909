#include "game/board/CShapeParticleNode_lua.h"

#include <luabind/luabind.hpp>

#include "framework/lua/LuaRef.h"
#include "game/board/CShapeParticleNode.h"

namespace kv::graphics {

namespace {

using NodeRef = kv::lua::LuaRef<CParticleNode>;

NodeRef MakeShapeNode() { return NodeRef(new CShapeParticleNode()); }

NodeRef MakeShapeNodeOf(int shapeId, const Sexy::Color& colour) {
    return NodeRef(new CShapeParticleNode(shapeId, colour));
}

NodeRef MakeShapeNodeWithEmitter(const kv::lua::Adopted<CParticleEmitter>& emitter, int shapeId,
                                 const Sexy::Color& colour, bool eternal) {
    emitter.Expect("CShapeParticleNode");
    NodeRef node(new CShapeParticleNode(emitter.Get(), shapeId, colour, eternal));
    emitter.Commit();
    return node;
}

}  // namespace

luabind::scope LuaBindCShapeParticleNode() {
    return kv::lua::BindClass<CShapeParticleNode, CParticleNode>("CShapeParticleNode");
}

luabind::scope LuaBindShapeParticleNodeFactories() {
    using luabind::def;
    return def("CShapeParticleNode", &MakeShapeNode), def("CShapeParticleNode", &MakeShapeNodeOf),
           def("CShapeParticleNode", &MakeShapeNodeWithEmitter);
}

}  // namespace kv::graphics
