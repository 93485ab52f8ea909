#include "framework/gui/CWidgetComposition_lua.h"

#include <luabind/detail/object_rep.hpp>
#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

#include <boost/format.hpp>
#include <boost/shared_ptr.hpp>

#include <stdexcept>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/CWidgetComposition.h"

namespace kv::gui {

namespace {

// Once the script has let go of a widget, only the composition can own it.
// Should its add fail after that, nothing could free it without pulling it
// from under the script's variable, so it is then kept rather than deleted.
struct AdoptedWidgetDeleter {
    boost::shared_ptr<bool> keep;
    void operator()(CBaseWidget* widget) const {
        if (!*keep)
            delete widget;
    }
};

// Every check comes before ownership moves, so a refused call leaves the
// widget with the script. luabind turns the exceptions into Lua errors.
void AdoptWidget(CWidgetComposition& self, const luabind::object& argument) {
    if (!argument.is_valid() || luabind::type(argument) == LUA_TNIL)
        throw std::invalid_argument(
            (boost::format("AddWidget: no widget given to composition \"%1%\".") % self.GetId()).str());
    lua_State* L = argument.interpreter();
    argument.push(L);
    luabind::detail::object_rep* instance = luabind::detail::get_instance(L, -1);
    lua_pop(L, 1);
    CBaseWidget* widget = nullptr;
    if (instance && !instance->is_const())
        widget = static_cast<CBaseWidget*>(
            instance->get_instance(luabind::detail::registered_class<CBaseWidget>::id).first);
    if (!widget)
        throw std::invalid_argument(
            (boost::format("AddWidget: the argument given to composition \"%1%\" is not a widget.") %
             self.GetId())
                .str());
    if (!widget->weak_from_this().expired())
        throw std::runtime_error(
            (boost::format("AddWidget: widget \"%1%\" already belongs to the program; only a widget "
                           "the script made and still owns can be added.") %
             widget->GetId())
                .str());
    if (dynamic_cast<CSexyWidgetAgent*>(widget))
        throw std::logic_error("Trying to add CSexyWidgetAgent to another composition! It is FORBIDDEN!");
    self.CheckAddable(widget);

    // Only an object the script made sits in a pointer that can give it up;
    // luabind refuses the others (raw or shared pointers it was handed).
    try {
        instance->release();
    } catch (const std::exception&) {
        throw std::runtime_error(
            (boost::format("AddWidget: widget \"%1%\" does not belong to the script, so it cannot "
                           "be given to composition \"%2%\".") %
             widget->GetId() % self.GetId())
                .str());
    }

    boost::shared_ptr<bool> keep(new bool(false));
    const CWidgetComposition::WidgetPtr owned(widget, AdoptedWidgetDeleter{keep});
    try {
        self.AddWidget(owned);
    } catch (...) {
        *keep = true;
        throw;
    }
}

// The composition keeps its shared pointer; the script gets the object only.
CBaseWidget* GetChild(CWidgetComposition& self, const std::string& id) {
    return self.GetWidget(id).get();
}

bool RemoveChild(CWidgetComposition& self, CBaseWidget* child) {
    return self.RemoveWidget(static_cast<const CBaseWidget*>(child));
}

bool RemoveChildById(CWidgetComposition& self, const std::string& id) { return self.RemoveWidget(id); }

}  // namespace

luabind::scope LuaBindCWidgetComposition() {
    using luabind::class_;
    return class_<CWidgetComposition, CBaseWidget>("CWidgetComposition")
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
