#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Blitters.h"
#include "platform/Graphics.h"
#include "platform/GraphicsRecorder.h"
#include "platform/MemoryImage.h"
#include "platform/Transform2D.h"

using namespace Sexy;

namespace {

constexpr double kPi = 3.14159265358979323846;

uint32_t Argb(int r, int g, int b, int a) { return Color(r, g, b, a).ToARGB(); }

uint32_t Px(Image& img, int x, int y) { return img.GetBits()[y * img.GetWidth() + x]; }

void FillImage(MemoryImage& img, uint32_t p) {
    std::fill(img.GetBits(), img.GetBits() + img.GetWidth() * img.GetHeight(), p);
}

std::unique_ptr<MemoryImage> Solid(int w, int h, uint32_t p) {
    auto img = std::make_unique<MemoryImage>(w, h);
    FillImage(*img, p);
    return img;
}

std::vector<uint32_t> Pixels(Image& img) {
    return std::vector<uint32_t>(img.GetBits(), img.GetBits() + img.GetWidth() * img.GetHeight());
}

// The lit pixels of an image whose background is transparent.
std::set<std::pair<int, int>> Lit(Image& img) {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (Px(img, x, y) != 0) s.insert({x, y});
    return s;
}

std::set<std::pair<int, int>> RectSet(int x, int y, int w, int h) {
    std::set<std::pair<int, int>> s;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) s.insert({x + i, y + j});
    return s;
}

// The blend rules written out the slow way, independently of the row loops.
int RoundDiv(int num, int den) { return (2 * num + den) / (2 * den); }

// A source pixel of alpha 0 is skipped, so it leaves even a transparent
// target's colour bits alone.
uint32_t RefNormal(uint32_t d, uint32_t s) {
    int sA = s >> 24, dA = d >> 24;
    if (sA == 0) return d;
    int f = RoundDiv(dA * (255 - sA), 255);
    int oA = sA + f;
    if (oA == 0) return 0;
    uint32_t out = static_cast<uint32_t>(oA) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        int sC = (s >> shift) & 0xFF, dC = (d >> shift) & 0xFF;
        out |= static_cast<uint32_t>((sC * sA + dC * f + oA / 2) / oA) << shift;
    }
    return out;
}

uint32_t RefAdditive(uint32_t d, uint32_t s) {
    int sA = s >> 24;
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int sC = (s >> shift) & 0xFF, dC = (d >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::min(255, dC + RoundDiv(sC * sA, 255))) << shift;
    }
    return out;
}

}  // namespace

TEST(Blend, MulIsRoundHalfUpForEveryBytePair) {
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b)
            ASSERT_EQ(blit::Mul(a, b), static_cast<uint32_t>(RoundDiv(a * b, 255))) << a << "*" << b;
}

// One pixel drawn onto one pixel through the whole draw path.
struct PixelCase {
    const char* name;
    uint32_t dst, src;
    int mode;
    bool colorize;
    Color color;
    uint32_t expected;
};

TEST(Blend, PixelTable) {
    const PixelCase cases[] = {
        {"normal over opaque", Argb(10, 20, 30, 255), Argb(200, 100, 50, 128), DRAWMODE_NORMAL,
         false, Color(), Argb(105, 60, 40, 255)},
        {"normal over transparent is an exact copy", 0, Argb(200, 100, 50, 128),
         DRAWMODE_NORMAL, false, Color(), Argb(200, 100, 50, 128)},
        {"transparent keeps no trace of its colour", Argb(90, 90, 90, 0), Argb(1, 2, 3, 4),
         DRAWMODE_NORMAL, false, Color(), Argb(1, 2, 3, 4)},
        {"normal over half-transparent", Argb(0, 0, 255, 128), Argb(255, 0, 0, 128),
         DRAWMODE_NORMAL, false, Color(), Argb(170, 0, 85, 192)},
        {"zero alpha source changes nothing", Argb(9, 8, 7, 6), Argb(255, 255, 255, 0),
         DRAWMODE_NORMAL, false, Color(), Argb(9, 8, 7, 6)},
        {"additive weights by alpha and keeps target alpha", Argb(200, 100, 0, 77),
         Argb(100, 200, 255, 128), DRAWMODE_ADDITIVE, false, Color(), Argb(250, 200, 128, 77)},
        {"additive saturates", Argb(200, 100, 0, 255), Argb(100, 200, 30, 255), DRAWMODE_ADDITIVE,
         false, Color(), Argb(255, 255, 30, 255)},
        {"colourise multiplies every channel", 0, Argb(200, 100, 50, 128), DRAWMODE_NORMAL, true,
         Color(255, 128, 0, 128), Argb(200, 50, 0, 64)},
        {"colourise off ignores the colour", 0, Argb(200, 100, 50, 128), DRAWMODE_NORMAL, false,
         Color(255, 128, 0, 128), Argb(200, 100, 50, 128)},
        {"colourise alpha only", 0, Argb(200, 100, 50, 255), DRAWMODE_NORMAL, true,
         Color(255, 255, 255, 51), Argb(200, 100, 50, 51)},
        {"colourise with alpha 0 draws nothing", Argb(1, 1, 1, 255), Argb(200, 100, 50, 255),
         DRAWMODE_NORMAL, true, Color(255, 255, 255, 0), Argb(1, 1, 1, 255)},
        {"colourise clamps out-of-range components", 0, Argb(200, 100, 50, 255), DRAWMODE_NORMAL,
         true, Color(300, -4, 255, 255), Argb(200, 0, 50, 255)},
        {"additive colourised", Argb(10, 10, 10, 255), Argb(200, 200, 200, 255),
         DRAWMODE_ADDITIVE, true, Color(255, 0, 128, 128), Argb(110, 10, 60, 255)},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage dst(1, 1), src(1, 1);
        dst.GetBits()[0] = c.dst;
        src.GetBits()[0] = c.src;
        Graphics g(&dst);
        g.SetDrawMode(c.mode);
        g.SetColorizeImages(c.colorize);
        g.SetColor(c.color);
        g.DrawImage(&src, 0, 0);
        EXPECT_EQ(Px(dst, 0, 0), c.expected) << std::hex << Px(dst, 0, 0);
    }
}

// Runs the body with the baseline loops and with each vector set the
// processor has, restoring the default afterwards.
class BothLoopSets : public testing::Test {
protected:
    void TearDown() override { blit::UseSimdRows(true); }
    template <typename F>
    void ForEachSet(F body) {
        for (blit::RowSet set : {blit::kRowsBaseline, blit::kRowsAvx2, blit::kRowsAvx512}) {
            if (!blit::UseRowSet(set)) continue;  // not on this processor
            SCOPED_TRACE(blit::RowSetName());
            body();
        }
    }
};

// Every source alpha and channel pair against every target channel, through
// the opaque-target loops; translucent targets on a coarser grid.
TEST_F(BothLoopSets, RowLoopsMatchTheRulesForAllSourcesAndTargets) {
  ForEachSet([] {
    MemoryImage src(256, 256);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) src.GetBits()[a * 256 + c] = Argb(c, 255 - c, c ^ 0x5A, a);
    MemoryImage dst(256, 256);
    for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) {
        for (int dC = 0; dC < 256; dC += (mode == DRAWMODE_NORMAL ? 1 : 5)) {
            for (int dA : {255, 0, 1, 77, 128, 254}) {
                if (dA != 255 && dC % 15 != 0) continue;
                uint32_t d0 = Argb(dC, dC ^ 0x33, 255 - dC, dA);
                FillImage(dst, d0);
                Graphics g(&dst);
                g.SetDrawMode(mode);
                g.DrawImage(&src, 0, 0);
                for (int i = 0; i < 256 * 256; ++i) {
                    uint32_t s = src.GetBits()[i];
                    uint32_t want = mode == DRAWMODE_NORMAL ? RefNormal(d0, s) : RefAdditive(d0, s);
                    ASSERT_EQ(dst.GetBits()[i], want)
                        << "mode " << mode << " d " << std::hex << d0 << " s " << s;
                }
            }
        }
    }
  });
}

// The opaque and binary sources take their own loops; they must agree with
// the general rule.
TEST_F(BothLoopSets, OpaqueAndBinarySourcesMatchTheRule) {
  ForEachSet([] {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "opaque");
        MemoryImage src(16, 16);
        for (int i = 0; i < 256; ++i)
            src.GetBits()[i] = Argb(i, i * 7, 255 - i, binary && (i % 3 == 0) ? 0 : 255);
        for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) {
            for (bool colorize : {false, true}) {
                MemoryImage dst(16, 16);
                for (int i = 0; i < 256; ++i) dst.GetBits()[i] = Argb(i * 3, 100, i, i);
                std::vector<uint32_t> before = Pixels(dst);
                Graphics g(&dst);
                g.SetDrawMode(mode);
                g.SetColorizeImages(colorize);
                Color k(200, 10, 255, 255);
                g.SetColor(k);
                g.DrawImage(&src, 0, 0);
                for (int i = 0; i < 256; ++i) {
                    uint32_t s = src.GetBits()[i];
                    if (colorize) s = blit::Colorize(s, k.ToARGB());
                    uint32_t want = mode == DRAWMODE_NORMAL ? RefNormal(before[i], s)
                                                           : RefAdditive(before[i], s);
                    ASSERT_EQ(dst.GetBits()[i], want) << i;
                }
            }
        }
    }
  });
}

TEST_F(BothLoopSets, TranslucentFillAndCoverageMatchTheRule) {
  ForEachSet([] {
    MemoryImage dst(4, 1);
    uint32_t d[4] = {Argb(10, 20, 30, 255), 0, Argb(200, 0, 9, 100), Argb(0, 0, 0, 255)};
    std::copy(d, d + 4, dst.GetBits());
    Graphics g(&dst);
    g.SetColor(Color(250, 128, 3, 90));
    g.FillRect(0, 0, 4, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Px(dst, i, 0), RefNormal(d[i], Argb(250, 128, 3, 90)));
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    std::copy(d, d + 4, dst.GetBits());
    g.FillRect(0, 0, 4, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Px(dst, i, 0), RefAdditive(d[i], Argb(250, 128, 3, 90)));
    const uint8_t cov[4] = {255, 200, 1, 0};
    for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) {
        std::copy(d, d + 4, dst.GetBits());
        g.SetDrawMode(mode);
        g.FillCoverage(cov, 4, 4, 1, 0, 0);
        for (int i = 0; i < 4; ++i) {
            uint32_t s = Argb(250, 128, 3, blit::Mul(cov[i], 90));
            EXPECT_EQ(Px(dst, i, 0), mode == DRAWMODE_NORMAL ? RefNormal(d[i], s) : RefAdditive(d[i], s));
        }
    }
  });
}

// Every vector set gives the baseline's pixels for every draw form, onto
// every kind of target, in both modes, with and without colourising.
TEST_F(BothLoopSets, VectorAndBaselineLoopsDrawIdentically) {
    MemoryImage sprite(37, 29);
    for (int i = 0; i < 37 * 29; ++i)
        sprite.GetBits()[i] = (i * 2654435761u) & ((i % 7) ? 0xFFFFFFFFu : 0x00FFFFFFu);
    // Rows long enough for every vector width, with soft, clear and opaque runs.
    MemoryImage wide(301, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 301; ++x) {
            uint32_t a = (x / 17) % 3 == 0 ? 0 : (x / 17) % 3 == 1 ? 255 : (x * 7 + y * 13) & 0xFF;
            wide.GetBits()[y * 301 + x] = (a << 24) | ((x * 2654435761u + y) & 0x00FFFFFFu);
        }
    MemoryImage opaque(64, 48);
    for (int i = 0; i < 64 * 48; ++i) opaque.GetBits()[i] = 0xFF000000u | (i * 40503u);
    const uint8_t coverage[6 * 5] = {0, 1, 2, 128, 254, 255, 9, 99, 199, 255, 0, 3, 7, 255,
                                     255, 255, 0, 0, 40, 80, 120, 160, 200, 240, 1, 2, 3, 4, 5, 6};
    using Draw = void (*)(Graphics&, Image*, Image*, Image*, const uint8_t*);
    const std::pair<const char*, Draw> forms[] = {
        {"plain", [](Graphics& g, Image* s, Image* w, Image*, const uint8_t*) {
             g.DrawImage(s, 3, 4);
             g.DrawImage(w, -5, 60);
         }},
        {"stretched", [](Graphics& g, Image* s, Image* w, Image*, const uint8_t*) {
             g.DrawImage(s, Rect(50, 10, 61, 45), Rect(0, 0, 37, 29));
             g.DrawImage(w, Rect(0, 100, 400, 30), Rect(0, 0, 301, 40));
         }},
        {"mirrored", [](Graphics& g, Image* s, Image* w, Image*, const uint8_t*) {
             g.DrawImageMirror(s, Rect(120, 5, 30, 20), Rect(2, 2, 30, 20));
             g.DrawImageMirror(w, 10, 20);
         }},
        {"rotated", [](Graphics& g, Image* s, Image* w, Image*, const uint8_t*) {
             g.DrawImageRotated(s, 60, 70, 0.7);
             g.DrawImageRotated(w, 20, 30, -0.3);
             g.DrawImageRotated(w, 100, 20, 2.0, Rect(17, 5, 120, 30));
         }},
        {"transformed", [](Graphics& g, Image* s, Image* w, Image*, const uint8_t*) {
             g.DrawImageTransform(s, Transform2D().RotateRad(-2.2).Scale(2.5, 1.5), 150, 100);
             g.DrawImageTransform(w, Transform2D().RotateRad(0.4).Scale(0.6, 0.7), 100, 80);
         }},
        {"box", [](Graphics& g, Image* s, Image* w, Image*, const uint8_t*) {
             g.DrawImageBox(Rect(5, 90, 70, 50), s);
             g.DrawImageBox(Rect(0, 0, 320, 100), w);
         }},
        {"opaque image", [](Graphics& g, Image*, Image*, Image* o, const uint8_t*) {
             g.DrawImage(o, 30, 40);
             g.DrawImage(o, Rect(100, 20, 90, 70), Rect(0, 0, 64, 48));
         }},
        {"shapes", [](Graphics& g, Image*, Image*, Image*, const uint8_t* cov) {
             g.FillRect(100, 100, 130, 20);
             g.DrawLine(0, 149, 199, 0);
             g.FillCoverage(cov, 6, 6, 5, 40, 40);
         }},
    };
    // Opaque, translucent, transparent, and a mix of all three.
    auto target = [](int kind, int i) -> uint32_t {
        uint32_t rgb = (i * 40503u) & 0x00FFFFFFu;
        switch (kind) {
            case 0: return 0xFF000000u | rgb;
            case 1: return (static_cast<uint32_t>(1 + i % 254) << 24) | rgb;
            case 2: return 0;
            default: return (i % 3 ? 0xFF000000u : (i % 5) ? 0x80000000u : 0u) | rgb;
        }
    };
    const char* targetNames[] = {"opaque target", "translucent target", "transparent target",
                                 "mixed target"};
    for (const auto& form : forms) {
        for (int t = 0; t < 4; ++t) {
            SCOPED_TRACE(std::string(form.first) + ", " + targetNames[t]);
            std::vector<std::vector<uint32_t>> results;
            ForEachSet([&] {
                MemoryImage screen(330, 150);
                for (int i = 0; i < 330 * 150; ++i) screen.GetBits()[i] = target(t, i);
                Graphics g(&screen);
                for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) {
                    g.SetDrawMode(mode);
                    for (bool colorize : {false, true}) {
                        g.SetColorizeImages(colorize);
                        g.SetColor(Color(200, 90, 255, 170));
                        form.second(g, &sprite, &wide, &opaque, coverage);
                    }
                }
                results.push_back(Pixels(screen));
            });
            ASSERT_FALSE(results.empty());
            for (size_t k = 1; k < results.size(); ++k) EXPECT_EQ(results[k], results[0]) << "set " << k;
        }
    }
}

// ---- shapes ----

struct ShapeCase {
    const char* name;
    int kind;  // 0 FillRect, 1 DrawRect, 2 DrawLine
    int a, b, c, d;
    std::set<std::pair<int, int>> expected;
};

TEST(Shapes, ExactPixelSets) {
    using P = std::pair<int, int>;
    std::set<P> outline;
    for (int x = 1; x < 6; ++x) outline.insert({x, 1}), outline.insert({x, 4});
    for (int y = 2; y < 4; ++y) outline.insert({1, y}), outline.insert({5, y});
    const ShapeCase cases[] = {
        {"fill covers exactly w x h", 0, 2, 3, 4, 2, RectSet(2, 3, 4, 2)},
        {"fill of width 0", 0, 2, 3, 0, 2, {}},
        {"fill of height -1", 0, 2, 3, 4, -1, {}},
        {"fill of negative width", 0, 5, 3, -3, 2, {}},
        {"fill clipped at the image edge", 0, -2, 18, 5, 5, RectSet(0, 18, 3, 2)},
        {"outline of 5 x 4", 1, 1, 1, 5, 4, outline},
        {"outline of 1 x 1", 1, 7, 7, 1, 1, {P(7, 7)}},
        {"outline of 3 x 1", 1, 7, 7, 3, 1, RectSet(7, 7, 3, 1)},
        {"outline of 1 x 3", 1, 7, 7, 1, 3, RectSet(7, 7, 1, 3)},
        {"outline of 2 x 2", 1, 7, 7, 2, 2, RectSet(7, 7, 2, 2)},
        {"outline of width 0", 1, 1, 1, 0, 4, {}},
        {"outline of height -1", 1, 1, 1, 4, -1, {}},
        {"line includes both ends", 2, 0, 0, 5, 2, {P(0, 0), P(1, 0), P(2, 1), P(3, 1), P(4, 2), P(5, 2)}},
        {"line of one point", 2, 3, 3, 3, 3, {P(3, 3)}},
        {"horizontal line drawn backwards", 2, 5, 1, 1, 1, RectSet(1, 1, 5, 1)},
        {"vertical line", 2, 4, 6, 4, 2, RectSet(4, 2, 1, 5)},
        {"diagonal line", 2, 3, 3, 0, 0, {P(0, 0), P(1, 1), P(2, 2), P(3, 3)}},
        {"line leaving the image", 2, 18, 18, 22, 22, {P(18, 18), P(19, 19)}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage img(20, 20);
        Graphics g(&img);
        g.SetColor(Color(255, 0, 0, 255));
        if (c.kind == 0) g.FillRect(c.a, c.b, c.c, c.d);
        if (c.kind == 1) g.DrawRect(c.a, c.b, c.c, c.d);
        if (c.kind == 2) g.DrawLine(c.a, c.b, c.c, c.d);
        EXPECT_EQ(Lit(img), c.expected);
    }
}

// Scripts can hand over any number; extreme ones must neither overflow nor
// walk a billion-pixel line.
TEST(Shapes, ExtremeCoordinatesAreClippedSafely) {
    const int big = 2147483647, small = -2147483647 - 1;
    MemoryImage img(10, 10);
    auto src = Solid(4, 4, Argb(1, 2, 3, 255));
    Graphics g(&img);
    g.SetColor(Color(255, 0, 0));
    g.Translate(1e30f, -1e30f);
    g.FillRect(0, 0, 5, 5);
    g.SetTranslation(0, 0);
    g.FillRect(big - 3, 0, big, big);
    g.FillRect(small, small, big, big);
    g.DrawRect(small, small, big, big);
    g.DrawImage(src.get(), big, big);
    g.DrawImage(src.get(), 0, 0, Rect(small, small, big, big));
    g.DrawImage(src.get(), Rect(small, small, big, big), Rect(small, small, big, big));
    g.DrawImageBox(Rect(small, small, big, big), Rect(small, 0, big, big), src.get());
    g.DrawImageRotated(src.get(), big, small, 1.0, Rect(small, small, big, big));
    g.ClipRect(small, small, big, big);  // ends at -1: an empty clip
    g.FillRect(0, 0, 10, 10);
    EXPECT_TRUE(Lit(img).empty());  // every one of these lies off the image

    Graphics whole(&img);
    whole.FillRect(-5, -5, big, big);
    EXPECT_EQ(Lit(img), RectSet(0, 0, 10, 10));

    MemoryImage line(10, 10);
    Graphics gl(&line);
    gl.SetColor(Color(255, 0, 0));
    gl.DrawLine(-1000000000, 5, 1000000000, 5);
    gl.DrawLine(-1000000000, -1000000000, 1000000000, 1000000000);
    EXPECT_EQ(Lit(line).count({3, 5}), 1u);
    EXPECT_EQ(Lit(line).count({7, 7}), 1u);
}

TEST(Shapes, TranslucentOutlineBlendsEachPixelOnce) {
    MemoryImage img(10, 10);
    FillImage(img, Argb(0, 0, 0, 255));
    Graphics g(&img);
    g.SetColor(Color(255, 255, 255, 100));
    g.DrawRect(1, 1, 6, 5);
    uint32_t edge = Px(img, 3, 1);
    for (auto p : {std::make_pair(1, 1), std::make_pair(6, 1), std::make_pair(1, 5),
                   std::make_pair(6, 5), std::make_pair(1, 3), std::make_pair(6, 3)})
        EXPECT_EQ(Px(img, p.first, p.second), edge);
}

// Opaque outlines hide a double draw; a translucent one shows it on rows one
// pixel high and columns one pixel wide, where the sides meet.
TEST(Shapes, ThinTranslucentOutlinesBlendEachPixelOnce) {
    const std::pair<int, int> sizes[] = {{1, 1}, {5, 1}, {1, 5}, {2, 1}, {1, 2}, {2, 2}, {5, 2}, {2, 5}, {3, 3}};
    for (const auto& size : sizes) {
        const int w = size.first, h = size.second;
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        MemoryImage img(10, 10);
        FillImage(img, Argb(0, 0, 200, 255));
        Graphics g(&img);
        g.SetColor(Color(255, 255, 255, 100));
        g.Translate(0.5f, 0.25f);  // floors to the same device pixels
        g.DrawRect(2, 2, w, h);
        g.SetTranslation(0, 0);
        g.FillRect(9, 9, 1, 1);  // one blend, for reference
        const uint32_t once = Px(img, 9, 9);
        ASSERT_NE(once, Argb(0, 0, 200, 255));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool border = x >= 2 && x < 2 + w && y >= 2 && y < 2 + h &&
                                    (x == 2 || x == 1 + w || y == 2 || y == 1 + h);
                EXPECT_EQ(Px(img, x, y), border ? once : Argb(0, 0, 200, 255)) << x << ", " << y;
            }
    }
}

// ---- state, translation and clipping ----

TEST(GraphicsStateTest, DefaultsPushPopCopyAndGuard) {
    MemoryImage img(50, 40);
    Graphics g(&img);
    EXPECT_EQ(g.GetColor(), Color(255, 255, 255, 255));
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_EQ(g.GetDrawMode(), DRAWMODE_NORMAL);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 50, 40));

    g.PopState();  // empty stack: nothing happens
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 50, 40));

    g.PushState();
    g.Translate(5, 6);
    g.ClipRect(0, 0, 10, 10);
    g.SetColor(Color(1, 2, 3));
    g.SetColorizeImages(true);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    EXPECT_EQ(g.GetClipRect(), Rect(5, 6, 10, 10));

    Graphics copy(g);
    EXPECT_EQ(copy.GetClipRect(), Rect(5, 6, 10, 10));
    EXPECT_EQ(copy.GetColor(), Color(1, 2, 3));
    EXPECT_EQ(copy.GetStateDepth(), 0u);
    copy.PopState();  // the copy has its own, empty stack
    EXPECT_EQ(copy.GetClipRect(), Rect(5, 6, 10, 10));

    try {
        GraphicsState guard(g);
        g.Translate(100, 100);
        g.SetClipRect(Rect(0, 0, 1, 1));
        throw std::runtime_error("child draw failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(g.GetTransX(), 5.f);
    EXPECT_EQ(g.GetClipRect(), Rect(5, 6, 10, 10));

    g.PopState();
    EXPECT_EQ(g.GetTransX(), 0.f);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 50, 40));
    EXPECT_EQ(g.GetColor(), Color(255, 255, 255, 255));
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_EQ(g.GetDrawMode(), DRAWMODE_NORMAL);
}

TEST(GraphicsStateTest, ClipRectIntersectsTranslatedAndSetClipRectReplaces) {
    MemoryImage img(100, 100);
    Graphics g(&img);
    g.Translate(10.7f, 20.2f);
    g.ClipRect(0, 0, 30, 30);  // [floor(10.7), floor(20.2)] = (10, 20)
    EXPECT_EQ(g.GetClipRect(), Rect(10, 20, 30, 30));
    g.ClipRect(25, -5, 30, 30);
    EXPECT_EQ(g.GetClipRect(), Rect(35, 20, 5, 25));
    g.SetClipRect(Rect(-50, -50, 500, 500));  // kept inside the target
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 100, 100));
    g.ClipRect(200, 200, 5, 5);
    EXPECT_EQ(g.GetClipRect().mWidth, 0);
    g.SetColor(Color(255, 0, 0));
    g.SetTranslation(0, 0);
    g.FillRect(0, 0, 100, 100);  // an empty clip draws nothing
    EXPECT_TRUE(Lit(img).empty());
}

TEST(GraphicsStateTest, TranslationRounding) {
    auto dot = Solid(1, 1, Argb(9, 9, 9, 255));
    struct Case {
        const char* name;
        std::vector<float> translates;
        bool floatDraw;
        float at;
        int expectedX;
    } cases[] = {
        {"two halves shift an integer draw by one", {0.5f, 0.5f}, false, 0, 1},
        {"one half floors", {0.5f}, false, 0, 0},
        {"negative half floors down", {2.0f, -0.5f}, false, 0, 1},
        {"float draw rounds half up", {0.5f}, true, 0, 1},
        {"float draw rounds down below half", {0.25f}, true, 2.2f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage img(8, 1);
        Graphics g(&img);
        for (float t : c.translates) g.Translate(t, 0);
        if (c.floatDraw)
            g.DrawImageF(dot.get(), c.at, 0);
        else
            g.DrawImage(dot.get(), static_cast<int>(c.at), 0);
        EXPECT_EQ(Lit(img), RectSet(c.expectedX, 0, 1, 1));
    }
}

TEST(GraphicsStateTest, EmptyAndNullDrawsDoNothing) {
    MemoryImage img(10, 10);
    auto src = Solid(4, 4, Argb(1, 2, 3, 255));
    MemoryImage empty;
    Graphics g(&img);
    g.DrawImage(nullptr, 0, 0);
    g.DrawImage(&empty, 0, 0);
    g.DrawImage(src.get(), 0, 0, Rect(0, 0, -1, -1));
    g.DrawImage(src.get(), 0, 0, Rect(0, 0, 0, 0));
    g.DrawImage(src.get(), 0, 0, Rect(10, 10, 4, 4));  // entirely off the image
    g.DrawImage(src.get(), Rect(0, 0, 0, 5), Rect(0, 0, 4, 4));
    g.DrawImage(src.get(), Rect(0, 0, 5, 5), Rect(0, 0, 0, 4));
    g.DrawImageMirror(nullptr, Rect(0, 0, 5, 5), Rect(0, 0, 4, 4));
    g.DrawImageBox(Rect(0, 0, -1, 5), src.get());
    g.DrawImageBox(Rect(0, 0, 5, 5), nullptr);
    g.DrawImageRotated(src.get(), 0, 0, 1.0, Rect(0, 0, 0, 0));
    g.DrawImageRotated(nullptr, 0, 0, 1.0);
    g.DrawImageTransform(src.get(), Transform2D().Scale(0, 1));
    g.DrawImageTransform(src.get(), Transform2D().RotateRad(1).Scale(0, 0));
    g.DrawImageTransform(src.get(), Transform2D().RotateRad(1).Scale(1e-300, 1e-300), 5, 5);
    g.DrawImageTransform(src.get(), Transform2D().RotateRad(1).Scale(1e300, 1e300), 5, 5);
    g.DrawImageRotatedF(src.get(), NAN, 1.f, 0.5);
    g.FillCoverage(nullptr, 0, 4, 4, 0, 0);
    EXPECT_TRUE(Lit(img).empty());

    Graphics none;  // no target: draws are ignored
    none.FillRect(0, 0, 10, 10);
    none.DrawImage(src.get(), 0, 0);
    none.DrawLine(0, 0, 5, 5);
}

TEST(GraphicsStateTest, SourceIsClippedToTheImageAndTheClip) {
    MemoryImage src(4, 4);
    for (int i = 0; i < 16; ++i) src.GetBits()[i] = Argb(i, 0, 0, 255);
    MemoryImage img(10, 10);
    Graphics g(&img);
    // A source rectangle hanging off the image's top left keeps the pixels in place.
    g.DrawImage(&src, 2, 2, Rect(-1, -1, 6, 6));
    EXPECT_EQ(Lit(img), RectSet(3, 3, 4, 4));
    EXPECT_EQ(Px(img, 3, 3), src.GetBits()[0]);
    EXPECT_EQ(Px(img, 6, 6), src.GetBits()[15]);

    MemoryImage img2(10, 10);
    Graphics g2(&img2);
    g2.ClipRect(0, 0, 5, 10);
    g2.DrawImage(&src, -2, 3);  // cut on the left by the image, on the right by nothing
    g2.DrawImage(&src, 3, 0);   // cut on the right by the clip
    EXPECT_EQ(Px(img2, 0, 3), src.GetBits()[2]);
    EXPECT_EQ(Px(img2, 4, 0), src.GetBits()[1]);
    EXPECT_EQ(Lit(img2).count({5, 0}), 0u);
}

TEST(GraphicsStateTest, ImageDrawnIntoItselfReadsACopy) {
    MemoryImage img(6, 1);
    for (int i = 0; i < 6; ++i) img.GetBits()[i] = Argb(i, 0, 0, 255);
    Graphics g(&img);
    g.DrawImage(&img, 1, 0, Rect(0, 0, 5, 1));
    for (int i = 1; i < 6; ++i) EXPECT_EQ(Px(img, i, 0), Argb(i - 1, 0, 0, 255));

    for (int i = 0; i < 6; ++i) img.GetBits()[i] = Argb(i, 0, 0, 255);
    g.DrawImageMirror(&img, Rect(0, 0, 6, 1), Rect(0, 0, 6, 1));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Px(img, i, 0), Argb(5 - i, 0, 0, 255));
}

// ---- stretching and cels ----

TEST(Stretch, NearestColumnsInFixedPoint) {
    MemoryImage src(4, 1);
    for (int i = 0; i < 4; ++i) src.GetBits()[i] = Argb(10 * (i + 1), 0, 0, 255);
    struct Case {
        const char* name;
        bool mirror;
        int clipLeft;
        std::vector<int> cols;
    } cases[] = {
        {"4 to 6", false, 0, {0, 0, 1, 2, 2, 3}},
        {"4 to 6 mirrored", true, 0, {3, 3, 2, 1, 1, 0}},
        {"4 to 6 clipped keeps the mapping", false, 2, {-1, -1, 1, 2, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage img(6, 1);
        Graphics g(&img);
        g.ClipRect(c.clipLeft, 0, 6, 1);
        if (c.mirror)
            g.DrawImageMirror(&src, Rect(0, 0, 6, 1), Rect(0, 0, 4, 1));
        else
            g.DrawImage(&src, Rect(0, 0, 6, 1), Rect(0, 0, 4, 1));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Px(img, i, 0), c.cols[i] < 0 ? 0u : src.GetBits()[c.cols[i]]) << i;
    }
    // Shrinking 6 rows to 4: step 1.5, rows 0, 2, 3, 5.
    MemoryImage tall(1, 6);
    for (int i = 0; i < 6; ++i) tall.GetBits()[i] = Argb(i, 1, 1, 255);
    MemoryImage img(1, 4);
    Graphics g(&img);
    g.DrawImage(&tall, Rect(0, 0, 1, 4), Rect(0, 0, 1, 6));
    int rows[4] = {0, 2, 3, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Px(img, 0, i), tall.GetBits()[rows[i]]);
}

TEST(Stretch, CelsAndCelRects) {
    MemoryImage strip(12, 2);
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 2; ++y) strip.GetBits()[y * 12 + x] = Argb(x / 3 * 50, y, 0, 255);
    strip.mNumCols = 4;
    MemoryImage img(3, 2);
    Graphics g(&img);
    g.DrawImageCel(&strip, 0, 0, 2);
    EXPECT_EQ(Px(img, 0, 0), Argb(100, 0, 0, 255));
    EXPECT_EQ(Px(img, 2, 1), Argb(100, 1, 0, 255));
    g.DrawImageCel(&strip, 0, 0, 99);  // clamped to the last cel
    EXPECT_EQ(Px(img, 1, 0), Argb(150, 0, 0, 255));
    MemoryImage big(6, 4);
    Graphics gb(&big);
    gb.DrawImageCel(&strip, Rect(0, 0, 6, 4), 1);
    EXPECT_EQ(Px(big, 5, 3), Argb(50, 1, 0, 255));
}

// ---- rotation, transforms and boxes ----

namespace {
// 40 x 20, one colour, with a marker pixel at its top right.
std::unique_ptr<MemoryImage> MarkedSprite() {
    auto img = Solid(40, 20, Argb(0, 200, 0, 255));
    img->GetBits()[39] = Argb(255, 0, 0, 255);
    return img;
}
}  // namespace

TEST(Rotation, QuarterTurnFillsTheTurnedBoxAndMovesTheMarker) {
    auto sprite = MarkedSprite();
    MemoryImage screen(300, 300);
    Graphics g(&screen);
    g.DrawImageRotated(sprite.get(), 100, 100, kPi / 2);
    // 20 x 40 centred on (120, 110).
    EXPECT_EQ(Lit(screen), RectSet(110, 90, 20, 40));
    EXPECT_EQ(Px(screen, 129, 129), Argb(255, 0, 0, 255));
    EXPECT_EQ(Px(screen, 110, 90), Argb(0, 200, 0, 255));
}

TEST(Rotation, RotatedAndTransformPathsGiveIdenticalPixels) {
    auto sprite = MarkedSprite();
    for (double angle : {0.5, kPi / 2, 2.0, -0.3}) {
        SCOPED_TRACE(angle);
        MemoryImage a(300, 300), b(300, 300), c(300, 300);
        Graphics ga(&a), gb(&b), gc(&c);
        ga.DrawImageRotated(sprite.get(), 100, 100, angle);
        Transform2D t;
        t.RotateRad(angle);
        gb.DrawImageTransform(sprite.get(), t, Rect(0, 0, 40, 20), 120, 110);
        gc.Translate(60, 10);
        gc.DrawImageRotatedF(sprite.get(), 40.f, 90.f, angle, 20.f, 10.f);
        EXPECT_EQ(Pixels(a), Pixels(b));
        EXPECT_EQ(Pixels(a), Pixels(c));
        EXPECT_FALSE(Lit(a).empty());
    }
}

TEST(Rotation, CustomPivotAndUnturnedDrawsMatchPlainOnes) {
    auto sprite = MarkedSprite();
    // A quarter turn about the top left corner: the sprite hangs below-left.
    MemoryImage screen(300, 300);
    Graphics g(&screen);
    g.DrawImageRotated(sprite.get(), 100, 100, kPi / 2, 0, 0);
    EXPECT_EQ(Lit(screen), RectSet(80, 100, 20, 40));

    MemoryImage plain(100, 100), turned(100, 100), scaled(100, 100), stretched(100, 100);
    Graphics(&plain).DrawImage(sprite.get(), 10, 20);
    Graphics(&turned).DrawImageRotated(sprite.get(), 10, 20, 0.0);
    EXPECT_EQ(Pixels(plain), Pixels(turned));
    // A scale-only transform takes the stretched path.
    Graphics(&scaled).DrawImageTransform(sprite.get(), Transform2D().Scale(2, 1.5), 50, 40);
    Graphics(&stretched).DrawImage(sprite.get(), Rect(10, 25, 80, 30), Rect(0, 0, 40, 20));
    EXPECT_EQ(Pixels(scaled), Pixels(stretched));
}

TEST(Rotation, NothingBleedsInFromNeighbouringCels) {
    MemoryImage strip(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) strip.GetBits()[y * 20 + x] = x < 10 ? Argb(255, 0, 0, 255) : Argb(0, 0, 255, 255);
    MemoryImage screen(60, 60);
    Graphics g(&screen);
    g.DrawImageRotated(&strip, 20, 20, 0.3, Rect(0, 0, 10, 10));
    g.DrawImageTransform(&strip, Transform2D().RotateRad(1.1).Scale(1.7, 1.3), Rect(0, 0, 10, 10), 30, 30);
    bool any = false;
    for (uint32_t p : Pixels(screen)) {
        EXPECT_EQ(p & 0xFF, 0u);
        any |= p != 0;
    }
    EXPECT_TRUE(any);
}

TEST(Rotation, SoftEdgesDoNotDarkenAndKeepStraightAlpha) {
    // Alpha-weighted sampling: a transparent black neighbour does not pull the
    // colour towards black.
    MemoryImage src(2, 2);
    src.GetBits()[0] = Argb(255, 255, 255, 255);
    src.GetBits()[1] = 0;
    src.GetBits()[2] = 0;
    src.GetBits()[3] = Argb(255, 255, 255, 255);
    MemoryImage screen(10, 10);
    Graphics g(&screen);
    g.DrawImageTransform(&src, Transform2D().RotateRad(0.7).Scale(3, 3), 5, 5);
    for (uint32_t p : Pixels(screen)) {
        if (p >> 24) {
            EXPECT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << std::hex << p;
        }
    }
}

TEST(Box, NineColoursLandOnCornersEdgesAndCentre) {
    const uint32_t colours[9] = {Argb(255, 0, 0, 255), Argb(0, 255, 0, 255), Argb(0, 0, 255, 255),
                                 Argb(255, 255, 0, 255), Argb(255, 0, 255, 255), Argb(0, 255, 255, 255),
                                 Argb(10, 20, 30, 255), Argb(40, 50, 60, 255), Argb(70, 80, 90, 255)};
    MemoryImage src(9, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) src.GetBits()[y * 9 + x] = colours[(y / 3) * 3 + x / 3];
    for (auto size : {std::make_pair(100, 50), std::make_pair(12, 12), std::make_pair(7, 9)}) {
        int w = size.first, h = size.second;
        SCOPED_TRACE(w);
        MemoryImage img(w + 4, h + 4);
        Graphics g(&img);
        g.DrawImageBox(Rect(2, 2, w, h), &src);
        int xs[3] = {2, 2 + w / 2, 2 + w - 1}, ys[3] = {2, 2 + h / 2, 2 + h - 1};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(Px(img, xs[c], ys[r]), colours[r * 3 + c]) << r << c;
        EXPECT_EQ(Lit(img), RectSet(2, 2, w, h));
    }
    // Corners shrink to half the destination when it is smaller than two corners.
    MemoryImage img(4, 4);
    Graphics g(&img);
    g.DrawImageBox(Rect(0, 0, 4, 4), &src);
    EXPECT_EQ(Px(img, 1, 1), colours[0]);
    EXPECT_EQ(Px(img, 2, 1), colours[2]);
    EXPECT_EQ(Px(img, 1, 2), colours[6]);
    EXPECT_EQ(Px(img, 3, 3), colours[8]);
}

TEST(Box, SourceUnderThreePixelsIsStretchedWhole) {
    MemoryImage src(2, 2);
    for (int i = 0; i < 4; ++i) src.GetBits()[i] = Argb(i * 60, 0, 0, 255);
    MemoryImage a(8, 8), b(8, 8);
    Graphics(&a).DrawImageBox(Rect(0, 0, 8, 8), &src);
    Graphics(&b).DrawImage(&src, Rect(0, 0, 8, 8), Rect(0, 0, 2, 2));
    EXPECT_EQ(Pixels(a), Pixels(b));
}

// ---- coverage (text) ----

TEST(Coverage, DrawsTheColourAtScaledAlphaWithClipAndTranslation) {
    const uint8_t cov[2 * 3] = {255, 128, 0, 255, 64, 255};
    MemoryImage img(6, 4);
    Graphics g(&img);
    g.SetColor(Color(10, 20, 30, 255));
    g.Translate(1, 1);
    g.ClipRect(0, 0, 2, 3);
    g.FillCoverage(cov, 3, 3, 2, 0, 0);
    EXPECT_EQ(Px(img, 1, 1), Argb(10, 20, 30, 255));
    EXPECT_EQ(Px(img, 2, 1), Argb(10, 20, 30, 128));
    EXPECT_EQ(Px(img, 1, 2), Argb(10, 20, 30, 255));
    EXPECT_EQ(Px(img, 2, 2), Argb(10, 20, 30, 64));
    EXPECT_EQ(Px(img, 3, 2), 0u);  // clipped
    EXPECT_EQ(Lit(img).size(), 4u);

    MemoryImage opaque(1, 1);
    opaque.GetBits()[0] = Argb(0, 0, 0, 255);
    Graphics go(&opaque);
    go.SetColor(Color(255, 255, 255, 128));
    const uint8_t half = 128;
    go.FillCoverage(&half, 1, 1, 1, 0, 0);
    EXPECT_EQ(Px(opaque, 0, 0), RefNormal(Argb(0, 0, 0, 255), Argb(255, 255, 255, blit::Mul(128, 128))));
}

// ---- recorder ----

namespace {
struct Log : GraphicsRecorder {
    std::vector<std::string> calls;
    Color lastFillColor;
    Rect lastFill;
    void FillRect(const Graphics& g, const Rect& r) override {
        calls.push_back("FillRect");
        lastFill = r;
        lastFillColor = g.GetColor();
    }
    void DrawRect(const Graphics&, const Rect&) override { calls.push_back("DrawRect"); }
    void DrawLine(const Graphics&, int, int, int, int) override { calls.push_back("DrawLine"); }
    void DrawImage(const Graphics&, Image*, float, float, const Rect&) override {
        calls.push_back("DrawImage");
    }
    void DrawImageStretched(const Graphics&, Image*, const Rect&, const Rect&, bool mirror) override {
        calls.push_back(mirror ? "Mirror" : "Stretched");
    }
    void DrawImageBox(const Graphics&, Image*, const Rect&, const Rect&) override {
        calls.push_back("Box");
    }
    void DrawImageRotated(const Graphics&, Image*, float, float, double, float cx, float cy,
                          const Rect&) override {
        calls.push_back("Rotated");
    }
    void DrawImageTransform(const Graphics&, Image*, const Transform2D&, const Rect&, float,
                            float) override {
        calls.push_back("Transform");
    }
};
}  // namespace

TEST(Recorder, OneEntryPerDrawCallWithTheStateInForce) {
    MemoryImage screen(800, 600);
    auto sprite = Solid(9, 9, Argb(1, 2, 3, 255));
    Log log;
    Graphics g(&screen);
    g.SetRecorder(&log);
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, 800, 600);
    EXPECT_EQ(log.lastFill, Rect(0, 0, 800, 600));
    EXPECT_EQ(log.lastFillColor, Color(0, 0, 0, 255));

    Graphics child(g);  // copies log to the same recorder
    child.DrawImageBox(Rect(0, 0, 50, 50), sprite.get());
    child.DrawImageCel(sprite.get(), 0, 0, 0);
    child.DrawImageRotated(sprite.get(), 0, 0, 0.5);
    child.DrawImageTransform(sprite.get(), Transform2D().RotateRad(0.1));
    child.DrawImageMirror(sprite.get(), 0, 0);
    child.DrawImage(sprite.get(), Rect(0, 0, 3, 3), Rect(0, 0, 9, 9));
    child.DrawRect(0, 0, 5, 5);
    child.DrawLine(0, 0, 5, 5);
    child.FillRect(0, 0, -1, -1);  // logged even though it draws nothing
    std::vector<std::string> want = {"FillRect", "Box",     "DrawImage", "Rotated", "Transform",
                                     "Mirror",   "Stretched", "DrawRect", "DrawLine", "FillRect"};
    EXPECT_EQ(log.calls, want);
    g.SetRecorder(nullptr);
    g.FillRect(0, 0, 1, 1);
    EXPECT_EQ(log.calls.size(), want.size());
}
