#include "platform/AudioDecoder.h"

#include <SDL.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/PathResolver.h"

namespace platform {

namespace {

// ov_read asks for at most this many bytes at a time.
constexpr int kReadBytes = 16384;
// A damaged song may yield holes; this many in a row end it.
constexpr int kMaxHoles = 64;

void Fail(std::string& error, const std::string& name, const std::string& reason) {
    error = name + ": " + reason;
}

// ---- Tremor over bytes in memory ----

struct MemorySource {
    const char* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

size_t MemRead(void* ptr, size_t size, size_t nmemb, void* ds) {
    auto* m = static_cast<MemorySource*>(ds);
    if (size == 0)
        return 0;
    const size_t want = size * nmemb;
    const size_t n = std::min(want, m->size - m->pos) / size * size;
    std::memcpy(ptr, m->data + m->pos, n);
    m->pos += n;
    return n / size;
}

int MemSeek(void* ds, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(ds);
    ogg_int64_t base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<ogg_int64_t>(m->pos); break;
        case SEEK_END: base = static_cast<ogg_int64_t>(m->size); break;
        default: return -1;
    }
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(m->size))
        return -1;
    m->pos = static_cast<size_t>(to);
    return 0;
}

int MemClose(void*) { return 0; }

long MemTell(void* ds) { return static_cast<long>(static_cast<MemorySource*>(ds)->pos); }

const ov_callbacks kMemoryCallbacks = {MemRead, MemSeek, MemClose, MemTell};

std::string OggErrorText(int code) {
    switch (code) {
        case OV_EREAD: return "read error";
        case OV_ENOTVORBIS: return "not Vorbis audio";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EBADHEADER: return "bad Vorbis header";
        case OV_EFAULT: return "decoder fault";
        case OV_EBADLINK: return "damaged stream";
        case OV_HOLE: return "damaged data";
        default: return "cannot be decoded (error " + std::to_string(code) + ")";
    }
}

// Opens the decoder over src after the page check. False with error set.
bool OpenOgg(const std::string& bytes, const std::string& name, MemorySource& src, OggVorbis_File& vf,
             std::string& error) {
    std::string reason;
    if (!AudioDecoder::CheckOggPages(bytes, reason)) {
        Fail(error, name, reason);
        return false;
    }
    src.data = bytes.data();
    src.size = bytes.size();
    src.pos = 0;
    const int rc = ov_open_callbacks(&src, &vf, nullptr, 0, kMemoryCallbacks);
    if (rc != 0) {
        Fail(error, name, OggErrorText(rc));
        return false;
    }
    vorbis_info* info = ov_info(&vf, -1);
    std::string bad;
    if (!info || !AudioDecoder::CheckFormat(info->rate, info->channels, bad)) {
        ov_clear(&vf);
        Fail(error, name, info ? bad : "no stream information");
        return false;
    }
    return true;
}

// Folds n source channels into two: mono doubled, more channels averaged.
void FoldToStereo(const int16_t* in, size_t frames, int channels, int16_t* out) {
    if (channels == 2) {
        std::memcpy(out, in, frames * 2 * sizeof(int16_t));
    } else if (channels == 1) {
        for (size_t i = 0; i < frames; ++i)
            out[2 * i] = out[2 * i + 1] = in[i];
    } else {
        for (size_t i = 0; i < frames; ++i) {
            int sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += in[i * channels + c];
            out[2 * i] = out[2 * i + 1] = static_cast<int16_t>(sum / channels);
        }
    }
}

int16_t Lerp(int16_t a, int16_t b, int64_t phase) {
    return static_cast<int16_t>(a + (static_cast<int64_t>(b) - a) * phase / kMixRate);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    FILE* f = OpenFile(path, "rb");
    if (!f) {
        Fail(error, path, std::string("cannot be opened: ") + std::strerror(errno));
        return false;
    }
    std::string data;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        Fail(error, path, "cannot be read");
        return false;
    }
    bytes.swap(data);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- whole files

bool AudioDecoder::ReadBytes(const std::string& path, std::string& bytes, std::string& error) {
    return ReadWholeFile(path, bytes, error);
}

bool AudioDecoder::DecodeFile(const std::string& path, PcmData& out, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error))
        return false;
    return Decode(bytes, path, out, error);
}

bool AudioDecoder::Decode(const std::string& bytes, const std::string& name, PcmData& out,
                          std::string& error) {
    if (bytes.compare(0, 4, "RIFF") == 0)
        return DecodeWav(bytes, name, out, error);
    if (bytes.compare(0, 4, "OggS") == 0)
        return DecodeOgg(bytes, name, out, error);
    Fail(error, name, bytes.empty() ? "empty file" : "not a WAV or Ogg Vorbis file");
    return false;
}

bool AudioDecoder::DecodeWav(const std::string& bytes, const std::string& name, PcmData& out,
                             std::string& error) {
    // A cut data chunk is an error rather than a quietly shorter sound; the
    // RIFF size, often wrong in the wild, is not held against a file.
    static std::once_flag hintOnce;
    std::call_once(hintOnce, [] { SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict"); });

    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        Fail(error, name, "file too large");
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        Fail(error, name, SDL_GetError());
        return false;
    }
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        Fail(error, name, std::string("broken WAV file: ") + SDL_GetError());
        return false;
    }
    struct WavBuffer {  // frees SDL's buffer on every path
        Uint8* p;
        ~WavBuffer() { SDL_FreeWAV(p); }
    } owned{buf};

    const int channels = spec.channels;
    std::string bad;
    if (!CheckFormat(spec.freq, channels, bad)) {
        Fail(error, name, bad);
        return false;
    }
    PcmData pcm;
    pcm.mRate = spec.freq;
    pcm.mChannels = channels;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                        spec.channels, spec.freq);
    if (built < 0) {
        Fail(error, name, std::string("unsupported sample format: ") + SDL_GetError());
        return false;
    }
    if (built == 0) {
        pcm.mSamples.resize(len / sizeof(int16_t));
        std::memcpy(pcm.mSamples.data(), buf, pcm.mSamples.size() * sizeof(int16_t));
    } else {
        std::vector<Uint8> work(static_cast<size_t>(len) * static_cast<size_t>(cvt.len_mult));
        std::memcpy(work.data(), buf, len);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(len);
        if (SDL_ConvertAudio(&cvt) != 0) {
            Fail(error, name, std::string("cannot convert the samples: ") + SDL_GetError());
            return false;
        }
        pcm.mSamples.resize(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
        std::memcpy(pcm.mSamples.data(), work.data(), pcm.mSamples.size() * sizeof(int16_t));
    }
    pcm.mSamples.resize(pcm.GetFrames() * channels);  // whole frames only
    if (pcm.GetFrames() > kMaxSeconds * static_cast<size_t>(pcm.mRate)) {
        Fail(error, name, "sound too long");
        return false;
    }
    out = std::move(pcm);
    return true;
}

bool AudioDecoder::DecodeOgg(const std::string& bytes, const std::string& name, PcmData& out,
                             std::string& error) {
    MemorySource src;
    OggVorbis_File vf;
    if (!OpenOgg(bytes, name, src, vf, error))
        return false;
    struct Closer {
        OggVorbis_File* vf;
        ~Closer() { ov_clear(vf); }
    } closer{&vf};

    const vorbis_info* info = ov_info(&vf, -1);
    const int channels = info->channels;
    const long rate = info->rate;
    const size_t maxFrames = kMaxSeconds * static_cast<size_t>(rate);
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (total > 0 && static_cast<uint64_t>(total) > maxFrames) {
        Fail(error, name, "sound too long");
        return false;
    }

    // Decoded straight into the result, grown geometrically. The length the
    // stream claims sizes it, within what its bytes can plausibly hold.
    const size_t claimed = static_cast<size_t>(std::max<ogg_int64_t>(total, 0)) * channels;
    std::vector<int16_t> samples(std::min(claimed, bytes.size() * 64) + kReadBytes / sizeof(int16_t));
    size_t used = 0;  // samples
    for (;;) {
        if (samples.size() - used < kReadBytes / sizeof(int16_t))
            samples.resize(std::max(samples.size() * 2, used + kReadBytes / sizeof(int16_t)));
        int bitstream = 0;
        const long got = ov_read(&vf, reinterpret_cast<char*>(samples.data() + used), kReadBytes, &bitstream);
        if (got == 0)
            break;
        if (got < 0) {
            // Pages are whole (checked above), so a hole means damaged data.
            Fail(error, name, OggErrorText(static_cast<int>(got)));
            return false;
        }
        const vorbis_info* now = ov_info(&vf, -1);
        if (!now || now->channels != channels || now->rate != rate) {
            Fail(error, name, "the stream changes its format part way");
            return false;
        }
        used += static_cast<size_t>(got) / sizeof(int16_t);
        if (used / channels > maxFrames) {
            Fail(error, name, "sound too long");
            return false;
        }
    }
    samples.resize(used - used % channels);
    out.mRate = static_cast<int>(rate);
    out.mChannels = channels;
    out.mSamples = std::move(samples);
    return true;
}

SampleFrames AudioDecoder::ToMixFormat(const PcmData& pcm) {
    SampleFrames stereo;
    const size_t frames = pcm.GetFrames();
    if (frames == 0 || pcm.mRate <= 0)
        return stereo;
    stereo.resize(frames * 2);
    FoldToStereo(pcm.mSamples.data(), frames, pcm.mChannels, stereo.data());
    if (pcm.mRate == kMixRate)
        return stereo;

    const uint64_t rate = static_cast<uint64_t>(pcm.mRate);
    const size_t outFrames =
        static_cast<size_t>((frames * static_cast<uint64_t>(kMixRate) + rate / 2) / rate);
    SampleFrames result(outFrames * 2);
    for (size_t i = 0; i < outFrames; ++i) {
        const uint64_t num = i * rate;  // position in source frames, times kMixRate
        const size_t idx = std::min<size_t>(num / kMixRate, frames - 1);
        const size_t next = std::min(idx + 1, frames - 1);
        const int64_t phase = static_cast<int64_t>(num - static_cast<uint64_t>(idx) * kMixRate);
        for (int c = 0; c < 2; ++c)
            result[2 * i + c] =
                Lerp(stereo[2 * idx + c], stereo[2 * next + c], std::min<int64_t>(phase, kMixRate));
    }
    return result;
}

bool AudioDecoder::CheckFormat(long rate, int channels, std::string& reason) {
    if (channels < 1) {
        reason = "no audio channels";
    } else if (channels > kMaxChannels) {
        reason = std::to_string(channels) + " channels (at most " + std::to_string(kMaxChannels) + ")";
    } else if (rate < kMinRate || rate > kMaxRate) {
        reason = "unsupported sample rate " + std::to_string(rate) + " Hz";
    } else {
        return true;
    }
    return false;
}

bool AudioDecoder::CheckOggPages(const std::string& bytes, std::string& reason) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size == 0) {
        reason = "empty file";
        return false;
    }
    size_t pos = 0;
    bool lastEnds = false;
    while (pos < size) {
        const size_t left = size - pos;
        if (left >= 4 && std::memcmp(p + pos, "OggS", 4) != 0) {
            reason = pos == 0 ? "not an Ogg file" : "damaged: no Ogg page at byte " + std::to_string(pos);
            return false;
        }
        if (left < 27) {
            reason = "truncated: the last page is cut off";
            return false;
        }
        if (p[pos + 4] != 0) {  // the only Ogg version there is
            reason = pos == 0 ? "not an Ogg file" : "damaged: bad Ogg page at byte " + std::to_string(pos);
            return false;
        }
        const size_t segments = p[pos + 26];
        if (left < 27 + segments) {
            reason = "truncated: the last page is cut off";
            return false;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += p[pos + 27 + i];
        if (left < 27 + segments + body) {
            reason = "truncated: the last page is cut off";
            return false;
        }
        lastEnds = (p[pos + 5] & 0x04) != 0;
        pos += 27 + segments + body;
    }
    if (!lastEnds) {
        reason = "truncated: the stream has no end";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- streaming

struct OggStream::Impl {
    std::shared_ptr<const std::string> bytes;
    MemorySource src;
    OggVorbis_File vf;
    bool open = false;
    std::vector<int16_t> raw = std::vector<int16_t>(kReadBytes / sizeof(int16_t));
    ~Impl() {
        if (open)
            ov_clear(&vf);
    }
};

OggStream::OggStream() = default;
OggStream::~OggStream() = default;

bool OggStream::Open(std::shared_ptr<const std::string> bytes, const std::string& name, std::string& error) {
    if (!bytes) {
        Fail(error, name, "no data");
        return false;
    }
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    if (!OpenOgg(*impl->bytes, name, impl->src, impl->vf, error))
        return false;
    impl->open = true;
    const vorbis_info* info = ov_info(&impl->vf, -1);
    mRate = static_cast<int>(info->rate);
    mChannels = info->channels;
    mImpl = std::move(impl);
    ResetPosition();
    return true;
}

void OggStream::ResetPosition() {
    mNative.clear();
    mNativePos = 0;
    mSourceDone = false;
    mPrimed = false;
    mPhase = 0;
}

bool OggStream::Refill() {
    mNative.clear();
    mNativePos = 0;
    if (!mImpl || mSourceDone)
        return false;
    for (int holes = 0; holes < kMaxHoles;) {
        int bitstream = 0;
        const long got =
            ov_read(&mImpl->vf, reinterpret_cast<char*>(mImpl->raw.data()), kReadBytes, &bitstream);
        if (got == OV_HOLE) {
            ++holes;  // damaged data is skipped, never played
            continue;
        }
        if (got <= 0)
            break;
        const vorbis_info* info = ov_info(&mImpl->vf, -1);
        const int channels = info && info->channels > 0 ? info->channels : mChannels;
        const size_t frames = static_cast<size_t>(got) / sizeof(int16_t) / channels;
        if (frames == 0)
            continue;
        mNative.resize(frames * 2);
        FoldToStereo(mImpl->raw.data(), frames, channels, mNative.data());
        return true;
    }
    mSourceDone = true;
    return false;
}

bool OggStream::NextFrame(int16_t frame[2]) {
    if (mNativePos >= mNative.size() && !Refill())
        return false;
    frame[0] = mNative[mNativePos];
    frame[1] = mNative[mNativePos + 1];
    mNativePos += 2;
    return true;
}

size_t OggStream::Read(int16_t* out, size_t frames) {
    if (!mImpl)
        return 0;
    size_t produced = 0;
    if (mRate == kMixRate) {
        while (produced < frames) {
            if (mNativePos >= mNative.size() && !Refill())
                break;
            const size_t n = std::min(frames - produced, (mNative.size() - mNativePos) / 2);
            std::memcpy(out + produced * 2, mNative.data() + mNativePos, n * 2 * sizeof(int16_t));
            mNativePos += n * 2;
            produced += n;
        }
        return produced;
    }
    if (!mPrimed) {
        if (!NextFrame(mPrev))
            return 0;
        if (!NextFrame(mCur))
            std::copy(mPrev, mPrev + 2, mCur);
        mPrimed = true;
    }
    while (produced < frames) {
        out[2 * produced] = Lerp(mPrev[0], mCur[0], mPhase);
        out[2 * produced + 1] = Lerp(mPrev[1], mCur[1], mPhase);
        ++produced;
        mPhase += mRate;
        while (mPhase >= kMixRate) {
            mPhase -= kMixRate;
            if (mSourceDone && mNativePos >= mNative.size()) {
                // mPrev was the last frame: the stream has ended.
                mPrimed = false;
                mNativePos = mNative.size();
                return produced;
            }
            std::copy(mCur, mCur + 2, mPrev);
            if (!NextFrame(mCur))
                std::copy(mPrev, mPrev + 2, mCur);  // hold the last frame
        }
    }
    return produced;
}

bool OggStream::Seek(int64_t ms) {
    if (!mImpl)
        return false;
    ResetPosition();
    const int rc = ms <= 0 ? ov_pcm_seek(&mImpl->vf, 0) : ov_time_seek(&mImpl->vf, ms);
    return rc == 0;
}

}  // namespace platform
