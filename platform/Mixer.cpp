#include "platform/Mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Songs are decoded in blocks of this many frames.
constexpr size_t kBlockFrames = 1024;
constexpr float kSampleScale = 1.0f / 32768.0f;

float Clamp01(float v) {
    if (!(v >= 0.0f))
        return 0.0f;  // NaN too
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

Mixer::Mixer(int voices)
    : mVoices(static_cast<size_t>(std::max(1, voices))),
      mVoiceSlots(mVoices.size()),
      mSongBlock(kBlockFrames * kMixChannels),
      mFloatBlock(kBlockFrames * kMixChannels) {}

Mixer::~Mixer() = default;

// ---------------------------------------------------------------- mixing

void Mixer::Mix(float* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mMutex);
    MixLocked(out, frames);
}

void Mixer::MixS16(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mMutex);
    while (frames > 0) {
        const size_t n = std::min(frames, kBlockFrames);
        MixLocked(mFloatBlock.data(), n);
        for (size_t i = 0; i < n * kMixChannels; ++i)
            out[i] = static_cast<int16_t>(std::lrint(mFloatBlock[i] * 32767.0f));
        out += n * kMixChannels;
        frames -= n;
    }
}

void Mixer::MixLocked(float* out, size_t frames) {
    std::fill(out, out + frames * kMixChannels, 0.0f);
    for (Voice& v : mVoices)
        if (v.mFrames)
            MixVoice(v, out, frames);
    for (auto& entry : mSongs)
        if (entry.second.mPlaying)
            MixSong(entry.second, out, frames);
    for (size_t i = 0; i < frames * kMixChannels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::MixVoice(Voice& v, float* out, size_t frames) {
    const SampleFrames& data = *v.mFrames;
    const size_t total = data.size() / kMixChannels;
    const size_t n = std::min(frames, total - v.mPos);
    const float g = v.mGain * mEffectVolume * kSampleScale;
    const int16_t* src = data.data() + v.mPos * kMixChannels;
    for (size_t i = 0; i < n * kMixChannels; ++i)
        out[i] += src[i] * g;
    v.mPos += n;
    if (v.mPos >= total)
        v.mFrames.reset();
}

void Mixer::MixSong(Song& s, float* out, size_t frames) {
    if (!s.mSource) {
        s.mPlaying = false;
        return;
    }
    if (s.mSeekPending) {
        s.mSeekPending = false;
        if (!s.mSource->Seek(s.mSeekMs)) {
            // An offset past the end: a loop starts over, a single play has ended.
            if (!s.mLoop || !s.mSource->Seek(0)) {
                StopAndRewind(s);
                return;
            }
        }
    }
    const float base = s.mVolume * mMusicVolume * kSampleScale;
    bool rewoundEmpty = false;  // guards against a stream that yields nothing
    size_t done = 0;
    while (done < frames && s.mPlaying) {
        const size_t want = std::min(frames - done, kBlockFrames);
        const size_t got = std::min(s.mSource->Read(mSongBlock.data(), want), want);
        float* dst = out + done * kMixChannels;
        for (size_t i = 0; i < got; ++i) {
            const float g = base * static_cast<float>(s.mFade);
            dst[2 * i] += mSongBlock[2 * i] * g;
            dst[2 * i + 1] += mSongBlock[2 * i + 1] * g;
            if (s.mFadeLeft > 0) {
                // Counted, so the fade lands exactly on its target after its time.
                if (--s.mFadeLeft == 0) {
                    s.mFade = s.mFadeTarget;
                    s.mFadeStep = 0;
                    if (s.mFade <= 0 && s.mStopAtFadeEnd) {
                        StopAndRewind(s);
                        return;
                    }
                } else {
                    s.mFade += s.mFadeStep;
                }
            }
        }
        done += got;
        if (got > 0)
            rewoundEmpty = false;
        if (got < want) {
            if (!s.mLoop || rewoundEmpty || !s.mSource->Seek(0)) {
                StopAndRewind(s);
                return;
            }
            rewoundEmpty = got == 0;
        }
    }
}

void Mixer::StopAndRewind(Song& s) {
    s.mPlaying = false;
    s.mSeekPending = true;
    s.mSeekMs = 0;
    s.mFadeStep = 0;
    s.mFadeLeft = 0;
    s.mStopAtFadeEnd = false;
}

void Mixer::SetFade(Song& s, double from, double target, double ms) {
    s.mFade = from;
    s.mFadeTarget = target;
    const double frames = std::round(ms * kMixRate / 1000.0);
    if (!(frames >= 1.0) || from == target) {  // no time (or NaN): at once
        s.mFade = target;
        s.mFadeStep = 0;
        s.mFadeLeft = 0;
    } else {
        // A day at most, so the count cannot overflow.
        s.mFadeLeft = static_cast<int64_t>(std::min(frames, 86400.0 * kMixRate));
        s.mFadeStep = (target - from) / static_cast<double>(s.mFadeLeft);
    }
}

// ---------------------------------------------------------------- sound effects

void Mixer::PlaySound(std::shared_ptr<const SampleFrames> frames, float gain, int tag) {
    if (!frames || frames->size() < kMixChannels)
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    Voice* slot = nullptr;
    for (Voice& v : mVoices) {
        if (!v.mFrames) {
            slot = &v;
            break;
        }
        if (!slot || v.mStarted < slot->mStarted)
            slot = &v;
    }
    slot->mFrames = std::move(frames);
    slot->mPos = 0;
    slot->mGain = std::max(0.0f, std::isfinite(gain) ? gain : 0.0f);
    slot->mTag = tag;
    slot->mStarted = mNextStart++;
}

void Mixer::StopAllSounds() {
    std::vector<std::shared_ptr<const SampleFrames>> freed;  // released after the lock
    std::lock_guard<std::mutex> lock(mMutex);
    for (Voice& v : mVoices)
        if (v.mFrames)
            freed.push_back(std::move(v.mFrames));
}

void Mixer::StopTagged(int tag) {
    std::vector<std::shared_ptr<const SampleFrames>> freed;  // released after the lock
    std::lock_guard<std::mutex> lock(mMutex);
    for (Voice& v : mVoices)
        if (v.mFrames && v.mTag == tag)
            freed.push_back(std::move(v.mFrames));
}

void Mixer::SetEffectVolume(float volume) {
    std::lock_guard<std::mutex> lock(mMutex);
    mEffectVolume = Clamp01(volume);
}

float Mixer::GetEffectVolume() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEffectVolume;
}

std::vector<int> Mixer::GetVoiceTags() const {
    std::vector<const Voice*> active;
    std::lock_guard<std::mutex> lock(mMutex);
    for (const Voice& v : mVoices)
        if (v.mFrames)
            active.push_back(&v);
    std::sort(active.begin(), active.end(),
              [](const Voice* a, const Voice* b) { return a->mStarted < b->mStarted; });
    std::vector<int> tags;
    for (const Voice* v : active)
        tags.push_back(v->mTag);
    return tags;
}

// ---------------------------------------------------------------- songs

void Mixer::SetSong(int id, std::unique_ptr<PcmSource> source) {
    std::unique_ptr<PcmSource> old;  // destroyed after the lock is released
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mSongs.find(id);
    if (!source) {
        if (it != mSongs.end()) {
            old = std::move(it->second.mSource);
            mSongs.erase(it);
        }
        return;
    }
    Song& s = mSongs[id];
    old = std::move(s.mSource);
    s = Song();
    s.mSource = std::move(source);
}

bool Mixer::HasSong(int id) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSongs.count(id) != 0;
}

void Mixer::PlaySong(int id, int64_t offsetMs, bool loop, float fadeFrom, double fadeMs) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mSongs.find(id);
    if (it == mSongs.end())
        return;
    Song& s = it->second;
    s.mPlaying = true;
    s.mLoop = loop;
    s.mStopAtFadeEnd = false;
    s.mSeekPending = true;
    s.mSeekMs = std::max<int64_t>(0, offsetMs);
    SetFade(s, Clamp01(fadeFrom), 1.0, fadeMs);
}

void Mixer::StopSong(int id) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mSongs.find(id);
    if (it != mSongs.end())
        StopAndRewind(it->second);
}

void Mixer::StopAllSongs() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& entry : mSongs)
        StopAndRewind(entry.second);
}

void Mixer::FadeSong(int id, float target, double ms, bool stopAtEnd) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mSongs.find(id);
    if (it == mSongs.end() || !it->second.mPlaying)
        return;
    Song& s = it->second;
    SetFade(s, s.mFade, Clamp01(target), ms);
    s.mStopAtFadeEnd = stopAtEnd && s.mFadeTarget <= 0;
    if (s.mStopAtFadeEnd && s.mFadeLeft == 0)
        StopAndRewind(s);  // no time: stops now
}

bool Mixer::IsSongPlaying(int id) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mSongs.find(id);
    return it != mSongs.end() && it->second.mPlaying;
}

float Mixer::GetSongFade(int id) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mSongs.find(id);
    return it == mSongs.end() ? -1.0f : static_cast<float>(it->second.mFade);
}

void Mixer::SetSongVolume(int id, float volume) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mSongs.find(id);
    if (it != mSongs.end())
        it->second.mVolume = Clamp01(volume);
}

void Mixer::SetMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(mMutex);
    mMusicVolume = Clamp01(volume);
}

float Mixer::GetMusicVolume() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mMusicVolume;
}

}  // namespace platform
