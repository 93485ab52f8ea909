// The game's loaders of files a person edits, and its reader of the score
// server's reply, through the fuzz targets' own harness: the seeds the fuzz
// runs start from are taken, and every input a fuzz target once crashed on
// (xml_crashers/<target>/) is taken or refused cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/GameLoaderHarness.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/LoaderReplay.h"

namespace {

namespace fs = std::filesystem;

using namespace loader_replay;

const NamedLoader kLoaders[] = {
    {"gameplay_config", &game_fuzz::LoadGameplayConfig},
    {"scenes", &game_fuzz::LoadScenes},
    {"constants", &game_fuzz::LoadConstants},
    {"score_reply", &game_fuzz::ReadScoreReply},
};


class GameLoadersTest : public testing::Test {
protected:
    void SetUp() override {
        game_fuzz::Prepare();
        platform::ClearMessageBoxLog();
    }
    void TearDown() override { platform::ClearMessageBoxLog(); }
};

// A seed its loader refuses would start the fuzzing from nothing.
TEST_F(GameLoadersTest, EveryLoaderTakesItsOwnSeeds) {
    for (const NamedLoader& loader : kLoaders) {
        const std::vector<fs::path> seeds = FilesIn(fs::path(PYX_FUZZ_SEEDS) / loader.folder);
        EXPECT_FALSE(seeds.empty()) << loader.folder;
        for (const fs::path& seed : seeds) EXPECT_TRUE(LoadText(loader.load, ReadAll(seed))) << seed;
    }
}

// Every loader over every kept input, its own and the others' (what one
// refuses another may read further).
TEST_F(GameLoadersTest, KeptCrashersAndSeedsReplayCleanlyThroughEveryLoader) {
    std::vector<fs::path> inputs;
    for (const NamedLoader& owner : kLoaders)
        for (const fs::path& root : {fs::path(PYX_XML_CRASHERS), fs::path(PYX_FUZZ_SEEDS)})
            for (const fs::path& input : FilesIn(root / owner.folder)) inputs.push_back(input);
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        const std::string text = ReadAll(input);
        for (const NamedLoader& loader : kLoaders) {
            SCOPED_TRACE(input.string() + " through " + loader.folder);
            LoadText(loader.load, text);
            // Every cut of the input, as a file saved part-way would be.
            for (size_t cut = 0; cut < text.size(); cut += 1 + text.size() / 16)
                LoadText(loader.load, text.substr(0, cut));
        }
    }
}

// What each loader refuses, and what it takes, at the edges of its format.
struct EdgeCase {
    const char* name;
    Loader load;
    const char* input;
    bool taken;
};

const EdgeCase kEdgeCases[] = {
    {"SheetEmpty", &game_fuzz::LoadGameplayConfig, "", false},
    {"SheetWithoutTable", &game_fuzz::LoadGameplayConfig, "<Workbook><Worksheet/></Workbook>", false},
    {"SheetHugeIndex", &game_fuzz::LoadGameplayConfig,
     "<Workbook><Worksheet><Table><Row/><Row><Cell ss:Index='2147483647'><Data>x</Data></Cell>"
     "<Cell ss:MergeAcross='2147483647'/><Cell><Data>y</Data></Cell></Row></Table></Worksheet></Workbook>",
     true},
    {"SheetNegativeMerge", &game_fuzz::LoadGameplayConfig,
     "<Workbook><Worksheet><Table><Row/><Row><Cell ss:MergeAcross='-2147483648'><Data>a</Data></Cell>"
     "<Cell ss:Index='-1'><Data>b</Data></Cell></Row></Table></Worksheet></Workbook>",
     true},
    {"ScenesNotXml", &game_fuzz::LoadScenes, "image_setting", false},
    {"ScenesOddAndEmpty", &game_fuzz::LoadScenes,
     "<data><image_setting id='a' floors=' ' god=''/><image_setting id='a' floors='x' god=''/></data>", true},
    {"ConstantsNotXml", &game_fuzz::LoadConstants, "<data>", false},
    {"ConstantsHostileValues", &game_fuzz::LoadConstants,
     "<data><constant group='pipeline' name='speed' value='-1e309'/>"
     "<constant group='discard' name='close_time' value='99999999999999999999'/>"
     "<constant group='satisfaction' name='glow_color' value='- - -'/></data>",
     true},
    {"ReplyEmpty", &game_fuzz::ReadScoreReply, "", false},
    {"ReplyCountPastTheRows", &game_fuzz::ReadScoreReply, "2147483647\nA\n1\n1 - 1\n0\n0\n0\n", false},
    {"ReplyNumberOutOfRange", &game_fuzz::ReadScoreReply, "1\nA\n2147483648\n1 - 1\n0\n0\n0\n", false},
    {"ReplyWithoutGlobalTable", &game_fuzz::ReadScoreReply, "0\n", false},
    {"ReplyTextAfterTheTables", &game_fuzz::ReadScoreReply, "0\n0\nmore\n", false},
    {"ReplyWhole", &game_fuzz::ReadScoreReply, "1\nA\n-1\n1 - 1\n+0\n7\r\n0\n \n\n", true},
};

class GameLoaderEdges : public GameLoadersTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(GameLoaderEdges, AreTakenOrRefusedWithoutABox) {
    const EdgeCase& c = GetParam();
    EXPECT_EQ(c.taken, LoadText(c.load, c.input));
    // Only the odd-floors message of the scene file is a box.
    if (c.load != &game_fuzz::LoadScenes) {
        EXPECT_TRUE(platform::GetMessageBoxLog().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GameLoaderEdges, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& tested) { return tested.param.name; });

}  // namespace
