#include "game/app/CGameplayConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ScopedWorkingFolder.h"
#include "support/TempDir.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::string kFixtures = testing_support::SourceDir() + "/tests/data/gameplaycfg/";

Rows ReadRows(tg::CGameplayConfig& config) {
    Rows rows;
    for (int i = 0; i < config.EnumConfigs(); ++i) {
        const tg::CGameplayConfig::CConfig& row = config.GetConfig(i);
        std::vector<std::string> cells;
        for (int j = 0; j < row.GetParameterCount(); ++j) cells.push_back(row.GetParameter(j));
        rows.push_back(cells);
    }
    return rows;
}

// A workbook in the usual form: default namespace on Workbook, ss prefix for
// attributes, a header row, then `rows`.
std::string Sheet(const std::string& rows) {
    return "<Workbook xmlns='urn:schemas-microsoft-com:office:spreadsheet'"
           " xmlns:ss='urn:schemas-microsoft-com:office:spreadsheet'>"
           "<Worksheet><Table><Row><Cell><Data>header</Data></Cell></Row>" +
           rows + "</Table></Worksheet></Workbook>";
}

// The same sheet, however the file spells its names.
class SpreadsheetFormsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SpreadsheetFormsTest, LoadsTheFirstWorksheetWithIndexMergeAndFillDown) {
    tg::CGameplayConfig config(4);
    config.LoadConfig(kFixtures + GetParam());
    EXPECT_EQ(ReadRows(config), (Rows{
                                    {"fire", "1.5", "3", ""},        // the fifth cell is beyond the row
                                    {"water", "1.5", "3", "wet"},    // Index 4 skips "count"
                                    {"earth", "1.5", "7", "wet"},    // "earth" covers two columns
                                }));
}

INSTANTIATE_TEST_SUITE_P(HandWrittenAndOfficeSuite, SpreadsheetFormsTest,
                         ::testing::Values("prefixed.xml", "unprefixed.xml", "undeclared.xml", "office.xml",
                                           "libreoffice.xml"),
                         [](const auto& tested) { return std::string(tested.param).substr(0, std::strlen(tested.param) - 4); });

struct RowCase {
    const char* name;
    int columns;
    std::string rows;
    Rows expected;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class SpreadsheetRowsTest : public ::testing::TestWithParam<RowCase> {
protected:
    ScopedWorkingFolder mFolder;
};

TEST_P(SpreadsheetRowsTest, CellsLandWhereTheSheetPutsThem) {
    const RowCase& c = GetParam();
    mFolder.Dir().Write("sheet.xml", Sheet(c.rows));
    tg::CGameplayConfig config(c.columns);
    config.LoadConfig("sheet.xml");
    EXPECT_EQ(ReadRows(config), c.expected);
}

const RowCase kRowCases[] = {
    {"OnlyAHeaderGivesNoRows", 3, "", {}},
    {"EmptyCellsTakeTheValueAbove",
     3,
     "<Row><Cell><Data>a</Data></Cell></Row>"
     "<Row><Cell/><Cell><Data>b</Data></Cell></Row>"
     "<Row><Cell><Data>c</Data></Cell></Row>",
     {{"a", "", ""}, {"a", "b", ""}, {"c", "b", ""}}},
    {"IndexSkipsColumnsWhichAreFilledDown",
     3,
     "<Row><Cell><Data>a1</Data></Cell><Cell><Data>a2</Data></Cell></Row>"
     "<Row><Cell><Data>b1</Data></Cell><Cell ss:Index='3'><Data>b3</Data></Cell></Row>",
     {{"a1", "a2", ""}, {"b1", "a2", "b3"}}},
    {"IndexZeroIsIgnored", 3, "<Row><Cell><Data>a</Data></Cell><Cell ss:Index='0'><Data>b</Data></Cell></Row>",
     {{"a", "b", ""}}},
    {"NegativeIndexIsIgnored", 3, "<Row><Cell ss:Index='-5'><Data>a</Data></Cell><Cell><Data>b</Data></Cell></Row>",
     {{"a", "b", ""}}},
    {"IndexThatIsNoNumberIsIgnored", 2, "<Row><Cell ss:Index='x'><Data>a</Data></Cell></Row>", {{"a", ""}}},
    {"IndexOnePastTheRowDropsTheCell",
     3,
     "<Row><Cell><Data>a</Data></Cell><Cell ss:Index='4'><Data>d</Data></Cell><Cell><Data>e</Data></Cell></Row>",
     {{"a", "", ""}}},
    {"IndexBeyondTheIntegerRangeDropsTheCell", 2,
     "<Row><Cell ss:Index='99999999999999'><Data>a</Data></Cell></Row>", {{"", ""}}},
    {"CellsBeyondTheColumnCountAreDropped", 2,
     "<Row><Cell><Data>a</Data></Cell><Cell><Data>b</Data></Cell><Cell><Data>c</Data></Cell></Row>",
     {{"a", "b"}}},
    {"NoColumnsGiveEmptyRows", 0, "<Row><Cell><Data>a</Data></Cell></Row><Row/>", {{}, {}}},
    {"CellsWithoutDataOrTextStayEmpty", 3,
     "<Row><Cell ss:StyleID='s1'/><Cell><Data ss:Type='String'></Data></Cell><Cell><Data>c</Data></Cell></Row>",
     {{"", "", "c"}}},
    {"MergedCellsCoverTheColumnsToTheirRight",
     4,
     "<Row><Cell ss:MergeAcross='2'><Data>wide</Data></Cell><Cell><Data>last</Data></Cell></Row>",
     {{"wide", "", "", "last"}}},
    {"AHugeMergeEndsTheRow", 3,
     "<Row><Cell ss:MergeAcross='2147483647'><Data>a</Data></Cell><Cell><Data>b</Data></Cell></Row>",
     {{"a", "", ""}}},
    {"NegativeMergeIsIgnored", 3,
     "<Row><Cell ss:MergeAcross='-3'><Data>a</Data></Cell><Cell><Data>b</Data></Cell></Row>", {{"a", "b", ""}}},
    {"RichTextIsTheTextOfItsRuns", 1,
     "<Row><Cell><ss:Data ss:Type='String' xmlns='http://www.w3.org/TR/REC-html40'>"
     "<B>Fire</B><Font html:Color='#FF0000' xmlns:html='http://www.w3.org/TR/REC-html40'>ball</Font>"
     "</ss:Data></Cell></Row>",
     {{"Fireball"}}},
    {"ACommentIsNoValue", 2,
     "<Row><Cell><Comment ss:Author='a'><ss:Data>note</ss:Data></Comment></Cell>"
     "<Cell><Comment><ss:Data>note</ss:Data></Comment><Data>b</Data></Cell></Row>",
     {{"", "b"}}},
    {"EntitiesAndCdataAreText", 2,
     "<Row><Cell><Data>a &amp; b</Data></Cell><Cell><Data><![CDATA[<c>]]></Data></Cell></Row>",
     {{"a & b", "<c>"}}},
    {"NamesOfOtherNamespacesAreIgnored",
     3,
     "<Row xmlns:x='urn:schemas-microsoft-com:office:excel'>"
     "<x:Cell><Data>not a cell</Data></x:Cell>"
     "<Cell x:Index='3'><Data xmlns='urn:other'>not data</Data></Cell>"
     "<Cell Index='3'><Data>b</Data></Cell></Row>"
     "<x:Row><Cell><Data>not a row</Data></Cell></x:Row>",
     {{"", "b", ""}}},
    {"AnyPrefixOfTheSpreadsheetNamespaceCounts", 3,
     "<Row xmlns:s='urn:schemas-microsoft-com:office:spreadsheet'>"
     "<s:Cell s:Index='2'><s:Data>b</s:Data></s:Cell></Row>",
     {{"", "b", ""}}},
    {"ARedeclaredPrefixIsNoLongerTheSpreadsheets", 3,
     "<Row xmlns:ss='urn:other'><Cell ss:Index='3'><Data>a</Data></Cell></Row>", {{"a", "", ""}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpreadsheetRowsTest, ::testing::ValuesIn(kRowCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

struct ErrorCase {
    const char* name;
    std::string content;  // empty: no file at all
    const char* error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SpreadsheetErrorsTest : public ::testing::TestWithParam<ErrorCase> {
protected:
    ScopedWorkingFolder mFolder;
};

TEST_P(SpreadsheetErrorsTest, ThrowsItsTextAndKeepsTheRowsLoadedBefore) {
    const ErrorCase& c = GetParam();
    tg::CGameplayConfig config(2);
    config.LoadConfig(kFixtures + "prefixed.xml");
    const Rows before = ReadRows(config);
    ASSERT_EQ(before.size(), 3u);

    if (!c.content.empty()) mFolder.Dir().Write("bad.xml", c.content);
    try {
        config.LoadConfig("bad.xml");
        FAIL() << "no error";
    } catch (const char* error) {
        EXPECT_STREQ(error, c.error);
    }
    EXPECT_EQ(ReadRows(config), before);
}

const char kSs[] = "urn:schemas-microsoft-com:office:spreadsheet";

const ErrorCase kErrorCases[] = {
    {"MissingFile", "", "Unable to load XML document into the parser"},
    {"BrokenXml", "<Workbook><Worksheet>", "Unable to load XML document into the parser"},
    {"NoWorkbook", "<Book/>", "Unable to locate 'Workbook' XML node"},
    {"WorkbookOfAnotherNamespace", "<Workbook xmlns='urn:other'><Worksheet><Table/></Worksheet></Workbook>",
     "Unable to locate 'Workbook' XML node"},
    {"NoWorksheet", std::string("<Workbook xmlns='") + kSs + "'><Styles/></Workbook>",
     "Unable to locate 'Worksheet' XML node"},
    {"WorksheetOfAnotherNamespace",
     std::string("<Workbook xmlns='") + kSs +
         "' xmlns:x='urn:schemas-microsoft-com:office:excel'><x:Worksheet><Table/></x:Worksheet></Workbook>",
     "Unable to locate 'Worksheet' XML node"},
    {"NoTable", std::string("<Workbook xmlns='") + kSs + "'><Worksheet><WorksheetOptions/></Worksheet></Workbook>",
     "Unable to locate 'Table' XML node"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpreadsheetErrorsTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(GameplayConfigTest, ADecoyOfAnotherNamespaceDoesNotHideTheRealWorksheet) {
    ScopedWorkingFolder folder;
    folder.Dir().Write("sheet.xml",
                       "<Workbook xmlns='urn:schemas-microsoft-com:office:spreadsheet'>"
                       "<Worksheet xmlns='urn:schemas-microsoft-com:office:excel'><Table><Row/>"
                       "<Row><Cell><Data>decoy</Data></Cell></Row></Table></Worksheet>"
                       "<Worksheet><Table><Row/><Row><Cell><Data>real</Data></Cell></Row></Table></Worksheet>"
                       "</Workbook>");
    tg::CGameplayConfig config(1);
    config.LoadConfig("sheet.xml");
    EXPECT_EQ(ReadRows(config), (Rows{{"real"}}));
}

TEST(GameplayConfigTest, LoadingAgainReplacesTheRowsAndClearEmpties) {
    tg::CGameplayConfig config(4);
    config.LoadConfig(kFixtures + "office.xml");
    config.LoadConfig(kFixtures + "office.xml");
    EXPECT_EQ(config.EnumConfigs(), 3);
    config.Clear();
    EXPECT_EQ(config.EnumConfigs(), 0);
}

TEST(GameplayConfigTest, GetConfigBeyondTheRowsAppendsEmptyRows) {
    tg::CGameplayConfig config(4);
    config.LoadConfig(kFixtures + "office.xml");
    config.GetConfig(2);  // the last row: nothing added
    EXPECT_EQ(config.EnumConfigs(), 3);
    EXPECT_EQ(config.GetConfig(5).GetParameterCount(), 4);
    EXPECT_EQ(config.EnumConfigs(), 6);
    const Rows rows = ReadRows(config);
    for (size_t i = 3; i < rows.size(); ++i) EXPECT_EQ(rows[i], (std::vector<std::string>(4))) << i;
}

TEST(GameplayConfigTest, ARowReferenceSurvivesGrowingTheSheet) {
    tg::CGameplayConfig config(4);
    config.LoadConfig(kFixtures + "office.xml");
    const tg::CGameplayConfig::CConfig& first = config.GetConfig(0);
    config.GetConfig(10000);
    EXPECT_EQ(first.GetParameter(0), "fire");
}

TEST(GameplayConfigTest, NegativeOrHugeRowIndexThrowsInsteadOfAllocating) {
    tg::CGameplayConfig config(16);
    for (const int i : {-1, -2147483647 - 1, 2147483647, 1 << 20})
        EXPECT_THROW(config.GetConfig(i), std::out_of_range) << i;
    EXPECT_EQ(config.EnumConfigs(), 0);
}

TEST(GameplayConfigTest, GetParameterOutsideTheRowThrows) {
    tg::CGameplayConfig config(3);
    const tg::CGameplayConfig::CConfig& row = config.GetConfig(0);
    EXPECT_EQ(row.GetParameter(2), "");
    for (const int j : {3, -1, 2147483647}) {
        try {
            row.GetParameter(j);
            ADD_FAILURE() << j << " did not throw";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
        }
    }
}

TEST(GameplayConfigTest, ABadColumnCountThrowsInsteadOfAllocating) {
    for (const int columns : {-1, tg::CGameplayConfig::kMaxColumns + 1, 2147483647})
        EXPECT_THROW(tg::CGameplayConfig config(columns), std::out_of_range) << columns;
    EXPECT_NO_THROW(tg::CGameplayConfig config(tg::CGameplayConfig::kMaxColumns));
}

}  // namespace
