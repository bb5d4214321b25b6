// The window's own handlers: the first tick, the close request and the two indicators.

#include "app/main_form.h"
#include "bootmode/program_device.h"
#include "ports/port_search.h"

namespace bw {

void TMainForm::Timer1Timer(TObject* /*Sender*/) {
    Timer1->SetEnabled(false);  // the automatic sequence runs once in the life of the process
    Show();
    if (SearchPort() == 1) {
        SuchenButton->SetEnabled(false);
        ProgramDevice();
    }
}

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
