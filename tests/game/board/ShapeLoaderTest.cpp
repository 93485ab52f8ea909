#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShapeTestSupport.h"
#include "game/board/ShapeLoader.h"
#include "platform/MessageBox.h"
#include "support/TempDir.h"

using shape_test::BoxTexts;
using Texts = std::vector<std::string>;

namespace {

class ShapeLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ShapeLoader_Reset();
        platform::ClearMessageBoxLog();
    }
    void TearDown() override {
        tg::ShapeLoader_Reset();
        platform::ClearMessageBoxLog();
    }
    std::string Load(const std::string& rows) {
        const std::string path =
            mDir.Write("shapes.xml", "<?xml version=\"1.0\"?>\n<data>\n" + rows + "</data>\n");
        tg::ShapeLoader_LoadShapes(path);
        return path;
    }

    testing_support::TempDir mDir;
};

TEST_F(ShapeLoaderTest, EachLookupGivesItsColumnAndNothingForAnUnknownId) {
    Load(
        "<shape id='7' image='I7' hole='H7' border='B7' mask='M7'/>\n"
        "<shape id='8' image='I8'/>\n");
    EXPECT_EQ("I7", tg::GetShapeImageName(7));
    EXPECT_EQ("H7", tg::GetShapeHoleName(7));
    EXPECT_EQ("B7", tg::GetShapeBorderName(7));
    EXPECT_EQ("M7", tg::GetShapeMaskName(7));
    EXPECT_EQ("I8", tg::GetShapeImageName(8));
    EXPECT_EQ("", tg::GetShapeMaskName(8));
    EXPECT_EQ("", tg::GetShapeImageName(9));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ShapeLoaderTest, ARowWithIdMinusOneIsIgnoredAndTheFirstOfTwoRowsWinsWithOneMessage) {
    Load(
        "<shape id='-1' image='NONE'/>\n"
        "<shape id='4' image='FIRST' mask='FIRST_MASK'/>\n"
        "<shape id='4' image='SECOND' mask='SECOND_MASK'/>\n"
        "<shape id='5' image='FIVE'/>\n"
        "<shape id='4' image='THIRD'/>\n");
    EXPECT_EQ("", tg::GetShapeImageName(-1));
    EXPECT_EQ("FIRST", tg::GetShapeImageName(4));
    EXPECT_EQ("FIRST_MASK", tg::GetShapeMaskName(4));
    EXPECT_EQ("FIVE", tg::GetShapeImageName(5)) << "rows after a duplicate are read";
    EXPECT_EQ(Texts{"Message: Duplicate shapes in shapes.xml!"}, BoxTexts());
}

TEST_F(ShapeLoaderTest, ReadingTheTableAgainFindsNoDuplicatesOfTheFirstRead) {
    const std::string path = Load("<shape id='1' image='ONE'/>\n");
    tg::ShapeLoader_LoadShapes(path);
    EXPECT_EQ("ONE", tg::GetShapeImageName(1));
    EXPECT_TRUE(BoxTexts().empty());
}

struct BrokenFile {
    const char* name;
    const char* content;  // null: no file
    const char* message;
};

const BrokenFile kBrokenFiles[] = {
    {"missing", nullptr, "Message: Unable to load XML document into the parser"},
    {"not XML", "<data><shape id='1'", "Message: Unable to load XML document into the parser"},
    {"no data element", "<?xml version=\"1.0\"?>\n<shapes><shape id='1' image='X'/></shapes>\n",
     "Message: Unable to locate 'data' XML node"},
};

TEST_F(ShapeLoaderTest, ABrokenTableIsReportedAndCountsAsReadWithoutRows) {
    for (const BrokenFile& file : kBrokenFiles) {
        tg::ShapeLoader_Reset();
        platform::ClearMessageBoxLog();
        const std::string path =
            file.content ? mDir.Write(std::string(file.name) + ".xml", file.content) : mDir / "nothing.xml";
        tg::ShapeLoader_LoadShapes(path);
        EXPECT_EQ(Texts{file.message}, BoxTexts()) << file.name;
        // Read, though empty: lookups do not ask for the table again.
        EXPECT_EQ("", tg::GetShapeImageName(1)) << file.name;
        EXPECT_EQ(Texts{file.message}, BoxTexts()) << file.name;
    }
}

TEST_F(ShapeLoaderTest, DamagedRowsReadAsTheirNumbersOrDefaults) {
    // A damaged id reads as atoi does; missing columns read empty.
    Load(
        "<shape id='12abc' image='TWELVE'/>\n"
        "<shape id='' image='ZERO'/>\n"
        "<shape image='ALSO_ZERO'/>\n"
        "<shape id='99999999999' image='BIG'/>\n"
        "<other id='6' image='NOT_A_SHAPE'/>\n");
    EXPECT_EQ("TWELVE", tg::GetShapeImageName(12));
    EXPECT_EQ("ZERO", tg::GetShapeImageName(0));
    EXPECT_EQ("BIG", tg::GetShapeImageName(2147483647));
    EXPECT_EQ("", tg::GetShapeImageName(6));
    EXPECT_EQ(Texts{"Message: Duplicate shapes in shapes.xml!"}, BoxTexts()) << "ids '' and none are both 0";
}

TEST_F(ShapeLoaderTest, ALookupBeforeTheTableIsReadSaysSoOnceAndGivesNothing) {
    EXPECT_EQ("", tg::GetShapeImageName(1));
    EXPECT_EQ("", tg::GetShapeMaskName(1));
    EXPECT_EQ("", tg::GetShapeHoleName(1));
    EXPECT_EQ("", tg::GetShapeBorderName(1));
    EXPECT_EQ(Texts{"Message: Call ShapeLoader_LoadShapes first!"}, BoxTexts());
}

TEST(ShapeData, TheGamesTableNamesPicturesOfTheManifest) {
    // properties\shapes.xml of the game: every name is a picture of
    // properties\resources.xml, and ids 1 to 5 are there.
    tg::ShapeLoader_Reset();
    platform::ClearMessageBoxLog();
    const std::string data = testing_support::SourceDir() + "/data/";
    tg::ShapeLoader_LoadShapes(data + "properties/shapes.xml");
    EXPECT_TRUE(BoxTexts().empty());
    const std::string manifest = testing_support::ReadWholeFile(data + "properties/resources.xml");
    for (int id = 1; id <= 5; ++id)
        for (const std::string& name : {tg::GetShapeImageName(id), tg::GetShapeHoleName(id),
                                        tg::GetShapeBorderName(id), tg::GetShapeMaskName(id)}) {
            EXPECT_FALSE(name.empty()) << id;
            EXPECT_NE(std::string::npos, manifest.find("id=\"" + name + "\"")) << name;
        }
    tg::ShapeLoader_Reset();
}

}  // namespace
