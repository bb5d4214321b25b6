#pragma once
// The short tone that says a converter was found and its port opened.
#include <cstddef>
#include <cstdint>

namespace bw {

constexpr std::size_t kAlertToneSize = 2002;

// Writes the alert tone's WAVE image (8-bit PCM, 22050 samples per second, an 89 ms square
// wave) into its static buffer and returns it; every call writes the same bytes.
const std::uint8_t* BuildAlertTone();
// Builds the image and starts playing it; returns at once.
void PlayAlertTone();

}  // namespace bw
