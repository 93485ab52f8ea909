#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadWholeFile;
using testing_support::TempDir;

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

TEST(AtomicFile, ReplacesTheTargetWholeAndLeavesNothingBeside) {
    TempDir dir;
    const std::string target = dir.Write("save", "old");
    // What killed writes left: the target's temporaries go, others stay.
    dir.Write("save.tmpAbC123", "stale");
    dir.Write("save.tmpAb", "not one of ours");
    dir.Write("other.tmpAbC123", "another file's");
    const std::string bytes(100000, 'n');
    const platform::AtomicWriteResult r = platform::WriteFileAtomically(target, bytes.data(), bytes.size());
    ASSERT_TRUE(r) << std::strerror(r.error);
    EXPECT_TRUE(r.replaced);
    EXPECT_TRUE(ReadWholeFile(target) == bytes);
    struct stat st;
    ASSERT_EQ(0, ::stat(target.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ((std::set<std::string>{"save", "save.tmpAb", "other.tmpAbC123"}), Names(dir.Path()));

    // An empty file is a file too.
    ASSERT_TRUE(platform::WriteFileAtomically(target, "", 0));
    EXPECT_EQ("", ReadWholeFile(target));
}

TEST(AtomicFile, AFailedWriteChangesNothing) {
    TempDir dir;
    const auto missing = platform::WriteFileAtomically(dir / "none/save", "x", 1);
    EXPECT_EQ(ENOENT, missing.error);
    EXPECT_FALSE(missing.replaced);
    EXPECT_TRUE(Names(dir.Path()).empty());

    // A folder in the target's place is not replaced, and no temporary stays.
    fs::create_directory(dir / "save");
    dir.Write("save/inside", "kept");
    const auto folder = platform::WriteFileAtomically(dir / "save", "x", 1);
    EXPECT_NE(0, folder.error);
    EXPECT_FALSE(folder.replaced);
    EXPECT_EQ("kept", ReadWholeFile(dir / "save/inside"));
    EXPECT_EQ((std::set<std::string>{"save"}), Names(dir.Path()));
}

}  // namespace
