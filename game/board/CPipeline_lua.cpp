#include "game/board/CPipeline_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaRef.h"
#include "game/board/CPipeline.h"

namespace tg {

namespace {

// Seen by the script, owned by the pipeline; nil outside the list.
CShape* LuaGetShape(const CPipeline& pipeline, int index) { return pipeline.GetShape(index).get(); }

int LuaGetShapeNumber(const CPipeline& pipeline, const CShape* shape) { return pipeline.GetShapeNumber(shape); }

// The pipeline shares the shape with whoever else holds it, the script
// included.
void LuaAddShape(CPipeline& pipeline, const kv::lua::Adopted<CShape>& shape) {
    shape.Expect("AddShape");
    pipeline.AddShape(shape.Get());
}

void LuaRemoveShape(CPipeline& pipeline, const CShape* shape) { pipeline.RemoveShape(shape); }

void LuaRemoveFirstShape(CPipeline& pipeline) { pipeline.RemoveShapeAt(0); }

}  // namespace

luabind::scope LuaBindCPipeline() {
    return kv::lua::BindClass<CPipeline, kv::gui::CWidgetComposition>("CPipeline")
        .def("GetShape", &LuaGetShape)
        .def("EnumShapes", &CPipeline::EnumShapes)
        .def("GetShapeNumber", &LuaGetShapeNumber)
        .def("AddShape", &LuaAddShape)
        .def("Clear", &CPipeline::Clear)
        .def("SetLua", &CPipeline::SetLua)
        .def("HideShapes", &CPipeline::HideShapes)
        .def("RemoveShape", &LuaRemoveShape)
        .def("RemoveFirstShape", &LuaRemoveFirstShape);
}

luabind::scope LuaBindConvertToCPipeline() {
    return kv::gui::LuaBindWidgetCast<CPipeline>("ConvertToCPipeline");
}

}  // namespace tg
