#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/CodePage.h"
#include "platform/PathResolver.h"
#include "ScopedWorkingFolder.h"

using platform::PathAccess;
using platform::ResolvePath;

namespace {

class PathResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir().Write("properties/shapes.xml", "<shapes/>");
        Dir().Write("Scripts/Init.lua", "x = 1");
        ::mkdir((Dir() / "saves").c_str(), 0700);
        Dir().Write(platform::CodePage::ToUtf8("\xC4\xE0\xED\xED\xFB\xE5") + "/a.txt", "");  // "Данные"
    }
    const testing_support::TempDir& Dir() const { return mFolder.Dir(); }
    ScopedWorkingFolder mFolder;
};

struct ResolveCase {
    const char* input;
    PathAccess access;
    const char* expected;
};

TEST_F(PathResolverTest, ResolvesProgramPathsToTheEntriesOnDisk) {
    const ResolveCase cases[] = {
        {"properties\\Shapes.XML", PathAccess::ForRead, "properties/shapes.xml"},
        {"scripts\\init.lua", PathAccess::ForRead, "Scripts/Init.lua"},
        {"PROPERTIES\\\\shapes.xml", PathAccess::ForRead, "properties/shapes.xml"},
        {"properties//shapes.xml", PathAccess::ForRead, "properties/shapes.xml"},
        {"./Properties/./SHAPES.xml", PathAccess::ForRead, "./properties/./shapes.xml"},
        {"saves\\", PathAccess::ForRead, "saves/"},
        // Cyrillic folds through the code page: "данные\a.txt" finds "Данные".
        {"\xE4\xE0\xED\xED\xFB\xE5\\A.TXT", PathAccess::ForRead, "\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5/a.txt"},
        // Unresolved reads come back converted, so the open fails normally.
        {"missing\\Shapes.xml", PathAccess::ForRead, "missing/Shapes.xml"},
        {"properties\\none.xml", PathAccess::ForRead, "properties/none.xml"},
        // Writing: the last component keeps its spelling unless a case match exists.
        {"saves\\3.lua", PathAccess::ForWrite, "saves/3.lua"},
        {"SAVES\\New.lua", PathAccess::ForWrite, "saves/New.lua"},
        {"Properties\\SHAPES.XML", PathAccess::ForWrite, "properties/shapes.xml"},
        {"nofolder\\x.lua", PathAccess::ForWrite, "nofolder/x.lua"},
        {"", PathAccess::ForRead, ""},
    };
    for (const ResolveCase& c : cases) EXPECT_EQ(ResolvePath(c.input, c.access), c.expected) << c.input;
}

TEST_F(PathResolverTest, AbsolutePathsResolveToo) {
    EXPECT_EQ(ResolvePath(Dir().Path() + "\\PROPERTIES\\shapes.XML"), Dir().Path() + "/properties/shapes.xml");
    EXPECT_EQ(ResolvePath(Dir().Path() + "/saves/7", PathAccess::ForWrite), Dir().Path() + "/saves/7");
}

TEST_F(PathResolverTest, ExactMatchBeatsCaseMatchAndTiesTakeTheFirstInByteOrder) {
    Dir().Write("saves/data.txt", "lower");
    Dir().Write("saves/Data.txt", "upper");
    EXPECT_EQ(ResolvePath("saves\\data.txt"), "saves/data.txt");
    EXPECT_EQ(ResolvePath("saves\\Data.txt"), "saves/Data.txt");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ResolvePath("saves\\DATA.TXT"), "saves/Data.txt");
    EXPECT_EQ(ResolvePath("saves\\DATA.TXT"), "saves/Data.txt");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("platform: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one warning line: " << err;
}

TEST_F(PathResolverTest, WritingCreatesTheFileWithOwnerOnlyMode) {
    FILE* f = platform::OpenFile("saves\\3.lua", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("data", f);
    std::fclose(f);
    struct stat st;
    ASSERT_EQ(::stat("saves/3.lua", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string back;
    ASSERT_TRUE(platform::ReadFile("SAVES\\3.LUA", back));
    EXPECT_EQ(back, "data");
}

TEST_F(PathResolverTest, WritingThroughASymlinkFails) {
    Dir().Write("target.txt", "keep");
    ASSERT_EQ(::symlink((Dir() / "target.txt").c_str(), "saves/link"), 0);
    for (const char* mode : {"wb", "ab", "r+b", "w"}) {
        errno = 0;
        EXPECT_EQ(platform::OpenFile("saves\\link", mode), nullptr) << mode;
        EXPECT_EQ(errno, ELOOP) << mode;
        EXPECT_EQ(platform::OpenFile("Saves\\LINK", mode), nullptr) << mode;
    }
    EXPECT_EQ(testing_support::ReadWholeFile(Dir() / "target.txt"), "keep");
    // Reading may follow the link.
    std::string text;
    EXPECT_TRUE(platform::ReadFile("saves\\link", text));
    EXPECT_EQ(text, "keep");
}

TEST_F(PathResolverTest, OpenFileRefusesFoldersBadModesAndMissingParents) {
    errno = 0;
    EXPECT_EQ(platform::OpenFile("saves", "rb"), nullptr);
    EXPECT_EQ(errno, EISDIR);
    for (const char* mode : {"", "q", "rz", "rx"}) EXPECT_EQ(platform::OpenFile("properties\\shapes.xml", mode), nullptr) << mode;
    EXPECT_EQ(platform::OpenFile("nofolder\\x.lua", "wb"), nullptr);
    EXPECT_EQ(platform::OpenFile("", "rb"), nullptr);
    std::string text = "unchanged";
    EXPECT_FALSE(platform::ReadFile("saves", text));
    EXPECT_FALSE(platform::ReadFile("none.bin", text));
    EXPECT_EQ(text, "unchanged");
}

TEST_F(PathResolverTest, AppendAndExclusiveModes) {
    Dir().Write("saves/log.txt", "a");
    FILE* f = platform::OpenFile("saves\\LOG.txt", "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("b", f);
    std::fclose(f);
    EXPECT_EQ(testing_support::ReadWholeFile(Dir() / "saves/log.txt"), "ab");
    EXPECT_EQ(platform::OpenFile("saves\\log.txt", "wx"), nullptr);
    f = platform::OpenFile("saves\\fresh.txt", "wbx");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST_F(PathResolverTest, ReadFileKeepsBinaryContent) {
    const std::string bytes("a\0b\xFF\r\n", 6);
    Dir().Write("saves/bin", bytes);
    std::string back;
    ASSERT_TRUE(platform::ReadFile("saves\\BIN", back));
    EXPECT_EQ(back, bytes);
}

}  // namespace
