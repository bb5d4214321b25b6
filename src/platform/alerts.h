#pragma once
// The sounds the program makes, through the installed sound service; the attached observers
// hear them too.

#include <cstdint>

namespace bw {

// Starts playing a WAVE image held in memory and returns at once; the image must stay valid
// while it plays. False (and nothing played) when `image` is no RIFF image.
bool PlayWave(const std::uint8_t* image);
// The desktop's bell; returns at once.
void RingBell();

}  // namespace bw
