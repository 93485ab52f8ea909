#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "WidgetTestSupport.h"
#include "framework/gui/CLoader.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "support/TempDir.h"

using kv::gui::CBaseWidget;
using kv::gui::CLoader;
using testing_support::TempDir;
using namespace widget_test;

namespace {

// Loads one template file and hands out its top-level templates by name.
class TemplateFile {
public:
    explicit TemplateFile(const std::string& body) : mLoader(false) {
        mLoader.LoadFile(mDir.Write("widgets.xml", "<templates>" + body + "</templates>"));
    }
    const CLoader::CTemplate& Get(const std::string& name) {
        const CLoader::CTemplate* t = mLoader.GetTemplate(name);
        if (!t)
            throw std::runtime_error("no template " + name);
        return *t;
    }

private:
    TempDir mDir;
    CLoader mLoader;
};

}  // namespace

TEST(CBaseWidgetTest, ConstructorSetsTheFieldsAndDefaults) {
    CBaseWidget w("name", 7);
    EXPECT_EQ("name", w.GetId());
    EXPECT_EQ(7, w.GetLayer());
    EXPECT_EQ(nullptr, w.GetParent());
    EXPECT_EQ(Sexy::FRect(0, 0, 0, 0), w.GetRect());
    EXPECT_TRUE(w.IsEnabled());
    EXPECT_TRUE(w.IsVisible());
    EXPECT_FALSE(w.IsModal());
    EXPECT_FALSE(w.IsClipping());
    EXPECT_EQ("CBaseWidget", w.GetTypeId());
    CBaseWidget loaded;
    EXPECT_EQ("", loaded.GetId());
    EXPECT_EQ(0, loaded.GetLayer());
}

TEST(CBaseWidgetTest, AddAndRemoveFailuresCarryTheExactTexts) {
    auto first = Composition("first", 1);
    auto second = Composition("second", 1);
    auto child = Probe("kid", 2);
    first->AddWidget(child);

    EXPECT_EQ("Trying to add widget \"kid\" to NULL composition.",
              ThrownText<std::logic_error>([&] { child->OnAdd(nullptr); }));
    EXPECT_EQ("When trying to add widget \"kid\" to composition \"second\".\n"
              "Widget already added to composition \"first\".",
              ThrownText<std::runtime_error>([&] { child->OnAdd(second.get()); }));
    EXPECT_EQ(first.get(), child->GetParent()) << "a failed add leaves the link";
    EXPECT_EQ("When trying to remove widget \"kid\" from composition \"second\".\n"
              "Element was not added to that composition.",
              ThrownText<std::runtime_error>([&] { child->OnRemove(second.get()); }));
    EXPECT_EQ("Trying to remove widget \"kid\" from NULL composition.",
              ThrownText<std::logic_error>([&] { child->OnRemove(nullptr); }));
    EXPECT_EQ(first.get(), child->GetParent()) << "a failed remove leaves the link";

    child->OnRemove(first.get());
    EXPECT_EQ(nullptr, child->GetParent());
    EXPECT_EQ("When trying to remove widget \"kid\" from composition \"first\".\n"
              "Element was not added to that composition.",
              ThrownText<std::runtime_error>([&] { child->OnRemove(first.get()); }))
        << "a widget without a parent belongs to no composition";
}

TEST(CBaseWidgetTest, InsideExcludesTheRightAndBottomEdges) {
    CBaseWidget w("w", 1);
    w.MoveTo(10, 20);
    w.Resize(30, 40);
    struct Case {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {10, 20, true},  {39.9f, 59.9f, true}, {40, 20, false},  {10, 60, false},
        {9.9f, 30, false}, {20, 19.9f, false}, {25, 30, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, w.Inside(c.x, c.y)) << c.x << "," << c.y;
}

TEST(CBaseWidgetTest, AbsolutePositionAddsEveryAncestor) {
    auto root = Composition("root", 1);
    auto window = Composition("window", 1);
    auto child = Probe("child", 1);
    root->AddWidget(window);
    window->AddWidget(child);
    window->MoveTo(10, 20);
    child->MoveTo(5, 5);
    EXPECT_EQ(Sexy::SexyVector2(15, 25), child->GetAbsPos());
    root->MoveTo(0.5f, 1.25f);
    EXPECT_EQ(Sexy::SexyVector2(15.5f, 26.25f), child->GetAbsPos());
    EXPECT_EQ(Sexy::SexyVector2(10.5f, 21.25f), window->GetAbsPos());
}

TEST(CBaseWidgetTest, HideAndDisableSetTheFlagThenCallTheHook) {
    struct Hooked : CBaseWidget {
        Hooked() : CBaseWidget("h", 1) {}
        std::string seen;
        void OnHide(bool hide) override { seen += std::string("hide") + (hide ? "1" : "0") + (IsVisible() ? "v" : "i") + " "; }
        void OnDisable(bool d) override { seen += std::string("dis") + (d ? "1" : "0") + (IsEnabled() ? "e" : "d") + " "; }
    } w;
    w.Hide(true);
    w.Disable(true);
    w.Hide(false);
    w.Disable(false);
    EXPECT_EQ("hide1i dis1d hide0v dis0e ", w.seen);
    w.SetModal(true);
    EXPECT_TRUE(w.IsModal());
}

TEST(CBaseWidgetTest, TemplateAttributesTable) {
    TemplateFile file(
        "<top_word layer='always_on_top'/>"
        "<other_case LAYER='Always_On_Top'/>"
        "<number layer='7'/>"
        "<text_layer layer='high'/>"
        "<only_width Width='30'/>"
        "<only_y y='8.5'/>"
        "<visible_true visible='true'/>"
        "<visible_one visible='1'/>"
        "<disabled_two disabled='2'/>"
        "<modal_yes modal='yes'/>"
        "<modal_one modal='1' id='renamed'/>"
        "<nothing/>");
    struct Case {
        const char* name;
        std::string id;
        int layer;
        Sexy::FRect rect;
        int resizes, moves;
        bool visible, enabled, modal;
    };
    // The widget starts as ("w", 3) at (1, 2) sized 10 x 20, visible, enabled.
    const Case cases[] = {
        {"top_word", "w", -1, {1, 2, 10, 20}, 0, 0, true, true, false},
        {"other_case", "w", 0, {1, 2, 10, 20}, 0, 0, true, true, false},
        {"number", "w", 7, {1, 2, 10, 20}, 0, 0, true, true, false},
        {"text_layer", "w", 0, {1, 2, 10, 20}, 0, 0, true, true, false},
        {"only_width", "w", 3, {1, 2, 30, 20}, 1, 0, true, true, false},
        {"only_y", "w", 3, {1, 8.5f, 10, 20}, 0, 1, true, true, false},
        {"visible_true", "w", 3, {1, 2, 10, 20}, 0, 0, false, true, false},
        {"visible_one", "w", 3, {1, 2, 10, 20}, 0, 0, true, true, false},
        {"disabled_two", "w", 3, {1, 2, 10, 20}, 0, 0, true, false, false},
        {"modal_yes", "w", 3, {1, 2, 10, 20}, 0, 0, true, true, false},
        {"modal_one", "renamed", 3, {1, 2, 10, 20}, 0, 0, true, true, true},
        {"nothing", "w", 3, {1, 2, 10, 20}, 0, 0, true, true, false},
    };
    for (const Case& c : cases) {
        CProbeWidget w("w", 3);
        w.CBaseWidget::MoveTo(1, 2);
        w.CBaseWidget::Resize(10, 20);
        w.LoadTemplate(file.Get(c.name));
        EXPECT_EQ(c.id, w.GetId()) << c.name;
        EXPECT_EQ(c.layer, w.GetLayer()) << c.name;
        EXPECT_EQ(c.rect, w.GetRect()) << c.name;
        EXPECT_EQ(c.resizes, w.resizes) << c.name;
        EXPECT_EQ(c.moves, w.moves) << c.name;
        EXPECT_EQ(c.visible, w.IsVisible()) << c.name;
        EXPECT_EQ(c.enabled, w.IsEnabled()) << c.name;
        EXPECT_EQ(c.modal, w.IsModal()) << c.name;
    }
}

TEST(CBaseWidgetTest, TemplateLayerOfAChildTakesEffectAtTheParentsNextUpdate) {
    TemplateFile file("<raise layer='9'/>");
    auto parent = Composition("p", 1);
    auto a = Probe("a", 5);
    auto b = Probe("b", 2);
    parent->AddWidget(a);
    parent->AddWidget(b);
    b->LoadTemplate(file.Get("raise"));
    EXPECT_EQ("a b", ChildIds(*parent));
    EXPECT_TRUE(parent->IsResortPending());
    parent->Update(10);
    EXPECT_EQ("b a", ChildIds(*parent));
}

TEST(CBaseWidgetTest, BeginDrawClipsWhenAskedThenTranslates) {
    Sexy::MemoryImage target(100, 100);
    struct Case {
        bool clip;
        Sexy::Rect clipRect;  // device coordinates
    };
    // The clip is the rectangle truncated to integers, in the space already
    // translated by 0.5: floor(9 + 0.5) = 9.
    const Case cases[] = {{false, {0, 0, 100, 100}}, {true, {9, 20, 30, 40}}};
    for (const Case& c : cases) {
        Sexy::Graphics g(&target);
        g.Translate(0.5f, 0);
        CProbeWidget w("w", 1);
        w.SetClip(c.clip);
        w.MoveTo(9.8f, 20.6f);
        w.Resize(30.9f, 40.2f);
        w.BeginDraw(&g);
        EXPECT_EQ(c.clipRect, g.GetClipRect()) << c.clip;
        EXPECT_FLOAT_EQ(10.3f, g.GetTransX());
        EXPECT_FLOAT_EQ(20.6f, g.GetTransY());
    }
}

TEST(CBaseWidgetTest, ADestroyedWidgetLeavesTheLoadersReapplyLists) {
    TempDir dir;
    CLoader loader(true);
    loader.LoadFile(dir.Write("screen.xml", "<templates><screen width='10'/></templates>"));
    const CLoader::CTemplate* screen = loader.GetTemplate("screen");
    ASSERT_TRUE(screen);
    auto kept = Probe("kept", 1);
    {
        auto gone = Probe("gone", 1);
        screen->RegisterWidget(gone.get());
        screen->RegisterWidget(kept.get());
        ASSERT_EQ(2u, loader.GetRegisteredWidgets("screen").size());
    }
    const std::list<CBaseWidget*> left = loader.GetRegisteredWidgets("screen");
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(kept.get(), left.front());
}
