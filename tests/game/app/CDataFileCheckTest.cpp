#include "game/app/CDataFileCheck.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ScopedWorkingFolder.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

std::uint32_t Crc(const std::string& bytes) {
    return tg::CalcCrc(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data()));
}

TEST(CalcCrc, KnownValues) {
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"", 0u},
        {"abc", 0xCA6598D0u},
        {"123456789", 0x2DFD2D88u},
        // The register starts at 0, so a zero byte leaves it at 0.
        {std::string(1, '\0'), 0u},
        {std::string("\x01", 1), 0x77073096u},
    };
    for (const auto& [bytes, crc] : cases) EXPECT_EQ(Crc(bytes), crc) << '"' << bytes << '"';
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Crc(all), 0x2493092Bu);
    EXPECT_EQ(tg::CalcCrc(0, nullptr), 0u);
}

TEST(CheckFileCrc, PrintsWhyAFileFails) {
    ScopedWorkingFolder folder;
    folder.Dir().Write("properties/a.xml", "abc");
    folder.Dir().Write("properties/sub/b.xml", "");
    const struct {
        const char* path;
        std::uint32_t expected;
        bool pass;
        const char* printed;
    } cases[] = {
        {"properties\\a.xml", 0xCA6598D0u, true, ""},
        {"PROPERTIES\\A.XML", 0xCA6598D0u, true, ""},
        {"properties\\a.xml", 0xCA6598D1u, false, "crc: \"properties\\a.xml\" file crc is not valid"},
        {"properties\\gone.xml", 0, false, "crc: file not found \"properties\\gone.xml\""},
        // A folder cannot be opened as a file.
        {"properties\\sub", 0, false, "crc: file not found \"properties\\sub\""},
    };
    for (const auto& c : cases) {
        CaptureStdout();
        EXPECT_EQ(tg::CheckFileCrc(c.path, c.expected), c.pass) << c.path;
        EXPECT_EQ(GetCapturedStdout(), c.printed) << c.path;
    }
}

TEST(CheckFileCrc, ReadsFilesLargerThanOneBuffer) {
    ScopedWorkingFolder folder;
    std::string big(200000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 300);
    folder.Dir().Write("big.bin", big);
    CaptureStdout();
    EXPECT_TRUE(tg::CheckFileCrc("big.bin", Crc(big)));
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST(ParseCrcValue, PlainUnsignedDecimalsOnly) {
    const struct {
        const char* text;
        bool ok;
        std::uint32_t value;
    } cases[] = {
        {"0", true, 0},
        {"3395655888", true, 3395655888u},
        {"2147483648", true, 2147483648u},
        {"4294967295", true, 4294967295u},
        {" 17\t", true, 17},
        {"0017", true, 17},
        {"4294967296", false, 0},
        {"99999999999999999999999", false, 0},
        {"-899311408", false, 0},
        {"+5", false, 0},
        {"12abc", false, 0},
        {"0x10", false, 0},
        {"", false, 0},
        {"  ", false, 0},
    };
    for (const auto& c : cases) {
        std::uint32_t value = 12345;
        EXPECT_EQ(tg::ParseCrcValue(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 12345u) << '"' << c.text << '"';
    }
}

struct FolderCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path under the working folder, content
    const char* sig;                                          // nullptr: no xml.sig
    bool pass;
    const char* printed;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class CheckDataFilesTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(CheckDataFilesTest, ChecksEveryDataFileAgainstTheSigFile) {
    const FolderCase& c = GetParam();
    ScopedWorkingFolder folder;
    for (const auto& [path, content] : c.files) folder.Dir().Write(path, content);
    if (c.sig) folder.Dir().Write("xml.sig", c.sig);
    CaptureStdout();
    EXPECT_EQ(tg::CheckDataFiles("xml.sig"), c.pass);
    EXPECT_EQ(GetCapturedStdout(), c.printed);
}

// "abc" checks to 3395655888 (0xCA6598D0, above 2^31), "abd" to 1409355123.
const FolderCase kFolderCases[] = {
    {"AllMatch", {{"properties/a.xml", "abc"}, {"properties/b.xml", "abd"}},
     "[crc]\na.xml=3395655888\nb.xml=1409355123\n", true, ""},
    {"ValueAbove2To31ComparesUnsigned", {{"properties/a.xml", "abc"}}, "[crc]\na.xml=3395655888\n", true, ""},
    // What a signed 32-bit reader would have made of it is not the value.
    {"NegativeValueReadsAsZero", {{"properties/a.xml", "abc"}}, "[crc]\na.xml=-899311408\n", false,
     "crc: \"properties\\a.xml\" file crc is not valid"},
    {"GarbageValueReadsAsZero", {{"properties/a.xml", ""}, {"properties/b.xml", "abc"}},
     "[crc]\na.xml=zero\nb.xml=3395655888x\n", false, "crc: \"properties\\b.xml\" file crc is not valid"},
    {"ChangedByte", {{"properties/a.xml", "abd"}}, "[crc]\na.xml=3395655888\n", false,
     "crc: \"properties\\a.xml\" file crc is not valid"},
    {"KeysIgnoreCase", {{"properties/a.xml", "abc"}}, "[CRC]\nA.XML=3395655888\n", true, ""},
    {"NoKeyEmptyFilePasses", {{"properties/a.xml", ""}}, "[crc]\n", true, ""},
    {"NoKeyNonEmptyFileFails", {{"properties/a.xml", "abc"}}, "[crc]\n", false,
     "crc: \"properties\\a.xml\" file crc is not valid"},
    {"ZeroBytesWithZero", {{"properties/a.xml", ""}}, "[crc]\na.xml=0\n", true, ""},
    {"ZeroBytesWithAnotherValue", {{"properties/a.xml", ""}}, "[crc]\na.xml=3395655888\n", false,
     "crc: \"properties\\a.xml\" file crc is not valid"},
    {"KeyInAnotherSectionDoesNotCount", {{"properties/a.xml", "abc"}}, "[other]\na.xml=3395655888\n", false,
     "crc: \"properties\\a.xml\" file crc is not valid"},
    {"MissingSigFailsNonEmptyFiles", {{"properties/a.xml", ""}, {"properties/b.xml", "abc"}}, nullptr, false,
     "crc: \"properties\\b.xml\" file crc is not valid"},
    {"StringTableSkippedInAnyCase",
     {{"properties/strings.xml", "x"}, {"properties/Strings.XML", "y"}, {"properties/STRINGS.XML", "z"}},
     "[crc]\n", true, ""},
    {"SubFolderNotDescended", {{"properties/sub/a.xml", "abc"}, {"properties/sub/deeper/b.xml", "abc"}}, "[crc]\n",
     true, ""},
    {"MissingPropertiesFolderPasses", {{"other/a.xml", "abc"}}, nullptr, true, ""},
    // Listing order ignores case; the first failure ends the test.
    {"FirstFailureStops", {{"properties/B.xml", "abc"}, {"properties/a.xml", "abc"}, {"properties/c.xml", "abc"}},
     "[crc]\nc.xml=3395655888\n", false, "crc: \"properties\\a.xml\" file crc is not valid"},
};

INSTANTIATE_TEST_SUITE_P(Folders, CheckDataFilesTest, ::testing::ValuesIn(kFolderCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(CheckDataFiles, AFileThatCannotBeOpenedIsNotFound) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens any file";
    ScopedWorkingFolder folder;
    const std::string path = folder.Dir().Write("properties/a.xml", "abc");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    CaptureStdout();
    EXPECT_FALSE(tg::CheckDataFiles("xml.sig"));
    EXPECT_EQ(GetCapturedStdout(), "crc: file not found \"properties\\a.xml\"");
}

TEST(CheckDataFiles, AListedEntryThatIsGoneIsNotFound) {
    ScopedWorkingFolder folder;
    folder.Dir().Write("properties/a.xml", "");
    ASSERT_EQ(::symlink("nowhere.xml", (folder.Dir() / "properties/b.xml").c_str()), 0);
    CaptureStdout();
    EXPECT_FALSE(tg::CheckDataFiles("xml.sig"));
    EXPECT_EQ(GetCapturedStdout(), "crc: file not found \"properties\\b.xml\"");
}

TEST(MakeDataFileSig, WritesWhatTheCheckAccepts) {
    ScopedWorkingFolder folder;
    folder.Dir().Write("properties/b.xml", "abd");
    folder.Dir().Write("properties/A.xml", "abc");
    folder.Dir().Write("properties/empty.xml", "");
    folder.Dir().Write("properties/Strings.xml", "skipped");
    folder.Dir().Write("properties/sub/c.xml", "skipped");

    std::string text, error;
    ASSERT_TRUE(tg::MakeDataFileSig("properties", text, error)) << error;
    EXPECT_EQ(text, "[crc]\nA.xml=3395655888\nb.xml=1409355123\nempty.xml=0\n");
    folder.Dir().Write("xml.sig", text);
    CaptureStdout();
    EXPECT_TRUE(tg::CheckDataFiles("xml.sig"));
    EXPECT_EQ(GetCapturedStdout(), "");

    folder.Dir().Write("properties/b.xml", "abe");
    CaptureStdout();
    EXPECT_FALSE(tg::CheckDataFiles("xml.sig"));
    EXPECT_EQ(GetCapturedStdout(), "crc: \"properties\\b.xml\" file crc is not valid");
}

TEST(MakeDataFileSig, RefusesNamesTheSigFileCannotHold) {
    const struct {
        const char* file;
        const char* other;  // a second file, or nullptr
    } cases[] = {
        {"a=b.xml", nullptr},
        {";a.xml", nullptr},
        {"[a].xml", nullptr},
        {" a.xml", nullptr},
        {"a.xml ", nullptr},
        {"a.xml", "A.XML"},
    };
    for (const auto& c : cases) {
        ScopedWorkingFolder folder;
        folder.Dir().Write(std::string("properties/") + c.file, "abc");
        if (c.other) folder.Dir().Write(std::string("properties/") + c.other, "abd");
        std::string text = "untouched", error;
        EXPECT_FALSE(tg::MakeDataFileSig("properties", text, error)) << c.file;
        EXPECT_EQ(text, "untouched");
        EXPECT_NE(error.find("properties\\"), std::string::npos) << error;
    }
}

}  // namespace
