// The file stage of the programming run: reads "Firmware.mot" from the program's directory into
// the code-flash and data-flash images. Any failure is reported and ends the process before the
// board is touched.

#include "firmware/firmware_stage.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "firmware/char_source.h"
#include "firmware/firmware_check.h"
#include "firmware/firmware_error.h"
#include "firmware/run_buffers.h"
#include "platform/system_api.h"
#include "window/feedback.h"
#include "window/main_form.h"
#include "window/program_state.h"

namespace bw {

namespace {

constexpr const char* kFirmwareFileName = "Firmware.mot";

// The opened file as the reader's character source (text mode is the platform's part).
class TextFileSource : public CharSource {
  public:
    explicit TextFileSource(sys::TextFile& file) : file_(file) {}
    int Next() override { return file_.GetChar(); }

  private:
    sys::TextFile& file_;
};

// False when the path does not fit into FirmwarePath; such a file cannot be opened.
bool FormatFirmwarePath() {
    const int length =
        std::snprintf(FirmwarePath.get(), kFirmwarePathSize, "%s%c%s", ProgramDirectory.c_str(),
                      sys::PathSeparator(), kFirmwareFileName);
    return length >= 0 && length < kFirmwarePathSize;
}

// The operator sees the error first; then the file and the port are closed and the process ends.
[[noreturn]] void FailFileStage(const char* message, std::unique_ptr<sys::TextFile> file) {
    ReportError(message);
    file.reset();
    if (MainForm != nullptr) MainForm->ComPort->SetActive(false);
    sys::ExitProcess(0);
}

// A file far larger than any firmware for the board is refused unread, as a faulty file.
const char* OpenRefusalMessage(FileRefusal refusal) {
    if (refusal == FileRefusal::kTooLarge) return FirmwareErrorMessage(FirmwareError::kMalformed);
    return kFirmwareOpenMessage;
}

}  // namespace

void LoadFirmwareFile() {
    ObtainFileStageBuffers();
    std::unique_ptr<sys::TextFile> file;
    FileRefusal refusal = FileRefusal::kCannotOpen;
    if (FormatFirmwarePath()) file = sys::OpenTextFile(FirmwarePath.get(), &refusal);
    if (file == nullptr) FailFileStage(OpenRefusalMessage(refusal), nullptr);

    const ImageBuffers buffers{
        .code = {CodeImage.get(), static_cast<std::size_t>(kCodeImageUsed)},
        .data = {DataImage.get(), static_cast<std::size_t>(kDataImageUsed)},
        .field = {CommandBuffer.get(), static_cast<std::size_t>(kCommandBufferSize)},
    };
    TextFileSource source(*file);
    const FirmwareLayout layout = ReadFirmware(source, buffers);
    if (layout.error != FirmwareError::kNone) {
        FailFileStage(FirmwareErrorMessage(layout.error), std::move(file));
    }

    file.reset();
    FirmwarePath.reset();
    CodeBaseAddress = layout.code_base;
    DataFlashPresent = layout.data_flash_present;
    if (DataFlashPresent) DataBaseAddress = layout.data_base;
}

}  // namespace bw
