#include "platform/MusicInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AudioFixtures.h"
#include "platform/AudioDecoder.h"
#include "platform/Mixer.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;
namespace fx = audio_fixtures;

constexpr size_t kBlock = 441;  // 10 ms
constexpr double kAmplitude = 0.5;

// A one-second 441 Hz tone (exactly 441 periods, so it loops seamlessly),
// encoded by oggenc once for the whole suite.
class MusicTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        sDir = new TempDir;
        const std::string wav = *sDir / "tone.wav";
        sTone = *sDir / "tone.ogg";
        ASSERT_TRUE(fx::WriteBytes(wav, fx::SineWav(44100, 1.0, 441.0, kAmplitude)));
        ASSERT_TRUE(fx::EncodeOgg(wav, sTone)) << "oggenc (vorbis-tools) failed";
        sToneFrames = fx::LastGranule(fx::ReadBytes(sTone));
    }
    static void TearDownTestSuite() {
        delete sDir;
        sDir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(mMusic.LoadMusic(1, sTone)); }

    // The peak of each 10 ms block over ms.
    std::vector<float> Envelope(int ms) {
        std::vector<float> env;
        std::vector<float> out(kBlock * 2);
        for (int t = 0; t < ms; t += 10) {
            mMixer.Mix(out.data(), kBlock);
            float peak = 0;
            for (float v : out) peak = std::max(peak, std::abs(v));
            env.push_back(peak);
        }
        return env;
    }
    std::vector<float> Frames(size_t frames) {
        std::vector<float> out(frames * 2);
        mMixer.Mix(out.data(), frames);
        return out;
    }

    static TempDir* sDir;
    static std::string sTone;
    static int64_t sToneFrames;
    platform::Mixer mMixer;
    Sexy::MusicInterface mMusic{mMixer};
};

TempDir* MusicTest::sDir = nullptr;
std::string MusicTest::sTone;
int64_t MusicTest::sToneFrames = 0;

TEST_F(MusicTest, ToneIsOneSecond) { EXPECT_EQ(sToneFrames, 44100); }

TEST_F(MusicTest, FadeInRisesMonotonicallyToFullAtOneSecond) {
    mMusic.FadeIn(1, 0, 1000.0, false);
    std::vector<float> fades;
    std::vector<float> env;
    std::vector<float> out(kBlock * 2);
    for (int t = 0; t < 1500; t += 10) {
        mMixer.Mix(out.data(), kBlock);
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::abs(v));
        env.push_back(peak);
        fades.push_back(mMixer.GetSongFade(1));
    }
    // The fade itself: never down, full after exactly 100 blocks (1000 ms).
    for (size_t i = 1; i < fades.size(); ++i) ASSERT_GE(fades[i], fades[i - 1]) << i;
    EXPECT_LT(fades[98], 1.0f);
    EXPECT_FLOAT_EQ(fades[99], 1.0f);

    // What is heard: rising (within the codec's ripple) to full at 1000 +- 100 ms.
    const float full = *std::max_element(env.begin() + 120, env.end());
    EXPECT_NEAR(full, kAmplitude, 0.02);
    EXPECT_LT(env[0], 0.02f * full);
    for (size_t i = 1; i < env.size(); ++i) ASSERT_GE(env[i], env[i - 1] - 0.02f * full) << "block " << i;
    EXPECT_NEAR(env[49], 0.5f * full, 0.06f * full);  // half way at 500 ms
    size_t reached = 0;
    while (reached < env.size() && env[reached] < 0.98f * full) ++reached;
    EXPECT_NEAR(reached * 10.0, 1000.0, 100.0);
    EXPECT_TRUE(mMusic.IsPlaying(1));
}

TEST_F(MusicTest, NoLoopStopsAtTheEnd) {
    mMusic.PlayMusic(1, 0, true);
    const std::vector<float> out = Frames(44100 + 4410);
    EXPECT_FALSE(mMusic.IsPlaying(1));
    // Sound to the last frame, silence after it.
    float tail = 0;
    for (size_t i = 44100 - 200; i < 44100; ++i) tail = std::max(tail, std::abs(out[2 * i]));
    EXPECT_GT(tail, 0.4f);
    for (size_t i = 44100; i < out.size() / 2; ++i) ASSERT_EQ(out[2 * i], 0.0f) << i;

    // Stopped at the end means rewound: playing again starts from the top.
    mMusic.PlayMusic(1, 0, true);
    EXPECT_TRUE(mMusic.IsPlaying(1));
    const std::vector<float> again = Frames(1000);
    float peak = 0;
    for (float v : again) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.4f);
}

TEST_F(MusicTest, LoopingContinuesWithoutAGap) {
    mMusic.PlayMusic(1, 0, false);
    const std::vector<float> out = Frames(44100 * 3 + 1000);
    EXPECT_TRUE(mMusic.IsPlaying(1));
    // Every period (100 frames) of the tone keeps its full swing, across both
    // loop points too, and no run of near-silence appears.
    for (size_t start = 0; start + 100 <= out.size() / 2; start += 50) {
        float peak = 0;
        for (size_t i = start; i < start + 100; ++i) peak = std::max(peak, std::abs(out[2 * i]));
        ASSERT_GT(peak, 0.45f) << "frame " << start;
    }
    int quiet = 0, longest = 0;
    for (size_t i = 0; i < out.size() / 2; ++i) {
        quiet = std::abs(out[2 * i]) < 0.01f ? quiet + 1 : 0;
        longest = std::max(longest, quiet);
    }
    EXPECT_LE(longest, 3);
    // Each loop point joins smoothly: the step across it is no bigger than
    // the tone's own steepest step (2 pi 441 / 44100 * 0.5 ~ 0.031), with
    // room for the codec.
    for (size_t loop : {size_t(44100), size_t(88200)})
        for (size_t i = loop - 3; i < loop + 3; ++i) EXPECT_LT(std::abs(out[2 * i + 2] - out[2 * i]), 0.06f) << i;
}

TEST_F(MusicTest, OperationTable) {
    // Unknown ids do nothing.
    mMusic.PlayMusic(9, 0, false);
    mMusic.FadeIn(9, 0, 100, false);
    mMusic.FadeOut(9, true, 100);
    mMusic.StopMusic(9);
    EXPECT_FALSE(mMusic.IsPlaying(9));
    EXPECT_FALSE(mMusic.LoadMusic(9, *sDir / "nothing.ogg"));

    // FadeOut with stop: silent and stopped after its time.
    mMusic.PlayMusic(1, 0, false);
    Envelope(100);
    mMusic.FadeOut(1, true, 200);
    EXPECT_TRUE(mMusic.IsPlaying(1));
    std::vector<float> env = Envelope(210);
    EXPECT_FALSE(mMusic.IsPlaying(1));
    EXPECT_EQ(env.back(), 0.0f);

    // FadeOut without stop: keeps playing silently, and FadeInPlaying brings it back.
    mMusic.PlayMusic(1, 0, false);
    mMusic.FadeOut(1, false, 100);
    env = Envelope(300);
    EXPECT_TRUE(mMusic.IsPlaying(1));
    EXPECT_EQ(env.back(), 0.0f);
    mMusic.FadeInPlaying(1, 200);
    env = Envelope(300);
    EXPECT_NEAR(env.back(), kAmplitude, 0.03);
    EXPECT_LT(env[5], 0.5f * kAmplitude);

    // FadeInPlaying does nothing for a song that is not playing.
    mMusic.StopMusic(1);
    mMusic.FadeInPlaying(1, 100);
    EXPECT_FALSE(mMusic.IsPlaying(1));
    EXPECT_EQ(Envelope(50).back(), 0.0f);

    // Volumes: the music volume (100 clamps to full) and the song's own.
    mMusic.SetVolume(100.0);
    EXPECT_DOUBLE_EQ(mMusic.GetVolume(), 1.0);
    mMusic.PlayMusic(1, 0, false);
    const float full = Envelope(100).back();
    mMusic.SetSongVolume(1, 0.5);
    EXPECT_NEAR(Envelope(100).back(), 0.5f * full, 0.02f);
    mMusic.SetVolume(0.5);
    EXPECT_NEAR(Envelope(100).back(), 0.25f * full, 0.02f);
    mMusic.SetVolume(-3);
    EXPECT_EQ(Envelope(20).back(), 0.0f);

    mMusic.StopAllMusic();
    EXPECT_FALSE(mMusic.IsPlaying(1));
}

TEST_F(MusicTest, OffsetsAndRestartsAreSampleAccurate) {
    mMusic.PlayMusic(1, 0, true);
    const std::vector<float> fromTop = Frames(44100);

    mMusic.PlayMusic(1, 250, true);  // restarts at 250 ms
    const std::vector<float> fromOffset = Frames(2000);
    for (size_t i = 0; i < 2000 * 2; ++i) ASSERT_NEAR(fromOffset[i], fromTop[11025 * 2 + i], 2e-4f) << i;

    // StopMusic rewinds: the next play starts at the first frame.
    mMusic.StopMusic(1);
    mMusic.PlayMusic(1, 0, true);
    const std::vector<float> again = Frames(2000);
    for (size_t i = 0; i < 2000 * 2; ++i) ASSERT_NEAR(again[i], fromTop[i], 2e-4f) << i;
}

TEST_F(MusicTest, SongsMixTogetherAndReloadingReplaces) {
    ASSERT_TRUE(mMusic.LoadMusic(2, sTone));
    mMusic.PlayMusic(1, 0, false);
    mMusic.PlayMusic(2, 0, false);
    mMusic.SetSongVolume(1, 0.5);
    mMusic.SetSongVolume(2, 0.5);
    EXPECT_NEAR(Envelope(100).back(), kAmplitude, 0.02);  // two halves in phase

    ASSERT_TRUE(mMusic.LoadMusic(2, sTone));  // replaced: stopped, volume 1 again
    EXPECT_FALSE(mMusic.IsPlaying(2));
    EXPECT_TRUE(mMusic.IsPlaying(1));
    EXPECT_FALSE(mMusic.LoadMusic(2, *sDir / "tone.wav"));  // a failed load keeps the song
    mMusic.PlayMusic(2, 0, false);
    EXPECT_TRUE(mMusic.IsPlaying(2));
}

}  // namespace
