// The registry view and the device namespace over the device tree: one reading answers the
// queries of one search, and the next search reads the tree afresh.

#include "platform/linux/linux_discovery.h"
#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_tree_readings.h"

namespace bw {

namespace {

class LinuxRegistry : public Registry {
  public:
    std::optional<std::vector<RegValue>> ReadKey(const std::string& path) const override {
        const auto ttys = SystemTtyTreeReadings()->Current();
        if (!ttys) return std::nullopt;
        return RegistryKeyOf(*ttys, path);
    }
};

class LinuxDeviceNamespace : public DeviceNamespace {
  public:
    std::optional<std::vector<std::string>> Names() const override {
        const auto ttys = SystemTtyTreeReadings()->Current();
        if (!ttys) return std::nullopt;
        return DeviceNamesOf(*ttys);
    }
};

}  // namespace

std::unique_ptr<Registry> MakeLinuxRegistry() {
    return std::make_unique<LinuxRegistry>();
}

std::unique_ptr<DeviceNamespace> MakeLinuxDeviceNamespace() {
    return std::make_unique<LinuxDeviceNamespace>();
}

}  // namespace bw
