#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/data/CStringTable.h"
#include "framework/data/CXmlTable.h"
#include "framework/gui/CLoader.h"
#include "fuzz/XmlLoaderHarness.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/LoaderReplay.h"
#include "platform/ResourceManifest.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using namespace loader_replay;

const NamedLoader kLoaders[] = {
    {"data_table", &xml_fuzz::LoadDataTable},
    {"templates", &xml_fuzz::LoadTemplates},
    {"manifest", &xml_fuzz::LoadManifest},
    {"string_table", &xml_fuzz::LoadStringTable},
};


class XmlLoadersTest : public testing::Test {
protected:
    void SetUp() override {
        xml_fuzz::Prepare();
        platform::ClearMessageBoxLog();
    }
    void TearDown() override { platform::ClearMessageBoxLog(); }
};

// Each input under xml_crashers/<loader>/ once crashed that loader; every
// loader must now take it or refuse it cleanly.
TEST_F(XmlLoadersTest, KeptCrashersReplayCleanly) {
    for (const NamedLoader& owner : kLoaders) {
        const fs::path folder = fs::path(PYX_XML_CRASHERS) / owner.folder;
        const std::vector<fs::path> inputs = FilesIn(folder);
        EXPECT_FALSE(inputs.empty()) << folder;
        for (const fs::path& input : inputs) {
            const std::string text = ReadAll(input);
            for (const NamedLoader& loader : kLoaders) {
                SCOPED_TRACE(input.string() + " through " + loader.folder);
                LoadText(loader.load, text);
            }
        }
    }
}

// What TinyXML stopped reading at (here the internal subset of a DOCTYPE)
// once made a loader see an empty document: a data table without its "data"
// node, a template file without templates. Now each refuses the file.
TEST_F(XmlLoadersTest, FilesTinyXmlStopsReadingEarlyAreRefused) {
    const std::string doctype = "<!DOCTYPE data [<!ELEMENT data ANY>]>\n";
    struct Case {
        const char* folder;
        std::string text;
    };
    const Case cases[] = {
        {"data_table", "<data><row id=\"1\"/></data>"},
        {"templates", "<templates><label_widget id=\"a\"/></templates>"},
        {"manifest", "<resources><group id=\"Init\"/></resources>"},
        {"string_table", "<data><string id=\"1\" text=\"one\"/></data>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Loader load = nullptr;
        for (const NamedLoader& loader : kLoaders)
            if (std::string(loader.folder) == c.folder) load = loader.load;
        ASSERT_NE(load, nullptr);
        EXPECT_TRUE(LoadText(load, c.text)) << "the file without the DOCTYPE loads";
        EXPECT_FALSE(LoadText(load, doctype + c.text));
        EXPECT_FALSE(LoadText(load, c.text + "\n]> left over"));
    }
}

TEST_F(XmlLoadersTest, EachLoaderNamesTheFileOrTheParsersError) {
    testing_support::TempDir dir;
    const std::string path = dir.Write("stopped.xml", "<!DOCTYPE data [<!ELEMENT data ANY>]><data><row id=\"1\"/></data>");

    kv::CXmlTable table;
    table.AddColumn("row", "id", "0");
    try {
        table.Load(path);
        ADD_FAILURE() << "loaded";
    } catch (const char* error) {
        EXPECT_STREQ(error, "Unable to load XML document into the parser") << "not a missing 'data' node";
    }
    EXPECT_FALSE(table.IsLoaded());

    kv::gui::CLoader loader(false);
    try {
        loader.LoadFile(path);
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
    EXPECT_TRUE(loader.GetTemplates().empty());

    platform::ResourceManifest manifest;
    std::string error;
    EXPECT_FALSE(manifest.Parse(path, {}, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;

    kv::gui::CStringTable strings(path);
    EXPECT_FALSE(strings.HasString(1));
    ASSERT_EQ(platform::GetMessageBoxLog().size(), 1u);
}

// TinyXML and the template loader recurse once per level of nesting.
TEST_F(XmlLoadersTest, DeepNestingIsRefusedBeforeTheStackRunsOut) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<label_widget id=\"w\">";
    for (const NamedLoader& loader : kLoaders) {
        SCOPED_TRACE(loader.folder);
        EXPECT_FALSE(LoadText(loader.load, "<templates>" + deep + "</templates>"));
        EXPECT_FALSE(LoadText(loader.load, "<data>" + deep + "</data>"));
    }
}

}  // namespace
