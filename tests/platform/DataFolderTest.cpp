#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/DataFolder.h"
#include "platform/PathResolver.h"
#include "ScopedWorkingFolder.h"

namespace {

using platform::GetUserDataFolder;

std::string PasswdHome() {
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

struct BaseCase {
    const char* pyxDataHome;
    const char* xdgDataHome;
    const char* home;
    std::string expectedBase;
};

TEST(DataFolder, BaseIsPyxDataHomeThenAbsoluteXdgThenHome) {
    const std::string passwdHome = PasswdHome();
    const BaseCase cases[] = {
        {"/data/pyx", "/xdg", "/home/u", "/data/pyx/"},
        {"/data/pyx/", nullptr, nullptr, "/data/pyx/"},
        {nullptr, "/xdg/share", "/home/u", "/xdg/share/"},
        {"", "/xdg/share", "/home/u", "/xdg/share/"},
        // A relative XDG_DATA_HOME is ignored.
        {nullptr, "relative/share", "/home/u", "/home/u/.local/share/"},
        {nullptr, nullptr, "/home/u/", "/home/u/.local/share/"},
        // Without HOME the passwd entry gives the home folder.
        {nullptr, nullptr, nullptr, passwdHome.empty() ? "" : passwdHome + "/.local/share/"},
        {nullptr, nullptr, "not/absolute", passwdHome.empty() ? "" : passwdHome + "/.local/share/"},
    };
    for (const BaseCase& c : cases) {
        ScopedEnv pyx("PYX_DATA_HOME", c.pyxDataHome);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedEnv home("HOME", c.home);
        const std::string expected = c.expectedBase.empty() ? "" : c.expectedBase + "Tennoc Briarwick/Pyx/";
        EXPECT_EQ(GetUserDataFolder("Tennoc Briarwick", "Pyx"), expected)
            << (c.pyxDataHome ? c.pyxDataHome : "-") << " " << (c.xdgDataHome ? c.xdgDataHome : "-") << " "
            << (c.home ? c.home : "-");
    }
}

TEST(DataFolder, NamesAreMadeSafe) {
    ScopedEnv pyx("PYX_DATA_HOME", "/base");
    struct Case {
        const char* company;
        const char* product;
        const char* expected;
    };
    const Case cases[] = {
        {"a/b\\c", "Pyx", "/base/a_b_c/Pyx/"},
        {"..", ".", "/base/_/_/"},
        {"", "x\ty\n\x7F", "/base/_/x_y__/"},
        {"...", "a.b", "/base/.../a.b/"},
        // Code-page names stay in the code page; the resolver converts them.
        {"\xCA\xEE\xEC\xEF\xE0\xED\xE8\xFF", "\xC8\xE3\xF0\xE0", "/base/\xCA\xEE\xEC\xEF\xE0\xED\xE8\xFF/\xC8\xE3\xF0\xE0/"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetUserDataFolder(c.company, c.product), c.expected) << c.company;
}

TEST(DataFolder, ACyrillicBaseRoundTripsThroughTheResolver) {
    ScopedWorkingFolder folder;
    const std::string utf8Base = folder.Dir() / "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B";  // "Игры"
    ScopedEnv pyx("PYX_DATA_HOME", utf8Base.c_str());
    const std::string dataFolder = GetUserDataFolder("Tennoc Briarwick", "Pyx");
    EXPECT_EQ(dataFolder, platform::CodePage::FromUtf8(utf8Base) + "/Tennoc Briarwick/Pyx/");
    EXPECT_EQ(platform::ResolvePath(dataFolder + "saves\\state", platform::PathAccess::ForWrite),
              utf8Base + "/Tennoc Briarwick/Pyx/saves/state");
}

TEST(DataFolder, ABaseTheCodePageCannotSpellGivesNoFolder) {
    for (const char* base : {"/home/jos\xC3\xA9", "/home/a\\b"}) {
        ScopedEnv pyx("PYX_DATA_HOME", base);
        testing::internal::CaptureStderr();
        EXPECT_EQ(GetUserDataFolder("Tennoc Briarwick", "Pyx"), "") << base;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("platform: ", 0), 0u) << err;
    }
}

}  // namespace
