/*
 * Checks audio by pulling mixed frames straight out of the Mixer and comparing samples, so no
 * sound device is needed. A voice moves forward as the test calls Mix, which makes its length and
 * its end exact. The sound manager tests write WAV files to a temporary folder, load them, play
 * them by id and mix through the manager's own mixer. Buffers are interleaved stereo, with frame i
 * at 2 * i and 2 * i + 1, and a 16-bit sample s is expected as s / 32768 times its volumes. The
 * last tests cover the decoder's conversion to 44100 Hz stereo.
 */
#include "platform/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AudioFixtures.h"
#include "ScopedWorkingFolder.h"
#include "platform/AudioDecoder.h"
#include "platform/Headless.h"
#include "platform/MusicInterface.h"
#include "platform/SoundManager.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;
namespace fx = audio_fixtures;

// Callers pass the result straight to PlaySound and keep no pointer of their own, so the mixer's
// share of the ownership is what keeps the samples alive while the voice plays.
std::shared_ptr<const platform::SampleFrames> Constant(size_t frames, int16_t left, int16_t right) {
    auto s = std::make_shared<platform::SampleFrames>(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        (*s)[2 * i] = left;
        (*s)[2 * i + 1] = right;
    }
    return s;
}

std::vector<float> MixFrames(platform::Mixer& mixer, size_t frames) {
    // Filled with a value outside the -1 to 1 range, so a sample that Mix skips, or adds to
    // instead of overwriting, fails the comparison.
    std::vector<float> out(frames * 2, -9.0f);
    mixer.Mix(out.data(), frames);
    return out;
}

// ---------------------------------------------------------------- the mixer table

// Sound volume and effect volume multiply; loud voices clip; one voice passes
// through sample for sample.
TEST(MixerTest, GainsAndClipping) {
    // Expected is the sum of the voices / 32768 * gain * effect, held within -1 and 1. For example
    // 16384 / 32768 * 0.5 * 0.5 = 0.125, and 8192 + 4096 gives 0.375, while two voices of 30000
    // would reach about 1.83 and clip to 1.
    struct Case {
        const char* what;
        std::vector<int16_t> voices;  // each a constant voice on both channels
        float gain, effect;
        float expected;
    } cases[] = {
        {"0.5 and 0.5 scale by 0.25", {16384}, 0.5f, 0.5f, 0.125f},
        {"full gain passes through", {16384}, 1.0f, 1.0f, 0.5f},
        {"two voices add", {8192, 4096}, 1.0f, 1.0f, 0.375f},
        {"two loud voices clip high", {30000, 30000}, 1.0f, 1.0f, 1.0f},
        {"two loud voices clip low", {-30000, -30000}, 1.0f, 1.0f, -1.0f},
        {"effect volume 0 mutes", {30000}, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // A new mixer for each row, since voices of 1000 frames outlast the 256 mixed and would
        // leak into the next row.
        platform::Mixer mixer;
        mixer.SetEffectVolume(c.effect);
        for (int16_t v : c.voices) mixer.PlaySound(Constant(1000, v, v), c.gain, 0);
        const std::vector<float> out = MixFrames(mixer, 256);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], c.expected) << c.what << " at " << i;
    }
}

TEST(MixerTest, OneVoiceIsSampleExactAndEndsWithItsData) {
    auto ramp = std::make_shared<platform::SampleFrames>();
    // Left rises while right falls, so swapped channels or a shift by one frame would show. The
    // largest value, 29900, still fits in 16 bits.
    for (int i = 0; i < 300; ++i) {
        ramp->push_back(static_cast<int16_t>(i * 100));
        ramp->push_back(static_cast<int16_t>(-i * 100));
    }
    platform::Mixer mixer;
    mixer.PlaySound(ramp, 1.0f, 7);
    EXPECT_EQ(mixer.GetVoiceTags(), std::vector<int>{7});
    // Longer than the 300 frames of data, so a single Mix call has to cover both the end of the
    // voice and the silence after it.
    const std::vector<float> out = MixFrames(mixer, 512);
    for (int i = 0; i < 300; ++i) {
        ASSERT_FLOAT_EQ(out[2 * i], i * 100 / 32768.0f) << i;
        ASSERT_FLOAT_EQ(out[2 * i + 1], -i * 100 / 32768.0f) << i;
    }
    for (int i = 300; i < 512; ++i) ASSERT_EQ(out[2 * i], 0.0f) << i;
    EXPECT_TRUE(mixer.GetVoiceTags().empty());  // the voice is free again
}

TEST(MixerTest, SeventeenthVoiceReplacesTheOldest) {
    platform::Mixer mixer;
    ASSERT_EQ(mixer.GetVoiceCount(), 16);
    // A second of data per voice, so none ends by itself during the test and voices disappear only
    // by replacement or by a stop call.
    for (int tag = 0; tag < 16; ++tag) mixer.PlaySound(Constant(44100, 100, 100), 1.0f, tag);
    mixer.PlaySound(Constant(44100, 100, 100), 1.0f, 16);
    std::vector<int> expected;
    for (int tag = 1; tag <= 16; ++tag) expected.push_back(tag);
    // Tags are listed oldest first: 0 has gone and 16 has joined at the end.
    EXPECT_EQ(mixer.GetVoiceTags(), expected);
    // Still sixteen voices' worth of sound, no more.
    const std::vector<float> out = MixFrames(mixer, 16);
    EXPECT_FLOAT_EQ(out[0], 16 * 100 / 32768.0f);

    // The replaced voice's slot is the one reused next, again the oldest.
    mixer.PlaySound(Constant(44100, 100, 100), 1.0f, 17);
    EXPECT_EQ(mixer.GetVoiceTags().front(), 2);
    // Tag 5 is among the sounding voices 2 to 17, so exactly one of the sixteen goes.
    mixer.StopTagged(5);
    EXPECT_EQ(mixer.GetVoiceTags().size(), 15u);
    mixer.StopAllSounds();
    EXPECT_TRUE(mixer.GetVoiceTags().empty());
}

TEST(MixerTest, S16OutputMatchesTheFloatMix) {
    platform::Mixer mixer;
    mixer.PlaySound(Constant(5000, 16384, -32768), 1.0f, 0);
    std::vector<int16_t> out(3000 * 2);
    mixer.MixS16(out.data(), 3000);  // longer than one internal block
    for (size_t i = 0; i < 3000; ++i) {
        // The two values fit a scale of 32767 with rounding: 0.5 gives 16383.5, which becomes
        // 16384, and -1.0 gives -32767, not the -32768 that went in.
        ASSERT_EQ(out[2 * i], 16384) << i;
        ASSERT_EQ(out[2 * i + 1], -32767) << i;
    }
}

// ---------------------------------------------------------------- the sound manager

class SoundManagerTest : public testing::Test {
protected:
    std::string Wav(const std::string& name, int rate, int channels, int bits, const std::string& data) {
        const std::string path = mDir / name;
        // EXPECT instead of ASSERT, because ASSERT can only be used in a function returning void.
        // The path is returned even if the write failed.
        EXPECT_TRUE(fx::WriteBytes(path, fx::WavBytes(rate, channels, bits, data)));
        return path;
    }
    TempDir mDir;
    Sexy::SoundManager mSounds;  // no device: the test mixes
};

TEST_F(SoundManagerTest, SoundAndEffectVolumesScaleTheSamples) {
    const std::string path = Wav("half.wav", 44100, 2, 16, fx::Stereo16(2000, 16384, 16384));
    std::string error;
    const int id = mSounds.LoadSound(path, 0.5, error);
    ASSERT_EQ(id, 0) << error;
    mSounds.SetVolume(0.5);
    EXPECT_DOUBLE_EQ(mSounds.GetVolume(), 0.5);
    ASSERT_TRUE(mSounds.PlaySound(id));
    std::vector<float> out(512 * 2);
    mSounds.GetMixer().Mix(out.data(), 512);
    // 16384 / 32768 = 0.5, halved by the sound's own volume and halved again by the manager's.
    for (float v : out) ASSERT_FLOAT_EQ(v, 0.125f);
}

TEST_F(SoundManagerTest, IdsCountFromZeroAndTheLogNamesEachPlay) {
    const std::string a = Wav("a.wav", 44100, 2, 16, fx::Stereo16(100, 1, 1));
    const std::string b = Wav("b.wav", 44100, 2, 16, fx::Stereo16(100, 2, 2));
    std::string error;
    EXPECT_EQ(mSounds.LoadSound(a, 1.0, error), 0);
    EXPECT_EQ(mSounds.LoadSound(b, 1.0, error), 1);
    EXPECT_TRUE(mSounds.PlaySound(1));
    EXPECT_TRUE(mSounds.PlaySound(0, 0.3));
    EXPECT_TRUE(mSounds.PlaySound(1));
    using Entry = Sexy::SoundManager::PlayLogEntry;
    // Entries stand in play order, repeats included, and pair the id with the path it was loaded
    // from. The extra argument of the second play leaves no trace here.
    EXPECT_EQ(mSounds.GetPlayLog(), (std::vector<Entry>{{1, b}, {0, a}, {1, b}}));

    // -1, unknown and released ids play nothing and log nothing.
    mSounds.ClearPlayLog();
    mSounds.ReleaseSound(0);
    // 2 is the next id to be given out but is not loaded yet, and 0 was released just above.
    for (int id : {-1, 2, 999, 0}) EXPECT_FALSE(mSounds.PlaySound(id)) << id;
    EXPECT_TRUE(mSounds.GetPlayLog().empty());
    EXPECT_EQ(mSounds.LoadSound(a, 1.0, error), 2);  // released ids are not given out again
}

TEST_F(SoundManagerTest, ReleasingAPlayingSoundSilencesIt) {
    const std::string path = Wav("long.wav", 44100, 2, 16, fx::Stereo16(44100, 9000, 9000));
    std::string error;
    const int id = mSounds.LoadSound(path, 1.0, error);
    ASSERT_TRUE(mSounds.PlaySound(id));
    mSounds.ReleaseSound(id);
    std::vector<float> out(256 * 2);
    mSounds.GetMixer().Mix(out.data(), 256);
    for (float v : out) ASSERT_EQ(v, 0.0f);
}

// No audio device: one line says so, and every call still works.
TEST_F(SoundManagerTest, WithoutADeviceEveryCallStillWorks) {
    const std::string path = Wav("d.wav", 44100, 2, 16, fx::Stereo16(1000, 8000, 8000));
    platform::SetHeadless(false);  // headless would pick the dummy driver
    bool opened = true;
    std::string said;
    {
        // The inner block limits this object's lifetime to the OpenDevice call.
        ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        testing::internal::CaptureStderr();
        opened = mSounds.OpenDevice();
        said = testing::internal::GetCapturedStderr();
    }
    // Set back before the checks, because a failing ASSERT leaves the test early and this fixture
    // has no TearDown to do it.
    platform::SetHeadless(true);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(mSounds.HasDevice());
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(said.rfind("platform: no audio device", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    std::string error;
    const int id = mSounds.LoadSound(path, 1.0, error);
    ASSERT_EQ(id, 0) << error;
    EXPECT_TRUE(mSounds.PlaySound(id));
    Sexy::MusicInterface music(mSounds.GetMixer());
    mSounds.SetMusicInterface(&music);
    // Loaded through the manager but played through music, which works because SetMusicInterface
    // has linked the two.
    EXPECT_TRUE(mSounds.LoadMusic(4, fx::kThemeFolder + "bell.oga", error)) << error;
    music.PlayMusic(4, 0, false);
    EXPECT_TRUE(music.IsPlaying(4));
    mSounds.SetVolume(0.5);
    mSounds.StopAllSounds();
    music.StopAllMusic();
    mSounds.CloseDevice();  // harmless without a device
}

// 8-bit mono at 22050 Hz: resampled to 44100 Hz stereo, twice the frames.
TEST_F(SoundManagerTest, EightBitMonoAt22050BecomesTwiceTheFrames) {
    const size_t frames = 1001;
    std::string data(frames, static_cast<char>(0xC0));  // (0xC0 - 128) << 8 = 16384
    const std::string path = Wav("mono8.wav", 22050, 1, 8, data);
    platform::PcmData pcm;
    std::string error;
    ASSERT_TRUE(platform::AudioDecoder::DecodeFile(path, pcm, error)) << error;
    EXPECT_EQ(pcm.mRate, 22050);
    EXPECT_EQ(pcm.mChannels, 1);
    EXPECT_EQ(pcm.GetFrames(), frames);
    const platform::SampleFrames out = platform::AudioDecoder::ToMixFormat(pcm);
    // The size counts left and right samples, so half of it is the number of frames: about 2002
    // for the 1001 read.
    const double outFrames = out.size() / 2.0;
    EXPECT_NEAR(outFrames, frames * 44100.0 / 22050.0, 1.0);
    for (int16_t s : out) ASSERT_NEAR(s, 16384, 2);  // SDL's 8-bit scale is 32767 / 127.5

    // And it plays at that length through the manager.
    const int id = mSounds.LoadSound(path, 1.0, error);
    ASSERT_GE(id, 0) << error;
    mSounds.PlaySound(id);
    // 4024 values are 2012 frames, some ten more than the sound should last, so its end falls
    // inside the mix.
    std::vector<float> mixed(2 * frames * 2 + 20);
    mSounds.GetMixer().Mix(mixed.data(), mixed.size() / 2);
    size_t sounding = 0;
    // The data is a constant far from zero, so counting the nonzero left samples measures how long
    // the sound lasted.
    for (size_t i = 0; i < mixed.size() / 2; ++i) sounding += mixed[2 * i] != 0.0f;
    EXPECT_NEAR(static_cast<double>(sounding), 2.0 * frames, 1.0);
}

TEST(ResampleTest, LinearBetweenNeighboursAndFoldsChannels) {
    // Output frame i reads input position i * rate / 44100. At 22050 Hz frame 1 reads position
    // 0.5, halfway between 0 and 100, which gives 50; frame 5 reads 2.5, past the last sample, and
    // holds 200. Four channels become one average, (4 + 8 + 0 + 0) / 4 = 3, written to both sides.
    struct Case {
        const char* what;
        int rate, channels;
        std::vector<int16_t> in;
        std::vector<int16_t> expected;  // stereo at 44100
    } cases[] = {
        {"mono doubles", 44100, 1, {1, -2, 3}, {1, 1, -2, -2, 3, 3}},
        {"stereo is kept", 44100, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"four channels average", 44100, 4, {4, 8, 0, 0}, {3, 3}},
        {"22050 interpolates halfway", 22050, 1, {0, 100, 200}, {0, 0, 50, 50, 100, 100, 150, 150, 200, 200, 200, 200}},
        {"88200 takes every other frame", 88200, 1, {0, 7, 10, 7, 20, 7}, {0, 0, 10, 10, 20, 20}},
    };
    for (const Case& c : cases) {
        platform::PcmData pcm;
        pcm.mRate = c.rate;
        pcm.mChannels = c.channels;
        pcm.mSamples = c.in;
        EXPECT_EQ(platform::AudioDecoder::ToMixFormat(pcm), c.expected) << c.what;
    }
}

}  // namespace
