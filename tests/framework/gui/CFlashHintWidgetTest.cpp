/*
 * Pins how a hint bubble takes its size from its movie and insets, picks a side of the point it is
 * aimed at, shows one of its two arrows, moves its template's children and comes back from an
 * archive. The tests build a hint with MakeHint or HintTemplate, cause a layout through SetInsets,
 * PlayFlash or PointHintTo, and then read rectangles. The hint's rectangle is in its parent's
 * coordinates, those of its parts are in the hint's. The expected numbers are sums of the movie,
 * arrow, inset and offset sizes given at the fixture.
 */
#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <algorithm>
#include <sstream>
#include <string>

#include "ControlsTestSupport.h"
#include "FlashTestSupport.h"
#include "WidgetTestSupport.h"
#include "framework/gui/CFlashHintWidget.h"
#include "platform/FlashWidget.h"

using namespace kv::gui;

namespace {

using Root = boost::shared_ptr<CWidgetComposition>;

// Saves the tree through its root pointer and loads it into new objects that can be compared with
// the originals. The inner block destroys the output archive before out.str() is read, so the text
// taken is complete.
Root RoundTrip(const Root& root) {
    std::ostringstream out(std::ios::binary);
    {
        boost::archive::binary_oarchive oa(out, 0);
        oa << root;
    }
    std::istringstream in(out.str(), std::ios::binary);
    boost::archive::binary_iarchive ia(in, 0);
    Root loaded;
    ia >> loaded;
    return loaded;
}

Sexy::FRect Rect(float x, float y, float w, float h) { return Sexy::FRect(x, y, w, h); }

// Reads the flag that a layout leaves on the arrow's picture: the tests expect it set when the
// bubble lies right of the point and clear when it lies left.
bool Mirrored(const boost::shared_ptr<CImageWidget>& arrow) {
    return (arrow->GetImage().GetFlags() & CImage::mirrored) != 0;
}

bool IsChild(const CWidgetComposition& parent, const CBaseWidget* widget) {
    const auto& children = parent.GetChildren();
    return std::any_of(children.begin(), children.end(),
                       [&](const CWidgetComposition::WidgetPtr& c) { return c.get() == widget; });
}

// Background "WIDE" (60 x 30), up arrow "PIC" (30 x 10), down arrow "BOX"
// (40 x 20); the movie is 240 x 96.
class FlashHintWidgetTest : public controls_test::ControlsTest {
protected:
    boost::shared_ptr<CFlashHintWidget> MakeHint(const std::string& movie) {
        return boost::make_shared<CFlashHintWidget>(CImage("WIDE"), CImage("PIC"), CImage("BOX"), movie, nullptr,
                                                    "hint", 3);
    }

    // A template hint with one child of its own, "pic", at (-10, 3).
    const CLoader::CTemplate* HintTemplate(const std::string& movie) {
        // The four insets differ, so a mixed-up side changes the sums: 1 + 3 goes to the width, 2
        // + 4 to the height. The point is far enough out for the bubble to fit left of it and
        // above it.
        return Template("<flash_hint_widget id=\"hint\" back=\"WIDE\" up_arrow=\"PIC\" down_arrow=\"BOX\" "
                        "insets=\"1 2 3 4\" arrow_offset=\"5\" point_to=\"300 400\" flash=\"" +
                            movie +
                            "\">\n"
                            "  <image_widget id=\"pic\" image=\"PIC\" x=\"-10\" y=\"3\"/>\n"
                            "</flash_hint_widget>",
                        "flash_hint_widget");
    }

    flash_test::Movies movies;
};

TEST_F(FlashHintWidgetTest, BuiltFromArgumentsItFitsTheMovie) {
    auto hint = MakeHint(movies.Movie("hint"));
    EXPECT_EQ("CFlashHintWidget", hint->GetTypeId());
    EXPECT_EQ("hint", hint->GetId());
    EXPECT_EQ(3, hint->GetLayer());
    ASSERT_TRUE(hint->GetFlash() && hint->GetUpArrow() && hint->GetDownArrow());
    EXPECT_EQ(4u, hint->GetChildren().size()) << "background, both arrows and the movie";
    for (const CBaseWidget* part : {static_cast<const CBaseWidget*>(hint->GetFlash().get()),
                                    static_cast<const CBaseWidget*>(hint->GetUpArrow().get()),
                                    static_cast<const CBaseWidget*>(hint->GetDownArrow().get()),
                                    static_cast<const CBaseWidget*>(hint->GetBackground().get())})
        EXPECT_TRUE(IsChild(*hint, part));
    EXPECT_EQ(Rect(0, 0, 240, 96), hint->GetFlash()->GetRect());
    EXPECT_EQ(movies.Movie("hint"), hint->GetFlash()->GetMovie());
    EXPECT_EQ(Rect(0, 0, 240, 96), hint->GetBackground()->GetRect());
    // Point (0, 0) on no parent: no room on the left, none above.
    EXPECT_EQ(Rect(0, 10, 240, 96), hint->GetRect());
    // The bubble starts 10 below the point, which is the up arrow's height, and the arrow sits at
    // -10 inside it, so its top edge meets the point: 10 - 10 = 0. The hidden down arrow is still
    // placed, at the bottom edge.
    EXPECT_EQ(Rect(0, -10, 30, 10), hint->GetUpArrow()->GetRect());
    EXPECT_EQ(Rect(0, 96, 40, 20), hint->GetDownArrow()->GetRect());
    EXPECT_TRUE(hint->GetUpArrow()->IsVisible());
    EXPECT_FALSE(hint->GetDownArrow()->IsVisible());
    EXPECT_TRUE(Mirrored(hint->GetUpArrow()));
    EXPECT_TRUE(Mirrored(hint->GetDownArrow()));
}

TEST_F(FlashHintWidgetTest, InsetsFrameTheMovie) {
    auto hint = MakeHint(movies.Movie("hint"));
    hint->SetInsets(CInsets<int>(1, 2, 3, 4));
    EXPECT_EQ(CInsets<int>(1, 2, 3, 4), hint->GetInsets());
    // Insets count as left, top, right, bottom: the movie moves to (1, 2) and the hint measures
    // 240 + 1 + 3 = 244 by 96 + 2 + 4 = 102.
    EXPECT_EQ(Rect(1, 2, 240, 96), hint->GetFlash()->GetRect());
    EXPECT_EQ(244, hint->GetRect().mWidth);
    EXPECT_EQ(102, hint->GetRect().mHeight);
    EXPECT_EQ(Rect(0, 0, 244, 102), hint->GetBackground()->GetRect());
    // A new movie sizes the bubble again. This one is 0 wide and 50 high, so 1 + 3 = 4 and 50 + 2
    // + 4 = 56 remain.
    hint->PlayFlash(movies.Movie("empty"));
    EXPECT_EQ(4, hint->GetRect().mWidth);
    EXPECT_EQ(56, hint->GetRect().mHeight);
}

TEST_F(FlashHintWidgetTest, TheBubbleGoesLeftOfThePointWhenThereIsRoom) {
    // W = 240, up arrow 30 wide, down arrow 40 wide; y far down: above.
    struct Case {
        // Room is judged with the parent's position added to the point: 100 + 140 = 240 just holds
        // the bubble, 100 + 139 does not.
        float parentX, pointX;
        bool left;
    } cases[] = {
        {0, 240, true}, {0, 239, false}, {100, 140, true}, {100, 139, false}, {0, 600, true},
    };
    for (const Case& c : cases) {
        auto parent = widget_test::Composition("parent", 1);
        parent->MoveTo(c.parentX, 0);
        auto hint = MakeHint(movies.Movie("hint"));
        parent->AddWidget(hint);
        hint->PointHintTo(c.pointX, 500);
        const std::string where = std::to_string(c.parentX) + " " + std::to_string(c.pointX);
        EXPECT_EQ(Sexy::SexyVector2(c.pointX, 500), hint->GetPoint());
        // The result stays in the parent's coordinates, so parent 100 and point 140 give 140 - 240
        // = -100. On the left side each arrow ends at the bubble's right edge: 240 - 30 = 210 and
        // 240 - 40 = 200.
        EXPECT_EQ(c.left ? c.pointX - 240 : c.pointX, hint->GetRect().mX) << where;
        EXPECT_EQ(c.left ? 210 : 0, hint->GetUpArrow()->GetRect().mX) << where;
        EXPECT_EQ(c.left ? 200 : 0, hint->GetDownArrow()->GetRect().mX) << where;
        EXPECT_EQ(!c.left, Mirrored(hint->GetUpArrow())) << where;
        EXPECT_EQ(!c.left, Mirrored(hint->GetDownArrow())) << where;
    }
}

TEST_F(FlashHintWidgetTest, TheBubbleGoesAboveThePointWhenThereIsRoom) {
    // H = 96, down arrow 20 high, up arrow 10 high, arrow offset 5: above
    // from y = 116 on.
    struct Case {
        // The side is chosen by parentY + pointY against 96 + 20, without the arrow offset: 50 +
        // 66 goes above, 50 + 65 below. The offset does enter windowY: 116 - 91 - 20 + 5 = 10
        // above, with 91 = 96 - 5, and 115 + 10 - 5 = 120 below.
        float parentY, pointY;
        bool above;
        float windowY;
    } cases[] = {
        {0, 116, true, 116 - 91 - 20 + 5},
        {0, 115, false, 115 + 5},
        {50, 66, true, 66 - 91 - 20 + 5},
        {50, 65, false, 65 + 5},
    };
    for (const Case& c : cases) {
        auto parent = widget_test::Composition("parent", 1);
        parent->MoveTo(0, c.parentY);
        auto hint = MakeHint(movies.Movie("hint"));
        parent->AddWidget(hint);
        hint->SetArrowOffset(5);
        EXPECT_EQ(5, hint->GetArrowOffset());
        hint->PointHintTo(10, c.pointY);
        const std::string where = std::to_string(c.parentY) + " " + std::to_string(c.pointY);
        EXPECT_EQ(c.above, hint->GetDownArrow()->IsVisible()) << where;
        EXPECT_EQ(!c.above, hint->GetUpArrow()->IsVisible()) << where;
        EXPECT_EQ(c.windowY, hint->GetRect().mY) << where;
        EXPECT_EQ(-5, hint->GetUpArrow()->GetRect().mY);
        EXPECT_EQ(91, hint->GetDownArrow()->GetRect().mY);
    }
}

TEST_F(FlashHintWidgetTest, TemplateChildrenSitBelowTheMiddleOfTheMovie) {
    const CLoader::CTemplate* t = HintTemplate(movies.Movie("hint"));
    ASSERT_TRUE(t);
    CFlashHintWidget hint(t);
    EXPECT_EQ("hint", hint.GetId());
    EXPECT_EQ(movies.Movie("hint"), hint.GetFlash()->GetMovie());
    EXPECT_EQ(CInsets<int>(1, 2, 3, 4), hint.GetInsets());
    EXPECT_EQ(5, hint.GetArrowOffset());
    EXPECT_EQ(Sexy::SexyVector2(300, 400), hint.GetPoint());
    EXPECT_EQ(244, hint.GetRect().mWidth);
    EXPECT_EQ(102, hint.GetRect().mHeight);
    EXPECT_EQ(Rect(1, 2, 240, 96), hint.GetFlash()->GetRect());
    EXPECT_EQ("PIC", hint.GetUpArrow()->GetImage().GetImageId());
    EXPECT_EQ(30, hint.GetUpArrow()->GetRect().mWidth);
    EXPECT_EQ(10, hint.GetUpArrow()->GetRect().mHeight);
    EXPECT_EQ(40, hint.GetDownArrow()->GetRect().mWidth);
    EXPECT_EQ(20, hint.GetDownArrow()->GetRect().mHeight);
    EXPECT_EQ(5u, hint.GetChildren().size()) << "background, the template's child, arrows, movie";
    // (300, 400) from no parent: room left and above.
    EXPECT_EQ(Rect(300 - 244, 400 - 97 - 20 + 5, 244, 102), hint.GetRect());

    const boost::shared_ptr<CBaseWidget> pic = hint.GetWidget("pic");
    ASSERT_TRUE(pic);
    // The child's own position is counted from half the movie's width and its full height, plus
    // the insets: -10 + 120 + 1 = 111 and 3 + 96 + 2 = 101.
    EXPECT_EQ(-10 + 120 + 1, pic->GetRect().mX);
    EXPECT_EQ(3 + 2 + 96, pic->GetRect().mY);
    // Each layout shifts the template's children again.
    hint.SetInsets(CInsets<int>(1, 2, 3, 4));
    hint.SetInsets(CInsets<int>(1, 2, 3, 4));
    // The shift of (121, 98) is added to the current position, not to the one in the template. The
    // constructor and two SetInsets calls make three shifts, to 353 and 297, although the insets
    // stayed equal.
    EXPECT_EQ(-10 + 3 * 121, pic->GetRect().mX);
    EXPECT_EQ(3 + 3 * 98, pic->GetRect().mY);
    EXPECT_EQ(Rect(0, 0, 244, 102), hint.GetBackground()->GetRect()) << "the background is put back";
}

TEST_F(FlashHintWidgetTest, AMovieWithoutWidthOrHeightMovesNoChild) {
    struct Case {
        const char* movie;
        // Of "missing" only the insets remain, 1 + 3 by 2 + 4. The height of 50 in "empty" still
        // counts in the hint's 56, but with no width the child is shifted in neither direction.
        float width, height;
    } cases[] = {{"missing", 4, 6}, {"empty", 4, 56}};
    for (const Case& c : cases) {
        const CLoader::CTemplate* t = HintTemplate(movies.Movie(c.movie));
        ASSERT_TRUE(t);
        CFlashHintWidget hint(t);
        hint.SetInsets(CInsets<int>(1, 2, 3, 4));
        const boost::shared_ptr<CBaseWidget> pic = hint.GetWidget("pic");
        ASSERT_TRUE(pic);
        EXPECT_EQ(-10, pic->GetRect().mX) << c.movie;
        EXPECT_EQ(3, pic->GetRect().mY) << c.movie;
        EXPECT_EQ(c.width, hint.GetRect().mWidth) << c.movie;
        EXPECT_EQ(c.height, hint.GetRect().mHeight) << c.movie;
    }
}

TEST_F(FlashHintWidgetTest, ANullTemplateGivesAnEmptyHint) {
    CFlashHintWidget hint(nullptr);
    ASSERT_TRUE(hint.GetFlash() && hint.GetUpArrow() && hint.GetDownArrow());
    EXPECT_EQ("", hint.GetFlash()->GetMovie());
    hint.SetInsets(CInsets<int>(2, 2, 2, 2));
    EXPECT_EQ(4, hint.GetRect().mWidth);
}

TEST_F(FlashHintWidgetTest, ALoadedHintComesBackWithEveryField) {
    Root root = boost::make_shared<CWidgetComposition>("root", 1);
    root->MoveTo(20, 0);
    auto hint = boost::make_shared<CFlashHintWidget>(HintTemplate(movies.Movie("hint")));
    root->AddWidget(hint);
    hint->SetActionHandler("on_hint", "pic", "pressed");
    // With the root at x 20 the bubble fits neither left, as 20 + 100 is below 244, nor above, as
    // 50 is below 102 + 20. The saved state therefore has the up arrow showing and both arrows
    // mirrored.
    hint->PointHintTo(100, 50);

    const Root loaded = RoundTrip(root);
    ASSERT_TRUE(loaded);
    auto l = boost::dynamic_pointer_cast<CFlashHintWidget>(loaded->GetWidget("hint"));
    ASSERT_TRUE(l);
    EXPECT_EQ(hint->GetRect(), l->GetRect());
    EXPECT_EQ(hint->GetInsets(), l->GetInsets());
    EXPECT_EQ(hint->GetPoint(), l->GetPoint());
    EXPECT_EQ(5, l->GetArrowOffset());
    EXPECT_EQ(1u, l->GetActionHandlers().count("pressed"));
    ASSERT_TRUE(l->GetFlash() && l->GetUpArrow() && l->GetDownArrow());
    EXPECT_EQ(hint->GetChildren().size(), l->GetChildren().size()) << "each part is written once";
    EXPECT_TRUE(IsChild(*l, l->GetFlash().get()));
    EXPECT_TRUE(IsChild(*l, l->GetUpArrow().get()));
    EXPECT_TRUE(IsChild(*l, l->GetDownArrow().get()));
    // The parent link must lead to the loaded hint, not to the original, which is still alive
    // here.
    EXPECT_EQ(l.get(), l->GetFlash()->GetParent());
    EXPECT_EQ(Rect(1, 2, 240, 96), l->GetFlash()->GetRect());
    EXPECT_EQ(movies.Movie("hint"), l->GetFlash()->GetFlash().GetMovie());
    for (auto [a, b] : {std::make_pair(hint->GetUpArrow(), l->GetUpArrow()),
                        std::make_pair(hint->GetDownArrow(), l->GetDownArrow())}) {
        EXPECT_EQ(a->GetRect(), b->GetRect());
        EXPECT_EQ(a->IsVisible(), b->IsVisible());
        EXPECT_EQ(Mirrored(a), Mirrored(b));
        EXPECT_EQ(a->GetImage().GetImageId(), b->GetImage().GetImageId());
    }
    // The child would give away a layout during loading, since that would shift it by another
    // (121, 98).
    EXPECT_EQ(hint->GetWidget("pic")->GetRect(), l->GetWidget("pic")->GetRect()) << "nothing is laid out again";
}

}  // namespace
