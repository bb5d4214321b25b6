#pragma once
// How a traced program is stopped from outside (the rig at its scenario's "until"): the log
// gets one more line, {"t":...,"ev":"stopped","state":"running|idle|stalled"}, and the
// program ends at once, as a killed process would.
//   Linux:   SIGTERM. (The terminal face, `brennwerk --text`, takes SIGTERM itself: it closes
//            the port and ends with 143, which its trace writes as the exit instead.)
//   Windows: a file named like the log plus ".stop" appears (a Wine process takes no Unix
//            signal in any way a program can answer, and the rig has no Windows process of
//            its own to send a window message from).

#include <memory>
#include <string>

#include "platform/clock.h"

namespace bw {

// Watches while it lives.
class StopRequestWatch {
  public:
    virtual ~StopRequestWatch() = default;
};

std::unique_ptr<StopRequestWatch> WatchForStopRequest(const Clock& clock,
                                                      const std::string& log_path);

// The "stopped" line for `state` at `t`, as written into the log.
int FormatStoppedLine(char* line, std::size_t size, double t, const char* state);

}  // namespace bw
