#include "platform/SoundManager.h"

#include <cstdio>

#include "platform/AudioDecoder.h"
#include "platform/Headless.h"
#include "platform/MusicInterface.h"

namespace Sexy {

namespace {

// About 23 ms at 44100 Hz: short enough for effects to feel immediate.
constexpr Uint16 kDeviceFrames = 1024;

float Volume(double v) {
    if (!(v >= 0.0))
        return 0.0f;  // NaN too
    return v > 1.0 ? 1.0f : static_cast<float>(v);
}

}  // namespace

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() { CloseDevice(); }

bool SoundManager::OpenDevice() {
    if (mDevice != 0)
        return true;
    if (platform::IsHeadless())
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (!mAudioStarted) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "platform: no audio device (%s); sound stays silent\n", SDL_GetError());
            return false;
        }
        mAudioStarted = true;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = platform::kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = platform::kMixChannels;
    want.samples = kDeviceFrames;
    want.callback = &SoundManager::AudioCallback;
    want.userdata = this;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the hardware wants.
    mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (mDevice == 0) {
        std::fprintf(stderr, "platform: no audio device (%s); sound stays silent\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mAudioStarted = false;
        return false;
    }
    SDL_PauseAudioDevice(mDevice, 0);
    return true;
}

void SoundManager::CloseDevice() {
    if (mDevice != 0) {
        SDL_CloseAudioDevice(mDevice);  // waits for a running callback
        mDevice = 0;
    }
    if (mAudioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mAudioStarted = false;
    }
}

void SDLCALL SoundManager::AudioCallback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SoundManager*>(user);
    const size_t frameBytes = sizeof(int16_t) * platform::kMixChannels;
    self->mMixer.MixS16(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / frameBytes);
}

// ---------------------------------------------------------------- sounds

int SoundManager::LoadSound(const std::string& path, double volume, std::string& error) {
    platform::PcmData pcm;
    if (!platform::AudioDecoder::DecodeFile(path, pcm, error))
        return -1;
    auto frames = std::make_shared<const platform::SampleFrames>(platform::AudioDecoder::ToMixFormat(pcm));
    if (frames->empty()) {
        error = path + ": no samples";
        return -1;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mSounds.push_back(Sound{std::move(frames), path, Volume(volume)});
    return static_cast<int>(mSounds.size()) - 1;
}

int SoundManager::LoadSound(const std::string& path) {
    std::string error;
    const int id = LoadSound(path, 1.0, error);
    if (id < 0)
        std::fprintf(stderr, "platform: sound not loaded: %s\n", error.c_str());
    return id;
}

void SoundManager::ReleaseSound(int id) {
    std::shared_ptr<const platform::SampleFrames> freed;  // released after the lock
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (id < 0 || id >= static_cast<int>(mSounds.size()))
            return;
        freed = std::move(mSounds[id].mFrames);
    }
    mMixer.StopTagged(id);
}

bool SoundManager::LoadMusic(int id, const std::string& path, std::string& error) {
    if (!mMusic) {
        error = path + ": there is no music player";
        return false;
    }
    return mMusic->LoadMusicChecked(id, path, error);
}

bool SoundManager::PlaySound(int id, double volume) {
    std::shared_ptr<const platform::SampleFrames> frames;
    float gain = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (id < 0 || id >= static_cast<int>(mSounds.size()) || !mSounds[id].mFrames)
            return false;
        const Sound& s = mSounds[id];
        frames = s.mFrames;
        gain = s.mVolume * Volume(volume);
        if (mPlayLog.size() >= kPlayLogLimit)
            mPlayLog.erase(mPlayLog.begin(), mPlayLog.begin() + kPlayLogLimit / 2);
        mPlayLog.push_back(PlayLogEntry{id, s.mName});
    }
    mMixer.PlaySound(std::move(frames), gain, id);
    return true;
}

void SoundManager::SetVolume(double volume) { mMixer.SetEffectVolume(Volume(volume)); }

double SoundManager::GetVolume() const { return mMixer.GetEffectVolume(); }

void SoundManager::StopAllSounds() { mMixer.StopAllSounds(); }

int SoundManager::GetNumSounds() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(mSounds.size());
}

std::vector<SoundManager::PlayLogEntry> SoundManager::GetPlayLog() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPlayLog;
}

void SoundManager::ClearPlayLog() {
    std::lock_guard<std::mutex> lock(mMutex);
    mPlayLog.clear();
}

}  // namespace Sexy
