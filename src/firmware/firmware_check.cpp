#include "firmware/firmware_check.h"

#include <cstddef>

#include "firmware/flash_pages.h"

namespace bw {

namespace {

// Every page the run sends lies within the image, and every byte the file put into the image
// lies within a page the run sends.
bool PagesCoverImage(std::int32_t base, std::int32_t end, std::int32_t bound,
                     std::size_t image_size, std::int32_t page_size) {
    const std::int64_t page_bytes =
        static_cast<std::int64_t>(ProgrammedPages(base, bound, page_size)) * page_size;
    return page_bytes <= static_cast<std::int64_t>(image_size) && end <= page_bytes;
}

}  // namespace

FirmwareError CheckFirmwareLayout(const FirmwareLayout& layout, const ImageBuffers& buffers,
                                  const BoardProfile& board) {
    if (layout.error != FirmwareError::kNone) return layout.error;
    // The code-flash phase always runs and starts at the code image's base.
    if (!layout.code_base_set) return FirmwareError::kMalformed;
    if (!PagesCoverImage(layout.code_base, layout.code_end, board.code_pages_below,
                         buffers.code.size(), board.page_bytes)) {
        return FirmwareError::kMalformed;
    }
    if (layout.data_flash_present &&
        !PagesCoverImage(layout.data_base, layout.data_end, board.data_pages_below,
                         buffers.data.size(), board.page_bytes)) {
        return FirmwareError::kMalformed;
    }
    return FirmwareError::kNone;
}

FirmwareLayout ReadFirmware(CharSource& source, const ImageBuffers& buffers,
                            const BoardProfile& board) {
    FirmwareLayout layout = SrecReader(buffers, board).Run(source);
    layout.error = CheckFirmwareLayout(layout, buffers, board);
    return layout;
}

}  // namespace bw
