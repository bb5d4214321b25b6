#pragma once
// The real program's event log, for bringing the tool up on real hardware and for the rig
// that runs it against the kernel's own converter driver: when the environment variable
// BRENNWERK_EVENT_LOG names a file, everything the program shows, opens and sends goes there
// as JSON lines in the simulator's format, "t" in milliseconds since the program's start.
// Its first line, {"t":0,"ev":"trace","monotonic_ms":...}, gives that start on the system's
// monotonic clock (CLOCK_MONOTONIC; on Windows the performance counter, which under Wine does
// not share Linux's origin), so that the log can be laid beside other processes' logs.
// Without the variable nothing is attached and the program runs exactly as it would.

#include <memory>
#include <string>

#include "platform/clock.h"

namespace bw {

class ProgramTrace {
  public:
    static constexpr const char* kVariable = "BRENNWERK_EVENT_LOG";

    // The trace the environment asks for, attached to the platform's observers; nothing when
    // the variable is unset or empty. A file that cannot be written is reported on standard
    // error and leaves the program untraced.
    static std::unique_ptr<ProgramTrace> FromEnvironment(const Clock& clock);
    // The same for a given file (tests).
    static std::unique_ptr<ProgramTrace> ToFile(const Clock& clock, const std::string& path);

    virtual ~ProgramTrace() = default;
    // The program's entry returned with `code`: logs the exit if the program did not end
    // itself (its window was closed).
    virtual void Returned(int code) = 0;
    // The program took a stop request (SIGTERM) itself: the trace writes the state the program
    // was in, as its own stop does, and nothing after it (no exit, no closing of the port).
    virtual void Stopped() = 0;
};

}  // namespace bw
