#include "game/board/CDiscard.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <memory>
#include <string>

#include "BoardTestSupport.h"
#include "framework/gui/GuiTestResources.h"
#include "framework/gui/WidgetTestSupport.h"
#include "framework/lua/CLua.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"
#include "support/LuaChunk.h"

namespace {

using board_test::MakeShape;
using tg::CDiscard;
using tg::CShapePtr;

// Counts the hover sounds instead of playing them.
class CCountingDiscard : public CDiscard {
public:
    using CDiscard::CDiscard;
    int sounds = 0;

protected:
    void PlayOverSound() override { ++sounds; }
};

constexpr const char* kTemplate =
    "<bin x='100' y='50' width='300' height='300' timeout='500' image='IMAGE_DOOR' "
    "image_glow='IMAGE_GLOW'/>";

class DiscardTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ClearMessageBoxLog();
        board_test::LoadConstants("discard", {{"glow_time", "100"}, {"door_time", "200"}});
        discard = Make(kTemplate);
    }
    void TearDown() override {
        board_test::LoadConstants("discard", {{"glow_time", "100"}, {"door_time", "200"}});
        platform::ClearMessageBoxLog();
    }

    boost::shared_ptr<CCountingDiscard> Make(const std::string& body) {
        return boost::make_shared<CCountingDiscard>(mTemplates.Get(body, "bin"));
    }
    static void Run(CDiscard& d, int ticks) {
        for (int i = 0; i < ticks; ++i)
            d.Update(10);
    }
    static bool IsChild(const CDiscard& d, const kv::gui::CBaseWidget* w) {
        for (const auto& child : d.GetChildren())
            if (child.get() == w && !d.IsRemovalPending(w))
                return true;
        return false;
    }

    std::unique_ptr<Sexy::MemoryImage> mDoor = gui_test::MakeGradient(60, 40);
    std::unique_ptr<Sexy::MemoryImage> mGlow = gui_test::MakeGradient(60, 40);
    gui_test::Resources mResources{{{"IMAGE_DOOR", mDoor.get(), ""}, {"IMAGE_GLOW", mGlow.get(), ""}}};
    board_test::Templates mTemplates;
    boost::shared_ptr<CCountingDiscard> discard;
};

TEST_F(DiscardTest, TheTemplateMakesGlowAndDoorAndSizesTheDiscardToTheOpening) {
    EXPECT_TRUE(discard->IsEnabled());
    ASSERT_TRUE(discard->GetDoor());
    ASSERT_TRUE(discard->GetGlow());
    EXPECT_EQ(discard->GetDoor()->GetLayer(), 4);
    EXPECT_EQ(discard->GetGlow()->GetLayer(), 3);
    EXPECT_TRUE(IsChild(*discard, discard->GetDoor().get()));
    EXPECT_TRUE(IsChild(*discard, discard->GetGlow().get()));
    EXPECT_EQ(discard->GetImageId(), "IMAGE_DOOR");
    EXPECT_EQ(discard->GetGlowImageId(), "IMAGE_GLOW");
    EXPECT_EQ(discard->GetOpening(), Sexy::FRect(0, 0, 60, 40));
    // Whatever size the template gave.
    EXPECT_EQ(discard->GetRect(), Sexy::FRect(100, 50, 60, 40));
    // Parked one door height above the opening.
    EXPECT_FLOAT_EQ(discard->GetDoor()->GetRect().mY, -40);
    EXPECT_FLOAT_EQ(discard->GetTimeout(), 500);
    EXPECT_FLOAT_EQ(discard->GetReadyTimer(), 500);
    EXPECT_FLOAT_EQ(discard->GetDoorTime(), 200);
    EXPECT_FLOAT_EQ(discard->GetDoorTimer(), 201);
    EXPECT_FLOAT_EQ(CDiscard::GetGlowTime(), 100);
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

TEST_F(DiscardTest, ReadyOnlyOnceMoreThanTheTimeoutPassedSinceAPause) {
    EXPECT_FALSE(discard->IsReady());  // the timer starts equal to the timeout
    Run(*discard, 1);
    EXPECT_TRUE(discard->IsReady());
    discard->Pause();
    EXPECT_FALSE(discard->IsReady());
    Run(*discard, 50);
    EXPECT_FLOAT_EQ(discard->GetReadyTimer(), 500);
    EXPECT_FALSE(discard->IsReady());  // equal is not ready
    Run(*discard, 1);
    EXPECT_TRUE(discard->IsReady());
    // Discarding does not touch readiness.
    discard->DiscardShape(MakeShape(20, 10));
    EXPECT_TRUE(discard->IsReady());
}

TEST_F(DiscardTest, TheDoorClosesOverTheShapeWhichGoesAtHalfTimeAndOpensAgain) {
    const CShapePtr shape = MakeShape(20, 10);
    discard->DiscardShape(shape);
    EXPECT_EQ(shape->GetParent(), discard.get());
    EXPECT_EQ(shape->GetLayer(), 3);
    EXPECT_FLOAT_EQ(shape->GetRect().mX, 20);  // centred in the 60 x 40 discard
    EXPECT_FLOAT_EQ(shape->GetRect().mY, 15);
    struct Step {
        int ticks;
        float doorY;
        bool shapeHeld;
    };
    // Door time 200: half 100; 40 px over 100 ms down, then back up.
    const Step steps[] = {
        {1, -36, true},  {4, -20, true}, {4, -4, true}, {1, 0, false},
        {5, -20, false}, {5, -40, false}, {1, -40, false},
    };
    for (const Step& s : steps) {
        Run(*discard, s.ticks);
        EXPECT_FLOAT_EQ(discard->GetDoor()->GetRect().mY, s.doorY) << discard->GetDoorTimer();
        EXPECT_EQ(static_cast<bool>(discard->GetDiscardedShape()), s.shapeHeld) << discard->GetDoorTimer();
        EXPECT_EQ(IsChild(*discard, shape.get()), s.shapeHeld) << discard->GetDoorTimer();
    }
    EXPECT_EQ(shape->GetParent(), nullptr);
    // A pause runs one door movement too.
    discard->Pause();
    Run(*discard, 5);
    EXPECT_FLOAT_EQ(discard->GetDoor()->GetRect().mY, -20);
}

TEST_F(DiscardTest, ANewDiscardTakesThePreviousShapeAwayAtOnce) {
    const CShapePtr first = MakeShape(20, 10), second = MakeShape(10, 10);
    discard->DiscardShape(first);
    Run(*discard, 3);
    discard->DiscardShape(second);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(discard->GetDiscardedShape(), second);
    EXPECT_FLOAT_EQ(discard->GetDoorTimer(), 0);
    // The same shape again stays, re-centred.
    discard->DiscardShape(second);
    EXPECT_EQ(second->GetParent(), discard.get());
    Run(*discard, 1);
    EXPECT_TRUE(IsChild(*discard, second.get()));
    // A shape that belongs elsewhere is refused and changes nothing.
    const CShapePtr elsewhere = MakeShape(10, 10);
    const auto other = boost::make_shared<kv::gui::CWidgetComposition>("other", 1);
    other->AddWidget(elsewhere);
    EXPECT_THROW(discard->DiscardShape(elsewhere), std::runtime_error);
    EXPECT_EQ(discard->GetDiscardedShape(), second);
    EXPECT_FLOAT_EQ(discard->GetDoorTimer(), 10);
    // An empty pointer does nothing.
    discard->DiscardShape(CShapePtr());
    EXPECT_EQ(discard->GetDiscardedShape(), second);
}

TEST_F(DiscardTest, WithDoorTimeZeroTheDoorNeverMovesAndTheShapeStays) {
    tg::constants_registry().GetGroup("discard")["door_time"] = "";
    const auto still = Make(kTemplate);
    EXPECT_FLOAT_EQ(still->GetDoorTime(), 0);
    const CShapePtr first = MakeShape(20, 10), second = MakeShape(20, 10);
    still->DiscardShape(first);
    Run(*still, 100);
    EXPECT_FLOAT_EQ(still->GetDoor()->GetRect().mY, -40);
    EXPECT_EQ(still->GetDiscardedShape(), first);
    still->DiscardShape(second);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(still->GetDiscardedShape(), second);
}

TEST_F(DiscardTest, TheGlowFadesInWhileThePointerIsOverIt) {
    struct Step {
        int ticks;
        int alpha;
    };
    discard->MouseMove(110, 60);  // inside (parent coordinates)
    EXPECT_TRUE(discard->IsHover());
    const Step in[] = {{1, 25}, {4, 127}, {5, 255}, {3, 255}};
    for (const Step& s : in) {
        Run(*discard, s.ticks);
        EXPECT_EQ(discard->GetGlow()->GetImage().GetColor(), Sexy::Color(255, 255, 255, s.alpha)) << s.ticks;
    }
    EXPECT_FLOAT_EQ(discard->GetGlowLevel(), 100);
    discard->MouseDrag(99, 60);  // outside
    EXPECT_FALSE(discard->IsHover());
    const Step out[] = {{2, 204}, {8, 0}, {1, 0}};
    for (const Step& s : out) {
        Run(*discard, s.ticks);
        EXPECT_EQ(discard->GetGlow()->GetImage().GetColor().mAlpha, s.alpha) << s.ticks;
    }
    EXPECT_FLOAT_EQ(discard->GetGlowLevel(), 0);

    // Without a glow time the glow is always fully opaque; "nan" reads as 0.
    for (const char* glowTime : {"", "nan"}) {
        board_test::LoadConstants("discard", {{"glow_time", glowTime}});
        EXPECT_FLOAT_EQ(CDiscard::GetGlowTime(), 0) << glowTime;
        Run(*discard, 1);
        EXPECT_EQ(discard->GetGlow()->GetImage().GetColor().mAlpha, 255) << glowTime;
    }
}

TEST_F(DiscardTest, TheHoverSoundPlaysOncePerEntry) {
    const int moves[][2] = {{110, 60}, {120, 70}, {159, 89}, {160, 60}, {150, 60}, {150, 49}, {150, 50}};
    const int sounds[] = {1, 1, 1, 1, 2, 2, 3};
    for (size_t i = 0; i < sizeof(sounds) / sizeof(sounds[0]); ++i) {
        discard->MouseMove(moves[i][0], moves[i][1]);
        EXPECT_EQ(discard->sounds, sounds[i]) << moves[i][0] << "," << moves[i][1];
    }
    // The real sound with no such resource plays nothing.
    const auto plain = boost::make_shared<CDiscard>(mTemplates.Get(kTemplate, "bin"));
    plain->MouseMove(110, 60);
    EXPECT_TRUE(plain->IsHover());
}

TEST_F(DiscardTest, PressesAndReleasesInsideAskTheScript) {
    kv::lua::CLua lua{"discard test lua", false};
    ASSERT_EQ(testing_support::RunChunk(lua.GetState(),
                                        "calls = ''\n"
                                        "function on_discard_mouse_down(...) calls = calls .. 'down' .. select('#', ...) .. ' ' end\n"
                                        "function on_discard_mouse_up(...) calls = calls .. 'up' .. select('#', ...) .. ' ' end\n"),
              "");
    const auto calls = [&] {
        const std::string text = testing_support::GlobalText(lua.GetState(), "calls");
        EXPECT_EQ(testing_support::RunChunk(lua.GetState(), "calls = ''"), "");
        return text;
    };
    // Without a machine nothing is called.
    EXPECT_FALSE(discard->MouseDown(110, 60, 0, 0));
    discard->MouseUp(110, 60, 0);
    discard->SetLua(&lua);
    EXPECT_EQ(calls(), "");
    struct Press {
        int x, y, button;
        const char* calls;
    };
    const Press presses[] = {
        {110, 60, 0, "down0 up0 "}, {110, 60, 1, "down0 up0 "}, {110, 60, 2, ""},
        {99, 60, 0, ""},            {160, 60, 0, ""},           {159, 89, 0, "down0 up0 "},
    };
    for (const Press& p : presses) {
        EXPECT_FALSE(discard->MouseDown(p.x, p.y, p.button, 0));
        discard->MouseUp(p.x, p.y, p.button);
        EXPECT_EQ(calls(), p.calls) << p.x << "," << p.y << " button " << p.button;
    }
    // Script errors go to the machine's handler.
    ASSERT_EQ(testing_support::RunChunk(lua.GetState(), "function on_discard_mouse_down() error('boom') end"), "");
    EXPECT_FALSE(discard->MouseDown(110, 60, 0, 0));
    EXPECT_FALSE(platform::GetMessageBoxLog().empty());
}

TEST_F(DiscardTest, DrawingIsClippedToTheOpening) {
    widget_test::CallLog log;
    auto probe = widget_test::Probe("probe", 2, &log);
    discard->AddWidget(probe);
    Sexy::MemoryImage target(400, 300);
    Sexy::Graphics g(&target);
    discard->Draw(&g);
    EXPECT_EQ(log.Joined(), "probe:Draw()");
    // In the discard's own space: the opening at (0, 0), 60 x 40.
    EXPECT_EQ(probe->drawClip, Sexy::Rect(100, 50, 60, 40));
}

TEST_F(DiscardTest, ADiscardWithoutADoorDoesNothingAndDoesNotCrash) {
    const auto bare = boost::make_shared<CDiscard>();
    bare->DiscardShape(MakeShape(20, 10));
    EXPECT_FALSE(bare->GetDiscardedShape());
    bare->Pause();
    Run(*bare, 5);
    Sexy::MemoryImage target(40, 40);
    Sexy::Graphics g(&target);
    bare->Draw(&g);
    bare->MouseMove(0, 0);
    EXPECT_FALSE(bare->MouseDown(0, 0, 0, 0));
}

TEST_F(DiscardTest, ATemplateWhoseImagesCannotBeMadeIsReportedOnce) {
    kv::gui::g_ResourceManager = nullptr;  // every lookup by id now throws
    const auto broken = Make(kTemplate);
    const auto boxes = platform::GetMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Message");
    EXPECT_FALSE(broken->GetDoor());
    EXPECT_FLOAT_EQ(broken->GetDoorTimer(), 201);
    broken->DiscardShape(MakeShape(20, 10));
    Run(*broken, 3);
    EXPECT_EQ(platform::GetMessageBoxLog().size(), 1u);
    kv::gui::g_ResourceManager = &mResources.Manager();
}

TEST_F(DiscardTest, ApplyingTheTemplateAgainKeepsThePartsAndParksTheDoor) {
    const auto door = discard->GetDoor(), glow = discard->GetGlow();
    const CShapePtr shape = MakeShape(20, 10);
    discard->DiscardShape(shape);
    Run(*discard, 3);
    discard->LoadTemplate(*mTemplates.Get(
        "<bin timeout='50' image='IMAGE_DOOR' image_glow='IMAGE_GLOW'/>", "bin"));
    EXPECT_EQ(discard->GetDoor(), door);
    EXPECT_EQ(discard->GetGlow(), glow);
    EXPECT_EQ(discard->GetChildren().size(), 3u);  // the shape waits for its removal
    Run(*discard, 1);
    EXPECT_EQ(discard->GetChildren().size(), 2u);
    EXPECT_FALSE(discard->GetDiscardedShape());
    EXPECT_FLOAT_EQ(door->GetRect().mY, -40);
    EXPECT_FLOAT_EQ(discard->GetTimeout(), 50);
}

TEST_F(DiscardTest, ALoadedDiscardGoesOnAsTheOriginal) {
    kv::lua::CLua lua{"discard archive lua", false};
    // Only the game's own class is known to archives.
    const auto original = boost::make_shared<CDiscard>(mTemplates.Get(kTemplate, "bin"));
    original->SetLua(&lua);
    const CShapePtr shape = MakeShape(20, 10);
    original->MouseMove(110, 60);
    original->DiscardShape(shape);
    Run(*discard, 4);
    const auto copy = board_test::RoundTrip(original);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->GetDoor());
    ASSERT_TRUE(copy->GetGlow());
    ASSERT_TRUE(copy->GetDiscardedShape());
    // The parts are the loaded children themselves.
    EXPECT_EQ(copy->GetDoor()->GetParent(), copy.get());
    EXPECT_EQ(copy->GetGlow()->GetParent(), copy.get());
    EXPECT_EQ(copy->GetDiscardedShape()->GetParent(), copy.get());
    EXPECT_EQ(copy->GetChildren().size(), 3u);
    EXPECT_EQ(copy->GetLua(), &lua);
    EXPECT_EQ(copy->GetImageId(), "IMAGE_DOOR");
    EXPECT_EQ(copy->GetGlowImageId(), "IMAGE_GLOW");
    EXPECT_EQ(copy->GetOpening(), original->GetOpening());
    EXPECT_TRUE(copy->IsHover());
    EXPECT_FLOAT_EQ(copy->GetTimeout(), 500);
    for (int tick = 0; tick < 30; ++tick) {
        original->Update(10);
        copy->Update(10);
        ASSERT_FLOAT_EQ(copy->GetDoor()->GetRect().mY, original->GetDoor()->GetRect().mY) << tick;
        ASSERT_EQ(copy->GetGlow()->GetImage().GetColor(), original->GetGlow()->GetImage().GetColor()) << tick;
        ASSERT_EQ(static_cast<bool>(copy->GetDiscardedShape()), static_cast<bool>(original->GetDiscardedShape()));
        ASSERT_EQ(copy->IsReady(), original->IsReady()) << tick;
    }
    EXPECT_FALSE(copy->GetDiscardedShape());
    EXPECT_EQ(copy->GetChildren().size(), 2u);
}

}  // namespace
