#pragma once

namespace kv::lua {
class CLua;
}

namespace kv::graphics {

// Registers the particle system's classes as globals of the machine's state:
// ConvertToCParticleWidget; the node, widget, action and emitter classes;
// CFloatVector; then the factories that take the place of class names
// (CParticleNode, CTextParticleNode, CFadeAction, CParticleWidget). Needs
// the toolkit's classes (CBaseWidget, CImage, CLua, CColor) registered
// first. Nothing for a machine without a state.
void RegisterParticleLuaBindings(kv::lua::CLua& machine);

}  // namespace kv::graphics
