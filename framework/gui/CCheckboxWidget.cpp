#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CCheckboxWidget.h"

#include <boost/make_shared.hpp>

#include "framework/gui/CCursorManager.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CCheckboxWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CCheckboxWidget::CCheckboxLabel)

namespace kv::gui {

namespace {

const Sexy::Color kWhite(255, 255, 255, 255);
constexpr int kCaptionFlags = CLabelWidget::fit_size | CLabelWidget::single_line;
constexpr int kDefaultDistance = 5;

}  // namespace

// ---- the caption ----

CCheckboxWidget::CCheckboxLabel::CCheckboxLabel(CCheckboxWidget* owner, const CFont& font,
                                                const std::string& text, int flags)
    : CLabelWidget(font, text, flags, "", 0), mOwner(owner) {
    Disable(false);
}

CCheckboxWidget::CCheckboxLabel::CCheckboxLabel() { Disable(false); }

void CCheckboxWidget::CCheckboxLabel::Draw(Sexy::Graphics* g) { CLabelWidget::Draw(g); }

void CCheckboxWidget::CCheckboxLabel::MouseMove(int x, int y) {
    mHovering = Inside(static_cast<float>(x), static_cast<float>(y));
    if (mHovering)
        CCursorManager::Instance().SetCursor(1, false);
}

void CCheckboxWidget::CCheckboxLabel::MouseDrag(int x, int y) {
    CCheckboxLabel::MouseMove(x, y);
    mHovering = false;
}

// The box's disabled flag is not looked at: its caption stays clickable.
bool CCheckboxWidget::CCheckboxLabel::MouseDown(int x, int y, int button, int /*mods*/) {
    if (button != 0)
        return false;
    if (mOwner && Inside(static_cast<float>(x), static_cast<float>(y)))
        mOwner->ChangeChecked(!mOwner->IsChecked());
    return false;
}

void CCheckboxWidget::CCheckboxLabel::MouseUp(int x, int y, int /*button*/) {
    mHovering = Inside(static_cast<float>(x), static_cast<float>(y));
}

// ---- the box ----

CCheckboxWidget::CCheckboxWidget(const CImage& image, const CFont& font, const std::string& text,
                                 const std::string& name, int layer)
    : CWidgetComposition(name, layer) {
    mLabel = boost::make_shared<CCheckboxLabel>(this, font, text, kCaptionFlags);
    BuildPictures(image);
    mLabelDistance = kDefaultDistance;
    PlaceLabel();
    mLabelPos = pos_right;
    PlaceLabel();
    ShowState();
}

CCheckboxWidget::CCheckboxWidget(const CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    if (t)
        LoadTemplate(*t);
}

CCheckboxWidget::CCheckboxWidget() = default;

CCheckboxWidget::~CCheckboxWidget() {
    if (mLabel && mLabel->mOwner == this)
        mLabel->mOwner = nullptr;
}

void CCheckboxWidget::BuildPictures(const CImage& image) {
    for (boost::shared_ptr<CImageWidget>& picture : mStateImages) {
        if (picture)
            RemoveWidget(picture.get());
        picture.reset();
    }
    const int w = image.GetImageSize().x / 2;
    const int h = image.GetImageSize().y;
    CBaseWidget::Resize(static_cast<float>(w), static_cast<float>(h));
    for (int i = 0; i < 2; ++i) {
        CImage cut(image);
        cut.SetSourceRect(Sexy::TRect<int>(i * w, 0, w, h));
        mStateImages[i] = boost::make_shared<CImageWidget>(cut, "", 0);
        mStateImages[i]->Resize(static_cast<float>(w), static_cast<float>(h));
        AddWidget(mStateImages[i]);
    }
}

void CCheckboxWidget::ShowState() {
    for (int i = 0; i < 2; ++i)
        if (mStateImages[i])
            mStateImages[i]->Hide((i == 1) != mChecked);
}

void CCheckboxWidget::Check(bool checked) {
    mChecked = checked;
    ShowState();
}

void CCheckboxWidget::ChangeChecked(bool checked) {
    Check(checked);
    if (CWidgetComposition* parent = GetParent())
        parent->OnAction("checked", this);
}

void CCheckboxWidget::SetLabelColor(const Sexy::Color& color) {
    if (mLabel)
        mLabel->SetColor(color);
}

void CCheckboxWidget::SetLabelDistance(int distance) {
    mLabelDistance = distance;
    PlaceLabel();
}

void CCheckboxWidget::SetLabelPos(int position) {
    mLabelPos = position;
    PlaceLabel();
}

void CCheckboxWidget::PlaceLabel() {
    if (!mLabel)
        return;
    const Sexy::FRect& r = GetRect();
    const Sexy::FRect& c = mLabel->GetRect();
    const float distance = static_cast<float>(mLabelDistance);
    switch (mLabelPos) {
        case pos_left:
            mLabel->SetJustification(1);
            mLabel->MoveTo(r.mX - c.mWidth - distance, r.mY + (r.mHeight - c.mHeight) * 0.5f);
            break;
        case pos_right:
            mLabel->SetJustification(-1);
            mLabel->MoveTo(r.mX + r.mWidth + distance, r.mY + (r.mHeight - c.mHeight) * 0.5f);
            break;
        case pos_top:
            mLabel->SetJustification(0);
            mLabel->MoveTo(r.mX + (r.mWidth - c.mWidth) * 0.5f, r.mY - distance - c.mHeight);
            break;
        default:
            mLabel->SetJustification(0);
            mLabel->MoveTo(r.mX + (r.mWidth - c.mWidth) * 0.5f, r.mY + r.mHeight + distance);
            break;
    }
}

void CCheckboxWidget::Draw(Sexy::Graphics* g) { CWidgetComposition::Draw(g); }

const std::string& CCheckboxWidget::GetTypeId() const {
    static const std::string type("CCheckboxWidget");
    return type;
}

void CCheckboxWidget::MoveTo(float x, float y) {
    CBaseWidget::MoveTo(x, y);
    PlaceLabel();
}

void CCheckboxWidget::OnAdd(CWidgetComposition* parent) {
    CWidgetComposition::OnAdd(parent);
    if (!mLabel)
        return;
    mLabel->SetLayer(GetLayer());
    parent->AddWidget(mLabel);
}

void CCheckboxWidget::OnRemove(CWidgetComposition* parent) {
    CWidgetComposition::OnRemove(parent);
    if (mLabel && parent)
        parent->RemoveWidget(mLabel.get());
}

void CCheckboxWidget::OnHide(bool hide) {
    if (mLabel)
        mLabel->Hide(hide);
}

void CCheckboxWidget::MouseMove(int x, int y) {
    CWidgetComposition::MouseMove(x, y);
    mHovering = Inside(static_cast<float>(x), static_cast<float>(y));
    if (mHovering && IsEnabled())
        CCursorManager::Instance().SetCursor(1, false);
}

void CCheckboxWidget::MouseDrag(int x, int y) {
    CWidgetComposition::MouseDrag(x, y);
    mHovering = false;
}

bool CCheckboxWidget::MouseDown(int x, int y, int button, int mods) {
    CWidgetComposition::MouseDown(x, y, button, mods);
    mHovering = Inside(static_cast<float>(x), static_cast<float>(y));
    if (button == 0 && mHovering)
        ChangeChecked(!mChecked);
    return false;
}

void CCheckboxWidget::MouseUp(int x, int y, int button) {
    CWidgetComposition::MouseUp(x, y, button);
    mHovering = Inside(static_cast<float>(x), static_cast<float>(y));
}

void CCheckboxWidget::DropCaption() {
    if (!mLabel)
        return;
    if (CWidgetComposition* parent = GetParent())
        parent->RemoveWidget(mLabel.get());
    mLabel->mOwner = nullptr;
    mLabel.reset();
}

void CCheckboxWidget::LoadTemplate(const CLoader::CTemplate& t) {
    std::string image;
    t.GetAttribute("image", image);
    BuildPictures(CImage(image));
    ShowState();

    Sexy::Color color = kWhite;
    t.GetAttribute("label_color", color);

    DropCaption();
    std::string font, text;
    t.GetAttribute("label_font", font);
    t.GetAttribute("label_text", text);
    mLabel = boost::make_shared<CCheckboxLabel>(this, CFont(font), text, kCaptionFlags);
    mLabel->SetColor(color);
    if (CWidgetComposition* parent = GetParent()) {
        mLabel->SetLayer(GetLayer());
        parent->AddWidget(mLabel);
    }

    mLabelDistance = kDefaultDistance;
    t.GetAttribute("label_distance", mLabelDistance);
    PlaceLabel();

    std::string position;
    t.GetAttribute("label_pos", position);
    if (position == "left")
        mLabelPos = pos_left;
    else if (position == "top")
        mLabelPos = pos_top;
    else if (position == "bottom")
        mLabelPos = pos_bottom;
    else
        mLabelPos = pos_right;
    PlaceLabel();

    CWidgetComposition::LoadTemplate(t);
}

}  // namespace kv::gui
