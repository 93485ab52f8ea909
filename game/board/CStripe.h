#pragma once
// One band of the stripe area: a row of holes over an offscreen picture
// assembled from the part images of "properties\stripes.xml". Picture and
// holes scroll sideways without end; the area slows the stripe down, stops
// it, starts it again the other way and freezes it. A click on a hole asks
// the script ("on_insert_shape_in_stripe") whether to put the carried shape
// in; a filled hole is painted into the picture (baked). The stripe can fade
// into a grey snapshot of itself.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/shared_ptr.hpp>

#include <list>
#include <memory>
#include <string>

#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLuaRefSerializator.h"
#include "game/app/ArchiveChecks.h"
#include "game/board/CHole.h"
#include "platform/Color.h"

namespace Sexy {
class Image;
class MemoryImage;
}  // namespace Sexy

namespace kv::lua {
class CLua;
}

namespace tg {

class CStripe : public kv::gui::CWidgetComposition {
public:
    enum State { speeding_up = 0, slowing_down = 1, moving = 2, stopped = 3, idle = 4, frozen = 5 };
    using HolePtr = boost::shared_ptr<CHole>;
    using HoleList = std::list<HolePtr>;

    // Tables "stripe_part" and "stripe_hyeroglyphics".
    static constexpr const char* kStripesFile = "properties\\stripes.xml";

    // Idle, clipped to its own rectangle; the script sizes it.
    explicit CStripe(int speed);
    // For archive loading.
    CStripe();
    ~CStripe() override;

    void Draw(Sexy::Graphics* g) override;
    void UpdateF(float dt) override;
    // Both ask the script about the hole under the point and return false.
    bool MouseDown(int x, int y, int button, int mods) override;
    void MouseUp(int x, int y, int button) override;

    // Appends the hole right after the last one and makes it a child. A hole
    // that cannot be added (it has a place elsewhere) is not kept.
    void InsertHole(const HolePtr& hole);
    // Null out of range.
    CHole* GetHole(int index) const;
    // -1 when the hole is not this stripe's.
    int GetHoleNumber(const CHole* hole) const;
    int EnumHoles() const { return static_cast<int>(mHoles.size()); }
    const HoleList& GetHoles() const { return mHoles; }
    // Every hole filled or marked (true without holes).
    bool IsFullStripe() const;
    void SetLua(kv::lua::CLua* machine) { mLua = machine; }
    kv::lua::CLua* GetLua() const { return mLua; }
    int GetSpeed() const { return mSpeed; }

    // A fresh random picture for the holes as they are (nothing baked).
    void GenerateImage();

    // Unfilled holes of the id (marked ones count); visibleOnly: only those
    // wholly inside the stripe.
    bool HasFreeHole(int id, bool visibleOnly) const;
    int CountFreeHoles(int id) const;
    void FlashHolesOf(int id, float period, const Sexy::Color& colour1, const Sexy::Color& colour2);
    void StopFlashOf(int id, bool immediately);

    // The stripe area's controls.
    void SlowDown(float time);
    void SpeedUp(float time);
    void StartMoving() { mState = moving; }
    void Freeze() { mState = frozen; }
    void StartGrayscale(float time);

    // A hole of this stripe took a shape: bake it into the picture.
    void OnShapeInserted(CHole* hole);
    void BakeShape(CHole* hole);
    void MakeGrayscaleImages();

    State GetState() const { return mState; }
    float GetOffset() const { return mOffset; }
    float GetRampTime() const { return mRampTime; }
    float GetRampElapsed() const { return mRampElapsed; }
    float GetGreyElapsed() const { return mGreyElapsed; }
    bool IsGreyOn() const { return mGreyOn; }
    bool IsGreyDone() const { return mGreyDone; }
    // The assembled picture; null before GenerateImage made one.
    Sexy::Image* GetPicture() const;
    Sexy::Image* GetGreyCopy() const;
    Sexy::Image* GetColourCopy() const;
    // W of the scrolling: the picture's width, 0 without one.
    int GetPictureWidth() const;

    // Reads the part list and the glyph settings (kStripesFile, or another
    // file for tests). Errors of the table reader (plain strings) pass on.
    static void LoadStripes();
    static void LoadStripes(const std::string& path);
    struct GlyphSettings {
        std::string image;
        unsigned split = 0;
        unsigned number = 0;
        unsigned offset = 0;
    };
    static const GlyphSettings& GetGlyphSettings();
    static int GetPartCount();
    // Forgets the parts and glyphs, as before start-up (for tests).
    static void ResetStripes();

private:
    friend class boost::serialization::access;

    void OnClick(int x, int y, int button);
    // The two copy positions Draw uses, in the parent's coordinates.
    void CopyPositions(float& x1, float& x2) const;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        const int state = mState;
        ar & state;
        ar & mSpeed;
        ar & mHoles;
        ar & mOffset;
        kv::lua::CLua* machine = mLua;
        kv::lua::CLuaRefSerializator lua(machine);
        ar & lua;
        ar & mRampTime;
        ar & mRampElapsed;
        ar & mGreyElapsed;
        ar & mGreyTime;
        ar & mGreyOn;
        ar & mGreyDone;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        int state = 0;
        ar & state;
        if (state < speeding_up || state > frozen)
            throw CDamagedArchive("a stripe's state is out of range");
        mState = static_cast<State>(state);
        ar & mSpeed;
        ar & mHoles;
        for (const HolePtr& hole : mHoles)
            if (!hole)
                throw CDamagedArchive("a stripe lists a missing hole");
        ar & mOffset;
        kv::lua::CLuaRefSerializator lua(mLua);
        ar & lua;
        ar & mRampTime;
        ar & mRampElapsed;
        ar & mGreyElapsed;
        ar & mGreyTime;
        mGreyOn = archive_checks::LoadBool(ar);
        mGreyDone = archive_checks::LoadBool(ar);
        RebuildPictures();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    // After loading: a fresh picture, every filled hole baked again, and the
    // grey snapshots when the effect is on.
    void RebuildPictures();

    State mState = idle;
    float mFirstCopyX = 0;
    float mSecondCopyX = 0;
    int mSpeed = 0;
    HoleList mHoles;
    float mOffset = 0;
    kv::lua::CLua* mLua = nullptr;
    std::unique_ptr<Sexy::MemoryImage> mPicture;
    float mRampTime = 0;
    float mRampElapsed = 0;
    float mGreyTime = 0;
    float mGreyElapsed = 0;
    std::unique_ptr<Sexy::MemoryImage> mGreyCopy;
    std::unique_ptr<Sexy::MemoryImage> mColourCopy;
    bool mGreyOn = false;
    bool mGreyDone = false;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CStripe, "tg::CStripe")
