#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CFlashHintWidget.h"

#include <boost/make_shared.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CFlashHintWidget)

namespace kv::gui {

namespace {

const char* const kUpArrowAttribute = "up_arrow";
const char* const kDownArrowAttribute = "down_arrow";
const char* const kInsetsAttribute = "insets";
const char* const kArrowOffsetAttribute = "arrow_offset";
const char* const kPointToAttribute = "point_to";
const char* const kFlashAttribute = "flash";

// An arrow takes the size of its picture (one cel of it).
void SetArrowImage(CImageWidget& arrow, const std::string& id) {
    arrow.SetImage(id);
    const CIntVector size = arrow.GetImage().GetImageSize();
    arrow.Resize(static_cast<float>(size.x), static_cast<float>(size.y));
}

}  // namespace

CFlashHintWidget::CFlashHintWidget() = default;

CFlashHintWidget::CFlashHintWidget(const CImage& background, const CImage& upArrow, const CImage& downArrow,
                                   const std::string& movie, kv::lua::CLua* lua, const std::string& id,
                                   int layer)
    : CLuaWindow(lua, background, id, layer),
      mFlash(boost::make_shared<CFlashWidget>("", "", 0)),
      mUpArrow(boost::make_shared<CImageWidget>(upArrow, "", 0)),
      mDownArrow(boost::make_shared<CImageWidget>(downArrow, "", 0)) {
    AddWidget(mUpArrow);
    AddWidget(mDownArrow);
    AddWidget(mFlash);
    mFlash->PlayFlash(movie, true);
    Resize(0, 0);
}

CFlashHintWidget::CFlashHintWidget(const CLoader::CTemplate* t)
    : mFlash(boost::make_shared<CFlashWidget>("", "", 0)),
      mUpArrow(boost::make_shared<CImageWidget>("", "", 0)),
      mDownArrow(boost::make_shared<CImageWidget>("", "", 0)) {
    if (t)
        CFlashHintWidget::LoadTemplate(*t);
}

CFlashHintWidget::~CFlashHintWidget() = default;

const std::string& CFlashHintWidget::GetTypeId() const {
    static const std::string kTypeId = "CFlashHintWidget";
    return kTypeId;
}

void CFlashHintWidget::PlayFlash(const std::string& movie) {
    mFlash->PlayFlash(movie, true);
    Resize(0, 0);
}

void CFlashHintWidget::SetInsets(const CInsets<int>& insets) {
    mInsets = insets;
    mFlash->MoveTo(static_cast<float>(mInsets.left), static_cast<float>(mInsets.top));
    Resize(0, 0);
}

void CFlashHintWidget::SetArrowOffset(float offset) {
    mArrowOffset = offset;
    PlaceArrows();
}

void CFlashHintWidget::PointHintTo(float x, float y) {
    mPoint = Sexy::SexyVector2(x, y);
    PlaceArrows();
}

void CFlashHintWidget::Resize(float /*width*/, float /*height*/) {
    // The base window's constructor and template reader resize before the
    // parts exist (archive loading, a template being applied).
    if (!mFlash) {
        CBaseWindow::Resize(static_cast<float>(mInsets.left + mInsets.right),
                            static_cast<float>(mInsets.top + mInsets.bottom));
        return;
    }
    const float mw = mFlash->GetRect().mWidth;
    const float mh = mFlash->GetRect().mHeight;
    if (mw != 0 && mh != 0) {
        const float dx = mw * 0.5f + static_cast<float>(mInsets.left);
        const float dy = static_cast<float>(mInsets.top) + mh;
        // A copy: moving a child may reach code that changes the list.
        const WidgetList children = GetChildren();
        for (const WidgetPtr& child : children) {
            if (child == mFlash)
                continue;
            child->MoveTo(child->GetRect().mX + dx, child->GetRect().mY + dy);
        }
    }
    CBaseWindow::Resize(static_cast<float>(mInsets.left) + mw + static_cast<float>(mInsets.right),
                        static_cast<float>(mInsets.top) + mh + static_cast<float>(mInsets.bottom));
    PlaceArrows();
}

void CFlashHintWidget::PlaceArrows() {
    if (!mUpArrow || !mDownArrow)
        return;
    const float width = GetRect().mWidth;
    const float height = GetRect().mHeight;
    const float o = mArrowOffset;
    const Sexy::SexyVector2 own(GetRect().mX, GetRect().mY);
    const Sexy::SexyVector2 q = mPoint + (GetAbsPos() - own);
    const Sexy::FRect& up = mUpArrow->GetRect();
    const Sexy::FRect& down = mDownArrow->GetRect();

    float column = 0;
    if (q.x >= width) {
        // Room on the left: the bubble ends at the point.
        column = width;
        mUpArrow->MoveTo(width - up.mWidth, o - up.mHeight);
        mDownArrow->MoveTo(width - down.mWidth, height - o);
        mUpArrow->GetImage().RemFlags(CImage::mirrored);
        mDownArrow->GetImage().RemFlags(CImage::mirrored);
    } else {
        mUpArrow->MoveTo(0, o - up.mHeight);
        mDownArrow->MoveTo(0, height - o);
        mUpArrow->GetImage().AddFlags(CImage::mirrored);
        mDownArrow->GetImage().AddFlags(CImage::mirrored);
    }

    if (q.y < height + down.mHeight) {
        // No room above the point: the bubble hangs below it.
        mUpArrow->Hide(false);
        mDownArrow->Hide(true);
        MoveTo(mPoint.x - column, mPoint.y - mUpArrow->GetRect().mY);
    } else {
        mUpArrow->Hide(true);
        mDownArrow->Hide(false);
        MoveTo(mPoint.x - column, mPoint.y - mDownArrow->GetRect().mY - down.mHeight + o);
    }
}

void CFlashHintWidget::LoadTemplate(const CLoader::CTemplate& t) {
    CLuaWindow::LoadTemplate(t);
    // The window's reader dropped every child; the parts come back on top
    // of what the template built.
    AddWidget(mUpArrow);
    AddWidget(mDownArrow);
    AddWidget(mFlash);

    std::string id;
    if (t.GetAttribute(kUpArrowAttribute, id))
        SetArrowImage(*mUpArrow, id);
    if (t.GetAttribute(kDownArrowAttribute, id))
        SetArrowImage(*mDownArrow, id);
    CInsets<int> insets = mInsets;
    if (t.GetAttribute(kInsetsAttribute, insets))
        SetInsets(insets);
    if (t.GetAttribute(kArrowOffsetAttribute, mArrowOffset))
        PlaceArrows();
    Sexy::SexyVector2 point = mPoint;
    if (t.GetAttribute(kPointToAttribute, point)) {
        mPoint = point;
        PlaceArrows();
    }
    std::string movie;
    if (t.GetAttribute(kFlashAttribute, movie))
        mFlash->PlayFlash(movie, true);
    Resize(0, 0);
}

}  // namespace kv::gui
