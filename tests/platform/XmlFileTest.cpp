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

}  // namespace
