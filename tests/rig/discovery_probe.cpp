// What the Linux backends see of the system, as one JSON object on standard output: the port
// list and the converters of the board's type with their facts. Run by the rig inside its
// guest, where the converter is bound by the kernel's own driver; it opens no port.

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/linux/linux_serial.h"

int main() {
    const auto directory = bw::MakeLinuxPortDirectory();
    nlohmann::ordered_json out;
    const auto ports = directory->Ports();
    out["ports"] = ports ? nlohmann::ordered_json(*ports) : nlohmann::ordered_json();
    const auto converters = directory->Converters();
    out["converters"] = converters ? nlohmann::ordered_json::array() : nlohmann::ordered_json();
    for (const bw::ConverterFacts& c : converters.value_or(std::vector<bw::ConverterFacts>{})) {
        nlohmann::ordered_json one;
        one["serial"] = c.serial ? nlohmann::ordered_json(*c.serial) : nlohmann::ordered_json();
        one["port"] = c.port;
        one["location"] =
            c.location ? nlohmann::ordered_json(*c.location) : nlohmann::ordered_json();
        out["converters"].push_back(one);
    }
    std::cout << out.dump(1) << '\n';
    return 0;
}
