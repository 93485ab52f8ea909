#include "framework/gui/CListWidget_lua.h"

#include <luabind/luabind.hpp>

#include <stdexcept>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CListWidget.h"

namespace kv::gui {

namespace {

// Scripts pass plain numbers: a negative index must not wrap round to a
// large unsigned one, so each is checked here. GetLine's out-of-range
// exception becomes a Lua error in luabind's wrapper.
std::string LuaGetLine(const CListWidget& list, int index) {
    if (index < 0)
        throw std::out_of_range("CListWidget::GetLine: there is no line " + std::to_string(index) + ".");
    return list.GetLine(static_cast<unsigned>(index));
}

void LuaSelectLine(CListWidget& list, int index) {
    if (index >= 0)
        list.SelectLine(static_cast<unsigned>(index));
}

void LuaSetLine(CListWidget& list, int index, const std::string& text) {
    if (index >= 0)
        list.SetLine(static_cast<unsigned>(index), text);
}

void LuaRemoveLine(CListWidget& list, int index) {
    if (index >= 0)
        list.RemoveLine(static_cast<unsigned>(index));
}

void LuaSetColor(CListWidget& list, int index, const Sexy::Color& color) {
    if (index >= 0)
        list.SetColor(static_cast<unsigned>(index), color);
}

}  // namespace

luabind::scope LuaBindCListWidget() {
    using luabind::constructor;
    using luabind::value;
    return kv::lua::BindClass<CListWidget, CWidgetComposition>("CListWidget")
        .def(constructor<const CLoader::CTemplate*>())
        .enum_("colors")[value("text_normal", CListWidget::text_normal),
                         value("text_selected", CListWidget::text_selected),
                         value("text_over", CListWidget::text_over), value("selection", CListWidget::selection)]
        .def("AddLine", &CListWidget::AddLine)
        .def("EnumLines", &CListWidget::EnumLines)
        .def("GetLine", &LuaGetLine)
        .def("SelectLine", &LuaSelectLine)
        .def("FindLine", &CListWidget::FindLine)
        .def("SetLine", &LuaSetLine)
        .def("SelectedLine", &CListWidget::SelectedLine)
        .def("SetJustification", &CListWidget::SetJustification)
        .def("SetColor", &LuaSetColor)
        .def("ClearLines", &CListWidget::ClearLines)
        .def("RemoveLine", &LuaRemoveLine);
}

luabind::scope LuaBindConvertToCListWidget() { return LuaBindWidgetCast<CListWidget>("ConvertToCListWidget"); }

}  // namespace kv::gui
