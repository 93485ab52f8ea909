// The game's sounds and music in data/: every sound the game's classes play
// by name has a manifest entry in a group loaded behind the loading screen
// and kept, the menu and round music are there, and (once tools/install-deps
// has run tools/make-data-sounds) every sound and music entry names an Ogg
// Vorbis file that decodes to something audible of a sensible length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/AudioDecoder.h"
#include "platform/ResourceManifest.h"

namespace {

const std::string kData = std::string(PYX_SOURCE_DIR) + "/data";

// Every name the board and meta-game widgets pass to the application's
// sound look-up; a sound missing from the manifest would play nothing.
const char* const kPlayedSounds[] = {
    "sound_stripe_arrive",         "sound_stripe_deploy",      "sound_stripe_gray",
    "sound_discard_over",          "sound_danger",             "sound_scene_move",
    "sound_scene_melt",            "sound_bonus_level_over1",  "sound_bonus_level_over2",
    "sound_bonus_level_disabled",  "sound_bonus_level_select", "sound_bonus_level_move",
    "sound_bonus_level_win",       "sound_bonus_level_arrive", "sound_bonus_level_depart",
};

// The songs scripts\main.lua plays: 1 in the menus, 2 in a round.
const int kSongs[] = {1, 2};

// The loading thread loads these two behind the loading screen, and neither
// is freed afterwards, so their sounds can play at any time.
bool KeptLoaded(const std::string& group) { return group == "MainMenu" || group == "General"; }

struct Found {
    std::string group;
    platform::ResourceEntry entry;
};

class GameDataSounds : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(mManifest.Parse(kData + "/properties/resources.xml", {}, error)) << error;
        for (const auto& group : mManifest.GetGroups())
            for (const auto& entry : group.mEntries) {
                if (entry.mKind == platform::ResourceEntry::Sound)
                    mSounds[entry.mId] = {group.mId, entry};
                else if (entry.mKind == platform::ResourceEntry::Music)
                    mMusic[entry.mMusicId] = {group.mId, entry};
            }
    }

    // The entry's file on disk, its Windows-style path resolved the way the
    // game resolves it (any letter case).
    static std::string FileOf(const platform::ResourceEntry& entry) { return kData + "/" + entry.mPath; }

    platform::ResourceManifest mManifest;
    std::map<std::string, Found> mSounds;
    std::map<int, Found> mMusic;
};

TEST_F(GameDataSounds, EveryPlayedSoundAndBothSongsHaveAnEntryInAGroupKeptLoaded) {
    for (const char* name : kPlayedSounds) {
        SCOPED_TRACE(name);
        const auto it = mSounds.find(name);
        ASSERT_NE(mSounds.end(), it) << "no <sound> entry in properties\\resources.xml";
        EXPECT_TRUE(KeptLoaded(it->second.group)) << "in group \"" << it->second.group << "\"";
        EXPECT_GT(it->second.entry.mVolume, 0.0) << "a silent sound";
    }
    for (int song : kSongs) {
        SCOPED_TRACE("music " + std::to_string(song));
        const auto it = mMusic.find(song);
        ASSERT_NE(mMusic.end(), it) << "no <music> entry in properties\\resources.xml";
        EXPECT_TRUE(KeptLoaded(it->second.group)) << "in group \"" << it->second.group << "\"";
    }
}

// Every sound and music entry, not only the ones above: a manifest entry
// whose file is missing stops the loading with a message box.
TEST_F(GameDataSounds, EveryEntryNamesAnOggVorbisFileThatIsAudibleAndOfASensibleLength) {
    if (!std::filesystem::is_directory(kData + "/sounds") || !std::filesystem::is_directory(kData + "/music"))
        GTEST_SKIP() << "data/sounds or data/music is missing: tools/install-deps makes them "
                        "(tools/make-data-sounds)";
    struct Case {
        std::string what;
        platform::ResourceEntry entry;
        double minSeconds, maxSeconds;
    };
    std::vector<Case> cases;
    // Effects are short, so that one never drowns the next; songs loop, and
    // a few seconds are too repetitive to bear.
    for (const auto& [id, found] : mSounds)
        cases.push_back({"sound " + id, found.entry, 0.02, 3.0});
    for (const auto& [id, found] : mMusic)
        cases.push_back({"music " + std::to_string(id), found.entry, 8.0, 30.0});
    ASSERT_GE(cases.size(), std::size(kPlayedSounds) + std::size(kSongs));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + " (" + c.entry.mPath + ")");
        std::string bytes, error;
        ASSERT_TRUE(platform::AudioDecoder::ReadBytes(FileOf(c.entry), bytes, error)) << error;
        EXPECT_EQ("OggS", bytes.substr(0, 4)) << "not Ogg";
        std::string reason;
        EXPECT_TRUE(platform::AudioDecoder::CheckOggPages(bytes, reason)) << reason;
        platform::PcmData pcm;
        ASSERT_TRUE(platform::AudioDecoder::DecodeOgg(bytes, c.entry.mPath, pcm, error)) << error;
        const double seconds = static_cast<double>(pcm.GetFrames()) / pcm.mRate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        int peak = 0;
        for (int16_t s : pcm.mSamples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 32767 / 8) << "too quiet to hear beside the others";
        if (c.entry.mKind == platform::ResourceEntry::Music) {
            // The stream the music player keeps opens as well.
            platform::OggStream stream;
            EXPECT_TRUE(stream.Open(std::make_shared<const std::string>(bytes), c.entry.mPath, error)) << error;
            // A looping song runs on from its last sample into its first: a
            // jump there is a click on every turn.
            const size_t last = pcm.mSamples.size() - pcm.mChannels;
            EXPECT_LE(std::abs(pcm.mSamples[last] - pcm.mSamples[0]), 32767 / 10) << "a click where it loops";
        }
    }
}

}  // namespace
