/*
 * Pins when a movie widget takes its movie's size, how it draws and steps the movie, and what an
 * archive brings back. A widget owns a rectangle and a flash object; the tests change the first
 * through PlayFlash, Resize, a template or an archive and check that the second covers the same
 * area, counted from (0, 0). The movie name is read from both the widget and the flash object, as
 * the two are kept separately.
 */
#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <sstream>
#include <string>

#include "ControlsTestSupport.h"
#include "FlashTestSupport.h"
#include "framework/gui/CFlashHintWidget.h"
#include "framework/gui/CFlashWidget.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "platform/FlashWidget.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"

using namespace kv::gui;

namespace {

using Root = boost::shared_ptr<CWidgetComposition>;

// Writes and reads the tree through a shared pointer, so a derived widget comes back as its own
// type. The output archive ends with the inner block, before the stream's text is taken.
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

class FlashWidgetTest : public controls_test::ControlsTest {
protected:
    flash_test::Movies movies;
};

TEST_F(FlashWidgetTest, BuiltFromArgumentsItKeepsItsSizeThoughTheMovieLoads) {
    CFlashWidget w(movies.Movie("hint"), "movie", 2);
    EXPECT_EQ("movie", w.GetId());
    EXPECT_EQ(2, w.GetLayer());
    // The movie is already loaded, as its two frames show below, yet the constructor leaves the
    // size at zero; it takes PlayFlash with resize, or a Resize, to make the widget cover an area.
    EXPECT_EQ(Rect(0, 0, 0, 0), w.GetRect());
    EXPECT_EQ(movies.Movie("hint"), w.GetMovie());
    EXPECT_EQ(movies.Movie("hint"), w.GetFlash().GetMovie());
    EXPECT_EQ(2, w.GetFlash().GetNumFrames());
    EXPECT_EQ(0, w.GetFlash().GetId());
    EXPECT_EQ(nullptr, w.GetFlash().GetListener());
    EXPECT_EQ("CFlashWidget", w.GetTypeId());
}

TEST_F(FlashWidgetTest, PlayFlashTakesTheMoviesSizeOnlyWhenAskedTo) {
    struct Case {
        const char* movie;
        bool resize;
        Sexy::FRect size;
    } cases[] = {
        {"hint", true, Rect(5, 6, 240, 96)},
        {"empty", true, Rect(5, 6, 0, 50)},
        {"missing", true, Rect(5, 6, 0, 0)},  // no description: every variable reads ""
        {"hint", false, Rect(5, 6, 10, 20)},
    };
    for (const Case& c : cases) {
        CFlashWidget w("", "movie", 1);
        w.MoveTo(5, 6);
        w.Resize(10, 20);
        w.PlayFlash(movies.Movie(c.movie), c.resize);
        EXPECT_EQ(c.size, w.GetRect()) << c.movie << " " << c.resize;
        EXPECT_EQ(movies.Movie(c.movie), w.GetMovie());
        // The flash rectangle stays at (0, 0) even though the widget was moved to (5, 6): only the
        // size is handed on, cut to whole pixels.
        EXPECT_EQ(Sexy::Rect(0, 0, static_cast<int>(c.size.mWidth), static_cast<int>(c.size.mHeight)),
                  w.GetFlash().GetRect())
            << "the movie is shown over the widget's own rectangle";
    }
}

TEST_F(FlashWidgetTest, TemplateSizeWinsOverTheMovies) {
    const std::string hint = movies.Movie("hint");
    // Width and height are settled one by one: with only width 100 given, the height still comes
    // from the movie, so the result is 100 x 96.
    struct Case {
        std::string attributes;
        std::string movie;
        Sexy::FRect rect;
    } cases[] = {
        {"flash=\"" + hint + "\"", hint, Rect(0, 0, 240, 96)},
        {"flash=\"" + hint + "\" width=\"100\" height=\"40\" x=\"3\"", hint, Rect(3, 0, 100, 40)},
        {"flash=\"" + hint + "\" width=\"100\"", hint, Rect(0, 0, 100, 96)},
        {"width=\"100\" height=\"7\" id=\"plain\"", "", Rect(0, 0, 100, 7)},
    };
    for (const Case& c : cases) {
        const CLoader::CTemplate* t = Template("<flash_widget " + c.attributes + "/>", "flash_widget");
        ASSERT_TRUE(t);
        CFlashWidget w(t);
        EXPECT_EQ(c.rect, w.GetRect()) << c.attributes;
        EXPECT_EQ(c.movie, w.GetMovie()) << c.attributes;
        EXPECT_EQ(Sexy::Rect(0, 0, static_cast<int>(c.rect.mWidth), static_cast<int>(c.rect.mHeight)),
                  w.GetFlash().GetRect());
    }
    CFlashWidget none(nullptr);
    EXPECT_EQ(Rect(0, 0, 0, 0), none.GetRect());
    EXPECT_EQ("", none.GetMovie());
}

TEST_F(FlashWidgetTest, TheKeywordsMakeBothWidgets) {
    const CLoader::CTemplate* t = Template("<flash_widget id=\"f\" flash=\"" + movies.Movie("hint") +
                                               "\"/><flash_hint_widget id=\"h\"/>",
                                           "flash_widget");
    ASSERT_TRUE(t);
    auto flash = boost::dynamic_pointer_cast<CFlashWidget>(CWidgetCreatorRegistry::Instance().Create(t));
    ASSERT_TRUE(flash);
    EXPECT_EQ("f", flash->GetId());
    EXPECT_EQ(Rect(0, 0, 240, 96), flash->GetRect());
    // The second element is fetched from the loader that the Template call above has filled, so
    // the two steps cannot be swapped.
    auto hint = boost::dynamic_pointer_cast<CFlashHintWidget>(
        CWidgetCreatorRegistry::Instance().Create(mLoader.GetTemplate("flash_hint_widget")));
    ASSERT_TRUE(hint);
    EXPECT_EQ("h", hint->GetId());
}

TEST_F(FlashWidgetTest, TheMovieStepsPerUpdateAndDrawsInsideTheWidget) {
    CFlashWidget w(movies.Movie("hint"), "movie", 1);
    w.MoveTo(3, 2);
    w.Resize(8, 4);
    Sexy::MemoryImage target(20, 10);
    const auto draw = [&] {
        // Cleared first, or the previous frame's pixels would stay and could hide a draw that
        // covers too little.
        target.Clear();
        Sexy::Graphics g(&target);
        w.Draw(&g);
        EXPECT_EQ(0, g.GetTransX()) << "the drawing state comes back";
        EXPECT_EQ(0, g.GetTransY());
    };
    const auto expectFrame = [&](uint32_t colour) {
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                // The widget is 8 x 4 at (3, 2), so it covers x 3 to 10 and y 2 to 5; a pixel
                // outside must stay 0, although the movie itself is far larger. A failing
                // ASSERT_EQ leaves only this lambda, which must return void for it.
                const bool inside = x >= 3 && x < 11 && y >= 2 && y < 6;
                ASSERT_EQ(inside ? colour : 0u, gui_test::Pixel(target, x, y)) << x << "," << y;
            }
    };
    draw();
    expectFrame(flash_test::kFrameColours[0]);
    // The elapsed time is not passed on: each update is one 10 ms step.
    for (int i = 0; i < 9; ++i)
        w.Update(1000.0f);
    // Nine steps make 90 ms, still the first frame, though 1000 was passed each time. The tenth
    // step reaches 100 ms and turns the frame, though 0 is passed.
    EXPECT_EQ(0, w.GetFlash().GetCurrentFrame());
    w.Update(0.0f);
    EXPECT_EQ(1, w.GetFlash().GetCurrentFrame());
    draw();
    expectFrame(flash_test::kFrameColours[1]);
}

TEST_F(FlashWidgetTest, ALoadedWidgetKeepsItsSavedSizeAndPlaysAgain) {
    Root root = boost::make_shared<CWidgetComposition>("root", 1);
    auto w = boost::make_shared<CFlashWidget>(movies.Movie("hint"), "movie", 2);
    w->PlayFlash(movies.Movie("hint"), true);
    // Half the movie's 240 x 96, so a load that took the size from the movie again would be
    // noticed.
    w->Resize(120, 48);
    w->MoveTo(7, 9);
    for (int i = 0; i < 10; ++i)
        w->Update(10);
    // Confirms that the movie has left frame 0 before saving; otherwise the check for a restart
    // after loading would prove nothing.
    ASSERT_EQ(1, w->GetFlash().GetCurrentFrame());
    root->AddWidget(w);

    const Root loaded = RoundTrip(root);
    ASSERT_TRUE(loaded);
    auto l = boost::dynamic_pointer_cast<CFlashWidget>(loaded->GetWidget("movie"));
    ASSERT_TRUE(l);
    EXPECT_EQ(Rect(7, 9, 120, 48), l->GetRect()) << "the saved size, not the movie's";
    EXPECT_EQ(Sexy::Rect(0, 0, 120, 48), l->GetFlash().GetRect());
    EXPECT_EQ(movies.Movie("hint"), l->GetMovie());
    EXPECT_EQ(movies.Movie("hint"), l->GetFlash().GetMovie());
    EXPECT_EQ(2, l->GetFlash().GetNumFrames());
    EXPECT_EQ(0, l->GetFlash().GetCurrentFrame()) << "played again from the start";
    EXPECT_EQ(loaded.get(), l->GetParent());
    EXPECT_EQ(2, l->GetLayer());
}

}  // namespace
