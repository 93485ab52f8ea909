#pragma once
#include <string>

namespace platform {
class Mixer;
}

namespace Sexy {

// Songs by integer id, played through the mixer. Each song is an Ogg Vorbis
// file read into memory by LoadMusic and decoded by the audio callback as it
// plays. Volumes are clamped to 0-1, offsets and fade times are in ms, and an
// unknown id does nothing (or gives false). Any number of songs may play at
// once, so scripts can cross-fade. Main thread (and loading thread) only; each
// call takes the audio lock briefly.
class MusicInterface {
public:
    // The mixer must outlive the interface.
    explicit MusicInterface(platform::Mixer& mixer);
    virtual ~MusicInterface();
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    // Reads the file and checks that it opens; loading an id again replaces
    // it (a failed load keeps the old song). A failure writes one line.
    virtual bool LoadMusic(int songId, const std::string& file);
    // Starts at offset ms at full fade; loops unless noLoop; restarts a
    // song that is playing.
    virtual void PlayMusic(int songId, int offset, bool noLoop);
    // Stop and rewind.
    virtual void StopMusic(int songId);
    virtual void StopAllMusic();
    // As PlayMusic, with the fade rising from 0 to 1 over ms.
    virtual void FadeIn(int songId, int offset, double ms, bool noLoop);
    // Raises the fade of a playing song from where it is to 1 over ms;
    // nothing when the song is not playing.
    virtual void FadeInPlaying(int songId, double ms);
    // Lowers the fade to 0 over ms, then stops and rewinds when stopSong, or
    // keeps playing silently when not.
    virtual void FadeOut(int songId, bool stopSong, double ms);
    // True until stopped or ended.
    virtual bool IsPlaying(int songId);
    // The music volume; 100.0 clamps to full.
    virtual void SetVolume(double volume);
    virtual void SetSongVolume(int songId, double volume);

    double GetVolume() const;
    // LoadMusic with the reason "<file>: <why>" in error instead of a line;
    // the resource manager's music entries load through this.
    bool LoadMusicChecked(int songId, const std::string& file, std::string& error);

private:
    platform::Mixer& mMixer;
};

}  // namespace Sexy
