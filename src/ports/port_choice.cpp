// The operator's own choice of a port, and the handlers of the serial component's failures.

#include "ports/port_names.h"
#include "ports/port_search.h"
#include "window/feedback.h"
#include "window/main_form.h"

namespace bw {

void TMainForm::ComboBoxChange(TObject* /*Sender*/) {
    ComPort->SetActive(false);
    StorePortName(ComboBox->Text());
    ComPort->SetDeviceName(DevicePathOfStoredName());
    if (OpenPort(PortNameBuffer) == 1) ComPort->SetActive(true);
}

void TMainForm::ComPortError(TComPort* /*Port*/, EComError& /*E*/, TComAction& Action) {
    ReportError("ComPortError:  " + std::string(PortNameBuffer) + " !");
    Action = TComAction::caAbort;
}

void TMainForm::ComPortLineError(TObject* /*Sender*/, TLineErrors /*LineErrors*/) {
    ReportError("ComPortLineError:  " + std::string(PortNameBuffer) + " !");
    ComPort->SetActive(false);
}

}  // namespace bw
