#pragma once
// The game screen: a state built from a template that owns the player of
// the running game, hands the game and its player to the scripts when it
// starts and when it is loaded, and reports focus changes to them.

#include <boost/core/noncopyable.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/shared_ptr.hpp>

#include "game/app/CAppState.h"
#include "game/app/CPlayer.h"

namespace tg {

class CGame : public CAppState, private boost::noncopyable {
public:
    // For archive loading: a new player, needs saving; no template and no
    // script call.
    CGame();
    // A new player, needs saving; a top-level template is applied again when
    // its file changes. Once the template is applied, "init_and_start_game"
    // (game, player) is called on the machine; no "init" follows.
    CGame(const kv::gui::CLoader::CTemplate* t, kv::lua::CLua* machine);
    ~CGame() override;

    void Update(float dt) override;
    // The Lua window's template load, then "init_and_start_game" again with
    // the same player.
    void LoadTemplate(const kv::gui::CLoader::CTemplate& t) override;
    // "on_game_focus" (true), respectively (false).
    void GotFocus() override;
    void LostFocus() override;
    bool IsNeedSaving() const override { return mNeedSaving; }

    void SetNeedSaving(bool value) { mNeedSaving = value; }
    CPlayer* GetPlayer() const { return mPlayer.get(); }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const;
    // The player read takes the place of the default one; then "init_game"
    // (game, player). A missing player, or one another game already owns,
    // is refused as damage.
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    void CallWithPlayer(const char* function);

    // Shared so that scripts see it through checked references; only this
    // game owns it.
    boost::shared_ptr<CPlayer> mPlayer;
    bool mNeedSaving = true;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CGame, "tg::CGame")
