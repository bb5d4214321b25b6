#pragma once
// The record of one programming run, as a bench keeps it: when, where, which firmware, how it
// ended. One JSON object a line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os_services.h"
#include "run/outcome.h"

namespace bw {

struct RunRecord {
    std::int64_t started_utc_ms = 0;
    std::int64_t ended_utc_ms = 0;
    std::string program;  // the version as the caption shows it
    std::string host;
    ConverterFacts converter;
    std::optional<FirmwareFacts> firmware;  // none when the file could not be opened
    RunMode mode = RunMode::kNormal;
    RunResult result = RunResult::kFailed;
    RunStage stage = RunStage::kFile;
    std::vector<std::string> texts;  // the messages that ended the run
    std::string cancellation;        // a cancelled run: the line that names how
    int pages = 0;
    std::optional<std::string> label;  // the board's own identity, as given with --label
};

// The record as one line of JSON, with its line break.
std::string RecordLine(const RunRecord& record);
// The texts of a run's ending as its record's message holds them: joined by a line break.
std::string JoinedTexts(const std::vector<std::string>& texts);
// "2026-01-01T00:00:00.000Z" for milliseconds since 1970-01-01T00:00:00Z.
std::string IsoUtc(std::int64_t utc_ms);

}  // namespace bw
