#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "framework/graphics/CParticleWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/GuiTestResources.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"

using kv::graphics::CParticleNode;
using kv::gui::CParticleWidget;
using kv::gui::CWidgetComposition;
using NodePtr = CParticleNode::NodePtr;

namespace {

NodePtr Node(float lifetime, bool eternal = false) {
    NodePtr n = boost::make_shared<CParticleNode>();
    n->SetLifetime(lifetime);
    n->SetEternal(eternal);
    return n;
}

struct Tree {
    boost::shared_ptr<CWidgetComposition> root = boost::make_shared<CWidgetComposition>("root", 0);
    boost::shared_ptr<CParticleWidget> widget = boost::make_shared<CParticleWidget>("fx", 1);
    Tree() { root->AddWidget(widget); }
};

TEST(ParticleWidgetTest, WithoutNodesRemovesItselfOnItsFirstUpdate) {
    Tree t;
    t.widget->Update(10);
    EXPECT_EQ(t.widget->GetParent(), nullptr);
    EXPECT_TRUE(t.root->IsRemovalPending(t.widget.get()));
    t.widget->Update(10);  // no parent any more: nothing happens
    t.root->Update(10);
    EXPECT_TRUE(t.root->GetChildren().empty());
}

TEST(ParticleWidgetTest, LeavesOnlyWhenEveryNodeIsDead) {
    Tree t;
    NodePtr eternal = Node(0, true);
    NodePtr shortLived = Node(25);
    t.widget->AddParticleNode(eternal);
    t.widget->AddParticleNode(shortLived);
    t.widget->AddParticleNode(NodePtr());
    EXPECT_EQ(t.widget->GetParticleNodeCount(), 2u);
    EXPECT_EQ(t.widget->GetParticleNode(1), shortLived.get());
    EXPECT_EQ(t.widget->GetParticleNode(2), nullptr);
    EXPECT_EQ(eternal->GetState(), CParticleNode::stopped);  // adding does not start
    t.widget->Start();
    for (int i = 0; i < 10; ++i)
        t.widget->Update(10);
    // The dead root node stays and keeps updating; the eternal one keeps the widget.
    EXPECT_EQ(t.widget->GetParticleNodeCount(), 2u);
    EXPECT_FLOAT_EQ(shortLived->GetLifeCounter(), 100);
    EXPECT_EQ(t.widget->GetParent(), t.root.get());
    eternal->SetEternal(false);
    t.widget->Update(10);
    EXPECT_EQ(t.widget->GetParent(), nullptr);
}

TEST(ParticleWidgetTest, StartStopDestroyReachEveryNode) {
    CParticleWidget widget("fx", 0);
    NodePtr a = Node(100), b = Node(100);
    widget.AddParticleNode(a);
    widget.AddParticleNode(b);
    widget.Start();
    EXPECT_EQ(b->GetState(), CParticleNode::running);
    widget.Stop();
    EXPECT_EQ(a->GetState(), CParticleNode::stopped);
    widget.Destroy();
    EXPECT_EQ(a->GetState(), CParticleNode::destroyed);
    EXPECT_EQ(b->GetState(), CParticleNode::destroyed);
    EXPECT_EQ(widget.GetTypeId(), "CBaseWidget");
}

// A 4 x 4 opaque red picture, centred on its node.
class ParticleDrawTest : public ::testing::Test {
protected:
    ParticleDrawTest()
        : mPicture(RedSquare()),
          mResources({{"IMAGE_DOT", mPicture.get(), ""}}),
          mScreen(64, 32) {}

    static std::unique_ptr<Sexy::MemoryImage> RedSquare() {
        auto image = gui_test::MakeStrip(1, 4, 4, {0xFFFF0000u});
        image->GetBits()[0] = 0xFFFF0000u;  // no marker pixel
        return image;
    }

    void SetUp() override {
        uint32_t* bits = mScreen.GetBits();
        for (int i = 0; i < 64 * 32; ++i)
            bits[i] = 0xFF0000FFu;  // opaque blue
    }

    uint32_t At(int x, int y) { return gui_test::Pixel(mScreen, x, y); }

    std::unique_ptr<Sexy::MemoryImage> mPicture;
    gui_test::Resources mResources;
    Sexy::MemoryImage mScreen;
};

TEST_F(ParticleDrawTest, NodesDrawCentredAtTheirPositionInTheWidget) {
    CParticleWidget widget("fx", 0);
    widget.MoveTo(20, 5);
    NodePtr node = Node(0, true);
    node->SetImage("IMAGE_DOT");
    node->SetDrawMode(false);
    node->SetPosition(10, 10);
    widget.AddParticleNode(node);
    Sexy::Graphics g(&mScreen);
    widget.Draw(&g);
    EXPECT_EQ(g.GetStateDepth(), 0u);
    // Centre (30, 15): the picture covers x 28..31, y 13..16.
    for (int y = 10; y < 20; ++y)
        for (int x = 24; x < 36; ++x) {
            const bool inside = x >= 28 && x < 32 && y >= 13 && y < 17;
            EXPECT_EQ(At(x, y), inside ? 0xFFFF0000u : 0xFF0000FFu) << x << "," << y;
        }
}

TEST_F(ParticleDrawTest, AdditiveModeTintAndChildrenOnTop) {
    CParticleWidget widget("fx", 0);
    NodePtr parent = Node(0, true);
    parent->SetImage("IMAGE_DOT");  // additive by default
    parent->SetPosition(10, 10);
    NodePtr child = Node(0, true);
    child->SetImage("IMAGE_DOT");
    child->SetDrawMode(false);
    child->SetColor(Sexy::Color(0, 255, 0, 255));  // tints red to black
    child->SetPosition(12, 10);
    NodePtr hidden = Node(0, true);
    hidden->SetImage("IMAGE_DOT");
    hidden->SetColor(Sexy::Color(255, 255, 255, 0));
    hidden->SetPosition(40, 20);
    parent->InsertParticle(child);
    widget.AddParticleNode(parent);
    widget.AddParticleNode(hidden);
    Sexy::Graphics g(&mScreen);
    widget.Draw(&g);
    EXPECT_EQ(At(8, 10), 0xFFFF00FFu);   // red added to blue
    EXPECT_EQ(At(10, 10), 0xFF000000u);  // the child (tinted black) over its parent
    EXPECT_EQ(At(13, 10), 0xFF000000u);
    EXPECT_EQ(At(40, 20), 0xFF0000FFu);  // alpha 0 leaves the screen alone
}

TEST_F(ParticleDrawTest, RotatedNodeTurnsAboutItsMiddle) {
    CParticleWidget widget("fx", 0);
    NodePtr node = Node(0, true);
    node->SetImage("IMAGE_DOT");
    node->SetDrawMode(false);
    node->SetPosition(20, 16);
    node->SetAngle(1.5707963f);
    widget.AddParticleNode(node);
    Sexy::Graphics g(&mScreen);
    widget.Draw(&g);
    // A quarter turn of a square about its middle covers the same square.
    EXPECT_EQ(At(19, 15), 0xFFFF0000u);
    EXPECT_EQ(At(18, 14), 0xFFFF0000u);
    EXPECT_EQ(At(21, 17), 0xFFFF0000u);
    EXPECT_EQ(At(23, 16), 0xFF0000FFu);
    EXPECT_EQ(At(16, 16), 0xFF0000FFu);
}

}  // namespace
