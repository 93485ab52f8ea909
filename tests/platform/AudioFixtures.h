#pragma once
// Sound files for the audio tests, made on the spot: WAV written here, Ogg
// Vorbis tones encoded by oggenc (vorbis-tools), and the real Ogg files of
// the freedesktop sound theme (sound-theme-freedesktop).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace audio_fixtures {

inline const std::string kThemeFolder = "/usr/share/sounds/freedesktop/stereo/";

inline void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A PCM WAV file's bytes; data holds the samples exactly as stored.
inline std::string WavBytes(int rate, int channels, int bits, const std::string& data) {
    std::string out = "RIFF";
    PutLe(out, static_cast<uint32_t>(36 + data.size()), 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, static_cast<uint32_t>(channels), 2);
    PutLe(out, static_cast<uint32_t>(rate), 4);
    PutLe(out, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    PutLe(out, static_cast<uint32_t>(channels * bits / 8), 2);
    PutLe(out, static_cast<uint32_t>(bits), 2);
    out += "data";
    PutLe(out, static_cast<uint32_t>(data.size()), 4);
    return out + data;
}

// 16-bit stereo frames, every frame (left, right).
inline std::string Stereo16(size_t frames, int16_t left, int16_t right) {
    std::string data;
    for (size_t i = 0; i < frames; ++i) {
        PutLe(data, static_cast<uint16_t>(left), 2);
        PutLe(data, static_cast<uint16_t>(right), 2);
    }
    return data;
}

// A stereo sine of frequency hz at amplitude (0-1), 16-bit at rate.
inline std::string SineWav(int rate, double seconds, double hz, double amplitude) {
    const size_t frames = static_cast<size_t>(std::lround(seconds * rate));
    std::string data;
    for (size_t i = 0; i < frames; ++i) {
        const double v = amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate);
        const auto s = static_cast<int16_t>(std::lround(v));
        PutLe(data, static_cast<uint16_t>(s), 2);
        PutLe(data, static_cast<uint16_t>(s), 2);
    }
    return WavBytes(rate, 2, 16, data);
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Encodes wavPath to oggPath with oggenc; true when it worked.
inline bool EncodeOgg(const std::string& wavPath, const std::string& oggPath) {
    const std::string command = "oggenc -Q -q 6 -o '" + oggPath + "' '" + wavPath + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The granule position of the last Ogg page: the stream's length in frames,
// read straight from the file without any decoder.
inline int64_t LastGranule(const std::string& bytes) {
    const size_t at = bytes.rfind("OggS");
    if (at == std::string::npos || at + 14 > bytes.size()) return -1;
    uint64_t g = 0;
    for (int i = 7; i >= 0; --i) g = (g << 8) | static_cast<unsigned char>(bytes[at + 6 + i]);
    return static_cast<int64_t>(g);
}

// Byte offsets of every Ogg page.
inline std::vector<size_t> PageOffsets(const std::string& bytes) {
    std::vector<size_t> pages;
    for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 4))
        pages.push_back(at);
    return pages;
}

}  // namespace audio_fixtures
