// The particle action that flies a shape to the amulet bar: the curve's end
// follows the fill level of the current place, in screen coordinates.
#include "game/meta/CShapeAmuletMoveAction.h"

#include <gtest/gtest.h>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <sstream>
#include <string>

#include "AmuletPlaceTestSupport.h"
#include "framework/graphics/CMoveActions.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/app/ArchiveChecks.h"

using kv::graphics::CParticleAction;
using kv::graphics::CParticleNode;
using kv::graphics::CShapeAmuletMoveAction;
using Sexy::SexyVector2;

namespace {

const SexyVector2 kP0(0, 0), kP1(40, 10), kP2(80, 200), kP3(300, 999);

class ShapeAmuletMoveTest : public ::testing::Test {
protected:
    // The place at (10, 20) inside a screen at (100, 50): its bar, 8 high at
    // y 3, is at 73..81 on the screen.
    boost::shared_ptr<tg::CAmuletPlace> PlaceOnScreen() {
        auto place = mWorld.Make();
        mScreen->MoveTo(100, 50);
        mScreen->AddWidget(place);
        place->SetAmulet(amulet_test::Ankh());
        return place;
    }
    static boost::shared_ptr<CShapeAmuletMoveAction> Action() {
        auto action = boost::make_shared<CShapeAmuletMoveAction>(kP0, kP1, kP2, kP3);
        action->StartActionTime(0);
        action->EndActionTime(1000);
        return action;
    }

    amulet_test::AmuletWorld mWorld;
    boost::shared_ptr<kv::gui::CWidgetComposition> mScreen =
        boost::make_shared<kv::gui::CWidgetComposition>("screen", 0);
    boost::shared_ptr<CParticleNode> mNode = boost::make_shared<CParticleNode>();
};

TEST_F(ShapeAmuletMoveTest, WithoutACurrentPlaceTheNodeStaysButTheClockRuns) {
    ASSERT_EQ(nullptr, tg::CAmuletPlace::GetCurrent());
    mNode->SetPosition(5, 6);
    const auto action = Action();
    action->Do(mNode.get(), 400);
    EXPECT_EQ(5, mNode->GetPosition().x);
    EXPECT_EQ(6, mNode->GetPosition().y);
    EXPECT_FLOAT_EQ(400, action->GetTime());
    // A place that is gone is no target either.
    mWorld.Make().reset();
    action->Do(mNode.get(), 100);
    EXPECT_EQ(5, mNode->GetPosition().x);
    action->Do(nullptr, 10);
}

TEST_F(ShapeAmuletMoveTest, TheCurveEndsAtTheTopOfTheFillingOnTheScreen) {
    struct Case {
        float score;
        float endY;  // 50 + 20 + the bar rectangle's y
    } const cases[] = {{0, 81}, {50, 77}, {100, 73}, {250, 73}};
    const auto place = PlaceOnScreen();
    float shown = 0;
    for (const Case& c : cases) {
        place->AddScore(c.score - shown);
        shown = c.score;
        amulet_test::Tick(*place, 200);
        const auto action = Action();
        action->Do(mNode.get(), 1000);
        EXPECT_FLOAT_EQ(300, mNode->GetPosition().x) << c.score << ": the end's x stays";
        EXPECT_FLOAT_EQ(c.endY, mNode->GetPosition().y) << c.score;
    }
    // On the way, the same curve as the plain Bezier move towards that end.
    const auto action = Action();
    action->Do(mNode.get(), 250);
    const SexyVector2 want =
        kv::graphics::CBezierMoveAction::Evaluate(kP0, kP1, kP2, SexyVector2(300, 73), 0.25f);
    EXPECT_FLOAT_EQ(want.x, mNode->GetPosition().x);
    EXPECT_FLOAT_EQ(want.y, mNode->GetPosition().y);
    // The end moves as the bar fills during the flight.
    place->ClearScore(true);
    action->Do(mNode.get(), 750);
    EXPECT_FLOAT_EQ(81, mNode->GetPosition().y);
}

TEST_F(ShapeAmuletMoveTest, TheActionComesBackFromASaveWithItsPointsAndClock) {
    const auto action = Action();
    action->Do(mNode.get(), 300);
    std::ostringstream out(std::ios::binary);
    {
        boost::archive::binary_oarchive oa(out, 0);
        const boost::shared_ptr<CParticleAction> base = action;
        oa << base;
    }
    EXPECT_NE(std::string::npos, out.str().find("kv::graphics::CShapeAmuletMoveAction"));
    boost::shared_ptr<CParticleAction> loaded;
    tg::LoadCheckedArchive(out.str(), [&](auto& ia) { ia >> loaded; });
    const auto copy = boost::dynamic_pointer_cast<CShapeAmuletMoveAction>(loaded);
    ASSERT_TRUE(copy);
    EXPECT_EQ(kP0.x, copy->GetP0().x);
    EXPECT_EQ(kP1.y, copy->GetP1().y);
    EXPECT_EQ(kP2.x, copy->GetP2().x);
    EXPECT_EQ(kP3.y, copy->GetP3().y);
    EXPECT_EQ(CParticleAction::window, copy->GetMode());
    EXPECT_FLOAT_EQ(300, copy->GetTime());
    EXPECT_FLOAT_EQ(1000, copy->GetEnd());
}

}  // namespace
