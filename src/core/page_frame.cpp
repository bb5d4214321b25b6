/*
 * Fills a page-program frame with the command byte, the page address's middle byte and a zero
 * byte, followed by page_bytes image bytes; 0xFF stands in wherever the index falls outside the
 * image.
 */
#include "core/page_frame.h"

#include "core/boot_commands.h"

namespace bw {
namespace {
constexpr std::uint8_t kErasedByte = 0xFF;
}

void BuildPageFrame(std::uint8_t* frame, std::int32_t page_address, const std::uint8_t* image,
                    int image_used, std::int32_t image_index, int page_bytes) {
    frame[0] = boot::kPageProgram;
    frame[1] = static_cast<std::uint8_t>((page_address >> 8) & 0xFF);
    frame[2] = 0x00;  // bits 16 to 23: the flash lies below 64 KiB
    for (int i = 0; i < page_bytes; ++i) {
        // Widened to 64 bits so that image_index plus i cannot overflow, and a negative index
        // reads as erased.
        const std::int64_t index = static_cast<std::int64_t>(image_index) + i;
        frame[3 + i] = (index >= 0 && index < image_used) ? image[index] : kErasedByte;
    }
}

}  // namespace bw
