#pragma once
// Pictures and sounds for the board's tests: a memory image filled with a
// repeating list of pixels, a silent WAV.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/MemoryImage.h"
#include "platform/SoundManager.h"

namespace board_test {

inline std::unique_ptr<Sexy::MemoryImage> Picture(int w, int h, const std::vector<uint32_t>& pixels) {
    auto image = std::make_unique<Sexy::MemoryImage>(w, h);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < w * h; ++i)
        bits[i] = pixels[static_cast<size_t>(i) % pixels.size()];
    return image;
}

// A few frames of 16-bit mono silence, as a WAV file's bytes: a sound the
// tests can load and count plays of.
inline std::string SilentWav() {
    auto le = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const std::string data(64, '\0');
    std::string out = "RIFF";
    le(out, static_cast<uint32_t>(36 + data.size()), 4);
    out += "WAVEfmt ";
    le(out, 16, 4);
    le(out, 1, 2);
    le(out, 1, 2);
    le(out, 44100, 4);
    le(out, 44100 * 2, 4);
    le(out, 2, 2);
    le(out, 16, 2);
    out += "data";
    le(out, static_cast<uint32_t>(data.size()), 4);
    return out + data;
}

// The sounds the manager played, by file name without folder or ".wav": the
// resource names the test worlds give their silent WAVs.
inline std::vector<std::string> PlayedSoundNames(const Sexy::SoundManager& sounds) {
    std::vector<std::string> names;
    for (const Sexy::SoundManager::PlayLogEntry& entry : sounds.GetPlayLog()) {
        std::string name = entry.mName;
        const size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        if (name.size() > 4)
            name.resize(name.size() - 4);  // ".wav"
        names.push_back(name);
    }
    return names;
}

}  // namespace board_test
