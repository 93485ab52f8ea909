#pragma once
// The main menu: a state built from a template whose buttons and rules come
// from the template and the scripts.

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>

#include "game/app/CAppState.h"

namespace tg {

class CMainMenu : public CAppState {
public:
    // For archive loading.
    CMainMenu() = default;
    // A top-level template is applied again when its file changes. Once the
    // template's children and handlers exist, "init" is raised on the menu
    // with no source, so the template's "init" handler can reach them.
    CMainMenu(const kv::gui::CLoader::CTemplate* t, kv::lua::CLua* machine);
    ~CMainMenu() override;

    void KeyDown(int key, int mods) override;
    void LoadTemplate(const kv::gui::CLoader::CTemplate& t) override;

private:
    friend class boost::serialization::access;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CAppState>(*this);
    }
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CMainMenu, "tg::CMainMenu")
