#pragma once
// A headless application whose widget manager feeds a root agent, with a
// recording composition under it and the pictures of the scroll bar and
// slider tests. Input goes through the manager, as the running game's does.

#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "GuiTestResources.h"
#include "WidgetTestSupport.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "platform/Headless.h"
#include "platform/MemoryImage.h"
#include "platform/SexyAppBase.h"
#include "platform/WidgetManager.h"
#include "support/TempDir.h"

namespace agent_test {

// Pictures: "TRACK" 20 x 100; "THUMB", "UP", "DOWN" four-column button
// strips of 20 x 20 cels; "SLTRACK" 120 x 10; "SLTHUMB" 20 x 20; "TALLTHUMB"
// 20 x 30; and the font "FONT_TEST".
class AgentInputHarness : public ::testing::Test {
protected:
    AgentInputHarness()
        : mTrack(gui_test::MakeGradient(20, 100)),
          mThumb(gui_test::MakeStrip(4, 20, 20, {0xFF204060u, 0xFF306080u, 0xFF4080A0u, 0xFF808080u})),
          mUp(gui_test::MakeStrip(4, 20, 20, {0xFF602020u, 0xFF803030u, 0xFFA04040u, 0xFF808080u})),
          mDown(gui_test::MakeStrip(4, 20, 20, {0xFF206020u, 0xFF308030u, 0xFF40A040u, 0xFF808080u})),
          mSliderTrack(gui_test::MakeGradient(120, 10)),
          mSliderThumb(gui_test::MakeGradient(20, 20)),
          mTallThumb(gui_test::MakeGradient(20, 30)),
          mResources({{"TRACK", mTrack.get(), ""},
                      {"THUMB", mThumb.get(), ""},
                      {"UP", mUp.get(), ""},
                      {"DOWN", mDown.get(), ""},
                      {"SLTRACK", mSliderTrack.get(), ""},
                      {"SLTHUMB", mSliderThumb.get(), ""},
                      {"TALLTHUMB", mTallThumb.get(), ""}},
                     true) {}

    void SetUp() override {
        platform::SetHeadless(true);
        setenv("PYX_DATA_HOME", mHome.Path().c_str(), 1);
        app = std::make_unique<Sexy::SexyAppBase>();
        app->Init();
        ASSERT_TRUE(app->mWidgetManager);
        kv::gui::CCursorManager::Instance().SetApplication(app.get());
        kv::gui::RegisterStandardWidgetCreators();
        agent = boost::make_shared<kv::gui::CSexyWidgetAgent>(app->mWidgetManager);
        root = widget_test::Composition("root", 1);
        root->Resize(800, 600);
        agent->AddWidget(root);
    }
    void TearDown() override {
        root.reset();
        agent.reset();
        kv::gui::CCursorManager::Instance().SetApplication(nullptr);
        app.reset();
        unsetenv("PYX_DATA_HOME");
    }

    Sexy::WidgetManager& Manager() { return *app->mWidgetManager; }

    // A left (or other) click at one point: move, press, release.
    void Click(int x, int y, int button = 0) {
        Manager().MouseMove(x, y);
        Manager().MouseDown(x, y, button, 1);
        Manager().MouseUp(x, y, button, 1);
    }

    // The actions the root received from that source, then forgets them all.
    int TakeActions(const std::string& action, const kv::gui::CBaseWidget* source) {
        int n = 0;
        for (const auto& a : root->actions)
            n += (a.action == action && a.source == source) ? 1 : 0;
        root->actions.clear();
        return n;
    }

    // Loads "<templates>body</templates>" and returns the template of that name.
    const kv::gui::CLoader::CTemplate* Template(const std::string& body, const std::string& name) {
        mLoader.LoadFile(mDir.Write("harness" + std::to_string(++mFiles) + ".xml",
                                    "<templates>\n" + body + "\n</templates>\n"));
        const kv::gui::CLoader::CTemplate* t = mLoader.GetTemplate(name);
        EXPECT_NE(nullptr, t) << name;
        return t;
    }

    // A save-file round trip of a widget tree through its shared pointer.
    template <class T>
    static boost::shared_ptr<T> RoundTrip(const boost::shared_ptr<T>& tree) {
        return widget_test::Load<T>(widget_test::Save(tree));
    }

    std::unique_ptr<Sexy::MemoryImage> mTrack, mThumb, mUp, mDown, mSliderTrack, mSliderThumb, mTallThumb;
    gui_test::Resources mResources;
    testing_support::TempDir mDir, mHome;
    kv::gui::CLoader mLoader{false};
    int mFiles = 0;
    std::unique_ptr<Sexy::SexyAppBase> app;
    boost::shared_ptr<kv::gui::CSexyWidgetAgent> agent;
    boost::shared_ptr<widget_test::CProbeComposition> root;
};

}  // namespace agent_test
