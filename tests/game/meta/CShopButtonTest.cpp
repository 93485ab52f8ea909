/*
 * Checks the shop button as a template, the mouse, scripts and a save see it. The fixture builds
 * buttons from template attributes, then the tests feed events and 10-unit updates and read back
 * the state, the one state picture on show, the alpha of the upper front picture and rendered
 * pixels. State and shown picture are checked apart because a drag can change the picture while
 * the state stays. Time moves only through UpdateF, so fade values are exact and depend on how
 * many updates ran before. A second fixture reuses the first and drives the same button through
 * Lua.
 */
#include "game/meta/CShopButton.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "../board/BoardArchiveSupport.h"
#include "../board/StripeTestSupport.h"
#include "ShopTestSupport.h"
#include "framework/gui/CCursorManager.h"
#include "framework/lua/CLua.h"
#include "game/app/GameLuaApi.h"
#include "game/meta/GameWidgets.h"
#include "platform/MessageBox.h"
#include "support/LuaChunk.h"

namespace {

using shop_test::kFiveIds;
using shop_test::kStateColours;
using shop_test::ShownImage;
using stripe_test::At;
using stripe_test::Render;
using tg::CShopButton;

class ShopButtonTest : public ::testing::Test {
protected:
    // The message box log outlives a single test, so it is emptied on both sides; otherwise a box
    // from an earlier test would fail the checks that expect an empty log.
    void SetUp() override { platform::ClearMessageBoxLog(); }
    void TearDown() override { platform::ClearMessageBoxLog(); }

    // Each tick is 10 units of the same time that fade_time uses, so a fade_time of 100 takes ten
    // ticks from end to end.
    static void Run(CShopButton& b, int ticks) {
        for (int i = 0; i < ticks; ++i)
            b.UpdateF(10);
    }
    // Front picture 1 is the colour one, drawn over the grey picture 0. Its alpha alone decides
    // how much colour shows: 0 is all grey, 255 all colour.
    static int Alpha(const CShopButton& b) { return b.GetFrontImage(1)->GetImage().GetColor().mAlpha; }
    // A widget that waits for its removal is still in the child list, so it counts as a child only
    // while no removal is pending. Without that check, replaced parts would still look attached.
    static bool IsChild(const CShopButton& b, const kv::gui::CBaseWidget* w) {
        for (const auto& child : b.GetChildren())
            if (child.get() == w && !b.IsRemovalPending(w))
                return true;
        return false;
    }

    shop_test::ShopWorld world;
};

// One spelling of the image attribute and the parts it must give. ids and sources hold five
// entries each, one per state, and are indexed by the state number.
struct ImageForm {
    const char* name;
    const char* image;
    // Per state: the id the picture keeps and its source rectangle; then the
    // size of the button and of every state picture.
    std::vector<std::string> ids;
    // Source rectangles are x, y, width, height inside the picture. For a strip 50 wide a cell is
    // 50 / 5 = 10, so state 3 starts at x 30.
    std::vector<Sexy::TRect<int>> sources;
    float width, height;
};

// The button takes its size from the first state picture. The last form shows it: states 1 to 4
// have 20 x 10 sources, but the first id names nothing, so the button and all five pictures are 0
// x 0. The cell width is a whole-number division, which is why a picture under five pixels wide
// gives cells of width 0.
const ImageForm kForms[] = {
    {"five ids",
     kFiveIds,
     {"IMAGE_T_S0", "IMAGE_T_S1", "IMAGE_T_S2", "IMAGE_T_S3", "IMAGE_T_S4"},
     std::vector<Sexy::TRect<int>>(5, Sexy::TRect<int>(0, 0, 20, 10)),
     20,
     10},
    {"five ids, runs of blanks",
     "  IMAGE_T_S0  IMAGE_T_S1 IMAGE_T_S2   IMAGE_T_S3 IMAGE_T_S4 ",
     {"IMAGE_T_S0", "IMAGE_T_S1", "IMAGE_T_S2", "IMAGE_T_S3", "IMAGE_T_S4"},
     std::vector<Sexy::TRect<int>>(5, Sexy::TRect<int>(0, 0, 20, 10)),
     20,
     10},
    {"one picture of five cells",
     "IMAGE_T_STRIP",
     std::vector<std::string>(5, "IMAGE_T_STRIP"),
     {{0, 0, 10, 10}, {10, 0, 10, 10}, {20, 0, 10, 10}, {30, 0, 10, 10}, {40, 0, 10, 10}},
     10,
     10},
    // Under five pixels wide: empty cells, nothing drawn.
    {"a picture too narrow for five cells", "IMAGE_T_NARROW", std::vector<std::string>(5, "IMAGE_T_NARROW"),
     std::vector<Sexy::TRect<int>>(5, Sexy::TRect<int>(0, 0, 0, 10)), 0, 10},
    // Four ids are one id with blanks, which names nothing.
    {"four ids", "IMAGE_T_S0 IMAGE_T_S1 IMAGE_T_S2 IMAGE_T_S3",
     std::vector<std::string>(5, "IMAGE_T_S0 IMAGE_T_S1 IMAGE_T_S2 IMAGE_T_S3"),
     std::vector<Sexy::TRect<int>>(5, Sexy::TRect<int>(0, 0, 0, 0)), 0, 0},
    {"five ids, one naming nothing",
     "IMAGE_T_NOBODY IMAGE_T_S1 IMAGE_T_S2 IMAGE_T_S3 IMAGE_T_S4",
     {"IMAGE_T_NOBODY", "IMAGE_T_S1", "IMAGE_T_S2", "IMAGE_T_S3", "IMAGE_T_S4"},
     {{0, 0, 0, 0}, {0, 0, 20, 10}, {0, 0, 20, 10}, {0, 0, 20, 10}, {0, 0, 20, 10}},
     0,
     0},
};

TEST_F(ShopButtonTest, TheImageGivesFiveStatePicturesAndANewButtonShowsTheFirst) {
    for (const ImageForm& form : kForms) {
        SCOPED_TRACE(form.name);
        const auto button = world.Make(std::string("image='") + form.image + "'");
        EXPECT_EQ(button->GetState(), CShopButton::normal);
        EXPECT_EQ(ShownImage(*button), 0);
        EXPECT_EQ(button->GetRect(), Sexy::FRect(0, 0, form.width, form.height));
        for (int i = 0; i < CShopButton::kStateCount; ++i) {
            const auto image = button->GetStateImage(i);
            ASSERT_TRUE(image) << i;
            // Being stored in the button is not enough: a state picture must also be a child.
            EXPECT_TRUE(IsChild(*button, image.get())) << i;
            EXPECT_EQ(image->GetImage().GetImageId(), form.ids[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(image->GetImage().GetSourceRect(), form.sources[static_cast<size_t>(i)]) << i;
            EXPECT_TRUE(image->GetImage().GetFlags() & kv::gui::CImage::box_image) << i;
            EXPECT_EQ(image->GetRect(), Sexy::FRect(0, 0, form.width, form.height)) << i;
        }
        // The front pictures take the button's rectangle and start blank.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(button->GetFrontImage(i));
            EXPECT_EQ(button->GetFrontImage(i)->GetRect(), Sexy::FRect(0, 0, form.width, form.height));
        }
        EXPECT_EQ(Alpha(*button), 0);
        // Each state shows its own cell; drawing never fails.
        for (int i = 0; i < CShopButton::kStateCount; ++i) {
            // The first round sets the state the button is already in, so it relies on picture 0
            // being on show from the start.
            button->SetState(i);
            EXPECT_EQ(ShownImage(*button), i);
            const auto out = Render(*button, 20, 10);
            // Both widths count. In the last form the sources of states 1 to 4 are 20 wide, yet
            // the button is 0 wide, so nothing may reach the pixel and it keeps the empty value 0.
            const bool drawn = form.sources[static_cast<size_t>(i)].mWidth > 0 && form.width > 0;
            EXPECT_EQ(At(*out, 5, 5), drawn ? kStateColours[i] : 0u) << i;
        }
        // An index outside the five states or the two front pictures gives an empty pointer, so
        // callers can test the result instead of checking the range first.
        EXPECT_FALSE(button->GetStateImage(5));
        EXPECT_FALSE(button->GetStateImage(-1));
        EXPECT_FALSE(button->GetFrontImage(2));
    }
    // An id that names nothing is accepted quietly: no form in the table may raise a message box.
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

// Hiding turns off the current state's own picture, so ShownImage finds none and returns -1.
// Showing again must bring back just that one; turning on all five would leave the wrong picture
// on top.
TEST_F(ShopButtonTest, AButtonHiddenAndShownAgainShowsItsStatesPictureOnly) {
    const auto button = world.Make("image='" + std::string(kForms[0].image) + "'");
    for (const int state : {CShopButton::normal, CShopButton::disabled, CShopButton::bought}) {
        SCOPED_TRACE(state);
        button->SetState(state);
        button->Hide(true);
        EXPECT_EQ(ShownImage(*button), -1);
        EXPECT_FALSE(button->GetStateImage(state)->IsVisible());
        button->Hide(false);
        EXPECT_EQ(ShownImage(*button), state);
        EXPECT_EQ(At(*Render(*button, 20, 10), 5, 5), kStateColours[state]);
    }
}

TEST_F(ShopButtonTest, TheFrontRectangleFadeTimeAndALaterWidthOfTheTemplate) {
    const auto placed =
        world.Make(std::string("image='") + kFiveIds + "' front_image_rect='2 3 8 6' fade_time='250'");
    EXPECT_EQ(placed->GetFrontImage(0)->GetRect(), Sexy::FRect(2, 3, 8, 6));
    EXPECT_EQ(placed->GetFrontImage(1)->GetRect(), Sexy::FRect(2, 3, 8, 6));
    // White with alpha 0 keeps the picture's own colours: the fade changes only the fourth number.
    EXPECT_EQ(placed->GetFrontImage(1)->GetImage().GetColor(), Sexy::Color(255, 255, 255, 0));
    EXPECT_FLOAT_EQ(placed->GetFadeTime(), 250);
    // A width read with the base attributes resizes the state pictures, not
    // the front, which took the size the pictures gave.
    const auto wide = world.Make(std::string("image='") + kFiveIds + "' width='30' x='7' y='4'");
    // Only the width is given, so the height stays at the 10 that the pictures set.
    EXPECT_EQ(wide->GetRect(), Sexy::FRect(7, 4, 30, 10));
    for (int i = 0; i < CShopButton::kStateCount; ++i)
        EXPECT_EQ(wide->GetStateImage(i)->GetRect(), Sexy::FRect(0, 0, 30, 10)) << i;
    EXPECT_EQ(wide->GetFrontImage(0)->GetRect(), Sexy::FRect(0, 0, 20, 10));
    EXPECT_FLOAT_EQ(wide->GetFadeTime(), 0);
    // Resize moves the state pictures along, never the front.
    wide->Resize(12, 8);
    EXPECT_EQ(wide->GetStateImage(3)->GetRect(), Sexy::FRect(0, 0, 12, 8));
    EXPECT_EQ(wide->GetFrontImage(1)->GetRect(), Sexy::FRect(0, 0, 20, 10));
    // Applied again: new parts replace the old ones, still state 0.
    wide->SetState(CShopButton::bought);
    // These pointers keep the replaced parts alive. Their addresses therefore can't be reused by
    // the new parts, which would make the IsChild checks below give a false answer.
    const auto oldFront = wide->GetFrontImage(0);
    const auto oldState = wide->GetStateImage(0);
    wide->LoadTemplate(*world.Templates().Get(std::string("<c image='IMAGE_T_STRIP'/>"), "c"));
    // Loading again also resets the state: the button was bought before it and is back to normal
    // after it.
    EXPECT_EQ(wide->GetState(), CShopButton::normal);
    EXPECT_EQ(ShownImage(*wide), 0);
    EXPECT_FALSE(IsChild(*wide, oldFront.get()));
    EXPECT_FALSE(IsChild(*wide, oldState.get()));
    EXPECT_TRUE(IsChild(*wide, wide->GetStateImage(0).get()));
    EXPECT_EQ(wide->GetStateImage(0)->GetImage().GetImageId(), "IMAGE_T_STRIP");
}

// A button built from a null template has the state none and no pictures. Its methods must cope
// with the empty pointers, and Buy still changes the state although there is nothing to show.
TEST_F(ShopButtonTest, ANullTemplateLeavesAButtonWithoutParts) {
    CShopButton button(nullptr);
    EXPECT_EQ(button.GetState(), CShopButton::none);
    EXPECT_FALSE(button.GetStateImage(0));
    // Nothing to show or fade, and nothing breaks.
    button.SetFrontImage("IMAGE_T_FRONT");
    button.Buy(true);
    button.UpdateF(10);
    button.MouseMove(0, 0);
    EXPECT_FALSE(button.MouseDown(0, 0, 0, 0));
    EXPECT_EQ(button.GetState(), CShopButton::bought);
}

// One mouse event, what the parent hears, and the state and picture after.
struct Step {
    // D and B ignore the coordinates, so their rows hold 0, 0.
    char event;  // m move, d drag, p press, r release, B Buy(true), D DisableButton(true)
    int x, y;
    // The actions of this step alone, in the order the parent hears them, separated by blanks. An
    // empty string means that the parent must hear nothing.
    const char* actions;
    // State and picture are separate columns because they can differ: a press followed by a drag
    // to x 120 keeps state 2 (down) but shows picture 1, and a drag back inside shows picture 2
    // again.
    int state;
    int shown;
};

struct MouseCase {
    const char* name;
    std::vector<Step> steps;
};

// The button sits at (100, 50), 20 x 10, in its parent.
const MouseCase kMouseCases[] = {
    {"press and release inside after entering",
     {{'m', 105, 55, "over@shop", 1, 1},
      {'m', 106, 55, "", 1, 1},
      {'p', 105, 55, "down@shop", 2, 2},
      {'r', 105, 55, "pressed@shop", 1, 1}}},
    {"press and release without a move first",
     {{'p', 119, 59, "over@shop down@shop", 2, 2}, {'r', 119, 59, "pressed@shop", 1, 1}}},
    {"release outside",
     {{'p', 100, 50, "over@shop down@shop", 2, 2},
      {'d', 120, 50, "", 2, 1},
      {'d', 101, 51, "", 2, 2},
      {'r', 99, 50, "", 0, 0},
      {'m', 101, 51, "over@shop", 1, 1}}},
    {"leaving and entering again",
     {{'m', 101, 51, "over@shop", 1, 1},
      {'m', 100, 60, "", 0, 0},
      {'p', 100, 60, "", 0, 0},
      {'r', 101, 51, "over@shop", 1, 1},
      {'m', 101, 51, "", 1, 1}}},
    {"a drag that did not start on the button shows the first picture",
     // The release sets the state it is already in, which changes nothing:
     // the first picture stays until the pointer leaves.
     {{'m', 101, 51, "over@shop", 1, 1},
      {'d', 101, 51, "", 1, 0},
      {'r', 101, 51, "over@shop", 1, 0},
      {'m', 0, 0, "", 0, 0},
      {'m', 101, 51, "over@shop", 1, 1}}},
    {"bought",
     {{'m', 101, 51, "over@shop", 1, 1},
      {'B', 0, 0, "", 4, 4},
      {'m', 102, 51, "", 4, 4},
      {'p', 102, 51, "disabled@shop", 4, 4},
      {'d', 130, 51, "", 4, 4},
      {'r', 102, 51, "", 4, 4},
      {'p', 10, 10, "", 4, 4}}},
    {"disabled",
     {{'D', 0, 0, "", 3, 3},
      {'m', 102, 51, "", 3, 3},
      {'p', 102, 51, "disabled@shop", 3, 3},
      {'r', 102, 51, "", 3, 3},
      {'p', 99, 49, "", 3, 3}}},
};

// Coordinates are the parent's, and the right and bottom edges are outside: (119, 59) hits the
// button, (120, 50) and (100, 60) miss it. A press reports over first if the pointer had not
// entered yet. A release reports pressed only if the press began on the button and the pointer is
// inside; a release at (99, 50) ends in state 0 without a report.
TEST_F(ShopButtonTest, TheMouseDrivesTheStatesAndTheActions) {
    for (const MouseCase& c : kMouseCases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new parent and button, so no hover or press carries over to the next
        // one.
        auto parent = boost::make_shared<shop_test::CRecorder>();
        const auto button = world.Make(std::string("id='shop' x='100' y='50' image='") + kFiveIds + "'");
        parent->AddWidget(button);
        int n = 0;
        for (const Step& s : c.steps) {
            switch (s.event) {
                case 'm': button->MouseMove(s.x, s.y); break;
                case 'd': button->MouseDrag(s.x, s.y); break;
                // The third argument runs through 0, 1 and 2 with the step number; the outcome
                // must not depend on it. MouseDown returns false even when the press hits the
                // button.
                case 'p': EXPECT_FALSE(button->MouseDown(s.x, s.y, n % 3, 0)); break;
                case 'r': button->MouseUp(s.x, s.y, 0); break;
                case 'B': button->Buy(true); break;
                case 'D': button->DisableButton(true); break;
            }
            // Take must hand over just what arrived since the last call, or the actions of earlier
            // steps would show up again here.
            EXPECT_EQ(parent->Take(), s.actions) << "step " << n;
            EXPECT_EQ(button->GetState(), s.state) << "step " << n;
            EXPECT_EQ(ShownImage(*button), s.shown) << "step " << n;
            ++n;
        }
        // Back to normal either way.
        button->Buy(false);
        // Buy(false) leads to normal from whatever state the steps ended in, disabled included.
        EXPECT_EQ(button->GetState(), CShopButton::normal);
        button->DisableButton(true);
        button->DisableButton(false);
        EXPECT_EQ(ShownImage(*button), 0);
    }
}

// The actions go to the parent, so a button without one must run through press and release with
// nobody to tell. The release inside still ends in over, as it does with a parent.
TEST_F(ShopButtonTest, WithoutAParentNothingIsReportedAndHoverAsksForTheHand) {
    const auto button = world.Make(std::string("image='") + kFiveIds + "'");
    button->MouseDown(1, 1, 0, 0);
    button->MouseUp(1, 1, 0);
    EXPECT_EQ(button->GetState(), CShopButton::over);
    EXPECT_TRUE(button->IsHover());
    // The request needs a bound application; the draw only makes it.
    const auto out = Render(*button, 20, 10);
    EXPECT_EQ(At(*out, 1, 1), kStateColours[1]);
    button->MouseMove(50, 50);
    EXPECT_FALSE(button->IsHover());
}

TEST_F(ShopButtonTest, SettingTheCurrentStateChangesNothingAfterADrag) {
    auto parent = boost::make_shared<shop_test::CRecorder>();
    const auto button = world.Make(std::string("image='") + kFiveIds + "'");
    parent->AddWidget(button);
    button->MouseDown(1, 1, 0, 0);
    // x 40 is beyond the width of 20: the picture changes to 1 while the state stays down.
    button->MouseDrag(40, 1);
    EXPECT_EQ(ShownImage(*button), 1);
    // The state is already down, so the call returns without touching the pictures. If it
    // refreshed them, picture 2 would come back here.
    button->SetState(CShopButton::down);
    EXPECT_EQ(ShownImage(*button), 1);
    EXPECT_EQ(button->GetState(), CShopButton::down);
    // No number outside the states is taken.
    button->SetState(5);
    button->SetState(-1);
    EXPECT_EQ(button->GetState(), CShopButton::down);
    EXPECT_EQ(ShownImage(*button), 1);
    button->SetState(CShopButton::normal);
    EXPECT_EQ(ShownImage(*button), 0);
}

// The grey picture is the colour one made grey, pixel by pixel.
void ExpectGreyOf(const Sexy::MemoryImage& colour, const Sexy::MemoryImage& grey) {
    // The sizes are compared first because the loop reads both pictures at the same coordinates. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(colour.GetWidth(), grey.GetWidth());
    ASSERT_EQ(colour.GetHeight(), grey.GetHeight());
    for (int y = 0; y < colour.GetHeight(); ++y)
        for (int x = 0; x < colour.GetWidth(); ++x) {
            const uint32_t c = At(colour, x, y);
            // The mean is rounded down and the alpha is kept. For 0xFF306090 the channels are 48,
            // 96 and 144, their sum 288 gives 96, and the grey pixel is 0xFF606060.
            const uint32_t mean = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
            ASSERT_EQ(At(grey, x, y), (c & 0xFF000000u) | (mean << 16) | (mean << 8) | mean) << x << ',' << y;
        }
}

// The render of the button is that picture wherever the front covers it.
void ExpectShows(CShopButton& button, const Sexy::MemoryImage& front) {
    // Compares the whole 20 x 10 area, so it fits only a button of that size whose front covers it
    // fully, and only at alpha 0 or 255; between them the two fronts mix.
    const auto out = Render(button, 20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(At(*out, x, y), At(front, x, y)) << x << ',' << y;
}

TEST_F(ShopButtonTest, BuyingShowsTheColourFrontAndItFadesBackToGrey) {
    const auto button = world.Make(std::string("image='") + kFiveIds + "' fade_time='100'");
    button->SetFrontImage("IMAGE_T_FRONT");
    EXPECT_EQ(button->GetFrontImageId(), "IMAGE_T_FRONT");
    const auto& colour = button->GetColourFront();
    const auto& grey = button->GetGreyFront();
    ASSERT_TRUE(colour && grey);
    ASSERT_EQ(colour->GetWidth(), 20);
    ASSERT_EQ(colour->GetHeight(), 10);
    // The picture stretched: its four colours, opaque, in four blocks.
    EXPECT_EQ(At(*colour, 0, 0), 0xFF306090u);
    EXPECT_EQ(At(*colour, 19, 0), 0xFF2040F0u);
    EXPECT_EQ(At(*colour, 0, 9), 0xFF306090u);
    ExpectGreyOf(*colour, *grey);
    EXPECT_EQ(button->GetFrontImage(0)->GetImage().GetImage(), grey.get());
    EXPECT_EQ(button->GetFrontImage(1)->GetImage().GetImage(), colour.get());
    ExpectShows(*button, *grey);

    // Buying does not fade in: one update puts the fade at its full 100, not at 10.
    button->Buy(true);
    button->UpdateF(10);
    EXPECT_EQ(ShownImage(*button), 4);
    EXPECT_FLOAT_EQ(button->GetFade(), 100);
    EXPECT_EQ(Alpha(*button), 255);
    ExpectShows(*button, *colour);

    button->Buy(false);
    EXPECT_EQ(ShownImage(*button), 0);
    struct Fade {
        int ticks;
        int alpha;
    };
    // Alpha is 255 * fade / fade time, cut to a whole number. From 100, one tick leaves 90 and
    // 229.5 becomes 229; four more leave 50 and 127, four more 10 and 25, then 0. The last row
    // checks that the fade stops at 0.
    const Fade back[] = {{1, 229}, {4, 127}, {4, 25}, {1, 0}, {3, 0}};
    for (const Fade& f : back) {
        Run(*button, f.ticks);
        EXPECT_EQ(Alpha(*button), f.alpha) << button->GetFade();
    }
    ExpectShows(*button, *grey);
    // The pointer over it fades the colour in, and it stays full.
    button->MouseMove(3, 3);
    // The same steps upwards: 10 gives 25, 50 gives 127, 100 gives 255. Two further ticks must not
    // push it past the full value.
    const Fade in[] = {{1, 25}, {4, 127}, {5, 255}, {2, 255}};
    for (const Fade& f : in) {
        Run(*button, f.ticks);
        EXPECT_EQ(Alpha(*button), f.alpha) << button->GetFade();
    }
    ExpectShows(*button, *colour);
    // Disabled: grey at once, whatever the pointer did.
    button->DisableButton(true);
    button->UpdateF(10);
    EXPECT_EQ(Alpha(*button), 0);
    ExpectShows(*button, *grey);
}

TEST_F(ShopButtonTest, WithoutAFadeTimeTheColourComesAndGoesAtOnce) {
    struct Case {
        const char* fadeTime;  // the attribute, "" for none
        char setup;            // h hover, B bought, D disabled while hovering, - nothing
        int alpha;
    };
    // Zero, negative and NaN times must all act as no fade, with no division giving a stray alpha.
    // An infinite time is different: a hover of 10 units out of infinity is a share of 0, so the
    // colour never appears, while a bought button is at 255 without any steps.
    const Case cases[] = {
        {"", '-', 0},    {"", 'h', 255},    {"", 'B', 255},  {"", 'D', 0},      {"0", 'h', 255},
        {"0", 'B', 255}, {"-50", 'h', 255}, {"-50", '-', 0}, {"nan", 'h', 255}, {"nan", 'B', 255},
        {"nan", '-', 0}, {"inf", 'B', 255}, {"inf", 'h', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fadeTime) + " " + c.setup);
        std::string attributes = std::string("image='") + kFiveIds + "'";
        // An empty entry leaves the attribute out altogether, so it checks the default and not an
        // empty value.
        if (*c.fadeTime)
            attributes += std::string(" fade_time='") + c.fadeTime + "'";
        const auto button = world.Make(attributes);
        button->SetFrontImage("IMAGE_T_FRONT");
        // The pointer enters before the button is disabled, so the D case proves that disabled
        // wins over hover.
        if (c.setup == 'h' || c.setup == 'D')
            button->MouseMove(1, 1);
        if (c.setup == 'B')
            button->Buy(true);
        if (c.setup == 'D')
            button->DisableButton(true);
        // The first update must already give the final alpha, and the next two must not move it.
        for (int i = 0; i < 3; ++i) {
            button->UpdateF(10);
            EXPECT_EQ(Alpha(*button), c.alpha) << i;
        }
    }
}

TEST_F(ShopButtonTest, AFrontImageNamingNothingLeavesTheFrontBlank) {
    const auto button = world.Make(std::string("image='") + kFiveIds + "'");
    // A real picture goes in first, so the loop also proves that its pixels are cleared when the
    // next id names nothing.
    button->SetFrontImage("IMAGE_T_FRONT");
    for (const char* id : {"IMAGE_T_NOBODY", ""}) {
        SCOPED_TRACE(id);
        button->SetFrontImage(id);
        EXPECT_EQ(button->GetFrontImageId(), id);
        ASSERT_TRUE(button->GetColourFront());
        EXPECT_EQ(button->GetColourFront()->GetWidth(), 20);
        for (int i = 0; i < 20 * 10; ++i) {
            // A zero pixel has alpha 0 as well, so the blank front is transparent and lets the
            // state picture through. The pictures themselves still exist at the full 20 x 10.
            ASSERT_EQ(button->GetColourFront()->GetBits()[i], 0u);
            ASSERT_EQ(button->GetGreyFront()->GetBits()[i], 0u);
        }
        // Only the state picture shows.
        const auto out = Render(*button, 20, 10);
        EXPECT_EQ(At(*out, 4, 4), kStateColours[0]);
    }
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

// Saves in the middle of a press and a fade, when state, shown picture, hover and fade all differ
// from a new button's. The parent is saved rather than the button, so the parent links can be
// checked too.
TEST_F(ShopButtonTest, ALoadedButtonGoesOnExactlyAsTheSavedOne) {
    auto parent = boost::make_shared<kv::gui::CWidgetComposition>("parent", 1);
    const auto button =
        world.Make(std::string("id='shop' image='IMAGE_T_STRIP' front_image_rect='1 2 6 4' "
                               "fade_time='100'"));
    parent->AddWidget(button);
    button->SetFrontImage("IMAGE_T_FRONT");
    button->MouseDown(3, 3, 0, 0);
    button->MouseDrag(30, 3);  // picture 1 shown, state still down
    button->MouseMove(3, 3);
    Run(*button, 3);

    const auto root = board_test::Load(board_test::Save(parent));
    ASSERT_TRUE(root);
    auto loadedParent = boost::dynamic_pointer_cast<kv::gui::CWidgetComposition>(root);
    ASSERT_TRUE(loadedParent);
    const auto loaded = boost::dynamic_pointer_cast<CShopButton>(loadedParent->GetWidget("shop"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetParent(), loadedParent.get());
    EXPECT_EQ(loaded->GetState(), button->GetState());
    EXPECT_EQ(loaded->IsHover(), button->IsHover());
    // Three ticks of 10 with the pointer over the button.
    EXPECT_FLOAT_EQ(loaded->GetFade(), 30);
    EXPECT_FLOAT_EQ(loaded->GetFadeTime(), 100);
    EXPECT_EQ(loaded->GetFrontImageId(), "IMAGE_T_FRONT");
    EXPECT_EQ(loaded->GetRect(), button->GetRect());
    EXPECT_EQ(ShownImage(*loaded), ShownImage(*button));
    for (int i = 0; i < CShopButton::kStateCount; ++i) {
        ASSERT_TRUE(loaded->GetStateImage(i));
        EXPECT_EQ(loaded->GetStateImage(i)->GetParent(), loaded.get()) << i;
        EXPECT_EQ(loaded->GetStateImage(i)->GetImage().GetSourceRect(),
                  button->GetStateImage(i)->GetImage().GetSourceRect());
        // The picture itself must be found again after loading, not just its id and source
        // rectangle.
        EXPECT_TRUE(loaded->GetStateImage(i)->GetImage().GetImage()) << i;
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(loaded->GetFrontImage(i));
        EXPECT_EQ(loaded->GetFrontImage(i)->GetParent(), loaded.get());
        EXPECT_EQ(loaded->GetFrontImage(i)->GetRect(), Sexy::FRect(1, 2, 6, 4));
    }
    // The front pictures were made again, pixel for pixel.
    ASSERT_TRUE(loaded->GetColourFront());
    // The front pictures have the size of front_image_rect, 6 x 4, not that of the 10 x 10 button.
    for (int i = 0; i < 6 * 4; ++i) {
        ASSERT_EQ(loaded->GetColourFront()->GetBits()[i], button->GetColourFront()->GetBits()[i]);
        ASSERT_EQ(loaded->GetGreyFront()->GetBits()[i], button->GetGreyFront()->GetBits()[i]);
    }
    // Both go on alike: the fade, the pointer, the release, the renders.
    for (int tick = 0; tick < 10; ++tick) {
        button->UpdateF(10);
        loaded->UpdateF(10);
        ASSERT_EQ(Alpha(*loaded), Alpha(*button)) << tick;
    }
    button->MouseUp(3, 3, 0);
    loaded->MouseUp(3, 3, 0);
    EXPECT_EQ(loaded->GetState(), button->GetState());
    // The 12 x 12 canvas is larger than the button, so drawing beyond its edges would show as
    // well.
    const auto a = Render(*button, 12, 12), b = Render(*loaded, 12, 12);
    for (int i = 0; i < 12 * 12; ++i)
        ASSERT_EQ(a->GetBits()[i], b->GetBits()[i]) << i;
}

// Loading must reject a state number outside the known ones, since it would otherwise reach the
// code that picks a picture by state.
TEST_F(ShopButtonTest, AStateNoButtonCanBeInIsADamagedSave) {
    const auto button = world.Make(std::string("image='") + kFiveIds + "'");
    button->Buy(true);
    std::string bytes = board_test::Save(button);
    // The state is the 4-byte field just before hover (1 byte), fade, fade
    // time and the front id (empty: an 8-byte length).
    const size_t state = bytes.size() - (8 + 4 + 4 + 1 + 4);
    // Guards the offset: if the saved layout changes, the test stops here instead of damaging some
    // other field. The low byte comes first, so it holds the whole value 4.
    ASSERT_EQ(bytes[state], 4);
    // The untouched bytes must load, so the exception below can only come from the one changed
    // byte.
    EXPECT_EQ(boost::dynamic_pointer_cast<CShopButton>(board_test::Load(bytes))->GetState(), 4);
    bytes[state] = 9;
    EXPECT_THROW(board_test::Load(bytes), tg::CDamagedArchive);
}

TEST_F(ShopButtonTest, TheKeywordBuildsAShopButtonFromItsChildTemplate) {
    // The creators are registered before the screen is loaded, so that the SHOP_BUTTON element can
    // be turned into a button.
    tg::RegisterGameWidgetCreators();
    kv::gui::CWidgetComposition screen("screen", 1);
    screen.LoadTemplate(*world.Templates().Get(
        std::string("<screen><SHOP_BUTTON id='item' image='") + kFiveIds + "' fade_time='40'/></screen>",
        "screen"));
    const auto button = boost::dynamic_pointer_cast<CShopButton>(screen.GetWidget("item"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetTypeId(), "CShopButton");
    EXPECT_FLOAT_EQ(button->GetFadeTime(), 40);
    EXPECT_EQ(ShownImage(*button), 0);
}

// Adds a Lua state to the button fixture. Its SetUp hides the base one and has to call it, and its
// Run takes a chunk of Lua and hides the base Run that ticks a button.
class ShopButtonLuaTest : public ShopButtonTest {
protected:
    void SetUp() override {
        ShopButtonTest::SetUp();
        // The bindings come before the globals: luabind can pass a widget to Lua only once its
        // class is registered.
        tg::RegisterLuaBindings(mLua);
        L = mLua.GetState();
        button = world.Make(std::string("image='") + kFiveIds + "'");
        // Scripts get the button as a plain base widget, so they have to go through
        // ConvertToCShopButton to reach its methods.
        luabind::globals(L)["button_widget"] = static_cast<kv::gui::CBaseWidget*>(button.get());
        luabind::globals(L)["other_widget"] = static_cast<kv::gui::CBaseWidget*>(other.get());
    }
    // Returns the error text, which is empty when the chunk ran without an error.
    std::string Run(const std::string& chunk) { return testing_support::RunChunk(L, chunk); }

    // Declared before the widgets, so it is destroyed after them.
    kv::lua::CLua mLua{"shop lua test", false};
    lua_State* L = nullptr;
    boost::shared_ptr<CShopButton> button;
    boost::shared_ptr<kv::gui::CWidgetComposition> other =
        boost::make_shared<kv::gui::CWidgetComposition>("o", 1);
};

TEST_F(ShopButtonLuaTest, ScriptsCastTheButtonAndBuyDisableAndDressIt) {
    // b is a Lua global, so the later chunks in this test use the same converted button.
    // Converting a widget of another class gives nil instead of an error.
    ASSERT_EQ(Run("b = ConvertToCShopButton(button_widget)\n"
                  "none = tostring(ConvertToCShopButton(other_widget) == nil)\n"
                  "b:SetFrontImage('IMAGE_T_FRONT')\n"
                  "b:Buy(true)\n"),
              "");
    EXPECT_EQ(testing_support::GlobalText(L, "none"), "true");
    EXPECT_EQ(button->GetState(), CShopButton::bought);
    EXPECT_EQ(button->GetFrontImageId(), "IMAGE_T_FRONT");
    // Disabling works straight from bought; the button need not go back to normal first.
    ASSERT_EQ(Run("b:DisableButton(true)"), "");
    EXPECT_EQ(button->GetState(), CShopButton::disabled);
    ASSERT_EQ(Run("b:DisableButton(false) b:Buy(false)"), "");
    EXPECT_EQ(button->GetState(), CShopButton::normal);
    // No constructor: buttons come from templates.
    EXPECT_NE(Run("x = CShopButton()"), "");
    // A button that is gone is a Lua error, not a crash.
    button.reset();
    // b still refers to the button but does not keep it alive, so the call must notice that the
    // button is gone.
    EXPECT_NE(Run("b:Buy(true)"), "");
}

}  // namespace
