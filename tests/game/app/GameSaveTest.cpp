// Game saves through the application: the whole widget tree and the current
// state go into the save and come back as new objects in their place, the
// scripts' companion file goes beside it, and whatever goes wrong (a save
// asked for too early, a missing or damaged file, a name leading out of the
// data folder, a damaged companion) leaves the running game as it was.
#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "SaveTestSupport.h"
#include "framework/data/CCheckedIArchive.h"
#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CCheckboxWidget.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/lua/CLua.h"
#include "game/app/CAppState.h"
#include "game/app/CArchiveFile.h"
#include "game/app/CProfileManager.h"
#include "platform/MessageBox.h"
#include "support/LeakCheck.h"
#include "support/TempDir.h"

namespace game_save_test {

// A state that asks to be saved when it is left, as a game in progress does.
class CSavingState : public tg::CAppState {
public:
    CSavingState() = default;
    CSavingState(kv::lua::CLua* lua, const std::string& id) : tg::CAppState(lua, kv::gui::CImage(), id, 1) {}
    bool IsNeedSaving() const override { return true; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int) {
        ar& boost::serialization::base_object<tg::CAppState>(*this);
    }
};

}  // namespace game_save_test

BOOST_CLASS_EXPORT(game_save_test::CSavingState)

namespace {

namespace fs = std::filesystem;
using kv::gui::CSexyWidgetAgent;
using testing_support::ReadWholeFile;

// The scripts' side of a game save: their state beside the tree, written
// and read with the persistence library; every call is recorded.
const char kCompanionScript[] = R"(
script_state = nil
save_calls, load_calls = {}, {}
function lua_save(path)
  save_calls[#save_calls + 1] = path
  local file = assert(io.open(path, "wb"))
  -- The globals are the machine's own, not the save's.
  file:write(pluto.persist({ [_ENV] = "_ENV" }, script_state))
  file:close()
end
function lua_load(path, agent)
  load_calls[#load_calls + 1] = path
  loaded_agent_given = agent ~= nil
  local file = assert(io.open(path, "rb"))
  local data = file:read("*a")
  file:close()
  script_state = pluto.unpersist({ _ENV = _ENV }, data)
end
-- Shared upvalues, a cycle and a suspended coroutine: more than plain data.
function make_state(n)
  local shared = { n = n }
  local t = { count = n, name = "pyx", list = { 1, 2, 3 } }
  t.self = t
  t.get = function() return shared.n end
  t.bump = function() shared.n = shared.n + 1 end
  t.co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end)
  coroutine.resume(t.co, 10)
  return t
end
function describe_state()
  if script_state == nil then return "nil" end
  local s = script_state
  s.bump()
  local _, twice = coroutine.resume(s.co, 21)
  return string.format("%d %s %d %s %d %d", s.count, s.name, #s.list, tostring(s.self == s), s.get(), twice)
end
)";

class GameSaveTest : public app_test::InProcessApp {
protected:
    void SetUp() override {
        app_test::CopyTree(app_test::TestDataDir("startup"), mWork.Path());
        app_test::CopyFonts(mWork.Path());
        Start(mWork.Path());
        ASSERT_FALSE(app->mShutdown);
    }
    void Ready() {
        StepUntilLoaded();
        ASSERT_TRUE(app->GetLua().DoString(kCompanionScript));
        platform::ClearMessageBoxLog();
    }

    std::string Folder() const { return app->GetDataFolder(); }
    std::vector<platform::MessageBoxRecord> Boxes() const { return platform::GetMessageBoxLog(); }

    // A state holding widgets of several classes, one of them a composite
    // with a child of its own, made the current state.
    boost::shared_ptr<tg::CAppState> BuildGame() {
        using namespace kv::gui;
        auto state = boost::make_shared<tg::CAppState>(&app->GetLua(), CImage(), "game", 1);
        state->AddWidget(boost::make_shared<CLabelWidget>(CFont("FONT_D"), "Level 3", 0, "title", 2));
        state->AddWidget(boost::make_shared<CImageWidget>("", "picture", 3));
        state->AddWidget(boost::make_shared<CButtonWidget>(CImage(), CFont("FONT_D"), "Go", "go", 2));
        auto box = boost::make_shared<CCheckboxWidget>(CImage(), CFont("FONT_D"), "Sound", "sound", 2);
        box->Check(true);
        state->AddWidget(box);
        auto group = boost::make_shared<CWidgetComposition>("group", 4);
        group->AddWidget(boost::make_shared<CLabelWidget>(CFont("FONT_D"), "inner", 0, "inner", 1));
        state->AddWidget(group);
        state->SetPause(true);
        state->SetPause(true);
        app->ChangeState(state);
        app->StepTicks(1);
        return state;
    }

    // The game the test left running, as pointers to compare with later.
    struct Snapshot {
        CSexyWidgetAgent* root;
        tg::CAppState* state;
        size_t children;
    };
    Snapshot Take() const {
        return {app->GetRootAgent().get(), app->GetCurrentState().get(),
                app->GetRootAgent()->GetChildren().size()};
    }
    void ExpectUnchanged(const Snapshot& before, const std::string& what) {
        EXPECT_EQ(before.root, app->GetRootAgent().get()) << what;
        EXPECT_EQ(before.state, app->GetCurrentState().get()) << what;
        EXPECT_EQ(before.children, app->GetRootAgent()->GetChildren().size()) << what;
        EXPECT_EQ(app->mWidgetManager, app->GetRootAgent()->GetWidgetManager()) << what << ": still attached";
        EXPECT_EQ("0", Lua("#load_calls")) << what << ": the scripts were not asked to load";
    }

    testing_support::TempDir mWork;
};

TEST_F(GameSaveTest, TheWholeTreeAndTheScriptsStateComeBackAsNewObjects) {
    Ready();
    BuildGame();
    ASSERT_TRUE(app->GetLua().DoString("script_state = make_state(7)"));
    app->SaveGame("saves\\1");
    ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    EXPECT_EQ(Folder() + "saves\\1.lua", Lua("save_calls[1]"))
        << "the companion is the save's path and \".lua\"";
    EXPECT_TRUE(fs::is_regular_file(Folder() + "saves/1"));
    EXPECT_TRUE(fs::is_regular_file(Folder() + "saves/1.lua"));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(Folder() + "saves/1.lua").permissions());

    // The game moves on: another state, the scripts' state gone.
    const Snapshot before = Take();
    app->ChangeState(boost::make_shared<tg::CAppState>(&app->GetLua(), kv::gui::CImage(), "menu", 1));
    app->StepTicks(1);
    ASSERT_TRUE(app->GetLua().DoString("script_state = nil"));

    ASSERT_TRUE(app->LoadGame("saves\\1"));
    ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    const auto& root = app->GetRootAgent();
    ASSERT_TRUE(root);
    EXPECT_NE(before.root, root.get()) << "a new root agent";
    EXPECT_EQ(app->mWidgetManager, root->GetWidgetManager()) << "attached to the widget manager";
    const auto state = app->GetCurrentState();
    ASSERT_TRUE(state);
    EXPECT_EQ("game", state->GetId());
    EXPECT_EQ(root->GetWidget("game").get(), state.get()) << "the current state is the tree's own child";
    EXPECT_EQ(2, state->GetPauseCounter());
    EXPECT_EQ(&app->GetLua(), state->GetLua()) << "the state's machine found again by its id";

    using namespace kv::gui;
    auto title = boost::dynamic_pointer_cast<CLabelWidget>(state->GetWidget("title"));
    ASSERT_TRUE(title);
    EXPECT_EQ("Level 3", title->GetText());
    EXPECT_TRUE(boost::dynamic_pointer_cast<CImageWidget>(state->GetWidget("picture")));
    EXPECT_TRUE(boost::dynamic_pointer_cast<CButtonWidget>(state->GetWidget("go")));
    auto box = boost::dynamic_pointer_cast<CCheckboxWidget>(state->GetWidget("sound"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->IsChecked());
    auto group = boost::dynamic_pointer_cast<CWidgetComposition>(state->GetWidget("group"));
    ASSERT_TRUE(group);
    auto inner = boost::dynamic_pointer_cast<CLabelWidget>(group->GetWidget("inner"));
    ASSERT_TRUE(inner);
    EXPECT_EQ("inner", inner->GetText());

    EXPECT_EQ(Folder() + "saves\\1.lua", Lua("load_calls[1]"));
    EXPECT_EQ("true", Lua("loaded_agent_given"));
    EXPECT_EQ("7 pyx 3 true 8 42", Lua("describe_state()"))
        << "the scripts' state, closures and coroutine too";

    // The loaded game goes on: updates, a state switch, the exit routine.
    app->StepTicks(3);
    app->ChangeState(boost::shared_ptr<tg::CAppState>());
    app->StepTicks(1);
    EXPECT_FALSE(root->GetWidget("game"));
}

TEST_F(GameSaveTest, ASaveAskedForBeforeLoadingHasFinishedWritesNothing) {
    ASSERT_FALSE(app->mLoadingThreadCompleted);
    app->Save("saves\\early");
    app->StepTicks(1);
    ASSERT_FALSE(app->mLoadingThreadCompleted) << "the test needs loading to take more than one tick";
    EXPECT_EQ("", app->GetPendingSave()) << "the request is cleared all the same";
    app->Load("saves\\early");
    app->StepTicks(1);
    EXPECT_EQ("", app->GetPendingLoad());
    Ready();
    EXPECT_FALSE(fs::exists(Folder() + "saves/early"));
    EXPECT_FALSE(fs::exists(Folder() + "saves/early.lua"));

    // Once loading has finished, the same request is carried out.
    app->Save("saves\\later");
    app->StepTicks(1);
    EXPECT_EQ("", app->GetPendingSave());
    EXPECT_TRUE(fs::exists(Folder() + "saves/later"));
    EXPECT_EQ("1", Lua("#save_calls"));
}

TEST_F(GameSaveTest, AMissingSaveChangesNothingAndSaysNothing) {
    Ready();
    BuildGame();
    const Snapshot before = Take();
    EXPECT_FALSE(app->LoadGame("saves\\7"));
    ExpectUnchanged(before, "missing");
    EXPECT_TRUE(Boxes().empty());
}

// Names are the scripts' to choose: one leading out of the data folder is
// neither written nor read, and the scripts are not called.
TEST_F(GameSaveTest, ANameLeavingTheDataFolderIsRefused) {
    Ready();
    BuildGame();
    const Snapshot before = Take();
    for (const char* name : {"..\\..\\outside", "../outside", "/tmp/outside", "saves\\..\\..\\outside", ""}) {
        app->SaveGame(name);
        EXPECT_FALSE(app->LoadGame(name)) << name;
    }
    EXPECT_EQ("0", Lua("#save_calls"));
    EXPECT_FALSE(fs::exists(fs::path(Folder()).parent_path().parent_path() / "outside"));
    ExpectUnchanged(before, "refused names");
}

// Each kind of damage: a box naming the file, and the game as it was.
struct Damage {
    const char* name;
    std::string (*apply)(const std::string& file);
    bool parsed;  // the container passes and the archive itself is read
};

std::string FlipABit(const std::string& f) {
    std::string d = f;
    d[d.size() / 2] = static_cast<char>(d[d.size() / 2] ^ 0x10);
    return d;
}
std::string Truncate(const std::string& f) { return f.substr(0, f.size() / 3); }
std::string Empty(const std::string&) { return ""; }
std::string NotAnArchive(const std::string&) { return tg::CArchiveFile::Encode("not an archive at all"); }
// A whole container around an archive cut short: its checksum is right.
std::string CutArchive(const std::string& f) {
    std::string payload;
    EXPECT_TRUE(tg::CArchiveFile::Decode(f, payload));
    return tg::CArchiveFile::Encode(payload.substr(0, payload.size() * 2 / 3));
}
std::string NoTree(const std::string&) {
    std::ostringstream stream(std::ios::binary);
    {
        boost::archive::binary_oarchive ar(stream, 0);
        const unsigned char flag = 0;
        const boost::shared_ptr<CSexyWidgetAgent> root;
        const boost::shared_ptr<tg::CAppState> state;
        ar << flag << root << state;
    }
    return tg::CArchiveFile::Encode(stream.str());
}

const Damage kDamages[] = {
    {"FlippedBit", &FlipABit, false},      {"Truncated", &Truncate, false},   {"Empty", &Empty, false},
    {"NotAnArchive", &NotAnArchive, true}, {"CutArchive", &CutArchive, true}, {"NoTree", &NoTree, true},
};

TEST_F(GameSaveTest, ADamagedSaveShowsABoxAndLeavesTheGameAsItWas) {
    Ready();
    BuildGame();
    ASSERT_TRUE(app->GetLua().DoString("script_state = make_state(1)"));
    app->SaveGame("saves\\2");
    const std::string path = Folder() + "saves/2";
    const std::string good = ReadWholeFile(path);
    ASSERT_FALSE(good.empty());
    ASSERT_TRUE(app->GetLua().DoString("script_state = 'running'"));
    const Snapshot before = Take();

    for (const Damage& d : kDamages) {
        platform::ClearMessageBoxLog();
        { std::ofstream(path, std::ios::binary | std::ios::trunc) << d.apply(good); }
        // The archive library does not free an object it was still reading
        // when its data ran out.
        if (d.parsed)
            PYX_LSAN_DISABLE();
        EXPECT_FALSE(app->LoadGame("saves\\2")) << d.name;
        if (d.parsed)
            PYX_LSAN_ENABLE();
        const auto boxes = Boxes();
        ASSERT_EQ(1u, boxes.size()) << d.name;
        EXPECT_EQ("Message", boxes[0].caption) << d.name;
        EXPECT_EQ(0u, boxes[0].text.find("The save file \"" + path + "\" is damaged (")) << boxes[0].text;
        ExpectUnchanged(before, d.name);
        EXPECT_EQ("running", Lua("script_state")) << d.name;
    }
    // The game goes on and can still save.
    app->StepTicks(2);
    app->SaveGame("saves\\2");
    EXPECT_TRUE(app->LoadGame("saves\\2"));
}

// The current profile's game goes into its own slot: slot 0 means "no
// save" and is never written, so no two profiles share a file.
TEST_F(GameSaveTest, LeavingAStateThatAsksToBeSavedWritesTheProfilesOwnSlot) {
    Ready();
    tg::CProfileManager& profiles = tg::profile_manager();
    profiles.Clear();
    // Without a current profile the state is left unsaved.
    app->ChangeState(boost::make_shared<game_save_test::CSavingState>(&app->GetLua(), "game"));
    app->ChangeState(boost::shared_ptr<tg::CAppState>());
    EXPECT_EQ("0", Lua("#save_calls"));

    profiles.CreateProfile("first");
    profiles.CreateProfile("second");
    for (const char* name : {"first", "second", "first"}) {
        profiles.SetCurrentProfile(name);
        app->ChangeState(boost::make_shared<game_save_test::CSavingState>(&app->GetLua(), "game"));
        app->StepTicks(1);
        app->ChangeState(boost::shared_ptr<tg::CAppState>());
        app->StepTicks(1);
    }
    EXPECT_EQ(1, profiles.GetProfile("first")->GetSaveFileNum());
    EXPECT_EQ(2, profiles.GetProfile("second")->GetSaveFileNum());
    EXPECT_EQ(Folder() + "saves\\1.lua", Lua("save_calls[1]"));
    EXPECT_EQ(Folder() + "saves\\2.lua", Lua("save_calls[2]"));
    EXPECT_EQ(Folder() + "saves\\1.lua", Lua("save_calls[3]"));
    EXPECT_FALSE(fs::exists(Folder() + "saves/0"));
    EXPECT_TRUE(fs::exists(Folder() + "saves/1"));
    EXPECT_TRUE(fs::exists(Folder() + "saves/2"));
    // The saved game is the state that was left.
    ASSERT_TRUE(app->LoadGame("saves\\2"));
    ASSERT_TRUE(boost::dynamic_pointer_cast<game_save_test::CSavingState>(app->GetCurrentState()));
    profiles.Clear();
}

// A damaged companion reaches the scripts' lua_load: the persistence reader
// ends it with a Lua error, never by reading out of bounds.
TEST_F(GameSaveTest, DamagedCompanionsEndInAnErrorNotACrash) {
    Ready();
    BuildGame();
    ASSERT_TRUE(app->GetLua().DoString("script_state = make_state(5)"));
    app->SaveGame("saves\\3");
    const std::string companion = Folder() + "saves/3.lua";
    const std::string good = ReadWholeFile(companion);
    ASSERT_GT(good.size(), 100u);
    kv::lua::CLua* machine = &app->GetLua();
    CSexyWidgetAgent* agent = app->GetRootAgent().get();
    ASSERT_TRUE(kv::lua::CLua::CallChecked(machine, "lua_load", false, companion, agent));

    const auto mutants = save_fixtures::Mutations(good, 400);
    int errors = 0, truncations = 0, truncationErrors = 0;
    for (size_t i = 0; i < mutants.size(); ++i) {
        { std::ofstream(companion, std::ios::binary | std::ios::trunc) << mutants[i]; }
        ASSERT_TRUE(app->GetLua().DoString("script_state = nil"));
        const bool loaded = kv::lua::CLua::CallChecked(machine, "lua_load", false, companion, agent);
        if (!loaded)
            ++errors;
        if (i % 4 == 2) {
            ++truncations;
            truncationErrors += loaded ? 0 : 1;
        }
        // Whatever did load is a usable Lua value.
        ASSERT_TRUE(app->GetLua().DoString("local s = script_state; collectgarbage()"));
    }
    EXPECT_EQ(truncations, truncationErrors) << "a cut stream never loads";
    EXPECT_GT(errors, static_cast<int>(mutants.size()) / 2);
    EXPECT_TRUE(Boxes().empty()) << "the failures went to the caller, not to boxes";
}

}  // namespace
