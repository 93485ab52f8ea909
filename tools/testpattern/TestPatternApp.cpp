#include "tools/testpattern/TestPatternApp.h"

#include <cmath>

#include "platform/Color.h"
#include "platform/FileAccess.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/ResourceManager.h"
#include "platform/Transform2D.h"
#include "platform/Widget.h"
#include "platform/WidgetManager.h"

namespace platform {

namespace {

const uint32_t kBars[8] = {0xFFFFFFFFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFF00FF00u,
                           0xFFFF00FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFF000000u};
const int kRampSteps = 16;
const int kColumns = 5;
const double kPi = 3.14159265358979323846;

const char* const kFormNames[] = {
    "plain", "float", "stretched", "mirrored", "box",
    "cel", "animated", "rotated", "rotated about a point", "transform",
    "colourised", "additive", "fills", "outlines", "lines",
    "text left", "text centre", "text right", "word wrap", "loading image",
};
static_assert(sizeof(kFormNames) / sizeof(kFormNames[0]) ==
                  static_cast<size_t>(TestPatternApp::DrawForm::Count),
              "one name per form");

}  // namespace

// What the data pattern draws with, looked up once after loading. The
// resource manager owns them.
struct TestPatternArt {
    Sexy::Image* mLoadingBack = nullptr;
    Sexy::Image* mTile = nullptr;
    Sexy::Image* mBox = nullptr;
    Sexy::Image* mSpark = nullptr;
    Sexy::Image* mGlow = nullptr;
    Sexy::Font* mLoadingFont = nullptr;
    Sexy::Font* mLabelFont = nullptr;
    Sexy::Font* mTextFont = nullptr;
    Sexy::Font* mTitleFont = nullptr;

    bool Complete() const {
        return mLoadingBack && mTile && mBox && mSpark && mGlow && mLoadingFont && mLabelFont &&
               mTextFont && mTitleFont;
    }
};

// Draws the bar pattern over the whole manager, with the same rectangles that
// PatternPixel describes, or with art the data pattern.
class TestPatternWidget : public Sexy::Widget {
public:
    explicit TestPatternWidget(const TestPatternArt* art = nullptr) : mArt(art) {}

    void Update() override {
        Sexy::Widget::Update();
        ++mTicks;
    }

    void Draw(Sexy::Graphics* g) override {
        if (mArt) DrawData(g);
        else DrawBars(g);
    }

private:
    using Form = TestPatternApp::DrawForm;

    void DrawBars(Sexy::Graphics* g) {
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

    bool SameRow(int a, int b) const { return (a * 6 < mHeight * 5) == (b * 6 < mHeight * 5); }

    void DrawData(Sexy::Graphics* g) {
        g->SetColor(Sexy::Color::FromARGB(TestPatternApp::kDataBackground));
        g->FillRect(0, 0, mWidth, mHeight);
        for (int i = 0; i < static_cast<int>(Form::Count); ++i) {
            const Form form = static_cast<Form>(i);
            const Sexy::Rect cell = TestPatternApp::FormCell(form);
            Sexy::GraphicsState keep(g);
            // Each form starts from a plain state and stays inside its cell.
            g->ClipRect(cell);
            g->Translate(static_cast<float>(cell.mX), static_cast<float>(cell.mY));
            {
                Sexy::GraphicsState form_state(g);
                g->SetColor(Sexy::Color::White);
                DrawForm(g, form);
            }
            g->SetFont(mArt->mLabelFont);
            g->SetColor(Sexy::Color(160, 168, 176));
            g->WriteString(TestPatternApp::FormName(form), 0, cell.mHeight - 6, cell.mWidth, 0);
        }
    }

    void DrawForm(Sexy::Graphics* g, Form form) {
        const TestPatternArt& a = *mArt;
        switch (form) {
        case Form::Plain:
            g->DrawImage(a.mTile, 8, 8);
            g->DrawImage(a.mTile, 88, 40, Sexy::Rect(32, 0, 32, 64));  // a part: the right half
            break;
        case Form::Float:
            g->DrawImageF(a.mTile, 8.4f, 8.6f);  // lands on (8, 9)
            g->DrawImageF(a.mTile, 88.5f, 40.49f, Sexy::Rect(0, 32, 64, 32));
            break;
        case Form::Stretched:
            g->DrawImage(a.mTile, Sexy::Rect(8, 8, 144, 112), Sexy::Rect(0, 0, 64, 64));
            break;
        case Form::Mirrored:
            g->DrawImageMirror(a.mTile, 8, 8);
            g->DrawImageMirror(a.mTile, Sexy::Rect(80, 40, 72, 80), Sexy::Rect(0, 0, 64, 64));
            break;
        case Form::Box:
            g->DrawImageBox(Sexy::Rect(8, 8, 144, 112), a.mBox);
            break;
        case Form::Cel:
            g->DrawImageCel(a.mSpark, 8, 8, 3);
            g->DrawImageCel(a.mSpark, Sexy::Rect(48, 8, 96, 96), 5);
            break;
        case Form::Animated: {
            const Sexy::AnimInfo* anim = a.mSpark->GetAnimInfo();
            const int cel = anim ? anim->GetCel(mTicks * 10) : 0;
            g->DrawImageCel(a.mSpark, Sexy::Rect(16, 8, 112, 112), cel);
            break;
        }
        case Form::RotatedCentre:
            g->DrawImageRotated(a.mTile, 48, 28, kPi / 2);  // a quarter turn about its centre
            break;
        case Form::RotatedPoint:
            g->DrawImageRotated(a.mTile, 80, 76, kPi, 0, 0);  // a half turn about its top left
            break;
        case Form::Transformed: {
            Sexy::Transform2D t;
            t.Scale(2.0, 0.75).RotateRad(0.25);
            g->DrawImageTransform(a.mTile, t, 80, 64);
            break;
        }
        case Form::Colourised:
            g->SetColorizeImages(true);
            g->SetColor(Sexy::Color(255, 128, 0));
            g->DrawImage(a.mTile, 8, 8);
            g->SetColor(Sexy::Color(255, 255, 255, 128));
            g->DrawImage(a.mTile, 88, 56);
            break;
        case Form::Additive:
            g->SetColor(Sexy::Color(0, 0, 128));
            g->FillRect(8, 8, 144, 112);
            g->SetDrawMode(Sexy::Graphics::DRAWMODE_ADDITIVE);
            g->DrawImage(a.mTile, 16, 16);
            g->DrawImage(a.mGlow, 88, 40);
            break;
        case Form::Fills:
            g->SetColor(Sexy::Color(255, 128, 0));
            g->FillRect(8, 8, 96, 80);
            g->SetColor(Sexy::Color(255, 255, 255, 128));
            g->FillRect(56, 48, 96, 72);
            break;
        case Form::Outlines:
            g->SetColor(Sexy::Color(0, 255, 255));
            g->DrawRect(8, 8, 100, 60);
            g->SetColor(Sexy::Color(255, 0, 255));
            g->DrawRect(24, 80, 120, 40);
            break;
        case Form::Lines:
            g->DrawLine(8, 10, 151, 10);
            g->DrawLine(150, 20, 150, 120);
            g->SetColor(Sexy::Color(0, 255, 0));
            g->DrawLine(8, 20, 108, 120);
            break;
        case Form::TextLeft:
        case Form::TextCentre:
        case Form::TextRight: {
            const int justification = form == Form::TextLeft ? -1 : form == Form::TextCentre ? 0 : 1;
            const char* word = form == Form::TextLeft ? "Left" : form == Form::TextCentre ? "Centre" : "Right";
            g->SetFont(a.mTextFont);
            g->WriteString(word, 8, 40, 144, justification);
            g->SetFont(a.mTitleFont);
            g->SetColor(Sexy::Color(255, 224, 96));
            g->WriteString("Bold", 8, 90, 144, justification);
            break;
        }
        case Form::WordWrap:
            g->SetFont(a.mTextFont);
            g->WriteWordWrapped(Sexy::Rect(8, 8, 144, 120),
                                "Word wrap breaks this sentence over several lines inside its box.");
            break;
        case Form::Loading:
            g->DrawImage(a.mLoadingBack, Sexy::Rect(8, 8, 144, 112),
                         Sexy::Rect(0, 0, a.mLoadingBack->GetWidth(), a.mLoadingBack->GetHeight()));
            g->SetFont(a.mLoadingFont);
            g->WriteString("Loading", 8, 72, 144, 0);
            break;
        case Form::Count:
            break;
        }
    }

    const TestPatternArt* mArt;
    int mTicks = 0;
};

TestPatternApp::TestPatternApp() {
    mProdName = "Pyx";
    mCompanyName = "Briarwick Interactive";
    mTitle = "Pyx test pattern";
    mRegKey = "Briarwick Interactive\\Pyx";
    mIsWindowed = true;
}

TestPatternApp::~TestPatternApp() {
    StopLoadingThread();
    if (mPattern && mWidgetManager) mWidgetManager->RemoveWidget(mPattern.get());
}

uint32_t TestPatternApp::PatternPixel(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return 0xFF000000u;
    if (y * 6 < height * 5) return kBars[x * 8 / width];
    const uint32_t level = static_cast<uint32_t>(x * kRampSteps / width) * 255 / (kRampSteps - 1);
    return 0xFF000000u | level << 16 | level << 8 | level;
}

Sexy::Rect TestPatternApp::FormCell(DrawForm form) {
    const int i = static_cast<int>(form);
    return Sexy::Rect((i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight, kCellWidth, kCellHeight);
}

const char* TestPatternApp::FormName(DrawForm form) {
    const int i = static_cast<int>(form);
    return i >= 0 && i < static_cast<int>(DrawForm::Count) ? kFormNames[i] : "";
}

bool TestPatternApp::LoadData() {
    Sexy::ResourceManager& res = *mResourceManager;
    if (!res.ParseResourcesFile(kManifest) || !res.LoadResources(kInitGroup) ||
        !res.LoadResources(kPatternGroup)) {
        ShowResourceError(false);
        return false;
    }
    mArt = std::make_unique<TestPatternArt>();
    mArt->mLoadingBack = res.GetImage("IMAGE_LOADING_BACK");
    mArt->mTile = res.GetImage("IMAGE_TILE");
    mArt->mBox = res.GetImage("IMAGE_BOX");
    mArt->mSpark = res.GetImage("IMAGE_SPARK");
    mArt->mGlow = res.GetImage("IMAGE_GLOW");
    mArt->mLoadingFont = res.GetFont("FONT_LOADING");
    mArt->mLabelFont = res.GetFont("FONT_LABEL");
    mArt->mTextFont = res.GetFont("FONT_TEXT");
    mArt->mTitleFont = res.GetFont("FONT_TITLE");
    if (!mArt->Complete()) {
        MsgBox(std::string(kManifest) + ": the test pattern's groups lack one of its images or fonts",
               "Resource Error");
        mArt.reset();
        return false;
    }
    return true;
}

void TestPatternApp::OnInit() {
    mShowsData = FileExists(kManifest) && LoadData();
    mPattern = std::make_unique<TestPatternWidget>(mShowsData ? mArt.get() : nullptr);
    mPattern->Resize(0, 0, mWidgetManager->mWidth, mWidgetManager->mHeight);
    mWidgetManager->AddWidget(mPattern.get());
    mWidgetManager->SetFocus(mPattern.get());
}

}  // namespace platform
