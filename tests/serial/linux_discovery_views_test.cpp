// The Windows views of a list of serial ttys: the serial-port map, the converter keys and
// the device namespace (no device tree involved).

#include <gtest/gtest.h>

#include "platform/linux/linux_discovery.h"

namespace bw {
namespace {

const char* kGuid = "#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";

std::string Text(const RegValue& v) {
    return std::string(v.data.begin(), v.data.end() - 1);
}

std::string KeyPath(const std::string& ids_and_serial) {
    return "System\\CurrentControlSet\\Enum\\FTDIBUS\\" + ids_and_serial +
           "\\0000\\Device Parameters";
}

std::optional<std::string> PortName(const std::vector<SerialTty>& ttys, const std::string& key) {
    auto values = RegistryKeyOf(ttys, key);
    if (!values || values->size() != 1 || (*values)[0].name != "PortName") return std::nullopt;
    EXPECT_EQ((*values)[0].type, REG_SZ);
    EXPECT_EQ((*values)[0].data.back(), 0);
    return Text((*values)[0]);
}

const std::vector<SerialTty> kTtys = {
    {"ttyS0", std::nullopt},
    {"ttyUSB0", FtdiConverter{"0403", "6001", "A6008isP", 0, "1-1"}},
    {"ttyUSB1", FtdiConverter{"0403", "6010", "FT2XYZ", 1, "1-2"}},
    {"ttyUSB2", FtdiConverter{"0403", "6015", "FT12345678AB", 0, "1-3"}},
    {"ttyUSB3", FtdiConverter{"0403", "6001", "A6008isPQ", 0, "1-4"}},
    {"ttyUSB4", FtdiConverter{"a9b0", "00ff", "", 0, "1-5"}},
};

TEST(SerialPortMap, HoldsOneStringValuePerTtyInOrder) {
    for (const char* key : {"\\HARDWARE\\DEVICEMAP\\SERIALCOMM", "HARDWARE\\DEVICEMAP\\SERIALCOMM",
                            "\\hardware\\devicemap\\serialcomm"}) {
        auto values = RegistryKeyOf(kTtys, key);
        ASSERT_TRUE(values) << key;
        std::vector<std::string> names;
        for (const RegValue& v : *values) {
            EXPECT_EQ(v.type, REG_SZ);
            EXPECT_EQ(v.name, "\\Device\\" + Text(v));
            names.push_back(Text(v));
        }
        EXPECT_EQ(names, (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB1", "ttyUSB2",
                                                   "ttyUSB3", "ttyUSB4"}));
    }
}

TEST(SerialPortMap, IsEmptyWithoutTtys) {
    auto values = RegistryKeyOf({}, "\\HARDWARE\\DEVICEMAP\\SERIALCOMM");
    ASSERT_TRUE(values);
    EXPECT_TRUE(values->empty());
}

TEST(ConverterNames, FollowTheDriversPattern) {
    const struct {
        FtdiConverter converter;
        std::string name;
    } kCases[] = {
        {{"0403", "6001", "A6008isP", 0, "1-1"},
         std::string("FTDIBUS#VID_0403+PID_6001+A6008isPA") + kGuid},
        {{"0403", "6010", "FT2XYZ", 1, "1-2"},
         std::string("FTDIBUS#VID_0403+PID_6010+FT2XYZB") + kGuid},
        {{"a9b0", "00ff", "", 0, "1-3"}, std::string("FTDIBUS#VID_A9B0+PID_00FF+A") + kGuid},
    };
    for (const auto& c : kCases) EXPECT_EQ(FtdiDeviceName(c.converter), c.name);
}

TEST(ConverterNames, FollowThePlainTtyNames) {
    EXPECT_EQ(
        DeviceNamesOf(kTtys),
        (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB3", "ttyUSB4",
                                  std::string("FTDIBUS#VID_0403+PID_6001+A6008isPA") + kGuid,
                                  std::string("FTDIBUS#VID_0403+PID_6010+FT2XYZB") + kGuid,
                                  std::string("FTDIBUS#VID_0403+PID_6015+FT12345678ABA") + kGuid,
                                  std::string("FTDIBUS#VID_0403+PID_6001+A6008isPQA") + kGuid,
                                  std::string("FTDIBUS#VID_A9B0+PID_00FF+A") + kGuid}));
}

// The port search takes the 9 characters after "FTDIBUS#VID_....+PID_....+" of the device
// name, whatever they are, and builds the key path from them.
TEST(ConverterKeys, AnswerThePathTheSearchBuilds) {
    const struct {
        const char* key;
        std::optional<std::string> port;
    } kCases[] = {
        {"VID_0403+PID_6001+A6008isPA", "ttyUSB0"},
        {"vid_0403+pid_6001+a6008ispa", "ttyUSB0"},      // keys ignore letter case
        {"VID_0403+PID_6010+FT2XYZB#0", "ttyUSB1"},      // a short serial number
        {"VID_0403+PID_6015+FT1234567", "ttyUSB2"},      // a long one, cut
        {"VID_0403+PID_6015+FT12345678ABA", "ttyUSB2"},  // and its full key
        {"VID_A9B0+PID_00FF+A#0000#{8", "ttyUSB4"},
        {"VID_0403+PID_6001+A6008isPQ", "ttyUSB3"},  // the full key of the second one
        {"VID_0403+PID_6001+B0000000A", std::nullopt},
        {"VID_0403+PID_6001+A6008isP", std::nullopt},
    };
    for (const auto& c : kCases) EXPECT_EQ(PortName(kTtys, KeyPath(c.key)), c.port) << c.key;
}

TEST(ConverterKeys, GoToTheFirstConverterWhenTheSearchedCharactersAreShared) {
    const std::vector<SerialTty> ttys = {
        {"ttyUSB0", FtdiConverter{"0403", "6001", "SAME56789X", 0, "1-2"}},
        {"ttyUSB1", FtdiConverter{"0403", "6001", "SAME56789Y", 0, "1-1"}},
    };
    // The first as the device names list them: ttyUSB1 is plugged in before ttyUSB0.
    EXPECT_EQ(PortName(ttys, KeyPath("VID_0403+PID_6001+SAME56789")), "ttyUSB1");
    EXPECT_EQ(PortName(ttys, KeyPath("VID_0403+PID_6001+SAME56789XA")), "ttyUSB0");
}

// Converters follow their USB paths, numbers compared as numbers, then their interfaces; the
// tty numbers (the order in which they arrived) do not count.
TEST(ConverterNames, FollowTheUsbPaths) {
    const auto converter = [](const char* serial, int interface, const char* path) {
        return FtdiConverter{"0403", "6001", serial, interface, path};
    };
    const std::vector<SerialTty> ttys = {
        {"ttyUSB0", converter("E", 0, "3-1")},   {"ttyUSB1", converter("C", 0, "1-1.10")},
        {"ttyUSB2", converter("B", 1, "1-1.2")}, {"ttyUSB3", converter("A", 0, "1-1.2")},
        {"ttyUSB4", converter("D", 0, "2-1")},
    };
    std::vector<std::string> converters;
    for (const std::string& name : DeviceNamesOf(ttys)) {
        if (name.rfind("FTDIBUS#", 0) == 0) converters.push_back(name.substr(26, 2));
    }
    EXPECT_EQ(converters, (std::vector<std::string>{"AA", "BB", "CA", "DA", "EA"}));
}

// Where a converter is plugged in, as Windows keeps it under the USB device's key.
TEST(ConverterKeys, TheUsbDeviceKeyHoldsTheLocation) {
    const struct {
        const char* key;
        std::optional<std::string> location;
    } kCases[] = {
        {"System\\CurrentControlSet\\Enum\\USB\\VID_0403&PID_6001\\A6008isP", "1-1"},
        {"system\\currentcontrolset\\enum\\usb\\vid_0403&pid_6001\\a6008isp", "1-1"},
        {"System\\CurrentControlSet\\Enum\\USB\\VID_0403&PID_6010\\FT2XYZ", "1-2"},
        {"System\\CurrentControlSet\\Enum\\USB\\VID_0403&PID_6001\\A6008isPA", std::nullopt},
        {"System\\CurrentControlSet\\Enum\\USB\\VID_A9B0&PID_00FF\\", std::nullopt},
    };
    for (const auto& c : kCases) {
        const auto values = RegistryKeyOf(kTtys, c.key);
        EXPECT_EQ(values.has_value(), c.location.has_value()) << c.key;
        if (!values || !c.location) continue;
        ASSERT_EQ(values->size(), 1u);
        EXPECT_EQ((*values)[0].name, "LocationInformation");
        EXPECT_EQ(Text((*values)[0]), *c.location);
    }
}

TEST(ConverterKeys, OtherKeysDoNotExist) {
    for (const char* key :
         {"", "HARDWARE", "HARDWARE\\DEVICEMAP",
          "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+A6008isPA"}) {
        EXPECT_FALSE(RegistryKeyOf(kTtys, key)) << key;
    }
}

}  // namespace
}  // namespace bw
