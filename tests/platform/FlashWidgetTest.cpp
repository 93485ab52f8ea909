#include "platform/FlashWidget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ScopedWorkingFolder.h"
#include "platform/Graphics.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class FlashWidgetTest : public testing::Test {
protected:
    void SetUp() override {
        mWork.Dir().Write("flash/.keep", "");
        Frame("flash/hint_01_0.png", kRed);
        Frame("flash/hint_01_1.png", kBlue);
    }
    void Frame(const std::string& path, uint32_t colour) {
        Sexy::MemoryImage img(4, 2);
        for (int i = 0; i < 8; ++i) img.GetBits()[i] = colour;
        ASSERT_TRUE(platform::WritePng(img, mWork.Dir() / path));
    }
    void Movie(const std::string& path, const std::string& text) { mWork.Dir().Write(path, text); }
    static std::string TwoFrames(const std::string& loop) {
        return "<movie width=\"240\" height=\"96\" frame_delay=\"100\" loop=\"" + loop +
               "\">\n"
               "  <frame image=\"flash\\hint_01_0.png\"/>\n"
               "  <frame image=\"flash\\hint_01_1.png\"/>\n"
               "  <var name=\"version\" value=\"1\"/>\n"
               "</movie>\n";
    }

    ScopedWorkingFolder mWork;
};

TEST_F(FlashWidgetTest, VariablesReadAsText) {
    Movie("flash/hint_01.movie", TwoFrames("1"));
    Sexy::FlashWidget w(0, nullptr);
    ASSERT_TRUE(w.StartAnimation("flash\\hint_01.swf"));
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {{"width", "240"}, {"height", "96"}, {"version", "1"}, {"unknown", ""}, {"", ""}, {"WIDTH", ""}};
    for (const Case& c : cases) EXPECT_EQ(w.GetVariable(c.name), c.value) << c.name;
    EXPECT_EQ(std::atoi(w.GetVariable("width").c_str()), 240);
    EXPECT_EQ(w.GetNumFrames(), 2);
}

TEST_F(FlashWidgetTest, MissingOrBrokenDescriptionsGiveFalseAndEmptyVariables) {
    struct Case {
        const char* what;
        const char* text;  // null: no file at all
    } cases[] = {
        {"missing", nullptr},
        {"not XML", "<movie width=\"240\" height=\"96\">"},
        {"wrong root", "<film width=\"240\" height=\"96\"/>"},
        {"no width", "<movie height=\"96\"/>"},
        {"bad number", "<movie width=\"24O\" height=\"96\"/>"},
        {"bad loop", "<movie width=\"240\" height=\"96\" loop=\"2\"/>"},
        {"zero delay", "<movie width=\"240\" height=\"96\" frame_delay=\"0\"/>"},
        {"unknown element", "<movie width=\"240\" height=\"96\"><sound/></movie>"},
        {"unknown attribute", "<movie width=\"240\" height=\"96\" colour=\"red\"/>"},
        {"missing frame", "<movie width=\"240\" height=\"96\"><frame image=\"flash\\none.png\"/></movie>"},
        {"frame not a picture", "<movie width=\"240\" height=\"96\"><frame image=\"flash\\hint_01.movie\"/></movie>"},
    };
    for (const Case& c : cases) {
        if (c.text) Movie("flash/hint_01.movie", c.text);
        Sexy::FlashWidget w(0, nullptr);
        // A movie played before must not leave its values behind.
        Movie("flash/good.movie", TwoFrames("1"));
        ASSERT_TRUE(w.StartAnimation("flash\\good.swf"));
        EXPECT_FALSE(w.StartAnimation("flash\\hint_01.swf")) << c.what;
        EXPECT_EQ(w.GetVariable("width"), "") << c.what;
        EXPECT_EQ(std::atoi(w.GetVariable("height").c_str()), 0) << c.what;
        EXPECT_EQ(w.GetVariable("version"), "") << c.what;
        EXPECT_EQ(w.GetNumFrames(), 0) << c.what;
        w.Resize(0, 0, 10, 10);
        Sexy::MemoryImage screen(20, 20);
        Sexy::Graphics g(&screen);
        w.Draw(&g);  // nothing to draw
        for (int i = 0; i < 400; ++i) ASSERT_EQ(screen.GetBits()[i], 0u) << c.what;
    }
}

TEST_F(FlashWidgetTest, FramesFollowTheClock) {
    struct Case {
        const char* loop;
        int updates;
        int frame;
    } cases[] = {
        {"1", 0, 0}, {"1", 9, 0}, {"1", 10, 1}, {"1", 19, 1}, {"1", 20, 0}, {"1", 35, 1},
        {"0", 10, 1}, {"0", 30, 1}, {"0", 1000, 1},
    };
    for (const Case& c : cases) {
        Movie("flash/hint_01.movie", TwoFrames(c.loop));
        Sexy::FlashWidget w(0, nullptr);
        ASSERT_TRUE(w.StartAnimation("flash\\hint_01.swf"));
        for (int i = 0; i < c.updates; ++i) w.Update();
        EXPECT_EQ(w.GetCurrentFrame(), c.frame) << "loop " << c.loop << ", " << c.updates << " updates";
        // Starting again restarts the clock.
        ASSERT_TRUE(w.StartAnimation("flash\\hint_01.swf"));
        EXPECT_EQ(w.GetCurrentFrame(), 0);
    }
}

TEST_F(FlashWidgetTest, DrawFillsExactlyTheWidget) {
    Movie("flash/hint_01.movie", TwoFrames("1"));
    Sexy::FlashWidget w(0, nullptr);
    ASSERT_TRUE(w.StartAnimation("flash\\hint_01.swf"));
    w.Resize(Sexy::Rect(0, 0, 120, 48));
    for (int i = 0; i < 10; ++i) w.Update();  // the blue frame

    struct Case {
        int tx, ty;
    } cases[] = {{0, 0}, {30, 20}};
    for (const Case& c : cases) {
        Sexy::MemoryImage screen(200, 100);
        Sexy::Graphics g(&screen);
        g.Translate(static_cast<float>(c.tx), static_cast<float>(c.ty));
        g.SetColorizeImages(true);  // the widget draws plainly whatever the context says
        g.SetColor(Sexy::Color(10, 10, 10, 10));
        g.SetDrawMode(Sexy::DRAWMODE_ADDITIVE);
        w.Draw(&g);
        int filled = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                const uint32_t p = screen.GetBits()[y * 200 + x];
                const bool inside = x >= c.tx && x < c.tx + 120 && y >= c.ty && y < c.ty + 48;
                ASSERT_EQ(p, inside ? kBlue : 0u) << x << "," << y;
                filled += p != 0;
            }
        EXPECT_EQ(filled, 120 * 48);
        EXPECT_EQ(g.GetDrawMode(), Sexy::DRAWMODE_ADDITIVE);  // the context's state is kept
        EXPECT_TRUE(g.GetColorizeImages());
    }
}

TEST(FlashWidgetNames, DescriptionSitsNextToTheMovie) {
    struct Case {
        const char* movie;
        const char* description;
    } cases[] = {
        {"flash\\hint_01.swf", "flash\\hint_01.movie"},
        {"flash/hint_01.swf", "flash/hint_01.movie"},
        {"intro", "intro.movie"},
        {"a.b.swf", "a.b.movie"},
        {"dir.v2\\intro", "dir.v2\\intro.movie"},
        {"", ".movie"},
    };
    for (const Case& c : cases) EXPECT_EQ(Sexy::FlashWidget::DescriptionPath(c.movie), c.description) << c.movie;
    Sexy::FlashWidget w(0, nullptr);
    EXPECT_EQ(w.GetId(), 0);
    EXPECT_EQ(w.GetListener(), nullptr);
    EXPECT_EQ(w.GetCurrentFrame(), -1);
}

}  // namespace
