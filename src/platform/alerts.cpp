#include "alerts.h"

#include <cstddef>
#include <cstring>

#include "observer.h"
#include "platform.h"

namespace bw {
namespace {

constexpr std::size_t kRiffHeader = 8;

// The length of a WAVE image in memory, from its RIFF header; 0 if it is none.
std::size_t WaveImageSize(const std::uint8_t* image) {
    if (std::memcmp(image, "RIFF", 4) != 0) return 0;
    std::uint32_t chunk =
        image[4] | image[5] << 8 | image[6] << 16 | static_cast<std::uint32_t>(image[7]) << 24;
    return kRiffHeader + chunk;
}

}  // namespace

bool PlayWave(const std::uint8_t* image) {
    if (!image) return false;
    const std::size_t size = WaveImageSize(image);
    if (size == 0) return false;
    Observers::Notify([&](EventObserver& o) { o.OnTone(image, size); });
    if (Sound* s = Services().sound) s->PlayAsync(image, size);
    return true;
}

void RingBell() {
    Observers::Notify([](EventObserver& o) { o.OnBeep(); });
    if (Sound* s = Services().sound) s->Beep();
}

}  // namespace bw
