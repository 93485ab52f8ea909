#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CScrollWidget.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>

#include "framework/gui/CCursorManager.h"
#include "framework/gui/CFont.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CScrollWidget)

namespace kv::gui {

namespace {

const char* const kBackId = "back";
const char* const kThumbId = "thumb";
const char* const kTopId = "top";
const char* const kBottomId = "bottom";

// Template attributes.
const char* const kBackAttr = "back";
const char* const kThumbAttr = "thumb_image";
const char* const kTopAttr = "top_button";
const char* const kBottomAttr = "bottom_button";
const char* const kMaxValueAttr = "max_value";
const char* const kValueAttr = "value";
const char* const kPageSizeAttr = "page_size";

constexpr float kTemplateMaxValue = 10.0f;
constexpr int kMiddleButton = 2;

// A thumb of the track's own height cannot be dragged.
constexpr float kMinDragTravel = 0.01f;

// 0 for a part that is missing (a bar loaded from an archive without it).
template <class W>
float Height(const boost::shared_ptr<W>& w) {
    return w ? w->GetRect().mHeight : 0.0f;
}
template <class W>
float Width(const boost::shared_ptr<W>& w) {
    return w ? w->GetRect().mWidth : 0.0f;
}

boost::shared_ptr<CButtonWidget> MakeThumb(const CImage& image) {
    auto thumb = boost::make_shared<CButtonWidget>(image, CFont(std::string()), "", kThumbId, 0);
    // The drag cursor is the slider's; a scroll thumb keeps the pointer.
    thumb->SetHoverCursor(false);
    return thumb;
}

}  // namespace

CScrollWidget::CScrollWidget(const CImage& back, const CImage& thumb, const CImage& top, const CImage& bottom,
                             const std::string& name, int layer)
    : CWidgetComposition(name, layer) {
    mThumb = MakeThumb(thumb);
    mTopButton = boost::make_shared<CButtonWidget>(top, CFont(std::string()), "", kTopId, 0);
    mBottomButton = boost::make_shared<CButtonWidget>(bottom, CFont(std::string()), "", kBottomId, 0);
    mBack = boost::make_shared<CImageWidget>(back, kBackId, 0);
    FitToParts();
    AddParts();
}

CScrollWidget::CScrollWidget(const CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    if (t)
        LoadTemplate(*t);
}

CScrollWidget::CScrollWidget() = default;

void CScrollWidget::AddParts() {
    AddWidget(mBack);
    AddWidget(mThumb);
    AddWidget(mTopButton);
    AddWidget(mBottomButton);
}

const std::string& CScrollWidget::GetTypeId() const {
    static const std::string type("CScrollWidget");
    return type;
}

float CScrollWidget::ThumbY() const {
    const float backY = mBack ? mBack->GetRect().mY : 0.0f;
    // Nothing to scroll: the thumb stays at the top of the track.
    if (mMaxValue == 0.0f)
        return backY;
    return mValue / mMaxValue * Height(mBack) + backY;
}

void CScrollWidget::SetValue(float value) {
    // NaN from a script counts as the top too.
    if (!(value >= 0.0f))
        value = 0.0f;
    else if (value > mMaxValue - mPageSize)
        value = mMaxValue - mPageSize;
    mValue = value;
    if (mThumb)
        mThumb->MoveTo(0.0f, ThumbY());
    if (CWidgetComposition* parent = GetParent())
        parent->OnAction("value_changed", this);
}

void CScrollWidget::SetMaxValue(float maxValue) {
    // NaN from a script counts as 0; kept, it would make the value NaN for good.
    if (std::isnan(maxValue))
        maxValue = 0.0f;
    if (maxValue == 0.0f || mMaxValue == 0.0f)
        mValue = 0.0f;
    else
        mValue = mValue * maxValue / mMaxValue;
    if (std::isnan(mValue))
        mValue = 0.0f;
    mMaxValue = maxValue;
    if (maxValue < mPageSize)
        mPageSize = ClampedPageSize(maxValue);
}

float CScrollWidget::ClampedPageSize(float pageSize) const {
    // A negative page would let the value pass the maximum and give the thumb
    // a negative height; NaN counts as 0.
    pageSize = std::min(pageSize, mMaxValue);
    return pageSize >= 0.0f ? pageSize : 0.0f;
}

void CScrollWidget::SetPageSize(float pageSize) {
    mPageSize = ClampedPageSize(pageSize);
    UpdateThumb();
}

void CScrollWidget::UpdateThumb() {
    if (!mThumb)
        return;
    const float track = Height(mBack);
    const float share = mMaxValue == 0.0f ? 1.0f : mPageSize / mMaxValue;
    mThumb->Resize(mThumb->GetRect().mWidth, std::ceil(share * track));
    mThumb->MoveTo(0.0f, ThumbY());
}

void CScrollWidget::LayoutParts() {
    const float topHeight = Height(mTopButton);
    if (mBack)
        mBack->MoveTo(0.0f, topHeight);
    if (mBottomButton)
        mBottomButton->MoveTo(0.0f, (mBack ? mBack->GetRect().mY : topHeight) + Height(mBack));
    UpdateThumb();
}

void CScrollWidget::Resize(float width, float height) {
    CBaseWidget::Resize(width, height);
    if (width == 0.0f)
        return;
    if (mTopButton)
        mTopButton->Resize(width, Height(mTopButton));
    if (mBottomButton)
        mBottomButton->Resize(width, Height(mBottomButton));
    if (mThumb)
        mThumb->Resize(width, Height(mThumb));
    if (mBack)
        mBack->Resize(width, height - Height(mTopButton) - Height(mBottomButton));
    LayoutParts();
}

void CScrollWidget::FitToParts() {
    Resize(Width(mTopButton),
           Height(mTopButton) + Height(mBottomButton) + std::max(Height(mBack), Height(mThumb)));
}

void CScrollWidget::MouseMove(int x, int y) { CWidgetComposition::MouseMove(x, y); }

void CScrollWidget::MouseDrag(int x, int y) {
    CWidgetComposition::MouseDrag(x, y);
    if (!mThumb || !mBack || mThumb->GetState() != CButtonWidget::pressed)
        return;
    const float travel = Height(mBack) - Height(mThumb);
    if (std::fabs(travel) < kMinDragTravel)
        return;
    ToLocal(x, y);
    SetValue((mGrabOffset + static_cast<float>(y) - mBack->GetRect().mY) * (mMaxValue - mPageSize) / travel);
}

bool CScrollWidget::MouseDown(int x, int y, int button, int mods) {
    CWidgetComposition::MouseDown(x, y, button, mods);
    if (button == kMiddleButton || !mBack)
        return false;
    ToLocal(x, y);
    const float lx = static_cast<float>(x), ly = static_cast<float>(y);
    if (!mBack->Inside(lx, ly) || (mThumb && mThumb->Inside(lx, ly)))
        return false;
    const float thumbY = mThumb ? mThumb->GetRect().mY : 0.0f;
    SetValue(thumbY <= ly ? mValue + mPageSize : mValue - mPageSize);
    return false;
}

void CScrollWidget::MouseWheel(int delta) {
    CWidgetComposition::MouseWheel(delta);
    const CIntVector pointer = CCursorManager::Instance().GetMousePosition();
    const Sexy::SexyVector2 origin = GetAbsPos();
    const Sexy::FRect& r = GetRect();
    const float px = static_cast<float>(pointer.x), py = static_cast<float>(pointer.y);
    // Edges included: the pointer resting on the bar's last row still scrolls.
    if (px >= origin.x && px <= origin.x + r.mWidth && py >= origin.y && py <= origin.y + r.mHeight)
        SetValue(mValue - static_cast<float>(delta));
}

void CScrollWidget::OnAction(const std::string& action, CBaseWidget* source) {
    if (!source)
        return;
    const std::string& id = source->GetId();
    if (action == "pressed" && id == kTopId)
        SetValue(mValue - 1.0f);
    else if (action == "pressed" && id == kBottomId)
        SetValue(mValue + 1.0f);
    else if (action == "down" && id == kThumbId)
        mGrabOffset = source->GetAbsPos().y - static_cast<float>(CCursorManager::Instance().GetMousePosition().y);
}

void CScrollWidget::LoadTemplate(const CLoader::CTemplate& t) {
    std::string id;
    t.GetAttribute(kBackAttr, id);
    if (mBack)
        RemoveWidget(mBack.get());
    mBack = boost::make_shared<CImageWidget>(id, kBackId, 0);
    AddWidget(mBack);

    id.clear();
    t.GetAttribute(kThumbAttr, id);
    if (mThumb)
        RemoveWidget(mThumb.get());
    mThumb = MakeThumb(CImage(id));
    AddWidget(mThumb);

    id.clear();
    t.GetAttribute(kTopAttr, id);
    if (mTopButton)
        RemoveWidget(mTopButton.get());
    mTopButton = boost::make_shared<CButtonWidget>(CImage(id), CFont(), "", kTopId, 0);
    AddWidget(mTopButton);

    id.clear();
    t.GetAttribute(kBottomAttr, id);
    if (mBottomButton)
        RemoveWidget(mBottomButton.get());
    mBottomButton = boost::make_shared<CButtonWidget>(CImage(id), CFont(), "", kBottomId, 0);
    AddWidget(mBottomButton);

    float number = kTemplateMaxValue;
    t.GetAttribute(kMaxValueAttr, number);
    SetMaxValue(number);

    number = 0.0f;
    t.GetAttribute(kValueAttr, number);
    SetValue(number);

    number = 1.0f;
    t.GetAttribute(kPageSizeAttr, number);
    mPageSize = ClampedPageSize(number);
    UpdateThumb();

    FitToParts();
    CWidgetComposition::LoadTemplate(t);
}

}  // namespace kv::gui
