#pragma once
// A running application for the bonus window's tests: its general Lua
// machine with the game's bindings, pictures and sounds by resource name,
// a log of the sounds played, and a bonus-level table of three levels.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../board/BoardTestPictures.h"
#include "../board/BoardTestSupport.h"
#include "framework/gui/GuiTestResources.h"
#include "framework/gui/ResourceManagerPointer.h"
#include "game/app/CApplication.h"
#include "game/app/GameLuaApi.h"
#include "game/meta/CBonusWindow.h"
#include "game/meta/GameWidgets.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"
#include "platform/ResourceManager.h"
#include "platform/SoundManager.h"
#include "support/TempDir.h"

namespace bonus_test {

// Level 0: a 60 x 40 picture in 2 rows and 3 columns (pieces of 20 x 20),
// due at game level 2; level 1: a 10 x 10 picture in one piece, at 3;
// level 2: a picture that does not exist, at 4.
inline const char* BonusLevelsXml() {
    return "<?xml version=\"1.0\"?>\n<data>\n"
           "  <level image=\"IMAGE_PIC\" before_level=\"2\" rows=\"2\" cols=\"3\"/>\n"
           "  <level image=\"IMAGE_ONE\" before_level=\"3\" rows=\"1\" cols=\"1\"/>\n"
           "  <level image=\"IMAGE_MISSING\" before_level=\"4\"/>\n"
           "</data>\n";
}

// A 640 x 480 window with the buttons of the three levels and "skip".
inline const char* WindowTemplate() {
    return "<bonus show_time='100' color_overlay='255 10 20 30' color_selected='255 40 50 60' "
           "image_offset='5 7' width='640' height='480' moveable='1'>"
           "<button_widget id='image1' x='10' y='20' width='40' height='30'/>"
           "<button_widget id='image1_hidden' x='10' y='20' width='40' height='30'/>"
           "<button_widget id='image2' x='100' y='20' width='40' height='30'/>"
           "<button_widget id='image2_hidden' x='100' y='20' width='40' height='30'/>"
           "<button_widget id='image3' x='200' y='20' width='40' height='30'/>"
           "<button_widget id='image3_hidden' x='200' y='20' width='40' height='30'/>"
           "<button_widget id='skip' x='500' y='400' width='100' height='30' label_font='FONT_TEST' "
           "label_text='Later'/>"
           "</bonus>";
}

class BonusWorld {
public:
    static constexpr const char* kSounds[] = {"sound_bonus_level_over1",    "sound_bonus_level_over2",
                                              "sound_bonus_level_disabled", "sound_bonus_level_select",
                                              "sound_bonus_level_move",     "sound_bonus_level_win",
                                              "sound_bonus_level_depart",   "sound_bonus_level_arrive"};

    explicit BonusWorld(bool cheats = false) {
        platform::ClearMessageBoxLog();
        tg::RegisterGameWidgetCreators();
        char cwd[4096] = {0};
        EXPECT_NE(nullptr, getcwd(cwd, sizeof cwd));
        mOldCwd = cwd;
        mDir.Write("game.xml",
                   std::string("<data><settings no_check='1'") + (cheats ? " cheats='1'" : "") + "/></data>");
        setenv("PYX_DATA_HOME", mDir.Path().c_str(), 1);
        EXPECT_EQ(0, chdir(mDir.Path().c_str()));
        mApp = std::make_unique<tg::CApplication>();
        EXPECT_EQ(0, chdir(mOldCwd.c_str()));
        tg::RegisterLuaBindings(mApp->GetLua());
        // The hint dialog of the first bonus level; tests that look at it
        // define their own.
        EXPECT_TRUE(RunLua("function create_dialog(window, name) end"));

        std::string manifest = "<resources>\n  <group id=\"Bonus\">\n";
        const auto picture = gui_test::MakeGradient(60, 40);
        const auto one = gui_test::MakeGradient(10, 10);
        const auto blank = gui_test::MakeGradient(4, 4);
        const struct {
            const char* id;
            const Sexy::Image* image;
        } pictures[] = {{"IMAGE_PIC", picture.get()}, {"IMAGE_ONE", one.get()}, {"image_blank", blank.get()}};
        for (const auto& p : pictures) {
            const std::string path = mDir / (std::string(p.id) + ".png");
            std::string error;
            EXPECT_TRUE(platform::WritePng(*p.image, path, &error)) << error;
            manifest += std::string("    <image id=\"") + p.id + "\" path=\"" + path + "\"/>\n";
        }
        for (const char* name : kSounds) {
            const std::string path = mDir.Write(std::string(name) + ".wav", board_test::SilentWav());
            manifest += std::string("    <sound id=\"") + name + "\" path=\"" + path + "\"/>\n";
        }
        manifest += "    <font id=\"FONT_TEST\" path=\"" + testing_support::SourceDir() +
                    "/data/fonts/DejaVuSans.ttf\" size=\"16\"/>\n";
        manifest += "  </group>\n</resources>\n";
        mManager.SetAudio(&mSounds);
        EXPECT_TRUE(mManager.ParseResourcesFile(mDir.Write("resources.xml", manifest)))
            << mManager.GetErrorText();
        EXPECT_TRUE(mManager.LoadResources("Bonus")) << mManager.GetErrorText();
        mApp->mResourceManager = &mManager;
        mApp->mSoundManager = &mSounds;
        kv::gui::g_ResourceManager = &mManager;

        tg::CBonusWindow::ResetBonusLevels();
        tg::CBonusWindow::LoadBonusLevels(mDir.Write("bonus_levels.xml", BonusLevelsXml()));
    }
    ~BonusWorld() {
        tg::CBonusWindow::ResetBonusLevels();
        kv::gui::g_ResourceManager = nullptr;
        mApp->mResourceManager = nullptr;
        mApp->mSoundManager = nullptr;
        mApp.reset();
        unsetenv("PYX_DATA_HOME");
        platform::ClearMessageBoxLog();
    }
    BonusWorld(const BonusWorld&) = delete;
    BonusWorld& operator=(const BonusWorld&) = delete;

    // The sounds played since the last Forget, by resource name.
    std::vector<std::string> Played() const {
        return board_test::PlayedSoundNames(mSounds);
    }
    void Forget() { mSounds.ClearPlayLog(); }

    kv::lua::CLua& Lua() { return mApp->GetLua(); }
    bool RunLua(const std::string& code) { return Lua().DoString(code); }
    std::string LuaString(const std::string& global) {
        lua_State* L = Lua().GetState();
        lua_getglobal(L, global.c_str());
        const char* s = lua_tostring(L, -1);
        std::string value = s ? s : "(nil)";
        lua_pop(L, 1);
        return value;
    }

    const kv::gui::CLoader::CTemplate* Template() { return mTemplates.Get(WindowTemplate(), "bonus"); }
    testing_support::TempDir& Dir() { return mDir; }

private:
    testing_support::TempDir mDir;
    std::string mOldCwd;
    Sexy::SoundManager mSounds;
    Sexy::ResourceManager mManager;
    std::unique_ptr<tg::CApplication> mApp;
    board_test::Templates mTemplates;
};

}  // namespace bonus_test
