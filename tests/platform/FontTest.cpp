#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/TrueTypeFont.h"
#include "support/TempDir.h"

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::unique_ptr<Sexy::TrueTypeFont> OpenDejaVu(int size) {
    std::string error;
    auto font = Sexy::TrueTypeFont::Open(kDejaVu, size, error);
    EXPECT_TRUE(font) << error;
    return font;
}

bool HasInk(const Sexy::FontGlyph* g) {
    if (!g) return false;
    for (int y = 0; y < g->mHeight; ++y)
        for (int x = 0; x < g->mWidth; ++x)
            if (g->mCoverage[y * g->mPitch + x]) return true;
    return false;
}

class FontMetrics : public ::testing::TestWithParam<int> {};

TEST_P(FontMetrics, AreWholePixelsThatAddUp) {
    auto font = OpenDejaVu(GetParam());
    ASSERT_TRUE(font);
    EXPECT_GT(font->GetAscent(), 0);
    EXPECT_GT(font->GetDescent(), 0);  // counted positive
    EXPECT_EQ(font->GetHeight(), font->GetAscent() + font->GetDescent());
    EXPECT_GE(font->GetLineSpacing(), font->GetHeight() - 1);
    EXPECT_EQ(font->StringWidth(""), 0);

    const std::string text = "AVA Wo";
    int sum = font->CharWidth(text[0]);
    for (size_t i = 1; i < text.size(); ++i) sum += font->CharWidthKern(text[i], text[i - 1]);
    EXPECT_EQ(font->StringWidth(text), sum);
    // The base class counts the same way, so any font measures alike.
    EXPECT_EQ(font->Sexy::Font::StringWidth(text), sum);

    // Cyrillic zhe (0xE6) has ink; the unmapped byte, control bytes and the
    // soft hyphen are empty.
    EXPECT_GT(font->CharWidth('\xE6'), 0);
    EXPECT_TRUE(HasInk(font->GetGlyph('\xE6')));
    for (char empty : {'\x98', '\t', '\r', '\n', '\x01', '\x7F', '\xAD'}) {
        EXPECT_EQ(font->CharWidth(empty), 0) << int(static_cast<unsigned char>(empty));
        EXPECT_EQ(font->CharWidthKern(empty, 'A'), 0);
        EXPECT_EQ(font->GetGlyph(empty), nullptr);
    }
    EXPECT_GT(font->CharWidth(' '), 0);
    EXPECT_EQ(font->GetGlyph(' '), nullptr);  // a blank advances without ink
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontMetrics, ::testing::Values(12, 16, 24));

TEST(TrueTypeFont, KernsPairsLikeTheFace) {
    auto font = OpenDejaVu(24);
    ASSERT_TRUE(font);
    // DejaVu Sans pulls "To" together at this size.
    EXPECT_LT(font->CharWidthKern('o', 'T'), font->CharWidth('o'));
    EXPECT_LT(font->StringWidth("To"), font->CharWidth('T') + font->CharWidth('o'));
    // No kerning after a byte without a glyph.
    EXPECT_EQ(font->CharWidthKern('o', '\x98'), font->CharWidth('o'));
}

TEST(TrueTypeFont, GlyphsSitOnTheBaseline) {
    auto font = OpenDejaVu(24);
    ASSERT_TRUE(font);
    const Sexy::FontGlyph* h = font->GetGlyph('H');
    ASSERT_TRUE(h);
    EXPECT_EQ(h->mOffsetY + h->mHeight, 0);  // the last inked row is just above the baseline
    EXPECT_GE(-h->mOffsetY, font->GetAscent() / 2);
    const Sexy::FontGlyph* g = font->GetGlyph('g');
    ASSERT_TRUE(g);
    EXPECT_GT(g->mOffsetY + g->mHeight, 0);  // descends
    EXPECT_LE(g->mOffsetY + g->mHeight, font->GetDescent());
    const Sexy::FontGlyph* j = font->GetGlyph('j');
    ASSERT_TRUE(j);
    EXPECT_LT(j->mOffsetX, 0);  // DejaVu's j hangs left of its pen
    // Rendered once: the same cache entry every time.
    EXPECT_EQ(font->GetGlyph('H'), h);
}

// Column range holding ink, -1 when none.
std::pair<int, int> InkColumns(Sexy::MemoryImage& img) {
    int left = -1, right = -1;
    const uint32_t* bits = img.GetBits();
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (bits[y * img.GetWidth() + x] >> 24) {
                if (left < 0 || x < left) left = x;
                if (x > right) right = x;
            }
    return {left, right};
}

TEST(TrueTypeFont, JustifiesHelloAroundTheAnchor) {
    auto font = OpenDejaVu(16);
    ASSERT_TRUE(font);
    const int width = font->StringWidth("Hello");
    for (int j : {-1, 0, 1}) {
        Sexy::MemoryImage img(800, 60);
        Sexy::Graphics g(&img);
        g.SetFont(font.get());
        EXPECT_EQ(g.WriteString("Hello", 400, 40, -1, j), width);
        auto ink = InkColumns(img);
        ASSERT_GE(ink.first, 0) << j;
        if (j == -1) {
            EXPECT_GE(ink.first, 400);
        } else if (j == 0) {
            EXPECT_NEAR((ink.first + ink.second) / 2.0, 400.0, 1.0);
        } else {
            EXPECT_LE(ink.second, 399);
        }
    }
}

TEST(TrueTypeFont, DrawsTheSamePixelsFromTheCacheAsOnFirstUse) {
    auto font = OpenDejaVu(16);
    ASSERT_TRUE(font);
    Sexy::MemoryImage screen(200, 40), offscreen(200, 40);
    for (Sexy::MemoryImage* img : {&screen, &offscreen}) {
        Sexy::Graphics g(img);
        g.SetFont(font.get());
        g.SetColor(Sexy::Color(255, 200, 0, 255));
        g.WriteString("\xCF\xF0\xE8\xE2\xE5\xF2 AVA", 5, 30);  // "Привет AVA"
    }
    EXPECT_TRUE(std::equal(screen.GetBits(), screen.GetBits() + 200 * 40, offscreen.GetBits()));
    EXPECT_GE(InkColumns(screen).first, 0);
}

TEST(TrueTypeFont, OpensThroughTheResolverRegardlessOfCase) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "Data/Fonts");
    std::filesystem::copy_file(kDejaVu, dir / "Data/Fonts/DejaVuSans.ttf");
    std::string error;
    auto font = Sexy::TrueTypeFont::Open(dir.Path() + "/data\\fonts\\dejavusans.TTF", 18, error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->GetPixelSize(), 18);
    EXPECT_GT(font->StringWidth("abc"), 0);
}

TEST(TrueTypeFont, BadFilesFailWithTheirPath) {
    testing_support::TempDir dir;
    const std::string junk = dir.Write("junk.ttf", std::string(4096, '\x5A'));
    const std::string empty = dir.Write("empty.ttf", "");
    const std::string missing = dir / "missing.ttf";
    for (const std::string& path : {junk, empty, missing}) {
        std::string error;
        EXPECT_EQ(Sexy::TrueTypeFont::Open(path, 16, error), nullptr) << path;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    }
    std::string error;
    EXPECT_EQ(Sexy::TrueTypeFont::Open(kDejaVu, 0, error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Faces open on the loading thread while the main thread draws.
TEST(TrueTypeFont, OpensAndRendersOnSeveralThreadsAtOnce) {
    auto shared = OpenDejaVu(20);
    ASSERT_TRUE(shared);
    std::vector<const Sexy::FontGlyph*> seen[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::string error;
            auto own = Sexy::TrueTypeFont::Open(kDejaVu, 10 + t, error);
            for (int b = 0; b < 256; ++b) {
                seen[t].push_back(shared->GetGlyph(static_cast<char>(b)));
                if (own) own->GetGlyph(static_cast<char>(b));
                shared->CharWidthKern(static_cast<char>(b), 'A');
            }
        });
    for (std::thread& t : threads) t.join();
    for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[t], seen[0]);
}

}  // namespace
