// What the Linux backends see of the system, as one JSON object on standard output: the
// serial-port map, the device namespace, each converter's key with its values. Run by the
// rig inside its guest, where the converter is bound by the kernel's own driver; it opens
// no port.

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/linux/linux_serial.h"

namespace {

nlohmann::ordered_json Values(const std::vector<bw::RegValue>& values) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const bw::RegValue& v : values) {
        if (v.type == bw::REG_SZ) {
            std::string text(v.data.begin(), v.data.end());
            if (!text.empty() && text.back() == '\0') text.pop_back();
            out[v.name] = text;
        } else {
            out[v.name] = {{"type", v.type}, {"bytes", v.data.size()}};
        }
    }
    return out;
}

}  // namespace

int main() {
    const auto registry = bw::MakeLinuxRegistry();
    const auto devices = bw::MakeLinuxDeviceNamespace();
    nlohmann::ordered_json out;
    const auto map = registry->ReadKey("HARDWARE\\DEVICEMAP\\SERIALCOMM");
    out["serial_ports"] = map ? Values(*map) : nlohmann::ordered_json();
    const auto names = devices->Names();
    out["device_names"] = names ? nlohmann::ordered_json(*names) : nlohmann::ordered_json();
    out["registry"] = nlohmann::ordered_json::object();
    const std::string prefix = "FTDIBUS#";
    for (const std::string& name : names.value_or(std::vector<std::string>{})) {
        if (name.rfind(prefix, 0) != 0) continue;
        // FTDIBUS#VID_0403+PID_6001+<serial>A#0000#{...} -> its Enum key.
        const auto first = name.find('#');
        const auto second = name.find('#', first + 1);
        const auto third = name.find('#', second + 1);
        const std::string key = "System\\CurrentControlSet\\Enum\\FTDIBUS\\" +
                                name.substr(first + 1, second - first - 1) + "\\" +
                                name.substr(second + 1, third - second - 1) + "\\Device Parameters";
        const auto values = registry->ReadKey(key);
        out["registry"][key] = values ? Values(*values) : nlohmann::ordered_json();
    }
    std::cout << out.dump(1) << '\n';
    return 0;
}
