#include "sim/sim_dialogs.h"

#include <algorithm>

#include "platform/application.h"

namespace bw::sim {
namespace {

// The dialog's message loop; operator input stays out, as the application takes none while
// a modal dialog is open.
void PumpMessages() {
    if (Application) Application->ProcessMessages();
}

}  // namespace

void OperatorDialogs::ShowMessage(DialogKind, const std::string&, const std::string&) {
    Clock& clock = timeline_.clock();
    double answered = clock.Now() + dialog_ms_;
    PumpMessages();
    while (clock.Now() < answered) {
        timeline_.RunUntil(std::min(timeline_.NextDue(), answered));
        PumpMessages();
    }
}

}  // namespace bw::sim
