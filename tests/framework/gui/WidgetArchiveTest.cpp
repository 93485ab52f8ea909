#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <sstream>
#include <string>

#include "WidgetTestSupport.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/CWidgetComposition.h"
#include "support/LeakCheck.h"

using kv::gui::CBaseWidget;
using kv::gui::CSexyWidgetAgent;
using kv::gui::CWidgetComposition;

namespace archive_test {

// A leaf with a field of its own.
class CValueWidget : public CBaseWidget {
public:
    CValueWidget() = default;
    CValueWidget(const std::string& id, int layer, int v) : CBaseWidget(id, layer), value(v) {}
    int value = 0;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int) {
        ar & boost::serialization::base_object<CBaseWidget>(*this);
        ar & value;
    }
};

// A composite holding one of its parts twice: as a child and as its own
// pointer, the way the toolkit's composite widgets do.
class CPartsWidget : public CWidgetComposition {
public:
    CPartsWidget() = default;
    CPartsWidget(const std::string& id, int layer) : CWidgetComposition(id, layer) {}
    boost::shared_ptr<CBaseWidget> part;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int) {
        ar & boost::serialization::base_object<CWidgetComposition>(*this);
        ar & part;
    }
};

}  // namespace archive_test

BOOST_CLASS_EXPORT_GUID(archive_test::CValueWidget, "archive_test::CValueWidget")
BOOST_CLASS_EXPORT_GUID(archive_test::CPartsWidget, "archive_test::CPartsWidget")

using archive_test::CPartsWidget;
using archive_test::CValueWidget;

namespace {

// The trees under test have an agent at the root.
const auto Save = widget_test::Save<CSexyWidgetAgent>;
const auto Load = widget_test::Load<CSexyWidgetAgent>;

// Everything a widget's field list holds, with its subtree; parent links
// are checked against the composition that lists the child.
std::string Describe(const CBaseWidget& w, const CWidgetComposition* expectedParent) {
    std::ostringstream out;
    const Sexy::FRect& r = w.GetRect();
    out << w.GetTypeId() << ' ' << w.GetId() << " L" << w.GetLayer() << " [" << r.mX << ',' << r.mY << ','
        << r.mWidth << ',' << r.mHeight << "]" << (w.IsEnabled() ? "" : " disabled")
        << (w.IsVisible() ? "" : " hidden") << (w.IsModal() ? " modal" : "") << (w.IsClipping() ? " clip" : "");
    if (w.GetParent() != expectedParent)
        out << " WRONG-PARENT";
    if (const auto* v = dynamic_cast<const CValueWidget*>(&w))
        out << " value=" << v->value;
    if (const auto* a = dynamic_cast<const CSexyWidgetAgent*>(&w))
        out << " paused=" << a->GetPauseCount();
    if (const auto* c = dynamic_cast<const CWidgetComposition*>(&w)) {
        out << (c->IsResortPending() ? " resort" : "") << " {";
        for (const auto& child : c->GetChildren()) {
            const bool pending = c->IsRemovalPending(child.get());
            out << ' ' << (pending ? "pending:" : "") << Describe(*child, pending ? nullptr : c) << ';';
        }
        out << " }";
    }
    return out.str();
}

boost::shared_ptr<CSexyWidgetAgent> BuildTree() {
    auto root = boost::make_shared<CSexyWidgetAgent>();
    root->SetId("root");
    root->Pause(true);
    root->Pause(true);
    auto window = boost::make_shared<CPartsWidget>("window", 3);
    window->MoveTo(10.5f, 20);
    window->Resize(300, 200.25f);
    window->SetModal(true);
    root->AddWidget(window);
    auto label = boost::make_shared<CValueWidget>("label", 1, 42);
    label->Hide(true);
    window->AddWidget(label);
    window->part = label;
    auto plain = boost::make_shared<CBaseWidget>("plain", 2);
    plain->Disable(true);
    window->AddWidget(plain);
    auto gone = boost::make_shared<CValueWidget>("gone", 1, 7);
    window->AddWidget(gone);
    window->RemoveWidget(gone);
    label->SetLayer(5);  // re-sort pending in the window
    root->AddWidget(boost::make_shared<CValueWidget>("top", CBaseWidget::always_on_top, -3));
    return root;
}

}  // namespace

TEST(WidgetArchiveTest, AWholeTreeReadsBackEqual) {
    const auto original = BuildTree();
    const std::string expected = Describe(*original, nullptr);
    ASSERT_NE(std::string::npos, expected.find("pending:CBaseWidget gone")) << expected;

    const std::string bytes = Save(original);
    const auto loaded = Load(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(expected, Describe(*loaded, nullptr));
    EXPECT_EQ(bytes, Save(loaded)) << "saving the loaded tree gives the same bytes";

    auto window = boost::dynamic_pointer_cast<CPartsWidget>(loaded->GetWidget("window"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetWidget("label"), window->part) << "the part is the listed child, not a copy";
    EXPECT_EQ(nullptr, loaded->GetWidgetManager()) << "a loaded agent waits for SetWidgetManager";
    EXPECT_NE(nullptr, loaded->GetAgentWidget());
}

TEST(WidgetArchiveTest, TheLoadedTreeBehavesLikeTheOriginal) {
    const auto loaded = Load(Save(BuildTree()));
    auto window = boost::dynamic_pointer_cast<CWidgetComposition>(loaded->GetWidget("window"));
    ASSERT_TRUE(window);
    loaded->Pause(false);
    loaded->Pause(false);
    loaded->Update(10);
    window->Update(10);
    EXPECT_EQ(nullptr, window->GetWidget("gone")) << "the queued removal is carried out";
    std::string ids;
    for (const auto& child : window->GetChildren())
        ids += child->GetId() + " ";
    EXPECT_EQ("label plain ", ids) << "the pending re-sort is carried out";
    EXPECT_EQ(Sexy::SexyVector2(10.5f, 20), window->GetWidget("label")->GetAbsPos());
}

TEST(WidgetArchiveTest, ADamagedArchiveIsAnErrorNotACrash) {
    const std::string bytes = Save(BuildTree());
    // The archive library does not free an object it was still reading when
    // the data ran out (the program ends on such an error anyway).
    PYX_LSAN_DISABLE();
    for (size_t keep : {size_t(0), size_t(10), bytes.size() / 2, bytes.size() - 1}) {
        EXPECT_THROW(Load(bytes.substr(0, keep)), std::exception) << keep;
    }
    PYX_LSAN_ENABLE();
}
