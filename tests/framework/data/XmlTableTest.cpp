#include "framework/data/CXmlTable.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using kv::CXmlTable;
using testing_support::TempDir;

// The message a failing load throws, or "" when it loads.
std::string LoadError(CXmlTable& table, const std::string& path) {
    try {
        table.Load(path);
    } catch (const char* error) {
        return error;
    }
    return "";
}

class XmlTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As the program runs: texts keep their white space.
        TiXmlBase::SetCondenseWhiteSpace(false);
        mTable.AddTable("shape");
        mTable.AddColumn("shape", "id", "-1");
        mTable.AddColumn("shape", "name", "none");
        mTable.AddColumn("shape", "size", "1.5");
        mTable.AddTable("god");
        mTable.AddColumn("god", "name", "");
    }

    TempDir mDir;
    CXmlTable mTable;
};

TEST_F(XmlTableTest, LoadFailuresThrowTheirTextsAndLeaveTheTableUnloaded) {
    const std::string good = mDir.Write("good.xml", "<data><shape id='1'/></data>");
    struct Case {
        const char* name;
        std::string path;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"missing file", mDir / "missing.xml", "Unable to load XML document into the parser"},
        {"broken XML", mDir.Write("broken.xml", "<data><shape id='1'></data>"),
         "Unable to load XML document into the parser"},
        {"truncated file", mDir.Write("truncated.xml", "<data><shape id='1'/"),
         "Unable to load XML document into the parser"},
        {"empty file", mDir.Write("empty.xml", ""), "Unable to load XML document into the parser"},
        {"other root", mDir.Write("other.xml", "<table><shape id='1'/></table>"),
         "Unable to locate 'data' XML node"},
        {"data not at the top", mDir.Write("nested.xml", "<root><data><shape id='1'/></data></root>"),
         "Unable to locate 'data' XML node"},
        {"root named in another case", mDir.Write("case.xml", "<Data><shape id='1'/></Data>"),
         "Unable to locate 'data' XML node"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadError(mTable, good), "");
        ASSERT_EQ(mTable.GetRowCount("shape"), 1);
        EXPECT_EQ(LoadError(mTable, c.path), c.error);
        EXPECT_FALSE(mTable.IsLoaded());
        EXPECT_EQ(mTable.GetRowCount("shape"), 0);  // the old rows are gone
        int id = 77;
        EXPECT_EQ(mTable.GetRow("shape", 0, id), 0);
        EXPECT_EQ(id, 77);
    }
}

TEST_F(XmlTableTest, RowsFollowTheDeclarationsWithDefaultsAndRowText) {
    const std::string path = mDir.Write("mixed.xml",
                                        "<?xml version='1.0'?>\n"
                                        "<data>\n"
                                        "  <god name='Ra'/>\n"
                                        "  <shape name='circle' id='3' extra='x'>  round one </shape>\n"
                                        "  <Shape id='9'/>\n"
                                        "  <other id='8'/>\n"
                                        "  <shape><inner id='5'/>text after</shape>\n"
                                        "  <group><shape id='6'/></group>\n"
                                        "  <god name='Anubis'>first<b/>second</god>\n"
                                        "</data>\n");
    mTable.AddTable("empty");
    ASSERT_EQ(LoadError(mTable, path), "");
    EXPECT_TRUE(mTable.IsLoaded());
    ASSERT_EQ(mTable.GetRowCount("shape"), 2);
    EXPECT_EQ(mTable.GetRowCount("god"), 2);
    EXPECT_EQ(mTable.GetRowCount("other"), 0);  // not declared
    EXPECT_EQ(mTable.GetRowCount("empty"), 0);

    const CXmlTable::CRow& first = mTable.GetRowData("shape", 0);
    EXPECT_EQ(first.mText, "  round one ");
    EXPECT_EQ(first.mValues, (std::vector<std::string>{"3", "circle", "1.5"}));
    const CXmlTable::CRow& second = mTable.GetRowData("shape", 1);
    EXPECT_EQ(second.mText, "");  // first child is an element
    EXPECT_EQ(second.mValues, (std::vector<std::string>{"-1", "none", "1.5"}));
    EXPECT_EQ(mTable.GetRowData("god", 0).mValues, (std::vector<std::string>{"Ra"}));
    EXPECT_EQ(mTable.GetRowData("god", 1).mText, "first");

    // Out of range, negative, undeclared and empty tables share one empty row.
    const CXmlTable::CRow* empty = &mTable.GetRowData("empty", 0);
    EXPECT_TRUE(empty->mText.empty());
    EXPECT_TRUE(empty->mValues.empty());
    EXPECT_EQ(&mTable.GetRowData("shape", 2), empty);
    EXPECT_EQ(&mTable.GetRowData("shape", -1), empty);
    EXPECT_EQ(&mTable.GetRowData("nothing", 0), empty);
}

// Every declared column takes the attribute of its name wherever it stands
// among the row's attributes, also when the column is declared twice.
TEST_F(XmlTableTest, ColumnsFindTheirAttributesInAnyOrder) {
    CXmlTable table;
    table.AddColumn("row", "a", "da");
    table.AddColumn("row", "b", "db");
    table.AddColumn("row", "a", "da2");
    table.AddColumn("row", "c", "dc");
    const std::string path = mDir.Write("order.xml",
                                        "<data>\n"
                                        "  <row a='1' b='2' c='3'/>\n"
                                        "  <row c='3' x='0' b='2' a='1'/>\n"
                                        "  <row b='only'/>\n"
                                        "  <row x='1' c='z'/>\n"
                                        "  <row/>\n"
                                        "</data>\n");
    ASSERT_EQ(LoadError(table, path), "");
    ASSERT_EQ(table.GetRowCount("row"), 5);
    const std::vector<std::vector<std::string>> want = {
        {"1", "2", "1", "3"},
        {"1", "2", "1", "3"},
        {"da", "only", "da2", "dc"},
        {"da", "db", "da2", "z"},
        {"da", "db", "da2", "dc"},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.GetRowData("row", i).mValues, want[i]);
    }
}

// Large tables keep their cells in blocks that are reused from load to load,
// also by a smaller table and across table objects; every load sees its own
// values only.
TEST_F(XmlTableTest, LargeTablesOfChangingSizesLoadOneAfterAnother) {
    for (const int rows : {3000, 2000, 3500, 1600, 3000, 10}) {
        SCOPED_TRACE(rows);
        std::string xml = "<data>";
        for (int r = 0; r < rows; ++r)
            xml += "<shape id='" + std::to_string(r) + "' name='shape number " + std::to_string(r) +
                   " of many'>t" + std::to_string(r) + "</shape>";
        xml += "</data>";
        const std::string path = mDir.Write("big.xml", xml);
        CXmlTable table;
        table.AddColumn("shape", "id", "-1");
        table.AddColumn("shape", "name", "none");
        table.AddColumn("shape", "size", "1.5");
        ASSERT_EQ(LoadError(table, path), "");
        ASSERT_EQ(LoadError(mTable, path), "");
        ASSERT_EQ(table.GetRowCount("shape"), rows);
        for (int r : {0, rows / 2, rows - 1}) {
            const std::string n = std::to_string(r);
            EXPECT_EQ(table.GetRowData("shape", r).mValues,
                      (std::vector<std::string>{n, "shape number " + n + " of many", "1.5"}));
            EXPECT_EQ(table.GetRowData("shape", r).mText, "t" + n);
            EXPECT_EQ(mTable.GetRowData("shape", r).mValues, table.GetRowData("shape", r).mValues);
        }
    }
}

TEST_F(XmlTableTest, GetRowConvertsValuesLikeAtoi) {
    struct Case {
        const char* value;
        int asInt;
        unsigned asUnsigned;
        float asFloat;
        bool asBool;
    };
    const std::vector<Case> cases = {
        {"0", 0, 0, 0.0f, false},
        {"", 0, 0, 0.0f, false},
        {"abc", 0, 0, 0.0f, false},
        {"2", 2, 2, 2.0f, true},
        {"-1", -1, 1, -1.0f, true},
        {"-5", -5, 5, -5.0f, true},
        {"  42xyz", 42, 42, 42.0f, true},
        {"+7", 7, 7, 7.0f, true},
        {"3.75", 3, 3, 3.75f, true},
        {"0.5", 0, 0, 0.5f, false},
        {"99999999999", 2147483647, 2147483647u, 99999999999.0f, true},
        {"-2147483648", -2147483648, 2147483648u, -2147483648.0f, true},
        {"-99999999999", -2147483648, 2147483648u, -99999999999.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CXmlTable table;
        table.AddTable("row");
        for (const char* col : {"i", "u", "f", "b", "s"}) table.AddColumn("row", col, "");
        std::string v = c.value;
        const std::string path = mDir.Write("conv.xml", "<data><row i='" + v + "' u='" + v + "' f='" +
                                                            v + "' b='" + v + "' s='" + v + "'/></data>");
        ASSERT_EQ(LoadError(table, path), "");
        int i = 11;
        unsigned u = 11;
        float f = 11;
        bool b = !c.asBool;
        std::string s = "untouched";
        EXPECT_EQ(table.GetRow("row", 0, i, u, f, b, s), 5);
        EXPECT_EQ(i, c.asInt);
        EXPECT_EQ(u, c.asUnsigned);
        EXPECT_FLOAT_EQ(f, c.asFloat);
        EXPECT_EQ(b, c.asBool);
        EXPECT_EQ(s, c.value);
    }
}

TEST_F(XmlTableTest, GetRowWritesAsManyOutputsAsThereAreValues) {
    mTable.AddTable("bare");  // a table without columns
    const std::string path =
        mDir.Write("row.xml", "<data><shape id='4' name='star' size='2.5'/><bare x='1'/></data>");
    int id = 0, extra = 99;
    std::string name;
    float size = 0;
    std::string more = "untouched";

    EXPECT_EQ(mTable.GetRow("shape", 0, id), 0) << "nothing loaded";
    EXPECT_EQ(id, 0);
    ASSERT_EQ(LoadError(mTable, path), "");

    EXPECT_EQ(mTable.GetRow("shape", 0, id, name, size, more, extra), 3);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(name, "star");
    EXPECT_FLOAT_EQ(size, 2.5f);
    EXPECT_EQ(more, "untouched");
    EXPECT_EQ(extra, 99);

    id = 0;
    EXPECT_EQ(mTable.GetRow("shape", 0, id), 1);
    EXPECT_EQ(id, 4);

    EXPECT_EQ(mTable.GetRow("shape", 1, id), 0);
    EXPECT_EQ(mTable.GetRow("shape", -1, id), 0);
    EXPECT_EQ(mTable.GetRow("bare", 0, id), 0) << "a row without values";
    EXPECT_EQ(mTable.GetRowCount("bare"), 1);
    EXPECT_EQ(id, 4);
}

TEST_F(XmlTableTest, ASecondLoadReplacesAllRowsAndKeepsTheDeclarations) {
    const std::string a = mDir.Write("a.xml", "<data><shape id='1'/><shape id='2'/><god name='Ra'/></data>");
    const std::string b = mDir.Write("b.xml", "<data><shape id='7' name='new' size='3' other='x'/></data>");
    ASSERT_EQ(LoadError(mTable, a), "");
    mTable.AddColumn("god", "late", "ignored until the next load");
    ASSERT_EQ(LoadError(mTable, b), "");
    EXPECT_EQ(mTable.GetRowCount("shape"), 1);
    EXPECT_EQ(mTable.GetRowCount("god"), 0);
    EXPECT_EQ(mTable.GetRowData("shape", 0).mValues, (std::vector<std::string>{"7", "new", "3"}));

    mTable.AddTable("shape");  // declaring again keeps the columns
    mTable.Unload();
    EXPECT_FALSE(mTable.IsLoaded());
    EXPECT_EQ(mTable.GetRowCount("shape"), 0);
    ASSERT_EQ(LoadError(mTable, a), "");
    EXPECT_EQ(mTable.GetRowData("shape", 1).mValues, (std::vector<std::string>{"2", "none", "1.5"}));
}

TEST_F(XmlTableTest, ParseReplacesTheRowsOfADocumentInMemory) {
    ASSERT_EQ(LoadError(mTable, mDir.Write("x.xml", "<data><shape id='1'/><shape id='2'/></data>")), "");
    TiXmlDocument doc;
    doc.Parse("<data><god name='Thoth'/></data>");
    mTable.Parse(doc);
    EXPECT_EQ(mTable.GetRowCount("shape"), 0);
    ASSERT_EQ(mTable.GetRowCount("god"), 1);
    EXPECT_EQ(mTable.GetRowData("god", 0).mValues, (std::vector<std::string>{"Thoth"}));

    TiXmlDocument noData;
    noData.Parse("<other/>");
    try {
        mTable.Parse(noData);
        ADD_FAILURE() << "no throw";
    } catch (const char* error) {
        EXPECT_STREQ(error, "Unable to locate 'data' XML node");
    }
}

// Writes bytes as an XML attribute value.
std::string XmlEscape(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Scrambled(std::string plain) {
    kv::ScrambleBytes(plain.data(), plain.size());
    return XmlEscape(plain);
}

TEST_F(XmlTableTest, CryptedFilesUnscrambleAttributeValuesOnly) {
    const std::string zeroInside = std::string("cut") + '\0' + "hidden";
    const std::string rowText = "plain text";
    const std::string path = mDir.Write(
        "crypted.xml", "<data><crypted>ignored</crypted>"
                       "<shape id=\"" + Scrambled("12") + "\" name=\"" + Scrambled("Z<&>\"'ü ok") + "\">" +
                           rowText + "</shape>"
                       "<shape id=\"" + Scrambled("5") + "\" size=\"" + Scrambled(zeroInside) + "\"/>"
                       "<god name=\"\"/>"
                       "</data>");
    ASSERT_EQ(LoadError(mTable, path), "");
    ASSERT_EQ(mTable.GetRowCount("shape"), 2);
    EXPECT_EQ(mTable.GetRowData("shape", 0).mValues,
              (std::vector<std::string>{"12", "Z<&>\"'ü ok", "1.5"}));
    EXPECT_EQ(mTable.GetRowData("shape", 0).mText, rowText);
    // Defaults are used as declared; a zero byte ends the value.
    EXPECT_EQ(mTable.GetRowData("shape", 1).mValues, (std::vector<std::string>{"5", "none", "cut"}));
    EXPECT_EQ(mTable.GetRowData("god", 0).mValues, (std::vector<std::string>{""}));
}

TEST(UnscrambleBytes, IsAByteWiseBijectionWithAnInverse) {
    char none[1] = {'a'};
    EXPECT_FALSE(kv::UnscrambleBytes(nullptr, 4));
    EXPECT_FALSE(kv::UnscrambleBytes(none, 0));
    EXPECT_FALSE(kv::ScrambleBytes(none, 0));
    EXPECT_EQ(none[0], 'a');

    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    std::string mapped = all;
    ASSERT_TRUE(kv::UnscrambleBytes(mapped.data(), mapped.size()));
    EXPECT_EQ(std::set<char>(mapped.begin(), mapped.end()).size(), 256u);
    EXPECT_NE(mapped, all);
    std::string back = mapped;
    ASSERT_TRUE(kv::ScrambleBytes(back.data(), back.size()));
    EXPECT_EQ(back, all);

    // The same byte maps the same way wherever it stands.
    std::string same(7, 'q');
    kv::UnscrambleBytes(same.data(), same.size());
    EXPECT_EQ(same, std::string(7, mapped[static_cast<unsigned char>('q')]));
}

}  // namespace
