#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CButtonWidget.h"

#include <boost/make_shared.hpp>

#include <sstream>
#include <vector>

#include "framework/gui/CCursorManager.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CButtonWidget)

namespace kv::gui {

namespace {

const Sexy::Color kWhite(255, 255, 255, 255);
constexpr int kCaptionFlags = CLabelWidget::fit_size | CLabelWidget::single_line;

bool IsState(int state) { return state >= CButtonWidget::normal && state < CButtonWidget::state_count; }

// Picture i shows column i of a four-column strip.
boost::shared_ptr<CImageWidget> StripColumn(const CImage& image, int column) {
    const int w = image.GetSize().x / 4;
    const int h = image.GetImageSize().y;
    CImage cut(image);
    cut.SetSourceRect(Sexy::TRect<int>(column * w, 0, w, h));
    auto picture = boost::make_shared<CImageWidget>(cut, "", 0);
    picture->Resize(static_cast<float>(w), static_cast<float>(h));
    return picture;
}

}  // namespace

CButtonWidget::CButtonWidget(const CImage& image, const CFont& font, const std::string& text,
                             const std::string& name, int layer)
    : CWidgetComposition(name, layer) {
    for (int i = 0; i < state_count; ++i)
        AddStateImage(i, StripColumn(image, i));
    MakeCaption(font, text);
    Resize(static_cast<float>(image.GetSize().x / 4), static_cast<float>(image.GetSize().y));
    SetState(normal);
}

CButtonWidget::CButtonWidget(const CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    if (t)
        LoadTemplate(*t);
}

CButtonWidget::CButtonWidget() = default;

void CButtonWidget::AddStateImage(int state, const boost::shared_ptr<CImageWidget>& picture) {
    picture->GetImage().AddFlags(CImage::box_image);
    picture->Hide(true);
    mStateImages[state] = picture;
    AddWidget(picture);
}

void CButtonWidget::MakeCaption(const CFont& font, const std::string& text) {
    mLabel = boost::make_shared<CLabelWidget>(font, text, kCaptionFlags, "", 0);
    mLabel->SetJustification(0);
    // After the pictures, so that it is drawn over them.
    AddWidget(mLabel);
}

void CButtonWidget::RemoveParts(bool pictures, bool caption) {
    if (pictures)
        for (boost::shared_ptr<CImageWidget>& picture : mStateImages) {
            if (picture)
                RemoveWidget(picture.get());
            picture.reset();
        }
    if (caption && mLabel) {
        RemoveWidget(mLabel.get());
        mLabel.reset();
    }
}

const boost::shared_ptr<CImageWidget>& CButtonWidget::GetStateImage(int state) const {
    static const boost::shared_ptr<CImageWidget> none;
    return IsState(state) ? mStateImages[state] : none;
}

void CButtonWidget::ShowOnly(int state) {
    for (const boost::shared_ptr<CImageWidget>& picture : mStateImages)
        if (picture)
            picture->Hide(true);
    if (mStateImages[state])
        mStateImages[state]->Hide(false);
}

void CButtonWidget::SetState(int state) {
    if (!IsState(state))
        return;
    ShowOnly(state);
    if (mLabel)
        mLabel->SetColor(mLabelColors[state]);
    mState = state;
}

void CButtonWidget::DisableButton(bool disable) { SetState(disable ? disabled : normal); }

void CButtonWidget::SetLabelColor(int state, const Sexy::Color& color) {
    if (!IsState(state))
        return;
    mLabelColors[state] = color;
    if (state == mState && mLabel)
        mLabel->SetColor(color);
}

const Sexy::Color& CButtonWidget::GetLabelColor(int state) const {
    return mLabelColors[IsState(state) ? state : normal];
}

void CButtonWidget::SetText(const std::string& text, int fitMode) {
    if (!mLabel)
        return;
    if (fitMode == 2)
        mLabel->RemFlags(CLabelWidget::fit_size);
    else
        mLabel->AddFlags(CLabelWidget::fit_size);
    const Sexy::FRect& r = GetRect();
    const float room = r.mWidth - mInsets.left - mInsets.right;
    mLabel->SetText(text);
    mLabel->Resize(room, r.mHeight - mInsets.top - mInsets.bottom);
    if (fitMode == 2)
        return;
    const float needed = mLabel->GetRect().mWidth;
    if (needed <= room)
        return;
    // The height stays: widening never adds the vertical insets again.
    const float growth = needed - room;
    const float x = r.mX, y = r.mY;
    Resize(needed + mInsets.left + mInsets.right, r.mHeight);
    if (fitMode == 1)
        return;
    MoveTo(fitMode == 0 ? x - growth * 0.5f : x - growth, y);
}

void CButtonWidget::SetInsets(const CInsets<float>& insets) {
    mInsets = insets;
    if (!mLabel)
        return;
    mLabel->MoveTo(insets.left, insets.top);
    Resize(GetRect().mWidth, GetRect().mHeight);
}

void CButtonWidget::Draw(Sexy::Graphics* g) { CWidgetComposition::Draw(g); }

const std::string& CButtonWidget::GetTypeId() const {
    static const std::string type("CButtonWidget");
    return type;
}

void CButtonWidget::Resize(float width, float height) {
    CBaseWidget::Resize(width, height);
    if (mLabel)
        mLabel->Resize(width - mInsets.left - mInsets.right, height - mInsets.top - mInsets.bottom);
    for (const boost::shared_ptr<CImageWidget>& picture : mStateImages)
        if (picture)
            picture->Resize(width, height);
}

void CButtonWidget::OnHide(bool /*hide*/) {}

void CButtonWidget::Report(const char* action) {
    if (CWidgetComposition* parent = GetParent())
        parent->OnAction(action, this);
}

void CButtonWidget::MouseMove(int x, int y) {
    if (mState == disabled) {
        mHovering = false;
        return;
    }
    const bool was = mHovering;
    mHovering = Inside(static_cast<float>(x), static_cast<float>(y));
    if (!was && mHovering)
        Report("over");
    if (!mHovering)
        SetState(normal);
    else if (mState == normal)
        SetState(over);
    if (mHovering && mHoverCursor)
        CCursorManager::Instance().SetCursor(1, false);
}

void CButtonWidget::MouseDrag(int x, int y) {
    mHovering = false;
    if (mState == disabled)
        return;
    // Only the picture follows the pointer; the state waits for the release.
    if (mState == pressed) {
        mHovering = Inside(static_cast<float>(x), static_cast<float>(y));
        ShowOnly(mHovering ? pressed : over);
    } else {
        ShowOnly(normal);
    }
}

bool CButtonWidget::MouseDown(int x, int y, int /*button*/, int /*mods*/) {
    mHovering = false;
    const bool inside = Inside(static_cast<float>(x), static_cast<float>(y));
    if (mState == disabled) {
        if (inside)
            Report("disabled");
        return false;
    }
    if (inside) {
        mHovering = true;
        SetState(pressed);
        Report("down");
    }
    return false;
}

void CButtonWidget::MouseUp(int x, int y, int /*button*/) {
    if (mState == disabled)
        return;
    if (!Inside(static_cast<float>(x), static_cast<float>(y))) {
        mHovering = false;
        SetState(normal);
        return;
    }
    if (!mHovering)
        Report("over");
    mHovering = true;
    const int before = mState;
    SetState(over);
    if (before == pressed && GetParent()) {
        // So that the next move over the button reports "over" again.
        mHovering = false;
        Report("pressed");
    }
}

void CButtonWidget::LoadTemplate(const CLoader::CTemplate& t) {
    RemoveParts(true, false);
    std::string images;
    t.GetAttribute("image", images);
    std::vector<std::string> ids;
    {
        std::istringstream words(images);
        for (std::string id; words >> id;)
            ids.push_back(id);
    }
    if (ids.size() == static_cast<size_t>(state_count)) {
        for (int i = 0; i < state_count; ++i)
            AddStateImage(i, boost::make_shared<CImageWidget>(ids[static_cast<size_t>(i)], "", 0));
    } else {
        const CImage strip(images);
        for (int i = 0; i < state_count; ++i)
            AddStateImage(i, StripColumn(strip, i));
    }

    RemoveParts(false, true);
    std::string font, text;
    t.GetAttribute("label_font", font);
    t.GetAttribute("label_text", text);
    MakeCaption(CFont(font), text);

    const Sexy::FRect& first = mStateImages[normal]->GetRect();
    Resize(first.mWidth, first.mHeight);

    CInsets<float> insets = mInsets;
    if (t.GetAttribute("insets", insets))
        SetInsets(insets);

    CWidgetComposition::LoadTemplate(t);

    std::string fit;
    if (t.GetAttribute("fit_text", fit)) {
        if (fit == "expand_left")
            SetText(text, -1);
        else if (fit == "expand_center")
            SetText(text, 0);
        else if (fit == "expand_right" || fit == "1")
            SetText(text, 1);
    }

    Sexy::Color color = kWhite;
    t.GetAttribute("label_color", color);
    mLabelColors[normal] = mLabelColors[over] = mLabelColors[pressed] = color;
    t.GetAttribute("label_color_disabled", color);
    mLabelColors[disabled] = color;

    std::string state;
    t.GetAttribute("state", state);
    SetState(state == "disabled" ? disabled : normal);
}

}  // namespace kv::gui
