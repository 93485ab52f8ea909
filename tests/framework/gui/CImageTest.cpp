/*
 * Pins the image value type: how it takes its size and source from a picture, counts plays and
 * frames, chooses a framework draw call and is archived by id. The drawing tests paint one Canvas
 * through CImage and another directly through Graphics, then compare both the logged calls and the
 * pixels. Pictures made by the test helpers are held only by raw pointer inside a CImage, so they
 * are created first and outlive it. Tests that use an id need a Resources object alive, and the
 * logic error test needs none.
 */
#include "framework/gui/CImage.h"

#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GuiTestResources.h"
#include "platform/Graphics.h"
#include "platform/GraphicsRecorder.h"
#include "platform/Random.h"
#include "platform/Transform2D.h"

namespace {

using gui_test::MakeGradient;
using gui_test::MakeStrip;
using gui_test::Pixel;
using gui_test::SetAnimation;
using kv::gui::CImage;
using kv::gui::CIntVector;
using Sexy::AnimInfo;

// Every draw call as text, with the colour state it was made in.
class CallLog : public Sexy::GraphicsRecorder {
public:
    // Kept in the order of the calls; two logs are equal only if kind, numbers, order and colour
    // state agree.
    std::vector<std::string> calls;

    // The image pointer is left out of the text, so the log alone cannot tell two pictures apart;
    // the pixel comparison has to do that.
    void DrawImage(const Sexy::Graphics& g, Sexy::Image*, float x, float y, const Sexy::Rect& src) override {
        Add(g, "plain " + Num(x) + "," + Num(y) + " src " + R(src));
    }
    void DrawImageStretched(const Sexy::Graphics& g, Sexy::Image*, const Sexy::Rect& dest,
                            const Sexy::Rect& src, bool mirror) override {
        Add(g, std::string(mirror ? "mirror " : "stretch ") + R(dest) + " src " + R(src));
    }
    void DrawImageBox(const Sexy::Graphics& g, Sexy::Image*, const Sexy::Rect& dest, const Sexy::Rect& src) override {
        Add(g, "box " + R(dest) + " src " + R(src));
    }
    void DrawImageRotated(const Sexy::Graphics& g, Sexy::Image*, float x, float y, double angle, float cx,
                          float cy, const Sexy::Rect& src) override {
        Add(g, "rotated " + Num(x) + "," + Num(y) + " a " + Num(angle) + " about " + Num(cx) + "," + Num(cy) +
                   " src " + R(src));
    }
    // Writes the two upper rows of the matrix, which hold the rotation, scale and translation that
    // the tests build.
    void DrawImageTransform(const Sexy::Graphics& g, Sexy::Image*, const Sexy::Transform2D& t,
                            const Sexy::Rect& src, float x, float y) override {
        Add(g, "transform [" + Num(t.m00) + " " + Num(t.m01) + " " + Num(t.m02) + "; " + Num(t.m10) + " " +
                   Num(t.m11) + " " + Num(t.m12) + "] src " + R(src) + " at " + Num(x) + "," + Num(y));
    }

private:
    // Rounds to three decimals, so that float and double versions of one value read the same:
    // 0.3f, which is about 0.30000001 as a double, becomes "0.3".
    static std::string Num(double v) {
        std::ostringstream s;
        s << std::round(v * 1000) / 1000;
        return s.str();
    }
    static std::string R(const Sexy::Rect& r) {
        return std::to_string(r.mX) + "," + std::to_string(r.mY) + "," + std::to_string(r.mWidth) + "x" +
               std::to_string(r.mHeight);
    }
    void Add(const Sexy::Graphics& g, const std::string& what) {
        std::string colour;
        // The colour is added only while colourising is on, so a colour that has no effect on the
        // draw does not make two logs differ.
        if (g.GetColorizeImages()) {
            const Sexy::Color& c = g.GetColor();
            colour = " colourised " + std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," +
                     std::to_string(c.mBlue) + "," + std::to_string(c.mAlpha);
        }
        calls.push_back(what + colour);
    }
};

// A canvas with its graphics context and call log.
struct Canvas {
    // The order of the members matters: g is built from the address of target, so target must come
    // first, and log must exist when the constructor body hands it to g. As g points into its own
    // Canvas, a copy would still draw into the source's target.
    Sexy::MemoryImage target{200, 150};
    Sexy::Graphics g{&target};
    CallLog log;
    Canvas() { g.SetRecorder(&log); }
    std::vector<uint32_t> Bits() { return std::vector<uint32_t>(target.GetBits(), target.GetBits() + 200 * 150); }
};

// ------------------------------------------------------------- geometry

TEST(CImage, CelGeometryComesFromTheImageUnlessAlreadySet) {
    auto strip = MakeStrip(4, 25, 30, {0xFFFF0000});  // 100 x 30 in 4 columns
    // Size and source rectangle are each filled in by SetImage only while they are unset. A size
    // counts as set as soon as one of its values is not 0, so {0, 7} stays, while the source is
    // still taken from the first cel, 100 / 4 = 25 wide.
    struct Case {
        const char* name;
        std::function<void(CImage&)> before;  // applied before SetImage
        Sexy::Rect source;
        CIntVector size;
    };
    const Case cases[] = {
        {"fresh image: first cel and cel size", [](CImage&) {}, {0, 0, 25, 30}, {25, 30}},
        {"a size already set stays", [](CImage& i) { i.Resize(50, 50); }, {0, 0, 25, 30}, {50, 50}},
        {"one size value set counts as set", [](CImage& i) { i.Resize(0, 7); }, {0, 0, 25, 30}, {0, 7}},
        {"a source rect already set stays", [](CImage& i) { i.SetSourceRect({5, 0, 10, 10}); }, {5, 0, 10, 10},
         {25, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image;
        c.before(image);
        image.SetImage(strip.get());
        EXPECT_EQ(c.source, image.GetSourceRect());
        EXPECT_EQ(c.size, image.GetSize());
        EXPECT_EQ(CIntVector(25, 30), image.GetImageSize());
        EXPECT_EQ("", image.GetImageId());
    }

    CImage none(static_cast<Sexy::Image*>(nullptr));
    EXPECT_EQ(CIntVector(0, 0), none.GetImageSize());
    EXPECT_EQ(CIntVector(0, 0), none.GetSize());
    // Without a picture the frame is -1; a picture without animation gives 0 instead, as the frame
    // table further down shows.
    EXPECT_EQ(-1, none.GetCurrentFrame());
    EXPECT_EQ(0, none.GetFrameCount());
    EXPECT_FALSE(none.IsAnimated());
}

TEST(CImage, DefaultsMatchTheDocumentedValues) {
    CImage image;
    EXPECT_EQ(1.0f, image.GetScale());
    EXPECT_EQ(0.0f, image.GetAngle());
    EXPECT_EQ(Sexy::Color(255, 255, 255, 255), image.GetColor());
    EXPECT_EQ(0, image.GetFlags());
    EXPECT_EQ(0, image.GetRemainingPlays());
    EXPECT_EQ(0.0f, image.GetTime());
    EXPECT_EQ(Sexy::SexyVector2(0, 0), image.GetCenterPos());

    // SetFlags replaces the whole set, while AddFlags and RemFlags touch only the bits they name:
    // mirrored goes, box_image and center_pos are left.
    image.SetFlags(CImage::mirrored | CImage::box_image);
    image.AddFlags(CImage::center_pos);
    image.RemFlags(CImage::mirrored);
    EXPECT_EQ(CImage::box_image | CImage::center_pos, image.GetFlags());
}

// ------------------------------------------------------------- animation

TEST(CImage, PlaysAreCountedAndTheLastOneStopsTheAnimation) {
    auto strip = MakeStrip(5, 4, 4, {0xFF00FF00});
    SetAnimation(*strip, AnimInfo::AnimType_Loop, 5, 100);  // 500 ms in all
    struct Case {
        const char* name;
        // One play is 5 x 100 = 500 ms. After 333 and 666 ms the first play is used up and the
        // clock holds 166; the third step brings it to 499, and 1 ms more ends the second play. A
        // single long step can use several plays: 1750 ms are three plays and 250 ms over.
        int plays;
        std::vector<float> updates;
        int remaining;
        float time;
        bool stopped;
    };
    const Case cases[] = {
        {"999 ms of two plays leave one, at 499", 2, {333, 333, 333}, 1, 499, false},
        {"1000 ms of two plays end them", 2, {333, 333, 333, 1}, 0, 0, true},
        {"1500 ms at once on one play end it, never below 0", 1, {1500}, 0, 0, true},
        {"1500 ms at once on five plays use three", 5, {1500}, 2, 0, false},
        {"1750 ms at once keep the remainder", 5, {1750}, 2, 250, false},
        {"no plays: the clock simply runs", 0, {700, 700}, 0, 1400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image(strip.get());
        // Zero plays means that PlayAnimationTimes is never called. The clock then runs on without
        // being wrapped, to 1400, and nothing stops it.
        if (c.plays)
            image.PlayAnimationTimes(c.plays);
        for (float dt : c.updates)
            image.Update(dt);
        EXPECT_EQ(c.remaining, image.GetRemainingPlays());
        EXPECT_FLOAT_EQ(c.time, image.GetTime());
        EXPECT_EQ(c.stopped, (image.GetFlags() & CImage::stop_animation) != 0);
        // Plays that remain are what counts as animating, so the row without plays is not
        // animating although its clock moves.
        EXPECT_EQ(c.remaining > 0, image.IsAnimating());
    }
}

TEST(CImage, PlayAnimationTimesRestartsOnlyAStoppedAnimation) {
    auto strip = MakeStrip(5, 4, 4, {0xFF00FF00});
    SetAnimation(*strip, AnimInfo::AnimType_Loop, 5, 100);
    CImage image(strip.get());
    image.AddFlags(CImage::stop_animation);
    // A clock away from 0 makes the restart visible: the stopped animation must lose both its flag
    // and its 300 ms.
    image.SetTime(300);
    image.PlayAnimationTimes(3);
    EXPECT_EQ(0.0f, image.GetTime());
    EXPECT_EQ(0, image.GetFlags() & CImage::stop_animation);
    image.Update(120);
    image.PlayAnimationTimes(1);  // still playing: the clock goes on
    EXPECT_EQ(120.0f, image.GetTime());
    // The new number replaces the old one; added to the three plays still open it would have been
    // 4.
    EXPECT_EQ(1, image.GetRemainingPlays());
}

TEST(CImage, CurrentFrameAndFrameCount) {
    auto loop = MakeStrip(4, 4, 4, {0xFF0000FF});
    SetAnimation(*loop, AnimInfo::AnimType_Loop, 4, 100);
    auto once = MakeStrip(3, 4, 4, {0xFF0000FF});
    // The frame map has five entries for three cels. It sets the frame count to 5 and the length
    // to 5 x 100 = 500 ms, and the current frame is an index into the map, so the last one is 4.
    SetAnimation(*once, AnimInfo::AnimType_Once, 3, 100, {}, {0, 1, 2, 1, 0});
    auto perFrame = MakeStrip(3, 4, 4, {0xFF0000FF});
    // These delays add up to 1500 + 80 + 80 = 1660 ms. A clock of 1550 lies in the second frame,
    // which runs from 1500 to 1580, and 1670 wraps to 10, in the first.
    SetAnimation(*perFrame, AnimInfo::AnimType_Loop, 3, 100, {1500, 80, 80});
    auto still = MakeStrip(2, 4, 4, {0xFF0000FF});
    struct Case {
        const char* name;
        Sexy::Image* image;
        float time;
        int frame;
        int count;
    };
    const Case cases[] = {
        {"no animation", still.get(), 250, 0, 0},
        {"loop at 0", loop.get(), 0, 0, 4},
        {"loop at 399", loop.get(), 399, 3, 4},
        {"loop wraps at its total", loop.get(), 400, 0, 4},
        {"loop truncates the clock", loop.get(), 199.9f, 1, 4},
        {"a clock before the start counts as the start", loop.get(), -150, 0, 4},
        {"once past its end: last frame of the map", once.get(), 10000, 4, 5},
        {"once at exactly its total", once.get(), 500, 4, 5},
        {"per-frame delays", perFrame.get(), 1550, 1, 3},
        {"per-frame delays wrap", perFrame.get(), 1660 + 10, 0, 3},
        {"a clock far beyond int stays in range", loop.get(), 1e12f, -100, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image(c.image);
        image.SetTime(c.time);
        // A negative frame in the table marks a row whose exact result is not fixed; there the
        // frame only has to be one of the four.
        if (c.frame >= 0) {
            EXPECT_EQ(c.frame, image.GetCurrentFrame());
        } else {
            EXPECT_GE(image.GetCurrentFrame(), 0);
            EXPECT_LT(image.GetCurrentFrame(), 4);
        }
        EXPECT_EQ(c.count, image.GetFrameCount());
        EXPECT_EQ(c.count > 0, image.IsAnimated());
    }
}

TEST(CImage, RandomizeTimeStaysWithinOneCycle) {
    auto loop = MakeStrip(4, 4, 4, {0xFF0000FF});
    SetAnimation(*loop, AnimInfo::AnimType_Loop, 4, 100);
    CImage image(loop.get());
    platform::SRand(1);
    // The fixed seed makes the draw repeatable. The expected time is 16838 % 400 = 38, where 400
    // is the length of one cycle, 4 x 100 ms.
    image.RandomizeTime();
    EXPECT_EQ(static_cast<float>(16838 % 400), image.GetTime());

    auto still = MakeStrip(1, 4, 4, {0xFF0000FF});
    CImage plain(still.get());
    // Without an animation there is no cycle to choose from, so the clock keeps its 33.
    plain.SetTime(33);
    plain.RandomizeTime();
    EXPECT_EQ(33.0f, plain.GetTime());
}

// Hand-made animation information can hold zero delays; nothing divides by them.
TEST(CImage, AnimationOfNoLengthNeverDividesByZero) {
    auto strip = MakeStrip(4, 4, 4, {0xFF0000FF});
    SetAnimation(*strip, AnimInfo::AnimType_Loop, 4, 0);
    // The helper must really have produced a length of 0, or the steps below would not reach the
    // case they are for.
    ASSERT_EQ(0, strip->GetAnimInfo()->mTotalAnimTime);
    CImage image(strip.get());
    image.SetTime(250);
    EXPECT_EQ(0, image.GetCurrentFrame());
    image.RandomizeTime();
    EXPECT_EQ(250.0f, image.GetTime());

    image.PlayAnimationTimes(3);
    // With no length to divide the 10 ms by, the three plays count as finished at once and the
    // animation stops.
    image.Update(10);
    EXPECT_EQ(0, image.GetRemainingPlays());
    EXPECT_NE(0, image.GetFlags() & CImage::stop_animation);

    // Now the delay is valid and the cel count is not. The frame must still be 0, and the drawing
    // below must still make one call.
    strip->GetAnimInfo()->mNumCels = 0;  // and a cel count of 0
    strip->GetAnimInfo()->mFrameDelay = 100;
    EXPECT_EQ(0, image.GetCurrentFrame());

    Canvas canvas;
    image.Draw(&canvas.g, 0, 0);
    EXPECT_EQ(1u, canvas.log.calls.size());
}

// ------------------------------------------------------------- drawing

TEST(CImage, EveryDrawPathMakesTheFrameworkCallOfItsSettings) {
    auto pic = MakeGradient(40, 20);
    auto strip = MakeStrip(4, 25, 30, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00});
    // Cels are 25 wide and last 100 ms, so a clock of 250 means cel 2, whose source starts at x
    // 50. Played backward, cel 0 becomes 3 - 0 = 3, at x 75.
    SetAnimation(*strip, AnimInfo::AnimType_Loop, 4, 100);
    Sexy::Image* p = pic.get();
    Sexy::Image* s = strip.get();
    const Sexy::Rect whole(0, 0, 40, 20);
    using G = Sexy::Graphics;

    // A row passes when its CImage call and the direct call leave equal logs and equal pixels.
    // Many lambdas hold p, s and whole by reference, so these, and pic and strip that own the
    // pictures, must live as long as the table.
    struct Case {
        const char* name;
        Sexy::Image* image;
        std::function<void(CImage&)> setup;
        std::function<void(const CImage&, G&)> draw;
        std::function<void(G&)> expected;  // the same picture drawn directly
    };
    // Copies x and y into the returned lambda, because the parameters are gone by the time a row
    // is run.
    auto at = [](float x, float y) { return [x, y](const CImage& i, G& g) { i.Draw(&g, x, y); }; };
    auto none = [](CImage&) {};
    // Drawn sizes are whole pixels: a scale of 0.55 makes 40 x 20 into 22 x 11. With center_pos
    // half of the width 25 counts as 12, so x becomes 50 - 12 = 38.
    const std::vector<Case> cases = {
        {"plain at truncated coordinates", p, none, at(10.7f, 5.2f),
         [&](G& g) { g.DrawImage(p, 10, 5, whole); }},
        {"negative coordinates truncate toward zero", p, none, at(-3.7f, 2),
         [&](G& g) { g.DrawImage(p, -3, 2, whole); }},
        {"the scale floors the drawn size", p, [](CImage& i) { i.SetScale(0.55f); }, at(1, 2),
         [&](G& g) { g.DrawImage(p, Sexy::Rect(1, 2, 22, 11), whole); }},
        {"a new size stretches", p, [](CImage& i) { i.Resize(80, 30); }, at(1, 2),
         [&](G& g) { g.DrawImage(p, Sexy::Rect(1, 2, 80, 30), whole); }},
        {"center_pos moves by half the drawn size", p,
         [](CImage& i) { i.AddFlags(CImage::center_pos); i.Resize(25, 20); }, at(50, 50),
         [&](G& g) { g.DrawImage(p, Sexy::Rect(38, 40, 25, 20), whole); }},
        {"mirrored", p, [](CImage& i) { i.AddFlags(CImage::mirrored); }, at(3, 4),
         [&](G& g) { g.DrawImageMirror(p, Sexy::Rect(3, 4, 40, 20), whole); }},
        {"box from the whole picture when the source is the cel", p,
         [](CImage& i) { i.AddFlags(CImage::box_image | CImage::mirrored); i.Resize(100, 60); }, at(5, 6),
         [&](G& g) { g.DrawImageBox(Sexy::Rect(5, 6, 100, 60), p); }},
        {"box from the source rect otherwise", p,
         [](CImage& i) { i.AddFlags(CImage::box_image); i.SetSourceRect({0, 0, 20, 10}); i.Resize(90, 50); },
         at(5, 6), [&](G& g) { g.DrawImageBox(Sexy::Rect(0, 0, 20, 10), Sexy::Rect(5, 6, 90, 50), p); }},
        {"part of the picture", p, [](CImage& i) { i.SetSourceRect({10, 5, 20, 10}); i.Resize(20, 10); },
         at(7, 8), [&](G& g) { g.DrawImage(p, 7, 8, Sexy::Rect(10, 5, 20, 10)); }},
        {"a colour that is not opaque white colourises", p,
         [](CImage& i) { i.SetColor(Sexy::Color(255, 255, 255, 254)); }, at(0, 0),
         [&](G& g) {
             // One step below full alpha is enough: white alone does not switch colourising off,
             // it has to be opaque as well.
             g.SetColorizeImages(true);
             g.SetColor(Sexy::Color(255, 255, 255, 254));
             g.DrawImage(p, 0, 0, whole);
         }},
        {"an animation draws its current cel", s, [](CImage& i) { i.SetTime(250); }, at(9, 9),
         [&](G& g) { g.DrawImage(s, 9, 9, Sexy::Rect(50, 0, 25, 30)); }},
        {"stop_animation draws cel 0", s,
         [](CImage& i) { i.SetTime(250); i.AddFlags(CImage::stop_animation); }, at(9, 9),
         [&](G& g) { g.DrawImage(s, 9, 9, Sexy::Rect(0, 0, 25, 30)); }},
        {"backward_animation at cel 0 shows cel 3", s, [](CImage& i) { i.AddFlags(CImage::backward_animation); },
         at(9, 9), [&](G& g) { g.DrawImage(s, 9, 9, Sexy::Rect(75, 0, 25, 30)); }},
        {"an angle turns about the cel's middle, whatever the centre says", p,
         [](CImage& i) { i.SetAngle(0.5f); i.SetCenterPos(3, 4); }, at(100, 100),
         [&](G& g) {
             Sexy::Transform2D t;
             t.RotateRad(0.5f);
             // The middle of the 40 x 20 cel drawn at (100, 100); the centre of (3, 4) set on the
             // image plays no part on this path.
             t.Translate(120, 110);
             g.DrawImageTransform(p, t, whole);
         }},
        {"an angle with a scale: rotate, scale, translate", p,
         [](CImage& i) { i.SetAngle(0.5f); i.SetScale(2); }, at(50, 60),
         [&](G& g) {
             Sexy::Transform2D t;
             t.RotateRad(0.5f);
             t.Scale(2, 2);
             // The position is moved by half the unscaled cel, 50 + 20 and 60 + 10, so a scaled
             // picture grows around the middle it would have had at scale 1.
             t.Translate(70, 70);
             g.DrawImageTransform(p, t, whole);
         }},
        {"an angle with a new size scales by size over source", p,
         [](CImage& i) { i.SetAngle(0.25f); i.Resize(80, 10); }, at(50, 60),
         [&](G& g) {
             Sexy::Transform2D t;
             t.RotateRad(0.25f);
             // The factors are size over source, 80 / 40 and 10 / 20. As they differ, the order
             // counts: scaling before rotating would give another matrix.
             t.Scale(2, 0.5);
             t.Translate(70, 70);
             g.DrawImageTransform(p, t, whole);
         }},
        {"an angle with center_pos keeps the position as the middle", p,
         [](CImage& i) { i.SetAngle(0.5f); i.AddFlags(CImage::center_pos); }, at(100, 100),
         [&](G& g) {
             Sexy::Transform2D t;
             t.RotateRad(0.5f);
             // The middle would be at 100 + 20, but center_pos takes the same 20 away again, and
             // likewise 10 in y, so the given point is itself the middle.
             t.Translate(100, 100);
             g.DrawImageTransform(p, t, whole);
         }},
        {"source at the size's point: the framework's rotated draw about the centre point", p,
         [](CImage& i) { i.SetSourceRect({20, 10, 20, 10}); i.Resize(20, 10); i.SetAngle(0.3f); i.SetCenterPos(5, 6); },
         at(100, 100), [&](G& g) {
             // The source starts at (20, 10) and the size is 20 x 10, so the two pairs of numbers
             // are equal. That match leads to DrawImageRotated, where the image's centre point
             // does count, unlike in the transform rows above.
             const Sexy::Rect src(20, 10, 20, 10);
             g.DrawImageRotated(p, 100, 100, 0.3f, 5, 6, &src);
         }},
        {"that draw with a centre of -1 turns about the cel's own centre", p,
         [](CImage& i) { i.SetSourceRect({20, 10, 20, 10}); i.Resize(20, 10); i.SetAngle(0.3f); i.SetCenterPos(-1, 6); },
         at(100, 100), [&](G& g) { g.DrawImageRotated(p, 100, 100, 0.3f, Sexy::Rect(20, 10, 20, 10)); }},
        {"that draw with center_pos moves by half the source", p,
         [](CImage& i) {
             // Half of the 20 x 10 source is taken off the position, which gives the (90, 95) of
             // the direct call.
             i.SetSourceRect({20, 10, 20, 10});
             i.Resize(20, 10);
             i.SetAngle(0.3f);
             i.SetCenterPos(-1, -1);
             i.AddFlags(CImage::center_pos);
         },
         at(100, 100), [&](G& g) { g.DrawImageRotated(p, 90, 95, 0.3f, Sexy::Rect(20, 10, 20, 10)); }},
        {"DrawRotated turns about the middle of the cel rectangle", p,
         [](CImage& i) { i.SetSourceRect({20, 10, 20, 10}); i.Resize(20, 10); i.SetCenterPos(5, 6); },
         [](const CImage& i, G& g) { i.DrawRotated(&g, 100, 100, 0.7f); },
         [&](G& g) {
             const Sexy::Rect src(20, 10, 20, 10);
             // The turning point (20, 10) is half of the 40 x 20 cel, not half of the smaller
             // source, and the centre of (5, 6) is passed over.
             g.DrawImageRotated(p, 100, 100, 0.7f, 20, 10, &src);
         }},
        {"DrawRotated on the usual path ignores the image's own angle", p,
         [](CImage& i) { i.SetAngle(2.0f); },
         [](const CImage& i, G& g) { i.DrawRotated(&g, 100, 100, 0.5f); },
         [&](G& g) {
             Sexy::Transform2D t;
             // The angle is the argument's 0.5 alone; adding the image's own 2.0 would give a
             // different matrix.
             t.RotateRad(0.5f);
             t.Translate(120, 110);
             g.DrawImageTransform(p, t, whole);
         }},
        {"a size of width 0 draws nothing", p, [](CImage& i) { i.Resize(0, 20); }, at(0, 0), [](G&) {}},
        {"an empty source rect draws nothing", p, [](CImage& i) { i.SetSourceRect({3, 3, 0, 0}); }, at(0, 0),
         [](G&) {}},
        {"rotated with a size of height 0 draws nothing", p,
         [](CImage& i) { i.Resize(40, 0); i.SetAngle(1); }, at(0, 0), [](G&) {}},
        {"rotated with a source of width 0 draws nothing", p,
         [](CImage& i) { i.SetSourceRect({0, 0, 0, 10}); i.SetAngle(1); }, at(0, 0), [](G&) {}},
        {"no picture draws nothing", nullptr, [](CImage& i) { i.Resize(10, 10); }, at(0, 0), [](G&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image(c.image);
        c.setup(image);
        // Each side has its own target and log. Equal logs show that the same framework call was
        // chosen, and equal pixels show that it was made with the same picture.
        Canvas drawn, expected;
        c.draw(image, drawn.g);
        c.expected(expected.g);
        EXPECT_EQ(expected.log.calls, drawn.log.calls);
        EXPECT_TRUE(expected.Bits() == drawn.Bits());
        // The context comes back as it was.
        EXPECT_EQ(0u, drawn.g.GetStateDepth());
        // Draw takes its context as a guest: colourising and colour must not leak into what the
        // caller draws next.
        EXPECT_FALSE(drawn.g.GetColorizeImages());
        EXPECT_EQ(Sexy::Color(255, 255, 255, 255), drawn.g.GetColor());
    }
}

TEST(CImage, DrawnPixels) {
    // A scale of 0.5 on a 25 x 30 picture covers 12 x 15 pixels.
    auto red = MakeStrip(1, 25, 30, {0xFFFF0000});
    {
        CImage image(red.get());
        image.SetScale(0.5f);
        Canvas canvas;
        image.Draw(&canvas.g, 10, 20);
        // The limits start crossed over, so an empty canvas gives a width of -1 - 999 + 1 and
        // fails instead of passing by chance.
        int minX = 999, minY = 999, maxX = -1, maxY = -1;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (Pixel(canvas.target, x, y) != 0) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        EXPECT_EQ(10, minX);
        EXPECT_EQ(20, minY);
        EXPECT_EQ(12, maxX - minX + 1);
        EXPECT_EQ(15, maxY - minY + 1);
    }
    // Alpha 254 colourises, opaque white leaves the pixels alone.
    for (int alpha : {254, 255}) {
        SCOPED_TRACE(alpha);
        CImage image(red.get());
        image.SetColor(Sexy::Color(255, 255, 255, alpha));
        Canvas canvas;
        image.Draw(&canvas.g, 0, 0);
        // The two results are 0xFEFF0000 and 0xFFFF0000. The pixel is taken at (5, 5) because the
        // helper puts a marker into a cel's corner.
        EXPECT_EQ((static_cast<uint32_t>(alpha) << 24) | 0xFF0000u, Pixel(canvas.target, 5, 5));
    }
    // Backward at cel 0 shows the last cel.
    auto strip = MakeStrip(4, 10, 10, {0xFF110000, 0xFF002200, 0xFF000033, 0xFF444444});
    SetAnimation(*strip, AnimInfo::AnimType_Loop, 4, 100);
    {
        CImage image(strip.get());
        image.AddFlags(CImage::backward_animation);
        Canvas canvas;
        image.Draw(&canvas.g, 0, 0);
        EXPECT_EQ(0xFF444444u, Pixel(canvas.target, 5, 5));
        EXPECT_EQ(0xFF000003u, Pixel(canvas.target, 0, 0));  // cel 3's marker
    }
    // A frame map naming a cel beyond the strip is held at the strip's end; the
    // backward frame stays a real cel.
    SetAnimation(*strip, AnimInfo::AnimType_Loop, 4, 100, {}, {7});
    {
        // Cel 7 is held at 3, the last of the strip, and played backward that is 3 - 3 = 0, the
        // first colour. Without the limit it would be 3 - 7 = -4, which is no cel.
        CImage image(strip.get());
        image.AddFlags(CImage::backward_animation);
        Canvas canvas;
        image.Draw(&canvas.g, 0, 0);
        EXPECT_EQ(0xFF110000u, Pixel(canvas.target, 5, 5));
    }
    // The 40 x 20 picture at (100, 100) turned by 0.5 without center_pos turns
    // about (120, 110): the same pixels as the framework's rotated draw there.
    auto pic = MakeGradient(40, 20);
    {
        CImage image(pic.get());
        image.SetAngle(0.5f);
        Canvas drawn, expected;
        image.Draw(&drawn.g, 100, 100);
        expected.g.DrawImageRotated(pic.get(), 100, 100, 0.5);
        EXPECT_TRUE(expected.Bits() == drawn.Bits());
        // Two blank canvases would also be equal, so the pixel at the turning point must have been
        // painted.
        EXPECT_NE(0u, Pixel(drawn.target, 120, 110));
    }
}

// ------------------------------------------------------------- by id and archives

const Sexy::Image* Any() {
    // Static, so the picture lives until the program ends and a CImage may keep the pointer for as
    // long as it likes. Callers cast the const away because CImage takes a plain pointer.
    static auto image = MakeStrip(4, 25, 30, {0xFFFF0000});
    return image.get();
}

TEST(CImage, LooksImagesUpByIdThroughTheResourceManager) {
    auto strip = MakeStrip(4, 25, 30, {0xFFFF0000});
    gui_test::Resources resources({{"IMAGE_STRIP", strip.get(), "cols=\"4\" anim=\"loop\" delay=\"50\""}});
    Sexy::Image* loaded = resources.Manager().GetImage("IMAGE_STRIP");
    ASSERT_NE(nullptr, loaded);

    CImage image("IMAGE_STRIP");
    EXPECT_EQ(loaded, image.GetImage());
    EXPECT_EQ("IMAGE_STRIP", image.GetImageId());
    EXPECT_EQ(Sexy::Rect(0, 0, 25, 30), image.GetSourceRect());
    EXPECT_TRUE(image.IsAnimated());
    EXPECT_EQ(4, image.GetFrameCount());

    // An unknown id leaves a null picture and keeps the text. The size set below makes sure that
    // it is the missing picture, not an empty size, that stops both draws.
    CImage unknown("IMAGE_NONE");
    EXPECT_EQ(nullptr, unknown.GetImage());
    EXPECT_EQ("IMAGE_NONE", unknown.GetImageId());
    EXPECT_FALSE(unknown.IsAnimated());
    Canvas canvas;
    unknown.Resize(10, 10);
    unknown.Draw(&canvas.g, 0, 0);
    unknown.DrawRotated(&canvas.g, 0, 0, 1);
    EXPECT_TRUE(canvas.log.calls.empty());

    image.SetImage(strip.get());  // from a pointer the id goes
    EXPECT_EQ("", image.GetImageId());
}

TEST(CImage, LookingUpAnIdWithoutTheResourceManagerIsALogicError) {
    // Requires that no Resources object is alive; with a manager set, the calls below would look
    // the ids up instead of throwing.
    ASSERT_EQ(nullptr, kv::gui::g_ResourceManager);
    const char* text = "Global variable \"kv:gui::g_ResourceManager\" is not initialized!";
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"constructor", [] { CImage image("IMAGE_X"); }},
        {"SetImage", [] { CImage image; image.SetImage(std::string("IMAGE_X")); }},
        {"GetImageResource", [] { kv::gui::GetImageResource("IMAGE_X"); }},
        {"GetFontResource", [] { kv::gui::GetFontResource("FONT_X"); }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.first);
        try {
            call.second();
            // Reached only if the call returned normally. A different exception type is not caught
            // here and fails the test in its own way.
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(text, e.what());
        }
    }
    // An image without an id needs no manager.
    CImage image(const_cast<Sexy::Image*>(Any()));
    EXPECT_NE(nullptr, image.GetImage());
}

// The archive holds the fields in this order, each value 4 bytes.
struct ImageFields {
    std::string id;
    CIntVector size;
    Sexy::Rect source;
    float time;
    int32_t flags;
    Sexy::SexyVector2 centre;
    float angle;
    float scale;
    Sexy::Color colour;
    int32_t plays;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int) {
        // This sequence decides the byte layout that CImage is compared with, so a field added to
        // or moved in the real archive must be changed here in step.
        ar & id & size & source & time & flags & centre & angle & scale & colour & plays;
    }
};

// Used for both CImage and ImageFields, so the two byte strings come from the same kind of archive
// and can be set side by side.
template <typename T>
std::string Save(const T& value) {
    std::stringstream stream;
    boost::archive::binary_oarchive out(stream);
    out << value;
    return stream.str();
}

TEST(CImage, ArchiveKeepsEveryFieldAndFindsThePictureAgainById) {
    auto strip = MakeStrip(4, 25, 30, {0xFFFF0000});
    gui_test::Resources resources({{"IMAGE_STRIP", strip.get(), "cols=\"4\""}});

    CImage image("IMAGE_STRIP");
    image.Resize(31, 32);
    image.SetSourceRect({1, 2, 3, 4});
    image.SetFlags(CImage::mirrored | CImage::center_pos);
    image.SetCenterPos(1.5f, -2.5f);
    image.SetAngle(0.75f);
    image.SetScale(1.25f);
    image.SetColor(Sexy::Color(10, 20, 30, 40));
    image.PlayAnimationTimes(7);  // restarts the clock, so the time comes after
    image.SetTime(12.5f);

    const std::string bytes = Save(image);
    const ImageFields fields{"IMAGE_STRIP", {31, 32}, {1, 2, 3, 4}, 12.5f, CImage::mirrored | CImage::center_pos,
                             {1.5f, -2.5f}, 0.75f, 1.25f, {10, 20, 30, 40}, 7};
    // From the id's length on; what comes before is the archive's own header
    // and object bookkeeping.
    auto fieldsOf = [](const std::string& archive) { return archive.substr(archive.find("IMAGE_STRIP") - 8); };
    // The bytes ahead of the id may differ because the two are different types. The id is saved as
    // its length, 8 bytes here, and then its text, so both strings are cut 8 bytes before the
    // text.
    EXPECT_EQ(fieldsOf(Save(fields)), fieldsOf(bytes));

    std::stringstream stream(bytes);
    boost::archive::binary_iarchive in(stream);
    CImage loaded;
    in >> loaded;
    // The archive has no picture in it: this one is looked up again through the manager, which
    // therefore has to be alive while loading.
    EXPECT_EQ(resources.Manager().GetImage("IMAGE_STRIP"), loaded.GetImage());
    EXPECT_EQ("IMAGE_STRIP", loaded.GetImageId());
    EXPECT_EQ(CIntVector(31, 32), loaded.GetSize());
    EXPECT_EQ(Sexy::Rect(1, 2, 3, 4), loaded.GetSourceRect());
    EXPECT_EQ(12.5f, loaded.GetTime());
    EXPECT_EQ(image.GetFlags(), loaded.GetFlags());
    EXPECT_EQ(Sexy::SexyVector2(1.5f, -2.5f), loaded.GetCenterPos());
    EXPECT_EQ(0.75f, loaded.GetAngle());
    EXPECT_EQ(1.25f, loaded.GetScale());
    EXPECT_EQ(Sexy::Color(10, 20, 30, 40), loaded.GetColor());
    EXPECT_EQ(7, loaded.GetRemainingPlays());

    // This name is the type's export key; archives that refer to the class by its key can no
    // longer be matched if it changes.
    EXPECT_STREQ("kv::gui::CImage", boost::serialization::guid<CImage>());
}

TEST(CImage, AnImageSavedWithoutAnIdComesBackWithoutAPicture) {
    CImage image(const_cast<Sexy::Image*>(Any()));
    const std::string bytes = Save(image);
    std::stringstream stream(bytes);
    boost::archive::binary_iarchive in(stream);
    // Loading into an image that already has a picture shows that the old one is dropped and does
    // not linger when the saved id is empty. The size, which is a saved field, comes back
    // regardless.
    CImage loaded(const_cast<Sexy::Image*>(Any()));
    in >> loaded;  // needs no resource manager either
    EXPECT_EQ(nullptr, loaded.GetImage());
    EXPECT_EQ(CIntVector(25, 30), loaded.GetSize());
}

}  // namespace
