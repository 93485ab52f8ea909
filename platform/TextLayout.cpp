#include "platform/TextLayout.h"

#include "platform/Font.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Builds the lines of one paragraph, keeping the width of the current line
// as the sum of kerned advances, exactly as Font::StringWidth counts it.
class LineBuilder {
public:
    LineBuilder(Sexy::Font& font, int width, std::vector<std::string>& out)
        : mFont(font), mWidth(width), mOut(out) {}

    void Paragraph(const std::string& p) {
        const size_t before = mOut.size();
        bool paragraphStart = true;
        size_t pos = 0;
        while (pos < p.size()) {
            size_t b = pos;
            while (pos < p.size() && IsBlank(p[pos]))
                ++pos;
            size_t w = pos;
            while (pos < p.size() && !IsBlank(p[pos]))
                ++pos;
            if (w == pos)
                break;  // blanks that end the paragraph show nothing
            const std::string blanks = p.substr(b, w - b), word = p.substr(w, pos - w);
            if (!mLine.empty()) {
                const std::string piece = blanks + word;
                if (mLineWidth + Measure(piece) <= mWidth) {
                    for (char c : piece)
                        Append(c);
                    continue;
                }
                Emit();  // the blanks before the word stay behind at the break
                Place(word);
            } else {
                // Blanks that open a paragraph are indentation and stay.
                Place(paragraphStart ? blanks + word : word);
            }
            paragraphStart = false;
        }
        if (!mLine.empty() || mOut.size() == before)
            Emit();
    }

private:
    int Advance(char c) const {
        return mLine.empty() ? mFont.CharWidth(c) : mFont.CharWidthKern(c, mLine.back());
    }

    int Measure(const std::string& s) const {
        int total = 0;
        bool first = mLine.empty();
        char prev = first ? 0 : mLine.back();
        for (char c : s) {
            total += first ? mFont.CharWidth(c) : mFont.CharWidthKern(c, prev);
            first = false;
            prev = c;
        }
        return total;
    }

    void Append(char c) {
        mLineWidth += Advance(c);
        mLine += c;
    }

    // Puts s on the current line, breaking before any character that would
    // overflow; a line always takes at least its first character.
    void Place(const std::string& s) {
        bool broke = false;
        for (char c : s) {
            if (mLine.empty() && broke && IsBlank(c))
                continue;
            if (!mLine.empty() && mLineWidth + Advance(c) > mWidth) {
                Emit();
                broke = true;
                if (IsBlank(c))
                    continue;
            }
            Append(c);
        }
    }

    void Emit() {
        while (!mLine.empty() && IsBlank(mLine.back()))
            mLine.pop_back();
        mOut.push_back(mLine);
        mLine.clear();
        mLineWidth = 0;
    }

    Sexy::Font& mFont;
    const int mWidth;
    std::vector<std::string>& mOut;
    std::string mLine;
    int mLineWidth = 0;
};

}  // namespace

std::vector<std::string> WrapText(Sexy::Font& font, const std::string& text, int width) {
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    LineBuilder builder(font, width, lines);
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        builder.Paragraph(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

int WrappedHeight(Sexy::Font& font, size_t lineCount, int lineSpacing) {
    if (lineCount == 0)
        return 0;
    const int spacing = lineSpacing < 0 ? font.GetLineSpacing() : lineSpacing;
    return static_cast<int>(lineCount - 1) * spacing + font.GetHeight();
}

}  // namespace platform
