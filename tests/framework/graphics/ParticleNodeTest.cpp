#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <vector>

#include "framework/graphics/CMoveActions.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CTextParticleNode.h"
#include "framework/gui/GuiTestResources.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"

using namespace kv::graphics;
using NodePtr = CParticleNode::NodePtr;

namespace {

// Counts its calls and records the clock of the node it is given.
class CountingAction : public CParticleAction {
public:
    void Do(CParticleNode* node, float dt) override {
        ++calls;
        lastDt = dt;
        lastCounter = node ? node->GetLifeCounter() : -1;
    }
    int calls = 0;
    float lastDt = 0;
    float lastCounter = 0;
};

class CountingEmitter : public CParticleEmitter {
public:
    void Start() override {
        ++starts;
        CParticleEmitter::Start();
    }
    void Stop() override {
        ++stops;
        CParticleEmitter::Stop();
    }
    void Update(float dt) override { updates.push_back(dt); }
    void Emit(CParticleNode* node) override { emitted.push_back(node); }
    int starts = 0, stops = 0;
    std::vector<float> updates;
    std::vector<CParticleNode*> emitted;
};

NodePtr Node(float lifetime, bool eternal = false) {
    NodePtr n = boost::make_shared<CParticleNode>();
    n->SetLifetime(lifetime);
    n->SetEternal(eternal);
    return n;
}

TEST(ParticleNodeTest, DefaultsMatchTheirDocumentedValues) {
    CParticleNode n;
    EXPECT_EQ(n.GetState(), CParticleNode::stopped);
    EXPECT_FLOAT_EQ(n.GetLifetime(), 0);
    EXPECT_FLOAT_EQ(n.GetScale(), 1);
    EXPECT_EQ(n.GetColor(), Sexy::Color(255, 255, 255, 255));
    EXPECT_TRUE(n.GetDrawMode());
    EXPECT_FALSE(n.IsEternal());
    EXPECT_EQ(n.GetImage().GetImage(), nullptr);
    EXPECT_FALSE(n.IsDead());  // lifetime 0 is not below a counter of 0
}

TEST(ParticleNodeTest, OnlyARunningNodeUpdates) {
    NodePtr n = Node(1000);
    auto action = boost::make_shared<CountingAction>();
    auto emitter = boost::make_shared<CountingEmitter>();
    NodePtr withEmitter = boost::make_shared<CParticleNode>(emitter, false);
    n->AddAction(action);
    n->Update(10);
    EXPECT_EQ(action->calls, 0);
    EXPECT_FLOAT_EQ(n->GetLifeCounter(), 0);
    n->Start();
    n->Update(10);
    n->Update(15);
    EXPECT_EQ(action->calls, 2);
    EXPECT_FLOAT_EQ(action->lastDt, 15);
    EXPECT_FLOAT_EQ(action->lastCounter, 25);  // the counter advances before the actions

    withEmitter->Start();
    withEmitter->Update(7);
    EXPECT_EQ(emitter->starts, 1);
    EXPECT_EQ(emitter->updates, std::vector<float>{7});
    EXPECT_EQ(emitter->emitted, std::vector<CParticleNode*>{withEmitter.get()});
    withEmitter->Stop();
    EXPECT_EQ(emitter->stops, 1);
    EXPECT_FALSE(emitter->IsEnabled());
}

TEST(ParticleNodeTest, ActionsRunInTheOrderAdded) {
    NodePtr n = Node(1000);
    n->SetSpeed(1000, 0);
    // The line sets the position, then the move adds one step's travel to it.
    auto line = boost::make_shared<CLineMoveAction>(50, 0, 50, 0);
    n->AddAction(line);
    n->AddAction(boost::make_shared<CMoveAction>());
    n->AddAction(CParticleNode::ActionPtr());  // ignored
    EXPECT_EQ(n->GetActions().size(), 2u);
    n->Start();
    n->Update(10);
    EXPECT_FLOAT_EQ(n->GetPosition().x, 60);
}

TEST(ParticleNodeTest, ChildWithoutLifetimeDiesAndIsRemovedInItsFirstUpdate) {
    NodePtr parent = Node(0, true);
    NodePtr mortal = Node(0);
    NodePtr living = Node(100);
    parent->InsertParticle(mortal);
    parent->InsertParticle(living);
    parent->Start();
    parent->Update(10);
    EXPECT_EQ(parent->GetParticleNumber(), 1);
    EXPECT_EQ(parent->GetParticle(0), living.get());
    EXPECT_EQ(parent->GetParticle(1), nullptr);
    parent->Update(95);
    EXPECT_EQ(parent->GetParticleNumber(), 0);
}

TEST(ParticleNodeTest, DeadChildrenAreRemovedAndTheOthersKeepTheirOrder) {
    NodePtr parent = Node(0, true);
    std::vector<NodePtr> kids{Node(50), Node(500), Node(20), Node(500)};
    for (const NodePtr& k : kids)
        parent->InsertParticle(k);
    parent->Start();
    parent->Update(30);
    ASSERT_EQ(parent->GetParticleNumber(), 3);
    parent->Update(30);
    ASSERT_EQ(parent->GetParticleNumber(), 2);
    EXPECT_EQ(parent->GetParticle(0), kids[1].get());
    EXPECT_EQ(parent->GetParticle(1), kids[3].get());
}

TEST(ParticleNodeTest, ADeadNodeDiesWithItsChildren) {
    NodePtr root = Node(0, true);
    NodePtr middle = Node(50);
    NodePtr leaf = Node(1000, true);  // eternal, but its parent dies
    boost::weak_ptr<CParticleNode> watchLeaf = leaf;
    middle->InsertParticle(leaf);
    root->InsertParticle(middle);
    root->Start();
    leaf.reset();
    middle.reset();
    root->Update(40);
    EXPECT_FALSE(watchLeaf.expired());
    root->Update(40);
    EXPECT_EQ(root->GetParticleNumber(), 0);
    EXPECT_TRUE(watchLeaf.expired());
}

TEST(ParticleNodeTest, StopAndDestroyReleaseTheChildren) {
    NodePtr n = Node(1000);
    n->InsertParticle(Node(1000));
    n->Start();
    n->Stop();
    EXPECT_EQ(n->GetParticleNumber(), 0);
    EXPECT_EQ(n->GetState(), CParticleNode::stopped);
    n->Start();
    EXPECT_EQ(n->GetParticleNumber(), 0);

    n->InsertParticle(Node(1000));
    n->SetEternal(true);
    n->Destroy();
    EXPECT_EQ(n->GetParticleNumber(), 0);
    EXPECT_TRUE(n->IsDead());
    EXPECT_FALSE(n->IsEternal());
    EXPECT_FLOAT_EQ(n->GetLifetime(), -1);
    n->SetLifetime(500);  // a destroyed node keeps -1
    EXPECT_FLOAT_EQ(n->GetLifetime(), -1);
}

TEST(ParticleNodeTest, InsertStartsTheChildOnlyWhenRunning) {
    NodePtr stopped = Node(1000);
    NodePtr a = Node(1000);
    stopped->InsertParticle(a);
    EXPECT_EQ(a->GetState(), CParticleNode::stopped);

    NodePtr running = Node(1000);
    running->Start();
    NodePtr b = Node(1000);
    b->Start();
    b->Update(300);
    running->InsertParticle(b);
    EXPECT_EQ(b->GetState(), CParticleNode::running);
    EXPECT_FLOAT_EQ(b->GetLifeCounter(), 0);
    stopped->Start();
    EXPECT_EQ(a->GetState(), CParticleNode::running);
}

TEST(ParticleNodeTest, InsertRefusesCycles) {
    NodePtr a = Node(1000), b = Node(1000), c = Node(1000);
    a->InsertParticle(b);
    b->InsertParticle(c);
    a->InsertParticle(a);
    c->InsertParticle(a);
    a->InsertParticle(CParticleNode::NodePtr());
    EXPECT_EQ(a->GetParticleNumber(), 1);
    EXPECT_EQ(c->GetParticleNumber(), 0);
    EXPECT_TRUE(a->HoldsBelow(c.get()));
}

TEST(ParticleNodeTest, SetterRules) {
    CParticleNode n;
    n.SetSize(10, 20);
    n.SetSize(0, 5);
    n.SetSize(5, -1);
    EXPECT_EQ(n.GetSize(), Sexy::SexyVector2(10, 20));
    EXPECT_EQ(n.GetImage().GetSize().x, 10);
    n.SetSize(10.9f, 20.5f);
    EXPECT_EQ(n.GetImage().GetSize().x, 10);
    EXPECT_EQ(n.GetImage().GetSize().y, 20);
    n.SetScale(0);
    n.SetScale(-2);
    EXPECT_FLOAT_EQ(n.GetScale(), 1);
    n.SetScale(2);
    EXPECT_FLOAT_EQ(n.GetImage().GetScale(), 2);
    n.SetAngle(0.5f);
    EXPECT_FLOAT_EQ(n.GetImage().GetAngle(), 0.5f);
    n.SetColor(Sexy::Color(1, 2, 3, 4));
    EXPECT_EQ(n.GetImage().GetColor(), Sexy::Color(1, 2, 3, 4));
}

TEST(ParticleNodeTest, FirstPositionBecomesTheStartPosition) {
    CParticleNode n;
    n.SetPosition(5, 6);
    EXPECT_EQ(n.GetStartPosition(), Sexy::SexyVector2(5, 6));
    EXPECT_EQ(n.GetPrevPosition(), Sexy::SexyVector2(0, 0));
    n.SetPosition(7, 8);
    EXPECT_EQ(n.GetStartPosition(), Sexy::SexyVector2(5, 6));
    EXPECT_EQ(n.GetPrevPosition(), Sexy::SexyVector2(5, 6));

    CParticleNode zero;
    zero.SetPosition(0, 0);
    zero.SetPosition(3, 4);  // the start is still exactly (0, 0)
    EXPECT_EQ(zero.GetStartPosition(), Sexy::SexyVector2(3, 4));
}

TEST(ParticleNodeTest, SetImageCentresTheCell) {
    auto strip = gui_test::MakeStrip(4, 10, 6, {0xFFFF0000u});
    gui_test::Resources resources({{"IMAGE_STRIP", strip.get(), "cols=\"4\""}});
    CParticleNode n;
    n.SetImage("IMAGE_STRIP");
    ASSERT_NE(n.GetImage().GetImage(), nullptr);
    EXPECT_TRUE(n.GetImage().GetFlags() & kv::gui::CImage::center_pos);
    EXPECT_EQ(n.GetImage().GetCenterPos(), Sexy::SexyVector2(5, 3));
}

TEST(ParticleNodeTest, TextNodeBuildsAWhiteImageOnce) {
    gui_test::Resources resources({}, true);
    CTextParticleNode empty;
    EXPECT_EQ(empty.GetImage().GetImage(), nullptr);
    CTextParticleNode noText("", "FONT_TEST");
    EXPECT_EQ(noText.GetImage().GetImage(), nullptr);
    CTextParticleNode unknownFont("x", "FONT_NONE");
    EXPECT_EQ(unknownFont.GetImage().GetImage(), nullptr);

    CTextParticleNode text("Hi", "FONT_TEST");
    Sexy::MemoryImage* image = text.GetOwnedImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(text.GetImage().GetImage(), image);
    EXPECT_TRUE(text.GetImage().GetFlags() & kv::gui::CImage::center_pos);
    Sexy::Font* font = kv::gui::GetFontResource("FONT_TEST");
    EXPECT_EQ(image->GetWidth(), font->StringWidth(" Hi "));
    EXPECT_EQ(image->GetHeight(), font->GetHeight());
    // Only white ink, and none in the leading blank.
    int ink = 0;
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x) {
            const uint32_t p = gui_test::Pixel(*image, x, y);
            if (p >> 24) {
                ++ink;
                EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu);
                EXPECT_GE(x, font->CharWidth(' '));
            }
        }
    EXPECT_GT(ink, 10);
    text.RebuildImage();
    EXPECT_EQ(text.GetOwnedImage(), image);
}

// Copies of a text node's image (a script's image widget or button made
// from node:GetImage()) share its picture, so they outlive the node safely.
TEST(ParticleNodeTest, CopiesOfATextNodesImageOutliveTheNode) {
    gui_test::Resources resources({}, true);
    auto text = boost::make_shared<CTextParticleNode>("Hi", "FONT_TEST");
    ASSERT_NE(text->GetOwnedImage(), nullptr);
    const int width = text->GetOwnedImage()->GetWidth();
    kv::gui::CImage copy = text->GetImage();
    text.reset();
    ASSERT_NE(copy.GetImage(), nullptr);
    EXPECT_EQ(copy.GetImageSize().x, width);
    Sexy::MemoryImage canvas(64, 32);
    Sexy::Graphics g(&canvas);
    copy.Draw(&g, 32, 16);
    kv::gui::CImage later = copy;
    copy.SetImage(static_cast<Sexy::Image*>(nullptr));
    EXPECT_EQ(later.GetImageSize().x, width) << "the last copy still holds the picture";
}

TEST(ParticleNodeTest, TextNodeWithoutResourceManagerHasNoImage) {
    ASSERT_EQ(kv::gui::g_ResourceManager, nullptr);
    CTextParticleNode text("Hi", "FONT_TEST");
    EXPECT_EQ(text.GetImage().GetImage(), nullptr);
}

}  // namespace
