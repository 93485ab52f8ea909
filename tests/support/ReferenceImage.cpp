#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"

namespace testing_support {

void ExpectMatchesReference(Sexy::MemoryImage* frame, const std::string& reference, const std::string& outputDir,
                            const std::string& outputName, const std::string& label) {
    ASSERT_TRUE(frame);
    if (const char* write = std::getenv("PYX_WRITE_REFERENCE"); write && std::string(write) == "1") {
        std::string error;
        ASSERT_TRUE(platform::WritePng(*frame, reference, &error)) << error;
    }
    Sexy::MemoryImage expected;
    std::string error;
    ASSERT_TRUE(platform::LoadImageFile(reference, expected, error)) << error;
    ASSERT_EQ(expected.GetWidth(), frame->GetWidth());
    ASSERT_EQ(expected.GetHeight(), frame->GetHeight());
    Sexy::MemoryImage diff(frame->GetWidth(), frame->GetHeight());
    int differing = 0;
    for (int i = 0; i < frame->GetWidth() * frame->GetHeight(); ++i) {
        const bool same = frame->GetBits()[i] == expected.GetBits()[i];
        diff.GetBits()[i] = same ? 0xFF000000u : 0xFFFF00FFu;
        differing += same ? 0 : 1;
    }
    if (differing) {
        platform::WritePng(*frame, outputDir + "/" + outputName + "_actual.png");
        platform::WritePng(diff, outputDir + "/" + outputName + "_diff.png");
    }
    EXPECT_EQ(0, differing) << label << ": pictures written to " << outputDir;
}

}  // namespace testing_support
