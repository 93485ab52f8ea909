#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CLabelWidget.h"

#include <algorithm>

#include "platform/Font.h"
#include "platform/Graphics.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CLabelWidget)

namespace kv::gui {

namespace {

bool gShowRect = false;

const Sexy::Color kWhite(255, 255, 255, 255);

struct FlagAttribute {
    const char* name;
    int flag;
};
const FlagAttribute kFlagAttributes[] = {
    {"wrap_text", CLabelWidget::wrap_text},
    {"fit_size", CLabelWidget::fit_size},
    {"single_line", CLabelWidget::single_line},
};

}  // namespace

void CLabelWidget::SetShowRect(bool show) { gShowRect = show; }
bool CLabelWidget::GetShowRect() { return gShowRect; }

CLabelWidget::CLabelWidget() : CBaseWidget("", 0) { Disable(true); }

CLabelWidget::CLabelWidget(const CFont& font, const std::string& text, int flags, const std::string& name,
                           int layer)
    : CBaseWidget(name, layer), mFlags(flags), mFont(font) {
    Disable(true);
    SetText(text);
}

CLabelWidget::CLabelWidget(const CLoader::CTemplate* t) : CLabelWidget() {
    if (t)
        LoadTemplate(*t);
}

void CLabelWidget::CutShownText() {
    mShown = mText.GetText();
    if (mFlags & single_line) {
        const std::string::size_type newline = mShown.find('\n');
        if (newline != std::string::npos)
            mShown.erase(newline);
    }
}

void CLabelWidget::SetText(const std::string& text) {
    mText = text;
    mLines.clear();
    const float width = GetRect().mWidth, height = GetRect().mHeight;
    CutShownText();
    if (!(mFlags & wrap_text)) {
        mLines.emplace_back();
        for (char c : mShown) {
            if (c == '\n')
                mLines.emplace_back();
            else
                mLines.back() += c;
        }
    }
    Resize(width, height);
}

void CLabelWidget::Resize(float width, float height) {
    Sexy::Font* font = mFont.GetFont();
    if (font && (mFlags & fit_size)) {
        Sexy::Graphics measure;
        measure.SetFont(font);
        float needed = 0;
        if (mFlags & wrap_text) {
            needed = static_cast<float>(measure.GetWordWrappedHeight(static_cast<int>(width), mShown, -1));
        } else {
            int widest = 0;
            for (const std::string& line : mLines)
                widest = std::max(widest, font->StringWidth(line));
            width = std::max(width, static_cast<float>(widest));
            needed = static_cast<float>(static_cast<int>(mLines.size()) * font->GetLineSpacing());
        }
        height = std::max(height, needed);
    }
    CBaseWidget::Resize(width, height);
}

void CLabelWidget::Draw(Sexy::Graphics* g) {
    Sexy::Font* font = mFont.GetFont();
    if (!font)
        return;
    Sexy::GraphicsState state(g);
    const Sexy::FRect& r = GetRect();
    const int x = static_cast<int>(r.mX), y = static_cast<int>(r.mY);
    const int w = static_cast<int>(r.mWidth), h = static_cast<int>(r.mHeight);
    if (gShowRect) {
        g->SetColor(Sexy::Color(255, 0, 0));
        g->DrawRect(x, y, w, h);
    }
    g->SetColor(mColor);
    g->SetFont(font);
    if (mFlags & wrap_text) {
        g->WriteWordWrapped(Sexy::Rect(x, y, w, h), mShown, -1, mJustification);
        return;
    }
    int anchor = x;
    if (mJustification == 0)
        anchor += w / 2;
    else if (mJustification == 1)
        anchor += w;
    // single_line centres the line box vertically in the label.
    int baseline = (mFlags & single_line) ? font->GetHeight() / 2 + h / 2 + y - font->GetDescent()
                                          : y + font->GetHeight();
    for (const std::string& line : mLines) {
        g->WriteString(line, anchor, baseline, -1, mJustification);
        if (mFlags & underline)
            g->FillRect(anchor, baseline + 3, font->StringWidth(line), 1);
        baseline += font->GetLineSpacing();
    }
}

void CLabelWidget::Update(float /*dt*/) {
    if (!mText.IsChanged())
        return;
    mText.SetChanged(false);
    // From the source text, not the shown one: the "$<number>" references
    // must survive the reload, and an expanded "$" must not be read as one.
    const std::string source = mText.GetSource();
    SetText(source);
}

const std::string& CLabelWidget::GetTypeId() const {
    static const std::string type("CLabelWidget");
    return type;
}

void CLabelWidget::LoadTemplate(const CLoader::CTemplate& t) {
    std::string font;
    t.GetAttribute("font", font);
    mFont.SetFont(font);
    for (const FlagAttribute& f : kFlagAttributes) {
        bool on = false;
        if (t.GetAttribute(f.name, on) && on)
            mFlags |= f.flag;
    }
    mColor = kWhite;
    t.GetAttribute("color", mColor);
    mJustification = -1;
    t.GetJustificationAttribute("justification", mJustification);
    CBaseWidget::LoadTemplate(t);
    std::string text;
    t.GetAttribute("text", text);
    SetText(text);
}

}  // namespace kv::gui
