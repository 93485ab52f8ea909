#pragma once
// A screen the player is in (the main menu, a game): a Lua window that the
// application shows as its one current state under the root agent.

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>

#include <string>

#include "framework/gui/CLuaWindow.h"

namespace tg {

class CAppState : public kv::gui::CLuaWindow {
public:
    // For archive loading: the counter comes from the archive.
    CAppState() = default;
    CAppState(kv::lua::CLua* lua, const kv::gui::CImage& back, const std::string& id, int layer);
    ~CAppState() override;

    // The application tells the current state about the window's focus.
    virtual void GotFocus();
    virtual void LostFocus();
    // Whether the application must save the state before it leaves it.
    virtual bool IsNeedSaving() const;

    // +1 for true, -1 for false, with no lower bound: unbalanced calls make
    // the counter negative, and the state counts as paused only above 0.
    void SetPause(bool pause) { mPauseCounter += pause ? 1 : -1; }
    bool IsPaused() const { return mPauseCounter > 0; }
    int GetPauseCounter() const { return mPauseCounter; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CLuaWindow>(*this);
        ar & mPauseCounter;
    }

    int mPauseCounter = 0;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CAppState, "tg::CAppState")
