#include "ports/port_search.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/system_api.h"
#include "ports/converter_choice.h"
#include "ports/converter_key.h"
#include "ports/converter_name.h"
#include "ports/converter_scan.h"
#include "ports/port_names.h"
#include "window/feedback.h"

namespace bw {

namespace {

int FindComboEntry(const ComboBox& combo, const std::string& port_name) {
    for (int i = 0; i < combo.ItemCount(); ++i) {
        if (sys::CompareStringA(sys::LOCALE_USER_DEFAULT, 0, combo.Item(i).c_str(), -1,
                                port_name.c_str(), -1) == sys::CSTR_EQUAL) {
            return i;
        }
    }
    return -1;
}

// Selects the converter's entry and opens its port. True when the port is open.
bool OpenConverterPort(MainWindow& form, int entry) {
    form.serial_port->SetActive(false);
    form.port_list->SetItemIndex(entry);
    StorePortName(form, form.port_list->Text());
    form.serial_port->SetDeviceName(DevicePathOfStoredName(form));
    if (OpenPort(form, form.PortNameBuffer) != 1) return false;
    form.serial_port->SetActive(true);
    PlayAlertTone();
    return true;
}

// The port map's names as the list's entries; false (after the report) when there are none.
bool FillPortList(MainWindow& form) {
    std::vector<std::string> ports;
    form.serial_port->EnumComDevicesFromRegistry(ports);
    if (ports.empty()) {
        ReportError("Keinen ComPort auf dem PC gefunden!");
        return false;
    }
    form.port_list->ClearItems();
    for (const std::string& p : ports) form.port_list->AddItem(p);
    return true;
}

}  // namespace

std::optional<std::string> ConverterPortNameOf(const std::string& device_name) {
    const std::optional<ConverterParts> converter = ConverterPartsOf(device_name);
    return converter ? ReadConverterPortNameOf(*converter).name : std::nullopt;
}

std::optional<ConverterFacts> SearchPort(MainWindow& form) {
    EnableIndicators(form, false);
    form.serial_port->SetActive(false);
    if (!FillPortList(form)) return std::nullopt;

    // Without --serial or --port: the first converter in the list.
    const ConverterChoice choice = ChooseFirstConverter(FilterOf(form.Options));
    const std::optional<FoundConverter>& converter = choice.converter;
    bool opened = false;
    if (choice.listed) {
        if (!converter) {
            ReportError("USB-Port der LCD-Platine nicht gefunden!");
            return std::nullopt;
        }
        if (!converter->failure.empty()) {
            ReportError(converter->failure);
            return std::nullopt;
        }
        const int entry = FindComboEntry(*form.port_list, converter->facts.port);
        if (entry >= 0) opened = OpenConverterPort(form, entry);
    }
    if (!opened) {
        ReportError("PortSuche nicht erfolgreich !");
        return std::nullopt;
    }
    return converter->facts;
}

}  // namespace bw
