#include "game/app/CConstantsRegistry.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/ScopedWorkingFolder.h"

namespace {

using Group = tg::CConstantsRegistry::Group;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// A registrar at namespace scope, as the reading classes have them.
int gStaticReaderCalls = 0;
Group gStaticReaderGroup;
tg::CConstantsGroupRegistrar gStaticReader("registrar_test_group", [](const Group& group) {
    ++gStaticReaderCalls;
    gStaticReaderGroup = group;
});

// A registry of its own per test, with readers that log their calls.
class ConstantsRegistryTest : public ::testing::Test {
protected:
    struct Call {
        std::string reader;
        Group group;
    };

    void AddReader(const std::string& group, const std::string& tag = "") {
        const std::string name = tag.empty() ? group : tag;
        mRegistry.RegisterGroup(group, [this, name](const Group& g) { mCalls.push_back({name, g}); });
    }
    std::vector<std::string> CallOrder() const {
        std::vector<std::string> order;
        for (const Call& c : mCalls) order.push_back(c.reader);
        return order;
    }
    std::string Write(const std::string& name, const std::string& rows) {
        return mFolder.Dir().Write(name, "<data>" + rows + "</data>");
    }

    ScopedWorkingFolder mFolder;
    tg::CConstantsRegistry mRegistry;
    std::vector<Call> mCalls;
};

TEST_F(ConstantsRegistryTest, ReadersRunInByteOrderOfGroupNamesEachWithItsGroup) {
    for (const char* g : {"stripes", "discard", "satisfaction", "amulet_place", "life_scene", "god_place", "Zeta",
                          "ab", "a_b", "\xC0x"})
        AddReader(g);
    Write("c.xml",
          "<constant group='discard' name='speed' value='2.5'/>"
          "<constant group='stripes' name='count' value='4'/>"
          "<constant group='pipeline' name='length' value='10'/>");
    mRegistry.Load("c.xml");

    // Upper case before lower, '_' before letters, high bytes last.
    EXPECT_EQ(CallOrder(), (std::vector<std::string>{"Zeta", "a_b", "ab", "amulet_place", "discard", "god_place",
                                                      "life_scene", "satisfaction", "stripes", "\xC0x"}));
    for (const Call& c : mCalls) {
        if (c.reader == "discard")
            EXPECT_EQ(c.group, (Group{{"speed", "2.5"}}));
        else if (c.reader == "stripes")
            EXPECT_EQ(c.group, (Group{{"count", "4"}}));
        else
            EXPECT_TRUE(c.group.empty()) << c.reader << " gets an empty map for a group the file lacks";
    }
    // Groups without a reader are there for lookups.
    EXPECT_EQ(mRegistry.GetGroup("pipeline"), (Group{{"length", "10"}}));
}

TEST_F(ConstantsRegistryTest, TheFirstReaderOfAGroupStays) {
    AddReader("discard", "first");
    AddReader("discard", "second");
    Write("c.xml", "<constant group='discard' name='a' value='1'/>");
    mRegistry.Load("c.xml");
    EXPECT_EQ(CallOrder(), (std::vector<std::string>{"first"}));
}

TEST_F(ConstantsRegistryTest, LaterFilesAddToEarlierOnesAndEveryLoadRunsEveryReader) {
    AddReader("discard");
    Write("one.xml",
          "<constant group='discard' name='both' value='first'/>"
          "<constant group='discard' name='only_first' value='1'/>"
          "<constant group='discard' name='repeated' value='early'/>"
          "<constant group='discard' name='repeated' value='late'/>");
    Write("two.xml",
          "<constant group='discard' name='both' value='second'/>"
          "<constant group='pipeline' name='only_second' value='2'/>");
    mRegistry.Load("one.xml");
    mRegistry.Load("two.xml");

    ASSERT_EQ(mCalls.size(), 2u);
    EXPECT_EQ(mCalls[0].group, (Group{{"both", "first"}, {"only_first", "1"}, {"repeated", "late"}}));
    EXPECT_EQ(mCalls[1].group, (Group{{"both", "second"}, {"only_first", "1"}, {"repeated", "late"}}));
    EXPECT_EQ(mRegistry.GetGroup("pipeline"), (Group{{"only_second", "2"}}));
}

TEST_F(ConstantsRegistryTest, RowsWithoutColumnsReadAsEmptyTexts) {
    Write("c.xml",
          "<constant name='no_group' value='1'/>"
          "<constant group='g' value='no name'/>"
          "<constant group='g' name='no_value'/>"
          "<other group='g' name='ignored' value='1'/>");
    mRegistry.Load("c.xml");
    EXPECT_EQ(mRegistry.GetGroup(""), (Group{{"no_group", "1"}}));
    EXPECT_EQ(mRegistry.GetGroup("g"), (Group{{"", "no name"}, {"no_value", ""}}));
}

TEST_F(ConstantsRegistryTest, AnUnloadableFileAddsNothingRunsNoReaderAndSaysWhichItWas) {
    AddReader("discard");
    Write("good.xml", "<constant group='discard' name='kept' value='1'/>");
    mRegistry.Load("good.xml");
    ASSERT_EQ(mCalls.size(), 1u);

    mFolder.Dir().Write("broken.xml", "<data><constant group='discard' name='lost' value='2'/>");
    mFolder.Dir().Write("nodata.xml", "<constant group='discard' name='lost' value='2'/>");
    const struct {
        const char* path;
        const char* printed;
    } cases[] = {
        {"properties/missing.xml",
         "constants: file \"properties/missing.xml\" not loaded: Unable to load XML document into the parser\n"},
        {"broken.xml", "constants: file \"broken.xml\" not loaded: Unable to load XML document into the parser\n"},
        {"nodata.xml", "constants: file \"nodata.xml\" not loaded: Unable to locate 'data' XML node\n"},
    };
    for (const auto& c : cases) {
        CaptureStdout();
        mRegistry.Load(c.path);
        EXPECT_EQ(GetCapturedStdout(), c.printed);
    }
    EXPECT_EQ(mCalls.size(), 1u);
    EXPECT_EQ(mRegistry.GetGroup("discard"), (Group{{"kept", "1"}}));
}

TEST_F(ConstantsRegistryTest, GetGroupCreatesAnEmptyGroupThatLaterLoadsFill) {
    EXPECT_TRUE(mRegistry.GetGroup("fill_shape").empty());
    mRegistry.GetGroup("fill_shape")["set_by_code"] = "x";
    Write("c.xml", "<constant group='fill_shape' name='from_file' value='y'/>");
    mRegistry.Load("c.xml");
    EXPECT_EQ(mRegistry.GetGroup("fill_shape"), (Group{{"from_file", "y"}, {"set_by_code", "x"}}));
}

TEST(ConstantsRegistrySingleton, StaticRegistrarsReadFromTheProcessWideRegistry) {
    ScopedWorkingFolder folder;
    EXPECT_EQ(&tg::constants_registry(), &tg::constants_registry());
    const int before = gStaticReaderCalls;
    folder.Dir().Write("c.xml", "<data><constant group='registrar_test_group' name='k' value='v'/></data>");
    tg::constants_registry().Load("c.xml");
    EXPECT_EQ(gStaticReaderCalls, before + 1);
    EXPECT_EQ(gStaticReaderGroup, (Group{{"k", "v"}}));
}

TEST(ParseColor, AlphaFirstAndUnreadableComponentsKeepTheirValues) {
    const Sexy::Color start(1, 2, 3, 4);  // red, green, blue, alpha
    const struct {
        const char* text;
        Sexy::Color color;
    } cases[] = {
        {"128 255 0 0", Sexy::Color(255, 0, 0, 128)},
        {"", start},
        {"10 20", Sexy::Color(20, 2, 3, 10)},
        {"7 x 8 9", Sexy::Color(1, 2, 3, 7)},
        {"1,2,3,4", Sexy::Color(1, 2, 3, 1)},
        {"  -5\t6\n7 8 9", Sexy::Color(6, 7, 8, -5)},
        {"99999999999 -99999999999 0 0", Sexy::Color(INT_MIN, 0, 0, INT_MAX)},
        {"x10 20 30 40", start},
    };
    for (const auto& c : cases) {
        Sexy::Color color = start;
        tg::ParseColor(c.text, color);
        EXPECT_EQ(color, c.color) << '"' << c.text << "\" gives " << color.mAlpha << ' ' << color.mRed << ' '
                                  << color.mGreen << ' ' << color.mBlue;
    }
}

}  // namespace
