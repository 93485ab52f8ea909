#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/meta/CLifeScene.h"

#include <climits>
#include <cstdlib>
#include <exception>

#include "game/app/CApplication.h"
#include "game/app/CConstantsRegistry.h"
#include "game/app/CSceneLoader.h"
#include "game/app/GameLuaApi.h"
#include "game/board/BoardHelpers.h"
#include "game/meta/OffscreenImage.h"
#include "platform/Graphics.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CLifeScene)

namespace tg {

namespace {

int gDarkAlpha = 0;
float gDarkenTime = 0;
float gMeltTime = 0;

// A missing key reads as the empty text, that is 0; the lookup adds nothing.
const std::string* Constant(const CConstantsRegistry::Group& group, const char* key) {
    const auto it = group.find(key);
    return it == group.end() ? nullptr : &it->second;
}

// "nan" would turn every comparison with the time false; such a time is no
// time at all.
float TimeConstant(const CConstantsRegistry::Group& group, const char* key) {
    const std::string* text = Constant(group, key);
    const float time = text ? static_cast<float>(std::atof(text->c_str())) : 0.0f;
    return time == time ? time : 0.0f;
}

void ReadLifeSceneConstants(const CConstantsRegistry::Group& group) {
    const std::string* alpha = Constant(group, "dark_alpha");
    gDarkAlpha = alpha ? std::atoi(alpha->c_str()) : 0;
    gDarkenTime = TimeConstant(group, "darken_time");
    gMeltTime = TimeConstant(group, "melt_time");
}

const CConstantsGroupRegistrar gLifeSceneConstants(CLifeScene::kConstantsGroup, &ReadLifeSceneConstants);

// Moves the timer on by dt, not beyond time; a NaN step ends the run.
float Advance(float timer, float dt, float time) {
    const float next = timer + dt;
    return next < time ? next : time;
}

// How far a run of `time` ms is after `timer` ms, 0..1. A run without a
// length (0 or negative) is over at once, so nothing divides by it.
float Progress(float timer, float time) {
    if (!(time > 0))
        return 1.0f;
    const float f = timer / time;
    if (!(f > 0))
        return 0.0f;
    return f < 1.0f ? f : 1.0f;
}

// The integer part of a value, kept to lo..hi (lo for NaN).
int WholePart(float value, int lo, int hi) {
    if (!(value > static_cast<float>(lo)))
        return lo;
    if (value >= static_cast<float>(hi))
        return hi;
    return static_cast<int>(value);
}

int WholePart(float value) { return WholePart(value, INT_MIN / 2, INT_MAX / 2); }

}  // namespace

int CLifeScene::GetDarkAlpha() { return gDarkAlpha; }
float CLifeScene::GetDarkenTime() { return gDarkenTime; }
float CLifeScene::GetMeltTime() { return gMeltTime; }

CLifeScene::CLifeScene(const kv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    SetClip(true);
    if (t)
        LoadTemplate(*t);
}

CLifeScene::CLifeScene() : CWidgetComposition("", 0), mDarkColor(0, 0, 0, 255) {}

CLifeScene::~CLifeScene() = default;

void CLifeScene::PlaySound(const char* name) {
    if (HasApplication())
        PlaySoundByName(name);
}

size_t CLifeScene::HalfFloorImages() const { return mScene ? mScene->mFloors.size() / 2 : 0; }

float CLifeScene::FloorsHeight(size_t count) const {
    float y = 0;
    for (size_t i = 0; i < count && i < mFloors.size(); ++i)
        y += mFloors[i]->GetRect().mHeight;
    return y;
}

bool CLifeScene::IsAllMelted() const {
    return !mScene || mMeltCount >= HalfFloorImages() || mMeltCount >= mFloors.size();
}

void CLifeScene::ShowScene(CSceneDefinition* scene, bool force) {
    if (scene == mScene && !force)
        return;
    // Once for the change, whether floors go, come or both.
    if (!mFloors.empty() || scene)
        PlaySound(kMoveSound);
    mTimer = 0;
    mMeltCount = 0;
    mScene = scene;
    BuildScene();
    mState = idle;
    for (const FloorPtr& floor : mFloors)
        floor->MoveTo(0, floor->GetRect().mY);
}

void CLifeScene::DropMeltingFloor() {
    if (!mMeltingFloor)
        return;
    const FloorPtr leftover = mMeltingFloor;
    mMeltingFloor.reset();
    ReleaseChild(*this, leftover);
}

void CLifeScene::ClearFloors() {
    // A melt left running would otherwise end on the new scene's floors.
    DropMeltingFloor();
    const std::vector<FloorPtr> floors = std::move(mFloors);
    mFloors.clear();
    for (const FloorPtr& floor : floors)
        ReleaseChild(*this, floor);
}

void CLifeScene::BuildScene() {
    mTimer = 0;
    ClearFloors();
    if (!mScene)
        return;
    const size_t half = HalfFloorImages();
    float y = 0;
    for (size_t i = 0; i < half; ++i) {
        auto floor = boost::make_shared<kv::gui::CImageWidget>(mScene->mFloors[i], "", 0);
        AddWidget(floor);
        mFloors.push_back(floor);
        floor->MoveTo(0, y);
        y += floor->GetRect().mHeight;
    }
}

void CLifeScene::ChangeDark() {
    mState = darkening;
    mTimer = 0;
}

void CLifeScene::Melt() {
    if (IsAllMelted())
        return;
    auto wipe =
        boost::make_shared<kv::gui::CImageWidget>(mScene->mFloors[HalfFloorImages() + mMeltCount], "", 0);
    PlaySound(kMeltSound);
    mTimer = 0;
    mState = melting;
    DropMeltingFloor();
    AddWidget(wipe);
    mMeltingFloor = wipe;
    wipe->Resize(0, 0);
    wipe->GetImage().SetSourceRect(Sexy::Rect(0, 0, 0, 0));
    wipe->MoveTo(0, FloorsHeight(mMeltCount));
}

void CLifeScene::InstantMelt() {
    if (IsAllMelted())
        return;
    DropMeltingFloor();
    if (mState == melting)
        mState = idle;
    const FloorPtr old = mFloors[mMeltCount];
    auto melted =
        boost::make_shared<kv::gui::CImageWidget>(mScene->mFloors[HalfFloorImages() + mMeltCount], "", 0);
    ReleaseChild(*this, old);
    AddWidget(melted);
    melted->MoveTo(old->GetRect().mX, old->GetRect().mY);
    mFloors[mMeltCount] = melted;
    ++mMeltCount;
}

void CLifeScene::FinishMelt() {
    mState = idle;
    const FloorPtr wipe = mMeltingFloor;
    mMeltingFloor.reset();
    // A script may have taken the melting floor away, or the floor list may
    // have no floor left at this count: then the melt just ends.
    if (!wipe || wipe->GetParent() != this || mMeltCount >= mFloors.size())
        return;
    ReleaseChild(*this, mFloors[mMeltCount]);
    mFloors[mMeltCount] = wipe;
    ++mMeltCount;
}

void CLifeScene::Update(float dt) {
    CWidgetComposition::Update(dt);
    switch (mState) {
        case melting: {
            if (!mMeltingFloor) {
                mState = idle;
                return;
            }
            mTimer = Advance(mTimer, dt, gMeltTime);
            const kv::gui::CIntVector cell = mMeltingFloor->GetImage().GetImageSize();
            const int w = gMeltTime > 0
                              ? WholePart(static_cast<float>(cell.x) * mTimer / gMeltTime, 0, cell.x)
                              : cell.x;
            mMeltingFloor->Resize(static_cast<float>(w), static_cast<float>(cell.y));
            if (mMeltCount % 2 == 0) {
                mMeltingFloor->GetImage().SetSourceRect(Sexy::Rect(0, 0, w, cell.y));
            } else {
                mMeltingFloor->GetImage().SetSourceRect(Sexy::Rect(cell.x - w, 0, w, cell.y));
                mMeltingFloor->MoveTo(static_cast<float>(cell.x - w), mMeltingFloor->GetRect().mY);
            }
            if (!(mTimer < gMeltTime))
                FinishMelt();
            break;
        }
        case darkening: {
            mTimer = Advance(mTimer, dt, gDarkenTime);
            const float f = Progress(mTimer, gDarkenTime);
            mDarkColor.mAlpha = WholePart((mDark ? 1.0f - f : f) * static_cast<float>(gDarkAlpha), 0, 255);
            if (!(mTimer < gDarkenTime)) {
                mState = idle;
                mDark = !mDark;
            }
            break;
        }
        case idle: break;
    }
}

void CLifeScene::DrawScene(Sexy::Graphics* g) {
    CWidgetComposition::Draw(g);
    if (mDarkColor.mAlpha == 0)
        return;
    Sexy::GraphicsState state(g);
    const Sexy::FRect& r = GetRect();
    g->SetColor(mDarkColor);
    g->FillRect(WholePart(r.mX), WholePart(r.mY), WholePart(r.mWidth), WholePart(r.mHeight));
}

void CLifeScene::Draw(Sexy::Graphics* g) {
    if (!g)
        return;
    if (!mCached) {
        DrawScene(g);
        return;
    }
    // An empty cache (a scene of no size) has nothing to show.
    if (mCache.GetWidth() <= 0 || mCache.GetHeight() <= 0)
        return;
    Sexy::GraphicsState state(g);
    g->Translate(GetRect().mX, GetRect().mY);
    g->DrawImage(&mCache, 0, 0);
}

void CLifeScene::CacheImage(bool on) {
    if (on) {
        // Floors that were let go of wait for the next update to leave the
        // list; the picture shows the scene as it is now.
        FlushPendingRemovals();
        const Sexy::FRect& r = GetRect();
        if (mCache.GetWidth() != WholePart(r.mWidth, 0, INT_MAX) ||
            mCache.GetHeight() != WholePart(r.mHeight, 0, INT_MAX))
            MakeBlankImage(mCache, r.mWidth, r.mHeight);
        else
            // Drawn over the old rendering, half-transparent parts would add up.
            mCache.Clear();
        if (mCache.GetWidth() > 0 && mCache.GetHeight() > 0) {
            Sexy::Graphics g(&mCache);
            g.Translate(-r.mX, -r.mY);
            DrawScene(&g);
        }
    }
    mCached = on;
}

Sexy::FRect CLifeScene::GetMeltRect() const {
    if (mMeltCount < mFloors.size() && mFloors[mMeltCount]) {
        const Sexy::SexyVector2 pos = GetAbsPos();
        const Sexy::FRect& floor = mFloors[mMeltCount]->GetRect();
        return Sexy::FRect(pos.x, pos.y + floor.mY, floor.mWidth, floor.mHeight);
    }
    return Sexy::FRect(0.0f, 0.0f, 1.0f, 1.0f);
}

std::string CLifeScene::SceneId() const { return mScene ? mScene->mId : std::string(); }

void CLifeScene::RestoreScene(const std::string& id, bool cached) {
    mScene = nullptr;
    if (!id.empty()) {
        try {
            mScene = scene_loader().GetScene(id);
        } catch (const char*) {
            // The scene file cannot be read: it knows no scene.
        } catch (const std::exception&) {
            // The loader is gone (the program is ending).
        }
    }
    CacheImage(cached);
}

}  // namespace tg
