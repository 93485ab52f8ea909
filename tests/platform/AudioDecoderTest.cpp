#include "platform/AudioDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "platform/MusicInterface.h"
#include "platform/SoundManager.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;
namespace fx = audio_fixtures;

// Real Ogg Vorbis files that this project did not write.
TEST(AudioDecoderTest, ThemeFilesDecodeToTheirLengthAndChannels) {
    struct Case {
        const char* file;
        int channels, rate;
    } cases[] = {
        {"bell.oga", 2, 44100},
        {"complete.oga", 2, 44100},
        {"audio-channel-front-left.oga", 1, 48000},
        {"service-login.oga", 2, 22050},
    };
    for (const Case& c : cases) {
        const std::string path = fx::kThemeFolder + c.file;
        const std::string bytes = fx::ReadBytes(path);
        ASSERT_FALSE(bytes.empty()) << path << " is missing: install sound-theme-freedesktop";
        const int64_t length = fx::LastGranule(bytes);
        ASSERT_GT(length, 0) << c.file;

        platform::PcmData pcm;
        std::string error;
        ASSERT_TRUE(platform::AudioDecoder::DecodeFile(path, pcm, error)) << error;
        EXPECT_EQ(pcm.mChannels, c.channels) << c.file;
        EXPECT_EQ(pcm.mRate, c.rate) << c.file;
        EXPECT_EQ(static_cast<int64_t>(pcm.GetFrames()), length) << c.file;

        // Not silence: the decoder really produced the sound.
        int peak = 0;
        for (int16_t s : pcm.mSamples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 1000) << c.file;

        const platform::SampleFrames mix = platform::AudioDecoder::ToMixFormat(pcm);
        EXPECT_NEAR(mix.size() / 2.0, length * 44100.0 / c.rate, 1.0) << c.file;
    }
}

// The streaming decoder gives the same frames as the whole-file one.
TEST(AudioDecoderTest, StreamMatchesTheWholeFileDecode) {
    for (const char* file : {"complete.oga", "audio-channel-front-left.oga"}) {
        const std::string path = fx::kThemeFolder + file;
        platform::PcmData pcm;
        std::string error;
        ASSERT_TRUE(platform::AudioDecoder::DecodeFile(path, pcm, error)) << error;
        const platform::SampleFrames whole = platform::AudioDecoder::ToMixFormat(pcm);

        platform::OggStream stream;
        ASSERT_TRUE(stream.Open(std::make_shared<const std::string>(fx::ReadBytes(path)), path, error)) << error;
        std::vector<int16_t> streamed;
        std::vector<int16_t> block(333 * 2);  // an odd block size on purpose
        size_t got;
        while ((got = stream.Read(block.data(), 333)) > 0) streamed.insert(streamed.end(), block.begin(), block.begin() + got * 2);
        ASSERT_NEAR(streamed.size() / 2.0, whole.size() / 2.0, 1.0) << file;
        const size_t n = std::min(streamed.size(), whole.size());
        for (size_t i = 0; i < n; ++i) ASSERT_NEAR(streamed[i], whole[i], 1) << file << " sample " << i;

        // Rewinding starts over from the first frame.
        ASSERT_TRUE(stream.Seek(0));
        ASSERT_EQ(stream.Read(block.data(), 333), 333u);
        for (size_t i = 0; i < 333 * 2; ++i) ASSERT_NEAR(block[i], whole[i], 1) << file;
    }
}

// Broken files of every kind fail with the file's name and a reason; the
// sound manager and the music player pass that on.
TEST(AudioDecoderTest, BrokenFilesFailNamingTheFile) {
    TempDir dir;
    const std::string ogg = fx::ReadBytes(fx::kThemeFolder + "complete.oga");
    ASSERT_GT(ogg.size(), 4000u);
    std::string damaged = ogg;
    const std::vector<size_t> pages = fx::PageOffsets(ogg);
    ASSERT_GT(pages.size(), 4u);
    for (size_t i = pages[4] - 40; i < pages[4]; ++i) damaged[i] ^= 0x5A;  // page 3's body: fails its checksum
    const std::string wav = fx::WavBytes(44100, 2, 16, fx::Stereo16(1000, 5, 5));

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;  // part of the error
    } cases[] = {
        {"cut_half.oga", ogg.substr(0, ogg.size() / 2), "truncated"},
        {"cut_page_end.oga", ogg.substr(0, pages[pages.size() - 1]), "truncated"},
        {"cut_header.oga", ogg.substr(0, 30), "truncated"},
        {"damaged.oga", damaged, "damaged"},
        {"garbage.ogg", "OggS but nothing like a page at all, just text", "not an Ogg file"},
        {"bad_page.oga", ogg.substr(0, pages[2]) + "OggS\x07" + ogg.substr(pages[2] + 5), "damaged"},
        {"cut.wav", wav.substr(0, wav.size() - 1001), "WAV"},
        {"empty.wav", "", "empty"},
        {"nine_channels.wav", fx::WavBytes(44100, 9, 16, std::string(9 * 2 * 10, '\0')), "9 channels"},
        {"slow.wav", fx::WavBytes(500, 1, 8, std::string(100, '\x80')), "sample rate 500"},
        {"too_long.wav", fx::WavBytes(1000, 1, 8, std::string(601000, '\x80')), "too long"},
        {"text.wav", "hello, not a sound", "not a WAV or Ogg Vorbis file"},
    };
    Sexy::SoundManager sounds;
    platform::Mixer mixer;
    Sexy::MusicInterface music(mixer);
    for (const Case& c : cases) {
        const std::string path = dir.Write(c.name, c.bytes);
        platform::PcmData pcm;
        pcm.mRate = 123;
        std::string error;
        EXPECT_FALSE(platform::AudioDecoder::DecodeFile(path, pcm, error)) << c.name;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(pcm.mRate, 123) << "left untouched: " << c.name;

        std::string soundError;
        EXPECT_EQ(sounds.LoadSound(path, 1.0, soundError), -1) << c.name;
        EXPECT_NE(soundError.find(path), std::string::npos) << soundError;
    }
    // Songs are checked at load, except for damage inside a page (below).
    for (const Case& c : cases) {
        if (std::string(c.name) == "damaged.oga") continue;
        const std::string path = dir / c.name;
        std::string error;
        EXPECT_FALSE(music.LoadMusicChecked(1, path, error)) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_FALSE(mixer.HasSong(1));
    }
    std::string error;
    EXPECT_FALSE(sounds.LoadSound(dir / "missing.ogg", 1.0, error) >= 0);
    EXPECT_NE(error.find("missing.ogg: cannot be opened"), std::string::npos) << error;
}

// Damage inside a page passes the load check of a song; playing it skips the
// damage and never crashes the audio callback.
TEST(AudioDecoderTest, DamagedSongPlaysOnWithoutCrashing) {
    TempDir dir;
    std::string ogg = fx::ReadBytes(fx::kThemeFolder + "complete.oga");
    const std::vector<size_t> pages = fx::PageOffsets(ogg);
    for (size_t i = pages[4] - 40; i < pages[4]; ++i) ogg[i] ^= 0x5A;
    const std::string path = dir.Write("damaged.oga", ogg);

    platform::Mixer mixer;
    Sexy::MusicInterface music(mixer);
    ASSERT_TRUE(music.LoadMusic(3, path));
    music.PlayMusic(3, 0, false);
    std::vector<float> out(1024 * 2);
    size_t loud = 0;
    for (int block = 0; block < 200; ++block) {  // several loops
        mixer.Mix(out.data(), 1024);
        for (float v : out) {
            ASSERT_TRUE(v >= -1.0f && v <= 1.0f);
            loud += std::abs(v) > 0.01f;
        }
    }
    EXPECT_GT(loud, 1000u);
    EXPECT_TRUE(music.IsPlaying(3));
}

}  // namespace
