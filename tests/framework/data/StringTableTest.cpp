#include "framework/data/CStringTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WaitFor.h"
#include "framework/data/Base64.h"
#include "framework/data/CFileMonitor.h"
#include "framework/data/CLocalString.h"
#include "framework/data/CXmlTable.h"
#include "platform/MessageBox.h"
#include "support/TempDir.h"

namespace {

using kv::gui::CLocalString;
using kv::gui::CStringTable;
using testing_support::TempDir;
using testing_support::WaitFor;

// "Привет" in Windows-1251.
const std::string kPrivetAnsi = "\xCF\xF0\xE8\xE2\xE5\xF2";
const std::string kPrivetUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";

std::string Scrambled(std::string plain) {
    kv::ScrambleBytes(plain.data(), plain.size());
    return plain;  // the printable test texts scramble to characters needing no escape
}

void SetFileTime(const std::string& path, time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        TiXmlBase::SetCondenseWhiteSpace(false);
        kv::CFileMonitor::SetPollIntervalForTesting(10);
        platform::ClearMessageBoxLog();
    }
    void TearDown() override { kv::CFileMonitor::SetPollIntervalForTesting(1000); }

    TempDir mDir;
};

TEST_F(StringTableTest, ExpandsReferences) {
    CStringTable table("");
    table.LoadFile(mDir.Write("s.xml",
                              "<data><string id='0' text='zero'/><string id='7' text='seven'/>"
                              "<string id='12' text='twelve'/><string id='5' text='$7'/></data>"));
    struct Case {
        const char* text;
        const char* expanded;
    };
    const std::vector<Case> cases = {
        {"$$5", "$5"},
        {"$", "zero"},
        {"$7$8", "seven$8"},
        {"$12,", "twelve,"},
        {"a$7b", "asevenb"},
        {"$99 left", " left"},
        {"$07", "seven"},
        {"x$$$7", "x$seven"},
        {"$7$$7", "seven$seven"},  // the '$' ending a reference is plain, the next one starts one
        {"$$", "$"},
        {"$5", "$7"},  // inserted texts are not expanded again
        {"$99999999999999999999", ""},
        {"", ""},
        {"no references", "no references"},
        {"$-7", "zero-7"},
    };
    for (const auto& c : cases) EXPECT_EQ(table.FormatByStringsID(c.text), c.expanded) << c.text;

    CStringTable noZero("");
    EXPECT_EQ(noZero.FormatByStringsID("$"), "");
    EXPECT_EQ(noZero.FormatByStringsID("a$,b"), "a,b");
}

TEST_F(StringTableTest, UnknownIdsGiveTheNotFoundText) {
    CStringTable table("");
    EXPECT_EQ(table.GetString(5), "String \"$5\" has not found!");
    EXPECT_EQ(table.GetString(-3), "String \"$-3\" has not found!");
    EXPECT_EQ(table.GetString(2147483647), "String \"$2147483647\" has not found!");
}

TEST_F(StringTableTest, FileFormatsGiveCodePageTexts) {
    struct Case {
        const char* name;
        std::string file;
        int id;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"plain", "<data><string id='1' text='Hello  world '/></data>", 1, "Hello  world "},
        {"plain ignores row text", "<data><string id='1' text='attr'>own</string></data>", 1, "attr"},
        {"missing text", "<data><string id='3'/></data>", 3, ""},
        {"base64", "<data><base64/><string id='2' text='" + kv::Base64Encode("Hi\r\nthere") + "'/></data>",
         2, "Hi\r\nthere"},
        {"UTF8 row text", "<data><UTF8/><string id='4' text='ignored'>" + kPrivetUtf8 + " ok</string></data>",
         4, kPrivetAnsi + " ok"},
        {"UTF8 outside the code page", "<data><UTF8/><string id='4'>\xF0\x9F\x98\x80!</string></data>", 4,
         "?!"},
        {"UTF8 with a declaration and a character reference",
         "<?xml version='1.0' encoding='UTF-8'?><data><UTF8/><string id='4'>&#x41F;&amp;" + kPrivetUtf8 +
             "</string></data>",
         4, "\xCF&" + kPrivetAnsi},
        {"UTF8 without row text", "<data><UTF8/><string id='4'><b/></string></data>", 4, ""},
        {"base64 then UTF8",
         "<data><string id='6'>" + kv::Base64Encode(kPrivetUtf8) + "</string><UTF8/><base64/></data>", 6,
         kPrivetAnsi},
        {"crypted", "<data><crypted/><string id='" + Scrambled("8") + "' text='" + Scrambled("Secret 8") +
                        "'/></data>",
         8, "Secret 8"},
        {"repeated id keeps the last", "<data><string id='9' text='a'/><string id='9' text='b'/></data>", 9,
         "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStringTable table("");
        table.LoadFile(mDir.Write("case.xml", c.file));
        EXPECT_TRUE(table.HasString(c.id));
        EXPECT_EQ(table.GetString(c.id), c.text);
    }
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

TEST_F(StringTableTest, LoadingAddsAndReplacesButRemovesNothing) {
    CStringTable table("");
    table.LoadFile(mDir.Write("a.xml", "<data><string id='1' text='one'/><string id='2' text='two'/></data>"));
    table.LoadFile(mDir.Write("b.xml", "<data><string id='2' text='TWO'/><string id='3' text='three'/></data>"));
    EXPECT_EQ(table.GetString(1), "one");
    EXPECT_EQ(table.GetString(2), "TWO");
    EXPECT_EQ(table.GetString(3), "three");
}

TEST_F(StringTableTest, BadFilesShowAnErrorBoxAndKeepTheTexts) {
    const std::string good = mDir.Write("good.xml", "<data><string id='1' text='kept'/></data>");
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing", mDir / "missing.xml", "Unable to load XML document into the parser"},
        {"broken", mDir.Write("broken.xml", "<data><string id='1' text='x'></data>"),
         "Unable to load XML document into the parser"},
        {"no data", mDir.Write("nodata.xml", "<strings><string id='1' text='x'/></strings>"),
         "Unable to locate 'data' XML node"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ClearMessageBoxLog();
        CStringTable table(good);
        table.LoadFile(c.path);
        const auto log = platform::GetMessageBoxLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].caption, "Error");
        EXPECT_EQ(log[0].text, c.message);
        EXPECT_EQ(table.GetString(1), "kept");
    }
}

TEST_F(StringTableTest, AFileThatFailedToLoadIsNotWatched) {
    const std::string path = mDir / "later.xml";
    CStringTable table(path);
    ASSERT_EQ(platform::GetMessageBoxLog().size(), 1u);
    mDir.Write("later.xml", "<data><string id='1' text='late'/></data>");
    SetFileTime(path, 3000000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SetFileTime(path, 3000010);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    table.CheckChanges();
    EXPECT_FALSE(table.HasString(1));
}

TEST_F(StringTableTest, AnEditedFileReloadsAndReformatsEveryLocalString) {
    const std::string path = mDir.Write(
        "strings.xml", "<data><string id='9001' text='Play'/><string id='9002' text='Quit'/></data>");
    SetFileTime(path, 4000000);
    CStringTable& table = kv::gui::string_table();
    table.LoadFile(path);

    CLocalString both;
    both = "[$9001|$9002]";
    CLocalString quit("$9002");
    auto gone = std::make_unique<CLocalString>("$9001");
    EXPECT_EQ(both.GetText(), "[Play|Quit]");
    EXPECT_EQ(both.GetSource(), "[$9001|$9002]");
    EXPECT_FALSE(both.IsChanged());
    CLocalString copy(both);
    gone.reset();  // unregistered: the reload must not touch it

    // Let the watcher take the first time, then edit.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    table.CheckChanges();
    EXPECT_FALSE(both.IsChanged()) << "nothing changed yet";
    mDir.Write("strings.xml", "<data><string id='9001' text='Start'/></data>");
    SetFileTime(path, 4000010);
    ASSERT_TRUE(WaitFor([&] {
        table.CheckChanges();
        return both.IsChanged();
    }));
    EXPECT_EQ(both.GetText(), "[Start|Quit]");  // id 9002 stays from the first load
    EXPECT_TRUE(quit.IsChanged());
    EXPECT_EQ(quit.GetText(), "Quit");
    EXPECT_TRUE(copy.IsChanged());
    EXPECT_EQ(copy.GetText(), "[Start|Quit]");

    // Flags cleared: a further check re-formats nothing.
    both.SetChanged(false);
    table.CheckChanges();
    EXPECT_FALSE(both.IsChanged());
}

TEST_F(StringTableTest, LocalStringArchivesItsSourceAndExpandsOnLoading) {
    kv::gui::string_table().LoadFile(
        mDir.Write("arch.xml", "<data><string id='9101' text='Old'/><string id='9102' text='Name'/></data>"));
    std::stringstream stream;
    {
        CLocalString text("$9101 $9102!");
        boost::archive::binary_oarchive out(stream);
        out << text;
    }
    const std::string bytes = stream.str();
    EXPECT_NE(bytes.find("$9101 $9102!"), std::string::npos);
    EXPECT_EQ(bytes.find("Old"), std::string::npos) << "the expanded text is not saved";

    kv::gui::string_table().LoadFile(mDir.Write("arch2.xml", "<data><string id='9101' text='New'/></data>"));
    CLocalString loaded;
    boost::archive::binary_iarchive in(stream);
    in >> loaded;
    EXPECT_EQ(loaded.GetSource(), "$9101 $9102!");
    EXPECT_EQ(loaded.GetText(), "New Name!");
    EXPECT_FALSE(loaded.IsChanged());
}

TEST_F(StringTableTest, TheTableComesBackAfterItsDestruction) {
    CStringTable& first = CStringTable::Instance();
    EXPECT_EQ(&first, &kv::gui::string_table());
    EXPECT_EQ(CStringTable::FindInstance(), &first);

    auto survivor = std::make_unique<CLocalString>("x");
    CStringTable::DestroyInstance();
    EXPECT_EQ(CStringTable::FindInstance(), nullptr);
    survivor.reset();  // a text outliving the table neither crashes nor revives it
    EXPECT_EQ(CStringTable::FindInstance(), nullptr);

    // The new table reads the strings file of the working folder.
    mDir.Write("properties/strings.xml", "<data><string id='237' text='Pyx'/></data>");
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(mDir.Path().c_str()), 0);
    CStringTable& second = CStringTable::Instance();
    ASSERT_EQ(chdir(old), 0);
    free(old);
    EXPECT_EQ(second.GetString(237), "Pyx");
    EXPECT_EQ(CStringTable::FindInstance(), &second);
    CLocalString name("$237");
    EXPECT_EQ(name.GetText(), "Pyx");
}

}  // namespace
