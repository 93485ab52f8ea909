#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/FileAccess.h"
#include "platform/FindFiles.h"
#include "ScopedWorkingFolder.h"

namespace {

using platform::FindFiles;
using platform::WildcardMatch;

std::string Names(const std::vector<platform::FoundFile>& found) {
    std::string out;
    for (const auto& f : found) out += (out.empty() ? "" : " ") + f.name + (f.isFolder ? "/" : "");
    return out;
}

TEST(WildcardMatch, FollowsTheWindowsRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"3.*", "3", true},       {"3.*", "3.lua", true},    {"3.*", "3.x.y", true},
        {"3.*", "31", false},     {"3.*", "31.lua", false},  {"3.*", "3.", true},
        {"*", ".", true},         {"*", "..", true},         {"*", "", true},
        {"*.*", "noext", true},   {"*.xml", "A.XML", true},  {"*.xml", "a.xml.bak", false},
        {"?.lua", "3.lua", true}, {"?.lua", "31.lua", false}, {"?.lua", ".lua", false},
        {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYbZ", false}, {"**x", "x", true},
        {"STRINGS.xml", "strings.XML", true},
        {"\xC0*", "\xE0\xE1", true},  // Cyrillic letters fold through the code page
        {"\xA8", "\xB8", true},       // Ё and ё
        {"abc", "abd", false},    {"", "", true},            {"", "a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

class FindFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"3", "3.lua", "3.x.y", "31", "4.lua", "b.txt", "Readme.TXT", "a.txt"})
            Dir().Write(std::string("saves/") + name, "x");
        ::mkdir((Dir() / "saves/3.d").c_str(), 0700);
    }
    const testing_support::TempDir& Dir() const { return mFolder.Dir(); }
    ScopedWorkingFolder mFolder;
};

TEST_F(FindFilesTest, ListsMatchesSortedIgnoringCase) {
    struct Case {
        std::string pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"saves\\3.*", "3 3.d/ 3.lua 3.x.y"},
        {"SAVES/*.TXT", "a.txt b.txt Readme.TXT"},
        {"saves\\*", "./ ../ 3 3.d/ 3.lua 3.x.y 31 4.lua a.txt b.txt Readme.TXT"},
        {"saves\\readme.txt", "Readme.TXT"},
        {"saves\\9.*", ""},
        {"nowhere\\*", ""},
        {"saves\\", ""},
        {Dir().Path() + "\\Saves\\4.*", "4.lua"},
    };
    for (const Case& c : cases) EXPECT_EQ(Names(FindFiles(c.pattern)), c.expected) << c.pattern;
}

TEST_F(FindFilesTest, DeletingASlotsFilesLeavesAFolderNamed3d) {
    for (const platform::FoundFile& f : FindFiles(Dir().Path() + "/saves\\3.*"))
        if (!f.isFolder) {
            EXPECT_TRUE(platform::DeleteFile(Dir().Path() + "/saves\\" + f.name)) << f.name;
        }
    EXPECT_EQ(Names(FindFiles("saves\\3*")), "3.d/ 31");
}

TEST_F(FindFilesTest, NamesComeInTheCodePageAndUnspellableOnesAreSkipped) {
    Dir().Write("names/\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0.sav", "");  // "Игра.sav"
    Dir().Write("names/caf\xC3\xA9.sav", "");                      // no code-page spelling
    Dir().Write("names/plain.sav", "");
    EXPECT_EQ(Names(FindFiles("names\\*.sav")), "plain.sav \xC8\xE3\xF0\xE0.sav");
    EXPECT_EQ(Names(FindFiles("names\\\xE8\xe3\xf0\xe0.*")), "\xC8\xE3\xF0\xE0.sav");
}

}  // namespace
