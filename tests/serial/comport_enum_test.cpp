// The port list: from the registry's serial-port map, or from the system's port directory.

#include "comport_fixture.h"

namespace bw::test {
namespace {

const char* kMap = "\\HARDWARE\\DEVICEMAP\\SERIALCOMM";

TEST_F(ComPortFixture, PortListHoldsTheStringValuesInRegistryOrder) {
    platform.registry.SetString(kMap, "\\Device\\Serial0", "COM1");
    platform.registry.SetDword(kMap, "\\Device\\Other", 7);
    platform.registry.SetString(kMap, "\\Device\\VCP0", "COM5");
    EXPECT_EQ(SerialPortNames(), (std::vector<std::string>{"COM1", "COM5"}));
}

TEST_F(ComPortFixture, PortListIsEmptyWithoutTheMap) {
    EXPECT_TRUE(SerialPortNames().empty());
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
    EXPECT_TRUE(SerialPortNames().empty()) << "an unreadable directory lists nothing";
    directory.ports = {{"ttyS0", "ttyUSB0"}};
    EXPECT_EQ(SerialPortNames(), (std::vector<std::string>{"ttyS0", "ttyUSB0"}));
}

}  // namespace
}  // namespace bw::test
