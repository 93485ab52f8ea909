#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "support/TempDir.h"

using kv::gui::CLoader;
using kv::gui::CSexyWidgetAgent;
using kv::gui::CWidgetComposition;
using testing_support::TempDir;
using namespace widget_test;

namespace {

class CWidgetCompositionTest : public testing::Test {
protected:
    CallLog log;
    boost::shared_ptr<CProbeComposition> root = Composition("root", 1, nullptr);

    boost::shared_ptr<CProbeWidget> Add(const std::string& id, int layer) {
        auto w = Probe(id, layer, &log);
        root->AddWidget(w);
        return w;
    }
};

}  // namespace

// ---- order ----

TEST_F(CWidgetCompositionTest, LayerOrderingTable) {
    struct Case {
        std::vector<int> layers;  // added in this order as w0, w1, ...
        const char* ids;
        const char* layersAfter;
    };
    const Case cases[] = {
        {{0}, "w0", "1"},
        {{0, 0}, "w1 w0", "1 1"},                 // equal layers: the later one on top
        {{-1, 0}, "w0 w1", "-1 1"},               // a 0 after "always_on_top" children takes 1
        {{-1, -1, 0}, "w1 w0 w2", "-1 -1 1"},
        {{5, 0}, "w1 w0", "5 5"},                 // 0 takes the first ordinary child's layer
        {{5, -1, 3}, "w1 w0 w2", "-1 5 3"},
        {{5, -1, 3, -2}, "w1 w3 w0 w2", "-1 -2 5 3"},  // unsigned: -2 just below -1
        {{2, 4, 3, 4}, "w3 w1 w2 w0", "4 4 3 2"},
    };
    for (const Case& c : cases) {
        auto comp = Composition("c", 1);
        for (size_t i = 0; i < c.layers.size(); ++i)
            comp->AddWidget(Probe("w" + std::to_string(i), c.layers[i]));
        EXPECT_EQ(c.ids, ChildIds(*comp)) << c.ids;
        EXPECT_EQ(c.layersAfter, ChildLayers(*comp)) << c.ids;
    }
}

TEST_F(CWidgetCompositionTest, LayerChangesWaitForTheNextUpdateAndSortStably) {
    auto a = Add("a", 3);
    auto b = Add("b", 2);
    auto c = Add("c", 2);  // c before b: added later
    ASSERT_EQ("a c b", ChildIds(*root));
    b->SetLayer(3);
    a->SetLayer(2);
    EXPECT_EQ("a c b", ChildIds(*root)) << "nothing moves before the update";
    EXPECT_TRUE(root->IsResortPending());
    root->UpdateF(5);
    EXPECT_EQ("b a c", ChildIds(*root)) << "a keeps its place before c among the 2s";
    EXPECT_FALSE(root->IsResortPending());
    c->SetLayer(CBaseWidget::always_on_top);
    root->Update(10);
    EXPECT_EQ("c b a", ChildIds(*root));
}

// ---- removal ----

TEST_F(CWidgetCompositionTest, RemovalIsDeferredToTheNextUpdate) {
    auto a = Add("a", 2);
    boost::weak_ptr<CBaseWidget> watch = a;
    EXPECT_TRUE(root->RemoveWidget(a));
    EXPECT_EQ(nullptr, a->GetParent()) << "the link goes at once";
    EXPECT_EQ(a, root->GetWidget("a")) << "still listed until the flush";
    EXPECT_TRUE(root->IsRemovalPending(a.get()));

    Sexy::MemoryImage target(10, 10);
    Sexy::Graphics g(&target);
    root->Draw(&g);
    root->KeyDown(65, 0);
    EXPECT_EQ("a:Draw() a:KeyDown(65,0)", log.Joined()) << "drawn and given input until then";

    log.Clear();
    a.reset();
    root->Update(10);
    EXPECT_EQ("", log.Joined()) << "the flush comes before the children's updates";
    EXPECT_EQ(nullptr, root->GetWidget("a"));
    EXPECT_TRUE(watch.expired()) << "the list held the last reference";
}

TEST_F(CWidgetCompositionTest, RemoveByPointerOrIdAndMissingChildren) {
    auto a = Add("same", 2);
    auto b = Add("same", 3);
    auto stranger = Probe("stranger", 1);
    EXPECT_FALSE(root->RemoveWidget(stranger.get()));
    EXPECT_FALSE(root->RemoveWidget("nobody"));
    EXPECT_FALSE(root->RemoveWidget(static_cast<const CBaseWidget*>(nullptr)));
    EXPECT_TRUE(root->RemoveWidget("same")) << "the first in list order";
    EXPECT_EQ(nullptr, b->GetParent());
    EXPECT_EQ(root.get(), a->GetParent());
    root->Update(10);
    EXPECT_EQ("same", ChildIds(*root));
    EXPECT_EQ(a, root->GetWidget("same"));
}

TEST_F(CWidgetCompositionTest, RemovingTwiceBeforeTheUpdateThrowsTheSecondTime) {
    auto a = Add("a", 2);
    EXPECT_TRUE(root->RemoveWidget(a));
    EXPECT_EQ("When trying to remove widget \"a\" from composition \"root\".\n"
              "Element was not added to that composition.",
              ThrownText<std::runtime_error>([&] { root->RemoveWidget(a); }));
    root->Update(10);
    EXPECT_EQ("", ChildIds(*root));
}

TEST_F(CWidgetCompositionTest, RemovedThenAddedAgainIsListedOnceWithItsLink) {
    auto a = Add("a", 2);
    Add("b", 4);
    root->RemoveWidget(a);
    a->SetLayer(7);
    root->AddWidget(a);
    EXPECT_EQ("a b", ChildIds(*root)) << "listed once, at its new layer, before the update";
    EXPECT_EQ(root.get(), a->GetParent());
    EXPECT_FALSE(root->IsRemovalPending(a.get()));
    root->Update(10);
    EXPECT_EQ("a b", ChildIds(*root));
    EXPECT_EQ(root.get(), a->GetParent());
}

TEST_F(CWidgetCompositionTest, DisabledCompositionFlushesAndSortsButUpdatesNoChild) {
    auto a = Add("a", 2);
    auto b = Add("b", 3);
    root->RemoveWidget(b);
    a->SetLayer(1);
    auto c = Add("c", 0);  // takes layer 3 from b, which is still listed first
    root->Disable(true);
    log.Clear();
    root->Update(10);
    root->UpdateF(2);
    EXPECT_EQ("", log.Joined());
    EXPECT_EQ(nullptr, root->GetWidget("b"));
    EXPECT_FALSE(root->IsResortPending());
    EXPECT_EQ("c a", ChildIds(*root));
    root->Disable(false);
    root->Update(10);
    EXPECT_EQ("c:Update(10) a:Update(10)", log.Joined());
}

TEST_F(CWidgetCompositionTest, ClearingDropsEverythingAtOnceAndUnlinksTheChildren) {
    auto a = Add("a", 2);
    auto b = Add("b", 3);
    root->RemoveWidget(b);
    boost::weak_ptr<CBaseWidget> watchB = b;
    b.reset();
    root->ClearWidgets();
    EXPECT_EQ("", ChildIds(*root));
    EXPECT_TRUE(watchB.expired()) << "the queue let go too";
    EXPECT_EQ(nullptr, a->GetParent()) << "no link to a composition that no longer lists it";
    auto other = Composition("other", 1);
    other->AddWidget(a);
    EXPECT_EQ(other.get(), a->GetParent());
}

TEST_F(CWidgetCompositionTest, ChildrenThatOutliveTheirCompositionLoseTheLink) {
    auto a = Add("a", 2);
    auto inner = Composition("inner", 2);
    root->AddWidget(inner);
    auto b = Probe("b", 1);
    inner->AddWidget(b);
    root.reset();
    EXPECT_EQ(nullptr, a->GetParent());
    EXPECT_EQ(nullptr, inner->GetParent());
    EXPECT_EQ(inner.get(), b->GetParent()) << "only the destroyed composition's links go";
    EXPECT_EQ(Sexy::SexyVector2(0, 0), b->GetAbsPos());
}

// ---- adding that fails ----

TEST_F(CWidgetCompositionTest, FailedAddLeavesTheListAndTheChildUnchanged) {
    auto other = Composition("other", 1);
    auto kid = Probe("kid", 0);
    other->AddWidget(kid);
    kid->SetLayer(0);
    Add("x", 4);
    EXPECT_EQ("When trying to add widget \"kid\" to composition \"root\".\n"
              "Widget already added to composition \"other\".",
              ThrownText<std::runtime_error>([&] { root->AddWidget(kid); }));
    EXPECT_EQ("x", ChildIds(*root)) << "not left in the list";
    EXPECT_EQ(other.get(), kid->GetParent());
    EXPECT_EQ(0, kid->GetLayer());
    EXPECT_EQ("Trying to add a NULL widget to composition \"root\".",
              ThrownText<std::logic_error>([&] { root->AddWidget(WidgetPtr()); }));
}

TEST_F(CWidgetCompositionTest, AnOnAddThatThrowsLeavesNothingBehind) {
    struct Refusing : CWidgetComposition {
        Refusing() : CWidgetComposition("refusing", 3) {}
        void OnAction(const std::string& action, CBaseWidget*) override {
            if (action == "on_add")
                throw std::runtime_error("no thanks");
        }
    };
    auto r = boost::make_shared<Refusing>();
    EXPECT_EQ("no thanks", ThrownText<std::runtime_error>([&] { root->AddWidget(r); }));
    EXPECT_EQ("", ChildIds(*root));
    EXPECT_EQ(nullptr, r->GetParent()) << "the link set before the action is dropped again";
}

TEST_F(CWidgetCompositionTest, TheAgentIsRefusedAndNotListed) {
    auto agent = boost::make_shared<CSexyWidgetAgent>();
    EXPECT_EQ("Trying to add CSexyWidgetAgent to another composition! It is FORBIDDEN!",
              ThrownText<std::logic_error>([&] { root->AddWidget(agent); }));
    EXPECT_EQ("", ChildIds(*root));
}

TEST_F(CWidgetCompositionTest, NoTreeBecomesACycle) {
    // agent > top > middle > leaf, with "pending" removed from middle but not
    // yet flushed, so still listed there.
    auto agent = boost::make_shared<CSexyWidgetAgent>();
    agent->SetId("agent");
    auto top = Composition("top", 1);
    auto middle = Composition("middle", 1);
    auto pending = Composition("pending", 1);
    agent->AddWidget(top);
    top->AddWidget(middle);
    middle->AddWidget(pending);
    middle->RemoveWidget(pending);
    struct Case {
        const char* what;
        boost::shared_ptr<CWidgetComposition> into;
        boost::shared_ptr<CWidgetComposition> child;
    };
    const Case cases[] = {
        {"itself", middle, middle},
        {"a parent into its child", middle, top},
        {"a grandparent into a grandchild", pending, top},
        {"the root agent into a descendant", middle, agent},
        {"a composition into one it still lists", pending, middle},
    };
    for (const Case& c : cases) {
        const std::string before = ChildIds(*c.into);
        const CWidgetComposition* parentBefore = c.child->GetParent();
        EXPECT_EQ("Trying to add widget \"" + c.child->GetId() + "\" to composition \"" + c.into->GetId() +
                      "\", which is that widget or lies inside it.",
                  ThrownText<std::logic_error>([&] { c.into->AddWidget(c.child); }))
            << c.what;
        EXPECT_EQ(before, ChildIds(*c.into)) << c.what;
        EXPECT_EQ(parentBefore, c.child->GetParent()) << c.what;
    }
}

// ---- input ----

TEST_F(CWidgetCompositionTest, KeysAndMouseReachEnabledChildrenHighestLayerFirst) {
    Add("low", 1);
    Add("top", CBaseWidget::always_on_top);
    Add("mid", 5);
    auto off = Add("off", 3);
    off->Disable(true);
    auto hidden = Add("hidden", 2);
    hidden->Hide(true);
    root->MoveTo(10.9f, -20.7f);
    struct Case {
        std::function<void()> send;
        const char* call;  // as each child receives it
    };
    const Case cases[] = {
        {[&] { root->KeyChar('a', 4); }, "KeyChar(97,4)"},
        {[&] { root->KeyDown(13, 1); }, "KeyDown(13,1)"},
        {[&] { root->KeyUp(13, 2); }, "KeyUp(13,2)"},
        {[&] { root->MouseWheel(-2); }, "MouseWheel(-2)"},
        // Mouse coordinates lose the own position, truncated toward zero.
        {[&] { root->MouseMove(50, 50); }, "MouseMove(40,70)"},
        {[&] { root->MouseDrag(11, 0); }, "MouseDrag(1,20)"},
        {[&] { root->MouseUp(10, -20, 1); }, "MouseUp(0,0,1)"},
        {[&] { root->MouseDown(60, 30, 2, 5); }, "MouseDown(50,50,2,5)"},
        {[&] { root->DoubleClick(60, 30); }, "DoubleClick(50,50)"},
    };
    for (const Case& c : cases) {
        log.Clear();
        c.send();
        const std::string call = c.call;
        EXPECT_EQ("top:" + call + " mid:" + call + " hidden:" + call + " low:" + call, log.Joined());
    }
}

TEST_F(CWidgetCompositionTest, AModalChildEndsEveryDispatchWhetherOrNotItHandled) {
    Add("low", 1);
    auto modal = Add("modal", 5);
    Add("top", 6);
    modal->SetModal(true);
    const std::vector<std::function<void()>> sends = {
        [&] { root->KeyChar('a', 0); }, [&] { root->KeyDown(1, 0); },     [&] { root->KeyUp(1, 0); },
        [&] { root->MouseWheel(1); },   [&] { root->MouseMove(1, 1); },   [&] { root->MouseDrag(1, 1); },
        [&] { root->MouseUp(1, 1, 0); },
    };
    for (size_t i = 0; i < sends.size(); ++i) {
        log.Clear();
        sends[i]();
        ASSERT_EQ(2u, log.entries.size()) << i;
        EXPECT_EQ(0u, log.entries[1].find("modal:")) << i;
    }
    log.Clear();
    EXPECT_FALSE(root->MouseDown(1, 1, 0, 0));
    EXPECT_FALSE(root->DoubleClick(1, 1));
    EXPECT_EQ("top:MouseDown(1,1,0,0) modal:MouseDown(1,1,0,0) top:DoubleClick(1,1) modal:DoubleClick(1,1)",
              log.Joined());
    modal->Disable(true);
    log.Clear();
    root->KeyDown(1, 0);
    EXPECT_EQ("top:KeyDown(1,0) low:KeyDown(1,0)", log.Joined()) << "a disabled modal child stops nothing";
}

TEST_F(CWidgetCompositionTest, AClaimedClickStopsAtTheChildAddedLast) {
    auto first = Add("first", 2);
    auto second = Add("second", 2);
    first->claim = second->claim = true;
    EXPECT_TRUE(root->MouseDown(3, 4, 0, 0));
    EXPECT_EQ("second:MouseDown(3,4,0,0)", log.Joined());
    log.Clear();
    second->claim = false;
    EXPECT_TRUE(root->DoubleClick(3, 4));
    EXPECT_EQ("second:DoubleClick(3,4) first:DoubleClick(3,4)", log.Joined());
    first->claim = false;
    EXPECT_FALSE(root->MouseDown(3, 4, 0, 0));
}

TEST_F(CWidgetCompositionTest, NestedCompositionsGetTheirOwnCoordinates) {
    auto window = Composition("window", 2);
    window->MoveTo(100, 50);
    root->AddWidget(window);
    root->MoveTo(10, 10);
    auto button = Probe("button", 1, &log);
    window->AddWidget(button);
    root->MouseDown(115, 65, 0, 0);
    EXPECT_EQ("button:MouseDown(5,5,0,0)", log.Joined());
}

// ---- walks that change the tree ----

TEST_F(CWidgetCompositionTest, AChildThatRemovesItselfMidWalkLetsTheOthersHaveTheEvent) {
    auto a = Add("a", 3);
    Add("b", 2);
    a->hook = [&](const std::string&) { root->RemoveWidget(a.get()); };
    root->KeyDown(1, 0);
    EXPECT_EQ("a:KeyDown(1,0) b:KeyDown(1,0)", log.Joined());
}

TEST_F(CWidgetCompositionTest, ClearingTheCompositionMidWalkEndsTheWalkSafely) {
    // Every walk: the first child empties the list, which destroys every
    // child; the one being called must survive its call, and nobody later in
    // the walk is called.
    struct Case {
        const char* name;
        std::function<void(CWidgetComposition&)> walk;
    };
    Sexy::MemoryImage target(10, 10);
    Sexy::Graphics g(&target);
    const Case cases[] = {
        {"Update", [](CWidgetComposition& c) { c.Update(10); }},
        {"UpdateF", [](CWidgetComposition& c) { c.UpdateF(10); }},
        {"Draw", [&g](CWidgetComposition& c) { c.Draw(&g); }},
        {"KeyDown", [](CWidgetComposition& c) { c.KeyDown(1, 0); }},
        {"MouseMove", [](CWidgetComposition& c) { c.MouseMove(1, 1); }},
        {"MouseDown", [](CWidgetComposition& c) { c.MouseDown(1, 1, 0, 0); }},
    };
    for (const Case& c : cases) {
        log.Clear();
        auto comp = Composition("comp", 1);
        // Draw walks lowest first, the others highest first.
        const bool lowFirst = std::string(c.name) == "Draw";
        {
            auto first = Probe("first", lowFirst ? 1 : 3, &log);
            auto second = Probe("second", 2, &log);
            comp->AddWidget(first);
            comp->AddWidget(second);
            CProbeWidget* self = first.get();
            first->hook = [this, comp, self](const std::string&) {
                comp->ClearWidgets();
                log.Add(self->GetId() + ":survived");
            };
        }
        c.walk(*comp);
        ASSERT_EQ(2u, log.entries.size()) << c.name << ": " << log.Joined();
        EXPECT_EQ("first:survived", log.entries[1]) << c.name;
        EXPECT_EQ("", ChildIds(*comp)) << c.name;
    }
}

TEST_F(CWidgetCompositionTest, ACompositionDroppedByItsOwnerMidWalkLivesUntilTheWalkEnds) {
    auto comp = Composition("comp", 1, &log);
    auto a = Probe("a", 3, &log);
    auto b = Probe("b", 2, &log);
    comp->AddWidget(a);
    comp->AddWidget(b);
    boost::weak_ptr<CBaseWidget> watch = comp;
    CWidgetComposition* raw = comp.get();
    a->hook = [&comp](const std::string&) { comp.reset(); };
    raw->Update(10);
    EXPECT_EQ("comp:Update(10) a:Update(10) b:Update(10)", log.Joined());
    EXPECT_TRUE(watch.expired());
}

TEST_F(CWidgetCompositionTest, AChildFlushedMidWalkStaysValidUntilTheWalkEnds) {
    // a's draw removes b and runs an update, whose flush drops the list's
    // last reference to b while the draw walk still has b ahead of it.
    auto a = Add("a", 1);
    auto b = Add("b", 5);
    boost::weak_ptr<CBaseWidget> watch = b;
    b.reset();
    a->hook = [&](const std::string& call) {
        if (call == "a:Draw()") {
            root->RemoveWidget("b");
            root->Update(10);
        }
    };
    Sexy::MemoryImage target(10, 10);
    Sexy::Graphics g(&target);
    root->Draw(&g);
    EXPECT_EQ("a:Draw() a:Update(10) b:Draw()", log.Joined());
    EXPECT_TRUE(watch.expired()) << "freed once the walk is over";
    EXPECT_EQ("a", ChildIds(*root));
}

TEST_F(CWidgetCompositionTest, WalksOfTheSameCompositionMayNest) {
    auto a = Add("a", 3);
    Add("b", 2);
    int depth = 0;
    a->hook = [&](const std::string& call) {
        if (call.find("KeyDown(1,") != std::string::npos && depth++ == 0)
            root->KeyDown(2, 0);
    };
    root->KeyDown(1, 0);
    EXPECT_EQ("a:KeyDown(1,0) a:KeyDown(2,0) b:KeyDown(2,0) b:KeyDown(1,0)", log.Joined());
}

TEST_F(CWidgetCompositionTest, ChildrenAddedMidWalkWaitForTheNextWalk) {
    auto a = Add("a", 3);
    a->hook = [&](const std::string& call) {
        if (call.find("KeyDown") != std::string::npos)
            root->AddWidget(Probe("late", 1, &log));
    };
    root->KeyDown(1, 0);
    EXPECT_EQ("a:KeyDown(1,0)", log.Joined());
    a->hook = nullptr;
    log.Clear();
    root->KeyDown(2, 0);
    EXPECT_EQ("a:KeyDown(2,0) late:KeyDown(2,0)", log.Joined());
}

// ---- drawing, hiding, disabling ----

TEST_F(CWidgetCompositionTest, DrawsVisibleChildrenLowestFirstInsideItsOwnSpace) {
    auto low = Add("low", 1);
    auto high = Add("high", 9);
    Add("hidden", 5)->Hide(true);
    root->MoveTo(5.5f, 7);
    root->Resize(20, 30);
    root->SetClip(true);
    Sexy::MemoryImage target(100, 100);
    Sexy::Graphics g(&target);
    g.Translate(1, 2);
    root->Draw(&g);
    EXPECT_EQ("low:Draw() high:Draw()", log.Joined());
    EXPECT_FLOAT_EQ(6.5f, high->drawTransX);
    EXPECT_FLOAT_EQ(9, high->drawTransY);
    EXPECT_EQ(Sexy::Rect(6, 9, 20, 30), high->drawClip);
    EXPECT_EQ(0u, g.GetStateDepth());
    EXPECT_FLOAT_EQ(1, g.GetTransX()) << "the state is restored";
    EXPECT_EQ(Sexy::Rect(0, 0, 100, 100), g.GetClipRect());
}

TEST_F(CWidgetCompositionTest, DrawingStateIsRestoredWhenAChildThrows) {
    auto bad = Add("bad", 1);
    bad->hook = [](const std::string&) { throw std::runtime_error("broken picture"); };
    root->MoveTo(3, 4);
    Sexy::MemoryImage target(10, 10);
    Sexy::Graphics g(&target);
    EXPECT_THROW(root->Draw(&g), std::runtime_error);
    EXPECT_EQ(0u, g.GetStateDepth());
    EXPECT_FLOAT_EQ(0, g.GetTransX());
}

TEST_F(CWidgetCompositionTest, HidingOrDisablingReachesTheWholeSubtreeAndOverwritesItsFlags) {
    auto inner = Composition("inner", 2);
    root->AddWidget(inner);
    auto leaf = Probe("leaf", 1);
    auto other = Probe("other", 1);
    inner->AddWidget(leaf);
    root->AddWidget(other);
    leaf->Hide(true);
    leaf->Disable(true);
    root->Hide(true);
    EXPECT_FALSE(inner->IsVisible());
    EXPECT_FALSE(other->IsVisible());
    root->Hide(false);
    EXPECT_TRUE(leaf->IsVisible()) << "shown again with its ancestors";
    root->Disable(false);
    EXPECT_TRUE(leaf->IsEnabled());
    root->Disable(true);
    EXPECT_FALSE(leaf->IsEnabled());
    EXPECT_FALSE(other->IsEnabled());
}

TEST_F(CWidgetCompositionTest, AddAndRemoveRaiseTheCompositionsOwnActions) {
    auto inner = Composition("inner", 2);
    root->AddWidget(inner);
    root->RemoveWidget(inner);
    ASSERT_EQ(2u, inner->actions.size());
    EXPECT_EQ("on_add", inner->actions[0].action);
    EXPECT_EQ(nullptr, inner->actions[0].source);
    EXPECT_TRUE(inner->actions[0].hadParent) << "raised once the link is set";
    EXPECT_EQ("on_remove", inner->actions[1].action);
    EXPECT_TRUE(inner->actions[1].hadParent) << "raised before the link goes";
    EXPECT_TRUE(root->actions.empty());
}

TEST_F(CWidgetCompositionTest, ToLocalTruncatesIntegersAndSubtractsFloats) {
    root->MoveTo(2.9f, -3.9f);
    int x = 10, y = 10;
    root->ToLocal(x, y);
    EXPECT_EQ(8, x);
    EXPECT_EQ(13, y);
    float fx = 10, fy = 10;
    root->ToLocal(fx, fy);
    EXPECT_FLOAT_EQ(7.1f, fx);
    EXPECT_FLOAT_EQ(13.9f, fy);
}

// ---- templates ----

namespace {

boost::shared_ptr<CBaseWidget> MakeTemplateProbe(const CLoader::CTemplate* t) {
    auto w = boost::make_shared<CProbeWidget>("", 0);
    w->LoadTemplate(*t);
    return w;
}

}  // namespace

TEST_F(CWidgetCompositionTest, TemplateBuildsKnownChildrenThenReadsItsOwnAttributes) {
    auto& registry = kv::gui::CWidgetCreatorRegistry::Instance();
    if (!registry.IsRegistered("test_probe"))
        registry.Register(&MakeTemplateProbe, "test_probe");
    TempDir dir;
    CLoader loader(false);
    loader.LoadFile(dir.Write("t.xml",
                              "<root>"
                              "<panel id='panel' width='100' x='4' disabled='1' visible='0'>"
                              "  <test_probe id='p1' layer='3'/>"
                              "  <not_a_widget id='skipped'/>"
                              "  <Test_Probe id='p2' layer='3'/>"
                              "</panel>"
                              "</root>"));
    CProbeComposition panel("", 0);
    panel.LoadTemplate(*loader.GetTemplate("panel"));
    EXPECT_EQ("panel", panel.GetId());
    EXPECT_EQ("p2 p1", ChildIds(panel));
    EXPECT_EQ(Sexy::FRect(4, 0, 100, 0), panel.GetRect());
    for (const WidgetPtr& child : panel.GetChildren()) {
        EXPECT_FALSE(child->IsEnabled()) << "the composition's flag reaches the children built first";
        EXPECT_FALSE(child->IsVisible());
        EXPECT_EQ(&panel, child->GetParent());
    }
}
