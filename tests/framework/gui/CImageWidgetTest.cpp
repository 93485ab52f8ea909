/*
 * Checks image widgets built by id, from a finished image, from a template and through the creator
 * registry. A widget has a rectangle and an image with a drawn size of its own, and the two can
 * differ: setting a whole image changes the picture alone, while a resize sets both. The tests
 * share a fixture that supplies PIC (30x10) and WIDE (60x30) and turns markup into templates.
 * Drawing is checked by reading pixels back from a memory image.
 */
#include "framework/gui/CImageWidget.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "ControlsTestSupport.h"
#include "WidgetTestSupport.h"

using kv::gui::CImage;
using kv::gui::CImageWidget;

namespace {

class ImageWidgetTest : public controls_test::ControlsTest {};

TEST_F(ImageWidgetTest, ConstructorsTakeTheImageSizeAndStartDisabled) {
    CImageWidget byId("WIDE", "wide", 3);
    CImageWidget byImage(CImage("PIC"), "pic", 4);
    struct Case {
        const CImageWidget* widget;
        const char* id;
        int layer;
        float w, h;
    } cases[] = {{&byId, "wide", 3, 60, 30}, {&byImage, "pic", 4, 30, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.id, c.widget->GetId());
        EXPECT_EQ(c.layer, c.widget->GetLayer());
        EXPECT_FALSE(c.widget->IsEnabled());
        EXPECT_EQ(c.w, c.widget->GetRect().mWidth);
        EXPECT_EQ(c.h, c.widget->GetRect().mHeight);
        EXPECT_EQ(kv::gui::CIntVector(int(c.w), int(c.h)), c.widget->GetImage().GetSize());
        EXPECT_EQ("CImageWidget", c.widget->GetTypeId());
    }
}

TEST_F(ImageWidgetTest, SetImageKeepsTheSizeAndResizeTruncatesTheDrawnSize) {
    CImageWidget widget("PIC", "pic", 1);
    // Setting by id swaps the picture but fits it to the widget's present 30x10, so the 60x30 of
    // WIDE is not taken over.
    widget.SetImage("WIDE");
    EXPECT_EQ(30, widget.GetRect().mWidth);
    EXPECT_EQ("WIDE", widget.GetImage().GetImageId());
    EXPECT_EQ(kv::gui::CIntVector(30, 10), widget.GetImage().GetSize()) << "drawn at the old size";

    CImage copy("WIDE");
    copy.SetAngle(1.5f);
    copy.SetScale(2);
    // A whole image brings its own drawn size along, so the image reports 60x30 while the
    // rectangle stays 30 wide. The scale of 2 is a separate field and does not enter GetSize.
    widget.SetImage(copy);
    EXPECT_EQ(1.5f, widget.GetImage().GetAngle());
    EXPECT_EQ(kv::gui::CIntVector(60, 30), widget.GetImage().GetSize()) << "every field copied";
    EXPECT_EQ(30, widget.GetRect().mWidth);

    // The rectangle keeps the fraction, but the image gets whole pixels cut towards zero: 7.99
    // becomes 7, not 8.
    widget.Resize(12.9f, 7.99f);
    EXPECT_EQ(kv::gui::CIntVector(12, 7), widget.GetImage().GetSize());
    EXPECT_FLOAT_EQ(12.9f, widget.GetRect().mWidth);
}

TEST_F(ImageWidgetTest, DrawsTheImageAtItsPositionAndUpdatesTheAnimation) {
    CImageWidget widget("PIC", "pic", 1);
    widget.MoveTo(5, 7);
    Sexy::MemoryImage target(50, 30);
    Sexy::Graphics g(&target);
    widget.Draw(&g);
    EXPECT_EQ(Sexy::Rect(5, 7, 30, 10), controls_test::InkBounds(target));
    EXPECT_EQ(gui_test::Pixel(*mPic, 0, 0), gui_test::Pixel(target, 5, 7));
    // The image's last pixel (29, 9) lands at 5 + 29 = 34 and 7 + 9 = 16, so the picture is
    // neither scaled nor shifted.
    EXPECT_EQ(gui_test::Pixel(*mPic, 29, 9), gui_test::Pixel(target, 34, 16));

    // Elapsed times add up in the image: 25 + 5 = 30.
    widget.Update(25);
    widget.Update(5);
    EXPECT_FLOAT_EQ(30, widget.GetImage().GetTime());
}

TEST_F(ImageWidgetTest, TemplateAttributesSetTheImageAndItsSettings) {
    // A flag attribute set to '1' adds its bit and stop_animation='0' adds none, which gives 1 | 2
    // | 8 | 16 = 27. Width and height override the image's size in the rectangle but leave the
    // source rectangle alone. Colours are written alpha first: '128 1 2 3' means red 1, green 2,
    // blue 3, alpha 128.
    struct Case {
        const char* attributes;
        float w, h;
        int flags;
        float cx, cy, angle, scale;
        Sexy::Color color;
        Sexy::TRect<int> source;
    } cases[] = {
        {"", 0, 0, 0, 0, 0, 0, 1, Sexy::Color(255, 255, 255, 255), Sexy::TRect<int>()},
        {"image='WIDE'", 60, 30, 0, 0, 0, 0, 1, Sexy::Color(255, 255, 255, 255), Sexy::TRect<int>(0, 0, 60, 30)},
        {"image='WIDE' width='100' height='8'", 100, 8, 0, 0, 0, 0, 1, Sexy::Color(255, 255, 255, 255),
         Sexy::TRect<int>(0, 0, 60, 30)},
        {"image='PIC' backward_animation='1' mirrored='1' stop_animation='0' box_image='1' center_pos='1'", 30,
         10, 1 | 2 | 8 | 16, 0, 0, 0, 1, Sexy::Color(255, 255, 255, 255), Sexy::TRect<int>(0, 0, 30, 10)},
        {"image='PIC' center_pos_x='10'", 30, 10, 0, 10, 0, 0, 1, Sexy::Color(255, 255, 255, 255),
         Sexy::TRect<int>(0, 0, 30, 10)},
        {"image='PIC' angle='180' scale='2.5' color='128 1 2 3' source_rectangle='1 2 3 4'", 30, 10, 0, 0, 0,
         3.1415f, 2.5f, Sexy::Color(1, 2, 3, 128), Sexy::TRect<int>(1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto* t = Template(std::string("<picture ") + c.attributes + "/>", "picture");
        CImageWidget widget(t);
        const CImage& image = widget.GetImage();
        EXPECT_FALSE(widget.IsEnabled());
        EXPECT_EQ(c.w, widget.GetRect().mWidth);
        EXPECT_EQ(c.h, widget.GetRect().mHeight);
        EXPECT_EQ(c.flags, image.GetFlags());
        EXPECT_EQ(c.cx, image.GetCenterPos().x);
        EXPECT_EQ(c.cy, image.GetCenterPos().y);
        EXPECT_FLOAT_EQ(c.angle, image.GetAngle());
        EXPECT_EQ(c.scale, image.GetScale());
        EXPECT_EQ(c.color, image.GetColor());
        EXPECT_EQ(c.source, image.GetSourceRect());
    }
}

TEST_F(ImageWidgetTest, AnAngleOf180IsTheLiteralFactorNotPi) {
    CImageWidget widget(Template("<picture image='PIC' angle='180'/>", "picture"));
    // Degrees are converted with 3.1415, which as a float differs from pi, so swapping in a more
    // exact constant would fail both checks.
    EXPECT_EQ(180.0f * 3.1415f / 180.0f, widget.GetImage().GetAngle());
    EXPECT_NE(static_cast<float>(3.14159265358979), widget.GetImage().GetAngle());
}

TEST_F(ImageWidgetTest, AReloadOnlyAddsFlagsAndATemplateWithoutAnImageDrawsNothing) {
    CImageWidget widget(Template("<picture image='PIC' mirrored='1'/>", "picture"));
    widget.GetImage().AddFlags(CImage::box_image);
    // The second template says mirrored='0', yet the bit set by the first one stays, and so does
    // the flag added by hand: loading can switch flags on but not off.
    widget.LoadTemplate(*Template("<picture image='PIC' mirrored='0'/>", "picture"));
    EXPECT_EQ(CImage::mirrored | CImage::box_image, widget.GetImage().GetFlags());

    CImageWidget empty(Template("<picture/>", "picture"));
    EXPECT_EQ(nullptr, empty.GetImage().GetImage());
    Sexy::MemoryImage target(20, 20);
    Sexy::Graphics g(&target);
    empty.Draw(&g);
    EXPECT_EQ(0, controls_test::InkBounds(target).mWidth);
}

TEST_F(ImageWidgetTest, TheImageWidgetKeywordBuildsOne) {
    auto widget = kv::gui::CWidgetCreatorRegistry::Instance().Create(
        Template("<image_widget id='made' image='PIC'/>", "image_widget"));
    // The cast gives null for any other widget class, and the assertion then ends the test before
    // the pointer is used.
    auto image = boost::dynamic_pointer_cast<CImageWidget>(widget);
    ASSERT_TRUE(image);
    EXPECT_EQ("made", image->GetId());
    EXPECT_EQ(30, image->GetRect().mWidth);
}

}  // namespace
