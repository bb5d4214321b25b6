#include "window/port_choice.h"

#include <string>

#include "platform/alert_tone.h"
#include "ports/open_port.h"
#include "ports/port_search.h"
#include "window/feedback.h"
#include "window/main_form.h"

namespace bw {
namespace {

// The test opening of the port last chosen; on success the list shows it and the window's
// port is set to its device. False (after the report) when the port cannot be opened.
bool PrepareChosenPort(MainWindow& window) {
    const std::string refusal = TestOpenPort(window.PortName);
    if (!refusal.empty()) {
        ReportError(refusal);
        EnableIndicators(window, false);
        return false;
    }
    window.port_list->SetText(window.PortName);
    window.serial_port->SetDeviceName(DevicePathOf(window.PortName));
    EnableIndicators(window, true);
    return true;
}

// The entry's name becomes the port last chosen, and the window's port's device.
void ChooseEntry(MainWindow& window) {
    window.PortName = KeptPortName(window.port_list->Text());
    window.serial_port->SetDeviceName(DevicePathOf(window.PortName));
}

// Selects the converter's entry and opens its port. True when the port is open.
bool OpenConverterPort(MainWindow& window, int entry) {
    window.serial_port->SetActive(false);
    window.port_list->SetItemIndex(entry);
    ChooseEntry(window);
    if (!PrepareChosenPort(window)) return false;
    window.serial_port->SetActive(true);
    PlayAlertTone();
    return true;
}

void FillPortList(MainWindow& window, const std::vector<std::string>& ports) {
    window.port_list->ClearItems();
    for (const std::string& p : ports) window.port_list->AddItem(p);
}

}  // namespace

std::optional<ConverterFacts> SearchAndOpenPort(MainWindow& window) {
    EnableIndicators(window, false);
    window.serial_port->SetActive(false);
    const PortSearch search = SearchPort(FilterOf(window.Options));
    if (search.ports.empty()) {
        ReportError(search.failure);
        return std::nullopt;
    }
    FillPortList(window, search.ports);
    if (!search.converter) {
        ReportError(search.failure);
        return std::nullopt;
    }
    if (!OpenConverterPort(window, search.entry)) {
        ReportError("PortSuche nicht erfolgreich !");
        return std::nullopt;
    }
    return search.converter->facts;
}

void OpenPickedPort(MainWindow& window) {
    window.serial_port->SetActive(false);
    ChooseEntry(window);
    if (PrepareChosenPort(window)) window.serial_port->SetActive(true);
}

}  // namespace bw
