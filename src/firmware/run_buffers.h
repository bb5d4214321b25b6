#pragma once
// The programming run's buffers and the flash images' anchoring. The file stage obtains
// CommandBuffer, CodeImage and DataImage; the window preparation obtains PageFrame. They live
// until the process ends.

#include <cstdint>
#include <memory>

namespace bw {

constexpr int kCommandBufferSize = 50;
constexpr int kCodeImageUsed = 33000;
constexpr int kCodeImageSize = 33010;
constexpr int kDataImageUsed = 2100;
constexpr int kDataImageSize = 2110;
constexpr int kPageFrameSize = 265;
constexpr int kFirmwarePathSize = 300;

extern std::unique_ptr<std::uint8_t[]> CommandBuffer;
extern std::unique_ptr<std::uint8_t[]> CodeImage;
extern std::unique_ptr<std::uint8_t[]> DataImage;
extern std::unique_ptr<std::uint8_t[]> PageFrame;
// The firmware file's full path; held only while the file stage runs.
extern std::unique_ptr<char[]> FirmwarePath;

extern std::int32_t CodeBaseAddress;
extern std::int32_t DataBaseAddress;
extern bool DataFlashPresent;

// Reads "Firmware.mot" from ProgramDirectory into the images. Returns only on success; any
// failure is reported and ends the process.
void LoadFirmwareFile();

// Back to the state at process start (buffers released, anchoring cleared).
void ResetRunBuffers();

}  // namespace bw
