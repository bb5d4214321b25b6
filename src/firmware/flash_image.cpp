/*
 * Reads a firmware text into images sized for the board and copies the layout's base addresses
 * out. The reader's verdict is returned beside the image.
 */
#include "firmware/flash_image.h"

#include "firmware/firmware_check.h"
#include "firmware/flash_pages.h"

namespace bw {
namespace {
constexpr std::uint8_t kErasedByte = 0xFF;
}

FlashImageReading ReadFlashImage(CharSource& source, const BoardProfile& board) {
    FlashImageReading reading;
    FlashImage& image = reading.image;
    // Filled with 0xFF first, so bytes that no record writes read as erased flash.
    image.code.assign(static_cast<std::size_t>(board.code_image_bytes), kErasedByte);
    image.data.assign(static_cast<std::size_t>(board.data_image_bytes), kErasedByte);
    std::vector<std::uint8_t> field(kFieldBufferSize);
    const ImageBuffers buffers{.code = image.code, .data = image.data, .field = field};
    const FirmwareLayout layout = ReadFirmware(source, buffers, board);
    reading.error = layout.error;
    image.code_base = layout.code_base;
    image.data_present = layout.data_flash_present;
    // data_base is copied only when the file held data-flash records; otherwise it stays 0.
    if (image.data_present) image.data_base = layout.data_base;
    return reading;
}

}  // namespace bw
