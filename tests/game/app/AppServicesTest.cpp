// The application's services in the test's process, on the recording
// scripts of tests/data/app/startup: shutdown, focus, screen modes, states,
// the product name, the pending requests, the loader list and the entry
// point's handler.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "framework/data/CFileMonitor.h"
#include "framework/gui/CHyperlinkWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/lua/CLua.h"
#include "game/app/CAppState.h"
#include "game/app/CPlayer.h"
#include "game/app/CStartupLoaders.h"
#include "game/app/EntryPoint.h"
#include "platform/MessageBox.h"
#include "platform/ResourceManager.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

// A state that counts the focus calls it gets.
class FocusState : public tg::CAppState {
public:
    FocusState() : CAppState(nullptr, kv::gui::CImage(), "focus", 0) {}
    void GotFocus() override { ++got; }
    void LostFocus() override { ++lost; }
    int got = 0, lost = 0;
};

class AppServices : public app_test::InProcessApp {
protected:
    void SetUp() override {
        app_test::CopyTree(app_test::TestDataDir("startup"), mWork.Path());
        app_test::CopyFonts(mWork.Path());
    }
    void StartHere() { ASSERT_NO_FATAL_FAILURE(Start(mWork.Path())); }
    std::string Calls() const { return app_test::JoinedLines(mWork / "calls.txt"); }
    int CountCalls(const std::string& what) const {
        const std::string all = " | " + Calls() + " | ";
        int n = 0;
        for (size_t at = all.find(" | " + what + " | "); at != std::string::npos;
             at = all.find(" | " + what + " | ", at + 1))
            ++n;
        return n;
    }
    bool RunLua(const std::string& code) { return app->GetLua().DoString(code); }
    std::string LuaString(const std::string& global) {
        lua_State* L = app->GetLua().GetState();
        lua_getglobal(L, global.c_str());
        const char* s = lua_tostring(L, -1);
        std::string value = s ? s : "(nil)";
        lua_pop(L, 1);
        return value;
    }

    TempDir mWork;
};

TEST_F(AppServices, ShutdownWhileTheArchiveFlagIsSetDoesNothing) {
    StartHere();
    StepUntilLoaded();
    app->SetArchiveFlag(1);
    app->Shutdown();
    EXPECT_FALSE(app->mShutdown);
    EXPECT_EQ(0, CountCalls("shutdown"));
    app->SetArchiveFlag(0);
    app->Shutdown();
    EXPECT_TRUE(app->mShutdown);
    app->Shutdown();
    EXPECT_EQ(1, CountCalls("shutdown")) << "the script hears of it once";
}

TEST_F(AppServices, ShutdownBeforeLoadingCompletedDoesNotCallTheScript) {
    StartHere();
    app->Shutdown();
    EXPECT_TRUE(app->mShutdown);
    EXPECT_EQ(0, CountCalls("shutdown"));
}

TEST_F(AppServices, AScriptsFailedLoadBeforehandDoesNotFailTheLoadingThread) {
    StartHere();
    EXPECT_FALSE(app->mResourceManager->LoadResources("NoSuchGroup"));
    ASSERT_TRUE(app->mResourceManager->HadError());
    StepUntilLoaded();
    app->StepTicks(1);
    EXPECT_FALSE(app->mShutdown);
    EXPECT_EQ(0, app->GetExitStatus());
    EXPECT_EQ(1, CountCalls("main.lua"));
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

TEST_F(AppServices, LosingFocusBeforeLoadingFinishedDoesNotPause) {
    StartHere();
    Focus(false);
    ASSERT_FALSE(app->mLoadingThreadCompleted) << "the loss came while loading";
    EXPECT_FALSE(app->GetRootAgent()->IsPaused());
    Focus(true);
    StepUntilLoaded();
    EXPECT_FALSE(app->GetRootAgent()->IsPaused());

    const boost::shared_ptr<FocusState> state = boost::make_shared<FocusState>();
    app->ChangeState(state);
    Focus(false);
    EXPECT_TRUE(app->GetRootAgent()->IsPaused());
    EXPECT_EQ(1, state->lost);
    Focus(true);
    EXPECT_FALSE(app->GetRootAgent()->IsPaused());
    EXPECT_EQ(1, state->got);
}

// Screen-mode requests after loading, each from a fresh window of the given
// mode: only a real change reaches the script.
struct ModeRequest {
    const char* name;
    bool windowed;  // the mode before
    int request;    // 0 SwitchScreenMode, 1 SetWindowedMode, 2 ReapplyScreenMode
    bool to;        // the requested windowed flag (SwitchScreenMode, SetWindowedMode)
    bool force;
    bool windowedAfter;
    int scriptCalls;
};

const ModeRequest kModeRequests[] = {
    {"SameModeIsNothing", true, 0, true, false, true, 0},
    {"SameFullScreenIsNothing", false, 0, false, false, false, 0},
    {"ToFullScreen", true, 0, false, false, false, 1},
    {"ToWindowed", false, 0, true, false, true, 1},
    {"ForcedSameModeOnlyReapplies", true, 0, true, true, true, 0},
    {"SetWindowedModeSame", false, 1, false, false, false, 0},
    {"SetWindowedModeChange", false, 1, true, false, true, 1},
    {"Reapply", true, 2, true, false, true, 0},
};

void PrintTo(const ModeRequest& c, std::ostream* os) { *os << c.name; }

class ScreenModes : public AppServices, public ::testing::WithParamInterface<ModeRequest> {};

TEST_P(ScreenModes, OnlyARealChangeCallsTheScript) {
    const ModeRequest& c = GetParam();
    StartHere();
    StepUntilLoaded();
    app->mForceFullscreen = false;
    app->mForceWindowed = false;
    app->Sexy::SexyAppBase::SwitchScreenMode(c.windowed, false, false);
    ASSERT_EQ(c.windowed, app->mIsWindowed);
    if (c.request == 0)
        app->SwitchScreenMode(c.to, false, c.force);
    else if (c.request == 1)
        app->SetWindowedMode(c.to);
    else
        app->ReapplyScreenMode();
    EXPECT_EQ(c.windowedAfter, app->mIsWindowed);
    EXPECT_EQ(c.scriptCalls, CountCalls("on_switch_screen_mode"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenModes, ::testing::ValuesIn(kModeRequests),
                         [](const ::testing::TestParamInfo<ModeRequest>& tested) { return tested.param.name; });

TEST_F(AppServices, AScriptsWriteOfTheWindowedFlagIsOneRealSwitch) {
    StartHere();
    StepUntilLoaded();
    app->mForceFullscreen = false;
    app->Sexy::SexyAppBase::SwitchScreenMode(false, false, false);
    ASSERT_TRUE(RunLua("function flip(app) app.mIsWindowed = not app.mIsWindowed end"));
    kv::lua::CLua::Call(app->GetLua(), "flip", app);
    app->StepTicks(2);
    EXPECT_TRUE(app->mIsWindowed);
    EXPECT_EQ(1, CountCalls("on_switch_screen_mode"));
}

TEST_F(AppServices, AScriptsStateIsAdoptedOnceAndSharedWhenAdoptedAgain) {
    StartHere();
    StepUntilLoaded();
    ASSERT_TRUE(RunLua("function keep(app, state) application = app held = state end"));
    ASSERT_TRUE(RunLua("menu = CMainMenu(nil, nil) menu:SetId('first')"));
    kv::lua::CLua::Call(app->GetLua(), "keep", app, static_cast<tg::CAppState*>(nullptr));
    ASSERT_TRUE(RunLua("application:ChangeState(menu)"));
    ASSERT_TRUE(app->GetCurrentState());
    EXPECT_EQ("first", app->GetCurrentState()->GetId());
    const long owners = app->GetCurrentState().use_count();

    // The same state again: nothing changes, and it keeps its one owner.
    ASSERT_TRUE(RunLua("application:ChangeState(menu)"));
    EXPECT_EQ("first", app->GetCurrentState()->GetId());
    EXPECT_EQ(owners, app->GetCurrentState().use_count());

    // The script drops its variable; the application keeps the state alive.
    ASSERT_TRUE(RunLua("menu = nil collectgarbage() collectgarbage()"));
    app->StepTicks(1);
    ASSERT_TRUE(app->GetCurrentState());
    EXPECT_EQ("first", app->GetCurrentState()->GetId());
    EXPECT_EQ(owners, app->GetCurrentState().use_count()) << "the collection took no owner away";
    EXPECT_EQ(app->GetCurrentState().get(), app->GetRootAgent()->GetWidget("first").get());

    // A state the program already owns is shared, never given a second owner.
    const boost::shared_ptr<FocusState> owned = boost::make_shared<FocusState>();
    kv::lua::CLua::Call(app->GetLua(), "keep", app, static_cast<tg::CAppState*>(owned.get()));
    ASSERT_TRUE(RunLua("application:ChangeState(held)"));
    EXPECT_EQ(owned, app->GetCurrentState());
    EXPECT_EQ(3, owned.use_count()) << "the test, the application and the root agent share one count";
    app->StepTicks(1);
    EXPECT_FALSE(app->GetRootAgent()->GetWidget("first")) << "the menu left the tree";

    ASSERT_TRUE(RunLua("application:ChangeState(nil)"));
    EXPECT_FALSE(app->GetCurrentState());
    app->StepTicks(1);
    EXPECT_EQ(1, owned.use_count());
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

// The script keeps its variable after ChangeState replaced the state: once
// the program let go, using the variable is a Lua error, never freed memory.
TEST_F(AppServices, AReplacedStateIsDestroyedAndTheScriptsVariableReportsItGone) {
    StartHere();
    StepUntilLoaded();
    ASSERT_TRUE(RunLua("function keep(app) application = app end"));
    kv::lua::CLua::Call(app->GetLua(), "keep", app);
    ASSERT_TRUE(RunLua("first = CMainMenu(nil, nil) first:SetId('first') application:ChangeState(first)"));
    ASSERT_TRUE(app->GetCurrentState());
    const boost::weak_ptr<tg::CAppState> replaced = app->GetCurrentState();

    ASSERT_TRUE(RunLua("second = CMainMenu(nil, nil) second:SetId('second') application:ChangeState(second)"));
    app->StepTicks(1);
    EXPECT_EQ("second", app->GetCurrentState()->GetId());
    EXPECT_TRUE(replaced.expired()) << "the script's variable must not keep the replaced state alive";

    ASSERT_TRUE(RunLua("local ok, err = pcall(function() return first:GetId() end) "
                       "used = tostring(ok) .. ' ' .. tostring(err) "
                       "ok, err = pcall(function() first:SetPause(true) end) "
                       "paused = tostring(ok) .. ' ' .. tostring(err) "
                       "shown = tostring(first) same = tostring(first == second) "
                       "ok = pcall(function() application:ChangeState(first) end) again = tostring(ok)"));
    for (const char* global : {"used", "paused"}) {
        EXPECT_EQ(0u, LuaString(global).rfind("false ", 0)) << LuaString(global);
        EXPECT_NE(std::string::npos, LuaString(global).find("CMainMenu: the object no longer exists"))
            << LuaString(global);
    }
    EXPECT_EQ("CMainMenu object (gone)", LuaString("shown"));
    EXPECT_EQ("false", LuaString("same"));
    EXPECT_EQ("false", LuaString("again")) << "a gone state cannot become current";
    EXPECT_EQ("second", app->GetCurrentState()->GetId());

    // Switching to no state lets the second one go too; its variable follows.
    const boost::weak_ptr<tg::CAppState> last = app->GetCurrentState();
    ASSERT_TRUE(RunLua("application:ChangeState(nil)"));
    app->StepTicks(1);
    EXPECT_TRUE(last.expired());
    ASSERT_TRUE(RunLua("ok = pcall(function() return second:IsPaused() end) after = tostring(ok)"));
    EXPECT_EQ("false", LuaString("after"));
    ASSERT_TRUE(RunLua("first = nil second = nil collectgarbage() collectgarbage()"));
}

TEST_F(AppServices, ChangeStateRefusesWhatIsNotAStateAndKeepsTheCurrentOne) {
    StartHere();
    StepUntilLoaded();
    const boost::shared_ptr<FocusState> state = boost::make_shared<FocusState>();
    app->ChangeState(state);
    ASSERT_TRUE(RunLua("function try(app) ok = pcall(function() app:ChangeState(candidate) end) "
                       "result = tostring(ok) end"));
    for (const char* what : {"CBaseWidget('plain', 0)", "42", "'text'"}) {
        ASSERT_TRUE(RunLua(std::string("candidate = ") + what));
        kv::lua::CLua::Call(app->GetLua(), "try", app);
        EXPECT_EQ("false", LuaString("result")) << what;
        EXPECT_EQ(state, app->GetCurrentState()) << what;
    }
    // A refused widget stays the script's: still there after a collection.
    ASSERT_TRUE(RunLua("candidate = CBaseWidget('plain', 0)"));
    kv::lua::CLua::Call(app->GetLua(), "try", app);
    ASSERT_TRUE(RunLua("collectgarbage() collectgarbage() kept = candidate:GetId()"));
    EXPECT_EQ("plain", LuaString("kept"));
}

TEST_F(AppServices, PauseStateCountsOnTheCurrentStateOnly) {
    StartHere();
    app->PauseState(true);  // no state: nothing
    const boost::shared_ptr<FocusState> state = boost::make_shared<FocusState>();
    app->ChangeState(state);
    app->PauseState(true);
    app->PauseState(true);
    app->PauseState(false);
    EXPECT_TRUE(state->IsPaused());
    app->PauseState(false);
    EXPECT_FALSE(state->IsPaused());
    app->PauseState(false);
    EXPECT_EQ(-1, state->GetPauseCounter()) << "no lower bound";
}

TEST_F(AppServices, OnlyTheLastRequestOfAStepIsCarriedOut) {
    StartHere();
    StepUntilLoaded();
    app->Save("saves\\1");
    app->Save("saves\\2");
    EXPECT_EQ("saves\\2", app->GetPendingSave());
    app->Load("saves\\3");
    app->StepTicks(1);
    EXPECT_EQ("", app->GetPendingSave());
    EXPECT_EQ("", app->GetPendingLoad());
}

TEST_F(AppServices, TheDataFoldersAreMadeForTheOwnerOnly) {
    StartHere();
    const std::string product = mHome / "Tennoc Briarwick/PyxStartup";
    for (const std::string& folder : {product, product + "/saves", product + "/cached", product + "/cached/sound"}) {
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        const auto perms = std::filesystem::status(folder).permissions();
        EXPECT_EQ(std::filesystem::perms::none, perms & (std::filesystem::perms::group_all |
                                                         std::filesystem::perms::others_all))
            << folder;
    }
}

TEST_F(AppServices, ProfilesCountAsLoadedWhenTheFileWasReadOrIsNotThereYet) {
    StartHere();
    EXPECT_TRUE(app->AreProfilesLoaded());
    EXPECT_TRUE(app->LoadProfiles("saves\\missing"));
    mHome.Write("Tennoc Briarwick/PyxStartup/saves/present", "x");
    EXPECT_TRUE(app->LoadProfiles("saves\\present"));
    std::filesystem::create_directories(mHome / "Tennoc Briarwick/PyxStartup/saves/folder");
    EXPECT_FALSE(app->LoadProfiles("saves\\folder")) << "something there that cannot be read";
}

// String 237 names the data folder; only a plain folder name may do that.
struct ProductName {
    const char* text;
    bool safe;
};

const ProductName kProductNames[] = {
    {"Pyx", true},         {"Pyx Deluxe 2", true}, {"", false},       {".", false},
    {"..", false},         {"../Pyx", false},      {"a/b", false},    {"a\\b", false},
    {"Py..x", false},      {"Pyx\n", false},       {"Pyx\x01", false}, {"Pyx\x7f", false},
};

TEST(ProductNameTest, OnlyAPlainFolderNameIsAccepted) {
    for (const ProductName& c : kProductNames)
        EXPECT_EQ(c.safe, tg::CApplication::IsSafeProductName(c.text)) << "\"" << c.text << "\"";
}

TEST_F(AppServices, AnUnsafeProductNameFallsBackAndStaysInTheDataHome) {
    mWork.Write("properties/strings.xml", "<data><string id='45' text='T'/><string id='237' text='../../escape'/></data>");
    StartHere();
    EXPECT_EQ("Pyx", app->mProdName);
    EXPECT_TRUE(std::filesystem::is_directory(mHome / "Tennoc Briarwick/Pyx/saves"));
    EXPECT_FALSE(std::filesystem::exists(mHome / "../escape"));
}

TEST_F(AppServices, TheGamesLuaNamesAreRegisteredAndTheApplicationOffersTheFrameworksOwn) {
    StartHere();
    ASSERT_TRUE(RunLua(
        "local names = {} "
        "for _, n in ipairs({'CApplication', 'CAppState', 'CMainMenu', 'SexySexyAppBase', 'SexyMusicInterface', "
        "  'keycodes', 'CLuaWindow', 'CWidgetComposition', 'CFloatVector'}) do "
        "  names[#names + 1] = n .. '=' .. type(_G[n]) end "
        "for _, n in ipairs({'play_sound', 'ShellExecute', 'get_number', 'get_string', 'get_color', "
        "  'load_constants', 'CParticleNode', 'string_table', 'CIntVector'}) do "
        "  names[#names + 1] = n .. '=' .. type(_G[n]) end "
        "listed = table.concat(names, ' ')"));
    EXPECT_EQ("CApplication=userdata CAppState=userdata CMainMenu=userdata SexySexyAppBase=userdata "
              "SexyMusicInterface=userdata keycodes=userdata CLuaWindow=userdata CWidgetComposition=userdata "
              "CFloatVector=userdata play_sound=function ShellExecute=function get_number=function "
              "get_string=function get_color=function load_constants=function CParticleNode=function "
              "string_table=function CIntVector=userdata",
              LuaString("listed"));
    ASSERT_TRUE(RunLua("function look(app) seen = string.format('%d %s %s %s %s %.1f %s', keycodes.KEYCODE_SPACE, "
                       "tostring(app.mIsWindowed), tostring(app.mResourceManager ~= nil), "
                       "tostring(app.mMusicInterface ~= nil), tostring(app:Is3DAccelerated()), "
                       "app:GetLoadingThreadProgress(), tostring(app:IsCheatsEnabled())) "
                       "play_sound('no such sound') play_sound(-1) end"));
    kv::lua::CLua::Call(app->GetLua(), "look", app);
    EXPECT_EQ("32 false true true false 0.0 false", LuaString("seen"));
    // Parameters would become part of what is opened: refused, and nothing runs.
    ASSERT_TRUE(RunLua("local ok, e = pcall(ShellExecute, 'http://localhost/', '--new-window') "
                       "refused = tostring(ok) .. ': ' .. tostring(e)"));
    EXPECT_EQ(LuaString("refused").rfind("false: ", 0), 0u) << LuaString("refused");
    EXPECT_NE(LuaString("refused").find("ShellExecute: parameters are not supported"), std::string::npos)
        << LuaString("refused");
    EXPECT_TRUE(platform::GetMessageBoxLog().empty()) << platform::GetMessageBoxLog().front().text;
}

// The shell's records, gameplay, scene and profile bindings on the general
// machine once the application registered its own: each global with its
// kind, and a few methods reachable on an object of the class.
struct GameGlobal {
    const char* name;
    const char* kind;      // "userdata" for a class table, "function" for a free function
    const char* instance;  // a Lua expression giving an object of the class, or ""
    std::vector<std::string> methods;
};

const GameGlobal kGameGlobals[] = {
    {"CSceneDefinition", "userdata", "scene_loader():GetScene('meadow')", {}},
    {"CSceneLoader", "userdata", "scene_loader()", {"GetScene", "LoadScenes"}},
    {"scene_loader", "function", "", {}},
    {"CGameplayConfig", "userdata", "CGameplayConfig(2)", {"LoadConfig", "EnumConfigs", "GetConfig"}},
    {"CGameplayConfigCConfig", "userdata", "", {}},
    {"CProfileManager", "userdata", "profile_manager()",
     {"CreateProfile", "DeleteProfile", "EnumProfiles", "GetProfile", "SetCurrentProfile"}},
    {"profile_manager", "function", "", {}},
    {"CProfile", "userdata", "profile_manager():GetProfile('lua names')", {"GetName", "SetName", "IsHintsEnabled"}},
    {"CRecordsRecord", "userdata", "", {}},
    {"CRecords", "userdata", "records_manager()", {"AddRecord", "GetRecord", "ClearRecords"}},
    {"records_manager", "function", "", {}},
    {"CPlayer", "userdata", "given", {"GetLives", "SetLevel", "AddCoins", "Save", "Load"}},
};

TEST_F(AppServices, TheShellsRecordsGameplayScenesAndProfilesAreRegistered) {
    mWork.Write("properties/image_settings.xml",
                "<data><image_setting id='meadow' floors='grass grass_melt' god='god_sun'/></data>");
    StartHere();
    tg::CPlayer player;  // scripts get a player from the game; none runs here
    ASSERT_TRUE(RunLua("function hold(p) given = p end profile_manager():CreateProfile('lua names')"));
    kv::lua::CLua::Call(app->GetLua(), "hold", &player);
    for (const GameGlobal& g : kGameGlobals) {
        ASSERT_TRUE(RunLua(std::string("kind = type(") + g.name + ")"));
        EXPECT_EQ(g.kind, LuaString("kind")) << g.name;
        if (!*g.instance)
            continue;
        ASSERT_TRUE(RunLua(std::string("object = ") + g.instance + " kind = type(object)")) << g.name;
        ASSERT_EQ("userdata", LuaString("kind")) << g.instance;
        for (const std::string& method : g.methods) {
            ASSERT_TRUE(RunLua("kind = type(object." + method + ")"));
            EXPECT_EQ("function", LuaString("kind")) << g.name << ":" << method;
        }
    }
    ASSERT_TRUE(RunLua("object = nil given = nil profile_manager():DeleteProfile('lua names')"));
    EXPECT_TRUE(platform::GetMessageBoxLog().empty()) << platform::GetMessageBoxLog().front().text;
}

TEST_F(AppServices, AnIntVectorTruncatesTowardZero) {
    StartHere();
    ASSERT_TRUE(RunLua("local a = CIntVector(2.9, -2.9) local b = CIntVector() local c = CIntVector(1e20, -1e20) "
                       "b.x = 7 vectors = string.format('%d %d %d %d %d %d', a.x, a.y, b.x, b.y, c.x, c.y)"));
    EXPECT_EQ("2 -2 7 0 2147483647 -2147483648", LuaString("vectors"));
}

TEST_F(AppServices, TheSwitchesOfGameXmlReachWhatTheyTurnOn) {
    mWork.Write("game.xml", "<data><settings no_check='1' fps='1' cheats='1' show_rect='1' monitor_files='1'/></data>");
    StartHere();
    EXPECT_TRUE(app->IsFpsOverlayShown());
    EXPECT_TRUE(app->IsCheatsEnabled());
    EXPECT_TRUE(kv::gui::CLabelWidget::GetShowRect());
    EXPECT_TRUE(kv::gui::CHyperlinkWidget::GetShowRect());
    EXPECT_FALSE(kv::CFileMonitor::IsDisabled());
    kv::gui::CLabelWidget::SetShowRect(false);
    kv::gui::CHyperlinkWidget::SetShowRect(false);
    kv::CFileMonitor::SetDisabled(true);
}

TEST_F(AppServices, WithoutSwitchesNothingIsTurnedOn) {
    mWork.Write("game.xml", "<data><settings no_check='1'/></data>");
    StartHere();
    EXPECT_FALSE(app->IsFpsOverlayShown());
    EXPECT_FALSE(app->IsCheatsEnabled());
    EXPECT_FALSE(kv::gui::CLabelWidget::GetShowRect());
    EXPECT_TRUE(kv::CFileMonitor::IsDisabled());
}

struct Desktop {
    const char* size;
    bool forced;
};

void PrintTo(const Desktop& c, std::ostream* os) { *os << c.size; }

class Desktops : public AppServices, public ::testing::WithParamInterface<Desktop> {};

TEST_P(Desktops, FullScreenIsForcedUnlessTheDesktopIsLargerBothWays) {
    setenv("PYX_DESKTOP", GetParam().size, 1);
    StartHere();
    unsetenv("PYX_DESKTOP");
    EXPECT_EQ(GetParam().forced, app->mForceFullscreen);
    EXPECT_FALSE(app->mForceWindowed);
    EXPECT_EQ(800, app->mWidth);
    EXPECT_EQ(600, app->mHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, Desktops,
                         ::testing::Values(Desktop{"800x600", true}, Desktop{"1024x768", false},
                                           Desktop{"801x600", true}, Desktop{"1024x600", true},
                                           Desktop{"801x601", false}),
                         [](const ::testing::TestParamInfo<Desktop>& tested) {
                             std::string name = tested.param.size;
                             return name;
                         });

TEST(StartupLoadersTest, EachPhaseRunsItsLoadersInTheOrderTheyWereAdded) {
    using Phase = tg::CStartupLoaders::Phase;
    // The program's list: the shape table comes first once loading has
    // completed, then the fill-shape settings that need it.
    const std::vector<std::string> completed = tg::CStartupLoaders::Instance().GetNames(Phase::LoadingCompleted);
    ASSERT_LE(2u, completed.size());
    EXPECT_EQ("shapes", completed[0]);
    EXPECT_EQ("fill_shape", completed[1]);
    tg::CStartupLoaders loaders;
    std::string order;
    loaders.Add(Phase::Exit, "first", [&] { order += "1"; });
    loaders.Add(Phase::LoadingCompleted, "other phase", [&] { order += "x"; });
    loaders.Add(Phase::Exit, "second", [&] { order += "2"; });
    loaders.Run(Phase::Exit);
    EXPECT_EQ("12", order);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), loaders.GetNames(Phase::Exit));
}

// Static initialisers add the tables in link order; the tables that read one
// another still load in the order they need.
TEST(StartupLoadersTest, TheGamesTablesRunInTheirOwnOrderWhateverOrderTheyCameIn) {
    using Phase = tg::CStartupLoaders::Phase;
    tg::CStartupLoaders loaders;
    std::string order;
    for (const char* name : {"script cache", "stripes", "amulets", "bonuses", "fill_shape", "shapes"})
        loaders.Add(Phase::LoadingCompleted, name, [&order, name] { order += std::string(name) + " "; });
    loaders.Run(Phase::LoadingCompleted);
    EXPECT_EQ("shapes fill_shape bonuses amulets stripes script cache ", order);
    EXPECT_EQ((std::vector<std::string>{"shapes", "fill_shape", "bonuses", "amulets", "stripes", "script cache"}),
              loaders.GetNames(Phase::LoadingCompleted));
}

TEST(EntryPointTest, AnExceptionShowsItsMessageAndGivesStatusOne) {
    struct Case {
        std::function<int()> body;
        int status;
        const char* text;
    } cases[] = {
        {[] { return 0; }, 0, nullptr},
        {[]() -> int { throw "bad shapes"; }, 1, "bad shapes"},
        {[]() -> int { throw std::runtime_error("no stripes"); }, 1, "no stripes"},
        {[]() -> int { throw 42; }, 1, "Unknown error"},
    };
    for (const Case& c : cases) {
        platform::ClearMessageBoxLog();
        EXPECT_EQ(c.status, tg::RunGuarded(c.body));
        const auto boxes = platform::GetMessageBoxLog();
        if (!c.text) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("Message", boxes[0].caption);
        EXPECT_EQ(c.text, boxes[0].text);
    }
}

}  // namespace
