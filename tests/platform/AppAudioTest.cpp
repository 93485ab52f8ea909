// The application's sound wiring: the sound manager and music player that
// Init creates, the resource manager loading through them, PlaySample and
// the volume setters.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AudioFixtures.h"
#include "ScopedWorkingFolder.h"
#include "platform/Headless.h"
#include "platform/MusicInterface.h"
#include "platform/ResourceManager.h"
#include "platform/SexyAppBase.h"
#include "platform/SoundManager.h"

namespace {

namespace fx = audio_fixtures;

class AudioApp : public Sexy::SexyAppBase {
public:
    AudioApp() {
        mCompanyName = "Test Co";
        mProdName = "Audio Game";
        mRegKey = "Test Co\\Audio";
    }
    ~AudioApp() override { StopLoadingThread(); }
};

class AppAudioTest : public testing::Test {
protected:
    void SetUp() override {
        platform::SetHeadless(true);
        const testing_support::TempDir& dir = mWork.Dir();
        dir.Write("properties/resources.xml",
                  "<resources>\n"
                  "  <group id=\"General\">\n"
                  "    <sound id=\"sound_ding\" path=\"sounds\\ding.wav\" volume=\"0.5\"/>\n"
                  "    <sound id=\"sound_bell\" path=\"sounds\\bell.oga\"/>\n"
                  "    <music id=\"1\" path=\"music\\theme.oga\"/>\n"
                  "  </group>\n"
                  "  <group id=\"Broken\">\n"
                  "    <music id=\"2\" path=\"music\\cut.oga\"/>\n"
                  "  </group>\n"
                  "</resources>\n");
        dir.Write("sounds/ding.wav", fx::WavBytes(44100, 2, 16, fx::Stereo16(4410, 16384, 16384)));
        const std::string bell = fx::ReadBytes(fx::kThemeFolder + "bell.oga");
        const std::string theme = fx::ReadBytes(fx::kThemeFolder + "complete.oga");
        ASSERT_FALSE(bell.empty());
        dir.Write("sounds/bell.oga", bell);
        dir.Write("music/theme.oga", theme);
        dir.Write("music/cut.oga", theme.substr(0, theme.size() / 3));
    }

    ScopedWorkingFolder mWork;
    ScopedEnv mHome{"PYX_DATA_HOME", mWork.Dir().Path().c_str()};
};

TEST_F(AppAudioTest, InitCreatesSoundAndMusicAndTheManifestLoadsThroughThem) {
    AudioApp app;
    EXPECT_EQ(app.mSoundManager, nullptr);
    app.Init();
    ASSERT_NE(app.mSoundManager, nullptr);
    ASSERT_NE(app.mMusicInterface, nullptr);
    EXPECT_TRUE(app.mSoundManager->HasDevice());  // the dummy driver, headless

    Sexy::ResourceManager& rm = *app.mResourceManager;
    ASSERT_TRUE(rm.ParseResourcesFile("properties\\resources.xml")) << rm.GetErrorText();
    ASSERT_TRUE(rm.LoadResources("General")) << rm.GetErrorText();
    EXPECT_EQ(rm.GetSound("sound_ding"), 0);
    EXPECT_EQ(rm.GetSound("sound_bell"), 1);
    EXPECT_EQ(rm.GetSound("sound_none"), -1);

    // The music entry went to the music player.
    app.mMusicInterface->PlayMusic(1, 0, false);
    EXPECT_TRUE(app.mMusicInterface->IsPlaying(1));

    // A cut song fails its group, naming the file.
    EXPECT_FALSE(rm.LoadResources("Broken"));
    EXPECT_NE(rm.GetErrorText().find("cut.oga"), std::string::npos) << rm.GetErrorText();
    EXPECT_NE(rm.GetErrorText().find("truncated"), std::string::npos) << rm.GetErrorText();

    // PlaySample: unknown names give -1 and play nothing.
    app.mSoundManager->ClearPlayLog();
    app.PlaySample(rm.GetSound("sound_none"));
    app.PlaySample(-1);
    app.PlaySample(57);
    EXPECT_TRUE(app.mSoundManager->GetPlayLog().empty());
    app.PlaySample(rm.GetSound("sound_bell"));
    app.PlaySample(rm.GetSound("sound_ding"));
    using Entry = Sexy::SoundManager::PlayLogEntry;
    EXPECT_EQ(app.mSoundManager->GetPlayLog(),
              (std::vector<Entry>{{1, "sounds\\bell.oga"}, {0, "sounds\\ding.wav"}}));

    // Let the device's callback run over the playing voices and song for a
    // moment; the destructor then closes it before the mixer goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    rm.DeleteResources("");
}

TEST_F(AppAudioTest, VolumeSettersApplyAtOnceAndStoredVolumesApplyAtInit) {
    mWork.Dir().Write("Test Co/Audio Game/settings.ini", "[Test Co\\Audio]\nMusicVolume=0.5\nSfxVolume=0.25\n");
    AudioApp app;
    app.Init();
    ASSERT_NE(app.mSoundManager, nullptr);
    EXPECT_DOUBLE_EQ(app.mSoundManager->GetVolume(), 0.25);
    EXPECT_DOUBLE_EQ(app.mMusicInterface->GetVolume(), 0.5);

    struct Case {
        double in, out;
    } cases[] = {{0.75, 0.75}, {0.0, 0.0}, {100.0, 1.0}, {-1.0, 0.0}};
    for (const Case& c : cases) {
        app.SetSfxVolume(c.in);
        app.SetMusicVolume(c.in);
        EXPECT_DOUBLE_EQ(app.mSoundManager->GetVolume(), c.out) << c.in;
        EXPECT_DOUBLE_EQ(app.mMusicInterface->GetVolume(), c.out) << c.in;
        EXPECT_DOUBLE_EQ(app.GetSfxVolume(), c.out) << c.in;
        EXPECT_DOUBLE_EQ(app.GetMusicVolume(), c.out) << c.in;
    }
}

TEST_F(AppAudioTest, ShutdownBeforeInitOpensNoAudioDevice) {
    AudioApp app;
    app.Shutdown();
    app.Init();
    // The managers are there for the shell's exit, but silent.
    ASSERT_NE(app.mSoundManager, nullptr);
    EXPECT_NE(app.mMusicInterface, nullptr);
    EXPECT_FALSE(app.mSoundManager->HasDevice());
    app.PlaySample(0);  // nothing, and no crash
    app.SetSfxVolume(0.5);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.5);
}

}  // namespace
