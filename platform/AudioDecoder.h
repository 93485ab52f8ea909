#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Mixer.h"

namespace platform {

// Interleaved 16-bit PCM at its own rate and channel count.
struct PcmData {
    int mRate = 0;
    int mChannels = 0;
    std::vector<int16_t> mSamples;
    size_t GetFrames() const { return mChannels > 0 ? mSamples.size() / mChannels : 0; }
};

// Decodes sound files: WAV through SDL, Ogg Vorbis through Tremor, told apart
// by their signature. Every failure leaves out untouched and sets error to
// "<name>: <reason>"; broken and truncated files fail, they never crash.
class AudioDecoder {
public:
    // Longer sounds, more channels and rates outside these bounds are
    // refused, so a damaged header cannot ask for gigabytes.
    static constexpr size_t kMaxSeconds = 600;
    static constexpr int kMaxChannels = 8;
    static constexpr int kMinRate = 1000;
    static constexpr int kMaxRate = 384000;

    // The whole file, read through the path resolver; error "<path>: <reason>".
    static bool ReadBytes(const std::string& path, std::string& bytes, std::string& error);
    // Reads the file through the path resolver and decodes it at its own rate.
    static bool DecodeFile(const std::string& path, PcmData& out, std::string& error);
    // The same for bytes already in memory; name is used in error texts.
    static bool Decode(const std::string& bytes, const std::string& name, PcmData& out, std::string& error);
    static bool DecodeWav(const std::string& bytes, const std::string& name, PcmData& out,
                          std::string& error);
    static bool DecodeOgg(const std::string& bytes, const std::string& name, PcmData& out,
                          std::string& error);

    // The mixer's format: stereo (mono doubled, more channels averaged) at
    // kMixRate (other rates resampled linearly, n frames at rate r giving
    // round(n * kMixRate / r)).
    static SampleFrames ToMixFormat(const PcmData& pcm);

    // Rates and channel counts within the bounds above; false with the reason.
    static bool CheckFormat(long rate, int channels, std::string& reason);

    // The Ogg page structure of a whole file: every page complete and the last
    // one marked end-of-stream. Tremor itself stops quietly at a cut, so this
    // is what tells a truncated file from a short one.
    static bool CheckOggPages(const std::string& bytes, std::string& reason);
};

// A song: Ogg Vorbis decoded on demand from bytes held in memory, as stereo
// frames at kMixRate, so the audio callback never touches a file.
class OggStream : public PcmSource {
public:
    OggStream();
    ~OggStream() override;
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // Checks the pages and opens the decoder; false with "<name>: <reason>".
    bool Open(std::shared_ptr<const std::string> bytes, const std::string& name, std::string& error);

    size_t Read(int16_t* out, size_t frames) override;
    bool Seek(int64_t ms) override;

    int GetSourceRate() const { return mRate; }
    int GetSourceChannels() const { return mChannels; }

private:
    struct Impl;
    // Refills mNative with stereo frames at the source rate; false at the end.
    bool Refill();
    // The next source frame, or false at the end.
    bool NextFrame(int16_t frame[2]);
    void ResetPosition();

    std::unique_ptr<Impl> mImpl;
    int mRate = 0;
    int mChannels = 0;
    // Source-rate stereo frames decoded but not yet used, from mNativePos.
    std::vector<int16_t> mNative;
    size_t mNativePos = 0;
    bool mSourceDone = false;
    // Linear resampling: the output lies between source frames mPrev and
    // mCur, mPhase / kMixRate of the way.
    int16_t mPrev[2] = {0, 0};
    int16_t mCur[2] = {0, 0};
    bool mPrimed = false;
    int64_t mPhase = 0;
};

}  // namespace platform
