#pragma once
// Playback of a WAVE image through ALSA's library, loaded at run time (no ALSA headers: the
// few functions used are declared here by hand). Private to the Linux backend and its tests.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace bw {

struct WaveImage {
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bits = 0;  // 8 (unsigned) or 16 (signed, little-endian)
    const std::uint8_t* samples = nullptr;
    std::size_t sample_bytes = 0;
};

// The PCM format and samples of a RIFF/WAVE image; nothing if it is not one we can play.
std::optional<WaveImage> ParseWave(const std::uint8_t* image, std::size_t size);

enum class PlayResult { Played, NoLibrary, NoDevice, BadImage, Failed };

// Plays the image on ALSA's default device and returns when it has been played; with no
// library or no device it returns at once.
PlayResult PlayWaveWithAlsa(const std::uint8_t* image, std::size_t size);

}  // namespace bw
