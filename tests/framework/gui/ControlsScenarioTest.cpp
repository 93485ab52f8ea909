// The scenario of every control: a script builds a Lua window from the
// template in tests/data/controls, clicks and keys go through the headless
// application's widget manager, the handlers named in the template get the
// actions, the frame matches the reviewed picture, and a window saved and
// loaded again answers the same input with the same calls and picture.
#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <cstdint>
#include <sstream>
#include <string>

#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CCheckboxWidget.h"
#include "framework/gui/CHyperlinkWidget.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CLuaWindow.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "framework/gui/ResourceManagerPointer.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/data/CStringTable.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"
#include "platform/ResourceManager.h"
#include "platform/SexyAppBase.h"
#include "platform/WidgetManager.h"
#include "support/HeadlessScenario.h"
#include "support/ReferenceImage.h"

using kv::gui::CBaseWidget;
using kv::gui::CSexyWidgetAgent;
using kv::lua::CLua;
using testing_support::Argb;
using testing_support::Box;
using testing_support::Fill;

namespace {

const std::string kDataDir = testing_support::SourceDir() + "/tests/data/controls";
const std::string kReference = kDataDir + "/expected/controls.png";

// ---- the pictures the manifest names, drawn here ----

void WriteArt(const std::string& folder) {
    Sexy::MemoryImage back(300, 200);
    Box(back, 0, 0, 300, 200, Argb(255, 90, 100, 130), Argb(255, 30, 36, 52));
    Sexy::MemoryImage logo(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const int dx = x - 20, dy = y - 20;
            if (dx * dx + dy * dy < 400)
                logo.GetBits()[y * 40 + x] = Argb(255, 230, 150 + (x * 2), 40 + y * 4);
        }
    // Normal, over, pressed and disabled columns of 48 x 24.
    Sexy::MemoryImage button(192, 24);
    const uint32_t fills[] = {Argb(255, 50, 90, 170), Argb(255, 80, 140, 230), Argb(255, 30, 50, 100),
                              Argb(255, 70, 70, 70)};
    for (int i = 0; i < 4; ++i)
        Box(button, i * 48, 0, 48, 24, Argb(255, 220, 220, 240), fills[i]);
    // Unchecked and checked columns of 16 x 16.
    Sexy::MemoryImage check(32, 16);
    Box(check, 0, 0, 16, 16, Argb(255, 220, 220, 220), Argb(255, 40, 40, 40));
    Box(check, 16, 0, 16, 16, Argb(255, 220, 220, 220), Argb(255, 40, 40, 40));
    Fill(check, 20, 4, 8, 8, Argb(255, 120, 230, 120));
    struct Art {
        const char* name;
        const Sexy::MemoryImage* image;
    } art[] = {{"back.png", &back}, {"logo.png", &logo}, {"button.png", &button}, {"check.png", &check}};
    for (const Art& a : art) {
        std::string error;
        ASSERT_TRUE(platform::WritePng(*a.image, folder + "/images/" + a.name, &error)) << error;
    }
}

// ---- the fixture ----

class ControlsScenarioTest : public lua_test::LuaTest, protected testing_support::HeadlessScenario {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(EnterWorkFolder({"images"}));
        WriteArt(mWork.Path());
        ASSERT_NO_FATAL_FAILURE(StartApp(kDataDir + "/resources.xml", "Controls"));
        kv::gui::g_ResourceManager = app->mResourceManager;
        kv::gui::RegisterStandardWidgetCreators();
        kv::gui::string_table();  // its missing default file is not the scenario's
        platform::ClearMessageBoxLog();

        agent = boost::make_shared<CSexyWidgetAgent>(app->mWidgetManager);
        kv::gui::RegisterToolkitLuaBindings(machine);
        machine.LoadScript(kDataDir + "/controls.lua");
        ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
        CLua::Call(machine, "open_controls", agent.get(), &machine, kDataDir + "/controls.xml");
        ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    }
    void TearDown() override {
        agent.reset();
        app.reset();
        kv::gui::g_ResourceManager = nullptr;
        LeaveWorkFolder();
        LuaTest::TearDown();
    }

    boost::shared_ptr<CBaseWidget> Window() { return agent->GetWidget("controls"); }

    std::string TakeCalls() {
        EXPECT_TRUE(machine.DoString("taken = take_calls()"));
        return lua_test::GlobalString(machine, "taken");
    }

    // Window (40, 30): ok button (170, 60) 100 x 30, disabled button
    // (170, 100), check box (170, 150) 16 x 16 with its caption 5 pixels to
    // the right, hyperlink caption at (10, 160).
    void PlayInput() {
        Sexy::WidgetManager& wm = *app->mWidgetManager;
        const auto click = [&](int x, int y, int button) {
            wm.MouseMove(x, y);
            app->StepTicks(1);
            wm.MouseDown(x, y, button, 1);
            app->StepTicks(1);
            wm.MouseUp(x, y, button, 1);
            app->StepTicks(1);
        };
        click(260, 105, 0);  // ok: over, down, pressed
        wm.MouseMove(20, 20);
        app->StepTicks(1);
        click(260, 145, 0);  // the disabled button: to the generic handler
        click(218, 188, 0);  // the check box: checked
        click(240, 188, 0);  // its caption: unchecked
        click(218, 188, 1);  // right button: nothing
        click(218, 188, 0);  // checked again
        click(60, 197, 0);   // the hyperlink: pressed
        wm.KeyDown(65);
        app->StepTicks(1);
        wm.KeyUp(65);
        // Leave the pointer over the ok button for the picture.
        wm.MouseMove(250, 100);
        app->StepTicks(2);
    }

    // The screen against the reviewed picture; see ExpectMatchesReference.
    void ExpectScreen(const std::string& label) {
        testing_support::ExpectMatchesReference(app->GetScreenImage(), kReference, mOutputDir, "controls_" + label,
                                                label);
    }

    boost::shared_ptr<CSexyWidgetAgent> agent;
    CLua machine{"controls test"};
};

const char* const kExpectedCalls =
    "ok:over:ok ok:down:ok ok:pressed:ok "
    "generic:disabled:off "
    "sound:checked:true sound:checked:false sound:checked:true "
    "site:pressed:site "
    "key:65:0 "
    "ok:over:ok";

TEST_F(ControlsScenarioTest, TheScriptWindowAnswersInputAndSurvivesAnArchive) {
    ASSERT_TRUE(Window());
    EXPECT_EQ("generic:load_template:nil generic:init:nil generic:on_add:nil", TakeCalls());
    app->StepTicks(1);

    // The root agent with its tree, as a game save holds it; saved before any
    // input, so that the loaded copy starts from the same state.
    std::string saved;
    {
        std::ostringstream out(std::ios::binary);
        boost::archive::binary_oarchive oa(out, 0);
        oa << agent;
        saved = out.str();
    }

    PlayInput();
    EXPECT_EQ(kExpectedCalls, TakeCalls());
    ExpectScreen("first");

    // The loaded tree in place of the first one.
    agent.reset();
    {
        std::istringstream in(saved, std::ios::binary);
        boost::archive::binary_iarchive ia(in, 0);
        ia >> agent;
    }
    ASSERT_TRUE(agent);
    agent->SetWidgetManager(app->mWidgetManager);
    ASSERT_TRUE(Window());
    app->StepTicks(1);
    EXPECT_EQ("", TakeCalls()) << "loading raises nothing";
    PlayInput();
    EXPECT_EQ(kExpectedCalls, TakeCalls());
    ExpectScreen("loaded");
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
