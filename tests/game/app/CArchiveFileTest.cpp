#include "game/app/CArchiveFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using tg::CArchiveFile;
using Status = CArchiveFile::Status;

// A fresh data folder, removed afterwards.
class ArchiveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/pyx-archive-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        mRoot = templ;
        mFolder = mRoot + "/data/";
        ASSERT_EQ(::mkdir(mFolder.c_str(), 0700), 0);
    }
    void TearDown() override { std::system(("rm -rf '" + mRoot + "'").c_str()); }

    void WriteRaw(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string ReadRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> List(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
            ::closedir(d);
        }
        return names;
    }

    std::string mRoot, mFolder;
};

TEST_F(ArchiveFileTest, WritesAndReadsBackWithItsHeader) {
    const std::string payload("serialization::archive\0\x01\xff tail", 31);
    ASSERT_TRUE(CArchiveFile::Write(mFolder, "saves\\state", payload));
    const std::string bytes = ReadRaw(mFolder + "saves/state");
    ASSERT_EQ(bytes.size(), CArchiveFile::kHeaderSize + payload.size());
    EXPECT_EQ(bytes.substr(0, 8), std::string("PYXSAVE\x1a", 8));
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(bytes.substr(CArchiveFile::kHeaderSize), payload);
    // Owner only, and no temporary file left beside it.
    struct stat st;
    ASSERT_EQ(::stat((mFolder + "saves/state").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(List(mFolder + "saves"), std::vector<std::string>{"state"});

    std::string loaded;
    ASSERT_TRUE(CArchiveFile::Read(mFolder, "saves/state", loaded));
    EXPECT_EQ(loaded, payload);
    // Replacing keeps one file.
    ASSERT_TRUE(CArchiveFile::Write(mFolder, "saves\\state", "second"));
    ASSERT_TRUE(CArchiveFile::Read(mFolder, "saves\\state", loaded));
    EXPECT_EQ(loaded, "second");
    EXPECT_EQ(List(mFolder + "saves").size(), 1u);
    // An empty payload is a valid save.
    ASSERT_TRUE(CArchiveFile::Write(mFolder, "empty", ""));
    ASSERT_TRUE(CArchiveFile::Read(mFolder, "empty", loaded));
    EXPECT_EQ(loaded, "");

    const CArchiveFile::Result missing = CArchiveFile::Read(mFolder, "saves/none", loaded);
    EXPECT_EQ(missing.status, Status::Missing);
}

TEST_F(ArchiveFileTest, DamagedFilesAreRefusedBeforeParsing) {
    const std::string good = CArchiveFile::Encode("the archive bytes of a save");
    auto with = [&good](size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    auto flip = [&good](size_t at, int bit) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"shorter than the header", good.substr(0, 10)},
        {"truncated payload", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, CArchiveFile::kHeaderSize)},
        {"bit flipped in the payload", flip(CArchiveFile::kHeaderSize + 5, 3)},
        {"bit flipped in the checksum", flip(12, 0)},
        {"bit flipped in the last byte", flip(good.size() - 1, 7)},
        {"wrong magic", with(0, 'Q')},
        {"a bare archive without header", "\x16\0\0\0\0\0\0\0serialization::archive"},
        {"wrong version", with(8, 2)},
        {"length past the file", with(16, static_cast<char>(good[16] + 1))},
        {"length far past the file", with(23, 0x7f)},
        {"bytes after the payload", good + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string payload = "untouched";
        const CArchiveFile::Result decoded = CArchiveFile::Decode(c.bytes, payload);
        EXPECT_EQ(decoded.status, Status::Damaged);
        EXPECT_EQ(payload, "untouched");

        WriteRaw(mFolder + "state", c.bytes);
        const CArchiveFile::Result read = CArchiveFile::Read(mFolder, "state", payload);
        EXPECT_EQ(read.status, Status::Damaged);
        EXPECT_NE(read.message.find("is damaged"), std::string::npos) << read.message;
        EXPECT_NE(read.message.find(mFolder + "state"), std::string::npos) << read.message;
        EXPECT_EQ(payload, "untouched");
    }
}

TEST_F(ArchiveFileTest, NamesLeavingTheDataFolderAreRefused) {
    ASSERT_EQ(::mkdir((mRoot + "/outside").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((mRoot + "/outside").c_str(), (mFolder + "out").c_str()), 0);
    WriteRaw(mRoot + "/outside/secret", CArchiveFile::Encode("not yours"));
    ASSERT_EQ(::symlink((mRoot + "/outside/secret").c_str(), (mFolder + "link").c_str()), 0);
    ASSERT_EQ(::mkdir((mFolder + "inner").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((mFolder + "inner").c_str(), (mFolder + "alias").c_str()), 0);

    const std::vector<const char*> refused = {
        "",          "..\\state",     "../state",       "saves/../../state", "saves\\..\\..\\state",
        "..",        "/etc/passwd",   "\\tmp\\state",   "C:\\state",         "saves/",
        "out/state", "out\\secret",   "link",           "out/new/state",
    };
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        std::string payload = "untouched";
        EXPECT_EQ(CArchiveFile::Write(mFolder, name, "x").status, Status::RefusedName);
        EXPECT_EQ(CArchiveFile::Read(mFolder, name, payload).status, Status::RefusedName);
        EXPECT_EQ(payload, "untouched");
    }
    // Nothing was written outside, the planted target is unchanged.
    EXPECT_EQ(List(mRoot + "/outside"), std::vector<std::string>{"secret"});  // no "new" folder
    EXPECT_EQ(ReadRaw(mRoot + "/outside/secret"), CArchiveFile::Encode("not yours"));

    // Links that stay inside are fine, and so are names with dots in them.
    for (const char* name : {"alias/state", "saves\\1", "a/b/c", "./x", "..x", "saves/.hidden"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(CArchiveFile::Write(mFolder, name, name));
        std::string payload;
        ASSERT_TRUE(CArchiveFile::Read(mFolder, name, payload));
        EXPECT_EQ(payload, name);
    }
}

// A write that fails part-way (here the file-size limit, as a full disk
// would) reports the error and leaves the previous save as it was.
TEST_F(ArchiveFileTest, FailedWriteKeepsThePreviousSave) {
    ASSERT_TRUE(CArchiveFile::Write(mFolder, "state", "the old save"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const CArchiveFile::Result result = CArchiveFile::Write(mFolder, "state", std::string(100000, 'n'));
        std::string payload;
        const bool old = CArchiveFile::Read(mFolder, "state", payload) && payload == "the old save";
        ::_exit(result.status == Status::IoError && !result.message.empty() && old ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string payload;
    ASSERT_TRUE(CArchiveFile::Read(mFolder, "state", payload));
    EXPECT_EQ(payload, "the old save");
    EXPECT_EQ(List(mFolder), std::vector<std::string>{"state"});  // the temporary file is gone
}

// The payload of generation n: it names itself, and its length varies, so a
// mixture of two saves or a cut-off one cannot pass for a whole one.
std::string Generation(unsigned n) {
    std::string payload = "generation " + std::to_string(n) + "|";
    payload.append(1000 + (n * 7919u) % 60000u, static_cast<char>('a' + n % 26));
    return payload;
}

bool IsWholeGeneration(const std::string& payload, unsigned& n) {
    if (std::sscanf(payload.c_str(), "generation %u|", &n) != 1) return false;
    return payload == Generation(n);
}

// A process saving over and over is killed at random moments; the file on
// disk is always a whole save, old or new, and loads.
TEST_F(ArchiveFileTest, KilledWhileSavingLeavesTheOldOrTheNewFile) {
    ASSERT_TRUE(CArchiveFile::Write(mFolder, "saves\\state", Generation(0)));
    std::mt19937 random(12345);
    std::set<unsigned> seen;
    // Two seconds, or longer on a loaded machine (or under ThreadSanitizer,
    // where a child starts slowly) until the kills have hit enough saves.
    const auto now = [] { return std::chrono::steady_clock::now(); };
    const auto end = now() + std::chrono::milliseconds(2000), cutoff = now() + std::chrono::seconds(20);
    int kills = 0, midWrite = 0;
    unsigned start = 1;
    while (now() < cutoff && (now() < end || kills < 20 || midWrite < 1 || seen.size() < 2)) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned n = start;; ++n) CArchiveFile::Write(mFolder, "saves\\state", Generation(n));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ++kills;
        // A temporary file left behind: this kill landed in the middle of a save.
        if (List(mFolder + "saves").size() > 1) ++midWrite;

        std::string payload;
        const CArchiveFile::Result read = CArchiveFile::Read(mFolder, "saves\\state", payload);
        ASSERT_TRUE(read) << read.message << " after " << kills << " kills";
        unsigned n = 0;
        ASSERT_TRUE(IsWholeGeneration(payload, n)) << "after " << kills << " kills";
        seen.insert(n);
        start = n + 1000;  // each child's saves differ from the earlier ones
    }
    EXPECT_GE(kills, 20);
    EXPECT_GE(midWrite, 1);
    EXPECT_GE(seen.size(), 2u);  // the children did replace the file
    // The next save clears what the killed ones left beside the file.
    ASSERT_TRUE(CArchiveFile::Write(mFolder, "saves\\state", Generation(1)));
    EXPECT_EQ(List(mFolder + "saves"), std::vector<std::string>{"state"});
}

TEST_F(ArchiveFileTest, Crc32IsTheStandardOne) {
    EXPECT_EQ(CArchiveFile::Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(CArchiveFile::Crc32("", 0), 0u);
}

}  // namespace
