#include <gtest/gtest.h>

#include <cmath>

#include "platform/Color.h"
#include "platform/Rect.h"
#include "platform/SexyVector2.h"
#include "platform/Transform2D.h"

using namespace Sexy;

TEST(Color, EqualityDefaultAndArgb) {
    EXPECT_EQ(Color(1, 2, 3), Color(1, 2, 3, 255));
    EXPECT_NE(Color(1, 2, 3), Color(1, 2, 3, 254));
    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    Color c = Color::FromARGB(0x80FF4020);
    EXPECT_EQ(c, Color(255, 64, 32, 128));
    EXPECT_EQ(c.ToARGB(), 0x80FF4020u);
    // Out-of-range components are kept but clamped when packed.
    EXPECT_EQ(Color(300, -5, 10, 1000).ToARGB(), 0xFFFF000Au);
}

TEST(SexyVector2, NormalizeAndPerp) {
    SexyVector2 n = SexyVector2(3, 4).Normalize();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    EXPECT_EQ(SexyVector2(0, 0).Normalize(), SexyVector2(0, 0));
    EXPECT_EQ(SexyVector2(1, 2).Perp(), SexyVector2(-2, 1));
    EXPECT_FLOAT_EQ(SexyVector2(1, 2).Dot(SexyVector2(3, 4)), 11.f);
}

TEST(Rect, ContainsExcludesFarEdgesAndIntersection) {
    Rect r(10, 10, 5, 5);
    EXPECT_TRUE(r.Contains(10, 10));
    EXPECT_TRUE(r.Contains(14, 14));
    EXPECT_FALSE(r.Contains(15, 14));
    EXPECT_FALSE(r.Contains(14, 15));
    EXPECT_TRUE(r.Intersects(Rect(14, 14, 3, 3)));
    EXPECT_FALSE(r.Intersects(Rect(15, 10, 3, 3)));
    EXPECT_EQ(r.Intersection(Rect(12, 8, 10, 4)), Rect(12, 10, 3, 2));
    EXPECT_EQ(r.Intersection(Rect(30, 30, 1, 1)).mWidth, 0);
}

TEST(Transform2D, PositiveAngleTurnsXTowardY) {
    Transform2D t;
    t.RotateRad(M_PI / 2);
    SexyVector2 p = t.Apply(SexyVector2(1, 0));
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
}

TEST(Transform2D, StepsApplyInTheOrderWritten) {
    Transform2D t;
    t.RotateRad(M_PI / 2).Scale(2, 1).Translate(10, 0);
    SexyVector2 p = t.Apply(SexyVector2(1, 0));
    EXPECT_NEAR(p.x, 10, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);

    Transform2D r;
    r.Scale(2, 1).RotateRad(M_PI / 2).Translate(10, 0);
    SexyVector2 q = r.Apply(SexyVector2(1, 0));
    EXPECT_NEAR(q.x, 10, 1e-6);
    EXPECT_NEAR(q.y, 2, 1e-6);

    SexyVector2 back = t.Inverse().Apply(p);
    EXPECT_NEAR(back.x, 1, 1e-6);
    EXPECT_NEAR(back.y, 0, 1e-6);
}
