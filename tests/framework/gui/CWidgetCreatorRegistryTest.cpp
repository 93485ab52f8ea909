#include "framework/gui/CWidgetCreatorRegistry.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <stdexcept>
#include <string>

#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "support/TempDir.h"

namespace {

using kv::gui::CBaseWidget;
using kv::gui::CLoader;
using kv::gui::CWidgetComposition;
using kv::gui::CWidgetCreatorRegistrar;
using kv::gui::CWidgetCreatorRegistry;
using CTemplate = CLoader::CTemplate;
using WidgetPtr = boost::shared_ptr<CBaseWidget>;

// Built from a template; remembers which creator made it.
class MadeWidget : public CBaseWidget {
public:
    MadeWidget(const CTemplate* t, const std::string& by) : CBaseWidget(by, 0) { LoadTemplate(*t); }
};

WidgetPtr First(const CTemplate* t) { return boost::make_shared<MadeWidget>(t, "first"); }
WidgetPtr Second(const CTemplate* t) { return boost::make_shared<MadeWidget>(t, "second"); }
WidgetPtr Throwing(const CTemplate*) { throw std::runtime_error("constructor failed"); }

class FromTemplate : public CBaseWidget {
public:
    explicit FromTemplate(const CTemplate* t) : CBaseWidget("from_template", 0) { LoadTemplate(*t); }
};

// A composition that builds its children from its template.
WidgetPtr Panel(const CTemplate* t) {
    auto panel = boost::make_shared<CWidgetComposition>("panel", 0);
    panel->LoadTemplate(*t);
    return panel;
}

// Registered once for the whole binary, as the game does at start-up.
const CWidgetCreatorRegistrar kRegistrations[] = {
    {&First, "test_made_widget"},
    {&Throwing, "test_throwing_widget"},
    {&kv::gui::CreateWidgetFromTemplate<FromTemplate>, "test_from_template"},
    {&Panel, "test_panel"},
};

class RegistryTest : public ::testing::Test {
protected:
    CLoader& Load(const std::string& body) {
        mLoader.LoadFile(mDir.Write("t.xml", "<t>" + body + "</t>"));
        return mLoader;
    }
    testing_support::TempDir mDir;
    CLoader mLoader{false};
};

TEST_F(RegistryTest, CreatesTheWidgetOfATagAndNothingForAnUnknownTag) {
    Load("<Test_Made_Widget x=\"7\"/><unknown_widget/><test_from_template y=\"3\"/>");
    const CWidgetCreatorRegistry& registry = CWidgetCreatorRegistry::Instance();

    // The tag was folded to lower case before the lookup.
    WidgetPtr made = registry.Create(*mLoader.GetTemplate("test_made_widget"));
    ASSERT_TRUE(made);
    EXPECT_EQ("first", made->GetId());
    EXPECT_EQ(7.0f, made->GetRect().mX);

    WidgetPtr fromTemplate = registry.Create(mLoader.GetTemplate("test_from_template"));
    ASSERT_TRUE(fromTemplate);
    EXPECT_EQ(3.0f, fromTemplate->GetRect().mY);

    EXPECT_FALSE(registry.Create(*mLoader.GetTemplate("unknown_widget")));
    EXPECT_FALSE(registry.Create(static_cast<const CTemplate*>(nullptr)));
}

TEST_F(RegistryTest, AKeywordCanBeRegisteredOnce) {
    CWidgetCreatorRegistry& registry = CWidgetCreatorRegistry::Instance();
    try {
        registry.Register(&Second, "test_made_widget");
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ("Trying to register creator on keyword \"test_made_widget\" twice!", e.what());
    }
    Load("<test_made_widget/>");
    EXPECT_EQ("first", registry.Create(*mLoader.GetTemplate("test_made_widget"))->GetId());

    // A null creator is not stored, so the keyword stays free.
    registry.Register(nullptr, "test_null_creator");
    EXPECT_FALSE(registry.IsRegistered("test_null_creator"));
    registry.Register(&Second, "test_null_creator");
    EXPECT_TRUE(registry.IsRegistered("test_null_creator"));
}

TEST_F(RegistryTest, ExceptionsOfACreatorPassThrough) {
    Load("<test_throwing_widget/>");
    EXPECT_THROW(CWidgetCreatorRegistry::Instance().Create(*mLoader.GetTemplate("test_throwing_widget")),
                 std::runtime_error);
}

TEST_F(RegistryTest, ACompositionBuildsItsRegisteredChildrenAndSkipsTheOthers) {
    Load("<test_panel><handler/><Test_Made_Widget/><test_from_template/></test_panel>");
    WidgetPtr panel = CWidgetCreatorRegistry::Instance().Create(*mLoader.GetTemplate("test_panel"));
    ASSERT_TRUE(panel);
    auto* composition = dynamic_cast<CWidgetComposition*>(panel.get());
    ASSERT_NE(nullptr, composition);
    EXPECT_TRUE(composition->GetWidget("first"));
    EXPECT_TRUE(composition->GetWidget("from_template"));
}

// A composition element that inherits the template it stands in would build
// itself inside itself without end; the registry stops it with an error.
TEST_F(RegistryTest, ATemplateThatContainsItselfIsAnErrorNotAStackOverflow) {
    Load("<test_panel_loop><test_panel inherite=\"test_panel_loop\"/></test_panel_loop>");
    const CTemplate& inner = *mLoader.GetTemplate("test_panel_loop")->GetChildren().front();
    try {
        CWidgetCreatorRegistry::Instance().Create(inner);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("nests more than")) << e.what();
    }
    // The depth count came back down: ordinary templates still build.
    Load("<test_panel><test_panel><test_made_widget/></test_panel></test_panel>");
    EXPECT_TRUE(CWidgetCreatorRegistry::Instance().Create(*mLoader.GetTemplate("test_panel")));
}

}  // namespace
