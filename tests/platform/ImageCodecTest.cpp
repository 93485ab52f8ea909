#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "support/TempDir.h"

using namespace Sexy;
using testing_support::TempDir;

namespace {

uint32_t Argb(int r, int g, int b, int a) { return Color(r, g, b, a).ToARGB(); }

std::vector<uint32_t> Pixels(Image& img) {
    return std::vector<uint32_t>(img.GetBits(), img.GetBits() + img.GetWidth() * img.GetHeight());
}

// What the test wants libpng to write: raw rows in the file's own layout.
struct PngSpec {
    int w = 0, h = 0;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<png_byte> trnsAlpha;   // palette alpha
    int trnsGrey = -1;                 // grey value that is transparent
    double gamma = 0;                  // written as a gAMA chunk when set
};

void WritePngFile(const std::string& path, const PngSpec& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng failed writing the fixture";
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, s.w, s.h, s.depth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trnsAlpha.empty())
        png_set_tRNS(png, info, s.trnsAlpha.data(), static_cast<int>(s.trnsAlpha.size()), nullptr);
    if (s.trnsGrey >= 0) {
        png_color_16 c{};
        c.gray = static_cast<png_uint_16>(s.trnsGrey);
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    if (s.gamma > 0) png_set_gAMA(png, info, s.gamma);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (auto& r : s.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void WriteJpegFile(const std::string& path, int w, int h, int comps, J_COLOR_SPACE space,
                   const std::vector<uint8_t>& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = w;
    c.image_height = h;
    c.input_components = comps;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    c.dct_method = JDCT_FLOAT;
    // No chroma subsampling, so colours stay close.
    for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(data.data() + c.next_scanline * w * comps);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

std::string Truncated(const TempDir& dir, const std::string& from, const std::string& name) {
    std::string data = testing_support::ReadWholeFile(from);
    return dir.Write(name, data.substr(0, data.size() / 2));
}

uint16_t Be16(const std::vector<uint8_t>& row, size_t i) {
    return static_cast<uint16_t>(row[i] << 8 | row[i + 1]);
}

}  // namespace

struct PngCase {
    const char* name;
    PngSpec spec;
    std::vector<uint32_t> expected;
};

TEST(ImageCodec, PngFormsDecodeToExactPixels) {
    std::vector<PngCase> cases;
    {
        PngCase c{"rgba", {}, {}};
        c.spec.w = 3;
        c.spec.h = 2;
        c.spec.rows = {{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0},
                       {1, 2, 3, 4, 250, 251, 252, 253, 9, 8, 7, 255}};
        c.expected = {Argb(255, 0, 0, 255), Argb(0, 255, 0, 128), Argb(0, 0, 255, 0),
                      Argb(1, 2, 3, 4),     Argb(250, 251, 252, 253), Argb(9, 8, 7, 255)};
        cases.push_back(c);
    }
    {
        PngCase c{"palette with tRNS", {}, {}};
        c.spec.w = 4;
        c.spec.h = 1;
        c.spec.colorType = PNG_COLOR_TYPE_PALETTE;
        c.spec.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
        c.spec.trnsAlpha = {0, 128};  // entries past the list are opaque
        c.spec.rows = {{0, 1, 2, 3}};
        c.expected = {Argb(10, 20, 30, 0), Argb(40, 50, 60, 128), Argb(70, 80, 90, 255),
                      Argb(100, 110, 120, 255)};
        cases.push_back(c);
    }
    {
        PngCase c{"grey with alpha", {}, {}};
        c.spec.w = 2;
        c.spec.h = 1;
        c.spec.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        c.spec.rows = {{77, 200, 255, 0}};
        c.expected = {Argb(77, 77, 77, 200), Argb(255, 255, 255, 0)};
        cases.push_back(c);
    }
    {
        PngCase c{"grey with tRNS", {}, {}};
        c.spec.w = 2;
        c.spec.h = 1;
        c.spec.colorType = PNG_COLOR_TYPE_GRAY;
        c.spec.trnsGrey = 7;
        c.spec.rows = {{7, 8}};
        c.expected = {Argb(7, 7, 7, 0), Argb(8, 8, 8, 255)};
        cases.push_back(c);
    }
    {
        PngCase c{"grey 4-bit", {}, {}};
        c.spec.w = 3;
        c.spec.h = 1;
        c.spec.colorType = PNG_COLOR_TYPE_GRAY;
        c.spec.depth = 4;
        c.spec.rows = {{0x0F, 0x70}};  // 0, 15, 7
        c.expected = {Argb(0, 0, 0, 255), Argb(255, 255, 255, 255), Argb(119, 119, 119, 255)};
        cases.push_back(c);
    }
    {
        PngCase c{"16-bit rgba", {}, {}};
        c.spec.w = 2;
        c.spec.h = 1;
        c.spec.depth = 16;
        c.spec.rows = {{0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0x12, 0xFF,
                        0x00, 0x7F, 0x01, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}};
        // round(v * 255 / 65535)
        std::vector<int> want;
        for (size_t i = 0; i < 16; i += 2) {
            unsigned v = Be16(c.spec.rows[0], i);
            want.push_back(static_cast<int>((v * 255ull * 2 + 65535) / (2 * 65535ull)));
        }
        c.expected = {Argb(want[0], want[1], want[2], want[3]), Argb(want[4], want[5], want[6], want[7])};
        cases.push_back(c);
    }
    {
        PngCase c{"16-bit grey", {}, {}};
        c.spec.w = 1;
        c.spec.h = 1;
        c.spec.colorType = PNG_COLOR_TYPE_GRAY;
        c.spec.depth = 16;
        c.spec.rows = {{0x80, 0x80}};
        c.expected = {Argb(128, 128, 128, 255)};
        cases.push_back(c);
    }
    {
        PngCase c{"interlaced rgb", {}, {}};
        c.spec.w = 9;
        c.spec.h = 9;
        c.spec.colorType = PNG_COLOR_TYPE_RGB;
        c.spec.interlaced = true;
        for (int y = 0; y < 9; ++y) {
            std::vector<uint8_t> row;
            for (int x = 0; x < 9; ++x) {
                row.insert(row.end(), {static_cast<uint8_t>(x * 28), static_cast<uint8_t>(y * 28),
                                       static_cast<uint8_t>(x * y)});
                c.expected.push_back(Argb(x * 28, y * 28, x * y, 255));
            }
            c.spec.rows.push_back(row);
        }
        cases.push_back(c);
    }
    {
        PngCase c{"gamma chunk is ignored", {}, {}};
        c.spec.w = 2;
        c.spec.h = 1;
        c.spec.colorType = PNG_COLOR_TYPE_RGB;
        c.spec.gamma = 1.0;
        c.spec.rows = {{10, 128, 250, 64, 0, 200}};
        c.expected = {Argb(10, 128, 250, 255), Argb(64, 0, 200, 255)};
        cases.push_back(c);
    }

    TempDir dir;
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / (std::string("case") + std::to_string(&c - cases.data()) + ".png");
        WritePngFile(path, c.spec);
        MemoryImage img;
        std::string error;
        ASSERT_TRUE(platform::LoadImageFile(path, img, error)) << error;
        EXPECT_EQ(img.GetWidth(), c.spec.w);
        EXPECT_EQ(img.GetHeight(), c.spec.h);
        EXPECT_EQ(Pixels(img), c.expected);
    }
}

TEST(ImageCodec, JpegFormsDecodeWithinTwo) {
    TempDir dir;
    const int w = 16, h = 16;
    std::vector<uint8_t> rgb, grey, cmyk;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            rgb.insert(rgb.end(), {static_cast<uint8_t>(60 + x * 4), static_cast<uint8_t>(100 + y * 3),
                                   static_cast<uint8_t>(180 - x - y)});
            grey.push_back(static_cast<uint8_t>(40 + x * 3 + y * 2));
            // Adobe-style inverted CMYK of magenta.
            cmyk.insert(cmyk.end(), {255, 0, 255, 255});
        }
    struct Case {
        const char* name;
        int comps;
        J_COLOR_SPACE space;
        const std::vector<uint8_t>* data;
    } cases[] = {
        {"rgb", 3, JCS_RGB, &rgb},
        {"grey", 1, JCS_GRAYSCALE, &grey},
        {"cmyk", 4, JCS_CMYK, &cmyk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / (std::string(c.name) + ".jpg");
        WriteJpegFile(path, w, h, c.comps, c.space, *c.data);
        MemoryImage img;
        std::string error;
        ASSERT_TRUE(platform::LoadImageFile(path, img, error)) << error;
        ASSERT_EQ(img.GetWidth(), w);
        ASSERT_EQ(img.GetHeight(), h);
        for (int i = 0; i < w * h; ++i) {
            uint32_t p = img.GetBits()[i];
            int want[3];
            if (c.comps == 3) {
                for (int k = 0; k < 3; ++k) want[k] = rgb[i * 3 + k];
            } else if (c.comps == 1) {
                want[0] = want[1] = want[2] = grey[i];
            } else {
                want[0] = 255, want[1] = 0, want[2] = 255;
            }
            ASSERT_EQ(p >> 24, 255u);
            int got[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                          static_cast<int>(p & 0xFF)};
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(got[k], want[k], 2) << "pixel " << i << " channel " << k;
        }
    }
}

TEST(ImageCodec, BadFilesFailWithTheirPathAndLeaveTheImageAlone) {
    TempDir dir;
    PngSpec spec;
    spec.w = 40;
    spec.h = 40;
    for (int y = 0; y < 40; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < 160; ++x) row.push_back(static_cast<uint8_t>((x * 31 + y * 17) ^ (x * y)));
        spec.rows.push_back(row);
    }
    std::string png = dir / "whole.png";
    WritePngFile(png, spec);
    std::vector<uint8_t> rgb(40 * 40 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    std::string jpg = dir / "whole.jpg";
    WriteJpegFile(jpg, 40, 40, 3, JCS_RGB, rgb);

    PngSpec wide;
    wide.w = 20000;
    wide.h = 1;
    wide.colorType = PNG_COLOR_TYPE_GRAY;
    wide.rows = {std::vector<uint8_t>(20000, 9)};
    std::string widePng = dir / "wide.png";
    WritePngFile(widePng, wide);

    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {
        {"truncated png", Truncated(dir, png, "cut.png"), nullptr},
        {"truncated jpeg", Truncated(dir, jpg, "cut.jpg"), nullptr},
        {"png signature only", dir.Write("sig.png", std::string("\x89PNG\r\n\x1a\n", 8)), nullptr},
        {"not an image", dir.Write("text.png", "hello, world"), "not a PNG or JPEG image"},
        {"empty file", dir.Write("empty.png", ""), "not a PNG or JPEG image"},
        {"missing file", dir / "missing.png", nullptr},
        {"too large", widePng, "image too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage img(2, 2);
        img.GetBits()[1] = 0x12345678u;
        std::string error;
        EXPECT_FALSE(platform::LoadImageFile(c.path, img, error));
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_GT(error.size(), c.path.size() + 2);
        if (c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
        EXPECT_EQ(img.GetWidth(), 2);
        EXPECT_EQ(img.GetBits()[1], 0x12345678u);
    }
}

TEST(ImageCodec, WritePngRoundTripsAndReportsFailures) {
    TempDir dir;
    MemoryImage img(5, 3);
    for (int i = 0; i < 15; ++i) img.GetBits()[i] = Argb(i * 17, 255 - i, i * i, i * 18);
    std::string path = dir / "out.png";
    std::string error;
    ASSERT_TRUE(platform::WritePng(img, path, &error)) << error;
    MemoryImage back;
    ASSERT_TRUE(platform::LoadImageFile(path, back, error)) << error;
    EXPECT_EQ(Pixels(back), Pixels(img));

    std::string bad = dir / "no/such/folder/out.png";
    EXPECT_FALSE(platform::WritePng(img, bad, &error));
    EXPECT_EQ(error.rfind(bad + ": ", 0), 0u) << error;
    MemoryImage empty;
    EXPECT_FALSE(platform::WritePng(empty, dir / "empty.png", &error));
    EXPECT_FALSE(platform::WritePng(empty, dir / "empty.png"));  // no error text wanted
}

// Files this project did not write: the sample pictures of Debian's
// python-matplotlib-data (installed by tools/install-deps). Their pixels were
// read once with this decoder (the PNG's checked against a separate
// unfiltering) and pinned; the JPEG's allow for the IDCT's rounding.
TEST(ImageCodec, DecodesPicturesMadeElsewhere) {
    const std::string folder = "/usr/share/matplotlib/mpl-data/sample_data/";
    struct Case {
        const char* file;
        int width, height;
        int tolerance;
        struct { int x, y; uint32_t argb; } pixels[3];
    } cases[] = {
        {"logo2.png", 560, 120, 0, {{0, 0, 0xFFFFFFFFu}, {47, 28, 0xFFB56666u}, {108, 45, 0xFFFFE966u}}},
        {"grace_hopper.jpg", 512, 600, 2, {{0, 0, 0xFF15184Du}, {256, 300, 0xFFD88867u}, {500, 580, 0xFF0E0F14u}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder + c.file;
        MemoryImage img;
        std::string error;
        ASSERT_TRUE(platform::LoadImageFile(path, img, error))
            << error << " (tools/install-deps installs python-matplotlib-data)";
        ASSERT_EQ(img.GetWidth(), c.width);
        ASSERT_EQ(img.GetHeight(), c.height);
        for (const auto& p : c.pixels) {
            const uint32_t got = img.GetBits()[p.y * c.width + p.x];
            EXPECT_EQ(got >> 24, p.argb >> 24) << p.x << "," << p.y << std::hex << ": " << got;
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((p.argb >> shift) & 0xFF),
                            c.tolerance)
                    << p.x << "," << p.y << std::hex << ": " << got;
        }
    }

    // The same PNG cut short fails, naming the copy.
    TempDir dir;
    const std::string cut = Truncated(dir, folder + "logo2.png", "logo2-cut.png");
    MemoryImage img;
    std::string error;
    EXPECT_FALSE(platform::LoadImageFile(cut, img, error));
    EXPECT_EQ(error.rfind(cut + ": ", 0), 0u) << error;
    EXPECT_GT(error.size(), cut.size() + 2);
    EXPECT_EQ(img.GetWidth(), 0);
}
