#pragma once
// An invisible rectangle a script puts into a composition to learn of
// presses on one area at one layer: a press inside it is reported to the
// parent as "layer_mouse_down", and still reaches the widgets below.

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>

#include <string>

#include "framework/gui/CBaseWidget.h"

namespace tg {

class CLuaLayerWidget : public kv::gui::CBaseWidget {
public:
    static constexpr const char* kAction = "layer_mouse_down";

    // Position and size 0 until the script places it.
    CLuaLayerWidget(const std::string& id, int layer);
    // For archive loading: id "", layer 0.
    CLuaLayerWidget();
    ~CLuaLayerWidget() override;

    // Any button; never claims the press.
    bool MouseDown(int x, int y, int button, int mods) override;

private:
    friend class boost::serialization::access;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CBaseWidget>(*this);
    }
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CLuaLayerWidget, "tg::CLuaLayerWidget")
