#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/FileAccess.h"
#include "ScopedWorkingFolder.h"
#include "UnmakeableFolder.h"

namespace {

class FileAccessTest : public ::testing::Test {
protected:
    const testing_support::TempDir& Dir() const { return mFolder.Dir(); }
    static mode_t ModeOf(const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    ScopedWorkingFolder mFolder;
};

TEST_F(FileAccessTest, FileTimesCountHundredNanosecondsSince1601) {
    const std::string file = Dir().Write("Saves/State", "x");
    // 2000-01-01 00:00:00.0012345 UTC.
    const timespec times[2] = {{946684800, 1234567}, {946684800, 1234567}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const uint64_t expected = (946684800ULL + 11644473600ULL) * 10000000ULL + 12345ULL;
    EXPECT_EQ(platform::GetFileTime("saves\\state"), expected);
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::GetFileTime(fd), expected);
    ::close(fd);
    EXPECT_EQ(platform::GetFileTime("saves\\none"), 0u);
    EXPECT_EQ(platform::GetFileTime(-1), 0u);
}

TEST_F(FileAccessTest, SystemTimeIsTheRealClockUnlessATestSetsIt) {
    const uint64_t before = (static_cast<uint64_t>(std::time(nullptr)) + 11644473600ULL) * 10000000ULL;
    const uint64_t now = platform::GetSystemTimeAsFileTime();
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 20000000ULL);  // within two seconds
    platform::SetSystemTimeAsFileTimeForTests(42);
    EXPECT_EQ(platform::GetSystemTimeAsFileTime(), 42u);
    platform::SetSystemTimeAsFileTimeForTests(0);
    EXPECT_GE(platform::GetSystemTimeAsFileTime(), before);
}

TEST_F(FileAccessTest, ExistenceAndDeletion) {
    Dir().Write("Saves/3.lua", "x");
    struct Case {
        const char* path;
        bool file, folder;
    };
    const Case cases[] = {
        {"saves\\3.LUA", true, false}, {"SAVES", false, true}, {"saves\\", false, true},
        {"saves\\4.lua", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::FileExists(c.path), c.file) << c.path;
        EXPECT_EQ(platform::FolderExists(c.path), c.folder) << c.path;
    }
    EXPECT_FALSE(platform::DeleteFile("saves"));  // never a folder
    EXPECT_TRUE(platform::FolderExists("saves"));
    EXPECT_TRUE(platform::DeleteFile("saves\\3.lua"));
    EXPECT_FALSE(platform::FileExists("Saves/3.lua"));
    EXPECT_FALSE(platform::DeleteFile("saves\\3.lua"));
}

TEST_F(FileAccessTest, CreateDirectoriesMakesMissingParentsOwnerOnly) {
    ::umask(022);
    EXPECT_TRUE(platform::CreateDirectories("Company\\Product\\cached\\sound\\"));
    EXPECT_TRUE(platform::FolderExists("company/product/CACHED/sound"));
    for (const char* p : {"Company", "Company/Product", "Company/Product/cached/sound"})
        EXPECT_EQ(ModeOf(Dir() / p), 0700u) << p;
    // An existing folder in another case is reused, not duplicated.
    EXPECT_TRUE(platform::CreateDirectories("COMPANY\\product\\saves"));
    EXPECT_TRUE(platform::FolderExists("Company/Product/saves"));
    EXPECT_NE(::access("COMPANY", F_OK), 0);
    EXPECT_TRUE(platform::CreateDirectories("Company\\Product"));  // already there
    // A file in the way fails.
    Dir().Write("blocker", "");
    EXPECT_FALSE(platform::CreateDirectories("blocker\\sub"));
    EXPECT_FALSE(platform::CreateDirectories(""));
    EXPECT_TRUE(platform::CreateDirectories(Dir() / "abs/olute"));
    EXPECT_TRUE(platform::FolderExists(Dir() / "abs/olute"));
}

// A caller reports why a folder is missing; the cause used to be lost, so
// that the next file opened in it reported "No such file or directory".
TEST_F(FileAccessTest, AFolderThatCannotBeMadeKeepsItsCauseInErrno) {
    testing_support::TempDir scratch;
    for (const auto& c : testing_support::UnmakeableFolders(scratch)) {
        SCOPED_TRACE(c.name);
        errno = 0;
        EXPECT_FALSE(platform::CreateDirectories(c.path));
        EXPECT_EQ(std::strerror(errno), c.reason);
    }
    errno = 0;
    EXPECT_FALSE(platform::CreateDirectories(""));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileAccessTest, CurrentDirectoryIsTheWorkingFolder) {
    EXPECT_EQ(platform::GetCurrentDirectory(), Dir().Path());
    // A working folder the code page cannot spell is reached through ".".
    const std::string odd = Dir() / "caf\xC3\xA9";
    ASSERT_EQ(::mkdir(odd.c_str(), 0700), 0);
    ASSERT_EQ(::chdir(odd.c_str()), 0);
    EXPECT_EQ(platform::GetCurrentDirectory(), ".");
}

TEST_F(FileAccessTest, GrantAccessGivesOnlyTheOwnerAccess) {
    const std::string folder = Dir() / "saves";
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    ::chmod(folder.c_str(), 0777);
    const std::string file = Dir().Write("saves/1", "x");
    ::chmod(file.c_str(), 0666);
    EXPECT_TRUE(platform::GrantAccess("SAVES"));
    EXPECT_TRUE(platform::GrantAccess("saves\\1"));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(file), 0600u);
}

TEST_F(FileAccessTest, GrantAccessRefusesLinksMissingPathsAndOtherUsersEntries) {
    const std::string target = Dir().Write("target", "x");
    ::chmod(target.c_str(), 0644);
    ASSERT_EQ(::symlink(target.c_str(), (Dir() / "link").c_str()), 0);
    EXPECT_FALSE(platform::GrantAccess("link"));
    EXPECT_EQ(ModeOf(target), 0644u);

    const std::string folderTarget = Dir() / "realdir";
    ASSERT_EQ(::mkdir(folderTarget.c_str(), 0755), 0);
    ::chmod(folderTarget.c_str(), 0755);
    ASSERT_EQ(::symlink(folderTarget.c_str(), (Dir() / "dirlink").c_str()), 0);
    EXPECT_FALSE(platform::GrantAccess("dirlink"));
    EXPECT_EQ(ModeOf(folderTarget), 0755u);

    EXPECT_FALSE(platform::GrantAccess("missing"));
    EXPECT_FALSE(platform::GrantAccess(""));

    ASSERT_EQ(::mkfifo((Dir() / "fifo").c_str(), 0644), 0);
    EXPECT_FALSE(platform::GrantAccess("fifo"));

    // Another user's file: possible to set up only with the rights to chown.
    const std::string foreign = Dir().Write("foreign", "x");
    ::chmod(foreign.c_str(), 0644);
    if (::chown(foreign.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give a file to another user here";
    EXPECT_FALSE(platform::GrantAccess("foreign"));
    EXPECT_EQ(ModeOf(foreign), 0644u);
}

}  // namespace
