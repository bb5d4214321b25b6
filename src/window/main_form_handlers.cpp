// The window's own handlers: the close request, the two indicators and the port's failures
// outside a run; and the inert defaults of the handlers the program supplies.

#include <string>

#include "run/run_port_errors.h"
#include "window/feedback.h"
#include "window/main_form.h"

namespace bw {

void MainWindow::OnCloseRequest(EventSource* /*Sender*/, bool& /*CanClose*/) {
    serial_port->SetActive(false);  // the close is never refused
}

void MainWindow::OnResetEcho(EventSource* /*Sender*/) {
    reset_lamp->SetColor(reset_echo->SignalValue() ? reset_echo->ColorOn : reset_echo->ColorOff);
}

void MainWindow::OnModeEcho(EventSource* /*Sender*/) {
    mode_lamp->SetColor(mode_echo->SignalValue() ? mode_echo->ColorOn : mode_echo->ColorOff);
}

void MainWindow::OnPortError(SerialPort* /*Port*/, SerialPortError& /*E*/,
                             PortErrorAction& Action) {
    ReportError(PortErrorText(PortName));
    Action = PortErrorAction::caAbort;
}

void MainWindow::OnPortLineError(EventSource* /*Sender*/, LineFaults /*LineErrors*/) {
    ReportError(PortLineErrorText(PortName));
    serial_port->SetActive(false);
}

void MainWindow::OnStartTick(EventSource* /*Sender*/) {
    start_tick->SetEnabled(false);
}

void MainWindow::OnSearchClick(EventSource* /*Sender*/) {}

void MainWindow::OnPortChosen(EventSource* /*Sender*/) {}

}  // namespace bw
