#include "run/file_stage.h"

#include <memory>

#include "firmware/char_source.h"
#include "firmware/firmware_error.h"
#include "platform/system_api.h"

namespace bw {
namespace {

// The longest path the file stage takes (a longer one cannot be opened).
constexpr std::size_t kFirmwarePathLimit = 299;

// The opened file as the reader's character source (text mode is the platform's part).
class TextFileSource : public CharSource {
  public:
    explicit TextFileSource(sys::TextFile& file) : file_(file) {}
    int Next() override { return file_.GetChar(); }

  private:
    sys::TextFile& file_;
};

// A file far larger than any firmware for the board is refused unread, as a faulty file.
const char* OpenRefusalMessage(FileRefusal refusal) {
    if (refusal == FileRefusal::kTooLarge) return FirmwareErrorMessage(FirmwareError::kMalformed);
    return kFirmwareOpenMessage;
}

// The operator sees the error; the run ends without touching the board.
bool FailFileStage(RunContext& run, const char* message) {
    run.Fail(message);
    run.ended = true;
    return false;
}

}  // namespace

bool LoadFirmwareFile(RunContext& run) {
    run.outcome.stage = RunStage::kFile;
    FileRefusal refusal = FileRefusal::kCannotOpen;
    std::unique_ptr<sys::TextFile> file;
    if (run.firmware_path.size() <= kFirmwarePathLimit)
        file = sys::OpenTextFile(run.firmware_path, &refusal);
    if (file == nullptr) return FailFileStage(run, OpenRefusalMessage(refusal));

    TextFileSource source(*file);
    FlashImageReading reading = ReadFlashImage(source, run.board);
    if (reading.error != FirmwareError::kNone)
        return FailFileStage(run, FirmwareErrorMessage(reading.error));
    run.image = std::move(reading.image);
    return true;
}

}  // namespace bw
