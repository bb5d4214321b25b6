#pragma once
// The verdict on a firmware file once it has been read: the programming run must be able to
// send both images page by page without reading past an image and without leaving out a byte
// the file holds.

#include "firmware/char_source.h"
#include "firmware/firmware_error.h"
#include "firmware/srec_reader.h"

namespace bw {

// kNone when the layout can be programmed as read; the reader's own error when it had one;
// kMalformed for a file without code flash, a page range longer than its image, or a byte
// past the last page that the run sends.
FirmwareError CheckFirmwareLayout(const FirmwareLayout& layout, const ImageBuffers& buffers,
                                  const BoardProfile& board = kLcdBoard);

// Reads the file and judges it; the layout's error is the verdict.
FirmwareLayout ReadFirmware(CharSource& source, const ImageBuffers& buffers,
                            const BoardProfile& board = kLcdBoard);

}  // namespace bw
