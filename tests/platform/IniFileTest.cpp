#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "ScopedWorkingFolder.h"

namespace {

const char kSig[] =
    "\xEF\xBB\xBF; checksums of the shipped data tables\r\n"
    "top=1\r\n"
    "[CRC]\r\n"
    "Shapes.xml = 12345 \r\n"
    "SHAPES.XML=999\r\n"
    "# a comment = 5\r\n"
    "no equals sign here\r\n"
    "big=4294967295\r\n"
    "minus=-1\r\n"
    "wide=4294967296\r\n"
    "trail=12abc\r\n"
    "plus=+7\r\n"
    "words=abc\r\n"
    "sign=-\r\n"
    "empty=\r\n"
    "  [ other ]  \r\n"
    "shapes.xml=1\r\n"
    "[crc]\r\n"
    "late=3\r\n";

TEST(IniFile, PrivateProfileIntFollowsTheWindowsRules) {
    ScopedWorkingFolder folder;
    folder.Dir().Write("xml.sig", kSig);
    const std::string file = folder.Dir().Path() + "\\XML.SIG";
    struct Case {
        const char* section;
        const char* key;
        uint32_t expected;
    };
    const Case cases[] = {
        {"crc", "shapes.xml", 12345},  // keys ignore case, the first duplicate wins, values are trimmed
        {"CRC", "Shapes.XML", 12345},
        {"crc", "big", 0xFFFFFFFFu},
        {"crc", "minus", 0xFFFFFFFFu},
        {"crc", "wide", 0u},          // read as 64 bits, truncated to 32
        {"crc", "trail", 12},
        {"crc", "plus", 7},
        {"crc", "words", 77},         // no digits: the default
        {"crc", "sign", 77},
        {"crc", "empty", 77},
        {"crc", "# a comment", 77},
        {"crc", "missing", 77},
        {"crc", "late", 3},           // a section may continue further down
        {"other", "shapes.xml", 1},
        {"", "top", 1},
        {"nosection", "big", 77},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::GetPrivateProfileInt(c.section, c.key, 77, file), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(platform::GetPrivateProfileInt("crc", "big", 77, folder.Dir() / "none.sig"), 77u);
}

TEST(IniFile, GetReturnsTheTrimmedText) {
    platform::IniFile ini;
    ini.Parse("[a]\nkey =  two words \nx=1=2\n[b\n");
    std::string value;
    ASSERT_TRUE(ini.Get("A", "KEY", value));
    EXPECT_EQ(value, "two words");
    ASSERT_TRUE(ini.Get("a", "x", value));
    EXPECT_EQ(value, "1=2");
    EXPECT_FALSE(ini.Get("b", "key", value));
    EXPECT_FALSE(ini.Load("/nonexistent/file.ini"));
    EXPECT_FALSE(ini.Get("a", "key", value));
}

}  // namespace
