#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "game/app/CDataFileCheck.h"
#include "platform/ScopedWorkingFolder.h"

namespace {

using testing_support::ReadWholeFile;

struct Result {
    int status;
    std::string output;  // standard output and error
};

Result RunTool(const std::string& arguments) {
    const std::string command = std::string("'") + PYX_XMLSIG_TOOL + "' " + arguments + " 2>&1";
    Result result{-1, ""};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(XmlSigTool, WritesTheFileTheGameAcceptsAndCatchesAStaleOne) {
    ScopedWorkingFolder folder;
    folder.Dir().Write("data/properties/resources.xml", "<resources/>");
    folder.Dir().Write("data/properties/shapes.xml", "abc");
    folder.Dir().Write("data/properties/strings.xml", "not listed");
    const std::string data = folder.Dir() / "data";

    // Nothing written yet: stale.
    Result check = RunTool("--check '" + data + "'");
    EXPECT_EQ(check.status, 1);

    ASSERT_EQ(RunTool("'" + data + "'").status, 0);
    EXPECT_EQ(ReadWholeFile(data + "/xml.sig"), "[crc]\nresources.xml=" +
                                                    std::to_string(tg::CalcCrc(12, reinterpret_cast<const unsigned char*>(
                                                                                           "<resources/>"))) +
                                                    "\nshapes.xml=3395655888\n");
    EXPECT_EQ(RunTool("--check '" + data + "'").status, 0);

    // A data change without a new checksum file fails the check and says how
    // to mend it.
    folder.Dir().Write("data/properties/shapes.xml", "abd");
    check = RunTool("--check '" + data + "'");
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.output.find("xml.sig does not match"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("Regenerate it with"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find(data), std::string::npos) << check.output;

    // So do an added and a removed file.
    ASSERT_EQ(RunTool("'" + data + "'").status, 0);
    folder.Dir().Write("data/properties/new.xml", "");
    EXPECT_EQ(RunTool("--check '" + data + "'").status, 1);
    ASSERT_EQ(RunTool("'" + data + "'").status, 0);
    ASSERT_EQ(std::remove((data + "/properties/new.xml").c_str()), 0);
    EXPECT_EQ(RunTool("--check '" + data + "'").status, 1);
}

TEST(XmlSigTool, WrongUseIsNotMistakenForAStaleFile) {
    EXPECT_EQ(RunTool("").status, 2);
    EXPECT_EQ(RunTool("--check").status, 2);
    EXPECT_EQ(RunTool("--check /nonexistent/pyx-data").status, 2);
}

}  // namespace
