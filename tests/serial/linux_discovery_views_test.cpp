// What the program reads of a list of serial ttys: the port list and the converters of the
// board's type (no device tree involved).

#include <gtest/gtest.h>

#include "platform/linux/linux_discovery.h"

namespace bw {
namespace {

const std::vector<SerialTty> kTtys = {
    {"ttyS0", std::nullopt},
    {"ttyUSB0", FtdiConverter{"0403", "6001", "A6008isP", 0, "1-1"}},
    {"ttyUSB1", FtdiConverter{"0403", "6010", "FT2XYZ", 1, "1-2"}},
    {"ttyUSB2", FtdiConverter{"0403", "6015", "FT12345678AB", 0, "1-3"}},
    {"ttyUSB3", FtdiConverter{"0403", "6001", "A6008isPQ", 0, "1-4"}},
    {"ttyUSB4", FtdiConverter{"a9b0", "00ff", "", 0, "1-5"}},
    {"ttyUSB5", FtdiConverter{"0403", "6001", "", 0, "2-1.3"}},
};

std::vector<std::string> Ports(const std::vector<ConverterFacts>& converters) {
    std::vector<std::string> ports;
    for (const ConverterFacts& c : converters) ports.push_back(c.port);
    return ports;
}

TEST(PortList, HoldsEveryTtyInOrder) {
    EXPECT_EQ(PortNamesOf(kTtys),
              (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB3",
                                        "ttyUSB4", "ttyUSB5"}));
    EXPECT_TRUE(PortNamesOf({}).empty());
}

// Only converters of the board's type count; each one with its serial number as the device
// reports it (none when it reports none) and its USB path as its location.
TEST(Converters, AreTheBoardsTypeWithTheirFacts) {
    const std::vector<ConverterFacts> converters = ConvertersOf(kTtys);
    ASSERT_EQ(Ports(converters), (std::vector<std::string>{"ttyUSB0", "ttyUSB3", "ttyUSB5"}));
    EXPECT_EQ(converters[0].serial, "A6008isP");
    EXPECT_EQ(converters[0].location, "1-1");
    EXPECT_EQ(converters[1].serial, "A6008isPQ");  // sharing its first 8 characters: its own
    EXPECT_EQ(converters[2].serial, std::nullopt);
    EXPECT_EQ(converters[2].location, "2-1.3");
    // Ids as the device spells them, in either case.
    EXPECT_EQ(ConvertersOf({{"ttyUSB9", FtdiConverter{"0403", "6001", "X", 0, "1-9"}}}).size(), 1u);
    EXPECT_TRUE(ConvertersOf({{"ttyUSB9", FtdiConverter{"0403", "6011", "X", 0, "1-9"}}}).empty());
}

// Converters follow their USB paths, numbers compared as numbers, then their interfaces; the
// tty numbers (the order in which they arrived) do not count.
TEST(Converters, FollowTheUsbPaths) {
    const auto converter = [](const char* serial, int interface, const char* path) {
        return FtdiConverter{"0403", "6001", serial, interface, path};
    };
    const std::vector<SerialTty> ttys = {
        {"ttyUSB0", converter("E", 0, "3-1")},   {"ttyUSB1", converter("C", 0, "1-1.10")},
        {"ttyUSB2", converter("B", 1, "1-1.2")}, {"ttyUSB3", converter("A", 0, "1-1.2")},
        {"ttyUSB4", converter("D", 0, "2-1")},
    };
    std::vector<std::string> serials;
    for (const ConverterFacts& c : ConvertersOf(ttys)) serials.push_back(c.serial.value_or("-"));
    EXPECT_EQ(serials, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

}  // namespace
}  // namespace bw
