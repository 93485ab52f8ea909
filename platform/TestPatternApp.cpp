#include "platform/TestPatternApp.h"

#include "platform/Color.h"
#include "platform/Graphics.h"
#include "platform/Widget.h"
#include "platform/WidgetManager.h"

namespace platform {

namespace {

const uint32_t kBars[8] = {0xFFFFFFFFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFF00FF00u,
                           0xFFFF00FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFF000000u};
const int kRampSteps = 16;

}  // namespace

// Draws the pattern over the whole manager, with the same rectangles that
// PatternPixel describes.
class TestPatternWidget : public Sexy::Widget {
public:
    void Draw(Sexy::Graphics* g) override {
        for (int y = 0; y < mHeight;) {
            int rowEnd = y + 1;
            while (rowEnd < mHeight && SameRow(y, rowEnd)) ++rowEnd;
            for (int x = 0; x < mWidth;) {
                const uint32_t c = TestPatternApp::PatternPixel(x, y, mWidth, mHeight);
                int end = x + 1;
                while (end < mWidth && TestPatternApp::PatternPixel(end, y, mWidth, mHeight) == c) ++end;
                g->SetColor(Sexy::Color::FromARGB(c));
                g->FillRect(x, y, end - x, rowEnd - y);
                x = end;
            }
            y = rowEnd;
        }
    }

private:
    bool SameRow(int a, int b) const { return (a * 6 < mHeight * 5) == (b * 6 < mHeight * 5); }
};

TestPatternApp::TestPatternApp() {
    mProdName = "Pyx";
    mCompanyName = "Briarwick Interactive";
    mTitle = "Pyx test pattern";
    mRegKey = "Briarwick Interactive\\Pyx";
    mIsWindowed = true;
}

TestPatternApp::~TestPatternApp() {
    if (mPattern && mWidgetManager) mWidgetManager->RemoveWidget(mPattern.get());
}

uint32_t TestPatternApp::PatternPixel(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return 0xFF000000u;
    if (y * 6 < height * 5) return kBars[x * 8 / width];
    const uint32_t level = static_cast<uint32_t>(x * kRampSteps / width) * 255 / (kRampSteps - 1);
    return 0xFF000000u | level << 16 | level << 8 | level;
}

void TestPatternApp::OnInit() {
    mPattern = std::make_unique<TestPatternWidget>();
    mPattern->Resize(0, 0, mWidgetManager->mWidth, mWidgetManager->mHeight);
    mWidgetManager->AddWidget(mPattern.get());
    mWidgetManager->SetFocus(mPattern.get());
}

}  // namespace platform
