// The text members of Sexy::Graphics: writing, word wrapping and measuring.
#include "platform/Graphics.h"

#include "platform/Font.h"
#include "platform/GraphicsRecorder.h"
#include "platform/TextLayout.h"

namespace Sexy {

namespace {

bool IsControl(char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

}  // namespace

void Graphics::SetFont(Font* font) { mState.mFont = font; }

Font* Graphics::GetFont() const { return mState.mFont; }

int Graphics::WriteString(const std::string& text, int x, int y, int width, int justification) {
    if (mRecorder)
        mRecorder->WriteString(*this, text, x, y, width, justification);
    Font* font = mState.mFont;
    if (!font)
        return 0;
    const int textWidth = font->StringWidth(text);
    int penX = x;
    if (width < 0) {
        // Centred on the anchor, or ending one pixel before it.
        if (justification == 0)
            penX = x - textWidth / 2;
        else if (justification == 1)
            penX = x - textWidth;
    } else {
        if (justification == 0)
            penX = x + (width - textWidth) / 2;
        else if (justification == 1)
            penX = x + width - textWidth;
    }
    if (!mDestImage)
        return textWidth;

    // The pen follows the same kerned advances that StringWidth adds up, so
    // the ink ends where the measure says.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int advance = font->CharWidth(c);
        if (i > 0)
            penX += font->CharWidthKern(c, text[i - 1]) - advance;
        if (!IsControl(c)) {
            if (const FontGlyph* glyph = font->GetGlyph(c))
                FillCoverage(glyph->mCoverage, glyph->mPitch, glyph->mWidth, glyph->mHeight,
                             penX + glyph->mOffsetX, y + glyph->mOffsetY);
        }
        penX += advance;
    }
    return textWidth;
}

int Graphics::WriteWordWrapped(const Rect& rect, const std::string& text, int lineSpacing,
                               int justification) {
    if (mRecorder)
        mRecorder->WriteWordWrapped(*this, rect, text, lineSpacing, justification);
    Font* font = mState.mFont;
    if (!font)
        return 0;
    // One call, one record: the lines it writes are not logged again.
    struct Silence {
        GraphicsRecorder*& mSlot;
        GraphicsRecorder* mSaved;
        ~Silence() { mSlot = mSaved; }
    } silence{mRecorder, mRecorder};
    mRecorder = nullptr;
    const std::vector<std::string> lines = platform::WrapText(*font, text, rect.mWidth);
    const int spacing = lineSpacing < 0 ? font->GetLineSpacing() : lineSpacing;
    int baseline = rect.mY + font->GetAscent();
    for (const std::string& line : lines) {
        WriteString(line, rect.mX, baseline, rect.mWidth, justification);
        baseline += spacing;
    }
    return platform::WrappedHeight(*font, lines.size(), lineSpacing);
}

int Graphics::GetWordWrappedHeight(int width, const std::string& text, int lineSpacing) {
    Font* font = mState.mFont;
    if (!font)
        return 0;
    return platform::WrappedHeight(*font, platform::WrapText(*font, text, width).size(), lineSpacing);
}

}  // namespace Sexy
