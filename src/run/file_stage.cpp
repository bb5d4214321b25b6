#include "run/file_stage.h"

#include <memory>
#include <vector>

#include "eventlog/sha256.h"
#include "firmware/char_source.h"
#include "firmware/firmware_error.h"
#include "platform/file_reading.h"

namespace bw {
namespace {

// The text of a failed --sha256 comparison; the file's own fingerprint lets the operator see
// which firmware is there.
std::string MismatchMessage(const std::string& sha256) {
    return "Firmware.mot ist nicht die erwartete Firmware!\nSHA-256: " + sha256;
}

// The opened file as the reader's character source (text mode is the platform's part).
class TextFileSource : public CharSource {
  public:
    explicit TextFileSource(TextFile& file) : file_(file) {}
    int Next() override { return file_.GetChar(); }

  private:
    TextFile& file_;
};

// A file far larger than any firmware for the board is refused unread, as a faulty file.
const char* OpenRefusalMessage(FileRefusal refusal) {
    if (refusal == FileRefusal::kTooLarge) return FirmwareErrorMessage(FirmwareError::kMalformed);
    return kFirmwareOpenMessage;
}

// The operator sees the error; the run ends without touching the board.
bool FailFileStage(RunContext& run, const std::string& message) {
    run.Fail(message);
    run.ended = true;
    return false;
}

}  // namespace

// The file is read once: its fingerprint, the --sha256 comparison, the record's facts and the
// image all come from these same bytes, whatever replaces the file later in the run.
bool LoadFirmwareFile(RunContext& run) {
    run.outcome.stage = RunStage::kFile;
    FileRefusal refusal = FileRefusal::kCannotOpen;
    // Closed as the stage ends, after its message.
    std::unique_ptr<ByteSource> file = OpenForReading(run.firmware_path, &refusal);
    if (file == nullptr) return FailFileStage(run, OpenRefusalMessage(refusal));
    const std::vector<std::uint8_t> bytes = ReadAll(*file);

    const std::string sha256 = Sha256Hex(bytes.data(), bytes.size());
    run.outcome.firmware = FirmwareFacts{run.firmware_path, bytes.size(), sha256};
    if (run.expected_sha256 && *run.expected_sha256 != sha256)
        return FailFileStage(run, MismatchMessage(sha256));

    const std::unique_ptr<TextFile> text = TextModeOf(bytes);
    TextFileSource source(*text);
    FlashImageReading reading = ReadFlashImage(source, run.board);
    if (reading.error != FirmwareError::kNone)
        return FailFileStage(run, FirmwareErrorMessage(reading.error));
    run.image = std::move(reading.image);
    return true;
}

}  // namespace bw
