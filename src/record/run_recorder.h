#pragma once
// Keeps the record of one programming run: started when the run starts, written whole the
// moment its outcome is settled.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/os_services.h"
#include "record/run_record.h"
#include "run/outcome.h"

namespace bw {

// What the run's owner knows of the run before it starts.
struct RunSubject {
    std::string program;  // the version as the caption shows it
    ConverterFacts converter;
    RunMode mode = RunMode::kNormal;
    std::optional<std::string> label;  // --label TEXT
};

class RunRecorder {
  public:
    // Notes the start (now) of a run whose records go to `log_path`.
    RunRecorder(std::string log_path, RunSubject subject);

    // Builds the run's record from its outcome and appends it to the log, flushed to the disk;
    // false when that failed (the run is then not traceable).
    bool Record(const Outcome& outcome) const;

  private:
    RunRecord Build(const Outcome& outcome) const;

    std::string log_path_;
    RunSubject subject_;
    std::int64_t started_utc_ms_;
    double started_clock_ms_;
};

// kNone when `path` can be opened for appending (created when missing), else why not.
WriteRefusal CanAppendRecords(const std::string& path);
// The one line that refuses a --log FILE that cannot be opened for appending, with the reason.
std::string LogFileRefusal(const std::string& path, WriteRefusal why);
// The one line that refuses a bench without --log when the user's state folder cannot be
// used: it names the folder and the reason.
std::string StateLogRefusal(const StateLog& state);

}  // namespace bw
