#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// The output format of the whole sound layer.
constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

// A decoded sound effect: interleaved 16-bit stereo frames at kMixRate.
using SampleFrames = std::vector<int16_t>;

// A stream of interleaved 16-bit stereo frames at kMixRate that a song plays
// from. Read and Seek are called only by the mixer, with its lock held, from
// whichever thread mixes (the audio callback); they must do no file I/O.
class PcmSource {
public:
    virtual ~PcmSource() = default;
    // Up to frames frames into out; fewer only at the end of the stream.
    virtual size_t Read(int16_t* out, size_t frames) = 0;
    // To ms from the start (0 rewinds). False when the stream cannot seek there.
    virtual bool Seek(int64_t ms) = 0;
};

// Mixes sound-effect voices and songs into float stereo at kMixRate:
//   sum(voice * gain * effect volume) + sum(song * song volume * fade * music volume),
// clipped at +-1. Pure C++: the audio device calls Mix (or MixS16) from its
// callback, the main thread and the loading thread call the rest. One lock
// guards everything, held briefly by callers and for one block by Mix.
//
// A fixed number of voices play at once; when all are busy the oldest is
// replaced. Any number of songs may play at once (for cross-fades). A looping
// song restarts inside the same block, so a loop has no gap.
class Mixer {
public:
    static constexpr int kDefaultVoices = 16;

    explicit Mixer(int voices = kDefaultVoices);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // frames stereo frames into out (2 * frames floats), each in [-1, 1].
    void Mix(float* out, size_t frames);
    // The same, as 16-bit samples (the device format).
    void MixS16(int16_t* out, size_t frames);

    // ---- sound effects ----
    // Starts a voice; gain is the sound's volume times the play volume. tag
    // names the voice for StopTagged and GetVoiceTags. Empty sounds play nothing.
    void PlaySound(std::shared_ptr<const SampleFrames> frames, float gain, int tag);
    void StopAllSounds();
    void StopTagged(int tag);
    void SetEffectVolume(float volume);  // clamped to [0, 1]
    float GetEffectVolume() const;
    // The tags of the sounding voices, oldest first.
    std::vector<int> GetVoiceTags() const;
    int GetVoiceCount() const { return static_cast<int>(mVoiceSlots); }

    // ---- songs ----
    // Gives song id its stream, stopped at full fade and volume 1; replaces
    // (and stops) any earlier stream of that id. A null source removes the song.
    void SetSong(int id, std::unique_ptr<PcmSource> source);
    bool HasSong(int id) const;
    // Starts (or restarts) at offsetMs with the fade at fadeFrom, rising to 1
    // over fadeMs (at once when fadeMs <= 0). Nothing for an unknown id.
    void PlaySong(int id, int64_t offsetMs, bool loop, float fadeFrom, double fadeMs);
    // Stops and rewinds.
    void StopSong(int id);
    void StopAllSongs();
    // Moves the fade of a playing song from where it is to target over ms;
    // once it reaches 0 with stopAtEnd the song stops and rewinds. Nothing
    // for a song that is not playing.
    void FadeSong(int id, float target, double ms, bool stopAtEnd);
    // True from PlaySong until stopped or, without loop, ended.
    bool IsSongPlaying(int id) const;
    // -1 for an unknown id.
    float GetSongFade(int id) const;
    void SetSongVolume(int id, float volume);  // clamped to [0, 1]
    void SetMusicVolume(float volume);         // clamped to [0, 1]
    float GetMusicVolume() const;

private:
    struct Voice {
        std::shared_ptr<const SampleFrames> mFrames;
        size_t mPos = 0;  // next frame
        float mGain = 1;
        int mTag = -1;
        uint64_t mStarted = 0;  // start order, for replacing the oldest
    };
    struct Song {
        std::unique_ptr<PcmSource> mSource;
        bool mPlaying = false;
        bool mLoop = true;
        bool mStopAtFadeEnd = false;
        bool mSeekPending = false;
        int64_t mSeekMs = 0;
        float mVolume = 1;
        // Doubles, so a long fade moves evenly and lands on its target.
        double mFade = 1;
        double mFadeTarget = 1;
        double mFadeStep = 0;   // per frame, towards the target
        int64_t mFadeLeft = 0;  // frames until the fade lands on its target
    };

    void MixLocked(float* out, size_t frames);
    void MixVoice(Voice& v, float* out, size_t frames);
    void MixSong(Song& s, float* out, size_t frames);
    static void StopAndRewind(Song& s);
    static void SetFade(Song& s, double from, double target, double ms);

    mutable std::mutex mMutex;
    std::vector<Voice> mVoices;  // fixed size; a voice with no frames is free
    size_t mVoiceSlots;
    uint64_t mNextStart = 1;
    float mEffectVolume = 1;
    float mMusicVolume = 1;
    std::map<int, Song> mSongs;
    std::vector<int16_t> mSongBlock;  // a song's decoded frames for one block
    std::vector<float> mFloatBlock;   // MixS16's float frames
};

}  // namespace platform
