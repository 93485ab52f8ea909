#include "game/app/CPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game/app/CArchiveFile.h"
#include "game/app/SaveFolder.h"
#include "tests/game/app/SaveTestSupport.h"

namespace {

using save_fixtures::FirstDifference;
using save_fixtures::TempDataFolder;
using tg::CArchiveFile;
using tg::CPlayer;
using Status = CArchiveFile::Status;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override { tg::SetSaveDataFolderForTests(mData.Path()); }
    void TearDown() override { tg::ResetSaveDataFolderForTests(); }

    // A player with every field away from its default.
    static CPlayer Rich() {
        CPlayer p;
        p.SetLives(5);
        p.SetLevel(12);
        p.SetGlobalScore(123456);
        p.SetCoins(40);
        p.AddCoins(7);
        p.AddLevelSatisfaction(2.5f);
        p.SetGiftCount(CPlayer::gift_lotus, 9);
        p.SetGiftCount(CPlayer::gift_aroma, -4);
        p.AddAmulet(17);
        p.AddAmulet(5);
        p.SetBonusLevelDone(3);
        p.SetBonusLevelDone(31);
        p.SetLastOpenedBonusLevel(6);
        return p;
    }

    TempDataFolder mData;
};

TEST_F(PlayerTest, NewPlayerAndItsEdgeCases) {
    CPlayer p;
    EXPECT_EQ(p.GetLives(), 3);
    EXPECT_EQ(p.GetLevel(), 1);
    EXPECT_EQ(p.GetGlobalScore(), 0);
    EXPECT_EQ(p.GetCoins(), 0);
    EXPECT_EQ(p.GetOverallCoins(), 0);
    EXPECT_EQ(p.GetOverallSatisfaction(), 0.0f);
    EXPECT_EQ(p.GetGiftCount(CPlayer::gift_lotus), 2);
    EXPECT_EQ(p.GetGiftCount(CPlayer::gift_food), 1);
    EXPECT_EQ(p.GetGiftCount(CPlayer::gift_aroma), 0);
    EXPECT_EQ(p.LastAddedAmulet(), -1);
    EXPECT_EQ(p.GetLastOpenedBonusLevel(), -1);

    struct AmuletCase {
        int index;
        int id;
    } amulets[] = {{0, 0}, {1, 1}, {2, 2}, {3, -1}, {-1, -1}, {INT_MIN, -1}, {INT_MAX, -1}};
    EXPECT_EQ(p.EnumAmulets(), 3);
    for (const AmuletCase& c : amulets) EXPECT_EQ(p.GetAmulet(c.index), c.id) << c.index;

    const CPlayer before = p;
    p.AddAmulet(-1);  // only changes the last added one, which was -1 already
    EXPECT_TRUE(p == before);
    p.AddAmulet(-7);
    EXPECT_EQ(p.LastAddedAmulet(), -7);
    EXPECT_EQ(p.EnumAmulets(), 3);
    EXPECT_FALSE(p.IsBoughtAmulet(-7));
    p.AddAmulet(9);
    p.AddAmulet(4);
    EXPECT_EQ(p.GetAmulet(3), 4);  // ascending
    EXPECT_EQ(p.GetAmulet(4), 9);
    EXPECT_TRUE(p.IsBoughtAmulet(9));
    EXPECT_EQ(p.LastAddedAmulet(), 4);

    p.SetCoins(10);
    p.AddCoins(-5);
    EXPECT_EQ(p.GetCoins(), 5);
    EXPECT_EQ(p.GetOverallCoins(), 0);
    p.AddCoins(8);
    EXPECT_EQ(p.GetCoins(), 13);
    EXPECT_EQ(p.GetOverallCoins(), 8);
    p.AddLevelSatisfaction(1.5f);
    p.AddLevelSatisfaction(-0.5f);
    EXPECT_EQ(p.GetOverallSatisfaction(), 1.0f);
}

TEST_F(PlayerTest, GiftKindsOutsideTheThreeAreNeitherReadNorWritten) {
    for (int kind : {3, 4, -1, -3, INT_MIN, INT_MAX}) {
        CPlayer p;
        const CPlayer before = p;
        p.SetGiftCount(kind, 9);
        EXPECT_TRUE(p == before) << kind;
        EXPECT_EQ(p.GetGiftCount(kind), 0) << kind;
    }
}

TEST_F(PlayerTest, BonusLevelsMapOntoTheThirtyTwoBits) {
    struct Case {
        int level;
        uint32_t mask;
    } cases[] = {{0, 1u},        {1, 2u},          {31, 1u << 31}, {32, 1u},        {33, 2u},
                 {-1, 1u << 31}, {-32, 1u},        {INT_MIN, 1u},  {INT_MAX, 1u << 31}};
    for (const Case& c : cases) {
        CPlayer p;
        EXPECT_FALSE(p.IsBonusLevelDone(c.level)) << c.level;
        p.SetBonusLevelDone(c.level);
        EXPECT_EQ(p.GetBonusLevelMask(), c.mask) << c.level;
        EXPECT_TRUE(p.IsBonusLevelDone(c.level)) << c.level;
    }
    CPlayer p;
    p.SetBonusLevelDone(33);
    EXPECT_TRUE(p.IsBonusLevelDone(1));
    EXPECT_FALSE(p.IsBonusLevelDone(2));
}

TEST_F(PlayerTest, ArchiveEndsWithTheFieldsAfterTheAmulets) {
    // lives, level, score, coins, gifts, amulets, then last added amulet,
    // satisfaction, overall coins, bonus mask, last opened bonus level.
    const CPlayer p = Rich();
    const std::string bytes = p.ToArchive();
    ASSERT_GE(bytes.size(), 20u);
    int32_t tail[5];
    std::memcpy(tail, bytes.data() + bytes.size() - sizeof tail, sizeof tail);
    float satisfaction = 0;
    std::memcpy(&satisfaction, &tail[1], sizeof satisfaction);
    EXPECT_EQ(tail[0], 5);  // last added amulet
    EXPECT_EQ(satisfaction, 2.5f);
    EXPECT_EQ(tail[2], 7);
    EXPECT_EQ(static_cast<uint32_t>(tail[3]), (1u << 3) | (1u << 31));
    EXPECT_EQ(tail[4], 6);
}

TEST_F(PlayerTest, PlayerFileRoundTrip) {
    const CPlayer saved = Rich();
    ASSERT_TRUE(saved.Save("saves\\player"));
    EXPECT_TRUE(mData.Exists("saves/player"));
    CPlayer loaded;
    ASSERT_TRUE(loaded.Load("saves\\player"));
    EXPECT_TRUE(loaded == saved);
    EXPECT_EQ(loaded.GetAmulet(3), 5);
    EXPECT_EQ(loaded.GetAmulet(4), 17);
}

TEST_F(PlayerTest, MissingPlayerFileChangesNothing) {
    CPlayer p = Rich();
    const CPlayer before = p;
    EXPECT_EQ(p.Load("saves\\nobody").status, Status::Missing);
    EXPECT_TRUE(p == before);
}

TEST_F(PlayerTest, NamesOutsideTheDataFolderAreRefused) {
    CPlayer p = Rich();
    const CPlayer before = p;
    for (const char* name : {"..\\player", "saves\\..\\..\\player", "/tmp/player", "../player", "C:\\player", ""}) {
        EXPECT_EQ(p.Save(name).status, Status::RefusedName) << name;
        EXPECT_EQ(p.Load(name).status, Status::RefusedName) << name;
        EXPECT_TRUE(p == before) << name;
    }
}

TEST_F(PlayerTest, DamagedValuesAreRefusedAndChangeNothing) {
    CPlayer more;
    more.AddAmulet(3);
    const std::string base = CPlayer().ToArchive();
    const size_t amuletCountAt = FirstDifference(base, more.ToArchive());
    CPlayer otherGift;
    otherGift.SetGiftCount(CPlayer::gift_lotus, 7);
    const size_t firstGiftAt = FirstDifference(base, otherGift.ToArchive());
    // The gifts' count sits just before the first gift.
    const size_t giftCountAt = firstGiftAt - 8;
    CPlayer otherAmulet;
    otherAmulet.AddAmulet(3);
    CPlayer lowest;
    lowest.AddAmulet(-1);

    auto patched = [](std::string bytes, size_t at, std::vector<unsigned char> values) {
        for (size_t i = 0; i < values.size(); ++i) bytes[at + i] = static_cast<char>(values[i]);
        return bytes;
    };
    // The first id of the set follows its count and item version.
    const size_t firstIdAt = amuletCountAt + 8 + 4;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // part of the error's text
    } cases[] = {
        {"amulet count far past the file", patched(base, amuletCountAt, {0, 0, 0, 0, 0, 0, 0, 1}), "list is longer than the file"},
        {"amulet count just past the file", patched(base, amuletCountAt, {200}), "list is longer than the file"},
        {"four gifts", patched(base, giftCountAt, {4}), "array size too short"},
        {"negative amulet id", patched(base, firstIdAt, {0xff, 0xff, 0xff, 0xff}), "amulet id is negative"},
        {"cut in the amulets", base.substr(0, firstIdAt + 2), "amulet count exceeds"},
        {"empty", std::string(), "not an archive of this program"},
    };
    for (const Case& c : cases) {
        CPlayer p = Rich();
        const CPlayer before = p;
        std::string error = "<loaded>";
        try {
            p.FromArchive(c.bytes);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(p == before) << c.what;
    }
    // The same through a file whose container is intact.
    ASSERT_TRUE(CArchiveFile::Write(mData.Path(), "saves\\damaged", cases[0].bytes));
    CPlayer p = Rich();
    const CArchiveFile::Result result = p.Load("saves\\damaged");
    EXPECT_EQ(result.status, Status::Damaged);
    EXPECT_NE(result.message.find("saves\\damaged"), std::string::npos) << result.message;
    EXPECT_TRUE(p == Rich());
}

TEST_F(PlayerTest, MutatedPlayerArchivesNeverCrash) {
    const std::string good = Rich().ToArchive();
    const auto start = std::chrono::steady_clock::now();
    int loaded = 0;
    for (const std::string& payload : save_fixtures::Mutations(good, 4000, 777)) {
        std::string decoded;
        ASSERT_TRUE(CArchiveFile::Decode(CArchiveFile::Encode(payload), decoded));
        CPlayer p;
        try {
            p.FromArchive(decoded);
            ++loaded;
            for (int i = 0; i < p.EnumAmulets(); ++i) ASSERT_GE(p.GetAmulet(i), 0);
        } catch (const std::exception&) {
            ASSERT_TRUE(p == CPlayer());
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));

    // A few through real files, as the scripts load them.
    for (const std::string& payload : save_fixtures::Mutations(good, 40, 99)) {
        ASSERT_TRUE(CArchiveFile::Write(mData.Path(), "saves\\mutated", payload));
        CPlayer p;
        const CArchiveFile::Result result = p.Load("saves\\mutated");
        if (!result) {
            EXPECT_EQ(result.status, Status::Damaged) << result.message;
            EXPECT_TRUE(p == CPlayer());
        }
    }
}

}  // namespace
