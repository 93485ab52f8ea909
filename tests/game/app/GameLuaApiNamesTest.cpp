// Every Lua name the game's registration binds, looked up on the general
// machine of an application started in the test's process: each global with
// its kind, each class with its Lua name, Lua base, methods, properties and
// constants. The board's and the meta-game's names join the same table.
// The toolkit's and the particles' methods are checked by the toolkit's own
// names test; here the particle module's names only need to be there.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "game/app/GameLuaApi.h"
#include "game/app/CPlayer.h"
#include "platform/MessageBox.h"
#include "support/LuaClassProbe.h"

namespace {

// The order must match kKinds in CheckCall, which turns a value into the checker's word by its
// index: Class is 0 and becomes 'class', Function is 1 and becomes 'function'. A value inserted in
// the middle without its word would have every later kind checked as another one.
enum class Kind {
    Class,     // the global is the class table
    // For a factory, the name, base and members are read from the object that the row's instance
    // expression makes, since the global itself is only a function. CFadeAction(0, 255), for
    // example, stands in for the class table of CFadeAction.
    Function,  // a free function, or a factory that took a class's name
    Table,     // a plain table of values
};

// The checker reads the property from the row's object and compares Lua's type() of the value with
// this text. A read that fails counts as nil, so a missing property is reported as "a nil". A row
// with properties therefore needs an instance.
struct Property {
    const char* name;
    const char* type;  // the Lua type of its value
};

// The rows are filled in by position, so the order of the fields is part of the format: a new
// field belongs at the end, and a row that skips one writes {} or "" in its place. The defaults
// let a row stop early; {"PurgeShapes", Kind::Function} only claims that a function of that name
// exists. An empty base on a class is a claim too: the check reports a class that turns out to
// have a Lua base.
struct NameRow {
    const char* name;
    Kind kind;
    // The class's Lua base; "" when it has none or the name is no class.
    const char* base = "";
    // The class's own methods; those of bases that have a row here are added by Inherited.
    // Repeating a base's method, as CSwitchShape does with OnPickupShape, only has it checked
    // twice.
    std::vector<const char*> methods = {};
    // Looked up on the global itself and compared by value, so they need a class table and not a
    // factory. The names are written out as bare keys of a Lua table, and so must be valid Lua
    // identifiers.
    std::vector<std::pair<const char*, int>> constants = {};
    // A Lua expression giving an object of the class (or of a class derived
    // from it), for its properties, and for a class whose global name a
    // factory holds; "" for none.
    const char* instance = "";
    // Each name becomes a bare key of a Lua table, as the constants do, with the quoted type as
    // its value.
    std::vector<Property> properties = {};
    // Functions bound inside the class's scope (CAmulet.LoadAmulets).
    std::vector<const char*> statics = {};
};

// The globals of the start: "application" is the application object,
// "player" a player, "lua names" a profile; the scene "meadow" is in the
// working folder's scene file.
const std::vector<NameRow>& Names() {
    // Built once, on the first call, and never changed after that. Find hands out pointers into
    // this vector, and they stay valid for that reason.
    static const std::vector<NameRow> names = {
        // The game's own module.
        {"ConvertToCStripeArea", Kind::Function},
        {"ConvertToCPipeline", Kind::Function},
        {"ConvertToCDiscard", Kind::Function},
        {"ConvertToCShopButton", Kind::Function},
        {"ConvertToCGame", Kind::Function},
        {"load_constants", Kind::Function},
        {"SexyMusicInterface",
         Kind::Class,
         "",
         {"LoadMusic", "PlayMusic", "StopMusic", "StopAllMusic", "FadeIn", "FadeInPlaying", "FadeOut",
          "IsPlaying", "SetVolume", "SetSongVolume"},
         {},
         "application.mMusicInterface"},
        {"CShopButton", Kind::Class, "CWidgetComposition", {"DisableButton", "Buy", "SetFrontImage"}},
        {"CAppState", Kind::Class, "CLuaWindow", {"SetPause", "IsPaused", "GotFocus", "LostFocus"}},
        {"CGame", Kind::Class, "CAppState", {"SetNeedSaving"}, {}, "CGame(nil, nil)"},
        {"CMainMenu", Kind::Class, "CAppState", {}, {}, "CMainMenu(nil, nil)"},
        {"CShape",
         Kind::Class,
         "CWidgetComposition",
         {"GetShapeColor", "GetShapeID", "GetType", "IsEqualID", "GetImage", "SetBonusScore", "GetBonusScore",
          "OnPickupShape", "OnInsertShape"}},
        {"CSwitchShape", Kind::Class, "CShape", {"AddID", "OnPickupShape"}},
        {"CFillShape", Kind::Class, "CShape", {"AddColor", "OnPickupShape"}},
        {"CPipeline",
         Kind::Class,
         "CWidgetComposition",
         {"GetShape", "EnumShapes", "GetShapeNumber", "AddShape", "Clear", "SetLua", "HideShapes", "RemoveShape",
          "RemoveFirstShape"}},
        {"CHole",
         Kind::Class,
         "CWidgetComposition",
         {"InsertShape", "InsertShapeInMarked", "Mark", "IsMarked", "GetBonus", "SetBonus", "Flash", "StopFlash",
          "Empty", "GetShapeID", "GetShapeColor"}},
        {"CBonus", Kind::Class, "CImageWidget", {"IsEnabled", "GetBonusID"}},
        {"CDiscard", Kind::Class, "CWidgetComposition", {"SetLua", "IsReady", "DiscardShape", "Pause"}},
        {"CStripe",
         Kind::Class,
         "CWidgetComposition",
         {"GetHole", "IsFullStripe", "InsertHole", "EnumHoles", "GetHoleNumber", "SetLua", "GenerateImage",
          "GetSpeed"}},
        {"CStripeArea",
         Kind::Class,
         "CWidgetComposition",
         {"EnumStripes", "HasFreeHoles", "CountFreeHoles", "InsertStripe", "StartPlay", "EndPlay", "FlashHoles",
          "ChangeFlashID", "StopFlash", "Pause", "PlayGrayscaleEffect", "Unpause", "IsPaused", "Clear",
          "RemoveStripe", "GetStripeNum", "GetStripe", "IsPlaying"}},
        {"keycodes", Kind::Class, "", {}, {{"KEYCODE_SPACE", 32}}},
        {"get_number", Kind::Function},
        {"get_string", Kind::Function},
        {"get_color", Kind::Function},
        {"PurgeShapes", Kind::Function},
        {"CSatisfactionView",
         Kind::Class,
         "CWidgetComposition",
         {"ShowSatisfaction", "HideSatisfaction", "SetSatisfaction"}},
        // The particle module (the particle system's names, then the
        // framework's application).
        {"ConvertToCAmuletPlace", Kind::Function},
        {"ConvertToCSatisfactionView", Kind::Function},
        {"ConvertToCParticleWidget", Kind::Function},
        {"CParticleNode", Kind::Function, "", {}, {}, "CParticleNode()"},
        {"CTextParticleNode", Kind::Function, "CParticleNode", {}, {}, "CTextParticleNode()"},
        {"CShapeParticleNode", Kind::Function, "CParticleNode", {}, {}, "CShapeParticleNode()"},
        {"CParticleWidget", Kind::Function, "CBaseWidget", {}, {}, "CParticleWidget()"},
        {"CParticleAction", Kind::Class},
        {"CMoveAction", Kind::Class, "CParticleAction"},
        {"CLineMoveAction", Kind::Class, "CParticleAction"},
        {"CDieOnChildDiesAction", Kind::Class, "CParticleAction"},
        {"CLuaAction", Kind::Class, "CParticleAction"},
        {"CLuaStringAction", Kind::Class, "CParticleAction"},
        {"CBezierMoveAction", Kind::Class, "CParticleAction"},
        {"CShapeAmuletMoveAction", Kind::Class, "CParticleAction"},
        {"CFadeAction", Kind::Function, "CParticleAction", {}, {}, "CFadeAction(0, 255)"},
        {"CCycleFadeAction", Kind::Class, "CParticleAction"},
        {"CScaleAction", Kind::Class, "CParticleAction"},
        {"CChangeSizeAction", Kind::Class, "CParticleAction"},
        {"CColorAction", Kind::Class, "CParticleAction"},
        {"CRotateAction", Kind::Class, "CParticleAction"},
        {"CMaskMoveAction", Kind::Class, "CParticleAction"},
        {"CSpiralMoveAction", Kind::Class, "CParticleAction"},
        {"CParticleEmitter", Kind::Class},
        {"CLuaEmitter", Kind::Class, "CParticleEmitter"},
        {"CLuaParamStringEmitter", Kind::Class, "CParticleEmitter"},
        {"CFloatVector",
         Kind::Class,
         "",
         {"Dot", "Magnitude", "MagnitudeSquared", "Normalize", "Perp"},
         {},
         "CFloatVector(3, 4)",
         {{"x", "number"}, {"y", "number"}}},
        {"CAmulet",
         Kind::Class,
         "",
         {"GetPrice", "GetImage", "GetScoreValue", "GetCoinsValue", "GetAmuletName"},
         {},
         "CAmulet(0)",
         {},
         {"LoadAmulets"}},
        {"CAmuletPlace",
         Kind::Class,
         "CWidgetComposition",
         {"AddScore", "IsCompleted", "GetScore", "ClearScore", "SetAmulet", "Flash", "GetAmulet", "ClearAmulet",
          "GetAmuletImage", "IsValidAmulet", "GetAmuletBarRect", "GetCompletePercent"}},
        {"SexySexyAppBase",
         Kind::Class,
         "",
         {"GetLoadingThreadProgress", "GetMusicVolume", "GetSfxVolume", "SetMusicVolume", "SetSfxVolume",
          "EnableCustomCursors", "SwitchScreenMode", "Is3DAccelerationSupported",
          "Is3DAccelerationRecommended", "Is3DAccelerated", "Shutdown", "RegistryReadString"},
         {},
         "application",
         {{"mMusicInterface", "userdata"},
          {"mResourceManager", "userdata"},
          {"mIsWindowed", "boolean"},
          {"mCustomCursorsEnabled", "boolean"},
          {"mForceFullscreen", "boolean"}}},
        // The meta module.
        {"ConvertToCLifeScene", Kind::Function},
        {"ConvertToCCursor", Kind::Function},
        {"ConvertToCGodPlace", Kind::Function},
        {"ConvertToCGlowGodWidget", Kind::Function},
        {"CBonusWindow",
         Kind::Class,
         "CBaseWindow",
         {"AssembleCurrent", "LoadTemplate"},
         {},
         "CBonusWindow(player)",
         {},
         {"IsBonusLevel"}},
        {"CGodPlace",
         Kind::Class,
         "CWidgetComposition",
         {"ShowGod", "HideGod", "StartLevel", "EndLevel", "Highlight", "SetSatisfaction", "ChangeGod",
          "SetAmulet"}},
        {"CLifeScene",
         Kind::Class,
         "CWidgetComposition",
         {"ShowScene", "GetState", "ChangeDark", "IsDark", "Melt", "InstantMelt", "GetMeltRect", "GetMeltDirection",
          "IsAllMelted", "GetMeltCount", "CacheImage"}},
        {"CSceneDefinition",
         Kind::Class,
         "",
         {},
         {},
         "scene_loader():GetScene('meadow')",
         {{"god_image", "string"}}},
        {"CSceneLoader", Kind::Class, "", {"GetScene", "LoadScenes"}, {}, "scene_loader()"},
        {"CCursor",
         Kind::Class,
         "CWidgetComposition",
         {"GetShape", "SetShape", "ClearShape", "HideShape", "UpdateCoords", "Hide", "IsVisible"}},
        {"scene_loader", Kind::Function},
        {"play_sound", Kind::Function},
        {"CGameplayConfig",
         Kind::Class,
         "",
         {"LoadConfig", "EnumConfigs", "GetConfig"},
         {},
         "CGameplayConfig(2)"},
        {"CGameplayConfigCConfig", Kind::Class, "", {"GetParameter"}, {}, "CGameplayConfig(2):GetConfig(0)"},
        {"CIntVector", Kind::Class, "", {}, {}, "CIntVector(1, 2)", {{"x", "number"}, {"y", "number"}}},
        {"CApplication",
         Kind::Class,
         "SexySexyAppBase",
         {"ChangeState", "PauseState", "Shutdown", "Minimize", "Save", "Load", "IsCheatsEnabled"},
         {},
         "application"},
        {"CProfileManager",
         Kind::Class,
         "",
         {"CreateProfile", "DeleteProfile", "EnumProfiles", "GetCurrentProfile", "GetProfile",
          "SetCurrentProfile"},
         {},
         "profile_manager()"},
        {"CProfile",
         Kind::Class,
         "",
         {"PrepareSave", "IsSaved", "ClearSave", "GetSaveFileNum", "SetName", "GetName", "IsHintsEnabled",
          "EnableHints", "SetGodImage", "GetGodImage"},
         {},
         "profile_manager():GetProfile('lua names')"},
        {"profile_manager", Kind::Function},
        {"CRecordsRecord",
         Kind::Class,
         "",
         {},
         {},
         "records_manager():GetRecord(0, 0)",
         {{"name", "string"},
          {"score", "number"},
          {"level", "string"},
          {"gems", "number"},
          {"satisfaction", "number"},
          {"generated", "boolean"},
          {"sended", "boolean"}}},
        {"CRecords",
         Kind::Class,
         "",
         {"AddRecord", "GetRecord", "UpdateOnlineScores", "IsUpdateComplete", "AbortOnlineUpdate",
          "ClearRecords", "SetUrl", "IsOnlineAvailable"},
         {{"max_local", 10},
          {"max_daily", 100},
          {"max_global", 100},
          {"not_started", -1},
          {"not_completed", 0},
          {"complete_success", 1},
          {"complete_failure", 2}},
         "records_manager()"},
        {"records_manager", Kind::Function},
        {"ShellExecute", Kind::Function},
        {"CPlayer",
         Kind::Class,
         "",
         {"GetLives",
          "SetLives",
          "GetLevel",
          "SetLevel",
          "GetGlobalScore",
          "SetGlobalScore",
          "GetCoins",
          "AddCoins",
          "SetCoins",
          "GetGiftCount",
          "SetGiftCount",
          "EnumAmulets",
          "GetAmulet",
          "LastAddedAmulet",
          "AddAmulet",
          "IsBoughtAmulet",
          "AddLevelSatisfaction",
          "GetOverallSatisfaction",
          "GetOverallCoins",
          "Save",
          "Load"},
         {{"gift_lotus", 0}, {"gift_food", 1}, {"gift_aroma", 2}},
         "player"},
        {"CGlowGodWidget",
         Kind::Class,
         "CWidgetComposition",
         {"Flash", "RemoveEternalFlash", "DisableGlow", "IsGlowDisabled"}},
        {"CLuaLayerWidget", Kind::Class, "CBaseWidget", {}, {}, "CLuaLayerWidget('layer', 2)"},
    };
    return names;
}

// Gives nullptr for "" and for a base without a row, such as CBaseWidget or CWidgetComposition.
// Inherited relies on this to end its walk up the bases.
const NameRow* Find(const std::string& name) {
    for (const NameRow& row : Names())
        if (name == row.name)
            return &row;
    return nullptr;
}

// The methods a class has from the Lua bases in this table, with the class
// that declares each.
std::map<std::string, std::string> Inherited(const NameRow& row) {
    // Keyed by method name, so a method declared at several levels comes out once. As emplace
    // leaves an existing key alone, the class nearest to the row is the one kept.
    std::map<std::string, std::string> methods;
    // Climbs one base per turn and starts above the row itself. For CSwitchShape it takes the nine
    // methods of CShape, then looks for CWidgetComposition, finds no row and stops. The bases in
    // the table must not form a circle, or the loop would not end.
    for (const NameRow* base = Find(row.base); base; base = Find(base->base))
        for (const char* m : base->methods)
            methods.emplace(m, base->name);
    return methods;
}

// Makes a single-quoted Lua literal, so it's becomes 'it\'s'. Only the quote is escaped: the text
// must hold no backslash or line break, as these go into the literal unchanged.
std::string LuaString(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("\\'") : std::string(1, c);
    return quoted + "'";
}

// One row as a Lua call of check().
std::string CheckCall(const NameRow& row) {
    // In the order of Kind. The last two are the words Lua's type() returns, which the checker
    // compares directly; 'class' is the checker's own word and sends the global through
    // class_probe instead.
    static const char* const kKinds[] = {"class", "function", "table"};
    std::string methods = "{";
    // The comma after the last item can stay, as Lua allows one before the closing brace. The same
    // holds for the other lists built here; each is closed only in the return statement.
    for (const char* m : row.methods)
        methods += LuaString(m) + ",";
    for (const auto& [method, owner] : Inherited(row))
        methods += LuaString(method) + ",";
    // Written as name=value pairs, so the keycodes row gives {KEYCODE_SPACE=32,}.
    std::string constants = "{";
    for (const auto& [constant, value] : row.constants)
        constants += std::string(constant) + "=" + std::to_string(value) + ",";
    std::string properties = "{";
    for (const Property& p : row.properties)
        properties += std::string(p.name) + "=" + LuaString(p.type) + ",";
    std::string statics = "{";
    for (const char* f : row.statics)
        statics += LuaString(f) + ",";
    // The expression is wrapped in a function so that it runs inside check, under pcall: an error
    // in it then becomes a problem with the row's name instead of breaking off the whole call. A
    // row without an instance passes nil, and the checker skips the steps that need an object.
    const std::string instance =
        *row.instance ? std::string("function() return ") + row.instance + " end" : std::string("nil");
    // The arguments must keep the order of check's parameters. The CIntVector row comes out as
    // check('CIntVector', 'class', '', {}, {}, function() return CIntVector(1, 2) end,
    // {x='number',y='number',}, {}).
    return "check(" + LuaString(row.name) + ", " + LuaString(kKinds[static_cast<int>(row.kind)]) + ", " +
           LuaString(row.base) + ", " + methods + "}, " + constants + "}, " + instance + ", " + properties +
           "}, " + statics + "})";
}

// Mismatches are added to the global list problems and don't raise an error, so one run reports
// them for all rows. A global of the wrong kind, or an object that can't be made, ends its row
// early, as the later steps would only repeat the complaint. Members are read through pcall,
// because indexing a nil or a bound object may raise. An object may be of a derived class: the
// name is searched among its ancestors with a comma on both sides, so that CProfile doesn't match
// inside CProfileManager.
const char* const kChecker = R"lua(
problems = {}
local function add(text) problems[#problems + 1] = text end
local function member(subject, m)
  local ok, value = pcall(function() return subject[m] end)
  if ok then return value end
end
function check(name, kind, base, methods, constants, make, properties, statics)
  local global = _G[name]
  local lua_name, bases, members = class_probe(global)
  if kind == 'class' then
    if lua_name == nil then add(name .. ': no class but a ' .. type(global)) return end
    if lua_name ~= name then add(name .. ': the class is named ' .. lua_name) end
  elseif type(global) ~= kind then
    add(name .. ': no ' .. kind .. ' but a ' .. type(global)) return
  end
  local object
  if make then
    local ok, made = pcall(make)
    if not ok or made == nil then add(name .. ': no object: ' .. tostring(made)) return end
    object = made
    local object_name, object_bases, object_members, ancestors = class_probe(object)
    if object_name ~= name and not (ancestors or ''):find(',' .. name .. ',', 1, true) then
      add(name .. ': the object is a ' .. tostring(object_name))
    end
    if kind ~= 'class' then lua_name, bases, members = object_name, object_bases, object_members end
  end
  if lua_name ~= nil and bases ~= base then add(name .. ': Lua bases "' .. bases .. '", not "' .. base .. '"') end
  for _, m in ipairs(methods) do
    if type(members and members[m]) ~= 'function' then add(name .. '.' .. m .. ': no method') end
    if object ~= nil and type(member(object, m)) ~= 'function' then add(name .. '.' .. m .. ': not on the object') end
  end
  for c, value in pairs(constants) do
    if member(global, c) ~= value then
      add(name .. '.' .. c .. ': ' .. tostring(member(global, c)) .. ', not ' .. value)
    end
  end
  for _, f in ipairs(statics) do
    if type(member(global, f)) ~= 'function' then add(name .. '.' .. f .. ': no function of the class') end
  end
  for p, t in pairs(properties) do
    if type(member(object, p)) ~= t then add(name .. '.' .. p .. ': a ' .. type(member(object, p)) .. ', not a ' .. t) end
  end
end
)lua";

// Prepares the working folder in SetUp but leaves the start to the test body, since the
// application is started on that folder and the files have to be there first.
class GameLuaApiNames : public app_test::InProcessApp {
protected:
    void SetUp() override {
        app_test::CopyTree(app_test::TestDataDir("startup"), mWork.Path());
        app_test::CopyFonts(mWork.Path());
        // The CSceneDefinition row fetches this scene by its id, 'meadow', so the two must change
        // together. It is written after the tree is copied, so that the copy can't replace it.
        mWork.Write("properties/image_settings.xml",
                    "<data><image_setting id='meadow' floors='grass grass_melt' god='god_sun'/></data>");
    }

    // Runs on the application's general machine, so it needs a started application. Globals last
    // from one call to the next, which is how the check function defined by kChecker is found by
    // the later row calls.
    bool RunLua(const std::string& code) { return app->GetLua().DoString(code); }

    // Reads the checker's list in the order the problems were added and leaves the Lua stack as it
    // found it. Run it only after kChecker has loaded: with no problems table the raw length of
    // nil is 0, and the result would look like a pass.
    std::vector<std::string> Problems() {
        std::vector<std::string> problems;
        lua_State* L = app->GetLua().GetState();
        lua_getglobal(L, "problems");
        const int n = static_cast<int>(lua_rawlen(L, -1));
        // Lua lists count from 1. Each turn pops what it pushed, so the table is back on top and
        // index -1 is right again for the next lua_rawgeti.
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            // Copied into a std::string before the pop, because Lua's pointer is only good while
            // the value is reachable. Every entry is a string, as the checker builds each message
            // by concatenation.
            problems.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return problems;
    }

    testing_support::TempDir mWork;
};

// The steps depend on each other: the probe, the checker and the globals must be in place before
// the first row is checked, and the globals are dropped again while the player still exists.
TEST_F(GameLuaApiNames, EveryNameOfTheGamesRegistrationIsThereWithItsMembers) {
    // A fatal failure inside Start only leaves Start itself. This wrapper ends the test as well,
    // before anything below uses the application.
    ASSERT_NO_FATAL_FAILURE(Start(mWork.Path()));
    tg::CPlayer player;  // the game hands scripts its player; none runs here
    // The checker calls class_probe as a global, which Lua looks up when check runs and not when
    // kChecker is loaded. It therefore has to be registered before the first row.
    lua_register(app->GetLua().GetState(), "class_probe", &testing_support::ClassProbe);
    ASSERT_TRUE(RunLua(kChecker));
    // The function hold turns its C++ arguments into the globals that instance expressions such as
    // CBonusWindow(player) read. The profile is created here because the CProfile row fetches it
    // by this name.
    ASSERT_TRUE(
        RunLua("function hold(app, p) application = app player = p end "
               "profile_manager():CreateProfile('lua names')"));
    kv::lua::CLua::Call(app->GetLua(), "hold", app, &player);

    // The result only tells whether the Lua call itself ran; mismatches wait in the problems list.
    // With EXPECT, a row whose call fails doesn't keep the remaining rows from being checked.
    for (const NameRow& row : Names())
        EXPECT_TRUE(RunLua(CheckCall(row))) << CheckCall(row);
    // Joined into one text, so that a single failure shows every problem, one per line.
    std::string all;
    for (const std::string& p : Problems())
        all += p + "\n";
    EXPECT_EQ("", all);

    // Drops the references to the application and the local player before the player goes out of
    // scope, and removes the profile made above. Two collections are run because Lua frees an
    // object with a finalizer only in a cycle after the one that finalized it.
    ASSERT_TRUE(
        RunLua("application = nil player = nil profile_manager():DeleteProfile('lua names') "
               "collectgarbage() collectgarbage()"));
    // Comes last, so that a message box raised during the clean-up counts too. The text after <<
    // is evaluated only when the check fails, so front() is not called on an empty log.
    EXPECT_TRUE(platform::GetMessageBoxLog().empty()) << platform::GetMessageBoxLog().front().text;
}

// The globals a machine has.
std::set<std::string> Globals(kv::lua::CLua& machine) {
    std::set<std::string> names;
    lua_State* L = machine.GetState();
    lua_pushglobaltable(L);
    // A nil key asks lua_next for the first entry.
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        // The type is tested before lua_tostring, which would turn a number key into a string in
        // place and confuse the next lua_next.
        if (lua_type(L, -2) == LUA_TSTRING)
            names.insert(lua_tostring(L, -2));
        // Pops the value only; the key stays on the stack, as lua_next needs it to find the
        // following entry.
        lua_pop(L, 1);
    }
    // At the end lua_next has popped the last key and pushed nothing, so only the table of globals
    // is left to remove.
    lua_pop(L, 1);
    return names;
}

// The other way round: nothing the game's registration adds to a machine
// that the toolkit's alone does not is missing from the table.
TEST(GameLuaApiNamesTable, EveryGlobalTheGamesRegistrationAddsHasARow) {
    // Two separate machines, and no application is started: whatever both registrations provide
    // cancels out, and only the names the game brings remain to be compared with the rows.
    kv::lua::CLua toolkit("toolkit only");
    kv::gui::RegisterToolkitLuaBindings(toolkit);
    kv::lua::CLua game("game");
    tg::RegisterLuaBindings(game);
    const std::set<std::string> before = Globals(toolkit);
    std::set<std::string> rows;
    for (const NameRow& row : Names())
        rows.insert(row.name);
    // Collects every name before the check, so one failure lists them all, in sorted order because
    // Globals returns a set.
    std::string missing;
    for (const std::string& name : Globals(game))
        if (!before.count(name) && !rows.count(name))
            missing += name + " ";
    EXPECT_EQ("", missing) << "registered but without a row";
}

}  // namespace
