// The window's own handlers: the close request, the two indicators and the port's failures
// outside a run; and the inert defaults of the handlers the program supplies.

#include <string>

#include "run/run_port_errors.h"
#include "window/feedback.h"
#include "window/main_form.h"

namespace bw {

void TMainForm::FormCloseQuery(TObject* /*Sender*/, bool& /*CanClose*/) {
    ComPort->SetActive(false);  // the close is never refused
}

void TMainForm::ResetComSignalSignal(TObject* /*Sender*/) {
    ResetPanel->SetColor(ResetComSignal->SignalValue() ? ResetComSignal->ColorOn
                                                       : ResetComSignal->ColorOff);
}

void TMainForm::ModeComSignalSignal(TObject* /*Sender*/) {
    ModePanel->SetColor(ModeComSignal->SignalValue() ? ModeComSignal->ColorOn
                                                     : ModeComSignal->ColorOff);
}

void TMainForm::ComPortError(TComPort* /*Port*/, EComError& /*E*/, TComAction& Action) {
    ReportError(PortErrorText(PortNameBuffer));
    Action = TComAction::caAbort;
}

void TMainForm::ComPortLineError(TObject* /*Sender*/, TLineErrors /*LineErrors*/) {
    ReportError(PortLineErrorText(PortNameBuffer));
    ComPort->SetActive(false);
}

void TMainForm::Timer1Timer(TObject* /*Sender*/) {
    Timer1->SetEnabled(false);
}

void TMainForm::SuchenButtonClick(TObject* /*Sender*/) {}

void TMainForm::ComboBoxChange(TObject* /*Sender*/) {}

}  // namespace bw
