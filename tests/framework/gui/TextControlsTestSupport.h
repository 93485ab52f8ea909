#pragma once
// The headless road of input for the edit and list tests: the platform's
// widget manager feeds a root agent, which holds a recording form; the
// widget under test is a child of the form, so its reports land there.

#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "WidgetTestSupport.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "platform/Graphics.h"
#include "platform/GraphicsRecorder.h"
#include "platform/WidgetManager.h"

namespace text_controls_test {

// Windows virtual keys and the toolkit's modifier bits.
constexpr int kShift = 0x10, kControl = 0x11;
constexpr int kModCtrl = 1, kModShift = 4;

class TextControlsTest : public controls_test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The cursor requests read the last mouse position from here.
        mApp->mWidgetManager = &manager;
        agent = boost::make_shared<kv::gui::CSexyWidgetAgent>(&manager);
        form = widget_test::Composition("form", 1);
        form->Resize(800, 600);
        agent->AddWidget(form);
        // The form's own "on_add" is not one of the reports under test.
        form->actions.clear();
    }
    void TearDown() override {
        agent.reset();
        mApp->mWidgetManager = nullptr;
        ControlsTest::TearDown();
    }

    void Move(int x, int y) { manager.MouseMove(x, y); }
    void Press(int x, int y, int button = 0) {
        manager.MouseMove(x, y);
        manager.MouseDown(x, y, button, 1);
    }
    void Release(int x, int y, int button = 0) { manager.MouseUp(x, y, button, 1); }
    void Click(int x, int y, int button = 0) {
        Press(x, y, button);
        Release(x, y, button);
    }
    // Holds the modifiers of mods around one key press.
    void Key(int key, int mods = 0) {
        if (mods & kModShift)
            manager.KeyDown(kShift);
        if (mods & kModCtrl)
            manager.KeyDown(kControl);
        manager.KeyDown(key);
        manager.KeyUp(key);
        if (mods & kModCtrl)
            manager.KeyUp(kControl);
        if (mods & kModShift)
            manager.KeyUp(kShift);
    }
    void Type(const std::string& text) {
        for (char c : text)
            manager.KeyChar(c);
    }
    // The form's reports as "action" words, oldest first.
    std::string Actions() const {
        std::string all;
        for (const auto& a : form->actions)
            all += (all.empty() ? "" : " ") + a.action;
        return all;
    }
    int Count(const std::string& action) const {
        int n = 0;
        for (const auto& a : form->actions)
            n += a.action == action;
        return n;
    }

    Sexy::WidgetManager manager;
    boost::shared_ptr<kv::gui::CSexyWidgetAgent> agent;
    boost::shared_ptr<widget_test::CProbeComposition> form;
};

// Fills and texts as drawn, in screen coordinates.
struct DrawLog : Sexy::GraphicsRecorder {
    struct Fill {
        Sexy::Rect rect;
        Sexy::Color color;
    };
    struct Text {
        std::string text;
        int x, y;
        Sexy::Color color;
    };
    std::vector<Fill> fills;
    std::vector<Text> texts;

    void FillRect(const Sexy::Graphics& g, const Sexy::Rect& r) override {
        fills.push_back({Sexy::Rect(r.mX + static_cast<int>(g.GetTransX()), r.mY + static_cast<int>(g.GetTransY()),
                                    r.mWidth, r.mHeight),
                         g.GetColor()});
    }
    void WriteString(const Sexy::Graphics& g, const std::string& text, int x, int y, int, int) override {
        texts.push_back({text, x + static_cast<int>(g.GetTransX()), y + static_cast<int>(g.GetTransY()), g.GetColor()});
    }
};

using widget_test::Load;
using widget_test::Save;

}  // namespace text_controls_test
