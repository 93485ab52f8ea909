/*
 * Checks a widget that draws no attention to itself: it tells its parent about a press inside its
 * rectangle and returns false, so the press goes on to the widgets behind it. A recording parent
 * collects the actions as text, which shows both what was reported and in which order. The later
 * tests put the layer in front of a real button, under a Lua window that picks a handler by action
 * and id, and through a save and a load.
 */
#include "game/meta/CLuaLayerWidget.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>

#include "../board/BoardArchiveSupport.h"
#include "ShopTestSupport.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CLuaWindow.h"
#include "framework/lua/CLua.h"
#include "game/app/GameLuaApi.h"
#include "platform/MessageBox.h"
#include "support/LuaChunk.h"

namespace {

using tg::CLuaLayerWidget;

TEST(LuaLayerWidget, APressInsideIsReportedToTheParentAndNeverClaimed) {
    struct Case {
        float x, y, w, h;  // the layer's rectangle
        int px, py;        // the press, in the parent's coordinates
        bool reported;
    };
    // Never sized; the top left corner and the last pixel inside count; the
    // right and bottom edges and what lies beyond do not.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, false},       {10, 20, 30, 40, 10, 20, true},  {10, 20, 30, 40, 39, 59, true},
        {10, 20, 30, 40, 40, 30, false}, {10, 20, 30, 40, 20, 60, false}, {10, 20, 30, 40, 9, 30, false},
    };
    for (const Case& c : cases) {
        // A new parent for each case, so nothing recorded for one rectangle can appear in the
        // next.
        auto parent = boost::make_shared<shop_test::CRecorder>();
        const auto layer = boost::make_shared<CLuaLayerWidget>("hot", 2);
        EXPECT_EQ(layer->GetRect(), Sexy::FRect(0, 0, 0, 0));
        EXPECT_TRUE(layer->IsVisible());
        EXPECT_EQ(layer->GetTypeId(), "CBaseWidget");
        parent->AddWidget(layer);
        layer->MoveTo(c.x, c.y);
        layer->Resize(c.w, c.h);
        // The button number makes no difference to the report. Take has to empty the record each
        // time, as every round expects exactly one action.
        for (int button = 0; button < 3; ++button) {
            EXPECT_FALSE(layer->MouseDown(c.px, c.py, button, 0));
            EXPECT_EQ(parent->Take(), c.reported ? "layer_mouse_down@hot" : "") << c.px << ',' << c.py;
        }
    }
    // Without a parent nothing is reported, and nothing breaks.
    CLuaLayerWidget alone("alone", 0);
    // The press at (1, 1) is inside these 5 x 5 pixels, so only the lack of a parent keeps it from
    // being reported.
    alone.Resize(5, 5);
    EXPECT_FALSE(alone.MouseDown(1, 1, 0, 0));
}

TEST(LuaLayerWidget, APressOverAButtonIsReportedAndStillReachesTheButton) {
    shop_test::ShopWorld world;
    auto parent = boost::make_shared<shop_test::CRecorder>();
    const auto button = world.Make(std::string("id='shop' x='5' y='5' image='") + shop_test::kFiveIds + "'");
    button->SetLayer(1);
    parent->AddWidget(button);
    const auto layer = boost::make_shared<CLuaLayerWidget>("hot", 5);
    parent->AddWidget(layer);
    layer->Resize(100, 100);
    // The higher layer number puts the widget first in the list, and the list's order is the order
    // of input. If this did not hold, the sequence expected below would mean nothing.
    ASSERT_EQ(parent->GetChildren().front(), layer);  // the layer gets input first
    // The parent at the origin: its coordinates are the children's.
    EXPECT_FALSE(parent->MouseDown(8, 8, 0, 0));
    // The layer's action comes before the button's own two. Had the layer returned true, the
    // button would not have been pressed.
    EXPECT_EQ(parent->Take(), "layer_mouse_down@hot over@shop down@shop");
    EXPECT_EQ(button->GetState(), tg::CShopButton::down);
    // Beside the button only the layer hears it.
    parent->MouseUp(50, 50, 0);
    EXPECT_FALSE(parent->MouseDown(50, 50, 1, 0));
    // The release at (50, 50) has left nothing in the record: let go beside the button, it gives
    // no further action.
    EXPECT_EQ(parent->Take(), "layer_mouse_down@hot");
}

TEST(LuaLayerWidget, ALuaWindowRoutesTheActionToTheHandlerForTheLayersId) {
    // Declared before the window, which keeps a pointer to it, so the machine is destroyed after
    // the window.
    kv::lua::CLua machine("layer lua test", false);
    tg::RegisterLuaBindings(machine);
    lua_State* L = machine.GetState();
    platform::ClearMessageBoxLog();
    auto window = boost::make_shared<kv::gui::CLuaWindow>(&machine, kv::gui::CImage(), "w", 1);
    window->Resize(200, 200);
    // The cast decides the type under which Lua sees the window, and the script turns it back with
    // ConvertToCLuaWindow. The C++ side keeps the ownership.
    luabind::globals(L)["window"] = static_cast<kv::gui::CBaseWidget*>(window.get());
    // RunChunk gives back the error text, empty on success. The second layer is never sized and
    // has no handler; it must add nothing to the calls.
    ASSERT_EQ(testing_support::RunChunk(
                  L,
                  "calls = ''\n"
                  "function on_layer(w, action, source)\n"
                  "  calls = calls .. action .. ':' .. source:GetId() .. ':' .. w:GetId() .. ' '\n"
                  "end\n"
                  "local w = ConvertToCLuaWindow(window)\n"
                  "local layer = CLuaLayerWidget('hot', 3)\n"
                  "layer:MoveTo(10, 10)\n"
                  "layer:Resize(20, 20)\n"
                  "w:AddWidget(layer)\n"
                  "w:AddWidget(CLuaLayerWidget('cold', 4))\n"
                  "w:SetActionHandler('on_layer', 'hot', 'layer_mouse_down')\n"),
              "");
    // The script held its layer only in a local variable, so finding it here shows that the window
    // keeps its children itself.
    ASSERT_TRUE(window->GetWidget("hot"));
    ASSERT_TRUE(window->GetWidget("cold"));
    window->MouseDown(15, 15, 0, 0);
    window->MouseUp(15, 15, 0);
    window->MouseDown(50, 50, 0, 0);  // outside the layer
    window->MouseUp(50, 50, 0);
    // One entry for two presses: the action, the layer as source and the window as first argument.
    EXPECT_EQ(testing_support::GlobalText(L, "calls"), "layer_mouse_down:hot:w ");
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

TEST(LuaLayerWidget, ASavedLayerComesBackWithItsPlaceAndGoesOnReporting) {
    const auto layer = boost::make_shared<CLuaLayerWidget>("hot", 7);
    layer->MoveTo(3, 4);
    layer->Resize(10, 20);
    const auto root = board_test::Load(board_test::Save(layer));
    // Null if the archive brought back a plain base widget, which would have the same id and place
    // but would report nothing.
    const auto loaded = boost::dynamic_pointer_cast<CLuaLayerWidget>(root);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetId(), "hot");
    EXPECT_EQ(loaded->GetLayer(), 7);
    EXPECT_EQ(loaded->GetRect(), Sexy::FRect(3, 4, 10, 20));
    auto other = boost::make_shared<shop_test::CRecorder>();
    other->AddWidget(loaded);
    // The press is at the restored top left corner, which counts as inside. It reaches the new
    // parent, so reporting does not depend on the one the layer had before.
    EXPECT_FALSE(loaded->MouseDown(3, 4, 0, 0));
    EXPECT_EQ(other->Take(), "layer_mouse_down@hot");
}

}  // namespace
