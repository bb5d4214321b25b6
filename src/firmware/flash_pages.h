#pragma once
// How the programming run walks the flash: pages from an image's base address while the page
// address stays below the phase's bound. The file checks use the same figures, so that a file
// is refused before the board is touched when a page would read past its image. The figures
// are the board's (core/board_profile.h).

#include <cstdint>

#include "core/board_profile.h"

namespace bw {

constexpr std::int32_t kFlashPageSize = kLcdBoard.page_bytes;
constexpr std::int32_t kCodePagesBelow = kLcdBoard.code_pages_below;
constexpr std::int32_t kDataPagesBelow = kLcdBoard.data_pages_below;
constexpr int kCodeImageUsed = kLcdBoard.code_image_bytes;
constexpr int kDataImageUsed = kLcdBoard.data_image_bytes;
// The reader collects the characters of one field here: a record's count, address, data byte
// or checksum, and never more than this.
constexpr int kFieldBufferSize = 50;

// The start of the page that holds `address`.
constexpr std::int32_t PageStart(std::int32_t address, std::int32_t page_bytes = kFlashPageSize) {
    return address & ~(page_bytes - 1);
}

// Pages sent from `base` on: page addresses base, base + page_bytes, ... below `bound`.
constexpr std::int32_t ProgrammedPages(std::int32_t base, std::int32_t bound,
                                       std::int32_t page_bytes = kFlashPageSize) {
    return base >= bound ? 0 : (bound - base + page_bytes - 1) / page_bytes;
}

}  // namespace bw
