#pragma once
// The programming run's buffers and the flash images' anchoring, owned here for the whole run:
// the file stage obtains CommandBuffer, CodeImage and DataImage (and FirmwarePath while it
// reads), the window preparation obtains PageFrame. They live until the process ends.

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

// The file stage's buffers: CommandBuffer, FirmwarePath, and both images filled with the
// erased byte 0xFF.
void ObtainFileStageBuffers();
void ObtainPageFrame();

// Back to the state at process start (buffers released, anchoring cleared).
void ResetRunBuffers();

}  // namespace bw
