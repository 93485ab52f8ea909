/*
 * Checks the amulet table that CAmulet fills from an XML file, and one amulet's way through an
 * archive. The table is static, so the fixture empties it, and the message box log, around each
 * test. A test then writes XML to a temporary folder, loads it and reads rows back by constructing
 * a CAmulet from a row number. Load errors are read from the message box log.
 */
#include "game/meta/CAmulet.h"

#include <gtest/gtest.h>

#include <boost/archive/binary_oarchive.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "game/app/ArchiveChecks.h"
#include "platform/MessageBox.h"
#include "support/TempDir.h"

using tg::CAmulet;

namespace {

const char kAmulets[] =
    "<?xml version=\"1.0\"?>\n<data>\n"
    "  <amulet name=\"ankh\" price=\"100\" score_value=\"500\" coins_value=\"20\" image=\"IMAGE_ANKH\"/>\n"
    "  <amulet price=\"7\"/>\n"
    "</data>\n";

std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const platform::MessageBoxRecord& r : platform::GetMessageBoxLog())
        texts.push_back(r.caption + ": " + r.text);
    return texts;
}

class AmuletTable : public ::testing::Test {
protected:
    void SetUp() override {
        CAmulet::ResetAmulets();
        platform::ClearMessageBoxLog();
    }
    void TearDown() override {
        CAmulet::ResetAmulets();
        platform::ClearMessageBoxLog();
    }
    testing_support::TempDir mDir;
};

TEST_F(AmuletTable, RowsBecomeAmuletsByRowNumberWithTheColumnDefaults) {
    CAmulet::LoadAmulets(mDir.Write("amulets.xml", kAmulets));
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_EQ(2, CAmulet::GetAmuletCount());
    EXPECT_EQ(CAmulet(100, 500, 20, "ankh", "IMAGE_ANKH"), CAmulet(0));
    EXPECT_EQ(CAmulet(7, 0, 0, "amulet", ""), CAmulet(1));
    // Not a row number: the empty amulet.
    for (int id : {-1, 2, 1000})
        EXPECT_EQ(CAmulet(), CAmulet(id)) << id;
    EXPECT_EQ(0, CAmulet(-1).GetPrice());
    EXPECT_EQ("", CAmulet(-1).GetAmuletName());
}

TEST_F(AmuletTable, ASecondLoadKeepsTheFirstRowsAndReportsDuplicatesOnce) {
    CAmulet::LoadAmulets(mDir.Write("amulets.xml", kAmulets));
    // Rows 0 and 1 collide with the loaded ones and row 2 is new. The two collisions give a single
    // message, and it names amulets.xml although the file read is other.xml.
    CAmulet::LoadAmulets(mDir.Write("other.xml",
                                    "<data><amulet name='x' price='1'/><amulet/><amulet name='new'/></data>"));
    EXPECT_EQ(std::vector<std::string>{"Message: Duplicates in amulets.xml!"}, BoxTexts());
    EXPECT_EQ("ankh", CAmulet(0).GetAmuletName());
    EXPECT_EQ("new", CAmulet(2).GetAmuletName()) << "a new row number is still added";
}

TEST_F(AmuletTable, AFileThatCannotBeReadIsReportedAndKeepsTheTable) {
    CAmulet::LoadAmulets(mDir.Write("amulets.xml", kAmulets));
    CAmulet::LoadAmulets(mDir.Path() + "/missing.xml");
    ASSERT_EQ(1u, BoxTexts().size());
    // rfind from position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the message open.
    EXPECT_EQ(0u, BoxTexts()[0].rfind("Message: ", 0));
    EXPECT_EQ(2, CAmulet::GetAmuletCount());
}

TEST(Amulet, ArchiveRoundTrip) {
    const CAmulet amulet(3, -4, 5, "scarab", "IMAGE_SCARAB");
    std::ostringstream out;
    {
        // The archive is destroyed before out.str() is read, so that nothing it still buffers is
        // missing from the bytes.
        boost::archive::binary_oarchive ar(out);
        ar << amulet;
    }
    CAmulet loaded;
    tg::LoadCheckedArchive(out.str(), [&](auto& ar) { ar >> loaded; });
    EXPECT_EQ(amulet, loaded);
}

}  // namespace
