#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CHyperlinkWidget.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <stdexcept>

#include "framework/gui/CCursorManager.h"
#include "platform/Graphics.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CHyperlinkWidget)

namespace kv::gui {

namespace {

bool gShowRect = false;

const Sexy::Color kBlack(0, 0, 0, 255);
const Sexy::Color kWhite(255, 255, 255, 255);
constexpr int kCaptionFlags = CLabelWidget::fit_size | CLabelWidget::single_line | CLabelWidget::underline;

}  // namespace

void CHyperlinkWidget::SetShowRect(bool show) { gShowRect = show; }
bool CHyperlinkWidget::GetShowRect() { return gShowRect; }

CHyperlinkWidget::CHyperlinkWidget(const CFont& font, const std::string& text, const std::string& name,
                                   int layer)
    : CWidgetComposition(name, layer), mColors(3, kBlack) {
    mLabel = boost::make_shared<CLabelWidget>(font, text, kCaptionFlags, "", 0);
    AddWidget(mLabel);
    Resize(mLabel->GetRect().mWidth, mLabel->GetRect().mHeight);
    SetColorState(color_normal);
}

CHyperlinkWidget::CHyperlinkWidget(const CLoader::CTemplate* t)
    : CWidgetComposition("", 0), mColors(3, kBlack) {
    if (t)
        LoadTemplate(*t);
}

CHyperlinkWidget::CHyperlinkWidget() = default;

void CHyperlinkWidget::SetColor(unsigned index, const Sexy::Color& color) {
    if (index > kMaxColorIndex)
        throw std::out_of_range("CHyperlinkWidget::SetColor: colour index " + std::to_string(index) +
                                " is out of range.");
    if (index >= mColors.size())
        mColors.resize(index + 1, kBlack);
    mColors[index] = color;
}

Sexy::Color CHyperlinkWidget::GetColor(unsigned index) const {
    return index < mColors.size() ? mColors[index] : kBlack;
}

void CHyperlinkWidget::SetJustification(int justification) {
    mJustification = justification;
    PlaceLabel();
}

void CHyperlinkWidget::ShowColor(int index) {
    if (mLabel)
        mLabel->SetColor(GetColor(static_cast<unsigned>(index)));
}

void CHyperlinkWidget::SetColorState(int state) {
    mColorState = state;
    ShowColor(state);
}

void CHyperlinkWidget::PlaceLabel() {
    if (!mLabel)
        return;
    const Sexy::FRect& r = GetRect();
    const Sexy::FRect& c = mLabel->GetRect();
    float x = 0;
    if (mJustification == 0)
        x = (r.mWidth - c.mWidth) * 0.5f;
    else if (mJustification == 1)
        x = r.mWidth - c.mWidth;
    mLabel->MoveTo(x, (r.mHeight - c.mHeight) * 0.5f);
}

void CHyperlinkWidget::Resize(float width, float height) {
    if (mLabel) {
        width = std::max(width, mLabel->GetRect().mWidth);
        height = std::max(height, mLabel->GetRect().mHeight);
    }
    CBaseWidget::Resize(width, height);
    PlaceLabel();
}

void CHyperlinkWidget::Draw(Sexy::Graphics* g) {
    CWidgetComposition::Draw(g);
    if (!gShowRect)
        return;
    Sexy::GraphicsState state(g);
    const Sexy::FRect& r = GetRect();
    g->SetColor(Sexy::Color(0, 255, 0));
    g->DrawRect(static_cast<int>(r.mX), static_cast<int>(r.mY), static_cast<int>(r.mWidth),
                static_cast<int>(r.mHeight));
}

const std::string& CHyperlinkWidget::GetTypeId() const {
    static const std::string type("CHyperlinkWidget");
    return type;
}

bool CHyperlinkWidget::OnCaption(int x, int y) const {
    return mLabel && mLabel->Inside(static_cast<float>(x) - GetRect().mX, static_cast<float>(y) - GetRect().mY);
}

void CHyperlinkWidget::MouseMove(int x, int y) {
    if (!mLabel)
        return;
    mHovering = OnCaption(x, y);
    if (!mHovering)
        SetColorState(color_normal);
    else if (mColorState == color_normal)
        SetColorState(color_over);
    if (mHovering)
        CCursorManager::Instance().SetCursor(1, false);
}

void CHyperlinkWidget::MouseDrag(int x, int y) {
    if (!mLabel)
        return;
    // The colour shows where a release would land; the state waits for it.
    if (mColorState == color_pressed) {
        mHovering = OnCaption(x, y);
        ShowColor(mHovering ? color_pressed : color_over);
    } else {
        ShowColor(color_normal);
    }
}

bool CHyperlinkWidget::MouseDown(int x, int y, int /*button*/, int /*mods*/) {
    if (OnCaption(x, y)) {
        mHovering = true;
        SetColorState(color_pressed);
    }
    return false;
}

void CHyperlinkWidget::MouseUp(int x, int y, int /*button*/) {
    const int before = mColorState;
    mHovering = false;
    if (!OnCaption(x, y)) {
        mColorState = color_normal;
        ShowColor(color_normal);
        return;
    }
    SetColorState(color_over);
    if (before == color_pressed)
        if (CWidgetComposition* parent = GetParent())
            parent->OnAction("pressed", this);
}

void CHyperlinkWidget::LoadTemplate(const CLoader::CTemplate& t) {
    if (mLabel) {
        RemoveWidget(mLabel.get());
        mLabel.reset();
    }
    std::string font, text;
    t.GetAttribute("font", font);
    t.GetAttribute("text", text);
    mLabel = boost::make_shared<CLabelWidget>(CFont(font), text, kCaptionFlags, "", 0);
    mLabel->SetJustification(-1);
    AddWidget(mLabel);

    const char* const colorNames[] = {"color_normal", "color_over", "color_pressed"};
    for (unsigned i = 0; i < 3; ++i) {
        Sexy::Color color = kWhite;
        t.GetAttribute(colorNames[i], color);
        SetColor(i, color);
    }
    mJustification = -1;
    t.GetJustificationAttribute("justification", mJustification);
    PlaceLabel();
    Resize(0, 0);
    CWidgetComposition::LoadTemplate(t);
    SetColorState(color_normal);
}

}  // namespace kv::gui
