#include "support/HeadlessScenario.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/Headless.h"
#include "platform/ResourceManager.h"

namespace testing_support {

uint32_t Argb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

void Fill(Sexy::MemoryImage& image, int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            image.GetBits()[y * image.GetWidth() + x] = colour;
}

void Box(Sexy::MemoryImage& image, int x0, int y0, int w, int h, uint32_t border, uint32_t fill) {
    Fill(image, x0, y0, w, h, border);
    Fill(image, x0 + 2, y0 + 2, w - 4, h - 4, fill);
}

void CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    ASSERT_TRUE(in) << from;
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    ASSERT_TRUE(out) << to;
}

std::string FontFile() {
    const std::string system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (std::ifstream(system))
        return system;
    return SourceDir() + "/data/fonts/DejaVuSans.ttf";
}

void HeadlessScenario::EnterWorkFolder(std::initializer_list<const char*> folders) {
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    mOutputDir = cwd;
    for (const char* folder : folders)
        mWork.Write(std::string(folder) + "/.keep", "");
    mWork.Write("fonts/.keep", "");
    CopyFile(FontFile(), mWork / "fonts/DejaVuSans.ttf");
    ASSERT_EQ(0, chdir(mWork.Path().c_str()));
}

void HeadlessScenario::StartApp(const std::string& resourcesFile, const std::string& group) {
    platform::SetHeadless(true);
    setenv("PYX_DATA_HOME", mHome.Path().c_str(), 1);
    app = std::make_unique<Sexy::SexyAppBase>();
    app->Init();
    ASSERT_TRUE(app->mWidgetManager);
    ASSERT_TRUE(app->mResourceManager->ParseResourcesFile(resourcesFile)) << app->mResourceManager->GetErrorText();
    ASSERT_TRUE(app->mResourceManager->LoadResources(group)) << app->mResourceManager->GetErrorText();
}

void HeadlessScenario::LeaveWorkFolder() {
    unsetenv("PYX_DATA_HOME");
    if (!mOutputDir.empty()) {
        EXPECT_EQ(0, chdir(mOutputDir.c_str()));
    }
}

}  // namespace testing_support
