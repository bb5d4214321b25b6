#include "record/run_recorder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "eventlog/sha256.h"
#include "platform/platform.h"
#include "platform/system_api.h"

namespace bw {
namespace {

// The firmware file's size and fingerprint, of its bytes as stored; none when it cannot be
// opened.
std::optional<FirmwareFacts> ReadFirmwareFacts(const std::string& path) {
    OpenedFile opened = Services().files->Open(path);
    if (!opened.source) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (int b = opened.source->Next(); b >= 0; b = opened.source->Next())
        bytes.push_back(static_cast<std::uint8_t>(b));
    return FirmwareFacts{path, bytes.size(), Sha256Hex(bytes.data(), bytes.size())};
}

}  // namespace

RunRecorder::RunRecorder(std::string log_path, RunSubject subject)
    : log_path_(std::move(log_path)),
      subject_(std::move(subject)),
      started_utc_ms_(Services().process->UtcNowMs()),
      started_clock_ms_(sys::ClockMs()) {}

RunRecord RunRecorder::Build(const Outcome& outcome) const {
    RunRecord record;
    record.started_utc_ms = started_utc_ms_;
    record.ended_utc_ms =
        started_utc_ms_ + std::llround(std::max(0.0, outcome.settled_ms - started_clock_ms_));
    record.program = subject_.program;
    record.host = Services().process->HostName();
    record.converter = subject_.converter;
    record.firmware = ReadFirmwareFacts(subject_.firmware_path);
    record.mode = subject_.mode;
    record.result = outcome.result;
    record.stage = outcome.stage;
    record.texts = outcome.texts;
    record.cancellation = outcome.cancellation;
    record.pages = outcome.pages_confirmed;
    record.label = subject_.label;
    return record;
}

bool RunRecorder::Record(const Outcome& outcome) const {
    std::unique_ptr<AppendFile> file = Services().files->OpenAppend(log_path_);
    return file && file->Append(RecordLine(Build(outcome)));
}

bool CanAppendRecords(const std::string& path) {
    return Services().files->OpenAppend(path) != nullptr;
}

std::string LogFileRefusal(const std::string& path) {
    return "brennwerk: --log " + path + ": die Datei lässt sich nicht zum Anhängen öffnen.";
}

std::string StateLogRefusal() {
    return "brennwerk: kein Ordner für das Protokoll der Läufe; bitte --log DATEI angeben.";
}

}  // namespace bw
