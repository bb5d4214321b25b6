#pragma once
// The page-program frame: 0x41, bits 8 to 15 of the page address, 0x00, then 256 image bytes.

#include <cstdint>

#include "core/board_profile.h"

namespace bw {

constexpr int kPageBytes = kLcdBoard.page_bytes;
constexpr int kPageFrameLength = kLcdBoard.PageFrameLength();  // the frame's bytes on the line

// Builds the frame of a page of `page_bytes` in `frame` (at least 3 + page_bytes bytes) from the
// `image_used` bytes of `image`, starting at `image_index`. A byte outside the image reads as
// erased flash (0xFF), so a page never reads beyond its image.
void BuildPageFrame(std::uint8_t* frame, std::int32_t page_address, const std::uint8_t* image,
                    int image_used, std::int32_t image_index, int page_bytes = kPageBytes);

}  // namespace bw
