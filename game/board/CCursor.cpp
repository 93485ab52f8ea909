#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/board/CCursor.h"

#include <exception>
#include <string>

#include "game/app/CApplication.h"
#include "game/board/BoardHelpers.h"
#include "platform/MessageBox.h"
#include "platform/WidgetManager.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CCursor)

namespace tg {

CCursor::CCursor(const kv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    if (t)
        CWidgetComposition::LoadTemplate(*t);
}

CCursor::CCursor() : CWidgetComposition("", 0) {}

CCursor::~CCursor() = default;

void CCursor::Draw(Sexy::Graphics* g) {
    if (!IsEnabled())
        return;
    CWidgetComposition::Draw(g);
}

void CCursor::SetCoords(float x, float y) {
    mX = x;
    mY = y;
    if (mShape) {
        const Sexy::FRect& r = mShape->GetRect();
        mShape->MoveTo(x - r.mWidth * 0.5f, y - r.mHeight * 0.5f);
    }
}

void CCursor::MouseMove(int x, int y) {
    SetCoords(static_cast<float>(x), static_cast<float>(y));
    CWidgetComposition::MouseMove(x, y);
}

void CCursor::MouseDrag(int x, int y) {
    SetCoords(static_cast<float>(x), static_cast<float>(y));
    CWidgetComposition::MouseDrag(x, y);
}

void CCursor::SetShape(const CShapePtr& shape) {
    try {
        if (!mShape) {
            if (!shape)
                return;
            // A child first: a shape that cannot be added is not carried.
            AddWidget(shape);
            mShape = shape;
            SetCoords(mX, mY);
            return;
        }
        const CShapePtr carried = mShape;
        ReleaseChild(*this, carried);
        mShape = boost::make_shared<CShape>(CShape::kNoShape, Sexy::Color(0, 0, 0, 255));
    } catch (const std::exception& e) {
        platform::ShowMessageBox(std::string(kSetShapeError) + e.what(), "Message");
    }
}

void CCursor::ClearShape() {
    try {
        if (mShape) {
            const CShapePtr carried = mShape;
            ReleaseChild(*this, carried);
        }
        mFadeTime = 0;
        mShape.reset();
    } catch (const std::exception& e) {
        platform::ShowMessageBox(std::string(kClearShapeError) + e.what(), "Message");
    }
}

void CCursor::HideShape(float time) {
    mFadeTime = time;
    mFadeRemaining = time;
}

void CCursor::UpdateCoords() {
    if (!HasApplication())
        return;
    const Sexy::WidgetManager* manager = application().mWidgetManager;
    if (!manager)
        return;
    SetCoords(static_cast<float>(manager->mLastMouseX), static_cast<float>(manager->mLastMouseY));
}

void CCursor::UpdateF(float dt) {
    CWidgetComposition::UpdateF(dt);
    if (mFadeTime == 0)
        return;
    mFadeRemaining -= dt;
    if (mFadeRemaining < 0)
        mFadeRemaining = 0;
    // An empty cursor has nothing to fade, but the fade still runs out.
    if (mShape)
        mShape->GetImage().SetColor(Sexy::Color(255, 255, 255, FadeAlpha(mFadeRemaining, mFadeTime)));
    // A nan length (a script's value) ends the fade too.
    if (!(mFadeRemaining > 0))
        mFadeTime = 0;
}

}  // namespace tg
