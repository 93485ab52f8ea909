#include "framework/gui/CWidgetComposition_lua.h"

#include <luabind/luabind.hpp>

#include <boost/format.hpp>

#include <stdexcept>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/CWidgetComposition.h"

namespace kv::gui {

namespace {

// Every check comes before ownership moves, so a refused call leaves the
// widget with the script. luabind turns the exceptions into Lua errors.
void AdoptWidget(CWidgetComposition& self, const kv::lua::Adopted<CBaseWidget>& widget) {
    using Widget = kv::lua::Adopted<CBaseWidget>;
    switch (widget.GetKind()) {
    case Widget::nil:
        throw std::invalid_argument(
            (boost::format("AddWidget: no widget given to composition \"%1%\".") % self.GetId()).str());
    case Widget::foreign:
        throw std::invalid_argument(
            (boost::format("AddWidget: the argument given to composition \"%1%\" is not a widget.") %
             self.GetId())
                .str());
    case Widget::unowned:
        throw std::runtime_error(
            (boost::format("AddWidget: widget \"%1%\" does not belong to the script, so it cannot "
                           "be given to composition \"%2%\".") %
             widget.GetGiven()->GetId() % self.GetId())
                .str());
    case Widget::object:
        break;
    }
    // Only a widget the script owns can be added: anything else already has
    // a place in the program.
    if (!widget.IsFromScript())
        throw std::runtime_error((boost::format("AddWidget: widget \"%1%\" already belongs to the program; "
                                                "only a widget the script made and still owns can be added.") %
                                  widget->GetId())
                                     .str());
    if (dynamic_cast<CSexyWidgetAgent*>(widget.Get().get()))
        throw std::logic_error("Trying to add CSexyWidgetAgent to another composition! It is FORBIDDEN!");
    self.CheckAddable(widget.Get().get());
    self.AddWidget(widget.Get());
    widget.Commit();
}

// The composition keeps its shared pointer; the script gets an observing
// reference.
CBaseWidget* GetChild(CWidgetComposition& self, const std::string& id) {
    return self.GetWidget(id).get();
}

bool RemoveChild(CWidgetComposition& self, CBaseWidget* child) {
    return self.RemoveWidget(static_cast<const CBaseWidget*>(child));
}

bool RemoveChildById(CWidgetComposition& self, const std::string& id) { return self.RemoveWidget(id); }

}  // namespace

luabind::scope LuaBindCWidgetComposition() {
    return kv::lua::BindClass<CWidgetComposition, CBaseWidget>("CWidgetComposition")
        .def("AddWidget", &AdoptWidget)
        .def("RemoveWidget", &RemoveChild)
        .def("RemoveWidget", &RemoveChildById)
        .def("GetWidget", &GetChild)
        .def("ClearWidgets", &CWidgetComposition::ClearWidgets)
        .def("OnAction", &CWidgetComposition::OnAction);
}

luabind::scope LuaBindConvertToCWidgetComposition() {
    return LuaBindWidgetCast<CWidgetComposition>("ConvertToCWidgetComposition");
}

}  // namespace kv::gui
