#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/board/CPipeline.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "framework/lua/CLua.h"
#include "game/app/CConstantsRegistry.h"
#include "game/board/BoardHelpers.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CPipeline)

namespace tg {

namespace {

// A missing key reads as the empty text, that is 0; the lookup adds nothing.
const std::string& Constant(const CConstantsRegistry::Group& group, const char* key) {
    static const std::string kEmpty;
    const auto it = group.find(key);
    return it == group.end() ? kEmpty : it->second;
}

}  // namespace

CPipeline::CPipeline(const kv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    if (t)
        CWidgetComposition::LoadTemplate(*t);
    SetClip(true);
    const CConstantsRegistry::Group& group = constants_registry().GetGroup(kConstantsGroup);
    mOffset = std::atoi(Constant(group, "offset").c_str());
    mSpeed = static_cast<float>(std::atof(Constant(group, "speed").c_str()));
}

CPipeline::CPipeline() : CWidgetComposition("", 0) {}

CPipeline::~CPipeline() = default;

void CPipeline::AddShape(const CShapePtr& shape) {
    if (!shape)
        return;
    float x = GetRect().mWidth;
    if (!mShapes.empty()) {
        const Sexy::FRect& last = mShapes.back()->GetRect();
        x = std::max(x, last.mX + last.mWidth - static_cast<float>(mOffset));
    }
    // A child first: a shape that cannot be added is not listed either.
    AddWidget(shape);
    mShapes.push_back(shape);
    shape->MoveTo(x, shape->GetRect().mY);
}

void CPipeline::RemoveShape(const CShape* shape) {
    for (auto it = mShapes.begin(); it != mShapes.end(); ++it)
        if (it->get() == shape) {
            const CShapePtr held = *it;
            mShapes.erase(it);
            ReleaseChild(*this, held);
            return;
        }
}

void CPipeline::RemoveShapeAt(int index) {
    if (index < 0 || index >= EnumShapes())
        return;
    auto it = std::next(mShapes.begin(), index);
    const CShapePtr held = *it;
    mShapes.erase(it);
    ReleaseChild(*this, held);
}

void CPipeline::Clear() {
    const std::list<CShapePtr> shapes = std::move(mShapes);
    mShapes.clear();
    mFadeTime = 0;
    for (const CShapePtr& shape : shapes)
        ReleaseChild(*this, shape);
}

CShapePtr CPipeline::GetShape(int index) const {
    if (index < 0 || index >= EnumShapes())
        return CShapePtr();
    return *std::next(mShapes.begin(), index);
}

int CPipeline::GetShapeNumber(const CShape* shape) const {
    int index = 0;
    for (const CShapePtr& listed : mShapes) {
        if (listed.get() == shape)
            return index;
        ++index;
    }
    return -1;
}

void CPipeline::HideShapes(float time) {
    mFadeTime = time;
    mFadeRemaining = time;
}

void CPipeline::UpdateF(float dt) {
    CWidgetComposition::UpdateF(dt);
    if (mShapes.empty())
        return;
    const float step = dt * mSpeed / 1000.0f;

    int index = 0;
    for (const CShapePtr& shape : mShapes) {
        const Sexy::FRect& r = shape->GetRect();
        // The front shape's slot is the front itself; each other one stops
        // one own width minus the overlap per place behind it.
        const float slot = index == 0 ? 0.0f : (r.mWidth - static_cast<float>(mOffset)) * static_cast<float>(index);
        if (r.mX > slot)
            shape->MoveTo(r.mX - step >= slot ? r.mX - step : slot, r.mY);
        ++index;
    }

    if (mFadeTime > 0) {
        mFadeRemaining -= dt;
        if (mFadeRemaining < 0)
            mFadeRemaining = 0;
        const int alpha = FadeAlpha(mFadeRemaining, mFadeTime);
        for (const CShapePtr& shape : mShapes)
            shape->GetImage().SetColor(Sexy::Color(255, 255, 255, alpha));
        // A nan length (a script's value) ends the fade too.
        if (!(mFadeRemaining > 0))
            mFadeTime = 0;
    }
}

bool CPipeline::MouseDown(int x, int y, int button, int /*mods*/) {
    if (button == 2 || !Inside(static_cast<float>(x), static_cast<float>(y)))
        return false;
    float localX = static_cast<float>(x);
    float localY = static_cast<float>(y);
    ToLocal(localX, localY);
    for (const CShapePtr& shape : mShapes) {
        if (!shape->Inside(localX, localY))
            continue;
        if (mLua) {
            // The script may remove the shape or the pipeline itself.
            const CShapePtr hit = shape;
            const boost::shared_ptr<kv::gui::CBaseWidget> self = weak_from_this().lock();
            kv::lua::CLua::Call(mLua, kPickupFunction, this, hit.get());
        }
        break;
    }
    return false;
}

}  // namespace tg
