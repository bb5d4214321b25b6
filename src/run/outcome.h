#pragma once
// How a programming run ended: what its owner needs to end the process, keep a record or
// fill a bench's row.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bw {

enum class RunResult { kSucceeded, kFailed, kCancelled };

// Where the run was when it ended.
enum class RunStage { kFile, kBootMode, kLink, kErase, kCodeFlash, kDataFlash, kModeRelease };

enum class RunMode { kNormal, kFast };

// The firmware file as the file stage read it: the bytes that went to the board, if any did.
struct FirmwareFacts {
    std::string path;  // absolute, as the system names it
    std::uint64_t bytes = 0;
    std::string sha256;  // of every byte as stored, lower-case hex
};

struct Outcome {
    RunResult result = RunResult::kFailed;
    RunStage stage = RunStage::kFile;
    // The texts of the messages that ended the run, in the order shown ("" for none).
    std::vector<std::string> texts;
    // A cancelled run: the line that names how ("Abgebrochen: Signal SIGINT").
    std::string cancellation;
    // The file the run read, from the one read its image came from; none when it could not be
    // opened.
    std::optional<FirmwareFacts> firmware;
    // Page frames the board confirmed with a good status.
    int pages_confirmed = 0;
    // A failure inside the serial component abandoned the run at the failing call: its owner
    // has shown the message, and the port is left as it was.
    bool abandoned = false;
    // When the outcome was settled (the first message of the ending opened; without one, as
    // the run ended), on the platform's clock.
    double settled_ms = 0;

    bool Succeeded() const { return result == RunResult::kSucceeded; }
    // The process's exit code for this ending.
    int ExitCode() const { return Succeeded() ? 0 : 1; }
};

}  // namespace bw
