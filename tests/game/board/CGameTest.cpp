// The game state and the main menu: what the scripts hear and when, the
// player's life, and a game saved and read back through a widget pointer.
#include "game/board/CGame.h"
#include "support/LeakCheck.h"

#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "framework/gui/CLoader.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "game/app/ArchiveChecks.h"
#include "game/app/GameLuaApi.h"
#include "game/board/CMainMenu.h"
#include "game/meta/GameWidgets.h"
#include "support/TempDir.h"

using kv::gui::CBaseWidget;
using kv::gui::CLoader;
using kv::lua::CLua;
using lua_test::GlobalString;
using tg::CGame;
using tg::CMainMenu;

namespace {

// A machine with the game's API and a global `calls`: each entry point and
// template handler appends what it saw to it.
class GameStateTest : public lua_test::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        tg::RegisterGameWidgetCreators();
        tg::RegisterLuaBindings(machine);
        Run("calls = {}\n"
            "function record(text) calls[#calls + 1] = text end\n"
            "function set(name, value) _G[name] = value end\n"
            "function init_and_start_game(game, player)\n"
            "  record('start:' .. game:GetId() .. ':' .. tostring(game:GetWidget('inner') ~= nil))\n"
            "  player:SetLevel(player:GetLevel() + 1)\n"
            "  started_game, started_player = game, player\n"
            "end\n"
            "function init_game(game, player)\n"
            "  record('loaded:' .. game:GetId() .. ':' .. player:GetLevel())\n"
            "  loaded_player = player\n"
            "end\n"
            "function on_game_focus(focused) record('focus:' .. tostring(focused)) end\n"
            "function on_init(window, action, source)\n"
            "  record('init:' .. tostring(window:GetWidget('inner') ~= nil))\n"
            "end\n"
            "function on_load(window, action, source) record('load_template') end\n");
        CLua::Call(machine, "set", "machine", &machine);
        CLua::Call(machine, "set", "loader", &mLoader);
        Load(
            "<game id=\"g\" lua=\"game state test\" moveable=\"0\">\n"
            "  <handler action=\"init\" widget_id=\"\" function=\"on_init\"/>\n"
            "  <handler action=\"load_template\" widget_id=\"\" function=\"on_load\"/>\n"
            "  <lua_window id=\"inner\"/>\n"
            "</game>\n"
            "<plain id=\"p\">\n"
            "  <lua_window id=\"inner\"/>\n"
            "</plain>\n");
    }

    void Run(const std::string& code) {
        ASSERT_TRUE(machine.DoString(code)) << code;
        ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    }

    std::string Calls() {
        Run("joined = table.concat(calls, ' ') calls = {}");
        return GlobalString(machine, "joined");
    }

    // Runs a chunk that sets `result`, and gives it.
    std::string Result(const std::string& code) {
        Run(code);
        return GlobalString(machine, "result");
    }

    void Load(const std::string& body) {
        mLoader.LoadFile(mDir.Write("game.xml", "<templates>\n" + body + "\n</templates>\n"));
    }
    const CLoader::CTemplate* Get(const std::string& name) { return mLoader.GetTemplate(name); }

    CLua machine{"game state test"};
    testing_support::TempDir mDir;
    CLoader mLoader{false};
};

std::string Save(const boost::shared_ptr<CBaseWidget>& widget) {
    std::ostringstream out(std::ios::binary);
    {
        boost::archive::binary_oarchive oa(out, 0);
        oa << widget;
    }
    return out.str();
}

boost::shared_ptr<CBaseWidget> Restore(const std::string& bytes) {
    boost::shared_ptr<CBaseWidget> widget;
    tg::LoadCheckedArchive(bytes, [&widget](auto& ia) { ia >> widget; });
    return widget;
}

}  // namespace

TEST_F(GameStateTest, ANewGameOwnsADefaultPlayerAndNeedsSaving) {
    const CGame loading;
    ASSERT_NE(nullptr, loading.GetPlayer());
    EXPECT_TRUE(*loading.GetPlayer() == tg::CPlayer());
    EXPECT_TRUE(loading.IsNeedSaving());
    EXPECT_EQ(nullptr, loading.GetLua());
    EXPECT_EQ("CLuaWindow", loading.GetTypeId());
    EXPECT_EQ("", Calls()) << "the default constructor calls no script";
}

// The game starts once its children exist and hears no "init" after its
// template; the menu raises "init" once its children exist.
TEST_F(GameStateTest, TheGameStartsAfterItsTemplateAndTheMenuRaisesInit) {
    const auto game = boost::make_shared<CGame>(Get("game"), nullptr);
    EXPECT_EQ(&machine, game->GetLua()) << "the template's \"lua\" names the machine";
    EXPECT_EQ("load_template start:g:true", Calls());
    EXPECT_EQ(2, game->GetPlayer()->GetLevel()) << "the script's change reached the game's player";

    const auto menu = boost::make_shared<CMainMenu>(Get("game"), nullptr);
    EXPECT_EQ("load_template init:true", Calls());
    EXPECT_FALSE(menu->IsNeedSaving());

    // Handed the machine directly, both behave the same.
    const auto direct = boost::make_shared<CGame>(Get("plain"), &machine);
    EXPECT_EQ("start:p:true", Calls());
    EXPECT_TRUE(direct->IsNeedSaving());
}

TEST_F(GameStateTest, WithoutAMachineTheGameLoadsItsTemplateAndCallsNothing) {
    const auto game = boost::make_shared<CGame>(Get("plain"), nullptr);
    EXPECT_EQ("p", game->GetId());
    EXPECT_TRUE(game->GetWidget("inner")) << "the template's children are built";
    ASSERT_NE(nullptr, game->GetPlayer());
    EXPECT_EQ(1, game->GetPlayer()->GetLevel()) << "no script touched the player";
    game->GotFocus();
    game->LostFocus();
    game->LoadTemplate(*Get("plain"));
    const auto bare = boost::make_shared<CGame>(nullptr, nullptr);
    EXPECT_TRUE(bare->GetPlayer());
    EXPECT_EQ("", Calls());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GameStateTest, AReloadStartsTheGameAgainWithTheSamePlayer) {
    CLoader monitoring(true);
    monitoring.LoadFile(mDir.Write("watched.xml",
                                   "<templates><game id='w' lua='game state test'>"
                                   "<lua_window id='inner'/></game></templates>"));
    const auto game = boost::make_shared<CGame>(monitoring.GetTemplate("game"), nullptr);
    const std::list<CBaseWidget*> registered = monitoring.GetRegisteredWidgets("game");
    EXPECT_EQ(1u, registered.size());
    EXPECT_EQ(game.get(), registered.front()) << "a changed file is applied to the game again";
    EXPECT_EQ("start:w:true", Calls());

    tg::CPlayer* const player = game->GetPlayer();
    game->GetPlayer()->SetCoins(40);
    game->LoadTemplate(*monitoring.GetTemplate("game"));
    game->LoadTemplate(*monitoring.GetTemplate("game"));
    EXPECT_EQ("start:w:true start:w:true", Calls());
    EXPECT_EQ(player, game->GetPlayer());
    EXPECT_EQ(4, player->GetLevel()) << "each of the three starts saw the level the one before left";
    EXPECT_EQ(40, player->GetCoins());
    EXPECT_EQ("40", Result("result = tostring(started_player:GetCoins())"));
}

TEST_F(GameStateTest, FocusChangesReachTheScript) {
    const auto game = boost::make_shared<CGame>(Get("plain"), &machine);
    Calls();
    game->GotFocus();
    game->LostFocus();
    EXPECT_EQ("focus:true focus:false", Calls());
    // The state's Lua methods reach the game's own operations.
    CLua::Call(machine, "set", "game", game.get());
    Run("game:LostFocus() game:GotFocus()");
    EXPECT_EQ("focus:false focus:true", Calls());
    // The main menu has none.
    const auto menu = boost::make_shared<CMainMenu>(Get("plain"), &machine);
    Calls();
    menu->GotFocus();
    menu->LostFocus();
    EXPECT_EQ("", Calls());
}

TEST_F(GameStateTest, ScriptsDecideWhetherTheGameIsSaved) {
    const auto game = boost::make_shared<CGame>(Get("plain"), &machine);
    CLua::Call(machine, "set", "game", game.get());
    Run("game:SetNeedSaving(false)");
    EXPECT_FALSE(game->IsNeedSaving());
    Run("game:SetNeedSaving(true)");
    EXPECT_TRUE(game->IsNeedSaving());
    game->SetNeedSaving(false);
    EXPECT_FALSE(game->IsNeedSaving());
}

// A missing or failing entry point is the machine's to report; the game is
// built and goes on.
TEST_F(GameStateTest, AFailingEntryPointIsReportedAndTheGameGoesOn) {
    Run("init_and_start_game = nil function on_game_focus() error('focus broke') end");
    const auto game = boost::make_shared<CGame>(Get("plain"), &machine);
    EXPECT_TRUE(game->GetWidget("inner"));
    EXPECT_FALSE(Boxes().empty()) << "the missing function is reported";
    platform::ClearMessageBoxLog();
    game->GotFocus();
    ASSERT_FALSE(Boxes().empty());
    bool named = false;
    for (const auto& box : Boxes())
        named = named || box.text.find("focus broke") != std::string::npos;
    EXPECT_TRUE(named);
    platform::ClearMessageBoxLog();
}

TEST_F(GameStateTest, ScriptsMakeGamesAndCastWidgetsToThem) {
    Run("game = CGame(loader:GetTemplate('plain'), machine)\n"
        "menu = CMainMenu(nil, nil)\n"
        "cast = ConvertToCGame(game)\n"
        "result = tostring(rawequal(cast, game) or cast == game) .. ' ' ..\n"
        "         tostring(ConvertToCGame(menu)) .. ' ' .. "
        "tostring(ConvertToCGame(game:GetWidget('inner')))\n");
    EXPECT_EQ("true nil nil", GlobalString(machine, "result"));
    EXPECT_EQ("start:p:true", Calls());
    // Through a base class value, the cast gives the game's own methods.
    Run("local base = ConvertToCLuaWindow(game) ConvertToCGame(base):SetNeedSaving(false)");
}

// The player lives as long as its game: a script that kept it gets a Lua
// error afterwards, whoever owned the game.
TEST_F(GameStateTest, APlayerKeptAfterItsGameIsGoneIsALuaError) {
    auto game = boost::make_shared<CGame>(Get("plain"), &machine);
    EXPECT_EQ("2", Result("result = tostring(started_player:GetLevel())"));
    game.reset();
    EXPECT_EQ("false true", Result("local ok, e = pcall(function() return started_player:GetLevel() end)\n"
                                   "result = tostring(ok) .. ' ' .. tostring(string.find(tostring(e),\n"
                                   "    'CPlayer: the object no longer exists', 1, true) ~= nil)"));

    Run("local own = CGame(loader:GetTemplate('plain'), machine) own = nil collectgarbage() "
        "collectgarbage()");
    EXPECT_EQ("false",
              Result("local ok = pcall(function() started_player:SetCoins(1) end) result = tostring(ok)"));
    EXPECT_EQ("false", Result("local ok = pcall(function() return started_player:Save('x') end) "
                              "result = tostring(ok)"));
    EXPECT_TRUE(Boxes().empty());
}

// A game saved through a widget pointer comes back as a game with its
// player and starts no new game: the script hears "init_game".
TEST_F(GameStateTest, AnArchivedGameComesBackWithItsPlayer) {
    const auto game = boost::make_shared<CGame>(Get("plain"), &machine);
    game->SetId("saved");
    game->SetNeedSaving(false);
    game->SetPause(true);
    tg::CPlayer* player = game->GetPlayer();
    player->SetLives(7);
    player->AddCoins(12);
    player->AddAmulet(5);
    player->SetBonusLevelDone(4);
    const tg::CPlayer before = *player;
    Calls();

    const std::string bytes = Save(game);
    EXPECT_NE(std::string::npos, bytes.find("tg::CGame"));
    const boost::shared_ptr<CBaseWidget> loaded = Restore(bytes);
    const auto back = boost::dynamic_pointer_cast<CGame>(loaded);
    ASSERT_TRUE(back);
    EXPECT_EQ("saved", back->GetId());
    EXPECT_EQ(&machine, back->GetLua()) << "the machine is found by its id";
    EXPECT_TRUE(back->IsPaused());
    EXPECT_TRUE(back->IsNeedSaving()) << "a loaded game needs saving whatever it was";
    ASSERT_NE(nullptr, back->GetPlayer());
    EXPECT_NE(player, back->GetPlayer());
    EXPECT_TRUE(before == *back->GetPlayer());
    EXPECT_TRUE(back->GetWidget("inner"));
    EXPECT_EQ("loaded:saved:2", Calls()) << "init_game, and no init_and_start_game";
    // The player the script got is the loaded game's and checked like it.
    EXPECT_EQ("7", Result("result = tostring(loaded_player:GetLives())"));

    // Without the machine, nothing is called.
    const auto quiet = boost::make_shared<CGame>(Get("plain"), nullptr);
    const auto quietBack = boost::dynamic_pointer_cast<CGame>(Restore(Save(quiet)));
    ASSERT_TRUE(quietBack);
    EXPECT_EQ(nullptr, quietBack->GetLua());
    EXPECT_EQ("", Calls());
}

// Where the player's pointer stands in a saved game: the bytes of a player
// pointer (its class and object preamble) come right before its fields.
class DamagedGameTest : public GameStateTest {
protected:
    static constexpr int32_t kMarker = 0x5A17C0DE;  // lives no game has

    // The saved game and the offset of its player pointer.
    void SaveMarkedGame(std::string& bytes, size_t& pointerAt) {
        const auto game = boost::make_shared<CGame>(Get("plain"), nullptr);
        game->GetPlayer()->SetLives(kMarker);
        bytes = Save(game);
        // The same preamble in an archive of the bare pointer, whose header
        // is that of an empty archive.
        tg::CPlayer alone;
        alone.SetLives(kMarker);
        std::ostringstream empty(std::ios::binary), single(std::ios::binary);
        { boost::archive::binary_oarchive oa(empty, 0); }
        {
            boost::archive::binary_oarchive oa(single, 0);
            const tg::CPlayer* pointer = &alone;
            oa << pointer;
        }
        const size_t preamble = MarkerAt(single.str()) - empty.str().size();
        pointerAt = MarkerAt(bytes) - preamble;
    }

    // The archive library does not free an object it was still reading when
    // the load failed (a game it read and the game refused included), so a
    // failing load runs with the leak checker off.
    static void ExpectDamage(const std::string& bytes, const std::string& why) {
        PYX_LSAN_DISABLE();
        try {
            Restore(bytes);
            ADD_FAILURE() << "loaded";
        } catch (const tg::CDamagedArchive& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(why)) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not refused as damage: " << e.what();
        }
        PYX_LSAN_ENABLE();
    }

    static size_t MarkerAt(const std::string& bytes) {
        char marker[sizeof kMarker];
        std::memcpy(marker, &kMarker, sizeof marker);
        const size_t at = bytes.find(std::string(marker, sizeof marker));
        EXPECT_NE(std::string::npos, at);
        return at;
    }
};

TEST_F(DamagedGameTest, AGameWithoutAPlayerIsRefused) {
    std::string bytes;
    size_t pointerAt = 0;
    ASSERT_NO_FATAL_FAILURE(SaveMarkedGame(bytes, pointerAt));
    // The pointer's class id (2 bytes) says "null".
    ExpectDamage(bytes.substr(0, pointerAt) + std::string("\xFF\xFF", 2), "without a player");
    EXPECT_EQ("", Calls());
}

// Two games in one archive, the second one's player pointer turned into a
// reference back to the first one's player: a second owner would free it
// twice.
TEST_F(DamagedGameTest, APlayerThatAnotherGameOwnsIsRefused) {
    const auto first = boost::make_shared<CGame>(Get("plain"), nullptr);
    const auto second = boost::make_shared<CGame>(Get("plain"), nullptr);
    first->GetPlayer()->SetLives(kMarker);
    second->GetPlayer()->SetLives(kMarker + 1);
    std::ostringstream out(std::ios::binary);
    {
        boost::archive::binary_oarchive oa(out, 0);
        const boost::shared_ptr<CBaseWidget> a = first, b = second;
        oa << a << b;
    }
    const std::string bytes = out.str();
    const size_t firstFields = MarkerAt(bytes);
    int32_t secondMarker = kMarker + 1;
    const size_t secondFields = bytes.find(std::string(reinterpret_cast<const char*>(&secondMarker), 4));
    ASSERT_NE(std::string::npos, secondFields);
    // A known class has no class preamble: its id (2 bytes), then the
    // object's id (4), then its fields.
    const std::string damaged = bytes.substr(0, secondFields - 4) + bytes.substr(firstFields - 4, 4);
    boost::shared_ptr<CBaseWidget> a, b;
    try {
        tg::LoadCheckedArchive(damaged, [&](auto& ia) {
            ia >> a;
            ASSERT_TRUE(boost::dynamic_pointer_cast<CGame>(a));
            ia >> b;
        });
        ADD_FAILURE() << "the shared player was taken";
    } catch (const tg::CDamagedArchive& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("belongs to another game")) << e.what();
    }
    ASSERT_TRUE(boost::dynamic_pointer_cast<CGame>(a));
    EXPECT_EQ(kMarker, boost::dynamic_pointer_cast<CGame>(a)->GetPlayer()->GetLives());
}

// Every cut of a saved game is an error, never a crash or a game.
TEST_F(DamagedGameTest, EveryTruncatedGameFailsToLoad) {
    std::string bytes;
    size_t pointerAt = 0;
    ASSERT_NO_FATAL_FAILURE(SaveMarkedGame(bytes, pointerAt));
    ASSERT_TRUE(boost::dynamic_pointer_cast<CGame>(Restore(bytes)));
    PYX_LSAN_DISABLE();  // see ExpectDamage
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_ANY_THROW(Restore(bytes.substr(0, length)));
    }
    PYX_LSAN_ENABLE();
}
