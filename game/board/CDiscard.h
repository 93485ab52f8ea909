#pragma once
// The bin the player throws shapes into: it glows while the pointer is over
// it, plays a sound when the pointer enters, reports presses and releases to
// the script, and when a shape is discarded a door slides down over the
// opening, the shape vanishes behind it and the door slides back up.

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLuaRefSerializator.h"
#include "game/board/CShape.h"
#include "platform/Rect.h"

namespace kv::lua {
class CLua;
}

namespace tg {

class CDiscard : public kv::gui::CWidgetComposition {
public:
    static constexpr const char* kConstantsGroup = "discard";
    static constexpr const char* kOverSound = "sound_discard_over";
    static constexpr const char* kMouseDownFunction = "on_discard_mouse_down";
    static constexpr const char* kMouseUpFunction = "on_discard_mouse_up";
    static constexpr int kGlowLayer = 3;
    static constexpr int kDoorLayer = 4;

    explicit CDiscard(const kv::gui::CLoader::CTemplate* t);
    // For archive loading.
    CDiscard();
    ~CDiscard() override;

    // Only what lies inside the opening shows.
    void Draw(Sexy::Graphics* g) override;
    void Update(float dt) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    // Never claims the click.
    bool MouseDown(int x, int y, int button, int mods) override;
    void MouseUp(int x, int y, int button) override;
    // Timings and image ids; the door and glow widgets are made by the first
    // application only. A later one (a template reload) parks the door above
    // the opening again and drops a shape still held, since the timings it
    // reads start no door movement.
    void LoadTemplate(const kv::gui::CLoader::CTemplate& t) override;

    // Not owned.
    void SetLua(kv::lua::CLua* machine) { mLua = machine; }
    kv::lua::CLua* GetLua() const { return mLua; }
    // Ready once more than timeout milliseconds passed since the last Pause.
    bool IsReady() const { return mTimeout < mReadyTimer; }
    // Not ready for timeout milliseconds, and one door movement runs.
    void Pause();
    // Starts a door movement with the shape behind the door, centred; the
    // shape goes at half the door time. Nothing without a door or a shape.
    // A shape that cannot become a child (it has a parent) throws what
    // AddWidget throws, and nothing changes.
    void DiscardShape(const CShapePtr& shape);

    // Milliseconds for the glow to fade fully in or out, for every discard:
    // 100 until the constants are read, then their "glow_time" (0 when absent).
    static float GetGlowTime();

    const boost::shared_ptr<kv::gui::CImageWidget>& GetDoor() const { return mDoor; }
    const boost::shared_ptr<kv::gui::CImageWidget>& GetGlow() const { return mGlow; }
    const CShapePtr& GetDiscardedShape() const { return mDiscardedShape; }
    float GetTimeout() const { return mTimeout; }
    float GetReadyTimer() const { return mReadyTimer; }
    float GetDoorTime() const { return mDoorTime; }
    float GetDoorTimer() const { return mDoorTimer; }
    const std::string& GetImageId() const { return mImageId; }
    const std::string& GetGlowImageId() const { return mGlowImageId; }
    bool IsHover() const { return mHover; }
    float GetGlowLevel() const { return mGlowLevel; }
    const Sexy::FRect& GetOpening() const { return mOpening; }

protected:
    // The pointer entered: the sound by name through the application (an
    // unknown name plays nothing; nothing without an application).
    virtual void PlayOverSound();

private:
    friend class boost::serialization::access;

    void MakeParts();
    // Moves the door to its place for the running door movement.
    void MoveDoor();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        ar & mDoor;
        ar & mGlow;
        ar & mDiscardedShape;
        ar & mTimeout;
        ar & mReadyTimer;
        ar & mDoorTime;
        ar & mDoorTimer;
        ar & mImageId;
        ar & mGlowImageId;
        ar & mHover;
        ar & mGlowLevel;
        ar & mOpening;
        kv::lua::CLuaRefSerializator lua(mLua);
        ar & lua;
    }

    boost::shared_ptr<kv::gui::CImageWidget> mDoor;
    boost::shared_ptr<kv::gui::CImageWidget> mGlow;
    CShapePtr mDiscardedShape;
    float mTimeout = 0;
    float mReadyTimer = 0;
    float mDoorTime = 0;
    float mDoorTimer = 0;
    std::string mImageId;
    std::string mGlowImageId;
    bool mHover = false;
    float mGlowLevel = 0;
    Sexy::FRect mOpening;
    kv::lua::CLua* mLua = nullptr;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CDiscard, "tg::CDiscard")
