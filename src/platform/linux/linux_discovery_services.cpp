// The registry view and the device namespace over the device tree, read afresh on every
// query so that a converter plugged in meanwhile is found by the next search.

#include "platform/linux/linux_discovery.h"
#include "platform/linux/linux_serial.h"

namespace bw {

namespace {

class LinuxRegistry : public Registry {
  public:
    std::optional<std::vector<RegValue>> ReadKey(const std::string& path) const override {
        const auto ttys = DiscoverSerialTtys();
        if (!ttys) return std::nullopt;
        return RegistryKeyOf(*ttys, path);
    }
};

class LinuxDeviceNamespace : public DeviceNamespace {
  public:
    std::optional<std::vector<std::string>> Names() const override {
        const auto ttys = DiscoverSerialTtys();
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
