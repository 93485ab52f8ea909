#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CListWidget.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "framework/gui/CCursorManager.h"
#include "framework/gui/CImage.h"
#include "platform/Font.h"
#include "platform/Graphics.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CListWidget)

namespace kv::gui {

namespace {

const Sexy::Color kBlack(0, 0, 0, 255);
const Sexy::Color kWhite(255, 255, 255, 255);
constexpr int kColorCount = 4;
constexpr int kLineFlags = CLabelWidget::single_line;

}  // namespace

CListWidget::CListWidget(const CLoader::CTemplate* t)
    : CWidgetComposition("", 0), mColors(kColorCount, kBlack) {
    if (t)
        LoadTemplate(*t);
}

CListWidget::CListWidget() = default;

float CListWidget::GetLineHeight() const {
    Sexy::Font* font = mFont.GetFont();
    return font ? static_cast<float>(font->GetLineSpacing()) : 0.0f;
}

float CListWidget::ScrollBarWidth() const { return mScrollBar ? mScrollBar->GetRect().mWidth : 0.0f; }

Sexy::FRect CListWidget::GetTextArea() const {
    const Sexy::FRect& r = GetRect();
    return Sexy::FRect(mInsets.left, mInsets.top, r.mWidth - mInsets.left - mInsets.right - ScrollBarWidth(),
                       r.mHeight - mInsets.top - mInsets.bottom);
}

const Sexy::Color& CListWidget::ColorAt(int index) const {
    return index >= 0 && index < static_cast<int>(mColors.size()) ? mColors[static_cast<size_t>(index)] : kBlack;
}

void CListWidget::RefreshColors() {
    for (int i = 0; i < EnumLines(); ++i)
        mLines[static_cast<size_t>(i)]->SetColor(ColorAt(i == mHoveredLine    ? text_over
                                                         : i == mSelectedLine ? text_selected
                                                                              : text_normal));
}

void CListWidget::LayoutLines() {
    const float width = GetTextArea().mWidth, height = GetLineHeight();
    for (size_t i = 0; i < mLines.size(); ++i) {
        mLines[i]->Resize(width, height);
        mLines[i]->MoveTo(0, static_cast<float>(i) * height);
    }
}

void CListWidget::UpdateScrollBar() {
    if (!mScrollBar) {
        mTextOffset = 0;
        return;
    }
    const float lineHeight = GetLineHeight();
    const Sexy::FRect& r = GetRect();
    const float visible = lineHeight > 0 ? (r.mHeight - mInsets.top - mInsets.bottom) / lineHeight : 0.0f;
    if (lineHeight <= 0 || EnumLines() == 0 || visible > static_cast<float>(EnumLines())) {
        mScrollBar->Disable(true);
        mScrollBar->Hide(true);
        // Everything fits: nothing may stay scrolled out of sight, and a
        // later wheel turn must start from the top.
        mScrollBar->SetValue(0);
        mTextOffset = 0;
        return;
    }
    mScrollBar->Hide(false);
    mScrollBar->Disable(false);
    mScrollBar->SetMaxValue(static_cast<float>(EnumLines()));
    mScrollBar->SetPageSize(static_cast<float>(static_cast<int>(visible)));
    // Fewer lines lower the largest value; the text follows the bar.
    mScrollBar->SetValue(mScrollBar->GetValue());
    mTextOffset = std::max(0.0f, mScrollBar->GetValue() * lineHeight);
}

void CListWidget::ClampIndexes() {
    if (mSelectedLine < -1 || mSelectedLine >= EnumLines())
        mSelectedLine = -1;
    if (mHoveredLine < -1 || mHoveredLine >= EnumLines())
        mHoveredLine = -1;
}

void CListWidget::AddLine(const std::string& text) {
    if (!mFont.GetFont())
        return;
    auto line = boost::make_shared<CLabelWidget>(mFont, text, kLineFlags, "", 0);
    line->SetJustification(mJustification);
    line->Resize(GetTextArea().mWidth, GetLineHeight());
    const float top = mLines.empty() ? 0.0f : mLines.back()->GetRect().mY + mLines.back()->GetRect().mHeight;
    line->MoveTo(0, top);
    line->SetColor(ColorAt(text_normal));
    mLines.push_back(line);
    UpdateScrollBar();
}

std::string CListWidget::GetLine(unsigned index) const {
    if (index >= mLines.size())
        throw std::out_of_range("CListWidget::GetLine: there is no line " + std::to_string(index) + " in a list of " +
                                std::to_string(mLines.size()) + ".");
    return mLines[index]->GetText();
}

void CListWidget::SetLine(unsigned index, const std::string& text) {
    if (index < mLines.size())
        mLines[index]->SetText(text);
}

int CListWidget::FindLine(const std::string& text) const {
    for (size_t i = 0; i < mLines.size(); ++i)
        if (mLines[i]->GetText() == text)
            return static_cast<int>(i);
    return -1;
}

void CListWidget::SelectLine(unsigned index) {
    if (index >= mLines.size())
        return;
    mSelectedLine = static_cast<int32_t>(index);
    RefreshColors();
    if (CWidgetComposition* parent = GetParent())
        parent->OnAction("line_selected", this);
}

void CListWidget::RemoveLine(unsigned index) {
    if (index >= mLines.size())
        return;
    mLines.erase(mLines.begin() + static_cast<std::ptrdiff_t>(index));
    LayoutLines();
    UpdateScrollBar();
    const int count = EnumLines();
    if (mHoveredLine >= count)
        mHoveredLine = -1;
    if (mSelectedLine >= count) {
        if (count == 0)
            mSelectedLine = -1;
        else if (static_cast<int>(index) == mSelectedLine)
            SelectLine(static_cast<unsigned>(count - 1));
        else
            // The selected last line moved up by one: it stays selected.
            mSelectedLine = count - 1;
    }
    RefreshColors();
}

void CListWidget::ClearLines() {
    mLines.clear();
    mSelectedLine = -1;
    mHoveredLine = -1;
    UpdateScrollBar();
}

void CListWidget::SetJustification(int justification) {
    mJustification = justification;
    for (const boost::shared_ptr<CLabelWidget>& line : mLines)
        line->SetJustification(justification);
}

void CListWidget::SetColor(unsigned index, const Sexy::Color& color) {
    if (index > kMaxColorIndex)
        throw std::out_of_range("CListWidget::SetColor: colour index " + std::to_string(index) +
                                " is out of range.");
    if (index >= mColors.size())
        mColors.resize(static_cast<size_t>(index) + 1, kBlack);
    mColors[index] = color;
}

const std::string& CListWidget::GetTypeId() const {
    static const std::string type("CListWidget");
    return type;
}

void CListWidget::Resize(float width, float height) {
    const float scrollWidth = ScrollBarWidth();
    CBaseWidget::Resize(width + scrollWidth, height);
    if (mScrollBar)
        mScrollBar->Resize(scrollWidth, height);
    if (mBackground)
        mBackground->Resize(width, height);
    if (mScrollBar)
        mScrollBar->MoveTo(mBackground ? mBackground->GetRect().mWidth : width, 0);
    LayoutLines();
    UpdateScrollBar();
}

void CListWidget::Draw(Sexy::Graphics* g) {
    CWidgetComposition::Draw(g);
    Sexy::GraphicsState state(g);
    const Sexy::FRect& r = GetRect();
    const Sexy::FRect area = GetTextArea();
    g->ClipRect(static_cast<int>(r.mX + area.mX), static_cast<int>(r.mY + area.mY), static_cast<int>(area.mWidth),
                static_cast<int>(area.mHeight));
    g->Translate(r.mX + mInsets.left, r.mY + mInsets.top - mTextOffset);
    if (mSelectedLine >= 0 && mSelectedLine < EnumLines()) {
        Sexy::GraphicsState fill(g);
        const Sexy::FRect& line = mLines[static_cast<size_t>(mSelectedLine)]->GetRect();
        g->SetColor(ColorAt(selection));
        g->FillRect(static_cast<int>(line.mX), static_cast<int>(line.mY), static_cast<int>(line.mWidth),
                    static_cast<int>(line.mHeight));
    }
    for (const boost::shared_ptr<CLabelWidget>& line : mLines)
        line->Draw(g);
}

bool CListWidget::InTextColumn(int x, int y) const {
    if (!Inside(static_cast<float>(x), static_cast<float>(y)))
        return false;
    return !mScrollBar || static_cast<float>(x) - GetRect().mX < mScrollBar->GetRect().mX;
}

int CListWidget::LineAt(int x, int y) const {
    // Lines sit in the text area's coordinates, shifted up by the scrolling.
    const Sexy::FRect& r = GetRect();
    const float px = static_cast<float>(x) - r.mX - mInsets.left;
    const float py = static_cast<float>(y) - r.mY - mInsets.top + mTextOffset;
    for (size_t i = 0; i < mLines.size(); ++i)
        if (mLines[i]->Inside(px, py))
            return static_cast<int>(i);
    return -1;
}

void CListWidget::TrackHover(int x, int y, bool requestCursor) {
    mHovering = false;
    if (InTextColumn(x, y)) {
        mHoveredLine = LineAt(x, y);
        mHovering = mHoveredLine != -1;
        if (mHovering && requestCursor)
            CCursorManager::Instance().SetCursor(1, false);
    } else {
        mHoveredLine = -1;
    }
    RefreshColors();
}

void CListWidget::MouseMove(int x, int y) {
    CWidgetComposition::MouseMove(x, y);
    TrackHover(x, y, true);
}

void CListWidget::MouseDrag(int x, int y) { CWidgetComposition::MouseDrag(x, y); }

bool CListWidget::MouseDown(int x, int y, int button, int mods) {
    if (CWidgetComposition::MouseDown(x, y, button, mods))
        return true;
    mHovering = false;
    if (InTextColumn(x, y)) {
        const int line = LineAt(x, y);
        if (line >= 0)
            SelectLine(static_cast<unsigned>(line));
    } else {
        mHoveredLine = -1;
    }
    RefreshColors();
    // A click on the list never stops the parent's dispatch.
    return false;
}

void CListWidget::MouseUp(int x, int y, int button) {
    CWidgetComposition::MouseUp(x, y, button);
    TrackHover(x, y, false);
}

void CListWidget::MouseWheel(int delta) {
    CWidgetComposition::MouseWheel(delta);
    // A hidden bar keeps whatever range it had last; everything fits then.
    if (!mScrollBar || !mScrollBar->IsVisible() || !mScrollBar->IsEnabled())
        return;
    const CIntVector pointer = CCursorManager::Instance().GetMousePosition();
    const Sexy::SexyVector2 origin = GetAbsPos();
    const float px = static_cast<float>(pointer.x) - origin.x, py = static_cast<float>(pointer.y) - origin.y;
    if (px >= 0 && py >= 0 && px < GetRect().mWidth - ScrollBarWidth() && py < GetRect().mHeight)
        mScrollBar->SetValue(mScrollBar->GetValue() - static_cast<float>(delta));
}

void CListWidget::OnAction(const std::string& action, CBaseWidget* source) {
    if (action != "value_changed" || !mScrollBar || source != mScrollBar.get() || !mFont.GetFont())
        return;
    mTextOffset = std::max(0.0f, mScrollBar->GetValue() * GetLineHeight());
}

void CListWidget::RemoveParts() {
    if (mScrollBar)
        RemoveWidget(mScrollBar.get());
    if (mBackground)
        RemoveWidget(mBackground.get());
}

void CListWidget::LoadTemplate(const CLoader::CTemplate& t) {
    RemoveParts();

    std::string font;
    t.GetAttribute("font", font);
    mFont.SetFont(font);
    t.GetAttribute("insets", mInsets);

    if (mColors.size() < static_cast<size_t>(kColorCount))
        mColors.resize(kColorCount, kBlack);
    const char* const colorNames[kColorCount] = {"color_text_normal", "color_text_selected", "color_text_over",
                                                 "color_selection"};
    for (int i = 0; i < kColorCount; ++i) {
        Sexy::Color color = kWhite;
        t.GetAttribute(colorNames[i], color);
        mColors[static_cast<size_t>(i)] = color;
    }

    std::string back;
    t.GetAttribute("back", back);
    mBackground = boost::make_shared<CImageWidget>(back, "", 0);
    mBackground->GetImage().AddFlags(CImage::box_image);

    std::string scrollBack, scrollThumb, scrollTop, scrollBottom;
    t.GetAttribute("scroll_back", scrollBack);
    t.GetAttribute("scroll_thumb", scrollThumb);
    t.GetAttribute("scroll_top_button", scrollTop);
    t.GetAttribute("scroll_bottom_button", scrollBottom);
    mScrollBar = boost::make_shared<CScrollWidget>(CImage(scrollBack), CImage(scrollThumb), CImage(scrollTop),
                                                   CImage(scrollBottom), "", 0);

    int justification = -1;
    t.GetJustificationAttribute("justification", justification);
    SetJustification(justification);

    std::string lines;
    if (t.GetAttribute("lines", lines)) {
        // Every blank separates two lines.
        size_t from = 0;
        for (size_t blank; (blank = lines.find(' ', from)) != std::string::npos; from = blank + 1)
            AddLine(lines.substr(from, blank - from));
        AddLine(lines.substr(from));
    }

    AddWidget(mBackground);
    AddWidget(mScrollBar);
    mScrollBar->Hide(true);
    mScrollBar->Disable(true);
    const Sexy::FRect& picture = mBackground->GetRect();
    Resize(picture.mWidth, picture.mHeight);

    CWidgetComposition::LoadTemplate(t);
}

}  // namespace kv::gui
