// Discovery against a mocked device tree: the test runs itself again under umockdev-run,
// whose testbed replaces /sys, so this machine's own devices are never looked at.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/linux/linux_discovery.h"
#include "platform/linux/linux_serial.h"

namespace bw {
namespace {

constexpr const char* kChildVariable = "BW_SERIAL_MOCKED_TREE";
const std::string kGuid = "#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";

bool InMockedTree() {
    const char* preload = std::getenv("LD_PRELOAD");
    return std::getenv(kChildVariable) && std::getenv("UMOCKDEV_DIR") && preload &&
           std::string(preload).find("umockdev") != std::string::npos;
}

// ---- Run inside the mocked tree only -------------------------------------------------------

std::string Text(const RegValue& v) {
    return std::string(v.data.begin(), v.data.end() - 1);
}

void SerialPortMapListsTheSerialPorts() {
    auto values = MakeLinuxRegistry()->ReadKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM");
    ASSERT_TRUE(values);
    std::vector<std::string> ports;
    for (const RegValue& v : *values) {
        EXPECT_EQ(v.type, REG_SZ);
        ports.push_back(Text(v));
    }
    // Not the 8250 driver's placeholder ttyS1, not the virtual console; ttyUSB2 before ttyUSB10.
    EXPECT_EQ(ports, (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB2", "ttyUSB10"}));
}

void DeviceNamespaceNamesTheConverters() {
    auto names = MakeLinuxDeviceNamespace()->Names();
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB2", "ttyUSB10",
                                                "FTDIBUS#VID_0403+PID_6001+A6008isPA" + kGuid,
                                                "FTDIBUS#VID_0403+PID_6010+FT2XYZB" + kGuid}));
}

// The port search's own steps: the first name with the converter prefix, the 9 characters
// after it, the key built from them, its value "PortName".
void TheSearchFindsTheConvertersPort() {
    const std::string prefix = "FTDIBUS#VID_0403+PID_6001+";
    auto names = MakeLinuxDeviceNamespace()->Names();
    ASSERT_TRUE(names);
    std::string serial;
    for (const std::string& n : *names) {
        if (n.compare(0, prefix.size(), prefix) == 0) {
            serial = n.substr(prefix.size(), 9);
            break;
        }
    }
    ASSERT_EQ(serial, "A6008isPA");
    auto key = MakeLinuxRegistry()->ReadKey(
        "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+" + serial +
        "\\0000\\Device Parameters");
    ASSERT_TRUE(key);
    ASSERT_EQ(key->size(), 1u);
    EXPECT_EQ((*key)[0].name, "PortName");
    EXPECT_EQ(Text((*key)[0]), "ttyUSB0");
}

void TheSecondInterfaceHasItsLetter() {
    auto key = MakeLinuxRegistry()->ReadKey(
        "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6010+FT2XYZB\\0000\\Device "
        "Parameters");
    ASSERT_TRUE(key);
    EXPECT_EQ(Text((*key)[0]), "ttyUSB10");
}

// The port search's key of a converter name: the 9 characters after the prefix, or, when no
// key has that name, the whole part up to the next '#'. The port its "PortName" holds.
std::optional<std::string> PortOfConverterName(const std::string& name) {
    const std::string prefix = "FTDIBUS#VID_0403+PID_6001+";
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::string rest = name.substr(prefix.size());
    auto registry = MakeLinuxRegistry();
    for (const std::string& part : {rest.substr(0, 9), rest.substr(0, rest.find('#'))}) {
        auto key =
            registry->ReadKey("System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+" +
                              part + "\\0000\\Device Parameters");
        if (key && key->size() == 1 && (*key)[0].name == "PortName") return Text((*key)[0]);
    }
    return std::nullopt;
}

// A converter without a serial number (behind a hub) and one with a 12-character serial
// number: both named, both found through their keys.
void ConvertersOfAnySerialNumberAreFound() {
    auto names = MakeLinuxDeviceNamespace()->Names();
    ASSERT_TRUE(names);
    const std::string location = UsbLocationName("1-1.4");
    ASSERT_EQ(location.substr(0, 2), "2&");
    EXPECT_EQ(*names, (std::vector<std::string>{
                          "ttyUSB0", "ttyUSB1", "FTDIBUS#VID_0403+PID_6001+" + location + kGuid,
                          "FTDIBUS#VID_0403+PID_6001+FT12345678ABA" + kGuid}));
    EXPECT_EQ(PortOfConverterName((*names)[2]), "ttyUSB0");
    EXPECT_EQ(PortOfConverterName((*names)[3]), "ttyUSB1");
}

// Newer kernels put the serial core's port devices between a UART's tty and its hardware;
// the real UART behind them counts, the 8250 driver's placeholders behind them do not.
void PortDevicesAreLookedPast() {
    auto values = MakeLinuxRegistry()->ReadKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM");
    ASSERT_TRUE(values);
    std::vector<std::string> ports;
    for (const RegValue& v : *values) ports.push_back(Text(v));
    EXPECT_EQ(ports, (std::vector<std::string>{"ttyS0", "ttyUSB0"}));
    auto names = MakeLinuxDeviceNamespace()->Names();
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"ttyS0", "ttyUSB0",
                                                "FTDIBUS#VID_0403+PID_6001+A6008isPA" + kGuid}));
}

// Converters listed by where they are plugged in, not by the tty numbers the kernel gave
// them in the order they arrived: the first converter is the same one after every reboot.
void ConvertersAreListedInUsbPathOrder() {
    auto names = MakeLinuxDeviceNamespace()->Names();
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"ttyUSB0", "ttyUSB1", "ttyUSB2",
                                                "FTDIBUS#VID_0403+PID_6001+A0000001A" + kGuid,
                                                "FTDIBUS#VID_0403+PID_6001+B0000002A" + kGuid,
                                                "FTDIBUS#VID_0403+PID_6001+C0000003A" + kGuid}));
    const struct {
        const char* serial;
        const char* port;
        const char* location;
    } kConverters[] = {
        {"A0000001", "ttyUSB1", "1-1.2"},
        {"B0000002", "ttyUSB0", "1-1.10"},
        {"C0000003", "ttyUSB2", "2-1"},
    };
    for (const auto& c : kConverters) {
        SCOPED_TRACE(c.serial);
        auto key = MakeLinuxRegistry()->ReadKey(
            "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+" + std::string(c.serial) +
            "A\\0000\\Device Parameters");
        ASSERT_TRUE(key);
        EXPECT_EQ(Text((*key)[0]), c.port);
        auto usb = MakeLinuxRegistry()->ReadKey(
            "System\\CurrentControlSet\\Enum\\USB\\VID_0403&PID_6001\\" + std::string(c.serial));
        ASSERT_TRUE(usb);
        EXPECT_EQ((*usb)[0].name, "LocationInformation");
        EXPECT_EQ(Text((*usb)[0]), c.location);
    }
}

struct MockedCase {
    const char* tree;  // the value of kChildVariable that runs it
    const char* name;
    void (*body)();
};
const MockedCase kMockedCases[] = {
    {"tty-on-hardware", "SerialPortMapListsTheSerialPorts", SerialPortMapListsTheSerialPorts},
    {"tty-on-hardware", "DeviceNamespaceNamesTheConverters", DeviceNamespaceNamesTheConverters},
    {"tty-on-hardware", "TheSearchFindsTheConvertersPort", TheSearchFindsTheConvertersPort},
    {"tty-on-hardware", "TheSecondInterfaceHasItsLetter", TheSecondInterfaceHasItsLetter},
    {"tty-on-port-device", "PortDevicesAreLookedPast", PortDevicesAreLookedPast},
    {"usb-order", "ConvertersAreListedInUsbPathOrder", ConvertersAreListedInUsbPathOrder},
    {"converter-serials", "ConvertersOfAnySerialNumberAreFound",
     ConvertersOfAnySerialNumberAreFound},
};

class MockedTreeCase : public ::testing::Test {
  public:
    explicit MockedTreeCase(void (*body)()) : body_(body) {}
    void TestBody() override { body_(); }

  private:
    void (*body_)();
};

// Registered only in the child that runs inside the testbed, for the tree it runs in.
const bool kRegistered = [] {
    if (!InMockedTree()) return false;
    const std::string tree = std::getenv(kChildVariable);
    for (const MockedCase& c : kMockedCases) {
        if (tree != c.tree) continue;
        ::testing::RegisterTest(
            "MockedTree", c.name, nullptr, nullptr, __FILE__, __LINE__,
            [body = c.body]() -> ::testing::Test* { return new MockedTreeCase(body); });
    }
    return true;
}();

// ---- The outer test: starts a child per tree ------------------------------------------------

// Runs this executable's cases of `tree` inside the testbed of `file`; the child's output.
std::string RunInTestbed(const std::string& tree, const std::string& file, int* status) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string path = std::string(BW_SOURCE_DIR) + "/tests/serial/data/" + file;
    // A sanitised build must not insist on its runtime coming first: umockdev preloads its own.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_options =
        std::string(asan ? asan : "") + (asan ? ":" : "") + "verify_asan_link_order=0";
    const std::string command = std::string(kChildVariable) + "=" + tree + " ASAN_OPTIONS='" +
                                asan_options + "' umockdev-run -d '" + path + "' -- '" + self +
                                "' --gtest_filter='MockedTree.*' 2>&1";
    FILE* child = popen(command.c_str(), "r");
    if (!child) return "popen failed";
    std::string output;
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), buf.size(), child)) output += buf.data();
    *status = pclose(child);
    return output;
}

// Both layouts of the device tree: Debian 12's kernel (6.1) hangs a UART's tty on its
// hardware device, Debian 13's and later kernels on a port device of the serial core.
TEST(LinuxDiscovery, FindsTheSerialPortsOfMockedDeviceTrees) {
    if (InMockedTree()) GTEST_SKIP() << "this is the child";
    const struct {
        const char* tree;
        const char* file;
        const char* passed;
    } kTrees[] = {
        {"tty-on-hardware", "serial-ports.umockdev", "[  PASSED  ] 4 tests."},
        {"tty-on-port-device", "serial-ports-port-devices.umockdev", "[  PASSED  ] 1 test."},
        {"usb-order", "converters-usb-order.umockdev", "[  PASSED  ] 1 test."},
        {"converter-serials", "converter-serials.umockdev", "[  PASSED  ] 1 test."},
    };
    for (const auto& t : kTrees) {
        SCOPED_TRACE(t.file);
        int status = -1;
        const std::string output = RunInTestbed(t.tree, t.file, &status);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        EXPECT_NE(output.find(t.passed), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace bw
