#pragma once
#include <cstdint>
#include <memory>

#include "platform/SexyAppBase.h"

namespace platform {

class TestPatternWidget;

// A stand-in application that shows a fixed picture: eight colour bars over
// the top five sixths and a sixteen-step grey ramp below them. It proves the
// window, the loop and the presenter before the game's own shell exists.
class TestPatternApp : public Sexy::SexyAppBase {
public:
    TestPatternApp();
    ~TestPatternApp() override;

    // The picture's pixel at (x, y) of a width x height screen, 0xAARRGGBB.
    static uint32_t PatternPixel(int x, int y, int width, int height);

protected:
    void OnInit() override;

private:
    std::unique_ptr<TestPatternWidget> mPattern;
};

}  // namespace platform
