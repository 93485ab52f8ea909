// The scenario of the whole toolkit: a script builds, from the templates in
// tests/data/toolkit, a Lua window with a widget of every kind and adds a
// particle effect; input goes through the headless application's widget
// manager; the widget tree (an archive of the root agent) and the script's
// own state (pluto) are saved to files and loaded into a fresh tree and a
// fresh machine, which then answer the same input with the same calls and
// pictures as the first ones.
#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "framework/data/CStringTable.h"
#include "framework/graphics/ParticleLuaApi.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "framework/gui/ResourceManagerPointer.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaPersistence.h"
#include "framework/lua/LuaTestSupport.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"
#include "platform/ResourceManager.h"
#include "platform/SexyAppBase.h"
#include "platform/WidgetManager.h"
#include "support/HeadlessScenario.h"
#include "support/ReferenceImage.h"
#include "support/TempDir.h"

using kv::gui::CSexyWidgetAgent;
using kv::lua::CLua;
using testing_support::Argb;
using testing_support::Box;
using testing_support::Fill;
using testing_support::TempDir;

namespace {

const std::string kDataDir = testing_support::SourceDir() + "/tests/data/toolkit";
const char* const kMachineId = "toolkit test";

// ---- the pictures and movies the manifest and templates name, drawn here ----

// Four columns: normal, over, pressed, disabled.
void Buttons(Sexy::MemoryImage& image, int w, int h) {
    const uint32_t fills[] = {Argb(255, 50, 90, 170), Argb(255, 80, 140, 230), Argb(255, 30, 50, 100),
                              Argb(255, 70, 70, 70)};
    for (int i = 0; i < 4; ++i)
        Box(image, i * w, 0, w, h, Argb(255, 220, 220, 240), fills[i]);
}

void Disc(Sexy::MemoryImage& image, uint32_t colour) {
    const int r = image.GetWidth() / 2;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if ((x - r) * (x - r) + (y - r) * (y - r) < r * r)
                image.GetBits()[y * image.GetWidth() + x] = colour;
}

void WriteArt(const TempDir& work) {
    Sexy::MemoryImage back(400, 300), logo(30, 30), button(192, 24), check(32, 16), field(40, 20),
        scrollBack(12, 40), scrollButton(48, 12), track(40, 8), thumb(10, 16), up(16, 8), down(16, 8), spark(8, 8),
        clip(60, 30), tip(80, 24);
    Box(back, 0, 0, 400, 300, Argb(255, 90, 100, 130), Argb(255, 30, 36, 52));
    Disc(logo, Argb(255, 230, 170, 60));
    Buttons(button, 48, 24);
    Box(check, 0, 0, 16, 16, Argb(255, 220, 220, 220), Argb(255, 40, 40, 40));
    Box(check, 16, 0, 16, 16, Argb(255, 220, 220, 220), Argb(255, 40, 40, 40));
    Fill(check, 20, 4, 8, 8, Argb(255, 120, 230, 120));
    Box(field, 0, 0, 40, 20, Argb(255, 150, 150, 170), Argb(255, 15, 15, 25));
    Box(scrollBack, 0, 0, 12, 40, Argb(255, 80, 80, 90), Argb(255, 45, 45, 55));
    Buttons(scrollButton, 12, 12);
    Box(track, 0, 0, 40, 8, Argb(255, 160, 160, 160), Argb(255, 90, 90, 90));
    Box(thumb, 0, 0, 10, 16, Argb(255, 250, 250, 250), Argb(255, 200, 120, 40));
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 8; ++y) {
            if (std::abs(x - 8) <= y)
                up.GetBits()[y * 16 + x] = Argb(255, 150, 150, 170);
            if (std::abs(x - 8) <= 7 - y)
                down.GetBits()[y * 16 + x] = Argb(255, 150, 150, 170);
        }
    Disc(spark, Argb(255, 255, 240, 120));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            clip.GetBits()[y * 60 + x] = Argb(255, x * 4, y * 8, 160);
    Box(tip, 0, 0, 80, 24, Argb(255, 240, 200, 90), Argb(255, 90, 60, 20));
    struct Art {
        const char* name;
        const Sexy::MemoryImage* image;
    } art[] = {{"images/back.png", &back},
               {"images/logo.png", &logo},
               {"images/button.png", &button},
               {"images/check.png", &check},
               {"images/field.png", &field},
               {"images/scroll_back.png", &scrollBack},
               {"images/scroll_button.png", &scrollButton},
               {"images/track.png", &track},
               {"images/thumb.png", &thumb},
               {"images/arrow_up.png", &up},
               {"images/arrow_down.png", &down},
               {"images/spark.png", &spark},
               {"flash/clip_0.png", &clip},
               {"flash/tip_0.png", &tip}};
    for (const Art& a : art) {
        std::string error;
        ASSERT_TRUE(platform::WritePng(*a.image, work / a.name, &error)) << error;
    }
    // One frame each, so that a movie played again after loading shows what
    // it showed when it was saved.
    work.Write("flash/clip.movie", "<movie width=\"60\" height=\"30\"><frame image=\"flash\\clip_0.png\"/></movie>\n");
    work.Write("flash/tip.movie", "<movie width=\"80\" height=\"24\"><frame image=\"flash\\tip_0.png\"/></movie>\n");
}

// ---- the fixture ----

class ToolkitScenarioTest : public lua_test::LuaTest, protected testing_support::HeadlessScenario {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(EnterWorkFolder({"images", "flash"}));
        WriteArt(mWork);
        ASSERT_NO_FATAL_FAILURE(StartApp(kDataDir + "/resources.xml", "Toolkit"));
        kv::gui::g_ResourceManager = app->mResourceManager;
        kv::gui::RegisterStandardWidgetCreators();
        kv::gui::string_table();  // its missing default file is not the scenario's
        platform::ClearMessageBoxLog();
    }
    void TearDown() override {
        agent.reset();
        machine.reset();
        app.reset();
        kv::gui::g_ResourceManager = nullptr;
        LeaveWorkFolder();
        LuaTest::TearDown();
    }

    // A machine as the application makes it: the toolkit, the particles and
    // pluto, then the scenario's script.
    void StartMachine() {
        machine = std::make_unique<CLua>(kMachineId);
        kv::gui::RegisterToolkitLuaBindings(*machine);
        kv::graphics::RegisterParticleLuaBindings(*machine);
        luaopen_pluto(machine->GetState());
        lua_pop(machine->GetState(), 1);
        machine->LoadScript(kDataDir + "/toolkit.lua");
        ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    }

    std::string TakeCalls() {
        EXPECT_TRUE(machine->DoString("taken = take_calls()"));
        return lua_test::GlobalString(*machine, "taken");
    }

    void Click(int x, int y) {
        Sexy::WidgetManager& wm = *app->mWidgetManager;
        wm.MouseMove(x, y);
        app->StepTicks(1);
        wm.MouseDown(x, y, 0, 1);
        app->StepTicks(1);
        wm.MouseUp(x, y, 0, 1);
        app->StepTicks(1);
    }
    void Type(const std::string& text) {
        for (char c : text) {
            app->mWidgetManager->KeyChar(c);
            app->StepTicks(1);
        }
    }

    // The window sits at (40, 30); the points are on the screen.
    void FirstInput() {
        Click(54, 133);   // the check box: checked
        Click(240, 92);   // the edit field: activated
        Type("ab");
        Click(200, 150);  // a line of the list
        Click(150, 228);  // the slider's track
    }
    void SecondInput() {
        Click(90, 95);    // the ok button
        Click(200, 130);  // another line of the list
        Click(336, 185);  // the scroll bar's bottom button
        Type("c");        // the edit field lost the focus: nothing
        Click(60, 163);   // the hyperlink
        app->mWidgetManager->KeyDown(65);
        app->StepTicks(1);
        app->mWidgetManager->KeyUp(65);
        app->mWidgetManager->MouseMove(600, 500);
        app->StepTicks(5);
    }

    // The screen against the reviewed picture; see ExpectMatchesReference.
    void ExpectScreen(const std::string& reference, const std::string& label) {
        testing_support::ExpectMatchesReference(app->GetScreenImage(), kDataDir + "/expected/" + reference + ".png",
                                                mOutputDir, reference + "_" + label, reference + " " + label);
    }

    std::unique_ptr<CLua> machine;
    boost::shared_ptr<CSexyWidgetAgent> agent;

    // Builds the window, plays the first input, saves the tree and the
    // script's state to files, and plays the second input; the frames after
    // the save and after the second input are compared.
    void RunAndSave() {
        StartMachine();
        agent = boost::make_shared<CSexyWidgetAgent>(app->mWidgetManager);
        CLua::Call(*machine, "open_toolkit", agent.get(), machine.get(), kDataDir + "/toolkit.xml");
        ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
        ASSERT_TRUE(agent->GetWidget("toolkit"));
        app->StepTicks(1);

        FirstInput();
        firstCalls = TakeCalls();
        ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;

        // A game save: the tree, then the script's companion file.
        mWork.Write("saves/.keep", "");
        {
            std::ofstream out(treeFile, std::ios::binary);
            boost::archive::binary_oarchive oa(out, 0);
            oa << agent;
        }
        CLua::Call(*machine, "lua_save", luaFile);
        ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;

        app->StepTicks(1);
        ExpectScreen("toolkit_saved", "first");
        SecondInput();
        secondCalls = TakeCalls();
        ExpectScreen("toolkit_final", "first");
        ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    }

    // A fresh machine with the saved script state in place of the first one.
    void RestartMachine() {
        if (agent)
            agent->ClearWidgetManager();
        agent.reset();
        machine.reset();
        StartMachine();
        CLua::Call(*machine, "lua_load", luaFile);
        ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    }

    std::string treeFile = mWork / "saves/1";
    std::string luaFile = treeFile + ".lua";
    std::string firstCalls, secondCalls;
};

TEST_F(ToolkitScenarioTest, EveryWidgetAnswersTheScriptAndItsStateSurvivesPluto) {
    RunAndSave();
    // Numbered on from the calls that building the window made; the edit
    // field reports "activated" when it gains and when it loses the focus.
    EXPECT_EQ("5:sound:checked:true 6:name:activated 7:name:text_changed:Pyxa 8:name:text_changed:Pyxab "
              "9:scores:line_selected:2 10:name:activated 11:volume:value_changed:0.62",
              firstCalls);
    EXPECT_EQ("12:ok:over 13:ok:down 14:ok:pressed 15:scores:line_selected:0 16:bar:value_changed:1 "
              "17:site:pressed 18:key:65:0",
              secondCalls);

    RestartMachine();
    ASSERT_TRUE(machine->DoString("restored = state.count .. ' ' .. state.typed"));
    EXPECT_EQ("11 Pyxab", lua_test::GlobalString(*machine, "restored")) << "the state as it was saved";
    EXPECT_TRUE(Boxes().empty());
}

// The tree saved from this window cannot be read back yet: loading stops
// with the archive's "unregistered class" as soon as the hint bubble comes
// before a composite sibling in the window's list.
TEST_F(ToolkitScenarioTest, TheLoadedTreeAnswersTheSecondInputAsTheFirstOne) {
    RunAndSave();
    RestartMachine();
    {
        std::ifstream in(treeFile, std::ios::binary);
        ASSERT_TRUE(in);
        boost::archive::binary_iarchive ia(in, 0);
        ia >> agent;
    }
    ASSERT_TRUE(agent);
    agent->SetWidgetManager(app->mWidgetManager);
    ASSERT_TRUE(agent->GetWidget("toolkit"));
    EXPECT_EQ("", TakeCalls()) << "loading raises nothing";

    app->StepTicks(1);
    ExpectScreen("toolkit_saved", "loaded");
    SecondInput();
    EXPECT_EQ(secondCalls, TakeCalls()) << "the same calls, numbered on from the saved count";
    ExpectScreen("toolkit_final", "loaded");
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
