#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>

#include "platform/SettingsStore.h"
#include "ScopedWorkingFolder.h"

namespace {

const char kSection[] = "Briarwick Interactive\\Pyx";

class SettingsStoreTest : public ::testing::Test {
protected:
    std::string Folder() const { return mDir.Path() + "/"; }
    std::string FileText() const { return testing_support::ReadWholeFile(mDir / "settings.ini"); }
    testing_support::TempDir mDir;
};

TEST_F(SettingsStoreTest, ValuesSurviveReopening) {
    platform::SettingsStore store;
    store.Open(Folder(), kSection);
    store.WriteString("Name", "Player One");
    store.WriteInteger("ScreenMode", -3);
    store.WriteDouble("MusicVolume", 0.25);
    store.WriteBoolean("Windowed", true);
    store.WriteBoolean("Muted", false);

    platform::SettingsStore again;
    again.Open(mDir.Path(), kSection);  // a folder without the trailing '/' works too
    std::string s;
    int i = 0;
    double d = 0;
    bool b = false;
    ASSERT_TRUE(again.ReadString("name", s));  // names ignore case, as registry names do
    EXPECT_EQ(s, "Player One");
    ASSERT_TRUE(again.ReadInteger("ScreenMode", i));
    EXPECT_EQ(i, -3);
    ASSERT_TRUE(again.ReadDouble("MusicVolume", d));
    EXPECT_EQ(d, 0.25);
    ASSERT_TRUE(again.ReadBoolean("Windowed", b));
    EXPECT_TRUE(b);
    ASSERT_TRUE(again.ReadBoolean("Muted", b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(again.ReadString("Missing", s));
    EXPECT_EQ(FileText(),
              "[Briarwick Interactive\\Pyx]\nName=Player One\nScreenMode=-3\nMusicVolume=0.25\nWindowed=1\nMuted=0\n");
}

TEST_F(SettingsStoreTest, StringsAndNamesAreEscaped) {
    platform::SettingsStore store;
    store.Open(Folder(), kSection);
    const std::string tricky = "C:\\games\\pyx\nline two\r\ttab = equals ";
    store.WriteString("a=b\\c", tricky);
    EXPECT_EQ(FileText(), "[Briarwick Interactive\\Pyx]\na\\=b\\\\c=C:\\\\games\\\\pyx\\nline two\\r\\ttab = equals \n");
    platform::SettingsStore again;
    again.Open(Folder(), kSection);
    std::string s;
    ASSERT_TRUE(again.ReadString("a=b\\c", s));
    EXPECT_EQ(s, tricky);
}

TEST_F(SettingsStoreTest, TypedReadsRejectTextOfTheWrongKind) {
    mDir.Write("settings.ini", "[Briarwick Interactive\\Pyx]\nn=12x\nbig=99999999999\nd=1,5\nyes=TRUE\nseven=7\n");
    platform::SettingsStore store;
    store.Open(Folder(), kSection);
    int i = 5;
    double d = 5;
    bool b = false;
    EXPECT_FALSE(store.ReadInteger("n", i));
    EXPECT_FALSE(store.ReadInteger("big", i));
    EXPECT_FALSE(store.ReadDouble("d", d));
    EXPECT_FALSE(store.ReadBoolean("n", b));
    EXPECT_EQ(i, 5);
    EXPECT_EQ(d, 5);
    EXPECT_TRUE(store.ReadBoolean("yes", b) && b);
    b = false;
    EXPECT_TRUE(store.ReadBoolean("seven", b) && b);
    EXPECT_TRUE(store.ReadDouble("seven", d));
    EXPECT_EQ(d, 7.0);
}

TEST_F(SettingsStoreTest, EachWriteReplacesTheFileAtomicallyWithOwnerOnlyMode) {
    mDir.Write("settings.ini", "old");
    ::chmod((mDir / "settings.ini").c_str(), 0644);
    platform::SettingsStore store;
    testing::internal::CaptureStderr();
    store.Open(Folder(), kSection);
    testing::internal::GetCapturedStderr();
    struct stat before;
    ASSERT_EQ(::stat((mDir / "settings.ini").c_str(), &before), 0);
    store.WriteInteger("A", 1);
    struct stat after;
    ASSERT_EQ(::stat((mDir / "settings.ini").c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "renamed over, not rewritten in place";
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    // No temporary file is left behind.
    int entries = 0;
    DIR* dir = ::opendir(mDir.Path().c_str());
    while (const dirent* e = ::readdir(dir)) entries += e->d_name[0] != '.';
    ::closedir(dir);
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(store.Erase("a"));
    EXPECT_FALSE(store.Erase("a"));
    EXPECT_EQ(FileText(), "old\n[Briarwick Interactive\\Pyx]\n");
}

TEST_F(SettingsStoreTest, BrokenLinesAreSkippedWithOneLineEachAndOtherSectionsKept) {
    mDir.Write("settings.ini",
               "; kept\n"
               "[Other]\n"
               "x=1\n"
               "[briarwick interactive\\pyx]\n"
               "good=1\n"
               "no equals sign\n"
               "bad=\\q\n"
               "=novalue\n"
               "first=1\n"
               "first=2\n"
               "# comment\n"
               "\n"
               "also=2\r\n");
    platform::SettingsStore store;
    testing::internal::CaptureStderr();
    store.Open(Folder(), kSection);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
    EXPECT_NE(err.find("settings.ini:6:"), std::string::npos) << err;
    EXPECT_EQ(err.rfind("platform: ", 0), 0u);
    int v = 0;
    EXPECT_TRUE(store.ReadInteger("good", v) && v == 1);
    EXPECT_TRUE(store.ReadInteger("first", v) && v == 1);
    EXPECT_TRUE(store.ReadInteger("also", v) && v == 2);
    EXPECT_FALSE(store.ReadInteger("bad", v));
    store.WriteInteger("good", 3);
    EXPECT_EQ(FileText(), "; kept\n[Briarwick Interactive\\Pyx]\ngood=3\nfirst=1\nalso=2\n[Other]\nx=1\n");
}

TEST_F(SettingsStoreTest, AMissingFileIsEmptyAndAMissingFolderFailsWithADiagnostic) {
    platform::SettingsStore store;
    store.Open(Folder(), kSection);
    std::string s;
    EXPECT_FALSE(store.ReadString("x", s));
    platform::SettingsStore lost;
    lost.Open(mDir / "no/such/folder/", kSection);
    testing::internal::CaptureStderr();
    lost.WriteInteger("x", 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("platform: ", 0), 0u) << err;
    int v = 0;
    EXPECT_TRUE(lost.ReadInteger("x", v) && v == 1) << "the value is still kept for this run";
}

// A numeric punctuation that writes "0,5", made only for this test.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(SettingsStoreTest, DoublesUseTheCLocaleWhateverTheProcessLocale) {
    // A C locale with a comma decimal point, built on the spot when localedef
    // is there; the C++ global locale gets one too.
    testing_support::TempDir locales;
    const std::string source = locales.Write("comma.src",
                                             "comment_char %\nescape_char /\nLC_NUMERIC\ndecimal_point \"<U002C>\"\n"
                                             "thousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n");
    const std::string command = "localedef -c -i '" + source + "' -f UTF-8 '" + (locales / "xx_COMMA") +
                                "' >/dev/null 2>&1";
    bool cLocale = false;
    ScopedEnv locpath("LOCPATH", locales.Path().c_str());
    if (std::system(command.c_str()) >= 0) cLocale = std::setlocale(LC_NUMERIC, "xx_COMMA") != nullptr;
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    char probe[16];
    std::snprintf(probe, sizeof probe, "%g", 0.5);

    platform::SettingsStore store;
    store.Open(Folder(), kSection);
    store.WriteDouble("v", 0.5);
    double back = 0;
    platform::SettingsStore again;
    again.Open(Folder(), kSection);
    const bool read = again.ReadDouble("v", back);

    std::locale::global(previous);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(FileText(), "[Briarwick Interactive\\Pyx]\nv=0.5\n");
    EXPECT_TRUE(read);
    EXPECT_EQ(back, 0.5);
    if (!cLocale) GTEST_SKIP() << "no comma-decimal C locale could be made; checked the C++ locale only";
    EXPECT_STREQ(probe, "0,5") << "the test locale really was active";
}

}  // namespace
