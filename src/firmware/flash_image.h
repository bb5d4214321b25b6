#pragma once
// A firmware file as the board is programmed from it: the code-flash and the data-flash image
// with the addresses their first bytes belong to.

#include <cstdint>
#include <vector>

#include "core/board_profile.h"
#include "firmware/char_source.h"
#include "firmware/firmware_error.h"

namespace bw {

struct FlashImage {
    std::vector<std::uint8_t> code;  // the board's code_image_bytes, 0xFF where no record wrote
    std::vector<std::uint8_t> data;  // the board's data_image_bytes, likewise
    std::int32_t code_base = 0;      // the address of code[0]
    std::int32_t data_base = 0;      // the address of data[0], when data_present
    bool data_present = false;       // the file held data-flash records
};

struct FlashImageReading {
    FlashImage image;
    FirmwareError error = FirmwareError::kNone;
};

// Reads and judges a whole firmware text for `board`.
FlashImageReading ReadFlashImage(CharSource& source, const BoardProfile& board);

}  // namespace bw
