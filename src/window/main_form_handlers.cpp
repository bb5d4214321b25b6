// The window's own handlers: the close request and the two indicators.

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

}  // namespace bw
