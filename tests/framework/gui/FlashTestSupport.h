#pragma once
// Movies for the tests of the movie widget and the hint bubble: a
// description file and its frames, written to a temporary folder and named
// by absolute path.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "support/TempDir.h"

namespace flash_test {

constexpr uint32_t kFrameColours[] = {0xFFE04020u, 0xFF2040E0u};

class Movies {
public:
    // "<dir>/hint.swf": 240 x 96, two frames of 100 ms; "<dir>/empty.swf":
    // 0 x 50 without frames; "<dir>/missing.swf" has no description.
    Movies() {
        for (int i = 0; i < 2; ++i) {
            Sexy::MemoryImage frame(4, 2);
            for (int p = 0; p < 8; ++p)
                frame.GetBits()[p] = kFrameColours[i];
            EXPECT_TRUE(platform::WritePng(frame, mDir / ("frame" + std::to_string(i) + ".png")));
        }
        Write("hint", 240, 96, true);
        Write("empty", 0, 50, false);
    }

    // A movie of that size, with the two frames or none.
    std::string Write(const std::string& name, int width, int height, bool frames) {
        std::string text = "<movie width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
                           "\" frame_delay=\"100\">\n";
        if (frames)
            for (int i = 0; i < 2; ++i)
                text += "  <frame image=\"" + mDir / ("frame" + std::to_string(i) + ".png") + "\"/>\n";
        text += "</movie>\n";
        mDir.Write(name + ".movie", text);
        return Movie(name);
    }
    std::string Movie(const std::string& name) const { return mDir / (name + ".swf"); }

private:
    testing_support::TempDir mDir;
};

}  // namespace flash_test
