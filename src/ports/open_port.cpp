#include <string>

#include "platform/system_api.h"
#include "ports/port_names.h"
#include "ports/port_search.h"
#include "window/feedback.h"
#include "window/main_form.h"

namespace bw {

std::uint8_t OpenPort(const char* name) {
    const std::string path = std::string(kDevicePrefix) + name;
    // The test opening succeeds only when the port exists and nobody, this program included,
    // holds it.
    sys::HANDLE handle = sys::CreateFileA(path.c_str(), sys::GENERIC_READ, 0, nullptr,
                                          sys::OPEN_EXISTING, sys::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == sys::INVALID_HANDLE_VALUE) {
        ReportError("ComPortError:  " + std::string(name) +
                    " !\n\nDer Port kann nicht geöffnet werden.");
        EnableIndicators(false);
        return 0;
    }
    sys::CloseHandle(handle);
    MainForm->ComboBox->SetText(name);
    MainForm->ComPort->SetDeviceName(path);
    EnableIndicators(true);
    return 1;
}

}  // namespace bw
