// The test pattern run end to end: the application headless, its frame
// captured by a PYX_SCRIPT line, compared pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "platform/Headless.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "ScopedWorkingFolder.h"
#include "support/TempDir.h"
#include "tools/testpattern/TestPatternApp.h"

namespace {

TEST(TestPatternRunTest, HeadlessRunCapturesItsPattern) {
    platform::SetHeadless(true);
    ScopedWorkingFolder work;  // no manifest here: the plain pattern
    testing_support::TempDir home;
    ScopedEnv dataHome("PYX_DATA_HOME", home.Path().c_str());
    const std::string shot = home.Path() + "/shot.png";
    const std::string script = home.Write("capture.txt", "2 capture " + shot + "\n4 quit\n");
    ScopedEnv scriptFile("PYX_SCRIPT", script.c_str());
    ScopedEnv noLimit("PYX_STEP_LIMIT", nullptr);
    {
        platform::TestPatternApp app;
        ASSERT_TRUE(app.Init());
        EXPECT_FALSE(app.ShowsData());
        app.Start();
        EXPECT_EQ(app.GetTicksRun(), 5u);
    }
    Sexy::MemoryImage img;
    std::string error;
    ASSERT_TRUE(platform::LoadImageFile(shot, img, error)) << error;
    ASSERT_EQ(img.GetWidth(), 800);
    ASSERT_EQ(img.GetHeight(), 600);
    const uint32_t* bits = img.GetBits();
    int mismatches = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (bits[y * 800 + x] != platform::TestPatternApp::PatternPixel(x, y, 800, 600) && ++mismatches < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " is " << bits[y * 800 + x]
                              << ", not " << platform::TestPatternApp::PatternPixel(x, y, 800, 600);
    EXPECT_EQ(mismatches, 0);
    // The pattern itself: the bars' corners and the ramp's ends.
    EXPECT_EQ(platform::TestPatternApp::PatternPixel(0, 0, 800, 600), 0xFFFFFFFFu);
    EXPECT_EQ(platform::TestPatternApp::PatternPixel(799, 499, 800, 600), 0xFF000000u);
    EXPECT_EQ(platform::TestPatternApp::PatternPixel(0, 500, 800, 600), 0xFF000000u);
    EXPECT_EQ(platform::TestPatternApp::PatternPixel(799, 599, 800, 600), 0xFFFFFFFFu);
}

}  // namespace
