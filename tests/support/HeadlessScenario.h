#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/MemoryImage.h"
#include "platform/SexyAppBase.h"
#include "support/TempDir.h"

namespace testing_support {

// Drawing the art a scenario's manifest names.
uint32_t Argb(int a, int r, int g, int b);
void Fill(Sexy::MemoryImage& image, int x0, int y0, int w, int h, uint32_t colour);
// A framed box: a two-pixel border around the fill.
void Box(Sexy::MemoryImage& image, int x0, int y0, int w, int h, uint32_t border, uint32_t fill);

void CopyFile(const std::string& from, const std::string& to);
// The system's DejaVu Sans, else the copy under data/fonts.
std::string FontFile();

// The part of a scenario fixture that runs a headless application in a
// temporary working folder. The folder the test started in is kept: the
// pictures of a mismatch are written there.
class HeadlessScenario {
protected:
    // Gives the working folder the named subfolders and fonts/ with the
    // font, and moves into it.
    void EnterWorkFolder(std::initializer_list<const char*> folders);
    // Starts the application, its data home a folder of its own, and loads
    // one group of the resource manifest.
    void StartApp(const std::string& resourcesFile, const std::string& group);
    // Back to the folder the test started in; the data home is forgotten.
    void LeaveWorkFolder();

    TempDir mWork, mHome;
    std::string mOutputDir;
    std::unique_ptr<Sexy::SexyAppBase> app;
};

}  // namespace testing_support
