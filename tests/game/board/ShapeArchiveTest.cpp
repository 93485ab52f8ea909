#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ShapeTestSupport.h"
#include "framework/gui/WidgetTestSupport.h"
#include "game/app/ArchiveChecks.h"
#include "game/board/CFillShape.h"
#include "game/board/CMaskMoveAction.h"
#include "game/board/CShape.h"
#include "game/board/CShapeParticleNode.h"
#include "game/board/CSwitchShape.h"
#include "support/LeakCheck.h"

using shape_test::DrawnPixels;
using WidgetPtr = boost::shared_ptr<kv::gui::CBaseWidget>;

namespace {

const Sexy::Color kRed(255, 0, 0);
const Sexy::Color kGreen(0, 255, 0);
const Sexy::Color kBlue(0, 0, 255);

class ShapeArchiveTest : public ::testing::Test {
protected:
    // Saved and loaded through the widget base, with the caches emptied in
    // between, as after a restart.
    WidgetPtr RoundTrip(const WidgetPtr& widget) {
        const std::string bytes = widget_test::Save<kv::gui::CBaseWidget>(widget);
        tg::PurgeShapes();
        WidgetPtr loaded;
        tg::LoadCheckedArchive(bytes, [&](auto& ar) { ar >> loaded; });
        return loaded;
    }

    // Both draw the same now and after each of `ticks` updates.
    void ExpectSameCourse(kv::gui::CBaseWidget& original, kv::gui::CBaseWidget& loaded, int ticks) {
        for (int tick = 0; tick <= ticks; ++tick) {
            ASSERT_EQ(DrawnPixels(original, 48, 48), DrawnPixels(loaded, 48, 48)) << "tick " << tick;
            original.Update(10);
            loaded.Update(10);
        }
    }

    shape_test::ShapeWorld mWorld;
};

TEST_F(ShapeArchiveTest, AShapeComesBackWithItsFieldsChildrenAndPicture) {
    auto shape = boost::make_shared<tg::CShape>(1, Sexy::Color(10, 200, 30, 250));
    shape->MoveTo(3, 4);
    shape->SetBonusScore(2.5f);
    shape->GetImage().SetAngle(0.5f);
    auto child = boost::make_shared<tg::CShape>(2, kBlue);
    child->MoveTo(6, 7);
    shape->AddWidget(child);
    const WidgetPtr loaded = RoundTrip(shape);
    auto* copy = dynamic_cast<tg::CShape*>(loaded.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ("CShape", copy->GetType());
    EXPECT_EQ(1, copy->GetShapeID());
    EXPECT_EQ(Sexy::Color(10, 200, 30, 250), copy->GetShapeColor());
    EXPECT_EQ(2.5f, copy->GetBonusScore());
    EXPECT_EQ(0.5f, copy->GetImage().GetAngle()) << "the image keeps its settings";
    EXPECT_TRUE(copy->GetImageHolder()) << "the picture is tinted again";
    EXPECT_EQ(3, copy->GetRect().mX);
    ASSERT_EQ(1u, copy->GetChildren().size());
    EXPECT_EQ(copy, copy->GetChildren().front()->GetParent());
    ExpectSameCourse(*shape, *loaded, 3);
}

TEST_F(ShapeArchiveTest, ASwitchShapeGoesOnSwitchingAsItWould) {
    auto shape = boost::make_shared<tg::CSwitchShape>(25, kGreen);
    shape->AddID(1);
    shape->AddID(2);
    shape->MoveTo(5, 5);
    for (int i = 0; i < 4; ++i)
        shape->Update(10);
    const WidgetPtr loaded = RoundTrip(shape);
    auto* copy = dynamic_cast<tg::CSwitchShape*>(loaded.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(shape->GetIDs(), copy->GetIDs());
    EXPECT_EQ(shape->GetIndex(), copy->GetIndex());
    EXPECT_EQ(shape->GetElapsed(), copy->GetElapsed());
    EXPECT_EQ(shape->GetShapeID(), copy->GetShapeID());
    ExpectSameCourse(*shape, *loaded, 12);

    shape->OnPickupShape();
    const WidgetPtr stopped = RoundTrip(shape);
    EXPECT_FALSE(dynamic_cast<tg::CSwitchShape&>(*stopped).IsSwitching());
}

TEST_F(ShapeArchiveTest, AFillShapeDrawsItsGemsWhateverGemsWereMadeBefore) {
    auto shape = boost::make_shared<tg::CFillShape>(30);
    shape->AddColor(kRed);
    shape->AddColor(kBlue);
    shape->MoveTo(10, 10);
    shape->Resize(20, 20);
    shape->Update(30);
    shape->OnPickupShape();
    const std::string bytes = widget_test::Save<kv::gui::CBaseWidget>(shape);

    // A new process whose first fill shape had another colour.
    tg::ResetFillShapeSettings();
    shape_test::ShapeWorld::SetFillArt("IMAGE_T_SCEPTER", "90", "IMAGE_T_GEM");
    tg::CFillShape first(10);
    first.AddColor(kGreen);
    ASSERT_EQ(1u, tg::CountGemImages());

    WidgetPtr loaded;
    tg::LoadCheckedArchive(bytes, [&](auto& ar) { ar >> loaded; });
    auto* copy = dynamic_cast<tg::CFillShape*>(loaded.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(3u, tg::CountGemImages());
    EXPECT_EQ(shape->GetColors(), copy->GetColors());
    EXPECT_EQ(1, copy->GetIndex());
    EXPECT_TRUE(copy->IsCarried());
    EXPECT_EQ(tg::CFillShape::kFillShapeId, copy->GetShapeID());
    EXPECT_NE(DrawnPixels(*copy, 48, 48), std::vector<uint32_t>(48 * 48, 0u));
    ExpectSameCourse(*shape, *loaded, 8);
}

// The bytes of a saved shape whose period is kMarkPeriod, with the index
// (the field just before the period) replaced.
const float kMarkPeriod = 1234.5f;

std::string WithIndex(const WidgetPtr& shape, int32_t index) {
    std::string bytes = widget_test::Save<kv::gui::CBaseWidget>(shape);
    std::string mark(sizeof(float), '\0');
    std::memcpy(&mark[0], &kMarkPeriod, sizeof(float));
    const size_t at = bytes.find(mark);
    EXPECT_NE(std::string::npos, at);
    EXPECT_EQ(std::string::npos, bytes.find(mark, at + 1));
    if (at != std::string::npos && at >= sizeof(int32_t))
        std::memcpy(&bytes[at - sizeof(int32_t)], &index, sizeof(int32_t));
    return bytes;
}

std::string LoadError(const std::string& bytes) {
    // The archive library does not free an object whose load throws; that
    // leak on a damaged save is the library's, not under test here.
    PYX_LSAN_DISABLE();
    std::string error = "loaded";
    try {
        WidgetPtr loaded;
        tg::LoadCheckedArchive(bytes, [&](auto& ar) { ar >> loaded; });
    } catch (const tg::CDamagedArchive& e) {
        error = e.what();
    }
    PYX_LSAN_ENABLE();
    return error;
}

TEST_F(ShapeArchiveTest, AnIndexOutsideItsListIsDamageNotARead) {
    auto switching = boost::make_shared<tg::CSwitchShape>(kMarkPeriod, kRed);
    switching->AddID(1);
    switching->AddID(2);
    auto fill = boost::make_shared<tg::CFillShape>(kMarkPeriod);
    fill->AddColor(kRed);
    fill->AddColor(kGreen);
    auto empty = boost::make_shared<tg::CSwitchShape>(kMarkPeriod, kRed);
    for (int32_t index : {2, 3, 127, -1, 0x7fffffff}) {
        EXPECT_EQ("damaged save: a switch shape's index is outside its id list",
                  LoadError(WithIndex(switching, index)))
            << index;
        EXPECT_EQ("damaged save: a fill shape's index is outside its colour list",
                  LoadError(WithIndex(fill, index)))
            << index;
        EXPECT_EQ("damaged save: a switch shape's index is outside its id list",
                  LoadError(WithIndex(empty, index)))
            << index;
    }
    EXPECT_EQ("loaded", LoadError(WithIndex(switching, 1)));
    EXPECT_EQ("loaded", LoadError(WithIndex(fill, 1)));
    EXPECT_EQ("loaded", LoadError(WithIndex(empty, 0)));
}

TEST_F(ShapeArchiveTest, AShapeParticleComesBackWithItsPictureRebuilt) {
    auto node = boost::make_shared<kv::graphics::CShapeParticleNode>(1, kRed);
    node->SetPosition(8, 9);
    node->AddAction(boost::make_shared<kv::graphics::CMaskMoveAction>(2));
    std::ostringstream out(std::ios::binary);
    {
        boost::archive::binary_oarchive oa(out, 0);
        const boost::shared_ptr<kv::graphics::CParticleNode> base = node;
        oa << base;
    }
    tg::PurgeShapes();
    boost::shared_ptr<kv::graphics::CParticleNode> loaded;
    tg::LoadCheckedArchive(out.str(), [&](auto& ar) { ar >> loaded; });
    auto* copy = dynamic_cast<kv::graphics::CShapeParticleNode*>(loaded.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(1, copy->GetShapeId());
    EXPECT_EQ(kRed, copy->GetShapeColor());
    ASSERT_TRUE(copy->GetOwnedImage());
    ASSERT_EQ(1u, copy->GetActions().size());
    auto* action = dynamic_cast<kv::graphics::CMaskMoveAction*>(copy->GetActions()[0].get());
    ASSERT_TRUE(action);
    EXPECT_EQ(2, action->GetShapeId());
    Sexy::MemoryImage before(16, 16), after(16, 16);
    {
        Sexy::Graphics g(&before);
        node->Draw(&g);
        Sexy::Graphics h(&after);
        loaded->Draw(&h);
    }
    EXPECT_EQ(std::vector<uint32_t>(before.GetBits(), before.GetBits() + 256),
              std::vector<uint32_t>(after.GetBits(), after.GetBits() + 256));
}

}  // namespace
