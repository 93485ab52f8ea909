#include <gtest/gtest.h>

#include <cctype>

#include "platform/CodePage.h"

using platform::CodePage;

TEST(CodePage, EveryByteRoundTripsExceptTheUnmappedOne) {
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string back = CodePage::FromUtf8(CodePage::ToUtf8(one));
        if (b == 0x98)
            EXPECT_EQ(back, "?");
        else
            EXPECT_EQ(back, one) << std::hex << b;
    }
    EXPECT_EQ(CodePage::ToUnicode(0x98), 0u);
}

TEST(CodePage, ConvertsCyrillicAndReplacesWhatItLacks) {
    const std::string utf8 = "Кол-во изображений для этажей не делится на 2!";
    std::string cp = CodePage::FromUtf8(utf8);
    EXPECT_EQ(cp.size(), 46u);
    EXPECT_EQ(static_cast<uint8_t>(cp[0]), 0xCA);  // К
    EXPECT_EQ(CodePage::ToUtf8(cp), utf8);
    EXPECT_EQ(CodePage::FromUtf8("😀"), "?");
    EXPECT_EQ(CodePage::FromUtf8("€"), "\x88");
    EXPECT_EQ(CodePage::FromUnicode(0x1F600), -1);
    EXPECT_EQ(CodePage::FromUtf8("a\xFF" "b"), "a?b");
}

// Lead bytes F8 to FF were read as the start of three-byte sequences.
TEST(CodePage, DecodesOnlyValidUtf8) {
    struct Case {
        std::string bytes;
        uint32_t codePoint;
        size_t consumed;
    };
    const Case cases[] = {
        {"A", 'A', 1},
        {"\xC2\x80", 0x80, 2},
        {"\xD0\x96", 0x416, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\xFA\x90\x90", 0xFFFD, 1},
        {"\xF8\x88\x80\x80\x80", 0xFFFD, 1},
        {"\xFC\x84\x80\x80\x80\x80", 0xFFFD, 1},
        {"\xFE\x80\x80", 0xFFFD, 1},
        {"\xFF\x80\x80", 0xFFFD, 1},
        {"\xF5\x80\x80\x80", 0xFFFD, 1},
        {"\xF4\x90\x80\x80", 0xFFFD, 4},  // above U+10FFFF
        {"\xC0\x80", 0xFFFD, 1},              // overlong
        {"\xE0\x80\x80", 0xFFFD, 3},          // overlong
        {"\xED\xA0\x80", 0xFFFD, 3},          // a surrogate
        {"\x80", 0xFFFD, 1},
        {"\xE2\x82" "A", 0xFFFD, 2},          // cut short: the next character stays
    };
    for (const Case& c : cases) {
        size_t pos = 0;
        EXPECT_EQ(CodePage::DecodeUtf8(c.bytes, pos), c.codePoint) << testing::PrintToString(c.bytes);
        EXPECT_EQ(pos, c.consumed) << testing::PrintToString(c.bytes);
    }
    EXPECT_EQ(CodePage::FromUtf8("a\xFA\x90\x90" "b"), "a???b");
}

TEST(CodePage, CaseTablesFoldCyrillic) {
    EXPECT_EQ(CodePage::ToLower(0xC0), 0xE0);  // А а
    EXPECT_EQ(CodePage::ToUpper(0xE0), 0xC0);
    EXPECT_EQ(CodePage::ToLower(0xA8), 0xB8);  // Ё ё
    EXPECT_EQ(CodePage::ToLower('Q'), 'q');
    EXPECT_EQ(CodePage::ToLower('1'), '1');
    // The locale stays "C": code-page letters are not graphic to isgraph.
    EXPECT_FALSE(std::isgraph(0xE6));
}
