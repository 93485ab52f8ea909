#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CEditWidget.h"

#include <boost/make_shared.hpp>

#include <algorithm>

#include "framework/gui/CCursorManager.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/KeyCodes.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CEditWidget)

namespace kv::gui {

namespace {

constexpr float kBlinkPeriod = 700.0f;
constexpr int kCaretShown = 350;
constexpr int kCaretWidth = 2;

const Sexy::Color kDefaultColors[] = {
    Sexy::Color(255, 255, 255),  // color_text
    Sexy::Color(64, 64, 64),     // color_selected_text
    Sexy::Color(192, 192, 192),  // color_selection
};

// The "C" locale's classes, by unsigned byte, whatever locale the process has.
bool IsPrintable(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 33 && u <= 126;
}

bool IsPunctuation(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool alnum = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    return IsPrintable(c) && !alnum;
}

bool IsWordBreak(char c) { return c == ' ' || IsPunctuation(c); }

}  // namespace

CEditWidget::CEditWidget(const std::string& text, const CImage& back, const CFont& font,
                         const CInsets<float>& insets, const std::string& name, int layer)
    : CWidgetComposition(name, layer), mText(text), mFont(font), mInsets(insets) {
    SetBack(back);
    ResetColors();
    const Sexy::FRect& picture = mBack->GetRect();
    Sexy::Font* f = mFont.GetFont();
    const float height = f ? static_cast<float>(f->GetDescent() + f->GetHeight()) : picture.mHeight;
    const float width = picture.mWidth;
    CBaseWidget::Resize(width, height);
    mBack->Resize(width, height);
    LayoutText();
}

CEditWidget::CEditWidget(const CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    if (t)
        LoadTemplate(*t);
    LayoutText();
}

CEditWidget::CEditWidget() = default;

void CEditWidget::SetBack(const CImage& picture) {
    if (mBack)
        RemoveWidget(mBack.get());
    mBack = boost::make_shared<CImageWidget>(picture, "", 0);
    mBack->GetImage().AddFlags(CImage::box_image);
    AddWidget(mBack);
}

void CEditWidget::ResetColors() {
    for (int i = color_text; i <= color_selection; ++i)
        mColors[i] = kDefaultColors[i];
}

int CEditWidget::ClampToText(int position) const { return std::clamp(position, 0, Length()); }

void CEditWidget::ClampIndexes() {
    mCaret = ClampToText(mCaret);
    mSelectionStart = ClampToText(mSelectionStart);
    mSelectionEnd = ClampToText(mSelectionEnd);
    if (mSelectionStart > mSelectionEnd)
        std::swap(mSelectionStart, mSelectionEnd);
}

void CEditWidget::Activate(bool active) {
    if (mForceActive)
        return;
    if (active != mActive)
        if (CWidgetComposition* parent = GetParent())
            parent->OnAction("activated", this);
    mActive = active;
    if (!active) {
        mSelecting = false;
        SelectText(mCaret, mCaret);
    }
}

void CEditWidget::SetText(const std::string& text) {
    mText = text;
    // A shorter text would otherwise leave the caret or the selection past
    // its end, where the next key or draw reads bytes that are gone.
    ClampIndexes();
    TextChanged();
}

void CEditWidget::SelectText(int a, int b) {
    a = ClampToText(a);
    b = ClampToText(b);
    if (a > b)
        std::swap(a, b);
    mSelectionStart = a;
    mSelectionEnd = b;
    if (mCaret != a && mCaret != b)
        mCaret = b;
}

void CEditWidget::SetCaret(int position) {
    mCaret = ClampToText(position);
    mCaretTime = 0;
}

void CEditWidget::SetJustification(int justification) {
    mJustification = justification;
    LayoutText();
}

void CEditWidget::SetColor(int index, const Sexy::Color& color) { mColors[index] = color; }

const Sexy::Color& CEditWidget::GetColor(int index) { return mColors[index]; }

void CEditWidget::TextChanged() {
    // Erasing leaves an empty selection where it was, which may now lie past
    // the end; the indexes stay within the text whatever happened.
    ClampIndexes();
    if (CWidgetComposition* parent = GetParent())
        parent->OnAction("text_changed", this);
    LayoutText();
}

void CEditWidget::LayoutText() {
    Sexy::Font* font = mFont.GetFont();
    if (!font)
        return;
    const Sexy::FRect& r = GetRect();
    const float textWidth = static_cast<float>(font->StringWidth(mText));
    switch (mJustification) {
        case -1:
            mTextPosition.x = static_cast<int>(mInsets.left);
            break;
        case 0:
            mTextPosition.x =
                static_cast<int>((r.mWidth - mInsets.right - mInsets.left - textWidth) * 0.5f + mInsets.left);
            break;
        case 1:
            // Right-aligned text ends 2 pixels inside the right inset.
            mTextPosition.x = static_cast<int>(r.mWidth - mInsets.right - textWidth - 2);
            break;
        default:
            break;
    }
    mTextPosition.y = static_cast<int>(r.mHeight - mInsets.bottom - static_cast<float>(font->GetDescent()));
}

int CEditWidget::TextWidth(int count) const {
    Sexy::Font* font = mFont.GetFont();
    if (!font || count <= 0)
        return 0;
    return font->StringWidth(mText.substr(0, static_cast<size_t>(std::min(count, Length()))));
}

int CEditWidget::HitTest(int x) const {
    const int d = x - (static_cast<int>(GetRect().mX) + mTextPosition.x);
    if (d <= 0)
        return 0;
    int result = 0;
    int before = 0;
    for (int i = 0; i < Length(); ++i) {
        const int after = TextWidth(i + 1);
        if (d >= (before + after) / 2 + 5)
            result = i + 1;
        before = after;
    }
    return result;
}

void CEditWidget::Resize(float width, float height) {
    CBaseWidget::Resize(width, height);
    if (mBack)
        mBack->Resize(width, height);
    LayoutText();
}

void CEditWidget::Update(float dt) {
    CWidgetComposition::Update(dt);
    if (!mActive)
        return;
    mCaretTime += dt;
    if (mCaretTime > kBlinkPeriod)
        mCaretTime = static_cast<float>(static_cast<int>(mCaretTime) % static_cast<int>(kBlinkPeriod));
}

const std::string& CEditWidget::GetTypeId() const {
    static const std::string type("CEditWidget");
    return type;
}

void CEditWidget::EraseSelection() {
    if (mCaret == mSelectionEnd)
        SetCaret(mSelectionStart);
    mText.erase(static_cast<size_t>(mSelectionStart), static_cast<size_t>(mSelectionEnd - mSelectionStart));
}

void CEditWidget::KeyChar(char ch, int /*mods*/) {
    if (!mActive || !(IsPrintable(ch) || ch == ' '))
        return;
    ClampIndexes();
    const bool erased = HasSelection();
    if (erased)
        EraseSelection();
    if (mMaxChars != 0 && static_cast<uint32_t>(mText.size()) >= mMaxChars) {
        // Only a text already over the limit gets here after an erasure; the
        // field still shows and reports what it removed.
        if (erased) {
            SelectText(mCaret, mCaret);
            TextChanged();
        }
        return;
    }
    mText.insert(static_cast<size_t>(mCaret), 1, ch);
    mCaret = ClampToText(mCaret + 1);
    mCaretTime = 0;
    SelectText(mCaret, mCaret);
    TextChanged();
}

void CEditWidget::Extend(int oldCaret, int oldStart, bool shift) {
    if (!shift)
        SelectText(mCaret, mCaret);
    else if (oldCaret == oldStart)
        SelectText(mCaret, mSelectionEnd);
    else
        SelectText(mSelectionStart, mCaret);
}

void CEditWidget::KeyDown(int key, int mods) {
    if (!mActive)
        return;
    ClampIndexes();
    const bool shift = (mods & Sexy::KEYMOD_SHIFT) != 0;
    const bool ctrl = (mods & Sexy::KEYMOD_CONTROL) != 0;
    switch (key) {
        case Sexy::KEYCODE_LEFT:
        case Sexy::KEYCODE_RIGHT: {
            if (!HasSelection())
                mSelectionStart = mSelectionEnd = mCaret;
            const int oldCaret = mCaret, oldStart = mSelectionStart;
            mCaret = ClampToText(mCaret + (key == Sexy::KEYCODE_LEFT ? -1 : 1));
            mCaretTime = 0;
            Extend(oldCaret, oldStart, shift);
            break;
        }
        case Sexy::KEYCODE_HOME:
        case Sexy::KEYCODE_END: {
            const int oldCaret = mCaret, oldStart = mSelectionStart;
            mCaret = key == Sexy::KEYCODE_HOME ? 0 : Length();
            mCaretTime = 0;
            Extend(oldCaret, oldStart, shift);
            break;
        }
        case Sexy::KEYCODE_BACK:
        case Sexy::KEYCODE_DELETE: {
            if (HasSelection()) {
                EraseSelection();
                SelectText(mCaret, mCaret);
                TextChanged();
                break;
            }
            if (key == Sexy::KEYCODE_BACK) {
                if (mCaret == 0 || mText.empty())
                    break;
                int from = mCaret - 1;
                if (ctrl)
                    while (from > 0 && !IsWordBreak(mText[static_cast<size_t>(from)]))
                        --from;
                mText.erase(static_cast<size_t>(from), static_cast<size_t>(mCaret - from));
                mCaret = from;
            } else {
                if (mCaret >= Length())
                    break;
                int to = mCaret + 1;
                if (ctrl)
                    while (to < Length() && !IsWordBreak(mText[static_cast<size_t>(to)]))
                        ++to;
                mText.erase(static_cast<size_t>(mCaret), static_cast<size_t>(to - mCaret));
            }
            TextChanged();
            break;
        }
        default:
            break;
    }
}

void CEditWidget::MouseMove(int x, int y) {
    mHovering = Inside(static_cast<float>(x), static_cast<float>(y));
    if (mHovering || mSelecting)
        CCursorManager::Instance().SetCursor(3, false);
}

void CEditWidget::MouseDrag(int x, int y) {
    if (!mSelecting || !mActive)
        return;
    ClampIndexes();
    mHovering = Inside(static_cast<float>(x), static_cast<float>(y));
    const int oldCaret = mCaret, oldStart = mSelectionStart;
    mCaret = ClampToText(HitTest(x));
    mCaretTime = 0;
    Extend(oldCaret, oldStart, true);
}

bool CEditWidget::MouseDown(int x, int y, int button, int mods) {
    const bool inside = Inside(static_cast<float>(x), static_cast<float>(y));
    mHovering = inside;
    Activate(inside);
    mSelecting = false;
    if (button != 0 || !mActive || !inside)
        return false;
    ClampIndexes();
    mSelecting = true;
    if (!HasSelection())
        mSelectionStart = mSelectionEnd = mCaret;
    const int oldCaret = mCaret, oldStart = mSelectionStart;
    mCaret = ClampToText(HitTest(x));
    mCaretTime = 0;
    Extend(oldCaret, oldStart, (mods & Sexy::KEYMOD_SHIFT) != 0);
    return false;
}

void CEditWidget::MouseUp(int x, int y, int /*button*/) {
    const bool inside = Inside(static_cast<float>(x), static_cast<float>(y));
    mHovering = inside;
    Activate(inside);
    mSelecting = false;
}

void CEditWidget::Draw(Sexy::Graphics* g) {
    CWidgetComposition::Draw(g);
    Sexy::GraphicsState outer(g);
    const Sexy::FRect& r = GetRect();
    g->Translate(r.mX, r.mY);
    Sexy::Font* font = mFont.GetFont();
    if (!font)
        return;
    Sexy::GraphicsState inner(g);
    g->SetFont(font);
    ClampIndexes();

    const float innerHeight = r.mHeight - mInsets.top - mInsets.bottom;
    const int barY = static_cast<int>(mInsets.top + 4);
    const int barHeight = static_cast<int>(mInsets.top + innerHeight - 8);
    const int x = mTextPosition.x, y = mTextPosition.y;
    if (HasSelection() && mActive) {
        const size_t start = static_cast<size_t>(mSelectionStart), end = static_cast<size_t>(mSelectionEnd);
        const std::string before = mText.substr(0, start);
        const std::string selected = mText.substr(start, end - start);
        const std::string after = mText.substr(end);
        const int beforeWidth = font->StringWidth(before), selectedWidth = font->StringWidth(selected);
        int left = beforeWidth + x, width = selectedWidth;
        if (mSelectionStart == mCaret) {
            // Room for the caret.
            left += kCaretWidth;
            width -= kCaretWidth;
        }
        g->SetColor(GetColor(color_selection));
        g->FillRect(left, barY, width, barHeight);
        g->SetColor(GetColor(color_text));
        g->WriteString(before, x, y, -1, -1);
        g->WriteString(after, beforeWidth + selectedWidth + x, y, -1, -1);
        g->SetColor(GetColor(color_selected_text));
        g->WriteString(selected, beforeWidth + x, y, -1, -1);
    } else {
        g->SetColor(GetColor(color_text));
        g->WriteString(mText, x, y, -1, -1);
    }
    if (mActive && static_cast<int>(mCaretTime) < kCaretShown) {
        g->SetColor(GetColor(color_selection));
        g->FillRect(TextWidth(mCaret) + x, barY, kCaretWidth, barHeight);
    }
}

void CEditWidget::LoadTemplate(const CLoader::CTemplate& t) {
    std::string image;
    t.GetAttribute("image", image);
    SetBack(CImage(image));

    t.GetAttribute("insets", mInsets);
    if (t.GetAttribute("text", mText))
        ClampIndexes();
    t.GetAttribute("max_chars", mMaxChars);
    std::string font;
    t.GetAttribute("font", font);
    mFont.SetFont(font);

    const Sexy::FRect& picture = mBack->GetRect();
    Sexy::Font* f = mFont.GetFont();
    Resize(picture.mWidth, f ? static_cast<float>(f->GetDescent() + f->GetHeight()) : picture.mHeight);

    const char* const colorNames[] = {"color_text", "color_selected_text", "color_selection"};
    for (int i = color_text; i <= color_selection; ++i) {
        Sexy::Color color = kDefaultColors[i];
        t.GetAttribute(colorNames[i], color);
        mColors[i] = color;
    }

    t.GetAttribute("active", mActive);
    if (t.GetAttribute("force_active", mForceActive) && mForceActive)
        mActive = true;

    int justification = -1;
    t.GetJustificationAttribute("justification", justification);
    mJustification = justification;
    LayoutText();

    CWidgetComposition::LoadTemplate(t);
}

}  // namespace kv::gui
