#include <string>

#include "platform/system_api.h"
#include "ports/port_names.h"
#include "ports/port_search.h"
#include "run/run_port_errors.h"
#include "window/feedback.h"

namespace bw {

bool TestOpenPort(const std::string& name) {
    const std::string path = std::string(kDevicePrefix) + name;
    // The test opening succeeds only when the port exists and nobody, this program included,
    // holds it.
    sys::HANDLE handle = sys::CreateFileA(path.c_str(), sys::GENERIC_READ, 0, nullptr,
                                          sys::OPEN_EXISTING, sys::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == sys::INVALID_HANDLE_VALUE) return false;
    sys::CloseHandle(handle);
    return true;
}

std::string PortNotOpenedText(const std::string& name) {
    return PortErrorText(name) + "\n\nDer Port kann nicht geöffnet werden.";
}

std::uint8_t OpenPort(MainWindow& form, const char* name) {
    if (!TestOpenPort(name)) {
        ReportError(PortNotOpenedText(name));
        EnableIndicators(form, false);
        return 0;
    }
    form.port_list->SetText(name);
    form.serial_port->SetDeviceName(std::string(kDevicePrefix) + name);
    EnableIndicators(form, true);
    return 1;
}

}  // namespace bw
