/*
 * Defines the run's global buffers and anchoring values. The stage functions allocate them, and
 * ResetRunBuffers returns everything to its state at process start.
 */
#include "firmware/run_buffers.h"

#include <algorithm>

namespace bw {

std::unique_ptr<std::uint8_t[]> CommandBuffer;
std::unique_ptr<std::uint8_t[]> CodeImage;
std::unique_ptr<std::uint8_t[]> DataImage;
std::unique_ptr<std::uint8_t[]> PageFrame;
std::unique_ptr<char[]> FirmwarePath;

std::int32_t CodeBaseAddress = 0;
std::int32_t DataBaseAddress = 0;
bool DataFlashPresent = false;

namespace {

constexpr std::uint8_t kErasedByte = 0xFF;

}  // namespace

void ObtainFileStageBuffers() {
    CommandBuffer = std::make_unique<std::uint8_t[]>(kCommandBufferSize);
    CodeImage = std::make_unique<std::uint8_t[]>(kCodeImageSize);
    // Only the used part is set to 0xFF; the bytes past kCodeImageUsed stay zero, since
    // make_unique value-initialises the array.
    std::fill_n(CodeImage.get(), kCodeImageUsed, kErasedByte);
    DataImage = std::make_unique<std::uint8_t[]>(kDataImageSize);
    std::fill_n(DataImage.get(), kDataImageUsed, kErasedByte);
    FirmwarePath = std::make_unique<char[]>(kFirmwarePathSize);
}

void ObtainPageFrame() {
    PageFrame = std::make_unique<std::uint8_t[]>(kPageFrameSize);
}

void ResetRunBuffers() {
    CommandBuffer.reset();
    CodeImage.reset();
    DataImage.reset();
    PageFrame.reset();
    FirmwarePath.reset();
    // Clearing the anchoring too means a later run starts with code base 0 and no data flash.
    CodeBaseAddress = 0;
    DataBaseAddress = 0;
    DataFlashPresent = false;
}

}  // namespace bw
