#include "game/app/CPlayer_lua.h"

#include <luabind/luabind.hpp>

#include <stdexcept>
#include <string>

#include "framework/lua/LuaRef.h"
#include "game/app/CPlayer.h"

namespace tg {

namespace {

// A missing file or folder is no error (saving writes nothing, loading
// changes nothing); a refused name, a damaged file or a failed write is a
// Lua error with the reason, never a silent success.
void Check(const CArchiveFile::Result& result) {
    if (result || result.status == CArchiveFile::Status::Missing) return;
    throw std::runtime_error(result.message);
}

void Save(const CPlayer& player, const std::string& name) { Check(player.Save(name)); }
void Load(CPlayer& player, const std::string& name) { Check(player.Load(name)); }

}  // namespace

luabind::scope LuaBindPlayer() {
    using luabind::value;
    return kv::lua::BindClass<CPlayer>("CPlayer")
        .enum_("constants")[value("gift_lotus", CPlayer::gift_lotus), value("gift_food", CPlayer::gift_food),
                            value("gift_aroma", CPlayer::gift_aroma)]
        .def("GetLives", &CPlayer::GetLives)
        .def("SetLives", &CPlayer::SetLives)
        .def("GetLevel", &CPlayer::GetLevel)
        .def("SetLevel", &CPlayer::SetLevel)
        .def("GetGlobalScore", &CPlayer::GetGlobalScore)
        .def("SetGlobalScore", &CPlayer::SetGlobalScore)
        .def("GetCoins", &CPlayer::GetCoins)
        .def("AddCoins", &CPlayer::AddCoins)
        .def("SetCoins", &CPlayer::SetCoins)
        .def("GetGiftCount", &CPlayer::GetGiftCount)
        .def("SetGiftCount", &CPlayer::SetGiftCount)
        .def("EnumAmulets", &CPlayer::EnumAmulets)
        .def("GetAmulet", &CPlayer::GetAmulet)
        .def("LastAddedAmulet", &CPlayer::LastAddedAmulet)
        .def("AddAmulet", &CPlayer::AddAmulet)
        .def("IsBoughtAmulet", &CPlayer::IsBoughtAmulet)
        .def("AddLevelSatisfaction", &CPlayer::AddLevelSatisfaction)
        .def("GetOverallSatisfaction", &CPlayer::GetOverallSatisfaction)
        .def("GetOverallCoins", &CPlayer::GetOverallCoins)
        .def("Save", &Save)
        .def("Load", &Load);
}

}  // namespace tg
