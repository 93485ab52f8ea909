#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/XmlFile.h"
#include "ScopedWorkingFolder.h"

namespace {

class XmlFileTest : public ::testing::Test {
protected:
    const testing_support::TempDir& Dir() const { return mFolder.Dir(); }
    ScopedWorkingFolder mFolder;
};

TEST_F(XmlFileTest, LoadsAMixedCasePath) {
    Dir().Write("Properties/Shapes.xml", "<?xml version=\"1.0\"?>\n<shapes><shape id=\"7\"/></shapes>\n");
    TiXmlDocument doc;
    ASSERT_TRUE(platform::LoadXmlFile(doc, "properties\\shapes.XML")) << doc.ErrorDesc();
    ASSERT_NE(doc.RootElement(), nullptr);
    EXPECT_EQ(doc.RootElement()->ValueStr(), "shapes");
    EXPECT_STREQ(doc.RootElement()->FirstChildElement("shape")->Attribute("id"), "7");
    EXPECT_EQ(doc.ValueStr(), "properties\\shapes.XML");
}

TEST_F(XmlFileTest, BrokenXmlKeepsTinyXmlsOwnErrorAndRow) {
    const std::string text = "<a>\n<b>\n</c>\n</a>\n";
    const std::string full = Dir().Write("properties/broken.xml", text);
    TiXmlDocument doc;
    EXPECT_FALSE(platform::LoadXmlFile(doc, "PROPERTIES\\Broken.xml"));
    TiXmlDocument reference;
    EXPECT_FALSE(reference.LoadFile(full.c_str()));
    EXPECT_TRUE(doc.Error());
    EXPECT_EQ(doc.ErrorId(), reference.ErrorId());
    EXPECT_STREQ(doc.ErrorDesc(), reference.ErrorDesc());
    EXPECT_EQ(doc.ErrorRow(), reference.ErrorRow());
    EXPECT_GT(doc.ErrorRow(), 1);
}

TEST_F(XmlFileTest, OpenFailuresNameThePathAsWritten) {
    ::mkdir("properties", 0700);
    Dir().Write("properties/empty.xml", "");
    struct Case {
        const char* path;
        int errorId;
    };
    const Case cases[] = {
        {"properties\\missing.xml", TiXmlBase::TIXML_ERROR_OPENING_FILE},
        {"properties", TiXmlBase::TIXML_ERROR_OPENING_FILE},  // a folder is never parsed
        {"properties\\empty.xml", TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY},
    };
    for (const Case& c : cases) {
        TiXmlDocument doc;
        EXPECT_FALSE(platform::LoadXmlFile(doc, c.path)) << c.path;
        EXPECT_TRUE(doc.Error()) << c.path;
        EXPECT_EQ(doc.ErrorId(), c.errorId) << c.path << ": " << doc.ErrorDesc();
        if (c.errorId == TiXmlBase::TIXML_ERROR_OPENING_FILE) {
            EXPECT_NE(std::string(doc.ErrorDesc()).find(std::string("\"") + c.path + "\""), std::string::npos)
                << doc.ErrorDesc();
            EXPECT_EQ(doc.ErrorRow(), 0);
        }
    }
}

TEST_F(XmlFileTest, ADocumentReusedAfterAnErrorLoadsCleanly) {
    Dir().Write("good.xml", "<ok/>");
    TiXmlDocument doc;
    EXPECT_FALSE(platform::LoadXmlFile(doc, "none.xml"));
    ASSERT_TRUE(platform::LoadXmlFile(doc, "GOOD.xml")) << doc.ErrorDesc();
    EXPECT_FALSE(doc.Error());
    EXPECT_FALSE(platform::LoadXmlFile(doc, "other.xml"));
    EXPECT_NE(std::string(doc.ErrorDesc()).find("other.xml"), std::string::npos) << doc.ErrorDesc();
}

// Text cut off inside a multi-byte character once made TinyXML step past the
// terminator and read on beyond its buffer.
TEST_F(XmlFileTest, TextCutOffInsideACharacterEndsInAnError) {
    const std::string cases[] = {
        std::string("<?xml><e d=\"\xEF"),
        std::string("<?xml><e d='\xF0\x90"),
        std::string("<?xml><e>\xEF"),
        std::string("<?xml><e \xE2\x82"),
        std::string("\xEF\xBB\xBF<e d=\"\xDF"),
    };
    for (const std::string& text : cases) {
        Dir().Write("cut.xml", text);
        TiXmlDocument doc;
        EXPECT_FALSE(platform::LoadXmlFile(doc, "cut.xml")) << text;
        EXPECT_TRUE(doc.Error()) << text;
        EXPECT_NE(doc.ErrorId(), 0) << text;
        EXPECT_LE(doc.ErrorRow(), 1) << text << ": " << doc.ErrorDesc();
        EXPECT_EQ(doc.RootElement() ? doc.RootElement()->Attribute("d") : nullptr, nullptr) << text;
    }
}

// TinyXML stops quietly at what it cannot place; the rest of the file was
// dropped and the document loaded as if empty.
TEST_F(XmlFileTest, TextLeftAfterWhereTinyXmlStoppedIsAnErrorNamingTheFile) {
    struct Case {
        const char* what;
        std::string text;
        int errorId;
        int row;
    };
    const Case cases[] = {
        {"internal DOCTYPE subset", "<?xml version=\"1.0\"?>\n<!DOCTYPE data [<!ELEMENT data ANY>]>\n<data><t/></data>",
         TiXmlBase::TIXML_ERROR_PARSING_UNKNOWN, 2},
        {"stray text", "<data/>\n\njunk <x/>", TiXmlBase::TIXML_ERROR_PARSING_UNKNOWN, 3},
        {"embedded NUL", std::string("<data/>\n", 8) + std::string(1, '\0') + "<more/>",
         TiXmlBase::TIXML_ERROR_EMBEDDED_NULL, 2},
        {"no root element", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n", TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, 0},
        {"only a DOCTYPE", "<!DOCTYPE data>", TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, 0},
    };
    for (const Case& c : cases) {
        Dir().Write("Properties/stopped.xml", c.text);
        TiXmlDocument doc;
        EXPECT_FALSE(platform::LoadXmlFile(doc, "properties\\stopped.xml")) << c.what;
        EXPECT_EQ(doc.ErrorId(), c.errorId) << c.what << ": " << doc.ErrorDesc();
        EXPECT_NE(std::string(doc.ErrorDesc()).find("\"properties\\stopped.xml\""), std::string::npos)
            << c.what << ": " << doc.ErrorDesc();
        if (c.row > 0) {
            EXPECT_EQ(doc.ErrorRow(), c.row) << c.what;
        }
    }

    // Whitespace, comments, processing instructions and a plain DOCTYPE
    // around the root are fine.
    const std::string fine[] = {
        "<data/>\n<!-- c -->\n<?pi x?>\n \t\n",
        "<!DOCTYPE data>\n<data><t/></data>\n",
        "<?xml version=\"1.0\"?>\r\n<data>\r\n</data>\r\n",
    };
    for (const std::string& text : fine) {
        Dir().Write("fine.xml", text);
        TiXmlDocument doc;
        EXPECT_TRUE(platform::LoadXmlFile(doc, "fine.xml")) << text << ": " << doc.ErrorDesc();
        ASSERT_NE(doc.RootElement(), nullptr) << text;
        EXPECT_EQ(doc.RootElement()->ValueStr(), "data");
    }
}

std::string Nested(int levels, const std::string& inner = "") {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<a x=\"/>\">";
    text += inner;
    for (int i = 0; i < levels; ++i) text += "</a>";
    return text;
}

TEST_F(XmlFileTest, NestingDeeperThanTheLimitIsRefusedBeforeParsing) {
    struct Case {
        int levels;
        bool ok;
    };
    const Case cases[] = {{platform::kMaxXmlDepth, true}, {platform::kMaxXmlDepth + 1, false}, {200000, false}};
    for (const Case& c : cases) {
        // The innermost <e> is the deepest level; self-closing elements,
        // comments and CDATA add none.
        Dir().Write("deep.xml", Nested(c.levels - 1, "<b/><!-- <c> --><![CDATA[<d>]]><e></e>"));
        TiXmlDocument doc;
        EXPECT_EQ(platform::LoadXmlFile(doc, "deep.xml"), c.ok) << c.levels << ": " << doc.ErrorDesc();
        if (!c.ok) {
            EXPECT_EQ(doc.ErrorId(), TiXmlBase::TIXML_ERROR_PARSING_ELEMENT);
            EXPECT_NE(std::string(doc.ErrorDesc()).find("\"deep.xml\""), std::string::npos) << doc.ErrorDesc();
            EXPECT_NE(std::string(doc.ErrorDesc()).find(std::to_string(platform::kMaxXmlDepth)), std::string::npos);
            EXPECT_EQ(doc.ErrorRow(), 1);
        }
    }
}

// TinyXML keeps only the low byte of a reference's code point outside UTF-8:
// "&#1046;" read as 0x16.
TEST_F(XmlFileTest, CharacterReferencesOutsideUtf8BecomeCodePageBytes) {
    struct Case {
        const char* declaration;
        const char* reference;
        std::string expected;
    };
    const Case cases[] = {
        {"", "&#1046;", "\xC6"},
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>", "&#x416;&#1078;", "\xC6\xE6"},
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>", "&#8470;&#160;", "\xB9\xA0"},
        {"", "&#233;&#x4E2D;&#x110000;&#99999999999999999999;", "????"},  // none in the code page
        {"", "&#65;&#60;&amp;", "A<&"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "&#1046;", "\xD0\x96"},
        {"<?xml version=\"1.0\"?>", "&#1046;", "\xD0\x96"},
        {"\xEF\xBB\xBF", "&#1046;", "\xD0\x96"},
    };
    for (const Case& c : cases) {
        Dir().Write("refs.xml", std::string(c.declaration) + "<data t=\"" + c.reference + "\">" + c.reference +
                                    "<![CDATA[&#1046;]]><!--&#1046;--></data>");
        TiXmlDocument doc;
        ASSERT_TRUE(platform::LoadXmlFile(doc, "refs.xml")) << c.reference << ": " << doc.ErrorDesc();
        const TiXmlElement* root = doc.RootElement();
        EXPECT_EQ(std::string(root->Attribute("t")), c.expected) << c.declaration << c.reference;
        const TiXmlNode* text = root->FirstChild();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->ValueStr(), c.expected) << c.declaration << c.reference;
        ASSERT_NE(text->NextSibling(), nullptr);
        EXPECT_EQ(text->NextSibling()->ValueStr(), "&#1046;") << "CDATA is read verbatim";
        ASSERT_NE(text->NextSibling()->NextSibling(), nullptr);
        EXPECT_EQ(text->NextSibling()->NextSibling()->ValueStr(), "&#1046;") << "so are comments";
    }
}

TEST_F(XmlFileTest, TextInMemoryGetsTheSameChecks) {
    TiXmlDocument doc;
    EXPECT_TRUE(platform::ParseXmlText(doc, "<data>&#1046;</data>", "memory"));
    EXPECT_EQ(doc.RootElement()->GetText(), std::string("\xC6"));
    EXPECT_EQ(doc.ValueStr(), "memory");
    EXPECT_FALSE(platform::ParseXmlText(doc, "<!DOCTYPE data [<!ELEMENT data ANY>]><data/>", "memory"));
    EXPECT_EQ(doc.RootElement(), nullptr) << "a failed parse leaves no half document";
    EXPECT_NE(std::string(doc.ErrorDesc()).find("\"memory\""), std::string::npos);
}

}  // namespace
