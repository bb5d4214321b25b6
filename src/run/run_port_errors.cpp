/*
 * Swaps in the run's port error handlers for the guard's lifetime and moves the previous ones back
 * on destruction. Both handlers record their text as shown, so an ending settled later carries it.
 */
#include "run/run_port_errors.h"

#include <utility>

namespace bw {

std::string PortErrorText(const std::string& port_name) {
    return "ComPortError:  " + port_name + " !";
}

std::string PortLineErrorText(const std::string& port_name) {
    return "ComPortLineError:  " + port_name + " !";
}

RunPortErrors::RunPortErrors(RunContext& run)
    : run_(run),
      saved_error_(std::move(run.port.OnError)),
      saved_line_error_(std::move(run.port.OnLineError)) {
    run.port.OnError = [this](SerialPort*, SerialPortError&, PortErrorAction& action) {
        Report(PortErrorText(run_.port_name));
        // caAbort abandons the run at the failing call.
        action = PortErrorAction::caAbort;
    };
    run.port.OnLineError = [this](EventSource*, LineFaults) {
        Report(PortLineErrorText(run_.port_name));
        // Closing the port makes the run's next call fail instead of going on over a faulty line.
        run_.port.SetActive(false);
    };
}

RunPortErrors::~RunPortErrors() {
    run_.port.OnError = std::move(saved_error_);
    run_.port.OnLineError = std::move(saved_line_error_);
}

void RunPortErrors::Report(const std::string& text) {
    run_.Shown(text);
    run_.view.Beep();
    run_.view.ShowError(text);
}

}  // namespace bw
