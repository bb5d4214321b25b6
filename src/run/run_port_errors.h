#pragma once
// While a run has its port, the port's own failures are the run's to report: a failed call
// shows "ComPortError" and abandons the run at that call; a line error shows
// "ComPortLineError" and closes the port, so the run's next call fails. The handlers the port
// had before are back when the run is over.

#include "run/run_context.h"

namespace bw {

// What a failure of the port `port_name` says, wherever it happens (the window's port, a run's,
// a bench's): "ComPortError:  COM5 !" (two blanks), and for a line error "OnPortLineError:
// COM5 !".
std::string PortErrorText(const std::string& port_name);
std::string PortLineErrorText(const std::string& port_name);

class RunPortErrors {
  public:
    explicit RunPortErrors(RunContext& run);
    ~RunPortErrors();
    RunPortErrors(const RunPortErrors&) = delete;
    RunPortErrors& operator=(const RunPortErrors&) = delete;

  private:
    void Report(const std::string& text);

    RunContext& run_;
    PortErrorEvent saved_error_;
    LineErrorEvent saved_line_error_;
};

}  // namespace bw
