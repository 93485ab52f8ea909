#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <sstream>
#include <string>
#include <typeinfo>

#include "ControlsTestSupport.h"
#include "WidgetTestSupport.h"
#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CCheckboxWidget.h"
#include "framework/gui/CHyperlinkWidget.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLabelWidget.h"

using namespace kv::gui;

namespace {

using Root = boost::shared_ptr<CWidgetComposition>;

const auto Save = widget_test::Save<CWidgetComposition>;
const auto Load = widget_test::Load<CWidgetComposition>;

template <class T>
boost::shared_ptr<T> Child(const Root& root, const std::string& id) {
    auto child = boost::dynamic_pointer_cast<T>(root->GetWidget(id));
    EXPECT_TRUE(child) << id;
    return child;
}

class ControlsArchiveTest : public controls_test::ControlsTest {};

TEST_F(ControlsArchiveTest, EveryControlComesBackWithItsFields) {
    Root root = boost::make_shared<CWidgetComposition>("root", 1);

    auto picture = boost::make_shared<CImageWidget>("WIDE", "picture", 3);
    picture->GetImage().SetAngle(0.5f);
    picture->Resize(33, 11);
    picture->MoveTo(4, 5);
    root->AddWidget(picture);

    auto label = boost::make_shared<CLabelWidget>(CFont("FONT_TEST"), "one\ntwo", CLabelWidget::fit_size, "label", 2);
    label->SetColor(Sexy::Color(1, 2, 3, 4));
    label->SetJustification(1);
    // Flags changed after the layout: the lines must come back as they were.
    label->AddFlags(CLabelWidget::single_line | CLabelWidget::underline);
    root->AddWidget(label);

    auto button = boost::make_shared<CButtonWidget>(CImage("STRIP"), CFont("FONT_TEST"), "Go", "button", 2);
    button->SetInsets(CInsets<float>(1, 2, 3, 4));
    button->SetLabelColor(CButtonWidget::over, Sexy::Color(9, 9, 9));
    button->SetHoverCursor(false);
    button->SetState(CButtonWidget::over);
    root->AddWidget(button);

    auto link = boost::make_shared<CHyperlinkWidget>(CFont("FONT_TEST"), "Visit", "link", 2);
    link->SetColor(4, Sexy::Color(7, 7, 7));
    link->SetJustification(0);
    link->Resize(200, 30);
    link->SetColorState(1);
    root->AddWidget(link);

    auto box = boost::make_shared<CCheckboxWidget>(CImage("BOX"), CFont("FONT_TEST"), "Sound", "box", 2);
    box->Check(true);
    box->SetLabelPos(CCheckboxWidget::pos_bottom);
    box->SetLabelDistance(9);
    root->AddWidget(box);

    const Root loaded = Load(Save(root));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(6u, loaded->GetChildren().size()) << "five controls and the check box's caption";

    auto p = Child<CImageWidget>(loaded, "picture");
    EXPECT_EQ("WIDE", p->GetImage().GetImageId());
    EXPECT_NE(nullptr, p->GetImage().GetImage());
    EXPECT_EQ(0.5f, p->GetImage().GetAngle());
    EXPECT_EQ(CIntVector(33, 11), p->GetImage().GetSize());
    EXPECT_EQ(picture->GetRect(), p->GetRect());
    EXPECT_FALSE(p->IsEnabled());
    EXPECT_EQ(loaded.get(), p->GetParent());

    auto l = Child<CLabelWidget>(loaded, "label");
    EXPECT_EQ(label->GetLines(), l->GetLines());
    EXPECT_EQ(2u, l->GetLines().size()) << "not laid out again";
    EXPECT_EQ("one\ntwo", l->GetSourceText());
    EXPECT_EQ(Sexy::Color(1, 2, 3, 4), l->GetColor());
    EXPECT_EQ(label->GetFlags(), l->GetFlags());
    EXPECT_EQ(1, l->GetJustification());
    EXPECT_EQ(Font(), l->GetFont().GetFont());
    EXPECT_EQ(label->GetRect(), l->GetRect());

    auto b = Child<CButtonWidget>(loaded, "button");
    EXPECT_EQ(CButtonWidget::over, b->GetState());
    EXPECT_EQ(CInsets<float>(1, 2, 3, 4), b->GetInsets());
    EXPECT_EQ(Sexy::Color(9, 9, 9), b->GetLabelColor(CButtonWidget::over));
    EXPECT_FALSE(b->GetHoverCursor());
    ASSERT_TRUE(b->GetLabel());
    EXPECT_EQ("Go", b->GetLabel()->GetText());
    EXPECT_EQ(b.get(), b->GetLabel()->GetParent());
    EXPECT_EQ(5u, b->GetChildren().size());
    for (int i = 0; i < CButtonWidget::state_count; ++i) {
        ASSERT_TRUE(b->GetStateImage(i));
        EXPECT_EQ(b.get(), b->GetStateImage(i)->GetParent());
        EXPECT_EQ(i == CButtonWidget::over, b->GetStateImage(i)->IsVisible());
        EXPECT_EQ(button->GetStateImage(i)->GetImage().GetSourceRect(), b->GetStateImage(i)->GetImage().GetSourceRect());
    }
    // The parts are the children, not copies of them.
    bool captionIsChild = false;
    for (const auto& child : b->GetChildren())
        captionIsChild |= child == b->GetLabel();
    EXPECT_TRUE(captionIsChild);

    auto h = Child<CHyperlinkWidget>(loaded, "link");
    EXPECT_EQ(5u, h->GetColorCount());
    EXPECT_EQ(Sexy::Color(7, 7, 7), h->GetColor(4));
    EXPECT_EQ(1, h->GetColorState());
    EXPECT_EQ(0, h->GetJustification());
    ASSERT_TRUE(h->GetLabel());
    EXPECT_EQ(link->GetLabel()->GetRect(), h->GetLabel()->GetRect());
    EXPECT_EQ(CLabelWidget::fit_size | CLabelWidget::single_line | CLabelWidget::underline,
              h->GetLabel()->GetFlags());

    auto c = Child<CCheckboxWidget>(loaded, "box");
    EXPECT_TRUE(c->IsChecked());
    EXPECT_EQ(CCheckboxWidget::pos_bottom, c->GetLabelPos());
    EXPECT_EQ(9, c->GetLabelDistance());
    ASSERT_TRUE(c->GetLabel());
    EXPECT_EQ(c.get(), c->GetLabel()->GetOwner()) << "the owner comes back as the same object";
    EXPECT_EQ(loaded.get(), c->GetLabel()->GetParent());
    EXPECT_TRUE(c->GetLabel()->IsEnabled());
    bool captionInParent = false;
    for (const auto& child : loaded->GetChildren())
        captionInParent |= child == c->GetLabel();
    EXPECT_TRUE(captionInParent) << "one caption, held by the parent and the box";
    EXPECT_TRUE(c->GetStateImage(true)->IsVisible());
    EXPECT_FALSE(c->GetStateImage(false)->IsVisible());
}

// Each class saved through a base pointer, in an archive of its own, so that
// its key is written at its first appearance.
TEST_F(ControlsArchiveTest, TheExportKeysAreTheClassNames) {
    auto box = boost::make_shared<CCheckboxWidget>(CImage("BOX"), CFont("FONT_TEST"), "c", "c", 1);
    struct Case {
        const char* key;
        boost::shared_ptr<CBaseWidget> widget;
    } cases[] = {
        {"kv::gui::CImageWidget", boost::make_shared<CImageWidget>("PIC", "p", 1)},
        {"kv::gui::CLabelWidget", boost::make_shared<CLabelWidget>(CFont("FONT_TEST"), "t", 0, "l", 1)},
        {"kv::gui::CButtonWidget",
         boost::make_shared<CButtonWidget>(CImage("STRIP"), CFont("FONT_TEST"), "b", "b", 1)},
        {"kv::gui::CHyperlinkWidget", boost::make_shared<CHyperlinkWidget>(CFont("FONT_TEST"), "h", "h", 1)},
        {"kv::gui::CCheckboxWidget", box},
        {"kv::gui::CCheckboxWidget::CCheckboxLabel", box->GetLabel()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::ostringstream out(std::ios::binary);
        {
            boost::archive::binary_oarchive oa(out, 0);
            oa << c.widget;
        }
        EXPECT_NE(std::string::npos, out.str().find(c.key));
        std::istringstream in(out.str(), std::ios::binary);
        boost::archive::binary_iarchive ia(in, 0);
        boost::shared_ptr<CBaseWidget> loaded;
        ia >> loaded;
        ASSERT_TRUE(loaded);
        EXPECT_EQ(c.widget->GetTypeId(), loaded->GetTypeId());
        const CBaseWidget& saved = *c.widget;
        const CBaseWidget& back = *loaded;
        EXPECT_EQ(typeid(saved), typeid(back));
        // A caption saved alone brings its box back through a plain pointer,
        // which nothing else owns.
        if (auto caption = boost::dynamic_pointer_cast<CCheckboxWidget::CCheckboxLabel>(loaded)) {
            ASSERT_NE(nullptr, caption->GetOwner());
            EXPECT_EQ(caption, caption->GetOwner()->GetLabel());
            delete caption->GetOwner();
        }
    }
}

TEST_F(ControlsArchiveTest, ALoadedButtonAndCheckboxAnswerClicksAsBefore) {
    auto parent = widget_test::Composition("parent", 1);
    Root root = boost::make_shared<CWidgetComposition>("root", 1);
    root->AddWidget(boost::make_shared<CButtonWidget>(CImage("STRIP"), CFont("FONT_TEST"), "b", "b", 1));
    auto box = boost::make_shared<CCheckboxWidget>(CImage("BOX"), CFont("FONT_TEST"), "c", "c", 1);
    box->MoveTo(100, 0);
    root->AddWidget(box);
    const Root loaded = Load(Save(root));
    auto b = Child<CButtonWidget>(loaded, "b");
    auto c = Child<CCheckboxWidget>(loaded, "c");
    parent->AddWidget(loaded);

    parent->MouseDown(5, 5, 0, 0);
    parent->MouseUp(5, 5, 0);
    EXPECT_EQ(CButtonWidget::over, b->GetState());
    const Sexy::FRect& caption = c->GetLabel()->GetRect();
    parent->MouseDown(int(caption.mX) + 2, int(caption.mY) + 2, 0, 0);
    EXPECT_TRUE(c->IsChecked()) << "the loaded caption reaches the loaded box";
}

}  // namespace
