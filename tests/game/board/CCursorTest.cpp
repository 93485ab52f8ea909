#include "game/board/CCursor.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <limits>
#include <string>

#include "framework/gui/WidgetTestSupport.h"
#include "BoardTestSupport.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"

namespace {

using board_test::MakeShape;
using tg::CCursor;
using tg::CShapePtr;

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ClearMessageBoxLog();
        cursor = boost::make_shared<CCursor>(mTemplates.Get("<hand width='800' height='600'/>", "hand"));
    }
    static void Run(CCursor& c, int frames) {
        for (int i = 0; i < frames; ++i)
            c.UpdateF(10);
    }

    board_test::Templates mTemplates;
    boost::shared_ptr<CCursor> cursor;
};

TEST_F(CursorTest, APickedUpShapeIsAChildCentredOnThePointer) {
    EXPECT_FLOAT_EQ(cursor->GetRect().mWidth, 800);
    EXPECT_FALSE(cursor->GetShape());
    cursor->MouseMove(300, 200);
    const CShapePtr shape = MakeShape(50, 40);
    cursor->SetShape(shape);
    EXPECT_EQ(cursor->GetShape(), shape);
    EXPECT_EQ(shape->GetParent(), cursor.get());
    EXPECT_FLOAT_EQ(shape->GetRect().mX, 275);
    EXPECT_FLOAT_EQ(shape->GetRect().mY, 180);
    // Moves and drags keep it centred.
    cursor->MouseMove(10, 20);
    EXPECT_FLOAT_EQ(shape->GetRect().mX, -15);
    EXPECT_FLOAT_EQ(shape->GetRect().mY, 0);
    cursor->MouseDrag(400, 301);
    EXPECT_FLOAT_EQ(shape->GetRect().mX, 375);
    EXPECT_FLOAT_EQ(shape->GetRect().mY, 281);
    EXPECT_FLOAT_EQ(cursor->GetX(), 400);
    EXPECT_FLOAT_EQ(cursor->GetY(), 301);
    // An empty pointer on an empty cursor changes nothing.
    cursor->ClearShape();
    cursor->SetShape(CShapePtr());
    EXPECT_FALSE(cursor->GetShape());
}

TEST_F(CursorTest, ASecondShapeWithoutClearingLeavesABlankShape) {
    const CShapePtr first = MakeShape(50, 40), second = MakeShape(30, 30);
    cursor->SetShape(first);
    cursor->SetShape(second);
    ASSERT_TRUE(cursor->GetShape());
    EXPECT_EQ(cursor->GetShape()->GetShapeID(), -1);
    EXPECT_NE(cursor->GetShape(), first);
    EXPECT_NE(cursor->GetShape(), second);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(cursor->GetShape()->GetParent(), nullptr);  // not a child
    const CShapePtr blank = cursor->GetShape();
    cursor->SetShape(first);
    EXPECT_NE(cursor->GetShape(), blank);
    EXPECT_EQ(cursor->GetShape()->GetShapeID(), -1);
    cursor->ClearShape();
    EXPECT_FALSE(cursor->GetShape());
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

TEST_F(CursorTest, AShapeThatCannotBecomeAChildIsReportedAndNotCarried) {
    const CShapePtr shape = MakeShape(50, 40);
    const auto other = boost::make_shared<kv::gui::CWidgetComposition>("other", 1);
    other->AddWidget(shape);
    cursor->SetShape(shape);
    EXPECT_FALSE(cursor->GetShape());
    EXPECT_EQ(shape->GetParent(), other.get());
    const auto boxes = platform::GetMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Message");
    EXPECT_EQ(boxes[0].text.rfind("Error in SetShape: ", 0), 0u) << boxes[0].text;
    platform::ClearMessageBoxLog();
}

TEST_F(CursorTest, HideShapeFadesTheCarriedShapeLinearlyAndStops) {
    const CShapePtr shape = MakeShape(50, 40);
    cursor->SetShape(shape);
    cursor->HideShape(500);
    struct Step {
        int frames;
        int alpha;
    };
    const Step steps[] = {{1, 249}, {24, 127}, {24, 5}, {1, 0}};
    for (const Step& s : steps) {
        Run(*cursor, s.frames);
        EXPECT_EQ(shape->GetImage().GetColor(), Sexy::Color(255, 255, 255, s.alpha)) << s.frames;
    }
    EXPECT_FLOAT_EQ(cursor->GetFadeTime(), 0);
    EXPECT_EQ(cursor->GetShape(), shape);  // still carried, at alpha 0
    shape->GetImage().SetColor(Sexy::Color(255, 255, 255, 255));
    Run(*cursor, 5);
    EXPECT_EQ(shape->GetImage().GetColor().mAlpha, 255);  // the fade has stopped

    cursor->HideShape(0);
    Run(*cursor, 5);
    EXPECT_EQ(shape->GetImage().GetColor().mAlpha, 255);
}

TEST_F(CursorTest, AFadeOnAnEmptyCursorRunsOutAndClearingStopsIt) {
    cursor->HideShape(100);
    Run(*cursor, 3);
    EXPECT_FLOAT_EQ(cursor->GetFadeRemaining(), 70);
    cursor->ClearShape();  // empty: only stops the fade
    EXPECT_FLOAT_EQ(cursor->GetFadeTime(), 0);
    cursor->HideShape(100);
    Run(*cursor, 20);
    EXPECT_FLOAT_EQ(cursor->GetFadeTime(), 0);
    // A negative length runs out at once, at alpha 0.
    const CShapePtr shape = MakeShape(50, 40);
    cursor->SetShape(shape);
    cursor->HideShape(-50);
    Run(*cursor, 1);
    EXPECT_EQ(shape->GetImage().GetColor().mAlpha, 0);
    EXPECT_FLOAT_EQ(cursor->GetFadeTime(), 0);
    // So do an endless and a nan one, without an invalid alpha.
    for (float time : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        cursor->HideShape(time);
        Run(*cursor, 1);
        EXPECT_EQ(shape->GetImage().GetColor().mAlpha, 0) << time;
    }
    cursor->HideShape(std::numeric_limits<float>::quiet_NaN());
    Run(*cursor, 1);
    EXPECT_FLOAT_EQ(cursor->GetFadeTime(), 0);
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

TEST_F(CursorTest, ADisabledCursorDrawsNothing) {
    widget_test::CallLog log;
    cursor->AddWidget(widget_test::Probe("probe", 1, &log));
    Sexy::MemoryImage target(20, 20);
    Sexy::Graphics g(&target);
    cursor->Draw(&g);
    EXPECT_EQ(log.Joined(), "probe:Draw()");
    log.Clear();
    cursor->Disable(true);
    cursor->Draw(&g);
    EXPECT_EQ(log.Joined(), "");
}

TEST_F(CursorTest, ALoadedCursorCarriesTheSameShapeAndGoesOnFading) {
    const CShapePtr shape = MakeShape(50, 40);
    cursor->MouseMove(300, 200);
    cursor->SetShape(shape);
    cursor->HideShape(400);
    Run(*cursor, 7);
    const auto copy = board_test::RoundTrip(cursor);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->GetShape());
    EXPECT_EQ(copy->GetShape()->GetParent(), copy.get());
    ASSERT_EQ(copy->GetChildren().size(), 1u);
    EXPECT_EQ(copy->GetChildren().front(), copy->GetShape());
    EXPECT_FLOAT_EQ(copy->GetX(), 300);
    EXPECT_FLOAT_EQ(copy->GetY(), 200);
    EXPECT_FLOAT_EQ(copy->GetFadeRemaining(), 330);
    EXPECT_FLOAT_EQ(copy->GetFadeTime(), 400);
    for (int frame = 0; frame < 40; ++frame) {
        cursor->UpdateF(10);
        copy->UpdateF(10);
        ASSERT_EQ(copy->GetShape()->GetImage().GetColor(), shape->GetImage().GetColor()) << frame;
    }
    copy->MouseMove(100, 100);
    EXPECT_FLOAT_EQ(copy->GetShape()->GetRect().mX, 75);

    // An empty cursor loads empty.
    const auto empty = board_test::RoundTrip(boost::make_shared<CCursor>());
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->GetShape());
}

}  // namespace
