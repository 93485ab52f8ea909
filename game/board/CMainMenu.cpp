#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "game/board/CMainMenu.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CMainMenu)

namespace tg {

CMainMenu::CMainMenu(const kv::gui::CLoader::CTemplate* t, kv::lua::CLua* machine)
    : CAppState(machine, kv::gui::CImage(), "", 0) {
    if (t) {
        if (t->IsTopLevel())
            t->RegisterWidget(this);
        CLuaWindow::LoadTemplate(*t);
    }
    OnAction("init", nullptr);
}

CMainMenu::~CMainMenu() = default;

void CMainMenu::KeyDown(int key, int mods) { CLuaWindow::KeyDown(key, mods); }

void CMainMenu::LoadTemplate(const kv::gui::CLoader::CTemplate& t) { CLuaWindow::LoadTemplate(t); }

}  // namespace tg
