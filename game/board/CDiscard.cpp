#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/board/CDiscard.h"

#include <cstdlib>
#include <exception>

#include "framework/lua/CLua.h"
#include "game/app/CApplication.h"
#include "game/app/CConstantsRegistry.h"
#include "game/app/GameLuaApi.h"
#include "game/board/BoardHelpers.h"
#include "platform/Graphics.h"
#include "platform/MessageBox.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CDiscard)

namespace tg {

namespace {

float gGlowTime = 100;

// A missing key reads as the empty text, that is 0; the lookup adds nothing.
float FloatConstant(const CConstantsRegistry::Group& group, const char* key) {
    const auto it = group.find(key);
    return it == group.end() ? 0.0f : static_cast<float>(std::atof(it->second.c_str()));
}

void ReadDiscardConstants(const CConstantsRegistry::Group& group) {
    const float glowTime = FloatConstant(group, "glow_time");
    // "nan" would make every glow comparison false and reach the cast.
    gGlowTime = glowTime == glowTime ? glowTime : 0.0f;
}

const CConstantsGroupRegistrar gDiscardConstants(CDiscard::kConstantsGroup, &ReadDiscardConstants);

}  // namespace

float CDiscard::GetGlowTime() { return gGlowTime; }

CDiscard::CDiscard(const kv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    Disable(false);
    if (t)
        LoadTemplate(*t);
}

CDiscard::CDiscard() : CWidgetComposition("", 0) {}

CDiscard::~CDiscard() = default;

void CDiscard::LoadTemplate(const kv::gui::CLoader::CTemplate& t) {
    CWidgetComposition::LoadTemplate(t);
    t.GetAttribute("timeout", mTimeout);
    mReadyTimer = mTimeout;
    mDoorTime = FloatConstant(constants_registry().GetGroup(kConstantsGroup), "door_time");
    t.GetAttribute("image", mImageId);
    t.GetAttribute("image_glow", mGlowImageId);
    try {
        mDoorTimer = mDoorTime + 1;
        MakeParts();
    } catch (const std::exception& e) {
        platform::ShowMessageBox(e.what(), "Message");
    }
}

void CDiscard::MakeParts() {
    if (!mGlow) {
        auto glow = boost::make_shared<kv::gui::CImageWidget>(mGlowImageId, "", 0);
        glow->SetLayer(kGlowLayer);
        AddWidget(glow);
        mGlow = glow;
    }
    if (!mDoor) {
        auto door = boost::make_shared<kv::gui::CImageWidget>(mImageId, "", 0);
        door->SetLayer(kDoorLayer);
        AddWidget(door);
        mDoor = door;
        mOpening = door->GetRect();
        Resize(mOpening.mWidth, mOpening.mHeight);
    } else if (mDiscardedShape) {
        // Applied again: no door movement is running any more, so a shape
        // still held would never be taken away.
        const CShapePtr held = mDiscardedShape;
        mDiscardedShape.reset();
        ReleaseChild(*this, held);
    }
    // Parked one door height above the opening, hidden by the clipping.
    mDoor->MoveTo(mOpening.mX, mOpening.mY - mOpening.mHeight);
}

void CDiscard::Pause() {
    mReadyTimer = 0;
    mDoorTimer = 0;
}

void CDiscard::DiscardShape(const CShapePtr& shape) {
    if (!mDoor || !shape)
        return;
    if (shape->GetParent() != this)
        CheckAddable(shape.get());
    mDoorTimer = 0;
    if (mDiscardedShape) {
        const CShapePtr held = mDiscardedShape;
        mDiscardedShape.reset();
        ReleaseChild(*this, held);
    }
    shape->SetLayer(mDoor->GetLayer() - 1);
    AddWidget(shape);
    mDiscardedShape = shape;
    const Sexy::FRect& r = shape->GetRect();
    shape->MoveTo(GetRect().mWidth * 0.5f - r.mWidth * 0.5f, GetRect().mHeight * 0.5f - r.mHeight * 0.5f);
}

void CDiscard::Update(float dt) {
    CWidgetComposition::Update(dt);
    mReadyTimer += dt;
    mDoorTimer += dt;

    const float glowTime = gGlowTime;
    mGlowLevel += mHover ? dt : -dt;
    if (mGlowLevel < 0)
        mGlowLevel = 0;
    if (mGlowLevel > glowTime)
        mGlowLevel = glowTime;
    if (mGlow) {
        int alpha;
        if (mGlowLevel >= glowTime)
            alpha = 255;
        else if (mGlowLevel <= 0)
            alpha = 0;
        else
            alpha = static_cast<int>(mGlowLevel * 255.0f / glowTime);
        mGlow->GetImage().SetColor(Sexy::Color(255, 255, 255, alpha));
    }
    MoveDoor();
}

void CDiscard::MoveDoor() {
    // A discard loaded without its door (a damaged save) has nothing to move.
    if (!mDoor || !(mDoorTimer <= mDoorTime) || mDoorTime == 0)
        return;
    const float half = mDoorTime * 0.5f;
    float y;
    if (mDoorTimer < half) {
        y = mOpening.mY - mOpening.mHeight + mDoorTimer * mOpening.mHeight / half;
    } else {
        if (mDiscardedShape) {
            const CShapePtr held = mDiscardedShape;
            mDiscardedShape.reset();
            ReleaseChild(*this, held);
        }
        y = mOpening.mY - (mDoorTimer - half) * mOpening.mHeight / half;
    }
    mDoor->MoveTo(mOpening.mX, y);
}

void CDiscard::Draw(Sexy::Graphics* g) {
    Sexy::GraphicsState state(g);
    const Sexy::FRect& r = GetRect();
    g->ClipRect(static_cast<int>(mOpening.mX + r.mX), static_cast<int>(mOpening.mY + r.mY),
                static_cast<int>(mOpening.mWidth), static_cast<int>(mOpening.mHeight));
    CWidgetComposition::Draw(g);
}

void CDiscard::PlayOverSound() {
    if (HasApplication())
        PlaySoundByName(kOverSound);
}

void CDiscard::MouseMove(int x, int y) {
    CWidgetComposition::MouseMove(x, y);
    const bool wasHover = mHover;
    mHover = Inside(static_cast<float>(x), static_cast<float>(y));
    if (mHover && !wasHover)
        PlayOverSound();
}

void CDiscard::MouseDrag(int x, int y) { MouseMove(x, y); }

bool CDiscard::MouseDown(int x, int y, int button, int /*mods*/) {
    if (button != 2 && mLua && Inside(static_cast<float>(x), static_cast<float>(y)))
        kv::lua::CLua::Call(mLua, kMouseDownFunction);
    return false;
}

void CDiscard::MouseUp(int x, int y, int button) {
    if (button != 2 && mLua && Inside(static_cast<float>(x), static_cast<float>(y)))
        kv::lua::CLua::Call(mLua, kMouseUpFunction);
}

}  // namespace tg
