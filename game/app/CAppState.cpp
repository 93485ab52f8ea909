#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "game/app/CAppState.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CAppState)

namespace tg {

CAppState::CAppState(kv::lua::CLua* lua, const kv::gui::CImage& back, const std::string& id, int layer)
    : CLuaWindow(lua, back, id, layer) {}

CAppState::~CAppState() = default;

void CAppState::GotFocus() {}
void CAppState::LostFocus() {}
bool CAppState::IsNeedSaving() const { return false; }

}  // namespace tg
