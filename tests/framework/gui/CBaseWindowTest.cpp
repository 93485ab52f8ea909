#include "framework/gui/CBaseWindow.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <climits>
#include <string>
#include <vector>

#include "GuiTestResources.h"
#include "WidgetTestSupport.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CLuaWindow.h"
#include "platform/Graphics.h"
#include "platform/GraphicsRecorder.h"
#include "platform/MemoryImage.h"
#include "support/TempDir.h"

using kv::gui::CBaseWindow;
using kv::gui::CImage;
using kv::gui::CImageWidget;
using kv::gui::CLoader;
using kv::gui::CLuaWindow;
using testing_support::TempDir;
using namespace widget_test;

namespace {

// A 200 x 100 window at (300, 200) in a root at the origin, over the
// 800 x 600 screen used when no application runs.
class WindowDragTest : public testing::Test {
protected:
    void SetUp() override {
        window->Resize(200, 100);
        window->MoveTo(300, 200);
        root->AddWidget(window);
    }

    boost::shared_ptr<CProbeComposition> root = Composition("root", 1);
    boost::shared_ptr<CBaseWindow> window = boost::make_shared<CBaseWindow>(CImage(), "w", 2);
};

}  // namespace

TEST(CBaseWindowTest, TheImageConstructorMakesAMoveableModalWindowOfItsBackground) {
    auto picture = gui_test::MakeGradient(30, 20);
    gui_test::Resources resources({{"BACK", picture.get(), ""}});
    CBaseWindow window(CImage("BACK"), "dlg", 4);

    EXPECT_EQ("dlg", window.GetId());
    EXPECT_EQ(4, window.GetLayer());
    EXPECT_EQ("CBaseWindow", window.GetTypeId());
    EXPECT_TRUE(window.IsMoveable());
    EXPECT_TRUE(window.IsModal());
    EXPECT_FALSE(window.IsDragging());
    EXPECT_EQ(INT_MAX, window.GetResult());
    EXPECT_EQ(Sexy::FRect(0, 0, 30, 20), window.GetRect());

    const boost::shared_ptr<CImageWidget>& back = window.GetBackground();
    ASSERT_TRUE(back);
    ASSERT_EQ(1u, window.GetChildren().size());
    EXPECT_EQ(back, window.GetChildren().front()) << "the background is also a child";
    EXPECT_EQ(1, back->GetLayer());
    EXPECT_EQ(&window, back->GetParent());
    EXPECT_FALSE(back->IsEnabled()) << "clicks pass through the background";
    EXPECT_EQ("BACK", back->GetImage().GetImageId());
    EXPECT_TRUE(back->GetImage().GetFlags() & CImage::box_image);

    // The window's size carries over to the background, which stays at (0, 0).
    window.MoveTo(15, 25);
    window.Resize(120, 80);
    EXPECT_EQ(Sexy::FRect(15, 25, 120, 80), window.GetRect());
    EXPECT_EQ(Sexy::FRect(0, 0, 120, 80), back->GetRect());
    EXPECT_EQ(kv::gui::CIntVector(120, 80), back->GetImage().GetSize());
}

TEST(CBaseWindowTest, TheTemplateConstructorWithoutATemplateIsAFixedEmptyWindow) {
    CBaseWindow window(static_cast<const CLoader::CTemplate*>(nullptr));
    EXPECT_FALSE(window.GetBackground());
    EXPECT_TRUE(window.GetChildren().empty());
    EXPECT_FALSE(window.IsMoveable());
    EXPECT_FALSE(window.IsModal());
    EXPECT_EQ(INT_MAX, window.GetResult());
    window.Resize(10, 10);  // no background to size
    window.ReturnResult(3);
    EXPECT_EQ(3, window.GetResult());
}

TEST(CBaseWindowTest, DrawsItsBackgroundStretchedAsABoxAtItsPosition) {
    struct BoxRecorder : Sexy::GraphicsRecorder {
        std::vector<Sexy::Rect> dests;
        float transX = 0, transY = 0;
        void DrawImageBox(const Sexy::Graphics& g, Sexy::Image*, const Sexy::Rect& dest,
                          const Sexy::Rect&) override {
            dests.push_back(dest);
            transX = g.GetTransX();
            transY = g.GetTransY();
        }
    };
    auto picture = gui_test::MakeGradient(6, 6);
    gui_test::Resources resources({{"BACK", picture.get(), ""}});
    auto root = Composition("root", 1);
    auto window = boost::make_shared<CBaseWindow>(CImage("BACK"), "w", 1);
    window->MoveTo(30, 40);
    window->Resize(100, 50);
    root->AddWidget(window);

    Sexy::MemoryImage screen(200, 200);
    Sexy::Graphics g(&screen);
    BoxRecorder recorder;
    g.SetRecorder(&recorder);
    root->Draw(&g);

    ASSERT_EQ(1u, recorder.dests.size());
    EXPECT_EQ(Sexy::Rect(0, 0, 100, 50), recorder.dests[0]);
    EXPECT_EQ(30, recorder.transX);
    EXPECT_EQ(40, recorder.transY);
    // The picture covers the whole window and nothing outside it.
    EXPECT_NE(0u, gui_test::Pixel(screen, 30, 40) >> 24);
    EXPECT_NE(0u, gui_test::Pixel(screen, 129, 89) >> 24);
    EXPECT_EQ(0u, gui_test::Pixel(screen, 130, 90) >> 24);
    EXPECT_EQ(0u, gui_test::Pixel(screen, 29, 39) >> 24);
}

TEST_F(WindowDragTest, ADragMovesTheWindowAndKeepsFiftyPixelsOnTheScreen) {
    struct Case {
        const char* name;
        float parentX;  // the root's position: the clamp works on absolute positions
        int toX, toY;
        float x, y;  // the window's position afterwards (in the root)
    };
    // The drag starts at (310, 220) in the root, i.e. (10, 20) in the window.
    const Case cases[] = {
        {"a plain move", 0, 410, 270, 400, 250},
        {"far left: right edge 50 from the left", 0, -1000, 220, -150, 200},
        {"far right: left edge 50 from the right", 0, 5000, 220, 750, 200},
        {"far up: bottom edge 50 from the top", 0, 310, -1000, 300, -50},
        {"far down: top edge 50 from the bottom", 0, 310, 5000, 300, 550},
        {"far left inside a shifted parent", 100, -1000, 220, -250, 200},
        {"far right inside a shifted parent", 100, 5000, 220, 650, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->MoveTo(c.parentX, 0);
        window->MoveTo(300, 200);
        ASSERT_TRUE(window->MouseDown(310, 220, 0, 0));
        ASSERT_TRUE(window->IsDragging());
        window->MouseDrag(c.toX, c.toY);
        EXPECT_EQ(c.x, window->GetRect().mX);
        EXPECT_EQ(c.y, window->GetRect().mY);
        window->MouseUp(c.toX, c.toY, 0);
        EXPECT_FALSE(window->IsDragging());
    }
}

TEST_F(WindowDragTest, WhereAClickLandsDecidesBetweenDragClaimAndPassingOn) {
    auto button = Probe("button", 5);
    button->Resize(20, 20);
    button->MoveTo(50, 50);  // (350..370, 250..270) in the root
    window->AddWidget(button);
    auto off = Probe("off", 6);
    off->Resize(20, 20);
    off->MoveTo(100, 10);
    off->Disable(true);
    window->AddWidget(off);

    struct Case {
        const char* name;
        bool moveable;
        int x, y, button;
        bool claimed, dragging;
    };
    const Case cases[] = {
        {"on the background", true, 310, 210, 0, true, true},
        {"on a disabled child", true, 405, 215, 0, true, true},
        {"on an enabled child", true, 355, 255, 0, true, false},
        {"a fixed window", false, 310, 210, 0, true, false},
        {"the right button", true, 310, 210, 1, false, false},
        {"outside", true, 299, 210, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->SetMoveable(c.moveable);
        EXPECT_EQ(c.claimed, window->MouseDown(c.x, c.y, c.button, 0));
        EXPECT_EQ(c.dragging, window->IsDragging());
        window->MouseUp(c.x, c.y, c.button);
    }
}

TEST_F(WindowDragTest, MovesWithoutAButtonAndALostMoveableFlagEndTheDrag) {
    ASSERT_TRUE(window->MouseDown(310, 220, 0, 0));
    window->MouseMove(320, 230);
    EXPECT_FALSE(window->IsDragging());
    window->MouseDrag(400, 400);
    EXPECT_EQ(300, window->GetRect().mX) << "no drag, no move";

    ASSERT_TRUE(window->MouseDown(310, 220, 0, 0));
    window->SetMoveable(false);
    window->MouseDrag(400, 400);
    EXPECT_FALSE(window->IsDragging());
    EXPECT_EQ(Sexy::FRect(300, 200, 200, 100), window->GetRect());
}

TEST(CBaseWindowTest, AModalWindowStopsClicksOutsideItAndAnyWindowClaimsClicksInside) {
    struct Case {
        const char* name;
        bool modal;
        int x, y;
        bool reachesBelow;
    };
    const Case cases[] = {
        {"modal, inside", true, 50, 50, false},
        {"modal, outside", true, 300, 300, false},
        {"not modal, inside", false, 50, 50, false},
        {"not modal, outside", false, 300, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog log;
        auto root = Composition("root", 1);
        auto below = Probe("below", 1, &log);
        below->Resize(800, 600);
        root->AddWidget(below);
        auto window = boost::make_shared<CBaseWindow>(CImage(), "w", 2);
        window->Resize(100, 100);
        window->SetModal(c.modal);
        root->AddWidget(window);
        root->MouseDown(c.x, c.y, 0, 0);
        EXPECT_EQ(c.reachesBelow, !log.entries.empty()) << log.Joined();
    }
}

TEST(CBaseWindowTest, CloseLeavesTheParentAtItsNextUpdate) {
    auto root = Composition("root", 1);
    auto window = boost::make_shared<CBaseWindow>(CImage(), "w", 2);
    window->Close();  // no parent: nothing
    root->AddWidget(window);
    window->Close();
    EXPECT_TRUE(root->IsRemovalPending(window.get()));
    root->Update(10);
    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_EQ(nullptr, window->GetParent());
}

// ------------------------------------------------------------ templates

namespace {

class WindowTemplateTest : public testing::Test {
protected:
    void Load(const std::string& body) {
        mLoader.LoadFile(mDir.Write("windows.xml", "<templates>\n" + body + "\n</templates>\n"));
    }
    const CLoader::CTemplate* Get(const std::string& name) { return mLoader.GetTemplate(name); }

    std::unique_ptr<Sexy::MemoryImage> mPicture = gui_test::MakeGradient(40, 30);
    gui_test::Resources mResources{{{"BACK", mPicture.get(), ""}}};
    TempDir mDir;
    CLoader mLoader{false};
};

}  // namespace

TEST_F(WindowTemplateTest, BackMoveableAndSizeComeFromTheTemplate) {
    Load("<plain/>\n"
         "<pictured back=\"BACK\"/>\n"
         "<stretched back=\"BACK\" width=\"120\" height=\"90\" x=\"5\" y=\"6\"/>\n"
         "<moving moveable=\"1\" modal=\"1\"/>\n"
         "<fixed moveable=\"0\"/>\n");
    struct Case {
        const char* name;
        bool lua;  // a Lua window starts moveable and modal
        const char* backId;
        Sexy::FRect rect;
        bool moveable, modal;
    };
    const Case cases[] = {
        {"plain", false, "", Sexy::FRect(0, 0, 0, 0), false, false},
        {"pictured", false, "BACK", Sexy::FRect(0, 0, 40, 30), false, false},
        {"stretched", false, "BACK", Sexy::FRect(5, 6, 120, 90), false, false},
        {"moving", false, "", Sexy::FRect(0, 0, 0, 0), true, true},
        {"plain", true, "", Sexy::FRect(0, 0, 0, 0), true, true},
        {"fixed", true, "", Sexy::FRect(0, 0, 0, 0), false, true},
        {"stretched", true, "BACK", Sexy::FRect(5, 6, 120, 90), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.lua ? " (Lua window)" : ""));
        const CLoader::CTemplate* t = Get(c.name);
        ASSERT_TRUE(t);
        std::unique_ptr<CBaseWindow> window;
        if (c.lua)
            window = std::make_unique<CLuaWindow>(t, nullptr);
        else
            window = std::make_unique<CBaseWindow>(t);
        EXPECT_EQ(c.rect, window->GetRect());
        EXPECT_EQ(c.moveable, window->IsMoveable());
        EXPECT_EQ(c.modal, window->IsModal());
        const boost::shared_ptr<CImageWidget>& back = window->GetBackground();
        ASSERT_TRUE(back) << "a background is made even without \"back\"";
        EXPECT_EQ(c.backId, back->GetImage().GetImageId());
        EXPECT_TRUE(back->GetImage().GetFlags() & CImage::box_image);
        EXPECT_EQ(Sexy::FRect(0, 0, c.rect.mWidth, c.rect.mHeight), back->GetRect());
        EXPECT_EQ(1, back->GetLayer());
    }
}

TEST_F(WindowTemplateTest, ApplyingATemplateAgainRebuildsTheContent) {
    Load("<first back=\"BACK\" moveable=\"1\"/>\n"
         "<second width=\"70\" height=\"20\"/>\n");
    CBaseWindow window(Get("first"));
    auto extra = Probe("extra", 3);
    window.AddWidget(extra);
    const boost::shared_ptr<CImageWidget> oldBack = window.GetBackground();
    ASSERT_EQ(2u, window.GetChildren().size());

    window.LoadTemplate(*Get("second"));
    ASSERT_EQ(1u, window.GetChildren().size()) << "every old child is dropped at once";
    EXPECT_NE(oldBack, window.GetBackground());
    EXPECT_EQ(window.GetBackground(), window.GetChildren().front());
    EXPECT_EQ(nullptr, oldBack->GetParent());
    EXPECT_EQ(nullptr, extra->GetParent());
    EXPECT_EQ("", window.GetBackground()->GetImage().GetImageId());
    EXPECT_TRUE(window.IsMoveable()) << "an absent \"moveable\" keeps the flag";
    EXPECT_EQ(Sexy::FRect(0, 0, 70, 20), window.GetBackground()->GetRect());
}
