#pragma once
#include <cstdint>
#include <memory>

#include "platform/Rect.h"
#include "platform/SexyAppBase.h"

namespace platform {

struct TestPatternArt;
class TestPatternWidget;

// A stand-in application that shows a fixed picture. Without game data it is
// eight colour bars over the top five sixths and a sixteen-step grey ramp
// below them: it proves the window, the loop and the presenter before the
// game's own shell exists. When the working folder holds a resource manifest
// it loads the manifest's groups instead and shows every way of drawing, one
// form to a cell, so the data's pictures and fonts are seen on screen.
class TestPatternApp : public Sexy::SexyAppBase {
public:
    // The forms of the data pattern, in cell order (five to a row).
    enum class DrawForm {
        Plain, Float, Stretched, Mirrored, Box,
        Cel, Animated, RotatedCentre, RotatedPoint, Transformed,
        Colourised, Additive, Fills, Outlines, Lines,
        TextLeft, TextCentre, TextRight, WordWrap, Loading,
        Count
    };

    static constexpr const char* kManifest = "properties\\resources.xml";
    // The groups loaded from it, in this order.
    static constexpr const char* kInitGroup = "Init";
    static constexpr const char* kPatternGroup = "TestPattern";
    // The data pattern's background, 0xAARRGGBB.
    static constexpr uint32_t kDataBackground = 0xFF202830u;
    static constexpr int kCellWidth = 160;
    static constexpr int kCellHeight = 150;

    TestPatternApp();
    ~TestPatternApp() override;

    // The picture's pixel at (x, y) of a width x height screen, 0xAARRGGBB.
    static uint32_t PatternPixel(int x, int y, int width, int height);
    // The screen rectangle of one form of the data pattern.
    static Sexy::Rect FormCell(DrawForm form);
    static const char* FormName(DrawForm form);

    // True once the manifest's groups are loaded and the data pattern shows.
    bool ShowsData() const { return mShowsData; }

protected:
    void OnInit() override;

private:
    // Parses the manifest and loads its groups; on failure shows the resource
    // error (not fatally) and returns false.
    bool LoadData();

    std::unique_ptr<TestPatternArt> mArt;
    std::unique_ptr<TestPatternWidget> mPattern;
    bool mShowsData = false;
};

}  // namespace platform
