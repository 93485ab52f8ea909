/*
 * Passes a press inside the widget's rectangle to the parent composition as an action, with the
 * widget itself as sender.
 */
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/meta/CLuaLayerWidget.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CLuaLayerWidget)

namespace tg {

CLuaLayerWidget::CLuaLayerWidget(const std::string& id, int layer) : CBaseWidget(id, layer) {}

CLuaLayerWidget::CLuaLayerWidget() : CBaseWidget("", 0) {}

CLuaLayerWidget::~CLuaLayerWidget() = default;

bool CLuaLayerWidget::MouseDown(int x, int y, int /*button*/, int /*mods*/) {
    // Without a parent the press goes unreported.
    if (Inside(static_cast<float>(x), static_cast<float>(y)))
        if (kv::gui::CWidgetComposition* parent = GetParent())
            parent->OnAction(kAction, this);
    // False even after a report, so the press stays unclaimed.
    return false;
}

}  // namespace tg
