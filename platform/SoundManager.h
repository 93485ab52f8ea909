#pragma once
#include <SDL.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Mixer.h"
#include "platform/ResourceManager.h"

namespace Sexy {

class MusicInterface;

// Sound effects by id (counting from 0), the mixer they play through, and the
// audio device that drives it. The resource manager's sound and music entries
// load through it (ResourceAudio). Without a device every call still works and
// nothing is heard; tests then call the mixer's Mix themselves.
//
// Threads: sounds load on the loading thread while the main thread plays
// them; a short lock guards the sound table, the mixer has its own.
class SoundManager : public ResourceAudio {
public:
    SoundManager();
    // Closes the device first, so the callback never sees a dying mixer.
    ~SoundManager() override;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // SDL audio at 44100 Hz, stereo, 16-bit, its callback driving the mixer
    // (headless: SDL's dummy driver). False, with one line written, when there
    // is no device; sound then stays silent.
    bool OpenDevice();
    void CloseDevice();
    bool HasDevice() const { return mDevice != 0; }

    platform::Mixer& GetMixer() { return mMixer; }
    // Music entries of the manifest load into it; null refuses them.
    void SetMusicInterface(MusicInterface* music) { mMusic = music; }

    // WAV or Ogg Vorbis, converted to the mixer's format at once. volume
    // (0-1) is the sound's own, applied to every play.
    int LoadSound(const std::string& path, double volume, std::string& error) override;
    int LoadSound(const std::string& path);
    // Stops its voices and frees it; the id is never given out again.
    void ReleaseSound(int id) override;
    bool LoadMusic(int id, const std::string& path, std::string& error) override;

    // Unknown or released ids (and -1) play nothing and return false.
    bool PlaySound(int id, double volume = 1.0);
    // The effect volume, clamped to 0-1.
    void SetVolume(double volume);
    double GetVolume() const;
    void StopAllSounds();
    int GetNumSounds() const;

    // Every sound played, in order: its id and the name it was loaded by. The
    // oldest entries go beyond kPlayLogLimit.
    struct PlayLogEntry {
        int mId;
        std::string mName;
        bool operator==(const PlayLogEntry& o) const { return mId == o.mId && mName == o.mName; }
    };
    static constexpr size_t kPlayLogLimit = 65536;
    std::vector<PlayLogEntry> GetPlayLog() const;
    void ClearPlayLog();

private:
    struct Sound {
        std::shared_ptr<const platform::SampleFrames> mFrames;  // null once released
        std::string mName;
        float mVolume = 1;
    };

    static void SDLCALL AudioCallback(void* user, Uint8* stream, int len);

    platform::Mixer mMixer;
    MusicInterface* mMusic = nullptr;
    SDL_AudioDeviceID mDevice = 0;
    bool mAudioStarted = false;  // this object started SDL's audio subsystem

    mutable std::mutex mMutex;  // the table and the log
    std::vector<Sound> mSounds;
    std::vector<PlayLogEntry> mPlayLog;
};

}  // namespace Sexy
