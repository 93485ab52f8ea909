// The sound layer's cost, each case next to a plain baseline in the same run:
//  - mixing: 32 decoded Ogg samples sounding at once, one second of 44.1 kHz
//    stereo per iteration in the audio callback's 1024-frame blocks, against
//    a bare loop that only adds the same buffers; also the game's real load
//    (16 voices and one song decoded as it plays);
//  - decoding: Tremor through the project's decoder against a plain ov_read
//    loop over the same file in memory.
// The Ogg files are the freedesktop sound theme's (sound-theme-freedesktop).
// A table of the ratios is printed after the benchmark output.
#include <benchmark/benchmark.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioDecoder.h"
#include "platform/Mixer.h"
#include "platform/PathResolver.h"

namespace {

const std::string kTheme = "/usr/share/sounds/freedesktop/stereo/";
// At least a second long, so 32 voices sound for the whole measured second.
const char* const kSampleFiles[] = {
    "alarm-clock-elapsed.oga",     "audio-channel-front-center.oga", "audio-channel-front-left.oga",
    "audio-channel-front-right.oga", "audio-channel-rear-center.oga", "audio-channel-rear-left.oga",
    "audio-channel-rear-right.oga", "audio-channel-side-left.oga",   "audio-channel-side-right.oga",
    "audio-test-signal.oga",       "complete.oga",                   "message-new-instant.oga",
    "phone-incoming-call.oga",     "service-login.oga",              "service-logout.oga",
    "suspend-error.oga",           "trash-empty.oga",
};
constexpr int kVoices = 32;
constexpr size_t kBlockFrames = 1024;
constexpr size_t kSecond = platform::kMixRate;

std::string Bytes(const std::string& file) {
    std::string bytes;
    if (!platform::ReadFile(kTheme + file, bytes)) {
        std::fprintf(stderr, "audio_bench: %s%s is missing (install sound-theme-freedesktop)\n", kTheme.c_str(),
                     file.c_str());
        std::exit(1);
    }
    return bytes;
}

std::vector<std::shared_ptr<const platform::SampleFrames>>& Samples() {
    static std::vector<std::shared_ptr<const platform::SampleFrames>> samples = [] {
        std::vector<std::shared_ptr<const platform::SampleFrames>> out;
        for (const char* file : kSampleFiles) {
            platform::PcmData pcm;
            std::string error;
            if (!platform::AudioDecoder::Decode(Bytes(file), file, pcm, error)) {
                std::fprintf(stderr, "audio_bench: %s\n", error.c_str());
                std::exit(1);
            }
            auto frames = std::make_shared<const platform::SampleFrames>(platform::AudioDecoder::ToMixFormat(pcm));
            if (frames->size() / 2 >= kSecond) out.push_back(frames);
        }
        return out;
    }();
    return samples;
}

const platform::SampleFrames& SampleFor(int voice) { return *Samples()[voice % Samples().size()]; }

// ---------------------------------------------------------------- mixing

void BM_MixLayer(benchmark::State& state) {
    platform::Mixer mixer(kVoices);
    std::vector<int16_t> out(kBlockFrames * 2);
    for (auto _ : state) {
        for (int v = 0; v < kVoices; ++v) mixer.PlaySound(Samples()[v % Samples().size()], 0.7f, v);
        for (size_t done = 0; done < kSecond; done += kBlockFrames) {
            mixer.MixS16(out.data(), std::min(kBlockFrames, kSecond - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// The least any mixer must do: add 32 buffers with a gain, clip, convert.
void BM_MixPlainLoop(benchmark::State& state) {
    std::vector<float> acc(kBlockFrames * 2);
    std::vector<int16_t> out(kBlockFrames * 2);
    for (auto _ : state) {
        for (size_t done = 0; done < kSecond; done += kBlockFrames) {
            const size_t n = std::min(kBlockFrames, kSecond - done);
            std::fill(acc.begin(), acc.begin() + n * 2, 0.0f);
            for (int v = 0; v < kVoices; ++v) {
                const int16_t* src = SampleFor(v).data() + done * 2;
                for (size_t i = 0; i < n * 2; ++i) acc[i] += src[i] * (0.7f / 32768.0f);
            }
            for (size_t i = 0; i < n * 2; ++i) out[i] = static_cast<int16_t>(std::clamp(acc[i], -1.0f, 1.0f) * 32767.0f);
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// What the game asks for: every voice busy and a song decoded as it plays.
void BM_MixGameLoad(benchmark::State& state) {
    platform::Mixer mixer;
    auto song = std::make_unique<platform::OggStream>();
    std::string error;
    if (!song->Open(std::make_shared<const std::string>(Bytes("phone-incoming-call.oga")), "song", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    mixer.SetSong(1, std::move(song));
    mixer.PlaySong(1, 0, true, 1.0f, 0.0);
    std::vector<int16_t> out(kBlockFrames * 2);
    for (auto _ : state) {
        for (int v = 0; v < platform::Mixer::kDefaultVoices; ++v)
            mixer.PlaySound(Samples()[v % Samples().size()], 0.7f, v);
        for (size_t done = 0; done < kSecond; done += kBlockFrames) {
            mixer.MixS16(out.data(), std::min(kBlockFrames, kSecond - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// ---------------------------------------------------------------- decoding

struct Memory {
    const std::string* bytes;
    size_t pos;
};
size_t MemRead(void* p, size_t size, size_t n, void* ds) {
    auto* m = static_cast<Memory*>(ds);
    const size_t k = std::min(size * n, m->bytes->size() - m->pos);
    std::memcpy(p, m->bytes->data() + m->pos, k);
    m->pos += k;
    return size ? k / size : 0;
}
int MemSeek(void* ds, ogg_int64_t off, int whence) {
    auto* m = static_cast<Memory*>(ds);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->pos)
                                                                         : static_cast<ogg_int64_t>(m->bytes->size());
    if (base + off < 0 || base + off > static_cast<ogg_int64_t>(m->bytes->size())) return -1;
    m->pos = static_cast<size_t>(base + off);
    return 0;
}
int MemClose(void*) { return 0; }
long MemTell(void* ds) { return static_cast<long>(static_cast<Memory*>(ds)->pos); }

const char* const kDecodeFiles[] = {"phone-incoming-call.oga", "alarm-clock-elapsed.oga"};

// Tremor alone: open over memory, ov_read into one buffer until the end.
void BM_DecodePlainOvRead(benchmark::State& state) {
    const std::string bytes = Bytes(kDecodeFiles[state.range(0)]);
    int64_t frames = 0;
    for (auto _ : state) {
        Memory m{&bytes, 0};
        OggVorbis_File vf;
        if (ov_open_callbacks(&m, &vf, nullptr, 0, ov_callbacks{MemRead, MemSeek, MemClose, MemTell}) != 0) {
            state.SkipWithError("ov_open_callbacks failed");
            return;
        }
        const int channels = ov_info(&vf, -1)->channels;
        char buffer[16384];
        int bs = 0;
        long got;
        frames = 0;
        while ((got = ov_read(&vf, buffer, sizeof buffer, &bs)) > 0) frames += got / 2 / channels;
        benchmark::DoNotOptimize(buffer);
        ov_clear(&vf);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

// The project's whole-file decode: page check, Tremor, samples kept.
void BM_DecodeLayer(benchmark::State& state) {
    const std::string bytes = Bytes(kDecodeFiles[state.range(0)]);
    int64_t frames = 0;
    for (auto _ : state) {
        platform::PcmData pcm;
        std::string error;
        if (!platform::AudioDecoder::DecodeOgg(bytes, "bench", pcm, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        frames = static_cast<int64_t>(pcm.GetFrames());
        benchmark::DoNotOptimize(pcm.mSamples.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

// A song's path: the stream the audio callback reads, in callback-sized blocks.
void BM_DecodeLayerStream(benchmark::State& state) {
    const auto bytes = std::make_shared<const std::string>(Bytes(kDecodeFiles[state.range(0)]));
    std::vector<int16_t> block(kBlockFrames * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        platform::OggStream stream;
        std::string error;
        if (!stream.Open(bytes, "bench", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        frames = 0;
        size_t got;
        while ((got = stream.Read(block.data(), kBlockFrames)) > 0) frames += static_cast<int64_t>(got);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);  // output frames, at 44.1 kHz
}

std::map<std::string, double>& CpuMs() {
    static std::map<std::string, double> r;
    return r;
}

class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median stands for the case.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Iteration && !mMedian.count(r.run_name.str()))
                CpuMs()[r.run_name.str()] = r.GetAdjustedCPUTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                mMedian[r.run_name.str()] = true;
                CpuMs()[r.run_name.str()] = r.GetAdjustedCPUTime();
            }
        }
    }

private:
    std::map<std::string, bool> mMedian;
};

void RegisterAll() {
    benchmark::RegisterBenchmark("mix/layer_32_voices", BM_MixLayer)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("mix/plain_loop_32_voices", BM_MixPlainLoop)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("mix/layer_16_voices_1_song", BM_MixGameLoad)->Unit(benchmark::kMillisecond);
    for (int f = 0; f < 2; ++f) {
        const std::string name = kDecodeFiles[f];
        benchmark::RegisterBenchmark(("decode/plain_ov_read/" + name).c_str(), BM_DecodePlainOvRead)
            ->Arg(f)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("decode/layer_whole/" + name).c_str(), BM_DecodeLayer)
            ->Arg(f)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("decode/layer_stream/" + name).c_str(), BM_DecodeLayerStream)
            ->Arg(f)->Unit(benchmark::kMillisecond);
    }
}

double Find(const std::string& prefix) {
    for (const auto& kv : CpuMs())
        if (kv.first.rfind(prefix, 0) == 0) return kv.second;
    return 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Each mixing iteration is one second of audio, so CPU ms / 1000 is the
    // share of one core that real-time playback takes.
    std::printf("\n%-28s %14s %14s\n", "mixing 1 s of audio", "CPU ms", "share of core");
    for (const char* name : {"mix/layer_32_voices", "mix/plain_loop_32_voices", "mix/layer_16_voices_1_song"}) {
        const double ms = Find(name);
        std::printf("%-28s %14.3f %13.3f%%\n", name + 4, ms, ms / 10.0);
    }
    const double layer = Find("mix/layer_32_voices"), plain = Find("mix/plain_loop_32_voices");
    if (plain > 0) std::printf("%-28s %14s %14.2f\n", "layer / plain loop", "", layer / plain);

    std::printf("\n%-28s %12s %12s %12s %10s %10s\n", "decoding (CPU ms per file)", "ov_read", "layer whole",
                "layer stream", "whole/ov", "stream/ov");
    for (const char* file : kDecodeFiles) {
        const double base = Find(std::string("decode/plain_ov_read/") + file);
        const double whole = Find(std::string("decode/layer_whole/") + file);
        const double stream = Find(std::string("decode/layer_stream/") + file);
        std::printf("%-28s %12.3f %12.3f %12.3f %10.2f %10.2f\n", file, base, whole, stream,
                    base > 0 ? whole / base : 0.0, base > 0 ? stream / base : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
