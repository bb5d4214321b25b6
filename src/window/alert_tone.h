#pragma once
#include <cstddef>
#include <cstdint>

namespace bw {

constexpr std::size_t kAlertToneSize = 2002;

// Writes the alert tone's WAVE image (8-bit PCM, 22050 samples per second, an 89 ms square
// wave) into its static buffer and returns it; every call writes the same bytes.
const std::uint8_t* BuildAlertTone();

}  // namespace bw
