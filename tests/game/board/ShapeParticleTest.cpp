#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "ShapeTestSupport.h"
#include "framework/graphics/CParticleNode.h"
#include "game/board/CMaskMoveAction.h"
#include "game/board/CShape.h"
#include "game/board/CShapeParticleNode.h"
#include "platform/Random.h"

using shape_test::BoxTexts;
using Texts = std::vector<std::string>;

namespace {

const Sexy::Color kRed(255, 0, 0);

class ShapeParticleTest : public ::testing::Test {
protected:
    shape_test::ShapeWorld mWorld;
};

TEST_F(ShapeParticleTest, AShapeNodeShowsTheShapesPictureCentredOnItsPosition) {
    kv::graphics::CShapeParticleNode node(1, kRed);
    Sexy::MemoryImage* own = node.GetOwnedImage();
    ASSERT_TRUE(own);
    const tg::CShape shape(1, kRed);
    const Sexy::Image* tinted = shape.GetImageHolder().get();
    ASSERT_EQ(4, own->GetWidth());
    ASSERT_EQ(2, own->GetHeight());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tinted->GetBits()[i], own->GetBits()[i]) << i;
    EXPECT_EQ(own, node.GetImage().GetImage());
    EXPECT_TRUE(node.GetImage().GetFlags() & kv::gui::CImage::center_pos);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ShapeParticleTest, ANodeWithoutAShapeOrWithOpaqueBlackHasNoPicture) {
    const struct {
        int id;
        Sexy::Color colour;
    } cases[] = {
        {tg::CShape::kNoShape, kRed}, {1, Sexy::Color(0, 0, 0, 255)}, {3, kRed}, {4, kRed}, {77, kRed}};
    for (const auto& c : cases) {
        kv::graphics::CShapeParticleNode node(c.id, c.colour);
        EXPECT_FALSE(node.GetOwnedImage()) << c.id;
        EXPECT_FALSE(node.GetImage().GetImage()) << c.id;
    }
    kv::graphics::CShapeParticleNode plain;
    EXPECT_EQ(tg::CShape::kNoShape, plain.GetShapeId());
    EXPECT_EQ(Sexy::Color(0, 0, 0, 255), plain.GetShapeColor());
    // Almost black is a colour.
    kv::graphics::CShapeParticleNode dark(1, Sexy::Color(0, 0, 0, 254));
    EXPECT_TRUE(dark.GetOwnedImage());
}

TEST_F(ShapeParticleTest, AMaskMoveFindsTheVisiblePixelOrLeavesTheNodeWhereItIs) {
    const struct {
        int id;
        float x, y;
    } cases[] = {
        {1, 5, 2},                       // the mask's one visible pixel
        {2, 30, 40},                     // a mask without any: the search ends
        {3, 30, 40},                     // no mask named
        {tg::CShape::kNoShape, 30, 40},  // no shape
    };
    for (const auto& c : cases) {
        platform::SRand(1);
        auto node = boost::make_shared<kv::graphics::CParticleNode>();
        node->SetPosition(30, 40);
        kv::graphics::CMaskMoveAction action(c.id);
        action.Do(node.get(), 10);
        EXPECT_EQ(c.x, node->GetPosition().x) << c.id;
        EXPECT_EQ(c.y, node->GetPosition().y) << c.id;
    }
    kv::graphics::CMaskMoveAction nobody;
    nobody.Do(nullptr, 10);
    EXPECT_EQ(-1, nobody.GetShapeId());
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ShapeParticleTest, AMaskMoveBeforeTheTableIsReadSaysSoOnceAndDoesNothing) {
    tg::ShapeLoader_Reset();
    auto node = boost::make_shared<kv::graphics::CParticleNode>();
    kv::graphics::CMaskMoveAction action(1);
    for (int i = 0; i < 5; ++i)
        action.Do(node.get(), 10);
    EXPECT_EQ(0, node->GetPosition().x);
    EXPECT_EQ(Texts{"Message: Call ShapeLoader_LoadShapes first!"}, BoxTexts());
}

}  // namespace
