#include "framework/data/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Repeat(char c, size_t n) { return std::string(n, c); }

struct EncodeCase {
    std::string input;
    std::string expected;
};

TEST(Base64Encode, GroupsPaddingAndLineBreaks) {
    std::string sixteenGroups;
    for (int i = 0; i < 16; ++i) sixteenGroups += "YWFh";
    const std::vector<EncodeCase> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {Repeat('a', 48), sixteenGroups + "\r\n"},
        {Repeat('a', 49), sixteenGroups + "\r\nYQ=="},
        {Repeat('a', 47), sixteenGroups.substr(0, 60) + "YWE=\r\n"},
        {Repeat('a', 96), sixteenGroups + "\r\n" + sixteenGroups + "\r\n"},
        {Repeat('a', 51), sixteenGroups + "\r\nYWFh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.size());
        EXPECT_EQ(kv::Base64Encode(c.input), c.expected);
    }
}

TEST(Base64Encode, NullBufferGivesEmptyText) {
    EXPECT_EQ(kv::Base64Encode(nullptr, 5), "");
}

TEST(Base64RoundTrip, EveryByteValueAndLength) {
    for (size_t length = 0; length <= 200; ++length) {
        std::vector<uint8_t> bytes(length);
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>((i * 37 + length) & 0xFF);
        const std::string text = kv::Base64Encode(bytes.data(), bytes.size());
        std::vector<uint8_t> decoded;
        EXPECT_TRUE(kv::Base64Decode(text.data(), text.size(), decoded)) << length;
        EXPECT_EQ(decoded, bytes) << length;
    }
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    const std::string text = kv::Base64Encode(all.data(), all.size());
    std::vector<uint8_t> decoded;
    kv::Base64Decode(text.data(), text.size(), decoded);
    EXPECT_EQ(decoded, all);
}

struct DecodeCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(Base64Decode, SkipsWhatIsNotInTheAlphabet) {
    const std::vector<DecodeCase> cases = {
        {"padded", "Zm9vYg==", "foob"},
        {"unpadded", "Zm9vYg", "foob"},
        {"line breaks inside", "Zm9v\r\nYmFy\n", "foobar"},
        {"blanks and high bytes", " Zm 9v\xC3\xA9\tYmFy ", "foobar"},
        {"only invalid bytes", "!!!!====", ""},
        {"invalid between groups", "Zm9v!*Zm9v", "foofoo"},
        {"leftover six bits dropped", "Zm9vY", "foo"},
        {"empty", "", ""},
        {"text ends at a zero byte", "YQBi", "a"},
        {"zero byte first", "AGE=", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kv::Base64Decode(c.input), c.expected);
    }
}

TEST(Base64Decode, BufferKeepsZeroBytesAndReportsTheExpectedSize) {
    const std::string text = "YQBi";  // "a\0b"
    std::vector<uint8_t> out{9, 9, 9, 9, 9};
    EXPECT_TRUE(kv::Base64Decode(text.data(), text.size(), out));
    EXPECT_EQ(out, (std::vector<uint8_t>{'a', 0, 'b'}));

    EXPECT_TRUE(kv::Base64Decode(nullptr, 0, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
