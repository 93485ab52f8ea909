#include "framework/data/Base64.h"

#include <array>

namespace kv {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kGroupsPerLine = 16;
constexpr uint8_t kInvalid = 0xFF;

const std::array<uint8_t, 256>& ReverseTable() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t;
        t.fill(kInvalid);
        for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
        return t;
    }();
    return table;
}

}  // namespace

std::string Base64Encode(const unsigned char* bytes, size_t length) {
    std::string out;
    if (!bytes || length == 0) return out;
    out.reserve((length + 2) / 3 * 4 + (length / 48 + 1) * 2);
    int groups = 0;
    for (size_t i = 0; i < length; i += 3) {
        const size_t left = length - i;
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        if (left > 1) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (left > 2) v |= bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[v & 63] : '=';
        if (++groups == kGroupsPerLine) {
            out += "\r\n";
            groups = 0;
        }
    }
    return out;
}

std::string Base64Encode(const std::string& bytes) {
    return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool Base64Decode(const char* text, size_t length, std::vector<uint8_t>& out) {
    out.clear();
    if (!text) return length == 0;
    const auto& rev = ReverseTable();
    size_t valid = 0;
    for (size_t i = 0; i < length; ++i)
        if (rev[static_cast<uint8_t>(text[i])] != kInvalid) ++valid;
    const size_t rest = valid % 4;
    const size_t expected = valid / 4 * 3 + (rest == 3 ? 2 : rest == 2 ? 1 : 0);
    out.reserve(expected);

    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t v = rev[static_cast<uint8_t>(text[i])];
        if (v == kInvalid) continue;
        acc = (acc << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
        acc &= (1u << bits) - 1;  // keep only the pending bits
    }
    return out.size() == expected;
}

std::string Base64Decode(const std::string& text) {
    std::vector<uint8_t> bytes;
    Base64Decode(text.data(), text.size(), bytes);
    std::string out(bytes.begin(), bytes.end());
    const size_t zero = out.find('\0');
    if (zero != std::string::npos) out.resize(zero);
    return out;
}

}  // namespace kv
