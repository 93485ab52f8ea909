#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CSliderWidget.h"

#include <boost/make_shared.hpp>

#include <algorithm>

#include "framework/gui/CCursorManager.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CSliderWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CSliderWidget::CThumbImage)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CSliderWidget::CSliderImage)

namespace kv::gui {

namespace {

// Template attributes.
const char* const kInsetsAttr = "insets";
const char* const kTrackAttr = "slider_image";
const char* const kThumbAttr = "thumb_image";
const char* const kFontAttr = "label_font";
const char* const kTextAttr = "label_text";
const char* const kValueAttr = "value";
const char* const kDistanceAttr = "label_distance";
const char* const kColorAttr = "label_color";

const Sexy::Color kWhite(255, 255, 255, 255);
constexpr int kLabelFlags = CLabelWidget::fit_size | CLabelWidget::single_line;
constexpr int kLeftButton = 0;
constexpr int kDragCursor = 2;

}  // namespace

// ---- the thumb ----

CSliderWidget::CThumbImage::CThumbImage(const CImage& image, const CInsets<float>& insets)
    : CImageWidget(image, "", 0), mInsets(insets) {
    Disable(false);
}

CSliderWidget::CThumbImage::CThumbImage() : CThumbImage(CImage(), CInsets<float>()) {}

void CSliderWidget::CThumbImage::Draw(Sexy::Graphics* g) { CImageWidget::Draw(g); }

void CSliderWidget::CThumbImage::MouseMove(int x, int y) {
    mHovered = Inside(static_cast<float>(x), static_cast<float>(y));
    mGrabbed = false;
    if (mHovered)
        CCursorManager::Instance().SetCursor(kDragCursor, false);
}

void CSliderWidget::CThumbImage::MouseDrag(int x, int y) {
    mHovered = false;
    if (!mGrabbed)
        return;
    mHovered = true;
    auto* slider = dynamic_cast<CSliderWidget*>(GetParent());
    if (!slider)
        return;
    const float travel = slider->Travel(slider->GetRect().mWidth);
    float d = mGrabOffset + static_cast<float>(x) - mInsets.left;
    // Written out rather than std::clamp: a thumb wider than the usable track
    // gives a negative travel, and then the thumb stays at the left end.
    if (d > travel)
        d = travel;
    if (d < 0.0f)
        d = 0.0f;
    MoveTo(d, GetRect().mY);
    slider->SetValue(travel <= 0.0f ? 0.0f : d / travel);
}

bool CSliderWidget::CThumbImage::MouseDown(int x, int y, int button, int /*mods*/) {
    mHovered = Inside(static_cast<float>(x), static_cast<float>(y));
    if (button != kLeftButton || !mHovered)
        return false;
    mGrabbed = true;
    mGrabOffset = GetRect().mX - static_cast<float>(x);
    return true;
}

void CSliderWidget::CThumbImage::MouseUp(int x, int y, int button) {
    mHovered = Inside(static_cast<float>(x), static_cast<float>(y));
    if (button == kLeftButton)
        mGrabbed = false;
}

// ---- the track ----

CSliderWidget::CSliderImage::CSliderImage(const CImage& image, const CInsets<float>& insets)
    : CImageWidget(image, "", 0), mInsets(insets) {
    Disable(false);
    GetImage().AddFlags(CImage::box_image);
}

CSliderWidget::CSliderImage::CSliderImage() : CSliderImage(CImage(), CInsets<float>()) {}

bool CSliderWidget::CSliderImage::MouseDown(int x, int y, int button, int /*mods*/) {
    if (button != kLeftButton)
        return false;
    auto* slider = dynamic_cast<CSliderWidget*>(GetParent());
    if (!slider)
        return false;
    const Sexy::FRect& r = GetRect();
    const float usable = r.mWidth - mInsets.left - mInsets.right;
    const float px = static_cast<float>(x), py = static_cast<float>(y);
    const float left = r.mX + mInsets.left, top = r.mY + mInsets.top;
    if (px >= left && px <= left + usable && py >= top && py <= top + r.mHeight - mInsets.top - mInsets.bottom)
        slider->SetValue(usable <= 0.0f ? 0.0f : (px - left) / usable);
    return false;
}

// ---- the slider ----

CSliderWidget::CSliderWidget(const CImage& track, const CImage& thumb, const CFont& font,
                             const std::string& labelText, const CInsets<float>& insets, const std::string& id,
                             int layer)
    : CWidgetComposition(id, layer), mInsets(insets) {
    mThumb = boost::make_shared<CThumbImage>(thumb, insets);
    mTrack = boost::make_shared<CSliderImage>(track, insets);
    MakeLabel(font, labelText);
    AddWidget(mTrack);
    AddWidget(mLabel);
    AddWidget(mThumb);
    const CIntVector cell = track.GetImageSize();
    Resize(static_cast<float>(cell.x), static_cast<float>(cell.y));
}

CSliderWidget::CSliderWidget(const CLoader::CTemplate* t)
    : CWidgetComposition("", 0), mLabel(boost::make_shared<CLabelWidget>()) {
    if (t)
        LoadTemplate(*t);
}

CSliderWidget::CSliderWidget() : mLabel(boost::make_shared<CLabelWidget>()) {}

void CSliderWidget::MakeLabel(const CFont& font, const std::string& text) {
    mLabel = boost::make_shared<CLabelWidget>(font, text, kLabelFlags, "", 0);
    mLabel->SetJustification(0);
}

const std::string& CSliderWidget::GetTypeId() const {
    static const std::string type("CSliderWidget");
    return type;
}

float CSliderWidget::Travel(float width) const {
    return width - mInsets.left - mInsets.right - (mThumb ? mThumb->GetRect().mWidth : 0.0f);
}

void CSliderWidget::PlaceThumb() {
    if (mThumb)
        mThumb->MoveTo(mInsets.left + mValue * Travel(GetRect().mWidth), mThumb->GetRect().mY);
}

void CSliderWidget::PlaceLabel() {
    if (!mLabel)
        return;
    const Sexy::FRect& label = mLabel->GetRect();
    mLabel->MoveTo((GetRect().mWidth - label.mWidth) * 0.5f,
                   -label.mHeight - static_cast<float>(mLabelDistance));
}

void CSliderWidget::SetValue(float value) {
    // Also turns NaN from a script into 0 rather than storing it.
    if (!(value >= 0.0f))
        value = 0.0f;
    else if (value > 1.0f)
        value = 1.0f;
    mValue = value;
    PlaceThumb();
    if (CWidgetComposition* parent = GetParent())
        parent->OnAction("value_changed", this);
}

void CSliderWidget::SetLabelColor(const Sexy::Color& color) {
    if (mLabel)
        mLabel->SetColor(color);
}

void CSliderWidget::SetLabelDistance(int distance) {
    mLabelDistance = distance;
    PlaceLabel();
}

void CSliderWidget::Resize(float width, float height) {
    CBaseWidget::Resize(width, height);
    if (mTrack)
        mTrack->Resize(width, mTrack->GetRect().mHeight);
    PlaceThumb();
    PlaceLabel();
}

void CSliderWidget::LoadTemplate(const CLoader::CTemplate& t) {
    if (mTrack)
        RemoveWidget(mTrack.get());
    if (mLabel)
        RemoveWidget(mLabel.get());
    if (mThumb)
        RemoveWidget(mThumb.get());

    t.GetAttribute(kInsetsAttr, mInsets);

    std::string id;
    t.GetAttribute(kTrackAttr, id);
    mTrack = boost::make_shared<CSliderImage>(CImage(id), mInsets);
    id.clear();
    t.GetAttribute(kThumbAttr, id);
    mThumb = boost::make_shared<CThumbImage>(CImage(id), mInsets);

    std::string font, text;
    t.GetAttribute(kFontAttr, font);
    t.GetAttribute(kTextAttr, text);
    MakeLabel(CFont(font), text);

    AddWidget(mTrack);
    AddWidget(mLabel);
    AddWidget(mThumb);

    const Sexy::FRect& track = mTrack->GetRect();
    const Sexy::FRect& thumb = mThumb->GetRect();
    const float height = std::max(track.mHeight, thumb.mHeight);
    if (track.mHeight < thumb.mHeight)
        mTrack->MoveTo(track.mX, (thumb.mHeight - track.mHeight) * 0.5f);
    else
        mThumb->MoveTo(thumb.mX, (track.mHeight - thumb.mHeight) * 0.5f);
    Resize(track.mWidth, height);

    float value = 0.0f;
    t.GetAttribute(kValueAttr, value);
    SetValue(value);

    int distance = 0;
    t.GetAttribute(kDistanceAttr, distance);
    SetLabelDistance(distance);

    Sexy::Color color = kWhite;
    t.GetAttribute(kColorAttr, color);
    SetLabelColor(color);

    CWidgetComposition::LoadTemplate(t);
}

}  // namespace kv::gui
