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

TEST(CodePage, CaseTablesFoldCyrillic) {
    EXPECT_EQ(CodePage::ToLower(0xC0), 0xE0);  // А а
    EXPECT_EQ(CodePage::ToUpper(0xE0), 0xC0);
    EXPECT_EQ(CodePage::ToLower(0xA8), 0xB8);  // Ё ё
    EXPECT_EQ(CodePage::ToLower('Q'), 'q');
    EXPECT_EQ(CodePage::ToLower('1'), '1');
    // The locale stays "C": code-page letters are not graphic to isgraph.
    EXPECT_FALSE(std::isgraph(0xE6));
}
