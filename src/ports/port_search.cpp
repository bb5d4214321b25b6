#include "ports/port_search.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/system_api.h"
#include "ports/converter_choice.h"
#include "ports/converter_key.h"
#include "ports/converter_name.h"
#include "ports/port_names.h"
#include "window/feedback.h"
#include "window/main_form.h"

namespace bw {

namespace {

// Reads "PortName" from the converter's key. Reports and returns nothing on failure.
std::optional<std::string> ReadConverterPortName(const ConverterParts& converter) {
    const ConverterPortNameRead read = ReadConverterPortNameOf(converter);
    if (!read.name) ReportError(read.failure);
    return read.name;
}

int FindComboEntry(const std::string& port_name) {
    TComboBox* combo = MainForm->ComboBox;
    for (int i = 0; i < combo->ItemCount(); ++i) {
        if (sys::CompareStringA(sys::LOCALE_USER_DEFAULT, 0, combo->Item(i).c_str(), -1,
                                port_name.c_str(), -1) == sys::CSTR_EQUAL) {
            return i;
        }
    }
    return -1;
}

// Selects the converter's entry and opens its port. True when the port is open.
bool OpenConverterPort(int entry) {
    MainForm->ComPort->SetActive(false);
    MainForm->ComboBox->SetItemIndex(entry);
    StorePortName(MainForm->ComboBox->Text());
    MainForm->ComPort->SetDeviceName(DevicePathOfStoredName());
    if (OpenPort(MainForm->PortNameBuffer) != 1) return false;
    MainForm->ComPort->SetActive(true);
    PlayAlertTone();
    return true;
}

}  // namespace

std::optional<std::string> ConverterPortNameOf(const std::string& device_name) {
    const std::optional<ConverterParts> converter = ConverterPartsOf(device_name);
    return converter ? ReadConverterPortNameOf(*converter).name : std::nullopt;
}

std::uint8_t SearchPort() {
    EnableIndicators(false);
    MainForm->ComPort->SetActive(false);

    std::vector<std::string> ports;
    MainForm->ComPort->EnumComDevicesFromRegistry(ports);
    if (ports.empty()) {
        ReportError("Keinen ComPort auf dem PC gefunden!");
        return 0;
    }
    MainForm->ComboBox->ClearItems();
    for (const std::string& p : ports) MainForm->ComboBox->AddItem(p);

    std::vector<std::string> devices;
    MainForm->ComPort->EnumDevices(devices);
    bool opened = false;
    if (!devices.empty()) {
        // Without --serial or --port: the first converter in the list.
        const std::optional<std::string> chosen =
            ChooseConverter(devices, CurrentPortFilter(), ConverterPortNameOf);
        const std::optional<ConverterParts> converter =
            chosen ? ConverterPartsOf(*chosen) : std::nullopt;
        if (!converter) {
            ReportError("USB-Port der LCD-Platine nicht gefunden!");
            return 0;
        }
        MainForm->ConverterDeviceName = *chosen;
        const std::optional<std::string> port_name = ReadConverterPortName(*converter);
        if (!port_name) return 0;
        const int entry = FindComboEntry(*port_name);
        if (entry >= 0) opened = OpenConverterPort(entry);
    }
    if (!opened) {
        ReportError("PortSuche nicht erfolgreich !");
        return 0;
    }
    return 1;
}

}  // namespace bw
