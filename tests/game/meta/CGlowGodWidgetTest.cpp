// The glow god widget: its template, the hover glow, flashes plain and
// eternal, what it reports, the cursor it asks for, its drawing and what a
// saved game keeps of it.
#include "game/meta/CGlowGodWidget.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/CCursorManager.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "framework/gui/GuiTestResources.h"
#include "game/board/BoardArchiveSupport.h"
#include "game/board/BoardTestPictures.h"
#include "game/board/BoardTestSupport.h"
#include "platform/Graphics.h"
#include "platform/GraphicsRecorder.h"
#include "platform/SexyAppBase.h"
#include "support/TempDir.h"

namespace {

using tg::CGlowGodWidget;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A parent that notes what its children report.
class Listener : public kv::gui::CWidgetComposition {
public:
    Listener() : CWidgetComposition("listener", 0) {}
    std::vector<std::string> actions;
    std::vector<kv::gui::CBaseWidget*> sources;
    // Each report adds one entry to both vectors, so the same index in the two describes one
    // report. The sources are bare pointers and keep no widget alive.
    void OnAction(const std::string& action, kv::gui::CBaseWidget* source) override {
        actions.push_back(action);
        sources.push_back(source);
    }
};

// The picture must stay declared before the resources: members are built in order and the
// resources take its bare pointer. In the reverse order of destruction the picture then outlives
// them.
class GlowGodTest : public ::testing::Test {
protected:
    void SetUp() override { kv::gui::RegisterStandardWidgetCreators(); }

    // The attributes go into a single element, so values are quoted with single quotes. Every
    // widget made here joins the same parent, which means two widgets of one test report into the
    // same list.
    boost::shared_ptr<CGlowGodWidget> Make(const std::string& attributes) {
        auto widget =
            boost::make_shared<CGlowGodWidget>(mTemplates.Get("<god_glow " + attributes + "/>", "god_glow"));
        mParent->AddWidget(widget);
        return widget;
    }
    // The first GetImage gives the image widget, the second the picture inside it. Its colour's
    // alpha, from 0 to 255, is where both the hover glow and a flash become visible.
    static int Alpha(const CGlowGodWidget& w) { return w.GetImage().GetImage().GetColor().mAlpha; }
    // With the default step of 10 ms, n frames are n * 10 ms. Against the default glow time of 100
    // ms one frame is therefore a tenth of the whole rise.
    static void Frames(CGlowGodWidget& w, int n, float dt = 10) {
        for (int i = 0; i < n; ++i)
            w.UpdateF(dt);
    }

    std::unique_ptr<Sexy::MemoryImage> mPortrait = board_test::Picture(16, 12, {0xFF406080u});
    gui_test::Resources mResources{{{"IMAGE_T_PORTRAIT", mPortrait.get(), ""}}};
    board_test::Templates mTemplates;
    boost::shared_ptr<Listener> mParent = boost::make_shared<Listener>();
};

TEST_F(GlowGodTest, TheTemplateSizesTheWidgetToItsPictureThenAppliesTheBaseAttributes) {
    const auto glow = Make("image='IMAGE_T_PORTRAIT' over_glow_time='200' x='5' y='6'");
    EXPECT_EQ(Sexy::FRect(5, 6, 16, 12), glow->GetRect());
    EXPECT_EQ("IMAGE_T_PORTRAIT", glow->GetImage().GetImage().GetImageId());
    EXPECT_EQ(kv::gui::CIntVector(16, 12), glow->GetImage().GetImage().GetSize());
    EXPECT_EQ(200.0f, glow->GetOverGlowTime());
    // The base size wins, and the picture follows it.
    const auto sized = Make("image='IMAGE_T_PORTRAIT' width='30' height='20'");
    EXPECT_EQ(Sexy::FRect(0, 0, 30, 20), sized->GetRect());
    EXPECT_EQ(kv::gui::CIntVector(30, 20), sized->GetImage().GetImage().GetSize());
    EXPECT_EQ(100.0f, sized->GetOverGlowTime());
    // With no picture and no size given the widget is 0 x 0 and holds a null image.
    const auto bare = Make("");
    EXPECT_EQ(Sexy::FRect(0, 0, 0, 0), bare->GetRect());
    EXPECT_EQ(nullptr, bare->GetImage().GetImage().GetImage());
}

TEST_F(GlowGodTest, TheGlowRisesWhileThePointerIsOverItAndFallsWhenItLeaves) {
    Sexy::SexyAppBase app;
    kv::gui::CCursorManager& cursors = kv::gui::CCursorManager::Instance();
    // The cursor manager is a single shared instance and now points at a local application. It is
    // set back to null further down, before that application dies. Only EXPECT checks stand in
    // between, as they do not leave the test early the way a failed ASSERT would.
    cursors.SetApplication(&app);
    cursors.SetCursor(0, true);
    const auto glow = Make("image='IMAGE_T_PORTRAIT' x='5' y='6'");
    // The widget covers x 5 to 20 and y 6 to 17 in the coordinates of its parent. Here x is one
    // pixel short of the left edge.
    glow->MouseMove(4, 6);
    EXPECT_FALSE(glow->IsHovered());
    EXPECT_EQ(0, cursors.GetRequestedCursor());
    // These are the first and the last pixel of the widget. Two moves inside make one "over",
    // because only the change from outside to inside is reported.
    glow->MouseMove(5, 6);
    glow->MouseMove(20, 17);
    EXPECT_TRUE(glow->IsHovered());
    EXPECT_EQ(std::vector<std::string>{"over"}, mParent->actions) << "once per entry";
    EXPECT_EQ(glow.get(), mParent->sources[0]);
    EXPECT_EQ(1, cursors.GetRequestedCursor()) << "the hand";
    // The cursor is put back to 0, otherwise the hand left from the entry would hide a move that
    // asks for nothing.
    cursors.SetCursor(0, true);
    glow->MouseMove(6, 7);
    EXPECT_EQ(1, cursors.GetRequestedCursor()) << "asked again on every move";
    cursors.SetApplication(nullptr);

    struct Step {
        int frames;
        int alpha;
    };
    // The frames add up: after 1 frame the glow is 10 of 100 and 25.5 is cut to 25, after 5 it is
    // 50 and gives 127, after 10 it is 100 and gives 255. The last 3 frames would reach 130 but
    // the glow stops at 100.
    const Step in[] = {{1, 25}, {4, 127}, {5, 255}, {3, 255}};
    for (const Step& s : in) {
        Frames(*glow, s.frames);
        EXPECT_EQ(s.alpha, Alpha(*glow)) << glow->GetGlow();
    }
    EXPECT_EQ(100.0f, glow->GetGlow());
    // x = 5 + 16 = 21 is the first column outside, since the right edge does not belong to the
    // widget.
    glow->MouseMove(21, 6);
    EXPECT_FALSE(glow->IsHovered());
    // The glow falls at the speed it rose: 2 frames leave 80, which is 204 of 255, and 8 more
    // reach 0. The extra frame shows that it does not go below.
    const Step out[] = {{2, 204}, {8, 0}, {1, 0}};
    for (const Step& s : out) {
        Frames(*glow, s.frames);
        EXPECT_EQ(s.alpha, Alpha(*glow)) << glow->GetGlow();
    }
    // Coming back is a new entry and reports again. The list holds nothing for the leaving in
    // between.
    glow->MouseMove(5, 6);
    EXPECT_EQ((std::vector<std::string>{"over", "over"}), mParent->actions);

    // Disabled, the glow falls even under the pointer.
    Frames(*glow, 10);
    // Four frames take the glow from 100 to 60, alpha 153. The pointer has not moved, so once the
    // glow is enabled again a single frame lifts it to 70, where 178.5 is cut to 178.
    glow->DisableGlow(true);
    EXPECT_TRUE(glow->IsGlowDisabled());
    Frames(*glow, 4);
    EXPECT_EQ(153, Alpha(*glow));
    glow->DisableGlow(false);
    Frames(*glow, 1);
    EXPECT_EQ(178, Alpha(*glow));
}

TEST_F(GlowGodTest, AnOverGlowTimeThatCannotBeDividedByGlowsFullyAtOnce) {
    // None of these can serve as a divisor for the elapsed time, so one frame goes straight to 255
    // under the pointer and one frame straight back to 0 after it leaves.
    for (const char* time : {"0", "-50", "nan"}) {
        const auto glow = Make(std::string("image='IMAGE_T_PORTRAIT' over_glow_time='") + time + "'");
        Frames(*glow, 1);
        EXPECT_EQ(0, Alpha(*glow)) << time;
        glow->MouseMove(1, 1);
        Frames(*glow, 1);
        EXPECT_EQ(255, Alpha(*glow)) << time;
        glow->MouseMove(100, 1);
        Frames(*glow, 1);
        EXPECT_EQ(0, Alpha(*glow)) << time;
        EXPECT_EQ(0.0f, glow->GetGlow()) << time;
    }
}

TEST_F(GlowGodTest, APlainFlashBrightensToItsPeakAtHalfTimeAndDarkensAgain) {
    const auto glow = Make("image='IMAGE_T_PORTRAIT'");
    // Five frames bring the hover glow to half, so the zero expected in each step below shows that
    // the flash has cleared it.
    glow->MouseMove(1, 1);
    Frames(*glow, 5);
    glow->Flash(1000, false);
    EXPECT_EQ(1000.0f, glow->GetFlashTimer()) << "starts at its end";
    struct Step {
        int frames;
        float timer;
        int alpha;  // floor(sin(timer / 1000 * 3.1415) * 255)
    };
    // The timer counts down, and the 100 frames of the steps add up to the 1000 ms of the flash.
    // At 990 the sine is about 0.0315, which gives 8. At 500 it stays a hair under 1 because
    // 3.1415 is a little less than pi, so the peak is 254 and not 255.
    const Step steps[] = {{1, 990, 8}, {49, 500, 254}, {25, 250, 180}, {24, 10, 8}, {1, 0, 0}};
    for (const Step& s : steps) {
        Frames(*glow, s.frames);
        EXPECT_FLOAT_EQ(s.timer, glow->GetFlashTimer());
        EXPECT_EQ(s.alpha, Alpha(*glow)) << s.timer;
        EXPECT_EQ(0.0f, glow->GetGlow()) << "no hover glow during a flash";
    }
    // A flash time of 0 is the state without a flash, and the timer running out leads back to it.
    // The pointer is still over the widget, so the next frame already glows.
    EXPECT_EQ(0.0f, glow->GetFlashTime());
    Frames(*glow, 1);
    EXPECT_EQ(25, Alpha(*glow)) << "the hover glow rises again from nothing";

    // A plain flash during a running one is ignored.
    glow->Flash(1000, false);
    Frames(*glow, 30);
    glow->Flash(2000, false);
    EXPECT_EQ(1000.0f, glow->GetFlashTime());
    EXPECT_EQ(700.0f, glow->GetFlashTimer());
    // Times that are no finite number start nothing.
    glow->DisableGlow(true);
    // Disabling has ended the running flash. From here a flash time of 0 means that the calls
    // below were refused and not that an old flash went on.
    glow->DisableGlow(false);
    for (const float time : {kNaN, std::numeric_limits<float>::infinity()}) {
        glow->Flash(time, false);
        glow->Flash(time, true);
        EXPECT_EQ(0.0f, glow->GetFlashTime());
    }
}

TEST_F(GlowGodTest, AnEternalFlashKeepsThePhaseAndHoldsAtItsPeakUntilRemoved) {
    const auto glow = Make("image='IMAGE_T_PORTRAIT'");
    glow->Flash(1000, false);
    Frames(*glow, 30);  // timer 700 of 1000
    // An eternal flash takes over a running one and rescales its timer: 700 / 1000 * 400 = 280.
    // The brightness depends on that ratio alone, so it does not jump.
    glow->Flash(400, true);
    EXPECT_TRUE(glow->IsEternalFlash());
    EXPECT_FLOAT_EQ(280, glow->GetFlashTimer()) << "the same phase, 0.7";
    EXPECT_EQ(400.0f, glow->GetFlashTime());
    // Eight frames go from 280 down to 200, half of 400, where the timer stops for as long as the
    // flash is eternal.
    Frames(*glow, 8);
    EXPECT_FLOAT_EQ(200, glow->GetFlashTimer());
    EXPECT_EQ(254, Alpha(*glow));
    Frames(*glow, 500);
    EXPECT_FLOAT_EQ(200, glow->GetFlashTimer()) << "held at the middle";
    EXPECT_EQ(254, Alpha(*glow));
    // The countdown goes on from the middle, so the second half of the flash still plays: 19
    // frames leave 10 ms and the 20th ends it.
    glow->RemoveEternalFlash();
    Frames(*glow, 19);
    EXPECT_FLOAT_EQ(10, glow->GetFlashTimer());
    Frames(*glow, 1);
    EXPECT_EQ(0.0f, glow->GetFlashTime());
    EXPECT_EQ(0, Alpha(*glow));

    // From nothing an eternal flash starts at its end and rises to the peak
    // from above; from below the middle it rises to it.
    glow->Flash(400, true);
    EXPECT_EQ(400.0f, glow->GetFlashTimer());
    // Thirty frames would carry the timer from 400 to 100, but it stops at 200 on the way.
    Frames(*glow, 30);
    EXPECT_FLOAT_EQ(200, glow->GetFlashTimer());
    glow->RemoveEternalFlash();
    // 200 - 150 leaves 50, below the middle. The next flash has the same length, so rescaling
    // keeps 50, and from there the timer counts upwards until it is held at 200.
    Frames(*glow, 15);
    glow->Flash(400, true);
    EXPECT_FLOAT_EQ(50, glow->GetFlashTimer());
    Frames(*glow, 30);
    EXPECT_FLOAT_EQ(200, glow->GetFlashTimer());

    // Disabling the glow ends any flash at once.
    glow->DisableGlow(true);
    EXPECT_EQ(0.0f, glow->GetFlashTime());
    Frames(*glow, 1);
    EXPECT_EQ(0, Alpha(*glow));
}

TEST_F(GlowGodTest, APressInsideIsReportedForAnyButton) {
    const auto glow = Make("image='IMAGE_T_PORTRAIT' x='5' y='6'");
    struct Press {
        // The first two presses hit opposite corners of the widget. The last two lie one pixel
        // past its right edge, 5 + 16, and its bottom edge, 6 + 12.
        int x, y, button;
        bool reported;
    } presses[] = {
        {5, 6, 0, true}, {20, 17, 1, true}, {10, 10, 2, true}, {21, 6, 0, false}, {5, 18, 0, false}};
    for (const Press& p : presses) {
        mParent->actions.clear();
        // The result is false for a press inside as well as outside, so only the parent's list
        // tells the two apart.
        EXPECT_FALSE(glow->MouseDown(p.x, p.y, p.button, 0));
        EXPECT_EQ(p.reported ? std::vector<std::string>{"pressed"} : std::vector<std::string>{},
                  mParent->actions)
            << p.x << "," << p.y << " button " << p.button;
    }
    // Without a parent nothing is reported, and nothing breaks.
    const auto alone =
        boost::make_shared<CGlowGodWidget>(mTemplates.Get("<god_glow width='4' height='4'/>", "god_glow"));
    EXPECT_FALSE(alone->MouseDown(1, 1, 0, 0));
    alone->MouseMove(1, 1);
    EXPECT_TRUE(alone->IsHovered());
}

// Notes image draws with the translation, colour and mode in force.
class Draws : public Sexy::GraphicsRecorder {
public:
    struct Draw {
        Sexy::Image* image;
        float x, y;
        int alpha, mode;
    };
    std::vector<Draw> draws;
    // Translation, colour and mode are read at the moment of the call, because the drawing code
    // puts them back afterwards. Adding the translation gives the position on the target.
    void DrawImage(const Sexy::Graphics& g, Sexy::Image* img, float x, float y, const Sexy::Rect&) override {
        draws.push_back({img, x + g.GetTransX(), y + g.GetTransY(), g.GetColor().mAlpha, g.GetDrawMode()});
    }
};

TEST_F(GlowGodTest, ThePictureAloneIsAddedToWhatLiesBeneath) {
    const auto glow = Make("image='IMAGE_T_PORTRAIT' x='5' y='6'");
    // The child shows the same picture as the widget, so the number of draws gives it away and the
    // image pointer could not.
    glow->AddWidget(boost::make_shared<kv::gui::CImageWidget>("IMAGE_T_PORTRAIT", "child", 0));
    glow->MouseMove(6, 7);
    // Four frames of 10 ms make a glow of 40, which is alpha 102.
    Frames(*glow, 4);
    Sexy::MemoryImage target(40, 40);
    Sexy::Graphics g(&target);
    Draws log;
    g.SetRecorder(&log);
    glow->Draw(&g);
    ASSERT_EQ(1u, log.draws.size()) << "the children are not drawn";
    EXPECT_EQ(glow->GetImage().GetImage().GetImage(), log.draws[0].image);
    EXPECT_EQ(5.0f, log.draws[0].x);
    EXPECT_EQ(6.0f, log.draws[0].y);
    EXPECT_EQ(102, log.draws[0].alpha);
    EXPECT_EQ(Sexy::Graphics::DRAWMODE_ADDITIVE, log.draws[0].mode);
    EXPECT_EQ(Sexy::Graphics::DRAWMODE_NORMAL, g.GetDrawMode()) << "restored";
}

TEST_F(GlowGodTest, ASavedGameKeepsThePictureAndTheChildrenButNotTheGlowOrFlash) {
    // Alone: the test's listener is no class the archives know.
    const auto glow = boost::make_shared<CGlowGodWidget>(
        mTemplates.Get("<god_glow image='IMAGE_T_PORTRAIT' over_glow_time='300' x='5' y='6'/>", "god_glow"));
    glow->AddWidget(boost::make_shared<kv::gui::CImageWidget>("IMAGE_T_PORTRAIT", "child", 0));
    glow->MouseMove(6, 7);
    Frames(*glow, 10);
    glow->Flash(500, true);
    glow->DisableGlow(false);
    Frames(*glow, 3);
    const auto copy = boost::dynamic_pointer_cast<CGlowGodWidget>(board_test::Load(board_test::Save(glow)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(Sexy::FRect(5, 6, 16, 12), copy->GetRect());
    EXPECT_EQ("IMAGE_T_PORTRAIT", copy->GetImage().GetImage().GetImageId());
    // The colour is stored as part of the picture, so the copy starts with the alpha last drawn.
    // Its glow and flash both start at 0, and the first update below therefore takes that alpha to
    // 0.
    EXPECT_EQ(glow->GetImage().GetImage().GetColor(), copy->GetImage().GetImage().GetColor());
    ASSERT_EQ(1u, copy->GetChildren().size());
    EXPECT_EQ(copy.get(), copy->GetChildren().front()->GetParent());
    // The picture is held by the widget beside its list of children, so it has no parent either
    // before or after loading.
    EXPECT_EQ(nullptr, copy->GetImage().GetParent());
    EXPECT_EQ(100.0f, copy->GetOverGlowTime()) << "whatever the template said";
    EXPECT_FALSE(copy->IsHovered());
    EXPECT_EQ(0.0f, copy->GetGlow());
    EXPECT_EQ(0.0f, copy->GetFlashTime());
    EXPECT_FALSE(copy->IsEternalFlash());
    copy->UpdateF(10);
    EXPECT_EQ(0, Alpha(*copy));
}

}  // namespace
