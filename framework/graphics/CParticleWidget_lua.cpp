#include "framework/graphics/CParticleWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/graphics/CParticleAction.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/gui/CBaseWidget_lua.h"
#include "framework/lua/LuaRef.h"

namespace kv::gui {

namespace {

using WidgetRef = kv::lua::LuaRef<CBaseWidget>;

kv::graphics::CParticleNode* LuaGetParticleNode(const CParticleWidget& widget, double index) {
    if (!(index >= 0) || index >= static_cast<double>(widget.GetParticleNodeCount()))
        return nullptr;
    return widget.GetParticleNodePtr(static_cast<unsigned>(index)).get();
}

void LuaAddParticleNode(CParticleWidget& widget, const kv::lua::Adopted<kv::graphics::CParticleNode>& node) {
    node.Expect("AddParticleNode");
    widget.AddParticleNode(node.Get());
    node.Commit();
}

WidgetRef MakeWidget() { return WidgetRef(new CParticleWidget()); }
WidgetRef MakeWidgetWithId(const std::string& id, double layer) {
    return WidgetRef(new CParticleWidget(id, kv::graphics::TruncateToInt(static_cast<float>(layer))));
}

}  // namespace

luabind::scope LuaBindCParticleWidget() {
    return kv::lua::BindClass<CParticleWidget, CBaseWidget>("CParticleWidget")
        .def("AddParticleNode", &LuaAddParticleNode)
        .def("GetParticleNode", &LuaGetParticleNode)
        .def("Update", &CParticleWidget::Update)
        .def("Start", &CParticleWidget::Start)
        .def("Stop", &CParticleWidget::Stop)
        .def("Destroy", &CParticleWidget::Destroy);
}

luabind::scope LuaBindConvertToCParticleWidget() {
    return LuaBindWidgetCast<CParticleWidget>("ConvertToCParticleWidget");
}

luabind::scope LuaBindCParticleWidgetFactory() {
    return luabind::def("CParticleWidget", &MakeWidget), luabind::def("CParticleWidget", &MakeWidgetWithId);
}

}  // namespace kv::gui
