#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdlib>

#include <string>
#include <vector>

#include "ShapeTestSupport.h"
#include "framework/gui/CCursorManager.h"
#include "game/board/CFillShape.h"
#include "game/board/CShape.h"
#include "game/board/CSwitchShape.h"
#include "game/board/ShapeImageCache.h"
#include "platform/Graphics.h"
#include "platform/GraphicsRecorder.h"
#include "platform/SexyAppBase.h"
#include "support/TempDir.h"

using shape_test::Argb;
using shape_test::BoxTexts;
using shape_test::DrawnPixels;
using Texts = std::vector<std::string>;

namespace {

const Sexy::Color kRed(255, 0, 0);
const Sexy::Color kGreen(0, 255, 0);
const Sexy::Color kBlue(0, 0, 255);

class ShapeTest : public ::testing::Test {
protected:
    shape_test::ShapeWorld mWorld;
};

TEST_F(ShapeTest, AShapeShowsItsPictureTintedAtItsPosition) {
    tg::CShape shape(1, kRed);
    EXPECT_EQ(4, shape.GetRect().mWidth);
    EXPECT_EQ(2, shape.GetRect().mHeight);
    shape.MoveTo(3, 5);
    const std::vector<uint32_t> pixels = DrawnPixels(shape, 8, 8);
    // Black, white, grey, (200, 100, 50); half-transparent grey,
    // transparent, (10, 20, 30), (128, 64, 32): each tinted red.
    const uint32_t expected[2][4] = {
        {0xFF000000u, 0xFFFFFFFFu, Argb(255, 255, 1, 3), Argb(255, 250, 0, 2)},
        {Argb(0x80, 255, 1, 3), 0u, Argb(255, 40, 0, 0), Argb(255, 160, 0, 1)},
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 3 && x < 7 && y >= 5 && y < 7;
            EXPECT_EQ(inside ? expected[y - 5][x - 3] : 0u, pixels[static_cast<size_t>(y * 8 + x)])
                << x << ',' << y;
        }
    EXPECT_EQ("CShape", shape.GetType());
    EXPECT_EQ(1, shape.GetShapeID());
    EXPECT_TRUE(shape.IsEqualID(1));
    EXPECT_FALSE(shape.IsEqualID(2));
}

TEST_F(ShapeTest, ShapesOfOnePairShareOnePictureAndAnotherAlphaGetsItsOwn) {
    tg::CShape first(1, kRed);
    tg::CShape second(1, kRed);
    tg::CShape faded(1, Sexy::Color(255, 0, 0, 7));
    tg::CShape other(2, kRed);
    ASSERT_TRUE(first.GetImageHolder());
    EXPECT_EQ(first.GetImageHolder(), second.GetImageHolder());
    EXPECT_EQ(first.GetImage().GetImage(), second.GetImage().GetImage());
    EXPECT_NE(first.GetImageHolder(), faded.GetImageHolder());
    EXPECT_NE(first.GetImageHolder(), other.GetImageHolder());
    EXPECT_EQ(3u, tg::CountShapeImages());
}

TEST_F(ShapeTest, AfterAPurgeShapesStillDrawAndTheNextShapeTintsAgain) {
    tg::CShape before(1, kGreen);
    const std::vector<uint32_t> drawn = DrawnPixels(before);
    tg::PurgeShapes();
    EXPECT_EQ(0u, tg::CountShapeImages());
    EXPECT_EQ(drawn, DrawnPixels(before));
    tg::CShape after(1, kGreen);
    EXPECT_NE(before.GetImageHolder(), after.GetImageHolder());
    EXPECT_EQ(1u, tg::CountShapeImages());
    EXPECT_EQ(drawn, DrawnPixels(after));
}

TEST_F(ShapeTest, AShapeWithoutAPictureDrawsOnlyItsChildren) {
    // No shape, a picture nobody has, no picture named, no row.
    for (int id : {tg::CShape::kNoShape, 3, 4, 9}) {
        auto shape = boost::make_shared<tg::CShape>(id, kRed);
        EXPECT_FALSE(shape->GetImageHolder()) << id;
        EXPECT_EQ(0, shape->GetRect().mWidth) << id;
        shape->SetShape();
        EXPECT_FALSE(shape->GetImageHolder()) << id;
        auto child = boost::make_shared<tg::CShape>(2, kBlue);
        child->MoveTo(1, 1);
        shape->AddWidget(child);
        shape->MoveTo(2, 0);
        const std::vector<uint32_t> pixels = DrawnPixels(*shape, 8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inChild = x >= 3 && x < 6 && y >= 1 && y < 4;
                EXPECT_EQ(inChild, pixels[static_cast<size_t>(y * 8 + x)] != 0u)
                    << id << ": " << x << ',' << y;
            }
    }
    EXPECT_TRUE(BoxTexts().empty());
}

struct SwitchStep {
    float dt;
    int id;
};

TEST_F(ShapeTest, ASwitchShapeMovesOnOnceMoreThanItsPeriodHasPassedAndStopsWhenPickedUp) {
    tg::CSwitchShape shape(100, kRed);
    for (int id : {3, 5, 7})
        shape.AddID(id);
    EXPECT_EQ(3, shape.GetShapeID());
    const SwitchStep steps[] = {{40, 3}, {60, 3}, {0.5f, 5}, {100, 5}, {1, 7}, {100.5f, 3}, {99, 3}, {2, 5}};
    for (const SwitchStep& step : steps) {
        shape.Update(step.dt);
        EXPECT_EQ(step.id, shape.GetShapeID()) << "after " << step.dt;
        EXPECT_TRUE(shape.IsEqualID(step.id));
    }
    shape.OnPickupShape();
    for (int i = 0; i < 10; ++i)
        shape.Update(150);
    EXPECT_EQ(5, shape.GetShapeID());
    EXPECT_FALSE(shape.IsSwitching());
    EXPECT_EQ("CSwitchShape", static_cast<tg::CShape&>(shape).GetType());
}

TEST_F(ShapeTest, ASwitchShapeShowsThePictureOfEachIdItSwitchesTo) {
    tg::CSwitchShape shape(10, kGreen);
    shape.AddID(1);
    shape.AddID(2);
    EXPECT_EQ(tg::CShape(1, kGreen).GetImageHolder(), shape.GetImageHolder());
    shape.Update(11);
    EXPECT_EQ(2, shape.GetShapeID());
    EXPECT_EQ(tg::CShape(2, kGreen).GetImageHolder(), shape.GetImageHolder());
    EXPECT_EQ(3, shape.GetRect().mWidth);
    EXPECT_EQ(3, shape.GetRect().mHeight);
}

TEST_F(ShapeTest, TheFirstIdKeepsTheShapesPlaceChildrenAndBonusScore) {
    auto holder = boost::make_shared<kv::gui::CWidgetComposition>("holder", 0);
    auto shape = boost::make_shared<tg::CSwitchShape>(100, kRed);
    holder->AddWidget(shape);
    shape->MoveTo(10, 20);
    shape->SetId("piece");
    shape->SetBonusScore(5);
    shape->AddWidget(boost::make_shared<kv::gui::CBaseWidget>("glint", 1));
    shape->AddID(1);
    EXPECT_EQ(holder.get(), shape->GetParent());
    EXPECT_EQ(10, shape->GetRect().mX);
    EXPECT_EQ(20, shape->GetRect().mY);
    EXPECT_EQ(4, shape->GetRect().mWidth);
    EXPECT_EQ(2, shape->GetRect().mHeight);
    EXPECT_EQ("piece", shape->GetId());
    EXPECT_EQ(5, shape->GetBonusScore());
    ASSERT_EQ(1u, shape->GetChildren().size());
    EXPECT_EQ(shape.get(), shape->GetChildren().front()->GetParent());
    EXPECT_TRUE(shape->GetImageHolder());
}

TEST_F(ShapeTest, AddingARepeatedIdOrNoShapeChangesNothing) {
    tg::CSwitchShape shape(100, kRed);
    shape.AddID(tg::CShape::kNoShape);
    EXPECT_TRUE(shape.GetIDs().empty());
    shape.AddID(2);
    shape.AddID(1);
    shape.AddID(2);
    shape.AddID(tg::CShape::kNoShape);
    EXPECT_EQ((std::vector<int>{2, 1}), shape.GetIDs());
    EXPECT_EQ(2, shape.GetShapeID());
}

TEST_F(ShapeTest, ASwitchShapeWithoutIdsIsNoShapeAndMatchesNothing) {
    tg::CSwitchShape shape(0, kRed);
    EXPECT_EQ(tg::CShape::kNoShape, shape.GetShapeID());
    for (int id : {tg::CShape::kNoShape, 0, 1})
        EXPECT_FALSE(shape.IsEqualID(id)) << id;
    shape.Update(1000);
    EXPECT_EQ(0, shape.GetElapsed()) << "nothing happens without ids";
    EXPECT_TRUE(DrawnPixels(shape, 4, 4) == std::vector<uint32_t>(16, 0u));
}

TEST_F(ShapeTest, AFillShapeFitsEveryIdButNoShape) {
    tg::CFillShape shape(100);
    EXPECT_EQ(tg::CFillShape::kFillShapeId, shape.GetShapeID());
    EXPECT_FALSE(shape.IsEqualID(tg::CShape::kNoShape));
    for (int id : {0, 1, 2, 1000, 123456})
        EXPECT_TRUE(shape.IsEqualID(id)) << id;
    EXPECT_EQ("CFillShape", static_cast<tg::CShape&>(shape).GetType());
    EXPECT_FALSE(shape.GetImageHolder());
}

TEST_F(ShapeTest, AFillShapeAlternatesItsColoursEachTimeThePeriodIsReached) {
    tg::CFillShape shape(100);
    shape.AddColor(kRed);
    EXPECT_EQ(kRed, shape.GetShapeColor());
    shape.Update(100);
    EXPECT_EQ(kRed, shape.GetShapeColor()) << "one colour stays";
    shape.AddColor(kBlue);
    shape.AddColor(kRed);
    EXPECT_EQ((std::vector<Sexy::Color>{kRed, kBlue}), shape.GetColors());
    const struct {
        float dt;
        Sexy::Color colour;
    } steps[] = {{99, kRed}, {1, kBlue}, {50, kBlue}, {50, kRed}, {100, kBlue}, {250, kRed}};
    for (const auto& step : steps) {
        shape.Update(step.dt);
        EXPECT_EQ(step.colour, shape.GetShapeColor()) << "after " << step.dt;
    }
    // One gem per colour, shared by every fill shape.
    tg::CFillShape another(10);
    another.AddColor(kBlue);
    EXPECT_EQ(2u, tg::CountGemImages());
}

TEST_F(ShapeTest, AColourNeedsTheGemImage) {
    shape_test::ShapeWorld::Reset();
    tg::ShapeLoader_LoadShapes(mWorld.Write("shapes.xml", shape_test::kTable));
    tg::CFillShape shape(100);
    shape.AddColor(kRed);
    EXPECT_TRUE(shape.GetColors().empty());
    EXPECT_EQ(Texts{"Message: Gem image not loaded!"}, BoxTexts());
}

TEST_F(ShapeTest, TheFillShapeSettingsAreReadUntilTheyAreFound) {
    shape_test::ShapeWorld::Reset();
    shape_test::ShapeWorld::SetFillArt("IMAGE_T_NOBODY", "45", "IMAGE_T_GEM");
    EXPECT_EQ(nullptr, tg::GetScepterImage());
    EXPECT_EQ(mWorld.Resource("IMAGE_T_GEM"), tg::GetGemImage());
    shape_test::ShapeWorld::SetFillArt("IMAGE_T_SCEPTER", "12.5", "IMAGE_T_SHAPE");
    EXPECT_EQ(mWorld.Resource("IMAGE_T_SCEPTER"), tg::GetScepterImage());
    EXPECT_EQ(12.5f, tg::GetScepterAngle());
    EXPECT_EQ(mWorld.Resource("IMAGE_T_GEM"), tg::GetGemImage()) << "a gem found stays";
    shape_test::ShapeWorld::SetFillArt("IMAGE_T_SHAPE", "3", "");
    EXPECT_EQ(12.5f, tg::GetScepterAngle()) << "the angle comes with its scepter";
}

TEST_F(ShapeTest, MissingFillArtIsReportedOnceFromAnUpdateNotFromTheDraw) {
    shape_test::ShapeWorld::Reset();
    tg::ShapeLoader_LoadShapes(mWorld.Write("shapes.xml", shape_test::kTable));
    tg::CFillShape shape(100);
    for (int i = 0; i < 3; ++i)
        DrawnPixels(shape);
    EXPECT_TRUE(BoxTexts().empty()) << "no box inside a draw";
    for (int i = 0; i < 3; ++i) {
        shape.Update(10);
        DrawnPixels(shape);
    }
    EXPECT_EQ(Texts{"Message: Gem and scepter images not loaded!"}, BoxTexts());
}

// The scepter and gem draws of a fill shape, with the context's state.
struct RotatedDraw {
    Sexy::Image* image;
    float transX, transY;
    double angle;
    float cx, cy;
    bool colourised;
    Sexy::Color colour;
};

class RotatedDraws : public Sexy::GraphicsRecorder {
public:
    std::vector<RotatedDraw> draws;
    void DrawImageRotated(const Sexy::Graphics& g, Sexy::Image* img, float x, float y, double angle, float cx,
                          float cy, const Sexy::Rect&) override {
        EXPECT_EQ(0, x);
        EXPECT_EQ(0, y);
        draws.push_back(
            {img, g.GetTransX(), g.GetTransY(), angle, cx, cy, g.GetColorizeImages(), g.GetColor()});
    }
};

TEST_F(ShapeTest, AFillShapeDrawsItsScepterAndTheGemOfItsColourTurnedAboutTheirMiddles) {
    tg::CFillShape shape(100);
    shape.MoveTo(10, 20);
    shape.Resize(20, 30);
    Sexy::MemoryImage frame(64, 64);
    Sexy::Graphics g(&frame);
    RotatedDraws recorder;
    g.SetRecorder(&recorder);
    shape.Draw(&g);
    EXPECT_TRUE(recorder.draws.empty()) << "nothing without colours";

    shape.AddColor(kBlue);
    shape.AddColor(kGreen);
    shape.Update(100);
    shape.Draw(&g);
    ASSERT_EQ(2u, recorder.draws.size());
    const RotatedDraw& scepter = recorder.draws[0];
    const RotatedDraw& gem = recorder.draws[1];
    EXPECT_EQ(mWorld.Resource("IMAGE_T_SCEPTER"), scepter.image);
    // Centred: 10 + (20 - 6) / 2, 20 + (30 - 10) / 2.
    EXPECT_EQ(17, scepter.transX);
    EXPECT_EQ(30, scepter.transY);
    EXPECT_DOUBLE_EQ(90.0 * 3.1415925 / 180, scepter.angle);
    EXPECT_EQ(3, scepter.cx);
    EXPECT_EQ(5, scepter.cy);
    EXPECT_FALSE(scepter.colourised);
    ASSERT_TRUE(gem.image);
    EXPECT_EQ(Argb(255, 0, 255, 0), gem.image->GetBits()[0]) << "the green gem";
    EXPECT_EQ(2, gem.cx);
    EXPECT_EQ(2, gem.cy);
    EXPECT_EQ(0u, g.GetStateDepth());

    // Carried, its top left sits at the middle; a fading shape fades both.
    recorder.draws.clear();
    shape.OnPickupShape();
    EXPECT_TRUE(shape.IsCarried());
    shape.GetImage().SetColor(Sexy::Color(255, 255, 255, 128));
    shape.Draw(&g);
    ASSERT_EQ(2u, recorder.draws.size());
    EXPECT_EQ(20, recorder.draws[0].transX);
    EXPECT_EQ(35, recorder.draws[0].transY);
    for (const RotatedDraw& draw : recorder.draws) {
        EXPECT_TRUE(draw.colourised);
        EXPECT_EQ(Sexy::Color(255, 255, 255, 128), draw.colour);
    }
    shape.OnInsertShape();
    EXPECT_FALSE(shape.IsCarried());
}

TEST_F(ShapeTest, ACarriedFillShapeHidesThePointerUntilItIsInserted) {
    testing_support::TempDir home;
    setenv("PYX_DATA_HOME", home.Path().c_str(), 1);
    {
        Sexy::SexyAppBase app;
        kv::gui::CCursorManager& cursors = kv::gui::CCursorManager::Instance();
        cursors.SetApplication(&app);
        cursors.SetCursor(0, true);
        tg::CFillShape shape(100);
        shape.MouseMove(1, 1);
        EXPECT_EQ(0, cursors.GetRequestedCursor()) << "not carried: no request";
        shape.OnPickupShape();
        EXPECT_EQ(11, app.GetCursor());
        cursors.SetCursor(0, true);
        shape.MouseMove(1, 1);
        EXPECT_EQ(11, cursors.GetRequestedCursor()) << "each move while carried asks again";
        shape.OnInsertShape();
        EXPECT_EQ(0, app.GetCursor());
        // A plain shape asks for nothing.
        tg::CShape plain(1, kRed);
        plain.OnPickupShape();
        EXPECT_EQ(0, app.GetCursor());
        cursors.SetApplication(nullptr);
    }
    unsetenv("PYX_DATA_HOME");
}

}  // namespace
