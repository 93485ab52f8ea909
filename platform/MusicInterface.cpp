#include "platform/MusicInterface.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/AudioDecoder.h"
#include "platform/Mixer.h"

namespace Sexy {

namespace {

// A negative offset starts at the beginning.
int64_t OffsetMs(int offset) { return offset > 0 ? offset : 0; }

float Volume(double v) {
    if (!(v >= 0.0))
        return 0.0f;
    return v > 1.0 ? 1.0f : static_cast<float>(v);
}

}  // namespace

MusicInterface::MusicInterface(platform::Mixer& mixer) : mMixer(mixer) {}

MusicInterface::~MusicInterface() = default;

bool MusicInterface::LoadMusicChecked(int songId, const std::string& file, std::string& error) {
    std::string bytes;
    if (!platform::AudioDecoder::ReadBytes(file, bytes, error))
        return false;
    auto stream = std::make_unique<platform::OggStream>();
    if (!stream->Open(std::make_shared<const std::string>(std::move(bytes)), file, error))
        return false;
    mMixer.SetSong(songId, std::move(stream));
    return true;
}

bool MusicInterface::LoadMusic(int songId, const std::string& file) {
    std::string error;
    if (LoadMusicChecked(songId, file, error))
        return true;
    std::fprintf(stderr, "platform: music %d not loaded: %s\n", songId, error.c_str());
    return false;
}

void MusicInterface::PlayMusic(int songId, int offset, bool noLoop) {
    mMixer.PlaySong(songId, OffsetMs(offset), !noLoop, 1.0f, 0.0);
}

void MusicInterface::StopMusic(int songId) { mMixer.StopSong(songId); }

void MusicInterface::StopAllMusic() { mMixer.StopAllSongs(); }

void MusicInterface::FadeIn(int songId, int offset, double ms, bool noLoop) {
    mMixer.PlaySong(songId, OffsetMs(offset), !noLoop, 0.0f, ms);
}

void MusicInterface::FadeInPlaying(int songId, double ms) { mMixer.FadeSong(songId, 1.0f, ms, false); }

void MusicInterface::FadeOut(int songId, bool stopSong, double ms) {
    mMixer.FadeSong(songId, 0.0f, ms, stopSong);
}

bool MusicInterface::IsPlaying(int songId) { return mMixer.IsSongPlaying(songId); }

void MusicInterface::SetVolume(double volume) { mMixer.SetMusicVolume(Volume(volume)); }

void MusicInterface::SetSongVolume(int songId, double volume) {
    mMixer.SetSongVolume(songId, Volume(volume));
}

double MusicInterface::GetVolume() const { return mMixer.GetMusicVolume(); }

}  // namespace Sexy
