#include "platform/ImageCodec.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "platform/MemoryImage.h"
#include "platform/PathResolver.h"

namespace platform {

namespace {

// The decoders below run between setjmp and a possible longjmp, so they hold
// only plain C data: a message buffer, raw pointers and malloc'd memory.
struct CodecResult {
    uint32_t* pixels = nullptr;  // malloc'd, w * h
    int width = 0;
    int height = 0;
    char message[200] = {0};
};

void SetMessage(CodecResult* r, const char* text) {
    std::snprintf(r->message, sizeof r->message, "%s", text);
}

bool SizeOk(unsigned long w, unsigned long h) {
    return w > 0 && h > 0 && w <= static_cast<unsigned long>(Sexy::MemoryImage::kMaxSide) &&
           h <= static_cast<unsigned long>(Sexy::MemoryImage::kMaxSide);
}

// ---- PNG ----

struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t pos;
    CodecResult* result;
    jmp_buf jump;
};

void PngError(png_structp png, png_const_charp msg) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    SetMessage(src->result, msg && *msg ? msg : "damaged PNG data");
    longjmp(src->jump, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->size - src->pos < n)
        png_error(png, "unexpected end of file");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

// Pixels come out as R, G, B, A bytes and are packed in place afterwards.
bool DecodePng(const unsigned char* data, size_t size, CodecResult* result) {
    PngSource src;
    src.data = data;
    src.size = size;
    src.pos = 0;
    src.result = result;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, PngError, PngWarning);
    if (!png) {
        SetMessage(result, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_bytep* volatile rows = nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SetMessage(result, "out of memory");
        return false;
    }
    if (setjmp(src.jump)) {
        std::free(rows);
        std::free(result->pixels);
        result->pixels = nullptr;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, PngRead);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!SizeOk(w, h))
        png_error(png, "image too large");
    int depth = png_get_bit_depth(png, info);
    int type = png_get_color_type(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4)
        png_error(png, "unsupported pixel layout");

    result->pixels = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(w) * h * 4));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    if (!result->pixels || !rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = reinterpret_cast<png_bytep>(result->pixels + static_cast<size_t>(y) * w);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    std::free(rows);
    rows = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);

    size_t n = static_cast<size_t>(w) * h;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(result->pixels);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* p = bytes + i * 4;
        result->pixels[i] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                            (static_cast<uint32_t>(p[1]) << 8) | p[2];
    }
    result->width = static_cast<int>(w);
    result->height = static_cast<int>(h);
    return true;
}

// ---- JPEG ----

struct JpegError {
    jpeg_error_mgr mgr;
    CodecResult* result;
    jmp_buf jump;
};

void JpegExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    SetMessage(err->result, text);
    longjmp(err->jump, 1);
}

// A file that ends early is an error here, not a picture padded with grey.
void JpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        JpegExit(cinfo);
}

bool DecodeJpeg(const unsigned char* data, size_t size, CodecResult* result) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegExit;
    err.mgr.emit_message = JpegMessage;
    err.result = result;
    unsigned char* volatile row = nullptr;
    if (setjmp(err.jump)) {
        std::free(row);
        std::free(result->pixels);
        result->pixels = nullptr;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    cinfo.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    unsigned long w = cinfo.output_width, h = cinfo.output_height;
    int comps = cinfo.output_components;
    if (!SizeOk(w, h)) {
        SetMessage(result, "image too large");
        longjmp(err.jump, 1);
    }
    result->pixels = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(w) * h * 4));
    row = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w) * comps));
    if (!result->pixels || !row) {
        SetMessage(result, "out of memory");
        longjmp(err.jump, 1);
    }
    // Adobe writes CMYK inverted (0 is full ink).
    bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        size_t y = cinfo.output_scanline;
        JSAMPROW rp = row;
        jpeg_read_scanlines(&cinfo, &rp, 1);
        uint32_t* out = result->pixels + y * w;
        for (unsigned long x = 0; x < w; ++x) {
            const unsigned char* p = row + x * comps;
            uint32_t r, g, b;
            if (comps == 1) {
                r = g = b = p[0];
            } else if (comps == 4) {
                uint32_t c = p[0], m = p[1], ye = p[2], k = p[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    ye = 255 - ye;
                    k = 255 - k;
                }
                r = (c * k + 127) / 255;
                g = (m * k + 127) / 255;
                b = (ye * k + 127) / 255;
            } else {
                r = p[0];
                g = p[1];
                b = p[2];
            }
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    row = nullptr;
    result->width = static_cast<int>(w);
    result->height = static_cast<int>(h);
    return true;
}

// ---- PNG writing ----

struct PngSink {
    FILE* file;
    CodecResult* result;
    jmp_buf jump;
};

void PngWriteError(png_structp png, png_const_charp msg) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    SetMessage(sink->result, msg && *msg ? msg : "cannot write PNG data");
    longjmp(sink->jump, 1);
}

void PngWriteData(png_structp png, png_bytep data, png_size_t n) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, n, sink->file) != n)
        png_error(png, "write failed");
}

void PngFlush(png_structp) {}

// rgba holds h rows of w * 4 bytes.
bool EncodePng(FILE* file, const unsigned char* rgba, int w, int h, CodecResult* result) {
    PngSink sink;
    sink.file = file;
    sink.result = result;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, PngWriteError, PngWarning);
    if (!png) {
        SetMessage(result, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        SetMessage(result, "out of memory");
        return false;
    }
    if (setjmp(sink.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, PngWriteData, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * w * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool LoadImageFile(const std::string& path, Sexy::MemoryImage& out, std::string& error) {
    std::string data;
    if (!ReadFile(path, data)) {
        error = path + ": cannot read the file";
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    static const unsigned char kPngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    CodecResult result;
    bool ok;
    if (data.size() >= 8 && std::memcmp(bytes, kPngSig, 8) == 0) {
        ok = DecodePng(bytes, data.size(), &result);
    } else if (data.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        ok = DecodeJpeg(bytes, data.size(), &result);
    } else {
        error = path + ": not a PNG or JPEG image";
        return false;
    }
    if (!ok) {
        error = path + ": " + result.message;
        return false;
    }
    if (!out.Create(result.width, result.height)) {
        std::free(result.pixels);
        error = path + ": image too large";
        return false;
    }
    std::memcpy(out.GetBits(), result.pixels,
                static_cast<size_t>(result.width) * result.height * sizeof(uint32_t));
    std::free(result.pixels);
    out.BitsChanged();
    return true;
}

bool WritePng(const Sexy::Image& img, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = path + ": " + reason;
        return false;
    };
    int w = img.GetWidth(), h = img.GetHeight();
    const uint32_t* bits = img.GetBits();
    if (w <= 0 || h <= 0 || !bits)
        return fail("the image is empty");
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
        uint32_t p = bits[i];
        rgba[i * 4 + 0] = static_cast<unsigned char>(p >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(p >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(p);
        rgba[i * 4 + 3] = static_cast<unsigned char>(p >> 24);
    }
    FILE* file = OpenFile(path, "wb");
    if (!file)
        return fail(std::string("cannot open for writing: ") + std::strerror(errno));
    CodecResult result;
    bool ok = EncodePng(file, rgba.data(), w, h, &result);
    bool closed = std::fclose(file) == 0;
    if (!ok)
        return fail(result.message);
    if (!closed)
        return fail("write failed");
    return true;
}

}  // namespace platform
