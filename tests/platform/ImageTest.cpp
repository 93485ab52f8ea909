#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Graphics.h"
#include "platform/MemoryImage.h"

using namespace Sexy;

namespace {
uint32_t Argb(int r, int g, int b, int a) { return Color(r, g, b, a).ToARGB(); }

std::vector<uint32_t> Pixels(Image& img) {
    return std::vector<uint32_t>(img.GetBits(), img.GetBits() + img.GetWidth() * img.GetHeight());
}

// A sprite with opaque, soft and empty pixels.
std::unique_ptr<MemoryImage> SoftSprite(int w, int h) {
    auto img = std::make_unique<MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->GetBits()[y * w + x] =
                Argb(x * 255 / w, y * 255 / h, (x * y) & 0xFF, (x + y) % 5 == 0 ? 0 : (x * 37 + y * 11) & 0xFF);
    img->GetBits()[0] = Argb(1, 2, 3, 255);
    return img;
}
}  // namespace

TEST(MemoryImageTest, CreateSizesAndPixels) {
    struct Case {
        int w, h;
        bool ok;
        int ew, eh;
    } cases[] = {
        {3, 2, true, 3, 2},         {0, 5, true, 0, 0},          {-3, -3, true, 0, 0},
        {5, -1, true, 0, 0},        {16384, 1, true, 16384, 1},  {16385, 1, false, 0, 0},
        {1, 16385, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        MemoryImage img;
        EXPECT_EQ(img.Create(c.w, c.h), c.ok);
        EXPECT_EQ(img.GetWidth(), c.ew);
        EXPECT_EQ(img.GetHeight(), c.eh);
        if (c.ew > 0) {
            ASSERT_NE(img.GetBits(), nullptr);
            for (uint32_t p : Pixels(img)) ASSERT_EQ(p, 0u);
        }
    }
    MemoryImage img(2, 2);
    img.GetBits()[3] = 0xFFFFFFFFu;
    uint32_t v = img.GetBitsVersion();
    img.Clear();
    EXPECT_EQ(img.GetWidth(), 2);
    EXPECT_EQ(Pixels(img), std::vector<uint32_t>(4, 0u));
    EXPECT_NE(img.GetBitsVersion(), v);
    img.BitsChanged();
    EXPECT_EQ(img.GetBitsVersion(), v + 2);
}

TEST(MemoryImageTest, CelRectsAreClamped) {
    MemoryImage img(100, 30);
    img.mNumCols = 4;
    EXPECT_EQ(img.GetCelWidth(), 25);
    EXPECT_EQ(img.GetCelHeight(), 30);
    EXPECT_EQ(img.GetCelRect(1), Rect(25, 0, 25, 30));
    EXPECT_EQ(img.GetCelRect(-1), Rect(0, 0, 25, 30));
    EXPECT_EQ(img.GetCelRect(7), Rect(75, 0, 25, 30));
    EXPECT_EQ(img.GetAnimInfo(), nullptr);
    img.mNumCols = 0;  // a broken count acts as one column
    EXPECT_EQ(img.GetCelRect(3), Rect(0, 0, 100, 30));
}

TEST(AnimInfoTest, CelTable) {
    AnimInfo loop;
    loop.mAnimType = AnimInfo::AnimType_Loop;
    loop.mFrameDelay = 100;
    loop.Compute(4);
    EXPECT_EQ(loop.mTotalAnimTime, 400);

    AnimInfo once = loop;
    once.mAnimType = AnimInfo::AnimType_Once;

    AnimInfo none = loop;
    none.mAnimType = AnimInfo::AnimType_None;

    AnimInfo perFrame;
    perFrame.mAnimType = AnimInfo::AnimType_Loop;
    perFrame.mPerFrameDelay = {50, 150, 100};
    perFrame.mFrameMap = {2, 0, 1};
    perFrame.Compute(3);
    EXPECT_EQ(perFrame.mTotalAnimTime, 300);

    AnimInfo perFrameOnce = perFrame;
    perFrameOnce.mAnimType = AnimInfo::AnimType_Once;

    AnimInfo mapped;
    mapped.mAnimType = AnimInfo::AnimType_Loop;
    mapped.mFrameDelay = 100;
    mapped.mFrameMap = {3, 3, 1};
    mapped.Compute(4);
    EXPECT_EQ(mapped.mTotalAnimTime, 300);

    struct Case {
        const char* name;
        const AnimInfo* anim;
        int t;
        int cel;
    } cases[] = {
        {"loop", &loop, 0, 0},           {"loop", &loop, 99, 0},
        {"loop", &loop, 100, 1},         {"loop", &loop, 399, 3},
        {"loop", &loop, 400, 0},         {"loop before the start", &loop, -5, 0},
        {"once holds the last cel", &once, 10000, 3},
        {"once before the end", &once, 250, 2},
        {"none", &none, 250, 0},
        {"per-frame", &perFrame, 0, 2},  {"per-frame", &perFrame, 49, 2},
        {"per-frame", &perFrame, 50, 0}, {"per-frame", &perFrame, 199, 0},
        {"per-frame", &perFrame, 200, 1}, {"per-frame wraps", &perFrame, 350, 0},
        {"per-frame once", &perFrameOnce, 300, 1},
        {"mapped", &mapped, 150, 3},     {"mapped", &mapped, 250, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " t=" << c.t);
        EXPECT_EQ(c.anim->GetCel(c.t), c.cel);
    }
    EXPECT_EQ(perFrame.GetPerFrameCel(350), 0);
    EXPECT_EQ(perFrame.GetPerFrameCel(299), 1);

    AnimInfo broken;  // no delay at all must not divide by zero
    broken.mAnimType = AnimInfo::AnimType_Loop;
    broken.mFrameDelay = 0;
    broken.Compute(4);
    EXPECT_EQ(broken.GetCel(123), 0);
    EXPECT_EQ(broken.GetPerFrameCel(123), 0);
}

TEST(ImageCopies, GreyscaleCopyAndColorize) {
    MemoryImage img(3, 1);
    img.GetBits()[0] = Argb(10, 20, 31, 77);
    img.GetBits()[1] = Argb(255, 255, 254, 0);
    img.GetBits()[2] = Argb(0, 0, 2, 255);
    std::unique_ptr<MemoryImage> copy(CopyImage(&img));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Pixels(*copy), Pixels(img));

    img.ConvertToGreyscale();
    EXPECT_EQ(img.GetBits()[0], Argb(20, 20, 20, 77));
    EXPECT_EQ(img.GetBits()[1], Argb(254, 254, 254, 0));
    EXPECT_EQ(img.GetBits()[2], Argb(0, 0, 0, 255));
    // The copy is independent of the original.
    EXPECT_EQ(copy->GetBits()[0], Argb(10, 20, 31, 77));

    MemoryImage src(1, 1);
    src.GetBits()[0] = Argb(200, 100, 50, 128);
    std::unique_ptr<MemoryImage> tinted(CreateColorizedImage(&src, Color(255, 128, 0, 128)));
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(tinted->GetBits()[0], Argb(200, 50, 0, 64));

    MemoryImage empty;
    EXPECT_EQ(CopyImage(nullptr), nullptr);
    EXPECT_EQ(CopyImage(&empty), nullptr);
    EXPECT_EQ(CreateColorizedImage(nullptr, Color()), nullptr);
    EXPECT_EQ(CreateColorizedImage(&empty, Color()), nullptr);
}

TEST(ImageCopies, CopyKeepsCelsAndAnimation) {
    MemoryImage strip(8, 2);
    strip.mNumCols = 4;
    auto anim = std::make_unique<AnimInfo>();
    anim->mAnimType = AnimInfo::AnimType_Loop;
    anim->Compute(4);
    strip.SetAnimInfo(std::move(anim));
    std::unique_ptr<MemoryImage> copy(CopyImage(&strip));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mNumCols, 4);
    ASSERT_NE(copy->GetAnimInfo(), nullptr);
    EXPECT_NE(copy->GetAnimInfo(), strip.GetAnimInfo());
    EXPECT_EQ(copy->GetAnimInfo()->mTotalAnimTime, 400);
}

// The screen is an ordinary image: drawing a sprite straight onto it and
// drawing it through a cleared offscreen image give the same pixels.
TEST(ImageCopies, ScreenAndMemoryImageDrawIdentically) {
    auto sprite = SoftSprite(37, 23);
    struct Case {
        const char* name;
        bool colorize;
        Color color;
        bool opaqueScreen;
    } cases[] = {
        {"plain on an opaque screen", false, Color(), true},
        {"colourised on an opaque screen", true, Color(90, 200, 255, 160), true},
        {"plain on a translucent screen", false, Color(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage direct(120, 80), through(120, 80);
        for (int i = 0; i < 120 * 80; ++i)
            direct.GetBits()[i] = through.GetBits()[i] = Argb(i % 251, i % 13 * 19, 77, c.opaqueScreen ? 255 : i % 256);
        std::unique_ptr<Graphics> g(direct.GetGraphics());
        ASSERT_EQ(g->GetDestImage(), &direct);
        g->SetColorizeImages(c.colorize);
        g->SetColor(c.color);
        g->DrawImage(sprite.get(), 13, 7);

        MemoryImage offscreen(37, 23);
        offscreen.Clear();
        Graphics go(&offscreen);
        go.SetColorizeImages(c.colorize);
        go.SetColor(c.color);
        go.DrawImage(sprite.get(), 0, 0);
        Graphics(&through).DrawImage(&offscreen, 13, 7);
        EXPECT_EQ(Pixels(direct), Pixels(through));
    }
}

// Draws keep the alpha kind and an alpha-weighted copy of an image with it.
// Once the pixels change, each draw form must see the new pixels: the same
// picture as a fresh image holding them. A stale kind would copy an opaque
// image's new clear pixel, a stale copy would add or sample the old colours.
TEST(ImageDrawData, ChangedBitsAreNeverDrawnFromStaleData) {
    using Draw = void (*)(Graphics&, Image*);
    const std::pair<const char*, Draw> forms[] = {
        {"plain", [](Graphics& g, Image* s) { g.DrawImage(s, 2, 3); }},
        {"additive", [](Graphics& g, Image* s) {
             g.SetDrawMode(DRAWMODE_ADDITIVE);
             g.DrawImage(s, 2, 3);
         }},
        {"stretched additive", [](Graphics& g, Image* s) {
             g.SetDrawMode(DRAWMODE_ADDITIVE);
             g.DrawImage(s, Rect(1, 1, 29, 17), Rect(0, 0, s->GetWidth(), s->GetHeight()));
         }},
        {"stretched", [](Graphics& g, Image* s) {
             g.DrawImage(s, Rect(1, 1, 29, 17), Rect(0, 0, s->GetWidth(), s->GetHeight()));
         }},
        {"rotated", [](Graphics& g, Image* s) { g.DrawImageRotated(s, 6, 5, 0.6); }},
    };
    // How the pixels change: through a fresh writable pointer, or through
    // one kept from before the draw and then announced.
    enum { kFreshPointer, kKeptPointer };
    for (const auto& form : forms) {
        for (int how : {kFreshPointer, kKeptPointer}) {
            SCOPED_TRACE(std::string(form.first) +
                         (how == kFreshPointer ? ", fresh pointer" : ", kept pointer"));
            MemoryImage img(16, 12);
            for (int i = 0; i < 16 * 12; ++i) img.GetBits()[i] = Argb(i, 200 - i, 90, 255);
            uint32_t* kept = img.GetBits();
            MemoryImage target(40, 30);
            {
                Graphics g(&target);
                form.second(g, &img);
            }
            EXPECT_TRUE(img.HasAlphaKind() || img.HasPremultipliedBits());
            auto change = [](uint32_t* p) {
                for (int i = 0; i < 16 * 12; i += 3) p[i] = Argb(255 - i, i, 30, i % 2 ? 0 : 100);
            };
            if (how == kFreshPointer) {
                change(img.GetBits());
            } else {
                change(kept);
                img.BitsChanged();
            }
            EXPECT_FALSE(img.HasAlphaKind());
            EXPECT_FALSE(img.HasPremultipliedBits());
            MemoryImage fresh(16, 12);
            std::copy(kept, kept + 16 * 12, fresh.GetBits());
            MemoryImage a(40, 30), b(40, 30);
            for (MemoryImage* t : {&a, &b})
                std::fill(t->GetBits(), t->GetBits() + 40 * 30, Argb(10, 20, 30, 255));
            {
                Graphics g(&a);
                form.second(g, &img);
            }
            {
                Graphics g(&b);
                form.second(g, &fresh);
            }
            EXPECT_EQ(Pixels(a), Pixels(b));
        }
    }
}

// Reading an image, as a draw from it does, keeps what was learned.
TEST(ImageDrawData, ReadingKeepsTheDrawData) {
    MemoryImage img(8, 8);
    for (int i = 0; i < 64; ++i) img.GetBits()[i] = Argb(i, i, i, 255);
    MemoryImage target(8, 8);
    Graphics g(&target);
    g.DrawImage(&img, 0, 0);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.DrawImage(&img, 0, 0);
    ASSERT_TRUE(img.HasAlphaKind());
    ASSERT_TRUE(img.HasPremultipliedBits());
    const Image& view = img;
    EXPECT_NE(view.GetBits(), nullptr);
    g.DrawImage(&img, 0, 0);
    EXPECT_TRUE(img.HasAlphaKind());
    EXPECT_TRUE(img.HasPremultipliedBits());
    // The target's own data goes as it is drawn into.
    target.AlphaKind();
    g.DrawImage(&img, 1, 1);
    EXPECT_FALSE(target.HasAlphaKind());
}
