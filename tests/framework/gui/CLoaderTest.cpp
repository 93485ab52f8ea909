#include "framework/gui/CLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using kv::gui::CInsets;
using kv::gui::CLoader;
using CTemplate = CLoader::CTemplate;
using testing_support::TempDir;

class LoaderTest : public ::testing::Test {
protected:
    // Loads a template file written with the given body inside a root element.
    void Load(const std::string& name, const std::string& body) {
        mLoader.LoadFile(mDir.Write(name, "<templates>\n" + body + "\n</templates>\n"));
    }
    const CTemplate& Get(const std::string& name) {
        const CTemplate* t = mLoader.GetTemplate(name);
        if (!t)
            throw std::runtime_error("no template " + name);
        return *t;
    }
    // The names of the children the iterator visits, in order.
    static std::vector<std::string> Iterate(const CTemplate& t) {
        std::vector<std::string> names;
        for (CTemplate::CChildIterator it = t.GetFirstChild(); it.Get(); it.Next())
            names.push_back(it.Get()->Name());
        return names;
    }
    // The message of the exception f throws, or "" when it throws none.
    static std::string Error(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    TempDir mDir;
    CLoader mLoader{false};
};

TEST_F(LoaderTest, TagAndAttributeNamesFoldToLowerCaseButValuesKeepTheirLetters) {
    Load("a.xml",
         "<!-- a comment -->\n"
         "<Button Width=\"Wide\" FONT=\"Font_Big\" caption=\"A\" CAPTION=\"B\">text\n"
         "  <Label_Widget X=\"1\"/><!-- another -->\n"
         "  <IMAGE_widget/>\n"
         "</Button>\n"
         "<\xC0\xE1v_1 N\xC0me=\"v\"/>\n");
    const CTemplate& button = Get("button");
    EXPECT_EQ("button", button.Name());
    EXPECT_TRUE(button.IsTopLevel());
    std::string value;
    ASSERT_TRUE(button.GetAttribute("width", value));
    EXPECT_EQ("Wide", value);
    ASSERT_TRUE(button.GetAttribute("font", value));
    EXPECT_EQ("Font_Big", value);
    EXPECT_FALSE(button.GetAttribute("Width", value));  // lookups take lower-case names
    // A later attribute of the same folded name wins.
    ASSERT_TRUE(button.GetAttribute("caption", value));
    EXPECT_EQ("B", value);

    // Children in document order, not top-level; text and comments skipped.
    ASSERT_EQ(2u, button.GetChildren().size());
    EXPECT_EQ("label_widget", button.GetChildren().front()->Name());
    EXPECT_FALSE(button.GetChildren().front()->IsTopLevel());
    EXPECT_TRUE(button.GetChildren().front()->IsAttribute("x"));
    EXPECT_EQ("image_widget", button.GetChildren().back()->Name());

    // Only A to Z fold.
    const CTemplate* other = mLoader.GetTemplate("\xC0\xE1v_1");
    ASSERT_NE(nullptr, other);
    EXPECT_TRUE(other->IsAttribute("n\xC0me"));

    // The root element is not kept; names match exactly.
    EXPECT_EQ(nullptr, mLoader.GetTemplate("templates"));
    EXPECT_EQ(nullptr, mLoader.GetTemplate("Button"));
    EXPECT_EQ(nullptr, mLoader.GetTemplate("label_widget"));
    EXPECT_EQ(2u, mLoader.GetTemplates().size());
}

TEST_F(LoaderTest, ChildIterationContinuesIntoTheInheritedTemplates) {
    Load("a.xml",
         "<base><a/><b/></base>\n"
         "<empty inherite=\"base\"/>\n"
         "<one inherite=\"base\"><own/></one>\n"
         "<middle inherite=\"base\"/>\n"
         "<chain inherite=\"middle\"><c/></chain>\n"
         "<lost inherite=\"nothing\"><x/></lost>\n"
         "<nothing_at_all/>\n"
         "<holder><inner inherite=\"base\"/></holder>\n");
    struct Case {
        const char* name;
        std::vector<std::string> children;
    };
    const Case cases[] = {
        {"base", {"a", "b"}},
        {"empty", {"a", "b"}},          // no children of its own: the parent's two
        {"one", {"own", "a", "b"}},     // its own first
        {"chain", {"c", "a", "b"}},     // through a parent without children
        {"lost", {"x"}},                // an unknown parent ends the chain
        {"nothing_at_all", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.children, Iterate(Get(c.name)));
    }
    // A nested template inherits from a top-level one too.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Iterate(*Get("holder").GetChildren().front()));

    EXPECT_EQ(&Get("base"), Get("empty").GetParent());
    EXPECT_EQ(nullptr, Get("lost").GetParent());
    EXPECT_EQ(nullptr, Get("base").GetParent());

    // Next past the end stays at the end.
    CTemplate::CChildIterator it = Get("nothing_at_all").GetFirstChild();
    EXPECT_EQ(nullptr, it.Get());
    it.Next();
    EXPECT_EQ(nullptr, it.Get());
}

TEST_F(LoaderTest, AttributesAreLookedUpAlongTheInheritanceChain) {
    Load("a.xml",
         "<grand font=\"grand_font\" colour=\"1 2 3 4\"/>\n"
         "<parent inherite=\"grand\" font=\"parent_font\" width=\"10\"/>\n"
         "<child inherite=\"parent\" width=\"20\"/>\n");
    const CTemplate& child = Get("child");
    std::string text = "untouched";
    EXPECT_TRUE(child.GetAttribute("width", text));
    EXPECT_EQ("20", text);
    EXPECT_TRUE(child.GetAttribute("font", text));
    EXPECT_EQ("parent_font", text);
    EXPECT_TRUE(child.GetAttribute("colour", text));
    EXPECT_EQ("1 2 3 4", text);
    EXPECT_TRUE(child.GetAttribute("inherite", text));
    EXPECT_EQ("parent", text);
    text = "untouched";
    EXPECT_FALSE(child.GetAttribute("height", text));
    EXPECT_EQ("untouched", text);
    EXPECT_TRUE(child.IsAttribute("font"));
    EXPECT_FALSE(child.IsAttribute("height"));
}

TEST_F(LoaderTest, TypedGettersConvertTheTextOrLeaveTheTargetAlone) {
    Load("a.xml",
         "<parent inherited_int=\"77\"/>\n"
         "<t inherite=\"parent\""
         " s=\"Some Text\" i=\"42\" neg=\"-7\" word=\"abc\" lead=\"12abc\" f=\"2.5\""
         " yes=\"yes\" two=\"2\" zero=\"0\" true=\"true\""
         " v=\"1.5 2\" v1=\"3\" empty=\"\""
         " r=\"1 2 3 4\" r2=\"5 6\" rhex=\"0x10 010 0 9\""
         " ins=\"1 2 3 4\" ins1=\"1.5\""
         " c_hex=\"x80FF0000\" c_short=\"x80FF00\" c_three=\"255 10 20\" c_bad=\"x8z112233\""
         " c_lower=\"x80ff00aA\" c_prefixed=\"0x10 010 1 2\" c_empty=\"\""
         " j_left=\"left\" j_center=\"center\" j_right=\"right\" j_middle=\"middle\" j_case=\"Left\"/>\n");
    const CTemplate& t = Get("t");

    // int, unsigned, float, bool
    struct Number {
        const char* name;
        int asInt;
        unsigned asUnsigned;
        float asFloat;
        bool asBool;
    };
    const Number numbers[] = {
        {"i", 42, 42, 42, true},         {"neg", -7, 7, -7, true},
        {"word", 0, 0, 0, false},        {"lead", 12, 12, 12, true},
        {"f", 2, 2, 2.5f, true},         {"yes", 0, 0, 0, false},
        {"two", 2, 2, 2, true},          {"zero", 0, 0, 0, false},
        {"true", 0, 0, 0, false},        {"inherited_int", 77, 77, 77, true},
    };
    for (const Number& n : numbers) {
        SCOPED_TRACE(n.name);
        int i = -1;
        unsigned u = 99;
        float f = -1;
        bool b = !n.asBool;
        EXPECT_TRUE(t.GetAttribute(n.name, i));
        EXPECT_TRUE(t.GetAttribute(n.name, u));
        EXPECT_TRUE(t.GetAttribute(n.name, f));
        EXPECT_TRUE(t.GetAttribute(n.name, b));
        EXPECT_EQ(n.asInt, i);
        EXPECT_EQ(n.asUnsigned, u);
        EXPECT_EQ(n.asFloat, f);
        EXPECT_EQ(n.asBool, b);
    }

    // vectors, rectangles, insets: missing values read as 0
    struct Composite {
        const char* name;
        Sexy::SexyVector2 vector;
        Sexy::Rect rect;
        CInsets<float> insets;
    };
    const Composite composites[] = {
        {"v", {1.5f, 2}, {1, 0, 0, 0}, {1.5f, 2, 0, 0}},
        {"v1", {3, 0}, {3, 0, 0, 0}, {3, 0, 0, 0}},
        {"empty", {0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"r2", {5, 6}, {5, 6, 0, 0}, {5, 6, 0, 0}},
        // %i reads 0x as hex and a leading 0 as octal; %f reads hexadecimal too
        {"rhex", {16, 10}, {16, 8, 0, 9}, {16, 10, 0, 9}},
        {"ins", {1, 2}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"ins1", {1.5f, 0}, {1, 0, 0, 0}, {1.5f, 0, 0, 0}},
    };
    for (const Composite& c : composites) {
        SCOPED_TRACE(c.name);
        Sexy::SexyVector2 v(-1, -1);
        Sexy::Rect r(-1, -1, -1, -1);
        CInsets<float> ins(-1, -1, -1, -1);
        EXPECT_TRUE(t.GetAttribute(c.name, v));
        EXPECT_TRUE(t.GetAttribute(c.name, r));
        EXPECT_TRUE(t.GetAttribute(c.name, ins));
        EXPECT_EQ(c.vector, v);
        EXPECT_EQ(c.rect, r);
        EXPECT_EQ(c.insets, ins);
    }
    // Insets are written left, top, right, bottom.
    CInsets<int> ints;
    EXPECT_TRUE(t.GetAttribute("ins", ints));
    EXPECT_EQ(1, ints.left);
    EXPECT_EQ(2, ints.top);
    EXPECT_EQ(3, ints.right);
    EXPECT_EQ(4, ints.bottom);

    // colours, starting from (1, 2, 3, 4) each time
    struct Colour {
        const char* name;
        Sexy::Color expected;  // red, green, blue, alpha
    };
    const Colour colours[] = {
        {"c_hex", {255, 0, 0, 128}},
        {"c_short", {1, 2, 3, 4}},           // too short: unchanged
        {"c_three", {10, 20, 3, 255}},       // alpha, red, green; blue kept
        {"c_bad", {0x11, 0x22, 0x33, 0x80}}, // a stray character counts as 0 for its half
        {"c_lower", {255, 0, 0xAA, 128}},
        {"c_prefixed", {8, 1, 2, 16}},
        {"c_empty", {1, 2, 3, 4}},
    };
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.name);
        Sexy::Color colour(1, 2, 3, 4);
        EXPECT_TRUE(t.GetAttribute(c.name, colour));
        EXPECT_EQ(c.expected, colour);
    }

    // justification: another word keeps the value but still counts as present
    struct Justification {
        const char* name;
        int expected;
    };
    const Justification justifications[] = {
        {"j_left", -1}, {"j_center", 0}, {"j_right", 1}, {"j_middle", 5}, {"j_case", 5},
    };
    for (const Justification& j : justifications) {
        SCOPED_TRACE(j.name);
        int value = 5;
        EXPECT_TRUE(t.GetJustificationAttribute(j.name, value));
        EXPECT_EQ(j.expected, value);
    }

    std::string s;
    EXPECT_TRUE(t.GetAttribute("s", s));
    EXPECT_EQ("Some Text", s);

    // Absent: false and untouched, for every type.
    int i = 3;
    unsigned u = 3;
    float f = 3;
    bool b = true;
    Sexy::SexyVector2 v(3, 3);
    Sexy::Rect r(3, 3, 3, 3);
    CInsets<float> ins(3, 3, 3, 3);
    CInsets<int> insInt(3, 3, 3, 3);
    Sexy::Color colour(3, 3, 3, 3);
    int justification = 3;
    s = "3";
    EXPECT_FALSE(t.GetAttribute("absent", s));
    EXPECT_FALSE(t.GetAttribute("absent", i));
    EXPECT_FALSE(t.GetAttribute("absent", u));
    EXPECT_FALSE(t.GetAttribute("absent", f));
    EXPECT_FALSE(t.GetAttribute("absent", b));
    EXPECT_FALSE(t.GetAttribute("absent", v));
    EXPECT_FALSE(t.GetAttribute("absent", r));
    EXPECT_FALSE(t.GetAttribute("absent", ins));
    EXPECT_FALSE(t.GetAttribute("absent", insInt));
    EXPECT_FALSE(t.GetAttribute("absent", colour));
    EXPECT_FALSE(t.GetJustificationAttribute("absent", justification));
    EXPECT_EQ("3", s);
    EXPECT_EQ(3, i);
    EXPECT_EQ(3u, u);
    EXPECT_EQ(3.0f, f);
    EXPECT_TRUE(b);
    EXPECT_EQ(Sexy::SexyVector2(3, 3), v);
    EXPECT_EQ(Sexy::Rect(3, 3, 3, 3), r);
    EXPECT_EQ(CInsets<float>(3, 3, 3, 3), ins);
    EXPECT_EQ(CInsets<int>(3, 3, 3, 3), insInt);
    EXPECT_EQ(Sexy::Color(3, 3, 3, 3), colour);
    EXPECT_EQ(3, justification);
}

TEST_F(LoaderTest, TheMostRecentDefinitionOfANameWins) {
    Load("first.xml",
         "<panel width=\"1\"/>\n"
         "<dialog inherite=\"panel\"/>\n"
         "<twice n=\"1\"/><other/><twice n=\"2\"/>\n");
    float width = 0;
    ASSERT_TRUE(Get("dialog").GetAttribute("width", width));
    EXPECT_EQ(1.0f, width);
    int n = 0;
    ASSERT_TRUE(Get("twice").GetAttribute("n", n));
    EXPECT_EQ(2, n);  // within one file too
    EXPECT_EQ(4u, mLoader.GetTemplates().size());

    Load("second.xml", "<panel width=\"2\"><child/></panel>\n");
    ASSERT_TRUE(Get("panel").GetAttribute("width", width));
    EXPECT_EQ(2.0f, width);
    // Everywhere a name is looked up afterwards, inheritance included.
    ASSERT_TRUE(Get("dialog").GetAttribute("width", width));
    EXPECT_EQ(2.0f, width);
    EXPECT_EQ((std::vector<std::string>{"child"}), Iterate(Get("dialog")));
    EXPECT_EQ(4u, mLoader.GetTemplates().size());
    EXPECT_EQ("panel", mLoader.GetTemplates().back()->Name());
}

TEST_F(LoaderTest, AFileThatCannotBeReadAddsNothing) {
    Load("good.xml", "<kept a=\"1\"/>\n");
    const std::string missing = mDir / "missing.xml";
    const std::string broken = mDir.Write("broken.xml", "<templates><kept a=\"2\"><oops></templates>");
    const std::string empty = mDir.Write("empty.xml", "");
    for (const std::string& path : {missing, broken, empty}) {
        SCOPED_TRACE(path);
        const std::string error = Error([&] { mLoader.LoadFile(path); });
        EXPECT_EQ(0u, error.find("Cannot load file: ")) << error;
        EXPECT_GT(error.size(), std::string("Cannot load file: ").size()) << "the parser's description";
    }
    EXPECT_NE(std::string::npos, Error([&] { mLoader.LoadFile(missing); }).find("missing.xml"));
    int a = 0;
    ASSERT_TRUE(Get("kept").GetAttribute("a", a));
    EXPECT_EQ(1, a);
    EXPECT_EQ(1u, mLoader.GetTemplates().size());
}

// Lookups follow "inherite" without end on a chain that comes back to itself,
// so such a file is refused whole, with the chain in the message.
TEST_F(LoaderTest, AnInheritanceCycleIsRefusedWithItsChain) {
    Load("good.xml", "<keep/>\n<a inherite=\"b\" v=\"old\"/>\n<b/>\n");
    struct Case {
        const char* name;
        const char* body;
        const char* chain;
    };
    const Case cases[] = {
        {"a template naming itself", "<self inherite=\"self\"/>", "self -> self"},
        {"a cycle of three in one file", "<x inherite=\"y\"/><y inherite=\"z\"/><z inherite=\"x\"/>",
         "x -> y -> z -> x"},
        {"a cycle closed by replacing a loaded template", "<b inherite=\"a\"/>", "b -> a -> b"},
        {"a cycle through templates loaded before", "<c inherite=\"a\"/><b inherite=\"c\"/>", "c -> a -> b -> c"},
        {"a later definition in the same file closes it", "<q/><p inherite=\"q\"/><q inherite=\"p\"/>",
         "p -> q -> p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = mDir.Write(std::string(c.name) + ".xml", std::string("<t>") + c.body + "</t>");
        const std::string error = Error([&] { mLoader.LoadFile(path); });
        EXPECT_NE(std::string::npos, error.find("inherits from itself")) << error;
        EXPECT_NE(std::string::npos, error.find(c.chain)) << error;
        EXPECT_NE(std::string::npos, error.find(path)) << error;
        // Nothing of the refused file came in.
        EXPECT_EQ(3u, mLoader.GetTemplates().size());
        EXPECT_EQ(nullptr, Get("b").GetParent());
        EXPECT_EQ(&Get("b"), Get("a").GetParent());
    }
    // A file that breaks the old chain while making a new, sound one loads.
    Load("fine.xml", "<b inherite=\"keep\"/><a v=\"new\"/>");
    EXPECT_EQ(&Get("keep"), Get("b").GetParent());
    EXPECT_EQ(nullptr, Get("a").GetParent());
    // A nested template may inherit from the template it stands in: lookups end.
    Load("nested.xml", "<window font=\"f\"><label_widget inherite=\"window\"/></window>");
    std::string font;
    EXPECT_TRUE(Get("window").GetChildren().front()->GetAttribute("font", font));
    EXPECT_EQ("f", font);
}

TEST_F(LoaderTest, IsEqualComparesAttributesParentsAndChildrenButNotNames) {
    Load("a.xml",
         "<p1 w=\"1\"/><p2 w=\"1\"/><p3 w=\"2\"/>\n"
         "<base a=\"1\"><c x=\"1\"><d/></c></base>\n"
         "<same_as_base a=\"1\"><other_tag x=\"1\"><d/></other_tag></same_as_base>\n"
         "<value_differs a=\"2\"><c x=\"1\"><d/></c></value_differs>\n"
         "<deep_child_differs a=\"1\"><c x=\"1\"><d y=\"1\"/></c></deep_child_differs>\n"
         "<fewer_children a=\"1\"/>\n"
         "<extra_attribute a=\"1\" b=\"\"><c x=\"1\"><d/></c></extra_attribute>\n"
         "<i1 inherite=\"p1\"/><i2 inherite=\"p2\"/><i3 inherite=\"p3\"/><i4 inherite=\"p1\"/>\n"
         "<no_parent inherite=\"missing\"/><no_parent_either/>\n");
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"base", "base", true},
        {"base", "same_as_base", true},
        {"base", "value_differs", false},
        {"base", "deep_child_differs", false},
        {"base", "fewer_children", false},
        {"base", "extra_attribute", false},
        {"i1", "i4", true},   // the same parent
        {"p1", "p2", true},
        {"i1", "i2", false},  // the "inherite" texts differ
        {"i1", "i3", false},
        {"i1", "p1", false},  // one has a parent, the other none
        {"no_parent", "no_parent_either", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(c.equal, Get(c.a).IsEqual(Get(c.b)));
        EXPECT_EQ(c.equal, Get(c.b).IsEqual(Get(c.a)));
    }
    // A deep copy equals its original and owns its own children.
    const CTemplate copy = Get("base");
    EXPECT_TRUE(copy.IsEqual(Get("base")));
    EXPECT_EQ("base", copy.Name());
    EXPECT_TRUE(copy.IsTopLevel());
    EXPECT_EQ(&mLoader, copy.GetOwner());
    ASSERT_EQ(1u, copy.GetChildren().size());
    EXPECT_NE(Get("base").GetChildren().front().get(), copy.GetChildren().front().get());
    EXPECT_EQ("d", copy.GetChildren().front()->GetChildren().front()->Name());
}

// A reload or the loader's end does not free a template someone holds; one
// held past its loader keeps its own content and has no parent.
TEST_F(LoaderTest, AHeldTemplateOutlivesItsReplacementAndItsLoader) {
    CTemplate::Ptr kept;
    {
        CLoader loader(false);
        const std::string path = mDir.Write("held.xml", "<t><base a=\"1\"><x/></base>"
                                                        "<child inherite=\"base\" b=\"2\"><y/></child></t>");
        loader.LoadFile(path);
        kept = loader.GetSharedTemplate("child");
        ASSERT_TRUE(kept);
        EXPECT_EQ(loader.GetTemplate("child"), kept.get());
        const CTemplate::CChildIterator walk = kept->GetFirstChild();
        loader.LoadFile(path);
        EXPECT_NE(loader.GetTemplate("child"), kept.get()) << "replaced, not changed in place";
        EXPECT_EQ(loader.GetTemplate("base"), kept->GetParent()) << "inheritance is looked up by name";
        EXPECT_EQ((std::vector<std::string>{"y", "x"}), Iterate(*kept));
        EXPECT_EQ("y", walk.Get()->Name());
        EXPECT_EQ(&loader, kept->GetOwner());
    }
    EXPECT_EQ(nullptr, kept->GetOwner());
    EXPECT_EQ(nullptr, kept->GetParent());
    EXPECT_TRUE(kept->IsAttribute("b"));
    EXPECT_FALSE(kept->IsAttribute("a"));
    EXPECT_EQ(std::vector<std::string>{"y"}, Iterate(*kept));
    EXPECT_FALSE(CTemplate(*kept).Hold()) << "a plain copy is nobody's shared template";
    EXPECT_EQ(kept, kept->Hold());
}

TEST(LoaderTemplate, ATemplateWithoutOwnerHasNoParent) {
    CTemplate orphan(nullptr, true);
    EXPECT_EQ("", orphan.Name());
    EXPECT_EQ(nullptr, orphan.GetParent());
    EXPECT_EQ(nullptr, orphan.GetFirstChild().Get());
    orphan.RegisterWidget(nullptr);  // nothing to register with
    EXPECT_TRUE(orphan.IsEqual(CTemplate(nullptr, false)));
}

}  // namespace
