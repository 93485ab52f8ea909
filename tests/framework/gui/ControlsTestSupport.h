#pragma once
// Pictures, a font, templates and a cursor-watching application for the
// tests of the image, label, button, hyperlink and check box widgets.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "GuiTestResources.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/SexyAppBase.h"
#include "support/TempDir.h"

namespace controls_test {

// Opaque colours of the strips' columns: normal, over, pressed, disabled.
constexpr uint32_t kColumnColours[] = {0xFF203040u, 0xFF40A040u, 0xFFA04040u, 0xFF808080u};

inline void EnsureStandardCreators() {
    kv::gui::RegisterStandardWidgetCreators();
}

// The bounds of every pixel whose alpha is not 0, or an empty rectangle.
inline Sexy::Rect InkBounds(Sexy::Image& image) {
    int minX = image.GetWidth(), minY = image.GetHeight(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (gui_test::Pixel(image, x, y) >> 24) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0)
        return Sexy::Rect(0, 0, 0, 0);
    return Sexy::Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

inline bool SamePixels(Sexy::Image& a, Sexy::Image& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int i = 0; i < a.GetWidth() * a.GetHeight(); ++i)
        if (a.GetBits()[i] != b.GetBits()[i])
            return false;
    return true;
}

// The toolkit's resources: "STRIP" 160 x 20 (four 40 x 20 columns, marker
// pixel 0xFF000000 + column at each column's top left), "STRIP402" 402 x 20,
// "BOX" 40 x 20 (two columns), "WIDE" 60 x 30, "PIC" 30 x 10 and
// "FONT_TEST" (DejaVu Sans, 16 px). Templates come from text; the cursor
// manager is bound to an application that is never initialised.
class ControlsTest : public ::testing::Test {
protected:
    ControlsTest()
        : mStrip(gui_test::MakeStrip(4, 40, 20, {kColumnColours[0], kColumnColours[1], kColumnColours[2],
                                                 kColumnColours[3]})),
          mStrip402(gui_test::MakeGradient(402, 20)),
          mBox(gui_test::MakeStrip(2, 20, 20, {kColumnColours[0], kColumnColours[1]})),
          mWide(gui_test::MakeGradient(60, 30)),
          mPic(gui_test::MakeGradient(30, 10)),
          mResources({{"STRIP", mStrip.get(), ""},
                      {"STRIP402", mStrip402.get(), ""},
                      {"BOX", mBox.get(), ""},
                      {"WIDE", mWide.get(), ""},
                      {"PIC", mPic.get(), ""}},
                     true) {}

    void SetUp() override {
        setenv("PYX_DATA_HOME", mHome.Path().c_str(), 1);
        mApp = std::make_unique<Sexy::SexyAppBase>();
        kv::gui::CCursorManager::Instance().SetApplication(mApp.get());
        ResetCursor();
        EnsureStandardCreators();
    }
    void TearDown() override {
        kv::gui::CCursorManager::Instance().SetApplication(nullptr);
        mApp.reset();
        unsetenv("PYX_DATA_HOME");
    }

    static void ResetCursor() { kv::gui::CCursorManager::Instance().SetCursor(0, true); }
    static int RequestedCursor() { return kv::gui::CCursorManager::Instance().GetRequestedCursor(); }

    Sexy::Font* Font() { return mResources.Manager().GetFont("FONT_TEST"); }

    // Loads "<templates>body</templates>" and returns the template of that name.
    const kv::gui::CLoader::CTemplate* Template(const std::string& body, const std::string& name) {
        mLoader.LoadFile(mDir.Write("controls" + std::to_string(++mFiles) + ".xml",
                                    "<templates>\n" + body + "\n</templates>\n"));
        const kv::gui::CLoader::CTemplate* t = mLoader.GetTemplate(name);
        EXPECT_NE(nullptr, t) << name;
        return t;
    }

    std::unique_ptr<Sexy::MemoryImage> mStrip, mStrip402, mBox, mWide, mPic;
    gui_test::Resources mResources;
    testing_support::TempDir mDir, mHome;
    kv::gui::CLoader mLoader{false};
    int mFiles = 0;
    std::unique_ptr<Sexy::SexyAppBase> mApp;
};

}  // namespace controls_test
