// The port list from the registry's serial-port map, and the device namespace.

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

TEST_F(ComPortFixture, DeviceNamesAreAppendedInSystemOrder) {
    platform.devices.names = std::vector<std::string>{"C:", "COM5", "FTDIBUS#X"};
    std::vector<std::string> list{"kept"};
    port.EnumDevices(list);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "C:", "COM5", "FTDIBUS#X"}));
}

TEST_F(ComPortFixture, AFailingDeviceQueryLeavesTheListAsItWas) {
    platform.devices.names.reset();
    std::vector<std::string> list{"kept"};
    port.EnumDevices(list);
    EXPECT_EQ(list, std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace bw::test
