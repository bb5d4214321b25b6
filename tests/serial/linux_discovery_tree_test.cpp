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

bool InMockedTree() {
    const char* preload = std::getenv("LD_PRELOAD");
    return std::getenv(kChildVariable) && std::getenv("UMOCKDEV_DIR") && preload &&
           std::string(preload).find("umockdev") != std::string::npos;
}

// ---- Run inside the mocked tree only -------------------------------------------------------

std::vector<std::string> Ports() {
    auto ports = MakeLinuxPortDirectory()->Ports();
    EXPECT_TRUE(ports);
    return ports.value_or(std::vector<std::string>{});
}

// Each converter as "serial port location" ("-" for a missing fact).
std::vector<std::string> Converters() {
    auto converters = MakeLinuxPortDirectory()->Converters();
    EXPECT_TRUE(converters);
    std::vector<std::string> lines;
    for (const ConverterFacts& c : converters.value_or(std::vector<ConverterFacts>{}))
        lines.push_back(c.serial.value_or("-") + " " + c.port + " " + c.location.value_or("-"));
    return lines;
}

void PortListListsTheSerialPorts() {
    // Not the 8250 driver's placeholder ttyS1, not the virtual console; ttyUSB2 before ttyUSB10.
    EXPECT_EQ(Ports(), (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB2", "ttyUSB10"}));
}

// The board's converter type only: the two-port converter on ttyUSB10 is another.
void ConvertersAreOfTheBoardsType() {
    EXPECT_EQ(Converters(), (std::vector<std::string>{"A6008isP ttyUSB0 1-2"}));
}

// A converter without a serial number (behind a hub) and one with a 12-character serial
// number.
void ConvertersOfAnySerialNumberAreFound() {
    EXPECT_EQ(Ports(), (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(Converters(),
              (std::vector<std::string>{"- ttyUSB0 1-1.4", "FT12345678AB ttyUSB1 1-2"}));
}

// Newer kernels put the serial core's port devices between a UART's tty and its hardware;
// the real UART behind them counts, the 8250 driver's placeholders behind them do not.
void PortDevicesAreLookedPast() {
    EXPECT_EQ(Ports(), (std::vector<std::string>{"ttyS0", "ttyUSB0"}));
    EXPECT_EQ(Converters().size(), 1u);
}

// Converters listed by where they are plugged in, not by the tty numbers the kernel gave
// them in the order they arrived: the first converter is the same one after every reboot.
void ConvertersAreListedInUsbPathOrder() {
    EXPECT_EQ(Converters(),
              (std::vector<std::string>{"A0000001 ttyUSB1 1-1.2", "B0000002 ttyUSB0 1-1.10",
                                        "C0000003 ttyUSB2 2-1"}));
}

struct MockedCase {
    const char* tree;  // the value of kChildVariable that runs it
    const char* name;
    void (*body)();
};
const MockedCase kMockedCases[] = {
    {"tty-on-hardware", "PortListListsTheSerialPorts", PortListListsTheSerialPorts},
    {"tty-on-hardware", "ConvertersAreOfTheBoardsType", ConvertersAreOfTheBoardsType},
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
        {"tty-on-hardware", "serial-ports.umockdev", "[  PASSED  ] 2 tests."},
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
