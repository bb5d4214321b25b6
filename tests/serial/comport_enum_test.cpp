// The port list: from the registry's serial-port map, or from the system's port directory.

#include "comport_fixture.h"

namespace bw::test {
namespace {

const char* kMap = "\\HARDWARE\\DEVICEMAP\\SERIALCOMM";

TEST_F(ComPortFixture, PortListHoldsTheStringValuesInRegistryOrder) {
    platform.registry.SetString(kMap, "\\Device\\Serial0", "COM1");
    platform.registry.SetDword(kMap, "\\Device\\Other", 7);
    platform.registry.SetString(kMap, "\\Device\\VCP0", "COM5");
    std::vector<std::string> list{"kept"};
    port.EnumComDevicesFromRegistry(list);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "COM1", "COM5"}));
}

TEST_F(ComPortFixture, PortListIsEmptyWithoutTheMap) {
    std::vector<std::string> list;
    port.EnumComDevicesFromRegistry(list);
    EXPECT_TRUE(list.empty());
}

// A system that describes its ports itself: the list is its ports, not the registry's.
class Directory : public PortDirectory {
  public:
    std::optional<std::vector<std::string>> Ports() const override { return ports; }
    std::optional<std::vector<ConverterFacts>> Converters() const override { return {}; }
    std::optional<std::vector<std::string>> ports;
};

TEST_F(ComPortFixture, PortListComesFromThePortDirectoryWhereThereIsOne) {
    platform.registry.SetString(kMap, "\\Device\\Serial0", "COM1");
    Directory directory;
    Platform p = Services();
    p.port_directory = &directory;
    InstallPlatform(p);
    std::vector<std::string> unreadable{"kept"};
    port.EnumComDevicesFromRegistry(unreadable);
    directory.ports = {{"ttyS0", "ttyUSB0"}};
    std::vector<std::string> list{"kept"};
    port.EnumComDevicesFromRegistry(list);
    EXPECT_EQ(unreadable, std::vector<std::string>{"kept"});
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "ttyS0", "ttyUSB0"}));
}

}  // namespace
}  // namespace bw::test
