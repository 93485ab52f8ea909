#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <sstream>
#include <typeinfo>

#include "framework/graphics/CColorActions.h"
#include "framework/graphics/CDieOnChildDiesAction.h"
#include "framework/graphics/CLuaActions.h"
#include "framework/graphics/CMoveActions.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/graphics/CTextParticleNode.h"
#include "framework/graphics/CTransformActions.h"
#include "framework/gui/GuiTestResources.h"
#include "ParticleTestSupport.h"
#include "support/LeakCheck.h"

using namespace kv::graphics;
using kv::gui::CBaseWidget;
using kv::gui::CParticleWidget;
using NodePtr = CParticleNode::NodePtr;
using ActionPtr = CParticleNode::ActionPtr;

namespace {

class ParticleArchiveTest : public particle_test::ScriptedTest {
protected:
    ParticleArchiveTest() : mDot(gui_test::MakeStrip(1, 4, 4, {0xFFFF0000u})),
                            mResources({{"IMAGE_DOT", mDot.get(), ""}}, true) {}

    static std::string Save(const boost::shared_ptr<CBaseWidget>& widget) {
        std::stringstream stream;
        {
            boost::archive::binary_oarchive ar(stream, 0);
            ar << widget;
        }
        return stream.str();
    }
    static boost::shared_ptr<CBaseWidget> Load(const std::string& bytes) {
        std::stringstream stream(bytes);
        boost::archive::binary_iarchive ar(stream, 0);
        boost::shared_ptr<CBaseWidget> widget;
        ar >> widget;
        return widget;
    }

    // Everything a node shows or carries, compared field by field.
    static void ExpectSameTree(const CParticleNode& a, const CParticleNode& b, const std::string& path) {
        EXPECT_EQ(typeid(a), typeid(b)) << path;
        EXPECT_EQ(a.GetState(), b.GetState()) << path;
        EXPECT_FLOAT_EQ(a.GetLifetime(), b.GetLifetime()) << path;
        EXPECT_FLOAT_EQ(a.GetLifeCounter(), b.GetLifeCounter()) << path;
        EXPECT_FLOAT_EQ(a.GetAngle(), b.GetAngle()) << path;
        EXPECT_FLOAT_EQ(a.GetScale(), b.GetScale()) << path;
        EXPECT_EQ(a.GetPosition(), b.GetPosition()) << path;
        EXPECT_EQ(a.GetPrevPosition(), b.GetPrevPosition()) << path;
        EXPECT_EQ(a.GetStartPosition(), b.GetStartPosition()) << path;
        EXPECT_EQ(a.GetSpeed(), b.GetSpeed()) << path;
        EXPECT_EQ(a.GetAccel(), b.GetAccel()) << path;
        EXPECT_EQ(a.GetSize(), b.GetSize()) << path;
        EXPECT_EQ(a.GetColor(), b.GetColor()) << path;
        EXPECT_EQ(a.IsEternal(), b.IsEternal()) << path;
        EXPECT_EQ(a.GetDrawMode(), b.GetDrawMode()) << path;
        EXPECT_EQ(a.GetImage().GetImageId(), b.GetImage().GetImageId()) << path;
        EXPECT_EQ(a.GetImage().GetImage() != nullptr, b.GetImage().GetImage() != nullptr) << path;
        EXPECT_EQ(a.GetImage().GetColor(), b.GetImage().GetColor()) << path;
        EXPECT_FLOAT_EQ(a.GetImage().GetAngle(), b.GetImage().GetAngle()) << path;
        ASSERT_EQ(a.GetActions().size(), b.GetActions().size()) << path;
        for (size_t i = 0; i < a.GetActions().size(); ++i) {
            const CParticleAction& x = *a.GetActions()[i];
            const CParticleAction& y = *b.GetActions()[i];
            EXPECT_EQ(typeid(x), typeid(y)) << path << " action " << i;
            EXPECT_FLOAT_EQ(x.GetTime(), y.GetTime()) << path << " action " << i;
            EXPECT_EQ(x.GetMode(), y.GetMode()) << path << " action " << i;
            EXPECT_EQ(x.HasFired(), y.HasFired()) << path << " action " << i;
        }
        ASSERT_EQ(a.GetParticleNumber(), b.GetParticleNumber()) << path;
        for (int i = 0; i < a.GetParticleNumber(); ++i)
            ExpectSameTree(*a.GetParticle(i), *b.GetParticle(i), path + "/" + std::to_string(i));
    }

    std::unique_ptr<Sexy::MemoryImage> mDot;
    gui_test::Resources mResources;
};

TEST_F(ParticleArchiveTest, RunningEffectContinuesWhereItWasAfterLoading) {
    Run("emits = 0 function emit(node) emits = emits + 1 end "
        "acts = 0 function act(node, dt) acts = acts + 1 end");
    auto widget = boost::make_shared<CParticleWidget>("fx", 3);
    widget->MoveTo(3, 4);
    auto emitter = boost::make_shared<CLuaEmitter>(&mLua, "emit", 70);
    NodePtr root = boost::make_shared<CParticleNode>(emitter, true);
    root->SetImage("IMAGE_DOT");
    widget->AddParticleNode(root);

    auto shared = boost::make_shared<CRotateAction>(0.5f);
    std::vector<ActionPtr> actions{
        boost::make_shared<CMoveAction>(),
        boost::make_shared<CLineMoveAction>(0, 0, 100, 50),
        boost::make_shared<CBezierMoveAction>(0, 0, 10, 90, 80, 20, 100, 100),
        boost::make_shared<CSpiralMoveAction>(50, 50, 90, 70, 2, false),
        boost::make_shared<CFadeAction>(0, 255),
        boost::make_shared<CCycleFadeAction>(10, 250),
        boost::make_shared<CColorAction>(Sexy::Color(0, 0, 0), Sexy::Color(250, 120, 60), 900),
        boost::make_shared<CScaleAction>(1, 2),
        boost::make_shared<CChangeSizeAction>(4, 4, 40, 20),
        boost::make_shared<CRotateAction>(-2),
        boost::make_shared<CLuaAction>(&mLua, "act"),
        boost::make_shared<CLuaStringAction>(&mLua, "strings = (strings or 0) + 1"),
        boost::make_shared<CDieOnChildDiesAction>(),
    };
    actions[1]->EndActionTime(1000);
    actions[2]->EndActionTime(1000);
    actions[3]->EndActionTime(1000);
    actions[4]->EndActionTime(1000);
    actions[5]->StartActionTime(200);
    actions[5]->EndActionTime(900);
    actions[7]->PeriodActionTime(5, 0, 400);
    actions[8]->EndActionTime(1000);
    actions[11]->OnceActionTime(300);
    for (const ActionPtr& action : actions) {
        NodePtr child = boost::make_shared<CParticleNode>();
        child->SetLifetime(5000);
        child->SetSpeed(20, -10);
        child->SetAccel(0, 30);
        child->SetImage("IMAGE_DOT");
        child->SetDrawMode(false);
        child->AddAction(action);
        child->AddAction(shared);
        if (dynamic_cast<CDieOnChildDiesAction*>(action.get()))
            child->InsertParticle(boost::make_shared<CParticleNode>(CParticleNode::EmitterPtr(), true));
        root->InsertParticle(child);
    }
    auto text = boost::make_shared<CTextParticleNode>("Go", "FONT_TEST");
    text->SetLifetime(5000);
    root->InsertParticle(text);
    widget->Start();
    for (int i = 0; i < 50; ++i)
        widget->Update(10);
    EXPECT_EQ(Number("emits"), 7);

    const auto loadedWidget = boost::dynamic_pointer_cast<CParticleWidget>(Load(Save(widget)));
    ASSERT_TRUE(loadedWidget);
    EXPECT_EQ(loadedWidget->GetId(), "fx");
    EXPECT_EQ(loadedWidget->GetLayer(), 3);
    EXPECT_FLOAT_EQ(loadedWidget->GetRect().mX, 3);
    ASSERT_EQ(loadedWidget->GetParticleNodeCount(), 1u);
    CParticleNode& loadedRoot = *loadedWidget->GetParticleNode(0);
    ExpectSameTree(*root, loadedRoot, "root");

    // The machine comes back by id; the emitter's clock and the shared action stay one object.
    auto* loadedEmitter = dynamic_cast<CLuaEmitter*>(loadedRoot.GetEmitter().get());
    ASSERT_NE(loadedEmitter, nullptr);
    EXPECT_EQ(loadedEmitter->GetLua(), &mLua);
    EXPECT_EQ(loadedEmitter->GetFunction(), "emit");
    EXPECT_FLOAT_EQ(loadedEmitter->GetAccumulatedTime(), emitter->GetAccumulatedTime());
    EXPECT_EQ(loadedRoot.GetParticle(0)->GetActions()[1], loadedRoot.GetParticle(5)->GetActions()[1]);
    auto* loadedText = dynamic_cast<CTextParticleNode*>(loadedRoot.GetParticle(13));
    ASSERT_NE(loadedText, nullptr);
    ASSERT_NE(loadedText->GetOwnedImage(), nullptr);  // rebuilt after loading
    EXPECT_EQ(loadedText->GetOwnedImage()->GetWidth(), text->GetOwnedImage()->GetWidth());

    // Both go on in step: the loaded copy continues, not restarts.
    for (int i = 0; i < 40; ++i) {
        widget->Update(10);
        loadedWidget->Update(10);
    }
    ExpectSameTree(*root, loadedRoot, "root after 400 ms");
    EXPECT_EQ(Number("emits"), 7 + 2 * 5);  // at 560, 630, 700, 770 and 840 ms in each copy
}

TEST_F(ParticleArchiveTest, ParamEmitterAndNullsRoundTrip) {
    auto widget = boost::make_shared<CParticleWidget>();
    auto emitter = boost::make_shared<CLuaParamStringEmitter>(&mLua, "f", "sparks", 40);
    emitter->Update(25);
    emitter->Stop();
    widget->AddParticleNode(boost::make_shared<CParticleNode>(emitter, false));
    widget->AddParticleNode(boost::make_shared<CParticleNode>());
    auto loaded = boost::dynamic_pointer_cast<CParticleWidget>(Load(Save(widget)));
    ASSERT_TRUE(loaded);
    auto* e = dynamic_cast<CLuaParamStringEmitter*>(loaded->GetParticleNode(0)->GetEmitter().get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetParameter(), "sparks");
    EXPECT_EQ(e->GetFunction(), "f");
    EXPECT_EQ(e->GetLua(), &mLua);
    EXPECT_FLOAT_EQ(e->GetPeriod(), 40);
    EXPECT_FLOAT_EQ(e->GetAccumulatedTime(), 25);
    EXPECT_FALSE(e->IsEnabled());
    EXPECT_EQ(loaded->GetParticleNode(1)->GetEmitter(), nullptr);
}

TEST_F(ParticleArchiveTest, TruncatedArchiveIsAnErrorNotACrash) {
    auto widget = boost::make_shared<CParticleWidget>("fx", 1);
    NodePtr node = boost::make_shared<CParticleNode>();
    node->AddAction(boost::make_shared<CLuaAction>(&mLua, "act"));
    widget->AddParticleNode(node);
    const std::string bytes = Save(widget);
    // The archive library leaks the objects it had half built when a load
    // fails; that is its own behaviour, not a fault of the particles.
    PYX_LSAN_DISABLE();
    for (size_t cut : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 3})
        EXPECT_ANY_THROW(Load(bytes.substr(0, cut))) << cut;
    PYX_LSAN_ENABLE();
}

}  // namespace
