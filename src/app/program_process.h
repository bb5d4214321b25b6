#pragma once
// What both process entries (main.cpp on Linux, win32_main.cpp on Windows) do around the
// backends of their system: the real clock first, with the trace that BRENNWERK_EVENT_LOG asks
// for timed from it; then, once the entry has added its backends, the platform installed and
// the program run.

#include <functional>
#include <memory>

#include "app/program_window.h"
#include "options/program_options.h"
#include "platform/platform.h"
#include "trace/program_trace.h"

namespace bw {

class ProgramProcess {
  public:
    ProgramProcess();  // the real clock and its timeline; the trace, when asked for
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Installs the backends and runs the program; returns the process's exit code, which
    // `ending` (when given) makes of the program's own.
    int Run(ProgramOptions options, const std::function<int(int)>& ending = {});
    // A stop request (SIGTERM) the program took itself: the trace, when there is one, records
    // the program's state as its own stop would, and nothing after it.
    void TraceStopped();

    PlatformBackends backends;
    // Set by the terminal face: its console and keyboard.
    TerminalParts terminal;

  private:
    std::unique_ptr<ProgramTrace> trace_;
};

}  // namespace bw
