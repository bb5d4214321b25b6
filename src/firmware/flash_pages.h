#pragma once
// How the programming run walks the flash: 256-byte pages from an image's base address while
// the page address stays below the phase's bound. The file checks use the same figures, so
// that a file is refused before the board is touched when a page would read past its image.

#include <cstdint>

namespace bw {

constexpr std::int32_t kFlashPageSize = 256;
constexpr std::int32_t kCodePagesBelow = 0xFFFF;  // code flash: pages while below 0xFFFF
constexpr std::int32_t kDataPagesBelow = 0x2BFF;  // data flash: pages while below 0x2BFF

// The start of the page that holds `address`.
constexpr std::int32_t PageStart(std::int32_t address) {
    return address & ~(kFlashPageSize - 1);
}

// Pages sent from `base` on: page addresses base, base + 256, ... below `bound`.
constexpr std::int32_t ProgrammedPages(std::int32_t base, std::int32_t bound) {
    return base >= bound ? 0 : (bound - base + kFlashPageSize - 1) / kFlashPageSize;
}

}  // namespace bw
