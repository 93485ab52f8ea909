#include "platform/CodePage.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace platform {

namespace {

struct Tables {
    uint32_t toUnicode[256] = {};
    std::unordered_map<uint32_t, uint8_t> fromUnicode;
    uint8_t lower[256] = {};
    uint8_t upper[256] = {};

    Tables() {
        iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1251");
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            std::fprintf(stderr, "platform: the WINDOWS-1251 converter is not available (iconv)\n");
            std::exit(1);
        }
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            unsigned char out[4] = {};
            char* ip = &in;
            char* op = reinterpret_cast<char*>(out);
            size_t il = 1, ol = 4;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            uint32_t cp = 0;
            if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && ol == 0)
                cp = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
            toUnicode[b] = cp;
            if (cp != 0 || b == 0)
                fromUnicode.emplace(cp, static_cast<uint8_t>(b));
        }
        iconv_close(cd);
        for (int b = 0; b < 256; ++b)
            lower[b] = upper[b] = static_cast<uint8_t>(b);
        for (int b = 'A'; b <= 'Z'; ++b) {
            lower[b] = static_cast<uint8_t>(b + 32);
            upper[b + 32] = static_cast<uint8_t>(b);
        }
        // Fold every pair whose code points are a Unicode upper/lower pair.
        auto fold = [&](uint32_t up, uint32_t lo) {
            auto u = fromUnicode.find(up), l = fromUnicode.find(lo);
            if (u == fromUnicode.end() || l == fromUnicode.end())
                return;
            lower[u->second] = l->second;
            upper[l->second] = u->second;
        };
        for (uint32_t c = 0x410; c <= 0x42F; ++c)
            fold(c, c + 0x20);  // А-Я, а-я
        for (uint32_t c = 0x400; c <= 0x40F; ++c)
            fold(c, c + 0x50);  // Ѐ-Џ, ѐ-џ
        fold(0x490, 0x491);     // Ґ ґ
    }
};

const Tables& T() {
    static const Tables tables;
    return tables;
}

}  // namespace

uint32_t CodePage::ToUnicode(uint8_t byte) { return T().toUnicode[byte]; }

int CodePage::FromUnicode(uint32_t codePoint) {
    if (codePoint == 0)
        return 0;
    auto it = T().fromUnicode.find(codePoint);
    return it == T().fromUnicode.end() ? -1 : it->second;
}

uint8_t CodePage::ToLower(uint8_t byte) { return T().lower[byte]; }
uint8_t CodePage::ToUpper(uint8_t byte) { return T().upper[byte]; }

uint32_t CodePage::DecodeUtf8(const std::string& s, size_t& pos) {
    auto at = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    uint8_t c = at(pos++);
    if (c < 0x80)
        return c;
    // C0 and C1 only start overlong forms; F5 to FF start nothing valid.
    int extra = c >= 0xF5 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
    if (extra < 0)
        return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if (pos >= s.size() || (at(pos) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (at(pos++) & 0x3F);
    }
    static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

void CodePage::AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string CodePage::ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char b : text) {
        uint32_t cp = ToUnicode(b);
        if (cp == 0 && b != 0)
            cp = '?';
        AppendUtf8(out, cp);
    }
    return out;
}

std::string CodePage::FromUtf8(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        int b = FromUnicode(DecodeUtf8(utf8, pos));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

}  // namespace platform
