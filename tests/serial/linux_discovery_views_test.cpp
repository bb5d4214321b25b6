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

// Where ttyUSB4 is plugged in: port 5 of bus 1's root hub.
const std::string kLocation4 = UsbLocationName("1-5");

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
        // Without a serial number: the location alone for the first interface, as Windows
        // names a single-port converter; a further interface keeps its letter.
        {{"a9b0", "00ff", "", 0, "1-5"}, "FTDIBUS#VID_A9B0+PID_00FF+" + kLocation4 + kGuid},
        {{"0403", "6001", "", 1, "3-2"},
         "FTDIBUS#VID_0403+PID_6001+" + UsbLocationName("3-2") + "B" + kGuid},
        {{"0403", "6001", "", 0, ""}, std::string("FTDIBUS#VID_0403+PID_6001+") + kGuid},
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
                                  "FTDIBUS#VID_A9B0+PID_00FF+" + kLocation4 + kGuid}));
}

// Windows names a converter without a serial number by where it is plugged in, as
// "6&34b56dd7&0&4": the tier, a fingerprint of its hub, 0, its port on the hub. The name must
// stay while the converter stays in its socket, differ between sockets, and never hold the
// '#' that ends the part the search reads.
TEST(ConverterNames, AConverterWithoutSerialNumberIsNamedByItsSocket) {
    const struct {
        const char* path;
        std::string tier;  // below the root hub
        std::string port;  // on its hub
    } kCases[] = {
        {"1-1", "1", "1"},   {"1-1.4", "2", "4"},   {"1-1.4.2", "3", "2"},
        {"3-12", "1", "12"}, {"2-1.10", "2", "10"},
    };
    for (const auto& c : kCases) {
        const std::string name = UsbLocationName(c.path);
        SCOPED_TRACE(c.path + std::string(" -> ") + name);
        // "<tier>&<8 hex digits>&0&<port>"
        ASSERT_EQ(name.size(), c.tier.size() + 1 + 8 + 3 + c.port.size());
        EXPECT_EQ(name.substr(0, c.tier.size() + 1), c.tier + "&");
        EXPECT_EQ(name.substr(c.tier.size() + 1, 8).find_first_not_of("0123456789abcdef"),
                  std::string::npos);
        EXPECT_EQ(name.substr(c.tier.size() + 9), "&0&" + c.port);
        EXPECT_EQ(UsbLocationName(c.path), name);  // the same every time
    }
    // Another hub, another fingerprint; another port of the same hub, the same fingerprint.
    EXPECT_NE(UsbLocationName("1-1.4").substr(0, 11), UsbLocationName("1-2.4").substr(0, 11));
    EXPECT_NE(UsbLocationName("1-1"), UsbLocationName("2-1"));
    EXPECT_EQ(UsbLocationName("1-1.4").substr(0, 11), UsbLocationName("1-1.3").substr(0, 11));
    for (const char* not_a_device : {"", "usb1", "1-", "-1", "1-1:1.0", "1-1.x"})
        EXPECT_EQ(UsbLocationName(not_a_device), "") << not_a_device;
}

// A converter's key is named by its whole serial part, as the Windows driver names it; the
// port search opens the key of the 9 characters after "FTDIBUS#VID_....+PID_....+" and, when
// that does not exist, the key of the whole part up to the next '#'.
TEST(ConverterKeys, AreNamedByTheWholeSerialPart) {
    const struct {
        std::string key;
        std::optional<std::string> port;
    } kCases[] = {
        {"VID_0403+PID_6001+A6008isPA", "ttyUSB0"},
        {"vid_0403+pid_6001+a6008ispa", "ttyUSB0"},      // keys ignore letter case
        {"VID_0403+PID_6010+FT2XYZB", "ttyUSB1"},        // a short serial number
        {"VID_0403+PID_6010+FT2XYZB#0", std::nullopt},   // its first 9 characters
        {"VID_0403+PID_6015+FT12345678ABA", "ttyUSB2"},  // a long one
        {"VID_0403+PID_6015+FT1234567", std::nullopt},   // cut to 9
        {"VID_A9B0+PID_00FF+" + kLocation4, "ttyUSB4"},  // no serial number
        {"VID_A9B0+PID_00FF+A", std::nullopt},
        {"VID_0403+PID_6001+A6008isPQA", "ttyUSB3"},
        {"VID_0403+PID_6001+A6008isPQ", std::nullopt},
        {"VID_0403+PID_6001+B0000000A", std::nullopt},
        {"VID_0403+PID_6001+A6008isP", std::nullopt},
    };
    for (const auto& c : kCases) EXPECT_EQ(PortName(kTtys, KeyPath(c.key)), c.port) << c.key;
}

// Two converters whose names share the 9 characters the search reads first: each whole part
// leads to its own port, and the shared characters to none, so that a search that passes
// over the first converter never gets the first one's port for the second.
TEST(ConverterKeys, SharedFirstCharactersLeadToNoConverter) {
    const std::vector<SerialTty> ttys = {
        {"ttyUSB0", FtdiConverter{"0403", "6001", "SAME56789X", 0, "1-2"}},
        {"ttyUSB1", FtdiConverter{"0403", "6001", "SAME56789Y", 0, "1-1"}},
        {"ttyUSB2", FtdiConverter{"0403", "6001", "", 0, "1-1.3"}},
        {"ttyUSB3", FtdiConverter{"0403", "6001", "", 0, "1-1.4"}},
    };
    EXPECT_EQ(PortName(ttys, KeyPath("VID_0403+PID_6001+SAME56789")), std::nullopt);
    EXPECT_EQ(PortName(ttys, KeyPath("VID_0403+PID_6001+SAME56789XA")), "ttyUSB0");
    EXPECT_EQ(PortName(ttys, KeyPath("VID_0403+PID_6001+SAME56789YA")), "ttyUSB1");
    const std::string third = UsbLocationName("1-1.3");
    const std::string fourth = UsbLocationName("1-1.4");
    ASSERT_EQ(third.substr(0, 9), fourth.substr(0, 9));  // one hub: one fingerprint
    EXPECT_EQ(PortName(ttys, KeyPath("VID_0403+PID_6001+" + third.substr(0, 9))), std::nullopt);
    EXPECT_EQ(PortName(ttys, KeyPath("VID_0403+PID_6001+" + third)), "ttyUSB2");
    EXPECT_EQ(PortName(ttys, KeyPath("VID_0403+PID_6001+" + fourth)), "ttyUSB3");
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
