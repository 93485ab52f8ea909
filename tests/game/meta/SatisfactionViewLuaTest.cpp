// The Lua class CSatisfactionView: reached through its cast, driven by a
// script, refusing numbers it cannot use, and safe when the script takes
// its parts away or the view is gone.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>

#include "SatisfactionViewTestSupport.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLua.h"
#include "game/app/GameLuaApi.h"
#include "game/meta/CSatisfactionView.h"
#include "support/LuaChunk.h"

using testing_support::GlobalText;
using testing_support::RunChunk;

namespace {

using namespace satisfaction_test;
using tg::CSatisfactionView;

// Lets scripts work a gauge that sits on a board and then reads the result from the C++ side
// through mView, the same object the Lua global view refers to. SetUp registers the bindings
// before anything is handed to Lua and gives the gauge its id before the script looks it up. Calls
// from a script set modes and targets at once, but rolling and following move only when Tick
// updates the board, 10 ms at a time. The board and the fixture share ownership of the gauge,
// which the last test relies on.
class SatisfactionViewLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        tg::RegisterLuaBindings(mMachine);
        mView->SetId("gauge");
        mBoard->AddWidget(mView);
        luabind::globals(L())["board"] = mBoard.get();
        ASSERT_EQ("", RunChunk(L(), "view = ConvertToCSatisfactionView(board:GetWidget('gauge'))"));
    }
    lua_State* L() { return mMachine.GetState(); }
    void Tick(int ticks) {
        for (int i = 0; i < ticks; ++i)
            mBoard->Update(10);
    }

    // The world must stay the first member: its constructor loads the constants, and mView's
    // initialiser calls its Make.
    World mWorld;
    kv::lua::CLua mMachine{"satisfaction lua machine"};
    boost::shared_ptr<kv::gui::CWidgetComposition> mBoard =
        boost::make_shared<kv::gui::CWidgetComposition>("board", 0);
    boost::shared_ptr<CSatisfactionView> mView = mWorld.Make();
};

TEST_F(SatisfactionViewLuaTest, AScriptRollsTheGaugeInSetsItAndRollsItOut) {
    ASSERT_EQ("", RunChunk(L(), R"(
        out = tostring(ConvertToCSatisfactionView(board)) .. " " ..
              tostring(ConvertToCSatisfactionView(CWidgetComposition('other', 0)))
        view:ShowSatisfaction(100, 50)
    )"));
    EXPECT_EQ("nil nil", GlobalText(L(), "out"));
    EXPECT_EQ(CSatisfactionView::rolling_in, mView->GetMode());
    EXPECT_EQ(50.0f, mView->GetTarget());
    // 11 ticks are 110 ms, enough to complete the 100 ms roll; the value shown has then reached
    // its target.
    Tick(11);
    EXPECT_EQ(CSatisfactionView::shown, mView->GetMode());
    EXPECT_EQ(50.0f, mView->GetShown());

    ASSERT_EQ("", RunChunk(L(), "view:SetSatisfaction(60, false)"));
    EXPECT_EQ(60.0f, mView->GetSatisfaction());
    // Without the immediate flag only the satisfaction changes; the shown value waits for the next
    // update.
    EXPECT_EQ(50.0f, mView->GetShown());
    // 150 is cut to 100, the top of the range. The slider's 280 is the track's right end, 300,
    // less the slider's width of 20.
    ASSERT_EQ("", RunChunk(L(), "view:SetSatisfaction(150, true)"));
    EXPECT_EQ(100.0f, mView->GetShown());
    EXPECT_EQ(280.0f, mView->GetSlider()->GetRect().mX);

    ASSERT_EQ("", RunChunk(L(), "view:HideSatisfaction(200)"));
    EXPECT_EQ(CSatisfactionView::rolling_out, mView->GetMode());
    EXPECT_EQ(100.0f, mView->GetTarget());
    // 210 ms cover the 200 ms roll. The target stayed at 100 when hiding began, yet the shown
    // value is back at 0 once the gauge is hidden.
    Tick(21);
    EXPECT_EQ(CSatisfactionView::hidden, mView->GetMode());
    EXPECT_EQ(0.0f, mView->GetShown());
}

// Numbers the gauge cannot use are the script's error, and change nothing.
TEST_F(SatisfactionViewLuaTest, NumbersThatAreNotFiniteAreRefused) {
    struct Case {
        const char* call;
        const char* error;
    };
    // In Lua 0/0 is NaN and math.huge is infinity. The third call has a usable time and a bad
    // value, so the mode check after it shows that both numbers are tested before the roll starts.
    const Case cases[] = {
        {"view:ShowSatisfaction(0/0, 50)", "ShowSatisfaction: the time is not a finite number."},
        {"view:ShowSatisfaction(math.huge, 50)", "ShowSatisfaction: the time is not a finite number."},
        {"view:ShowSatisfaction(100, 0/0)", "ShowSatisfaction: the value is not a finite number."},
        {"view:HideSatisfaction(-math.huge)", "HideSatisfaction: the time is not a finite number."},
        {"view:SetSatisfaction(0/0, true)", "SetSatisfaction: the value is not a finite number."},
    };
    // A shown value other than 0 makes a stray write visible. Since no case may change it, the
    // loop needs no reset between calls.
    mView->SetSatisfaction(30, true);
    for (const Case& c : cases) {
        const std::string error = RunChunk(L(), c.call);
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.call << ": " << error;
        EXPECT_EQ(CSatisfactionView::hidden, mView->GetMode()) << c.call;
        EXPECT_EQ(30.0f, mView->GetShown()) << c.call;
    }
}

// The view holds its parts itself: a script that takes them off the
// children leaves the gauge working, and nothing dangles.
TEST_F(SatisfactionViewLuaTest, AScriptTakingThePartsAwayLeavesTheGaugeWhole) {
    ASSERT_EQ("", RunChunk(L(), R"(
        part = view:GetWidget('')
        view:RemoveWidget(part)
        view:ClearWidgets()
        view:SetSatisfaction(50, true)
    )"));
    // No child is left, yet the slider still moves: halfway along the track from 100 to 300 is
    // 200, less its width of 20 gives 180.
    EXPECT_TRUE(mView->GetChildren().empty());
    Tick(3);
    EXPECT_EQ(180.0f, mView->GetSlider()->GetRect().mX);
    const auto picture = Render(*mView);
    // The view's place (5, 7) plus the bars' place (3, 2) is the first pixel of the blue bar, so
    // the parts are drawn without being children.
    EXPECT_EQ(kBlue, At(*picture, 5 + 3, 7 + 2));
    // The removed part is still alive here because the view holds it, so asking for its parent
    // gives nil rather than an error.
    ASSERT_EQ("", RunChunk(L(), "out = tostring(part:GetParent())"));
    EXPECT_EQ("nil", GlobalText(L(), "out"));
    // Applying the template again removes nothing twice; the old part is
    // gone then, and the script's hold on it says so.
    mView->LoadTemplate(*mWorld.Template(kTemplate, "satisfaction_view"));
    Tick(1);
    EXPECT_EQ(5u, mView->GetChildren().size());
    EXPECT_EQ(mView.get(), mView->GetGlow()->GetParent());
    const std::string error = RunChunk(L(), "part:GetParent()");
    EXPECT_NE(std::string::npos, error.find("CImageWidget: the object no longer exists")) << error;
    // The world emptied this log when it was built, so any entry would come from this test.
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

// ClearWidgets drops the board's hold and reset drops the fixture's. The Lua global does not keep
// the view alive, so the call has to end in an error naming the class.
TEST_F(SatisfactionViewLuaTest, AViewThatIsGoneIsAnErrorNotACrash) {
    mBoard->ClearWidgets();
    mView.reset();
    const std::string error = RunChunk(L(), "view:SetSatisfaction(10, true)");
    EXPECT_NE(std::string::npos, error.find("CSatisfactionView: the object no longer exists")) << error;
}

}  // namespace
