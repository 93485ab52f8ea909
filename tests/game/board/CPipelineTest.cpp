#include "game/board/CPipeline.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <limits>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "framework/lua/CLua.h"
#include "game/app/GameLuaApi.h"
#include "game/app/CConstantsRegistry.h"
#include "platform/MessageBox.h"
#include "support/LuaChunk.h"

namespace {

using board_test::MakeShape;
using tg::CPipeline;
using tg::CShapePtr;

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        tg::constants_registry().GetGroup("pipeline") = {{"speed", "100"}, {"offset", "10"}};
        pipeline = Make("<conveyor width='400' height='60'/>");
    }
    void TearDown() override { tg::constants_registry().GetGroup("pipeline").clear(); }

    boost::shared_ptr<CPipeline> Make(const std::string& body) {
        return boost::make_shared<CPipeline>(mTemplates.Get(body, "conveyor"));
    }

    // Frames of 10 ms.
    static void Run(CPipeline& p, int frames) {
        for (int i = 0; i < frames; ++i)
            p.UpdateF(10);
    }
    static std::vector<float> Xs(const CPipeline& p) {
        std::vector<float> xs;
        for (const CShapePtr& shape : p.GetShapes())
            xs.push_back(shape->GetRect().mX);
        return xs;
    }

    board_test::Templates mTemplates;
    boost::shared_ptr<CPipeline> pipeline;
};

TEST_F(PipelineTest, TemplateSetsClipAndTheConstantsOfTheGroup) {
    EXPECT_TRUE(pipeline->IsClipping());
    EXPECT_EQ(pipeline->GetOffset(), 10);
    EXPECT_FLOAT_EQ(pipeline->GetSpeed(), 100);
    EXPECT_FLOAT_EQ(pipeline->GetRect().mWidth, 400);
    EXPECT_EQ(pipeline->EnumShapes(), 0);

    // Missing keys read as 0 and the lookup leaves the group as it was.
    tg::constants_registry().GetGroup("pipeline").clear();
    const auto bare = Make("<conveyor width='400'/>");
    EXPECT_EQ(bare->GetOffset(), 0);
    EXPECT_FLOAT_EQ(bare->GetSpeed(), 0);
    EXPECT_TRUE(tg::constants_registry().GetGroup("pipeline").empty());
}

TEST_F(PipelineTest, ShapesTravelToTheirSlotsAtTheConveyorSpeed) {
    pipeline->AddShape(MakeShape(50, 50, 0, 5));
    EXPECT_FLOAT_EQ(pipeline->GetShape(0)->GetRect().mX, 400);
    EXPECT_FLOAT_EQ(pipeline->GetShape(0)->GetRect().mY, 5);  // its own y stays
    struct Step {
        int frames;
        float x;
    };
    // 100 px/s: 1 px per 10 ms frame.
    const Step steps[] = {{1, 399}, {99, 300}, {300, 0}, {50, 0}};
    for (const Step& s : steps) {
        Run(*pipeline, s.frames);
        EXPECT_FLOAT_EQ(pipeline->GetShape(0)->GetRect().mX, s.x);
    }
    // The second starts at the right edge and stops one width minus the
    // offset behind the first; the third one more slot behind.
    pipeline->AddShape(MakeShape(50, 50));
    EXPECT_EQ(Xs(*pipeline), (std::vector<float>{0, 400}));
    Run(*pipeline, 400);
    EXPECT_EQ(Xs(*pipeline), (std::vector<float>{0, 40}));
    pipeline->AddShape(MakeShape(50, 50));
    Run(*pipeline, 400);
    EXPECT_EQ(Xs(*pipeline), (std::vector<float>{0, 40, 80}));
}

TEST_F(PipelineTest, AShapeAddedWhileTheLastIsBeyondTheEdgeQueuesBehindIt) {
    pipeline->AddShape(MakeShape(50, 50));
    pipeline->AddShape(MakeShape(50, 50));
    pipeline->AddShape(MakeShape(30, 50));
    // 400, then 400 + 50 - 10, then 440 + 50 - 10.
    EXPECT_EQ(Xs(*pipeline), (std::vector<float>{400, 440, 480}));
    // A shape's slot uses its own width: (30 - 10) * 2.
    Run(*pipeline, 600);
    EXPECT_EQ(Xs(*pipeline), (std::vector<float>{0, 40, 40}));
}

TEST_F(PipelineTest, TheQueueClosesUpWhenTheFrontShapeLeaves) {
    for (int i = 0; i < 3; ++i)
        pipeline->AddShape(MakeShape(50, 50));
    Run(*pipeline, 600);
    ASSERT_EQ(Xs(*pipeline), (std::vector<float>{0, 40, 80}));
    const CShapePtr front = pipeline->GetShape(0);
    pipeline->RemoveShapeAt(0);
    EXPECT_EQ(pipeline->GetShapeNumber(front), -1);
    EXPECT_EQ(front->GetParent(), nullptr);
    // Each moves forward at the conveyor speed and stops at its new slot.
    Run(*pipeline, 10);
    EXPECT_EQ(Xs(*pipeline), (std::vector<float>{30, 70}));
    Run(*pipeline, 35);
    EXPECT_EQ(Xs(*pipeline), (std::vector<float>{0, 40}));
    // The removal is deferred: the child list lets go at the next update.
    for (const auto& child : pipeline->GetChildren())
        EXPECT_NE(child, front);
}

TEST_F(PipelineTest, AShapeInFrontOfItsSlotIsNotMovedBack) {
    pipeline->AddShape(MakeShape(50, 50));
    pipeline->AddShape(MakeShape(50, 50));
    Run(*pipeline, 400);
    pipeline->GetShape(1)->MoveTo(10, 0);  // ahead of its slot at 40
    Run(*pipeline, 50);
    EXPECT_EQ(Xs(*pipeline), (std::vector<float>{0, 10}));
}

TEST_F(PipelineTest, EmptyPointersAndIndicesOutsideTheListChangeNothing) {
    pipeline->AddShape(CShapePtr());
    EXPECT_EQ(pipeline->EnumShapes(), 0);
    EXPECT_FALSE(pipeline->GetShape(0));
    EXPECT_EQ(pipeline->GetShapeNumber(CShapePtr()), -1);
    pipeline->RemoveShapeAt(0);  // empty list
    Run(*pipeline, 1);

    const CShapePtr a = MakeShape(50, 50), b = MakeShape(50, 50);
    pipeline->AddShape(a);
    pipeline->AddShape(b);
    for (int index : {-1, 2, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        EXPECT_FALSE(pipeline->GetShape(index)) << index;
        pipeline->RemoveShapeAt(index);
        EXPECT_EQ(pipeline->EnumShapes(), 2) << index;
    }
    EXPECT_EQ(pipeline->GetShape(1), b);
    EXPECT_EQ(pipeline->GetShapeNumber(b), 1);
    EXPECT_EQ(pipeline->GetShapeNumber(MakeShape(50, 50)), -1);
    pipeline->RemoveShape(MakeShape(50, 50));
    EXPECT_EQ(pipeline->EnumShapes(), 2);
    pipeline->RemoveShape(a);
    EXPECT_EQ(pipeline->GetShape(0), b);
}

TEST_F(PipelineTest, AShapeWithAnotherParentIsRefusedAndNotListed) {
    const CShapePtr shape = MakeShape(50, 50);
    const auto other = Make("<conveyor width='400'/>");
    other->AddShape(shape);
    EXPECT_THROW(pipeline->AddShape(shape), std::runtime_error);
    EXPECT_EQ(pipeline->EnumShapes(), 0);
    EXPECT_EQ(shape->GetParent(), other.get());
}

TEST_F(PipelineTest, HideShapesFadesEveryShapeOutAndStops) {
    pipeline->AddShape(MakeShape(50, 50));
    pipeline->AddShape(MakeShape(50, 50));
    pipeline->HideShapes(1000);
    struct Step {
        int frames;
        int alpha;
        float fadeTime;
    };
    const Step steps[] = {{1, 252, 1000}, {49, 127, 1000}, {50, 0, 0}};
    for (const Step& s : steps) {
        Run(*pipeline, s.frames);
        for (const CShapePtr& shape : pipeline->GetShapes())
            EXPECT_EQ(shape->GetImage().GetColor(), Sexy::Color(255, 255, 255, s.alpha)) << s.frames;
        EXPECT_FLOAT_EQ(pipeline->GetFadeTime(), s.fadeTime);
    }
    // The shapes stay, at alpha 0.
    EXPECT_EQ(pipeline->EnumShapes(), 2);

    // No fade for 0 or a negative time; Clear stops a running one and keeps
    // the colour reached.
    const CShapePtr shape = MakeShape(50, 50);
    pipeline->Clear();
    pipeline->AddShape(shape);
    for (float time : {0.0f, -5.0f}) {
        pipeline->HideShapes(time);
        Run(*pipeline, 3);
        EXPECT_EQ(shape->GetImage().GetColor(), Sexy::Color(255, 255, 255, 255)) << time;
    }
    pipeline->HideShapes(100);
    Run(*pipeline, 5);
    pipeline->Clear();
    EXPECT_FLOAT_EQ(pipeline->GetFadeTime(), 0);
    EXPECT_EQ(shape->GetImage().GetColor(), Sexy::Color(255, 255, 255, 127));
    EXPECT_EQ(pipeline->EnumShapes(), 0);
}

TEST_F(PipelineTest, AnEndlessOrBrokenFadeLengthGivesAValidAlpha) {
    const CShapePtr shape = MakeShape(50, 50);
    pipeline->AddShape(shape);
    for (float time : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::quiet_NaN()}) {
        pipeline->HideShapes(time);
        Run(*pipeline, 2);
        const int alpha = shape->GetImage().GetColor().mAlpha;
        EXPECT_GE(alpha, 0);
        EXPECT_LE(alpha, 255);
    }
}

// Clicks through a Lua machine that records its calls.
class PipelineClickTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        tg::RegisterLuaBindings(mLua);
        ASSERT_EQ(testing_support::RunChunk(mLua.GetState(),
                                            "calls = ''\n"
                                            "function on_pickup_shape(p, s)\n"
                                            "  calls = calls .. p:EnumShapes() .. ':' .. p:GetShapeNumber(s) .. ' '\n"
                                            "end\n"),
                  "");
        pipeline->MoveTo(100, 200);
        a = MakeShape(50, 50);
        b = MakeShape(50, 50);
        pipeline->AddShape(a);
        pipeline->AddShape(b);
        a->MoveTo(0, 0);
        b->MoveTo(40, 0);  // overlaps a over x 40..49
    }
    std::string Calls() { return testing_support::GlobalText(mLua.GetState(), "calls"); }

    kv::lua::CLua mLua{"pipeline click lua", false};
    CShapePtr a, b;
};

TEST_F(PipelineClickTest, AClickAsksTheScriptAboutTheFrontmostShapeUnderIt) {
    struct Click {
        int x, y, button;
        const char* calls;
    };
    const Click clicks[] = {
        {110, 210, 0, "2:0 "},  // on a
        {145, 210, 1, "2:0 "},  // on both: the front one
        {180, 210, 0, "2:1 "},  // on b only
        {145, 210, 2, ""},      // the middle button
        {99, 210, 0, ""},       // outside the pipeline
        {300, 210, 0, ""},      // inside, on no shape
    };
    pipeline->SetLua(&mLua);
    for (const Click& c : clicks) {
        ASSERT_EQ(testing_support::RunChunk(mLua.GetState(), "calls = ''"), "");
        EXPECT_FALSE(pipeline->MouseDown(c.x, c.y, c.button, 0));
        EXPECT_EQ(Calls(), c.calls) << c.x << "," << c.y << " button " << c.button;
    }
    // Without a machine nothing is called.
    pipeline->SetLua(nullptr);
    ASSERT_EQ(testing_support::RunChunk(mLua.GetState(), "calls = ''"), "");
    EXPECT_FALSE(pipeline->MouseDown(110, 210, 0, 0));
    EXPECT_EQ(Calls(), "");
}

TEST_F(PipelineClickTest, AScriptThatTakesTheShapeAwayOrFailsLeavesThePipelineSound) {
    platform::ClearMessageBoxLog();
    ASSERT_EQ(testing_support::RunChunk(mLua.GetState(),
                                        "function on_pickup_shape(p, s) p:RemoveShape(s) p:Clear() end"),
              "");
    pipeline->SetLua(&mLua);
    EXPECT_FALSE(pipeline->MouseDown(110, 210, 0, 0));
    EXPECT_EQ(pipeline->EnumShapes(), 0);
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
    Run(*pipeline, 1);

    // A failing script reaches the machine's error handler, not the caller.
    pipeline->AddShape(MakeShape(50, 50, 0, 0));
    pipeline->GetShape(0)->MoveTo(0, 0);
    ASSERT_EQ(testing_support::RunChunk(mLua.GetState(), "function on_pickup_shape(p, s) error('boom') end"), "");
    EXPECT_FALSE(pipeline->MouseDown(110, 210, 0, 0));
    EXPECT_FALSE(platform::GetMessageBoxLog().empty());
    platform::ClearMessageBoxLog();
}

TEST_F(PipelineClickTest, ALoadedPipelineGoesOnAsTheOriginal) {
    pipeline->SetLua(&mLua);
    a->MoveTo(400, 0);
    b->MoveTo(440, 0);
    pipeline->AddShape(MakeShape(30, 50));
    pipeline->HideShapes(2000);
    Run(*pipeline, 123);  // mid-move, mid-fade

    const auto copy = board_test::RoundTrip(pipeline);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetLua(), &mLua);
    EXPECT_EQ(copy->GetOffset(), 10);
    EXPECT_FLOAT_EQ(copy->GetSpeed(), 100);
    EXPECT_FLOAT_EQ(copy->GetFadeRemaining(), pipeline->GetFadeRemaining());
    EXPECT_TRUE(copy->IsClipping());
    ASSERT_EQ(copy->EnumShapes(), 3);
    // The listed shapes are the loaded children themselves.
    for (const CShapePtr& shape : copy->GetShapes())
        EXPECT_EQ(shape->GetParent(), copy.get());
    EXPECT_EQ(copy->GetChildren().size(), 3u);

    for (int frame = 0; frame < 600; ++frame) {
        pipeline->UpdateF(10);
        copy->UpdateF(10);
        ASSERT_EQ(Xs(*copy), Xs(*pipeline)) << frame;
        ASSERT_EQ(copy->GetShape(2)->GetImage().GetColor(), pipeline->GetShape(2)->GetImage().GetColor()) << frame;
    }
    EXPECT_EQ(Xs(*copy), (std::vector<float>{0, 40, 40}));
    // The loaded copy asks the same machine.
    ASSERT_EQ(testing_support::RunChunk(mLua.GetState(), "calls = ''"), "");
    copy->MoveTo(100, 200);
    EXPECT_FALSE(copy->MouseDown(185, 210, 0, 0));
    EXPECT_EQ(Calls(), "3:1 ");
}

}  // namespace
