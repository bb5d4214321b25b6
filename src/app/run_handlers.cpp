// The two handlers that start a programming run: the first tick of the timer and the
// "suchen" button. Each searches the port and, once it is open, programs the board.

#include "bootmode/program_device.h"
#include "ports/port_search.h"
#include "window/main_form.h"

namespace bw {

void TMainForm::Timer1Timer(TObject* /*Sender*/) {
    Timer1->SetEnabled(false);  // the automatic sequence runs once in the life of the process
    Show();
    if (SearchPort() == 1) {
        SuchenButton->SetEnabled(false);
        ProgramDevice();
    }
}

void TMainForm::SuchenButtonClick(TObject* /*Sender*/) {
    if (SearchPort() == 1) {
        SuchenButton->SetEnabled(false);
        ProgramDevice();
    }
}

}  // namespace bw
