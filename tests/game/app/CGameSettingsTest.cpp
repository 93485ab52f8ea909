#include "game/app/CGameSettings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/ScopedWorkingFolder.h"

namespace {

struct SettingsCase {
    const char* name;
    const char* content;  // nullptr: no file
    bool read;
    bool fps, cheats, noCheck, log, showRect, monitorFiles;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class GameSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(GameSettingsTest, ReadsRowZeroOrLeavesEverythingOff) {
    const SettingsCase& c = GetParam();
    ScopedWorkingFolder folder;
    if (c.content) folder.Dir().Write("game.xml", c.content);

    tg::CGameSettings settings;
    // The way the application names it: the working folder, a backslash, the name.
    EXPECT_EQ(settings.Read(folder.Dir().Path() + "\\game.xml"), c.read);
    EXPECT_EQ(settings.fps(), c.fps);
    EXPECT_EQ(settings.cheats(), c.cheats);
    EXPECT_EQ(settings.no_check(), c.noCheck);
    EXPECT_EQ(settings.log(), c.log);
    EXPECT_EQ(settings.show_rect(), c.showRect);
    EXPECT_EQ(settings.monitor_files(), c.monitorFiles);
}

const SettingsCase kSettingsCases[] = {
    {"Missing", nullptr, false, false, false, false, false, false, false},
    {"BrokenXml", "<data><settings fps='1' cheats='1'", false, false, false, false, false, false, false},
    {"NoDataElement", "<settings fps='1' cheats='1'/>", false, false, false, false, false, false, false},
    {"NoRow", "<data><other fps='1'/></data>", false, false, false, false, false, false, false},
    {"LogOnly", "<data><settings log='1'/></data>", true, false, false, false, true, false, false},
    {"NoCheckOnly", "<data><settings no_check='1'/></data>", true, false, false, true, false, false, false},
    {"AllOn", "<data><settings fps='1' cheats='2' no_check='-1' log='1' show_rect='7' monitor_files='1'/></data>",
     true, true, true, true, true, true, true},
    // A value is on when its number is not 0: words and "0" are off.
    {"NumbersOnly", "<data><settings fps='yes' cheats='0' no_check=' 3x' log='' show_rect='true'/></data>", true,
     false, false, true, false, false, false},
    {"OnlyRowZeroCounts",
     "<data><settings fps='1'/><settings cheats='1' log='1'/></data>", true, true, false, false, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Files, GameSettingsTest, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(GameSettings, ASecondReadOfAMissingFileTurnsEverythingOff) {
    ScopedWorkingFolder folder;
    folder.Dir().Write("game.xml", "<data><settings fps='1' log='1'/></data>");
    tg::CGameSettings settings;
    ASSERT_TRUE(settings.Read("game.xml"));
    ASSERT_TRUE(settings.fps());
    EXPECT_FALSE(settings.Read("gone.xml"));
    EXPECT_FALSE(settings.fps());
    EXPECT_FALSE(settings.log());
}

}  // namespace
