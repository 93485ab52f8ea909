#pragma once
// The life scene: a picture of floors stacked from top to bottom, taken from
// a scene definition whose first half of floor images are the intact floors
// and whose second half their melted versions. The scene shows at once, then
// melts floor by floor from the top, each melt wiping the melted image over
// the intact one, alternately from the left and from the right; the whole
// scene darkens and lightens under a veil, and can be rendered once into an
// offscreen picture and drawn from there.

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/app/ArchiveChecks.h"
#include "platform/Color.h"
#include "platform/MemoryImage.h"
#include "platform/Rect.h"

namespace tg {

class CSceneDefinition;

class CLifeScene : public kv::gui::CWidgetComposition {
public:
    static constexpr const char* kConstantsGroup = "life_scene";
    static constexpr const char* kMoveSound = "sound_scene_move";
    static constexpr const char* kMeltSound = "sound_scene_melt";

    enum State { idle = 0, melting = 3, darkening = 4 };

    using FloorPtr = boost::shared_ptr<kv::gui::CImageWidget>;

    // Clips its children to its rectangle, then reads the composition's
    // attributes (it has none of its own).
    explicit CLifeScene(const kv::gui::CLoader::CTemplate* t);
    // For archive loading: an opaque black veil until the archive says more.
    CLifeScene();
    ~CLifeScene() override;

    void Draw(Sexy::Graphics* g) override;
    void Update(float dt) override;

    // Shows the scene complete and unmelted; nothing when it is the one shown
    // and force is false. Null clears the floors. Plays the move sound once
    // when floors go or come.
    void ShowScene(CSceneDefinition* scene, bool force);
    int GetState() const { return mState; }
    // Darkens when light, lightens when dark, over "darken_time".
    void ChangeDark();
    bool IsDark() const { return mDark; }
    // Starts wiping in the melted image of the next floor over "melt_time".
    // A melt left half done (ChangeDark interrupted it, or this is called
    // while it runs) is dropped and the same floor starts over.
    void Melt();
    // Melts the next floor at once; a melt running or left half done is
    // dropped, since it was the melt of that same floor.
    void InstantMelt();
    // The screen rectangle of the next floor to melt; (0, 0, 1, 1) past the
    // last floor.
    Sexy::FRect GetMeltRect() const;
    // 1 from the left (an even melt count), -1 from the right.
    int GetMeltDirection() const { return mMeltCount % 2 != 0 ? -1 : 1; }
    // No scene, or no floor left to melt: every floor image's melted twin is
    // shown, or every floor widget is (the definition may have changed under
    // the scene since it was built).
    bool IsAllMelted() const;
    int GetMeltCount() const { return static_cast<int>(mMeltCount); }
    // On: renders the scene once into the cache picture and draws from it
    // until switched off; later melts and darkening do not reach the cache.
    void CacheImage(bool on);

    CSceneDefinition* GetScene() const { return mScene; }
    const std::vector<FloorPtr>& GetFloors() const { return mFloors; }
    const FloorPtr& GetMeltingFloor() const { return mMeltingFloor; }
    bool IsCached() const { return mCached; }
    const Sexy::DDImage& GetCache() const { return mCache; }
    float GetTimer() const { return mTimer; }
    const Sexy::Color& GetDarkColor() const { return mDarkColor; }

    // The constants as read: 0 until the registry passes the group.
    static int GetDarkAlpha();
    static float GetDarkenTime();
    static float GetMeltTime();

protected:
    // By resource name through the application; nothing without one.
    virtual void PlaySound(const char* name);

private:
    friend class boost::serialization::access;

    // Builds one floor widget per intact floor image, top floor first.
    void BuildScene();
    // Takes every floor and a melting floor off the composition.
    void ClearFloors();
    // Takes a melting floor off the composition, when there is one.
    void DropMeltingFloor();
    // The melting floor in place of the floor it melts.
    void FinishMelt();
    // The floors and the melting floor under the veil.
    void DrawScene(Sexy::Graphics* g);
    // Sum of the heights of floors 0 .. count - 1.
    float FloorsHeight(size_t count) const;
    size_t HalfFloorImages() const;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        ar & mFloors;
        const std::string id = SceneId();
        ar & id;
        ar & mCached;
        ar & mMeltingFloor;
        ar & mMeltCount;
        const int state = mState;
        ar & state;
        ar & mTimer;
        ar & mDark;
        ar & mDarkColor;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        ar & mFloors;
        for (const FloorPtr& floor : mFloors)
            if (!floor)
                throw CDamagedArchive("a life scene lists a missing floor");
        std::string id;
        ar & id;
        const bool cached = archive_checks::LoadBool(ar);
        ar & mMeltingFloor;
        ar & mMeltCount;
        if (mMeltCount > mFloors.size())
            throw CDamagedArchive("a life scene has melted more floors than it has");
        int state = 0;
        ar & state;
        if (state != idle && state != melting && state != darkening)
            throw CDamagedArchive("a life scene's state is out of range");
        if (state == melting && !mMeltingFloor)
            throw CDamagedArchive("a life scene melts without a melting floor");
        mState = static_cast<State>(state);
        ar & mTimer;
        mDark = archive_checks::LoadBool(ar);
        ar & mDarkColor;
        RestoreScene(id, cached);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    std::string SceneId() const;
    // After loading: the definition by id (none when unknown or when the
    // scene file cannot be read), then the cache rendered again when it was on.
    void RestoreScene(const std::string& id, bool cached);

    CSceneDefinition* mScene = nullptr;  // owned by the scene loader
    std::vector<FloorPtr> mFloors;
    bool mCached = false;
    Sexy::DDImage mCache;
    FloorPtr mMeltingFloor;
    unsigned int mMeltCount = 0;
    State mState = idle;
    float mTimer = 0;
    bool mDark = false;
    Sexy::Color mDarkColor = Sexy::Color(0, 0, 0, 0);
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CLifeScene, "tg::CLifeScene")
