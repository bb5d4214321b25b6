// The port directory over the device tree: one reading answers the queries of one search, and
// the next search reads the tree afresh.

#include "platform/linux/linux_discovery.h"
#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_tree_readings.h"

namespace bw {

namespace {

class LinuxPortDirectory : public PortDirectory {
  public:
    std::optional<std::vector<std::string>> Ports() const override {
        const auto ttys = SystemTtyTreeReadings()->Current();
        if (!ttys) return std::nullopt;
        return PortNamesOf(*ttys);
    }

    std::optional<std::vector<ConverterFacts>> Converters() const override {
        const auto ttys = SystemTtyTreeReadings()->Current();
        if (!ttys) return std::nullopt;
        return ConvertersOf(*ttys);
    }
};

}  // namespace

std::unique_ptr<PortDirectory> MakeLinuxPortDirectory() {
    return std::make_unique<LinuxPortDirectory>();
}

}  // namespace bw
