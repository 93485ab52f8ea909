#pragma once
#include <string>
#include <vector>

namespace Sexy {
class Font;
}

namespace platform {

// Word wrap shared by the writer and the measure, so that a label sized to
// its text is exactly as large as what is drawn.
//
// The text splits into paragraphs at '\n', each filled greedily with words
// up to width pixels. Blanks at a line break are dropped; blanks that open a
// paragraph stay. A word wider than a line breaks before the character that
// overflows, keeping at least one character per line. An empty paragraph
// gives one empty line, an empty text none.
std::vector<std::string> WrapText(Sexy::Font& font, const std::string& text, int width);

// The height of n lines: (n - 1) * spacing + the font's height, 0 for none.
// A negative spacing means the font's own line spacing.
int WrappedHeight(Sexy::Font& font, size_t lineCount, int lineSpacing);

}  // namespace platform
