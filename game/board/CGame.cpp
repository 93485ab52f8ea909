#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>

#include "game/board/CGame.h"

#include "framework/data/CCheckedIArchive.h"
#include "framework/lua/CLua.h"
#include "game/app/ArchiveChecks.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CGame)

namespace tg {

namespace {

const char* const kStartFunction = "init_and_start_game";
const char* const kLoadedFunction = "init_game";
const char* const kFocusFunction = "on_game_focus";

}  // namespace

CGame::CGame() : mPlayer(boost::make_shared<CPlayer>()) {}

CGame::CGame(const kv::gui::CLoader::CTemplate* t, kv::lua::CLua* machine)
    : CAppState(machine, kv::gui::CImage(), "", 0), mPlayer(boost::make_shared<CPlayer>()) {
    if (t) {
        if (t->IsTopLevel())
            t->RegisterWidget(this);
        // The state's own LoadTemplate would start the game a second time.
        CAppState::LoadTemplate(*t);
    }
    CallWithPlayer(kStartFunction);
}

CGame::~CGame() = default;

void CGame::Update(float dt) { CAppState::Update(dt); }

void CGame::LoadTemplate(const kv::gui::CLoader::CTemplate& t) {
    CAppState::LoadTemplate(t);
    CallWithPlayer(kStartFunction);
}

void CGame::GotFocus() {
    const boost::shared_ptr<CBaseWidget> keepAlive = weak_from_this().lock();
    kv::lua::CLua::Call(GetLua(), kFocusFunction, true);
}

void CGame::LostFocus() {
    const boost::shared_ptr<CBaseWidget> keepAlive = weak_from_this().lock();
    kv::lua::CLua::Call(GetLua(), kFocusFunction, false);
}

void CGame::CallWithPlayer(const char* function) {
    if (!GetLua())
        return;
    // The script may switch the state away; the game and its player live
    // until the call is over.
    const boost::shared_ptr<CBaseWidget> keepAlive = weak_from_this().lock();
    const boost::shared_ptr<CPlayer> player = mPlayer;
    kv::lua::CLua::Call(GetLua(), function, this, player.get());
}

template <class Archive>
void CGame::save(Archive& ar, const unsigned int /*version*/) const {
    ar << boost::serialization::base_object<CAppState>(*this);
    const CPlayer* player = mPlayer.get();
    ar << player;
}

template <class Archive>
void CGame::load(Archive& ar, const unsigned int /*version*/) {
    ar >> boost::serialization::base_object<CAppState>(*this);
    CPlayer* player = nullptr;
    kv::data::LoadOwnedPointer(ar, player);
    if (!player)
        throw CDamagedArchive("a game without a player");
    // A pointer back to a player read before belongs to that player's game;
    // a second owner would free it twice.
    if (!player->weak_from_this().expired())
        throw CDamagedArchive("a game's player belongs to another game");
    mPlayer.reset(player);  // the default player goes
    mNeedSaving = true;
    CallWithPlayer(kLoadedFunction);
}

template void CGame::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void CGame::load(boost::archive::binary_iarchive&, const unsigned int);

}  // namespace tg
