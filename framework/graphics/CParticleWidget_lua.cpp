#include "framework/graphics/CParticleWidget_lua.h"

#include <luabind/adopt_policy.hpp>
#include <luabind/luabind.hpp>
#include <luabind/shared_ptr_converter.hpp>

#include "framework/graphics/CParticleAction.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/gui/CBaseWidget_lua.h"

namespace kv::gui {

namespace {

CParticleWidget::NodePtr LuaGetParticleNode(const CParticleWidget& widget, double index) {
    if (!(index >= 0) || index >= static_cast<double>(widget.GetParticleNodeCount()))
        return CParticleWidget::NodePtr();
    return widget.GetParticleNodePtr(static_cast<unsigned>(index));
}

CParticleWidget* MakeWidget() { return new CParticleWidget(); }
CParticleWidget* MakeWidgetWithId(const std::string& id, double layer) {
    return new CParticleWidget(id, kv::graphics::TruncateToInt(static_cast<float>(layer)));
}

}  // namespace

luabind::scope LuaBindCParticleWidget() {
    return luabind::class_<CParticleWidget, CBaseWidget>("CParticleWidget")
        .def("AddParticleNode", &CParticleWidget::AddParticleNode)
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
    return luabind::def("CParticleWidget", &MakeWidget, luabind::adopt(luabind::result)),
           luabind::def("CParticleWidget", &MakeWidgetWithId, luabind::adopt(luabind::result));
}

}  // namespace kv::gui
